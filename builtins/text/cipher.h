// Text encoding and the cipher: encode and decode (AES-256-CBC as lowercase hexadecimal), fromutf8.
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kEncodeFunction, kDecodeFunction, kFromUtf8Function;
