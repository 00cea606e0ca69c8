// The giant dice watch: finding the dice and areas, each die's states, the rest test, the faces and
// the one-time award.
#include "source/common/ai/prestigepointsmanager/giantdicethrownforpp.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/assets/levelnames.h"

namespace {

// The number is the die's index plus one: die 0 is giantdie_1 and die 1 is giantdie_2.
constexpr const char* DIE_NAME_FORMAT = "giantdie_%d";
constexpr const char* THROW_AREA = "GiantDiceThrowArea";
constexpr const char* PLAY_AREA = "GiantDiceValidPlayArea";

// Each local axis's face when it points up and when it points down.
struct tAxisFaces {
    int32_t mUp;
    int32_t mDown;
};
// The rows follow the local x, y and z axes, the order in which ReadFace indexes them. Opposite
// faces add up to seven, 3 + 4, 6 + 1 and 5 + 2, as on an ordinary die.
constexpr tAxisFaces AXIS_FACES[3] = {{3, 4}, {6, 1}, {5, 2}};

}  // namespace

void cGiantDiceThrownForPP::Reset() {
    for (int32_t die = 0; die < DIE_COUNT; ++die) {
        mDice[die] = nullptr;
        mFaces[die] = 0;
    }
    ResetStates();
    mThrowArea = mPlayArea = nullptr;
    mInitialised = mDieDestroyed = mAwarded = false;
}

// Leaves mFaces alone, so the debug page still shows the last numbers after a throw has been
// judged.
void cGiantDiceThrownForPP::ResetStates() {
    for (int32_t die = 0; die < DIE_COUNT; ++die) {
        mStates[die] = STATE_NONE;
        mSettle[die] = SETTLE_CHECKS;
    }
}

cDynamicProp* cGiantDiceThrownForPP::GetDie(int32_t die) const {
    if (!Valid(die)) {
        dbAssert(die >= 0 && die < DIE_COUNT && "invalid die index");
        return nullptr;
    }
    return mDice[die];
}

bool cGiantDiceThrownForPP::IsDie(const cProp* prop) const {
    if (prop == nullptr) return false;
    for (const cDynamicProp* die : mDice)
        if (die != nullptr && static_cast<const void*>(die) == static_cast<const void*>(prop)) return true;
    return false;
}

void cGiantDiceThrownForPP::OnPropDestroyed(const cProp* prop) {
    for (cDynamicProp*& die : mDice) {
        if (die == nullptr || static_cast<const void*>(die) != static_cast<const void*>(prop)) continue;
        die = nullptr;
        mDieDestroyed = true;
        dbLog("[PRESTIGE] A giant die is destroyed: the dice feat ends\n");
    }
}

void cGiantDiceThrownForPP::OnDieDisturbed(const cProp* prop) {
    if (IsDie(prop)) ResetStates();
}

void cGiantDiceThrownForPP::OnDiceDisturbedPair(const cProp* first, const cProp* second) {
    // Two dice knocking together give true on both sides and keep their states, as does a pair
    // without a die; a die against another object restarts both.
    if (IsDie(first) != IsDie(second)) ResetStates();
}

// The order of the axes cannot change the answer: on a unit vector two components cannot both
// reach 0.9, since 0.81 + 0.81 exceeds 1. With up = {0.05, -0.98, 0.1} the x axis fails both tests
// and y lies below -0.9, so the face is 1.
int32_t cGiantDiceThrownForPP::ReadFace(const float up[3]) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        if (up[axis] >= FACE_UP) return AXIS_FACES[axis].mUp;
        if (up[axis] <= -FACE_UP) return AXIS_FACES[axis].mDown;
    }
    return 0;
}

const char* cGiantDiceThrownForPP::GetStateName(int32_t state) {
    switch (state) {
        case STATE_PICKED_UP: return "picked up";
        case STATE_THROWN: return "thrown";
        case STATE_TUMBLING: return "tumbling";
        case STATE_STOPPED: return "stopped";
        // STATE_NONE ends here too, so the debug page shows an untouched die as invalid.
        default: return "invalid";
    }
}

// Runs on each Update until it succeeds and keeps what it has already found, so props that appear
// at different times are gathered over several frames. Outside the two listed levels it returns
// before searching.
bool cGiantDiceThrownForPP::Initialise() {
    const int32_t level = mWorld->GetCurrentLevel();
    if (level != LEVEL_CROWN_POINT && level != LEVEL_X_CROWN_POINT) return false;
    for (int32_t die = 0; die < DIE_COUNT; ++die) {
        if (mDice[die] != nullptr) continue;
        char name[32];
        std::snprintf(name, sizeof(name), DIE_NAME_FORMAT, die + 1);
        mDice[die] = mWorld->FindDie(name);
    }
    if (mThrowArea == nullptr) mThrowArea = mWorld->FindVolume(THROW_AREA);
    if (mPlayArea == nullptr) mPlayArea = mWorld->FindVolume(PLAY_AREA);
    mInitialised = mDice[0] != nullptr && mDice[1] != nullptr && mThrowArea != nullptr && mPlayArea != nullptr &&
                   mWorld->HasLocalPlayer();
    return mInitialised;
}

// Needs SETTLE_CHECKS quiet readings in a row: the counter goes 4, 3, 2, 1, 0 and the fourth
// reading returns true. One fast reading or a missing body starts the count again, so a brief
// pause in mid-tumble does not pass for rest.
bool cGiantDiceThrownForPP::AtRest(int32_t die) {
    float linear = 0.0f, angular = 0.0f;
    if (!mWorld->GetSpeeds(mDice[die], &linear, &angular) || !(linear < REST_LINEAR_SQ) ||
        !(angular < REST_ANGULAR_SQ)) {
        mSettle[die] = SETTLE_CHECKS;
        return false;
    }
    if (mSettle[die] > 0) --mSettle[die];
    return mSettle[die] == 0;
}

int32_t cGiantDiceThrownForPP::Read(int32_t die) {
    float up[3] = {};
    mFaces[die] = mDice[die] != nullptr && mWorld->GetUpComponents(mDice[die], up) ? ReadFace(up) : 0;
    return mFaces[die];
}

// Moves one die along its states; the caller passes only a die that is present. Being held
// overrides whatever state it was in, and nothing else leads out of STATE_NONE, so dice that are
// merely pushed are not watched.
bool cGiantDiceThrownForPP::Step(int32_t die) {
    const cDynamicProp* prop = mDice[die];
    if (mWorld->IsHeld(prop)) {
        mStates[die] = STATE_PICKED_UP;
        return true;
    }
    const bool flying = mWorld->IsInFlight(prop);
    switch (mStates[die]) {
        case STATE_PICKED_UP:
            if (flying) {
                mStates[die] = STATE_THROWN;
                return true;
            }
            // Neither held nor in flight means the die was put down rather than thrown, so both
            // dice start over.
            ResetStates();
            return false;
        case STATE_THROWN:
            if (flying) return false;
            mStates[die] = STATE_TUMBLING;
            return true;
        case STATE_TUMBLING:
        case STATE_STOPPED:
            // A stopped die is tested again on each step, so one that is knocked while the other
            // still rolls goes back to tumbling.
            if (AtRest(die)) {
                mStates[die] = STATE_STOPPED;
                Read(die);
            } else {
                mStates[die] = STATE_TUMBLING;
            }
            return false;
        default: return false;
    }
}

void cGiantDiceThrownForPP::Update() {
    if (mWorld == nullptr) mWorld = sDefaultWorld;
    if (mWorld == nullptr || mAwarded || mDieDestroyed) return;
    if (!mInitialised && !Initialise()) return;
    for (int32_t die = 0; die < DIE_COUNT; ++die)
        if (mDice[die] != nullptr && Step(die)) return;
    bool any = false, settled = true;
    // A die in STATE_NONE counts as settled, so one thrown die is judged together with the other
    // lying untouched.
    for (int32_t state : mStates) {
        any = any || state != STATE_NONE;
        settled = settled && (state == STATE_NONE || state == STATE_STOPPED);
    }
    if (!any || !settled) return;
    for (const cDynamicProp* die : mDice)
        if (die == nullptr || !mWorld->IsInside(mPlayArea, die)) {
            ResetStates();
            return;
        }
    // A die on its edge reads 0, and 0 plus at most 6 cannot reach the winning 7.
    const int32_t sum = Read(0) + Read(1);
    dbLog("[PRESTIGE] The giant dice show %d and %d\n", mFaces[0], mFaces[1]);
    if (sum == WINNING_SUM) {
        mWorld->AwardGiantDice();
        mAwarded = true;
    }
    ResetStates();
}

void cGiantDiceThrownForPP::FormatDebugPage(char* out, int32_t size) const {
    if (out == nullptr || size <= 0) return;
    if (!mInitialised) {
        std::snprintf(out, size, "Waiting to initialize all cGiantDiceThrownForPP variables...");
    } else if (mDieDestroyed) {
        std::snprintf(out, size, "One or more giant dice props have been destroyed.");
    } else if (mAwarded) {
        std::snprintf(out, size, "PP already been awarded.");
    } else {
        bool onTable = mWorld != nullptr;
        for (const cDynamicProp* die : mDice) onTable = onTable && die != nullptr && mWorld->IsInside(mPlayArea, die);
        std::snprintf(out, size, "Die 1 State: %s\nDie 2 State: %s\n%s\n%s\nPrev numbers thrown: %d %d",
                      GetStateName(mStates[0]), GetStateName(mStates[1]),
                      onTable ? "Dice are on the table [success]" : "Dice are NOT on the table [failure]", "", mFaces[0],
                      mFaces[1]);
    }
}
