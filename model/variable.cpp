// The variable table. "Mesure" and "Angle" are always there (the measuring
// tools write them); "Système" variables follow the user through the
// preferences, "Modèle" ones belong to the document.
#include "model/variable.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/alloc.h"
#include "model/metrics.h"
#include "model/utils.h"

// Keeps the named variables as one contiguous array of 52-byte records, with pVar and iNbVar
// changing together, and moves them to and from document files and the registry. Entries enter
// through Variable_AddTo and leave through ShrinkTo or Variable_FreeAll. The built-ins are looked
// up by name on each access, so no pointer into the array is kept across calls. Reading a document
// or the preferences appends to what is already there, so Variable_Init has to come before
// Variable_ReadPrefs, because it empties the table first.
Var* pVar = nullptr;
int iNbVar = 0;
int iVariableMenuMode = 0;

const char* const szVarMesure = "Mesure";
const char* const szVarAngle = "Angle";

int Variable_FoldCase(int c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // Accented small letters lie 32 above their capitals, so 0xE9 gives 0xC9. 0xF7 is the division
    // sign, not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    // These three letters lie only 16 above their capitals: 0x9C gives 0x8C.
    if (c == 0x9A || c == 0x9C || c == 0x9E)
        return c - 16;
    if (c == 0xFF)
        return 0x9F;
    return c;
}

static bool SameNoCase(const char* a, const char* b, size_t len)
{
    // The casts matter where plain char is signed: an accented letter would arrive negative and
    // miss every range in Variable_FoldCase.
    for (size_t i = 0; i < len; i++)
        if (Variable_FoldCase(static_cast<unsigned char>(a[i])) != Variable_FoldCase(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int Variable_FindNoCase(const Var* table, int count, const char* name, size_t len)
{
    // A stored name has at most 39 characters, so a longer one cannot match.
    if (!table || len >= VAR_NAME_SIZE)
        return -1;
    for (int i = 0; i < count; i++) {
        const char* n = table[i].szName;
        // Comparing lengths first stops "Ang" from matching "Angle" and keeps the comparison
        // inside both names; `name` itself needs no terminator.
        if (strnlen(n, VAR_NAME_SIZE) == len && SameNoCase(n, name, len))
            return i;
    }
    return -1;
}

int Variable_AddTo(Var** table, int* count, const char* name, float value, int scope)
{
    // Keeps the byte sizes below within int: the largest count let through is 41297760, whose new
    // size still fits.
    if (*count < 0 || *count >= INT_MAX / VAR_STORED_SIZE - 1)
        return 0;
    int oldSize = *count * VAR_STORED_SIZE;
    int newSize = oldSize + VAR_STORED_SIZE;
    // The table goes in by address so that its block can be replaced; don't rely on an older Var
    // pointer after an addition.
    if (!ALLOCPTR(table, *table ? oldSize : 0, newSize))
        return 0;
    Var* v = &(*table)[*count];
    // Clears the bytes after the name too, and leaves an empty name when `name` is null.
    memset(v, 0, sizeof *v);
    v->iSize = VAR_STORED_SIZE;
    if (name) {
        strncpy(v->szName, name, VAR_NAME_SIZE - 1);
        v->szName[VAR_NAME_SIZE - 1] = '\0';
    }
    v->flValue = value;
    v->iScope = scope;
    (*count)++;
    return 1;
}

int Variable_Add(const char* name, float value, int scope)
{
    return Variable_AddTo(&pVar, &iNbVar, name, value, scope);
}

void Variable_FreeAll(void)
{
    if (pVar)
        ALLOCPTR(&pVar, iNbVar * VAR_STORED_SIZE, 0);
    pVar = nullptr;
    iNbVar = 0;
}

void Variable_Init(void)
{
    Variable_FreeAll();
    Variable_Add(szVarMesure, 0.0f, VAR_SCOPE_SYSTEM);
    Variable_Add(szVarAngle, 0.0f, VAR_SCOPE_SYSTEM);
}

static bool IsBuiltInName(const char* name)
{
    return strncmp(name, szVarMesure, VAR_NAME_SIZE) == 0 || strncmp(name, szVarAngle, VAR_NAME_SIZE) == 0;
}

// The built-in names are matched exactly: a user's "mesure" is another variable.
static Var* FindExact(const char* name)
{
    for (int i = 0; i < iNbVar; i++)
        if (strncmp(pVar[i].szName, name, VAR_NAME_SIZE) == 0)
            return &pVar[i];
    return nullptr;
}

float Variable_GetMesure(void)
{
    Var* v = FindExact(szVarMesure);
    return v ? v->flValue : 0.0f;
}

float Variable_GetAngle(void)
{
    Var* v = FindExact(szVarAngle);
    return v ? v->flValue : 0.0f;
}

// Changes an existing entry only; without "Mesure" in the table the value is dropped.
void Variable_SetMesure(float value)
{
    if (Var* v = FindExact(szVarMesure))
        v->flValue = value;
}

void Variable_SetAngle(float value)
{
    if (Var* v = FindExact(szVarAngle))
        v->flValue = value;
}

static void ShrinkTo(int count)
{
    if (count == iNbVar)
        return;
    // An empty table is represented by a null pVar, the state Variable_FreeAll leaves.
    if (count == 0) {
        Variable_FreeAll();
        return;
    }
    // Shrinking never fails in practice; keep the count consistent if it does.
    ALLOCPTR(&pVar, -1, count * VAR_STORED_SIZE);
    iNbVar = count;
}

void Variable_PurgeModelVariables(void)
{
    // Compacts in place: `kept` never passes `i`, so no unread entry is overwritten. Scopes 1, 1,
    // 0, 1 leave three entries, the fourth moved into the third place. The built-ins stay because
    // of their scope, not their name.
    int kept = 0;
    for (int i = 0; i < iNbVar; i++)
        if (pVar[i].iScope != VAR_SCOPE_MODEL)
            pVar[kept++] = pVar[i];
    ShrinkTo(kept);
}

int Variable_Delete(int index)
{
    if (index < 0 || index >= iNbVar)
        return 0;
    // With 5 variables and index 1, three records move down; for the last index nothing moves.
    // Built-ins are not refused here, only in Variable_CanDelete.
    memmove(&pVar[index], &pVar[index + 1], (iNbVar - index - 1) * sizeof(Var));
    ShrinkTo(iNbVar - 1);
    return 1;
}

void Variable_Serialize(const Var* var, uint8_t out[VAR_STORED_SIZE])
{
    // Offsets: size at 0, name at 4 to 43, value at 44, scope at 48. Variable_Deserialize must use
    // the same ones.
    StoreInt32(out, VAR_STORED_SIZE);
    StoreName(out + 4, var->szName, VAR_NAME_SIZE);
    StoreFloat(out + 44, var->flValue);
    StoreInt32(out + 48, var->iScope);
}

void Variable_Deserialize(const uint8_t in[VAR_STORED_SIZE], Var* var)
{
    var->iSize = VAR_STORED_SIZE;  // the stored size word is not trusted
    LoadName(var->szName, in + 4, VAR_NAME_SIZE);
    var->flValue = LoadFloat(in + 44);
    var->iScope = LoadInt32(in + 48);
}

static bool ReadExactly(HANDLE file, void* buffer, DWORD size)
{
    DWORD got = 0;
    // ReadFile succeeds with fewer bytes at the end of a file, so the length is checked as well.
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

int Variable_ReadFromFile(HANDLE file)
{
    uint8_t word[4];
    if (!ReadExactly(file, word, 4))
        return 0;
    int32_t count = LoadInt32(word);
    if (count < 0)
        return 0;
    // Nothing is reserved from the count, so an excessive one ends at the first short record.
    // Variables added before a failure stay in the table.
    for (int32_t i = 0; i < count; i++) {
        uint8_t record[VAR_STORED_SIZE];
        if (!ReadExactly(file, record, VAR_STORED_SIZE))
            return 0;
        Var v;
        Variable_Deserialize(record, &v);
        if (!Variable_Add(v.szName, v.flValue, v.iScope))
            return 0;
    }
    return 1;
}

int Variable_WriteToFile(HANDLE file)
{
    // The count precedes the records, so it takes a pass of its own; its scope test must match the
    // one in the writing loop.
    int32_t count = 0;
    for (int i = 0; i < iNbVar; i++)
        count += pVar[i].iScope == VAR_SCOPE_MODEL;
    uint8_t word[4];
    StoreInt32(word, count);
    DWORD written = 0;
    if (!WriteFile(file, word, 4, &written, nullptr) || written != 4)
        return 0;
    for (int i = 0; i < iNbVar; i++) {
        if (pVar[i].iScope != VAR_SCOPE_MODEL)
            continue;
        uint8_t record[VAR_STORED_SIZE];
        Variable_Serialize(&pVar[i], record);
        if (!WriteFile(file, record, VAR_STORED_SIZE, &written, nullptr) || written != VAR_STORED_SIZE)
            return 0;
    }
    return 1;
}

static constexpr int kMaxPrefVariables = 9999;

static void PrefName(char* name, size_t size, int number) { snprintf(name, size, "%s %i", "Variable", number); }

void Variable_ReadPrefs(HKEY key)
{
    for (int number = 0; number < kMaxPrefVariables; number++) {
        char name[32];
        PrefName(name, sizeof name, number);
        uint8_t record[VAR_STORED_SIZE];
        DWORD size = sizeof record;
        DWORD type = 0;
        // The first missing number or wrong length ends the reading, so the stored numbers must
        // have no gaps.
        if (RegQueryValueEx(key, name, nullptr, &type, record, &size) != ERROR_SUCCESS || size != VAR_STORED_SIZE)
            return;
        Var v;
        Variable_Deserialize(record, &v);
        if (!Variable_Add(v.szName, v.flValue, v.iScope))
            return;
    }
}

void Variable_WritePrefs(HKEY key)
{
    int number = 0;
    for (int i = 0; i < iNbVar; i++) {
        // Variable_Init creates the built-ins, and Variable_Add accepts duplicates, so storing
        // them would double them at the next reading.
        if (pVar[i].iScope == VAR_SCOPE_MODEL || IsBuiltInName(pVar[i].szName) || number >= kMaxPrefVariables)
            continue;
        char name[32];
        // `number` advances only for stored variables, not with `i`, which keeps the numbering
        // gapless.
        PrefName(name, sizeof name, number++);
        uint8_t record[VAR_STORED_SIZE];
        Variable_Serialize(&pVar[i], record);
        RegSetValueEx(key, name, 0, REG_BINARY, record, sizeof record);
    }
    // Numbers beyond the last one written are left from earlier runs.
    for (; number < kMaxPrefVariables; number++) {
        char name[32];
        PrefName(name, sizeof name, number);
        if (RegDeleteValue(key, name) != ERROR_SUCCESS)
            break;
    }
}

int Variable_GetMenuItemText(UINT id, char* text)
{
    // Checking the lower bound first keeps the unsigned subtraction below from wrapping; id 580 is
    // index 2.
    if (id < VAR_MENU_FIRST_ID || id >= VAR_MENU_FIRST_ID + static_cast<UINT>(iNbVar))
        return 0;
    const Var& v = pVar[id - VAR_MENU_FIRST_ID];
    if (iVariableMenuMode)
        snprintf(text, 64, "%.*f", iPrecision, static_cast<double>(v.flValue));
    else
        snprintf(text, 64, "%s", v.szName);
    return 1;
}

static bool IsBuiltIn(const Var& v) { return IsBuiltInName(v.szName); }

bool Variable_CanAdd(const char* name)
{
    // A null name counts as empty and is refused. Case is ignored, so "angle" is refused while
    // "Angle" exists.
    size_t len = name ? strlen(name) : 0;
    return len > 0 && Variable_FindNoCase(pVar, iNbVar, name, len) < 0;
}

bool Variable_CanReplace(const char* name, int selected)
{
    size_t len = name ? strlen(name) : 0;
    if (len == 0 || selected < 0 || selected >= iNbVar || IsBuiltIn(pVar[selected]))
        return false;
    // The selected entry is skipped, so a variable may keep its name or change only its case.
    for (int i = 0; i < iNbVar; i++)
        if (i != selected && strnlen(pVar[i].szName, VAR_NAME_SIZE) == len && SameNoCase(pVar[i].szName, name, len))
            return false;
    return true;
}

bool Variable_CanDelete(int selected) { return selected >= 0 && selected < iNbVar && !IsBuiltIn(pVar[selected]); }
