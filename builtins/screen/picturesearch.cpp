#include "picturesearch.h"

#include "builtins/screen/imageprimitives.h"
#include "builtins/screen/picturefile.h"
#include "builtins/screen/picturesearchengine.h"
#include "expr/arithmetic.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "runtime/desktopreach.h"
#include "runtime/runcontext.h"
#include "runtime/scriptpaths.h"
#include "runtime/valuelimits.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <memory>

namespace {

// The pictures a run searches for, kept by path with the size and the time of change of their file: a search
// in a loop neither decodes its file again nor works out its order of comparisons again.
struct PictureTemplates : RunExtension {
    struct Entry {
        qint64 size = -1;
        QDateTime modified;
        std::shared_ptr<const PictureTemplate> picture;
    };
    // The pixels of all kept pictures together, as many as the largest screen grab: a run that searches for
    // ever new files keeps no more.
    static constexpr qint64 kMaxPixels = kMaxPicturePixels;
    QHash<QString, Entry> byPath;
    qint64 pixels = 0;

    const PictureTemplate& of(const QFileInfo& file) {
        const QString path = file.absoluteFilePath();
        Entry* entry = &byPath[path];
        if (entry->picture && entry->size == file.size() && entry->modified == file.lastModified())
            return *entry->picture;
        if (entry->picture) pixels -= entry->picture->pixelCount();
        // One that does not decode, or too large, is null: never found.
        auto made = std::make_shared<const PictureTemplate>(LoadPictureFile(file.filePath()));
        if (pixels + made->pixelCount() > kMaxPixels) {
            byPath.clear();
            pixels = 0;
            entry = &byPath[path];
        }
        entry->size = file.size();
        entry->modified = file.lastModified();
        entry->picture = std::move(made);
        pixels += entry->picture->pixelCount();
        return *entry->picture;
    }
};

constexpr int kPauseAfterMs = 50;

int evalInt(RunContext& context, const QString& argument) {
    return argument.isEmpty() ? 0 : EvalIntExpression(context, argument);
}

// recognise(path [, threshold [, tolerance [, maxMismatch]]]) or the same after four corners.
int RecogniseValue(RunContext& context, const QString&, const QString& arguments) {
    const QStringList& given = SplitArguments(context, arguments);
    if (given.isEmpty() || given.size() > 8) {
        context.ReportLineError(arguments + QStringLiteral(" 图片位置识别需1-8个参数"));
        return 0;
    }
    const int corners = given.size() >= 5 ? 4 : 0;
    // Every value the call leaves out is the empty text, which is 0.
    const auto argument = [&](int index) { return index < given.size() ? given[index] : QString(); };
    const ArgumentCheck check(context);
    PictureSearch search;
    search.stopped = [&context] { return context.stopRequested(); }; // a large screen takes a while
    if (corners) {
        search.x1 = evalInt(context, given[0]);
        search.y1 = evalInt(context, given[1]);
        search.x2 = evalInt(context, given[2]);
        search.y2 = evalInt(context, given[3]);
    }
    search.threshold = evalInt(context, argument(corners + 1));
    search.tolerance = evalInt(context, argument(corners + 2));
    search.maxMismatch = evalInt(context, argument(corners + 3));
    const QString path = EvalStringExpression(context, given[corners].trimmed()).trimmed();
    if (check.failed()) return 0;
    const QFileInfo file(ToPlatformPath(path));
    if (!file.isFile()) {
        context.ReportLineError(path + QStringLiteral(" 图片不存在!"));
        return 0;
    }
    QImage screen;
    if (!DesktopReached(context, GrabScreen(context.desktop, screen), arguments)) return 0;
    const PictureTemplate& kept = context.extension<PictureTemplates>().of(file);
    const std::optional<QPoint> corner = FindPicture(screen, kept, search); // a null picture is never found
    if (!corner) return 0;
    const QImage& picture = kept.image();
    DesktopReached(
        context,
        context.desktop.input().movePointer(corner->x() + picture.width() / 2, corner->y() + picture.height() / 2),
        arguments);
    return 1;
}

void HandleRecogniseStatement(RunContext& context, const StatementMatch& statement) {
    RecogniseValue(context, statement.text, statement.cap(1).trimmed());
    context.pause(kPauseAfterMs);
}

// The picture recognisechange compares with. It outlives runs: the first call of the process takes it.
struct ChangeBaseline {
    QImage image;
    bool pending = true;
};

ChangeBaseline& changeBaseline() {
    static ChangeBaseline baseline; // only the script thread touches it
    return baseline;
}

// recognisechange(x1, y1, x2, y2, pause): 1 when the rectangle differs from the last picture that did.
int RecogniseChangeValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& given = SplitArguments(context, arguments);
    if (given.size() != 5) {
        context.ReportLineError(term + QStringLiteral(" recognisechange需5个参数"));
        return 0;
    }
    const ArgumentCheck check(context);
    int values[5];
    for (int i = 0; i < 5; ++i)
        values[i] = evalInt(context, given[i]);
    if (check.failed()) return 0;
    const auto grab = [&](QImage& image) {
        return DesktopReached(context,
                              GrabScreenRect(context.desktop, values[0], values[1], values[2], values[3], image), term);
    };
    ChangeBaseline& baseline = changeBaseline();
    if (baseline.pending) {
        if (!grab(baseline.image)) return 0;
        baseline.pending = false;
    }
    context.pause(values[4]); // a stop request cuts it short; nothing to wait for at or below 0
    QImage current;
    if (!grab(current)) return 0;
    if (current == baseline.image) return 0;
    baseline.image = current;
    return 1;
}

} // namespace

// clang-format off
constexpr ValueFunctionForm kRecogniseFunction = ValueFunctionForm("recognise", R"(^recognise\((.+)\)$)", "recognise(")
    .inFamilies(IntCallFamily).servesIn(InInteger | InDouble)
    .asInteger(RecogniseValue).asDouble(DoubleFromInt<RecogniseValue>)
    .colour(HighlightRun::NumberFunction, 4, "recognise");
constexpr ValueFunctionForm kRecogniseChangeFunction = ValueFunctionForm("recognisechange", R"(^recognisechange\((.*)\)$)", "recognisechange(")
    .inFamilies(IntCallFamily).servesIn(InInteger).asInteger(RecogniseChangeValue)
    .colour(HighlightRun::NumberFunction, 5, "recognisechange");

constexpr StatementForm kRecogniseStatement = StatementForm("recognise").startsWith("recognise(")
    .pattern(R"(^recognise\((.+)\)$)").handledBy(HandleRecogniseStatement);
// clang-format on
