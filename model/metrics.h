// Model units and screen metrics: the one table of unit sizes in centimetres,
// the display settings of lengths (metric, feet and inches, inches), the
// screen resolution and its correction, and the conversion of a model when
// its unit changes.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

// Unit codes as stored in documents and the preferences. Codes 7 and 8 are
// the inch and the foot; code 9 names the angle unit only.
enum : int {
    UNIT_MM = 0,
    UNIT_CM = 1,
    UNIT_DM = 2,
    UNIT_M = 3,
    UNIT_DAM = 4,
    UNIT_HM = 5,
    UNIT_KM = 6,
    UNIT_INCH = 7,
    UNIT_FOOT = 8,
    UNIT_DEG = 9,
    UNIT_COUNT = 10
};

// The inch and the foot as the program measures them (single floats).
constexpr float METRICS_INCH_CM = 2.5399168f;
constexpr float METRICS_FOOT_CM = 30.479f;
// Pixels per centimetre from dots per inch: the reciprocal of the inch above.
constexpr float METRICS_INCH_PER_CM = 0.39371368f;
// Each calibration line is 300 pixels long: 300 x the inch.
constexpr float METRICS_CALIBRATION_LINE = 761.975f;

// What the metric settings dialog (views/metricsdlg.h) edits, in the order
// the dialog keeps it.
struct MetricsSettings {
    int iUnitCode;
    int bConvert;
    int bMetric;
    int bFeet;
    int bDecimal;
    float flHRes;
    float flHCorrection;
    float flVRes;
    float flVCorrection;
    float flViewScale;
    float flHPixPerCm;
    float flVPixPerCm;
    float flCmPerUnit;
};

VEXTERN_C_BEGIN

VAPI extern int iWorldUnitCode;
extern char szWorldUnit[UNIT_COUNT][10];
extern float flCurrentModelUnitToCm;
extern float flCurMediaHRes;
extern float flCurMediaVRes;

// Centimetres per unit of a code; 1 for a code that is no length unit.
float Metrics_CalculCurrentModelUnitToCm(int code);
// Derived globals: the model unit size and the screen pixels per centimetre.
VAPI void Metrics_CalculGlobales(void);
// Documents written on the Macintosh number the inch 8 and the foot 7; their
// reader maps such a code to ours (other codes pass unchanged; the mapping is
// its own inverse).
VAPI int Metrics_UnitCodeFromMacintosh(int macCode);

VEXTERN_C_END

extern int bMetric;
extern int bImperialFeet;
extern int bImperialDecimal;
extern int bConvertModel;
extern float flScreenHRes;
extern float flScreenVRes;
extern float flScreenHCorrection;
extern float flScreenVCorrection;
extern float flScreenHPixPerCm;
extern float flScreenVPixPerCm;
extern int iPrecision;
extern int iInchFractionPrecision;

// Centimetres per unit as a double, for the expression evaluator (the same
// table as Metrics_CalculCurrentModelUnitToCm, widened).
double Metrics_UnitToCmDouble(int code);

// Resets every global above to its start-up value.
void Metrics_Reset(void);

// Pixels per centimetre from dots per inch and a correction factor.
float Metrics_PixPerCm(float dotsPerInch, float correction);
// Dots per inch that make a 300-pixel line measure `measuredLength` (in model
// units of `cmPerUnit`); 0 when the length is not positive.
float Metrics_CalibratedDpi(float cmPerUnit, float measuredLength);
// Fills the derived fields (pixels per cm) of a settings record and the
// size of one pixel in model units, horizontally and vertically.
void Metrics_ComputeDerived(MetricsSettings* settings, float* pixelValueX, float* pixelValueY);
// View scale that makes one horizontal pixel worth `pixelValueX` model units.
float Metrics_ViewScaleFromPixel(const MetricsSettings* settings, float pixelValueX);
// Shortens a shown number as the "round" button does: trailing zeros, then
// the last remaining digit, then a point left at the end. 0 when the text
// cannot be shortened (all zeros, no decimal point, not a number).
int Metrics_RoundPixelText(char* text);

// Fills a settings record from the globals (the view scale is the caller's)
// and copies one back.
void Metrics_GetSettings(MetricsSettings* settings, float viewScale);
void Metrics_ApplySettings(const MetricsSettings* settings);

// Puts settings the user accepted in force: the unit (the document is
// modified when it changes), the display of lengths, the screen resolution
// and the view scale; with bConvert the model is converted to the new unit.
// Then the view is brought up to date.
void Metrics_Change(const MetricsSettings* settings);
// Shows the model unit's name in the status bar.
void Metrics_ShowUnitName(void);
// Scales every node of every layer (and the current point of view's eye and
// target) from the old unit to the current one. Returns the factor used.
float Metrics_ConvertModel(int oldUnitCode);
