// What one zombie does when it is told to update, to stop, to be rendered or not, and how it takes
// and gives back the pooled records that go with those modes.
#include <algorithm>
#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/clipinfomanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// The least step UpdateBehaviour works with; a smaller one ends the call before any timer is
// touched.
constexpr float MIN_FRAME_TIME = 1e-20f;
constexpr float RESUME_SETTLE_TIME = 2.0f;
constexpr float RESUME_FREEZE_RATE = 0.05f;
constexpr float RESUME_FIRE_TIME = 30.0f;
constexpr float FADE_TIME = 2.0f;
// Compared as a draw of at least 1 - 0.25 = 0.75, so about one locally owned zombie in four starts
// out wandering.
constexpr float LOCAL_VARIANT_CHANCE = 0.25f;
constexpr int32_t DESTROY_REASON_FADED = 1;
// The minigame during which a zombie resumes without wandering.
constexpr int32_t MINIGAME_NO_WANDER = 2;

cZombieManager* ManagerOf(cScene* scene) { return scene != nullptr ? scene->GetZombieManager() : nullptr; }

// A uniform draw in 0 to 1.
float RandomUnit() {
    const uint32_t max = RandMax(0);
    // With a maximum of 0 the draw is 0 instead of a division by zero, and 0 chooses idle.
    return max > 0 ? static_cast<float>(Rand(0)) / static_cast<float>(max) : 0.0f;
}

}  // namespace

// ---- Behaviour ----

bool cZombieInfo::UpdateBehaviour(cScene* scene, float dt) {
    // The negated test also turns away NaN, which a plain "less than" would let through into the
    // timers.
    if (!(dt >= MIN_FRAME_TIME)) return false;
    cZombieManager* manager = ManagerOf(scene);
    auto note = [&](int32_t step) {
        if (manager != nullptr) manager->NoteZombieStep(step, this);
    };
    // A cinematic track leads the zombie: its own behaviour waits until the track lets it go.
    if (mCinematicPlayer != nullptr) {
        note(ZOMBIE_STEP_DRAW_DEBUG);
        return false;
    }
    if (mUpdateInfo != nullptr) {
        // These timers run before the tests for updating and for a blocking cinematic, so they go
        // on while the states stand still. The cooldown and chase timer may fall below 0; the
        // settle time stops there.
        mUpdateInfo->mAttackCooldown -= dt;
        mUpdateInfo->mChaseTimer -= dt;
        // The settle time a zombie starts updating with runs out with the frames.
        if (mUpdateInfo->mSettleTime > 0.0f) mUpdateInfo->mSettleTime = std::max(0.0f, mUpdateInfo->mSettleTime - dt);
        mUpdateInfo->mAttachedProps.Update(dt);
    }
    note(ZOMBIE_STEP_UPDATE_FREEZE);
    // Comes before the updating test, so freezing is also looked after for a zombie that isn't
    // updating.
    UpdateFreeze();
    if (IsMercenaryOrLooter()) {
        note(ZOMBIE_STEP_SQUAD);
        SyncSquadMember(scene);
    }
    const bool updating = GetUpdating();
    // A body led by its ragdoll takes its pose from there, and neither clips nor states run. This
    // stands ahead of the blocking cinematic test, so the body goes on following its ragdoll
    // during one.
    if (updating && mUpdateInfo != nullptr && mUpdateInfo->mRagdollPoseSource) {
        note(ZOMBIE_STEP_FOLLOW_RAGDOLL_POSE);
        FollowRagdollPose(dt);
        note(ZOMBIE_STEP_DRAW_DEBUG);
        return false;
    }
    if ((scene != nullptr && scene->IsBlockingCinematic()) || !updating) {
        note(ZOMBIE_STEP_DRAW_DEBUG);
        return false;
    }
    if (mSharedPoseBuffer) {
        // Posing into a shared pre-posed buffer would move every zombie that shares it: the zombie
        // takes its own, or builds no pose this frame.
        dbAssertFailed("mSharedPoseBuffer == false && \"Zombies updating into shared pose buffers will cause bad "
                       "things to happen\"",
                       __FILE__, __LINE__);
        if (AcquirePoseBuffer() == nullptr) {
            note(ZOMBIE_STEP_DRAW_DEBUG);
            return false;
        }
    }
    // Without an update info (a zombie queued for release, or an empty pool) the states have nothing
    // to run on.
    if (mAnimInfo == nullptr || mUpdateInfo == nullptr) {
        note(ZOMBIE_STEP_DRAW_DEBUG);
        return false;
    }
    // The result 3 means the fade is over: destruction is requested and the rest of the frame is
    // skipped. The other results go to the manager's count.
    const int32_t fade = StepFadeTimer(scene);
    if (fade == 3) {
        if (manager != nullptr) manager->RequestDestroyZombie(mZombieIndex, DESTROY_REASON_FADED);
        return false;
    }
    if (manager != nullptr) manager->CountFadeResult(fade);
    const bool animating = mUpdateInfo != nullptr && mUpdateInfo->mAnimationActive;
    if (animating) {
        note(ZOMBIE_STEP_ADVANCE_ANIMATION);
        AdvanceAnimation(dt);
    }
    note(ZOMBIE_STEP_STATE_MACHINE);
    // The clips have moved on by now, so the state handlers work with this frame's animation.
    // Without a manager the global handler table serves.
    UpdateStateMachine(scene, manager != nullptr ? manager->GetStateHandlers() : gZombieStateHandlers);
    note(ZOMBIE_STEP_BLEED);
    UpdateLimbBleed(this);
    note(ZOMBIE_STEP_UPDATE_INFO);
    UpdateInfoStep(scene, dt, this);
    // Tested afresh, pointer included, because the steps since the first test may have changed the
    // animation or given the update info back. The function returns true just here, for a zombie
    // that ran every step and is still animating.
    if (mUpdateInfo != nullptr && mUpdateInfo->mAnimationActive) {
        note(ZOMBIE_STEP_ADVANCE_ANIM_EVENTS);
        AdvanceAnimEvents();
        return true;
    }
    note(ZOMBIE_STEP_DRAW_DEBUG);
    return false;
}

// A negative timer means no fade, and the result then tells whether a render model slot is held
// (1) or not (0). During a fade it is 2 below FADE_TIME and 3 from there on: 1.9 plus a step of
// 0.05 gives 2, plus 0.2 gives 3.
int32_t cZombieInfo::StepFadeTimer(cScene* scene) {
    if (mUpdateInfo == nullptr) return 0;
    if (mUpdateInfo->mFadeTimer < 0.0f) return mUpdateInfo->mRenderModelSlot >= 0 ? 1 : 0;
    const cZombieManager* manager = ManagerOf(scene);
    // The step is the manager's clip time factor, or the scene's frame time without a manager, not
    // the dt given to UpdateBehaviour.
    const float step = manager != nullptr ? manager->GetClipTimeFactor() : scene != nullptr ? scene->GetFrameTime() : 0.0f;
    // A NaN added here would stay in the timer, fail the comparison below and end the fade at once
    // with 3.
    if (std::isfinite(step)) mUpdateInfo->mFadeTimer += step;
    return mUpdateInfo->mFadeTimer < FADE_TIME ? 2 : 3;
}

// ---- Updating ----

void cZombieInfo::SetUpdating(bool on, cScene* scene) {
    if (scene == nullptr) scene = mScene;
    cZombieManager* manager = ManagerOf(scene);
    const bool free = mZombiePriorityCalcInfo != nullptr && mZombiePriorityCalcInfo->Has(tZombiePriorityCalcInfo::FREE);
    const bool queued = IsQueuedForRelease();
    if (on && queued && free)
        dbAssertFailed("!\"why are we told to update when we are destroyed! Nothing good can come from this!\"",
                       __FILE__, __LINE__);
    // Starting and stopping run once for each change; a repeated call ends here. The assert above
    // comes first, so it is raised even for a zombie already marked as updating.
    if (GetUpdating() == on) return;
    auto note = [&](int32_t step, float value = 0.0f) {
        if (manager != nullptr) manager->NoteZombieStep(step, this, value);
    };
    const float now = scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;

    if (on) {
        MarkUpdating(true);
        // Such a zombie carries the updating mark but takes no record from the pool.
        // UpdateBehaviour therefore tests mUpdateInfo and doesn't rely on the mark.
        if (queued || free) return;
        // The result isn't looked at because the pool may be empty; what follows tests mUpdateInfo
        // wherever it needs it.
        AcquireUpdateInfo();
        note(ZOMBIE_STEP_STARTS_UPDATING);
        // The zombie events manager hears of it: a gas zombie takes its gas set as it starts.
        if (cZombieEventsManager* events = GetZombieEventsManager(scene)) events->OnZombieUpdatingChanged(true, this);
        mNextAnimStartTime = 0.0f;
        mCopyPrePosedIdle = false;
        if (mUpdateInfo != nullptr) mUpdateInfo->mSettleTime = RESUME_SETTLE_TIME;
        // mFreezeEndTime is a point on the scene's clock, not a duration: an end at 50 seen at 42
        // leaves 8 seconds. A zombie whose freeze lasts beyond now starts out frozen solid for the
        // rest of it, and any other is thawed.
        const float remaining = mFreezeEndTime - now;
        if ((mFireFlags & FIRE_FREEZE_TIMER) != 0 && remaining > 0.0f) {
            note(ZOMBIE_STEP_START_FREEZING, RESUME_FREEZE_RATE);
            StartFreezing(remaining, RESUME_FREEZE_RATE, nullptr);
            note(ZOMBIE_STEP_FREEZE_SOLID, remaining);
            FreezeSolid(remaining);
        } else {
            note(ZOMBIE_STEP_THAW);
            Thaw();
        }
        const bool dead = mHealth <= 0.0f;
        if (dead) {
            mFireFlags &= static_cast<uint8_t>(~FIRE_IGNITE_ON_UPDATE);
        } else if ((mFireFlags & FIRE_IGNITE_ON_UPDATE) != 0) {
            note(ZOMBIE_STEP_SET_ON_FIRE, RESUME_FIRE_TIME);
            SetOnFire(RESUME_FIRE_TIME, 0, nullptr, nullptr);
        } else {
            mFireFlags &= static_cast<uint8_t>(~FIRE_IGNITE_ON_UPDATE);
        }
        // A frozen zombie keeps the desired state it has; the choice below is for one that can
        // move.
        if (IsFrozen()) return;
        const int32_t current = GetState();
        // Writes the desired state directly, without SetDesiredState, and drops the request to
        // keep updating that belonged to the old one.
        auto store = [&](int32_t state) {
            mDesiredState = static_cast<int8_t>(state);
            if (mZombiePriorityCalcInfo != nullptr)
                mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::KEEP_UPDATING, false);
        };
        // The order of these cases is their rank. Being held wins even over death, death over
        // crawling, and crawling over slot fondling; the free choice between idle and wandering
        // comes last.
        if (current == ZOMBIESTATE_HELDBYACTOR || mDesiredState == ZOMBIESTATE_HELDBYACTOR) {
            store(ZOMBIESTATE_HELDBYACTOR);
        } else if (dead) {
            store(IsBodyType23To26() ? MERCSTATE_DEAD : IsLooter() ? LOOTERSTATE_DEAD : ZOMBIESTATE_DEAD);
        } else if ((mStatusFlags & STATUS_CRAWLER) != 0) {
            store(ZOMBIESTATE_CRAWLIDLE);
        } else if (current == ZOMBIESTATE_SLOTFONDLING || mDesiredState == ZOMBIESTATE_SLOTFONDLING) {
            store(ZOMBIESTATE_SLOTFONDLING);
        } else if (GetRendered()) {
            // The idle goes on at the phase the shared pre-posed idle was drawn in.
            ResetToIdleState();
            const uint32_t idle = mAnimSetItem != nullptr ? static_cast<uint32_t>(mAnimSetItem->mIdleAnimation) : 0u;
            const tPrePosedIdlePose* pose = manager != nullptr && idle != 0 ? manager->FindPrePosedIdle(idle) : nullptr;
            const float length = pose != nullptr && pose->mAnimation.mData != nullptr ? pose->mAnimation.mDuration : 0.0f;
            // The scene time is folded into the clip: at 65.5 seconds a clip of 4 seconds starts
            // at 1.5. The length is tested first because fmod by 0 gives NaN.
            mNextAnimStartTime = length > 0.0f && std::isfinite(length) ? std::fmod(now, length) : 0.0f;
            mCopyPrePosedIdle = true;
        } else {
            const bool local = IsLocallyOwned();
            int32_t state = ZOMBIESTATE_IDLE;
            if (IsBodyType23To26()) {
                state = local && RandomUnit() >= 1.0f - LOCAL_VARIANT_CHANCE ? MERCSTATE_WANDER : MERCSTATE_IDLE;
            } else if (IsLooter()) {
                state = LOOTERSTATE_IDLE;
            } else {
                const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
                const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
                const bool noWander = minigames != nullptr && minigames->GetCurrentMiniGame() == MINIGAME_NO_WANDER;
                // The random draw comes last, so it is made just for a locally owned zombie that
                // may wander. The others start idle.
                if (local && !noWander && RandomUnit() >= 1.0f - LOCAL_VARIANT_CHANCE) state = ZOMBIESTATE_WANDER;
            }
            // With GetKeepUpdating true the chosen state is discarded and the desired state stays
            // as it was.
            if (!GetKeepUpdating()) SetDesiredState(state, false);
        }
        return;
    }

    MarkUpdating(false);
    // The held actor's status is cleared while the record that names the actor is still here;
    // otherwise the actor would stay grappled by a zombie that has stopped. The exception is a
    // zombie owned elsewhere that holds a prop.
    if (mUpdateInfo != nullptr && mUpdateInfo->mHoldingActor != nullptr &&
        (IsLocallyOwned() || GetHoldingProp() == nullptr)) {
        cHumanStatusInfo& status = mUpdateInfo->mHoldingActor->GetStatusInfo();
        status.mGrappled = false;
        status.mGrappledZombie = nullptr;
        mUpdateInfo->mHoldingActor = nullptr;
    }
    // Needs the state the zombie is still in, so it must come before SetState puts
    // ZOMBIESTATE_NONE there.
    if (manager != nullptr) manager->UnregisterLowFrequencyZombie(this, GetState());
    if ((mZombiePriorityCalcInfo != nullptr && mZombiePriorityCalcInfo->Has(tZombiePriorityCalcInfo::BURNING)) ||
        (mUpdateInfo != nullptr && mUpdateInfo->mOnFire)) {
        note(ZOMBIE_STEP_EXTINGUISH);
        ExtinguishFire();
    }
    if (mElectrifyActive) {
        note(ZOMBIE_STEP_STOP_ELECTRIFY);
        StopElectrify();
    }
    // A severed piece lives on its update info. Losing that ends it: health goes to 0 and the
    // manager is asked to destroy it.
    if (mUpdateInfo != nullptr && mUpdateInfo->mSeveredParent != nullptr) {
        note(ZOMBIE_STEP_RELEASE_SEVERED_PIECE);
        ReleaseSeveredPiece();
        SetHealth(0.0f);
        if (!IsFrozen()) {
            mDesiredState = ZOMBIESTATE_DEAD;
            if (mZombiePriorityCalcInfo != nullptr)
                mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::KEEP_UPDATING, false);
        }
        if (manager != nullptr) manager->RequestDestroyZombie(mZombieIndex, DESTROY_REASON_FADED);
        dbPrintfDisabled("Limb %d losing update info.  Queing for destruction\n", mZombieIndex);
    }
    // The fade timer is part of the record about to be given back, so a fade under way can't be
    // finished. The zombie is destroyed at once instead of staying half faded.
    if (mUpdateInfo != nullptr && mUpdateInfo->mFadeTimer >= 0.0f) {
        if (manager != nullptr) manager->RequestDestroyZombie(mZombieIndex, DESTROY_REASON_FADED);
        dbPrintfDisabled("Fading zombie %d losing update info.  Queing for destruction\n", mZombieIndex);
    }
    const int32_t current = GetState();
    // The test guards the index into the exit table. The exit handler runs while clip instances,
    // ragdoll and update info are still held, since it may need them; they are released after it.
    if (IsRealZombieState(current)) {
        const tZombieStateHandlers& handlers = manager != nullptr ? manager->GetStateHandlers() : gZombieStateHandlers;
        handlers.mExit[current](this, scene);
    }
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->SetState(ZOMBIESTATE_NONE);
    ReleaseAnimInstances();
    if (mUpdateInfo != nullptr) {
        // The ragdoll hangs on the update info alone, so it must go back before the record does,
        // or its slot would be lost to the pool.
        if (mUpdateInfo->mRagdoll != nullptr) ReleaseRagdoll();
        mUpdateInfo->mProbeStatus &= static_cast<uint8_t>(~tZombieUpdateInfo::PROBE_STATUS_ACTIVE);
    }
    note(ZOMBIE_STEP_STOPS_UPDATING);
    // Comes last, because everything above reads from the update info.
    ReleaseUpdateInfo();
}

void cZombieInfo::ResetToIdleState() {
    // Dead, ragdolled and frozen zombies are left alone. For the rest just the desired state is
    // set; the current state doesn't change here. Squad kinds are tested before the crawler flag,
    // so that flag has no say for them.
    if (mHealth <= 0.0f || GetState() == ZOMBIESTATE_RAGDOLL || IsFrozen()) return;
    const int32_t state = IsBodyType23To26()                    ? MERCSTATE_IDLE
                          : IsLooter()                          ? LOOTERSTATE_IDLE
                          : (mStatusFlags & STATUS_CRAWLER) != 0 ? ZOMBIESTATE_CRAWLIDLE
                                                                : ZOMBIESTATE_IDLE;
    mDesiredState = static_cast<int8_t>(state);
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::KEEP_UPDATING, false);
}

// ---- Rendering ----

void cZombieInfo::SetRendered(bool on) {
    // There is no test for an unchanged value: a second call with true gives the held animation
    // record back and takes a fresh one.
    MarkRendered(on);
    if (on) {
        AcquireAnimInfo();
        return;
    }
    ReleaseAnimInfo();
    // FollowRagdollPose goes on for an updating zombie that isn't drawn, so its pose buffer is
    // kept. In the other cases it is released here.
    const bool ragdollPose = GetUpdating() && mUpdateInfo != nullptr && mUpdateInfo->mRagdollPoseSource;
    if (!ragdollPose) ReleasePoseBuffer();
}

// The old record is released first, so after an empty pool mAnimInfo is null and not a leftover.
tZombieAnimInfo* cZombieInfo::AcquireAnimInfo() {
    ReleaseAnimInfo();
    cZombieManager* manager = ManagerOf(mScene);
    tZombieAnimInfo* info = manager != nullptr ? manager->TakeAnimInfo() : nullptr;
    if (info == nullptr) return nullptr;
    *info = tZombieAnimInfo();
    // Roots and render place all start where the zombie stands. Left at their defaults, the first
    // root motion would be measured from there and not from the zombie.
    for (tZombieAnimSlot& slot : info->mSlots) {
        slot.mRootPosition = GetPosition();
        slot.mRootHeading = mHeading;
    }
    info->mCurrentRootPosition = info->mPreviousRootPosition = info->mRenderPosition = GetPosition();
    info->mCurrentRootHeading = info->mPreviousRootHeading = info->mRenderHeading = mHeading;
    info->mChanged = true;
    mAnimInfo = info;
    return info;
}

void cZombieInfo::ReleaseAnimInfo() {
    if (mAnimInfo == nullptr) return;
    // The instances go back with the record, or the next zombie to take it would hold them.
    ReleaseAnimInstances();
    cZombieManager* manager = ManagerOf(mScene);
    if (manager != nullptr) manager->GiveBackAnimInfo(mAnimInfo);
    mAnimInfo = nullptr;
}

// Also used when a zombie stops updating: it then keeps its animation record but gives up the
// clips. The pointers are cleared even without a manager, so none is left pointing at a pooled
// instance.
void cZombieInfo::ReleaseAnimInstances() {
    if (mAnimInfo == nullptr) return;
    cZombieManager* manager = ManagerOf(mScene);
    cZombieAssetAnimManager* anims = manager != nullptr ? manager->GetAnimManager() : nullptr;
    for (tZombieAnimSlot& slot : mAnimInfo->mSlots) {
        if (slot.mInstance != nullptr && anims != nullptr) anims->ReleaseController(slot.mInstance);
        slot.mInstance = nullptr;
    }
    if (mAnimInfo->mBlend != nullptr && anims != nullptr) anims->ReleaseExtraController(mAnimInfo->mBlend);
    mAnimInfo->mBlend = nullptr;
}

// ---- Pose buffers ----

cAnimationPoseBuffer* cZombieInfo::AcquirePoseBuffer() {
    // A buffer of its own is simply returned; a shared one is let go and replaced. The new
    // buffer's contents are not set here, and the result is null when none can be had, so callers
    // must test it.
    if (mPoseBuffer != nullptr && !mSharedPoseBuffer) return mPoseBuffer;
    ReleasePoseBuffer();
    cZombieManager* manager = ManagerOf(mScene);
    cZombieAssetAnimManager* anims = manager != nullptr ? manager->GetAnimManager() : nullptr;
    cAnimationPoseBuffer* buffer = anims != nullptr ? anims->AcquirePoseBuffer() : nullptr;
    mPoseBuffer = buffer;
    mSharedPoseBuffer = false;
    // The priority bit mirrors mPoseBuffer and must change with it, as it does in the sharing and
    // release functions.
    if (mZombiePriorityCalcInfo != nullptr)
        mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::HOLDS_POSE_BUFFER, buffer != nullptr);
    if (buffer == nullptr) dbAssertFailed("pose_buffer", __FILE__, __LINE__);
    return buffer;
}

// The buffer is borrowed, not owned. An updating zombie is refused, because posing it would move
// the others that draw from the same buffer. Passing null just drops what is held.
void cZombieInfo::SetSharedPoseBuffer(cAnimationPoseBuffer* pose) {
    if (pose != nullptr && (mUpdateInfo != nullptr || GetUpdating())) {
        dbAssertFailed("GetUpdateInfo()==NULL && \"shouldn't be updating!\"", __FILE__, __LINE__);
        return;
    }
    // Must run before the pointer and the shared flag are set: it goes by the old flag to decide
    // whether the old buffer belongs to the pool.
    ReleasePoseBuffer();
    if (pose == nullptr) return;
    mPoseBuffer = pose;
    mSharedPoseBuffer = true;
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::HOLDS_POSE_BUFFER, true);
}

// The plain pointer is read until ReleaseCinematicControl, so the player must live that long.
// While it is set, UpdateBehaviour returns before it touches timers or states.
void cZombieInfo::TakeCinematicControl(cAnimationPoser* player) {
    mCinematicPlayer = player;
    mCinematicTimer = 0.0f;
}

void cZombieInfo::ReleaseCinematicControl() {
    mCinematicPlayer = nullptr;
    mCinematicTimer = 0.0f;
}

bool cZombieInfo::PoseFromCinematicTrack() {
    // A player without joints is refused, as the first joint is read below to place the zombie.
    if (mCinematicPlayer == nullptr || mCinematicPlayer->GetJointCount() <= 0) return false;
    cAnimationPoseBuffer* pose = mPoseBuffer != nullptr && !mSharedPoseBuffer ? mPoseBuffer : AcquirePoseBuffer();
    if (pose == nullptr) return false;
    const tPoseJoint* joints = mCinematicPlayer->GetJoints();
    // A cinematic skeleton longer than the zombie's poses the bones the zombie has.
    pose->SetFromJoints(mCinematicTransform, joints, std::min(mCinematicPlayer->GetJointCount(), pose->GetNumBones()));
    // The root joint is turned from track space into the world and stored as the zombie's
    // position, so distances and targets are measured from where the body is shown.
    StorePosition(mCinematicTransform.TransformPoint(joints[0].mTranslation));
    return true;
}

// The zombie renderer's release list stands between the pool and a buffer given back; until scene
// rendering holds it, nothing draws from a buffer after the frame it was posed in, so it goes
// straight back.
void cZombieInfo::ReleasePoseBuffer() {
    // A shared buffer is just forgotten. Giving it to the pool would let it be handed out while
    // other zombies still draw from it.
    if (mPoseBuffer != nullptr && !mSharedPoseBuffer) {
        cZombieManager* manager = ManagerOf(mScene);
        cZombieAssetAnimManager* anims = manager != nullptr ? manager->GetAnimManager() : nullptr;
        if (anims != nullptr) anims->ReleasePoseBuffer(mPoseBuffer);
    }
    mPoseBuffer = nullptr;
    mSharedPoseBuffer = false;
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::HOLDS_POSE_BUFFER, false);
}

// ---- Update info, body and ragdoll ----

// A zombie that updates holds one update info, reset for it; the record is also its body part.
tZombieUpdateInfo* cZombieInfo::AcquireUpdateInfo() {
    // A record already held comes back as it is, without a reset, so calling twice loses nothing.
    if (mUpdateInfo != nullptr) return mUpdateInfo;
    cZombieManager* manager = ManagerOf(mScene);
    tZombieUpdateInfo* info = manager != nullptr ? manager->TakeUpdateInfo() : nullptr;
    if (info == nullptr) {
        dbLog("cZombieInfo: no update info left for zombie %d\n", mZombieIndex);
        return nullptr;
    }
    ResetUpdateInfo(*info, this);
    // A zombie that takes an update info may attack: the reset clears the byte and nothing else
    // would set it, which would leave the attack tests failing for every zombie.
    info->mAttackEnabled = 1;
    // A body cut before it updated keeps its cut: the clip records know its handle.
    if (const cClipInfoManager* clips = manager->GetClipInfoManager()) info->mClipInfoHandle = clips->FindOwner(this);
    if (IsMercenaryOrLooter()) info->mSpecialEnemy = manager->FindEnemyTag(mZombieIndex);
    // Published after it has been reset and filled in. mBodyPart points at the same record, and
    // ReleaseUpdateInfo has to clear both.
    mUpdateInfo = info;
    mBodyPart = info;
    return info;
}

void cZombieInfo::ReleaseUpdateInfo() {
    if (mUpdateInfo == nullptr) return;
    // The physics body goes along with the update info, so a zombie that stops updating leaves the
    // physics world too.
    ReleasePhysicsBody();
    mUpdateInfo->mRenderModelSlot = -1;
    cZombieManager* manager = ManagerOf(mScene);
    if (manager != nullptr) manager->GiveBackUpdateInfo(mUpdateInfo);
    // mBodyPart may point at another record, which is then left alone. If it is this one it must
    // be cleared, or it would lead into a record the pool can hand to someone else.
    if (mBodyPart == mUpdateInfo) mBodyPart = nullptr;
    mUpdateInfo = nullptr;
}

void cZombieInfo::ReleasePhysicsBody() {
    tZombiePhysicsEntry* body = mPhysicsProxy;
    if (body == nullptr) return;
    body->Deactivate();
    if (body->mBody != nullptr) {
        physics::cWorld* world = physics::cWorld::Get();
        // The body is taken out under the world's lock, and just when it is in the world. Motion
        // and user data are reset afterwards, so that the pooled body no longer leads back to this
        // zombie.
        if (world != nullptr && physics::IsInWorld(body->mBody)) {
            world->Lock();
            world->RemoveBodies(&body->mBody, 1);
            world->Unlock();
        }
        physics::SetMotion(body->mBody, physics::eMotion::KEYFRAMED);
        physics::SetUser(body->mBody, nullptr, 0);
    }
    // The entry's own fields are brought in line with the body before it goes back, so the next
    // zombie to take it finds it outside the world, asleep and without a user.
    body->mInWorld = false;
    body->mKeyframed = true;
    body->mUser = nullptr;
    body->mCollisionFilter = tZombiePhysicsEntry::RELEASED_COLLISION_FILTER;
    body->SetMode(0);
    body->mAsleep = true;
    cZombieManager* manager = ManagerOf(mScene);
    if (manager != nullptr && manager->GetPhysicsManager() != nullptr)
        manager->GetPhysicsManager()->ReleasePhysicsEntry(body);
    mPhysicsProxy = nullptr;
}

void cZombieInfo::ReleaseRagdoll() {
    if (mUpdateInfo == nullptr || mUpdateInfo->mRagdoll == nullptr) return;
    cZombieManager* manager = ManagerOf(mScene);
    if (manager != nullptr) manager->NoteZombieStep(ZOMBIE_STEP_DEACTIVATE_RAGDOLL, this);
    cZombieAssetPhysicsManager* pool = GetZombieRagdollPool(mScene);
    // A slot the pool does not know (none of its own) is reset all the same.
    if (pool == nullptr || !pool->ReleaseRagdoll(mUpdateInfo->mRagdoll)) mUpdateInfo->mRagdoll->ResetForPool();
    mUpdateInfo->mRagdoll = nullptr;
    // Left set, this would make UpdateBehaviour go on calling FollowRagdollPose with no ragdoll.
    mUpdateInfo->mRagdollPoseSource = false;
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::RAGDOLL_POSE, false);
}

void cZombieInfo::ReleaseAllResources() {
    ReleaseAnimInfo();
    ReleasePoseBuffer();
    // Before ReleaseUpdateInfo, which doesn't look at the ragdoll.
    if (mUpdateInfo != nullptr && mUpdateInfo->mRagdoll != nullptr) ReleaseRagdoll();
    ReleaseUpdateInfo();
    // For a zombie that has a body but no update info, as ReleaseUpdateInfo returns early then.
    // Otherwise the body is already gone and this does nothing.
    ReleasePhysicsBody();
    // Sets the marks directly. Unlike SetUpdating(false), this path calls no exit handler and
    // doesn't clear the status of a held actor.
    MarkUpdating(false);
    MarkRendered(false);
}

// ---- Replacing another zombie ----

void cZombieInfo::CopyFrom(cZombieInfo& other, bool takeState) {
    // Copying from itself would at best do nothing. Otherwise values are copied into the records
    // this zombie already holds; the other keeps its own.
    if (&other == this) return;
    cZombieManager* manager = ManagerOf(mScene);
    cZombieAssetAnimManager* anims = manager != nullptr ? manager->GetAnimManager() : nullptr;
    StorePosition(other.GetPosition());
    if (mUpdateInfo != nullptr && other.mUpdateInfo != nullptr) CopyUpdateInfoFrom(*other.mUpdateInfo);
    if (mAnimInfo != nullptr && other.mAnimInfo != nullptr) {
        for (int32_t n = 0; n < tZombieAnimInfo::NUM_SLOTS; ++n) {
            tZombieAnimSlot& mine = mAnimInfo->mSlots[n];
            const tZombieAnimSlot& theirs = other.mAnimInfo->mSlots[n];
            // The clip instances are first matched in number: one is taken where just the other
            // has one, and given back where just this zombie does. State and time are then copied,
            // so the two never share an instance. Both pointers are tested again, as the pool may
            // have had none.
            if (theirs.mInstance != nullptr && mine.mInstance == nullptr && anims != nullptr)
                mine.mInstance = anims->AcquireController();
            if (theirs.mInstance == nullptr && mine.mInstance != nullptr) {
                if (anims != nullptr) anims->ReleaseController(mine.mInstance);
                mine.mInstance = nullptr;
            }
            if (mine.mInstance != nullptr && theirs.mInstance != nullptr) {
                mine.mInstance->mState = theirs.mInstance->mState;
                mine.mInstance->mTime = theirs.mInstance->mTime;
            }
            mine.mAnimation = theirs.mAnimation;
            mine.mRootPosition = theirs.mRootPosition;
            mine.mRootHeading = theirs.mRootHeading;
        }
        mAnimInfo->mChanged = true;
    }
    mStatusFlags = static_cast<uint8_t>((mStatusFlags & ~STATUS_CRAWLER) | (other.mStatusFlags & STATUS_CRAWLER));
    SetHeading(other.mHeading);
    mBodyType = other.mBodyType;
    mTypeRecord = other.mTypeRecord;
    mBodyTypeInfo = other.mBodyTypeInfo;
    // The body type is also packed into the state word. Its bits alone are replaced, so state and
    // flags in the same word survive, and the mask cuts off a value too large for the field. This
    // must follow the copy of mBodyType.
    if (mZombiePriorityCalcInfo != nullptr)
        mZombiePriorityCalcInfo->mStateWord =
            (mZombiePriorityCalcInfo->mStateWord & ~tZombiePriorityCalcInfo::BODYTYPE_MASK) |
            ((static_cast<uint32_t>(mBodyType) << tZombiePriorityCalcInfo::BODYTYPE_SHIFT) &
             tZombiePriorityCalcInfo::BODYTYPE_MASK);
    SetHeightOffset(other.mHeightOffset);
    SetHealth(other.mHealth);
    mDesiredState = other.mDesiredState;
    mNextAnimStartTime = other.mNextAnimStartTime;
    mCopyPrePosedIdle = other.mCopyPrePosedIdle;
    constexpr uint8_t COPIED_STATUS = STATUS_RENDER_FLAG8 | STATUS_SPECIAL;
    mStatusFlags = static_cast<uint8_t>((mStatusFlags & ~COPIED_STATUS) | (other.mStatusFlags & COPIED_STATUS));
    constexpr uint8_t COPIED_FIRE = FIRE_FREEZE_TIMER | FIRE_IGNITE_ON_UPDATE;
    mFireFlags = static_cast<uint8_t>((mFireFlags & ~COPIED_FIRE) | (other.mFireFlags & COPIED_FIRE));
    mFreezeEndTime = other.mFreezeEndTime;
    if (other.mPoseBuffer != nullptr) {
        // An updating copy never shares: it takes its own buffer and the pose is copied into it.
        if (other.mSharedPoseBuffer && mUpdateInfo == nullptr && !GetUpdating()) {
            // Shared just when the other zombie shares and this one neither updates nor holds an
            // update info, which are the cases SetSharedPoseBuffer would refuse.
            SetSharedPoseBuffer(other.mPoseBuffer);
        } else if (cAnimationPoseBuffer* own = AcquirePoseBuffer()) {
            own->CopyFrom(*other.mPoseBuffer);
        }
    }
    if (mPhysicsProxy != nullptr && other.mPhysicsProxy != nullptr) {
        mPhysicsProxy->mTuning[0] = other.mPhysicsProxy->mTuning[0];
        mPhysicsProxy->mTuning[1] = other.mPhysicsProxy->mTuning[1];
    }
    mBehaviourItem = other.mBehaviourItem;
    mDefinitionHash = other.mDefinitionHash;
    mAnimSetItem = other.mAnimSetItem;
    // With takeState the state is put in place directly, with no enter or exit handler called
    // here, and the zombie is registered under it. Without it, mDesiredState has still been copied
    // above, but the current state stays.
    if (takeState && mZombiePriorityCalcInfo != nullptr) {
        const int32_t state = other.GetState();
        mZombiePriorityCalcInfo->SetState(state);
        if (manager != nullptr) manager->RegisterLowFrequencyZombie(this, state);
    }
}
