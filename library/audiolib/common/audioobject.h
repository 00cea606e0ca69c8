// Audio objects: the base of every audio definition object (read from text by property name, a tree of
// children and siblings, parameter watch lists), the object factory, the object loader over the message
// text reader, object URL resolution, the scene graph with its object cache, and the jukebox's
// properties.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audiomessagekinds.h"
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
    int32_t mUnits;   // only kept: 0 plain, 1 count, 3 decibels, 4 pitch
    uint32_t mFlags;  // only kept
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

class cAudioSceneObject;
class cAudioObjectLoader;

// The key of a text: both its hashes, its length and the text.
tAudioKey MakeAudioKey(const char* text);

// The object's handle: what the engine delivers messages addressed to the object's id to. The plain
// object ignores every message.
class cAudioObjectHandle {
public:
    virtual ~cAudioObjectHandle() = default;
    virtual void OnMessage(const cAudioMessage& /*message*/) {}
};

// The serial part of an object id and the registry tag above it.
constexpr uint32_t AUDIO_OBJECT_SERIAL_MASK = 0x0fffffffu;
constexpr int32_t AUDIO_OBJECT_TAG_SHIFT = 28;

// The identity every class gives itself: its name, the name's hash (a compile-time constant, so it is
// computed once), and IsA over its own hash and then its base's.
#define AUDIO_OBJECT_CLASS(Name, Base)                                      \
    static constexpr const char* CLASS_NAME = #Name;                        \
    static constexpr uint32_t CLASS_HASH = HashName(#Name);                 \
    const char* GetClassName() const override { return CLASS_NAME; }        \
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }       \
    cAudioObject* IsA(uint32_t classHash) const override {                  \
        return classHash == CLASS_HASH ? AsObject() : Base::IsA(classHash); \
    }

class cAudioObject {
protected:
    // First in the record, beside the operation table: what every event and update walk reads of every
    // object, on as few cache lines as can be.
    cAudioObject* mFirstChild = nullptr;
    cAudioObject* mNextSibling = nullptr;
    bool mIsSceneObject = false;  // set by the scene-object constructor
    bool mAlwaysActive = false;   // a scene object whose IsActive is the final true

public:
    static constexpr const char* CLASS_NAME = "cAudioObject";
    static constexpr uint32_t CLASS_HASH = HashName("cAudioObject");
    static constexpr int32_t NAME_SIZE = 64;

    // Draws the next serial.
    cAudioObject();
    // Leaves its registry first, then gives the watch records back and destroys the children.
    virtual ~cAudioObject();
    cAudioObject(const cAudioObject&) = delete;
    cAudioObject& operator=(const cAudioObject&) = delete;

    // ---- The operations, in their order ----
    // The base reads only "SKU" (the loader's pending SKU); a derived reader passes the keys it does not
    // know here.
    virtual void SetValueForKey(const tAudioKey& key, const cTextSpan& value);
    virtual void AddChild(cAudioObject* child);  // at the end of the children
    // After the object's block has been read; false refuses the object.
    virtual bool OnBlockEnd() { return true; }
    // The object itself when the hash is its class's or a base class's; none otherwise.
    virtual cAudioObject* IsA(uint32_t classHash) const { return classHash == CLASS_HASH ? AsObject() : nullptr; }
    virtual const char* GetClassName() const { return CLASS_NAME; }
    virtual uint32_t GetClassNameHash() const { return CLASS_HASH; }
    // The engine-module operations; `now` is the timer tick count at the start of the audio thread's pass.
    virtual void Init() {}
    virtual void Shutdown() {}
    virtual void Update(int64_t /*now*/) {}
    // Answers a request by filling the reply; the base answers none.
    virtual int32_t Query(const cAudioMessage& /*request*/, cAudioMessage& /*reply*/) {
        return AudioResult::ERROR_NOT_IMPLEMENTED;
    }
    // The first reserved operation: the slots the remote tool's state report lists. Only the mixer
    // channel has any.
    virtual void AppendReportedParams(tAudioParamSlotList& /*list*/) {}
    // The object that answers its own parameter of that name through GetParamValue (the object
    // itself); the base has none.
    virtual cAudioObject* FindParam(uint32_t /*nameHash*/) { return nullptr; }
    virtual void Reserved13() {}
    // Reads the block at the reader's position into this object: nothing when the block names another
    // class (false then), else its name, properties and children, and the result of OnBlockEnd.
    virtual bool Load(cAudioObjectLoader& reader);
    // The block's entries up to its "}": values, arrays and child blocks.
    virtual void LoadProperties(cAudioObjectLoader& reader);
    // One child block at the reader's position: made, read and added, or read and dropped (a class the
    // registry does not hold, or a "SKU" without this platform's bit).
    virtual void LoadChild(const tAudioKey& classKey, const tAudioKey& nameKey, cAudioObjectLoader& reader);
    virtual void SetArrayForKey(const tAudioKey& /*key*/, int32_t /*count*/, const cTextSpan* /*values*/) {}
    virtual void OnChildLoaded(const tAudioKey& /*classKey*/, const tAudioKey& /*header*/, cAudioObject* /*child*/) {}
    virtual void OnChildRemoved(cAudioObject* /*child*/) {}
    virtual int32_t GetChildCount() const;
    // A child of the class the key names, made through the class registry; none for a class it does
    // not hold.
    virtual cAudioObject* CreateChild(const tAudioKey& classKey, const tAudioKey& header);
    virtual void DestroyChild(cAudioObject* child);
    // Before a block's properties are read; classes with defaults to restore override it.
    virtual void ResetForLoad() {}
    // From this object along its sibling chain, each object followed depth first by its subtree: the
    // callback for every object of the class (every object for hash 0).
    using tVisitor = void (*)(cAudioObject* object, void* userData);
    virtual void ForEachChild(tVisitor visitor, void* userData, uint32_t classHash);

    // The handle part.
    virtual cAudioObjectHandle& GetHandle() { return mPlainHandle; }

    // The parameter part: parameters by name hash, as layers, parameter maps, curves and reports read
    // and write them; the base has none.
    virtual float GetParamValue(uint32_t /*paramHash*/) const { return 0.0f; }
    virtual void SetParamValue(uint32_t /*paramHash*/, float /*value*/) {}

    // Empties the subtree bottom-up: for each child, OnChildRemoved, then DestroyChild.
    void DestroyChildren();
    // The first direct child whose class name hash is the hash; none otherwise.
    static cAudioObject* FindChildOfClass(const cAudioObject* object, uint32_t classHash);
    cAudioObject* FindChildByName(uint32_t nameHash) const;
    virtual bool RemoveChild(cAudioObject* child);

    void SetName(const cTextSpan& name);
    void SetName(const char* name);
    const char* GetName() const { return mName; }
    uint32_t GetNameHash() const { return mNameHash; }
    // The id: the serial in the low 28 bits, the registry tag (0 none, 1 or 2) in the top 4.
    uint32_t GetId() const { return mId; }
    uint32_t GetSerial() const { return mId & AUDIO_OBJECT_SERIAL_MASK; }
    int32_t GetRegistryTag() const { return static_cast<int32_t>(mId >> AUDIO_OBJECT_TAG_SHIFT); }
    // Written only by the engine's handle registries, under their lock.
    void SetRegistryTag(int32_t tag);
    cAudioObject* GetFirstChild() const { return mFirstChild; }
    cAudioObject* GetNextSibling() const { return mNextSibling; }
    cAudioObject* GetParent() const { return mParent; }
    int32_t GetSku() const { return mSku; }
    // The object as a scene object, or none: what IsA answers for the scene-object class, kept as a
    // flag because every event and update walk asks it of every child.
    cAudioSceneObject* AsSceneObject() const;

    // A watch at the head of the list, under the watch lock.
    void AddWatch(tParameterWatch* watch);
    int32_t CountWatches() const;
    // Posts "parameter changed" (kind 1280) to every watcher of the parameter (or of every parameter):
    // "Object" the object's id and "Param" the parameter's name hash, never a pointer, as the watcher
    // handles it later and the object may be gone by then; "ParamName" and "Value" for the report.
    // Nearly every object is watched by nobody: a change of one then costs a load, no call and no lock.
    void NotifyWatchers(uint32_t paramHash, const char* paramName, float value) {
        if (mWatches.load(std::memory_order_acquire) != nullptr) PostToWatchers(paramHash, paramName, value);
    }

    // The parameter block.
    float mVolume = 0.0f;
    float mPitch = 0.0f;

protected:
    cAudioObject* AsObject() const { return const_cast<cAudioObject*>(this); }

    cAudioObject* mParent = nullptr;

private:
    // The child appended last, where the next append goes: a file's children are added one by one, and
    // walking the list each time would make loading a long block quadratic. Trusted only while the list
    // is not empty; removals reset it.
    cAudioObject* mLastChild = nullptr;
    char mName[NAME_SIZE] = {};
    uint32_t mNameHash = 0;
    uint32_t mId;
    int32_t mSku = -1;
    // Changed only under the watch lock; read without it only to see whether anyone watches at all.
    std::atomic<tParameterWatch*> mWatches{nullptr};
    cAudioObjectHandle mPlainHandle;

    void PostToWatchers(uint32_t paramHash, const char* paramName, float value);
};

// A watch filter that takes every parameter.
constexpr uint32_t AUDIO_WATCH_ALL_PARAMS = 0xFFFFFFFFu;

// Sets the serial counter (the last serial handed out); the next object gets the one after it, masked
// to 28 bits. The counter starts at 1.
void ResetAudioObjectSerials(int32_t last = 1);

// The object of an id among the scene graph's trees (its own and its cached files'), or none: how a
// message that carries an object's id finds the object when it is handled.
cAudioObject* FindAudioObjectById(uint32_t id);

// ---- Scene objects ----

// The base of everything that takes events: state messages and events travel down its tree.
class cAudioSceneObject : public cAudioObject {
public:
    AUDIO_OBJECT_CLASS(cAudioSceneObject, cAudioObject)

    cAudioSceneObject() { mIsSceneObject = true; }
    ~cAudioSceneObject() override = default;

    // Whether IsActive is true in every state: deliveries read this before they call IsActive.
    bool IsAlwaysActive() const { return mAlwaysActive; }

    virtual bool IsActive() const { return false; }
    virtual bool IsLoadable() const { return false; }
    virtual bool IsUnloaded() const { return false; }
    virtual bool IsLoadFinished() const { return false; }
    virtual bool IsRunning() const { return true; }
    using cAudioObject::Update;
    virtual void Update(float seconds) { UpdateChildren(seconds); }
    virtual void OnLoad() {}
    virtual void OnUnload() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    // An active object passes the event to its scene-object children.
    virtual void HandleEvent(const cAudioMessage& message);

    // The active scene-object children's Update, with this object the current handler meanwhile.
    void UpdateChildren(float seconds);

    cAudioObjectHandle& GetHandle() override { return mSceneHandle; }

protected:
    // The constructor of a class that takes events in every state; its IsActive is `final`, so no class
    // below it can answer otherwise.
    struct tAlwaysActive {};
    static constexpr tAlwaysActive ALWAYS_ACTIVE{};
    explicit cAudioSceneObject(tAlwaysActive) : cAudioSceneObject() { mAlwaysActive = true; }

private:
    // "Activate" and "Deactivate" by id.
    class cSceneHandle : public cAudioObjectHandle {
    public:
        explicit cSceneHandle(cAudioSceneObject& owner) : mOwner(owner) {}
        void OnMessage(const cAudioMessage& message) override;

    private:
        cAudioSceneObject& mOwner;
    };
    cSceneHandle mSceneHandle{*this};
};

inline cAudioSceneObject* cAudioObject::AsSceneObject() const {
    return mIsSceneObject ? static_cast<cAudioSceneObject*>(AsObject()) : nullptr;
}

// "Load" and "Unload" reach OnLoad and OnUnload of any scene object; then, only when it is active,
// "Activate" and "Deactivate" their operations and every other kind ("Load" and "Unload" included)
// HandleEvent. Objects that are not scene objects see nothing.
void DeliverEvent(cAudioObject* object, const cAudioMessage& message);
// DeliverEvent to every direct scene-object child in order, with the object the current handler.
void SendToChildren(cAudioSceneObject* object, const cAudioMessage& message);
// The scene object whose children are being sent a message or an update; none outside such a walk.
cAudioSceneObject* GetCurrentHandler();
// The object the game's debug displays show.
void SetDebugTarget(cAudioObject* object);
cAudioObject* GetDebugTarget();

// The object a path leads to from the start: an element equal to the start's own name stays at the
// start, any other is the current object's first direct child of that name. None for a missing element,
// an unused one, or elements not used up within the steps (at most 16 are used).
cAudioObject* WalkPath(cAudioObject* start, const uint32_t* elements, int32_t count, int32_t maxSteps);
// The start when the hash is its own name, else its first direct child of that name.
cAudioObject* WalkPath(cAudioObject* start, uint32_t nameHash, int32_t maxSteps);

// ---- The class registry ----

// One registered class: its create function, its name's hash and its name.
struct tAudioClassEntry {
    cAudioObject* (*mCreate)();
    uint32_t mHash;
    const char* mName;
};
constexpr int32_t AUDIO_CLASS_COUNT = 53;
// The 53 entries, in their fixed order.
const tAudioClassEntry* GetAudioClassRegistry();
// A new object of the first entry whose hash is the key's no-case or exact hash; none otherwise.
cAudioObject* CreateAudioObject(const tAudioKey& classKey);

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
    virtual cAudioObject* Create(const tAudioKey& classKey) const;

    // The override table the engine asks first (empty until the game registers classes); then the
    // class registry.
    static const cAudioObjectFactory& GetDefault();

private:
    const tClass* mClasses;
    int32_t mCount;
    const cAudioObjectFactory* mNext;
};

// The factory objects make their children with (the engine's default unless one is set).
const cAudioObjectFactory& GetAudioObjectFactory();
void SetAudioObjectFactory(const cAudioObjectFactory* factory);

// The text reader's loading side: the reader operations an object's Load, LoadProperties and LoadChild
// read their block through, over one text held in memory, with the platform's "SKU" filter. Load and
// LoadObjectTree over a text are the entry points.
class cAudioObjectLoader {
public:
    static constexpr int32_t VALUE_SIZE = 512;  // a longer value is cut to its first 511 characters

    // This platform's bit of "SKU" masks: a block is kept when its mask has bit 2 (value 4) set.
    static constexpr uint32_t PLATFORM_SKU_BITS = 4u;

    explicit cAudioObjectLoader(uint32_t skuBits = PLATFORM_SKU_BITS) : mSkuBits(skuBits) {}

    // The text's one top object into the object given, whose class the header must name. True when the
    // whole text was read without a refusal.
    bool Load(const char* text, int32_t length, cAudioObject* into);

    // The text's one top object, made by the class registry from the class its header names; none for
    // an unknown class or a text without a header. The root is not filtered by "SKU".
    cAudioObject* LoadObjectTree(const char* text, int32_t length);

    // ---- The reader operations ----
    bool ReadBlockHeader(tAudioKey* classKey, tAudioKey* nameKey);
    void EndBlock() {}  // the "}" is consumed by NextEntry
    // 'E' a value, 'A' an array, 'O' a child block, 0 the block's end.
    uint32_t NextEntry(tAudioKey* key);
    void Skip() {}
    bool ReadArrayHeader(int32_t* count);
    // The array's "}"; false when the array broke the form and its values are not to be used.
    bool EndArray();
    bool ReadValue(cTextSpan* value);
    // The reader asks for ResetForLoad before a block's properties (the text reader always does).
    bool AsksResetForLoad() const { return true; }
    bool WasRefused() const { return mReader != nullptr && mReader->WasRefused(); }

    // ---- The load's state ----
    // The loader whose object is being read (for the base's "SKU"), or none.
    static cAudioObjectLoader* Current();
    void SetPendingSku(int32_t sku);
    int32_t GetPendingSku() const { return mPendingSku; }
    // Whether the "SKU" of the block being read (none: every block) keeps what it covers.
    bool IsKeptBySku() const { return mPendingSku == -1 || (static_cast<uint32_t>(mPendingSku) & mSkuBits) != 0; }
    // A child block's own "SKU" level: the mask the child starts with; the returned one is put back.
    int32_t EnterBlock(int32_t mask);
    void LeaveBlock(int32_t saved) { mPendingSku = saved; }
    // The object whose child is being loaded.
    cAudioObject* SetLoadingParent(cAudioObject* parent);
    cAudioObject* GetLoadingParent() const { return mLoadingParent; }
    // Noted by an object's Load when the block names another class.
    void NoteClassMismatch(const tAudioKey& classKey);

private:
    cAudioObject* LoadTree();
    bool Begin(const char* text, int32_t length);
    void End();

    cAudioMessageText* mReader = nullptr;
    uint32_t mSkuBits;
    int32_t mPendingSku = -1;
    cAudioObject* mLoadingParent = nullptr;
    cAudioObjectLoader* mOuter = nullptr;
    bool mClassMismatch = false;
    int32_t mHeaders = 0;  // block headers read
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

// Definition files loaded whole on demand, reached through "SGCache" paths, and shared by reference
// count. A file is opened only by a name that "SGCache" paths have made known and that stays inside the
// store's data folder.
class cAudioObjectCache {
public:
    struct tEntry {
        cAudioObject* mObject = nullptr;
        int32_t mRefCount = 0;
        uint32_t mValue = 0;  // the audio heap's bytes the object tree took
        uint8_t mInUse = 0;
    };

    explicit cAudioObjectCache(int32_t capacity);
    virtual ~cAudioObjectCache();
    cAudioObjectCache(const cAudioObjectCache&) = delete;
    cAudioObjectCache& operator=(const cAudioObjectCache&) = delete;

    int32_t GetCapacity() const { return mCapacity; }
    const tEntry* GetEntries() const { return mEntries; }
    // The cached object of that name hash, or none; loads nothing.
    cAudioObject* Find(uint32_t nameHash) const;
    // The path's first element is the file's name hash ("SGCache" taken off): the file's root, or with
    // more elements the object they lead to. Loads the file on first use; every call that finds or makes
    // an entry counts one reference, a file that failed to load included (it is not tried again).
    cAudioObject* FindCachedObject(const tAudioObjectURL& path);
    // Drops one reference of the file the first element names; the last frees its tree.
    void ReleaseCachedObject(const tAudioObjectURL& path);
    // True for a file name that stays inside the data folder: relative, no ".." element, no drive.
    static bool IsNameInsideDataFolder(const char* name);

private:
    int32_t FindEntry(uint32_t fileHash) const;
    int32_t TakeEntry();
    void FreeEntry(int32_t index);

    cAudioVariantMap mMap;  // name hash to entry
    int32_t mCapacity = 0;
    tEntry* mEntries = nullptr;
    uint32_t mCounters[3] = {};  // entries in use, where the next search starts, the most ever in use
};

class cAudioSceneGraph : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioSceneGraph");
    static constexpr const char* CLASS_NAME = "cAudioSceneGraph";
    static constexpr int32_t SCENE_SLOTS = 3;
    static constexpr int32_t CACHE_ENTRIES = 16;

    // Becomes the process-wide scene graph.
    cAudioSceneGraph();
    ~cAudioSceneGraph() override;
    static cAudioSceneGraph* Instance();

    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }

    // A "SceneGraph" path walks from the root (whose name is its first element); an "SGCache" path asks
    // the cache, which may load the file.
    cAudioObject* Resolve(const tAudioObjectURL& url);
    // "SGCache" paths give their cached file's reference back; other paths nothing.
    void Release(const tAudioObjectURL& url);
    // A proxy's target: "SceneGraph" paths through Resolve, "SGCache" ones through the cache; none for
    // an unused first element, "Mixer" or any other.
    cAudioObject* ResolveTarget(const tAudioObjectURL& url);
    // A path text with ":" read as "/"; a text of 256 characters or more names nothing (logged) rather
    // than being cut into another path.
    cAudioObject* FindByPath(const char* text);
    // By the first element: "SceneGraph" as FindByPath; "Mixer" the object at or anywhere below the
    // mixer whose name hash is that of the rest of the text; none otherwise.
    cAudioObject* FindByRootedPath(const char* text);
    static constexpr int32_t PATH_TEXT_SIZE = 256;
    // The scene graph file's root block becomes the root; false, with the tree unchanged, when the text
    // gives no object.
    bool LoadFromText(const char* text, int32_t length);
    // The loaded root, or the scene graph itself before a file is loaded.
    cAudioObject* GetRoot() { return mRoot != nullptr ? mRoot : this; }
    // Slots 0, 1 and 2 in order: each scene there receives the event (DeliverEvent).
    void SendToScenes(const cAudioMessage& event);
    // The scene of an active slot (none clears it), set directly.
    void SetActiveScene(int32_t slot, cAudioObject* scene);

    // A direct scene or proxy child of the root by name, queued for the slot: 0, or -4 for an empty
    // name, -2 while the slot has a change queued, -7 for no such child.
    int32_t QueueSceneChange(int32_t slot, const char* name);
    // The slot's queued scene replaces its active one (which is deactivated and unloaded); the new one
    // loads and is activated at once (0) or once its banks are in (1). 0 with nothing queued.
    int32_t ExecuteSceneChange(int32_t slot);
    void ExecuteAllSceneChanges();
    // Each frame: a slot's scene that finished loading is activated, then updated.
    void Update(float seconds);
    // Only the activation of the scenes that finished loading, for a wait that spends no frame.
    void ActivateLoadedScenes();
    using cAudioObject::Update;
    bool IsSlotRunning(int32_t slot) const;
    // No change queued and every active scene running.
    bool IsSettled() const;
    // Slot 2's scene, or the placeholder (an empty scene object) while the slot is empty.
    cAudioSceneObject* GetLevelScene();
    const cAudioObjectCache& GetObjectCache() const { return mObjectCache; }
    cAudioObjectCache& GetObjectCache() { return mObjectCache; }

private:
    cAudioObject* mRoot = nullptr;
    cAudioSceneObject* mActive[SCENE_SLOTS] = {};
    cAudioSceneObject* mQueued[SCENE_SLOTS] = {};
    cAudioObjectCache mObjectCache{CACHE_ENTRIES};
    cAudioSceneObject mPlaceholder;
};

// ---- The jukebox ----

class cAudioJukebox : public cAudioSceneObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioJukebox");
    static constexpr const char* CLASS_NAME = "cAudioJukebox";
    static constexpr int32_t MAX_TRIGGERS = 4;

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioSceneObject::IsA(classHash);
    }

    uint32_t mTriggerPlay[MAX_TRIGGERS] = {};
    uint32_t mTriggerStop[MAX_TRIGGERS] = {};
    float mOutputVolume = 0.0f;
    uint32_t mMixerCategory = 0;
    bool mLoopCurrentTrack = false;
};
