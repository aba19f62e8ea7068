// Hatch pattern files (the text form of "VelmoraF.pat") through the reader.
// Whatever the file, the patterns kept stay within their records: names
// ended, at most 25 line families of at most 16 dashes, finite numbers and
// line spacings that are not negative. The program writes no pattern file, so
// in place of a round trip the same bytes must read the same way twice.
//
// Run with a corpus folder: when it is empty it is seeded with the pattern
// file the program ships.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/headless.h"

#include "dimensions/motif.h"

#include "fuzz/fuzz_support.h"

namespace {

void CheckPatterns(const Motif* patterns, int count)
{
    fuzz::Check(count >= 0 && count <= MOTIF_MAX_PATTERN && (count == 0 || patterns), "pattern count");
    for (int i = 0; i < count; i++) {
        const Motif& m = patterns[i];
        fuzz::Check(std::memchr(m.szName, 0, sizeof m.szName) != nullptr, "name without its end");
        fuzz::Check(m.iNbLine >= 0 && m.iNbLine <= MOTIF_MAX_LINE, "line families");
        for (int k = 0; k < m.iNbLine; k++) {
            const MotifLine& l = m.line[k];
            fuzz::Check(l.iNbDash >= 0 && l.iNbDash <= MOTIF_MAX_DASH, "dashes");
            for (float v : {l.flX0, l.flY0, l.flDx, l.flDy, l.flAngle})
                fuzz::Check(std::isfinite(v), "a number that is none");
            for (int d = 0; d < l.iNbDash; d++)
                fuzz::Check(std::isfinite(l.flDash[d]), "a dash that is no number");
            fuzz::Check(l.flDy >= 0, "negative line spacing");
        }
    }
}

}  // namespace

void SeedCorpus(const std::string& folder)
{
    fuzz::Seed(folder, "shipped", fuzz::ReadFile(VELMORA_SOURCE_DIR "/resources/VelmoraF.pat"));
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return fuzz::Initialize(argc, argv, SeedCorpus); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = fuzz::Scratch("input.pat");
    fuzz::WriteFile(input, data, size);
    Motif* first = nullptr;
    Motif* second = nullptr;
    int firstCount = 0, secondCount = 0;
    const int result = Motif_ReadFile(input.c_str(), &first, &firstCount);
    CheckPatterns(first, firstCount);
    fuzz::Check(Motif_ReadFile(input.c_str(), &second, &secondCount) == result, "a second read ends otherwise");
    fuzz::Check(secondCount == firstCount &&
                    (firstCount == 0 || std::memcmp(first, second, size_t(firstCount) * sizeof(Motif)) == 0),
                "a second read gives other patterns");
    Motif_Free(&first, &firstCount);
    Motif_Free(&second, &secondCount);
    Headless_Reset();
    return 0;
}
