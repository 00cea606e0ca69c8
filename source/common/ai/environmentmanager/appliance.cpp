// The appliance game object and its treadmill.
#include "source/common/ai/environmentmanager/appliance.h"

#include <cmath>
#include <cstdio>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

cApplianceServices gDefaultServices;
// Calls in this file go through this pointer without a null test, so it has to point at some
// services object at all times; the setter below keeps that rule.
cApplianceServices* gServices = &gDefaultServices;

constexpr int32_t NUM_PLAYERS = 4;
constexpr int32_t SOUND_NAME_LENGTH = 64;
constexpr float FULL_SPEED_ROUNDING = 1e-4f;

}  // namespace

void SetApplianceServices(cApplianceServices* services) {
    // Null puts the neutral defaults back. The pointer is only borrowed, so an installed object
    // must outlive its use here or be replaced first.
    gServices = services != nullptr ? services : &gDefaultServices;
}
cApplianceServices& GetApplianceServices() { return *gServices; }

COORD3 cApplianceServices::GetActorPosition(const cGameActor& actor) { return actor.GetPosition(); }

void* cApplianceServices::FindBeltEntry(cDynamicProp& appliance) {
    const cTransModel* instance = appliance.mModelInstance;
    // A prop without a model instance counts as zero entries, so the loop is skipped and the
    // answer is null.
    const int32_t count = instance != nullptr ? instance->GetNumAnimatedEntries() : 0;
    for (int32_t i = 0; i < count; ++i) {
        tTextureSlot* entry = instance->GetAnimatedEntry(i);
        // A missing entry is given kind 0, which lets the one test below skip it together with the
        // kinds that are not wanted.
        const uint32_t kind = entry != nullptr ? cModel::GetAnimatedEntryKind(*entry) : 0;
        if (kind != 0 && kind != 3) return entry;
    }
    return nullptr;
}

void cApplianceServices::SetEntryRate(void* entry, float rate) {
    if (entry != nullptr) cModel::SetAnimatedEntryRate(*static_cast<tTextureSlot*>(entry), rate);
}

cAppliance::cAppliance(cDynamicProp* owner) : cSingleSlotObject(owner, TYPE_ID) { SetDefaults(); }

void cAppliance::Reset() {
    mOwnerProp->ResetState();
    SetDefaults();
}

void cAppliance::SetDefaults() {
    // Going back to unknown makes the next UpdateTreadmill work out the kind and look for the belt
    // entry again, which also replaces the pointer cleared below.
    mKind = KIND_UNKNOWN;
    mBeltSpeed = 0.0f;
    mStopped = false;
    mIdleTime = 0.0f;
    mFullSpeedTime = 0.0f;
    mAwarded = false;
    mBeltEntry = nullptr;
    mLastClock = 0.0f;
    mBeltPhase = 0.0f;
    mMotorSound = -1;
    mStepDelay = STEP_DELAY;
    mBeltKey = 0;
}

void cAppliance::Update(float seconds) {
    mOwnerProp->Update(seconds);
    UpdateTreadmill(seconds);
}

int32_t cAppliance::WorkOutKind() const {
    const cApplianceItem* item = mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cApplianceItem>() : nullptr;
    // Unknown means "ask again": UpdateTreadmill repeats the question each update until both the
    // model and an appliance item are there.
    if (mOwnerProp->mModelInstance == nullptr || item == nullptr) return KIND_UNKNOWN;
    return item->mPropType == TREADMILL_TYPE ? KIND_TREADMILL : KIND_OTHER;
}

void cAppliance::FindBelt() {
    mBeltEntry = gServices->FindBeltEntry(*mOwnerProp);
    if (mBeltEntry != nullptr) gServices->SetEntryRate(mBeltEntry, BELT_RATE);
}

void cAppliance::UpdateTreadmill(float seconds) {
    // KIND_OTHER is final until the defaults are set again, but a treadmill is checked every
    // update. If its model goes away it falls back to unknown, and when the model returns the
    // set-up below runs again with a fresh belt entry.
    if (mKind == KIND_UNKNOWN || mKind == KIND_TREADMILL) {
        const bool unknown = mKind == KIND_UNKNOWN;
        mKind = WorkOutKind();
        if (unknown) {
            if (mKind == KIND_TREADMILL) {
                FindBelt();
                mStopped = true;
                mFullSpeedTime = 0.0f;
                mBeltSpeed = 0.0f;
            }
            mStepDelay = STEP_DELAY;
        }
    }
    if (mKind != KIND_TREADMILL) return;
    // Runners come before the countdown, because a step refills mIdleTime. With updates of 1/30 s,
    // one step of 0.85 s holds off the slowing for 25 updates, its own included, and the 26th
    // starts it.
    CheckRunners();
    mIdleTime -= seconds;
    if (mIdleTime <= 0.0f) {
        mIdleTime = 0.0f;
        mStopped = true;
    }
    if (mStopped) {
        SlowDown();
    } else if (!mAwarded && mBeltSpeed >= FULL_SPEED) {
        // SlowDown clears this time, so the ten seconds must come in one stretch; gaps between
        // steps shorter than IDLE_SECONDS do not break it.
        mFullSpeedTime += seconds;
        if (mFullSpeedTime >= AWARD_SECONDS) {
            // Spent whether or not this machine's player is on the belt to get it.
            cGameActor* local = gServices->GetLocalPlayer(*mOwnerProp);
            if (local != nullptr && gServices->IsRunning(*local) && IsOnBelt(local))
                gServices->AwardTreadmill(*mOwnerProp);
            mAwarded = true;
        }
    }
    mOwnerProp->SetPhysicsPartVelocity(mBeltKey, COORD3(0.0f, 0.0f, mBeltSpeed));
}

void cAppliance::CheckRunners() {
    cGameActor* runner = nullptr;
    // The search ends at the first running player on the belt, so two runners give one step per
    // update and do not speed the belt up twice.
    for (int32_t player = 0; player < NUM_PLAYERS && runner == nullptr; ++player) {
        cGameActor* actor = gServices->GetPlayerActor(*mOwnerProp, player);
        if (actor != nullptr && gServices->IsRunning(*actor) && IsOnBelt(actor)) runner = actor;
    }
    if (runner == nullptr) return;
    const int32_t foot = gServices->GetFootContact(*runner);
    // The speed is still the one from before this update's step, so the steps spent on the start
    // delay make no footstep sound.
    if (foot != 0 && mBeltSpeed > 0.0f) {
        char name[SOUND_NAME_LENGTH];
        const char* surface = gServices->GetFootstepSurface(*mOwnerProp);
        std::snprintf(name, sizeof(name), foot == 1 || foot == 3 ? "Ftsp%sFeetLeft" : "Ftsp%sFeetRight",
                      surface != nullptr ? surface : "");
        gServices->PlaySound(*mOwnerProp, name);
    }
    Step();
}

void cAppliance::Step() {
    mStopped = false;
    mIdleTime = IDLE_SECONDS;
    // From rest, seven steps only use up the delay. The eighth gives 0.05 and the thirty-seventh
    // reaches 1.5.
    if (mStepDelay > 0) {
        --mStepDelay;
        return;
    }
    // Thirty steps of 0.05 sum to a hair below 1.5 in floats: the belt is full on the thirtieth.
    mBeltSpeed += SPEED_STEP;
    if (mBeltSpeed > FULL_SPEED - FULL_SPEED_ROUNDING) mBeltSpeed = FULL_SPEED;
    // While no sound plays the handle stays -1 and each step tries again; once there is a handle,
    // no second motor sound is started.
    if (mMotorSound == -1) {
        char name[SOUND_NAME_LENGTH];
        const char* prefix = gServices->GetSoundPrefix(*mOwnerProp);
        std::snprintf(name, sizeof(name), "%sADSR", prefix != nullptr ? prefix : "");
        mMotorSound = gServices->PlaySound(*mOwnerProp, name);
    }
}

void cAppliance::SlowDown() {
    mStopped = true;
    mFullSpeedTime = 0.0f;
    // The loss is per update, not per second, just as the gain is per step.
    mBeltSpeed -= SPEED_STEP;
    if (mBeltSpeed < 0.0f) {
        mBeltSpeed = 0.0f;
        // The start delay comes back only once the speed has dropped below zero, so a runner who
        // returns to a belt still moving speeds it up at once.
        mStepDelay = STEP_DELAY;
    }
    // The motor goes quiet on the first slowing update, while the belt may still be turning.
    if (mMotorSound != -1) {
        gServices->StopSound(mMotorSound);
        mMotorSound = -1;
    }
}

bool cAppliance::IsOnBelt(const cGameActor* actor) const {
    // Parts 0 and 3 are read below, hence the minimum of four.
    if (actor == nullptr || mOwnerProp->mTransform == nullptr || mOwnerProp->mNumPhysicsObjects < MIN_BELT_PARTS)
        return false;
    const cPhysicsObject* base = mOwnerProp->GetPhysicsObjectAt(0);
    const cPhysicsObject* rail = mOwnerProp->GetPhysicsObjectAt(3);
    if (base == nullptr || rail == nullptr) return false;
    float box[6];
    float railBox[6];
    base->GetAabb(box, BOX_TOLERANCE);
    rail->GetAabb(railBox, BOX_TOLERANCE);
    const COORD3 p = gServices->GetActorPosition(*actor);
    const COORD3& owner = mOwnerProp->mTransform->mPosition;
    if (!(box[0] < p.x && p.x < box[3] && box[2] < p.z && p.z < box[5])) return false;
    // The actor must be near the middle: with a box 1.0 wide in x, at most 0.3 to either side of
    // the prop's position. The same share applies in z.
    if (!(std::fabs(owner.x - p.x) < ON_BELT_TOLERANCE * (box[3] - box[0]))) return false;
    if (!(std::fabs(owner.z - p.z) < ON_BELT_TOLERANCE * (box[5] - box[2]))) return false;
    // The upper limit lies halfway between the tops of the two boxes: tops at 0.2 and 1.2 accept
    // heights below 0.7.
    return p.y >= box[1] && p.y < (box[4] + railBox[4]) * 0.5f;
}

float cAppliance::GetAnimationClock(float clockSeconds) const {
    if (mKind != KIND_TREADMILL) return clockSeconds;
    // Only the time since the last query is scaled by the speed, so a speed change never makes the
    // belt jump, and a second query at the same clock adds nothing.
    float phase = mBeltPhase + (clockSeconds - mLastClock) * mBeltSpeed;
    // Phase 59 after 2 s at speed 1.5 becomes 62, and the wrap leaves 2.
    phase -= PHASE_WRAP * std::trunc(phase / PHASE_WRAP);
    mBeltPhase = phase;
    mLastClock = clockSeconds;
    return mBeltPhase;
}
