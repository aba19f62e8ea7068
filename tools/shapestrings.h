// String-table ids of the prompts and messages of the circle, arc,
// primitive and transform tools (French at the id, English at the id + 1).
#pragma once

enum {
    STR_CLICK_HEIGHT = 29100,         // "Cliquer la hauteur"
    STR_CLICK_CIRCLE_CENTRE = 29110,  // "Cliquer le centre du cercle"
    STR_CLICK_CIRCLE_RADIUS = 29120,  // "Cliquer le rayon du cercle"
    STR_CLICK_DIAMETER_FIRST = 29130,
    STR_CLICK_DIAMETER_SECOND = 29140,
    STR_CLICK_ANGLE = 29150,        // "Cliquer un angle"
    STR_CLICK_SCALE_RATIO = 29160,  // "Cliquer un ratio de scale"
    STR_NO_SELECTION = 29170,       // "Attention ! il n'y a pas de sélection"
    STR_CLICK_EYE = 29180,          // "Cliquer la position de l'oeil"
    STR_CLICK_TARGET = 29190,       // "Cliquer la position du point visé"
    STR_ALTITUDE_OUTSIDE = 29200,   // the clicview altitude lies outside the model
    STR_HEIGHT_OFF_BASE = 29780,    // the height must leave the plane of the base
    STR_AXIS_HORIZONTAL = 25130,    // "1/2 Axe Horiz."
    STR_RADIUS = 25140,             // "Rayon"
    STR_BODY_BOX = 25340,           // the six bodies' names, 10 apart
    STR_FILLET_PARALLEL = 25730,    // "Segments parallèles..."
    STR_NO_CIRCLES_CROSSING = 25740,
    STR_NO_LINE_CROSSING = 25750,
    STR_NO_TANGENT = 25760,
    STR_CIRCLES_IMPOSSIBLE = 25770,
    STR_BODIES = 25970  // "Corps primitifs"
};
