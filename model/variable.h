// Named numeric values the user types in place of numbers: the table
// pVar/iNbVar with the built-in "Mesure" and "Angle", the document's and the
// user's variables, their stored form, the rules of the edit dialog and the
// popup menu.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/windows.h"

enum : int { VAR_SCOPE_MODEL = 0, VAR_SCOPE_SYSTEM = 1 };
constexpr int VAR_NAME_SIZE = 40;  // at most 39 characters and the zero
constexpr int VAR_STORED_SIZE = 52;

// One variable. The record holds no pointer, so memory and the stored form
// have the same fields; the bytes still go through Variable_Serialize.
struct Var {
    int32_t iSize;  // always 52
    char szName[VAR_NAME_SIZE];
    float flValue;  // model units
    int32_t iScope;
};
static_assert(sizeof(Var) == VAR_STORED_SIZE, "a variable is 52 bytes in memory as on disk");

VEXTERN_C_BEGIN
extern Var* pVar;
extern int iNbVar;
VEXTERN_C_END

// The names of the two variables the measuring tools set.
extern const char* const szVarMesure;
extern const char* const szVarAngle;

// Start-up state: "Mesure" and "Angle" at 0, scope "Système".
void Variable_Init(void);
// Frees the whole table (end of run, tests).
void Variable_FreeAll(void);

// Appends a variable to a table (no check for an existing name); the name is
// cut to 39 characters. 1 done, 0 when memory ran out.
int Variable_AddTo(Var** table, int* count, const char* name, float value, int scope);
int Variable_Add(const char* name, float value, int scope);
// Index of the first variable whose name equals `name` (length `len`)
// without regard to case, or -1.
int Variable_FindNoCase(const Var* table, int count, const char* name, size_t len);
// The capital of a Windows-1252 letter, any other code as it is: the case
// rule of variable names and of the words of typed expressions.
int Variable_FoldCase(int c);

float Variable_GetMesure(void);
float Variable_GetAngle(void);
void Variable_SetMesure(float value);
void Variable_SetAngle(float value);

// Keeps only the "Système" variables, in order (a new document).
void Variable_PurgeModelVariables(void);
// Removes variable `index`, moving the following ones down.
int Variable_Delete(int index);

// The stored form of one variable, little-endian, 52 bytes.
void Variable_Serialize(const Var* var, uint8_t out[VAR_STORED_SIZE]);
void Variable_Deserialize(const uint8_t in[VAR_STORED_SIZE], Var* var);

// Reads an int32 count and that many stored variables from a document,
// appending each. 0 on a short read or a bad count, else 1.
int Variable_ReadFromFile(HANDLE file);
// Writes the "Modèle" variables as a count and stored records. 1 done.
int Variable_WriteToFile(HANDLE file);

// The user's variables in the preferences key: values "Variable 0",
// "Variable 1" ... of 52 bytes each. Reading appends them until a number is
// missing (at most 9999); writing stores every "Système" variable but the
// built-ins and removes the numbers left over from earlier runs.
void Variable_ReadPrefs(HKEY key);
void Variable_WritePrefs(HKEY key);

// Variables popup of the edit controls: first command id and the menu.
constexpr UINT VAR_MENU_FIRST_ID = 578;
// Text of popup item `id` (name, or value in value mode); 1 done, 0 for any
// other id. `text` holds at least 64 bytes.
int Variable_GetMenuItemText(UINT id, char* text);
// Mode of the last popup: 0 names, 1 values.
extern int iVariableMenuMode;

// What the edit dialog (views/variabledlg.h) allows for a typed name and a
// selected line (-1 none).
bool Variable_CanAdd(const char* name);
bool Variable_CanReplace(const char* name, int selected);
bool Variable_CanDelete(int selected);
