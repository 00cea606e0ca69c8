// The automated player: its modes, the per-frame update, the decision order of a frame, the target
// and destination choice, the stuck recovery and the debug text.
#include "source/common/ai/playerai/playeraiautovardo.h"

#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/onlinesession.h"

// Indexed by mode number, so the order must follow the MODE_ constants. FormatModeLabel prints the
// plain entries from here; the mission, coop player and coop vehicle modes have their own cases
// there, which carry their own format text.
const char* const AutoVardo::LABELS[NUM_MODES] = {
    "LOUNGER",           "ITEM PICKER",      "ZOMBIE KILLER",           "EXPLORER",
    "%s MISSION MASTER", "COOP PLAYER <%d>", "COOP PLAYER VEHICLE <%d>"};
// Indexed by mMissionSubGoal. DebugText checks the range before reading, and a sub-goal outside
// the table shows the action name instead.
const char* const AutoVardo::SUB_GOAL_LABELS[NUM_SUB_GOALS] = {
    "MISSION IDLE",          "MISSION LEVEL TRANSITION", "MISSION BRING SURVIVOR", "MISSION GET ITEM",
    "MISSION GIVE ITEM",     "MISSION KILL THINGS",      "MISSION KILL THINGS",    "MISSION JOIN SURVIVOR",
    "MISSION SAVE SURVIVOR", "MISSION DESTROY ITEM"};

namespace {

constexpr float DEGREES_TO_RADIANS_AV = 3.14159265f / 180.0f;
// The zero vector doubles as "no point" and as a zero velocity. A real place exactly at the origin
// therefore reads as no point.
const COORD3 NONE{0.0f, 0.0f, 0.0f};

// A prop without a transform gives the zero vector, which the destination code reads as no point.
COORD3 PropPosition(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3{0.0f, 0.0f, 0.0f};
}

// An exact compare is enough, because "no point" is assigned as zeros and not computed.
bool IsNone(const COORD3& point) { return point.x == 0.0f && point.y == 0.0f && point.z == 0.0f; }

// Stays squared to save the root, so the limits it is compared with have to be squared distances
// too.
float DistanceSquared(const COORD3& a, const COORD3& b) {
    const COORD3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

AutoVardo::AutoVardo(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}

// ---- Lifecycle ----

void AutoVardo::Reset() {
    cPlayerAIStandInLogic::Reset();
    mMissionLocationA = mMissionLocationB = NONE;
    mNextPathPoint = mLastStepPosition = mStuckReportPosition = mVaultReference = NONE;
    mDestination = mThrownCheckPosition = mPreviousPosition = NONE;
    mNextPathPointValid = false;
    mStuckVaultUsed = false;
    mNearbyTargets.Reset();
    mChosenVolume = nullptr;
    mPickupScanIndex = 0;
    mRequestPickUp = mRequestActivateTrigger = mRequestLinkedActor = mRequestJoiningSurvivor = false;
    mRequestDestroyItem = mRequestTargetNPC = mRequestActivateTarget = false;
    mStuckFrames = 0;
    mSamePlaceCount = 0;
    mLastAttackTime = 0.0f;
    mTarget.Clear();
    mShotsLeft = 0;
    mShotDelay = 0.0f;
    mShotTimer = 0.0f;
    // A unit vector along x. ChooseDestination multiplies it by EXPLORE_DISTANCE, so its length
    // has to stay 1 for that distance to hold.
    mExploreDirection = COORD3{1.0f, 0.0f, 0.0f};
    mMode = MODE_MISSION_MASTER;
    mMissionSubGoal = 0;
    gAutoVardoSurvivorName.Set("");
    SetActionName("");
    mTargetItemNameHash = 0;
    // The settings count weapons only; each becomes the item index of that weapon.
    mFirstWeaponIndex = WeaponItemIndex(gConfig.autovardo_weapon_index < 0 ? 0 : gConfig.autovardo_weapon_index);
    mNextWeaponIndex = mFirstWeaponIndex;
    // An end setting of 0 or less leaves 0 here and skips the weapon lookup.
    mLastWeaponIndex = gConfig.autovardo_weapon_end_index > 0 ? WeaponItemIndex(gConfig.autovardo_weapon_end_index) : 0;
    mCompletedWeaponIndex = -1;
    mVehicleIndex = ClampVehicleIndex(gConfig.autovardo_vehicle_index);
    mSpawnedPropId = -1;
    mNoTargetFrames = mItemUsageFrames = mVehicleTestFrames = 0;
    mFirstRequest = true;
    mMissionFlag = false;
    mMissionFlagFrames = 0;
    mRegularAttackCount = 0;
    mHasChargeAttack = mCharging = mLastWasCharge = false;
    mChargeToggleTimer = 0.0f;
    mChargeToggle = true;
    mPeriodicEventTimer = PERIODIC_EVENT_SECONDS;
    mPreviousHeldProp.Clear();
    mPropSyncState = 0;
    mPropSyncTurn = 0;
    mThrowingVariant = false;
    mThrownProp.Clear();
    mThrownStillFrames = mPropSyncClearFrames = mAttachWaitFrames = 0;
    mLastDestroyedProp.Clear();
    mNotMovingFrames = 0;
    mCountsThisFrame = true;
    // A negative time makes TakeCountingFrame accept the first decision after a reset at once.
    mLastCountTime = -1.0f;
    mChoseThisFrame = false;
    // Differs from the mode set above, so the first decision after a reset writes its mode to the
    // log.
    mLoggedMode = -1;
}

// Does nothing unless the automated player is enabled. The refresh interval is set after Reset
// because Reset also resets the table that holds it; RefreshNearbyTargets gathers nothing while
// the interval is negative.
void AutoVardo::Start() {
    if (!gAutomatedPlayerEnabled) return;
    Reset();
    mNearbyTargets.mRefreshInterval = 1.0f;
}

void AutoVardo::UpdateSelf(float dt) {
    cPlayerAIStandInLogic::UpdateSelf(dt);
    Update(dt);
}

// Per-frame upkeep, separate from the decision in Execute: it refreshes the table that
// ChooseTarget and NearestZombie read, holds the clock in the two coop test modes, asks for the
// main mission and runs the two timers.
void AutoVardo::Update(float dt) {
    if (cGameActor* local = LocalPlayer()) RefreshNearbyTargets(*local);
    if (mMode == MODE_COOP_PLAYER || mMode == MODE_COOP_VEHICLE) SetClockPaused(true);
    PickMainMission();
    mChargeToggleTimer -= dt;
    if (mChargeToggleTimer < 0.0f) {
        // The timer restarts from the full period and drops the overshoot. mChargeToggle flips
        // once per period, so a full on-off cycle takes two periods.
        mChargeToggleTimer = CHARGE_TOGGLE_SECONDS;
        mChargeToggle = !mChargeToggle;
        // Charge state is cleared only when the toggle comes back on, so a charge left from the
        // earlier on phase does not carry into the new one.
        if (mChargeToggle) mCharging = mLastWasCharge = false;
    }
    // While a network game is connected the timer stands still. It goes on from the value it had
    // once the connection ends.
    if (!IsNetworkGameConnected()) {
        mPeriodicEventTimer -= dt;
        if (mPeriodicEventTimer < 0.0f) {
            mPeriodicEventTimer = PERIODIC_EVENT_SECONDS;
            DispatchAVEvent(PERIODIC_AV_EVENT_KIND);
        }
    }
}

// Drops whichever of the three remembered handles resolve to this prop, so later steps no longer
// act on it. Null leaves early because an empty handle also resolves to null and would match.
void AutoVardo::ForgetProp(const cDynamicProp* prop) {
    if (prop == nullptr) return;
    if (mPreviousHeldProp.Get() == prop) mPreviousHeldProp.Clear();
    if (mThrownProp.Get() == prop) mThrownProp.Clear();
    if (mLastDestroyedProp.Get() == prop) mLastDestroyedProp.Clear();
}

void AutoVardo::SetActionName(const char* text) {
    // A long name keeps the pool entry it has; Set reuses it, so rewriting the name every frame
    // takes nothing more from the pool.
    if (text == nullptr) text = "";
    // One extra byte for the terminator. Text longer than ACTION_NAME_LENGTH is cut by snprintf,
    // which still ends the string.
    char cut[ACTION_NAME_LENGTH + 1];
    std::snprintf(cut, sizeof(cut), "%s", text);
    mActionName.Set(cut);
}

// ---- Ranges and choices ----

float AutoVardo::AttackRange() const {
    // The value is used in two ways: ChooseTarget compares it with squared distances, while
    // Execute compares it with the plain distance. With a value of 25, a table target must be
    // nearer than 5 units, and it then passes Execute's test against 25 as well. That second test
    // matters for a named NPC or a boss, which are chosen without a range limit.
    if (mMode == MODE_ZOMBIE_KILLER || mMode == MODE_COOP_PLAYER) return RANGE_WIDE;
    if (mMode == MODE_MISSION_MASTER) return RANGE_MISSION;
    return RANGE_DEFAULT;
}

// True only in the throwing variant, with empty hands, while the thrown prop still exists. A prop
// that is gone resolves to null and ends the wait.
bool AutoVardo::IsWaitingForThrownProp(cGameActor& actor) {
    return mThrowingVariant && mThrownProp.Get() != nullptr && actor.GetStatusInfo().GetHeldObject() == nullptr;
}

// The shared filter of NearestZombie and ChooseTarget, so both pass over the same records. A table
// record made for an NPC has a null zombie and fails the first test.
bool AutoVardo::IsLiveBodyZombie(const cZombieInfo* zombie) const {
    // Table records are gathered once a second: a zombie freed since fails the in-use test.
    return zombie != nullptr && zombie->IsInUse() && zombie->mPhysicsProxy != nullptr && zombie->mHealth >= 0.0f &&
           zombie->mBodyType == 0;
}

// Needs neither a clear line nor the attack range, unlike ChooseTarget, so the player can walk
// towards a zombie it cannot attack yet. With no candidate it returns the zero vector.
COORD3 AutoVardo::NearestZombie() {
    COORD3 result = NONE;
    bool found = false;
    float best = 0.0f;
    const int32_t count = mNearbyTargets.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const cNearbyTargetTable::tRecord& record = mNearbyTargets.GetRecord(i);
        if (!IsLiveBodyZombie(record.mZombie)) continue;
        // The first candidate, then only a strictly nearer one.
        if (found && !(record.mDistanceSquared < best)) continue;
        found = true;
        best = record.mDistanceSquared;
        // The ranking uses the distance stored when the table was gathered, but the result is the
        // zombie's position now, so the walk follows a moving zombie between refreshes.
        result = record.mZombie->GetPosition();
    }
    return result;
}

// Gives the point GoToPoint walks to. Modes without a case here get the zero vector, meaning no
// destination.
COORD3 AutoVardo::ChooseDestination(cGameActor& actor) {
    COORD3 result = NONE;
    switch (mMode) {
        case MODE_ITEM_PICKER: result = NextPickupItem(); break;
        case MODE_ZOMBIE_KILLER: result = NearestZombie(); break;
        case MODE_EXPLORER: result = actor.GetPosition() + mExploreDirection * EXPLORE_DISTANCE; break;
        case MODE_MISSION_MASTER: result = FollowMission(actor); break;
        case MODE_COOP_PLAYER:
            // After a throw the weapon itself is the goal, so the player goes to fetch it before
            // it looks for zombies again.
            if (IsWaitingForThrownProp(actor))
                result = PropPosition(*mThrownProp.Get());
            else
                result = NearestZombie();
            break;
        default: break;
    }
    // Tested after the switch, so this sub-goal replaces the mode's own choice whatever the mode
    // is.
    if (mMissionSubGoal == SUB_GOAL_KILL_NEAREST) result = NearestZombie();
    return result;
}

// Picks one target in a fixed order: a requested NPC, then the boss of a running target battle,
// then the nearby table. The result stays in mTarget as handles, which Execute resolves again
// later in the frame; with nothing found it stays cleared.
const AutoVardo::tTarget& AutoVardo::ChooseTarget(cGameActor& actor) {
    mTarget.Clear();
    const COORD3 player = actor.GetPosition();
    cGameActor* chosenActor = nullptr;
    if (mRequestTargetNPC) {
        // The request lasts one decision. It is used up even when no NPC has that name, and that
        // decision then has no target, because the table is not searched in this branch.
        mRequestTargetNPC = false;
        chosenActor = FindNPCByName(gAutoVardoSurvivorName);
    } else if (BossBattleKind() == BOSS_BATTLE_TARGET && BossSlotActor() != nullptr) {
        chosenActor = BossSlotActor();
    } else {
        // The best value starts at the range itself and meets squared distances, so the radius is its
        // square root.
        float best = AttackRange();
        // Only the coop player mode sets this. Once a living, active actor has been met, zombies
        // in later records are passed over, even if that actor was too far away to be taken.
        bool sawActor = false;
        // Both ends of the sight line are raised by the same height, so low ground between the
        // feet of the two does not block it.
        const COORD3 lift{0.0f, SIGHT_HEIGHT, 0.0f};
        const int32_t count = mNearbyTargets.GetCount();
        for (int32_t i = 0; i < count; ++i) {
            const cNearbyTargetTable::tRecord& record = mNearbyTargets.GetRecord(i);
            if (mMode == MODE_COOP_PLAYER && record.mActor != nullptr && record.mActor->IsActive() &&
                record.mActor->GetStatusInfo().GetHealth() > 0.0f) {
                sawActor = true;
                if (record.mDistanceSquared < best) {
                    // Written to the game's configuration as soon as an actor becomes the target,
                    // before the attack step runs.
                    SetIgnoreBossDamage(true);
                    mTarget.Clear();
                    mTarget.mActor = tActorHandle::Of(record.mActor);
                    mTarget.mDistance = std::sqrt(record.mDistanceSquared);
                    mTarget.mOffset = record.mActor->GetPosition() - player;
                    // Each accepted target lowers the limit, so a later record has to be strictly
                    // nearer to replace it.
                    best = record.mDistanceSquared;
                }
                // A living actor's record ends here, taken or not, and does not reach the zombie
                // tests.
                continue;
            }
            // The cheap tests come first, so the ray cast below runs only for a zombie that would
            // become the new best.
            if (sawActor || !IsLiveBodyZombie(record.mZombie) || !(record.mDistanceSquared < best)) continue;
            const COORD3 at = record.mZombie->GetPosition();
            if (!IsLineClear(player + lift, at + lift)) continue;
            mTarget.Clear();
            mTarget.mZombie = tZombieHandle::Of(record.mZombie);
            mTarget.mDistance = std::sqrt(record.mDistanceSquared);
            mTarget.mOffset = at - player;
            best = record.mDistanceSquared;
        }
        // The table branch has filled mTarget itself. The block below serves only the NPC and the
        // boss.
        return mTarget;
    }
    if (chosenActor != nullptr) {
        mTarget.mActor = tActorHandle::Of(chosenActor);
        mTarget.mOffset = chosenActor->GetPosition() - player;
        // No limit is applied here: a far NPC or boss is still the target, and the range test
        // before the attack in Execute decides whether it is fought now.
        mTarget.mDistance = mTarget.mOffset.Length();
    }
    return mTarget;
}

// ---- The decision ----

bool AutoVardo::Step(cGameActor* actor, tActorCommand* command) {
    // Without an actor or a command the logic does not take the frame. Otherwise the result is
    // Execute's, which is true on every path.
    if (actor == nullptr || command == nullptr) return false;
    return Execute(*actor, *command);
}

// Runs one decision as a chain: the first step that fills the command sets chosen, and the later
// steps are skipped through that flag. It returns true on every path, so this logic takes the
// frame even when no step found anything to do; mChoseThisFrame records whether one did.
bool AutoVardo::Execute(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const COORD3 position = actor.GetPosition();
    bool chosen = false;
    mChoseThisFrame = false;
    if (mMode != mLoggedMode) {
        // Once per mode, so an unattended run's log says what the hero was doing.
        mLoggedMode = mMode;
        char label[64];
        FormatModeLabel(label, sizeof(label));
        char line[96];
        std::snprintf(line, sizeof(line), "AutoVardo: playing in mode %d (%s)\n", mMode, label);
        Log(line);
    }

    // 1. The not-moving watch, on the decisions that count.
    mCountsThisFrame = TakeCountingFrame();
    if (mCountsThisFrame) {
        // Measured from the last counting decision and not from the last frame, so the frame rate
        // does not shrink the distance being tested.
        const float moved = DistanceSquared(position, mPreviousPosition);
        mPreviousPosition = position;
        // Either a large enough move or one of these animation states ends the run of still
        // decisions, so a player held in place by such an animation is not moved to the spawn
        // point.
        if (moved >= NOT_MOVING_DISTANCE_SQUARED || status.IsInAnimStateSet22()) {
            mNotMovingFrames = 0;
        } else if (++mNotMovingFrames >= NOT_MOVING_FRAMES) {
            mNotMovingFrames = 0;
            PlaceOnSpawnPoint(actor);
        }
    }

    // 2. Full health for every decision.
    status.mHoldByte = false;
    status.SetHealth(MaxPlayerHealth());

    // 3. Target and destination.
    mNextPathPointValid = false;
    // Both results go to members that the steps below read. The destination is chosen even if an
    // earlier step takes the frame, because stuck recovery reports it.
    ChooseTarget(actor);
    mDestination = ChooseDestination(actor);

    // 4. Waiting for a thrown prop: the zombies around go and the prop comes back now and then.
    if (IsWaitingForThrownProp(actor)) {
        DestroyZombiesInRadius(position, THROWN_CLEAR_RADIUS);
        // Counts every decision spent waiting, not just the paced ones of step 1.
        if (++mPropSyncClearFrames >= THROWN_CLEAR_FRAMES) {
            mPropSyncClearFrames = 0;
            if (cDynamicProp* thrown = mThrownProp.Get()) {
                // The prop is set above the player and its velocity cleared, so it drops beside
                // the player and does not carry on with its old flight.
                thrown->SetPosition(position + COORD3{0.0f, THROWN_LIFT, 0.0f});
                thrown->SetLinearVelocity(NONE);
            }
        }
    }

    // 5. The mission flag keeps the zombies from attacking. The extra count of the one soak mission
    // reads the missions' states (missions and story clock, not built): until then it never counts.
    if (mMissionFlag) {
        // The same flag also holds back the player's own attack and the follower step in step 12,
        // so neither side fights while it is set.
        SetZombieAttackDisabled(true);
        ++mMissionFlagFrames;
    }

    // 6. The weapon test.
    if (mMode == MODE_COOP_PLAYER) {
        UpdatePropSync(actor);
        // In the other states the player idles. The code sets chosen and does not return, so the
        // later steps are skipped but the closing with its stuck check still runs.
        if (mPropSyncState != 0 && mPropSyncState != 7) {
            command.mType = GOAL_IDLE;
            chosen = true;
        } else {
            ExpireHeldItem(actor);
            RequestNextWeapon(actor);
            // The order matters: a held item is expired and the next weapon requested first, then
            // the spawned prop is awaited. While it is awaited the frame ends here, before the
            // held prop is changed or zombies are supplied, and without the closing's idle default
            // and stuck check.
            if (WaitForSpawnedProp(actor, command)) {
                mChoseThisFrame = true;
                return true;
            }
            ChangeHeldProp(actor);
            SupplyZombies(actor);
        }
    }

    // 7. A held item used too long while the player is in the set of 22.
    if (mItemUsageFrames >= ITEM_USAGE_FRAMES && status.IsInAnimStateSet22()) {
        // Ends the decision before any step can use the item again.
        command.mType = GOAL_IDLE;
        mChoseThisFrame = true;
        return true;
    }

    // 8. The vehicle test.
    if (mMode == MODE_COOP_VEHICLE) {
        // Counted before the steps run, so the count goes up whichever of them takes the frame.
        // The steps are tried in order and the first that succeeds stops the rest.
        CountVehicleTestFrame(actor);
        if (!chosen)
            chosen = VehicleTestStep(actor, command) || HandleBrokenVehicle(actor, command) || Drive(actor, command);
    }

    // 9. Nothing chosen yet: a running boss battle gets its nudge.
    if (!chosen) NudgeBattle();

    // 10. The held prop: its special move, or a throw in the throwing variant.
    cDynamicProp* held = status.GetHeldObject();
    // Empty hands count as usable, so the player can still attack without a prop.
    const bool canUse = held == nullptr || CanPlayerUseHeldProp(actor, *held);
    if (held != nullptr) {
        // The special move has priority over the throw, which is tried only in the throwing
        // variant and with a prop the player may use.
        if (!chosen) chosen = SpecialMoveInState(actor, command);
        if (!chosen && mThrowingVariant && canUse) chosen = ThrowAtTarget(actor, command);
    }
    // 11. The throwing variant takes its thrown weapon back (a held prop goes straight to the attack).
    if (held == nullptr && !chosen && TakeBackThrownProp(actor, command, chosen)) {
        mChoseThisFrame = true;
        return true;
    }

    // 12. The attack, then a follower in trouble.
    if (canUse && (mTarget.mZombie.Get() != nullptr || mTarget.mActor.Get() != nullptr) &&
        mTarget.mDistance < AttackRange()) {
        if (!chosen && !mMissionFlag) chosen = AttackZombie(actor, command);
    }
    // Reached only when the attack did not take the frame, so a target in range comes before a
    // follower in trouble.
    if (!chosen && !mMissionFlag && canUse) chosen = GoToFollowerInTrouble(actor, command);

    // 13. The one-shot steps.
    if (!chosen)
        chosen = GoToFlaggedFollower(actor, command) || PickUpItem(actor, command) ||
                 (canUse && DestroyItem(actor, command)) || InteractWithLinkedActor(actor, command) ||
                 OpenDoor(actor, command) || ActivateTrigger(actor, command) || ActivateItem(actor, command) ||
                 InteractWithJoiningSurvivor(actor, command);

    // 14. Otherwise walk.
    bool walked = false;
    if (!chosen) {
        // The last resort. The result is kept apart from chosen because step 15 applies only to a
        // decision that ended in walking.
        walked = GoToPoint(actor, command, false);
        chosen = walked;
        if (!walked) SetActionName("No Action!");
    }

    // 15. A thrown prop that lies still near a waiting player comes back.
    if (walked && IsWaitingForThrownProp(actor)) {
        const COORD3 now = actor.GetPosition();
        // The check position moves only when this test fails, so slow drift adds up: many small
        // steps that together pass the limit count as movement. Standing still counts only in one
        // of the two animation sets.
        if (DistanceSquared(now, mThrownCheckPosition) < THROWN_STILL_DISTANCE_SQUARED &&
            (status.IsInAnimStateSet298() || status.IsInAnimStateSet302())) {
            ++mThrownStillFrames;
        } else {
            mThrownStillFrames = 0;
            mThrownCheckPosition = now;
        }
        if (mThrownStillFrames >= THROWN_STILL_FRAMES) {
            if (cDynamicProp* thrown = mThrownProp.Get()) {
                thrown->SetPosition(now + COORD3{0.0f, THROWN_LIFT, 0.0f});
                thrown->SetLinearVelocity(NONE);
            }
            mThrownStillFrames = 0;
        }
    }

    // 16. Closing.
    mChoseThisFrame = chosen;
    // A decision that left the command without a type still hands over a valid idle command.
    if (command.mType == GOAL_NONE) command.mType = GOAL_IDLE;
    // Recovery runs after the command is complete, and the counter then starts again from 0, so
    // the next recovery needs a full new run of stuck frames.
    if (mStuckFrames < STUCK_RECOVERY_FRAMES) return true;
    RecoverFromStuck(actor);
    mStuckFrames = 0;
    return true;
}

// Paces the counters of the not-moving watch by time, so their limits mean about the same duration
// at any frame rate. If the step were 1/30 s, a game running at 60 frames a second would count
// every second decision. The slack lets a frame that arrives slightly early count and not wait for
// the next one.
bool AutoVardo::TakeCountingFrame() {
    const float now = Now();
    // The first decision, or a clock set back (a new scene): it counts, and the next step is timed from it.
    if (mLastCountTime < 0.0f || now < mLastCountTime) {
        mLastCountTime = now;
        return true;
    }
    if (now - mLastCountTime < COUNT_STEP_SECONDS - COUNT_STEP_SLACK) return false;
    // The next step is timed from now, so after a long frame there is no burst of catch-up counts.
    mLastCountTime = now;
    return true;
}

// Without a spawn point in the layout the player stays where it is.
void AutoVardo::PlaceOnSpawnPoint(cGameActor& actor) {
    COORD3 at = NONE;
    float yaw = 0.0f;
    float pitch = 0.0f;
    if (!FindSpawnPoint(at, yaw, pitch)) return;
    // The layout stores degrees while the camera and the warp take radians. The camera heading is
    // half a turn from the actor's and the pitch changes sign: a yaw of 90 degrees warps the actor
    // to heading 1.571 and snaps the camera to 4.712.
    SetSpawnCamera(yaw * DEGREES_TO_RADIANS_AV + 3.14159265f, -(pitch * DEGREES_TO_RADIANS_AV));
    SetActorPosition(actor, at, yaw * DEGREES_TO_RADIANS_AV);
}

// The explorer is only given a new direction and stays in place. The other modes are warped to the
// next path point or, without one, to the spawn point.
void AutoVardo::RecoverFromStuck(cGameActor& actor) {
    mStuckVaultUsed = false;
    if (mMode == MODE_EXPLORER) {
        // The remainder gives whole degrees from 0 to EXPLORE_TURN_DEGREES - 1.
        const float turn = static_cast<float>(RandStream0() % EXPLORE_TURN_DEGREES) * DEGREES_TO_RADIANS_AV;
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        const COORD3 d = mExploreDirection;
        // A rotation about the vertical axis, which keeps the length. With the start direction (1,
        // 0, 0) and a turn of 90 degrees, c is 0 and s is 1, which gives (0, 0, -1).
        mExploreDirection = COORD3{d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
    }
    const COORD3 position = actor.GetPosition();
    // Without telemetry ReportStuck returns false, so the same-place count and the clock skip
    // below happen only when the report could be made.
    if (ReportStuck(position, mDestination)) {
        if (DistanceSquared(position, mStuckReportPosition) < SAME_PLACE_DISTANCE_SQUARED) {
            // The count is not cleared after a skip, so each further report from the same place
            // advances the clock again until the player gets stuck somewhere else.
            if (++mSamePlaceCount >= SAME_PLACE_REPORTS && mMode != MODE_EXPLORER) AdvanceClock(SKIP_DAYS, 0, 0, 0);
        } else {
            mSamePlaceCount = 0;
        }
        // The reference moves with each report, so a place is compared with the previous report
        // and not with the first one of the series.
        mStuckReportPosition = position;
    }
    COORD3 target = NONE;
    float yaw = 0.0f;
    float pitch = 0.0f;
    if (FindSpawnPoint(target, yaw, pitch))
        SetSpawnCamera(yaw * DEGREES_TO_RADIANS_AV + 3.14159265f, -(pitch * DEGREES_TO_RADIANS_AV));
    else
        yaw = 0.0f;
    // The path point replaces only the position; the heading still comes from the spawn point. The
    // test looks at the point itself, since Execute clears only the valid flag at each decision,
    // so a point from an earlier decision can be used.
    if (!IsNone(mNextPathPoint)) target = mNextPathPoint;
    if (mMode != MODE_EXPLORER) SetActorPosition(actor, target, yaw * DEGREES_TO_RADIANS_AV);
}

// Called for a decision that has nothing chosen by step 9. A kind below 0 means that no battle
// runs, and the value is the battle's elapsed time, so the broadcast waits until the battle has
// gone on long enough.
void AutoVardo::NudgeBattle() {
    if (mMode == MODE_COOP_PLAYER) return;
    if (BossBattleKind() >= 0 && BossBattleValue() > BATTLE_NUDGE_VALUE) BroadcastBattleAction(0, 0);
}

// ---- The debug text ----

void AutoVardo::FormatModeLabel(char* out, int32_t size) const {
    if (out == nullptr || size <= 0) return;
    // A mode outside the table (the interpreter stores any number) acts as mode 0 and shows its label.
    const int32_t mode = mMode >= 0 && mMode < NUM_MODES ? mMode : MODE_LOUNGER;
    switch (mode) {
        case MODE_MISSION_MASTER: {
            // A join objective wins over a pending survivor request, and with neither set the main
            // mission is shown.
            const char* which = gAutoVardoJoinObjective != nullptr            ? "ALT"
                                : gAutoVardoPendingSurvivorRequest != nullptr ? "SEC"
                                                                              : "PRI";
            std::snprintf(out, static_cast<size_t>(size), "%s MISSION MASTER", which);
            break;
        }
        case MODE_COOP_PLAYER:
            // The label shows one less than the next index: a next index of 5 prints 4.
            std::snprintf(out, static_cast<size_t>(size),
                          mThrowingVariant ? "COOP PLAYER <%d> (throwing)" : "COOP PLAYER <%d>", mNextWeaponIndex - 1);
            break;
        case MODE_COOP_VEHICLE:
            std::snprintf(out, static_cast<size_t>(size), "COOP PLAYER VEHICLE <%d>", mVehicleIndex - 1);
            break;
        default: std::snprintf(out, static_cast<size_t>(size), "%s", LABELS[mode]); break;
    }
}

void AutoVardo::DebugText() {
    // Leaves before any formatting, so a silenced build spends nothing on the text.
    if (IsLoggingSilenced()) return;
    char label[64];
    FormatModeLabel(label, sizeof(label));
    char line[160];
    // TITLE is a format that takes the mode label and then the session text.
    std::snprintf(line, sizeof(line), TITLE, label, SessionText());
    DrawDebugLine(TEXT_X, TEXT_Y, line);
    if (mMode != MODE_MISSION_MASTER) return;
    // A sub-goal outside the table shows the last action name, which is "No Action!" after a
    // decision in which even the walk failed.
    const char* step = mMissionSubGoal >= 0 && mMissionSubGoal < NUM_SUB_GOALS ? SUB_GOAL_LABELS[mMissionSubGoal]
                                                                               : mActionName.GetText();
    DrawDebugLine(TEXT_X, TEXT_STEP_Y, step);
}

// The event goes to the missions only outside an online coop game.
void AutoVardo::EndTestPass() {
    if (!IsOnlineCoopGame()) SendMissionEvent(TEST_DONE_EVENT);
}

// ---- The steps of the later changes ----


// ---- The world, as the game answers it ----

namespace {

// Accepts a null scene, so the callers below need to test only the manager they get.
cAIManager* AIOf(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

}  // namespace

// Scene time, 0 without a scene. It can go back when the scene changes, which TakeCountingFrame
// allows for.
float AutoVardo::Now() const {
    const cScene* scene = mContext.mScene;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

bool AutoVardo::IsLoggingSilenced() const { return gFinal; }

void AutoVardo::Log(const char* text) {
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    if (!IsLoggingSilenced() && text != nullptr) dbPrintf("%s", text);
}

cGameActor* AutoVardo::LocalPlayer() const {
    const cScene* scene = mContext.mScene;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return nullptr;
    const int32_t local = scene->GetLocalUserPlayer();
    // A local index outside the player range falls back to player 0.
    return actors->GetPlayer(local >= 0 && local < MAX_USER_PLAYERS ? local : 0);
}

// Regathers the table when its interval has passed. Between refreshes the records keep their old
// distances, so readers have to test each zombie again before using it, as IsLiveBodyZombie does.
void AutoVardo::RefreshNearbyTargets(cGameActor& actor) {
    cNearbyTargetTable& table = mNearbyTargets;
    const float now = Now();
    if (table.mRefreshInterval < 0.0f) return;
    // A negative count skips the wait and gathers at once.
    if (table.GetCount() >= 0 && now - table.mLastRefreshTime < table.mRefreshInterval) return;
    table.Clear();
    table.mLastRefreshTime = now;
    const COORD3 from = actor.GetPosition();
    const cScene* scene = mContext.mScene;
    if (const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr) {
        for (int32_t i = 0; i < zombies->GetUpdatingCount(); ++i) {
            cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
            if (zombie == nullptr || !zombie->IsInUse()) continue;
            const COORD3 at = zombie->GetPosition();
            const float d = DistanceSquared(at, from);
            // Two limits apply: a squared distance in three dimensions and a separate height band,
            // which drops zombies on other floors that are near in a straight line.
            if (d > table.mZombieRadiusSquared || std::fabs(at.y - from.y) > table.mZombieHeightBand) continue;
            table.Insert({zombie, nullptr, d, 1.0f, {at.x, at.y, at.z}});
        }
    }
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    // Zombies are already in the table here, so a table that skips actors still serves the zombie
    // search.
    if (actors == nullptr || table.mSkipActors != 0) return;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cGameActor* npc = actors->GetNPC(slot);
        if (npc == nullptr || !npc->IsActive()) continue;
        const COORD3 at = npc->GetPosition();
        const float d = DistanceSquared(at, from);
        if (d > table.mActorRadiusSquared || std::fabs(at.y - from.y) > table.mActorHeightBand) continue;
        // An NPC record carries a null zombie and a zombie record a null actor; ChooseTarget tells
        // them apart by these two pointers.
        table.Insert({nullptr, npc, d, 1.0f, {at.x, at.y, at.z}});
        table.mActorsGathered = 1;
    }
}

void AutoVardo::SetClockPaused(bool paused) {
    if (cTimeManager* clock = AIOf(mContext.mScene) != nullptr ? AIOf(mContext.mScene)->GetTimeManager() : nullptr)
        clock->mStopped = paused;
}

void AutoVardo::AdvanceClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
    if (cTimeManager* clock = AIOf(mContext.mScene) != nullptr ? AIOf(mContext.mScene)->GetTimeManager() : nullptr)
        clock->AdvanceTime(days, hours, minutes, seconds);
}

// The leading :: is needed because the member has the same name as the global function; without it
// the member would call itself. The online and random wrappers below do the same.
bool AutoVardo::IsNetworkGameConnected() const { return ::IsNetworkGameConnected(); }

bool AutoVardo::IsOnlineCoopGame() const { return ::IsOnlineCoop(); }

void AutoVardo::SendMissionEvent(const char* name) {
    cAIManager* ai = AIOf(mContext.mScene);
    if (cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr) missions->SendEventToMissions(name);
}

void AutoVardo::DispatchAVEvent(int32_t kind) {
    if (cAVManager* av = AIOf(mContext.mScene) != nullptr ? AIOf(mContext.mScene)->GetAVManager() : nullptr)
        av->PostEvent(kind);
}

// Takes the first spawn point of the layout and entry 0 of its arrays. The outputs are written
// only on success, so on failure callers keep the values they set before the call.
bool AutoVardo::FindSpawnPoint(COORD3& position, float& yawDegrees, float& pitchDegrees) const {
    const cScene* scene = mContext.mScene;
    const cLayoutObjectManager* layout = scene != nullptr ? scene->GetLayoutObjectManager() : nullptr;
    if (layout == nullptr) return false;
    const cAssetFactoryObject* object = layout->GetNextObject(cSpawnPoint::TYPE, nullptr);
    if (object == nullptr) return false;
    // The cast relies on the search having asked for this type only.
    const cSpawnPoint& point = *static_cast<const cSpawnPoint*>(object);
    position = point.mLocation[0];
    yawDegrees = point.mRotation[0];
    pitchDegrees = point.mCameraPitch[0];
    return true;
}

void AutoVardo::SetSpawnCamera(float heading, float pitch) {
    const cScene* scene = mContext.mScene;
    if (cCameraDirector* camera = scene != nullptr ? scene->GetCameraDirector() : nullptr)
        camera->SnapView(heading, pitch);
}

void AutoVardo::SetActorPosition(cGameActor& actor, const COORD3& position, float heading) {
    actor.GetController().Warp(position, heading);
}

float AutoVardo::MaxPlayerHealth() const {
    const cGameActor* local = LocalPlayer();
    return local != nullptr ? local->GetStatusInfo().GetMaxHealth() : 0.0f;
}

void AutoVardo::DestroyZombiesInRadius(const COORD3& centre, float radius) {
    const cScene* scene = mContext.mScene;
    if (cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr)
        zombies->DestroyZombiesInRadius(centre, radius, false);
}

// The sight line meets the world, not the bodies of the player or the zombie it looks at.
bool AutoVardo::IsLineClear(const COORD3& from, const COORD3& to) const {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    cPhysicsObject* filter = factory != nullptr ? factory->GetQueryFilter(QUERY_NPC_LINE_OF_SIGHT) : nullptr;
    cRayCastHit hit;
    // The line is clear when the ray hits nothing. The hit record is needed for the call but not
    // read.
    return !WorldRayCast(filter, from, to, &hit);
}

// Returns true when a report was sent, and RecoverFromStuck counts repeats only then. Both
// positions are sent as "x,y,z" text, cut to the buffer size if too long.
bool AutoVardo::ReportStuck(const COORD3& position, const COORD3& destination) {
    cAIManager* ai = AIOf(mContext.mScene);
    cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr;
    if (telemetry == nullptr) return false;
    const cLevel* level = cLevel::Instance();
    const char* name = level != nullptr ? GetLevelName(level->GetLevelId()) : "";
    char start[64];
    char end[64];
    std::snprintf(start, sizeof(start), "%f,%f,%f", position.x, position.y, position.z);
    std::snprintf(end, sizeof(end), "%f,%f,%f", destination.x, destination.y, destination.z);
    // A missing level name is sent as empty text, so the report does not get a null string.
    telemetry->ReportEvent(TELEMETRY_STUCK_KIND, name != nullptr ? name : "", start, end);
    return true;
}

const char* AutoVardo::SessionText() const {
    cAIManager* ai = AIOf(mContext.mScene);
    const cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr;
    return telemetry != nullptr ? telemetry->GetSessionId() : "";
}

uint32_t AutoVardo::RandStream0() { return Rand(0); }
int32_t AutoVardo::RandomInt(int32_t n) { return ::RandomInt(n); }
float AutoVardo::RandomFloatRange(float low, float high) { return ::RandomFloatRange(low, high); }

// The running battle: its index, its elapsed seconds, the boss of its slot 1 and its result.
const cBattleInterface* AutoVardo::RunningBattle() const {
    cAIManager* ai = mContext.mScene != nullptr ? mContext.mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr ? battles->GetActiveBattle() : nullptr;
}
int32_t AutoVardo::BossBattleKind() const {
    const cBattleInterface* battle = RunningBattle();
    // -1 stands for no battle, which is why NudgeBattle tests for 0 or above: battle index 0 is a
    // real one.
    return battle != nullptr ? battle->mIndex : -1;
}
float AutoVardo::BossBattleValue() const {
    const cBattleInterface* battle = RunningBattle();
    return battle != nullptr ? battle->mElapsed : 0.0f;
}
cGameActor* AutoVardo::BossSlotActor() const {
    const cBattleInterface* battle = RunningBattle();
    return battle != nullptr ? battle->GetBossActor(1) : nullptr;
}
void AutoVardo::BroadcastBattleAction(int32_t status, int32_t playerId) {
    // RunningBattle hands out a const pointer for the read-only queries. The cast is needed here
    // because the broadcast is not a const call.
    if (cBattleInterface* battle = const_cast<cBattleInterface*>(RunningBattle()))
        battle->BroadcastBattleAction(status, playerId);
}

cGameActor* AutoVardo::FindNPCByName(const cStringName& name) const {
    const cScene* scene = mContext.mScene;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    // A name without characters finds nobody and skips the search.
    if (actors == nullptr || name.GetLength() == 0) return nullptr;
    return actors->FindNPCByName(name.GetText(), true);
}

// Writes the game-wide configuration, so the effect is not limited to this player and lasts until
// the setting is written again. The boss damage setter below works the same way.
void AutoVardo::SetZombieAttackDisabled(bool on) { gConfig.zombie_attack_disabled = on ? 1 : 0; }
void AutoVardo::SetIgnoreBossDamage(bool on) { gConfig.ignore_boss_damage = on ? 1 : 0; }

bool AutoVardo::CanPlayerUseHeldProp(const cGameActor& actor, const cDynamicProp& prop) const {
    // The prop behaviours' per-player use test is not built (props and environment): until it is,
    // every player may use what it holds.
    (void)actor;
    (void)prop;
    return true;
}

void AutoVardo::DrawDebugLine(float x, float y, const char* text) {
    if (cDebugRender* render = GetDebugRender())
        render->DrawText(x, y, TEXT_COLOUR[0], TEXT_COLOUR[1], TEXT_COLOUR[2], TEXT_COLOUR[3], text, 0.0f, false,
                         TEXT_SCALE);
}

// The cast is unchecked, so the slot for the automated logic must hold an AutoVardo. A null slot
// stays null, and callers have to test for it.
AutoVardo* AutoVardoOf(const cPlayerAI& ai) { return static_cast<AutoVardo*>(ai.GetLogic(PLAYER_LOGIC_AUTOMATED)); }
