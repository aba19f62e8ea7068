// The native document: a hand-built document read into the expected model,
// the conversions of older documents, damaged documents refused without a
// half-built model, and saves that fail leaving the previous file and
// saying why, refuse a read-only file and leave no temporary file behind,
// nor let one of a killed save outlive the next open or save.
#include <cmath>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/metrics.h"
#include "model/safefile.h"

#include "dimensions/cotation.h"
#include "dimensions/cotationbloc.h"

#include "shell/natif.h"

#include "tests/shell/document_fixture.h"

namespace {

using doctest::Bytes;

// ---- records written by hand from their layouts ---------------------------------------------

Bytes PovRecord(const char* name, int32_t viewKind, int32_t palette, int32_t nbLayer)
{
    Bytes r;
    r.i32(364).text(name, 40);
    r.f32(1).f32(2).f32(3);                   // target
    r.f32(500).f32(100);                      // screen distance, distance
    r.f32(45).f32(60).f32(0);                 // azimuth, elevation, roll
    r.zeros(12 + 16 * 4 + 16 + 4 + 32 + 36);  // eye, caches, lights, background
    r.f32(1).f32(0).f32(0);                   // zoom, pan
    r.i32(nbLayer).i32(0).i32(506).i32(viewKind).i32(0);
    r.zeros(48 + 16);  // light directions, material
    r.i32(324).i32(-1).i32(0).i32(0).i32(0).i32(0).i32(palette);
    EXPECT_EQ(364u, r.size());
    return r;
}

Bytes LayerRecord(int32_t num, const char* name, int32_t colour, uint32_t flags, float smoothing)
{
    Bytes r;
    r.i32(328).i32(num).text(name, 40).zeros(112);
    r.i32(colour).i32(2).i32(30).i32(1).i32(4);  // colour, screen and print width, line type, pen
    r.zeros(88).i32(int32_t(flags)).i32(0).i32(7).i32(9).zeros(12).f32(smoothing).zeros(28);
    EXPECT_EQ(328u, r.size());
    return r;
}

// The geometry of layer 3 as a Bloc in its file form: a triangle of segments.
Bytes Geometry()
{
    Bytes g;
    g.i32(1).i32(5);  // one section; the file form lists table slots
    g.i32(3).i32(3).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(2).f32(0);
    g.i32(2).i32(0).i32(1).i32(0).i32(1).i32(2).i32(0);
    g.i32(0).i32(0).i32(0);  // facets, objects, dimensions
    return g;
}

struct DocOptions {
    const char* version = "5.2";
    bool revl = true;
    int32_t revision = 2;
    int32_t combinaisonSize = 56;
    int32_t povKind = 1;
    int32_t currentLayer = 3;
    Bytes extra;  // chunks inserted after the header
};

Bytes Document(const DocOptions& o = DocOptions())
{
    Bytes d;
    d.chunk("VMXW", Bytes().text("Alice", 18).text(o.version, 20));
    if (o.revl)
        d.chunk("REVL", Bytes().i32(o.revision));
    d.raw(o.extra.b);
    d.chunk("GEOM", Geometry());

    Bytes lycb;
    lycb.i32(1);
    if (o.combinaisonSize == 56)
        lycb.i32(56).text("Tout", 40).i32(2).i32(0).i32(507);
    else
        lycb.i32(o.combinaisonSize).text("Tout", 40).i32(2).i32(0);
    lycb.i32(3).i32(7);
    d.chunk("LYCB", lycb);

    d.chunk("POVP", Bytes().i32(1).raw(PovRecord("Vue 1", o.povKind, 0, 1).b).i32(3));
    d.chunk("POVC", PovRecord("", 3, 1, 0));
    d.chunk("VARS", Bytes().i32(1).i32(52).text("Largeur", 40).f32(2.5f).i32(0));

    Bytes clut;
    clut.i32(2).i32(48).i32(0).text("Un", 40).i32(48).i32(0).text("Deux", 40);
    for (int k = 0; k < 256; k++)
        clut.raw({10, 20, 30, 0});
    for (int k = 0; k < 256; k++)
        clut.raw({uint8_t(k), 0, uint8_t(255 - k), 0});
    d.chunk("CLUT", clut);

    d.chunk("CVAR", Bytes().i32(3).i32(o.currentLayer).i32(505).i32(UNIT_M));
    d.chunk(
        "LYDT",
        Bytes().i32(2).raw(LayerRecord(3, "Murs", 12, 0x201, 0.5f).b).raw(LayerRecord(7, "Vide", 40, 0x2, 0.25f).b));
    Bytes style;
    style.i32(1).f32(100).f32(-50).zeros(14 * 4).i32(2).f32(0).i32(0).f32(0);
    d.chunk("LNS3", style);
    Bytes plan;
    plan.i32(1).i32(80).text("P1", 40);
    for (int k = 0; k < 9; k++)
        plan.f32(float(k));
    d.chunk("PLAN", plan);
    Bytes proj;
    proj.i32(1).i32(104).text("Pr", 40);
    for (int k = 0; k < 15; k++)
        proj.f32(float(k) / 2);
    d.chunk("PROJ", proj);
    d.chunk("CTSC", Bytes().f32(2));
    return d;
}

class NatifTest : public doctest::DocumentTest {
  protected:
    int ReadDocument(const Bytes& d)
    {
        const std::string path = Path("doc.vmw");
        Write(path, d.b);
        return Natif_Read(path.c_str());
    }
    static void ExpectOneEmptyLayer()
    {
        ASSERT_EQ(1, iNbLayer);
        EXPECT_EQ(0, pLayer[iFirstLayer]->iNum);
        EXPECT_EQ(0, pLayer[iFirstLayer]->iNbNode);
    }
};

TEST_F(NatifTest, HandBuiltDocumentReadsToTheExpectedModel)
{
    ASSERT_EQ(1, ReadDocument(Document()));

    const Layer* walls = Layer_GetPtr(3);
    ASSERT_NE(nullptr, walls);
    EXPECT_STREQ("Murs", walls->szName);
    ASSERT_EQ(3, walls->iNbNode);
    EXPECT_EQ(2.0f, walls->pNode[2].y);
    ASSERT_EQ(2, walls->iNbVector);
    EXPECT_EQ(1, walls->pVector[1].a);
    EXPECT_EQ(2, walls->pVector[1].b);
    EXPECT_EQ(12, walls->iColor);
    EXPECT_EQ(2, walls->iScreenWidth);
    EXPECT_EQ(30, walls->iPrintWidth);
    EXPECT_EQ(1, walls->iLineType);
    EXPECT_EQ(4, walls->iPenNumber);
    EXPECT_EQ(0x201u, walls->uFlags & 0x203u);
    EXPECT_EQ(7, walls->iTileX);
    EXPECT_EQ(9, walls->iTileY);
    EXPECT_FLOAT_EQ(0.5f, walls->flSmoothAngle);
    const Layer* empty = Layer_GetPtr(7);
    ASSERT_NE(nullptr, empty) << "a layer without nodes comes from its record alone";
    EXPECT_STREQ("Vide", empty->szName);
    EXPECT_EQ(pLayerCur, walls);

    EXPECT_EQ(3, iLastShow);
    EXPECT_EQ(505, iLayerMode);
    EXPECT_EQ(UNIT_M, iWorldUnitCode);
    ASSERT_EQ(1, iNbCombinaison);
    EXPECT_STREQ("Tout", pCombinaison[0].szName);
    EXPECT_EQ(507, pCombinaison[0].iLayerMode);
    ASSERT_EQ(2, pCombinaison[0].iNbLayer);
    EXPECT_EQ(7, pCombinaison[0].pLayerNum[1]);
    ASSERT_EQ(1, iNbPov);
    EXPECT_STREQ("Vue 1", pPov[0].szName);
    EXPECT_EQ(1, pPov[0].iViewKind);
    ASSERT_EQ(1, pPov[0].iNbLayer);
    EXPECT_EQ(3, pPov[0].pLayerList[0]);
    EXPECT_EQ(3, pCurPov->iViewKind);
    EXPECT_FLOAT_EQ(100, pCurPov->flDistance);

    ASSERT_EQ(3, iNbVar);
    EXPECT_STREQ("Largeur", pVar[2].szName);
    EXPECT_EQ(2.5f, pVar[2].flValue);
    EXPECT_EQ(VAR_SCOPE_MODEL, pVar[2].iScope);

    ASSERT_EQ(2, iNbPalette);
    EXPECT_STREQ("Deux", pPalette[1].szName);
    EXPECT_EQ(1, pCurPov->iPalette);
    EXPECT_EQ(5, peCurPalette[5].peRed) << "the palette the current view names is current";
    EXPECT_EQ(250, peCurPalette[5].peBlue);

    ASSERT_EQ(1, iNbLineStyle);
    EXPECT_EQ(2, pLineStyle[0].iNbLength);
    EXPECT_EQ(-50.0f, pLineStyle[0].flLength[1]);
    ASSERT_EQ(1, iNbPlan);
    EXPECT_STREQ("P1", pPlan[0].szName);
    EXPECT_EQ(8.0f, pPlan[0].flPoint[2][2]);
    ASSERT_EQ(1, iNbProj);
    EXPECT_EQ(7.0f, pProj[0].flDirEnd[2]);
    EXPECT_EQ(2.0f, flCotationViewScale);
    EXPECT_EQ(2, iCotationVersion);
}

TEST_F(NatifTest, OlderDocumentsAreBroughtUpToDate)
{
    struct Case {
        const char* name;
        DocOptions options;
        int32_t combinaisonMode, povKind, currentKind;
        uint32_t flags;
        float smoothing;  // of the layer stored with 0.25
    };
    auto with = [](auto set) {
        DocOptions o;
        set(o);
        return o;
    };
    const float kDefault = 1.3089969f;
    const Case cases[] = {
        {"current", DocOptions(), 507, 1, 3, 0, 0.25f},
        {"52-byte combinations", with([](DocOptions& o) { o.combinaisonSize = 52; }), 505, 1, 3, 0, 0.25f},
        {"combinations sized 0", with([](DocOptions& o) { o.combinaisonSize = 0; }), 505, 1, 3, 0, 0.25f},
        {"no REVL", with([](DocOptions& o) {
             o.revl = false;
             o.povKind = 3;
         }),
         507, 2, 2, 0, 0.25f},
        {"REVL 1", with([](DocOptions& o) {
             o.revision = 1;
             o.povKind = 7;
         }),
         507, 3, 2, 0, 0.25f},
        {"REVL 2", with([](DocOptions& o) { o.povKind = 3; }), 507, 3, 3, 0, 0.25f},
        {"5.01", with([](DocOptions& o) { o.version = "5.01"; }), 507, 1, 3, 0x180, kDefault},
        {"5.0108", with([](DocOptions& o) { o.version = "5.0108"; }), 507, 1, 3, 0x180, 0.25f},
        {"5.079", with([](DocOptions& o) { o.version = "5.079"; }), 507, 1, 3, 0x100, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File_New();
        ASSERT_EQ(1, ReadDocument(Document(c.options)));
        EXPECT_EQ(c.combinaisonMode, pCombinaison[0].iLayerMode);
        EXPECT_EQ(56, pCombinaison[0].iSize);
        EXPECT_EQ(c.povKind, pPov[0].iViewKind);
        EXPECT_EQ(c.currentKind, pCurPov->iViewKind);
        const Layer* empty = Layer_GetPtr(7);
        EXPECT_EQ(c.flags, empty->uFlags & 0x180u);
        EXPECT_FLOAT_EQ(c.smoothing, empty->flSmoothAngle);
    }
}

TEST_F(NatifTest, OldLineStylesAlternateDashesAndGaps)
{
    Bytes styles;
    for (int s = 0; s < 10; s++)
        styles.i32(10 * (s + 1)).i32(5).i32(2).i32(1).i32(0).i32(0).i32(s % 5);
    DocOptions old;
    old.extra.chunk("LNS2", styles);
    Bytes d = Document(old);
    // The document's own LNS3 follows: cut it off, with what comes after it.
    const std::vector<uint8_t> lns3 = {'L', 'N', 'S', '3'};
    d.b.erase(std::search(d.b.begin(), d.b.end(), lns3.begin(), lns3.end()), d.b.end());
    ASSERT_EQ(1, ReadDocument(d));
    ASSERT_EQ(10, iNbLineStyle);
    EXPECT_EQ(30.0f, pLineStyle[2].flLength[0]);
    EXPECT_EQ(-5.0f, pLineStyle[2].flLength[1]);
    EXPECT_EQ(2.0f, pLineStyle[2].flLength[2]);
    EXPECT_EQ(-1.0f, pLineStyle[2].flLength[3]);
    EXPECT_EQ(2, pLineStyle[2].iNbLength);
    EXPECT_EQ(4, pLineStyle[9].iNbLength);
}

TEST_F(NatifTest, ChunksItDoesNotKnowArePassedOver)
{
    DocOptions skipped;
    // A second header is one of them: its older version changes nothing.
    skipped.extra.chunk("ZZZZ", Bytes().i32(1).i32(2).i32(3)).chunk("VMXW", Bytes().text("B", 18).text("5.01", 20));
    ASSERT_EQ(1, ReadDocument(Document(skipped)));
    EXPECT_EQ(3, Layer_GetPtr(3)->iNbNode);
    EXPECT_FLOAT_EQ(0.25f, Layer_GetPtr(7)->flSmoothAngle);

    // One whose length runs past the end ends the document there.
    File_New();
    Bytes ended = Document();
    ended.raw({'Z', 'Z', 'Z', 'Z'}).i32(1000);
    ASSERT_EQ(1, ReadDocument(ended));
    EXPECT_EQ(0, Headless_MessageBoxCount());
}

TEST_F(NatifTest, DamagedDocumentsAreRefusedWithOneEmptyLayerLeft)
{
    const Bytes good = Document();
    struct Case {
        const char* name;
        Bytes doc;
        bool message;  // a damaged native document says so; another format is left to other readers
    };
    auto cut = [&](size_t n) {
        Bytes d;
        d.b.assign(good.b.begin(), good.b.begin() + n);
        return d;
    };
    auto header = [] { return Bytes().chunk("VMXW", Bytes().text("A", 18).text("5.2", 20)); };
    const size_t geomEnd = 8 + 38 + 8 + 4 + 8 + Geometry().size();
    std::vector<Case> cases;
    cases.push_back({"cut inside a payload", cut(geomEnd + 20), true});
    cases.push_back({"cut inside a tag", cut(geomEnd + 2), true});
    cases.push_back({"another format", Bytes().text("TEXTVMX1", 8).i32(0), false});
    // Refused without a word once.
    cases.push_back({"the current layer missing", Document([] {
                         DocOptions o;
                         o.currentLayer = 12;
                         return o;
                     }()),
                     true});
    const Bytes layerOne = LayerRecord(1, "x", 0, 0, 0), layerOutside = LayerRecord(5000, "x", 0, 0, 0);
    cases.push_back({"layer count beyond the chunk", header().chunk("LYDT", Bytes().i32(1000).raw(layerOne.b)), true});
    cases.push_back({"layer number out of range", header().chunk("LYDT", Bytes().i32(1).raw(layerOutside.b)), true});
    cases.push_back({"negative variable count", header().chunk("VARS", Bytes().i32(-1)), true});
    cases.push_back({"huge palette count", header().chunk("CLUT", Bytes().i32(0x7FFFFFFF)), true});
    cases.push_back({"view list beyond the chunk",
                     header().chunk("POVP", Bytes().i32(1).raw(PovRecord("v", 1, 0, 500).b).i32(1)), true});
    cases.push_back({"combination of an unknown size",
                     header().chunk("LYCB", Bytes().i32(1).i32(60).text("x", 40).i32(0).i32(0).i32(0).i32(0)), true});
    cases.push_back({"geometry longer than its chunk",
                     [] {
                         // The Bloc's last count lies after the chunk.
                         Bytes g = Geometry();
                         g.b.resize(g.b.size() - 4);
                         return Bytes().chunk("VMXW", Bytes()).chunk("GEOM", g).i32(0);
                     }(),
                     true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File_New();
        AddLayer(4, {{1, 1, 1}});
        const int boxes = Headless_MessageBoxCount();
        EXPECT_EQ(0, ReadDocument(c.doc));
        ExpectOneEmptyLayer();
        EXPECT_EQ(c.message ? boxes + 1 : boxes, Headless_MessageBoxCount());
    }
}

// A model with three layers, two saved views, three palettes, variables,
// planes and projections, saved, read back and saved again.
TEST_F(NatifTest, SaveOpenSaveGivesTheSameBytes)
{
    Layer* a = AddLayer(0, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 5}});
    Vector_Add(a, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(a, 1, 2, 0, nullptr, 0, 0);
    Facet_Add(a, 1, 7, 3, 0, 1, 2, 0, nullptr, 0, 0);
    Layer* b = AddLayer(2, {{-1, -2, -3}, {4, 5, 6}});
    Vector_Add(b, 0, 1, 0, nullptr, 0, 0);
    std::snprintf(b->szName, sizeof b->szName, "Toit");
    b->iColor = 33;
    Layer* c = AddLayer(9, {{0, 0, 1}});
    c->iTileX = 120;
    Layer_ChangeCur(b, 0);
    Pal_FreeAll();
    for (const char* name : {"Standard", "Gris", "Sable"})
        Pal_Append(Palette_EmptyPalette(), name, PAL_STORED_SIZE);
    Pal_ChangeCur(1, 0);
    for (const char* name : {"Face", "Dessus"}) {
        std::snprintf(pCurPov->szName, sizeof pCurPov->szName, "%s", name);
        ASSERT_EQ(1, Pov_AddCurrent(&iNbPov, &pPov));
        pCurPov->flAzimuth += 30;
    }
    Variable_Add("Hauteur", 2.5f, VAR_SCOPE_MODEL);
    Variable_Add("Largeur", 4.0f, VAR_SCOPE_MODEL);
    Variable_Add("Global", 1.0f, VAR_SCOPE_SYSTEM);
    Plan plan{80, "Sol", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    Plan_Add(&plan);
    Proj proj{104, "Ombre", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}, {1, 1, 0}};
    Proj_Add(&proj);
    Proj_Add(&proj);
    const int32_t shown[] = {0, 2};
    Combinaison_Add("Bas", shown, 2, 507);
    iLastShow = 2;
    Pov_Calcul(pCurPov, 0x2F);

    const std::string first = Path("first.vmw"), second = Path("second.vmw");
    ASSERT_EQ(1, Natif_Write(first.c_str(), 0));
    File_New();
    ASSERT_EQ(1, Natif_Read(first.c_str()));
    EXPECT_EQ(3, iNbLayer);
    EXPECT_EQ(2, iNbPov);
    EXPECT_EQ(5, iNbVar) << "the two built-in, the user's global and the document's two";
    EXPECT_EQ(1, Layer_GetPtr(0)->iNbFacet);
    ASSERT_EQ(1, Natif_Write(second.c_str(), 0));
    const std::vector<uint8_t> bytes = Read(first);
    EXPECT_GT(bytes.size(), 3000u);
    const std::vector<uint8_t> again = Read(second);
    ASSERT_EQ(bytes.size(), again.size());
    const auto differ = std::mismatch(bytes.begin(), bytes.end(), again.begin());
    EXPECT_TRUE(differ.first == bytes.end()) << "first difference at byte " << differ.first - bytes.begin();
    EXPECT_EQ((std::vector<std::string>{"first.vmw", "second.vmw"}), Files()) << "no temporary file stays";
}

// Every length unit, feet and inches among them, comes back from a save as
// it was, and the coordinates come back in it unconverted.
TEST_F(NatifTest, ADocumentReopensInTheUnitItWasSavedIn)
{
    struct KeepUnit {
        const int code = iWorldUnitCode;
        ~KeepUnit()
        {
            iWorldUnitCode = code;
            Metrics_CalculGlobales();
        }
    } keep;
    const std::string path = Path("unit.vmw");
    for (int unit = UNIT_MM; unit <= UNIT_FOOT; unit++) {
        SCOPED_TRACE(szWorldUnit[unit]);
        File_New();
        AddLayer(0, {{1.5f, -2.0f, 3.25f}});
        iWorldUnitCode = unit;
        Metrics_CalculGlobales();
        ASSERT_EQ(1, Natif_Write(path.c_str(), 0));

        File_New();
        iWorldUnitCode = unit == UNIT_CM ? UNIT_M : UNIT_CM;
        Metrics_CalculGlobales();
        ASSERT_EQ(1, Natif_Read(path.c_str()));
        EXPECT_STREQ(szWorldUnit[unit], szWorldUnit[iWorldUnitCode]);
        EXPECT_EQ(Metrics_CalculCurrentModelUnitToCm(unit), flCurrentModelUnitToCm);
        const Layer* layer = Layer_GetPtr(0);
        ASSERT_NE(nullptr, layer);
        ASSERT_EQ(1, layer->iNbNode);
        EXPECT_EQ(1.5f, layer->pNode[0].x);
        EXPECT_EQ(-2.0f, layer->pNode[0].y);
        EXPECT_EQ(3.25f, layer->pNode[0].z);
    }
}

TEST_F(NatifTest, AFailedSaveLeavesThePreviousFile)
{
    const std::string path = Path("plan.vmw");
    Write(path, {'o', 'l', 'd'});
    Layer* l = AddLayer(0, {});
    ASSERT_EQ(1, Node_AddNb(l, 20000));
    for (int i = 0; i < 20000; i++)
        l->pNode[l->iNbNode++] = Node{float(i), 0, 0, 0, 0, 0};

    // Writes past 64 KiB fail, as on a full disk.
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const int result = Natif_Write(path.c_str(), 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(0, result);
    EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), Read(path));
    EXPECT_EQ((std::vector<std::string>{"plan.vmw"}), Files());
    EXPECT_GE(Headless_MessageBoxCount(), 1) << "the failure is reported";

    ASSERT_EQ(1, Natif_Write(path.c_str(), 0));
    EXPECT_GT(Read(path).size(), 240000u);
}

// Mode 444 is Windows' read-only mark: the save was taken and the new file
// came out 644. It is refused now, naming the document, and a file that may
// be replaced keeps the permissions it had.
TEST_F(NatifTest, ReadOnlyDocumentIsRefusedAndAReplacedOneKeepsItsPermissions)
{
    AddLayer(0, {{1, 2, 3}});
    const std::string path = Path("plan.vmw");
    Write(path, {'o', 'l', 'd'});
    chmod(path.c_str(), 0444);
    EXPECT_EQ(0, Natif_Write(path.c_str(), 0));
    EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), Read(path));
    EXPECT_EQ((std::vector<std::string>{"plan.vmw"}), Files());
    ASSERT_EQ(1, Headless_MessageBoxCount());
    EXPECT_EQ(0u, std::string(Headless_MessageBoxText(0))
                      .rfind(path + "\nCe fichier n'a pas \xE9t\xE9 enregistr\xE9 : il est en lecture seule."))
        << Headless_MessageBoxText(0);

    chmod(path.c_str(), 0640);
    ASSERT_EQ(1, Natif_Write(path.c_str(), 0));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_GT(Read(path).size(), 3u);
}

// The box of a failed save named our source file and line ("Access is
// denied. (.../natif.cpp line 813)"): it names the document, says why and
// what to do, and leaves the source position to the log.
TEST_F(NatifTest, SaveFailureBoxNamesTheDocumentAndNotTheSource)
{
    AddLayer(0, {{1, 2, 3}});
    const std::string missing = Path("parti/plan.vmw");
    EXPECT_EQ(0, Natif_Write(missing.c_str(), 0));
    ASSERT_EQ(1, Headless_MessageBoxCount());
    const std::string text = Headless_MessageBoxText(0);
    EXPECT_EQ(missing + "\nCe fichier n'a pas \xE9t\xE9 enregistr\xE9 : son dossier n'existe pas."
                        "\nVous pouvez l'enregistrer ailleurs ou sous un autre nom avec \xAB Enregistrer sous... \xBB.",
              text);
    EXPECT_STREQ("Erreur d'acc\xE8s fichier", Headless_MessageBoxCaption(0));
    EXPECT_EQ(std::string::npos, text.find(".cpp"));
}

// A save killed half way left its temporary file for ever. The next save of
// the document, or the next start, sweeps those whose process is gone and
// leaves the one of a save under way in another process.
TEST_F(NatifTest, SaveKilledHalfWayLeavesNoTemporaryFileForEver)
{
    AddLayer(0, {{1, 2, 3}});
    const std::string path = Path("plan.vmw");
    ASSERT_EQ(1, Natif_Write(path.c_str(), 0));
    // A save started in another process, which stays in the middle of it.
    auto startSave = [&] {
        int pipes[2];
        EXPECT_EQ(0, pipe(pipes));
        const pid_t child = fork();
        if (child == 0) {
            SafeFile file;
            if (SafeFile_Open(&file, path.c_str())) {
                DWORD done = 0;
                WriteFile(file.handle, "half", 4, &done, nullptr);
            }
            const char ready = 1;
            if (write(pipes[1], &ready, 1) == 1)
                pause();
            _exit(0);
        }
        char ready = 0;
        EXPECT_EQ(1, read(pipes[0], &ready, 1));
        close(pipes[0]);
        close(pipes[1]);
        return child;
    };
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    const pid_t saving = startSave();
    const pid_t killed = startSave();
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    const std::string underWay = ".~plan.vmw." + std::to_string(saving) + "-0.tmp";
    const std::string stale = ".~plan.vmw." + std::to_string(killed) + "-0.tmp";
    ASSERT_EQ(sorted({stale, underWay, "plan.vmw"}), sorted(Files()));

    ASSERT_EQ(1, Natif_Write(path.c_str(), 0));
    EXPECT_EQ(sorted({underWay, "plan.vmw"}), sorted(Files()));

    // Start-up sweeps beside the recent documents.
    kill(saving, SIGKILL);
    waitpid(saving, nullptr, 0);
    std::snprintf(File_RecentEntry(0), FILE_RECENT_SIZE, "%s", path.c_str());
    File_RemoveStaleTemporaries();
    EXPECT_EQ((std::vector<std::string>{"plan.vmw"}), Files());
}

// After a save killed half way, its temporary file stayed through fresh
// starts that opened the document: only the next save of it swept. Opening
// sweeps too now; and neither takes the file of another running Velmora
// before that one has come to hold it.
TEST_F(NatifTest, OpeningOrSavingSweepsTheTemporariesOfDeadSavesOnly)
{
    AddLayer(0, {{1, 2, 3}});
    const std::string path = Path("plan.vmw");
    ASSERT_EQ(1, Natif_Write(path.c_str(), 0));
    struct Children {
        pid_t copy = 0, other = 0;
        ~Children()
        {
            for (pid_t p : {copy, other}) {
                if (p > 0) {
                    kill(p, SIGKILL);
                    waitpid(p, nullptr, 0);
                }
            }
        }
    } children;
    // Another run of this program, between making its file and holding it.
    const pid_t copy = children.copy = fork();
    if (copy == 0) {
        pause();
        _exit(0);
    }
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const char* sleeper[] = {"sleep", "60", nullptr};
    ASSERT_EQ(0, posix_spawnp(&children.other, "sleep", nullptr, nullptr, const_cast<char* const*>(sleeper), environ));
    const pid_t other = children.other;
    struct Writer {
        const char* who;
        pid_t pid;
        bool stays;
    };
    const Writer writers[] = {
        {"a process gone", dead, false},
        {"another program", other, false},
        {"an earlier process of our number", getpid(), false},  // we hold nothing of it
        {"another run of this program", copy, true},
    };
    auto temporary = [](const Writer& w) { return ".~plan.vmw." + std::to_string(w.pid) + "-7.tmp"; };
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "save");
        for (const Writer& w : writers)
            Write(Path(temporary(w)), {'h', 'a', 'l', 'f'});
        if (open)
            File_Open(-1, path.c_str());
        else
            ASSERT_EQ(1, Natif_Write(path.c_str(), 0));
        EXPECT_EQ(path, szDocPath);
        const std::vector<std::string> left = Files();
        for (const Writer& w : writers)
            EXPECT_EQ(w.stays, std::find(left.begin(), left.end(), temporary(w)) != left.end()) << w.who;
        EXPECT_EQ(0, Headless_MessageBoxCount());
    }
}

}  // namespace
