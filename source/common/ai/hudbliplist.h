// The radar's blips as the AI manager keeps them: what each blip stands for and how it shows. The players'
// entries are written from the scene each update. The objects' and the zombies' entries have no writer
// yet: the AI manager's own and the missions' writers are still to come, so both lists stay hidden.
#pragma once

#include <cstdint>

class cGameActor;
class cScene;
class cSceneObject;
class cZombieInfo;

class cHudBlipList {
public:
    static constexpr int32_t NUM_OBJECTS = 40;
    static constexpr int32_t NUM_ZOMBIES = 100;
    static constexpr int32_t NUM_PLAYERS = 4;
    // An entry of this kind is not shown.
    static constexpr int32_t KIND_HIDDEN = 2;
    static constexpr int32_t KIND_PLAYER = 0;

    struct tObjectEntry {
        cSceneObject* mObject = nullptr;
        int32_t mKind = KIND_HIDDEN;
    };
    struct tZombieEntry {
        cZombieInfo* mZombie = nullptr;
        int32_t mKind = KIND_HIDDEN;
    };
    struct tPlayerEntry {
        cGameActor* mActor = nullptr;
        int32_t mKind = KIND_HIDDEN;
    };

    // The scene's local player, and in a network session its co-op partner, into the player entries
    // by their index; every other entry is emptied.
    void WritePlayers(const cScene* scene);

    // The entry at that index of its list; none at or above the list's bound, or below 0.
    const tObjectEntry* GetObjectEntry(int32_t index) const {
        return index >= 0 && index < NUM_OBJECTS ? &mObjects[index] : nullptr;
    }
    const tZombieEntry* GetZombieEntry(int32_t index) const {
        return index >= 0 && index < NUM_ZOMBIES ? &mZombies[index] : nullptr;
    }
    const tPlayerEntry* GetPlayerEntry(int32_t index) const {
        return index >= 0 && index < NUM_PLAYERS ? &mPlayers[index] : nullptr;
    }

    tObjectEntry mObjects[NUM_OBJECTS];
    tZombieEntry mZombies[NUM_ZOMBIES];
    tPlayerEntry mPlayers[NUM_PLAYERS];
};
