// The zombie lure's two behaviours: drawing owned zombies, and keeping claiming zombies busy.
#include "source/common/ai/environmentmanager/zombielure.h"

#include <cmath>

#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/core/scene.h"

namespace {

cZombieLureServices gDefaultServices;
cZombieLureServices* gServices = &gDefaultServices;
// While this is set, UpdateLure does nothing in every lure that reads it. The lure that takes its
// turn sets it, and nothing but ClearSharedLureFlag resets it, so luring stops for good unless
// that is called again after each turn.
bool gSharedLureFlag = false;

}  // namespace

// Keeps the pointer without taking ownership, so the services must outlive their use here. Null
// puts the do-nothing defaults back, which is why GetZombieLureServices can always return a
// reference.
void SetZombieLureServices(cZombieLureServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cZombieLureServices& GetZombieLureServices() { return *gServices; }

void ClearSharedLureFlag() { gSharedLureFlag = false; }

const cZombieLureItem* cZombieLure::GetLureItem() const { return AsItem<cZombieLureItem>(mOwnerProp->mItemDef); }

// Without a scene the clock reads 0, which is not past the initial mNextLureTime of 0, so such a
// lure never takes a turn.
float cZombieLure::GetClockSeconds() const {
    return mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetElapsedSeconds() : 0.0f;
}

void cZombieLure::Init() {
    // Makes the next Update that finds a lure item empty the claim table again.
    mSetUp = 0;
    mNextLureTime = 0.0f;
    MarkOrdinaryLure();
}

const cBaseItem* cZombieLure::SetItemDefinition(const cBaseItem* definition) {
    const cBaseItem* result = cDynamicPropExtension::SetItemDefinition(definition);
    // Marking reads the item from the prop and not from the argument, so it has to follow the base
    // call.
    MarkOrdinaryLure();
    return result;
}

// Only adds the flag bits and never removes them. It does nothing until both a lure item and a
// transform are there, so Init and SetItemDefinition both call it.
void cZombieLure::MarkOrdinaryLure() {
    const cZombieLureItem* item = GetLureItem();
    if (item == nullptr || item->mIsCorpseAttractor || mOwnerProp->mTransform == nullptr) return;
    mOwnerProp->mTransform->mFlag |= FLAG_LURE;
    mOwnerProp->mTransform->mFlag2 |= FLAG2_LURE;
}

void cZombieLure::Update(float seconds) {
    const cZombieLureItem* item = GetLureItem();
    if (mSetUp == 0 && item != nullptr) {
        if (!item->mIsCorpseAttractor) mOwnerProp->SetActive(true);
        mSetUp = 1;
        for (int32_t i = 0; i < MAX_CLAIMS; ++i) {
            mClaimingZombies[i].Clear();
            mClaimStates[i] = CLAIM_FREE;
        }
    }
    // A prop without a lure item also takes the ordinary branch, where UpdateLure returns at once.
    if (item != nullptr && item->mIsCorpseAttractor)
        UpdateCorpseAttractor(seconds);
    else
        UpdateLure();
}

void cZombieLure::UpdateLure() {
    const cZombieLureItem* item = GetLureItem();
    if (item == nullptr || mOwnerProp->mTransform == nullptr) return;
    const float now = GetClockSeconds();
    if (!(now > mNextLureTime)) return;
    // This test comes before the timer is moved on. A lure that finds the turn taken keeps its due
    // time and tries again at its next update, instead of losing a whole interval.
    if (gSharedLureFlag) return;
    gSharedLureFlag = true;
    // A turn at 10.0 seconds sets 12.0, and since the clock must be past that value, an update at
    // exactly 12.0 still waits.
    mNextLureTime = now + LURE_INTERVAL;

    cZombieLureServices& services = GetZombieLureServices();
    const COORD3 position = mOwnerProp->mTransform->mPosition;
    const float radius = item->mRadiusOfInfluence;
    const int32_t level = services.GetLevel();
    const bool safehouse = level == SAFEHOUSE_LEVEL || level == PROLOGUE_SAFEHOUSE_LEVEL;
    const int32_t count = services.GetNumUpdatingZombies();
    for (int32_t i = 0; i < count; ++i) {
        cZombieInfo* zombie = services.GetUpdatingZombie(i);
        if (zombie == nullptr) continue;
        const int32_t body = services.GetBodyType(*zombie);
        if (body >= FIRST_SKIPPED_BODY_TYPE && body <= LAST_SKIPPED_BODY_TYPE) continue;
        if (!services.IsOwnedHere(*zombie)) continue;
        const COORD3 at = services.GetPosition(*zombie);
        // Distance is measured on the ground only, so height does not matter, and the edge itself
        // is outside: with radius 5, a zombie at dx 3 and dz 4 gives 25 against 25 and is skipped.
        const float dx = at.x - position.x, dz = at.z - position.z;
        if (dx * dx + dz * dz >= radius * radius) continue;
        if (!services.HasAIRecord(*zombie)) continue;
        // In the two safehouse levels zombies are sent to the point ahead of the lure and wander
        // there, and a busy one gets the new goal but keeps its state. Elsewhere the zombie's AI
        // decides, and only a zombie that accepts is stamped.
        if (safehouse) {
            services.SetGoal(*zombie, GetLurePoint());
            if (!services.IsBusy(*zombie)) services.SetDesiredState(*zombie, ZOMBIESTATE_WANDER);
        } else if (services.GoForLure(*zombie, *mOwnerProp)) {
            services.StampLastLured(*zombie, now);
        }
    }
}

void cZombieLure::UpdateCorpseAttractor(float seconds) {
    cZombieLureServices& services = GetZombieLureServices();
    // While the prop is not ready the claims stay in the table and only the attraction bit is
    // dropped. The loop below sets it again once the prop is ready.
    if (!mOwnerProp->IsReady()) {
        for (const tZombieHandle& claim : mClaimingZombies)
            if (cZombieInfo* zombie = claim.Get()) services.SetAttractionBit(*zombie, false);
        return;
    }
    for (int32_t i = 0; i < MAX_CLAIMS; ++i) {
        cZombieInfo* zombie = mClaimingZombies[i].Get();
        // A claim whose zombie was freed, or whose record went to another, ends.
        if (zombie == nullptr && mClaimingZombies[i].IsSet()) {
            mClaimingZombies[i].Clear();
            mClaimStates[i] = CLAIM_FREE;
        }
        // An inactive zombie keeps its entry and is picked up again when it becomes active.
        if (zombie == nullptr || !services.IsActive(*zombie)) continue;
        services.SetAttractionBit(*zombie, true);
        // CLAIM_NEW lasts until the zombie's first active update here, so the feasting state is
        // requested once per claim, while GoForLure is repeated on each update.
        if (mClaimStates[i] == CLAIM_NEW) {
            services.SetDesiredState(*zombie, ZOMBIESTATE_FEASTING);
            mClaimStates[i] = CLAIM_FEASTING;
        }
        services.GoForLure(*zombie, *mOwnerProp);
        if (services.IsDoneWithProp(*zombie)) {
            mClaimingZombies[i].Clear();
            mClaimStates[i] = CLAIM_FREE;
        }
    }
    // Only a corpse attractor passes updates on to its prop. Render and PrepareRender make the
    // same distinction.
    mOwnerProp->Update(seconds);
}

void cZombieLure::Render(void* passes, int32_t passMask, float seconds) {
    const cZombieLureItem* item = GetLureItem();
    if (item != nullptr && item->mIsCorpseAttractor) mOwnerProp->Render(passes, passMask, seconds);
}

void cZombieLure::PrepareRender(float seconds, void* passData) {
    const cZombieLureItem* item = GetLureItem();
    if (item != nullptr && item->mIsCorpseAttractor) mOwnerProp->PrepareRender(seconds, passData);
}

COORD3 cZombieLure::GetLurePoint() const {
    const cZombieLureItem* item = GetLureItem();
    if (item == nullptr || mOwnerProp->mTransform == nullptr) return COORD3();
    // Yaw 0 faces +Z: a lure at (10, 0, 10) with radius 6 gives (10, 0, 16).
    const float yaw = GetOwnerHeading();
    const COORD3 forward(std::sin(yaw), 0.0f, std::cos(yaw));
    return mOwnerProp->mTransform->mPosition + forward * item->mRadiusOfInfluence;
}

bool cZombieLure::Claim(cZombieInfo* zombie) {
    if (zombie == nullptr) return false;
    for (int32_t i = 0; i < MAX_CLAIMS; ++i) {
        // Stale claims are ended here as well as in UpdateCorpseAttractor, so a place whose zombie
        // has gone can be reused without waiting for the next update.
        if (mClaimingZombies[i].IsSet() && mClaimingZombies[i].Get() == nullptr) {
            mClaimingZombies[i].Clear();
            mClaimStates[i] = CLAIM_FREE;
        }
        if (mClaimingZombies[i].IsSet() || mClaimStates[i] != CLAIM_FREE) continue;
        mClaimingZombies[i] = tZombieHandle::Of(zombie);
        mClaimStates[i] = CLAIM_NEW;
        return true;
    }
    return false;
}
