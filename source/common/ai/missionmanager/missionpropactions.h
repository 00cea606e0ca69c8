// The mission actions that put props into the world and shape what it offers: a spawned item named after
// its action, the per-level prop restrictions, pawn-shop prices, and the numbered command that opens
// doors, moves and marks props, completes missions and sets the story's switches.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/assetproperty.h"

class cDynamicProp;

// A zero or non-finite quaternion reads as no turn; any other is made unit length.
QUAT NormaliseMissionRotation(const QUAT& rotation);

// Creates a prop of an item definition, named after this action so that later commands find it; its
// children run at once when none needs the prop, else on the frame the prop is ready.
class cMissionSpawnItem : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSpawnItem, cMissionAction)
    static constexpr uint32_t CREATION_NOT_INTERACTIVE = 0x4;
    static constexpr uint32_t CREATION_STATIC = 0x2000;
    static constexpr uint32_t CREATION_FIXED = 0x10000;
    static constexpr uint32_t REQUEST_FIELDS = 0xb0;
    static constexpr int32_t KIND = 2;
    static constexpr int32_t PHYSICS_OFF = -2;
    bool ParseSpecialProperty() override;
    // Nothing for a co-op-only spawn outside an online co-op game, nor for a unique item a player
    // already carries.
    void SendExecute(cScene* scene, cMission* mission, int32_t player) override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    void UpdatePending(cScene* scene, float frameTime) override;
    // True when every child is a prop command that needs no prop yet.
    bool ChildrenNeedNoProp() const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_ROTATION, "Rotation", mRotation, QUAT(0.0f, 0.0f, 0.0f, 1.0f));
        v(PROPERTY_HASHED_NAME_ALT, "ItemName", mItemName, 0u);
        v(PROPERTY_BOOL, "CoopOnly", mCoopOnly, false);
        v(PROPERTY_INT, "SpawnPropFromCategory", mSpawnPropFromCategory, -1);
        v(PROPERTY_BOOL, "DisablePhysicsOnInitialPlacement", mDisablePhysicsOnInitialPlacement, false);
        v(PROPERTY_BOOL, "NonInteractableProp", mNonInteractableProp, false);
        v(PROPERTY_BOOL, "IsStatic", mIsStatic, false);
        v(PROPERTY_BOOL, "FixOnPlacement", mFixOnPlacement, false);
        v(PROPERTY_INT, "TextureSubType", mTextureSubType, -1);
    }
    COORD3 mLocation;
    QUAT mRotation;
    uint32_t mItemName = 0;
    bool mCoopOnly = false;
    int32_t mSpawnPropFromCategory = -1;
    bool mDisablePhysicsOnInitialPlacement = false;
    bool mNonInteractableProp = false;
    bool mIsStatic = false;
    bool mFixOnPlacement = false;
    int32_t mTextureSubType = -1;
    // The mission of the record that made the action pending.
    cMission* mPendingMission = nullptr;
};

// Forbids a kind of prop on a level, or lifts that restriction.
class cMissionPropSpawnRestrictions : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionPropSpawnRestrictions, cMissionAction)
    bool ParseSpecialProperty() override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "PropType", mPropType, "");
        v(PROPERTY_STRING, "Level", mLevelName, "");
        v(PROPERTY_BOOL, "RemoveProp", mRemoveProp, false);
    }
    cStringName mPropType;
    cStringName mLevelName;
    int32_t mLevel = 0;
    bool mRemoveProp = false;
};

// Sets the pawn shop's price of an item.
class cMissionPawnShopAddItem : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionPawnShopAddItem");
    cMissionPawnShopAddItem() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    // Its own two first, then the common three.
    void RegisterProperties() override {
        RegisterDeclaredProperties(*this);
        cMissionAction::RegisterProperties();
    }
    // The item's name becomes its name hash.
    bool ParseSpecialProperty() override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Item", mItemName, "");
        v(PROPERTY_INT, "Price", mPrice, 0);
    }
    cStringName mItemName;
    uint32_t mItem = 0;
    int32_t mPrice = 0;
};

// One numbered command to a named prop, NPC, mission or the mission manager.
class cMissionSendCommandToProp : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSendCommandToProp, cMissionAction)
    static constexpr int32_t COMMAND_WATCH_PROP = 20;
    static constexpr int32_t COMMAND_DISABLE_PROP = 22;
    static constexpr int32_t COMMAND_ENABLE_PROP = 23;
    static constexpr int32_t NUM_STORY_SURVIVORS = 10;
    static const char* const STORY_SURVIVORS[NUM_STORY_SURVIVORS];
    static constexpr int32_t STATE_CHOSEN_BY_STORY = 7;
    static constexpr int32_t STATE_RESCUED = 5;
    static constexpr uint32_t FLAG_WATCHED = 0x1000000;
    static constexpr uint32_t FLAG_DISABLED = 0x4000000;
    static constexpr uint32_t FLAG_INTERACTIVE = 0x4000;
    static constexpr uint8_t STATE_MISSION_MARK = 0x40;
    static constexpr uint32_t COUNTER_MASK = 0x3FF;
    static constexpr float STATUS_VALUE = 3.0f;
    static constexpr int32_t SAFEHOUSE_BEHAVIOUR = 23;

    // Nothing once a run-once command has run.
    void SendExecute(cScene* scene, cMission* mission, int32_t player) override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // The common done flag, the executed flag, then the children.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // "Value" as a number: an optional sign and the decimal digits before the first other character.
    int32_t GetValueNumber() const;
    // A door command's argument for the door's SetState, -1 for a command that is not one (37 and 38
    // lock and unlock).
    static int32_t DoorStateOf(int32_t command);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "ExecuteOnce", mExecuteOnce, false);
        v(PROPERTY_STRING, "PropName", mPropName, "");
        v(PROPERTY_INT, "PropCommand", mPropCommand, 0);
        v(PROPERTY_STRING, "TargetNPCName", mTargetNPCName, "");
        v(PROPERTY_STRING, "Value", mValue, "");
    }
    bool mExecuteOnce = false;
    cStringName mPropName;
    int32_t mPropCommand = 0;
    cStringName mTargetNPCName;
    cStringName mValue;
    bool mExecuted = false;

private:
    // The commands taken before any prop is looked up; true when this was one.
    bool RunFirstCommands(cScene* scene);
    void RunDoorCommand(cScene* scene, cDynamicProp& prop);
    void RunPropCommand(cScene* scene, cDynamicProp& prop);
    void RunNoPropCommand(cScene* scene);
    void RunManagerCommand(cScene* scene, const cMissionActionExecuteBroadcastEvent& record);
    void RestoreTrophies(cScene* scene);
};

