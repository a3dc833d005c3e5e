// The interpreter's own program on pipes in a folder of scripts: reloading edited scripts and starting the editor.

#include <gtest/gtest.h>

// The program reads the whole prelude at start-up: far too slow when every allocation collects.
#if defined(__linux__) && defined(KOLU_PROGRAM) && !defined(KOLU_GC_EVERY_ALLOC)

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int waitMs = 20000;   // reading the prelude takes longest under the sanitizer

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::trunc);
    out << text;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run of the program on pipes, in a fresh folder; each command's output is read up to
// the next prompt.
class PipeSession {
public:
    fs::path dir;

    explicit PipeSession(const std::string& name) {
        dir = fs::temp_directory_path() / ("kolu-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~PipeSession() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status;
            ::waitpid(pid_, &status, 0);
        }
        if (toKolu_ >= 0) ::close(toKolu_);
        if (fromKolu_ >= 0) ::close(fromKolu_);
        fs::remove_all(dir);
    }

    // Starts kolu with words in dir, with EDITOR set to editor (none when empty); returns the
    // output up to the first prompt.
    std::string start(const std::vector<std::string>& words, const std::string& editor = "") {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return "no pipes";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int none = ::open("/dev/null", O_WRONLY);   // message boxes go to standard error
            ::dup2(none, 2);
            ::close(in[1]);
            ::close(out[0]);
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            if (editor.empty()) ::unsetenv("EDITOR");
            else ::setenv("EDITOR", editor.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>("kolu")};
            for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
            argv.push_back(nullptr);
            ::execv(KOLU_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toKolu_ = in[1];
        fromKolu_ = out[0];
        return untilPrompt();
    }

    // Sends one command line; returns its output up to the next prompt (the prompt left out).
    std::string command(const std::string& line) {
        std::string text = line + "\n";
        if (::write(toKolu_, text.data(), text.size()) != ssize_t(text.size())) return "write failed";
        return untilPrompt();
    }

    void interrupt() { ::kill(pid_, SIGINT); }

private:
    pid_t pid_ = -1;
    int toKolu_ = -1, fromKolu_ = -1;

    std::string untilPrompt() {
        std::string got;
        auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        while (got.size() < 2 || got.compare(got.size() - 2, 2, "? ") != 0) {
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            pollfd p{fromKolu_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0) return got + "<no prompt>";
            char buffer[4096];
            ssize_t n = ::read(fromKolu_, buffer, sizeof buffer);
            if (n <= 0) return got + "<end>";
            got.append(buffer, std::size_t(n));
        }
        got.resize(got.size() - 2);
        return got;
    }
};

// The "Reading script file" lines of output, by file name only.
std::string readsOf(const std::string& output) {
    std::string reads;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::string lead = "Reading script file \"";
        if (line.rfind(lead, 0) != 0) continue;
        std::string path = line.substr(lead.size(), line.rfind('"') - lead.size());
        reads += (reads.empty() ? "" : " ") + fs::path(path).filename().string();
    }
    return reads;
}

// ------------------------------------------------ reloading

TEST(ScriptSession, ReloadReadsTheFirstChangedScriptAndThoseAfterIt) {
    PipeSession s("reload");
    writeFile(s.dir / "a.hs", "a :: Int\na = 1\n");
    writeFile(s.dir / "b.hs", "b :: Int\nb = 2\n");
    writeFile(s.dir / "c.hs", "c :: Int\nc = 3\n");
    EXPECT_EQ(readsOf(s.start({"a.hs", "b.hs", "c.hs"})), "Prelude.hs a.hs b.hs c.hs");

    const struct {
        const char* edit;      // the file rewritten before the reload, or null
        const char* text;
        const char* reads;     // the scripts that the reload reads
        const char* probe;     // then evaluated
        const char* value;
    } cases[] = {
        {nullptr, nullptr, "", "a + b + c", "6"},
        // rewritten at once: the change falls within the second in which b.hs was read
        {"b.hs", "b :: Int\nb = 20\n", "b.hs c.hs", "a + b + c", "24"},
        {"c.hs", "c :: Int\nc = \n", "c.hs", "a + b", "21"},
        {nullptr, nullptr, "c.hs", "b", "20"},   // the failed script is still unread
        {"c.hs", "c :: Int\nc = 300\n", "c.hs", "a + b + c", "321"},
        {"a.hs", "a :: Int\na = 100\n", "a.hs b.hs c.hs", "a + b + c", "420"},
    };
    for (const auto& c : cases) {
        if (c.edit != nullptr) writeFile(s.dir / c.edit, c.text);
        std::string shown = s.command(":reload");
        EXPECT_EQ(readsOf(shown), c.reads) << (c.edit ? c.edit : "no edit") << "\n" << shown;
        std::string value = s.command(c.probe);
        EXPECT_NE(value.find(c.value), std::string::npos) << c.probe << ": " << value;
    }
}

// ------------------------------------------------ the editor

// A recording editor: a script that appends its arguments to a file.
std::string recordingEditor(const fs::path& dir) {
    fs::path script = dir / "record.sh";
    writeFile(script, "#!/bin/sh\necho \"$@\" >> \"" + (dir / "edits").string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
}

// The recorded arguments once count launches have been recorded (the editor runs on its own).
std::vector<std::string> recorded(const fs::path& dir, std::size_t count) {
    std::vector<std::string> lines;
    auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (Clock::now() < deadline) {
        lines.clear();
        std::istringstream in(readFile(dir / "edits"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return lines;
}

TEST(ScriptSession, FindAndEditStartTheEditorAtTheTarget) {
    PipeSession s("edit");
    writeFile(s.dir / "shapes.hs", "module Shapes where\n\ndata Colour = Red | Green\n\nzap1 :: Int -> Int\nzap1 x = x + 1\n");
    writeFile(s.dir / "broken.hs", "ok = 1\n\nworse = undefinedName\n");
    std::string editor = recordingEditor(s.dir);
    std::string banner = s.start({"shapes.hs"}, editor);
    std::string shapes = (s.dir / "shapes.hs").string();

    const struct {
        const char* line;
        std::string wanted;   // the editor's arguments
    } cases[] = {
        {":find zap1", "+6 " + shapes},
        {":find Colour", "+3 " + shapes},
        {":edit", "+3 " + shapes},            // the target stays where the last launch left it
        {":edit other.hs", "other.hs"},       // a named file at its start: just the file
        {":find map", ""},                    // the prelude at map's line (checked below)
        {":load broken.hs", ""},              // no launch: the error makes the target
        {":edit", "+3 " + (s.dir / "broken.hs").string()},
    };
    std::size_t launches = 0;
    for (const auto& c : cases) {
        std::string shown = s.command(c.line);
        if (std::string(c.line).rfind(":load", 0) == 0) continue;
        launches++;
        std::vector<std::string> lines = recorded(s.dir, launches);
        ASSERT_EQ(lines.size(), launches) << c.line << ": " << shown;
        if (c.wanted.empty()) {
            EXPECT_NE(lines.back().find("Prelude.hs"), std::string::npos) << lines.back();
            EXPECT_EQ(lines.back().rfind("+", 0), 0u) << "at the name's line: " << lines.back();
        } else {
            EXPECT_EQ(lines.back(), c.wanted) << c.line;
        }
    }
}

// ------------------------------------------------ interrupts

TEST(ScriptSession, AnInterruptedEvaluationLeavesTheScriptsLoaded) {
    PipeSession s("interrupt");
    writeFile(s.dir / "shapes.hs", "spin :: Int -> Int\nspin n = spin n\n\nzap1 :: Int -> Int\nzap1 x = x + 1\n");
    s.start({"shapes.hs"});
    std::thread stop([&s] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        s.interrupt();
    });
    std::string shown = s.command("spin 0");
    stop.join();
    // the line a piped command ends, the report, the empty line before the prompt
    EXPECT_EQ(shown, "\n{Interrupted!}\n\n");
    EXPECT_EQ(s.command("zap1 1"), "\n2\n");
}

}  // namespace

#endif
