// A zombie's position and heading, and the physics body that follows them: the setters, the turn
// toward a desired heading, the body's motion modes with the collision filter each state chooses, and
// the velocity that drives the body toward the zombie each frame.
#include <cmath>
#include <cstring>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/scene.h"

namespace {

// DrivePhysicsBody tests its frame time against this bound in negated form, so a NaN frame time is
// refused as well as a zero or negative one.
constexpr float MIN_FRAME_TIME = 1e-20f;
constexpr float FALL_ACCELERATION = 9.81f;
constexpr int32_t SUPPORT_ON_GROUND = 2;
constexpr int32_t MINIGAME_HAMSTROBALL = 3;
constexpr int32_t MINIGAME_TANK = 7;
constexpr int32_t ARENA_LEVEL_KIND = 4;
constexpr const char* ENTRANCE_CINEMATIC = "003_vardos_entrance";
// The same value also stands as a literal in HELD_KEYS above, where it decides the hanging height,
// so a change here must be made there too.
constexpr uint32_t PUSH_KEY = 0x2ab8eee8;

// The animations that the body follows as they play.
constexpr uint32_t ANIMATED_KEYS[] = {0x0c6f92c7, 0x283bce5a, 0x37945b9b, 0x3851b904, 0x43868b17, 0x9b9cf7c9};
// The held animations in which the zombie hangs at its holder's height.
constexpr uint32_t HELD_KEYS[] = {0x0d9b173c, 0x2ab8eee8, 0x2e380cc7, 0x51eb84e2, 0x5eca5a22, 0xa8166277, 0xf3fb33e9};
// While this animation event is active, AttachToHolder stops following mHoldingActor, just as it
// does once mHoldReleased is set.
constexpr uint32_t HOLD_RELEASE_EVENT = 0x6081c44;
constexpr int32_t HOLD_BONE = 2;
// The held animations that let the body pass through everything.
constexpr uint32_t HELD_FREE_PASS_KEYS[] = {0x2e380cc7, 0xa8166277, 0x5eca5a22, PUSH_KEY};

template <size_t N>
bool IsOneOf(uint32_t key, const uint32_t (&keys)[N]) {
    for (uint32_t k : keys)
        if (k == key) return true;
    return false;
}

// A missing scene, AI manager or minigame manager reads as MINIGAME_NONE, so the filter choices
// that ask here then fall through to their ordinary values.
int32_t CurrentMiniGame(const cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

QUAT HeadingRotation(float heading) { return QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false); }

// The point turned about the pivot by the angle, headings measured from +z toward +x.
COORD3 TurnAbout(const COORD3& point, const COORD3& pivot, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const COORD3 r = point - pivot;
    // With the offset (0, 0, 1) and a quarter turn, c is 0 and s is 1, which gives (1, 0, 0): +z
    // goes to +x, matching atan2(x, z) as used for headings below. The height difference is kept.
    return pivot + COORD3(r.x * c + r.z * s, r.y, -r.x * s + r.z * c);
}

bool IsFiniteVector(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---- Position and heading ----

void cZombieInfo::SetPositionAboveGround(const COORD3& position, float heading) {
    COORD3 feet = position;
    // In mode 0 the given position is taken as the body's centre, so the lift comes off: with a
    // ground offset of 0.9 and a height offset of 0.1, a y of 5.0 puts the feet at 4.0. In the
    // other modes, or without a body, the position already means the feet.
    if (mPhysicsProxy != nullptr && mPhysicsProxy->GetMode() == 0)
        feet.y -= (mBodyTypeInfo != nullptr ? mBodyTypeInfo->mGroundOffset : 0.0f) + mHeightOffset;
    if (mAnimInfo != nullptr) {
        for (tZombieAnimSlot& slot : mAnimInfo->mSlots) {
            slot.mRootPosition = feet;
            slot.mRootHeading = heading;
        }
        // Previous and current are made equal, so a difference taken between them is zero and the
        // jump does not count as root motion.
        mAnimInfo->mCurrentRootPosition = mAnimInfo->mPreviousRootPosition = feet;
        mAnimInfo->mCurrentRootHeading = mAnimInfo->mPreviousRootHeading = heading;
    }
    StorePosition(feet);
    SetHeading(heading);
    if (mAnimInfo != nullptr) mAnimInfo->mChanged = true;
}

void cZombieInfo::SetDesiredHeading(float heading, bool applyToBody) {
    // A NaN compares unequal to every heading, so without this it would pass as a change and
    // spread into the slot's root position and heading.
    if (std::isnan(heading)) {
        dbAssertFailed("!IsNan(desired_heading) && \"bad param, please send the call stack\"", __FILE__, __LINE__);
        heading = 0.0f;
    }
    const bool changed = heading != mHeading;
    if (changed) {
        if (mUpdateInfo != nullptr && mAnimInfo != nullptr && mUpdateInfo->mAnimationActive) {
            const float turn = WrapAngle(heading - mHeading);
            tZombieAnimSlot& slot = mAnimInfo->mSlots[0];
            // The root position turns about the zombie by the same angle as its heading, so the
            // offset between the zombie and the animation's root turns with it. GetPosition is the
            // pivot, so a caller that also moves the zombie must mind which of the two it does
            // first.
            slot.mRootPosition = TurnAbout(slot.mRootPosition, GetPosition(), turn);
            slot.mRootHeading += turn;
        }
        SetHeading(heading);
    }
    // Without applyToBody the heading changes but the body keeps its rotation; DrivePhysicsBody
    // then turns it by angular velocity.
    if (!applyToBody || mPhysicsProxy == nullptr) return;
    // A zombie carried on a prop faces the way its carrier does.
    if (GetHoldingProp() != nullptr) {
        SetBodyRotation(mUpdateInfo->mHoldingActor->GetHeading());
    } else if (changed) {
        SetBodyRotation(heading);
    }
}

void cZombieInfo::FollowRagdollPose(float) {
    if (mUpdateInfo == nullptr || mUpdateInfo->mRagdoll == nullptr) return;
    // The assertion reports a shared buffer, and the test further down also refuses it, so its
    // bones are not read as this zombie's pose.
    if (mSharedPoseBuffer)
        dbAssertFailed("mSharedPoseBuffer == false && \"Zombies updating into shared pose buffers will cause bad "
                       "things to happen\"",
                       __FILE__, __LINE__);
    // The ragdoll's own step writes its bones into the pose (the ragdoll and physics body answer it);
    // the zombie then stands where the pose's root bone is.
    if (mPoseBuffer == nullptr || mSharedPoseBuffer || mPoseBuffer->GetNumBones() <= 0) return;
    const COORD3 root = mPoseBuffer->GetBonePosition(0);
    // A root that is not finite leaves the zombie, its slots and its body where they were.
    if (!IsFiniteVector(root)) return;
    if (mAnimInfo != nullptr) {
        // Measured before StorePosition below replaces the position; taken afterwards, the shift
        // would no longer be the distance moved. Adding one shift to every slot keeps their
        // offsets from the zombie and from each other.
        const COORD3 shift = root - GetPosition();
        for (tZombieAnimSlot& slot : mAnimInfo->mSlots) slot.mRootPosition = slot.mRootPosition + shift;
        mAnimInfo->mCurrentRootPosition = mAnimInfo->mCurrentRootPosition + shift;
    }
    StorePosition(root);
    if (mPhysicsProxy != nullptr) mPhysicsProxy->SetBodyPosition(root);
}

// The spin is cleared along with the new rotation, since the angular velocity left by
// DrivePhysicsBody would otherwise carry the body on past this heading.
void cZombieInfo::SetBodyRotation(float heading) {
    if (mPhysicsProxy == nullptr) return;
    mPhysicsProxy->SetBodyRotation(HeadingRotation(heading));
    mPhysicsProxy->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
}

// Setting the filter the body already has does nothing, so the mode setters can call this each
// frame.
void cZombieInfo::SetPhysicsLayer(uint32_t filter) {
    if (mPhysicsProxy == nullptr || mPhysicsProxy->GetCollisionFilter() == filter) return;
    mPhysicsProxy->SetCollisionFilter(filter);
}

// ---- The body ----

tZombiePhysicsEntry* cZombieInfo::AcquirePhysicsBody() {
    // Calling this with a body already held returns that body untouched, so callers need not check
    // first.
    if (mPhysicsProxy != nullptr) return mPhysicsProxy;
    cZombieManager* manager = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    cZombieAssetPhysicsManager* physics = manager != nullptr ? manager->GetPhysicsManager() : nullptr;
    tZombiePhysicsEntry* body = physics != nullptr ? physics->AcquirePhysicsEntry() : nullptr;
    // Nothing on the zombie has changed up to here, so a failed request leaves it without a body
    // and can be repeated on a later frame.
    if (body == nullptr) return nullptr;
    mPhysicsProxy = body;
    // The entry and its proxy both point back at this zombie, which ties their validity to the
    // time the zombie holds the entry.
    body->mUser = this;
    if (body->mProxy != nullptr) body->mProxy->mProxyOwner = this;
    const float lift = (mBodyTypeInfo != nullptr ? mBodyTypeInfo->mGroundOffset : 0.0f) + mHeightOffset;
    // The body's origin lies above the feet by the lift. Place, rotation and filter are all set
    // before Activate, so the body does not become active with values left from earlier use.
    body->SetBodyPosition(GetPosition() + COORD3(0.0f, lift, 0.0f));
    body->SetBodyRotation(HeadingRotation(mHeading));
    body->SetCollisionFilter(FILTER_ZOMBIE);
    body->Activate();
    if (mUpdateInfo != nullptr) {
        // These start equal to the zombie's own position and heading, so the first
        // DrivePhysicsBody sees no gap to close. Old values here would turn into a burst of speed
        // and spin.
        mUpdateInfo->mBodyPosition = GetPosition();
        mUpdateInfo->mBodyHeading = mHeading;
    }
    return body;
}

void cZombieInfo::ReadBackPhysicsBody() {
    if (mPhysicsProxy == nullptr || mUpdateInfo == nullptr) return;
    const float lift = (mBodyTypeInfo != nullptr ? mBodyTypeInfo->mGroundOffset : 0.0f) + mHeightOffset;
    const COORD3 centre = mPhysicsProxy->GetBodyPosition();
    // The lift added when the body was placed comes off again, so mBodyPosition is at foot level
    // and can be compared with GetPosition. A centre that is not finite keeps the last good value.
    if (IsFiniteVector(centre)) mUpdateInfo->mBodyPosition = centre - COORD3(0.0f, lift, 0.0f);
    // The heading of the body's forward axis.
    const MATRIX44 turn = MATRIX44::FromQuatTranslation(mPhysicsProxy->GetBodyRotation(), COORD3(0.0f, 0.0f, 0.0f));
    const float x = turn.m[2], z = turn.m[10];
    // When the forward axis points almost straight up or down, its horizontal part is too short to
    // give a heading, so the old one stays. An axis of x 1 and z 0 gives a quarter turn.
    if (x * x + z * z > 1e-12f) mUpdateInfo->mBodyHeading = std::atan2(x, z);
}

namespace {
// The switch of motion modes every member shares; true when the mode changed.
bool SwitchMode(cZombieInfo& zombie, int32_t mode, bool placePosition, bool placeRotation) {
    // The body is used without a null test here, so each caller returns first when mPhysicsProxy
    // is null.
    tZombiePhysicsEntry* body = zombie.mPhysicsProxy;
    bool changed = false;
    if (body->GetMode() != mode) {
        body->SetSwitch(0, false);
        body->SetMode(mode);
        changed = true;
    }
    // Switch 1 is cleared on every call, whether or not the mode changes; switch 0 is cleared just
    // ahead of a change.
    body->SetSwitch(1, false);
    // A body already in the mode keeps its velocity and place. The setters run every frame, and
    // without this return they would stop the body and put it back each time.
    if (!changed) return false;
    body->SetVelocity(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    body->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
    if (placePosition) {
        const float lift =
            (zombie.mBodyTypeInfo != nullptr ? zombie.mBodyTypeInfo->mGroundOffset : 0.0f) + zombie.mHeightOffset;
        body->SetBodyPosition(zombie.GetPosition() + COORD3(0.0f, lift, 0.0f));
    }
    if (placeRotation) zombie.SetBodyRotation(zombie.mHeading);
    return true;
}

// The standing and dynamic filter: the hamstro ball collides as a zombie does, and the tank keeps a
// body that passes through everything as it is.
uint32_t ArenaFilter(const cZombieInfo& zombie, uint32_t filter) {
    // This reads the filter the body has now, so it must be asked before a new one is set. In the
    // tank game a body at FILTER_NONE asked for FILTER_STANDING stays at FILTER_NONE, while one
    // with another filter gets FILTER_STANDING.
    const int32_t minigame = CurrentMiniGame(zombie.mScene);
    if (minigame == MINIGAME_HAMSTROBALL) return cZombieInfo::FILTER_ZOMBIE;
    if (minigame == MINIGAME_TANK && zombie.mPhysicsProxy->GetCollisionFilter() == cZombieInfo::FILTER_NONE)
        return cZombieInfo::FILTER_NONE;
    return filter;
}
}  // namespace

// The body is put at the zombie's place when the mode changes to 3, while the filter is chosen
// anew on each call.
void cZombieInfo::SetBodyModeStanding() {
    if (mPhysicsProxy == nullptr) return;
    SwitchMode(*this, 3, true, true);
    SetPhysicsLayer(ArenaFilter(*this, FILTER_STANDING));
}

// This shares mode 0 with SetBodyModeAnimated, so going from one to the other moves nothing and
// changes just the filter. Coming from another mode, this one also sets the body's position.
void cZombieInfo::SetBodyModeDynamic() {
    if (mPhysicsProxy == nullptr) return;
    SwitchMode(*this, 0, true, true);
    SetPhysicsLayer(ArenaFilter(*this, FILTER_STANDING));
}

// Mode 3 is also the standing mode, so a zombie going from standing to crawling keeps its body's
// place and velocity and changes its filter alone.
void cZombieInfo::SetBodyModeCrawling() {
    if (mPhysicsProxy == nullptr) return;
    SwitchMode(*this, 3, true, true);
    SetPhysicsLayer(FILTER_ZOMBIE);
}

void cZombieInfo::SetBodyModeReacting() {
    if (mPhysicsProxy == nullptr) return;
    SwitchMode(*this, 4, true, true);
    const bool tankKeepsNone = CurrentMiniGame(mScene) == MINIGAME_TANK &&
                               mPhysicsProxy->GetCollisionFilter() == FILTER_NONE;
    SetPhysicsLayer(tankKeepsNone ? FILTER_NONE : FILTER_REACTING);
}

// A change into mode 0 here turns the body to the zombie's heading but leaves its position alone;
// DrivePhysicsBody closes any gap that remains.
void cZombieInfo::SetBodyModeAnimated() {
    if (mPhysicsProxy == nullptr) return;
    SwitchMode(*this, 0, false, true);
    cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    const bool entrance = cinematics != nullptr && cinematics->IsCinematicPlaying(ENTRANCE_CINEMATIC);
    const bool ragdollPose =
        mZombiePriorityCalcInfo != nullptr && mZombiePriorityCalcInfo->Has(tZombiePriorityCalcInfo::RAGDOLL_POSE);
    // Both conditions are needed for the body to pass through everything: the ragdoll pose flag
    // and the entrance cinematic playing. Either one alone gives the ordinary zombie filter.
    SetPhysicsLayer(ragdollPose && entrance ? FILTER_NONE : FILTER_ZOMBIE);
}

void cZombieInfo::SetBodyModeOneFrame() {
    if (mPhysicsProxy == nullptr) return;
    SwitchMode(*this, 1, false, true);
    // Clearing the request limits it to one update: the next UpdatePhysicsBodyMode finds it unset.
    // Without a body the method has already returned, so the request stays pending.
    if (mUpdateInfo != nullptr) mUpdateInfo->mOneFrameRequest = false;
    SetPhysicsLayer(FILTER_ZOMBIE);
}

void cZombieInfo::SetBodyModeHeld() {
    if (mPhysicsProxy == nullptr) return;
    // Limb rows 3 and 4: both legs gone, the zombie hangs as a torso.
    constexpr uint8_t LEG_ROWS = (1u << 3) | (1u << 4);
    // Both bits must be set. With LEG_ROWS at 0x18, removed limbs of 0x1A give mode 6, while 0x08,
    // one leg, gives mode 7. ReactImpaledZombieContact tells the two modes apart when it strikes
    // another zombie.
    SwitchMode(*this, (mRemovedLimbs & LEG_ROWS) == LEG_ROWS ? 6 : 7, true, true);
    SetPhysicsLayer(FILTER_ZOMBIE);
}

void cZombieInfo::SetBodyModeHeldFree() {
    if (mPhysicsProxy == nullptr) return;
    SwitchMode(*this, 3, false, true);
    const uint32_t key = mUpdateInfo != nullptr ? mUpdateInfo->mCurrentAnimation : 0u;
    // A body that already passes through everything stays that way, even when the animation is no
    // longer one of the free-pass keys.
    if (mPhysicsProxy->GetCollisionFilter() != FILTER_NONE)
        SetPhysicsLayer(IsOneOf(key, HELD_FREE_PASS_KEYS) ? FILTER_NONE : FILTER_HELD_FREE);
    const bool holder = mUpdateInfo != nullptr && mUpdateInfo->mHoldingActor != nullptr;
    // Giving up the body comes last because the steps above still use it. The caller has to test
    // mPhysicsProxy again afterwards.
    if (key == PUSH_KEY && !holder) ReleasePhysicsBody();
}

// ---- The per-frame choices ----

void cZombieInfo::UpdatePhysicsBodyMode(float) {
    if (mUpdateInfo == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const int32_t state = GetState();
    // This runs before the state switch, so a setter called below can still replace the filter in
    // the same update.
    if (IsDead() && info.mRenderModelSlot >= 0 && mPhysicsProxy != nullptr &&
        mPhysicsProxy->GetCollisionFilter() != FILTER_STANDING)
        mPhysicsProxy->SetCollisionFilter(FILTER_STANDING);
    const bool animated = IsOneOf(info.mCurrentAnimation, ANIMATED_KEYS);
    const bool reactionEvent = info.mAnimEventKind == 1 || info.mAnimEventKind == 2 || info.mAnimEventKind == 5 ||
                               info.mAnimEventKind == 6;
    auto standUp = [&]() {
        // SwitchMode clears the velocity just when the mode changes, so a body already standing is
        // stopped here explicitly. If no body can be had, SetBodyModeStanding returns without
        // effect.
        if (mPhysicsProxy != nullptr) mPhysicsProxy->SetVelocity(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        if (mPhysicsProxy == nullptr) AcquirePhysicsBody();
        SetBodyModeStanding();
    };
    switch (state) {
        case ZOMBIESTATE_RAGDOLL:
            if (mPhysicsProxy == nullptr) break;
            // In ragdoll modes 1 to 5 the zombie gives up its own body; in any other mode, or with
            // no ragdoll, the body stays and is stood up.
            if (info.mRagdoll != nullptr && info.mRagdoll->mMode >= 1 && info.mRagdoll->mMode <= 5) {
                ReleasePhysicsBody();
                break;
            }
            standUp();
            break;
        case ZOMBIESTATE_FROZENRAGDOLL:
        case ZOMBIESTATE_DEAD:
        case MERCSTATE_DEAD:
        case LOOTERSTATE_DEAD: standUp(); break;
        case ZOMBIESTATE_ATTACK:
            if (info.mAnimEventKind == 2)
                SetBodyModeStanding();
            else
                SetBodyModeAnimated();
            break;
        case ZOMBIESTATE_TAKINGDAMAGE:
        case ZOMBIESTATE_POSE:
        case ZOMBIESTATE_SLIPPING:
        case MERCSTATE_TAKINGDAMAGE:
        case LOOTERSTATE_TAKINGDAMAGE: {
            const bool first = (info.mStatusBytes[0] & tZombieUpdateInfo::STATUS_BODY_MODE_BIT) != 0;
            const bool second = (info.mStatusBytes[1] & tZombieUpdateInfo::STATUS_BODY_MODE_BIT) != 0;
            // An animated key wins, then the second status byte, then the first. With no animated
            // key, both bits set give the dynamic mode, the first alone the reacting mode, and
            // event kind 5 with neither bit the standing mode. The second bit alone does not enter
            // this branch.
            if (reactionEvent || first) {
                if (animated)
                    SetBodyModeAnimated();
                else if (second)
                    SetBodyModeDynamic();
                else if (first)
                    SetBodyModeReacting();
                else
                    SetBodyModeStanding();
            } else if (info.mOneFrameRequest) {
                // Taking the animated branch leaves mOneFrameRequest set, since
                // SetBodyModeOneFrame is what clears it. With no event, no first bit and no
                // request, the body keeps its mode.
                if (animated)
                    SetBodyModeAnimated();
                else
                    SetBodyModeOneFrame();
            }
            break;
        }
        case ZOMBIESTATE_CRAWLIDLE:
        case ZOMBIESTATE_CRAWLING: SetBodyModeCrawling(); break;
        case ZOMBIESTATE_GETUP:
        case MERCSTATE_GETUP:
        case LOOTERSTATE_GETUP:
            // While a reaction event runs, the mode that the reaction chose is kept.
            if (!reactionEvent) SetBodyModeAnimated();
            break;
        case ZOMBIESTATE_GRAPPLE: break;
        case ZOMBIESTATE_SQUIRM:
        case ZOMBIESTATE_GASDEATH:
            if (mPhysicsProxy == nullptr) AcquirePhysicsBody();
            SetBodyModeStanding();
            break;
        case ZOMBIESTATE_HELDBYACTOR:
            if (info.mHoldingActor != nullptr)
                SetBodyModeHeld();
            else
                SetBodyModeHeldFree();
            break;
        default: {
            const cZombieManager* manager = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
            // The log line is skipped in a network game; a missing zombie manager counts as no
            // network game. The setters below do nothing without a body.
            if (mPhysicsProxy == nullptr && (manager == nullptr || !manager->IsNetworkGame()))
                dbLog("We should never be here! zombie_info:%d\n", mZombieIndex);
            if (info.mOneFrameRequest)
                SetBodyModeOneFrame();
            else
                SetBodyModeAnimated();
            break;
        }
    }
    // Placed after the switch so that it overrides whichever filter the state chose, the reacting
    // one included. The body may have been released in the switch, hence the new null test.
    if (mPhysicsProxy != nullptr && CurrentMiniGame(mScene) == MINIGAME_HAMSTROBALL) SetPhysicsLayer(FILTER_ZOMBIE);
}

void cZombieInfo::DrivePhysicsBody(float dt) {
    // The per-frame update accepts no shorter frame, so the division below always has a divisor.
    if (!(dt >= MIN_FRAME_TIME)) {
        dbAssertFailed("dt >= 1e-20f", __FILE__, __LINE__);
        return;
    }
    if (mUpdateInfo == nullptr || !mUpdateInfo->mAnimationActive || mPhysicsProxy == nullptr) {
        // A push the body cannot take this frame is not saved up for the next.
        mProxyPush = COORD3(0.0f, 0.0f, 0.0f);
        return;
    }
    tZombieUpdateInfo& info = *mUpdateInfo;
    const COORD3 p = GetPosition();
    const COORD3 b = info.mBodyPosition;
    const float turn = WrapAngle(mHeading - info.mBodyHeading);
    const float s = info.mVelocityScale;
    const bool pushBack = (info.mFlagByte2 & tZombieUpdateInfo::FLAG2_PUSH_BACK) != 0;
    // The push-aside rule's push joins this frame's drive and is spent.
    const COORD3 pushed = p + mProxyPush;
    mProxyPush = COORD3(0.0f, 0.0f, 0.0f);
    // This speed closes the whole gap in one frame: 0.1 units at a dt of 0.05 gives 2 units per
    // second.
    COORD3 v = (pushed - b) * (1.0f / dt);
    bool resetScale = false;
    // A scale up to 1 slows the approach, so 0.5 closes half the gap.
    if (s <= 1.0f) {
        v = v * s;
    } else if (info.mAnimEventKind == 0 || pushBack) {
        // The part of the scale above 1 fades with the animation: a scale of 3 with a factor of
        // 0.5 gives 1 + 2 * 0.5, twice the speed, and a factor of 0 gives the plain speed.
        v = v * (1.0f + (s - 1.0f) * GetAnimRemainingFactor());
    } else {
        // Here the velocity stays unscaled, and the scale itself goes back to 1 once the velocity
        // has been handed over.
        resetScale = true;
    }
    // Standing: the ground holds the body, so no fall builds up.
    const int32_t state = GetState();
    bool stands = info.mRagdoll != nullptr && info.mRagdoll->mMode == 3;
    switch (state) {
        case ZOMBIESTATE_POSE:
        case ZOMBIESTATE_GRAPPLE:
        case ZOMBIESTATE_LEDGE:
        case ZOMBIESTATE_RIDINGPUSHABLE:
        case ZOMBIESTATE_SLOTFONDLING: stands = true; break;
        case ZOMBIESTATE_IDLE:
        case ZOMBIESTATE_DEAD:
        case ZOMBIESTATE_CRAWLIDLE:
        case ZOMBIESTATE_SQUIRM:
        case ZOMBIESTATE_SLIPPING:
        case ZOMBIESTATE_GASIDLE2CHASE:
        case ZOMBIESTATE_GASDEATH:
        case ZOMBIESTATE_FEASTING:
        case ZOMBIESTATE_PICKUP:
        case MERCSTATE_DEAD:
        case LOOTERSTATE_DEAD:
        case ZOMBIESTATE_REACHUP:
        case ZOMBIESTATE_BLOCKED: {
            const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
            const cLevel* level = ai != nullptr && ai->GetLevel() != nullptr ? ai->GetLevel() : cLevel::Instance();
            const bool arena = level != nullptr && level->GetLevelId() == ARENA_LEVEL_KIND;
            // With the timer run out and outside the arena level, these states count as standing
            // without asking the body for support. ReactDrivenPropContact and ReactToMovingProp
            // start the timer, and while it runs a zombie knocked off its support can fall.
            if (info.mCollisionTimer <= 0.0f && !arena) {
                stands = true;
            } else {
                if (mScene != nullptr && std::isfinite(mScene->GetFrameTime())) info.mCollisionTimer -= mScene->GetFrameTime();
                stands = stands || mPhysicsProxy->CheckSupport() == SUPPORT_ON_GROUND;
            }
            break;
        }
        // A held zombie is carried; the launch animations of the player queries would let it fall.
        case ZOMBIESTATE_HELDBYACTOR: stands = true; break;
        default: stands = stands || mPhysicsProxy->CheckSupport() == SUPPORT_ON_GROUND; break;
    }
    if (stands)
        info.mVerticalSpeed = 0.0f;
    else
        info.mVerticalSpeed -= FALL_ACCELERATION * dt;
    // Added after the scaling, so mVelocityScale does not alter the fall. With a dt of 0.1 the
    // unsupported speed is -0.981 in the first frame and -1.962 in the second.
    v.y += info.mVerticalSpeed;
    // Dead zombies get no linear velocity, the fall included, though the turn toward their heading
    // is still applied below.
    if (state == ZOMBIESTATE_DEAD || state == MERCSTATE_DEAD || state == LOOTERSTATE_DEAD) v = COORD3(0.0f, 0.0f, 0.0f);
    if (!IsFiniteVector(v)) v = COORD3(0.0f, 0.0f, 0.0f);
    mPhysicsProxy->SetVelocity(v, dt);
    mPhysicsProxy->SetAngularVelocity(COORD3(0.0f, std::isfinite(turn) ? turn / dt : 0.0f, 0.0f));
    if (resetScale) {
        info.mVelocityScale = 1.0f;
        info.mFlagByte2 &= static_cast<uint8_t>(~tZombieUpdateInfo::FLAG2_KNOCKED_BY_ZOMBIE);
        info.mSpeed = 0.0f;
    }
    // The speed the animation is told of.
    if (pushBack || state == ZOMBIESTATE_TAKINGDAMAGE) {
        info.mSpeed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    } else if (info.mCurrentAnimation == PUSH_KEY && state != ZOMBIESTATE_RAGDOLL && mAnimInfo != nullptr) {
        const tZombieAnimSlot& slot = mAnimInfo->mSlots[0];
        const float length = slot.mResource != nullptr ? slot.mResource->mDuration : 0.0f;
        // The speed falls evenly from 6 to 0 over the animation: at 0.5 of a length of 2 it is
        // 4.5. The length test keeps the division away from zero.
        info.mSpeed = length > 0.01f ? 6.0f * (1.0f - slot.mTime / length) : 0.0f;
    }
}

void cZombieInfo::AttachToHolder(float, bool holderKnown) {
    if (mUpdateInfo == nullptr || !mUpdateInfo->mAnimationActive || mAnimInfo == nullptr ||
        mAnimInfo->mSlots[0].mInstance == nullptr)
        return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    cGameActor* grabbing = mBodyPart != nullptr ? mBodyPart->mGrapplingActor : nullptr;
    cGameActor* holder = nullptr;
    // With holderKnown set, the grappling actor goes first and the release checks do not apply to
    // it; otherwise the holding actor counts until the hold is released.
    if (grabbing != nullptr && holderKnown)
        holder = grabbing;
    else if (!info.mHoldReleased && !HasActiveAnimEvent(HOLD_RELEASE_EVENT))
        holder = info.mHoldingActor;
    const cAnimationPoseBuffer* holderPose = holder != nullptr ? holder->GetPoseBuffer() : nullptr;
    const MATRIX44* attach = holderPose != nullptr ? holderPose->GetMatrix(info.mAttachBone) : nullptr;
    // With no holder, pose or attach bone matrix, the zombie stays where it is.
    if (attach == nullptr) return;
    // The zombie hangs by its bone 2: the root goes where that bone meets the holder's.
    MATRIX44 hold = GetAnimBoneTransform(HOLD_BONE), unhold;
    GetInverseMatrix(hold, unhold);
    MATRIX44 root;
    // The inverse of the hold bone's transform is combined with the holder's bone, so that
    // applying the hold bone's transform to this root leads back to the attach matrix. Swapping
    // the two factors would put the zombie elsewhere.
    MATRIX44::Multiply(*attach, unhold, root);
    if (mPoseBuffer != nullptr && !mSharedPoseBuffer && mPoseBuffer->GetNumBones() > 0) mPoseBuffer->GetMatrices()[0] = root;
    const COORD3 at = root.GetTranslation();
    if (!IsFiniteVector(at)) return;
    const uint32_t key = info.mCurrentAnimation;
    const float lift = (mBodyTypeInfo != nullptr ? mBodyTypeInfo->mGroundOffset : 0.0f) + mHeightOffset;
    // HELD_KEYS take the holder's height, ANIMATED_KEYS keep the zombie's own, and others follow
    // the root less the lift: a root at 1.6 with a lift of 1.0 gives 0.6. HELD_KEYS is tested
    // first.
    const float height = IsOneOf(key, HELD_KEYS)       ? holder->GetPosition().y
                         : IsOneOf(key, ANIMATED_KEYS) ? GetPosition().y
                                                       : at.y - lift;
    const float x = root.m[2], z = root.m[10];
    // The heading is set before the new position is stored, so slot 0 turns about the old
    // position. PlaceBody runs last, when both are up to date.
    if (x * x + z * z > 1e-12f) SetDesiredHeading(std::atan2(x, z), true);
    StorePosition(COORD3(at.x, height, at.z));
    PlaceBody();
}
