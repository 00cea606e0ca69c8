// The zombie's hit reaction choice: a hit's reaction index (0 to 86) becomes the reaction animation a
// surviving zombie plays and the heading it takes for it. Most reactions have four directional
// animations, and the zombie is turned so that the blow arrives along the one its animation was made for.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"

// A forward declaration is enough here because the functions below take the hit only by const
// reference, which needs no size or layout. Code that creates a hit or reads its fields has to
// include the full definition itself, and so would an inline body added to this header that looked
// inside one. The const also means that the services and the choice receive the hit for reading,
// so their results come back through return values and pointer arguments, not through the record.
struct tHitInfo;

// Every reaction animation, by its name in the zombie animation data. Rows share animations where the
// reactions look alike: the default (row 26, reaction 62, unknown reactions) is the first quadrant of
// rows 0 and 1, whose fourth quadrant is also the first half of rows 36 and 37; row 12 plays rows 3's and
// 33's animations; rows 46 and 56 share three; row 69's mercenary pair is two of its ordinary three.
#define ZOMBIE_HIT_REACTION_ANIMATIONS(X)                                 \
    X(LIGHT_Q1, "zombie_hit_light_q1")                                    \
    X(LIGHT_Q2, "zombie_hit_light_q2")                                    \
    X(LIGHT_Q3, "zombie_hit_light_q3")                                    \
    X(LIGHT_Q4, "zombie_hit_light_q4")                                    \
    X(MERC_Q1, "merc_hit_q1")                                             \
    X(MERC_Q2, "merc_hit_q2")                                             \
    X(MERC_Q3, "merc_hit_q3")                                             \
    X(MERC_Q4, "merc_hit_q4")                                             \
    X(STAGGER_MEDIUM_Q1, "zombie_hit_staggermedium_q1")                   \
    X(STAGGER_MEDIUM_Q2, "zombie_hit_staggermedium_q2")                   \
    X(STAGGER_MEDIUM_Q3, "zombie_hit_staggermedium_q3")                   \
    X(STAGGER_MEDIUM_Q4, "zombie_hit_staggermedium_q4")                   \
    X(ON_KNEES_Q1, "zombie_hit_onknees_q1")                               \
    X(ON_KNEES_Q2, "zombie_hit_onknees_q2")                               \
    X(ON_KNEES_Q3, "zombie_hit_onknees_q3")                               \
    X(ON_KNEES_Q4, "zombie_hit_onknees_q4")                               \
    X(WEAPON_HEAVY_Q1, "zombie_hit_weaponheavy_q1")                       \
    X(WEAPON_HEAVY_Q2, "zombie_hit_weaponheavy_q2")                       \
    X(WEAPON_HEAVY_Q3, "zombie_hit_weaponheavy_q3")                       \
    X(WEAPON_HEAVY_Q4, "zombie_hit_weaponheavy_q4")                       \
    X(SHOVED_Q1, "zombie_hit_shoved_q1")                                  \
    X(SHOVED_Q2, "zombie_hit_shoved_q2")                                  \
    X(SHOVED_Q3, "zombie_hit_shoved_q3")                                  \
    X(SHOVED_Q4, "zombie_hit_shoved_q4")                                  \
    X(SHOVED_HARD_Q1, "zombie_hit_shovedhard_q1")                         \
    X(SHOVED_HARD_Q2, "zombie_hit_shovedhard_q2")                         \
    X(SHOVED_HARD_Q3, "zombie_hit_shovedhard_q3")                         \
    X(SHOVED_HARD_Q4, "zombie_hit_shovedhard_q4")                         \
    X(ZOMBIE_TANK_Q1, "zombie_hit_zombietank_q1")                         \
    X(ZOMBIE_TANK_Q2, "zombie_hit_zombietank_q2")                         \
    X(ZOMBIE_TANK_Q3, "zombie_hit_zombietank_q3")                         \
    X(ZOMBIE_TANK_Q4, "zombie_hit_zombietank_q4")                         \
    X(ON_ASS_Q1, "zombie_hit_onass_q1")                                   \
    X(ON_ASS_Q2, "zombie_hit_onass_q2")                                   \
    X(ON_ASS_Q3, "zombie_hit_onass_q3")                                   \
    X(ON_ASS_Q4, "zombie_hit_onass_q4")                                   \
    X(FOOTSWEEP_Q1, "zombie_hit_footsweep_q1")                            \
    X(FOOTSWEEP_Q2, "zombie_hit_footsweep_q2")                            \
    X(FOOTSWEEP_Q3, "zombie_hit_footsweep_q3")                            \
    X(FOOTSWEEP_Q4, "zombie_hit_footsweep_q4")                            \
    X(UPPERCUT_Q1, "zombie_hit_uppercut_q1")                              \
    X(UPPERCUT_Q2_A, "zombie_hit_uppercut_q2_a")                          \
    X(UPPERCUT_Q2_B, "zombie_hit_uppercut_q2_b")                          \
    X(UPPERCUT_Q3, "zombie_hit_uppercut_q3")                              \
    X(UPPERCUT_Q4, "zombie_hit_uppercut_q4")                              \
    X(WEAPON_MEDIUM_Q1, "zombie_hit_weaponmedium_q1")                     \
    X(WEAPON_MEDIUM_Q2_A, "zombie_hit_weaponmedium_q2_a")                 \
    X(WEAPON_MEDIUM_Q2_B, "zombie_hit_weaponmedium_q2_b")                 \
    X(WEAPON_MEDIUM_Q3, "zombie_hit_weaponmedium_q3")                     \
    X(WEAPON_MEDIUM_Q4, "zombie_hit_weaponmedium_q4")                     \
    X(STAGGER_LIGHT_Q1_A, "zombie_hit_staggerlight_q1_a")                 \
    X(STAGGER_LIGHT_Q1_B, "zombie_hit_staggerlight_q1_b")                 \
    X(STAGGER_LIGHT_Q1_C, "zombie_hit_staggerlight_q1_c")                 \
    X(STAGGER_LIGHT_Q2_A, "zombie_hit_staggerlight_q2_a")                 \
    X(STAGGER_LIGHT_Q2_B, "zombie_hit_staggerlight_q2_b")                 \
    X(STAGGER_LIGHT_Q2_C, "zombie_hit_staggerlight_q2_c")                 \
    X(STAGGER_LIGHT_Q2_D, "zombie_hit_staggerlight_q2_d")                 \
    X(STAGGER_LIGHT_Q2_E, "zombie_hit_staggerlight_q2_e")                 \
    X(STAGGER_LIGHT_Q3_A, "zombie_hit_staggerlight_q3_a")                 \
    X(STAGGER_LIGHT_Q3_B, "zombie_hit_staggerlight_q3_b")                 \
    X(STAGGER_LIGHT_Q3_C, "zombie_hit_staggerlight_q3_c")                 \
    X(STAGGER_LIGHT_Q4_A, "zombie_hit_staggerlight_q4_a")                 \
    X(STAGGER_LIGHT_Q4_B, "zombie_hit_staggerlight_q4_b")                 \
    X(STAGGER_LIGHT_Q4_C, "zombie_hit_staggerlight_q4_c")                 \
    X(WEAPON_LIGHT_Q1_A, "zombie_hit_weaponlight_q1_a")                   \
    X(WEAPON_LIGHT_Q1_B, "zombie_hit_weaponlight_q1_b")                   \
    X(WEAPON_LIGHT_Q2_A, "zombie_hit_weaponlight_q2_a")                   \
    X(WEAPON_LIGHT_Q2_B, "zombie_hit_weaponlight_q2_b")                   \
    X(WEAPON_LIGHT_Q2_C, "zombie_hit_weaponlight_q2_c")                   \
    X(WEAPON_LIGHT_Q3_A, "zombie_hit_weaponlight_q3_a")                   \
    X(WEAPON_LIGHT_Q3_B, "zombie_hit_weaponlight_q3_b")                   \
    X(WEAPON_LIGHT_Q4_A, "zombie_hit_weaponlight_q4_a")                   \
    X(WEAPON_LIGHT_Q4_B, "zombie_hit_weaponlight_q4_b")                   \
    X(WEAPON_LIGHT_Q4_C, "zombie_hit_weaponlight_q4_c")                   \
    X(WEAPON_LIGHT_Q4_D, "zombie_hit_weaponlight_q4_d")                   \
    X(FATAL_GROUP1_Q1_A, "zombie_hit_fatalgroup1_q1_a")                   \
    X(FATAL_GROUP1_Q1_B, "zombie_hit_fatalgroup1_q1_b")                   \
    X(FATAL_GROUP1_Q2_A, "zombie_hit_fatalgroup1_q2_a")                   \
    X(FATAL_GROUP1_Q2_B, "zombie_hit_fatalgroup1_q2_b")                   \
    X(FATAL_GROUP1_Q2_C, "zombie_hit_fatalgroup1_q2_c")                   \
    X(FATAL_GROUP1_Q3_A, "zombie_hit_fatalgroup1_q3_a")                   \
    X(FATAL_GROUP1_Q3_B, "zombie_hit_fatalgroup1_q3_b")                   \
    X(FATAL_GROUP1_Q4_A, "zombie_hit_fatalgroup1_q4_a")                   \
    X(FATAL_GROUP1_Q4_B, "zombie_hit_fatalgroup1_q4_b")                   \
    X(FATAL_GROUP1_Q4_C, "zombie_hit_fatalgroup1_q4_c")                   \
    X(FATAL_GROUP1_Q4_D, "zombie_hit_fatalgroup1_q4_d")                   \
    X(FATAL_GROUP1_Q4_E, "zombie_hit_fatalgroup1_q4_e")                   \
    X(LIGHT_STAGGER_Q1_A, "zombie_hit_lightstagger_q1_a")                 \
    X(LIGHT_STAGGER_Q1_B, "zombie_hit_lightstagger_q1_b")                 \
    X(LIGHT_STAGGER_Q2_A, "zombie_hit_lightstagger_q2_a")                 \
    X(LIGHT_STAGGER_Q2_B, "zombie_hit_lightstagger_q2_b")                 \
    X(LIGHT_STAGGER_Q2_C, "zombie_hit_lightstagger_q2_c")                 \
    X(LIGHT_STAGGER_Q2_D, "zombie_hit_lightstagger_q2_d")                 \
    X(LIGHT_STAGGER_Q3_A, "zombie_hit_lightstagger_q3_a")                 \
    X(LIGHT_STAGGER_Q3_B, "zombie_hit_lightstagger_q3_b")                 \
    X(LIGHT_STAGGER_Q4_A, "zombie_hit_lightstagger_q4_a")                 \
    X(LIGHT_STAGGER_Q4_B, "zombie_hit_lightstagger_q4_b")                 \
    X(HEAVY_SPIN_Q1, "zombie_hit_heavyspin_q1")                           \
    X(HEAVY_SPIN_Q2_A, "zombie_hit_heavyspin_q2_a")                       \
    X(HEAVY_SPIN_Q2_B, "zombie_hit_heavyspin_q2_b")                       \
    X(HEAVY_SPIN_Q3, "zombie_hit_heavyspin_q3")                           \
    X(HEAVY_SPIN_Q4, "zombie_hit_heavyspin_q4")                           \
    X(FATAL_GROUP2_Q1_A, "zombie_hit_fatalgroup2_q1_a")                   \
    X(FATAL_GROUP2_Q1_B, "zombie_hit_fatalgroup2_q1_b")                   \
    X(FATAL_GROUP2_Q2, "zombie_hit_fatalgroup2_q2")                       \
    X(FATAL_GROUP2_Q3_A, "zombie_hit_fatalgroup2_q3_a")                   \
    X(FATAL_GROUP2_Q3_B, "zombie_hit_fatalgroup2_q3_b")                   \
    X(FATAL_GROUP2_Q4, "zombie_hit_fatalgroup2_q4")                       \
    X(WEAPON_HEAVY_MEDIUM_Q1_A, "zombie_hit_weaponheavymedium_q1_a")      \
    X(WEAPON_HEAVY_MEDIUM_Q1_B, "zombie_hit_weaponheavymedium_q1_b")      \
    X(WEAPON_HEAVY_MEDIUM_Q1_C, "zombie_hit_weaponheavymedium_q1_c")      \
    X(WEAPON_HEAVY_MEDIUM_Q2_A, "zombie_hit_weaponheavymedium_q2_a")      \
    X(WEAPON_HEAVY_MEDIUM_Q2_B, "zombie_hit_weaponheavymedium_q2_b")      \
    X(WEAPON_HEAVY_MEDIUM_Q2_C, "zombie_hit_weaponheavymedium_q2_c")      \
    X(WEAPON_HEAVY_MEDIUM_Q3_A, "zombie_hit_weaponheavymedium_q3_a")      \
    X(WEAPON_HEAVY_MEDIUM_Q3_B, "zombie_hit_weaponheavymedium_q3_b")      \
    X(WEAPON_HEAVY_MEDIUM_Q3_C, "zombie_hit_weaponheavymedium_q3_c")      \
    X(WEAPON_HEAVY_MEDIUM_Q4_A, "zombie_hit_weaponheavymedium_q4_a")      \
    X(WEAPON_HEAVY_MEDIUM_Q4_B, "zombie_hit_weaponheavymedium_q4_b")      \
    X(FATAL_THROWN_Q1, "zombie_hit_fatalthrown_q1")                       \
    X(FATAL_THROWN_Q2_A, "zombie_hit_fatalthrown_q2_a")                   \
    X(FATAL_THROWN_Q2_B, "zombie_hit_fatalthrown_q2_b")                   \
    X(FATAL_THROWN_Q3, "zombie_hit_fatalthrown_q3")                       \
    X(FATAL_THROWN_Q4_A, "zombie_hit_fatalthrown_q4_a")                   \
    X(FATAL_THROWN_Q4_B, "zombie_hit_fatalthrown_q4_b")                   \
    X(FATAL_THROWN_Q4_C, "zombie_hit_fatalthrown_q4_c")                   \
    X(BHC_GAS_A, "zombie_hit_bhc_gas_a")                                  \
    X(BHC_GAS_B, "zombie_hit_bhc_gas_b")                                  \
    X(WEAPON_SMASHDOWN, "zombie_hit_weaponsmashdown")                     \
    X(FATAL_GETUP, "zombie_hit_fatalgetup")                               \
    X(SLICE_HORIZONTAL_FIRST, "zombie_hit_weaponslicehorizontal_first")   \
    X(SLICE_HORIZONTAL_SECOND, "zombie_hit_weaponslicehorizontal_second") \
    X(KNOCKED_TO_GROUND, "zombie_hit_knocked2ground")                     \
    X(FATAL_REACTION1, "zombie_hit_fatalreaction1")                       \
    X(PUSHABLE_DUMP, "zombie_hit_pushabledump")                           \
    X(GETUP_REACTION, "zombie_hit_getupreaction")                         \
    X(FATAL_KICK_ON_BELLY, "zombie_hit_fatalkickonbelly")                 \
    X(FATAL_PILEDRIVER, "zombie_hit_fatalreactionpiledriver")             \
    X(FATAL_COMBO_OARSAW_HEAVY, "zombie_hit_fatalcombooarsawheavy")       \
    X(FATAL_CHAINSAW_HEAVY, "zombie_hit_fatalchainsawheavy")              \
    X(STAGGER_AND_FALL_TO_BELLY, "zombie_hit_staggerandfalltobelly")      \
    X(LAWNDART_SEIZURE, "zombie_hit_lawndartseizure")                     \
    X(PROP_PLACE_ON_HEAD, "zombie_hit_propplaceonhead")                   \
    X(WEAPON_CRUSH_FORWARD, "zombie_hit_weaponcrushforward")              \
    X(PLACE_PAINTING_PROP, "zombie_hit_placepaintingprop")                \
    X(ROMAN_CANDLE, "zombie_hit_romancandle")                             \
    X(HANDS_OFF, "zombie_hit_handsoff")                                   \
    X(FACEBREAKER, "zombie_hit_facebreaker")                              \
    X(BELLYFLOP, "zombie_hit_bellyflop")                                  \
    X(PICKUP_ZOMBIE, "zombie_hit_pickupzombie")                           \
    X(ELECTROCUTED, "zombie_hit_electrocuted")                            \
    X(HANDS_OFF_FRONT, "zombie_hit_handsofffront")                        \
    X(FACEBREAKER_FRONT, "zombie_hit_facebreakerfront")                   \
    X(POWERBOMB, "zombie_hit_powerbomb")                                  \
    X(PUSHABLE_SOFT_DUMP, "zombie_hit_pushablesoftdump")                  \
    X(DRILL_BUCKET, "zombie_hit_drillbucket")                             \
    X(SLIPPING_A, "zombie_hit_slipping_a")                                \
    X(SLIPPING_B, "zombie_hit_slipping_b")                                \
    X(TO_KNEES_AND_DIE_A, "zombie_hit_tokneesanddie_a")                   \
    X(TO_KNEES_AND_DIE_B, "zombie_hit_tokneesanddie_b")                   \
    X(TO_KNEES_AND_DIE_C, "zombie_hit_tokneesanddie_c")                   \
    X(TO_KNEES_AND_DIE_D, "zombie_hit_tokneesanddie_d")                   \
    X(GAS_HEAD_EXPLODE_A, "zombie_hit_gaszombieheadexplode_a")            \
    X(GAS_HEAD_EXPLODE_B, "zombie_hit_gaszombieheadexplode_b")            \
    X(SOUND_A, "zombie_hit_sound_a")                                      \
    X(SOUND_B, "zombie_hit_sound_b")                                      \
    X(QUEEN_BEE_A, "zombie_hit_queenbee_a")                               \
    X(QUEEN_BEE_B, "zombie_hit_queenbee_b")                               \
    X(QUEEN_BEE_C, "zombie_hit_queenbee_c")                               \
    X(QUEEN_BEE_GAS_A, "zombie_hit_queenbee_gas_a")                       \
    X(QUEEN_BEE_GAS_B, "zombie_hit_queenbee_gas_b")                       \
    X(QUEEN_BEE_GAS_C, "zombie_hit_queenbee_gas_c")                       \
    X(QUEEN_BEE_GAS_D, "zombie_hit_queenbee_gas_d")                       \
    X(HEADBURST_GAS_A, "zombie_hit_headburst_gas_a")                      \
    X(HEADBURST_GAS_B, "zombie_hit_headburst_gas_b")                      \
    X(HEADSHOT_A, "zombie_hit_headshot_a")                                \
    X(HEADSHOT_B, "zombie_hit_headshot_b")                                \
    X(HEADSHOT_C, "zombie_hit_headshot_c")                                \
    X(DEATH_BY_FIRE_0, "zombie_hit_deathbyfire_0")                        \
    X(DEATH_BY_FIRE_1, "zombie_hit_deathbyfire_1")                        \
    X(DEATH_BY_FIRE_2, "zombie_hit_deathbyfire_2")                        \
    X(DEATH_BY_FIRE_3, "zombie_hit_deathbyfire_3")                        \
    X(DEATH_BY_FIRE_4, "zombie_hit_deathbyfire_4")                        \
    X(DEATH_BY_FIRE_IDLE_0, "zombie_hit_deathbyfire_idle_0")              \
    X(DEATH_BY_FIRE_IDLE_1, "zombie_hit_deathbyfire_idle_1")              \
    X(DEATH_BY_FIRE_IDLE_2, "zombie_hit_deathbyfire_idle_2")              \
    X(DEATH_BY_FIRE_IDLE_3, "zombie_hit_deathbyfire_idle_3")              \
    X(DEATH_BY_FIRE_IDLE_4, "zombie_hit_deathbyfire_idle_4")              \
    X(DEATH_BY_FIRE_IDLE_5, "zombie_hit_deathbyfire_idle_5")              \
    X(DEATH_BY_FIRE_IDLE_6, "zombie_hit_deathbyfire_idle_6")              \
    X(SLICE_VERTICAL_SIDE, "zombie_hit_weaponslicevertical_side")         \
    X(SLICE_VERTICAL_BEHIND, "zombie_hit_weaponslicevertical_behind")     \
    X(SLICE_VERTICAL_AHEAD, "zombie_hit_weaponslicevertical_ahead")       \
    X(PUSHABLE_HEAD_ON_Q1, "zombie_hit_pushableheadon_q1")                \
    X(PUSHABLE_HEAD_ON_Q2_A, "zombie_hit_pushableheadon_q2_a")            \
    X(PUSHABLE_HEAD_ON_Q2_B, "zombie_hit_pushableheadon_q2_b")            \
    X(PUSHABLE_HEAD_ON_Q3, "zombie_hit_pushableheadon_q3")                \
    X(PUSHABLE_HEAD_ON_Q4, "zombie_hit_pushableheadon_q4")                \
    X(PUSHABLE_SIDE_Q1, "zombie_hit_pushableside_q1")                     \
    X(PUSHABLE_SIDE_Q2_A, "zombie_hit_pushableside_q2_a")                 \
    X(PUSHABLE_SIDE_Q2_B, "zombie_hit_pushableside_q2_b")                 \
    X(PUSHABLE_SIDE_Q3, "zombie_hit_pushableside_q3")                     \
    X(PUSHABLE_SIDE_Q4, "zombie_hit_pushableside_q4")                     \
    X(SUPER_SLICER_Q1, "zombie_hit_superslicer_q1")                       \
    X(SUPER_SLICER_Q3, "zombie_hit_superslicer_q3")                       \
    X(SUPER_SLICER_BEHIND, "zombie_hit_superslicer_behind")               \
    X(SUPER_SLICER_FRONT_A, "zombie_hit_superslicer_front_a")             \
    X(SUPER_SLICER_FRONT_B, "zombie_hit_superslicer_front_b")             \
    X(PUSHABLE_LIGHT_Q1, "zombie_hit_pushablelight_q1")                   \
    X(PUSHABLE_LIGHT_Q3, "zombie_hit_pushablelight_q3")                   \
    X(PUSHABLE_LIGHT_OTHER, "zombie_hit_pushablelight_other")             \
    X(REACTION_TO_CRAWL_A, "zombie_hit_reactiontocrawl_a")                \
    X(REACTION_TO_CRAWL_B, "zombie_hit_reactiontocrawl_b")                \
    X(FALLING_TO_CRAWL_A, "zombie_hit_reactionfallingtocrawl_a")          \
    X(FALLING_TO_CRAWL_B, "zombie_hit_reactionfallingtocrawl_b")          \
    X(STUNNED, "zombie_hit_stunnedreaction")                              \
    X(PUSH_OFF_GRAPPLE, "zombie_hit_pushoffgrapple")                      \
    X(BIKE_FAST_0, "zombie_hit_bike_fast_0")                              \
    X(BIKE_FAST_45, "zombie_hit_bike_fast_45")                            \
    X(BIKE_FAST_MINUS_45, "zombie_hit_bike_fast_minus45")                 \
    X(BIKE_SLOW_45, "zombie_hit_bike_slow_45")                            \
    X(BIKE_SLOW_MINUS_45, "zombie_hit_bike_slow_minus45")                 \
    X(BIKE_DONUT_A, "zombie_hit_bikedonut_a")                             \
    X(BIKE_DONUT_B, "zombie_hit_bikedonut_b")                             \
    X(BIKE_DONUT_HEAVY_A, "zombie_hit_bikedonutheavy_a")                  \
    X(BIKE_DONUT_HEAVY_B, "zombie_hit_bikedonutheavy_b")                  \
    X(TRAIN_0, "zombie_hit_train_0")                                      \
    X(TRAIN_45, "zombie_hit_train_45")                                    \
    X(TRAIN_MINUS_45, "zombie_hit_train_minus45")

// The ids count up from 0 in list order, so LIGHT_Q1 is 0, MERC_Q1 is 4 and COUNT equals the
// number of animations. They number animations, not reactions, and must not be cast from a
// reaction index: 62 as an id is STAGGER_LIGHT_Q4_B, while reaction 62 plays LIGHT_Q1. A
// zero-initialised value is LIGHT_Q1, a real animation that is also the default, so zero cannot
// serve here as a mark for "none". Inserting or moving a row renumbers the ids after it, which
// matters to code that keeps the raw number instead of the id.
enum class eZombieHitAnim : uint16_t {
// The list calls its argument once per row with both columns, so this helper has to accept the
// name even though it drops it. The comma belongs to the helper because the rows carry no
// separators; it also closes the last row, which is what lets COUNT follow directly. The helper is
// undefined right after use so that it does not leak into every file that includes this header,
// while the list macro itself stays defined and can be expanded again with another helper.
#define ZOMBIE_HIT_ANIM_ID(id, name) id,
    // The helper's name is passed without parentheses, so the preprocessor leaves it alone until
    // the list places it in front of each row's arguments. The first rows then become LIGHT_Q1,
    // LIGHT_Q2, LIGHT_Q3 and so on. A new animation needs only a new row in the list, since this
    // expansion and the one for the names both pick it up. Each row but the last must end in a
    // backslash: a row added after TRAIN_MINUS_45 needs one put on that row first, or the list
    // ends there.
    ZOMBIE_HIT_REACTION_ANIMATIONS(ZOMBIE_HIT_ANIM_ID)
#undef ZOMBIE_HIT_ANIM_ID
        COUNT
};

// An id's numeric value is the index of its name here, because both come from the same rows in the
// same order: MERC_Q1 is 4 and element 4 is "merc_hit_q1". That is why the array should not be
// sorted or edited by hand. Its length is deduced from the rows, and the comma after the last name
// is allowed in an initialiser list. Being constexpr, the names can be read during compilation,
// which the key function below relies on. A namespace-scope constexpr array has internal linkage,
// so including the header in several source files causes no duplicate definition.
constexpr const char* ZOMBIE_HIT_ANIM_NAMES[] = {
#define ZOMBIE_HIT_ANIM_NAME(id, name) name,
    ZOMBIE_HIT_REACTION_ANIMATIONS(ZOMBIE_HIT_ANIM_NAME)
#undef ZOMBIE_HIT_ANIM_NAME
};
// Dividing the array's size by that of one element gives the number of names, which has to match
// COUNT. With both sides generated from one list this holds by construction, so it guards against
// later edits: a name or id added outside the list, or a comma lost from the name helper. Without
// that comma the adjacent string literals would join into a single long string, leaving one
// element where COUNT expects one for each row. Only the totals are compared, so two names swapped
// by hand would still pass.
static_assert(sizeof(ZOMBIE_HIT_ANIM_NAMES) / sizeof(ZOMBIE_HIT_ANIM_NAMES[0]) ==
              static_cast<size_t>(eZombieHitAnim::COUNT));

// The animation key (the name's hash) of a reaction animation.
constexpr uint32_t ZombieHitAnimKey(eZombieHitAnim animation) {
    // The cast is needed because a scoped enum does not convert to an index by itself. For
    // SHOVED_Q1 it gives 20, element 20 is "zombie_hit_shoved_q1", and the hash of that text is
    // the key. The key therefore depends on the spelling of the string alone: renaming an id or
    // moving a row leaves it unchanged, while altering one letter of the name yields a key for a
    // different name. The argument must be a real animation; COUNT is one past the last element,
    // which the compiler rejects in a constant expression but need not catch at run time.
    return HashName(ZOMBIE_HIT_ANIM_NAMES[static_cast<size_t>(animation)]);
}

// The animation of row 26, reaction 62 and every reaction the table does not know.
constexpr eZombieHitAnim ZOMBIE_HIT_DEFAULT_ANIM = eZombieHitAnim::LIGHT_Q1;

// What the choice asks of the world beyond the hit record and the zombie.
class cZombieHitReactionServices {
public:
    // The destructor is virtual so that a derived service deleted through a base pointer is
    // destroyed completely. None of the methods is pure, so this class can be instantiated as it
    // stands, and a derived service overrides only the questions it can answer. An override of the
    // random number must stay below 1: scaled to pick among five variants, such as
    // STAGGER_LIGHT_Q2_A to STAGGER_LIGHT_Q2_E, 0.99 gives 4.95 and truncates to the last index,
    // 4, but 1.0 would give 5, one past the end. For the vehicle and train queries, the output
    // values count only when the result is true.
    virtual ~cZombieHitReactionServices() = default;
    // A number in [0, 1).
    virtual float RandomUnit();
    // The bike of a bike reaction: the source object's vehicle, else the one the attacker rides; its
    // speed in km/h and its heading. False without one.
    virtual bool GetHitVehicle(const tHitInfo& hit, float* speedKmh, float* heading);
    // The heading of the train (the source object's owner) of a train reaction; false without one.
    virtual bool GetHitTrainHeading(const tHitInfo& hit, float* heading);
    // The reaction animation the grappling actor's status gives for its current state; 0 for none.
    virtual uint32_t GetGrappleReactionAnimation(const tHitInfo& hit);
};

// The services the choice uses; null restores the neutral ones.
void SetZombieHitReactionServices(cZombieHitReactionServices* services);
// Returning a reference spares callers a null check, which fits with null being a valid argument
// to the setter: it selects the neutral services instead of leaving none. The setter takes a plain
// pointer and offers no way to hand over ownership, so whoever installs a service keeps it alive
// while it is in use and sets another, or null, before destroying it. Fetch the services when they
// are needed instead of holding on to the reference, since one obtained before a change still
// names the earlier object. Install the services before choosing reactions that depend on a
// vehicle, a train or a grapple.
cZombieHitReactionServices& GetZombieHitReactionServices();

// The reaction animation for the hit's victim zombie and reaction index (0 for none), writing the
// heading the zombie takes for it (its own heading when the reaction asks no turn).
uint32_t SelectZombieHitReaction(const tHitInfo& hit, int32_t reaction, float* heading);
