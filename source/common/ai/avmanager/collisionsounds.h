// The rules behind the sounds of contacts: surface names and classes, a prop's sound bank, the size
// sound of props landing on grass or glass and which props break parts off static props. Surface
// indices reach here from peers' bullet events, so every index outside the table is read safely.
#pragma once

#include <cstdint>

namespace collisionsounds {

constexpr int32_t NUM_SURFACES = 33;
constexpr int32_t SURFACE_GLASS = 6;
constexpr int32_t SURFACE_GRASS = 7;
constexpr int32_t SURFACE_WATER = 11;
constexpr int32_t BANK_NAME_LENGTH = 64;

// `AudioActionBits` of an item.
constexpr uint32_t AUDIO_CARRY_SOUND = 0x2;
constexpr uint32_t AUDIO_ACTOR_HIT = 0x4;
constexpr uint32_t AUDIO_BULLET_TYPE = 0x8;
constexpr uint32_t AUDIO_SOFT = 0x10;
constexpr uint32_t AUDIO_QUIET_WHILE_HELD = 0x80;
constexpr uint32_t AUDIO_P_BANK = 0x100;
constexpr uint32_t AUDIO_BODY_ATTACH = 0x200;

// The surface's name; null for an index outside 0..32.
const char* GetSurfaceName(int32_t surface);
// "SoftSurface", "Water" or "HardSurface" (for every index outside the table too).
const char* GetSurfaceClass(int32_t surface);

// The bank of an item: its `AudioFilename` as "%s_p" with bit 0x100, else as it is. False (and an
// empty bank) when the name is empty or begins with "_": the item has no bank.
bool FormatBankName(const char* audioFilename, uint32_t audioActionBits, char (&bank)[BANK_NAME_LENGTH]);
bool IsBankMissing(const char* bank);

// "Large...", "Medium..." or "Small..." by the volume of the prop's body extents grown by the margin
// on every side (volume above 1, above 0.2, else).
constexpr float SIZE_SOUND_MARGIN = 0.05f;
const char* GetSizeSoundPrefix(float dx, float dy, float dz);
// The size sound's whole name ("MediumPropHitGrass"); false for surfaces without one.
bool FormatSizeSound(int32_t surface, float dx, float dy, float dz, char (&name)[BANK_NAME_LENGTH]);

// Whether a prop striking static geometry breaks the part it struck: the listed small props at any
// speed, else a prop of `Weight` 6.0 or more striking faster than 4.0.
constexpr float PART_BREAK_WEIGHT = 6.0f;
constexpr float PART_BREAK_SPEED = 4.0f;
bool BreaksStaticPart(const char* itemName, float weight, float contactSpeed);

// The bullet type of a bullet's hit: the prop's `AudioItemName` with bit 0x8, else "Generic".
const char* GetBulletType(const char* audioItemName, uint32_t audioActionBits);

// The frames of a 30-per-second clock between two hamstro ball contact reactions.
constexpr int32_t HAMSTRO_CONTACT_FRAMES = 15;
// Pushes given to movable bodies: bullets, prop hits and hits on zombies.
constexpr float BULLET_PUSH = 50.0f;
constexpr float PROP_HIT_PUSH = 40.0f;
constexpr float ZOMBIE_HIT_PUSH = 12.0f;

}  // namespace collisionsounds
