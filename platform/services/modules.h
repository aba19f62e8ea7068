// Module handles for the other service modules.
#pragma once

#include <string>

#include "platform/winsvc.h"

namespace vplat {
std::string executablePath();  // file-system path of the running program
HMODULE executableModule();
std::string modulePath(HMODULE module);            // file-system path, "" when unknown
HMODULE moduleOfPath(const std::string& sysPath);  // a loaded module by its file, or null
}  // namespace vplat
