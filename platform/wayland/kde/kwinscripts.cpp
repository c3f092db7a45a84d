#include "kwinscripts.h"

#include "platform/x11/userfolders.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace platform::wayland::kde {

namespace {

const char kKWin[] = "org.kde.KWin";
const char kReplyPath[] = "/org/rendavoxil/KWinScript";
constexpr auto kAnswerWithin = std::chrono::milliseconds(3000);
constexpr int kCallTimeoutMs = 5000;

QString newToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (quint32 word : words)
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
}

QString errorText(const QDBusMessage& reply) {
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorName() + ": " + reply.errorMessage();
}

// KWin's scripting is not on the bus: KWin is not running, or it is not this session's compositor.
bool noKWin(const QDBusMessage& reply) {
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownObject");
}

} // namespace

// Receives the scripts' calls on its own thread; only KWin's connection is listened to.
class ScriptReplies : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.rendavoxil.KWinScript")
public:
    using Deliver = std::function<void(bool pressed, const QString& token, const QString& text)>;
    explicit ScriptReplies(Deliver deliver) : deliver_(std::move(deliver)) {}

public slots:
    Q_SCRIPTABLE void Answer(const QString& token, const QString& text) {
        if (fromKWin()) deliver_(false, token, text);
    }
    Q_SCRIPTABLE void Pressed(const QString& token, const QString& text) {
        if (fromKWin()) deliver_(true, token, text);
    }

private:
    bool fromKWin() {
        const QString sender = message().service();
        if (sender.isEmpty()) return false;
        if (sender == kwin_) return true;
        // KWin may have been started again since: its connection now has another name.
        QDBusConnectionInterface* bus = connection().interface();
        kwin_ = bus ? bus->serviceOwner(QString::fromLatin1(kKWin)).value() : QString();
        return !kwin_.isEmpty() && sender == kwin_;
    }

    Deliver deliver_;
    QString kwin_;
};

class KWinScripts::Private {
public:
    explicit Private(const std::string& desktop) : desktop(desktop) {}

    ~Private() {
        std::map<std::string, Loaded> left;
        {
            std::lock_guard<std::mutex> lock(mutex);
            left.swap(loaded);
        }
        for (const auto& [name, script] : left)
            unloadScript(name);
        if (thread) {
            QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(kReplyPath));
            thread->quit();
            thread->wait();
            delete replies; // its thread has ended
            delete thread;
        }
    }

    Result unavailable(Service service, const std::string& why) const {
        return Result::unavailable(UnavailableText(service, desktop, why));
    }

    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kKWin), path, interface, method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallTimeoutMs);
    }

    // The thread and the object that the scripts call, made on first use: its event loop needs the application.
    bool listen() {
        std::lock_guard<std::mutex> lock(mutex);
        if (thread) return listening;
        if (!QCoreApplication::instance() || !QDBusConnection::sessionBus().isConnected()) return false;
        thread = new QThread;
        thread->setObjectName(QStringLiteral("rvx-kwin-scripts"));
        thread->start();
        replies = new ScriptReplies(
            [this](bool pressed, const QString& token, const QString& text) { deliver(pressed, token, text); });
        replies->moveToThread(thread);
        listening = QDBusConnection::sessionBus().registerObject(QString::fromLatin1(kReplyPath), replies,
                                                                 QDBusConnection::ExportScriptableSlots);
        return listening;
    }

    void deliver(bool pressed, const QString& token, const QString& text) {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (pressed) {
                for (const auto& [name, script] : loaded)
                    if (script.token == token) handler = pressedHandler;
            } else {
                const auto waiting = answers.find(token);
                if (waiting != answers.end() && !waiting->second) {
                    waiting->second = text.toStdString();
                    answered.notify_all();
                }
            }
        }
        if (handler) handler(text.toStdString());
    }

    // The script's text: body inside a function of its own, with answer() and pressed() calling back, and
    // whileProgramRuns(action), which does action while the program is there and otherwise unloads the script
    // (a program that was killed leaves its scripts loaded, and their shortcuts would keep their keys).
    std::string scriptText(const std::string& name, const QString& token, const std::string& body) const {
        const std::string service = QDBusConnection::sessionBus().baseService().toStdString();
        return "(function () {\n"
               "var rendavoxil = [" +
               JsString(service) + ", " + JsString(kReplyPath) + ", \"org.rendavoxil.KWinScript\", " +
               JsString(token.toStdString()) + ", " + JsString(name) +
               "];\n"
               "function answer(text) { callDBus(rendavoxil[0], rendavoxil[1], rendavoxil[2], \"Answer\", "
               "rendavoxil[3], String(text)); }\n"
               "function pressed(text) { callDBus(rendavoxil[0], rendavoxil[1], rendavoxil[2], \"Pressed\", "
               "rendavoxil[3], String(text)); }\n"
               "function whileProgramRuns(action) {\n"
               "    callDBus(\"org.freedesktop.DBus\", \"/org/freedesktop/DBus\", \"org.freedesktop.DBus\", "
               "\"NameHasOwner\", rendavoxil[0], function (present) {\n"
               "        if (present) action();\n"
               "        else callDBus(\"org.kde.KWin\", \"/Scripting\", \"org.kde.kwin.Scripting\", \"unloadScript\", "
               "rendavoxil[4]);\n"
               "    });\n"
               "}\n"
               "try {\n" +
               body +
               "\n} catch (error) { answer(JSON.stringify({error: String(error)})); }\n"
               "})();\n";
    }

    // Writes the script where only this user can read it, for KWin to read when it runs it.
    std::string writeScript(const std::string& text) {
        const std::string folder = x11::runtimeFolder();
        if (folder.empty()) return std::string();
        const std::string path =
            folder + "/rendavoxil-kwin-" + std::to_string(getpid()) + "-" + std::to_string(++written) + ".js";
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST && unlink(path.c_str()) == 0) // left by an earlier process of this number
            fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return std::string();
        const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (!whole) {
            unlink(path.c_str());
            return std::string();
        }
        return path;
    }

    void unloadScript(const std::string& name) {
        call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("unloadScript"),
             {QString::fromStdString(name)});
    }

    // Loads and starts the script, and waits for its first answer. KWin numbers its scripts by their place in its
    // list, which changes as others go, so they are started all together rather than by number.
    Result start(Service service, const std::string& name, const std::string& body, const QString& token,
                 std::string& answer) {
        if (!listen()) return unavailable(service, "本程序收不到 KWin 脚本的回答(会话总线)");
        const std::string path = writeScript(scriptText(name, token, body));
        if (path.empty()) return Result::failure("无法写入 KWin 脚本文件");
        {
            std::lock_guard<std::mutex> lock(mutex);
            answers[token] = std::nullopt;
        }
        Result result = Result::success();
        const QVariantList arguments{QString::fromStdString(path), QString::fromStdString(name)};
        QDBusMessage reply = call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                                  QStringLiteral("loadScript"), arguments);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            reply.arguments().first().toInt() < 0) {
            // A script of this name is still loaded (a program that ended without unloading it): it goes.
            unloadScript(name);
            reply = call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                         QStringLiteral("loadScript"), arguments);
        }
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            result = noKWin(reply) ? unavailable(service, "KWin 不在会话总线上(org.kde.KWin /Scripting)")
                                   : Result::failure("KWin 没有载入脚本：" + errorText(reply).toStdString());
        } else if (reply.arguments().first().toInt() < 0) {
            result = Result::failure("KWin 没有载入脚本 " + name);
        } else {
            reply = call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                         QStringLiteral("start"), {});
            if (reply.type() != QDBusMessage::ReplyMessage)
                result = Result::failure("KWin 没有运行脚本：" + errorText(reply).toStdString());
        }
        if (result.ok()) {
            std::unique_lock<std::mutex> lock(mutex);
            if (!answered.wait_for(lock, kAnswerWithin, [&] { return answers[token].has_value(); }))
                result = Result::failure("KWin 脚本没有在 3 秒内回答");
            else
                answer = *answers[token];
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            answers.erase(token);
        }
        unlink(path.c_str()); // read by KWin once the script answered, and of no use after a failure
        return result;
    }

    struct Loaded {
        QString token;
    };

    std::string desktop;
    std::mutex mutex;
    std::condition_variable answered;
    std::map<QString, std::optional<std::string>> answers; // by token, while a script is awaited
    std::map<std::string, Loaded> loaded;                  // the scripts kept, by name
    std::function<void(const std::string&)> pressedHandler;
    QThread* thread = nullptr;
    ScriptReplies* replies = nullptr;
    bool listening = false;
    std::atomic<unsigned> written{0};
    std::atomic<unsigned> runs{0};
};

KWinScripts::KWinScripts(const std::string& desktop) : d_(std::make_unique<Private>(desktop)) {}
KWinScripts::~KWinScripts() = default;

std::string KWinScripts::JsString(const std::string& text) {
    // A JSON string is a JavaScript string literal; the array around it is cut away.
    const QByteArray array = QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString();
}

Result KWinScripts::run(Service service, const std::string& body, std::string& answer) {
    answer.clear();
    const std::string name = "rendavoxil-" + std::to_string(getpid()) + "-run-" + std::to_string(++d_->runs);
    const Result result = d_->start(service, name, body, newToken(), answer);
    d_->unloadScript(name);
    return result;
}

Result KWinScripts::load(Service service, const std::string& name, const std::string& body, std::string& answer) {
    answer.clear();
    unload(name);
    const QString token = newToken();
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        d_->loaded[name] = Private::Loaded{token}; // its presses count from the start
    }
    const Result result = d_->start(service, name, body, token, answer);
    if (!result.ok()) unload(name);
    return result;
}

void KWinScripts::unload(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        if (d_->loaded.erase(name) == 0) return;
    }
    d_->unloadScript(name);
}

void KWinScripts::setPressedHandler(std::function<void(const std::string& text)> handler) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->pressedHandler = std::move(handler);
}

} // namespace platform::wayland::kde

#include "kwinscripts.moc"
