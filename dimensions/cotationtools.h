// The dimension tools: the scripts of the ten creation tools, of the two
// drags of selected dimensions and of the style tool, the handlers their
// steps call, and the services the drawing window asks of dimensions.
#pragma once

#include "tools/interactive.h"

// Prompts of the dimension tools.
enum {
    STR_COT_NODE_OF_MODEL = 33800,
    STR_COT_NODE_OF_MODEL_LONG = 33810,
    STR_COT_NODE_ENTER = 33820,
    STR_COT_PLACE_LINE = 33830,
    STR_COT_FIRST_DIRECTION = 33840,
    STR_COT_SECOND_DIRECTION = 33850,
    STR_COT_PLACE_FIRST_LINE = 33860,
    STR_COT_LINE_STEP = 33870,
    STR_COT_DESIGNATOR = 33880,
    STR_COT_ARC = 33890,
    STR_COT_TEXT_NODE = 33900,
    STR_COT_CLICK_DIMENSION = 33910,
    STR_COT_CLICK_DIMENSION_TEXT = 33920
};

// The creation script of a palette kind (0 to 9), null for another.
const Script* Cotation_ScriptOfKind(int kind);
// The script of command 649, which applies the palette's style to clicked dimensions.
const Script* Cotation_ApplyStyleScript(void);
// The drag of the selected dimensions' lines (lines 1) or texts.
const Script* Cotation_DragScript(int lines);

// Handlers of the scripts' steps; 1 goes on, 0 ends the tool.
int Cotation_CreateFromPickedPoints(const Script* step);
int Cotation_MoveSelectedLines(const Script* step);
int Cotation_MoveSelectedTexts(const Script* step);
int Cotation_IsDesignatorEmpty(const Script* step);
int Interactive_ApplyDimensionStyle(const Script* step);
int Interactive_PointsFromSelection(const Script* step);

// Gives the drawing window the dimensions' services (picking, selection,
// the angle feedback, the drags it starts).
void Cotation_ConnectServices(void);
