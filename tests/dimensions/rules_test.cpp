// The dimension commands in the running program: when each is offered,
// what it registers for undo, the deletion in the dimension selection mode,
// the selection made from the selected nodes, and the dimensions' part of
// Blocs and paints once the program has started.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

#include "skarnel/dialogbar.h"

#include "model/bloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/undo.h"
#include "sdk/commandids.h"

#include "dimensions/cds.h"
#include "dimensions/cotationops.h"
#include "dimensions/cotationpal.h"

#include "shell/cmdrules.h"
#include "shell/file.h"
#include "shell/natif.h"

#include "tests/shell/program_fixture.h"

namespace {

// These tests drive a started program through Command_Dispatch, the same call for asking whether a
// command is offered and for carrying it out. Dimensions come from WithDimensions, and results are
// read from the layers, the selection and the palette's windows.
class DimensionRulesTest : public shelltest::ProgramTest {
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start());
        Headless_RunFor(3010);  // the splash has gone
        iLastShow = 1;
    }
    // Query and Execute differ in the fifth argument: with 0 the call only returns the command's
    // flags, with 1 it carries the command out.
    int Query(int id) { return Command_Dispatch(nullptr, id, 0, 0, 0, 0); }
    int Execute(int id) { return Command_Dispatch(hwndMain, id, 0, 0, 1, 0); }
    static bool Offered(int flags) { return !(flags & CMD_DISABLED); }
    // A layer with a two-node horizontal dimension on each pair of nodes.
    static Layer* WithDimensions(int number, int count)
    {
        Layer* l = Layer_Create(number, 0);
        CDS style;
        Cotation_CDSInit(&style);
        // The layer must be empty, as node indices are worked out from 0: pair i is nodes 2i and
        // 2i + 1. For i = 1 these are nodes 2 and 3, at (1, 0) and (1, 5). The third point belongs
        // to no layer or node and only places the dimension.
        for (int i = 0; i < count; i++) {
            Node_Add(l, float(i), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
            Node_Add(l, float(i), 5, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
            ClickPoint p[3] = {ClickPoint{float(i), 0, 0, 0, 0, l, 2 * i, l, 1},
                               ClickPoint{float(i), 5, 0, 0, 0, l, 2 * i + 1, l, 1},
                               ClickPoint{float(i) + 3, 0, 0, 0, 0, nullptr, -1, nullptr, 0}};
            // An ASSERT cannot be used here, because it returns without a value and this function
            // returns a layer.
            EXPECT_EQ(Cotation_Add(l, 2, 0, 3, p, &style), 1);
        }
        Cotation_CDSFree(&style);
        // The first layer made becomes the current one; a later call leaves it so.
        if (!pLayerCur || pLayerCur->iNum == 0)
            Layer_ChangeCur(l, 0);
        return l;
    }
};

TEST_F(DimensionRulesTest, CommandsAreOfferedWhenTheirDimensionsAreThere)
{
    const int onSelection[] = {CMD_COT_MODIFY,      CMD_COT_STANDARD,     CMD_COT_BREAK,   CMD_COT_FORCE_VALUE,
                               CMD_COT_TEXT_LARGER, CMD_COT_TEXT_SMALLER, CMD_COT_TRANSFER};
    for (int id : onSelection)
        EXPECT_FALSE(Offered(Query(id))) << id;
    Layer* l = WithDimensions(1, 3);
    // The palette's kind decides creation; with none chosen there is none.
    Cotation_SetPaletteKind(COTATION_REAL);
    EXPECT_TRUE(Offered(Query(CMD_COT_CREATE)));
    Cotation_SetPaletteKind(-1);
    EXPECT_FALSE(Offered(Query(CMD_COT_CREATE)));
    EXPECT_FALSE(Offered(Query(CMD_COT_ALIGN)));
    Cotation_AddToSelection(l, 0, 0, 0);
    for (int id : onSelection)
        EXPECT_TRUE(Offered(Query(id))) << id;
    EXPECT_FALSE(Offered(Query(CMD_COT_ALIGN)));  // two in one layer are needed
    // One of three dimensions is selected, so there are others for it to pass.
    EXPECT_TRUE(Offered(Query(CMD_COT_FRONT)));
    Cotation_AddToSelection(l, 1, 0, 0);
    Cotation_AddToSelection(l, 2, 0, 0);
    EXPECT_TRUE(Offered(Query(CMD_COT_ALIGN)));
    // Every dimension selected: nothing to bring forward or back.
    EXPECT_FALSE(Offered(Query(CMD_COT_FRONT)));
    EXPECT_FALSE(Offered(Query(CMD_COT_BACK)));
}

TEST_F(DimensionRulesTest, OrderChangesAreUndone)
{
    Layer* l = WithDimensions(1, 3);
    // Changing the order changes a dimension's index, so each is recognised by the x of its first
    // node: 0, 1 and 2 here.
    const float first = l->pNode[l->pCotation[0].piNode[0]].x;
    Cotation_AddToSelection(l, 0, 0, 0);
    EXPECT_EQ(Execute(CMD_COT_FRONT), 0);
    EXPECT_NE(l->pNode[l->pCotation[0].piNode[0]].x, first);
    // The front is the end of the array: the first of three dimensions moves to index 2.
    EXPECT_EQ(l->pNode[l->pCotation[2].piNode[0]].x, first);
    ASSERT_TRUE(Undo_HasCommand(CMD_COT_FRONT));
    Undo_UndoGroup(0);
    // The layer is fetched again by its number, so that the test does not rely on a pointer taken
    // before the undo.
    l = Layer_GetPtr(1);
    EXPECT_EQ(l->pNode[l->pCotation[0].piNode[0]].x, first);
}

TEST_F(DimensionRulesTest, DeletionInTheDimensionModeAndSelectionFromNodes)
{
    Layer* l = WithDimensions(1, 3);
    Layer* locked = WithDimensions(2, 1);
    // The nodes of the first two dimensions, and one of the third's.
    for (int n : {0, 1, 2, 3, 4})
        Selection_AddNode(l, n, 0, 0, 1);
    for (int n : {0, 1})
        Selection_AddNode(locked, n, 0, 0, 1);
    // The nodes are selected in two layers, and the command is expected to reach both.
    bSelectInterLayer = 1;
    Execute(CMD_SELECT_COTATIONS);
    EXPECT_EQ(iSelectMode, SELECT_COTATIONS);
    // The third dimension has nodes 4 and 5 and only node 4 is selected, so it is left out: a
    // dimension needs all its nodes.
    EXPECT_EQ(l->iNbCotationSelection, 2);
    EXPECT_EQ(locked->iNbCotationSelection, 1);

    // The layer is locked only now, after its dimension has been selected. The deletion therefore
    // meets a selected dimension in a locked layer, and the command stays offered because the
    // other layer can still lose its two.
    locked->uFlags |= LAYER_LOCKED_FOREVER;
    EXPECT_TRUE(Offered(Query(CMD_DELETE_SELECTION)));
    Execute(CMD_DELETE_SELECTION);
    EXPECT_EQ(l->iNbCotation, 1);
    EXPECT_EQ(locked->iNbCotation, 1);  // a locked layer keeps its dimensions
    Undo_UndoGroup(0);
    EXPECT_EQ(Layer_GetPtr(1)->iNbCotation, 3);
}

TEST_F(DimensionRulesTest, PaletteLivesInItsDialogBar)
{
    XDialogInfo record{};
    record.visible = 1;
    record.type = COTATION_BAR_TYPE;
    record.flags = XDB_FLOATING | XDB_CAPTION_TOP;
    std::snprintf(record.name, sizeof record.name, "%s", "Paramétrage des Cotes");
    record.reserved = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    record.frame = {XDB_UNPLACED, XDB_UNPLACED, XDB_UNPLACED, XDB_UNPLACED};
    record.proc = Cotation_OnPaletteBarMessage;
    HWND bar = XDialog_Create(hwndMain, &record);
    ASSERT_NE(bar, nullptr);
    // By the time XDialog_Create returns, the global handle names the new bar and the palette is
    // its child.
    EXPECT_EQ(hwndBarCotation, bar);
    ASSERT_NE(Cotation_GetPaletteWindow(), nullptr);
    EXPECT_EQ(GetParent(Cotation_GetPaletteWindow()), bar);

    // The bar follows the palette's height.
    Cotation_SetPaletteKind(-1);
    RECT tall, short_;
    // The height is measured on the bar's parent, the window that frames it. With no kind chosen
    // six panels show, for a hatch only two, so the frame must shrink while its top stays in
    // place.
    GetWindowRect(GetParent(bar), &tall);
    Cotation_SetPaletteKind(COTATION_HATCH);
    GetWindowRect(GetParent(bar), &short_);
    EXPECT_LT(short_.bottom - short_.top, tall.bottom - tall.top);
    EXPECT_EQ(short_.top, tall.top);

    EXPECT_TRUE(Query(CMD_COT_PALETTE) & CMD_CHECKED);
    Execute(CMD_COT_PALETTE);
    EXPECT_FALSE(XDialog_IsVisible(bar));
    EXPECT_FALSE(Query(CMD_COT_PALETTE) & CMD_CHECKED);
    Execute(CMD_COT_PALETTE);
    EXPECT_TRUE(XDialog_IsVisible(bar));
    // Deleting the bar takes the palette with it, and both handles must be cleared so that nothing
    // goes on using a destroyed window.
    XDialog_Delete(bar);
    EXPECT_EQ(hwndBarCotation, nullptr);
    EXPECT_EQ(Cotation_GetPaletteWindow(), nullptr);
}

TEST_F(DimensionRulesTest, StartedProgramHasThePaletteInItsBarWithEveryKind)
{
    ASSERT_NE(hwndBarCotation, nullptr);
    HWND palette = Cotation_GetPaletteWindow();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetParent(palette), hwndBarCotation);
    // The bars were moved to their frames at start-up; the lists stay filled.
    EXPECT_EQ(SendDlgItemMessage(palette, IDC_COT_KIND, CB_GETCOUNT, 0, 0), COTATION_NB_KIND);
    Cotation_SetPaletteKind(COTATION_ANGLE);
    EXPECT_EQ(Cotation_GetPaletteKind(), COTATION_ANGLE);
    // Whether the bar starts out visible is not assumed; the command only has to reverse it.
    const bool shown = XDialog_IsVisible(hwndBarCotation) != 0;
    Execute(CMD_COT_PALETTE);
    EXPECT_NE(XDialog_IsVisible(hwndBarCotation) != 0, shown);
}

TEST_F(DimensionRulesTest, StartedProgramCarriesDimensionsInBlocs)
{
    Layer* l = WithDimensions(1, 2);
    // The mark selects the layer that goes into the Bloc.
    l->uFlags |= LAYER_BLOC_MARK;
    void* bloc = nullptr;
    ASSERT_GT(Model_LayerToBloc(&bloc, 0, INVALID_HANDLE_VALUE, nullptr, 0), 0);
    Layer* copy = Layer_Create(7, 0);
    BlocSource source;
    BlocSource_Init(&source);
    source.pMemory = bloc;
    // The upper 16 bits give the number of the receiving layer, 7, which was created just above;
    // the lower bits say what to take over.
    const BlocLayerMap map = (7u << 16) | BLOC_MAP_ALL;
    ASSERT_EQ(Model_BlocToLayer(&source, &map, 1), 1);
    EXPECT_EQ(copy->iNbCotation, 2);
    Model_FreeBloc(bloc);
}

TEST_F(DimensionRulesTest, DocumentKeepsTheDimensionsAndTheScaleThePaletteShows)
{
    // Only the number is kept, since the layer does not outlast File_New and a pointer to it would
    // be left dangling.
    const int number = WithDimensions(3, 2)->iNum;
    flCotationViewScale = 0.02f;
    const std::string path = (home / "data" / "cotes.vmw").string();
    ASSERT_EQ(Natif_Write(path.c_str(), 0), 1);
    File_New();
    // The scale is moved away from 0.02 before reading, so finding 0.02 again proves that it came
    // from the document.
    flCotationViewScale = FLT_MAX;
    ASSERT_EQ(Natif_Read(path.c_str()), 1);
    Layer* read = nullptr;
    // The layer is looked up by number because it need not return to the same slot, and slots may
    // be empty.
    for (int slot = iFirstLayer; slot <= iLastLayer; slot++)
        if (pLayer[slot] && pLayer[slot]->iNum == number)
            read = pLayer[slot];
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->iNbCotation, 2);
    EXPECT_FLOAT_EQ(flCotationViewScale, 0.02f);
    char shown[64] = "";
    GetDlgItemText(Cotation_GetPaletteWindow(), IDC_COT_SCALE, shown, sizeof shown);
    // Only the first five characters are compared, leaving out decimals that depend on how 0.02 is
    // rounded. The field must have followed the document without the palette being reopened.
    EXPECT_EQ(std::string(shown).substr(0, 5), "1:50.");
}

}  // namespace
