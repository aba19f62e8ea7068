// The object library file; see objlibfile.h.
#include "tools/objlibfile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/safefile.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

// Reads and changes a library of model entries stored back to back in one disk file. There is no
// index: an entry is known by its byte offset, and the next one is found by adding up the sizes in
// the current header. ReadHeader checks a header before its sizes are used to read, skip or cut
// bytes. The routines that work on entries open an exclusive Library on szLibraryFile, so one must
// have closed its own before another starts. Appending and same-size header changes write in
// place; a change of length goes through Rebuild, after which offsets held for later entries are
// stale.
char szLibraryFile[260] = "";
LibraryEntry sLibEntry = {};
int bLibEntryLoaded = 0;

namespace {

enum {
    STR_LIBRARY_DAMAGED = 28740,  // "... l'entrée à la position %i est illisible ..."
    STR_LIBRARY_CAPTION = 28750,  // "Bibliothèque d'objets"
};

// CopyRange moves the file through a buffer of this many bytes, so a rebuild does not need memory
// for the whole library.
constexpr int kCopyBlock = 65536;

// Field offsets of the stored header.
enum {
    // The header is stored field by field at these offsets and not as a copy of the struct, whose
    // pointers can change size with the build. The view runs from 56 up to the next slot at 420,
    // which leaves it 364 bytes.
    OFF_HEADER_SIZE = 0,
    OFF_NAME = 4,
    OFF_UNIT = 44,
    OFF_BLOC_SIZE = 48,
    OFF_BLOC_REF = 52,
    OFF_POV = 56,
    OFF_PREVIEW = 420,
    OFF_PICTURE_INFO = 424,
    OFF_PICTURE_REF = 468
};

// The current library, open with exclusive access for one routine.
class Library {
  public:
    // The share mode 0 makes the open fail while any other handle to the file is open, including
    // another Library in this program. On failure the box has already been shown, so callers only
    // test ok() and return.
    explicit Library(bool write)
    {
        handle_ = CreateFile(szLibraryFile, write ? DWORD(GENERIC_READ | GENERIC_WRITE) : DWORD(GENERIC_READ), 0,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
            return;
        }
        DWORD high = 0;
        const DWORD low = GetFileSize(handle_, &high);
        // The size is taken once, at opening, and does not follow later writes.
        // ObjectBib_AppendEntry relies on it as the former end of the file.
        size_ = int64_t(uint64_t(high) << 32 | low);
    }
    ~Library() { Close(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return handle_; }
    int64_t size() const { return size_; }
    // May be called more than once: the handle is reset, so the destructor does nothing after
    // Rebuild has closed the file early.
    void Close()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    bool Seek(int64_t offset)
    {
        // Offsets are passed as a signed 32-bit LONG without a high part, so the largest usable
        // position is 0x7FFFFFFF. This also keeps a valid position from being confused with
        // INVALID_SET_FILE_POINTER, which is 0xFFFFFFFF.
        if (offset < 0 || offset > 0x7FFFFFFF)
            return false;
        return SetFilePointer(handle_, LONG(offset), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
    }
    // Bytes read, or -1 on a failed read.
    int Read(void* buffer, int n)
    {
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, DWORD(n), &got, nullptr))
            return -1;
        // A count below n is not an error here: it means the end of the file, which ReadHeader
        // uses to end a walk through the entries.
        return int(got);
    }
    bool ReadAll(void* buffer, int n) { return Read(buffer, n) == n; }
    bool Write(const void* buffer, int n)
    {
        DWORD put = 0;
        return WriteFile(handle_, buffer, DWORD(n), &put, nullptr) && int(put) == n;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    int64_t size_ = 0;
};

void DamagedEntryBox(int offset)
{
    char text[600];
    // The path is passed first and the offset second; the text of the resource must keep its
    // format fields in that order.
    std::snprintf(text, sizeof text, LS(STR_LIBRARY_DAMAGED), szLibraryFile, offset);
    MessageBox(Utils_GetBoxOwner(), text, LS(STR_LIBRARY_CAPTION), MB_ICONEXCLAMATION | MB_OK);
}

// What a stored header must hold to be read: its own size, a picture only
// with the preview flag and of the size its dimensions give, and a Bloc and
// picture that fit in the bytes left after it.
bool HeaderIsSound(const LibraryEntry& e, int64_t bytesLeft)
{
    if (e.iHeaderSize != LIBENTRY_HEADER_SIZE || e.iBlocSize < 0 || (e.bPreview != 0 && e.bPreview != 1))
        return false;
    // Widened to 64 bits so that neither the comparison nor the sum with the Bloc size below can
    // wrap.
    const int64_t picture = int64_t(e.bmiHeader.biSizeImage);
    if (e.bPreview == 0 && picture != 0)
        return false;
    // The limits are tested before the product is formed. At the largest accepted size, 16384 by
    // 16384, a picture takes 536,870,912 bytes, which still fits an int. A preview flag with a
    // picture size of 0 is accepted.
    if (e.bPreview == 1 && picture != 0 &&
        (e.bmiHeader.biWidth <= 0 || e.bmiHeader.biHeight <= 0 || e.bmiHeader.biWidth > 0x4000 ||
         e.bmiHeader.biHeight > 0x4000 ||
         picture != LibraryEntry_PictureBytes(e.bmiHeader.biWidth, e.bmiHeader.biHeight)))
        return false;
    return int64_t(e.iBlocSize) + picture <= bytesLeft;
}

// Reads and checks the header at `offset`. 1 read, 0 end of the file (a
// short read), -1 damaged or failed (after its message).
int ReadHeader(Library& file, int offset, LibraryEntry* entry)
{
    if (!file.Seek(offset)) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return -1;
    }
    uint8_t stored[LIBENTRY_HEADER_SIZE];
    const int got = file.Read(stored, LIBENTRY_HEADER_SIZE);
    if (got < 0) {
        InvariantBox(__FILE__, __LINE__);
        return -1;
    }
    // A short read at the end is how a walk stops, so it gives no message.
    if (got < LIBENTRY_HEADER_SIZE)
        return 0;
    // The header is decoded into a local, so the caller's entry is unchanged unless the result is
    // 1.
    LibraryEntry e;
    LibraryEntry_Load(stored, &e);
    if (!HeaderIsSound(e, file.size() - offset - LIBENTRY_HEADER_SIZE)) {
        DamagedEntryBox(offset);
        return -1;
    }
    *entry = e;
    return 1;
}

// Copies [from, to) of the library into the rebuilt file.
bool CopyRange(Library& file, SafeFile& out, int64_t from, int64_t to, std::vector<uint8_t>& buffer)
{
    // Positions the library once; the reads in the loop then follow one another. An empty range,
    // such as the one before a cut at 0, copies nothing and succeeds.
    if (!file.Seek(from))
        return false;
    while (from < to) {
        // The smaller of the bytes left and the buffer size, compared in 64 bits before narrowing.
        // A range of 150000 bytes goes as 65536, 65536 and 18928.
        const int n = int(to - from < int64_t(buffer.size()) ? to - from : int64_t(buffer.size()));
        DWORD put = 0;
        if (!file.ReadAll(buffer.data(), n) || !WriteFile(out.handle, buffer.data(), DWORD(n), &put, nullptr) ||
            int(put) != n)
            return false;
        from += n;
    }
    return true;
}

// A length of 0 succeeds without touching the pointer, which lets an entry without a picture pass
// a null one.
bool WriteBytes(SafeFile& out, const void* bytes, int n)
{
    DWORD put = 0;
    return n == 0 || (WriteFile(out.handle, bytes, DWORD(n), &put, nullptr) && int(put) == n);
}

// Rebuilds the library with the stored bytes [cut, resume) replaced by the
// given ones: everything before `cut` and from `resume` on is copied as it
// is. The library is replaced only when the whole new file is written.
bool Rebuild(Library& file, int64_t cut, int64_t resume, const std::vector<std::pair<const void*, int>>& insert)
{
    SafeFile out;
    if (!SafeFile_Open(&out, szLibraryFile)) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return false;
    }
    std::vector<uint8_t> buffer(kCopyBlock);
    // After the first failure the remaining steps are skipped, because each is joined to `ok`, and
    // the temporary file is given up below.
    bool ok = CopyRange(file, out, 0, cut, buffer);
    for (const auto& [bytes, n] : insert)
        ok = ok && WriteBytes(out, bytes, n);
    ok = ok && CopyRange(file, out, resume, file.size(), buffer);
    if (!ok) {
        SafeFile_Abandon(&out);
        InvariantBox(__FILE__, __LINE__);
        return false;
    }
    // The library must be closed before the new file takes its name.
    file.Close();
    if (!SafeFile_Commit(&out)) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return false;
    }
    return true;
}

}  // namespace

// Three pixels take 6 bytes, rounded up to 8, so a picture 3 wide and 2 high needs 16 bytes.
int LibraryEntry_PictureBytes(int width, int height) { return ((width * 2 + 3) & ~3) * height; }

void LibraryEntry_Store(const LibraryEntry* e, uint8_t out[LIBENTRY_HEADER_SIZE])
{
    // Clearing first leaves zeros in the two reference slots, in the picture information when
    // there is no preview, and in the parts of it that are not written below.
    std::memset(out, 0, LIBENTRY_HEADER_SIZE);
    StoreInt32(out + OFF_HEADER_SIZE, e->iHeaderSize);
    StoreName(out + OFF_NAME, e->szName, LIBENTRY_NAME_SIZE);
    StoreInt32(out + OFF_UNIT, e->iUnitCode);
    StoreInt32(out + OFF_BLOC_SIZE, e->iBlocSize);
    std::memcpy(out + OFF_POV, e->pov, POV_STORED_SIZE);
    StoreInt32(out + OFF_PREVIEW, e->bPreview);
    if (e->bPreview) {
        const BITMAPINFOHEADER& b = e->bmiHeader;
        uint8_t* p = out + OFF_PICTURE_INFO;
        StoreUInt32(p, b.biSize);
        StoreInt32(p + 4, b.biWidth);
        StoreInt32(p + 8, b.biHeight);
        StoreInt16(p + 12, int16_t(b.biPlanes));
        StoreInt16(p + 14, int16_t(b.biBitCount));
        StoreUInt32(p + 16, b.biCompression);
        StoreUInt32(p + 20, b.biSizeImage);
    }
}

// Decodes only and judges nothing: the values may be anything until HeaderIsSound has passed them.
// The pointers start out null, so a header-only entry owns no memory.
void LibraryEntry_Load(const uint8_t in[LIBENTRY_HEADER_SIZE], LibraryEntry* e)
{
    *e = LibraryEntry{};
    e->iHeaderSize = LoadInt32(in + OFF_HEADER_SIZE);
    LoadName(e->szName, in + OFF_NAME, LIBENTRY_NAME_SIZE);
    e->iUnitCode = LoadInt32(in + OFF_UNIT);
    e->iBlocSize = LoadInt32(in + OFF_BLOC_SIZE);
    std::memcpy(e->pov, in + OFF_POV, POV_STORED_SIZE);
    e->bPreview = LoadInt32(in + OFF_PREVIEW);
    const uint8_t* p = in + OFF_PICTURE_INFO;
    BITMAPINFOHEADER& b = e->bmiHeader;
    b.biSize = LoadUInt32(p);
    b.biWidth = LoadInt32(p + 4);
    b.biHeight = LoadInt32(p + 8);
    b.biPlanes = uint16_t(LoadInt16(p + 12));
    b.biBitCount = uint16_t(LoadInt16(p + 14));
    b.biCompression = LoadUInt32(p + 16);
    b.biSizeImage = LoadUInt32(p + 20);
}

// Opens with share mode 0 as Library does, so a file that is open elsewhere also gives 0.
int ObjectBib_FileExists(const char* path)
{
    HANDLE h = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    CloseHandle(h);
    return 1;
}

int ObjectBib_CreateFile(const char* path)
{
    // A new library is just the head: one int32 holding 4, the place where the first entry will
    // go.
    uint8_t head[LIBFILE_HEAD_SIZE];
    StoreInt32(head, LIBFILE_HEAD_SIZE);
    if (!SafeFile_WriteAll(path, head, sizeof head)) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return 0;
    }
    return 1;
}

// The distance from this entry to the next in the file. A Bloc of 1000 bytes without a picture
// gives 472 + 1000 = 1472. It is right only while the entry in memory has the same sizes as the
// stored one.
int ObjectBib_EntrySize(const LibraryEntry* e)
{
    return e->iHeaderSize + e->iBlocSize + (e->bPreview ? int(e->bmiHeader.biSizeImage) : 0);
}

// Everything is read into a local and copied to `entry` at the end, so a failure leaves its fields
// alone. That copy overwrites the pointers without freeing them: a caller that reuses a loaded
// entry must call ObjectBib_FreeEntry first.
int ObjectBib_ReadEntry(LibraryEntry* entry, int offset, int headerOnly)
{
    // Cleared before anything can fail, so that the flag never vouches for sLibEntry after a
    // failed load.
    if (entry == &sLibEntry)
        bLibEntryLoaded = 0;
    Library file(false);
    if (!file.ok())
        return 0;
    LibraryEntry e;
    if (ReadHeader(file, offset, &e) != 1)
        return 0;
    if (!headerOnly) {
        std::vector<uint8_t> bloc(size_t(e.iBlocSize));
        if (!file.ReadAll(bloc.data(), e.iBlocSize)) {
            InvariantBox(__FILE__, __LINE__);
            return 0;
        }
        e.pBloc = Model_BlocFromBytes(bloc.data(), bloc.size());
        if (!e.pBloc)
            return 0;
        const int picture = int(e.bmiHeader.biSizeImage);
        if (e.bPreview && picture > 0) {
            if (!ALLOCPTR(&e.pPicture, 0, picture) || !file.ReadAll(e.pPicture, picture)) {
                // A null picture here means that the allocation failed, not the read, and this box
                // is for the read only.
                if (e.pPicture)
                    InvariantBox(__FILE__, __LINE__);
                ObjectBib_FreeEntry(&e);
                return 0;
            }
        }
    }
    *entry = e;
    if (entry == &sLibEntry)
        bLibEntryLoaded = 1;
    return 1;
}

int ObjectBib_NextEntry(LibraryEntry* entry, int* cursor, int headerOnly)
{
    // `entry` must still hold the header read at *cursor, because the step is computed from its
    // sizes. From an entry at 4 with 1472 bytes the next is at 1476. With a cursor of 0 the entry
    // is not looked at and may be uninitialized.
    const int64_t next = *cursor == 0 ? int64_t(LIBFILE_HEAD_SIZE) : int64_t(*cursor) + ObjectBib_EntrySize(entry);
    if (next > 0x7FFFFFFF)
        return 0;
    if (!ObjectBib_ReadEntry(entry, int(next), headerOnly))
        return 0;
    *cursor = int(next);
    return 1;
}

int ObjectBib_AppendEntry(const LibraryEntry* entry)
{
    Library file(true);
    if (!file.ok())
        return 0;
    const int64_t offset = file.size();
    const int picture = entry->bPreview ? int(entry->bmiHeader.biSizeImage) : 0;
    // An entry must end within 0x7FFFFFFF, since offsets are kept as int throughout.
    if (offset + LIBENTRY_HEADER_SIZE + entry->iBlocSize + picture > 0x7FFFFFFF || !file.Seek(offset)) {
        InvariantBox(__FILE__, __LINE__);
        return 0;
    }
    uint8_t stored[LIBENTRY_HEADER_SIZE];
    LibraryEntry_Store(entry, stored);
    bool ok = file.Write(stored, LIBENTRY_HEADER_SIZE) && file.Write(entry->pBloc, entry->iBlocSize) &&
              (picture == 0 || file.Write(entry->pPicture, picture));
    if (!ok) {
        // A failed append is cut back off, so that no half entry follows the others.
        file.Seek(offset);
        SetEndOfFile(file.handle());
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return 0;
    }
    return int(offset);
}

int ObjectBib_WriteEntryHeader(const LibraryEntry* entry, int offset)
{
    Library file(true);
    if (!file.ok())
        return 0;
    LibraryEntry stored;
    if (ReadHeader(file, offset, &stored) != 1)
        return 0;
    // The Bloc bytes in the file are kept as they are, so a header giving another size would
    // misplace the picture and every entry after it.
    if (entry->iBlocSize != stored.iBlocSize) {
        InvariantBox(__FILE__, __LINE__);
        return 0;
    }
    uint8_t header[LIBENTRY_HEADER_SIZE];
    LibraryEntry_Store(entry, header);
    const int storedPicture = stored.bPreview ? int(stored.bmiHeader.biSizeImage) : 0;
    const int newPicture = entry->bPreview ? int(entry->bmiHeader.biSizeImage) : 0;
    // With equal sizes the stored picture bits stay as they are, even when entry->pPicture holds
    // others.
    if (storedPicture == newPicture && stored.bPreview == entry->bPreview) {
        // Same size: the header alone is written over the stored one.
        if (!file.Seek(offset) || !file.Write(header, LIBENTRY_HEADER_SIZE)) {
            FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
            return 0;
        }
        return 1;
    }
    if (newPicture > 0 && !entry->pPicture) {
        InvariantBox(__FILE__, __LINE__);
        return 0;
    }
    // The picture goes right after the Bloc, in place of the stored one.
    const int64_t bloc = int64_t(offset) + LIBENTRY_HEADER_SIZE;
    const int64_t pictureAt = bloc + stored.iBlocSize;
    // The list holds pointers only, so `header` and `blocBytes` must live until Rebuild returns.
    std::vector<std::pair<const void*, int>> insert = {{header, LIBENTRY_HEADER_SIZE}};
    std::vector<uint8_t> blocBytes(size_t(stored.iBlocSize));
    if (!file.Seek(bloc) || !file.ReadAll(blocBytes.data(), stored.iBlocSize)) {
        InvariantBox(__FILE__, __LINE__);
        return 0;
    }
    insert.push_back({blocBytes.data(), stored.iBlocSize});
    insert.push_back({entry->pPicture, newPicture});
    // The whole old entry is cut out and put back with its new parts. For an entry at 4 with a
    // Bloc of 1000 and no stored picture, bytes 4 to 1476 are replaced by the header, the Bloc and
    // the new picture.
    return Rebuild(file, offset, pictureAt + storedPicture, insert) ? 1 : 0;
}

int ObjectBib_DeleteEntry(int offset)
{
    Library file(true);
    if (!file.ok())
        return 0;
    LibraryEntry stored;
    if (ReadHeader(file, offset, &stored) != 1)
        return 0;
    // An empty replacement list turns the rebuild into a plain cut; later entries move down by the
    // size of this one.
    return Rebuild(file, offset, int64_t(offset) + ObjectBib_EntrySize(&stored), {}) ? 1 : 0;
}

int ObjectBib_DeleteImage(int offset)
{
    LibraryEntry stripped;
    // A header-only read is enough, and its file is closed again before ObjectBib_WriteEntryHeader
    // opens the library for writing.
    if (!ObjectBib_ReadEntry(&stripped, offset, 1))
        return 0;
    // Without a picture the header alone changes; with one, the file is rebuilt without it.
    stripped.bPreview = 0;
    stripped.bmiHeader = BITMAPINFOHEADER{};
    return ObjectBib_WriteEntryHeader(&stripped, offset);
}

// May be called again on the same entry, as the pointers are nulled. The sizes and the preview
// flag stay, so the struct must not be taken for a loaded entry afterwards.
void ObjectBib_FreeEntry(LibraryEntry* entry)
{
    if (entry->pBloc)
        Model_FreeBloc(entry->pBloc);
    entry->pBloc = nullptr;
    if (entry->pPicture)
        ALLOCPTR(&entry->pPicture, 0, 0);
    entry->pPicture = nullptr;
    if (entry == &sLibEntry)
        bLibEntryLoaded = 0;
}

int ObjectBib_NameExists(const char* name)
{
    LibraryEntry e;
    int cursor = 0;
    // Header-only reads allocate nothing, so leaving the loop early needs no clean-up.
    while (ObjectBib_NextEntry(&e, &cursor, 1))
        if (std::strcmp(e.szName, name) == 0)
            return 1;
    return 0;
}
