// The army battle: three helicopters, each with a gunner boss seated on it and its minigun, and the
// gunship circling overhead. The players win it by reaching the goal node, whatever the helicopters'
// state; it ends at full speed.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/battlemanager/battleinterface.h"

class cZoneDebugDrawer;
struct cNPCAIArmyStateData;

class cBattleArmy : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 1;
    static constexpr int32_t NUM_HELICOPTERS = 3;
    static constexpr int32_t WEAPON_FIRST_HELICOPTER = 0;
    static constexpr int32_t WEAPON_FIRST_MINIGUN = 3;
    static constexpr int32_t WEAPON_GUNSHIP = 6;
    static constexpr int32_t NUM_ARMY_WEAPONS = 7;
    static const char* const BOSS_NAMES[NUM_HELICOPTERS];
    static const char* const WEAPON_NAMES[NUM_ARMY_WEAPONS];
    // The goal node and the gunners' route nodes, by battle key and type.
    static constexpr int32_t NODE_KIND = 22;
    static constexpr int32_t NODE_TYPE_GOAL = 5;
    static constexpr int32_t NODE_TYPE_ROUTE = 3;
    static constexpr float GUNNER_HEALTH = 10000.0f;
    static constexpr float ORBIT_SPEED = 0.261799f;  // radians a second
    static constexpr float ORBIT_RADIUS = 150.0f;
    static constexpr float HALF_PI = 1.5707964f;
    static constexpr float GUNNER_ANGLE = 1.5708f;
    static constexpr COORD3 ORBIT_CENTRE{-103.0f, 60.0f, -185.0f};
    static constexpr COORD3 GUNNER_OFFSET{0.1f, -1.25f, 0.4f};

    explicit cBattleArmy(const tBattleRecord& record);

    // The gunners and the props each frame until all are there, and the goal node once.
    void RegisterBosses() override;
    bool CheckRegistration() override;
    void OnBossRegistered(cGameActor* actor, int32_t slot) override;
    void OnReadyHost() override;
    void OnReady() override;
    void UpdateBattle(float dt) override;
    // With the helicopters' debug switch, the three miniguns drawn.
    void PostUpdateBattle(float value) override;
    int32_t GetPlayersOutcome() override { return mReached ? OUTCOME_WON : OUTCOME_UNDECIDED; }
    float GetEndTimeScale() override { return 1.0f; }

    // The orbit angle after dt, wrapped into [-pi, pi); the gunship's place and heading at an angle.
    static float AdvanceOrbit(float angle, float dt);
    static COORD3 OrbitPosition(float angle);
    static float OrbitHeading(float angle) { return angle - HALF_PI; }
    // Each minigun in the world: its name at its place and a line along its barrel, in the gunner's
    // colour while a gunner is seated at it; answers how many were drawn.
    static constexpr float MINIGUN_BARREL_LENGTH = 1.5f;
    static constexpr uint32_t MINIGUN_MANNED_COLOUR = 0xFFFF4040u;
    static constexpr uint32_t MINIGUN_IDLE_COLOUR = 0xFF808080u;
    int32_t DrawMiniguns(cZoneDebugDrawer& drawer) const;
    // Where a gunner sits on a helicopter at that place and heading.
    static COORD3 GunnerSeat(const COORD3& helicopter, float heading);

    // The army block of the slot's gunner, null without one.
    cNPCAIArmyStateData* GunnerBlock(int32_t slot) const;

    float mOrbitAngle = 0.0f;
    // The goal node's index in the loaded node list, -1 for none.
    int32_t mGoalNode = -1;
    bool mReached = false;

protected:
    void ResetBattle() override;
};
