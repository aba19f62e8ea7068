// The resources of a Macintosh document: finding its resource fork (a
// companion ".RFK" file beside a bare document, or inside a MacBinary file),
// checking that every resource read holds its whole record, and importing
// layer names, tile positions, palettes, points of view and combinations.
#pragma once

#include <stdint.h>
#include <string>

#include "flt/vmx/vmx_block.h"
#include "flt/vmx/vmx_resfork.h"

struct VmxFork {
    enum { NONE, COMPANION, MACBINARY } where = NONE;
    std::string companion;  // path of the companion file
    uint32_t at = 0;        // start of the fork inside a MacBinary file
    HANDLE file = INVALID_HANDLE_VALUE;
};

// Finds and loads the fork of the document read from `doc` at `docOffset`
// (0 bare, 128 MacBinary). FORK_ABSENT: the document has no fork we can use.
ForkStatus Vmx_OpenDocumentFork(const VmxSource& doc, uint32_t docOffset, const char* path, VmxFork* fork,
                                std::string* why);
void Vmx_CloseDocumentFork(VmxFork* fork);
// Every resource the import reads must hold its whole record.
bool Vmx_CheckDocumentResources(const VmxHeader& header, std::string* why);
// Imports the loaded fork into the model; false when memory ran out.
bool Vmx_ImportResources(const VmxHeader& header);
