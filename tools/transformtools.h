// Handlers of the transform tools (directed translation and the drags that
// move the selection, rotations, scalings, point, axis and plane
// symmetries as copies or in place) and of the camera tool "Clicview".
#pragma once

#include "tools/interactive.h"

int Interactive_TranslateSelection(const Script* step);
int Interactive_RotationCentre(const Script* step);
int Interactive_RotateSelection(const Script* step);
int Interactive_ScaleSelection(const Script* step);
int Interactive_Symmetry(const Script* step);
int Interactive_SetClicView(const Script* step);

// The object library starts the drop of a library object with this: its
// joint, or its first selected node, follows the pointer to the next click.
void Tool_StartLibraryDrop(void);
