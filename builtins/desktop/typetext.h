// typetext(text): the text typed into the focused window as typed characters, whatever the keyboard layout.
#pragma once

#include "runtime/languageelements.h"

void HandleTypeText(RunContext& context, const StatementMatch& statement);

extern const StatementForm kTypeTextStatement;
