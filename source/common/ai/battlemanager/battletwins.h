// The battle of the players against the twins: the silver twin in slot 0 with the black katana, the
// gold twin in slot 1 with the white one, and their two paintings. Beating either twin wins it on the
// host, and the missions hear which one fell and which player did better.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"

class cBossNode;
class cDynamicProp;

class cBattleTwins : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 20;
    static constexpr int32_t SILVER_SLOT = 0;
    static constexpr int32_t GOLD_SLOT = 1;
    static constexpr int32_t NUM_TWINS = 2;
    static constexpr int32_t NUM_TWIN_WEAPONS = 4;
    static constexpr float DEBUG_KILL_DAMAGE = 10000.0f;
    static constexpr int32_t WEAPON_FIRST_PAINTING = 2;
    // The paintings are thrown as this kind, with this value.
    static constexpr int32_t PAINTING_THROW_KIND = 34;
    static constexpr int32_t PAINTING_THROW_VALUE = 10;
    // A player's blow with this prop on a twin is remembered for that twin; a throw of it is not.
    static constexpr const char* PAINTING_HIT_PROP = "Painting3";
    static constexpr int32_t HIT_TYPE_THROWN = 3;
    static constexpr float NO_PAINTING_HIT_SECONDS = 1.0e20f;
    // The boss node lists, held as indices into the loaded node list: five each of (12, 4) and (13, 7)
    // found at the start, and the one of (13, 4) found once while the battle runs.
    static constexpr int32_t NUM_LISTED_NODES = 5;
    static const char* const BOSS_NAMES[NUM_TWINS];
    static const char* const WEAPON_NAMES[NUM_TWIN_WEAPONS];

    explicit cBattleTwins(const tBattleRecord& record);

    void RegisterBosses() override;
    bool CheckRegistration() override;
    bool UsesBattleCamera() override { return true; }
    // Each twin gets his katana (weapon 0 to slot 0, weapon 1 to slot 1).
    void OnReadyHost() override;
    void OnStart() override;
    void OnReady() override;
    void UpdateBattle(float dt) override;
    void OnEnd() override;
    // On the host or offline, both twins' logics draw their debug display.
    void PostUpdateBattle(float value) override;
    void OnHit(tHitInfo& hit) override;
    int32_t GetPlayersOutcome() override;
    // A player's hit on a boss, after it was applied.
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* object, int32_t hitType, float damage,
                            const COORD3* point) override;

    // The actor that last hit the twin of that index (0 slot 0's, 1 slot 1's) with the painting, and the
    // seconds since; null and 1e20 when none has or the actor is gone.
    cGameActor* GetPaintingHit(int32_t index, float* seconds) const;

    // The twin in that slot was registered and is beaten.
    bool IsTwinBeaten(int32_t slot) const;

    // ---- The pair's shared data, written by the first twin's logic ----
    // The pair phase: 0 start, 1 regroup, 2 slot 0 attacks, 3 slot 1 attacks, 4 both attack. A change
    // zeroes the phase time; a value outside 0 to 4 is refused.
    void SetPhase(int32_t phase);
    int32_t GetPhase() const { return mPhase; }
    float GetPhaseTime() const { return mPhaseTime; }
    // Whether the twin of the slot may attack in this phase: both in 0 and 4, slot 0 in 2, slot 1 in 3.
    bool IsAttackTurn(int32_t slot) const;
    // Both twins farther than the range from the target, and their directions to it opposite (cosine
    // below -0.9); false without both twins or a target.
    bool IsTargetBetween(const cGameActor* target, float range) const;
    // The pinned flag with the clock of its change; the time since is 0 while it is set.
    void SetTargetPinned(bool pinned, float clock);
    bool IsTargetPinned() const { return mTargetPinned; }
    float TimeSincePinnedChange(float clock) const { return mTargetPinned ? 0.0f : clock - mPinnedChangeTime; }
    // The painting of the twin in the slot (the black one slot 0's, the white one slot 1's), or null.
    cDynamicProp* GetPaintingProp(int32_t slot) const;
    // The arena's centre node, or null until found.
    const cBossNode* GetCentreNode() const;
    // The point lies inside either corner zone's five-node polygon (a zone missing a node counts as none).
    bool IsInCornerZone(const COORD3& point) const;

    float mTimer = 0.0f;
    int32_t mPhase = 0;
    float mPhaseTime = 0.0f;
    bool mTargetPinned = false;
    float mPinnedChangeTime = 0.0f;
    float mLastDualTaunt = 0.0f;
    // The two corner zones are the (12, 4) and (13, 7) lists; the centre node is the (13, 4) one.
    int32_t mNodes12x4[NUM_LISTED_NODES];
    int32_t mNodes13x7[NUM_LISTED_NODES];
    int32_t mNode13x4 = -1;
    // Per twin: when a painting last hit him (-1 never) and who struck.
    float mPaintingHitTimes[NUM_TWINS];
    tActorHandle mPaintingHitActors[NUM_TWINS];

protected:
    void ResetBattle() override;

private:
    // Up to five nodes of the key and type, as indices (-1 past those found).
    void FindNodeList(int32_t kind, int32_t type, int32_t* out, int32_t max) const;
};
