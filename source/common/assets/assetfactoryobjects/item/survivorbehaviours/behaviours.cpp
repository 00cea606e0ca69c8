// The survivor behaviours that wander, follow, chase and strike, and those whose data the NPC AI
// reads: the animation, receive-item and awareness behaviours' completion.
#include <cstdio>

#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/item_local.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorbehaviours_local.h"

using namespace survivorlocal;

// ---- cWanderBehaviour ----

bool cWanderBehaviour::Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) {
    if (actor == nullptr || logic == nullptr) return false;
    // A joined survivor gives up wandering while it is loyal and takes it up again once it counts
    // as hostile.
    if ((HasJoined(actor) && !IsHostile(actor)) || mSwitchedOff) return false;
    // An NPC a mission is about to spawn in a scene is left where the scene wants it, for good.
    const cSurvivorItem* survivor = Survivor(actor);
    if (survivor != nullptr && World().DialogueQueueSpawnsNPC(survivor->GetNameHash())) {
        mSwitchedOff = true;
        return false;
    }
    tSurvivorStatus& status = Status(actor);
    // The countdown starts at 0, so the first frame with time on it picks a point at once. With
    // the default distance of 300, the search gets 150 beside the NPC's own position and 300
    // beside the anchor point.
    mCountdown -= World().GetFrameTime();
    if (mCountdown < 0.0f) {
        status.mWanderPoint = logic->GetWanderPoint(actor, actor->GetPosition(), 0.5f * mMaxDistFromAnchor,
                                                    mAnchorPoint, mMaxDistFromAnchor);
        status.SetActivity(WANDER_ACTIVITY, World().GetGameTime());
        // The melee behaviour anchors activities 1 and 24 on the follow target, so clearing it
        // keeps a wandering NPC from starting a chase.
        status.mFollowTarget = nullptr;
        mCountdown = mNewTargetInterval;
    }
    // The move is requested again each frame, since the command holds for one frame only; the
    // point itself stays in the status between picks.
    return logic->MoveToPoint(actor, status.mWanderPoint, command, nullptr, false, ARRIVAL_RADIUS,
                              logic->GetWanderMoveValue());
}

// ---- cFollowPlayerBehaviour ----

bool cFollowPlayerBehaviour::Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) {
    if (actor == nullptr || logic == nullptr) return false;
    tSurvivorStatus& status = Status(actor);
    // This behaviour does not choose whom to follow: it acts only after other code has set both
    // the target and activity 1 in the status.
    if (status.mFollowTarget == nullptr || status.mActivity != FOLLOW_ACTIVITY) return false;
    return logic->Follow(actor, status.mFollowTarget, command);
}

// ---- cAnimationBehaviour ----

bool cAnimationBehaviour::Finalise() {
    // The hash covers the name with its extension, so "walk" is hashed as "walk.anm". The buffer
    // holds names of up to 75 characters with the suffix whole. An empty name leaves the hash at
    // 0.
    if (mAnimName.GetLength() != 0) {
        char name[80];
        std::snprintf(name, sizeof(name), "%s.anm", mAnimName.GetText());
        mAnimationHash = HashName(name);
    }
    // The type indexes the NPC's animation table.
    return mAnimType >= 0 && mAnimType < tSurvivorStatus::NUM_ANIM_TYPES;
}

void cAnimationBehaviour::Reset(cGameActor* actor) {
    if (actor == nullptr) return;
    tSurvivorStatus& status = Status(actor);
    const bool valid = mAnimType >= 0 && mAnimType < tSurvivorStatus::NUM_ANIM_TYPES;
    // In the safe house the hash goes into the table with no bank request. Elsewhere types 1 and 7
    // need only a name, while the other types also need an NPC that has not joined and a local
    // player outside the safe house. Each early return leaves the table's entry as it was.
    if (!World().IsInSafeHouseLevel(actor)) {
        if (!LoadsAlways() && HasJoined(actor)) return;
        if (mAnimName.GetLength() == 0) return;
        if (!LoadsAlways() && World().IsInSafeHouseLevel(World().GetLocalPlayer())) return;
        RequestBank();
    }
    if (valid) status.mAnimations[mAnimType] = mAnimationHash;
}

void cAnimationBehaviour::RequestBank() const {
    if (mPreLoaded) return;
    // The bank's name comes from data: it must stay a relative game path.
    char path[64];
    // The last argument is the game time in hundredths of a second: 12.5 seconds gives 1250. A
    // path the formatter refuses requests nothing.
    if (FormatItemPath(path, sizeof(path), "%s.big", mAnimName.GetText()))
        World().LoadAnimBank(path, 6, 0, static_cast<int32_t>(World().GetGameTime() * 100.0f));
}

// ---- cReceiveItemBehaviour ----

bool cReceiveItemBehaviour::Finalise() {
    // The properties are read into fields shared by the whole class, so this item must copy them
    // before another is read. Clearing them afterwards keeps the next item from inheriting values
    // it does not set itself.
    mCondition = sCondition;
    mItemNameHash = HashName(sItemName.GetText());
    sCondition = 0;
    sItemName.Set("");
    return true;
}

// ---- cMeleeAttackBehaviour ----

void cMeleeAttackBehaviour::Reset(cGameActor* actor) {
    cSurvivorItem* survivor = Survivor(actor);
    // An authored 0 counts as unset, just like the default of -1. Once a positive delay is in
    // place, later resets keep it.
    if (mDelayBetweenAttacks <= 0.0f && survivor != nullptr)
        mDelayBetweenAttacks = survivor->GetNatureValue(cSurvivorNatureItem::INHERITED_DELAY_BETWEEN_MELEE_ATTACKS);
}

float cMeleeAttackBehaviour::GetReach(const cGameActor* npc) {
    if (npc->mActorKind == 9) return 2.5f;
    return World().HoldsAnything(npc) ? 1.5f : 1.1f;
}

bool cMeleeAttackBehaviour::Chase(cGameActor* npc, tSurvivorStatus& status, const COORD3& target,
                                  tActorCommand* command, cAILogic* logic) {
    const COORD3 offset = target - npc->GetPosition();
    const float length = offset.Length();
    // The goal lies 1 unit short of the target on the straight line to it: at a distance of 4 the
    // offset is scaled by 3/4, giving a point 3 units along. Within 1 unit the NPC's own position
    // is used, which also avoids dividing by a zero length.
    const COORD3 point = length > CHASE_SHORT_OF ? npc->GetPosition() + offset * ((length - CHASE_SHORT_OF) / length)
                                                 : npc->GetPosition();
    status.SetActivity(CHASE_ACTIVITY, World().GetGameTime());
    return logic->MoveToPoint(npc, point, command, nullptr, false, CHASE_ARRIVAL_RADIUS, 0.0f);
}

bool cMeleeAttackBehaviour::Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) {
    if (actor == nullptr || command == nullptr || logic == nullptr) return false;
    tSurvivorStatus& status = Status(actor);
    tAITarget& target = status.mTarget;
    cSurvivorWorld& world = World();
    const int32_t state = CurrentAnimState(actor);
    if (state == 725 || (status.mHostileCountdown > 0.0f && CanBeTargeted(actor)) || state == 173 || state == 672 ||
        status.mStop || actor->HasActiveAnimEvent(NO_MELEE_EVENT) || world.IsInAnimStateSet(actor, 22) ||
        (!world.HasAmmunition(world.GetHeldProp(actor)) && world.IsInAnimStateSet(actor, 21)) || !target.IsValid())
        return false;
    if (target.GetZombie() != nullptr) {
        if (target.GetZombie()->mHealth < 0.0f || !target.GetZombie()->IsActive()) return false;
        // The value is stored in the status's own target record. For a zombie it is therefore
        // above 0 by the time the end of this method tests it, which lets a chase already under
        // way outlast the leash.
        if (target.mExtraValue <= 0) target.mExtraValue = actor->GetStatusInfo().mNpcMode == 9 ? 8 : 1;
    }
    const COORD3 targetPosition = TargetPosition(target);
    const float heightDifference = targetPosition.y - actor->GetPosition().y;
    // The band is uneven: a target 1 unit higher can still be struck, while one 1 unit lower
    // cannot and falls through to the chase tests.
    const float band = heightDifference > 0.0f ? HEIGHT_BAND_ABOVE : HEIGHT_BAND_BELOW;
    const float distance = Distance(actor->GetPosition(), targetPosition);
    if (std::fabs(heightDifference) <= band && distance <= GetReach(actor)) {
        // In reach but still waiting out the delay, the NPC yields the frame rather than chasing a
        // target it already stands beside.
        if (status.mMeleeTimer <= mDelayBetweenAttacks) return false;
        // The survivor attack's block survives the frame's reset, so every field is written.
        command->mType = GOAL_SURVIVORATTACK;
        cSurvivorAttackGoal::tParams& strike = command->mSurvivorAttack;
        strike.mTargetActor = target.GetActor();
        strike.mTargetZombie = target.GetZombie();
        strike.mHeading = HeadingTo(actor->GetPosition(), targetPosition);
        strike.mSetHeading = true;
        strike.mForce = true;
        strike.mState = world.GetHeldProp(actor) != nullptr ? ANIM_WITH_PROP : ANIM_BARE_HANDED;
        return true;
    }
    // Never chase with a gun in hand.
    if (world.IsGun(world.GetHeldProp(actor))) return false;
    // The leash is measured from the anchor to the target, not from the NPC. Following and
    // wandering use the follow target, activity 2 the wander point, and everything else, the chase
    // included, the current enemy. With no such actor, no new chase begins.
    bool anchored = true;
    if (status.mActivity == 1 || status.mActivity == 24) {
        anchored = status.mFollowTarget != nullptr;
        if (anchored) status.mAnchor = status.mFollowTarget->GetPosition();
    } else if (status.mActivity == 2) {
        status.mAnchor = status.mWanderPoint;
    } else {
        anchored = status.mCurrentEnemy != nullptr;
        if (anchored) status.mAnchor = status.mCurrentEnemy->GetPosition();
    }
    cSurvivorItem* survivor = Survivor(actor);
    float leash = survivor != nullptr ? survivor->GetEffectiveMeleeAttackDistance() : 0.0f;
    // A leash of 6 becomes 12 here, and the partner's test below uses the doubled length too.
    if (target.GetActor() != nullptr && target.GetActor()->IsPlayerControlState2()) leash *= 2.0f;
    bool chase = anchored && Distance(status.mAnchor, targetPosition) <= leash;
    // Two friends in the party stay together: the friend's distance bounds the chase too.
    const cGameActor* partner =
        status.mFriendNameHash != 0 ? world.FindActorByNameHash(status.mFriendNameHash) : nullptr;
    if (chase && partner != nullptr && partner != actor && HasJoined(actor) && HasJoined(partner))
        chase = Distance(partner->GetPosition(), targetPosition) <= leash;
    if (chase && status.mCurrentEnemy != nullptr &&
        (survivor == nullptr || !survivor->mUseInvertedMeleeLogicWithGuns) &&
        logic->IsClearLineBetween(actor->GetPosition(), status.mCurrentEnemy->GetPosition(), 4)) {
        // A clear way to the enemy is the gun's or the NPC logic's business.
        chase = false;
        // The activity is restored here so that the test at the end does not find the chase still
        // running and carry it on.
        if (status.mActivity == CHASE_ACTIVITY) status.RestorePreviousActivity();
    }
    if (chase) return Chase(actor, status, targetPosition, command, logic);
    if (status.mActivity == CHASE_ACTIVITY) {
        // The leash no longer holds, but a positive extra value keeps a running chase going; it
        // cannot start one.
        if (target.mExtraValue > 0) return Chase(actor, status, targetPosition, command, logic);
        // Putting back the earlier activity matters to the other behaviours: following, for one,
        // runs only under activity 1.
        status.RestorePreviousActivity();
    }
    return false;
}
