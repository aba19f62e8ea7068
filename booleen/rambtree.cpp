// The ordered tree with float keys: an in-memory B+tree of (key, value)
// entries with equal keys kept in insertion order, and one cursor per tree
// so that "first, then delete it" costs a constant step on the leaf. The
// engine's priority queues (box merges, facet pairs, corners) are these.
#include <cstring>

#include "booleen/engine.h"

namespace {

constexpr int kSlots = 16;  // slot 0 is the header

struct RamNode {
    int16_t count;  // slots in use, slot 0 included
    int16_t level;  // 0 for a leaf
    RamNode* link;  // leaf: next leaf; inner: leftmost child
    RamNode* parent;
    float key[kSlots];  // key[1..count-1]
    union Word {
        int32_t value;
        RamNode* child;
    } word[kSlots];
};

RamNode* NewNode(int level)
{
    RamNode* n = nullptr;
    if (!AllocPtr2_(&n, 0, int(sizeof(RamNode)), __FILE__, __LINE__))
        return nullptr;
    n->count = 1;
    n->level = static_cast<int16_t>(level);
    return n;
}

void FreeNode(RamNode* n) { AllocPtr2_(&n, 0, 0, __FILE__, __LINE__); }

RamNode* ChildAt(const RamNode* n, int slot) { return slot == 0 ? n->link : n->word[slot].child; }

int SlotOfChild(const RamNode* parent, const RamNode* child)
{
    if (parent->link == child)
        return 0;
    for (int i = 1; i < parent->count; i++)
        if (parent->word[i].child == child)
            return i;
    return -1;
}

}  // namespace

struct RamBTree {
    RamNode* cursorLeaf;  // null: the cursor is on no position of this tree
    int cursorSlot;
    RamNode* root;
};

namespace {

// Last slot whose key is at most x (below: strictly below), 0 when none.
int SearchNode(const RamNode* n, float x, bool below)
{
    int lo = 1, hi = n->count - 1, found = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const bool take = below ? n->key[mid] < x : n->key[mid] <= x;
        if (take) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

RamNode* SearchLeaf(const RamBTree* t, float x, bool below, int* slot)
{
    RamNode* n = t->root;
    while (n && n->level > 0)
        n = ChildAt(n, SearchNode(n, x, below));
    *slot = n ? SearchNode(n, x, below) : 0;
    return n;
}

// The first key under a node.
float FirstKey(const RamNode* n)
{
    while (n->level > 0)
        n = n->link;
    return n->key[1];
}

// After the first entry of `node` changed: the separator that names it in
// the nearest ancestor where it is not the leftmost child.
void SetSeparator(RamNode* node)
{
    if (node->count <= 1)
        return;
    const float first = node->level == 0 ? node->key[1] : FirstKey(node);
    for (RamNode* child = node; child->parent; child = child->parent) {
        const int s = SlotOfChild(child->parent, child);
        if (s > 0) {
            child->parent->key[s] = first;
            return;
        }
    }
}

// Inserts (key, word) at position pos (1-based slot) of node, splitting as needed.
bool InsertAt(RamBTree* t, RamNode* node, int pos, float key, RamNode::Word word)
{
    if (node->count < kSlots) {
        for (int i = node->count; i > pos; i--) {
            node->key[i] = node->key[i - 1];
            node->word[i] = node->word[i - 1];
        }
        node->key[pos] = key;
        node->word[pos] = word;
        node->count++;
        if (node->level > 0)
            word.child->parent = node;
        return true;
    }
    // Split: gather the 16 entries, keep the lower half here.
    float keys[kSlots];
    RamNode::Word words[kSlots];
    int k = 0;
    for (int i = 1; i < node->count; i++) {
        if (i == pos) {
            keys[k] = key;
            words[k++] = word;
        }
        keys[k] = node->key[i];
        words[k++] = node->word[i];
    }
    if (pos == node->count) {
        keys[k] = key;
        words[k++] = word;
    }
    RamNode* right = NewNode(node->level);
    if (!right)
        return false;
    const int keep = k / 2;
    node->count = 1;
    for (int i = 0; i < keep; i++) {
        node->key[node->count] = keys[i];
        node->word[node->count++] = words[i];
        if (node->level > 0)
            words[i].child->parent = node;
    }
    float upKey = keys[keep];
    int from = keep;
    if (node->level == 0) {
        right->link = node->link;
        node->link = right;
    } else {
        right->link = words[keep].child;
        right->link->parent = right;
        from = keep + 1;
    }
    for (int i = from; i < k; i++) {
        right->key[right->count] = keys[i];
        right->word[right->count++] = words[i];
        if (right->level > 0)
            words[i].child->parent = right;
    }
    RamNode::Word up;
    up.child = right;
    if (!node->parent) {
        RamNode* root = NewNode(node->level + 1);
        if (!root)
            return false;
        root->link = node;
        node->parent = root;
        root->key[1] = upKey;
        root->word[1] = up;
        root->count = 2;
        right->parent = root;
        t->root = root;
        return true;
    }
    right->parent = node->parent;
    const int s = SlotOfChild(node->parent, node);
    return InsertAt(t, node->parent, s + 1, upKey, up);
}

// The leaf before this one, through the ancestors.
RamNode* PreviousLeaf(RamNode* leaf)
{
    RamNode* child = leaf;
    while (child->parent) {
        const int s = SlotOfChild(child->parent, child);
        if (s > 0) {
            RamNode* n = ChildAt(child->parent, s - 1);
            while (n->level > 0)
                n = n->count > 1 ? n->word[n->count - 1].child : n->link;
            return n;
        }
        child = child->parent;
    }
    return nullptr;
}

// Takes an emptied node out of its parent, and empties upwards.
void DeleteUpperData(RamBTree* t, RamNode* node)
{
    RamNode* parent = node->parent;
    FreeNode(node);
    if (!parent) {
        t->root = nullptr;
        return;
    }
    const int s = SlotOfChild(parent, node);
    if (s < 0) {
        MessageBox(GetFocus(), "erreur dans DeleteUpperData",
                   "Bool\xE9"
                   "en",
                   MB_OK);
        return;
    }
    if (s == 0) {
        if (parent->count == 1) {
            DeleteUpperData(t, parent);
            return;
        }
        parent->link = parent->word[1].child;
        for (int i = 1; i < parent->count - 1; i++) {
            parent->key[i] = parent->key[i + 1];
            parent->word[i] = parent->word[i + 1];
        }
        parent->count--;
        SetSeparator(parent);
    } else {
        for (int i = s; i < parent->count - 1; i++) {
            parent->key[i] = parent->key[i + 1];
            parent->word[i] = parent->word[i + 1];
        }
        parent->count--;
    }
    // A root left with a single child gives way to it.
    while (t->root && t->root->level > 0 && t->root->count == 1) {
        RamNode* old = t->root;
        t->root = old->link;
        t->root->parent = nullptr;
        FreeNode(old);
    }
}

void FreeSubtree(RamNode* n)
{
    // Depth is bounded by the tree's height (a handful of levels).
    if (n->level > 0) {
        FreeSubtree(n->link);
        for (int i = 1; i < n->count; i++)
            FreeSubtree(n->word[i].child);
    }
    FreeNode(n);
}

bool ReadCursor(const RamBTree* t, float* key, int32_t* value)
{
    if (!t->cursorLeaf)
        return false;
    *key = t->cursorLeaf->key[t->cursorSlot];
    *value = t->cursorLeaf->word[t->cursorSlot].value;
    return true;
}

// Moves the cursor one entry on; false at the end.
bool Advance(RamBTree* t)
{
    RamNode* leaf = t->cursorLeaf;
    int slot = t->cursorSlot + 1;
    while (leaf && slot >= leaf->count) {
        leaf = leaf->link;
        slot = 1;
    }
    t->cursorLeaf = leaf;
    t->cursorSlot = slot;
    return leaf != nullptr;
}

}  // namespace

RamBTree* RamBTree_New(void)
{
    RamBTree* t = nullptr;
    if (!AllocPtr2_(&t, 0, int(sizeof(RamBTree)), __FILE__, __LINE__))
        return nullptr;
    return t;
}

void RamBTree_Free(RamBTree** tree)
{
    if (!tree || !*tree)
        return;
    if ((*tree)->root)
        FreeSubtree((*tree)->root);
    AllocPtr2_(tree, 0, 0, __FILE__, __LINE__);
    *tree = nullptr;
}

int RamBTree_IsEmpty(const RamBTree* tree) { return !tree || !tree->root; }

int RamBTree_Insert(float key, int32_t value, RamBTree* tree)
{
    if (!tree)
        return 0;
    tree->cursorLeaf = nullptr;
    RamNode::Word w;
    w.value = value;
    if (!tree->root) {
        RamNode* leaf = NewNode(0);
        if (!leaf)
            return 0;
        leaf->key[1] = key;
        leaf->word[1] = w;
        leaf->count = 2;
        tree->root = leaf;
        return 1;
    }
    int slot;
    RamNode* leaf = SearchLeaf(tree, key, false, &slot);
    return InsertAt(tree, leaf, slot + 1, key, w) ? 1 : 0;
}

int RamBTree_First(float* key, int32_t* value, RamBTree* tree)
{
    if (!tree || !tree->root) {
        if (tree)
            tree->cursorLeaf = nullptr;
        return 0;
    }
    RamNode* n = tree->root;
    while (n->level > 0)
        n = n->link;
    tree->cursorLeaf = n;
    tree->cursorSlot = 1;
    return ReadCursor(tree, key, value) ? 1 : 0;
}

int RamBTree_Next(float* key, int32_t* value, RamBTree* tree)
{
    if (!tree || !tree->root)
        return 0;
    if (!tree->cursorLeaf) {
        int slot;
        RamNode* leaf = SearchLeaf(tree, *key, false, &slot);
        if (slot == 0) {
            // Nothing at most key: the first entry is the next one.
            tree->cursorLeaf = leaf;
            tree->cursorSlot = 1;
            return ReadCursor(tree, key, value) ? 1 : 0;
        }
        tree->cursorLeaf = leaf;
        tree->cursorSlot = slot;
    }
    if (!Advance(tree))
        return 0;
    return ReadCursor(tree, key, value) ? 1 : 0;
}

int RamBTree_Find(float key, int32_t* value, RamBTree* tree)
{
    if (!tree || !tree->root)
        return 0;
    int slot;
    RamNode* leaf = SearchLeaf(tree, key, true, &slot);
    tree->cursorLeaf = leaf;
    tree->cursorSlot = slot;
    if (slot == 0) {
        tree->cursorSlot = 1;
    } else if (!Advance(tree)) {
        tree->cursorLeaf = nullptr;
        return 0;
    }
    if (!(tree->cursorLeaf->key[tree->cursorSlot] == key)) {
        tree->cursorLeaf = nullptr;
        return 0;
    }
    *value = tree->cursorLeaf->word[tree->cursorSlot].value;
    return 1;
}

int RamBTree_Delete(float* key, int32_t* value, RamBTree* tree)
{
    if (!tree || !tree->root)
        return 0;
    if (!tree->cursorLeaf) {
        int32_t ignored;
        if (!RamBTree_Find(*key, &ignored, tree))
            return 0;
    }
    RamNode* leaf = tree->cursorLeaf;
    const int slot = tree->cursorSlot;
    if (leaf->count > 2) {
        for (int i = slot; i < leaf->count - 1; i++) {
            leaf->key[i] = leaf->key[i + 1];
            leaf->word[i] = leaf->word[i + 1];
        }
        leaf->count--;
        if (slot == 1)
            SetSeparator(leaf);
        if (slot >= leaf->count) {
            tree->cursorLeaf = leaf->link;
            tree->cursorSlot = 1;
        }
    } else {
        RamNode* previous = PreviousLeaf(leaf);
        RamNode* next = leaf->link;
        if (previous)
            previous->link = next;
        DeleteUpperData(tree, leaf);
        tree->cursorLeaf = next;
        tree->cursorSlot = 1;
    }
    if (!ReadCursor(tree, key, value))
        return 0;
    return 1;
}
