// Orientation, check and clean of the selected facets of a layer.
#pragma once

// The command whose name the report shows: CMD_ORIENT_NORMALS,
// CMD_OBJECT_CHECK or CMD_OBJECT_CLEAN.
void BoolOrient_SetCommand(int command);
// Orients the facets of the layer in `slot` whose nodes are all selected;
// with check, parts become "CNX" objects; with clean, faulty parts go.
// 1 when a report was written, 0 for a missing or empty layer.
int BoolOrient_Run(int slot, int check, int clean);
