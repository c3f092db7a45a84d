// The logon Run value and the ".rvx" file type, written to and removed from the current user's registry.
#include "testcases.h"

#include "platform/win32/win32platform.h"

namespace wintest {

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The string value, or "<none>" when it is not there.
std::wstring readValue(HKEY root, const std::wstring& subKey, const wchar_t* name) {
    wchar_t data[1024];
    DWORD bytes = sizeof data;
    // RRF_RT_REG_SZ turns away values of another type, and RegGetValueW ends the string with a
    // null, so the buffer can be returned as it is. A null name reads the key's default value.
    if (RegGetValueW(root, subKey.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS)
        return L"<none>";
    return data;
}

} // namespace

void testRegistry(TestRun& run) {
    platform::win32::Win32Platform desktop;

    // The path handed in, then the value name and the whole command line expected in the registry.
    // In the first row the slashes come back as backslashes, the name is the file name without
    // ".exe", and no quotes appear because the path has no blank.
    struct Autostart {
        std::wstring program;
        std::wstring name;
        std::wstring data;
    };
    const Autostart autostarts[] = {
        {L"C:/Tools/Rendavoxil.exe", L"Rendavoxil", L"C:\\Tools\\Rendavoxil.exe -autorun"},
        // A blank in the path: quoted, or the system would look for "C:\Program".
        {L"C:\\Program Files\\Rendavoxil\\Rendavoxil.exe", L"Rendavoxil",
         L"\"C:\\Program Files\\Rendavoxil\\Rendavoxil.exe\" -autorun"},
        {L"D:\\工具\\澜岫.exe", L"澜岫", L"D:\\工具\\澜岫.exe -autorun"},
    };
    for (const Autostart& entry : autostarts) {
        const std::string program = utf8(entry.program);
        CHECK(run, desktop.setAutostart(true, program) == platform::Status::Ok);
        run.check(readValue(HKEY_CURRENT_USER, kRunKey, entry.name.c_str()) == entry.data, "Run value of " + program,
                  __LINE__);
        CHECK(run, desktop.setAutostart(false, program) == platform::Status::Ok);
        run.check(readValue(HKEY_CURRENT_USER, kRunKey, entry.name.c_str()) == L"<none>",
                  "Run value removed for " + program, __LINE__);
    }
    // Switching off what is not there counts as success, so callers need not ask first.
    CHECK(run, desktop.setAutostart(false, "C:\\Tools\\Rendavoxil.exe") == platform::Status::Ok); // already gone

    const std::string program = "C:\\Program Files\\Rendavoxil\\Rendavoxil.exe";
    const std::wstring classes = L"Software\\Classes\\";
    CHECK(run, desktop.setFileAssociation(true, program) == platform::Status::Ok);
    CHECK(run, readValue(HKEY_CURRENT_USER, classes + L".rvx", nullptr) == L"rvxfile");
    // The quotes around %1 keep a document path with blanks together as one argument.
    CHECK(run, readValue(HKEY_CURRENT_USER, classes + L"rvxfile\\shell\\open\\command", nullptr) ==
                   L"\"C:\\Program Files\\Rendavoxil\\Rendavoxil.exe\" \"%1\"");
    // The icon path starts from the program's folder, not from the full program path.
    CHECK(run, readValue(HKEY_CURRENT_USER, classes + L"rvxfile\\DefaultIcon", nullptr) ==
                   L"C:\\Program Files\\Rendavoxil\\iconengines\\Kelvantoria_1.ico");
    // Switched off, the editor opens the files; the type stays.
    CHECK(run, desktop.setFileAssociation(false, program) == platform::Status::Ok);
    CHECK(run,
          readValue(HKEY_CURRENT_USER, classes + L"rvxfile\\shell\\open\\command", nullptr) == L"notepad.exe \"%1\"");
    CHECK(run, readValue(HKEY_CURRENT_USER, classes + L".rvx", nullptr) == L"rvxfile");
    CHECK(run, desktop.setFileAssociation(true, "") == platform::Status::Failed);

    // Switching off leaves the type registered, so both trees must be deleted here or they would
    // stay in the user's registry.
    RegDeleteTreeW(HKEY_CURRENT_USER, (classes + L".rvx").c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, (classes + L"rvxfile").c_str());
    CHECK(run, readValue(HKEY_CURRENT_USER, classes + L".rvx", nullptr) == L"<none>");
}

} // namespace wintest
