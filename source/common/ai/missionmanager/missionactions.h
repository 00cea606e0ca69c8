// The mission objects: every object of the mission file is one of the 78 mission classes, all derived
// from cMissionAction. A mission is a tree (its definition, the triggers below it, the actions below
// those); running a tree raises one MissionActionExecute record per action on the host, and every
// machine performs the records of one outermost run together, in the order they were raised.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetproperty.h"

class cMission;
class cMissionManager;
class cMissionActionExecuteBroadcastEvent;
class cScene;
class cSerializeStream;

// One program-wide count of nested executions (cGame::Update checks it is back at 0 every frame).
extern int32_t gMissionActionExecutionLevel;

class cMissionAction;
// A child for which the filter answers true is skipped.
using tMissionActionFilter = bool (*)(const cMissionAction* child);

class cMissionAction : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cMissionAction");

    cMissionAction() = default;
    ~cMissionAction() override;

    uint32_t GetType() const override { return TYPE; }
    // "IgnoreAction", "REMOVE_BEFORE_SHIP" and "SkipInCoop", in that order; classes register these
    // first and then their own.
    void RegisterProperties() override;
    // The parser's hook at the closing brace is the class's own conversion of its properties.
    bool Finalise() final { return ParseSpecialProperty(); }
    virtual bool ParseSpecialProperty() { return true; }
    // The done flag (one byte), then every child in order; false after the first child that fails.
    virtual bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags);
    // The same with one flag of the class's own (one byte) after the done flag, before the children.
    bool SerialiseWithFlag(cSerializeStream* stream, uint32_t* cursor, uint32_t flags, bool& flag);
    virtual void Reset() { mDone = false; }
    // The guarded run of this object: on the host or offline (and not "SkipInCoop" in a connected
    // network game) it raises its record; a client does nothing here and performs the record when the
    // host's bulk arrives.
    virtual void TryExecute(cScene* scene, cMission* mission, int32_t player);
    // A hook for data errors found at run time.
    virtual void ReportError(const char*) {}
    // Runs every child that is neither done nor "IgnoreAction", in sibling order.
    virtual void ExecuteChildren(cScene* scene, cMission* mission, int32_t player, tMissionActionFilter filter);
    // Called every frame while the object is in the mission manager's pending-action table.
    virtual void UpdatePending(cScene*, float) {}
    // Raises this action's MissionActionExecute record. The plain action is a container: it is
    // raised, and performing it runs its children.
    virtual void SendExecute(cScene* scene, cMission* mission, int32_t player);
    // The action's effect, performed on every machine.
    virtual void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record);

    // The run gate shared by TryExecute and ExecuteChildren.
    static void RunGated(cMissionAction* object, cScene* scene, cMission* mission, int32_t player);
    // Opens and closes one execution level; closing the outermost sends the pending bulk.
    static void EnterExecution();
    static void LeaveExecution(cScene* scene);

    cMissionAction* GetFirstAction() const { return AsAction(GetFirstChild()); }
    cMissionAction* GetNextAction() const { return AsAction(GetNextSibling()); }
    // Every object of the mission family is a mission action.
    static cMissionAction* AsAction(cAssetFactoryObject* object) { return static_cast<cMissionAction*>(object); }

    bool mIgnoreAction = false;
    bool mDone = false;
    bool mRemoveBeforeShip = false;
    bool mSkipInCoop = false;
};

// The actions' common head: the type, the declared properties' defaults, and the base's properties
// registered before the action's own.
#define GM_MISSION_ACTION_KIND(name, base)             \
    static constexpr uint32_t TYPE = HashName(#name);  \
    name() { ApplyPropertyDefaults(*this); }           \
    uint32_t GetType() const override { return TYPE; } \
    void RegisterProperties() override {               \
        base::RegisterProperties();                    \
        RegisterDeclaredProperties(*this);             \
    }

// The mission recorded in the nearest definition above the object; none without one.
cMission* FindOwningMission(const cMissionAction* object);

// The mission manager of the scene's AI manager; none without one.
cMissionManager* MissionManagerOf(cScene* scene);

// The definition of one mission: its scheduling, presentation and reward; its children are the
// mission's triggers. It is never executed itself.
class cMissionDefinition : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionDefinition");
    static constexpr int32_t MAX_TIME = 2147483647;

    cMissionDefinition();
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    // Clamps the start time and duration to 0 or more and turns the three level names into level ids;
    // never fails.
    bool ParseSpecialProperty() override;
    void TryExecute(cScene*, cMission*, int32_t) override {}
    void SendExecute(cScene*, cMission*, int32_t) override {}
    void Execute(cScene*, const cMissionActionExecuteBroadcastEvent&) override {}

    // MissionType 1, 2 and 14 are the story's.
    static bool IsStoryType(int32_t type) { return type == 1 || type == 2 || type == 14; }
    bool IsStoryMission() const { return IsStoryType(mMissionType); }
    // The start time plus the duration, saturated rather than wrapped.
    int32_t GetDeadline() const;
    // The reward of a success: 0 when the reward is not above 0; a scoop request multiplies it by
    // (1 + the succeeding player's scaled attribute 21) when that attribute is set, truncated.
    int32_t GetReward(bool attributeSet, float scaledAttribute) const;

    int32_t mModule = 0;
    int32_t mMissionType = 0;
    cStringName mParentMissionName;
    int32_t mDisplayName = 0;
    int32_t mDescriptionSummary = 0;
    int32_t mCaseFileScreenDescription = 0;
    bool mExplicitStart = false;
    bool mWaitUntilEnd = false;
    int32_t mStartTime = 0;
    int32_t mDuration = 0;
    int32_t mMissionCompletePP = 0;
    int32_t mLevelRequiredToStart = 0;
    int32_t mCantFailOnLevel = 0;
    cStringName mPrerequisiteMissionName;
    cStringName mFailPrerequisiteMissionName;
    bool mShowInHUD = false;
    int32_t mLevelToStartAtIfDebugging = 0;
    cStringName mDebugSpawnPoint;
    bool mShowInDebugMenu = false;
    bool mDontAutoCompleteOnDebugJump = false;
    bool mMissionIsScoopRequest = false;

    // Set by the mission manager once every mission exists.
    cMission* mPrerequisiteMission = nullptr;
    cMission* mFailPrerequisiteMission = nullptr;
    cMission* mParentMission = nullptr;
    cMission* mMission = nullptr;
    bool mAnnounced = false;

private:
    // The level names are read into names shared by every definition and converted at the brace.
    static cStringName sLevelRequiredToStartName;
    static cStringName sCantFailOnLevelName;
    static cStringName sLevelToStartAtIfDebuggingName;
};

// The triggers whose children the mission runs at its start, end, failure and success; they differ only
// in their class.
#define GM_MISSION_TRIGGER_CLASS(name)                     \
    class name : public cMissionAction {                   \
    public:                                                \
        static constexpr uint32_t TYPE = HashName(#name);  \
        uint32_t GetType() const override { return TYPE; } \
    };
GM_MISSION_TRIGGER_CLASS(cMissionOnEnter)
GM_MISSION_TRIGGER_CLASS(cMissionOnEnd)
GM_MISSION_TRIGGER_CLASS(cMissionOnFail)
GM_MISSION_TRIGGER_CLASS(cMissionOnSuccess)
#undef GM_MISSION_TRIGGER_CLASS

// A radio call: it waits in the mission manager's radio levels until the player answers; then its
// content runs.
class cMissionPhoneCall : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionPhoneCall, cMissionAction)
    // Unless answered, the call joins the radio: priority 1 when high, else 0.
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    int32_t GetPriority() const { return mHighPriority ? 1 : 0; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "HighPriority", mHighPriority, false);
        v(PROPERTY_BOOL, "DeactivateOnLevelTransition", mDeactivateOnLevelTransition, false);
    }
    bool mHighPriority = false;
    bool mDeactivateOnLevelTransition = false;
    bool mAnswered = false;
    // Set when the drop of optional calls took it off the radio.
    bool mSkipped = false;
};
