// The dimension palette headless: its panels by kind, a style shown and read
// back whole, the answer of reading an incomplete style, the merged style
// of a selection with its undefined fields, restyling with it, the text's
// undefined state, the scale list and field, the stored style across a
// restart, creation in the palette's style with the index, and the preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "dimensions/cotationpanels.h"
#include "dimensions/motif.h"

#include "tests/dimensions/dim_fixture.h"
#include "tests/support/picture.h"

namespace {

// The host adds no behaviour of its own: each message gets the default handling, so what the tests
// observe comes from the palette placed inside it.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Each test gets a freshly opened palette with the patterns loaded and no stored style. Tests put
// a style in with Cotation_CDSToDialog, act on the controls by messages as a user would, and read
// the result with Cotation_DialogToCDS, whose answer is the first undefined control the kind
// needs, or null when there is none.
class PaletteTest : public dimtest::DimTest {
  protected:
    void SetUp() override
    {
        dimtest::DimTest::SetUp();
        ASSERT_EQ(Skarnel_Init(), 1);
        hPalette = Palette_DefaultPalette();
        // The patterns must be in place before the palette opens: tests below name pMotif[2] in a
        // style and expect the fill list to have a first entry to fall back on.
        ASSERT_EQ(Motif_ReadFile(VELMORA_SOURCE_DIR "/resources/VelmoraF.pat", &pMotif, &iNbMotif), 1);
        // The stored style of an earlier test must not leak into this one.
        HKEY key;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quillon\\Velmora", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegDeleteValue(key, "Cotation Dialog Set 2");
            RegDeleteValue(key, "Cotation Dialog Set Text");
            RegCloseKey(key);
        }
        // Opening comes last. A palette takes on the stored style when it opens, so the registry
        // values have to be gone by then.
        Open();
    }
    void TearDown() override
    {
        // The window goes first, while the patterns and Skarnel it was opened with still exist;
        // the rest is undone in the reverse order of SetUp.
        Close();
        Motif_Free(&pMotif, &iNbMotif);
        Skarnel_Exit();
        dimtest::DimTest::TearDown();
    }
    // Kept apart from SetUp so that a test can close the palette and open it again in one process.
    // A failed ASSERT in here only leaves this function; the caller carries on.
    void Open()
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "CotationPaletteHost";
        // Open runs many times in a process. Registering the same class name again fails but
        // leaves the first registration usable, so the result is not checked; the window created
        // next is.
        RegisterClass(&wc);
        host = CreateWindow("CotationPaletteHost", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 900, nullptr,
                            nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(Cotation_CreatePalette(host), 1);
        ASSERT_NE(Cotation_GetPaletteWindow(), nullptr);
    }
    void Close()
    {
        // Clearing the handle makes a second call harmless, for instance when TearDown follows a
        // test that closed the palette and could not open it again. Destroying the host destroys
        // its child windows too.
        if (host)
            DestroyWindow(host);
        host = nullptr;
    }
    static HWND Panel(int dialog) { return Cotation_GetPanel(dialog); }
    static bool Shown(int dialog) { return IsWindowVisible(Panel(dialog)) != 0; }
    static std::string Text(int dialog, int id)
    {
        // The buffer starts empty, so a control that cannot be found reads as "". Text beyond 255
        // characters is cut.
        char text[256] = "";
        GetDlgItemText(Panel(dialog), id, text, sizeof text);
        return text;
    }
    // Styles are compared in their stored form, as one block of bytes. Comparing the structures
    // directly would compare the pText pointers, which differ between two styles even when their
    // texts are equal.
    static std::vector<uint8_t> Stored(const CDS& cds)
    {
        std::vector<uint8_t> bytes(CDS_STORED_SIZE);
        Cotation_CDSToStored(&cds, bytes.data());
        return bytes;
    }
    HWND host = nullptr;
};

TEST_F(PaletteTest, PanelsShowByKind)
{
    struct Case {
        int kind;
        std::vector<int> shown;
    };
    // Kind -1 means that no kind is chosen: six of the seven panels show, fill and hatch together,
    // and only the preview is missing. Going on from there to a hatch must hide four of them and
    // bring up the preview.
    const Case cases[] = {
        {-1,
         {DLG_COTATION_TEXT, DLG_COTATION_LINE, DLG_COTATION_EXTLINE, DLG_COTATION_FILL, DLG_COTATION_HATCH,
          DLG_COTATION_DESIGNATOR}},
        {COTATION_HATCH, {DLG_COTATION_HATCH, DLG_COTATION_PREVIEW}},
        {COTATION_FILL, {DLG_COTATION_TEXT, DLG_COTATION_FILL, DLG_COTATION_DESIGNATOR, DLG_COTATION_PREVIEW}},
        {COTATION_ANGLE, {DLG_COTATION_TEXT, DLG_COTATION_LINE, DLG_COTATION_EXTLINE, DLG_COTATION_PREVIEW}},
    };
    const int all[] = {DLG_COTATION_TEXT,  DLG_COTATION_LINE,       DLG_COTATION_EXTLINE, DLG_COTATION_FILL,
                       DLG_COTATION_HATCH, DLG_COTATION_DESIGNATOR, DLG_COTATION_PREVIEW};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Cotation_SetPaletteKind(c.kind);
        for (int dialog : all) {
            // The check works both ways: a panel left over from the previous kind fails just as a
            // missing one does. This is why all seven are looked at for each kind.
            const bool expected = std::find(c.shown.begin(), c.shown.end(), dialog) != c.shown.end();
            EXPECT_EQ(Shown(dialog), expected) << dialog;
        }
    }
    // Hiding the preview shortens the palette; the panels stay where they were.
    Cotation_SetPaletteKind(COTATION_HATCH);
    RECT before, after;
    GetWindowRect(Cotation_GetPaletteWindow(), &before);
    // The click is sent as the notification a check box gives its parent: the control's id in the
    // low word, BN_CLICKED in the high word.
    SendMessage(Cotation_GetPaletteWindow(), WM_COMMAND, MAKEWPARAM(IDC_COT_SHOW_PREVIEW, BN_CLICKED), 0);
    GetWindowRect(Cotation_GetPaletteWindow(), &after);
    EXPECT_LT(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(after.top, before.top);
    EXPECT_FALSE(Shown(DLG_COTATION_PREVIEW));
    // Shown again, as the session had it.
    SendMessage(Cotation_GetPaletteWindow(), WM_COMMAND, MAKEWPARAM(IDC_COT_SHOW_PREVIEW, BN_CLICKED), 0);
    EXPECT_TRUE(Shown(DLG_COTATION_PREVIEW));
    GetWindowRect(Cotation_GetPaletteWindow(), &after);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

TEST_F(PaletteTest, AStyleShownReadsBackWhole)
{
    CDS in;
    Cotation_CDSInit(&in);
    in.iKind = COTATION_ANGLE;
    // Freed before the text is replaced, so a text the style may already own is not lost. The kind
    // set just above survives the call, as the palette's kind checked below shows.
    Cotation_CDSFree(&in);
    // The text holds a lone carriage return, while Windows edit controls break lines at a carriage
    // return and line feed pair. It must still come back exactly as it went in.
    in.text.pText = Dup("\\M\r\\U");
    in.text.font.flHeight = 14.0f;
    in.text.font.uStyle = FONT_BOLD | FONT_UNDERLINE;
    in.text.iColor = 12;
    in.text.iUnit = UNIT_DEG;
    in.text.iUnit2 = 11;
    in.text.iDecimals = 3;
    in.text.flSlant = 12.5f;
    in.text.uLayout = LAYOUT_RIGHT | LAYOUT_VERTICAL | LAYOUT_BELOW | LAYOUT_POS_RIGHT | LAYOUT_ROUND_POINT;
    in.tolerance.iKind = TOLERANCE_DEVIATION;
    in.tolerance.font = in.text.font;
    in.tolerance.font.flHeight = 8.0f;
    std::strcpy(in.tolerance.szUpper, "+0.1");
    std::strcpy(in.tolerance.szLower, "-0.2");
    in.tolerance.uAlign = TOLERANCE_BOTTOM;
    in.line.pen = CotationPen{CDS_PEN_SIZE, 5, 0, 35.0f};
    in.line.iLeftEnd = 13;
    in.line.iRightEnd = 9;
    in.line.flArrowLength = 250.0f;
    in.line.flOvershoot = 120.0f;
    in.extLine.uFlags = EXTLINE_DISTANCE | EXTLINE_RIGHT;
    in.extLine.flLength = 75.0f;
    in.designator.uFlags = DESIGNATOR_SPLINE | DESIGNATOR_HOOK;
    in.designator.iEnd = 8;
    in.fill.uFlags = FILL_BACKGROUND | FILL_BRUSH | FILL_PATTERN | FILL_PATTERN_ORIGIN | FILL_FORCED_CONTOUR;
    in.fill.iBrush = 130;
    // The name is taken from the loaded patterns because an unknown one would select the first
    // pattern, and another name would then be read back.
    std::strcpy(in.fill.szPattern, pMotif[2].szName);
    in.fill.flPatternScale = 2.5f;
    in.fill.patternPen.iColor = 33;
    in.hatch.family[2].flDy = 450.0f;
    in.hatch.family[2].flAngle = -30.0f;
    in.hatch.family[1].flDx = 12.0f;
    in.hatch.uFlags = HATCH_ORIGIN;
    in.hatch.flAngle = 5.0f;
    std::strcpy(szCotationIndex, "C2");

    ASSERT_EQ(Cotation_CDSToDialog(&in), 1);
    EXPECT_EQ(Cotation_GetPaletteKind(), COTATION_ANGLE);
    // The width 35.0 is shown without decimals.
    EXPECT_EQ(Text(DLG_COTATION_LINE, 1304), "35");
    CDS out;
    // A local CDS starts with arbitrary contents. Zeroing it gives pText a null value before the
    // style is passed on.
    std::memset(&out, 0, sizeof out);
    EXPECT_EQ(Cotation_DialogToCDS(&out), nullptr);
    // The comparison also covers the fill, hatch and designator blocks, whose panels an angle does
    // not show. Hidden panels must therefore keep and return their values too.
    EXPECT_EQ(Stored(out), Stored(in));
    EXPECT_STREQ(out.text.pText, "\\M\r\\U");
    EXPECT_STREQ(szCotationIndex, "C2");
    Cotation_CDSFree(&in);
    Cotation_CDSFree(&out);
}

TEST_F(PaletteTest, ReadingAnswersTheFirstUndefinedControlTheKindNeeds)
{
    // The typeface, the height and both fill colours are undefined at once, so the answers below
    // depend only on which of them the kind needs.
    CDS mixed;
    Cotation_CDSInit(&mixed);
    mixed.text.font.szFace[0] = 0;  // as a mixed selection shows it
    mixed.text.font.flHeight = CDS_UNDEF_FLOAT;
    mixed.fill.iFillColor = CDS_UNDEF_INT;
    mixed.fill.uFlags = FILL_COLOUR | FILL_CONTOUR;  // background off
    mixed.fill.contour.iColor = CDS_UNDEF_INT;

    struct Case {
        int kind;
        int panel;
        int control;  // 0: none
    };
    // A hatch uses none of the undefined fields and answers null. A horizontal dimension stops at
    // the text panel's 1312. With kind -1 the answer is the kind list itself, although the
    // typeface and height are undefined as well.
    const Case cases[] = {
        {COTATION_HATCH, 0, 0},
        {COTATION_HORIZONTAL, DLG_COTATION_TEXT, 1312},
        {-1, 0, IDC_COT_KIND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        mixed.iKind = c.kind;
        Cotation_CDSToDialog(&mixed);
        CDS out;
        std::memset(&out, 0, sizeof out);
        HWND answer = Cotation_DialogToCDS(&out);
        // The kind list belongs to the palette window and the other controls to a panel, so the
        // expected handle is looked up in a different parent.
        HWND expected = c.control == 0              ? nullptr
                        : c.control == IDC_COT_KIND ? GetDlgItem(Cotation_GetPaletteWindow(), IDC_COT_KIND)
                                                    : GetDlgItem(Panel(c.panel), c.control);
        EXPECT_EQ(answer, expected);
        Cotation_CDSFree(&out);
    }
    // A fill with its background off needs no fill colour; its contour is
    // on, so its colour is needed.
    std::strcpy(mixed.text.font.szFace, "Arial");
    // With the typeface and height defined, the two fill colours are the only undefined fields of
    // this style that remain.
    mixed.text.font.flHeight = 10.0f;
    mixed.iKind = COTATION_FILL;
    Cotation_CDSToDialog(&mixed);
    CDS out;
    std::memset(&out, 0, sizeof out);
    EXPECT_EQ(Cotation_DialogToCDS(&out), GetDlgItem(Panel(DLG_COTATION_FILL), 1321));
    // Only the contour colour is filled in. iFillColor stays undefined, so the null answer below
    // also shows that it is not asked for.
    mixed.fill.contour.iColor = 4;
    Cotation_CDSToDialog(&mixed);
    EXPECT_EQ(Cotation_DialogToCDS(&out), nullptr);
    Cotation_CDSFree(&out);
    Cotation_CDSFree(&mixed);
}

TEST_F(PaletteTest, MergedSelectionShowsUndefinedFieldsAndRestylesOnlyDefinedOnes)
{
    Layer* l = LayerAt(1, {{0, 0, 0}, {50, 0, 0}, {0, 20, 0}, {0, 40, 0}});
    CDS a = Style(COTATION_HORIZONTAL);
    a.line.pen.flWidth = 20.0f;
    // The rounding modes share the bits of one mask, so the old mode is cleared before the new one
    // is set. The second style keeps its default mode, LAYOUT_ROUND_DECIMALS, and the two differ.
    a.text.uLayout = (a.text.uLayout & ~uint32_t(LAYOUT_ROUND_MASK)) | LAYOUT_ROUND_NO_POINT;
    a.text.iColor = 3;
    CDS b = Style(COTATION_VERTICAL);
    b.line.pen.flWidth = 40.0f;
    std::strcpy(b.text.font.szFace, "Courier New");
    // The text colour is 3 in both styles, while width, typeface, rounding and kind differ.
    b.text.iColor = 3;
    ASSERT_EQ(Make(l, a, 2, {0, 1}, {{0, -10, 0}}), 0);
    ASSERT_EQ(Make(l, b, 2, {2, 3}, {{-10, 0, 0}}), 1);
    Cotation_AddToSelection(l, 0, 0, 0);
    Cotation_AddToSelection(l, 1, 0, 0);
    Cotation_SelectionToDialog();
    EXPECT_EQ(Cotation_GetPaletteKind(), -1);
    EXPECT_EQ(Text(DLG_COTATION_LINE, 1304), "-1");
    // -1 is CB_ERR, a combo box with nothing selected.
    EXPECT_EQ(SendDlgItemMessage(Panel(DLG_COTATION_TEXT), 1312, CB_GETCURSEL, 0, 0), -1);
    for (int id : {1304, 1305, 1308})
        EXPECT_EQ(cotpal::GetState(Panel(DLG_COTATION_TEXT), id), cotpal::UNCHECKED) << id;
    CDS read;
    std::memset(&read, 0, sizeof read);
    // The answer is ignored, since a merged style with no kind is incomplete. What matters is that
    // the "-1" shown for the width reads back as the undefined width and not as a width of -1.
    Cotation_DialogToCDS(&read);
    EXPECT_EQ(read.line.pen.flWidth, CDS_UNDEF_WIDTH);
    Cotation_CDSFree(&read);

    // Restyling with the merged palette and one field changed: only that
    // field moves, the differing ones stay, and so do the kinds.
    cotpal::SetSwatch(Panel(DLG_COTATION_TEXT), 1318, 9);
    // The palette still holds undefined values for the width, typeface and rounding. Those must be
    // skipped, which is why the widths stay 20 and 40 below while both colours become 9.
    Cotation_ModifySelected();
    CDS d0, d1;
    std::memset(&d0, 0, sizeof d0);
    std::memset(&d1, 0, sizeof d1);
    // The last argument is 1 here. With 0, as in the restart test, blocks that the dimension lacks
    // would be taken from the palette.
    Cotation_CotationToCDS(&l->pCotation[0], &d0, 1);
    Cotation_CotationToCDS(&l->pCotation[1], &d1, 1);
    EXPECT_EQ(d0.text.iColor, 9);
    EXPECT_EQ(d1.text.iColor, 9);
    EXPECT_EQ(d0.line.pen.flWidth, 20.0f);
    EXPECT_EQ(d1.line.pen.flWidth, 40.0f);
    EXPECT_STREQ(d0.text.font.szFace, "Arial");
    EXPECT_STREQ(d1.text.font.szFace, "Courier New");
    EXPECT_EQ(d0.text.uLayout & LAYOUT_ROUND_MASK, uint32_t(LAYOUT_ROUND_NO_POINT));
    EXPECT_EQ(d1.text.uLayout & LAYOUT_ROUND_MASK, uint32_t(LAYOUT_ROUND_DECIMALS));
    EXPECT_EQ(l->pCotation[0].iKind, COTATION_HORIZONTAL);
    EXPECT_EQ(l->pCotation[1].iKind, COTATION_VERTICAL);
    for (CDS* c : {&a, &b, &d0, &d1})
        Cotation_CDSFree(c);
}

TEST_F(PaletteTest, TextIsUndefinedUntilTheUserTouchesIt)
{
    CDS none = Style(COTATION_TEXT);
    // Freeing leaves the style without a text, which is not the same as having an empty one.
    Cotation_CDSFree(&none);
    Cotation_CDSToDialog(&none);
    EXPECT_EQ(Text(DLG_COTATION_TEXT, IDC_COT_TEXT), "");
    CDS out;
    std::memset(&out, 0, sizeof out);
    Cotation_DialogToCDS(&out);
    // The field shows "" for an undefined text as well as for an empty one. The null pointer is
    // what tells them apart.
    EXPECT_EQ(out.text.pText, nullptr);
    EXPECT_EQ(Cotation_IsPaletteTextEmpty(), 1);
    // Typing and erasing leaves an empty text, which is a text.
    HWND field = GetDlgItem(Panel(DLG_COTATION_TEXT), IDC_COT_TEXT);
    // The field ends with the same contents it began with. The change itself makes the text
    // defined, so looking at the contents alone would not be enough.
    SetWindowText(field, "x");
    SetWindowText(field, "");
    Cotation_DialogToCDS(&out);
    ASSERT_NE(out.text.pText, nullptr);
    EXPECT_STREQ(out.text.pText, "");
    Cotation_CDSFree(&out);

    // A stored pattern name no pattern has selects the first pattern.
    CDS fill = Style(COTATION_FILL);
    std::strcpy(fill.fill.szPattern, "NO SUCH PATTERN");
    Cotation_CDSToDialog(&fill);
    EXPECT_EQ(SendDlgItemMessage(Panel(DLG_COTATION_FILL), 1333, CB_GETCURSEL, 0, 0), 0);
    Cotation_CDSFree(&fill);
}

TEST_F(PaletteTest, LineStandardResetsTheEndSizesOnly)
{
    CDS s = Style(COTATION_HORIZONTAL);
    s.line.pen = CotationPen{CDS_PEN_SIZE, 6, 0, 30.0f};
    s.line.iLeftEnd = 11;
    s.line.flArrowLength = 900.0f;
    s.line.flOvershoot = 55.0f;
    Cotation_CDSToDialog(&s);
    // The button sits on the line panel, so its click goes to that panel and not to the palette
    // window, with the button's handle in lParam as Windows sends it.
    SendMessage(Panel(DLG_COTATION_LINE), WM_COMMAND, MAKEWPARAM(1367, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(Panel(DLG_COTATION_LINE), 1367)));
    CDS out;
    std::memset(&out, 0, sizeof out);
    Cotation_DialogToCDS(&out);
    // The arrow length goes from 900 to 350 and the overshoot from 55 to 0. The pen and the choice
    // of end below must come back as they were set.
    EXPECT_EQ(out.line.flArrowLength, 350.0f);
    EXPECT_EQ(out.line.flOvershoot, 0.0f);
    EXPECT_EQ(out.line.pen.iColor, 6);
    EXPECT_EQ(out.line.pen.iLineType, 0);
    EXPECT_EQ(out.line.pen.flWidth, 30.0f);
    EXPECT_EQ(out.line.iLeftEnd, 11);
    Cotation_CDSFree(&s);
    Cotation_CDSFree(&out);
}

TEST_F(PaletteTest, ScaleListAndTypedScale)
{
    HWND main = Cotation_GetPaletteWindow();
    HWND combo = GetDlgItem(main, IDC_COT_SCALE);
    SendMessage(main, WM_COMMAND, MAKEWPARAM(IDC_COT_SCALE, CBN_DROPDOWN), reinterpret_cast<LPARAM>(combo));
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the test sends the notification
    // itself. Without it the scale would not follow the selection.
    SendMessage(combo, CB_SETCURSEL, 5, 0);  // 1:50
    SendMessage(main, WM_COMMAND, MAKEWPARAM(IDC_COT_SCALE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    EXPECT_FLOAT_EQ(flCotationViewScale, 0.02f);
    char text[64];
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "1:50.00000000");

    // The combo's edit field is a window of its own, and Enter and Escape have to be sent to it.
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    struct Typed {
        const char* text;
        float scale;  // the scale after Enter
        bool beep;
    };
    // The cases run in order and depend on each other: 1/200 sets 0.005, and the three refused
    // entries must leave exactly that value behind.
    const Typed cases[] = {{"1/200", 0.005f, false}, {"0", 0.005f, true}, {"-2", 0.005f, true}, {"abc", 0.005f, true}};
    for (const Typed& t : cases) {
        SCOPED_TRACE(t.text);
        // The beep count is a running total, so it is taken anew before each entry.
        const int beeps = Headless_BeepCount();
        SetWindowText(edit, t.text);
        SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_FLOAT_EQ(flCotationViewScale, t.scale);
        EXPECT_EQ(Headless_BeepCount() > beeps, t.beep);
        if (!t.beep) {
            GetWindowText(combo, text, sizeof text);
            EXPECT_STREQ(text, "1:200.00000000");
        }
    }
    // Escape puts the scale's text back.
    SendMessage(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    // The field held the refused "abc"; the scale is still 0.005, so 1:200 returns.
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "1:200.00000000");
    SendMessage(main, WM_COMMAND, MAKEWPARAM(IDC_COT_SCALE, CBN_DROPDOWN), reinterpret_cast<LPARAM>(combo));
    SendMessage(combo, CB_SETCURSEL, 15, 0);
    SendMessage(main, WM_COMMAND, MAKEWPARAM(IDC_COT_SCALE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    // FLT_MAX is a marker and not a ratio, so it is compared exactly and shown as a word instead
    // of 1:n.
    EXPECT_EQ(flCotationViewScale, FLT_MAX);
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "Actuelle");
}

TEST_F(PaletteTest, StyleSurvivesARestartAndCreationTakesTheIndex)
{
    CDS s = Style(COTATION_TEXT, "N\\I");
    s.text.iColor = 17;
    s.designator.iEnd = 10;
    Cotation_CDSToDialog(&s);
    SetDlgItemText(Panel(DLG_COTATION_TEXT), IDC_COT_INDEX, "4");
    ASSERT_EQ(Cotation_SavePaletteStyle(), 1);
    // The controls are new after reopening, so the values read below come from what was saved. The
    // process itself goes on, however, and its global variables keep their values.
    Close();
    Open();
    CDS back;
    std::memset(&back, 0, sizeof back);
    EXPECT_EQ(Cotation_DialogToCDS(&back), nullptr);
    EXPECT_EQ(back.iKind, COTATION_TEXT);
    EXPECT_EQ(back.text.iColor, 17);
    EXPECT_EQ(back.designator.iEnd, 10);
    EXPECT_STREQ(back.text.pText, "N\\I");
    Cotation_CDSFree(&back);
    Cotation_CDSFree(&s);

    // Created from the palette: the index replaces its code and moves on.
    Layer* l = LayerAt(1, {{0, 0, 0}});
    SetDlgItemText(Panel(DLG_COTATION_TEXT), IDC_COT_INDEX, "9");
    ClickPoint p{0, 0, 0, 0, 0, l, 0, l, 1};
    // No style is passed, so the palette's is used. Its text "N\I" becomes "N9", and the index
    // field moves from 9 to 10, growing by a digit.
    ASSERT_EQ(Cotation_Add(l, 1, 0, 1, &p, nullptr), 1);
    EXPECT_STREQ(l->pCotation[0].pText, "N9");
    EXPECT_EQ(Text(DLG_COTATION_TEXT, IDC_COT_INDEX), "10");
    // A style the kind cannot take is refused.
    cotpal::SetSwatch(Panel(DLG_COTATION_TEXT), 1318, -1);
    EXPECT_EQ(Cotation_Add(l, 1, 0, 1, &p, nullptr), 0);
    EXPECT_EQ(l->iNbCotation, 1);

    // Read with keep 0, a dimension takes the palette's blocks it lacks.
    CDS h = Style(COTATION_HORIZONTAL);
    Layer* m = LayerAt(2, {{0, 0, 0}, {5, 0, 0}});
    ASSERT_EQ(Make(m, h, 2, {0, 1}, {{0, 5, 0}}), 0);
    CDS mixed;
    std::memset(&mixed, 0, sizeof mixed);
    // The dimension is horizontal and the palette holds a text style. The designator end of 10 set
    // at the start of this test comes from the palette, while the kind stays the dimension's own.
    Cotation_CotationToCDS(&m->pCotation[0], &mixed, 0);
    EXPECT_EQ(mixed.designator.iEnd, 10);
    EXPECT_EQ(mixed.iKind, COTATION_HORIZONTAL);
    Cotation_CDSFree(&mixed);
    Cotation_CDSFree(&h);
}

TEST_F(PaletteTest, PreviewDrawsEveryKindAndPutsTheViewBack)
{
    const Pov before = pov;
    // Layer 3 is watched because a preview must leave nothing there: the same number of nodes and
    // no dimension after each kind.
    const int scratchNodes = pLayer[3]->iNbNode;
    for (int kind = 0; kind < COTATION_NB_KIND; kind++) {
        SCOPED_TRACE(kind);
        Cotation_SetPaletteKind(kind);
        vtest::Canvas canvas(300, 140);
        DRAWITEMSTRUCT di{};
        di.hDC = canvas.dc;
        di.rcItem = RECT{0, 0, 300, 140};
        Cotation_DrawPreview(&di);
        int ink = 0;
        // Each pixel that differs from 0xD8D8D8 counts as ink. Asking for more than 200 of the
        // 42000 pixels demands a visible drawing without fixing its shape.
        for (int y = 0; y < 140; y++)
            for (int x = 0; x < 300; x++)
                ink += canvas.px(x, y) != 0xD8D8D8;
        EXPECT_GT(ink, 200);
        EXPECT_EQ(pLayer[3]->iNbNode, scratchNodes);
        EXPECT_EQ(pLayer[3]->iNbCotation, 0);
    }
    EXPECT_EQ(iLastShow, VIEW_TOP);
    EXPECT_EQ(pov.flZoom, before.flZoom);
    EXPECT_EQ(bCotationPreview, 0);
}

}  // namespace
