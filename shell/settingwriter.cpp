#include "settingwriter.h"

#include "runtime/startupvalues.h"
#include "shell/settingsfile.h"
#include "shell/statusline.h"

#include <QMessageBox>

SettingWriter::SettingWriter(StatusLine& status, QWidget* boxParent, std::function<bool()> statusInView)
    : status_(status), boxParent_(boxParent), statusInView_(std::move(statusInView)) {}

bool SettingWriter::store(const QString& key, const QString& value) {
    const QString path = startupValues().settingsFilePath;
    if (writeSetting(path, key, value) == 0) return true;
    const QString notSaved = SettingsNotSavedText(path);
    status_.showError(notSaved);
    if (!statusInView_()) QMessageBox::about(boxParent_, QStringLiteral("注意："), notSaved);
    return false;
}
