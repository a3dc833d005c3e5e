// The end-to-end driver: starts the windowed program on a script and works it as a user would.
//
//   gui_driver PROGRAM SCRIPT CAPTION
//   gui_driver --settings PROGRAM HEAPSIZE
//
// It finds the program's "KoluMainWindow", checks its caption, types an expression by
// SendInput, drags over the text window and copies by the Copy command, checks what the
// clipboard holds, runs main, and ends the program once by Exit and once by typing :quit;
// both must end with status 0. With --settings it first writes a Kolu.ini into the Windows
// folder (run it only in a wine prefix of its own), starts the program, types :set and checks
// that the settings came from the file, then types :quit. Exits 0 when everything held, 1
// otherwise (saying what failed).
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD waitMs = 60000;
int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
}

struct Program {
    PROCESS_INFORMATION process = {};
    HWND main = nullptr, text = nullptr;
};

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK findMain(HWND window, LPARAM data) {
    Search* search = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (pid == search->pid && std::string(name) == "KoluMainWindow" && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits on the process (it must not end meanwhile) for at most ms; false when it ended.
bool waitOn(const Program& p, DWORD ms) { return WaitForSingleObject(p.process.hProcess, ms) == WAIT_TIMEOUT; }

// Waits until the program's pump waits for input with nothing pending (it has taken what was
// sent); false when the program ended.
bool settled(const Program& p) {
    WaitForInputIdle(p.process.hProcess, 5000);
    return waitOn(p, 0);
}

bool start(Program& p, const std::string& exe, const std::string& script) {
    std::string line = "\"" + exe + "\" " + script;
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &p.process)) {
        fail("cannot start " + exe);
        return false;
    }
    WaitForInputIdle(p.process.hProcess, waitMs);
    DWORD started = GetTickCount();
    while (p.main == nullptr && GetTickCount() - started < waitMs) {
        Search search = {p.process.dwProcessId, nullptr};
        EnumWindows(findMain, reinterpret_cast<LPARAM>(&search));
        p.main = search.found;
        if (p.main == nullptr && !waitOn(p, 100)) break;
    }
    if (p.main == nullptr) {
        fail("no KoluMainWindow appeared");
        return false;
    }
    p.text = FindWindowExA(p.main, nullptr, "TextWindow", nullptr);
    if (p.text == nullptr) fail("no TextWindow inside the main window");
    return p.text != nullptr;
}

void front(const Program& p) {
    SetForegroundWindow(p.main);
    SetActiveWindow(p.main);
}

INPUT keyInput(WORD vk, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyA(vk, 0));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

void typeText(const Program& p, const std::string& text) {
    front(p);
    std::vector<INPUT> inputs;
    for (char c : text) {
        SHORT scan = c == '\r' ? VK_RETURN : VkKeyScanA(c);
        if (scan == -1) {
            // A character the keyboard layout has no key for arrives as itself.
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = WORD((unsigned char)c);
            in.ki.dwFlags = KEYEVENTF_UNICODE;
            inputs.push_back(in);
            in.ki.dwFlags |= KEYEVENTF_KEYUP;
            inputs.push_back(in);
            continue;
        }
        bool shift = (scan & 0x100) != 0;
        if (shift) inputs.push_back(keyInput(VK_SHIFT, false));
        inputs.push_back(keyInput(WORD(scan & 0xFF), false));
        inputs.push_back(keyInput(WORD(scan & 0xFF), true));
        if (shift) inputs.push_back(keyInput(VK_SHIFT, true));
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

void mouseAt(int x, int y, DWORD flags) {
    SetCursorPos(x, y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = LONG((x * 65536 + width / 2) / width);
    in.mi.dy = LONG((y * 65536 + height / 2) / height);
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof in);
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* s = static_cast<const char*>(GlobalLock(data))) {
            text = s;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Drags over the whole text window and copies by the Copy command; the clipboard's text.
std::string copyAll(const Program& p) {
    front(p);
    RECT client;
    GetClientRect(p.text, &client);
    POINT from = {3, 3}, to = {client.right - 4, client.bottom - 4};
    ClientToScreen(p.text, &from);
    ClientToScreen(p.text, &to);
    mouseAt(from.x, from.y, 0);
    mouseAt(from.x, from.y, MOUSEEVENTF_LEFTDOWN);
    mouseAt((from.x + to.x) / 2, (from.y + to.y) / 2, 0);
    mouseAt(to.x, to.y, 0);
    mouseAt(to.x, to.y, MOUSEEVENTF_LEFTUP);
    settled(p);
    SendMessageA(p.main, WM_COMMAND, 201, 0);
    return clipboardText();
}

// Copies again and again, each time the program waits for input again, until the text window
// shows want (or the time is up: the interpreter may still be reading its scripts).
bool showsEventually(const Program& p, const std::string& want, std::string& seen) {
    DWORD started = GetTickCount();
    do {
        seen = copyAll(p);
        if (seen.find(want) != std::string::npos) return true;
        if (!settled(p)) return false;
    } while (waitOn(p, 100) && GetTickCount() - started < waitMs);
    return false;
}

// Waits for the program's end; its exit status, or -1 when it does not end.
long ended(Program& p) {
    if (WaitForSingleObject(p.process.hProcess, waitMs) != WAIT_OBJECT_0) {
        TerminateProcess(p.process.hProcess, 99);
        return -1;
    }
    DWORD status = 0;
    GetExitCodeProcess(p.process.hProcess, &status);
    CloseHandle(p.process.hProcess);
    CloseHandle(p.process.hThread);
    return long(status);
}

// The last row of a copied text that holds anything but blanks.
std::string lastRow(const std::string& text) {
    std::string row;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(' ') != std::string::npos) row = line;
        start = end + 2;
    }
    return row;
}

// The settings file in the Windows folder gives the prompt, the repeat string and a toggle.
int settingsSession(const std::string& exe, const std::string& heap) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    {
        std::ofstream ini(std::string(windows) + "\\Kolu.ini", std::ios::binary);
        ini << "[Options]\r\nPrompt=Kolu>\r\nRepeatStr=!!\r\ns=1\r\n";
    }
    Program p;
    if (!start(p, exe, "")) return 1;
    typeText(p, ":set\r");
    std::string want = "Current settings: +sfewui -tgl.ko -h" + heap + " -p\"Kolu> \" -r!!";
    std::string seen;
    if (!showsEventually(p, want, seen)) fail(":set shows no \"" + want + "\":\n" + seen);
    else if (lastRow(seen).rfind("Kolu> ", 0) != 0) fail("the last row does not begin with \"Kolu> \":\n" + seen);
    typeText(p, ":quit\r");
    long status = ended(p);
    if (status != 0) fail(":quit ended the program with status " + std::to_string(status));
    if (failures == 0) std::printf("settings end to end: all held\n");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && std::string(argv[1]) == "--settings") return settingsSession(argv[2], argv[3]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: gui_driver PROGRAM SCRIPT CAPTION | --settings PROGRAM HEAPSIZE\n");
        return 2;
    }
    std::string exe = argv[1], script = argv[2], caption = argv[3];

    Program first;
    if (!start(first, exe, script)) return 1;
    char title[100] = {};
    GetWindowTextA(first.main, title, sizeof title);
    if (caption != title) fail(std::string("caption \"") + title + "\", not \"" + caption + "\"");
    typeText(first, "map (*2) [1..3]\r");
    std::string seen;
    if (!showsEventually(first, "? map (*2) [1..3]\r\n[2,4,6]\r\n", seen))
        fail("the copied text shows no \"? map (*2) [1..3]\" then \"[2,4,6]\":\n" + seen);
    PostMessageA(first.main, WM_COMMAND, 301, 0);
    if (!showsEventually(first, "? main\r\nhello\r\n", seen)) fail("Run printed no \"hello\":\n" + seen);
    PostMessageA(first.main, WM_COMMAND, 103, 0);
    long status = ended(first);
    if (status != 0) fail("Exit ended the program with status " + std::to_string(status));

    Program second;
    if (!start(second, exe, script)) return 1;
    typeText(second, ":quit\r");
    status = ended(second);
    if (status != 0) fail(":quit ended the program with status " + std::to_string(status));

    if (failures == 0) std::printf("end to end: all held\n");
    return failures == 0 ? 0 : 1;
}
