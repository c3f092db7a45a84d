// The stand-in's process: "/regserver" registers it as the local server of "Excel.Application" (HKEY_CLASSES_ROOT of
// the wine prefix it runs in; only under wine), "/unregserver" takes that away; started by COM ("-Embedding") it serves
// one application object (each creation starts a process of its own, as with the spreadsheet program) and ends when its
// last object is let go.
#include "standin.h"

#include <shellapi.h>

#include <string>

namespace standin {
namespace {

// {2F9B7E64-3C1D-4B8E-A6F2-7D5E0B9C1A43}
const CLSID kClassId = {0x2f9b7e64, 0x3c1d, 0x4b8e, {0xa6, 0xf2, 0x7d, 0x5e, 0x0b, 0x9c, 0x1a, 0x43}};
const wchar_t kClassIdText[] = L"{2F9B7E64-3C1D-4B8E-A6F2-7D5E0B9C1A43}";
const wchar_t kProgId[] = L"Excel.Application";
// Without a client this long after its start, the process ends.
constexpr UINT kNoClientMs = 60000;

DWORD mainThread = 0;
int liveObjects = 0;
bool anyObject = false;

bool setValue(HKEY root, const std::wstring& key, const std::wstring& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

// Under wine ntdll exports wine_get_version; on Windows itself the stand-in never takes the place of a real
// spreadsheet program's registration.
bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

int registerServer() {
    if (!underWine()) return 3;
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring classKey = std::wstring(L"CLSID\\") + kClassIdText;
    const bool ok = setValue(HKEY_CLASSES_ROOT, kProgId, L"Rendavoxil spreadsheet stand-in") &&
                    setValue(HKEY_CLASSES_ROOT, std::wstring(kProgId) + L"\\CLSID", kClassIdText) &&
                    setValue(HKEY_CLASSES_ROOT, classKey, L"Rendavoxil spreadsheet stand-in") &&
                    setValue(HKEY_CLASSES_ROOT, classKey + L"\\LocalServer32", L"\"" + std::wstring(program) + L"\"") &&
                    setValue(HKEY_CLASSES_ROOT, classKey + L"\\ProgID", kProgId);
    return ok ? 0 : 1;
}

int unregisterServer() {
    if (!underWine()) return 3;
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + kClassIdText).c_str());
    return 0;
}

class Factory : public IClassFactory {
public:
    explicit Factory(HWND window) : window_(window) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto application = std::make_shared<Application>();
        application->window = window_;
        IDispatch* object = MakeApplication(application);
        const HRESULT status = object->QueryInterface(iid, out);
        object->Release();
        return status;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    HWND window_;
};

int serve() {
    OpenLog();
    Log(L"start");
    mainThread = GetCurrentThreadId();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    // The window the application's Hwnd names; never shown.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"RendavoxilSpreadsheetStandin";
    RegisterClassW(&windowClass);
    const HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"Rendavoxil spreadsheet stand-in", WS_OVERLAPPEDWINDOW, 0, 0,
                        320, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    // A program slow to start, for tests: RENDAVOXIL_STANDIN_START_DELAY_MS before it takes its first client.
    wchar_t delay[16];
    if (GetEnvironmentVariableW(L"RENDAVOXIL_STANDIN_START_DELAY_MS", delay, 16) > 0) Sleep(_wtoi(delay));
    Factory factory(window);
    DWORD cookie = 0;
    const HRESULT registered =
        CoRegisterClassObject(kClassId, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie);
    if (FAILED(registered)) {
        Log(L"class object not registered: " + std::to_wstring(registered));
        CoUninitialize();
        return 1;
    }
    const UINT_PTR noClient = SetTimer(nullptr, 0, kNoClientMs, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.wParam == noClient && !anyObject) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoRevokeClassObject(cookie);
    if (window) DestroyWindow(window);
    CoUninitialize();
    Log(L"exit");
    return 0;
}

} // namespace

void ObjectMade(Object*) {
    ++liveObjects;
    anyObject = true;
}

void ObjectGone(Object*) {
    if (--liveObjects == 0) PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
}

} // namespace standin

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::wstring action = count > 1 ? arguments[1] : L"";
    LocalFree(arguments);
    if (action == L"/regserver") return standin::registerServer();
    if (action == L"/unregserver") return standin::unregisterServer();
    return standin::serve();
}
