// Preferences: the first run's defaults and what quitting stores, values that
// cannot be used keeping their defaults, the lists kept beside the settings,
// and the preferences dialog with what its OK applies.
#include <cmath>

#include "skarnel/skarnel.h"

#include "model/facetmerge.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/undo.h"

#include "views/grid.h"
#include "views/nodemarks.h"
#include "views/paint.h"

#include "shell/main.h"
#include "shell/prefs.h"

#include "tests/model/dialog_script.h"
#include "tests/shell/document_fixture.h"

namespace {

// Runs the preferences code against a throwaway registry store, checking either the raw bytes
// stored or the program's global settings afterwards. The fixture selects the store before the
// test body starts, and the helpers read and write values under PREFS_KEY, so a test can plant
// input for Prefs_Read or inspect what Prefs_Write left. The settings are globals shared by the
// tests, which is why teardown resets flags and detaches the store. The dialog tests add a script
// whose steps act on the open dialog while Prefs_Command runs, then check which globals OK or
// Cancel changed.
class PrefsTest : public doctest::DocumentTest {
  protected:
    // The base fixture comes first because Path() is used here. The recent list is global, so one
    // left by an earlier test is dropped before this test reads its own.
    void SetUp() override
    {
        DocumentTest::SetUp();
        File_FreeRecentList();
        store_ = Path("store.reg");
        Registry_UseStore(store_.c_str());
    }
    void TearDown() override
    {
        // The key was opened in this test's store, so it is closed before the store is detached.
        // It need not be nulled: googletest builds a new fixture object for each test.
        if (key_)
            RegCloseKey(key_);
        Registry_UseStore(nullptr);
        // Flags set by a read or by the dialog would otherwise carry over into the next test.
        for (int32_t& flag : bFlag)
            flag = 0;
        // Only a test that needs timers creates a main window. The handle is cleared after
        // destruction so that later code does not find a dead window in the global.
        if (hwndMain)
            DestroyWindow(hwndMain);
        hwndMain = nullptr;
        DocumentTest::TearDown();
    }
    // Opens the key on first use and keeps it until teardown. The handle stays tied to the store
    // in use at that moment, so a test that switches stores, like WrittenSettingsComeBack, should
    // not rely on it. The check is an EXPECT because a googletest ASSERT cannot be used in a
    // function that returns a value.
    HKEY Key()
    {
        if (!key_) {
            EXPECT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CURRENT_USER, PREFS_KEY, &key_));
        }
        return key_;
    }
    // The stored bytes of a value; empty when it is missing.
    std::vector<uint8_t> Value(const char* name)
    {
        // Two queries: the first passes no buffer and only learns the size, the second fills a
        // vector of that size. An empty result therefore means a missing value, while a stored
        // empty text still gives one byte, its terminating zero.
        DWORD size = 0, type = 0;
        if (RegQueryValueEx(Key(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return {};
        std::vector<uint8_t> b(size);
        RegQueryValueEx(Key(), name, nullptr, &type, b.data(), &size);
        return b;
    }
    void Set(const char* name, const doctest::Bytes& bytes)
    {
        RegSetValueEx(Key(), name, 0, REG_BINARY, bytes.b.data(), DWORD(bytes.b.size()));
    }
    void SetText(const char* name, const char* text)
    {
        // The length includes the terminating zero, so the stored text ends by itself when read
        // back as bytes.
        RegSetValueEx(Key(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
    }

    std::string store_;
    HKEY key_ = nullptr;
};

using doctest::Bytes;
// Builds the bytes of an integer setting, 32 bits per element. A single number is a list of one,
// and an array setting such as the three axis colours is one value of 12 bytes.
Bytes I(std::initializer_list<int32_t> v)
{
    Bytes b;
    for (int32_t x : v)
        b.i32(x);
    return b;
}
Bytes F(std::initializer_list<float> v)
{
    Bytes b;
    for (float x : v)
        b.f32(x);
    return b;
}

// The first run: every setting has its default, and quitting stores them all.
TEST_F(PrefsTest, FirstRunHasEveryDefaultAndQuittingStoresThem)
{
    // Nothing has been stored yet, so a successful read here must leave the built-in defaults in
    // place.
    ASSERT_EQ(1, Prefs_Read());
    ASSERT_EQ(6, iNbClicView);
    EXPECT_STREQ("Oeil humain", pClicView[1].szName);
    EXPECT_EQ(150.0f, pClicView[5].flFocal);
    EXPECT_EQ(5, iNbRecentFiles);
    EXPECT_EQ(100, iNbZoomLevel);

    // Written straight after the read with nothing changed in between, so the stored bytes are the
    // defaults themselves.
    Prefs_Write(nullptr);
    struct Expected {
        const char* name;
        Bytes bytes;
    };
    const double tolerance = 1e-9;
    Bytes tol;
    {
        // The tolerance is a double, appended here as two 32-bit halves, low half first to match
        // little-endian memory. For 1e-9 the bits are 0x3E112E0BE826D695, so 0xE826D695 goes in
        // before 0x3E112E0B.
        uint64_t u;
        std::memcpy(&u, &tolerance, 8);
        tol.i32(int32_t(uint32_t(u))).i32(int32_t(uint32_t(u >> 32)));
    }
    // Names must match the stored ones byte for byte, odd spellings included, or the lookup finds
    // nothing. Accented letters are single bytes written as hex escapes. An escape swallows every
    // hex digit after it, so a literal is split where the next letter is a to f: "d\xe9" followed
    // by "coupe" would otherwise read the c as part of the number.
    const Expected expected[] = {
        {"Grille visible", I({1})},
        {"Grille secondaire visible", I({0})},
        {"Pas de grille", F({1, 1, 1})},
        {"Ratio grille secondaire", I({2, 2, 2})},
        {"Couleur de la grille", I({24})},
        {"Couleur de la grille secondaire", I({26})},
        {"Curseur magn\xe9tis\xe9 sur grille", I({0})},
        {"3 grilles", I({0})},
        {"basculement auto des 3 grilles", I({0})},
        {"Origine de la grille", F({-10, -10, -10})},
        {"Dimensions de la grille", F({20, 20, 20})},
        {"Altitude de la grille", F({0, 0, 0})},
        {"La grille \xe9tait visible", I({1})},
        {"Fenetre plein ecran", I({1})},
        {"Avertissement sonore", I({1})},
        {"Utilisation d'un joystick", I({0})},
        {"Zones edit auto-selectables", I({1})},
        {"Precision pouces fractionnaires", I({128})},
        {"Axe2D", I({1})},
        {"Facette automatique", I({1})},
        {"Objet automatique", I({1})},
        {"Petite palette", I({1})},
        {"Intervalle enregistrement automatique (s)", I({15})},
        {"Nombre de decimales", I({8})},
        {"Increment deplacement lent", F({1})},
        {"Increment deplacement rapide", F({10})},
        {"Increment angle lent", F({1})},
        {"Increment angle rapide", F({10})},
        {"Afficher d\xe9"
         "coupe facettes",
         I({1})},
        {"Interactive Shot", I({1})},
        {"Nombre de 'zoomlevel' memorises", I({100})},
        {"Affichage noeuds tous calques", I({0})},
        {"Param\xe8tres de mise en page", Bytes().zeros(44)},
        {"Param\xe8tres driver imprimante", Bytes().zeros(180)},
        {"Pas de dessin des splines", F({0.05f})},
        {"Pas de transfert au 3D des splines", F({0.05f})},
        {"Facteur de zoom avant", F({2})},
        {"Facteur de zoom arri\xe8re", F({0.5f})},
        {"Paint with BitBlt", I({0})},
        {"Int\xe9ractif with boxes", I({0})},
        {"OpenGL Interactif wire frame", I({0})},
        {"OpenGL Clliping Plane", I({0})},
        {"OpenGL Normalize coordinates", I({0})},
        {"R\xe9solution V de l'\xe9"
         "cran",
         F({65})},
        {"R\xe9solution H de l'\xe9"
         "cran",
         F({65})},
        {"Facteur correctif H de l'\xe9"
         "cran",
         F({1})},
        {"Facteur correctif V de l'\xe9"
         "cran",
         F({1})},
        {"Mode de s\xe9lection", I({0})},
        {"S\xe9lection inter-calques", I({1})},
        {"S\xe9lection automatique", I({62})},
        {"Filaire plus facet", I({31})},
        {"Couleur des axes", I({2, 3, 4})},
        {"ToolTip ON/OFF", I({1})},
        {"Valider le choix des objects", I({0})},
        {"Angle de contrainte", F({90})},
        {"Contrainte ON/OFF", I({0})},
        {"Ne cr\xe9"
         "er que le profil par coupe",
         I({0})},
        {"Projection ou d\xe9placement", I({0})},
        {"Projezction avec liaison", I({0})},
        {"Projection avec facet", I({3})},
        {"Facettes triangul\xe9"
         "es",
         I({1})},
        {"Derni\xe8re vue", I({4})},
        {"Couleur courante", I({2})},
        {"Change point de vue ou image", I({1})},
        {"Nombre maxi d'annulation", I({100})},
        {"Pourcentage m\xe9moire annulation", I({10})},
        {"Office97Look", I({0})},
        {"Polish mode", I({0})},
        {"Auto change current layer on node selection", I({0})},
        {"R\xe9ticule prolong\xe9 sur les grilles", I({0})},
        {"Node Style", I({2})},
        {"Node Color", I({31})},
        {"Thermoform elasticity", F({1})},
        {"Thermoform step X", I({50})},
        {"Thermoform step Y", I({50})},
        {"Translate Direct", I({1})},
        {"AutoScale", I({0})},
        {"Show draw window size", I({0})},
        {"Pov show flags", I({31})},
        {"Ins\xe9rer les noeuds d'une d\xe9"
         "coupe de poly",
         I({1})},
        {"Nombre de segments d'une d\xe9"
         "coupe de poly",
         I({2})},
        {"Longueur pour la d\xe9"
         "coupe de poly",
         F({1})},
        {"D\xe9"
         "coupe poly par nombre ou longueur",
         I({0})},
        {"Fusion facettes par ar\xeates virtuelles", I({1})},
        {"Fusion facettes cr\xe9"
         "er ar\xeates virtuelles",
         I({0})},
        {"Fusion facettes Tolerance", tol},
        {"Nombre de fichiers memorises", I({5})},
        {"Nombre de clicview", I({6})},
        {"Num\xe9ro du clicview courant", I({0})},
        {"Altitude du clicview courant", F({0})},
    };
    // A setting that was not stored compares as an empty vector and fails under its own name,
    // without stopping the rest of the table.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.bytes.b, Value(e.name));
    }
    // For these larger blocks only the size is checked. The lens table is six entries of 52 bytes,
    // 312 in all.
    EXPECT_EQ(364u, Value("Point de vue Pers").size());
    EXPECT_EQ(72u, Value("Match system").size());
    EXPECT_EQ(6u * 52, Value("Tableau des clicview").size());
    EXPECT_EQ(1u, Value("Dernier fichier 4").size()) << "an empty entry is an empty text";
    EXPECT_EQ(1u, Value("Internet Browser").size());
}

// Each bad value is planted before a single read, so one rejected value must not stop the others
// from being handled.
TEST_F(PrefsTest, ValuesThatCannotBeUsedKeepTheirDefaults)
{
    Set("Nombre de decimales", I({9}));                        // beyond 8 decimals
    Set("Pas de grille", F({1, NAN, 1}));                      // not a number
    // Two colours are 8 bytes where three need 12. The third colour is the one checked below, and
    // it must still be 4.
    Set("Couleur des axes", I({2, 3}));                        // one colour short
    Set("Intervalle enregistrement automatique (s)", I({0}));  // no period
    Set("Nombre maxi d'annulation", I({-5}));
    // The largest 32-bit signed number, far beyond any usable count. It must not be taken as a
    // size.
    Set("Nombre de 'zoomlevel' memorises", I({0x7FFFFFFF}));
    Set("Nombre de clicview", I({3}));
    // Three lenses need 156 bytes and only 104 are stored, so count and table are refused together
    // and the six default lenses remain. The current index 40 lies outside those six and falls
    // back to 0.
    Set("Tableau des clicview", Bytes().zeros(52 * 2));  // fewer lenses than counted
    Set("Num\xe9ro du clicview courant", I({40}));
    Set("Facteur de zoom avant", F({0}));
    Set("Node Style", I({2}));  // a good one among them
    Prefs_Read();
    EXPECT_EQ(8, iPrecision);
    EXPECT_EQ(1.0f, flGridStep[1]);
    EXPECT_EQ(4, iAxisColour[2]);
    EXPECT_EQ(15, iAutoSaveMinutes);
    EXPECT_EQ(100, iNbUndoMax);
    EXPECT_EQ(100, iNbZoomLevel);
    EXPECT_EQ(6, iNbClicView);
    EXPECT_EQ(0, iCurClicView);
    EXPECT_EQ(2.0f, flZoomInFactor);
    EXPECT_EQ(2, iNodeStyle);
}

TEST_F(PrefsTest, TheListsBesideTheSettings)
{
    // A count stored as 0 still gives a list of one entry.
    Set("Nombre de fichiers memorises", I({0}));
    // Both texts are stored, but the list of one entry takes only the first.
    SetText("Dernier fichier 0", "/home/a/plan.vmw");
    SetText("Dernier fichier 1", "/home/a/autre.vmw");
    Prefs_Read();
    ASSERT_EQ(1, iNbRecentFiles);
    EXPECT_STREQ("/home/a/plan.vmw", File_RecentEntry(0));

    // A longer list stored earlier loses its extra entries.
    Set("Nombre de fichiers memorises", I({4}));
    // Entries 0 and 1 are already in the store, so adding 2 and 3 makes the stored list a full
    // four.
    for (int i = 2; i < 4; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "Dernier fichier %i", i);
        SetText(name, "x");
    }
    // The list in memory shrinks to two while the store still holds four. Entry 1 is left unfilled
    // and must come back as an empty text.
    ASSERT_EQ(1, File_AllocRecentList(2));
    std::snprintf(File_RecentEntry(0), FILE_RECENT_SIZE, "/b.vmw");
    iNbClicView = 0;
    ClicView_SetDefaults();
    std::snprintf(pClicView[2].szName, sizeof pClicView[2].szName, "Grand angle");
    iCurClicView = 2;
    Prefs_Write(nullptr);
    // Empty here means the value is gone: an entry merely blanked would still hold its terminating
    // zero.
    EXPECT_TRUE(Value("Dernier fichier 2").empty());
    EXPECT_TRUE(Value("Dernier fichier 3").empty());

    // Lists and index are cleared in memory so that what the second read finds can only come from
    // the store.
    File_FreeRecentList();
    ClicView_FreeAll();
    iCurClicView = 0;
    Prefs_Read();
    ASSERT_EQ(2, iNbRecentFiles);
    EXPECT_STREQ("/b.vmw", File_RecentEntry(0));
    EXPECT_STREQ("", File_RecentEntry(1));
    ASSERT_EQ(6, iNbClicView);
    EXPECT_STREQ("Grand angle", pClicView[2].szName);
    EXPECT_EQ(2, iCurClicView);
}

// Each set of values is written, every setting then goes back to its
// default and takes the other set's value before the read: a setting that is
// not written, or not read, keeps the other value. The two sets hold both
// values of "start maximised".
TEST_F(PrefsTest, WrittenSettingsComeBack)
{
    struct Values {
        float azimuth, distance;
        int precision;
        float gridOrigin;
        int axisColour;
        int maximised;
        double mergeTolerance;
        const char* browser;
    };
    // The two sets differ in every field; with an equal pair, a setting that was skipped would go
    // unnoticed.
    const Values sets[] = {{33, 250, 3, -4.5f, 9, 0, 1e-6, "firefox"}, {71, 80, 5, 2.25f, 4, 1, 1e-4, "chromium"}};
    auto put = [](const Values& v) {
        povPers.flAzimuth = v.azimuth;
        povPers.flDistance = v.distance;
        iPrecision = v.precision;
        flGridOrigin[2] = v.gridOrigin;
        iAxisColour[0] = v.axisColour;
        bStartMaximised = v.maximised;
        dFacetMergeTolerance = v.mergeTolerance;
        std::snprintf(szBrowserCommand, sizeof szBrowserCommand, "%s", v.browser);
    };
    for (int written = 0; written < 2; written++) {
        const Values& w = sets[written];
        SCOPED_TRACE(w.maximised ? "start maximised" : "start in a window");
        // Each round has its own store, so the second cannot pass on values left by the first.
        Registry_UseStore(Path("store" + std::to_string(written) + ".reg").c_str());
        put(w);
        Prefs_Write(nullptr);

        Prefs_SetDefaults();
        // Round 0 puts set 1 in memory and round 1 puts set 0, so the read has to overwrite every
        // field.
        put(sets[1 - written]);
        Prefs_Read();
        // Exact comparison is right even for the floating-point fields, since the number's own
        // bits are stored and no text conversion rounds them.
        EXPECT_EQ(w.azimuth, povPers.flAzimuth);
        EXPECT_EQ(w.distance, povPers.flDistance);
        EXPECT_EQ(w.precision, iPrecision);
        EXPECT_EQ(w.gridOrigin, flGridOrigin[2]);
        EXPECT_EQ(w.axisColour, iAxisColour[0]);
        EXPECT_EQ(w.maximised, bStartMaximised);
        EXPECT_EQ(w.mergeTolerance, dFacetMergeTolerance);
        EXPECT_STREQ(w.browser, szBrowserCommand);
    }
}

// ---- the dialog ------------------------------------------------------------------------------

class PrefsDialogTest : public PrefsTest {
  protected:
    // A fatal failure here makes googletest skip the test body but still run TearDown. The
    // precision starts at 3 so that a change to 4 can be seen.
    void SetUp() override
    {
        PrefsTest::SetUp();
        ASSERT_EQ(1, Skarnel_Init());
        iPrecision = 3;
        ASSERT_EQ(1, Undo_Init());
    }
    void TearDown() override
    {
        // Undone in reverse order: the toolkit closes while the base fixture is still in place.
        Skarnel_Exit();
        PrefsTest::TearDown();
    }
    // Static, so script steps can call it without capturing the fixture.
    static void Type(HWND dlg, int id, const char* text) { SetDlgItemText(dlg, id, text); }
};

// Periods of 0 and 1000 are refused and leave the dialog open; 999 is accepted. An undo limit of 0
// is valid and means no undo at all.
TEST_F(PrefsDialogTest, TheAutosavePeriodAndTheUndoLimitAreChecked)
{
    std::vector<bool> open;
    coretest::DialogScript script;
    auto ok = [](HWND dlg) { coretest::Click(dlg, IDOK); };
    // Looks for the period field as well as the window, so the dialog must still have its
    // controls. The result is recorded and compared after the run.
    auto stillOpen = [&](HWND dlg) { open.push_back(IsWindow(dlg) && GetDlgItem(dlg, 304)); };
    script.steps = {
        [](HWND dlg) { Type(dlg, 304, "0"); },
        ok,
        stillOpen,
        [](HWND dlg) { Type(dlg, 304, "1000"); },
        ok,
        stillOpen,
        [](HWND dlg) {
            Type(dlg, 304, "999");
            Type(dlg, 1458, "0");
        },
        ok,
    };
    // The undo stack must exist beforehand, or finding it null afterwards would prove nothing.
    ASSERT_NE(nullptr, pUndo);
    script.Run([] {
        Prefs_Command();
        return 0;
    });
    EXPECT_EQ((std::vector<bool>{true, true}), open);
    EXPECT_EQ(999, iAutoSaveMinutes);
    EXPECT_EQ(0, iNbUndoMax);
    EXPECT_EQ(nullptr, pUndo) << "no undo: both stacks freed";
    EXPECT_EQ(nullptr, pRedo);
}

TEST_F(PrefsDialogTest, ThePrecisionFollowsItsArrows)
{
    std::string example;
    coretest::DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            // Setting the position does not stand in for a user's click, so the scroll message
            // that the arrows send is sent by hand as well. Its low word is the scroll code, its
            // high word the new position, and its last argument the arrow control.
            SendDlgItemMessage(dlg, 307, UDM_SETPOS, 0, MAKELONG(4, 0));
            SendMessage(dlg, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 4), LPARAM(GetDlgItem(dlg, 307)));
            // Read while the dialog is open, since its controls are gone once Run returns. Four
            // decimals give the example 1 / 10000.
            example = coretest::ItemText(dlg, 308);
        },
        [](HWND dlg) { coretest::Click(dlg, IDOK); },
    };
    script.Run([] {
        Prefs_Command();
        return 0;
    });
    EXPECT_EQ("1 / 10000 \xe8me", example);
    EXPECT_EQ(4, iPrecision);
}

TEST_F(PrefsDialogTest, CancelChangesNothing)
{
    coretest::DialogScript script;
    script.steps = {
        [](HWND dlg) {
            // 2 lies between the refused 0 and 1000, so finding 15 afterwards shows that Cancel
            // discarded it, not a range check.
            Type(dlg, 304, "2");
            coretest::Click(dlg, 321);
            coretest::Click(dlg, IDCANCEL);
        },
    };
    script.Run([] {
        Prefs_Command();
        return 0;
    });
    EXPECT_EQ(15, iAutoSaveMinutes);
    EXPECT_EQ(0, bPaintWithBitBlt);
}

TEST_F(PrefsDialogTest, UntickingTheAutosaveStopsItsTimer)
{
    hwndMain = CreateAutoSaveMain();
    ASSERT_NE(nullptr, hwndMain);
    // A modified document with content, a path and an armed one-minute timer: everything an
    // autosave needs, so that only the dialog can be the reason none happens.
    AddLayer(0, {{1, 1, 1}});
    bDocumentModified = 1;
    const std::string autosave = Path("auto.vmw");
    std::snprintf(szAutoSavePath, sizeof szAutoSavePath, "%s", autosave.c_str());
    iAutoSaveMinutes = 1;
    File_ArmAutoSaveTimer(hwndMain);

    coretest::DialogScript script;
    script.steps = {
        [](HWND dlg) { coretest::Click(dlg, 306); },
        [](HWND dlg) {
            // Checked in a step of its own, after the click has been handled.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 304)));
            coretest::Click(dlg, IDOK);
        },
    };
    script.Run([] {
        Prefs_Command();
        return 0;
    });
    EXPECT_EQ(0, bAutoSave);
    // Twenty minutes at a one-minute period would give a live timer many chances to fire.
    // DeleteFile then fails only if no file was written.
    Headless_RunFor(20 * 60000);
    EXPECT_FALSE(DeleteFile(autosave.c_str())) << "no autosave for the rest of the run";
}

}  // namespace
