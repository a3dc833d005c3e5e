// File status, full paths, the editor's process and the stack's extent on POSIX systems.
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/machine.h"

extern char** environ;

const char directorySeparator = '/';

bool isRegularFile(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool fileTimeAndSize(const char* path, std::time_t* time, long* size) {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    *time = st.st_mtime;
    *size = static_cast<long>(st.st_size);
    return true;
}

bool sameOpenFile(const char* path, std::FILE* stream) {
    struct stat named, open;
    if (stream == nullptr || stat(path, &named) != 0 || fstat(fileno(stream), &open) != 0) return false;
    return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

const std::size_t pathLengthLimit = PATH_MAX - 1;

// The current directory, however long; false when it cannot be found.
static bool currentDirectory(std::string& dir) {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
    dir = buffer.data();
    return true;
}

// The file system keeps the case of names, so the path keeps it too.
bool fullPath(const char* path, std::string& full) {
    std::string whole;
    if (path[0] != '/') {
        if (!currentDirectory(whole)) return false;
        whole += '/';
    }
    whole += path;
    // Lexical clean-up: no symbolic link is followed, so a file that does not exist yet
    // still gets a path, and two spellings of the same file get the same one.
    std::vector<std::string> steps;
    std::size_t i = 0;
    while (i < whole.size()) {
        std::size_t j = whole.find('/', i);
        if (j == std::string::npos) j = whole.size();
        std::string step = whole.substr(i, j - i);
        if (step == "..") {
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        i = j + 1;
    }
    full.clear();
    for (const std::string& step : steps) full += "/" + step;
    if (full.empty()) full = "/";
    return true;
}

// Editors started earlier; each is reaped once it has ended, so none stays a zombie.
static std::vector<pid_t> editors;

static void reapEditors() {
    for (std::size_t i = 0; i < editors.size();) {
        int status;
        if (waitpid(editors[i], &status, WNOHANG) != 0) editors.erase(editors.begin() + static_cast<long>(i));
        else i++;
    }
}

bool spawnDetached(const std::vector<std::string>& words) {
    reapEditors();
    if (words.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    editors.push_back(pid);
    return true;
}

bool spawnAndWait(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

void* nativeStackTop() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
    void* low = nullptr;
    std::size_t size = 0;
    int rc = pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    if (rc != 0 || low == nullptr) return nullptr;
    // The last few words below the end, so that every word read lies inside the stack.
    return static_cast<char*>(low) + size - 4 * sizeof(void*);
}

bool nativeStackExtent(char** low, std::size_t* size) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void* bottom = nullptr;
    std::size_t extent = 0;
    int rc = pthread_attr_getstack(&attr, &bottom, &extent);
    pthread_attr_destroy(&attr);
    if (rc != 0 || bottom == nullptr) return false;
    *low = static_cast<char*>(bottom);
    *size = extent;
    return true;
}

namespace {
struct StackedCall {
    int (*body)(int, char**);
    int argc;
    char** argv;
    sigset_t signals;   // the caller's signal mask, which the new thread takes over
    int result;
};
}  // namespace

// The caller waits with every signal blocked, so that the process's signals reach the thread
// that runs the interpreter: a blocking read there returns on an interrupt, which is how the
// console sees Stop at once. The new thread starts blocked too and unblocks itself first.
int runWithNativeStack(std::size_t size, int (*body)(int, char**), int argc, char** argv) {
    struct rlimit limit;
    bool enough = getrlimit(RLIMIT_STACK, &limit) == 0 &&
                  (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= static_cast<rlim_t>(size));
    if (enough) return body(argc, argv);
    StackedCall call{body, argc, argv, {}, 0};
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return body(argc, argv);
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &call.signals);
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attr, size) == 0 &&
                   pthread_create(&thread, &attr, [](void* p) -> void* {
                       auto* c = static_cast<StackedCall*>(p);
                       pthread_sigmask(SIG_SETMASK, &c->signals, nullptr);
                       c->result = c->body(c->argc, c->argv);
                       return nullptr;
                   }, &call) == 0;
    pthread_attr_destroy(&attr);
    if (started) pthread_join(thread, nullptr);
    pthread_sigmask(SIG_SETMASK, &call.signals, nullptr);
    return started ? call.result : body(argc, argv);
}
