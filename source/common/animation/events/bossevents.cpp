// Boss and custom character events: throws and the throw solver, charge releases, locomotion
// indices, the three custom bosses' markers and the minigame button press.
#include "source/common/animation/events/bossevents.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/online/onlinesession.h"

namespace {

// Pi divided by 180. The flare pitch and the paint ball's pitch delta are authored in degrees, and
// both are multiplied by this before they meet a sine or cosine.
constexpr float RADIANS_PER_DEGREE = 0.017453292f;
// One thirtieth of a second. WarpTurnStep takes each update to last this long, so the warp turn
// counts updates and does not measure elapsed time.
constexpr float FRAME_SECONDS = 0.033333335f;
constexpr int32_t BOSS_TOSS_KIND = 0;
constexpr int32_t BOSS_BOMBER_KIND = 1;
constexpr int32_t BOSS_MAILMAN_KIND = 10;
// This state number counts only together with BOSS_TOSS_KIND; another boss kind in its own state 3
// does not fan its throws.
constexpr int32_t FAN_THROW_STATE = 3;
// The PROP_FLAG_ values are single bits of a prop transform's mFlag. They are set with OR and
// cleared with an inverted mask, so the other bits in the word survive.
constexpr uint32_t PROP_FLAG_4000 = 0x4000;
constexpr uint32_t PROP_FLAG_EXTRA = 0x1000000;
constexpr uint32_t PROP_FLAG_THROWN_BY_BOSS = 0x2000;
constexpr uint32_t BOSS_LAYER_MARK = 2;
constexpr int32_t ATTACH_ON = 10;
constexpr int32_t ATTACH_OFF = 9;
constexpr int32_t FLARE_WEAPON_VALUE = 30;
constexpr int32_t NO_STATE = 891;

// Gives null for a null actor and for an actor that has no boss logic, so the events can sit on
// any actor's animation and do nothing there.
cBossLogic* LogicOf(cGameActor* actor) { return actor != nullptr ? actor->GetStatusInfo().mBossLogic : nullptr; }

// The boss events act on the machine that drives the boss: the one where its logic runs.
cBossLogic* DrivenLogic(cGameActor* actor) { return animevents::IsLocalActor(actor) ? LogicOf(actor) : nullptr; }

// A missing scene manager, battle manager or battle ends as null. Callers pass that null on to
// GetPartnerActor, which accepts it, so they need no check of their own.
cBattleInterface* BattleOf(cGameActor* actor, int32_t index) {
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr ? battles->GetBattle(index) : nullptr;
}

// Compares with the first active battle alone: a second battle running beside it does not count as
// active here. Without a battle manager the answer is false.
bool IsActiveBattle(cGameActor* actor, int32_t index) {
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr && battles->GetBattleIndex(battles->GetFirstActiveBattle()) == index;
}

// A prop without a transform reports the world origin, so the caller always gets a usable
// coordinate and need not test the transform first.
COORD3 PropPosition(const cDynamicProp* prop) {
    return prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// Doubles as the test for "is this a weapon": a null prop, a prop without an extension and an
// extension of another sort all come back as null.
cPlayerWeapon* WeaponPartOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
}

// A null prop sends nothing. The events rely on this, since they pass GetPartnerActor results
// straight in and a partner slot may be empty.
void SendAttach(cGameActor* boss, cDynamicProp* prop, int32_t value) {
    if (prop == nullptr) return;
    cPlayerAttachToObjectDataBroadcastEvent attach;
    attach.Set(boss, prop, value, true);
    animevents::SendFromActor(boss, attach, __FILE__, __LINE__);
}

// Kinds 2 to 6 pick the setter of the same number; any other value falls to the default and is
// sent as kind 7, so a mistyped kind still sends a message.
void SendPropAction(cGameActor* boss, cDynamicProp* prop, int32_t kind) {
    if (prop == nullptr) return;
    cPropActionBroadcastEvent action;
    switch (kind) {
        case 2: action.SetKind2(prop); break;
        case 3: action.SetKind3(prop, 0.0f); break;
        case 4: action.SetKind4(prop); break;
        case 5: action.SetKind5(prop); break;
        case 6: action.SetKind6(prop); break;
        default: action.SetKind7(prop); break;
    }
    animevents::SendFromActor(boss, action, __FILE__, __LINE__);
}

// The prop must not be null. The event takes a snapshot of the prop's position and rotation at
// this moment, so a caller that moves the prop for the throw has to do so before calling.
void SendThrown(cGameActor* boss, cDynamicProp* prop, const COORD3& velocity, const COORD3& spin) {
    cPropThrownBroadcastEvent thrown;
    thrown.mProp = prop;
    thrown.mThrower.mKind = tEventObjectRef::KIND_ACTOR;
    thrown.mThrower.mActor = boss;
    if (prop->mTransform != nullptr) {
        thrown.mPosition = prop->mTransform->mPosition;
        thrown.mRotation = prop->mTransform->mRotation;
    }
    thrown.mVelocity = velocity;
    thrown.mSpin = spin;
    animevents::SendFromActor(boss, thrown, __FILE__, __LINE__);
}

// What every boss throw does to its prop before it flies: thrown by the boss, drawn on the boss
// player's layer, durability limited again.
void MarkThrownByBoss(cGameActor* boss, cDynamicProp* prop) {
    // Needs a prop that is not null, but each optional part is tested: a prop without a transform
    // or control word still gets its state bit cleared and its thrower set.
    if (prop->mTransform != nullptr) prop->mTransform->mFlag |= PROP_FLAG_THROWN_BY_BOSS;
    // Inverting the bit promotes it to int, so the mask is cast back to the width of mStateBits
    // before the AND.
    prop->mStateBits &= static_cast<uint8_t>(~cDynamicProp::STATE_NO_DAMAGE);
    if (cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(boss)))
        ai->GetHandlerServices().SetThrower(prop, boss);
    if (prop->mControl != nullptr) SetRenderLayerBits(*prop->mControl, boss->GetPlayerIndex(), BOSS_LAYER_MARK, false);
}

// A negative id, an unknown id and a prop that is not dynamic all give null. The cast is valid
// only because IsDynamic is asked first.
cDynamicProp* PropByInstanceId(cGameActor* actor, int32_t id) {
    cEnvironmentManager* environment = animevents::EnvironmentOf(animevents::SceneOf(actor));
    cProp* prop = environment != nullptr && id >= 0 ? environment->GetPropByInstanceId(id) : nullptr;
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

// The main controller's current workspace: its normalised time and its first layer's length.
bool MainWorkspaceTime(cGameActor* actor, float* t, float* length) {
    const cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    const cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
    // On false neither output is written, so a caller must test the result before it uses the time
    // or the length.
    if (workspace == nullptr) return false;
    *t = workspace->mTime;
    *length = workspace->GetLayerLength(0);
    return true;
}

// Places the boss between the stored start and target from the animation's own time. The pose is
// computed afresh on each call and not added to the last one, so a skipped update leaves no
// lasting error.
void RunLineUp(cGameActor* boss, cBossLogic& logic, float time, float duration) {
    float t = 0.0f;
    float length = 0.0f;
    if (!MainWorkspaceTime(boss, &t, &length)) return;
    const float g = LineUpProgress(t, time, duration, length);
    const tBossLineUp& line = logic.mLineUp;
    boss->SetPosition(line.mStart + (line.mTarget - line.mStart) * g);
    // The heading blends along the signed angle difference rather than between the raw heading
    // values, so the turn is the start heading plus a share g of that difference.
    boss->SetHeading(line.mStartHeading + g * AngleDifference(line.mTargetHeading, line.mStartHeading));
}

// Writes only the target half of mLineUp, from where the boss stands now. RunLineUp reads both
// halves, so the start must already hold its values when the updates begin.
void StoreLineUpTarget(cGameActor* boss, cBossLogic& logic) {
    logic.mLineUp.mTarget = boss->GetPosition();
    logic.mLineUp.mTargetHeading = boss->GetHeading();
}

}  // namespace

// ---- The partner list and the line-up ----

cDynamicProp* GetPartnerActor(const cBattleInterface* battle, int32_t i) {
    // An index outside the partner array is answered with null, like a missing battle, so the
    // array is never read out of range.
    if (battle == nullptr || i < 0 || i >= cBattleInterface::NUM_PARTNERS) return nullptr;
    return battle->mPartners[i].Get();
}

// Turns the normalised animation time t into progress through the event's window. Time and
// duration are divided by the layer length to bring them to the same scale: with length 2, time
// 0.5 and duration 1 the window runs from 0.25 to 0.75, so t = 0.5 gives 0.5.
float LineUpProgress(float t, float time, float duration, float layerLength) {
    // Written as "not greater than zero" so that a NaN is caught along with zero and negative
    // lengths. Such a window counts as finished, which puts the boss on its target.
    if (!(layerLength > 0.0f) || !(duration > 0.0f)) return 1.0f;
    const float g = (t - time / layerLength) / (duration / layerLength);
    return std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 1.0f;
}

// ---- cBossThrowEvent ----

void cBossThrowEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("ThrowForce", ANIM_PROPERTY_FLOAT, &mThrowForce);
}

// Index 2 aims along the true heading, and each index to either side turns it by half of FAN_STEP:
// index 0 gives minus one step, index 4 plus one. The distance is the full three-dimensional one,
// but the result lies at the release height, so the target's own height is dropped.
COORD3 cBossThrowEvent::FanTarget(const COORD3& release, const COORD3& target, int32_t fanIndex) {
    const COORD3 d = target - release;
    const float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float h = std::atan2(d.x, d.z) + FAN_STEP * (static_cast<float>(fanIndex) / 2.0f - 1.0f);
    return release + COORD3(std::sin(h), 0.0f, std::cos(h)) * r;
}

void cBossThrowEvent::OnActorGainFocus(cGameActor* actor) const {
    // Acts only where the boss is driven. The throw is then sent out as an event, so a machine
    // that merely plays the animation must not start a second one.
    cBossLogic* logic = DrivenLogic(actor);
    if (logic == nullptr) return;
    cScene* scene = animevents::SceneOf(actor);
    cAIManager* ai = animevents::AIManagerOf(scene);
    tBossThrowDescription& description = logic->mThrow;
    cDynamicProp* prop = nullptr;
    // The prop comes from one of two places: spawned now from the described item, or already held
    // in the description. The flag and collision callback settings below apply to the spawned one
    // only.
    if (logic->mSpawnsThrowProps) {
        cEnvironmentManager* environment = animevents::EnvironmentOf(scene);
        if (environment == nullptr) return;
        tPropSpawnRequest request;
        request.Set(description.mItemName.GetText(), actor->GetPosition(), 0, 0);
        const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
        // A refused spawn ends the event before the boss's timers and thrown mark are touched, so
        // the logic does not believe it has thrown.
        if (id < 0) return;
        animevents::CountSpawn();
        prop = PropByInstanceId(actor, id);
        if (prop != nullptr && prop->mTransform != nullptr) {
            // The flag is written both ways, so the spawned prop follows the description whatever
            // the item's own default was.
            if (description.mSetFlag4000)
                prop->mTransform->mFlag |= PROP_FLAG_4000;
            else
                prop->mTransform->mFlag &= ~PROP_FLAG_4000;
        }
        if (prop != nullptr && description.mCollisionCallback)
            prop->ArmCallback(ThrowPropReleaseCallback, static_cast<float>(description.mCollisionValue));
    } else {
        prop = description.mProp.Get();
    }
    // Covers a spawned id that resolves to no dynamic prop as well as an empty handle in the
    // description; everything after this line uses prop freely.
    if (prop == nullptr) return;

    // Restarts the clocks of the two bosses that time their throws. This happens only once a prop
    // is certain, and the other boss kinds leave these fields alone.
    if (logic->mKind == BOSS_BOMBER_KIND) {
        logic->mThrowTimers[0] = logic->mThrowTimers[1] = 0.0f;
        logic->mThrowTimerLimits[0] = 8.0f;
        logic->mThrowTimerLimits[1] = 2.5f;
        logic->mHasThrown = true;
    } else if (logic->mKind == BOSS_MAILMAN_KIND) {
        logic->mMailBombTimer = 0.0f;
        logic->mMailBombDelay = gBossEventTuning.mMailBombThrowDelay;
    }
    if (cPlayerWeapon* weapon = WeaponPartOf(prop)) {
        // A negative value leaves the weapon's own value in place. The cast cuts off the fraction,
        // so 2.9 becomes 2.
        if (description.mSetWeaponValue && description.mWeaponValue >= 0.0f)
            weapon->mWeaponValue = static_cast<int32_t>(description.mWeaponValue);
        // The boss may hold a second prop besides the one being thrown. The comparison with prop
        // keeps the thrown one from also being released through this path.
        if (description.mThrowOtherHeldProp && ai != nullptr)
            if (cDynamicProp* held = actor->GetStatusInfo().GetHeldObject(); held != nullptr && held != prop)
                ai->GetHandlerServices().ThrowPropFromActor(actor, held, -1.0f);
    }

    // The actor's own position stands in when the hold bone is not found or its index is out of
    // range; otherwise the prop leaves from the bone's world position.
    COORD3 release = actor->GetPosition();
    const int32_t bone = actor->FindBoneIndex(description.mHoldBone);
    if (bone >= 0 && bone < actor->GetNumBones()) {
        MATRIX44 node;
        actor->GetObjectNodeWorldMatrix(node, bone, false, 0);
        release = node.GetTranslation();
    }
    COORD3 target = description.mTarget;
    if (logic->mKind == BOSS_TOSS_KIND && logic->mState == FAN_THROW_STATE)
        target = FanTarget(release, target, description.mFanIndex);

    COORD3 velocity(0.0f, 0.0f, 0.0f);
    // ComputeThrowAngle fills velocity when it finds an arc. Without a wanted arc, or when the
    // solver finds none, the throw goes straight along the described pitch, so a target out of
    // reach still produces a throw.
    if (!description.mArc || !ComputeThrowAngle(release, description.mPitch, target, &velocity)) {
        const COORD3 toTarget = target - actor->GetPosition();
        // The fallback heading is measured from the actor's position, not from the release point.
        // The direction has unit length: heading 0 and pitch 0 give (0, 0, 1).
        const float heading = std::atan2(toTarget.x, toTarget.z);
        const float c = std::cos(description.mPitch);
        const COORD3 direction(std::sin(heading) * c, std::sin(description.mPitch), std::cos(heading) * c);
        const float speed = description.mFixedSpeed ? description.mSpeed : mThrowForce;
        const float distance = std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
        // A speed of zero or less is replaced by the distance to the target, so a boss 6 units
        // away throws at speed 6 and the prop does not drop where it is.
        velocity = direction * (speed > 0.0f ? speed : distance);
    }
    const COORD3 spin = description.mSpin ? description.mSpinVector : COORD3(0.0f, 0.0f, 0.0f);
    // Props not meant to be aimed fly a little to the side, as the bosses were tuned on.
    const bool aimed = false;  // the item's aimed mark comes with the weapon items (combat and weapons)
    if (!aimed) {
        const float c = std::cos(NOT_AIMED_TURN);
        const float s = std::sin(NOT_AIMED_TURN);
        // Turns the velocity about the vertical axis, adding NOT_AIMED_TURN to its heading: (0, 0,
        // 1) becomes (s, 0, c). Speed and climb stay the same, and both parts are computed from
        // the old x and z before the assignment.
        velocity = COORD3(velocity.x * c + velocity.z * s, velocity.y, velocity.z * c - velocity.x * s);
    }
    if (description.mSetExtraFlag && prop->mTransform != nullptr) prop->mTransform->mFlag |= PROP_FLAG_EXTRA;
    // Position and rotation go first because SendThrown copies them from the prop's transform into
    // the event.
    prop->SetPosition(release);
    prop->SetRotation(description.mRotation);
    MarkThrownByBoss(actor, prop);
    SendThrown(actor, prop, velocity, spin);
    prop->RemoveFromPhysicsWorld();
}

// ---- cBossLocomotionEvent ----

void cBossLocomotionEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("AnimationIndex", ANIM_PROPERTY_INT, &mAnimationIndex);
}

void cBossLocomotionEvent::OnActorGainFocus(cGameActor* actor) const {
    // Only stores the index for the boss logic to read; a later event overwrites it, and losing
    // focus does not reset it.
    if (cBossLogic* logic = DrivenLogic(actor)) logic->mLocomotionIndex = mAnimationIndex;
}

// ---- cStartChargeEvent ----

void cStartChargeEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    // Empty hands give a null prop, which WeaponPartOf answers with null, so this one test rejects
    // both no prop and a prop that is no weapon.
    if (WeaponPartOf(held) == nullptr) return;
    if (cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor)))
        ai->GetHandlerServices().ThrowPropFromActor(actor, held, -1.0f);
}

// ---- cCustomDeviantEvent ----

void cCustomDeviantEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("FallDown", ANIM_PROPERTY_BOOL, &mFallDown);
    RegisterAnimProperty("GetUp", ANIM_PROPERTY_BOOL, &mGetUp);
    RegisterAnimProperty("LineUp", ANIM_PROPERTY_BOOL, &mLineUp);
    RegisterAnimProperty("EngageAnimPartner", ANIM_PROPERTY_BOOL, &mEngageAnimPartner);
    RegisterAnimProperty("ClearAnimPartner", ANIM_PROPERTY_BOOL, &mClearAnimPartner);
}

void cCustomDeviantEvent::OnActorGainFocus(cGameActor* actor) const {
    cBossLogic* logic = DrivenLogic(actor);
    if (logic == nullptr) return;
    // When both marks are set on one event, GetUp is applied last and the boss ends up not fallen.
    if (mFallDown) logic->mFallen = true;
    if (mGetUp) logic->mFallen = false;
    if (mLineUp) StoreLineUpTarget(actor, *logic);
    // Clearing comes before engaging, so an event that carries both drops the old partner first
    // and ends with the new one.
    if (mClearAnimPartner) BossUtilClearAnimPartner(actor, actor->GetStatusInfo().mAnimPartner.Get());
    if (mEngageAnimPartner) {
        // The partner is the boss actor in slot 1 of the partner battle. If the battle or that
        // actor is absent, the present partner setting stays as it is.
        cBattleInterface* battle = BattleOf(actor, PARTNER_BATTLE);
        if (cGameActor* partner = battle != nullptr ? battle->GetBossActor(1) : nullptr)
            BossUtilSetAnimPartner(actor, partner, 1, NO_STATE);
    }
}

void cCustomDeviantEvent::OnActorUpdate(cGameActor* actor) const {
    cBossLogic* logic = DrivenLogic(actor);
    if (logic == nullptr || !mLineUp) return;
    const cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    // While the main controller blends, the boss is left where it is. The line-up loses nothing by
    // waiting, since the next run takes its progress from the animation time.
    if (main != nullptr && main->IsBlending()) return;
    RunLineUp(actor, *logic, mTime, mDuration);
}

// ---- cCustomVodevidaEvent ----

void cCustomVodevidaEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("Draw", ANIM_PROPERTY_BOOL, &mDraw);
    RegisterAnimProperty("Holster", ANIM_PROPERTY_BOOL, &mHolster);
    RegisterAnimProperty("KickProp", ANIM_PROPERTY_BOOL, &mKickProp);
    RegisterAnimProperty("DrawOnRoll", ANIM_PROPERTY_BOOL, &mDrawOnRoll);
    RegisterAnimProperty("JumpWarp", ANIM_PROPERTY_BOOL, &mJumpWarp);
    RegisterAnimProperty("ClearAnimPartner", ANIM_PROPERTY_BOOL, &mClearAnimPartner);
    RegisterAnimProperty("ShowFlare", ANIM_PROPERTY_BOOL, &mShowFlare);
    RegisterAnimProperty("ThrowFlare", ANIM_PROPERTY_BOOL, &mThrowFlare);
    RegisterAnimProperty("FallDown", ANIM_PROPERTY_BOOL, &mFallDown);
    RegisterAnimProperty("GetUp", ANIM_PROPERTY_BOOL, &mGetUp);
}

void cCustomVodevidaEvent::OnActorGainFocus(cGameActor* actor) const {
    cBossLogic* logic = DrivenLogic(actor);
    // Two gates: the machine must drive the boss and must also be the host or offline. The fallen
    // marks at the end of this method are behind both as well.
    if (logic == nullptr || !IsHostOrOffline()) return;
    cBattleInterface* battle = BattleOf(actor, BATTLE);
    if (mDraw) SendAttach(actor, GetPartnerActor(battle, 1), ATTACH_DRAW);
    // One event serves both outcomes of the roll: the logic's mRollDraw picks whether partner 1 is
    // drawn or holstered.
    if (mDrawOnRoll) SendAttach(actor, GetPartnerActor(battle, 1), logic->mRollDraw ? ATTACH_DRAW : ATTACH_HOLSTER);
    if (mHolster) SendAttach(actor, GetPartnerActor(battle, 1), ATTACH_HOLSTER);
    if (mKickProp && logic->mKickPropId != cBossLogic::NO_PROP) {
        cDynamicProp* prop = PropByInstanceId(actor, logic->mKickPropId);
        if (prop == nullptr) {
            logic->mKickPropId = cBossLogic::NO_PROP;
        } else if (prop->GetParentAsActor() == nullptr) {
            const float h = actor->GetHeading();
            // Sine and cosine of 45 degrees. The kick goes forward and up in equal parts and the
            // direction has length one, so at heading 0 a magnitude of 10 gives about (0, 7.07,
            // 7.07).
            const float unit = 0.70710678f;
            const COORD3 velocity =
                COORD3(unit * std::sin(h), unit, unit * std::cos(h)) * gBossEventTuning.mKickMagnitude;
            MarkThrownByBoss(actor, prop);
            SendThrown(actor, prop, velocity, COORD3(0.0f, 0.0f, 0.0f));
            logic->mKickPropId = cBossLogic::NO_PROP;
        }
    }
    if (mJumpWarp) {
        logic->mJumpWarp = true;
        // The start is taken once and then kept until the mark is cleared. A second event during
        // the same jump would otherwise restart the path from a point halfway along it.
        if (!logic->mWarpStartSet) {
            logic->mWarpStart = actor->GetPosition();
            logic->mWarpStartSet = true;
        }
    }
    if (mClearAnimPartner) BossUtilClearAnimPartner(actor, actor->GetStatusInfo().mAnimPartner.Get());
    if (mShowFlare) SendPropAction(actor, GetPartnerActor(battle, 2), 6);
    if (mThrowFlare && logic->mFlareId != cBossLogic::NO_PROP) {
        cDynamicProp* flare = PropByInstanceId(actor, logic->mFlareId);
        cDynamicProp* holder = GetPartnerActor(battle, 2);
        COORD3 velocity(0.0f, 0.0f, 0.0f);
        // Everything that changes the flare or its holder waits on this test. With a prop missing
        // or no arc to the target, the flare stays as it was and nothing is sent.
        if (flare != nullptr && holder != nullptr &&
            ComputeThrowAngle(PropPosition(holder), gBossEventTuning.mFlarePitchDegrees * RADIANS_PER_DEGREE,
                              logic->mFlareTarget, &velocity)) {
            if (cPlayerWeapon* weapon = WeaponPartOf(flare)) weapon->mWeaponValue = FLARE_WEAPON_VALUE;
            // The flare takes over the holder's position and rotation before SendThrown records
            // them, so it starts from the point the arc was solved for.
            flare->SetPosition(PropPosition(holder));
            if (holder->mTransform != nullptr) flare->SetRotation(holder->mTransform->mRotation);
            MarkThrownByBoss(actor, flare);
            SendPropAction(actor, holder, 7);
            const float h = actor->GetHeading();
            const COORD3& w = gBossEventTuning.mFlareAngularVelocity;
            // The tuned spin is given relative to the boss and is turned by its heading into world
            // axes: at a heading of 90 degrees a spin of (1, 0, 0) becomes (0, 0, -1).
            const COORD3 spin(w.x * std::cos(h) + w.z * std::sin(h), w.y, w.z * std::cos(h) - w.x * std::sin(h));
            SendThrown(actor, flare, velocity, spin);
            flare->RemoveFromPhysicsWorld();
        }
    }
    if (mFallDown) logic->mFallen = true;
    if (mGetUp) logic->mFallen = false;
}

void cCustomVodevidaEvent::OnActorUpdate(cGameActor* actor) const {
    cBossLogic* logic = DrivenLogic(actor);
    if (logic == nullptr || !mJumpWarp || !IsHostOrOffline()) return;
    float t = 0.0f;
    float length = 0.0f;
    if (!MainWorkspaceTime(actor, &t, &length)) return;
    // A window or layer of no length lands the warp at once.
    float d = 1.0f;
    if (length > 0.0f && mDuration > 0.0f) {
        const float start = mTime / length;
        // The share of the window that has passed, held at 1 after its end. With length 2, mTime
        // 0.5 and mDuration 1 the window is 0.25 to 0.75, so a time of 0.5 puts the boss halfway.
        d = std::fmin((t - start) / ((mTime + mDuration) / length - start), 1.0f);
        if (!std::isfinite(d)) d = 1.0f;
    }
    actor->SetPosition(logic->mWarpStart + (logic->mWarpEnd - logic->mWarpStart) * d);
    // The heading is not blended like the position: the boss faces the warp heading from the first
    // update of the window.
    actor->SetHeading(logic->mWarpHeading);
}

// ---- cCustomMascotEvent ----

void cCustomMascotEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("MurderBall", ANIM_PROPERTY_BOOL, &mMurderBall);
    RegisterAnimProperty("FallDown", ANIM_PROPERTY_BOOL, &mFallDown);
    RegisterAnimProperty("GetUp", ANIM_PROPERTY_BOOL, &mGetUp);
    RegisterAnimProperty("SwitchToHat", ANIM_PROPERTY_BOOL, &mSwitchToHat);
    RegisterAnimProperty("SwitchToFlamethrower", ANIM_PROPERTY_BOOL, &mSwitchToFlamethrower);
    RegisterAnimProperty("SwitchToMurderball", ANIM_PROPERTY_BOOL, &mSwitchToMurderball);
    RegisterAnimProperty("WarpTurn", ANIM_PROPERTY_BOOL, &mWarpTurn);
    RegisterAnimProperty("StartSprayRight", ANIM_PROPERTY_BOOL, &mStartSprayRight);
    RegisterAnimProperty("StartSprayLeft", ANIM_PROPERTY_BOOL, &mStartSprayLeft);
    RegisterAnimProperty("EndSprayRight", ANIM_PROPERTY_BOOL, &mEndSprayRight);
    RegisterAnimProperty("EndSprayLeft", ANIM_PROPERTY_BOOL, &mEndSprayLeft);
    RegisterAnimProperty("StartManualEffectRight", ANIM_PROPERTY_BOOL, &mStartManualEffectRight);
    RegisterAnimProperty("StartManualEffectLeft", ANIM_PROPERTY_BOOL, &mStartManualEffectLeft);
    RegisterAnimProperty("EndManualEffectRight", ANIM_PROPERTY_BOOL, &mEndManualEffectRight);
    RegisterAnimProperty("EndManualEffectLeft", ANIM_PROPERTY_BOOL, &mEndManualEffectLeft);
    RegisterAnimProperty("LineUp", ANIM_PROPERTY_BOOL, &mLineUp);
    RegisterAnimProperty("SpawnToy", ANIM_PROPERTY_BOOL, &mSpawnToy);
    RegisterAnimProperty("MurderBallSpeedMultiplier", ANIM_PROPERTY_FLOAT, &mMurderBallSpeedMultiplier);
    RegisterAnimProperty("MurderBallPitchDeltaDegrees", ANIM_PROPERTY_FLOAT, &mMurderBallPitchDeltaDegrees);
    RegisterAnimProperty("MurderBallHeadingDeltaMetres", ANIM_PROPERTY_FLOAT, &mMurderBallHeadingDeltaMetres);
}

// The share of the turn that one update makes, with mDuration in seconds: 90 degrees over half a
// second is 15 updates of 6 degrees. A window without a length returns the whole turn, so the boss
// gets there in one update.
float cCustomMascotEvent::WarpTurnStep(float totalTurn) const {
    if (!(mDuration > 0.0f)) return totalTurn;
    return WrapAngle(totalTurn) / mDuration * FRAME_SECONDS;
}

namespace {

// The creation names the item definition, as any spawn request does: without one no machine can make
// the prop, so an item the data does not define is logged and nothing is sent.
void CreateAndThrow(cGameActor* boss, const char* name, const COORD3& position, const COORD3& velocity,
                    const COORD3& spin) {
    cItemManager* items = cItemManager::Instance();
    cBaseItem* item = items != nullptr ? static_cast<cBaseItem*>(items->FindByName(name, nullptr)) : nullptr;
    // Covers a missing item manager as well as an unknown name, since both leave item null.
    if (item == nullptr) {
        dbLog("[BOSS] The mascot's throw of \"%s\" is dropped: no item of that name\n", name);
        return;
    }
    cCreateAndThrowPropBroadcastEvent create;
    create.mActor = boss;
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(boss));
    // Without an environment manager the request keeps its default instance id; the event is still
    // sent.
    if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
        create.mRequest.mParams.mInstanceId = environment->NewPropInstanceId();
    create.mRequest.mParams.mItemDefinition = item;
    create.mRequest.mParams.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
    create.mRequest.mParams.mName = cStringName(name);
    create.mRequest.mParams.mPosition = position;
    // Despite the field's name this is the full velocity, speed included, not a unit vector.
    create.mDirection = velocity;
    create.mSpin = spin;
    animevents::SendFromActor(boss, create, __FILE__, __LINE__);
}

// Aims from the launcher's muzzle node at the stored target, shifts the aim sideways by a
// distance, raises it by an angle, then scales it to the tuned speed. The order matters: the pitch
// is worked out from the aim already shifted.
void FirePaintBall(cGameActor* boss, const cBossLogic& logic, cBattleInterface* battle, const cCustomMascotEvent& event) {
    cDynamicProp* launcher = GetPartnerActor(battle, 3);
    if (launcher == nullptr) return;
    const MATRIX44 node = launcher->GetNodeModelMatrix(cCustomMascotEvent::PAINT_BALL_NODE);
    // The node matrix is relative to the launcher's model, so its translation has to pass through
    // the launcher's world matrix to become a world position.
    const COORD3 position = launcher->GetWorldMatrix().TransformPoint(node.GetTranslation());
    COORD3 aim = logic.mTargetPosition - position;
    const float flat = std::sqrt(aim.x * aim.x + aim.z * aim.z);
    // A target straight above or below has no sideways direction; skipping the shift avoids a
    // division by zero. For an aim along +z the side is (-1, 0, 0), so a positive delta moves the
    // shot towards -x.
    if (flat > 0.0f) {
        // Sideways: perpendicular to the aim in the horizontal plane, both parts from the aim as it was.
        const COORD3 side(-aim.z / flat, 0.0f, aim.x / flat);
        aim.x += side.x * event.mMurderBallHeadingDeltaMetres;
        aim.z += side.z * event.mMurderBallHeadingDeltaMetres;
    }
    const float heading = std::atan2(aim.x, aim.z);
    const float pitch = std::atan2(aim.y, std::sqrt(aim.x * aim.x + aim.z * aim.z)) +
                        event.mMurderBallPitchDeltaDegrees * RADIANS_PER_DEGREE;
    const float speed = event.mMurderBallSpeedMultiplier * gBossEventTuning.mPaintBallSpeed;
    // The three parts form a unit direction times speed, so the multiplier alone changes how fast
    // the ball flies and the two deltas change only where it goes.
    const COORD3 velocity(std::sin(heading) * std::cos(pitch) * speed, std::sin(pitch) * speed,
                          std::cos(heading) * std::cos(pitch) * speed);
    CreateAndThrow(boss, "MascotPaintBall", position, velocity, COORD3(0.0f, 0.0f, 0.0f));
}

void RestartOrClear(cDynamicProp* prop, bool restart) {
    if (prop == nullptr) return;
    if (restart)
        prop->RestartKeyedTimer(1);
    else
        prop->ClearKeyedTimer(1);
}

// A missing prop counts as not spraying, so the end branches of RunSprays pass over it without a
// test of their own.
bool ShowsSpray(const cDynamicProp* prop) { return prop != nullptr && prop->IsCode5EffectRunning(); }

}  // namespace

void cCustomMascotEvent::AttachProps(cGameActor* boss) {
    // Being the driving machine is not enough: this must also be the first active battle, so props
    // of a battle that is not running are left alone.
    if (DrivenLogic(boss) == nullptr || !IsActiveBattle(boss, BATTLE)) return;
    cBattleInterface* battle = BattleOf(boss, BATTLE);
    SendAttach(boss, GetPartnerActor(battle, 2), ATTACH_STOWED);
    SendAttach(boss, GetPartnerActor(battle, 3), ATTACH_STOWED);
    SendAttach(boss, GetPartnerActor(battle, 0), ATTACH_ARMS);
    SendAttach(boss, GetPartnerActor(battle, 1), ATTACH_ARMS);
}

// Called at the window's start and again on every update. Comparing the wanted state with the
// running effect keeps it from sending a start to a spray that already runs, or an end to one that
// has stopped.
void cCustomMascotEvent::RunSprays(cGameActor* boss, cBattleInterface* battle) const {
    cDynamicProp* left = GetPartnerActor(battle, 0);
    cDynamicProp* right = GetPartnerActor(battle, 1);
    if (mStartSprayLeft && left != nullptr && !ShowsSpray(left)) SendPropAction(boss, left, 2);
    if (mStartSprayRight && right != nullptr && !ShowsSpray(right)) SendPropAction(boss, right, 2);
    if (mEndSprayLeft && ShowsSpray(left)) SendPropAction(boss, left, 3);
    if (mEndSprayRight && ShowsSpray(right)) SendPropAction(boss, right, 3);
}

void cCustomMascotEvent::OnActorGainFocus(cGameActor* actor) const {
    cBossLogic* logic = DrivenLogic(actor);
    if (logic == nullptr || !IsActiveBattle(actor, BATTLE)) return;
    cBattleInterface* battle = BattleOf(actor, BATTLE);
    const bool host = IsHostOrOffline();
    // FirePaintBall runs on gaining focus and not on update, so one event fires one ball however
    // long its window is. The tuning switch can turn the balls off altogether.
    if (mMurderBall && host && gBossEventTuning.mPaintBallsOn) FirePaintBall(actor, *logic, battle, *this);
    if (mFallDown) logic->mFallen = true;
    if (mGetUp) logic->mFallen = false;
    if (mSwitchToFlamethrower) {
        SendAttach(actor, GetPartnerActor(battle, 2), ATTACH_OFF);
        SendAttach(actor, GetPartnerActor(battle, 3), ATTACH_OFF);
        SendAttach(actor, GetPartnerActor(battle, 0), ATTACH_ON);
        SendAttach(actor, GetPartnerActor(battle, 1), ATTACH_ON);
    }
    // Each switch addresses all four partner slots and sends the detaching messages before the
    // attaching ones. Here slots 2 and 0 end up on; the flamethrower switch leaves 0 and 1 on, the
    // murderball switch only 3.
    if (mSwitchToHat && host) {
        SendAttach(actor, GetPartnerActor(battle, 1), ATTACH_OFF);
        SendAttach(actor, GetPartnerActor(battle, 3), ATTACH_OFF);
        SendAttach(actor, GetPartnerActor(battle, 2), ATTACH_ON);
        SendAttach(actor, GetPartnerActor(battle, 0), ATTACH_ON);
    }
    if (mSwitchToMurderball && host) {
        SendAttach(actor, GetPartnerActor(battle, 1), ATTACH_OFF);
        SendAttach(actor, GetPartnerActor(battle, 0), ATTACH_OFF);
        SendAttach(actor, GetPartnerActor(battle, 2), ATTACH_OFF);
        SendAttach(actor, GetPartnerActor(battle, 3), ATTACH_ON);
    }
    if (host) {
        RunSprays(actor, battle);
        if (mStartManualEffectLeft) RestartOrClear(GetPartnerActor(battle, 0), true);
        if (mStartManualEffectRight) RestartOrClear(GetPartnerActor(battle, 1), true);
        if (mEndManualEffectRight) RestartOrClear(GetPartnerActor(battle, 0), false);
        if (mEndManualEffectLeft) RestartOrClear(GetPartnerActor(battle, 1), false);
    }
    if (mLineUp) StoreLineUpTarget(actor, *logic);
    if (mSpawnToy && host) {
        // Every third call, counting from the first, drops a toy; the two toys take turns.
        if (logic->mToyCalls % 3 == 0) {
            const float h = actor->GetHeading();
            const float c = std::cos(0.7853982f);
            // Thrown forward and up at 45 degrees with speed 5: at heading 0 that is about (0,
            // 3.54, 3.54).
            const COORD3 velocity = COORD3(std::sin(h) * c, std::sin(0.7853982f), std::cos(h) * c) * 5.0f;
            CreateAndThrow(actor, "DroppedToy", actor->GetPosition(), velocity, COORD3(1.0f, 1.0f, 1.0f));
            logic->mNextToy = 1 - logic->mNextToy;
        }
        // Counted outside the test, so calls that drop nothing still move the count along. Inside
        // it the count would stop at 1 and no second toy would follow.
        ++logic->mToyCalls;
    }
}

void cCustomMascotEvent::OnActorUpdate(cGameActor* actor) const {
    cBossLogic* logic = DrivenLogic(actor);
    if (logic == nullptr || !IsActiveBattle(actor, BATTLE)) return;
    cBattleInterface* battle = BattleOf(actor, BATTLE);
    const bool host = IsHostOrOffline();
    if (mWarpTurn) {
        logic->mWarpTurn = true;
        // The step comes from the whole turn between the stored headings, which keeps the turn
        // rate even. Only the remaining angle is measured from where the boss faces now.
        const float total = AngleDifference(logic->mWarpTargetHeading, logic->mWarpStartHeading);
        const float step = WarpTurnStep(total);
        const float remaining = AngleDifference(logic->mWarpTargetHeading, actor->GetHeading());
        // Once the rest of the turn is no larger than a step, the heading is set to the target
        // exactly. The boss therefore neither overshoots nor swings around the target, and further
        // updates hold it there.
        if (std::fabs(remaining) <= std::fabs(step))
            actor->SetHeading(logic->mWarpTargetHeading);
        else
            actor->SetHeading(actor->GetHeading() + step);
    }
    if (mLineUp) RunLineUp(actor, *logic, mTime, mDuration);
    // The turn and the line-up above run wherever the boss is driven; the prop effects below are
    // sent by the host or an offline game only.
    if (!host) return;
    RunSprays(actor, battle);
    if (mStartManualEffectLeft) SendPropAction(actor, GetPartnerActor(battle, 0), 4);
    if (mStartManualEffectRight) SendPropAction(actor, GetPartnerActor(battle, 1), 4);
    if (mEndManualEffectRight) SendPropAction(actor, GetPartnerActor(battle, 0), 5);
    if (mEndManualEffectLeft) SendPropAction(actor, GetPartnerActor(battle, 1), 5);
}

// ---- cHatTrickButtonPressEvent ----

void cHatTrickButtonPressEvent::OnActorUpdate(cGameActor* actor) const {
    // The actor is tested here because this method does not go through DrivenLogic, and it runs
    // for actors that are no bosses.
    if (actor == nullptr) return;
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr) return;
    // The components' interaction target comes with the player interface (player character).
    const int32_t kind = minigames->GetCurrentMiniGame();
    // The press is reported on every update of the window, not once, and only while one of these
    // two minigames is the current one.
    if (kind == cMiniGameManager::MINIGAME_BUTTONS) minigames->OnAnimButtonPress(kind, actor, nullptr);
    if (kind == cMiniGameManager::MINIGAME_MOOSEHEAD) minigames->OnAnimButtonPress(kind, actor, nullptr);
}

void cHatTrickButtonPressEvent::OnActorGainFocus(cGameActor* actor) const {
    // Done as the window opens, on the local actor only, before the updates start to report
    // presses.
    if (animevents::IsLocalActor(actor)) actor->GetStatusInfo().mHandMove.mButtonTimer = -1.0f;
}
