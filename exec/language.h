// The language in its order: every statement form, value function and special variable that the features
// declare, collected into the one table that dispatch, the term chains and the editor read.
#pragma once

#include "runtime/language.h"

const Language& TheLanguage();
