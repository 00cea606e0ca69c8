// The attack and reaction names, and the lookups of hit types and player buttons by name.
#include "source/common/ai/hittypenames.h"

#include <cstring>

#include "library/systemlib/common/textscan.h"
#include "source/common/ai/playerbuttons.h"

// clang-format off
const char* const gAttackTypeNames[ATTACK_TYPE_COUNT] = {
    "meleelight", "meleemedium", "meleeheavy", "thrownprop", "bullet", "weaponlight", "weaponmedium",
    "weaponheavy", "heavybluntobj", "vehicle", "stomp", "rerodipath", "flatten", "specialized", "knockback",
    "explosion", "particle_blob", "zombiehitzombie", "handsoff", "facebreaker", "bellyflop", "elbowdrop",
    "dropkick", "supermanpunch", "haymaker", "electrified", "frozen", "pickupzombie", "autoexplode", "pushoff",
    "weaponambient", "fieldgoalkick", "bloodloss", "door", "dummy", "jumpkick",
};
// Indexed by hit type, so a name's position is its value: "lightreaction1" is 0 and "weaponlight"
// is 32, while in gAttackTypeNames "weaponlight" is 5. An index from one table must not be used in
// the other. Too many names would fail to compile, but too few would leave null pointers at the
// end, so a name and HIT_TYPE_COUNT have to change together.
const char* const gHitReactionNames[HIT_TYPE_COUNT] = {
    "lightreaction1", "lightreaction2", "weaponslicevertical", "staggermedium", "onknees", "mediumreaction4",
    "knocked2ground", "fatalreaction1", "weaponsmashdown", "uppercut", "reactiontocrawl", "pushableharddump",
    "hitreactionall", "hitreactionstaggermediumlight", "gunshotfront", "stunnedreaction", "onbackreaction",
    "getupreaction", "fatalonback", "fatalgetup", "fatalkickonbelly", "onbellyreaction", "fatalreactiononbelly",
    "fatalreactionpiledriver", "fatalcombooarsawheavy", "fatalchainsawheavy", "flipfromgrapple", "pushoffgrapple",
    "staggerandfalltobelly", "lawndartseizure", "propplaceonhead", "grappleenter", "weaponlight", "weaponmedium",
    "weaponheavy", "weaponcrushforward", "frontkick", "fatalfrontkick", "ragdoll", "shoved", "shovedhard",
    "bikereactions", "bikedonut", "bikedonutheavy", "weaponslicehorizontal", "placepaintingprop", "queenbee",
    "zombietank", "slipping", "romancandle", "tokneesanddie", "fatalgroup1", "lightstagger", "deathbyfire",
    "reactionfallingtocrawl", "pushabledump", "headburst", "onass", "heavyspin", "heavycharge", "pushableheadon",
    "pushableside", "none", "handsoff", "facebreaker", "bellyflop", "trainreactions", "pickupzombie",
    "gaszombieheadexplode", "headshot", "superslicer", "electrocuted", "bhc", "door", "fatalgroup2", "footsweep",
    "handsofffront", "facebreakerfront", "powerbomb", "weaponheavymedium", "fatalthrown", "sound", "bhcfatal", "sbhc",
    "pushablesoftdump", "pushablelight", "drillbucket",
};
// clang-format on

int32_t FindHitType(const char* text) {
    // Rejecting null here keeps it away from strcmp, and an empty text can never match an unnamed
    // entry.
    if (text == nullptr || text[0] == '\0') return -1;
    // Searches gHitTypeNames, not the reaction names above. The match is exact and case-sensitive,
    // and the lowest index wins if a name appears twice.
    for (int32_t type = 0; type < HIT_TYPE_COUNT; ++type)
        if (std::strcmp(text, gHitTypeNames[type]) == 0) return type;
    // -1 lies outside the table, so a caller has to test for it before using the result as an
    // index.
    return -1;
}

int32_t FindPlayerButtonNoCase(const char* text) {
    if (text == nullptr || text[0] == '\0') return PLAYERBUTTON_NONE;
    // Buttons with an empty name are skipped and cannot be found by text. The result is the
    // position in gPlayerButtonNames, the first one whose name matches regardless of case.
    for (int32_t index = 0; index < PLAYERBUTTON_COUNT; ++index)
        if (gPlayerButtonNames[index][0] != '\0' && CompareTextNoCase(text, gPlayerButtonNames[index], 0) == 0)
            return index;
    return PLAYERBUTTON_NONE;
}
