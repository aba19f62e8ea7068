// Objects: creation with unique names and ids, the hierarchy that follows
// node-set inclusion (an object may have several direct parents), deletion
// with the hierarchy mended around the gap, node renumbering, deep copies
// for undo, and the objects section of the Bloc.
#include "model/object.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/hooks.h"
#include "model/objectdb.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"

int bAutoObject = 1;

namespace {

// Which objects of a layer hold each node, so that the hierarchy of a new
// object is worked out against the objects that share a node with it
// rather than against every object of the layer. Odd objects (without
// nodes, or with a node outside the layer) are compared with every new one.
struct NodeHolders {
    int count = 0;                                   // objects indexed, from the first
    int nbNode = 0;                                  // the layer's node count they were indexed against
    std::vector<int32_t> head;                       // node -> its last link, -1 none
    std::vector<std::pair<int32_t, int32_t>> links;  // {object, link before}: each node's holders, descending
    std::vector<int32_t> odd;
};

// What is known of the objects of one layer: their names, the highest
// number after each base name, the largest id and, from their first use,
// the holders of each node. It mirrors the records: objects appended since
// its last use are read at the next one, and an array that moved or shrank
// is read again from the start. Changes in place (a rename, a deletion,
// new node lists) are reported by whoever makes them (Object_IndexDrop),
// and drop what is known of the layer.
struct LayerObjects {
    const Object* objects = nullptr;  // the array when last read
    int count = 0;                    // objects read, from the first
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, int> last;  // base -> highest "#" number in use
    int maxId = 0;
    bool held = false;  // holders made
    NodeHolders holders;
};
std::unordered_map<const Layer*, LayerObjects>& Known()
{
    static std::unordered_map<const Layer*, LayerObjects> known;
    return known;
}
// While a scope is open, every name and id met stays counted until it
// closes, as a cache of the names given would: an operation that makes
// objects and deletes some of them does not hand the same name out twice.
struct ScopeMemory {
    bool filled = false;  // everything in the layer range was counted
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, int> last;
    int maxId = 0;
};
int iNameCacheDepth = 0;
ScopeMemory* scopeMemory = nullptr;  // null: no scope open

void Remember(std::unordered_set<std::string>& names, std::unordered_map<std::string, int>& last,
              const std::string& name);

constexpr int kBaseMax = OBJECT_NAME_MAX - 4;  // room for "#" and three digits

void ResetNeeded(Layer* layer, int flags)
{
    if (layer == pLayerCur)
        ObjectManager_ResetNeeded(flags);
}

// Resizes an array held in *pp from oldBytes to newBytes (null when empty).
bool Resize(void* pp, int64_t oldBytes, int64_t newBytes)
{
    void** p = static_cast<void**>(pp);
    if (newBytes < 0 || newBytes > INT_MAX || oldBytes > INT_MAX)
        return false;
    if (newBytes == 0) {
        if (*p)
            ALLOCPTR(p, int(oldBytes), 0);
        *p = nullptr;
        return true;
    }
    if (!*p)
        return ALLOCPTR(p, 0, int(newBytes)) != 0;
    return ALLOCPTR(p, int(oldBytes), int(newBytes)) != 0;
}

bool SetIntList(int32_t** list, int32_t* count, const std::vector<int32_t>& values)
{
    if (values.empty()) {
        Resize(list, int64_t(*count) * 4, 0);
        *count = 0;
        return true;
    }
    if (!Resize(list, int64_t(*count) * 4, int64_t(values.size()) * 4))
        return false;
    std::memcpy(*list, values.data(), values.size() * 4);
    *count = int32_t(values.size());
    return true;
}

void FreeContents(Object* o)
{
    Resize(&o->pNode, int64_t(o->iNbNode) * 4, 0);
    Resize(&o->pChild, int64_t(o->iNbChild) * 4, 0);
    Resize(&o->pLiaison, int64_t(o->iNbLiaison) * int64_t(sizeof(Liaison)), 0);
    ObjectDataBase_Free(&o->pDataBase);
    o->iNbNode = o->iNbChild = o->iNbLiaison = 0;
}

bool ListHas(const int32_t* list, int count, int value)
{
    for (int i = 0; i < count; i++)
        if (list[i] == value)
            return true;
    return false;
}

// The base of a name (up to its first "#") and the number after the "#"
// (0 when there is none or it is no number).
int NumberAfterBase(const char* name, size_t* baseLength)
{
    const char* hash = std::strchr(name, '#');
    *baseLength = hash ? size_t(hash - name) : std::strlen(name);
    int number = 0;
    if (hash)
        for (const char* d = hash + 1; *d >= '0' && *d <= '9' && number < 100000000; d++)
            number = number * 10 + (*d - '0');
    return number;
}

void Remember(std::unordered_set<std::string>& names, std::unordered_map<std::string, int>& last,
              const std::string& name)
{
    names.insert(name);
    size_t baseLength;
    int number = NumberAfterBase(name.c_str(), &baseLength);
    int& highest = last[name.substr(0, baseLength)];
    highest = std::max(highest, number);
}

void IndexObject(LayerObjects& e, const Object& o)
{
    const std::string name(o.szName, strnlen(o.szName, sizeof o.szName));  // a record filled by hand may run on
    Remember(e.names, e.last, name);
    e.maxId = std::max(e.maxId, o.iId);
    if (scopeMemory && scopeMemory->filled) {
        Remember(scopeMemory->names, scopeMemory->last, name);
        scopeMemory->maxId = std::max(scopeMemory->maxId, o.iId);
    }
}

// What is known of the layer's objects, brought up to date.
LayerObjects& KnownObjects(const Layer* layer)
{
    LayerObjects& e = Known()[layer];
    if (e.objects != layer->pObject || e.count > layer->iNbObject) {
        e = LayerObjects{};
        e.objects = layer->pObject;
    }
    for (; e.count < layer->iNbObject; e.count++)
        IndexObject(e, layer->pObject[e.count]);
    return e;
}

// The array moved with its objects unchanged (it grew).
void NoteMoved(const Layer* layer, const Object* before)
{
    auto it = Known().find(layer);
    if (it != Known().end() && it->second.objects == before && before != layer->pObject)
        it->second.objects = layer->pObject;
}

// The holders of the layer's nodes, brought up to date with the objects
// added since their last use. Fewer nodes than indexed mean the objects
// were replaced: they are indexed again.
NodeHolders& HoldersOf(const Layer* layer)
{
    LayerObjects& e = KnownObjects(layer);
    NodeHolders& h = e.holders;
    if (!e.held || layer->iNbNode < h.nbNode) {
        h = NodeHolders{};
        e.held = true;
    }
    h.nbNode = std::max(layer->iNbNode, 0);
    if (h.head.size() < size_t(h.nbNode))
        h.head.resize(size_t(h.nbNode), -1);
    for (int i = h.count; i < layer->iNbObject; i++) {
        const Object& o = layer->pObject[i];
        bool regular = o.iNbNode > 0;
        for (int k = 0; k < o.iNbNode && regular; k++)
            regular = o.pNode[k] >= 0 && o.pNode[k] < h.nbNode;
        if (!regular) {
            h.odd.push_back(i);
            continue;
        }
        for (int k = 0; k < o.iNbNode; k++) {
            int32_t& head = h.head[size_t(o.pNode[k])];
            if (head >= 0 && h.links[size_t(head)].first == i)
                continue;  // listed twice by this object
            h.links.emplace_back(i, head);
            head = int32_t(h.links.size() - 1);
        }
    }
    h.count = layer->iNbObject;
    return h;
}

// A byte per node of the layer, all zero between uses.
std::vector<uint8_t>& NodeScratch(size_t nbNode)
{
    static std::vector<uint8_t> scratch;
    if (scratch.size() < nbNode)
        scratch.resize(nbNode, 0);
    return scratch;
}

bool SortedHas(const std::vector<int32_t>& sorted, int value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

// Number of paths from `from` to `to` through child lists, saturated at 2.
// Child lists read from outside may hold cycles: a node met again while
// being explored adds nothing.
int CountPaths(const Object* objects, int count, int from, int to)
{
    std::vector<int8_t> memo(size_t(count), -1);  // -1 unknown, -2 exploring
    struct Frame {
        int node;
        int next;
        int sum;
    };
    std::vector<Frame> stack{{from, 0, 0}};
    memo[size_t(from)] = -2;
    int result = 0;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Object& o = objects[f.node];
        if (f.node == to) {
            f.sum = 1;
            f.next = o.iNbChild;
        }
        if (f.next < o.iNbChild) {
            int child = o.pChild[f.next++];
            if (child < 0 || child >= count)
                continue;
            if (memo[size_t(child)] >= 0) {
                f.sum = std::min(2, f.sum + memo[size_t(child)]);
            } else if (memo[size_t(child)] == -1) {
                memo[size_t(child)] = -2;
                stack.push_back({child, 0, 0});
            }
            continue;
        }
        int value = f.sum;
        memo[size_t(f.node)] = int8_t(value);
        stack.pop_back();
        if (stack.empty())
            result = value;
        else
            stack.back().sum = std::min(2, stack.back().sum + value);
    }
    return result;
}

void UnlinkFromHierarchy(Layer* layer, int index)
{
    int count = layer->iNbObject;
    if (count <= 1)
        return;
    Object* objects = layer->pObject;
    Object& gone = objects[index];

    // Parents are found by their lists rather than by the root bit: a Bloc
    // keeps the bits it was written with, and a stale bit must not leave an
    // index behind that names a freed slot.
    std::vector<int> parents;
    for (int p = 0; p < count; p++)
        if (p != index && ListHas(objects[p].pChild, objects[p].iNbChild, index))
            parents.push_back(p);

    for (int p : parents) {
        Object& parent = objects[p];
        std::vector<int32_t> list;
        for (int i = 0; i < parent.iNbChild; i++)
            if (parent.pChild[i] != index)
                list.push_back(parent.pChild[i]);
        for (int i = 0; i < gone.iNbChild; i++) {
            int c = gone.pChild[i];
            if (c < 0 || c >= count || c == p)
                continue;
            if (CountPaths(objects, count, p, c) == 1 && std::find(list.begin(), list.end(), c) == list.end())
                list.push_back(c);
        }
        SetIntList(&parent.pChild, &parent.iNbChild, list);
    }
    if (parents.empty()) {
        for (int i = 0; i < gone.iNbChild; i++) {
            int c = gone.pChild[i];
            if (c < 0 || c >= count)
                continue;
            bool other = false;
            for (int p = 0; p < count && !other; p++)
                other = p != index && ListHas(objects[p].pChild, objects[p].iNbChild, c);
            if (!other)
                objects[c].uFlags |= OBJECT_ROOT;
        }
    }
}

// An object wholly made of selected nodes: all its nodes are in the node
// selection (an object without nodes counts as selected).
bool IsWhollySelected(const Object& o, const std::vector<uint8_t>& selected)
{
    for (int i = 0; i < o.iNbNode; i++) {
        int n = o.pNode[i];
        if (n < 0 || size_t(n) >= selected.size() || !selected[size_t(n)])
            return false;
    }
    return true;
}

// Recomputes the general mark of the layer's objects from its node selection.
void MarkBySelection(Layer* layer)
{
    std::vector<uint8_t> selected(size_t(std::max(layer->iNbNode, 0)), 0);
    for (int i = 0; i < layer->iNbSelection; i++) {
        int n = layer->pSelection[i];
        if (n >= 0 && n < layer->iNbNode)
            selected[size_t(n)] = 1;
    }
    for (int i = 0; i < layer->iNbObject; i++) {
        Object& o = layer->pObject[i];
        if (layer->iNbSelection > 0 && IsWhollySelected(o, selected))
            o.uFlags |= OBJECT_SELECTED;
        else
            o.uFlags &= ~uint32_t(OBJECT_SELECTED);
    }
}

// Written in selection mode when its three nodes are written; `position`
// holds one entry per node of the layer.
bool JointWritten(const Liaison& j, const int* position, int nbNode)
{
    if (!position)
        return true;
    for (int k = 0; k < 3; k++)
        if (j.iNode[k] < 0 || j.iNode[k] >= nbNode || position[j.iNode[k]] == INT_MAX)
            return false;
    return true;
}

}  // namespace

// ---- names, ids, types ----------------------------------------------------------------

int Object_TypeFromName(const char* name)
{
    static const char* const kinds[] = {"SPN", "SPC", "BEZ", "CAM", "LIT", "SPF", "SCF"};
    if (!name)
        return OBJECT_TYPE_NONE;
    for (int i = 0; i < 7; i++)
        if (std::strcmp(name, kinds[i]) == 0)
            return i + 1;
    return OBJECT_TYPE_NONE;
}

// The index of every layer's objects lasts from one call to the next; a
// scope adds the memory of the names and ids met while it is open.
extern "C" void Object_NameCacheScope(int open)
{
    if (open) {
        if (iNameCacheDepth++ == 0)
            scopeMemory = new ScopeMemory;  // filled at its first use
        return;
    }
    if (iNameCacheDepth <= 0)
        return;
    if (--iNameCacheDepth == 0) {
        delete scopeMemory;
        scopeMemory = nullptr;
    }
}

void Object_IndexDrop(const Layer* layer)
{
    if (layer)
        Known().erase(layer);
    else
        Known().clear();
}

namespace {

// Every layer of the range brought up to date; with a scope open, what it
// remembers, first filled with everything there is.
ScopeMemory* CatchUp()
{
    const bool filling = scopeMemory && !scopeMemory->filled;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* layer = pLayer[s];
        if (!layer || layer->iNbObject <= 0)
            continue;
        LayerObjects& e = KnownObjects(layer);
        if (!filling)
            continue;
        for (const std::string& name : e.names)
            Remember(scopeMemory->names, scopeMemory->last, name);
        scopeMemory->maxId = std::max(scopeMemory->maxId, e.maxId);
    }
    if (filling)
        scopeMemory->filled = true;
    return scopeMemory;
}

// Whether an object of the layer range is called `given` (or was, while the
// scope is open), and the highest number after "base#" among their names.
void Look(const std::string& given, const std::string& base, bool* taken, int* max)
{
    if (ScopeMemory* memory = CatchUp()) {
        if (taken)
            *taken = memory->names.count(given) != 0;
        auto it = memory->last.find(base);
        if (it != memory->last.end())
            *max = std::max(*max, it->second);
        return;
    }
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* layer = pLayer[s];
        if (!layer || layer->iNbObject <= 0)
            continue;
        const LayerObjects& e = Known()[layer];
        if (taken && !*taken)
            *taken = e.names.count(given) != 0;
        auto it = e.last.find(base);
        if (it != e.last.end())
            *max = std::max(*max, it->second);
    }
}

}  // namespace

void Object_MakeUniqueName(char* name, int size)
{
    if (!name || size <= 0)
        return;
    int limit = std::min(size - 1, int(OBJECT_NAME_MAX));
    std::string given(name, strnlen(name, size_t(limit)));
    std::string base = given.substr(0, given.find('#'));
    // The number must survive the cut to 39 characters, or two long names
    // would come out equal: the base gives way instead.
    if (base.size() > size_t(kBaseMax))
        base.resize(size_t(kBaseMax));

    int max = 0;
    bool taken = false;
    Look(given, base, &taken, &max);
    if (!taken) {
        std::memcpy(name, given.c_str(), given.size() + 1);
        if (scopeMemory)
            Remember(scopeMemory->names, scopeMemory->last, given);
        return;
    }
    char digits[16];
    for (;;) {
        std::snprintf(digits, sizeof digits, "%03i", max + 1);
        size_t room = size_t(limit) - 1 - std::strlen(digits);
        if (base.size() <= room)
            break;
        base.resize(room);  // four digits and more: shorten and count again
        max = 0;
        Look(given, base, nullptr, &max);
    }
    std::string result = base + "#" + digits;
    std::memcpy(name, result.c_str(), result.size() + 1);
    if (scopeMemory)
        Remember(scopeMemory->names, scopeMemory->last, result);
}

int Object_GetNewId(void)
{
    if (ScopeMemory* memory = CatchUp())
        return memory->maxId + 1;
    int max = 0;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* layer = pLayer[s];
        if (layer && layer->iNbObject > 0)
            max = std::max(max, Known()[layer].maxId);
    }
    return max + 1;
}

// ---- creation ----------------------------------------------------------------------------

extern "C" Object* Object_Add(Layer* layer, const char* name, int32_t* nodes, int nbNode, int type, int noHierarchy)
{
    if (!nodes)
        nbNode = 0;
    // Plug-ins hand lists in: a node outside the layer would be read through
    // by every later copy and renumbering.
    bool inLayer = layer && nbNode >= 0;
    for (int i = 0; inLayer && i < nbNode; i++)
        inLayer = nodes[i] >= 0 && nodes[i] < layer->iNbNode;
    if (!inLayer) {
        if (nodes)
            ALLOCPTR(&nodes, 0, 0);
        return nullptr;
    }
    int id = Object_GetNewId();
    int count = layer->iNbObject;
    // Room for half as many again when the array is full, so that a reader
    // adding thousands of objects one by one does not copy them each time.
    const int64_t record = int64_t(sizeof(Object));
    const Object* before = layer->pObject;
    if (AllocPtr_Capacity(layer->pObject) < (count + 1) * record &&
        !Resize(&layer->pObject, count * record,
                std::max<int64_t>(count + 1, std::min<int64_t>(count + count / 2, INT_MAX / record)) * record)) {
        if (nodes)
            Resize(&nodes, int64_t(nbNode) * 4, 0);
        return nullptr;
    }
    NoteMoved(layer, before);
    Object* o = &layer->pObject[count];
    std::memset(o, 0, sizeof *o);
    o->iSize = OBJECT_RECORD_SIZE;
    std::snprintf(o->szName, sizeof o->szName, "%s", name ? name : "");
    Object_MakeUniqueName(o->szName, int(sizeof o->szName));
    o->pNode = nbNode ? nodes : nullptr;
    o->iNbNode = nbNode;
    if (!nbNode && nodes)
        ALLOCPTR(&nodes, 0, 0);
    o->iType = type;
    o->uFlags = OBJECT_ROOT;
    o->iId = id;
    layer->iNbObject = count + 1;
    if (noHierarchy != 1)
        Object_CalculHierarchy(layer, count);
    ResetNeeded(layer, noHierarchy == 1 ? 6 : 0xFFFF);
    return &layer->pObject[count];
}

int Object_FindByNodeSet(const int32_t* nodes, int nbNode, const Object* objects, int nbObject, int* index)
{
    std::vector<int32_t> want(nodes, nodes + std::max(nbNode, 0));
    std::sort(want.begin(), want.end());
    std::vector<int32_t> have;
    for (int i = 0; i < nbObject; i++) {
        if (objects[i].iNbNode != nbNode)
            continue;
        have.assign(objects[i].pNode, objects[i].pNode + nbNode);
        std::sort(have.begin(), have.end());
        if (have == want) {
            if (index)
                *index = i;
            return 1;
        }
    }
    return 0;
}

extern "C" Object* Object_CreateFromSelection(Layer* layer, const char* baseName, int noHierarchy, int ask)
{
    if (!layer || layer->iNbSelection <= 0 ||
        Object_FindByNodeSet(layer->pSelection, layer->iNbSelection, layer->pObject, layer->iNbObject, nullptr)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return nullptr;
    }
    if (ask == 1) {
        if (bAutoObject == 0)
            return nullptr;
        if (bAutoObject == 2 && Utils_MessageBox(LS(25880), LS(25190), MB_ICONQUESTION | MB_YESNO) != IDYES)
            return nullptr;
    }
    int32_t* nodes = nullptr;
    if (!ALLOCPTR(&nodes, 0, layer->iNbSelection * 4))
        return nullptr;
    std::memcpy(nodes, layer->pSelection, size_t(layer->iNbSelection) * 4);
    return Object_Add(layer, baseName, nodes, layer->iNbSelection, Object_TypeFromName(baseName), noHierarchy);
}

Object* Object_CreateInstant(int command)
{
    Layer* only = nullptr;
    int withSelection = 0;
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer[s] && pLayer[s]->iNbSelection > 0) {
            only = pLayer[s];
            withSelection++;
        }
    if (withSelection != 1 || (only->uFlags & LAYER_LOCKED_FOREVER)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return nullptr;
    }
    if (Undo_AddToUndo(only->iNum, 1, command, 1, UNDO_OBJECTS | UNDO_SELECTIONS, 1) == UNDO_REFUSED)
        return nullptr;
    return Object_CreateFromSelection(only, "OBJ", 0, 0);
}

int Object_CountOfType(const Layer* layer, const char* name)
{
    int code = Object_TypeFromName(name);
    if (!layer || code == 0)
        return 0;
    int n = 0;
    for (int i = 0; i < layer->iNbObject; i++)
        if ((layer->pObject[i].iType & code) == code)
            n++;
    return n;
}

void Object_ListInsertAfter(int32_t* count, int32_t** list, int existing, int value)
{
    std::vector<int32_t> values(*list, *list + *count);
    auto at = std::find(values.begin(), values.end(), existing);
    values.insert(at == values.end() ? values.end() : at + 1, value);
    SetIntList(list, count, values);
}

// ---- hierarchy ---------------------------------------------------------------------------

void Object_CalculHierarchy(Layer* layer, int index)
{
    if (!layer || index < 0 || index >= layer->iNbObject)
        return;
    int count = layer->iNbObject;
    Object* objects = layer->pObject;
    Object& o = objects[index];
    Resize(&o.pChild, int64_t(o.iNbChild) * 4, 0);
    o.iNbChild = 0;

    // Bit 1: node of O, bit 2: node of P.
    const size_t nbNode = size_t(std::max(layer->iNbNode, 0));
    std::vector<uint8_t>& work = NodeScratch(nbNode);
    auto valid = [&](int n) { return n >= 0 && size_t(n) < nbNode; };
    bool withNodes = false;
    for (int i = 0; i < o.iNbNode; i++)
        if (valid(o.pNode[i])) {
            work[size_t(o.pNode[i])] |= 1;
            withNodes = true;
        }
    std::vector<int32_t> contained, containers;  // ascending
    auto compare = [&](int p) {
        const Object& other = objects[p];
        for (int i = 0; i < other.iNbNode; i++)
            if (valid(other.pNode[i]))
                work[size_t(other.pNode[i])] |= 2;
        bool onlyO = false, onlyP = false;
        for (int i = 0; i < o.iNbNode && !onlyO; i++)
            onlyO = valid(o.pNode[i]) && work[size_t(o.pNode[i])] == 1;
        for (int i = 0; i < other.iNbNode && !onlyP; i++)
            onlyP = valid(other.pNode[i]) && work[size_t(other.pNode[i])] == 2;
        for (int i = 0; i < other.iNbNode; i++)
            if (valid(other.pNode[i]))
                work[size_t(other.pNode[i])] &= 1;
        if (onlyO && onlyP)
            return;
        if (onlyO)
            contained.push_back(p);
        else if (onlyP)
            containers.push_back(p);
    };
    // An object with nodes is disjoint from every regular object that holds
    // none of its nodes: only those that share one, and the odd ones, can be
    // related to it. An object without nodes is inside every other.
    if (withNodes) {
        const NodeHolders& held = HoldersOf(layer);
        std::vector<int32_t> candidates = held.odd;
        for (int i = 0; i < o.iNbNode; i++) {
            if (!valid(o.pNode[i]) || size_t(o.pNode[i]) >= held.head.size())
                continue;
            for (int32_t k = held.head[size_t(o.pNode[i])]; k >= 0; k = held.links[size_t(k)].second)
                candidates.push_back(held.links[size_t(k)].first);
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (int p : candidates)
            if (p != index && p < count)
                compare(p);
    } else {
        for (int p = 0; p < count; p++)
            if (p != index)
                compare(p);
    }
    for (int i = 0; i < o.iNbNode; i++)
        if (valid(o.pNode[i]))
            work[size_t(o.pNode[i])] = 0;

    // Its children: the objects inside it that are not inside another of them.
    std::vector<int32_t> inner;
    for (int c : contained)
        for (int i = 0; i < objects[c].iNbChild; i++) {
            int k = objects[c].pChild[i];
            if (k >= 0 && k < count)
                inner.push_back(k);
        }
    std::sort(inner.begin(), inner.end());
    std::vector<int32_t> children;
    for (int c : contained)
        if (!SortedHas(inner, c)) {
            children.push_back(c);
            objects[c].uFlags &= ~uint32_t(OBJECT_ROOT);
        }

    if (!containers.empty()) {
        o.uFlags &= ~uint32_t(OBJECT_ROOT);
        std::vector<int> direct;
        if (containers.size() == 1) {
            direct.assign(containers.begin(), containers.end());
        } else {
            for (int c : containers) {
                bool ancestor = false;
                for (int i = 0; i < objects[c].iNbChild && !ancestor; i++)
                    ancestor = SortedHas(containers, objects[c].pChild[i]);
                if (!ancestor)
                    direct.push_back(c);
            }
        }
        for (int p : direct) {
            Object& parent = objects[p];
            std::vector<int32_t> list;
            for (int i = 0; i < parent.iNbChild; i++) {
                int k = parent.pChild[i];
                if (!SortedHas(children, k))
                    list.push_back(k);
            }
            list.push_back(index);
            SetIntList(&parent.pChild, &parent.iNbChild, list);
        }
    } else {
        o.uFlags |= OBJECT_ROOT;
    }
    SetIntList(&o.pChild, &o.iNbChild, children);
}

extern "C" void Object_DeleteHierarchy(Layer* layer)
{
    auto clear = [](Layer* l) {
        for (int i = 0; i < l->iNbObject; i++) {
            Object& o = l->pObject[i];
            Resize(&o.pChild, int64_t(o.iNbChild) * 4, 0);
            o.iNbChild = 0;
            o.uFlags |= OBJECT_ROOT;
        }
    };
    if (layer) {
        clear(layer);
        return;
    }
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer[s])
            clear(pLayer[s]);
}

extern "C" void Object_RebuildHierarchy(Layer* layer, int quiet)
{
    std::vector<Layer*> scope;
    if (layer) {
        scope.push_back(layer);
    } else {
        for (int s = iFirstLayer; s <= iLastLayer; s++)
            if (pLayer[s])
                scope.push_back(pLayer[s]);
    }
    int total = 0;
    for (Layer* l : scope)
        total += l->iNbObject;
    bool progress = !quiet;
    if (progress) {
        const char* text = LS(26350);
        Model_Hooks().progressOpen(Utils_GetBoxOwner(), int(std::strlen(text)));
        Model_Hooks().progressText(text);
    }
    int placed = 0;
    for (Layer* l : scope) {
        int count = l->iNbObject;
        if (count == 0)
            continue;
        placed++;
        for (int k = 1; k < count; k++) {
            l->iNbObject = k + 1;
            Object_CalculHierarchy(l, k);
            placed++;
            if (!progress)
                continue;
            if (total > 0)
                Model_Hooks().progressPos(int(int64_t(placed) * 100 / total));
            if (placed % 10 == 0) {
                KillTime();
                if (Model_Hooks().progressCancelled()) {
                    l->iNbObject = count;
                    Model_Hooks().progressClose();
                    return;
                }
            }
        }
        l->iNbObject = count;
    }
    if (progress)
        Model_Hooks().progressClose();
}

// ---- deletion and renumbering --------------------------------------------------------

int Object_Delete(Layer* layer, int index)
{
    if (!layer || index < 0 || index >= layer->iNbObject)
        return 0;
    UnlinkFromHierarchy(layer, index);
    Object* objects = layer->pObject;
    FreeContents(&objects[index]);
    int last = layer->iNbObject - 1;
    if (index != last) {
        objects[index] = objects[last];
        for (int i = 0; i < last; i++) {
            Object& o = objects[i];
            for (int k = 0; k < o.iNbChild; k++)
                if (o.pChild[k] == last) {
                    o.pChild[k] = index;
                    break;
                }
        }
    }
    std::memset(&objects[last], 0, sizeof(Object));
    layer->iNbObject = last;
    Resize(&layer->pObject, int64_t(last + 1) * int64_t(sizeof(Object)), int64_t(last) * int64_t(sizeof(Object)));
    Object_IndexDrop(layer);  // the last object took the place of the one deleted
    ResetNeeded(layer, 0xFFFF);
    return 1;
}

int Object_FreeAll(Object** objects, int32_t* count)
{
    // Whose array it is is not known here: the layer that holds it, if any.
    for (auto it = Known().begin(); it != Known().end();)
        it = it->second.objects == *objects && *objects ? Known().erase(it) : std::next(it);
    if (*objects) {
        for (int i = 0; i < *count; i++)
            FreeContents(&(*objects)[i]);
        Resize(objects, int64_t(*count) * int64_t(sizeof(Object)), 0);
    }
    *objects = nullptr;
    *count = 0;
    return 1;
}

void Object_Truncate(Layer* layer, int count)
{
    if (!layer || count < 0 || count >= layer->iNbObject)
        return;
    Object_IndexDrop(layer);
    for (int i = count; i < layer->iNbObject; i++)
        FreeContents(&layer->pObject[i]);
    int before = layer->iNbObject;
    layer->iNbObject = count;
    Resize(&layer->pObject, int64_t(before) * int64_t(sizeof(Object)), int64_t(count) * int64_t(sizeof(Object)));
}

int Object_CopyAll(const Layer* layer, Object** copy)
{
    *copy = nullptr;
    int count = layer ? layer->iNbObject : 0;
    if (count <= 0)
        return 1;
    if (!Resize(copy, 0, int64_t(count) * int64_t(sizeof(Object))))
        return 0;
    Object* out = *copy;
    for (int i = 0; i < count; i++) {
        const Object& src = layer->pObject[i];
        Object& dst = out[i];
        dst = src;
        dst.pNode = nullptr;
        dst.pChild = nullptr;
        dst.pLiaison = nullptr;
        dst.pDataBase = nullptr;
        dst.iNbNode = dst.iNbChild = dst.iNbLiaison = 0;
        bool ok = true;
        if (src.iNbNode > 0 && (ok = Resize(&dst.pNode, 0, int64_t(src.iNbNode) * 4))) {
            std::memcpy(dst.pNode, src.pNode, size_t(src.iNbNode) * 4);
            dst.iNbNode = src.iNbNode;
        }
        if (ok && src.iNbChild > 0 && (ok = Resize(&dst.pChild, 0, int64_t(src.iNbChild) * 4))) {
            std::memcpy(dst.pChild, src.pChild, size_t(src.iNbChild) * 4);
            dst.iNbChild = src.iNbChild;
        }
        if (ok && src.iNbLiaison > 0 &&
            (ok = Resize(&dst.pLiaison, 0, int64_t(src.iNbLiaison) * int64_t(sizeof(Liaison))))) {
            std::memcpy(dst.pLiaison, src.pLiaison, size_t(src.iNbLiaison) * sizeof(Liaison));
            dst.iNbLiaison = src.iNbLiaison;
        }
        if (ok)
            ok = ObjectDataBase_Copy(src.pDataBase, &dst.pDataBase) != 0;
        if (!ok) {
            int32_t n = i + 1;
            Object_FreeAll(copy, &n);
            return 0;
        }
    }
    return 1;
}

int Object_RemapNodesWithin(Layer* layer, const int* newIndex, int nbOldNode, int index)
{
    if (!layer)
        return 1;
    auto mapped = [&](int32_t node) { return node >= 0 && node < nbOldNode ? newIndex[node] : INT_MAX; };
    int i = index < 0 ? 0 : index;
    while (i < layer->iNbObject) {
        Object& o = layer->pObject[i];
        for (int j = 0; j < o.iNbLiaison;) {
            Liaison& l = o.pLiaison[j];
            bool lost = false;
            for (int k = 0; k < 3; k++) {
                int to = mapped(l.iNode[k]);
                lost |= to == INT_MAX;
                l.iNode[k] = to;
            }
            if (!lost) {
                j++;
                continue;
            }
            o.pLiaison[j] = o.pLiaison[o.iNbLiaison - 1];
            o.iNbLiaison--;
            Resize(&o.pLiaison, int64_t(o.iNbLiaison + 1) * int64_t(sizeof(Liaison)),
                   int64_t(o.iNbLiaison) * int64_t(sizeof(Liaison)));
        }
        bool moved = false;
        for (int k = 0; k < o.iNbNode && !moved; k++)
            moved = mapped(o.pNode[k]) != o.pNode[k];
        bool deleted = false;
        if (moved) {
            std::vector<int32_t> kept;
            for (int k = 0; k < o.iNbNode; k++) {
                int to = mapped(o.pNode[k]);
                if (to != INT_MAX)
                    kept.push_back(to);
            }
            if (kept.empty()) {
                Object_Delete(layer, i);
                deleted = true;
            } else {
                SetIntList(&o.pNode, &o.iNbNode, kept);
            }
        }
        if (index >= 0)
            break;
        if (!deleted)
            i++;
    }
    Object_IndexDrop(layer);  // node lists changed in place
    return 1;
}

int Object_RemapNodes(Layer* layer, const int* newIndex, int index)
{
    return Object_RemapNodesWithin(layer, newIndex, INT_MAX, index);
}

void Object_RenumberNodes(Layer* layer, const int* newIndex) { Object_RemapNodes(layer, newIndex, -1); }

// ---- Bloc section ------------------------------------------------------------------------

namespace {

struct Written {
    std::vector<int32_t> position;  // object index -> index among written objects, -1 not written
    int count = 0;
};

Written WrittenObjects(Layer* layer, int selectionMode)
{
    Written w;
    w.position.assign(size_t(layer->iNbObject), -1);
    for (int i = 0; i < layer->iNbObject; i++)
        if (!selectionMode || (layer->pObject[i].uFlags & OBJECT_SELECTED))
            w.position[size_t(i)] = w.count++;
    return w;
}

int WrittenChildren(const Object& o, const Written& w)
{
    int n = 0;
    for (int k = 0; k < o.iNbChild; k++) {
        int c = o.pChild[k];
        if (c >= 0 && size_t(c) < w.position.size() && w.position[size_t(c)] >= 0)
            n++;
    }
    return n;
}

int WrittenJoints(const Object& o, const int* position, int nbNode)
{
    int n = 0;
    for (int k = 0; k < o.iNbLiaison; k++)
        if (JointWritten(o.pLiaison[k], position, nbNode))
            n++;
    return n;
}

int64_t ObjectBytes(const Object& o, const Written& w, const int* position, int nbNode)
{
    int64_t size = OBJECT_RECORD_SIZE + int64_t(o.iNbNode) * 4 + int64_t(WrittenChildren(o, w)) * 4 +
                   int64_t(WrittenJoints(o, position, nbNode)) * LIAISON_RECORD_SIZE;
    if (o.pDataBase)
        size += 4 + ObjectDataBase_GetSize(o.pDataBase);
    return size;
}

}  // namespace

int Object_CalculBlocSize(Layer* layer, int selectionMode, int withoutCount)
{
    int64_t size = withoutCount ? 0 : 4;
    if (!layer)
        return int(size);
    if (selectionMode) {
        if (layer->iNbSelection <= 0)
            return int(size);
        MarkBySelection(layer);
    }
    // The joint filter needs the position table, which the writer has and
    // this count does not: in selection mode every joint node must be
    // selected, which is what the table says.
    std::vector<int> position;
    if (selectionMode) {
        position.assign(size_t(std::max(layer->iNbNode, 0)), INT_MAX);
        for (int i = 0; i < layer->iNbSelection; i++)
            if (layer->pSelection[i] >= 0 && layer->pSelection[i] < layer->iNbNode)
                position[size_t(layer->pSelection[i])] = i;
    }
    Written w = WrittenObjects(layer, selectionMode);
    for (int i = 0; i < layer->iNbObject; i++)
        if (w.position[size_t(i)] >= 0)
            size += ObjectBytes(layer->pObject[i], w, selectionMode ? position.data() : nullptr, layer->iNbNode);
    return size > INT_MAX ? INT_MAX : int(size);
}

int Object_LayerToBloc(Layer* layer, BlocWriter* out, const int* position, int selectionMode)
{
    uint8_t* countMemory = out->MemoryMark();
    int64_t countFile = out->FileMark();
    if (!out->WriteInt32(0))
        return 0;
    if (selectionMode && layer->iNbSelection <= 0)
        return 1;
    if (!selectionMode)
        position = nullptr;
    Written w = WrittenObjects(layer, selectionMode);
    std::vector<uint8_t> hasWrittenParent(size_t(layer->iNbObject), 0);
    for (int i = 0; i < layer->iNbObject; i++)
        if (w.position[size_t(i)] >= 0)
            for (int k = 0; k < layer->pObject[i].iNbChild; k++) {
                int c = layer->pObject[i].pChild[k];
                if (c >= 0 && c < layer->iNbObject)
                    hasWrittenParent[size_t(c)] = 1;
            }

    uint8_t record[OBJECT_RECORD_SIZE];
    uint8_t joint[LIAISON_RECORD_SIZE] = {};
    for (int i = 0; i < layer->iNbObject; i++) {
        if (w.position[size_t(i)] < 0)
            continue;
        const Object& o = layer->pObject[i];
        uint32_t flags = o.uFlags;
        if (selectionMode && !hasWrittenParent[size_t(i)])
            flags |= OBJECT_ROOT;
        std::memset(record, 0, sizeof record);
        StoreInt32(record + 0, OBJECT_RECORD_SIZE);
        std::memcpy(record + 4, o.szName, 40);
        record[4 + 39] = 0;
        StoreInt32(record + 44, o.iId);
        StoreUInt32(record + 48, flags);
        StoreInt32(record + 52, o.iNbNode);
        StoreInt32(record + 60, WrittenChildren(o, w));
        StoreInt32(record + 68, o.iType);
        StoreInt32(record + 72, o.pDataBase ? 1 : 0);
        StoreInt32(record + 76, WrittenJoints(o, position, layer->iNbNode));
        if (!out->Write(record, sizeof record))
            return 0;
        for (int k = 0; k < o.iNbNode; k++)
            if (!out->WriteInt32(position ? position[o.pNode[k]] : o.pNode[k]))
                return 0;
        for (int k = 0; k < o.iNbChild; k++) {
            int c = o.pChild[k];
            if (c < 0 || c >= layer->iNbObject || w.position[size_t(c)] < 0)
                continue;
            if (!out->WriteInt32(selectionMode ? w.position[size_t(c)] : c))
                return 0;
        }
        if (o.pDataBase) {
            int size = ObjectDataBase_GetSize(o.pDataBase);
            if (!out->WriteInt32(size) || !out->Write(o.pDataBase, size_t(size)))
                return 0;
        }
        for (int k = 0; k < o.iNbLiaison; k++) {
            const Liaison& l = o.pLiaison[k];
            if (!JointWritten(l, position, layer->iNbNode))
                continue;
            StoreInt32(joint + 0, LIAISON_RECORD_SIZE);
            std::memcpy(joint + 4, l.szName, 44);
            joint[4 + 43] = 0;
            for (int n = 0; n < 3; n++)
                StoreInt32(joint + 48 + 4 * n, position ? position[l.iNode[n]] : l.iNode[n]);
            if (!out->Write(joint, sizeof joint))
                return 0;
        }
    }
    return out->PatchInt32(countMemory, countFile, w.count) ? 1 : 0;
}

int Object_CheckBloc(BlocReader* in, int nbNode)
{
    int32_t count;
    if (!in->ReadCount(&count, OBJECT_RECORD_SIZE))
        return 0;
    for (int i = 0; i < count; i++) {
        uint8_t record[OBJECT_RECORD_SIZE];
        if (!in->Read(record, sizeof record) || LoadInt32(record) != OBJECT_RECORD_SIZE)
            return 0;
        int32_t nodes = LoadInt32(record + 52);
        int32_t children = LoadInt32(record + 60);
        int32_t joints = LoadInt32(record + 76);
        if (nodes < 0 || size_t(nodes) > in->Left() / 4)
            return 0;
        for (int k = 0; k < nodes; k++) {
            int32_t n;
            in->ReadInt32(&n);
            if (n < 0 || n >= nbNode)
                return 0;
        }
        if (children < 0 || size_t(children) > in->Left() / 4)
            return 0;
        for (int k = 0; k < children; k++) {
            int32_t c;
            in->ReadInt32(&c);
            if (c < 0 || c >= count || c == i)
                return 0;
        }
        if (LoadInt32(record + 72) != 0) {
            int32_t size;
            if (!in->ReadInt32(&size) || size < 2 || size_t(size) > in->Left() ||
                !ObjectDataBase_Check(in->p, size_t(size)))
                return 0;
            in->Skip(size_t(size));
        }
        if (joints < 0 || size_t(joints) > in->Left() / LIAISON_RECORD_SIZE)
            return 0;
        for (int k = 0; k < joints; k++) {
            uint8_t joint[LIAISON_RECORD_SIZE] = {};
            in->Read(joint, sizeof joint);
            if (LoadInt32(joint) != LIAISON_RECORD_SIZE)
                return 0;
            for (int n = 0; n < 3; n++) {
                int32_t node = LoadInt32(joint + 48 + 4 * n);
                if (node < 0 || node >= nbNode)
                    return 0;
            }
        }
    }
    return 1;
}

int Object_BlocToLayer(Layer* layer, BlocReader* in, int nodeOffset, int uniqueNames)
{
    int32_t count;
    if (!in->ReadCount(&count, OBJECT_RECORD_SIZE))
        return 0;
    if (count == 0)
        return 1;
    int before = layer->iNbObject;
    const Object* moved = layer->pObject;
    if (!Resize(&layer->pObject, int64_t(before) * int64_t(sizeof(Object)),
                int64_t(before + count) * int64_t(sizeof(Object))))
        return 0;
    NoteMoved(layer, moved);
    for (int i = 0; i < count; i++) {
        Object& o = layer->pObject[before + i];
        std::memset(&o, 0, sizeof o);
        uint8_t record[OBJECT_RECORD_SIZE];
        in->Read(record, sizeof record);
        o.iSize = OBJECT_RECORD_SIZE;
        std::memcpy(o.szName, record + 4, 40);
        o.szName[39] = 0;
        o.iId = LoadInt32(record + 44);
        o.uFlags = LoadUInt32(record + 48);
        o.iType = LoadInt32(record + 68);
        int32_t nodes = LoadInt32(record + 52);
        int32_t children = LoadInt32(record + 60);
        int32_t joints = LoadInt32(record + 76);
        if (uniqueNames)
            Object_MakeUniqueName(o.szName, int(sizeof o.szName));
        bool ok = true;
        if (nodes > 0 && (ok = Resize(&o.pNode, 0, int64_t(nodes) * 4))) {
            o.iNbNode = nodes;
            for (int k = 0; k < nodes; k++) {
                in->ReadInt32(&o.pNode[k]);
                o.pNode[k] += nodeOffset;
            }
        }
        if (ok && children > 0 && (ok = Resize(&o.pChild, 0, int64_t(children) * 4))) {
            o.iNbChild = children;
            for (int k = 0; k < children; k++) {
                in->ReadInt32(&o.pChild[k]);
                o.pChild[k] += before;
            }
        }
        if (ok && LoadInt32(record + 72) != 0) {
            int32_t size;
            in->ReadInt32(&size);
            if ((ok = Resize(&o.pDataBase, 0, size)))
                in->Read(o.pDataBase, size_t(size));
        }
        if (ok && joints > 0 && (ok = Resize(&o.pLiaison, 0, int64_t(joints) * int64_t(sizeof(Liaison))))) {
            o.iNbLiaison = joints;
            for (int k = 0; k < joints; k++) {
                uint8_t joint[LIAISON_RECORD_SIZE] = {};
                in->Read(joint, sizeof joint);
                Liaison& l = o.pLiaison[k];
                l.iSize = LIAISON_RECORD_SIZE;
                std::memcpy(l.szName, joint + 4, 44);
                l.szName[43] = 0;
                for (int n = 0; n < 3; n++)
                    l.iNode[n] = LoadInt32(joint + 48 + 4 * n) + nodeOffset;
            }
        }
        if (!ok) {
            FreeContents(&o);
            return 0;
        }
        layer->iNbObject = before + i + 1;
    }
    ResetNeeded(layer, 0xFFFF);
    return 1;
}
