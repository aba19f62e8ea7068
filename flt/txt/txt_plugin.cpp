// The text filter's face towards the host: its record table, and the boxes
// and progress polling shared by its readers and writers.
#include <cstdio>

#include "platform/winuser.h"

#include "flt/common/filter_frame.h"
#include "flt/txt/txt_filter.h"

// The host pairs the i-th recogniser with the i-th reader: keep TXT before GEO in both.
const FilterRecord kFilterRecords[] = {
    {"Txt_Read", "Texte", "TXT", PLUGIN_READER},
    {"Txt_WritePC", "Texte", "TXT", PLUGIN_WRITER},
    {"Txt_WriteMAC", "Texte (Macintosh)", "TXT", PLUGIN_WRITER},
    {"Txt_Accept", "Texte", "TXT", PLUGIN_RECOGNISER},
    {"Txt_ReadGeo", "Triplets XYZ", "GEO", PLUGIN_READER},
    {"Txt_AcceptGeo", "Triplets XYZ", "GEO", PLUGIN_RECOGNISER},
};
const int kFilterRecordCount = static_cast<int>(sizeof kFilterRecords / sizeof kFilterRecords[0]);

int Txt_AskObjectLoadMode() { return Filter_AskObjectLoadMode(); }

int Txt_PollCancel()
{
    KillTime();
    return GetCancel() ? 1 : 0;
}
