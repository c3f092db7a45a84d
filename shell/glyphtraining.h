// Training the glyph library from a piece of the screen: the picture is cut as getbmpchar cuts it, the cut glyphs
// are shown with the characters they will be named after, and on confirmation stored as getbmpchar stores them;
// a "-" typed for a glyph leaves it out, like a glyph beyond the typed characters.
#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <vector>

class QLabel;
class QLineEdit;
class QSpinBox;
class QHBoxLayout;

class GlyphTrainingDialog : public QDialog {
    Q_OBJECT
public:
    GlyphTrainingDialog(const QImage& picture, const QString& folder, QWidget* parent = nullptr);

    QLineEdit* charsEdit() const { return chars_; }
    QLineEdit* folderEdit() const { return folder_; }
    QSpinBox* minSpanBox() const { return minSpan_; }
    QSpinBox* maxWidthBox() const { return maxWidth_; }
    QSpinBox* thresholdBox() const { return threshold_; }
    const std::vector<QImage>& glyphs() const { return glyphs_; }
    // The glyph names written by the last accept.
    QStringList stored() const { return stored_; }

    void accept() override;

private:
    void recut();
    void chooseFolder();
    QString glyphName(size_t k) const; // empty for a glyph that is not stored

    QImage picture_;
    std::vector<QImage> glyphs_;
    QStringList stored_;
    QLineEdit* chars_;
    QLineEdit* folder_;
    QSpinBox* minSpan_;
    QSpinBox* maxWidth_;
    QSpinBox* threshold_;
    QLabel* count_;
    QHBoxLayout* glyphRow_;
};
