// HTTP requests: get and post over HTTP/1.0, the response body as text.
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kGetFunction, kPostFunction;
