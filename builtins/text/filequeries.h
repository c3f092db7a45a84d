// File queries: isfile, isfolder, fileread, and filelist, the listing that fills a string list.
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kIsFileFunction, kIsFolderFunction, kFileReadFunction, kFileListFunction;
