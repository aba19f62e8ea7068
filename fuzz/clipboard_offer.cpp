// The clipboard file through which another Velmora process offers its
// registered formats (a Bloc above all): the bytes another process wrote are
// read and checked as the clipboard reads them. An offer that reads is
// exactly what the writer makes of it, byte for byte, and its Blocs read
// into a model leave every reference inside its layer.
//
// Run with a corpus folder: when it is empty it is seeded with offers made
// by the clipboard's own writer, holding Blocs of the program's writer.
#include "platform/services/clipboard_offer.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/vector.h"

#include "fuzz/fuzz_support.h"

namespace {

std::string SquareBloc()
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer* l = Layer_Create(0, 0);
    const float xy[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (auto& p : xy)
        Node_Add(l, p[0], p[1], 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    for (int i = 0; i < 4; i++)
        Vector_Add(l, i, (i + 1) % 4, 0, nullptr, 0, 0);
    Facet_Add(l, 1, 7, 4, 0, 1, 2, 3, nullptr, 0, 0);
    l->uFlags |= LAYER_BLOC_MARK;
    void* bloc = nullptr;
    const int size = Model_LayerToBloc(&bloc, 0, INVALID_HANDLE_VALUE, nullptr, 0);
    std::string bytes(static_cast<const char*>(bloc), bloc ? size_t(size) : 0);
    if (bloc)
        Model_FreeBloc(bloc);
    return bytes;
}

// A Bloc offered under the program's format goes where a paste sends it.
void ReadBloc(const std::string& data)
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer_Create(0, 0);
    void* bloc = Model_BlocFromBytes(data.data(), data.size());
    if (!bloc)
        return;
    BlocSource src;
    BlocSource_Init(&src);
    src.pMemory = bloc;
    if (Model_BlocToLayer(&src, nullptr, 1) == 1)
        fuzz::CheckModel();
    Model_FreeBloc(bloc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    Layer_InitTable();
    const std::string folder = fuzz::EmptyCorpusFolder(*argc, *argv);
    if (!folder.empty()) {
        vplat::ClipboardOffer offer;
        offer.pid = 4242;
        offer.serial = 77;
        fuzz::Seed(folder, "nothing", vplat::encodeClipboardOffer(offer));
        offer.display = ":12";
        offer.server = "0123456789abcdef0123456789abcdef";
        offer.text = "Calque \xC3\xA9";
        offer.formats.emplace_back("Velmora NT", SquareBloc());
        fuzz::Seed(folder, "bloc", vplat::encodeClipboardOffer(offer));
        offer.formats.emplace_back("Autre format", std::string("\0\1\2", 3));
        fuzz::Seed(folder, "bloc-and-more", vplat::encodeClipboardOffer(offer));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vplat::ClipboardOffer offer;
    if (vplat::decodeClipboardOffer(bytes, &offer)) {
        fuzz::Check(offer.formats.size() <= 1000, "too many formats");
        for (const auto& [name, format] : offer.formats) {
            fuzz::Check(!name.empty() && name.size() <= 255, "a format name of the wrong length");
            if (name == "Velmora NT")
                ReadBloc(format);
        }
        fuzz::Check(vplat::encodeClipboardOffer(offer) == bytes, "an offer read is written otherwise");
    }
    Headless_Reset();
    return 0;
}
