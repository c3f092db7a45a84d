#include "chineseinterface.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Characters of the window's own texts, enough to tell a font that covers Chinese from one that does not.
const QString kSample = QStringLiteral("澜岫桌面编程执行指令软件设置退出程序");

// One missing character rejects the font.
bool covers(const QFont& font) {
    const QFontMetrics metrics(font);
    for (const QChar c : kSample)
        if (!metrics.inFont(c)) return false;
    return true;
}

} // namespace

void PrepareChineseInterface(QApplication& app) {
    auto* translator = new QTranslator(&app);
    // qtbase: the texts of every Qt module the program uses (the "qt" catalogue also wants modules it does not).
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;

    if (covers(app.font())) return;
    for (const QString& family : QFontDatabase().families(QFontDatabase::SimplifiedChinese)) {
        QFont font = app.font();
        font.setFamily(family);
        if (covers(font)) {
            app.setFont(font);
            return;
        }
    }
}
