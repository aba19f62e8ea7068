/*
 * Checks drawn gestures from points to command: points added to a stroke become direction codes,
 * the codes are compared by an edit distance, and a stored gesture that is near enough gives its
 * command. Two helpers build strokes, one from raw points and one from wanted codes. Both compute
 * the codes only after the last point is in. Adding a point also draws on the window, so the tests
 * that build strokes need the fixture's host window.
 */
#include <initializer_list>

#include "shell/stroke.h"

#include "tests/shell/keys_fixture.h"
#include "tests/support/picture.h"

namespace {

using keystest::KeysTest;

// Offsets are in window pixels with y growing downwards; codes run clockwise from 0 (up) through 2
// (right), 4 (down) and 6 (left) to 7 (up and left).
struct DirectionCase {
    int dx, dy, code;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DirectionCase.
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << "(" << c.dx << ", " << c.dy << ") -> " << c.code; }

class DirectionTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionTest, PieceGetsItsCode)
{
    // The cases pin the borders: 41 down per 100 across is still 2, while 42 is 3. Near the
    // vertical the sides differ: (1, -10) gives 1 but (-1, -10) gives 0.
    EXPECT_EQ(Stroke_DirectionCode(GetParam().dx, GetParam().dy), GetParam().code)
        << GetParam().dx << ", " << GetParam().dy;
}

// Three thresholds only: a steep move up and right is 1, steep down and left 5.
INSTANTIATE_TEST_SUITE_P(Codes, DirectionTest,
                         ::testing::Values(DirectionCase{10, 0, 2}, DirectionCase{10, -5, 1}, DirectionCase{0, 5, 4},
                                           DirectionCase{0, -5, 0}, DirectionCase{0, 0, 0}, DirectionCase{-10, 0, 6},
                                           DirectionCase{10, 10, 3}, DirectionCase{-10, -10, 7},
                                           DirectionCase{-10, 10, 5}, DirectionCase{10, -10, 1},
                                           DirectionCase{1, -10, 1}, DirectionCase{-1, 10, 5}, DirectionCase{1, 10, 4},
                                           DirectionCase{-1, -10, 0}, DirectionCase{100, 41, 2},
                                           DirectionCase{100, 42, 3}));

// The caller releases the returned stroke with Stroke_Free.
Stroke Make(HWND window, std::initializer_list<POINT> points)
{
    Stroke s{};
    for (POINT p : points)
        Stroke_AddPoint(window, &s, p.x, p.y);
    Stroke_CalculDirections(&s);
    return s;
}

// A stroke along the given codes, one 10-pixel piece each.
Stroke Along(HWND window, std::initializer_list<int> codes)
{
    // Indexed by code, so codes must lie in 0 to 7. Codes {2, 3} lead from (200, 200) through
    // (210, 200) to (220, 210): n codes make n + 1 points.
    static const POINT step[8] = {{0, -10}, {10, -10}, {10, 0}, {10, 10}, {0, 10}, {-10, 10}, {-10, 0}, {-10, -10}};
    Stroke s{};
    POINT p{200, 200};
    Stroke_AddPoint(window, &s, p.x, p.y);
    for (int c : codes) {
        p.x += step[c].x;
        p.y += step[c].y;
        Stroke_AddPoint(window, &s, p.x, p.y);
    }
    Stroke_CalculDirections(&s);
    return s;
}

TEST_F(KeysTest, StrokeToTheRightCodesOnlyRightAndRepeatedPointsCodeUp)
{
    Stroke s = Make(host, {{10, 50}, {30, 50}, {60, 50}, {60, 50}});
    ASSERT_EQ(s.count, 4);
    ASSERT_TRUE(s.codes);
    EXPECT_EQ(s.codes[0], 2);
    EXPECT_EQ(s.codes[1], 2);
    // The repeated last point is a (0, 0) piece, which codes as 0.
    EXPECT_EQ(s.codes[2], 0);
    Stroke_Free(&s);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.points, nullptr);
    EXPECT_EQ(s.codes, nullptr);
}

TEST(StrokeDistance, CodesDifferByTheirPlainDifference)
{
    const int32_t a[] = {0}, b[] = {7}, c[] = {2, 2, 2}, d[] = {2, 3, 2};
    EXPECT_FLOAT_EQ(Stroke_Distance(a, 1, a, 1), 0.0f);
    // 0 against 7 is a substitution of 7, more than deleting and inserting.
    EXPECT_FLOAT_EQ(Stroke_Distance(a, 1, b, 1), 2.0f / 2.0f);
    // One substitution of 1, divided by the summed lengths 3 + 3.
    EXPECT_FLOAT_EQ(Stroke_Distance(c, 3, d, 3), 1.0f / 6.0f);
}

TEST_F(KeysTest, GestureIsRecognisedOnlyWhenOneCommandIsNearEnough)
{
    Stroke right = Along(host, {2, 2, 2, 2, 2, 2});
    Stroke down = Along(host, {4, 4, 4, 4, 4, 4});
    ASSERT_EQ(Accelerator_SetGesture(RowOf(CMD_SEGMENT_CREATE), &right), 1);
    ASSERT_EQ(Accelerator_SetGesture(RowOf(CMD_SEGMENT_DELETE), &down), 1);

    Stroke same = Along(host, {2, 2, 2, 2, 2, 2});
    EXPECT_EQ(Stroke_Recognize(&same), RowOf(CMD_SEGMENT_CREATE));
    // A third of the codes one step off scores about 1/6: still recognised.
    Stroke near = Along(host, {2, 3, 2, 2, 3, 2});
    EXPECT_EQ(Stroke_Recognize(&near), RowOf(CMD_SEGMENT_CREATE));
    // Code 6 is 4 away from 2 and 2 away from 4, so against either stored gesture the distance
    // reaches 12 / 12 = 1.
    Stroke far = Along(host, {6, 6, 6, 6, 6, 6});
    EXPECT_EQ(Stroke_Recognize(&far), -1);
    Stroke dot = Make(host, {{5, 5}});
    EXPECT_EQ(Stroke_Recognize(&dot), -1);

    // A second command with the very same gesture: neither is recognised.
    Stroke again = Along(host, {2, 2, 2, 2, 2, 2});
    ASSERT_EQ(Accelerator_SetGesture(RowOf(CMD_SEGMENT_CHANGE_LENGTH), &again), 1);
    EXPECT_EQ(Stroke_Recognize(&same), -1);

    for (Stroke* s : {&right, &down, &same, &near, &far, &dot, &again})
        Stroke_Free(s);
}

TEST_F(KeysTest, DrawingWindowGesturePostsTheCommandOfItsMatch)
{
    Stroke down = Along(host, {4, 4, 4, 4});
    ASSERT_EQ(Accelerator_SetGesture(RowOf(CMD_SEGMENT_CREATE), &down), 1);
    for (int y = 100; y <= 140; y += 10)
        Stroke_GestureAddPoint(host, 50, y);
    Stroke_GestureErase(host);
    // This call gives the command itself, or 0 for no match, where Stroke_Recognize gives a row or
    // -1.
    EXPECT_EQ(Stroke_GestureRecognize(), 395);
    // The gesture was emptied: a lone point next time matches nothing.
    Stroke_GestureAddPoint(host, 50, 100);
    // Had the five old points stayed, the codes would be 4, 4, 4, 4, 0: one deletion over 9, about
    // 0.11, and still a match.
    EXPECT_EQ(Stroke_GestureRecognize(), 0);
}

TEST_F(KeysTest, NothingIsRecognisedWithoutStoredGestures)
{
    Stroke s = Along(host, {2, 2});
    EXPECT_EQ(Stroke_Recognize(&s), -1);
    Stroke_Free(&s);
}

TEST_F(KeysTest, DrawingAStrokeTwiceLeavesTheWindowAsItWas)
{
    HDC dc = GetDC(host);
    RECT all{0, 0, 640, 480};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(host, dc);
    const vtest::Picture before = vtest::captureWindow(host);
    Stroke s = Make(host, {{20, 20}, {120, 40}, {90, 160}});
    // Drawn while it grew: the pieces are inverted on the window.
    EXPECT_GT(vtest::countDifferences(vtest::captureWindow(host), before), 0);
    // Inverting the same pixels a second time restores them.
    Stroke_Draw(host, &s, 0);
    EXPECT_EQ(vtest::countDifferences(vtest::captureWindow(host), before), 0);
    // Played back slowly, the gesture still ends drawn once.
    const ULONGLONG start = GetTickCount64();
    Stroke_Draw(host, &s, 1);
    EXPECT_GE(GetTickCount64() - start, 200u);
    EXPECT_GT(vtest::countDifferences(vtest::captureWindow(host), before), 0);
    Stroke_Free(&s);
}

}  // namespace
