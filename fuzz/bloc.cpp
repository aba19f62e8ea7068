// Blocs through the reader, without the dimension codec: a Bloc holding
// dimensions is refused whole. See bloc_target.h.
#include "fuzz/bloc_target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return bloctarget::Initialize(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return bloctarget::TestOneInput(data, size); }
