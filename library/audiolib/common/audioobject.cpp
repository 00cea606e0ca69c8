// Audio objects, their factory and loader, object URLs, the scene graph and the jukebox's properties.
#include "library/audiolib/common/audioobject.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audiobehaviour.h"
#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostore.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

namespace {

// These hashes are computed at compile time, so the first element of a URL is told apart by
// comparing integers and not text.
constexpr uint32_t URL_MIXER = HashName("Mixer");
constexpr uint32_t URL_SCENE_GRAPH = HashName("SceneGraph");
constexpr uint32_t URL_SG_CACHE = HashName("SGCache");
// An element with this hash names nothing: ResolveObjectURL, Resolve and FindCachedObject give up
// on it without looking for an object.
constexpr uint32_t NO_PART = 0xFFFFFFFFu;

std::atomic<int32_t> gNextObjectId{1};
// One pointer per thread, so loads on different threads do not see each other. Begin stores the
// loader here and End puts the outer one back, which lets a load run inside another.
thread_local cAudioObjectLoader* tCurrentLoader = nullptr;
const cAudioObjectFactory* gObjectFactory = nullptr;
// Set by the graph's constructor and cleared by its destructor; null while no graph exists, which
// the lookups test for.
cAudioSceneGraph* gSceneGraph = nullptr;

// Name hashes of dynamically loaded objects to the texts they were parsed from.
cAudioVariantMap& DynamicNames() {
    // Made on first use, so no static initialisation order matters. Parse fills it from "SGCache"
    // URLs and FindDynamicObjectName reads it.
    static cAudioVariantMap names;
    return names;
}

}  // namespace

cMutex& GetParameterWatchMutex() {
    // One mutex serves the watch lists of all objects. AddWatch, CountWatches, PostToWatchers and
    // the object's destructor take it, so a list cannot be torn down in the middle of a walk.
    static cMutex mutex("tParameterWatchList::mMutex");
    return mutex;
}

namespace {
// The built-in definitions. The mixer channel's ranges are this engine's: levels and ratios 0 to 1,
// priorities 0 to 255, instance limits up to the 256 channels' worth of voices, radii in metres.
const cAudioParamDef PARAM_DEFS[] = {
    {"UnboundedGeneric", HashName("UnboundedGeneric"), -1e20f, 1e20f, 0.0f, 0, 0},
    {"Priority", HashName("Priority"), 0.0f, 255.0f, 128.0f, 0, 0},
    {"Instances", HashName("Instances"), 0.0f, 256.0f, 256.0f, 0, 0},
    {"ActiveVoiceCount", HashName("ActiveVoiceCount"), 0.0f, 128.0f, 128.0f, 0, 0},
    {"EffectiveRadius", HashName("EffectiveRadius"), 0.0f, 100000.0f, 50.0f, 0, 0},
    {"ChannelRadius", HashName("ChannelRadius"), 0.0f, 100000.0f, 0.0f, 0, 0},
    {"InnerRadius", HashName("InnerRadius"), 0.0f, 100000.0f, 0.0f, 0, 0},
    {"ReverbRatio", HashName("ReverbRatio"), 0.0f, 1.0f, 0.0f, 0, 0},
    {"FilterScaler", HashName("FilterScaler"), 0.0f, 1.0f, 1.0f, 0, 0},
    {"SourceFilterRatio", HashName("SourceFilterRatio"), 0.0f, 1.0f, 0.0f, 0, 0},
    {"2DPanLR", HashName("2DPanLR"), -1.0f, 1.0f, 0.0f, 0, 0},
    {"2DPanFB", HashName("2DPanFB"), -1.0f, 1.0f, 0.0f, 0, 0},
    {"2DPanCenterPercent", HashName("2DPanCenterPercent"), 0.0f, 1.0f, 0.0f, 0, 0},
    {"2DPanLFELevel", HashName("2DPanLFELevel"), 0.0f, 1.0f, 0.0f, 0, 0},
    {"2DPanBlend", HashName("2DPanBlend"), 0.0f, 1.0f, 0.0f, 0, 0},
};
}  // namespace

// Matches the exact-case hash only. Null for an unknown name is a usable answer, since both Bind
// methods turn it into the unbounded definition.
const cAudioParamDef* FindAudioParamDef(uint32_t hash) {
    for (const cAudioParamDef& def : PARAM_DEFS)
        if (def.mHash == hash) return &def;
    return nullptr;
}

// Relies on "UnboundedGeneric" being the first row, so new rows go after it.
const cAudioParamDef& GetUnboundedParamDef() { return PARAM_DEFS[0]; }

float LinearToDecibels(float amplitude) {
    // Written as a negated test so that NaN is caught together with zero and negative amplitudes,
    // none of which has a usable logarithm.
    if (!(amplitude > 0.0f)) return -100.0f;
    const float decibels = 20.0f * std::log10(amplitude);
    // The result is held between -100 and 12 dB: 1.0 gives 0, 0.5 gives about -6, 10.0 would give
    // 20 and is held to 12, and 0.000001 would give -120 and is held to -100.
    return decibels < -100.0f ? -100.0f : (decibels > 12.0f ? 12.0f : decibels);
}

void tAudioParamValue::Bind(const cAudioParamDef* def, cAudioObject* owner) {
    // After Bind the definition is not null, so the default below can be read without a test.
    mDef = def != nullptr ? def : &GetUnboundedParamDef();
    mOwner = owner;
    // Current and previous start out equal, so a freshly bound value shows no change.
    mCurrent = mPrevious = mDef->mDefault;
}

void tAudioParamSlot::Bind(const cAudioParamDef* def, cAudioObject* owner) {
    mDef = def != nullptr ? def : &GetUnboundedParamDef();
    mOwner = owner;
    // The published, base and working values start from the same default, so a reader of any one
    // of them agrees with the others before the first update.
    mPublished = mBase = mWorking = mDef->mDefault;
}

// Stores the pointer and not a copy, so the slot must outlive its place in the list. False means
// that nothing was added: a null slot, one already listed, or a full list.
bool tAudioParamSlotList::Add(const tAudioParamSlot* slot) {
    if (slot == nullptr) return false;
    for (int32_t i = 0; i < mCount; ++i)
        if (mSlots[i] == slot) return false;
    if (mCount >= MAX_SLOTS) return false;
    mSlots[mCount++] = slot;
    return true;
}

// ---- The object base ----

namespace {
// The last serial handed out; the first object gets 2.
std::atomic<int32_t> gLastSerial{1};
// The object whose children are being walked, and null outside a walk. It is changed only through
// cCurrentHandlerScope.
cAudioSceneObject* gCurrentHandler = nullptr;
cAudioObject* gDebugTarget = nullptr;

// The current handler for the length of one walk, restored after it however walks nest.
class cCurrentHandlerScope {
public:
    // Remembers the handler it replaces. When A's walk reaches child B and B walks its own
    // children, the handler goes from A to B and back to A as the scopes end.
    explicit cCurrentHandlerScope(cAudioSceneObject* handler) : mSaved(gCurrentHandler) { gCurrentHandler = handler; }
    ~cCurrentHandlerScope() { gCurrentHandler = mSaved; }
    cCurrentHandlerScope(const cCurrentHandlerScope&) = delete;
    cCurrentHandlerScope& operator=(const cCurrentHandlerScope&) = delete;

private:
    cAudioSceneObject* mSaved;
};

// "Load", "Unload", "Activate" and "Deactivate"; every other kind is an event.
bool IsStateKind(uint32_t kind) {
    return kind == AudioKeyword::LOAD || kind == AudioKeyword::UNLOAD || kind == AudioKeyword::ACTIVATE ||
           kind == AudioKeyword::DEACTIVATE;
}

// IsActive, read without a call for the classes whose answer is always true.
bool TakesEvents(const cAudioSceneObject& scene) { return scene.IsAlwaysActive() || scene.IsActive(); }
}  // namespace

// The key points at the given text without copying it, so the text must live as long as the key.
// Both hashes are filled in because lookups accept either the exact or the case-insensitive one.
// Null text gives length 0.
tAudioKey MakeAudioKey(const char* text) {
    tAudioKey key;
    key.mText = text;
    key.mLength = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    key.mHash = HashName(text, key.mLength);
    key.mNoCaseHash = HashNameNoCase(text, key.mLength);
    return key;
}

// The next object made gets last + 1. Objects already alive keep the serials they have.
void ResetAudioObjectSerials(int32_t last) { gLastSerial.store(last); }

// fetch_add returns the value before the addition, so adding 1 gives this object its own number
// even when several threads create objects at once. The mask leaves the tag bits clear, so a new
// object belongs to no registry.
cAudioObject::cAudioObject() : mId(static_cast<uint32_t>(gLastSerial.fetch_add(1) + 1) & AUDIO_OBJECT_SERIAL_MASK) {}

// The destructor does not unlink the object from its parent, so an object that is still in a tree
// must be taken out with RemoveChild first. Children are owned and die with it.
cAudioObject::~cAudioObject() {
    // A tagged object leaves its registry before anything of it goes, so that no message reaches a
    // half-destroyed object; the engine's registries clear the tag as they remove it.
    if (GetRegistryTag() != 0) SetRegistryTag(0);
    {
        // The lock is needed because another thread may be walking this list in PostToWatchers.
        // Its scope ends before the children are deleted, whose destructors take the same mutex.
        cMutexLock hold(GetParameterWatchMutex());
        tParameterWatch* watch = mWatches.exchange(nullptr);
        while (watch != nullptr) {
            // The link is read before the node goes back to its pool, after which it may no longer
            // be read.
            tParameterWatch* next = watch->mNext;
            watch->mNext = nullptr;
            // A watch without a pool is only unlinked; its memory stays with whoever made it.
            if (watch->mPool != nullptr) watch->mPool->Free(watch);
            watch = next;
        }
    }
    // Children go by plain delete here, without OnChildRemoved or DestroyChild. An owner that
    // needs those hooks calls DestroyChildren first, as ReleaseCachedObject does.
    cAudioObject* child = mFirstChild;
    while (child != nullptr) {
        cAudioObject* next = child->mNextSibling;
        delete child;
        child = next;
    }
    mFirstChild = nullptr;
}

void cAudioObject::SetRegistryTag(int32_t tag) {
    // The serial is kept and only the tag is replaced. The tag has four bits, so 3 is stored as 3
    // and 0x13 is cut to 3 as well.
    mId = (mId & AUDIO_OBJECT_SERIAL_MASK) | (static_cast<uint32_t>(tag & 0x0f) << AUDIO_OBJECT_TAG_SHIFT);
}

void cAudioObject::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static constexpr uint32_t SKU = HashName("SKU");
    // The base class knows only "SKU" and drops other keys silently, so derived classes can pass
    // on whatever they do not recognise.
    if (key.mNoCaseHash != SKU && key.mHash != SKU) return;
    mSku = AudioTextToInt(value);
    if (cAudioObjectLoader* loader = cAudioObjectLoader::Current())
        if (loader->GetPendingSku() == -1) loader->SetPendingSku(mSku);
}

// Goes through the replaceable factory, so a game's own classes can appear as children. The root
// of a tree does not: LoadTree asks the registry directly.
cAudioObject* cAudioObject::CreateChild(const tAudioKey& classKey, const tAudioKey& /*header*/) { return GetAudioObjectFactory().Create(classKey); }

// The counterpart of CreateChild. LoadChild and DestroyChildren give children up through here, so
// a class that obtains its children in another way must change both together.
void cAudioObject::DestroyChild(cAudioObject* child) { delete child; }

// Appends, so children keep the order in which they were read. The parent now owns the child,
// which must not still be in another list, because its sibling link is cleared here.
void cAudioObject::AddChild(cAudioObject* child) {
    if (child == nullptr || child == this) return;
    child->mParent = this;
    child->mNextSibling = nullptr;
    // mLastChild is only a shortcut to the end of the list. RemoveChild and DestroyChildren clear
    // it, and it is used only while it really has no sibling after it.
    if (mFirstChild != nullptr && mLastChild != nullptr && mLastChild->mNextSibling == nullptr) {
        mLastChild->mNextSibling = child;
    } else {
        // Walking by the address of the link handles the empty list too: the link is then
        // mFirstChild itself.
        cAudioObject** link = &mFirstChild;
        while (*link != nullptr) link = &(*link)->mNextSibling;
        *link = child;
    }
    mLastChild = child;
}

// Counts the direct children by walking the list; no stored count has to be kept in step.
int32_t cAudioObject::GetChildCount() const {
    int32_t count = 0;
    for (const cAudioObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) ++count;
    return count;
}

// Unlinks a direct child without deleting it, so the caller owns it afterwards. False means that
// it was not a child of this object.
bool cAudioObject::RemoveChild(cAudioObject* child) {
    for (cAudioObject** link = &mFirstChild; *link != nullptr; link = &(*link)->mNextSibling) {
        if (*link != child) continue;
        *link = child->mNextSibling;
        // The removed child may have been the last one. Forgetting the shortcut is enough, as
        // AddChild then walks to the end and sets it again.
        mLastChild = nullptr;
        child->mNextSibling = nullptr;
        child->mParent = nullptr;
        return true;
    }
    return false;
}

void cAudioObject::DestroyChildren() {
    // Bottom-up: a child's own subtree is emptied before the child goes. The depth is that of a loaded
    // tree, which the reader bounds.
    mLastChild = nullptr;
    // The head of the list is read afresh on every turn, so the loop still ends properly if
    // OnChildRemoved takes out other children.
    while (cAudioObject* child = mFirstChild) {
        child->DestroyChildren();
        // The child is unlinked before the hook and the destruction, so code run from either sees
        // a list without it.
        mFirstChild = child->mNextSibling;
        child->mNextSibling = nullptr;
        child->mParent = nullptr;
        OnChildRemoved(child);
        DestroyChild(child);
    }
}

// Starts with this object itself and also visits its later siblings, not only what lies below.
// With A holding B and C, and B holding D, a call on A visits A, B, D, C. The visitor must not
// delete the object it is given, whose links are read afterwards.
void cAudioObject::ForEachChild(tVisitor visitor, void* userData, uint32_t classHash) {
    if (visitor == nullptr) return;
    // Along the sibling chain by iteration; down by recursion, as deep as the loaded tree.
    for (cAudioObject* object = this; object != nullptr; object = object->mNextSibling) {
        // A class hash of 0 visits everything. The filter affects only the visit: objects below
        // one of another class are still reached.
        if (classHash == 0 || object->GetClassNameHash() == classHash) visitor(object, userData);
        if (object->mFirstChild != nullptr) object->mFirstChild->ForEachChild(visitor, userData, classHash);
    }
}

// Looks at direct children only and compares the class's own name hash, so an object of a derived
// class with another name does not match.
cAudioObject* cAudioObject::FindChildOfClass(const cAudioObject* object, uint32_t classHash) {
    if (object == nullptr) return nullptr;
    for (cAudioObject* child = object->mFirstChild; child != nullptr; child = child->mNextSibling)
        if (child->GetClassNameHash() == classHash) return child;
    return nullptr;
}

// Direct children only; among children of equal name the first in list order is returned.
cAudioObject* cAudioObject::FindChildByName(uint32_t nameHash) const {
    for (cAudioObject* child = mFirstChild; child != nullptr; child = child->mNextSibling)
        if (child->mNameHash == nameHash) return child;
    return nullptr;
}

void cAudioObject::SetName(const cTextSpan& name) {
    // Only the stored copy is cut to fit the buffer. Two long names that share their first
    // NAME_SIZE - 1 characters read the same but keep different hashes.
    int32_t length = name.GetLength() < NAME_SIZE - 1 ? name.GetLength() : NAME_SIZE - 1;
    // A null text or a negative length becomes the empty name, so the copy below is skipped and
    // only the terminator is written.
    if (length < 0 || name.GetText() == nullptr) length = 0;
    if (length > 0) std::memcpy(mName, name.GetText(), static_cast<size_t>(length));
    mName[length] = '\0';
    // The hash is of the whole name, as every lookup by name hashes the whole text.
    mNameHash = AudioTextHash(name);
}

void cAudioObject::SetName(const char* name) {
    SetName(cTextSpan(name, name != nullptr ? static_cast<int32_t>(std::strlen(name)) : 0));
}

// Puts the watch at the head, so the newest is told first. Its fields must be filled in before the
// call and it must not be in another list, because mNext is overwritten. The destructor later
// returns it to its pool.
void cAudioObject::AddWatch(tParameterWatch* watch) {
    if (watch == nullptr) return;
    cMutexLock hold(GetParameterWatchMutex());
    watch->mNext = mWatches.load(std::memory_order_relaxed);
    // The release order makes the node's fields visible before the node itself, for code that
    // loads the head with acquire order and without the mutex.
    mWatches.store(watch, std::memory_order_release);
}

int32_t cAudioObject::CountWatches() const {
    cMutexLock hold(GetParameterWatchMutex());
    int32_t count = 0;
    for (const tParameterWatch* watch = mWatches.load(std::memory_order_relaxed); watch != nullptr;
         watch = watch->mNext)
        ++count;
    return count;
}

void cAudioObject::PostToWatchers(uint32_t paramHash, const char* paramName, float value) {
    // A watch added while this runs is told of the next change, as it would be had it come just after
    // the walk.
    cMutexLock hold(GetParameterWatchMutex());
    for (const tParameterWatch* watch = mWatches.load(std::memory_order_relaxed); watch != nullptr;
         watch = watch->mNext) {
        if (watch->mWatcher == nullptr) continue;
        // A watch hears either of one parameter by its hash or of every parameter by the special
        // value.
        if (watch->mParamHash != AUDIO_WATCH_ALL_PARAMS && watch->mParamHash != paramHash) continue;
        cAudioMessage message(AUDIOMSG_PARAMETER_CHANGED);
        // The whole id is sent, registry tag included. FindAudioObjectById masks the tag off, so
        // the receiver can pass the number back as it is.
        message.SetInt("Object", static_cast<int32_t>(mId));
        message.SetHash("Param", paramHash);
        message.SetString("ParamName", paramName != nullptr ? paramName : "");
        message.SetFloat("Value", value);
        // The watcher is addressed by its token and not by its pointer.
        PostToHandler(message, watch->mWatcher->GetToken());
    }
}

namespace {
// Carries the wanted serial into the tree walk and the result out of it.
struct tIdSearch {
    uint32_t mSerial;
    cAudioObject* mFound;
};
void MatchId(cAudioObject* object, void* userData) {
    auto& search = *static_cast<tIdSearch*>(userData);
    // A visitor cannot stop the walk, so later objects are still visited; the null test makes the
    // first match the one that stays.
    if (search.mFound == nullptr && object->GetSerial() == search.mSerial) search.mFound = object;
}
}  // namespace

// Searches the graph, then its loaded tree, then the cached trees, and stops at the first place
// that has the object. This walks whole trees, so the cost grows with the number of loaded
// objects. Null when there is no graph.
cAudioObject* FindAudioObjectById(uint32_t id) {
    cAudioSceneGraph* graph = cAudioSceneGraph::Instance();
    if (graph == nullptr) return nullptr;
    // Only the serial is compared, so an id taken before the object was tagged still finds it.
    tIdSearch search{id & AUDIO_OBJECT_SERIAL_MASK, nullptr};
    graph->ForEachChild(&MatchId, &search, 0);
    // When the graph is its own root it has just been searched, and a second walk is skipped.
    if (search.mFound == nullptr && graph->GetRoot() != graph) graph->GetRoot()->ForEachChild(&MatchId, &search, 0);
    const cAudioObjectCache& cache = graph->GetObjectCache();
    for (int32_t i = 0; i < cache.GetCapacity() && search.mFound == nullptr; ++i) {
        const cAudioObjectCache::tEntry& entry = cache.GetEntries()[i];
        // An entry can be in use without an object, after a file that failed to load, hence both
        // tests.
        if (entry.mInUse != 0 && entry.mObject != nullptr) entry.mObject->ForEachChild(&MatchId, &search, 0);
    }
    return search.mFound;
}

// ---- Scene objects and event delivery ----

void cAudioSceneObject::HandleEvent(const cAudioMessage& message) {
    if (TakesEvents(*this)) SendToChildren(this, message);
}

void cAudioSceneObject::UpdateChildren(float seconds) {
    if (!TakesEvents(*this)) return;
    // Names this object as the current handler while its children update, and restores the former
    // one on return.
    cCurrentHandlerScope scope(this);
    // The next sibling is read after the child's Update, so a child must not delete itself there.
    for (cAudioObject* child = mFirstChild; child != nullptr; child = child->GetNextSibling()) {
        cAudioSceneObject* scene = child->AsSceneObject();
        // An inactive child is passed over along with everything below it, since it is the child's
        // own Update that would go further down.
        if (scene != nullptr && TakesEvents(*scene)) scene->Update(seconds);
    }
}

// Lets an object be switched by a message posted to its handle. Kinds other than "Activate" and
// "Deactivate" are ignored here.
void cAudioSceneObject::cSceneHandle::OnMessage(const cAudioMessage& message) {
    if (message.GetKind() == AudioKeyword::ACTIVATE) {
        mOwner.Activate();
    } else if (message.GetKind() == AudioKeyword::DEACTIVATE) {
        mOwner.Deactivate();
    }
}

namespace {
// One scene object's share of a delivery.
void DeliverToSceneObject(cAudioSceneObject* scene, const cAudioMessage& message) {
    const uint32_t kind = message.GetKind();
    // The load and unload hooks run even on an object that takes no events. The activity test
    // comes after them, so it sees any change that OnLoad or OnUnload made.
    if (kind == AudioKeyword::LOAD) scene->OnLoad();
    if (kind == AudioKeyword::UNLOAD) scene->OnUnload();
    if (!TakesEvents(*scene)) return;
    if (kind == AudioKeyword::ACTIVATE) {
        scene->Activate();
    } else if (kind == AudioKeyword::DEACTIVATE) {
        scene->Deactivate();
    } else {
        // "Load" and "Unload" arrive here as well as ordinary events, and by default HandleEvent
        // passes them on to the children.
        scene->HandleEvent(message);
    }
}

// Kept out of line, so that a leaf's SendToChildren is a test and a return with nothing saved. An event
// (every kind but the four state messages, which the walk tells apart once) goes straight to each
// child's HandleEvent.
[[gnu::noinline]] void SendToEachChild(cAudioSceneObject* object, const cAudioMessage& message) {
    cCurrentHandlerScope scope(object);
    // The kind is the same for every child, so it is sorted out once before the loop.
    const bool stateMessage = IsStateKind(message.GetKind());
    for (cAudioObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        // The next sibling is fetched while this child's subtree is handled; it is read again afterwards,
        // as handling may change the list.
        __builtin_prefetch(child->GetNextSibling());
        cAudioSceneObject* scene = child->AsSceneObject();
        // A child that is not a scene object is skipped together with its subtree; the delivery
        // does not look for scene objects beneath it.
        if (scene == nullptr) continue;
        if (stateMessage) {
            DeliverToSceneObject(scene, message);
        } else if (TakesEvents(*scene)) {
            scene->HandleEvent(message);
        }
    }
}
}  // namespace

// Entry point for a delivery to one object. A null pointer, or an object that is not a scene
// object, is ignored.
void DeliverEvent(cAudioObject* object, const cAudioMessage& message) {
    if (cAudioSceneObject* scene = object != nullptr ? object->AsSceneObject() : nullptr)
        DeliverToSceneObject(scene, message);
}

void SendToChildren(cAudioSceneObject* object, const cAudioMessage& message) {
    // Most objects of a tree are leaves.
    if (object != nullptr && object->GetFirstChild() != nullptr) SendToEachChild(object, message);
}

cAudioSceneObject* GetCurrentHandler() { return gCurrentHandler; }

void SetDebugTarget(cAudioObject* object) { gDebugTarget = object; }
cAudioObject* GetDebugTarget() { return gDebugTarget; }

// Follows name hashes from the start object, one level of children per element. With a start named
// Town, the path {Town, Door} stays on Town and then goes to its child Door, and {Door} alone
// gives the same object.
cAudioObject* WalkPath(cAudioObject* start, const uint32_t* elements, int32_t count, int32_t maxSteps) {
    if (start == nullptr || elements == nullptr || count <= 0) return nullptr;
    if (count > tAudioObjectURL::MAX_PARTS) count = tAudioObjectURL::MAX_PARTS;
    // A path longer than maxSteps fails as a whole; a shortened walk would end on some other
    // object.
    if (count > maxSteps) return nullptr;
    cAudioObject* current = start;
    for (int32_t i = 0; i < count; ++i) {
        // The start's own name is tested at every position, not just the first, and leads back to
        // the start before children are considered.
        current = elements[i] == start->GetNameHash() ? start : current->FindChildByName(elements[i]);
        if (current == nullptr) return nullptr;
    }
    return current;
}

// The one-element form: gives the start itself when the name is its own, otherwise its direct
// child of that name.
cAudioObject* WalkPath(cAudioObject* start, uint32_t nameHash, int32_t maxSteps) {
    return WalkPath(start, &nameHash, 1, maxSteps);
}

// ---- The class registry ----

cAudioObject* cAudioObjectFactory::Create(const tAudioKey& classKey) const {
    // The override table is asked first, so a class listed there replaces a registered one of the
    // same name. An entry without a creator is passed over and the search goes on.
    for (int32_t i = 0; i < mCount; ++i)
        if ((mClasses[i].mHash == classKey.mNoCaseHash || mClasses[i].mHash == classKey.mHash) &&
            mClasses[i].mCreate != nullptr)
            return mClasses[i].mCreate();
    // Factories form a chain. Only the last one falls back on the built-in registry, so every
    // override is asked before it.
    return mNext != nullptr ? mNext->Create(classKey) : CreateAudioObject(classKey);
}

namespace {
// Gives classes of different types one function signature for the registry, and places the objects
// in the audio heap.
template <typename T>
cAudioObject* MakeObject() {
    return new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) T;
}
// Tracks come from the sound-effect track pool.
template <>
cAudioObject* MakeObject<cSfxTrack>() {
    return new cSfxTrack;
}

// The string is the class name as it appears in the data and need not equal the C++ name:
// cAudioEmitterObject is registered as "cAudioEmitter" and cAudioParamDefChild as
// "cAudioParamDef".
#define AUDIO_CLASS_ENTRY(Class, Name) \
    { &MakeObject<Class>, HashName(Name), Name }
// The registered classes, in their fixed order; later classes are asked after earlier ones.
const tAudioClassEntry CLASS_REGISTRY[AUDIO_CLASS_COUNT] = {
    AUDIO_CLASS_ENTRY(cAudioObject, "cAudioObject"),
    AUDIO_CLASS_ENTRY(cAudioObjectProxy, "cAudioObjectProxy"),
    AUDIO_CLASS_ENTRY(cAudioObjectSelector, "cAudioObjectSelector"),
    AUDIO_CLASS_ENTRY(cAudioEmitterObject, "cAudioEmitter"),
    AUDIO_CLASS_ENTRY(cAudioActor, "cAudioActor"),
    AUDIO_CLASS_ENTRY(cAudioScene, "cAudioScene"),
    AUDIO_CLASS_ENTRY(cAudioActionCrowdEngineEx, "cAudioActionCrowdEngineEx"),
    AUDIO_CLASS_ENTRY(cAudioActionKeyOffMix, "cAudioActionKeyOffMix"),
    AUDIO_CLASS_ENTRY(cAudioActionKeyOnMix, "cAudioActionKeyOnMix"),
    AUDIO_CLASS_ENTRY(cAudioActionKeyword, "cAudioActionKeyword"),
    AUDIO_CLASS_ENTRY(cAudioActionLoad, "cAudioActionLoad"),
    AUDIO_CLASS_ENTRY(cAudioActionLoadEx, "cAudioActionLoadEx"),
    AUDIO_CLASS_ENTRY(cAudioActionPlay, "cAudioActionPlay"),
    AUDIO_CLASS_ENTRY(cAudioActionPlayEx, "cAudioActionPlayEx"),
    AUDIO_CLASS_ENTRY(cAudioActionStop, "cAudioActionStop"),
    AUDIO_CLASS_ENTRY(cAudioActionPause, "cAudioActionPause"),
    AUDIO_CLASS_ENTRY(cAudioCondition, "cAudioCondition"),
    AUDIO_CLASS_ENTRY(cAudioContext, "cAudioContext"),
    AUDIO_CLASS_ENTRY(cAudioContextProperty, "cAudioContextProperty"),
    AUDIO_CLASS_ENTRY(cAudioPlayTree, "cAudioPlayTree"),
    AUDIO_CLASS_ENTRY(cAudioPlayTreeEntry, "cAudioPlayTreeEntry"),
    AUDIO_CLASS_ENTRY(cAudioPlayTreeGasp, "cAudioPlayTreeGasp"),
    AUDIO_CLASS_ENTRY(cAudioPlayTreeString, "cAudioPlayTreeString"),
    AUDIO_CLASS_ENTRY(cAudioProperty, "cAudioProperty"),
    AUDIO_CLASS_ENTRY(cAudioProximityGroup, "cAudioProximityGroup"),
    AUDIO_CLASS_ENTRY(cAudioProximityLoader, "cAudioProximityLoader"),
    AUDIO_CLASS_ENTRY(cAudioProximityPoint, "cAudioProximityPoint"),
    AUDIO_CLASS_ENTRY(cAudioScenario, "cAudioScenario"),
    AUDIO_CLASS_ENTRY(cAudioConfigGlobalReverb, "cAudioConfigGlobalReverb"),
    AUDIO_CLASS_ENTRY(cGaspConfig, "cGaspConfig"),
    AUDIO_CLASS_ENTRY(cSfxTrack, "cSfxTrack"),
    AUDIO_CLASS_ENTRY(cAudioParamCurve, "cAudioParamCurve"),
    AUDIO_CLASS_ENTRY(cAudioParamDefChild, "cAudioParamDef"),
    AUDIO_CLASS_ENTRY(cAudioParamStore, "cAudioParamStore"),
    AUDIO_CLASS_ENTRY(cCrowdEngineConfig, "cCrowdEngineConfig"),
    AUDIO_CLASS_ENTRY(cAudioMixerChannel, "cAudioMixerChannel"),
    AUDIO_CLASS_ENTRY(cAudioMixerLayer, "cAudioMixerLayer"),
    AUDIO_CLASS_ENTRY(cAudioMixerParamMap, "cAudioMixerParamMap"),
    AUDIO_CLASS_ENTRY(cSurroundMatrix, "cSurroundMatrix"),
    AUDIO_CLASS_ENTRY(cCrowdEngineExConfig, "cCrowdEngineExConfig"),
    AUDIO_CLASS_ENTRY(cAudioJukebox, "cAudioJukebox"),
    AUDIO_CLASS_ENTRY(cAudioJukeboxTrack, "cAudioJukeboxTrack"),
    AUDIO_CLASS_ENTRY(cAudioEventFilter, "cAudioEventFilter"),
    AUDIO_CLASS_ENTRY(cAudioLogicFilter, "cAudioLogicFilter"),
    AUDIO_CLASS_ENTRY(cAudioActionTimer, "cAudioActionTimer"),
    AUDIO_CLASS_ENTRY(cAudioActionSetParam, "cAudioActionSetParam"),
    AUDIO_CLASS_ENTRY(cAudioEventFieldCoord3, "cAudioEventFieldCoord3"),
    AUDIO_CLASS_ENTRY(cAudioEventFieldFloat, "cAudioEventFieldFloat"),
    AUDIO_CLASS_ENTRY(cAudioEventFieldInt, "cAudioEventFieldInt"),
    AUDIO_CLASS_ENTRY(cAudioEventFieldVariant, "cAudioEventFieldVariant"),
    AUDIO_CLASS_ENTRY(cStringSubEntry, "cStringSubEntry"),
    AUDIO_CLASS_ENTRY(cStringSubList, "cStringSubList"),
    AUDIO_CLASS_ENTRY(cLegacyCurveLookup, "cLegacyCurveLookup"),
};
#undef AUDIO_CLASS_ENTRY
}  // namespace

const tAudioClassEntry* GetAudioClassRegistry() { return CLASS_REGISTRY; }

cAudioObject* CreateAudioObject(const tAudioKey& classKey) {
    // Creators are called without a null test, so AUDIO_CLASS_COUNT must equal the number of rows.
    // A spare row would be zero-filled and have no creator.
    for (const tAudioClassEntry& entry : CLASS_REGISTRY)
        if (entry.mHash == classKey.mNoCaseHash || entry.mHash == classKey.mHash) return entry.mCreate();
    // An unknown class is not an error at this level: LoadChild logs it and skips the block, and
    // LoadTree returns null.
    return nullptr;
}

const cAudioObjectFactory& cAudioObjectFactory::GetDefault() {
    // The engine's override table, asked before the registry: the game's own classes go here.
    static const cAudioObjectFactory factory(nullptr, 0);
    // With an empty table and no next factory, each request falls straight through to the
    // registry.
    return factory;
}

const cAudioObjectFactory& GetAudioObjectFactory() {
    return gObjectFactory != nullptr ? *gObjectFactory : cAudioObjectFactory::GetDefault();
}

// Keeps only the pointer, so the factory must live until it is replaced. Passing null brings the
// default back.
void SetAudioObjectFactory(const cAudioObjectFactory* factory) { gObjectFactory = factory; }

// ---- Loading ----

namespace {
// The object's name is also offered as a property under this key, so a class can take settings out
// of its name in SetValueForKey.
const tAudioKey& DecodeNameKey() {
    static const tAudioKey key = MakeAudioKey("decode_name");
    return key;
}

// The property readers get a terminated copy, so that no conversion can read past the value.
void SetValueCopy(cAudioObject* object, const tAudioKey& key, const cTextSpan& value) {
    // The buffer lives only for this call, so SetValueForKey must copy whatever it wants to keep.
    // A longer value is cut to VALUE_SIZE - 1 characters.
    char copy[cAudioObjectLoader::VALUE_SIZE];
    int32_t length = value.GetLength() < cAudioObjectLoader::VALUE_SIZE - 1 ? value.GetLength()
                                                                             : cAudioObjectLoader::VALUE_SIZE - 1;
    if (length < 0 || value.GetText() == nullptr) length = 0;
    if (length > 0) std::memcpy(copy, value.GetText(), static_cast<size_t>(length));
    copy[length] = '\0';
    object->SetValueForKey(key, cTextSpan(copy, length));
}

cTextSpan KeySpan(const tAudioKey& key) { return cTextSpan(key.mText, key.mText != nullptr ? key.mLength : 0); }
}  // namespace

// Loads a block into an object that already exists, so the block's class must be this object's
// own. Children are made along the way by LoadChild.
bool cAudioObject::Load(cAudioObjectLoader& reader) {
    tAudioKey classKey;
    tAudioKey nameKey;
    if (!reader.ReadBlockHeader(&classKey, &nameKey)) return false;
    const char* className = GetClassName();
    // It is a mismatch only when neither hash agrees, so a class name written in other case is
    // accepted. The return comes before the reset and leaves the object untouched.
    if (classKey.mNoCaseHash != HashNameNoCase(className) && classKey.mHash != HashName(className)) {
        reader.NoteClassMismatch(classKey);
        return false;
    }
    // The reset must come before the name and the properties, or it could wipe what was just read.
    if (reader.AsksResetForLoad()) ResetForLoad();
    SetName(KeySpan(nameKey));
    SetValueCopy(this, DecodeNameKey(), KeySpan(nameKey));
    LoadProperties(reader);
    reader.EndBlock();
    return OnBlockEnd();
}

// Reads entries until the reader reports kind 0. An entry is an array, a plain value, or otherwise
// a nested block that becomes a child; properties and children may be mixed in any order.
void cAudioObject::LoadProperties(cAudioObjectLoader& reader) {
    tAudioKey key;
    cTextSpan value;
    for (uint32_t kind = reader.NextEntry(&key); kind != 0; kind = reader.NextEntry(&key)) {
        if (kind == AUDIO_TEXT_TYPE_ARRAY) {
            int32_t count = 0;
            if (!reader.ReadArrayHeader(&count)) return;
            // The count was checked against the text before it sizes the list.
            cTextSpan* values = count > 0 ? new cTextSpan[static_cast<size_t>(count)] : nullptr;
            int32_t read = 0;
            while (read < count && reader.ReadValue(&values[read])) ++read;
            // An array is handed over only when it was read to its end with as many values as
            // announced; a partial one is dropped.
            if (reader.EndArray() && read == count) SetArrayForKey(key, count, values);
            // Frees the list of spans, so SetArrayForKey must not keep the pointer it was given.
            delete[] values;
        } else if (kind == AUDIO_TEXT_TYPE_UNTYPED) {
            reader.ReadValue(&value);
            SetValueCopy(this, key, value);
        } else {
            tAudioKey classKey;
            tAudioKey nameKey;
            if (!reader.ReadBlockHeader(&classKey, &nameKey)) return;
            LoadChild(classKey, nameKey, reader);
            reader.EndBlock();
        }
        // Once the reader has refused the text nothing more is read from it; what was set before
        // stays in the object.
        if (reader.WasRefused()) return;
        reader.Skip();
    }
}

// Makes, fills and links one child. The block's text is read to its end even when no child
// results, so that the reader stands at the next entry.
void cAudioObject::LoadChild(const tAudioKey& classKey, const tAudioKey& nameKey, cAudioObjectLoader& reader) {
    // A "SKU" of this block written before the child decides whether it is made at all.
    const bool made = reader.IsKeptBySku();
    cAudioObject* child = made ? CreateChild(classKey, nameKey) : nullptr;
    if (child == nullptr) {
        if (made)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: unknown audio object class %.*s skipped",
                        classKey.mLength < 63 ? classKey.mLength : 63, classKey.mText);
        // The block is read into a plain object and dropped with it; its own children are filtered the
        // same way, and its "SKU" stays its own.
        cAudioObject scratch;
        // Starting from the parent's mask instead of -1 means that a mask which ruled out this
        // block also rules out the blocks inside it.
        const int32_t saved = reader.EnterBlock(reader.GetPendingSku());
        scratch.LoadProperties(reader);
        reader.LeaveBlock(saved);
        return;
    }
    child->SetName(KeySpan(nameKey));
    // The child is not linked yet and has no parent pointer, so the loader carries the parent for
    // it while its properties are read.
    cAudioObject* parent = reader.SetLoadingParent(this);
    // The child begins with no "SKU" of its own; otherwise the parent's would be taken for the
    // child's in the test below.
    const int32_t saved = reader.EnterBlock(-1);
    if (reader.AsksResetForLoad()) child->ResetForLoad();
    SetValueCopy(child, DecodeNameKey(), KeySpan(nameKey));
    child->LoadProperties(reader);
    // OnBlockEnd runs while the child is still outside the parent's list. Returning false makes
    // the child be dropped.
    const bool ended = child->OnBlockEnd();
    reader.SetLoadingParent(parent);
    // The child's own "SKU", if any, decides; no "SKU" keeps it.
    const bool kept = reader.IsKeptBySku();
    reader.LeaveBlock(saved);
    // The child joins the tree only if it accepted its own block, its "SKU" fits and the reader
    // did not refuse the text. OnChildLoaded thus sees only children that stay.
    if (ended && kept && !reader.WasRefused()) {
        AddChild(child);
        OnChildLoaded(classKey, nameKey, child);
    } else {
        DestroyChild(child);
    }
}

cAudioObjectLoader* cAudioObjectLoader::Current() { return tCurrentLoader; }

void cAudioObjectLoader::SetPendingSku(int32_t sku) { mPendingSku = sku; }

// Sets the mask for a nested block and returns the outer one, which the caller must give to
// LeaveBlock. The saved values live on the callers' stacks, so blocks may nest to any depth the
// reader allows.
int32_t cAudioObjectLoader::EnterBlock(int32_t mask) {
    const int32_t saved = mPendingSku;
    mPendingSku = mask;
    return saved;
}

// Returns the former parent for the caller to restore. LoadChild does so before it goes on to a
// sibling.
cAudioObject* cAudioObjectLoader::SetLoadingParent(cAudioObject* parent) {
    cAudioObject* saved = mLoadingParent;
    mLoadingParent = parent;
    return saved;
}

void cAudioObjectLoader::NoteClassMismatch(const tAudioKey& classKey) {
    // The flag makes Load report failure, since the object's own result is not looked at there.
    mClassMismatch = true;
    // The class name is printed by its length, at most 63 characters, and does not depend on a
    // terminator.
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: audio object text of class %.*s, not the one asked for",
                classKey.mLength < 63 ? classKey.mLength : 63, classKey.mText);
}

bool cAudioObjectLoader::ReadBlockHeader(tAudioKey* classKey, tAudioKey* nameKey) {
    if (mReader == nullptr || !mReader->ReadBlockHeader(classKey, nameKey)) return false;
    // Counts the headers of nested blocks too. Load needs only to know whether the count is still
    // zero, which means that not even the outer header was found.
    ++mHeaders;
    return true;
}

// Without a reader this answers 0, the same as the end of a block, so a loader outside Begin and
// End simply yields nothing.
uint32_t cAudioObjectLoader::NextEntry(tAudioKey* key) { return mReader != nullptr ? mReader->NextEntry(key) : 0; }

bool cAudioObjectLoader::ReadArrayHeader(int32_t* count) {
    return mReader != nullptr && mReader->ReadArrayHeader(count);
}

bool cAudioObjectLoader::EndArray() { return mReader != nullptr && mReader->FinishArray(); }

bool cAudioObjectLoader::ReadValue(cTextSpan* value) { return mReader != nullptr && mReader->ReadValue(value); }

// Installs this loader as the thread's current one and clears the state of an earlier load. When
// it returns false nothing was installed, so End must not be called.
bool cAudioObjectLoader::Begin(const char* text, int32_t length) {
    if (text == nullptr || length <= 0) return false;
    mOuter = tCurrentLoader;
    tCurrentLoader = this;
    mPendingSku = -1;
    mLoadingParent = nullptr;
    mClassMismatch = false;
    mHeaders = 0;
    return true;
}

// Puts the outer loader back, so nested loads must end in the reverse order of their start. The
// reader is a local variable of the caller and must not be pointed at afterwards.
void cAudioObjectLoader::End() {
    tCurrentLoader = mOuter;
    mOuter = nullptr;
    mReader = nullptr;
    mPendingSku = -1;
}

bool cAudioObjectLoader::Load(const char* text, int32_t length, cAudioObject* into) {
    if (into == nullptr || !Begin(text, length)) return false;
    cAudioMessageText reader(text, length, nullptr, 0);
    mReader = &reader;
    into->Load(*this);
    if (mHeaders == 0) AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: audio object text without its header");
    // Success means that the text was read: a header was found, the class matched and the reader
    // refused nothing. The verdict of OnBlockEnd is not part of it. After a failure the object may
    // be partly filled.
    const bool read = mHeaders > 0 && !mClassMismatch && !reader.WasRefused();
    End();
    return read;
}

// For callers that have no object yet: the root's class comes from the text. The caller owns the
// tree returned.
cAudioObject* cAudioObjectLoader::LoadObjectTree(const char* text, int32_t length) {
    if (!Begin(text, length)) return nullptr;
    cAudioMessageText reader(text, length, nullptr, 0);
    mReader = &reader;
    cAudioObject* root = LoadTree();
    End();
    return root;
}

cAudioObject* cAudioObjectLoader::LoadTree() {
    tAudioKey classKey;
    tAudioKey nameKey;
    if (!ReadBlockHeader(&classKey, &nameKey)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: audio object text without its header");
        return nullptr;
    }
    // The root is made by the registry, not filtered by "SKU" and given no ResetForLoad.
    cAudioObject* root = CreateAudioObject(classKey);
    if (root == nullptr) return nullptr;
    root->SetName(KeySpan(nameKey));
    SetValueCopy(root, DecodeNameKey(), KeySpan(nameKey));
    root->LoadProperties(*this);
    EndBlock();
    root->OnBlockEnd();
    return root;
}

// ---- Object URLs ----

void tAudioObjectURL::Parse(const char* text, int32_t length) {
    // Splits at ':' and '/' alike. "SceneGraph:Town/Door" becomes three hashes and a count of 3;
    // elements beyond MAX_PARTS are dropped.
    Clear();
    if (text == nullptr || length <= 0) return;
    int32_t part = 0;
    int32_t start = 0;
    for (int32_t at = 0; at < length && part < MAX_PARTS; ++at) {
        const char c = text[at];
        int32_t hashed = -1;
        int32_t from = start;
        int32_t to = start;
        if (c == ':' || c == '/') {
            // An empty element, as in "a//b", gets no hash but still takes a place, so the
            // elements after it keep their positions.
            if (at > start) {
                mHashes[part] = HashName(text + start, at - start);
                hashed = part;
                to = at;
            }
            ++part;
            start = at + 1;
        } else if (at == length - 1) {
            // The last element has no separator after it, so its length includes the current
            // character. A text that ends in a separator adds no further element.
            mHashes[part] = HashName(text + start, at - start + 1);
            hashed = part;
            to = at + 1;
            ++part;
        }
        // A hash cannot be turned back into a file name, so the element after "SGCache" is
        // remembered as text for FindCachedObject to open later.
        if (hashed == 1 && mHashes[0] == URL_SG_CACHE) {
            char name[tAudioStringRecord::TEXT_SIZE];
            const int32_t nameLength = to - from < 63 ? to - from : 63;
            std::memcpy(name, text + from, static_cast<size_t>(nameLength));
            name[nameLength] = '\0';
            DynamicNames().Set(mHashes[1], cAudioVariant::String(name));
        }
    }
    mCount = part;
}

// The returned text is in a buffer of the calling thread that the next call overwrites, so callers
// copy it if they need it longer. Null for a name that no "SGCache" URL has mentioned.
const char* FindDynamicObjectName(uint32_t nameHash) {
    static thread_local char text[tAudioStringRecord::TEXT_SIZE];
    cAudioVariant value;
    if (!DynamicNames().Get(nameHash, value) || value.GetText() == nullptr) return nullptr;
    std::strncpy(text, value.GetText(), sizeof(text) - 1);
    // strncpy writes no terminator when the text fills the buffer.
    text[sizeof(text) - 1] = '\0';
    return text;
}

void ClearDynamicObjectNames() { DynamicNames().Clear(); }

cAudioObject* ResolveObjectURL(const tAudioObjectURL& url) {
    if (url.mCount <= 0) return nullptr;
    const uint32_t first = url.mHashes[0];
    // Mixer URLs are not resolved here; FindByRootedPath is the lookup that searches the mixer.
    if (first == NO_PART || first == URL_MIXER) return nullptr;
    if (first == URL_SCENE_GRAPH) return gSceneGraph != nullptr ? gSceneGraph->Resolve(url) : nullptr;
    if (first == URL_SG_CACHE) {
        // The report of a failed "1==2 && ..." assertion, with its text exactly as it reads.
        dbAssertFailed("1==2 && \"You should not be calling this API with dynamically loaded object URLs!\"", __FILE__,
                       __LINE__);
        return nullptr;
    }
    return nullptr;
}

// ---- The scene graph ----

cAudioObjectCache::cAudioObjectCache(int32_t capacity) {
    if (capacity <= 0) return;
    mEntries = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) tEntry[static_cast<size_t>(capacity)];
    // If the allocation fails the capacity stays 0, so the loops over the entries do nothing and
    // each request finds the cache full.
    mCapacity = mEntries != nullptr ? capacity : 0;
}

cAudioObjectCache::~cAudioObjectCache() {
    // Reference counts are not consulted: what is still cached goes with the cache, and pointers
    // handed out earlier end here.
    for (int32_t i = 0; i < mCapacity; ++i) delete mEntries[i].mObject;
    delete[] mEntries;
    mEntries = nullptr;
    mCapacity = 0;
    mMap.Clear();
}

// The map holds only an index, so type, range and the in-use mark are checked before it is
// trusted; anything else counts as not found.
int32_t cAudioObjectCache::FindEntry(uint32_t fileHash) const {
    cAudioVariant index;
    if (!mMap.Get(fileHash, index) || index.GetType() != AUDIO_TYPE_INT) return -1;
    const int32_t at = index.AsInt();
    return at >= 0 && at < mCapacity && mEntries[at].mInUse != 0 ? at : -1;
}

// A plain lookup that neither loads a file nor takes a reference. Null can also mean an entry
// whose file failed to load.
cAudioObject* cAudioObjectCache::Find(uint32_t nameHash) const {
    const int32_t at = FindEntry(nameHash);
    return at >= 0 ? mEntries[at].mObject : nullptr;
}

int32_t cAudioObjectCache::TakeEntry() {
    for (int32_t tried = 0; tried < mCapacity; ++tried) {
        // The search starts after the entry taken last and wraps around. With capacity 4 and
        // mCounters[1] at 3 it tries 3, 0, 1, 2.
        const int32_t at =
            static_cast<int32_t>((mCounters[1] + static_cast<uint32_t>(tried)) % static_cast<uint32_t>(mCapacity));
        if (mEntries[at].mInUse != 0) continue;
        mEntries[at] = tEntry();
        // Marked before the file is loaded, so a lookup made during that load cannot be given the
        // same entry.
        mEntries[at].mInUse = 1;
        mCounters[1] = static_cast<uint32_t>((at + 1) % mCapacity);
        ++mCounters[0];
        // mCounters[0] is the number of entries in use and mCounters[2] the highest it has been.
        if (mCounters[0] > mCounters[2]) mCounters[2] = mCounters[0];
        return at;
    }
    return -1;
}

// Only resets the entry. The caller must already have deleted the object, and removes the name
// from the map itself if it was put there.
void cAudioObjectCache::FreeEntry(int32_t index) {
    mEntries[index] = tEntry();
    if (mCounters[0] > 0) --mCounters[0];
}

bool cAudioObjectCache::IsNameInsideDataFolder(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\') return false;
    // Elements are split at either slash; any ".." element climbs out, and a ':' names a drive or stream.
    int32_t elementStart = 0;
    for (int32_t i = 0;; ++i) {
        const char c = name[i];
        if (c == ':') return false;
        if (c == '/' || c == '\\' || c == '\0') {
            // Only an element of exactly two dots is refused: "a/../b" fails, while "a..b" and
            // ".../b" pass. The terminator ends an element like a slash does, so a closing ".." is
            // caught before the name is accepted.
            if (i - elementStart == 2 && name[elementStart] == '.' && name[elementStart + 1] == '.') return false;
            if (c == '\0') return true;
            elementStart = i + 1;
        }
    }
}

// Returns an object of a cached file, loading the file on first use. The first element is the hash
// of the file name, as Resolve has already taken "SGCache" off. Each counted call is to be matched
// by ReleaseCachedObject.
cAudioObject* cAudioObjectCache::FindCachedObject(const tAudioObjectURL& path) {
    if (path.mCount <= 0 || path.mHashes[0] == NO_PART) return nullptr;
    const uint32_t fileHash = path.mHashes[0];
    int32_t at = FindEntry(fileHash);
    if (at < 0) {
        // The entry is claimed before anything is known about the file, so the early returns below
        // must give it back with FreeEntry.
        at = TakeEntry();
        if (at < 0) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                        "cAudioObjectCache::FindCachedObject - Out of cache entries!");
            return nullptr;
        }
        const char* known = FindDynamicObjectName(fileHash);
        if (known == nullptr) {
            FreeEntry(at);
            return nullptr;
        }
        // Copied because the text returned is in the thread's shared buffer, which a lookup made
        // while the file loads would overwrite.
        char name[tAudioStringRecord::TEXT_SIZE];
        std::strncpy(name, known, sizeof(name) - 1);
        name[sizeof(name) - 1] = '\0';
        if (!IsNameInsideDataFolder(name)) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                        "AudioObjectCache Error: %s is not a file of the data folder.", name);
            FreeEntry(at);
            return nullptr;
        }
        const cAudioStore* store = cAudioStore::Instance();
        // Folder and name are joined as they stand, so the root path has to bring its own closing
        // separator.
        const char* folder = store != nullptr && store->GetRootPath() != nullptr ? store->GetRootPath() : "";
        char file[256];
        std::snprintf(file, sizeof(file), "%s%s", folder, name);
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "AudioObjectCache: Attempting to load %s.", file);
        uint32_t size = 0;
        char* text = cFileSystem::LoadTextFile(file, MAP_MISC, GetAudioHeap(), MEM_TEMP, 4, &size);
        if (text != nullptr) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "AudioObjectCache: Loaded %s.", file);
            const uint32_t freeBefore = cMemSystem::GetTotalFree(GetAudioHeap());
            cAudioObject* root = cAudioObjectLoader().LoadObjectTree(text, static_cast<int32_t>(size));
            operator delete[](text);  // routed by address: a game heap or the standard one
            if (root == nullptr) {
                FreeEntry(at);
                return nullptr;
            }
            const uint32_t freeAfter = cMemSystem::GetTotalFree(GetAudioHeap());
            mEntries[at].mObject = root;
            mEntries[at].mValue = freeBefore > freeAfter ? freeBefore - freeAfter : 0;
        } else {
            // The entry stays in use without an object. Later requests for the name find it and
            // get null without trying the file again.
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "AudioObjectCache Error: Failed to load %s.", file);
        }
        if (!mMap.Set(fileHash, cAudioVariant::Int(at)) && !mMap.Has(fileHash)) {
            // No node for the name: the entry could never be found again, so it is not kept.
            delete mEntries[at].mObject;
            FreeEntry(at);
            return nullptr;
        }
    }
    tEntry& entry = mEntries[at];
    // References are counted per file and not per object below it, so "file" and "file/Door" share
    // one count.
    ++entry.mRefCount;
    if (path.mCount == 1 || entry.mObject == nullptr) return entry.mObject;
    // The remaining elements, walked from the root.
    return WalkPath(entry.mObject, &path.mHashes[1], path.mCount - 1, tAudioObjectURL::MAX_PARTS);
}

void cAudioObjectCache::ReleaseCachedObject(const tAudioObjectURL& path) {
    // Only the first element matters, because the count belongs to the whole file.
    const int32_t at = path.mCount > 0 ? FindEntry(path.mHashes[0]) : -1;
    if (at < 0) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "cAudioObjectCache::ReleaseCachedObject - Attempt to release an object that does not exist!");
        return;
    }
    tEntry& entry = mEntries[at];
    // One release too many is logged and the count put back to 0, so it cannot go negative and
    // spoil later counting.
    if (--entry.mRefCount < 0) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "cAudioObjectCache::ReleaseCachedObject - Release an object too many times!");
        entry.mRefCount = 0;
        return;
    }
    // After two finds, the first release leaves the count at 1 and returns here; the second brings
    // it to 0 and goes on to free the tree.
    if (entry.mRefCount != 0 || entry.mObject == nullptr) return;
    // Run before the delete so that OnChildRemoved and DestroyChild are called throughout the
    // tree, which the destructor alone would not do.
    entry.mObject->DestroyChildren();
    delete entry.mObject;
    FreeEntry(at);
    // With the name gone from the map, the next request loads the file again.
    mMap.Remove(path.mHashes[0]);
}

cAudioSceneGraph::cAudioSceneGraph() {
    SetName("SceneGraph");
    // The graph made last is the one that Instance returns.
    gSceneGraph = this;
}

cAudioSceneGraph::~cAudioSceneGraph() {
    // The tree goes while Instance still returns this graph, so objects can reach it from their
    // destructors.
    delete mRoot;
    mRoot = nullptr;
    // If another graph has registered itself since, it stays in place.
    if (gSceneGraph == this) gSceneGraph = nullptr;
}

cAudioSceneGraph* cAudioSceneGraph::Instance() { return gSceneGraph; }

bool cAudioSceneGraph::LoadFromText(const char* text, int32_t length) {
    // The root is a plain scene object that the file's root block loads into.
    auto* root = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cAudioSceneObject;
    if (root == nullptr) return false;
    // The new root is the graph's while it loads: objects that bind by a "SceneGraph" path at their
    // block's end find what was read before them.
    cAudioObject* previous = mRoot;
    // The old tree is only set aside, so that it can be put back if the text turns out not to be a
    // scene graph.
    mRoot = root;
    const bool read = cAudioObjectLoader().Load(text, length, root);
    // Both conditions are needed: a text that failed only after the root got its name is kept with
    // what was read, and replaces the old tree.
    if (!read && root->GetNameHash() == 0) {
        mRoot = previous;
        delete root;  // not a scene graph text: the tree stays as it was
        return false;
    }
    // The old tree goes only after the new one is complete, so both take up memory during the
    // load.
    delete previous;
    return true;
}

cAudioObject* cAudioSceneGraph::Resolve(const tAudioObjectURL& url) {
    if (url.mCount <= 0) return nullptr;
    if (url.mHashes[0] == URL_SG_CACHE) {
        if (url.mCount < 2) return nullptr;
        tAudioObjectURL rest;
        rest.Clear();
        rest.mCount = url.mCount - 1;
        // Drops the first element and moves the others down: {SGCache, file, Door} becomes {file,
        // Door}. The call that follows may load the file, and it takes a reference.
        for (int32_t i = 1; i < url.mCount; ++i) rest.mHashes[i - 1] = url.mHashes[i];
        return mObjectCache.FindCachedObject(rest);
    }
    if (url.mHashes[0] != URL_SCENE_GRAPH) return nullptr;
    // The root's own name is the first element.
    cAudioObject* root = GetRoot();
    cAudioObject* object = root;
    // Starts at 1 because the first element stands for the root whatever the root's name is.
    // "SceneGraph/Town/Door" goes from the root to its child Town and then to Door; "SceneGraph"
    // alone gives the root.
    for (int32_t part = 1; part < url.mCount && object != nullptr; ++part) {
        if (url.mHashes[part] == NO_PART) return nullptr;
        object = object->FindChildByName(url.mHashes[part]);
    }
    return object;
}

cAudioObject* cAudioSceneGraph::FindByPath(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    // An overlong path is refused and not cut, since a cut path could name a different object.
    if (length >= static_cast<size_t>(PATH_TEXT_SIZE)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "cAudioSceneGraph - path of %d characters names nothing",
                    static_cast<int32_t>(length));
        return nullptr;
    }
    char path[PATH_TEXT_SIZE];
    // Runs up to and including the terminator, so the copy is a complete string.
    for (size_t i = 0; i <= length; ++i) path[i] = text[i] == ':' ? '/' : text[i];
    tAudioObjectURL url;
    url.Parse(path, static_cast<int32_t>(length));
    return Resolve(url);
}

namespace {
// The object at or below this one (depth first, as deep as the loaded tree) with the name hash.
cAudioObject* FindNamedBelow(cAudioObject* object, uint32_t nameHash) {
    // The null test also covers a mixer that does not exist, so FindByRootedPath can pass its
    // instance on unchecked.
    if (object == nullptr) return nullptr;
    if (object->GetNameHash() == nameHash) return object;
    for (cAudioObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (cAudioObject* found = FindNamedBelow(child, nameHash)) return found;
    return nullptr;
}
}  // namespace

cAudioObject* cAudioSceneGraph::FindByRootedPath(const char* text) {
    if (text == nullptr) return nullptr;
    // Measures the first element, which alone decides whether the scene graph or the mixer is
    // searched.
    size_t first = 0;
    while (text[first] != '\0' && text[first] != ':' && text[first] != '/') ++first;
    if (first == 0) return nullptr;  // an empty first element names nothing
    const uint32_t head = HashName(text, static_cast<int32_t>(first));
    if (head == URL_SCENE_GRAPH) return FindByPath(text);
    if (head != HashName("Mixer") || text[first] == '\0') return nullptr;
    // What follows the separator is hashed as one name and looked for at any depth: "Mixer/Music"
    // finds the first object named Music in the mixer's tree, or the mixer itself if that is its
    // name.
    return FindNamedBelow(cAudioMixer::Instance(), HashName(text + first + 1));
}

void cAudioSceneGraph::SetActiveScene(int32_t slot, cAudioObject* scene) {
    // A slot out of range is ignored. An object that is not a scene object is stored as null, so
    // passing one empties the slot.
    if (slot >= 0 && slot < SCENE_SLOTS)
        mActive[slot] = scene != nullptr ? static_cast<cAudioSceneObject*>(scene->IsA(cAudioSceneObject::CLASS_HASH))
                                         : nullptr;
}

// ---- The jukebox ----

void cAudioJukebox::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    // The order here must match that of NAMES, as the index found in the hash table is used
    // directly as the case label.
    enum { TRIGGER_PLAY, TRIGGER_STOP, PLAYBACK_MODE, OUTPUT_VOLUME, MIXER_CATEGORY, LOOP_CURRENT_TRACK, KEY_COUNT };
    static const char* const NAMES[KEY_COUNT] = {"TriggerPlay",  "TriggerStop",   "PlaybackMode",
                                                 "OutputVolume", "MixerCategory", "LoopCurrentTrack"};
    static uint32_t hashes[KEY_COUNT] = {};
    // The hashes are worked out on the first call; a zero in the first place means that this has
    // not been done yet.
    if (hashes[0] == 0)
        for (int32_t i = 0; i < KEY_COUNT; ++i) hashes[i] = HashNameNoCase(NAMES[i]);
    // When no key matches, the index ends at KEY_COUNT, which falls to the default case and lets
    // the base class look for "SKU".
    int32_t which = 0;
    while (which < KEY_COUNT && hashes[which] != key.mNoCaseHash) ++which;
    switch (which) {
        case TRIGGER_PLAY: value.ToHashes(mTriggerPlay, MAX_TRIGGERS); break;
        case TRIGGER_STOP: value.ToHashes(mTriggerStop, MAX_TRIGGERS); break;
        case PLAYBACK_MODE: static_cast<void>(value.ToInt()); break;  // read; no member keeps it
        case OUTPUT_VOLUME: mOutputVolume = value.ToFloat(); break;
        // An empty value is stored as 0, meaning no category, and not as the hash of an empty
        // text.
        case MIXER_CATEGORY: mMixerCategory = value.IsEmpty() ? 0u : value.ToHash(); break;
        case LOOP_CURRENT_TRACK: mLoopCurrentTrack = value.ToBool(); break;
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}
