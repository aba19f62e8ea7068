// Key bindings: the table parallel to the command rows, the message hook that
// posts the commands of bound keys, wheel steps and modifier changes, and the
// bindings block with the key-bindings file and its text listing. A block is
// always read into fresh tables, which replace the live ones only once the
// whole block has been read.
#include "shell/accelerator.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "model/alloc.h"
#include "model/safefile.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/filename.h"

#include "shell/commandrows.h"

// Keeps key bindings and gestures in tables indexed by command row, so one row number serves the
// command rows, both live tables and their backups. Accelerator_HandleMessage turns input into
// posted WM_COMMAND messages through Accelerator_FindCommand. AppendBlock writes the tables, for
// memory or for a file, and ParseRecords reads them back for loading and for checking. The row
// count must stay the same as long as a table exists, because freeing and copying walk it by
// cmdrows::count(). Accelerator_TakeBackup is followed by Accelerator_RestoreBackup or
// Accelerator_DropBackup.
KeyBinding* pKeyBindings = nullptr;
// May be null while bindings exist; Accelerator_SetGesture creates it for the first gesture.
Stroke* pKeyStrokes = nullptr;
KeyBinding* pKeyBindingsBackup = nullptr;
Stroke* pKeyStrokesBackup = nullptr;
// Set and cleared by the key messages, and used to tell a first press from auto-repeat. Key lookup
// does not use them but asks GetKeyState.
int bShiftDown = 0, bCtrlDown = 0, bAltDown = 0;

namespace {

constexpr char kModule[] = "accelerator";
constexpr char kMagic[4] = {'V', 'M', 'A', 'C'};
// Five 32-bit values: key, modifiers, point count and two words written as 0.
constexpr int kBindingBytes = 20;
constexpr int kPointBytes = 8;
// A gesture has one code per pair of neighbouring points, so one code fewer than points.
constexpr int kCodeBytes = 4;
// Smallest stored record: the command id and the binding.
constexpr int kRecordMinBytes = 4 + kBindingBytes;
// A block larger than this is not a bindings block.
constexpr DWORD kBlockMaxBytes = 64u << 20;

// Box captions of the file roads, one per step that can fail.
enum {
    kSaveCreate = 740,
    // The next number is in use too: a short write is reported as kSaveWrite + 1 = 745, and for
    // the listing as kListWrite + 1 = 1000.
    kSaveWrite = 744,
    kLoadOpen = 833,
    kLoadMagicShort = 838,
    kLoadMagicWrong = 839,
    kLoadWord1Refused = 843,
    kLoadWord1Short = 844,
    kLoadWord2Refused = 846,
    kLoadWord2Short = 847,
    kBlockCountRefused = 874,
    kBlockCountShort = 875,
    kBlockCountTooLarge = 876,
    kBlockIdShort = 893,
    kBlockBindingShort = 916,
    kBlockGestureShort = 930,
    kListCreate = 987,
    kListWrite = 999,
};

// Sum of wheel deltas not yet turned into zoom steps.
int iWheelRemainder = 0;

// Compares the window class without regard to case. The edit field inside a combo box has this
// class too.
bool IsEditWindow(HWND hwnd)
{
    char cls[32] = "";
    return hwnd && GetClassName(hwnd, cls, sizeof cls) > 0 && strcasecmp(cls, "Edit") == 0;
}

// Posted rather than sent, so the command runs only after the current message is done. The high
// word of wParam is 0, as for a menu choice.
void PostCommand(HWND main, int id) { PostMessage(main, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// Gives the address so that the caller can both test and change the flag. Null means an ordinary
// key. Key messages carry these general codes for the left and the right key alike.
int* ModifierFlag(WPARAM vk)
{
    switch (vk) {
    case VK_SHIFT: return &bShiftDown;
    case VK_CONTROL: return &bCtrlDown;
    case VK_MENU: return &bAltDown;
    default: return nullptr;
    }
}

// The modifiers as they were when the key went down, not as they are now:
// a Ctrl+N typed fast (or sent by a program) is handled after Ctrl is up
// again, and must not run the command of N alone.
int HeldModifiers()
{
    int modifiers = 0;
    // Only the high bit means that the key is down; the low bit is a toggle state and must not
    // count.
    if (GetKeyState(VK_SHIFT) & 0x8000)
        modifiers |= ACCEL_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        modifiers |= ACCEL_CTRL;
    if (GetKeyState(VK_MENU) & 0x8000)
        modifiers |= ACCEL_ALT;
    return modifiers;
}

// ---- tables ----------------------------------------------------------------

void FreeStrokeTable(Stroke** strokes, int rows)
{
    if (!*strokes)
        return;
    // The points and codes of each row go first, since the table holds the only pointers to them.
    // `rows` must be the count that the table was made with.
    for (int i = 0; i < rows; ++i)
        Stroke_Free(&(*strokes)[i]);
    ALLOCPTR(strokes, 0, 0);
}

void FreeBindingTable(KeyBinding** bindings, bool library)
{
    if (!*bindings)
        return;
    // A table that came from the library must go back through the library's own function. Tables
    // made in this file come from ALLOCPTR and are freed with `library` false.
    if (library)
        Skarnel_FreePtr(*bindings);
    else
        ALLOCPTR(bindings, 0, 0);
    *bindings = nullptr;
}

bool CopyStroke(const Stroke& from, Stroke* to)
{
    *to = Stroke{};
    // An empty stroke is a valid source: the copy stays empty and the result is true. `to` is
    // overwritten without being freed, so it must own nothing beforehand.
    if (from.count <= 0 || !from.points)
        return true;
    const int pointBytes = from.count * static_cast<int>(sizeof(POINT));
    if (!ALLOCPTR(&to->points, 0, pointBytes))
        return false;
    std::memcpy(to->points, from.points, static_cast<size_t>(pointBytes));
    to->count = from.count;
    if (from.codes && from.count >= 2) {
        // One code fewer than points: 5 points need 4 codes.
        const int codeBytes = (from.count - 1) * static_cast<int>(sizeof(int32_t));
        if (!ALLOCPTR(&to->codes, 0, codeBytes)) {
            // Releases the points already copied, so a failed copy leaves nothing behind.
            Stroke_Free(to);
            return false;
        }
        std::memcpy(to->codes, from.codes, static_cast<size_t>(codeBytes));
    }
    return true;
}

// ---- reading ---------------------------------------------------------------

struct Span {
    // The next unread byte. Each read is checked against Left() first, so p never passes `end` and
    // the subtraction in Left() can't go below zero.
    const uint8_t* p;
    const uint8_t* end;
    size_t Left() const { return static_cast<size_t>(end - p); }
    bool Int(int32_t* v)
    {
        // A short rest leaves both p and *v unchanged.
        if (Left() < 4)
            return false;
        *v = LoadInt32(p);
        p += 4;
        return true;
    }
};

// Reads the block into fresh tables of `rows` entries. 0 on success, else the
// caption of the box to show (-1: the allocator has shown its own).
int ParseRecords(Span* in, int rows, KeyBinding** outBindings, Stroke** outStrokes)
{
    int32_t n = 0;
    if (!in->Int(&n))
        return kBlockCountShort;
    // Dividing the rest avoids the overflow that n times the record size could give. Example: with
    // 240 bytes left and 24 per record at least, n = 10 passes and 11 is refused.
    if (n < 0 || static_cast<size_t>(n) > in->Left() / kRecordMinBytes)
        return kBlockCountTooLarge;
    KeyBinding* bindings = nullptr;
    Stroke* strokes = nullptr;
    // Sized by the command rows, not by n, since records are placed by command id. The code counts
    // on zeroed memory: rows that the block does not list must read as having no key and no
    // stroke.
    if (!ALLOCPTR(&bindings, 0, rows * static_cast<int>(sizeof(KeyBinding))))
        return -1;
    if (!ALLOCPTR(&strokes, 0, rows * static_cast<int>(sizeof(Stroke)))) {
        ALLOCPTR(&bindings, 0, 0);
        return -1;
    }
    int failure = 0;
    for (int32_t r = 0; r < n && !failure; ++r) {
        int32_t id = 0;
        if (!in->Int(&id)) {
            failure = kBlockIdShort;
            break;
        }
        if (in->Left() < kBindingBytes) {
            failure = kBlockBindingShort;
            break;
        }
        KeyBinding b{};
        b.key = LoadInt32(in->p);
        b.modifiers = LoadInt32(in->p + 4);
        // Zero or a negative count means no gesture. The two words after it are skipped unread.
        const int32_t c = LoadInt32(in->p + 8);
        in->p += kBindingBytes;
        // Points and codes must fit in what is left of the block.
        const size_t gestureBytes =
            c > 0 ? static_cast<size_t>(c) * kPointBytes + static_cast<size_t>(c - 1) * kCodeBytes : 0;
        // Example: c = 3 needs 3 * 8 + 2 * 4 = 32 bytes. The test comes before the allocation, so
        // a damaged count can't ask for more memory than the block could fill.
        if (gestureBytes > in->Left()) {
            failure = kBlockGestureShort;
            break;
        }
        const int row = cmdrows::find(id);
        if (row < 0) {
            // Its gesture must still be stepped over, or the next record would be read from the
            // wrong place.
            in->p += gestureBytes;  // a command that no longer exists
            continue;
        }
        Stroke& s = strokes[row];
        Stroke_Free(&s);  // a command listed twice keeps its last record
        b.strokeCount = 0;
        if (c > 0) {
            if (!ALLOCPTR(&s.points, 0, c * static_cast<int>(sizeof(POINT)))) {
                failure = -1;
                break;
            }
            for (int32_t k = 0; k < c; ++k, in->p += kPointBytes)
                s.points[k] = POINT{LoadInt32(in->p), LoadInt32(in->p + 4)};
            s.count = c;
            bool codesValid = true;
            if (c >= 2) {
                if (!ALLOCPTR(&s.codes, 0, (c - 1) * static_cast<int>(sizeof(int32_t)))) {
                    failure = -1;
                    break;
                }
                for (int32_t k = 0; k < c - 1; ++k, in->p += kCodeBytes) {
                    s.codes[k] = LoadInt32(in->p);
                    // A bad code does not stop the loop, because in->p has to move past all the
                    // codes to reach the next record.
                    codesValid = codesValid && s.codes[k] >= 0 && s.codes[k] <= 7;
                }
            }
            // Codes are derived from the points: damaged ones are coded again.
            if (!codesValid)
                Stroke_CalculDirections(&s);
            b.strokeCount = c;
        }
        // Stored only after the gesture was read completely, so strokeCount agrees with the points
        // in the stroke table.
        bindings[row] = b;
    }
    if (failure) {
        // Only the new tables are freed here; the live ones have not been touched.
        FreeStrokeTable(&strokes, rows);
        ALLOCPTR(&bindings, 0, 0);
        return failure;
    }
    *outBindings = bindings;
    *outStrokes = strokes;
    return 0;
}

// ParseRecords with its failure reported; false after the box.
bool ParseBlock(Span* in, int rows, KeyBinding** bindings, Stroke** strokes)
{
    const int failure = ParseRecords(in, rows, bindings, strokes);
    // -1 shows no box here, as the allocator has already shown one.
    if (failure > 0)
        InvariantBox(kModule, failure);
    return failure == 0;
}

// The rest of an open file, at most kBlockMaxBytes. 0 when it can't be read.
bool ReadRest(HANDLE file, std::vector<uint8_t>* bytes, DWORD* start)
{
    // A move of 0 bytes from the current position just reports where the file pointer is. The
    // caller needs it later, because the read leaves the pointer past the block.
    const DWORD position = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    const DWORD size = GetFileSize(file, nullptr);
    if (position == INVALID_SET_FILE_POINTER || size == INVALID_FILE_SIZE)
        return false;
    const DWORD left = size > position ? size - position : 0;
    // A longer rest is cut at 64 MiB. A block that claims to reach beyond that is refused by
    // ParseRecords as too short.
    bytes->resize(left < kBlockMaxBytes ? left : kBlockMaxBytes);
    DWORD got = 0;
    // With nothing left no read is made and the result is still true; ParseRecords then reports
    // the missing count.
    if (!bytes->empty() && !ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr))
        return false;
    bytes->resize(got);
    *start = position;
    return true;
}

// ---- writing ---------------------------------------------------------------

void AppendInt(std::vector<uint8_t>* out, int32_t v)
{
    const size_t at = out->size();
    out->resize(at + 4);
    // The address is taken after the resize, which may have moved the buffer.
    StoreInt32(out->data() + at, v);
}

void AppendBlock(std::vector<uint8_t>* out)
{
    const int rows = cmdrows::count();
    // Every command row is written, with or without a key. A record takes 24 bytes without a
    // gesture and 24 + 32 = 56 with one of 3 points.
    AppendInt(out, rows);
    for (int i = 0; i < rows; ++i) {
        const KeyBinding b = pKeyBindings ? pKeyBindings[i] : KeyBinding{};
        const Stroke* s = Accelerator_GetStroke(i);
        // The count comes from the stroke itself, not from b.strokeCount, so it always matches the
        // number of points written below.
        const int count = s && s->points ? s->count : 0;
        AppendInt(out, cmdrows::row(i)->id);
        AppendInt(out, b.key);
        AppendInt(out, b.modifiers);
        AppendInt(out, count);
        AppendInt(out, 0);  // the two references mean nothing outside the process
        AppendInt(out, 0);
        for (int k = 0; k < count; ++k) {
            AppendInt(out, s->points[k].x);
            AppendInt(out, s->points[k].y);
        }
        // Writes count - 1 codes, none for 0 or 1 points. ParseRecords expects exactly that many,
        // so codes that are not there are worked out from the steps between points.
        for (int k = 0; k + 1 < count; ++k)
            AppendInt(out, s->codes ? s->codes[k]
                                    : Stroke_DirectionCode(s->points[k + 1].x - s->points[k].x,
                                                           s->points[k + 1].y - s->points[k].y));
    }
}

// Tells a refused write from one that stored too few bytes, each with its own caption. The file is
// left open in both cases; the caller abandons it.
bool WriteBytes(HANDLE file, const std::vector<uint8_t>& bytes, int refusedCode, int shortCode)
{
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        FileErrorBox(INVALID_HANDLE_VALUE, kModule, refusedCode);
        return false;
    }
    if (written != bytes.size()) {
        InvariantBox(kModule, shortCode);
        return false;
    }
    return true;
}

// A path chosen in a file dialog of type `type`; empty when cancelled.
std::string AskPath(HWND parent, int type, int save, char* filter)
{
    char path[kFileNamePathSize] = "";
    char* list = filter;
    // Without a filter from the caller one is made here and released below, whether a path was
    // chosen or not. If it can't be made, the empty result looks like a cancel to the caller.
    if (!list && !FileName_MakeFilter(&list, type, save ? 0 : 1))
        return {};
    const int chosen = FileName_GetFileName(parent, path, list, save, 0, 0, 0);
    if (!filter)
        ALLOCPTR(&list, 0, 0);
    return chosen ? std::string(path) : std::string();
}

}  // namespace

extern "C" {

int Accelerator_TranslateMessage(HWND hwndMain, const MSG* msg)
{
    // Keys and wheel steps meant for an edit field are left to it, so typing there runs no
    // command. Callers of Accelerator_HandleMessage itself skip this test.
    if (!msg || IsEditWindow(msg->hwnd))
        return 0;
    return Accelerator_HandleMessage(hwndMain, msg);
}

int Accelerator_HandleMessage(HWND hwndMain, const MSG* msg)
{
    switch (msg->message) {
    case WM_MOUSEWHEEL: {
        // Fine-grained wheels send small deltas: one zoom step per 120 in
        // either direction, the sign telling which.
        iWheelRemainder += static_cast<short>(HIWORD(msg->wParam));
        int posted = 0;
        // Example: three deltas of -50 add up to -150, which posts one zoom in and keeps -30 for
        // the next message; +240 posts two zoom outs.
        for (; iWheelRemainder <= -WHEEL_DELTA; iWheelRemainder += WHEEL_DELTA, posted = 1)
            PostCommand(hwndMain, CMD_ZOOM_IN);
        for (; iWheelRemainder >= WHEEL_DELTA; iWheelRemainder -= WHEEL_DELTA, posted = 1)
            PostCommand(hwndMain, CMD_ZOOM_OUT);
        // 0 when the delta was only added to the remainder, although it has been counted.
        return posted;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // Modifiers are dealt with before the lookup, so they never run a bound command on their
        // own.
        if (int* flag = ModifierFlag(msg->wParam)) {
            if (*flag)
                return 0;  // auto-repeat of a held modifier
            *flag = 1;
            PostCommand(hwndMain, CMD_MODIFIERS_CHANGED);
            return 1;
        }
        int row = -1;
        if (!Accelerator_FindCommand(static_cast<int>(msg->wParam), HeldModifiers(), &row))
            return 0;
        // The command id is posted, not the row: rows are only positions in the table.
        PostCommand(hwndMain, cmdrows::row(row)->id);
        return 1;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (int* flag = ModifierFlag(msg->wParam)) {
            *flag = 0;
            // Posted without looking at the flag, so the release is passed on even when the press
            // went to an edit field and was never seen here.
            PostCommand(hwndMain, CMD_MODIFIERS_CHANGED);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

int Accelerator_FindCommand(int key, int modifiers, int* row)
{
    // 0 stands for no key; without this test it would match the first command that has none.
    if (key == 0 || !pKeyBindings)
        return 0;
    const int mask = ACCEL_SHIFT | ACCEL_CTRL | ACCEL_ALT;
    for (int i = 0, n = cmdrows::count(); i < n; ++i) {
        // Internal commands are never found by key, even if their row holds one.
        if (cmdrows::row(i)->iClass == FUNC_CLASS_INTERNAL)
            continue;
        // All three modifiers must agree, so a binding of Ctrl+N is not found for Ctrl+Shift+N.
        // Other bits are ignored, and the first matching row wins.
        if (pKeyBindings[i].key == key && (pKeyBindings[i].modifiers & mask) == (modifiers & mask)) {
            if (row)
                *row = i;
            return 1;
        }
    }
    return 0;
}

const Stroke* Accelerator_GetStroke(int row)
{
    if (!pKeyStrokes || row < 0 || row >= cmdrows::count())
        return nullptr;
    // Points into the live table, so it is good only until that table is replaced or freed. It is
    // not null for a command without a gesture, whose count is then 0.
    return &pKeyStrokes[row];
}

// The caller owns *bytes afterwards. On failure it is null and *size is not set.
int Accelerator_StoreBlock(unsigned char** bytes, int* size)
{
    std::vector<uint8_t> out;
    AppendBlock(&out);
    *bytes = nullptr;
    if (!ALLOCPTR(bytes, 0, static_cast<int>(out.size())))
        return 0;
    std::memcpy(*bytes, out.data(), out.size());
    *size = static_cast<int>(out.size());
    return 1;
}

int Accelerator_ReadBlock(const unsigned char** memory, const unsigned char* end, HANDLE file, int libraryTable)
{
    // Memory is used when `memory` is given, even if there is a file as well. An `end` that lies
    // before the start gives an empty block, which is refused.
    const int rows = cmdrows::count();
    if (rows <= 0)
        return 0;
    std::vector<uint8_t> fileBytes;
    DWORD fileStart = 0;
    Span in{};
    if (memory) {
        in = Span{*memory, *memory && end > *memory ? end : *memory};
    } else if (file && file != INVALID_HANDLE_VALUE) {
        if (!ReadRest(file, &fileBytes, &fileStart))
            return InvariantBox(kModule, kBlockCountRefused);
        in = Span{fileBytes.data(), fileBytes.data() + fileBytes.size()};
    } else {
        return 0;
    }
    // Kept to measure how many bytes the block took.
    const uint8_t* start = in.p;
    KeyBinding* bindings = nullptr;
    Stroke* strokes = nullptr;
    if (!ParseBlock(&in, rows, &bindings, &strokes))
        return 0;
    // Whole: the new tables take over, the old ones go.
    FreeStrokeTable(&pKeyStrokes, rows);
    // libraryTable describes the table being replaced, not the new one, which ParseRecords got
    // from ALLOCPTR.
    FreeBindingTable(&pKeyBindings, libraryTable != 0);
    pKeyBindings = bindings;
    pKeyStrokes = strokes;
    // Leaves the caller right behind the block, so that data after it can be read. Example: a
    // block of one record without gesture starting at file offset 12 takes 4 + 24 = 28 bytes, and
    // the pointer is set to 40. After a failed parse *memory keeps its old value.
    if (memory)
        *memory = in.p;
    else
        SetFilePointer(file, static_cast<LONG>(fileStart + static_cast<DWORD>(in.p - start)), nullptr, FILE_BEGIN);
    return 1;
}

int Accelerator_TakeBackup(void)
{
    const int rows = cmdrows::count();
    // A backup still held is released first, or its memory would be lost.
    Accelerator_DropBackup();
    if (rows <= 0 || !pKeyBindings)
        return 0;
    if (!ALLOCPTR(&pKeyBindingsBackup, 0, rows * static_cast<int>(sizeof(KeyBinding))))
        return 0;
    std::memcpy(pKeyBindingsBackup, pKeyBindings, sizeof(KeyBinding) * static_cast<size_t>(rows));
    // Bindings without a gesture table are a complete backup; restoring it leaves the gesture
    // table null again.
    if (!pKeyStrokes)
        return 1;
    if (!ALLOCPTR(&pKeyStrokesBackup, 0, rows * static_cast<int>(sizeof(Stroke)))) {
        // The backup is all or nothing: half of one would restore some gestures and lose the
        // others.
        Accelerator_DropBackup();
        return 0;
    }
    for (int i = 0; i < rows; ++i)
        if (!CopyStroke(pKeyStrokes[i], &pKeyStrokesBackup[i])) {
            Accelerator_DropBackup();
            return 0;
        }
    return 1;
}

void Accelerator_RestoreBackup(void)
{
    // Without a backup the live tables stay as they are. The bindings decide, since no backup is
    // kept without them.
    if (!pKeyBindingsBackup)
        return;
    const int rows = cmdrows::count();
    FreeStrokeTable(&pKeyStrokes, rows);
    FreeBindingTable(&pKeyBindings, false);
    // The backup tables become the live ones without a copy. Clearing the backup pointers
    // afterwards keeps a later drop from freeing them.
    pKeyBindings = pKeyBindingsBackup;
    pKeyStrokes = pKeyStrokesBackup;
    pKeyBindingsBackup = nullptr;
    pKeyStrokesBackup = nullptr;
}

void Accelerator_DropBackup(void)
{
    // Does nothing when no backup exists, so it may be called at any time.
    FreeStrokeTable(&pKeyStrokesBackup, cmdrows::count());
    FreeBindingTable(&pKeyBindingsBackup, false);
}

int Accelerator_SetGesture(int row, Stroke* stroke)
{
    const int rows = cmdrows::count();
    if (row < 0 || row >= rows || !pKeyBindings)
        return 0;
    if (!pKeyStrokes && !ALLOCPTR(&pKeyStrokes, 0, rows * static_cast<int>(sizeof(Stroke))))
        return 0;
    // The old gesture goes first, so `stroke` must not be this table entry. With a null or empty
    // stroke the work ends here, with the gesture cleared.
    Stroke_Free(&pKeyStrokes[row]);
    pKeyBindings[row].strokeCount = 0;
    if (stroke && stroke->count > 0) {
        // If the codes can't be worked out, the row stays without a gesture and the stroke still
        // belongs to the caller.
        if (stroke->count >= 2 && !stroke->codes && !Stroke_CalculDirections(stroke))
            return 0;
        // The pointers move into the table, and the caller's stroke is emptied so that the points
        // have one owner.
        pKeyStrokes[row] = *stroke;
        pKeyBindings[row].strokeCount = stroke->count;
        *stroke = Stroke{};
    }
    return 1;
}

int Accelerator_CheckBlock(const unsigned char* memory, const unsigned char* end, int* size)
{
    const int rows = cmdrows::count();
    if (rows <= 0 || !memory)
        return 0;
    Span in{memory, end > memory ? end : memory};
    KeyBinding* bindings = nullptr;
    Stroke* strokes = nullptr;
    // Checks by a full parse into tables that are thrown away, so it accepts just what
    // Accelerator_ReadBlock would, and shows the same boxes on failure.
    if (!ParseBlock(&in, rows, &bindings, &strokes))
        return 0;
    FreeStrokeTable(&strokes, rows);
    ALLOCPTR(&bindings, 0, 0);
    if (size)
        *size = static_cast<int>(in.p - memory);
    return 1;
}

void Accelerator_FreeAll(void)
{
    const int rows = cmdrows::count();
    FreeStrokeTable(&pKeyStrokes, rows);
    FreeStrokeTable(&pKeyStrokesBackup, rows);
    FreeBindingTable(&pKeyBindings, false);
    FreeBindingTable(&pKeyBindingsBackup, false);
    iWheelRemainder = 0;  // a part turn of the wheel ends with the bindings
}

int Accelerator_SaveFileTo(const char* path)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    AppendInt(&out, 0);
    AppendInt(&out, 0);
    AppendBlock(&out);
    SafeFile f;
    if (!SafeFile_Open(&f, path)) {
        FileErrorBox(INVALID_HANDLE_VALUE, kModule, kSaveCreate);
        return 0;
    }
    if (!WriteBytes(f.handle, out, kSaveWrite, kSaveWrite + 1)) {
        SafeFile_Abandon(&f);
        return 0;
    }
    if (!SafeFile_Commit(&f)) {
        FileErrorBox(INVALID_HANDLE_VALUE, kModule, kSaveWrite);
        return 0;
    }
    return 1;
}

int Accelerator_LoadFileFrom(const char* path)
{
    HANDLE file =
        CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return InvariantBox(kModule, kLoadOpen);
    struct Step {
        int refused, shortRead;
    };
    // The magic, then two words written as 0 and not read.
    const Step steps[3] = {
        {0, kLoadMagicShort}, {kLoadWord1Refused, kLoadWord1Short}, {kLoadWord2Refused, kLoadWord2Short}};
    for (int i = 0; i < 3; ++i) {
        uint8_t word[4];
        DWORD got = 0;
        if (!ReadFile(file, word, 4, &got, nullptr)) {
            CloseHandle(file);
            return steps[i].refused ? InvariantBox(kModule, steps[i].refused) : 0;
        }
        if (got != 4) {
            CloseHandle(file);
            return InvariantBox(kModule, steps[i].shortRead);
        }
        if (i == 0 && std::memcmp(word, kMagic, 4) != 0) {
            CloseHandle(file);
            return InvariantBox(kModule, kLoadMagicWrong);
        }
    }
    const int result = Accelerator_ReadBlock(nullptr, nullptr, file, 0);
    CloseHandle(file);
    return result;
}

int Accelerator_ListFileTo(const char* path)
{
    std::string text;
    for (int i = 0, n = cmdrows::count(); i < n; ++i) {
        const Func* r = cmdrows::row(i);
        char key[32] = "";
        if (pKeyBindings)
            XControl_AcceleratorKeyToString(&pKeyBindings[i], key);
        char line[256];
        std::snprintf(line, sizeof line, "%i\t%.32s\t%.60s\t%s\r\n", r->id, cmdrows::className(r->iClass), r->szName,
                      key);
        text += line;
    }
    SafeFile f;
    if (!SafeFile_Open(&f, path)) {
        FileErrorBox(INVALID_HANDLE_VALUE, kModule, kListCreate);
        return 0;
    }
    if (!WriteBytes(f.handle, std::vector<uint8_t>(text.begin(), text.end()), kListWrite, kListWrite + 1)) {
        SafeFile_Abandon(&f);
        return 0;
    }
    if (!SafeFile_Commit(&f)) {
        FileErrorBox(INVALID_HANDLE_VALUE, kModule, kListWrite);
        return 0;
    }
    return 1;
}

int Accelerator_SaveFile(HWND parent)
{
    const std::string path = AskPath(parent, FILENAME_ACC, 1, nullptr);
    return path.empty() ? 0 : Accelerator_SaveFileTo(path.c_str());
}

int Accelerator_LoadFile(HWND parent)
{
    const std::string path = AskPath(parent, FILENAME_ACC, 0, nullptr);
    return path.empty() ? 0 : Accelerator_LoadFileFrom(path.c_str());
}

int Accelerator_ListFile(HWND parent)
{
    // One pair: the bindings' name and the TXT extension.
    char filter[kFileNameFilterSize] = {};
    const int n = std::snprintf(filter, sizeof filter, "%s (*.%s)", LS(21000), "TXT");
    if (n > 0 && n + 8 < static_cast<int>(sizeof filter))
        std::snprintf(filter + n + 1, sizeof filter - static_cast<size_t>(n) - 1, "*.%s", "TXT");
    const std::string path = AskPath(parent, 0, 1, filter);
    return path.empty() ? 0 : Accelerator_ListFileTo(path.c_str());
}

}  // extern "C"
