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

// The construction tools on nodes and segments.
extern const ToolEntry kSegmentTools[];

// The script a command starts, or null when it starts none.
const Script* Tool_ScriptForCommand(int command);
