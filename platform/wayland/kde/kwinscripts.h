// What only KWin knows on a KDE desktop (its windows, the pointer, global shortcuts) through KWin scripts loaded
// over D-Bus (org.kde.kwin.Scripting): each script answers by calling a D-Bus method of the program's, which
// only KWin may call and which carries a token of the script's own. Any thread may run a script and wait for its
// answer; the answers arrive on a thread of the program's with its own event loop.
#pragma once

#include "platform/platform.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::wayland::kde {

class KWinScripts {
public:
    explicit KWinScripts(const std::string& desktop);
    ~KWinScripts();
    KWinScripts(const KWinScripts&) = delete;
    KWinScripts& operator=(const KWinScripts&) = delete;

    // Runs body once and unloads it. body is JavaScript for KWin's scripting with functions of its own:
    // answer(text), to be called once, pressed(text), and whileProgramRuns(action), which does action only while
    // this program runs and otherwise unloads the script. The text of answer comes back in answer. Unavailable
    // for service when KWin runs no scripts here; Failed when no answer comes in time.
    Result run(Service service, const std::string& body, std::string& answer);

    // Loads body as the script name and keeps it until unload (or the program ends): it answers once its
    // setup is done, and every pressed(text) it calls later goes to the pressed handler.
    Result load(Service service, const std::string& name, const std::string& body, std::string& answer);
    void unload(const std::string& name);
    // Called on the answers' thread with the text of pressed().
    void setPressedHandler(std::function<void(const std::string& text)> handler);

    // A JavaScript string literal of text (UTF-8), for values put into a body.
    static std::string JsString(const std::string& text);

private:
    class Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform::wayland::kde
