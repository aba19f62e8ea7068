// The numeric-entry palette ("Aide Numérique"); see aidenum.h. A click on a
// field starts a small modal loop in which an edit control floats over the
// field; Enter reads the fields and hands the point to the waiting tool.
#include "tools/aidenum.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/geom.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/utils.h"
#include "model/variable.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/numfield.h"
#include "views/pick.h"
#include "views/pov.h"
#include "views/xor.h"

// Set when the palette window is created or when its bar is initialised, and null again once the
// window is destroyed. The typing loop also ends when it turns null.
HWND hwndAideNum = nullptr;
HWND hwndBarAideNum = nullptr;

namespace {

const char kClassName[] = "VelmoraAideNumClass";
constexpr int kBitmapId = 313;
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;

// Position and size in client coordinates of the palette.
struct FieldRect {
    int x, y, w, h;
};
// The index is the field id, which is also the child control's id, so the order here must follow
// the AIDENUM constants. The code also counts on X to Z and DX to DZ being consecutive.
constexpr FieldRect kFields[AIDENUM_FIELDS] = {
    {21, 5, 65, 15},  {21, 20, 65, 15},  {21, 35, 65, 14},  {21, 57, 65, 15},  {21, 72, 65, 15},
    {21, 87, 65, 14}, {21, 109, 65, 15}, {21, 124, 65, 14}, {21, 142, 65, 14},
};

// Hot zones of the buttons drawn left of the fields (x 2 to 16).
struct Zone {
    // Vertical range with both ends included, and the field the zone acts on; the horizontal range
    // is the same for all zones and sits in InZone.
    int top, bottom, field;
};
constexpr Zone kZoneDX = {59, 68, AIDENUM_DX}, kZoneDY = {74, 81, AIDENUM_DY}, kZoneDZ = {88, 98, AIDENUM_DZ},
               kZoneD = {146, 153, AIDENUM_MEASURE};

// Denominators of the scales offered: entry 4 is 20 and stands for 1:20, a zoom of 0.05. The
// position in this table is also the position in the open combo and the value of iScaleIndex.
constexpr int kScaleTable[15] = {1, 2, 5, 10, 20, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000};

// The text of these static controls is the only store of the field values. Display writes it, and
// ReadPoint reads it back on Enter.
HWND fields[AIDENUM_FIELDS] = {};
HDC hdcBitmap = nullptr;
HBITMAP hBitmap = nullptr;
HGDIOBJ hOldBitmap = nullptr;
// Field being typed into, or -1 when no entry is running. TypingLoop runs as long as this is not
// negative.
int iCurrentField = -1;
HWND hwndEdit = nullptr;
// The field last edited in each of the three groups, where AideNum_StartEntry begins the next
// entry of that group.
int iLastAbsolute = AIDENUM_X, iLastRelative = AIDENUM_DX, iLastPolar = AIDENUM_LENGTH;
// Table position of the scale last chosen in the combo, -1 until one has been chosen.
int iScaleIndex = -1;

// In scaling, DX to DZ hold factors instead of distances, and the other fields are blanked.
bool ScalingMode() { return bToolPickMode == 1 && (iToolPickFlags & (0x400 | 0x800)); }
// In rotation the angle is the only field that takes input.
bool RotationMode() { return bToolPickMode == 1 && (iToolPickFlags & 0x8000); }

bool OrthoKind() { return Model_IsOrthoView(iLastShow) == 1; }

void SetField(int id, const char* text)
{
    if (fields[id])
        SetWindowText(fields[id], text);
}

// Lengths pass 1 to FloatToString and plain numbers such as angles and factors pass 0; ReadField
// makes the same distinction when it reads the text back.
void SetLength(int id, float value) { SetField(id, FloatToString(value, 1, iPrecision)); }

void SetNumber(int id, float value) { SetField(id, FloatToString(value, 0, iPrecision)); }

// The two ends of the range are kept as well, so passing the same field twice leaves just that
// one.
void BlankAllBut(int keepFirst, int keepLast)
{
    for (int i = 0; i < AIDENUM_FIELDS; ++i)
        if (i < keepFirst || i > keepLast)
            SetField(i, "");
}

// 0 for absolute, 1 for relative, 2 for polar. It relies on the ids running from X to Z, then DX
// to DZ, with length and angle after them.
int GroupOf(int field) { return field <= AIDENUM_Z ? 0 : field <= AIDENUM_DZ ? 1 : 2; }

void RememberGroupField(int field)
{
    switch (GroupOf(field)) {
    case 0: iLastAbsolute = field; break;
    case 1: iLastRelative = field; break;
    default: iLastPolar = field; break;
    }
}

// The edit control over the current field.
void AideNum_BeginFieldEdit()
{
    // There is one edit control at a time, made anew for every field. Its text is lost here, so a
    // caller that wants to keep it must have called WriteBackEdit before; iCurrentField must
    // already name the new field.
    if (hwndEdit) {
        DestroyWindow(hwndEdit);
        hwndEdit = nullptr;
    }
    RedrawWindow(hwndAideNum, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
    const FieldRect& r = kFields[iCurrentField];
    // The edit is set 2 pixels in at the sides and 1 at top and bottom, leaving the field's rim
    // visible: the X field at 21,5 of 65 by 15 gets an edit at 23,6 of 61 by 13.
    hwndEdit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r.x + 2, r.y + 1, r.w - 4, r.h - 2,
                              hwndAideNum, reinterpret_cast<HMENU>(static_cast<INT_PTR>(AIDENUM_EDIT_ID)),
                              GetModuleHandle(nullptr), nullptr);
    if (!hwndEdit)
        return;
    EnumChildWindows(hwndAideNum, CommonDialog_SubClassControl, 2);
    if (hfontSansSerif)
        SendMessage(hwndEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hfontSansSerif), FALSE);
    SetFocus(hwndEdit);
    // The edit takes over the field's text with everything selected, so the first key typed
    // replaces the old value while an arrow key keeps it.
    char text[256] = "";
    GetWindowText(fields[iCurrentField], text, sizeof text);
    SetWindowText(hwndEdit, text);
    SendMessage(hwndEdit, EM_SETSEL, 0, -1);
    RememberGroupField(iCurrentField);
}

void WriteBackEdit()
{
    // Without an edit there is nothing to store, so callers need not check first.
    if (!hwndEdit || iCurrentField < 0)
        return;
    char text[256] = "";
    GetWindowText(hwndEdit, text, sizeof text);
    SetField(iCurrentField, text);
}

void StopTyping()
{
    // The typed text is dropped; whoever wants it must write it back first. Setting the field to
    // -1 is what ends TypingLoop. The call does no harm when no entry is running, which
    // AideNum_Hide and AideNum_OnDestroy count on.
    if (hwndEdit) {
        DestroyWindow(hwndEdit);
        hwndEdit = nullptr;
    }
    iCurrentField = -1;
    if (hwndAideNum)
        RedrawWindow(hwndAideNum, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

void MoveEditTo(int field)
{
    // Must come before iCurrentField changes, or the old field's text would land in the new one.
    WriteBackEdit();
    iCurrentField = field;
    AideNum_BeginFieldEdit();
}

// The reference of relative and polar entries: the tool's last point, else
// the last clicked point.
const ClickPoint& Reference() { return iNbPickPoint > 0 ? pPickPoint[iNbPickPoint - 1] : pickHistory[0]; }

// Reads the static field and not the floating edit, so the edit must be written back before. Any
// result of Edit_GetFloat other than 1 counts as a bad entry.
bool ReadField(int id, float* value, bool length)
{
    return Edit_GetFloat(hwndAideNum, id, value, length ? 1 : 0, 1) == 1;
}

// Reads the fields the current group needs; the first bad one becomes the
// current field. True with the point to hand over.
bool ReadPoint(float* out)
{
    // Puts the edit over the offending field and reports failure, so the typing loop goes on and
    // the user can correct the value.
    auto fail = [](int id) {
        MoveEditTo(id);
        return false;
    };
    // The three results are factors along the axes here, not a position, so no reference point is
    // added.
    if (ScalingMode()) {
        for (int i = 0; i < 3; ++i)
            if (!ReadField(AIDENUM_DX + i, &out[i], false))
                return fail(AIDENUM_DX + i);
        return true;
    }
    if (RotationMode()) {
        float angle;
        if (!ReadField(AIDENUM_ANGLE, &angle, false))
            return fail(AIDENUM_ANGLE);
        // The angle travels in the first value in radians, 90 degrees as about 1.5708. FLT_MAX and
        // 0 fill the places where a point would have its other coordinates.
        out[0] = angle * kDegToRad;
        out[1] = FLT_MAX;
        out[2] = 0.0f;
        return true;
    }
    const ClickPoint& r = Reference();
    // The field in which Enter was pressed decides how the entry is read: the same palette
    // contents can give an absolute, a relative or a polar point. The entry must therefore still
    // be running when this is called.
    const int group = GroupOf(iCurrentField);
    if (group == 0) {
        for (int i = 0; i < 3; ++i)
            if (!ReadField(AIDENUM_X + i, &out[i], true))
                return fail(AIDENUM_X + i);
        return true;
    }
    float v[3];
    if (group == 1) {
        for (int i = 0; i < 3; ++i)
            if (!ReadField(AIDENUM_DX + i, &v[i], true))
                return fail(AIDENUM_DX + i);
        out[0] = r.x + v[0];
        out[1] = r.y + v[1];
        out[2] = r.z + v[2];
        return true;
    }
    float length;
    if (!ReadField(AIDENUM_LENGTH, &length, true))
        return fail(AIDENUM_LENGTH);
    // In an orthogonal view the angle lies in the view plane, and the third coordinate is the
    // reference's. Length 10 at 30 degrees in plane 2 adds 8.66 to x and 5 to z and leaves y
    // alone.
    if (OrthoKind()) {
        float angle;
        if (!ReadField(AIDENUM_ANGLE, &angle, false))
            return fail(AIDENUM_ANGLE);
        const float c = length * std::cos(angle * kDegToRad), s = length * std::sin(angle * kDegToRad);
        out[0] = r.x, out[1] = r.y, out[2] = r.z;
        switch (Draw_ViewPlane()) {
        case 1: out[1] += c, out[2] += s; break;
        case 2: out[0] += c, out[2] += s; break;
        default: out[0] += c, out[1] += s; break;
        }
        return true;
    }
    // In other views an angle does not fix a direction, so DX to DZ give it and only their ratio
    // counts.
    for (int i = 0; i < 3; ++i)
        if (!ReadField(AIDENUM_DX + i, &v[i], true))
            return fail(AIDENUM_DX + i);
    const float norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negated comparison so that a NaN is caught along with zero; isfinite then
    // catches an infinite norm.
    if (!(norm > 0.0f) || !std::isfinite(norm)) {
        // A polar entry needs a direction; a zero one gives no point.
        ErrorBeep(0, __FILE__, __LINE__);
        MoveEditTo(AIDENUM_DX);
        return false;
    }
    // The direction is brought to length 1 and stretched to the length entered. Length 10 along
    // (3, 0, 4) has norm 5 and moves the reference by (6, 0, 8).
    for (int i = 0; i < 3; ++i)
        out[i] = (i == 0 ? r.x : i == 1 ? r.y : r.z) + length * v[i] / norm;
    return true;
}

// Messages posted to the thread carry no window, hence the null test. IsChild covers both the
// fields and the floating edit.
bool IsPaletteWindow(HWND hwnd) { return hwnd && (hwnd == hwndAideNum || IsChild(hwndAideNum, hwnd)); }

// The modal typing loop, run from the click that started it.
void TypingLoop()
{
    MSG msg;
    // The handlers reached through DispatchMessage can end the entry or destroy the palette, so
    // both conditions are looked at again after each message.
    while (iCurrentField >= 0 && hwndAideNum) {
        const BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got <= 0) {
            StopTyping();
            // This loop has taken WM_QUIT out of the queue, so it is posted again for the outer
            // message loop, which would otherwise never see it.
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // The focus is brought back before the message is handled, so typing keeps going to the
        // edit even if something else took the focus.
        if (hwndEdit && GetFocus() != hwndEdit)
            SetFocus(hwndEdit);
        // Input for other windows is thrown away, which is what makes the entry modal. Painting
        // must still go through: Windows keeps producing WM_PAINT until the window has validated
        // its region, and dropping it would keep the loop spinning.
        if (!IsPaletteWindow(msg.hwnd)) {
            if (msg.message == WM_PAINT)
                DispatchMessage(&msg);
            continue;
        }
        if (msg.message == WM_KEYDOWN) {
            const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            // In rotation there is no second field to go to, so Tab is passed on like any other
            // key.
            if (msg.wParam == VK_TAB && !RotationMode()) {
                MoveEditTo(AideNum_TabTarget(iCurrentField, shift ? 1 : 0));
                continue;
            }
            // Nothing is written back, so the field keeps the text it had before the edit was
            // opened over it.
            if (msg.wParam == VK_ESCAPE) {
                StopTyping();
                return;
            }
            if (msg.wParam == VK_RETURN) {
                // The order matters. The edit's text must be in its field before ReadPoint reads
                // the fields, and ReadPoint needs iCurrentField to tell the group, so StopTyping
                // can only follow. On a bad field the loop simply continues.
                WriteBackEdit();
                float p[3];
                if (!ReadPoint(p))
                    continue;
                // The entry is closed before the point is handed over, so the tool receives it
                // with no edit open and no current field.
                StopTyping();
                Draw_FeedNumericPoint(p[0], p[1], p[2]);
                return;
            }
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

bool InZone(const Zone& z, int x, int y) { return x >= 2 && x <= 16 && y >= z.top && y <= z.bottom; }

// The measure field is left out of the search, as it only displays. Both edges are counted inside:
// X covers y 5 to 19 and Y covers 20 to 34, so a pixel on the border belongs to one field.
int FieldAt(int x, int y)
{
    for (int i = 0; i < AIDENUM_MEASURE; ++i) {
        const FieldRect& r = kFields[i];
        if (x >= r.x && x <= r.x + r.w - 1 && y >= r.y && y <= r.y + r.h - 1)
            return i;
    }
    return -1;
}

void StartAt(int field)
{
    // Clicks beside the fields, and on the field already being edited, change nothing.
    if (field < 0 || field == iCurrentField)
        return;
    // With an entry running, this click was dispatched by TypingLoop itself. Only the edit moves
    // then; calling the loop again would nest a second one inside the first.
    if (iCurrentField >= 0) {
        MoveEditTo(field);
        return;
    }
    iCurrentField = field;
    AideNum_BeginFieldEdit();
    // Returns only when the entry has ended, by Enter, Escape, hiding or closing.
    TypingLoop();
}

void AideNum_OnLButtonDown(int x, int y)
{
    // Typing makes sense only while the tool waits for a point or a segment, and not in a step
    // that needs a current node.
    if ((bFlag[XMODE_WAIT_POINT] != 1 && bFlag[XMODE_WAIT_SEGMENT] != 1) ||
        (iToolStepFlags & STEP_NEEDS_CURRENT_NODE)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    if (ScalingMode()) {
        // The mode limits which fields can be entered; the hot zones are out of use in scaling and
        // rotation, since both branches return before them.
        const int f = FieldAt(x, y);
        if (f >= AIDENUM_DX && f <= AIDENUM_DZ)
            StartAt(f);
        return;
    }
    if (RotationMode()) {
        if (FieldAt(x, y) == AIDENUM_ANGLE)
            StartAt(AIDENUM_ANGLE);
        return;
    }
    if (InZone(kZoneD, x, y)) {
        if (iCurrentField >= 0) {
            WriteBackEdit();
            for (int i = 0; i < 3; ++i)
                SetLength(AIDENUM_DX + i, flMeasureDelta[i]);
            MoveEditTo(AIDENUM_DX);
            return;
        }
        // With no entry running, the measured delta is laid off from the tool's last point. A
        // delta of (3, 4, 0) fills DX with 3, DY with 4 and the length with 5, and the entry
        // starts on the length, so the measured direction can be kept while the distance is
        // changed.
        if (iNbPickPoint > 0) {
            const ClickPoint& last = pPickPoint[iNbPickPoint - 1];
            ClickPoint target = last;
            target.x += flMeasureDelta[0];
            target.y += flMeasureDelta[1];
            target.z += flMeasureDelta[2];
            const float ref[3] = {last.x, last.y, last.z};
            AideNum_UpdateFields(&target, ref, nullptr);
            StartAt(AIDENUM_LENGTH);
            return;
        }
    } else {
        // A hit on one of these zones ends the search even when no entry is running; in that case
        // nothing happens.
        for (const Zone* z : {&kZoneDX, &kZoneDY, &kZoneDZ}) {
            if (!InZone(*z, x, y))
                continue;
            if (iCurrentField >= 0) {
                WriteBackEdit();
                SetLength(z->field, flMeasureDelta[z->field - AIDENUM_DX]);
                MoveEditTo(z->field);
            }
            return;
        }
    }
    // Reached for clicks outside the zones, and for the D zone when the tool has no point yet. The
    // zones end at x 16 and the fields begin at 21, so the latter finds no field and does nothing.
    StartAt(FieldAt(x, y));
}

void AideNum_OnRButtonDown(int x, int y)
{
    // Nothing below starts the typing loop, so right clicks count only during an entry.
    if (ScalingMode() || RotationMode() || iCurrentField < 0)
        return;
    const bool pointStep = bFlag[XMODE_WAIT_POINT] == 1 && !(iToolStepFlags == 1 && iToolStepParam2 == 0);
    if (!pointStep && bFlag[XMODE_WAIT_SEGMENT] != 1)
        return;
    const char* zero = FloatToString(0.0f, 1, iPrecision);
    if (InZone(kZoneD, x, y)) {
        WriteBackEdit();
        for (int i = 0; i < 3; ++i)
            SetField(AIDENUM_DX + i, zero);
        MoveEditTo(AIDENUM_DX);
        return;
    }
    for (const Zone* z : {&kZoneDX, &kZoneDY, &kZoneDZ})
        if (InZone(*z, x, y)) {
            WriteBackEdit();
            SetField(z->field, zero);
            MoveEditTo(z->field);
            return;
        }
}

bool AideNum_OnCreate(HWND hwnd)
{
    hBitmap = LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(kBitmapId));
    HDC dc = GetDC(hwnd);
    hdcBitmap = CreateCompatibleDC(dc);
    ReleaseDC(hwnd, dc);
    // The memory context keeps the bitmap selected for the life of the window. The previous bitmap
    // is kept to be put back on destruction. A missing background is no failure, as painting
    // checks for it.
    if (hBitmap && hdcBitmap)
        hOldBitmap = SelectObject(hdcBitmap, hBitmap);
    for (int i = 0; i < AIDENUM_FIELDS; ++i) {
        const FieldRect& r = kFields[i];
        // The loop index becomes the control id, by which the drawing and the reading of fields
        // find their way. Owner drawing sends WM_DRAWITEM to the palette, where the background can
        // follow the tool's state.
        fields[i] = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, r.x, r.y, r.w, r.h, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(i)), GetModuleHandle(nullptr), nullptr);
        if (!fields[i])
            return false;
        if (hfontSmall)
            SendMessage(fields[i], WM_SETFONT, reinterpret_cast<WPARAM>(hfontSmall), FALSE);
    }
    return true;
}

void AideNum_OnDestroy(HWND hwnd)
{
    // The entry ends before the fields go, which also lets a running TypingLoop return.
    StopTyping();
    for (HWND& f : fields) {
        if (f && IsWindow(f))
            DestroyWindow(f);
        f = nullptr;
    }
    if (hdcBitmap) {
        // A bitmap still selected into a context cannot be deleted, so the old one is put back
        // before the context and then the bitmap are released.
        if (hOldBitmap)
            SelectObject(hdcBitmap, hOldBitmap);
        DeleteDC(hdcBitmap);
    }
    if (hBitmap)
        DeleteObject(hBitmap);
    hdcBitmap = nullptr;
    hBitmap = nullptr;
    hOldBitmap = nullptr;
    // The handle is cleared only if it belongs to this window; another window of the class leaves
    // it alone.
    if (hwnd == hwndAideNum)
        hwndAideNum = nullptr;
}

void AideNum_OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a bitmap, because they validate the region;
    // otherwise WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    if (hdcBitmap && hBitmap) {
        BITMAP bm{};
        GetObject(hBitmap, sizeof bm, &bm);
        BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, hdcBitmap, 0, 0, SRCCOPY);
    }
    EndPaint(hwnd, &ps);
}

bool FieldIsWhite(int id)
{
    // White marks the fields that take input now, in step with what a left click accepts: DX to DZ
    // in scaling, the angle in rotation, everything but the measure otherwise. With no tool
    // running all of them are grey.
    const bool running = bToolRunning != 0;
    switch (id) {
    case AIDENUM_X:
    case AIDENUM_Y:
    case AIDENUM_Z:
    case AIDENUM_LENGTH: return running && !ScalingMode() && !RotationMode();
    case AIDENUM_DX:
    case AIDENUM_DY:
    case AIDENUM_DZ: return running && !RotationMode();
    case AIDENUM_ANGLE: return running && !ScalingMode();
    default: return false;
    }
}

void AideNum_OnDrawItem(const DRAWITEMSTRUCT* item)
{
    HDC dc = item->hDC;
    const int id = static_cast<int>(item->CtlID);
    HGDIOBJ oldFont = hfontSansSerif ? SelectObject(dc, hfontSansSerif) : nullptr;
    SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF back = FieldIsWhite(id) ? RGB(255, 255, 255) : RGB(192, 192, 192);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &item->rcItem, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    char text[128] = "";
    GetWindowText(item->hwndItem, text, sizeof text);
    TextOut(dc, item->rcItem.left + 2, item->rcItem.top, text, static_cast<int>(std::strlen(text)));
    // Dotted line along the bottom row of the fields that have another field of their group right
    // below. With x from 1 to 63 in steps of 2 it sets 32 dots in a field 65 pixels wide.
    if (id == AIDENUM_X || id == AIDENUM_Y || id == AIDENUM_DX || id == AIDENUM_DY || id == AIDENUM_LENGTH)
        for (int x = 1; x <= 63; x += 2)
            SetPixel(dc, item->rcItem.left + x, item->rcItem.bottom - 1, RGB(0, 0, 0));
    if (oldFont)
        SelectObject(dc, oldFont);
}

void AideNum_OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    char text[256];
    // A command that belongs to a variable menu puts its text into the focused control, replacing
    // the selection there, as if it had been typed.
    if (Variable_GetMenuItemText(id, text)) {
        HWND focus = GetFocus();
        if (focus)
            SendMessage(focus, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
        return;
    }
    // Typing a factor into DX copies it to DY and DZ, so a uniform scaling needs one number. For
    // different factors, DY and DZ are filled in after DX, since a later change to DX overwrites
    // them.
    if (ScalingMode() && HIWORD(wParam) == EN_CHANGE && reinterpret_cast<HWND>(lParam) == hwndEdit &&
        iCurrentField == AIDENUM_DX) {
        GetWindowText(hwndEdit, text, sizeof text);
        SetField(AIDENUM_DY, text);
        SetField(AIDENUM_DZ, text);
    }
}

// "1:%i" or the zoom itself, as the combo shows a scale.
void ZoomText(char* out, size_t size)
{
    // Without a view the zoom counts as 1. Up to and including 1 the reciprocal is shown, so 0.5
    // reads as 1 to 2 if RoundFraction leaves it as it is; larger zooms are shown as they are.
    const float z = pCurPov ? pCurPov->flZoom : 1.0f;
    if (z > 1.0f)
        std::snprintf(out, size, "%.*f", iPrecision, static_cast<double>(RoundFraction(z)));
    else
        std::snprintf(out, size, "1:%.*f", iPrecision, 1.0 / static_cast<double>(RoundFraction(z)));
}

}  // namespace

void AideNum_RepaintFields(void)
{
    // The children are included because each field chooses white or grey only when it is drawn.
    if (hwndAideNum)
        RedrawWindow(hwndAideNum, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_ALLCHILDREN);
}

int AideNum_RegisterClass(void)
{
    WNDCLASS existing;
    // A class that is already registered counts as success, so repeated calls do no harm.
    if (GetClassInfo(GetModuleHandle(nullptr), kClassName, &existing))
        return 1;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = AideNum_WndProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) ? 1 : 0;
}

namespace {

// The fields are black on white.
LRESULT AideNum_OnCtlColorStatic(HDC dc)
{
    // The stock brush returned here belongs to the system and must not be deleted.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

// The palette window is the bar's item.
void AideNum_OnBarInitDialog(HWND bar)
{
    hwndBarAideNum = bar;
    hwndAideNum = GetDlgItem(bar, AIDENUM_BAR_ITEM);
}

}  // namespace

LRESULT CALLBACK AideNum_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        // The first window created becomes the palette; a later one does not replace it.
        if (!hwndAideNum)
            hwndAideNum = hwnd;
        // Returning -1 makes Windows abandon the creation, so a palette with missing fields does
        // not come up.
        return AideNum_OnCreate(hwnd) ? 0 : -1;
    case WM_DESTROY: AideNum_OnDestroy(hwnd); return 0;
    case WM_PAINT: AideNum_OnPaint(hwnd); return 0;
    case WM_DRAWITEM: AideNum_OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_COMMAND: AideNum_OnCommand(wParam, lParam); return 0;
    case WM_CTLCOLORSTATIC: return AideNum_OnCtlColorStatic(reinterpret_cast<HDC>(wParam));
    case WM_LBUTTONDOWN: AideNum_OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_RBUTTONDOWN: AideNum_OnRButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK AideNum_BarHook(HWND bar, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG)
        AideNum_OnBarInitDialog(bar);
    return 0;
}

void AideNum_Show(void)
{
    if (hwndBarAideNum)
        XDialog_SetVisible(hwndBarAideNum, 1);
}

void AideNum_Hide(void)
{
    // Hiding also ends the entry. Otherwise the typing loop would go on swallowing the input of
    // the other windows with no field in sight.
    if (hwndBarAideNum)
        XDialog_SetVisible(hwndBarAideNum, 0);
    StopTyping();
}

int AideNum_IsVisible(void) { return hwndBarAideNum && XDialog_IsVisible(hwndBarAideNum) ? 1 : 0; }

void AideNum_UpdateFields(const ClickPoint* point, const float* reference, const float* centre)
{
    // The fields are filled according to what the tool is asking for: a factor, an angle or a
    // position. Only the static fields change; text being typed in the floating edit stays as it
    // is.
    if (!hwndAideNum || !point)
        return;
    if (ScalingMode()) {
        // The factor depends only on how far across the window the cursor is, and the same value
        // goes to all three axes.
        const float f = Draw_ScaleFactorFromDistance(Model_TruncToInt(point->sx));
        for (int i = AIDENUM_DX; i <= AIDENUM_DZ; ++i)
            SetNumber(i, f);
        BlankAllBut(AIDENUM_DX, AIDENUM_DZ);
        return;
    }
    if (RotationMode()) {
        float angle = 0.0f;
        const int plane = Draw_ViewPlane();
        // Without a view plane, a reference or a centre there is nothing to measure, and the angle
        // shows as 0.
        if (plane >= 0 && plane <= 2 && reference && centre) {
            int u, v, n;
            Draw_PlaneAxes(plane, &u, &v, &n);
            const float p[3] = {point->x, point->y, point->z};
            // The angle turned is the difference of two directions seen from the centre, which can
            // go past half a turn. It is brought back into -180 to 180 degrees, so 340 degrees
            // becomes -20.
            double a = Math_Angle2D(centre[u], centre[v], p[u], p[v]) -
                       Math_Angle2D(centre[u], centre[v], reference[u], reference[v]);
            while (a > 3.14159265358979)
                a -= 6.28318530717959;
            while (a < -3.14159265358979)
                a += 6.28318530717959;
            angle = static_cast<float>(a);
        }
        SetNumber(AIDENUM_ANGLE, angle * kRadToDeg);
        BlankAllBut(AIDENUM_ANGLE, AIDENUM_ANGLE);
        return;
    }
    float r[3];
    if (reference) {
        r[0] = reference[0], r[1] = reference[1], r[2] = reference[2];
    } else {
        // With no reference given, the last clicked point serves, as it does in Reference when the
        // tool has no point.
        r[0] = pickHistory[0].x, r[1] = pickHistory[0].y, r[2] = pickHistory[0].z;
    }
    const float p[3] = {point->x, point->y, point->z};
    for (int i = 0; i < 3; ++i) {
        SetLength(AIDENUM_X + i, p[i]);
        SetLength(AIDENUM_DX + i, p[i] - r[i]);
    }
    const float d[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
    SetLength(AIDENUM_LENGTH, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    // Only an orthogonal view has a plane in which one angle gives the direction. Elsewhere the
    // field is blank, and ReadPoint takes the direction of a polar entry from DX to DZ instead.
    if (OrthoKind()) {
        int u, v, n;
        Draw_PlaneAxes(Draw_ViewPlane(), &u, &v, &n);
        SetNumber(AIDENUM_ANGLE, Math_Angle2D(r[u], r[v], p[u], p[v]) * kRadToDeg);
    } else {
        SetField(AIDENUM_ANGLE, "");
    }
    // The measure is the length of the stored measured delta and does not depend on the point
    // passed in.
    const float* m = flMeasureDelta;
    SetLength(AIDENUM_MEASURE, std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]));
}

void AideNum_StartEntry(int command)
{
    if (!hwndAideNum)
        return;
    int field;
    switch (command) {
    case CMD_NUMERIC_ABSOLUTE: field = iLastAbsolute; break;
    case CMD_NUMERIC_RELATIVE: field = iLastRelative; break;
    case CMD_NUMERIC_POLAR:
        // The polar group may last have been used on the length, which rotation does not accept,
        // so the angle is chosen and remembered.
        if (RotationMode())
            iLastPolar = AIDENUM_ANGLE;
        field = iLastPolar;
        break;
    default: return;
    }
    // The entry starts through a posted click, so it passes the same checks as a real one and the
    // caller is not held up by the typing loop. The offset of 2 lands inside the field: DX at
    // 21,57 is clicked at 23,59.
    PostMessage(hwndAideNum, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kFields[field].x + 2, kFields[field].y + 2));
}

void AideNum_ShowUnit(void) { Metrics_ShowUnitName(); }

void AideNum_ScaleComboNotify(XNotify* notify)
{
    if (!notify || !notify->item || !notify->item->combo)
        return;
    HWND combo = notify->item->combo;
    char text[64];
    switch (notify->code) {
    case XNOTIFY_ITEM_REFRESH:
        // While closed, the combo holds one line, the current zoom, which may match none of the
        // fixed scales.
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        ZoomText(text, sizeof text);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        return;
    case XNOTIFY_COMBO_DROPDOWN:
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < 15; ++i) {
            std::snprintf(text, sizeof text, "1:%i", kScaleTable[i]);
            SendMessage(combo, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        }
        // The current zoom follows the fifteen fixed scales at position 15 and is the one selected
        // as long as no scale has been chosen.
        ZoomText(text, sizeof text);
        SendMessage(combo, CB_INSERTSTRING, 15, reinterpret_cast<LPARAM>(text));
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(iScaleIndex >= 0 ? iScaleIndex : 15), 0);
        return;
    case XNOTIFY_COMBO_CHANGED: {
        const LRESULT chosen = SendMessage(combo, CB_GETCURSEL, 0, 0);
        // A negative result means that nothing is selected.
        if (chosen < 0)
            return;
        if (!OrthoKind()) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        // Position 15 is the zoom already in force, and it lies past the end of the table, so it
        // must not reach the lookup below.
        if (chosen >= 15 || !pCurPov)
            return;
        iScaleIndex = static_cast<int>(chosen);
        const float old = pCurPov->flZoom;
        const float zoom = 1.0f / static_cast<float>(kScaleTable[chosen]);
        // The pan grows by the same ratio as the zoom: going from 1:10 to 1:5 doubles both. With
        // an old zoom of 0 there is no ratio, and the pan stays as it is.
        if (old != 0.0f) {
            pCurPov->flPanX *= zoom / old;
            pCurPov->flPanY *= zoom / old;
        }
        pCurPov->flZoom = zoom;
        Model_Calcul(4, &rectDrawWin);
        Model_PushViewHistory();
        if (hwndDraw)
            RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
        return;
    }
    default: return;
    }
}

// Gives -1 when no entry is running.
int AideNum_CurrentField(void) { return iCurrentField; }

int AideNum_TabTarget(int field, int back)
{
    // The polar group has two fields, so Tab swaps them in either direction.
    if (field == AIDENUM_LENGTH)
        return AIDENUM_ANGLE;
    if (field == AIDENUM_ANGLE)
        return AIDENUM_LENGTH;
    // Within a group of three, going back is done as two steps forward, which keeps the remainder
    // from turning negative. Back from X gives (0 + 2) % 3 = 2, which is Z; forward from DZ gives
    // (2 + 1) % 3 = 0, which is DX.
    const int first = GroupOf(field) == 0 ? AIDENUM_X : AIDENUM_DX;
    return first + (field - first + (back ? 2 : 1)) % 3;
}

int AideNum_ScaleIndex(void) { return iScaleIndex; }
