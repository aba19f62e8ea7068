// What the running tool shares with the drawing window and the model: the
// picked-point record, the points the tool has collected, its pick request,
// the history of the last clicked points and the snap settings. The tool
// engine writes most of it; the picker, the feedback and the model read it.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Hit kinds of a picked point.
enum {
    HIT_COMPUTED = 0,  // a snap or a constraint computed it
    HIT_NODE = 1,
    HIT_SEGMENT = 2,   // a segment lies under the cursor; only the screen position is set
    HIT_FREE = 4,      // the cursor's point on the grid plane
    HIT_GRID = 8,      // that point snapped to the grid
    HIT_NEAREST = 16,  // nearest node forced with Ctrl and Alt
    HIT_NONE = 32      // no model point under the cursor
};

// A picked point, shared by the picker, the tool engine and the numeric palette.
typedef struct ClickPoint {
    float x, y, z;
    float sx, sy;
    Layer* pLayerIfCurrent;  // the node's layer when it was the current layer at pick time
    int32_t iNode;
    Layer* pLayer;  // the node's (or segment's) layer
    int32_t iHitKind;
} ClickPoint;

// Step point flags of a get-point step (iToolStepFlags).
enum {
    STEP_NEEDS_CURRENT_NODE = 0x1,
    STEP_REFUSES_CURRENT_NODE = 0x2,
    STEP_POLY_AUTO = 0x4,
    STEP_PARALLEL = 0x8,
    STEP_PERPENDICULAR = 0x10,
    STEP_MEASURE_PRESS = 0x20,
    STEP_FEEDBACK_PARAM = 0x40,
    STEP_SYMMETRIC_HANDLE = 0x200,
    STEP_PICK_OBJECT = 0x400,
    STEP_NEEDS_LAYER = 0x800,
    STEP_NEAREST_NODE = 0x1000,
    STEP_SAME_LAYER = 0x2000
};

// Cursor kinds a tool or a command asks for (iToolCursor).
enum ToolCursor {
    TOOL_CURSOR_SELECT = 0,           // the selection tool's own cursor
    TOOL_CURSOR_DRAW = 2,             // pen and segment: drawing tools
    TOOL_CURSOR_ROTATE = 3,           // rotations
    TOOL_CURSOR_PAN = 8,              // hand: image framing
    TOOL_CURSOR_ZOOM = 9,             // magnifier: window zoom
    TOOL_CURSOR_ARC = 10,             // arc: fillet
    TOOL_CURSOR_MOVE = 11,            // four arrows: moves and drags
    TOOL_CURSOR_AXIS_SYMMETRY = 12,   // axis symmetry
    TOOL_CURSOR_POINT_SYMMETRY = 13,  // point symmetry
    TOOL_CURSOR_PERPENDICULAR = 15,   // perpendicular
    TOOL_CURSOR_NODE = 16,            // node creation and division
    TOOL_CURSOR_POINT = 17,           // a step waits for a point
    TOOL_CURSOR_SEGMENT = 18,         // a step waits for a segment
    TOOL_CURSOR_CIRCLE = 19,          // circle picks
    TOOL_CURSOR_SCALE = 20,           // scalings
    TOOL_CURSOR_OBJECT = 21,          // object picks
    TOOL_CURSOR_POINT_COUNT = 22,     // by the count of points picked: camera tools
    TOOL_CURSOR_DIMENSION = 23,       // dimension placing
    TOOL_CURSOR_APPLY_STYLE = 27,     // applying a dimension style
    TOOL_CURSOR_OUTLINE = 28,         // selection by outline
};

// How tools start: once ("Interactive Shot") and in reverse notation, with
// the points picked before the command.
extern int bInteractiveShot;
extern int bPolishMode;

// The running tool.
extern int bToolRunning;
extern int bToolPickMode;   // the waiting step asks for the rubber feedback below
extern int iToolPickFlags;  // figures of that feedback
extern int iToolPickParam;
extern int bToolFeedbackDrawn;  // 0: nothing of the feedback is on screen
extern int iToolCursor;         // ToolCursor kind asked by the step
extern int iToolStepFlags;      // copies of the executing step's operands
extern int iToolStepParam2;
extern int64_t i64ToolStepParam1;
extern int* piToolStepVariable;  // the variable the executing step refers to, or null
extern int bToolPolishCapable;   // the script takes its points from the history in reverse notation
extern int iMouseTimerDelay;     // long-press delay, ms
extern DWORD dwMouseDownTick;    // press time, then the press duration at the release
extern int iJointCycleCommand;   // 0, or CMD_TOOL_NEXT/PREVIOUS for the next feedback of a drag
extern int iNbCircleSegment;     // sides of feedback circles

// The tool's collected points, oldest first.
extern ClickPoint* pPickPoint;
extern int iNbPickPoint;

// Automatic polyline placement: -1 off, 0 by delta X, 1 by delta Y, 2 by length.
extern int iPolyAutoMode;
extern float flPolyAutoDxMin, flPolyAutoDxMax, flPolyAutoDyMin, flPolyAutoDyMax, flPolyAutoLenMin, flPolyAutoLenMax;

// The last vector measured by the measuring tool.
extern float flMeasureDelta[3];

// The five last clicked points, newest in slot 0.
extern ClickPoint pickHistory[5];

// Snap settings, stored whole (72 bytes) as the preference "Match system".
enum { MATCH_DIVISION = 302, MATCH_END = 303, MATCH_INTERSECTION = 304, MATCH_PROJECTION = 305 };
typedef struct MatchSystem {
    int32_t bMatchNode;
    int32_t bMatchForce;      // points derived from segments
    int32_t iMatchForceMode;  // MATCH_*
    int32_t bMatchSegment;
    int32_t bMatchEpure;  // construction lines
    int32_t reserved1[7];
    int32_t bMatchEpureConstrained;
    int32_t bMatchEpureParallel;
    int32_t reserved2;
    int32_t iMatchAperture;  // pixels, 1 to 14
    int32_t bMatchJoint;
    int32_t iMatchDivisions;  // 2 or more
} MatchSystem;
extern MatchSystem sMatchSystem;
enum { MATCH_SYSTEM_SIZE = 72 };
// The aperture as the pickers use it: at least one pixel.
int Match_Aperture(void);
// Back to the built-in snap settings.
void Match_SetDefaults(void);

// Appends a copy of the point (null: a zeroed record). 1, or 0 when the list
// cannot grow (then unchanged).
int Interactive_AddPoint(const ClickPoint* point);
// Keeps the first n points.
void Interactive_TruncatePoints(int n);
// Recomputes the screen position of every collected point after a view
// change (the projection calls it with the rectangle it projected on).
void ToolState_ReprojectPoints(const RECT* rect);
// Empties the collected points.
void Interactive_FreePoints(void);
// 1 for pick flags of tools that move the selected nodes' screen positions
// while the mouse moves (translation, rotation and the two scalings).
int Draw_ToolMovesSelection(int pickFlags, int pickParam);

// Pick history: shift and store a copy in slot 0.
void Draw_PushPoint(const ClickPoint* point);
// Pushes node n of the layer (negative: from the end) as a node point.
int Draw_PushNodePoint(Layer* layer, int n);
// The layer of a point's node while that layer still exists and holds the
// node; null otherwise (points outlive layers that are deleted).
Layer* ClickPoint_NodeLayer(const ClickPoint* point);
// A node point: coordinates, screen position, index and layers.
void ClickPoint_FromNode(ClickPoint* out, Layer* layer, int n);

#ifdef __cplusplus
}
#endif
