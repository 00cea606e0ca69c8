// What a zombie's probes ask of the world: lines and swept boxes inside its probe phantom, the ledge
// query, the path request, the low-frequency picks and a few values other subsystems own. The game's
// answers go through the world queries; tests install a scripted world.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cZombieInfo;

// A probe's hit: how far along (0 to 1), where, and what it ended on.
struct tZombieProbeHit {
    float mFraction = -1.0f;
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    const void* mObject = nullptr;  // the owner of the object hit, when it has one
    uint32_t mObjectType = 0;       // the physics object's type; 16 counts as the target's own
};

// What the ledge query of the probe phantom found.
struct tZombieLedgeResult {
    bool mFound = false;
    bool mDrop = false;
    float mValue = 1.0f;
    float mFacing = 0.0f;
    float mHeight = 0.0f;
};

class cZombieProbeWorld {
public:
    virtual ~cZombieProbeWorld() = default;
    // A line through the world, the zombie's own body ignored; false when nothing is in the way.
    virtual bool CastLine(const cZombieInfo& zombie, const COORD3& from, const COORD3& to, tZombieProbeHit* hit);
    // A box of those half extents swept from one point to the other inside the zombie's probe phantom.
    virtual bool CastBox(const cZombieInfo& zombie, const COORD3& from, const COORD3& to, const COORD3& halfExtents,
                         tZombieProbeHit* hit);
    // The edge detector's ledge query along the facing, through the level's phantom; false without one.
    virtual bool FindLedge(const cZombieInfo& zombie, const COORD3& facing, tZombieLedgeResult* result);
    // The zombie's path to the goal through the path request scheduler, which fills its path track:
    // true while a path is there or being searched. Without a scheduler the straight line to the goal
    // counts as a path.
    virtual bool RequestPath(const cZombieInfo& zombie, const COORD3& goal);
    // Whether the zombie is one of this frame's picks of the low-frequency pool.
    virtual bool IsPick(int32_t pool, const cZombieInfo& zombie);
    virtual float RandomUnit();
    // The themes' total reduction of the distance zombies hear from (0 to 1).
    virtual float GetAttractionReduction(const cZombieInfo& zombie);
    // The actor's noise: an NPC's noise multiplier while its switch is on, else 1.
    virtual float GetNoiseFactor(const cGameActor* actor);
    // A survivor turned zombie: its NPC status carries the zombified mark.
    virtual bool IsZombifiedSurvivor(const cGameActor* actor);
    // The zombie events manager of the zombie's scene: more than 4 s since the last ledge (always without
    // one), and its ledge stamp.
    virtual bool IsLedgeProbeAllowed(const cZombieInfo& zombie);
    virtual void NoteLedgeAhead(const cZombieInfo& zombie);
    // The zombie events manager's attraction list offers its attractors within reach to a zombie
    // whose target list has run empty; whether any was added.
    virtual bool OfferAttractors(cZombieInfo& zombie);
};
// The world the probes use; null puts the game's back.
void SetZombieProbeWorld(cZombieProbeWorld* world);
cZombieProbeWorld& GetZombieProbeWorld();
