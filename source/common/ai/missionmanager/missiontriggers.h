// The mission triggers that watch the world: a player in a trigger volume, a named event, a killed
// player, zombies gathering in a sphere and time passing; and the level containers, whose children run
// when a level of theirs loads or is ready. A trigger "fires" by running its children.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetproperty.h"

class cMissionManager;
class cTriggerVolumeProp;

// The children of a level container run only while its level is the current one.
class cMissionLevelContainer : public cMissionAction {
public:
    cMissionLevelContainer();
    void RegisterProperties() override;
    // The level name becomes a level id (0 when empty).
    bool ParseSpecialProperty() override;
    void ExecuteChildren(cScene* scene, cMission* mission, int32_t player, tMissionActionFilter filter) override;

    int32_t mLevel = 0;

protected:
    // LevelReady says each child it runs in the debug trace.
    virtual bool TracesChildren() const { return false; }

private:
    // Read into one name shared by every container and converted at the brace.
    static cStringName sLevelName;
};

class cMissionLevelReady : public cMissionLevelContainer {
public:
    static constexpr uint32_t TYPE = HashName("cMissionLevelReady");
    uint32_t GetType() const override { return TYPE; }

protected:
    bool TracesChildren() const override { return true; }
};

class cMissionLevelLoading : public cMissionLevelContainer {
public:
    static constexpr uint32_t TYPE = HashName("cMissionLevelLoading");
    uint32_t GetType() const override { return TYPE; }
};

// A player in a trigger volume: the trigger makes its volume in the environment manager on every
// machine, and the volume's MissionTrigger event fires it.
class cMissionOnTrigger : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionOnTrigger");
    static constexpr float MIN_RADIUS = 4.5f;
    static constexpr int32_t NAME_LENGTH = 64;
    // The creation flags of a mission volume.
    static constexpr uint32_t FLAG_INTERACT = 0x01;
    static constexpr uint32_t FLAG_LOOK_AT = 0x02;
    static constexpr uint32_t FLAG_RENDER = 0x04;
    static constexpr uint32_t FLAG_COOPERATIVE = 0x08;
    static constexpr uint32_t FLAG_NEVER_FINISH = 0x10;
    static constexpr uint32_t FLAG_MISSION_VOLUME = 0x40;

    cMissionOnTrigger() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cMissionAction::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // The radius is at least 4.5.
    bool ParseSpecialProperty() override;
    // The plain run, then the local player is put at the trigger's location.
    void TryExecute(cScene* scene, cMission* mission, int32_t player) override;
    // Makes the volume (every machine); the host fires at once for a player already inside.
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // Runs the children once (every time with NeverFinish) while the owning mission is not over.
    void Fire(int32_t player);
    uint32_t GetCreationFlags() const;
    // The volume of this trigger's name in the scene's environment manager; none when it was not made.
    cTriggerVolumeProp* FindVolume(cScene* scene) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_TEXT_NUMBER, "DisplayName", mDisplayName, 0);
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_FLOAT, "Radius", mRadius, MIN_RADIUS);
        v(PROPERTY_FLOAT, "InnerRadius", mInnerRadius, 2.0f);
        v(PROPERTY_BOOL, "LookAt", mLookAt, false);
        v(PROPERTY_BOOL, "InteractButton", mInteractButton, false);
        v(PROPERTY_BOOL, "RenderSphere", mRenderSphere, false);
        v(PROPERTY_BOOL, "NeverFinish", mNeverFinish, false);
        v(PROPERTY_BOOL, "Cooperative", mCooperative, false);
    }

    int32_t mDisplayName = 0;
    COORD3 mLocation;
    float mRadius = MIN_RADIUS;
    float mInnerRadius = 2.0f;
    bool mLookAt = false;
    bool mInteractButton = false;
    bool mRenderSphere = false;
    bool mNeverFinish = false;
    bool mCooperative = false;

protected:
    // The host's test of the players standing in the new volume; the cuboid passes the index of the
    // player found inside, the circle the record's player.
    void FireForPlayersInside(cScene* scene, cTriggerVolumeProp& volume, int32_t recordPlayer, bool ownIndex);
};

// The same with a four-cornered volume and a height.
class cMissionOnTriggerCuboid : public cMissionOnTrigger {
public:
    static constexpr uint32_t TYPE = HashName("cMissionOnTriggerCuboid");
    cMissionOnTriggerCuboid() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cMissionOnTrigger::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Vertex1", mVertices[0], COORD3());
        v(PROPERTY_VECTOR, "Vertex2", mVertices[1], COORD3());
        v(PROPERTY_VECTOR, "Vertex3", mVertices[2], COORD3());
        v(PROPERTY_VECTOR, "Vertex4", mVertices[3], COORD3());
        v(PROPERTY_FLOAT, "Height", mHeight, 0.0f);
    }

    COORD3 mVertices[4];
    float mHeight = 0.0f;
};

// A named game event, offered by the mission after its objectives.
class cMissionOnEvent : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionOnEvent");
    cMissionOnEvent();
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override;
    bool ParseSpecialProperty() override;
    // The fired flag after the base's state.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    void Reset() override {
        cMissionAction::Reset();
        mFired = false;
    }
    // Whether the trigger consumes the event: one that takes it runs its children and answers
    // SilenceDoor (true ends the offering and keeps the door that sent "<name>_Opened" shut).
    bool Take(cScene* scene, cMission* mission, uint32_t eventHash, int32_t player);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "OnlyExecuteOnce", mOnlyExecuteOnce, false);
        v(PROPERTY_BOOL, "SilenceDoor", mSilenceDoor, false);
    }

    uint32_t mEventHash = 0;
    bool mOnlyExecuteOnce = false;
    bool mSilenceDoor = false;
    bool mFired = false;

private:
    static cStringName sEventString;
};

// A player was killed: the owning mission fails.
class cMissionOnPlayerKilled : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionOnPlayerKilled");
    static constexpr const char* CALLER = "cMissionOnPlayerKiller::Execute()";
    uint32_t GetType() const override { return TYPE; }
    // Raised once only.
    void SendExecute(cScene* scene, cMission* mission, int32_t player) override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
};

// Enough zombies in a sphere of a level: the zombie manager counts them into the watch record.
class cMissionOnZombieEnterArea : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionOnZombieEnterArea");
    cMissionOnZombieEnterArea() { ApplyPropertyDefaults(*this); }
    ~cMissionOnZombieEnterArea() override;
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cMissionAction::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // Enters the pending-action table.
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    void UpdatePending(cScene* scene, float frameTime) override;
    bool IsWatching() const { return mWatchedBy != nullptr; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_LEVEL_LOCATION, "CentreLocation", mCentreLocation, tLevelLocation{});
        v(PROPERTY_FLOAT, "Radius", mRadius, 0.0f);
        v(PROPERTY_INT, "MinimumZombies", mMinimumZombies, 1);
    }

    tLevelLocation mCentreLocation;
    float mRadius = 0.0f;
    int32_t mMinimumZombies = 1;
    cZombieManager::tZombieCountSphere mWatch;

private:
    void StopWatching();
    // The zombie manager whose list holds the watch record; none while it is in no list.
    cZombieManager* mWatchedBy = nullptr;
};

// Time passing: fires after each interval, a given number of times.
class cMissionTimer : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionTimer");
    cMissionTimer() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override {
        cMissionAction::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    // The interval in real seconds from the four delta values.
    bool ParseSpecialProperty() override;
    // The next firing time, the times fired and the elapsed time after the base's state.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // Arms the timer and enters the pending-action table.
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    void UpdatePending(cScene* scene, float frameTime) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "TriggerXTimes", mTriggerXTimes, 1);
        v(PROPERTY_FLOAT, "DeltaTimeSecondsRealTime", mSecondsRealTime, 0.0f);
        v(PROPERTY_FLOAT, "DeltaTimeSecondsGameTime", mSecondsGameTime, 0.0f);
        v(PROPERTY_FLOAT, "DeltaTimeMinutesRealTime", mMinutesRealTime, 0.0f);
        v(PROPERTY_FLOAT, "DeltaTimeMinutesGameTime", mMinutesGameTime, 0.0f);
        v(PROPERTY_BOOL, "KeepAliveAfterMissionEnd", mKeepAliveAfterMissionEnd, false);
        v(PROPERTY_BOOL, "TriggerBothPlayers", mTriggerBothPlayers, true);
    }

    int32_t mTriggerXTimes = 1;
    float mSecondsRealTime = 0.0f;
    float mSecondsGameTime = 0.0f;
    float mMinutesRealTime = 0.0f;
    float mMinutesGameTime = 0.0f;
    bool mKeepAliveAfterMissionEnd = false;
    bool mTriggerBothPlayers = true;
    float mInterval = 0.0f;
    float mNextFiringTime = -1.0f;
    int32_t mTimesFired = 0;
    float mElapsed = 0.0f;
    int32_t mPlayer = 0;
};
