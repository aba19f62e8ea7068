// The rules of the document, edit, undo, help and program commands: quitting,
// printing, deleting the selection, undo and redo with their series, the
// document optimisation, the help, About and the debug window, the toolbar
// dialogs, the interface look and the variables.
#include <cstdio>

#include "skarnel/customize.h"
#include "skarnel/dialogbar.h"

#include "model/facetselect.h"
#include "model/layer.h"
#include "model/layersplit.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/variable.h"

#include "views/pov.h"
#include "views/print.h"
#include "views/undodlg.h"
#include "views/variabledlg.h"

#include "dimensions/cotationops.h"
#include "tools/interactive.h"

#include "shell/cmdrules.h"
#include "shell/help.h"
#include "shell/info.h"
#include "shell/init.h"
#include "shell/main.h"

namespace {

bool OpenGLShown() { return pCurPov && pCurPov->iRenderMode == RENDER_OPENGL; }

bool UnlockedWithFacetSelection(const Layer* l) { return l->iNbFacetSelection > 0 && Layer_IsLocked(l) != 1; }
bool UnlockedWithObjectsAndSelection(const Layer* l)
{
    return l->iNbObject > 0 && l->iNbSelection > 0 && Layer_IsLocked(l) != 1;
}
bool Editable(const Layer* l) { return Command_IsEditableWithSelection(l); }

bool AnyLayer(bool (*accept)(const Layer*))
{
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot] && accept(pLayer[slot]))
            return true;
    return false;
}

// 504 "Quitter": the quit sequence; the main window is gone after it.
int Quit(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    File_Quit();
    return c.DoneQuiet();
}

// 304, 665, 305 and 502: printing, its dialog, the page set-up, the printer.
int Print(CommandCall& c)
{
    c.Disable(c.id != CMD_PRINTER_CHOOSE && OpenGLShown());
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case CMD_PRINT: Print_PrintView(0); break;
    case CMD_PRINT_ASK: Print_PrintView(1); break;
    case CMD_PAGE_SETUP: Print_PageSetup(); break;
    case CMD_PRINTER_CHOOSE: Print_ChoosePrinter(1); break;
    default: break;
    }
    return c.Done();
}

bool UnlockedWithDimensionSelection(const Layer* l) { return l->iNbCotationSelection > 0 && Layer_IsLocked(l) != 1; }

// 310 "Effacer la sélection", for the kind of entity clicks select.
int DeleteSelection(CommandCall& c)
{
    switch (iSelectMode) {
    case SELECT_NODES: c.Disable(!AnyLayer(Editable)); break;
    case SELECT_FACETS: c.Disable(!AnyLayer(UnlockedWithFacetSelection)); break;
    case SELECT_OBJECTS:
    case SELECT_CURVES: c.Disable(!AnyLayer(UnlockedWithObjectsAndSelection)); break;
    default: c.Disable(!AnyLayer(UnlockedWithDimensionSelection)); break;
    }
    if (!c.Run())
        return c.flags;
    WaitCursor(1);
    bool registered = true;
    switch (iSelectMode) {
    case SELECT_NODES:
        registered = Command_RegisterLayers(c.id, UNDO_ALL, Editable);
        if (registered)
            Selection_Del();
        break;
    case SELECT_FACETS:
        registered = Command_RegisterLayers(c.id, UNDO_FACETS | UNDO_SELECTIONS, UnlockedWithFacetSelection);
        if (registered)
            Facet_DeleteSelected();
        break;
    case SELECT_COTATIONS:
        registered = Command_RegisterLayers(c.id, UNDO_COTATIONS | UNDO_SELECTIONS, UnlockedWithDimensionSelection);
        if (registered)
            Cotation_DeleteSelected();
        break;
    default: {
        // The objects whose nodes are all selected go, registered for undo.
        const int n = Object_DeleteSelectionCommand(c.id);
        if (n == 0)
            break;
        char text[128];
        if (n == 1)
            std::snprintf(text, sizeof text, "%s", LS(26040));
        else
            std::snprintf(text, sizeof text, "%i %s", n, LS(26050));
        MessageBox(Utils_GetBoxOwner(), text, LS(25410), MB_ICONINFORMATION | MB_OK);
        break;
    }
    }
    if (registered)
        Command_Redraw();
    WaitCursor(0);
    return c.Done();
}

// 311 and 312: one step back or forward.
int UndoRedo(CommandCall& c)
{
    const bool undo = c.id == CMD_UNDO;
    // While a tool runs, undo steps the tool back (the polygon drops its last point).
    const bool stepBack = undo && bToolRunning;
    if (stepBack)
        c.Disable(!Interactive_CanStepBack());
    else
        c.Disable(undo ? iUndoTop < 0 : iRedoTop < 0);
    if (!c.Run())
        return c.flags;
    if (stepBack)
        Interactive_StepBack();
    else if (undo)
        Undo_UndoGroup(c.lParam == 0 ? 1 : 0);
    else
        Undo_RedoGroup();
    return c.Done();
}

// 584 and 585: the history as a pop-up; 597 and 598: everything.
int UndoSeries(CommandCall& c)
{
    const bool undo = c.id == CMD_UNDO_HISTORY || c.id == CMD_UNDO_ALL;
    c.Disable(undo ? iUndoTop < 0 : iRedoTop < 0);
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_UNDO_HISTORY || c.id == CMD_REDO_HISTORY) {
        Undo_HistoryMenu(undo ? 1 : 0);
    } else if (undo) {
        for (int top = iUndoTop; iUndoTop >= 0; top = iUndoTop) {
            Undo_UndoGroup(1);
            if (iUndoTop >= top)
                break;  // nothing undone: the stack would never empty
        }
    } else {
        for (int top = iRedoTop; iRedoTop >= 0; top = iRedoTop) {
            Undo_RedoGroup();
            if (iRedoTop >= top)
                break;
        }
    }
    return c.Done();
}

// 534 "Optimiser le document": cannot be undone, so it asks first.
int OptimizeDocument(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (MessageBox(Utils_GetBoxOwner(), LS(26310), LS(25190), MB_ICONQUESTION | MB_YESNO) == IDYES)
        Layer_OptimizeDocument();
    return c.Done();
}

// 537 "A propos de Velmora NT".
int About(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Apropos_ShowAbout(hwndMain);
    return c.DoneQuiet();
}

// 656 "Debug".
int Debug(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Debug_Open();
    return c.Done();
}

// 602 "Changer l'aspect de l'interface": flat or raised buttons.
int InterfaceLook(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    bOffice97Look = bOffice97Look ? 0 : 1;
    RedrawWindow(hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_ALLCHILDREN);
    XDialog_AllRedraw();
    return c.Done();
}

// 390 "Ouvrir le dialogue d'edition des variables".
int Variables(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Variable_EditDialog();
    return c.Done();
}

// 529 and 530: the toolbar dialogs, each with its own loop.
int ToolbarDialogs(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_TOOLBARS_DIALOG)
        SetupToolBar();
    else
        CustomizeToolBar();
    return c.Done();
}

// 535 the contents page of the help, 536 the help search.
int Help(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_HELP_CONTENTS)
        Help_Show("accueil.htm");
    else
        Help_Search("", 0);
    return c.Done();
}

// 645 "Aide contextuelle": the help about the command in lParam, or else
// about what the user last pointed at.
int ContextHelp(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (c.lParam != 0) {
        const Func* f = Command_FindRecord(int(c.lParam), nullptr);
        if (!f)
            return Command_InvariantBox(__LINE__);
        std::snprintf(szHelpContext, sizeof szHelpContext, "%s", f->szName);
    }
    if (!szHelpContext[0]) {
        ErrorBeep(0, __FILE__, __LINE__);
        return c.DoneQuiet();
    }
    char topic[sizeof szHelpContext + 1];
    std::snprintf(topic, sizeof topic, "%s#", szHelpContext);
    Help_Search(topic, 1);
    return c.DoneQuiet();
}

const CommandRule kRules[] = {
    {CMD_PRINT, CMD_PAGE_SETUP, Print},
    {CMD_DELETE_SELECTION, CMD_DELETE_SELECTION, DeleteSelection},
    {CMD_UNDO, CMD_REDO, UndoRedo},
    {CMD_VARIABLES_DIALOG, CMD_VARIABLES_DIALOG, Variables},
    {CMD_PRINTER_CHOOSE, CMD_PRINTER_CHOOSE, Print},
    {CMD_FILE_QUIT, CMD_FILE_QUIT, Quit},
    {CMD_OPTIMIZE_DOCUMENT, CMD_OPTIMIZE_DOCUMENT, OptimizeDocument},
    {CMD_ABOUT, CMD_ABOUT, About},
    {CMD_UNDO_HISTORY, CMD_REDO_HISTORY, UndoSeries},
    {CMD_UNDO_ALL, CMD_REDO_ALL, UndoSeries},
    {CMD_INTERFACE_LOOK, CMD_INTERFACE_LOOK, InterfaceLook},
    {CMD_DEBUG, CMD_DEBUG, Debug},
    {CMD_PRINT_ASK, CMD_PRINT_ASK, Print},
    {CMD_TOOLBARS_DIALOG, CMD_CUSTOMIZE_DIALOG, ToolbarDialogs},
    {CMD_HELP_CONTENTS, CMD_HELP_SEARCH, Help},
    {CMD_HELP, CMD_HELP, ContextHelp},
};

}  // namespace

const CommandRuleTable kDocumentCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
