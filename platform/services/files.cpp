// Files and directory search with the classic calls: program paths are
// Windows-1252 with "\" or "/" between folders, the file system sees UTF-8.
// Share modes are enforced between the handles of this process and, through
// advisory locks, against other Velmora processes for exclusive opens.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/services/services.h"

namespace vplat {
namespace {

// One open handle from CreateFile. The access and share fields keep what the caller asked for,
// which may differ from the mode of fd. The pair dev and ino identifies the file itself, so two
// paths or hard links to one file meet in the same share check.
struct FileObject : KernelObject {
    int fd = -1;
    DWORD access = 0;
    DWORD share = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    FileObject() : KernelObject(Kind::File) {}
    ~FileObject() override;
};

// The list holds plain pointers and owns nothing: CreateFile adds an object and its destructor
// takes it out again, so an entry lasts as long as its object. shareAllows and DeleteFile walk it
// to find other handles on a file.
std::vector<FileObject*>& openFiles()
{
    static std::vector<FileObject*> files;
    return files;
}

FileObject::~FileObject()
{
    auto& files = openFiles();
    files.erase(std::remove(files.begin(), files.end(), this), files.end());
    if (fd >= 0)
        close(fd);  // also drops the advisory lock
}

// A search is a snapshot: FindFirstFile fills and sorts the entries, and next is the index of the
// one FindNextFile hands out. Files made or removed later don't change a running search.
struct FindObject : KernelObject {
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
    FindObject() : KernelObject(Kind::Find) {}
};

// Sets the last error itself when the handle isn't an open file, so a caller can simply return its
// failure value on null.
FileObject* fileOf(HANDLE h)
{
    auto* f = static_cast<FileObject*>(objectFromHandle(h, KernelObject::Kind::File));
    if (!f)
        SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

// Turns access rights into the share bits they need from others, so that access and share modes
// can be compared by mask. GENERIC_READ | GENERIC_WRITE gives FILE_SHARE_READ | FILE_SHARE_WRITE;
// access 0 gives 0, which no share mode refuses.
DWORD rightsOf(DWORD access)
{
    DWORD r = 0;
    if (access & (GENERIC_READ | GENERIC_ALL))
        r |= FILE_SHARE_READ;
    if (access & (GENERIC_WRITE | GENERIC_ALL))
        r |= FILE_SHARE_WRITE;
    return r;
}

// Whether a new handle with `access`/`share` may join those already open on the file.
bool shareAllows(dev_t dev, ino_t ino, DWORD access, DWORD share)
{
    const DWORD wanted = rightsOf(access);
    for (const FileObject* f : openFiles()) {
        if (f->dev != dev || f->ino != ino)
            continue;
        // The check runs both ways. Here the new handle must fit what the open one shares: a
        // writer joining a handle that shares FILE_SHARE_READ alone is refused.
        if ((wanted & ~f->share) != 0)
            return false;
        // And here the open handle must fit what the new one shares: if a writer is already there,
        // a reader that shares FILE_SHARE_READ alone is refused.
        if ((rightsOf(f->access) & ~share) != 0)
            return false;
    }
    return true;
}

// The added seconds move the start from 1970 to 1601: tv_sec 0 gives 116444736000000000 steps. For
// times before 1970 the unsigned sum wraps round to the right value, and nanoseconds below a full
// step are dropped, so 250 becomes 2.
void fileTime(const timespec& t, FILETIME& out)
{
    // 100-nanosecond steps since 1 January 1601.
    const uint64_t v =
        (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
    out.dwLowDateTime = static_cast<DWORD>(v);
    out.dwHighDateTime = static_cast<DWORD>(v >> 32);
}

// Expects st to be the stat result for sysPath, and name its last part. A folder gets the
// read-only mark just when access() answers EACCES; a file gets it also when its mode has no write
// bit at all, as with 0444.
DWORD attributesOf(const std::string& sysPath, const struct stat& st, const std::string& name)
{
    DWORD a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    // Read-only is the file's own mark, as on Windows, whoever asks: a file
    // nobody may write stays read-only for the administrator too.
    if ((!S_ISDIR(st.st_mode) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) ||
        (access(sysPath.c_str(), W_OK) != 0 && errno == EACCES))
        a |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.')
        a |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL stands alone: it is returned when no other attribute applies, so the
    // result is never 0.
    return a ? a : static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
}

std::string baseName(const std::string& sysPath)
{
    const size_t slash = sysPath.find_last_of('/');
    return slash == std::string::npos ? sysPath : sysPath.substr(slash + 1);
}

// A missing file whose folder is missing too is a path error, as classically.
void setNotFound(const std::string& sysPath)
{
    const size_t slash = sysPath.find_last_of('/');
    // A name without a slash lies in the current folder and one straight under "/" in the root, so
    // neither needs its folder looked up. For "a/b.txt" the folder "a" is tested, and a plain file
    // called "a" counts as a missing path too.
    if (slash != std::string::npos && slash > 0) {
        struct stat st;
        const std::string folder = sysPath.substr(0, slash);
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return;
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
}

// Sets the last error for a failed call on `sysPath` from errno.
void setPathError(const std::string& sysPath)
{
    // Relies on errno as the failed call left it, so nothing that may change errno can come
    // between that call and this one.
    if (errno == ENOENT)
        setNotFound(sysPath);
    else
        setErrorFromErrno(errno);
}

// stat() that sets the last error when the path can't be read.
bool statPath(const std::string& sysPath, struct stat* st)
{
    // stat() follows links, so a link whose target is gone is reported as not found.
    if (stat(sysPath.c_str(), st) == 0)
        return true;
    setPathError(sysPath);
    return false;
}

// Flushes the folder that holds sysPath, so that a name just given to a
// file survives a power cut. File systems that cannot flush a folder keep
// their names on their own.
bool syncFolderOf(const std::string& sysPath)
{
    const size_t slash = sysPath.find_last_of('/');
    // "a/b" gives "a", a bare "b" gives the current folder, and "/b" gives "/", where cutting at
    // the slash would leave an empty name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : sysPath.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        setErrorFromErrno(errno);
        return false;
    }
    const bool ok = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    // The error is recorded before close(), which may change errno.
    if (!ok)
        setErrorFromErrno(errno);
    close(fd);
    return ok;
}

bool copyFileContents(const std::string& from, const std::string& to, bool failIfExists)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setErrorFromErrno(errno);
        return false;
    }
    struct stat st;
    fstat(in, &st);
    // O_EXCL makes the existence test and the creation one step, while O_TRUNC empties an existing
    // target, which keeps its own permissions.
    const int out =
        open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), st.st_mode & 0777);
    if (out < 0) {
        setErrorFromErrno(errno);
        close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t r = read(in, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            if (r < 0)
                ok = false;
            break;
        }
        // write() may take less than it was offered. If 65536 bytes were read and the first write
        // takes 40000, the next round offers the remaining 25536 from that offset.
        for (ssize_t done = 0; done < r;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(r - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // A write that returns 0 need not set errno, so EIO serves when errno is 0.
    if (!ok)
        setErrorFromErrno(errno ? errno : EIO);
    close(in);
    // Some file systems report a failed write only at close, so its result counts as well. The
    // close comes first in the condition so that it also runs after an error, and testing ok keeps
    // the earlier error from being replaced.
    if (close(out) != 0 && ok) {
        setErrorFromErrno(errno);
        ok = false;
    }
    return ok;
}

}  // namespace
}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

HANDLE CreateFile(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE)
{
    // The order of the steps matters: open without truncating, check the sharing, take the lock,
    // truncate, and then register the handle. A null path is a bad parameter, an empty one a path
    // that isn't found.
    if (!path || !*path) {
        SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string sys = findPathNoCase(systemPath(path));
    int flags = O_CLOEXEC;
    const DWORD rights = rightsOf(access);
    if (rights == (FILE_SHARE_READ | FILE_SHARE_WRITE)) {
        flags |= O_RDWR;
    } else if (rights & FILE_SHARE_WRITE) {
        // Access 0 falls through to O_RDONLY below. The handle can then be asked for size or type,
        // but ReadFile refuses it because it tests the requested access.
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    // O_TRUNC is not among these flags because the emptying is left to ftruncate() further down.
    // O_EXCL makes CREATE_NEW fail with EEXIST on an existing file, which becomes
    // ERROR_FILE_EXISTS.
    switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    if ((creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING) && !(rights & FILE_SHARE_WRITE)) {
        // Truncating needs write access.
        if (creation == TRUNCATE_EXISTING) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        // CREATE_ALWAYS without write access still has to empty the file, so the descriptor is
        // opened for both. The object keeps the access that was requested, and WriteFile goes on
        // refusing the handle.
        flags = (flags & ~O_ACCMODE) | O_RDWR;
    }
    struct stat before;
    // Has to be learned before open(), since afterwards a file just created looks like an old
    // empty one. The answer decides on the truncation and on ERROR_ALREADY_EXISTS below.
    const bool existed = stat(sys.c_str(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Without O_NONBLOCK, a pipe opened for reading waits for a writer, for
    // ever if none comes; a name that became a pipe since the stat above
    // must not stop the program either.
    const int fd = open(sys.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        if (errno == ENOENT) {
            setNotFound(sys);
        } else if (errno == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
        } else if (errno == ENXIO) {
            SetLastError(ERROR_BAD_FILE_TYPE);  // a socket, or a pipe nobody reads
        } else {
            setErrorFromErrno(errno);
        }
        return INVALID_HANDLE_VALUE;
    }
    // Taken from the descriptor and not from the name, so the identity used for sharing is that of
    // the file really opened.
    struct stat st;
    fstat(fd, &st);
    // Regular files read and write as always; anything else keeps answering
    // at once.
    if (S_ISREG(st.st_mode))
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The share check comes before any truncation, so a refused open leaves the file intact.
    if (!shareAllows(st.st_dev, st.st_ino, access, shareMode) ||
        flock(fd, LOCK_NB | (shareMode == 0 ? LOCK_EX : LOCK_SH)) != 0) {
        // Share mode 0 asks for an exclusive lock and the others for a shared one, so across
        // processes a conflict needs at least one side with share mode 0. LOCK_NB makes a conflict
        // fail at once instead of waiting.
        close(fd);
        if (!existed)
            unlink(sys.c_str());
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    if ((creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING) && existed && ftruncate(fd, 0) != 0) {
        setErrorFromErrno(errno);
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    // From here the object owns fd and its destructor closes it; the error paths above had to
    // close it themselves. The list takes its pointer before the move into addHandle, which
    // empties this unique_ptr but leaves the object where it is.
    auto file = std::make_unique<FileObject>();
    file->fd = fd;
    file->access = access;
    file->share = shareMode;
    file->dev = st.st_dev;
    file->ino = st.st_ino;
    openFiles().push_back(file.get());
    // Classic detail callers may look at: "opened, and it was already there".
    SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                   : ERROR_SUCCESS);
    return addHandle(std::move(file));
}

// Reads on until the buffer is full or the file ends. Reaching the end is a success with a smaller
// count, so TRUE with 0 bytes tells the caller that nothing is left.
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD readOut, LPOVERLAPPED)
{
    // Cleared first, so the early failures below report 0 bytes and not an old value.
    if (readOut)
        *readOut = 0;
    FileObject* f = fileOf(h);
    if (!f)
        return FALSE;
    if (!(rightsOf(f->access) & FILE_SHARE_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!buffer && toRead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < toRead) {
        const ssize_t r = read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            // Bytes read before the error are in the buffer and the file position has moved past
            // them, so their count is reported along with the failure.
            if (readOut)
                *readOut = done;
            setErrorFromErrno(errno == EIO ? EIO : errno);
            return FALSE;
        }
        if (r == 0)
            break;
        done += static_cast<DWORD>(r);
    }
    if (readOut)
        *readOut = done;
    return TRUE;
}

// Repeats short writes until everything is out. On failure the count tells how much was written
// before the error.
BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED)
{
    if (written)
        *written = 0;
    FileObject* f = fileOf(h);
    if (!f)
        return FALSE;
    // Tests the requested access and not the descriptor, which CreateFile may have opened with
    // more rights.
    if (!(rightsOf(f->access) & FILE_SHARE_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!buffer && toWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < toWrite) {
        const ssize_t w = write(f->fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (written)
                *written = done;
            if (errno == EIO) {
                SetLastError(ERROR_WRITE_FAULT);
            } else {
                // A write that accepts nothing sets no error of its own and is reported as a full
                // disk.
                setErrorFromErrno(w == 0 ? ENOSPC : errno);
            }
            return FALSE;
        }
        done += static_cast<DWORD>(w);
    }
    if (written)
        *written = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, LPLONG distanceHigh, DWORD method)
{
    FileObject* f = fileOf(h);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    // Without a high half the distance is signed, so -1 means one byte back. With one, the two
    // halves form a single 64-bit number and the low half is unsigned: high 0 and low -1 mean
    // 4294967295 forward, high -1 and low -1 mean one byte back.
    int64_t move = distance;
    if (distanceHigh)
        move = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                    static_cast<uint32_t>(distance));
    int whence;
    switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
    }
    // The target is worked out here and not left to lseek(), so that a position before the start
    // gets its own error, ERROR_NEGATIVE_SEEK.
    const off_t origin = whence == SEEK_SET ? 0 : lseek(f->fd, 0, whence);
    if (origin + move < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t pos = lseek(f->fd, origin + move, SEEK_SET);
    if (pos < 0) {
        setErrorFromErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    // A caller that passed no high half can't be given a position beyond 32 bits, and 0xFFFFFFFF
    // itself is the failure value, so 0xFFFFFFFE is the largest one returned.
    if (distanceHigh) {
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    } else if (pos > 0xFFFFFFFE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high half, a valid position may have the low half 0xFFFFFFFF, the same as
    // INVALID_SET_FILE_POINTER. The cleared last error is how the caller tells the two apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(pos);
}

DWORD GetFileType(HANDLE h)
{
    FileObject* f = fileOf(h);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    // FILE_TYPE_UNKNOWN is also the answer for a valid handle of some other type, such as a block
    // device; the cleared error sets that apart from a failure.
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(st.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    return S_ISCHR(st.st_mode) ? FILE_TYPE_CHAR : FILE_TYPE_UNKNOWN;
}

DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh)
{
    FileObject* f = fileOf(h);
    if (!f)
        return INVALID_FILE_SIZE;
    struct stat st;
    if (fstat(f->fd, &st) != 0) {
        setErrorFromErrno(errno);
        return INVALID_FILE_SIZE;
    }
    // The size is split in two halves: 5368709120 bytes give 1 in the high half and 1073741824 in
    // the low one. As with SetFilePointer, a low half of 0xFFFFFFFF is a success if the last error
    // is ERROR_SUCCESS.
    const auto size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL SetEndOfFile(HANDLE h)
{
    FileObject* f = fileOf(h);
    if (!f)
        return FALSE;
    if (!(rightsOf(f->access) & FILE_SHARE_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The current position becomes the new length, so callers seek first. At position 10 a 40-byte
    // file is cut to 10 bytes; at position 100 it grows by 60 zero bytes.
    const off_t pos = lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(f->fd, pos) != 0) {
        setErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE h)
{
    FileObject* f = fileOf(h);
    if (!f)
        return FALSE;
    // This covers the file's contents, not its name in the folder; MoveFileEx and ReplaceFile use
    // syncFolderOf for that.
    if (fsync(f->fd) != 0) {
        setErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFile(LPCSTR path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string sys = systemPath(path);
    struct stat st;
    if (!statPath(sys, &st))
        return FALSE;
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // One handle of this process without FILE_SHARE_DELETE is enough to refuse. If they all share
    // it, the name goes at once while the data lasts until the last descriptor is closed.
    for (const FileObject* f : openFiles()) {
        if (f->dev == st.st_dev && f->ino == st.st_ino && !(f->share & FILE_SHARE_DELETE)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (unlink(sys.c_str()) != 0) {
        setErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string src = systemPath(from), dst = systemPath(to);
    struct stat st;
    if (!statPath(src, &st))
        return FALSE;
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && access(dst.c_str(), F_OK) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (rename(src.c_str(), dst.c_str()) != 0) {
        // Copying is the way out just for a file on another file system, and when the caller
        // allows it; folders are not copied.
        if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) {
            // The source was found above, so the error is looked up for the target: ENOENT usually
            // means that its folder is missing, which setNotFound reports as a path error.
            setPathError(dst);
            return FALSE;
        }
        // The target may be overwritten here because the flag test above has already settled that.
        // A failed copy returns before the source is removed.
        if (!copyFileContents(src, dst, false))
            return FALSE;
        unlink(src.c_str());
    }
    // With write-through, FALSE can also mean that the move was made but its folder could not be
    // flushed.
    return (flags & MOVEFILE_WRITE_THROUGH) && !syncFolderOf(dst) ? FALSE : TRUE;
}

BOOL ReplaceFile(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID, LPVOID)
{
    // Backups are not supported: asking for one is refused before anything is touched.
    if (!replaced || !replacement || backup) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string dst = findPathNoCase(systemPath(replaced)), src = systemPath(replacement);
    struct stat target, from;
    if (!statPath(dst, &target) || !statPath(src, &from))
        return FALSE;
    // The read-only test has to be made here, since rename() needs write permission on the folder
    // and not on the file it replaces.
    if (S_ISDIR(target.st_mode) || S_ISDIR(from.st_mode) ||
        (attributesOf(dst, target, baseName(dst)) & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The new file takes the place of the old one with its owner where we
    // may give it (the group at least), then its permissions: a chown clears
    // the set-id bits.
    if (target.st_uid != from.st_uid || target.st_gid != from.st_gid) {
        if (chown(src.c_str(), target.st_uid, target.st_gid) != 0 && chown(src.c_str(), -1, target.st_gid) != 0) {
            // Another user's file: it becomes the replacer's, as when saved anew.
        }
    }
    // The permissions are set before the rename, so the new file appears under the old name with
    // the right ones. If chmod() fails, the rename is not tried and the old file stays in place.
    if (chmod(src.c_str(), target.st_mode & 07777) != 0 || rename(src.c_str(), dst.c_str()) != 0) {
        setErrorFromErrno(errno);
        return FALSE;
    }
    return (flags & REPLACEFILE_WRITE_THROUGH) && !syncFolderOf(dst) ? FALSE : TRUE;
}

DWORD GetFileAttributes(LPCSTR path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string sys = findPathNoCase(systemPath(path));
    struct stat st;
    if (!statPath(sys, &st))
        return INVALID_FILE_ATTRIBUTES;
    return attributesOf(sys, st, baseName(sys));
}

BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (mkdir(systemPath(path).c_str(), 0777) != 0) {
        // For mkdir(), ENOENT means that a parent folder is missing: one level is created per
        // call, and the parents must exist.
        if (errno == ENOENT) {
            SetLastError(ERROR_PATH_NOT_FOUND);
        } else {
            setErrorFromErrno(errno);
        }
        return FALSE;
    }
    return TRUE;
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer)
{
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        setErrorFromErrno(errno);
        return 0;
    }
    // Converted into a string of its own before the buffer that getcwd() allocated is freed.
    const std::string p = programPath(cwd);
    std::free(cwd);
    return copyOut(p, buffer, size);
}

BOOL SetCurrentDirectory(LPCSTR path)
{
    if (!path || chdir(systemPath(path).c_str()) != 0) {
        if (path)
            setErrorFromErrno(errno);
        if (path && errno == ENOENT)
            SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPath(DWORD size, LPSTR buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string p = programPath(tmp && *tmp ? tmp : "/tmp");
    // The result ends in a separator, so that callers can append a file name directly. An empty
    // TMPDIR counts as unset.
    if (p.empty() || p.back() != '/')
        p += '/';
    return copyOut(p, buffer, size);
}

// Reads the whole folder at once, keeps the matching names, sorts them and returns the first. When
// nothing matches there is no handle to close.
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder, namePattern = pattern;
    const size_t cut = namePattern.find_last_of("\\/");
    // "maps\*.txt" splits into "maps\" and "*.txt". The separator stays with the folder so that a
    // search in the root keeps its "/". Wildcards are matched in the last part; the folder is
    // taken literally.
    if (cut != std::string::npos) {
        folder = namePattern.substr(0, cut + 1);
        namePattern = namePattern.substr(cut + 1);
    }
    std::string sysFolder = systemPath(folder.c_str());
    if (sysFolder.empty())
        sysFolder.push_back('.');  // the current folder
    DIR* dir = opendir(sysFolder.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_unique<FindObject>();
    while (const dirent* e = readdir(dir)) {
        const std::string sysName = e->d_name;
        if (sysName == "." || sysName == "..")
            continue;
        const std::string name = programPath(sysName);
        // A name with characters Windows-1252 lacks could never be opened again by the program.
        if (cp1252ToUtf8(name) != sysName || name.size() >= MAX_PATH)
            continue;
        if (!matchWildcard(namePattern, name))
            continue;
        // readdir() gives bare names, which stat() would look up in the current folder, so the
        // searched folder is put in front.
        std::string full = sysFolder;
        if (full.back() != '/')
            full += '/';
        full += sysName;
        struct stat st;
        if (stat(full.c_str(), &st) != 0)
            continue;  // a dangling link
        WIN32_FIND_DATA fd{};
        fd.dwFileAttributes = attributesOf(full, st, sysName);
        // st_ctim is the time of the last change to the file's status, such as its mode or owner;
        // it fills the creation field.
        fileTime(st.st_ctim, fd.ftCreationTime);
        fileTime(st.st_atim, fd.ftLastAccessTime);
        fileTime(st.st_mtim, fd.ftLastWriteTime);
        const auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        fd.nFileSizeLow = static_cast<DWORD>(size);
        // The length test above leaves room for the closing zero, which the added 1 copies along.
        std::memcpy(fd.cFileName, name.c_str(), name.size() + 1);
        find->entries.push_back(fd);
    }
    closedir(dir);
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Directory order differs between file systems; by name is the same everywhere.
    std::sort(find->entries.begin(), find->entries.end(), [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
        // Compares byte by byte, so capitals come before small letters: "Zeta" sorts ahead of
        // "alpha".
        return std::strcmp(a.cFileName, b.cFileName) < 0;
    });
    *data = find->entries[0];
    // Entry 0 has just been handed out, so FindNextFile goes on with entry 1.
    find->next = 1;
    return addHandle(std::move(find));
}

BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATA data)
{
    auto* find = static_cast<FindObject*>(objectFromHandle(h, KernelObject::Kind::Find));
    if (!find || !data) {
        SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The index stays at the end, so further calls keep answering ERROR_NO_MORE_FILES until the
    // search is closed.
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE h)
{
    // Asking for the search kind keeps a file handle passed here by mistake from being closed.
    if (!objectFromHandle(h, KernelObject::Kind::Find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return closeHandle(h) ? TRUE : FALSE;
}

VEXTERN_C_END
