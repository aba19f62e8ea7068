// Scripts of the primitive bodies: a corner, the opposite corner in the work
// plane, then the height square to it in the next plane, whose grid passes
// through the second corner.
#include "tools/primitives.h"
#include "tools/scriptdsl.h"
#include "tools/scripts.h"
#include "tools/shapestrings.h"
#include "tools/toolstrings.h"

using namespace sc;

namespace {

#define PRIMITIVE_PROLOGUE                                                                                             \
    PolishCapable(P, 0), UndoMask(P, UNDO_ALL_BUT_COTATIONS), IfNotReverse(P), ShowNumeric(P), EndIf(P),               \
        Cursor(P, TOOL_CURSOR_DRAW)
#define PRIMITIVE_EPILOGUE                                                                                             \
    Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), IfNotReverse(E), HideNumeric(E), EndIf(E), End()
// After the first point: the opposite corner, then the height.
#define PRIMITIVE_CORNERS                                                                                              \
    Point(G1), Feedback(G1, 0x4), Point(G1), GridNext(G1), GridThroughPoint(G1, 1), Feedback(G1, 0x4000),              \
        Prompt(G1, STR_CLICK_HEIGHT), ConstraintOn(G1, 90), Point(G1), ClearSelection(G1)
#define PRIMITIVE_END(tag)                                                                                             \
    KeepPoints(G1, 0), PopView(G1), IfDifferent(G1, &iToolRenderMode, 0), Repaint(G1), EndIf(G1),                      \
        ObjectFromSelection(G1, tag)
// Every body but the box opens its group with the view pushed first.
#define PRIMITIVE_SCRIPT(name, handler, tag)                                                                           \
    const Script name[] = {                                                                                            \
        PRIMITIVE_PROLOGUE, PushView(G1),      ConstraintOff(G1),  Prompt(G1, STR_CLICK_NODE),                         \
        PRIMITIVE_CORNERS,  Call(G1, handler), PRIMITIVE_END(tag), PRIMITIVE_EPILOGUE,                                 \
    }

const Script kScriptBodyParallelepiped[] = {
    PRIMITIVE_PROLOGUE,         Prompt(G1, STR_CLICK_NODE), PushView(G1),
    ConstraintOff(G1),          PRIMITIVE_CORNERS,          Call(G1, Interactive_CreateBox),
    PRIMITIVE_END(STR_TAG_CUB), PRIMITIVE_EPILOGUE,
};

PRIMITIVE_SCRIPT(kScriptBodySpheroid, Interactive_CreateSpheroid, STR_TAG_SPH);
PRIMITIVE_SCRIPT(kScriptBodyHemispheroid, Interactive_CreateHemispheroid, STR_TAG_HEM);
PRIMITIVE_SCRIPT(kScriptBodyCylindroid, Interactive_CreateCylindroid, STR_TAG_CYL);
PRIMITIVE_SCRIPT(kScriptBodyConoid, Interactive_CreateConoid, STR_TAG_CON);

// The pyramid turns the grid twice more before it builds.
const Script kScriptBodyPyramid[] = {
    PRIMITIVE_PROLOGUE,         PushView(G1),       ConstraintOff(G1), Prompt(G1, STR_CLICK_NODE),
    PRIMITIVE_CORNERS,          GridNext(G1),       GridNext(G1),      Call(G1, Interactive_CreatePyramid),
    PRIMITIVE_END(STR_TAG_PYR), PRIMITIVE_EPILOGUE,
};

#undef PRIMITIVE_SCRIPT
#undef PRIMITIVE_END
#undef PRIMITIVE_CORNERS
#undef PRIMITIVE_EPILOGUE
#undef PRIMITIVE_PROLOGUE

}  // namespace

const ToolEntry kPrimitiveTools[] = {
    {CMD_BODY_PARALLELEPIPED, kScriptBodyParallelepiped},
    {CMD_BODY_SPHEROID, kScriptBodySpheroid},
    {CMD_BODY_HEMISPHEROID, kScriptBodyHemispheroid},
    {CMD_BODY_CYLINDROID, kScriptBodyCylindroid},
    {CMD_BODY_PYRAMID, kScriptBodyPyramid},
    {CMD_BODY_CONOID, kScriptBodyConoid},
    {0, nullptr},
};
