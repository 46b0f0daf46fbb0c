// What the installer test asks of Windows itself, under Wine:
//   probe shortcut FILE.lnk   prints the shortcut's target
//   probe window TITLE        waits (up to 60 s) for the top-level window
//                             TITLE, checks that its frame is that of a
//                             fixed-size window, and prints its styles
//   probe close TITLE         asks that window to close, and waits until
//                             it has
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Wide(const char* text)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    return wide;
}

struct Search {
    const std::wstring* title;
    HWND found = nullptr;
    int hidden = 0; // windows with the title that are not shown
};

BOOL CALLBACK Visit(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (*search->title != text)
        return TRUE;
    if (!IsWindowVisible(window)) {
        ++search->hidden;
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

// The shown top-level window with the title, among every one that has it
// (a process may hold hidden ones of the same title).
Search Find(const std::wstring& title)
{
    Search search{&title};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search;
}

HWND WaitForWindow(const std::wstring& title, bool appear)
{
    for (int i = 0; i < 1200; ++i) {
        const Search search = Find(title);
        if (appear ? search.found != nullptr : !search.found && !search.hidden)
            return search.found;
        Sleep(50);
    }
    const Search search = Find(title);
    if (appear && search.hidden)
        std::fprintf(stderr, "probe: %d hidden windows of that title\n", search.hidden);
    return appear ? nullptr : search.found;
}

int Shortcut(const char* path)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 2;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = {};
    const bool ok =
        SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(Wide(path).c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)) && target[0];
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    if (!ok) {
        std::fprintf(stderr, "probe: %s is no shortcut with a target\n", path);
        return 1;
    }
    char utf8[4 * MAX_PATH];
    WideCharToMultiByte(CP_UTF8, 0, target, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
    return 0;
}

int Window(const char* title)
{
    HWND window = WaitForWindow(Wide(title), true);
    if (!window) {
        std::fprintf(stderr, "probe: no window \"%s\" within 60 s\n", title);
        return 1;
    }
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    RECT client{};
    GetClientRect(window, &client);
    std::printf("style 0x%08llx, extended style 0x%08llx, client area %ldx%ld\n",
                static_cast<unsigned long long>(style), static_cast<unsigned long long>(exStyle),
                client.right - client.left, client.bottom - client.top);
    // A caption with the system menu and a minimize button; neither a
    // resize border nor a maximize button.
    const struct {
        LONG_PTR bit;
        bool wanted;
        const char* name;
    } bits[] = {{WS_CAPTION, true, "WS_CAPTION"},
                {WS_SYSMENU, true, "WS_SYSMENU"},
                {WS_MINIMIZEBOX, true, "WS_MINIMIZEBOX"},
                {WS_THICKFRAME, false, "WS_THICKFRAME"},
                {WS_MAXIMIZEBOX, false, "WS_MAXIMIZEBOX"}};
    int failed = 0;
    for (const auto& b : bits) {
        if (((style & b.bit) == b.bit) != b.wanted) {
            std::printf("probe: the window %s %s\n", b.wanted ? "lacks" : "has", b.name);
            failed = 1;
        }
    }
    return failed;
}

int Close(const char* title)
{
    const std::wstring wide = Wide(title);
    if (HWND window = Find(wide).found)
        PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForWindow(wide, false) || Find(wide).hidden) {
        std::fprintf(stderr, "probe: the window \"%s\" is still there after 60 s\n", title);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3) {
        const std::string command = argv[1];
        if (command == "shortcut")
            return Shortcut(argv[2]);
        if (command == "window")
            return Window(argv[2]);
        if (command == "close")
            return Close(argv[2]);
    }
    std::fprintf(stderr, "usage: probe shortcut FILE.lnk | window TITLE | close TITLE\n");
    return 2;
}
