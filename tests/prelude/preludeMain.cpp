// The entry of the tests that need a prelude: reads and compiles the prelude named by the arguments, then runs the tests.
//
// Usage: prelude_tests [GoogleTest options] FILE...; the files are joined, in order, into the
// text of the prelude. When reading or checking it fails, the error report is printed and
// the program ends with status 1 before any test runs, so a test entry can expect the
// report that a broken prelude provokes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "frontend/analysis.h"
#include "frontend/parseEntry.h"
#include "runtime/modules.h"
#include "runtime/nativeStack.h"
#include "tests/unit/testSupport.h"
#include "toplevel/errors.h"
#include "toplevel/scripts.h"
#include "typecheck/compile.h"
#include "typecheck/typeCheck.h"

namespace {

// The files joined into one script in a folder of the program's own.
std::string joinedPrelude(int count, char** files, const std::filesystem::path& dir) {
    std::string text;
    for (int i = 0; i < count; i++) {
        std::ifstream in(files[i], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << files[i] << "\n";
            std::exit(2);
        }
        std::ostringstream content;
        content << in.rdbuf();
        text += content.str();
        if (!text.empty() && text.back() != '\n') text += '\n';
    }
    std::filesystem::path path = dir / "Prelude.hs";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Reads, checks, type-checks and compiles the prelude as start-up does: no mark exists while
// it is read.
bool readPrelude(const std::string& path) {
    static char name[] = "Prelude.hs";
    currentScript = name;
    consoleText();
    bool read = true;
    try {
        ConsGCScope scanning(1);
        parseScript(path.c_str(), static_cast<long>(std::filesystem::file_size(path)));
        checkDefns();
        typeCheckDefns();
        compileDefns();
    } catch (const RecoveryJump&) {
        std::cout << consoleText();
        read = false;
    }
    currentScript = nullptr;
    everybody(CTRL_RESET);
    consoleText();
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " [GoogleTest options] PRELUDE-FILE...\n";
        return 2;
    }
    // Beside the prelude, the largest test (a list literal of 10000 elements) keeps about 12
    // cells an element live.
    if (!KOLU_SMALL_MODEL) testHeapCells = 300000;
    ensureInstalled();
    std::filesystem::path dir = uniqueTempDir("koluPreludeTest");
    std::string path = joinedPrelude(argc - 1, argv + 1, dir);
    bool read = readPrelude(path);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (!read) return 1;
    if (marksInUse != 0) return 3;
    return RUN_ALL_TESTS();
}
