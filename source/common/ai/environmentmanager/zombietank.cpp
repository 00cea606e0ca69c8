/*
 * Runs a drivable tank that pulls zombies it hits into its grinder and sprays a hose fed by them.
 * A hit in front of the grinder, handled on the driver's machine, sends a grab event, and
 * ReceiveGrab checks the sender before GrabZombie stores the zombie in grinder space. Update then
 * places the grinder first, because the held zombies and the sounds depend on its matrix, and
 * slides each zombie through the cut until its hold time runs out. Each grab adds to the hose
 * supply, which spraying drains. The hose works the same way: the button only sends a request, and
 * ReceiveHose switches the spray. Engine calls go through a replaceable services object.
 */
#include "source/common/ai/environmentmanager/zombietank.h"

#include <cmath>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propgameobjectops.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/scene.h"

namespace {

cZombieTankServices gDefaultTankServices;
cZombieTankServices* gTankServices = &gDefaultTankServices;

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// Turns +Z by the rotation and takes its angle on the ground, so no rotation gives 0 and a turn
// that points it along +X gives half pi. Pitch and roll are lost.
float HeadingOf(const QUAT& rotation) {
    const COORD3 forward = rotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    return std::atan2(forward.x, forward.z);
}

// The event is dropped without notice while the prop is serialising, or when there is no scene, AI
// manager or broadcast manager.
void Broadcast(cDynamicProp& prop, cBroadcastEvent& event, int32_t line) {
    if (IsPropSerialising(prop)) return;
    cAIManager* ai = AIOf(prop.mScene);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, "zombietank", line);
}

}  // namespace

// ---- Services ----

cZombieInfo* cZombieTankServices::FindZombie(cScene* scene, int32_t index) {
    cEventReferences* references = GetEventReferences(scene);
    return references != nullptr ? references->GetZombieInfo(index) : nullptr;
}

void cZombieTankServices::SetZombieDesiredHeading(cZombieInfo& zombie, float heading) { zombie.mHeading = heading; }

void cZombieTankServices::ReleaseZombie(cScene* scene, cZombieInfo& zombie) {
    if (cAIManager* ai = AIOf(scene)) ai->GetHandlerServices().AcquireZombieForUse(&zombie, 1);
}

int32_t cZombieTankServices::ProcessHit(cScene* scene, tHitInfo& hit) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->ProcessHit(hit) : 0;
}

// Only announces the grab. The zombie is not held until GrabZombie runs, which ReceiveGrab calls.
void cZombieTankServices::SendGrab(cZombieTank& tank, cZombieInfo& zombie) {
    cAttachZombieToMoveableBroadcastEvent event;
    event.mType = cZombieTank::GRAB_KIND;
    event.mZombie = &zombie;
    event.mProp = tank.GetOwner();
    Broadcast(*tank.GetOwner(), event, __LINE__);
}

void cZombieTankServices::SendHose(cZombieTank& tank, bool on) {
    cDynamicPropBitfieldBroadcastEvent event(cZombieTank::HOSE_EVENT);
    event.Set(tank.GetOwner(), on);
    Broadcast(*tank.GetOwner(), event, __LINE__);
}

bool cZombieTankServices::IsHoseButtonDown(const cGameActor& driver) {
    // The index test comes first so that a driver without a controller never reaches the
    // controller query.
    return driver.mControllerIndex >= 0 && cController::GetDigital(cZombieTank::ACTION_HOSE, driver.mControllerIndex);
}

void cZombieTankServices::StartItemEffect(cDynamicProp& prop, int32_t key) { prop.RestartKeyedTimer(key); }

void cZombieTankServices::StopItemEffect(cDynamicProp& prop, int32_t key) { prop.StopEffectByCode(key); }

int32_t cZombieTankServices::SpawnEffect(cDynamicProp& prop, int32_t effectId, const COORD3& position) {
    return GetPropEffectServices().SpawnEffect(prop, effectId, position, -1);
}

void cZombieTankServices::SetEffectTransform(cScene* scene, int32_t handle, const COORD3& position,
                                             const MATRIX44& axes) {
    if (cAIManager* ai = AIOf(scene)) ai->SetEffectTransform(handle, position, axes);
}

void cZombieTankServices::StopEffect(cScene* scene, int32_t handle) {
    if (cAIManager* ai = AIOf(scene)) ai->StopEffect(handle);
}

// The pointer is borrowed, not owned, and null restores the defaults.
void SetZombieTankServices(cZombieTankServices* services) {
    gTankServices = services != nullptr ? services : &gDefaultTankServices;
}
cZombieTankServices& GetZombieTankServices() { return *gTankServices; }

// ---- The tank ----

cZombieTank::cZombieTank(cDynamicProp* owner) : cVehicle(owner, TYPE_ID) {
    // NO_ZOMBIE is the mark of a free slot that OnHitZombie, CountPassThrough and
    // ReleasePassThrough test for.
    for (int16_t& slot : mPassThroughZombies) slot = NO_ZOMBIE;
    // The tank owns this array until its destructor. Entries below mHeldCount are in use, and the
    // rest are blank.
    mHeldZombies = new (MAP_AI, 0, MEM_PERM) tHeldZombie[MAX_HELD_ZOMBIES];
}

cZombieTank::~cZombieTank() { delete[] mHeldZombies; }

// Gives -1 both for an empty seat and for a driver who is not a player, so callers test for a
// negative value before using it as a player index.
int32_t cZombieTank::GetDriverPlayer() const {
    const cGameActor* driver = GetDriver();
    return driver != nullptr && driver->IsPlayer() ? driver->mIndex : -1;
}

// Compares through the handle, so an entry whose zombie has gone matches nothing.
bool cZombieTank::IsHeld(const cZombieInfo* zombie) const {
    for (int32_t i = 0; zombie != nullptr && i < mHeldCount; ++i)
        if (mHeldZombies[i].mZombie.Get() == zombie) return true;
    return false;
}

int32_t cZombieTank::CountPassThrough() const {
    int32_t count = 0;
    for (int16_t slot : mPassThroughZombies) count += slot != NO_ZOMBIE ? 1 : 0;
    return count;
}

// The locator's own rotation and offset are applied inside the tank's world matrix. Without a
// model or a matching locator the tank's world matrix is returned, so callers always get a usable
// place.
MATRIX44 cZombieTank::LocatorWorldMatrix(int32_t type) const {
    const cModel* model = mOwnerProp != nullptr && mOwnerProp->mModelInstance != nullptr
                              ? mOwnerProp->mModelInstance->GetModel()
                              : nullptr;
    const tModelLocator* locator = model != nullptr ? model->FindLocator(type, 0xFFFFFFFFu) : nullptr;
    const MATRIX44 world = GetWorldMatrix();
    if (locator == nullptr) return world;
    MATRIX44 out;
    MATRIX44::Multiply(world, MATRIX44::FromQuatTranslation(locator->mRotation, locator->mTranslation), out);
    return out;
}

void cZombieTank::Update(float seconds) {
    // Until the owner is ready the grinder matrix is the identity, not a leftover from an earlier
    // update.
    mGrinderMatrix = MATRIX44();
    if (IsOwnerReady()) mGrinderMatrix = LocatorWorldMatrix(LOCATOR_GRINDER);
    UpdateHeldZombies(seconds);
    UpdateHose(seconds);
    cVehicle::Update(seconds);
    if (mHoseRestartDelay > 0.0f) mHoseRestartDelay -= seconds;
    // Moves a tenth of the gap per update, whatever the frame time: a supply of 1.0 shown as 0.5
    // becomes 0.55.
    mHoseSupplyShown += (mHoseSupply - mHoseSupplyShown) * 0.1f;
    // The difference is signed, so only a rise is eased. A supply that falls below the shown value
    // is shown at once.
    if (mHoseSupply - mHoseSupplyShown < 0.01f) mHoseSupplyShown = mHoseSupply;
}

// Fills the gap with the last entry and blanks the old last place. With three held, removing entry
// 0 moves entry 2 there and leaves a count of two. Order is not kept, and a loop must look at the
// same index again.
void cZombieTank::RemoveHeld(int32_t i) {
    mHeldZombies[i] = mHeldZombies[--mHeldCount];
    mHeldZombies[mHeldCount] = tHeldZombie{};
}

void cZombieTank::UpdateHeldZombies(float seconds) {
    cZombieTankServices& services = GetZombieTankServices();
    cScene* scene = mOwnerProp != nullptr ? mOwnerProp->mScene : nullptr;
    const COORD3 grinder = mGrinderMatrix.GetTranslation();
    const QUAT grinderRotation = mGrinderMatrix.ToQuat();
    // The cut runs across the tank, through the grinder.
    COORD3 backward = GetWorldMatrix().TransformVector(COORD3(0.0f, 0.0f, -1.0f));
    backward.y = 0.0f;
    // A tank standing on end has no backward direction on the ground, so a fixed one keeps the cut
    // plane valid.
    if (backward.Normalize() <= 0.0f) backward = COORD3(0.0f, 0.0f, 1.0f);
    // The index advances only at the bottom of the loop. Both removals skip that step, because
    // RemoveHeld has just put another zombie at this index.
    for (int32_t i = 0; i < mHeldCount;) {
        tHeldZombie& held = mHeldZombies[i];
        cZombieInfo* zombie = held.mZombie.Get();
        if (zombie == nullptr) {
            dbLog("cZombieTank: held zombie %d has gone\n", held.mZombie.mZombie->mZombieIndex);
            RemoveHeld(i);
            continue;
        }
        held.mHoldTime += seconds;
        // Checked on each update, so a held zombie that has been given another layer goes back to
        // layer 0.
        if (services.GetZombiePhysicsLayer(*zombie) != 0) services.SetZombiePhysicsLayer(*zombie, 0);
        if (held.mHoldTime > HOLD_RELEASE) {
            services.ReleaseZombie(scene, *zombie);
            RemoveHeld(i);
            continue;
        }
        if (zombie->IsActive()) {
            // The slide starts when the hold time reaches zero, so a negative HOLD_START acts as a
            // pause before the zombie moves.
            if (held.mHoldTime >= 0.0f) held.mPosition.z -= SLIDE_SPEED * seconds;
            // Pulls the zombie to the middle of the grinder by a fifth per update, then snaps it:
            // 0.3 goes to 0.24, 0.19, 0.15, 0.12, and the next step, 0.098, becomes 0.
            held.mPosition.x *= 0.8f;
            if (held.mPosition.x > -0.1f && held.mPosition.x < 0.1f) held.mPosition.x = 0.0f;
            // The stored offset is in grinder space, so the zombie follows the tank as it drives
            // and turns.
            const COORD3 position = grinder + grinderRotation.RotateVector(held.mPosition);
            const QUAT rotation = QUAT::Multiply(grinderRotation, held.mRotation);
            services.SetZombiePosition(*zombie, position);
            services.SetZombieDesiredHeading(*zombie, HeadingOf(rotation));
            services.SliceZombie(*zombie, grinder, backward, 0.001f);
        }
        ++i;
    }
    // Asked for on each update with nothing held, which also covers the case where the last zombie
    // vanished instead of being released.
    if (mHeldCount == 0 && mOwnerProp != nullptr) services.StopItemEffect(*mOwnerProp, GRIND_ITEM_EFFECT);
}

// Refuses before changing anything when the table is full, nobody drives or the zombie is already
// held. On success it marks the zombie, adds to the supply and records where it is relative to the
// grinder.
bool cZombieTank::GrabZombie(cZombieInfo& zombie) {
    if (mHeldZombies == nullptr || mHeldCount >= MAX_HELD_ZOMBIES || GetDriver() == nullptr || mOwnerProp == nullptr)
        return false;
    if (IsHeld(&zombie)) return false;
    cZombieTankServices& services = GetZombieTankServices();
    services.StartItemEffect(*mOwnerProp, GRIND_ITEM_EFFECT);
    const int32_t player = GetDriverPlayer();
    if (player >= 0) zombie.SetOwner(player);
    // ReceiveGrab turns away zombies with locked ownership, so the lock keeps a later grab event
    // from taking this one again.
    zombie.SetOwnershipLocked(true);
    services.SetZombieRenderFlags(zombie, services.GetZombieRenderFlags(zombie) | ZOMBIE_HELD_RENDER_FLAG);
    // The supply is capped at 1, so a grab with a nearly full tank adds only what fits.
    mHoseSupply = mHoseSupply + SUPPLY_PER_ZOMBIE < 1.0f ? mHoseSupply + SUPPLY_PER_ZOMBIE : 1.0f;

    const QUAT grinderRotation = mGrinderMatrix.ToQuat();
    // The conjugate undoes the grinder's rotation, as it is a unit quaternion.
    const QUAT inverse = grinderRotation.GetConjugate();
    tHeldZombie& held = mHeldZombies[mHeldCount++];
    held.mZombie = tZombieHandle::Of(&zombie);
    QUAT bone;
    held.mRotation =
        services.GetZombieBoneRotation(zombie, ZOMBIE_BONE, bone) ? QUAT::Multiply(inverse, bone) : grinderRotation;
    // This is the reverse of the placement in UpdateHeldZombies, so the zombie starts from where
    // it stood and does not jump.
    held.mPosition = inverse.RotateVector(zombie.GetPosition() - mGrinderMatrix.GetTranslation());
    held.mHoldTime = HOLD_START;
    services.PostAudioEvent(mOwnerProp->mScene, "MgIcegrinderGrind", mGrinderMatrix.GetTranslation());
    return true;
}

// Accepts the driving player, or the player named by the owner bits of the prop's control word.
// The second test can still match when this machine has no player in the driver's seat.
bool cZombieTank::IsFromDriver(int32_t sender) const {
    if (sender == GetDriverPlayer()) return true;
    const int32_t owner = mOwnerProp != nullptr && mOwnerProp->mControl != nullptr
                              ? static_cast<int32_t>(*mOwnerProp->mControl & CONTROL_OWNER_BITS)
                              : -1;
    return sender == owner;
}

bool cZombieTank::ReceiveGrab(int32_t sender, cZombieInfo* zombie) {
    if (zombie == nullptr) return false;
    if (!IsFromDriver(sender)) {
        dbLog("cZombieTank: grab from player %d, who does not drive, refused\n", sender);
        return false;
    }
    cZombieTankServices& services = GetZombieTankServices();
    // A zombie already locked or marked as taken is left alone, even when the driver sent the
    // grab.
    if (zombie->IsOwnershipLocked() || (services.GetZombieRenderFlags(*zombie) & ZOMBIE_TAKEN_RENDER_FLAG) != 0)
        return false;
    return GrabZombie(*zombie);
}

bool cZombieTank::ReceiveHose(int32_t sender, bool on) {
    if (!IsFromDriver(sender)) {
        dbLog("cZombieTank: hose from player %d, who does not drive, refused\n", sender);
        return false;
    }
    SetHoseOn(on);
    return true;
}

// Posts a start or stop sound on every call, including one that repeats the current state. The
// spray effect itself follows in UpdateHose.
void cZombieTank::SetHoseOn(bool on) {
    mHoseOn = on;
    if (mOwnerProp != nullptr)
        GetZombieTankServices().PostAudioEvent(mOwnerProp->mScene,
                                               on ? "MgIcegrinderSprayStart" : "MgIcegrinderSprayStop",
                                               mGrinderMatrix.GetTranslation());
}

// Has two halves. The first runs only for a driver controlled on this machine and turns the button
// into a request, and the second follows mHoseOn, which received events set, and runs wherever the
// tank is updated.
void cZombieTank::UpdateHose(float seconds) {
    cZombieTankServices& services = GetZombieTankServices();
    const cGameActor* driver = GetDriver();
    if ((mInputSlot >= 0 || gConfig.enable_kxr_soak_test) && driver != nullptr && !services.IsRemoteActor(*driver)) {
        // The automated game-show player drives the tank but never works the hose.
        bool request = !gConfig.enable_kxr_soak_test && services.IsHoseButtonDown(*driver) && mHoseSupply > 0.0f;
        // A new start is let through only when the delay has run out, and it begins the next
        // delay. A press during the delay counts as no request, so holding the button starts the
        // hose once the delay ends.
        if (request && !mHoseRequest) {
            if (mHoseRestartDelay <= 0.0f)
                mHoseRestartDelay = HOSE_RESTART_DELAY;
            else
                request = false;
        }
        // Sends on changes only. An empty supply makes the request false, so running dry sends a
        // stop just as letting go of the button does.
        if (request != mHoseRequest) {
            mHoseRequest = request;
            services.SendHose(*this, request);
        }
    }
    if (mHoseOn && mOwnerProp != nullptr) {
        const COORD3 nozzle = LocatorWorldMatrix(LOCATOR_NOZZLE).GetTranslation();
        const float heading = GetHeading();
        const COORD3 direction(std::sin(heading), 0.0f, std::cos(heading));
        // The spray starts one unit ahead of the nozzle and a quarter unit above it.
        const COORD3 position = nozzle + direction + COORD3(0.0f, 0.25f, 0.0f);
        mHoseSupply -= seconds * SUPPLY_DRAIN_PER_SECOND;
        if (mHoseSupply < 0.0f) mHoseSupply = 0.0f;
        // The effect is spawned once and then moved on each update. The flag, not the handle,
        // tells whether it runs.
        if (!mSprayEffectRunning) {
            mSprayEffect = services.SpawnEffect(*mOwnerProp, SPRAY_EFFECT, position);
            mSprayEffectRunning = true;
        }
        // The horizontal vector at right angles to the spray: heading 0 gives direction (0, 0, 1)
        // and side (1, 0, 0).
        const COORD3 side(direction.z, 0.0f, -direction.x);
        services.SetEffectTransform(mOwnerProp->mScene, mSprayEffect, position,
                                    MATRIX44::FromAxes(side, COORD3(0.0f, 1.0f, 0.0f), direction, position));
    } else if (mSprayEffectRunning) {
        services.StopEffect(mOwnerProp != nullptr ? mOwnerProp->mScene : nullptr, mSprayEffect);
        mSprayEffectRunning = false;
        mSprayEffect = -1;
    }
}

void cZombieTank::OnHitZombie(tHitInfo& hit) {
    cZombieInfo* zombie = hit.mVictimZombie;
    cScene* scene = mOwnerProp != nullptr ? mOwnerProp->mScene : nullptr;
    const int32_t player = GetDriverPlayer();
    // Only the machine whose local player drives the tank goes on, so one hit does not send a grab
    // from several machines.
    if (zombie == nullptr || scene == nullptr || player < 0 || player != scene->GetLocalUserPlayer()) return;
    if (IsHeld(zombie)) return;
    cZombieTankServices& services = GetZombieTankServices();
    const COORD3 right = GetWorldMatrix().TransformVector(COORD3(1.0f, 0.0f, 0.0f));
    // A quarter turn of the right vector on the ground: right (1, 0, 0) gives forward (0, 0, 1).
    const COORD3 forward(-right.z, right.y, right.x);
    COORD3 toHit = hit.mContactPoint - mGrinderMatrix.GetTranslation();
    toHit.y = 0.0f;
    // A hit straight above the grinder has no direction on the ground, and counts as not in front.
    const bool inFront = toHit.Normalize() > 0.0f && Dot(toHit, forward) > 0.0f;
    if (inFront) {
        hit.mImpactDirection = forward;
        // Damage equal to the zombie's remaining health, set before ProcessHit receives the hit
        // below.
        hit.mDamage = zombie->mHealth;
        services.SendGrab(*this, *zombie);
    } else {
        // A zombie hit elsewhere takes the first free slot, to be handled after physics. When the
        // slots are full it is not noted, but the hit can still be passed on below.
        for (int16_t& slot : mPassThroughZombies) {
            if (slot != NO_ZOMBIE) continue;
            slot = static_cast<int16_t>(zombie->mZombieIndex);
            break;
        }
    }
    // A hit in front is passed on at any speed, while one elsewhere needs the tank to be faster
    // than PASS_ON_SPEED_KMH.
    if (GetKitSpeedKmh() > PASS_ON_SPEED_KMH || inFront) services.ProcessHit(scene, hit);
}

void cZombieTank::PostPhysicsUpdate(float seconds) {
    cVehicle::PostPhysicsUpdate(seconds);
    ReleasePassThrough();
}

void cZombieTank::ReleasePassThrough() {
    cZombieTankServices& services = GetZombieTankServices();
    cScene* scene = mOwnerProp != nullptr ? mOwnerProp->mScene : nullptr;
    for (int16_t& slot : mPassThroughZombies) {
        if (slot == NO_ZOMBIE) continue;
        cZombieInfo* zombie = services.FindZombie(scene, slot);
        // Cleared before the checks, so a zombie that has gone or has no physics object does not
        // block the slot. The index was copied into the lookup above.
        slot = NO_ZOMBIE;
        if (zombie == nullptr || zombie->mPhysicsObject == nullptr) continue;
        // The body is refreshed after each layer change, first on layer 0 and then on
        // PASS_THROUGH_LAYER, which is where the zombie is left.
        services.SetZombiePhysicsLayer(*zombie, 0);
        services.RefreshZombieBody(*zombie);
        services.SetZombiePhysicsLayer(*zombie, PASS_THROUGH_LAYER);
        services.RefreshZombieBody(*zombie);
    }
}

// Ignores its arguments and only withdraws a hose request that is still on. Once the driver is
// gone UpdateHose no longer sends requests, so without this no stop would go out.
void cZombieTank::ReleaseDamageStyle(cScene*, bool, uint32_t, uint32_t) {
    if (!mHoseRequest) return;
    mHoseRequest = false;
    GetZombieTankServices().SendHose(*this, false);
}

void cZombieTank::UpdateDriving() {
    // Set before the base call so that the tank's own limit is in place while the vehicle code
    // runs.
    mPitchLimit = PITCH_LIMIT;
    cVehicle::UpdateDriving();
}
