#include "service.h"

namespace platform {

namespace {
struct ServiceNames {
    const char* name;
    const char* title;
};
// In the order of Service.
constexpr ServiceNames kNames[kServiceCount] = {
    {"input", "模拟键鼠"},       {"pointer", "读取鼠标位置"}, {"hotkeys", "系统热键"},      {"screen grab", "截取屏幕"},
    {"windows", "窗口控制"},     {"processes", "进程控制"},   {"clipboard", "剪贴板"},      {"recording", "录制键鼠"},
    {"integration", "桌面集成"}, {"folders", "文件夹"},       {"opener", "用默认程序打开"}, {"connections", "网络连接"},
    {"terminal", "终端"},
};
} // namespace

const char* ServiceName(Service service) {
    return kNames[static_cast<int>(service)].name;
}

const char* ServiceTitle(Service service) {
    return kNames[static_cast<int>(service)].title;
}

std::string UnavailableText(Service service, const std::string& desktop, const std::string& why) {
    return std::string(ServiceTitle(service)) + "在此桌面(" + desktop + ")上不可用：" + why;
}

} // namespace platform
