#include "platform/startingconsole.h"

namespace platform {

std::vector<std::string> processArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

// A terminal takes and gives bytes: the program's streams are written and read as they are.
bool writeConsoleWindow(ConsoleStream, const std::string&) {
    return false;
}

bool readConsoleWindowLine(std::string&, bool&) {
    return false;
}

bool redirectedStreamsAreUtf8() {
    return false;
}

} // namespace platform
