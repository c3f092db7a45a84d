#include "dates.h"

#include "expr/termvalues.h"
#include "expr/valuepatterns.h"
#include "runtime/runcontext.h"

QString FormatDate(const QString& format, const QDateTime& when) {
    static const char* const kParts[] = {"yyyy", "MM", "ddd", "dd", "hh", "mm", "ss"};
    QString text = format;
    for (const char* part : kParts) {
        const QString name = QLatin1String(part);
        text.replace(name, when.toString(name), Qt::CaseSensitive);
    }
    return text;
}

namespace {

// The format is a quoted text, or the value of a string variable or of var_clipboard; anything else is
// reported and still used as written. One reading of the clock serves every part, so that a call made at
// midnight never joins one day's date to the next day's time.
QString dateText(RunContext& context, const QString& term, const QString& argument, const QString& badArgument) {
    QString format;
    if (!MatchValuePattern(ValuePattern::Quoted, argument, &format)) {
        if (context.stringVars.contains(argument) || argument == QLatin1String("var_clipboard")) {
            format = StringValue(context, argument);
        } else {
            context.ReportLineError(term + badArgument);
            format = argument;
        }
    }
    return FormatDate(format, QDateTime::currentDateTime());
}

QString DateValue(RunContext& context, const QString& term, const QString& arguments) {
    return dateText(context, term, arguments, QStringLiteral(" date参数不正确str"));
}

QString DateNumberText(RunContext& context, const QString& term, const QString& arguments) {
    return dateText(context, term, arguments, QStringLiteral(" date参数不正确int"));
}

} // namespace

constexpr ValueFunctionForm kDateFunction = ValueFunctionForm("date", R"(^date\((.*)\)$)", "date(")
                                                .inFamilies(IntCallFamily | StringCallFamily)
                                                .servesIn(InText | InInteger | InDouble)
                                                .colour(HighlightRun::TextFunction, 18, "date")
                                                .asText(DateValue)
                                                .asInteger(IntFromText<DateNumberText>)
                                                .asDouble(DoubleFromText<DateNumberText>);
