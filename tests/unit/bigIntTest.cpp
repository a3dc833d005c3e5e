// Tests of big integers: digit lists in each base, conversions, output, arithmetic against a decimal oracle, primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/bigInt.h"
#include "tests/unit/numbersSupport.h"

namespace {

// Checks Integer arithmetic by turning results into decimal text and comparing them with fixed
// tables or with a second, slow implementation on decimal strings. Operands start as decimal text,
// become cells kept on the control stack, go through one operation and are read back as text. The
// oracle helpers work on unsigned magnitudes, and Signed adds the sign rules on top of them. The
// fixture's operate joins these steps for two operands, checks the shape of the result and then
// restores the stack height, so it can run thousands of times in a loop.
constexpr int B = model::bigBase;
const std::string MIN = std::to_string(model::minInt), MAX = std::to_string(model::maxInt);
// The sum is formed in long long, because adding one to the largest Int could overflow in the
// narrower type.
const std::string BEYOND = std::to_string(static_cast<long long>(model::maxInt) + 1);

// ---------------------------------------------------------------- decimal oracle
// Signed decimal strings ("-" then digits without leading zeros; "0" for zero), computed
// digit by digit the way it is done on paper.

std::string stripped(const std::string& s) {
    // A text of zeros only, or an empty one, has no position to find and becomes "0"; "007"
    // becomes "7". The other magnitude helpers rely on this single form for each value.
    std::size_t i = s.find_first_not_of('0');
    return i == std::string::npos ? "0" : s.substr(i);
}

// Both operands must be free of leading zeros, since the longer one is taken as larger without
// looking at its digits. For equal lengths the order of the characters is the numeric order;
// without the length test "9" would rank above "10".
int compareMagnitudes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
    std::string r;
    int carry = 0;
    // A carry left after both operands are used up keeps the loop going for one more digit: "99" +
    // "1" writes 0, 0 and then 1, giving "100".
    for (std::size_t i = 0; i < a.size() || i < b.size() || carry; i++) {
        int s = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        r.insert(r.begin(), static_cast<char>('0' + s % 10));
        carry = s / 10;
    }
    return stripped(r);
}

// The loop covers only the digits of a and drops a borrow left at the end, hence the precondition.
// For "100" - "1" the digits come out as 9, 9, 0, and stripping "099" gives "99".
std::string subtractMagnitudes(const std::string& a, const std::string& b) {   // a >= b
    std::string r;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); i++) {
        int s = a[a.size() - 1 - i] - '0' - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        // A negative digit borrows one from the next place, and the same flag adds the ten back
        // below: 0 - 1 gives -1, so 9 is written and 1 is borrowed.
        borrow = s < 0;
        r.insert(r.begin(), static_cast<char>('0' + s + 10 * borrow));
    }
    return stripped(r);
}

std::string multiplyMagnitudes(const std::string& a, const std::string& b) {
    // A product has at most as many digits as both factors together. Column i + j + 1 leaves r[0]
    // free for the last carry, and the columns hold raw sums until the next loop.
    std::vector<int> r(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); i++)
        for (std::size_t j = 0; j < b.size(); j++) r[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    // Carries move from the right, so a column is final once its own carry has gone left. For 12 *
    // 34 the columns 0, 3, 10, 8 become 0, 4, 0, 8, which is "408" after stripping.
    for (std::size_t k = r.size() - 1; k > 0; k--) {
        r[k - 1] += r[k] / 10;
        r[k] %= 10;
    }
    std::string s;
    for (int d : r) s += static_cast<char>('0' + d);
    return stripped(s);
}

// Long division brings down one digit of a at a time and counts how often b can be subtracted.
// "100" by "7" gives the digits 0, 1, 4 and the remainder 2. The divisor must not be "0", because
// subtracting it would never make r smaller and the inner loop would not end.
std::pair<std::string, std::string> divideMagnitudes(const std::string& a, const std::string& b) {
    std::string q, r = "0";
    for (char c : a) {
        r = stripped(r + c);
        int d = 0;
        // Before the new digit was appended r was below b, so it is now below ten times b. The
        // count d therefore stays a single digit from 0 to 9.
        while (compareMagnitudes(r, b) >= 0) {
            r = subtractMagnitudes(r, b);
            d++;
        }
        q += static_cast<char>('0' + d);
    }
    return {stripped(q), r};
}

// A sign and a stripped magnitude, with zero always non-negative, so that equal values have equal
// texts. The magnitude's initialiser reads negative, so negative has to stay the first member.
struct Signed {
    bool negative;
    std::string magnitude;
    explicit Signed(const std::string& s)
        : negative(s[0] == '-'), magnitude(stripped(negative ? s.substr(1) : s)) {
        // "-0" reads its minus sign first and loses it here, once the magnitude is known to be
        // zero.
        if (magnitude == "0") negative = false;
    }
    // Takes a magnitude that is already stripped: the test for zero compares with "0" exactly, and
    // "00" would keep its sign.
    Signed(bool n, const std::string& m) : negative(n && m != "0"), magnitude(m) {}
    std::string text() const { return (negative ? "-" : "") + magnitude; }
};

std::string oracleAdd(const std::string& x, const std::string& y) {
    Signed a(x), b(y);
    if (a.negative == b.negative) return Signed(a.negative, addMagnitudes(a.magnitude, b.magnitude)).text();
    // With opposite signs the smaller magnitude is taken from the larger, whose sign wins: "-5" +
    // "3" subtracts 3 from 5 and gives "-2". This order also meets the precondition of
    // subtractMagnitudes.
    int c = compareMagnitudes(a.magnitude, b.magnitude);
    if (c == 0) return "0";
    return c > 0 ? Signed(a.negative, subtractMagnitudes(a.magnitude, b.magnitude)).text()
                 : Signed(b.negative, subtractMagnitudes(b.magnitude, a.magnitude)).text();
}

// Adds the negated y. When y is zero the constructor drops the flipped sign, so no "-0" reaches
// the addition.
std::string oracleSubtract(const std::string& x, const std::string& y) {
    Signed b(y);
    return oracleAdd(x, Signed(!b.negative, b.magnitude).text());
}

std::string oracleMultiply(const std::string& x, const std::string& y) {
    Signed a(x), b(y);
    return Signed(a.negative != b.negative, multiplyMagnitudes(a.magnitude, b.magnitude)).text();
}

// The quotient is rounded toward zero and the remainder takes the dividend's sign: -7 by 2 gives
// (-3, -1), and 7 by -2 gives (-3, 1). The caller must pass a nonzero y.
std::string oracleQuotRem(const std::string& x, const std::string& y) {
    Signed a(x), b(y);
    auto [q, r] = divideMagnitudes(a.magnitude, b.magnitude);
    return "(" + Signed(a.negative != b.negative, q).text() + ", " + Signed(a.negative, r).text() + ")";
}

// ---------------------------------------------------------------- fixture

class BigInts : public NumberTest {
protected:
    // n on the control stack, so that it outlives the allocations that follow.
    static Cell kept(Cell n) {
        // The entry stays until someone lowers sp: operate does so for its own operands and
        // results, while tests that call this directly leave theirs on the stack.
        push(n);
        return n;
    }
    static Cell big(const std::string& decimal) { return kept(bigStr(decimal.c_str())); }

    static std::vector<int> digitsOf(Cell n) {
        std::vector<int> ds;
        // Zero is a special cell without a digit list, so it must be caught before snd is
        // followed. For other values fst holds the sign and snd the list, least significant digit
        // first, each digit stored with an offset of MIN_SMALL_INT.
        if (n != SPEC_BIG_ZERO)
            for (Cell l = snd(n); l != NIL; l = snd(l)) ds.push_back(fst(l) - MIN_SMALL_INT);
        return ds;
    }

    // Zero is the special cell; any other Integer has a sign cell and digits below the base,
    // the most significant not 0.
    static bool wellFormed(Cell n) {
        if (n == SPEC_BIG_ZERO) return true;
        // The sign cell is checked before digitsOf walks the list, so a cell of another kind is
        // rejected without being read as digits.
        if (!isTagged(n, TAG_BIG_POSITIVE) && !isTagged(n, TAG_BIG_NEGATIVE)) return false;
        std::vector<int> ds = digitsOf(n);
        // The list runs upward from the lowest digit, so back() is the most significant one. A
        // zero there would give the same number a second representation.
        if (ds.empty() || ds.back() == 0) return false;
        for (int d : ds)
            if (d < 0 || d >= B) return false;
        return true;
    }

    // The result of an operation on two decimal operands, as decimal text (a quotient and
    // remainder as a pair), checking that it is well formed.
    static std::string operate(const std::string& x, const char* op, const std::string& y) {
        int height = sp;
        Cell a = big(x), b = big(y);
        std::string op_ = op, text;
        if (op_ == "qr") {
            Cell qr = integerQuotRem(a, b);
            // A zero divisor is reported by a result of 0 instead of a pair, and the tables expect
            // "none" for it.
            if (qr == 0) {
                text = "none";
            } else {
                kept(qr);
                // The pair is a tuple constructor applied to two arguments, so the quotient is the
                // argument of the inner application and the remainder that of the outer one.
                // Keeping qr on the stack keeps both reachable while their texts are built.
                Cell q = snd(fst(qr)), r = snd(qr);
                EXPECT_EQ(fst(fst(qr)), mkTuple(2));
                EXPECT_TRUE(wellFormed(q) && wellFormed(r)) << x << " qr " << y;
                text = "(" + decimal(q) + ", " + decimal(r) + ")";
            }
        } else {
            Cell r = op_ == "+" ? integerAdd(a, b) : op_ == "-" ? integerSubtract(a, b) : integerMultiply(a, b);
            kept(r);
            EXPECT_TRUE(wellFormed(r)) << x << " " << op << " " << y;
            text = decimal(r);
        }
        // The result is a C++ string by now, so no cell is needed any more. The operands and the
        // result are released together by going back to the height saved on entry.
        bigAccumulator = NIL;
        sp = height;
        return text;
    }
};

// ---------------------------------------------------------------- representation

TEST_F(BigInts, DecimalTextsBecomeDigitListsInTheModelsBase) {
    // Holds the expected digits for both bases, as the model is chosen at build time.
    // "12345678901" splits from the right into 8901, 4567, 123 in base 10000 and into 01, 89, 67,
    // 45, 23, 1 in base 100.
    struct Case {
        const char* text;
        std::vector<int> full, small;   // least significant first
        bool negative;
    } cases[] = {
        {"0", {}, {}, false},
        {"-0", {}, {}, false},
        {"0000", {}, {}, false},
        {"7", {7}, {7}, false},
        {"9999", {9999}, {99, 99}, false},
        {"10000", {0, 1}, {0, 0, 1}, false},
        {"-10000", {0, 1}, {0, 0, 1}, true},
        {"000123", {123}, {23, 1}, false},
        {"100000005", {5, 0, 1}, {5, 0, 0, 0, 1}, false},
        {"12345678901", {8901, 4567, 123}, {1, 89, 67, 45, 23, 1}, false},
    };
    for (const Case& c : cases) {
        Cell n = big(c.text);
        EXPECT_EQ(digitsOf(n), KOLU_SMALL_MODEL ? c.small : c.full) << c.text;
        EXPECT_TRUE(wellFormed(n)) << c.text;
        if (c.full.empty()) EXPECT_EQ(n, SPEC_BIG_ZERO) << c.text;
        else EXPECT_EQ(fst(n), c.negative ? TAG_BIG_NEGATIVE : TAG_BIG_POSITIVE) << c.text;
    }
    // Long texts of every length modulo the group size come back exactly.
    std::string digits;
    // The digits run 1, 8, 6, 4, 2, 9, 7, 5, 3 and repeat. None is zero, so every prefix has a
    // nonzero leading digit and keeps its length when printed.
    for (int k = 0; k < 250; k++) digits += static_cast<char>('1' + (k * 7) % 9);
    // The lengths leave the remainders 2, 1, 0 and 3 when divided by 4, so the top group is tried
    // at each possible size.
    for (std::size_t length : {250u, 249u, 248u, 247u})
        EXPECT_EQ(decimal(big("-" + digits.substr(0, length))), "-" + digits.substr(0, length));
}

TEST_F(BigInts, MachineIntegersAndTheirLimits) {
    EXPECT_EQ(decimal(kept(bigInt(0))), "0");
    EXPECT_EQ(bigInt(0), SPEC_BIG_ZERO);
    EXPECT_EQ(decimal(kept(bigInt(model::minInt))), MIN) << "the magnitude of the smallest Int is unsigned";
    EXPECT_EQ(decimal(kept(bigInt(model::maxInt))), MAX);
    EXPECT_EQ(decimal(kept(bigInt(-10000))), "-10000");
    EXPECT_EQ(decimal(kept(bigInt(INT32_MIN))), "-2147483648");

    struct Case {
        std::string text, expected;   // "none": does not fit
    } cases[] = {
        {"0", "0"},
        {MAX, MAX},
        {"-" + MAX, "-" + MAX},
        {BEYOND, "none"},
        {MIN, "none"},
        {"-" + BEYOND + "0", "none"},
        {"1" + std::string(40, '0'), "none"},
        {"100000", KOLU_SMALL_MODEL ? "none" : "100000"},
        {"-9999", "-9999"},
    };
    for (const Case& c : cases) {
        Cell i = bigToInt(big(c.text));
        // A result of 0 means the value does not fit, which differs from the cell for the Int 0,
        // as the first case shows. The accepted range is symmetric: -MAX converts, while MIN gives
        // "none" although bigInt accepts it.
        EXPECT_EQ(i == 0 ? "none" : std::to_string(intOf(i)), c.expected) << c.text;
    }
}

TEST_F(BigInts, OutputWithAndWithoutParentheses) {
    EXPECT_EQ(decimal(big("100000005")), "100000005");
    EXPECT_EQ(decimal(big("-10000"), true), "(-10000)");
    EXPECT_EQ(decimal(big("-10000"), false), "-10000");
    EXPECT_EQ(decimal(big("10000"), true), "10000");
    EXPECT_EQ(decimal(big("0"), true), "0");
    EXPECT_EQ(decimal(big("-1"), true), "(-1)");
    // In base 10000 the groups are 1, 0001, 0001, 0001, so groups below the top one must be
    // printed with their leading zeros.
    EXPECT_EQ(decimal(big("1000100010001"), false), "1000100010001");

    // The characters go in front of the rest, made of the shared (:) c cells.
    push(ap(consChar('!'), NIL));
    Cell n = big("-42");
    // sp indexes the top entry. Since n was pushed last, the list ending in "!" lies one below it.
    Cell list = bigOut(n, stackAt(sp - 1), true);
    std::string s;
    for (Cell l = list; l != NIL; l = snd(l)) {
        EXPECT_EQ(fst(l), consChar(charOf(snd(fst(l)))));
        s += static_cast<char>(charOf(snd(fst(l))));
    }
    EXPECT_EQ(s, "(-42)!");
}

TEST_F(BigInts, FloatingPointValuesConvertBothWays) {
    // Conversion to Integer cuts off the fraction toward zero, so -0.5 becomes plain 0. The values
    // 2^63 and 2^64 lie just beyond the signed and unsigned 64-bit ranges, and 1e30 shows the
    // exact value of the nearest double.
    struct FromFloat {
        double x;
        const char* expected;
    } from[] = {
        {0.0, "0"},
        {-0.5, "0"},
        {-3.7, "-3"},
        {16777215.0, "16777215"},
        {9223372036854775808.0, "9223372036854775808"},
        {18446744073709551616.0, "18446744073709551616"},
        {1e30, "1000000000000000019884624838656"},
        {-3.4028234663852886e38, "-340282346638528859811704183484516925440"},
    };
    for (const FromFloat& c : from) EXPECT_EQ(decimal(kept(bigDouble(c.x))), c.expected) << c.x;

    // Beyond the float range is an infinity, never NaN, even past the range of the scale.
    struct ToFloat {
        // Results have single precision: 16777217 is 2^24 + 1, which a float cannot hold, and
        // becomes 16777216. 10^38 still fits while 10^39 does not, and the texts of 330 and 401
        // digits exceed even a double.
        std::string text;
        const char* expected;
    } to[] = {
        {"0", "0"},
        {"-1", "-1"},
        {"16777216", "16777216"},
        {"16777217", "16777216"},
        {"1" + std::string(38, '0'), "9.99999968e+37"},
        {"1" + std::string(39, '0'), "inf"},
        {"-1" + std::string(400, '0'), "-inf"},
        {std::string(330, '9'), "inf"},
    };
    for (const ToFloat& c : to) EXPECT_EQ(render(kept(bigToFloat(big(c.text)))), c.expected) << c.text;
}

// The lexer builds based literals in place, one digit at a time.
TEST_F(BigInts, ShiftingInDigitsOfAnotherBase) {
    push(SPEC_BIG_ZERO);
    // Each step multiplies by the base and adds the digit, and the result replaces the number on
    // the stack. Shifting 0 into zero must give the special cell again, not a list with a zero
    // digit.
    top() = bigShift(top(), 0, 16);
    EXPECT_EQ(top(), SPEC_BIG_ZERO);
    // Twelve digits of value 15 give 16^12 - 1, that is 2^48 - 1. The formula for the digit holds
    // for letters only.
    for (char c : std::string("FFFFFFFFFFFF")) top() = bigShift(top(), c - 'A' + 10, 16);
    EXPECT_EQ(decimal(top()), "281474976710655");
    EXPECT_TRUE(wellFormed(top()));

    top() = bigShift(SPEC_BIG_ZERO, 1, 2);
    for (int k = 0; k < 1000; k++) top() = bigShift(top(), 0, 2);
    EXPECT_EQ(decimal(top()),
              "10715086071862673209484250490600018105614048117055336074437503883703510511249361224931983788156958"
              "58127594672917553146825187145285692314043598457757469857480393456777482423098542107460506237114187"
              "79541821530464749835819412673987675591655439460770629145711964776865421676604298316526243868372056"
              "68069376");
}

// ---------------------------------------------------------------- arithmetic

TEST_F(BigInts, SumsDifferencesProductsAndQuotients) {
    // The sums and differences cover carries that add a digit, as in 9999 + 1, borrows that run
    // through several zero digits, as in 10^12 - 1, and results that vanish. The divisions include
    // a dividend smaller than the divisor, which comes back whole as the remainder.
    struct Case {
        std::string x;
        const char* op;
        std::string y, expected;
    } cases[] = {
        {"9999", "+", "1", "10000"},
        {"10000", "-", "1", "9999"},
        {"10000", "-", "10000", "0"},
        {"-5", "+", "5", "0"},
        {"5", "-", "5", "0"},
        {"-5", "-", "-7", "2"},
        {"3", "-", "10", "-7"},
        {"0", "-", "8", "-8"},
        {"8", "+", "0", "8"},
        {"-99999999", "+", "-1", "-100000000"},
        {"100000000", "-", "99999999", "1"},
        {"1000000000000", "-", "1", "999999999999"},
        {"-3", "*", "7", "-21"},
        {"-3", "*", "-7", "21"},
        {"0", "*", "-7", "0"},
        {"99999999", "*", "99999999", "9999999800000001"},
        {"100000000", "*", "10000", "1000000000000"},
        {"-7", "qr", "2", "(-3, -1)"},
        {"7", "qr", "-2", "(-3, 1)"},
        {"0", "qr", "5", "(0, 0)"},
        {"5", "qr", "0", "none"},
        {"3", "qr", "100000000", "(0, 3)"},
        {"-99", "qr", "100000000", "(0, -99)"},
        {"100000000000000000000", "qr", "10000000001", "(9999999999, 1)"},
        {"1" + std::string(30, '0'), "qr", "99999999", "(10000000100000001000000, 1000000)"},
        // Each forces the add-back step in one of the bases (after normalisation).
        {"5830809198724832984754123875", "qr", "3120054132412423", "(1868816677938, 3119864172900101)"},
        {"2537034135786064014856666621", "qr", "3914659315867166", "(648085549999, 3582670121233787)"},
        {"8022262317", "qr", "210641", "(38084, 210473)"},
        {"-9333434587", "qr", "189396", "(-49279, -189103)"},
    };
    for (const Case& c : cases) EXPECT_EQ(operate(c.x, c.op, c.y), c.expected) << c.x << " " << c.op << " " << c.y;
}

TEST_F(BigInts, KnownLargeValues) {
    const std::string factorial100 =
        "93326215443944152681699238856266700490715968264381621468592963895217599993229915608941463976156518286253697920"
        "827223758251185210916864000000000000000000000000";
    push(bigInt(1));
    for (int k = 2; k <= 100; k++) {
        // The factor sits above the running product, which is therefore at sp - 1. It must be
        // dropped before the new product is stored; in the other order the product would overwrite
        // the factor and be dropped itself.
        Cell factor = kept(bigInt(k));
        Cell product = integerMultiply(stackAt(sp - 1), factor);
        drop();
        top() = product;
        bigAccumulator = NIL;
    }
    EXPECT_EQ(decimal(top()), factorial100);

    // 2^1000 by doubling, and 100! / 98! = 9900 by long division.
    top() = bigInt(1);
    for (int k = 0; k < 1000; k++) {
        // Both operands are the same cell, so this also tests that an addition does not disturb a
        // list it is still reading.
        top() = integerAdd(top(), top());
        bigAccumulator = NIL;
    }
    EXPECT_EQ(decimal(top()).substr(0, 20), "10715086071862673209");
    EXPECT_EQ(decimal(top()).size(), 302u);
    std::string factorial98 = divideMagnitudes(factorial100, "9900").first;
    EXPECT_EQ(operate(factorial100, "qr", factorial98), "(9900, 0)");
    // The appended 1 makes the divisor 10 * 98! + 1, just too large to go 990 times into 100!. The
    // quotient is -989 and the remainder, 10 * 98! - 989, is almost as large as the divisor.
    std::string divisor = "-" + factorial98 + "1";
    EXPECT_EQ(operate(factorial100, "qr", divisor), oracleQuotRem(factorial100, divisor));
}

// Random operands in the model's base: runs of 0, 1 and the largest digit meet the carries,
// borrows and add-backs; a divisor with a small top digit needs normalisation.
TEST_F(BigInts, RandomOperandsAgreeWithTheDecimalOracle) {
    // The seed is fixed, so a failing trial can be run again with the same operands.
    std::mt19937 random(20261226);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Builds an operand of the given number of digits in base B, not decimal ones, written as
    // decimal text with a minus sign in about one case of four.
    auto operand = [&](int length, bool smallTop) {
        std::string s = pick(4) == 0 ? "-" : "";
        for (int k = 0; k < length; k++) {
            int d;
            switch (pick(5)) {
                case 0: d = 0; break;
                case 1: d = 1; break;
                case 2: d = B - 1; break;
                case 3: d = B - 2; break;
                default: d = pick(B); break;
            }
            // The top digit is never 0, so the operand has its full length and a divisor is never
            // zero. A small top digit lies from 1 to 3; otherwise a drawn 0 is replaced by the
            // largest digit.
            if (k == 0) d = smallTop ? 1 + pick(3) : (d == 0 ? B - 1 : d);
            std::string group = std::to_string(d);
            // Lower groups are filled up with zeros to the full width. In base 10000 the digits 1
            // and 7 must give "10007"; unpadded they would read as "17".
            if (k > 0) group = std::string(model::bigBaseDigits - group.size(), '0') + group;
            s += group;
        }
        return s;
    };
#ifdef KOLU_GC_EVERY_ALLOC
    const int trials = 400;   // every allocation collects: slower
#else
    const int trials = 1500;
#endif
    for (int t = 0; t < trials; t++) {
        // Dividends have 1 to 14 digits and divisors 1 to 8, so a dividend shorter than its
        // divisor also occurs.
        std::string x = operand(1 + pick(14), pick(3) == 0), y = operand(1 + pick(8), pick(2) == 0);
        EXPECT_EQ(operate(x, "*", y), oracleMultiply(x, y)) << x << " * " << y;
        EXPECT_EQ(operate(x, "qr", y), oracleQuotRem(x, y)) << x << " qr " << y;
        EXPECT_EQ(operate(x, "+", y), oracleAdd(x, y)) << x << " + " << y;
        EXPECT_EQ(operate(x, "-", y), oracleSubtract(x, y)) << x << " - " << y;
    }
}

TEST_F(BigInts, ComparisonAndParity) {
    // The result must be exactly -1, 0 or 1. In 100000001 against 200000000 the lowest digit
    // points the other way, so the highest differing digit has to decide; for two negative numbers
    // the order of the magnitudes is reversed.
    struct Case {
        const char *x, *y;
        int expected;
    } cases[] = {
        {"0", "0", 0},           {"0", "-1", 1},          {"0", "1", -1},          {"-5", "-7", 1},
        {"-7", "-5", -1},        {"-1", "1", -1},         {"12345678", "12345679", -1},
        {"10000", "9999", 1},    {"-10000", "-9999", -1}, {"123456789", "123456789", 0},
        {"100000001", "200000000", -1},
    };
    for (const Case& c : cases) {
        Cell a = big(c.x), b = big(c.y);
        EXPECT_EQ(bigCmp(a, b), c.expected) << c.x << " " << c.y;
    }
    for (auto [text, even] : std::vector<std::pair<const char*, bool>>{
             {"0", true}, {"10000", true}, {"9999", false}, {"-3", false}, {"-100000002", true}, {"101", false}})
        EXPECT_EQ(integerIsEven(big(text)), even) << text;
}

// Negation shares the digits; a sum or difference shares the part above the last carry or borrow.
TEST_F(BigInts, ResultsShareTheUnchangedUpperDigits) {
    Cell a = big("1" + std::string(40, '0') + "7");
    Cell five = big("5");
    // The comparison is between cells, not values: only the sign cell is new, and the digit list
    // is the very same one.
    EXPECT_EQ(snd(kept(bigNeg(a))), snd(a));
    Cell sum = kept(integerAdd(a, five));
    EXPECT_EQ(decimal(sum), "1" + std::string(39, '0') + "12");
    // 7 + 5 = 12 stays below either base, so only the lowest digit changes and the list above it
    // is the operand's own. The subtraction below, 7 - 5 = 2, likewise needs no borrow.
    EXPECT_EQ(snd(snd(sum)), snd(snd(a)));
    Cell difference = kept(integerSubtract(a, five));
    EXPECT_EQ(decimal(difference), "1" + std::string(40, '0') + "2");
    EXPECT_EQ(snd(snd(difference)), snd(snd(a)));
    EXPECT_EQ(decimal(a), "1" + std::string(40, '0') + "7") << "the operand is unchanged";
}

// ---------------------------------------------------------------- primitives

TEST_F(BigInts, PrimitivesThroughTheEvaluator) {
    using A = Arg;
    const std::string huge = "99999999999999999999";
    // Plain C++ values stand for arguments of other kinds, and A::integer makes an Integer from
    // its text. The prefix "Integer" in the expected text tells an Integer result from an Int, so
    // primIntegerToInt must give the bare number.
    struct Case {
        const char* primitive;
        std::vector<Arg> args;
        std::string expected;
    } cases[] = {
        {"primIntToInteger", {static_cast<long long>(model::minInt)}, "Integer " + MIN},
        {"primIntToInteger", {0}, "Integer 0"},
        {"primIntegerToInt", {A::integer(MAX)}, MAX},
        {"primIntegerToInt", {A::integer(BEYOND)}, "fails"},
        {"primIntegerToInt", {A::integer(MIN)}, "fails"},
        {"primIntegerToFloat", {A::integer("-" + huge)}, "-1.00000002e+20"},
        {"primIntegerToDouble", {A::integer("1" + std::string(39, '0'))}, "inf"},
        {"primNegInteger", {A::integer(huge)}, "Integer -" + huge},
        {"primNegInteger", {A::integer("0")}, "Integer 0"},
        {"primEvenInteger", {A::integer(huge)}, "False"},
        {"primPlusInteger", {A::integer(huge), A::integer("1")}, "Integer 100000000000000000000"},
        {"primMinusInteger", {A::integer("1"), A::integer(huge)}, "Integer -99999999999999999998"},
        {"primMulInteger", {A::integer(huge), A::integer("-" + huge)}, "Integer " + oracleMultiply(huge, "-" + huge)},
        {"primQrmInteger", {A::integer("-7"), A::integer("2")}, "(Integer -3, Integer -1)"},
        {"primQrmInteger", {A::integer(huge), A::integer("0")}, "fails"},
        {"primEqInteger", {A::integer(huge), A::integer(huge)}, "True"},
        {"primEqInteger", {A::integer(huge), A::integer("-" + huge)}, "False"},
        {"primCmpInteger", {A::integer("-" + huge), A::integer("3")}, "LT"},
        {"primCmpInteger", {A::integer(huge), A::integer(huge)}, "EQ"},
        // Values of the wrong kind fail instead of being read as digit lists.
        {"primPlusInteger", {1, A::integer("1")}, "fails"},
        {"primMulInteger", {A::integer("2"), 2.0}, "fails"},
        {"primQrmInteger", {7, 2}, "fails"},
        {"primEqInteger", {'a', 'a'}, "fails"},
        {"primIntegerToInt", {1.5}, "fails"},
        {"primNegInteger", {A::partial()}, "fails"},
        {"primIntToInteger", {A::integer("1")}, "fails"},
        {"primPlusInteger", {A::failing(), A::integer("1")}, "fails"},
    };
    for (const Case& c : cases) EXPECT_EQ(apply(c.primitive, c.args), c.expected) << c.primitive;
    // Checked after the whole table, so neither the successful calls nor the failing ones may
    // leave a list behind here.
    EXPECT_EQ(bigAccumulator, NIL);
}

}  // namespace
