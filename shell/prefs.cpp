// Preferences in the user's registry key. Each value is the stored form of one
// setting; a value that is missing, of another size, or out of the setting's
// range leaves the built-in default, so that a damaged key never puts a value
// into the program that it cannot work with.
#include "shell/prefs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facetmerge.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/planecut.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/variable.h"
#include "sdk/commandids.h"

#include "views/commondialog.h"
#include "views/draw.h"
#include "views/grid.h"
#include "views/lens.h"
#include "views/mouse.h"
#include "views/nodemarks.h"
#include "views/numfield.h"
#include "views/paint.h"
#include "views/pal.h"
#include "views/pick.h"
#include "views/pov.h"
#include "views/render/filaire.h"
#include "views/render/opengl.h"

#include "dimensions/cds.h"
#include "tools/interactive.h"
#include "tools/objlibfile.h"
#include "tools/polysubdiv.h"
#include "tools/splinesettings.h"
#include "tools/thermoform.h"

#include "shell/file.h"
#include "shell/main.h"

// Settings that live in this file. The three flags are rows of kSettings, so the table loads,
// saves and resets them; the browser command is text and takes the ReadText and WriteText path
// instead, with its own reset in Prefs_SetDefaults.
int bStartMaximised = 1;
int bJoystick = 0;
int bToolTips = 1;
char szBrowserCommand[PREFS_BROWSER_SIZE] = "";

namespace {

constexpr int kMaxNumbered = 9999;  // "Dernier fichier %i" numbers looked at
constexpr int kMaxLenses = 10000;
// In bytes; the table row divides it by 4 and so treats the structure as 18 consecutive 32-bit
// integers.
constexpr int kMatchSystemSize = 72;
constexpr int kPageLayoutSize = 44;
constexpr int kPrinterDriverSize = 180;

// Settings of modules this program does not have yet: their stored values
// go back unchanged at quit.
struct Kept {
    uint8_t pageLayout[kPageLayoutSize] = {};
    uint8_t printerDriver[kPrinterDriverSize] = {};
};
// The two Bytes rows of kSettings point into this object, so ReadSetting fills it and WriteSetting
// sends the same bytes back.
Kept kept;
// Stands in for iNbZoomLevel in the table. Prefs_Read hands a differing value to
// Model_InitViewHistory, and Prefs_Write refreshes it from iNbZoomLevel before the table is saved.
int32_t zoomLevels = 100;

// Selects the stored form. A new kind needs a case in InMemorySize, StoredSize, ReadSetting and
// WriteSetting.
enum class Kind { Int, Float, Double, Bytes, Camera };

// One row ties a registry value to a variable. The pointer is untyped, so kind and count must
// agree with what it points to: Int is read and written as int32_t, Float as float, and count
// elements must exist there. The limits apply to Int, Float and Double; Bytes and Camera rows
// leave them at 0.
struct Setting {
    const char* name;
    Kind kind;
    int count;  // elements of Int, Float and Double; bytes of Bytes
    void* value;
    double low, high;  // every element must lie in [low, high]
};

// A limit for lengths and positions that still fits a float, whose largest value is about 3.4e38.
constexpr double kBig = 1e30;

// The names are the keys under which values are found again, so changing a spelling, even an odd
// one, abandons what users have stored. Some names are split into two literals because a hex
// escape takes every hex digit after it: \xe9 followed directly by the c of "coupe" would be read
// as one longer escape. Row order matters only in that kBuiltIn uses the same index.
const Setting kSettings[] = {
    {"Grille visible", Kind::Int, 1, &bGridVisible, 0, 1},
    {"Grille secondaire visible", Kind::Int, 1, &bSubGridVisible, 0, 1},
    {"Pas de grille", Kind::Float, 3, flGridStep, 1e-30, kBig},
    {"Ratio grille secondaire", Kind::Int, 3, iGridSubRatio, 1, 1000},
    {"Couleur de la grille", Kind::Int, 1, &iGridColour, 0, 255},
    {"Couleur de la grille secondaire", Kind::Int, 1, &iSubGridColour, 0, 255},
    {"Curseur magn\xe9tis\xe9 sur grille", Kind::Int, 1, &bSnapCursorToGrid, 0, 1},
    {"3 grilles", Kind::Int, 1, &bThreeGrids, 0, 1},
    {"basculement auto des 3 grilles", Kind::Int, 1, &bAutoSwitchGrid, 0, 1},
    {"Origine de la grille", Kind::Float, 3, flGridOrigin, -kBig, kBig},
    {"Dimensions de la grille", Kind::Float, 3, flGridSize, 0, kBig},
    {"Altitude de la grille", Kind::Float, 3, flGridAltitude, -kBig, kBig},
    {"La grille \xe9tait visible", Kind::Int, 1, &bGridWasVisible, 0, 1},
    {"Fenetre plein ecran", Kind::Int, 1, &bStartMaximised, 0, 1},
    {"Avertissement sonore", Kind::Int, 1, &bBeep, 0, 1},
    {"Utilisation d'un joystick", Kind::Int, 1, &bJoystick, 0, 1},
    {"Zones edit auto-selectables", Kind::Int, 1, &bEditAutoSelect, 0, 1},
    {"Precision pouces fractionnaires", Kind::Int, 1, &iInchFractionPrecision, 1, 4096},
    {"Axe2D", Kind::Int, 1, &bShowAxe2D, 0, 1},
    {"Facette automatique", Kind::Int, 1, &bAutoFacet, 0, 2},
    {"Objet automatique", Kind::Int, 1, &bAutoObject, 0, 2},
    {"Petite palette", Kind::Int, 1, &bSmallPalette, 0, 1},
    {"Intervalle enregistrement automatique (s)", Kind::Int, 1, &iAutoSaveMinutes, 1, 999},
    {"Nombre de decimales", Kind::Int, 1, &iPrecision, 0, 8},
    {"Increment deplacement lent", Kind::Float, 1, &flMoveStepSlow, 0, kBig},
    {"Increment deplacement rapide", Kind::Float, 1, &flMoveStepFast, 0, kBig},
    {"Increment angle lent", Kind::Float, 1, &flAngleStepSlow, 0, 360},
    {"Increment angle rapide", Kind::Float, 1, &flAngleStepFast, 0, 360},
    {"Afficher d\xe9"
     "coupe facettes",
     Kind::Int, 1, &bShowFacetSplit, 0, 1},
    {"Interactive Shot", Kind::Int, 1, &bInteractiveShot, 0, 1},
    {"Point de vue Pers", Kind::Camera, 1, &povPers, 0, 0},
    {"Nombre de 'zoomlevel' memorises", Kind::Int, 1, &zoomLevels, 1, 10000},
    {"Affichage noeuds tous calques", Kind::Int, 1, &bShowNodesAllLayers, 0, 1},
    {"Param\xe8tres de mise en page", Kind::Bytes, kPageLayoutSize, kept.pageLayout, 0, 0},
    {"Param\xe8tres driver imprimante", Kind::Bytes, kPrinterDriverSize, kept.printerDriver, 0, 0},
    {"Pas de dessin des splines", Kind::Float, 1, &flSplineDrawStep, 1e-6, 1},
    {"Pas de transfert au 3D des splines", Kind::Float, 1, &flSplineTo3DStep, 1e-6, 1},
    {"Match system", Kind::Int, kMatchSystemSize / 4, &sMatchSystem, INT32_MIN, INT32_MAX},
    {"Facteur de zoom avant", Kind::Float, 1, &flZoomInFactor, 1e-6, 1e6},
    {"Facteur de zoom arri\xe8re", Kind::Float, 1, &flZoomOutFactor, 1e-6, 1e6},
    {"Paint with BitBlt", Kind::Int, 1, &bPaintWithBitBlt, 0, 1},
    {"Int\xe9ractif with boxes", Kind::Int, 1, &bInteractiveBoxes, 0, 1},
    {"OpenGL Interactif wire frame", Kind::Int, 1, &bOpenGLInteractiveWire, 0, 1},
    {"OpenGL Clliping Plane", Kind::Int, 1, &bOpenGLClipPlane, 0, 1},
    {"OpenGL Normalize coordinates", Kind::Int, 1, &bOpenGLNormalize, 0, 1},
    {"R\xe9solution V de l'\xe9"
     "cran",
     Kind::Float, 1, &flScreenVRes, 1, 100000},
    {"R\xe9solution H de l'\xe9"
     "cran",
     Kind::Float, 1, &flScreenHRes, 1, 100000},
    {"Facteur correctif H de l'\xe9"
     "cran",
     Kind::Float, 1, &flScreenHCorrection, 1e-3, 1e3},
    {"Facteur correctif V de l'\xe9"
     "cran",
     Kind::Float, 1, &flScreenVCorrection, 1e-3, 1e3},
    {"Mode de s\xe9lection", Kind::Int, 1, &iSelectMode, 0, 4},
    {"S\xe9lection inter-calques", Kind::Int, 1, &bSelectInterLayer, 0, 1},
    {"S\xe9lection automatique", Kind::Int, 1, &iAutoSelectFlags, 0, 63},
    {"Filaire plus facet", Kind::Int, 1, &iWireFacetFlags, 0, 31},
    {"Couleur des axes", Kind::Int, 3, iAxisColour, 0, 255},
    {"ToolTip ON/OFF", Kind::Int, 1, &bToolTips, 0, 1},
    {"Valider le choix des objects", Kind::Int, 1, &bValidateObjectChoice, 0, 1},
    {"Angle de contrainte", Kind::Float, 1, &flConstraintAngle, 1e-3, 360},
    {"Contrainte ON/OFF", Kind::Int, 1, &bConstraint, 0, 1},
    {"Ne cr\xe9"
     "er que le profil par coupe",
     Kind::Int, 1, &bCutProfileOnly, 0, 1},
    {"Projection ou d\xe9placement", Kind::Int, 1, &bProjectionMove, 0, 1},
    {"Projezction avec liaison", Kind::Int, 1, &bProjectionLinked, 0, 1},
    {"Projection avec facet", Kind::Int, 1, &iProjectionFacet, -1, 4},
    {"Facettes triangul\xe9"
     "es",
     Kind::Int, 1, &bTriangulatedFacets, 0, 1},
    {"Derni\xe8re vue", Kind::Int, 1, &iLastShow, 1, 9},
    {"Couleur courante", Kind::Int, 1, &iFrontColor, 0, 255},
    {"Change point de vue ou image", Kind::Int, 1, &bChangePovOrImage, 0, 1},
    {"Nombre maxi d'annulation", Kind::Int, 1, &iNbUndoMax, 0, 1000},
    {"Pourcentage m\xe9moire annulation", Kind::Int, 1, &iUndoMemoryPercent, 1, 100},
    {"Office97Look", Kind::Int, 1, &bOffice97Look, 0, 1},
    {"Polish mode", Kind::Int, 1, &bPolishMode, 0, 1},
    {"Auto change current layer on node selection", Kind::Int, 1, &bAutoChangeCurLayer, 0, 1},
    {"R\xe9ticule prolong\xe9 sur les grilles", Kind::Int, 1, &bCrosshairOnGrids, 0, 1},
    {"Node Style", Kind::Int, 1, &iNodeStyle, 1, 2},
    {"Node Color", Kind::Int, 1, &iNodeColour, 0, 255},
    {"Thermoform elasticity", Kind::Float, 1, &flThermoformElasticity, 1e-3, 1e3},
    {"Thermoform step X", Kind::Int, 1, &iThermoformStepX, 1, 10000},
    {"Thermoform step Y", Kind::Int, 1, &iThermoformStepY, 1, 10000},
    {"Translate Direct", Kind::Int, 1, &bTranslateDirect, 0, 1},
    {"AutoScale", Kind::Int, 1, &bAutoScale, 0, 1},
    {"Show draw window size", Kind::Int, 1, &bShowDrawWinSize, 0, 1},
    {"Pov show flags", Kind::Int, 1, &iPovShowFlags, 0, 0xFFFF},
    {"Ins\xe9rer les noeuds d'une d\xe9"
     "coupe de poly",
     Kind::Int, 1, &bPolySplitInsertNodes, 0, 1},
    {"Nombre de segments d'une d\xe9"
     "coupe de poly",
     Kind::Int, 1, &iPolySplitNbSegment, 1, 100000},
    {"Longueur pour la d\xe9"
     "coupe de poly",
     Kind::Float, 1, &flPolySplitLength, 1e-30, kBig},
    {"D\xe9"
     "coupe poly par nombre ou longueur",
     Kind::Int, 1, &bPolySplitByLength, 0, 1},
    {"Fusion facettes par ar\xeates virtuelles", Kind::Int, 1, &bFacetMergeVirtualOnly, 0, 1},
    {"Fusion facettes cr\xe9"
     "er ar\xeates virtuelles",
     Kind::Int, 1, &bFacetMergeCommonToVirtual, 0, 1},
    {"Fusion facettes Tolerance", Kind::Double, 1, &dFacetMergeTolerance, 0, 1},
};
// Adding or removing a row means changing this number as well.
static_assert(sizeof kSettings / sizeof kSettings[0] == 88, "the preferences hold 88 settings");

// The settings as the process started with them (the camera aside, which
// start-up sets itself): the built-in defaults a run begins from.
size_t InMemorySize(const Setting& s)
{
    switch (s.kind) {
    case Kind::Int:
    case Kind::Float: return size_t(s.count) * 4;
    case Kind::Double: return size_t(s.count) * 8;
    case Kind::Bytes: return size_t(s.count);
    // Zero bytes gives the camera an empty copy in kBuiltIn, which Prefs_SetDefaults recognises
    // and skips.
    case Kind::Camera: return 0;
    }
    return 0;
}

// Copies the raw bytes of each setting while static objects are being constructed, before any
// stored preference is read. Entry i belongs to kSettings[i]. A setting defined in another source
// file should have a constant initialiser, because the order of run-time initialisers between
// files is not fixed and the copy could be taken too early.
struct BuiltInValues {
    BuiltInValues()
    {
        for (const Setting& s : kSettings) {
            const auto* p = static_cast<const uint8_t*>(s.value);
            bytes.emplace_back(p, p + InMemorySize(s));
        }
    }
    std::vector<std::vector<uint8_t>> bytes;
};
const BuiltInValues kBuiltIn;

const char* const kBrowser = "Internet Browser";
const char* const kLibraryFile = "Fichier bibliotheque";
const char* const kRecentCount = "Nombre de fichiers memorises";
const char* const kRecentEntry = "Dernier fichier";
const char* const kLensCount = "Nombre de clicview";
const char* const kLensCurrent = "Num\xe9ro du clicview courant";
const char* const kLensAltitude = "Altitude du clicview courant";
const char* const kLensTable = "Tableau des clicview";

// The exact byte count expected in the registry and written to it. It differs from InMemorySize
// only for the camera, which has a stored form of its own. The three floats of "Pas de grille",
// for example, take 12 bytes.
size_t StoredSize(const Setting& s)
{
    switch (s.kind) {
    case Kind::Int:
    case Kind::Float: return size_t(s.count) * 4;
    case Kind::Double: return size_t(s.count) * 8;
    case Kind::Bytes: return size_t(s.count);
    case Kind::Camera: return POV_STORED_SIZE;
    }
    return 0;
}

// The value exactly as stored, or false when it is missing or of another size.
bool Query(HKEY key, const char* name, std::vector<uint8_t>& bytes, size_t size)
{
    bytes.assign(size, 0);
    // Goes in as the buffer's capacity and comes back as the value's real size. A longer value
    // makes the call fail, while a shorter one succeeds and is caught by the comparison with size.
    // The registry type is fetched but not tested.
    DWORD got = DWORD(size);
    DWORD type = 0;
    return RegQueryValueEx(key, name, nullptr, &type, bytes.data(), &got) == ERROR_SUCCESS && got == size;
}

// Integers of 32 bits and floats both convert to double exactly, so one test serves all numeric
// kinds. Both limits are accepted, NaN and infinities are not.
bool InRange(double v, const Setting& s) { return std::isfinite(v) && v >= s.low && v <= s.high; }

// Takes the place of a range check for the camera: all fourteen numbers must be finite, and the
// distance and zoom strictly above zero.
bool CameraUsable(const Pov& pov)
{
    const float values[] = {pov.flTarget[0],      pov.flTarget[1], pov.flTarget[2], pov.flEye[0],    pov.flEye[1],
                            pov.flEye[2],         pov.flDistance,  pov.flAzimuth,   pov.flElevation, pov.flRoll,
                            pov.flScreenDistance, pov.flZoom,      pov.flPanX,      pov.flPanY};
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return pov.flDistance > 0 && pov.flZoom > 0;
}

// Leaves the variable untouched unless the whole stored value is acceptable, so the setting keeps
// what it held before the call.
void ReadSetting(HKEY key, const Setting& s)
{
    std::vector<uint8_t> b;
    if (!Query(key, s.name, b, StoredSize(s)))
        return;
    switch (s.kind) {
    case Kind::Int:
        // All elements are tested before the first is stored, so an array is taken whole or not at
        // all. A grid step stored as 10, 10, 0 fails on its third element, which is below 1e-30,
        // and the first two are dropped with it.
        for (int i = 0; i < s.count; i++)
            if (!InRange(LoadInt32(&b[4 * size_t(i)]), s))
                return;
        for (int i = 0; i < s.count; i++)
            static_cast<int32_t*>(s.value)[i] = LoadInt32(&b[4 * size_t(i)]);
        break;
    case Kind::Float:
        for (int i = 0; i < s.count; i++)
            if (!InRange(LoadFloat(&b[4 * size_t(i)]), s))
                return;
        for (int i = 0; i < s.count; i++)
            static_cast<float*>(s.value)[i] = LoadFloat(&b[4 * size_t(i)]);
        break;
    case Kind::Double: {
        // The low half is stored first. For 1.0, whose bits are 0x3FF0000000000000, the first four
        // bytes hold 0 and the next four 0x3FF00000. The memcpy below turns the bits into a double
        // without a pointer cast.
        uint64_t u = uint64_t(LoadUInt32(&b[0])) | uint64_t(LoadUInt32(&b[4])) << 32;
        double v;
        std::memcpy(&v, &u, 8);
        if (InRange(v, s))
            *static_cast<double*>(s.value) = v;
        break;
    }
    // There is no range to test here; Query has already made sure that the size equals the row's
    // count, which is what the destination must hold.
    case Kind::Bytes: std::memcpy(s.value, b.data(), b.size()); break;
    case Kind::Camera: {
        Pov* pov = static_cast<Pov*>(s.value);
        // Decoding goes into a copy of the present camera, so one that CameraUsable refuses has
        // changed nothing.
        Pov read = *pov;
        Pov_FromStored(&read, b.data());
        if (!CameraUsable(read))
            return;
        // The camera's layer list is not a preference.
        read.iNbLayer = pov->iNbLayer;
        read.pLayerList = pov->pLayerList;
        *pov = read;
        break;
    }
    }
}

// The mirror of ReadSetting, and the two must keep the same layout. Limits are not applied here: a
// value outside its row's range is written as it is and then ignored by the next read.
void WriteSetting(HKEY key, const Setting& s)
{
    std::vector<uint8_t> b(StoredSize(s));
    switch (s.kind) {
    case Kind::Int:
        for (int i = 0; i < s.count; i++)
            StoreInt32(&b[4 * size_t(i)], static_cast<const int32_t*>(s.value)[i]);
        break;
    case Kind::Float:
        for (int i = 0; i < s.count; i++)
            StoreFloat(&b[4 * size_t(i)], static_cast<const float*>(s.value)[i]);
        break;
    case Kind::Double: {
        uint64_t u;
        // The bits are split as ReadSetting joins them, low half first.
        std::memcpy(&u, s.value, 8);
        StoreUInt32(&b[0], uint32_t(u));
        StoreUInt32(&b[4], uint32_t(u >> 32));
        break;
    }
    case Kind::Bytes: std::memcpy(b.data(), s.value, b.size()); break;
    case Kind::Camera: Pov_ToStored(static_cast<const Pov*>(s.value), b.data()); break;
    }
    RegSetValueEx(key, s.name, 0, REG_BINARY, b.data(), DWORD(b.size()));
}

// A text of at most size - 1 characters; a longer or missing one leaves `text`.
void ReadText(HKEY key, const char* name, char* text, size_t size)
{
    // The extra byte stays zero. Only size bytes are offered to the registry, so a longer text
    // makes the query fail and the caller's text is kept.
    std::vector<char> b(size + 1, 0);
    DWORD got = DWORD(size);
    DWORD type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(b.data()), &got) != ERROR_SUCCESS)
        return;
    // Registry strings may lack their terminator, so one is put after the bytes received, or in
    // the last usable place. With "abc" stored as three bytes got is 3 and b[3] becomes 0; stored
    // as four bytes, the text already ends before b[4].
    b[std::min<size_t>(got, size - 1)] = 0;
    std::snprintf(text, size, "%s", b.data());
}

void WriteText(HKEY key, const char* name, const char* text)
{
    // The size of a REG_SZ value includes the terminating zero, hence the added 1.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
}

// On failure the target keeps its value, which lets callers preset a default and ignore the
// result, as ReadRecentFiles does with its count.
bool ReadInt(HKEY key, const char* name, int32_t* value)
{
    std::vector<uint8_t> b;
    if (!Query(key, name, b, 4))
        return false;
    *value = LoadInt32(b.data());
    return true;
}

void WriteInt(HKEY key, const char* name, int32_t value)
{
    uint8_t b[4];
    StoreInt32(b, value);
    RegSetValueEx(key, name, 0, REG_BINARY, b, 4);
}

// Builds the numbered value name, counting from 0: "Dernier fichier 0", "Dernier fichier 1" and so
// on. Reading, writing and deleting all go through here so that they agree.
void RecentName(char* name, size_t size, int number) { std::snprintf(name, size, "%s %i", kRecentEntry, number); }

void ReadRecentFiles(HKEY key)
{
    // The length used when no count is stored. A stored one is clamped rather than refused, so 0
    // becomes 1 and a huge number becomes PREFS_MAX_RECENT.
    int32_t count = 5;
    ReadInt(key, kRecentCount, &count);
    if (!File_AllocRecentList(std::clamp(count, 1, PREFS_MAX_RECENT)))
        return;
    // The list must be allocated first, because each text is read straight into its slot. A
    // missing entry leaves its slot as the allocation made it.
    for (int i = 0; i < iNbRecentFiles; i++) {
        char name[64];
        RecentName(name, sizeof name, i);
        ReadText(key, name, File_RecentEntry(i), FILE_RECENT_SIZE);
    }
}

void WriteRecentFiles(HKEY key)
{
    // Written even when there is no list, and never below 1, the smallest length ReadRecentFiles
    // accepts.
    WriteInt(key, kRecentCount, std::max(iNbRecentFiles, 1));
    if (!pRecentFiles)
        return;
    char name[64];
    for (int i = 0; i < iNbRecentFiles; i++) {
        RecentName(name, sizeof name, i);
        WriteText(key, name, File_RecentEntry(i));
    }
    // Entries of a longer list of earlier runs.
    for (int i = iNbRecentFiles; i <= kMaxNumbered; i++) {
        // Deletes upwards from the first number past the list and stops at the first one that is
        // not there. If nine entries were stored and the list now has five, numbers 5 to 8 go and
        // the failure on 9 ends the loop.
        RecentName(name, sizeof name, i);
        if (RegDeleteValue(key, name) != ERROR_SUCCESS)
            break;
    }
}

// Restores the lens table, the current index and the altitude. Each may be missing by itself;
// without a usable table the default lenses are set up.
void ReadLenses(HKEY key)
{
    int32_t count = 0, current = 0;
    ReadInt(key, kLensCount, &count);
    if (ReadInt(key, kLensCurrent, &current))
        iCurClicView = current;
    std::vector<uint8_t> b;
    if (Query(key, kLensAltitude, b, 4) && std::isfinite(LoadFloat(b.data())))
        flClicViewAltitude = LoadFloat(b.data());
    bool loaded = false;
    // The count is bounded before it is multiplied, which keeps a damaged number from asking for
    // an enormous buffer. Query then accepts the table only if its size is exactly count records.
    if (count > 0 && count <= kMaxLenses && Query(key, kLensTable, b, size_t(count) * LENS_STORED_SIZE))
        loaded = ClicView_LoadTable(b.data(), b.size()) != 0;
    if (!loaded)
        ClicView_SetDefaults();
    // Has to come last: the index was stored for another run's table, and iNbClicView is known
    // only once a table or the defaults are in place.
    if (iCurClicView < 0 || iCurClicView >= iNbClicView)
        iCurClicView = 0;
}

void WriteLenses(HKEY key)
{
    WriteInt(key, kLensCount, iNbClicView);
    WriteInt(key, kLensCurrent, iCurClicView);
    uint8_t b[4];
    StoreFloat(b, flClicViewAltitude);
    RegSetValueEx(key, kLensAltitude, 0, REG_BINARY, b, 4);
    size_t size = 0;
    // The table comes back as a block that this function must release, which the ALLOCPTR call
    // with size 0 does after the registry has its copy. On null the stored table is left alone.
    if (uint8_t* table = ClicView_StoreTable(&size)) {
        RegSetValueEx(key, kLensTable, 0, REG_BINARY, table, DWORD(size));
        ALLOCPTR(&table, 0, 0);
    }
}

// Opens the key, creating it on a first run, when all queries then simply find nothing. The caller
// closes the handle; null means that the key could not be opened.
HKEY OpenKey()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    char className[] = "";
    if (RegCreateKeyEx(HKEY_CURRENT_USER, PREFS_KEY, 0, className, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

}  // namespace

extern "C" void Prefs_SetDefaults(void)
{
    // Index i pairs each row with its startup bytes. The camera's entry is empty and is passed
    // over, so this leaves the current camera as it is.
    for (size_t i = 0; i < std::size(kSettings); i++)
        if (!kBuiltIn.bytes[i].empty())
            std::memcpy(kSettings[i].value, kBuiltIn.bytes[i].data(), kBuiltIn.bytes[i].size());
    // These values are outside kSettings and so have to be reset by hand. The lens table and the
    // recent files are not touched.
    szBrowserCommand[0] = 0;
    iCurClicView = 0;
    flClicViewAltitude = 0.0f;
    bAutoSave = 1;  // not stored: on at every start
}

extern "C" int Prefs_Read(void)
{
    HKEY key = OpenKey();
    // The key may be null here. Queries on it fail, so every setting keeps its present value and
    // start-up goes on; the lists below still get their default sizes.
    for (const Setting& s : kSettings)
        ReadSetting(key, s);
    // The row's range of 1 to 9 lets 5 through, so it is replaced here, after the table has been
    // read.
    if (iLastShow == 5)
        iLastShow = 4;
    // The view history is set up again only when the length asked for differs from the one in use.
    if (zoomLevels != iNbZoomLevel)
        Model_InitViewHistory(zoomLevels);
    ReadText(key, kBrowser, szBrowserCommand, sizeof szBrowserCommand);
    ReadText(key, kLibraryFile, szLibraryFile, sizeof szLibraryFile);
    ReadRecentFiles(key);
    Variable_ReadPrefs(key);
    ReadLenses(key);
    if (key)
        RegCloseKey(key);
    return 1;
}

extern "C" void Prefs_Write(HWND main)
{
    HKEY key = OpenKey();
    if (!key)
        return;
    // Must precede the table loop, which is what saves the flag. Without a window the value from
    // start-up or the last read is written back.
    if (main)
        bStartMaximised = IsZoomed(main) ? 1 : 0;
    // A length of zero would be refused by the row's minimum of 1, so the earlier number is kept
    // in that case.
    if (iNbZoomLevel > 0)
        zoomLevels = iNbZoomLevel;
    for (const Setting& s : kSettings)
        WriteSetting(key, s);
    WriteText(key, kBrowser, szBrowserCommand);
    WriteText(key, kLibraryFile, szLibraryFile);
    WriteRecentFiles(key);
    Variable_WritePrefs(key);
    WriteLenses(key);
    RegCloseKey(key);
    // The dimension palette's style beside them, as its controls hold it.
    Cotation_SavePaletteStyle();
}

// ---- dialog 308 ----------------------------------------------------------------------------

namespace {

// The identifiers of each radio group must stay consecutive, because the choice is stored as the
// distance from the first button. The middle ones, 314 and 317, have no name here but are reached
// by that arithmetic.
enum : int {
    IDC_MOVE_SLOW = 300,
    IDC_MOVE_FAST = 301,
    IDC_ANGLE_SLOW = 302,
    IDC_ANGLE_FAST = 303,
    IDC_AUTOSAVE_MINUTES = 304,
    IDC_AUTOSAVE = 306,
    IDC_PRECISION = 307,
    IDC_PRECISION_EXAMPLE = 308,
    IDC_FACET_SPLIT = 309,
    IDC_NODES_ALL_LAYERS = 310,
    IDC_SHADE_BY_COLOUR = 311,
    IDC_FACET_NEVER = 313,
    IDC_FACET_ASK = 315,
    IDC_OBJECT_NEVER = 316,
    IDC_OBJECT_ASK = 318,
    IDC_INTERACTIVE_SHOT = 319,
    IDC_TRANSLATE_DIRECT = 320,
    IDC_PAINT_BITBLT = 321,
    IDC_INTERACTIVE_BOXES = 322,
    IDC_TRIANGLES = 323,
    IDC_QUADRANGLES = 324,
    IDC_UNDO_MEMORY = 1457,
    IDC_UNDO_COUNT = 1458,
    IDD_PREFERENCES = 308,
    kMaxPrecision = 8,
};

// The working copy owned by Prefs_EditDialog, valid only while its dialog runs. The dialog's
// handlers read and change the settings through it.
PrefsSettings* editing = nullptr;

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The index of the checked button among first..last, or 0.
int CheckedOf(HWND dialog, int first, int last)
{
    for (int id = first; id <= last; id++)
        if (Checked(dialog, id))
            return id - first;
    return 0;
}

// Called on opening and after each change of precision. Moves pass 1 and angles 0 as the fourth
// argument, and Prefs_OnOk has to read the fields back with the same values.
void ShowSteps(HWND dialog, const PrefsSettings& s)
{
    Edit_SetFloat(dialog, IDC_MOVE_SLOW, s.flMoveStepSlow, 1, s.iPrecision);
    Edit_SetFloat(dialog, IDC_MOVE_FAST, s.flMoveStepFast, 1, s.iPrecision);
    Edit_SetFloat(dialog, IDC_ANGLE_SLOW, s.flAngleStepSlow, 0, s.iPrecision);
    Edit_SetFloat(dialog, IDC_ANGLE_FAST, s.flAngleStepFast, 0, s.iPrecision);
}

BOOL Prefs_OnInitDialog(HWND dialog)
{
    const PrefsSettings& s = *editing;
    EnumChildWindows(dialog, CommonDialog_SubClassControl,
                     SUBCLASS_BUTTON | SUBCLASS_EDIT | SUBCLASS_UPDOWN | SUBCLASS_COMBOBOX | SUBCLASS_LISTBOX);
    // The message takes the maximum in the low word and the minimum in the high word, so this
    // allows 0 to 8.
    SendDlgItemMessage(dialog, IDC_PRECISION, UDM_SETRANGE, 0, MAKELONG(kMaxPrecision, 0));
    SendDlgItemMessage(dialog, IDC_PRECISION, UDM_SETPOS, 0, MAKELONG(s.iPrecision, 0));
    Prefs_ShowPrecision(dialog, s.iPrecision);
    ShowSteps(dialog, s);
    Check(dialog, IDC_AUTOSAVE, s.bAutoSave);
    Edit_SetInt(dialog, IDC_AUTOSAVE_MINUTES, s.iAutoSaveMinutes);
    EnableWindow(GetDlgItem(dialog, IDC_AUTOSAVE_MINUTES), s.bAutoSave ? TRUE : FALSE);
    // The setting is an offset from the first button: 1 selects 314. The clamp keeps an unexpected
    // value from naming a control outside the group.
    CheckRadioButton(dialog, IDC_FACET_NEVER, IDC_FACET_ASK, IDC_FACET_NEVER + std::clamp(s.bAutoFacet, 0, 2));
    CheckRadioButton(dialog, IDC_TRIANGLES, IDC_QUADRANGLES, s.bTriangulatedFacets ? IDC_TRIANGLES : IDC_QUADRANGLES);
    CheckRadioButton(dialog, IDC_OBJECT_NEVER, IDC_OBJECT_ASK, IDC_OBJECT_NEVER + std::clamp(s.bAutoObject, 0, 2));
    // This box, the next one and the translate box below show global variables directly, since
    // they are not carried by PrefsSettings.
    Check(dialog, IDC_PAINT_BITBLT, bPaintWithBitBlt);
    Check(dialog, IDC_INTERACTIVE_BOXES, bInteractiveBoxes);
    Check(dialog, IDC_FACET_SPLIT, s.bShowFacetSplit);
    Check(dialog, IDC_NODES_ALL_LAYERS, s.bShowNodesAllLayers);
    Check(dialog, IDC_SHADE_BY_COLOUR, s.bShadeByColour);
    Check(dialog, IDC_INTERACTIVE_SHOT, s.bInteractiveShot);
    Check(dialog, IDC_TRANSLATE_DIRECT, bTranslateDirect);
    Edit_SetInt(dialog, IDC_UNDO_COUNT, s.iNbUndoMax);
    Edit_SetInt(dialog, IDC_UNDO_MEMORY, s.iUndoMemoryPercent);
    return TRUE;
}

// A whole number within [low, high], else the field is refused.
bool ReadBounded(HWND dialog, int id, int low, int high, int* value)
{
    int v;
    // The field is parsed over the full integer range so that the limits are judged here, in one
    // place. For the auto-save minutes both 0 and 1000 parse and are then rejected. The target is
    // written only on success.
    if (!Edit_GetInt(dialog, id, &v, INT32_MIN, INT32_MAX, 1))
        return false;
    if (v < low || v > high) {
        CommonDialog_RejectField(GetDlgItem(dialog, id));
        return false;
    }
    *value = v;
    return true;
}

void Prefs_OnOk(HWND dialog)
{
    // Fields are collected in a local copy. An early return leaves the dialog open with the
    // working copy as it was, so a later OK starts again from consistent values.
    PrefsSettings s = *editing;
    s.iPrecision =
        std::clamp(int(LOWORD(SendDlgItemMessage(dialog, IDC_PRECISION, UDM_GETPOS, 0, 0))), 0, int(kMaxPrecision));
    if (!Edit_GetFloat(dialog, IDC_MOVE_SLOW, &s.flMoveStepSlow, 1, 1) ||
        !Edit_GetFloat(dialog, IDC_MOVE_FAST, &s.flMoveStepFast, 1, 1) ||
        !Edit_GetFloat(dialog, IDC_ANGLE_SLOW, &s.flAngleStepSlow, 0, 1) ||
        !Edit_GetFloat(dialog, IDC_ANGLE_FAST, &s.flAngleStepFast, 0, 1))
        return;
    s.bAutoSave = Checked(dialog, IDC_AUTOSAVE);
    // The minutes are checked even when auto-save is unticked and the field is greyed.
    if (!ReadBounded(dialog, IDC_AUTOSAVE_MINUTES, 1, 999, &s.iAutoSaveMinutes))
        return;
    s.bShowFacetSplit = Checked(dialog, IDC_FACET_SPLIT);
    s.bShowNodesAllLayers = Checked(dialog, IDC_NODES_ALL_LAYERS);
    s.bAutoFacet = CheckedOf(dialog, IDC_FACET_NEVER, IDC_FACET_ASK);
    s.bTriangulatedFacets = Checked(dialog, IDC_TRIANGLES);
    s.bAutoObject = CheckedOf(dialog, IDC_OBJECT_NEVER, IDC_OBJECT_ASK);
    s.bShadeByColour = Checked(dialog, IDC_SHADE_BY_COLOUR);
    s.bInteractiveShot = Checked(dialog, IDC_INTERACTIVE_SHOT);
    if (!ReadBounded(dialog, IDC_UNDO_COUNT, 0, 1000, &s.iNbUndoMax) ||
        !ReadBounded(dialog, IDC_UNDO_MEMORY, 1, 100, &s.iUndoMemoryPercent))
        return;
    // These three take effect at once, but only once every field is valid:
    // "Annuler" after a refused field changes nothing.
    bTranslateDirect = Checked(dialog, IDC_TRANSLATE_DIRECT);
    bPaintWithBitBlt = Checked(dialog, IDC_PAINT_BITBLT);
    bInteractiveBoxes = Checked(dialog, IDC_INTERACTIVE_BOXES);
    *editing = s;
    // The result 1 is what tells Prefs_EditDialog to copy the working settings back to its caller.
    EndDialog(dialog, 1);
}

}  // namespace

void Prefs_ShowPrecision(HWND dialog, int precision)
{
    char text[32];
    // The precision limits how many of the eight zeros are printed: 3 gives "1 / 1000" and 0 gives
    // "1 / 1". The literal must hold at least kMaxPrecision zeros for the highest settings to show
    // correctly.
    std::snprintf(text, sizeof text, "1 / 1%.*s \xe8me", std::clamp(precision, 0, int(kMaxPrecision)), "00000000");
    SetDlgItemText(dialog, IDC_PRECISION_EXAMPLE, text);
}

namespace {

// The precision's up-down is the dialog's only scrolling control.
void Prefs_OnVScroll(HWND dialog)
{
    const int p =
        std::clamp(int(LOWORD(SendDlgItemMessage(dialog, IDC_PRECISION, UDM_GETPOS, 0, 0))), 0, int(kMaxPrecision));
    // Only the working copy changes, so Cancel still discards the new precision. The step fields
    // are then redrawn from the numbers held there, not from their displayed text.
    editing->iPrecision = p;
    Prefs_ShowPrecision(dialog, p);
    ShowSteps(dialog, *editing);
}

BOOL Prefs_OnCommand(HWND dialog, int id)
{
    switch (id) {
    case IDC_AUTOSAVE:
        EnableWindow(GetDlgItem(dialog, IDC_AUTOSAVE_MINUTES), Checked(dialog, IDC_AUTOSAVE) ? TRUE : FALSE);
        return TRUE;
    case IDOK: Prefs_OnOk(dialog); return TRUE;
    // Any result other than 1 counts as a cancel for Prefs_EditDialog.
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK Prefs_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: return Prefs_OnInitDialog(dialog);
    case WM_VSCROLL: Prefs_OnVScroll(dialog); return TRUE;
    case WM_COMMAND: return Prefs_OnCommand(dialog, LOWORD(wParam));
    case WM_HELP:
        // The request is posted to the main window, so help is handled by its message loop and not
        // inside this dialog procedure.
        if (hwndMain)
            PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0);
        return TRUE;
    }
    return FALSE;
}

int Prefs_EditDialog(PrefsSettings* settings)
{
    PrefsSettings copy = *settings;
    // The previous pointer is saved and put back, so a nested call would leave the outer dialog
    // with its own working copy.
    PrefsSettings* outer = editing;
    editing = &copy;
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Prefs_EditDialog));
    const int result = CommonDialog_DialogBox(module, module, IDD_PREFERENCES, Utils_GetBoxOwner(), Prefs_DlgProc);
    editing = outer;
    // The caller's record changes only on OK. A cancel, or a dialog that could not be shown,
    // returns 2 and leaves it alone.
    if (result == 1)
        *settings = copy;
    return result == 1 ? 1 : 2;
}

void Prefs_Command(void)
{
    // The values are matched to the fields by position, so this list must follow the order in
    // which PrefsSettings declares them. Without a current camera the shading choice starts as 0.
    PrefsSettings s{iPrecision,          flMoveStepSlow,      flMoveStepFast,
                    flAngleStepSlow,     flAngleStepFast,     bAutoSave,
                    iAutoSaveMinutes,    bShowNodesAllLayers, bShowFacetSplit,
                    bAutoFacet,          bAutoObject,         pCurPov && (pCurPov->uFlags & POV_SHADE_BY_COLOR) ? 1 : 0,
                    bTriangulatedFacets, iNbUndoMax,          iUndoMemoryPercent,
                    bInteractiveShot};
    // Kept for comparison, so that the costly consequences below, a redraw or a change to the undo
    // history, happen only when their setting really changed.
    const PrefsSettings before = s;
    if (Prefs_EditDialog(&s) != 1)
        return;
    bool redraw = false;
    if (s.iPrecision != before.iPrecision) {
        iPrecision = s.iPrecision;
        redraw = true;
    }
    flMoveStepSlow = s.flMoveStepSlow;
    flMoveStepFast = s.flMoveStepFast;
    flAngleStepSlow = s.flAngleStepSlow;
    flAngleStepFast = s.flAngleStepFast;
    bAutoSave = s.bAutoSave;
    iAutoSaveMinutes = s.iAutoSaveMinutes;
    bShowFacetSplit = s.bShowFacetSplit;
    bAutoFacet = s.bAutoFacet;
    bAutoObject = s.bAutoObject;
    // Sets or clears this one bit and leaves the camera's other flags as they are. Without a
    // camera the choice is dropped.
    if (pCurPov)
        pCurPov->uFlags = s.bShadeByColour ? (pCurPov->uFlags | POV_SHADE_BY_COLOR)
                                           : (pCurPov->uFlags & ~uint32_t(POV_SHADE_BY_COLOR));
    bTriangulatedFacets = s.bTriangulatedFacets;
    bInteractiveShot = s.bInteractiveShot;
    if (s.bShowNodesAllLayers != before.bShowNodesAllLayers) {
        bShowNodesAllLayers = s.bShowNodesAllLayers;
        redraw = true;
    }
    if (s.iNbUndoMax != before.iNbUndoMax) {
        // The existing history is discarded before the capacity changes; with a former capacity of
        // 0 that step is skipped.
        if (before.iNbUndoMax != 0)
            Undo_ClearAll();
        Undo_SetCapacity(s.iNbUndoMax);
    }
    if (s.iUndoMemoryPercent != before.iUndoMemoryPercent)
        Undo_SetMemoryPercent(s.iUndoMemoryPercent);
    // Only a new precision or a change to the display of nodes on all layers asks for this
    // repaint.
    if (redraw && hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
    // Runs after every OK, changed or not, and must come after bAutoSave and iAutoSaveMinutes have
    // received their new values.
    File_ArmAutoSaveTimer(hwndMain);
}
