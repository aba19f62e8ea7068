// Random texts through the expression evaluator, in every unit and both
// display modes, with a variable table that assignments may grow.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/alloc.h"
#include "model/imperial.h"
#include "model/variable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int unit = data[0] % 11;  // every unit code and one beyond
    int metric = (data[0] >> 4) & 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    size_t len = size - 1;

    Var* table = nullptr;
    int count = 0;
    Variable_AddTo(&table, &count, "Mesure", 2.0f, VAR_SCOPE_SYSTEM);
    Variable_AddTo(&table, &count, "x", 0.5f, VAR_SCOPE_MODEL);

    float result = 0.0f;
    ImperialFault fault{};
    // The counted form, straight on the fuzzer's bytes (no terminating zero).
    Imperial_EvaluateEx(text, len, &table, &count, &result, unit, metric, &fault);
    if (fault.code != IMPERIAL_OK && (fault.position < 0 || static_cast<size_t>(fault.position) > len))
        __builtin_trap();
    // The zero-terminated form, as the fields call it.
    char* copy = new char[len + 1];
    memcpy(copy, text, len);
    copy[len] = '\0';
    Imperial_Evaluate(copy, &table, &count, &result, unit, metric);
    delete[] copy;

    if (table)
        ALLOCPTR(&table, count * VAR_STORED_SIZE, 0);
    return 0;
}
