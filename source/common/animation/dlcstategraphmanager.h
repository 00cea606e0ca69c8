// Downloaded state graphs: a package's state-graph file adds animation references and chooser entries
// under states of the main state graph, without replacing it. Each of the animation manager's
// downloadable state-graph managers reads one such file with its own reader of 23 classes, whose
// objects come from the game object factory, and then inserts what the file's insertion records hold.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/animation/animchoosers.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/stategraphobjects.h"

// An insertion record: the state it names (by its exact state name) takes the record's children, once.
class cInsertStategraphAnimation : public cStateGraphObject {
public:
    // The children a record inserts; the walk stops after this many.
    static constexpr int32_t MAX_INSERTED_CHILDREN = 102;

    int32_t GetCategory() const override { return CATEGORY_INSERTSTATEGRAPHOBJECT; }
    void RegisterProperties() override;
    // Resolves the state name to its state; a name that is no state leaves the state ANIMSTATE_MAX.
    bool Finish() override;
    bool HasName() const override { return true; }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* text, int32_t length) override { mName.Set(text, length); }

    // Inserts the children into the main state graph unless the record was applied already: chooser
    // entries (and the first entry of a chooser) at the end of the state's chooser's entries,
    // animation references at the end of the state's children. Each child is unlinked from the record
    // first and none joins a list it is in already, so no list loops. Returns how many were inserted.
    int32_t Insert();

    cStringName mName;
    cStringName mStateName;
    int32_t mState = ANIMSTATE_MAX;
    bool mInsertUnderAnimGroup = false;  // read and kept; the insertion does not use it
    int32_t mParentNodeId = -1;          // read and kept; the insertion does not use it
    int32_t mReserved = 0;
    bool mApplied = false;
    // What the insertion placed, for the load's log.
    int32_t mInsertedRefs = 0;
    int32_t mInsertedEntries = 0;
    int32_t mChoosableEntries = 0;  // entries of the state's chooser, after the insertion, that name a reference
};

// An animation reference named by text: "AnimRefName" gives the animation's hash in place of "File".
// Its events are kept in the object itself, at most MAX_DLC_EVENTS of them.
class cDLCAnimRef : public cAnimRef {
public:
    static constexpr int32_t MAX_DLC_EVENTS = 30;

    cDLCAnimRef();
    ~cDLCAnimRef() override;

    void RegisterProperties() override;
    // Fails for more than MAX_DLC_EVENTS event children.
    bool Finish() override;
    bool HasName() const override { return true; }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* text, int32_t length) override { mName.Set(text, length); }

    cStringName mName;
    cAnimEvent* mFixedEvents[MAX_DLC_EVENTS] = {};
};

// Chooser entries of downloaded files: the main graph's entries, each released on its own.
class cDLCChooserEntryInt : public cChooserEntryInt {};
class cDLCChooserEntryFloat : public cChooserEntryFloat {};

using tDLCObjectCreator = cStateGraphObject* (*)();

class cDLCStateGraphManager {
public:
    static constexpr int32_t NUM_CLASSES = 23;
    static constexpr int32_t PATH_LENGTH = 256;

    cDLCStateGraphManager();
    // Releases every object the manager made through the game object factory.
    ~cDLCStateGraphManager();
    cDLCStateGraphManager(const cDLCStateGraphManager&) = delete;
    cDLCStateGraphManager& operator=(const cDLCStateGraphManager&) = delete;

    // Reads the file, parses it and inserts its records; true only then, and the manager is loaded.
    // False, logged, when the file cannot be read or does not parse: nothing of it stays.
    bool Load(const char* path);
    // The same over a text in memory: size bytes and a terminator after them.
    bool LoadText(const char* text, uint32_t size, const char* path);
    // Reads the items up to the end of the text (depth 0) or the parent's closing brace; false at the
    // first error.
    bool ParseDLCObjects(const char* text, const char** cursor, cStateGraphObject* parent, int32_t depth,
                         const char* path);

    // Releases every object made so far through the game object factory; with the factory gone (its
    // block freed the objects), forgets them.
    void ReleaseObjects();
    // Whether the object is one the manager made.
    bool Owns(const cStateGraphObject* object) const;

    bool IsLoaded() const { return mLoaded; }
    const char* GetPath() const { return mPath; }
    int32_t GetObjectCount() const { return mOwnedCount; }
    // The objects in the order they were made, null outside 0 to count - 1.
    cStateGraphObject* GetObject(int32_t index) const {
        return index >= 0 && index < mOwnedCount ? mOwned[index] : nullptr;
    }
    int32_t GetClassCount() const { return mAssetFactoryObjectCount; }
    const char* GetClassName(int32_t index) const;
    // The class index of a token that is one of the 23 names exactly (case and length), else -1.
    int32_t FindClass(const char* token, int32_t length) const;

private:
    // The same, with the parent's name token for the message of a failed Finish.
    bool ParseBlock(const char* text, const char** cursor, cStateGraphObject* parent, const char* parentToken,
                    int32_t parentLength, int32_t depth, const char* path);
    cStateGraphObject* Create(int32_t classIndex);
    bool Spend(int64_t steps, const char* token, int32_t length);
    bool ReadError(const char* token, int32_t length, const char* what);

    cStateGraphObject* mObjects = nullptr;      // the top-level objects, through their next-sibling links
    cStateGraphObject* mLastTopLevel = nullptr;  // where the next top-level object is appended
    const tDLCObjectCreator* mAssetFactoryObjectCreators;
    const char* const* mAssetFactoryObjectNames;
    int32_t mAssetFactoryObjectCount = 0;
    bool mLoaded = false;
    // Every object made, whatever list it ended in, so that each is released exactly once.
    cStateGraphObject** mOwned = nullptr;
    int32_t mOwnedCount = 0;
    int32_t mOwnedCapacity = 0;
    // The read in progress.
    const char* mText = nullptr;
    const char* mReadPath = "";
    int64_t mWork = 0;
    char mPath[PATH_LENGTH] = {};
};
