// The interpreter's own program on a pseudo-terminal (keys, modes, signals) and with unwritable output.

#include <gtest/gtest.h>

// The program reads the whole prelude at start-up: far too slow when every allocation collects.
#if defined(__linux__) && defined(KOLU_PROGRAM) && !defined(KOLU_GC_EVERY_ALLOC)

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Each wait is bounded; a sanitizer build starts more slowly, so the bound leaves room for it.
constexpr int waitMs = 5000;

int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool rawModes(const termios& t) { return (t.c_lflag & (ECHO | ICANON)) == 0; }

// One run of the program on a pseudo-terminal of 24 rows and 80 columns. The test keeps the
// terminal's other end open, so its modes can be read after the program has gone. The program
// runs in a process group of its own in the test's session (not orphaned, so a suspension
// really stops it); the terminal is not its controlling terminal, which it does not need.
class Session {
public:
    std::string screen;   // everything the program wrote
    termios initial{};    // the terminal's modes before the program started

    // Opens the pseudo-terminal; false where the system has none.
    bool openTerminal() {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return false;
        ::tcgetattr(slave_, &initial);
        return true;
    }

    // Starts the program on the terminal. It asks where the cursor is once; reply answers
    // (nullptr: no answer).
    bool start(const char* reply = "\x1b[1;1R") {
        reply_ = reply;
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::dup2(slave_, 0);
            ::dup2(slave_, 1);
            ::dup2(slave_, 2);
            ::close(master_);
            ::close(slave_);
            ::execl(KOLU_PROGRAM, "kolu", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return true;
    }

    ~Session() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            int status;
            ::waitpid(pid_, &status, 0);
        }
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }

    pid_t pid() const { return pid_; }

    void type(const std::string& bytes) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        EXPECT_EQ(n, ssize_t(bytes.size()));
    }

    termios modes() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }

    // Reads what the program writes, for up to ms milliseconds or until text appears after
    // what was seen before; answers the cursor question on the way.
    bool waitFor(const std::string& text, int ms = waitMs) {
        size_t from = seen_;
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            size_t at = screen.find(text, from);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            if (!readSome(msLeft(deadline)) && msLeft(deadline) == 0) return false;
        }
    }

    // Waits for the program to end, reading its output meanwhile; its wait status, or -1.
    int waitExit(int ms = waitMs) {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int status;
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                reaped_ = true;
                return status;
            }
            if (msLeft(deadline) == 0) return -1;
            readSome(msLeft(deadline) < 20 ? msLeft(deadline) : 20);
        }
    }

    bool waitStopped(int ms = waitMs) {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int status;
            if (::waitpid(pid_, &status, WUNTRACED | WNOHANG) == pid_ && WIFSTOPPED(status))
                return true;
            if (msLeft(deadline) == 0) return false;
            readSome(msLeft(deadline) < 20 ? msLeft(deadline) : 20);
        }
    }

    // Waits until the terminal's modes satisfy want (the program sets them asynchronously).
    template <class Want>
    bool waitModes(Want want, int ms = waitMs) {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (!want(modes())) {
            if (msLeft(deadline) == 0) return false;
            readSome(msLeft(deadline) < 20 ? msLeft(deadline) : 20);
        }
        return true;
    }

private:
    pid_t pid_ = -1;
    int master_ = -1, slave_ = -1;
    bool reaped_ = false;
    size_t seen_ = 0;
    const char* reply_ = nullptr;
    bool answered_ = false;

    // Reads what has arrived within ms milliseconds; false when nothing did.
    bool readSome(int ms) {
        pollfd p = {master_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        char buffer[4096];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        screen.append(buffer, size_t(n));
        if (!answered_ && screen.find("\x1b[6n") != std::string::npos) {
            answered_ = true;
            if (reply_) type(reply_);
        }
        return true;
    }
};

// Opens the terminal and starts the program on it; a system without pseudo-terminals skips.
#define START_SESSION(s, ...)                                                \
    do {                                                                     \
        if (!(s).openTerminal()) GTEST_SKIP() << "no pseudo-terminal here"; \
        ASSERT_TRUE((s).start(__VA_ARGS__));                                 \
    } while (0)

// The prompt after the banner, and after each command (wait for the command's output first:
// the prompt may follow a change of colour).
const std::string firstPrompt = "for help\r\n? ";
const std::string prompt = "? ";

bool exitedWith(int status, int code) {
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

std::string shown(const Session& s) { return testing::PrintToString(s.screen); }

// ------------------------------------------------ keys

TEST(TerminalSession, TypedKeysReachTheEditorAndItsHistory) {
    Session s;
    START_SESSION(s);
    ASSERT_TRUE(s.waitFor(firstPrompt)) << shown(s);
    EXPECT_TRUE(rawModes(s.modes()));
    // The error names the directory: the line as the interpreter received it.
    s.type(":cd /no/ab\x1b[Dx\r");   // Left within the line
    ASSERT_TRUE(s.waitFor("\"/no/axb\"")) << shown(s);
    ASSERT_TRUE(s.waitFor(prompt)) << shown(s);
    s.type("\x1b[A\x1b[F\xc3\xa9\r");   // recall it, End, a character typed in UTF-8
    ASSERT_TRUE(s.waitFor("\"/no/axb\xc3\xa9\"")) << shown(s);   // and shown in UTF-8
    ASSERT_TRUE(s.waitFor(prompt)) << shown(s);
    s.type(":quit\r");
    EXPECT_TRUE(exitedWith(s.waitExit(), 0)) << shown(s);
    EXPECT_TRUE(sameModes(s.modes(), s.initial));
}

TEST(TerminalSession, CtrlDOnAnEmptyLineEndsTheSession) {
    Session s;
    START_SESSION(s);
    ASSERT_TRUE(s.waitFor(firstPrompt)) << shown(s);
    s.type("\x04");
    ASSERT_TRUE(s.waitFor("[Leaving Kolu]")) << shown(s);
    EXPECT_TRUE(exitedWith(s.waitExit(), 0)) << shown(s);
    EXPECT_TRUE(sameModes(s.modes(), s.initial));
}

// A reply to the cursor question whose row does not fit in an int is taken as the last row.
TEST(TerminalSession, AHugeCursorReplyIsHarmless) {
    Session s;
    START_SESSION(s, "\x1b[99999999999;1R:quit\r");
    EXPECT_TRUE(exitedWith(s.waitExit(), 0)) << shown(s);
    EXPECT_EQ(s.screen.find("runtime error"), std::string::npos) << shown(s);
    EXPECT_TRUE(sameModes(s.modes(), s.initial));
}

// ------------------------------------------------ modes across signals

TEST(TerminalSession, TheModesAreRestoredOnEveryWayOut) {
    struct Case {
        const char* name;
        int signal;      // sent at the prompt (0: none)
        bool resumes;    // the signal stops the program, which is continued and then quits
        int termSignal;  // the signal that ends the program (0: it exits with status 0)
    };
    const Case cases[] = {
        {":quit", 0, false, 0},
        {"SIGTERM", SIGTERM, false, SIGTERM},
        {"SIGHUP", SIGHUP, false, SIGHUP},
        {"SIGTSTP and SIGCONT", SIGTSTP, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        START_SESSION(s);
        ASSERT_TRUE(s.waitFor(firstPrompt)) << shown(s);
        ASSERT_TRUE(rawModes(s.modes()));
        if (c.signal != 0) ::kill(s.pid(), c.signal);
        if (c.resumes) {
            ASSERT_TRUE(s.waitStopped()) << shown(s);
            EXPECT_TRUE(sameModes(s.modes(), s.initial));   // the shell's modes while suspended
            ::kill(s.pid(), SIGCONT);
            EXPECT_TRUE(s.waitModes(rawModes)) << shown(s);
            s.type(":?\r");   // still reading keys
            EXPECT_TRUE(s.waitFor("LIST OF COMMANDS")) << shown(s);
        }
        if (c.termSignal == 0) s.type(":quit\r");
        int status = s.waitExit();
        if (c.termSignal == 0) EXPECT_TRUE(exitedWith(status, 0)) << shown(s);
        else EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == c.termSignal);
        EXPECT_TRUE(sameModes(s.modes(), s.initial));
    }
}

// ------------------------------------------------ output that cannot be written

// Runs the program with its standard output on fd, standard input an open pipe that stays
// silent (so a program that read on would wait) and standard error collected; its wait status.
int runWithOutput(int fd, std::string& errors) {
    int in[2], err[2];
    if (::pipe(in) != 0 || ::pipe(err) != 0) return -1;
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_IGN);   // a closed pipe is then a failing write, not a signal
        ::dup2(in[0], 0);
        ::dup2(fd, 1);
        ::dup2(err[1], 2);
        ::execl(KOLU_PROGRAM, "kolu", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    int status = -1;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (msLeft(deadline) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        pollfd p = {err[0], POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char buffer[512];
            ssize_t n = ::read(err[0], buffer, sizeof buffer);
            if (n > 0) errors.append(buffer, size_t(n));
        }
    }
    char buffer[512];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, size_t(n));
    ::close(in[1]);
    ::close(err[0]);
    return status;
}

TEST(OutputFailure, AFailedWriteEndsTheSessionWithStatus1) {
    struct Case {
        const char* name;
        bool closedPipe;      // else the full device
        const char* reason;   // the system's text for the failure
    };
    const Case cases[] = {
        {"a full device", false, "No space left on device"},
        {"a closed pipe", true, "Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = -1;
        if (c.closedPipe) {
            int p[2];
            ASSERT_EQ(::pipe(p), 0);
            ::close(p[0]);
            fd = p[1];
        } else {
            fd = ::open("/dev/full", O_WRONLY);
            ASSERT_GE(fd, 0);
        }
        std::string errors;
        int status = runWithOutput(fd, errors);
        ::close(fd);
        EXPECT_TRUE(exitedWith(status, 1)) << errors;
        EXPECT_NE(errors.find(std::string("Unable to write to standard output (") + c.reason + ")"),
                  std::string::npos)
            << errors;
    }
}

}  // namespace

#endif
