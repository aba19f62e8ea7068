// The dimension section of a layer inside a Bloc: its size, its writer, its
// checked reader, and the deep copy the undo stack keeps instead.
#pragma once

#include "model/bloc.h"
#include "model/undo.h"

#include "dimensions/cotation.h"

enum {
    COTATION_OLD_RECORD_SIZE = 264  // records of documents without a dimension revision
};

extern "C" {
// Revision of the dimension records of the Bloc being read from a document:
// 0 for documents that predate the revisions, 2 for the current form.
extern int iCotationVersion;
int Cotation_CalculBlocSize(Layer* layer, int mode, const int* position, int withoutCount);
int Cotation_CopyToUndo(Layer* layer, UndoEntry* entry);
// Start-up: registers the dimension section with the Bloc reader and
// writer, the dimensions' life cycle with the model operations, their
// painter with the paint pipeline and their services with the drawing
// window.
void Cotation_Init(void);
}

// mode 1: only the dimensions marked by Cotation_CalculBlocSize, their nodes
// written through position.
int Cotation_LayerToBloc(Layer* layer, BlocWriter* out, const int* position, int mode);
// Checks a section against the node count of its layer and moves past it;
// nothing is kept. 0 for a bad section.
int Cotation_SkipBloc(BlocReader* in, int nbNode);
// Appends the section's dimensions, each node entry moved by nodeOffset.
int Cotation_BlocToLayer(Layer* layer, BlocReader* in, int nodeOffset);
// Moves past a section in the old form, which carries no usable dimensions.
int Cotation_SkipOldBloc(BlocReader* in);
