// The expression evaluator behind every numeric field: numbers with either
// decimal mark, the four operations and powers, parentheses, functions,
// variables and assignments, metric units and feet and inches with fractions.
#pragma once

#include <cstddef>

#include "platform/windows.h"

struct Var;

// Why an evaluation failed, and where (offset in the text).
enum ImperialErrorCode : int {
    IMPERIAL_OK = 0,
    IMPERIAL_EMPTY,             // nothing but blanks
    IMPERIAL_UNEXPECTED,        // a character that cannot start or continue a value
    IMPERIAL_MISSING_PAREN,     // "(" or a function without its ")"
    IMPERIAL_UNKNOWN_VARIABLE,  // a name that is no variable
    IMPERIAL_NAME_TOO_LONG,     // a name of more than 39 characters
    IMPERIAL_BAD_NUMBER,        // a decimal point without a digit, a number out of range
    IMPERIAL_BAD_UNIT,          // "c", "d", "da", "h" or "k" not followed by "m"
    IMPERIAL_BAD_FRACTION,      // an inch count or fraction that is not n/d
    IMPERIAL_DIVIDE_BY_ZERO,
    IMPERIAL_BAD_POWER,     // a base at or below 0
    IMPERIAL_BAD_ARGUMENT,  // the square root of a negative number
    IMPERIAL_OUT_OF_RANGE,  // a result that is no finite float
    IMPERIAL_TOO_DEEP,      // parentheses nested beyond what is sensible
    IMPERIAL_TRAILING,      // characters left after the expression
    IMPERIAL_NO_MEMORY      // a new variable could not be stored
};

struct ImperialFault {
    ImperialErrorCode code;
    int position;  // offset of the fault in the text
};

VEXTERN_C_BEGIN
// Evaluates `text` into *result (model units). Returns 1, 2 when the text
// created a variable, 0 on any error (then *result is 0). `metric` 1 reads
// plain numbers in model units, 0 in inches (imperial display of lengths).
int Imperial_Evaluate(const char* text, Var** table, int* count, float* result, int unitCode, int metric);
VEXTERN_C_END

// The same over `len` bytes (no terminating zero needed), with the fault.
int Imperial_EvaluateEx(const char* text, size_t len, Var** table, int* count, float* result, int unitCode, int metric,
                        ImperialFault* fault);
