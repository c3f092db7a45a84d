// The system as the interpreter and the window see it: pointer, keys, hotkeys, screen grabs, processes,
// windows, the program's folders, opening with the desktop, the window instance and the desktop-integration
// switches. Plain C++17 so that each backend builds on its own; texts are UTF-8, paths are in the system's
// file-name encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Result of a service: backends that cannot offer a service (no X server, not built yet) say so
// instead of pretending success, so that callers can report a clear error.
enum class Status { Ok, NotAvailable, Failed };

enum class MouseButton { Left, Right, Middle };

// A 32-bit 0xAARRGGBB picture, row by row from the top-left corner.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Opaque handle of a top-level window; 0 means "none".
using WindowId = std::uint64_t;

// Called on the GUI thread with the id given to registerHotkey.
using HotkeyHandler = std::function<void(int id)>;

// One input event seen on the whole desktop while recording. Keys carry their Windows virtual-key code; every
// event carries the pointer's screen position and a time in milliseconds from a steady clock.
struct InputEvent {
    enum class Kind { ButtonDown, ButtonUp, KeyDown, KeyUp };
    Kind kind = Kind::ButtonDown;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    int virtualKey = 0;
    std::int64_t timeMs = 0;
};

// Called on a thread of the backend's own while a recording runs; must not block for long.
using InputEventHandler = std::function<void(const InputEvent& event)>;

// The top-level window at a point of the screen, as the window search knows it.
struct WindowInfo {
    WindowId id = 0;
    std::string windowClass; // what findWindow takes first
    std::string title;
    int clientX = 0; // screen position of the client area's top-left corner
    int clientY = 0;
};

// What one step of a network connection did: it is done, it cannot go on yet (try again after a short
// wait), or it failed.
enum class NetStep { Done, Pending, Failed };

// One TCP connection whose steps never block, so that the caller can wait between them in short slices
// and give up at any time (dropping the object closes the connection and abandons a pending lookup).
class TcpConnection {
public:
    virtual ~TcpConnection() = default;
    // Looks up the host (its first IPv4 address) and connects. Pending until the connection stands.
    virtual NetStep connect() = 0;
    // After connect() failed: whether the host name did not resolve (rather than the connection failing).
    virtual bool nameNotResolved() const = 0;
    // Sends from data; sent grows by what went out. Failed when the connection broke.
    virtual NetStep send(const char* data, std::size_t size, std::size_t& sent) = 0;
    // Up to capacity bytes into buffer. Done with received 0 when the peer closed or the connection failed.
    virtual NetStep receive(char* buffer, std::size_t capacity, std::size_t& received) = 0;
};

// A command line that runs as a child of the program, polled so that the caller can wait for it in short slices
// and give up at any time. Dropping the object leaves a command that has not ended running.
class RunningCommand {
public:
    virtual ~RunningCommand() = default;
    // Whether the command has ended, without waiting; then its exit code, -1 when it did not exit normally.
    virtual bool finished(int& exitCode) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Whether a desktop (X server, window station) can be reached at all.
    virtual bool hasDesktop() = 0;

    // --- pointer -------------------------------------------------------------------------
    virtual Status movePointer(int x, int y) = 0;
    virtual Status pointerPosition(int& x, int& y) = 0;
    virtual Status mouseButton(MouseButton button, bool down) = 0;

    // --- keys, by Windows virtual-key code ----------------------------------------------
    virtual Status key(int virtualKey, bool down) = 0;

    // --- system-wide hotkeys (Ctrl + the key with this virtual-key code) ---------------
    // Registration may fail silently when another program holds the key; the result says so.
    virtual Status registerHotkey(int id, int virtualKey) = 0;
    virtual Status unregisterHotkey(int id) = 0;
    // Where pressed hotkeys are delivered (GUI thread). Replaces any earlier handler.
    virtual void setHotkeyHandler(HotkeyHandler handler) = 0;

    // --- screen ----------------------------------------------------------------------------
    virtual Status screenSize(int& width, int& height) = 0;
    // The rectangle's pixels with alpha 255, and 0 where it lies outside the screen; callable from the script
    // thread. Failed, with an empty image, when the rectangle is too large for one 32-bit image (2 GiB).
    virtual Status grabScreen(int x, int y, int width, int height, Image& out) = 0;

    // --- processes, by executable file name (exact, case-sensitive) ------------------------
    virtual int countProcessesByName(const std::string& exeName) = 0;
    // Terminates the first matching process of the calling user, in the system's listing order, that can be
    // ended (others' processes and refusals are passed over); returns 1 when one was ended, 0 otherwise. With
    // skipSelf the calling process is never chosen.
    virtual int terminateProcessByName(const std::string& exeName, bool skipSelf) = 0;

    // --- windows -------------------------------------------------------------------------
    // By window class first, then by exact title; 0 when nothing matches.
    virtual WindowId findWindow(const std::string& classOrTitle) = 0;
    // Restore if minimised, raise, give the focus.
    virtual Status showWindow(WindowId window) = 0;
    // Screen position of the top-left corner of the window's client area.
    virtual Status clientOrigin(WindowId window, int& x, int& y) = 0;

    // The topmost top-level window that holds the screen point; Failed when none does (the bare desktop).
    virtual Status windowAt(int x, int y, WindowInfo& out) = 0;

    // --- recording the user's input --------------------------------------------------------
    // Delivers every button and key event of the whole desktop to handler until stopInputRecording; pointer
    // motion is not delivered (the position rides on each event). Failed when a recording already runs or the
    // system refuses; NotAvailable without a desktop.
    virtual Status startInputRecording(InputEventHandler handler) = 0;
    // Ends the recording; when it returns, the handler is called no more. Harmless when none runs.
    virtual Status stopInputRecording() = 0;

    // --- commands --------------------------------------------------------------------------
    // Starts a command line with the system's command interpreter and returns at once; null when it could not
    // be started.
    virtual std::unique_ptr<RunningCommand> startCommand(const std::string& commandLine) = 0;
    // Starts the system's shutdown program with these arguments and does not wait.
    virtual Status startShutdown(const std::string& arguments) = 0;

    // --- files -----------------------------------------------------------------------------
    // A directory search: true when the path, which may hold the wildcards * and ?, names at least
    // one existing entry. False for an empty path.
    virtual bool pathExists(const std::string& pathPattern) = 0;

    // --- the program, its folders and its terminal -----------------------------------------
    // Absolute path of the running executable; empty when the system cannot tell.
    virtual std::string executablePath() = 0;
    // The user's private folder for files that last as long as the session (the instance lock, hand-over
    // files); empty when there is none.
    virtual std::string runtimeFolder() = 0;
    // The user's folder for the program's files when the executable's own folder cannot be written.
    virtual std::string dataFolder() = 0;
    // Whether standard input is a terminal (a console run then asks its questions there).
    virtual bool inputIsTerminal() = 0;
    // Switches the echo of typed characters on the input terminal (off while a password is typed).
    // NotAvailable when standard input is no terminal.
    virtual Status setTerminalEcho(bool on) = 0;

    // --- opening with the desktop --------------------------------------------------------------
    // Opens an address (http:, mailto:, ...) or a local file or folder with the user's default application.
    // Failed when nothing could open it.
    virtual Status openExternally(const std::string& addressOrPath) = 0;

    // --- network ---------------------------------------------------------------------------------
    // A connection to host (a name or dotted address) and port, ready for its first connect() step.
    virtual std::unique_ptr<TcpConnection> openTcpConnection(const std::string& host, int port) = 0;

    // --- the window instance -------------------------------------------------------------------
    // Makes the calling process the user's one window instance. An earlier window instance of the same
    // user, and only such an instance, is ended first: script runs never count. Returns 1 when one was
    // ended, 0 when there was none, -1 when the claim could not be made. Held until the process ends.
    virtual int claimWindowInstance() = 0;

    // --- clipboard -------------------------------------------------------------------------------
    // Whether text the program put on the clipboard stays there after the program has ended (the system
    // keeps it, or a clipboard manager takes it over). When not, the program leaves a holder behind.
    virtual bool clipboardOutlivesProgram() = 0;

    // --- desktop integration ---------------------------------------------------------------
    // Start the program with "-autorun" at logon (or stop doing so). NotAvailable, with nothing changed, when the
    // desktop cannot record the program path.
    virtual Status setAutostart(bool enabled, const std::string& programPath) = 0;
    // Open ".rvx" files with the program (or hand them back to the text editor). NotAvailable as above.
    virtual Status setFileAssociation(bool enabled, const std::string& programPath) = 0;
    // Drops stale notification-area icons after an instance was replaced; returns 0 when there is
    // nothing to sweep.
    virtual int refreshTrayArea() = 0;
};

// The backend chosen at build time.
std::unique_ptr<Platform> createPlatform();

} // namespace platform
