// A model in millimetres seen from the top at zoom 1 on a 400 x 300 drawing
// rectangle, a medium of 96 dots per inch, and helpers that build
// dimensions of a given style from node positions.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "model/extrema.h"
#include "model/metrics.h"
#include "model/modelview.h"

#include "views/draw.h"
#include "views/pov.h"

#include "dimensions/cds.h"
#include "dimensions/cotationdraw.h"
#include "dimensions/cotationops.h"
#include "dimensions/cotationpal.h"

#include "tests/model/core_fixture.h"

namespace dimtest {

class DimTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        Metrics_Reset();
        iWorldUnitCode = UNIT_MM;
        Metrics_CalculGlobales();
        flScreenHPixPerCm = flScreenVPixPerCm = 10.0f;  // one millimetre, one pixel
        flCurMediaHRes = flCurMediaVRes = 96.0f;
        Pov_SetDefaults(&pov);
        pov.flZoom = 1.0f;
        pov.flPanX = pov.flPanY = 0.0f;
        pCurPov = &pov;
        iLastShow = VIEW_TOP;
        iCurGrid = 0;
        rectDrawWin = RECT{0, 0, 400, 300};
        flCotationViewScale = FLT_MAX;
        bCotationShowFrames = 0;
    }
    void TearDown() override
    {
        if (HWND palette = Cotation_GetPaletteWindow())
            DestroyWindow(GetParent(palette));
        pCurPov = nullptr;
        coretest::ModelTest::TearDown();
    }

    // A layer with nodes at the given model points, projected.
    Layer* LayerAt(int num, const std::vector<std::array<float, 3>>& points)
    {
        Layer* l = LayerWithPoints(num, points);
        Project(l);
        return l;
    }
    static void Project(Layer* l)
    {
        for (int i = 0; i < l->iNbNode; i++)
            Model_GetScreenCoord(&l->pNode[i], nullptr, &rectDrawWin);
        Model_CalculLayerExtrema(l);
        l->iClipState = 2;
    }

    // Appends a dimension of the style's kind made from picked points: the
    // first `nodes` of them are the layer's nodes with those indices, the
    // others free points. Its index, -1 when nothing was made.
    static int Make(Layer* l, const CDS& style, int a, std::vector<int> nodes,
                    std::vector<std::array<float, 3>> free = {})
    {
        std::vector<ClickPoint> p;
        for (int n : nodes) {
            const Node& node = l->pNode[n];
            p.push_back(ClickPoint{node.x, node.y, node.z, node.sx, node.sy, l, n, l, 1});
        }
        for (const auto& f : free)
            p.push_back(ClickPoint{f[0], f[1], f[2], 0, 0, nullptr, -1, nullptr, 0});
        const int before = l->iNbCotation;
        if (!Cotation_Add(l, a, 0, int(p.size()), p.data(), &style) || l->iNbCotation == before)
            return -1;
        return l->iNbCotation - 1;
    }

    // The default style of a kind, with its text replaced when asked.
    static CDS Style(int kind, const char* text = nullptr)
    {
        CDS cds;
        Cotation_CDSInit(&cds);
        cds.iKind = kind;
        if (text) {
            Cotation_CDSFree(&cds);
            cds.text.pText = Dup(text);
        }
        return cds;
    }
    static char* Dup(const char* text)
    {
        char* out = nullptr;
        ALLOCPTR(&out, 0, int(std::strlen(text)) + 1);
        std::strcpy(out, text);
        return out;
    }

    Pov pov{};
};

}  // namespace dimtest
