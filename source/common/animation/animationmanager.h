// The animation manager: the one owner of the state graph for the whole run. It holds every
// state-graph object read from the state-graph files (one array per class, made once from the size
// the file announces), the category lists through which objects are found by name or number, the
// table of the 891 states' nodes and the default transitioner and blender. Nothing is unloaded.
#pragma once

#include <cstdint>

#include "source/common/animation/animstatefactory.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/animation/dlcstategraphmanager.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/stategraphobjects.h"

// The class arrays, their use counts and the category lists.
class cStateGraphObjectFactory {
public:
    // A size directive announces 1 to this many objects for a class ...
    static constexpr int32_t MAX_CLASS_ARRAY_COUNT = 65536;
    // ... and the arrays of all classes together hold at most this many.
    static constexpr int64_t MAX_ANNOUNCED_OBJECTS = 262144;
    static constexpr int32_t DEFAULT_ARRAY_COUNT = 20;  // viewport shapes and action treatments
    static constexpr int32_t ANIMSTATE_LIST_CAPACITY = 915;
    static constexpr int32_t VIEWPORT_LIST_CAPACITY = 50;
    static constexpr int32_t TESTSTATE_LIST_CAPACITY = 5;
    static constexpr int32_t ACTIONTREATMENT_LIST_CAPACITY = 20;

    cStateGraphObjectFactory();
    ~cStateGraphObjectFactory();
    cStateGraphObjectFactory(const cStateGraphObjectFactory&) = delete;
    cStateGraphObjectFactory& operator=(const cStateGraphObjectFactory&) = delete;

    // The first class, in index order, whose name hash equals the hash and whose name equals the text
    // over its length without regard to case; -1 for none. Without a hash it is HashName of the text.
    static int32_t ClassIndexFromName(const char* text, int32_t length);
    static int32_t ClassIndexFromName(const char* text, int32_t length, uint32_t hash);
    static bool IsStateGraphClassName(const char* text, int32_t length, uint32_t hash);

    // Makes the class's array of count (1 to MAX_CLASS_ARRAY_COUNT) objects. Refused, logged, while
    // the class has used objects (their places must not move), beyond the bounds or when the memory
    // cannot be had; an unused array is replaced.
    bool AllocateClassArray(int32_t classIndex, int32_t count);
    // The next free object of the class's array, counted; null, logged, when the array is full or the
    // class has none.
    cStateGraphObject* CreateObject(int32_t classIndex);
    cStateGraphObject* CreateObject(const char* className, int32_t length);
    // Appends a top-level object to the list of the category it reports; false when the category keeps
    // no list or its list is full (logged once per class).
    bool AddToCategory(cStateGraphObject* object);
    // The first listed object that keeps its name and is named exactly this (case kept), or null.
    cStateGraphObject* FindObjectByName(int32_t category, const char* text, int32_t length) const;
    // The first listed object of that name or number, or null.
    cStateGraphObject* FindObjectById(int32_t category, uint32_t number) const;
    // The first listed object that keeps its name and whose name text is exactly the text, or null.
    cStateGraphObject* FindObjectByNameText(int32_t category, const char* text) const;
    // Copies at most capacity listed objects in list order and sorts the copies by name or number,
    // ascending as unsigned values; returns how many were copied.
    int32_t CopyCategorySorted(int32_t category, cStateGraphObject** destination, int32_t capacity) const;
    // Appends the object at the end of the sibling chain that begins with firstChild, unless it is
    // that chain's last one already. Returns how many links were walked.
    static int32_t AppendChild(cStateGraphObject* firstChild, cStateGraphObject* object);

    int32_t GetCategoryCount(int32_t category) const;
    int32_t GetCategoryCapacity(int32_t category) const;
    cStateGraphObject* GetCategoryObject(int32_t category, int32_t index) const;
    int32_t GetClassArrayCount(int32_t classIndex) const;
    int32_t GetClassUsedCount(int32_t classIndex) const;
    cStateGraphObject* GetClassObject(int32_t classIndex, int32_t index) const;  // a used one, or null
    int64_t GetObjectCount() const;                                              // used objects of every class

private:
    struct tClassArray {
        void* mBlock = nullptr;  // a 32-bit element count, then the elements
        void* mElements = nullptr;
        int32_t mCount = 0;
        int32_t mUsed = 0;
        bool mListFullLogged = false;
    };
    struct tCategoryList {
        cStateGraphObject** mObjects = nullptr;
        int32_t mCapacity = 0;
        int32_t mCount = 0;
    };
    void FreeClassArray(tClassArray& array, int32_t classIndex);

    tClassArray mClasses[NUM_STATE_GRAPH_CLASSES];
    tCategoryList mLists[NUM_STATE_GRAPH_CATEGORIES];
    int64_t mAnnouncedObjects = 0;
};

// What GetTransitioners answers: up to three transitioners, in the order they are offered a change.
struct tTransitionerList {
    static constexpr int32_t MAX_TRANSITIONERS = 3;
    cAnimStateTransitioner* mTransitioners[MAX_TRANSITIONERS] = {};
    int32_t mCount = 0;
};

class cAnimationManager : public cStateGraphObjectFactory {
public:
    static constexpr int32_t PATH_LENGTH = 256;
    // What the start-up reads: the main state graph, then the views' screen layouts.
    static constexpr const char* STATE_GRAPH_FILE = "data/datafile/sgraph.txt";
    static constexpr const char* VIEWPORT_FILE = "data/datafile/viewport.txt";
    // Nesting deeper than this fails the read: the reader descends once per block.
    static constexpr int32_t MAX_NESTING_DEPTH = 32;
    // One read takes at most this many steps (tokens, links walked, list entries searched), so that no
    // text can keep the reader busy for long.
    static constexpr int64_t MAX_READ_WORK = int64_t(1) << 26;

    // Builds the one manager; null, changing nothing, when there is one already.
    static cAnimationManager* Create();
    static cAnimationManager* Instance() { return mInstance; }
    static void Destroy();

    // The node of a state, null for no state, a state without a node, or any id outside 0 to 890.
    cStateGraphObject* GetStateNode(int32_t state) const;
    // The name of a state, null outside 0 to 890.
    static const char* GetAnimStateName(int32_t state) { return FindAnimStateName(state); }
    // The first blender child of from's node towards to, else the default blender.
    cAnimStateBlender* FindBlender(int32_t from, int32_t to);
    // The first three transitioner children of state's node towards next, in child order, else the
    // default transitioner alone.
    tTransitionerList GetTransitioners(int32_t state, int32_t next);
    cAnimStateTransitioner* GetDefaultTransitioner() { return &mDefaultTransitioner; }
    cAnimStateBlender* GetDefaultBlender() { return &mDefaultBlender; }
    int32_t GetStateNodeCount() const;

    // Fills the transition table from the state nodes' transitioners and hints; the main state graph's
    // load builds it, whatever the read gave.
    void BuildTransitionTable();
    // The next state on the way from state to target; the target itself, not found, without a route.
    tNextState GetNextState(int32_t state, int32_t target) const {
        return mTransitionTable.GetNextState(state, target);
    }
    const cAnimStateTransitionTable& GetTransitionTable() const { return mTransitionTable; }

    // The main state graph: true when the file read whole. Only then is the state-node table filled,
    // each state at the entry of its own number.
    bool LoadStateGraph(const char* path);
    // Reads one state-graph file into the manager without touching the state-node table.
    bool LoadObjectFile(const char* path);
    // The same two over a text in memory: size bytes, a terminator after them; the path names it in
    // logs.
    bool LoadStateGraphText(const char* text, uint32_t size, const char* path);
    bool LoadObjectText(const char* text, uint32_t size, const char* path);

    // Downloaded state graphs: the first manager not loaded yet reads the file and inserts it into
    // the main state graph; false when that fails or all NUM_DLC_STATE_GRAPHS are loaded.
    static constexpr int32_t NUM_DLC_STATE_GRAPHS = 16;
    bool LoadDLCStateGraph(const char* path);
    // Takes the downloaded objects out of the main graph's states and choosers and releases them:
    // before the game object factory they come from goes.
    void ReleaseDLCStateGraphs();
    // The downloaded objects of a class follow the class's array in load order (manager by manager,
    // each in the order it made them), so that they have a place in the class as its own objects do:
    // the object at that place after the array, and the place of an object (-1 for none).
    cStateGraphObject* GetDLCClassObject(int32_t classIndex, int32_t index) const;
    int32_t GetDLCClassIndex(const cStateGraphObject* object) const;
    cDLCStateGraphManager* GetDLCStateGraphManager(int32_t index) {
        return index >= 0 && index < NUM_DLC_STATE_GRAPHS ? &mDLCStateGraphManagers[index] : nullptr;
    }

private:
    cAnimationManager();
    ~cAnimationManager() = default;

    struct tRead {
        const char* mText = nullptr;
        const char* mPath = "";
        int64_t mWork = 0;
        bool mFailed = false;
    };
    // Reads the items up to the end of the text (depth 0) or to the closing brace of the parent's
    // block, advancing the cursor; false at the first error, everything read before it kept.
    bool ParseObjects(const char** cursor, cStateGraphObject* parent, int32_t depth);
    // The file's whole text with a terminator, freed with operator delete[]; null, logged, when it
    // cannot be had.
    char* LoadFileText(const char* path, uint32_t* size);
    bool Spend(int64_t steps, const char* token, int32_t length);
    bool ReadError(const char* token, int32_t length, const char* what);
    void FillStateNodes(const char* path);
    // Adds to state a pair for each target of from: through via, or straight to the target when via is
    // ANIMSTATE_MAX. Both states must be states.
    void AddTransitionTuples(int32_t state, int32_t via, int32_t from, const int32_t* targets, const int32_t* starts,
                             const int32_t* counts);

    static inline cAnimationManager* mInstance = nullptr;
    cStateGraphObject* mStateNodes[ANIMSTATE_MAX] = {};
    cAnimStateTransitioner mDefaultTransitioner;
    cAnimStateBlender mDefaultBlender;
    cAnimStateTransitionTable mTransitionTable;
    tRead mRead;
    // Destroyed before the class arrays, whose objects their insertions reach.
    cDLCStateGraphManager mDLCStateGraphManagers[NUM_DLC_STATE_GRAPHS];
};
