#include "gnomeintegration.h"

#include "platform/wayland/gnome/sessionbus.h"
#include "platform/wayland/gnome/shellservices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace platform::wayland::gnome {

namespace {

const QString kShellSchema = QStringLiteral("org.gnome.shell");
const char* const kExtensionFiles[] = {"metadata.json", "extension.js"};

// The extension version a folder holds, 0 when it holds none.
int versionIn(const QString& folder) {
    QFile file(folder + QStringLiteral("/metadata.json"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QJsonObject metadata = QJsonDocument::fromJson(file.readAll()).object();
    return metadata.value("uuid").toString() == QLatin1String(kShellExtensionUuid) ? metadata.value("version").toInt()
                                                                                   : 0;
}

QString environmentPath(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString extensionsUnder(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/gnome-shell/extensions/") + QLatin1String(kShellExtensionUuid);
}

// The system-wide copy with this program's version (a package installs it there), or empty.
QString systemCopy() {
    for (const QString& folder :
         environmentPath("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")).split(QLatin1Char(':')))
        if (!folder.isEmpty() && versionIn(extensionsUnder(folder)) == kShellExtensionVersion)
            return extensionsUnder(folder);
    return QString();
}

bool copyExtension(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    for (const char* name : kExtensionFiles) {
        const QString target = to + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(target);
        if (!QFile::copy(from + QLatin1Char('/') + QLatin1String(name), target)) return false;
    }
    return true;
}

// A list of texts of GNOME Shell's settings, through the gsettings tool.
bool readList(const QString& key, QStringList& values) {
    QProcess get;
    get.start(QStringLiteral("gsettings"), {QStringLiteral("get"), kShellSchema, key});
    if (!get.waitForFinished(10000) || get.exitStatus() != QProcess::NormalExit || get.exitCode() != 0) return false;
    values.clear();
    const QString text = QString::fromUtf8(get.readAllStandardOutput());
    const QRegularExpression quoted(QStringLiteral("'((?:[^'\\\\]|\\\\.)*)'"));
    for (auto match = quoted.globalMatch(text); match.hasNext();)
        values.append(match.next().captured(1));
    return true;
}

bool writeList(const QString& key, const QStringList& values) {
    QStringList quoted;
    for (const QString& value : values)
        quoted.append(QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("\\'")) +
                      QLatin1Char('\''));
    QProcess set;
    set.start(QStringLiteral("gsettings"),
              {QStringLiteral("set"), kShellSchema, key, QLatin1Char('[') + quoted.join(", ") + QLatin1Char(']')});
    return set.waitForFinished(10000) && set.exitStatus() == QProcess::NormalExit && set.exitCode() == 0;
}

} // namespace

GnomeIntegration::GnomeIntegration(Integration& shared) : shared_(shared), bus_(std::make_unique<SessionBus>()) {}

GnomeIntegration::~GnomeIntegration() = default;

Result GnomeIntegration::enableShellExtension(const std::string& executablePath, std::string& report) {
    report.clear();
    const QString uuid = QLatin1String(kShellExtensionUuid);
    QStringList lines;
    // A package puts the extension where GNOME Shell looks for it; otherwise it goes to the user's extensions.
    QString installed = systemCopy();
    bool copied = false;
    if (installed.isEmpty()) {
        const QString shipped =
            QFileInfo(QString::fromStdString(executablePath)).absolutePath() + QStringLiteral("/gnome-shell/") + uuid;
        if (versionIn(shipped) != kShellExtensionVersion) {
            report = "找不到本程序的 GNOME Shell 扩展文件(" + shipped.toStdString() + ")";
            return Result::failure(report);
        }
        installed =
            extensionsUnder(environmentPath("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")));
        if (versionIn(installed) != kShellExtensionVersion) {
            if (!copyExtension(shipped, installed)) {
                report = "无法把扩展复制到 " + installed.toStdString();
                return Result::failure(report);
            }
            copied = true;
        }
    }
    lines.append(QStringLiteral("扩展 %1 (第 %2 版) 在 %3").arg(uuid).arg(kShellExtensionVersion).arg(installed));

    // Switched on in GNOME Shell's settings, where the next login finds it; a running shell that knows the
    // extension already starts it at once.
    QStringList enabled, disabled;
    if (!readList(QStringLiteral("enabled-extensions"), enabled)) {
        report = lines.join('\n').toStdString() + "\n无法读写 GNOME Shell 的设置(需要 gsettings 命令)";
        return Result::failure(report);
    }
    if (!enabled.contains(uuid)) writeList(QStringLiteral("enabled-extensions"), enabled << uuid);
    if (readList(QStringLiteral("disabled-extensions"), disabled) && disabled.removeAll(uuid) > 0)
        writeList(QStringLiteral("disabled-extensions"), disabled);
    if (bus_->connected() && bus_->nameHasOwner(QStringLiteral("org.gnome.Shell")))
        bus_->call(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                   QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("EnableExtension"), {uuid});
    bool running = false;
    for (int waited = 0; waited < 2000 && bus_->connected() && !running; waited += 100) {
        running = bus_->property(QStringLiteral("org.rendavoxil.Shell"), QStringLiteral("/org/rendavoxil/Shell"),
                                 QStringLiteral("org.rendavoxil.Shell"), QStringLiteral("Version"))
                      .toInt() == kShellExtensionVersion;
        if (!running) QThread::msleep(100);
    }
    QProcess off;
    off.start(QStringLiteral("gsettings"),
              {QStringLiteral("get"), kShellSchema, QStringLiteral("disable-user-extensions")});
    const bool allOff = off.waitForFinished(10000) && off.readAllStandardOutput().trimmed() == "true";
    if (running)
        lines.append(QStringLiteral("已启用，正在运行。"));
    else
        lines.append(copied ? QStringLiteral(
                                  "已安装并启用；GNOME Shell 在下次登录时加载它(Wayland 上不能在会话中途加载新扩展)。")
                            : QStringLiteral("已启用；GNOME Shell 在下次登录时加载它。"));
    if (allOff)
        lines.append(
            QStringLiteral("注意：GNOME 的设置 disable-user-extensions 关闭了用户的扩展，请在“扩展”程序中打开它们。"));
    report = lines.join('\n').toStdString();
    return Result::success();
}

} // namespace platform::wayland::gnome
