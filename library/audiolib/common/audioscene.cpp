// Scenes and their banks, scenarios, and the scene graph's three slots with their queued changes.
#include <cstring>
#include <initializer_list>

#include "library/audiolib/common/audiobehaviour.h"
#include "library/audiolib/common/audioconditions.h"
#include "library/systemlib/common/timer.h"
#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/common/audiostore.h"
#include "library/systemlib/common/hash.h"

namespace {

cAudioBankRequests gEngineBankRequests;
// Null means that the engine's own requests are used; see GetAudioBankRequests.
cAudioBankRequests* gBankRequests = nullptr;

constexpr int32_t BANK_LOAD_PRIORITY = 2;

// Hashes are logged and compared as signed numbers, so 0xFFFFFFFF appears as -1. The bits stay the
// same.
int32_t AsId(uint32_t hash) { return static_cast<int32_t>(hash); }

// Delivers to the object itself, whereas SendToChildrenOf passes it by and reaches only those
// beneath it.
void Send(cAudioSceneObject* object, uint32_t kind) {
    const cAudioMessage message(kind);
    DeliverEvent(object, message);
}

void SendToChildrenOf(cAudioSceneObject* object, uint32_t kind) {
    const cAudioMessage message(kind);
    SendToChildren(object, message);
}


// Zero marks an unused entry, so a message of kind 0 never matches, not even an empty list.
bool Holds(const uint32_t (&keywords)[cAudioScenario::MAX_KEYWORDS], uint32_t kind) {
    for (uint32_t keyword : keywords)
        if (keyword != 0 && keyword == kind) return true;
    return false;
}

}  // namespace

// ---- Bank requests ----

void cAudioBankRequests::Load(const char* name, int32_t bank, int32_t responseHandler) {
    cAudioEngine* engine = cAudioEngine::Instance();
    if (engine != nullptr) engine->LoadAsset(name, bank, BANK_LOAD_PRIORITY, false, 1, responseHandler, false);
}

void cAudioBankRequests::Unload(const char* name, int32_t bank) {
    cAudioEngine* engine = cAudioEngine::Instance();
    if (engine != nullptr) engine->UnloadAsset(name, bank, 0.0f, 1, 0);
}

// The result must equal the "AssetHash" in the engine's answers, because OnFeedback finds the bank
// by it. The store's own hashing is therefore preferred, with the plain name hash for when there
// is no store.
int32_t cAudioBankRequests::HashBank(const char* name) const {
    const cAudioStore* store = cAudioStore::Instance();
    return store != nullptr ? store->HashAssetName(name, nullptr) : static_cast<int32_t>(HashName(name));
}

cAudioBankRequests& GetAudioBankRequests() { return gBankRequests != nullptr ? *gBankRequests : gEngineBankRequests; }
// The pointer is kept without taking ownership, so the object must outlive its use. Passing null
// brings back the default.
void SetAudioBankRequests(cAudioBankRequests* requests) { gBankRequests = requests; }

// ---- Scenes ----

cAudioScene::cAudioScene() : cAudioSceneObject(ALWAYS_ACTIVE) {}

// The engine holds a pointer to mFeedback, a member of this scene, so the registration must end
// before the scene does.
cAudioScene::~cAudioScene() { Unregister(); }

void cAudioScene::Register() {
    cAudioEngine* engine = cAudioEngine::Instance();
    // Repeated calls do nothing. Without an engine the scene stays unregistered, and OnLoad then
    // passes 0 as the handler for the answers.
    if (mRegistered || engine == nullptr) return;
    engine->RegisterHandler(&mFeedback);
    mRegistered = true;
}

void cAudioScene::Unregister() {
    cAudioEngine* engine = cAudioEngine::Instance();
    if (!mRegistered) return;
    if (engine != nullptr) engine->UnregisterHandler(&mFeedback);
    // Cleared even when the engine is already gone, since no registration can be left then.
    mRegistered = false;
}

void cAudioScene::OnLoad() {
    if (mState != UNLOADED) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "Warning: Attempted to load cAudioScene #%d in non-deactivated state.", AsId(GetNameHash()));
        return;
    }
    // The state and the registration are set before the first bank is asked for, because
    // OnFeedback finishes the load only in LOADING and answers need a handler to arrive at.
    mState = LOADING;
    Register();
    bool requested = false;
    for (tBank& bank : mBanks) {
        if (bank.mName[0] == '\0') continue;
        // Marked before the request goes out, so an answer that came during the call would not be
        // overwritten.
        bank.mState = BANK_REQUESTED;
        requested = true;
        GetAudioBankRequests().Load(bank.mName, bank.mBankId, mRegistered ? mFeedback.GetToken() : 0);
    }
    // With no named bank no answer will ever come, so the load finishes within this call.
    // ExecuteSceneChange looks for this and activates such a scene at once.
    if (!requested) FinishLoading();
}

// Only makes the scene ready: its children hear nothing until an ACTIVATE message brings it to
// Activate. No more answers are needed, so the handler is unregistered.
void cAudioScene::FinishLoading() {
    Unregister();
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Scene #%d Load Finished", AsId(GetNameHash()));
    mState = LOAD_FINISHED;
}

void cAudioScene::OnFeedback(const cAudioMessage& message) {
    const uint32_t kind = message.GetKind();
    if (kind == AudioKeyword::ACTIVATE) {
        Activate();
        return;
    }
    if (kind == AudioKeyword::DEACTIVATE) {
        Deactivate();
        return;
    }
    if (kind != AUDIOMSG_LOAD_ANSWER && kind != AUDIOMSG_UNLOAD_ANSWER) return;
    const bool loaded = kind == AUDIOMSG_LOAD_ANSWER;
    const int32_t hash = message.GetInt("AssetHash", 0);
    tBank* named = nullptr;
    for (tBank& bank : mBanks)
        if (bank.mName[0] != '\0' && GetAudioBankRequests().HashBank(bank.mName) == hash) named = &bank;
    if (named == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                    loaded ? "Error: Scene received load feedback for unmonitored asset #%d.\n"
                           : "Error: Scene received unload feedback for unmonitored asset #%d.\n",
                    hash);
        return;
    }
    if (loaded) {
        // A bank that failed still counts as finished: the scene goes on without it.
        named->mState = message.GetInt("Result", AudioResult::ERROR_DATA_NOT_FOUND) == 0 ? BANK_LOADED : BANK_FAILED;
    } else {
        named->mState = BANK_NOT_LOADED;
    }
    // For a load, loaded and failed banks both count as done; for an unload, each must be back to
    // not loaded. Unnamed entries are ignored. With one bank loaded, one failed and one entry
    // unnamed, the load is complete; with one still requested it is not.
    bool all = true;
    for (const tBank& bank : mBanks) {
        if (bank.mName[0] == '\0') continue;
        all = all && (loaded ? bank.mState == BANK_LOADED || bank.mState == BANK_FAILED : bank.mState == BANK_NOT_LOADED);
    }
    if (!all) return;
    if (loaded) {
        // An answer that completes the set after the scene has left LOADING updates its bank but
        // must not throw the scene back to LOAD_FINISHED.
        if (mState == LOADING) FinishLoading();
        return;
    }
    Unregister();
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Scene #%d Unload Finished", AsId(GetNameHash()));
    mState = UNLOAD_FINISHED;
}

void cAudioScene::Activate() {
    // Accepts only a finished load, so a second ACTIVATE, or one that comes while banks are still
    // loading, is logged and the children do not get "enter" twice.
    if (mState != LOAD_FINISHED) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                    "Error: cAudioScene attempted to activate in non-load finished state (%d)", mState);
        return;
    }
    SendToChildrenOf(this, AudioKeyword::ENTER);
    mState = ACTIVE;
}

void cAudioScene::Deactivate() {
    if (mState != ACTIVE) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                    "Error: cAudioScene attempted to deactivate in non-active state (%d)", mState);
        return;
    }
    SendToChildrenOf(this, AudioKeyword::EXIT);
    mState = DEACTIVATED;
}

void cAudioScene::OnUnload() {
    if (mState != DEACTIVATED) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Scene #%d unloaded without deactivation.",
                    AsId(GetNameHash()));
        // Lets the children hear "exit" if the scene was still active. In any other state
        // Deactivate only logs, and the banks are unloaded all the same.
        Deactivate();
    }
    for (tBank& bank : mBanks) {
        if (bank.mName[0] == '\0') continue;
        bank.mState = BANK_NOT_LOADED;
        GetAudioBankRequests().Unload(bank.mName, bank.mBankId);
    }
    mState = UNLOADED;
}

void cAudioScene::HandleEvent(const cAudioMessage& message) { SendToChildren(this, message); }

// ---- Scenarios ----

void cAudioScenario::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const cAudioKeyNames KEYS{"ActivationEvent",    "DeactivationEvent", "ActivationVariable",
                                "DeactivationVariable", "ActivationValue", "DeactivationValue"};
    // The case numbers are positions in the KEYS list above, so a new key must be added to both in
    // the same place. Unknown keys go to the base class.
    switch (KEYS.Find(key)) {
        case 0: value.ToHashes(mActivationKeywords, MAX_KEYWORDS); break;
        case 1: value.ToHashes(mDeactivationKeywords, MAX_KEYWORDS); break;
        // An empty name is stored as 0, which the rest of the class reads as no variable and
        // therefore no condition.
        case 2: mActivationVariable = value.IsEmpty() ? 0u : value.ToHash(); break;
        case 3: mDeactivationVariable = value.IsEmpty() ? 0u : value.ToHash(); break;
        case 4: mActivationValue = value.ToFloat(); break;
        case 5: mDeactivationValue = value.ToFloat(); break;
        default: cAudioSceneObject::SetValueForKey(key, value); break;
    }
}

// A parameter that cannot be read counts as not equal, so a condition on it fails. The comparison
// is exact: a value of 1 is met by 1.0 but not by 0.999.
bool cAudioScenario::VariableEquals(uint32_t variable, float value) {
    float current = 0.0f;
    return GetGlobalParam(variable, &current) == 0 && current == value;
}

void cAudioScenario::SetActive(bool on) {
    if (on == mActive) return;
    if (on) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Scenario #%d activated.", AsId(GetNameHash()));
        Activate();
        mActive = true;  // its children take the "enter" it sends them
        SendToChildrenOf(this, AudioKeyword::ENTER);
    } else {
        // On the way out the children get "exit" while mActive is still true, and the flag drops
        // only afterwards; this mirrors the way in, where it is raised before "enter".
        SendToChildrenOf(this, AudioKeyword::EXIT);
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Scenario #%d deactivated.", AsId(GetNameHash()));
        Deactivate();
    }
    mActive = on;
}

// Takes the same steps as SetActive(false), for the keyword path in HandleEvent.
void cAudioScenario::SwitchOff() {
    if (!mActive) return;
    SendToChildrenOf(this, AudioKeyword::EXIT);
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Scenario #%d deactivated.", AsId(GetNameHash()));
    Deactivate();
    mActive = false;
}

void cAudioScenario::HandleEvent(const cAudioMessage& message) {
    const uint32_t kind = message.GetKind();
    // The order matters: activation is tested first, then the children get the message, then
    // deactivation is tested. A keyword that switches the scenario on thus also reaches its
    // children, and one that switches it off reaches them before they go quiet. A keyword in both
    // lists can do both in one call.
    if (Holds(mActivationKeywords, kind)) {
        // Variable 0 means that the keyword alone is enough; otherwise the parameter must hold the
        // given value at this moment. It is not watched further after a failed test.
        if (mActivationVariable == 0 || VariableEquals(mActivationVariable, mActivationValue)) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioScenario - Activating, Keyword = #%d", AsId(kind));
            SetActive(true);
        } else {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO,
                        "cAudioScenario - Failed to activate. Condition failed, Keyword = #%d", AsId(kind));
        }
    }
    if (mActive) SendToChildren(this, message);
    // Reached even when the scenario is inactive; SwitchOff then returns without sending anything.
    if (!Holds(mDeactivationKeywords, kind)) return;
    if (mDeactivationVariable != 0 && !VariableEquals(mDeactivationVariable, mDeactivationValue)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO,
                    "cAudioScenario - Failed to deactivate. Condition failed, Keyword = #%d", AsId(kind));
        return;
    }
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioScenario - Deactivating, Keyword = #%d", AsId(kind));
    SwitchOff();
}

void cAudioScenario::Update(float seconds) {
    bool keywords = false;
    for (uint32_t keyword : mActivationKeywords) keywords = keywords || keyword != 0;
    float current = 0.0f;
    // The variable drives the scenario on its own only when no activation keyword is set. A
    // parameter that cannot be read leaves the state as it is.
    if (!keywords && mActivationVariable != 0 && GetGlobalParam(mActivationVariable, &current) == 0) {
        const bool on = current == mActivationValue;
        // Logged when the parameter switches it, not every frame it merely agrees.
        if (on != mActive)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioScenario - Activating. Condition passed in update");
        // Works in both directions. With an activation value of 2, a parameter going from 2 to 3
        // switches the scenario off at the next update, without the deactivation variable being
        // consulted.
        SetActive(on);
    }
    if (mActive) UpdateChildren(seconds);
}

void cAudioScenario::cScenarioHandle::OnMessage(const cAudioMessage& message) {
    // A broadcast can only switch off, and only what is on. No deactivation condition is tested on
    // this path.
    if (message.GetKind() != AudioKeyword::DEACTIVATE || !mOwner.mActive) return;
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioScenario - Deactivating from broadcast message");
    mOwner.SetActive(false);
}

// ---- The scene graph's slots ----

int32_t cAudioSceneGraph::QueueSceneChange(int32_t slot, const char* name) {
    if (name == nullptr || name[0] == '\0') {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "cAudioSceneGraph - Empty scene change attempted");
        return AudioResult::ERROR_BAD_PARAMETERS;
    }
    if (slot < 0 || slot >= SCENE_SLOTS) return AudioResult::ERROR_BAD_PARAMETERS;
    // A slot holds one pending change, and a second is refused rather than replacing the first, so
    // the caller has to execute or cancel that one before queueing another.
    if (mQueued[slot] != nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                    "Error: Unable to queue scene(%d) %s.  Execute or cancel existing scene change.", slot, name);
        return AudioResult::ERROR_RESOURCE_LOCKED;
    }
    const uint32_t hash = HashName(name);
    // Only direct children of the root are searched, and the first with the right name and class
    // wins. The class test also makes the cast below valid, because it admits just scenes and
    // proxies, both of which are scene objects.
    for (cAudioObject* child = GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        const uint32_t classHash = child->GetClassNameHash();
        if (child->GetNameHash() != hash ||
            (classHash != cAudioScene::CLASS_HASH && classHash != cAudioObjectProxy::CLASS_HASH))
            continue;
        mQueued[slot] = static_cast<cAudioSceneObject*>(child);
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioSceneGraph - QueueSceneChange(%d): %s", slot, name);
        return 0;
    }
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "cAudioSceneGraph - Error: Could not queue scene(%d) = %s", slot,
                name);
    return AudioResult::ERROR_DATA_NOT_FOUND;
}

// Returns 1 only when the new scene is still loading after the change. 0 covers a scene activated
// at once as well as the cases where there was nothing to do.
int32_t cAudioSceneGraph::ExecuteSceneChange(int32_t slot) {
    if (slot < 0 || slot >= SCENE_SLOTS) return 0;
    cAudioSceneObject* scene = mQueued[slot];
    // Emptied before any check, so the slot can take a new change even when this one turns out to
    // name the scene already in it.
    mQueued[slot] = nullptr;
    if (scene == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioSceneGraph - No scene change to execute.");
        return 0;
    }
    if (scene == mActive[slot]) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "cAudioSceneGraph - Tried to reload scene(%d)", slot);
        return 0;
    }
    if (mActive[slot] != nullptr) {
        // The old scene must be deactivated before it is unloaded, so its children get "exit"
        // while its banks are still there. Unloading first would make OnUnload warn and deactivate
        // by itself.
        Send(mActive[slot], AudioKeyword::DEACTIVATE);
        Send(mActive[slot], AudioKeyword::UNLOAD);
    }
    mActive[slot] = scene;
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioSceneGraph - ExecuteSceneChange(%d)", slot);
    Send(scene, AudioKeyword::LOAD);
    // A scene without banks finishes within the LOAD message and can be activated here. One that
    // waits for answers is activated by a later Update or ActivateLoadedScenes.
    if (!scene->IsLoadFinished()) return 1;
    Send(scene, AudioKeyword::ACTIVATE);
    return 0;
}

void cAudioSceneGraph::ExecuteAllSceneChanges() {
    for (int32_t slot = 0; slot < SCENE_SLOTS; ++slot)
        if (mQueued[slot] != nullptr) ExecuteSceneChange(slot);
}

void cAudioSceneGraph::Update(float seconds) {
    for (cAudioSceneObject* scene : mActive) {
        if (scene == nullptr) continue;
        // Activation comes before the update, so a scene whose load has just finished is entered
        // and updated in the same frame. Once activated it no longer reports a finished load and
        // is not sent the message again.
        if (scene->IsLoadFinished()) Send(scene, AudioKeyword::ACTIVATE);
        scene->Update(seconds);
    }
}

void cAudioSceneGraph::SendToScenes(const cAudioMessage& event) {
    for (cAudioSceneObject* scene : mActive)
        if (scene != nullptr) DeliverEvent(scene, event);
}

bool cAudioSceneGraph::IsSlotRunning(int32_t slot) const {
    return slot >= 0 && slot < SCENE_SLOTS && mActive[slot] != nullptr && mActive[slot]->IsRunning();
}

void cAudioSceneGraph::ActivateLoadedScenes() {
    for (cAudioSceneObject* scene : mActive)
        if (scene != nullptr && scene->IsLoadFinished()) Send(scene, AudioKeyword::ACTIVATE);
}

// True only when no slot has a pending change and each occupied slot is running. Empty slots do
// not hold it back, so a graph without scenes is settled.
bool cAudioSceneGraph::IsSettled() const {
    for (int32_t slot = 0; slot < SCENE_SLOTS; ++slot)
        if (mQueued[slot] != nullptr || (mActive[slot] != nullptr && !mActive[slot]->IsRunning())) return false;
    return true;
}

cAudioSceneObject* cAudioSceneGraph::GetLevelScene() {
    // The placeholder stands in for an empty slot 2, so callers never get null.
    return mActive[2] != nullptr ? mActive[2] : &mPlaceholder;
}

void cAudioSceneGraph::Release(const tAudioObjectURL& url) {
    // Only cached paths with something after "SGCache" have an object to give back; other paths
    // are ignored.
    if (url.mCount < 2 || url.mHashes[0] != HashName("SGCache")) return;
    tAudioObjectURL rest;
    rest.Clear();
    rest.mCount = url.mCount - 1;
    // The cache knows its objects without the leading part, so it is dropped: a path of three
    // hashes, SGCache, A, B, becomes the two hashes A, B.
    for (int32_t i = 1; i < url.mCount; ++i) rest.mHashes[i - 1] = url.mHashes[i];
    mObjectCache.ReleaseCachedObject(rest);
}

// Accepts paths that start at the scene graph or at its cache. An empty path, or one with any
// other start, gives null.
cAudioObject* cAudioSceneGraph::ResolveTarget(const tAudioObjectURL& url) {
    if (url.mCount <= 0) return nullptr;
    const uint32_t first = url.mHashes[0];
    if (first == HashName("SceneGraph") || first == HashName("SGCache")) return Resolve(url);
    return nullptr;
}

// ---- Proxies ----

namespace {
// Proxies forwarding into proxies, on this thread, right now.
thread_local int32_t tForwardDepth = 0;
}  // namespace

// One forwarded call: counts the proxies in a row and stops the chain past the limit.
class cAudioObjectProxy::cForward {
public:
    // Made on the stack around each forwarded call, so the depth equals the number of proxies now
    // nested on this thread. The count goes up before the test and the destructor always takes it
    // down, so it stays balanced after a stop too. The proxy that goes past MAX_FORWARDS drops its
    // target and sets mLooped, which ends the chain there.
    explicit cForward(const cAudioObjectProxy& proxy) : mProxy(const_cast<cAudioObjectProxy&>(proxy)) {
        ++tForwardDepth;
        if (tForwardDepth > MAX_FORWARDS && !mProxy.mLooped) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                        "cAudioObjectProxy #%d - forwarding through more than %d proxies stopped; no target kept",
                        AsId(mProxy.GetNameHash()), MAX_FORWARDS);
            mProxy.mLooped = true;
            mProxy.mTarget = nullptr;
        }
    }
    ~cForward() { --tForwardDepth; }
    // Null for a proxy that was stopped, so callers need only the one null check for no target and
    // for a loop.
    cAudioSceneObject* Target() const { return mProxy.mLooped ? nullptr : mProxy.mTarget; }

private:
    cAudioObjectProxy& mProxy;
};

void cAudioObjectProxy::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const cAudioKeyNames KEYS{"TargetURL"};
    if (KEYS.Find(key) != 0) {
        cAudioSceneObject::SetValueForKey(key, value);
        return;
    }
    // A new path forgets the old target and clears mLooped, so a proxy that was stopped can bind
    // again. No other function here clears that flag.
    mPath.Clear();
    if (value.GetText() != nullptr) mPath.Parse(value.GetText(), value.GetLength());
    mTarget = nullptr;
    mLooped = false;
}

bool cAudioObjectProxy::IsCachedPath() const { return mPath.mCount > 0 && mPath.mHashes[0] == HashName("SGCache"); }

// Finds the target on first need and keeps it. Later calls return at the first line, as do a
// stopped proxy, an empty path, and a cached path unless evenCached is set; only OnLoad sets that,
// so merely updating or querying a proxy does not bring a cached object in.
cAudioSceneObject* cAudioObjectProxy::Bind(bool evenCached) {
    if (mTarget != nullptr || mLooped || mPath.mCount <= 0 || (IsCachedPath() && !evenCached)) return mTarget;
    cAudioSceneGraph* graph = cAudioSceneGraph::Instance();
    if (graph == nullptr) return nullptr;
    mBinding = BINDING;
    cAudioObject* found = graph->ResolveTarget(mPath);
    // Never itself or one of its ancestors: forwarding there would come back here.
    for (const cAudioObject* at = this; at != nullptr && found != nullptr; at = at->GetParent())
        if (at == found) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "cAudioObjectProxy #%d - a proxy cannot stand for itself or "
                        "an object above it", AsId(GetNameHash()));
            found = nullptr;
        }
    // IsA gives null for anything that is not a scene object, so the cast never changes a foreign
    // type.
    mTarget = found != nullptr ? static_cast<cAudioSceneObject*>(found->IsA(cAudioSceneObject::CLASS_HASH)) : nullptr;
    // Set even when nothing was found. The proxy then has a binding state but no target, which
    // TargetState allows for, and the next Bind tries again.
    mBinding = IsCachedPath() ? BOUND_CACHED : BOUND;
    return mTarget;
}

bool cAudioObjectProxy::TargetState(int32_t state, bool (cAudioSceneObject::*query)() const) const {
    const cForward forward(*this);
    cAudioSceneObject* target = forward.Target();
    // Without a target, or with one that has no loading of its own, the binding state alone
    // answers. Otherwise both must agree: a proxy in BOUND_CACHED whose target is still waiting
    // for banks does not report a finished load.
    if (target == nullptr || !target->IsLoadable()) return mBinding == state;
    return mBinding == state && (target->*query)();
}

bool cAudioObjectProxy::IsActive() const {
    // Binding is put off until it is needed, so even this const query may have to do it first.
    const_cast<cAudioObjectProxy*>(this)->Bind(false);
    const cForward forward(*this);
    return forward.Target() != nullptr && forward.Target()->IsActive();
}

bool cAudioObjectProxy::IsUnloaded() const { return TargetState(UNBOUND, &cAudioSceneObject::IsUnloaded); }
bool cAudioObjectProxy::IsLoadFinished() const {
    return TargetState(BOUND_CACHED, &cAudioSceneObject::IsLoadFinished);
}
bool cAudioObjectProxy::IsRunning() const { return TargetState(BOUND, &cAudioSceneObject::IsRunning); }

void cAudioObjectProxy::OnLoad() {
    // The one place that may bind a cached path, so a proxy to a cached object must get LOAD
    // before other calls can reach its target.
    Bind(true);
    const cForward forward(*this);
    if (forward.Target() != nullptr) forward.Target()->OnLoad();
}

void cAudioObjectProxy::OnUnload() {
    {
        // The inner block ends the forwarding before the release below. The target is unloaded
        // first, because giving the cached object back may be the end of it; the pointer is then
        // cleared so that it is not used again.
        const cForward forward(*this);
        if (forward.Target() != nullptr) forward.Target()->OnUnload();
    }
    if (IsCachedPath() && mTarget != nullptr)
        if (cAudioSceneGraph* graph = cAudioSceneGraph::Instance()) graph->Release(mPath);
    mTarget = nullptr;
    mBinding = UNBOUND;
}

void cAudioObjectProxy::Activate() {
    Bind(false);
    {
        const cForward forward(*this);
        if (forward.Target() != nullptr) forward.Target()->Activate();
    }
    // Moves a cached proxy from BOUND_CACHED to BOUND. IsLoadFinished then stops being true, so
    // the graph does not send ACTIVATE again, and IsRunning can become true.
    mBinding = BOUND;
}

void cAudioObjectProxy::Deactivate() {
    mBinding = DEACTIVATED;
    if (mTarget == nullptr) Bind(false);
    const cForward forward(*this);
    if (forward.Target() != nullptr) forward.Target()->Deactivate();
}

void cAudioObjectProxy::Update(float seconds) {
    Bind(false);
    const cForward forward(*this);
    if (forward.Target() != nullptr) forward.Target()->Update(seconds);
}

void cAudioObjectProxy::HandleEvent(const cAudioMessage& message) {
    Bind(false);
    const cForward forward(*this);
    if (forward.Target() != nullptr) forward.Target()->HandleEvent(message);
}

int32_t cAudioObjectProxy::Query(const cAudioMessage& request, cAudioMessage& reply) {
    Bind(false);
    const cForward forward(*this);
    // A proxy without a target answers -1, the same as an object that does not know the request.
    return forward.Target() != nullptr ? forward.Target()->Query(request, reply) : -1;
}

// ---- Selectors ----

void cAudioObjectSelector::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const cAudioKeyNames KEYS{"SelectionMode"};
    if (KEYS.Find(key) == 0)
        mSelectionMode = value.ToInt();
    else
        cAudioSceneObject::SetValueForKey(key, value);
}

// Picks a child whose conditions hold, in at most as many attempts as there are children. Mode 1
// draws at random and any other value goes round in order. Null means no children, none that
// passed, or a last pick that is no longer a child.
cAudioObject* cAudioObjectSelector::PickNext() {
    int32_t count = 0;
    for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) ++count;
    const auto childAt = [this](int32_t index) {
        cAudioObject* child = GetFirstChild();
        while (index-- > 0 && child != nullptr) child = child->GetNextSibling();
        return child;
    };
    for (int32_t attempt = 0; attempt < count; ++attempt) {
        cAudioObject* candidate = nullptr;
        if (mSelectionMode == 1) {
            // Draws again until the child differs from the last one. The count test is needed
            // because with a single child the loop would never end.
            do {
                candidate = childAt(static_cast<int32_t>(Rand(2) % static_cast<uint32_t>(count)));
            } while (count > 1 && candidate == mLastSelected);
        } else {
            int32_t index = 0;  // no last one: the rotation counts from the first child
            if (mLastSelected != nullptr) {
                index = -1;
                int32_t at = 0;
                for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling(), ++at)
                    if (child == mLastSelected) index = at;
                // The last pick is only compared by address, never followed, so it may already
                // have been destroyed. Forgetting it lets the next call start afresh.
                if (index < 0) {
                    mLastSelected = nullptr;  // it left the list: this pick fails
                    return nullptr;
                }
            }
            // The remainder leads from the last child back to the first. With three children and
            // no last pick, the calls try index 1, then 2, then 0. With one child the result is
            // always 0.
            candidate = childAt((index + 1) % count);
        }
        // Remembered before its conditions are tested, so a refused child still moves the rotation
        // on and the next attempt tries the one after it.
        mLastSelected = candidate;
        if (AllConditionsHold(candidate)) return candidate;
    }
    return nullptr;
}

int32_t cAudioObjectSelector::Query(const cAudioMessage& request, cAudioMessage& reply) {
    // Answers only "GetNext". Other kinds, and a pick that finds nothing, return -1 and leave the
    // reply untouched.
    if (request.GetKind() != HashName("GetNext")) return -1;
    cAudioObject* picked = PickNext();
    if (picked == nullptr) return -1;
    reply.SetObject("SelectedObject", picked);
    return 0;
}
