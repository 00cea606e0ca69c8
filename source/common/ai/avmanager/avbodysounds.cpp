// The sounds of bodies: actors' footsteps, motion, vocals, voices and global sounds, zombies' sounds
// within their range of the listener, and the sounds of blows on bodies.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audioevent.h"
#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/avmanager/actoraudio.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/avmanager/avmanager_local.h"
#include "source/common/ai/avmanager/collisionsounds.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/render/decalmanager.h"

// Turns steps, motion, voices, blows, falls and deaths into audio events. An entry point checks
// its arguments, asks the actoraudio rules for a name, fills a cAudioEvent and usually hands it to
// PostAudio with a category. The notification handlers lower down unpack their arguments and end
// in the same few Play functions, chiefly PlayHitBodySound. Clearing gZombieAudioEnabled stops
// ZombieAudioEvent, and with it body falls, but not the sounds of hits, death cries or destroyed
// bodies, which do not pass through it.
bool gZombieAudioEnabled = true;

namespace {

// The survivor who, in his special state, hits the player on purpose.
constexpr const char* APOLOGY_EXEMPT_SURVIVOR = "srv_stuart";

using avsounds::AsDynamic;
using avsounds::HeadOf;
using avsounds::SoundItem;
using avsounds::Text;

using namespace actoraudio;

// Marks a call that brings no prepared hash. Any other value, negative ones included, is cast to
// unsigned and used, so a hash whose bits are all set cannot be passed.
constexpr int32_t NO_FILE_HASH = -1;
constexpr int32_t HIT_BODY_CATEGORY = 4;
constexpr int32_t ZOMBIE_FOOTSTEP_CATEGORY = 6;
constexpr int32_t HELD_HASH_CATEGORY = 2;
// The thinning of random motion and the draw for "DeathBig" share this stream, so an extra draw in
// one shifts the results of the other.
constexpr int32_t MOTION_RANDOM_STREAM = 2;
constexpr int32_t HIT_TYPE_BULLET = 4;

// Tells local and remote players apart, and no one else: an NPC gets "Default" even when remote,
// as does a blow with no attacking actor.
const char* SubMixPostfix(const cGameActor* actor) {
    if (actor == nullptr) return "Default";
    if (actor->IsPlayer()) return actor->IsRemote() ? "Opponent" : "Player";
    return "Default";
}

// A name as the asset in the bank, or a prepared hash in its place.
void SetSound(cAudioEvent& event, const char* name, const char* bank, int32_t fileHash) {
    // The hash wins over the names, so name and bank are ignored whenever one is given.
    if (fileHash != NO_FILE_HASH) {
        event.SetAssetHash(static_cast<uint32_t>(fileHash));
    } else {
        event.SetAsset(name, bank);
    }
}

// The motion sounds of types 1 and 2, for actors and zombies alike; false when nothing plays.
bool FillMotion(cAudioEvent& event, int32_t type, const char* name, int32_t fileHash, const cDynamicProp* held) {
    // A prepared hash skips the held-item rules altogether, so the sound stays at the position the
    // caller set even if the actor holds a prop.
    if (fileHash != NO_FILE_HASH) {
        event.SetAssetHash(static_cast<uint32_t>(fileHash));
        return true;
    }
    if (name == nullptr || name[0] == '\0') return false;
    if (!IsHeldItemName(name)) {
        event.SetAsset(name, "fx_main");
        return true;
    }
    // A held-item name takes both its asset and its bank from the item in hand, so without an item
    // there is nothing to play.
    const cPhysicsItem* item = SoundItem(held);
    if (item == nullptr) return false;
    char asset[NAME_LENGTH];
    char bank[NAME_LENGTH];
    if (!ResolveHeldItemSound(name, type, Text(item->mAudioItemName), Text(item->mAudioFilename),
                              static_cast<uint32_t>(item->mAudioActionBits), asset, bank)) {
        return false;
    }
    event.SetAsset(asset, bank);
    // Moves the sound from the actor to the prop. The caller must therefore set its own position
    // before calling FillMotion; set afterwards, it would overwrite this one.
    if (held->mTransform != nullptr) event.SetPosition(held->mTransform->mPosition);
    return true;
}

}  // namespace

void cAVManager::LeaveFootprint(cGameActor* actor) {
    // The cast is unchecked, so the actor must be a cHumanActor and not null. ActorAudioEvent
    // calls this for players only. In a vehicle no foot touches the ground, so no print is left.
    if (static_cast<cHumanActor*>(actor)->IsInVehicle()) return;
    cDecalManager* decals = mScene ? mScene->GetDecalManager() : nullptr;
    if (!decals) return;
    // The lower foot stepped; without a pose the print goes under the actor.
    COORD3 foot = actor->GetPosition();
    // Which foot made the print: 0 when there is no pose to tell by, 1 for the left, 2 for the
    // right.
    int32_t which = 0;
    const MATRIX44* left = actor->FindBoneMatrix(actor->FindBoneIndex(BONE_LEFT_FOOT));
    const MATRIX44* right = actor->FindBoneMatrix(actor->FindBoneIndex(BONE_RIGHT_FOOT));
    if (left && right) {
        // The bone matrices are relative to the animation root, so both feet go through it before
        // their heights are compared or used as a place in the world.
        const MATRIX44 root = actor->GetAnimRootMatrix();
        const COORD3 a = root.TransformPoint(left->GetTranslation());
        const COORD3 b = root.TransformPoint(right->GetTranslation());
        // Equal heights count as the left foot. With the left at height 0.10 and the right at 0.02
        // the result is 2, and the print goes under the right foot.
        which = b.y < a.y ? 2 : 1;
        const COORD3& lower = which == 2 ? b : a;
        // A broken pose can give infinite or NaN coordinates; the print then stays at the actor's
        // position, though the chosen foot is still recorded.
        if (std::isfinite(lower.x) && std::isfinite(lower.y) && std::isfinite(lower.z)) foot = lower;
    }
    const int32_t player = actor->GetPlayerIndex();
    // The range test guards the array. A player with an index outside it still leaves a print, but
    // the foot is not remembered.
    if (player >= 0 && player < NUM_FOOTPRINT_PLAYERS) mFootprintFoot[player] = which;
    decals->PlaceFootprint(actor, foot, COORD3::FromHeadingPitch(actor->GetHeading(), 0.0f));
}

// Posts to the audio manager directly with category 0, not through PostAudio, so it needs no
// cAVManager. A null name or actor is ignored.
void PlayCharacterAudioEvent(const char* name, const cGameActor* actor) {
    if (name == nullptr || actor == nullptr) return;
    cAudioEvent event(name);
    event.SetHash("ContextInstance", HashName(cAudioManager::GetActorAudioRole(actor)));
    event.SetInt("characterNameID", 1);
    // Only a remote player counts: an NPC another machine owns still speaks as a local character.
    event.SetBool("IsRemote", actor->IsPlayer() && actor->IsRemote());
    event.SetPosition(actor->GetPosition());
    cAudioManager::Instance().PostEvent(event, 0);
}

// The type decides what name and fileHash mean. For footsteps and gasps the name is the event
// itself; for motion it is an asset under "Motion", and for vocals a "bank-asset" pair. The hash
// replaces the asset for motion and vocals, sets the event's kind for gasps and global sounds, and
// is ignored for footsteps.
void cAVManager::ActorAudioEvent(cGameActor* actor, int32_t type, const char* name, int32_t fileHash) {
    if (actor == nullptr) return;
    const COORD3 position = actor->GetPosition();
    const int32_t category = GetActorPostCategory(type);
    // True for remote NPCs as well as remote players, unlike the flag in PlayCharacterAudioEvent.
    const bool remote = actor->IsRemote();
    switch (type) {
        case AUDIOEVENT_FOOTSTEP: {
            if (actor->IsPlayer()) LeaveFootprint(actor);
            cAudioEvent event(name);
            event.SetBool("IsFootstep", true);
            event.SetBool("IsRemote", remote);
            event.SetPosition(position);
            event.SetSubMixPostfix(SubMixPostfix(actor));
            event.SetHash("SurfaceType", HashName(GetFootstepSurfaceName(0)));
            event.SetHash("ShoeType", HashName("LeatherShoe"));
            PostAudio(event, category);
            return;
        }
        case AUDIOEVENT_MOTION:
        case AUDIOEVENT_MOTION_HELD: {
            cAudioEvent event("Motion");
            event.SetSubMixPostfix(SubMixPostfix(actor));
            event.SetPosition(position);
            // The held prop is looked up for both types, since a plain motion event may carry a
            // "-helditem-" name too. FillMotion uses it only for such names.
            if (FillMotion(event, type, name, fileHash, FindHeldProp(actor))) PostAudio(event, category);
            return;
        }
        case AUDIOEVENT_VOCALFX: {
            cAudioEvent event("VocalFX");
            event.SetBool("IsRemote", remote);
            event.SetSubMixPostfix(SubMixPostfix(actor));
            event.SetPosition(HeadOf(position));
            if (fileHash != NO_FILE_HASH) {
                event.SetAssetHash(static_cast<uint32_t>(fileHash));
            } else {
                char bank[NAME_LENGTH];
                char asset[NAME_LENGTH];
                // A name without a bank part posts the event without an asset.
                if (SplitVocalFXName(name, bank, asset)) event.SetAsset(asset, bank);
            }
            PostAudio(event, category);
            return;
        }
        case AUDIOEVENT_VOICEGASP: {
            cAudioEvent event(name);
            if (fileHash != NO_FILE_HASH) event.SetKind(static_cast<uint32_t>(fileHash));
            if (actor->IsPlayer()) event.SetInt("characterNameID", 1);
            event.SetBool("IsRemote", remote);
            event.SetPosition(HeadOf(position));
            PostAudio(event, category);
            return;
        }
        case AUDIOEVENT_GLOBAL:
            // By name, a global sound goes straight to the audio manager without a category; by
            // hash, an unnamed event gets its kind and takes the usual path. Neither is given a
            // position.
            if (fileHash == NO_FILE_HASH) {
                cAudioManager::Instance().PostEventByName(name);
            } else {
                cAudioEvent event;
                event.SetKind(static_cast<uint32_t>(fileHash));
                PostAudio(event, category);
            }
            return;
        case AUDIOEVENT_MOTION_RANDOM: {
            // A standing actor is thinned out the most; one in a vehicle by its own rule.
            const auto* human = dynamic_cast<const cHumanActor*>(actor);
            // An actor that is not a cHumanActor has no velocity to ask for and counts as
            // standing, which gives the divisor 30.
            const float speed = human != nullptr ? human->GetVelocity().Length() : 0.0f;
            const bool inVehicle = human != nullptr && human->IsInVehicle();
            const uint32_t divisor = static_cast<uint32_t>(GetMotionRandomDivisor(speed, inVehicle));
            // Plays about one request in divisor. At speed 5 on foot the divisor is 100 / 25 = 4,
            // so one in four gets through. The divisor is at least 2, so the modulo never divides
            // by zero.
            if (Rand(MOTION_RANDOM_STREAM) % divisor != 0) return;
            cAudioEvent event("Motion");
            SetSound(event, name, "fx_main", fileHash);
            event.SetPosition(position);
            PostAudio(event, category);
            return;
        }
        // NONE, INWATER and CLOTHFOLEY have no case above and make no sound.
        default: return;
    }
}

void cAVManager::ZombieAudioEvent(const tZombieAudioSource& zombie, int32_t type, const char* name, int32_t fileHash) {
    if (!gZombieAudioEnabled || !zombie.mActive) return;
    const cGameActor* listener = GetLocalPlayer();
    // With no local player the distance is 0, so every type from 0 to 5 passes the range test.
    const float distance = listener != nullptr ? (zombie.mPosition - listener->GetPosition()).Length() : 0.0f;
    if (!IsZombieEventAudible(type, zombie.mBodyType, distance)) return;
    // The movement since the previous position, not divided by any time. It is zero for a source
    // from GetZombieAudioSource, which puts the same position in both fields.
    const COORD3 velocity = zombie.mPosition - zombie.mPreviousPosition;
    switch (type) {
        case AUDIOEVENT_FOOTSTEP: {
            cAudioEvent event("FootStep");
            event.SetSubMixPostfix("Zombie");
            event.SetPosition(zombie.mPosition);
            event.SetVelocity(velocity);
            char asset[NAME_LENGTH];
            const bool lite = zombie.mBodyType == 23 || zombie.mBodyType == 24;
            // Both formats take the same three strings. A step named "Walk" becomes
            // "WalkBootsCementLite" for body types 23 and 24 and "WalkLeatherShoeCement" for the
            // others; the bank chosen below must match the form.
            std::snprintf(asset, sizeof(asset), lite ? "%s%s%sLite" : "%s%s%s", name ? name : "",
                          lite ? "Boots" : "LeatherShoe", "Cement");
            SetSound(event, asset, lite ? "fx_ftsplite" : "fx_ftspdefault", fileHash);
            PostAudio(event, ZOMBIE_FOOTSTEP_CATEGORY);
            return;
        }
        case AUDIOEVENT_MOTION:
        case AUDIOEVENT_MOTION_HELD: {
            cAudioEvent event("Motion");
            event.SetSubMixPostfix("Zombie");
            event.SetPosition(zombie.mPosition);
            event.SetVelocity(velocity);
            // No held prop is passed, so the sound stays at the zombie. The category follows the
            // hash, not the type: 2 with a prepared hash, 6 with a name, for both motion types.
            if (FillMotion(event, type, name, fileHash, nullptr))
                PostAudio(event, fileHash != NO_FILE_HASH ? HELD_HASH_CATEGORY : ZOMBIE_FOOTSTEP_CATEGORY);
            return;
        }
        case AUDIOEVENT_VOCALFX:
        case AUDIOEVENT_VOICEGASP: {
            // mSilent mutes the voice alone; the zombie's footsteps and motion are still heard.
            if (zombie.mSilent) return;
            cAudioEvent event(name);
            if (fileHash != NO_FILE_HASH) event.SetKind(static_cast<uint32_t>(fileHash));
            event.SetPosition(HeadOf(zombie.mPosition));
            // The two voice types share the event's name, kind and head position but carry
            // different parameters: a vocal effect describes the body, a gasp is marked as dialog
            // and names a role for body types 22, 23 and 24.
            if (type == AUDIOEVENT_VOCALFX) {
                event.SetVelocity(velocity);
                event.SetInt("BodyType", zombie.mBodyType);
                event.SetBool("IsGasZombie", zombie.mGasZombie);
                event.SetSubMixPostfix("Zombie");
            } else {
                event.SetBool("IsZombieDialog", true);
                if (zombie.mBodyType == 22) event.SetHash("ContextInstance", HashName("Looter"));
                if (zombie.mBodyType == 23 || zombie.mBodyType == 24) event.SetHash("ContextInstance", HashName("Merc"));
            }
            PostAudio(event, 0);
            return;
        }
        // Reached by AUDIOEVENT_NONE, which lies within the types the range test lets through;
        // types above 5 have already been refused there.
        default: return;
    }
}

// Returns whether a sound was posted. The attacker may be null, for a blow struck by a zombie:
// this changes the unarmed sound of type 0 and gives the "Default" submix.
bool cAVManager::PlayHitBodySound(const cGameActor* attacker, const COORD3& point, const cDynamicProp* weapon,
                                  int32_t hitType, bool) {
    char asset[NAME_LENGTH];
    const char* bank = "fx_main";
    const cPhysicsItem* item = SoundItem(weapon);
    if (item != nullptr) {
        const char* suffix = nullptr;
        if (hitType == 3 || hitType == 9 || hitType == 16) suffix = "HitBodyRangeAttack";
        if (hitType == 30) suffix = "HitBodyIdle";
        if (hitType == 14) suffix = "HitBodyKnockBack";
        if (hitType == HIT_TYPE_BULLET) suffix = "BulletHitBody";
        // An armed blow never falls back to the unarmed table. Type 1 has a punch sound there, but
        // with an item in hand it is silent.
        if (suffix == nullptr) return false;
        // The item's name goes before the suffix: "Pipe" with hit type 14 gives
        // "PipeHitBodyKnockBack", looked up in the item's own bank.
        std::snprintf(asset, sizeof(asset), "%s%s", Text(item->mAudioItemName), suffix);
        bank = Text(item->mAudioFilename);
    } else {
        const char* sound = GetUnarmedHitBodySound(hitType, attacker != nullptr);
        if (sound == nullptr) return false;
        std::snprintf(asset, sizeof(asset), "%s", sound);
    }
    cAudioEvent event("LegacyEvent");
    event.SetAsset(asset, bank);
    event.SetPosition(point);
    event.SetSubMixPostfix(SubMixPostfix(attacker));
    PostAudio(event, HIT_BODY_CATEGORY);
    return true;
}

namespace {

// Passed to RumbleForAttack to mean that the caller names no pattern of its own.
constexpr int32_t NO_VIBRATION_PATTERN = 32;
constexpr int32_t SUBTITLE_KIND = 4;

void FillBodyPart(cAudioEvent& event, const tZombieAudioSource& zombie) {
    event.SetInt("BodyType", zombie.mBodyType);
    event.SetBool("IsGasZombie", zombie.mGasZombie);
    event.SetPosition(zombie.mPosition);
}

}  // namespace

bool cAVManager::PlayZombieDeathCry(const tZombieAudioSource& zombie, const COORD3& velocity) {
    // Uses the length of the whole velocity, so a body thrown sideways cries as well as a falling
    // one; exactly 18 is enough. Neither the listener's distance nor mActive is tested.
    if (!IsZombieDeathAudible(velocity.Length())) return false;
    cAudioEvent event("Death");
    FillBodyPart(event, zombie);
    event.SetVelocity(velocity);
    PostAudio(event);
    return true;
}

bool cAVManager::PlayBodyDestroyedSound(const tZombieAudioSource& zombie, uint32_t kind, bool frozen) {
    const char* sound = GetBodyDestroyedSound(kind, frozen);
    // Kind 0 without frost has no sound, so the caller gets false and nothing is posted.
    if (sound == nullptr) return false;
    cAudioEvent event("LegacyEvent");
    event.SetAsset(sound, "fx_main");
    event.SetSubMixPostfix("Zombie");
    event.SetPosition(zombie.mPosition);
    PostAudio(event);
    return true;
}

bool cAVManager::PlayBodyFall(const tZombieAudioSource& zombie, float verticalSpeed, int32_t partKind) {
    const char* name = GetBodyFallName(verticalSpeed, partKind);
    if (name == nullptr) return false;
    // Goes through ZombieAudioEvent so that a fall obeys the same switch, active test and range as
    // other motion. The true below means that the fall had a name, not that it was heard.
    ZombieAudioEvent(zombie, AUDIOEVENT_MOTION, name, NO_FILE_HASH);
    return true;
}

bool cAVManager::PlayRiddenDeathCry(const tZombieAudioSource& zombie, float weaponSpeedSquared) {
    const float chance = GetDeathBigChance(weaponSpeedSquared);
    // Returns before drawing, so a weapon slower than speed 4 uses up no random number.
    if (!(chance > 0.0f)) return false;
    // Scales the draw by the stream's own maximum to compare it with the chance. A weapon at speed
    // 10 has squared speed 100, so the cry plays when the draw is below 0.45.
    const float draw =
        static_cast<float>(Rand(MOTION_RANDOM_STREAM)) / static_cast<float>(RandMax(MOTION_RANDOM_STREAM));
    if (!(draw < chance)) return false;
    cAudioEvent event("DeathBig");
    FillBodyPart(event, zombie);
    event.SetInt("BodyTypeSelectMode", 1);
    PostAudio(event);
    return true;
}

void cAVManager::ShowSurvivorSubtitle(int32_t speaker, int32_t textId, int32_t textLength) {
    // The text's length only sets how long the line stays; the event itself carries just the id.
    SetSubtitleTimer(GetSubtitleSeconds(textLength));
    // The text id travels in the data word, as every other line the subtitle box shows: the object word
    // is read as an actor.
    PostEventWithData(speaker, nullptr, textId, SUBTITLE_KIND);
}

void cAVManager::RumbleForAttack(const cGameActor* attacker, int32_t hitType, const char* vehicleName,
                                 int32_t pattern) {
    // Later choices override earlier ones: the hit type gives the default, the bike replaces it,
    // and an explicit pattern replaces both. Negative patterns are ignored, while pattern 0 leaves
    // kind 0 and so stops the rumble.
    int32_t kind = aveffects::GetHitTypeRumble(hitType);
    if (vehicleName != nullptr && std::strcmp(vehicleName, "KXRBike") == 0) kind = 9;
    if (pattern != NO_VIBRATION_PATTERN && pattern >= 0) kind = pattern;
    if (kind != 0) RumbleActor(attacker, kind);
}

// ---- The combat notifications ----

namespace {

// Where a blow on a zombie sounds: above its feet, by who struck.
constexpr float ACTOR_HIT_ZOMBIE_HEIGHT = 1.3716f;
constexpr float ZOMBIE_HIT_ZOMBIE_HEIGHT = 1.2192f;
constexpr int32_t HIT_TYPE_IDLE = 30;
constexpr int32_t HIT_TYPE_SPARK = 25;
constexpr int32_t WEAPON_HIT_TIMER = 20;

COORD3 Raised(const COORD3& position, float height) { return COORD3(position.x, position.y + height, position.z); }

// The damage of the notifications that carry it as a word: its float's bits.
float WordFloat(tAIWord word) { return std::bit_cast<float>(static_cast<uint32_t>(word)); }

const char* VehicleItemName(const cGameActor* actor) {
    // Follows actor, vehicle, owning prop and item definition, and gives null as soon as a link is
    // missing, as for an actor on foot. RumbleForAttack accepts that null.
    const cVehicle* vehicle = actor != nullptr ? actor->GetStatusInfo().mVehicle : nullptr;
    const cDynamicProp* owner = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    return owner != nullptr && owner->mItemDef != nullptr ? owner->mItemDef->GetName() : nullptr;
}

}  // namespace

tZombieAudioSource cAVManager::GetZombieAudioSource(const cZombieInfo& zombie) {
    tZombieAudioSource source;
    source.mPosition = zombie.GetPosition();
    // A cZombieInfo is asked only for its current position, so both fields get it and the source
    // has no movement. mSilent is not filled in here and keeps its default.
    source.mPreviousPosition = zombie.GetPosition();
    source.mBodyType = zombie.mBodyType;
    source.mActive = zombie.IsActive();
    source.mGasZombie = zombie.IsGasZombie();
    return source;
}

void cAVManager::OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp* weapon, int32_t hitType, float, tAIWord) {
    if (zombie == nullptr) return;
    // A weapon that is not a dynamic prop counts as none, so the blow sounds unarmed and no timer
    // is restarted.
    cDynamicProp* weaponProp = weapon != nullptr && weapon->IsDynamic() ? static_cast<cDynamicProp*>(weapon) : nullptr;
    PlayHitBodySound(attacker, Raised(zombie->GetPosition(), ACTOR_HIT_ZOMBIE_HEIGHT), weaponProp, hitType,
                     attacker != nullptr && attacker->IsNPC());
    RumbleForAttack(attacker, hitType, VehicleItemName(attacker), NO_VIBRATION_PATTERN);
    // The timer is restarted even when the blow made no sound, since the result of
    // PlayHitBodySound is not looked at. Hit types 25 and 30 leave it alone.
    if (weaponProp != nullptr && hitType != HIT_TYPE_IDLE && hitType != HIT_TYPE_SPARK)
        weaponProp->RestartKeyedTimer(WEAPON_HIT_TIMER);
}

void cAVManager::OnNotify60(tAIWord, tAIWord zombieWord, tAIWord weaponWord, tAIWord hitType, tAIWord, tAIWord) {
    // The words carry pointers as integers, so the sender must put a cZombieInfo in this one and a
    // cProp in the weapon's; zero means none.
    const cZombieInfo* zombie = reinterpret_cast<const cZombieInfo*>(zombieWord);
    if (zombie == nullptr) return;
    PlayHitBodySound(nullptr, Raised(zombie->GetPosition(), ZOMBIE_HIT_ZOMBIE_HEIGHT),
                     AsDynamic(reinterpret_cast<const cProp*>(weaponWord)), static_cast<int32_t>(hitType), true);
}

void cAVManager::OnNotify61(cGameActor*, cZombieInfo*, cProp*, cZombieInfo* zombie, tAIWord) {
    // A survivor who became this zombie is no longer tracked by it.
    if (zombie != nullptr) ForgetZombifiedZombie(zombie->mZombieIndex);
}

void cAVManager::PlayActorHitBodySound(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                       float damage, const COORD3* point, bool direct) {
    // Both actors and a positive damage are required; zero, negative or NaN damage is silent.
    // Blows without an attacking actor take PlayBiteSound instead.
    if (attacker == nullptr || victim == nullptr || !(damage > 0.0f)) return;
    // Without a contact point the sound comes from the victim's position.
    PlayHitBodySound(attacker, point != nullptr ? *point : victim->GetPosition(), AsDynamic(weapon), hitType, direct);
}

void cAVManager::OnBossDamagedNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                  float damage, const COORD3* point) {
    PlayActorHitBodySound(attacker, victim, weapon, hitType, damage, point, true);
}

void cAVManager::OnWeaponHitObjectA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                                    tAIWord point) {
    PlayActorHitBodySound(reinterpret_cast<cGameActor*>(attacker), reinterpret_cast<cGameActor*>(victim),
                          reinterpret_cast<cProp*>(weapon), static_cast<int32_t>(hitType), WordFloat(damage),
                          reinterpret_cast<const COORD3*>(point), false);
}

void cAVManager::OnNotify66(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* point) {
    PlayActorHitBodySound(attacker, victim, weapon, hitType, damage, point, false);
}

void cAVManager::OnPlayerKnockedC(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                                  tAIWord point) {
    // The blow's sound comes first, so the early returns below hold back only the apology.
    OnWeaponHitObjectA(attacker, victim, weapon, hitType, damage, point);
    // An NPC whose blow meant for someone else landed on a player says sorry; the one survivor whose
    // special state takes the blow for a purpose does not.
    const cGameActor* npc = reinterpret_cast<const cGameActor*>(attacker);
    // An attacker without NPC status, such as a player, has no attack target to compare and never
    // apologizes.
    const cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr || !(WordFloat(damage) > 0.0f)) return;
    const cNPCStatusInfo::tAttackTarget& target = status->mAttackTarget;
    // No apology without a target, or when the victim was the target. If the target holds a
    // zombie, the hit on the player was a mistake whatever the actor field says, so the voice
    // plays.
    if (!target.IsSet() ||
        (target.GetZombie() == nullptr && target.GetActor() == reinterpret_cast<const cGameActor*>(victim)))
        return;
    const cNPCItem* definition = npc->GetCharacterDefinition();
    // Both the name and the special state are needed for the exemption: outside that state this
    // survivor apologizes like any other, and so does an NPC without a definition.
    if (definition != nullptr && definition->GetNameHash() == HashName(APOLOGY_EXEMPT_SURVIVOR) &&
        npc->IsBusyWithSpecialState())
        return;
    cNPCAI::PlayVoice(npc, "SurvivorApology");
}

void cAVManager::OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                                const COORD3* point) {
    PlayActorHitBodySound(attacker, victim, weapon, hitType, damage, point, false);
}

void cAVManager::OnNotify160(cZombieInfo* zombie, const COORD3* velocity) {
    // The velocity comes from the notification, because the source built here has none.
    // PlayZombieDeathCry still drops anything slower than 18.
    if (zombie != nullptr && velocity != nullptr) PlayZombieDeathCry(GetZombieAudioSource(*zombie), *velocity);
}

void cAVManager::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                    float damage, const COORD3*) {
    // Only the victim is required, so a null attacker still makes a sound. The same test guards
    // the camera call below: a blow without damage does not end the aiming.
    if (victim == nullptr || !(damage > 0.0f)) return;
    PlayHitBodySound(attacker, HeadOf(victim->GetPosition()), AsDynamic(weapon), hitType, false);
    // A hit on the player ends the weapon view's aiming.
    mCameraDirector->OnPlayerHitInWeaponView(victim);
}

namespace {

// What a zombie strikes with: looters and mercenaries swing the prop their body holds.
const cDynamicProp* ZombieWeapon(const cZombieInfo& zombie) {
    // Other zombies, and those without a body part, give null, which sends the blow to the unarmed
    // table.
    return zombie.IsMercenaryOrLooter() && zombie.mBodyPart != nullptr ? zombie.mBodyPart->mHeldProp : nullptr;
}

}  // namespace

void cAVManager::OnNPCHurt(cZombieInfo* zombie, cGameActor* victim, int32_t hitType) {
    // The zombie is the one striking: the blow has no attacking actor.
    PlayBiteSound(zombie, victim, hitType);
}

void cAVManager::PlayBiteSound(const cZombieInfo* zombie, const cGameActor* victim, int32_t hitType) {
    if (zombie == nullptr || victim == nullptr) return;
    // With no attacker, hit type 0 gives "ZombieImpactSwipe" rather than the light punch.
    PlayHitBodySound(nullptr, victim->GetPosition(), ZombieWeapon(*zombie), hitType, true);
}

void cAVManager::OnNotify63(cGameActor*, cZombieInfo* zombie, cProp*, tAIWord record) {
    // The record word must hold a cZombieExplodeLimbsBroadcastEvent; only null is caught. Its limb
    // value serves as the kind, so 1 gives "HeadExplode" and 0 is silent.
    const auto* explode = reinterpret_cast<const cZombieExplodeLimbsBroadcastEvent*>(record);
    if (zombie == nullptr || explode == nullptr) return;
    // Zombies carry no frozen state yet, so a body destroyed whole never shatters as ice.
    PlayBodyDestroyedSound(GetZombieAudioSource(*zombie), static_cast<uint32_t>(explode->mLimbsToExplode), false);
}

// Accepts a null actor and may return null, which leaves a held-item name without a sound.
const cDynamicProp* cAVManager::FindHeldProp(const cGameActor* actor) const {
    return actor != nullptr ? actor->GetStatusInfo().GetHeldProp() : nullptr;
}
