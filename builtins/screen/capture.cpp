/*
 * Saves a screen picture from a captrue statement: HandleCapture matches the argument text against
 * two forms, one lone field for the whole screen or five to six fields for a rectangle. Both paths
 * evaluate their fields, stop if an argument failed, and settle the picture format before
 * grabbing, so a wrong suffix costs no grab. Only then is the image fetched, optionally trimmed,
 * written and followed by a short pause.
 */
#include "capture.h"

#include "builtins/screen/imageprimitives.h"
#include "builtins/screen/picturefile.h"
#include "expr/arithmetic.h"
#include "expr/stringexpression.h"
#include "runtime/desktopreach.h"
#include "runtime/runcontext.h"
#include "runtime/scriptpaths.h"
#include "runtime/wholetextpattern.h"

namespace {

constexpr int kPauseAfterMs = 50;

const QRegularExpression& wholeScreenForm() {
    static const QRegularExpression pattern = CompileWholeTextPattern("^([^,]+)$");
    return pattern;
}

// Fields 5 and 6 may be empty; no field can hold a comma.
const QRegularExpression& rectangleForm() {
    // The loose tail makes field 6 optional: "0,0,9,9,a.bmp" leaves it empty, while
    // "0,0,9,9,a.bmp,cutborder" puts cutborder there.
    static const QRegularExpression pattern =
        CompileWholeTextPattern("^([^,]+),([^,]+),([^,]+),([^,]+),([^,]*),?([^,]*)?$");
    return pattern;
}

// Trimmed twice: spaces around the field's source text, then spaces that the evaluated text itself
// carries.
QString evalText(RunContext& context, const QString& field) {
    return EvalStringExpression(context, field.trimmed()).trimmed();
}

// The writer's format from the last three characters of the path: "BMP", "PNG", "JPG", or empty.
QString pictureFormat(const QString& path) {
    // No dot is required, so "shotpng" counts as PNG just as "shot.Png" does.
    const QString format = path.right(3).toUpper();
    return format == QLatin1String("BMP") || format == QLatin1String("PNG") || format == QLatin1String("JPG")
               ? format
               : QString();
}

// A failed save (no such folder, no write access, an empty picture) is silent.
void savePicture(RunContext& context, const QImage& image, const QString& path, const QString& format) {
    SavePictureFile(image, path, format.toLocal8Bit().constData());
    context.pause(kPauseAfterMs);
}

void captureWholeScreen(RunContext& context, const QString& arguments, const QRegularExpressionMatch& fields) {
    // Made before the fields are evaluated and asked afterwards, so a failed argument ends the
    // statement with nothing grabbed or written.
    const ArgumentCheck check(context);
    const QString path = ToPlatformPath(evalText(context, fields.captured(1)));
    if (check.failed()) return;
    const QString format = pictureFormat(path);
    if (format.isEmpty()) {
        context.ReportLineError(arguments + QStringLiteral(" 图片类型不正确,须(bmp,png,jpg)"));
        return;
    }
    QImage image;
    if (!DesktopReached(context, GrabScreen(context.desktop, image), arguments)) return;
    savePicture(context, image, path, format);
}

void captureRectangle(RunContext& context, const QString& arguments, const QRegularExpressionMatch& fields) {
    const ArgumentCheck check(context);
    int corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = EvalIntExpression(context, fields.captured(i + 1).trimmed());
    const QString path = ToPlatformPath(evalText(context, fields.captured(5)));
    const QString option = evalText(context, fields.captured(6));
    if (check.failed()) return;
    const QString format = pictureFormat(path);
    if (format.isEmpty()) {
        context.ReportLineError(arguments + QStringLiteral(" 图片类型不正确,须(bmp,png,jpg)"));
        return;
    }
    const bool cutBorder = option == QLatin1String("cutborder"); // exact: other texts are ignored
    if (cutBorder && format != QLatin1String("BMP")) {
        context.ReportLineError(arguments + QStringLiteral(" 保存为bmp格式才支持cutborder"));
        return;
    }
    QImage image;
    // The corners may come in either order and both belong to the picture: 19,14,10,10 gives 10 by
    // 5 pixels from (10, 10). A rectangle too large for a picture comes back as success with a
    // null image, so it ends in a silent failed save.
    if (!DesktopReached(context, GrabScreenRect(context.desktop, corners[0], corners[1], corners[2], corners[3], image),
                        arguments))
        return;
    // CutBorder gives a null image for a wholly white picture, so nothing is saved then.
    savePicture(context, cutBorder ? CutBorder(image) : image, path, format);
}

void HandleCapture(RunContext& context, const StatementMatch& statement) {
    const QString arguments = statement.cap(1).trimmed();
    QRegularExpressionMatch fields = wholeScreenForm().match(arguments);
    // The forms cannot both match, since one refuses commas and the other needs at least four. Two
    // fields, as in "a,b", fit neither and reach the error below.
    if (fields.hasMatch()) {
        captureWholeScreen(context, arguments, fields);
        return;
    }
    fields = rectangleForm().match(arguments);
    if (fields.hasMatch()) {
        captureRectangle(context, arguments, fields);
        return;
    }
    context.ReportLineError(arguments + QStringLiteral(" captrue参数不正确"));
}

} // namespace

// The greedy group runs to the last parenthesis, so captrue(f(1)) hands over "f(1)".
constexpr StatementForm kCaptureStatement = StatementForm("captrue")
                                                .startsWith("captrue(")
                                                .pattern(R"(^captrue\((.+)\)$)")
                                                .handledBy(HandleCapture)
                                                .colour(HighlightRun::Command, 2, "captrue");
