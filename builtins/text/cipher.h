// Text encoding and the cipher: encode and decode (AES-256-CBC with a zero initialisation vector over the
// zero-padded local 8-bit bytes, as lowercase hexadecimal), fromutf8.
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kEncodeFunction, kDecodeFunction, kFromUtf8Function;

// The settings key whose value, when present, takes the place of the built-in default key.
extern const char* const kCipherKeySetting;
