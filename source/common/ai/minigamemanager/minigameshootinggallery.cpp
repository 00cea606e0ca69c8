// The shooting gallery's rules: the stations' doors, hooks and zombies, the host's schedule of open
// stations and specials, the host-decided scores, the jam and its button sequence, and the auto shot.
#include "source/common/ai/minigamemanager/minigameshootinggallery.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/minigamemanager/minigameservices.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Runs the shooting gallery as a loop of broadcast events: the host's UpdateStations picks
// stations and sends open and close events, and the On... methods and OpenOrCloseStation apply
// such events to local state. Timers, station kinds, scoring and zombie removal are decided by the
// host alone; doors, hooks and the jam sequence run on each machine. The arena is reached through
// one installed world pointer, which may be null, so its users test it first. Setup must run
// before UpdatePlay, because it fills the stations, the special counts and the saved fire setting.
cGalleryWorld* gGalleryWorld = nullptr;

// Pi radians, a half turn, given as the heading of each zombie a station creates.
constexpr float HEADING_TO_PLAYERS = 3.14159265f;
constexpr int32_t TRACKER_VALUE = 2;
constexpr uint32_t CONTROLLER_STATE_PLAY = 1;
constexpr uint32_t CONTROLLER_STATE_SEQUENCE = 4;
constexpr float CAMERA_RETURN_BLEND = 3.0f;

void Sound(const char* name) { cAudioManager::Instance().PostEventByName(name); }

}  // namespace

void SetGalleryWorld(cGalleryWorld* world) { gGalleryWorld = world; }
cGalleryWorld* GetGalleryWorld() { return gGalleryWorld; }

// ---- Lifecycle ----

void cMiniGameShootingGallery::Reset() {
    cMiniGameInterface::Reset();
    // A default station is closed, empty and has no timer running, which is what the host's
    // schedule takes as free to open.
    for (tStation& station : mStations) station = tStation{};
    mSpecialTimer = SPECIAL_INTERVAL;
    mNumRemovals = 0;
    for (int32_t& removal : mRemovals) removal = -1;
    mJamTimer = 0.0f;
    mButtonCooldown = 0.0f;
    mExpectedButton = NO_BUTTON;
    mNextButton = NO_BUTTON;
    mCorrectPresses = 0;
    for (uint8_t& jammed : mJammed) jammed = 0;
    mAutoShotTimer = 0.0f;
    // -1 means no setting was saved, and UpdatePlay then leaves the weapon's fire setting alone.
    mSavedFireSetting = -1;
    for (int32_t& count : mRemaining) count = 0;
}

// Finds each station's objects and records which exist, so later code can skip the missing ones. A
// station lacking doors, hook or cage still takes part in the schedule.
void cMiniGameShootingGallery::Setup() {
    cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr)
        tracker->SetMinigameValue(TRACKER_VALUE);
    // Filled before the world test, so ChooseKind has its counts even without an arena. They start
    // at 0 normal, 4 jackpots, 2 jammers and 6 auto shots.
    for (int32_t kind = 0; kind < NUM_KINDS; ++kind) mRemaining[kind] = KIND_COUNTS[kind];
    cGalleryWorld* world = GetGalleryWorld();
    if (world == nullptr) {
        dbLog("[Gallery] no arena to play in\n");
        return;
    }
    cScene* scene = GetScene();
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) world->MarkPlayer(scene, player);
    if (!world->GiveLauncher(scene, LocalPlayer())) dbLog("[Gallery] no launcher to give\n");
    // Read after the launcher is given, since the value comes from the weapon the local player
    // holds at this moment. UpdatePlay puts it back when an auto shot ends.
    mSavedFireSetting = world->GetFireSetting(scene);
    int32_t placements = 0, doors = 0, hooks = 0, cages = 0;
    for (int32_t n = 0; n < NUM_STATIONS; ++n) {
        tStation& station = mStations[n];
        // Wiped before the searches, so a second Setup keeps no zombie, timer or door state from
        // an earlier one.
        station = tStation{};
        if (world->FindPlacement(scene, n, &station.mPlacement))
            ++placements;
        else
            dbLog("[Gallery] station %d has no placement\n", n);
        station.mHasDoors = world->FindDoors(scene, n);
        // The hook's position here is its rest position; PlaceHook measures from it each frame, so
        // the travel never adds up.
        station.mHasHook = world->FindHook(scene, n, &station.mHookRest);
        station.mHasCage = world->FindCage(scene, n);
        doors += station.mHasDoors ? 1 : 0;
        hooks += station.mHasHook ? 1 : 0;
        cages += station.mHasCage ? 1 : 0;
    }
    dbLog("[Gallery] set up: %d placements, %d doors, %d hooks, %d cages\n", placements, doors, hooks, cages);
}

void cMiniGameShootingGallery::StartPlay() {
    if (cGalleryWorld* world = GetGalleryWorld()) world->SetAimMode(GetScene(), true);
    mState = STATE_RUNNING;
}

void cMiniGameShootingGallery::Cleanup() {
    if (cGalleryWorld* world = GetGalleryWorld()) world->SetAimMode(GetScene(), false);
}

void cMiniGameShootingGallery::TimeUp() {
    cMiniGameInterface::TimeUp();
    // Without a running jam there is nothing to undo, and the camera and aim are left as they are.
    if (mJamTimer <= 0.0f) return;
    // A jam does not outlive the game.
    mJamTimer = 0.0f;
    mButtonCooldown = 0.0f;
    mCorrectPresses = 0;
    cGalleryWorld* world = GetGalleryWorld();
    if (world != nullptr) world->SetAimMode(GetScene(), false);
    SetSequenceCamera();
    // Only this machine's own flag is cleared, and no gun-free event is sent as EndJam would do.
    mJammed[LocalPlayer()] = 0;
    if (world != nullptr) world->ClearActionStates(GetScene());
}

// Raises the damage to 1000 and sets both reactions when the victim is a zombie. Other hits pass
// through unchanged, and the result is true in both cases.
bool cMiniGameShootingGallery::OnHit(tHitInfo& hit) {
    if (hit.mVictimZombie != nullptr) {
        hit.mDamage = 1000.0f;
        hit.mReaction = 38;
        hit.mDeathReaction = 38;
    }
    return true;
}

// ---- The frame ----

void cMiniGameShootingGallery::UpdatePlay() {
    cGalleryWorld* world = GetGalleryWorld();
    if (IsHostOrOffline()) {
        // These zombies were listed by UpdateStations in an earlier frame, so a zombie leaves the
        // arena one update after its station let go of it. The list is emptied afterwards even
        // when there is no world.
        for (int32_t n = 0; n < mNumRemovals; ++n)
            if (world != nullptr && mRemovals[n] >= 0) world->RemoveZombie(GetScene(), mRemovals[n]);
        for (int32_t& removal : mRemovals) removal = -1;
        mNumRemovals = 0;
        cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
        if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
            broadcasts->FlushPendingEvent();
    }
    UpdateStations();
    UpdateJam();
    // The saved setting is written back on every frame without an auto shot, not just once at its
    // end. The frame that brings the timer to zero only counts down; the restore comes on the next
    // one.
    if (mAutoShotTimer > 0.0f) {
        mAutoShotTimer -= GetClockStep();
    } else if (world != nullptr && mSavedFireSetting >= 0) {
        world->SetFireSetting(GetScene(), mSavedFireSetting);
    }
}

// With a limit of 60 seconds a sixth is 10, so at clock 35 the result is 2 + 35 / 10 = 5 stations.
// The division drops the remainder, so the number rises in steps.
int32_t cMiniGameShootingGallery::GetWantedStations() const {
    // A time limit below six seconds would divide by nothing: a sixth of it counts at least a second.
    int32_t sixth = static_cast<int32_t>(mTimeLimit) / 6;
    if (sixth < 1) sixth = 1;
    const int32_t seconds = mClock > 0.0f ? static_cast<int32_t>(mClock) : 0;
    return BASE_STATIONS + seconds / sixth;
}

// Uses the exact opposite of the free test in UpdateStations; a change to one must be made in the
// other, or the two counts disagree.
int32_t cMiniGameShootingGallery::CountActiveStations() const {
    int32_t active = 0;
    for (const tStation& station : mStations)
        if (station.mZombie >= 0 || station.mDoorState != DOORS_CLOSED || station.mCloseTimer > 0.0f) ++active;
    return active;
}

// Moves doors and hooks on every machine, then runs the schedule on the host only. Doors go first,
// so a station whose doors have just shut is seen as closed in the same frame.
void cMiniGameShootingGallery::UpdateStations() {
    const float dt = GetClockStep();
    mSpecialTimer -= dt;
    for (int32_t n = 0; n < NUM_STATIONS; ++n) {
        UpdateDoors(n);
        PlaceHook(n);
    }
    cGalleryWorld* world = GetGalleryWorld();
    cScene* scene = GetScene();
    if (!IsHostOrOffline()) {
        // A client lets go of the zombies behind closed doors; the host removes them.
        for (tStation& station : mStations) {
            if (station.mZombie < 0 || station.mDoorState != DOORS_CLOSED) continue;
            if (world != nullptr) world->ClearZombieFlag(scene, station.mZombie);
            station.mZombie = -1;
        }
        return;
    }
    int32_t active = 0;
    int32_t free[NUM_STATIONS];
    int32_t numFree = 0;
    for (int32_t n = 0; n < NUM_STATIONS; ++n) {
        tStation& station = mStations[n];
        // A station waiting for its opening counts as active, so a late delivery never opens it twice.
        if (station.mZombie < 0 && station.mDoorState == DOORS_CLOSED && station.mCloseTimer <= 0.0f) {
            free[numFree++] = n;
            continue;
        }
        // Stations handled below still count as active for this frame, even if their zombie is let
        // go now; they become free on the next one.
        ++active;
        // The timer is tested before the closed doors. Between Spawn and the arrival of its open
        // event the doors are still closed, and only the running timer marks the station as taken.
        if (station.mCloseTimer > 0.0f) {
            station.mCloseTimer -= dt;
            if (station.mCloseTimer <= 0.0f) {
                // Zero stops the countdown, so the close event is sent once. The doors start to
                // move when OpenOrCloseStation handles it.
                station.mCloseTimer = 0.0f;
                Send(EVENT_CLOSE, n, 0);
            }
        } else if (station.mDoorState == DOORS_CLOSED && station.mZombie >= 0) {
            const int32_t zombie = station.mZombie;
            if (world != nullptr) world->ActOnZombieProp(scene, zombie);
            bool listed = false;
            for (int32_t r = 0; r < mNumRemovals; ++r) listed = listed || mRemovals[r] == zombie;
            // The zombie is listed once at most, and the list never grows past its 16 entries.
            if (!listed && mNumRemovals < NUM_STATIONS) mRemovals[mNumRemovals++] = zombie;
            if (world != nullptr) world->ClearZombieFlag(scene, zombie);
            station.mZombie = -1;
        }
    }
    // At the time limit no more stations open, but the code above has already run, so open ones
    // still count down and close.
    if (mClock >= mTimeLimit) return;
    for (int32_t i = 0; i < numFree; ++i) {
        // The free stations are mixed so that openings do not follow station order. With none free
        // the loop does not run, so there is no modulo by zero.
        const int32_t j = static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(numFree));
        const int32_t swap = free[i];
        free[i] = free[j];
        free[j] = swap;
    }
    const int32_t wanted = GetWantedStations();
    // Opens just enough to reach the target: with 3 active, 5 wanted and 13 free, the first two of
    // the mixed list open. The active count is raised here because the doors themselves have not
    // moved yet.
    for (int32_t i = 0; i < numFree && active < wanted; ++i, ++active) Spawn(free[i]);
}

// Only moving doors need work; open and closed are resting states that wait for the next event.
void cMiniGameShootingGallery::UpdateDoors(int32_t n) {
    tStation& station = mStations[n];
    if (station.mDoorState != DOORS_OPENING && station.mDoorState != DOORS_CLOSING) return;
    cGalleryWorld* world = GetGalleryWorld();
    // Without doors a station opens and closes at once.
    const bool atEnd = !station.mHasDoors || world == nullptr || world->DoorsAtEnd(GetScene(), n);
    if (!atEnd) return;
    if (station.mDoorState == DOORS_OPENING) {
        station.mDoorState = DOORS_OPEN;
        return;
    }
    station.mDoorState = DOORS_CLOSED;
    // The special look stays on the cage until the doors are fully shut, so it does not vanish
    // while the station can still be seen.
    if (station.mCageSpecial) {
        station.mCageSpecial = false;
        if (world != nullptr && station.mHasCage) world->SetCageSpecial(GetScene(), n, false);
    }
}

// Slides the hook with the door animation and carries the zombie along. Half-open doors give
// progress 0.5, so z moves by -0.6 from rest, and the zombie hangs 2.0 below the hook. A station
// without a hook does not move its zombie here.
void cMiniGameShootingGallery::PlaceHook(int32_t n) {
    tStation& station = mStations[n];
    cGalleryWorld* world = GetGalleryWorld();
    if (!station.mHasHook || world == nullptr) return;
    float progress = 0.0f;
    switch (station.mDoorState) {
        case DOORS_OPEN: progress = 1.0f; break;
        case DOORS_OPENING:
        case DOORS_CLOSING:
            // Closing plays the doors backwards, so their time runs back down to 0.
            progress = station.mHasDoors ? world->DoorProgress(GetScene(), n) : 1.0f;
            break;
        default: break;
    }
    COORD3 hook = station.mHookRest;
    hook.z += HOOK_TRAVEL * progress;
    world->PlaceHook(GetScene(), n, hook);
    if (station.mZombie < 0) return;
    COORD3 hang = hook;
    hang.y -= HANG_BELOW_HOOK;
    world->HangZombie(GetScene(), station.mZombie, hang);
}

// Normal unless the special timer has run out, so at most one special is chosen per 10 seconds.
// Each call uses up a count and may restart the timer, so it must be called once per opening.
int32_t cMiniGameShootingGallery::ChooseKind() {
    int32_t kind = KIND_NORMAL;
    if (mSpecialTimer <= 0.0f) {
        mSpecialTimer = SPECIAL_INTERVAL;
        if (mRemaining[KIND_NORMAL] <= 0) {
            int32_t left[NUM_KINDS];
            int32_t numLeft = 0;
            for (int32_t k = 0; k < NUM_KINDS; ++k)
                if (mRemaining[k] > 0) left[numLeft++] = k;
            // Draws evenly among the kinds that still have a count, not by how many are left: 1
            // jackpot and 6 auto shots are equally likely. When all are used up, auto shots
            // continue without limit.
            kind = numLeft > 0 ? left[Rand(0) % static_cast<uint32_t>(numLeft)] : KIND_AUTO_SHOT;
        }
        // The last specials are auto shots.
        if (mTimeLimit - mClock < LAST_SPECIALS_SECONDS) kind = KIND_AUTO_SHOT;
    }
    // Normal starts at 0 and goes negative with use, which keeps the test above true and normal
    // out of the draw.
    --mRemaining[kind];
    return kind;
}

// Only the host's own record gets the kind. The event says no more than normal or special, so the
// exact kind is announced when the zombie is shot.
void cMiniGameShootingGallery::Spawn(int32_t n) {
    const int32_t kind = ChooseKind();
    const int32_t bodyType = PickZombieBodyType();
    tStation& station = mStations[n];
    // Set before the event is sent, which reserves the station at once. The 5 seconds therefore
    // include the time the doors take to open.
    station.mCloseTimer = OPEN_SECONDS;
    station.mKind = kind;
    Send(kind == KIND_NORMAL ? EVENT_OPEN : EVENT_OPEN_SPECIAL, n, bodyType);
}

// ---- The operations every machine runs from the events ----

void cMiniGameShootingGallery::OpenOrCloseStation(int32_t n, bool close, int32_t bodyType, bool special) {
    if (n < 0 || n >= NUM_STATIONS) return;
    tStation& station = mStations[n];
    cGalleryWorld* world = GetGalleryWorld();
    cScene* scene = GetScene();
    if (close) {
        station.mDoorState = DOORS_CLOSING;
        Sound("MgBallBustersDoorClose");
    } else {
        station.mDoorState = DOORS_OPENING;
        // A zombie already held is kept, so a repeated open does not create a second one. If none
        // can be made, the index stays -1 and the station opens empty.
        if (station.mZombie < 0 && world != nullptr)
            station.mZombie = world->CreateZombie(scene, bodyType, station.mPlacement, HEADING_TO_PLAYERS);
        Sound("MgBallBustersDoorOpen");
        if (special) {
            station.mCageSpecial = true;
            if (world != nullptr && station.mHasCage) world->SetCageSpecial(scene, n, true);
            // The mark travels to every machine with the host's attach event.
            if (world != nullptr && station.mZombie >= 0 && IsHostOrOffline()) world->MarkSpecialZombie(scene, station.mZombie);
        }
        dbLog("[Gallery] station %d opens%s, zombie %d\n", n, special ? " as special" : "", station.mZombie);
    }
    if (world != nullptr && station.mHasDoors) world->PlayDoors(scene, n, !close);
}

// Only the scorer's own machine posts the jackpot event to the AV manager, while sounds play
// wherever this runs. Each audio variable is set before the sound that follows it, so keep these
// pairs in order.
void cMiniGameShootingGallery::OnJackpot(int32_t scorer) {
    if (scorer < 0 || scorer >= NUM_PLAYERS) return;
    if (scorer == LocalPlayer()) {
        cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
        if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(cAVManager::AV_EVENT_MINIGAME_JACKPOT);
    }
    if (cMiniGameServices* services = GetServices()) services->SetAudioVariable("minigamePlayer", scorer);
    Sound("MgBallBustersJackpot");
    if (cMiniGameServices* services = GetServices()) services->SetAudioVariable("Type", 1);
    Sound("CrowdYeah");
    dbLog("[Gallery] jackpot for player %d\n", scorer);
}

void cMiniGameShootingGallery::OnAutoShot(int32_t scorer) {
    if (scorer < 0 || scorer >= NUM_PLAYERS) return;
    if (scorer == LocalPlayer()) {
        // A second auto shot starts the 5 seconds again rather than adding to them.
        mAutoShotTimer = AUTO_SHOT_SECONDS;
        if (cGalleryWorld* world = GetGalleryWorld()) world->SetFireSetting(GetScene(), AUTO_FIRE);
    }
    if (cMiniGameServices* services = GetServices()) services->SetAudioVariable("minigamePlayer", scorer);
    Sound("MinigameBBAutoShot");
    if (cMiniGameServices* services = GetServices()) services->SetAudioVariable("Type", 2);
    Sound("CrowdYeah");
    dbLog("[Gallery] auto shot for player %d\n", scorer);
}

// Flags all players but the scorer, then starts the button sequence if the local player is among
// them. Flags of the other players are only recorded here; their own machines run their sequences.
void cMiniGameShootingGallery::OnJamGuns(int32_t scorer) {
    if (scorer < 0 || scorer >= NUM_PLAYERS) return;
    if (cMiniGameServices* services = GetServices()) services->SetAudioVariable("minigamePlayer", scorer);
    Sound("MinigameBBJamGuns");
    if (cMiniGameServices* services = GetServices()) services->SetAudioVariable("Type", 2);
    Sound("CrowdOh");
    for (int32_t player = 0; player < NUM_PLAYERS; ++player)
        if (player != scorer) mJammed[player] = 1;
    dbLog("[Gallery] player %d jams the other guns\n", scorer);
    if (scorer == LocalPlayer()) return;
    mJamTimer = JAM_SECONDS;
    // Starts the sequence from zero, so a jam that arrives during another discards the presses
    // made so far.
    mButtonCooldown = 0.0f;
    mCorrectPresses = 0;
    mExpectedButton = static_cast<int32_t>(Rand(0) % 4u);
    mNextButton = DrawButtonOtherThan(mExpectedButton);
    cController::SetState(CONTROLLER_STATE_SEQUENCE);
    cGalleryWorld* world = GetGalleryWorld();
    if (world != nullptr) world->SetAimMode(GetScene(), false);
    SetSequenceCamera();
    if (world != nullptr) world->PlayJammedAnimation(GetScene());
}

// Ends the flag that OnJamGuns set. The action states belong to the local player, so they are
// cleared only when the freed gun is his.
void cMiniGameShootingGallery::OnGunFree(int32_t player) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    mJammed[player] = 0;
    if (player != LocalPlayer()) return;
    if (cGalleryWorld* world = GetGalleryWorld()) world->ClearActionStates(GetScene());
}

// ---- The jam ----

void cMiniGameShootingGallery::UpdateJam() {
    if (mJamTimer <= 0.0f) return;
    if (mButtonCooldown > 0.0f) {
        mButtonCooldown -= GetClockStep();
        // The jam timer stands still during this wait, so each wrong press lengthens the jam: two
        // of them turn 5 seconds into about 7.
        return;
    }
    cGalleryWorld* world = GetGalleryWorld();
    if (!mPaused && world != nullptr) {
        int32_t pressed = NO_BUTTON, count = 0;
        world->ReadButtons(GetScene(), &pressed, &count);
        if (count == 1 && pressed == mExpectedButton) {
            ++mCorrectPresses;
            Sound("MgCorrectButton");
            if (mCorrectPresses >= JAM_PRESSES) {
                // Falls through to the check at the end of the method, which then calls EndJam in
                // this same frame.
                mJamTimer = 0.0f;
            } else {
                // The next button is shown before it becomes the expected one, and a new one is
                // drawn behind it. Expecting 2 with 0 next, a press of 2 shows 0, expects 0 and
                // draws from 1, 2 and 3.
                world->ShowNextButton(mNextButton);
                mExpectedButton = mNextButton;
                mNextButton = DrawButtonOtherThan(mExpectedButton);
            }
        } else if (count > 0) {
            // A wrong button, or more than one at once.
            Sound("MgIncorrectButton");
            // Correct presses are kept after a mistake; the cost is the wait alone.
            mButtonCooldown = WRONG_BUTTON_COOLDOWN;
        }
    }
    mJamTimer -= GetClockStep();
    if (mJamTimer <= 0.0f) EndJam();
}

// Gives back control, camera and aim on this machine, whether the buttons or the clock ended the
// jam.
void cMiniGameShootingGallery::EndJam() {
    mJamTimer = 0.0f;
    mButtonCooldown = 0.0f;
    mCorrectPresses = 0;
    cController::SetState(CONTROLLER_STATE_PLAY);
    cScene* scene = GetScene();
    if (cCameraDirector* camera = scene != nullptr ? scene->GetCameraDirector() : nullptr) {
        camera->SetReturnBlend(CAMERA_RETURN_BLEND);
        camera->SetMode(camera->GetPreviousMode());
    }
    if (cGalleryWorld* world = GetGalleryWorld()) world->SetAimMode(scene, true);
    // The jammed flag is not touched here. It falls in OnGunFree when the event is handled, so
    // that the other machines can clear their copy as well.
    Send(EVENT_GUN_FREE, LocalPlayer(), 0);
    Sound("HudBallBusterSequenceSuccess");
    dbLog("[Gallery] player %d's gun is free\n", LocalPlayer());
}

void cMiniGameShootingGallery::SetSequenceCamera() {
    cScene* scene = GetScene();
    if (cCameraDirector* camera = scene != nullptr ? scene->GetCameraDirector() : nullptr)
        camera->SetMode(cCameraDirector::MODE_PLAYER_SPECIAL);
}

// Draws again until the button differs, so the same button is never asked for twice in a row.
int32_t cMiniGameShootingGallery::DrawButtonOtherThan(int32_t button) const {
    int32_t next = static_cast<int32_t>(Rand(0) % 4u);
    while (next == button) next = static_cast<int32_t>(Rand(0) % 4u);
    return next;
}

// ---- Hits ----

void cMiniGameShootingGallery::OnZombieTakingDamage(const cZombieTakingDamageBroadcastEvent& event) {
    if (!IsHostOrOffline() || !IsPlaying()) return;
    cGalleryWorld* world = GetGalleryWorld();
    cScene* scene = GetScene();
    if (world == nullptr || !world->PropExists(scene, event.mPropID)) return;
    const cZombieTakingDamageBroadcastEvent::tPacked packed = event.Unpack();
    const int32_t shooter = packed.mAttackerIndex;
    // The shooter's 13 bits may name anyone; only the four players score.
    if (shooter < 0 || shooter >= NUM_PLAYERS) {
        dbLog("[Gallery] a hit by %d scores nothing\n", shooter);
        return;
    }
    const int32_t n = StationOfZombie(packed.mZombieIndex);
    // A zombie held by no station, for example one already shot, scores nothing.
    if (n < 0) return;
    tStation& station = mStations[n];
    // A station keeps NO_KIND, which is 4, until Spawn gives it a kind. That would read past the
    // end of the four-entry points table, so it counts as normal.
    const int32_t kind = station.mKind >= 0 && station.mKind < NUM_KINDS ? station.mKind : KIND_NORMAL;
    if (kind == KIND_JACKPOT) Send(EVENT_JACKPOT, shooter, 0);
    if (kind == KIND_JAMMER) Send(EVENT_JAM, shooter, 0);
    if (kind == KIND_AUTO_SHOT) Send(EVENT_AUTO_SHOT, shooter, 0);
    // The host decides the gallery's scores: they do not pass AddPoints.
    const int32_t points = KIND_POINTS[kind];
    cMinigamePointsChangeBroadcastEvent change;
    // Carries both the new total and the gain: a player with 800 who hits a jackpot sends 2800 and
    // 2000.
    change.Set(shooter, GetScore(shooter) + points, points);
    BroadcastMiniGameEvent(scene, change, BROADCAST_NORMAL, __FILE__, __LINE__);
    dbLog("[Gallery] player %d shoots station %d: %d points\n", shooter, n, points);
    // A hit station closes 1 second later. A timer already at zero stays there, since its close
    // event has been sent and restarting it would send another.
    if (station.mCloseTimer > 0.0f) station.mCloseTimer = SHOT_CLOSE_SECONDS;
    world->PopZombieProp(scene, station.mZombie, shooter);
    world->ClearZombieFlag(scene, station.mZombie);
    // Must come after the two calls above, which still need the index. From here on further damage
    // to this zombie finds no station, and the removal list in UpdateStations passes it by.
    station.mZombie = -1;
}

// Only doors that are closing or closed do harm; a zombie touching them while they open or stand
// open is left whole.
void cMiniGameShootingGallery::OnZombieTouchedProp(tAIWord zombie, tAIWord prop, tAIWord, tAIWord) {
    cGalleryWorld* world = GetGalleryWorld();
    if (world == nullptr) return;
    const int32_t n = world->StationOfDoor(GetScene(), prop);
    if (n < 0 || n >= NUM_STATIONS) return;
    const int32_t state = mStations[n].mDoorState;
    if (state == DOORS_CLOSING || state == DOORS_CLOSED) world->ExplodeLimbs(GetScene(), zombie);
}

// Either object may be the projectile, so both sides are tried. A spent projectile is only logged,
// which keeps it from being reported as a hit again.
void cMiniGameShootingGallery::OnObjectsCollided(tAIWord object, tAIWord other, tAIWord) {
    cGalleryWorld* world = GetGalleryWorld();
    if (world == nullptr) return;
    const tAIWord sides[2] = {object, other};
    for (int32_t side = 0; side < 2; ++side) {
        cGalleryWorld::tProjectile projectile;
        if (!world->IsLocalProjectile(GetScene(), sides[side], &projectile)) continue;
        if (projectile.mSpent) {
            dbLog(">> ObjectsCollided(%d)(%5.3f): %d (%08x) - %s\n", side + 1, mClock, projectile.mInstanceId,
                  projectile.mNameHash, projectile.mName);
            continue;
        }
        world->SendProjectileHit(GetScene(), sides[side]);
    }
}

// ---- Helpers ----

void cMiniGameShootingGallery::Send(int32_t kind, int32_t index, int32_t bodyType) {
    cShootingGalleryBroadcastEvent event;
    event.mEventType = kind;
    event.mIDX = index;
    event.mZombieBodyType = bodyType;
    BroadcastMiniGameEvent(GetScene(), event, BROADCAST_NORMAL, __FILE__, __LINE__);
}

int32_t cMiniGameShootingGallery::StationOfZombie(int32_t zombie) const {
    // Empty stations hold -1, so without this test an index of -1 would match the first empty one.
    if (zombie < 0) return -1;
    for (int32_t n = 0; n < NUM_STATIONS; ++n)
        if (mStations[n].mZombie == zombie) return n;
    return -1;
}

// Falls back to player 0 without a scene or with an index out of range, so the result can be used
// directly as an index into the jammed flags.
int32_t cMiniGameShootingGallery::LocalPlayer() const {
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0;
    return local >= 0 && local < NUM_PLAYERS ? local : 0;
}
