// The hat trick's rules: the cage, the local player's tags and the hat removers' entries, the button
// press and its timed kill sequence with its points, the button camera and the dispensers.
#include "source/common/ai/minigamemanager/minigamehattrick.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigameservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Props stuck to zombies' heads become entries in mTags, and a button press turns that list into a
// timed run of activations. OnPropStuckToZombie fills the list, the detach, hit and kill handlers
// shrink it, and OnButtonPressed fixes the points and the pace from its count before UpdatePlay
// steps through it frame by frame. The list stays packed from the front, because UpdateSequence
// reads an empty entry as its end. Work in the arena goes through the installed cHatTrickWorld,
// which may be null, so it is tested before use.
cHatTrickWorld* gHatTrickWorld = nullptr;

constexpr const char* WAREHOUSE = "Headache_warehouse";
constexpr int32_t TRACKER_VALUE = 4;
constexpr int32_t INTERVAL_STREAM = 3;
constexpr int32_t CAMERA_MODE_HAT_TRICK = 18;
constexpr uint32_t CONTROLLER_STATE_PLAY = 1;
constexpr uint32_t CONTROLLER_STATE_SEQUENCE = 4;
constexpr uint32_t CONTROLLER_STATE_TIME_UP = 64;
// The clearing in cMiniGameInterface sends its hits with this same type, so OnHit leaves their
// damage alone.
constexpr int32_t HIT_TYPE_NO_DAMAGE_EXCEPT = 15;

void Sound(const char* name) { cAudioManager::Instance().PostEventByName(name); }

float HorizontalDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

// The pointer is only stored and nothing here deletes it: the installer keeps the world alive
// while it is set, and null takes it out again.
void SetHatTrickWorld(cHatTrickWorld* world) { gHatTrickWorld = world; }
cHatTrickWorld* GetHatTrickWorld() { return gHatTrickWorld; }

// ---- Points ----

int32_t cMiniGameHatTrick::PointsFor(int32_t n) {
    if (n <= 0) return 0;
    // Up to the ninth, tag k adds 200 * k; from the tenth on each adds a flat 1800, because this
    // term takes off the growth past nine. Three tags give 200 * 6 = 1200, nine give 9000, ten
    // give 200 * (55 - 1) = 10800 and twelve give 200 * (78 - 6) = 14400.
    const int32_t beyond = n >= 10 ? (n - 9) * (n - 8) / 2 : 0;
    return 200 * (n * (n + 1) / 2 - beyond);
}

float cMiniGameHatTrick::BaseIntervalFor(int32_t n) {
    if (n <= 0) return MAX_INTERVAL;
    // Shares 1.5 seconds among the kills: ten tags wait 0.15 on average. Five or fewer meet the
    // 0.3 cap, so a short list does not drag.
    const float interval = 1.5f / static_cast<float>(n);
    return interval < MAX_INTERVAL ? interval : MAX_INTERVAL;
}

// ---- Lifecycle ----

void cMiniGameHatTrick::Reset() {
    // The base clears the state, clock and scores. The cage and button fields are not touched
    // here, since Setup fills them from the arena.
    cMiniGameInterface::Reset();
    for (uint8_t& dispensed : mDispensed) dispensed = 0;
    for (tTag& tag : mTags) tag = tTag{};
    for (tRemover& remover : mRemovers) remover = tRemover{};
    mCameraRequest = NO_CAMERA_REQUEST;
    // Below zero means that no button camera runs. Zero would count as running, and UpdatePlay
    // would end a camera that never started.
    mButtonCameraTimer = -1.0f;
    mFocusPoint = COORD3(0.0f, 0.0f, 0.0f);
    mFocusRadius = 0.0f;
    mPendingHatPoints = 0;
    mCageLifting = 0;
    mCageRise = 0.0f;
    mSequenceRunning = 0;
    mNextTag = 0;
    mElapsed = 0.0f;
    mInterval = 0.0f;
    mBaseInterval = 0.0f;
    mSequenceTime = 0.0f;
    mClearingStarted = 0;
}

void cMiniGameHatTrick::Setup() {
    cGameData* data = cGameData::Instance();
    // Begin saves the tracker's old value before it calls Setup, and Finish writes it back. This
    // comes before the arena test, so the value changes even without a world.
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr)
        tracker->SetMinigameValue(TRACKER_VALUE);
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world == nullptr) {
        dbLog("[HatTrick] no arena to play in\n");
        return;
    }
    cScene* scene = GetScene();
    world->CreateZombies(scene, WAREHOUSE, POPULATION);
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) world->MarkPlayer(scene, player);
    mHasCage = world->FindCage(scene, &mCagePosition);
    const int32_t dispensers = world->PrepareDispensers(scene);
    // The game-show player walks to the nearer of the two buttons.
    mNumPoints = 0;
    for (int32_t b = 0; b < 2; ++b) {
        // Buttons are numbered from 1 and the arrays from 0. mPoints is packed: if only button 2
        // exists, its place is mPoints[0] but still mButtons[1].
        mHasButton[b] = world->FindButton(scene, b + 1, &mButtons[b]);
        if (mHasButton[b]) mPoints[mNumPoints++] = mButtons[b];
    }
    dbLog("[HatTrick] set up: cage %s, %d dispensers, %d buttons\n", mHasCage ? "found" : "missing", dispensers,
          mNumPoints);
}

void cMiniGameHatTrick::StartPlay() {
    // In this state UpdateFrame calls UpdatePlay, which does the actual lifting; here only the
    // flag is raised.
    mState = STATE_RUNNING;
    mCageLifting = 1;
    // The sound plays twelve above the cage, where it ends up.
    Sound("MinigameHattrickLiftCage");
    dbLog("[HatTrick] the cage lifts\n");
}

void cMiniGameHatTrick::TimeUp() {
    // The base sets the state and saves the zombie switches first. The removers are hidden in this
    // one call; UpdatePlay goes on clearing them each frame without hiding.
    cMiniGameInterface::TimeUp();
    if (cHatTrickWorld* world = GetHatTrickWorld()) world->ClearRemovers(GetScene(), true);
}

bool cMiniGameHatTrick::OnHit(tHitInfo& hit) {
    // This replaces the base rule instead of adding to it, so the base's change to mCausesReaction
    // does not happen in the hat trick.
    if (hit.mVictim != nullptr && hit.mLevelTargetFlag) {
        hit.mAttackType = 0;
        return true;
    }
    // Damage without a source counts for nothing here, except for the one type the zombie clearing
    // uses: its 1000 points must still kill.
    if (hit.mSource == nullptr && hit.mAttackType != HIT_TYPE_NO_DAMAGE_EXCEPT) hit.mDamage = 0.0f;
    return false;
}

void cMiniGameHatTrick::UpdateZombieClearing() {
    // The first call after a reset only arms the clearing.
    if (!mClearingStarted) {
        // UpdateFrame makes this call from the first running frame on, so the skipped call
        // normally falls long before time up.
        mClearingStarted = 1;
        return;
    }
    cMiniGameInterface::UpdateZombieClearing();
}

// ---- The frame ----

void cMiniGameHatTrick::UpdatePlay() {
    cHatTrickWorld* world = GetHatTrickWorld();
    cScene* scene = GetScene();
    const float dt = GetClockStep();
    UpdateSequence();
    // The clock test catches the frames between the limit and the arrival of the time-up action.
    // Repeating it every frame also clears a remover fired late.
    if ((mTimeLimit - mClock <= 0.0f || mState != STATE_RUNNING) && world != nullptr) world->ClearRemovers(scene, false);
    if (mCageLifting) {
        mCageRise += CAGE_SPEED * dt;
        // At 2 units a second the lift takes 6 seconds. The last step is cut to exactly 12, and
        // the cage is still placed once more below after the flag has dropped.
        if (mCageRise >= CAGE_HEIGHT) {
            mCageRise = CAGE_HEIGHT;
            mCageLifting = 0;
        }
        if (world != nullptr && mHasCage) {
            // The rise is added to the position found by Setup, not to the last placement, so
            // rounding does not pile up in the cage's height.
            COORD3 at = mCagePosition;
            at.y += mCageRise;
            world->PlaceCage(scene, at);
        }
    }
    if (mButtonCameraTimer >= 0.0f) {
        mButtonCameraTimer -= dt;
        // EndButtonCamera puts the timer back to -1, so the countdown ends the camera once.
        if (mButtonCameraTimer < 0.0f) EndButtonCamera();
    }
}

void cMiniGameHatTrick::UpdateSequence() {
    if (!mSequenceRunning) return;
    const float dt = GetClockStep();
    mElapsed += dt;
    mSequenceTime -= dt;
    // An empty entry means that nothing is left to activate. The sequence still stays on until its
    // 2.5 seconds from the press are over; a longer list keeps it going past them.
    if (mNextTag >= NUM_TAGS || mTags[mNextTag].mZombie < 0) {
        if (mSequenceTime <= 0.0f) {
            mSequenceRunning = 0;
            mNextTag = 0;
            mElapsed = 0.0f;
            dbLog("[HatTrick] the kill sequence ends\n");
        }
        return;
    }
    // OnButtonPressed sets the interval to 0, so the first kill comes on the first step with time
    // in it. At most one zombie is activated per frame.
    if (mElapsed <= mInterval) return;
    const tTag& tag = mTags[mNextTag];
    if (cHatTrickWorld* world = GetHatTrickWorld()) world->ActivateZombie(GetScene(), tag.mZombie, tag.mProp);
    dbLog("[HatTrick] kill %d: zombie %d\n", mNextTag, tag.mZombie);
    ++mNextTag;
    // Only the interval is taken off, so the overshoot of a long frame counts towards the next
    // kill.
    mElapsed -= mInterval;
    const int32_t r = static_cast<int32_t>(Rand(INTERVAL_STREAM) % 1001u);
    // The new interval mirrors the old one around the base and shifts it by up to 0.1 either way.
    // With a base of 0.3 and r at 500, the intervals run 0, 0.6, 0, 0.6: kills come in pairs yet
    // average 0.3. With a small base the result can be negative, which mElapsed, being above zero,
    // passes at once.
    mInterval = 2.0f * mBaseInterval - mInterval + static_cast<float>(r - 500) * 0.002f * 0.1f;
}

void cMiniGameHatTrick::EndButtonCamera() {
    // Reached from the timer, from a remover's hit and from the kill that empties the list. The
    // timer is cleared whichever way it came, or UpdatePlay would end the camera a second time.
    mButtonCameraTimer = -1.0f;
    cScene* scene = GetScene();
    if (cHatTrickWorld* world = GetHatTrickWorld()) world->ClearButtonAction(scene);
    if (cCameraDirector* camera = scene != nullptr ? scene->GetCameraDirector() : nullptr) camera->SetHatTrickReturn(true);
    // Time may have run out during the button camera; going back to play then would undo the
    // controller state that TimeUp set.
    cController::SetState(mState == STATE_TIME_UP || mState == STATE_FINISHED ? CONTROLLER_STATE_TIME_UP
                                                                                 : CONTROLLER_STATE_PLAY);
}

// ---- The button ----

int32_t cMiniGameHatTrick::NearerButton(const COORD3& position) const {
    if (!mHasButton[0] && !mHasButton[1]) return 0;
    if (!mHasButton[1]) return 1;
    if (!mHasButton[0]) return 2;
    // Height is left out and a tie goes to button 1. The result is a button number, so callers
    // subtract 1 to index mButtons.
    return HorizontalDistanceSq(mButtons[0], position) <= HorizontalDistanceSq(mButtons[1], position) ? 1 : 2;
}

void cMiniGameHatTrick::GetObjectPosition(COORD3* out, int32_t player) const {
    if (out == nullptr) return;
    COORD3 at(0.0f, 0.0f, 0.0f);
    // Without a scene, a valid player or his actor, the distance is measured from the origin, so a
    // button is still chosen if the arena has one.
    cGameActor* actor = GetScene() != nullptr && player >= 0 && player < NUM_PLAYERS ? GetScene()->GetPlayer(player) : nullptr;
    if (actor != nullptr) at = actor->GetPosition();
    const int32_t button = NearerButton(at);
    *out = button > 0 ? mButtons[button - 1] : COORD3(0.0f, 0.0f, 0.0f);
}

void cMiniGameHatTrick::ComputeFocus() {
    cHatTrickWorld* world = GetHatTrickWorld();
    COORD3 heads[NUM_TAGS];
    int32_t count = 0;
    for (const tTag& tag : mTags) {
        // Only heads under the local player's own props count; hat removers are left out.
        if (tag.mZombie < 0 || world == nullptr || world->IsHatRemover(GetScene(), tag.mProp)) continue;
        if (world->PropOwner(tag.mProp) != LocalPlayer()) continue;
        // The head is written straight into the next slot, and the count moves only on success, so
        // a failed lookup leaves a slot that the next head reuses.
        if (world->GetHead(GetScene(), tag.mZombie, &heads[count])) ++count;
    }
    int32_t best = 0;
    float radius = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        COORD3 sum(0.0f, 0.0f, 0.0f);
        int32_t members = 0;
        for (int32_t j = 0; j < count; ++j) {
            const float dx = heads[j].x - heads[i].x, dy = heads[j].y - heads[i].y, dz = heads[j].z - heads[i].z;
            const float distanceSq = dx * dx + dy * dy + dz * dz;
            // Each head in turn is the centre of a group of heads within 5 units. It is always in
            // its own group at distance 0, so members is at least 1 for the division below.
            if (distanceSq > FOCUS_DISTANCE * FOCUS_DISTANCE) continue;
            sum = sum + heads[j];
            ++members;
            if (distanceSq > radius * radius) radius = std::sqrt(distanceSq);
        }
        // The largest group wins, the earlier one on a tie, and the focus is its mean. Heads at x
        // = 0, 4 and 8 give groups of 2, 3 and 2, so the focus is x = 4. With no heads the old
        // point stays.
        if (members > best) {
            best = members;
            mFocusPoint = sum * (1.0f / static_cast<float>(members));
        }
    }
    // Distances above 5 were skipped, so the radius ends between 4 and 5.
    mFocusRadius = radius > MIN_FOCUS_RADIUS ? radius : MIN_FOCUS_RADIUS;
}

void cMiniGameHatTrick::OnButtonPressed(cGameActor* actor, int32_t button) {
    cScene* scene = GetScene();
    // Each machine holds only its own player's tags, so another player's press must not start a
    // sequence here.
    if (actor == nullptr || scene == nullptr || actor != scene->GetPlayer(scene->GetLocalUserPlayer())) return;
    if (button != 1 && button != 2) return;
    Sound("MinigameHattrickButtonPress");
    const int32_t n = CountTags();
    // A press with nothing tagged only sounds.
    if (n == 0) {
        dbLog("[HatTrick] button %d pressed with no tags\n", button);
        return;
    }
    // The focus is worked out from the tags as they stand at the press, before the sequence starts
    // to use them up.
    ComputeFocus();
    mSequenceTime = SEQUENCE_SECONDS;
    mElapsed = 0.0f;
    mInterval = 0.0f;
    mNextTag = 0;
    mSequenceRunning = 1;
    mBaseInterval = BaseIntervalFor(n);
    // The points are fixed at the press and replace what was pending. Five tags give 3000 points
    // and a base interval of 0.3.
    mPendingHatPoints = PointsFor(n);
    if (cMiniGameServices* services = GetServices()) services->SetAudioVariable("KilledZombies", n);
    Sound("CrowdYeah");
    if (cCameraDirector* camera = scene->GetCameraDirector()) {
        // The camera counts the sides from 0: button 1 is side 0.
        camera->SetHatTrickSide(button - 1);
        camera->SetHatTrickReturn(false);
        camera->SetMode(CAMERA_MODE_HAT_TRICK);
    }
    cController::SetState(CONTROLLER_STATE_SEQUENCE);
    mButtonCameraTimer = BUTTON_CAMERA_SECONDS;
    mCameraRequest = CAMERA_REQUEST;
    dbLog("[HatTrick] button %d: %d tags for %d points\n", button, n, mPendingHatPoints);
}

// ---- Tags and removers ----

int32_t cMiniGameHatTrick::CountTags() const {
    int32_t count = 0;
    for (const tTag& tag : mTags) count += tag.mZombie >= 0 ? 1 : 0;
    return count;
}

void cMiniGameHatTrick::AddTag(int32_t zombie, int32_t propId) {
    for (int32_t i = 0; i < NUM_TAGS; ++i) {
        // Takes the first free entry without looking for the zombie: one wearing two props holds
        // two entries and counts twice. A full list of 60 drops the new tag.
        if (mTags[i].mZombie >= 0) continue;
        mTags[i].mZombie = zombie;
        mTags[i].mProp = propId;
        mTags[i].mFlag = 1;
        return;
    }
    dbLog("[HatTrick] the tag list is full: zombie %d not tagged\n", zombie);
}

void cMiniGameHatTrick::RemoveTagsOfZombie(int32_t zombie) {
    // A remover in flight has a prop but still -1 as its zombie, so a call with -1 would throw out
    // such entries. OnPropDetachedFromZombie relies on this when it has no zombie.
    if (zombie < 0) return;
    // Packs in place and keeps the order: zombies 7, 9, 7, 4 without 7 become 9, 4. The write
    // index never passes the read index, so no entry is lost.
    int32_t kept = 0;
    for (int32_t i = 0; i < NUM_TAGS; ++i)
        if (mTags[i].mZombie >= 0 && mTags[i].mZombie != zombie) mTags[kept++] = mTags[i];
    for (int32_t i = kept; i < NUM_TAGS; ++i) mTags[i] = tTag{};
    kept = 0;
    for (int32_t i = 0; i < NUM_REMOVERS; ++i)
        if (mRemovers[i].mProp >= 0 && mRemovers[i].mZombie != zombie) mRemovers[kept++] = mRemovers[i];
    for (int32_t i = kept; i < NUM_REMOVERS; ++i) mRemovers[i] = tRemover{};
}

void cMiniGameHatTrick::RemoveTagsOfProp(int32_t propId) {
    if (propId < 0) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < NUM_TAGS; ++i)
        if (mTags[i].mZombie >= 0 && mTags[i].mProp != propId) mTags[kept++] = mTags[i];
    for (int32_t i = kept; i < NUM_TAGS; ++i) mTags[i] = tTag{};
    // The same prop may also sit among the removers, so that list is packed in the same way.
    kept = 0;
    for (int32_t i = 0; i < NUM_REMOVERS; ++i)
        if (mRemovers[i].mProp >= 0 && mRemovers[i].mProp != propId) mRemovers[kept++] = mRemovers[i];
    for (int32_t i = kept; i < NUM_REMOVERS; ++i) mRemovers[i] = tRemover{};
}

int32_t cMiniGameHatTrick::OnRemoverThrown(int32_t propId) {
    for (int32_t i = 0; i < NUM_REMOVERS; ++i) {
        if (mRemovers[i].mProp >= 0) continue;
        // The zombie stays -1 until the remover sticks, so the prop alone marks the entry as
        // taken.
        mRemovers[i].mProp = propId;
        return i;
    }
    // No free entry: nothing is written.
    return -1;
}

void cMiniGameHatTrick::OnPropThrownEvent(tAIWord prop, tAIWord) {
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world == nullptr || prop == 0) return;
    const int32_t id = world->PropId(reinterpret_cast<const cProp*>(prop));
    if (world->IsHatRemover(GetScene(), id)) OnRemoverThrown(id);
}

void cMiniGameHatTrick::OnPropStuckToZombie(cGameActor*, cProp* prop, cZombieInfo* zombie) {
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world == nullptr || prop == nullptr || zombie == nullptr) return;
    const int32_t id = world->PropId(prop);
    const int32_t index = zombie->GetZombieIndex();
    // Stays 0 for a hat remover, so the broadcast then reports no hats. Another player's prop
    // leaves below without any broadcast.
    int32_t hats = 0;
    if (world->IsHatRemover(GetScene(), id)) {
        for (tRemover& remover : mRemovers) {
            if (remover.mZombie >= 0) continue;
            remover.mZombie = index;
            remover.mProp = id;
            break;
        }
    } else if (world->PropOwner(id) == LocalPlayer()) {
        AddTag(index, id);
        // The prop rides on the head already: the attach that reported the stick gave it the
        // portable prop's attached physics, and its detach gives them back.
        hats = CountTags();
    } else {
        return;
    }
    cMinigameHatPlacedBroadcastEvent placed;
    placed.Set(LocalPlayer(), hats);
    BroadcastMiniGameEvent(GetScene(), placed, BROADCAST_NORMAL, __FILE__, __LINE__);
    dbLog("[HatTrick] prop %d on zombie %d: %d tags\n", id, index, hats);
}

void cMiniGameHatTrick::OnPropDetachedFromZombie(cProp* prop, cZombieInfo* zombie) {
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world == nullptr || prop == nullptr) return;
    const int32_t id = world->PropId(prop);
    bool tagged = false;
    for (const tTag& tag : mTags) tagged = tagged || (tag.mZombie >= 0 && tag.mProp == id);
    // Only a tagged prop is handled. The tags go before the knock, so a detach reported by the
    // knock finds nothing and stops here.
    if (!tagged) return;
    RemoveTagsOfZombie(zombie != nullptr ? zombie->GetZombieIndex() : -1);
    RemoveTagsOfProp(id);
    world->KnockOff(GetScene(), id, KNOCK_STRENGTH);
}

void cMiniGameHatTrick::OnPropHitZombie(cGameActor*, cZombieInfo* zombie, cProp* prop, int32_t, float strength, tAIWord) {
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world == nullptr || prop == nullptr || zombie == nullptr || strength <= 0.0f) return;
    if (!world->IsHatRemover(GetScene(), world->PropId(prop))) return;
    const int32_t index = zombie->GetZombieIndex();
    bool removed = false;
    for (const tTag& tag : mTags) {
        if (tag.mZombie != index) continue;
        // The entry moves as the list packs: its prop is kept first.
        const int32_t knocked = tag.mProp;
        removed = true;
        RemoveTagsOfZombie(index);
        RemoveTagsOfProp(knocked);
        world->KnockOff(GetScene(), knocked, KNOCK_STRENGTH);
        // The loop has to end here: both removals repacked the list it is walking.
        break;
    }
    // As the rules have it: an emptied list ends the button camera while it is not running.
    if (removed && CountTags() == 0 && mButtonCameraTimer < 0.0f) EndButtonCamera();
}

void cMiniGameHatTrick::OnZombieKilled(cGameActor* killer, cZombieInfo*, cProp*, cZombieInfo* zombie, tAIWord) {
    cHatTrickWorld* world = GetHatTrickWorld();
    if (zombie == nullptr) return;
    const int32_t index = zombie->GetZombieIndex();
    if (world != nullptr) world->ClearZombieMarker(GetScene(), index);
    // A kill without a killer clears the marker but leaves the tags as they are.
    if (killer == nullptr) return;
    const bool hadTags = CountTags() > 0;
    RemoveTagsOfZombie(index);
    // The camera ends on the kill that empties the list, even before its 4 seconds are over.
    // Without hadTags, every kill with no tags would reset the controller.
    if (hadTags && CountTags() == 0) EndButtonCamera();
}

void cMiniGameHatTrick::OnZombieCreated(cZombieInfo* zombie) {
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world != nullptr && zombie != nullptr) (void)world->IsHeadacheZombie(zombie);
}

void cMiniGameHatTrick::OnPlayerLeaving(int32_t player) {
    // The leaving player's index reaches the four players' entries only.
    if (player < 0 || player >= NUM_PLAYERS) return;
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world == nullptr) return;
    for (tRemover& remover : mRemovers)
        if (remover.mProp >= 0 && world->PropOwner(remover.mProp) == player) remover = tRemover{};
    // The entries were cleared in place above, so the gaps are closed here.
    int32_t kept = 0;
    for (int32_t i = 0; i < NUM_REMOVERS; ++i)
        if (mRemovers[i].mProp >= 0) mRemovers[kept++] = mRemovers[i];
    for (int32_t i = kept; i < NUM_REMOVERS; ++i) mRemovers[i] = tRemover{};
    world->ReleasePlayersProps(GetScene(), player);
}

void cMiniGameHatTrick::OnPropThrown(tAIWord actor, tAIWord prop) {
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world == nullptr || prop == 0) return;
    const int32_t id = world->PropId(reinterpret_cast<const cProp*>(prop));
    const int32_t owner = world->PlayerOf(reinterpret_cast<const cGameActor*>(actor));
    if (!world->IsHatRemover(GetScene(), id) || owner < 0 || owner >= NUM_PLAYERS) return;
    RemoveTagsOfProp(id);
    // The thrown remover has left the player's hands, so the next Dispense is told that he has
    // none outstanding.
    mDispensed[owner] = 0;
}

void cMiniGameHatTrick::OnDispenserUsed(cGameActor* actor, tAIWord position, tAIWord, tAIWord) {
    cHatTrickWorld* world = GetHatTrickWorld();
    const int32_t player = world != nullptr ? world->PlayerOf(actor) : -1;
    // A missing world gives -1 and stops here too, so the world is not tested again below.
    if (player < 0 || player >= NUM_PLAYERS) return;
    // The remover comes out of the dispenser; without its place, at the player.
    const COORD3 at = position != 0 ? *reinterpret_cast<const COORD3*>(position) : actor->GetPosition();
    switch (world->Dispense(GetScene(), actor, at, mDispensed[player] != 0)) {
        case cHatTrickWorld::DISPENSE_FULL: Sound("MinigameHudHattrickDispenserFullInventory"); break;
        case cHatTrickWorld::DISPENSE_GIVEN:
            mDispensed[player] = 1;
            dbLog("[HatTrick] player %d takes a hat remover\n", player);
            break;
        default: break;
    }
}

void cMiniGameHatTrick::OnZombieGrappleStart(cGameActor* actor, cZombieInfo*, int32_t) {
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world != nullptr && actor != nullptr) world->HideHeldProp(GetScene(), actor, true);
}

void cMiniGameHatTrick::OnZombieGrappleEnd(cGameActor* actor, int32_t) {
    cHatTrickWorld* world = GetHatTrickWorld();
    if (world != nullptr && actor != nullptr) world->HideHeldProp(GetScene(), actor, false);
}

int32_t cMiniGameHatTrick::LocalPlayer() const {
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0;
    // An index outside the four players falls back to 0, so the result always fits the per-player
    // arrays.
    return local >= 0 && local < NUM_PLAYERS ? local : 0;
}
