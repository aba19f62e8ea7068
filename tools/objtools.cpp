// The object tools on the operation plug-ins: the Boolean operations between
// two picked objects (operation 453) and the measure of an object's volume,
// cube side and centre of gravity (operation 452), with their scripts.
#include "tools/objtools.h"

#include <cmath>
#include <cstdio>

#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/vector.h"
#include "sdk/commandids.h"
#include "sdk/statusbar.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/linestyle.h"
#include "views/numfield.h"
#include "views/pick.h"
#include "views/selectiondraw.h"

#include "tools/handlerframe.h"
#include "tools/scriptdsl.h"

using namespace sc;

// Runs the two-object Boolean operations and the object measure as step scripts whose handlers
// hand the real work to plug-in entry points. The scripts collect the picks and then call the
// handlers, which read the picked object back from the selection. For a Boolean operation, the
// first handler must run before the second pick, because it stores the first object in the two
// variables below for the final step. The measure prints its results in the status bar and, for
// the quadrature command, also builds a cube of equal volume. Both depend on the finder installed
// through ObjectTools_SetOperationFinder.
int iBooleanLayerA = 0;
// Together with the layer slot this identifies the first operand by index, not by pointer, so the
// pair is meaningful only while layers and objects keep their positions between the two picks.
int iBooleanObjectA = 0;

namespace {

enum {
    STR_TAG_QUA = 22160,
    STR_OBJECT = 26140,
    STR_VOLUME = 26150,
    STR_QUADRATURE = 26160,
    STR_CENTRE_OF_GRAVITY = 26170,
    STR_FIRST_OBJECT = 28700,           // "Cliquer un noeud du premier objet"
    STR_FIRST_OBJECT_VALIDATE = 28710,  // ... "puis valider"
    STR_SECOND_OBJECT = 28720,
    STR_SECOND_OBJECT_VALIDATE = 28730,
};

// While this is null every lookup yields no entry, and both plug-in handlers return 1 without
// doing anything.
const PluginRecord* (*findOperation)(int operation) = nullptr;

// Gives nullptr when there is no finder, no record or no entry in the record, so callers need a
// single test. Proc must match the plug-in's real signature, since the cast checks nothing.
template <class Proc> Proc OperationEntry(int operation)
{
    const PluginRecord* r = findOperation ? findOperation(operation) : nullptr;
    return r && r->pEntry ? reinterpret_cast<Proc>(reinterpret_cast<void*>(r->pEntry)) : nullptr;
}

constexpr int LS_ = PHASE_LOOP_START;
constexpr int LE_ = PHASE_LOOP_END;
constexpr int kPickObject = 0xC00;

// A call whose handler reads the running command from its variable.
constexpr Script CallWithCommand(int phase, ScriptHandler handler)
{
    Script s = Call(phase, handler);
    s.variable = &iToolCommand;
    return s;
}

// One object chosen by clicks on its nodes: with "Valider le choix des
// objects" any number of clicks ended by Enter, else a single click.
#define PICK_OBJECT(promptValidate, prompt)                                                                            \
    IfEqual(P, &bValidateObjectChoice, 1), Prompt(P, promptValidate), Point(G2, kPickObject), EndIf(P),                \
        IfEqual(P, &bValidateObjectChoice, 0), Prompt(P, prompt), Point(P, kPickObject), EndIf(P)

// Commands 492 to 498.
const Script kScriptBoolean[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL_BUT_COTATIONS),
    ClearSelection(P),
    Cursor(P, TOOL_CURSOR_OBJECT),
    IfReverse(LS_),
    Point(P, kPickObject, 1),
    EndIf(P),
    IfNotReverse(P),
    PICK_OBJECT(STR_FIRST_OBJECT_VALIDATE, STR_FIRST_OBJECT),
    EndIf(P),
    Call(P, Interactive_PickFirstObject),
    IfReverse(P),
    Point(P, kPickObject),
    EndIf(P),
    IfNotReverse(P),
    PICK_OBJECT(STR_SECOND_OBJECT_VALIDATE, STR_SECOND_OBJECT),
    EndIf(P),
    IfLess(P, &iNbPickPoint, 1),
    ToEpilogue(P),
    EndIf(P),
    CallWithCommand(P, Interactive_BooleanDo),
    AddTo(P, &iToolUndoCount, 1),
    KeepPoints(LE_, 0),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

// Commands 482 and 639.
const Script kScriptMeasure[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_OBJECTS | UNDO_SELECTIONS),
    ClearSelection(P),
    Cursor(P, TOOL_CURSOR_OBJECT),
    PICK_OBJECT(STR_FIRST_OBJECT_VALIDATE, STR_FIRST_OBJECT),
    IfEqual(P, &iNbPickPoint, 0),
    ToEpilogue(P),
    EndIf(P),
    Call(P, Interactive_MeasureObject),
    Cursor(E, TOOL_CURSOR_SELECT),
    End(),
};

#undef PICK_OBJECT

// The cube of side `side` centred on `centre`, as an object "QUA" of the
// current layer: the centre, the eight corners and the twelve edges.
// False when the user refused the undo registration.
bool BuildQuadratureCube(const float* centre, float side)
{
    // The old selection is emptied first, since the object at the end is created from the
    // selection. This happens even when the frame then fails to open.
    Selection_Draw(nullptr);
    Selection_Free(nullptr);
    HandlerFrame frame(pLayerCur);
    if (!frame.open())
        return false;
    const float h = side / 2.0f;
    const float x = centre[0], y = centre[1], z = centre[2];
    if (frame.NewNode(x, y, z) < 0)
        return true;
    // Corners 0 to 3 go round the lower z face and 4 to 7 round the upper one in the same order.
    // With the centre at the origin and side 2, h is 1, corner 0 is (-1, -1, -1) and corner 6 is
    // (1, 1, 1).
    const float corners[8][3] = {{x - h, y - h, z - h}, {x + h, y - h, z - h}, {x + h, y + h, z - h},
                                 {x - h, y + h, z - h}, {x - h, y - h, z + h}, {x + h, y - h, z + h},
                                 {x + h, y + h, z + h}, {x - h, y + h, z + h}};
    int corner[8];
    // A negative node index stops the construction before any edge or object is made, yet returns
    // true, as false is kept for a frame that did not open.
    for (int i = 0; i < 8; i++)
        if ((corner[i] = frame.NewNode(corners[i][0], corners[i][1], corners[i][2])) < 0)
            return true;
    // Four edges for the lower face, four for the upper, then four joining corner i to corner i +
    // 4; this relies on the corner order above.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    Layer* layer = frame.layer();
    for (const auto& e : kEdges) {
        // The edge table holds positions in corner[], which are translated here to the layer's
        // node indexes.
        const int s = Vector_Add(layer, corner[e[0]], corner[e[1]], 0, frame.dc(), 0, 0);
        if (s >= 0)
            Vector_DrawOne(layer, s, frame.dc());
    }
    Object_CreateFromSelection(layer, LS(STR_TAG_QUA), 0, 0);
    return true;
}

}  // namespace

// The row with command 0 and a null script closes the table, so new tools go before it.
const ToolEntry kObjectTools[] = {
    {CMD_MEASURE_VOLUME, kScriptMeasure},
    {CMD_BOOLEAN_UNION, kScriptBoolean},
    {0, nullptr},
};

void ObjectTools_SetOperationFinder(const PluginRecord* (*finder)(int operation)) { findOperation = finder; }

// Returns 0 and leaves the stored operand unchanged unless exactly one object is selected.
int Interactive_PickFirstObject(const Script*)
{
    int slot = 0, index = 0;
    if (!Object_GetSingleSelected(&slot, &index))
        return 0;
    iBooleanLayerA = slot;
    iBooleanObjectA = index;
    return 1;
}

// Takes the second operand from the current selection and the first from the stored pair. Step
// must not be null, because its variable is read for the command.
int Interactive_BooleanDo(const Script* step)
{
    int slotB = 0, objectB = 0;
    if (!Object_GetSingleSelected(&slotB, &objectB))
        return 0;
    auto operation = OperationEntry<PluginBooleanProc>(PLUGIN_OP_BOOLEAN);
    if (!operation)
        return 1;
    const int command = step->variable ? *step->variable : iToolCommand;
    // The plug-in receives the operation as an offset from the union command: the union itself
    // gives 0, and the command three above it gives 3. Only a result of 1 triggers the
    // recalculation and redraw; other results still return 1.
    if (operation(command - CMD_BOOLEAN_UNION, iBooleanLayerA, iBooleanObjectA, slotB, objectB, command) == 1) {
        Model_Calcul(5, &rectDrawWin);
        // The test matters because InvalidateRect with a null window would invalidate every window
        // on the screen.
        if (hwndDraw)
            InvalidateRect(hwndDraw, nullptr, FALSE);
    }
    return 1;
}

// Shows the measure before any cube is built, so the text appears even if the construction is then
// refused. Returns 0 for a missing single selection or a refused cube, and 1 when the plug-in is
// absent or fails.
int Interactive_MeasureObject(const Script*)
{
    int slot = 0, index = 0;
    if (!Object_GetSingleSelected(&slot, &index))
        return 0;
    auto measure = OperationEntry<PluginMeasureProc>(PLUGIN_OP_MEASURE);
    float volume = 0.0f, second = 0.0f, centre[3] = {0.0f, 0.0f, 0.0f};
    if (!measure || measure(slot, index, &volume, &second, centre) != 1)
        return 1;
    // The side is that of a cube with the same volume. The absolute value keeps it positive for a
    // signed volume: -27 gives 3, while the text still shows -27.
    const float side = std::cbrt(std::fabs(volume));
    // Each number is copied into its own buffer before the next FloatToString call, so the final
    // line does not depend on how long a returned string stays valid.
    char values[5][64];
    std::snprintf(values[0], sizeof values[0], "%s", FloatToString(volume, 0, iPrecision));
    std::snprintf(values[1], sizeof values[1], "%s", FloatToString(side, 1, iPrecision));
    for (int axis = 0; axis < 3; axis++)
        std::snprintf(values[2 + axis], sizeof values[2 + axis], "%s", FloatToString(centre[axis], 1, iPrecision));
    char text[512];
    std::snprintf(text, sizeof text, "%s=%s, %s=%s, %s=%s, %s= X=%s, Y=%s, Z=%s", LS(STR_OBJECT),
                  pLayer[slot]->pObject[index].szName, LS(STR_VOLUME), values[0], LS(STR_QUADRATURE), values[1],
                  LS(STR_CENTRE_OF_GRAVITY), values[2], values[3], values[4]);
    Draw_StatusText(STATUS_PROMPT, text);
    // The cube goes into the current layer, which may differ from the measured object's layer.
    if (iToolCommand == CMD_OBJECT_QUADRATURE && !BuildQuadratureCube(centre, side))
        return 0;
    return 1;
}
