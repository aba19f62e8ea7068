// The records and constants of the interface that the executable shares with
// its plug-ins: points of view and palettes as the document holds them, and
// the class mask of the dialog helpers. The views' own headers include this.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

// In memory the layer-list slot is a real pointer, so the record is wider
// than its 364-byte stored form; Pov_ToStored / Pov_FromStored convert.
typedef struct Pov {
    int32_t iSize;  // always 364
    char szName[40];
    float flTarget[3];
    float flScreenDistance;  // focal factor in pixels
    float flDistance;        // eye to target
    float flAzimuth;         // degrees, -180..180, 0 = +X, 90 = +Y
    float flElevation;       // degrees, 0 eye above, 90 level, 180 below
    float flRoll;            // degrees
    float flEye[3];
    float flSinAz, flCosAz;
    float flSinEl, flCosEl;
    float flSinRoll, flCosRoll;
    float flCosAzCosEl, flCosAzSinEl, flSinAzCosEl, flSinAzSinEl;
    float flTanHalfH, flTanHalfV;
    float flHalfAngleH, flHalfAngleV;  // degrees
    float flFar;                       // 0 = no limit
    float flNear;                      // 0 = no limit
    int32_t iLightIntensity[4];        // 0..15, 0 = off
    int32_t iAmbient;
    int32_t iLightAngle[4][2];  // azimuth, elevation in degrees
    int32_t iOutlineWidth;
    int32_t iThresholdLevel;
    int32_t iBackgroundKind;
    int32_t iHorizonShare;
    int32_t iBackColor1;
    int32_t iBackColor2;
    int32_t iUpperRamp;
    int32_t iLowerRamp;
    int32_t iBackPattern;
    float flZoom;          // orthographic zoom
    float flPanX, flPanY;  // orthographic pan, pixels
    int32_t iNbLayer;      // entries of pLayerList
    int32_t* pLayerList;   // layer numbers, current first; owned (saved records only)
    int32_t iLayerMode;    // 505, 506, 507
    int32_t iViewKind;     // iLastShow, 9 = four views
    uint32_t uFlags;       // POV_* bits
    float flLightDir[4][3];
    float flMaterial[4];
    int32_t iWindowMode;  // 322 full screen, 323 docked, 324 sizable
    RECT rectWindow;
    int32_t iRenderMode;
    int32_t iPalette;
} Pov;

enum { POV_STORED_SIZE = 364, POV_NAME_LEN = 40 };

#define PAL_NAME_LEN 40
#define PAL_STORED_SIZE 48  // record as the native document stores it

typedef struct Pal {
    int32_t iSize;  // 48 for palettes made here, 0 for those read from a file
    HPALETTE hPal;  // owned by the record
    char szName[PAL_NAME_LEN];
} Pal;

// Class-mask bits of CommonDialog_SubClassControl.
enum {
    SUBCLASS_BUTTON = 1,
    SUBCLASS_EDIT = 2,
    SUBCLASS_LISTBOX = 4,
    SUBCLASS_COMBOBOX = 8,
    SUBCLASS_TREEVIEW = 0x10,
    SUBCLASS_TRACKBAR = 0x20,
    SUBCLASS_UPDOWN = 0x40,
};

#ifdef __cplusplus
}
#endif
