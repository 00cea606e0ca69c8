// The state-graph object factory's arrays and lists, and the animation manager's lookups.
#include "source/common/animation/animationmanager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"

namespace {

// The element count sits at the start of a class array's block; the elements follow at this offset,
// which keeps them aligned for every class.
constexpr size_t ARRAY_HEADER_SIZE = 16;

// Guards the indexing of mLists. The methods that take a category go through it and answer null, 0
// or false for a number outside the range.
bool IsCategory(int32_t category) { return category >= 0 && category < NUM_STATE_GRAPH_CATEGORIES; }

}  // namespace

// ---- The factory ----

cStateGraphObjectFactory::cStateGraphObjectFactory() {
    // Only these four categories get a list. The others stay at capacity 0, so AddToCategory
    // returns false for their objects without logging.
    const struct {
        int32_t mCategory;
        int32_t mCapacity;
    } lists[] = {{CATEGORY_ANIMSTATE, ANIMSTATE_LIST_CAPACITY},
                 {CATEGORY_VIEWPORT, VIEWPORT_LIST_CAPACITY},
                 {CATEGORY_TESTSTATE, TESTSTATE_LIST_CAPACITY},
                 {CATEGORY_ACTIONTREATMENT, ACTIONTREATMENT_LIST_CAPACITY}};
    for (const auto& list : lists) {
        tCategoryList& kept = mLists[list.mCategory];
        kept.mObjects = new (MAP_ANIMATION_STATEGRAPH, 0, MEM_PERM) cStateGraphObject*[list.mCapacity];
        // The capacity is set only once the array exists. After a failed allocation the category
        // looks like one without a list, and AddToCategory does not write through a null pointer.
        if (kept.mObjects != nullptr) kept.mCapacity = list.mCapacity;
    }
    // These two classes have room before any size directive is read. A later directive can still
    // replace their arrays, as long as no object has been taken from them.
    AllocateClassArray(CLASS_cViewportShape, DEFAULT_ARRAY_COUNT);
    AllocateClassArray(CLASS_cActionTreatment, DEFAULT_ARRAY_COUNT);
}

cStateGraphObjectFactory::~cStateGraphObjectFactory() {
    for (tCategoryList& list : mLists) {
        // The lists only borrow their objects. This frees the arrays of pointers; the objects
        // themselves live in the class arrays and are destroyed below.
        delete[] list.mObjects;
        list = tCategoryList{};
    }
    for (int32_t i = 0; i < NUM_STATE_GRAPH_CLASSES; ++i) FreeClassArray(mClasses[i], i);
}

void cStateGraphObjectFactory::FreeClassArray(tClassArray& array, int32_t classIndex) {
    if (array.mBlock == nullptr) return;
    // All mCount elements are destroyed, not just the mUsed ones, because the whole array was
    // constructed when it was allocated. This must come before the block is released, and the
    // release takes mBlock, since mElements points past the header.
    GetStateGraphClass(classIndex)->mDestroy(array.mElements, array.mCount);
    operator delete[](array.mBlock);
    // Gives this array's share back to the total that AllocateClassArray holds against
    // MAX_ANNOUNCED_OBJECTS.
    mAnnouncedObjects -= array.mCount;
    // With the pointers and counts cleared, a second call returns at once and CreateObject reports
    // that nothing was announced.
    array.mBlock = array.mElements = nullptr;
    array.mCount = array.mUsed = 0;
}

int32_t cStateGraphObjectFactory::ClassIndexFromName(const char* text, int32_t length) {
    // Every class name begins with "c", and the texts must match: most words of a file are property
    // names, which this turns away before hashing them.
    if (text == nullptr || length <= 0 || (text[0] != 'c' && text[0] != 'C')) return -1;
    return ClassIndexFromName(text, length, HashName(text, length));
}

int32_t cStateGraphObjectFactory::ClassIndexFromName(const char* text, int32_t length, uint32_t hash) {
    if (text == nullptr || length <= 0) return -1;
    for (int32_t i = 0; i < NUM_STATE_GRAPH_CLASSES; ++i) {
        const tStateGraphClass& entry = *GetStateGraphClass(i);
        // The hash is compared first, so the text is compared only on a hash match; the text
        // comparison then rules out another word that happens to share the hash.
        if (entry.mNameHash == hash && CompareTextNoCase(text, entry.mName, length) == 0) return i;
    }
    return -1;
}

bool cStateGraphObjectFactory::IsStateGraphClassName(const char* text, int32_t length, uint32_t hash) {
    return ClassIndexFromName(text, length, hash) >= 0;
}

bool cStateGraphObjectFactory::AllocateClassArray(int32_t classIndex, int32_t count) {
    const tStateGraphClass* entry = GetStateGraphClass(classIndex);
    if (entry == nullptr) return false;
    tClassArray& array = mClasses[classIndex];
    if (count < 1 || count > MAX_CLASS_ARRAY_COUNT) {
        dbLog("[ANIM] A size directive for %s announces %d objects; 1 to %d are allowed\n", entry->mName, count,
              MAX_CLASS_ARRAY_COUNT);
        return false;
    }
    // The objects made so far stay where they are: other objects and the registry point at them.
    if (array.mUsed > 0) {
        dbLog("[ANIM] A size directive for %s comes after %d of its objects were made\n", entry->mName, array.mUsed);
        return false;
    }
    // The class's present array is about to be replaced, so its count is taken out before the new
    // one is added. With 100 objects announced in all, 20 of them for this class, a request for 50
    // gives 100 - 20 + 50 = 130.
    const int64_t announced = mAnnouncedObjects - array.mCount + count;
    if (announced > MAX_ANNOUNCED_OBJECTS) {
        dbLog("[ANIM] A size directive for %s would make %lld objects in all; at most %lld are allowed\n", entry->mName,
              static_cast<long long>(announced), static_cast<long long>(MAX_ANNOUNCED_OBJECTS));
        return false;
    }
    // The count is widened to 64 bits before the multiplication, so the product cannot wrap at 32
    // bits. Ten objects of 200 bytes need 16 + 2000 = 2016 bytes.
    const uint64_t bytes = ARRAY_HEADER_SIZE + static_cast<uint64_t>(count) * entry->mObjectSize;
    void* block = new (MAP_ANIMATION_STATEGRAPH, 0, MEM_PERM, 16) uint8_t[static_cast<size_t>(bytes)];
    if (block == nullptr) {
        dbLog("[ANIM] No memory for %d objects of %s\n", count, entry->mName);
        return false;
    }
    // The old array goes only after the new block has been obtained, so every refusal above leaves
    // the class with the array it had. For a moment both blocks are held, which the memory map has
    // to have room for.
    FreeClassArray(array, classIndex);
    const int32_t stored = count;
    std::memcpy(block, &stored, sizeof(stored));
    array.mBlock = block;
    array.mElements = static_cast<uint8_t*>(block) + ARRAY_HEADER_SIZE;
    array.mCount = count;
    array.mUsed = 0;
    mAnnouncedObjects += count;
    // Every element is constructed here in one go; CreateObject later only hands them out.
    entry->mConstruct(array.mElements, count, classIndex);
    return true;
}

cStateGraphObject* cStateGraphObjectFactory::CreateObject(int32_t classIndex) {
    const tStateGraphClass* entry = GetStateGraphClass(classIndex);
    if (entry == nullptr) return nullptr;
    tClassArray& array = mClasses[classIndex];
    // This also covers a class without an array, where both counts are 0; the two cases differ
    // only in what is logged.
    if (array.mUsed >= array.mCount) {
        if (array.mCount == 0) {
            dbLog("[ANIM] No objects of %s were announced: a size directive must come before the first\n",
                  entry->mName);
        } else {
            dbLog("[ANIM] The array of %s is full: the file announced %d objects\n", entry->mName, array.mCount);
        }
        return nullptr;
    }
    // Nothing is allocated here: the next constructed element is handed out and mUsed moves on.
    // Single objects are never given back, and AllocateClassArray refuses to replace an array in
    // use, so the pointer stays valid until the factory is destroyed.
    return entry->mObject(array.mElements, array.mUsed++);
}

cStateGraphObject* cStateGraphObjectFactory::CreateObject(const char* className, int32_t length) {
    // An unknown name arrives as -1, and the null check on the class entry turns it into a null
    // result.
    return CreateObject(ClassIndexFromName(className, length));
}

bool cStateGraphObjectFactory::AddToCategory(cStateGraphObject* object) {
    if (object == nullptr) return false;
    const int32_t category = object->GetCategory();
    if (!IsCategory(category)) return false;
    tCategoryList& list = mLists[category];
    if (list.mCount < list.mCapacity) {
        // Objects are kept in the order they were added and duplicates are not looked for. The
        // searches below run from the front, so of two equal objects the one added first is found.
        list.mObjects[list.mCount++] = object;
        return true;
    }
    // Categories without a list keep nothing by design; a full list is worth one line per class.
    if (list.mCapacity > 0 && object->mClassIndex >= 0 && object->mClassIndex < NUM_STATE_GRAPH_CLASSES) {
        tClassArray& array = mClasses[object->mClassIndex];
        if (!array.mListFullLogged) {
            array.mListFullLogged = true;
            dbLog("[ANIM] The %s list is full (%d): further top-level %s objects are not kept in it\n",
                  STATE_GRAPH_CATEGORY_NAMES[category], list.mCapacity, GetStateGraphClassName(object->mClassIndex));
        }
    }
    return false;
}

cStateGraphObject* cStateGraphObjectFactory::FindObjectByName(int32_t category, const char* text,
                                                              int32_t length) const {
    if (!IsCategory(category) || text == nullptr || length <= 0) return nullptr;
    // The length bounds the text, so it need not end in a zero and may point into the middle of a
    // larger buffer.
    const uint32_t hash = HashName(text, length);
    const tCategoryList& list = mLists[category];
    for (int32_t i = 0; i < list.mCount; ++i) {
        cStateGraphObject* object = list.mObjects[i];
        // For a named object mNameOrNumber has to hold the hash of its name, or this search passes
        // it over. The hash only narrows the field: the length and the exact bytes, case included,
        // decide below.
        if (!object->HasName() || object->mNameOrNumber != hash) continue;
        const char* name = object->GetName();
        if (name != nullptr && std::strlen(name) == static_cast<size_t>(length) &&
            std::memcmp(name, text, static_cast<size_t>(length)) == 0)
            return object;
    }
    return nullptr;
}

cStateGraphObject* cStateGraphObjectFactory::FindObjectById(int32_t category, uint32_t number) const {
    if (!IsCategory(category)) return nullptr;
    const tCategoryList& list = mLists[category];
    for (int32_t i = 0; i < list.mCount; ++i)
        if (list.mObjects[i]->mNameOrNumber == number) return list.mObjects[i];
    return nullptr;
}

cStateGraphObject* cStateGraphObjectFactory::FindObjectByNameText(int32_t category, const char* text) const {
    if (!IsCategory(category) || text == nullptr) return nullptr;
    const tCategoryList& list = mLists[category];
    for (int32_t i = 0; i < list.mCount; ++i) {
        cStateGraphObject* object = list.mObjects[i];
        // Unlike FindObjectByName this compares the text alone, so it doesn't depend on
        // mNameOrNumber holding the hash. The text must end in a zero.
        const char* name = object->HasName() ? object->GetName() : nullptr;
        if (name != nullptr && std::strcmp(name, text) == 0) return object;
    }
    return nullptr;
}

int32_t cStateGraphObjectFactory::CopyCategorySorted(int32_t category, cStateGraphObject** destination,
                                                     int32_t capacity) const {
    if (!IsCategory(category) || destination == nullptr || capacity <= 0) return 0;
    const tCategoryList& list = mLists[category];
    // The list is cut to the capacity before it is sorted. With the numbers 5, 3, 1 and room for
    // two, the result is 3, 5: the first two added, in order, not the two lowest.
    const int32_t count = std::min(list.mCount, capacity);
    std::copy(list.mObjects, list.mObjects + count, destination);
    // The sort is stable, so objects with equal numbers keep the order they were added in. Only
    // the copy is sorted; the indices used by GetCategoryObject stay as they are.
    std::stable_sort(destination, destination + count, [](const cStateGraphObject* a, const cStateGraphObject* b) {
        return a->mNameOrNumber < b->mNameOrNumber;
    });
    return count;
}

int32_t cStateGraphObjectFactory::AppendChild(cStateGraphObject* firstChild, cStateGraphObject* object) {
    if (firstChild == nullptr || object == nullptr) return 0;
    int32_t walked = 0;
    cStateGraphObject* last = firstChild;
    // Counts the links followed to reach the last sibling, not the children. Appending D to A, B,
    // C returns 2, and appending to a lone first child returns 0.
    for (; last->mNextSibling != nullptr; ++walked) last = last->mNextSibling;
    // An object that is already last would otherwise point at itself, and every later walk over
    // the siblings would never end. Only the last place is compared, so an object linked further
    // up the chain must not be passed.
    if (last != object) last->mNextSibling = object;
    return walked;
}

int32_t cStateGraphObjectFactory::GetCategoryCount(int32_t category) const {
    return IsCategory(category) ? mLists[category].mCount : 0;
}

int32_t cStateGraphObjectFactory::GetCategoryCapacity(int32_t category) const {
    return IsCategory(category) ? mLists[category].mCapacity : 0;
}

cStateGraphObject* cStateGraphObjectFactory::GetCategoryObject(int32_t category, int32_t index) const {
    // The bound is the count, not the capacity, because the slots past the count have never been
    // filled.
    if (!IsCategory(category) || index < 0 || index >= mLists[category].mCount) return nullptr;
    return mLists[category].mObjects[index];
}

int32_t cStateGraphObjectFactory::GetClassArrayCount(int32_t classIndex) const {
    return GetStateGraphClass(classIndex) != nullptr ? mClasses[classIndex].mCount : 0;
}

int32_t cStateGraphObjectFactory::GetClassUsedCount(int32_t classIndex) const {
    return GetStateGraphClass(classIndex) != nullptr ? mClasses[classIndex].mUsed : 0;
}

cStateGraphObject* cStateGraphObjectFactory::GetClassObject(int32_t classIndex, int32_t index) const {
    const tStateGraphClass* entry = GetStateGraphClass(classIndex);
    // Elements from mUsed up to mCount are constructed but not yet handed out, so they are not
    // given to callers here.
    if (entry == nullptr || index < 0 || index >= mClasses[classIndex].mUsed) return nullptr;
    return entry->mObject(mClasses[classIndex].mElements, index);
}

int64_t cStateGraphObjectFactory::GetObjectCount() const {
    int64_t count = 0;
    // Adds up the objects handed out, whereas mAnnouncedObjects adds up those constructed.
    for (const tClassArray& array : mClasses) count += array.mUsed;
    return count;
}

// ---- The manager ----

// The transition table and the sixteen downloadable state-graph managers join the manager with the
// state factory and the downloadable state graphs.
cAnimationManager::cAnimationManager() = default;

cAnimationManager* cAnimationManager::Create() {
    // A second call doesn't return the existing manager. Null means either that one already exists
    // or that the allocation failed.
    if (mInstance != nullptr) return nullptr;
    mInstance = new (MAP_ANIMATION_STATEGRAPH, 0, MEM_PERM, 16) cAnimationManager;
    return mInstance;
}

void cAnimationManager::Destroy() {
    delete mInstance;
    // Clearing the pointer lets Create make a new manager and makes a second Destroy harmless, as
    // deleting null does nothing.
    mInstance = nullptr;
}

cStateGraphObject* cAnimationManager::GetStateNode(int32_t state) const {
    const tAnimStateId id(state);
    // The number is wrapped in tAnimStateId first, and the table is indexed only when the id is
    // not none. The result can still be null, for a state that FillStateNodes found no object for.
    return id.IsNone() ? nullptr : mStateNodes[id.Get()];
}

int32_t cAnimationManager::GetStateNodeCount() const {
    return static_cast<int32_t>(
        std::count_if(mStateNodes, mStateNodes + ANIMSTATE_MAX, [](const cStateGraphObject* node) { return node; }));
}

cAnimStateBlender* cAnimationManager::FindBlender(int32_t from, int32_t to) {
    const cStateGraphObject* node = GetStateNode(from);
    // The result is never null: a state without a node at either end, or a pair without a blender
    // of its own, gets the default one.
    if (node == nullptr || GetStateNode(to) == nullptr) return &mDefaultBlender;
    for (cStateGraphObject* child = node->mFirstChild; child != nullptr; child = child->mNextSibling) {
        // Children of different categories share one sibling chain, so the cast below is valid
        // only after this check. If several blenders lead to the same state, the first in the
        // chain wins.
        if (child->GetCategory() != CATEGORY_BLENDER) continue;
        cAnimStateBlender* blender = static_cast<cAnimStateBlender*>(child);
        if (blender->mDest == to) return blender;
    }
    return &mDefaultBlender;
}

tTransitionerList cAnimationManager::GetTransitioners(int32_t state, int32_t next) {
    tTransitionerList list;
    // Only the state being left needs a node. A next state without one simply has to match mDest,
    // unlike in FindBlender, where both ends need a node.
    if (const cStateGraphObject* node = GetStateNode(state)) {
        for (cStateGraphObject* child = node->mFirstChild; child != nullptr; child = child->mNextSibling) {
            if (child->GetCategory() != CATEGORY_TRANSITIONER) continue;
            cAnimStateTransitioner* transitioner = static_cast<cAnimStateTransitioner*>(child);
            if (transitioner->mDest != next) continue;
            list.mTransitioners[list.mCount++] = transitioner;
            // Leaving as soon as the last slot is filled keeps the next write inside the array;
            // further matching transitioners are left out.
            if (list.mCount == tTransitionerList::MAX_TRANSITIONERS) break;
        }
    }
    // The list returned is never empty, so a caller can use its first entry without looking at the
    // count.
    if (list.mCount == 0) {
        list.mTransitioners[0] = &mDefaultTransitioner;
        list.mCount = 1;
    }
    return list;
}

void cAnimationManager::FillStateNodes(const char* path) {
    // Cleared first, so that a repeated call keeps no nodes from the earlier fill and doesn't
    // report every state as defined twice.
    std::fill(mStateNodes, mStateNodes + ANIMSTATE_MAX, nullptr);
    const int32_t count = GetCategoryCount(CATEGORY_ANIMSTATE);
    for (int32_t i = 0; i < count; ++i) {
        cStateGraphObject* state = GetCategoryObject(CATEGORY_ANIMSTATE, i);
        const int32_t number = static_cast<int32_t>(state->mNameOrNumber);
        // Each state goes to the entry of its own number, so a gap or a stray number moves no other.
        if (!IsAnimStateId(number)) {
            dbLog("[ANIM] %s: state number %d is not a state (0 to %d); it has no node\n", path, number,
                  ANIMSTATE_MAX - 1);
        } else if (mStateNodes[number] != nullptr) {
            dbLog("[ANIM] %s: state %d %s is defined twice; the first stays its node\n", path, number,
                  ANIMSTATE_NAMES[number]);
        } else {
            // The order of the list settles duplicates. With the states 0, 1, 1, 3 the first 1
            // becomes the node, the second is only logged, entry 2 stays null, and 2 is then
            // reported as the first missing state.
            mStateNodes[number] = state;
        }
    }
    const int32_t missing = ANIMSTATE_MAX - GetStateNodeCount();
    if (missing == 0) return;
    // At least one entry is null at this point, so the search cannot run to the end and
    // firstMissing is a valid index into ANIMSTATE_NAMES.
    cStateGraphObject* const* first = std::find(mStateNodes, mStateNodes + ANIMSTATE_MAX, nullptr);
    const int32_t firstMissing = static_cast<int32_t>(first - mStateNodes);
    dbLog("[ANIM] %s: %d states have no node, the first of them %d %s\n", path, missing, firstMissing,
          ANIMSTATE_NAMES[firstMissing]);
}
