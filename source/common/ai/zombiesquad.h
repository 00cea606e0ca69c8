// Mercenaries and looters fight as a squad: each frame a member copies what the bulk actor AI manager
// knows of it (its target, awareness, free sides, permissions and the hits it took) into its update
// info, and its states ask the small tests here. What these ask of actors, battles and props goes
// through cZombieSquadServices, which tests replace.
#pragma once

#include <cmath>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"

class cBattleInterface;
class cGameActor;
class cScene;
class cZombieInfo;

// What the squad tests read of an actor target; the services fill it from the actor and its status.
struct tSquadActorView {
    bool mValid = false;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    bool mIgnored = false;  // its status tells the enemies to leave it alone
    bool mPresent = true;   // it answers its presence query: it is in the world and not hidden
    int32_t mAnimState = -1;
    bool mInAnimStateSet156 = false;
    float mLastConsumeTime = -1.0f;  // -1: it never consumed anything
    bool mBusy = false;
    bool mPaired = false;  // paired with another actor
    int32_t mHoldMode = 0;
    bool mRidesVehicle = false;
    float mVehicleSpeedKmh = 0.0f;
    float mVehicleHeading = 0.0f;
    COORD3 mVehiclePosition{0.0f, 0.0f, 0.0f};
};

class cZombieSquadServices {
public:
    virtual ~cZombieSquadServices() = default;
    // The enemy squad manager: the AI manager's bulk actor AI manager.
    virtual cBulkActorAIManager* GetSquadManager(cScene* scene);
    virtual bool DescribeActor(const cGameActor* actor, tSquadActorView* view);
    // The battle manager's battle of an index; none without one.
    virtual const cBattleInterface* GetBattle(cScene* scene, int32_t index);
    // The line query between two points, the zombie's own body ignored.
    virtual bool IsLineClear(const cZombieInfo& zombie, const COORD3& from, const COORD3& to);
    // A carried prop shown or hidden.
    virtual void SetPropHidden(cScene* scene, const void* prop, bool hidden);
    // Whether a shown prop is ready to throw (its game object's readiness and not hidden), and where
    // it is.
    virtual bool IsPropReady(const void* prop);
    virtual bool GetPropPosition(const void* prop, COORD3* position);
    // The looter's animation key that marks a fellow as acting.
    virtual bool IsPlayingKey(const cZombieInfo& zombie, uint32_t key);
};
void SetZombieSquadServices(cZombieSquadServices* services);
cZombieSquadServices& GetZombieSquadServices();

namespace zombiesquad {
// The squad flags the squad step copies (bit 0 is the target-seen bit of the target list).
constexpr uint32_t AWARE = 0x2;
constexpr uint32_t SIDE_A_FREE = 0x4;
constexpr uint32_t SIDE_B_FREE = 0x8;
constexpr uint32_t SHOT_ALLOWED = 0x10;
constexpr uint32_t MELEE_ALLOWED = 0x20;
constexpr uint32_t CLOSE_IN = 0x40;
constexpr uint32_t DODGE_DUE = 0x80;
constexpr uint32_t COPIED_FLAGS = AWARE | SIDE_A_FREE | SIDE_B_FREE | SHOT_ALLOWED | MELEE_ALLOWED | CLOSE_IN | DODGE_DUE;

// The plane distance the squad and mercenary rules measure ranges with, and the full one.
inline float HorizontalSq(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, z = a.z - b.z;
    return x * x + z * z;
}
inline float DistanceSq(const COORD3& a, const COORD3& b) { return (a - b).LengthSquared(); }
inline float DirectionTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

constexpr int32_t MERCENARY_NODE = 417;
constexpr int32_t BATTLE_IDLE_NODE = 824;
constexpr uint32_t IDLE_KEYS[4] = {0x6872F6AE, 0x52E742E3, 0x52B21262, 0x52813265};
constexpr float IDLE_SECOND_CHANCE = 0.25f;
constexpr float IDLE_FELLOW_CHANCE = 0.5f;
constexpr float FELLOW_AHEAD_DISTANCE = 3.048037f;
constexpr float FELLOW_AHEAD_HALF_ANGLE = 0.7853982f;  // pi/4
constexpr uint32_t BATTLE_IDLE_KEY = 0xD733C3C4;
constexpr float BATTLE_IDLE_PERIOD = 10.0f;
constexpr int32_t BATTLE_LOOTERS = 11;
constexpr int32_t BATTLE_MERCENARIES = 18;
constexpr int32_t BATTLE_MODE_SQUAD = 1;
constexpr float FACING_LIMIT = 0.4363323f;
constexpr float VEHICLE_LEAD = 0.8333334f;
constexpr float LOOTER_FELLOW_DISTANCE_SQ = 9.29053f;  // 3.048037 m
constexpr uint32_t LOOTER_ACTING_KEY = 0x3F1C1550;
constexpr float NO_DISTANCE_SQ = 1.0e20f;
// A fellow's body in the line of fire: how close to the line its feet-to-eye axis must come.
constexpr float BODY_RADIUS = 0.35f;
constexpr int32_t ZOMBIE_EYE_BONE = 15;
// The busy animation states of an actor target that hold off a melee.
constexpr int32_t BUSY_ACTOR_STATES[4] = {249, 674, 173, 672};
constexpr int32_t BUSY_HIT_REACTION = 5;
// The slot's place among the weapon props: the throwing prop (a looter's prop A) and the gun (prop B).
constexpr int32_t THROWING_PROP = 0;
constexpr int32_t GUN = 1;
}  // namespace zombiesquad

// ---- The member record ----
// The member whose zombie this is; the second gives none for a dead zombie.
cBulkActorAIManager::tBulkActor* FindSquadMember(cBulkActorAIManager& squad, const cZombieInfo* zombie);
cBulkActorAIManager::tBulkActor* FindLiveSquadMember(cBulkActorAIManager& squad, const cZombieInfo* zombie);
// The smallest horizontal squared distance from the zombie's current target to a member's zombie other
// than this one; 1e20 without a target or a member.
float SquadNearestMemberDistSq(cBulkActorAIManager& squad, const cZombieInfo* zombie);
// Whether the member may take the state: no hold, a use left and, for the fighting states against a
// player, that player's cooldown over.
bool IsSquadSlotReady(const cBulkActorAIManager& squad, const cZombieInfo* zombie, int32_t state);
bool IsGrenadeDistanceOk(cBulkActorAIManager& squad, const cZombieInfo* zombie);
bool IsLooterFreeToAct(cBulkActorAIManager& squad, const cZombieInfo* looter);
bool IsLooterFreeToActWithProp(cBulkActorAIManager& squad, const cZombieInfo* looter);

// ---- Battles ----
// Whether a point lies in the battle's first or second volume pair.
bool IsInBattleVolume(const cBattleInterface& battle, const COORD3& point);
bool IsInBattleVolumePair(const cBattleInterface& battle, const COORD3& point);
// The battle of the index is running in squad mode (mode 1).
bool IsBattleInSquadMode(cScene* scene, int32_t index);

// ---- Targets ----
// A valid actor its status does not mark as ignored, or a valid zombie that is not dead.
bool HasLiveTarget(const cZombieInfo* zombie);
bool IsAwareOfLiveTarget(const cZombieInfo* zombie);
// The current target as an actor, none for any other kind.
const cGameActor* GetSquadActorTarget(const cZombieInfo* zombie);
// The chase check's target test: a live target the zombie is aware of, an actor, a path on its track
// and not beyond its chase range from home.
bool IsSquadChaseTarget(const cZombieInfo& zombie);
