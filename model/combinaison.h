// Layer combinations: named sets of shown layers with a display mode, the
// table pCombinaison/iNbCombinaison, applying one, dropping layers that no
// longer exist, and the stored form of the document's chunk. The dialog that
// edits the table is views/combinaisondlg.h.
#pragma once

#include <cstdint>

#include "platform/windows.h"

#include "sdk/velmora_model.h"  // the Combinaison record and its stored sizes

constexpr int COMBINAISON_OLD_STORED_SIZE = 52;  // older documents: no display mode
constexpr UINT COMBINAISON_FIRST_COMMAND = 12000;

VEXTERN_C_BEGIN
VAPI extern Combinaison* pCombinaison;
VAPI extern int iNbCombinaison;
VEXTERN_C_END

// Shows exactly the layers of combination n with its display mode (command
// 12000 + n). 0 when n is no combination or none of its layers is left.
int Combinaison_Apply(int n);
// The dynamic commands 12000 + n (n < 1000): applies combination n. Returns
// 1 when `command` is one of them (applied or not), 0 for any other command.
int Combinaison_Command(UINT command);
// Drops the layer numbers of combination n that no layer has; with nothing
// left the combination leaves the table and the result is 0, else 1.
int Combinaison_Prune(int n);
// Frees every list and the table (New, Quit).
void Combinaison_FreeAll(void);

// Appends a combination with a copy of `layers`; 1 done, 0 refused (no layer,
// no memory).
int Combinaison_Add(const char* name, const int32_t* layers, int count, int layerMode);

// One line of the dialog's list: its name and the record it stands for (-1
// for a line added during this opening).
struct CombinaisonItem {
    char szName[COMBINAISON_NAME_SIZE];
    int iSource;
};
// Builds the table again in the order of `items`: a line that stands for a
// record copies it under the line's name, a new line takes the layers shown
// now and the current display mode. 1 done; 0 (table untouched) when memory
// ran out. `newIndex` (may be null) receives each line's index in the new
// table, -1 for a new line left out because no layer is shown.
int Combinaison_Rebuild(const CombinaisonItem* items, int count, int* newIndex);
// "Ajouter" and "Renommer" need a name that is on no line (exact comparison).
bool Combinaison_NameIsFree(const char* name, const CombinaisonItem* items, int count);

// Stored record, little-endian; the list pointer is written as 0. Reading
// accepts the 52-byte form (mode 505) and refuses a layer count below 0.
void Combinaison_ToStored(const Combinaison* c, uint8_t out[COMBINAISON_STORED_SIZE]);
bool Combinaison_FromStored(const uint8_t* in, int size, Combinaison* c);
// The document chunk: int32 count, then each record and its layer numbers.
// Reading appends to the table; 0 on a short read or a malformed record.
int Combinaison_WriteToFile(HANDLE file);
int Combinaison_ReadFromFile(HANDLE file);
