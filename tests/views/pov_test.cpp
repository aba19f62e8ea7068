/*
 * Checks the camera record Pov against known numbers and bytes: its stored form, the conversion
 * between eye position and angles, stepping and panning, point-of-view files, view-tagged names
 * and layer lists. Most tests start from the global povPers, which the fixture has just framed for
 * a 400 by 300 window, and change a copy or the global itself. File tests go through one path
 * unique to the test, written either by the code under test or byte by byte with the helpers. The
 * model, the view globals and the list iNbPov/pPov are process-wide, so they are set before each
 * test and the list is freed after it.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"

#include "views/draw.h"
#include "views/pov.h"

#include "tests/model/boxes_shown.h"
#include "tests/model/camera_fixture.h"
#include "tests/support/record_bytes.h"

namespace {

// The values set here are globals that the camera code reads directly, so a test that needs
// another view or move kind just assigns it. The next SetUp puts these back, but globals missing
// from that list must be restored by the test that changes them.
class PovTest : public coretest::CameraTest {
  protected:
    void SetUp() override
    {
        // The base set-up goes first so that the assignments below have the last word on the
        // globals they share.
        CameraTest::SetUp();
        Metrics_Reset();
        Metrics_CalculGlobales();
        iLastShow = VIEW_PERSPECTIVE;
        iCameraMoveKind = 0;
        bCameraFast = 1;
        bChangePovOrImage = 1;
        rectDrawWin = RECT{0, 0, 400, 300};
        // Frames povPers for the rectangle assigned just above; called earlier, it would work from
        // whatever window the previous test left.
        Pov_AutoPerspective(&povPers, &rectDrawWin);
        // One file per test and process: CTest runs tests side by side.
        path = std::string(testing::TempDir()) + "velmora_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string((long)getpid()) +
               ".pov";
    }
    void TearDown() override
    {
        // Releases the records a test added to the global list, with their layer lists, before the
        // base fixture takes its own state down.
        Pov_FreeAll();
        // Many tests create no file; remove then fails and its result is ignored.
        std::remove(path.c_str());
        CameraTest::TearDown();
    }
    // Replaces the whole file at path. The ASSERT leaves just this helper, not the calling test,
    // so after a failed open the test goes on and fails again at its own checks.
    void WriteBytes(const std::vector<uint8_t>& bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    // Builds the 16-byte file header: four magic bytes, two zero words, then the record count,
    // least significant byte first. Count 2 gives 02 00 00 00, and -1 gives FF FF FF FF, which
    // lets a test ask for a negative count.
    static std::vector<uint8_t> FileHeader(int32_t count)
    {
        std::vector<uint8_t> b = {'V', 'M', 'P', 'V', 0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 4; i++)
            b.push_back((uint8_t)((uint32_t)count >> (8 * i)));
        return b;
    }
    // Gives the fixed part of a record. The layer numbers that follow it in a file are not
    // included, so a caller building a file appends them itself.
    static std::vector<uint8_t> Stored(const Pov& pov)
    {
        std::vector<uint8_t> b(POV_STORED_SIZE);
        Pov_ToStored(&pov, b.data());
        return b;
    }

    std::string path;
};

// Reads a little-endian word whatever the host order: 6C 01 00 00 gives 256 + 108 = 364. Each byte
// is widened to unsigned before the shift, so a top byte of 0x80 or more does not overflow a
// signed int. The caller must keep offset + 3 inside the vector.
int32_t At32(const std::vector<uint8_t>& b, int offset)
{
    return (int32_t)((uint32_t)b[offset] | (uint32_t)b[offset + 1] << 8 | (uint32_t)b[offset + 2] << 16 |
                     (uint32_t)b[offset + 3] << 24);
}

// Copies the bits with memcpy because reading an int32_t through a float pointer would break the
// aliasing rules.
float AtFloat(const std::vector<uint8_t>& b, int offset)
{
    int32_t bits = At32(b, offset);
    float v;
    memcpy(&v, &bits, 4);
    return v;
}

// Sets a few fields and looks for them at fixed offsets. Array elements follow from the start of
// their field: flTarget begins at 44, so element 1 is at 48; rectWindow begins at 340, so its top
// is at 344. Values not assigned here, such as 15 at 152 or 324 at 336, are those povPers holds
// after SetUp.
TEST_F(PovTest, StoredFormKeepsTheFileOffsetsAndZeroesTheListSlot)
{
    Pov pov = povPers;
    snprintf(pov.szName, sizeof pov.szName, "pers-vue");
    pov.flTarget[1] = 2.5f;
    pov.flZoom = 3.0f;
    pov.iNbLayer = 2;
    int32_t list[2] = {4, 7};
    pov.pLayerList = list;
    pov.uFlags = 0xE3BB;
    pov.rectWindow = RECT{1, 2, 3, 4};
    pov.iPalette = 9;
    std::vector<uint8_t> b = Stored(pov);
    EXPECT_EQ(At32(b, 0), 364);
    EXPECT_STREQ((const char*)&b[4], "pers-vue");
    EXPECT_FLOAT_EQ(AtFloat(b, 48), 2.5f);
    EXPECT_FLOAT_EQ(AtFloat(b, 64), povPers.flAzimuth);
    EXPECT_EQ(At32(b, 152), 15);
    EXPECT_EQ(At32(b, 168), 3);
    EXPECT_FLOAT_EQ(AtFloat(b, 240), 3.0f);
    EXPECT_EQ(At32(b, 252), 2);
    EXPECT_EQ(At32(b, 256), 0);
    EXPECT_EQ(At32(b, 268), 0xE3BB);
    EXPECT_FLOAT_EQ(AtFloat(b, 320), 1.0f);
    EXPECT_EQ(At32(b, 336), 324);
    EXPECT_EQ(At32(b, 344), 2);
    EXPECT_EQ(At32(b, 360), 9);

    // The stored form keeps the count but not the pointer, so a record just converted has iNbLayer
    // 2 and no list until the file reader attaches one. Storing it again still gives equal bytes,
    // as the slot is 0 either way.
    Pov back{};
    Pov_FromStored(&back, b.data());
    EXPECT_EQ(back.pLayerList, nullptr);
    EXPECT_EQ(back.iNbLayer, 2);
    EXPECT_EQ(Stored(back), b);
}

// Azimuth is the direction of the eye around the target in the x-y plane, counted from +x towards
// +y. Elevation is measured from straight up: 0 above the target, 90 level with it, more than 90
// below. For the offset (-1, -1, 2) the horizontal length is 1.41421, and atan(1.41421 / 2) gives
// 35.264 degrees.
TEST_F(PovTest, AnglesFromPositionsFollowTheEyeAroundTheTarget)
{
    struct Case {
        float dx, dy, dz;
        float azimuth, elevation;
    } cases[] = {
        {1, 0, 0, 0, 90},  // level with the target: exactly 90
        {0, 1, 1, 90, 45},
        {-1, -1, 2, -135, 35.26439f},  // 225 degrees, kept in -180..180
        {1, -1, -2, -45, 144.73561f},  // 315 degrees, eye below the target
        {0, -3, 0, -90, 90},
    };
    for (const Case& c : cases) {
        // A target away from the origin makes the test fail if angles were taken from the eye's
        // own coordinates instead of its offset from the target.
        Pov pov = povPers;
        pov.flTarget[0] = 1;
        pov.flTarget[1] = 2;
        pov.flTarget[2] = 3;
        pov.flEye[0] = 1 + c.dx;
        pov.flEye[1] = 2 + c.dy;
        pov.flEye[2] = 3 + c.dz;
        Pov_Calcul(&pov, POVCALC_FROM_POSITIONS);
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << "," << c.dz);
        EXPECT_NEAR(pov.flAzimuth, c.azimuth, 1e-4);
        EXPECT_NEAR(pov.flElevation, c.elevation, 1e-4);
        EXPECT_NEAR(pov.flDistance, std::sqrt(c.dx * c.dx + c.dy * c.dy + c.dz * c.dz), 1e-5);
    }

    // (-1, 0): the direction 180, which the -180..180 range may give either way.
    Pov pov = povPers;
    pov.flTarget[0] = pov.flTarget[1] = pov.flTarget[2] = 0;
    pov.flEye[0] = -1;
    pov.flEye[1] = 0;
    pov.flEye[2] = 1;
    Pov_Calcul(&pov, POVCALC_FROM_POSITIONS);
    EXPECT_NEAR(std::fabs(pov.flAzimuth), 180.0f, 1e-4);

    // Straight above: elevation 0, the azimuth kept.
    pov.flAzimuth = 33.0f;
    // With both horizontal offsets 0 there is no direction to measure, so the 33 set by hand has
    // to come through the calculation.
    pov.flEye[0] = 0;
    pov.flEye[1] = 0;
    pov.flEye[2] = 5;
    Pov_Calcul(&pov, POVCALC_FROM_POSITIONS);
    EXPECT_FLOAT_EQ(pov.flAzimuth, 33.0f);
    EXPECT_FLOAT_EQ(pov.flElevation, 0.0f);
}

TEST_F(PovTest, EyeFromTargetAndBackAgree)
{
    Pov pov = povPers;
    pov.flAzimuth = 120.0f;
    pov.flElevation = 70.0f;
    pov.flDistance = 42.0f;
    // Places the eye from the target, the two angles and the distance. The copy below then goes
    // the other way, from the two positions to angles and distance, and has to arrive at 120, 70
    // and 42 again.
    Pov_Calcul(&pov, 0x2F);
    Pov again = pov;
    Pov_Calcul(&again, POVCALC_FROM_POSITIONS);
    EXPECT_NEAR(again.flAzimuth, 120.0f, 1e-3);
    EXPECT_NEAR(again.flElevation, 70.0f, 1e-3);
    EXPECT_NEAR(again.flDistance, 42.0f, 1e-3);

    // The target is at depth = distance on the axis; camera and world convert both ways.
    float cam[3], world[3];
    Pov_WorldToCamera(&pov, pov.flTarget, cam);
    EXPECT_NEAR(cam[0], 0.0f, 1e-4);
    EXPECT_NEAR(cam[1], 0.0f, 1e-4);
    EXPECT_NEAR(cam[2], 42.0f, 1e-4);
    const float p[3] = {3, -4, 5};
    // A point off the axis exercises all three camera coordinates, which the target, at (0, 0,
    // 42), does not. The second call takes the camera result of the first as its input.
    Pov_WorldToCamera(&pov, p, cam);
    Pov_CameraToWorld(&pov, cam, world);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(world[i], p[i], 1e-4);
}

TEST_F(PovTest, CameraStepsByCommandAndMoveKind)
{
    // Zoom rows return -1 and zoom by the factor to the power n.
    float focal = povPers.flScreenDistance;
    // Three steps multiply the screen distance by 8, so one step doubles it: 2 * 2 * 2. The return
    // value is -1 here, where the commands below return the step count they were given.
    EXPECT_EQ(Pov_StepCamera(&povPers, 346, 3), -1);
    EXPECT_FLOAT_EQ(povPers.flScreenDistance, focal * 8.0f);

    // Roll works whatever the move kind holds; an unknown kind only recalculates.
    iCameraMoveKind = 5;
    float roll = povPers.flRoll, azimuth = povPers.flAzimuth;
    // One step of command 344 takes 10 degrees off the roll.
    EXPECT_EQ(Pov_StepCamera(&povPers, 344, 1), 1);
    EXPECT_FLOAT_EQ(povPers.flRoll, roll - 10.0f);
    EXPECT_EQ(Pov_StepCamera(&povPers, 338, 2), 2);
    EXPECT_FLOAT_EQ(povPers.flAzimuth, azimuth);

    // Turning about the target keeps the distance; angles stay within -180..180.
    iCameraMoveKind = 0;
    // Assigning the azimuth alone would leave the eye where it was, so the record is recalculated
    // before the step. The step adds 10: 175 + 10 = 185, which wraps to 185 - 360 = -175.
    povPers.flAzimuth = 175.0f;
    Pov_Calcul(&povPers, 0x2F);
    EXPECT_EQ(Pov_StepCamera(&povPers, 341, 1), 1);
    EXPECT_FLOAT_EQ(povPers.flAzimuth, -175.0f);
    // The distance is measured again from eye and target in a copy, which leaves povPers as the
    // step made it for the next part.
    Pov check = povPers;
    Pov_Calcul(&check, POVCALC_FROM_POSITIONS);
    EXPECT_NEAR(check.flDistance, povPers.flDistance, 1e-2);

    // Travel moves eye and target together.
    iCameraMoveKind = 2;
    // Under move kind 2 the command 346, which zoomed under kind 0, adds 10 to the y of both
    // points. Both old values are kept because the call changes the global record in place.
    float ty = povPers.flTarget[1], ey = povPers.flEye[1];
    Pov_StepCamera(&povPers, 346, 1);
    EXPECT_FLOAT_EQ(povPers.flTarget[1], ty + 10.0f);
    EXPECT_FLOAT_EQ(povPers.flEye[1], ey + 10.0f);
}

TEST_F(PovTest, PanShiftsTheTargetByThePixelsAsked)
{
    // One node at the origin gives the layer an extent. The extrema must be computed before the
    // camera is framed again, since the framing of this test is meant to rest on that node.
    Node_Add(layer, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Model_CalculLayerExtrema(layer);
    Pov_AutoPerspective(&povPers, &rectDrawWin);
    Node probe{};
    probe.x = 0;
    probe.y = 0;
    probe.z = 0;
    // The projection writes its result into the probe, so the first sx and sy are saved before the
    // second call overwrites them. The probe is a local node at the origin and not part of the
    // layer.
    Model_GetScreenCoord(&probe, nullptr, &rectDrawWin);
    float sx = probe.sx, sy = probe.sy;
    Pov_PanCamera(&povPers, 12, -7);
    Model_GetScreenCoord(&probe, nullptr, &rectDrawWin);
    // The point has not moved in the model, so the change on screen comes from the camera alone; a
    // twentieth of a pixel is allowed for rounding.
    EXPECT_NEAR(probe.sx - sx, 12.0f, 0.05f);
    EXPECT_NEAR(probe.sy - sy, -7.0f, 0.05f);
}

// All 364 bytes against their layout: each field holds a value made from its
// offset, the layer-list slot is 0, and nothing is written past the record.
TEST_F(PovTest, StoredFormMatchesTheLayoutBuiltByHand)
{
    // The expected bytes are built beside the record from the same table, so a field that moves,
    // swaps places or changes size shows up as differing bytes.
    Pov pov{};
    // The literal is cut in two because a hex escape takes every hex digit that follows: with the
    // last letter attached, it would be read as part of the escape.
    std::strcpy(pov.szName, "Vue de l'entr\xE9"
                            "e");
    int32_t list[1] = {3};
    // Count and list are set by hand and stay out of the table: the count has a value of its own,
    // and a real pointer is needed to show that the slot at 256 is still stored as 0.
    pov.iNbLayer = 1;
    pov.pLayerList = list;
    // One row describes a run of 4-byte values: where it starts in the stored form, where it lives
    // in pov, how many values it has and whether they are floats. The pointers refer to the local
    // pov, which has to stay in place while the table is used.
    struct Field {
        size_t offset;
        void* at;
        int count;
        bool isFloat;
    };
    // The rows cover 44 to 363 without a gap except 252 and 256. A new stored field needs its row
    // here, or its bytes are not filled in on either side.
    const Field fields[] = {
        {44, pov.flTarget, 3, true},
        {56, &pov.flScreenDistance, 1, true},
        {60, &pov.flDistance, 1, true},
        {64, &pov.flAzimuth, 1, true},
        {68, &pov.flElevation, 1, true},
        {72, &pov.flRoll, 1, true},
        {76, pov.flEye, 3, true},
        {88, &pov.flSinAz, 1, true},
        {92, &pov.flCosAz, 1, true},
        {96, &pov.flSinEl, 1, true},
        {100, &pov.flCosEl, 1, true},
        {104, &pov.flSinRoll, 1, true},
        {108, &pov.flCosRoll, 1, true},
        {112, &pov.flCosAzCosEl, 1, true},
        {116, &pov.flCosAzSinEl, 1, true},
        {120, &pov.flSinAzCosEl, 1, true},
        {124, &pov.flSinAzSinEl, 1, true},
        {128, &pov.flTanHalfH, 1, true},
        {132, &pov.flTanHalfV, 1, true},
        {136, &pov.flHalfAngleH, 1, true},
        {140, &pov.flHalfAngleV, 1, true},
        {144, &pov.flFar, 1, true},
        {148, &pov.flNear, 1, true},
        {152, pov.iLightIntensity, 4, false},
        {168, &pov.iAmbient, 1, false},
        {172, pov.iLightAngle, 8, false},
        {204, &pov.iOutlineWidth, 1, false},
        {208, &pov.iThresholdLevel, 1, false},
        {212, &pov.iBackgroundKind, 1, false},
        {216, &pov.iHorizonShare, 1, false},
        {220, &pov.iBackColor1, 1, false},
        {224, &pov.iBackColor2, 1, false},
        {228, &pov.iUpperRamp, 1, false},
        {232, &pov.iLowerRamp, 1, false},
        {236, &pov.iBackPattern, 1, false},
        {240, &pov.flZoom, 1, true},
        {244, &pov.flPanX, 1, true},
        {248, &pov.flPanY, 1, true},
        {260, &pov.iLayerMode, 1, false},
        {264, &pov.iViewKind, 1, false},
        {268, &pov.uFlags, 1, false},
        {272, pov.flLightDir, 12, true},
        {320, pov.flMaterial, 4, true},
        {336, &pov.iWindowMode, 1, false},
        {340, &pov.rectWindow, 4, false},
        {356, &pov.iRenderMode, 1, false},
        {360, &pov.iPalette, 1, false},
    };
    vtest::RecordBytes want(364);
    want.i32(0, 364).text(4, pov.szName).i32(252, 1);
    for (const Field& f : fields)
        for (int k = 0; k < f.count; ++k) {
            // Every value depends on its own offset: flTarget[2] lies at 44 + 8 = 52 and holds
            // 52.25, iAmbient at 168 holds 505. The quarter is exact in a float, so the comparison
            // can be byte for byte.
            const size_t at = f.offset + 4 * size_t(k);
            if (f.isFloat) {
                static_cast<float*>(f.at)[k] = float(at) + 0.25f;
                want.f32(at, float(at) + 0.25f);
            } else {
                static_cast<int32_t*>(f.at)[k] = int32_t(at * 3 + 1);
                want.i32(at, int32_t(at * 3 + 1));
            }
        }
    std::vector<uint8_t> got = vtest::Serialised(364, [&](uint8_t* out) { Pov_ToStored(&pov, out); });
    EXPECT_EQ(got, want.bytes) << ::testing::PrintToString(vtest::DifferingBytes(got, want.bytes));
}

TEST_F(PovTest, PointsOfViewFileRoundTrip)
{
    coretest::ModelBoxesShown boxesShown;
    Pov a = povPers, b = povPers;
    snprintf(a.szName, sizeof a.szName, "haut-plan");
    snprintf(b.szName, sizeof b.szName, "pers-detail");
    // The layer numbers live on the stack and the records just point at them. That is enough for
    // writing, but these records must not be passed to a function that frees their lists.
    int32_t listA[3] = {0, 5, 9};
    a.pLayerList = listA;
    a.iNbLayer = 3;
    b.pLayerList = nullptr;
    b.iNbLayer = 0;
    b.flZoom = 4.0f;
    const Pov written[2] = {a, b};
    ASSERT_EQ(Pov_WriteFile(path.c_str(), written, 2), 1);

    Pov* list = nullptr;
    // Starting at -1 shows that the 2 checked below was set by the reader.
    int count = -1;
    ASSERT_EQ(Pov_ReadFile(path.c_str(), &list, &count), 1);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[0].szName, "haut-plan");
    ASSERT_EQ(list[0].iNbLayer, 3);
    EXPECT_EQ(list[0].pLayerList[2], 9);
    EXPECT_EQ(list[1].iNbLayer, 0);
    EXPECT_FLOAT_EQ(list[1].flZoom, 4.0f);
    // The reader allocated both the records and their layer lists, and the test has to release
    // them; the strings and numbers above must be checked before this.
    Pov_FreeList(&count, &list);

    // A file that cannot be created is reported and fails.
    int boxes = Headless_MessageBoxCount();
    // The directory does not exist, so the file cannot be opened. One message box and a return of
    // 0 are expected.
    EXPECT_EQ(Pov_WriteFile("/nonexistent-velmora-dir/views.pov", written, 2), 0);
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
}

// A whole points-of-view file built by hand from its layout: a header with
// reserved words the reader ignores, then each record followed by its layer
// numbers. Reading it and writing it back gives the same bytes, the reserved
// words cleared.
TEST_F(PovTest, PointsOfViewFileMatchesTheLayoutBuiltByHand)
{
    constexpr size_t kHeader = 16, kRecord = 364;
    // Builds input and expected output alike, with the reserved words as the one difference. The
    // size is 16 + 364 + 8 + 364 = 752 bytes: two layer numbers follow the first record, so the
    // second starts at 388, and nothing follows that one because its count stays 0.
    auto build = [&](int32_t reserved1, int32_t reserved2) {
        vtest::RecordBytes file(kHeader + kRecord + 2 * 4 + kRecord);
        file.text(0, "VMPV").i32(4, reserved1).i32(8, reserved2).i32(12, 2);
        const size_t a = kHeader;
        file.i32(a, 364).text(a + 4, "plan-haut").f32(a + 60, 125.5f).i32(a + 152, 12).f32(a + 240, 2.5f);
        file.i32(a + 252, 2).i32(a + 264, 3).u32(a + 268, 0xE3BB).i32(a + 336, DRAW_MODE_DOCKED);
        file.i32(a + 340, 20).i32(a + 344, 30).i32(a + 348, 420).i32(a + 352, 330);
        file.i32(a + 356, 11).i32(a + 360, 1);
        file.i32(a + kRecord, 4).i32(a + kRecord + 4, 7);
        const size_t b = a + kRecord + 8;
        file.i32(b, 364).text(b + 4, "detail").f32(b + 44, -3.0f).f32(b + 48, 8.0f).f32(b + 52, 1.75f);
        // A negative left edge checks that window coordinates are read back with their sign.
        file.i32(b + 336, DRAW_MODE_SIZABLE).i32(b + 340, -1);
        return file.bytes;
    };
    WriteBytes(build(0x0BADF00D, -1));

    Pov* list = nullptr;
    int count = 0;
    ASSERT_EQ(Pov_ReadFile(path.c_str(), &list, &count), 1);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[0].szName, "plan-haut");
    EXPECT_FLOAT_EQ(list[0].flDistance, 125.5f);
    EXPECT_EQ(list[0].iLightIntensity[0], 12);
    EXPECT_FLOAT_EQ(list[0].flZoom, 2.5f);
    ASSERT_EQ(list[0].iNbLayer, 2);
    EXPECT_EQ(list[0].pLayerList[0], 4);
    EXPECT_EQ(list[0].pLayerList[1], 7);
    EXPECT_EQ(list[0].uFlags, 0xE3BBu);
    EXPECT_EQ(list[0].iWindowMode, DRAW_MODE_DOCKED);
    EXPECT_EQ(list[0].rectWindow.right, 420);
    EXPECT_EQ(list[0].iRenderMode, 11);
    EXPECT_EQ(list[0].iPalette, 1);
    EXPECT_STREQ(list[1].szName, "detail");
    EXPECT_EQ(list[1].iNbLayer, 0);
    EXPECT_FLOAT_EQ(list[1].flTarget[2], 1.75f);
    EXPECT_EQ(list[1].rectWindow.left, -1);

    // Writes over the input file, from the list just read, so the list is freed only afterwards.
    ASSERT_EQ(Pov_WriteFile(path.c_str(), list, count), 1);
    Pov_FreeList(&count, &list);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer holds 1488 bytes, well above the 752 expected, so surplus output is caught as
    // well. Resizing to what fread returned makes the length part of the comparison.
    std::vector<uint8_t> written(2 * (kHeader + 2 * kRecord));
    written.resize(fread(written.data(), 1, written.size(), f));
    fclose(f);
    const std::vector<uint8_t> want = build(0, 0);
    EXPECT_EQ(written, want) << ::testing::PrintToString(vtest::DifferingBytes(written, want));
}

// A count of 0 is a valid file, not a damaged one: the call succeeds, sets count from 7 to 0 and
// leaves no list to free.
TEST_F(PovTest, FileWithNoPointOfViewReadsAsEmptySuccess)
{
    WriteBytes(FileHeader(0));
    Pov* list = nullptr;
    int count = 7;
    EXPECT_EQ(Pov_ReadFile(path.c_str(), &list, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(PovTest, DamagedFilesAreRefusedAndChangeNothing)
{
    // The record announces two layers, but Stored adds no layer numbers, so each case below
    // decides how many really follow.
    Pov withList = povPers;
    withList.iNbLayer = 2;
    std::vector<uint8_t> record = Stored(withList);
    // The first argument is taken by value, so joining leaves record and twoLayers whole for the
    // next case.
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<uint8_t> twoLayers = {1, 0, 0, 0, 2, 0, 0, 0};
    // The first case promises two records and holds one; the cut list has 4 of its 8 bytes. A file
    // with the wrong magic has a full 16-byte header and is refused without a message, unlike the
    // damaged ones, which each cause one.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool message;
    } cases[] = {
        {"count beyond the records", join(FileHeader(2), join(record, twoLayers)), true},
        {"huge count", FileHeader(0x7FFFFFFF), true},
        {"negative count", FileHeader(-1), true},
        {"layer list cut short", join(FileHeader(1), join(record, {1, 0, 0, 0})), true},
        {"header cut short", {'V', 'M', 'P', 'V', 0, 0}, true},
        {"another magic", join({'V', 'M', 'P', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(c.bytes);
        int before = Headless_MessageBoxCount();
        // A recognisable pointer and the count 12 go in, and both must come out unchanged: a
        // caller may still own a list there when the read fails. Message boxes are compared as a
        // difference because the counter runs on from case to case.
        Pov sentinel{};
        Pov* list = &sentinel;
        int count = 12;
        EXPECT_EQ(Pov_ReadFile(path.c_str(), &list, &count), 0);
        EXPECT_EQ(list, &sentinel);
        EXPECT_EQ(count, 12);
        EXPECT_EQ(Headless_MessageBoxCount() - before, c.message ? 1 : 0);
    }

    // The same record with its two layers is fine.
    WriteBytes(join(FileHeader(1), join(record, twoLayers)));
    Pov* list = nullptr;
    int count = 0;
    ASSERT_EQ(Pov_ReadFile(path.c_str(), &list, &count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].pLayerList[1], 2);
    Pov_FreeList(&count, &list);
}

// A file that opens but fails part-way (here a folder) was taken for an empty
// one and refused without a word.
TEST_F(PovTest, AReadErrorIsToldNotTakenForAShortFile)
{
    // On Linux a folder can be opened for reading with fopen, but reading from it fails. That
    // gives a real read error, which a merely short file would not.
    const std::string folder = path + ".folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Pov* list = nullptr;
    int count = 12;
    const int before = Headless_MessageBoxCount();
    EXPECT_EQ(Pov_ReadFile(folder.c_str(), &list, &count), 0);
    EXPECT_EQ(Headless_MessageBoxCount() - before, 1);
    EXPECT_EQ(count, 12);
    // TearDown removes only the file at path, so the folder is removed here.
    rmdir(folder.c_str());
}

TEST_F(PovTest, NamesCarryTheViewTagOnce)
{
    // The tag follows the view shown: VIEW_TOP gives "haut-", where the fixture's perspective view
    // gives "pers-". The name grows in place, so its buffer must have room for the tag too.
    iLastShow = VIEW_TOP;
    char name[40] = "plan";
    Pov_PrefixViewTag(name);
    EXPECT_STREQ(name, "haut-plan");
    Pov_PrefixViewTag(name);
    EXPECT_STREQ(name, "haut-plan");

    Pov taken = povPers;
    snprintf(taken.szName, sizeof taken.szName, "haut-CAMERA#1");
    char unique[40];
    // The list passed holds one record, already named with number 1, so the base name gets the tag
    // and then the first free number, 2.
    ASSERT_EQ(Pov_MakeUniqueName("CAMERA", unique, 1, &taken), 1);
    EXPECT_STREQ(unique, "haut-CAMERA#2");
}

TEST_F(PovTest, CopiedLayerListsAreOwnedByEachRecord)
{
    // A second layer makes the recorded list two long, 0 then 5, so the copy has more than the
    // current layer to carry over.
    Layer* five = Layer_Create(5, 0);
    ASSERT_NE(five, nullptr);
    ASSERT_EQ(Pov_AddCurrent(&iNbPov, &pPov), 1);
    ASSERT_EQ(Pov_Add(&iNbPov, &pPov, &povPers), 1);
    // The second record starts without a list, so what it holds later can come only from
    // Pov_CopyParts.
    pPov[1].pLayerList = nullptr;
    pPov[1].iNbLayer = 0;
    ASSERT_EQ(pPov[0].iNbLayer, 2);
    EXPECT_EQ(pPov[0].pLayerList[0], 0);  // the current layer first

    Pov_CopyParts(&pPov[1], &pPov[0], POVPART_LAYERS);
    ASSERT_EQ(pPov[1].iNbLayer, 2);
    // Comparing pointers matters here: with a shared list the contents would look right, yet
    // freeing both records in TearDown would release the same memory twice.
    EXPECT_NE(pPov[1].pLayerList, pPov[0].pLayerList);
    EXPECT_EQ(pPov[1].pLayerList[1], 5);
    // Each record frees its own list (the sanitizer checks for double frees).
}

TEST_F(PovTest, ApplyingShowsOnlyTheLayersThatStillExist)
{
    Layer* three = Layer_Create(3, 0);
    Layer* four = Layer_Create(4, 0);
    ASSERT_TRUE(three && four);
    int32_t names[3] = {8, 4, 99};  // 8 and 99 were deleted
    Pov saved = povPers;
    saved.pLayerList = names;
    saved.iNbLayer = 3;
    saved.iLayerMode = LAYER_MODE_GROUP;
    saved.iViewKind = VIEW_PERSPECTIVE;
    // Limits what Pov_Apply takes from the record to its layers, so the camera fields of saved
    // play no part in this test.
    iPovShowFlags = POVPART_LAYERS;
    Pov_Apply(&saved);
    EXPECT_EQ(iLastShow, VIEW_PERSPECTIVE);
    // Of 8, 4 and 99 only 4 exists, so it becomes the current layer. Layer 3 exists but is not
    // listed and is therefore hidden.
    EXPECT_EQ(pLayerCur, four);
    EXPECT_TRUE(four->uFlags & LAYER_SHOWN);
    EXPECT_FALSE(three->uFlags & LAYER_SHOWN);
    EXPECT_EQ(iLayerMode, LAYER_MODE_GROUP);

    // No listed layer left: the current layer stays and stays shown.
    int32_t gone[1] = {77};
    saved.pLayerList = gone;
    saved.iNbLayer = 1;
    Pov_Apply(&saved);
    EXPECT_EQ(pLayerCur, four);
    EXPECT_TRUE(four->uFlags & LAYER_SHOWN);
    // PovTest's own SetUp does not assign this global, so the narrowed value is replaced here by
    // hand.
    iPovShowFlags = 31;
}

TEST_F(PovTest, CameraLookingStraightDownMakesAFiniteCameraObject)
{
    povPers.flTarget[0] = povPers.flTarget[1] = povPers.flTarget[2] = 0;
    povPers.flEye[0] = 0;
    povPers.flEye[1] = 0;
    povPers.flEye[2] = 50;
    // Eye and target share x and y, so the azimuth cannot be worked out from them. It has to be
    // set before the calculation, which keeps it.
    povPers.flAzimuth = 30.0f;
    Pov_Calcul(&povPers, POVCALC_FROM_POSITIONS | POVCALC_ROLL | POVCALC_PYRAMID);
    ASSERT_EQ(Pov_CreateCameraObject(layer, &povPers, povPers.flDistance / 10), 1);
    // Stops the test before the loop if the object has another size, since the loop reads nodes 0
    // to 6. The size passed was 50 / 10 = 5, and it puts node 2 at height 50 - 5 = 45, five units
    // down from the eye.
    ASSERT_EQ(layer->iNbNode, 7);
    for (int i = 0; i < 7; i++) {
        EXPECT_TRUE(std::isfinite(layer->pNode[i].x) && std::isfinite(layer->pNode[i].y) &&
                    std::isfinite(layer->pNode[i].z))
            << i;
    }
    // The base is square about the axis and turned by the azimuth: its first
    // corner sits along the camera's right and up axes, not at NaN.
    EXPECT_NEAR(layer->pNode[2].z, 45.0f, 1e-4);
    EXPECT_EQ(layer->iNbVector, 9);
    // Making the object also saves a point of view in the global list. Its name is compared over
    // 12 characters, up to the "#", which leaves the number free.
    ASSERT_EQ(iNbPov, 1);
    EXPECT_EQ(pPov[0].iViewKind, VIEW_PERSPECTIVE);
    EXPECT_EQ(strncmp(pPov[0].szName, "pers-CAMERA#", 12), 0);
}

}  // namespace
