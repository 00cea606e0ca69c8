// The mercenaries' states: armed human enemies that idle at a post, patrol, raise their guns, shoot in
// bursts, reload, throw grenades, strafe, strike, chase and walk back to their post. Their decisions
// read the squad step's flags and values and are rationed by the squad's state tokens. What they ask
// of cinematics, audio and the broadcasts goes through cMercStateServices, which tests replace.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBulkActorAIManager;
class cDynamicProp;
class cCreateAndThrowPropBroadcastEvent;
class cPropThrownBroadcastEvent;
class cScene;
class cZombieInfo;

class cMercStateServices {
public:
    virtual ~cMercStateServices() = default;
    virtual bool IsExclusiveCinematicPlaying(cScene* scene);
    // A bark: the audio event of the name with the mercenary's post name, context and position.
    virtual void PostBark(cZombieInfo& zombie, const char* name);
    virtual void BroadcastPropThrown(cScene* scene, cPropThrownBroadcastEvent& event);
    virtual void BroadcastCreateAndThrow(cScene* scene, cCreateAndThrowPropBroadcastEvent& event);
};
void SetMercStateServices(cMercStateServices* services);
cMercStateServices& GetMercStateServices();

// An entry of a directional animation table: the key and the turn it stands for.
struct tDirectionalAnim {
    uint32_t mKey;
    float mAngle;
};

namespace mercstate {
constexpr float PI_F = 3.14159265f;
constexpr float HALF_PI_F = 1.5707964f;
constexpr tDirectionalAnim IDLE_PIVOT[4] = {
    {0xB1F9262A, PI_F}, {0x48AA39DA, HALF_PI_F}, {0x8C580ED6, -HALF_PI_F}, {0xC47220E6, -PI_F}};
constexpr tDirectionalAnim CHASE_START[5] = {
    {0xE0479C2B, PI_F}, {0xCDF4743B, HALF_PI_F}, {0x69102096, 0.0f}, {0x627A4117, -HALF_PI_F}, {0xCDD3A307, -PI_F}};
constexpr tDirectionalAnim AIM[5] = {
    {0xE0479C2B, PI_F}, {0xCDF4743B, HALF_PI_F}, {0xAD493FFF, 0.0f}, {0x627A4117, -HALF_PI_F}, {0xCDD3A307, -PI_F}};
constexpr tDirectionalAnim REAIM[4] = {
    {0xE0479C2B, PI_F}, {0xCDF4743B, HALF_PI_F}, {0x627A4117, -HALF_PI_F}, {0xCDD3A307, -PI_F}};
constexpr tDirectionalAnim RAISE_WEAPON[5] = {
    {0x76DA9D39, PI_F}, {0xD272FEE9, HALF_PI_F}, {0xAD493FFF, 0.0f}, {0x9F28A705, -HALF_PI_F}, {0xAB20A1D5, -PI_F}};
constexpr uint32_t AIM_LOOP_KEY = 0xAD493FFF;
constexpr uint32_t RAISE_KEY = 0xB16B1830;
constexpr uint32_t LOWER_KEY = 0x7998C65B;
constexpr uint32_t SHOOT_HIGH_KEY = 0xCA88B654;
constexpr uint32_t SHOOT_KEY = 0xD0D9762E;
constexpr float SHOOT_HIGH = 1.0f;
constexpr uint32_t MELEE_KEY = 0x2978E1C1;
constexpr uint32_t RELOAD_KEY = 0xF1DA6850;
constexpr uint32_t RELOAD_JAM_KEY = 0xB8C71927;
constexpr uint32_t GRENADE_KEY = 0xA617FE5D;
constexpr uint32_t STRAFE_A_KEY = 0xE5B0751C;
constexpr uint32_t STRAFE_B_KEY = 0x4248DC67;
constexpr uint32_t RELENT_WALK_KEY = 0x5C73ED7B;
constexpr uint32_t RELENT_FALLBACK_KEY = 0x6872F6AE;
constexpr uint32_t CHASE_LOOP_KEY = 0x69102096;
constexpr uint32_t BURNING_DEATH_KEYS[3] = {0xA05005B0, 0x8350497D, 0x831B39FC};
constexpr uint32_t DODGE_KEYS[2][2] = {{0xDFA3B700, 0x458CFECC}, {0x9ED6E6A4, 0x3A855D7F}};
constexpr uint32_t CARRY_HIT_KEY = 0xA6936880;
constexpr int32_t CARRIED_PROP_KIND = 15;
constexpr uint32_t GETUP_EVENTS[4] = {0x3AAAE6FF, 0xBBF5984A, 0x05B200A0, 0xBBFDFC9A};
constexpr uint32_t GETUP_KEYS[5] = {0x9544E5D9, 0x60CEA0CC, 0x3E4B0C30, 0xDC7528DC, 0x5ECDFA6F};
constexpr uint32_t EVENT_HIT_WINDOW = 0xE66014AD;
constexpr uint32_t EVENT_DROP_CARRIED = 0x59B249EA;
constexpr uint32_t EVENT_THROW = 0xB9899D28;
constexpr int32_t REACTION_NODE = 885;
constexpr float RELENT_DISTANCE_SQ = 4.0f;       // 2 from the post
constexpr float RELENT_ARRIVED_SQ = 1.44f;       // 1.2 from the patrol point
constexpr float MELEE_RANGE_SQ = 2.25f;
constexpr float MELEE_ANGLE = 2.6179938f;
constexpr float MELEE_ABOVE = 0.3048037f;
constexpr float BARK_INTERVAL = 169.0f;
constexpr float GRENADE_FUSE = 4.25f;
constexpr float GRENADE_THROW_ANGLE = 0.5235988f;
constexpr float PATROL_SIDE_STEP = 0.5235988f;
constexpr int32_t BODYTYPE_ARMY = 24;
}  // namespace mercstate

// ---- The shared steps ----
// The interrupts every mercenary update starts with; true with the state to ask for in *state (57
// none: the update stops without a new state).
bool CheckMercInterrupts(cZombieInfo* zombie, cScene* scene, int32_t* state);
void PlayMercAnimation(cZombieInfo* zombie, int32_t node, uint32_t key, float turnAngle, bool withBody = true);
bool IsTargetEngaged(const cZombieInfo* zombie);
// The squad is told of the state (one use fewer) unless it fights a live zombie.
void NotifyMercState(cZombieInfo* zombie, int32_t state);
void UseSquadState(cBulkActorAIManager& squad, const cZombieInfo* zombie, int32_t state);
bool CanEnterMercState(cZombieInfo* zombie, int32_t state);
void RequestMercState(cZombieInfo* zombie, int32_t state);
bool ShouldRelent(cZombieInfo* zombie);
bool IsInMeleeRange(const cZombieInfo* zombie);
void FaceAimPoint(cZombieInfo* zombie);
bool IsPivotNeeded(const cZombieInfo* zombie, float direction);
// The entry whose angle is nearest the turn from the heading to the direction; the first on a tie.
int32_t PickDirectionalAnim(const cZombieInfo* zombie, const tDirectionalAnim* table, int32_t count, float direction);
int32_t PickDirectionalAnimToPoint(const cZombieInfo* zombie, const tDirectionalAnim* table, int32_t count,
                                   const COORD3& point);
float DecrementStateTimer(cZombieInfo* zombie, cScene* scene);
void ClearPathTrack(cZombieInfo* zombie);
// The AIM decision: the state to go to, 57 to stay aiming.
int32_t DecideMercAim(cZombieInfo* zombie, cScene* scene);
// A random integer in [low, high]; a range upside down in the data gives its low end.
int32_t MercRandomIntRange(int32_t low, int32_t high);

// ---- What mercenaries and looters share ----
// The zombie turns (body too) to the next point of its path track; nothing without one.
void FacePathPoint(cZombieInfo* zombie);
// The first attached prop whose game object is of the carried kind (15); none without one.
cDynamicProp* FindCarriedProp(const cZombieInfo* zombie);
// The vector turned about the vertical axis by the heading.
COORD3 TurnedBy(const COORD3& v, float heading);
// The carried prop is thrown off behind the enemy, the enemy its thrower.
void ThrowCarriedProp(cZombieInfo* zombie, cDynamicProp* carried, cScene* scene);
