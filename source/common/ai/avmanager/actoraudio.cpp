// The body sound rules of the AV manager.
#include "source/common/ai/avmanager/actoraudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "source/common/ai/avmanager/collisionsounds.h"

namespace actoraudio {

namespace {

// Holds the rules of body sounds as plain functions with no shared state: event types, body types,
// speeds and hit types go in, and sound names, ranges, chances and times come out. Names come back
// either as constant strings, where null means that nothing plays, or in NAME_LENGTH buffers the
// caller supplies, where false means the same. The callers in the AV manager ask these rules first
// and build an audio event only from a usable answer. Comparisons are often written negated so
// that a NaN speed or distance takes the silent branch.
struct tUnarmedSound {
    int32_t mHitType;
    const char* mSound;
};
constexpr tUnarmedSound UNARMED_SOUNDS[] = {{1, "ZombieImpactHeavyPunch"},
                                            {2, "ZombieImpactHeavyPunch"},
                                            {10, "CrunchZombieBack"},
                                            {11, "ZombieImpactRoundhouse"},
                                            {14, "ZombieImpactRoundhouse"},
                                            {22, "ZombieImpactRoundhouse"},
                                            {35, "ZombieImpactRoundhouse"},
                                            {17, "ZombieHitZombie"},
                                            {33, "ZombieHitZombie"},
                                            {21, "ZombieImpactSpecialPunch"},
                                            {23, "ZombieImpactSpecialPunch"},
                                            {24, "ZombieImpactSpecialPunch"},
                                            {25, "BodySpark"}};

constexpr float SPECIAL_RANGE = 25.0f;
constexpr float NORMAL_RANGE = 10.0f;
constexpr float SPECIAL_FOOTSTEP_RANGE = 15.0f;
constexpr float NORMAL_FOOTSTEP_RANGE = 5.0f;
// Fall speeds are negative because down is negative, so a harder fall is a smaller number.
constexpr float BODY_FALL_SPEED = -6.0f;
constexpr float HEAD_FALL_SPEED = -40.0f;
constexpr float SOFT_HEAD_FALL_SPEED = -20.0f;

// Cuts the text to 63 characters so that the terminator fits. The source needs no terminator of
// its own, which lets SplitVocalFXName copy just the part before the minus sign.
void CopyName(char (&out)[NAME_LENGTH], const char* text, size_t length) {
    length = std::min(length, sizeof(out) - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

}  // namespace

int32_t GetActorPostCategory(int32_t type) {
    switch (type) {
        case AUDIOEVENT_FOOTSTEP: return 2;
        case AUDIOEVENT_MOTION:
        case AUDIOEVENT_MOTION_HELD:
        case AUDIOEVENT_MOTION_RANDOM: return 6;
        default: return 0;
    }
}

bool IsSpecialZombieBody(int32_t bodyType) { return bodyType >= 22 && bodyType <= 26; }

float GetZombieAudioRange(int32_t bodyType) { return IsSpecialZombieBody(bodyType) ? SPECIAL_RANGE : NORMAL_RANGE; }

float GetZombieFootstepRange(int32_t bodyType) {
    return IsSpecialZombieBody(bodyType) ? SPECIAL_FOOTSTEP_RANGE : NORMAL_FOOTSTEP_RANGE;
}

// Leans on the order of the enum: types 6 and up are refused here, and only VOICEGASP skips the
// range test. A footstep must pass both ranges, so a body of type 22 at distance 20 is heard for
// motion but not for its steps, which end at 15.
bool IsZombieEventAudible(int32_t type, int32_t bodyType, float distance) {
    if (type == AUDIOEVENT_VOICEGASP) return true;
    if (type < 0 || type > AUDIOEVENT_VOICEGASP || !(distance <= GetZombieAudioRange(bodyType))) return false;
    if (type == AUDIOEVENT_FOOTSTEP) return distance <= GetZombieFootstepRange(bodyType);
    return true;
}

const char* GetFootstepSurfaceName(int32_t surface) {
    const char* name = collisionsounds::GetSurfaceName(surface);
    return name ? name : "Cement";
}

const char* GetUnarmedHitBodySound(int32_t hitType, bool hasAttacker) {
    // Type 0 is answered before the table because its sound depends on who struck; the table holds
    // only types with one fixed sound.
    if (hitType == 0) return hasAttacker ? "ZombieImpactLightPunch" : "ZombieImpactSwipe";
    for (const tUnarmedSound& row : UNARMED_SOUNDS)
        if (row.mHitType == hitType) return row.mSound;
    return nullptr;
}

const char* GetBodyFallName(float verticalSpeed, int32_t partKind) {
    if (!(verticalSpeed < BODY_FALL_SPEED)) return nullptr;
    // Parts 1 to 5 never fall back to "BodyFall". At a speed of -30, part 2 is silent, part 5
    // gives "BodyFallHead" and part 0 gives "BodyFall".
    if (partKind >= 1 && partKind <= 4) return verticalSpeed < HEAD_FALL_SPEED ? "BodyFallHead" : nullptr;
    if (partKind == 5) return verticalSpeed < SOFT_HEAD_FALL_SPEED ? "BodyFallHead" : nullptr;
    return "BodyFall";
}

bool IsZombieDeathAudible(float speed) { return speed >= DEATH_MIN_SPEED; }

float GetDeathBigChance(float speedSquared) {
    if (!(speedSquared >= 16.0f)) return 0.0f;
    // The bounds are squared speeds, so 16 and 144 stand for 4 and 12. A faster weapon has the
    // lower chance: speed 10 gives 0.45, speed 13 gives 0.2.
    return speedSquared < 144.0f ? 0.45f : 0.2f;
}

float GetSubtitleSeconds(int32_t textLength) {
    // The max keeps short texts from going below the base time: 10 characters give 1.06 seconds,
    // 35 give 2.06.
    return 1.06f + 0.05f * static_cast<float>(std::max(0, textLength - 15));
}

int32_t GetMotionRandomDivisor(float speed, bool inVehicle) {
    const float low = inVehicle ? 2.0f : 3.0f;
    const float high = inVehicle ? 15.0f : 30.0f;
    const float speedSquared = speed * speed;
    // A standing actor (speed 0) would divide by zero: it is as thinned out as can be.
    if (!(speedSquared > 0.0f)) return static_cast<int32_t>(high);
    // The lower bound also keeps the divisor above zero for the caller's modulo. On foot, speed 5
    // gives 4, and speed 10 gives 1, raised to 3.
    return static_cast<int32_t>(std::clamp(100.0f / speedSquared, low, high));
}

bool SplitVocalFXName(const char* name, char (&bank)[NAME_LENGTH], char (&asset)[NAME_LENGTH]) {
    // Both buffers are cleared before the name is read, so the name must not lie in either of
    // them. "a-b-c" splits into bank "a" and asset "b-c".
    bank[0] = asset[0] = '\0';
    const char* minus = name ? std::strchr(name, '-') : nullptr;
    if (minus == nullptr) return false;
    CopyName(bank, name, static_cast<size_t>(minus - name));
    CopyName(asset, minus + 1, std::strlen(minus + 1));
    return true;
}

bool IsHeldItemName(const char* name) {
    return name != nullptr && std::strncmp(name, HELD_ITEM_PREFIX, std::strlen(HELD_ITEM_PREFIX)) == 0;
}

bool ResolveHeldItemSound(const char* name, int32_t type, const char* itemAudioName, const char* itemAudioFile,
                          uint32_t itemAudioBits, char (&asset)[NAME_LENGTH], char (&bank)[NAME_LENGTH]) {
    asset[0] = bank[0] = '\0';
    if (!IsHeldItemName(name)) return false;
    const char* rest = name + std::strlen(HELD_ITEM_PREFIX);
    // Only names whose rest starts with "Carry" need the carry bit. For an item named "Pipe",
    // "-helditem-CarryIdle" gives "PipeCarryIdle" when the bit is set and is silent when it is
    // not.
    if (std::strncmp(rest, "Carry", 5) == 0 && (itemAudioBits & collisionsounds::AUDIO_CARRY_SOUND) == 0) return false;
    std::snprintf(asset, sizeof(asset), "%s%s", itemAudioName ? itemAudioName : "", rest);
    const bool pBank = type == AUDIOEVENT_MOTION_HELD && (itemAudioBits & collisionsounds::AUDIO_P_BANK) != 0;
    std::snprintf(bank, sizeof(bank), pBank ? "%s_p" : "%s", itemAudioFile ? itemAudioFile : "");
    return true;
}

const char* GetBodyDestroyedSound(uint32_t kind, bool frozen) {
    // The kind is compared as a whole value, not bit by bit: 1 is the head alone, while 33 matches
    // no case and gives "LimbExplode".
    switch (kind) {
        case 0: return frozen ? "BodyFrozenShatter" : nullptr;
        case 1: return "HeadExplode";
        case 32:
        case 128: return "BodyExplode";
        default: return "LimbExplode";
    }
}

}  // namespace actoraudio
