// Machine-dependent services: collector hooks, the native-stack scan, terminal modes, breaks, floats, control.
#include "toplevel/machdep.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "platform/machine.h"
#include "runtime/gc.h"
#include "toplevel/browse.h"
#include "toplevel/entryActions.h"
#include "toplevel/errors.h"
#include "toplevel/options.h"

#if defined(__has_include)
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define KOLU_HAVE_VALGRIND 1
#endif
#endif

// A word read from the stack may be undefined for Valgrind (padding, dead slots); the copy is
// declared defined, so the marks it leads to do not count as undefined later.
#ifdef KOLU_HAVE_VALGRIND
#define AS_DEFINED(x) VALGRIND_MAKE_MEM_DEFINED(&(x), sizeof(x))
#else
#define AS_DEFINED(x) ((void)0)
#endif

void* CStackBase = nullptr;

// ------------------------------------------------ collector hooks

void gcStarted() {
    if (frontEndHooks.garbageCursor != nullptr) frontEndHooks.garbageCursor(true);
    if (gcMessages) {
        TextWinPrintf("{{Gc");
        consoleFlush(stdout);
    }
}

void gcScanning() {
    if (gcMessages) {
        TextWinPrintf(":");
        consoleFlush(stdout);
    }
}

void gcRecovered(int n) {
    if (gcMessages) {
        TextWinPrintf("%d}}", n);
        consoleFlush(stdout);
    }
    if (frontEndHooks.garbageCursor != nullptr) frontEndHooks.garbageCursor(false);
}

// ------------------------------------------------ native-stack scan

// Marks the cells that the words between lo and hi (both 4-aligned, hi included) may stand
// for: every Cell-sized word that lies in the heap's range; every word that is a cell's byte
// offset from the heap tops, c * sizeof(Cell) (an optimiser that reloads heapTopFst at each
// access may keep only that, in a register a callee then spills); and every pointer-aligned
// word that points into one of the two heap arrays (it may keep &heapTopFst[c] instead of c).
// The stack memory between locals is poisoned by the address sanitizer and partly undefined
// for Valgrind, so this routine is exempt from the one and declares every copy it reads
// defined for the other. Nothing on the stack is written.
__attribute__((noinline, no_sanitize_address, no_sanitize("address", "undefined")))
static void scanWords(const unsigned char* lo, const unsigned char* hi) {
    const std::uintptr_t fstLo = reinterpret_cast<std::uintptr_t>(heapFst);
    const std::uintptr_t sndLo = reinterpret_cast<std::uintptr_t>(heapSnd);
    const std::uintptr_t bytes = static_cast<std::uintptr_t>(heapSize) * sizeof(Cell);
    const int lowest = -heapSize;
    const std::int64_t lowestOffset = -static_cast<std::int64_t>(bytes);
    constexpr std::int64_t cellBytes = sizeof(Cell);
    // The cell whose byte offset w may be; 0 (never a heap cell) when it is none.
    auto scaled = [&](std::int64_t w) -> Cell {
        return w < 0 && w >= lowestOffset && w % cellBytes == 0 ? static_cast<Cell>(w / cellBytes) : 0;
    };
    for (const unsigned char* p = lo; p <= hi; p += 4) {
        std::int32_t word = *reinterpret_cast<const volatile std::int32_t*>(p);
        AS_DEFINED(word);
        if (sizeof(Cell) < 4) {
            // Small cells: every half-word of the 4-byte step is a candidate.
            Cell c = *reinterpret_cast<const volatile Cell*>(p);
            Cell d = *reinterpret_cast<const volatile Cell*>(p + 2);
            AS_DEFINED(c);
            AS_DEFINED(d);
            if (c < 0 && c >= lowest) markWithoutMove(c);
            if (d < 0 && d >= lowest) markWithoutMove(d);
        } else {
            if (word < 0 && word >= lowest) markWithoutMove(static_cast<Cell>(word));
        }
        if (Cell c = scaled(word)) markWithoutMove(c);
        if (reinterpret_cast<std::uintptr_t>(p) % alignof(void*) == 0 && p + sizeof(void*) <= hi + 4) {
            std::uintptr_t w = *reinterpret_cast<const volatile std::uintptr_t*>(p);
            AS_DEFINED(w);
            // A full-width offset: one the low half above cannot hold (heaps past 2^29 cells).
            if (sizeof(w) > sizeof(word)) {
                if (Cell c = scaled(static_cast<std::int64_t>(static_cast<std::intptr_t>(w)))) markWithoutMove(c);
            }
            std::uintptr_t offset;
            if (w - fstLo < bytes) offset = w - fstLo;
            else if (w - sndLo < bytes) offset = w - sndLo;
            else continue;
            int index = static_cast<int>(offset / sizeof(Cell));
            markWithoutMove(static_cast<Cell>(index - heapSize));
        }
    }
}

__attribute__((noinline, no_sanitize_address, no_sanitize("address", "undefined")))
void gcCStack() {
    volatile std::uint32_t here = 0;   // the start: a word of this frame
    __builtin_unwind_init();           // and the callee-saved registers spilled into it
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(&here) & ~std::uintptr_t(3);
    static thread_local void* stackTop = nullptr;   // asking the system is slow: once per thread
    if (CStackBase == nullptr && stackTop == nullptr) stackTop = nativeStackTop();
    void* base = CStackBase != nullptr ? CStackBase : stackTop;
    if (base == nullptr) fatal("gcCStack");
    std::uintptr_t end = reinterpret_cast<std::uintptr_t>(base);
    std::uintptr_t lo = start < end ? start : end;
    std::uintptr_t hi = start < end ? end : start;
    if ((hi - lo) % 4 != 0) fatal("gcCStack");
    scanWords(reinterpret_cast<const unsigned char*>(lo), reinterpret_cast<const unsigned char*>(hi));
    (void)here;
}

// ------------------------------------------------ terminal

static bool terminalEcho = true;   // terminal reads of running programs are edited lines
static bool breaksEnabled = false;

int getTerminalWidth() { return 80; }

void normalTerminal() { terminalEcho = true; }
void noechoTerminal() { terminalEcho = false; }

int readTerminalChar() {
    if (terminalEcho) return WinGetc(hWndText, stdin);
    int c = WinGetch(hWndText);
    return c == '\r' ? '\n' : c;
}

bool breakOn(bool on) {
    bool previous = breaksEnabled;
    breaksEnabled = on;
    return previous;
}

// ------------------------------------------------ shell escape

void shellEsc(const char*) {
    WinTextcolor(hWndText, 4);
    TextWinFprintf(stderr, "\nSorry, this version of Kolu does not support shell escapes.");
    WinTextcolor(hWndText, 0);
    errFail();
}

// ------------------------------------------------ floats

// The single-precision bits of x; values beyond the range become infinities explicitly,
// since the conversion of an out-of-range double is not defined.
static std::uint32_t singleBits(double x) {
    float f;
    if (std::isfinite(x) && std::fabs(x) > FLT_MAX) {
        // Half a unit in the last place above FLT_MAX rounds (to even) to infinity.
        bool overflows = std::fabs(x) >= static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        float magnitude = overflows ? HUGE_VALF : FLT_MAX;
        f = x < 0 ? -magnitude : magnitude;
    } else {
        f = static_cast<float>(x);
    }
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

static float singleFromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

#if KOLU_SMALL_MODEL
Cell bfTemp = NIL;

Cell mkFloat(double x) {
    std::uint32_t bits = singleBits(x);
    bfTemp = mkInt(static_cast<Int>(static_cast<std::int16_t>(bits & 0xFFFFu)));
    Cell high = mkInt(static_cast<Int>(static_cast<std::int16_t>(bits >> 16)));
    Cell halves = pair(bfTemp, high);   // bfTemp is read after the collection mkInt may run
    bfTemp = NIL;
    return pair(TAG_FLOAT, halves);
}

float floatOf(Cell c) {
    Cell halves = snd(c);
    std::uint32_t low = static_cast<std::uint16_t>(intOf(fst(halves)));
    std::uint32_t high = static_cast<std::uint16_t>(intOf(snd(halves)));
    return singleFromBits(low | (high << 16));
}
#else
Cell mkFloat(double x) { return pair(TAG_FLOAT, static_cast<Cell>(singleBits(x))); }

float floatOf(Cell c) { return singleFromBits(static_cast<std::uint32_t>(snd(c))); }
#endif

int part1Float(double x) { return static_cast<int>(singleBits(x) & 0xFFFFu); }
int part2Float(double x) { return static_cast<int>(singleBits(x) >> 16); }
float floatFromParts(int low, int high) {
    return singleFromBits((static_cast<std::uint32_t>(low) & 0xFFFFu) | ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}

// The library's "%g" text made the same on every C library: non-finite values spelt
// "inf", "-inf" and "nan" (any sign of a NaN), and exponents with at least two digits but no
// more leading zeros than that (some libraries print three).
static void libraryText(double x, char* text, std::size_t size) {
    if (std::isnan(x)) {
        std::snprintf(text, size, "nan");
        return;
    }
    if (std::isinf(x)) {
        std::snprintf(text, size, "%s", x < 0 ? "-inf" : "inf");
        return;
    }
    std::snprintf(text, size, "%g", x);
    for (char* p = text; *p; p++)
        if (*p == ',') *p = '.';   // a locale's decimal comma
    char* e = std::strpbrk(text, "eE");
    if (e == nullptr) return;
    char* digits = e + 1;
    if (*digits == '+' || *digits == '-') digits++;
    char* first = digits;
    while (first[0] == '0' && std::strlen(first) > 2) first++;
    if (first != digits) std::memmove(digits, first, std::strlen(first) + 1);
}

char* floatToString(double x) {
    static char buffer[64];
    char text[48];
    libraryText(x, text, sizeof text);
    std::size_t cut = std::strcspn(text, "eE.");
    std::size_t n = 0;
    std::memcpy(buffer, text, cut);
    n = cut;
    if (text[cut] != '.') {
        buffer[n++] = '.';
        buffer[n++] = '0';
    }
    std::strcpy(buffer + n, text + cut);
    return buffer;
}

float stringToFloat(const char* s) { return std::strtof(s, nullptr); }

// ------------------------------------------------ control

void machdep(int what) {
    switch (what) {
        case CTRL_RESET:
#if KOLU_SMALL_MODEL
            bfTemp = NIL;
#endif
            normalTerminal();
            if (frontEndHooks.arrowCursor != nullptr) frontEndHooks.arrowCursor();
            break;
        case CTRL_BREAK:
            normalTerminal();
            if (frontEndHooks.arrowCursor != nullptr) frontEndHooks.arrowCursor();
            break;
        case CTRL_EXIT:
            normalTerminal();
            if (frontEndHooks.destroyMainWindow != nullptr) frontEndHooks.destroyMainWindow();
            break;
        case CTRL_MARK:
#if KOLU_SMALL_MODEL
            bfTemp = markExpr(bfTemp);
#endif
            browseStorage(CTRL_MARK);   // an open browser's list
            break;
        default:
            break;
    }
}
