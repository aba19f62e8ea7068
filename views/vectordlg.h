// The settings dialogs of the segment tools (the segments are model/vector.h).
#pragma once

enum : int { DLG_SECTIONS = 321, DLG_SEGMENT_CONSTRAINT = 322, DLG_SEGMENT_STYLE = 368 };
enum : int {
    IDC_CONSTRAINT_ANGLE = 300,
    IDC_CONSTRAINT_LENGTH = 301,
    IDC_CONSTRAINT_ALTITUDE = 302,
    IDC_SECTIONS_COUNT = 300,
    IDC_SECTIONS_INSERT = 301,
    IDC_SECTIONS_MODE_FIRST = 302,  // 302..305: the four ways to cut
    IDC_SECTIONS_MODE_LAST = 305,
    IDC_STYLE_STANDARD = 1334,  // then the half line and the line
    IDC_STYLE_LINE = 1336
};

#ifdef __cplusplus
extern "C" {
#endif

// "Segment sous contrainte": shows the variables "Angle" and "Mesure" and the
// altitude; OK stores the three typed values. IDOK or IDCANCEL.
int Vector_ConstraintDialog(float* angle, float* length, float* altitude);
// "Sections multiples": the number of sections (at least 2), whether nodes
// are inserted and the way to cut (0 to 3). IDOK or IDCANCEL.
int Vector_SectionsDialog(int* count, int* insertNodes, int* mode);
// "Style des Segments sélectionnés": IDOK puts the checked style on the
// selected segments.
int Vector_StyleDialog(void);

#ifdef __cplusplus
}
#endif
