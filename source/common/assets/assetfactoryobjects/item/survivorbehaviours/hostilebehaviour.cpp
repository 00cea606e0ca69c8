// When a survivor turns on the players: its condition, its timers, and the player it takes as enemy.
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorbehaviours_local.h"
#include "source/common/core/broadcastevents.h"

using namespace survivorlocal;

namespace {

// Decides whether a survivor is hostile at the moment and which player it takes as its enemy.
// Execute asks IsHostileNow, which weighs the status flags first and then the one condition chosen
// by number, and then writes the enemy and target into the shared survivor status. It gives no
// command of its own and returns false throughout, leaving the attack to whatever reads that
// status. The precious item and by-turns conditions share the same hostile timer.
constexpr const char* SOURCE = "source/common/assets/assetfactoryobjects/item/survivorbehaviours/hostilebehaviour";
// In this activity the precious item is not checked, though a hostile spell already running still
// counts down.
constexpr int32_t CALM_ACTIVITY = 17;

// A player the survivor may take as its enemy.
bool IsCandidate(const cGameActor* player) {
    cSurvivorWorld& world = World();
    const cHumanStatusInfo& status = player->GetStatusInfo();
    const bool pendingRequest = status.HasAnimRequest();
    return !player->mFlagged && !pendingRequest && !world.IsInAnimStateSet(player, 156) &&
           CurrentAnimState(player) != 870;
}

}  // namespace

bool cHostileBehaviour::Finalise() {
    mCondition = sCondition;
    // The source field is zeroed once copied, so a second call would leave condition 0, for which
    // IsHostileNow falls to its default and answers false.
    sCondition = 0;
    return true;
}

// A survivor whose precious item is gone stays turned: the triggered flag outlives a new setup.
void cHostileBehaviour::Reset(cGameActor* actor) {
    mNPC = actor;
    // With both timers at 0, the by-turns condition opens with a hostile spell on its first run
    // that is not held back.
    mHostileTime = 0.0f;
    mCalmTime = 0.0f;
}

bool cHostileBehaviour::PreciousItemCondition(cGameActor* npc, tSurvivorStatus& status) {
    if (mTriggered) return true;
    if (mHostileTime > 0.0f) {
        mHostileTime -= TICK;
        return true;
    }
    if (status.mActivity == CALM_ACTIVITY) return false;
    tSurvivorRecord* record = World().GetPersistentRecord(npc);
    if (record == nullptr) return false;
    // The unset value is excluded so that an item whose health was never recorded does not pass
    // for a destroyed one. When health drops to 0, the timed spell below comes first, and this
    // branch is reached after it has run out.
    if (record->mPreciousItemHealth <= 0.0f && record->mPreciousItemHealth != tSurvivorRecord::UNSET_HEALTH) {
        // The precious item is gone: the survivor turns for good, and the host hears of it once.
        mTriggered = true;
        cNPCPartyBroadcastEvent event;
        const cSurvivorItem* survivor = Survivor(npc);
        event.SetNameText(npc, survivor != nullptr ? survivor->GetName() : "");
        event.mRoutingMode = BROADCAST_HOST_ONLY;
        World().Broadcast(event, SOURCE, __LINE__);
        return true;
    }
    cSurvivorWorld& world = World();
    for (int32_t i = 0; i < world.GetPlayerCount(); ++i) {
        const cGameActor* player = world.GetPlayer(i);
        const cProp* prop = player != nullptr ? world.GetHeldProp(player) : nullptr;
        if (prop == nullptr || !world.IsPreciousItemOf(prop, npc)) continue;
        const float health = world.GetPropHealth(prop);
        // The record follows the held item. First seen at 80, it stores 80 and stays calm; at 70
        // it stores 70 and turns hostile for TURN_SECONDS; back at 90 it stores 90 without anger.
        if (record->mPreciousItemHealth == tSurvivorRecord::UNSET_HEALTH || record->mPreciousItemHealth < health) {
            record->mPreciousItemHealth = health;
            return false;
        }
        if (record->mPreciousItemHealth > health) {
            record->mPreciousItemHealth = health;
            mHostileTime = TURN_SECONDS;
            return true;
        }
        // The first player found holding the item settles the matter, and later players are not
        // looked at.
        return false;
    }
    return false;
}

bool cHostileBehaviour::ByTurnsCondition(cGameActor* npc, tSurvivorStatus& status) {
    if (HasJoined(npc)) return false;
    // The calm is renewed on each run while the flag is set, so the full LINKED_CALM follows after
    // it clears. An interrupted hostile spell keeps its remaining time and resumes afterwards.
    if (status.mLinkedObjectFlag) {
        mCalmTime = LINKED_CALM;
        return false;
    }
    // State 725 stops both timers, so the turn picks up where it was.
    if (CurrentAnimState(npc) == 725) return false;
    if (mCalmTime > 0.0f) {
        mCalmTime -= TICK;
        return false;
    }
    if (mHostileTime > 0.0f) {
        mHostileTime -= TICK;
        // The run that uses up the hostile time still answers true; the calm it sets begins with
        // the next one.
        if (mHostileTime <= 0.0f) mCalmTime = TURN_SECONDS;
        return true;
    }
    mHostileTime = TURN_SECONDS;
    return true;
}

// Asking is not free of effects: conditions 3 and 4 advance their timers by TICK, so a second call
// in the same tick would make them run twice as fast.
bool cHostileBehaviour::IsHostileNow(cGameActor* npc) {
    if (npc == nullptr) return false;
    cSurvivorWorld& world = World();
    // Tested before the flags, so in a safe house level even a survivor already marked hostile is
    // answered with false.
    if (world.IsInSafeHouseLevel(npc)) return false;
    tSurvivorStatus& status = Status(npc);
    if (status.mHostile || status.mHostileCountdown > 0.0f) return true;
    switch (mCondition) {
        case 1: return true;
        case 2: {
            if (HasJoined(npc)) return false;
            cSurvivorItem* survivor = Survivor(npc);
            if (survivor == nullptr) return false;
            const float range = survivor->GetEffectiveAwarenessRange();
            for (int32_t i = 0; i < world.GetPlayerCount(); ++i) {
                const cGameActor* player = world.GetPlayer(i);
                if (player == nullptr || player->mFlagged) continue;
                const float distance = Distance(npc, player);
                if (distance > range) continue;
                // With an awareness range of 20 and a talking distance of 5, an unarmed player at
                // 12 provokes the survivor and one at 3 does not. An armed player does so at
                // either distance, and one at 25 is skipped.
                if (world.CountsAsWeapon(world.GetHeldProp(player)) || distance > survivor->mTalkingDistanceToLowerGuns)
                    return true;
            }
            return false;
        }
        case 3: return PreciousItemCondition(npc, status);
        case 4: return ByTurnsCondition(npc, status);
        default: return false;
    }
}

bool cHostileBehaviour::Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) {
    (void)command;
    (void)logic;
    if (actor == nullptr) return false;
    mNPC = actor;
    tSurvivorStatus& status = Status(actor);
    tAITarget& target = status.mTarget;
    auto takeEnemy = [&](cGameActor* enemy) {
        // Enemy and target are set together, because the gun behaviour applies its hostile
        // distance only when the target actor and mCurrentEnemy are the same.
        status.mCurrentEnemy = enemy;
        target.SetActor(enemy);
        target.mDistance = Distance(actor, enemy);
        target.mDirection = enemy->GetPosition() - actor->GetPosition();
    };
    // A running countdown with a named target overrides the choice below, and IsHostileNow is not
    // called, so its timers rest.
    if (status.mHostileCountdown > 0.0f && status.mHostileTarget != nullptr) {
        takeEnemy(status.mHostileTarget);
        return false;
    }
    const cSurvivorItem* survivor = Survivor(actor);
    const bool cowardly = survivor != nullptr && survivor->mDefectsCowardly;
    // A cowardly survivor takes an enemy only until its hostile flag is set; after that it falls
    // through and has none.
    if (IsHostileNow(actor) && (!status.mHostile || !cowardly)) {
        cSurvivorWorld& world = World();
        cGameActor* chosen = target.GetActor();
        float chosenDistance = target.mDistance;
        bool taken = false;
        for (int32_t i = 0; i < world.GetPlayerCount(); ++i) {
            cGameActor* player = world.GetPlayer(i);
            if (player == nullptr || !IsCandidate(player)) continue;
            const float distance = Distance(actor, player);
            // A target nearer than NEAR_TARGET, zombie or actor, gives way only to a player at
            // least as near, unless it is the survivor itself. One at NEAR_TARGET or beyond yields
            // to any candidate.
            const bool replaces = (chosen == nullptr && target.GetZombie() == nullptr) || chosenDistance >= NEAR_TARGET ||
                                  distance <= chosenDistance || chosen == actor;
            if (!replaces) continue;
            chosen = player;
            chosenDistance = distance;
            taken = true;
        }
        // The search starts from the current target, so a chosen actor does not prove that a
        // player was picked; only the flag does.
        if (taken) {
            takeEnemy(chosen);
            return false;
        }
    }
    // Only the enemy is cleared here. The target stays, as it may be a zombie that still has to be
    // dealt with.
    status.mCurrentEnemy = nullptr;
    return false;
}
