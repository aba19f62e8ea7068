// Settings dialogs of the modelling operations: each edits the values an
// operation reads later (globals, or the caller's variables), storing every
// field as soon as OK has read it; a field that does not evaluate keeps the
// dialog open with the focus on it. All return IDOK (1) or IDCANCEL (2).
#pragma once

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
int Depth_EditFilter(float* minX, float* maxX, int* onX, float* minY, float* maxY, int* onY, float* minZ,
                     float* maxZ, int* onZ);

// Hands the dialogs the model's operations open themselves to the model.
void OpDialogs_Connect(void);

#ifdef __cplusplus
}
#endif
