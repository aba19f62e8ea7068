// The catalogue of tool scripts; see scripts.h.
#include "tools/scripts.h"

namespace {
// Finds a script by walking the family tables in the order listed here, so the first match wins if
// two tables share a number.
const ToolEntry* const kFamilies[] = {kSegmentTools, kCircleTools, kPrimitiveTools, kTransformTools,
                                      kCurveTools,   kObjectTools, kCatalogTools};
const DrawToolEntry* const kDrawFamilies[] = {kTransformDrawTools, kCatalogDrawTools};
}  // namespace

const Script* Tool_ScriptForCommand(int command)
{
    // Command 0 can match nothing, because it marks the end of each table.
    for (const ToolEntry* family : kFamilies)
        for (const ToolEntry* e = family; e->command; ++e)
            if (e->command == command)
                return e->script;
    return nullptr;
}

const DrawToolEntry* Tool_DrawToolEntry(int which)
{
    for (const DrawToolEntry* family : kDrawFamilies)
        for (const DrawToolEntry* e = family; e->script; ++e)
            if (e->which == which)
                return e;
    return nullptr;
}

void Tool_StartDrawTool(int which)
{
    const DrawToolEntry* e = Tool_DrawToolEntry(which);
    // A negative one-shot flag takes the user's preference at the moment of starting; 0 or more
    // overrides it.
    if (e)
        Interactive_Start(e->script, e->oneShot < 0 ? bInteractiveShot : e->oneShot, e->command, 0);
}
