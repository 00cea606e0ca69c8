// The mission actions that change the story's state rather than its actors: the clock, another
// mission's players, the level flags, trigger volumes, the level, the mission's animation bank and the
// boss battles. Each performs its effect on every machine.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/assetproperty.h"

class cTriggerVolumeProp;

// Sets the story clock to a time of day 0.
class cMissionSetClock : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSetClock, cMissionAction)
    // A negative time counts as 0 (logged): it would reach the clock's carry as a negative hour.
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Time", mTime, 0);
    }
    int32_t mTime = 0;
};

// Pauses the story clock, or lets it run.
class cMissionPauseClock : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionPauseClock, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "ResumeClock", mResumeClock, false);
    }
    bool mResumeClock = false;
};

// Gives another mission the record's player as its player (0) or its second player (1).
class cMissionSetMissionState : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSetMissionState, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "MissionName", mMissionName, "");
        v(PROPERTY_INT, "mMissionState", mMissionState, 0);
    }
    cStringName mMissionName;
    int32_t mMissionState = 0;
};

// Clears, then sets, bits of a level's flag word.
class cMissionSetLevelFlags : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionSetLevelFlags");
    cMissionSetLevelFlags() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    // The level name becomes a level id (0: none, which changes nothing).
    bool ParseSpecialProperty() override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Level", mLevelName, "");
        v(PROPERTY_INT, "FlagsToAdd", mFlagsToAdd, 0);
        v(PROPERTY_INT, "FlagsToRemove", mFlagsToRemove, 0);
    }
    // A level-flags action may hold another, so each keeps its own level name.
    cStringName mLevelName;
    int32_t mLevel = 0;
    int32_t mFlagsToAdd = 0;
    int32_t mFlagsToRemove = 0;
};

// The trigger volume actions find their volume by its exact name; a missing volume is ignored.
class cMissionTriggerVolumeAction : public cMissionAction {
public:
    cMissionTriggerVolumeAction() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cMissionAction::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    cTriggerVolumeProp* FindVolume(cScene* scene) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "TriggerName", mTriggerName, "");
    }
    cStringName mTriggerName;
};

class cMissionDisableTriggerVolume : public cMissionTriggerVolumeAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionDisableTriggerVolume");
    uint32_t GetType() const override { return TYPE; }
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
};

class cMissionEnableTriggerVolume : public cMissionTriggerVolumeAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionEnableTriggerVolume");
    uint32_t GetType() const override { return TYPE; }
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
};

class cMissionHideTriggerVolume : public cMissionTriggerVolumeAction {
public:
    GM_MISSION_ACTION_KIND(cMissionHideTriggerVolume, cMissionTriggerVolumeAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "Show", mShow, false);
    }
    bool mShow = false;
};

// Asks the machines to change to a level at a spawn point; the negotiation performs the change.
class cMissionLoadLevel : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionLoadLevel");
    cMissionLoadLevel() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    bool ParseSpecialProperty() override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Level", mLevelName, "");
        v(PROPERTY_STRING, "LevelSpawnPoint", mLevelSpawnPoint, "");
    }
    cStringName mLevelName;
    int32_t mLevel = 0;
    cStringName mLevelSpawnPoint;
};

// Loads an animation bank into the asset manager's mission bank slot, unless it is loaded already.
class cMissionLoadAnimBank : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionLoadAnimBank, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "AnimBankName", mAnimBankName, "");
    }
    cStringName mAnimBankName;
};

// Starts a boss battle by name and runs its children once the battle has its data and its bosses, or
// announces the battle's action.
class cMissionBossBattle : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionBossBattle, cMissionAction)
    static constexpr int32_t NO_BATTLE = -1;
    // The battle found last is forgotten.
    bool ParseSpecialProperty() override {
        mBattle = NO_BATTLE;
        return true;
    }
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    void UpdatePending(cScene* scene, float frameTime) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "BattleName", mBattleName, "");
        v(PROPERTY_STRING, "BattleFile", mBattleFile, "");
        v(PROPERTY_INT, "BattleEvent", mBattleEvent, 0);
    }
    cStringName mBattleName;
    // Read and kept; nothing reads it.
    cStringName mBattleFile;
    int32_t mBattleEvent = 0;
    // The battle found, by its index in the battle manager's table (a battle is named by index, never
    // by address).
    int32_t mBattle = NO_BATTLE;
};

