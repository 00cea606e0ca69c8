// The registered classes of the sound behaviour that have only their identity so far: a class name,
// a base, IsA, and a key reader that passes every key to its base. Each grows here as its behaviour is
// built; until then a definition block of the class loads (its keys ignored, its children kept).
#pragma once

#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audioconditions.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparams.h"

// ---- Scene graph: proxies, selectors, scenarios ----

// Stands for a scene object elsewhere ("TargetURL": a "SceneGraph" path, or an "SGCache" file that is
// loaded only when the proxy's scene loads and released when it unloads) and forwards every operation
// to it. It never binds to itself or an ancestor, and forwarding through more than 8 proxies in a row
// stops (logged once; the proxy then has no target), so definition data cannot make a call recurse.
class cAudioObjectProxy : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioObjectProxy, cAudioSceneObject)
    enum : int32_t { UNBOUND = 0, BINDING = 1, BOUND_CACHED = 2, BOUND = 3, DEACTIVATED = 4 };
    static constexpr int32_t MAX_FORWARDS = 8;

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    bool IsActive() const override;
    bool IsLoadable() const override { return true; }
    bool IsUnloaded() const override;
    bool IsLoadFinished() const override;
    bool IsRunning() const override;
    void OnLoad() override;
    void OnUnload() override;
    void Activate() override;
    void Deactivate() override;
    void Update(float seconds) override;
    using cAudioSceneObject::Update;
    void HandleEvent(const cAudioMessage& message) override;
    int32_t Query(const cAudioMessage& request, cAudioMessage& reply) override;
    cAudioSceneObject* GetTarget() const { return mTarget; }

private:
    bool IsCachedPath() const;
    // Binds when there is no target yet (cached paths only when asked to); the target, or none.
    cAudioSceneObject* Bind(bool evenCached);
    // Whether the state and the loadable target's answer agree.
    bool TargetState(int32_t state, bool (cAudioSceneObject::*query)() const) const;
    class cForward;

    tAudioObjectURL mPath{};
    cAudioSceneObject* mTarget = nullptr;
    int32_t mBinding = UNBOUND;
    bool mLooped = false;  // forwarding ran into the limit: no target any more
};

// Hands out one child at a time ("GetNext"): random picks (mode 1) never the same twice in a row,
// other modes the child after the last one; a candidate is accepted when its conditions hold.
class cAudioObjectSelector : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioObjectSelector, cAudioSceneObject)

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    // "GetNext": 0 and the object field "SelectedObject" when a child was picked; -1 otherwise.
    int32_t Query(const cAudioMessage& request, cAudioMessage& reply) override;
    cAudioObject* PickNext();

    int32_t mSelectionMode = 0;
    cAudioObject* mLastSelected = nullptr;
};

// Switches itself on and off by keywords (up to four each way, each hashed as written, blanks
// included) and by a global parameter equal to a value; while on, its children receive events and
// updates.
class cAudioScenario : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioScenario, cAudioSceneObject)
    static constexpr int32_t MAX_KEYWORDS = 4;

    cAudioScenario() : cAudioSceneObject(ALWAYS_ACTIVE) {}
    bool IsActive() const final { return true; }
    bool IsRunning() const override { return true; }
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    void HandleEvent(const cAudioMessage& message) override;
    void Update(float seconds) override;
    using cAudioSceneObject::Update;
    cAudioObjectHandle& GetHandle() override { return mScenarioHandle; }
    void SetActive(bool on);
    bool GetActive() const { return mActive; }

    uint32_t mActivationKeywords[MAX_KEYWORDS] = {};
    uint32_t mDeactivationKeywords[MAX_KEYWORDS] = {};
    uint32_t mActivationVariable = 0;
    float mActivationValue = 0.0f;
    uint32_t mDeactivationVariable = 0;
    float mDeactivationValue = 0.0f;

private:
    // Whether the named global parameter equals the value; false when it cannot be read.
    static bool VariableEquals(uint32_t variable, float value);
    void SwitchOff();
    class cScenarioHandle : public cAudioObjectHandle {
    public:
        explicit cScenarioHandle(cAudioScenario& owner) : mOwner(owner) {}
        void OnMessage(const cAudioMessage& message) override;

    private:
        cAudioScenario& mOwner;
    };
    bool mActive = false;
    cScenarioHandle mScenarioHandle{*this};
};

// ---- Actors, contexts and emitters ----

// The emitter object of a definition, registered as "cAudioEmitter" (the engine's emitter record,
// which a play request carries, keeps that name in code).
class cAudioEmitterObject : public cAudioSceneObject {
public:
    static constexpr const char* CLASS_NAME = "cAudioEmitter";
    static constexpr uint32_t CLASS_HASH = HashName("cAudioEmitter");
    const char* GetClassName() const override { return CLASS_NAME; }
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioSceneObject::IsA(classHash);
    }
};

class cAudioActor : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioActor, cAudioSceneObject)
};

class cAudioContext : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioContext, cAudioSceneObject)
};

class cAudioContextProperty : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioContextProperty, cAudioSceneObject)
};

// ---- Actions ----

class cAudioActionCrowdEngineEx : public cAudioAction {
public:
    AUDIO_OBJECT_CLASS(cAudioActionCrowdEngineEx, cAudioAction)
};

class cAudioActionKeyOffMix : public cAudioAction {
public:
    AUDIO_OBJECT_CLASS(cAudioActionKeyOffMix, cAudioAction)
};

class cAudioActionKeyOnMix : public cAudioAction {
public:
    AUDIO_OBJECT_CLASS(cAudioActionKeyOnMix, cAudioAction)
};

// Turns the event it reacts to into another keyword: delivered at once to the object serving its
// children ("SendTo" 3), or posted back to the game's engine-message handler as "SubmitKeyword" with
// the fields its children describe (0: into the scene graph, 1: to "TargetHandler", 2: both).
class cAudioActionKeyword : public cAudioAction {
public:
    AUDIO_OBJECT_CLASS(cAudioActionKeyword, cAudioAction)
    enum : int32_t { SEND_TO_SCENE_GRAPH = 0, SEND_TO_TARGET = 1, SEND_TO_BOTH = 2, SEND_TO_CURRENT_HANDLER = 3 };
    // Keywords delivered at once may make other keyword actions fire at once: the ninth delivery nested
    // in one another is dropped, and so is every other one until the outermost returns.
    static constexpr int32_t MAX_NESTED_DELIVERIES = 8;

    // "EventToFire", "TargetHandler", "InheritBoundVars", "SendTo", then the action's keys.
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    void Execute(const cAudioMessage& event) override;

    uint32_t mEventToFire = 0;
    uint32_t mTargetHandler = 0;
    bool mInheritBoundVars = false;
    int32_t mSendTo = SEND_TO_SCENE_GRAPH;

private:
    void DeliverToCurrentHandler();
    // Each child's field in child order, the target, the routing and the inherited fields.
    void BuildSubmitKeyword(const cAudioMessage& event, cAudioMessage& message) const;
};

class cAudioActionLoad : public cAudioAction {
public:
    AUDIO_OBJECT_CLASS(cAudioActionLoad, cAudioAction)
};

class cAudioActionStop : public cAudioAction {
public:
    AUDIO_OBJECT_CLASS(cAudioActionStop, cAudioAction)
};

class cAudioActionSetParam : public cAudioAction {
public:
    AUDIO_OBJECT_CLASS(cAudioActionSetParam, cAudioAction)
};

class cAudioActionTimer : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioActionTimer, cAudioSceneObject)
};

// ---- Play trees ----

class cAudioPlayTree : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioPlayTree, cAudioSceneObject)
};

class cAudioPlayTreeEntry : public cAudioObject {
public:
    AUDIO_OBJECT_CLASS(cAudioPlayTreeEntry, cAudioObject)
};

class cAudioPlayTreeGasp : public cAudioObject {
public:
    AUDIO_OBJECT_CLASS(cAudioPlayTreeGasp, cAudioObject)
};

class cAudioPlayTreeString : public cAudioObject {
public:
    AUDIO_OBJECT_CLASS(cAudioPlayTreeString, cAudioObject)
};

// ---- Proximity points and groups ----

class cAudioProximityGroup : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioProximityGroup, cAudioSceneObject)
};

class cAudioProximityPoint : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioProximityPoint, cAudioSceneObject)
};

// ---- Configurations: reverb, speech, crowds ----

class cAudioConfigGlobalReverb : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioConfigGlobalReverb, cAudioSceneObject)
};

class cGaspConfig : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cGaspConfig, cAudioSceneObject)
};

class cCrowdEngineConfig : public cAudioScenario {
public:
    AUDIO_OBJECT_CLASS(cCrowdEngineConfig, cAudioScenario)
};

class cCrowdEngineExConfig : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cCrowdEngineExConfig, cAudioSceneObject)
};

// ---- The jukebox's tracks ----

class cAudioJukeboxTrack : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioJukeboxTrack, cAudioSceneObject)
};

// ---- String substitution ----

// One substitution: its name is the text replaced, "OutputString" (at most 63 characters) the
// replacement. It counts its own children as they are loaded and removed.
class cStringSubEntry : public cAudioObject {
public:
    AUDIO_OBJECT_CLASS(cStringSubEntry, cAudioObject)
    static constexpr int32_t TEXT_SIZE = 64;

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    void OnChildLoaded(const tAudioKey& /*classKey*/, const tAudioKey& /*header*/, cAudioObject* /*child*/) override {
        ++mChildCount;
    }
    void OnChildRemoved(cAudioObject* /*child*/) override { --mChildCount; }
    int32_t GetChildCount() const override { return mChildCount; }
    const char* GetOutputString() const { return mOutputString; }

private:
    char mOutputString[TEXT_SIZE] = {};
    int32_t mChildCount = 0;
};

// A list of substitutions: its children are the entries; it has no keys of its own.
class cStringSubList : public cAudioObject {
public:
    AUDIO_OBJECT_CLASS(cStringSubList, cAudioObject)

    // The replacement of the text when an entry of that name exists; null otherwise.
    const char* Find(const char* text) const;
};
