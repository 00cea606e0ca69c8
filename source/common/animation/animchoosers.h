// The chooser entries beyond the float entry, and the four choosers: a state or group asks its chooser
// what to play each time it is entered. The category chooser's types are the state graph's words for
// what the actor is doing; it asks them through the chooser actor query (chooseractorquery.h).
#pragma once

#include <cstdint>

#include "source/common/animation/stategraphobjects.h"

class cAnimGroup;

class cChooserEntryInt : public cChooserEntry {
public:
    void RegisterProperties() override;
    int32_t mValue = 0;
};

class cChooserEntry2DFloat : public cChooserEntry {
public:
    void RegisterProperties() override;
    float mXValue = 0.0f;
    float mYValue = 0.0f;
};

// The value an entry carries, read as a float or as an integer whatever its class; 0 for an entry of
// another class.
float ChooserEntryFloatValue(const cStateGraphObject* entry);
int32_t ChooserEntryIntValue(const cStateGraphObject* entry);

// The shared step of every chooser that picks an entry: an animation group of the entry's number among
// the siblings that follow the chooser chooses instead; else the entry's animation at full weight.
void PlayChooserEntry(const cAnimChooser& chooser, const cChooserEntry& entry, cGameActor* actor,
                      tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag);
// The animation group of that number among the siblings that follow the chooser; null for none.
cAnimGroup* FindFollowingGroup(const cAnimChooser& chooser, int32_t number);

class cRandomChooser : public cAnimChooser {
public:
    void RegisterProperties() override;
    bool Finish() override;
    void Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) override;
    // The pick for a draw r in [0, 1): the entry at which the running sum of weights first reaches
    // r x total weight within 0.01; null when none does.
    const cChooserEntry* PickEntry(float r) const;
    // The total weight, from the entries there are now.
    void OnEntriesChanged() override;

    bool mPerNPC = false;
    float mTotalWeight = 0.0f;
};

constexpr int32_t NUM_LINEAR_MEASURES = 13;
inline constexpr const char* LINEAR_MEASURE_NAMES[NUM_LINEAR_MEASURES] = {
    "NONE",          "RUNSPEED", "CPURUNSPEED",   "HITDIRECTION",    "ROLLABLESPEED",  "JUMPHEIGHT",   "BIKELEAN",
    "ACTORBIKELEAN", "STEERING", "TURNDIRECTION", "STRAFEDIRECTION", "ACTORTORETICLE", "RIDEABLERIDE",
};
enum eLinearMeasure : int32_t {
    LINEAR_RUNSPEED = 1,
    LINEAR_CPURUNSPEED = 2,
    LINEAR_HITDIRECTION = 3,
    LINEAR_ROLLABLESPEED = 4,
    LINEAR_JUMPHEIGHT = 5,
    LINEAR_BIKELEAN = 6,
    LINEAR_STEERING = 8,
    LINEAR_TURNDIRECTION = 9,
    LINEAR_STRAFEDIRECTION = 10,
    LINEAR_ACTORTORETICLE = 11,
};

class cLinearChooser : public cAnimChooser {
public:
    static constexpr uint32_t PARTNER_EVENT_RIGHT = 0x918e83bdu;
    static constexpr uint32_t PARTNER_EVENT_BACK = 0xc35eda6du;
    static constexpr uint32_t PARTNER_EVENT_BACK_LEFT = 0xe6654de1u;

    void RegisterProperties() override;
    bool Finish() override;
    void Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) override;
    // The measure of the actor by the chooser's type; 0 for the types without a rule.
    float Measure(const cGameActor* actor) const;
    // The choice for a measure m.
    void ChooseFor(float m, cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace,
                   bool flag) const;

    int32_t mMeasureType = NUM_LINEAR_MEASURES;
    bool mBlend = false;
};

constexpr int32_t NUM_CHOOSER_CATEGORIES = 147;
extern const char* const CHOOSER_CATEGORY_NAMES[NUM_CHOOSER_CATEGORIES];
// The category type of that exact name; NUM_CHOOSER_CATEGORIES for none.
int32_t FindChooserCategory(const char* name);

// The category value of one type for the actor: the value, and whether it is an animation hash.
struct tCategoryValue {
    int32_t mValue = 0;
    bool mHash = false;
};

class cCategoryChooser : public cAnimChooser {
public:
    // The fallback animation of hash mode.
    static constexpr uint32_t FALLBACK_HASH = 0x09370736u;

    void RegisterProperties() override;
    bool Finish() override;
    void Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) override;
    // The category value of the chooser's type; may make the changes its type makes.
    tCategoryValue ComputeValue(cGameActor* actor, const cAnimStateWorkspace* workspace) const;

    int32_t mCategoryType = NUM_CHOOSER_CATEGORIES;

private:
    void ChooseOutputs(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) const;
    bool ChooseHash(uint32_t hash, tChooserOutput* outputs, const cAnimStateWorkspace* workspace) const;
    // True when an entry matched and its animation (or group) gave the outputs.
    bool ChooseInt(int32_t value, cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace,
                   bool flag) const;
};

// What the choosers chose over the run, for the shutdown log: choices by kind, and the last category
// choice's type and first animation number.
struct tChooserTally {
    int64_t mRandom = 0;
    int64_t mLinear = 0;
    int64_t mCategory = 0;
    int64_t mMatrix = 0;
    int32_t mLastCategoryType = NUM_CHOOSER_CATEGORIES;
    int32_t mLastCategoryAnim = 0;
};
const tChooserTally& GetChooserTally();

class cMatrixChooser : public cAnimChooser {
public:
    struct tCell {
        cStateGraphObject* mChild = nullptr;
        float mValue = 999.0f;
    };

    ~cMatrixChooser() override;
    void RegisterProperties() override;
    bool Finish() override;
    // Plays nothing: the outputs stay as the caller cleared them.
    void Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) override;
    // The cells, one a child there is now; the children that had one keep its value.
    void OnEntriesChanged() override;

    int32_t mMatrixType = 0;
    bool mBlend = false;
    int32_t mChildCount = 0;
    tCell* mCells = nullptr;
};
