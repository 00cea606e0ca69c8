// A survivor's gun: whether it engages, aims and fires, its bursts and pauses, and the shot it sends.
#include <algorithm>
#include <cmath>

#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorbehaviours_local.h"
#include "source/common/core/broadcastevents.h"

using namespace survivorlocal;

namespace {

// Decides on each run whether a survivor engages its target, aims at it or also fires. Execute
// passes through a chain of tests: the early ones give up the run, the later ones keep the aim and
// hold the shot back. A shot goes out as a broadcast, after which NextPause sets the wait for the
// next one. The shot timer, the pause and the burst count live in the behaviour between runs,
// while aim and target sit in the shared survivor status.
constexpr const char* SOURCE = "source/common/assets/assetfactoryobjects/item/survivorbehaviours/gunattackbehaviour";
// The activities in which a survivor does not aim at a far zombie.
constexpr int32_t WANDER_ACTIVITY = 24;
constexpr int32_t REUNION_ACTIVITY = 21;

bool IsPlayerInControlState2(const cGameActor* actor) { return actor != nullptr && actor->IsPlayerControlState2(); }

}  // namespace

void cGunAttackBehaviour::Reset(cGameActor* actor) {
    cSurvivorItem* survivor = Survivor(actor);
    if (survivor == nullptr) return;
    using tNature = cSurvivorNatureItem;
    const struct {
        float* mValue;
        tNature::eInherited mInherited;
    } values[] = {{&mMinShotInterval, tNature::INHERITED_MIN_SHOT_INTERVAL},
                  {&mMaxShotInterval, tNature::INHERITED_MAX_SHOT_INTERVAL},
                  {&mRangedEngagementDistance, tNature::INHERITED_RANGED_ENGAGEMENT_DISTANCE},
                  {&mRangedAttackDistance, tNature::INHERITED_RANGED_ATTACK_DISTANCE}};
    // Only values of 0 or less are taken from the survivor's nature. One that is positive, whether
    // set by hand or filled in by an earlier Reset, is kept.
    for (const auto& value : values)
        if (*value.mValue <= 0.0f) *value.mValue = survivor->GetNatureValue(value.mInherited);
}

float cGunAttackBehaviour::NextPause(float rate, float distance) {
    // A rate of 0 would divide by zero: it fires single shots with no pause of its own.
    const float between = rate > 0.0f ? 1.0f / rate : 0.0f;
    // The count drops before it is tested, so the last shot of a burst already draws the long
    // pause. At rate 3 a newly taken gun starts with 3 shots: two pauses of about 0.33, then the
    // drawn one. The refill below is floor(3) + 1, so the following bursts have 4.
    --mShotsLeft;
    if (mShotsLeft > 0) {
        mPause = between;
        return mPause;
    }
    // Without a range the pause is drawn from the shortest end alone.
    const float reach = mRangedAttackDistance > 0.0f ? distance / mRangedAttackDistance : 0.0f;
    // Distance stretches only the upper end. With intervals of 1 and 3 and a target at half the
    // attack distance, the draw lies between 1 and 2.
    const float drawn =
        World().Random(mMinShotInterval, mMinShotInterval + (mMaxShotInterval - mMinShotInterval) * reach);
    mPause = std::max(between, drawn);
    mShotsLeft = static_cast<int32_t>(std::floor(std::max(rate, 0.0f))) + 1;
    return mPause;
}

bool cGunAttackBehaviour::Execute(cGameActor* actor, tActorCommand* command, cAILogic* logic) {
    (void)logic;
    if (actor == nullptr || command == nullptr) return false;
    cSurvivorWorld& world = World();
    tSurvivorStatus& status = Status(actor);
    tAITarget& target = status.mTarget;
    // Cleared before the tests, so a run refused before the aim is taken does not leave an old aim
    // standing.
    status.mAiming = false;
    cProp* weapon = world.GetHeldProp(actor);
    if (status.mStop || (status.mHostileCountdown > 0.0f && CanBeTargeted(actor)) || status.mMode == STOP_MODE ||
        weapon == nullptr || !world.IsGun(weapon))
        return false;
    if (mDontFireGunBeforeJoin && !HasJoined(actor)) return false;
    if (!target.IsValid() || (target.GetZombie() != nullptr && !target.GetZombie()->IsActive()) ||
        (target.GetActor() != nullptr && IsDead(target.GetActor()))) {
        target.mExtraValue = 0;
        return false;
    }
    const COORD3 targetPosition = TargetPosition(target);
    const float distance = Distance(actor->GetPosition(), targetPosition);
    // A target actor of interaction kind 3, or a player in control state 2, is engaged at the
    // range multiplied by ENGAGEMENT_FACTOR.
    const bool engagedFar = (target.GetActor() != nullptr && Status(target.GetActor()).mInteractionKind == 3) ||
                            IsPlayerInControlState2(target.GetActor());
    if (distance > mRangedEngagementDistance * (engagedFar ? ENGAGEMENT_FACTOR : 1.0f)) return false;
    const cSurvivorItem* survivor = Survivor(actor);
    const bool inverted = survivor != nullptr && survivor->mUseInvertedMeleeLogicWithGuns;
    // This limit holds only for the enemy chosen by the hostile behaviour; another actor as target
    // is bound by the engagement distance alone.
    if (!inverted && target.GetActor() != nullptr && target.GetActor() == status.mCurrentEnemy &&
        distance > mHostileAttackDistance)
        return false;
    if (target.GetZombie() != nullptr && target.mExtraValue <= 0) target.mExtraValue = 1;
    status.mAiming = true;
    auto writeAim = [&]() {
        // The gun is the one in hand, which the shoot goal takes from the actor.
        command->mType = GOAL_SHOOT;
        command->mShoot.mAimHeading = HeadingTo(actor->GetPosition(), targetPosition);
        command->mShoot.mTargetZombie = target.GetZombie();
        command->mShoot.mTargetActor = target.GetActor();
    };
    // A zombie between attack and engagement distance is aimed at but not fired on. The return
    // comes before the timer is advanced, so this time does not count towards the pause.
    if (target.GetZombie() != nullptr && distance > mRangedAttackDistance && status.mActivity != WANDER_ACTIVITY &&
        status.mActivity != REUNION_ACTIVITY) {
        writeAim();
        return true;
    }
    if (target.GetZombie() != nullptr && distance < CLOSE_TARGET && target.GetZombie()->IsActive()) return false;
    if (inverted && target.GetActor() != nullptr && distance < INVERTED_HUMAN_RANGE &&
        std::fabs(targetPosition.y - actor->GetPosition().y) < INVERTED_HEIGHT_BAND)
        return false;
    mShotTimer += world.GetFrameTime();
    writeAim();
    // With a pause of 0.33 and frames of 0.1, the timer reads 0.1, 0.2 and 0.3 and lets the fourth
    // frame through at 0.4.
    if (mShotTimer < mPause) return true;
    command->mShoot.mBytes[0] = world.HasAmmunition(weapon);
    // Waiting for the animation does not reset the timer, so the shot can leave on the first run
    // in which the state fits.
    if (!world.IsInAnimStateSet(actor, SHOOTING_STATE_SET)) return true;
    const float rate = world.GetRateOfFire(weapon);
    // A change of gun starts a new burst count from the new rate, or the remainder of the old
    // gun's burst would carry over.
    if (weapon != mWeapon) {
        mWeapon = weapon;
        mShotsLeft = static_cast<int32_t>(std::floor(std::max(rate, 0.0f)));
    }
    const tLineOfFireHit hit = world.CastLineOfFire(actor, weapon, mRangedAttackDistance);
    if (hit.mHit) {
        const bool ownBody = (hit.mActor != nullptr && hit.mActor == target.GetActor()) ||
                             (hit.mZombie != nullptr && hit.mZombie == target.GetZombie());
        // Something other than the target in the line holds the shot back, unless the target is
        // very close, the obstacle lets shots through, or its kind fits and it belongs to the
        // target or the target is a player in control state 2.
        const bool goesAhead = ownBody || distance < CLOSE_TARGET || hit.mPassesShots ||
                               ((hit.mKindBits & SHOT_KIND_BITS) != 0 &&
                                (hit.mHeldOrAttachedByTarget || IsPlayerInControlState2(target.GetActor())));
        if (!goesAhead) return true;
    } else if (!(status.mFireWithoutHit[0] && status.mFireWithoutHit[1])) {
        return true;
    }
    // A survivor that is not hostile spares a human whose held prop does not count as a weapon,
    // but goes on aiming.
    if (mFireOnArmedHumans && !IsHostile(actor) && target.GetActor() != nullptr &&
        !world.CountsAsWeapon(world.GetHeldProp(target.GetActor())))
        return true;
    if (!world.HasAmmunition(weapon)) world.ResetReload(weapon);
    NextPause(rate, distance);
    cGunShotFiredBroadcastEvent event;
    world.FillShot(event, actor, weapon);
    world.Broadcast(event, SOURCE, __LINE__);
    status.mAiming = false;
    // The timer restarts from 0 and the overshoot is dropped. The runs that returned earlier keep
    // their time, so a shot held back is tried again on the next run.
    mShotTimer = 0.0f;
    target.mExtraValue = 0;
    return true;
}
