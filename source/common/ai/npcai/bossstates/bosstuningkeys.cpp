// The key lists of the boss kinds as data, the value readers and the parsers by kind. Each list keeps
// its entries in list order, bool, int, float and vector keys in that order, with the entries that no
// key line reaches (a repeated or empty name) after them; their values are fixed defaults.
#include "source/common/ai/npcai/bossstates/bosstuningkeys.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "library/physicslib/common/particlechainobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/npcai/bosstuning.h"

namespace {

// Borrowed text naming where the tuning being read comes from; the range message in FloatOfToken
// prints it. SetBossTuningSource stores the caller's pointer here and puts a literal in place of
// null, so %s is handed a real string even when no source was ever set.
const char* gTuningSource = "";

// Compares with the character range directly, so the answer depends neither on the locale nor on
// whether char is signed. The C library's isdigit would need a cast to unsigned char first for
// bytes above 127.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// clang-format off
constexpr tBossTuningEntry CHEF_KEYS[] = {
    BoolKey("chef_disable", &gChefBossTuning.mChefDisable),
    BoolKey("chef_enable_debug", &gChefBossTuning.mChefEnableDebug),
    IntKey("pan_max_ammo", &gChefBossTuning.mPanMaxAmmo),
    IntKey("dishes_max_ammo", &gChefBossTuning.mDishesMaxAmmo),
    IntKey("butcherknife_max_ammo", &gChefBossTuning.mButcherknifeMaxAmmo),
    IntKey("num_failed_clearouts_before_retreat", &gChefBossTuning.mNumFailedClearoutsBeforeRetreat),
    IntKey("time_to_disable_attacks_for_retreat", &gChefBossTuning.mTimeToDisableAttacksForRetreat),
    IntKey("CHEF_MINIGAME_WIGGLES", &gChefBossTuning.mChefMinigameWiggles),
    FloatKey("chef_start_time", &gChefBossTuning.mChefStartTime),
    FloatKey("time_before_clearout", &gChefBossTuning.mTimeBeforeClearout),
    FloatKey("clearout_out_of_range_time", &gChefBossTuning.mClearoutOutOfRangeTime),
    FloatKey("clearout_range", &gChefBossTuning.mClearoutRange),
    FloatKey("max_height_dif_for_melee", &gChefBossTuning.mMaxHeightDifForMelee),
    FloatKey("block_range", &gChefBossTuning.mBlockRange),
    FloatKey("melee_range", &gChefBossTuning.mMeleeRange),
    FloatKey("melee_angle", &gChefBossTuning.mMeleeAngle),
    FloatKey("throw_player_range", &gChefBossTuning.mThrowPlayerRange),
    FloatKey("los_height_offset", &gChefBossTuning.mLosHeightOffset),
    FloatKey("bossnode_max_search_dist", &gChefBossTuning.mBossnodeMaxSearchDist),
    FloatKey("retreatnode_min_search_dist", &gChefBossTuning.mRetreatnodeMinSearchDist),
    FloatKey("reteratnode_max_search_dist", &gChefBossTuning.mReteratnodeMaxSearchDist),
    FloatKey("retreatnode_min_dist_from_player", &gChefBossTuning.mRetreatnodeMinDistFromPlayer),
    FloatKey("los_width", &gChefBossTuning.mLosWidth),
    FloatKey("calc_new_node_range", &gChefBossTuning.mCalcNewNodeRange),
    FloatKey("safe_to_leave_block_time", &gChefBossTuning.mSafeToLeaveBlockTime),
    FloatKey("chance_for_pan", &gChefBossTuning.mChanceForPan),
    FloatKey("chance_for_dishes", &gChefBossTuning.mChanceForDishes),
    FloatKey("chance_for_dish_spread", &gChefBossTuning.mChanceForDishSpread),
    FloatKey("chance_for_two_knives", &gChefBossTuning.mChanceForTwoKnives),
    FloatKey("chance_for_multi_knives", &gChefBossTuning.mChanceForMultiKnives),
    FloatKey("throwprop_init_cooldown_time", &gChefBossTuning.mThrowpropInitCooldownTime),
    FloatKey("throwprop_cooldown_time", &gChefBossTuning.mThrowpropCooldownTime),
    FloatKey("timeinlos_before_throw", &gChefBossTuning.mTimeinlosBeforeThrow),
    FloatKey("range_to_cancel_eat_for_throw", &gChefBossTuning.mRangeToCancelEatForThrow),
    FloatKey("pan_throw_pitch", &gChefBossTuning.mPanThrowPitch),
    FloatKey("butcherknife_throw_pitch", &gChefBossTuning.mButcherknifeThrowPitch),
    FloatKey("dishes_throw_pitch", &gChefBossTuning.mDishesThrowPitch),
    FloatKey("butcherknife_throw_rotation_speed", &gChefBossTuning.mButcherknifeThrowRotationSpeed),
    FloatKey("throw_steer_speed", &gChefBossTuning.mThrowSteerSpeed),
    FloatKey("steer_stop_distance", &gChefBossTuning.mSteerStopDistance),
    FloatKey("magnify_steer_distance", &gChefBossTuning.mMagnifySteerDistance),
    FloatKey("magnify_steer_multiplier", &gChefBossTuning.mMagnifySteerMultiplier),
    FloatKey("time_to_ignore_bullets", &gChefBossTuning.mTimeToIgnoreBullets),
    FloatKey("close_throw_range", &gChefBossTuning.mCloseThrowRange),
    FloatKey("min_throw_range", &gChefBossTuning.mMinThrowRange),
    FloatKey("max_throw_range", &gChefBossTuning.mMaxThrowRange),
    FloatKey("max_throw_angle", &gChefBossTuning.mMaxThrowAngle),
    FloatKey("loco_stop_distance", &gChefBossTuning.mLocoStopDistance),
    FloatKey("Chef Grapple Chance", &gChefBossTuning.mChefGrappleChance),
    FloatKey("CHEF_MINIGAME_TIME", &gChefBossTuning.mChefMinigameTime),
    VectorKey("pan_throw_ang_velocity", &gChefBossTuning.mPanThrowAngVelocity),
    VectorKey("butcherknife_throw_rotation", &gChefBossTuning.mButcherknifeThrowRotation),
};
// ParseHelicopter fills these. ParseBossTuning stops at the first name that matches, so a
// "winch_position" line writes mWinchPosition, while mWinchPosition2 further down keeps its
// default. "disable" stands ahead of "disable_shoot" and its relatives for a similar reason: a
// token that is only the beginning of a key matches too, so with "disable_shoot" in front a plain
// "disable" line would switch the wrong field. cable_segments has to lie in 1 to 256 and
// max_shoot_from_loc must not be negative; EnforceBossTuningChecks puts the default back
// otherwise.
constexpr tBossTuningEntry HELICOPTER_KEYS[] = {
    BoolKey("disable", &gHelicopterBossTuning.mDisable),
    BoolKey("disable_shoot", &gHelicopterBossTuning.mDisableShoot),
    BoolKey("disable_melee", &gHelicopterBossTuning.mDisableMelee),
    BoolKey("disable_move", &gHelicopterBossTuning.mDisableMove),
    BoolKey("single_shot", &gHelicopterBossTuning.mSingleShot),
    BoolKey("always_fire", &gHelicopterBossTuning.mAlwaysFire),
    BoolKey("rope_coll", &gHelicopterBossTuning.mRopeColl),
    BoolKey("crane_coll", &gHelicopterBossTuning.mCraneColl),
    BoolKey("heli_coll", &gHelicopterBossTuning.mHeliColl),
    BoolKey("disable_bullet_damage", &gHelicopterBossTuning.mDisableBulletDamage),
    BoolKey("render_debug_info", &gHelicopterBossTuning.mRenderDebugInfo),
    IntKey("debug_attack_zone", &gHelicopterBossTuning.mDebugAttackZone),
    IntKey("target_anim", &gHelicopterBossTuning.mTargetAnim),
    IntKey("cable_segments", &gHelicopterBossTuning.mCableSegments),
    IntKey("max_shoot_from_loc", &gHelicopterBossTuning.mMaxShootFromLoc),
    FloatKey("anim_rot_offset", &gHelicopterBossTuning.mAnimRotOffset),
    FloatKey("rel_anim_rot_offset", &gHelicopterBossTuning.mRelAnimRotOffset),
    FloatKey("crane_rot_offset", &gHelicopterBossTuning.mCraneRotOffset),
    FloatKey("gunner_angle", &gHelicopterBossTuning.mGunnerAngle),
    FloatKey("heli_gun_rotation", &gHelicopterBossTuning.mHeliGunRotation),
    FloatKey("cable_damping", &gHelicopterBossTuning.mCableDamping),
    FloatKey("level_width", &gHelicopterBossTuning.mLevelWidth),
    FloatKey("level_length", &gHelicopterBossTuning.mLevelLength),
    FloatKey("cable_length", &gHelicopterBossTuning.mCableLength),
    FloatKey("pad_width", &gHelicopterBossTuning.mPadWidth),
    FloatKey("pad_height", &gHelicopterBossTuning.mPadHeight),
    FloatKey("attack_timeout", &gHelicopterBossTuning.mAttackTimeout),
    FloatKey("init_attack_timeout", &gHelicopterBossTuning.mInitAttackTimeout),
    FloatKey("min_lag_rate", &gHelicopterBossTuning.mMinLagRate),
    FloatKey("max_lag_rate", &gHelicopterBossTuning.mMaxLagRate),
    FloatKey("winch_cam_heading", &gHelicopterBossTuning.mWinchCamHeading),
    FloatKey("winch_cam_pitch", &gHelicopterBossTuning.mWinchCamPitch),
    FloatKey("winch_cooldown", &gHelicopterBossTuning.mWinchCooldown),
    FloatKey("knockdown_cooldown", &gHelicopterBossTuning.mKnockdownCooldown),
    FloatKey("reaction_min_damage", &gHelicopterBossTuning.mReactionMinDamage),
    FloatKey("accuracy_min_dist", &gHelicopterBossTuning.mAccuracyMinDist),
    FloatKey("accuracy_mid_dist", &gHelicopterBossTuning.mAccuracyMidDist),
    FloatKey("accuracy_max_dist", &gHelicopterBossTuning.mAccuracyMaxDist),
    FloatKey("shoot_low_height", &gHelicopterBossTuning.mShootLowHeight),
    FloatKey("shoot_low_dist", &gHelicopterBossTuning.mShootLowDist),
    FloatKey("shoot_high_dist", &gHelicopterBossTuning.mShootHighDist),
    FloatKey("far_lag_rate", &gHelicopterBossTuning.mFarLagRate),
    FloatKey("close_lag_rate", &gHelicopterBossTuning.mCloseLagRate),
    FloatKey("shoot_line_len", &gHelicopterBossTuning.mShootLineLen),
    FloatKey("shot_lag_factor", &gHelicopterBossTuning.mShotLagFactor),
    FloatKey("min_rel_dist", &gHelicopterBossTuning.mMinRelDist),
    FloatKey("min_shoot_delay", &gHelicopterBossTuning.mMinShootDelay),
    FloatKey("mid_shoot_delay", &gHelicopterBossTuning.mMidShootDelay),
    FloatKey("max_shoot_delay", &gHelicopterBossTuning.mMaxShootDelay),
    FloatKey("min_shoot_warmup", &gHelicopterBossTuning.mMinShootWarmup),
    FloatKey("mid_shoot_warmup", &gHelicopterBossTuning.mMidShootWarmup),
    FloatKey("max_shoot_warmup", &gHelicopterBossTuning.mMaxShootWarmup),
    FloatKey("recovery_warmup", &gHelicopterBossTuning.mRecoveryWarmup),
    FloatKey("fire_hold_time", &gHelicopterBossTuning.mFireHoldTime),
    FloatKey("shoot_time", &gHelicopterBossTuning.mShootTime),
    FloatKey("knock_back_dist", &gHelicopterBossTuning.mKnockBackDist),
    FloatKey("knock_back_speed", &gHelicopterBossTuning.mKnockBackSpeed),
    FloatKey("shot_back_dist", &gHelicopterBossTuning.mShotBackDist),
    FloatKey("help_repeate_rate", &gHelicopterBossTuning.mHelpRepeateRate),
    FloatKey("help_initial_delay", &gHelicopterBossTuning.mHelpInitialDelay),
    VectorKey("anim_pos_offset", &gHelicopterBossTuning.mAnimPosOffset),
    VectorKey("rel_anim_pos_offset", &gHelicopterBossTuning.mRelAnimPosOffset),
    VectorKey("crane_pos_offset", &gHelicopterBossTuning.mCranePosOffset),
    VectorKey("gunner_offset", &gHelicopterBossTuning.mGunnerOffset),
    VectorKey("heli_hook_locator", &gHelicopterBossTuning.mHeliHookLocator),
    VectorKey("crane_hook_locator", &gHelicopterBossTuning.mCraneHookLocator),
    VectorKey("heli_gun_offset", &gHelicopterBossTuning.mHeliGunOffset),
    VectorKey("winch_position", &gHelicopterBossTuning.mWinchPosition),
    VectorKey("light_position", &gHelicopterBossTuning.mLightPosition),
    VectorKey("camera_position", &gHelicopterBossTuning.mCameraPosition),
    VectorKey("camera_target", &gHelicopterBossTuning.mCameraTarget),
    VectorKey("xxx", &gHelicopterBossTuning.mRotorBoxCentre),
    VectorKey("battle_center", &gHelicopterBossTuning.mBattleCenter),
    VectorKey("winch_position", &gHelicopterBossTuning.mWinchPosition2),
    VectorKey("xxx", &gHelicopterBossTuning.mTailBoxCentre),
    VectorKey("xxx", &gHelicopterBossTuning.mRotorBoxHalfExtents),
    VectorKey("xxx", &gHelicopterBossTuning.mTailBoxHalfExtents),
    IntKey("xxx", &gHelicopterBossTuning.mHitTimer),
    FloatKey("xxx", &gHelicopterBossTuning.mHealth),
    FloatKey("xxx", &gHelicopterBossTuning.mSpareValues[0]),
    FloatKey("xxx", &gHelicopterBossTuning.mSpareValues[1]),
    FloatKey("xxx", &gHelicopterBossTuning.mSpareValues[2]),
    FloatKey("xxx", &gHelicopterBossTuning.mSpareValues[3]),
    FloatKey("xxx", &gHelicopterBossTuning.mSpareValues[4]),
    FloatKey("xxx", &gHelicopterBossTuning.mSpareValues[5]),
    FloatKey("xxx", &gHelicopterBossTuning.mBulletDamageRotor),
    FloatKey("xxx", &gHelicopterBossTuning.mBulletDamageTail),
    FloatKey("xxx", &gHelicopterBossTuning.mBulletDamageElsewhere),
    FloatKey("xxx", &gHelicopterBossTuning.mPropDamage[0]),
    FloatKey("xxx", &gHelicopterBossTuning.mPropDamage[1]),
    FloatKey("xxx", &gHelicopterBossTuning.mPropDamage[2]),
    FloatKey("xxx", &gHelicopterBossTuning.mPickupDamage[0]),
    FloatKey("xxx", &gHelicopterBossTuning.mPickupDamage[1]),
    FloatKey("xxx", &gHelicopterBossTuning.mPickupDamage[2]),
    FloatKey("xxx", &gHelicopterBossTuning.mCooldownFactor),
    FloatKey("xxx", &gHelicopterBossTuning.mCooldownLength),
    FloatKey("xxx", &gHelicopterBossTuning.mOneHitDamage),
    FloatKey("xxx", &gHelicopterBossTuning.mLightPropDamage[0]),
    FloatKey("xxx", &gHelicopterBossTuning.mLightPropDamage[1]),
    FloatKey("xxx", &gHelicopterBossTuning.mLightPropDamage[2]),
};
// The two integer keys, wiggle_count and hits_for_relent, can sit among the floats because each
// entry carries its own type and pointer, and ParseBossTuning picks the reader entry by entry.
// Both are counts, so a negative number is replaced by the captured default. Position still
// matters for a shortened token: "max_dist_for" begins four keys, and the first of them,
// max_dist_for_pounce, takes the value.
constexpr tBossTuningEntry TUNDRA_KEYS[] = {
    BoolKey("disable", &gTundraBossTuning.mDisable),
    BoolKey("debug_render", &gTundraBossTuning.mDebugRender),
    BoolKey("debug_logic", &gTundraBossTuning.mDebugLogic),
    BoolKey("force_full_health", &gTundraBossTuning.mForceFullHealth),
    FloatKey("start_delay", &gTundraBossTuning.mStartDelay),
    FloatKey("turn_speed", &gTundraBossTuning.mTurnSpeed),
    FloatKey("stop_distance", &gTundraBossTuning.mStopDistance),
    FloatKey("turn_limit", &gTundraBossTuning.mTurnLimit),
    FloatKey("turn_tightness", &gTundraBossTuning.mTurnTightness),
    FloatKey("pivot_turn_limit", &gTundraBossTuning.mPivotTurnLimit),
    FloatKey("stop_turn_limit", &gTundraBossTuning.mStopTurnLimit),
    FloatKey("steering_check_dist", &gTundraBossTuning.mSteeringCheckDist),
    FloatKey("food_boost_multiplier", &gTundraBossTuning.mFoodBoostMultiplier),
    FloatKey("charge_delay", &gTundraBossTuning.mChargeDelay),
    FloatKey("food_search_angle", &gTundraBossTuning.mFoodSearchAngle),
    FloatKey("food_search_radius", &gTundraBossTuning.mFoodSearchRadius),
    FloatKey("wiggle_time", &gTundraBossTuning.mWiggleTime),
    IntKey("wiggle_count", &gTundraBossTuning.mWiggleCount),
    FloatKey("fast_vehicle_speed", &gTundraBossTuning.mFastVehicleSpeed),
    FloatKey("vehicle_damange", &gTundraBossTuning.mVehicleDamange),
    FloatKey("pounce_dist", &gTundraBossTuning.mPounceDist),
    FloatKey("pounce_angle", &gTundraBossTuning.mPounceAngle),
    FloatKey("maul_angle", &gTundraBossTuning.mMaulAngle),
    FloatKey("attack_dist", &gTundraBossTuning.mAttackDist),
    FloatKey("attack_angle", &gTundraBossTuning.mAttackAngle),
    FloatKey("min_dist_for_pounce", &gTundraBossTuning.mMinDistForPounce),
    FloatKey("max_dist_for_pounce", &gTundraBossTuning.mMaxDistForPounce),
    FloatKey("min_dist_for_bike_pounce", &gTundraBossTuning.mMinDistForBikePounce),
    FloatKey("max_dist_for_bike_pounce", &gTundraBossTuning.mMaxDistForBikePounce),
    FloatKey("min_dist_for_high_pounce", &gTundraBossTuning.mMinDistForHighPounce),
    FloatKey("max_dist_for_high_pounce", &gTundraBossTuning.mMaxDistForHighPounce),
    FloatKey("min_dist_for_leap_pounce", &gTundraBossTuning.mMinDistForLeapPounce),
    FloatKey("max_dist_for_leap_pounce", &gTundraBossTuning.mMaxDistForLeapPounce),
    FloatKey("pounce_min_time", &gTundraBossTuning.mPounceMinTime),
    FloatKey("pounce_window_angle", &gTundraBossTuning.mPounceWindowAngle),
    FloatKey("damage_time", &gTundraBossTuning.mDamageTime),
    FloatKey("damage_dist", &gTundraBossTuning.mDamageDist),
    IntKey("hits_for_relent", &gTundraBossTuning.mHitsForRelent),
};
// A short name such as "disable" recurs in several lists without a clash, because ParseProtester
// searches this list alone. Of the numbers here protester_melee_limit is the one with a check: 0
// passes, a negative value is put back to the one captured before the tuning was read. The ranges
// and times are kept as read, including the 0 that an unreadable value yields.
constexpr tBossTuningEntry PROTESTER_KEYS[] = {
    BoolKey("disable", &gProtesterBossTuning.mDisable),
    BoolKey("protester_debug_task", &gProtesterBossTuning.mProtesterDebugTask),
    FloatKey("protester_melee_range", &gProtesterBossTuning.mProtesterMeleeRange),
    FloatKey("protester_charge_range", &gProtesterBossTuning.mProtesterChargeRange),
    FloatKey("protester_flamethrower_range", &gProtesterBossTuning.mProtesterFlamethrowerRange),
    IntKey("protester_melee_limit", &gProtesterBossTuning.mProtesterMeleeLimit),
    BoolKey("protester_use_ambush", &gProtesterBossTuning.mProtesterUseAmbush),
    FloatKey("protester_reposition_time", &gProtesterBossTuning.mProtesterRepositionTime),
    FloatKey("protester_retreat_time", &gProtesterBossTuning.mProtesterRetreatTime),
    FloatKey("protester_stall_wait", &gProtesterBossTuning.mProtesterStallWait),
};
// Upper and lower case in a key make no difference to a tuning line, but they do to
// BOSS_TUNING_CHECKS, whose names are looked up with strcmp: "HANGMAN_NOOSE_GAME_WIGGLES" has to
// be written there exactly as here. hangman_noose_speed is listed as a divisor and must stay above
// 0, so a line that stores 0 is undone by the checks. hits_for_clearout and the wiggle count may
// be 0 but not negative.
constexpr tBossTuningEntry HANGMAN_KEYS[] = {
    BoolKey("hangman_disable", &gHangmanBossTuning.mHangmanDisable),
    BoolKey("hangman_always_do_noose_throw", &gHangmanBossTuning.mHangmanAlwaysDoNooseThrow),
    BoolKey("hangman_enable_noose_drag", &gHangmanBossTuning.mHangmanEnableNooseDrag),
    IntKey("hits_for_clearout", &gHangmanBossTuning.mHitsForClearout),
    IntKey("hangman_idle_billyclub_enum", &gHangmanBossTuning.mHangmanIdleBillyclubEnum),
    IntKey("hangman_idle_regular_enum", &gHangmanBossTuning.mHangmanIdleRegularEnum),
    IntKey("HANGMAN_NOOSE_GAME_WIGGLES", &gHangmanBossTuning.mHangmanNooseGameWiggles),
    FloatKey("run_damping_factor", &gHangmanBossTuning.mRunDampingFactor),
    FloatKey("max_height_dif_for_melee", &gHangmanBossTuning.mMaxHeightDifForMelee),
    FloatKey("chase_range", &gHangmanBossTuning.mChaseRange),
    FloatKey("relent_range", &gHangmanBossTuning.mRelentRange),
    FloatKey("melee_range", &gHangmanBossTuning.mMeleeRange),
    FloatKey("melee_close_range", &gHangmanBossTuning.mMeleeCloseRange),
    FloatKey("melee_close_percentage", &gHangmanBossTuning.mMeleeClosePercentage),
    FloatKey("shoot_min_range", &gHangmanBossTuning.mShootMinRange),
    FloatKey("shoot_max_range", &gHangmanBossTuning.mShootMaxRange),
    FloatKey("shoot_cooldown_time", &gHangmanBossTuning.mShootCooldownTime),
    FloatKey("noose_min_range", &gHangmanBossTuning.mNooseMinRange),
    FloatKey("noose_max_range", &gHangmanBossTuning.mNooseMaxRange),
    FloatKey("noose_escape_range", &gHangmanBossTuning.mNooseEscapeRange),
    FloatKey("windup_time", &gHangmanBossTuning.mWindupTime),
    FloatKey("noose_cooldown_time", &gHangmanBossTuning.mNooseCooldownTime),
    FloatKey("relent_cooldown_time", &gHangmanBossTuning.mRelentCooldownTime),
    FloatKey("los_height_offset", &gHangmanBossTuning.mLosHeightOffset),
    FloatKey("damage_for_clearout", &gHangmanBossTuning.mDamageForClearout),
    FloatKey("track_damage_time", &gHangmanBossTuning.mTrackDamageTime),
    FloatKey("noose_amining_accuracy", &gHangmanBossTuning.mNooseAminingAccuracy),
    FloatKey("noose_collision_check_range", &gHangmanBossTuning.mNooseCollisionCheckRange),
    FloatKey("noose_collision_radius", &gHangmanBossTuning.mNooseCollisionRadius),
    FloatKey("noose_test_collision_radius", &gHangmanBossTuning.mNooseTestCollisionRadius),
    FloatKey("noose_track_collision_time", &gHangmanBossTuning.mNooseTrackCollisionTime),
    FloatKey("noose_min_collision_height", &gHangmanBossTuning.mNooseMinCollisionHeight),
    FloatKey("noose_pullback_time", &gHangmanBossTuning.mNoosePullbackTime),
    FloatKey("noose_minigame_start_range", &gHangmanBossTuning.mNooseMinigameStartRange),
    FloatKey("noose_const_impulse_multiplier", &gHangmanBossTuning.mNooseConstImpulseMultiplier),
    FloatKey("noose_impulse_multiplier", &gHangmanBossTuning.mNooseImpulseMultiplier),
    FloatKey("noose_pullup_impulse_multiplier", &gHangmanBossTuning.mNoosePullupImpulseMultiplier),
    FloatKey("noose_drag_pullup_time", &gHangmanBossTuning.mNooseDragPullupTime),
    FloatKey("noose_drag_max_time", &gHangmanBossTuning.mNooseDragMaxTime),
    FloatKey("noose_rope_drag_speed", &gHangmanBossTuning.mNooseRopeDragSpeed),
    FloatKey("idle_after_clearout_time", &gHangmanBossTuning.mIdleAfterClearoutTime),
    FloatKey("idle_after_melee_time", &gHangmanBossTuning.mIdleAfterMeleeTime),
    FloatKey("chase_before_idle_time", &gHangmanBossTuning.mChaseBeforeIdleTime),
    FloatKey("hangman_noose_speed", &gHangmanBossTuning.mHangmanNooseSpeed),
    FloatKey("chance_to_noose_after_clearout", &gHangmanBossTuning.mChanceToNooseAfterClearout),
    FloatKey("chance_to_do_random_clearout", &gHangmanBossTuning.mChanceToDoRandomClearout),
    FloatKey("random_clearout_cooldown_time", &gHangmanBossTuning.mRandomClearoutCooldownTime),
    FloatKey("close_throw_range", &gHangmanBossTuning.mCloseThrowRange),
    FloatKey("clearout_after_windup_range", &gHangmanBossTuning.mClearoutAfterWindupRange),
    FloatKey("close_throw_height_multiplier", &gHangmanBossTuning.mCloseThrowHeightMultiplier),
    FloatKey("long_throw_height_multiplier", &gHangmanBossTuning.mLongThrowHeightMultiplier),
    FloatKey("pullback_height_offset", &gHangmanBossTuning.mPullbackHeightOffset),
    FloatKey("pullback_speed", &gHangmanBossTuning.mPullbackSpeed),
    FloatKey("hangman_ground_height", &gHangmanBossTuning.mHangmanGroundHeight),
    FloatKey("hangman_thrown_prop_max_time_in_air", &gHangmanBossTuning.mHangmanThrownPropMaxTimeInAir),
    FloatKey("hangman_shoot_prop_min_range", &gHangmanBossTuning.mHangmanShootPropMinRange),
    FloatKey("HANGMAN_NOOSE_GAME_TIME", &gHangmanBossTuning.mHangmanNooseGameTime),
};
// ParseMagicianOne looks here first and in MAGICIANZONE_KEYS only when nothing matched, so a name
// present in both lists would be taken here. "max_damage" has to stay ahead of "max_damage_time",
// because the shorter token also matches the longer key as its beginning. shot_count must be at
// least 2, which is stricter than the count rule on num_molotovs and hit_limit: a shot_count of 1
// goes back to its default, a hit_limit of 1 stays.
constexpr tBossTuningEntry MAGICIAN1_KEYS[] = {
    BoolKey("disable", &gMagicianOneBossTuning.mDisable),
    BoolKey("render_los_nodes", &gMagicianOneBossTuning.mRenderLosNodes),
    BoolKey("render_cover_nodes", &gMagicianOneBossTuning.mRenderCoverNodes),
    BoolKey("render_retreat_nodes", &gMagicianOneBossTuning.mRenderRetreatNodes),
    FloatKey("max_damage", &gMagicianOneBossTuning.mMaxDamage),
    FloatKey("max_damage_time", &gMagicianOneBossTuning.mMaxDamageTime),
    FloatKey("max_outofsight_time", &gMagicianOneBossTuning.mMaxOutofsightTime),
    FloatKey("pos_tolerance", &gMagicianOneBossTuning.mPosTolerance),
    FloatKey("madly_throw_delay", &gMagicianOneBossTuning.mMadlyThrowDelay),
    IntKey("num_molotovs", &gMagicianOneBossTuning.mNumMolotovs),
    FloatKey("melee_range", &gMagicianOneBossTuning.mMeleeRange),
    FloatKey("clearout_range", &gMagicianOneBossTuning.mClearoutRange),
    FloatKey("min_throw_range", &gMagicianOneBossTuning.mMinThrowRange),
    FloatKey("max_throw_range", &gMagicianOneBossTuning.mMaxThrowRange),
    BoolKey("throw_check_zone_one", &gMagicianOneBossTuning.mThrowCheckZoneOne),
    FloatKey("proximity_check", &gMagicianOneBossTuning.mProximityCheck),
    IntKey("trick_stage", &gMagicianOneBossTuning.mTrickStage),
    FloatKey("trick_duration", &gMagicianOneBossTuning.mTrickDuration),
    FloatKey("zone_duration", &gMagicianOneBossTuning.mZoneDuration),
    FloatKey("retreat_range", &gMagicianOneBossTuning.mRetreatRange),
    IntKey("shot_count", &gMagicianOneBossTuning.mShotCount),
    FloatKey("shot_speed", &gMagicianOneBossTuning.mShotSpeed),
    BoolKey("shot_tracking", &gMagicianOneBossTuning.mShotTracking),
    FloatKey("peripheral_vision", &gMagicianOneBossTuning.mPeripheralVision),
    FloatKey("knockdown duration", &gMagicianOneBossTuning.mKnockdownDuration),
    FloatKey("knockdown threshold", &gMagicianOneBossTuning.mKnockdownThreshold),
    FloatKey("damage_time_limit", &gMagicianOneBossTuning.mDamageTimeLimit),
    FloatKey("damage_limit", &gMagicianOneBossTuning.mDamageLimit),
    IntKey("hit_limit", &gMagicianOneBossTuning.mHitLimit),
};
// The list ParseMagicianTwo tries before the zone keys. It writes a struct of its own, so
// melee_range or disable set here leaves the fields of the same name in gMagicianOneBossTuning
// alone. num_hits_b4_escape is the one entry with a check and must not be negative. Paired
// distances such as taunt_distance_min and taunt_distance_max are stored independently, so whoever
// changes one has to keep the other in step.
constexpr tBossTuningEntry MAGICIAN2_KEYS[] = {
    BoolKey("disable", &gMagicianTwoBossTuning.mDisable),
    FloatKey("stop_dist", &gMagicianTwoBossTuning.mStopDist),
    FloatKey("turn_speed", &gMagicianTwoBossTuning.mTurnSpeed),
    FloatKey("melee_range", &gMagicianTwoBossTuning.mMeleeRange),
    FloatKey("charge_attack_range", &gMagicianTwoBossTuning.mChargeAttackRange),
    FloatKey("chase_range", &gMagicianTwoBossTuning.mChaseRange),
    FloatKey("max_height_dif_for_melee", &gMagicianTwoBossTuning.mMaxHeightDifForMelee),
    FloatKey("unreachable_height", &gMagicianTwoBossTuning.mUnreachableHeight),
    FloatKey("taunt_distance_max", &gMagicianTwoBossTuning.mTauntDistanceMax),
    FloatKey("taunt_distance_min", &gMagicianTwoBossTuning.mTauntDistanceMin),
    FloatKey("taunt_cooldown_timer", &gMagicianTwoBossTuning.mTauntCooldownTimer),
    FloatKey("escape_timer", &gMagicianTwoBossTuning.mEscapeTimer),
    FloatKey("ambush_timer", &gMagicianTwoBossTuning.mAmbushTimer),
    FloatKey("take_damage_timer", &gMagicianTwoBossTuning.mTakeDamageTimer),
    FloatKey("give_damage_timer", &gMagicianTwoBossTuning.mGiveDamageTimer),
    FloatKey("take_damage_b4_clearout", &gMagicianTwoBossTuning.mTakeDamageB4Clearout),
    FloatKey("take_damage_b4_relent", &gMagicianTwoBossTuning.mTakeDamageB4Relent),
    FloatKey("give_damage_b4_relent", &gMagicianTwoBossTuning.mGiveDamageB4Relent),
    FloatKey("charge_cooldown_time", &gMagicianTwoBossTuning.mChargeCooldownTime),
    FloatKey("player_contact_timer", &gMagicianTwoBossTuning.mPlayerContactTimer),
    FloatKey("obstacle_contact_timer", &gMagicianTwoBossTuning.mObstacleContactTimer),
    FloatKey("chaser_run_speed", &gMagicianTwoBossTuning.mChaserRunSpeed),
    FloatKey("ambush_too_close", &gMagicianTwoBossTuning.mAmbushTooClose),
    FloatKey("ambush_too_far", &gMagicianTwoBossTuning.mAmbushTooFar),
    FloatKey("escape_too_close", &gMagicianTwoBossTuning.mEscapeTooClose),
    FloatKey("escape_too_far", &gMagicianTwoBossTuning.mEscapeTooFar),
    IntKey("num_hits_b4_escape", &gMagicianTwoBossTuning.mNumHitsB4Escape),
    BoolKey("render_ambush_nodes", &gMagicianTwoBossTuning.mRenderAmbushNodes),
    BoolKey("use debug task", &gMagicianTwoBossTuning.mUseDebugTask),
};
// Reached from two parsers, ParseMagicianOne and ParseMagicianTwo, which both write the one
// gMagicianZoneBossTuning: if the blocks of both kinds set zone1_radius, the one read last decides
// for both. A new name here should neither equal nor begin a key of the two magician lists, since
// those are searched first and would take the line. These values have no range check, so a radius
// or a delay arrives as written.
constexpr tBossTuningEntry MAGICIANZONE_KEYS[] = {
    VectorKey("zone1_center", &gMagicianZoneBossTuning.mZone1Center),
    FloatKey("zone1_radius", &gMagicianZoneBossTuning.mZone1Radius),
    VectorKey("zone1a_center", &gMagicianZoneBossTuning.mZone1aCenter),
    FloatKey("zone1a_radius", &gMagicianZoneBossTuning.mZone1aRadius),
    FloatKey("battle_start_delay", &gMagicianZoneBossTuning.mBattleStartDelay),
    FloatKey("engage_proximity", &gMagicianZoneBossTuning.mEngageProximity),
    FloatKey("engage_timeout", &gMagicianZoneBossTuning.mEngageTimeout),
};
// Two keys write outside gMascotBossTuning: MASCOT_PAINTBALL_ENABLE_PTYPE and
// MASCOT_PAINTBALL_LAUNCH_SPEED go to gBossEventTuning, so resetting the mascot's struct alone
// would leave them changed. The two jump distance thresholds are listed as divisors and must be
// above 0. The three integer keys are counts, for which 0 is accepted and a negative number is
// not.
constexpr tBossTuningEntry MASCOT_KEYS[] = {
    BoolKey("MASCOT_ENABLE_QUICK_DEBUG", &gMascotBossTuning.mMascotEnableQuickDebug),
    BoolKey("MASCOT_DISABLE_FLAMETHROWER", &gMascotBossTuning.mMascotDisableFlamethrower),
    BoolKey("MASCOT_DISABLE_PATROL", &gMascotBossTuning.mMascotDisablePatrol),
    BoolKey("MASCOT_DISABLE_SHOOT_MADLY", &gMascotBossTuning.mMascotDisableShootMadly),
    BoolKey("MASCOT_DISABLE_DEATH_BLOSSOM", &gMascotBossTuning.mMascotDisableDeathBlossom),
    BoolKey("MASCOT_DISABLE_IK_TEST", &gMascotBossTuning.mMascotDisableIkTest),
    BoolKey("MASCOT_DISABLE_GET_BETTER_POS", &gMascotBossTuning.mMascotDisableGetBetterPos),
    BoolKey("MASCOT_DISABLE_SHOOT_ON_PATROL", &gMascotBossTuning.mMascotDisableShootOnPatrol),
    BoolKey("MASCOT_DISABLE_STOP_AND_BURN", &gMascotBossTuning.mMascotDisableStopAndBurn),
    BoolKey("MASCOT_DEBUGMODE_STATE", &gMascotBossTuning.mMascotDebugmodeState),
    BoolKey("MASCOT_DISABLE_JUMP_UP", &gMascotBossTuning.mMascotDisableJumpUp),
    BoolKey("MASCOT_DISABLE_JUMP_DOWN", &gMascotBossTuning.mMascotDisableJumpDown),
    BoolKey("MASCOT_DISABLE_JUMP_GROTTO", &gMascotBossTuning.mMascotDisableJumpGrotto),
    BoolKey("MASCOT_DISABLE_LOW_PATROLS", &gMascotBossTuning.mMascotDisableLowPatrols),
    BoolKey("MASCOT_DISABLE_CLIMB_UP", &gMascotBossTuning.mMascotDisableClimbUp),
    BoolKey("MASCOT_DISABLE_CHASE", &gMascotBossTuning.mMascotDisableChase),
    BoolKey("MASCOT_ENABLE_HAT_ON_GETUP", &gMascotBossTuning.mMascotEnableHatOnGetup),
    BoolKey("MASCOT_DRAW_GROTTO_ZONES", &gMascotBossTuning.mMascotDrawGrottoZones),
    BoolKey("MASCOT_DRAW_STAIR_PATHS", &gMascotBossTuning.mMascotDrawStairPaths),
    BoolKey("MASCOT_DRAW_PATROLS", &gMascotBossTuning.mMascotDrawPatrols),
    BoolKey("MASCOT_DRAW_PATROL_DEST", &gMascotBossTuning.mMascotDrawPatrolDest),
    BoolKey("MASCOT_DRAW_TARGETS", &gMascotBossTuning.mMascotDrawTargets),
    BoolKey("MASCOT_SHOW_DEBUGTEXT", &gMascotBossTuning.mMascotShowDebugtext),
    BoolKey("MASCOT_PAINTBALL_ENABLE_PTYPE", &gBossEventTuning.mPaintBallsOn),
    IntKey("MASCOT_MURDERBALL_TRIGGER_HITS", &gMascotBossTuning.mMascotMurderballTriggerHits),
    IntKey("MASCOT_CHARGE_HAT_GAME_WIGGLES", &gMascotBossTuning.mMascotChargeHatGameWiggles),
    IntKey("MASCOT_STOPANDBURN_HITS", &gMascotBossTuning.mMascotStopandburnHits),
    FloatKey("MASCOT_IK_BLEND_RATE", &gMascotBossTuning.mMascotIkBlendRate),
    FloatKey("MASCOT_IK_DISTANCE", &gMascotBossTuning.mMascotIkDistance),
    FloatKey("MASCOT_ZONE_HEIGHT_M", &gMascotBossTuning.mMascotZoneHeightM),
    FloatKey("MASCOT_DEATHBLOSSOM_CONTACT_TIME", &gMascotBossTuning.mMascotDeathblossomContactTime),
    FloatKey("MASCOT_CHASE_CONTACT_TIME", &gMascotBossTuning.mMascotChaseContactTime),
    FloatKey("MASCOT_MURDERBALL_PATROL_CONTACT_TIME", &gMascotBossTuning.mMascotMurderballPatrolContactTime),
    FloatKey("MASCOT_TURN_SPEED", &gMascotBossTuning.mMascotTurnSpeed),
    FloatKey("MASCOT_STOP_DISTANCE", &gMascotBossTuning.mMascotStopDistance),
    FloatKey("MASCOT_PIVOT_TURN_LIMIT", &gMascotBossTuning.mMascotPivotTurnLimit),
    FloatKey("MASCOT_STOP_TURN_LIMIT", &gMascotBossTuning.mMascotStopTurnLimit),
    FloatKey("MASCOT_TIGHT_TURN_SPEED", &gMascotBossTuning.mMascotTightTurnSpeed),
    FloatKey("MASCOT_TIGHT_STOP_TURN_LIMIT", &gMascotBossTuning.mMascotTightStopTurnLimit),
    FloatKey("MASCOT_SLIP_VULNERABLE_TIMER", &gMascotBossTuning.mMascotSlipVulnerableTimer),
    FloatKey("MASCOT_CHARGE_VULNERABLE_TIMER", &gMascotBossTuning.mMascotChargeVulnerableTimer),
    FloatKey("MASCOT_MURDERBALL_LIFE_TIMER", &gMascotBossTuning.mMascotMurderballLifeTimer),
    FloatKey("MASCOT_DEATHBLOSSOM_COOLDOWN_TIMER", &gMascotBossTuning.mMascotDeathblossomCooldownTimer),
    FloatKey("MASCOT_SLIP_COOLDOWN_TIMER", &gMascotBossTuning.mMascotSlipCooldownTimer),
    FloatKey("MASCOT_MURDERBALL_STEER_SPEED", &gMascotBossTuning.mMascotMurderballSteerSpeed),
    FloatKey("MASCOT_MURDERBALL_LAUNCH_PITCH", &gMascotBossTuning.mMascotMurderballLaunchPitch),
    FloatKey("MASCOT_MURDERBALL_LAUNCH_SPEED", &gMascotBossTuning.mMascotMurderballLaunchSpeed),
    FloatKey("MASCOT_MURDERBALL_MIN_SPEED", &gMascotBossTuning.mMascotMurderballMinSpeed),
    FloatKey("MASCOT_MURDERBALL_TRIGGER_WINDOW", &gMascotBossTuning.mMascotMurderballTriggerWindow),
    FloatKey("MASCOT_MURDERBALL_TRIGGER_DAMAGE", &gMascotBossTuning.mMascotMurderballTriggerDamage),
    FloatKey("MASCOT_MURDERBALL_IN_STORE_TIMER", &gMascotBossTuning.mMascotMurderballInStoreTimer),
    FloatKey("MASCOT_MURDERBALL_COOLDOWN_TIMER_CLEAROUT", &gMascotBossTuning.mMascotMurderballCooldownTimerClearout),
    FloatKey("MASCOT_MURDERBALL_COOLDOWN_TIMER_INSTORE", &gMascotBossTuning.mMascotMurderballCooldownTimerInstore),
    FloatKey("MASCOT_MURDERBALL_COOLDOWN_TIMER_NOTONFLOOR", &gMascotBossTuning.mMascotMurderballCooldownTimerNotonfloor),
    FloatKey("MASCOT_MURDERBALL_COOLDOWN_TIMER_ONPATROL", &gMascotBossTuning.mMascotMurderballCooldownTimerOnpatrol),
    FloatKey("MASCOT_MURDERBALL_INITIAL_COOLDOWN", &gMascotBossTuning.mMascotMurderballInitialCooldown),
    FloatKey("MASCOT_MURDERBALL_ONPATROL_MIN_RANGE_FT", &gMascotBossTuning.mMascotMurderballOnpatrolMinRangeFt),
    FloatKey("MASCOT_MURDERBALL_FROM_CHASE_RANGE_FT", &gMascotBossTuning.mMascotMurderballFromChaseRangeFt),
    FloatKey("MASCOT_MURDERBALL_FROM_CHASE_TIME", &gMascotBossTuning.mMascotMurderballFromChaseTime),
    FloatKey("MASCOT_CHARGE_DAMAGE", &gMascotBossTuning.mMascotChargeDamage),
    FloatKey("MASCOT_CHARGE_RERODI_HIT_DIST_FT", &gMascotBossTuning.mMascotChargeRerodiHitDistFt),
    FloatKey("MASCOT_CHARGE_RERODI_HIT_AIRTIME", &gMascotBossTuning.mMascotChargeRerodiHitAirtime),
    FloatKey("MASCOT_CHARGE_PASS_TARGET_TIME", &gMascotBossTuning.mMascotChargePassTargetTime),
    FloatKey("MASCOT_CHARGE_HAT_GAME_TIME", &gMascotBossTuning.mMascotChargeHatGameTime),
    FloatKey("MASCOT_CLEAROUT_TIMER", &gMascotBossTuning.mMascotClearoutTimer),
    FloatKey("MASCOT_CLEAROUT_LEAVING_TIMER", &gMascotBossTuning.mMascotClearoutLeavingTimer),
    FloatKey("MASCOT_CLEAROUT_RANGE", &gMascotBossTuning.mMascotClearoutRange),
    FloatKey("MASCOT_FLAME_MAX_SIDE_DIST_FT", &gMascotBossTuning.mMascotFlameMaxSideDistFt),
    FloatKey("MASCOT_FLAME_MIN_SIDE_DIST_FT", &gMascotBossTuning.mMascotFlameMinSideDistFt),
    FloatKey("MASCOT_FLAME_AIM_DISTANCE_FT", &gMascotBossTuning.mMascotFlameAimDistanceFt),
    FloatKey("MASCOT_FLAME_FIRE_AT_IK_VALUE", &gMascotBossTuning.mMascotFlameFireAtIkValue),
    FloatKey("MASCOT_FLAME_AIM_OFFSET_RIGHT", &gMascotBossTuning.mMascotFlameAimOffsetRight),
    FloatKey("MASCOT_FLAME_AIM_OFFSET_LEFT", &gMascotBossTuning.mMascotFlameAimOffsetLeft),
    FloatKey("MASCOT_PAINTBALL_STEER_SPEED", &gMascotBossTuning.mMascotPaintballSteerSpeed),
    FloatKey("MASCOT_PAINTBALL_LAUNCH_PITCH", &gMascotBossTuning.mMascotPaintballLaunchPitch),
    FloatKey("MASCOT_PAINTBALL_LAUNCH_SPEED", &gBossEventTuning.mPaintBallSpeed),
    FloatKey("MASCOT_STOPANDBURN_RANGE_FT", &gMascotBossTuning.mMascotStopandburnRangeFt),
    FloatKey("MASCOT_STOPANDBURN_TIMER", &gMascotBossTuning.mMascotStopandburnTimer),
    FloatKey("MASCOT_STOPANDBURN_DAMAGE", &gMascotBossTuning.mMascotStopandburnDamage),
    FloatKey("MASCOT_MOVEUP_TAKEOFF_DIST_FT", &gMascotBossTuning.mMascotMoveupTakeoffDistFt),
    FloatKey("MASCOT_JUMPUP_AIRTIME", &gMascotBossTuning.mMascotJumpupAirtime),
    FloatKey("MASCOT_JUMPDOWN_AIRTIME", &gMascotBossTuning.mMascotJumpdownAirtime),
    FloatKey("MASCOT_CLIMB_TIGHTLOCORANGE_FT", &gMascotBossTuning.mMascotClimbTightlocorangeFt),
    FloatKey("MASCOT_JUMP_APPROACH_ANGLE_WEIGHT", &gMascotBossTuning.mMascotJumpApproachAngleWeight),
    FloatKey("MASCOT_JUMP_FACING_ANGLE_WEIGHT", &gMascotBossTuning.mMascotJumpFacingAngleWeight),
    FloatKey("MASCOT_JUMP_DISTANCE_WEIGHT", &gMascotBossTuning.mMascotJumpDistanceWeight),
    FloatKey("MASCOT_JUMP_DISTANCE_THRESHOLD", &gMascotBossTuning.mMascotJumpDistanceThreshold),
    FloatKey("MASCOT_JUMP_TARGET_DISTANCE_WEIGHT", &gMascotBossTuning.mMascotJumpTargetDistanceWeight),
    FloatKey("MASCOT_JUMP_TARGET_DISTANCE_THRESHOLD", &gMascotBossTuning.mMascotJumpTargetDistanceThreshold),
    FloatKey("MASCOT_JUMP_GROTTO_DIST_FT", &gMascotBossTuning.mMascotJumpGrottoDistFt),
    FloatKey("MASCOT_JUMP_GROTTO_AIRTIME", &gMascotBossTuning.mMascotJumpGrottoAirtime),
};
// Several keys here are the beginning of another, and the shorter one stands in front:
// DEVIANT_KISS_DAMAGE before DEVIANT_KISS_DAMAGE_TIMER, DEVIANT_PIG_TOPHEIGHT before its _MELEE
// form, DEVIANT_CLEAROUT_RANGE before DEVIANT_CLEAROUT_RANGE_LEAVING_TIME. Swapping such a pair
// would send the short key's line to the longer key's field. DEVIANT_VULNERABLE_MAX_HITS is
// checked as a count; DEVIANT_OVERRIDE_ATTACK_SEQUENCE has no check, so whatever integer the line
// gives is kept.
constexpr tBossTuningEntry DEVIANT_KEYS[] = {
    BoolKey("DEVIANT_DISABLE_MELEE", &gDeviantBossTuning.mDeviantDisableMelee),
    BoolKey("DEVIANT_DISABLE_CLEAROUT", &gDeviantBossTuning.mDeviantDisableClearout),
    BoolKey("DEVIANT_DISABLE_TAUNTING", &gDeviantBossTuning.mDeviantDisableTaunting),
    BoolKey("DEVIANT_DISABLE_RETREAT", &gDeviantBossTuning.mDeviantDisableRetreat),
    BoolKey("DEVIANT_DISABLE_CHARGE", &gDeviantBossTuning.mDeviantDisableCharge),
    BoolKey("DEVIANT_DISABLE_SCRIPT", &gDeviantBossTuning.mDeviantDisableScript),
    BoolKey("DEVIANT_DISABLE_EFFORT", &gDeviantBossTuning.mDeviantDisableEffort),
    BoolKey("DEVIANT_DISABLE_LOGIC", &gDeviantBossTuning.mDeviantDisableLogic),
    BoolKey("DEVIANT_ENABLE_QUICK_DEBUG", &gDeviantBossTuning.mDeviantEnableQuickDebug),
    BoolKey("DEVIANT_SHOW_DEBUG_EFFORT", &gDeviantBossTuning.mDeviantShowDebugEffort),
    BoolKey("DEVIANT_SHOW_DEBUG_RANGES", &gDeviantBossTuning.mDeviantShowDebugRanges),
    BoolKey("DEVIANT_SHOW_STOP_DIST", &gDeviantBossTuning.mDeviantShowStopDist),
    BoolKey("DEVIANT_SHOW_ZONES", &gDeviantBossTuning.mDeviantShowZones),
    BoolKey("DEVIANT_DRAW_MELEE_CONE", &gDeviantBossTuning.mDeviantDrawMeleeCone),
    IntKey("DEVIANT_OVERRIDE_ATTACK_SEQUENCE", &gDeviantBossTuning.mDeviantOverrideAttackSequence),
    IntKey("DEVIANT_VULNERABLE_MAX_HITS", &gDeviantBossTuning.mDeviantVulnerableMaxHits),
    FloatKey("DEVIANT_RETREAT_MIN_TIMER", &gDeviantBossTuning.mDeviantRetreatMinTimer),
    FloatKey("DEVIANT_VULNERABLE_TIMER", &gDeviantBossTuning.mDeviantVulnerableTimer),
    FloatKey("DEVIANT_IDLE_PIVOT_TURN_LIMIT", &gDeviantBossTuning.mDeviantIdlePivotTurnLimit),
    FloatKey("DEVIANT_IDLE_TURNSPEED", &gDeviantBossTuning.mDeviantIdleTurnspeed),
    FloatKey("DEVIANT_LOCO_TURNSPEED", &gDeviantBossTuning.mDeviantLocoTurnspeed),
    FloatKey("DEVIANT_IDLE_STOPDIST", &gDeviantBossTuning.mDeviantIdleStopdist),
    FloatKey("DEVIANT_LOCO_STOPDIST", &gDeviantBossTuning.mDeviantLocoStopdist),
    FloatKey("DEVIANT_FACING_THRESHOLD_NARROW", &gDeviantBossTuning.mDeviantFacingThresholdNarrow),
    FloatKey("DEVIANT_NOISE_MULITPLIER", &gDeviantBossTuning.mDeviantNoiseMulitplier),
    FloatKey("DEVIANT_PIG_TOPHEIGHT", &gDeviantBossTuning.mDeviantPigTopheight),
    FloatKey("DEVIANT_PIG_BOTTOMHEIGHT", &gDeviantBossTuning.mDeviantPigBottomheight),
    FloatKey("DEVIANT_PIG_TOPHEIGHT_MELEE", &gDeviantBossTuning.mDeviantPigTopheightMelee),
    FloatKey("DEVIANT_PIG_BOTTOMHEIGHT_MELEE", &gDeviantBossTuning.mDeviantPigBottomheightMelee),
    FloatKey("DEVIANT_MAX_BULLET_DAMAGE", &gDeviantBossTuning.mDeviantMaxBulletDamage),
    FloatKey("DEVIANT_MAX_DAMAGE_WHILE_GRAPPLING", &gDeviantBossTuning.mDeviantMaxDamageWhileGrappling),
    FloatKey("DEVIANT_TAUNT_TOO_CLOSE_FT", &gDeviantBossTuning.mDeviantTauntTooCloseFt),
    FloatKey("DEVIANT_INHALER_TIMER", &gDeviantBossTuning.mDeviantInhalerTimer),
    FloatKey("DEVIANT_TAUNT_TEST_RANGE", &gDeviantBossTuning.mDeviantTauntTestRange),
    FloatKey("DEVIANT_EXPLOIT_WINDOW", &gDeviantBossTuning.mDeviantExploitWindow),
    FloatKey("DEVIANT_EXPLOIT_THRESHOLD", &gDeviantBossTuning.mDeviantExploitThreshold),
    FloatKey("DEVIANT_EXPLOIT_TIMER", &gDeviantBossTuning.mDeviantExploitTimer),
    FloatKey("DEVIANT_EFFORT_HITREACT", &gDeviantBossTuning.mDeviantEffortHitreact),
    FloatKey("DEVIANT_EFFORT_MELEE", &gDeviantBossTuning.mDeviantEffortMelee),
    FloatKey("DEVIANT_EFFORT_CLEAROUT", &gDeviantBossTuning.mDeviantEffortClearout),
    FloatKey("DEVIANT_EFFORT_RUNNING", &gDeviantBossTuning.mDeviantEffortRunning),
    FloatKey("DEVIANT_EFFORT_CHARGE", &gDeviantBossTuning.mDeviantEffortCharge),
    FloatKey("DEVIANT_EFFORT_IDLE", &gDeviantBossTuning.mDeviantEffortIdle),
    FloatKey("DEVIANT_EFFORT_MAX", &gDeviantBossTuning.mDeviantEffortMax),
    FloatKey("DEVIANT_EFFORT_RUNNING_TIMER", &gDeviantBossTuning.mDeviantEffortRunningTimer),
    FloatKey("DEVIANT_EFFORT_IDLE_TIMER", &gDeviantBossTuning.mDeviantEffortIdleTimer),
    FloatKey("DEVIANT_KISS_DAMAGE", &gDeviantBossTuning.mDeviantKissDamage),
    FloatKey("DEVIANT_KISS_DAMAGE_TIMER", &gDeviantBossTuning.mDeviantKissDamageTimer),
    FloatKey("DEVIANT_CHARGE_TURNSPEED", &gDeviantBossTuning.mDeviantChargeTurnspeed),
    FloatKey("DEVIANT_CHARGE_STOPDIST", &gDeviantBossTuning.mDeviantChargeStopdist),
    FloatKey("DEVIANT_CHARGE_END_RANGE", &gDeviantBossTuning.mDeviantChargeEndRange),
    FloatKey("DEVIANT_MELEE_RANGE_APPROACH", &gDeviantBossTuning.mDeviantMeleeRangeApproach),
    FloatKey("DEVIANT_MELEE_SIDE_ANGOFFSET", &gDeviantBossTuning.mDeviantMeleeSideAngoffset),
    FloatKey("DEVIANT_MELEE_SIDE_ANGCONE", &gDeviantBossTuning.mDeviantMeleeSideAngcone),
    FloatKey("DEVIANT_MELEE_SIDE_RANGE_MAX_FT", &gDeviantBossTuning.mDeviantMeleeSideRangeMaxFt),
    FloatKey("DEVIANT_MELEE_FRONT_ANGCONE", &gDeviantBossTuning.mDeviantMeleeFrontAngcone),
    FloatKey("DEVIANT_MELEE_FRONT_RANGE_MAX_FT", &gDeviantBossTuning.mDeviantMeleeFrontRangeMaxFt),
    FloatKey("DEVIANT_MELEE_FRONT_RANGE_MAX_FT_WHILE_APPROACH", &gDeviantBossTuning.mDeviantMeleeFrontRangeMaxFtWhileApproach),
    FloatKey("DEVIANT_CLEAROUT_RANGE", &gDeviantBossTuning.mDeviantClearoutRange),
    FloatKey("DEVIANT_CLEAROUT_TIME", &gDeviantBossTuning.mDeviantClearoutTime),
    FloatKey("DEVIANT_CLEAROUT_RANGE_LEAVING_TIME", &gDeviantBossTuning.mDeviantClearoutRangeLeavingTime),
};
// mailbomb_throw_delay is stored in gBossEventTuning.mMailBombThrowDelay while its neighbours go
// to gPostmanBossTuning, so code that saves, compares or resets these values has to handle both
// structs. The four integer keys are all checked as counts. The keys ending in _dist_sq are stored
// exactly as written; the reader does no squaring, so the number in the tuning text must already
// be in the form the field is used in.
constexpr tBossTuningEntry POSTMAN_KEYS[] = {
    BoolKey("disable", &gPostmanBossTuning.mDisable),
    BoolKey("disable_drop_bomb", &gPostmanBossTuning.mDisableDropBomb),
    BoolKey("disable_shot_damage", &gPostmanBossTuning.mDisableShotDamage),
    BoolKey("debug_render", &gPostmanBossTuning.mDebugRender),
    BoolKey("allow_single_shot", &gPostmanBossTuning.mAllowSingleShot),
    IntKey("num_shots_in_multishot", &gPostmanBossTuning.mNumShotsInMultishot),
    IntKey("reload_count", &gPostmanBossTuning.mReloadCount),
    IntKey("clearout_hit_limit", &gPostmanBossTuning.mClearoutHitLimit),
    IntKey("num_mailbombs", &gPostmanBossTuning.mNumMailbombs),
    FloatKey("start_delay", &gPostmanBossTuning.mStartDelay),
    FloatKey("turn_speed", &gPostmanBossTuning.mTurnSpeed),
    FloatKey("stop_distance", &gPostmanBossTuning.mStopDistance),
    FloatKey("pivot_turn_limit", &gPostmanBossTuning.mPivotTurnLimit),
    FloatKey("geo_test_length", &gPostmanBossTuning.mGeoTestLength),
    FloatKey("check_taunt_time", &gPostmanBossTuning.mCheckTauntTime),
    FloatKey("melee_stop_distance", &gPostmanBossTuning.mMeleeStopDistance),
    FloatKey("melee_attack_distance", &gPostmanBossTuning.mMeleeAttackDistance),
    FloatKey("lag_rate", &gPostmanBossTuning.mLagRate),
    FloatKey("shot_prep_time", &gPostmanBossTuning.mShotPrepTime),
    FloatKey("delay_between_shots", &gPostmanBossTuning.mDelayBetweenShots),
    FloatKey("min_time_in_sight", &gPostmanBossTuning.mMinTimeInSight),
    FloatKey("arrive_time", &gPostmanBossTuning.mArriveTime),
    FloatKey("close_shot_prep_time", &gPostmanBossTuning.mCloseShotPrepTime),
    FloatKey("shot_time_after_knockdown", &gPostmanBossTuning.mShotTimeAfterKnockdown),
    FloatKey("shot_time_after_bomb", &gPostmanBossTuning.mShotTimeAfterBomb),
    FloatKey("quick_shot_dist_sq", &gPostmanBossTuning.mQuickShotDistSq),
    FloatKey("knockdown_shot_dist_sq", &gPostmanBossTuning.mKnockdownShotDistSq),
    FloatKey("knockdown_shot_multiplier", &gPostmanBossTuning.mKnockdownShotMultiplier),
    FloatKey("spread_radius", &gPostmanBossTuning.mSpreadRadius),
    FloatKey("shotgun_distance", &gPostmanBossTuning.mShotgunDistance),
    FloatKey("vehicle_shot_damage", &gPostmanBossTuning.mVehicleShotDamage),
    FloatKey("clearout_shot_prep_time", &gPostmanBossTuning.mClearoutShotPrepTime),
    FloatKey("clearout_time_limit", &gPostmanBossTuning.mClearoutTimeLimit),
    FloatKey("clearout_damage_limit", &gPostmanBossTuning.mClearoutDamageLimit),
    FloatKey("clearout_wait", &gPostmanBossTuning.mClearoutWait),
    FloatKey("clearout_delay", &gPostmanBossTuning.mClearoutDelay),
    FloatKey("zombie_clearout_time", &gPostmanBossTuning.mZombieClearoutTime),
    FloatKey("zombie_clearout_dist", &gPostmanBossTuning.mZombieClearoutDist),
    FloatKey("dodge_min_dist", &gPostmanBossTuning.mDodgeMinDist),
    FloatKey("dodge_time_limit", &gPostmanBossTuning.mDodgeTimeLimit),
    FloatKey("melee_dodge_time_limit", &gPostmanBossTuning.mMeleeDodgeTimeLimit),
    FloatKey("dodge_turn_speed", &gPostmanBossTuning.mDodgeTurnSpeed),
    FloatKey("mailbomb_min_delay", &gPostmanBossTuning.mMailbombMinDelay),
    FloatKey("mailbomb_max_delay", &gPostmanBossTuning.mMailbombMaxDelay),
    FloatKey("mailbomb_min_dist", &gPostmanBossTuning.mMailbombMinDist),
    FloatKey("mailbomb_dist_from_target", &gPostmanBossTuning.mMailbombDistFromTarget),
    FloatKey("mailbomb_throw_pitch", &gPostmanBossTuning.mMailbombThrowPitch),
    FloatKey("mailbomb_throw_delay", &gBossEventTuning.mMailBombThrowDelay),
    FloatKey("mailbomb_throw_warn", &gPostmanBossTuning.mMailbombThrowWarn),
};
// The names clearout_hit_limit and clearout_damage_limit each appear twice. A line reaches the
// earlier entry, so mClearoutHitLimit2 and mClearoutDamageLimit2 stay at their defaults whatever
// the text says, and the check on clearout_hit_limit likewise covers the first field alone. Five
// fields set here, run_speed_warp and melee_special_count among them, are overwritten whenever
// ApplyMilitiaPhaseTuning runs. debug_jump cannot take the count rule, because -1 is its value for
// no jump.
constexpr tBossTuningEntry MILITIA_KEYS[] = {
    BoolKey("disable", &gMilitiaBossTuning.mDisable),
    BoolKey("debug_render", &gMilitiaBossTuning.mDebugRender),
    IntKey("debug_jump", &gMilitiaBossTuning.mDebugJump),
    FloatKey("start_delay", &gMilitiaBossTuning.mStartDelay),
    FloatKey("snipe_start_delay", &gMilitiaBossTuning.mSnipeStartDelay),
    FloatKey("turn_speed", &gMilitiaBossTuning.mTurnSpeed),
    FloatKey("stop_distance", &gMilitiaBossTuning.mStopDistance),
    FloatKey("pivot_turn_limit", &gMilitiaBossTuning.mPivotTurnLimit),
    FloatKey("geo_test_length", &gMilitiaBossTuning.mGeoTestLength),
    FloatKey("run_speed_warp", &gMilitiaBossTuning.mRunSpeedWarp),
    FloatKey("reload_speed_warp", &gMilitiaBossTuning.mReloadSpeedWarp),
    FloatKey("melee_stop_distance", &gMilitiaBossTuning.mMeleeStopDistance),
    FloatKey("melee_attack_distance", &gMilitiaBossTuning.mMeleeAttackDistance),
    FloatKey("max_melee_chase_time", &gMilitiaBossTuning.mMaxMeleeChaseTime),
    IntKey("melee_special_count", &gMilitiaBossTuning.mMeleeSpecialCount),
    FloatKey("grab_fail_timeout", &gMilitiaBossTuning.mGrabFailTimeout),
    FloatKey("reposition_damage_limit", &gMilitiaBossTuning.mRepositionDamageLimit),
    FloatKey("reposition_damage_time", &gMilitiaBossTuning.mRepositionDamageTime),
    IntKey("reposition_hit_limit", &gMilitiaBossTuning.mRepositionHitLimit),
    FloatKey("check_taunt_time", &gMilitiaBossTuning.mCheckTauntTime),
    FloatKey("shot_vehicle_lag", &gMilitiaBossTuning.mShotVehicleLag),
    FloatKey("shot_target_lag", &gMilitiaBossTuning.mShotTargetLag),
    FloatKey("shot_snipe_lag", &gMilitiaBossTuning.mShotSnipeLag),
    FloatKey("shot_clearout_lag", &gMilitiaBossTuning.mShotClearoutLag),
    FloatKey("shot_prep_time", &gMilitiaBossTuning.mShotPrepTime),
    FloatKey("snipe_shot_prep_time", &gMilitiaBossTuning.mSnipeShotPrepTime),
    FloatKey("shot_time_after_knockdown", &gMilitiaBossTuning.mShotTimeAfterKnockdown),
    FloatKey("shot_time_for_clearout", &gMilitiaBossTuning.mShotTimeForClearout),
    FloatKey("max_shot_dist", &gMilitiaBossTuning.mMaxShotDist),
    IntKey("grab_stab_hit_limit", &gMilitiaBossTuning.mGrabStabHitLimit),
    FloatKey("grab_stab_damage_limit", &gMilitiaBossTuning.mGrabStabDamageLimit),
    FloatKey("grab_stab_max_y", &gMilitiaBossTuning.mGrabStabMaxY),
    FloatKey("clearout_time_delay", &gMilitiaBossTuning.mClearoutTimeDelay),
    FloatKey("clearout_time_limit", &gMilitiaBossTuning.mClearoutTimeLimit),
    IntKey("clearout_hit_limit", &gMilitiaBossTuning.mClearoutHitLimit),
    FloatKey("clearout_damage_limit", &gMilitiaBossTuning.mClearoutDamageLimit),
    IntKey("clearout_shot_count", &gMilitiaBossTuning.mClearoutShotCount),
    IntKey("zombie_kill_count", &gMilitiaBossTuning.mZombieKillCount),
    IntKey("clearout_hit_limit", &gMilitiaBossTuning.mClearoutHitLimit2),
    FloatKey("clearout_damage_limit", &gMilitiaBossTuning.mClearoutDamageLimit2),
};
// Serves two rows of BossTuningParsers, so the blocks of both kinds write the same
// gTwinsBossTuning, and a later block overrides an earlier one key by key. charge_range must stay
// ahead of charge_range_p2, as the shorter name also matches the longer key. "disable" occurs
// again as the last entry; its line is used up by the first one, which leaves mDisable2 at its
// default. No entry of this list is range-checked.
constexpr tBossTuningEntry TWINS_KEYS[] = {
    BoolKey("disable", &gTwinsBossTuning.mDisable),
    BoolKey("use_camera", &gTwinsBossTuning.mUseCamera),
    FloatKey("melee_range", &gTwinsBossTuning.mMeleeRange),
    FloatKey("melee_duration", &gTwinsBossTuning.mMeleeDuration),
    FloatKey("melee_taunt_period", &gTwinsBossTuning.mMeleeTauntPeriod),
    FloatKey("charge_range", &gTwinsBossTuning.mChargeRange),
    FloatKey("charge_range_p2", &gTwinsBossTuning.mChargeRangeP2),
    FloatKey("charge_angle", &gTwinsBossTuning.mChargeAngle),
    FloatKey("chase_range", &gTwinsBossTuning.mChaseRange),
    FloatKey("relent_range", &gTwinsBossTuning.mRelentRange),
    FloatKey("disappear_duration", &gTwinsBossTuning.mDisappearDuration),
    FloatKey("stealth_duration", &gTwinsBossTuning.mStealthDuration),
    FloatKey("damage_threshold", &gTwinsBossTuning.mDamageThreshold),
    FloatKey("attack_delay", &gTwinsBossTuning.mAttackDelay),
    FloatKey("max_turn_angle", &gTwinsBossTuning.mMaxTurnAngle),
    FloatKey("damage_delay", &gTwinsBossTuning.mDamageDelay),
    FloatKey("dual_taunt_range", &gTwinsBossTuning.mDualTauntRange),
    FloatKey("dual_taunt_start", &gTwinsBossTuning.mDualTauntStart),
    FloatKey("knockdown_duration", &gTwinsBossTuning.mKnockdownDuration),
    BoolKey("debug_kill_white", &gTwinsBossTuning.mDebugKillWhite),
    BoolKey("debug_kill_black", &gTwinsBossTuning.mDebugKillBlack),
    BoolKey("twins_debug_force_taunt", &gTwinsBossTuning.mTwinsDebugForceTaunt),
    IntKey("twins_slash_attack", &gTwinsBossTuning.mTwinsSlashAttack),
    IntKey("twins_dual_attack", &gTwinsBossTuning.mTwinsDualAttack),
    IntKey("twins_flip_attack", &gTwinsBossTuning.mTwinsFlipAttack),
    FloatKey("twins_slide_speed", &gTwinsBossTuning.mTwinsSlideSpeed),
    IntKey("twins_ko_stomp", &gTwinsBossTuning.mTwinsKoStomp),
    IntKey("twins_ko_giggle", &gTwinsBossTuning.mTwinsKoGiggle),
    IntKey("twins_p2_taunt", &gTwinsBossTuning.mTwinsP2Taunt),
    BoolKey("twins_debug_task", &gTwinsBossTuning.mTwinsDebugTask),
    BoolKey("disable", &gTwinsBossTuning.mDisable2),
};
// Names repeated near the end, such as barrage_warning_time, disable_shoot and the four step_side
// keys, belong to fields ending in 2 that stay at their defaults, since the search ends at the
// earlier entry; one of them becomes settable only under a name of its own. prop_kick_magnitude,
// flare_pitch_longrange and flare_ang_velocity write gBossEventTuning and not gVodevidaBossTuning.
// disable_melee has to precede disable_melee_special. The count checks test gunship_min_shots and
// gunship_max_shots singly, so the two must be kept in order by whoever edits them.
constexpr tBossTuningEntry VODEVIDA_KEYS[] = {
    BoolKey("enable_quick_debug", &gVodevidaBossTuning.mEnableQuickDebug),
    BoolKey("show_tactic_debug", &gVodevidaBossTuning.mShowTacticDebug),
    BoolKey("show_zone_debug", &gVodevidaBossTuning.mShowZoneDebug),
    BoolKey("walk_as_approach", &gVodevidaBossTuning.mWalkAsApproach),
    BoolKey("disable_melee", &gVodevidaBossTuning.mDisableMelee),
    BoolKey("disable_clearout", &gVodevidaBossTuning.mDisableClearout),
    BoolKey("disable_dodge", &gVodevidaBossTuning.mDisableDodge),
    BoolKey("disable_step", &gVodevidaBossTuning.mDisableStep),
    BoolKey("disable_relent", &gVodevidaBossTuning.mDisableRelent),
    BoolKey("disable_approach", &gVodevidaBossTuning.mDisableApproach),
    BoolKey("disable_parry", &gVodevidaBossTuning.mDisableParry),
    BoolKey("disable_kick_prop", &gVodevidaBossTuning.mDisableKickProp),
    BoolKey("disable_barrage", &gVodevidaBossTuning.mDisableBarrage),
    BoolKey("disable_off_target_barrage", &gVodevidaBossTuning.mDisableOffTargetBarrage),
    BoolKey("disable_strafe", &gVodevidaBossTuning.mDisableStrafe),
    BoolKey("disable_melee_special", &gVodevidaBossTuning.mDisableMeleeSpecial),
    BoolKey("disable_shoot", &gVodevidaBossTuning.mDisableShoot),
    BoolKey("disable_throw_flare", &gVodevidaBossTuning.mDisableThrowFlare),
    BoolKey("enable_chain_destruction", &gVodevidaBossTuning.mEnableChainDestruction),
    BoolKey("draw_destruction_points", &gVodevidaBossTuning.mDrawDestructionPoints),
    BoolKey("draw_dodge_check", &gVodevidaBossTuning.mDrawDodgeCheck),
    BoolKey("draw_step_check", &gVodevidaBossTuning.mDrawStepCheck),
    BoolKey("draw_step_cone", &gVodevidaBossTuning.mDrawStepCone),
    BoolKey("draw_meleecone", &gVodevidaBossTuning.mDrawMeleecone),
    BoolKey("draw_flare_debug", &gVodevidaBossTuning.mDrawFlareDebug),
    IntKey("debug_destory_geo", &gVodevidaBossTuning.mDebugDestoryGeo),
    IntKey("expected_player_level", &gVodevidaBossTuning.mExpectedPlayerLevel),
    IntKey("gunship_min_shots", &gVodevidaBossTuning.mGunshipMinShots),
    IntKey("gunship_max_shots", &gVodevidaBossTuning.mGunshipMaxShots),
    IntKey("barrag_max_breakable", &gVodevidaBossTuning.mBarragMaxBreakable),
    IntKey("dodge_hits_threshold", &gVodevidaBossTuning.mDodgeHitsThreshold),
    IntKey("VODEVIDA_DODGE_HITS_THRESHOLD_PROJECTILE", &gVodevidaBossTuning.mVodevidaDodgeHitsThresholdProjectile),
    IntKey("melee_special_wait_melees_min", &gVodevidaBossTuning.mMeleeSpecialWaitMeleesMin),
    IntKey("melee_special_wait_melees_max", &gVodevidaBossTuning.mMeleeSpecialWaitMeleesMax),
    IntKey("clearout_hits_threshold", &gVodevidaBossTuning.mClearoutHitsThreshold),
    IntKey("max_shots", &gVodevidaBossTuning.mMaxShots),
    IntKey("max_reloads", &gVodevidaBossTuning.mMaxReloads),
    FloatKey("destruction_countdown_timer", &gVodevidaBossTuning.mDestructionCountdownTimer),
    FloatKey("target_enter_balcony_timer", &gVodevidaBossTuning.mTargetEnterBalconyTimer),
    FloatKey("on_roof_threshold", &gVodevidaBossTuning.mOnRoofThreshold),
    FloatKey("block_cooldown_timer", &gVodevidaBossTuning.mBlockCooldownTimer),
    FloatKey("prop_on_balcony_time", &gVodevidaBossTuning.mPropOnBalconyTime),
    FloatKey("prop_kick_magnitude", &gBossEventTuning.mKickMagnitude),
    FloatKey("update_playerloc_frequency", &gVodevidaBossTuning.mUpdatePlayerlocFrequency),
    FloatKey("use_radio_timer", &gVodevidaBossTuning.mUseRadioTimer),
    FloatKey("glove_weapon_damage_mod", &gVodevidaBossTuning.mGloveWeaponDamageMod),
    FloatKey("vs_survivor_damage_mod", &gVodevidaBossTuning.mVsSurvivorDamageMod),
    FloatKey("vs_vodevida_while_vulnerable_mod", &gVodevidaBossTuning.mVsVodevidaWhileVulnerableMod),
    FloatKey("turn_speed", &gVodevidaBossTuning.mTurnSpeed),
    FloatKey("stop_distance", &gVodevidaBossTuning.mStopDistance),
    FloatKey("pivot_turn_limit", &gVodevidaBossTuning.mPivotTurnLimit),
    FloatKey("gunship_min_between_shots", &gVodevidaBossTuning.mGunshipMinBetweenShots),
    FloatKey("gunship_max_between_shots", &gVodevidaBossTuning.mGunshipMaxBetweenShots),
    FloatKey("gunship_min_miss_radius", &gVodevidaBossTuning.mGunshipMinMissRadius),
    FloatKey("gunship_max_miss_radius", &gVodevidaBossTuning.mGunshipMaxMissRadius),
    FloatKey("threshold_dist_from_destructible_geo", &gVodevidaBossTuning.mThresholdDistFromDestructibleGeo),
    FloatKey("orbit_altitude", &gVodevidaBossTuning.mOrbitAltitude),
    FloatKey("orbit_radius", &gVodevidaBossTuning.mOrbitRadius),
    FloatKey("orbit_rate", &gVodevidaBossTuning.mOrbitRate),
    FloatKey("orbit_bank_angle", &gVodevidaBossTuning.mOrbitBankAngle),
    FloatKey("strafe_shoot_time", &gVodevidaBossTuning.mStrafeShootTime),
    FloatKey("strafe_to_barrage_delay", &gVodevidaBossTuning.mStrafeToBarrageDelay),
    FloatKey("barrage_to_strafe_delay", &gVodevidaBossTuning.mBarrageToStrafeDelay),
    FloatKey("strafe_target_lag", &gVodevidaBossTuning.mStrafeTargetLag),
    FloatKey("starfe_target_correction_per_s", &gVodevidaBossTuning.mStarfeTargetCorrectionPerS),
    FloatKey("delay_before_first_airstrike", &gVodevidaBossTuning.mDelayBeforeFirstAirstrike),
    FloatKey("safezone_radius", &gVodevidaBossTuning.mSafezoneRadius),
    FloatKey("barrage_zone_radius", &gVodevidaBossTuning.mBarrageZoneRadius),
    FloatKey("strafe_warning_time", &gVodevidaBossTuning.mStrafeWarningTime),
    FloatKey("barrage_warning_time", &gVodevidaBossTuning.mBarrageWarningTime),
    FloatKey("VODEVIDA_GUNSHIP_BARRAGE_HEALTH_STEPUP", &gVodevidaBossTuning.mVodevidaGunshipBarrageHealthStepup),
    FloatKey("barrage_trail_time", &gVodevidaBossTuning.mBarrageTrailTime),
    FloatKey("barrage_trail_length", &gVodevidaBossTuning.mBarrageTrailLength),
    FloatKey("breakable_delay_time", &gVodevidaBossTuning.mBreakableDelayTime),
    FloatKey("gunship_response_time", &gVodevidaBossTuning.mGunshipResponseTime),
    FloatKey("dodge_time_threshold", &gVodevidaBossTuning.mDodgeTimeThreshold),
    FloatKey("VODEVIDA_DODGE_TIME_THRESHOLD_PROJECTILE", &gVodevidaBossTuning.mVodevidaDodgeTimeThresholdProjectile),
    FloatKey("dodge_groundcheck_radius", &gVodevidaBossTuning.mDodgeGroundcheckRadius),
    FloatKey("dodge_time_between", &gVodevidaBossTuning.mDodgeTimeBetween),
    FloatKey("VODEVIDA_UNINTERRUPTIBLE_AFTER_DODGE_TIMER", &gVodevidaBossTuning.mVodevidaUninterruptibleAfterDodgeTimer),
    FloatKey("VODEVIDA_EXPLOIT_WINDOW", &gVodevidaBossTuning.mVodevidaExploitWindow),
    FloatKey("VODEVIDA_EXPLOIT_THRESHOLD", &gVodevidaBossTuning.mVodevidaExploitThreshold),
    FloatKey("VODEVIDA_EXPLOIT_TIMER", &gVodevidaBossTuning.mVodevidaExploitTimer),
    FloatKey("step_side_angle_offset", &gVodevidaBossTuning.mStepSideAngleOffset),
    FloatKey("step_side_angle_cone", &gVodevidaBossTuning.mStepSideAngleCone),
    FloatKey("step_side_minrange", &gVodevidaBossTuning.mStepSideMinrange),
    FloatKey("step_side_maxrange", &gVodevidaBossTuning.mStepSideMaxrange),
    FloatKey("step_forward_angle_cone", &gVodevidaBossTuning.mStepForwardAngleCone),
    FloatKey("step_forward_minrange", &gVodevidaBossTuning.mStepForwardMinrange),
    FloatKey("step_forward_maxrange", &gVodevidaBossTuning.mStepForwardMaxrange),
    FloatKey("step_back_angle_cone", &gVodevidaBossTuning.mStepBackAngleCone),
    FloatKey("step_back_minrange", &gVodevidaBossTuning.mStepBackMinrange),
    FloatKey("step_back_maxrange", &gVodevidaBossTuning.mStepBackMaxrange),
    FloatKey("VODEVIDA_STEP_180_ANGOFFSET", &gVodevidaBossTuning.mVodevidaStep180Angoffset),
    FloatKey("VODEVIDA_STEP_180_ANGCONE", &gVodevidaBossTuning.mVodevidaStep180Angcone),
    FloatKey("VODEVIDA_STEP_180_MINRADIUS", &gVodevidaBossTuning.mVodevidaStep180Minradius),
    FloatKey("VODEVIDA_STEP_180_MAXRADIUS", &gVodevidaBossTuning.mVodevidaStep180Maxradius),
    FloatKey("VODEVIDA_STEP_ROLL_FORWARD_ANGOFFSET", &gVodevidaBossTuning.mVodevidaStepRollForwardAngoffset),
    FloatKey("VODEVIDA_STEP_ROLL_FORWARD_ANGCONE", &gVodevidaBossTuning.mVodevidaStepRollForwardAngcone),
    FloatKey("VODEVIDA_STEP_ROLL_FORWARD_MINRADIUS", &gVodevidaBossTuning.mVodevidaStepRollForwardMinradius),
    FloatKey("VODEVIDA_STEP_ROLL_FORWARD_MAXRADIUS", &gVodevidaBossTuning.mVodevidaStepRollForwardMaxradius),
    FloatKey("VODEVIDA_STEP_FORWARD_SIDE_ANGOFFSET", &gVodevidaBossTuning.mVodevidaStepForwardSideAngoffset),
    FloatKey("VODEVIDA_STEP_FORWARD_SIDE_ANGCONE", &gVodevidaBossTuning.mVodevidaStepForwardSideAngcone),
    FloatKey("VODEVIDA_STEP_FORWARD_SIDE_MINRADIUS", &gVodevidaBossTuning.mVodevidaStepForwardSideMinradius),
    FloatKey("VODEVIDA_STEP_FORWARD_SIDE_MAXRADIUS", &gVodevidaBossTuning.mVodevidaStepForwardSideMaxradius),
    FloatKey("melee_max_range", &gVodevidaBossTuning.mMeleeMaxRange),
    FloatKey("melee_min_range", &gVodevidaBossTuning.mMeleeMinRange),
    FloatKey("melee_cone_angle", &gVodevidaBossTuning.mMeleeConeAngle),
    FloatKey("melee_relent_range", &gVodevidaBossTuning.mMeleeRelentRange),
    FloatKey("melee_special_min_kick_distance", &gVodevidaBossTuning.mMeleeSpecialMinKickDistance),
    FloatKey("melee_special_reaction_speed_xz", &gVodevidaBossTuning.mMeleeSpecialReactionSpeedXz),
    FloatKey("melee_special_wait_time", &gVodevidaBossTuning.mMeleeSpecialWaitTime),
    FloatKey("clearout_timer", &gVodevidaBossTuning.mClearoutTimer),
    FloatKey("vulnerable_timer", &gVodevidaBossTuning.mVulnerableTimer),
    FloatKey("uninterrupbile", &gVodevidaBossTuning.mUninterrupbile),
    FloatKey("clearout_damage_threshold", &gVodevidaBossTuning.mClearoutDamageThreshold),
    FloatKey("clearout_history_timer", &gVodevidaBossTuning.mClearoutHistoryTimer),
    FloatKey("inbetween_shoot_idle_timer_min", &gVodevidaBossTuning.mInbetweenShootIdleTimerMin),
    FloatKey("inbetween_shoot_idle_timer_max", &gVodevidaBossTuning.mInbetweenShootIdleTimerMax),
    FloatKey("pre_shoot_idle_timer", &gVodevidaBossTuning.mPreShootIdleTimer),
    FloatKey("shot_target_lag", &gVodevidaBossTuning.mShotTargetLag),
    FloatKey("lose_los_time", &gVodevidaBossTuning.mLoseLosTime),
    FloatKey("ik_blend_rate", &gVodevidaBossTuning.mIkBlendRate),
    FloatKey("giveup_approach_timer", &gVodevidaBossTuning.mGiveupApproachTimer),
    FloatKey("shoot_los_timer", &gVodevidaBossTuning.mShootLosTimer),
    FloatKey("shoot_initial_cooldown", &gVodevidaBossTuning.mShootInitialCooldown),
    FloatKey("shoot_off_platform_timer", &gVodevidaBossTuning.mShootOffPlatformTimer),
    FloatKey("shoot_after_flare_timer", &gVodevidaBossTuning.mShootAfterFlareTimer),
    FloatKey("flare_pitch_longrange", &gBossEventTuning.mFlarePitchDegrees),
    FloatKey("flare_pitch_shortrange", &gVodevidaBossTuning.mFlarePitchShortrange),
    FloatKey("flare_min_time_before_call_airstrike", &gVodevidaBossTuning.mFlareMinTimeBeforeCallAirstrike),
    FloatKey("flare_throw_range_threshold", &gVodevidaBossTuning.mFlareThrowRangeThreshold),
    FloatKey("flare_lead_distance", &gVodevidaBossTuning.mFlareLeadDistance),
    FloatKey("flare_radius_to_target_breakable", &gVodevidaBossTuning.mFlareRadiusToTargetBreakable),
    FloatKey("VODEVIDA_FLARE_COOLDOWN_TIMER", &gVodevidaBossTuning.mVodevidaFlareCooldownTimer),
    FloatKey("VODEVIDA_FLARE_THROW_ON_ROOF_TIMER", &gVodevidaBossTuning.mVodevidaFlareThrowOnRoofTimer),
    FloatKey("VODEVIDA_FLARE_LAND_TO_STRIKE_TIMER", &gVodevidaBossTuning.mVodevidaFlareLandToStrikeTimer),
    FloatKey("VODEVIDA_FLARE_CALL_TO_STRIKE_TIMER", &gVodevidaBossTuning.mVodevidaFlareCallToStrikeTimer),
    FloatKey("VODEVIDA_FLARE_PICKUP_EXTENSION_TIMER", &gVodevidaBossTuning.mVodevidaFlarePickupExtensionTimer),
    FloatKey("VODEVIDA_FLARE_COVER_SIDE_OFFSET", &gVodevidaBossTuning.mVodevidaFlareCoverSideOffset),
    FloatKey("VODEVIDA_FLARE_MIN_ORBIT_ANGLE", &gVodevidaBossTuning.mVodevidaFlareMinOrbitAngle),
    FloatKey("VODEVIDA_FLARE_MAX_ORBIT_ANGLE", &gVodevidaBossTuning.mVodevidaFlareMaxOrbitAngle),
    VectorKey("orbit_centre", &gVodevidaBossTuning.mOrbitCentre),
    VectorKey("disarm_ang_velocity", &gVodevidaBossTuning.mDisarmAngVelocity),
    VectorKey("flare_ang_velocity", &gBossEventTuning.mFlareAngularVelocity),
    FloatKey("block_cooldown_timer", &gVodevidaBossTuning.mBlockCooldownTimer2),
    BoolKey("", &gVodevidaBossTuning.mUnnamedSwitches[0]),
    BoolKey("", &gVodevidaBossTuning.mUnnamedSwitches[1]),
    BoolKey("", &gVodevidaBossTuning.mUnnamedSwitches[2]),
    BoolKey("", &gVodevidaBossTuning.mUnnamedSwitches[3]),
    BoolKey("", &gVodevidaBossTuning.mUnnamedSwitches[4]),
    BoolKey("", &gVodevidaBossTuning.mUnnamedSwitches[5]),
    BoolKey("", &gVodevidaBossTuning.mUnnamedSwitches[6]),
    BoolKey("", &gVodevidaBossTuning.mUnnamedGeoSwitches[0]),
    BoolKey("", &gVodevidaBossTuning.mUnnamedGeoSwitches[1]),
    FloatKey("barrage_warning_time", &gVodevidaBossTuning.mBarrageWarningTime2),
    FloatKey("", &gVodevidaBossTuning.mUnnamedBarrageValues[0]),
    FloatKey("", &gVodevidaBossTuning.mUnnamedBarrageValues[1]),
    FloatKey("", &gVodevidaBossTuning.mUnnamedBarrageValues[2]),
    FloatKey("", &gVodevidaBossTuning.mUnnamedBarrageValues[3]),
    FloatKey("", &gVodevidaBossTuning.mUnnamedBarrageValues[4]),
    FloatKey("", &gVodevidaBossTuning.mUnnamedBarrageValues[5]),
    BoolKey("", &gVodevidaBossTuning.mUnnamedBarrageSwitch),
    FloatKey("", &gVodevidaBossTuning.mUnnamedBarrageTail[0]),
    FloatKey("", &gVodevidaBossTuning.mUnnamedBarrageTail[1]),
    FloatKey("", &gVodevidaBossTuning.mUnnamedBarrageTail[2]),
    BoolKey("disable_approach", &gVodevidaBossTuning.mDisableApproach2),
    BoolKey("disable_shoot", &gVodevidaBossTuning.mDisableShoot2),
    FloatKey("step_side_angle_offset", &gVodevidaBossTuning.mStepSideAngleOffset2),
    FloatKey("step_side_angle_cone", &gVodevidaBossTuning.mStepSideAngleCone2),
    FloatKey("step_side_minrange", &gVodevidaBossTuning.mStepSideMinrange2),
    FloatKey("step_side_maxrange", &gVodevidaBossTuning.mStepSideMaxrange2),
};
// side_throw_range and side_throw_angle come back at the end for mSideThrowRange2 and
// mSideThrowAngle2; those two keep their defaults, because a line is used up by the first entry of
// its name. max_zones_before_lose and max_zones_before_end are each checked against 0 and not
// against each other. The three throw chances for garbage bag, palette and tank are stored as
// written, with no clamp and no test of their sum.
constexpr tBossTuningEntry TRAIN_KEYS[] = {
    BoolKey("enable_render", &gTrainBossTuning.mEnableRender),
    BoolKey("disable_throw", &gTrainBossTuning.mDisableThrow),
    BoolKey("disable_shoot", &gTrainBossTuning.mDisableShoot),
    BoolKey("disable_knockoff", &gTrainBossTuning.mDisableKnockoff),
    BoolKey("disable_win_or_lose_battle", &gTrainBossTuning.mDisableWinOrLoseBattle),
    BoolKey("trainc_enable_blur", &gTrainBossTuning.mTraincEnableBlur),
    IntKey("max_zones_before_lose", &gTrainBossTuning.mMaxZonesBeforeLose),
    IntKey("max_zones_before_end", &gTrainBossTuning.mMaxZonesBeforeEnd),
    FloatKey("anim_speed", &gTrainBossTuning.mAnimSpeed),
    FloatKey("intial_speed", &gTrainBossTuning.mIntialSpeed),
    FloatKey("no_throw_time", &gTrainBossTuning.mNoThrowTime),
    FloatKey("no_shoot_time", &gTrainBossTuning.mNoShootTime),
    FloatKey("train_width", &gTrainBossTuning.mTrainWidth),
    FloatKey("train_length", &gTrainBossTuning.mTrainLength),
    FloatKey("train_height_offset", &gTrainBossTuning.mTrainHeightOffset),
    FloatKey("train_ground_height", &gTrainBossTuning.mTrainGroundHeight),
    FloatKey("train_gunner_actor_rotation_offset", &gTrainBossTuning.mTrainGunnerActorRotationOffset),
    FloatKey("train02_actor_rotation_offset", &gTrainBossTuning.mTrain02ActorRotationOffset),
    FloatKey("train03_actor_rotation_offset", &gTrainBossTuning.mTrain03ActorRotationOffset),
    FloatKey("train04_actor_rotation_offset", &gTrainBossTuning.mTrain04ActorRotationOffset),
    FloatKey("train05_actor_rotation_offset", &gTrainBossTuning.mTrain05ActorRotationOffset),
    FloatKey("bike_damage_mod", &gTrainBossTuning.mBikeDamageMod),
    FloatKey("jump_boost", &gTrainBossTuning.mJumpBoost),
    FloatKey("start_time", &gTrainBossTuning.mStartTime),
    FloatKey("default_accel", &gTrainBossTuning.mDefaultAccel),
    FloatKey("default_speed", &gTrainBossTuning.mDefaultSpeed),
    FloatKey("lose_speed", &gTrainBossTuning.mLoseSpeed),
    FloatKey("in_air_speed", &gTrainBossTuning.mInAirSpeed),
    FloatKey("very_fast_speed", &gTrainBossTuning.mVeryFastSpeed),
    FloatKey("fast_speed", &gTrainBossTuning.mFastSpeed),
    FloatKey("behind_speed", &gTrainBossTuning.mBehindSpeed),
    FloatKey("far_behind_speed", &gTrainBossTuning.mFarBehindSpeed),
    FloatKey("very_far_behind_speed", &gTrainBossTuning.mVeryFarBehindSpeed),
    FloatKey("ramp_speed", &gTrainBossTuning.mRampSpeed),
    FloatKey("slowdown_speed", &gTrainBossTuning.mSlowdownSpeed),
    FloatKey("easy_rel_speed", &gTrainBossTuning.mEasyRelSpeed),
    FloatKey("easy_time", &gTrainBossTuning.mEasyTime),
    FloatKey("start_easy_time", &gTrainBossTuning.mStartEasyTime),
    FloatKey("cruise_time", &gTrainBossTuning.mCruiseTime),
    FloatKey("init_cruise_time", &gTrainBossTuning.mInitCruiseTime),
    FloatKey("slowdown_time", &gTrainBossTuning.mSlowdownTime),
    FloatKey("cruise_dist", &gTrainBossTuning.mCruiseDist),
    FloatKey("always_throw_dist", &gTrainBossTuning.mAlwaysThrowDist),
    FloatKey("near_dist", &gTrainBossTuning.mNearDist),
    FloatKey("side_throw_range", &gTrainBossTuning.mSideThrowRange),
    FloatKey("back_throw_range", &gTrainBossTuning.mBackThrowRange),
    FloatKey("side_throw_angle", &gTrainBossTuning.mSideThrowAngle),
    FloatKey("back_throw_angle", &gTrainBossTuning.mBackThrowAngle),
    FloatKey("throw_min_cooldown_time", &gTrainBossTuning.mThrowMinCooldownTime),
    FloatKey("throw_max_cooldown_time", &gTrainBossTuning.mThrowMaxCooldownTime),
    FloatKey("throw_pitch", &gTrainBossTuning.mThrowPitch),
    FloatKey("throw_accuracy", &gTrainBossTuning.mThrowAccuracy),
    FloatKey("throw_spread", &gTrainBossTuning.mThrowSpread),
    FloatKey("shot_force", &gTrainBossTuning.mShotForce),
    FloatKey("explosion_force", &gTrainBossTuning.mExplosionForce),
    FloatKey("drop_angular_speed", &gTrainBossTuning.mDropAngularSpeed),
    FloatKey("drop_linear_speed", &gTrainBossTuning.mDropLinearSpeed),
    FloatKey("train_bike_impulse_cooldown_time", &gTrainBossTuning.mTrainBikeImpulseCooldownTime),
    FloatKey("garbage_bag_throw_chance", &gTrainBossTuning.mGarbageBagThrowChance),
    FloatKey("palette_throw_chance", &gTrainBossTuning.mPaletteThrowChance),
    FloatKey("tank_throw_chance", &gTrainBossTuning.mTankThrowChance),
    FloatKey("trainb_default_ambient_time", &gTrainBossTuning.mTrainbDefaultAmbientTime),
    FloatKey("trainc_tunnel_speed", &gTrainBossTuning.mTraincTunnelSpeed),
    FloatKey("trainc_tunnel_y", &gTrainBossTuning.mTraincTunnelY),
    FloatKey("trainc_tunnel_z", &gTrainBossTuning.mTraincTunnelZ),
    FloatKey("trainc_tunnel_start_x", &gTrainBossTuning.mTraincTunnelStartX),
    FloatKey("trainc_tunnel_length", &gTrainBossTuning.mTraincTunnelLength),
    VectorKey("train_front_offset", &gTrainBossTuning.mTrainFrontOffset),
    VectorKey("train_gunner_actor_offset", &gTrainBossTuning.mTrainGunnerActorOffset),
    VectorKey("train02_actor_offset", &gTrainBossTuning.mTrain02ActorOffset),
    VectorKey("train03_actor_offset", &gTrainBossTuning.mTrain03ActorOffset),
    VectorKey("train04_actor_offset", &gTrainBossTuning.mTrain04ActorOffset),
    VectorKey("train05_actor_offset", &gTrainBossTuning.mTrain05ActorOffset),
    VectorKey("throw_offset", &gTrainBossTuning.mThrowOffset),
    FloatKey("side_throw_range", &gTrainBossTuning.mSideThrowRange2),
    FloatKey("side_throw_angle", &gTrainBossTuning.mSideThrowAngle2),
};
// Floats throughout and without a range check, so what ParseBossFloat answers is what the struct
// holds: "accuracy = 1e50" is logged and stored as 0, and "accuracy = x" becomes 0 with no
// message. Nothing here relates shoot_min_range to shoot_max_range or chase_max_range, so they
// have to be changed together.
constexpr tBossTuningEntry THUG_KEYS[] = {
    FloatKey("shoot_min_range", &gThugBossTuning.mShootMinRange),
    FloatKey("shoot_max_range", &gThugBossTuning.mShootMaxRange),
    FloatKey("chase_max_range", &gThugBossTuning.mChaseMaxRange),
    FloatKey("los_height_offset", &gThugBossTuning.mLosHeightOffset),
    FloatKey("accuracy", &gThugBossTuning.mAccuracy),
    FloatKey("spread", &gThugBossTuning.mSpread),
    FloatKey("burst_fire_time", &gThugBossTuning.mBurstFireTime),
    FloatKey("burst_cooldown_time", &gThugBossTuning.mBurstCooldownTime),
    FloatKey("lose_awarenesss_time", &gThugBossTuning.mLoseAwarenesssTime),
    FloatKey("max_height_diff", &gThugBossTuning.mMaxHeightDiff),
    FloatKey("shoot_delay_time", &gThugBossTuning.mShootDelayTime),
};
// rope_segments must lie in 1 to 256 and crank_next_button_time above 0. The integers without a
// check are the two melee enum keys and expected_player_level; the remaining ones are counts that
// may not be negative. cover_max_range precedes its three offset keys, and num_firework_cycles its
// circular form, because the short token matches those longer names as well.
// fireworkmode_cooldown_time returns as the last entry for mFireworkmodeCooldownTime2, which a
// line does not reach.
constexpr tBossTuningEntry KC_KEYS[] = {
    BoolKey("enable", &gKCBossTuning.mEnable),
    BoolKey("always_use_hurrah_attack", &gKCBossTuning.mAlwaysUseHurrahAttack),
    BoolKey("minigame_disable_lose_minigame", &gKCBossTuning.mMinigameDisableLoseMinigame),
    BoolKey("disable_lose_battle_from_timer", &gKCBossTuning.mDisableLoseBattleFromTimer),
    BoolKey("disable_timer_changing", &gKCBossTuning.mDisableTimerChanging),
    BoolKey("debug_render", &gKCBossTuning.mDebugRender),
    BoolKey("disable_cutscenes", &gKCBossTuning.mDisableCutscenes),
    BoolKey("disable_charge", &gKCBossTuning.mDisableCharge),
    IntKey("num_shot_before_idle", &gKCBossTuning.mNumShotBeforeIdle),
    IntKey("melee_crashingdown_enum", &gKCBossTuning.mMeleeCrashingdownEnum),
    IntKey("melee_hurrah_enum", &gKCBossTuning.mMeleeHurrahEnum),
    IntKey("charge_num_attacks_before_charge", &gKCBossTuning.mChargeNumAttacksBeforeCharge),
    IntKey("expected_player_level", &gKCBossTuning.mExpectedPlayerLevel),
    IntKey("minigame_num_button_events", &gKCBossTuning.mMinigameNumButtonEvents),
    IntKey("minigame_win_button_events", &gKCBossTuning.mMinigameWinButtonEvents),
    IntKey("minigame_tie_button_events", &gKCBossTuning.mMinigameTieButtonEvents),
    IntKey("rope_segments", &gKCBossTuning.mRopeSegments),
    IntKey("num_firework_cycles", &gKCBossTuning.mNumFireworkCycles),
    IntKey("num_firework_cycles_circular", &gKCBossTuning.mNumFireworkCyclesCircular),
    IntKey("num_firework_doublehalf_cycles", &gKCBossTuning.mNumFireworkDoublehalfCycles),
    IntKey("num_firework_spray_cycles", &gKCBossTuning.mNumFireworkSprayCycles),
    IntKey("midgroup_num_cycles", &gKCBossTuning.mMidgroupNumCycles),
    FloatKey("max_height_diff", &gKCBossTuning.mMaxHeightDiff),
    FloatKey("cover_max_range", &gKCBossTuning.mCoverMaxRange),
    FloatKey("cover_max_range_idle_offset", &gKCBossTuning.mCoverMaxRangeIdleOffset),
    FloatKey("cover_max_range_taunt_offset", &gKCBossTuning.mCoverMaxRangeTauntOffset),
    FloatKey("cover_max_range_charge_offset", &gKCBossTuning.mCoverMaxRangeChargeOffset),
    FloatKey("chase_max_range", &gKCBossTuning.mChaseMaxRange),
    FloatKey("shoot_min_range", &gKCBossTuning.mShootMinRange),
    FloatKey("shoot_max_range", &gKCBossTuning.mShootMaxRange),
    FloatKey("shoot_max_breakout_range", &gKCBossTuning.mShootMaxBreakoutRange),
    FloatKey("shoot_holster_range", &gKCBossTuning.mShootHolsterRange),
    FloatKey("shoot_unholster_range", &gKCBossTuning.mShootUnholsterRange),
    FloatKey("shoot_lag_rate", &gKCBossTuning.mShootLagRate),
    FloatKey("shootmode_max_range", &gKCBossTuning.mShootmodeMaxRange),
    FloatKey("fireworkmode_cooldown_time", &gKCBossTuning.mFireworkmodeCooldownTime),
    FloatKey("accuracy", &gKCBossTuning.mAccuracy),
    FloatKey("spread_angle", &gKCBossTuning.mSpreadAngle),
    FloatKey("shoot_cooldown_time", &gKCBossTuning.mShootCooldownTime),
    FloatKey("relent_max_range", &gKCBossTuning.mRelentMaxRange),
    FloatKey("melee_max_range", &gKCBossTuning.mMeleeMaxRange),
    FloatKey("crank_minigame_melee_range", &gKCBossTuning.mCrankMinigameMeleeRange),
    FloatKey("melee_hurrah_min_range", &gKCBossTuning.mMeleeHurrahMinRange),
    FloatKey("charge_start_adjustment_per_second", &gKCBossTuning.mChargeStartAdjustmentPerSecond),
    FloatKey("charge_adjustment_per_second", &gKCBossTuning.mChargeAdjustmentPerSecond),
    FloatKey("charge_min_range", &gKCBossTuning.mChargeMinRange),
    FloatKey("charge_max_range", &gKCBossTuning.mChargeMaxRange),
    FloatKey("charge_node_max_range", &gKCBossTuning.mChargeNodeMaxRange),
    FloatKey("charge_node_breakout_range", &gKCBossTuning.mChargeNodeBreakoutRange),
    FloatKey("charge_time_when_stoppable", &gKCBossTuning.mChargeTimeWhenStoppable),
    FloatKey("charge_time_when_use_normal_adj_rate", &gKCBossTuning.mChargeTimeWhenUseNormalAdjRate),
    FloatKey("charge_time", &gKCBossTuning.mChargeTime),
    FloatKey("charge_time_when_stunnable", &gKCBossTuning.mChargeTimeWhenStunnable),
    FloatKey("charge_finish_time", &gKCBossTuning.mChargeFinishTime),
    FloatKey("charge_cooldown_time", &gKCBossTuning.mChargeCooldownTime),
    FloatKey("taunt_cooldown_time", &gKCBossTuning.mTauntCooldownTime),
    FloatKey("return_time", &gKCBossTuning.mReturnTime),
    FloatKey("melee_cooldown_time", &gKCBossTuning.mMeleeCooldownTime),
    FloatKey("relent_cooldown_time", &gKCBossTuning.mRelentCooldownTime),
    FloatKey("react_to_hit_cooldown_time", &gKCBossTuning.mReactToHitCooldownTime),
    FloatKey("max_charge_grab_time", &gKCBossTuning.mMaxChargeGrabTime),
    FloatKey("max_time_in_windup", &gKCBossTuning.mMaxTimeInWindup),
    FloatKey("retreatnode_max_range", &gKCBossTuning.mRetreatnodeMaxRange),
    FloatKey("retreatnode_min_dist_from_player", &gKCBossTuning.mRetreatnodeMinDistFromPlayer),
    FloatKey("retreatnode_min_search_dist", &gKCBossTuning.mRetreatnodeMinSearchDist),
    FloatKey("retreatnode_max_search_dist", &gKCBossTuning.mRetreatnodeMaxSearchDist),
    FloatKey("returnnode_max_range", &gKCBossTuning.mReturnnodeMaxRange),
    FloatKey("returnnode_min_dist_from_player", &gKCBossTuning.mReturnnodeMinDistFromPlayer),
    FloatKey("returnnode_min_search_dist", &gKCBossTuning.mReturnnodeMinSearchDist),
    FloatKey("returnnode_max_search_dist", &gKCBossTuning.mReturnnodeMaxSearchDist),
    FloatKey("covernode_min_dist_from_player", &gKCBossTuning.mCovernodeMinDistFromPlayer),
    FloatKey("covernode_min_search_dist", &gKCBossTuning.mCovernodeMinSearchDist),
    FloatKey("covernode_max_search_dist", &gKCBossTuning.mCovernodeMaxSearchDist),
    FloatKey("facing_actor_angle", &gKCBossTuning.mFacingActorAngle),
    FloatKey("melee_facing_actor_angle", &gKCBossTuning.mMeleeFacingActorAngle),
    FloatKey("time_before_clearout", &gKCBossTuning.mTimeBeforeClearout),
    FloatKey("clearout_out_of_range_time", &gKCBossTuning.mClearoutOutOfRangeTime),
    FloatKey("clearout_range", &gKCBossTuning.mClearoutRange),
    FloatKey("min_damage_before_retreat", &gKCBossTuning.mMinDamageBeforeRetreat),
    FloatKey("time_before_switch_proxy", &gKCBossTuning.mTimeBeforeSwitchProxy),
    FloatKey("time_before_auto_retreat", &gKCBossTuning.mTimeBeforeAutoRetreat),
    FloatKey("minigame_button_event_time_1", &gKCBossTuning.mMinigameButtonEventTime1),
    FloatKey("minigame_button_event_time_2", &gKCBossTuning.mMinigameButtonEventTime2),
    FloatKey("minigame_button_event_time_3", &gKCBossTuning.mMinigameButtonEventTime3),
    FloatKey("minigame_button_event_time_4", &gKCBossTuning.mMinigameButtonEventTime4),
    FloatKey("minigame_button_event_time_5", &gKCBossTuning.mMinigameButtonEventTime5),
    FloatKey("minigame_next_button_event_time", &gKCBossTuning.mMinigameNextButtonEventTime),
    FloatKey("minigame_looping_time", &gKCBossTuning.mMinigameLoopingTime),
    FloatKey("minigame_win_cuttoff_time", &gKCBossTuning.mMinigameWinCuttoffTime),
    FloatKey("time_before_lose_battle", &gKCBossTuning.mTimeBeforeLoseBattle),
    FloatKey("kc_max_health", &gKCBossTuning.mKcMaxHealth),
    FloatKey("health_percent_before_fireworks", &gKCBossTuning.mHealthPercentBeforeFireworks),
    FloatKey("health_percent_before_gun", &gKCBossTuning.mHealthPercentBeforeGun),
    FloatKey("kc_battle_start_rotation", &gKCBossTuning.mKcBattleStartRotation),
    FloatKey("time_before_kick_winch", &gKCBossTuning.mTimeBeforeKickWinch),
    FloatKey("winch_cooldown_time", &gKCBossTuning.mWinchCooldownTime),
    FloatKey("winch_kick_node_range", &gKCBossTuning.mWinchKickNodeRange),
    FloatKey("time_lost_per_kick", &gKCBossTuning.mTimeLostPerKick),
    FloatKey("time_lost_per_fail_press", &gKCBossTuning.mTimeLostPerFailPress),
    FloatKey("winch_minigame_max_range", &gKCBossTuning.mWinchMinigameMaxRange),
    FloatKey("winch_minigame_rotation", &gKCBossTuning.mWinchMinigameRotation),
    FloatKey("winch_throw_rotation", &gKCBossTuning.mWinchThrowRotation),
    FloatKey("damage_taken_by_elkhorn", &gKCBossTuning.mDamageTakenByElkhorn),
    FloatKey("elkhorn_knockdown_cooldown_time", &gKCBossTuning.mElkhornKnockdownCooldownTime),
    FloatKey("chance_to_knockdown_taunt", &gKCBossTuning.mChanceToKnockdownTaunt),
    FloatKey("min_height", &gKCBossTuning.mMinHeight),
    FloatKey("player_max_height", &gKCBossTuning.mPlayerMaxHeight),
    FloatKey("max_time_below_min_height", &gKCBossTuning.mMaxTimeBelowMinHeight),
    FloatKey("ravede_hang_rotation", &gKCBossTuning.mRavedeHangRotation),
    FloatKey("mirel_hang_rotation", &gKCBossTuning.mMirelHangRotation),
    FloatKey("min_hang_height", &gKCBossTuning.mMinHangHeight),
    FloatKey("max_hang_height", &gKCBossTuning.mMaxHangHeight),
    FloatKey("lower_hang_rate", &gKCBossTuning.mLowerHangRate),
    FloatKey("raise_hang_rate", &gKCBossTuning.mRaiseHangRate),
    FloatKey("drop_hang_rate", &gKCBossTuning.mDropHangRate),
    FloatKey("damage_before_break_grapple", &gKCBossTuning.mDamageBeforeBreakGrapple),
    FloatKey("rope_length", &gKCBossTuning.mRopeLength),
    FloatKey("rope_initial_scale", &gKCBossTuning.mRopeInitialScale),
    FloatKey("rope_scale_multiplier", &gKCBossTuning.mRopeScaleMultiplier),
    FloatKey("rope_height_multiplier", &gKCBossTuning.mRopeHeightMultiplier),
    FloatKey("time_of_effect", &gKCBossTuning.mTimeOfEffect),
    FloatKey("time_of_effect_of_spray", &gKCBossTuning.mTimeOfEffectOfSpray),
    FloatKey("time_between_fireworks", &gKCBossTuning.mTimeBetweenFireworks),
    FloatKey("time_between_fireworks_circular", &gKCBossTuning.mTimeBetweenFireworksCircular),
    FloatKey("time_between_spray_fireworks", &gKCBossTuning.mTimeBetweenSprayFireworks),
    FloatKey("firework_chance_to_use_fireworks", &gKCBossTuning.mFireworkChanceToUseFireworks),
    FloatKey("firework_try_fireworks_cooldown", &gKCBossTuning.mFireworkTryFireworksCooldown),
    FloatKey("crank_next_button_time", &gKCBossTuning.mCrankNextButtonTime),
    FloatKey("crank_prop_rotation_x", &gKCBossTuning.mCrankPropRotationX),
    FloatKey("crank_prop_rotation_y", &gKCBossTuning.mCrankPropRotationY),
    FloatKey("crank_prop_rotation_z", &gKCBossTuning.mCrankPropRotationZ),
    FloatKey("crank_rotation", &gKCBossTuning.mCrankRotation),
    FloatKey("crank_time_multiplier", &gKCBossTuning.mCrankTimeMultiplier),
    FloatKey("crank_max_speed_warp", &gKCBossTuning.mCrankMaxSpeedWarp),
    FloatKey("crank_min_speed_warp", &gKCBossTuning.mCrankMinSpeedWarp),
    VectorKey("shootmode_cutscene_start_pos", &gKCBossTuning.mShootmodeCutsceneStartPos),
    VectorKey("shootmode_cutscene_player_start_pos", &gKCBossTuning.mShootmodeCutscenePlayerStartPos),
    VectorKey("kc_battle_start_position", &gKCBossTuning.mKcBattleStartPosition),
    VectorKey("winch_minigame_start_pos", &gKCBossTuning.mWinchMinigameStartPos),
    VectorKey("winch_throw_start_pos", &gKCBossTuning.mWinchThrowStartPos),
    VectorKey("ravede_hang_position", &gKCBossTuning.mRavedeHangPosition),
    VectorKey("mirel_hang_position", &gKCBossTuning.mMirelHangPosition),
    VectorKey("rope_position", &gKCBossTuning.mRopePosition),
    VectorKey("firework_mid_location", &gKCBossTuning.mFireworkMidLocation),
    VectorKey("firework_left_location", &gKCBossTuning.mFireworkLeftLocation),
    VectorKey("firework_right_location", &gKCBossTuning.mFireworkRightLocation),
    VectorKey("firework_back_location", &gKCBossTuning.mFireworkBackLocation),
    VectorKey("crank_prop_position", &gKCBossTuning.mCrankPropPosition),
    VectorKey("crank_anim_transition_position", &gKCBossTuning.mCrankAnimTransitionPosition),
    VectorKey("crank_anim_position", &gKCBossTuning.mCrankAnimPosition),
    FloatKey("fireworkmode_cooldown_time", &gKCBossTuning.mFireworkmodeCooldownTime2),
};
// The five integers are all checked as counts. Four of the times and speeds are listed as divisors
// and must be above 0: DIVA_FIREWORKS_BUTTON_LEAD_TIME, DIVA_WIRE_GESTURE_WINDOW_LENGTH,
// DIVA_FIREWORKS_INIT_SPEED and DIVA_FIREWORKS_MAX_SPEED. Each is judged alone, so a start speed
// of 3 with a maximum of 2 passes. The remaining floats, the scores and heading angles included,
// are kept as read.
constexpr tBossTuningEntry DIVA_KEYS[] = {
    BoolKey("DIVA_ALWAYS_WIN_MINIGAME", &gDivaBossTuning.mDivaAlwaysWinMinigame),
    BoolKey("DIVA_NEVER_END", &gDivaBossTuning.mDivaNeverEnd),
    BoolKey("DIVA_FIREWORKS_ALWAYS_SUCCEED", &gDivaBossTuning.mDivaFireworksAlwaysSucceed),
    IntKey("DIVA_MAX_LOSSES", &gDivaBossTuning.mDivaMaxLosses),
    IntKey("DIVA_MIN_SUCESSES", &gDivaBossTuning.mDivaMinSucesses),
    IntKey("DIVA_FIREWORKS_MAX_FAILS", &gDivaBossTuning.mDivaFireworksMaxFails),
    IntKey("DIVA_WIRE_MAX_LIFTS", &gDivaBossTuning.mDivaWireMaxLifts),
    IntKey("DIVA_WIRE_MAX_FAILS", &gDivaBossTuning.mDivaWireMaxFails),
    FloatKey("DIVA_INTRO_TIME", &gDivaBossTuning.mDivaIntroTime),
    FloatKey("DIVA_SONG_DURATION", &gDivaBossTuning.mDivaSongDuration),
    FloatKey("DIVA_BOW_TIME", &gDivaBossTuning.mDivaBowTime),
    FloatKey("DIVA_FIREWORKS_INIT_SPEED", &gDivaBossTuning.mDivaFireworksInitSpeed),
    FloatKey("DIVA_FIREWORKS_SPEED_INCREMENT", &gDivaBossTuning.mDivaFireworksSpeedIncrement),
    FloatKey("DIVA_FIREWORKS_MAX_SPEED", &gDivaBossTuning.mDivaFireworksMaxSpeed),
    FloatKey("DIVA_FIREWORKS_BUTTON_LEAD_TIME", &gDivaBossTuning.mDivaFireworksButtonLeadTime),
    FloatKey("DIVA_FIREWORKS_INTRO_TIME", &gDivaBossTuning.mDivaFireworksIntroTime),
    FloatKey("DIVA_FIREWORKS_HALF_BEAT_TIME", &gDivaBossTuning.mDivaFireworksHalfBeatTime),
    FloatKey("DIVA_FIREWORKS_WINDOW_HALF_WIDTH", &gDivaBossTuning.mDivaFireworksWindowHalfWidth),
    FloatKey("DIVA_FIREWORKS_REACTION_TIME", &gDivaBossTuning.mDivaFireworksReactionTime),
    FloatKey("DIVA_FIREWORKS_HEADING", &gDivaBossTuning.mDivaFireworksHeading),
    FloatKey("DIVA_FIREWORKS_SCHEDULE_TIME", &gDivaBossTuning.mDivaFireworksScheduleTime),
    FloatKey("DIVA_WIRE_ANGLE_TOLERANCE", &gDivaBossTuning.mDivaWireAngleTolerance),
    FloatKey("DIVA_WIRE_REACTION_TIME", &gDivaBossTuning.mDivaWireReactionTime),
    FloatKey("DIVA_WIRE_HEADING", &gDivaBossTuning.mDivaWireHeading),
    FloatKey("DIVA_WIRE_GESTURE_WINDOW_LENGTH", &gDivaBossTuning.mDivaWireGestureWindowLength),
    FloatKey("DIVA_WIRE_GESTURE_WINDOW_PERIOD", &gDivaBossTuning.mDivaWireGestureWindowPeriod),
    FloatKey("DIVA_WIRE_SCHEDULE_TIME", &gDivaBossTuning.mDivaWireScheduleTime),
    FloatKey("DIVA_ICE_MAX_SCORE", &gDivaBossTuning.mDivaIceMaxScore),
    FloatKey("DIVA_ICE_WINDOW_LOW", &gDivaBossTuning.mDivaIceWindowLow),
    FloatKey("DIVA_ICE_WINDOW_HIGH", &gDivaBossTuning.mDivaIceWindowHigh),
    FloatKey("DIVA_ICE_DECAY", &gDivaBossTuning.mDivaIceDecay),
    FloatKey("DIVA_ICE_ONTIME_SCORE", &gDivaBossTuning.mDivaIceOntimeScore),
    FloatKey("DIVA_ICE_EARLY_SCORE", &gDivaBossTuning.mDivaIceEarlyScore),
    FloatKey("DIVA_ICE_LATE_SCORE", &gDivaBossTuning.mDivaIceLateScore),
    FloatKey("DIVA_ICE_TOTAL_TIME", &gDivaBossTuning.mDivaIceTotalTime),
    FloatKey("DIVA_ICE_REACTION_TIME", &gDivaBossTuning.mDivaIceReactionTime),
    FloatKey("DIVA_ICE_BUTTONRATE", &gDivaBossTuning.mDivaIceButtonrate),
    FloatKey("DIVA_ICE_WINDOW_HALF_WIDTH", &gDivaBossTuning.mDivaIceWindowHalfWidth),
    FloatKey("DIVA_ICE_HEADING", &gDivaBossTuning.mDivaIceHeading),
    FloatKey("DIVA_ICE_SCHEDULE_TIME", &gDivaBossTuning.mDivaIceScheduleTime),
    VectorKey("DIVA_FIREWORKS_TRANS_POS", &gDivaBossTuning.mDivaFireworksTransPos),
    VectorKey("DIVA_WIRE_TRANS_POS", &gDivaBossTuning.mDivaWireTransPos),
    VectorKey("DIVA_ICE_TRANS_POS", &gDivaBossTuning.mDivaIceTransPos),
};
// uf_attack_acceleration_of, damage_limit and ranged_damage_flee are each the beginning of a later
// key and have to keep their place in front of it; a damage_limit line would otherwise land in
// mDamageLimitTaunt. num_charge_for_taunt is the one checked entry. min_damage_speed_kph is an
// integer key and goes through ParseInt, so a limit with a fraction would need another type both
// here and in the struct.
constexpr tBossTuningEntry ULTIMATEFAN_KEYS[] = {
    BoolKey("uf_fixed_bike_cam", &gUltimateFanBossTuning.mUfFixedBikeCam),
    BoolKey("uf_debug_render", &gUltimateFanBossTuning.mUfDebugRender),
    BoolKey("uf_show_charge_line", &gUltimateFanBossTuning.mUfShowChargeLine),
    BoolKey("uf_draw_patrols", &gUltimateFanBossTuning.mUfDrawPatrols),
    BoolKey("uf_draw_patrol_dest", &gUltimateFanBossTuning.mUfDrawPatrolDest),
    BoolKey("uf_show_zones", &gUltimateFanBossTuning.mUfShowZones),
    IntKey("min_damage_speed_kph", &gUltimateFanBossTuning.mMinDamageSpeedKph),
    IntKey("num_charge_for_taunt", &gUltimateFanBossTuning.mNumChargeForTaunt),
    FloatKey("uf_patrol_acceleration", &gUltimateFanBossTuning.mUfPatrolAcceleration),
    FloatKey("uf_attack_acceleration_of", &gUltimateFanBossTuning.mUfAttackAccelerationOf),
    FloatKey("uf_attack_acceleration_of_far", &gUltimateFanBossTuning.mUfAttackAccelerationOfFar),
    FloatKey("uf_attack_acceleration_iv", &gUltimateFanBossTuning.mUfAttackAccelerationIv),
    FloatKey("uf_stuck_time", &gUltimateFanBossTuning.mUfStuckTime),
    FloatKey("uf_donut_stuck_time", &gUltimateFanBossTuning.mUfDonutStuckTime),
    FloatKey("wheelie_y", &gUltimateFanBossTuning.mWheelieY),
    FloatKey("uf_bike_steering_boost_of", &gUltimateFanBossTuning.mUfBikeSteeringBoostOf),
    FloatKey("uf_bike_steering_boost_iv", &gUltimateFanBossTuning.mUfBikeSteeringBoostIv),
    FloatKey("player_bike_damage_multiplier", &gUltimateFanBossTuning.mPlayerBikeDamageMultiplier),
    FloatKey("bike_damage_multiplier", &gUltimateFanBossTuning.mBikeDamageMultiplier),
    FloatKey("player_damage_multiplier", &gUltimateFanBossTuning.mPlayerDamageMultiplier),
    FloatKey("prop_push_multiplier", &gUltimateFanBossTuning.mPropPushMultiplier),
    FloatKey("min_bike_damage", &gUltimateFanBossTuning.mMinBikeDamage),
    FloatKey("max_bike_damage", &gUltimateFanBossTuning.mMaxBikeDamage),
    FloatKey("min_player_damage", &gUltimateFanBossTuning.mMinPlayerDamage),
    FloatKey("max_player_damage", &gUltimateFanBossTuning.mMaxPlayerDamage),
    FloatKey("bike_impact_boost", &gUltimateFanBossTuning.mBikeImpactBoost),
    FloatKey("min_charge_dist", &gUltimateFanBossTuning.mMinChargeDist),
    FloatKey("max_charge_angle", &gUltimateFanBossTuning.mMaxChargeAngle),
    FloatKey("taunt_time_window", &gUltimateFanBossTuning.mTauntTimeWindow),
    FloatKey("damage_time", &gUltimateFanBossTuning.mDamageTime),
    FloatKey("damage_limit", &gUltimateFanBossTuning.mDamageLimit),
    FloatKey("damage_limit_taunt", &gUltimateFanBossTuning.mDamageLimitTaunt),
    FloatKey("ranged_damage_flee", &gUltimateFanBossTuning.mRangedDamageFlee),
    FloatKey("ranged_damage_flee_time", &gUltimateFanBossTuning.mRangedDamageFleeTime),
    FloatKey("ranged_damage_flee_dist", &gUltimateFanBossTuning.mRangedDamageFleeDist),
    FloatKey("eject_speed_threshold", &gUltimateFanBossTuning.mEjectSpeedThreshold),
    FloatKey("eject_damage_modifier", &gUltimateFanBossTuning.mEjectDamageModifier),
    FloatKey("eject_air_time", &gUltimateFanBossTuning.mEjectAirTime),
    FloatKey("eject_distance", &gUltimateFanBossTuning.mEjectDistance),
    FloatKey("shake_time", &gUltimateFanBossTuning.mShakeTime),
    VectorKey("shake_offset", &gUltimateFanBossTuning.mShakeOffset),
};
// Shared by three rows of BossTuningParsers, which all write gArmyBossTuning. engage_player_dist
// occurs twice; a line with it sets mEngagePlayerDist, and mSweepTime keeps the default it was
// built with. health is an integer without a range check and is stored as read. The key texts are
// what a line is compared with, so altering one changes which lines still match.
constexpr tBossTuningEntry ARMY_KEYS[] = {
    IntKey("health", &gArmyBossTuning.mHealth),
    VectorKey("army_heli_gun_offse", &gArmyBossTuning.mArmyHeliGunOffset),
    VectorKey("army_gunner_offset", &gArmyBossTuning.mArmyGunnerOffset),
    FloatKey("gunner_angle", &gArmyBossTuning.mGunnerAngle),
    VectorKey("helicopter_1_offset", &gArmyBossTuning.mHelicopter1Offset),
    VectorKey("helicopter_2_offset", &gArmyBossTuning.mHelicopter2Offset),
    FloatKey("engage_player_dist", &gArmyBossTuning.mEngagePlayerDist),
    FloatKey("ambient_fire_dist", &gArmyBossTuning.mAmbientFireDist),
    FloatKey("engage_player_dist", &gArmyBossTuning.mSweepTime),
};
// clang-format on

constexpr tBossTuningList BOSS_TUNING_LISTS[NUM_BOSS_TUNING_LISTS] = {
    {"Chef", CHEF_KEYS, static_cast<int32_t>(std::size(CHEF_KEYS))},
    {"Helicopter", HELICOPTER_KEYS, static_cast<int32_t>(std::size(HELICOPTER_KEYS))},
    {"Tundra", TUNDRA_KEYS, static_cast<int32_t>(std::size(TUNDRA_KEYS))},
    {"Protester", PROTESTER_KEYS, static_cast<int32_t>(std::size(PROTESTER_KEYS))},
    {"Hangman", HANGMAN_KEYS, static_cast<int32_t>(std::size(HANGMAN_KEYS))},
    {"MagicianOne", MAGICIAN1_KEYS, static_cast<int32_t>(std::size(MAGICIAN1_KEYS))},
    {"MagicianTwo", MAGICIAN2_KEYS, static_cast<int32_t>(std::size(MAGICIAN2_KEYS))},
    {"MagicianZone", MAGICIANZONE_KEYS, static_cast<int32_t>(std::size(MAGICIANZONE_KEYS))},
    {"Mascot", MASCOT_KEYS, static_cast<int32_t>(std::size(MASCOT_KEYS))},
    {"Deviant", DEVIANT_KEYS, static_cast<int32_t>(std::size(DEVIANT_KEYS))},
    {"Postman", POSTMAN_KEYS, static_cast<int32_t>(std::size(POSTMAN_KEYS))},
    {"Militia", MILITIA_KEYS, static_cast<int32_t>(std::size(MILITIA_KEYS))},
    {"Twins", TWINS_KEYS, static_cast<int32_t>(std::size(TWINS_KEYS))},
    {"Vodevida", VODEVIDA_KEYS, static_cast<int32_t>(std::size(VODEVIDA_KEYS))},
    {"Train", TRAIN_KEYS, static_cast<int32_t>(std::size(TRAIN_KEYS))},
    {"Thug", THUG_KEYS, static_cast<int32_t>(std::size(THUG_KEYS))},
    {"KC", KC_KEYS, static_cast<int32_t>(std::size(KC_KEYS))},
    {"Diva", DIVA_KEYS, static_cast<int32_t>(std::size(DIVA_KEYS))},
    {"UltimateFan", ULTIMATEFAN_KEYS, static_cast<int32_t>(std::size(ULTIMATEFAN_KEYS))},
    {"Army", ARMY_KEYS, static_cast<int32_t>(std::size(ARMY_KEYS))},
};

// Skips blanks and steps over one character, whatever it is, but never past the terminator.
const char* StepOverSeparator(const char* cursor) {
    // A separator is required between key and value. In "turn_speed = 90" the blank is skipped and
    // the "=" stepped over; in "turn_speed 90" the 9 would be taken for the separator and the
    // value read would be 0, from what is left.
    cursor = SkipWhitespace(cursor);
    // Staying on the terminator lets the call be repeated at the end of the text. ReadTuningVector
    // depends on that when components are missing, because it asks for a separator three times
    // without testing for the end in between.
    return *cursor != '\0' ? cursor + 1 : cursor;
}

// The value token after the separator; the cursor ends behind it.
const char* ReadValueText(const char** cursor, int32_t* length) {
    // Starts as null, and the readers start their length at 0, so a missing value has a defined
    // form. Both conversions turn a length of 0 into the value 0 before they look at the pointer.
    const char* start = nullptr;
    *cursor = NextToken(StepOverSeparator(*cursor), &start, length);
    // Points into the caller's text and is not terminated at the token's end, so it is meaningful
    // only together with the length. That is why the range message prints it with "%.*s" and not
    // with "%s".
    return start;
}

// Turns every outcome of ParseBossFloat into a plain float. A good number is returned as it is,
// while an unreadable one and one beyond the float range both come out as 0, the latter with a
// message. The old field value is not kept in either case: "hangman_noose_speed = 1e50" stores 0,
// and it is EnforceBossTuningChecks that later puts the default back, because that key has a rule.
float FloatOfToken(const char* start, int32_t length, const char* key) {
    float value = 0.0f;
    // Only the out-of-range case is reported. It can arise only from a token with digits in it, so
    // start is not null and length is above 0 when the message prints them. The key is passed into
    // this function for this message alone.
    if (ParseBossFloat(start, length, &value) == eBossNumber::OutOfRange)
        dbLog("[BOSS] \"%s\": the value %.*s of \"%s\" is beyond the float range; 0 is stored\n", gTuningSource,
              static_cast<int>(length), start, key);
    // ParseBossFloat writes 0 before it looks at the token and replaces it only on success, so no
    // separate assignment is needed here for the two failing outcomes.
    return value;
}

// The length test comes first because a missing token may leave start null, and ParseInt takes no
// length that could stop it. An absent value therefore reads as 0, which for a bool key means
// false, and not as "leave the default".
int32_t IntOfToken(const char* start, int32_t length) {
    // The token ends at a character that is no digit, so the conversion stays inside it.
    return length > 0 ? ParseInt(start) : 0;
}

// The common step behind the parsers by kind: it names the list by its enumerator and passes
// cursor and token on unchanged. The answer is true when the token was a key of that list, and
// then the cursor stands behind its value; on false the cursor has not moved, so the caller may
// offer the same token to another list.
bool ParseList(eBossTuningList list, const char** cursor, const char* token, int32_t length) {
    return ParseBossTuning(GetBossTuningList(list), cursor, token, length);
}

// The parsers by kind differ mainly in the list they name. They exist as separate functions
// because BossTuningParsers holds plain function pointers of one signature, which leaves no room
// for passing the list along. In all of them c is the cursor, t the key token and n its length.
bool ParseChef(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Chef, c, t, n); }
// Unlike its neighbours it has a side effect besides the tuning fields, and it has it on every
// call, also when the token turns out to be no helicopter key. With the lines "target_anim" and
// then "cable_length", the second call resets the map again after the first one has stored its
// value. Calling this parser merely to ask whether a token is known is therefore not free of
// consequences.
bool ParseHelicopter(const char** c, const char* t, int32_t n) {
    // Whatever the token: so a "target_anim" line keeps its value only as the block's last key.
    ResetAttackMap();
    // The search has to follow the reset. The other way round, the value the current token has
    // just stored would be exposed to the reset of its own call, and even a last line would not
    // keep it.
    return ParseList(eBossTuningList::Helicopter, c, t, n);
}
bool ParseTundra(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Tundra, c, t, n); }
bool ParseProtester(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Protester, c, t, n); }
bool ParseHangman(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Hangman, c, t, n); }
// Accepts the keys of two lists in one block, its own and the zone list it shares with
// ParseMagicianTwo.
bool ParseMagicianOne(const char** c, const char* t, int32_t n) {
    // The short-circuit matters: the zone list is searched only after the first search failed, and
    // a failed search leaves the cursor where it was. Without the stop at the first success, the
    // second search would start with the cursor already behind the value.
    return ParseList(eBossTuningList::MagicianOne, c, t, n) || ParseList(eBossTuningList::MagicianZone, c, t, n);
}
bool ParseMagicianTwo(const char** c, const char* t, int32_t n) {
    // For example "zone1_radius" matches nothing in the first list, so the same token goes on to
    // the zone list and is read there. "melee_range" is settled by the first list, and the zone
    // list is not consulted. A token unknown to both gives false.
    return ParseList(eBossTuningList::MagicianTwo, c, t, n) || ParseList(eBossTuningList::MagicianZone, c, t, n);
}
bool ParseMascot(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Mascot, c, t, n); }
bool ParseDeviant(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Deviant, c, t, n); }
bool ParsePostman(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Postman, c, t, n); }
bool ParseMilitia(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Militia, c, t, n); }
// Entered in the table for two boss kinds in a row. It is not told which of them the block belongs
// to, so nothing can be tuned for one of the two alone through these keys.
bool ParseTwins(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Twins, c, t, n); }
bool ParseVodevida(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Vodevida, c, t, n); }
bool ParseTrain(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Train, c, t, n); }
bool ParseThug(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Thug, c, t, n); }
bool ParseKC(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::KC, c, t, n); }
bool ParseDiva(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Diva, c, t, n); }
bool ParseUltimateFan(const char** c, const char* t, int32_t n) {
    return ParseList(eBossTuningList::UltimateFan, c, t, n);
}
// Entered three times, as the last three rows of the table. The kinds behind those rows share one
// struct, so the last value read for a key holds for all three.
bool ParseArmy(const char** c, const char* t, int32_t n) { return ParseList(eBossTuningList::Army, c, t, n); }

}  // namespace

// Indexed by boss kind, so the position of each entry is its meaning and a new kind needs its row
// at the matching place. A null entry stands for a kind without tuning keys, at indices 1, 20 and
// 21; whoever takes a parser from the table must test it before the call. The indices are not
// those of the key lists: the Tundra parser is entry 3 here, while its list is row 2 of
// BOSS_TUNING_LISTS.
const tBossTuningParser BossTuningParsers[NUM_BOSS_KINDS] = {
    ParseChef,        nullptr,     ParseHelicopter, ParseTundra,  ParseProtester, ParseHangman,     ParseMagicianOne,
    ParseMagicianTwo, ParseMascot, ParseDeviant,    ParsePostman, ParseMilitia,   ParseTwins,       ParseTwins,
    ParseVodevida,    ParseTrain,  ParseThug,       ParseKC,      ParseDiva,      ParseUltimateFan, nullptr,
    nullptr,          ParseArmy,   ParseArmy,       ParseArmy,
};

// Returns a row of the constant table, so the reference stays valid for the whole run and nothing
// has to be freed. The enumerator's number is the row number, which ties the order of
// eBossTuningList to the order of BOSS_TUNING_LISTS: a list inserted in the one must be inserted
// at the same place in the other, or parsers and checks would work on a neighbouring list.
const tBossTuningList& GetBossTuningList(eBossTuningList list) {
    const int32_t index = static_cast<int32_t>(list);
    // A number outside the table falls back to row 0, the Chef list, so the function has something
    // to refer to in every case. With 20 rows, 19 gives the Army list, while 20 and -1 both give
    // Chef. The caller gets no sign that the fallback was taken.
    return BOSS_TUNING_LISTS[index >= 0 && index < NUM_BOSS_TUNING_LISTS ? index : 0];
}

// Reads a decimal number from the start of a token that need not be terminated. The scan first
// finds where the number ends: an optional sign, digits with at most one point, and an exponent if
// it has digits. Only that stretch is converted. Whatever follows is ignored, so "1.5f" is 1.5 and
// "12abc" is 12, whereas "inf" and "abc" have no leading digits and are no numbers. *out is 0
// unless a value was read, and out must not be null.
eBossNumber ParseBossFloat(const char* token, int32_t length, float* out) {
    *out = 0.0f;
    // Must come before the first look at token[0] below, which is valid only for a token of at
    // least one character. A key with no value behind it ends here.
    if (token == nullptr || length <= 0) return eBossNumber::NotANumber;
    // i is the scan position for the whole function. Each later read of token[i] is guarded by i <
    // length, since the text goes on behind the token and the character there belongs to something
    // else.
    int32_t i = 0;
    // True for either sign, in spite of its name; it decides only whether one character is
    // skipped. Whether the result is negated is settled at the end by looking at token[0] again,
    // so "+5" gives 5 and "-5" gives -5.
    const bool negative = token[i] == '-' || token[i] == '+';
    if (negative) ++i;
    // Remembered because the conversion starts here, behind the sign. The two scans in the
    // out-of-range branch start from the same place, which keeps a leading "-" from being mistaken
    // for the sign of an exponent.
    const int32_t mantissaStart = i;
    // Counts digits on both sides of the point together. So "5." and ".5" are both numbers with
    // one digit, while ".", "-" and "-." have none and are turned away below.
    int32_t digits = 0;
    while (i < length && IsDigit(token[i])) ++i, ++digits;
    // At most one point is taken. In "1.2.3" the scan stops at the second one, and the result is
    // 1.2.
    if (i < length && token[i] == '.') {
        ++i;
        while (i < length && IsDigit(token[i])) ++i, ++digits;
    }
    // This test also keeps an exponent from standing alone: "e5" and ".e5" are refused here,
    // before the exponent is looked at.
    if (digits == 0) return eBossNumber::NotANumber;
    // The end of the mantissa is the end of the number until a complete exponent is found. Keeping
    // it apart from i lets the exponent scan below fail without having to step back.
    int32_t end = i;
    // Worked through for "2.5e-3x": the mantissa ends at index 3, j steps over "e" and "-" to 5
    // and over the digit to 6, so the end becomes 6 and the value is 0.0025. The "x" is left out.
    if (i < length && (token[i] == 'e' || token[i] == 'E')) {
        // A position of its own, so that an "e" that belongs to no exponent is given up simply by
        // not using j.
        int32_t j = i + 1;
        if (j < length && (token[j] == '-' || token[j] == '+')) ++j;
        // Where the exponent's digits would begin, after its optional sign. If j has not moved
        // past this point there were none, as in "3e" or "3e+", and both of these read as 3.
        const int32_t exponentDigits = j;
        while (j < length && IsDigit(token[j])) ++j;
        if (j > exponentDigits) end = j;  // an "e" without digits is not part of the number
    }
    // from_chars takes no "+" of its own; the sign is put back after the conversion.
    double value = 0.0;
    // std::from_chars works on a range, so it needs no terminator, and it ignores the locale, so
    // the point is the decimal separator on every system. It converts to double and not to float,
    // which leaves a second stage of range checking for values such as 1e50 that a double can hold
    // and a float cannot.
    const std::from_chars_result result =
        std::from_chars(token + mantissaStart, token + end, value, std::chars_format::general);
    // from_chars leaves the target unchanged in this case, and *out still holds the 0 from the
    // first line, so the branch decides only which answer goes with that 0: Ok for a number too
    // small to represent, OutOfRange for one too large.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small is a zero; too large is out of range.
        bool tiny = true;
        // The loop stops at the exponent because its digits say nothing about the size of the
        // mantissa. For "0.00e999" it sees zeros alone and tiny stays true; for "0.01e999" the 1
        // clears it.
        for (const char* p = token + mantissaStart; p < token + end && *p != 'e' && *p != 'E'; ++p)
            if (IsDigit(*p) && *p != '0') tiny = false;
        // A mantissa of zeros is 0 whatever its exponent, so it is a valid number and not an
        // overflow, and FloatOfToken prints no message for it.
        if (tiny) return eBossNumber::Ok;
        // The exponent's sign tells a vanishing value from an overflow.
        for (const char* p = token + mantissaStart; p < token + end; ++p)
            if ((*p == 'e' || *p == 'E') && p + 1 < token + end && p[1] == '-') return eBossNumber::Ok;
        // A token such as "1e400" arrives here, having a digit other than 0 and no negative
        // exponent. "1e-400" has left in the loop above with Ok, as a number that vanishes to 0.
        return eBossNumber::OutOfRange;
    }
    // Catches any other error from the conversion. *out is still 0 at this point, so the promise
    // that a failed parse leaves 0 holds here too.
    if (result.ec != std::errc()) return eBossNumber::NotANumber;
    // The number was converted without its sign, so it is applied here, before narrowing. The
    // range test that follows works alike for both signs.
    if (token[0] == '-') value = -value;
    // The narrowing is where precision is lost: the double nearest to the text becomes the nearest
    // float. A value too small for a float, such as 1e-50, becomes 0 here and counts as a good
    // number, in line with the treatment of "1e-400" above.
    const float narrowed = static_cast<float>(value);
    // The second range test. "1e50" passes from_chars as a double but turns into infinity as a
    // float; returning before *out is written keeps infinity out of the tuning fields, where it
    // would pass a rule such as Positive.
    if (!std::isfinite(narrowed)) return eBossNumber::OutOfRange;
    *out = narrowed;
    return eBossNumber::Ok;
}

// The one test for whether a line belongs to a key, used by all four readers. Since a token also
// matches a key it merely begins, the order of a list is part of its meaning: "charge_range"
// matches both "charge_range" and "charge_range_p2", and goes to the right field only because the
// shorter key is listed first. When a key is added, look for keys that begin with it or that it
// begins with, and put the shorter one ahead.
bool BossTuningKeyMatches(const char* token, int32_t length, const char* key) {
    // An empty token is the beginning of every key, so without the length test it would be taken
    // for the first entry of whatever list is searched. The tests on the key let an entry exist in
    // a list, with its field and default, without a line ever selecting it.
    if (token == nullptr || length <= 0 || key == nullptr || key[0] == '\0') return false;
    // CompareTokenNoCase answers 0 when the token is the beginning of the key.
    return CompareTokenNoCase(token, length, key) == 0;
}

// The four readers share this pattern. If the token is not the key, they return false before
// touching the cursor or the value, so the next entry can be tried with the same state. If it is,
// they take the separator and one value token and return true, even when that value is missing or
// unreadable: true means that the line was used, not that its value was good. Here value must not
// be null once the key matches.
bool ReadTuningInt(const char** cursor, const char* token, int32_t length, const char* key, int32_t* value) {
    if (!BossTuningKeyMatches(token, length, key)) return false;
    int32_t valueLength = 0;
    // For the line "pan_max_ammo = 12" the cursor stands behind the key on entry. The separator is
    // stepped over, the token "12" comes back with length 2, and the cursor is moved behind it,
    // ready for the next key.
    const char* text = ReadValueText(cursor, &valueLength);
    *value = IntOfToken(text, valueLength);
    return true;
}

// There is no reading of words: the value goes through the integer conversion, and anything other
// than 0 switches the field on. "disable = 1" and "disable = 2" both give true, "disable = 0" and
// a line without a value give false.
bool ReadTuningBool(const char** cursor, const char* token, int32_t length, const char* key, bool* value) {
    if (!BossTuningKeyMatches(token, length, key)) return false;
    int32_t valueLength = 0;
    // The same value reader as for numbers, so a bool line needs its separator and its number just
    // as the others do. A key on its own does not act as a switch.
    const char* text = ReadValueText(cursor, &valueLength);
    *value = IntOfToken(text, valueLength) != 0;
    return true;
}

// A value beyond the float range is logged and stored as 0, and the line still counts as read.
// That matters to ParseBossTuning, which would otherwise go on and offer the same token to later
// entries with the cursor already moved.
bool ReadTuningFloat(const char** cursor, const char* token, int32_t length, const char* key, float* value) {
    if (!BossTuningKeyMatches(token, length, key)) return false;
    int32_t valueLength = 0;
    // After this call the cursor is behind the value, whether or not the text turns out to be a
    // number. An unreadable value therefore costs its own line alone, and the next key is read
    // from the proper place.
    const char* text = ReadValueText(cursor, &valueLength);
    *value = FloatOfToken(text, valueLength, key);
    return true;
}

// Reads three components behind one key. For "battle_center = 10, 2.5, -4" the rounds yield x =
// 10, y = 2.5 and z = -4. Each is converted by itself, so one unreadable component becomes 0 and
// the others keep their values. All three have to be written: there is no test for the end of a
// line between the rounds, and the separator step takes whatever character comes next.
bool ReadTuningVector(const char** cursor, const char* token, int32_t length, const char* key, COORD3* value) {
    if (!BossTuningKeyMatches(token, length, key)) return false;
    // The order of these addresses is the order in which a line lists its components. The loop
    // writes through them straight into the tuning field, so the vector changes one component at a
    // time and not as a whole.
    float* components[3] = {&value->x, &value->y, &value->z};
    for (float* component : components) {
        // Set back to 0 in each round, so that a component without a token counts as missing and
        // cannot inherit the length of the one before it.
        int32_t valueLength = 0;
        // The first separator is the "=", the others the commas.
        const char* text = ReadValueText(cursor, &valueLength);
        *component = FloatOfToken(text, valueLength, key);
    }
    return true;
}

// Looks the token up in one list and, on the first match, reads the value with the reader for the
// entry's type. The answer tells the caller whether the token was a key at all. Because the search
// is linear and ends at the first match, later entries of the same name are out of reach: a
// "clearout_hit_limit" line in a Militia block sets mClearoutHitLimit, and mClearoutHitLimit2
// keeps its default.
bool ParseBossTuning(const tBossTuningList& list, const char** cursor, const char* token, int32_t length) {
    for (int32_t i = 0; i < list.mCount; ++i) {
        const tBossTuningEntry& entry = list.mEntries[i];
        // Stays false when the key does not match and also for a type without a case below, so
        // such an entry is passed over and the search goes on.
        bool read = false;
        // The entry's type decides both how the text is read and which of its pointers is
        // followed. The two must agree; the lists get that from BoolKey, IntKey, FloatKey and
        // VectorKey, so a new entry should be built with one of these. A further type needs a
        // reader and a case here.
        switch (entry.mType) {
            case eBossTuningType::Bool: read = ReadTuningBool(cursor, token, length, entry.mKey, entry.mBool); break;
            case eBossTuningType::Int: read = ReadTuningInt(cursor, token, length, entry.mKey, entry.mInt); break;
            case eBossTuningType::Float: read = ReadTuningFloat(cursor, token, length, entry.mKey, entry.mFloat); break;
            case eBossTuningType::Vector:
                read = ReadTuningVector(cursor, token, length, entry.mKey, entry.mVector);
                break;
        }
        // Leaving at once is necessary and not merely quicker. The cursor is now behind the value,
        // so a second entry matching the same token would take the text that follows, the next key
        // for instance, as its value.
        if (read) return true;
    }
    // The cursor has not been moved when the search ends here, since each reader turned the token
    // down before reading. ParseMagicianOne and ParseMagicianTwo rely on this when they go on to
    // the zone list.
    return false;
}

// Copies the values of one phase over the live Militia tuning. Five of the seven fields also have
// keys in MILITIA_KEYS, so a "run_speed_warp" line counts only until the first phase is applied.
// The rules of BOSS_TUNING_CHECKS are not run here; the phase data itself has to supply a
// mMeleeSpecialCount that is not negative. Applying the same phase twice changes nothing further.
void ApplyMilitiaPhaseTuning(const tMilitiaPhaseTuning& phase) {
    gMilitiaBossTuning.mRunSpeedWarp = phase.mRunSpeedWarp;
    gMilitiaBossTuning.mReloadSpeedWarp = phase.mReloadSpeedWarp;
    // The stop distance changes with the phase, but mMeleeAttackDistance, its neighbour in the key
    // list, is not touched and keeps the value of the tuning. Phase data has to suit that fixed
    // attack distance.
    gMilitiaBossTuning.mMeleeStopDistance = phase.mMeleeStopDistance;
    gMilitiaBossTuning.mMaxMeleeChaseTime = phase.mMaxMeleeChaseTime;
    gMilitiaBossTuning.mMeleeSpecialCount = phase.mMeleeSpecialCount;
    // The two phase values have no entry in MILITIA_KEYS. They hold their defaults until a phase
    // is applied, and ResetBossTuningToDefaults brings those defaults back.
    gMilitiaBossTuning.mPhaseValueA = phase.mValueA;
    gMilitiaBossTuning.mPhaseValueB = phase.mValueB;
}

// Hands out a requested phase jump once. With mDebugJump at 3 and phase 1 running it returns 3 and
// clears the request, and the next call returns -1. -1 stands for "no jump" both in the field and
// in the answer. The number is not compared with a range of phases, so the caller has to know that
// it names one.
int32_t TakeMilitiaDebugJump(int32_t currentPhase) {
    const int32_t jump = gMilitiaBossTuning.mDebugJump;
    // A request for the phase already running is answered with -1 but left in place. With
    // mDebugJump at 2 nothing happens during phase 2; once phase 3 begins, the next call returns 2
    // and leads back.
    if (jump == -1 || jump == currentPhase) return -1;
    // Cleared before the value is handed out, which is why jump was copied first. Left set, the
    // request would be given again as soon as the current phase differed from it, and the battle
    // could not move on past that phase.
    gMilitiaBossTuning.mDebugJump = -1;
    return jump;
}

namespace {

// clang-format off
constexpr tBossTuningCheck BOSS_TUNING_CHECKS[] = {
    // Divisors.
    {eBossTuningList::Hangman, "hangman_noose_speed", eBossTuningRule::Positive},
    {eBossTuningList::MagicianOne, "shot_count", eBossTuningRule::AtLeastTwo},
    {eBossTuningList::Mascot, "MASCOT_JUMP_DISTANCE_THRESHOLD", eBossTuningRule::Positive},
    {eBossTuningList::Mascot, "MASCOT_JUMP_TARGET_DISTANCE_THRESHOLD", eBossTuningRule::Positive},
    {eBossTuningList::KC, "crank_next_button_time", eBossTuningRule::Positive},
    {eBossTuningList::Diva, "DIVA_FIREWORKS_BUTTON_LEAD_TIME", eBossTuningRule::Positive},
    {eBossTuningList::Diva, "DIVA_WIRE_GESTURE_WINDOW_LENGTH", eBossTuningRule::Positive},
    // A fireworks game's beats and track divide by its speed, which starts at the first and is capped by the second.
    {eBossTuningList::Diva, "DIVA_FIREWORKS_INIT_SPEED", eBossTuningRule::Positive},
    {eBossTuningList::Diva, "DIVA_FIREWORKS_MAX_SPEED", eBossTuningRule::Positive},
    // Counts; a rope's and the cable's segments size their chains.
    {eBossTuningList::Chef, "pan_max_ammo", eBossTuningRule::Count},
    {eBossTuningList::Chef, "dishes_max_ammo", eBossTuningRule::Count},
    {eBossTuningList::Chef, "butcherknife_max_ammo", eBossTuningRule::Count},
    {eBossTuningList::Chef, "num_failed_clearouts_before_retreat", eBossTuningRule::Count},
    {eBossTuningList::Chef, "CHEF_MINIGAME_WIGGLES", eBossTuningRule::Count},
    {eBossTuningList::Helicopter, "cable_segments", eBossTuningRule::Segments},
    {eBossTuningList::Helicopter, "max_shoot_from_loc", eBossTuningRule::Count},
    {eBossTuningList::Tundra, "wiggle_count", eBossTuningRule::Count},
    {eBossTuningList::Tundra, "hits_for_relent", eBossTuningRule::Count},
    {eBossTuningList::Protester, "protester_melee_limit", eBossTuningRule::Count},
    {eBossTuningList::Hangman, "hits_for_clearout", eBossTuningRule::Count},
    {eBossTuningList::Hangman, "HANGMAN_NOOSE_GAME_WIGGLES", eBossTuningRule::Count},
    {eBossTuningList::MagicianOne, "num_molotovs", eBossTuningRule::Count},
    {eBossTuningList::MagicianOne, "hit_limit", eBossTuningRule::Count},
    {eBossTuningList::MagicianTwo, "num_hits_b4_escape", eBossTuningRule::Count},
    {eBossTuningList::Mascot, "MASCOT_MURDERBALL_TRIGGER_HITS", eBossTuningRule::Count},
    {eBossTuningList::Mascot, "MASCOT_CHARGE_HAT_GAME_WIGGLES", eBossTuningRule::Count},
    {eBossTuningList::Mascot, "MASCOT_STOPANDBURN_HITS", eBossTuningRule::Count},
    {eBossTuningList::Deviant, "DEVIANT_VULNERABLE_MAX_HITS", eBossTuningRule::Count},
    {eBossTuningList::Postman, "num_shots_in_multishot", eBossTuningRule::Count},
    {eBossTuningList::Postman, "reload_count", eBossTuningRule::Count},
    {eBossTuningList::Postman, "clearout_hit_limit", eBossTuningRule::Count},
    {eBossTuningList::Postman, "num_mailbombs", eBossTuningRule::Count},
    {eBossTuningList::Militia, "melee_special_count", eBossTuningRule::Count},
    {eBossTuningList::Militia, "reposition_hit_limit", eBossTuningRule::Count},
    {eBossTuningList::Militia, "grab_stab_hit_limit", eBossTuningRule::Count},
    {eBossTuningList::Militia, "clearout_hit_limit", eBossTuningRule::Count},
    {eBossTuningList::Militia, "clearout_shot_count", eBossTuningRule::Count},
    {eBossTuningList::Militia, "zombie_kill_count", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "gunship_min_shots", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "gunship_max_shots", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "barrag_max_breakable", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "dodge_hits_threshold", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "VODEVIDA_DODGE_HITS_THRESHOLD_PROJECTILE", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "melee_special_wait_melees_min", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "melee_special_wait_melees_max", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "clearout_hits_threshold", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "max_shots", eBossTuningRule::Count},
    {eBossTuningList::Vodevida, "max_reloads", eBossTuningRule::Count},
    {eBossTuningList::Train, "max_zones_before_lose", eBossTuningRule::Count},
    {eBossTuningList::Train, "max_zones_before_end", eBossTuningRule::Count},
    {eBossTuningList::KC, "num_shot_before_idle", eBossTuningRule::Count},
    {eBossTuningList::KC, "charge_num_attacks_before_charge", eBossTuningRule::Count},
    {eBossTuningList::KC, "minigame_num_button_events", eBossTuningRule::Count},
    {eBossTuningList::KC, "minigame_win_button_events", eBossTuningRule::Count},
    {eBossTuningList::KC, "minigame_tie_button_events", eBossTuningRule::Count},
    {eBossTuningList::KC, "rope_segments", eBossTuningRule::Segments},
    {eBossTuningList::KC, "num_firework_cycles", eBossTuningRule::Count},
    {eBossTuningList::KC, "num_firework_cycles_circular", eBossTuningRule::Count},
    {eBossTuningList::KC, "num_firework_doublehalf_cycles", eBossTuningRule::Count},
    {eBossTuningList::KC, "num_firework_spray_cycles", eBossTuningRule::Count},
    {eBossTuningList::KC, "midgroup_num_cycles", eBossTuningRule::Count},
    {eBossTuningList::Diva, "DIVA_MAX_LOSSES", eBossTuningRule::Count},
    {eBossTuningList::Diva, "DIVA_MIN_SUCESSES", eBossTuningRule::Count},
    {eBossTuningList::Diva, "DIVA_FIREWORKS_MAX_FAILS", eBossTuningRule::Count},
    {eBossTuningList::Diva, "DIVA_WIRE_MAX_LIFTS", eBossTuningRule::Count},
    {eBossTuningList::Diva, "DIVA_WIRE_MAX_FAILS", eBossTuningRule::Count},
    {eBossTuningList::UltimateFan, "num_charge_for_taunt", eBossTuningRule::Count},
};
// clang-format on
constexpr int32_t NUM_BOSS_TUNING_CHECKS = static_cast<int32_t>(std::size(BOSS_TUNING_CHECKS));
// A check's position in the table is also its position in tBossTuningCheckedValues::mValues, and
// CaptureBossTuningCheckedValues writes there without testing the index. This assertion is what
// keeps those writes inside the array: if the table outgrows it, the build stops, and CAPACITY has
// to be raised.
static_assert(NUM_BOSS_TUNING_CHECKS <= tBossTuningCheckedValues::CAPACITY);
// RuleText spells the limit out as "1 to 256" while Holds compares with the constant. Should the
// constant change, the build stops here until the text is brought into line.
static_assert(cParticleChainObject::MAX_SEGMENTS == 256, "the segment rule's text names the chain's limit");

// The phrases say what is wrong with a value, not what the rule asks for, because they are set
// into the middle of the message in EnforceBossTuningChecks: "... is -3, a count below 0; its
// default ... is kept". A new rule needs a phrase in that form, and a case in Holds.
const char* RuleText(eBossTuningRule rule) {
    switch (rule) {
        case eBossTuningRule::Count: return "a count below 0";
        case eBossTuningRule::Positive: return "a divisor of 0 or less";
        case eBossTuningRule::AtLeastTwo: return "below 2";
        case eBossTuningRule::Segments: return "a segment count outside 1 to 256";
    }
    // Reached only by a value that is none of the enumerators above. Returning text and not null
    // keeps the %s in the message valid.
    return "";
}

// Decides whether a value may stay. Integers and floats come in as double, so each rule is written
// once for both. The comparisons are put so that a value that is no number fails all four rules,
// since any comparison with it is false.
bool Holds(eBossTuningRule rule, double value) {
    switch (rule) {
        // 0 is allowed: a count of 0 is a usable setting, and the rule turns away only what lies
        // below it.
        case eBossTuningRule::Count: return value >= 0.0;
        // 0 itself fails, as the keys with this rule are divisors. This also catches the 0 that
        // FloatOfToken stores for an unreadable or too large value, so such a line ends with the
        // default and not with a division by 0.
        case eBossTuningRule::Positive: return value > 0.0;
        // Exactly 2 passes and 1 does not. The table uses this rule for shot_count of the
        // MagicianOne list, where the positive rule would let 1 through.
        case eBossTuningRule::AtLeastTwo: return value >= 2.0;
        // Both ends are included: 1 and 256 pass, 0 and 257 fail. The upper end comes from the
        // chain class itself, since these numbers size its chains.
        case eBossTuningRule::Segments: return value >= 1.0 && value <= cParticleChainObject::MAX_SEGMENTS;
    }
    // A rule without a case counts as kept, so the value is left alone and not replaced on the
    // strength of a rule nobody has written.
    return true;
}

// Expects an entry from FindBossTuningCheckEntry. Anything that is not Int is read through mFloat,
// so a Bool or Vector entry must not come here, and the pointer is followed without a test. A
// double holds every int32_t and every float exactly, which lets EnforceBossTuningChecks convert
// the value back without loss.
double ValueOf(const tBossTuningEntry& entry) {
    return entry.mType == eBossTuningType::Int ? static_cast<double>(*entry.mInt) : static_cast<double>(*entry.mFloat);
}

}  // namespace

// Gives access to the table of checks. It is constant and stays valid for the whole run; the
// caller does not free it. Index i here is the same index as in tBossTuningCheckedValues, so a
// caller can pair each check with its captured default. count must not be null.
const tBossTuningCheck* GetBossTuningChecks(int32_t* count) {
    *count = NUM_BOSS_TUNING_CHECKS;
    return BOSS_TUNING_CHECKS;
}

// Finds the field a check refers to, as an entry of its list. The answer is null when the list has
// no such key or when the key is not a number, and a result that is not null is ready for ValueOf.
// Capture and enforcement both come through here, so they agree on which checks have a field.
const tBossTuningEntry* FindBossTuningCheckEntry(const tBossTuningCheck& check) {
    const tBossTuningList& list = GetBossTuningList(check.mList);
    // Runs in list order, as ParseBossTuning does, so for a repeated name both settle on the same
    // entry. The check on "clearout_hit_limit" of the Militia list thus tests mClearoutHitLimit,
    // the field a line can change.
    for (int32_t i = 0; i < list.mCount; ++i) {
        const tBossTuningEntry& entry = list.mEntries[i];
        // Compares the whole name with its case, unlike the match for tuning lines. The beginning
        // of a name must not be enough here, or a check could fall on a different key. The price
        // is that the name in the table has to be spelled exactly as in the key list.
        if (std::strcmp(entry.mKey, check.mKey) != 0) continue;
        // The type and the pointer that goes with it are tested together, which is what allows
        // ValueOf and the write in EnforceBossTuningChecks to follow that pointer without asking
        // again.
        const bool numeric = (entry.mType == eBossTuningType::Int && entry.mInt != nullptr) ||
                             (entry.mType == eBossTuningType::Float && entry.mFloat != nullptr);
        // The first entry of that name decides. If it is a bool or a vector the answer is null,
        // even if a numeric entry of the same name stood further down.
        return numeric ? &entry : nullptr;
    }
    // The name is not in the list. Both callers pass over such a check without a message, so after
    // renaming a key its check has to be renamed as well to stay in force.
    return nullptr;
}

// Takes a copy of the present value of each checked field, to be used as the default later. The
// name "defaults" is earned only by the time of the call: it has to run while the fields still
// hold their defaults, after ResetBossTuningToDefaults for instance, and before the first key is
// parsed. Taken later, a bad value would be captured and then restored as if it were good.
tBossTuningCheckedValues CaptureBossTuningCheckedValues() {
    tBossTuningCheckedValues values;
    // Slot i belongs to check i. A check without a field leaves its slot as it was, and
    // EnforceBossTuningChecks skips the same check, so that slot is not used.
    for (int32_t i = 0; i < NUM_BOSS_TUNING_CHECKS; ++i)
        if (const tBossTuningEntry* entry = FindBossTuningCheckEntry(BOSS_TUNING_CHECKS[i]))
            values.mValues[i] = ValueOf(*entry);
    // Returned by value, so the copy is independent of the tuning fields and keeps its numbers
    // while parsing changes them.
    return values;
}

// Goes over the checked fields once the tuning has been read and puts the captured default back
// wherever a rule is broken. With "cable_segments = 300" the segment rule fails, the message names
// 300 and the default, and the field gets the default again; with "num_shot_before_idle = 0" the
// count rule holds and the field is left alone. The result is the number of fields restored. The
// required order is capture, parse, enforce.
int32_t EnforceBossTuningChecks(const tBossTuningCheckedValues& defaults) {
    int32_t restored = 0;
    for (int32_t i = 0; i < NUM_BOSS_TUNING_CHECKS; ++i) {
        const tBossTuningCheck& check = BOSS_TUNING_CHECKS[i];
        const tBossTuningEntry* entry = FindBossTuningCheckEntry(check);
        // The check names no numeric field, so there is nothing to read or restore, and its slot
        // in defaults was not filled either.
        if (entry == nullptr) continue;
        const double value = ValueOf(*entry);
        // A value that keeps its rule is never rewritten, so a valid setting from the tuning text
        // survives unchanged. A second run directly after the first finds nothing to do, provided
        // that the defaults keep the rules themselves.
        if (Holds(check.mRule, value)) continue;
        // Taken by the index of the check, which is why the table must be the same one, in the
        // same order, as at the time of the capture. The default is not tested against the rule
        // before it is used.
        const double kept = defaults.mValues[i];
        // Written before the field is overwritten, with the rejected value in a copy of its own,
        // so the message can show both numbers. It names the list as well as the key, because
        // names such as clearout_hit_limit occur in more than one list.
        dbLog("[BOSS] tuning \"%s\" of the %s list is %g, %s; its default %g is kept\n", check.mKey,
              GetBossTuningList(check.mList).mName, value, RuleText(check.mRule), kept);
        // Writes through the entry's pointer into the live tuning struct, in the field's own type.
        // The number came from this same field and type, so casting the double back gives exactly
        // the captured value.
        if (entry->mType == eBossTuningType::Int) {
            *entry->mInt = static_cast<int32_t>(kept);
        } else {
            *entry->mFloat = static_cast<float>(kept);
        }
        // Counts the fields actually put back; checks that were skipped or kept do not add to it.
        ++restored;
    }
    // 0 means that every checked field found kept its rule. The unchecked keys do not enter into
    // this answer.
    return restored;
}

// Keeps the pointer and makes no copy, so the text has to outlive the parsing that follows; a
// temporary string would leave the range message with a dead pointer. Call it before the first key
// of a source is parsed, and again for each further source, or messages would name the earlier
// one. Null is allowed and stands for an unnamed source.
void SetBossTuningSource(const char* path) { gTuningSource = path != nullptr ? path : ""; }

// Puts each tuning struct back to the values its type starts with. The structs are assigned to and
// not replaced, so their addresses stay the same and the pointers in the key lists remain good. A
// new boss struct needs its line here too; otherwise values from an earlier tuning would stay in
// force after a reset, and a capture made then would take them for defaults.
void ResetBossTuningToDefaults() {
    gChefBossTuning = tChefBossTuning{};
    gHelicopterBossTuning = tHelicopterBossTuning{};
    gTundraBossTuning = tTundraBossTuning{};
    gProtesterBossTuning = tProtesterBossTuning{};
    gHangmanBossTuning = tHangmanBossTuning{};
    gMagicianOneBossTuning = tMagicianOneBossTuning{};
    gMagicianTwoBossTuning = tMagicianTwoBossTuning{};
    // Has a line of its own because both magician parsers write it: resetting the two magician
    // structs would not undo a zone1_radius line.
    gMagicianZoneBossTuning = tMagicianZoneBossTuning{};
    gMascotBossTuning = tMascotBossTuning{};
    gDeviantBossTuning = tDeviantBossTuning{};
    gPostmanBossTuning = tPostmanBossTuning{};
    // This also drops a debug jump not yet taken and whatever ApplyMilitiaPhaseTuning has copied
    // in, so a phase in progress has to be applied again after a reset.
    gMilitiaBossTuning = tMilitiaBossTuning{};
    gTwinsBossTuning = tTwinsBossTuning{};
    gVodevidaBossTuning = tVodevidaBossTuning{};
    gTrainBossTuning = tTrainBossTuning{};
    gThugBossTuning = tThugBossTuning{};
    gKCBossTuning = tKCBossTuning{};
    gDivaBossTuning = tDivaBossTuning{};
    gUltimateFanBossTuning = tUltimateFanBossTuning{};
    gArmyBossTuning = tArmyBossTuning{};
    // Needed in addition to the structs by kind, since some Mascot, Postman and Vodevida keys
    // store their values here, MASCOT_PAINTBALL_LAUNCH_SPEED and mailbomb_throw_delay for example.
    gBossEventTuning = tBossEventTuning{};
    // Belongs to none of the structs and has no key in the lists, so it has to be switched off
    // separately.
    gBossOneHitKills = false;
    // The same reset that ParseHelicopter performs for each token. Assigning the helicopter struct
    // above is not the whole of it, so the call is made here as well, and the attack map starts
    // afresh even if no helicopter block is read afterwards.
    ResetAttackMap();
}
