// The catalogue of tool scripts: which script a command starts. Each family
// of tools keeps its scripts and its table in a file of its own; the tables
// are listed once in scripts.cpp.
#pragma once

#include "tools/interactive.h"

// One entry of a family's table; the table ends with a command of 0.
struct ToolEntry {
    int command;
    const Script* script;
};

// A tool the drawing window starts itself (DRAWTOOL_* of views/drawservices.h):
// its script, its one-shot flag (-1: the "Interactive Shot" preference) and
// the command it runs as. A table ends with a script of null.
struct DrawToolEntry {
    int which;
    const Script* script;
    int oneShot;
    int command;
};

// The construction tools on nodes and segments.
extern const ToolEntry kSegmentTools[];
// Circles, arcs and the constructions on circles.
extern const ToolEntry kCircleTools[];
// Primitive bodies.
extern const ToolEntry kPrimitiveTools[];
// Transforms of the selection and the camera tool.
extern const ToolEntry kTransformTools[];
extern const DrawToolEntry kTransformDrawTools[];
// Curves through clicked nodes and their refinement.
extern const ToolEntry kCurveTools[];
// Tools that hand objects to the operation plug-ins.
extern const ToolEntry kObjectTools[];
// Views, planes, measures, selections, patches, walls and tubing.
extern const ToolEntry kCatalogTools[];
extern const DrawToolEntry kCatalogDrawTools[];

// The script a command starts, or null when it starts none.
const Script* Tool_ScriptForCommand(int command);
// The drawing window's tool `which`, or null when none is part of the program.
const DrawToolEntry* Tool_DrawToolEntry(int which);
// Starts the drawing window's tool `which`; nothing when it has none.
void Tool_StartDrawTool(int which);
