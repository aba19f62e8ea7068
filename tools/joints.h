// Joints: named local frames of an object (origin O, point X, point Y, three
// of its nodes), and the joints panel, the "Liaison" page of the object bar.
// The panel edits the joints of one object shown alone in the working layer:
// the object of the library entry last selected, or the one object of the
// model selected exactly. It also sets a library entry's hot spot.
#pragma once

#include <string>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

enum {
    JOINTS_DIALOG = 355,
    IDC_LINK_NAME = 1039,
    IDC_LINK_CORNER = 1026,
    IDC_LINK_LIST = 1184,
    IDC_LINK_NEW = 1185,
    IDC_LINK_DELETE = 1186,
    IDC_LINK_OK = 1198,
    IDC_LINK_CANCEL = 1199,
    IDC_LINK_OBJECT = 1227,
    IDC_LINK_RENAME = 1481,
    IDC_LINK_HOT_SPOT = 1482,
    IDC_LINK_REPLACEMENT = 1483,
    IDC_LINK_REPLACE_ALL = 1484,
};

extern HWND hwndObjectLink;
extern int iLinkLayer;        // slot of the model object's layer, -1 none
extern int iLinkObjectIndex;  // the model object, -1 none
extern int bLinksModified;

// The joint list of an object. Each marks the document modified.
int Liaison_Add(Object* object, const char* name, const int32_t* nodes);
void Liaison_Delete(Object* object, int index);
void Liaison_Rename(Object* object, int index, const char* name);
// The first occurrence of `text` in `name` replaced by `replacement`, cut to
// the 39 characters a joint name may have.
std::string Liaison_ReplaceInName(const std::string& name, const std::string& text, const std::string& replacement);

INT_PTR CALLBACK ObjectLink_DlgProc(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam);
// The edited object in the working layer, or null.
Object* ObjectLink_EditedObject(void);
