// Blocs through the reader with the dimension codec registered, as the
// program runs: dimensions of every stored kind travel with their layer. See
// bloc_target.h; besides the model's own references, each dimension's nodes
// must lie inside its layer after a read.
#include <algorithm>
#include <cstring>

#include "dimensions/cotation.h"
#include "dimensions/cotationbloc.h"

#include "fuzz/bloc_target.h"

namespace {

void AddDimension(Layer* layer, int kind, std::initializer_list<int32_t> nodes, const char* text, int points)
{
    Cotation c{};
    c.iSize = COTATION_RECORD_SIZE;
    c.iKind = kind;
    c.iView = 3;
    c.flDisplacement[0] = 1.5f;
    c.iNbNode = int(nodes.size());
    ALLOCPTR(&c.piNode, 0, c.iNbNode * 4);
    std::copy(nodes.begin(), nodes.end(), c.piNode);
    Cotation_NewExt(&c);
    if (text) {
        ALLOCPTR(&c.pText, 0, int(std::strlen(text)) + 1);
        std::strcpy(c.pText, text);
    }
    if (points) {
        ALLOCPTR(&c.pPoint, 0, points * COTATION_POINT_SIZE);
        for (int k = 0; k < 3 * points; k++)
            c.pPoint[k] = 0.25f * float(k);
        Cotation_SetPointCount(&c, points);
    }
    Cotation_Append(layer, &c);
    Cotation_Free(&c);
}

// Every stored kind between the two layers of the seed model.
void AddDimensions(Layer* square, Layer* triangle)
{
    AddDimension(square, COTATION_HORIZONTAL, {0, 1}, "\\M \\U", 0);
    AddDimension(square, COTATION_PROJECTED, {1, 2}, nullptr, 0);
    AddDimension(square, COTATION_HATCH, {0, 1, 2, 3}, nullptr, 0);
    AddDimension(square, COTATION_FILL, {0 | COTATION_NO_EDGE, 2, 3}, "S", 2);
    AddDimension(triangle, COTATION_ANGLE, {0, 1, 2, 4}, "a", 0);
    AddDimension(triangle, COTATION_TEXT, {4}, nullptr, 1);
}

void CheckDimensions(const Layer* layer)
{
    fuzz::Check(layer->iNbCotation >= 0 && (layer->iNbCotation == 0 || layer->pCotation),
                "dimensions counted without an array");
    for (int i = 0; i < layer->iNbCotation; i++) {
        const Cotation& c = layer->pCotation[i];
        fuzz::Check(c.iNbNode >= 0 && (c.iNbNode == 0 || c.piNode), "dimension nodes counted without a list");
        for (int k = 0; k < c.iNbNode; k++)
            fuzz::Check(fuzz::InRange(c.piNode[k] & COTATION_NODE_MASK, layer->iNbNode),
                        "dimension node outside its layer");
    }
    for (int i = 0; i < layer->iNbCotationSelection; i++)
        fuzz::Check(fuzz::InRange(layer->pCotationSelection[i], layer->iNbCotation),
                    "selected dimension outside its layer");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Cotation_Init();
    bloctarget::addDimensions = AddDimensions;
    bloctarget::checkDimensions = CheckDimensions;
    return bloctarget::Initialize(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return bloctarget::TestOneInput(data, size); }
