// The states that tie a zombie to an actor, a prop or a place: grapples, holds, hanging, the cage,
// riding, slot machines, feasting, pick-up, ledges, reach-up, blocking and the gas zombie's turn and
// death. Other subsystems put zombies into most of them; these handlers play the animations, keep the
// zombie in place and decide when it leaves. What they ask of actors and props goes through
// cZombieSpecialStateServices, which tests replace.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cGameActor;
class cScene;
class cZombieInfo;

class cZombieSpecialStateServices {
public:
    virtual ~cZombieSpecialStateServices() = default;
    // ---- The grabbing actor's grapple (its status info) ----
    // The grapple kind, 0 to 38 (-1 none); the zombie the grapple holds; the attacker count.
    virtual int32_t GetGrappleKind(const cGameActor* actor);
    virtual const cZombieInfo* GetGrappledZombie(const cGameActor* actor);
    virtual void SetAttackerCount(cGameActor* actor, int32_t count);
    virtual void UpdateGrappleState(cGameActor* actor);
    // The key the actor's main animation plays and that workspace's scaled time.
    virtual uint32_t GetActorAnimKey(const cGameActor* actor);
    virtual float GetActorAnimTime(const cGameActor* actor);
    // Whether the actor lists the zombie among its secondary grapplers.
    virtual bool ListsSecondaryGrappler(const cGameActor* actor, const cZombieInfo* zombie);
    virtual cGameActor* GetPlayer(cScene* scene, int32_t player);
    // ---- Holds ----
    virtual int32_t GetActorAnimState(const cGameActor* actor);
    // The object the actor holds is an impaling prop (kinds 301 or 322).
    virtual bool HoldsImpalingProp(const cGameActor* actor);
    // The time since the event of the actor's current workspace started (workspace time minus the
    // event's); false when the workspace has no such event.
    virtual bool GetTimeSinceEvent(const cGameActor* actor, uint32_t event, float* time);
    // The tuning lerp factor of the global held-zombie tuning: the combat rank's, which the game's
    // answer reads of the combat manager.
    virtual float GetHeldZombieLerpFactor() { return 0.0f; }
    // The zombie the actor's status records as grappled.
    virtual const cZombieInfo* GetActorGrappledZombie(const cGameActor* actor);
    // The release request: a zombie-actor interaction of kind 2 with the values {0, 2, 56, 0}.
    virtual void BroadcastReleaseRequest(cScene* scene, cZombieInfo* zombie, cGameActor* holder);
    // ---- Props ----
    // The slot machine's seat: false unless all four bits 0-3 of its model's part flags are set;
    // otherwise its node matrix 24 and the position of its owner's transform.
    virtual bool GetSlotSeat(cDynamicProp* machine, MATRIX44* node, COORD3* ownerPosition);
    // The prop's item is one of the carried-object items ("HunkOfMeat", "Boomsteak").
    virtual bool IsCarriedObjectItem(const cDynamicProp* prop);
    // A prop the pick-up test may take: it has an item definition, is not hidden and does not hang
    // from a vehicle. Its position when it is.
    virtual bool IsPickUpCandidate(const void* prop, COORD3* position);
    // The system random generator: a number in [0, 1).
    virtual float SystemRandom();
};
void SetZombieSpecialStateServices(cZombieSpecialStateServices* services);
cZombieSpecialStateServices& GetZombieSpecialStateServices();

// ---- The shared steps ----
// The held key for the zombie's holder (or last attacker); 0 for none.
uint32_t ChooseHeldAnimation(cZombieInfo* zombie);
uint32_t PickHangingAnimation();
// The grapple kinds that let a hit zombie go rather than take it into GRAPPLE.
bool IsGrappleReleaseKind(int32_t grappleKind);
// CHASE's pick-up test: the current target is a carried-object prop right in front of the zombie.
bool ZombiePickUpTest(cZombieInfo* zombie);
// CHASE's ledge test: a trip band is chosen for the ledge ahead.
bool ZombieLedgeTest(cZombieInfo* zombie);

namespace zombiespecial {
constexpr float GRAPPLE_BLEND_TIME = 0.23f;
constexpr uint32_t GRAPPLE_ENGAGE_KEY = 0xFC5BC4C2;
constexpr float GRAPPLE_ENGAGE_OFFSET = 0.26667f;
constexpr uint32_t SECONDARY_KEY = 0x6CAEBC17;
constexpr int32_t HOLD_STATES[4] = {305, 461, 816, 878};
constexpr uint32_t HOLD_KEYS[4] = {0xA8166277, 0x2E380CC7, 0x2AB8EEE8, 0x5ECA5A22};
constexpr int32_t TOSS_STATE = 816;
constexpr uint32_t TOSS_KEY = 0x2AB8EEE8;
constexpr uint32_t LIMP_KEYS[3] = {0x10F5CE92, 0x2AB8EEE8, 0x51EB84E2};
constexpr uint32_t HELD_OFFSET_EVENT = 0x054911AB;
constexpr uint32_t HELD_RAGDOLL_EVENT = 0x6D7B893F;
constexpr uint32_t HELD_NO_DRIVE_EVENT = 0xD5A4066C;
constexpr int32_t IMPALING_KINDS[2] = {301, 322};
constexpr float HELD_MIN_WEIGHT = 0.05f;
constexpr float HELD_MAX_WEIGHT = 2.0f;
constexpr float EVENT_OFFSET_MIN = 1e-20f;
constexpr float RAGDOLL_POSE_STEP = 0.016f;
constexpr uint32_t HANGING_ENTER_KEY = 0xDF0F3A90;
constexpr uint32_t HANGING_KEYS[4] = {0xD5FC8100, 0xD60D7083, 0xD61E7082, 0xD5A78105};
constexpr float HANGING_WEIGHTS[4] = {0.91f, 0.03f, 0.03f, 0.03f};
constexpr uint32_t SLOT_KEYS[3] = {0x14338BA9, 0x570CE3E4, 0x5741F365};
constexpr int32_t SLOT_SEAT_NODE = 24;
constexpr uint32_t SLOT_SEAT_PARTS = 0xF;
constexpr float SLOT_SEAT_BACK = 0.4f;
constexpr uint32_t FEAST_APPROACH_KEY = 0x30976A83;
constexpr uint32_t FEAST_ZOMBIE_KEY = 0xC22132C9;
constexpr uint32_t FEEDING_KEYS[8] = {0xBC825BC7, 0xC22132C9, 0xC254434A, 0xC243434B,
                                      0x6D7165A0, 0x6D7165A0, 0x6D7165A0, 0x6D7165A0};
constexpr uint32_t GAS_FEEDING_ONLY_KEY = 0x6D7165A0;
constexpr float FEED_KEEP_SQ = 1.44f;
constexpr float GAS_FEED_SPEED = 2.0f;
constexpr uint32_t PICKUP_KEY = 0xD49E5FCA;
constexpr uint32_t CARRY_IDLE_KEY = 0xDB5061AE;
constexpr uint32_t GAS_CARRY_IDLE_KEY = 0x638A0744;
constexpr float PICKUP_DISTANCE_SQ = 0.371621f;
constexpr float PICKUP_HEIGHT = 0.3048037f;
constexpr float PICKUP_ANGLE = 90.0f * 0.017453292f;
constexpr float CARRY_CHASE_SQ = 36.0f;
constexpr uint32_t LEDGE_KEYS[3] = {0x38FA8123, 0x5169AC40, 0xEF6166F6};
constexpr uint32_t GAS_LEDGE_KEYS[3] = {0x7791C789, 0x869CE3AA, 0xAABE09DC};
constexpr uint32_t LEDGE_FILTER_TOGGLE = 0x41;  // bits 0 and 6
constexpr uint32_t LEDGE_EXIT_FILTER = 0x0229B9FB;
constexpr float REACH_FAR = 0.4f;
constexpr uint32_t REACH_FAR_KEY = 0xB7E43B0C;
constexpr uint32_t REACH_NEAR_KEYS[2] = {0xE8E368B9, 0xCEC640F4};
constexpr uint32_t GAS_REACH_FAR_KEYS[2] = {0x8A6F6A66, 0xC48DD62B};
constexpr uint32_t GAS_REACH_NEAR_KEYS[2] = {0xD167DA93, 0x8005329E};
constexpr uint32_t BLOCKED_SLOW_KEY = 0x860A9368;
constexpr float BLOCKED_SLOW_SPEED = 0.5f;
constexpr uint32_t GAS_BLOCKED_KEYS[3] = {0xE7F8B20B, 0xC6AD9A80, 0xC69C9A81};
constexpr float GAS_BLOCKED_OFFSETS[3] = {0.0f, 4.08f, 3.0f};
constexpr float GAS_BLOCKED_TIME = 3.0f;
constexpr float BLOCKED_TO_CHASE_BLEND = 0.85f;
constexpr float TURN_BACK = 2.3561945f;
constexpr float TURN_SIDE = 0.7853982f;
constexpr uint32_t GAS_TURN_BACK_LEFT_KEY = 0x72232895;
constexpr uint32_t GAS_TURN_BACK_RIGHT_KEY = 0xFE5C17F9;
constexpr uint32_t GAS_TURN_LEFT_KEY = 0xD775A885;
constexpr uint32_t GAS_TURN_RIGHT_KEY = 0x8095D1E9;
constexpr uint32_t GAS_TURN_AHEAD_KEY = 0x8637ED13;
constexpr uint32_t GAS_DEATH_KIND2_KEYS[2] = {0x832022CE, 0x11144B43};
constexpr uint32_t GAS_DEATH_KIND1_KEYS[3] = {0x429EAF1B, 0x42AFAF1A, 0xB7274B16};
constexpr uint32_t GAS_DEATH_OTHER_KEY = 0xB7274B16;
}  // namespace zombiespecial
