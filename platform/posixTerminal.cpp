// The terminal view on POSIX systems: drawing the console in a terminal, raw keys, terminal modes.
//
// The console buffer has the terminal's size and its rows are the terminal's rows. Output is
// collected in a buffer and written when it fills, before waiting for keys and on a flush; the
// terminal's cursor is tracked so that a positioning sequence is sent only when the console's
// cursor moved elsewhere. The modes are restored on every way out: exit, fatal signals,
// termination and suspension. Characters travel as UTF-8 both ways, whatever the locale.

#include "console/view.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// ------------------------------------------------ state

termios savedModes;                       // the modes the terminal had before the console
termios rawModes;
volatile std::sig_atomic_t rawActive = 0; // the terminal is in the console's modes now
volatile std::sig_atomic_t resumed = 0;   // continued after a suspension: redraw
bool opened = false;

char outBuf[16384];
size_t outLen = 0;

int termX = 1, termY = 1;                 // where the terminal's cursor stands
bool known = false;                       // termX, termY are right (not after the last column)
int termAttr = -1;                        // attribute of the terminal's current rendition
int caretShown = -1;                      // caret visibility sent to the terminal
int caretShape = -1;                      // insert mode the caret's shape was sent for

unsigned char inBytes[512];               // bytes read from the terminal, not yet keys
size_t inCount = 0;

constexpr int escapeWaitMs = 30;          // a lone escape byte is the Escape key after this

// ------------------------------------------------ output

// Writes the collected output; a write that fails ends the session (consoleOutputFailed).
void flushOut() {
    size_t done = 0;
    while (done < outLen) {
        ssize_t n = ::write(STDOUT_FILENO, outBuf + done, outLen - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p = {STDOUT_FILENO, POLLOUT, 0};   // another program left it non-blocking
            ::poll(&p, 1, -1);
        } else {
            int error = n < 0 ? errno : EIO;
            outLen = 0;
            consoleOutputFailed(error);
        }
    }
    outLen = 0;
}

inline void put(char c) {
    if (outLen == sizeof outBuf) flushOut();
    outBuf[outLen++] = c;
}

void put(const char* s) {
    while (*s) put(*s++);
}

void putNumber(int n) {
    char digits[12];
    int k = 0;
    do digits[k++] = char('0' + n % 10); while ((n /= 10) > 0);
    while (k > 0) put(digits[--k]);
}

// Moves the terminal's cursor to column x, row y, with the shortest sequence that is safe.
void moveTo(int x, int y) {
    if (known && termX == x && termY == y) return;
    if (known && x == 1 && y == termY) put('\r');
    else if (known && x == 1 && y == termY + 1) put("\r\n");
    else {
        put("\x1b[");
        putNumber(y);
        put(';');
        putNumber(x);
        put('H');
    }
    termX = x;
    termY = y;
    known = true;
}

// Sets the rendition for an attribute: black on white is the terminal's own colours, so the
// console looks right on dark and light terminals alike.
void rendition(int attr) {
    if (attr == termAttr) return;
    static const char ansi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};   // index -> ANSI
    int fg = attr & 7, bg = (attr >> 4) & 7;
    put("\x1b[0");
    if (attr & 128) put(";1");
    if (fg == 7 && bg == 0) put(";7");
    else {
        if (fg != 0) { put(";3"); put(ansi[fg]); }
        if (bg != 7) { put(";4"); put(ansi[bg]); }
    }
    put('m');
    termAttr = attr;
}

// Writes one cell's character in UTF-8. Control characters (C0, DEL and C1) would act on the
// terminal instead of showing, so they show as "?".
void glyph(unsigned char ch) {
    if (ch < 32 || (ch >= 127 && ch < 160)) {
        put('?');
        return;
    }
    char bytes[2];
    size_t length = encodeUtf8(ch, bytes);
    for (size_t k = 0; k < length; ++k) put(bytes[k]);
}

void placeCaret(TextWindowRecord* w) {
    if (w->caretOn) moveTo(w->cursorX, w->cursorY);
    if (w->caretOn != caretShown) {
        put(w->caretOn ? "\x1b[?25h" : "\x1b[?25l");
        caretShown = w->caretOn;
    }
    if (caretShape == -1 ? w->insertMode == 0 : w->insertMode != caretShape) {
        put(w->insertMode ? "\x1b[0 q" : "\x1b[4 q");   // overwrite: the lower half, an underline
        caretShape = w->insertMode;
    }
}

// Draws the whole buffer again (after the terminal was used by others while suspended).
void redraw(TextWindowRecord* w) {
    termAttr = -1;
    caretShown = caretShape = -1;   // restoring the modes reset the caret too
    rendition(plainAttribute);
    put("\x1b[H\x1b[2J");
    known = false;
    for (int y = 1; y <= w->rows; ++y) {
        known = false;
        moveTo(1, y);
        for (int x = 1; x <= w->columns; ++x) {
            rendition(*attrCell(w, x, y));
            glyph(*charCell(w, x, y));
        }
    }
    known = false;
}

// ------------------------------------------------ modes

void applyRaw() {
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &rawModes) == 0) rawActive = 1;
}

// Restores the saved modes and the terminal's rendition; only async-signal-safe calls.
void restoreFromSignal() {
    if (!rawActive) return;
    static const char reset[] = "\x1b[0m\x1b[?25h\x1b[0 q\r\n";
    ssize_t ignored = ::write(STDOUT_FILENO, reset, sizeof reset - 1);
    (void)ignored;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    rawActive = 0;
}

// Waits up to ms milliseconds for the terminal to have input.
bool inputWithin(int ms) {
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & (POLLIN | POLLHUP));
}

// Reads what the terminal has into inBytes; false at the end of the input.
bool readInput() {
    if (inCount == sizeof inBytes) return true;
    ssize_t n = ::read(STDIN_FILENO, inBytes + inCount, sizeof inBytes - inCount);
    if (n > 0) {
        inCount += size_t(n);
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

// Reads the decimal number at bytes[j] on, advancing j; a number too big for the screen counts
// as the largest one kept, so a reply of any length cannot overflow.
int readNumber(size_t& j) {
    constexpr int largest = 99999;
    int value = 0;
    for (; j < inCount && std::isdigit(inBytes[j]); ++j)
        value = value > (largest - 9) / 10 ? largest : value * 10 + (inBytes[j] - '0');
    return value;
}

// Asks the terminal where its cursor is: true with row and column when it answers in time.
// Bytes typed ahead of the answer stay in inBytes as keys.
bool askCursor(int& row, int& column) {
    static const char ask[] = "\x1b[6n";
    if (::write(STDOUT_FILENO, ask, sizeof ask - 1) != ssize_t(sizeof ask - 1)) return false;
    for (int tries = 0; tries < 20; ++tries) {
        if (!inputWithin(25) || !readInput()) continue;
        for (size_t i = 0; i + 1 < inCount; ++i) {
            if (inBytes[i] != 0x1b || inBytes[i + 1] != '[') continue;
            size_t j = i + 2;
            int r = readNumber(j);
            if (j >= inCount || inBytes[j] != ';') continue;
            ++j;
            int c = readNumber(j);
            if (j >= inCount || inBytes[j] != 'R') continue;
            std::memmove(inBytes + i, inBytes + j + 1, inCount - j - 1);
            inCount -= j + 1 - i;
            row = r;
            column = c;
            return true;
        }
    }
    return false;
}

// ------------------------------------------------ keys

// Queues every complete key in inBytes, up to a Ctrl+C.
void decodeKeys(TextWindowRecord* w, bool final) {
    while (inCount > 0 && !consoleStopPending()) {
        int code;
        size_t used = decodeTerminalKey(inBytes, inCount, final, &code);
        if (used == 0) return;
        std::memmove(inBytes, inBytes + used, inCount - used);
        inCount -= used;
        if (code == key::stop) consoleRequestStop();
        else if (code != 0) queueKey(w, code);
    }
}

// ------------------------------------------------ signals

void onInterrupt(int) { consoleRequestStop(); }

void onFatal(int sig) {
    restoreFromSignal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction a;
    std::memset(&a, 0, sizeof a);
    a.sa_handler = handler;
    sigemptyset(&a.sa_mask);
    a.sa_flags = 0;   // no restart: a blocking read returns, so an interrupt is seen at once
    ::sigaction(sig, &a, nullptr);
}

void onSuspend(int) {
    int savedErrno = errno;
    restoreFromSignal();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(SIGTSTP);
    // Continued.
    install(SIGTSTP, onSuspend);
    applyRaw();
    resumed = 1;
    errno = savedErrno;
}

void onContinue(int) {
    int savedErrno = errno;
    if (opened && !rawActive) applyRaw();
    resumed = 1;
    errno = savedErrno;
}

}  // namespace

// ------------------------------------------------ the view's routines

bool termOpen(int& rows, int& columns, int& startRow) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
    if (::tcgetattr(STDIN_FILENO, &savedModes) != 0) return false;
    winsize size;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
    rawModes = savedModes;
    rawModes.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
    rawModes.c_oflag &= ~tcflag_t(OPOST);
    rawModes.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
    rawModes.c_cflag |= CS8;
    // Ctrl+C reaches the console as a key (the Stop key); Ctrl+Z still suspends.
    rawModes.c_cc[VINTR] = _POSIX_VDISABLE;
    rawModes.c_cc[VQUIT] = _POSIX_VDISABLE;
    rawModes.c_cc[VMIN] = 1;
    rawModes.c_cc[VTIME] = 0;
    applyRaw();
    if (!rawActive) return false;
    opened = true;

    // Start on a fresh line where the terminal's cursor is, not on a cleared screen.
    int row = 0, column = 0;
    if (askCursor(row, column) && row >= 1) {
        if (row > rows) row = rows;
        if (column > 1) {
            put("\r\n");
            if (row < rows) ++row;
        }
    } else {
        row = rows;
        put("\x1b[");
        putNumber(rows);
        put(";1H\n");
    }
    termX = 1;
    termY = row;
    known = true;
    startRow = row;
    flushOut();
    return true;
}


void termHandOver(TextWindowRecord* w) {
    if (!opened || !rawActive) return;
    rendition(plainAttribute);
    moveTo(w->cursorX, w->cursorY);
    if (w->cursorX != 1) put("\r\n");
    put("\x1b[?25h");
    if (caretShape == 0) put("\x1b[0 q");
    flushOut();
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
    rawActive = 0;
}

void termClose(TextWindowRecord* w) {
    termHandOver(w);
    opened = false;
}

void termTakeBack(TextWindowRecord* w) {
    if (!opened) return;
    applyRaw();
    redraw(w);
    termFlush(w);
}

void termAbandon() {
    outLen = 0;
    if (rawActive) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    rawActive = 0;
    opened = false;
}

void termCell(TextWindowRecord* w, int x, int y, unsigned char ch, unsigned char attr) {
    if (!(known && termX == x && termY == y)) moveTo(x, y);
    if (attr != termAttr) rendition(attr);
    glyph(ch);
    if (++termX > w->columns) known = false;   // the terminal's own wrap is left pending
}

void termScrolled(TextWindowRecord* w) {
    moveTo(1, w->rows);
    rendition(currentAttribute(w));   // the new row takes the current background, as in the buffer
    put('\n');
}

void termCleared(TextWindowRecord* w) {
    rendition(plainAttribute);
    put("\x1b[H\x1b[2J");
    termX = termY = 1;
    known = true;
}

void termClearedToEol(TextWindowRecord* w, int x, int y, unsigned char attr) {
    moveTo(x, y);
    rendition(attr);
    put("\x1b[K");
}

void termFlush(TextWindowRecord* w) {
    if (!opened) return;
    placeCaret(w);
    flushOut();
}

// Keys typed after a Ctrl+C stay unread until the Stop has run, so the order of keys and Stop
// is kept.
void termPump(TextWindowRecord* w, bool wait) {
    if (!opened) return;
    if (resumed) {
        resumed = 0;
        redraw(w);
    }
    if (wait) termFlush(w);
    else if (outLen > 0) flushOut();
    int before = w->keyCount;
    if (inCount > 0 && !consoleStopPending()) decodeKeys(w, false);   // left behind by a Stop
    for (;;) {
        if (w->keyCount > before || consoleStopPending() || resumed) break;
        if (!inputWithin(wait ? -1 : 0)) {
            if (!wait) break;
            continue;   // a signal: look at the flags again
        }
        if (!readInput()) {
            w->inputEnded = true;   // the terminal hung up
            break;
        }
        decodeKeys(w, false);
        if (inCount > 0 && !consoleStopPending()) {
            // The bytes end inside a sequence: give the rest a moment to arrive.
            if (inputWithin(escapeWaitMs) && readInput()) decodeKeys(w, false);
            if (inCount > 0 && !consoleStopPending()) decodeKeys(w, true);
        }
        if (!wait) break;
    }
    if (resumed) {
        resumed = 0;
        redraw(w);
        termFlush(w);
    }
}

void platformInstallSignals(bool terminal) {
    install(SIGINT, onInterrupt);
    if (!terminal) return;
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        install(sig, onFatal);
    install(SIGTSTP, onSuspend);
    install(SIGCONT, onContinue);
}
