#include "http.h"

#include "builtins/text/httpclient.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "runtime/localcodec.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"

#include <new>

namespace {

// The mode is the last argument as written, not evaluated: the word utf8 in any letter case sends host,
// path and body in UTF-8, anything else (a quoted "utf8" too) in the local code page.
bool utf8Mode(const QStringList& args, int modeIndex) {
    return args.size() > modeIndex &&
           args[modeIndex].trimmed().compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

QByteArray bytesOf(const QString& text, bool utf8) {
    return utf8 ? text.toUtf8() : ToLocal8Bit(text);
}

// Every wait of a request is one of the run's waits: a stop request ends it within a slice.
http::Waiter waiterOf(RunContext& context) {
    return [&context](const std::function<bool()>& ready) { return context.waitUntil(ready, -1) == WaitResult::Done; };
}

// host, path and (for post) body as string expressions, then the optional mode; no request with another
// count or when an argument failed. The response is read in the local code page whatever the mode;
// failures give an empty text.
QString request(RunContext& context, const QString& term, const QString& arguments, bool post) {
    const QStringList& args = SplitArguments(context, arguments);
    const int needed = post ? 3 : 2;
    if (args.size() < needed || args.size() > needed + 1) {
        context.ReportLineError(term + (post ? QStringLiteral(" post需3-4个参数") : QStringLiteral(" get需2-3个参数")));
        return QString();
    }
    const ArgumentCheck check(context);
    const QString host = EvalStringExpression(context, args[0]);
    const QString path = EvalStringExpression(context, args[1]);
    const QString body = post ? EvalStringExpression(context, args[2]) : QString();
    if (check.failed()) return QString();
    const bool utf8 = utf8Mode(args, needed);
    QByteArray response;
    // A body longer than a text may be is given up as soon as it is, before it fills the memory.
    const int result = post ? http::WebPost(context.desktop, bytesOf(host, utf8), bytesOf(path, utf8),
                                            bytesOf(body, utf8), response, waiterOf(context), kMaxTextChars)
                            : http::WebGet(context.desktop, bytesOf(host, utf8), bytesOf(path, utf8), response,
                                           waiterOf(context), kMaxTextChars);
    if (result == http::kTooLong) throw std::bad_alloc(); // as any text that outgrows its limit
    return FromLocal8Bit(response);
}

QString GetValue(RunContext& context, const QString& term, const QString& arguments) {
    return request(context, term, arguments, false);
}

QString PostValue(RunContext& context, const QString& term, const QString& arguments) {
    return request(context, term, arguments, true);
}

} // namespace

// clang-format off
constexpr ValueFunctionForm kGetFunction = ValueFunctionForm("get", R"(^get\((.+)\)$)", "get(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 16, "get").asText(GetValue);
constexpr ValueFunctionForm kPostFunction = ValueFunctionForm("post", R"(^post\((.+)\)$)", "post(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 15, "post").asText(PostValue);
// clang-format on
