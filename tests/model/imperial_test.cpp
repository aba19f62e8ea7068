// The expression evaluator: arithmetic, numbers, units, feet and inches,
// functions, variables and assignments, and the faults it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "model/alloc.h"
#include "model/imperial.h"
#include "model/metrics.h"
#include "model/variable.h"

namespace {

constexpr double kInch = 2.53991666;
// Twelve times kInch. Both are in centimetres.
constexpr double kFoot = 30.47899992;

// A private variable table per test, freed at the end.
class ImperialTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        // The table may still be null here, because a test need not create a variable.
        if (table)
            ALLOCPTR(&table, count * VAR_STORED_SIZE, 0);
    }

    // Returns 0 on a fault, 1 for a plain result and 2 when the text created a variable. The table
    // and its count go by address because an assignment adds entries to them, and those entries
    // stay for the next call in the same test.
    int Eval(const char* text, float* value, int unit = UNIT_CM, int metric = 1)
    {
        return Imperial_Evaluate(text, &table, &count, value, unit, metric);
    }

    Var* table = nullptr;
    int count = 0;
};

// Readable test names: the case's index and its text with symbols as "_".
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    // The index keeps the names unique, which gtest requires: "1,5" and "1.5" would both become
    // 1_5.
    std::string name = std::to_string(info.index) + "_";
    // The characters are read as unsigned because isalnum is undefined for negative values, and
    // one case contains the byte 0xB6.
    for (unsigned char c : std::string(info.param.text))
        name += std::isalnum(c) ? static_cast<char>(c) : '_';
    return name;
}

// The expected value is in the model unit given by unit. A metric of 0 makes plain numbers count
// as inches.
struct ValueCase {
    const char* text;
    int unit;
    int metric;
    double expected;
};

class ImperialValueTest : public ImperialTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ImperialValueTest, Evaluates)
{
    const ValueCase& c = GetParam();
    float v = -1.0f;
    ASSERT_EQ(Eval(c.text, &v, c.unit, c.metric), 1) << c.text;
    // The result is a float with about seven digits, so the tolerance grows with the value:
    // 0.000001 up to 1, but 0.2 for 200000.
    EXPECT_NEAR(v, c.expected, 1e-6 * std::max(1.0, std::fabs(c.expected))) << c.text;
}

// Powers group from the right, so 2 ** 3 ** 2 is 2 ** 9 = 512 and not 64. Subtraction and division
// group from the left, so 10 - 4 - 3 is 3 and not 9.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ImperialValueTest,
                         ::testing::Values(ValueCase{"2 + 3 * 4", UNIT_CM, 1, 14},
                                           ValueCase{"2 ** 3 ** 2", UNIT_CM, 1, 512},
                                           ValueCase{"(2+3)*4", UNIT_CM, 1, 20}, ValueCase{"10 - 4 - 3", UNIT_CM, 1, 3},
                                           ValueCase{"12 / 4 / 3", UNIT_CM, 1, 1}, ValueCase{"-3 + +5", UNIT_CM, 1, 2},
                                           ValueCase{"2 ** -1", UNIT_CM, 1, 0.5}, ValueCase{"  7  ", UNIT_CM, 1, 7},
                                           ValueCase{"((((1))))", UNIT_CM, 1, 1}),
                         CaseName<ValueCase>);

// Comma and point both work as the decimal sign, and digits may be absent on one side of it. An e
// belongs to the number only when an exponent follows; the fault cases show a bare "2e" refused.
INSTANTIATE_TEST_SUITE_P(Numbers, ImperialValueTest,
                         ::testing::Values(ValueCase{"1,5", UNIT_CM, 1, 1.5}, ValueCase{"1.5", UNIT_CM, 1, 1.5},
                                           ValueCase{".5", UNIT_CM, 1, 0.5}, ValueCase{",25", UNIT_CM, 1, 0.25},
                                           ValueCase{"5.", UNIT_CM, 1, 5}, ValueCase{"2e5", UNIT_CM, 1, 200000},
                                           ValueCase{"2e5 + 1", UNIT_CM, 1, 200001},
                                           ValueCase{"2E-2", UNIT_CM, 1, 0.02}, ValueCase{"1/2", UNIT_CM, 1, 0.5},
                                           ValueCase{"\xB6", UNIT_CM, 1, 3.1415927410125732}),
                         CaseName<ValueCase>);

// A suffix converts the value before it into the model unit, and that value may be a whole
// parenthesis: (2 + 3) cm is 50 in a millimetre model. Units can be mixed, so 250 cm + 1 m gives
// 2.5 + 1 = 3.5 in metres.
INSTANTIATE_TEST_SUITE_P(MetricUnits, ImperialValueTest,
                         ::testing::Values(ValueCase{"(2 + 3) cm", UNIT_MM, 1, 50}, ValueCase{"1 m", UNIT_CM, 1, 100},
                                           ValueCase{"1mm", UNIT_CM, 1, 0.1}, ValueCase{"2 dm", UNIT_CM, 1, 20},
                                           ValueCase{"1 dam", UNIT_M, 1, 10}, ValueCase{"1 hm", UNIT_M, 1, 100},
                                           ValueCase{"3 KM", UNIT_M, 1, 3000},
                                           ValueCase{"250 cm + 1 m", UNIT_M, 1, 3.5},
                                           // Unit suffixes in an inch or foot model use the same unit sizes as the rest
                                           // of the program: 7 is the inch, 8 the foot.
                                           ValueCase{"2.5399168 cm", UNIT_INCH, 1, 1},
                                           ValueCase{"30.479 cm", UNIT_FOOT, 1, 1}),
                         CaseName<ValueCase>);

// A whole number followed by a fraction is read as inches even without a mark, so 3 1/2 gives
// about 8.89 cm, while 1/2 alone is a plain division. In 2' + 1 the 1 stands apart from the feet
// and stays in centimetres. In the inch model, 1' comes out just under 12, because the foot mark
// and the model unit use slightly different inch sizes.
INSTANTIATE_TEST_SUITE_P(
    FeetAndInches, ImperialValueTest,
    ::testing::Values(ValueCase{"1\"", UNIT_CM, 1, kInch}, ValueCase{"1'", UNIT_CM, 1, kFoot},
                      ValueCase{"5' 3 1/2\"", UNIT_CM, 1, 5 * kFoot + 3.5 * kInch},
                      ValueCase{"5'3 1/2", UNIT_CM, 1, 5 * kFoot + 3.5 * kInch},
                      ValueCase{"5'3\"1/2\"", UNIT_CM, 1, 5 * kFoot + 3.5 * kInch},
                      ValueCase{"5'1/2\"", UNIT_CM, 1, 5 * kFoot + 0.5 * kInch},
                      ValueCase{"3 1/2", UNIT_CM, 1, 3.5 * kInch}, ValueCase{"1/2\"", UNIT_CM, 1, 0.5 * kInch},
                      ValueCase{"-5'", UNIT_CM, 1, -5 * kFoot}, ValueCase{"2' + 1", UNIT_CM, 1, 2 * kFoot + 1},
                      ValueCase{"1\"", UNIT_MM, 1, kInch * 10},
                      // Imperial display: plain numbers are inches, the result is in model units.
                      ValueCase{"3", UNIT_INCH, 0, 3}, ValueCase{"1'", UNIT_INCH, 0, 12.0 * 2.53991666 / 2.5399168},
                      ValueCase{"1", UNIT_CM, 0, 2.5399168}, ValueCase{"12", UNIT_FOOT, 0, 1}),
    CaseName<ValueCase>);

// SIN, COS and TAN take degrees, but ATAN returns radians: ATAN(1) is pi/4. SQR squares and SQRT
// takes the root. ROUND sends halves upwards, so 2.5 gives 3 and -2.5 gives -2, while INT cuts
// towards zero.
INSTANTIATE_TEST_SUITE_P(
    Functions, ImperialValueTest,
    ::testing::Values(ValueCase{"SIN(30)", UNIT_CM, 1, 0.5}, ValueCase{"cos(60)", UNIT_CM, 1, 0.5},
                      ValueCase{"TAN(45)", UNIT_CM, 1, 1}, ValueCase{"ATAN(1)", UNIT_CM, 1, 0.785398163},
                      ValueCase{"SQR(3)", UNIT_CM, 1, 9}, ValueCase{"SQRT(16)", UNIT_CM, 1, 4},
                      ValueCase{"ROUND(2.5)", UNIT_CM, 1, 3}, ValueCase{"ROUND(-2.5)", UNIT_CM, 1, -2},
                      ValueCase{"INT(-2.7)", UNIT_CM, 1, -2}, ValueCase{"INT (2.7) m", UNIT_CM, 1, 200},
                      ValueCase{"SQRT(SQR(3) + SQR(4))", UNIT_CM, 1, 5}),
    CaseName<ValueCase>);

// The position is an offset into the text, counted from 0.
struct FaultCase {
    const char* text;
    ImperialErrorCode code;
    int position;
};

class ImperialFaultTest : public ImperialTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ImperialFaultTest, RefusesWithCauseAndPlace)
{
    const FaultCase& c = GetParam();
    // Starts at a value other than 0 to show that a refused text sets the result to 0 and does not
    // leave it alone.
    float v = 123.0f;
    ImperialFault fault{};
    EXPECT_EQ(Imperial_EvaluateEx(c.text, strlen(c.text), &table, &count, &v, UNIT_CM, 1, &fault), 0) << c.text;
    EXPECT_EQ(v, 0.0f) << c.text;
    EXPECT_EQ(fault.code, c.code) << c.text;
    EXPECT_EQ(fault.position, c.position) << c.text;
}

// The position depends on the fault. A division by zero points at the slash (1 in "1/0"), but
// inside a mixed number it points at the start of the fraction (2 in "1 1/0"). A missing operand
// or parenthesis points at the end of the text. A power needs a base above zero, so even 0 ** 2 is
// refused. 1e30 * 1e30 is refused because 1e60 does not fit in a float.
INSTANTIATE_TEST_SUITE_P(
    Faults, ImperialFaultTest,
    ::testing::Values(FaultCase{"", IMPERIAL_EMPTY, 0}, FaultCase{"   ", IMPERIAL_EMPTY, 0},
                      FaultCase{"1/0", IMPERIAL_DIVIDE_BY_ZERO, 1}, FaultCase{"(-2) ** 2", IMPERIAL_BAD_POWER, 0},
                      FaultCase{"0 ** 2", IMPERIAL_BAD_POWER, 0}, FaultCase{"2e", IMPERIAL_TRAILING, 1},
                      FaultCase{"2 +", IMPERIAL_UNEXPECTED, 3}, FaultCase{"(2 + 3", IMPERIAL_MISSING_PAREN, 6},
                      FaultCase{"SIN(30", IMPERIAL_MISSING_PAREN, 6}, FaultCase{"y + 1", IMPERIAL_UNKNOWN_VARIABLE, 0},
                      FaultCase{"2 c", IMPERIAL_BAD_UNIT, 2}, FaultCase{"2 da", IMPERIAL_BAD_UNIT, 2},
                      FaultCase{"2 k3", IMPERIAL_BAD_UNIT, 2}, FaultCase{"1\" cm", IMPERIAL_TRAILING, 3},
                      FaultCase{"2 3", IMPERIAL_BAD_FRACTION, 2}, FaultCase{"1 1/0", IMPERIAL_DIVIDE_BY_ZERO, 2},
                      FaultCase{"5'3.5/2", IMPERIAL_BAD_FRACTION, 2}, FaultCase{".", IMPERIAL_BAD_NUMBER, 0},
                      FaultCase{"1e999", IMPERIAL_BAD_NUMBER, 0}, FaultCase{"SQRT(-1)", IMPERIAL_BAD_ARGUMENT, 0},
                      FaultCase{"1e30 * 1e30", IMPERIAL_OUT_OF_RANGE, 0}, FaultCase{"3 )", IMPERIAL_TRAILING, 2},
                      FaultCase{"--2", IMPERIAL_UNEXPECTED, 1}),
    CaseName<FaultCase>);

TEST_F(ImperialTest, AssignmentCreatesAVariableReadWithoutRegardToCase)
{
    float v = 0.0f;
    // The 2 reports a new variable, and v still receives the value assigned.
    EXPECT_EQ(Eval("x = 2 * 3", &v), 2);
    EXPECT_FLOAT_EQ(v, 6.0f);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(table[0].szName, "x");
    EXPECT_FLOAT_EQ(table[0].flValue, 6.0f);
    EXPECT_EQ(table[0].iScope, VAR_SCOPE_MODEL);
    EXPECT_EQ(table[0].iSize, VAR_STORED_SIZE);

    EXPECT_EQ(Eval("x + 1", &v), 1);
    EXPECT_FLOAT_EQ(v, 7.0f);
    EXPECT_EQ(Eval("X + 1", &v), 1);
    EXPECT_FLOAT_EQ(v, 7.0f);

    // Assigning an existing name (any case) changes it and creates nothing.
    EXPECT_EQ(Eval("X = x + 4", &v), 1);
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(table[0].flValue, 10.0f);
}

TEST_F(ImperialTest, NestedAssignmentsAndUnitsOnVariables)
{
    float v = 0.0f;
    EXPECT_EQ(Eval("a = (b = 2) + 1", &v), 2);
    EXPECT_FLOAT_EQ(v, 3.0f);
    ASSERT_EQ(count, 2);
    // a is in the first slot although b gets its value first: the entry for a name is made before
    // its right side is evaluated.
    EXPECT_FLOAT_EQ(table[0].flValue, 3.0f);  // a
    EXPECT_FLOAT_EQ(table[1].flValue, 2.0f);  // b
    // A unit may follow a variable as it does a number: b is 2, so "b m" is 2 metres, or 200 cm.
    EXPECT_EQ(Eval("b m", &v, UNIT_CM), 1);
    EXPECT_FLOAT_EQ(v, 200.0f);
    EXPECT_EQ(Eval("b\"", &v, UNIT_CM), 1);
    EXPECT_NEAR(v, 2 * kInch, 1e-5);
}

TEST_F(ImperialTest, VariableCreatedBeforeAFaultStays)
{
    float v = 0.0f;
    EXPECT_EQ(Eval("z = 1/0", &v), 0);
    // The entry for z was made before 1/0 failed, and the fault does not take it back.
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(table[0].szName, "z");
}

TEST_F(ImperialTest, NamesAreAtMost39Characters)
{
    std::string name39(39, 'v'), name40(40, 'v');
    float v = 0.0f;
    EXPECT_EQ(Eval((name39 + " = 4").c_str(), &v), 2);
    EXPECT_EQ(Eval((name39 + " + 1").c_str(), &v), 1);
    EXPECT_FLOAT_EQ(v, 5.0f);
    ImperialFault fault{};
    std::string text = name40 + " = 4";
    EXPECT_EQ(Imperial_EvaluateEx(text.c_str(), text.size(), &table, &count, &v, UNIT_CM, 1, &fault), 0);
    EXPECT_EQ(fault.code, IMPERIAL_NAME_TOO_LONG);
    // Only the name of 39 characters was stored; the one of 40 added no entry.
    EXPECT_EQ(count, 1);
}

TEST_F(ImperialTest, FunctionNamesDoNotHideVariables)
{
    float v = 0.0f;
    // The name starts with SIN, so a function must be matched as a whole word and not as a prefix.
    // The next line uses both together: 2 * SIN(90) = 2.
    ASSERT_EQ(Eval("sinus = 2", &v), 2);
    EXPECT_EQ(Eval("sinus * SIN(90)", &v), 1);
    EXPECT_FLOAT_EQ(v, 2.0f);
}

TEST_F(ImperialTest, NeverReadsPastTheGivenLength)
{
    // The counted form stops at the length even without a terminating zero.
    const char text[] = {'1', '2', '+', '9'};
    float v = 0.0f;
    ImperialFault fault{};
    // Only "12" is visible at this length. With 3 the text ends after the plus, so the missing
    // operand is reported at position 3 and the 9 is never used.
    EXPECT_EQ(Imperial_EvaluateEx(text, 2, &table, &count, &v, UNIT_CM, 1, &fault), 1);
    EXPECT_FLOAT_EQ(v, 12.0f);
    EXPECT_EQ(Imperial_EvaluateEx(text, 3, &table, &count, &v, UNIT_CM, 1, &fault), 0);
    EXPECT_EQ(fault.code, IMPERIAL_UNEXPECTED);
    EXPECT_EQ(fault.position, 3);
}

TEST_F(ImperialTest, DeepNestingIsRefusedNotOverflowed)
{
    // One level of recursion for each of 100000 parentheses could exhaust the stack, so the
    // evaluator has to stop at a limit of its own. The 40 levels below must still pass.
    std::string deep(100000, '(');
    deep += "1";
    float v = 0.0f;
    ImperialFault fault{};
    EXPECT_EQ(Imperial_EvaluateEx(deep.c_str(), deep.size(), &table, &count, &v, UNIT_CM, 1, &fault), 0);
    EXPECT_EQ(fault.code, IMPERIAL_TOO_DEEP);

    std::string nested = std::string(40, '(') + "2" + std::string(40, ')');
    EXPECT_EQ(Eval(nested.c_str(), &v), 1);
    EXPECT_FLOAT_EQ(v, 2.0f);

    // A long chain of powers is evaluated without recursion.
    std::string chain = "1";
    for (int i = 0; i < 20000; i++)
        chain += "**1";
    EXPECT_EQ(Eval(chain.c_str(), &v), 1);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(ImperialTest, NullTableReadsNoVariablesAndRefusesAssignments)
{
    float v = 0.0f;
    EXPECT_EQ(Imperial_Evaluate("2 * 3", nullptr, nullptr, &v, UNIT_CM, 1), 1);
    EXPECT_FLOAT_EQ(v, 6.0f);
    // Without a table an assignment has nowhere to store its variable, so it fails, while plain
    // arithmetic still works. A null text is a fault as well.
    EXPECT_EQ(Imperial_Evaluate("x = 1", nullptr, nullptr, &v, UNIT_CM, 1), 0);
    EXPECT_EQ(Imperial_Evaluate(nullptr, nullptr, nullptr, &v, UNIT_CM, 1), 0);
}

}  // namespace
