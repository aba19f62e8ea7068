// The rules of the view, camera, grid, display and render-mode commands: they
// change what the drawing window shows and how, and open the panels and
// settings of the views.
#include <cmath>

#include "skarnel/dialogbar.h"
#include "skarnel/pilot.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/optimize.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/fourviews.h"
#include "views/grid.h"
#include "views/lens.h"
#include "views/metricsdlg.h"
#include "views/mouse.h"
#include "views/origindlg.h"
#include "views/paint.h"
#include "views/pick.h"
#include "views/plan.h"
#include "views/pov.h"
#include "views/povdlg.h"
#include "views/print.h"
#include "views/render/cull.h"
#include "views/render/filaire.h"
#include "views/render/opengl.h"
#include "views/sources.h"
#include "views/stamp.h"
#include "views/stddlg.h"
#include "views/viewsettings.h"

#include "tools/primitives.h"

#include "shell/cmdrules.h"
#include "shell/prefs.h"

namespace {

enum { CANCELLED = 2 };

// The window mode the full-screen command left, for the way back.
int iModeBeforeFullScreen = DRAW_MODE_SIZABLE;

int RenderMode() { return pCurPov ? pCurPov->iRenderMode : RENDER_WIREFRAME; }
int WindowMode() { return pCurPov ? pCurPov->iWindowMode : DRAW_MODE_SIZABLE; }
bool Ortho() { return Model_IsOrthoView(iLastShow) != 0; }

void CloseFourViews()
{
    if (bFlag[XMODE_FOUR_VIEWS])
        FourViews_Close();
}

bool PanelVisible(HWND bar) { return bar && XDialog_IsVisible(bar); }

// The drawing rectangle less `margin` pixels on each side.
RECT Inset(int margin)
{
    RECT r = *Command_DrawRect();
    InflateRect(&r, -margin, -margin);
    return r;
}

// 532 "Les réglages métriques": the settings accepted are put in force.
void MetricSettings()
{
    MetricsSettings settings{};
    Metrics_GetSettings(&settings, pCurPov ? pCurPov->flZoom : 1.0f);
    if (Metrics_SettingsDialog(&settings) == 1)
        Metrics_Change(&settings);
}

// 528: the new origin, offered at the last point picked.
void NewOrigin()
{
    float x = pickHistory[0].x, y = pickHistory[0].y, z = pickHistory[0].z;
    int barycentre = 0;
    if (Origin_Dialog(&x, &y, &z, &barycentre) == IDOK)
        Model_ChangeOriginRun(x, y, z, barycentre);
}

// A rule that only acts: its conditions are the modes of its record.
#define SIMPLE(name, body)                                                                                             \
    int name(CommandCall& c)                                                                                           \
    {                                                                                                                  \
        if (!c.Run())                                                                                                  \
            return c.flags;                                                                                            \
        body;                                                                                                          \
        return c.Done();                                                                                               \
    }

SIMPLE(Refresh, Command_Redraw(true))
SIMPLE(EraseWindow, bEraseDrawWin = 1; Command_Redraw(true))
SIMPLE(ViewHistory, Model_StepViewHistory(c.id == CMD_VIEW_HISTORY_BACK ? 1 : 0))
SIMPLE(OptimizeView, OptimizeView_RemoveHiddenFacets())
SIMPLE(Lights, Sources_EditLights())
SIMPLE(PovManager, Pov_OpenManager())
SIMPLE(Lenses, ClicView_EditLenses())
SIMPLE(CameraFast, bCameraFast = bCameraFast == 1 ? 0 : 1)
SIMPLE(Metrics, MetricSettings())
SIMPLE(ChangeOrigin, NewOrigin())
// The combo boxes of the planes, projections, environments and render modes act by their notifications.
SIMPLE(ComboCommand, (void)0)

// 315 and 316: zoom by the preferences' factors.
int Zoom(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Model_ZoomCommand(c.id == CMD_ZOOM_IN ? flZoomInFactor : flZoomOutFactor);
    return c.Done();
}

// 318 "Image plein cadre" and 650 "Ajuster la taille de l'image à la sélection".
int Fit(CommandCall& c)
{
    const int selection = c.id == CMD_ZOOM_SELECTION;
    c.Disable(selection && Selection_IsEmpty());
    if (!c.Run())
        return c.flags;
    RECT r = Inset(50);
    Model_ZoomExtents(&r, selection);
    Command_Redraw();
    return c.Done();
}

// 625 "Modification automatique du point de vue".
int AutoPov(CommandCall& c)
{
    if (bAutoScale == 1) {
        c.Disable(true);
    } else {
        c.Check(bChangePovOrImage == 1);
        c.Disable(Ortho());
    }
    if (!c.Run())
        return c.flags;
    bChangePovOrImage = bChangePovOrImage ? 0 : 1;
    if (bChangePovOrImage) {
        Model_Calcul(CALC_RESET_RENDER, Command_DrawRect());
        Command_Redraw();
    }
    return c.Done();
}

// 668 "Image plein cadre automatique".
int AutoScale(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    StdDlg_EditValue(1, LS(26680), LS(26680), STDDLG_BOOL, &bAutoScale, 0, 0.0f, 1.0f);
    bChangePovOrImage = bAutoScale ? 0 : 1;
    return c.Done();
}

// 539 "Redimensionner l'image": the picture becomes a fixed frame of that size.
int ImageSize(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    PaperFormat copy = paperFormat;
    if (Size_EditImageFormat(&copy) != 1)
        return c.Done();
    paperFormat = copy;
    if (bChangePovOrImage == 1) {
        bGridWasVisible = bGridVisible;
        bGridVisible = 0;
        bChangePovOrImage = 0;
    }
    const int w = int(float(copy.iWidth / 10) / METRICS_INCH_CM * flScreenHRes);
    const int h = int(float(copy.iHeight / 10) / METRICS_INCH_CM * flScreenVRes);
    RECT r{1, 1, w - 2, h - 2};
    Model_ZoomExtents(&r, 0);
    Command_Redraw();
    return c.Done();
}

// 540 "Réglage des facteurs de zoom".
int ZoomFactors(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    float factors[2] = {flZoomInFactor, flZoomOutFactor};
    if (Zoom_EditFactors(factors) == IDOK) {
        flZoomInFactor = factors[0];
        flZoomOutFactor = factors[1];
    }
    return c.Done();
}

// 322 "Fenêtre plein écran" and 324, the way between sizable and docked.
int WindowModes(CommandCall& c)
{
    const int mode = WindowMode();
    if (c.id == CMD_FULL_SCREEN)
        c.Disable(mode == DRAW_MODE_FULL_SCREEN);
    else
        c.Check(mode == DRAW_MODE_SIZABLE);
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_FULL_SCREEN) {
        iModeBeforeFullScreen = mode;
        Draw_SetWindowMode(DRAW_MODE_FULL_SCREEN);
    } else if (mode == DRAW_MODE_FULL_SCREEN) {
        Draw_SetWindowMode(iModeBeforeFullScreen);
    } else {
        Draw_SetWindowMode(mode == DRAW_MODE_SIZABLE ? DRAW_MODE_DOCKED : DRAW_MODE_SIZABLE);
    }
    return c.Done();
}

// 671 "Afficher / Masquer la taille de la fenêtre".
int WindowSize(CommandCall& c)
{
    c.Check(bShowDrawWinSize == 1);
    if (!c.Run())
        return c.flags;
    bShowDrawWinSize = bShowDrawWinSize ? 0 : 1;
    Command_Redraw();
    return c.Done();
}

// 320 and 583: the overview and light panels; code 8000 says the bar is closed already.
int Panel(CommandCall& c)
{
    const bool overview = c.id == CMD_OVERVIEW_PANEL;
    const bool visible = PanelVisible(overview ? hwndBarStamp : hwndBarLight);
    c.Check(visible);
    if (!c.Run())
        return c.flags;
    const bool hide = c.code == CMD_CODE_PANEL_CLOSED || visible;
    if (overview)
        hide ? Stamp_HidePanel() : Stamp_ShowPanel();
    else
        hide ? Sources2_HidePanel() : Sources2_ShowPanel();
    return c.Done();
}

// 368 "Ouvrir / Fermer le pilote de visualisation".
int Pilot(CommandCall& c)
{
    const bool visible = XToolBar_IsPiloteVisible() == 1;
    c.Check(visible);
    if (!c.Run())
        return c.flags;
    XToolBar_SetPiloteVisible(c.code == CMD_CODE_PANEL_CLOSED || visible ? 0 : 1);
    return c.Done();
}

// 327-332: the orthographic views.
int OrthoView(CommandCall& c)
{
    static const int kinds[] = {VIEW_TOP, VIEW_BOTTOM, VIEW_FRONT, VIEW_REAR, VIEW_LEFT, VIEW_RIGHT};
    const int kind = kinds[c.id - CMD_VIEW_TOP];
    c.Check(!bFlag[XMODE_FOUR_VIEWS] && iLastShow == kind);
    if (!c.Run())
        return c.flags;
    CloseFourViews();
    Model_SetViewType(kind);
    Model_PushViewHistory();
    return c.Done();
}

// 334 "Calculer une vue perspective".
int Perspective(CommandCall& c)
{
    c.Check(!bFlag[XMODE_FOUR_VIEWS] && iLastShow == VIEW_PERSPECTIVE);
    if (!c.Run())
        return c.flags;
    CloseFourViews();
    Model_SetViewType(VIEW_PERSPECTIVE);
    return c.Done();
}

// 333 "4 vues".
int FourViews(CommandCall& c)
{
    c.Check(bFlag[XMODE_FOUR_VIEWS] != 0);
    if (!c.Run())
        return c.flags;
    Model_SetViewType(VIEW_FOUR);
    FourViews_Open();
    return c.Done();
}

// 527 "Perspective automatique".
int AutoPerspective(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    CloseFourViews();
    Pov_AutoPerspective(pCurPov, Command_DrawRect());
    Model_SetViewType(VIEW_PERSPECTIVE);
    return c.Done();
}

// 525 "Réglages numériques des paramètres de la perspective".
int PovNumeric(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (PovList_EditNumeric(pCurPov) != CANCELLED) {
        Pov_Calcul(pCurPov, 47);
        Model_SetViewType(VIEW_PERSPECTIVE);
    }
    return c.Done();
}

// 338-347: a camera step; in an orthographic view the first press only
// switches to the perspective.
int CameraMove(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (Ortho()) {
        Model_SetViewType(VIEW_PERSPECTIVE);
        return c.Done();
    }
    Pov_MoveCamera(pCurPov, c.id, 1);
    return c.DoneQuiet();
}

// 351-353: what the camera moves do.
int CameraMoveKind(CommandCall& c)
{
    const int kind = c.id - CMD_CAMERA_PAN;
    c.Check(iCameraMoveKind == kind);
    if (!c.Run())
        return c.flags;
    iCameraMoveKind = kind;
    return c.Done();
}

// 336 "Mouvement caméra lent / rapide" is checked while fast.
int CameraSpeed(CommandCall& c)
{
    c.Check(bCameraFast == 1);
    return CameraFast(c);
}

// 626 "Créer une caméra géométrique".
int CameraObject(CommandCall& c)
{
    c.Disable(!pLayerCur);
    if (!c.Run())
        return c.flags;
    Pov_CreateCameraObject(pLayerCur, pCurPov, pCurPov->flDistance / 10.0f);
    return c.Done();
}

// 515-518 and 658-661: what the point of view shows.
int DisplayFlag(CommandCall& c)
{
    const uint32_t flags = pCurPov ? pCurPov->uFlags : 0;
    uint32_t bit = 0;
    switch (c.id) {
    case CMD_SHOW_TEXTS: bit = POV_SHOW_TEXTS; break;
    case CMD_SHOW_NODES: bit = POV_SHOW_NODES; break;
    case CMD_SHOW_SEGMENTS: bit = POV_SHOW_SEGMENTS; break;
    case CMD_SHOW_CURVES: bit = POV_SHOW_CURVES; break;
    case CMD_SHOW_ALL_COTATIONS: bit = POV_DIM_LINEAR | POV_DIM_FILL | POV_DIM_TEXT; break;
    case CMD_SHOW_LINEAR_COTATIONS: bit = POV_DIM_LINEAR; break;
    case CMD_SHOW_FILL_COTATIONS: bit = POV_DIM_FILL; break;
    case CMD_SHOW_TEXT_COTATIONS: bit = POV_DIM_TEXT; break;
    default: break;
    }
    c.Check(bit && (flags & bit) == bit);
    if (!c.Run())
        return c.flags;
    Pov_ToggleDisplayFlag(c.id);
    Command_Redraw();
    return c.Done();
}

// The render modes 520 to 523, 631 and 646.
int Render(CommandCall& c)
{
    int mode = RENDER_WIREFRAME;
    switch (c.id) {
    case CMD_RENDER_SOLID_FAST: mode = RENDER_FAST_SOLID; break;
    case CMD_RENDER_SOLID_PAINTER: mode = RENDER_PAINTER; break;
    case CMD_RENDER_SOLID_BSP: mode = RENDER_BSP; break;
    case CMD_RENDER_OPENGL: mode = RENDER_OPENGL; break;
    case CMD_RENDER_WIREFRAME_FACETS: mode = RENDER_WIRE_FACETS; break;
    default: break;
    }
    c.Check(RenderMode() == mode);
    if (!c.Run())
        return c.flags;
    pCurPov->iRenderMode = mode;
    if (mode == 0) {
        Model_Calcul(CALC_RESET_RENDER, Command_DrawRect());
    } else {
        Model_ResetRenderCache();
        if (mode == RENDER_OPENGL) {
            OpenGL_DeleteList();
            OpenGL_SetLights();
        }
    }
    if (bFlag[XMODE_FOUR_VIEWS] && mode != RENDER_WIRE_FACETS)
        FourViews_Redraw();
    else
        Command_Redraw();
    return c.Done();
}

// 662 "Réglage du mode filaire+facettes" and 632 "Réglages OpenGL".
int RenderSettings(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_WIREFRAME_FACETS_SETTINGS) {
        if (Filaire_EditSettings() == IDOK && RenderMode() == RENDER_WIRE_FACETS)
            Command_Redraw();
    } else if (OpenGLSetup_EditSettings() == IDOK && RenderMode() == RENDER_OPENGL) {
        OpenGL_DeleteList();
        Command_Redraw();
    }
    return c.Done();
}

// 354 "Afficher / Masquer la grille": a fixed frame keeps its grid state.
int GridShown(CommandCall& c)
{
    c.Check(bGridVisible == 1);
    c.Disable(bChangePovOrImage == 0);
    if (!c.Run())
        return c.flags;
    bGridVisible = bGridVisible ? 0 : 1;
    Command_Redraw();
    return c.Done();
}

// 358 "Centrer l'origine".
int CentreOrigin(CommandCall& c)
{
    c.Disable(!Ortho());
    if (!c.Run())
        return c.flags;
    pCurPov->flPanX = pCurPov->flPanY = 0.0f;
    Model_Calcul(0, Command_DrawRect());
    Command_Redraw();
    Model_PushViewHistory();
    return c.Done();
}

// 359 "Basculer la grille courante": in a perspective the next grid plane;
// in an orthographic view the view that looks at the next plane.
int NextGrid(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (Ortho()) {
        static const int next[] = {CMD_VIEW_FRONT, CMD_VIEW_LEFT, CMD_VIEW_TOP};
        PostMessage(c.window, WM_COMMAND, WPARAM(next[Model_ViewPlane(iLastShow)]), 0);
        return c.Done();
    }
    if (iCurGrid < 3)
        iCurGrid = (iCurGrid + 1) % 3;
    Model_SetWorkPlaneAxes();
    Model_SetWindowTitle();
    Command_Redraw();
    return c.Done();
}

// 360 "Afficher / Masquer le repère 2D".
int Axis2D(CommandCall& c)
{
    c.Check(bShowAxe2D == 1);
    if (!c.Run())
        return c.flags;
    bShowAxe2D = bShowAxe2D ? 0 : 1;
    Command_Redraw();
    return c.Done();
}

// 362 "Effectuer un rabattement".
int Rabattement(CommandCall& c)
{
    c.Check(bRabattement == 1);
    c.Disable(bRabattement == 0 && iNbPlan == 0);
    if (!c.Run())
        return c.flags;
    Model_Rabattement();
    return c.Done();
}

// 365 "Échelles des vues": its combo box acts; a perspective has no scale.
int ViewScale(CommandCall& c)
{
    c.Disable(bFlag[XMODE_FOUR_VIEWS] || iLastShow == VIEW_PERSPECTIVE);
    return ComboCommand(c);
}

bool UnlockedWithNodes(const Layer* l) { return l->iNbNode > 0 && !Layer_IsLocked(l); }

// 528 "Changer l'origine de l'espace".
int SpaceOrigin(CommandCall& c)
{
    bool any = false;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer && !any; slot++)
        any = pLayer[slot] && UnlockedWithNodes(pLayer[slot]);
    c.Disable(!any);
    return ChangeOrigin(c);
}

// 635, 541 and 591: the background, grid and axis settings; 588 sizes the
// grid to the model.
int ViewSettings(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case CMD_BACKGROUND_SETTINGS:
        if (Fond_EditBackground() == IDOK) {
            Command_Redraw();
            if (hwndStamp)
                InvalidateRect(hwndStamp, nullptr, FALSE);
        }
        break;
    case CMD_GRID_SETTINGS:
        if (Grid_EditSettings() == IDOK)
            Command_Redraw();
        break;
    case CMD_AXES_COLOURS:
        if (Axes_EditColours() == IDOK)
            Command_Redraw();
        break;
    default:
        Grid_FitToModel();
        Command_Redraw();
        break;
    }
    return c.Done();
}

// 317 "Zoom fenêtre" and 319 "Cadrer l'image": armed, the drawing window's
// cursor says what the next drag does; disarmed, the cursor that was in
// force comes back.
int iCursorBeforeZoom = 0;
int iCursorBeforeFrame = 0;

int ArmedDrag(CommandCall& c)
{
    const bool zoom = c.id == CMD_ZOOM_WINDOW;
    int& armed = bFlag[zoom ? XMODE_ZOOM_WINDOW : XMODE_FRAMING];
    int& kept = zoom ? iCursorBeforeZoom : iCursorBeforeFrame;
    c.Check(armed != 0);
    if (!c.Run())
        return c.flags;
    if (armed) {
        armed = 0;
        iToolCursor = kept;
    } else {
        armed = 1;
        kept = iToolCursor;
        iToolCursor = zoom ? TOOL_CURSOR_ZOOM : TOOL_CURSOR_PAN;
    }
    if (hwndDraw)
        PostMessage(hwndDraw, WM_SETCURSOR, 0, 1);
    return c.Done();
}

// What the interactive camera put aside on entering, to give it back on
// leaving: the render mode, and with boxes the layer mode and range.
struct CameraSaved {
    bool renderSaved = false;
    bool boxes = false;
    int renderMode = 0;
    int layerMode = 0;
    int firstLayer = 0;
    int lastLayer = 0;
} sCameraSaved;

// 337 "Mode interactif" and 524 "Déplacement interactif de la caméra". The
// way back restores what the way in saved rather than testing the
// preferences again: they may have changed meanwhile, and the render mode
// the test reads is the one the way in set.
int InteractiveCamera(CommandCall& c)
{
    c.Check(bFlag[XMODE_CAMERA] != 0);
    if (!c.Run())
        return c.flags;
    CameraSaved& saved = sCameraSaved;
    if (!bFlag[XMODE_CAMERA]) {
        bFlag[XMODE_CAMERA] = 1;
        saved = CameraSaved{};
        if (pCurPov && (bInteractiveBoxes == 1 || RenderMode() != RENDER_OPENGL || bOpenGLInteractiveWire == 1)) {
            saved.renderSaved = true;
            saved.renderMode = pCurPov->iRenderMode;
            pCurPov->iRenderMode = RENDER_WIREFRAME;
            if (bInteractiveBoxes == 1 && Biblio_BuildExtentBoxes()) {
                saved.boxes = true;
                saved.layerMode = iLayerMode;
                saved.firstLayer = iFirstLayer;
                saved.lastLayer = iLastLayer;
                iLayerMode = CMD_LAYER_MODE_ALL;
                iFirstLayer = iLastLayer = 0;
            }
        }
    } else {
        bFlag[XMODE_CAMERA] = 0;
        if (saved.renderSaved && pCurPov)
            pCurPov->iRenderMode = saved.renderMode;
        if (saved.boxes) {
            if (pLayer && pLayer[0])
                Layer_HandleDispose(pLayer[0]);
            iLayerMode = saved.layerMode;
            iFirstLayer = saved.firstLayer;
            iLastLayer = saved.lastLayer;
        }
        saved = CameraSaved{};
    }
    if (c.id == CMD_CAMERA_INTERACTIVE)
        bCameraInteractive = bFlag[XMODE_CAMERA];
    Model_SetViewType(VIEW_PERSPECTIVE);
    return c.Done();
}

// 356 "Forçage du pointeur": the mark of the forced pointer goes with it.
int ForcePointer(CommandCall& c)
{
    c.Check(bSnapCursorToGrid == 1);
    if (!c.Run())
        return c.flags;
    if (bSnapCursorToGrid == 1) {
        Draw_InvertForcedPointerMark(nullptr);
        bSnapCursorToGrid = 0;
    } else {
        ptForcedPointerMark.x = ptForcedPointerMark.y = -1;
        bSnapCursorToGrid = 1;
    }
    return c.Done();
}

// 357 "Contrainte du pointeur".
int Constraint(CommandCall& c)
{
    c.Check(bConstraint == 1);
    if (!c.Run())
        return c.flags;
    bConstraint = bConstraint == 1 ? 0 : 1;
    Draw_RepostCursor();
    return c.Done();
}

// 590 "Réglage des contraintes".
SIMPLE(ConstraintAngle, StdDlg_EditValue(1, LS(25540), LS(25550), STDDLG_FLOAT, &flConstraintAngle, -1, 0.0f, 180.0f))

// 624 "Positionner la grille directe": the work box moves to the point under
// the cursor; a segment is no point to move it to.
int GridDirect(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    POINT p{};
    GetCursorPos(&p);
    if (hwndDraw)
        ScreenToClient(hwndDraw, &p);
    ClickPoint pick{};
    if (Draw_PickOnGrids(p.x, p.y, nullptr, &pick) == 1) {
        if (pick.iHitKind == HIT_SEGMENT) {
            ErrorBeep(0, "command", __LINE__);
        } else {
            Draw_CentreWorkBox(pick.x, pick.y, pick.z);
            Draw_RepostCursor();
            Command_Redraw();
        }
    }
    return c.Done();
}

const CommandRule kRules[] = {
    {CMD_ZOOM_IN, CMD_ZOOM_OUT, Zoom},
    {CMD_ZOOM_EXTENTS, CMD_ZOOM_EXTENTS, Fit},
    {CMD_OVERVIEW_PANEL, CMD_OVERVIEW_PANEL, Panel},
    {CMD_REDRAW, CMD_REDRAW, Refresh},
    {CMD_FULL_SCREEN, CMD_FULL_SCREEN, WindowModes},
    {CMD_SIZABLE_WINDOW, CMD_SIZABLE_WINDOW, WindowModes},
    {CMD_VIEW_HISTORY_BACK, CMD_VIEW_HISTORY_FORWARD, ViewHistory},
    {CMD_VIEW_TOP, CMD_VIEW_RIGHT, OrthoView},
    {CMD_FOUR_VIEWS, CMD_FOUR_VIEWS, FourViews},
    {CMD_VIEW_PERSPECTIVE, CMD_VIEW_PERSPECTIVE, Perspective},
    {CMD_RENDER_MODES, CMD_RENDER_MODES, ComboCommand},
    {CMD_CAMERA_FAST, CMD_CAMERA_FAST, CameraSpeed},
    {CMD_CAMERA_LEFT, CMD_CAMERA_FOCAL_OUT, CameraMove},
    {CMD_LIGHTS_DIALOG, CMD_LIGHTS_DIALOG, Lights},
    {CMD_CAMERA_PAN, CMD_CAMERA_TRAVELLING, CameraMoveKind},
    {CMD_GRID_SHOW_HIDE, CMD_GRID_SHOW_HIDE, GridShown},
    {CMD_CENTER_ORIGIN, CMD_CENTER_ORIGIN, CentreOrigin},
    {CMD_GRID_TOGGLE_CURRENT, CMD_GRID_TOGGLE_CURRENT, NextGrid},
    {CMD_AXES_SHOW_HIDE, CMD_AXES_SHOW_HIDE, Axis2D},
    {CMD_RABATTEMENT, CMD_RABATTEMENT, Rabattement},
    {CMD_PLANE_COMBO, CMD_PROJECTION_COMBO, ComboCommand},
    {CMD_VIEW_SCALES, CMD_VIEW_SCALES, ViewScale},
    {CMD_ENVIRONMENT_COMBO, CMD_ENVIRONMENT_COMBO, ComboCommand},
    {CMD_PILOT, CMD_PILOT, Pilot},
    {CMD_SHOW_TEXTS, CMD_SHOW_CURVES, DisplayFlag},
    {CMD_RENDER_WIREFRAME, CMD_RENDER_SOLID_BSP, Render},
    {CMD_PERSPECTIVE_NUMERIC, CMD_PERSPECTIVE_NUMERIC, PovNumeric},
    {CMD_POV_MANAGER, CMD_POV_MANAGER, PovManager},
    {CMD_PERSPECTIVE_AUTO, CMD_PERSPECTIVE_AUTO, AutoPerspective},
    {CMD_CHANGE_ORIGIN, CMD_CHANGE_ORIGIN, SpaceOrigin},
    {CMD_METRIC_SETTINGS, CMD_METRIC_SETTINGS, Metrics},
    {CMD_CLEAR_WINDOW, CMD_CLEAR_WINDOW, EraseWindow},
    {CMD_RESIZE_IMAGE, CMD_RESIZE_IMAGE, ImageSize},
    {CMD_ZOOM_FACTORS, CMD_ZOOM_FACTORS, ZoomFactors},
    {CMD_LENSES, CMD_LENSES, Lenses},
    {CMD_LIGHT_PANEL, CMD_LIGHT_PANEL, Panel},
    {CMD_AUTO_POV_CHANGE, CMD_AUTO_POV_CHANGE, AutoPov},
    {CMD_CAMERA_OBJECT_CREATE, CMD_CAMERA_OBJECT_CREATE, CameraObject},
    {CMD_OPTIMIZE_VIEW, CMD_OPTIMIZE_VIEW, OptimizeView},
    {CMD_RENDER_OPENGL, CMD_RENDER_OPENGL, Render},
    {CMD_OPENGL_SETTINGS, CMD_OPENGL_SETTINGS, RenderSettings},
    {CMD_RENDER_WIREFRAME_FACETS, CMD_RENDER_WIREFRAME_FACETS, Render},
    {CMD_ZOOM_SELECTION, CMD_ZOOM_SELECTION, Fit},
    {CMD_SHOW_ALL_COTATIONS, CMD_SHOW_TEXT_COTATIONS, DisplayFlag},
    {CMD_WIREFRAME_FACETS_SETTINGS, CMD_WIREFRAME_FACETS_SETTINGS, RenderSettings},
    {CMD_ZOOM_EXTENTS_AUTO, CMD_ZOOM_EXTENTS_AUTO, AutoScale},
    {CMD_WINDOW_SIZE, CMD_WINDOW_SIZE, WindowSize},
    {CMD_GRID_SETTINGS, CMD_GRID_SETTINGS, ViewSettings},
    {CMD_GRID_FIT, CMD_GRID_FIT, ViewSettings},
    {CMD_AXES_COLOURS, CMD_AXES_COLOURS, ViewSettings},
    {CMD_BACKGROUND_SETTINGS, CMD_BACKGROUND_SETTINGS, ViewSettings},
    {CMD_ZOOM_WINDOW, CMD_ZOOM_WINDOW, ArmedDrag},
    {CMD_FRAME_IMAGE, CMD_FRAME_IMAGE, ArmedDrag},
    {CMD_CAMERA_INTERACTIVE_MODE, CMD_CAMERA_INTERACTIVE_MODE, InteractiveCamera},
    {CMD_CAMERA_INTERACTIVE, CMD_CAMERA_INTERACTIVE, InteractiveCamera},
    {CMD_POINTER_FORCING, CMD_POINTER_FORCING, ForcePointer},
    {CMD_POINTER_CONSTRAINT, CMD_POINTER_CONSTRAINT, Constraint},
    {CMD_CONSTRAINT_SETTINGS, CMD_CONSTRAINT_SETTINGS, ConstraintAngle},
    {CMD_GRID_PLACE_DIRECT, CMD_GRID_PLACE_DIRECT, GridDirect},
};

}  // namespace

const CommandRuleTable kViewCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
