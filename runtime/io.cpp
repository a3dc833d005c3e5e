// The I/O monad: the driver, its continuations, the console, handle and file primitives, and the I/O errors.
//
// Every routine checks what it takes apart: a handle must be the cell of a slot in use, a
// character a character; a primitive declared with a wrong type fails its frame instead of
// reading a slot or a cell that is not there. The standard handles (slots 0 to 2) are the
// console: they are read with readTerminalChar and written with WinPutc, never through stdio.
#include "runtime/io.h"

#include <cstring>

#include "console/console.h"
#include "platform/machine.h"
#include "runtime/gc.h"
#include "runtime/machine.h"
#include "runtime/primitives.h"
#include "runtime/valuePrinter.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "typecheck/wellKnown.h"

std::FILE* writeFileStream = nullptr;

// ---------------------------------------------------------------- results

namespace {

// Slots of an action's frame: the continuations, then the source arguments from the last.
constexpr int SUCC = 1, FAIL = 2, SOURCE = 3;

// The root becomes succ v.
void succeed(int b, Cell v) { updateRootApplication(b, primArg(b, SUCC), v); }

// The root becomes fail e.
void raise(int b, Cell e) { updateRootApplication(b, primArg(b, FAIL), e); }

void illegal(int b) { raise(b, nameIllegal); }

// The root becomes fail (c f), f the file name argument in slot k.
void raiseFileError(int b, Name c, int k) {
    Cell e = ap(c, primArg(b, k));
    raise(b, e);
}

// Evaluates the handle in slot k of the frame at b: its slot number; the frame fails unless it
// is the cell of a slot in use.
int handleArg(int b, int k) {
    eval(primArg(b, k));
    Cell h = whnfHead;
    if (!isTagged(h, TAG_HANDLE)) evalFails(b);
    Cell slot = snd(h);
    if (slot < 0 || slot >= NUM_HANDLES || handles[slot].hcell != h) evalFails(b);
    return static_cast<int>(slot);
}

// Evaluates the character in slot k of the frame at b.
int charArg(int b, int k) {
    eval(primArg(b, k));
    if (!isChar(whnfHead)) evalFails(b);
    return charOf(whnfHead);
}

bool writable(int slot) { return (handles[slot].hmode & (HANDLE_WRITE | HANDLE_APPEND)) != 0; }

// The next character of a slot: slot 0 is the terminal, whose keys are taken modulo 256 (editing
// keys skipped when skipKeys, for the lazy reader), the others their stream. EOF at the end.
int readSlot(int slot, bool skipKeys) {
    if (slot != HSTDIN) return WinGetc(hWndText, handles[slot].hfp);
    int c = readTerminalChar();
    while (skipKeys && c < 0 && c != EOF) c = readTerminalChar();
    return c == EOF ? EOF : (c & 0xFF);
}

// Writes the String in slot k of the frame at b character by character with put, which gets
// each character; the slot keeps the part still to write, so every tail stays rooted while the
// next is evaluated. The root becomes Just () first, so it no longer holds the head of the list.
// The frame's other slots stay below the evaluations.
template <typename Put>
void writeString(int b, int k, Put put) {
    updateRootApplication(b, nameJust, nameUnit);
    const int height = sp;
    const int rest = b + k;
    assert(height >= rest);
    for (;;) {
        sp = height;
        eval(stackAt(rest));
        if (whnfHead == nameNil) break;
        if (whnfHead != nameCons || whnfArgs != 2) evalFails(b);
        int tail = sp - 1;
        eval(stackAt(sp));
        if (!isChar(whnfHead)) evalFails(b);
        put(charOf(whnfHead));
        stackAt(rest) = stackAt(tail);
    }
    sp = height;
}

}  // namespace

// ---------------------------------------------------------------- the driver

void ioExecute() {
    noechoTerminal();
    Cell f = ap(top(), nameUncaught);
    top() = f;
    f = ap(top(), nameDone);
    top() = f;
    Cell failed = evalWithNoError(top());
    if (failed != NIL) {
        push(failed);
        abandon("Program execution", failed);
    }
    pop();
}

void primDoneIO(int b) { updateRoot(b, nameUnit); }

// Writes the error's text on the error stream, as a String built on the stack, and ends the command.
void primUncaughtIO(int b) {
    eval(primArg(b, 1));
    Cell e = whnfHead;
    const char* words = "Uncaught I/O exception!";
    Cell text = NIL;
    if (whnfArgs == 1 && (e == nameUserErr || e == nameNameErr || e == nameSearchErr || e == nameWriteErr)) {
        words = e == nameUserErr     ? "User error: "
                : e == nameNameErr   ? "Illegal file name: "
                : e == nameSearchErr ? "File not found: "
                                     : "Cannot write to file: ";
        text = stackAt(sp);
    } else if (e == nameIllegal && whnfArgs == 0) {
        words = "Illegal operation";
    }
    sp = b + 1;
    push(text);
    for (int i = static_cast<int>(std::strlen(words)) - 1; i >= 0; i--) {
        Cell s = pair(consChar(static_cast<unsigned char>(words[i])), top());
        top() = s;
    }
    Cell s = pair(consChar('\n'), top());
    top() = s;
    outputString(stderr);
    errAbort();
}

// ---------------------------------------------------------------- the monad

void primLunitIO(int b) { raise(b, primArg(b, SOURCE)); }

void primRunitIO(int b) { succeed(b, primArg(b, SOURCE)); }

namespace {

// Slot k becomes _pass (slot k) fail succ, each step rooted in the slot.
void passInSlot(int b, int k) {
    Cell p = ap(namePass, primArg(b, k));
    primArg(b, k) = p;
    p = ap(primArg(b, k), primArg(b, FAIL));
    primArg(b, k) = p;
    p = ap(primArg(b, k), primArg(b, SUCC));
    primArg(b, k) = p;
}

}  // namespace

// m >>= k: m fail (_pass k fail succ).
void primRbindIO(int b) {
    passInSlot(b, SOURCE);
    Cell m = ap(primArg(b, SOURCE + 1), primArg(b, FAIL));
    updateRootApplication(b, m, primArg(b, SOURCE));
}

// catch m k: m (_pass k fail succ) succ.
void primLbindIO(int b) {
    passInSlot(b, SOURCE);
    Cell m = ap(primArg(b, SOURCE + 1), primArg(b, SOURCE));
    updateRootApplication(b, m, primArg(b, SUCC));
}

// _pass k f s x: k x f s.
void primPassIO(int b) {
    Cell k = ap(primArg(b, 4), primArg(b, 1));
    primArg(b, 4) = k;
    k = ap(primArg(b, 4), primArg(b, 3));
    updateRootApplication(b, k, primArg(b, 2));
}

// ---------------------------------------------------------------- console and handles

void primGetCh(int b) {
    int c = readSlot(HSTDIN, false);
    if (c == EOF) return illegal(b);
    succeed(b, mkChar(c));
}

void primGetChar(int b) {
    int c = readSlot(HSTDIN, false);
    if (c == EOF) return illegal(b);
    WinPutchar(hWndText, c);
    consoleFlush(stdout);
    succeed(b, mkChar(c));
}

void primHGetChar(int b) {
    int slot = handleArg(b, SOURCE);
    if (!(handles[slot].hmode & HANDLE_READ)) return illegal(b);
    int c = readSlot(slot, false);
    if (c == EOF) return illegal(b);
    succeed(b, mkChar(c));
}

void primPutChar(int b) {
    WinPutchar(hWndText, charArg(b, SOURCE));
    consoleFlush(stdout);
    succeed(b, nameUnit);
}

void primHPutChar(int b) {
    int slot = handleArg(b, SOURCE + 1);
    if (!writable(slot)) return illegal(b);
    WinPutc(hWndText, charArg(b, SOURCE), handles[slot].hfp);
    succeed(b, nameUnit);
}

// The console's stream view collects the characters, so a long string costs one flush.
void primPutStr(int b) {
    writeString(b, SOURCE, [](int c) { WinPutchar(hWndText, c); });
    consoleFlush(stdout);
    succeed(b, nameUnit);
}

void primHPutStr(int b) {
    int slot = handleArg(b, SOURCE + 1);
    if (!writable(slot)) return illegal(b);
    std::FILE* f = handles[slot].hfp;
    writeString(b, SOURCE, [f](int c) { WinPutc(hWndText, c, f); });
    consoleFlush(f);
    // A file that could not take the text is no success (the console's streams never fail here).
    if (slot > HSTDERR && f != nullptr && std::ferror(f)) {
        std::clearerr(f);
        return illegal(b);
    }
    succeed(b, nameUnit);
}

namespace {

// The handle cell h becomes semi-closed and the root succ (_hreader h); h is rooted in slot k.
void readLazily(int b, int slot, int k) {
    handles[slot].hmode = HANDLE_SEMI_CLOSED;
    Cell reader = ap(nameHreader, primArg(b, k));
    succeed(b, reader);
}

}  // namespace

void primHGetContents(int b) {
    int slot = handleArg(b, SOURCE);
    if (!(handles[slot].hmode & HANDLE_READ)) return illegal(b);
    primArg(b, SOURCE) = handles[slot].hcell;
    readLazily(b, slot, SOURCE);
}

void primGetContents(int b) {
    if (!(handles[HSTDIN].hmode & HANDLE_READ)) return illegal(b);
    Cell reader = ap(nameHreader, handles[HSTDIN].hcell);   // the standard handles are roots
    handles[HSTDIN].hmode = HANDLE_SEMI_CLOSED;
    succeed(b, reader);
}

// One character of the lazy contents at a time; the end of the input ends the list.
void primHreader(int b) {
    int slot = handleArg(b, 1);
    if (handles[slot].hmode != HANDLE_SEMI_CLOSED) return updateRoot(b, nameNil);
    int c = readSlot(slot, true);
    if (c == EOF) {
        if (slot > HSTDERR && handles[slot].hfp != nullptr) std::clearerr(handles[slot].hfp);
        return updateRoot(b, nameNil);
    }
    Cell rest = ap(nameHreader, primArg(b, 1));
    updateRootApplication(b, consChar(c), rest);
}

void primStdin(int) { push(handles[HSTDIN].hcell); }
void primStdout(int) { push(handles[HSTDOUT].hcell); }
void primStderr(int) { push(handles[HSTDERR].hcell); }

// Whether the next read finds the end: a file's next character is read and put back; the
// console tells whether its input has ended. A handle that only writes is never at its end.
void primHIsEOF(int b) {
    int slot = handleArg(b, SOURCE);
    HandleRecord& h = handles[slot];
    if (h.hmode == HANDLE_CLOSED) return illegal(b);
    bool atEnd = false;
    if (slot == HSTDIN) {
        atEnd = consoleInputEnded(hWndText);
    } else if (slot > HSTDERR && h.hfp != nullptr && (h.hmode & (HANDLE_READ | HANDLE_SEMI_CLOSED))) {
        int c = std::getc(h.hfp);
        if (c == EOF) {
            atEnd = true;
            std::clearerr(h.hfp);
        } else {
            std::ungetc(c, h.hfp);
        }
    }
    succeed(b, atEnd ? nameTrue : nameFalse);
}

// Only a writable handle is flushed: flushing a reading stream may drop the input it buffered.
void primHFlush(int b) {
    int slot = handleArg(b, SOURCE);
    HandleRecord& h = handles[slot];
    if (h.hmode == HANDLE_CLOSED) return illegal(b);
    if (writable(slot)) {
        if (slot <= HSTDERR) consoleFlush(slot == HSTDOUT ? stdout : stderr);
        else if (h.hfp != nullptr && std::fflush(h.hfp) != 0) return illegal(b);
    }
    succeed(b, nameUnit);
}

// The standard handles keep their console streams: closing one only sets its mode, and the
// next reset opens it again.
void primHClose(int b) {
    int slot = handleArg(b, SOURCE);
    HandleRecord& h = handles[slot];
    if (h.hmode == HANDLE_CLOSED) return illegal(b);
    bool failed = false;
    if (slot > HSTDERR && h.hfp != nullptr) {
        failed = std::fclose(h.hfp) != 0;
        h.hfp = nullptr;
    }
    h.hmode = HANDLE_CLOSED;
    if (failed) return illegal(b);
    succeed(b, nameUnit);
}

// ---------------------------------------------------------------- files

namespace {

char fileNameBuffer[model::fileNameLength + 1];

// Whether another slot holds the file path names open (the same file, however spelled).
bool heldOpen(const char* path) {
    for (int slot = HSTDERR + 1; slot < NUM_HANDLES; slot++) {
        const HandleRecord& h = handles[slot];
        if (h.hcell != 0 && h.hmode != HANDLE_CLOSED && sameOpenFile(path, h.hfp)) return true;
    }
    return false;
}

// Writing a file that a handle holds open would destroy what it still reads: a collection
// closes the handles that nothing reaches any more, and only a file still held is refused.
bool heldOpenAfterCollection(const char* path) {
    if (!heldOpen(path)) return false;
    garbageCollect();
    return heldOpen(path);
}

// writeFile and appendFile: name in slot SOURCE + 1, the String in slot SOURCE.
void writeOrAppend(int b, bool append) {
    const char* path = stringToFileName(b, SOURCE + 1);
    if (path == nullptr) return raiseFileError(b, nameNameErr, SOURCE + 1);
    std::time_t time;
    long size;
    if (append && !fileTimeAndSize(path, &time, &size)) return raiseFileError(b, nameSearchErr, SOURCE + 1);
    if (heldOpenAfterCollection(path)) return raiseFileError(b, nameWriteErr, SOURCE + 1);
#ifdef _WIN32
    std::FILE* f = std::fopen(path, append ? "at" : "wt");
#else
    std::FILE* f = std::fopen(path, append ? "a" : "w");
#endif
    if (f == nullptr) return raiseFileError(b, nameWriteErr, SOURCE + 1);
    writeFileStream = f;
    writeString(b, SOURCE, [](int c) { std::fputc(c, writeFileStream); });
    bool failed = std::ferror(writeFileStream) != 0;
    if (std::fclose(writeFileStream) != 0) failed = true;
    writeFileStream = nullptr;
    if (failed) return raiseFileError(b, nameWriteErr, SOURCE + 1);
    succeed(b, nameUnit);
}

}  // namespace

const char* stringToFileName(int b, int k) {
    int height = sp;
    push(primArg(b, k));
    int rest = sp;
    int length = 0;
    bool ok = false;
    for (;;) {
        sp = rest;
        eval(stackAt(rest));
        if (whnfHead == nameNil) {
            ok = true;
            break;
        }
        if (whnfHead != nameCons || whnfArgs != 2 || length == model::fileNameLength) break;
        int tail = sp - 1;
        eval(stackAt(sp));
        if (!isChar(whnfHead)) evalFails(b);
        int c = charOf(whnfHead);
        if (c == 0) break;
        fileNameBuffer[length++] = static_cast<char>(c);
        stackAt(rest) = stackAt(tail);
    }
    sp = height;
    fileNameBuffer[length] = '\0';
    return ok ? fileNameBuffer : nullptr;
}

void primOpenFile(int b) {
    const char* path = stringToFileName(b, SOURCE + 1);
    if (path == nullptr) return raiseFileError(b, nameNameErr, SOURCE + 1);
    eval(primArg(b, SOURCE));
    Cell m = whnfHead;
    int number = isName(m) && whnfArgs == 0 ? name(m).number : 0;
    static const int modes[] = {HANDLE_READ, HANDLE_WRITE, HANDLE_APPEND};
    int index = number - NUMBER_CONSTRUCTOR_BASE - 1;
    if (index < 0 || index > 2) return illegal(b);
    if (modes[index] != HANDLE_READ && heldOpenAfterCollection(path)) return illegal(b);
    Cell h = openHandle(path, modes[index]);
    if (h == NIL) return illegal(b);
    succeed(b, h);
}

// The file is read lazily as the program consumes it; it stays in its slot meanwhile.
void primReadFile(int b) {
    const char* path = stringToFileName(b, SOURCE);
    if (path == nullptr) return raiseFileError(b, nameNameErr, SOURCE);
    Cell h = openHandle(path, HANDLE_READ);
    if (h == NIL) return raiseFileError(b, nameSearchErr, SOURCE);
    primArg(b, SOURCE) = h;   // rooted before the reader is made, or a collection closes it
    readLazily(b, static_cast<int>(snd(h)), SOURCE);
}

void primWriteFile(int b) { writeOrAppend(b, false); }
void primAppendFile(int b) { writeOrAppend(b, true); }

// ---------------------------------------------------------------- I/O errors

void primUserError(int b) { updateRootApplication(b, nameUserErr, primArg(b, 1)); }

void primIsUserError(int b) {
    eval(primArg(b, 1));
    if (whnfHead == nameUserErr && whnfArgs == 1) updateRootApplication(b, nameJust, stackAt(sp));
    else updateRoot(b, nameNothing);
}

void primIsIllegalError(int b) {
    eval(primArg(b, 1));
    updateRoot(b, whnfHead == nameIllegal ? nameTrue : nameFalse);
}

void primIsNeverError(int b) { updateRoot(b, nameFalse); }

void primIoeGetHandle(int b) {
    eval(primArg(b, 1));
    updateRoot(b, nameNothing);
}

void primIoeGetFileName(int b) {
    eval(primArg(b, 1));
    Cell e = whnfHead;
    if (whnfArgs == 1 && (e == nameNameErr || e == nameSearchErr || e == nameWriteErr))
        updateRootApplication(b, nameJust, stackAt(sp));
    else
        updateRoot(b, nameNothing);
}

// ---------------------------------------------------------------- control

void ioReset() {
    if (writeFileStream != nullptr) {
        std::fclose(writeFileStream);
        writeFileStream = nullptr;
    }
}
