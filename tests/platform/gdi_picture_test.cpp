// The picture harness itself: a mismatch is reported with its pixel count
// and leaves the actual and difference pictures beside the reference;
// tolerance forgives small channel differences only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// While references are being rewritten, this test still compares: the
// harness's own behaviour is what it checks.
class NoReferenceUpdate {
  public:
    NoReferenceUpdate()
    {
        if (const char* update = std::getenv("VELMORA_UPDATE_REFERENCES"))
            saved_ = update;
        unsetenv("VELMORA_UPDATE_REFERENCES");
    }
    ~NoReferenceUpdate()
    {
        if (!saved_.empty())
            setenv("VELMORA_UPDATE_REFERENCES", saved_.c_str(), 1);
    }

  private:
    std::string saved_;
};

TEST(GdiPicture, MismatchIsCountedAndLeavesActualAndDifferencePictures)
{
    NoReferenceUpdate comparing;
    vtest::TempFolder folder("picture");
    const fs::path dir = folder.path();
    vtest::Picture ref;
    ref.width = 4;
    ref.height = 3;
    ref.pixels.assign(12, 0x102030);
    ASSERT_TRUE(vtest::savePng(ref, (dir / "ref.png").string()));
    vtest::Picture back;
    ASSERT_TRUE(vtest::loadPng((dir / "ref.png").string(), &back));
    EXPECT_EQ(back.pixels, ref.pixels);

    vtest::Picture act = ref;
    act.pixels[5] = 0x102032;  // within a tolerance of 2
    act.pixels[7] = 0xFF2030;  // far off
    EXPECT_EQ(vtest::countDifferences(ref, act), 2);
    EXPECT_EQ(vtest::countDifferences(ref, act, 2), 1);
    EXPECT_FALSE(fs::exists(dir / "ref.actual.png"));
    ::testing::AssertionResult r = vtest::matchesReference(act, (dir / "ref.png").string(), 2);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("1 pixels differ"), std::string::npos) << r.message();
    EXPECT_TRUE(fs::exists(dir / "ref.actual.png"));
    EXPECT_TRUE(fs::exists(dir / "ref.diff.png"));
    vtest::Picture diff;
    ASSERT_TRUE(vtest::loadPng((dir / "ref.diff.png").string(), &diff));
    EXPECT_EQ(diff.pixels[7], 0xFF0000u);
    EXPECT_NE(diff.pixels[5], 0xFF0000u);
    EXPECT_TRUE(vtest::matchesReference(act, (dir / "ref.png").string(), 255));
    // A missing reference fails and says how to create it.
    ::testing::AssertionResult missing = vtest::matchesReference(act, (dir / "none.png").string());
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("VELMORA_UPDATE_REFERENCES"), std::string::npos);
}

}  // namespace
