// What model operations ask of the layers above them: the windows they give
// feedback in, the progress window of long passes, the display list they make
// stale, the dimensions a layer carries, the user they ask. The upper layers
// fill the hooks once at start-up; a hook left unset behaves as a program
// without that layer would (no window, nothing to cancel, no dimensions,
// nobody to ask), which is what the model's own tests run with.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/statusbar.h"

struct Cotation;
struct Layer;
struct UndoEntry;

struct ModelHooks {
    // The drawing window and its client rectangle. Unset: no window (null)
    // and an empty rectangle, so projections land on a 0 x 0 view and the
    // on-screen feedback of an operation is left out.
    HWND (*drawWindow)(void);
    const RECT* (*drawRect)(void);
    // The main window (owner of boxes, target of posted commands) and the bar
    // of the overview stamp. Unset: none (null).
    HWND (*mainWindow)(void);
    HWND (*stampBar)(void);
    // The text of a pane of the status bar (STATUS_PROMPT, STATUS_NODES,
    // STATUS_UNIT). Unset: there is no status bar.
    void (*statusText)(int pane, const char* text);
    // The overview inside its bar is repainted (erasing its background when
    // `erase`) if the bar is shown: 1 when it was. Unset: no overview (0).
    int (*refreshOverview)(BOOL erase);
    // The toolbars redraw their buttons, whose states follow the model.
    // Unset: there are no toolbars.
    void (*redrawToolbars)(void);
    // 1 when the drawing window's background is dark, so that a cursor is
    // drawn with the second of its pair. Unset: light (0).
    int (*darkBackground)(void);
    // The cached display list of the hardware renderer is stale. Unset:
    // nothing is cached.
    void (*dropDisplayList)(void);

    // The name of a command, for the undo history. Unset: null, and the
    // history shows the command's number.
    const char* (*commandName)(int command);
    // A key message of a long operation's pump goes through the program's
    // key bindings first. Unset: there are none to apply.
    void (*translateKeys)(MSG* msg);
    // The program's name in the main window's title. Unset: empty, and the
    // title uses the built-in name.
    const char* (*productName)(void);

    // Drawing on the spot: a new segment, and the segment between two nodes
    // (extra 2 where one exists, else the dotted edge mark). Unset: nothing
    // is drawn; the next paint shows them.
    void (*drawSegment)(Layer* layer, int index, HDC dc);
    void (*drawSegmentBetween)(Layer* layer, int a, int b, int extra, int invert, HDC dc);
    // After a projection: the pointer's position is posted again so that the
    // feedback under it follows. Unset: there is no pointer to follow.
    void (*repostCursor)(void);
    // The visible-facet list loses the facets hidden behind others. Unset:
    // the list is kept as built.
    void (*removeHiddenFacets)(void);
    // The layers were renumbered: the layer window shows the new order.
    // Unset: there is no layer window.
    void (*layersRenumbered)(void);
    // Asks the user for one value (the one-value dialog; the arguments are
    // those of StdDlg_EditValue). Unset: nobody to ask, IDCANCEL.
    int (*editValue)(int control, const char* caption, const char* label, int type, void* value, int limit, float min,
                     float max);

    // The progress window of a long pass (reading, writing, placing many
    // objects). Unset: no window is shown and a pass is never cancelled.
    void (*progressOpen)(HWND owner, int textLength);
    void (*progressText)(const char* text);
    void (*progressPos)(int percent);
    int (*progressCancelled)(void);
    void (*progressClose)(void);

    // The layer's dimensions, owned by the dimension module, which sets these
    // when it starts. Unset: no layer can hold dimensions (a Bloc carrying
    // some is refused), so there is nothing to free, renumber, copy, count or
    // select, and an undo entry carries none.
    void (*cotationFreeAll)(Layer* layer, int withSelection);
    void (*cotationFreeArray)(Cotation** cotations, int count);
    int (*cotationRemapNodes)(Layer* layer, const int* newIndex, int which);
    int (*cotationCopyToUndo)(Layer* layer, UndoEntry* entry);
    int (*cotationBlocSize)(Layer* layer, int mode, const int* position, int withoutCount);
    int (*cotationIsVisible)(Layer* layer, int index);
    int (*cotationScreenFrame)(Layer* layer, int index, POINT* frame);
    const int32_t* (*cotationNodes)(Layer* layer, int index, int* count);
    int (*cotationAddToSelection)(Layer* layer, int index, int selectNodes, int toggle);
    void (*cotationSelectNodesOfSelection)(void);
    // The dimension palette shows the selection. Unset: there is no palette.
    void (*cotationSelectionToDialog)(void);
    // XOR frames of the selected dimensions. Unset: none to draw (1).
    int (*cotationDrawSelection)(HDC dc);

    // Marks drawn on the spot while an operation changes the selection or
    // adds nodes. Unset: nothing is drawn; the next paint shows the result.
    // The marks of every selection, inverted (a second call erases them).
    void (*drawSelection)(void);
    // The mark of one node (-1: the last), on dc or, when null, on the
    // drawing window.
    void (*drawNodeMark)(Layer* layer, int index, HDC dc);
    // The selection marks of some nodes of a layer, inverted one by one.
    void (*invertNodeMarks)(const Layer* layer, const int* nodes, int count);
    // The user chooses which way a ring of selected nodes runs: 1 when
    // reversed. Unset: nobody to ask, the ring runs as found (0).
    int (*chooseRingDirection)(Layer* layer, const int32_t* ring, int count);

    // A question or a failure report in the middle of a model operation: a
    // message box over `owner` with the text, caption and MB_ flags; the
    // button chosen. Unset: nobody to ask, and the box's default button
    // answers (the first, or the one MB_DEFBUTTON2/3 names).
    int (*messageBox)(HWND owner, const char* text, const char* caption, UINT flags);
};

// The one set of hooks; upper layers assign its members at start-up.
ModelHooks& Model_Hooks(void);
// The hooks as nobody has set them: assigned to Model_Hooks(), they give the
// model back the behaviour of a program without the upper layers.
const ModelHooks& Model_DefaultHooks(void);

// Shorthands for the hooks read in many places.
inline HWND Model_DrawWindow(void) { return Model_Hooks().drawWindow(); }
inline const RECT* Model_DrawRect(void) { return Model_Hooks().drawRect(); }
inline HWND Model_MainWindow(void) { return Model_Hooks().mainWindow(); }
