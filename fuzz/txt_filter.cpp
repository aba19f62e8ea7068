// TXT and GEO files through the text filter, loaded from the program folder
// as the host loads it, into the document the host hands a reader (an empty
// layer 0), with the object loading question answered. The first byte picks
// the reader (bit 0: GEO) and the answer (bits 1-2: skip objects, without or
// with hierarchy); the rest is the file.
//
// A read that returns 1 must leave every reference inside its layer, and what
// it built must come back from the TXT writer and reader: the same layers,
// segments, facets and objects, and coordinates within the precision of the
// written numbers.
//
// Run with a corpus folder: when it is empty it is seeded with files of the
// filter's own writer (both forms) and a point file of the same nodes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/winctrl.h"
#include "platform/winuser.h"

#include "model/alloc.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/vector.h"

#include "fuzz/fuzz_support.h"

namespace {

using Entry = int (*)(const char*);
Entry txtRead, txtWritePC, txtWriteMac, geoRead;
int answer = 1001;

// Dialog 113 ("Chargement des objets") is answered as the input asks.
BOOL CALLBACK AnswerDialog(HWND window, LPARAM)
{
    char name[16] = "";
    GetClassName(window, name, sizeof name);
    if (std::strcmp(name, "#32770") == 0) {
        CheckRadioButton(window, 1000, 1002, answer);
        PostMessage(window, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}

void OnIdle(void*) { EnumWindows(AnswerDialog, 0); }

// The document the host hands a reader: one empty layer 0, current.
void EmptyDocument()
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer_DeleteAll();
}

// Structure without the coordinates, which the text form rounds. The text
// form keeps segments as links between nodes, groups objects by kind and
// names plain objects only, so segments count as a set of node pairs,
// objects as a sorted list, and spline names not at all.
std::string Shape()
{
    std::string d;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        if (!l || l->iNbNode == 0)
            continue;
        d += std::to_string(l->iNum) + ":" + std::to_string(l->iNbNode) + "/" + std::to_string(l->iNbFacet) + "/" +
             std::to_string(l->iNbObject) + ";";
        std::set<std::pair<int, int>> segments;
        for (int i = 0; i < l->iNbVector; i++)
            segments.insert(std::minmax(l->pVector[i].a, l->pVector[i].b));
        for (const auto& [a, b] : segments)
            d += std::to_string(a) + "-" + std::to_string(b) + ",";
        for (int i = 0; i < l->iNbFacet; i++) {
            const Facet& f = l->pFacet[i];
            const int n = (f.uFlags & FACET_OWN_LIST) ? f.iNode[0] : (f.uFlags & FACET_TRIANGLE) ? 3 : 4;
            const int32_t* refs = (f.uFlags & FACET_OWN_LIST) ? f.pNodeList : f.iNode;
            d += "f" + std::to_string(f.iColor);
            for (int k = 0; k < n; k++)
                d += "." + std::to_string(uint32_t(refs[k]) & FACET_NODE_MASK);
        }
        std::vector<std::string> objects;
        for (int i = 0; i < l->iNbObject; i++) {
            const Object& o = l->pObject[i];
            // Splines are written without their names, as the text form has it.
            std::string one = std::string("o") + (o.iType == 0 ? o.szName : "") + "#" + std::to_string(o.iType);
            for (int k = 0; k < o.iNbNode; k++)
                one += "." + std::to_string(o.pNode[k]);
            objects.push_back(one);
        }
        std::sort(objects.begin(), objects.end());
        for (const std::string& o : objects)
            d += o;
    }
    return d;
}

std::vector<float> Coordinates()
{
    std::vector<float> c;
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (const Layer* l = pLayer[s])
            for (int i = 0; i < l->iNbNode; i++)
                c.insert(c.end(), {l->pNode[i].x, l->pNode[i].y, l->pNode[i].z});
    return c;
}

// Eight significant digits are written: a coordinate comes back within that.
bool Close(float a, float b)
{
    const double scale = std::fmax(1.0, std::fabs(double(a)));
    return std::isfinite(a) && std::isfinite(b) && std::fabs(double(a) - double(b)) <= 1e-6 * scale;
}

// A model with everything the text form carries: two layers, links, facets
// of three, four and seven nodes, plain objects and splines.
void BuildModel()
{
    EmptyDocument();
    Layer* a = Layer_GetPtr(0);
    const float ring[7][2] = {{0, 0}, {4, 0}, {6, 2}, {5, 5}, {2, 6}, {-1.25f, 3.5f}, {-0.001f, 1}};
    for (auto& p : ring)
        Node_Add(a, p[0], p[1], 0.5f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    for (int i = 0; i < 7; i++)
        Vector_Add(a, i, (i + 1) % 7, 0, nullptr, 0, 0);
    int32_t* list = nullptr;
    ALLOCPTR(&list, 0, 7 * 4);
    for (int i = 0; i < 7; i++)
        list[i] = i;
    Facet_Add(a, 1, 12, 7, 0, 0, 0, 0, list, 0, 0);
    Facet_Add(a, 1, 3, 3, 0, 1, 2, 0, nullptr, 0, 0);
    Facet_Add(a, 1, 250, 4, 2, 3, 4, 5, nullptr, 0, 0);
    auto nodes = [](std::initializer_list<int> values) {
        int32_t* l = nullptr;
        ALLOCPTR(&l, 0, int(values.size()) * 4);
        int k = 0;
        for (int v : values)
            l[k++] = v;
        return l;
    };
    Object_Add(a, "Contour ext\xE9rieur", nodes({0, 1, 2, 3, 4, 5, 6}), 7, 0, 0);
    Object_Add(a, "Pointe", nodes({2, 3}), 2, 0, 0);
    Object_Add(a, "", nodes({0, 3, 6}), 3, 1, 0);
    Layer* b = Layer_Create(12, 0);
    for (int i = 0; i < 5; i++)
        Node_Add(b, float(i) * 1e6f, -float(i) / 3, float(i * i), NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Vector_Add(b, 0, 4, 0, nullptr, 0, 0);
    Vector_Add(b, 4, 1, 0, nullptr, 0, 0);
    Object_Add(b, "Spline", nodes({0, 1, 2, 3, 4}), 5, 1, 0);
}

void SeedCorpus(const std::string& folder)
{
    BuildModel();
    const std::string pc = fuzz::Scratch("seed-pc.txt"), mac = fuzz::Scratch("seed-mac.txt");
    if (txtWritePC(pc.c_str()) == 1)
        for (uint8_t choice : {0x02, 0x00, 0x04})  // without, skip, with hierarchy
            fuzz::Seed(folder, ("pc-" + std::to_string(choice)).c_str(),
                       std::string(1, char(choice)) + fuzz::ReadFile(pc));
    if (txtWriteMac(mac.c_str()) == 1)
        fuzz::Seed(folder, "mac", std::string(1, char(0x02)) + fuzz::ReadFile(mac));
    std::string geo(1, char(0x01));
    char line[96];
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        for (int i = 0; i < pLayer[s]->iNbNode; i++) {
            const Node& n = pLayer[s]->pNode[i];
            std::snprintf(line, sizeof line, "%.6f %.6f\t%.6f\r\n", double(n.x), double(n.y), double(n.z));
            geo += line;
        }
    fuzz::Seed(folder, "geo", geo);
    std::remove(pc.c_str());
    std::remove(mac.c_str());
    EmptyDocument();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    HMODULE filter = LoadLibrary(VELMORA_PROGRAM_DIR "/txt.flt");
    auto entry = [filter](const char* name) {
        return filter ? reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(filter, name))) : nullptr;
    };
    txtRead = entry("Txt_Read");
    txtWritePC = entry("Txt_WritePC");
    txtWriteMac = entry("Txt_WriteMAC");
    geoRead = entry("Txt_ReadGeo");
    fuzz::Check(txtRead && txtWritePC && txtWriteMac && geoRead, "txt.flt is not in the program folder");
    Headless_SetIdleHook(OnIdle, nullptr);
    Layer_InitTable();
    const std::string folder = fuzz::EmptyCorpusFolder(*argc, *argv);
    if (!folder.empty())
        SeedCorpus(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::string input = fuzz::Scratch("input"), written = fuzz::Scratch("written.txt"),
                             again = fuzz::Scratch("again.txt");
    const bool geo = data[0] & 1;
    answer = 1000 + (data[0] >> 1) % 3;
    fuzz::WriteFile(input, data + 1, size - 1);
    EmptyDocument();
    const int result = geo ? geoRead(input.c_str()) : txtRead(input.c_str());
    if (result == 1) {
        fuzz::CheckModel();
        const std::string shape = Shape();
        const std::vector<float> coordinates = Coordinates();
        // A node with more neighbours than the text form holds is refused by
        // the writer with a message: nothing to read back then.
        if (txtWritePC(written.c_str()) == 1) {
            EmptyDocument();
            if (txtRead(written.c_str()) != 1) {
                const int boxes = Headless_MessageBoxCount();
                std::fprintf(stderr, "%s\n", boxes ? Headless_MessageBoxText(boxes - 1) : "(no message)");
                fuzz::Fail("the filter cannot read what it wrote");
            }
            fuzz::CheckModel();
            if (Shape() != shape) {
                std::fprintf(stderr, "read:\n%s\nread back:\n%s\n", shape.c_str(), Shape().c_str());
                fuzz::Fail("the written file reads back as another model");
            }
            const std::vector<float> back = Coordinates();
            fuzz::Check(back.size() == coordinates.size(), "nodes lost through the written file");
            for (size_t i = 0; i < back.size(); i++)
                fuzz::Check(Close(coordinates[i], back[i]), "a coordinate moved through the written file");
        }
    }
    EmptyDocument();
    Headless_Reset();
    Headless_SetIdleHook(OnIdle, nullptr);
    return 0;
}
