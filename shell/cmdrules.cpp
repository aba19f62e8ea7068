// The central list of the command groups' rule tables, the index from command
// id to rule built from it, and the helpers the rules share (layer walks,
// undo registration, recalculation and redraw).
#include "shell/cmdrules.h"

#include "model/layer.h"
#include "model/modelview.h"
#include "model/undo.h"
#include "model/utils.h"

#include "views/draw.h"

namespace {

// One line per group of commands.
const CommandRuleTable* const kGroups[] = {
    &kDocumentCommands,  &kViewCommands,  &kSelectionCommands,   &kConstructCommands,   &kToolCommands,
    &kFacetCommands,     &kFileCommands,  &kEnvironmentCommands, &kInteractiveCommands, &kShapesCommands,
    &kDimensionCommands, &kCurveCommands, &kObjectCommands,      &kCatalogCommands,
};

// Indexed directly by command id, so slots below FUNC_FIRST_ID exist but stay null.
CommandRuleProc aRuleById[FUNC_LAST_ID + 1];
bool bRulesIndexed = false;

void BuildIndex()
{
    for (CommandRuleProc& p : aRuleById)
        p = nullptr;
    // Set before the tables are joined: a lookup that arrives during the loop reads the partly
    // filled index instead of starting a second build.
    bRulesIndexed = true;
    for (const CommandRuleTable* group : kGroups) {
        for (int i = 0; i < group->count; i++) {
            const CommandRule& r = group->rules[i];
            // Both ends are included, so a rule for a single command has first equal to last.
            for (int id = r.first; id <= r.last; id++) {
                if (id < FUNC_FIRST_ID || id > FUNC_LAST_ID)
                    continue;
                if (aRuleById[id]) {
                    // Two groups claim one command: keep the first, say so.
                    Command_InvariantBox(__LINE__);
                    continue;
                }
                aRuleById[id] = r.proc;
            }
        }
    }
}

}  // namespace

CommandRuleProc CommandRules_Find(int id)
{
    if (!bRulesIndexed)
        BuildIndex();
    // Keeps ids outside the array from being used as an index; the caller gets null, as for an id
    // without a rule.
    if (id < FUNC_FIRST_ID || id > FUNC_LAST_ID)
        return nullptr;
    return aRuleById[id];
}

// Old entries stay in the array until the next lookup, when BuildIndex clears them before joining
// the tables again.
void CommandRules_Reset(void) { bRulesIndexed = false; }

bool Command_IsEditableWithSelection(const Layer* layer)
{
    // A null layer gives false, so callers can pass empty slots unchecked.
    return layer && layer->iNbSelection > 0 && Layer_IsLocked(layer) != 1;
}

Layer* Command_SingleEditableWithSelection(void)
{
    Layer* found = nullptr;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++) {
        if (!Command_IsEditableWithSelection(pLayer[slot]))
            continue;
        // A second match makes the choice ambiguous, so the search ends with null.
        if (found)
            return nullptr;
        found = pLayer[slot];
    }
    return found;
}

bool Command_RegisterLayers(int command, int mask, bool (*accept)(const Layer*), bool* currentRegistered)
{
    if (currentRegistered)
        *currentRegistered = false;
    int k = 1;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++) {
        Layer* layer = pLayer[slot];
        if (!layer || !accept(layer))
            continue;
        // The position advances only for accepted layers: if slots 0, 2 and 5 pass, they get 1, 2
        // and 3.
        int answer = Undo_AddToUndo(layer->iNum, k++, command, 1, mask, 1);
        if (answer == UNDO_REFUSED)
            return false;
        // Tested before the break below, so the layer that got UNDO_WITHOUT_UNDO still counts; a
        // current layer in a later slot is not reported.
        if (currentRegistered && layer == pLayerCur)
            *currentRegistered = true;
        if (answer == UNDO_WITHOUT_UNDO)
            break;  // the history is gone: the others go unrecorded
    }
    // Also reached when no layer was accepted, so true does not prove that anything was
    // registered.
    return true;
}

const RECT* Command_DrawRect(void) { return &rectDrawWin; }

void Command_Recalculate(void)
{
    Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
    Command_Redraw();
}

void Command_Redraw(bool now)
{
    // Does nothing while there is no drawing window.
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | (now ? RDW_UPDATENOW : 0));
}

int Command_InvariantBox(int line) { return InvariantBox("command", line); }
