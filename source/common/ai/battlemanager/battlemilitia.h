// The battle of the players against the militia: four militiamen over five levels. A back-row man is
// due only once his front-row partner is beaten, and each level asks only for the men it stages; the
// battle answers the battle asset manager's spawn question by those due, loads each level's own file,
// hands the militia logic that level's tuning row every frame, arms the men by level, waits for those
// due, and ends at full speed after a long pause.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/battlemanager/battleinterface.h"

struct cNPCAIMilitiaStateData;

// One level's tuning of the militia logic.
struct tMilitiaLevelRow {
    float mRunSpeedWarp;
    float mReloadSpeedWarp;
    float mValueA;
    float mMeleeStopDistance;
    float mValueB;
    float mMaxMeleeChaseTime;
    int32_t mMeleeSpecialCount;
};

class cBattleMilitia : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 10;
    static constexpr int32_t BOSS_KIND = 11;
    static constexpr int32_t NUM_MILITIA = 4;
    static constexpr int32_t NUM_LEVELS = 5;
    static constexpr int32_t NO_LEVEL = NUM_LEVELS;
    static constexpr int32_t MAX_PATH_NODES = 64;
    static constexpr int32_t WEAPON_RIFLE = 4;
    static constexpr int32_t WEAPON_BLADE = 5;
    // A militiaman's shot on a victim in a vehicle pushes its body this hard, and throws the victim.
    static constexpr float VEHICLE_PUSH = 100.0f;
    static constexpr float VEHICLE_THROW_DISTANCE = 2.0f;
    static constexpr float VEHICLE_THROW_AIR_TIME = 0.5f;
    // The first level's ranges handed to each man.
    static constexpr float FIRST_LEVEL_RANGES[2] = {50.0f, 100.0f};
    static const int32_t LEVEL_IDS[NUM_LEVELS];
    static const char* const BATTLE_FILES[NUM_LEVELS];
    static const tMilitiaLevelRow LEVEL_ROWS[NUM_LEVELS];
    // The slots' base names; every level but the first adds "_t1".
    static const char* const BASE_NAMES[NUM_MILITIA];

    explicit cBattleMilitia(const tBattleRecord& record);

    bool IsInBattleLevel() const override { return LevelIndexOf(CurrentLevelId()) != NO_LEVEL; }
    bool IsEnding() const override { return false; }
    bool ShouldSpawnBoss(const char* name) override;
    bool UsesBattleCamera() override { return true; }
    void GetBattleCameraSettings(tBattleCameraParams* settings) override;
    void RegisterBosses() override;
    void OnStart() override;
    void OnEnd() override { mPathNodeCount = 0; }
    void UpdateBattle(float dt) override;
    void PostUpdateBattle(float value) override;
    void OnSuspend() override { mPathNodeCount = 0; }
    void PrepareData() override;
    void OnBossRegistered(cGameActor* actor, int32_t slot) override;
    bool CheckBossesReady() override { return CheckBossesReadyFor(mSpawnAllowed, "cBattleMilitia "); }
    void OnHit(tHitInfo& hit) override;
    int32_t GetPlayersOutcome() override;
    float GetEndDelay() override { return 7.0f; }
    float GetEndTimeScale() override { return 1.0f; }
    // The base record, then the four spawn bytes.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    static constexpr uint32_t SERIALISED_EXTRA = NUM_MILITIA;

    // The index of a level among the five, NO_LEVEL for any other.
    static int32_t LevelIndexOf(int32_t levelId);
    // The spawn bytes for a level index from the slots as they stand.
    void ComputeSpawnBytes(int32_t levelIndex, bool out[NUM_MILITIA]) const;
    // The level index and spawn bytes of the current level; whether any man may spawn.
    bool RecomputeSpawnBytes();
    // Logs the visit: the level index and the spawn bytes.
    void LogVisit() const;
    // The slot's man counts as beaten: his beaten flag, his dead byte or his stored health at 0 or below.
    bool IsBeaten(int32_t slot) const;
    // The slot's name in the current level: the base name, with "_t1" past the first level.
    void SlotName(int32_t slot, char* out, int32_t capacity) const;
    // The militia logic's record of a registered man; null for none.
    cNPCAIMilitiaStateData* MilitiaRecord(int32_t slot) const;
    // The rooftop: the polygon of the battle's nodes of the militia's kind and type 4 (looked up until
    // at least one is found). An actor is on it when it stands inside and no lower than the first
    // node less a foot; fewer than three nodes make no rooftop.
    static constexpr int32_t ROOFTOP_NODE_TYPE = 4;
    static constexpr float ROOFTOP_DROP = 0.3048f;
    bool IsOnRooftop(const cGameActor* actor);
    // The phase the militia logic reads: the level index (0 the first level).
    int32_t GetPhase() const { return mLevelIndex; }

    int32_t mLevelIndex = 0;
    char mBattleFiles[NUM_LEVELS][NAME_LENGTH] = {};
    tMilitiaLevelRow mRows[NUM_LEVELS] = {};
    bool mSpawnAllowed[NUM_MILITIA] = {};
    // The level nodes the militia logic keeps for the battle, drawn as a closed loop.
    COORD3 mPathNodes[MAX_PATH_NODES];
    int32_t mPathNodeCount = 0;

protected:
    void ResetBattle() override;
};
