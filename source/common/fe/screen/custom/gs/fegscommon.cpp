// The game-show event HUD's scoreboard, clock, announcer cues, start and hand-over.
#include "source/common/fe/screen/custom/gs/fegscommon.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/gameshowscreens.h"
#include "source/common/fe/screen/custom/gs/fegsworld.h"

namespace {
// Drives the game-show event HUD from its opening to the results. Enter binds the widgets and
// waits at a sync point; reaching it posts the prepare event, and Update starts the countdown once
// the minigame is ready. The layout's EndCountdown event starts play, during which Update
// refreshes clock, scoreboard and audio cues. Time-up and ResultMessageEnd then let Update hand
// over to the results or the mission. mState carries these steps between the event handlers and
// Update, while mRankAnimationRunning holds back the rows' contents as they move.
constexpr uint32_t NORMAL_STATE_MASK = 0x10 | 0x20 | 0x40 | 0x80;
constexpr uint32_t INCREASE = 0x10;
constexpr uint32_t DECREASE = 0x20;
constexpr uint32_t FULL = 0x40;
constexpr uint32_t TRIGGER = 0x80;
constexpr uint32_t ENTER = 0x100;
constexpr uint32_t EXIT = 0x200;
constexpr uint32_t CONTROLLER_PLAY = 1;
constexpr uint32_t CONTROLLER_MENU = 4;
constexpr int32_t TYPE_SHOOTING_GALLERY = 0;
constexpr int32_t TYPE_ELKHORN = 2;
constexpr int32_t TYPE_HAMSTRO_BALL = 3;
constexpr int32_t TYPE_HAT_TRICK = 4;
constexpr int32_t POINT_GAIN_MIN_SECONDS = 8;
constexpr int32_t TEN_SECONDS = 10;
// Indexed by mTimedAnnouncements together with TIMED_ANNOUNCEMENT_SECONDS, so both must keep the
// same order.
const char* const TIMED_ANNOUNCEMENTS[] = {"MinigameHasLead", "MinigameLightningRound", "MinigameTimeAlmostOut"};
// The index is the number of seconds left, 0 to 10; UpdateTimer relies on there being an entry for
// each.
const char* const SECONDS_LEFT[] = {"MGSecondsLeft0", "MGSecondsLeft1", "MGSecondsLeft2", "MGSecondsLeft3",
                                    "MGSecondsLeft4", "MGSecondsLeft5", "MGSecondsLeft6", "MGSecondsLeft7",
                                    "MGSecondsLeft8", "MGSecondsLeft9", "MGSecondsLeft10"};
const char* const MISSION_PLACES[] = {"KxrDone_Place_0", "KxrDone_Place_1", "KxrDone_Place_2", "KxrDone_Place_3"};

// A null parent gives null, so lookups can be chained and a layout without some group just leaves
// its members null.
cFEWidget* Child(cFEWidget* parent, const char* name) {
    return parent != nullptr ? parent->FindChild(HashName(name)) : nullptr;
}

void Show(cFEWidget* widget, bool shown) {
    if (widget != nullptr) widget->SetFlag(cFEWidget::VISIBLE, shown);
}

bool Shown(const cFEWidget* widget) { return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE); }

// The state is cleared first because it may still be set from an earlier run; setting it is then a
// change again.
void Restart(cFEWidget* widget, uint32_t state) {
    if (widget == nullptr) return;
    widget->ClearState(state);
    widget->SetState(state);
}

// A peer's name or a number is set as plain text, never as a format.
void PutText(cFEWidget* widget, const char* text) {
    if (widget == nullptr) return;
    // The cast below holds for these three text types only, so a widget of another type is left
    // alone.
    const int32_t type = widget->GetType();
    if (type != FE_TYPE_TEXT && type != FE_TYPE_TEXT_BOX && type != FE_TYPE_TEXT_LIST) return;
    // The rows are refreshed every frame; a text that stays the same is not laid out again.
    auto* label = static_cast<cFEText*>(widget);
    if (std::strcmp(label->GetText(), text) != 0) label->SetText(text);
}

void PutNumber(cFEWidget* widget, int32_t value, char* buffer, int32_t size) {
    SubstituteNumber(buffer, size, "%d", value);
    PutText(widget, buffer);
}
}  // namespace

// Paired with the decrement in the destructor, so gGameShowEventHuds is the number of these HUDs
// alive.
cFEGSCommon::cFEGSCommon() { ++gGameShowEventHuds; }

// The sync point and the listener list were both given this object's address, so each is withdrawn
// if it is still registered.
cFEGSCommon::~cFEGSCommon() {
    --gGameShowEventHuds;
    cFEGSWorld& world = cFEGSWorld::Get();
    if (mSyncPending) world.CancelSyncPoint(SYNC_POINT);
    if (mListening) world.RemoveAVListener(this);
    world.SetGlobalAudioParam("MiniGameTimeLeft", 0.0f);
    world.PlaySound("MinigameHudExit");
}

int32_t cFEGSCommon::LocalPlayer() const { return cFEGSWorld::Get().GetLocalPlayer(); }

// Maps a player slot to its display slot. A player outside the rows comes back unchanged, and so
// does one whose display slot would be outside them, so the result is in range whenever the input
// is.
int32_t cFEGSCommon::DisplayIndex(int32_t player) const {
    if (player < 0 || player >= NUM_ROWS) return player;
    const int32_t index = mMiniGame != nullptr ? mMiniGame->GetDisplaySlot(player) : player;
    return index >= 0 && index < NUM_ROWS ? index : player;
}

int32_t cFEGSCommon::PlayerAtRank(int32_t position) const {
    return mMiniGame != nullptr ? mMiniGame->GetPlayerSlot(position) : cMiniGameInterface::NO_PLAYER;
}

int32_t cFEGSCommon::Score(int32_t player) const { return mMiniGame != nullptr ? mMiniGame->GetScore(player) : 0; }

// With 4.3 seconds left this gives 5 rounded up and 4 otherwise. A clock past its limit gives 0,
// never a negative number, and so does having no minigame.
int32_t cFEGSCommon::SecondsLeft(bool roundUp) const {
    if (mMiniGame == nullptr) return 0;
    const float left = mMiniGame->mTimeLimit - mMiniGame->mClock;
    const int32_t seconds = static_cast<int32_t>(roundUp ? std::ceil(left) : left);
    return seconds > 0 ? seconds : 0;
}

// Needs mMiniGame set beforehand, as the colour names and the players' names come from it.
void cFEGSCommon::BindWidgets() {
    cFEWidget* root = mScreen;
    mStatus = Child(root, "w_status");
    for (int32_t n = 0; n < NUM_ROWS; ++n) {
        tRow& row = mRows[n];
        char name[TEXT_LENGTH];
        SubstituteNumber(name, TEXT_LENGTH, "w_pos%d", n + 1);
        row.mRow = Child(mStatus, name);
        for (int32_t j = 0; j < NUM_ROWS; ++j) {
            // Entry j belongs to player j, though the widget is named by display slot: if player 2
            // has display slot 0, mColours[2] is "player_colour_1". RefreshScoreboard can then
            // index by player.
            SubstituteNumber(name, TEXT_LENGTH, "player_colour_%d", DisplayIndex(j) + 1);
            row.mColours[j] = Child(row.mRow, name);
        }
        row.mHighlight = Child(row.mRow, "w_highlight_selectplayer");
        row.mScore = Child(row.mRow, "score");
        row.mMeter = Child(row.mRow, "cFEMeter");
        row.mPortrait = Child(row.mRow, "portrait");
        row.mJammed = Child(row.mRow, "player_jammed");
        row.mName = Child(row.mRow, "player_name");
        if (mMiniGame != nullptr) {
            char player[cMiniGameInterface::NAME_LENGTH];
            // Rows start with player n in row n, matching the order that Init puts in mShownOrder.
            mMiniGame->GetPlayerDisplayName(n, player, sizeof(player));
            PutText(row.mName, player);
        }
    }
    mTimerGroup = Child(root, "w_minigame_timer");
    mTimer = Child(mTimerGroup, "w_timer_text");
    mTimeUpWidget = Child(root, "wTimeUp");
    mCountdown = Child(root, "count_down");
    mScoreText = Child(root, "w_points_text");
    mPointGroup = Child(root, "pointscored_group");
    mTotalPoints = Child(mPointGroup, "total_points");
    mNewWaveGroup = Child(root, "newwave_group");
    mNewWave = Child(mNewWaveGroup, "new_wave");
    for (int32_t n = 0; n < NUM_ROWS; ++n) {
        char name[TEXT_LENGTH];
        SubstituteNumber(name, TEXT_LENGTH, "w_result%d", n + 1);
        mResults[n] = Child(root, name);
    }
    if (cFEWidget* fade = Child(Child(root, "weapons"), "fadein")) fade->SetState(ENTER);
}

bool cFEGSCommon::Init() {
    cFEGSWorld& world = cFEGSWorld::Get();
    mMiniGame = world.GetLevelMiniGame();
    const int32_t type = mMiniGame != nullptr ? mMiniGame->GetType() : 0;
    // mType indexes the per-type point thresholds, so a type out of range becomes 0.
    mType = type >= 0 && type < fegs::NUM_TYPES ? type : 0;
    // The guard keeps a repeated Init from registering the listener twice.
    if (!mListening) world.AddAVListener(this);
    mListening = true;
    BindWidgets();
    // Controls stay in the menu state until StartGame, or the branch below for an event already
    // running, switches them to play.
    world.SetControllerState(CONTROLLER_MENU);
    mPoints = 0;
    // The shown order starts as players 0 to 3 from the top, the baseline against which the first
    // rank change is measured.
    for (int32_t i = 0; i < NUM_ROWS; ++i) mShownOrder[i] = i;
    mRankAnimationRunning = mClockStopped = mTenSecondsPosted = mTimeUp = false;
    mLastSeconds = SecondsLeft(false);
    if (world.IsMissionMatch() && mMiniGame != nullptr && mMiniGame->IsPlaying()) {
        // Back over an event already under way: the scoreboard takes the current order at once.
        mState = STATE_IDLE;
        ShowTimer();
        world.SetControllerState(CONTROLLER_PLAY);
        // The first refresh records the current order as shown. Dropping the flag lets the second
        // one clear the move states and fill the rows, with no wait for the layout's
        // UpdateWidgetRanks event.
        mRankAnimationRunning = true;
        RefreshScoreboard();
        mRankAnimationRunning = false;
        RefreshScoreboard();
    }
    RefreshScoreboard();
    dbLog("[GS] Event HUD for minigame %d\n", mType);
    return true;
}

bool cFEGSCommon::Enter(const tFENavParams*) {
    if (!Init()) return false;
    Refresh();
    return true;
}

// An event already under way in a mission match needs no start, so it skips the sync point and the
// enter sound.
void cFEGSCommon::Refresh() {
    cFEGSWorld& world = cFEGSWorld::Get();
    if (world.IsMissionMatch() && mMiniGame != nullptr && mMiniGame->IsPlaying()) return;
    world.AddPendingSync();
    // Must be set before the broadcast, because OnSyncPointReached ignores a sync point that is
    // not pending and may be called directly on the next line.
    mSyncPending = true;
    // Alone, with nothing to send it, the sync point is reached at once.
    if (!world.BroadcastSyncPoint(SYNC_POINT, OnSyncPointReached, this)) OnSyncPointReached(SYNC_POINT, this);
    world.PlaySound("MinigameHudEnter");
}

// Registered as a plain callback, with the HUD passed back as the untyped pointer. Clearing
// mSyncPending first makes a second arrival do nothing, so the ready notice and the prepare event
// go out once per Refresh.
void cFEGSCommon::OnSyncPointReached(int32_t syncPoint, void* screen) {
    auto* self = static_cast<cFEGSCommon*>(screen);
    if (self == nullptr || syncPoint != SYNC_POINT || !self->mSyncPending) return;
    self->mSyncPending = false;
    cFEGSWorld& world = cFEGSWorld::Get();
    world.CancelSyncPoint(SYNC_POINT);
    world.RemovePendingSync();
    world.NotifyMiniGameReady();
    dbLog("[GS] Event HUD sync point reached\n");
    world.PostAVEvent(AV_EVENT_PREPARE);
}

// Handles the state first, then the running display. False is returned once the HUD has handed
// over to a pause, a dialog or another screen; true keeps it going.
bool cFEGSCommon::Update() {
    cFEGSWorld& world = cFEGSWorld::Get();
    switch (mState) {
        // Returns before the clock and scoreboard, so neither moves while negotiation lasts.
        case STATE_NEGOTIATING: return true;
        case STATE_PAUSE_REQUESTED:
            // A refused pause leaves the state as it is, so the request is tried again at the next
            // update.
            if (RequestPause()) return false;
            break;
        case STATE_PREPARED:
            if (mMiniGame != nullptr && mMiniGame->IsReadyForIntro()) {
                if (!world.IsPeerStarted()) world.NotifyMiniGameReady();
                StartCountdown();
            }
            break;
        case STATE_RESULT_MESSAGE:
            // Both are needed: time must be up here and the minigame must have locked its results,
            // or the hand-over would read scores that can still change.
            if (mTimeUp && mMiniGame != nullptr && mMiniGame->mResultsLocked) {
                const int32_t kind = world.GetMatchKind();
                // After the last event of these two match kinds the HUD goes straight to the
                // results screen, without FinishEvent.
                if (world.GetGameShowEventIndex() == world.GetGameShowEventCount() && (kind == 1 || kind == 2)) {
                    world.SetControllerState(CONTROLLER_MENU);
                    world.SetCameraResultsMode();
                    world.GoToScreen(HashName("GSChallengeResults"));
                    return false;
                }
                if (FinishEvent()) return false;
            }
            break;
        default: break;
    }
    if (mMiniGame == nullptr || !mMiniGame->IsPlaying()) return true;
    UpdateTimer();
    RefreshScoreboard();
    const int32_t seconds = SecondsLeft(false);
    // A cue needs more than 8 whole seconds left. Resetting the sum afterwards means the threshold
    // has to be earned again before the next cue, while the total in the popup is kept.
    if (mAccumulatedPoints >= POINT_GAIN_THRESHOLDS[mType] && seconds > POINT_GAIN_MIN_SECONDS) {
        const tGSAudioVariable variables[] = {{"RemainingTime", seconds},
                                              {"PointsScored", mAccumulatedPoints},
                                              {"minigameGameType", mType},
                                              {"minigamePlayer", LocalPlayer()}};
        world.PostAudio("MinigamePointGain", variables, 4);
        mAccumulatedPoints = 0;
    }
    return true;
}

void cFEGSCommon::ShowTimer() {
    if (mTimerGroup != nullptr) mTimerGroup->SetState(ENTER);
    if (mStatus != nullptr) mStatus->SetState(ENTER);
}

// Play does not begin here: StartGame runs when the layout reports EndCountdown.
void cFEGSCommon::StartCountdown() {
    mState = STATE_COUNTDOWN;
    Restart(mCountdown, TRIGGER);
    cFEGSWorld::Get().SetCameraPlayMode(mType);
    dbLog("[GS] Event HUD counts down\n");
}

// Reached from the EndCountdown event. The state goes idle, and from then on Update works from the
// minigame's own IsPlaying.
void cFEGSCommon::StartGame() {
    cFEGSWorld& world = cFEGSWorld::Get();
    mState = STATE_IDLE;
    ShowTimer();
    world.SetControllerState(CONTROLLER_PLAY);
    world.PlayMiniGameStart();
    if (mMiniGame != nullptr) {
        mMiniGame->StartPlay();
        dbLog("[Minigame] %d play after the countdown\n", mMiniGame->GetType());
    }
    const tGSAudioVariable type[] = {{"minigameGameType", mType}};
    world.PostAudio("MinigameGameStart", type, 1);
    world.SetGlobalAudioParam("minigameGameType", static_cast<float>(mType));
}

// Does nothing once mClockStopped is set, so the time-up text, sound and animation run once. The
// seconds are rounded up, so 00:00 shows only when no time is left or time-up was signalled.
void cFEGSCommon::UpdateTimer() {
    if (mClockStopped) return;
    cFEGSWorld& world = cFEGSWorld::Get();
    const int32_t s = SecondsLeft(true);
    // A new second reopens the spoken countdown; within the same second mSecondsPosted keeps it
    // from repeating at each update.
    if (s < mLastSeconds) {
        mLastSeconds = s;
        world.SetGlobalAudioParam("MiniGameTimeLeft", static_cast<float>(s));
        mSecondsPosted = false;
    }
    // mTimeUp forces the end even if the clock still has time on it.
    if (mTimeUp || s == 0) {
        SafeStrCopy(mTimerText, "00:00", TEXT_LENGTH);
        PutText(mTimer, mTimerText);
        Restart(mTimer, TRIGGER);
        mClockStopped = true;
        world.PostAudio(SECONDS_LEFT[0], nullptr, 0);
        if (world.IsMissionMatch()) Show(mTimeUpWidget, false);
        Restart(mTimeUpWidget, TRIGGER);
    } else {
        // Here s is at least 1, so the index stays within 1 to 10; entry 0 is posted by the branch
        // above.
        if (s <= TEN_SECONDS && !mSecondsPosted) {
            world.PostAudio(SECONDS_LEFT[s], nullptr, 0);
            mSecondsPosted = true;
        }
        // Strictly below ten, so with whole seconds this fires at 9, one second after the spoken
        // 10.
        if (s < TEN_SECONDS && !mTenSecondsPosted) {
            mTenSecondsPosted = true;
            world.PostAudio("MinigameTenSecondsLeft", nullptr, 0);
            Restart(mTimer, FULL);
        }
        // A fixed format the compiler checks against its two numbers; a second's text is made once.
        if (s != mShownClock || mTimerText[0] == '\0')
            std::snprintf(mTimerText, TEXT_LENGTH, "%02d:%02d", s / 60, s % 60);
    }
    // The value -1 matches no real second, so a stopped clock is never taken for one already
    // formatted.
    mShownClock = mClockStopped ? -1 : s;
    PutText(mTimer, mTimerText);
    // At most one announcement is posted per call, and the index moves on even if the cue is left
    // out, so each is considered once.
    if (mTimedAnnouncements < NUM_TIMED_ANNOUNCEMENTS && s < TIMED_ANNOUNCEMENT_SECONDS[mTimedAnnouncements]) {
        const int32_t leader = DisplayIndex(PlayerAtRank(0));
        // The first announcement is dropped while the leader has no points, as there is no lead to
        // speak of yet.
        if (mTimedAnnouncements > 0 || Score(leader) != 0) {
            const int32_t gap = mRows[0].mShownScore - mRows[1].mShownScore;
            // A lead of 150 gives range 1, 200 and 2000 both give 2, and 2001 gives 0.
            const int32_t range = gap < 200 ? 1 : gap <= 2000 ? 2 : 0;
            const tGSAudioVariable variables[] = {
                {"minigameGameType", mType}, {"minigamePlayer", leader}, {"minigameScoreRange", range}};
            world.PostAudio(TIMED_ANNOUNCEMENTS[mTimedAnnouncements], variables, 3);
        }
        ++mTimedAnnouncements;
    }
}

// Compares the minigame's ranking with the shown one. With animate it starts the row moves and
// records the new order; without it, a change during a running move drops the flag and refreshes
// again. That inner refresh comes back with animate true, so the recursion stops there.
void cFEGSCommon::UpdateRankOrder(bool animate) {
    if (animate) {
        mRankAnimationRunning = false;
        // Only a move sets these states, so the rows are cleared once after it rather than every frame.
        if (mRowStatesSet)
            for (tRow& row : mRows)
                if (row.mRow != nullptr) row.mRow->ClearState(NORMAL_STATE_MASK);
        mRowStatesSet = false;
    }
    int32_t order[NUM_ROWS];
    bool changed = false;
    for (int32_t i = 0; i < NUM_ROWS; ++i) {
        order[i] = PlayerAtRank(i);
        changed = changed || order[i] != mShownOrder[i];
    }
    if (!changed) return;
    if (!animate) {
        mRankAnimationRunning = false;
        RefreshScoreboard();
        return;
    }
    mRankAnimationRunning = true;
    for (int32_t r = 0; r < NUM_ROWS; ++r) {
        // A player missing from the new order keeps i equal to r, which gives the row no move.
        int32_t i = r;
        for (int32_t k = 0; k < NUM_ROWS; ++k)
            if (order[k] == mShownOrder[r]) i = k;
        uint32_t state = 0;
        // The state tells how far the row's player moves: up one, two or three places each has its
        // own, any drop shares one. From order 0,1,2,3 to 2,0,1,3, row 2 gets FULL, rows 0 and 1
        // get DECREASE and row 3 gets none.
        if (i == r - 1) state = INCREASE;
        else if (i == r - 2) state = FULL;
        else if (i == r - 3) state = TRIGGER;
        else if (i > r) state = DECREASE;
        if (state != 0 && mRows[r].mRow != nullptr) {
            mRows[r].mRow->SetState(state);
            mRowStatesSet = true;
        }
    }
    // Recorded at the start of the move, so later refreshes see no change and do not start it
    // again.
    for (int32_t i = 0; i < NUM_ROWS; ++i) mShownOrder[i] = order[i];
}

void cFEGSCommon::RefreshScoreboard() {
    // A running move passes false, which leaves its row states untouched unless the order changes
    // again.
    UpdateRankOrder(!mRankAnimationRunning);
    // While rows move they keep their old players; the contents are swapped when UpdateWidgetRanks
    // ends the move and refreshes.
    if (mRankAnimationRunning) return;
    cFEGSWorld& world = cFEGSWorld::Get();
    const int32_t local = LocalPlayer();
    const int32_t points = Score(local);
    // An empty buffer marks a number never written, so the first refresh draws it even if it
    // equals the remembered value.
    if (points != mShownPoints || mScoreBuffer[0] == '\0') PutNumber(mScoreText, points, mScoreBuffer, TEXT_LENGTH);
    mShownPoints = points;
    const int32_t top = Score(DisplayIndex(PlayerAtRank(0)));
    for (int32_t i = 0; i < NUM_ROWS; ++i) {
        tRow& row = mRows[i];
        const int32_t d = PlayerAtRank(i);
        // A rank that names no player leaves its row empty.
        if (d < 0 || d >= NUM_ROWS) continue;
        Show(row.mHighlight, d == local);
        for (int32_t j = 0; j < NUM_ROWS; ++j) Show(row.mColours[j], d == j);
        if (row.mPortrait != nullptr && row.mPortrait->GetType() == FE_TYPE_BITMAP_LIST)
            static_cast<cFEBitmapList*>(row.mPortrait)->GetSelection().SetIndex(DisplayIndex(d), false);
        const int32_t score = Score(d);
        if (score != row.mShownScore || row.mScoreText[0] == '\0') PutNumber(row.mScore, score, row.mScoreText, TEXT_LENGTH);
        row.mShownScore = score;
        // The meter takes the share of the leader's score in hundredths.
        const float fraction = top > 0 ? static_cast<float>(row.mShownScore) / static_cast<float>(top) : 0.0f;
        // A score of 150 against a top of 200 sets index 75. A top of zero or less gives 0, which
        // avoids dividing by zero.
        if (row.mMeter != nullptr && row.mMeter->GetType() == FE_TYPE_METER)
            static_cast<cFEMeter*>(row.mMeter)->GetSelection().SetIndex(static_cast<int32_t>(fraction * 100.0f), false);
        // The name is read again when the row takes another player.
        if (mMiniGame != nullptr && row.mShownPlayer != d) {
            char name[cMiniGameInterface::NAME_LENGTH];
            mMiniGame->GetPlayerDisplayName(d, name, sizeof(name));
            PutText(row.mName, name);
        }
        row.mShownPlayer = d;
        if (mType != TYPE_SHOOTING_GALLERY) continue;
        if (world.HasPeer(d) && world.IsPlayerJammed(d)) {
            Show(row.mScore, false);
            if (!Shown(row.mJammed)) {
                Show(row.mJammed, true);
                row.mJammed->SetState(EXIT);
            }
        } else if (Shown(row.mJammed)) {
            // Runs once when a jam ends, while the jammed mark is still visible, and puts the
            // score back in its place.
            Show(row.mScore, true);
            Show(row.mJammed, false);
        }
    }
}

void cFEGSCommon::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr) return;
    cFEGSWorld& world = cFEGSWorld::Get();
    const tAVEventData* data = event->GetData();
    // An event without data yields player -1, which the points case rejects.
    const int32_t player = data != nullptr ? data->mValues[0] : -1;
    const int32_t value = data != nullptr ? data->mValues[1] : 0;
    switch (event->mId) {
        case AV_EVENT_NEGOTIATE:
            if (world.IsMissionMatch()) {
                mState = STATE_NEGOTIATING;
                // The negotiating state holds Update back until another event or layout message
                // changes it.
                world.BroadcastNegotiation(LocalPlayer());
            }
            break;
        case AV_EVENT_PREPARE:
            if (mMiniGame != nullptr) mMiniGame->PrepareIntro();
            mState = STATE_PREPARED;
            break;
        case AV_EVENT_TIME_UP:
            // The event alone is not enough: the minigame must itself be finished before the clock
            // is forced to zero.
            if (mMiniGame != nullptr && mMiniGame->GetState() == cMiniGameInterface::STATE_FINISHED) {
                mTimeUp = true;
                world.SetGlobalAudioParam("minigameGameType", -1.0f);
                UpdateTimer();
            }
            break;
        case AV_EVENT_POINTS: {
            // Only the local player's points, and never a player past the four rows.
            if (player < 0 || player >= NUM_ROWS || player != LocalPlayer()) break;
            world.PostAudio("MinigamePointGainHud", nullptr, 0);
            // Points that arrive while the popup is still busy are added to it: 50 and then 30
            // show 80. Once it is idle, or for this one type at any time, the count starts again
            // at 30.
            if (mPointGroup != nullptr && mPointGroup->IsBusy() && mType != TYPE_HAMSTRO_BALL) {
                mPoints += value;
                mAccumulatedPoints += value;
            } else {
                mPoints = value;
                mAccumulatedPoints = value;
            }
            if (mType != TYPE_HAT_TRICK) PutNumber(mTotalPoints, mPoints, mPointsText, TEXT_LENGTH);
            ShowPointPopup();
            break;
        }
        case AV_EVENT_LEAD_CHANGE: {
            const int32_t w = SecondsLeft(false);
            const int32_t last = mType == TYPE_ELKHORN || mType == TYPE_HAT_TRICK ? 78 : 108;
            // The cue is kept to the middle of the event: 11 to 78 seconds left for two of the
            // types, 11 to 108 for the others.
            if (w < 11 || w > last) break;
            const tGSAudioVariable variables[] = {{"minigameGameType", mType},
                                                  {"minigamePlayer", DisplayIndex(PlayerAtRank(0))}};
            world.PostAudio("MinigameTakesLead", variables, 2);
            break;
        }
        default: break;
    }
}

void cFEGSCommon::ShowPointPopup() {
    if (mPointGroup == nullptr) return;
    if (!IsVisibleInTree(mPointGroup)) Show(mPointGroup, true);
    // Cleared on the group first, so a popup still marked from earlier points can be triggered
    // again.
    mPointGroup->ClearState(TRIGGER);
    const int32_t local = LocalPlayer();
    int32_t position = 0;
    for (cFEWidget* child = mPointGroup->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child)) {
        if (!child->IsAnim()) continue;
        // Animated children are matched by order to the scoreboard rows, so only the one at the
        // local player's shown rank is triggered.
        if (position < NUM_ROWS && mShownOrder[position] == local) child->SetState(TRIGGER);
        ++position;
    }
    for (const char* name : {"sparkle", "total_points", "frame"})
        if (cFEWidget* child = Child(mPointGroup, name)) child->SetState(TRIGGER);
}

// Receives the layout's messages that move the HUD on. A handled name returns true even if the
// current state makes it a no-op.
bool cFEGSCommon::HandleEvent(const tFEEventRecord& event, uint32_t) {
    const uint32_t name = event.mNameHash;
    if (name == HashName("ResultMessageEnd")) {
        mState = STATE_RESULT_MESSAGE;
    } else if (name == HashName("EndCountdown")) {
        StartGame();
    } else if (name == HashName("UpdateWidgetRanks")) {
        mRankAnimationRunning = false;
        RefreshScoreboard();
    } else if (name == HashName("ShowPauseMenu")) {
        // Only marks the request; Update opens the pause menu. Outside a running mission match the
        // message is consumed without effect.
        if (cFEGSWorld::Get().IsMissionMatch() && mMiniGame != nullptr &&
            mMiniGame->GetState() == cMiniGameInterface::STATE_RUNNING)
            mState = STATE_PAUSE_REQUESTED;
    } else if (name != HashName("ControllerDisconnected")) {
        return false;
    }
    return true;
}

bool cFEGSCommon::HandleInput(int32_t action, int32_t) {
    if (action != INPUT_START || !cFEGSWorld::Get().IsGameShowFlow()) return false;
    return RequestPause();
}

// Refused unless the minigame is running, so a start press at other times is reported as
// unhandled. A mission match navigates to the pause screen, other matches open a dialog over the
// HUD.
bool cFEGSCommon::RequestPause() {
    if (mMiniGame == nullptr || mMiniGame->GetState() != cMiniGameInterface::STATE_RUNNING) return false;
    cFEGSWorld& world = cFEGSWorld::Get();
    if (world.IsMissionMatch()) return world.RequestNavigation(mScreen, HashName("IGPause"), 1, 6);
    return world.ShowDialog(fedialogkeys::HASH_DLG_GS_PAUSE, nullptr);
}

bool cFEGSCommon::FinishEvent() {
    cFEGSWorld& world = cFEGSWorld::Get();
    world.SetCameraResultsMode();
    if (world.IsMissionMatch()) {
        int32_t place = world.GetGameShowRank(0);
        // Any rank outside 0 to 3 counts as last place, which keeps the index inside
        // MISSION_PLACES; a rank of -1 sends "KxrDone_Place_3".
        if (place < 0 || place > 3) place = 3;
        world.SendEventToMissions(HashName(MISSION_PLACES[place]));
        world.RequestNavigation(mScreen, HashName("CinematicHud"), 4, 0);
    } else {
        // Leaving the result state keeps a later Update from finishing the same event twice.
        mState = STATE_IDLE;
        world.SetControllerState(CONTROLLER_MENU);
        world.RequestNavigation(mScreen, HashName("GSChallengeResults"), 4, 0);
    }
    dbLog("[GS] Event HUD finishes the event\n");
    return true;
}
