// Survivor reaction sounds and delays, mood levels, clothing sound materials and death scenes.
#include "source/common/ai/survivorsounds.h"

#include "source/common/ai/avmanager/zombification.h"

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

// Turns survivor states, mood values, clothing kinds and death situations into sounds, levels,
// material hashes and cutscene rows, mostly through fixed tables. SetSurvivorStateWithTimer stores
// a new state and, when it differs from the old one, calls React, which picks the sound and may
// delay it by a random time from the configured range. Death scenes are chosen by a weighted draw
// among the rows that suit the survivor, and the resulting index also selects the zombification
// cutscene. The tables never change; the state being worked on belongs to the caller.
const char* GetSurvivorReactionSound(int32_t state) {
    switch (state) {
        case 0: return "SurvivorGratitude";
        case 1: return "SurvivorRejection";
        case 2:
        case 9: return "SurvivorAnger";
        case 6: return "SurvivorSadness";
        case 7: return "SurvivorScared";
        case 8: return "SurvivorLaugh";
        case 11: return "SurvivorAffirmation";
        case 13: return "SurvivorHappiness";
        default: return nullptr;
    }
}

namespace {

// Trigger kinds missing here are played without a delay. The number is a fixed addition on top of
// the random delay.
const tSurvivorReactionDelay REACTION_DELAYS[] = {
    {3, "SurvivorDelayEventPressY", 0.0f},
    {4, "SurvivorDelayEventAttackedByVardo", 1.0f},
    {17, "SurvivorDelayEventSeeSurvivorAttackedByVardo", 0.0f},
};

}  // namespace

const tSurvivorReactionDelay* GetSurvivorReactionDelay(int32_t triggerKind) {
    for (const tSurvivorReactionDelay& delay : REACTION_DELAYS) {
        if (delay.mTriggerKind == triggerKind) return &delay;
    }
    return nullptr;
}

// A draw of zero gives the minimum and a draw of RandMax(2) the maximum; halfway between 1 and 3
// seconds gives 2. The number comes from random stream 2 even when both limits are equal.
float DrawSurvivorReactionDelay(float minimum, float maximum) {
    return minimum + static_cast<float>(Rand(2)) / static_cast<float>(RandMax(2)) * (maximum - minimum);
}

void cSurvivorReactionSounds::React(int32_t state, int32_t triggerKind) {
    if (!MayPlay()) return;
    // A negative start time means that no delay was set. It stays so when the trigger has no entry
    // or its range cannot be read.
    float startTime = -1.0f;
    float extra = 0.0f;
    if (const tSurvivorReactionDelay* delay = GetSurvivorReactionDelay(triggerKind)) {
        float minimum = 0.0f;
        float maximum = 0.0f;
        if (GetDelayRange(delay->mEntryName, minimum, maximum)) {
            extra = delay->mExtraSeconds;
            // With Now at 20, a drawn delay of 2 and trigger kind 4, the sound starts at 23. The
            // extra second is already included here and is also passed to Play separately.
            startTime = Now() + DrawSurvivorReactionDelay(minimum, maximum) + extra;
        }
    }
    if (const char* sound = GetSurvivorReactionSound(state)) Play(sound, startTime, extra);
}

void SetSurvivorStateWithTimer(tSurvivorReactionState& status, int32_t state, int32_t firstValue, float duration,
                               int32_t thirdValue, int32_t fourthValue, int32_t triggerKind,
                               cSurvivorReactionSounds& sounds) {
    // A silent body is forced into its own state whatever was asked for. Because of the else, it
    // never takes the sub-state path.
    if (status.mBodyKind == tSurvivorReactionState::BODY_KIND_SILENT) {
        state = tSurvivorReactionState::SILENT_STATE;
    } else if (state == tSurvivorReactionState::SUB_STATE_STATE) {
        for (int32_t& subState : status.mSubStates) subState = tSurvivorReactionState::SUB_STATE_VALUE;
        status.mDuration = tSurvivorReactionState::SUB_STATE_SECONDS;
        return;
    }
    // Only a real change is remembered and sounded. Asking again for the current state just renews
    // the first value and the duration.
    if (state != status.mState) {
        status.mPreviousState = status.mState;
        status.mState = state;
        // State -1 keeps the earlier first, third and fourth values; only the state and the
        // duration change.
        if (state != -1) {
            status.mThirdValue = thirdValue;
            status.mFourthValue = fourthValue;
        }
        sounds.React(state, triggerKind);
    }
    if (state != -1) status.mFirstValue = firstValue;
    status.mDuration = duration;
}

// The level runs against the word: 0 gives 2, 1 gives 1, and anything else gives 0.
int32_t GetSurvivorMoodLevel(int32_t moodWord) {
    if (moodWord == 0) return 2;
    if (moodWord == 1) return 1;
    return 0;
}

int32_t GetSurvivorMoodWord(bool hasVoice, int32_t moodValue) {
    if (!hasVoice) return 0;
    // A mood of -1 counts as 100 and so gives word 2. Otherwise 34 to 66 gives 1, higher values 2
    // and lower ones 0.
    const int32_t mood = moodValue == -1 ? 100 : moodValue;
    if (mood > 66) return 2;
    if (mood >= 34) return 1;
    return 0;
}

namespace {

struct tClothingMaterials {
    uint32_t mFootwear;
    uint32_t mChest;
    uint32_t mLegs;
};
// The row number is the clothing kind, so the order matters. A zero means that the part has no
// material.
constexpr tClothingMaterials CLOTHING_MATERIALS[] = {
    {HashName("LeatherShoe"), 0, 0},
    {HashName("BareFoot"), HashName("ArmyGearChest"), HashName("ArmyGearLegs")},
    {HashName("Boot"), HashName("ClothChest"), HashName("ClothLegs")},
    {HashName("HighHeel"), HashName("LeatherChest"), HashName("DefaultLegs")},
    {HashName("Sneaker"), HashName("WindBreakerChest"), HashName("JeansLegs")},
    {HashName("Paw"), HashName("ClothChest"), HashName("LeatherLegs")},
    {HashName("LeatherShoe"), HashName("ClothChest"), HashName("WDressLegs")},
    {HashName("LeatherShoe"), HashName("ClothChest"), HashName("WindBreakerLegs")},
    {HashName("LeatherShoe"), HashName("ClothChest"), HashName("DefaultLegs")},
};
constexpr int32_t LAST_CLOTHING_ROW = sizeof(CLOTHING_MATERIALS) / sizeof(CLOTHING_MATERIALS[0]) - 1;

// Kinds past the end share the last row: there are nine rows, so kind 12 reads row 8. Negative
// kinds have no row, and the getters below turn that into 0.
const tClothingMaterials* ClothingRow(int32_t kind) {
    if (kind < 0) return nullptr;
    return &CLOTHING_MATERIALS[kind > LAST_CLOTHING_ROW ? LAST_CLOTHING_ROW : kind];
}

}  // namespace

uint32_t GetFootwearMaterialHash(int32_t kind) { return ClothingRow(kind) ? ClothingRow(kind)->mFootwear : 0; }
uint32_t GetChestMaterialHash(int32_t kind) { return ClothingRow(kind) ? ClothingRow(kind)->mChest : 0; }
uint32_t GetLegsMaterialHash(int32_t kind) { return ClothingRow(kind) ? ClothingRow(kind)->mLegs : 0; }

namespace {

// Row positions are used as indices by ChooseSurvivorDeathScene, GetSurvivorDeathScene and
// GetCutscene, so moving a row changes what an index means.
const tSurvivorDeathScene DEATH_SCENES[NUM_SURVIVOR_DEATH_SCENES] = {
    {"601_survivor_deaths", "srv_gordon", true, false, true, true, 1, 10.0f, false},
    {"sd_male_a", "srv_jared", true, false, false, true, 1, 1.0f, false},
    {"604_survivor_deaths", "srv_gordon", true, false, false, true, 5, 4.0f, false},
    {"605_survivor_deaths", "srv_gordon", true, false, false, true, 5, 4.0f, false},
    {"609_survivor_deaths", "srv_gordon", true, false, false, false, 1, 1.0f, true},
    {"610_survivor_deaths", "srv_gordon", true, false, false, false, 1, 1.0f, true},
    {"604b_survivor_deaths_female", "srv_lashawndra", false, true, false, true, 5, 4.0f, false},
    {"605b_survivor_deaths_female", "srv_lashawndra", false, true, false, true, 5, 4.0f, false},
    {"609b_survivor_deaths_female", "srv_lashawndra", false, true, false, false, 1, 1.0f, true},
    {"610b_survivor_deaths_female", "srv_lashawndra", false, true, false, false, 1, 1.0f, true},
};
// Kept outside the table so that the weighted draw can never choose it.
const tSurvivorDeathScene FIELD_DEATH_SCENE = {
    "612_jared_death_in_the_field", "srv_jared", true, false, false, true, 1, 0.0f, false};

// The weight a row counts with for this survivor; 0 when it is not eligible.
float EffectiveWeight(const tSurvivorDeathScene& row, const tDeathSceneQuery& query, int32_t zombies) {
    const bool female = query.mBodyKind == tDeathSceneQuery::BODY_KIND_FEMALE;
    // Any body kind other than the female one is matched against the male flag.
    if (female ? !row.mFemale : !row.mMale) return 0.0f;
    if (row.mRequiresFlag && !query.mCarriesFlag) return 0.0f;
    if (zombies < row.mMinimumZombies) return 0.0f;
    if (row.mConditional && !query.mConditionHolds) return 0.0f;
    return row.mWeight;
}

}  // namespace

// Out of range rows are clamped, so the -1 that ChooseSurvivorDeathScene returns for no scene
// would come out as row 0. Callers must test for it first.
const tSurvivorDeathScene& GetSurvivorDeathScene(int32_t row) {
    return DEATH_SCENES[row < 0 ? 0 : row >= NUM_SURVIVOR_DEATH_SCENES ? NUM_SURVIVOR_DEATH_SCENES - 1 : row];
}

const tSurvivorDeathScene& GetFieldDeathScene() { return FIELD_DEATH_SCENE; }

int32_t ChooseSurvivorDeathScene(const tDeathSceneQuery& query) {
    // The override counts from 1, so 3 selects row 2, and it skips all eligibility checks.
    if (query.mDebugOverride >= 1 && query.mDebugOverride <= NUM_SURVIVOR_DEATH_SCENES) return query.mDebugOverride - 1;
    // The count is raised to at least one, so rows that need a single zombie do not drop out when
    // none was counted.
    const int32_t zombies = query.mZombiesNearby < 1 ? 1 : query.mZombiesNearby;
    float total = 0.0f;
    for (const tSurvivorDeathScene& row : DEATH_SCENES) total += EffectiveWeight(row, query, zombies);
    if (total <= 0.0f) return -1;
    // Each eligible row takes a share as wide as its weight. With weights 4, 4 and 2 and a
    // fraction of 0.5, 5 is left; the first row brings it to 1, the second to -3, so the second is
    // chosen.
    float left = query.mRandomFraction * total;
    int32_t lastWithWeight = -1;
    for (int32_t i = 0; i < NUM_SURVIVOR_DEATH_SCENES; ++i) {
        const float weight = EffectiveWeight(DEATH_SCENES[i], query, zombies);
        // Without this skip a fraction of 0 would pick the first row even if it were not eligible.
        if (weight <= 0.0f) continue;
        lastWithWeight = i;
        left -= weight;
        if (left <= 0.0f) return i;
    }
    // Rounding may leave a tiny remainder after the last subtraction; the last eligible row then
    // takes it.
    return lastWithWeight;
}

// The zombification cutscenes are the death scenes.
namespace zombification {

bool GetCutscene(int32_t entry, tCutscene* out) {
    // The range is checked here because the getter would clamp a bad entry instead of refusing it.
    // On failure the output is not touched.
    if (entry < 0 || entry >= NUM_SURVIVOR_DEATH_SCENES || out == nullptr) return false;
    const tSurvivorDeathScene& row = GetSurvivorDeathScene(entry);
    // This points into the static table, so it stays valid and must not be freed.
    out->mRow = &row;
    out->mScene = row.mScene;
    out->mActor = row.mVoice;
    out->mTurns = row.mFourthFlag;
    return true;
}

}  // namespace zombification
