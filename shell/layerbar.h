// The layer window: one tile per user layer in a dockable dialog bar, with
// the mouse gestures that make a layer current, show and hide layers, move
// tiles, copy a layer into another, throw one in the trash or preview it
// alone; the toolbar's layer combo box and the new-layer dialog.
#pragma once

#include "platform/windows.h"

#include "skarnel/skarnel.h"

#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"

VEXTERN_C_BEGIN

extern int bTrashHidden;    // CMD_TRASH_BAR
extern int bProtectLayers;  // CMD_LAYER_PROTECT: deleting through the trash asks first
extern int bAutoCopy;       // CMD_AUTO_COPY: layer copies skip their dialog

enum {
    LAYER_CONTROL_ID = 1000,  // the layer window inside its bar
    LAYERCMD_SHOW_HIDE_BAR = CMD_LAYER_BAR,
    LAYERCMD_COMBO = CMD_LAYER_COMBO,
    LAYERCMD_REALIGN = CMD_LAYER_REALIGN,
    LAYERCMD_NEW = CMD_LAYER_NEW,
    LAYERCMD_SHOW_HIDE_BAND = CMD_LAYER_SHOW_HIDE_IN_RECT,
    LAYERCMD_PREVIEW = CMD_LAYER_PREVIEW_ALONE,
    LAYERCMD_TRASH = CMD_LAYER_TRASH,
    LAYERCMD_COPY = CMD_LAYER_COPY,
    LAYERCMD_TRASH_TOGGLE = CMD_TRASH_BAR,
    LAYERCMD_RENAME = CMD_LAYER_RENAME,
    LAYERCMD_REALIGN_PACK = CMD_LAYER_REALIGN_PACK,
};

// Registers "VelmoraLayerClass". 1/0.
int Layer_RegisterWindowClass(void);
LRESULT CALLBACK Layer_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The layer bar's procedure: finds the layer window, lays it out on resize.
LRESULT CALLBACK Layer_DialogBarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);
void Layer_ShowDialogBar(void);
void Layer_HideDialogBar(void);
// Commands 512 (0) and 642 (1, packed in number order).
void Layer_Realign(int pack);
void Layer_HideTrash(void);
void Layer_ShowTrash(void);
// The results of a drag in the layer window, sent as commands 564, 565, 567
// and 568 while the drag's state is still there.
void Layer_ShowHideInRect(void);
void Layer_PreviewAlone(void);
void Layer_DropOnTrash(void);
void Layer_CopyInto(void);
// The layer combo box of the toolbars (notifications 104, 109, 110, 111).
void Layer_ToolbarComboProc(XNotify* notify);
// Command 563, dialog 353. The dialog's result.
int NewLayer_Dialog(void);

VEXTERN_C_END
