// Audio objects: the base of every audio definition object (read from text by property name, a tree of
// children and siblings, parameter watch lists), the object factory, the object loader over the message
// text reader, object URL resolution, the scene graph with its object cache, and the jukebox's
// properties.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audiopool.h"
#include "library/audiolib/common/audioserialiser.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/thread.h"

class cAudioObject;

// One parameter watch: who is told when the parameter of that name hash changes. Records come from a
// watch pool and go back to it when their object goes.
struct tParameterWatch {
    cAudioMessageHandler* mWatcher = nullptr;
    uint32_t mParamHash = 0;
    tParameterWatch* mNext = nullptr;
    cAudioPool<tParameterWatch>* mPool = nullptr;
};
using tParameterWatchPool = cAudioPool<tParameterWatch>;

// The one lock of every object's watch list.
cMutex& GetParameterWatchMutex();

// A parameter's definition: its name, range and default. The registry answers the built-in ones by name
// hash ("UnboundedGeneric" and the mixer channel's).
struct cAudioParamDef {
    const char* mName;
    uint32_t mHash;
    float mMin;
    float mMax;
    float mDefault;
};
const cAudioParamDef* FindAudioParamDef(uint32_t hash);
// The definition with the range -1e20 to 1e20 and default 0, for parameters the registry does not hold.
const cAudioParamDef& GetUnboundedParamDef();

// An amplitude in decibels, 20 log10 of it, within -100 to 12 dB; -100 for 0 or less (and for NaN).
float LinearToDecibels(float amplitude);

// One parameter of an object: its definition, its owner and its published, base and working values. A
// new slot takes the definition's default as published and base value.
struct tAudioParamSlot {
    const cAudioParamDef* mDef = nullptr;
    cAudioObject* mOwner = nullptr;
    float mPublished = 0.0f;
    float mBase = 0.0f;
    float mWorking = 0.0f;
    void Bind(const cAudioParamDef* def, cAudioObject* owner);
};

// A parameter value bound to its definition: the current and the previous value start at its default.
struct tAudioParamValue {
    const cAudioParamDef* mDef = nullptr;
    cAudioObject* mOwner = nullptr;
    float mCurrent = 0.0f;
    float mPrevious = 0.0f;
    // No definition binds to "UnboundedGeneric".
    void Bind(const cAudioParamDef* def, cAudioObject* owner);
};

// A record of game data with an id (-1 none) and four values, all 0 until set.
struct tAudioIdVector {
    virtual ~tAudioIdVector() = default;
    int32_t mId = -1;
    float mValues[4] = {};
};

// What an object reports of itself to the remote tool: a bounded list of parameter slots, each once.
struct tAudioParamSlotList {
    static constexpr int32_t MAX_SLOTS = 32;
    const tAudioParamSlot* mSlots[MAX_SLOTS] = {};
    int32_t mCount = 0;
    bool Add(const tAudioParamSlot* slot);
};

class cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioObject");
    static constexpr int32_t NAME_SIZE = 64;

    cAudioObject();
    // Deletes the children and gives the watch records back.
    virtual ~cAudioObject();
    cAudioObject(const cAudioObject&) = delete;
    cAudioObject& operator=(const cAudioObject&) = delete;

    // The base reads only "SKU" (the loader's pending SKU); a derived reader passes the keys it does not
    // know here.
    virtual void SetValueForKey(const tAudioTextKey& key, const cTextSpan& value);
    // After the object's block has been read; false refuses the object.
    virtual bool EndBlock() { return true; }
    // A child of the class, made through the factory; none for a class the factory does not hold.
    virtual cAudioObject* CreateChild(uint32_t classHash);
    virtual void AddChild(cAudioObject* child);  // at the end of the children
    virtual bool RemoveChild(cAudioObject* child);
    virtual uint32_t GetClassNameHash() const { return CLASS_HASH; }
    virtual bool IsA(uint32_t classHash) const { return classHash == CLASS_HASH; }
    // An event handed down by the scene graph; the base takes none.
    virtual void DispatchEvent(const cAudioMessage& /*event*/) {}
    // The slots the remote tool's state report lists; the base has none.
    virtual void AppendReportedParams(tAudioParamSlotList& /*list*/) {}
    // Parameters by name hash, as layers, parameter maps, curves and reports read and write them; the
    // base has none.
    virtual float GetParamValue(uint32_t /*paramHash*/) const { return 0.0f; }
    virtual void SetParamValue(uint32_t /*paramHash*/, float /*value*/) {}

    // Calls the visitor for every object of the class below this one, depth first in child order.
    using tVisitor = void (*)(cAudioObject* object, void* userData);
    void VisitChildrenOfClass(uint32_t classHash, tVisitor visitor, void* userData);
    // The first direct child whose class name hash is the hash; none otherwise.
    static cAudioObject* FindChildOfClass(const cAudioObject* object, uint32_t classHash);
    cAudioObject* FindChildByName(uint32_t nameHash) const;

    void SetName(const cTextSpan& name);
    void SetName(const char* name);
    const char* GetName() const { return mName; }
    uint32_t GetNameHash() const { return mNameHash; }
    int32_t GetObjectId() const { return mObjectId; }
    cAudioObject* GetFirstChild() const { return mFirstChild; }
    cAudioObject* GetNextSibling() const { return mNextSibling; }
    cAudioObject* GetParent() const { return mParent; }
    int32_t GetSku() const { return mSku; }

    // A watch at the head of the list, under the watch lock.
    void AddWatch(tParameterWatch* watch);
    int32_t CountWatches() const;
    // Posts "parameter changed" (kind 1280: "Object", "Param", "Value") to every watcher of the
    // parameter.
    void NotifyParamChanged(uint32_t paramHash, const char* paramName, float value);

    float mVolume = 0.0f;
    float mPitch = 0.0f;

protected:
    cAudioObject* mFirstChild = nullptr;
    cAudioObject* mNextSibling = nullptr;
    cAudioObject* mParent = nullptr;

private:
    char mName[NAME_SIZE] = {};
    uint32_t mNameHash = 0;
    int32_t mObjectId;
    int32_t mSku = -1;
    tParameterWatch* mWatches = nullptr;
};

// Makes audio objects by class hash: its own classes first, then the next factory's.
class cAudioObjectFactory {
public:
    using tCreator = cAudioObject* (*)();
    struct tClass {
        uint32_t mHash;
        tCreator mCreate;
    };

    cAudioObjectFactory(const tClass* classes, int32_t count, const cAudioObjectFactory* next = nullptr)
        : mClasses(classes), mCount(classes != nullptr ? count : 0), mNext(next) {}
    virtual ~cAudioObjectFactory() = default;
    virtual cAudioObject* Create(uint32_t classHash) const;

    // The engine's factory of the built-in classes.
    static const cAudioObjectFactory& GetDefault();

private:
    const tClass* mClasses;
    int32_t mCount;
    const cAudioObjectFactory* mNext;
};

// The factory objects make their children with (the engine's default unless one is set).
const cAudioObjectFactory& GetAudioObjectFactory();
void SetAudioObjectFactory(const cAudioObjectFactory* factory);

// Reads a definition text from memory into objects, in file order: the header, values to the property
// reader (each element of an array as one value), child blocks made by the object, each child's block
// end, then the child added to its parent; an object whose "SKU" does not match the loader's SKU bits is
// dropped with its block.
class cAudioObjectLoader {
public:
    static constexpr int32_t VALUE_SIZE = 512;  // a longer value is cut to its first 511 characters

    explicit cAudioObjectLoader(uint32_t skuBits = 0xFFFFFFFFu) : mSkuBits(skuBits) {}

    // The text's one top object into the object given, whose class the header must name. True when the
    // whole text was read without a refusal.
    bool Load(const char* text, int32_t length, cAudioObject* into);

    // The loader whose object is being read (for the base's "SKU"), or none.
    static cAudioObjectLoader* Current();
    void SetPendingSku(int32_t sku);
    int32_t GetPendingSku() const { return mPendingSku; }

private:
    bool ReadBlock(cAudioMessageSerialiser& reader, cAudioObject* object);
    void SetValue(cAudioObject* object, const tAudioTextKey& key, const cTextSpan& value);

    uint32_t mSkuBits;
    int32_t mPendingSku = -1;
};

// ---- Object URLs ----

// The object a URL names: "SceneGraph" URLs through the scene graph; "Mixer" and unknown URLs name
// none; "SGCache" URLs are not resolved here (assertion) and name none.
cAudioObject* ResolveObjectURL(const tAudioObjectURL& url);
// The text a dynamically loaded object's name hash was parsed from, or null.
const char* FindDynamicObjectName(uint32_t nameHash);
// Gives the dynamic name table's records back; the library's shutdown does it before the pools go.
void ClearDynamicObjectNames();

// ---- The scene graph ----

// Objects loaded at run time, reached through "SGCache" URLs.
class cAudioObjectCache {
public:
    struct tEntry {
        cAudioObject* mObject = nullptr;
        int32_t mRefCount = 0;
        uint32_t mValue = 0;
        uint8_t mInUse = 0;
    };

    explicit cAudioObjectCache(int32_t capacity);
    virtual ~cAudioObjectCache();
    cAudioObjectCache(const cAudioObjectCache&) = delete;
    cAudioObjectCache& operator=(const cAudioObjectCache&) = delete;

    int32_t GetCapacity() const { return mCapacity; }
    const tEntry* GetEntries() const { return mEntries; }
    // The cached object of that name hash, or none.
    cAudioObject* Find(uint32_t nameHash) const;

private:
    cAudioVariantMap mMap;  // name hash to entry
    int32_t mCapacity = 0;
    tEntry* mEntries = nullptr;
    uint32_t mCounters[3] = {};
};

class cAudioSceneGraph : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioSceneGraph");
    static constexpr int32_t SCENE_SLOTS = 3;
    static constexpr int32_t CACHE_ENTRIES = 16;

    // Becomes the process-wide scene graph.
    cAudioSceneGraph();
    ~cAudioSceneGraph() override;
    static cAudioSceneGraph* Instance();

    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    bool IsA(uint32_t classHash) const override { return classHash == CLASS_HASH || cAudioObject::IsA(classHash); }

    // A "SceneGraph" URL walks the tree by its remaining parts; an "SGCache" URL asks the cache.
    cAudioObject* FindObject(const tAudioObjectURL& url) const;
    // Slots 0, 1 and 2 in order: each scene there receives the event.
    void HandleEvent(const cAudioMessage& event);
    // The scene of an active slot (none clears it).
    void SetActiveScene(int32_t slot, cAudioObject* scene);
    const cAudioObjectCache& GetObjectCache() const { return mObjectCache; }

private:
    cAudioObject* mScenes[SCENE_SLOTS * 2] = {};  // the active scenes, then the queued changes
    cAudioObjectCache mObjectCache{CACHE_ENTRIES};
};

// ---- The jukebox ----

class cAudioJukebox : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioJukebox");
    static constexpr int32_t MAX_TRIGGERS = 4;

    void SetValueForKey(const tAudioTextKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    bool IsA(uint32_t classHash) const override { return classHash == CLASS_HASH || cAudioObject::IsA(classHash); }

    uint32_t mTriggerPlay[MAX_TRIGGERS] = {};
    uint32_t mTriggerStop[MAX_TRIGGERS] = {};
    float mOutputVolume = 0.0f;
    uint32_t mMixerCategory = 0;
    bool mLoopCurrentTrack = false;
};
