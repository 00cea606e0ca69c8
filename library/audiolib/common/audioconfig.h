// The audio configuration that sizes the sound-effect side of the library, and the key readers of the
// audio objects the data files define (scenes, the load, pause and play actions, event field variants
// and logic filters). Every reader compares the key's case-folded hash with its names in table order
// and hands any other key to its base.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audiovariant.h"

// An asset reference: "name", or "archive" ':' or '/' "name"; each at most 63 characters, a closing
// double quote dropped.
struct tAudioAssetReference {
    static constexpr int32_t NAME_SIZE = 64;
    char mArchive[NAME_SIZE] = {};
    char mName[NAME_SIZE] = {};
};
void ReadAssetReference(const cTextSpan& text, tAudioAssetReference* out);

// A number that is a whole number gives 'I', any other number 'F', "true"/"false" (any case) 'B', any
// other text its HashName ('H'). A text the value held before is given back first.
void ReadTypedValue(const cTextSpan& text, cAudioVariant* out);

class cAudioConfig : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioConfig");
    static constexpr const char* CLASS_NAME = "cAudioConfig";

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }

    int32_t mMaxSfxs = 256;
    int32_t mMaxSfxTracks = 512;
    int32_t mMaxSamples = 512;
    int32_t mMaxTrackModifierVolumeEnvelopes = 512;
    int32_t mMaxSfxTrackParamCurves = 256;
    int32_t mMaxAudioParamCurveNodes = 512;
    int32_t mMaxStreams = 8;  // read; the back end's stream count is what the streams get
    int32_t mMaxParamWatcherRecords = 1024;
    bool mEnableCurveStore = false;
    bool mEnableRemoteLink = false;  // no key: the game switches it
};

class cAudioScene : public cAudioSceneObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioScene");
    static constexpr const char* CLASS_NAME = "cAudioScene";
    static constexpr int32_t BANK_COUNT = 5;
    static constexpr int32_t BANK_NAME_SIZE = 48;  // 47 characters kept

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioSceneObject::IsA(classHash);
    }

    // Scene states, and a bank's.
    enum : int32_t { UNLOADED = 0, LOADING = 1, LOAD_FINISHED = 2, ACTIVE = 3, DEACTIVATED = 4, UNLOAD_FINISHED = 5 };
    enum : int32_t { BANK_NOT_LOADED = 0, BANK_REQUESTED = 1, BANK_LOADED = 2, BANK_FAILED = 3 };

    cAudioScene();
    ~cAudioScene() override;

    bool IsActive() const final { return true; }
    bool IsLoadable() const override { return true; }
    bool IsUnloaded() const override { return mState == UNLOADED; }
    bool IsLoadFinished() const override { return mState == LOAD_FINISHED; }
    bool IsRunning() const override { return mState == ACTIVE; }
    // Requests every named bank (priority 2, the scene's handle answering); without banks the load has
    // finished at once. Only from the unloaded state.
    void OnLoad() override;
    // Deactivates first when it is not deactivated; then unloads every named bank at once, answering
    // nobody, and is unloaded again.
    void OnUnload() override;
    void Activate() override;
    void Deactivate() override;
    // Every event goes on to the children, whatever the state.
    void HandleEvent(const cAudioMessage& message) override;
    cAudioObjectHandle& GetHandle() override { return mFeedbackHandle; }
    int32_t GetState() const { return mState; }
    // The handler the engine's bank answers (519 loaded, 520 unloaded) reach while the scene loads.
    cAudioMessageHandler& GetFeedbackHandler() { return mFeedback; }

    struct tBank {
        char mName[BANK_NAME_SIZE] = {};
        int32_t mBankId = 0;
        int32_t mState = BANK_NOT_LOADED;
    };
    tBank mBanks[BANK_COUNT];

private:
    // The bank answers, and "Activate" and "Deactivate" by id.
    void OnFeedback(const cAudioMessage& message);
    void FinishLoading();
    class cFeedback : public cAudioMessageHandler {
    public:
        explicit cFeedback(cAudioScene& owner) : mOwner(owner) {}
        void HandleMessage(cAudioMessage& message) override { mOwner.OnFeedback(message); }

    private:
        cAudioScene& mOwner;
    };
    class cFeedbackHandle : public cAudioObjectHandle {
    public:
        explicit cFeedbackHandle(cAudioScene& owner) : mOwner(owner) {}
        void OnMessage(const cAudioMessage& message) override { mOwner.OnFeedback(message); }

    private:
        cAudioScene& mOwner;
    };
    void Register();
    void Unregister();

    int32_t mState = UNLOADED;
    cFeedback mFeedback{*this};
    cFeedbackHandle mFeedbackHandle{*this};
    bool mRegistered = false;
};

// How scenes ask for their banks: the engine's store by default; a test records the requests.
class cAudioBankRequests {
public:
    virtual ~cAudioBankRequests() = default;
    virtual void Load(const char* name, int32_t bank, int32_t responseHandler);
    virtual void Unload(const char* name, int32_t bank);
    // The hash the answers name a bank by: the store's asset hash of the name while a store exists.
    virtual int32_t HashBank(const char* name) const;
};
cAudioBankRequests& GetAudioBankRequests();
// None: the engine's store again.
void SetAudioBankRequests(cAudioBankRequests* requests);

// The base of every action: it waits for one keyword, tests its condition and its playback percentage,
// performs its effect (Execute) and then tells its children with an "action" event. Crossing conditions
// are also polled every update, so a parameter that crosses fires the action without any event.
class cAudioAction : public cAudioSceneObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioAction");
    static constexpr const char* CLASS_NAME = "cAudioAction";
    // The condition operators.
    enum : int32_t {
        EQUAL = 0,
        GREATER = 1,
        LESS = 2,
        GREATER_EQUAL = 3,
        LESS_EQUAL = 4,
        NOT_EQUAL = 5,
        CROSSES_ABOVE = 6,
        CROSSES_BELOW = 7
    };
    static constexpr int32_t RANDOM_STREAM = 3;

    // "TriggerEvent", "ConditionOperator", "ConditionValue", "PlaybackPercentage", then the base, then
    // "ConditionVariable": "Parent:" and a name reads that parameter of the object being loaded as this
    // action's parent, any other text a global parameter.
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    // An action always takes events.
    cAudioAction() : cAudioSceneObject(ALWAYS_ACTIVE) {}
    bool IsActive() const final { return true; }
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioSceneObject::IsA(classHash);
    }
    // Polls a crossing condition; the children are not updated.
    void Update(float seconds) override;
    using cAudioSceneObject::Update;
    // The trigger, the condition, the percentage, Execute, then "action" to the children.
    void HandleEvent(const cAudioMessage& event) override;
    // The kind's effect; the base has none.
    virtual void Execute(const cAudioMessage& /*event*/) {}

    bool HasCondition() const { return mConditionVariable != 0 || mConditionParam != nullptr; }
    // False without a condition; a crossing operator remembers the value it saw.
    bool TestCondition();
    // 100 or more always; below, a draw of the random stream modulo 100 no greater than the percentage.
    bool TestPlaybackPercentage() const;

    uint32_t mTriggerEvent = 0;
    uint32_t mConditionVariable = 0;
    int32_t mConditionOperator = EQUAL;
    float mConditionValue = 0.0f;
    // The parent's parameter: the object that answers it and the parameter's name hash.
    cAudioObject* mConditionParam = nullptr;
    uint32_t mConditionParamName = 0;
    int32_t mPlaybackPercentage = 100;
    float mLastConditionValue = 0.0f;
};

class cAudioActionLoadEx : public cAudioAction {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioActionLoadEx");
    static constexpr const char* CLASS_NAME = "cAudioActionLoadEx";

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioAction::IsA(classHash);
    }

    uint32_t mLoadEvent = 0;  // 0: none
    uint32_t mUnloadEvent = 0;
    int32_t mBankId = 0;
    float mUnloadDeferTime = 0.0f;
};

class cAudioActionPause : public cAudioAction {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioActionPause");
    static constexpr const char* CLASS_NAME = "cAudioActionPause";
    static constexpr int32_t MAX_CATEGORIES = 4;

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioAction::IsA(classHash);
    }

    uint32_t mCategories[MAX_CATEGORIES] = {};
    int32_t mCategoryCount = 0;
    bool mUnPause = false;
    bool mAllButSelected = false;
};

class cAudioActionPlay : public cAudioAction {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioActionPlay");
    static constexpr const char* CLASS_NAME = "cAudioActionPlay";

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioAction::IsA(classHash);
    }

    tAudioAssetReference mAsset;
    bool mLoop = false;
    uint32_t mMixerCategory = 0;  // 0: none
    int32_t mPriority = 0;
    bool mOneShot = false;
};

// The extended play action: its properties, the request it plays (-1 none) and the following of a moving
// context, whose "ContextUpdate" events move the playing request to the event's "Position".
class cAudioActionPlayEx : public cAudioAction {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioActionPlayEx");
    static constexpr const char* CLASS_NAME = "cAudioActionPlayEx";

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioAction::IsA(classHash);
    }
    void HandleEvent(const cAudioMessage& event) override;
    // A "Modify" of the playing request with the event's first "Position" (three floats), not waited
    // for; nothing without a request or such a position.
    void FollowPosition(const cAudioMessage& event);

    uint32_t mMixerCategory = 0;  // 0: none
    int32_t mPriority = 0;
    int32_t mReqID = -1;
    bool mLoop = false;
    bool mOneShot = false;
};

// A proximity loader: loads its banks while the listener is within its radius of its position.
class cAudioProximityLoader : public cAudioSceneObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioProximityLoader");
    static constexpr const char* CLASS_NAME = "cAudioProximityLoader";

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioSceneObject::IsA(classHash);
    }
    float GetLoadRadius() const { return mLoadRadius; }
    const COORD3& GetPosition() const { return mPosition; }

private:
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mLoadRadius = 0.0f;
};

class cAudioEventFieldVariant : public cAudioSceneObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioEventFieldVariant");
    static constexpr const char* CLASS_NAME = "cAudioEventFieldVariant";

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioSceneObject::IsA(classHash);
    }

    uint32_t mEventField = 0;  // 0: none
    cAudioVariant mEventValue;  // gives its text back when destroyed
};

class cAudioLogicFilter : public cAudioSceneObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioLogicFilter");
    static constexpr const char* CLASS_NAME = "cAudioLogicFilter";

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioSceneObject::IsA(classHash);
    }

    // The crossing state: the armed bit (no test yet) and the above bit (the last test saw v above c).
    static constexpr uint8_t CROSS_ARMED = 1;
    static constexpr uint8_t CROSS_ABOVE = 2;

    cAudioLogicFilter() : cAudioSceneObject(ALWAYS_ACTIVE) {}
    bool IsActive() const final { return true; }
    void ResetForLoad() override;
    // The trigger ("*" or the event's kind), then the event's field of the variable's name with its own
    // type (else the global parameter), compared typed, crossings on the filter's state.
    bool Test(const cAudioMessage& event);
    // "enter" arms the crossings; the children receive "exit", "Deactivate" and what passes the test.
    void HandleEvent(const cAudioMessage& event) override;
    void Activate() override { mCrossFlags = CROSS_ARMED; }
    // ERROR_FAILED_CONDITION (-22) when the test fails; else the children's answers in order, stopping at
    // the first choice (OR, 1), at the first refusal (AND, 0), or at none; the last answer
    // (2147483647 without children).
    int32_t Query(const cAudioMessage& event, cAudioMessage& reply) override;

    uint32_t mTriggerEvent = HashName("*");  // 0: none
    uint32_t mConditionVariable = 0;
    int32_t mConditionOperator = 0;
    cAudioVariant mConditionValue;
    int32_t mChildBooleanOperator = 0;
    uint8_t mCrossFlags = 0;
};
