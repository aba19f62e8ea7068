// The object tools on the operation plug-ins: the Boolean operations chosen
// as a user does, through the real Boolean library, what the host passes to
// the operations, and the volume measure with its cube.
#include <cmath>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/layer.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"
#include "sdk/statusbar.h"

#include "views/draw.h"

#include "tools/objtools.h"

#include "shell/command.h"
#include "shell/main.h"
#include "shell/plugin.h"

#include "tests/plugins/booleen_meshes.h"
#include "tests/support/tool_fixture.h"

namespace {

using namespace booltest;

// The calls an operation received.
struct Call {
    // The arguments in the order of the operation's parameters: six for a Boolean operation, two
    // for a measure.
    std::vector<int> args;
};
// The fake operations are plain functions that know no test object, so they record into this
// global. SetUp empties it for each test.
std::vector<Call> calls;
float measuredVolume = 8.0f;
float measuredCentre[3] = {1.0f, 2.0f, 3.0f};

// Reports success without building anything, so a test sees just what the host sent.
int FakeBoolean(int op, int slotA, int objectA, int slotB, int objectB, int command)
{
    calls.push_back({{op, slotA, objectA, slotB, objectB, command}});
    return 1;
}
// Records only the slot and the object. The results go back through the pointers, from values that
// make the expected cube easy to work out.
int FakeMeasure(int slot, int object, float* volume, float* second, float* centre)
{
    calls.push_back({{slot, object}});
    *volume = measuredVolume;
    *second = 0.0f;
    for (int i = 0; i < 3; i++)
        centre[i] = measuredCentre[i];
    return 1;
}

PluginRecord fakeRecords[2];
// Stands in for the search among loaded plug-ins: the first record of the wanted kind, or null
// when there is none.
const PluginRecord* FakeFinder(int operation)
{
    for (PluginRecord& r : fakeRecords)
        if (r.iKind == operation)
            return &r;
    return nullptr;
}

// Adds a status window whose prompt text lands in `status`, and a way to put fake operations in
// place of the plug-ins. Tests either load the real library or call UseFakeOperations() before
// running a command.
class ObjectToolTest : public vtest::ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        calls.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = StatusProc;
        wc.lpszClassName = "VTestObjStatus";
        RegisterClass(&wc);
        hwndStatus =
            CreateWindowEx(0, "VTestObjStatus", "", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
        status.clear();
    }
    void TearDown() override
    {
        DestroyWindow(hwndStatus);
        // The program's global is cleared as well, so that nothing writes to the destroyed window.
        hwndStatus = nullptr;
        Init_FreePlugIns();
        ToolTest::TearDown();
    }
    static void UseFakeOperations()
    {
        fakeRecords[0] = PluginRecord{};
        fakeRecords[0].iKind = PLUGIN_OP_BOOLEAN;
        // Going through void* drops the function's type, so whoever calls pEntry has to convert it
        // back to the operation's exact signature.
        fakeRecords[0].pEntry = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeBoolean));
        fakeRecords[1] = PluginRecord{};
        fakeRecords[1].iKind = PLUGIN_OP_MEASURE;
        fakeRecords[1].pEntry = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeMeasure));
        ObjectTools_SetOperationFinder(FakeFinder);
    }
    static LRESULT CALLBACK StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // The text is copied at once, as the sender's pointer need not last beyond the message.
        if (msg == STATUS_SETTEXT && wParam == STATUS_PROMPT)
            status = reinterpret_cast<const char*>(lParam);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Answers OK to the first dialog that opens while `act` runs.
    template <typename Act> void AnsweringOk(Act act)
    {
        // `act` doesn't return while a dialog it opened is waiting, so the answer has to come from
        // the idle hook. The main window and windows without an OK button are passed over.
        Headless_SetIdleHook(
            [](void*) {
                HWND dlg = GetActiveWindow();
                if (dlg && dlg != hwndMain && GetDlgItem(dlg, IDOK))
                    PostMessage(dlg, WM_COMMAND, IDOK, 0);
            },
            nullptr);
        act();
        // Removed straight away, or later dialogs would be answered too.
        Headless_SetIdleHook(nullptr, nullptr);
    }
    // A solid put into the layer and projected, so that clicks find its nodes.
    static void Solid(Layer* layer, const Mesh& m, const char* name)
    {
        AddSolid(layer, m, name);
        Model_Calcul(5, &rectDrawWin);
    }
    // Static because the window procedure has no test object to store into.
    static inline std::string status;
};

TEST_F(ObjectToolTest, UnionOfTwoCubesPickedByClicksGoesIntoANewLayerAndUndoTakesItBack)
{
    ASSERT_EQ(Init_LoadPlugInsFrom(VELMORA_PROGRAM_DIR), 1);
    ASSERT_NE(PlugIn_FindOperation(PLUGIN_OP_BOOLEAN), nullptr) << "booleen.dll is built beside the program";
    Solid(layer0, UnitCube(), "A");
    Solid(layer0, UnitCube().Translate(0.5, 0.5, 0.5), "B");
    const int layers = iNbLayer;

    Command(CMD_BOOLEAN_UNION);
    ASSERT_EQ(bToolRunning, 1);
    Click(0, 0);                              // a node of A only
    AnsweringOk([&] { Click(1.5f, 1.5f); });  // a node of B only
    ASSERT_EQ(iNbLayer, layers + 1);
    // The result's layer becomes the current one, which is how it is found here.
    Layer* result = pLayerCur;
    ASSERT_NE(result, layer0);
    const Mesh m = FromLayer(result);
    EXPECT_EQ(ManifoldFault(m), "");
    // The cubes overlap in a cube of side 0.5, whose volume is 0.125, so the union measures 1 + 1
    // - 0.125 = 1.875.
    EXPECT_NEAR(Volume(m), 1.875, 1e-5);
    EXPECT_EQ(layer0->iNbObject, 2) << "the operands stay";

    Command(CMD_TOOL_END);
    EXPECT_EQ(bToolRunning, 0);
    Command(CMD_UNDO);  // "Annuler"
    EXPECT_EQ(iNbLayer, layers);
    EXPECT_EQ(layer0->iNbObject, 2);
}

TEST_F(ObjectToolTest, EachBooleanCommandSendsItsOperationTheTwoObjectsAndItself)
{
    UseFakeOperations();
    Solid(layer0, UnitCube(), "A");
    Layer* other = Layer_Create(3, 0);
    // The second layer has to be shown, and selection across layers switched on, for the second
    // click to reach B.
    other->uFlags |= LAYER_SHOWN;
    Solid(other, UnitCube().Translate(3, 3, 0), "B");
    bSelectInterLayer = 1;
    // With this set the tool ends by itself after one operation, as checked at the end of each
    // turn.
    bInteractiveShot = 1;
    for (int command = 492; command <= 498; command++) {
        SCOPED_TRACE(command);
        calls.clear();
        Command(command);
        Click(0, 0);
        Click(3, 3);
        ASSERT_EQ(calls.size(), 1u);
        // The operation code is the command's distance from 492, so 494 sends 2. Each object is
        // number 0 in its own layer, which leaves the slots to tell them apart.
        const std::vector<int> expected = {command - 492, SlotOf(layer0), 0, SlotOf(other), 0, command};
        EXPECT_EQ(calls[0].args, expected);
        EXPECT_EQ(bToolRunning, 0);
    }
}

TEST_F(ObjectToolTest, BooleanCommandsNeedTwoObjectsTheSelectionCanReach)
{
    UseFakeOperations();
    Solid(layer0, UnitCube(), "A");
    Layer* other = Layer_Create(3, 0);
    Solid(other, UnitCube().Translate(3, 3, 0), "B");
    struct Case {
        int interLayer;
        bool secondInCurrent;
        bool enabled;
    } cases[] = {{0, false, false}, {1, false, true}, {0, true, true}};
    // The cases build on each other: the third adds C to the current layer and nothing removes it,
    // so a case that needs a single object there must come earlier.
    for (const Case& c : cases) {
        if (c.secondInCurrent)
            Solid(layer0, UnitCube().Translate(5, 5, 0), "C");
        bSelectInterLayer = c.interLayer;
        EXPECT_EQ(!(Command_Dispatch(nullptr, CMD_BOOLEAN_ENVELOPE_SUBTRACTION, 0, 0, 0, 0) & CMD_DISABLED), c.enabled)
            << c.interLayer << c.secondInCurrent;
    }
    Layer_DeleteAll();
    EXPECT_NE(Command_Dispatch(nullptr, CMD_MEASURE_VOLUME, 0, 0, 0, 0) & CMD_DISABLED, 0) << "no object to measure";
}

TEST_F(ObjectToolTest, AClickOffAnyObjectOrNoOperationEndsWithoutACall)
{
    Solid(layer0, UnitCube(), "A");
    Solid(layer0, UnitCube().Translate(3, 3, 0), "B");
    bInteractiveShot = 1;
    ObjectTools_SetOperationFinder(FakeFinder);
    // The finder stays installed, but the emptied records hold no function to call. Both objects
    // can still be picked, and the tool then ends without registering an undo step.
    fakeRecords[0] = fakeRecords[1] = PluginRecord{};  // no plug-in offers anything
    Command(CMD_BOOLEAN_UNION);
    Click(0, 0);
    Click(3, 3);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Undo_HistoryCount(1), 0);

    UseFakeOperations();
    Command(CMD_BOOLEAN_UNION);
    Click(0, 0);
    const int beeps = Headless_BeepCount();
    Click(2.5f, -2.5f);  // nothing there: the click is refused, the tool waits
    EXPECT_GT(Headless_BeepCount(), beeps);
    EXPECT_EQ(bToolRunning, 1);
    Command(CMD_TOOL_ABANDON);  // Escape
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ObjectToolTest, WithValidationEachObjectWaitsForEnter)
{
    UseFakeOperations();
    Solid(layer0, UnitCube(), "A");
    Solid(layer0, UnitCube().Translate(3, 3, 0), "B");
    bValidateObjectChoice = 1;
    bInteractiveShot = 1;
    Command(CMD_BOOLEAN_SUBTRACTION);
    // Until it is confirmed, a choice is replaced by the next click. A takes B's place here
    // instead of becoming the second object.
    Click(3, 3);  // changed mind: A is the first
    Click(0, 0);
    EXPECT_TRUE(calls.empty());
    // With a choice waiting, this command plays Enter and confirms the object. It doesn't end the
    // tool.
    Command(CMD_TOOL_END);
    Click(3, 3);
    EXPECT_TRUE(calls.empty()) << "the second object waits for Enter too";
    Command(CMD_TOOL_END);
    ASSERT_EQ(calls.size(), 1u);
    // Arguments 2 and 4 are the first and second object: A is 0 and B is 1, in the order they were
    // confirmed.
    EXPECT_EQ(calls[0].args[2], 0);
    EXPECT_EQ(calls[0].args[4], 1);
    // The setting is global and would otherwise hold up the clicks of later tests.
    bValidateObjectChoice = 0;
}

TEST_F(ObjectToolTest, QuadratureOfAVolumeOfEightIsACubeOfSideTwoAroundTheCentre)
{
    UseFakeOperations();
    Solid(layer0, UnitCube(), "PIECE");
    bInteractiveShot = 1;
    const int nodes = layer0->iNbNode, segments = layer0->iNbVector, facets = layer0->iNbFacet;

    Command(CMD_MEASURE_VOLUME);
    Click(0, 0);
    EXPECT_EQ(bToolRunning, 0);
    // rfind from position 0 can match only at the start, so this asks whether the text begins with
    // these words.
    EXPECT_EQ(status.rfind("Objet=PIECE, Volume=", 0), 0u) << status;
    EXPECT_NE(status.find("Barycentre= X="), std::string::npos) << status;
    EXPECT_EQ(layer0->iNbNode, nodes) << "a measure builds nothing";
    EXPECT_EQ(Undo_HistoryCount(1), 0) << "and registers nothing";

    Command(CMD_OBJECT_QUADRATURE);
    Click(0, 0);
    // Nine nodes are the centre and the eight corners, joined by the twelve edges of a cube. No
    // facet is added.
    ASSERT_EQ(layer0->iNbNode, nodes + 9);
    EXPECT_EQ(layer0->iNbVector, segments + 12);
    EXPECT_EQ(layer0->iNbFacet, facets);
    // The centre is the first node added, and the corners follow it at 1 to 8.
    const Node& centre = layer0->pNode[nodes];
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.y, 2.0f);
    EXPECT_FLOAT_EQ(centre.z, 3.0f);
    for (int k = 1; k <= 8; k++) {
        const Node& c = layer0->pNode[nodes + k];
        // A volume of 8 gives a side of 2, so every corner lies 1 from the centre on each axis: x
        // is 0 or 2, y is 1 or 3, z is 2 or 4.
        EXPECT_FLOAT_EQ(std::fabs(c.x - 1.0f), 1.0f) << k;
        EXPECT_FLOAT_EQ(std::fabs(c.y - 2.0f), 1.0f) << k;
        EXPECT_FLOAT_EQ(std::fabs(c.z - 3.0f), 1.0f) << k;
    }
    ASSERT_EQ(layer0->iNbObject, 2);
    EXPECT_EQ(std::string(layer0->pObject[1].szName).substr(0, 3), "QUA");
    EXPECT_EQ(layer0->pObject[1].iNbNode, 9);
    Command(CMD_UNDO);
    EXPECT_EQ(layer0->iNbNode, nodes) << "one undo takes the cube back";
}

}  // namespace
