// What a gun's shot sounds, shows and costs: the shot's sound and rumble, the bullet heard flying by,
// the muzzle flashes, the ricochet sounds it keeps loaded and the wear a player's shot puts on it.
#include <cmath>
#include <cstdio>
#include <random>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"

namespace {

// The damage flag of a firearm's own shot: only it wears a firearm.
constexpr uint32_t DAMAGE_FROM_OWN_SHOT = 0x1;

// Null covers both a prop without an item definition and an item that is no firearm, so callers
// test the result before reading firearm fields.
const cFirearmItem* FirearmOf(const cDynamicProp& prop) {
    return prop.mItemDef != nullptr ? prop.mItemDef->As<cFirearmItem>() : nullptr;
}

// Goes from the prop to its extension, from there to the player weapon and then to the actor. A
// link that is absent gives null, which callers take as a gun nobody holds.
cGameActor* GunHolder(const cDynamicProp& prop) {
    cDynamicPropExtension* extension = prop.GetExtension();
    const cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    return weapon != nullptr ? weapon->GetParentActor() : nullptr;
}

// A prop without a transform counts as being at the world origin, so its sound is placed and its
// distance measured from there.
COORD3 PositionOf(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// Which of the two fly-by sounds plays is heard on this machine only, so it is drawn apart from the
// shared generator that keeps the machines' shots in step.
bool DrawWhip() {
    // One generator with a fixed seed serves every gun, so the order of draws repeats from run to
    // run.
    static std::minstd_rand local(0x5eed);
    return (local() & 1u) != 0;
}

}  // namespace

// Gives the first effect listed for the key, or 0 for none. An entry with effect 0 does not end
// the search: for one key with the effects 0 and then 57, the result is 57.
int32_t GetGunEffectId(const cDynamicProp& gun, int32_t key) {
    const cPhysicsItem* item = gun.mItemDef != nullptr ? gun.mItemDef->As<cPhysicsItem>() : nullptr;
    if (item == nullptr) return 0;
    for (const cPhysicsItem::tPropEffect& entry : item->mPropEffects)
        if (entry.mOnCondition == key && entry.mPyroEffect != 0) return entry.mPyroEffect;
    return 0;
}

// For callers that don't know the holder: it is looked up from the gun's own extension and may be
// null.
void PlayShotAudio(cDynamicProp& gun) { PlayShotAudio(gun, GunHolder(gun)); }

void PlayShotAudio(cDynamicProp& weapon, cGameActor* holder) {
    const cPhysicsItem* item = weapon.mItemDef != nullptr ? weapon.mItemDef->As<cPhysicsItem>() : nullptr;
    const cFirearmItem* firearm = FirearmOf(weapon);
    char name[cAudioEvent::NAME_LENGTH];
    // An audio item name of "Rifle" posts "RifleShot"; without a physics item the event is plain
    // "Shot". A name too long for the buffer is cut, still terminated.
    std::snprintf(name, sizeof(name), "%sShot", item != nullptr ? PooledText(item->mAudioItemName) : "");
    const COORD3 position = PositionOf(weapon);
    cAudioEvent event(name);
    event.SetAsset(name, item != nullptr ? PooledText(item->mAudioFilename) : "");
    event.SetPosition(position);
    // The event gets the true length, not its square: a listener 3 and 4 units away on two axes is
    // at distance 5.
    event.SetFloat("Distance", std::sqrt((GetPlayerWeaponServices().GetListenerPosition() - position).LengthSquared()));
    event.SetSubMixPostfix(cAudioManager::GetActorAudioRole(holder));
    cAudioManager::Instance().PostEvent(event, 0);
    const cPlayerActor* player = holder != nullptr ? holder->AsPlayerActor() : nullptr;
    // Only a player on this machine with a controller feels the shot; a controller index of -1
    // means there is none. The firearm is tested too because the pattern comes from its
    // definition.
    if (player != nullptr && !player->IsRemote() && player->mControllerIndex != -1 && firearm != nullptr)
        GetPlayerWeaponServices().StartRumble(*holder, firearm->mVibrationPattern);
}

// ---- The gun's own ----

cGun::~cGun() {
    // The bank was loaded with this gun as its user, so the gun has to give it back before its
    // address goes away.
    if (mRicochetBankLoaded) cAudioManager::Instance().UnloadPropAudio(RICOCHET_BANK, this, 0.0f);
}

// Brings the loaded bank in line with the prop's flag. It can be called again at any time, as
// nothing happens while the two agree.
void cGun::UpdateRicochetBank() {
    const cDynamicProp* prop = GetOwner();
    // The masked value is compared with the whole constant, so each of its bits must be set.
    // Without a prop or transform the bank isn't wanted, and one already loaded is released.
    const bool wanted = prop != nullptr && prop->mTransform != nullptr &&
                        (prop->mTransform->mFlag2 & FLAG2_RICOCHETS) == FLAG2_RICOCHETS;
    // This test pairs each successful load with one unload, which the destructor relies on as
    // well.
    if (wanted == mRicochetBankLoaded) return;
    cAudioManager& audio = cAudioManager::Instance();
    // The flag takes the result of the load, so a load that fails leaves it false and the next
    // call tries again.
    if (wanted)
        mRicochetBankLoaded = audio.LoadPropAudio(RICOCHET_BANK, this, 0);
    else {
        audio.UnloadPropAudio(RICOCHET_BANK, this, 0.0f);
        mRicochetBankLoaded = false;
    }
}

// An effect belongs to the player holding the weapon. For another holder, or none, it goes to the
// local user's player in the prop's scene, and to index 0 without a scene.
int32_t GetWeaponEffectPlayer(const cPlayerWeapon& weapon) {
    const cGameActor* holder = weapon.GetParentActor();
    if (holder != nullptr && holder->IsPlayer()) return holder->GetPlayerIndex();
    const cDynamicProp* prop = weapon.GetOwner();
    return prop != nullptr && prop->mScene != nullptr ? prop->mScene->GetLocalUserPlayer() : 0;
}

int32_t cGun::GetEffectPlayer() const { return GetWeaponEffectPlayer(*this); }

void cGun::SpawnEventFlash() {
    cDynamicProp* prop = GetOwner();
    const int32_t effect = prop != nullptr ? GetGunEffectId(*prop, EVENT_FLASH_KEY) : 0;
    // A non-zero effect implies a prop, since the line above gives 0 without one; that is why prop
    // is read here with no test of its own.
    cAIManager* ai = effect != 0 && prop->mScene != nullptr ? prop->mScene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    // The launch locator gives the place and direction of the muzzle. A model without that node
    // uses the prop's own matrix.
    const bool node = prop->FindModelNode(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME) != nullptr;
    const MATRIX44 matrix = node ? prop->GetNodeMatrix(LOCATORTYPE_PROJECTILE_LAUNCH_POSITION, cProp::ANY_NAME,
                                                       nullptr, false)
                                 : prop->GetWorldMatrix();
    const int32_t handle =
        GetPropEffectServices().SpawnEffect(*prop, effect, matrix.GetTranslation(), GetEffectPlayer());
    // The spawn call takes only a position, so the orientation follows in a second call. A
    // negative handle means there is no effect to turn.
    if (handle >= 0) ai->SetEffectTransform(handle, matrix.GetTranslation(), matrix);
}

void cGun::SpawnShotFlash() {
    cDynamicProp* prop = GetOwner();
    const int32_t effect = prop != nullptr ? GetGunEffectId(*prop, SHOT_FLASH_KEY) : 0;
    cAIManager* ai = effect != 0 && prop->mScene != nullptr ? prop->mScene->GetAIManager() : nullptr;
    // Unlike the event flash, this one reads the transform directly and so cannot do without it.
    if (ai == nullptr || prop->mTransform == nullptr) return;
    const COORD3 position = prop->mTransform->mPosition;
    const int32_t handle = GetPropEffectServices().SpawnEffect(*prop, effect, position, GetEffectPlayer());
    // The flash faces along the barrel: the prop's rotation applied to its negative x axis.
    const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 3.14159265f, false);
    // The half turn about y takes +x to -x and leaves height alone.
    if (handle >= 0) ai->SetEffectTransform(handle, QUAT::Multiply(prop->mTransform->mRotation, turn), position);
}

// Finds the point of the shot's line nearest the listener and plays the sound there. With a shot
// from (0,0,0) to (100,0,0) and a listener at (40,0,3), v is 4000 / 10000 = 0.4, the nearest point
// is (40,0,0) and the squared distance is 9.
void cGun::PlayFlyBy() {
    const COORD3 listener = GetPlayerWeaponServices().GetListenerPosition();
    const COORD3 start = mShotRay.mStart;
    const COORD3 line = mShotRay.mEnd - start;
    const float lengthSq = line.LengthSquared();
    // Stops a shot of no length before the division below; in this negated form the test also
    // turns away a NaN.
    if (!(lengthSq > 0.0f)) return;
    const float v = Dot(listener - start, line) / lengthSq;
    const COORD3 nearest = start + line * v;
    // v is 0 at the shot's start and 1 at its end, so the bounds drop listeners beside the ends or
    // beyond them. Distances are compared squared, which saves a root.
    if (!(v > FLY_BY_FIRST && v < FLY_BY_LAST) || !((nearest - listener).LengthSquared() < FLY_BY_REACH_SQ)) return;
    cAudioEvent event("BulletBy");
    event.SetPosition(nearest);
    event.SetHash("BulletByType", HashName(DrawWhip() ? "Whip" : "Zip"));
    cAudioManager::Instance().PostEvent(event, 0);
}

// The order of the tests decides: a survivor NPC answers true before the gunship test is reached,
// while for other holders a gunship weapon answers false.
bool cGun::UsesDurability() const {
    const cGameActor* holder = GetParentActor();
    if (holder != nullptr && holder->IsSurvivorNPC()) return true;
    const cDynamicProp* prop = GetOwner();
    const cFirearmItem* firearm = prop != nullptr ? FirearmOf(*prop) : nullptr;
    if (firearm != nullptr && firearm->mIsGunship) return false;
    if (holder == nullptr || GetAttachInfo().mZombie != nullptr) return false;
    return holder->mActorKind != UNWORN_HOLDER_KIND;
}

// Narrower than UsesDurability: a survivor NPC's gun uses durability, yet its shots add no wear
// here. Remote players are left out, so a shot is not charged on machines that merely mirror the
// player.
bool cGun::ShotWearsGun() const {
    const cDynamicProp* prop = GetOwner();
    const cGameActor* holder = GetParentActor();
    if (prop == nullptr || holder == nullptr || !holder->IsPlayer() || holder->IsSurvivorNPC() || holder->IsRemote() ||
        holder->mActorKind == UNWORN_HOLDER_KIND)
        return false;
    const cFirearmItem* firearm = FirearmOf(*prop);
    return GetAttachInfo().mZombie == nullptr && (firearm == nullptr || !firearm->mIsGunship);
}

void cGun::AfterShot() {
    if (!ShotWearsGun()) return;
    // ShotWearsGun has already refused a missing prop, so it needs no second test.
    cDynamicProp* prop = GetOwner();
    cAIManager* ai = prop->mScene != nullptr ? prop->mScene->GetAIManager() : nullptr;
    const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
    // The prop's damage rule keeps the rest: the debug switch, a spent prop and unlimited items.
    const float factor = themes != nullptr ? themes->GetAmmoMultiplierFor(prop->mItemDef) : 1.0f;
    // A shot costs one unit divided by the theme's ammo multiplier: a factor of 2 costs 0.5 and
    // makes the gun last twice as many shots.
    prop->ApplyDamage(1.0f / factor, nullptr, DAMAGE_FROM_OWN_SHOT);
}
