#include "glyphtraining.h"

#include "builtins/screen/glyphcutter.h"
#include "builtins/screen/glyphlibrary.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kGlyphZoom = 3;

QPixmap enlarged(const QImage& image, int zoom) {
    // The fast transformation repeats pixels without smoothing, so single pixels of a glyph stay
    // visible: at zoom 3 a 10 by 12 glyph becomes 30 by 36.
    return QPixmap::fromImage(image.scaled(image.size() * zoom, Qt::KeepAspectRatio, Qt::FastTransformation));
}

} // namespace

GlyphTrainingDialog::GlyphTrainingDialog(const QImage& picture, const QString& folder, QWidget* parent)
    : QDialog(parent), picture_(picture) {
    setObjectName(QStringLiteral("dlg_GlyphTraining"));
    setWindowTitle(QStringLiteral("训练字库"));
    auto* layout = new QVBoxLayout(this);
    auto* source = new QLabel(this);
    source->setPixmap(enlarged(picture_, 2));
    layout->addWidget(source);

    auto* form = new QFormLayout;
    chars_ = new QLineEdit(this);
    chars_->setPlaceholderText(QStringLiteral("按顺序输入图中的字符;只输入0则按序号命名"));
    form->addRow(QStringLiteral("字符:"), chars_);
    minSpan_ = new QSpinBox(this);
    minSpan_->setRange(0, 1000);
    minSpan_->setValue(1);
    form->addRow(QStringLiteral("最小字宽:"), minSpan_);
    maxWidth_ = new QSpinBox(this);
    maxWidth_->setRange(0, 10000);
    maxWidth_->setValue(0);
    // The special text stands in for the minimum, 0, in the display only; value() still returns 0,
    // and that is what CutGlyphs receives.
    maxWidth_->setSpecialValueText(QStringLiteral("0 (行高)"));
    form->addRow(QStringLiteral("最大字宽:"), maxWidth_);
    threshold_ = new QSpinBox(this);
    threshold_->setRange(0, 255);
    threshold_->setValue(200);
    form->addRow(QStringLiteral("阈值:"), threshold_);
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(QDir::toNativeSeparators(folder), this);
    auto* choose = new QPushButton(QStringLiteral("选择"), this);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(choose);
    form->addRow(QStringLiteral("字库文件夹:"), folderRow);
    layout->addLayout(form);

    count_ = new QLabel(this);
    layout->addWidget(count_);
    auto* scroll = new QScrollArea(this);
    auto* strip = new QWidget(scroll);
    glyphRow_ = new QHBoxLayout(strip);
    glyphRow_->setAlignment(Qt::AlignLeft);
    scroll->setWidget(strip);
    // Lets the scroll area resize the strip as recut adds and removes cells.
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(110);
    layout->addWidget(scroll);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("保存字库"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &GlyphTrainingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GlyphTrainingDialog::reject);
    connect(choose, &QPushButton::clicked, this, &GlyphTrainingDialog::chooseFolder);
    // Connected after the starting values are set, so that filling the boxes does not run recut
    // before the count label and glyph row exist. The call at the end makes the first cut.
    for (QSpinBox* box : {minSpan_, maxWidth_, threshold_})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &GlyphTrainingDialog::recut);
    connect(chars_, &QLineEdit::textChanged, this, &GlyphTrainingDialog::recut);
    recut();
}

void GlyphTrainingDialog::recut() {
    glyphs_ = CutGlyphs(picture_, minSpan_->value(), maxWidth_->value(), threshold_->value());
    while (QLayoutItem* item = glyphRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int kept = 0;
    for (size_t k = 0; k < glyphs_.size(); ++k) {
        auto* cell = new QWidget;
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(2, 2, 2, 2);
        auto* image = new QLabel(cell);
        image->setPixmap(enlarged(glyphs_[k], kGlyphZoom));
        image->setStyleSheet(QStringLiteral("border: 1px solid #a0a0a0;"));
        const QString name = glyphName(k);
        if (!name.isEmpty()) ++kept;
        auto* caption = new QLabel(name.isEmpty() ? QStringLiteral("-") : name, cell);
        caption->setAlignment(Qt::AlignCenter);
        cellLayout->addWidget(image, 0, Qt::AlignCenter);
        cellLayout->addWidget(caption);
        glyphRow_->addWidget(cell);
    }
    const QString chars = chars_->text();
    count_->setText(QStringLiteral("切出%1个字,已输入%2个字符,将保存%3个字(\"-\"的字不保存)")
                        .arg(glyphs_.size())
                        .arg(chars == QLatin1String("0") ? static_cast<int>(glyphs_.size()) : chars.size())
                        .arg(kept));
}

QString GlyphTrainingDialog::glyphName(size_t k) const {
    // As getbmpchar names them, except that "-" marks a glyph to leave out: the caption of a glyph without a
    // character, which the user types to skip one.
    const QString chars = chars_->text();
    if (chars == QLatin1String("0")) return QString::number(k);
    if (k >= static_cast<size_t>(chars.size())) return QString();
    const QString name = chars.mid(static_cast<int>(k), 1);
    return name == QLatin1String("-") ? QString() : name;
}

void GlyphTrainingDialog::chooseFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("字库文件夹"), folder_->text());
    // A cancelled folder dialog returns an empty string, and the folder entered before stays.
    if (!chosen.isEmpty()) folder_->setText(QDir::toNativeSeparators(chosen));
}

void GlyphTrainingDialog::accept() {
    QString folder = QDir::fromNativeSeparators(folder_->text().trimmed());
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    QDir().mkpath(folder);
    stored_.clear();
    for (size_t k = 0; k < glyphs_.size(); ++k) {
        const QString name = glyphName(k);
        if (!name.isEmpty() && StoreGlyph(folder, name, glyphs_[k])) stored_ << name;
    }
    QDialog::accept();
}
