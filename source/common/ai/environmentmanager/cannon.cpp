// The cannon: manning and leaving, aiming with the player and the camera, the two shots, the reload and
// the recharge, and the active switch every machine applies.
#include "source/common/ai/environmentmanager/cannon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"

namespace {

// GetIdentity hands out the address of this constant, so it has to stay an object with static
// storage.
constexpr int32_t CANNON_IDENTITY_RECORD = GAMEOBJECT_CANNON;
constexpr int32_t CANNON_SET_ACTIVE_EVENT = 64;

cCannonServices gDefaultCannonServices;
cCannonServices* gCannonServices = &gDefaultCannonServices;

}  // namespace

bool cCannonServices::IsFirePressed(int32_t playerIndex) {
    return cController::GetDigital(cCannon::FIRE_ACTION, playerIndex);
}

// Gives null when the prop has no environment or the name is null or empty. Callers take null to
// mean there is no such item.
const cBaseItem* cCannonServices::FindItem(cDynamicProp& prop, const char* name) {
    cEnvironmentManager* environment = prop.GetEnvironment();
    return environment != nullptr && name != nullptr && name[0] != '\0' ? environment->FindItemToSpawn(name) : nullptr;
}

// Only the pointer is kept, so the object passed in must outlive its use here. Null puts the
// default services back, which keeps GetCannonServices from dereferencing null.
void SetCannonServices(cCannonServices* services) {
    gCannonServices = services != nullptr ? services : &gDefaultCannonServices;
}
cCannonServices& GetCannonServices() { return *gCannonServices; }

cCannon::cCannon(cDynamicProp* owner) : cSlotAttachments(owner, TYPE_ID) {}

cCannon::~cCannon() {
    // -1 means no sound is held, so there is nothing to release.
    if (mSound != -1) GetCannonServices().ReleaseSound(mSound);
}

const void* cCannon::GetIdentity() const { return &CANNON_IDENTITY_RECORD; }

void cCannon::Reset() {
    mOwnerProp->ResetState();
    mSound = -1;
    for (tParentLink& slot : mAttachSlots) slot.Clear();
    mOwnerPlayer = OWNER_SHARED;
    mScene = mOwnerProp->mScene;
    mLocalPlayer = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    mBarrelRotation = QUAT();
    mNeedsProjectile = true;
    mActive = true;
    mReload = 0.0f;
    mRecharge = 0.0f;
    mShots = FULL_SHOTS;
}

// Without a scene the frame time is 0, so the reload and recharge timers stand still.
float cCannon::FrameTime() const { return mScene != nullptr ? mScene->GetFrameTime() : 0.0f; }

// Both timers run on the scene's frame time, while the owner prop gets the seconds passed in. Aim
// comes first and may fire, so a fresh reload already loses this frame's time below.
void cCannon::Update(float seconds) {
    PrepareProjectile();
    mOwnerProp->Update(seconds);
    mOwnerProp->RefreshLightAssignment();
    cCannonServices& services = GetCannonServices();
    cGameActor* user = GetUser();
    if (user != nullptr) Aim(*user);

    const float frame = FrameTime();
    if (mReload > 0.0f) {
        mReload -= frame;
        // True only in the frame the reload crosses zero, so the switch is broadcast once per
        // emptied cannon. It goes out as an event and mActive is not written here.
        if (mReload <= 0.0f && mShots < 1) {
            cDynamicPropBitfieldBroadcastEvent deactivate(CANNON_SET_ACTIVE_EVENT);
            deactivate.Set(mOwnerProp, false);
            GetGameObjectServices().Broadcast(*mOwnerProp, deactivate);
            mRecharge = RECHARGE_SECONDS;
        }
    }
    // A recharge started just above loses this same frame's time too. Until it runs out mShots
    // stays below 1 and Fire refuses.
    if (mRecharge > 0.0f) {
        mRecharge -= frame;
        if (mRecharge <= 0.0f) mShots = FULL_SHOTS;
    }
    if (user != nullptr && services.IsNetworkGameConnected()) {
        const int32_t player = services.GetPlayerIndex(*user);
        // In a network game the owner must be the player who mans the cannon, because Aim works
        // only for the owner. Aim has already run this frame, so a corrected owner takes effect in
        // the next one.
        if (mOwnerPlayer != player) {
            dbLog(" Network error! attempting to resolve it through a very hacky manner!\n");
            SetOwner(player);
        }
    }
}

void cCannon::Aim(cGameActor& user) {
    cCannonServices& services = GetCannonServices();
    if (!services.IsBodyUsable(GetMainPhysicsObject()) || mOwnerPlayer != mLocalPlayer) return;
    // The whole prop turns about the vertical axis with the user's heading. The barrel's tilt is
    // kept apart in mBarrelRotation.
    mOwnerProp->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), services.GetActorHeading(user), false));
    COORD3 secondAxis, view;
    if (services.GetCamera(secondAxis, view)) {
        // A unit axis can read a hair above 1, where acos has no answer.
        const float t = std::acos(std::clamp(secondAxis.y, -1.0f, 1.0f));
        // acos gives 0 to pi, so the angle is never positive: a second axis with y = 1 leaves the
        // barrel at 0, and y = 0.5 gives about -1.047. With no camera the last tilt stays.
        mBarrelRotation = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), -t, false);
    }
    // Firing sits behind the owner check at the top, since Fire makes no such check itself.
    if (services.IsFirePressed(services.GetPlayerIndex(user))) Fire();
}

bool cCannon::Use(cGameActor* actor) {
    if (actor == nullptr) return false;
    // Another actor at the cannon is refused; the user leaves it, anyone else mans it.
    if (cGameActor* user = GetUser()) {
        if (user != actor) return false;
        Leave(*actor);
        return true;
    }
    Take(*actor);
    return true;
}

void cCannon::Leave(cGameActor& actor) {
    cCannonServices& services = GetCannonServices();
    services.RefreshHeldItem(actor);
    services.SetProxyCollision(actor, RELEASED_PROXY_FILTER, false);
    ClearParent();
}

// Undoes the collision filter of Leave and frees the actor's hands, except for a held prop that
// IsKeptHeldProp lets through.
void cCannon::Take(cGameActor& actor) {
    cCannonServices& services = GetCannonServices();
    if (MayPassOwnership()) SetOwner(services.GetPlayerIndex(actor));
    services.SetProxyCollision(actor, MANNED_PROXY_FILTER, true);
    if (cDynamicProp* held = services.GetHeldProp(actor); held != nullptr && !IsKeptHeldProp(*held))
        services.DetachHeldObject(actor);
    mParentLink.mParent.SetActor(&actor);
}

// Null when the owner's item definition is not a cannon item or the lookup finds nothing; Fire
// then gives up.
const cBaseItem* cCannon::GetProjectileItem() {
    const cCannonItem* item = AsItem<cCannonItem>(mOwnerProp->mItemDef);
    return item != nullptr ? GetCannonServices().FindItem(*mOwnerProp, item->mItemName.GetText()) : nullptr;
}

void cCannon::PrepareProjectile() {
    // The flag is cleared only once an item definition is there, so an early update simply tries
    // again later. Reset raises it again.
    if (!mNeedsProjectile || mOwnerProp->mItemDef == nullptr) return;
    mNeedsProjectile = false;
    GetProjectileItem();
}

// Every refusal returns before the count and the timer are touched, so a refused shot costs
// nothing.
void cCannon::Fire() {
    if (!mActive || mShots <= 0 || mReload > 0.0f) return;
    cGameActor* user = GetUser();
    const cBaseItem* projectile = GetProjectileItem();
    if (user == nullptr || projectile == nullptr || AsItem<cPhysicsItem>(projectile) == nullptr) return;
    cCannonServices& services = GetCannonServices();
    COORD3 secondAxis, view;
    if (!services.GetCamera(secondAxis, view)) return;

    const bool known = services.FindItem(*mOwnerProp, projectile->GetName()) != nullptr;
    cPropCreationParams params;
    // Lifted straight up, then pushed along the view: an actor at (10, 0, 5) looking along (0, 0,
    // 1) launches from (10, LAUNCH_LIFT, 5 + LAUNCH_AHEAD).
    params.mPosition = services.GetActorPosition(*user) + COORD3(0.0f, LAUNCH_LIFT, 0.0f) + view * LAUNCH_AHEAD;
    params.mItemDefinition = const_cast<cBaseItem*>(projectile);
    params.mName = cStringName(PROJECTILE_PROP_NAME);
    // Every machine makes the projectile under the id the firing machine gives it: a request without
    // one is refused, and the shot would make nothing anywhere.
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    if (known && environment != nullptr) params.mInstanceId = environment->AllocateLocalInstanceId();
    cCreateAndLaunchPropBroadcastEvent launch;
    launch.mRequest.SetFromParams(params);
    launch.mRequest.mActor = user;
    launch.mDirection = view;
    launch.mActor = user;
    if (!known) launch.mRoutingMode = BROADCAST_SKIP_COMPLETELY;
    GetGameObjectServices().Broadcast(*mOwnerProp, launch);
    // After the last shot the count is 0, and Update waits for this reload to end before it sends
    // the deactivation.
    --mShots;
    mReload = RELOAD_SECONDS;
}

// Only the current owner may switch the cannon; a refused call returns false and leaves mActive as
// it was.
bool cCannon::ReceiveSetActive(int32_t sender, bool active) {
    if (sender != mOwnerPlayer) {
        dbLog("cCannon: active switch from player %d, who does not own the cannon, refused\n", sender);
        return false;
    }
    mActive = active;
    return true;
}

// Each call needs a matching EndUVOffset, or the offsets stay in force for whatever is drawn next.
void cCannon::BeginUVOffset() const {
    // The first pair tells active from inactive; the other five keep the shared default.
    float pairs[cRenderLibShaderConstantManager::NUM_UV_OFFSET_PAIRS * 2] = {mActive ? ACTIVE_UV_OFFSET
                                                                                     : INACTIVE_UV_OFFSET};
    cSubmitRender::Instance().SetUVOffsets(pairs);
}

// The pop gives back whatever offsets were in force before; the pushed set was queued for release.
void cCannon::EndUVOffset() const { cSubmitRender::Instance().PopUVOffsets(); }

void cCannon::Render(void* passes, int32_t passMask, float seconds) {
    BeginUVOffset();
    mOwnerProp->Render(passes, passMask, seconds);
    EndUVOffset();
}

// Takes the same offsets as Render, so both passes show the same active or inactive look.
void cCannon::PrepareRender(float seconds, void* passData) {
    BeginUVOffset();
    mOwnerProp->PrepareRender(seconds, passData);
    EndUVOffset();
}
