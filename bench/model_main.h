// The main of the model's benchmarks: the headless platform under the
// benchmarks, and the layer table freed after them. Included once, at the end
// of a benchmark program.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/headless.h"

#include "model/layer.h"

int main(int argc, char** argv)
{
    Platform_Init("headless");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Layer_FreeTable();
    return 0;
}
