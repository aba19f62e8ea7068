// The rules of the commands, kept in tables by group of commands, one file per
// group; the dispatcher joins the tables of the central list at start-up. A
// rule adds its own conditions to the flags word, stops there in query mode or
// when refused, acts, and ends the way its command ends.
#pragma once

#include "shell/command.h"

// One call of the dispatcher as a rule sees it.
struct CommandCall {
    HWND window;
    int id;
    LPARAM lParam;
    int code;
    int execute;
    int flags;
    bool repeatable;  // flag 2 of the record

    void Disable(bool condition)
    {
        if (condition)
            flags |= CMD_DISABLED;
    }
    void Check(bool condition)
    {
        if (condition)
            flags |= CMD_CHECKED;
    }
    // After the conditions: true when the command is to act now. In query
    // mode, or when disabled (the refusal beeps unless a modal dialog is
    // open), the rule returns `flags` instead.
    bool Run();
    // The normal ending: the toolbars ask for their states again, a
    // repeatable command is remembered for 392; 0.
    int Done();
    // Ends without the toolbar refresh and without being remembered; 0.
    int DoneQuiet();
};

typedef int (*CommandRuleProc)(CommandCall& call);

// The commands first..last follow `proc`.
struct CommandRule {
    int first, last;
    CommandRuleProc proc;
};

struct CommandRuleTable {
    const CommandRule* rules;
    int count;
};

// The groups, in the order they are joined. A group of commands adds its
// table here and one line to the list in cmdrules.cpp.
extern const CommandRuleTable kDocumentCommands;     // document, edit, undo, help, program settings
extern const CommandRuleTable kViewCommands;         // view, camera, grid, display, render modes
extern const CommandRuleTable kSelectionCommands;    // selection, layers, general tools
extern const CommandRuleTable kConstructCommands;    // construction and modification operations
extern const CommandRuleTable kToolCommands;         // commands that start an interactive tool
extern const CommandRuleTable kFacetCommands;        // facets, dimensions, measures
extern const CommandRuleTable kFileCommands;         // documents, clipboard, preferences
extern const CommandRuleTable kEnvironmentCommands;  // layer window, environments, key bindings
extern const CommandRuleTable kInteractiveCommands;  // the running tool, the numeric and snap bars
extern const CommandRuleTable kShapesCommands;       // primitive bodies, circle settings, numeric arc, clicview
extern const CommandRuleTable kCurveCommands;  // curves of the selection, curves into nodes, terrain, polyline split
extern const CommandRuleTable kDimensionCommands;  // the dimension palette, tools and operations
extern const CommandRuleTable kObjectCommands;     // object tools, library, joints, object bar and manager
extern const CommandRuleTable kCatalogCommands;    // triangulation, depth filter, operation settings

// The rule of an id of the table, null when no group has one yet. Builds the
// index on first use; a command given two rules shows the invariant box.
CommandRuleProc CommandRules_Find(int id);
// Drops the index (the tables stay); the next lookup builds it again.
void CommandRules_Reset(void);

// Helpers of the rules, over the layer range iFirstLayer..iLastLayer.
struct Layer;
// A layer whose node selection is not empty and that is not locked.
bool Command_IsEditableWithSelection(const Layer* layer);
// The only editable layer with a selection, null when there are none or several.
Layer* Command_SingleEditableWithSelection(void);
// Registers each layer of the range that `accept` takes for undo as one group
// (positions 1, 2 ...) with the call's command and `mask`. false when the user
// refused (nothing may change then). `currentRegistered` tells whether the
// current layer was among them.
bool Command_RegisterLayers(int command, int mask, bool (*accept)(const Layer*), bool* currentRegistered = nullptr);
// The rectangle of the drawing window for recalculations.
const RECT* Command_DrawRect(void);
// Model_Calcul(5) and an invalidation of the drawing window without erase.
void Command_Recalculate(void);
// The invalidation alone; `now` also paints at once.
void Command_Redraw(bool now = false);
// 569 and 570 when no tool takes them: the interactive camera's reference
// point, or the next or previous entity of the current layer.
int Command_StepEntity(CommandCall& call);
// The invariant box of the dispatcher's module; 0.
int Command_InvariantBox(int line);
