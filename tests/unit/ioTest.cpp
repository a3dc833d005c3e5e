// Tests of the I/O driver and primitives: programs built as graphs, run by ioExecute on the console and on files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/textwin.h"
#include "runtime/gc.h"
#include "runtime/io.h"
#include "tests/unit/graphSupport.h"

namespace {

namespace fs = std::filesystem;

// x fail succ: writes x as the value printer shows it, then goes on with succ ().
void reportIO(int b) {
    // Arguments count back from the last, so x is primArg(b, 3), fail is 2 and succ is 1. The
    // graph grows to putStr (_print 0 x []) fail succ. Each new application goes into top() before
    // the next ap, because that allocation may collect and the stack is what keeps the unfinished
    // part alive.
    Cell p = ap(namePrint, mkInt(0));
    push(p);
    p = ap(top(), primArg(b, 3));
    top() = p;
    p = ap(top(), nameNil);
    top() = p;
    // Looked up by name at each reduction, so the name must exist before a program uses report;
    // SetUp sees to that.
    Name putStr = findName(findText("putStr"));
    p = ap(putStr, top());
    top() = p;
    p = ap(top(), primArg(b, 2));
    // The last application is written over the root of the reduced frame, so evaluation carries on
    // with putStr, which gets report's own fail and succ.
    updateRootApplication(b, p, primArg(b, 1));
}

// Fixture for programs that do I/O. A test composes a graph with then, bind, handle and shownBy,
// and run executes it and returns everything the console showed. Pure functions go through the
// inherited shown instead. Files live in a directory of the test's own, and handles opened from
// C++ stay on the control stack between runs.
class Io : public GraphTest {
protected:
    fs::path dir;
    Name report = 0;
    // The vector itself keeps nothing alive: the entry that open pushes on the stack does. A test
    // that wants a handle collected has to clear that stack entry.
    std::vector<Cell> rooted;   // handle cells the test holds: kept at the bottom of the stack

    void SetUp() override {
        GraphTest::SetUp();
        // GraphTest saves and restores only the Bool and Ordering names, so these two are handled
        // here. They point at the test's own Maybe, so that results such as Just "m" print with
        // its constructors.
        savedJust = nameJust;
        savedNothing = nameNothing;
        nameJust = just;
        nameNothing = nothing;
        savedEnded = hWndText->inputEnded;
        hWndText->keyCount = 0;
        // Arity 3 although shownBy supplies no argument itself: bind passes the result x, and the
        // driver's fail and succ complete the frame.
        report = routine("report", 3, reportIO);
        prim("putStr");   // the report's printer
        dir = uniqueTempDir("kolu-io");
    }

    void TearDown() override {
        // Dropping the whole stack removes the roots of the handles, then the slots after the
        // three standard ones are released by hand. This comes before the directory is deleted, so
        // that no handle is left on a file in it.
        sp = -1;
        for (int slot = HSTDERR + 1; slot < NUM_HANDLES; slot++)
            if (handles[slot].hcell != 0) freeHandle(slot);
        reset();
        hWndText->keyCount = 0;
        hWndText->inputEnded = savedEnded;
        nameJust = savedJust;
        nameNothing = savedNothing;
        std::error_code ignored;
        // The error_code overload does not throw, so a file that cannot be removed does not stop
        // the base class from restoring its state.
        fs::remove_all(dir, ignored);
        GraphTest::TearDown();
    }

    // The command loop's reset of what I/O touches: the standard handles' modes, a stream
    // writeFile left open, the terminal's mode.
    static void reset() {
        gcStorage(CTRL_RESET);
        ioReset();
        machdep(CTRL_RESET);
    }

    // A primitive of the table under its own name.
    static G prim(const char* text) {
        // The first use of a primitive creates its name and fills it from the table; later uses
        // find the same name. A routine made by GraphTest, such as konst, is not in this table and
        // is fetched by konstName.
        Name n = findName(findText(text));
        if (n == NIL) {
            n = newName(findText(text));
            addPrim(0, n, text, NIL);
        }
        return G(n);
    }

    // m >> n, m >>= k, catch m h, and m >>= report.
    static G then(G m, G n) { return A(prim("rbindIO"), {std::move(m), A(G(konstName()), {std::move(n)})}); }
    // rbindIO hands the result of m to k. In then above, k is konst n, which drops that result and
    // stands for n.
    static G bind(G m, G k) { return A(prim("rbindIO"), {std::move(m), std::move(k)}); }
    // lbindIO is the mirror image: h receives the error of m, and a normal result passes it by.
    static G handle(G m, G h) { return A(prim("lbindIO"), {std::move(m), std::move(h)}); }
    G shownBy(G m) { return bind(std::move(m), G(report)); }

    static Name konstName() { return findName(findText("konst")); }

    // Runs the program: what the console showed, the error reports included.
    std::string run(const G& program) {
        // Output left over from earlier steps is thrown away, so the returned text belongs to this
        // program alone.
        consoleText();
        int height = sp;
        try {
            build(program);
            ioExecute();
        } catch (const RecoveryJump&) {
        }
        // The height is restored on both ways out, since a jump leaves the stack wherever it was.
        // Handles pushed by open lie below this height and survive. The reset follows, so each run
        // starts with the standard handles usable again.
        sp = height;
        reset();
        return consoleText();
    }

    // A handle cell opened in C++, held by the test.
    Cell open(const fs::path& p, int mode) {
        // NIL means the file could not be opened; then nothing is pushed and the caller has to
        // check. Call this between runs, never while a graph is being built, or the pushed cell
        // would end up among the graph's parts.
        Cell h = openHandle(p.string().c_str(), mode);
        if (h != NIL) {
            // Kept below everything the tests build.
            push(h);
            rooted.push_back(h);
        }
        return h;
    }

    static G str(const std::string& s) { return chars(s); }
    // The path as a graph, for use inside programs; file gives the same path to the C++ side.
    G path(const std::string& name) const { return chars((dir / name).string()); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    static void writeText(const std::string& p, const std::string& text) {
        // Binary mode keeps the bytes as given. The stream closes when the function returns, so
        // the text is in the file before a program opens it.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // The file's characters; the carriage returns a Windows text stream writes are dropped.
    static std::string readText(const std::string& p) {
        // A file that does not exist reads as the empty string, just like an empty one.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

private:
    Name savedJust = 0, savedNothing = 0;
    bool savedEnded = false;
};

// One row of a table test: expected is compared with the whole text, and what names the row when
// it fails.
struct Case {
    const char* what;
    G program;
    const char* expected;
};

// ---------------------------------------------------------------- the driver and the monad

TEST_F(Io, MonadOrdersItsActionsAndErrorsReachTheRightHandler) {
    G boom = A(prim("userError"), {str("boom")});
    // lunitIO raises its argument as an error, where runitIO returns it as a result. Used as a
    // handler, lunitIO raises the error again, so the report shows which error the handler was
    // given.
    G raiseBoom = A(prim("lunitIO"), {boom});
    const std::vector<Case> cases = {
        {"return passes its value on", shownBy(A(prim("runitIO"), {Ch('a')})), "'a'"},
        {"actions run in order", then(A(prim("putStr"), {str("hi")}), A(prim("putChar"), {Ch('!')})), "hi!"},
        {"an uncaught user error", raiseBoom, "\nUser error: boom\n"},
        {"an error skips the rest of the chain", then(raiseBoom, A(prim("putStr"), {str("no")})),
         "\nUser error: boom\n"},
        {"a handler gets the error", handle(raiseBoom, A(G(konstName()), {A(prim("putStr"), {str("caught")})})),
         "caught"},
        {"the handler sees the very error", handle(raiseBoom, prim("lunitIO")), "\nUser error: boom\n"},
        {"an error after the handler's action is not its", then(handle(A(prim("runitIO"), {I(1)}), prim("lunitIO")),
                                                               raiseBoom),
         "\nUser error: boom\n"},
        {"a result skips the handler", shownBy(handle(A(prim("runitIO"), {I(7)}), prim("lunitIO"))), "7"},
        {"illegal operation", A(prim("lunitIO"), {G(nameIllegal)}), "\nIllegal operation\n"},
        {"illegal file name", A(prim("lunitIO"), {A(G(nameNameErr), {str("f")})}), "\nIllegal file name: f\n"},
        {"file not found", A(prim("lunitIO"), {A(G(nameSearchErr), {str("f")})}), "\nFile not found: f\n"},
        {"cannot write", A(prim("lunitIO"), {A(G(nameWriteErr), {str("f")})}), "\nCannot write to file: f\n"},
        {"anything else", A(prim("lunitIO"), {I(3)}), "\nUncaught I/O exception!\n"},
        {"a failing evaluation ends the program", then(A(prim("putStr"), {str("a")}),
                                                      A(prim("putChar"), {A(G(nameError), {str("bad")})})),
         "a\nProgram execution error: bad\n"},
    };
    // Comparing the whole text also proves what did not run. In "a result skips the handler", a
    // handler called with 7 would have ended in the uncaught exception report instead of printing
    // 7.
    for (const Case& c : cases) EXPECT_EQ(run(c.program), c.expected) << c.what;
}

TEST_F(Io, ErrorPredicatesAndAccessors) {
    G user = A(prim("userError"), {str("m")});
    // A probe for strictness: evaluating it fails. isFullError still answers False, so it never
    // looked; ioeGetHandle does look, and the printer shows the failed evaluation in braces.
    G fails = A(G(nameError), {str("x")});
    const std::vector<Case> cases = {
        {"isUserError of a user error", A(prim("isUserError"), {user}), "Just \"m\""},
        {"isUserError of another error", A(prim("isUserError"), {G(nameIllegal)}), "Nothing"},
        {"isIllegalError", A(prim("isIllegalError"), {G(nameIllegal)}), "True"},
        {"isIllegalError of a user error", A(prim("isIllegalError"), {user}), "False"},
        {"the never-raised kinds do not look at the error", A(prim("isFullError"), {fails}), "False"},
        {"isEOFError", A(prim("isEOFError"), {G(nameIllegal)}), "False"},
        {"ioeGetHandle evaluates the error", A(prim("ioeGetHandle"), {fails}), "{error \"x\"}"},
        {"ioeGetHandle", A(prim("ioeGetHandle"), {user}), "Nothing"},
        {"file name of an illegal name", A(prim("ioeGetFileName"), {A(G(nameNameErr), {str("f")})}), "Just \"f\""},
        {"file name of a missing file", A(prim("ioeGetFileName"), {A(G(nameSearchErr), {str("g")})}), "Just \"g\""},
        {"file name of an unwritable file", A(prim("ioeGetFileName"), {A(G(nameWriteErr), {str("h")})}),
         "Just \"h\""},
        {"file name of a user error", A(prim("ioeGetFileName"), {user}), "Nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.program), c.expected) << c.what;
}

// ---------------------------------------------------------------- handles

TEST_F(Io, EveryHandleModeByEveryOperation) {
    // Two characters are enough for the reading row: hGetChar takes x, hIsEOF consumes nothing,
    // and hGetContents is left with y.
    writeText(file("r"), "xy");
    Cell reading = open(dir / "r", HANDLE_READ);
    Cell writing = open(dir / "w", HANDLE_WRITE);
    Cell appending = open(dir / "a", HANDLE_APPEND);
    Cell semi = open(dir / "r", HANDLE_READ);
    // The mode is set directly, which gives a semi-closed handle whose contents no lazy reader is
    // consuming.
    handles[snd(semi)].hmode = HANDLE_SEMI_CLOSED;
    Cell closed = open(dir / "r", HANDLE_READ);
    ASSERT_NE(closed, NIL);
    std::fclose(handles[snd(closed)].hfp);   // as hClose leaves it
    handles[snd(closed)].hfp = nullptr;
    handles[snd(closed)].hmode = HANDLE_CLOSED;

    struct Row {
        const char* what;
        Cell h;
        // hGetChar, hPutChar, hPutStr, hIsEOF, hFlush, hGetContents, hClose
        std::vector<const char*> expected;
    };
    const char* illegal = "\nIllegal operation\n";
    // This makes standard input answer True to hIsEOF, refuse hGetChar and give an empty
    // hGetContents in the first row.
    hWndText->inputEnded = true;   // the console's input has ended
    // Output and result share the console: hPutChar on standard output shows z and then its result
    // (), hence "z()". On a file handle the z goes to the file and only "()" is seen.
    const std::vector<Row> rows = {
        {"standard input", handles[HSTDIN].hcell, {illegal, illegal, illegal, "True", "()", "[]", "()"}},
        {"standard output", handles[HSTDOUT].hcell, {illegal, "z()", "zz()", "False", "()", illegal, "()"}},
        {"standard error", handles[HSTDERR].hcell, {illegal, "z()", "zz()", "False", "()", illegal, "()"}},
        {"reading", reading, {"'x'", illegal, illegal, "False", "()", "\"y\"", "()"}},
        {"writing", writing, {illegal, "()", "()", "False", "()", illegal, "()"}},
        {"appending", appending, {illegal, "()", "()", "False", "()", illegal, "()"}},
        {"semi-closed", semi, {illegal, illegal, illegal, "False", "()", illegal, "()"}},
        {"closed", closed, {illegal, illegal, illegal, illegal, illegal, illegal, illegal}},
    };
    for (const Row& r : rows) {
        // Each operation runs on a fresh reset (the standard handles' modes come back), in
        // this order, so a read consumes from the files as the row says.
        const std::vector<G> operations = {
            A(prim("hGetChar"), {G(r.h)}),   A(prim("hPutChar"), {G(r.h), Ch('z')}),
            A(prim("hPutStr"), {G(r.h), str("zz")}), A(prim("hIsEOF"), {G(r.h)}),
            A(prim("hFlush"), {G(r.h)}),     A(prim("hGetContents"), {G(r.h)}),
            A(prim("hClose"), {G(r.h)}),
        };
        // The order matters, because the reset between runs restores the standard handles only.
        // The reading handle stays semi-closed after hGetContents, and hClose still accepts it.
        for (std::size_t k = 0; k < operations.size(); k++)
            EXPECT_EQ(run(shownBy(operations[k])), r.expected[k]) << r.what << ", operation " << k;
    }
    // One z from hPutChar and two from hPutStr. Reading them back after the row's hClose shows
    // that they reached the file.
    EXPECT_EQ(readText(file("w")), "zzz");
    EXPECT_EQ(readText(file("a")), "zzz");
    EXPECT_EQ(handles[snd(reading)].hmode, HANDLE_CLOSED);
}

TEST_F(Io, ClosingAStandardHandleKeepsItsConsoleStreamUntilTheReset) {
    // Both actions must be in one program: run resets at its end, so a second run would find the
    // handle open again.
    G out(handles[HSTDOUT].hcell);
    EXPECT_EQ(run(then(A(prim("hClose"), {out}), A(prim("hPutStr"), {out, str("x")}))), "\nIllegal operation\n");
    // Only the mode changed; the C stream was not closed, which is why the next run can print to
    // it.
    EXPECT_EQ(handles[HSTDOUT].hfp, stdout);
    EXPECT_EQ(run(A(prim("hPutStr"), {out, str("back")})), "back");
    G in(handles[HSTDIN].hcell);
    // The key is queued once and has to last through three runs: the refused hIsEOF and the
    // successful one both leave it for hGetChar.
    queueKey(hWndText, 'k');
    EXPECT_EQ(run(then(A(prim("hClose"), {in}), shownBy(A(prim("hIsEOF"), {in})))), "\nIllegal operation\n");
    EXPECT_EQ(run(shownBy(A(prim("hIsEOF"), {in}))), "False") << "a key waits";
    EXPECT_EQ(run(shownBy(A(prim("hGetChar"), {in}))), "'k'");
}

TEST_F(Io, EndOfFileIsTheNextReadsAndTheIndicatorIsNotSticky) {
    writeText(file("empty"), "");
    writeText(file("one"), "q");
    Cell empty = open(dir / "empty", HANDLE_READ);
    Cell one = open(dir / "one", HANDLE_READ);
    // No read has been tried yet, so the C library's end-of-file flag is still clear. True can
    // only come from looking ahead.
    EXPECT_EQ(run(shownBy(A(prim("hIsEOF"), {G(empty)}))), "True") << "an empty file";
    EXPECT_EQ(run(shownBy(A(prim("hIsEOF"), {G(one)}))), "False");
    EXPECT_EQ(run(shownBy(A(prim("hGetChar"), {G(one)}))), "'q'") << "the look ahead is put back";
    EXPECT_EQ(run(shownBy(A(prim("hIsEOF"), {G(one)}))), "True");
    EXPECT_EQ(run(shownBy(A(prim("hGetChar"), {G(one)}))), "\nIllegal operation\n") << "end of file";
}

TEST_F(Io, AHandleArgumentThatIsNoHandleFailsTheFrame) {
    // The last is a copy of standard output's cell: the same contents, but not the handle. Had
    // hClose taken one, "closed" would be written and no error follow.
    const std::vector<G> notHandles = {I(3), G(mkChar('c')), G::tagged(TAG_HANDLE, mkInt(99)),
                                       G::tagged(TAG_HANDLE, static_cast<Cell>(HSTDOUT))};
    for (const G& h : notHandles) {
        std::string text = run(then(A(prim("hClose"), {h}), A(prim("putStr"), {str("closed")})));
        // rfind from position 0 is a prefix test. The rest of the message prints the argument,
        // which differs for each value.
        EXPECT_EQ(text.rfind("\nProgram execution error: {hClose", 0), 0u) << text;
    }
}

// ---------------------------------------------------------------- the console

TEST_F(Io, ConsoleKeysAreCharactersModulo256AndTheEndIsAnError) {
    G hin(handles[HSTDIN].hcell);
    struct KeyCase {
        const char* what;
        std::vector<int> keys;
        G program;
        const char* expected;
    };
    // An empty key list means that the input is at its end. The codes of special keys lie above
    // the character range: Delete leaves 0xD2 and the left arrow 0xDB after the division by 256. A
    // single read returns those characters, but the lazy reader drops such keys, so five keys give
    // "ab\n".
    const std::vector<KeyCase> cases = {
        {"getCh", {'a'}, shownBy(prim("getCh")), "'a'"},
        {"getChar echoes", {'a'}, shownBy(prim("getChar")), "a'a'"},
        {"return is a newline", {key::enter}, shownBy(prim("getCh")), "'\\n'"},
        {"Delete taken modulo 256", {key::del}, shownBy(prim("getCh")), "'\xD2'"},
        {"hGetChar stdin, an arrow key", {key::left}, shownBy(A(prim("hGetChar"), {hin})), "'\xDB'"},
        {"getCh at the end", {}, shownBy(prim("getCh")), "\nIllegal operation\n"},
        {"getChar at the end", {}, shownBy(prim("getChar")), "\nIllegal operation\n"},
        {"hGetChar stdin at the end", {}, shownBy(A(prim("hGetChar"), {hin})), "\nIllegal operation\n"},
        {"the lazy reader skips editing keys and ends with the input",
         {'a', key::left, key::del, 'b', key::enter}, shownBy(prim("getContents")), "\"ab\\n\""},
        {"after the contents stdin is semi-closed", {'a'},
         then(prim("getContents"), shownBy(A(prim("hGetChar"), {hin}))), "\nIllegal operation\n"},
    };
    for (const KeyCase& c : cases) {
        // A case refused before it reads leaves its key in the queue, where the next case would
        // find it.
        hWndText->keyCount = 0;
        for (int k : c.keys) queueKey(hWndText, k);
        EXPECT_EQ(run(c.program), c.expected) << c.what;
    }
}

TEST_F(Io, EndOfPipedStandardInputIsSeenBeforeItIsRead) {
    std::FILE* piped = std::tmpfile();
    ASSERT_NE(piped, nullptr);
    std::fputs("z", piped);
    // Besides going back to the z, C requires a repositioning between writing to a stream and
    // reading from it.
    std::rewind(piped);
    std::FILE* savedIn = hWndText->in;
    // The window reads from the temporary file in place of its own input. The checks below are
    // EXPECTs, which do not leave the test on failure, so the lines that restore the stream are
    // always reached.
    hWndText->in = piped;
    hWndText->inputEnded = false;
    G in(handles[HSTDIN].hcell);
    EXPECT_EQ(run(shownBy(A(prim("hIsEOF"), {in}))), "False");
    EXPECT_EQ(run(shownBy(prim("getCh"))), "'z'") << "the look ahead is put back";
    EXPECT_EQ(run(shownBy(A(prim("hIsEOF"), {in}))), "True") << "nothing follows, though no read failed yet";
    // Restored before the file is closed, so the window never refers to a closed stream.
    hWndText->in = savedIn;
    std::fclose(piped);
}

TEST_F(Io, OutputGoesToTheConsoleAndALongStringIsWrittenInOneFlush) {
    int writes = 0;
    // The hook captures nothing and therefore cannot see the local count; the static pointer leads
    // it there and is set anew each time the test runs.
    static int* counter = nullptr;
    counter = &writes;
    std::string* capture = hWndText->capture;
    hWndText->capture = nullptr;
    hWndText->writeHook = [](TextWindowRecord*, const char*, size_t) { ++*counter; };
    std::string line(500, 'x');
    line += '\n';
    std::string text;
    for (int k = 0; k < 5; k++) text += line;
    {
        // The list takes two pairs for each character, about 5010 allocations. The block confines
        // BulkAllocation to this one run.
        BulkAllocation quick;
        run(A(prim("putStr"), {chars(text)}));
    }
    hWndText->writeHook = nullptr;
    hWndText->capture = capture;
    EXPECT_LE(writes, 2) << "the stream view collects the characters of a putStr";
}

// ---------------------------------------------------------------- files

TEST_F(Io, FilesAreWrittenAppendedAndReadLazily) {
    G t = path("t");
    // The console text shows that the program itself can read back both parts; the check after it
    // looks at the file from outside.
    EXPECT_EQ(run(then(A(prim("writeFile"), {t, str("ab\n")}),
                       then(A(prim("appendFile"), {t, str("c\n")}),
                            bind(A(prim("readFile"), {t}), prim("putStr"))))),
              "ab\nc\n");
    EXPECT_EQ(readText(file("t")), "ab\nc\n");
    const std::vector<Case> cases = {
        {"reading a missing file", A(prim("readFile"), {path("no")}), ""},
        {"appending to a missing file", A(prim("appendFile"), {path("no"), str("x")}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.program), "\nFile not found: " + file("no") + "\n") << c.what;
    // This differs from a handle opened in append mode, which does create its file, as the test of
    // every handle mode shows.
    EXPECT_FALSE(fs::exists(dir / "no")) << "appendFile creates nothing";

    // The reader takes the file as the program consumes it: a failure in the middle of the
    // written string leaves what was written before it.
    EXPECT_EQ(run(A(prim("writeFile"), {path("part"), Cons(Ch('p'), A(G(nameError), {str("cut")}))})),
              "\nProgram execution error: cut\n");
    EXPECT_EQ(writeFileStream, nullptr) << "the reset closed the stream";
    EXPECT_EQ(readText(file("part")), "p");
}

TEST_F(Io, FileNamesTooLongHoldingNulOrUnfinishedGiveNoName) {
    const int limit = model::fileNameLength;
    std::string tooLong(static_cast<std::size_t>(limit + 1), 'n');
    std::string justFits(static_cast<std::size_t>(limit), 'n');
    // The expected field is left empty because only the start of the report is checked. The NUL
    // name is given with its length 3, since a plain literal would end at the NUL.
    const std::vector<Case> cases = {
        {"one character too long", A(prim("writeFile"), {str(tooLong), str("")}), ""},
        {"a NUL inside", A(prim("writeFile"), {str(std::string("t\0x", 3)), str("")}), ""},
    };
    for (const Case& c : cases) {
        std::string text = run(c.program);
        EXPECT_EQ(text.rfind("\nIllegal file name: ", 0), 0u) << c.what << ": " << text;
    }
    // The path is relative to the working directory, which is where a name cut to "t" would have
    // been written.
    EXPECT_FALSE(fs::exists("t")) << "the name is not cut at the NUL";
    // A name of the limit's length is a name: the file system may refuse it, the reader not.
    std::string text = run(A(prim("readFile"), {str(justFits)}));
    // The report tells the two refusals apart: "File not found" means that the name was accepted
    // and the open failed, "Illegal file name" that no open was tried.
    EXPECT_EQ(text, "\nFile not found: " + justFits + "\n");
    // The sizes: 261 characters are too many in the full model, 258 in the small one.
    std::string modelLimit(KOLU_SMALL_MODEL ? 258 : 261, 'm');
    EXPECT_EQ(run(A(prim("readFile"), {str(modelLimit)})), "\nIllegal file name: " + modelLimit + "\n");
    // For openFile too, a bad name is an ordinary I/O error that a handler can catch, not a
    // failure that ends the program.
    EXPECT_EQ(run(handle(A(prim("openFile"), {str(std::string("a\0b", 3)), G(red)}),
                         A(G(konstName()), {A(prim("putStr"), {str("caught")})}))),
              "caught");
}

TEST_F(Io, OpenFileTakesTheModeByItsConstructor) {
    writeText(file("m"), "k");
    // The test's Colour type stands in for the mode type: its first three constructors are
    // read, write and append; anything else is illegal.
    EXPECT_EQ(run(bind(bind(A(prim("openFile"), {path("m"), G(red)}), prim("hGetContents")), prim("putStr"))),
              "k");
    EXPECT_EQ(run(bind(A(prim("openFile"), {path("m"), G(blue)}),
                       A(G(konstName()), {A(prim("putStr"), {str("opened")})}))),
              "opened");
    EXPECT_EQ(run(A(prim("openFile"), {path("m"), I(1)})), "\nIllegal operation\n");
    // openFile reports a missing file as an illegal operation, while readFile names the file.
    EXPECT_EQ(run(A(prim("openFile"), {path("nothere"), G(red)})), "\nIllegal operation\n");
    // A sole constructor carries NUMBER_SOLE_CONSTRUCTOR, not the number of a first constructor,
    // so it is not taken for read mode.
    EXPECT_EQ(run(A(prim("openFile"), {path("m"), G(only)})), "\nIllegal operation\n")
        << "a sole constructor is no mode";
}

#ifdef __linux__
TEST_F(Io, AFullDeviceIsAWriteErrorAndAFailingFlushOrCloseIllegal) {
    // On Linux, /dev/full opens normally but fails each write for lack of space, so the error
    // arises while writing, not at the open.
    EXPECT_EQ(run(A(prim("writeFile"), {str("/dev/full"), str("x")})), "\nCannot write to file: /dev/full\n");
    EXPECT_EQ(run(A(prim("appendFile"), {str("/dev/full"), str("x")})), "\nCannot write to file: /dev/full\n");
    Cell flushed = open("/dev/full", HANDLE_WRITE);
    Cell closed = open("/dev/full", HANDLE_WRITE);
    ASSERT_NE(closed, NIL);
    EXPECT_EQ(run(A(prim("hPutStr"), {G(flushed), str("x")})), "\nIllegal operation\n");
    // The same handle is used again: the failed hPutStr did not close it. A buffered character may
    // fail only when it is flushed, so the error has to be noticed there as well.
    EXPECT_EQ(run(then(A(prim("hPutChar"), {G(flushed), Ch('x')}), A(prim("hFlush"), {G(flushed)}))),
              "\nIllegal operation\n");
    EXPECT_EQ(run(then(A(prim("hPutChar"), {G(closed), Ch('x')}), A(prim("hClose"), {G(closed)}))),
              "\nIllegal operation\n");
    // A failed close still closes. C forbids using a stream after fclose even when it reports an
    // error, so the pointer must not be kept for a second close.
    EXPECT_EQ(handles[snd(closed)].hmode, HANDLE_CLOSED);
    EXPECT_EQ(handles[snd(closed)].hfp, nullptr);
}
#endif

TEST_F(Io, AFileAnotherHandleHoldsOpenIsNotWrittenWhileThatHandleLives) {
    writeText(file("h"), "keep");
    Cell held = open(dir / "h", HANDLE_READ);
    // The slot number is taken now, because the cell may be gone once the handle is collected.
    int heldSlot = static_cast<int>(snd(held));
    // Another spelling of the same file.
    G sameFile = chars((dir / "." / "h").string());
    std::string refused = "\nCannot write to file: " + (dir / "." / "h").string() + "\n";
    EXPECT_EQ(run(A(prim("writeFile"), {sameFile, str("lost")})), refused);
    EXPECT_EQ(run(A(prim("appendFile"), {sameFile, str("lost")})), refused);
    EXPECT_EQ(run(A(prim("openFile"), {sameFile, G(green)})), "\nIllegal operation\n");
    // The text is intact, so the refusal came before the file was opened for writing, which would
    // have emptied it.
    EXPECT_EQ(readText(file("h")), "keep");
    // What a handle prints as is not fixed here, only that the open was not refused. Nothing keeps
    // this second handle after the run, yet it too has to be closed before the write below can
    // succeed.
    EXPECT_NE(run(shownBy(A(prim("openFile"), {sameFile, G(red)}))), "\nIllegal operation\n")
        << "reading it again is allowed";

    // Once nothing reaches the handle, the collection closes it and the write goes ahead.
    sp = -1;
    rooted.clear();
    EXPECT_EQ(run(A(prim("writeFile"), {sameFile, str("new")})), "");
    EXPECT_EQ(readText(file("h")), "new");
    EXPECT_EQ(handles[heldSlot].hcell, 0) << "the slot was freed";
}

TEST_F(Io, TheEighteenthOpenFileWaitsForAnUnreachableHandle) {
    writeText(file("f"), "");
    int open17 = 0;
    // The loop variable only counts the free slots; openHandle chooses which one to use.
    for (int slot = HSTDERR + 1; slot < NUM_HANDLES; slot++)
        if (open(dir / "f", HANDLE_READ) != NIL) open17++;
    ASSERT_EQ(open17, NUM_HANDLES - 3);
    std::string p = file("f");
    // Every handle is still on the stack, so a collection can free none. The failure is an
    // ordinary error report, not an I/O error of the program.
    EXPECT_EQ(run(A(prim("readFile"), {str(p)})), "ERROR: Too many handles open; cannot open \"" + p + "\"\n");
    // The first handle the test holds becomes unreachable.
    Cell freed = rooted.front();
    int slot = static_cast<int>(snd(freed));
    // The first handle opened was pushed on an empty stack, so its entry is at position 0.
    // Overwriting it leaves the other entries in place and makes just this one handle collectable.
    stackAt(0) = NIL;
    EXPECT_EQ(run(then(A(prim("readFile"), {str(p)}), A(prim("putStr"), {str("read")}))), "read");
    // A freed slot has hcell 0, as the previous test shows, so a nonzero value after the
    // successful read means that the slot was taken again.
    EXPECT_NE(handles[slot].hcell, 0) << "the freed slot holds the new file";
}

}  // namespace
