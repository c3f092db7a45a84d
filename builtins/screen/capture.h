// captrue: saves a region of the screen as a picture file (BMP, PNG or JPG).
#pragma once

#include "runtime/languageelements.h"

extern const StatementForm kCaptureStatement;
