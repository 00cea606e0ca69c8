// The giant dice feat: two dice in the casino thrown onto the table for a seven pay once. The watch
// follows each die from its pick-up through its throw and tumble to rest, then reads both faces.
#pragma once

#include <cstdint>

class cDynamicProp;
class cProp;
class cTriggerVolumeProp;

// What the dice watch asks of the game: the level, the named props and volumes, the dice's holders,
// flight and bodies, and the award.
class cGiantDiceWorld {
public:
    virtual ~cGiantDiceWorld() = default;
    virtual int32_t GetCurrentLevel() = 0;
    virtual cDynamicProp* FindDie(const char* instanceName) = 0;
    virtual const cTriggerVolumeProp* FindVolume(const char* name) = 0;
    // The local player (player 0) and its progress record are there.
    virtual bool HasLocalPlayer() = 0;
    virtual bool IsHeld(const cDynamicProp* die) = 0;
    virtual bool IsInFlight(const cDynamicProp* die) = 0;
    // The squared linear and angular speeds of the die's body; false without a body.
    virtual bool GetSpeeds(const cDynamicProp* die, float* linearSq, float* angularSq) = 0;
    // The world-up component of the die's local x, y and z axes; false without a body.
    virtual bool GetUpComponents(const cDynamicProp* die, float up[3]) = 0;
    virtual bool IsInside(const cTriggerVolumeProp* volume, const cDynamicProp* die) = 0;
    // The one-time award and its cheer; whether it paid.
    virtual bool AwardGiantDice() = 0;
};

class cGiantDiceThrownForPP {
public:
    static constexpr int32_t DIE_COUNT = 2;
    static constexpr int32_t SETTLE_CHECKS = 4;
    static constexpr float REST_LINEAR_SQ = 0.01f;
    static constexpr float REST_ANGULAR_SQ = 0.0001f;
    static constexpr float FACE_UP = 0.9f;
    static constexpr int32_t WINNING_SUM = 7;
    enum eState : int32_t { STATE_NONE, STATE_PICKED_UP, STATE_THROWN, STATE_TUMBLING, STATE_STOPPED };

    // The game's world, shared by every watch that has none of its own.
    static void SetDefaultWorld(cGiantDiceWorld* world) { sDefaultWorld = world; }
    void SetWorld(cGiantDiceWorld* world) { mWorld = world; }
    // Back to the start: nothing found, nothing awarded.
    void Reset();
    void Update();
    // The page of the dice debug switch (drawn at 0.1, 0.35), its lines split by '\n'.
    static constexpr float DEBUG_X = 0.1f;
    static constexpr float DEBUG_Y = 0.35f;
    void FormatDebugPage(char* out, int32_t size) const;
    // Die 0 or 1; none (after the assert) for another index.
    cDynamicProp* GetDie(int32_t die) const;
    // A destroyed die ends the feat for good.
    void OnPropDestroyed(const cProp* prop);
    // A die disturbed by an event: both dice start over. The two-object event counts when exactly one
    // of its objects is a die.
    void OnDieDisturbed(const cProp* prop);
    void OnDiceDisturbedPair(const cProp* first, const cProp* second);

    // The face the die's body shows up: x up 3, down 4; y up 6, down 1; z up 5, down 2; 0 on an edge.
    static int32_t ReadFace(const float up[3]);
    static const char* GetStateName(int32_t state);

    bool IsInitialised() const { return mInitialised; }
    bool IsAwarded() const { return mAwarded; }
    bool IsDieDestroyed() const { return mDieDestroyed; }
    int32_t GetState(int32_t die) const { return Valid(die) ? mStates[die] : STATE_NONE; }
    int32_t GetFace(int32_t die) const { return Valid(die) ? mFaces[die] : 0; }

private:
    static bool Valid(int32_t die) { return die >= 0 && die < DIE_COUNT; }
    bool IsDie(const cProp* prop) const;
    void ResetStates();
    bool Initialise();
    bool AtRest(int32_t die);
    int32_t Read(int32_t die);
    // One die's step; true when the step ends this frame's watch.
    bool Step(int32_t die);

    static inline cGiantDiceWorld* sDefaultWorld = nullptr;
    cGiantDiceWorld* mWorld = nullptr;
    cDynamicProp* mDice[DIE_COUNT] = {};
    int32_t mStates[DIE_COUNT] = {};
    int32_t mFaces[DIE_COUNT] = {};
    int32_t mSettle[DIE_COUNT] = {SETTLE_CHECKS, SETTLE_CHECKS};
    const cTriggerVolumeProp* mThrowArea = nullptr;
    const cTriggerVolumeProp* mPlayArea = nullptr;
    bool mInitialised = false;
    bool mDieDestroyed = false;
    bool mAwarded = false;
};
