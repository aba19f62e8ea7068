// The analysis of a Macintosh document: a pass over the data fork, its field
// databases and its resource fork that decides whether the document is sound
// and, when asked, reports block by block in the console what it found.
#pragma once

#include <stdint.h>

#include "flt/vmx/vmx_block.h"
#include "flt/vmx/vmx_filter.h"

// What a pass saw besides its verdict.
struct VmxAnalysis {
    bool unterminated = false;      // a block lacks its three closing zeros
    bool resourcesDamaged = false;  // the resource fork or one of its records is damaged
};

// The pass of KVX_AnalyseFile on any source. quiet: no new console;
// goOn: report every fault instead of stopping at the first.
int Vmx_Analyse(const VmxSource& source, uint32_t offset, const char* path, bool quiet, bool goOn, VmxAnalysis* seen);
// The recogniser's check of the header and of the first layer block.
bool Vmx_CheckHeaderAt(const VmxSource& source, uint32_t offset);
// The index checks of one parsed block, without a report: every link, curve,
// facet and object node inside the block's nodes, and as many links as declared.
bool Vmx_BlockIndicesSound(const VmxBlock& block);
// The red banner that closes the report of a refused document.
void Vmx_PrintBanner();
