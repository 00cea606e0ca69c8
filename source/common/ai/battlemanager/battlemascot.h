// The battle of the players against the mascot (index 9): the mascot in its first boss slot, its seven
// weapons by name (the last two grabbable preloads), five of them handed to it on the host when the
// battle is ready. It burns the players in its flame, judges the hits on and by it, and when its mask
// lands puts a hat on the victim and starts the wiggle game, taking the hat off again afterwards (a
// non-player's after five seconds, from the table of the masked).
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"

class cBroadcastEvent;

// What the battle and the mascot's logic share: the battle tells it of a counted blow and the side it
// came from, what its charge struck (0 something above its feet, 1 an actor, -1 nothing yet) and that
// the mask landed; the logic tells the battle where its flame burns, and which way.
struct tMascotBattleFeed {
    bool mHitNotice = false;
    float mHitAngle = 0.0f;
    int32_t mChargeContactResult = -1;
    bool mHatLanded = false;
    COORD3 mFlamePoint{0.0f, 0.0f, 0.0f};
    COORD3 mFlameDirection{0.0f, 0.0f, 1.0f};
};

class cBattleMascot : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 9;
    static constexpr const char* BOSS_NAME = "boss_mascot";
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t NUM_WEAPONS = 7;
    static const char* const WEAPON_NAMES[NUM_WEAPONS];
    static constexpr int32_t WEAPON_FLAME_RIGHT = 1;
    static constexpr int32_t WEAPON_MASK = 2;
    // The order the weapons are registered in, and which of them are grabbable.
    static const int32_t REGISTRATION_ORDER[NUM_WEAPONS];
    static constexpr bool IsGrabbable(int32_t weapon) { return weapon == 5 || weapon == 6; }
    // The hand-over on the host: weapon index and its flag, in this order.
    struct tHandOver {
        int32_t mWeapon;
        bool mFlag;
    };
    static const tHandOver HAND_OVER[5];
    static constexpr int32_t NUM_MASKED_ACTORS = 14;
    static constexpr float MASK_SECONDS = 5.0f;
    static constexpr const char* HAT_NAME = "MascotMaskHat";
    // The flame's zone before the flamethrower: a sector in front of the flame point.
    static constexpr float FLAME_OUTER_RADIUS = 0.7f;
    static constexpr float FLAME_ARC = 0.785398f;
    static constexpr float FLAME_HIT_VALUE = 10000.0f;
    static constexpr int32_t BOSS_STATE_MELEE = 16;
    static constexpr int32_t BOSS_STATE_CHARGE = 22;
    static constexpr int32_t HIT_HELD = 7;
    static constexpr int32_t HIT_COUNTED = 9;
    static constexpr int32_t HIT_KNOCKDOWN = 11;
    static constexpr int32_t REQUEST_HAT_ON = 495;
    static constexpr int32_t REQUEST_HAT_WORN = 496;
    static constexpr int32_t REQUEST_HAT_OFF = 497;
    static constexpr int32_t ATTACH_HIDE = 9;
    static constexpr int32_t ATTACH_DROP = 5;
    static constexpr int32_t GAME_START = 1;
    static constexpr int32_t GAME_END = 4;
    // The charge's contacts: the world (kind 1) and the two actor proxies (players 8, NPCs 4096); the
    // charge strikes only after its first half second, and a world contact counts only above the feet.
    static constexpr uint32_t CONTACT_WORLD = 1;
    static constexpr uint32_t CONTACT_PLAYER = 8;
    static constexpr uint32_t CONTACT_NPC = 4096;
    static constexpr float CHARGE_CONTACT_DELAY = 0.5f;
    static constexpr float CHARGE_ABOVE_FEET = 0.2f;
    static constexpr float METRES_PER_FOOT = 0.3048037f;
    static constexpr const char* PAINTBALL_NAME = "MascotPaintBall";
    // The props the mascot's animation events take from the battle's partner list, by weapon index.
    static constexpr int32_t NUM_PARTNER_WEAPONS = 4;
    static constexpr float HAT_DESTROY_DAMAGE = 1000.0f;

    explicit cBattleMascot(const tBattleRecord& record);

    bool UsesGrappleMeter() override { return true; }
    void RegisterBosses() override;
    void InitBattleState() override;
    void OnReadyHost() override;
    void UpdateBattle(float dt) override;
    void OnWeaponRegistered(cDynamicProp* prop, int32_t index) override;
    void OnReady() override;
    void OnEnd() override;
    void OnSuspend() override { DropExpiredHats(); }
    // The hits on and by the boss: its own blows on itself are ignored; its fire-proof attacks (the
    // burn's attack codes) reach it as hit type 13 without a reaction; a counted blow tells its logic
    // the side it came from; its own blows are judged by OnBossHitsVictim.
    void OnHit(tHitInfo& hit) override;
    void OnBossHitsVictim(tHitInfo& hit);
    static constexpr int32_t HIT_FIRE = 16;
    static constexpr int32_t HIT_NO_EFFECT = 13;
    static bool IsFireProofAttack(int32_t attackCode);
    // A thrown weapon whose blow the boss notices: shown and enabled, in no state of its own, not just
    // hit, and a bag of marbles or nothing one picks up.
    static bool NoticesThrownWeapon(cProp* weapon);
    static constexpr uint32_t THROWN_HIDDEN_FLAG = 0x4000000;
    static constexpr int32_t THROWN_NOTICED_KIND = 113;

    // The mask lands on a player (its damage event) or on another NPC.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord type, tAIWord damage,
                          tAIWord point) override;
    void OnBossDamagedNPC(cGameActor* attacker, cGameActor* victim, cProp* object, int32_t type, float damage,
                          const COORD3* point) override;
    void OnBossGrappleEnd(tAIWord victim, tAIWord boss, tAIWord how) override;
    // The boss's body touching something: while it charges, an actor it runs into is knocked down.
    void OnBossContact(cGameActor* actor, tAIWord contact, const COORD3* position, const COORD3* normal) override;
    // A thrown prop struck the listed actors: the mascot's paintball knocks each one down.
    void OnPropHitActors(cGameActor* source, cProp* prop, cGameActor* const* actors, int32_t count, float value);
    void MaskLands(cGameActor* attacker, cGameActor* victim, int32_t type, const COORD3& point);
    // The hat off the actor, thrown away behind it; only a worn "MascotMaskHat" is thrown.
    void Unmask(cGameActor* actor);
    // Every player in the flame's zone burns; answers how many were hit.
    int32_t BurnPlayersInFlame();
    void ExpireHats();
    void DropExpiredHats();

    struct tMaskedActor {
        tActorHandle mActor;
        float mExpiry = -1.0f;
    };
    tMaskedActor mMaskedActors[NUM_MASKED_ACTORS];
    // The flame zone's tests since the data was loaded.
    int32_t mFlameTests = 0;
    tMascotBattleFeed mFeed;

protected:
    // The seams the tests script: the host test and the AI manager's processing of a hit.
    virtual bool IsHostOrOffline() const;
    virtual void ProcessBattleHit(tHitInfo& hit);

private:
    void Broadcast(cBroadcastEvent& event, int32_t line);
    cDynamicProp* WornHat(const cGameActor* actor) const;
    void ChargeStrikes(cGameActor* boss, cGameActor* victim, const COORD3& position);
};
