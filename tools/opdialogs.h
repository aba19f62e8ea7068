// Settings dialogs of the modelling operations: each edits the values an
// operation reads later (globals, or the caller's variables), storing every
// field as soon as OK has read it; a field that does not evaluate keeps the
// dialog open with the focus on it. All return IDOK (1) or IDCANCEL (2).
#pragma once

// The dialogs and their controls.
enum {
    DLG_ALIGNER = 334,
    IDC_ALIGN_ON_X = 300,
    IDC_ALIGN_X = 301,
    IDC_ALIGN_ON_Y = 302,
    IDC_ALIGN_Y = 303,
    IDC_ALIGN_ON_Z = 304,
    IDC_ALIGN_Z = 305,

    DLG_CONGE = 330,
    IDC_CONGE_RADIUS = 300,
    IDC_CONGE_VERTICES = 301,
    IDC_CONGE_INWARD = 302,

    DLG_COUVRAGE = 446,
    IDC_COUVRAGE_ALTITUDE = 300,
    IDC_COUVRAGE_LINKS = 301,
    IDC_COUVRAGE_FACETS = 302,

    DLG_DECOUPE = 327,
    IDC_DECOUPE_STEP_X = 300,
    IDC_DECOUPE_STEP_Y = 301,
    IDC_DECOUPE_LINKS = 302,
    IDC_DECOUPE_3_SIDES = 303,
    IDC_DECOUPE_4_SIDES = 304,
    IDC_DECOUPE_FACETS = 305,

    DLG_DOUBLAGE = 326,
    IDC_DOUBLAGE_ALTITUDE = 300,
    IDC_DOUBLAGE_RIGHT_THICKNESS = 301,
    IDC_DOUBLAGE_LEFT_THICKNESS = 302,
    IDC_DOUBLAGE_LEFT_ON = 303,
    IDC_DOUBLAGE_CORNER_JOIN = 304,
    IDC_DOUBLAGE_CLOSE_CONTOUR = 305,
    IDC_DOUBLAGE_3_SIDES = 306,
    IDC_DOUBLAGE_4_SIDES = 307,
    IDC_DOUBLAGE_FACETS = 308,
    IDC_DOUBLAGE_GRID_ALTITUDE = 1270,  // button: the altitude of the grid the view looks at

    DLG_DUPLICATION = 332,
    IDC_DUPLI_COPIES = 300,
    IDC_DUPLI_DISTANCE_1 = 302,
    IDC_DUPLI_X1 = 303,
    IDC_DUPLI_Y1 = 304,
    IDC_DUPLI_Z1 = 305,
    IDC_DUPLI_DISTANCE_2 = 307,
    IDC_DUPLI_X2 = 308,
    IDC_DUPLI_Y2 = 309,
    IDC_DUPLI_Z2 = 310,
    IDC_DUPLI_RHYTHM_2 = 311,

    DLG_ELEVATION = 336,
    IDC_ELEV_STOREYS = 300,
    IDC_ELEV_DISTANCE = 302,
    IDC_ELEV_STEP_X = 303,
    IDC_ELEV_STEP_Y = 304,
    IDC_ELEV_STEP_Z = 305,
    IDC_ELEV_LINKS = 306,
    IDC_ELEV_3_SIDES = 307,
    IDC_ELEV_4_SIDES = 308,
    IDC_ELEV_FACETS = 309,

    DLG_FROISSAGE = 335,
    IDC_FROISSAGE_RADIUS = 300,
    IDC_FROISSAGE_ON_X = 301,
    IDC_FROISSAGE_ON_Y = 302,
    IDC_FROISSAGE_ON_Z = 303,

    DLG_REVOLUTION = 337,
    IDC_REVOL_AXIS_Z = 300,
    IDC_REVOL_AXIS_X = 301,
    IDC_REVOL_AXIS_Y = 302,  // in the order of the axis codes
    IDC_REVOL_FIRST_NAME = 303,
    IDC_REVOL_FIRST = 304,
    IDC_REVOL_SECOND_NAME = 305,
    IDC_REVOL_SECOND = 306,
    IDC_REVOL_ORTHOGONAL = 307,
    IDC_REVOL_X1 = 308,
    IDC_REVOL_Y1 = 309,
    IDC_REVOL_Z1 = 310,
    IDC_REVOL_X2 = 311,
    IDC_REVOL_Y2 = 312,
    IDC_REVOL_Z2 = 313,
    IDC_REVOL_ANY_AXIS = 314,
    IDC_REVOL_ARC = 315,
    IDC_REVOL_STEPS = 316,
    IDC_REVOL_DX = 317,
    IDC_REVOL_DY = 318,
    IDC_REVOL_DZ = 319,
    IDC_REVOL_LINKS = 320,
    IDC_REVOL_3_SIDES = 321,
    IDC_REVOL_4_SIDES = 322,
    IDC_REVOL_FACETS = 323,

    DLG_TUBAGE = 339,
    IDC_TUBE_SCALE_LINEAR = 300,
    IDC_TUBE_SCALE_EXPONENTIAL = 301,
    IDC_TUBE_SCALE_PROFILE = 305,
    IDC_TUBE_ROTATE_LINEAR = 306,
    IDC_TUBE_ROTATE_EXPONENTIAL = 307,
    IDC_TUBE_ROTATE_ANGLE = 308,
    IDC_TUBE_ROTATE_PROFILE = 309,
    IDC_TUBE_ON_NODE = 310,
    IDC_TUBE_ON_CENTRE = 311,
    IDC_TUBE_LINKS = 312,
    IDC_TUBE_ALIGN_PROFILE = 313,
    IDC_TUBE_3_SIDES = 314,
    IDC_TUBE_4_SIDES = 315,
    IDC_TUBE_FACETS = 316,
    IDC_TUBE_SCALE_COEF_1 = 1272,
    IDC_TUBE_SCALE_COEF_2 = 1273,
    IDC_TUBE_SCALE_COEF_3 = 1274,

    DLG_DEPTH_FILTER = 323,
    IDC_DEPTH_MIN_X = 300,
    IDC_DEPTH_MAX_X = 301,
    IDC_DEPTH_ON_X = 302,
    IDC_DEPTH_MIN_Y = 303,
    IDC_DEPTH_MAX_Y = 304,
    IDC_DEPTH_ON_Y = 305,
    IDC_DEPTH_MIN_Z = 306,
    IDC_DEPTH_MAX_Z = 307,
    IDC_DEPTH_ON_Z = 308,

    DLG_POLYLINE = 325,
    IDC_POLY_AUTO_PLACE = 301,
    IDC_POLY_DX_MIN = 303,
    IDC_POLY_DX_MAX = 304,
    IDC_POLY_DY_MIN = 306,
    IDC_POLY_DY_MAX = 307,
    IDC_POLY_LEN_MIN = 309,
    IDC_POLY_LEN_MAX = 310,
    IDC_POLY_BY_DX = 320,
    IDC_POLY_BY_DY = 321,
    IDC_POLY_BY_LENGTH = 322,
};

#ifdef __cplusplus
extern "C" {
#endif

// 334 "Aligner la Sélection".
int Aligner_EditOptions(float* x, int* onX, float* y, int* onY, float* z, int* onZ);
// 330 "Congé".
int Conge_EditSettings(float* radius, int* vertices, int* inward);
// 446 "Réglage couvrage", on the covering globals.
int Couvrage_EditSettings(void);
// 327 "Réglage Découpe": the patch steps, links and facet sides (-1, 3, 4).
int Decoupe_EditSettings(int* stepX, int* stepY, int* links, int* facetSides);
// 326 "Réglage Doublage".
int Doublage_EditSettings(float* altitude, float* rightThickness, float* thickness, int* leftOn, int* cornerJoin,
                          int* closeContour, int* facetSides);
// 332 "Duplication multiple".
int Duplication_EditSettings(int* copies, float* x1, float* y1, float* z1, float* x2, float* y2, float* z2,
                             int* rhythm2);
// 336 "Réglage Elévation", on the extrusion globals; opens with the steps of
// the last measured vector.
int Elevation_EditSettings(void);
// 335 "Paramètres de Froissage".
int Froissage_EditSettings(float* radius, int* onX, int* onY, int* onZ);
// 337 "Réglage Révolution".
int Revolution_EditSettings(int* orthogonal, float* axis, float* c1, float* c2, float* x1, float* y1, float* z1,
                            float* x2, float* y2, float* z2, float* arc, int* steps, float* dx, float* dy, float* dz,
                            int* links, int* facet);
// 339 "Réglage Tubage", on the tubing globals.
int Tubage_EditSettings(void);
// 323 "Filtre de Profondeur".
int Depth_EditFilter(float* minX, float* maxX, int* onX, float* minY, float* maxY, int* onY, float* minZ, float* maxZ,
                     int* onZ);

// Hands the dialogs the model's operations open themselves to the model.
void OpDialogs_Connect(void);

#ifdef __cplusplus
}
#endif
