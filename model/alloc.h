// The one memory routine of the model: every array and record of a layer is
// allocated, grown, shrunk and freed here, by the executable and by plug-ins
// alike, so that a failure always reaches the user the same way.
#pragma once

#include "sdk/velmora_model.h"

// AllocPtr2_ with the caller's place filled in.
#define ALLOCPTR(pp, oldSize, newSize) AllocPtr2_((pp), (oldSize), (newSize), __FILE__, __LINE__)
#define ALLOCGROW(pp, usedSize, newSize) AllocPtr_Grow((pp), (usedSize), (newSize), __FILE__, __LINE__)
#define ALLOCGROWRECORDS(pp, count, more, recordBytes)                                                                 \
    AllocPtr_GrowRecords((pp), (count), (more), (recordBytes), __FILE__, __LINE__)
#define ALLOCROOMFORONE(pp, count, recordBytes) AllocPtr_RoomForOne((pp), (count), (recordBytes), __FILE__, __LINE__)
#define ALLOCRESERVE(pp, newSize) AllocPtr_Reserve((pp), (newSize), __FILE__, __LINE__)

#ifdef __cplusplus
extern "C" {
#endif

// Bytes a block from AllocPtr2_ holds: the size it was last given (0 for null
// and for blocks that did not come from AllocPtr2_). Lets the model check
// that a caller who promised to have grown an array really did before it
// writes there.
int AllocPtr_Capacity(const void* block);

// Grows an array whose first usedBytes are in use to newBytes, zeroing the
// rest; also right when the block exists but nothing of it is in use (where
// an old size of 0 would mean "allocate" and lose the block).
int AllocPtr_Grow(void* ppBlock, int usedBytes, int newBytes, const char* file, int line);

// Grows an array of count records to room for more after them (counts not
// negative). A size past what one block can hold is refused with 0 before
// anything is touched; no growth asked is success.
int AllocPtr_GrowRecords(void* ppBlock, int count, int more, int recordBytes, const char* file, int line);

// Makes room for one record after count: nothing when the block holds it
// already, else growth by half the count again, so that adding records one
// by one copies each record a bounded number of times.
int AllocPtr_RoomForOne(void* ppBlock, int count, int recordBytes, const char* file, int line);

// Gives a block (new when the pointer is null) room for newBytes, keeping
// what it held up to its old size and leaving the bytes past it as they
// come: for arrays that the caller fills before it counts them, where
// zeroing first would write every byte twice.
int AllocPtr_Reserve(void* ppBlock, int newBytes, const char* file, int line);

#ifdef __cplusplus
}
#endif
