// String-table ids of the curve, thermoforming and polyline-split messages
// (French at the id, English at the id + 1).
#pragma once

enum {
    STR_POLYSPLIT_TOO_LONG = 26770,    // "Subdivision impossible : ... longueur de la polyligne :"
    STR_POLYSPLIT_LENGTH = 26780,      // "Longueur de la polyligne :"
    STR_CURVE_LENGTH = 26800,          // "Longueur de la courbe"
    STR_CURVE_PIECE_TOO_LONG = 26810,  // "Subdivision impossible : ... longueur de la courbe :"
};
