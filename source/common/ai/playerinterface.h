// The fourteen per-level player-interface objects of the game scene (interaction targets, button-press
// queries, zone-streaming helpers, environment props, battle button games), each updated and rendered.
#pragma once

#include <cstdint>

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
// Fills the array with the objects in field order; false when one could not be made.
bool CreatePlayerInterfaceObjects(cPlayerInterfaceObject* objects[NUM_PLAYER_INTERFACE_OBJECTS]);
void DestroyPlayerInterfaceObjects(cPlayerInterfaceObject* objects[NUM_PLAYER_INTERFACE_OBJECTS]);
