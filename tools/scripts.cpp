// The catalogue of tool scripts; see scripts.h.
#include "tools/scripts.h"

namespace {
const ToolEntry* const kFamilies[] = {kSegmentTools};
}  // namespace

const Script* Tool_ScriptForCommand(int command)
{
    for (const ToolEntry* family : kFamilies)
        for (const ToolEntry* e = family; e->command; ++e)
            if (e->command == command)
                return e->script;
    return nullptr;
}
