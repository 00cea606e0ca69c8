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

class cGameActor;

// The first of the objects: the player interface, which keeps per player slot when each of the
// player buttons was last pressed.
class cPlayerInterface : public cPlayerInterfaceObject {
public:
    static constexpr int32_t NUM_PLAYER_SLOTS = 16;
    static constexpr int32_t NUM_ACTIONS = 95;  // the player buttons; 95 is none
    // A press time that no buffer window reaches: the action counts as not pressed.
    static constexpr float CLEARED_PRESS_TIME = -9999.0f;

    cPlayerInterface();
    // For an actor with a player slot (its controller index, 0 to 15) the action's last press is
    // forgotten; nothing for an actor without one or an action outside 0 to 94.
    void ClearActionTime(const cGameActor* actor, int32_t action);
    // The scene time of the action's last press in the slot; CLEARED_PRESS_TIME outside the table.
    float GetActionTime(int32_t slot, int32_t action) const;
    void SetActionTime(int32_t slot, int32_t action, float time);
    // The actor's first movement target: the wanted move (the direction its stick points) and its
    // weight (0 to 1); true while the actor has one (a weight above 0). The player targeting sets it
    // each frame; until it does it stays as set, none at the start.
    bool GetTargetA(const cGameActor* actor, float vector[3], float* weight) const;
    void SetTargetA(int32_t slot, const float vector[3], float weight);
    // The actor's second target point and its weight: true when the weight is above 0.25. The player
    // targeting keeps these points; until it does they stay as set, none at the start.
    bool GetTargetB(const cGameActor* actor, float point[3], float* weight) const;
    void SetTargetB(int32_t slot, const float point[3], float weight);
    // Whether the action has a press on record in the actor's slot. The buffer windows the mode names
    // come with the player's button handling; until then any recorded press counts.
    bool IsActionPressed(const cGameActor* actor, int32_t action, int32_t mode) const;
    // The two charge times (seconds) of the actor's player slot, 0 for an actor without one. The player
    // AI's button handling keeps them; until it does they stay as set.
    float GetChargeTimeA(const cGameActor* actor) const;
    float GetChargeTimeB(const cGameActor* actor) const;
    void SetChargeTimes(int32_t slot, float a, float b);
    // Forgets every press of the actor's slot; the reason is the caller's, for tracing.
    void ResetAction(const cGameActor* actor, int32_t reason);

private:
    float mLastPressTimes[NUM_PLAYER_SLOTS][NUM_ACTIONS];
    float mChargeTimes[NUM_PLAYER_SLOTS][2] = {};
    struct tTarget {
        float mPoint[3] = {};
        float mWeight = 0.0f;
    };
    tTarget mTargetsA[NUM_PLAYER_SLOTS];
    tTarget mTargetsB[NUM_PLAYER_SLOTS];
};

constexpr int32_t NUM_PLAYER_INTERFACE_OBJECTS = 14;
// Fills the array with the objects in field order, the player interface first; false when one could
// not be made.
bool CreatePlayerInterfaceObjects(cPlayerInterfaceObject* objects[NUM_PLAYER_INTERFACE_OBJECTS]);
void DestroyPlayerInterfaceObjects(cPlayerInterfaceObject* objects[NUM_PLAYER_INTERFACE_OBJECTS]);
