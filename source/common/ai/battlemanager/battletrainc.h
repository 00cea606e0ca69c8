// The fight on board the train: the train stands still while five tunnel pieces scroll past it, the
// camera shakes now and then, and a trigger volume ends the fight, won.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"

class cBattleTrainC : public cBattleInterface {
public:
    static constexpr int32_t NUM_TUNNELS = 5;
    static constexpr float SHAKE_INTERVAL = 2.0f;
    static constexpr float SHAKE_DURATION = 1.0f;
    static constexpr float SHAKE_PERIOD = 0.1f;
    static constexpr float SHAKE_AMPLITUDE = 0.004f;
    static constexpr const char* SHAKE_SOUND = "TrainShake";
    // Out of the ordinary physics: the value of its transform record, the flag it loses.
    static constexpr float TUNNEL_RECORD_VALUE = 9999.0f;
    static constexpr uint32_t TUNNEL_CLEARED_FLAG = 0x80000;

    explicit cBattleTrainC(const tBattleRecord& record);

    void RegisterBosses() override;
    bool CheckRegistration() override;
    void OnStart() override;
    void PrepareData() override;
    void UpdateBattle(float dt) override;
    void PostUpdateBattle(float dt) override;
    void OnReady() override { mReadyByte = false; }
    void OnTriggerVolume(tAIWord, tAIWord) override { mDone = true; }
    int32_t GetPlayersOutcome() override { return mDone ? OUTCOME_WON : OUTCOME_UNDECIDED; }
    float GetEndDelay() override { return 0.0f; }

    cDynamicProp* GetTunnel(int32_t k) const { return k >= 0 && k < NUM_TUNNELS ? mTunnels[k].Get() : nullptr; }
    // Where tunnel k (0..4) stands along the scroll from the base x.
    static COORD3 TunnelPosition(float baseX, int32_t k);
    // The scroll's base: the start on the first frame, else tunnel 1's x, less one tunnel length once it
    // has run a length past the start.
    static float NextBaseX(bool first, float tunnelOneX);
    // The blur's previous view: last frame's view matrix moved back along x by the tunnels' run over dt,
    // so the still tunnels read as moving at the scroll's speed.
    static MATRIX44 BlurPreviousView(const MATRIX44& previousView, float dt);
    // The two tunnels nearest the point (-1 where fewer are present), nearest first.
    static void NearestTwoTunnels(const COORD3* const (&centres)[NUM_TUNNELS], const COORD3& from,
                                  int32_t (&nearest)[2]);
    // The tunnels drawn again in the velocity pass of the view being drawn (the main view only).
    int32_t DrawTunnelBlur();

    tPropHandle mTunnels[NUM_TUNNELS];
    bool mDone = false;
    bool mReadyByte = false;
    bool mScrolled = false;
    float mScrollTime = 0.0f;
    tIntervalTimer mShakeTimer;
    MATRIX44 mPreviousView;
    bool mPreviousViewValid = false;
    float mFrameTime = 0.0f;
    int32_t mBlurDraws = 0;

protected:
    void ResetBattle() override;
};
