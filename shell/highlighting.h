// Script editor colours: the ordered colouring rules and the comment passes, applied line by line with
// the comment and open-colour state carried from each line to the next, so that an edit re-colours
// only the lines it touched.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTimer>
#include <QVector>

class QTextEdit;

// What a line leaves open for the lines after it.
struct HighlightState {
    bool inBlockComment = false;
    // Colours of the coloured spans a line left open (an invalid colour for a span without one): text
    // after them takes the innermost colour until the spans are closed.
    QVector<QColor> openSpans;
    bool operator==(const HighlightState& o) const {
        return inBlockComment == o.inBlockComment && openSpans == o.openSpans;
    }
};
uint qHash(const HighlightState& state, uint seed = 0);

// Plain script text as the rules see it: "&", "<" and blanks written as HTML entities.
QString EscapeScriptText(const QString& text);

// The 85 colouring rules, in order, over escaped text (each rule works within one line).
void ApplyColouringRules(QString& escapedText);

// The coloured HTML of one line of plain script text ("&", "<" and blanks escaped, the 85 rules in order,
// then line comments, then block comments). Updates state.inBlockComment for the next line.
QString HighlightLineHtml(const QString& line, HighlightState& state);

struct ColourRun {
    int start = 0;
    int length = 0;
    QColor colour;
    bool operator==(const ColourRun& o) const { return start == o.start && length == o.length && colour == o.colour; }
};

// The colours of one line's characters, read from its HTML with the spans left open by earlier lines;
// updates state. Characters without a run keep the editor's default colour.
QVector<ColourRun> LineColours(const QString& line, HighlightState& state);

// Colours the editor's document as its blocks change. The lines an edit touched are coloured at once; where
// the state they leave changes the colours of the lines after them (a span left open), those lines are
// coloured too, in rounds of kRoundMs, the first with the edit and the others as soon as the window is idle,
// so that a keystroke does not wait for the rest of a long script.
class ScriptHighlighter : public QSyntaxHighlighter {
public:
    explicit ScriptHighlighter(QTextDocument* document);

    static constexpr int kRoundMs = 4;
    // Whether lines still wait for their colours.
    bool colouringPending() const { return deferredFrom_ >= 0; }

protected:
    void highlightBlock(const QString& text) override;

private:
    int stateNumber(const HighlightState& state);
    void colourDeferred();

    QVector<HighlightState> states_; // block states are numbers into this list
    QHash<HighlightState, int> numbers_;
    QElapsedTimer round_; // since the first line of this round of colouring
    bool inRound_ = false;
    int deferredFrom_ = -1; // the first block whose colours wait for a later round
    QTimer later_;
};

// Puts plain script text into the editor with the document's font and line spacing; the highlighter
// attached to its document colours it. The caret ends at the start.
void ShowScriptText(QTextEdit& editor, const QString& text);

// The editor's look: Arial 10.5 pt, lines 120 % high.
void SetUpScriptEditor(QTextEdit& editor);
