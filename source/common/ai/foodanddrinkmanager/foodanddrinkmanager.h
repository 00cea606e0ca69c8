// The food and drink manager: the names of what the players eat and drink, sorted once, its tuning,
// the deck of the eight effect types in a shuffled order, and the countdown of the players' timed
// effects, which live in their status info.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cGameActor;

class cFoodAndDrinkManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_FOODS = 41;
    static constexpr int32_t NUM_JUICES = 14;
    static constexpr int32_t NUM_ALCOHOL = 5;
    static constexpr int32_t NUM_SLOTS = 8;
    static constexpr int32_t NUM_TEXT_IDS = 9;
    static constexpr int32_t NUM_SIXTY_WORDS = 6;
    static constexpr int32_t NUM_EFFECT_TYPES = 8;
    static constexpr uint32_t EFFECT_RECORD_SIZE = 64;
    // The value the alternative timed state of a random give starts with.
    static constexpr float ALTERNATIVE_STATE_VALUE = 3.0f;

    explicit cFoodAndDrinkManager(cScene* scene);
    // Sets the tuning values; the slots were shuffled at construction.
    void Init() override;
    // r + 1 rounds, r from 0 to 2; each round swaps each slot with a random one.
    void ShuffleSlots();
    // Each player's running effects count down; one whose time had run out by the frame before ends,
    // and the effects behind it move up.
    void Update(float dt) override;
    // The next effect type of the deck; after the eighth the deck is shuffled and starts again.
    int32_t DrawEffect();
    // The base time of an effect type (1: 10 s, 2: 360 s, 3 to 8: 60 s each); 0 for any other.
    float GetBaseDuration(int32_t type) const;
    // An effect for the actor (0: a random one). A random give mostly starts the alternative timed
    // state instead (nine times in ten, answering false), else takes the deck's next type. A running
    // timed state ends; a type already running gets at least its base time again, otherwise the first
    // free slot takes it. False for a type outside 0 to 8 and with every slot taken.
    bool GiveEffect(cGameActor* actor, int32_t type);
    // The effect starts on the actor; restoring says a load puts it back. What each type does to a
    // player is not built yet, so starting and ending one only report it; the caller keeps the slots.
    virtual void ApplyEffect(cGameActor* actor, int32_t type, bool restoring);
    virtual void EndEffect(int32_t type, cGameActor* actor);
    // Every running effect of the actor ends; the slots are freed, their times left as they were.
    void EndAllEffects(cGameActor* actor);
    // The alternative timed state ends, when it runs: flag clear, start and end 0, value -1.
    static void EndTimedState(cGameActor* actor);
    // The local player's eight effect slots, type and time each (64 bytes); nothing without a local
    // player. A record read is checked whole first (types -1 or 1 to 8, a running effect's time finite
    // and not negative): one that fails, or is cut short, applies nothing and answers false. A good one
    // ends what ran and puts each saved effect back in its slot, applied as restored.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;

    // The string of the text id at that index of the list; none for an index outside it.
    const char* GetListEntryName(int32_t index) const;

    static const char* const* GetFoods();
    static const char* const* GetJuices();
    static const char* const* GetAlcohol();
    static float sGlobalTuning;

    float mTuning[3] = {};
    float mSixties[NUM_SIXTY_WORDS] = {};
    int32_t mTextIds[NUM_TEXT_IDS] = {};
    int32_t mCount = 0;
    float mTime = 0.0f;
    int32_t mSlots[NUM_SLOTS + 1] = {};  // a permutation of 1..8, then 0
    int32_t mDeckPosition = 0;

private:
    void SetTuning();
};
