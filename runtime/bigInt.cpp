// Arbitrary-precision integers: construction, conversion, arithmetic, output and their primitives.
//
// Rooting: every routine that allocates more than one cell keeps its partial result reachable
// from bigAccumulator or bigRemainder, or builds lists front-first so that each allocation
// holds the list so far as its own component. Operands are the caller's to keep reachable.
#include "runtime/bigInt.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "console/console.h"
#include "runtime/gc.h"
#include "runtime/machine.h"
#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "toplevel/machdep.h"
#include "typecheck/wellKnown.h"

Cell bigAccumulator = NIL;
Cell bigRemainder = NIL;

// ---------------------------------------------------------------- digits

namespace {

constexpr int base = model::bigBase;
using Wide = std::int64_t;   // the long division's products and estimates

inline Cell mkDigit(long d) {
    assert(d >= 0 && d < base);
    return static_cast<Cell>(MIN_SMALL_INT + d);
}
inline int digitOf(Cell c) {
    assert(c >= MIN_SMALL_INT && c - MIN_SMALL_INT < base);
    return static_cast<int>(c - MIN_SMALL_INT);
}
inline int digit(Cell link) { return digitOf(fst(link)); }
inline bool isNegative(Cell n) { return n != SPEC_BIG_ZERO && fst(n) == TAG_BIG_NEGATIVE; }
inline Cell digitsOf(Cell n) { return n == SPEC_BIG_ZERO ? NIL : snd(n); }
inline Cell otherSign(Cell sign) { return sign == TAG_BIG_POSITIVE ? TAG_BIG_NEGATIVE : TAG_BIG_POSITIVE; }

// Lets a window command or the break run during long arithmetic.
inline void pumpMessages() { WinKbhit(hWndText); }

// Appends digit d after link last (the sign cell or the last digit so far), which the
// accumulator keeps reachable; returns the new last link.
Cell appendDigit(Cell last, long d) {
    Cell link = pair(mkDigit(d), NIL);
    snd(last) = link;
    return link;
}

// The Integer of sign and the magnitude m, built under bigAccumulator.
Cell bigFromMagnitude(Cell sign, std::uint64_t m) {
    if (m == 0) return SPEC_BIG_ZERO;
    bigAccumulator = pair(sign, NIL);
    Cell last = bigAccumulator;
    for (; m > 0; m /= base) last = appendDigit(last, static_cast<long>(m % base));
    return bigAccumulator;
}

// Multiplies the digits of n (being built, reachable from a root) by 2^k in place.
void shiftLeftInPlace(Cell n, int k) {
    constexpr int step = 13;   // 2^13 times a digit plus the carry fits comfortably in a long
    while (k > 0) {
        int s = k < step ? k : step;
        k -= s;
        long carry = 0;
        Cell last = n;
        for (Cell ds = snd(n); ds != NIL; ds = snd(ds)) {
            carry += static_cast<long>(digit(ds)) << s;
            fst(ds) = mkDigit(carry % base);
            carry /= base;
            last = ds;
        }
        for (; carry > 0; carry /= base) last = appendDigit(last, carry % base);
    }
}

// Reverses a list in place, returning the new head.
Cell reverseInPlace(Cell xs) { return revOnto(xs, NIL); }

// A copy of the digit list xs in reverse order; each cell holds the list so far while it is made.
Cell reversedCopy(Cell xs) {
    Cell r = NIL;
    for (; xs != NIL; xs = snd(xs)) r = pair(fst(xs), r);
    return r;
}

}  // namespace

// ---------------------------------------------------------------- conversions

Cell bigInt(int n) {
    // The magnitude as an unsigned value, so that the smallest int works.
    std::uint64_t m = n < 0 ? 0u - static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) : static_cast<std::uint64_t>(n);
    return bigFromMagnitude(n < 0 ? TAG_BIG_NEGATIVE : TAG_BIG_POSITIVE, m);
}

// Exact for every finite value: the integral part is a 53-bit integer times a power of two.
Cell bigDouble(double x) {
    assert(std::isfinite(x));
    if (!std::isfinite(x)) return SPEC_BIG_ZERO;   // callers never pass one; nothing sound to give
    Cell sign = x >= 0 ? TAG_BIG_POSITIVE : TAG_BIG_NEGATIVE;
    double m = std::floor(std::fabs(x));
    if (m < 18446744073709551616.0) return bigFromMagnitude(sign, static_cast<std::uint64_t>(m));
    int e;
    double f = std::frexp(m, &e);   // m = f * 2^e, f in [0.5, 1)
    Cell n = bigFromMagnitude(sign, static_cast<std::uint64_t>(std::ldexp(f, 53)));
    shiftLeftInPlace(n, e - 53);
    return n;
}

Cell bigStr(const char* s) {
    bool negative = *s == '-';
    if (negative) s++;
    int count = 0;
    while (s[count] != '\0') count++;
    Cell digits = NIL;
    int group = count % model::bigBaseDigits;
    if (group == 0) group = model::bigBaseDigits;
    while (*s != '\0') {
        int d = 0;
        for (int i = 0; i < group; i++, s++) {
            assert(*s >= '0' && *s <= '9');
            d = d * 10 + (*s - '0');
        }
        group = model::bigBaseDigits;
        if (d != 0 || digits != NIL) digits = pair(mkDigit(d), digits);
    }
    if (digits == NIL) return SPEC_BIG_ZERO;
    return pair(negative ? TAG_BIG_NEGATIVE : TAG_BIG_POSITIVE, digits);
}

Cell bigShift(Cell n, int d, int base_) {
    assert(d >= 0 && d < base_);
    if (n == SPEC_BIG_ZERO) return d == 0 ? n : pair(TAG_BIG_POSITIVE, pair(mkDigit(d), NIL));
    assert(fst(n) == TAG_BIG_POSITIVE);
    long carry = d;
    Cell last = n;
    for (Cell ds = snd(n); ds != NIL; ds = snd(ds)) {
        carry += static_cast<long>(base_) * digit(ds);
        fst(ds) = mkDigit(carry % base);
        carry /= base;
        last = ds;
    }
    for (; carry > 0; carry /= base) last = appendDigit(last, carry % base);
    return n;
}

// Digits are added from the least significant while the sum stays within the largest Int, so
// the smallest Int (one beyond it in magnitude) does not fit.
Cell bigToInt(Cell n) {
    if (n == SPEC_BIG_ZERO) return mkInt(0);
    Cell ds = snd(n);
    long value = digit(ds);
    long scale = 1;
    for (ds = snd(ds); ds != NIL; ds = snd(ds)) {
        if (scale > model::maxInt / base) return 0;
        scale *= base;
        long d = digit(ds);
        if ((model::maxInt - value) / scale < d) return 0;
        value += scale * d;
    }
    return mkInt(static_cast<Int>(isNegative(n) ? -value : value));
}

// Zero digits add nothing, so a scale grown to infinity never meets one (no 0 times infinity).
double bigToDouble(Cell n) {
    double sum = 0, scale = 1;
    for (Cell ds = digitsOf(n); ds != NIL; ds = snd(ds)) {
        if (int d = digit(ds)) sum += d * scale;
        scale *= base;
    }
    return isNegative(n) ? -sum : sum;
}

Cell bigToFloat(Cell n) { return mkFloat(bigToDouble(n)); }

Cell bigNeg(Cell n) {
    if (n == SPEC_BIG_ZERO) return n;
    return pair(otherSign(fst(n)), snd(n));
}

// By sign first, then by magnitude, reversed for two negatives.
int bigCmp(Cell a, Cell b) {
    if (a == SPEC_BIG_ZERO) return b == SPEC_BIG_ZERO ? 0 : isNegative(b) ? 1 : -1;
    if (b == SPEC_BIG_ZERO) return isNegative(a) ? -1 : 1;
    if (isNegative(a) != isNegative(b)) return isNegative(a) ? -1 : 1;
    return isNegative(a) ? magnitudeCompare(snd(b), snd(a)) : magnitudeCompare(snd(a), snd(b));
}

// Built from the last character to the first; the list so far waits on the control stack,
// since a window command may collect while the messages are pumped.
Cell bigOut(Cell n, Cell rest, bool parens) {
    push(rest);
    auto put = [](int c) {
        Cell link = ap(consChar(c), top());
        top() = link;
    };
    if (n == SPEC_BIG_ZERO) {
        put('0');
        return pop();
    }
    bool negative = isNegative(n);
    if (parens && negative) put(')');
    Cell ds = snd(n);
    for (; snd(ds) != NIL; ds = snd(ds)) {
        int d = digit(ds);
        for (int i = 0; i < model::bigBaseDigits; i++, d /= 10) put('0' + d % 10);
        pumpMessages();
    }
    for (int d = digit(ds); d > 0; d /= 10) put('0' + d % 10);
    if (negative) put('-');
    if (parens && negative) put('(');
    return pop();
}

// ---------------------------------------------------------------- magnitudes

// One walk from the least significant digit: the longer list is larger, and lists of equal
// length differ where their most significant different digits do.
int magnitudeCompare(Cell x, Cell y) {
    int r = 0;
    for (; x != NIL && y != NIL; x = snd(x), y = snd(y)) {
        int dx = digit(x), dy = digit(y);
        if (dx != dy) r = dx > dy ? 1 : -1;
    }
    if (x != NIL) return 1;
    if (y != NIL) return -1;
    return r;
}

// Shares the unchanged upper part of the longer list once the carry is gone.
Cell magnitudeAdd(Cell sign, Cell x, Cell y) {
    bigAccumulator = pair(sign, NIL);
    Cell last = bigAccumulator;
    long carry = 0;
    for (; x != NIL && y != NIL; x = snd(x), y = snd(y)) {
        long s = digit(x) + digit(y) + carry;
        carry = s >= base;
        last = appendDigit(last, carry ? s - base : s);
        pumpMessages();
    }
    Cell more = x != NIL ? x : y;
    for (; more != NIL && carry; more = snd(more)) {
        long s = digit(more) + carry;
        carry = s >= base;
        last = appendDigit(last, carry ? s - base : s);
        pumpMessages();
    }
    if (more != NIL) snd(last) = more;
    else if (carry) appendDigit(last, 1);
    return bigAccumulator;
}

// Zero digits are held back until a non-zero one follows, so no leading zero remains; the
// upper part of the larger list is shared once the borrow is gone.
Cell magnitudeSubtract(Cell x, Cell y) {
    int r = magnitudeCompare(x, y);
    if (r == 0) return SPEC_BIG_ZERO;
    if (r < 0) std::swap(x, y);
    bigAccumulator = pair(r > 0 ? TAG_BIG_POSITIVE : TAG_BIG_NEGATIVE, NIL);
    Cell last = bigAccumulator;
    int zeros = 0;
    long borrow = 0;
    auto put = [&](long s) {
        borrow = s < 0;
        long d = s + base * borrow;
        if (d == 0) {
            zeros++;
            return;
        }
        for (; zeros > 0; zeros--) last = appendDigit(last, 0);
        last = appendDigit(last, d);
    };
    for (; y != NIL; x = snd(x), y = snd(y)) {
        put(digit(x) - digit(y) - borrow);
        pumpMessages();
    }
    for (; x != NIL && borrow; x = snd(x)) {
        put(digit(x) - 1);
        pumpMessages();
    }
    if (x != NIL) {
        for (; zeros > 0; zeros--) last = appendDigit(last, 0);
        snd(last) = x;
    }
    return bigAccumulator;
}

namespace {

// Divides a digit chain, most significant first, by a divisor below the base, in place: its
// cells become the quotient, least significant first and without leading zeros (the cells
// of those are dropped); the remainder goes to r.
static Cell divideChainInPlace(Cell msFirst, Wide w, Wide& r) {
    Cell quotient = NIL;
    r = 0;
    while (msFirst != NIL) {
        Cell link = msFirst;
        msFirst = snd(msFirst);
        r = r * base + digit(link);
        Wide q = r / w;
        r %= w;
        if (q != 0 || quotient != NIL) {
            fst(link) = mkDigit(q);
            snd(link) = quotient;
            quotient = link;
        }
    }
    return quotient;
}

// Division by a one-digit divisor w: one pass over a most-significant-first copy of u whose
// cells become the quotient's. The remainder cell is made first and kept in bigRemainder.
Cell divideByDigit(Cell u, long w) {
    bigRemainder = pair(mkDigit(0), NIL);
    Cell msFirst = reversedCopy(u);
    Wide r = 0;
    Cell quotient = divideChainInPlace(msFirst, w, r);
    if (r == 0) bigRemainder = NIL;
    else fst(bigRemainder) = mkDigit(r);
    return quotient;
}

// Multiplies the digits of the list xs (least significant first) by h in place; returns the
// carry out of the top.
long scaleInPlace(Cell xs, long h) {
    long carry = 0;
    for (; xs != NIL; xs = snd(xs)) {
        carry += h * digit(xs);
        fst(xs) = mkDigit(carry % base);
        carry /= base;
    }
    return carry;
}

}  // namespace

// Long division on copies of both lists, allocating nothing once they exist: the copy of v
// waits in bigRemainder while u is copied; the window of the remainder is a list of n + 1
// cells, least significant first, that takes each waiting digit's cell at its bottom and
// gives its emptied top cell to the quotient.
Cell magnitudeDivide(Cell u, Cell v) {
    assert(v != NIL);
    if (snd(v) == NIL) return divideByDigit(u, digit(v));
    int n = length(v);
    int m = length(u);
    if (m < n) {
        bigRemainder = u;
        return NIL;
    }

    // Copies, least significant first; u's has a new top digit 0.
    bigRemainder = reverseInPlace(reversedCopy(v));
    Cell work = reverseInPlace(pair(mkDigit(0), reversedCopy(u)));
    Cell vs = bigRemainder;

    // Normalisation, so that the estimates below are at most two too large.
    Cell vTop = vs;
    while (snd(snd(vTop)) != NIL) vTop = snd(vTop);   // v's second most significant digit
    Wide h = base / (digit(snd(vTop)) + 1);
    if (h != 1) {
        Wide c = scaleInPlace(vs, h);
        assert(c == 0);
        c = scaleInPlace(work, h);
        assert(c == 0);
        (void)c;
    }
    Wide b1 = digit(snd(vTop)), b2 = digit(vTop);

    // Split: the window is the top n cells, the others wait most significant first.
    Cell waiting = NIL;
    for (int k = m + 1 - n; k > 0; k--) {
        Cell next = snd(work);
        snd(work) = waiting;
        waiting = work;
        work = next;
    }
    Cell window = work;

    // A window command run while the messages are pumped may collect: the lists held only
    // in locals from here on must survive it.
    ConsGCScope scan(1);
    Cell quotient = NIL;
    while (waiting != NIL) {
        Cell joining = waiting;
        waiting = snd(waiting);
        snd(joining) = window;
        window = joining;

        // The window's three most significant cells, and the one below its top.
        Cell c3 = window;
        for (int k = n - 2; k > 0; k--) c3 = snd(c3);
        Cell c2 = snd(c3), c1 = snd(c2);
        Wide a1 = digit(c1), a2 = digit(c2), a3 = digit(c3);

        Wide q = a1 == b1 ? base - 1 : (a1 * base + a2) / b1;
        while ((a1 * base + a2 - q * b1) * base + a3 < b2 * q) q--;

        Wide borrow = 0;
        Cell w = window;
        for (Cell d = vs; d != NIL; d = snd(d), w = snd(w)) {
            Wide s = digit(w) - q * digit(d) - borrow;
            borrow = 0;
            if (s < 0) {
                borrow = (-s + base - 1) / base;
                s += borrow * base;
            }
            fst(w) = mkDigit(s);
        }
        assert(w == c1);
        if (a1 < borrow) {
            q--;
            Wide carry = 0;
            w = window;
            for (Cell d = vs; d != NIL; d = snd(d), w = snd(w)) {
                Wide s = digit(w) + digit(d) + carry;
                carry = s >= base;
                fst(w) = mkDigit(carry ? s - base : s);
            }
            assert(a1 - borrow + carry == 0);
        } else {
            assert(a1 == borrow);
        }

        // The top cell is 0 now: it leaves the window and carries q.
        snd(c2) = NIL;
        if (q != 0 || quotient != NIL) {
            fst(c1) = mkDigit(q);
            snd(c1) = quotient;
            quotient = c1;
        }
        pumpMessages();
    }

    // The remainder is the window divided by h, most significant first; leading zeros go.
    Cell msFirst = reverseInPlace(window);
    Wide r = 0;
    bigRemainder = divideChainInPlace(msFirst, h, r);
    assert(r == 0);
    return quotient;
}

// ---------------------------------------------------------------- integer arithmetic

bool integerIsEven(Cell n) { return n == SPEC_BIG_ZERO || digit(snd(n)) % 2 == 0; }

Cell integerAdd(Cell a, Cell b) {
    if (a == SPEC_BIG_ZERO) return b;
    if (b == SPEC_BIG_ZERO) return a;
    if (fst(a) == fst(b)) return magnitudeAdd(fst(a), snd(a), snd(b));
    return isNegative(a) ? magnitudeSubtract(snd(b), snd(a)) : magnitudeSubtract(snd(a), snd(b));
}

Cell integerSubtract(Cell a, Cell b) {
    if (a == SPEC_BIG_ZERO) return bigNeg(b);
    if (b == SPEC_BIG_ZERO) return a;
    if (fst(a) != fst(b)) return magnitudeAdd(fst(a), snd(a), snd(b));
    return isNegative(a) ? magnitudeSubtract(snd(b), snd(a)) : magnitudeSubtract(snd(a), snd(b));
}

// Schoolbook product; the row for b's digit j starts at the result's position j, which a
// cursor reaches by one step per row.
Cell integerMultiply(Cell a, Cell b) {
    if (a == SPEC_BIG_ZERO || b == SPEC_BIG_ZERO) return SPEC_BIG_ZERO;
    bigAccumulator = pair(fst(a) == fst(b) ? TAG_BIG_POSITIVE : TAG_BIG_NEGATIVE, NIL);
    Cell rowBefore = bigAccumulator;   // the link before the result's position j
    for (Cell ys = snd(b); ys != NIL; ys = snd(ys)) {
        long y = digit(ys);
        long carry = 0;
        Cell before = rowBefore;
        for (Cell xs = snd(a); xs != NIL; xs = snd(xs)) {
            Cell at = snd(before);
            if (at == NIL) at = appendDigit(before, 0);
            carry += y * digit(xs) + digit(at);
            fst(at) = mkDigit(carry % base);
            carry /= base;
            before = at;
        }
        if (carry != 0) {
            assert(snd(before) == NIL);
            appendDigit(before, carry);
        }
        rowBefore = snd(rowBefore);
        pumpMessages();
    }
    return bigAccumulator;
}

// The quotient waits in bigAccumulator and the remainder in bigRemainder while the pair is made.
Cell integerQuotRem(Cell a, Cell b) {
    if (b == SPEC_BIG_ZERO) return 0;
    bigAccumulator = bigRemainder = SPEC_BIG_ZERO;
    if (a != SPEC_BIG_ZERO) {
        Cell qs = magnitudeDivide(snd(a), snd(b));
        if (qs != NIL) bigAccumulator = pair(fst(a) == fst(b) ? TAG_BIG_POSITIVE : TAG_BIG_NEGATIVE, qs);
        bigRemainder = bigRemainder == NIL ? static_cast<Cell>(SPEC_BIG_ZERO) : pair(fst(a), bigRemainder);
    }
    Cell half = ap(mkTuple(2), bigAccumulator);
    Cell result = ap(half, bigRemainder);
    bigRemainder = NIL;
    return result;
}

// ---------------------------------------------------------------- primitives

namespace {

// Evaluates argument k of the frame at b, which must be an Integer; stores it back in its
// slot so that it stays reachable.
Cell integerArg(int b, int k) {
    eval(primArg(b, k));
    if (whnfArgs != 0 || !isBignum(whnfHead)) evalFails(b);
    primArg(b, k) = whnfHead;
    return whnfHead;
}

Int intArg(int b, int k) {
    eval(primArg(b, k));
    if (whnfArgs != 0 || !isInt(whnfHead)) evalFails(b);
    return whnfInt;
}

// The root becomes an indirection to r; the accumulator is let go.
void integerResult(int b, Cell r) {
    updateRoot(b, r);
    bigAccumulator = NIL;
}

using Binary = Cell (*)(Cell, Cell);

void binary(int b, Binary f) {
    Cell x = integerArg(b, 2);
    Cell y = integerArg(b, 1);
    integerResult(b, f(x, y));
}

}  // namespace

void primIntToInteger(int b) { integerResult(b, bigInt(intArg(b, 1))); }

void primIntegerToInt(int b) {
    Cell n = bigToInt(integerArg(b, 1));
    if (n == 0) evalFails(b);
    updateRoot(b, n);
}

void primIntegerToFloat(int b) { updateRoot(b, bigToFloat(integerArg(b, 1))); }
void primNegInteger(int b) { updateRoot(b, bigNeg(integerArg(b, 1))); }
void primEvenInteger(int b) { updateRoot(b, integerIsEven(integerArg(b, 1)) ? nameTrue : nameFalse); }
void primPlusInteger(int b) { binary(b, integerAdd); }
void primMinusInteger(int b) { binary(b, integerSubtract); }
void primMulInteger(int b) { binary(b, integerMultiply); }

void primQrmInteger(int b) {
    Cell x = integerArg(b, 2);
    Cell y = integerArg(b, 1);
    if (y == SPEC_BIG_ZERO) evalFails(b);
    Cell qr = integerQuotRem(x, y);
    updateRootApplication(b, fst(qr), snd(qr));
    bigAccumulator = NIL;
}

void primEqInteger(int b) {
    Cell x = integerArg(b, 2);
    Cell y = integerArg(b, 1);
    updateRoot(b, bigCmp(x, y) == 0 ? nameTrue : nameFalse);
    bigAccumulator = NIL;
}

void primCmpInteger(int b) {
    Cell x = integerArg(b, 2);
    Cell y = integerArg(b, 1);
    int c = bigCmp(x, y);
    updateRoot(b, c < 0 ? nameLT : c > 0 ? nameGT : nameEQ);
    bigAccumulator = NIL;
}

// ---------------------------------------------------------------- control

void bigIntegers(int what) {
    switch (what) {
        case CTRL_MARK:
            bigAccumulator = markExpr(bigAccumulator);
            bigRemainder = markExpr(bigRemainder);
            break;
        case CTRL_RESET:
        case CTRL_INSTALL:
            bigAccumulator = NIL;
            bigRemainder = NIL;
            break;
        default: break;
    }
}
