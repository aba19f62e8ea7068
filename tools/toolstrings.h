// String-table ids of the tools' prompts, messages and object tags (French
// at the id, English at the id + 1).
#pragma once

enum {
    STR_BLANK_PROMPT = 20000,  // clears the prompt part of the status bar
    STR_TAG_REC = 22000,       // object tags: the base names that give objects their type
    STR_TAG_CUB = 22010,
    STR_TAG_SPH = 22020,
    STR_TAG_HEM = 22030,
    STR_TAG_CYL = 22040,
    STR_TAG_PYR = 22050,
    STR_TAG_CON = 22060,
    STR_TAG_PGN = 22070,
    STR_TAG_CIR = 22080,
    STR_TAG_ARC = 22090,
    STR_TAG_SPN = 22100,
    STR_TAG_SPC = 22110,
    STR_TAG_BEZ = 22120,
    STR_TAG_SPF = 22130,
    STR_TAG_SCF = 22140,
    STR_ATTENTION = 25190,
    STR_SECOND_SEGMENT_NODE = 25700,  // "Cliquer le second noeud du segment"
    STR_WINDOW_SIZE = 26740,          // "Taille de la fenêtre"
    STR_WRONG_VALUES = 26220,         // "Valeurs incorrectes"
    STR_CLICK_NEW_NODE = 28500,
    STR_CLICK_NODE = 28510,
    STR_POINT_SEGMENT = 28520,
    STR_POINT_FIRST_SEGMENT = 28530,
    STR_POINT_SECOND_SEGMENT = 28540,
};
