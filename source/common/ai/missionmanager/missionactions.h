// The mission objects the game reads before the mission subsystem runs missions: a mission's
// definition, its start trigger and the zombie spawn it holds. Until missions start and run their
// triggers, the level start performs the zombie spawns of each mission's start trigger once
// (cMissionManager::RunStartZombieSpawns).
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetproperty.h"

class cScene;

// The top of a mission's tree; the mission manager keeps the definitions of the current module.
class cMissionDefinition : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cMissionDefinition");
    cMissionDefinition() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Module", mModule, 0);
    }
    int32_t mModule = 0;
};

// The trigger whose children run when the mission starts.
class cMissionOnEnter : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cMissionOnEnter");
    uint32_t GetType() const override { return TYPE; }
};

// Creates zombies of one type at a point, when that point is free.
class cMissionSpawnZombie : public cNamedAssetObject {
public:
    static constexpr uint32_t TYPE = HashName("cMissionSpawnZombie");
    static constexpr uint32_t FLAG_GAS = 2;
    static constexpr uint32_t FLAG_QUEEN_INFECTED = 4;
    static constexpr uint32_t FLAG_DEAD = 8;
    static constexpr uint32_t FLAG_CORPSE_MUNCHERS = 1024;

    cMissionSpawnZombie() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // A type name outside the zombie type table keeps type 0.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "SpawnPoint", mSpawnPoint, COORD3());
        v(PROPERTY_FLOAT, "Rotation", mRotation, 0.0f);
        v(PROPERTY_STRING, "ZombieType", mZombieTypeName, "");
        v(PROPERTY_INT, "NumberOfZombies", mNumberOfZombies, 1);
        v(PROPERTY_BOOL, "GasZombie", mGasZombie, false);
        v(PROPERTY_BOOL, "SpawnDeadZombie", mSpawnDeadZombie, false);
        v(PROPERTY_BOOL, "QueenInfected", mQueenInfected, false);
        v(PROPERTY_BOOL, "SpawnCorpseMunchers", mSpawnCorpseMunchers, false);
        v(PROPERTY_INT, "ZombieVariation", mZombieVariation, 0);
        v(PROPERTY_INT64, "SpecifyZombie", mSpecifyZombie, int64_t{0});
    }

    // Creates the zombies (local only, pool 0); returns how many were made. Nothing when the point is
    // taken.
    int32_t Execute(cScene* scene) const;
    uint32_t GetCreationFlags() const;

    COORD3 mSpawnPoint;
    float mRotation = 0.0f;
    cStringName mZombieTypeName;
    int32_t mZombieType = 0;
    int32_t mNumberOfZombies = 1;
    bool mGasZombie = false;
    bool mSpawnDeadZombie = false;
    bool mQueenInfected = false;
    bool mSpawnCorpseMunchers = false;
    int32_t mZombieVariation = 0;
    int64_t mSpecifyZombie = 0;
};
