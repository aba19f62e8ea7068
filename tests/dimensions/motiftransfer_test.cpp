// Hatches and pattern fills turned into nodes and segments: the lines lie
// where they are drawn (3 mm apart on paper for the default hatch), one
// object per dimension, nothing for families below a millimetre or a
// pattern of no scale, several spans for a concave outline, dashes cut as
// the pattern says, and no endless walk for a pattern without a period.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/object.h"

#include "dimensions/motif.h"

#include "tests/dimensions/dim_fixture.h"

namespace {

class TransferTest : public dimtest::DimTest {
  protected:
    void TearDown() override
    {
        Motif_Free(&pMotif, &iNbMotif);
        dimtest::DimTest::TearDown();
    }
    // Segments added after `from`: (x1, y1, x2, y2) in model units.
    static std::vector<std::array<float, 4>> Segments(const Layer* l, int from)
    {
        std::vector<std::array<float, 4>> out;
        for (int i = from; i < l->iNbVector; i++) {
            const Node& a = l->pNode[l->pVector[i].a];
            const Node& b = l->pNode[l->pVector[i].b];
            out.push_back({a.x, a.y, b.x, b.y});
        }
        return out;
    }
    Layer* Square() { return LayerAt(1, {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}); }
    // Positions of parallel lines (or of dashes along one line) `spacing`
    // apart across low..high: each once, none missing between them or at
    // either end. This holds their count to what fits across.
    static void ExpectEvenlySpaced(std::vector<float> at, float spacing, float low, float high)
    {
        ASSERT_FALSE(at.empty());
        std::sort(at.begin(), at.end());
        EXPECT_LT(at.front() - low, spacing) << "one missing first, before " << at.front();
        EXPECT_LT(high - at.back(), spacing) << "one missing last, after " << at.back();
        for (size_t i = 1; i < at.size(); i++)
            EXPECT_NEAR(at[i] - at[i - 1], spacing, 0.02f) << "between " << at[i - 1] << " and " << at[i];
    }
};

// Hundredths of a millimetre on paper, in model units here.
float Paper(float hundredths) { return hundredths * 96.0f * COTATION_INCH_PER_UNIT; }

TEST_F(TransferTest, DefaultHatchBecomesLinesThreeMillimetresApartInOneObject)
{
    Layer* l = Square();
    CDS hatch = Style(COTATION_HATCH);
    ASSERT_EQ(Make(l, hatch, 0, {0, 1, 2, 3}), 0);
    Cotation_CDSFree(&hatch);
    Cotation_AddToSelection(l, 0, 0, 0);
    Motif_TransferToModel();

    ASSERT_EQ(l->iNbObject, 1);
    EXPECT_STREQ(l->pObject[0].szName, "HAC");
    EXPECT_EQ(l->pObject[0].iNbNode, l->iNbNode - 4);
    EXPECT_EQ(l->iNbCotation, 1);  // the hatch stays
    const auto segs = Segments(l, 0);
    ASSERT_GT(segs.size(), 10u);
    EXPECT_EQ(l->iNbNode - 4, int(2 * segs.size()));
    // Every segment runs at 45 degrees from edge to edge, one per line.
    std::vector<float> across;
    for (const auto& s : segs) {
        EXPECT_NEAR(s[3] - s[1], s[2] - s[0], 0.05f);
        for (float c : s)
            EXPECT_LE(std::fabs(c), 50.05f);
        across.push_back((s[1] - s[0]) / std::sqrt(2.0f));
    }
    // Two families 600 hundredths of a millimetre apart, the second half way
    // between the first's lines: one line every 300 across the diagonal.
    ExpectEvenlySpaced(across, Paper(300), -50 * std::sqrt(2.0f), 50 * std::sqrt(2.0f));

    // Converting again adds the same lines again.
    const int segments = l->iNbVector;
    Motif_TransferToModel();
    EXPECT_EQ(l->iNbVector, 2 * segments);
    EXPECT_EQ(l->iNbObject, 2);
}

TEST_F(TransferTest, FamiliesBelowAMillimetreGiveNothingAndTheCommandGoesOn)
{
    Layer* l = Square();
    CDS fine = Style(COTATION_HATCH);
    for (MotifLine& f : fine.hatch.family)
        f.flDy = 99.0f;
    ASSERT_EQ(Make(l, fine, 0, {0, 1, 2, 3}), 0);
    CDS coarse = Style(COTATION_HATCH);
    coarse.hatch.family[0].flAngle = 0.0f;
    coarse.hatch.family[1].flDy = 0.0f;  // no spacing at all
    ASSERT_EQ(Make(l, coarse, 0, {0, 1, 2, 3}), 1);
    Cotation_CDSFree(&fine);
    Cotation_CDSFree(&coarse);
    Cotation_AddToSelection(l, 0, 0, 0);
    Cotation_AddToSelection(l, 1, 0, 0);
    Motif_TransferToModel();
    ASSERT_EQ(l->iNbObject, 1);  // only the second hatch made one
    // Its level family alone: one segment per line across the square.
    const auto segs = Segments(l, 0);
    std::vector<float> levels;
    for (const auto& s : segs)
        levels.push_back(s[1]);
    ExpectEvenlySpaced(levels, Paper(600), -50, 50);
    for (const auto& s : segs) {
        EXPECT_NEAR(s[1], s[3], 0.01f);
        EXPECT_NEAR(s[2] - s[0], 100.0f, 0.1f);
    }
}

TEST_F(TransferTest, ConcaveOutlineGivesTwoSpansPerLineThroughItsNotch)
{
    // A U: two prongs over a base; level lines through the prongs cut two spans.
    Layer* l = LayerAt(
        1,
        {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {20, 50, 0}, {20, 0, 0}, {-20, 0, 0}, {-20, 50, 0}, {-50, 50, 0}});
    CDS hatch = Style(COTATION_HATCH);
    hatch.hatch.family[0].flAngle = 0.0f;
    hatch.hatch.family[1].flDy = 0.0f;
    ASSERT_EQ(Make(l, hatch, 0, {0, 1, 2, 3, 4, 5, 6, 7}), 0);
    Cotation_CDSFree(&hatch);
    Cotation_AddToSelection(l, 0, 0, 0);
    Motif_TransferToModel();
    // Every line across the U, one span each below the notch and two
    // through it.
    const auto segs = Segments(l, 0);
    std::vector<float> levels;
    int upper = 0, lower = 0;
    for (const auto& s : segs) {
        const float y = s[1];
        if (levels.empty() || levels.back() != y)
            levels.push_back(y);
        if (y > 0.5f) {
            upper++;
            // Each span within one prong, never across the notch.
            EXPECT_TRUE((s[0] >= -50.05f && s[2] <= -19.95f) || (s[0] >= 19.95f && s[2] <= 50.05f))
                << s[0] << " " << s[2];
        } else if (y < -0.5f) {
            lower++;
            EXPECT_NEAR(s[2] - s[0], 100.0f, 0.1f);
        }
    }
    ExpectEvenlySpaced(levels, Paper(600), -50, 50);
    const auto above = std::count_if(levels.begin(), levels.end(), [](float y) { return y > 0.5f; });
    EXPECT_GT(above, 0);
    EXPECT_EQ(upper, 2 * above);
    EXPECT_EQ(lower, int(levels.size()) - above);
    EXPECT_EQ(segs.size(), size_t(upper + lower));
}

TEST_F(TransferTest, PatternFillsFollowTheirDashesAndScale)
{
    Motif pattern{};
    std::strcpy(pattern.szName, "DASH");
    pattern.iNbLine = 1;
    MotifLine& m = pattern.line[0];
    m.flDy = 1000.0f;  // 10 mm
    m.iNbDash = 2;
    m.flDash[0] = 500.0f;  // 5 mm drawn, 5 mm left out
    m.flDash[1] = -500.0f;
    pMotif = static_cast<Motif*>(std::malloc(sizeof(Motif) * 2));
    pMotif[0] = pattern;
    pMotif[1] = pattern;
    std::strcpy(pMotif[1].szName, "FLAT");
    pMotif[1].line[0].flDash[0] = 0.0f;  // dashes with no length: no period to walk
    pMotif[1].line[0].flDash[1] = 0.0f;
    iNbMotif = 2;

    Layer* l = Square();
    CDS fill = Style(COTATION_FILL);
    fill.fill.uFlags = FILL_PATTERN;
    std::strcpy(fill.fill.szPattern, "dash");
    ASSERT_EQ(Make(l, fill, 4, {0, 1, 2, 3}), 0);
    fill.fill.flPatternScale = 0.0f;
    ASSERT_EQ(Make(l, fill, 4, {0, 1, 2, 3}), 1);
    fill.fill.flPatternScale = 1.0f;
    std::strcpy(fill.fill.szPattern, "FLAT");
    ASSERT_EQ(Make(l, fill, 4, {0, 1, 2, 3}), 2);
    fill.fill.uFlags = FILL_BACKGROUND | FILL_COLOUR;  // no pattern: left alone
    ASSERT_EQ(Make(l, fill, 4, {0, 1, 2, 3}), 3);
    Cotation_CDSFree(&fill);
    for (int d = 0; d < 4; d++)
        Cotation_AddToSelection(l, d, 0, 0);
    Motif_TransferToModel();

    ASSERT_EQ(l->iNbObject, 1);
    EXPECT_STREQ(l->pObject[0].szName, "FILL");
    const float dash = Paper(500);
    const auto segs = Segments(l, 0);
    // Lines 10 mm apart across the square, on each one dash every 10 mm
    // along it.
    std::map<float, std::vector<float>> lines;
    for (const auto& s : segs)
        lines[s[1]].push_back(s[0]);
    std::vector<float> levels;
    for (const auto& [y, starts] : lines) {
        levels.push_back(y);
        SCOPED_TRACE(y);
        ExpectEvenlySpaced(starts, Paper(1000), -50, 50);
    }
    ExpectEvenlySpaced(levels, Paper(1000), -50, 50);
    for (const auto& s : segs) {
        EXPECT_NEAR(s[1], s[3], 0.01f);
        EXPECT_LE(s[2] - s[0], dash + 0.05f);  // no dash longer than the pattern's
        EXPECT_GE(s[0], -50.05f);
        EXPECT_LE(s[2], 50.05f);
    }
}

}  // namespace
