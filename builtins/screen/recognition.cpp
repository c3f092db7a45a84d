#include "recognition.h"

#include "builtins/screen/glyphcutter.h"
#include "builtins/screen/glyphlibrary.h"
#include "builtins/screen/glyphreader.h"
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

// getbmpchar(path, minSpan, maxWidth, threshold, chars)
const QRegularExpression& storeFromFileForm() {
    // Compiled once, on first use. No field can hold a comma, so an expression with one, such as a
    // call with two arguments, counts as two fields.
    static const QRegularExpression form = CompileWholeTextPattern("^([^,]+),([^,]+),([^,]+),([^,]+),([^,]+)$");
    return form;
}
// getbmpchar(x1, y1, x2, y2, minSpan, maxWidth, threshold, chars)
const QRegularExpression& storeFromScreenForm() {
    static const QRegularExpression form =
        CompileWholeTextPattern("^([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^,]+)$");
    return form;
}
// recognisechar(x1, y1, x2, y2, threshold, maxMismatch [, folder])
const QRegularExpression& readFromScreenForm() {
    // The last comma and the folder are each optional, so six or seven fields match; a folder left
    // out is captured as empty text.
    static const QRegularExpression form =
        CompileWholeTextPattern("^([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),?([^,]+)?$");
    return form;
}
// recognisechar(path, threshold, maxMismatch [, folder])
const QRegularExpression& readFromFileForm() {
    static const QRegularExpression form = CompileWholeTextPattern("^([^,]+),([^,]+),([^,]+),?([^,]+)?$");
    return form;
}

int evalInt(RunContext& context, const QString& field) {
    return EvalIntExpression(context, field.trimmed());
}
QString evalText(RunContext& context, const QString& field) {
    return EvalStringExpression(context, field.trimmed()).trimmed();
}

// The picture a form names: a file (its path in field `first`), or the screen rectangle of fields first to
// first + 3. False when the grab found no desktop (reported against text).
bool sourceImage(RunContext& context, const QRegularExpressionMatch& fields, bool fromScreen, const QString& text,
                 QImage& image) {
    if (!fromScreen) {
        // Null when it does not decode or is too large: nothing is stored, nothing read.
        image = LoadPictureFile(ToPlatformPath(evalText(context, fields.captured(1))));
        return true;
    }
    int corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = evalInt(context, fields.captured(i + 1));
    return DesktopReached(context,
                          GrabScreenRect(context.desktop, corners[0], corners[1], corners[2], corners[3], image), text);
}

void HandleGetBmpChar(RunContext& context, const StatementMatch& statement) {
    const QString arguments = statement.cap(1).trimmed();
    QRegularExpressionMatch fields = storeFromFileForm().match(arguments);
    // Five fields mean a file and eight the screen, so at most one form matches and the order of
    // trying them does not matter.
    const bool fromScreen = !fields.hasMatch();
    if (fromScreen) fields = storeFromScreenForm().match(arguments);
    if (!fields.hasMatch()) {
        context.ReportLineError(arguments + QStringLiteral(" getbmpchar参数不正确"));
        return;
    }
    const ArgumentCheck check(context);
    QImage image;
    if (!sourceImage(context, fields, fromScreen, arguments, image)) return;
    // Captures count from 1: after four corners the rest are fields 5 to 8, after a single path
    // they are 2 to 5.
    const int next = fromScreen ? 5 : 2;
    const int minSpan = evalInt(context, fields.captured(next));
    const int maxWidth = evalInt(context, fields.captured(next + 1));
    const int threshold = evalInt(context, fields.captured(next + 2));
    // Unlike evalText, this leaves spaces at the ends of the evaluated text in place.
    const QString chars = EvalStringExpression(context, fields.captured(next + 3).trimmed());
    if (check.failed()) return;
    const auto stopped = [&context] { return context.stopRequested(); };
    // A screen cut into single columns is hundreds of thousands of glyphs, and as many files: they are cut
    // and stored a text line at a time.
    const QString folder = DefaultGlyphFolder();
    // Glyphs cut in earlier text lines. StoreGlyphs gets the count before it grows: for lines of
    // 12 and 9 glyphs it is passed 0, then 12.
    size_t cut = 0;
    CutGlyphLines(image, minSpan, maxWidth, threshold, stopped, [&](std::vector<QImage>&& lineGlyphs) {
        StoreGlyphs(folder, lineGlyphs, chars, stopped, cut);
        cut += lineGlyphs.size();
    });
    // Only a call that got as far as cutting pauses; the returns above skip it.
    context.pause(kPauseAfterMs);
}

QString RecogniseCharText(RunContext& context, const QString& term, const QString& arguments) {
    QRegularExpressionMatch fields = readFromScreenForm().match(arguments);
    // Six or seven fields mean the screen, three or four a file, so the two forms never compete.
    const bool fromScreen = fields.hasMatch();
    if (!fromScreen) fields = readFromFileForm().match(arguments);
    if (!fields.hasMatch()) {
        context.ReportLineError(term + QStringLiteral(" recognisechar参数不正确"));
        // A call that fits neither form yields its own text; the failures below yield empty text
        // instead.
        return term;
    }
    const ArgumentCheck check(context);
    QImage image;
    if (!sourceImage(context, fields, fromScreen, term, image)) return QString();
    const int next = fromScreen ? 5 : 2;
    const int threshold = evalInt(context, fields.captured(next));
    const int maxMismatch = evalInt(context, fields.captured(next + 1));
    const QString folder = evalText(context, fields.captured(next + 2));
    if (check.failed()) return QString();
    const QString library = folder.isEmpty() ? DefaultGlyphFolder() : ToPlatformPath(folder);
    return ReadGlyphText(std::move(image), LoadGlyphLibrary(library), threshold, maxMismatch,
                         [&context] { return context.stopRequested(); });
}

} // namespace

// clang-format off
constexpr ValueFunctionForm kRecogniseCharFunction = ValueFunctionForm("recognisechar", R"(^recognisechar\((.+)\)$)", "recognisechar(")
    .inFamilies(StringCallFamily).servesIn(InText).asText(RecogniseCharText)
    .colour(HighlightRun::TextFunction, 11, "recognisechar");

// The pattern needs at least one character between the brackets; that text is the cap(1) the
// handler splits.
constexpr StatementForm kGetBmpCharStatement = StatementForm("getbmpchar").startsWith("getbmpchar(")
    .pattern(R"(^getbmpchar\((.+)\)$)").handledBy(HandleGetBmpChar).colour(HighlightRun::Command, 3, "getbmpchar");
// clang-format on
