// The rules of the sounds of bodies: the audio event types, how far zombies are heard, the hit-body
// sound of unarmed blows, body falls, deaths, held-item and vocal names, the thinning of random motion
// sounds and the survivor subtitle's time.
#pragma once

#include <cstdint>

namespace actoraudio {

enum eAudioEventType : int32_t {
    AUDIOEVENT_FOOTSTEP = 0,
    AUDIOEVENT_MOTION = 1,
    AUDIOEVENT_MOTION_HELD = 2,
    AUDIOEVENT_VOCALFX = 3,
    AUDIOEVENT_NONE = 4,
    AUDIOEVENT_VOICEGASP = 5,
    AUDIOEVENT_GLOBAL = 6,
    AUDIOEVENT_INWATER = 7,
    AUDIOEVENT_CLOTHFOLEY = 8,
    AUDIOEVENT_MOTION_RANDOM = 9,
};

constexpr float HEAD_HEIGHT = 1.6764f;
constexpr int32_t NAME_LENGTH = 64;

// The posting category of an actor's event by type.
int32_t GetActorPostCategory(int32_t type);

// Looters and mercenaries (BodyType 22 to 26) are heard farther.
bool IsSpecialZombieBody(int32_t bodyType);
float GetZombieAudioRange(int32_t bodyType);
float GetZombieFootstepRange(int32_t bodyType);
// Whether a zombie's request of the type is heard at the distance from the listener: voices and gasps
// at any range, other types up to 5 within range, footsteps only within their own shorter range.
bool IsZombieEventAudible(int32_t type, int32_t bodyType, float distance);

// The footstep's surface name; indices outside the table give "Cement".
const char* GetFootstepSurfaceName(int32_t surface);

// The hit-body sound of a blow without a weapon (bank "fx_main"); null for hit types without one.
const char* GetUnarmedHitBodySound(int32_t hitType, bool hasAttacker);

// The name of a ragdoll's fall by its vertical contact speed and the ragdoll part kind it landed on;
// null for no sound.
const char* GetBodyFallName(float verticalSpeed, int32_t partKind);

// A zombie's death cry needs a speed of 18.
constexpr float DEATH_MIN_SPEED = 18.0f;
bool IsZombieDeathAudible(float speed);
// The chance of "DeathBig" for a ridden or carried weapon of squared speed s; 0 below 16.
float GetDeathBigChance(float speedSquared);

// The seconds a survivor's subtitle stays: 1.06 plus 0.05 for each character past 15.
float GetSubtitleSeconds(int32_t textLength);

// The divisor that thins random motion sounds: 100 / speed^2 clamped to 3..30 (2..15 in a vehicle),
// worked out in floating point so a standing actor gets the largest divisor.
int32_t GetMotionRandomDivisor(float speed, bool inVehicle);

// A vocal effect's "bank-asset" name split at the first minus sign; false (both empty) without one.
bool SplitVocalFXName(const char* name, char (&bank)[NAME_LENGTH], char (&asset)[NAME_LENGTH]);

// A "-helditem-" name resolved against the held item: false when it is silent (a carry sound for an
// item without bit 0x2). The asset takes the item's `AudioItemName` in place of the prefix; the bank
// is the item's `AudioFilename`, as "%s_p" for a held motion (type 2) with bit 0x100.
constexpr const char* HELD_ITEM_PREFIX = "-helditem-";
bool IsHeldItemName(const char* name);
bool ResolveHeldItemSound(const char* name, int32_t type, const char* itemAudioName, const char* itemAudioFile,
                          uint32_t itemAudioBits, char (&asset)[NAME_LENGTH], char (&bank)[NAME_LENGTH]);

// The body destruction sound by the record's kind bits; null when a shatter has no freeze.
const char* GetBodyDestroyedSound(uint32_t kind, bool frozen);

}  // namespace actoraudio
