// The fourteen per-level player-interface objects of the game scene (interaction targets, the player
// interface, zone-streaming helpers, environment props, battle button games), each updated and
// rendered. Object 0 is the target finder (source/common/ai/interface/playertargetfinder.h), object 1
// the player interface (source/common/ai/interface/playerinterface.h).
#pragma once

#include <cstdint>

class cScene;

class cPlayerInterfaceObject {
public:
    explicit cPlayerInterfaceObject(int32_t index) : mIndex(index) {}
    virtual ~cPlayerInterfaceObject() = default;
    virtual void Update(float dt);
    virtual void Render(int32_t viewKind);
    int32_t GetIndex() const { return mIndex; }

private:
    int32_t mIndex;
};

constexpr int32_t NUM_PLAYER_INTERFACE_OBJECTS = 14;
constexpr int32_t TARGET_FINDER_OBJECT_INDEX = 0;
constexpr int32_t PLAYER_INTERFACE_OBJECT_INDEX = 1;
// Fills the array with the objects in field order, the player interface second; false when one could
// not be made.
bool CreatePlayerInterfaceObjects(cScene* scene, cPlayerInterfaceObject* objects[NUM_PLAYER_INTERFACE_OBJECTS]);
void DestroyPlayerInterfaceObjects(cPlayerInterfaceObject* objects[NUM_PLAYER_INTERFACE_OBJECTS]);

#include "source/common/ai/interface/playerinterface.h"
