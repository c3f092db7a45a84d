// The window speaks one language: Qt's own texts (file dialogs, standard buttons) in Chinese like the
// window's, and a font that has a glyph for every character the window shows.
#pragma once

class QApplication;

void PrepareChineseInterface(QApplication& app);
