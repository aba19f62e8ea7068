// Environment files and the built-in environments. A stream is read whole
// and checked record by record against what is left of it before the first
// bar is made, so a damaged file changes nothing; the bars are then made
// from the records, their buttons refreshed from the stock rows, and the
// bindings block read last.
#include "shell/environment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "skarnel/toolbar.h"

#include "model/alloc.h"
#include "model/safefile.h"
#include "model/utils.h"

#include "views/filename.h"
#include "views/sources.h"
#include "views/stamp.h"

#include "dimensions/cotationpal.h"
#include "tools/aidenum.h"
#include "tools/objbar.h"
#include "tools/snap.h"

#include "shell/accelerator.h"
#include "shell/commandrows.h"
#include "shell/fullscreenbar.h"
#include "shell/layerbar.h"
#include "shell/main.h"

namespace {

// The module name shown by the message boxes here; DeleteAllBars takes its name as a parameter
// instead, because EnvironmentManager_New reports under the dispatcher's name.
constexpr char kModule[] = "EnvironmentManager";
// Store writes these four bytes first and Parse refuses a stream that does not begin with them, so
// changing them makes every environment already saved unreadable.
constexpr char kMagic[4] = {'V', 'M', 'E', 'N'};
// Five 32-bit integers for each dock: Store writes exactly five and Parse steps by this size, so
// the two must change together.
constexpr int kDockBytes = 20;
constexpr int kToolbarItemsMax = 10000;  // the user-interface library's limits
constexpr int kDialogItemsMax = 1000;
// No environment is this large: a bigger file is not one.
constexpr DWORD kStreamMaxBytes = 64u << 20;
constexpr int kDamagedUserEnvironment = 26470;
constexpr int kMenuMain = 300;

// The panels a dialog bar may host, by the names files give them (and by
// their window classes): a stored bar never creates a window of another kind.
bool IsPanelClass(const char* name)
{
    // Names are compared exactly, case included, and an item without a class name passes through
    // the empty entry. A new kind of panel must be added here as well, or a saved environment that
    // holds one is refused as a whole.
    static const char* const kPanels[] = {"",
                                          "classlayer",
                                          "classaidenum",
                                          "classstamp",
                                          "classsources2",
                                          "classcotation",
                                          "VelmoraLayerClass",
                                          "VelmoraAideNumClass",
                                          "VelmoraStampClass",
                                          "VelmoraSources2Class"};
    for (const char* panel : kPanels)
        if (std::strcmp(name, panel) == 0)
            return true;
    return false;
}

// Places and sizes a stored bar may have: screen coordinates of 16 bits,
// windows no larger than any screen. Beyond them a record is damaged.
constexpr int kCoordinateMax = 32767;
constexpr int kExtentMax = 8192;
constexpr int kButtonSizeMax = 1024;

bool InRange(long v, long low, long high) { return v >= low && v <= high; }

// Both ends of each range are accepted, and a width or height may be as low as -1: left 100 with
// right 99 passes, right 98 does not. The far edges are limited only through the extent, so a
// right edge may lie beyond kCoordinateMax.
bool PlausibleRect(const RECT& r)
{
    return InRange(r.left, -kCoordinateMax, kCoordinateMax) && InRange(r.top, -kCoordinateMax, kCoordinateMax) &&
           InRange(static_cast<long>(r.right) - r.left, -1, kExtentMax) &&
           InRange(static_cast<long>(r.bottom) - r.top, -1, kExtentMax);
}

// -1 everywhere asks the library to choose the place.
bool PlausibleToolbarRect(const RECT& r)
{
    return (r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1) || PlausibleRect(r);
}

// The left edge alone marks a dialog bar that has no place yet; the other three sides mean nothing
// then and are not compared.
bool PlausibleDialog(const XDialogInfo& r) { return r.frame.left == XDB_UNPLACED || PlausibleRect(r.frame); }

bool PlausibleDialogItem(const XDialogItemInfo& it)
{
    // Positions inside the bar may be negative, sizes may not; zero is accepted for both. The
    // class name is checked here too, so one item of an unknown kind refuses the stream before a
    // window exists.
    return InRange(it.x, -kExtentMax, kExtentMax) && InRange(it.y, -kExtentMax, kExtentMax) &&
           InRange(it.width, 0, kExtentMax) && InRange(it.height, 0, kExtentMax) && IsPanelClass(it.className);
}

bool PlausibleToolbar(const XToolBarInfo& t)
{
    // A docked bar must name a side with a dock area, or the library refuses it.
    const bool placed = (t.flags & XTB_FLOATING) || (t.flags & XTB_SIDES);
    // Both rectangles are checked whatever state the bar is in, since a record carries the docked
    // and the floating place together. A button size of zero is accepted.
    return placed && PlausibleToolbarRect(t.docked) && PlausibleToolbarRect(t.floating) &&
           InRange(t.buttonWidth, 0, kButtonSizeMax) && InRange(t.buttonHeight, 0, kButtonSizeMax);
}

bool PlausibleButton(const XButtonInfo& b)
{
    return InRange(b.comboWidth, 0, kExtentMax) && PlausibleToolbarRect(b.rect);
}

// The item count inside the record is the one read from the stream, and items is sized from it.
// The record's own items pointer is set only in Build, just before the bar is made.
struct DialogBar {
    XDialogInfo record;
    std::vector<XDialogItemInfo> items;
};

struct Toolbar {
    XToolBarInfo record;
    std::vector<XButtonInfo> items;
};

// What Parse hands to Build. Records are copied out of the stream, but bindings and end point into
// the caller's bytes, so that buffer must outlive the Environment until Build has returned.
struct Environment {
    std::vector<XDockInfo> docks;
    std::vector<DialogBar> dialogs;
    std::vector<Toolbar> toolbars;
    const uint8_t* bindings = nullptr;
    const uint8_t* end = nullptr;
};

// A reading cursor over the stream: p moves forward and must not pass end, because Left turns the
// difference into an unsigned size and a negative one would become huge.
struct Span {
    const uint8_t* p;
    const uint8_t* end;
    size_t Left() const { return static_cast<size_t>(end - p); }
    // A count of records of `size` bytes that must all fit in what is left.
    bool Count(int32_t* n, int size)
    {
        if (Left() < 4)
            return false;
        *n = LoadInt32(p);
        p += 4;
        // A negative count is refused before the cast could make it enormous, and dividing what is
        // left avoids a product that could overflow. With 59 bytes left and 20-byte docks, 59 / 20
        // is 2, so a count of 3 is refused.
        return *n >= 0 && static_cast<size_t>(*n) <= Left() / static_cast<size_t>(size);
    }
};

// Reads and checks every record; false after the box, nothing kept.
bool Parse(const uint8_t* bytes, size_t size, Environment* env)
{
    if (size < 4 || std::memcmp(bytes, kMagic, 4) != 0)
        return InvariantBox(kModule, __LINE__), false;
    // The order after the magic is docks, dialog bars each followed by its items, toolbars each
    // followed by its buttons, then the bindings up to the end. Store writes the same order, and
    // nothing in the stream marks where a section starts, so a change on one side needs the same
    // change on the other.
    Span in{bytes + 4, bytes + size};
    int32_t n = 0;
    if (!in.Count(&n, kDockBytes))
        return InvariantBox(kModule, __LINE__), false;
    for (int32_t i = 0; i < n; ++i, in.p += kDockBytes)
        env->docks.push_back(XDockInfo{LoadInt32(in.p), LoadInt32(in.p + 4), LoadInt32(in.p + 8), LoadInt32(in.p + 12),
                                       LoadInt32(in.p + 16)});

    if (!in.Count(&n, kDialogRecordSize))
        return InvariantBox(kModule, __LINE__), false;
    for (int32_t i = 0; i < n; ++i) {
        // Count only proved that the bare records would fit. The items of the earlier bars have
        // used up bytes since then, so the room for each record is checked again before it is
        // loaded.
        if (in.Left() < static_cast<size_t>(kDialogRecordSize))
            return InvariantBox(kModule, __LINE__), false;
        DialogBar bar{};
        XDialog_LoadRecord(in.p, &bar.record);
        in.p += kDialogRecordSize;
        if (!PlausibleDialog(bar.record))
            return InvariantBox(kModule, __LINE__), false;
        const int32_t items = bar.record.itemCount;
        // The count comes from the file, so it is held to the library's limit and to the bytes
        // left before anything is allocated for it. Once this passes, the item loop below needs no
        // length check of its own.
        if (items < 0 || items > kDialogItemsMax ||
            static_cast<size_t>(items) > in.Left() / static_cast<size_t>(kDialogItemRecordSize))
            return InvariantBox(kModule, __LINE__), false;
        bar.items.resize(static_cast<size_t>(items));
        for (XDialogItemInfo& item : bar.items) {
            XDialogItem_LoadRecord(in.p, &item);
            in.p += kDialogItemRecordSize;
            if (!PlausibleDialogItem(item))
                return InvariantBox(kModule, __LINE__), false;
        }
        env->dialogs.push_back(std::move(bar));
    }

    if (!in.Count(&n, kToolBarRecordSize))
        return InvariantBox(kModule, __LINE__), false;
    for (int32_t i = 0; i < n; ++i) {
        if (in.Left() < static_cast<size_t>(kToolBarRecordSize))
            return InvariantBox(kModule, __LINE__), false;
        Toolbar bar{};
        XToolBar_LoadRecord(in.p, &bar.record);
        in.p += kToolBarRecordSize;
        const int32_t items = bar.record.itemCount;
        // The same rule as for dialog items, with the toolbar limit: the button count must be
        // bounded before the resize and before the loop that reads without checking the length.
        if (items < 0 || items > kToolbarItemsMax ||
            static_cast<size_t>(items) > in.Left() / static_cast<size_t>(kButtonRecordSize))
            return InvariantBox(kModule, __LINE__), false;
        if (!PlausibleToolbar(bar.record))
            return InvariantBox(kModule, __LINE__), false;
        bar.items.resize(static_cast<size_t>(items));
        for (XButtonInfo& item : bar.items) {
            XButton_LoadRecord(in.p, &item);
            in.p += kButtonRecordSize;
            if (!PlausibleButton(item))
                return InvariantBox(kModule, __LINE__), false;
        }
        env->toolbars.push_back(std::move(bar));
    }
    // The bindings are checked now too, so that a bad block refuses the whole stream.
    if (!Accelerator_CheckBlock(in.p, in.end, nullptr))
        return false;
    env->bindings = in.p;
    env->end = in.end;
    return true;
}

// The Shift, Ctrl, Alt and right-button commands and the combo width of a
// button come from the stock row of its plain command, when there is one.
void RefreshFromStock(XButtonInfo* item)
{
    // Items with the low bit of kind set, and items without a plain command, have no stock row to
    // follow and keep what the stream gave them. So does a button whose plain command is in no
    // stock row, since the loop then ends without a change.
    if ((item->kind & 1) || item->idPlain == 0)
        return;
    for (int i = 0, n = cmdrows::stockCount(); i < n; ++i) {
        const XButtonInfo* row = cmdrows::stock(i);
        // The first matching row in table order wins, so if two stock rows share a plain command
        // only the earlier one supplies the other four commands and the width.
        if ((row->kind & 1) || row->idPlain != item->idPlain)
            continue;
        item->idShift = row->idShift;
        item->idCtrl = row->idCtrl;
        item->idAlt = row->idAlt;
        item->idRight = row->idRight;
        item->comboWidth = row->comboWidth;
        return;
    }
}

using CreateBar = int (*)(XDialogInfo*);

CreateBar CreatorOf(int type)
{
    // Parse does not check the type, so an unknown one does not refuse the stream; Build skips
    // that record when it gets null and goes on with the others. A new panel needs a case here.
    switch (type) {
    case BAR_LAYER: return EnvironmentManager_CreateLayerBar;
    case BAR_AIDENUM: return EnvironmentManager_CreateAideNumBar;
    case BAR_STAMP: return EnvironmentManager_CreateStampBar;
    case BAR_SNAP: return EnvironmentManager_CreateSnapBar;
    case BAR_LIGHT: return EnvironmentManager_CreateLightBar;
    case BAR_COTATION: return EnvironmentManager_CreateCotationBar;
    case BAR_OBJECT: return EnvironmentManager_CreateObjectBar;
    default: return nullptr;  // a type without a panel in this program makes nothing
    }
}

// The parent of the bars made here: the library's host window once its control block exists, the
// main window before that.
HWND Host() { return pCtrl ? pCtrl->host : hwndMain; }

// The dialog bars made by the load under way, removed again if it fails.
std::vector<HWND>* pMadeDialogBars = nullptr;

// Makes the bars of a checked environment. A toolbar the library refuses
// removes what this load made; a dialog bar that fails is left out.
bool Build(Environment& env, int startup)
{
    std::vector<HWND> made, madeDialogBars;
    pMadeDialogBars = &madeDialogBars;
    for (DialogBar& bar : env.dialogs) {
        CreateBar create = CreatorOf(bar.record.type);
        if (!create)
            continue;
        // An empty list is passed as null, because data() of an empty vector need not be null. The
        // pointer leads into env, which stays in place for the whole of Build.
        bar.record.items = bar.items.empty() ? nullptr : bar.items.data();
        create(&bar.record);
    }
    // The list is a local of this call. Left set, the pointer would dangle after the return, and
    // the next dialog bar made outside a load would be pushed into a dead vector.
    pMadeDialogBars = nullptr;
    for (Toolbar& bar : env.toolbars) {
        for (XButtonInfo& item : bar.items)
            RefreshFromStock(&item);
        bar.record.items = bar.items.empty() ? nullptr : bar.items.data();
        // The bitmap is a handle of the running program, so it is set at each load instead of
        // being taken from the record.
        bar.record.bitmap = cmdrows::buttonBitmap();
        HWND window = XToolBar_Create(Host(), &bar.record);
        if (!window) {
            // Both lists are undone, as the dialog bars were made before the first toolbar. The
            // bindings have not been read at this point, so a refused toolbar leaves the current
            // ones in force.
            for (HWND w : made)
                XToolBar_Delete(w);
            for (HWND w : madeDialogBars)
                XDialog_Delete(w);
            return InvariantBox(kModule, __LINE__), false;
        }
        made.push_back(window);
    }
    // The reader takes the address of its cursor, so it gets a local copy and env.bindings keeps
    // pointing at the start of the block.
    const unsigned char* bindings = env.bindings;
    Accelerator_ReadBlock(&bindings, env.end, nullptr, startup);
    XResize_Resize();
    return true;
}

// The bytes of a built-in environment, or null.
const uint8_t* BuiltIn(int resource, DWORD* size)
{
    // Type 0 stands for an id that is not a built-in environment and gives null. The resource is
    // then looked up in the module that contains this code, found from a function's address, which
    // need not be the module that started the process.
    const int type = resource == ENV_STANDARD ? ENV_STANDARD_TYPE : resource == ENV_NEW ? ENV_NEW_TYPE : 0;
    if (!type)
        return nullptr;
    HMODULE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&EnvironmentManager_Load));
    HRSRC found = FindResource(module, MAKEINTRESOURCE(resource), MAKEINTRESOURCE(type));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return nullptr;
    *size = SizeofResource(module, found);
    // The bytes belong to the loaded module: they are read-only, must not be freed, and stay valid
    // as long as the module is loaded.
    return static_cast<const uint8_t*>(data);
}

// The whole file; false after the box.
bool ReadFileBytes(const char* path, std::vector<uint8_t>* bytes)
{
    HANDLE file =
        CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return InvariantBox(kModule, __LINE__), false;
    const DWORD size = GetFileSize(file, nullptr);
    // The limit is tested before the buffer is sized, and it also keeps the size well inside an
    // int, which EnvironmentManager_LoadBytes takes. Each exit from here on must close the handle.
    if (size == INVALID_FILE_SIZE || size > kStreamMaxBytes) {
        CloseHandle(file);
        return InvariantBox(kModule, __LINE__), false;
    }
    bytes->resize(size);
    DWORD got = 0;
    // An empty file skips the read and succeeds with no bytes; it fails later, since a stream
    // needs at least the four bytes of the magic. A read that delivers fewer bytes than the size
    // counts as a failure.
    const BOOL ok = size == 0 || ReadFile(file, bytes->data(), size, &got, nullptr);
    CloseHandle(file);
    if (!ok || got != size)
        return InvariantBox(kModule, __LINE__), false;
    return true;
}

void AppendInt(std::vector<uint8_t>* out, int32_t v)
{
    uint8_t b[4];
    StoreInt32(b, v);
    out->insert(out->end(), b, b + 4);
}

// The stream of the current bars and bindings; false after the box.
bool Store(std::vector<uint8_t>* out)
{
    out->assign(kMagic, kMagic + 4);
    // Each list is fetched in two calls: with null the library gives the count, with an array it
    // fills that many records. A negative count is a failure, and a count of zero skips the second
    // call.
    const int docks = XDock_GetInfo(nullptr);
    std::vector<XDockInfo> dockInfo(static_cast<size_t>(docks > 0 ? docks : 0));
    if (docks < 0 || (docks > 0 && !XDock_GetInfo(dockInfo.data())))
        return InvariantBox(kModule, __LINE__), false;
    AppendInt(out, docks);
    for (const XDockInfo& d : dockInfo)
        for (int32_t v : {d.occupied, d.left, d.top, d.right, d.bottom})
            AppendInt(out, v);

    const int dialogs = XDialog_GetInfo(nullptr);
    std::vector<XDialogInfo> dialogInfo(static_cast<size_t>(dialogs > 0 ? dialogs : 0));
    if (dialogs < 0 || (dialogs > 0 && !XDialog_GetInfo(dialogInfo.data()))) {
        // The library allocates an items array for each record, and this code must free it. The
        // vector starts zeroed, so after a failed call the records that were not filled hold null
        // and are passed over.
        for (XDialogInfo& d : dialogInfo)
            if (d.items)
                Skarnel_FreePtr(d.items);
        return InvariantBox(kModule, __LINE__), false;
    }
    AppendInt(out, dialogs);
    for (XDialogInfo& d : dialogInfo) {
        uint8_t record[kDialogRecordSize];
        XDialog_StoreRecord(d, record);
        out->insert(out->end(), record, record + kDialogRecordSize);
        // The items follow their record directly, because Parse takes the item count from that
        // record and reads on from there.
        for (int i = 0; d.items && i < d.itemCount; ++i) {
            uint8_t item[kDialogItemRecordSize];
            XDialogItem_StoreRecord(d.items[i], item);
            out->insert(out->end(), item, item + kDialogItemRecordSize);
        }
        if (d.items)
            Skarnel_FreePtr(d.items);
    }

    const int toolbars = XToolBar_GetInfo(nullptr);
    std::vector<XToolBarInfo> toolbarInfo(static_cast<size_t>(toolbars > 0 ? toolbars : 0));
    if (toolbars < 0 || (toolbars > 0 && !XToolBar_GetInfo(toolbarInfo.data()))) {
        for (XToolBarInfo& t : toolbarInfo)
            if (t.items)
                Skarnel_FreePtr(t.items);
        return InvariantBox(kModule, __LINE__), false;
    }
    // The full-screen mode's bar lives and dies with the mode: an environment
    // saved meanwhile must not bring it back as a bar of its own.
    const int fullScreenId = Shell_FullScreenBarId();
    // Id 0 means there is no full-screen bar at the moment; without that test a bar whose own id
    // is 0 would be dropped from the file.
    const auto transient = [&](const XToolBarInfo& t) { return fullScreenId && t.id == fullScreenId; };
    // The count must leave out what the loop below skips. With five bars, one of them the
    // full-screen bar, 4 is written; writing 5 would make Parse take the start of the bindings for
    // a fifth toolbar.
    AppendInt(out, static_cast<int32_t>(std::count_if(toolbarInfo.begin(), toolbarInfo.end(),
                                                      [&](const XToolBarInfo& t) { return !transient(t); })));
    for (XToolBarInfo& t : toolbarInfo) {
        if (transient(t)) {
            if (t.items)
                Skarnel_FreePtr(t.items);
            continue;
        }
        uint8_t record[kToolBarRecordSize];
        XToolBar_StoreRecord(t, record);
        out->insert(out->end(), record, record + kToolBarRecordSize);
        for (int i = 0; t.items && i < t.itemCount; ++i) {
            uint8_t item[kButtonRecordSize];
            XButton_StoreRecord(t.items[i], item);
            out->insert(out->end(), item, item + kButtonRecordSize);
        }
        if (t.items)
            Skarnel_FreePtr(t.items);
    }

    unsigned char* block = nullptr;
    int blockSize = 0;
    if (!Accelerator_StoreBlock(&block, &blockSize))
        return false;
    out->insert(out->end(), block, block + blockSize);
    // The block was allocated by Accelerator_StoreBlock and is released here, after its bytes have
    // been copied into the stream.
    ALLOCPTR(&block, 0, 0);
    return true;
}

int CreateDialogBar(XDialogInfo* record, int titleId, WNDPROC proc, HWND* handle)
{
    // The title string replaces the name in the caller's record, so a loaded bar shows the
    // program's text and not the one stored in the file. The procedure is also set by the kind of
    // bar.
    std::snprintf(record->name, sizeof record->name, "%s", LS(titleId));
    record->proc = proc;
    *handle = XDialog_Create(Host(), record);
    if (!*handle)
        return InvariantBox(kModule, __LINE__);
    // Set only while Build is making its dialog bars; a bar made at any other time is not recorded
    // and no load removes it.
    if (pMadeDialogBars)
        pMadeDialogBars->push_back(*handle);
    return 1;
}

std::string UserFileName()
{
    // On entry size is the room in the buffer, on return the length used. When the system gives no
    // user name, or an empty one, a fixed name takes its place, so the result always has something
    // before the extension.
    char user[MAX_PATH + 1] = "";
    DWORD size = sizeof user;
    if (!GetUserName(user, &size) || !user[0])
        std::snprintf(user, sizeof user, "%s", "velmora");
    return std::string(user) + ".ENV";
}

bool DeleteAllBars(const char* module)
{
    // If the toolbars cannot be removed, the dialog bars are not touched and the handles below
    // keep their values.
    if (!XToolBar_DeleteAll() || !XDialog_DeleteAll()) {
        InvariantBox(module, __LINE__);
        return false;
    }
    // A panel the next environment does not hold is absent, not a dead window.
    for (HWND* bar : {&hwndBarLayer, &hwndBarAideNum, &hwndBarStamp, &hwndBarSnap, &hwndBarLight, &hwndObjectBar})
        *bar = nullptr;
    return true;
}

}  // namespace

extern "C" {

int EnvironmentManager_LoadBytes(const unsigned char* bytes, int size, int startup)
{
    Environment env;
    // Parse has already shown its own box, so only null bytes raise one here. Nothing is built
    // unless the whole stream has passed.
    if (!bytes || size < 0 || !Parse(bytes, static_cast<size_t>(size), &env))
        return bytes ? 0 : InvariantBox(kModule, __LINE__);
    return Build(env, startup) ? 1 : 0;
}

int EnvironmentManager_Load(int resource, const char* path, int startup)
{
    // The path is ignored for a built-in environment; a file needs resource 0 and a path, and
    // every other combination ends in the box.
    if (resource == ENV_STANDARD || resource == ENV_NEW) {
        DWORD size = 0;
        const uint8_t* bytes = BuiltIn(resource, &size);
        if (!bytes)
            return InvariantBox(kModule, __LINE__);
        return EnvironmentManager_LoadBytes(bytes, static_cast<int>(size), startup);
    }
    if (resource != 0 || !path)
        return InvariantBox(kModule, __LINE__);
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, &bytes))
        return 0;
    return EnvironmentManager_LoadBytes(bytes.data(), static_cast<int>(bytes.size()), startup);
}

namespace {

// Whether the file holds exactly these bytes; false when it cannot be read.
bool FileHolds(const char* path, const std::vector<uint8_t>& bytes)
{
    HANDLE file =
        CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD size = GetFileSize(file, nullptr);
    // The sizes are compared first, so a file of another length is never read. A file that is
    // missing or unreadable counts as different, which makes the caller write it.
    bool same = size == bytes.size();
    if (same && size > 0) {
        std::vector<uint8_t> held(size);
        DWORD got = 0;
        same = ReadFile(file, held.data(), size, &got, nullptr) && got == size && held == bytes;
    }
    CloseHandle(file);
    return same;
}

int WriteStream(const char* path, const std::vector<uint8_t>& stream)
{
    SafeFile file;
    if (!SafeFile_Open(&file, path))
        return 0;
    DWORD written = 0;
    if (!WriteFile(file.handle, stream.data(), static_cast<DWORD>(stream.size()), &written, nullptr)) {
        FileErrorBox(INVALID_HANDLE_VALUE, kModule, __LINE__);
        SafeFile_Abandon(&file);
        return 0;
    }
    // A write can succeed and still store fewer bytes, so the count is compared as well; a short
    // stream must be abandoned and never committed.
    if (written != stream.size()) {
        SafeFile_Abandon(&file);
        return InvariantBox(kModule, __LINE__);
    }
    if (!SafeFile_Commit(&file)) {
        FileErrorBox(INVALID_HANDLE_VALUE, kModule, __LINE__);
        return 0;
    }
    return 1;
}

}  // namespace

int EnvironmentManager_Save(const char* path)
{
    std::vector<uint8_t> stream;
    return Store(&stream) ? WriteStream(path, stream) : 0;
}

void EnvironmentManager_UserPath(char* path, int size)
{
    char folder[MAX_PATH] = "";
    Platform_DataFolder(folder, sizeof folder);
    std::snprintf(path, static_cast<size_t>(size), "%s/%s", folder, UserFileName().c_str());
}

int EnvironmentManager_LoadUser(void)
{
    char path[MAX_PATH];
    EnvironmentManager_UserPath(path, sizeof path);
    // A missing file is the normal state before the first save, so the standard environment is
    // loaded without a warning. The test comes first because EnvironmentManager_Load would show a
    // box for a file it cannot open.
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
        return EnvironmentManager_Load(ENV_STANDARD, nullptr, 1);
    if (EnvironmentManager_Load(0, path, 1))
        return 1;
    // A damaged file must not stop every start-up: the standard environment
    // is used, and the file is written again at quit.
    MessageBox(Utils_GetBoxOwner(), LS(kDamagedUserEnvironment), LS(25190), MB_ICONWARNING | MB_OK);
    return EnvironmentManager_Load(ENV_STANDARD, nullptr, 1);
}

int EnvironmentManager_SaveUser(void)
{
    char path[MAX_PATH];
    EnvironmentManager_UserPath(path, sizeof path);
    // Most sessions change nothing in the bars: a file that already holds
    // them is left as it is, without a write and its wait for the disk.
    std::vector<uint8_t> stream;
    if (Store(&stream) && !FileHolds(path, stream))
        WriteStream(path, stream);
    // The result is 1 even when storing or writing failed, so a caller cannot learn from it
    // whether the file was written.
    return 1;
}

int EnvironmentManager_Open(const char* path)
{
    // Declared outside the block because path points to it until the file has been read.
    char chosen[kFileNamePathSize] = "";
    if (!path) {
        char* filter = nullptr;
        if (!FileName_MakeFilter(&filter, FILENAME_ENV, 1))
            return 0;
        const int picked = FileName_GetFileName(Utils_GetBoxOwner(), chosen, filter, 0, 0, 0, 1);
        ALLOCPTR(&filter, 0, 0);
        if (!picked)
            return 0;
        path = chosen;
    }
    // Checked before anything is removed: a bad file leaves the bars as they are.
    std::vector<uint8_t> bytes;
    // The parsed environment points into bytes for its bindings, so both must live until Build has
    // returned.
    Environment env;
    if (!ReadFileBytes(path, &bytes) || !Parse(bytes.data(), bytes.size(), &env))
        return InvariantBox(kModule, __LINE__);
    if (!DeleteAllBars(kModule))
        return 0;
    if (!Build(env, 0))
        return InvariantBox(kModule, __LINE__);
    return 1;
}

int EnvironmentManager_SaveAs(void)
{
    char path[kFileNamePathSize] = "";
    char* filter = nullptr;
    if (!FileName_MakeFilter(&filter, FILENAME_ENV, 0))
        return 0;
    const int picked = FileName_GetFileName(Utils_GetBoxOwner(), path, filter, 1, 0, 0, 1);
    ALLOCPTR(&filter, 0, 0);
    // Cancelling the file box counts as success here, whereas EnvironmentManager_Open returns 0
    // for it.
    if (!picked)
        return 1;
    if (!EnvironmentManager_Save(path))
        return InvariantBox(kModule, __LINE__);
    return 1;
}

int EnvironmentManager_New(void)
{
    constexpr char kDispatcher[] = "command";
    if (!DeleteAllBars(kDispatcher))
        return 0;
    if (!EnvironmentManager_Load(ENV_NEW, nullptr, 0))
        return InvariantBox(kDispatcher, __LINE__);
    return 1;
}

void EnvironmentManager_PopupMenu(void)
{
    HMODULE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&EnvironmentManager_PopupMenu));
    HMENU menu = LoadMenu(module, MAKEINTRESOURCE(kMenuMain));
    if (!menu)
        return;
    // Positions count from zero: the third entry of the fifth top-level menu. Inserting an entry
    // before either of them in the menu resource makes this pick another submenu, or none.
    HMENU tools = GetSubMenu(menu, 4);
    HMENU environment = tools ? GetSubMenu(tools, 2) : nullptr;
    if (environment) {
        POINT p{};
        GetCursorPos(&p);
        TrackPopupMenu(environment, TPM_CENTERALIGN | TPM_LEFTBUTTON | TPM_RIGHTBUTTON, p.x, p.y, 0, hwndMain, nullptr);
    }
    // Destroying the loaded menu also destroys its submenus, so it has to wait until
    // TrackPopupMenu has returned.
    DestroyMenu(menu);
}

void EnvironmentManager_OnComboNotify(XNotify* notify)
{
    if (!notify || !notify->item || !notify->item->combo)
        return;
    HWND combo = notify->item->combo;
    switch (notify->code) {
    case XNOTIFY_ITEM_REFRESH: {
        // The closed box always shows the user's own file name.
        const std::string own = UserFileName();
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(own.c_str()));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        break;
    }
    case XNOTIFY_COMBO_DROPDOWN: {
        // Emptied first, or each opening of the list would add the same names again. The search
        // has no folder, so it covers the current directory, and the bare names it lists are only
        // valid relative to that directory.
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        WIN32_FIND_DATA found{};
        HANDLE search = FindFirstFile("*.ENV", &found);
        if (search == INVALID_HANDLE_VALUE)
            break;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
        } while (FindNextFile(search, &found));
        FindClose(search);
        break;
    }
    case XNOTIFY_COMBO_CHANGED: {
        // The command runs later, from the loop: the name must outlive this call.
        static char chosen[MAX_PATH];
        const LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR)
            break;
        const LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
        // The length does not include the terminating null, so the longest name accepted is one
        // character shorter than the buffer: 259 when MAX_PATH is 260.
        if (length <= 0 || length >= static_cast<LRESULT>(sizeof chosen))
            break;
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(chosen));
        // Posting lets this notification return before the command is handled. Opening an
        // environment deletes the bars, and the combo that is still notifying may sit on one of
        // them.
        PostMessage(hwndMain, WM_COMMAND, CMD_OPEN_ENVIRONMENT, reinterpret_cast<LPARAM>(chosen));
        break;
    }
    default: break;
    }
}

// The seven creators differ only in title, procedure and the global that receives the window.
// CreatorOf picks one by the record's type, and that global is set to null when the bar cannot be
// made.
int EnvironmentManager_CreateLayerBar(XDialogInfo* record)
{
    return CreateDialogBar(record, 26390, Layer_DialogBarProc, &hwndBarLayer);
}

int EnvironmentManager_CreateAideNumBar(XDialogInfo* record)
{
    return CreateDialogBar(record, 26400, AideNum_BarHook, &hwndBarAideNum);
}

int EnvironmentManager_CreateSnapBar(XDialogInfo* record)
{
    return CreateDialogBar(record, 26430, MatchBox_DlgBarProc, &hwndBarSnap);
}

int EnvironmentManager_CreateStampBar(XDialogInfo* record)
{
    return CreateDialogBar(record, 26410, Stamp_BarHook, &hwndBarStamp);
}

int EnvironmentManager_CreateLightBar(XDialogInfo* record)
{
    return CreateDialogBar(record, 26440, Sources2_BarHook, &hwndBarLight);
}

int EnvironmentManager_CreateCotationBar(XDialogInfo* record)
{
    return CreateDialogBar(record, 26420, Cotation_OnPaletteBarMessage, &hwndBarCotation);
}

int EnvironmentManager_CreateObjectBar(XDialogInfo* record)
{
    return CreateDialogBar(record, 26450, ObjectManager_BarHook, &hwndObjectBar);
}

}  // extern "C"
