// File queries: isfile, isfolder, fileread, and filelist, the listing that fills a string list.
#pragma once

#include "runtime/languageelements.h"

#include <QByteArray>
#include <QString>

extern const ValueFunctionForm kIsFileFunction, kIsFolderFunction, kFileReadFunction, kFileListFunction;

// A text file's bytes as text: UTF-8 (up to a zero byte) when they are valid UTF-8, otherwise GBK.
QString DecodeFileText(const QByteArray& bytes);
