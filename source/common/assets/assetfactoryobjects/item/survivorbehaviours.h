// The behaviours a survivor definition holds as children: each frame the survivor runs them in order
// until one writes the NPC's command. They wander, follow, fight with guns and fists, turn hostile,
// and reunite with or mourn a friend; the rest are data the NPC AI reads.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

class cProp;
class cReceiveItemBehaviour;
class cAnimationBehaviour;
class cWanderBehaviour;
struct tSurvivorStatus;

class cSurvivorBehaviourItem : public cBaseItem {
    GM_ITEM_CLASS(cSurvivorBehaviourItem, cBaseItem, "cSurvivorBehaviourItem", ITEM_QUERY_SURVIVOR_BEHAVIOUR)

public:
    // When the survivors' persistent records are restored.
    virtual void OnRestore() {}
    // The behaviour family's own query.
    virtual cAnimationBehaviour* AsAnimation() { return nullptr; }
    // When the survivor is set up for the actor.
    virtual void Reset(cGameActor* actor) { (void)actor; }
    // Writes the NPC's command for the frame and returns true, or returns false.
    virtual bool Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) {
        (void)actor;
        (void)command;
        (void)logic;
        return false;
    }
    // The survivor notifications, forwarded by the NPC's survivor item in list order.
    virtual void OnSurvivorKilled(cGameActor* killer, cGameActor* victim) {
        (void)killer;
        (void)victim;
    }
    virtual void OnSurvivorAngered(cGameActor* actor, int32_t value) {
        (void)actor;
        (void)value;
    }
    virtual void OnSurvivorEvent(cGameActor* actor, int32_t value) {
        (void)actor;
        (void)value;
    }
    // The six-value one: the attacker first, the other five passed on as they were raised.
    virtual void OnSurvivorNotification(cGameActor* actor, tAIWord a, tAIWord b, tAIWord c, tAIWord d, tAIWord e) {
        (void)actor;
        (void)a;
        (void)b;
        (void)c;
        (void)d;
        (void)e;
    }
    virtual void OnSelf(cGameActor* npc) { (void)npc; }
};

// Degrees to radians as the behaviours convert their arcs.
constexpr float BEHAVIOUR_DEGREES_TO_RADIANS = 0.017453292f;

class cWanderBehaviour : public cSurvivorBehaviourItem {
    GM_ITEM_CLASS(cWanderBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem", ITEM_QUERY_NONE)

public:
    static constexpr int32_t WANDER_ACTIVITY = 24;
    static constexpr float ARRIVAL_RADIUS = 1.2f;

    GM_ITEM_OWN_PROPERTIES(cWanderBehaviour)
    bool Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) override;
    bool IsSwitchedOff() const { return mSwitchedOff; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "NewTargetInterval", mNewTargetInterval, 10.0f);
        v(PROPERTY_VECTOR, "AnchorPoint", mAnchorPoint, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "MaxDistFromAnchor", mMaxDistFromAnchor, 300.0f);
    }

    float mNewTargetInterval = 10.0f;
    COORD3 mAnchorPoint{0.0f, 0.0f, 0.0f};
    float mMaxDistFromAnchor = 300.0f;
    float mCountdown = 0.0f;

private:
    bool mSwitchedOff = false;
};

class cFriendBehaviour : public cSurvivorBehaviourItem {
    GM_ITEM_CLASS(cFriendBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem", ITEM_QUERY_FRIEND_BEHAVIOUR)

public:
    static constexpr int32_t REUNION_ANIMATION = 676;
    static constexpr int32_t REUNION_ACTIVITY = 21;
    static constexpr int32_t MOURNING_ACTIVITY = 22;
    static constexpr int32_t FOLLOW_ACTIVITY = 1;
    static constexpr uint32_t REUNION_DONE_EVENT = 0x9a1174bf;

    GM_ITEM_OWN_PROPERTIES(cFriendBehaviour)
    // Keeps the friend's name as its hash.
    bool Finalise() override;
    void OnRestore() override;
    void Reset(cGameActor* actor) override;
    bool Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) override;
    void OnSurvivorKilled(cGameActor* killer, cGameActor* victim) override;
    void OnSurvivorAngered(cGameActor* actor, int32_t value) override;
    void OnSurvivorEvent(cGameActor* actor, int32_t value) override;
    void OnSurvivorNotification(cGameActor* actor, tAIWord a, tAIWord b, tAIWord c, tAIWord d, tAIWord e) override;
    void OnSelf(cGameActor* npc) override;
    // When the party manager restores its members.
    void RestoreFriend(cGameActor* npc);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "IsDominant", mFlags[0], false);
        v(PROPERTY_BOOL, "DontReunite", mFlags[1], false);
        v(PROPERTY_BOOL, "DefectWhenFriendKilled", mFlags[2], false);
        v(PROPERTY_BOOL, "DefectWhenFriendDefects", mFlags[3], false);
        v(PROPERTY_INT, "MournDeadFriend", mMournDeadFriend, 0);
        v(PROPERTY_FLOAT, "MournTime", mMournTime, 10.0f);
        v(PROPERTY_BOOL, "AttackVardoIfAttackedWhileMourning", mAttackVardoIfAttackedWhileMourning, false);
        v(PROPERTY_BOOL, "AttackVardoOnProximityWhileMourning", mAttackVardoOnProximityWhileMourning, false);
        v(PROPERTY_FLOAT, "Proximity", mProximity, 5.0f);
        v(PROPERTY_BOOL, "AttackfriendsAttacker", mAttackfriendsAttacker, false);
        v.Shared("Friend", sFriend);
        v(PROPERTY_INT, "ReunitedReactionAnim", mReunitedReactionAnim, -1);
        v(PROPERTY_TEXT_NUMBER, "reunitedSpeakerID", mReunitedSpeakerID, 0);
        v(PROPERTY_TEXT_NUMBER, "ReunitedDialogue", mReunitedDialogue, 0);
    }
    bool IsDominant() const { return mFlags[0]; }
    bool DontReunite() const { return mFlags[1]; }
    bool DefectWhenFriendKilled() const { return mFlags[2]; }
    bool DefectWhenFriendDefects() const { return mFlags[3]; }

    bool mFlags[4] = {};
    int32_t mMournDeadFriend = 0;
    float mMournTime = 10.0f;
    bool mAttackVardoIfAttackedWhileMourning = false;
    bool mAttackVardoOnProximityWhileMourning = false;
    float mProximity = 5.0f;
    bool mAttackfriendsAttacker = false;
    int32_t mReunitedReactionAnim = -1;
    int32_t mReunitedSpeakerID = 0;
    int32_t mReunitedDialogue = 0;

    uint32_t mFriendNameHash = 0;
    cGameActor* mNPC = nullptr;
    cGameActor* mFriend = nullptr;
    cAILogic* mLogic = nullptr;
    int32_t mFriendState = 2;
    bool mReunionLinePlayable = true;

    static inline cStringName sFriend;

private:
    bool Reunion(cGameActor* npc, tSurvivorStatus& status, tActorCommand* command, cAILogic* logic);
    bool Mourning(cGameActor* npc, tSurvivorStatus& status, tActorCommand* command, cAILogic* logic);
    // The friend within the distance, or seen by the NPC within the range.
    bool IsFriendNearOrSeen(cGameActor* npc, float distance, float range) const;
    void SendDefection(cGameActor* npc, int32_t line) const;
    void SendLogic(int32_t kind, cGameActor* actor, cGameActor* other, int32_t line) const;
};

class cAnimationBehaviour : public cSurvivorBehaviourItem {
    GM_ITEM_CLASS(cAnimationBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem", ITEM_QUERY_NONE)

public:
    GM_ITEM_OWN_PROPERTIES(cAnimationBehaviour)
    cAnimationBehaviour* AsAnimation() override { return this; }
    // Hashes the animation's name; a type outside the NPC's animation table fails.
    bool Finalise() override;
    // Loads the bank when the NPC needs it and enters the animation in the NPC's table.
    void Reset(cGameActor* actor) override;
    // Requests the animation's bank ("<name>.big"), unless it is loaded with the level.
    void RequestBank() const;
    // A joining member needs the bank of every animation the level does not always load.
    bool LoadsOnJoin() const { return !LoadsAlways() && mAnimName.GetLength() > 0; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "AnimName", mAnimName, "");
        v(PROPERTY_INT, "Type", mAnimType, 0);
        v(PROPERTY_BOOL, "PreLoaded", mPreLoaded, false);
    }

    cStringName mAnimName;
    int32_t mAnimType = 0;
    bool mPreLoaded = false;
    uint32_t mAnimationHash = 0;

private:
    bool LoadsAlways() const { return mAnimType == 1 || mAnimType == 7; }
};

class cHostileBehaviour : public cSurvivorBehaviourItem {
    GM_ITEM_CLASS(cHostileBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem", ITEM_QUERY_HOSTILE_BEHAVIOUR)

public:
    static constexpr float TICK = 1.0f / 30.0f;
    static constexpr float TURN_SECONDS = 5.0f;
    static constexpr float LINKED_CALM = 100000.0f;
    static constexpr float NEAR_TARGET = 3.0f;

    GM_ITEM_OWN_PROPERTIES(cHostileBehaviour)
    // Takes the condition from the class's shared field.
    bool Finalise() override;
    void Reset(cGameActor* actor) override;
    // Sets the NPC's enemy and target record; never claims the frame.
    bool Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) override;
    // Whether the survivor is hostile now; the by-turns and precious-item conditions move their
    // countdowns by one call's worth.
    bool IsHostileNow(cGameActor* npc);
    // A fresh run for the same NPC: the hostile and calm times and the trigger go; the NPC and the
    // condition stay.
    void ResetRun() {
        mHostileTime = 0.0f;
        mTriggered = false;
        mCalmTime = 0.0f;
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v.Shared("Condition", sCondition);
    }

    int32_t mCondition = 0;
    cGameActor* mNPC = nullptr;
    bool mTriggered = false;
    float mHostileTime = 0.0f;
    float mCalmTime = 0.0f;

    static inline int32_t sCondition = 0;

private:
    bool PreciousItemCondition(cGameActor* npc, tSurvivorStatus& status);
    bool ByTurnsCondition(cGameActor* npc, tSurvivorStatus& status);
};

// The go-to-point and frightened behaviours' field of view.
class cAwarenessBehaviour : public cSurvivorBehaviourItem {
public:
    GM_ITEM_OWN_PROPERTIES(cAwarenessBehaviour)
    bool Finalise() override {
        mAwarenessArc *= BEHAVIOUR_DEGREES_TO_RADIANS;
        return true;
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "AwarenessArc", mAwarenessArc, 45.0f);
        v(PROPERTY_FLOAT, "AwarenessRange", mAwarenessRange, 5.0f);
    }

    float mAwarenessArc = 45.0f;
    float mAwarenessRange = 5.0f;
};

class cGotoPointBehaviour : public cAwarenessBehaviour {
    GM_ITEM_CLASS(cGotoPointBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem",
                  ITEM_QUERY_GOTO_POINT_BEHAVIOUR)
};

class cFrightenedBehaviour : public cAwarenessBehaviour {
    GM_ITEM_CLASS(cFrightenedBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem",
                  ITEM_QUERY_FRIGHTENED_BEHAVIOUR)
};

class cFollowPlayerBehaviour : public cSurvivorBehaviourItem {
    GM_ITEM_CLASS(cFollowPlayerBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem",
                  ITEM_QUERY_FOLLOW_PLAYER_BEHAVIOUR)

public:
    static constexpr int32_t FOLLOW_ACTIVITY = 1;

    GM_ITEM_OWN_PROPERTIES(cFollowPlayerBehaviour)
    bool Finalise() override {
        mAwarenessArc *= BEHAVIOUR_DEGREES_TO_RADIANS;
        return true;
    }
    bool Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "FollowTeather", mFollowTeather, 10.0f);
        v(PROPERTY_FLOAT, "FollowBuffer", mFollowBuffer, 5.0f);
        v(PROPERTY_FLOAT, "CalloutDistance", mCalloutDistance, 30.0f);
        v(PROPERTY_FLOAT, "CalloutFrequency", mCalloutFrequency, 5.0f);
    }

    float mFollowTeather = 10.0f;
    float mFollowBuffer = 5.0f;
    float mCalloutDistance = 30.0f;
    float mCalloutFrequency = 5.0f;
    // No property sets these.
    float mAwarenessArc = 45.0f;
    float mAwarenessRange = 5.0f;
};

class cReceiveItemBehaviour : public cSurvivorBehaviourItem {
    GM_ITEM_CLASS(cReceiveItemBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem", ITEM_QUERY_NONE)

public:
    cReceiveItemBehaviour() {
        ApplyPropertyDefaults(*this);
        sCondition = 0;
    }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Takes the condition and the item's name hash from the class's shared fields.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v.Shared("Condition", sCondition);
        v.Shared("ItemName", sItemName);
        v(PROPERTY_INT, "Reaction", mReaction, -1);
        v(PROPERTY_INT, "Level", mLevel, 3);
        v(PROPERTY_INT, "MoraleBonus", mMoraleBonus, 0);
    }

    int32_t mCondition = 0;
    uint32_t mItemNameHash = 0;
    int32_t mReaction = -1;
    int32_t mLevel = 3;
    int32_t mMoraleBonus = 0;

    static inline int32_t sCondition = 0;
    static inline cStringName sItemName;
};

class cGunAttackBehaviour : public cSurvivorBehaviourItem {
    GM_ITEM_CLASS(cGunAttackBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem",
                  ITEM_QUERY_GUN_ATTACK_BEHAVIOUR)

public:
    static constexpr float ENGAGEMENT_FACTOR = 5.0f;
    static constexpr int32_t STOP_MODE = 10;
    static constexpr float CLOSE_TARGET = 1.0f;
    static constexpr float INVERTED_HUMAN_RANGE = 8.0f;
    static constexpr float INVERTED_HEIGHT_BAND = 0.5f;
    static constexpr uint32_t SHOT_KIND_BITS = 0x306;
    // The anim-state set of the shooting states.
    static constexpr int32_t SHOOTING_STATE_SET = 291;

    GM_ITEM_OWN_PROPERTIES(cGunAttackBehaviour)
    // Takes the nature's values for those not above 0.
    void Reset(cGameActor* actor) override;
    bool Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) override;
    // The pause after the shot just fired at a target at the distance; starts the next burst when
    // this one is over. A rate of 0 fires one shot a burst and keeps the pauses drawn.
    float NextPause(float rate, float distance);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "RangedEngagementDistance", mRangedEngagementDistance, -1.0f);
        v(PROPERTY_FLOAT, "RangedAttackDistance", mRangedAttackDistance, -1.0f);
        v(PROPERTY_FLOAT, "MinShotInterval", mMinShotInterval, -1.0f);
        v(PROPERTY_FLOAT, "MaxShotInterval", mMaxShotInterval, -1.0f);
        v(PROPERTY_FLOAT, "HostileAttackDistance", mHostileAttackDistance, 6.0f);
        v(PROPERTY_BOOL, "DontFireGunBeforeJoin", mDontFireGunBeforeJoin, false);
        // No default of its own: false rather than whatever the memory held.
        v(PROPERTY_BOOL, "FireOnArmedHumans", mFireOnArmedHumans, false);
    }

    float mRangedEngagementDistance = -1.0f;
    float mRangedAttackDistance = -1.0f;
    float mMinShotInterval = -1.0f;
    float mMaxShotInterval = -1.0f;
    float mHostileAttackDistance = 6.0f;
    bool mDontFireGunBeforeJoin = false;
    bool mFireOnArmedHumans = false;

    cProp* mWeapon = nullptr;
    float mShotTimer = 0.0f;
    float mPause = -1.0f;
    int32_t mShotsLeft = 0;
};

class cMeleeAttackBehaviour : public cSurvivorBehaviourItem {
    GM_ITEM_CLASS(cMeleeAttackBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem",
                  ITEM_QUERY_MELEE_ATTACK_BEHAVIOUR)

public:
    static constexpr int32_t CHASE_ACTIVITY = 11;
    static constexpr int32_t ANIM_WITH_PROP = 797;
    static constexpr int32_t ANIM_BARE_HANDED = 681;
    static constexpr float HEIGHT_BAND_ABOVE = 1.5f;
    static constexpr float HEIGHT_BAND_BELOW = 0.4572f;
    static constexpr float CHASE_SHORT_OF = 1.0f;
    static constexpr float CHASE_ARRIVAL_RADIUS = 0.5f;
    static constexpr uint32_t NO_MELEE_EVENT = 0xc02d7259;

    GM_ITEM_OWN_PROPERTIES(cMeleeAttackBehaviour)
    // Takes the nature's delay when its own is not above 0.
    void Reset(cGameActor* actor) override;
    bool Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) override;
    // The reach of the NPC's blows.
    static float GetReach(const cGameActor* npc);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "DelayBetweenAttacks", mDelayBetweenAttacks, -1.0f);
        v(PROPERTY_INT, "AttackChooser", mAttackChooser, 0);
    }

    float mDelayBetweenAttacks = -1.0f;
    int32_t mAttackChooser = 0;

private:
    bool Chase(cGameActor* npc, tSurvivorStatus& status, const COORD3& target, tActorCommand* command, cAILogic* logic);
};
