// The tools that hand whole objects to the operation plug-ins: the Boolean
// operations on two picked objects and the volume measure of one, with the
// cube of the same volume around its centre of gravity.
#pragma once

#include "sdk/plugin.h"

#include "tools/scripts.h"

extern "C" {
// The first object of a Boolean command, kept between the two picks.
extern int iBooleanLayerA;
extern int iBooleanObjectA;
}

int Interactive_PickFirstObject(const Script* step);
// The step's variable is the running command.
int Interactive_BooleanDo(const Script* step);
int Interactive_MeasureObject(const Script* step);

// The plug-in operations are looked up through the shell, which sets this
// finder at start-up; without one no operation is offered.
void ObjectTools_SetOperationFinder(const PluginRecord* (*finder)(int operation));
