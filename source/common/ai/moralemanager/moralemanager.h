// The morale manager: the survivors' morale. Rescued survivors turn to attackers, gather hurt and anger
// as they are hit, and may lose heart and leave the player; the events around them become reaction
// commands for the survivors' logic.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"

class cGameActor;
class cZombieInfo;

// A reaction for a survivor's command queue.
struct tMoraleCommand {
    int32_t mCode = 0;
    cGameActor* mSurvivor = nullptr;
    cGameActor* mTarget = nullptr;
    float mHeading = 0.0f;  // towards the target: atan2 of the x and z differences
    int32_t mValue = 0;
    float mSeconds = 0.0f;  // how long a reaction plays; 0: as long as the logic decides
};


// What SendReaction's record carries besides its type.
struct tMoraleReactionValues {
    cGameActor* mActor = nullptr;
    float mAngle = 0.0f;
    float mRatios[2] = {};
    float mSeconds = 0.0f;
};

// What the morale rules ask of the survivors, their party and the game.
class cMoraleWorld {
public:
    virtual ~cMoraleWorld() = default;
    // The survivors the NPC manager holds, the excluded ones left out; their count.
    virtual int32_t GetSurvivors(cGameActor** out, int32_t capacity) = 0;
    // The party's members; their count.
    virtual int32_t GetPartyMembers(cGameActor** out, int32_t capacity) = 0;
    virtual bool IsSurvivor(const cGameActor* actor) = 0;
    virtual bool IsDead(const cGameActor* actor) = 0;
    virtual bool IsInSpecialState(const cGameActor* actor) = 0;
    // The survivor's behaviour keeps it out of reactions.
    virtual bool ExcludesReactions(const cGameActor* actor) = 0;
    // Its morale record, when its definition enables morale; none otherwise.
    virtual tSurvivorMorale* GetMorale(cGameActor* survivor) = 0;
    // The morale test may run: the taken-over flag clear, the morale-active flag set.
    virtual bool IsMoraleActive(const cGameActor* survivor) = 0;
    // The survivor plays the animation event that holds its morale back.
    virtual bool PlaysSteadyingEvent(const cGameActor* survivor) = 0;
    virtual float GetHealth(const cGameActor* actor) = 0;
    virtual float GetMaxHealth(const cGameActor* actor) = 0;
    virtual bool IsNamed(const cGameActor* actor, const char* name) = 0;
    // The distance to the survivor's nearest tracked target; a large value with none.
    virtual float GetNearestTargetDistance(const cGameActor* survivor) = 0;
    // The survivor's reaction flag: it takes reactions other than type 10.
    virtual bool HasReactionFlag(const cGameActor* survivor) = 0;
    // The worth of the item in the survivor's hands (10000 for a valuable without a definition, 0 for none).
    virtual int32_t GetHeldItemWorth(const cGameActor* survivor) = 0;
    virtual COORD3 GetPosition(const cGameActor* actor) = 0;
    virtual cGameActor* GetLocalPlayer() = 0;
    // The one random generator: 0 to 1.
    virtual float Random() = 0;
    virtual void SendCommand(const tMoraleCommand& command) = 0;
    // The survivor leaves the party: NPCPartyEvent, Host-only.
    virtual void SendLeave(cGameActor* survivor) = 0;
    // The NPC's hit-by record: who hit it, from how far, with what weight.
    virtual void SetHitBy(cGameActor* npc, cGameActor* attacker, float distance, float weight) = 0;
    // The NPC's hit-by record keeps the value and names no actor (distance 100000, weight 1).
    virtual void ClearHitBy(cGameActor* npc, int32_t value) = 0;
    virtual COORD3 GetZombiePosition(const cZombieInfo* zombie) = 0;
    // The NPC follows a target other than that actor, or has its follow flag set.
    virtual bool FollowsOtherThan(const cGameActor* npc, const cGameActor* other) = 0;
    // The NPC's state value, which its logic reads.
    virtual void SetStateValue(cGameActor* npc, int32_t value) = 0;
    virtual int32_t GetCurrentLevel() = 0;
};

// The morale's debug bar above a survivor's head, in three parts of one bar of height 1: the hurt, then
// up to the larger of hurt and anger, then the rest.
struct tMoraleBars {
    float mHurt = 0.0f;
    float mStanding = 0.0f;
    float mRest = 1.0f;
};

class cMoraleManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    static constexpr int32_t MAX_SURVIVORS = 64;
    static constexpr int32_t IGNORED_HIT_KIND = 29;
    static constexpr int32_t TOLERATED_HITS = 4;
    static constexpr float LOW_HEALTH_FRACTION = 0.33f;
    static constexpr float LEAVE_FLOOR = 0.02f;
    static constexpr float RECOVERY_RATE = 0.005f;
    static constexpr float DIVA_RECOVERY_RATE = 0.002f;
    static constexpr float NEAR_TARGET = 9.0f;
    static constexpr float HIT_BY_DISTANCE = 100000.0f;
    static constexpr const char* DIVA = "srv_diva";
    // The commands the morale events send.
    static constexpr int32_t COMMAND_HIT = 4;
    static constexpr int32_t COMMAND_PARTY_HIT = 17;
    static constexpr int32_t COMMAND_STRUCK_ZOMBIE = 9;
    static constexpr int32_t COMMAND_PARTY_STRUCK_ZOMBIE = 19;
    static constexpr int32_t COMMAND_NPC_HIT = 20;
    static constexpr int32_t COMMAND_PARTY_NPC_HIT = 21;
    // An NPC's blow of hit kind 4 on another than it follows sets the striker's state value 3.
    static constexpr int32_t FOLLOWER_HIT_KIND = 4;
    static constexpr int32_t FOLLOWER_STRUCK_STATE = 3;
    // A survivor's blow makes itself the victim's hit-by only above this random number.
    static constexpr float SURVIVOR_HIT_BY_ABOVE = 0.4f;
    // The cues: two animation cues that make a survivor react (type 10) for 2 s, the two party cues
    // and the party-wide one.
    static constexpr int32_t CUE_FIRST = 53;
    static constexpr int32_t CUE_SECOND = 59;
    static constexpr int32_t CUE_REACTION = 10;
    static constexpr float CUE_SECONDS = 2.0f;
    static constexpr int32_t PARTY_CUE_FIRST_REACTION = 15;
    static constexpr int32_t PARTY_CUE_SECOND_REACTION = 14;
    static constexpr int32_t PARTY_WIDE_REACTION = 16;

    static void SetDefaultWorld(cMoraleWorld* world) { sDefaultWorld = world; }
    void SetWorld(cMoraleWorld* world) { mWorld = world; }
    cMoraleWorld* GetWorld() const { return mWorld != nullptr ? mWorld : sDefaultWorld; }

    // Anger fades each frame; with debug lines on, each survivor's morale bar shows at its head.
    void Update(float frameTime) override;
    static tMoraleBars GetBars(const tSurvivorMorale& morale);
    static constexpr float BAR_HEAD_HEIGHT = 1.9f;
    // A survivor is hit: it turns to the attacker, its morale takes the hit and it may leave.
    void OnMoraleHit(cGameActor* attacker, cGameActor* survivor, int32_t hitKind, float damage);
    // The damage the morale counts: the diva's larger.
    static float ScaleDamage(float damage, bool diva);
    // The reaction table: the command and value a reaction type sends; false for a survivor that takes
    // no reactions of that type.
    bool SendReaction(int32_t type, cGameActor* survivor, const tMoraleReactionValues& values);
    static int32_t GetReactionCommand(int32_t type);
    // An actor struck a zombie: a survivor turns to it (command 9), the rest of the party takes note (19).
    void OnActorStruckZombie(cGameActor* attacker, cZombieInfo* zombie);
    // An NPC struck another: the victim turns to the striker (20), the party takes note (21) and a
    // survivor's blow may make the striker the victim's hit-by.
    void OnReactionHit(cGameActor* attacker, cGameActor* victim, int32_t hitKind);
    // An NPC animation cue on a survivor: cues 53 and 59 play reaction 10 for 2 s.
    void OnAnimationCue(int32_t cue, cGameActor* actor);
    // A party cue: the party member nearest the local player reacts (the first cue 15, the second 14).
    void OnPartyCue(bool second);
    // The party-wide cue: every member reacts (16), except in the two safe-house levels.
    void OnPartyWideCue();

    // The game's events: a player's blow on an NPC is a morale hit, an NPC's blow on an NPC a reaction
    // hit, a killing blow on a zombie the struck-zombie reaction.
    void OnWeaponHitObjectA(tAIWord attacker, tAIWord victim, tAIWord prop, tAIWord hitKind, tAIWord damage,
                            tAIWord contact) override;
    void OnNotify66(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitKind, float damage,
                    const COORD3* point) override;
    void OnNotify61(cGameActor* killer, cZombieInfo* zombie, cProp* weapon, cZombieInfo* other, tAIWord details) override;
    // A zombie's blow on an NPC clears its hit-by record; a decal ray's hit on an actor is an
    // animation cue of the ray's kind; the party's follow and go-to orders are the two party cues and
    // the player's level-up the party-wide one.
    void OnNPCHurt(cZombieInfo* zombie, cGameActor* victim, int32_t hitKind) override;
    void OnNotify108(tAIWord hit) override;
    void OnNotify112(cGameActor* player) override;
    void OnNotify113(cGameActor* player, tAIWord point) override;
    void OnNotify211() override;

private:
    tMoraleCommand CommandTowards(int32_t code, cGameActor* survivor, cGameActor* target);
    tMoraleCommand CommandTowardsPoint(int32_t code, cGameActor* survivor, const COORD3& to);
    // Each party member but the two given gets the command, turned towards the point when one is
    // given, else towards the target.
    void SendToParty(int32_t code, const cGameActor* skipA, const cGameActor* skipB, cGameActor* target,
                     const COORD3* to);
    static inline cMoraleWorld* sDefaultWorld = nullptr;
    cMoraleWorld* mWorld = nullptr;
};
