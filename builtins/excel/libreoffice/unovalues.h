// Between the script's values and the office's: texts, numbers, truth values, colours, cell addresses,
// file URLs, save filters and the names of members as the forms write them.
#pragma once

#include "builtins/excel/automationvalues.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

// The office's text type, as every unit of this component writes it.
using rtl::OUString;

OUString ToOUString(const QString& text);
QString FromOUString(const OUString& text);

// The name a member is matched by: the text before its parameter list, trimmed, in lower case, so that
// "Cells(int,int)", "SetVisible (bool Visible)" and "value" name Cells, SetVisible and Value. Automation
// names are not case-sensitive.
QByteArray MemberName(const QByteArray& member);

// A script value as a number: integers, doubles, truth values and texts that are numbers.
bool NumberOf(const QVariant& value, double& number);
// As a truth value: truth values, numbers (not 0) and the texts "true" and "false" in any letter case.
bool TruthOf(const QVariant& value, bool& truth);
// A colour as the office keeps it (0xRRGGBB): a QColor as it is, a number as Excel writes colours
// (0xBBGGRR). False for anything else and for invalid colours.
bool OfficeColourOf(const QVariant& value, sal_Int32& rgb);
// The office's colour as Excel reads it (0xBBGGRR); "no colour" (-1) reads as white, as Excel's fill does.
int ExcelColourOf(sal_Int32 rgb);

// "A" … "XFD" for a column counted from 0.
QString ColumnName(sal_Int32 column);
// "$A$1", or "$A$1:$C$5" for more than one cell.
QString AddressText(const css::table::CellRangeAddress& address);

// A script path ("\" or "/", relative to the working folder) as a file URL, and a file URL as a local path.
OUString FileUrl(const QString& scriptPath);
QString LocalPath(const OUString& url);

struct SaveFilter {
    OUString name;           // empty: the extension has no filter of its own
    bool exportOnly = false; // written with storeToURL; the workbook stays where it was
    bool encrypts = false;   // can carry a password
};
SaveFilter FilterForPath(const QString& path);
// Whether the filter a workbook was loaded or saved with can carry a password.
bool FilterEncrypts(const OUString& filterName);

// A property of a media descriptor ("Hidden", "FilterName", …), and a list of them as the office takes it.
css::beans::PropertyValue Named(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue>
PropertySequence(const std::vector<css::beans::PropertyValue>& properties);

// A cell's value as a script value: numbers as NumberValue, texts as texts, an empty cell as an empty value.
QVariant FromAny(const css::uno::Any& value);
