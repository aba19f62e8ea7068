// Dialog "Combinaison de Calques" over the table of layer combinations
// (model/combinaison.h).
#pragma once

enum : int { DLG_COMBINAISON = 314 };
enum : int {
    IDC_COMBI_NAME = 300,
    IDC_COMBI_LIST = 301,
    IDC_COMBI_ADD = 302,
    IDC_COMBI_RENAME = 303,
    IDC_COMBI_DELETE = 304,
    IDC_COMBI_SHOW = 305
};

// The list of combinations, edited by name; OK and "Montrer" install it as the
// table. -1, or the index of the combination to show.
int Combinaison_Dialog(void);
