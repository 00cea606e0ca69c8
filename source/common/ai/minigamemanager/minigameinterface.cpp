// The shared flow of every arena minigame: begin, intro, play, the host's clock with its midgame, time
// up and finish, the countdown beep, the points batched for the network, the ranking and the lead, the
// clearing of the arena's zombies after time up, and the results.
#include "source/common/ai/minigamemanager/minigameinterface.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/factorypools.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/minigamemanager/minigameservices.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/gamecoreops.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// UpdateFrame drives a minigame through its states: it stores the frame's step, sends batched
// points, then runs the intro, the play or the results. UpdateClock does not change the state
// itself; it broadcasts midgame, time-up and finish actions, and only on the machine that decides
// the clock. Points also travel as broadcasts, and OnPointsChange alone turns them into scores,
// ranking and lead. Begin saves the tracker's value and TimeUp the zombie switches, and Finish
// gives both back, so the three belong in that order. Derived minigames override the steps and
// call the base where they extend it.
constexpr int32_t ACTION_KIND_FINISH = 1;
constexpr int32_t ACTION_KIND_TIME_UP = 2;
constexpr int32_t ACTION_KIND_MIDGAME = 4;
// The local player's minigame-over action of the player interface.
constexpr int32_t ACTION_MINIGAME_OVER = 42;
constexpr uint32_t CONTROLLER_STATE_TIME_UP = 64;
// The square of 100 units.
constexpr float ATTRACTION_RADIUS_SQ = 10000.0f;
constexpr int32_t ATTRACTION_PRIORITY = 100;
constexpr int32_t MINIGAME_SHOOTINGGALLERY = 0;
constexpr int32_t MINIGAME_BIKETUTORIAL = 5;
constexpr int32_t GAME_MODE_GAME_SHOW = 3;
constexpr int32_t MULTI_TO_SINGLE_REASON_GAME_SHOW = 15;
// The zombie clearing's kill: no attacker, overwhelming damage, a knock-back reaction.
constexpr float CLEAR_DAMAGE = 1000.0f;
// The hat trick's OnHit takes the damage out of hits without a source unless they carry this type,
// so the two values must stay equal.
constexpr int32_t CLEAR_HIT_TYPE = 15;
constexpr int32_t CLEAR_REACTION = 50;
constexpr float CLEAR_FORCE = 1.0f;
// Compared with a squared distance: the range is about 7.07 units.
constexpr float CLEAR_COUNT_RANGE_SQ = 50.0f;
// Body types the clearing spares: the arena's own zombies that the minigames keep.
constexpr int32_t SPARED_BODY_TYPES[] = {2, 5, 6, 20};
constexpr int32_t ZOMBIE_BODY_TYPES[] = {2, 0, 15};
// Indexed by display slot, as is COLOUR_NAMES, so a player index goes through GetDisplaySlot
// first.
constexpr int32_t COLOUR_INDICES[cMiniGameInterface::NUM_PLAYERS] = {1, 0, 2, 3};
constexpr const char* COLOUR_NAMES[cMiniGameInterface::NUM_PLAYERS] = {"Red", "Blue", "Green", "Yellow"};
constexpr int32_t TEXT_NO_NAME = 13225;
constexpr int32_t BIKE_OFFLINE_TEXTS[cMiniGameInterface::NUM_PLAYERS] = {65167, 66156, 50513, 65196};
constexpr const char* NO_PEER_NAME = "NO-PEER";

// The flower a lawn zombie wears pops in the leader's colour when the clearing takes the zombie.
constexpr uint32_t FLOWER_NAME = HashName("lwn_flower");
// The first of four effects in a row, one per display slot: 135 to 138.
constexpr int32_t FLOWER_POP_EFFECT = 135;

cPlayerDataTracker* Tracker() {
    cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

}  // namespace

// Marks each existing player as held by the minigame, or clears the mark.
void MarkPlayers(cScene* scene, bool held) {
    if (scene == nullptr) return;
    for (int32_t player = 0; player < cMiniGameInterface::NUM_PLAYERS; ++player) {
        cGameActor* actor = scene->GetPlayer(player);
        if (actor != nullptr) actor->GetStatusInfo().mMinigameFlag = held ? 1 : 0;
    }
}

cAVManager* AVManager(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

// Returns the first worn prop with the flower's name, or null; empty prop slots are passed over.
cDynamicProp* WornFlower(const cZombieInfo& zombie) {
    for (int32_t n = 0; n < zombie.GetAttachedPropCount(); ++n) {
        cDynamicProp* prop = zombie.GetAttachedProp(n);
        if (prop != nullptr && prop->GetItemNameHash() == FLOWER_NAME) return prop;
    }
    return nullptr;
}

cGameModeGameShow* MiniGameShowMode() {
    cGameData* data = cGameData::Instance();
    cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    return modes != nullptr ? modes->GetGameModeGameShow() : nullptr;
}

void BroadcastMiniGameEvent(cScene* scene, cBroadcastEvent& event, int32_t routingMode, const char* file,
                            int32_t line) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Without a scene or its managers the event is dropped silently, so callers need not test the
    // scene first.
    if (broadcasts == nullptr) return;
    event.mRoutingMode = routingMode;
    broadcasts->Broadcast(event, file, line);
}

void cMiniGameInterface::Reset() {
    mState = STATE_IDLE;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        mScores[i] = 0;
        // The ranking starts as 0, 1, 2, 3 and not as NO_PLAYER, because PopFlower indexes with
        // its first place even if nobody has scored.
        mRanking[i] = i;
    }
    mLeader = NO_PLAYER;
    mCountdownWarned = 0;
    mTimeLimit = DEFAULT_TIME_LIMIT;
    mClock = 0.0f;
    mMidgameMark = DEFAULT_MIDGAME_MARK;
    mExtraTime = 0.0f;
    mMidgameSent = 0;
    mZombieClearDelay = ZOMBIE_CLEAR_DELAY;
    // -1 means nothing is saved, and Finish then leaves the tracker alone.
    mSavedTrackerValue = -1;
    mSavedZombieSwitches[0] = mSavedZombieSwitches[1] = 0;
    mCounter = 0;
    mZombieClearInterval = ZOMBIE_CLEAR_INTERVAL;
    mResultsLocked = 0;
    mResultsFinal = 0;
    mPendingPoints = 0;
    mPendingPointsTimer = 0.0f;
    mPaused = 0;
}

float cMiniGameInterface::GetClockStep() const { return mClockStep; }

// A client decides only once it has no connected session left (its host gone): a session whose
// client side is not ready yet is still the host's to decide.
bool cMiniGameInterface::DecidesTheClock() const { return IsHostOrOffline() || !IsOnlineCoop(); }

void cMiniGameInterface::SendAction(int32_t action) const {
    cMinigameActionBroadcastEvent event;
    // The event carries the minigame's kind along with the action, so a receiver can tell which
    // minigame it is for.
    event.mAction = action;
    event.mMinigame = mKind;
    BroadcastMiniGameEvent(mScene, event, BROADCAST_NORMAL, __FILE__, __LINE__);
}

// ---- Begin and finish ----

void cMiniGameInterface::Begin() {
    Reset();
    // This must come after Reset, which sets the saved value to -1, and before Setup, which may
    // write the minigame's own value into the tracker.
    mSavedTrackerValue = GetTrackerValue();
    mState = STATE_BEGUN;
    mMidgameSent = 0;
    dbLog("[Minigame] %d begun\n", mKind);
    // A minigame begins while its level plays, when the primary heap takes no permanent blocks: the
    // models and instances its set-up makes take top-end blocks, released with the minigame.
    const cModelHeapScope modelHeap(0, MEM_TEMP);
    // The players are what the arena's zombies go for, and nothing else is.
    if (cZombieAttractionList* attraction = GetZombieAttractionList(mScene)) {
        cGameActor* local = mScene->GetPlayer(mScene->GetLocalUserPlayer());
        // The local player's entry goes first, since the loop adds him again with the same radius
        // and priority as the others.
        if (local != nullptr) attraction->RemoveObject(local);
        for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
            cGameActor* actor = mScene->GetPlayer(player);
            if (actor != nullptr) attraction->Add(actor, ATTRACTION_RADIUS_SQ, ATTRACTION_PRIORITY, 0);
        }
    }
    Setup();
    // The setting comes after Setup, so it wins over a limit that Setup chose. The midgame mark is
    // not changed with it.
    if (gConfig.override_minigame_duration) mTimeLimit = static_cast<float>(gConfig.minigame_duration);
    SetExtraTime();
    MarkPlayers(mScene, true);
    cAudioManager::Instance().PostEventByName("MinigameDialWelcome");
    MarkGameShowEventStarted();
}

void MarkGameShowEventStarted() {
    cGameModeGameShow* show = MiniGameShowMode();
    const int32_t slot = show != nullptr ? show->mCurrentEvent : -1;
    if (slot < 0 || slot >= cGameModeGameShow::MAX_EVENTS) return;
    // A reference, so the change lands in the show's own record. Only 0 and 3 become 1; any other
    // status stays.
    int32_t& status = show->mEvents[slot].mValue;
    if (status == 0 || status == 3) status = 1;
}

void cMiniGameInterface::Finish() {
    if (mSavedTrackerValue != -1) {
        if (cPlayerDataTracker* tracker = Tracker()) tracker->SetMinigameValue(mSavedTrackerValue);
        // Marks the value as given back, so a second Finish does not write it over a newer one.
        mSavedTrackerValue = -1;
    }
    mState = STATE_FINISHED;
    dbLog("[Minigame] %d finished\n", mKind);
    MarkPlayers(mScene, false);
    // The screens hear the end and find the minigame finished.
    if (cAVManager* av = AVManager(mScene)) av->MinigameNotice();
    // These are the values TimeUp saved, so TimeUp has to run before Finish for the configuration
    // to get its own settings back.
    gConfig.zombie_attack_disabled = mSavedZombieSwitches[0];
    gConfig.zombie_grapples_disabled = mSavedZombieSwitches[1];
    // Cleanup runs last, when the state is already finished and the players are free.
    Cleanup();
}

void cMiniGameInterface::TimeUp() {
    mState = STATE_TIME_UP;
    dbLog("[Minigame] %d time up\n", mKind);
    cPlayerInterface* input = mScene != nullptr ? mScene->GetPlayerInterface() : nullptr;
    cGameActor* local = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
    const int32_t slot = cPlayerInterface::SlotOf(local);
    if (input != nullptr && slot >= 0) input->SetActionState(slot, ACTION_MINIGAME_OVER, true);
    cController::SetState(CONTROLLER_STATE_TIME_UP);
    // Saved before they are overwritten: the other way round the 1s would be saved, and Finish
    // would leave attacks and grapples off.
    mSavedZombieSwitches[0] = gConfig.zombie_attack_disabled;
    mSavedZombieSwitches[1] = gConfig.zombie_grapples_disabled;
    gConfig.zombie_attack_disabled = 1;
    gConfig.zombie_grapples_disabled = 1;
}

void cMiniGameInterface::Stop() {
    // UpdateFrame has no case for the idle state, so clock, play and clearing all stop with this
    // line.
    mState = STATE_IDLE;
    if (cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr) zombies->RequestRefresh();
}

float cMiniGameInterface::GetBehaviourTuning() const { return gBehaviourTuning; }

bool cMiniGameInterface::JoinInProgress(float, const void*) {
    dbAssertFailed("false && \"not supported\"", __FILE__, __LINE__);
    return false;
}

// ---- The frame ----

void cMiniGameInterface::UpdateFrame(float clockStep) {
    // Stored first, because the clock, the clearing and the derived minigames' timers all read the
    // step from here.
    mClockStep = clockStep;
    if (!mResultsLocked && mPendingPoints > 0) {
        mPendingPointsTimer -= clockStep;
        // The batch goes out when its delay is over, and early on a long frame or once time is up,
        // so the last points do not wait. The clock read here is still the previous frame's.
        if (mPendingPointsTimer < 0.0f || clockStep > LONG_FRAME || mTimeLimit - mClock <= 0.0f) FlushPoints();
    }
    switch (mState) {
        case STATE_INTRO: UpdateIntro(); break;
        case STATE_RUNNING:
        // Play goes on updating after time up, so running sequences and timers can finish during
        // the extra time.
        case STATE_TIME_UP:
            UpdateClock();
            // The clock may have finished the minigame: what follows belongs to the state it left.
            if (mState == STATE_FINISHED) break;
            UpdateZombieClearing();
            UpdatePlay();
            break;
        // The clock and UpdatePlay no longer run here, but the clearing does, until the state
        // changes.
        case STATE_FINISHED:
            UpdateResults();
            UpdateZombieClearing();
            break;
        default: break;
    }
}

void cMiniGameInterface::FlushPoints() {
    cMinigamePointsChangeBroadcastEvent points;
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    // Sends the score as it stands with the sum of the batch: three awards of 200 within the delay
    // go out as one message of 600. It goes to the network only, since AddPoints has already told
    // this machine about each award.
    points.Set(local, GetScore(local), mPendingPoints);
    BroadcastMiniGameEvent(mScene, points, BROADCAST_NET_ONLY, __FILE__, __LINE__);
    mPendingPoints = 0;
    mPendingPointsTimer = 0.0f;
}

void cMiniGameInterface::UpdateClock() {
    // A paused timer also stops the actions and the beep, which all depend on the clock moving.
    if (!IsPlaying() || gConfig.pause_minigame_timer) return;
    mClock += mClockStep;
    if (DecidesTheClock()) {
        // The chain sends at most one action per frame, and midgame comes first if several are
        // due.
        if (!mMidgameSent && mClock >= mMidgameMark) {
            // Sent once: the handler marks it on every machine, this one included.
            mMidgameSent = 1;
            SendAction(ACTION_KIND_MIDGAME);
        } else if (mState != STATE_TIME_UP && mClock > mTimeLimit) {
            SendAction(ACTION_KIND_TIME_UP);
        } else if (mClock > mTimeLimit + mExtraTime) {
            SendAction(ACTION_KIND_FINISH);
            return;
        }
    }
    const float left = mTimeLimit - mClock;
    // Past the limit the rest is negative, so no beep sounds in the extra time.
    if (left >= 0.0f && left <= COUNTDOWN_SECONDS) {
        mCountdownWarned = 1;
        // The counter goes down once per call, so the gap between beeps is measured in frames and
        // not in seconds.
        if (--mBeepCounter <= 0) {
            cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
            cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
            if (av != nullptr)
                av->MinigameTimerBeep();
            else
                cAudioManager::Instance().PostEventByName("TimerBeep");
            mBeepCounter = left <= FAST_BEEP_SECONDS ? FAST_BEEP_FRAMES : BEEP_FRAMES;
        }
    }
}

// ---- Points ----

void cMiniGameInterface::AddPoints(int32_t player, int32_t newTotal, int32_t points) {
    // LockResults has handed the score out by then; points added later would be missing from it.
    if (mResultsLocked) return;
    // Tested before the points are added: only the first award of a batch starts the delay, so a
    // steady stream of awards cannot put off the sending for ever.
    if (mPendingPoints == 0) mPendingPointsTimer = POINTS_FLUSH_DELAY;
    mPendingPoints += points;
    cMinigamePointsChangeBroadcastEvent change;
    change.Set(player, newTotal, points);
    // This machine hears of each award at once, through the same OnPointsChange route as a peer's
    // points.
    BroadcastMiniGameEvent(mScene, change, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}

void cMiniGameInterface::AddPointsToLocalPlayer(int32_t points) {
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    AddPoints(local, GetScore(local) + points, points);
}

void cMiniGameInterface::RankScores(const int32_t scores[NUM_PLAYERS], int32_t ranking[NUM_PLAYERS]) {
    for (int32_t p = 0; p < NUM_PLAYERS; ++p) ranking[p] = NO_PLAYER;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        // A player's place is the number of higher scores, moved on past places already taken, so
        // equals stand in index order. Scores 100, 300, 100, 0 rank as players 1, 0, 2, 3. A group
        // of equals fills consecutive places, so every place ends up with a player.
        int32_t position = 0;
        for (int32_t j = 0; j < NUM_PLAYERS; ++j)
            if (scores[j] > scores[i]) ++position;
        while (position < NUM_PLAYERS && ranking[position] != NO_PLAYER) ++position;
        if (position < NUM_PLAYERS) ranking[position] = i;
    }
}

void cMiniGameInterface::OnPointsChange(const cMinigamePointsChangeBroadcastEvent& event) {
    const int32_t player = event.mPlayerThatScored;
    // A peer's record may name no player; only the four scores exist.
    if (player < 0 || player >= NUM_PLAYERS) {
        dbLog("[Minigame] points for player %d ignored\n", player);
        return;
    }
    // The event's total replaces the score instead of being added, so hearing the same event twice
    // does no harm.
    mScores[player] = event.mTotalScore;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av != nullptr) av->MinigameTeamScored(mKind, player, COLOUR_NAMES[GetDisplaySlot(player)], event.mPointsScored);
    // Ranked before the audio variables and the lead below, which both read the new order.
    RankScores(mScores, mRanking);
    if (mServices != nullptr) {
        mServices->SetAudioVariable("minigameLeadingPlayer", mRanking[0]);
        mServices->SetAudioVariable("minigameLosingPlayer", mRanking[3]);
    }
    const int32_t top = mRanking[0];
    // With nobody announced yet the first lead is a top score above 0; afterwards a strictly higher one.
    const int32_t beaten = mLeader == NO_PLAYER ? 0 : mScores[mLeader];
    // A tie does not take the lead. If player 2 leads with 500 and player 0 reaches 500, the
    // ranking puts 0 first by index, but the leader stays 2 until somebody has more.
    if (top != mLeader && beaten < mScores[top]) {
        mLeader = top;
        dbLog("[Minigame] %d lead: player %d with %d\n", mKind, top, mScores[top]);
        if (av != nullptr) av->MinigameLeadChanged(top);
    }
}

void cMiniGameInterface::LockResults(int32_t* score, int32_t* points) {
    // From here on AddPoints ignores new points and UpdateFrame sends no batch.
    mResultsLocked = 1;
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    if (score != nullptr) *score = GetScore(local);
    // The caller takes over the unsent points. They are cleared below, so a second call would
    // report 0.
    if (points != nullptr) *points = mPendingPoints;
    mPendingPoints = 0;
}

void cMiniGameInterface::RemovePlayer(int32_t player) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    if (cGameModeGameShow* show = MiniGameShowMode()) {
        // The player's two values go in every event of the show, not just the current one.
        for (cGameModeGameShow::tEvent& row : show->mEvents) {
            row.mFirstValues[player] = 0;
            row.mSecondValues[player] = 0;
        }
    }
    mScores[player] = 0;
}

void cMiniGameInterface::OnMultiToSinglePlayer(tAIWord reason) {
    // Only this one reason counts, and only while the network game is still connected.
    if (reason != MULTI_TO_SINGLE_REASON_GAME_SHOW || !IsNetworkGameConnected()) return;
    cGameData* data = cGameData::Instance();
    cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    cPlayerDataTracker* tracker = Tracker();
    if (modes == nullptr || tracker == nullptr || modes->GetCurrentModeIndex() != GAME_MODE_GAME_SHOW) return;
    const cGameModeGameShow* show = modes->GetGameModeGameShow();
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    int64_t total = 0;
    // Bounded by the array's size as well as by the stored event count.
    for (int32_t row = 0; row < cGameModeGameShow::MAX_EVENTS && row < show->mEventCount; ++row)
        total += int64_t(show->mEvents[row].mFirstValues[local]) + show->mEvents[row].mSecondValues[local];
    tracker->AddGameShowMoney(static_cast<int32_t>(total));
}

// ---- Queries ----

bool cMiniGameInterface::OnHit(tHitInfo& hit) {
    // A zombie's hit on an actor loses only its reaction; the damage is not touched.
    if (hit.mAttackerZombie != nullptr && hit.mVictim != nullptr) hit.mCausesReaction = false;
    return false;
}

int32_t cMiniGameInterface::GetTrackerValue() const {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr ? tracker->GetMinigameValue() : 0;
}

void cMiniGameInterface::GetObjectPosition(COORD3* out, int32_t) const {
    if (out != nullptr) *out = COORD3(0.0f, 0.0f, 0.0f);
}

int32_t cMiniGameInterface::GetDisplaySlot(int32_t player) const {
    // The setting indexes colour tables: only a player index swaps.
    const int32_t n = gConfig.use_nth_uniform;
    // 0 and values outside the players mean no swap. With n = 2, player 0 shows as 2, player 2 as
    // 0, and 1 and 3 stay. Two players never share a slot, and applying the swap twice gives the
    // player back.
    if (n < 1 || n >= NUM_PLAYERS) return player;
    if (player == 0) return n;
    if (player == n) return 0;
    return player;
}

int32_t cMiniGameInterface::GetColourIndex(int32_t displaySlot) const {
    // An index outside the table takes the first slot's colour instead of reading past the end.
    return displaySlot >= 0 && displaySlot < NUM_PLAYERS ? COLOUR_INDICES[displaySlot] : COLOUR_INDICES[0];
}

const char* cMiniGameInterface::ColourName(int32_t displaySlot) {
    return COLOUR_NAMES[displaySlot >= 0 && displaySlot < NUM_PLAYERS ? displaySlot : 0];
}

int32_t cMiniGameInterface::PickTwoBodyType() { return (Rand(0) & 1u) != 0 ? 15 : 2; }

// One of three with equal weight. The clearing spares type 2, so zombies given that type outlive
// it.
int32_t cMiniGameInterface::PickZombieBodyType() { return ZOMBIE_BODY_TYPES[Rand(0) % 3]; }

void cMiniGameInterface::GetPlayerDisplayName(int32_t player, char* out, size_t size) const {
    if (out == nullptr || size == 0) return;
    // The buffer is a valid empty string from the start, whatever happens below.
    out[0] = '\0';
    const auto text = [this](int32_t id) { return mServices != nullptr ? mServices->GetLocalisedText(id) : ""; };
    // Writes the name straight into the caller's buffer and tells whether there was one.
    const auto netName = [this, out, size](int32_t slot) {
        return mServices != nullptr && mServices->GetNetPlayerName(slot, out, static_cast<int32_t>(size));
    };
    const char* name = nullptr;
    if (player >= 0 && player < NUM_PLAYERS) {
        if (mKind == MINIGAME_BIKETUTORIAL) {
            // In a network session the first two players show their net name, or the no-peer text
            // without one; the other two take fixed texts. Offline all four do.
            if (IsNetworkSessionActive())
                name = player < 2 ? (netName(player) ? out : NO_PEER_NAME) : text(BIKE_OFFLINE_TEXTS[player]);
            else
                name = text(BIKE_OFFLINE_TEXTS[player]);
        } else if (netName(player)) {
            name = out;
        }
    }
    // Covers an invalid player, a failed lookup and an empty net name alike.
    if (name == nullptr || name[0] == '\0') name = text(TEXT_NO_NAME);
    // If the name already stands in the buffer the copy is skipped, since snprintf must not read
    // from the buffer it writes. A long text is cut to the size and still terminated.
    if (name != out) std::snprintf(out, size, "%s", name != nullptr ? name : "");
}

// ---- The zombie clearing ----

void cMiniGameInterface::UpdateZombieClearing() {
    if (mKind == MINIGAME_SHOOTINGGALLERY || (mState != STATE_TIME_UP && mState != STATE_FINISHED)) return;
    // The delay runs once, after time up. The frame that ends it kills nothing yet; the interval
    // starts counting on the next.
    if (mZombieClearDelay > 0.0f) {
        mZombieClearDelay -= mClockStep;
        if (mZombieClearDelay <= 0.0f) dbLog("[Minigame] %d clearing zombies\n", mKind);
        return;
    }
    mZombieClearInterval -= mClockStep;
    if (mZombieClearInterval > 0.0f) return;
    // Added and not set, so an overshoot shortens the next wait. With an interval of 0.5 and the
    // timer at -0.1, the next step comes after 0.4.
    mZombieClearInterval += ZOMBIE_CLEAR_INTERVAL;
    KillZombiesNearArena();
}

void cMiniGameInterface::KillZombiesNearArena() {
    cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (zombies == nullptr || ai == nullptr) return;
    const cGameActor* local = mScene->GetPlayer(mScene->GetLocalUserPlayer());
    int32_t kills = 0;
    // Only a few zombies die per step, which spreads the clearing over time. Skipped zombies do
    // not use up the allowance.
    for (int32_t n = 0; n < zombies->GetUpdatingCount() && kills < ZOMBIE_CLEAR_KILLS_PER_STEP; ++n) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        if (zombie == nullptr || !zombie->IsActive() || zombie->IsDead()) continue;
        bool spared = false;
        for (int32_t bodyType : SPARED_BODY_TYPES) spared = spared || zombie->mBodyType == bodyType;
        if (spared) continue;
        // The flower goes before the hit: the kill may take the zombie's props with it.
        if (cDynamicProp* flower = WornFlower(*zombie)) PopFlower(flower);
        tHitInfo hit;
        hit.mVictimZombie = zombie;
        hit.mDamage = CLEAR_DAMAGE;
        hit.mAttackType = CLEAR_HIT_TYPE;
        hit.mOriginalAttackType = CLEAR_HIT_TYPE;
        hit.mReaction = CLEAR_REACTION;
        hit.mDeathReaction = CLEAR_REACTION;
        hit.mHitMagnitude = CLEAR_FORCE;
        hit.mContactPoint = zombie->GetPosition();
        // The kill goes through the normal hit path, so the minigame's own hit rules have to let
        // it pass.
        ai->ProcessHit(hit);
        ++kills;
        // Only a rendered zombie close to the local player raises the counter. Height is ignored,
        // and without a local actor nothing is counted.
        if (local != nullptr && zombie->GetRendered()) {
            const COORD3 d = zombie->GetPosition() - local->GetPosition();
            if (d.x * d.x + d.z * d.z <= CLEAR_COUNT_RANGE_SQ) ++mCounter;
        }
        if (cAVManager* av = AVManager(mScene)) av->MinigameZombieCleared(zombie);
    }
    if (kills > 0) dbLog("[Minigame] %d cleared %d zombies\n", mKind, kills);
}

void cMiniGameInterface::PopFlower(cDynamicProp* flower) {
    broadcasthandlers::tPlayHighLevelEffectsWord word;
    // First place picks the colour: if player 0 leads and use_nth_uniform is 2, the slot is 2 and
    // the effect 137.
    word.mImpactEffect = FLOWER_POP_EFFECT + GetDisplaySlot(mRanking[0]);
    cPlayHighLevelEffectsBroadcastEvent effects;
    if (flower->mTransform != nullptr) effects.mImpactPosition = flower->mTransform->mPosition;
    effects.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
    // Kept to this machine, since the clearing that leads here does not ask DecidesTheClock and so
    // is not left to the host.
    BroadcastMiniGameEvent(mScene, effects, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    cPropActionBroadcastEvent release;
    release.mAction = 0;
    // The release follows the effect, so the flower's position has been read before the prop is
    // let go.
    release.mProp = flower;
    BroadcastMiniGameEvent(mScene, release, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}
