#include "stringexpression.h"

#include "runtime/localcodec.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"
#include "expr/depthguard.h"
#include "expr/stepforms.h"
#include "expr/termvalues.h"
#include "expr/valuepatterns.h"

#include <QVector>

namespace {

// "^\"[^\"]*\"$": one pair of quotes around the whole text.
bool isSingleLiteral(const QString& text) {
    return text.size() >= 2 && text.startsWith('"') && text.endsWith('"') && text.count('"') == 2;
}

// Moves the first character of a string variable one step up or down in the local code page: its first
// byte changes (modulo 256) and the rest of the value is dropped.
QString stepCharacter(RunContext& context, const QString& name, int delta) {
    auto it = context.stringVars.find(name);
    if (it == context.stringVars.end()) {
        context.ReportLineError(name + QStringLiteral(" 变量未定义"));
        return QString();
    }
    const QString& value = it.value();
    QString stepped;
    if (!value.isEmpty()) {
        // A character outside the basic plane is one character, not half of one.
        const int length = value.size() >= 2 && value[0].isHighSurrogate() && value[1].isLowSurrogate() ? 2 : 1;
        QByteArray bytes = ToLocal8Bit(value.left(length));
        if (!bytes.isEmpty()) {
            bytes[0] = static_cast<char>((static_cast<unsigned char>(bytes[0]) + delta) & 0xFF);
            if (bytes.at(0) != '\0') // a zero byte ends the text
                stepped = FromLocal8Bit(bytes);
        }
    }
    it.value() = stepped;
    return stepped;
}

// The control character a term stands for when it is exactly one of the written sequences.
QString controlText(const QString& value) {
    if (value == QLatin1String("\\r\\n")) return QStringLiteral("\r\n");
    if (value == QLatin1String("\\r")) return QStringLiteral("\r");
    if (value == QLatin1String("\\n")) return QStringLiteral("\n");
    return value;
}

struct Part {
    int start;
    int end; // one past the last character
};

QString concatenate(RunContext& context, const QString& text) {
    // One sign for every "+" and "-", and a leading "+"; the non-empty parts between them. Where signs
    // stand side by side (or the text starts with one), the signs shift against the terms.
    QString ops;
    QVector<Part> parts;
    int partStart = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsSumSign(text[i])) continue;
        if (i > partStart) parts.append({partStart, i});
        if (i < text.size()) ops += text[i];
        partStart = i + 1;
    }
    if (!ops.isEmpty()) ops.prepend('+');

    auto quoteCount = [&](const Part& part) {
        int count = 0;
        for (int i = part.start; i < part.end; ++i)
            if (text[i] == '"') ++count;
        return count;
    };

    QString result;
    int j = 0;
    while (j < parts.size()) {
        // A part with one quote opens a literal that a sign inside the quotes has cut: the term runs to the
        // next part with one quote, or to the end. It is taken from the text itself, signs and all.
        int last = j;
        if (quoteCount(parts[j]) == 1) {
            for (int i = j + 1; i < parts.size(); ++i) {
                last = i;
                if (quoteCount(parts[i]) == 1) break;
            }
        }
        const QString term = text.mid(parts[j].start, parts[last].end - parts[j].start).trimmed();
        const QString value = controlText(StringValue(context, term));
        if (ops.isEmpty() || ops[j] == '+') {
            CheckTextSize(qint64(result.size()) + value.size());
            result += value;
        }
        else if (!value.isEmpty())
            result.remove(value, Qt::CaseSensitive);
        j = last + 1;
    }
    return result;
}

} // namespace

QString EvalStringExpression(RunContext& context, const QString& text) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    if (text.isEmpty()) return QString();
    if (isSingleLiteral(text)) return text.mid(1, text.size() - 2);
    if (MatchValuePattern(ValuePattern::IntLiteral, text) || MatchValuePattern(ValuePattern::DecimalLiteral, text))
        return text;
    QString name;
    if (const int delta = MatchStep(text, &name)) return stepCharacter(context, name, delta);
    // recognisechar is one of the string calls; no increment form ends with ")", so testing it here instead
    // of before the increments changes nothing.
    const Language& language = context.language;
    if (IsStringFunctionCall(language, text) || IsSpreadsheetCall(language, text) || IsCsvCall(language, text))
        return StringValue(context, text);
    return concatenate(context, text);
}
