// The offer of the registered clipboard formats that a Velmora process makes
// to the user's other Velmora processes through a shared file: how it is
// written, and how the bytes another process wrote are read and checked.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

namespace vplat {

struct ClipboardOffer {
    uint32_t pid = 0;     // the writer's process
    uint32_t serial = 0;  // the writer's offer, with pid naming it
    std::string display;  // the X display the writer was on (":12")
    std::string server;   // the token of the X server behind that display
    std::string text;     // what the system clipboard held (UTF-8) when the offer was made
    std::vector<std::pair<std::string, std::string>> formats;  // name (Windows-1252), data
};

// The shared file's bytes:
//   "VCLP", u32 version 2, u32 pid, u32 serial, u32 length + display,
//   u32 length + server, u32 length + text,
//   u32 format count, per format: u16 name length + name, u32 length + data
// (little-endian). Formats with an empty name or one over 255 characters
// are left out.
VAPI_TEST std::string encodeClipboardOffer(const ClipboardOffer& offer);

// Reads bytes another process wrote. False, with *offer unspecified, unless
// they are exactly one sound offer: magic and version, every length within
// the bytes, at most 1,000 formats, names of 1 to 255 characters, nothing left
// over.
VAPI_TEST bool decodeClipboardOffer(const std::string& bytes, ClipboardOffer* offer);

// Gives the offer the place where it is valid: the X display of DISPLAY and
// its server's token (left there now when the server has none yet). False,
// with both empty, when no X server answers. Another process takes an offer
// only where its own place is the same.
VAPI_TEST bool placeClipboardOffer(ClipboardOffer* offer);

}  // namespace vplat
