// Dialog "Réglages métriques" and the screen calibrator over the model's
// metric settings (model/metrics.h).
#pragma once

#include "platform/windows.h"

#include "model/metrics.h"

enum : int { DLG_CALIBRATE = 132, DLG_METRICS = 304 };

// The controls of both dialogs.
enum : int {
    IDC_METRICS_UNIT_FIRST = 300,  // 300..306: mm .. km
    IDC_METRICS_UNIT_LAST = 306,
    IDC_METRICS_CONVERT = 307,
    IDC_METRICS_METRIC = 308,
    IDC_METRICS_FEET = 309,
    IDC_METRICS_INCHES = 310,
    IDC_METRICS_DECIMAL = 311,
    IDC_METRICS_HRES = 312,
    IDC_METRICS_HCORR = 313,
    IDC_METRICS_VRES = 314,
    IDC_METRICS_VCORR = 315,
    IDC_METRICS_SCALE = 316,
    IDC_METRICS_TO_PIXEL = 317,
    IDC_METRICS_TO_SCALE = 318,
    IDC_METRICS_PIXEL_X = 319,
    IDC_METRICS_PIXEL_Y = 320,
    IDC_METRICS_ROUND = 321,
    IDC_METRICS_CALIBRATE = 1267,
    IDC_METRICS_LENGTH_H = 1039,
    IDC_METRICS_LENGTH_V = 1040
};

// Dialog "Réglages métriques" on a settings record: 1 OK (record updated), 2 Cancel.
int Metrics_SettingsDialog(MetricsSettings* settings);
// Dialog "Calibrateur de Résolution d'Ecran": 1 OK with the two measured
// lengths (model units, both positive), 2 Cancel.
int Metrics_Calibrate(HWND parent, float* lengthH, float* lengthV);
