// The contact sound rules of the AV manager.
#include "source/common/ai/avmanager/collisionsounds.h"

#include <cstdio>
#include <cstring>

namespace collisionsounds {

namespace {

// The position in this table is the surface index, so the SURFACE_ constants and the numbers in
// SOFT_SURFACES must follow any entry that is inserted or moved. Index 14, "--Invalid--", is
// inside the range and its text is returned like the others.
constexpr const char* SURFACE_NAMES[NUM_SURFACES] = {
    "Generic",     "Cement",  "Ceramic",     "Dirt",       "Fabric",     "Foliage",    "Glass",
    "Grass",       "Gravel",  "MetalHollow", "MetalSolid", "Water",      "WoodHollow", "WoodSolid",
    "--Invalid--", "Plastic", "Brick",       "ChainLink",  "Cloth",      "Concrete",   "Electrical",
    "Light",       "Neon",    "Road",        "Rubber",     "Sand",       "Stone",      "Wasteland",
    "WoodRug",     "Marble",  "MetalVent",   "OldWood",    "BankMachine"};
// Indices into SURFACE_NAMES: Fabric, Foliage, Grass, Cloth and WoodRug.
constexpr int32_t SOFT_SURFACES[] = {4, 5, 7, 18, 28};

// Thrown things small enough to break a part whatever their weight.
constexpr const char* ALWAYS_BREAKING_PROPS[] = {
    "Arrow",    "Arrow_explosive", "Gems_Pieces", "FireworkRockets_single", "BazookaRocket", "Golfball",
    "Baseball", "SoccerBall",      "Basketball",  "Plate_Single",           "BowlingPin"};

}  // namespace

const char* GetSurfaceName(int32_t surface) {
    return surface >= 0 && surface < NUM_SURFACES ? SURFACE_NAMES[surface] : nullptr;
}

const char* GetSurfaceClass(int32_t surface) {
    if (surface == SURFACE_WATER) return "Water";
    for (int32_t soft : SOFT_SURFACES)
        if (surface == soft) return "SoftSurface";
    return "HardSurface";
}

bool IsBankMissing(const char* bank) { return bank == nullptr || bank[0] == '\0' || bank[0] == '_'; }

bool FormatBankName(const char* audioFilename, uint32_t audioActionBits, char (&bank)[BANK_NAME_LENGTH]) {
    bank[0] = '\0';
    if (IsBankMissing(audioFilename)) return false;
    // With the bit set, "Bat" becomes "Bat_p". The result is cut to 63 characters if it is longer,
    // as the terminator must fit too.
    std::snprintf(bank, sizeof(bank), (audioActionBits & AUDIO_P_BANK) ? "%s_p" : "%s", audioFilename);
    return true;
}

const char* GetSizeSoundPrefix(float dx, float dy, float dz) {
    // The physics bounds carry the margin on every side.
    const float grow = 2.0f * SIZE_SOUND_MARGIN;
    // A body of 0.5 on each side grows to 0.6, a volume of 0.216 and so "Medium"; without the
    // margin it would be 0.125 and "Small".
    const float volume = (dx + grow) * (dy + grow) * (dz + grow);
    if (volume > 1.0f) return "Large";
    if (volume > 0.2f) return "Medium";
    return "Small";
}

bool FormatSizeSound(int32_t surface, float dx, float dy, float dz, char (&name)[BANK_NAME_LENGTH]) {
    name[0] = '\0';
    if (surface != SURFACE_GRASS && surface != SURFACE_GLASS) return false;
    std::snprintf(name, sizeof(name), "%sPropHit%s", GetSizeSoundPrefix(dx, dy, dz), GetSurfaceName(surface));
    return true;
}

bool BreaksStaticPart(const char* itemName, float weight, float contactSpeed) {
    if (itemName != nullptr) {
        // The whole name must match, case included, so "Arrow" does not cover "Arrow_explosive".
        for (const char* breaker : ALWAYS_BREAKING_PROPS)
            if (std::strcmp(itemName, breaker) == 0) return true;
    }
    // A prop without a name is still judged here. Weight 6.0 is enough, but a speed of exactly 4.0
    // is not.
    return weight >= PART_BREAK_WEIGHT && contactSpeed > PART_BREAK_SPEED;
}

// The result can be the caller's own pointer, so it lives no longer than the item name passed in.
const char* GetBulletType(const char* audioItemName, uint32_t audioActionBits) {
    if ((audioActionBits & AUDIO_BULLET_TYPE) && audioItemName != nullptr && audioItemName[0] != '\0')
        return audioItemName;
    return "Generic";
}

}  // namespace collisionsounds
