// Points of view: the record and its stored form, the camera arithmetic, the
// camera moves, the saved list and its file, partial copies between records,
// applying a saved record, and the camera turned into geometry.
#include "views/pov.h"

#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/filebytes.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/layerwin.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/commandids.h"

#include "views/draw.h"
#include "views/fourviews.h"
#include "views/grid.h"
#include "views/pal.h"
#include "views/render/opengl.h"
#include "views/sources.h"

// Builds, moves, saves and applies camera records (Pov). A record is set up by Pov_SetDefaults and
// Pov_DefaultCamera, changed by Pov_StepCamera, and refreshed through Pov_Calcul after a change of
// angle, distance or position. Saved records live in one growing block, and an entry owns its
// separately allocated layer list. The file code turns that block into fixed-size little-endian
// records, with the layer numbers placed after the record they belong to. Pov_Apply copies chosen
// parts of a saved record into pCurPov, then updates palette, lights, view type and window in a
// fixed order. The shared state is mainly pCurPov, the pPov/iNbPov list, iLastShow and the layer
// flags.
float flMoveStepSlow = 1.0f, flMoveStepFast = 10.0f;
float flAngleStepSlow = 1.0f, flAngleStepFast = 10.0f;
// Compared with 1 in Pov_StepCamera: another value selects the slow steps, not just 0.
int bCameraFast = 1;
// 0 and 1 turn the camera, in opposite directions for the same command; 2 slides eye and target
// along the model axes. With another value the direction and focal commands move nothing.
int iCameraMoveKind = 0;
float flZoomInFactor = 2.0f, flZoomOutFactor = 0.5f;

namespace {

// Pi / 180, since the angles of a record are in degrees and std::tan wants radians.
constexpr float kDegToRad = 0.017453292f;
constexpr char kPovMagic[4] = {'V', 'M', 'P', 'V'};
// The magic fills bytes 0 to 3 and the record count bytes 12 to 15; the bytes between are written
// as 0 and not looked at when reading.
constexpr int kPovFileHeader = 16;

// --- stored form -------------------------------------------------------------

struct Writer {
    // Belongs to the caller, who must size it for the fields to be written: the methods advance
    // the position without knowing where the buffer ends.
    uint8_t* p;
    int at = 0;
    void u32(uint32_t v)
    {
        // Low byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
        p[at] = (uint8_t)v;
        p[at + 1] = (uint8_t)(v >> 8);
        p[at + 2] = (uint8_t)(v >> 16);
        p[at + 3] = (uint8_t)(v >> 24);
        at += 4;
    }
    void i32(int32_t v) { u32((uint32_t)v); }
    void f32(float v)
    {
        uint32_t bits;
        // Copies the bit pattern, so a float comes back exactly as it was, with no rounding
        // through text or integers.
        memcpy(&bits, &v, 4);
        u32(bits);
    }
    void bytes(const void* src, int n)
    {
        memcpy(p + at, src, n);
        at += n;
    }
};

// Mirror of Writer. It has no notion of the buffer's end, so the caller checks the size before
// reading, as the first pass of Pov_ReadFile does.
struct Reader {
    const uint8_t* p;
    int at = 0;
    uint32_t u32()
    {
        uint32_t v =
            (uint32_t)p[at] | ((uint32_t)p[at + 1] << 8) | ((uint32_t)p[at + 2] << 16) | ((uint32_t)p[at + 3] << 24);
        at += 4;
        return v;
    }
    int32_t i32() { return (int32_t)u32(); }
    float f32()
    {
        uint32_t bits = u32();
        float v;
        memcpy(&v, &bits, 4);
        return v;
    }
    void bytes(void* dst, int n)
    {
        memcpy(dst, p + at, n);
        at += n;
    }
};

float NormAngle(float a) { return NormalizeAngleDeg(a); }

// Leaves the record with a null list and a count of 0, so calling it twice on the same record does
// no harm. The record must be the owner of the block, not a plain struct copy of the owner.
void FreeLayerList(Pov* pov)
{
    if (pov->pLayerList)
        ALLOCPTR(&pov->pLayerList, 0, 0);
    pov->pLayerList = nullptr;
    pov->iNbLayer = 0;
}

// A copy of n layer numbers in a block of the allocator; 1 on success.
int CopyLayerList(int32_t** out, const int32_t* src, int n)
{
    *out = nullptr;
    // An empty list counts as success with a null result, so callers must not take a null *out for
    // a failed allocation; only the return value tells them apart.
    if (n <= 0 || !src)
        return 1;
    if (!ALLOCPTR(out, 0, n * (int)sizeof(int32_t)))
        return 0;
    memcpy(*out, src, (size_t)n * sizeof(int32_t));
    return 1;
}

void RefuseFile(const char* path, const char* why)
{
    char text[400];
    snprintf(text, sizeof text, "%s\n%s", path, why);
    // The accented letters are single bytes written as hex escapes. Such an escape swallows the
    // hex digits that follow it, so a letter from a to f right after one would need the string
    // split in two.
    MessageBox(Utils_GetBoxOwner(), text, "Erreur d'acc\xe8s fichier", MB_OK | MB_ICONINFORMATION);
}

const char* ViewTag(void)
{
    // Reads iLastShow at the time of the call, so code that changes iLastShow for a moment must
    // mind whether names are built before or after. An unknown kind gives an empty tag.
    switch (iLastShow) {
    case VIEW_TOP: return "haut";
    case VIEW_BOTTOM: return "bas";
    case VIEW_FRONT: return "face";
    case VIEW_REAR: return "arri";
    case VIEW_LEFT: return "gauc";
    case VIEW_RIGHT: return "droi";
    case VIEW_PERSPECTIVE: return "pers";
    case VIEW_FOUR: return "4vue";
    default: return "";
    }
}

}  // namespace

// --- stored form ---------------------------------------------------------------

void Pov_ToStored(const Pov* pov, uint8_t out[POV_STORED_SIZE])
{
    // The order of the calls below is the file format. Pov_FromStored must read in the same order,
    // and Pov_ReadFile picks the layer count straight from byte 252, so a field added, removed or
    // resized before iNbLayer breaks both.
    Writer w{out};
    // Writes the constant rather than pov->iSize, so the stored size is right even for a record
    // that was not fully set up.
    w.i32(POV_STORED_SIZE);
    w.bytes(pov->szName, POV_NAME_LEN);
    for (float f : pov->flTarget)
        w.f32(f);
    w.f32(pov->flScreenDistance);
    w.f32(pov->flDistance);
    w.f32(pov->flAzimuth);
    w.f32(pov->flElevation);
    w.f32(pov->flRoll);
    for (float f : pov->flEye)
        w.f32(f);
    // Listed in stored order, which need not be the order in the struct; the pointer array in
    // Pov_FromStored has to match it entry by entry.
    const float caches[] = {pov->flSinAz,      pov->flCosAz,      pov->flSinEl,      pov->flCosEl,
                            pov->flSinRoll,    pov->flCosRoll,    pov->flCosAzCosEl, pov->flCosAzSinEl,
                            pov->flSinAzCosEl, pov->flSinAzSinEl, pov->flTanHalfH,   pov->flTanHalfV,
                            pov->flHalfAngleH, pov->flHalfAngleV, pov->flFar,        pov->flNear};
    for (float f : caches)
        w.f32(f);
    for (int v : pov->iLightIntensity)
        w.i32(v);
    w.i32(pov->iAmbient);
    for (const auto& a : pov->iLightAngle) {
        w.i32(a[0]);
        w.i32(a[1]);
    }
    const int32_t ints[] = {pov->iOutlineWidth, pov->iThresholdLevel, pov->iBackgroundKind,
                            pov->iHorizonShare, pov->iBackColor1,     pov->iBackColor2,
                            pov->iUpperRamp,    pov->iLowerRamp,      pov->iBackPattern};
    for (int32_t v : ints)
        w.i32(v);
    w.f32(pov->flZoom);
    w.f32(pov->flPanX);
    w.f32(pov->flPanY);
    w.i32(pov->iNbLayer);
    w.u32(0);  // the layer list lives after the record in files
    w.i32(pov->iLayerMode);
    w.i32(pov->iViewKind);
    w.u32(pov->uFlags);
    for (const auto& d : pov->flLightDir)
        for (float f : d)
            w.f32(f);
    for (float f : pov->flMaterial)
        w.f32(f);
    w.i32(pov->iWindowMode);
    w.i32(pov->rectWindow.left);
    w.i32(pov->rectWindow.top);
    w.i32(pov->rectWindow.right);
    w.i32(pov->rectWindow.bottom);
    w.i32(pov->iRenderMode);
    w.i32(pov->iPalette);
    // Catches a field added without adjusting POV_STORED_SIZE, but only in builds where assert is
    // active.
    assert(w.at == POV_STORED_SIZE);
}

// Overwrites pLayerList without freeing it, so the record passed in must not own a list.
// Afterwards the count may be positive while the pointer is null: the caller has to attach the
// numbers or set the count to 0 before the list is walked.
void Pov_FromStored(Pov* pov, const uint8_t in[POV_STORED_SIZE])
{
    Reader r{in};
    // The stored size is stepped over, not checked; the record's length is taken to be
    // POV_STORED_SIZE.
    r.i32();
    pov->iSize = POV_STORED_SIZE;
    r.bytes(pov->szName, POV_NAME_LEN);
    // The name is copied as raw bytes, so a damaged file could hold one with no terminator; this
    // ends it before strcmp or snprintf can run past the field.
    pov->szName[POV_NAME_LEN - 1] = 0;
    for (float& f : pov->flTarget)
        f = r.f32();
    pov->flScreenDistance = r.f32();
    pov->flDistance = r.f32();
    pov->flAzimuth = r.f32();
    pov->flElevation = r.f32();
    pov->flRoll = r.f32();
    for (float& f : pov->flEye)
        f = r.f32();
    // These derived values are taken as stored and not recomputed here, so they match the angles
    // only if they did when the record was written.
    float* caches[] = {&pov->flSinAz,      &pov->flCosAz,      &pov->flSinEl,      &pov->flCosEl,
                       &pov->flSinRoll,    &pov->flCosRoll,    &pov->flCosAzCosEl, &pov->flCosAzSinEl,
                       &pov->flSinAzCosEl, &pov->flSinAzSinEl, &pov->flTanHalfH,   &pov->flTanHalfV,
                       &pov->flHalfAngleH, &pov->flHalfAngleV, &pov->flFar,        &pov->flNear};
    for (float* f : caches)
        *f = r.f32();
    for (int32_t& v : pov->iLightIntensity)
        v = r.i32();
    pov->iAmbient = r.i32();
    for (auto& a : pov->iLightAngle) {
        a[0] = r.i32();
        a[1] = r.i32();
    }
    int32_t* ints[] = {&pov->iOutlineWidth, &pov->iThresholdLevel, &pov->iBackgroundKind,
                       &pov->iHorizonShare, &pov->iBackColor1,     &pov->iBackColor2,
                       &pov->iUpperRamp,    &pov->iLowerRamp,      &pov->iBackPattern};
    for (int32_t* v : ints)
        *v = r.i32();
    pov->flZoom = r.f32();
    pov->flPanX = r.f32();
    pov->flPanY = r.f32();
    pov->iNbLayer = r.i32();
    r.u32();
    pov->pLayerList = nullptr;
    pov->iLayerMode = r.i32();
    pov->iViewKind = r.i32();
    pov->uFlags = r.u32();
    for (auto& d : pov->flLightDir)
        for (float& f : d)
            f = r.f32();
    for (float& f : pov->flMaterial)
        f = r.f32();
    pov->iWindowMode = r.i32();
    pov->rectWindow.left = r.i32();
    pov->rectWindow.top = r.i32();
    pov->rectWindow.right = r.i32();
    pov->rectWindow.bottom = r.i32();
    pov->iRenderMode = r.i32();
    pov->iPalette = r.i32();
    assert(r.at == POV_STORED_SIZE);
}

// --- camera arithmetic -------------------------------------------------------------

void Pov_SetDefaults(Pov* pov)
{
    static const int32_t angles[4][2] = {{0, 330}, {90, 290}, {180, 250}, {270, 210}};
    pov->iSize = POV_STORED_SIZE;
    pov->szName[0] = 0;
    const int32_t intensity[4] = {15, 0, 0, 0};
    memcpy(pov->iLightIntensity, intensity, sizeof intensity);
    pov->iAmbient = 3;
    memcpy(pov->iLightAngle, angles, sizeof angles);
    pov->iOutlineWidth = 1;
    pov->iThresholdLevel = 128;
    pov->iBackgroundKind = 0;
    pov->iHorizonShare = 0;
    pov->iBackColor1 = 27;
    pov->iBackColor2 = 0;
    pov->iUpperRamp = 0;
    pov->iLowerRamp = 0;
    pov->iBackPattern = 0;
    pov->flZoom = 1.0f;
    pov->flPanX = 0.0f;
    pov->flPanY = 0.0f;
    // Clears the bits of 0x1C04 and sets those of 0xE3BB. Together they cover 0xFFBF, so bit 0x40
    // and the bits above 0xFFFF keep what the record held before: uFlags must already have a value
    // when this is called. The camera position, the layer list, iViewKind and flLightDir are not
    // set here either.
    pov->uFlags = (pov->uFlags & ~0x1C04u) | 0xE3BBu;
    const float material[4] = {1.0f, 0.25f, 0.5f, 0.75f};
    memcpy(pov->flMaterial, material, sizeof material);
    pov->iWindowMode = DRAW_MODE_SIZABLE;
    pov->rectWindow = RECT{-1, -1, -1, -1};
    pov->iRenderMode = RENDER_WIREFRAME;
    pov->iPalette = 0;
}

// Fills in only the inputs of the camera, not the sines, cosines and eye derived from them;
// Pov_AutoPerspective follows it with Pov_Calcul for that.
void Pov_DefaultCamera(Pov* pov, const RECT* rect)
{
    float box[BOX_FLOATS];
    Model_CalculGroupExtrema(box);
    float largest = std::fmax(box[BOX_SIZE], std::fmax(box[BOX_SIZE + 1], box[BOX_SIZE + 2]));
    // A model of one point has no size: frame the grid area instead, so that
    // the eye never sits on the target.
    if (!(largest > 0.0f))
        largest = std::fmax(flGridSize[0], std::fmax(flGridSize[1], flGridSize[2]));
    // Last resort when the grid has no size either: the eye then ends up 12 units from the target.
    if (!(largest > 0.0f))
        largest = 1.0f;
    for (int i = 0; i < 3; i++)
        pov->flTarget[i] = box[BOX_CENTER + i];
    // A model whose largest side is 5 is seen from a distance of 60.
    pov->flDistance = 12.0f * largest;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // The smaller side of the window sets the scale: 800 by 600 gives 6000.
    pov->flScreenDistance = 10.0f * (float)(w < h ? w : h);
    pov->flAzimuth = -65.0f;
    pov->flElevation = 55.0f;
    pov->flRoll = 0.0f;
    pov->flFar = 0.0f;
    pov->flNear = 0.0f;
    pov->flHalfAngleH = 45.0f;
    pov->flHalfAngleV = 45.0f;
}

void Pov_AutoPerspective(Pov* pov, const RECT* rect)
{
    Pov_DefaultCamera(pov, rect);
    Pov_Calcul(pov, 0x2F);
}

// Returns 1 after a move or turn, -1 after a zoom, and n unchanged when the command did nothing
// for the current move kind. Pov_MoveCamera relies on the -1 to skip its own Model_Calcul.
int Pov_StepCamera(Pov* pov, int command, int n)
{
    // With the initial step values, n = 3 gives 30 units in fast mode and 3 in slow mode; the
    // angle below scales the same way, in degrees.
    const float M = (float)n * (bCameraFast == 1 ? flMoveStepFast : flMoveStepSlow);
    const float A = (float)n * (bCameraFast == 1 ? flAngleStepFast : flAngleStepSlow);
    const int k = iCameraMoveKind;
    // Shifts target and eye by the same amount, so viewing direction and distance stay as they
    // were. The axis is a model axis, not a screen direction: left and right follow x, up and down
    // z, focal in and out y.
    auto travel = [pov](int axis, float by) {
        pov->flTarget[axis] += by;
        pov->flEye[axis] += by;
        Pov_Calcul(pov, 0);
        return 1;
    };
    // The angle is brought back into range before Pov_Calcul uses it, so repeated turns do not let
    // it grow without bound. The caller passes the mask that goes with the angle it changed.
    auto turn = [pov](float* angle, float by, unsigned calc) {
        *angle = NormAngle(*angle + by);
        Pov_Calcul(pov, calc);
        return 1;
    };
    // Steps multiply rather than add: factor 2 with n = 3 zooms by 8. An n of 1 or less applies
    // the factor once, and the slow or fast setting has no effect here.
    auto zoom = [pov, n](float factor) {
        float f = n <= 1 ? factor : std::pow(factor, (float)n);
        Model_Zoom(f, &rectDrawWin);
        Pov_Calcul(pov, 0);
        return -1;
    };
    switch (command) {
    case CMD_CAMERA_LEFT:
        if (k == 0)
            return turn(&pov->flAzimuth, -A, 0x9);
        if (k == 1)
            return turn(&pov->flAzimuth, A, 0x11);
        if (k == 2)
            return travel(0, -M);
        break;
    case CMD_CAMERA_RIGHT:
        if (k == 0)
            return turn(&pov->flAzimuth, A, 0x9);
        if (k == 1)
            return turn(&pov->flAzimuth, -A, 0x11);
        if (k == 2)
            return travel(0, M);
        break;
    case CMD_CAMERA_UP:
        if (k == 0)
            return turn(&pov->flElevation, -A, 0xA);
        if (k == 1)
            return turn(&pov->flElevation, A, 0x12);
        if (k == 2)
            return travel(2, M);
        break;
    case CMD_CAMERA_DOWN:
        if (k == 0)
            return turn(&pov->flElevation, A, 0xA);
        if (k == 1)
            return turn(&pov->flElevation, -A, 0x12);
        if (k == 2)
            return travel(2, -M);
        break;
    case CMD_CAMERA_FOCAL_IN:
        if (k == 0 || k == 1)
            return zoom(flZoomInFactor);
        if (k == 2)
            return travel(1, M);
        break;
    case CMD_CAMERA_FOCAL_OUT:
        if (k == 0 || k == 1)
            return zoom(flZoomOutFactor);
        if (k == 2)
            return travel(1, -M);
        break;
    // Backward, forward and the two tilts work the same for every move kind, unlike the commands
    // above.
    case CMD_CAMERA_BACKWARD:
        pov->flDistance += M;
        Pov_Calcul(pov, 8);
        return 1;
    case CMD_CAMERA_FORWARD:
        pov->flDistance -= M;
        Pov_Calcul(pov, 8);
        return 1;
    case CMD_CAMERA_TILT_LEFT: return turn(&pov->flRoll, -A, 4);
    case CMD_CAMERA_TILT_RIGHT: return turn(&pov->flRoll, A, 4);
    default: break;
    }
    // Reached by an unknown command or by a move kind the command does not handle; the record is
    // still refreshed although nothing moved.
    Pov_Calcul(pov, 0);
    return n;
}

void Pov_MoveCamera(Pov* pov, int command, int steps)
{
    int r = Pov_StepCamera(pov, command, steps);
    // After a move or turn r is 1, so Model_Calcul gets 1 | 4 = 5, the value Pov_Apply passes as
    // well. A zoom has already gone through Model_Zoom.
    if (r != -1)
        Model_Calcul(r | 4, &rectDrawWin);
    if (bAutoScale == 1) {
        // Leaves a margin of 50 pixels on the four sides: a window of 800 by 600 fits the model
        // into 50..750 by 50..550.
        RECT z = {50, 50, rectDrawWin.right - 50, rectDrawWin.bottom - 50};
        Model_ZoomExtents(&z, 0);
    }
    if (hwndDraw) {
        InvalidateRect(hwndDraw, nullptr, FALSE);
        // Repaints at once instead of waiting for the message queue to run empty, so the picture
        // keeps up while camera commands arrive in quick succession.
        UpdateWindow(hwndDraw);
    }
}

// --- the saved list -----------------------------------------------------------------

int Pov_Add(int* count, Pov** list, const Pov* pov)
{
    // The record may live in the list that is about to move.
    const Pov copy = *pov;
    // The struct is copied as it stands, pointer included: on success the new entry takes over
    // pLayerList and the caller must not free it. On failure the count is unchanged and the caller
    // still owns its list, which is why Pov_ReadFile frees it there.
    int n = *count;
    if (!*list || n <= 0) {
        Pov* fresh = nullptr;
        if (!ALLOCPTR(&fresh, 0, (int)sizeof(Pov)))
            return 0;
        // A block left over from a list with a count of 0 is released only once the new one
        // exists, so a failed allocation leaves the caller's pointer as it was.
        if (*list)
            ALLOCPTR(list, 0, 0);
        *list = fresh;
        n = 0;
    } else if (!ALLOCPTR(list, n * (int)sizeof(Pov), (n + 1) * (int)sizeof(Pov))) {
        return 0;
    }
    (*list)[n] = copy;
    (*list)[n].iSize = POV_STORED_SIZE;
    *count = n + 1;
    return 1;
}

int Pov_AddCurrent(int* count, Pov** list)
{
    if (!Pov_Add(count, list, pCurPov))
        return 0;
    // Fetched after Pov_Add, because adding may have moved the block.
    Pov* added = &(*list)[*count - 1];
    // The plain copy still points at the layer list of pCurPov. Dropping the pointer before a
    // fresh list is built keeps two records from owning, and later freeing, the same block.
    added->pLayerList = nullptr;
    added->iNbLayer = Layer_GetShownList(&added->pLayerList);
    if (!added->pLayerList)
        added->iNbLayer = 0;
    added->iLayerMode = iLayerMode;
    added->iViewKind = iLastShow;
    return 1;
}

void Pov_FreeList(int* count, Pov** list)
{
    if (*list) {
        // The layer lists go first: once the block is freed, the pointers to them are gone.
        for (int i = 0; i < *count; i++)
            FreeLayerList(&(*list)[i]);
        ALLOCPTR(list, 0, 0);
    }
    *list = nullptr;
    *count = 0;
}

void Pov_FreeAll(void) { Pov_FreeList(&iNbPov, &pPov); }

// Works in two passes: the first walks the file and checks the counts, the second builds a
// separate list and hands it over when complete. On a return of 0, *list and *count are untouched.
// On success they are overwritten without being freed, so a previous list has to be released by
// the caller. A count of 0 is valid and gives a null list.
int Pov_ReadFile(const char* path, Pov** list, int* count)
{
    std::vector<uint8_t> data;
    const int read = FileBytes_Read(path, &data);
    if (read == FILEBYTES_CANNOT_OPEN)
        return 0;
    if (read != FILEBYTES_READ) {
        RefuseFile(path, "Le fichier de points de vue n'a pas pu \xeatre lu.");
        return 0;
    }

    // A file that cannot be opened or does not carry the magic is turned down without a message
    // box; the ones below are for files that were recognised but are damaged.
    if (data.size() < 4 || memcmp(data.data(), kPovMagic, 4) != 0)
        return 0;
    if (data.size() < (size_t)kPovFileHeader) {
        RefuseFile(path, "Fichier de points de vue incomplet.");
        return 0;
    }
    Reader header{data.data() + 12};
    int32_t n = header.i32();
    // Check every count against the bytes that hold it before anything is
    // built, so that a damaged file changes nothing.
    size_t at = kPovFileHeader;
    // Dividing the remaining size avoids a product that could overflow. A file of 400 bytes has
    // (400 - 16) / 364 = 1, so a count of 2 is refused.
    if (n < 0 || (size_t)n > (data.size() - at) / POV_STORED_SIZE) {
        RefuseFile(path, "Le nombre de points de vue ne correspond pas \xe0 la taille du fichier.");
        return 0;
    }
    for (int32_t i = 0; i < n; i++) {
        // Still needed after the check on n, because layer lists eat into the space. With n = 2 in
        // a file of 744 bytes, one layer in the first record leaves 744 - 16 - 364 - 4 = 360
        // bytes, too few for the second.
        if (data.size() - at < (size_t)POV_STORED_SIZE) {
            RefuseFile(path, "Le nombre de points de vue ne correspond pas \xe0 la taille du fichier.");
            return 0;
        }
        // 252 is the offset of iNbLayer in the stored form: the fields that Pov_ToStored writes
        // before it add up to that.
        Reader rec{data.data() + at + 252};
        int32_t layers = rec.i32();
        at += POV_STORED_SIZE;
        if (layers < 0 || (size_t)layers > (data.size() - at) / 4) {
            RefuseFile(path, "Une liste de calques ne correspond pas \xe0 la taille du fichier.");
            return 0;
        }
        at += (size_t)layers * 4;
    }

    Pov* built = nullptr;
    int nbBuilt = 0;
    at = kPovFileHeader;
    for (int32_t i = 0; i < n; i++) {
        Pov pov{};
        Pov_FromStored(&pov, data.data() + at);
        at += POV_STORED_SIZE;
        // The first pass has shown this count to be non-negative and backed by bytes in the file;
        // without that, the size conversion could ask for a huge vector.
        std::vector<int32_t> layers((size_t)pov.iNbLayer);
        Reader lr{data.data() + at};
        for (int32_t& v : layers)
            v = lr.i32();
        at += (size_t)pov.iNbLayer * 4;
        if (!CopyLayerList(&pov.pLayerList, layers.data(), pov.iNbLayer) || !Pov_Add(&nbBuilt, &built, &pov)) {
            // The record was not taken into the list at this point, so its layer list is freed on
            // its own, followed by the entries already built.
            FreeLayerList(&pov);
            Pov_FreeList(&nbBuilt, &built);
            return 0;
        }
    }
    *list = built;
    *count = nbBuilt;
    return 1;
}

int Pov_WriteFile(const char* path, const Pov* list, int count)
{
    FILE* f = fopen(path, "wb");
    if (!f) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return 0;
    }
    bool ok = true;
    uint8_t header[kPovFileHeader] = {};
    memcpy(header, kPovMagic, 4);
    Writer hw{header + 12};
    hw.i32(count);
    ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    for (int i = 0; ok && i < count; i++) {
        uint8_t rec[POV_STORED_SIZE];
        // The count written must match the numbers that follow it. A record with a null list and a
        // count of 3 is stored with 0; otherwise the reader would take the start of the next
        // record for layer numbers.
        int layers = list[i].pLayerList ? list[i].iNbLayer : 0;
        if (layers < 0)
            layers = 0;
        // A local copy carries the corrected count, leaving the caller's list alone. It borrows
        // the layer pointer and must not free it.
        Pov stored = list[i];
        stored.iNbLayer = layers;
        Pov_ToStored(&stored, rec);
        ok = fwrite(rec, 1, sizeof rec, f) == sizeof rec;
        for (int j = 0; ok && j < layers; j++) {
            uint8_t num[4];
            Writer lw{num};
            lw.i32(list[i].pLayerList[j]);
            ok = fwrite(num, 1, 4, f) == 4;
        }
    }
    // Buffered data may reach the disk only when the file is closed, so a full disk can first show
    // up here.
    if (fclose(f) != 0)
        ok = false;
    if (!ok) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return 0;
    }
    return 1;
}

// --- names -----------------------------------------------------------------------

void Pov_PrefixViewTag(char* name)
{
    // In the top view "roof" becomes "haut-roof", and a second call changes nothing because the
    // tag is already in front. The buffer behind name must hold POV_NAME_LEN characters; a longer
    // result is cut.
    const char* tag = ViewTag();
    if (!*tag || strncmp(name, tag, strlen(tag)) == 0)
        return;
    char buf[POV_NAME_LEN];
    // Built in a separate buffer because snprintf must not read from the string it is writing to.
    snprintf(buf, sizeof buf, "%s-%s", tag, name);
    strcpy(name, buf);
}

int Pov_MakeUniqueName(const char* base, char* name, int count, const Pov* list)
{
    const char* tag = ViewTag();
    // Takes the lowest free number, so one released by a deletion is used again: in the front
    // view, with "face-A#1" and "face-A#3" in the list, base "A" gives "face-A#2". If 9999 numbers
    // are taken, name is left untouched and the result is 0.
    for (int i = 1; i <= 9999; i++) {
        char candidate[256];
        snprintf(candidate, sizeof candidate, "%s-%s#%i", tag, base, i);
        bool used = false;
        for (int j = 0; j < count && !used; j++)
            used = strcmp(list[j].szName, candidate) == 0;
        if (!used) {
            size_t len = strnlen(candidate, POV_NAME_LEN - 1);
            memcpy(name, candidate, len);
            name[len] = 0;
            return 1;
        }
    }
    return 0;
}

// --- copies and applying -------------------------------------------------------------

void Pov_CopyParts(Pov* dest, const Pov* src, unsigned parts)
{
    // Not just a shortcut: the layer part frees the destination's list before reading the
    // source's, which would destroy the data if both were the same record.
    if (dest == src)
        return;
    if (parts & POVPART_PYRAMID) {
        // Copies whatever members Pov declares from flTarget up to iLightIntensity, so their order
        // in the struct matters: one moved into or out of that range changes what this part
        // carries.
        memcpy(dest->flTarget, src->flTarget, offsetof(Pov, iLightIntensity) - offsetof(Pov, flTarget));
        dest->flZoom = src->flZoom;
        dest->flPanX = src->flPanX;
        dest->flPanY = src->flPanY;
        dest->iViewKind = src->iViewKind;
        dest->uFlags = (dest->uFlags & ~(uint32_t)POV_PARALLEL) | (src->uFlags & POV_PARALLEL);
    }
    if (parts & POVPART_LAYERS) {
        // For the current point of view the layers in use are held in the LAYER_SHOWN flags, not
        // in pLayerList. Copying to it therefore sets flags, copying from it collects them, and
        // only between two saved records is the list itself duplicated.
        if (dest == pCurPov) {
            for (int i = iFirstLayer; i <= iLastLayer; i++)
                pLayer[i]->uFlags &= ~(uint32_t)LAYER_SHOWN;
            Layer* first = nullptr;
            for (int i = 0; i < src->iNbLayer && src->pLayerList; i++) {
                // A saved list can name layers that no longer exist; these are skipped, and the
                // first one still found becomes the current layer.
                Layer* layer = Layer_GetPtr(src->pLayerList[i]);
                if (!layer)
                    continue;
                layer->uFlags |= LAYER_SHOWN;
                if (!first)
                    first = layer;
            }
            if (first)
                Layer_ChangeCur(first, 1);
            // The current layer is always shown, also when no listed layer exists any more.
            if (pLayerCur)
                pLayerCur->uFlags |= LAYER_SHOWN;
            iLayerMode = src->iLayerMode;
        } else if (src == pCurPov) {
            FreeLayerList(dest);
            int32_t* shown = nullptr;
            int n = Layer_GetShownList(&shown);
            dest->pLayerList = shown;
            dest->iNbLayer = shown ? n : 0;
            dest->iLayerMode = iLayerMode;
        } else {
            FreeLayerList(dest);
            // If the copy fails, dest keeps the null list and count of 0 that FreeLayerList just
            // gave it, so the two still agree.
            if (CopyLayerList(&dest->pLayerList, src->pLayerList, src->iNbLayer))
                dest->iNbLayer = dest->pLayerList ? src->iNbLayer : 0;
            dest->iLayerMode = src->iLayerMode;
        }
    }
    if (parts & POVPART_RENDER) {
        const uint32_t bits = 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x200 | 0xC00 | 0x2000 | 0x4000 | 0x8000;
        dest->iRenderMode = src->iRenderMode;
        // Replaces just the bits in the mask; flags belonging to other parts keep the
        // destination's values.
        dest->uFlags = (dest->uFlags & ~bits) | (src->uFlags & bits);
        dest->iPalette = src->iPalette;
    }
    if (parts & POVPART_LIGHTING) {
        memcpy(dest->iLightIntensity, src->iLightIntensity, sizeof dest->iLightIntensity);
        dest->iAmbient = src->iAmbient;
        memcpy(dest->iLightAngle, src->iLightAngle, sizeof dest->iLightAngle);
        const uint32_t bits = POV_LIGHTING | POV_SPECULAR;
        dest->uFlags = (dest->uFlags & ~bits) | (src->uFlags & bits);
        dest->iOutlineWidth = src->iOutlineWidth;
        dest->iThresholdLevel = src->iThresholdLevel;
        memcpy(dest->flLightDir, src->flLightDir, sizeof dest->flLightDir);
        memcpy(dest->flMaterial, src->flMaterial, sizeof dest->flMaterial);
    }
    // The window mode and rectangle travel with the background part, not with the camera.
    if (parts & POVPART_BACKGROUND) {
        dest->iBackgroundKind = src->iBackgroundKind;
        dest->iHorizonShare = src->iHorizonShare;
        dest->iBackColor1 = src->iBackColor1;
        dest->iBackColor2 = src->iBackColor2;
        dest->iUpperRamp = src->iUpperRamp;
        dest->iLowerRamp = src->iLowerRamp;
        dest->iBackPattern = src->iBackPattern;
        dest->iWindowMode = src->iWindowMode;
        dest->rectWindow = src->rectWindow;
    }
}

void Pov_Apply(Pov* pov)
{
    // The view kind travels with the camera part; without it, or when a file
    // gave a kind that does not exist, the current view stays.
    int kind = (iPovShowFlags & POVPART_PYRAMID) ? pov->iViewKind : iLastShow;
    if (kind < VIEW_TOP || kind > VIEW_FOUR || kind == 5)
        kind = iLastShow;
    // Leaving the four views puts back the point of view saved when they
    // opened: that must happen before the new one is copied in, not after.
    if (iLastShow == VIEW_FOUR && kind != VIEW_FOUR)
        FourViews_Close();
    Pov_CopyParts(pCurPov, pov, (unsigned)iPovShowFlags);
    // The camera part may have copied in an invalid kind from the record, so the checked one is
    // written over it.
    pCurPov->iViewKind = kind;
    // The palette, lights and window mode below are taken from pCurPov, so these calls have to
    // come after the copy.
    Pal_ChangeCur(pCurPov->iPalette, 0);
    if (hwndLayer)
        InvalidateRect(hwndLayer, nullptr, TRUE);
    OpenGL_DeleteList();
    LightPanel_Refresh();
    OpenGL_SetLights();
    Model_SetViewType(kind);
    Model_PushViewHistory();
    Draw_SetWindowMode(pCurPov->iWindowMode);
    // Tested after Model_SetViewType. On this path FourViews_Open takes over, and the single-view
    // recalculation and repaint below are skipped.
    if (iLastShow == VIEW_FOUR) {
        FourViews_Open();
        return;
    }
    Model_Calcul(5, &rectDrawWin);
    if (hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
}

void Pov_ToggleDisplayFlag(int command)
{
    // Stays 0 for the command that handles the three dimension flags together, which makes the XOR
    // at the end a no-op for it.
    uint32_t bit = 0;
    switch (command) {
    case CMD_SHOW_TEXTS: bit = POV_SHOW_TEXTS; break;
    case CMD_SHOW_NODES: bit = POV_SHOW_NODES; break;
    case CMD_SHOW_SEGMENTS: bit = POV_SHOW_SEGMENTS; break;
    case CMD_SHOW_CURVES: bit = POV_SHOW_CURVES; break;
    case CMD_SHOW_LINEAR_COTATIONS: bit = POV_DIM_LINEAR; break;
    case CMD_SHOW_FILL_COTATIONS: bit = POV_DIM_FILL; break;
    case CMD_SHOW_TEXT_COTATIONS: bit = POV_DIM_TEXT; break;
    case CMD_SHOW_ALL_COTATIONS: {
        const uint32_t all = POV_DIM_LINEAR | POV_DIM_FILL | POV_DIM_TEXT;
        // With one or two of the three flags on, the command turns the missing ones on; it turns
        // them off only when the three are already set.
        if ((pCurPov->uFlags & all) == all)
            pCurPov->uFlags &= ~all;
        else
            pCurPov->uFlags |= all;
        break;
    }
    default: return;
    }
    pCurPov->uFlags ^= bit;
    if (hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
}

// --- the camera as geometry ----------------------------------------------------------

int Pov_CreateCameraObject(Layer* layer, Pov* pov, float size)
{
    if (!layer)
        return 0;
    const float* E = pov->flEye;
    float D[3] = {pov->flTarget[0] - E[0], pov->flTarget[1] - E[1], pov->flTarget[2] - E[2]};
    float len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    // Also rejects an infinite or NaN length, which would otherwise spread into the coordinates of
    // the new nodes.
    if (len > 0.0f && std::isfinite(len)) {
        for (float& v : D)
            v /= len;
    } else {
        // Eye and target coincide, so the direction comes from the cached sines and cosines, which
        // Pov_Calcul must have brought up to date. The vector already has length 1 and needs no
        // division.
        D[0] = -pov->flCosAzSinEl;
        D[1] = -pov->flSinAzSinEl;
        D[2] = -pov->flCosEl;
    }
    // Perpendicular to D and level in z. For D = (0, 1, 0) it is (1, 0, 0), and V below becomes
    // (0, 0, -1), so adding V goes down in that case.
    float H[3] = {D[1], -D[0], 0.0f};
    float hl = std::sqrt(H[0] * H[0] + H[1] * H[1]);
    // Looking straight along z the horizontal comes from the azimuth.
    if (hl > 0.0f) {
        H[0] /= hl;
        H[1] /= hl;
    } else {
        Pov_RightAxis(pov, H);
    }
    const float V[3] = {D[1] * H[2] - D[2] * H[1], D[2] * H[0] - D[0] * H[2], D[0] * H[1] - D[1] * H[0]};
    // Half the width of the pyramid's base, which lies at distance size from the eye: size 2 with
    // a half angle of 45 degrees gives 2.
    const float th = size * std::tan(pov->flHalfAngleH * kDegToRad);
    const float tv = size * std::tan(pov->flHalfAngleV * kDegToRad);
    float pts[7][3];
    // A screen distance of 0 would divide by zero; point 6 then falls on the eye.
    const float sScreen = pov->flScreenDistance != 0.0f ? 5.0f * size / pov->flScreenDistance : 0.0f;
    for (int i = 0; i < 3; i++) {
        const float C = E[i] + size * D[i];
        // Point 0 is the eye, 1 the far end of the axis, 2 to 5 the corners of the base in order
        // around it, and 6 a point on the axis. The edge table and the screen drawing below depend
        // on this numbering.
        pts[0][i] = E[i];
        pts[1][i] = E[i] + 5.0f * size * D[i];
        pts[2][i] = C + th * H[i] + tv * V[i];
        pts[3][i] = C - th * H[i] + tv * V[i];
        pts[4][i] = C - th * H[i] - tv * V[i];
        pts[5][i] = C + th * H[i] - tv * V[i];
        pts[6][i] = E[i] + sScreen * D[i];
    }
    // Comes before the first change to the layer, so a refusal leaves the model and the selection
    // as they were.
    if (Undo_AddToUndo(layer->iNum, 1, CMD_CAMERA_OBJECT_CREATE, 1,
                       UNDO_NODES | UNDO_VECTORS | UNDO_OBJECTS | UNDO_SELECTIONS, 1) == UNDO_REFUSED)
        return 0;

    // The object is made from the selection, so nodes selected earlier would end up in the camera
    // object if they were not cleared.
    Node_ClearSelection(nullptr);
    // Taken before the nodes are added: it is the index of the first new node, and the edge table
    // is relative to it.
    const int n = layer->iNbNode;
    for (auto& p : pts) {
        if (!Node_Add(layer, p[0], p[1], p[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0))
            return 0;
        Selection_AddNode(layer, -1, 0, 0, 0);
        Model_GetNodeScreenCoord(layer, -1);
    }
    // The axis, four edges from the corners to the eye and the four sides of the base. Point 6
    // appears in none, so it remains a node without a vector.
    static const int kEdges[9][2] = {{0, 1}, {2, 0}, {2, 3}, {3, 0}, {3, 4}, {4, 0}, {4, 5}, {5, 0}, {5, 2}};
    for (const auto& e : kEdges)
        Vector_Add(layer, n + e[0], n + e[1], 0, nullptr, 0, 0);
    Object_CreateFromSelection(layer, "CAM", 0, 1);

    // Goes into pCurPov because Pov_AddCurrent copies that record, so the current point of view
    // bears the new name as well. It runs before iLastShow is switched, so the prefix is that of
    // the view on screen: "haut-CAMERA#1" from the top view.
    Pov_MakeUniqueName("CAMERA", pCurPov->szName, iNbPov, pPov);
    const int keepShow = iLastShow;
    // Pov_AddCurrent stores iLastShow as the view kind; the temporary value makes the saved record
    // a perspective whichever view is open.
    iLastShow = VIEW_PERSPECTIVE;
    Pov_AddCurrent(&iNbPov, &pPov);
    iLastShow = keepShow;

    if (hwndDraw) {
        HDC dc = GetDC(hwndDraw);
        if (dc) {
            Node eye{};
            // Moved 0.01 along the viewing direction, because a point exactly at the eye has no
            // perspective projection when the scene is viewed from that same eye.
            eye.x = E[0] + 0.01f * D[0];
            eye.y = E[1] + 0.01f * D[1];
            eye.z = E[2] + 0.01f * D[2];
            Model_GetScreenCoord(&eye, nullptr, &rectDrawWin);
            POINT corner[4];
            for (int c = 0; c < 4; c++) {
                Node p{};
                p.x = pts[2 + c][0];
                p.y = pts[2 + c][1];
                p.z = pts[2 + c][2];
                Model_GetScreenCoord(&p, nullptr, &rectDrawWin);
                corner[c] = POINT{Model_TruncToInt(p.sx), Model_TruncToInt(p.sy)};
            }
            for (const POINT& c : corner) {
                MoveToEx(dc, Model_TruncToInt(eye.sx), Model_TruncToInt(eye.sy), nullptr);
                LineTo(dc, c.x, c.y);
            }
            // Starting at the last corner lets the four LineTo calls close the outline, as each
            // one continues from where the previous ended.
            MoveToEx(dc, corner[3].x, corner[3].y, nullptr);
            for (const POINT& c : corner)
                LineTo(dc, c.x, c.y);
            ReleaseDC(hwndDraw, dc);
        }
    }
    Layer_ShowNodeCount();
    Model_CalculLayerExtrema(layer);
    return 1;
}
