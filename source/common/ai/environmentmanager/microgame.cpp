// Microgame booths: the price, the start request, the start and end on every peer, the screen and the
// booth's sounds.
#include "source/common/ai/environmentmanager/microgame.h"

#include <cstdio>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propgameobjectops.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

cMicroGameServices gDefaultServices;
cMicroGameServices* gServices = &gDefaultServices;

// The geometry of the booth of type 13 that its model carries but never shows.
constexpr const char* HIDDEN_GEOMETRY[] = {
    "geo_cash_machineShape", "geo_bubbleShape",  "geo_addonShape",   "geo_innerShape",
    "geo_ventShape",         "geo_glass_eShape", "geo_glass_dShape", "geo_glass_cShape",
    "geo_glass_bShape",      "geo_glass_aShape", "geo_frameShape1",  "geo_roofShape1",
};

constexpr int32_t HUGE_SCREEN_VIEWPORT = 21;  // the booths share the huge slot machine's screen texture

void SetMeshHidden(cDynamicProp& owner, int32_t mesh, bool hidden) {
    cTransModel* instance = owner.mModelInstance;
    if (instance == nullptr || mesh < 0 || mesh >= 64) return;
    const uint64_t bit = uint64_t{1} << mesh;
    instance->mHiddenMeshes = hidden ? (instance->mHiddenMeshes | bit) : (instance->mHiddenMeshes & ~bit);
}

int32_t CountLowBits(int32_t value) {
    return ((value & 0x1) != 0 ? 1 : 0) + ((value & 0x2) != 0 ? 1 : 0) + ((value & 0x4) != 0 ? 1 : 0);
}

}  // namespace

void SetMicroGameServices(cMicroGameServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cMicroGameServices& GetMicroGameServices() { return *gServices; }

float cMicroGameServices::GetElapsedSeconds(const cDynamicProp& booth) {
    return booth.mScene != nullptr ? booth.mScene->GetElapsedSeconds() : 0.0f;
}

void cMicroGameServices::SendMicroGameActivate(cGameActor* actor, cDynamicProp& booth, bool start) {
    cAIManager* ai = booth.mScene != nullptr ? booth.mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr || IsPropSerialising(booth)) return;
    cMicroGameActivateBroadcastEvent event;
    event.Set(actor, &booth, start);
    broadcasts->Broadcast(event, "microgame", __LINE__);
}

// ---- cMicroGame ----

cMicroGame::cMicroGame(cDynamicProp* owner) : cPlayerWeapon(owner, TYPE_ID) {
    mScene = owner != nullptr ? owner->mScene : nullptr;
    // The screen meshes are looked up once the model is ready.
    if (owner != nullptr && owner->mTransform != nullptr)
        owner->GetDynamicTransform()->mFlag3 |= SLOT_FLAG3_MESH_REFRESH;
}

const cBaseItem* cMicroGame::SetItemDefinition(const cBaseItem* definition) {
    const cBaseItem* result = cPortableProp::SetItemDefinition(definition);
    mDefinition = IsMicroGameItem(definition) ? static_cast<const cMicroGameItem*>(definition) : nullptr;
    return result;
}

int32_t cMicroGame::GetMicroGameType() const { return mDefinition != nullptr ? mDefinition->mMicroGameType : 0; }

int32_t cMicroGame::GetStartPrice() const {
    if (mDefinition == nullptr) return 0;
    cMicroGameServices& services = GetMicroGameServices();
    int32_t base = mDefinition->mCost;
    int32_t tier = 0;
    switch (mDefinition->mCostSchedule) {
        case 1: tier = mCostTier; break;
        case 2: tier = CountLowBits(services.GetProgressValue(TIERED_PROGRESS_TYPE)); break;
        case 3: base = cPlayerDataTracker::GetStakePrice(services.GetStakeLevel()); break;
        case 4: tier = services.GetProgressValue(mDefinition->mMicroGameType); break;
        case 5:
            base = cPlayerDataTracker::GetProgressPrice(services.GetProgressValue(mDefinition->mMicroGameType));
            break;
        default: break;
    }
    if (tier == 1) return mDefinition->mCost2;
    if (tier == 2) return mDefinition->mCost3;
    return base;
}

bool cMicroGame::CanStart(const cGameActor& actor) const {
    if (mDefinition == nullptr) return false;
    cMicroGameServices& services = GetMicroGameServices();
    if (services.IsActionPressed(actor, ACTION_BLOCKING) || !(services.GetPlayerHealth() > 0.0f)) return false;
    if (services.IsInAnimStateSet661(actor) || mUser != FREE) return false;
    if (services.IsMicroGameBusy(mDefinition->mMicroGameType)) return false;
    return !services.IsBlockedForActivity(actor);
}

void cMicroGame::TryActivate(cGameActor& actor) {
    cMicroGameServices& services = GetMicroGameServices();
    const int32_t price = GetStartPrice();
    const bool shortOfMoney = services.GetPlayerMoney() < price;
    // CanStart runs even for a player short of money: its tests may have effects of their own.
    const bool ok = CanStart(actor) && !shortOfMoney;
    if (services.GetCurrentScreenId() == GAME_SCREEN_ID && ok) {
        services.ResetExplosives();
        mReturnPos = services.GetActorPosition(actor);
        services.SendMicroGameActivate(&actor, *mOwnerProp, true);
    } else if (shortOfMoney) {
        services.PlayFrontEndSound("MicroGameDenied");
        services.PlayEmote("VardoEmoteNegative", services.GetAudioNameHash(actor), services.IsRemote(actor),
                           services.GetActorPosition(actor));
    }
}

void cMicroGame::OnStartEnd(cGameActor* actor, bool start) {
    cMicroGameServices& services = GetMicroGameServices();
    const int32_t type = GetMicroGameType();
    if (start) {
        if (!IsFree() || actor == nullptr) return;
        if (type == 1 || type == 2 || type == 13 || type == 15) mOwnerProp->RestartKeyedTimer(EFFECT_KEY);
        if (type == TYPE_ANIMATED_BOOTH) {
            mOwnerProp->RestartKeyedTimer(EFFECT_KEY);
            mOwnerProp->PlayAnimation(3, 0, 0, 0x80000001u, false);
        }
        mStarted = 0;
        mUser = services.GetUserIndex(*actor);
        services.NotifyMicroGame(actor, this, type);
        PlayBoothSound("MicroGame%sStart");
        return;
    }
    services.NotifyMicroGame(actor, nullptr, type);
    if (actor != nullptr) services.ReleaseActor(*actor);
    mOwnerProp->ClearKeyedTimer(EFFECT_KEY);
    mUser = FREE;
    if (type != TYPE_NO_END_SOUND) PlayBoothSound("MicroGame%sEnd");
}

void cMicroGame::EndMicroGame(cGameActor* actor) {
    cMicroGameServices& services = GetMicroGameServices();
    if (mPendingEnd.Get() == actor) mPendingEnd.Clear();
    services.SendMicroGameActivate(actor, *mOwnerProp, false);
    if (actor != nullptr && services.IsLocal(*actor)) services.ReturnActor(*actor, mReturnPos);
}

void cMicroGame::FindScreenMeshes() {
    if (mStaticMesh < 0 || mDynamicMesh < 0) {
        mStaticMesh = FindSlotMesh(*mOwnerProp, HashName("slot_screen_staticShape"));
        mDynamicMesh = FindSlotMesh(*mOwnerProp, HashName("slot_screen_dynamicShape"));
    }
}

void cMicroGame::SetScreenOn(bool on) {
    mScreenOn = on;
    FindScreenMeshes();
    if (mStaticMesh < 0 || mDynamicMesh < 0) return;
    SetMeshHidden(*mOwnerProp, mDynamicMesh, !on);
    SetMeshHidden(*mOwnerProp, mStaticMesh, on);
}

void cMicroGame::Render(void* passes, int32_t passMask, float seconds) {
    if (mScreenOn) GetSlotMachineServices().PushScreenTexture(HUGE_SCREEN_VIEWPORT);
    mOwnerProp->Render(passes, passMask, seconds);
    if (mScreenOn) GetSlotMachineServices().PopScreenTexture();
}

void cMicroGame::LateSetUp() {
    tPropTransform* transform = mOwnerProp->mTransform;
    if (transform == nullptr) return;
    uint32_t& flag3 = mOwnerProp->GetDynamicTransform()->mFlag3;
    if ((transform->mFlag2 & tPropFlags::FLAG2_READY) != tPropFlags::FLAG2_READY) {
        flag3 |= SLOT_FLAG3_MESH_REFRESH;
        return;
    }
    if ((flag3 & SLOT_FLAG3_MESH_REFRESH) == 0 || mOwnerProp->mItemDef == nullptr) return;
    mStaticMesh = mDynamicMesh = -1;
    SetScreenOn(mScreenOn);
    if (GetMicroGameType() == TYPE_HIDDEN_GEOMETRY)
        for (const char* name : HIDDEN_GEOMETRY)
            SetMeshHidden(*mOwnerProp, FindSlotMesh(*mOwnerProp, HashName(name)), true);
    flag3 &= ~SLOT_FLAG3_MESH_REFRESH;
}

void cMicroGame::Update(float seconds) {
    LateSetUp();
    const tPropTransform* transform = mOwnerProp->mTransform;
    if (transform == nullptr || (transform->mFlag2 & tPropFlags::FLAG2_READY) != tPropFlags::FLAG2_READY) return;
    mOwnerProp->Update(seconds);
    UpdateAttractSound();
    UpdateAnimationSound();
    if (cGameActor* ending = mPendingEnd.Get()) {
        mPendingEnd.Clear();
        GetMicroGameServices().SendMicroGameActivate(ending, *mOwnerProp, false);
    } else {
        mPendingEnd.Clear();
    }
}

void cMicroGame::UpdateAttractSound() {
    cMicroGameServices& services = GetMicroGameServices();
    const float now = services.GetElapsedSeconds(*mOwnerProp);
    if (mDefinition == nullptr || !services.HasIdleLocalPlayer()) {
        mLastAttractTime = now;
        return;
    }
    if (!(now > mLastAttractTime + mDefinition->mAudioAttrackTimeGap)) return;
    const COORD3 listener = services.GetListenerPosition();
    const COORD3 booth = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0, 0, 0);
    const float dx = listener.x - booth.x, dy = listener.y - booth.y, dz = listener.z - booth.z;
    const float radius = mDefinition->mAudioAttrackRadius;
    if (dx * dx + dy * dy + dz * dz <= radius * radius) {
        char name[96];
        const char* audio = GetAudioItemName();
        if (audio != nullptr) {
            std::snprintf(name, sizeof(name), "%sAttraction", audio);
            services.PostAudioEvent(name, booth);
        }
    }
    mLastAttractTime = now;
}

void cMicroGame::UpdateAnimationSound() {
    const int32_t type = GetMicroGameType();
    if (type != 1 && type != 15) return;
    bool running = false;
    if (!GetMicroGameServices().GetAnimationRunning(*mOwnerProp, running) || running == mAnimRunning) return;
    if (running) {
        PlayBoothSound("MicroGame%sAnim%s", "Start");
    } else {
        // A stop while someone plays waits for the booth to be free.
        if (mUser != FREE) return;
        PlayBoothSound("MicroGame%sAnim%s", "End");
    }
    mAnimRunning = running;
}

const char* cMicroGame::GetAudioItemName() const {
    return mDefinition != nullptr && mDefinition->mAudioItemName != nullptr ? mDefinition->mAudioItemName->GetText()
                                                                            : nullptr;
}

void cMicroGame::PlayBoothSound(const char* format, const char* suffix) const {
    const char* audio = GetAudioItemName();
    if (audio == nullptr) return;
    char name[128];
    std::snprintf(name, sizeof(name), format, audio, suffix != nullptr ? suffix : "");
    GetMicroGameServices().PlayFrontEndSound(name);
}

void cMicroGame::Reset() {
    cPortableProp::Reset();
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->GetDynamicTransform()->mFlag3 |= SLOT_FLAG3_MESH_REFRESH;
    mScene = mOwnerProp->mScene;
    mAnimRunning = false;
    mCostTier = 0;
    mScreenOn = false;
    mStarted = 1;
    mLastAttractTime = 0.0f;
    mUser = FREE;
    mStaticMesh = mDynamicMesh = -1;
    mReturnPos = COORD3(0.0f, 0.0f, 0.0f);
    mPendingEnd.Clear();
    mState = STATE_ENTERING;
    mPrizeCount = 0;
    mWinCount = 0;
}
