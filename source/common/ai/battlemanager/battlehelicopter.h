// The battle of the players against the helicopter's gunner on the hotel roof. The battle seats the gunner
// on the getaway helicopter and ties his health to the helicopter's, hangs the cable from the helicopter's
// hook to the winch or the crane arm and keeps it above the roof and the landing pad, switches the crane's
// alarm light and winch, places helicopter and crane as the logic asks, hurts the players who walk into
// crane, helicopter or cable, and repeats a help message.
#pragma once

#include <memory>

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"

class cHelicopter;

class cBattleHelicopter : public cBattleInterface {
public:
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t BOSS_KIND = 2;
    static constexpr int32_t WEAPON_HELICOPTER = 0;
    static constexpr int32_t WEAPON_MINIGUN = 1;
    static constexpr int32_t WEAPON_CRANE_ARM = 2;
    static constexpr int32_t WEAPON_CRANE_SWIVEL = 3;
    static constexpr int32_t NUM_HELICOPTER_WEAPONS = 4;
    static constexpr int32_t LIGHT_NONE = 0;
    static constexpr int32_t LIGHT_OFF = 297;
    static constexpr int32_t LIGHT_ON = 298;
    static constexpr int32_t WINCH_ON = 54;
    static constexpr int32_t WINCH_OFF = 55;
    static constexpr float BOSS_HEALTH = 8000.0f;
    static constexpr float CRANE_HIT_DAMAGE = 200.0f;
    static constexpr float HELICOPTER_HIT_DAMAGE = 200.0f;
    static constexpr float CABLE_HIT_DAMAGE = 100.0f;
    static constexpr float CABLE_STIFFNESS = 0.1f;
    static constexpr int32_t HELP_STRING = 70181;
    // The helicopter prop's control word as the battle runs (player 0's mark 2) and after it (mark 1).
    static constexpr uint32_t CONTROL_CLEARED_AT_READY = 0x7E8;
    static constexpr uint32_t CONTROL_SET_AT_READY = 0x10;
    static constexpr uint32_t CONTROL_SET_AT_END = 0x8;
    // The players' collisions: which part struck.
    enum : int32_t { STRUCK_NONE = 0, STRUCK_CRANE = 1, STRUCK_HELICOPTER = 2, STRUCK_CABLE = 3 };
    static const char* const WEAPON_NAMES[NUM_HELICOPTER_WEAPONS];

    explicit cBattleHelicopter(const tBattleRecord& record);
    ~cBattleHelicopter() override;

    bool UsesBattleCamera() override { return true; }
    void GetBattleCameraSettings(tBattleCameraParams* settings) override;
    // The cable once, the gunner and the four props, every frame until all are there.
    void RegisterBosses() override;
    bool CheckRegistration() override;
    // The help timer and the alarm start over; the log says whether the bank came with the file.
    void OnStart() override;
    void OnEnd() override;
    void OnSuspend() override;
    void OnBossRegistered(cGameActor* actor, int32_t slot) override;
    void OnReadyHost() override;
    void OnReady() override;
    void UpdateBattle(float dt) override;
    void PostUpdateBattle(float value) override;
    void OnHit(tHitInfo& hit) override;

    // ---- What the boss battle events ask ----
    void SetCraneAlarm(bool on) override;
    void PlaceHelicopter(uint32_t animHash, const COORD3& heliPos, const QUAT& heliRot, const COORD3& cranePos,
                         const QUAT& craneRot, bool withCrane) override;

    // ---- The cable ----
    // A cable point's new place kept above the roof and the landing pad, in the battle's frame.
    COORD3 ConstrainCablePoint(const COORD3& point, const COORD3& previous) const;
    // The chain's point callback: the battle is the data; without one the new point stays.
    static COORD3* ConstrainCablePointCallback(COORD3* out, void* battle, const COORD3& point, const COORD3& previous);
    cBattleRope* GetCable() const { return mCable.get(); }
    // The lowest of the cable's hanging points (its ends are held); false without a cable or with none.
    bool GetCableLowestPoint(COORD3* out) const;

    // ---- The players' collisions ----
    // The collision of a player with the part it struck: the hit the boss deals through the AI manager.
    // False for no part or a player who cannot be struck (down, or in the current-state set).
    bool CollidePlayer(cGameActor* player, int32_t struck);
    // What the player strikes this frame, by the switches' order: crane, helicopter, cable.
    int32_t FindPlayerCollision(cGameActor* player) const;

    cHelicopter* GetHelicopterVehicle() const;

    // ---- Fields ----
    std::unique_ptr<cBattleRope> mCable;
    tIntervalTimer mHelpTimer;
    int32_t mLightKind = LIGHT_NONE;
    int32_t mLightId = -1;
    // The winch prop's last state (54 on, 55 off, 0 none yet).
    int32_t mWinchState = 0;
    // The swivel's attach offset once the crane was placed with the helicopter.
    static constexpr COORD3 SWIVEL_ATTACH_POSITION{0.1f, 0.5f, 0.0f};
    COORD3 mSwivelAttachPosition{0.0f, 0.0f, 0.0f};
    QUAT mSwivelAttachRotation{0.0f, 0.0f, 0.0f, 1.0f};

protected:
    void ResetBattle() override;

private:
    void BuildCable();
    void DestroyCable();
    void DropLight();
    void SeatGunner(const cDynamicProp& helicopter);
    void LinkHealth(const cHelicopter& vehicle);
    void StepCable(const cDynamicProp& helicopter, float dt);
    void CollidePlayers();
    void StepHelp(float dt);
    void SetControlWord(uint32_t clear, uint32_t set);
    // The cable's last point's place: the crane arm's hook, else the winch.
    COORD3 CableAnchor() const;
    // Hands one of the battle's own hits to the AI manager, its damage kept as the battle gave it.
    void ProcessOwnHit(tHitInfo& hit);
    bool mKillSent = false;
    tHitInfo* mOwnHit = nullptr;
    float mOwnHitDamage = 0.0f;
    // The cable's first step is logged once a readying.
    bool mCableLogged = false;
};
