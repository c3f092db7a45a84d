// The file and folder statements: copy, move, rename, delete, open, read and write files; copy, delete,
// create and open folders.
#pragma once

#include "runtime/languageelements.h"

extern const StatementForm kFileStatement, kFolderStatement;
