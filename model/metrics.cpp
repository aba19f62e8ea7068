// Model units and screen metrics. The unit table below is the only one in the
// executable: the evaluator, the formatter and the settings dialog all read
// it, so a length typed with a unit and a length shown agree.
#include "model/metrics.h"

#include <cmath>
#include <cstring>

#include "model/camera.h"
#include "model/document.h"
#include "model/extrema.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/utils.h"

// Keeps the model unit, the screen resolution and the values derived from them in globals, and
// converts lengths between units, centimetres and pixels. Settings travel as a record:
// Metrics_GetSettings fills it from the globals, Metrics_ComputeDerived refreshes its derived
// fields, and Metrics_Change puts it in force, converts the model if asked and redraws. The
// derived globals do not follow their sources by themselves, so Metrics_CalculGlobales must run
// after any change to the unit, resolution or correction.
int iWorldUnitCode = UNIT_CM;
char szWorldUnit[UNIT_COUNT][10] = {"mm", "cm", "dm", "m", "dam", "hm", "km", "Pouces", "Pieds", "Deg"};
float flCurrentModelUnitToCm = 1.0f;
float flCurMediaHRes = 65.0f;
float flCurMediaVRes = 65.0f;

int bMetric = 1;
int bImperialFeet = 0;
int bImperialDecimal = 0;
int bConvertModel = 0;
float flScreenHRes = 65.0f;
float flScreenVRes = 65.0f;
float flScreenHCorrection = 1.0f;
float flScreenVCorrection = 1.0f;
float flScreenHPixPerCm = 65.0f * METRICS_INCH_PER_CM;
float flScreenVPixPerCm = 65.0f * METRICS_INCH_PER_CM;
int iPrecision = 8;
int iInchFractionPrecision = 128;

float Metrics_CalculCurrentModelUnitToCm(int code)
{
    if (code == UNIT_INCH)
        return METRICS_INCH_CM;
    if (code == UNIT_FOOT)
        return METRICS_FOOT_CM;
    if (code < UNIT_MM || code > UNIT_KM)
        return 1.0f;
    // Computed rather than tabled, in single precision, so that every size
    // is the same float wherever it is derived.
    float cm = 0.1f;
    // Each step up the metric codes is a factor of ten from the millimetre: code 3, the metre,
    // takes three steps from 0.1 to 100.
    for (int i = 0; i < code; i++)
        cm *= 10.0f;
    return cm;
}

double Metrics_UnitToCmDouble(int code)
{
    // Metric sizes as exact decimals; the inch and foot are their floats widened.
    static const double kMetric[] = {0.1, 1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};
    if (code >= UNIT_MM && code <= UNIT_KM)
        return kMetric[code];
    return static_cast<double>(Metrics_CalculCurrentModelUnitToCm(code));
}

int Metrics_UnitCodeFromMacintosh(int macCode)
{
    if (macCode == UNIT_INCH)
        return UNIT_FOOT;
    if (macCode == UNIT_FOOT)
        return UNIT_INCH;
    return macCode;
}

// At 65 dots per inch and a correction of 1 this gives about 25.59 pixels per centimetre.
float Metrics_PixPerCm(float dotsPerInch, float correction) { return dotsPerInch * correction * METRICS_INCH_PER_CM; }

void Metrics_CalculGlobales(void)
{
    flCurrentModelUnitToCm = Metrics_CalculCurrentModelUnitToCm(iWorldUnitCode);
    flScreenHPixPerCm = Metrics_PixPerCm(flScreenHRes, flScreenHCorrection);
    flScreenVPixPerCm = Metrics_PixPerCm(flScreenVRes, flScreenVCorrection);
}

void Metrics_Reset(void)
{
    iWorldUnitCode = UNIT_CM;
    bMetric = 1;
    bImperialFeet = 0;
    bImperialDecimal = 0;
    bConvertModel = 0;
    flScreenHRes = flScreenVRes = 65.0f;
    flScreenHCorrection = flScreenVCorrection = 1.0f;
    flCurMediaHRes = flCurMediaVRes = 65.0f;
    iPrecision = 8;
    iInchFractionPrecision = 128;
    Metrics_CalculGlobales();
}

float Metrics_CalibratedDpi(float cmPerUnit, float measuredLength)
{
    float cm = cmPerUnit * measuredLength;
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    // A line measured at 11.7227 cm gives 761.975 / 11.7227, about 65 dots per inch.
    if (!(cm > 0.0f) || !std::isfinite(cm))
        return 0.0f;
    return METRICS_CALIBRATION_LINE / cm;
}

static float PixelValue(float viewScale, float cmPerUnit, float pixPerCm)
{
    // The product is pixels per model unit, and its reciprocal is the size of one pixel: scale 1,
    // 1 cm per unit and 25.59 pixels per cm give about 0.039 units. A zero product yields 0
    // instead of a division by zero.
    float d = viewScale * cmPerUnit * pixPerCm;
    return d != 0.0f ? 1.0f / d : 0.0f;
}

void Metrics_ComputeDerived(MetricsSettings* s, float* pixelValueX, float* pixelValueY)
{
    s->flHPixPerCm = Metrics_PixPerCm(s->flHRes, s->flHCorrection);
    s->flVPixPerCm = Metrics_PixPerCm(s->flVRes, s->flVCorrection);
    if (pixelValueX)
        *pixelValueX = PixelValue(s->flViewScale, s->flCmPerUnit, s->flHPixPerCm);
    if (pixelValueY)
        *pixelValueY = PixelValue(s->flViewScale, s->flCmPerUnit, s->flVPixPerCm);
}

float Metrics_ViewScaleFromPixel(const MetricsSettings* s, float pixelValueX)
{
    // Inverse of the horizontal pixel value. It reads flHPixPerCm, so Metrics_ComputeDerived must
    // have run since the resolution or correction last changed. When the product is zero the
    // record's present scale is returned.
    float d = s->flHPixPerCm * s->flCmPerUnit * pixelValueX;
    return d != 0.0f ? 1.0f / d : s->flViewScale;
}

// Works on a length only and writes the terminator at the very end, so text is untouched whenever
// 0 is returned. "0.03910" becomes "0.039", "12.50" becomes "12" and "3.00" becomes "3".
int Metrics_RoundPixelText(char* text)
{
    size_t len = strlen(text);
    size_t i = 0;
    while (i < len && text[i] == ' ')
        i++;
    if (i < len && (text[i] == '+' || text[i] == '-'))
        i++;
    int points = 0, digits = 0, nonZero = 0;
    for (size_t k = i; k < len; k++) {
        char c = text[k];
        if (c == '.')
            points++;
        else if (c >= '0' && c <= '9') {
            digits++;
            nonZero |= c != '0';
        } else
            return 0;
    }
    // Exactly one point is required, which also stops the zero stripping below at the point:
    // "100.0" loses its decimal but keeps the zeros of 100.
    if (points != 1 || digits == 0 || !nonZero)
        return 0;
    while (len > 0 && text[len - 1] == '0')
        len--;
    // If stripping zeros already reached the point there is no decimal left to drop, and only the
    // point goes.
    if (text[len - 1] != '.')
        len--;  // the last significant decimal goes
    if (len > 0 && text[len - 1] == '.')
        len--;
    // ".5" would leave no digit at all: nothing sensible to show.
    bool digitLeft = false;
    for (size_t k = 0; k < len; k++)
        digitLeft |= text[k] >= '0' && text[k] <= '9';
    if (!digitLeft)
        return 0;
    text[len] = '\0';
    return 1;
}

void Metrics_GetSettings(MetricsSettings* s, float viewScale)
{
    s->iUnitCode = iWorldUnitCode;
    // Conversion is preset to on, whatever bConvertModel holds.
    s->bConvert = 1;
    s->bMetric = bMetric;
    s->bFeet = bImperialFeet;
    s->bDecimal = bImperialDecimal;
    s->flHRes = flScreenHRes;
    s->flHCorrection = flScreenHCorrection;
    s->flVRes = flScreenVRes;
    s->flVCorrection = flScreenVCorrection;
    s->flViewScale = viewScale;
    s->flCmPerUnit = Metrics_CalculCurrentModelUnitToCm(iWorldUnitCode);
    Metrics_ComputeDerived(s, nullptr, nullptr);
}

void Metrics_ApplySettings(const MetricsSettings* s)
{
    iWorldUnitCode = s->iUnitCode;
    bConvertModel = s->bConvert;
    bMetric = s->bMetric;
    // Choosing metric leaves the imperial choices alone, so they are still there when the user
    // returns to feet and inches.
    if (!s->bMetric) {
        bImperialFeet = s->bFeet;
        bImperialDecimal = s->bDecimal;
    }
    flScreenHRes = flCurMediaHRes = s->flHRes;
    flScreenVRes = flCurMediaVRes = s->flVRes;
    flScreenHCorrection = s->flHCorrection;
    flScreenVCorrection = s->flVCorrection;
    Metrics_CalculGlobales();
}

void Metrics_ShowUnitName(void)
{
    // The code indexes the name table, so one outside it falls back to the centimetre.
    int code = iWorldUnitCode >= 0 && iWorldUnitCode < UNIT_COUNT ? iWorldUnitCode : UNIT_CM;
    Model_Hooks().statusText(STATUS_UNIT, szWorldUnit[code]);
}

// Expects iWorldUnitCode to hold the new unit already. From centimetres to metres the factor is 1
// / 100, so a coordinate of 250 becomes 2.5.
float Metrics_ConvertModel(int oldUnitCode)
{
    if (oldUnitCode == iWorldUnitCode)
        return 1.0f;
    // One single-float factor for every coordinate, so that all scale alike.
    float f = Metrics_CalculCurrentModelUnitToCm(oldUnitCode) / Metrics_CalculCurrentModelUnitToCm(iWorldUnitCode);
    if (pLayer) {
        // Counts from slot 0 so that the internal layers are scaled together with the user layers.
        for (int i = 0; i < LAYER_NB_INTERNAL + iNbLayer; i++) {
            Layer* layer = pLayer[i];
            if (!layer || layer->iNbNode <= 0 || !layer->pNode)
                continue;
            for (int k = 0; k < layer->iNbNode; k++) {
                layer->pNode[k].x *= f;
                layer->pNode[k].y *= f;
                layer->pNode[k].z *= f;
            }
            // The stored extents were computed from the old coordinates, so they are renewed once
            // the whole layer is scaled.
            Model_CalculLayerExtrema(layer);
        }
    }
    if (pCurPov) {
        for (int k = 0; k < 3; k++) {
            pCurPov->flEye[k] *= f;
            pCurPov->flTarget[k] *= f;
        }
        // Recomputes the rest of the point of view from the scaled eye and target.
        Pov_Calcul(pCurPov, POVCALC_FROM_POSITIONS);
    }
    Metrics_ShowUnitName();
    return f;
}

void Metrics_Change(const MetricsSettings* settings)
{
    // Must be read before Metrics_ApplySettings overwrites the global, since the conversion needs
    // both units.
    int oldCode = iWorldUnitCode;
    if (settings->iUnitCode != oldCode)
        bDocumentModified = 1;
    Metrics_ApplySettings(settings);
    // A scale of zero or less leaves the present zoom as it is.
    if (pCurPov && settings->flViewScale > 0.0f)
        pCurPov->flZoom = settings->flViewScale;
    // Without conversion the coordinates keep their numbers and simply count in the new unit. With
    // it the display list is dropped, as it was built from the old coordinates.
    if (settings->bConvert == 1) {
        Metrics_ConvertModel(oldCode);
        Model_Hooks().dropDisplayList();
    }
    Metrics_ShowUnitName();
    // Comes after the zoom and the coordinates are final, so that the view is calculated from the
    // new values before the windows are invalidated.
    Model_Calcul(CALC_CHANGED, Model_DrawRect());
    if (Model_DrawWindow())
        InvalidateRect(Model_DrawWindow(), nullptr, TRUE);
    Model_ResetViewHistory();
    if (Model_Hooks().stampBar())
        InvalidateRect(Model_Hooks().stampBar(), nullptr, TRUE);
}
