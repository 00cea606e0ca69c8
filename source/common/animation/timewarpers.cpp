// The time warpers: each scales or replaces the step a workspace's time took this frame, after the
// advance and before the controller wraps or clamps the time.
#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Slows, speeds up, holds or overrides the normalised time of an animation for one frame. An Apply
// reads its factor or its prop from the actor's status info, checks that the step can be used, and
// writes only mTime, leaving mPreviousTime as the base the step is measured from. The plain
// scalers share ScaleStep, while the partner, hold-frame and wheelbarrow warpers set the time
// directly. The arithmetic that needs no actor sits in free functions that the Apply methods feed.
// A null workspace or actor leaves everything untouched.
constexpr float STEP_EPSILON = 1e-20f;
constexpr uint32_t HOLD_FRAME_EVENT = 0x5e88e092u;
constexpr int32_t GET_ON_ACTOR_STATE = 171;
constexpr int32_t GET_OFF_ACTOR_STATE = 170;
constexpr float MOUNT_TIME = 0.9f;
constexpr int32_t MOUNTING_ASSIST_TYPE = 2;
constexpr int32_t RUN_ACCEL_EXEMPT_BOSS_TYPE = 1;
constexpr float MAX_ROLLABLE_SCALE = 1.5f;
constexpr float MIN_ROLLABLE_SCALE = 0.01f;
constexpr float ROLLABLE_SPEED_CAP = 0.1f;
constexpr float THROW_CHARGE_SECONDS = 7.0f;
constexpr float THROW_IDLE_BASE = 0.65f;

// p = p0 + d x k.
void ScaleStep(cAnimStateWorkspace& workspace, float k) {
    workspace.mTime = workspace.mPreviousTime + (workspace.mTime - workspace.mPreviousTime) * k;
}
bool Advanced(const cAnimStateWorkspace& workspace) { return workspace.mTime > workspace.mPreviousTime; }
// Stricter than Advanced: besides standing and backward steps it also turns away forward steps
// smaller than the epsilon.
bool SteppedAtLeastEpsilon(const cAnimStateWorkspace& workspace) {
    return workspace.mTime - workspace.mPreviousTime >= STEP_EPSILON;
}

// Null when the actor has no scene, so callers must test the result before use.
cAIManager* AIOf(const cGameActor& actor) {
    cScene* scene = actor.GetGameScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

bool IsWeaponAimActive(const cGameActor& actor) {
    const cAIManager* ai = AIOf(actor);
    return ai != nullptr && ai->IsWeaponAimActive();
}

// The item names a held prop's type is compared by.
bool IsItemOf(const cDynamicProp& prop, std::initializer_list<const char*> names) {
    const uint32_t item = prop.GetItemNameHash();
    for (const char* name : names)
        if (item == HashName(name)) return true;
    return false;
}

}  // namespace

// ---- The factors ----

float RollableTimeScale(bool hasRollable, bool airborne, int32_t rollableState, float speedFactor,
                        float horizontalSpeed, float baseSpeed) {
    float k = 1.0f;
    if (hasRollable && airborne) {
        if (rollableState == tWarperRecords::ROLLABLE_FREE_STATE) k = std::max(speedFactor, MIN_ROLLABLE_SCALE);
    } else if (hasRollable) {
        // The smaller of the two divides, as the base speed's name does not suggest.
        k = std::max(horizontalSpeed / std::min(baseSpeed, ROLLABLE_SPEED_CAP), MIN_ROLLABLE_SCALE);
    }
    return std::min(k, MAX_ROLLABLE_SCALE);
}

float WheelBarrowPushTime(float p0, float d, int32_t attachable, int32_t attached, bool looping) {
    // One place or none skips the scaling, as n - 1 would then be zero or less. With four places,
    // one zombie attached gives a factor of 1.0, four give 0.75 and none gives about 1.083.
    if (attachable > 1) {
        const float n = static_cast<float>(attachable), m = static_cast<float>(attached);
        d *= (n - m) * 0.25f / (n - 1.0f) + 0.75f;
    }
    // The test comes down to p0 + 1.5d > 1, so a push that does not loop snaps to its end up to
    // half a step early. With d = 0.1, p0 = 0.9 returns 1.0, while p0 = 0.8 returns 0.9.
    if (p0 + 2.0f * d > 1.0f + 0.5f * d && !looping) return 1.0f;
    return p0 + d;
}

float StackableThrowIdleScale(float chargeTime, float themeBonus) {
    return std::min(chargeTime, THROW_CHARGE_SECONDS) / THROW_CHARGE_SECONDS * (themeBonus + THROW_IDLE_BASE) + 1.0f;
}

// ---- The warpers ----

void cAnimationPartnerTimeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    cGameActor* partner = status.mAnimPartner.Get();
    if (partner == nullptr) return;
    const int32_t partnerState = partner->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    if (status.mAnimPartnerState != cActorStatusInfo::NO_ANIM_STATE && partnerState != status.mAnimPartnerState) return;
    cAnimStateController* partnerMain = partner->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    cAnimStateWorkspace* partnerWorkspace = partnerMain != nullptr ? partnerMain->GetCurrentWorkspace() : nullptr;
    if (partnerWorkspace == nullptr) return;
    // A survivor who mounts or leaves the partner joins the partner's animation late, whatever the rest.
    if (actor->IsSurvivorNPC()) {
        cNPCItem* definition = actor->GetCharacterDefinition();
        const auto* survivor = definition != nullptr
                                   ? static_cast<const cSurvivorItem*>(definition->AnswerQuery(ITEM_QUERY_SURVIVOR))
                                   : nullptr;
        if (survivor != nullptr && survivor->mAssistType == MOUNTING_ASSIST_TYPE) {
            if ((partnerState == GET_ON_ACTOR_STATE || partnerState == GET_OFF_ACTOR_STATE) &&
                partnerWorkspace->mTime < MOUNT_TIME) {
                // Both workspaces are moved, the partner's too, so the pair stays level from 0.9
                // on. Once the partner has reached that time, neither is touched.
                partnerWorkspace->mTime = MOUNT_TIME;
                workspace->mTime = MOUNT_TIME;
            }
            // Leaves even when nothing was moved, so this assist type never reaches the copying
            // below.
            return;
        }
    }
    const cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    if (main != nullptr && main->IsBlending()) return;
    if (!mWarpByFrame) {
        workspace->mTime = partnerWorkspace->mTime;
        return;
    }
    const float frame = partnerWorkspace->GetCurrentFrame();
    const float length = workspace->GetLayerLength(0);
    // Matches by frame when the two animations differ in length: partner frame 30 against a length
    // of 60 gives 0.5. A frame at or past this animation's length leaves the actor's own time, so
    // the quotient stays below 1.
    if (length > frame && length > 0.0f) workspace->mTime = frame / length;
}

// Rejects zero, negative and non-finite speeds because the value becomes a divisor in
// RollableTimeScale. A false return still leaves the usable value 1.0 behind.
bool cRollableTimeWarper::Finish() {
    if (std::isfinite(mBaseSpeed) && mBaseSpeed > 0.0f) return true;
    dbLog("[ANIM] cRollableTimeWarper: BaseSpeed %f refused, 1.0 kept\n", static_cast<double>(mBaseSpeed));
    mBaseSpeed = 1.0f;
    return false;
}

void cRollableTimeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* prop = status.mAttachedRollable.Get();
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    const cRollable* rollable = extension != nullptr ? extension->AsRollable() : nullptr;
    float speed = 0.0f;
    bool airborne = false;
    if (rollable != nullptr) {
        const COORD3 velocity = prop->GetLinearVelocity();
        // Vertical speed is left out, so falling or bouncing does not quicken the animation.
        speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
        airborne = rollable->GetAirTime() > cRollable::AIRBORNE_SECONDS;
    }
    const float k = RollableTimeScale(rollable != nullptr, airborne, status.mWarp.mRollableState,
                                      status.mWarp.mRollableSpeedFactor, speed, mBaseSpeed);
    if (SteppedAtLeastEpsilon(*workspace)) ScaleStep(*workspace, k);
}

// Stops the time at the hold event for as long as mHoldFrame is set and the main controller is not
// blending. The event's time is divided by the length of layer 0, so an event at 30 in a length of
// 60 holds at 0.5.
void cHoldFrameTimeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    const cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    if ((main != nullptr && main->IsBlending()) || !actor->GetStatusInfo().mWarp.mHoldFrame) return;
    const cAnimEvent* hold = workspace->FindEvent(HOLD_FRAME_EVENT);
    const float length = workspace->GetLayerLength(0);
    // Written as a negated comparison so that a NaN length is refused along with zero and negative
    // ones.
    if (hold == nullptr || !(length > 0.0f)) return;
    const float cap = hold->mTime / length;
    if (workspace->mTime >= cap) workspace->mTime = cap;
}

void cRunAccelTimeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    // An actor with an animation partner keeps its step unscaled.
    if (status.mAnimPartner.Get() != nullptr) return;
    if (actor->IsRerodipathNPC()) {
        const cNPCItem* definition = actor->GetCharacterDefinition();
        // Only a definition with this boss type is exempt; an NPC without a definition is still
        // scaled.
        if (definition != nullptr && definition->mBossType == RUN_ACCEL_EXEMPT_BOSS_TYPE) return;
    }
    if (Advanced(*workspace)) ScaleStep(*workspace, status.mWarp.mRunAccelFactor);
}

void cAnimationTimeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    if (Advanced(*workspace)) ScaleStep(*workspace, actor->GetStatusInfo().mWarp.mAnimationSpeedFactor);
}

void cBossRunSpeedTimeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    if (SteppedAtLeastEpsilon(*workspace)) ScaleStep(*workspace, actor->GetStatusInfo().mWarp.mBossRunSpeedFactor);
}

// Draws the factor once on gaining focus and stores it in the actor's status, so Apply uses the
// same pace every frame instead of jittering.
void cDesyncTimeWarper::OnGainFocus(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr) return;
    // A fraction below 1, and the sum kept below the range's end in float.
    const float fraction = static_cast<float>(static_cast<double>(Rand(0)) / (static_cast<double>(RandMax(0)) + 1.0));
    const float factor = MIN_FACTOR + FACTOR_RANGE * fraction;
    actor->GetStatusInfo().mWarp.mDesyncFactor = std::min(factor, std::nextafter(MIN_FACTOR + FACTOR_RANGE, 0.0f));
}

void cDesyncTimeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    if (SteppedAtLeastEpsilon(*workspace)) ScaleStep(*workspace, actor->GetStatusInfo().mWarp.mDesyncFactor);
}

void cThrowIdleTimeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr || !SteppedAtLeastEpsilon(*workspace)) return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const cDynamicProp* prop = status.GetHeldProp();
    // Stays 1 for empty hands or an item in neither list, which leaves the step as it was.
    float k = 1.0f;
    if (prop != nullptr && IsItemOf(*prop, {"BowlingBall", "GolfClub"})) {
        k = status.mWarp.mThrowIdleSpeedFactor;
    } else if (prop != nullptr && IsItemOf(*prop, {"Plates", "Gems", "VinylRecords", "PlayingCards", "CasinoChips",
                                                   "MusicDiscs", "BoxOfNails"})) {
        cScene* scene = actor->GetGameScene();
        const cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
        float charge = input != nullptr ? input->GetChargeTimeA(actor) : 0.0f;
        // The second charge counts only while the weapon aim is active, and the longer of the two
        // wins rather than their sum.
        if (input != nullptr && IsWeaponAimActive(*actor)) charge = std::max(charge, input->GetChargeTimeB(actor));
        const cAIManager* ai = AIOf(*actor);
        const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
        const float bonus = themes != nullptr ? themes->GetThrowingRate() : 0.0f;
        k = StackableThrowIdleScale(charge, bonus);
    }
    ScaleStep(*workspace, k);
}

void cWheelBarrowPushingTimeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cDynamicProp* prop = actor->GetStatusInfo().mAttachedPushable.Get();
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    const cPushable* pushable = extension != nullptr ? extension->AsPushable() : nullptr;
    // Without a pushable, or with time that did not move forward, the controller's time stands.
    if (pushable == nullptr || !Advanced(*workspace)) return;
    int32_t count = 0;
    const tAnimLayerRequest* requests = workspace->GetLayerRequests(&count);
    // Layer 0 alone decides. An empty request list or a missing reference counts as not looping,
    // so the push may then snap to its end.
    const bool looping = count > 0 && requests[0].mAnimRef != nullptr && requests[0].mAnimRef->IsLooping();
    workspace->mTime =
        WheelBarrowPushTime(workspace->mPreviousTime, workspace->mTime - workspace->mPreviousTime,
                            pushable->GetNumZombiesAttachable(), pushable->GetNumZombiesAttached(), looping);
}
