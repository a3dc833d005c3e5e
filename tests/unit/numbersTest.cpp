// Tests of the Int, Float, Double and character primitives, evaluated as applications in each data model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/numbers.h"
#include "tests/unit/numbersSupport.h"

namespace {

using Numbers = NumberTest;

// Both bounds are held as long long, so the expected values derived from them below, such as
// -maxI, minI / 2 and maxI - 1, are computed without overflow in either data model.
const long long minI = model::minInt, maxI = model::maxInt;
// Results are compared as text, and render writes an Int with the same std::to_string.
const std::string MIN = std::to_string(minI), MAX = std::to_string(maxI);

// One row: the primitive's table name, the arguments that apply supplies one at a time, and the
// text it must return, which is a rendered value or "fails" when evaluation ends in an error.
struct Case {
    const char* primitive;
    std::vector<Arg> args;
    std::string expected;
};

// Evaluates each row as an application of its own. A mismatch is a non-fatal expectation, so the
// rows after it still run.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string args;
        // An INTEGER, FAILING or PARTIAL argument leaves i at 0 and therefore shows as 0 in the
        // failure message; a character shows as its code.
        for (const Arg& a : c.args) args += " " + (a.kind == Arg::FLOAT ? std::to_string(a.f) : std::to_string(a.i));
        EXPECT_EQ(NumberTest::apply(c.primitive, c.args), c.expected) << c.primitive << args;
    }
}

// ---------------------------------------------------------------- Int

TEST_F(Numbers, IntArithmeticWrapsAtTheBounds) {
    // Results are reduced modulo the word size. With 16-bit Ints, 32767 * 32767 = 1073676289 =
    // 16383 * 65536 + 1, which leaves 1, and 32767 * 2 = 65534 is read as -2. The smallest Int is
    // its own negation, since 32768 wraps back to -32768.
    check({
        {"primMinInt", {}, MIN},
        {"primMaxInt", {}, MAX},
        {"primPlusInt", {maxI, 1}, MIN},
        {"primPlusInt", {minI, minI}, "0"},
        {"primMinusInt", {minI, 1}, MAX},
        {"primMinusInt", {0, minI}, MIN},
        {"primMulInt", {maxI, maxI}, "1"},
        {"primMulInt", {minI, minI}, "0"},
        {"primMulInt", {minI, -1}, MIN},
        {"primMulInt", {maxI, 2}, "-2"},
        {"primMulInt", {-12, 11}, "-132"},
        {"primNegInt", {minI}, MIN},
        {"primNegInt", {maxI}, std::to_string(-maxI)},
        {"primNegInt", {0}, "0"},
    });
}

// quot truncates toward zero and rem takes the sign of the dividend; div rounds down and mod takes
// the sign of the divisor. For -7 by 2 that is -3 and -1 against -4 and 1, and both pairs satisfy
// x = q * y + r. The two ways agree when the signs match or the division is exact.
TEST_F(Numbers, DivisionsRoundTheirOwnWayForEverySign) {
    struct Division {
        int x, y;
        const char *quot, *rem, *div, *mod;
    } cases[] = {
        {-7, 2, "-3", "-1", "-4", "1"},  {7, -2, "-3", "1", "-4", "-1"}, {-7, -2, "3", "-1", "3", "-1"},
        {7, 2, "3", "1", "3", "1"},      {6, -3, "-2", "0", "-2", "0"},  {-6, 3, "-2", "0", "-2", "0"},
        {0, -5, "0", "0", "0", "0"},     {1, 5, "0", "1", "0", "1"},     {-1, 5, "0", "-1", "-1", "4"},
    };
    for (const Division& d : cases) {
        SCOPED_TRACE(std::to_string(d.x) + " by " + std::to_string(d.y));
        EXPECT_EQ(apply("primQuotInt", {d.x, d.y}), d.quot);
        EXPECT_EQ(apply("primRemInt", {d.x, d.y}), d.rem);
        EXPECT_EQ(apply("primDivInt", {d.x, d.y}), d.div);
        EXPECT_EQ(apply("primModInt", {d.x, d.y}), d.mod);
        // The combined primitive must agree with the separate ones. Its pair is rendered quotient
        // first, so -7 by 2 reads "(-3, -1)".
        EXPECT_EQ(apply("primQrmInt", {d.x, d.y}), std::string("(") + d.quot + ", " + d.rem + ")");
    }
}

// The one quotient that overflows never reaches the machine's divide.
TEST_F(Numbers, TheSmallestIntByMinusOneGivesItselfAndNoRemainder) {
    // With 16-bit Ints, -32768 by -1 would be 32768, which wraps to -32768 with remainder 0. The
    // last two rows belong together: -32768 = -2 * 32767 + 32766, so div gives -2 and mod gives
    // maxI - 1.
    check({
        {"primQuotInt", {minI, -1}, MIN},
        {"primDivInt", {minI, -1}, MIN},
        {"primRemInt", {minI, -1}, "0"},
        {"primModInt", {minI, -1}, "0"},
        {"primQrmInt", {minI, -1}, "(" + MIN + ", 0)"},
        {"primQuotInt", {minI, 1}, MIN},
        {"primDivInt", {minI, 2}, std::to_string(minI / 2)},
        {"primModInt", {minI, maxI}, std::to_string(maxI - 1)},
        {"primDivInt", {minI, maxI}, "-2"},
    });
}

TEST_F(Numbers, DivisionByZeroFails) {
    // The dividends include 0 and the smallest Int, so neither 0 / 0 nor an extreme value gets
    // round the zero test. primQrmInt fails as a whole instead of giving a pair with a failing
    // part.
    for (const char* p : {"primQuotInt", "primRemInt", "primDivInt", "primModInt", "primQrmInt"})
        for (long long x : {7LL, 0LL, minI}) EXPECT_EQ(apply(p, {x, 0}), "fails") << p << " " << x;
}

TEST_F(Numbers, IntTestsAndComparisons) {
    // Comparing the two extremes rules out an ordering made by subtraction: in 16 bits, -32768 -
    // 32767 = -65535 wraps to 1, which would give GT where LT is expected.
    check({
        {"primEvenInt", {0}, "True"},
        {"primEvenInt", {-3}, "False"},
        {"primEvenInt", {minI}, "True"},
        {"primEvenInt", {maxI}, "False"},
        {"primEqInt", {minI, minI}, "True"},
        {"primEqInt", {minI, maxI}, "False"},
        {"primCmpInt", {minI, maxI}, "LT"},
        {"primCmpInt", {maxI, minI}, "GT"},
        {"primCmpInt", {-1, -1}, "EQ"},
    });
}

// ---------------------------------------------------------------- characters

TEST_F(Numbers, CharactersAreTheCodesZeroTo255) {
    // Codes outside 0 to 255 fail; they are not masked into range. Code 200 must compare greater
    // than 'z', which is 122: read as a signed char it would be -56 and come out as LT.
    check({
        {"primIntToChar", {255}, "#255"},
        {"primIntToChar", {0}, "#0"},
        {"primIntToChar", {256}, "fails"},
        {"primIntToChar", {-1}, "fails"},
        {"primIntToChar", {minI}, "fails"},
        {"primCharToInt", {Arg::character(255)}, "255"},
        {"primCharToInt", {'A'}, "65"},
        {"primEqChar", {'a', 'a'}, "True"},
        {"primEqChar", {'a', 'b'}, "False"},
        {"primCmpChar", {Arg::character(0), Arg::character(255)}, "LT"},
        {"primCmpChar", {Arg::character(200), 'z'}, "GT"},
        {"primCmpChar", {'q', 'q'}, "EQ"},
    });
}

// ---------------------------------------------------------------- Float

TEST_F(Numbers, FloatArithmeticIsSinglePrecision) {
    const double inf = std::numeric_limits<double>::infinity();
    // Nine significant digits are enough to tell any two floats apart, so 0.1 + 0.2 shows its
    // single precision error. 16777216 is 2^24, where adding 1 is a tie that rounds back to the
    // even neighbour. A zero divisor of either sign fails, while 1e-45 becomes the smallest
    // denormal, so that quotient overflows to inf. log and sqrt reject NaN as well as arguments
    // outside their domain, but asin of 2 gives NaN as its result.
    check({
        {"primPlusFloat", {0.1, 0.2}, "0.300000012"},
        {"primPlusFloat", {16777216.0, 1.0}, "16777216"},
        {"primMinusFloat", {1.0, 0.25}, "0.75"},
        {"primMulFloat", {3e38, 10.0}, "inf"},
        {"primMulFloat", {-1.5, 2.0}, "-3"},
        {"primDivFloat", {1.0, 3.0}, "0.333333343"},
        {"primDivFloat", {1.0, 0.0}, "fails"},
        {"primDivFloat", {0.0, 0.0}, "fails"},
        {"primDivFloat", {1.0, -0.0}, "fails"},
        {"primDivFloat", {1.0, 1e-45}, "inf"},
        {"primNegFloat", {0.0}, "-0"},
        {"primNegFloat", {-inf}, "inf"},
        {"primPiFloat", {}, "3.14159274"},
        {"primLogFloat", {1.0}, "0"},
        {"primLogFloat", {0.0}, "fails"},
        {"primLogFloat", {-1.0}, "fails"},
        {"primLogFloat", {std::nan("")}, "fails"},
        {"primSqrtFloat", {0.0}, "0"},
        {"primSqrtFloat", {4.0}, "2"},
        {"primSqrtFloat", {-1.0}, "fails"},
        {"primSqrtFloat", {std::nan("")}, "fails"},
        {"primExpFloat", {0.0}, "1"},
        {"primSinFloat", {0.0}, "0"},
        {"primCosFloat", {0.0}, "1"},
        {"primAtanFloat", {inf}, "1.57079637"},
        {"primAsinFloat", {2.0}, "nan"},
        {"primTanFloat", {0.0}, "0"},
        {"primAcosFloat", {1.0}, "0"},
    });
}

TEST_F(Numbers, FloatComparisonsPutNaNBelow) {
    const double nan = std::nan("");
    // The two zeros are equal and compare as EQ. A NaN gives LT on whichever side it stands, so LT
    // from primCmpFloat does not prove an order unless both operands are numbers.
    check({
        {"primEqFloat", {1.5, 1.5}, "True"},
        {"primEqFloat", {0.0, -0.0}, "True"},
        {"primEqFloat", {nan, nan}, "False"},
        {"primCmpFloat", {2.0, 1.0}, "GT"},
        {"primCmpFloat", {1.0, 2.0}, "LT"},
        {"primCmpFloat", {-0.0, 0.0}, "EQ"},
        {"primCmpFloat", {nan, 1.0}, "LT"},
        {"primCmpFloat", {1.0, nan}, "LT"},
    });
}

// Truncation toward zero that saturates beyond the Int range; NaN has no Int and gives 0.
TEST_F(Numbers, FloatToIntTruncatesAndSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    // 1e10 is beyond the range of both models. The smallest Int is a power of two and converts
    // exactly. The largest 32-bit Int has no float of its own and rounds up to 2147483648, hence
    // 2.14748365e+09, whereas 32767 fits in the 24-bit significand.
    check({
        {"primFloatToInt", {2.7}, "2"},
        {"primFloatToInt", {-2.7}, "-2"},
        {"primFloatToInt", {-0.5}, "0"},
        {"primFloatToInt", {1e10}, MAX},
        {"primFloatToInt", {-1e10}, MIN},
        {"primFloatToInt", {inf}, MAX},
        {"primFloatToInt", {-inf}, MIN},
        {"primFloatToInt", {std::nan("")}, "0"},
        {"primFloatToInt", {static_cast<double>(minI)}, MIN},
        {"primFloatToInt", {static_cast<double>(maxI) + 1.0}, MAX},
        {"primIntToFloat", {maxI}, KOLU_SMALL_MODEL ? "32767" : "2.14748365e+09"},
        {"primIntToFloat", {-3}, "-3"},
        {"primDoubleToFloat", {1.5}, "1.5"},
    });
}

TEST_F(Numbers, DecodeAndEncodeFloats) {
    const double inf = std::numeric_limits<double>::infinity();
    // A finite nonzero float decodes to m * 2^e with the magnitude of m from 2^23 up to 2^24 - 1:
    // 1.0 is 8388608 * 2^-23. The smallest denormal, 2^-149, is normalized in the same way to 2^23
    // * 2^-172. On encoding, 2^128 overflows to inf, and 2^-150, half the smallest denormal,
    // rounds to 0. The last row fails because its mantissa is an Int, not an Integer.
    check({
        {"primFloatDecode", {1.0}, "(Integer 8388608, -23)"},
        {"primFloatDecode", {0.0}, "(Integer 0, -24)"},
        {"primFloatDecode", {-1.5}, "(Integer -12582912, -23)"},
        {"primFloatDecode", {3.4028234663852886e38}, "(Integer 16777215, 104)"},
        {"primFloatDecode", {1.401298464324817e-45}, "(Integer 8388608, -172)"},
        {"primFloatDecode", {inf}, "fails"},
        {"primFloatDecode", {-inf}, "fails"},
        {"primFloatDecode", {std::nan("")}, "fails"},
        {"primFloatEncode", {Arg::integer("8388608"), -23}, "1"},
        {"primFloatEncode", {Arg::integer("-12582912"), -23}, "-1.5"},
        {"primFloatEncode", {Arg::integer("0"), 100}, "0"},
        {"primFloatEncode", {Arg::integer("1"), 128}, "inf"},
        {"primFloatEncode", {Arg::integer("1"), -150}, "0"},
        // The Integer is beyond the float range, the product is not.
        {"primFloatEncode", {Arg::integer("1" + std::string(50, '0')), -100}, "7.8886089e+19"},
        {"primFloatEncode", {1, 3}, "fails"},
    });
}

// The properties of the representation never evaluate their argument.
TEST_F(Numbers, RadixDigitsAndRangeLeaveTheirArgumentAlone) {
    // The argument is a division by zero, so a routine that evaluated it would give "fails" in
    // place of a value. The Double names must report the same single precision figures as the
    // Float ones.
    for (const char* twin : {"Float", "Double"}) {
        std::string t = twin;
        EXPECT_EQ(apply(("prim" + t + "Radix").c_str(), {Arg::failing()}), "Integer 2");
        EXPECT_EQ(apply(("prim" + t + "Digits").c_str(), {Arg::failing()}), "24");
        EXPECT_EQ(apply(("prim" + t + "Range").c_str(), {Arg::failing()}), "(-125, 128)");
    }
    // Here the argument does get evaluated, because evaluation goes on into the returned argument
    // and meets the division by zero.
    EXPECT_EQ(apply("primDoubleToFloat", {Arg::failing()}), "fails") << "the result is the argument itself";
}

// ---------------------------------------------------------------- kinds of arguments

// A mis-typed primitive declaration hands a routine a value of another kind: it fails.
TEST_F(Numbers, AnArgumentOfTheWrongKindFails) {
    // No conversion takes place between kinds: an Integer as small as 5 is not accepted as an Int,
    // nor an Int as a Float, nor a character as its code. Both argument positions are tried. The
    // literal's C++ type selects the kind, so 1 and 1.0 are different arguments.
    check({
        {"primPlusInt", {1.5, 2}, "fails"},
        {"primPlusInt", {2, 'a'}, "fails"},
        {"primPlusInt", {Arg::partial(), 2}, "fails"},
        {"primQuotInt", {Arg::integer("5"), 2}, "fails"},
        {"primNegInt", {Arg::integer("-99999999999")}, "fails"},
        {"primPlusFloat", {1, 2.0}, "fails"},
        {"primSqrtFloat", {Arg::integer("4")}, "fails"},
        {"primFloatDecode", {7}, "fails"},
        {"primFloatToInt", {Arg::partial()}, "fails"},
        {"primIntToChar", {'a'}, "fails"},
        {"primCharToInt", {97}, "fails"},
        {"primEqChar", {1, 'a'}, "fails"},
        {"primCmpFloat", {1.0, Arg::integer("1")}, "fails"},
        {"primIntToFloat", {2.0}, "fails"},
    });
}

TEST_F(Numbers, EveryDoubleEntryIsItsFloatTwin) {
    // Looks a name up in the primitive table, which ends at a null name. An unknown name records a
    // test failure and yields null, so the loop below can go on.
    auto routine = [](const std::string& s) -> PrimitiveFn {
        for (const PrimitiveEntry* p = primitives; p->name != nullptr; p++)
            if (s == p->name) return p->routine;
        ADD_FAILURE() << "no entry " << s;
        return nullptr;
    };
    for (const char* f : {"PlusFloat", "MinusFloat", "MulFloat", "DivFloat", "NegFloat", "PiFloat", "SinFloat",
                          "CosFloat", "TanFloat", "AsinFloat", "AcosFloat", "AtanFloat", "ExpFloat", "LogFloat",
                          "SqrtFloat", "FloatToInt", "FloatRadix", "FloatDigits", "FloatRange", "FloatDecode",
                          "FloatEncode", "EqFloat", "CmpFloat", "IntToFloat", "IntegerToFloat"}) {
        std::string single = std::string("prim") + f, twin = single;
        // Replaces the first "Float" wherever it stands: primFloatToInt becomes primDoubleToInt,
        // and primIntToFloat becomes primIntToDouble.
        twin.replace(twin.find("Float"), 5, "Double");
        EXPECT_NE(routine(single), nullptr) << single;
        // Equal function pointers mean that the Double primitive runs the very same routine, so
        // the Float results tested above hold for it too.
        EXPECT_EQ(routine(twin), routine(single)) << twin;
    }
}

}  // namespace
