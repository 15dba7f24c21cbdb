/*
 * Checks how numbers, booleans and one-argument patterns turn into text. Floats run through a
 * table that pairs each value with two expected texts, so the general and the whole format are
 * tested on the same inputs and can be compared row by row. Integers, booleans and placeholder
 * patterns have their own test, with no state shared between the two.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

namespace common {
namespace {

struct FloatCase {
    float value;
    // Plain digits from 0.0001 up to 9999999; the rows at 1e-5 and below and at 1e7 and above
    // expect an exponent of at least two digits.
    const char* general;
    // Never an exponent, and no minus sign on a zero result: -0.4 gives "0", while the tie -0.5
    // goes away from zero to "-1".
    const char* whole;
};

// General (7 significant digits) and whole-number texts of the same values.
const FloatCase kFloatCases[] = {
    {100.0f, "100", "100"},
    {97.0f, "97", "97"},
    {85.5f, "85.5", "86"},
    {-3.0f, "-3", "-3"},
    {1.0f / 3.0f, "0.3333333", "0"},
    {0.1f, "0.1", "0"},
    {0.5f, "0.5", "1"},
    {-0.5f, "-0.5", "-1"},
    {2.5f, "2.5", "3"},
    {-2.5f, "-2.5", "-3"},
    {-1.5f, "-1.5", "-2"},
    {19.5f, "19.5", "20"},
    {19.4f, "19.4", "19"},
    {0.4f, "0.4", "0"},
    {-0.4f, "-0.4", "0"},
    {-0.3f, "-0.3", "0"},
    {0.04f, "0.04", "0"},
    {0.0f, "0", "0"},
    {-0.0f, "0", "0"},
    {19.99999f, "19.99999", "20"},
    // Cut to 7 digits before rounding to a whole number: 2.4999998 becomes 2.500000.
    {2.4999998f, "2.5", "3"},
    {0.49999997f, "0.5", "1"},
    // Rounding the seventh digit carries into a new leading digit.
    {1e11f, "1E+11", "100000000000"},
    {9999999.0f, "9999999", "9999999"},
    {10000000.0f, "1E+07", "10000000"},
    {12345678.0f, "1.234568E+07", "12345680"},
    // An exact tie at the eighth digit rounds away from zero.
    {12345665.0f, "1.234567E+07", "12345670"},
    {-12345665.0f, "-1.234567E+07", "-12345670"},
    {1e10f, "1E+10", "10000000000"},
    {3.4028235e38f, "3.402823E+38", "340282300000000000000000000000000000000"},
    {0.0001f, "0.0001", "0"},
    {0.00012345f, "0.00012345", "0"},
    {1e-5f, "1E-05", "0"},
    {-1.5e-7f, "-1.5E-07", "0"},
    {std::numeric_limits<float>::denorm_min(), "1.401298E-45", "0"},
    {std::numeric_limits<float>::quiet_NaN(), "NaN", "NaN"},
    {std::numeric_limits<float>::infinity(), "Infinity", "Infinity"},
    {-std::numeric_limits<float>::infinity(), "-Infinity", "-Infinity"},
};

TEST(NumberTextTest, FloatsInGeneralAndWholeFormat) {
    for (const FloatCase& c : kFloatCases) {
        EXPECT_EQ(FormatFloat(c.value), c.general) << "general " << c.general;
        EXPECT_EQ(FormatWhole(c.value), c.whole) << "whole of " << c.general;
    }
}

TEST(NumberTextTest, IntegersBooleansAndPlaceholders) {
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(-25), "-25");
    // The magnitude 2147483648 does not fit in an int, so negating the value before taking its
    // digits would overflow.
    EXPECT_EQ(FormatInt(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(FormatBool(true), "True");
    EXPECT_EQ(FormatBool(false), "False");

    struct Case {
        const char* pattern;
        const char* arg;
        const char* expected;
    };
    // Each {0} is replaced, an inserted argument is not scanned again, and other indices such as
    // {1} stay literal.
    const Case cases[] = {
        {"Logged In as: {0}", "A1B2", "Logged In as: A1B2"},
        {"Logging In As {0} ...", "", "Logging In As  ..."},
        {"{0}-{0}", "x", "x-x"},
        {"{0}", "{0}", "{0}"},
        {"no argument {1}", "x", "no argument {1}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPlaceholder(c.pattern, c.arg), c.expected);
}

}  // namespace
}  // namespace common
