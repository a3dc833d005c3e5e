// Shared set-up of the unit tests: one installed interpreter per test program.
#include "tests/unit/testSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>

#include "console/console.h"
#include "console/textwin.h"
#include "console/view.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"

namespace {

std::string shown;                       // what the test console has shown so far
TextWindowRecord* testConsole = nullptr;

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// The collector scans the native stack for cells; locals moved off it would be missed.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=0"; }
#endif

void ensureInstalled() {
    if (testConsole == nullptr) {
        // A stream view whose output is collected, so tests can read what was printed.
        testConsole = consoleCreate(25, 80, ViewKind::stream, nullptr, nullptr);
        testConsole->capture = &shown;
    }
    hWndText = testConsole;
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Large enough for the collector's stress test of a 100000-element chain where the
    // model allows it.
    heapSize = testHeapCells != 0 ? testHeapCells : KOLU_SMALL_MODEL ? model::maxHeapSize : 150000;
    everybody(CTRL_INSTALL);
    everybody(CTRL_RESET);
}

int testHeapCells = 0;

std::filesystem::path uniqueTempDir(const std::string& stem) {
    static std::mt19937_64 random(std::random_device{}() ^
                                  static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (;;) {
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(random() % 1000000000));
        std::error_code error;
        // Creating the folder is the claim: a name another program took is tried again.
        if (std::filesystem::create_directory(dir, error)) return dir;
        if (error && !std::filesystem::exists(dir)) throw std::filesystem::filesystem_error("uniqueTempDir", dir, error);
    }
}

std::string consoleText() {
    if (testConsole == nullptr) return std::string();
    streamFlush(testConsole, true);
    std::string text;
    text.swap(shown);
    return text;
}

std::string printedWith(void (*print)(FILE*, Cell), Cell x) {
    StrInx = 0;
    print(stdstr, x);
    std::string s(stdstrbuff, StrInx);
    StrInx = 0;
    return s;
}

namespace {
struct ThreadBody {
    void (*body)(void*);
    void* arg;
};

#ifdef _WIN32
DWORD WINAPI threadStart(LPVOID p) {
    auto* r = static_cast<ThreadBody*>(p);
    r->body(r->arg);
    return 0;
}
#endif
}  // namespace

bool runOnThread(std::size_t stackBytes, void (*body)(void*), void* arg) {
    ThreadBody run{body, arg};
#ifdef _WIN32
    // The size must be the stack's reservation: as a commit size the thread would get the
    // program's default reservation (a megabyte or more) instead.
    HANDLE thread = CreateThread(nullptr, stackBytes, threadStart, &run, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
#else
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    auto start = [](void* p) -> void* {
        auto* r = static_cast<ThreadBody*>(p);
        r->body(r->arg);
        return nullptr;
    };
    pthread_t thread;
    int created = pthread_create(&thread, &attr, start, &run);
    pthread_attr_destroy(&attr);
    if (created != 0) return false;
    pthread_join(thread, nullptr);
    return true;
#endif
}
