// Printer device contexts, for the drawing module's CreateDC, GetDeviceCaps
// and DeleteDC: a printer DC is a memory DC over a page-sized picture whose
// capabilities are the printer's.
#pragma once

#include "platform/winsvc.h"

namespace vplat {

// A DC for the printer named by `device` (or `driver` when device is null;
// the default printer when both are empty), or null when no such printer
// exists. `output` names the file the PDF printer writes.
HDC printerCreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devmode);
// The printer's value of a GetDeviceCaps index; false when hdc is no printer DC.
VAPI_TEST bool printerDeviceCaps(HDC hdc, int index, int* value);
// Forgets a printer DC that is being deleted (an unfinished document is abandoned).
VAPI_TEST void printerDeleted(HDC hdc);

}  // namespace vplat
