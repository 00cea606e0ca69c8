// The fourteen per-level interface objects of the game scene (interaction targets, the player
// interface, zone-streaming helpers, environment props, the battles' button games), each updated,
// reset and rendered. Object 0 is the target finder (source/common/ai/interface/playertargetfinder.h),
// object 1 the player interface (source/common/ai/interface/playerinterface.h), 5 to 10 and 12 the
// battles' button games (source/common/ai/interface/buttongame.h and the headers beside it); the diva
// fireworks game (7) is still a stand-in.
#pragma once

#include <cstdint>

class cScene;

class cInterface {
public:
    explicit cInterface(int32_t index) : mIndex(index) {}
    virtual ~cInterface() = default;
    // Back to the idle state; 0.
    virtual int32_t Reset() { return 0; }
    virtual void Update(float dt);
    virtual void Render(int32_t viewKind);
    int32_t GetIndex() const { return mIndex; }

private:
    int32_t mIndex;
};

constexpr int32_t NUM_PLAYER_INTERFACE_OBJECTS = 14;
constexpr int32_t TARGET_FINDER_OBJECT_INDEX = 0;
constexpr int32_t PLAYER_INTERFACE_OBJECT_INDEX = 1;
// The order the scene updates objects 1 to 13 in: field order but the diva wire game before the
// fireworks. Object 0 is updated right after the physics step.
constexpr int32_t NUM_UPDATED_INTERFACE_OBJECTS = NUM_PLAYER_INTERFACE_OBJECTS - 1;
extern const int32_t INTERFACE_UPDATE_ORDER[NUM_UPDATED_INTERFACE_OBJECTS];
// Fills the array with the objects in field order, the player interface second; false when one could
// not be made.
bool CreatePlayerInterfaceObjects(cScene* scene, cInterface* objects[NUM_PLAYER_INTERFACE_OBJECTS]);
void DestroyPlayerInterfaceObjects(cInterface* objects[NUM_PLAYER_INTERFACE_OBJECTS]);

#include "source/common/ai/interface/playerinterface.h"
