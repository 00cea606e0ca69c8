// What the linear and category choosers read of an actor, through one interface: the game answers it
// from the actor's status, goals, held item, vehicle, NPC data, minigames and online state
// (source/common/ai/gameservices/chooserservices.*); tests script it. The queries change nothing; the
// few changes the category rules make go through Apply, so they stay visible in one place.
#pragma once

#include <cstdint>

class cGameActor;

// An object the actor holds or one its goals or status name, as the choosers see it.
struct tChooserObject {
    bool mHasPhysicsPart = false;
    uint32_t mPartNameHash = 0;  // the name hash of its physics part
    int32_t mObjectState = 0;    // the game object's object state word
    int32_t mHandlingStyle = -1;
    // The listed actor kinds 301 and 322 it is of, 0 for neither.
    int32_t mListedKind = 0;
    bool mInPushable = false;     // its behaviour object answers the pushable slot with an object
    bool mWeaponOn = false;       // its weapon slot object has flag bit 3 and lacks prop flag 275
    bool mPartObjection = false;  // one of its item record's part objects objects to ambient idles
    bool mComboStation = false;   // its behaviour object is a combo station ("Type" 1)
    // The item definition its physics part reports, and what the choosers read of it.
    bool mHasItem = false;
    uint32_t mItemNameHash = 0;
    int32_t mIdle = 0;
    int32_t mWalkRun = 0;
    int32_t mThrow = 0;
    int32_t mJump = 0;
    int32_t mHand = 1;
    int32_t mPickup = 0;
    int32_t mPutdown = 0;
    int32_t mEnhanced = 0;
    // The value of its action record at the status's item-action index, else its first action value.
    int32_t mActionValue = 0;
    bool mHasFirearm = false;
    int32_t mFirearmValue = 0;
    bool mTwoHands = false;
    bool mHasFood = false;
    int32_t mFoodValue = 0;
};

enum eChooserObject : int32_t {
    CHOOSER_OBJECT_HELD,           // the held object
    CHOOSER_OBJECT_THEME_OWNER,    // the item owning the held item's theme
    CHOOSER_OBJECT_PICKUP_GOAL,    // the object of goal "pickup"
    CHOOSER_OBJECT_PUTDOWN_GOAL,   // the object of goal "putdown"
    CHOOSER_OBJECT_SCRIPT_TARGET,  // the target object of goal "script"
    CHOOSER_OBJECT_USE_TARGET,     // the status's offered object
    CHOOSER_OBJECT_COMBO_SLOT,     // the prop in the first slot of the offered combo station
    NUM_CHOOSER_OBJECTS,
};

// The integer facts. A query answers false when the actor lacks what holds the fact (the goal, the
// NPC data, the vehicle, the clock...), which the rules read as their default.
enum eChooserWord : int32_t {
    // Goal parameters; false without the goal.
    CHOOSER_WORD_PICKUP_GOAL,        // first parameter word
    CHOOSER_WORD_DODGE_GOAL,         // first parameter word
    CHOOSER_WORD_PIVOT_GOAL,         // first parameter word
    CHOOSER_WORD_HITREACTION_GOAL,   // the reaction value
    CHOOSER_WORD_SHOOT_SECOND,       // the second word after the aim heading
    CHOOSER_WORD_SHOOT_THIRD,        // the third word after the aim heading
    CHOOSER_WORD_IDLE_SIDE,          // the behind-wall side word
    CHOOSER_WORD_IDLE_LEADER_AHEAD,  // the leader-ahead byte
    CHOOSER_WORD_FALL_THIRD_BYTE,
    CHOOSER_WORD_FALL_KIND,
    CHOOSER_WORD_RUN_SET_HEADING,
    CHOOSER_WORD_PUTDOWN_GOAL,       // 1 while the actor has the goal
    CHOOSER_WORD_SCRIPT_GOAL,        // 1 while the actor has the goal
    CHOOSER_WORD_SCRIPT_TARGET,      // 1 when the goal names a target object
    CHOOSER_WORD_PUSHABLE_KIND,      // the kind of the definition the goal "pushable" pushes
    CHOOSER_WORD_PUSHABLE_IS_DOLLY,  // 1 when that definition is the "Dolly"
    // The door of the script goal's target (false without one): its type and the word after its state.
    CHOOSER_WORD_DOOR_TYPE,
    CHOOSER_WORD_DOOR_STATE_NEXT,
    // The actor and its status.
    CHOOSER_WORD_IS_PLAYER,
    CHOOSER_WORD_SKELETON_KIND,
    CHOOSER_WORD_ACTOR_INDEX,
    CHOOSER_WORD_MAIN_CURRENT_STATE,
    CHOOSER_WORD_MAIN_DESIRED_STATE,
    CHOOSER_WORD_STATUS_TIMER_OR_TIMED,  // the status timer runs or the timed state is active
    CHOOSER_WORD_TIMED_KIND,
    CHOOSER_WORD_BUMP_ZOMBIE,
    CHOOSER_WORD_IN_WALK_SET,
    CHOOSER_WORD_IN_RUN_SET,
    CHOOSER_WORD_IN_STATE_606,
    CHOOSER_WORD_FALLING,
    CHOOSER_WORD_HAS_ITEM_ACTION,
    CHOOSER_WORD_ITEM_ACTION_VALUE,
    CHOOSER_WORD_ATTACHED_PUSHABLE,
    CHOOSER_WORD_FORCED_HAND_TYPE,  // -1 none
    CHOOSER_WORD_GRAPPLE_STAGE,     // false outside the grapple states
    CHOOSER_WORD_LINKED_OBJECT_TYPE,
    CHOOSER_WORD_LINKED_VOLUME_TYPE,
    CHOOSER_WORD_LOCAL_USER_WORD,  // the fifth word of the local user record's first entry
    CHOOSER_WORD_WEAPON_IMPACT,
    CHOOSER_WORD_VEHICLE_EXIT,
    CHOOSER_WORD_EJECT_STATE,
    CHOOSER_WORD_SHOVE_SIDE,
    CHOOSER_WORD_POKER_ACTION,
    CHOOSER_WORD_POKER_IDLE,
    CHOOSER_WORD_ON_PHONE,
    CHOOSER_WORD_KICK_STAGE,
    CHOOSER_WORD_RERODI_HIT,
    CHOOSER_WORD_GRAB_ZOMBIE_ATTACK,
    CHOOSER_WORD_GRAB_ZOMBIE_ATTACK_SIDE,
    CHOOSER_WORD_TOSS_OVER_SHOULDER,
    CHOOSER_WORD_PENDING_LAND_REACTION,
    CHOOSER_WORD_ANIM_REQUEST_HELD,  // the pending animation request names a held object
    CHOOSER_WORD_HAS_ANIM_PARTNER,
    CHOOSER_WORD_AIMING,
    CHOOSER_WORD_AIM_LEFT_LIMIT,
    CHOOSER_WORD_AIM_RIGHT_LIMIT,
    CHOOSER_WORD_HAS_INTERACTION_PROP,
    CHOOSER_WORD_ENHANCED_PAIR,  // the weapon pair lists the held item first for the pair owner
    CHOOSER_WORD_OUTFIT_VALUE,   // the clothing manager's current outfit animation value
    CHOOSER_WORD_AMBIENT_BLOCK,
    CHOOSER_WORD_CHARACTER_NEAR,
    // Controller flags of the actor controller.
    CHOOSER_WORD_WARP_MOVE,
    CHOOSER_WORD_ASSIST,
    CHOOSER_WORD_HEAVY_FALL,
    CHOOSER_WORD_SNAP_GROUND,
    CHOOSER_WORD_HAS_TARGET_A,  // the player interface gives the actor its first movement target
    // Vehicles; false without a vehicle.
    CHOOSER_WORD_VEHICLE_IS_BIKE,
    CHOOSER_WORD_VEHICLE_SHARED_SEAT,
    CHOOSER_WORD_VEHICLE_SEAT,
    CHOOSER_WORD_VEHICLE_ANIM_CATEGORY,
    CHOOSER_WORD_VEHICLE_BIKE_KIND,  // 1 to 4 by the definition's name, 0 any other
    // NPCs; false for an actor without the NPC data the fact lives in.
    CHOOSER_WORD_IS_SURVIVOR_NPC,
    CHOOSER_WORD_IS_RERODIPATH_NPC,
    CHOOSER_WORD_NPC_ANIMATION_CHOOSER,
    CHOOSER_WORD_BOSS_TYPE,
    CHOOSER_WORD_BOSS_ANIM,
    CHOOSER_WORD_BOSS_ANIM_SECONDARY,
    CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR,
    CHOOSER_WORD_SUBJECT_ASSIST_TYPE,  // of the subject actor's survivor behaviour
    CHOOSER_WORD_SUBJECT_MERMAID,
    CHOOSER_WORD_SURVIVOR_ATTACK_CHOOSER,  // of the current melee attack item, 0 for none
    CHOOSER_WORD_SPECIAL_MELEE,
    CHOOSER_WORD_NATURE,
    CHOOSER_WORD_HEALTH_STATE,
    CHOOSER_WORD_GROUP_MODE,
    CHOOSER_WORD_PARTY_HOLD,
    CHOOSER_WORD_PARTY_STATE,
    CHOOSER_WORD_HOLD_BYTE,
    CHOOSER_WORD_LEFT_PARTY,
    CHOOSER_WORD_MERMAID,
    CHOOSER_WORD_CAN_BE_TARGETED,
    CHOOSER_WORD_MORALE_LEVEL,
    CHOOSER_WORD_REACTION_LEVEL,
    CHOOSER_WORD_EVENT_REACTION,
    CHOOSER_WORD_AI_TARGET,
    CHOOSER_WORD_ACTIVITY,
    CHOOSER_WORD_MOURNING_STYLE,
    CHOOSER_WORD_SAFEHOUSE_IDLE_MODE,
    // The survivor animation table: the five mission-slot words, then the nine entries.
    CHOOSER_WORD_MISSION_SLOT,
    CHOOSER_WORD_HIT_SLOT,
    CHOOSER_WORD_DEATH_SLOT,
    CHOOSER_WORD_DEAD_SLOT,
    CHOOSER_WORD_IDLE_SLOT,
    CHOOSER_WORD_SURVIVOR_ANIM_0,
    CHOOSER_WORD_SURVIVOR_ANIM_8 = CHOOSER_WORD_SURVIVOR_ANIM_0 + 8,
    // The world.
    CHOOSER_WORD_FE_SCREEN,
    CHOOSER_WORD_MINIGAME_RUNNING,  // the active minigame index is not 11 and names a minigame
    CHOOSER_WORD_MINIGAME_INDEX,    // the minigame interface's active minigame index
    CHOOSER_WORD_MINIGAME_STATE,    // the current minigame's state
    CHOOSER_WORD_VARDO_HERO_STATE,
    CHOOSER_WORD_MINIGAME2_ENTITY,  // the actor has an entity in minigame 2
    CHOOSER_WORD_PIKE_TABLE_SIZE,   // the size of the per-actor table of minigame 9
    CHOOSER_WORD_LEVEL_ID,
    CHOOSER_WORD_CLOCK_HOURS,  // false without a clock
    CHOOSER_WORD_NIGHT,
    CHOOSER_WORD_DIALOGUE_PENDING,
    CHOOSER_WORD_ONLINE_LOCAL_SLOT,  // false unless the local member is ready in a session of players
    NUM_CHOOSER_WORDS,
};

enum eChooserFloat : int32_t {
    CHOOSER_FLOAT_HEIGHT,  // the actor's height
    CHOOSER_FLOAT_HEADING,
    CHOOSER_FLOAT_POSITION_X,
    CHOOSER_FLOAT_POSITION_Z,
    CHOOSER_FLOAT_FORWARD_X,
    CHOOSER_FLOAT_FORWARD_Z,
    CHOOSER_FLOAT_FALL_START_HEIGHT,  // goal "fall"
    CHOOSER_FLOAT_RUN_HEADING,        // goal "run": its heading and the heading of its direction
    CHOOSER_FLOAT_RUN_DIRECTION_HEADING,
    CHOOSER_FLOAT_RUN_SPEED,
    CHOOSER_FLOAT_JUMP_VALUE,  // goal "jump"
    CHOOSER_FLOAT_BIKE_LEAN,   // the bike of goal "vehicle"
    CHOOSER_FLOAT_STEERING,
    CHOOSER_FLOAT_LEAN_INPUT,
    CHOOSER_FLOAT_BIKE_SIDE,         // the bike side test of the vehicle
    CHOOSER_FLOAT_INTERACTION_SIDE,  // the bike side test of the interaction prop
    CHOOSER_FLOAT_ROLLABLE_SPEED,
    CHOOSER_FLOAT_LAST_HIT_DIRECTION,  // radians
    CHOOSER_FLOAT_WANTED_TURN,         // radians from the heading to the wanted heading
    CHOOSER_FLOAT_RETICLE_TURN,        // radians from the heading to the aim reticle
    CHOOSER_FLOAT_STRAFE_DIRECTION,
    CHOOSER_FLOAT_TARGET_A_WEIGHT,
    CHOOSER_FLOAT_TARGET_A_HEADING,
    CHOOSER_FLOAT_JUMP_HEIGHT,  // the height the last jump recorded
    CHOOSER_FLOAT_DROPKICK_HEIGHT,
    CHOOSER_FLOAT_RIDEABLE_VALUE,
    CHOOSER_FLOAT_SCENE_TIME,
    CHOOSER_FLOAT_CONTACT_TIME,
    CHOOSER_FLOAT_LAST_AMBIENT_TIME,
    CHOOSER_FLOAT_IDLE_TIME,
    CHOOSER_FLOAT_ALARM,
    CHOOSER_FLOAT_TURN_REMAINING,
    CHOOSER_FLOAT_SEARCH_DISTANCE,
    CHOOSER_FLOAT_HOLD_DISTANCE_SQ,  // squared distance from the NPC's stored hold position
    CHOOSER_FLOAT_TARGET_DISTANCE,   // kept beside the AI target
    CHOOSER_FLOAT_TARGET_X,
    CHOOSER_FLOAT_TARGET_Z,
    CHOOSER_FLOAT_MINIGAME2_ENTITY_X,
    CHOOSER_FLOAT_MINIGAME2_ENTITY_Z,
    CHOOSER_FLOAT_STATION_DISTANCE_SQ,  // to the current minigame's station of the actor
    CHOOSER_FLOAT_FOLLOW_VALUE,         // the NPC's fixed per-NPC random value
    NUM_CHOOSER_FLOATS,
};

// The state changes the category rules make.
enum eChooserChange : int32_t {
    CHOOSER_CHANGE_CLEAR_LANDING_FLAGS,   // the heavy-fall flag and the snap's ground flag
    CHOOSER_CHANGE_RESET_REPEAT_COUNT,    // the request repeat count to 0
    CHOOSER_CHANGE_CLEAR_EVENT_REACTION,  // SetStateWithTimer with -1
    CHOOSER_CHANGE_RESET_ANIM_REQUEST,
    CHOOSER_CHANGE_SET_AMBIENT_COMPANION,  // the ambient-block byte's companion to 1
};

class cChooserActorQuery {
public:
    virtual ~cChooserActorQuery() = default;
    // Whether the event is active on any of the actor's four controllers.
    virtual bool HasActiveEvent(const cGameActor* actor, uint32_t hash) const;
    // Whether the event is active on the actor's animation partner.
    virtual bool HasPartnerEvent(const cGameActor* actor, uint32_t hash) const;
    virtual bool GetWord(const cGameActor* actor, eChooserWord word, int32_t* value) const;
    virtual bool GetFloat(const cGameActor* actor, eChooserFloat which, float* value) const;
    // False when there is no such object.
    virtual bool GetObject(const cGameActor* actor, eChooserObject which, tChooserObject* object) const;
    // The word kept for the index in the per-actor table of minigame 9; the caller checks the index.
    virtual int32_t GetPikeTableWord(const cGameActor* actor, int32_t index) const;
    virtual bool IsAnimationLoaded(uint32_t hash) const;
    // The boss mover's locomotion choice for the current need: the chosen definition's chooser value.
    virtual int32_t ChooseBossLocomotion(cGameActor* actor);
    virtual void Apply(cGameActor* actor, eChooserChange change);
};

// The installed query; a neutral one (every fact absent) while none is.
cChooserActorQuery& GetChooserActorQuery();
void SetChooserActorQuery(cChooserActorQuery* query);

// Whether "Failed to find anim ref..." of the hash-mode fallback is silenced.
extern bool gSilenceChooserHashLog;
// The random choosers' debug override: while on, the entry of that index is picked.
extern bool gRandomChooserOverride;
extern int32_t gRandomChooserOverrideIndex;
// The game-wide debug values of SFATTACK, POSEVIEWER and FACIALTEST (0 in normal play).
extern int32_t gChooserDebugSFAttack;
extern int32_t gChooserDebugPose;
extern int32_t gChooserDebugFacial;
