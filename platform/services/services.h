// What the service modules share: the last-error slot with errno mapping,
// the table of kernel-object handles (files, searches, processes) and the
// Windows-1252 <-> UTF-8 conversions used at the edges of the layer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/winsvc.h"

namespace vplat {

// Maps an errno value to the closest classic error code and stores it.
DWORD errorFromErrno(int err);
void setErrorFromErrno(int err);

// Windows-1252 text to UTF-8 and back. Bytes without a Windows-1252 meaning
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 code points, so every byte
// string survives a round trip; characters outside Windows-1252 become '?'.
std::string cp1252ToUtf8(std::string_view text);
std::string utf8ToCp1252(std::string_view text);
// Case folding of Windows-1252 letters (ASCII and accented Latin-1 letters).
unsigned char foldCase(unsigned char c);
bool equalNoCase(std::string_view a, std::string_view b);
// Wildcard match (* and ?) without regard to case.
bool matchWildcard(std::string_view pattern, std::string_view name);

// A program path (Windows-1252, "\" or "/") in file-system form.
std::string systemPath(const char* path);
std::string programPath(const std::string& systemPath);
// The file-system path as it is on disk when only the case of its names
// differs, as Windows finds files: each missing name is looked for in its
// folder without regard to case and taken when exactly one entry matches.
// Names that can't be matched are kept as given (a file to be created).
std::string findPathNoCase(const std::string& sysPath);

// Copies `text` with its zero into buffer of `size`; returns the length
// copied, or the size needed (with zero) when the buffer is too small.
DWORD copyOut(const std::string& text, char* buffer, DWORD size);

// Drops the common-dialog answers queued and not taken (Headless_Reset).
void forgetDialogAnswers();

// Kernel objects behind HANDLE values.
struct KernelObject {
    virtual ~KernelObject() = default;
    enum class Kind { File, Find, Process } kind;
    explicit KernelObject(Kind k) : kind(k) {}
};
HANDLE addHandle(std::unique_ptr<KernelObject> object);
KernelObject* objectFromHandle(HANDLE h, KernelObject::Kind kind);
bool closeHandle(HANDLE h);

}  // namespace vplat
