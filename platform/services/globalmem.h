// Global memory as the clipboard sees it.
#pragma once

#include "platform/winsvc.h"

namespace vplat {
bool isGlobalBlock(HGLOBAL h);
}
