// The Boolean plug-in "booleen.dll" loaded as the host loads it: its records,
// its discovery by the host, the library entry that checks the version
// block, the measures (452) and the orientation, check and clean of a
// layer's facets (451) with the status-bar report.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/seltransform.h"
#include "model/undo.h"
#include "sdk/statusbar.h"

#include "shell/modelwiring.h"
#include "shell/plugin.h"
#include "shell/toolwiring.h"

#include "booleen/booleen.h"

#include "tests/model/core_fixture.h"
#include "tests/plugins/booleen_meshes.h"

using namespace booltest;

namespace {

// The cast goes through void* because a direct cast between two unrelated function pointer types
// draws a compiler warning. A null address stays null, so callers test the result after the
// conversion. Nothing checks F against the real export: it has to repeat the exported signature
// exactly, or the call is undefined.
template <class F> F EntryAs(FARPROC p) { return reinterpret_cast<F>(reinterpret_cast<void*>(p)); }

// Each test gets a loaded module, a window that catches the status prompt, a sink that records
// drawn lines, and layer 1 to work on. `status` and `lines` are static because the callbacks that
// fill them receive no fixture pointer; SetUp clears both so that one test's report cannot pass
// for the next one's.
class BoolPluginTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        module = LoadLibrary(VELMORA_PROGRAM_DIR "/booleen.dll");
        // A failed assertion here returns from SetUp at once and the test body is skipped, but
        // TearDown still runs. That is why TearDown tests `sinkSetter` and `module` before it uses
        // them.
        ASSERT_NE(module, nullptr) << GetLastError();
        WNDCLASS wc = {};
        wc.lpfnWndProc = StatusProc;
        wc.lpszClassName = "BoolTestStatus";
        RegisterClass(&wc);
        // The window's class has StatusProc as its procedure, so a STATUS_SETTEXT sent to
        // `hwndStatus` ends up in `status`.
        hwndStatus =
            CreateWindowEx(0, "BoolTestStatus", "", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
        status.clear();
        lines.clear();
        sinkSetter = EntryAs<void (*)(const BoolDrawSink*)>(GetProcAddress(module, "BoolDebug_SetSink"));
        ASSERT_NE(sinkSetter, nullptr);
        // kSink has static storage, so its address stays valid for as long as the module may draw
        // through it.
        sinkSetter(&kSink);
        layer = Layer_Create(1, 0);
    }
    void TearDown() override
    {
        // The sink is removed while the module is still loaded: `sinkSetter` points into the
        // module and may not be called after FreeLibrary.
        if (sinkSetter)
            sinkSetter(nullptr);
        DestroyWindow(hwndStatus);
        hwndStatus = nullptr;
        if (module)
            FreeLibrary(module);
        coretest::ModelTest::TearDown();
    }

    static LRESULT CALLBACK StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // Only the prompt part is kept. The text is copied while the message is being handled,
        // because the pointer in lParam belongs to the sender, and a later prompt replaces an
        // earlier one, so a test sees the last report.
        if (msg == STATUS_SETTEXT && wParam == STATUS_PROMPT)
            status = reinterpret_cast<const char*>(lParam);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Keeps the pen and drops both end points: tests can count the lines and check their pen, but
    // not where they run.
    static void RecordLine(int pen, const float*, const float*) { lines.push_back(pen); }

    // Calls the export directly, without the host's command path, and names the layer by its slot.
    // The assertion inside returns from this helper alone; the calling test records the failure
    // and goes on.
    void OrientMat(int check, int clean, int command)
    {
        auto orient = EntryAs<void (*)(int, int, int, int)>(GetProcAddress(module, "Booleen_OrientMat"));
        ASSERT_NE(orient, nullptr);
        orient(SlotOf(layer), check, clean, command);
    }
    // The old selection is dropped first, so the result holds the nodes 0 to iNbNode - 1 and
    // nothing left over from an earlier step.
    static void SelectAll(Layer* l)
    {
        Selection_Free(l);
        Selection_AddNodeNb(l, l->iNbNode);
        for (int i = 0; i < l->iNbNode; i++)
            Selection_AddNode(l, i, 1, 0, 0);
    }

    HMODULE module = nullptr;
    Layer* layer = nullptr;
    void (*sinkSetter)(const BoolDrawSink*) = nullptr;
    static inline std::string status;
    static inline std::vector<int> lines;
    static constexpr BoolDrawSink kSink = {RecordLine};
};

TEST_F(BoolPluginTest, RecordsOfTheThreeOperations)
{
    auto main = EntryAs<PluginMainEntry>(GetProcAddress(module, "MainEntryPoint"));
    ASSERT_NE(main, nullptr);
    // A null buffer with room for no record is how a caller asks for the size of the table.
    EXPECT_EQ(main(nullptr, 0), 3);
    // The 0xAB filling tells bytes that the plug-in set to zero from bytes that it never wrote.
    std::vector<unsigned char> buffer(5 * PLUGIN_RECORD_SIZE, 0xAB);
    EXPECT_EQ(main(buffer.data(), 2), 2);
    PluginRecord r;
    PluginRecord_Load(buffer.data() + PLUGIN_RECORD_SIZE, &r);
    EXPECT_STREQ(r.szEntryName, "Booleen_Contenance");
    PluginRecord_Load(buffer.data() + 2 * PLUGIN_RECORD_SIZE, &r);
    EXPECT_STRNE(r.szEntryName, "Booleen_Do") << "a buffer of two gets two";

    // Room for five still gives 3: the answer is the smaller of the room offered and the records
    // there are, as 2 was for a room of two.
    EXPECT_EQ(main(buffer.data(), 5), 3);
    const char* names[] = {"Booleen_OrientMat", "Booleen_Contenance", "Booleen_Do"};
    const int ids[] = {451, 452, 453};
    for (int i = 0; i < 3; i++) {
        PluginRecord_Load(buffer.data() + i * PLUGIN_RECORD_SIZE, &r);
        EXPECT_STREQ(r.szEntryName, names[i]);
        EXPECT_EQ(r.iKind, ids[i]);
        EXPECT_STREQ(r.szDescription, "");
        EXPECT_STREQ(r.szExtension, "");
        EXPECT_EQ(buffer[size_t(i) * PLUGIN_RECORD_SIZE], 0) << "host fields left zero";
    }
}

TEST_F(BoolPluginTest, HostDiscoveryBindsTheOperations)
{
    ASSERT_EQ(Init_LoadPlugInsFrom(VELMORA_PROGRAM_DIR), 1);
    for (int id : {451, 452, 453}) {
        const PluginRecord* r = PlugIn_FindOperation(id);
        ASSERT_NE(r, nullptr) << id;
        EXPECT_NE(r->pEntry, nullptr);
        // The address is looked up again through the record's own module handle, not the fixture's
        // `module`, so this checks the binding that the host made for itself.
        EXPECT_EQ(r->pEntry, GetProcAddress(r->hModule, r->szEntryName));
    }
    Init_FreePlugIns();
}

TEST_F(BoolPluginTest, MeasuresOfAClosedAndAnOpenObject)
{
    auto measure = EntryAs<PluginMeasureProc>(GetProcAddress(module, "Booleen_Contenance"));
    ASSERT_NE(measure, nullptr);
    // The box measures 2 by 3 by 4, so its volume is 24, the side of the cube of equal volume is
    // about 2.884, and the centre is halfway between the corners: (1 + 3) / 2 = 2, (1 + 4) / 2 =
    // 2.5, (1 + 5) / 2 = 3.
    const int box = AddSolid(layer, Box({1, 1, 1}, {3, 4, 5}));
    float volume = 0, side = 0, centre[3] = {};
    ASSERT_EQ(measure(SlotOf(layer), box, &volume, &side, centre), 1);
    EXPECT_NEAR(volume, 24, 1e-5);
    EXPECT_NEAR(side, std::cbrt(24.0), 1e-5);
    EXPECT_NEAR(centre[0], 2, 1e-6);
    EXPECT_NEAR(centre[1], 2.5, 1e-6);
    EXPECT_NEAR(centre[2], 3, 1e-6);
    EXPECT_EQ(layer->iNbSelection, 8) << "the measured object's nodes stay selected";

    Mesh open = UnitCube();
    open.facets.pop_back();
    const int bad = AddSolid(layer, open.Translate(10, 0, 0));
    // The count before the call is also the index of the next box, which is how the text and
    // caption are fetched below.
    const int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(measure(SlotOf(layer), bad, &volume, &side, centre), 0);
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_STREQ(Headless_MessageBoxText(boxes), "objet A non clos");
    // The literal is cut after \xE9 because a hex escape swallows all hex digits that follow it,
    // and the next letter is an e.
    EXPECT_STREQ(Headless_MessageBoxCaption(boxes), "Erreur sur op\xE9ration bool\xE9"
                                                    "enne");
}

// Reversing the vertex order turns the facet's normal but keeps its edges: the cube stays closed
// and is merely inconsistently oriented, with one facet for the command to turn back.
Mesh CubeWithReversedFacet()
{
    Mesh m = UnitCube();
    std::reverse(m.facets[2].begin(), m.facets[2].end());
    return m;
}

// Taking one facet away leaves four edges that belong to a single facet, which is what makes the
// object open.
Mesh OpenCube()
{
    Mesh m = UnitCube();
    m.facets.pop_back();
    return m;
}

TEST_F(BoolPluginTest, OrientationCheckAndReport)
{
    // The program's texts are Windows-1252.
    const std::string orient = "Orientation automatique des normales", check = "V\xE9rifier un objet";
    const std::string closed = "Objet ferm\xE9", turned = "Facette(s) invers\xE9"
                                                          "e(s)";
    // `view` decides the length of the report: the perspective view gets a bare OK, the top view
    // the full line. `turned` counts the facets whose vertex order changes, `newObjects` the
    // objects that the command makes out of the parts.
    struct Case {
        const char* name;
        Mesh mesh;
        int view;
        int command;
        std::string report;
        int turned;
        int newObjects;
    };
    // In the last case the second cube is moved by (1, 1, 0), so after welding the two share one
    // vertical edge used by four facets. No orientation can suit that edge, hence the bad
    // orientation and the open object, although two parts are still counted.
    const std::vector<Case> cases = {
        {"closed cube, perspective", UnitCube(), VIEW_PERSPECTIVE, 489, orient + " : OK", 0, 0},
        {"closed cube, top view", UnitCube(), VIEW_TOP, 489,
         orient + " : Orientation bonne  /  " + closed + "  /  1 parties  /  0 " + turned, 0, 0},
        {"one facet reversed", CubeWithReversedFacet(), VIEW_TOP, 489,
         orient + " : Orientation bonne  /  " + closed + "  /  1 parties  /  1 " + turned, 1, 0},
        {"cube without its top", OpenCube(), VIEW_TOP, 489,
         orient + " : Orientation bonne  /  Objet ouvert  /  1 parties  /  0 " + turned, 0, 0},
        {"two separate cubes, checked", Merge(UnitCube(), UnitCube().Translate(3, 0, 0)), VIEW_TOP, 490,
         check + " : Orientation bonne  /  " + closed + "  /  2 parties  /  0 " + turned, 0, 2},
        {"two cubes on one edge", Merge(UnitCube(), UnitCube().Translate(1, 1, 0)).Welded(), VIEW_TOP, 489,
         orient + " : Orientation mauvaise  /  Objet ouvert  /  2 parties  /  0 " + turned, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer_DeleteAll();
        // The old layer went with Layer_DeleteAll, so the pointer must be taken anew before
        // anything uses it.
        layer = Layer_Create(1, 0);
        AddSolid(layer, c.mesh);
        Object_Delete(layer, 0);  // the parts are no objects yet
        const Mesh before = FromLayer(layer);
        SelectAll(layer);
        iLastShow = c.view;
        status.clear();
        // The flags follow from the command: 489 gives check 0 and clean 0, 490 gives check 1 and
        // clean 0, and 491 would give 1 and 1.
        OrientMat(c.command == 489 ? 0 : 1, c.command == 491 ? 1 : 0, c.command);
        EXPECT_EQ(status, c.report);
        const Mesh after = FromLayer(layer);
        int turned = 0;
        // Facets are compared index by index, vertex order included, so a turned facet shows as
        // different. This relies on the command keeping the number and order of the facets.
        for (size_t f = 0; f < before.facets.size(); f++)
            turned += before.facets[f] != after.facets[f];
        EXPECT_EQ(turned, c.turned);
        EXPECT_EQ(layer->iNbObject, c.newObjects);
        for (int o = 0; o < layer->iNbObject; o++)
            EXPECT_EQ(std::string(layer->pObject[o].szName).substr(0, 3), "CNX");
    }
}

TEST_F(BoolPluginTest, OpenEdgesAreDrawnInAFreeView)
{
    AddSolid(layer, OpenCube());
    SelectAll(layer);
    iLastShow = VIEW_PERSPECTIVE;
    OrientMat(0, 0, 489);
    EXPECT_EQ(lines.size(), 4u) << "the four edges around the missing top";
    for (int pen : lines)
        EXPECT_EQ(pen, BOOL_PEN_WIDE);
}

TEST_F(BoolPluginTest, OnlyFacetsOfSelectedNodesAreOriented)
{
    AddSolid(layer, CubeWithReversedFacet());
    const Mesh before = FromLayer(layer);
    // Leave one node of the reversed facet out of the selection.
    SelectAll(layer);
    // One missing corner is enough: the reversed facet is then no longer wholly selected, and the
    // command must pass it over even though it is wrong.
    const int left = before.facets[2][0];
    Selection_Free(layer);
    for (int i = 0; i < layer->iNbNode; i++)
        if (i != left)
            Selection_AddNode(layer, i, 0, 0, 0);
    iLastShow = VIEW_TOP;
    OrientMat(0, 0, 489);
    EXPECT_EQ(FromLayer(layer).facets[2], before.facets[2]) << "a facet with a node outside is left as it is";
}

TEST_F(BoolPluginTest, HostCommandReachesTheOrientationOfTheDiscoveredPlugin)
{
    AddSolid(layer, CubeWithReversedFacet());
    const Mesh before = FromLayer(layer);
    // Makes sure that the model is faulty to begin with; otherwise the last check would pass
    // without anything having been turned.
    ASSERT_NE(ManifoldFault(before), "");
    SelectAll(layer);
    iLastShow = VIEW_TOP;
    Selection_OrientMat(489);
    EXPECT_EQ(FromLayer(layer).facets, before.facets) << "no plug-in found yet: nothing happens";

    ASSERT_EQ(Init_LoadPlugInsFrom(VELMORA_PROGRAM_DIR), 1);
    // Connecting comes after the plug-ins are loaded, and the same host command that did nothing
    // above now reaches the discovered operation.
    Init_ConnectModel();
    Init_ConnectTools();
    Selection_OrientMat(489);
    EXPECT_EQ(ManifoldFault(FromLayer(layer)), "") << "the reversed facet is turned back";
    Init_FreePlugIns();
}

TEST_F(BoolPluginTest, CheckMakesNoObjectsPastFortyParts)
{
    // The cubes are one unit wide and start three units apart, the last spanning 120 to 121 in x,
    // so none touch and the count is 41, one past the limit. The report must still give the true
    // number.
    Mesh many;
    for (int i = 0; i < 41; i++)
        many = Merge(many, Box({3.0 * i, 0, 0}, {3.0 * i + 1, 1, 1}));
    AddSolid(layer, many);
    Object_Delete(layer, 0);
    SelectAll(layer);
    iLastShow = VIEW_TOP;
    OrientMat(1, 0, 490);
    EXPECT_EQ(layer->iNbObject, 0);
    EXPECT_NE(status.find("41 parties"), std::string::npos) << status;
}

// ---- the Boolean operation (453) through its dialog -------------------------------------------

class BoolDoTest : public BoolPluginTest {
  protected:
    using DoProc = int (*)(int, int, int, int, int, int);
    // Both objects lie on the same layer, so its slot is passed twice, and the command is 492 +
    // op, as the host numbers them. The steps must be pushed before this call, because they answer
    // the dialog that opens while the operation runs. The null check is an EXPECT since an ASSERT
    // cannot be used in a function that returns a value.
    int Do(int op, int objectA, int objectB, coretest::DialogScript& script)
    {
        auto doOp = EntryAs<DoProc>(GetProcAddress(module, "Booleen_Do"));
        EXPECT_NE(doOp, nullptr);
        const int slot = SlotOf(layer);
        return script.Run([&] { return doOp(op, slot, objectA, slot, objectB, 492 + op); });
    }
    static std::function<void(HWND)> Press(int id)
    {
        return [id](HWND dlg) { PostMessage(dlg, WM_COMMAND, id, 0); };
    }
};

TEST_F(BoolDoTest, UnionGoesIntoTheProposedNewLayer)
{
    const int a = AddSolid(layer, UnitCube()), b = AddSolid(layer, UnitCube().Translate(0.5, 0.5, 0.5));
    coretest::DialogScript script;
    std::string proposed, nameA;
    // Control 1002 holds the destination layer's number and 1003 the name of object A. Both texts
    // are copied inside the step, as the dialog is gone once the run returns.
    script.steps.push_back([&](HWND dlg) {
        proposed = coretest::ItemText(dlg, 1002);
        nameA = coretest::ItemText(dlg, 1003);
        EXPECT_EQ(IsDlgButtonChecked(dlg, 1000), BST_UNCHECKED) << "a closed object is not open";
        EXPECT_EQ(IsDlgButtonChecked(dlg, 1005), BST_CHECKED) << "optimise is on at first";
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(Do(0, a, b, script), 1);
    // The solids are on layer 1, which leaves 0 free.
    EXPECT_EQ(proposed, "0") << "the smallest unused layer number";
    EXPECT_EQ(nameA, layer->pObject[a].szName);
    Layer* result = Layer_GetPtr(0);
    ASSERT_NE(result, nullptr);
    const Mesh m = FromLayer(result);
    EXPECT_EQ(ManifoldFault(m), "");
    // Two unit cubes less their common part: 1 + 1 - 0.5 * 0.5 * 0.5 = 1.875.
    EXPECT_NEAR(Volume(m), 1.875, 1e-5);
    ASSERT_EQ(result->iNbObject, 1);
    EXPECT_EQ(std::string(result->pObject[0].szName).substr(0, 4), "BOOL");
    EXPECT_EQ(pLayerCur, result) << "the result's layer becomes current";
    EXPECT_EQ(result->iNbSelection, result->iNbNode) << "the result's nodes are selected";
}

TEST_F(BoolDoTest, CancelAndALockedDestinationChangeNothing)
{
    const int a = AddSolid(layer, UnitCube()), b = AddSolid(layer, UnitCube().Translate(0.5, 0.5, 0.5));
    Layer* locked = Layer_Create(7, 0);
    locked->uFlags |= LAYER_LOCKED_FOREVER;
    const int beeps = Headless_BeepCount();
    coretest::DialogScript script;
    script.steps.push_back([](HWND dlg) {
        SetDlgItemText(dlg, 1002, "7");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    // The second step runs on the dialog that refused the OK; cancelling it then ends the
    // operation with 0.
    script.steps.push_back([&](HWND dlg) {
        EXPECT_TRUE(IsWindow(dlg)) << "a locked destination keeps the dialog open";
        EXPECT_EQ(Headless_BeepCount(), beeps + 1);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    // Counted after layer 7 was made, so the comparison catches a layer created by the refused
    // attempt.
    const int layers = iNbLayer;
    EXPECT_EQ(Do(0, a, b, script), 0);
    EXPECT_EQ(iNbLayer, layers);
    EXPECT_EQ(locked->iNbNode, 0);
}

TEST_F(BoolDoTest, OpenObjectIsOfferedAsOpenAndRefusedWhenNot)
{
    Mesh open = UnitCube();
    open.facets.pop_back();
    // The open cube lies wholly inside the large box and the surfaces never cross, so the refusal
    // can only come from the check for closed objects.
    const int a = AddSolid(layer, open.Translate(0.25, 0.25, 0.25)), b = AddSolid(layer, Box({-1, -1, -1}, {2, 2, 2}));
    coretest::DialogScript script;
    script.steps.push_back([](HWND dlg) {
        EXPECT_EQ(IsDlgButtonChecked(dlg, 1000), BST_CHECKED) << "object A was found open";
        EXPECT_EQ(IsDlgButtonChecked(dlg, 1001), BST_UNCHECKED);
        coretest::Click(dlg, 1000);  // the user says it is closed
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    lines.clear();
    const int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(Do(1, a, b, script), 0);
    ASSERT_GT(Headless_MessageBoxCount(), boxes);
    EXPECT_STREQ(Headless_MessageBoxText(Headless_MessageBoxCount() - 1), "objet A non clos");
    EXPECT_FALSE(lines.empty()) << "its open edges were shown";
}

TEST_F(BoolDoTest, OperationsOfTheHostsCommands)
{
    // Commands 492 to 498 give BoolOp 0 to 6: closed results by their
    // volume, the envelopes by the first cube's surface they keep, the
    // profile by its segments alone.
    struct Case {
        int op;
        bool closed;
        double measure;  // volume, or facet count, or segment count
    };
    // Ops 0 to 2 give 1.875, 0.125 and 0.875; op 6 keeps what belongs to one cube alone, 2 * (1 -
    // 0.125) = 1.75. Three faces of the first cube are cut by the second: outside it remain three
    // whole faces and three notched ones, 6 facets, and inside it three small squares, 3 facets.
    const Case cases[] = {{0, true, 1.875}, {1, true, 0.125}, {2, true, 0.875}, {3, false, 6},
                          {4, false, 3},    {5, false, 0},    {6, true, 1.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        Layer_DeleteAll();
        layer = Layer_Create(1, 0);
        const int a = AddSolid(layer, UnitCube()), b = AddSolid(layer, UnitCube().Translate(0.5, 0.5, 0.5));
        coretest::DialogScript script;
        script.steps.push_back([](HWND dlg) {
            SetDlgItemText(dlg, 1002, "20");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(Do(c.op, a, b, script), 1);
        const Layer* out = Layer_GetPtr(20);
        ASSERT_NE(out, nullptr);
        const Mesh m = FromLayer(out);
        if (c.closed) {
            EXPECT_EQ(ManifoldFault(m), "");
            EXPECT_NEAR(Volume(m), c.measure, 1e-5);
        } else if (c.op == 5) {
            EXPECT_TRUE(m.facets.empty());
            EXPECT_GT(out->iNbVector, 0) << "the intersection curve as segments";
        } else {
            // An envelope is a piece of surface with a border, so here a manifold fault is the
            // right outcome.
            EXPECT_NE(ManifoldFault(m), "");
            EXPECT_EQ(double(m.facets.size()), c.measure);
        }
    }
}

TEST_F(BoolDoTest, ResultInANewLayerIsUndoneInOneStep)
{
    // The number of steps is set before Undo_Init; the memory limit of 1 << 30 bytes is one
    // gibibyte, far more than these small solids need.
    iNbUndoMax = 100;
    ASSERT_EQ(Undo_Init(), 1);
    iUndoMemoryMax = int64_t(1) << 30;
    const int a = AddSolid(layer, UnitCube()), b = AddSolid(layer, UnitCube().Translate(0.5, 0.5, 0.5));
    coretest::DialogScript script;
    script.steps.push_back([](HWND dlg) {
        SetDlgItemText(dlg, 1002, "30");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(Do(1, a, b, script), 1);
    ASSERT_NE(Layer_GetPtr(30), nullptr);
    // A single call has to remove the whole result, layer included; if the operation had spread
    // over several undo groups, layer 30 would survive.
    Undo_UndoGroup(0);
    EXPECT_EQ(Layer_GetPtr(30), nullptr) << "undo takes the created layer away";
    Undo_Free();
}

TEST_F(BoolPluginTest, CleanRemovesTheSmallerOfTwoTouchingParts)
{
    // A cube and a prism of five facets outside it along one of its edges:
    // that edge is used by four facets, and the clean keeps the larger part.
    const Mesh prism = FromOutward({{4, 4, 0}, {5, 4, 0}, {4, 5, 0}, {4, 4, 4}, {5, 4, 4}, {4, 5, 4}},
                                   {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {0, 3, 5, 2}, {1, 2, 5, 4}});
    // The shared edge runs from (4, 4, 0) to (4, 4, 4), and welding is what makes both solids use
    // the same two nodes. The box has 6 facets and a volume of 64, the prism 5 facets and a volume
    // of 2, so an untouched model would show 11 facets and 66.
    AddSolid(layer, Merge(Box({0, 0, 0}, {4, 4, 4}), prism).Welded());
    Object_Delete(layer, 0);
    SelectAll(layer);
    iLastShow = VIEW_TOP;
    OrientMat(1, 1, 491);
    const Mesh after = FromLayer(layer);
    EXPECT_EQ(after.facets.size(), 6u);
    EXPECT_NEAR(Volume(after), 64, 1e-4);
}

}  // namespace
