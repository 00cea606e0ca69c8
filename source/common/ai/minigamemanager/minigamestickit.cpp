// Stick-it's rules: the warehouse's zombies and the lifting cage, the colour and the points of a stuck
// prop with its tri-colour and combo-breaker bonuses, and the hits that do no damage while play runs.
#include "source/common/ai/minigamemanager/minigamestickit.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Runs a round of stick-it on top of cMiniGameInterface. Setup fills the arena and looks for the
// cage, StartPlay begins the lift and UpdatePlay raises the cage until it is up.
// OnPropStuckToZombie judges a prop that sticks by the throwers found at three attachment points
// of the zombie, so no record of earlier props is kept here. Whatever touches the arena goes
// through the one world pointer below, and the methods check it for null before use.
cStickItWorld* gStickItWorld = nullptr;

constexpr const char* WAREHOUSE = "stickit_warehouse";

}  // namespace

// Keeps the bare pointer and takes no ownership, so whoever installs a world has to keep it alive
// until it is replaced or set to null.
void SetStickItWorld(cStickItWorld* world) { gStickItWorld = world; }
cStickItWorld* GetStickItWorld() { return gStickItWorld; }

int32_t cMiniGameStickIt::PickZombieBodyType() { return PickTwoBodyType(); }

int32_t cMiniGameStickIt::GetActorColour(const cGameActor* actor, int32_t) const {
    cStickItWorld* world = GetStickItWorld();
    const int32_t player = world != nullptr ? world->PlayerOf(actor) : -1;
    // An actor that is no player, or any actor while no world is installed, gets the colour of
    // player 0's display slot.
    return GetColourIndex(GetDisplaySlot(player >= 0 ? player : 0));
}

// ---- Lifecycle ----

void cMiniGameStickIt::Reset() {
    cMiniGameInterface::Reset();
    mCageLifting = 0;
    mHasCage = false;
    mCageRise = 0.0f;
    mLastStick = STICK_NONE;
}

void cMiniGameStickIt::Setup() {
    cStickItWorld* world = GetStickItWorld();
    cScene* scene = GetScene();
    if (world != nullptr) world->CreateZombies(scene, WAREHOUSE, POPULATION);
    cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr) tracker->SetMinigameValue(TRACKER_VALUE);
    // mCagePosition may be used only while mHasCage is true; without a world the search is not
    // even made.
    mHasCage = world != nullptr && world->FindCage(scene, &mCagePosition);
    mCageRise = 0.0f;
    dbLog("[StickIt] set up: cage %s\n", mHasCage ? "found" : "missing");
}

void cMiniGameStickIt::StartPlay() {
    mState = STATE_RUNNING;
    // Set even without a cage: the rise is then still counted, but UpdatePlay moves nothing.
    mCageLifting = 1;
    // The sound plays twelve above the cage, where it ends up.
    if (mHasCage) cAudioManager::Instance().PostEventByName("MinigameHattrickLiftCage");
    dbLog("[StickIt] the cage lifts\n");
}

void cMiniGameStickIt::UpdatePlay() {
    if (!mCageLifting) return;
    // At 2 for each unit of clock time the full 12 takes 6 units, however long the frames are.
    mCageRise += CAGE_SPEED * GetClockStep();
    if (mCageRise >= CAGE_HEIGHT) {
        // The last step may overshoot, so the rise is cut to 12. The frame still goes on to place
        // the cage, which therefore ends at exactly that height.
        mCageRise = CAGE_HEIGHT;
        mCageLifting = 0;
        dbLog("[StickIt] the cage is up\n");
    }
    cStickItWorld* world = GetStickItWorld();
    if (world == nullptr || !mHasCage) return;
    // The rise is added to a copy, because mCagePosition has to stay the resting place that each
    // frame counts from.
    COORD3 at = mCagePosition;
    at.y += mCageRise;
    world->PlaceCage(GetScene(), at);
}

bool cMiniGameStickIt::OnHit(tHitInfo& hit) {
    if (mState == STATE_RUNNING) hit.mDamage = 0.0f;
    return false;
}

void cMiniGameStickIt::OnZombieCreated(cZombieInfo* zombie) {
    cStickItWorld* world = GetStickItWorld();
    if (world != nullptr && zombie != nullptr && world->IsStickItZombie(GetScene(), zombie)) ++mStickItZombies;
}

// ---- A stuck prop ----

void cMiniGameStickIt::OnPropStuckToZombie(cGameActor* thrower, cProp* prop, cZombieInfo* zombie) {
    cStickItWorld* world = GetStickItWorld();
    cScene* scene = GetScene();
    // Cleared before the checks, so that a prop turned away below leaves STICK_NONE and not the
    // result of the one before.
    mLastStick = STICK_NONE;
    if (world == nullptr || prop == nullptr || zombie == nullptr) return;
    // A thrower that is no player (an NPC's throw) has no colour and scores nothing.
    const int32_t player = world->PlayerOf(thrower);
    if (player < 0 || player >= NUM_PLAYERS) return;
    const int32_t slot = GetDisplaySlot(player);
    world->ShowTextureSet(prop, GetColourIndex(slot));

    // Counts the thrower's other props and looks for two by one other player. The new prop is left
    // out of each lookup, so own == 2 makes it the thrower's third. Points holding thrower,
    // nobody, thrower give own = 2; points holding nobody, B, B set breaker.
    int32_t own = 0;
    bool breaker = false;
    const cGameActor* other = nullptr;
    if (const cGameActor* first = world->ThrowerAt(scene, zombie, POINT_FIRST, prop)) {
        if (first == thrower)
            own = 1;
        else
            other = first;
    }
    if (const cGameActor* second = world->ThrowerAt(scene, zombie, POINT_SECOND, prop)) {
        if (second == thrower)
            ++own;
        else if (second == other)
            breaker = true;
        else
            other = second;
    }
    // A new name here need not be remembered, as no later point is left to compare it with.
    if (const cGameActor* third = world->ThrowerAt(scene, zombie, POINT_THIRD, prop)) {
        if (third == thrower)
            ++own;
        else if (third == other)
            breaker = true;
    }

    const bool local = world->IsLocal(scene, thrower);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    cAudioManager& audio = cAudioManager::Instance();
    int32_t points = POINTS_STICK;
    mLastStick = STICK_PLAIN;
    // Two own props leave a single point for anyone else, so this and breaker cannot both hold.
    if (own == 2) {
        points = POINTS_TRI_COLOUR;
        mLastStick = STICK_TRI_COLOUR;
        if (local && av != nullptr) av->PostEvent(CUE_TRI_COLOUR);
        audio.PostAudioEvent("MinigameTriColor", "minigamePlayer", slot);
        audio.PostAudioEvent("CrowdYeah", "Type", 2);
    } else if (breaker) {
        points = POINTS_COMBO_BREAKER;
        mLastStick = STICK_COMBO_BREAKER;
        if (local && av != nullptr) av->PostEvent(CUE_COMBO_BREAKER);
        audio.PostAudioEvent("MinigameZomedyComboBreaker", "minigamePlayer", slot);
        audio.PostAudioEvent("CrowdYeah", "Type", 1);
    }
    dbLog("[StickIt] player %d's prop stuck for %d points\n", player, points);
    // AddPoints is given the new total and then the gain: a score of 1000 and a plain stick give
    // 1400 and 400.
    if (local) AddPoints(player, GetScore(player) + points, points);
}
