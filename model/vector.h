// Segments: adding with or without reuse, finding, deleting and renumbering
// them, the segment selection and construction-line styles, picking a segment
// under the pointer, the four-neighbour table and the segment tool settings
// (their dialogs are views/vectordlg.h).
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { VECTOR_STORED_SIZE = 12 };

enum { VECTOR_STYLE_STANDARD = 1, VECTOR_STYLE_HALF_LINE = 2, VECTOR_STYLE_LINE = 3, VECTOR_STYLE_MIXED = 4 };

extern int iTronconNbPart;
extern int bTronconInsertNodes;
extern int iTronconMode;

int Vector_Find(const Layer* layer, int a, int b);
int Vector_NextNeighbour(const Layer* layer, int node, int* restart);
int Vector_Delete(Layer* layer, int a, int b, int message);
int Vector_DeleteAt(Layer* layer, int index);
int Vector_RemapNodes(Layer* layer, const int* newIndex, int index);
int Vector_SelectFromNodeSelection(void);
int Vector_GetSelectedStyle(void);
void Vector_SetSelectedStyle(int style);
int Vector_HitTest(int px, int py, int x1, int y1, int x2, int y2);
int Vector_PickAtPoint(int px, int py, Layer** layer, int* farNode, int* nearNode, int next);

void Vector_ToStored(const Vector* vector, uint8_t out[VECTOR_STORED_SIZE]);
void Vector_FromStored(Vector* vector, const uint8_t in[VECTOR_STORED_SIZE]);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <unordered_map>

// Vector_Add with reuse for many segments in a row. After a few adds that
// scan as Vector_Add does, the layer's segments are looked up by their ends
// in a table made once, so that an operation adding n segments costs n, not
// n times the layer. Segments appended meanwhile by anyone are picked up; a
// layer that lost segments, or a segment found changed in place, has its
// table made again. A segment edited in place into a new pair is not seen
// until then: keep the object for one operation's run of adds.
class VectorReuse {
  public:
    explicit VectorReuse(Layer* layer) : layer_(layer) {}
    // An operation that will add many segments may have the table at once.
    VectorReuse(Layer* layer, bool tableAtOnce) : layer_(layer), scans_(tableAtOnce ? kScansBeforeTable : 0) {}
    // As Vector_Add(layer, a, b, draw, dc, 1, noGrow).
    int Add(int a, int b, int draw = 0, HDC dc = nullptr, int noGrow = 0);

  private:
    static constexpr int kScansBeforeTable = 8;
    void Catch();
    Layer* layer_;
    int scans_ = 0;
    std::unordered_map<uint64_t, int> index_;  // ends, smaller first -> first segment
    int seen_ = 0;
    uint64_t lastKey_ = 0;  // ends of segment seen_ - 1 when it was indexed
};
#endif
