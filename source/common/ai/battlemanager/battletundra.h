// The battle of the players against Tundra, the tiger: the beast in slot 0, a hunk of meat laid out for
// it when the battle first meets it, the survivor it must not kill, and the ending the missions hear
// ("TundraLived" when it was tamed, "TundraDead" otherwise). It ends at full speed and never slows.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/battlemanager/battleinterface.h"

struct cNPCAITundraStateData;

class cBattleTundra : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 14;
    static constexpr const char* BOSS_NAME = "boss_tundra_t1";
    static constexpr const char* SURVIVOR_NAME = "srv_otto";
    static constexpr const char* MEAT_NAME = "HunkOfMeat";
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr COORD3 MEAT_POSITION{254.83f, 0.35f, -305.32f};
    // The survivor takes no damage while his health is this or less.
    static constexpr float SURVIVOR_SAFE_HEALTH = 100.0f;

    explicit cBattleTundra(const tBattleRecord& record);

    void RegisterBosses() override { RegisterBoss(BOSS_NAME, BOSS_SLOT); }
    bool IsEnding() const override { return false; }
    bool UsesGrappleMeter() override { return true; }
    bool UsesBattleCamera() override { return true; }
    void OnBossRegistered(cGameActor* actor, int32_t slot) override;
    void UpdateBattle(float dt) override;
    void OnEnd() override;
    // The tiger's body where physics left it, for its logic.
    void PostPhysicsUpdate(float dt) override;
    // A suspended battle lets the tiger's held victim go, and is not a resume until it prepares again.
    void OnSuspend() override;
    // On the host or offline, the tiger logic's debug display.
    void PostUpdateBattle(float value) override;
    void PrepareData() override {
        LoadBattleData(mBattleFile);
        mResumed = true;
    }
    void OnHit(tHitInfo& hit) override;
    int32_t GetPlayersOutcome() override { return mTamed ? OUTCOME_WON : cBattleInterface::GetPlayersOutcome(); }
    float GetEndTimeScale() override { return 1.0f; }

    // Whether registering the tiger lays out the meat: not after a resume, nor twice, nor on a client.
    bool WantsMeat() const;
    // The food set-up: the spawned prop's id joins the list of food the tiger may eat, held in its
    // block; false (and no food present) for a refused spawn or a full list.
    static constexpr int32_t TIGER_KIND = 3;
    bool LayOutFood(cGameActor* tiger, int32_t id);

    // The tiger's block, null without one.
    cNPCAITundraStateData* TigerBlock() const;

    bool mTamed = false;
    bool mResumed = false;
    // The meat this machine made, by instance id; -1 for none.
    int32_t mMeatId = -1;

protected:
    void ResetBattle() override;
};
