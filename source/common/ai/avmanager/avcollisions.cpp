// The sounds of contacts: props against props and static geometry, and bullets against props and
// the world. Names come from each prop's item; a prop without a bank logs and stays silent.
#include <cstdio>

#include "library/audiolib/common/audioevent.h"
#include "library/physicslib/common/contactlistener.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/avmanager/avmanager_local.h"
#include "source/common/ai/avmanager/collisionsounds.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/core/scene.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"

namespace {

// The keyed effect timers a throw and an attach to a body restart.
constexpr int32_t THROWN_TIMER = 4;
constexpr int32_t BODY_ATTACH_TIMER = 8;
// The third flag word's mark of a prop whose break has sounded.
constexpr uint32_t BROKEN_SOUND_PLAYED = 0x40;

using avsounds::AsDynamic;
using avsounds::AudioBits;
using avsounds::SoundItem;
using avsounds::Text;

bool IsSoft(const cDynamicProp* prop) { return (AudioBits(SoundItem(prop)) & collisionsounds::AUDIO_SOFT) != 0; }

}  // namespace

// Answers true the first time an item is seen and false afterwards, so a prop that keeps touching
// things logs its warning once instead of at each contact. Items are compared by address, and Init
// empties the list by setting the count to zero.
bool cAVManager::IsFirstSilence(const void* item) {
    for (int32_t i = 0; i < mSilentItemCount; ++i)
        if (mSilentItems[i] == item) return false;
    // A full table also answers false: later silent items go unlogged, and nothing is written past
    // the end of the array.
    if (mSilentItemCount >= NUM_SILENT_ITEMS) return false;
    mSilentItems[mSilentItemCount++] = item;
    return true;
}

// Builds the sound name from the item's audio name, "Hit" and the surface class, and asks the
// audio manager for it at the given position. An item named "Barrel" with the class "HardSurface"
// asks for "BarrelHitHardSurface". The result is false when there is no sound item or no bank, so
// true means a request was made, not that a sound was heard.
bool cAVManager::PlayPropContactSound(const cDynamicProp* prop, const char* surfaceClass, const COORD3& position,
                                      const char* warningSource) {
    const cPhysicsItem* sound = SoundItem(prop);
    if (sound == nullptr) return false;
    const cPhysicsItem& item = *sound;
    char bank[collisionsounds::BANK_NAME_LENGTH];
    // The bank name depends on the item's audio bits as well as its file name, so both go into the
    // formatting. The warning names the calling method, which is why the callers pass their own
    // name down.
    if (!collisionsounds::FormatBankName(Text(item.mAudioFilename), AudioBits(&item), bank)) {
        if (IsFirstSilence(&item))
            dbLog("Warning: cAVManager::%s - No AudioFileName for prop = %s\n", warningSource, prop->GetName());
        return false;
    }
    char name[cAudioManager::NAME_LENGTH];
    std::snprintf(name, sizeof(name), "%sHit%s", Text(item.mAudioItemName), surfaceClass);
    tPropAudioRequest request;
    request.mPosition = position;
    request.SetSound(name, bank);
    cAudioManager::Instance().PlayPropAudio(request);
    return true;
}

void cAVManager::DynamicPropCollidedWithDynamicProp(const cDynamicProp* a, const cDynamicProp* b,
                                                    const COORD3& contact) {
    if (a == nullptr || b == nullptr) return;
    // Each row is the prop that sounds followed by the prop it struck. The surface class comes
    // from the struck one: when a is soft and b is not, a plays its "HitHardSurface" and b plays
    // its "HitSoftSurface".
    const cDynamicProp* pair[2][2] = {{a, b}, {b, a}};
    for (const auto& sides : pair) {
        PlayPropContactSound(sides[0], IsSoft(sides[1]) ? "SoftSurface" : "HardSurface", contact,
                             "DynamicPropCollidedWithDynamicProp");
    }
}

// Can give two sounds for one contact: the prop's own hit against the surface's class, and a
// general one chosen by the surface and the prop's extents. The two are independent, so a prop
// without an audio name still gets the second. Null extents leave the second out.
void cAVManager::DynamicPropCollidedWithStaticProp(const cDynamicProp* prop, int32_t surface, const COORD3& contact,
                                                   const float (*extents)[3]) {
    const cPhysicsItem* sound = SoundItem(prop);
    if (sound == nullptr) return;
    const cPhysicsItem& item = *sound;
    const char* itemName = Text(item.mAudioItemName);
    // Checked before PlayPropContactSound, which would otherwise ask for a name with nothing in
    // front of "Hit". Both warnings share the list of silent items, so an item logs only the first
    // of them that it meets.
    if (itemName[0] == '\0') {
        if (IsFirstSilence(&item))
            dbLog("Warning: cAVManager::DynamicPropCollidedWithStaticProp - No AudioItemName for prop = %s\n",
                  prop->GetName());
    } else {
        PlayPropContactSound(prop, collisionsounds::GetSurfaceClass(surface), contact,
                             "DynamicPropCollidedWithStaticProp");
    }
    char sizeSound[collisionsounds::BANK_NAME_LENGTH];
    // The extents are a pointer to a whole array of three floats, hence the dereference before
    // each index. FormatSizeSound also decides whether this surface and size have a sound at all.
    if (extents != nullptr &&
        collisionsounds::FormatSizeSound(surface, (*extents)[0], (*extents)[1], (*extents)[2], sizeSound)) {
        tPropAudioRequest request;
        request.mPosition = contact;
        request.SetSound(sizeSound, "fx_main");
        cAudioManager::Instance().PlayPropAudio(request);
    }
}

// Posts the event whatever is known about the target. The surface type is left unset for an
// unnamed surface, and without a sound item the bullet type is chosen from an empty item name.
void cAVManager::PlayBulletImpactSound(const cDynamicProp* prop, int32_t surface, const COORD3& point) {
    cAudioEvent event("BulletHit");
    // Surfaces arrive from peers' impacts: an index without a name sets no surface type.
    if (const char* surfaceName = collisionsounds::GetSurfaceName(surface)) event.SetHash("SurfaceType", HashName(surfaceName));
    const cPhysicsItem* item = SoundItem(prop);
    event.SetHash("BulletType",
                  HashName(collisionsounds::GetBulletType(item ? Text(item->mAudioItemName) : "", AudioBits(item))));
    event.SetPosition(point);
    PostAudio(event);
}

// The shared path of the one-shot prop sounds. The format must hold exactly one %s, which takes
// the item's audio name: "%sBreak" with "Barrel" gives "BarrelBreak". With rawBank the bank name
// is formatted with zero audio bits, so the item's flags do not alter it. Unlike the contact
// sounds, a missing bank returns false without a log line.
bool cAVManager::PlayPropEvent(const cProp* prop, const char* format, bool rawBank, const COORD3& position,
                               const char* subMixPostfix) {
    const cPhysicsItem* item = SoundItem(AsDynamic(prop));
    if (item == nullptr) return false;
    char bank[collisionsounds::BANK_NAME_LENGTH];
    const uint32_t bits = rawBank ? 0u : AudioBits(item);
    if (!collisionsounds::FormatBankName(Text(item->mAudioFilename), bits, bank)) return false;
    char name[cAudioEvent::NAME_LENGTH];
    std::snprintf(name, sizeof(name), format, Text(item->mAudioItemName));
    cAudioEvent event("PropEvent");
    event.SetAsset(name, bank);
    event.SetPosition(position);
    event.SetSubMixPostfix(subMixPostfix);
    PostAudio(event);
    return true;
}

// Sounds at the actor's position, not the prop's. This path neither checks whether the actor holds
// the prop already nor tells the prop's extension; OnActorTookObject does both.
void cAVManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    if (actor == nullptr || prop == nullptr) return;
    PlayPropEvent(prop, "%sPickup.sfx", false, actor->GetPosition(), actor->IsPlayer() ? "Player" : "Default");
}

// The words carry object addresses, so the caller must pass a cGameActor and a cProp in this
// order. The downcast to cDynamicProp is made only after IsDynamic confirms it, and a prop of
// another kind ends the call.
void cAVManager::OnActorTookObject(tAIWord actorWord, tAIWord propWord) {
    cGameActor* actor = reinterpret_cast<cGameActor*>(actorWord);
    cProp* prop = reinterpret_cast<cProp*>(propWord);
    cDynamicProp* dynamic = prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
    if (actor == nullptr || dynamic == nullptr) return;
    // A prop the actor holds already was picked up, and sounded, before.
    if (GetDynamicPropServices().IsHeldBy(*dynamic, *actor)) return;
    PlayPropEvent(prop, "%sPickup.sfx", false, actor->GetPosition(), actor->IsPlayer() ? "Player" : "Default");
    // Reached only when the actor did not hold the prop yet, so the held check above guards the
    // extension from a repeated pickup as well as the sound.
    if (cDynamicPropExtension* extension = dynamic->GetExtension()) extension->OnPickedUp(actor);
}

// Makes no sound here: it only restarts the prop's throw timer. The first word is ignored.
void cAVManager::OnPropThrown(tAIWord, tAIWord propWord) {
    cProp* prop = reinterpret_cast<cProp*>(propWord);
    if (prop != nullptr && prop->IsDynamic()) static_cast<cDynamicProp*>(prop)->RestartKeyedTimer(THROWN_TIMER);
}

// The item's body-attach bit picks the sound: with it the prop plays its "AttachBody" sound,
// without it "HitBodyBig". The timer restarts in both cases, even if no bank was found and nothing
// was played.
void cAVManager::OnNotify20(cGameActor* actor, cProp* prop, cZombieInfo*) {
    const cPhysicsItem* item = SoundItem(AsDynamic(prop));
    if (item == nullptr || prop->mTransform == nullptr) return;
    const bool attachSound = (AudioBits(item) & collisionsounds::AUDIO_BODY_ATTACH) != 0;
    PlayPropEvent(prop, attachSound ? "%sAttachBody" : "%sHitBodyBig", true, prop->mTransform->mPosition,
                  actor != nullptr && actor->IsPlayer() ? "Player" : "Default");
    // The cast rests on the item found above, which was looked up through AsDynamic; moving this
    // line ahead of that check would cast a prop whose kind is not known.
    static_cast<cDynamicProp*>(prop)->RestartKeyedTimer(BODY_ATTACH_TIMER);
}

// The counterpart of the attach sound in OnNotify20: only items with the body-attach bit sound on
// leaving, so a prop that played "HitBodyBig" on arrival leaves silently.
void cAVManager::OnPropLeftZombie(cProp* prop, cZombieInfo*) {
    const cPhysicsItem* item = SoundItem(AsDynamic(prop));
    if (item == nullptr || prop->mTransform == nullptr) return;
    if ((AudioBits(item) & collisionsounds::AUDIO_BODY_ATTACH) == 0) return;
    PlayPropEvent(prop, "%sDetachBody", true, prop->mTransform->mPosition, "Zombie");
}

void cAVManager::PropBreakEffect(cDynamicProp* prop) {
    // The props keep no attachment keys yet, so none names a break effect: the sound alone plays.
    PropBreakSound(prop);
}

// Sounds at most once while the mark in the prop's dynamic transform record stays set. Nothing in
// these methods clears the mark, so whatever restores a broken prop has to reset it for a second
// break to be heard.
void cAVManager::PropBreakSound(cDynamicProp* prop) {
    tDynamicPropTransform* record = prop != nullptr ? prop->GetDynamicTransform() : nullptr;
    if (record == nullptr || (record->mFlag3 & BROKEN_SOUND_PLAYED) != 0) return;
    // Marked before the sound is asked for, so a prop whose item has no bank is not tried again on
    // later calls.
    record->mFlag3 |= BROKEN_SOUND_PLAYED;
    // Props record no last hitter, so the sound takes the default mix.
    PlayPropEvent(prop, "%sBreak", false, prop->mTransform->mPosition, "Default");
}

// Needs the transform for the sound's position, so a prop without one stays silent. A missing
// actor is allowed and takes the default mix.
void cAVManager::OnNotify131(cGameActor* actor, cProp* prop) {
    if (prop == nullptr || prop->mTransform == nullptr) return;
    PlayPropEvent(prop, "%sDetonate", false, prop->mTransform->mPosition,
                  actor != nullptr && actor->IsPlayer() ? "Player" : "Default");
}

// Posts the same event as PlayBulletImpactSound but with fixed bullet and surface types, so it
// needs neither a prop nor a surface index.
void cAVManager::BulletHitOnMetal(const COORD3& target) {
    cAudioEvent event("BulletHit");
    event.SetVolume(1.5f);
    event.SetHash("BulletType", HashName("SixShooter"));
    event.SetHash("SurfaceType", HashName("MetalSolid"));
    event.SetPosition(target);
    PostAudio(event);
}

// Like the plain "HardSurface" contact, but the class ends in a suffix taken from the other prop's
// audio bits, so the sound can depend on what was struck. An empty suffix gives the same name as
// the plain contact.
bool cAVManager::PlayHardContactAgainst(const cDynamicProp* prop, const cDynamicProp* other, const COORD3& position,
                                        const char* warningSource) {
    char surfaceClass[cAudioManager::NAME_LENGTH];
    std::snprintf(surfaceClass, sizeof(surfaceClass), "HardSurface%s",
                  cAudioManager::Instance().GetSurfaceSuffix(AudioBits(SoundItem(other))));
    return PlayPropContactSound(prop, surfaceClass, position, warningSource);
}

// A vehicle sounds through its owner, the prop whose item holds its names, so a vehicle without
// one is ignored. The struck prop plays its hard-surface sound in every case; the vehicle's owner
// answers only when the struck prop is not soft.
void cAVManager::OnVehiclePropHit(tAIWord vehicleObject, tAIWord propWord, tAIWord, tAIWord) {
    const cVehicle* vehicle = reinterpret_cast<const cVehicle*>(vehicleObject);
    const cDynamicProp* prop = reinterpret_cast<const cDynamicProp*>(propWord);
    if (vehicle == nullptr || vehicle->GetOwner() == nullptr || prop == nullptr || prop->mTransform == nullptr) return;
    // Until the contact carries its point, the sounds play where the prop is.
    const COORD3 position = prop->mTransform->mPosition;
    PlayPropContactSound(prop, "HardSurface", position, "VehicleCollidedWithDynamicProp");
    if (!IsSoft(prop)) PlayHardContactAgainst(vehicle->GetOwner(), prop, position, "VehicleCollidedWithDynamicProp");
}

// Handles two vehicles touching. The sounds are chosen side by side, but the occupants of both
// feel the rumble even when neither vehicle made a sound.
void cAVManager::OnPropHitStatic(cVehicle* a, cVehicle* b, const tPhysicsContact*) {
    if (a == nullptr || b == nullptr || a->GetOwner() == nullptr || b->GetOwner() == nullptr) return;
    const cDynamicProp* sides[2][2] = {{a->GetOwner(), b->GetOwner()}, {b->GetOwner(), a->GetOwner()}};
    for (const auto& side : sides) {
        // Skips this side only, so the other may still sound. If a is soft and b is not, a plays
        // against b while b stays silent. A side without a transform has no position to sound at.
        if (IsSoft(side[1]) || side[0]->mTransform == nullptr) continue;
        PlayHardContactAgainst(side[0], side[1], side[0]->mTransform->mPosition, "VehicleCollidedWithVehicle");
    }
    RumbleOccupants(*a);
    RumbleOccupants(*b);
}

namespace {

// A prop's contact step: its game object's when it has one, which passes it on to the prop's own.
void TellPropOfContact(cDynamicProp* prop, cDynamicProp* other, const tCollisionReport* contact) {
    // Exactly one of the two is called. Calling both would run the prop's own step twice, since
    // the extension hands the contact on. A null other means the prop touched the world.
    if (cDynamicPropExtension* extension = prop->GetExtension())
        extension->OnContact(other, contact);
    else
        prop->OnContact(other, contact);
}

}  // namespace

// The words are two dynamic props and the collision report. Both props are told of the contact,
// each with the other as its partner, before the sounds and the hamstro ball rule run.
void cAVManager::OnPropHitActor(tAIWord first, tAIWord second, tAIWord contact) {
    cDynamicProp* a = reinterpret_cast<cDynamicProp*>(first);
    cDynamicProp* b = reinterpret_cast<cDynamicProp*>(second);
    const tCollisionReport* report = reinterpret_cast<const tCollisionReport*>(contact);
    if (a == nullptr || b == nullptr || report == nullptr) return;
    TellPropOfContact(a, b, report);
    TellPropOfContact(b, a, report);
    DynamicPropCollidedWithDynamicProp(a, b, report->mPosition);
    HamstroBallsTouched(a, b);
}

// Works only while the hamstro ball minigame is the current one. A prop counts as a ball when its
// extension answers the cRollable query, and both props must be balls.
void cAVManager::HamstroBallsTouched(cDynamicProp* a, cDynamicProp* b) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr || minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_HAMSTROBALL) return;
    cDynamicPropExtension* first = a->GetExtension();
    cDynamicPropExtension* second = b->GetExtension();
    auto* ballA = first != nullptr ? static_cast<cRollable*>(first->AnswerQuery(cRollable::TYPE_ID)) : nullptr;
    auto* ballB = second != nullptr ? static_cast<cRollable*>(second->AnswerQuery(cRollable::TYPE_ID)) : nullptr;
    // TakeHamstroContact comes last on purpose: the short circuit means it is asked only about a
    // touch of two balls, never about other props. The scene is known to exist here, because the
    // minigame manager was reached through it.
    if (ballA == nullptr || ballB == nullptr || !TakeHamstroContact(mScene->GetElapsedSeconds())) return;
    HamstroBallContact(ballA->GetActorInsideUs(), ballB->GetActorInsideUs());
}

// Tells the prop first, so it learns of the contact even when the report carries no material and
// no sound follows.
void cAVManager::OnPropHitWorld(tAIWord propWord, tAIWord, tAIWord contact, tAIWord) {
    cDynamicProp* prop = reinterpret_cast<cDynamicProp*>(propWord);
    const tCollisionReport* report = reinterpret_cast<const tCollisionReport*>(contact);
    if (prop == nullptr || report == nullptr) return;
    TellPropOfContact(prop, nullptr, report);
    // Only a contact with a surface sounds: the static side's material names it.
    if (!report->mHasMaterialA) return;
    // The surface index is the low 16 bits of the material word: 0x00030005 gives surface 5. No
    // extents are passed, so this path plays no size sound.
    DynamicPropCollidedWithStaticProp(prop, static_cast<int32_t>(report->mMaterialA & 0xFFFFu), report->mPosition,
                                      nullptr);
}
