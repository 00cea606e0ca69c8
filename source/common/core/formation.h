// The initial actor formation: where up to nine actors stand around a spawn point when a level starts,
// a mission begins or a co-op peer joins, found by probing the physics world so nobody lands in a wall.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cScene;
class cWorldPhysics;

// Raised whenever a formation puts an actor down.
extern bool gFormationPlacementHappened;

class cInitialActorFormation {
public:
    static constexpr int32_t NUM_SLOTS = 9;
    static constexpr float BEST_COST_START = 3.4e33f;
    static constexpr int32_t MAX_PROBE_CASTS = 5;
    static constexpr int32_t MAX_FLOOR_CASTS = 3;
    static constexpr float FLOOR_CAST_LENGTH = 3.0f;
    static constexpr int32_t ARRIVAL_STATE = 389;

    struct tSlot {
        cGameActor* mActor = nullptr;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mHeading = 0.0f;
    };

    explicit cInitialActorFormation(cScene* scene);

    void Reset();
    void Init(const COORD3& centre, float radius, float heading, float cameraHeading, float cameraPitch, bool compact);
    bool AddActor(cGameActor* actor, int32_t slotIndex);
    int32_t GetFirstFreeSlot() const;
    int32_t FindActorSlot(const cGameActor* actor) const;  // -1 when none
    void PlaceActor(cGameActor* actor);
    void AimCameraAtActor(cGameActor* actor);
    float GetSlotAngleOffset(int32_t slotIndex) const;

    void SetFixedRing(bool fixedRing) { mFixedRing = fixedRing; }
    // The world the probes cast into; the scene's world physics unless one is given.
    void SetWorldPhysics(cWorldPhysics* world) { mWorld = world; }
    const tSlot& GetSlot(int32_t index) const { return mSlots[index < 0 || index >= NUM_SLOTS ? 0 : index]; }
    float GetBestCost() const { return mBestCost; }

private:
    void ComputeSlotPlacement(int32_t slotIndex);
    bool ProbeDirection(cGameActor& actor, float offsetDegrees, float baseAngle, const COORD3& probePoint);
    bool IsBlocked(cGameActor& actor, const COORD3& from, const COORD3& to);
    cWorldPhysics* GetWorld() const;

    cScene* mScene;
    cWorldPhysics* mWorld = nullptr;
    COORD3 mCentre{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    int32_t mCompact = 1;
    float mHeading = 0.0f;
    float mCameraHeading = 0.0f;
    float mCameraPitch = 0.0f;
    bool mFixedRing = false;
    tSlot mSlots[NUM_SLOTS];
    // The probe search of the slot being placed.
    float mBestCost = BEST_COST_START;
    COORD3 mBestPoint{0.0f, 0.0f, 0.0f};
    int32_t mCastCount = 0;
};
