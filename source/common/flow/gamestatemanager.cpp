// The game state manager and its command steps.
#include "source/common/flow/gamestatemanager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/camera/camerabehaviorboom.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/economy/economyvalues.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"

namespace {

// The manager's one name table: the commands, then the sync states.
constexpr const char* COMMAND_NAMES[GS_COMMAND_NONE + 1] = {
    "START LEVEL",    "FIN. START LEVEL", "SHUTDOWN LEVEL", "START CINEMATIC",      "SHUTDOWN CINEMATIC",
    "COMP. NET LOAD", "STREAMING LEVEL",  "HOST WAITING",   "DAY NIGHT TRANSITION", "LOAD PREV GAME",
    "START POKER",    "SHUTDOWN POKER",   "invalid"};
// Indexed by the sync state, so the order must follow the enum; the last slot is the text for
// GS_SYNC_INVALID itself.
constexpr const char* SYNC_STATE_NAMES[GS_SYNC_INVALID + 1] = {
    "IDLE", "EXECUTING", "WAIT TO BEGIN", "WAIT TO END", "SHOW LOAD SCREEN", "HIDE LOAD SCREEN", "invalid"};

// Points 1 to 4 open or close a command through OnSyncComplete. Points 11 to 15 leave the sync
// state alone and move a running command from one of its steps to the next.
constexpr int32_t SYNC_BEGIN = 1, SYNC_BEGIN_SHUTDOWN_LEVEL = 2, SYNC_END = 3, SYNC_END_NET_LOAD = 4;
constexpr int32_t SYNC_FINISH_START = 11, SYNC_START_LEVEL_LOADED = 12, SYNC_START_LEVEL_FINISHED = 13;
constexpr int32_t SYNC_CINEMATIC_END_FINISHED = 14, SYNC_CINEMATIC_END_RELEASED = 15;
constexpr uint32_t PLAYER_FLAG_LEVEL_LOADING = 2;
// The snapshot is sized and saved with MODE_SAVE and loaded with MODE_RESTORE. GetSaveSize and
// Save must be given the same mode, or the buffer may not fit what is written.
constexpr uint32_t MODE_SAVE = 0x10000, MODE_RESTORE = 0xC0000;

// The loading message of a level's entry: by level id and, where it matters, entry point.
struct tLoadingMessageRow {
    // Compared with the level id first; the entry point is looked at only in rows of the same
    // level.
    int32_t mLevel;
    const char* mEntryPoints;  // '|'-separated names; null: any entry point
    const char* mZone;         // "%s" takes "night" or "day"; null clears the message
    int32_t mStringId;
};
// The first matching row wins, so a level's rows with named entry points must stand before its
// null row. Level 28 entered at "EntryUnderground" takes string 891 and at any other entry point
// 888; with the two rows swapped, 891 would never be reached.
constexpr tLoadingMessageRow LOADING_MESSAGES[] = {
    {1, nullptr, "zone_corvane", 5005},
    {2, nullptr, "zone_arena", 5006},
    {5, nullptr, "zone_arena", 5007},
    {6, nullptr, "zone_maremont", 5008},
    {12, nullptr, "zone_crestfield", 5009},
    {28, "EntryZovuzir|EntryUnderground", "zone_foodbarn", 891},
    {28, nullptr, "zone_luckyspur", 888},
    {29, "", nullptr, 0},
    {29,
     "EntryCorvaneCasino|EntryCorvaneCasino1|EntryCorvaneCasino2|EntryArena|EntryArena1|EntryArena2|EntryTheatreRoof",
     "zone_paradisewalk_%s", 847},
    {29, "EntryMaremontCasino|EntryGlimmerHotel|EntryCrownPointPlaza", "zone_prospectpark_%s", 8},
    {29, nullptr, "zone_neonstrip_%s", 9},
    {36, nullptr, "zone_safehouse", 82004},
    {40, nullptr, "zone_safehouse", 82004},
    {39, nullptr, "zone_crownpoint", 5012},
    {42, "EntryGlimmerPark", "zone_glimmercityhotel", 885},
    {42, nullptr, "zone_southplaza", 5013},
    {46, nullptr, "zone_tunnels", 5014},
    {47, nullptr, "zone_zovuzir", 5015},
};

// Whether the entry point's name hash is one of the '|'-separated names'.
bool EntryMatches(const char* names, const char* entryPoint) {
    // A null entry point is treated as the empty name throughout.
    const uint32_t hash = HashName(entryPoint != nullptr ? entryPoint : "");
    // An empty list matches only a missing entry point. Level 29 without one therefore stops at
    // its "" row, whose null zone clears the message, and does not fall through to the
    // "zone_neonstrip_%s" row.
    if (names[0] == '\0') return entryPoint == nullptr || entryPoint[0] == '\0';
    for (const char* start = names;;) {
        const char* end = std::strchr(start, '|');
        const int32_t length = end ? int32_t(end - start) : int32_t(std::strlen(start));
        char name[64];
        // The size passed counts the terminator, so the copy stops just before the '|': for
        // "EntryArena|..." the length is 10 and the size 11. A name in the table may have at most
        // 63 characters, since a longer one is cut and its hash no longer matches.
        SafeStrCopy(name, start, size_t(length + 1) < sizeof(name) ? size_t(length + 1) : sizeof(name));
        if (HashName(name) == hash) return true;
        if (end == nullptr) return false;
        start = end + 1;
    }
}

// The region is looked up by name at each use, so no index is kept here. Without a region called
// "Level" the result is -1, and the callers then enter or end nothing.
int32_t FindLevelRegion() {
    for (int32_t region = 0; region < 64; ++region) {
        const char* name = cMemoryNanny::GetRegionName(region);
        if (name != nullptr && std::strcmp(name, "Level") == 0) return region;
    }
    return -1;
}

}  // namespace

GamestateMan::GamestateMan() = default;

// The snapshot is raw bytes from operator new[], so it is released with the matching operator
// delete[]; a null pointer is allowed.
GamestateMan::~GamestateMan() { operator delete[](mSnapshot); }

const char* GamestateMan::GetCommandName(int32_t command) {
    // GS_COMMAND_NONE is a legal index and gives "invalid"; "bad" marks a number outside the
    // table.
    return (command >= 0 && command <= GS_COMMAND_NONE) ? COMMAND_NAMES[command] : "bad";
}

const char* GamestateMan::GetSyncStateName(int32_t state) {
    return (state >= 0 && state <= GS_SYNC_INVALID) ? SYNC_STATE_NAMES[state] : "bad";
}

// The start and the shutdown of a level share one kind, so the pair queued by StartLevel looks
// like a single change. Commands without a kind of their own, such as GS_STREAMING_LEVEL, give 0.
uint32_t GamestateMan::GetLoadingScreenKind(int32_t command) {
    switch (command) {
        case GS_START_LEVEL:
        case GS_SHUTDOWN_LEVEL: return feevents::HASH_LEVEL_CHANGE;
        case GS_START_CINEMATIC:
        case GS_START_POKER: return feevents::HASH_CINE_START;
        case GS_SHUTDOWN_CINEMATIC:
        case GS_SHUTDOWN_POKER: return feevents::HASH_CINE_FINISH;
        case GS_DAY_NIGHT_TRANSITION: return feevents::HASH_TIME_SLATE;
        default: return 0;
    }
}

// The text is cut at 255 characters, and it is dropped when the world has no trace callback.
void GamestateMan::Trace(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (mWorld.mTrace) mWorld.mTrace(mWorld.mContext, text);
}

// The capacity is added before the remainder so that a write index that has wrapped doesn't give a
// negative count. With the read index at QUEUE_CAPACITY - 2 and the write index at 1, the three
// slots between them count as 3.
int32_t GamestateMan::GetQueuedCount() const { return (mQueueWrite - mQueueRead + QUEUE_CAPACITY) % QUEUE_CAPACITY; }

// ---- Queueing ----

bool GamestateMan::IsSessionFullyConnected() const { return ::IsSessionFullyConnected(); }

bool GamestateMan::QueueCommand(int32_t command, cScene* scene, const void* parameter) {
    return QueueCommand(command, scene, parameter, false);
}

// Parameters are copied into one record per kind of command, not into the queue entry. The
// caller's object may go away after the call, a null parameter keeps the record's last contents,
// and a second command of the same kind replaces the values of one still waiting.
bool GamestateMan::QueueCommand(int32_t command, cScene* scene, const void* parameter, bool atFront) {
    // One slot stays empty, because equal indices mean an empty queue; at most QUEUE_CAPACITY - 1
    // commands wait. The test comes before the switch, so a command refused for lack of room
    // changes no record.
    if ((mQueueWrite + 1) % QUEUE_CAPACITY == mQueueRead) {
        dbAssert(0 && "Overflowed game state manager event queue.");
        return false;
    }
    switch (command) {
        case GS_START_LEVEL:
            if (parameter) mStartLevelRecord = *static_cast<const tLevelTransition*>(parameter);
            mStartLevelPending = true;
            // Chosen when the command is queued, not when it begins, so the text is already set
            // when the screen comes up for the shutdown in front. The day variant is used here:
            // level 29 at "EntryArena" gives "zone_paradisewalk_day".
            ChooseLoadingMessage(mStartLevelRecord.mCurrentLevel, mStartLevelRecord.mEntryPointName, false);
            break;
        case GS_SHUTDOWN_LEVEL:
            if (parameter) mShutdownLevelRecord = *static_cast<const tLevelTransition*>(parameter);
            mShutdownLevelPending = true;
            break;
        case GS_START_CINEMATIC:
            if (parameter) mCinematicRecord = *static_cast<const tPlayCinematic*>(parameter);
            mCinematicPending = true;
            break;
        case GS_SHUTDOWN_CINEMATIC:
        case GS_SHUTDOWN_POKER:
            // A shutdown already waiting for the same scene is reported as queued and not added
            // again, so callers may ask for it repeatedly.
            for (int32_t i = mQueueRead; i != mQueueWrite; i = (i + 1) % QUEUE_CAPACITY)
                if (mQueue[i].mCommand == command && mQueue[i].mScene == scene) return true;
            break;
        case GS_STREAMING_LEVEL:
            // A null parameter means that no event is posted at the end of the streaming command.
            mStreamingPostEvent = parameter != nullptr && *static_cast<const uint8_t*>(parameter) != 0;
            mStreamingPending = true;
            break;
        case GS_DAY_NIGHT_TRANSITION:
            if (parameter) mDayNightAction = *static_cast<const int32_t*>(parameter);
            mDayNightPending = true;
            break;
        case GS_LOAD_PREV_GAME:
            // It would begin without a begin point, and nothing would ever move it on.
            dbLog("GamestateMan: LOAD PREV GAME is not queued\n");
            return false;
        default:
            if (command < 0 || command >= GS_COMMAND_NONE) {
                dbAssert(command >= 0 && command < GS_COMMAND_NONE);
                return false;
            }
            break;
    }
    if (atFront) {
        // Going to the front moves the read index back by one, from 0 to QUEUE_CAPACITY - 1. The
        // room test above holds for this end too, since either way one more slot is taken.
        mQueueRead = (mQueueRead + QUEUE_CAPACITY - 1) % QUEUE_CAPACITY;
        mQueue[mQueueRead] = tQueueEntry{command, scene};
    } else {
        mQueue[mQueueWrite] = tQueueEntry{command, scene};
        mQueueWrite = (mQueueWrite + 1) % QUEUE_CAPACITY;
    }
    return true;
}

// The shutdown is queued before the start, so the old level is gone before the new one begins.
// Both records can be locals because QueueCommand copies them, and nothing runs yet: Update takes
// the pair up later. The tag is kept so that RestartLevel can pass it on again.
void GamestateMan::StartLevel(cScene* scene, int32_t levelId, const char* entryPointName, int32_t tag) {
    tLevelTransition shutdown;
    shutdown.mAction = 1;
    shutdown.mFlags[0] = 1;
    tLevelTransition start;
    start.mAction = 0;
    start.mCurrentLevel = levelId;
    start.mFlags[0] = entryPointName != nullptr ? 1 : 0;
    start.mFlags[2] = 1;
    SafeStrCopy(start.mEntryPointName, entryPointName ? entryPointName : "", sizeof(start.mEntryPointName));
    mStartLevelTag = tag;
    QueueCommand(GS_SHUTDOWN_LEVEL, scene, &shutdown);
    QueueCommand(GS_START_LEVEL, scene, &start);
}

bool GamestateMan::RestartLevel(cScene* scene) {
    // Nothing can be restarted before a level has been recorded as started.
    if (mStartLevelId <= LEVEL_NONE) return false;
    // Copied first: the start's record is written from the name.
    char entryPoint[sizeof(mStartEntryPoint)];
    SafeStrCopy(entryPoint, mStartEntryPoint, sizeof(entryPoint));
    StartLevel(scene, mStartLevelId, entryPoint[0] != '\0' ? entryPoint : nullptr, mStartLevelTag);
    mWorldRestartDue = true;
    return true;
}

// Waiting, running and halted all count as busy. Player flags count as well unless the caller asks
// to ignore them.
bool GamestateMan::IsBusy(bool ignorePlayerFlags) const {
    if (mCurrentCommand != GS_COMMAND_NONE || GetQueuedCount() > 0) return true;
    if (mHaltGameUpdate) return true;
    return !ignorePlayerFlags && IsAnyPlayerFlagged();
}

// The halt lasts until the next begin point completes; OnSyncComplete is what lifts it.
void GamestateMan::EnableHaltGameUpdate(const char* reason) {
    Trace("GamestateMan::EnableHaltGameUpdate(%s)\n", reason ? reason : "");
    mHaltGameUpdate = true;
}

// ---- States ----

void GamestateMan::SetSyncState(int32_t state) {
    mSyncState = state;
    // The command stored is the one current at that moment. BeginNextCommand runs while there is
    // none, so its entry prints as "invalid:WAIT TO BEGIN"; the command's name appears from
    // EXECUTING on.
    mHistory[mHistoryIndex] = tHistoryEntry{mCurrentCommand, state};
    mHistoryIndex = (mHistoryIndex + 1) % HISTORY_SIZE;
}

// The point may complete inside this call, and its handler then changes the sync state or the step
// before the caller goes on. Callers must therefore set their waiting state or step first; set
// afterwards, it would overwrite the handler's value and the command would wait for good. False
// means that the point is still open and OnSyncPoint has yet to be called for it.
bool GamestateMan::SendSyncPoint(int32_t kind) {
    // Without peers a point completes as it is sent.
    if (mWorld.mSendSyncPoint && !mWorld.mSendSyncPoint(mWorld.mContext, kind)) return false;
    OnSyncPoint(kind, this);
    return true;
}

// Static, with the manager as a plain pointer, so that it can serve as a callback; a null manager
// is ignored.
void GamestateMan::OnSyncPoint(int32_t kind, void* manager) {
    GamestateMan* self = static_cast<GamestateMan*>(manager);
    if (self == nullptr) return;
    switch (kind) {
        case SYNC_BEGIN:
        case SYNC_BEGIN_SHUTDOWN_LEVEL:
        case SYNC_END:
        case SYNC_END_NET_LOAD: self->OnSyncComplete(); break;
        // The sender waits on the odd step before this one (3 here), and completing the point is
        // the only thing that moves it to the even one. The four points below work in the same
        // way.
        case SYNC_FINISH_START: self->mFinishStartStep = 4; break;
        case SYNC_START_LEVEL_LOADED: self->mStartLevelStep = 2; break;
        case SYNC_START_LEVEL_FINISHED: self->mStartLevelStep = 4; break;
        case SYNC_CINEMATIC_END_FINISHED: self->mCinematicEndStep = 2; break;
        case SYNC_CINEMATIC_END_RELEASED: self->mCinematicEndStep = 4; break;
        default: break;
    }
}

void GamestateMan::OnSyncComplete() {
    // Begin and end points arrive here alike, and the state tells which one was awaited. A
    // completion in any other state does nothing.
    if (mSyncState == GS_SYNC_WAIT_TO_BEGIN) {
        SetSyncState(GS_SYNC_IDLE);
        if (mCurrentCommand == GS_COMMAND_NONE && GetQueuedCount() > 0) {
            // The entry is copied out and its slot cleared before the read index moves on.
            const tQueueEntry entry = mQueue[mQueueRead];
            mQueue[mQueueRead] = tQueueEntry{};
            mQueueRead = (mQueueRead + 1) % QUEUE_CAPACITY;
            // The command and the scene must be set before StartCommand, which switches on the
            // current command. EXECUTING is set only after it, so the one-time work is done before
            // the command counts as running.
            mCurrentCommand = entry.mCommand;
            mCurrentScene = entry.mScene;
            StartCommand();
            SetSyncState(GS_SYNC_EXECUTING);
        }
        // The halt is lifted even if no command was taken from the queue, so that a begin point
        // can't leave the game halted.
        if (mHaltGameUpdate) {
            mHaltGameUpdate = false;
            Trace("GamestateMan::DisableHaltGameUpdate(%s)\n", "GS-SYNC_STATE_EXECUTING");
        }
    } else if (mSyncState == GS_SYNC_WAIT_TO_END) {
        // Only the sync state goes idle here; the command stays current until its step calls
        // EndCommand again, sees IDLE and finishes it.
        SetSyncState(GS_SYNC_IDLE);
    }
}

void GamestateMan::BeginNextCommand() {
    // A command may begin from idle, as follow-ons do, or from behind a loading screen that has
    // come up. In any other state a begin or end point is open or a command is running.
    if (mSyncState != GS_SYNC_IDLE && mSyncState != GS_SYNC_SHOW_LOAD_SCREEN) return;
    if (GetQueuedCount() == 0) return;
    const int32_t command = mQueue[mQueueRead].mCommand;
    // Set before the point is sent: without peers OnSyncComplete runs inside the send and acts
    // only if it finds WAIT TO BEGIN.
    SetSyncState(GS_SYNC_WAIT_TO_BEGIN);
    Trace("GamestateMan (SP) %s (broadcast %c)\n", GetCommandName(command), 'Y');
    SendSyncPoint(command == GS_SHUTDOWN_LEVEL ? SYNC_BEGIN_SHUTDOWN_LEVEL : SYNC_BEGIN);
}

// Ending takes at least two calls. The first sends the end point and returns false even if the
// point completes at once; a later one finds IDLE and returns true. Steps therefore call this
// every frame, and whatever must happen once belongs after the true result or in an earlier step.
bool GamestateMan::EndCommand() {
    if (mSyncState == GS_SYNC_EXECUTING) {
        SetSyncState(GS_SYNC_WAIT_TO_END);
        SendSyncPoint(mCurrentCommand == GS_COMPLETE_NET_LOAD ? SYNC_END_NET_LOAD : SYNC_END);
        return false;
    }
    return mSyncState == GS_SYNC_IDLE;
}

void GamestateMan::EnterLevelRegion() {
    const int32_t region = FindLevelRegion();
    if (region < 0) return;
    // The region stack holds 16 entries: each level's region is ended at its shutdown, so level
    // changes never pile up entries, and a full stack is never pushed past.
    if (mLevelRegionDepth > 0) EndLevelRegion();
    cMemoryNanny::EnterGlobalRegion(region);
    ++mLevelRegionDepth;
}

// Does nothing when no region is open, as at the shutdown queued before the first level.
void GamestateMan::EndLevelRegion() {
    if (mLevelRegionDepth == 0) return;
    const int32_t region = FindLevelRegion();
    if (region >= 0) cMemoryNanny::EndGlobalRegion(region);
    --mLevelRegionDepth;
}

// The work done once when a command begins, called from OnSyncComplete. What has to wait over
// several frames is left to RunCurrentStep, so each stepped command sets its step counter back
// here.
void GamestateMan::StartCommand() {
    switch (mCurrentCommand) {
        case GS_START_LEVEL:
            EnterLevelRegion();
            // A save read since the last start names the level it was made in: that level is the one
            // started, once.
            if (tLocalUserRecord* user = GetLocalUserRecord(0); user != nullptr && user->mHasStartLevel) {
                // Replaced before the lines below read the record, so the level id kept for
                // restarts, the broadcast and the clothing all follow the save.
                mStartLevelRecord.mCurrentLevel = user->mStartLevel;
                user->mHasStartLevel = false;
            }
            // This id and entry point are what RestartLevel starts again; the clothing call below
            // takes the id as well.
            mStartLevelId = mStartLevelRecord.mCurrentLevel;
            SafeStrCopy(mStartEntryPoint, mStartLevelRecord.mEntryPointName, sizeof(mStartEntryPoint));
            if (mWorld.mBroadcastLevelTransition) mWorld.mBroadcastLevelTransition(mWorld.mContext, mStartLevelRecord);
            if (mWorld.mApplyLevelClothing) mWorld.mApplyLevelClothing(mWorld.mContext, mStartLevelId);
            if (mWorld.mLevelLoading) mWorld.mLevelLoading(mWorld.mContext);
            // Only marked as due here: the level isn't loaded yet, so the restart is made in step
            // 4 of the start.
            mLevelRestartDue = true;
            mStartLevelPending = false;
            mStartLevelStep = 0;
            break;
        case GS_FINISH_START_LEVEL: mFinishStartStep = 0; break;
        case GS_SHUTDOWN_LEVEL:
            // Only a level that was started has a state to carry into the next: the shutdown before
            // the first level would carry the empty scene's, which the next start would restore over
            // its own level id and the outfit it has just put on.
            if (mSnapshot != nullptr && cGameData::Instance() != nullptr && mStartLevelId > LEVEL_NONE) {
                cGameMode* mode = cGameData::Instance()->GetGameModeManager()->GetCurrentGameMode();
                // The flag takes Save's own result, so a failed save is not restored. Saving comes
                // before the clocks are reset and the transition is broadcast, so neither can
                // alter what is carried over.
                mSnapshotValid = mode->Save(mSnapshot, mSnapshotSize, MODE_SAVE);
            }
            if (mWorld.mResetClocks) mWorld.mResetClocks(mWorld.mContext);
            if (mWorld.mBroadcastLevelTransition)
                mWorld.mBroadcastLevelTransition(mWorld.mContext, mShutdownLevelRecord);
            EndLevelRegion();
            mShutdownLevelPending = false;
            // A restart's world restart comes once the level has freed what it made, so that the reset
            // managers start afresh on a world without the level's props, actors and zones.
            if (mWorldRestartDue) {
                mWorldRestartDue = false;
                if (mWorld.mRestartWorld) mWorld.mRestartWorld(mWorld.mContext);
            }
            break;
        case GS_START_CINEMATIC:
            // A cinematic started over a shared one that is still playing would wait for it forever under
            // the loading screen: the new one is skipped instead.
            mCinematicStep =
                (mWorld.mIsSharedCinematicPlaying && mWorld.mIsSharedCinematicPlaying(mWorld.mContext)) ? 3 : 0;
            // Step 3 falls to the default case of RunCurrentStep, which ends the command and still
            // sends the streaming command after it, so the loading screen comes down again.
            if (mCinematicStep == 3)
                dbLog("GamestateMan: a cinematic is playing; \"%s\" is skipped\n", mCinematicRecord.mCinematicName);
            mCinematicPending = false;
            break;
        case GS_SHUTDOWN_CINEMATIC:
            mCinematicEndStep = 0;
            if (mWorld.mEndCinematic) mWorld.mEndCinematic(mWorld.mContext);
            break;
        case GS_DAY_NIGHT_TRANSITION:
            // Only loaded here; the time starts to run once the command's end point has completed.
            mDayNightHold = DAY_NIGHT_HOLD_SECONDS;
            mDayNightPending = false;
            break;
        default: break;
    }
}

// Leaves the sync state as it is, so the caller must have brought it to IDLE, through EndCommand
// or by hand, before another command can begin. The loading bit is cleared for all players, not
// just the local one.
void GamestateMan::FinishCommand() {
    if (mCurrentCommand == GS_START_LEVEL) ClearPlayerFlag(PLAYER_FLAG_LEVEL_LOADING);
    mCurrentCommand = GS_COMMAND_NONE;
    mCurrentScene = nullptr;
}

// Ends the current command and puts the next one ahead of everything that waits, so that no queued
// command can come between the two parts of a sequence. It begins directly from idle, without a
// new request for the loading screen.
void GamestateMan::PushFollowOn(int32_t command, bool postEvent) {
    // Kept first, because FinishCommand clears the scene. Finishing must in turn come before the
    // begin below: OnSyncComplete takes a command from the queue only while none is current.
    cScene* scene = mCurrentScene;
    FinishCommand();
    // The flag is the parameter of a streaming command only: any other command reads its own record
    // from the parameter, which a one-byte flag is not.
    const uint8_t post = postEvent ? 1 : 0;
    const void* parameter = command == GS_STREAMING_LEVEL ? &post : nullptr;
    if (!QueueCommand(command, scene, parameter, true))
        dbLog("GamestateMan: no room for %s\n", GetCommandName(command));
    BeginNextCommand();
}

void GamestateMan::ShowLoadScreenFor(int32_t command) {
    if (mWorld.mActivateLoading)
        mWorld.mActivateLoading(mWorld.mContext, GetLoadingScreenKind(command), command != GS_START_LEVEL);
    // Set even without a callback, so that showing and hiding stay paired.
    mLoadingScreenShown = true;
}

void GamestateMan::HideLoadScreen() {
    // Several commands call this, one of them every frame, but only the first call after a showing
    // reaches the callback.
    if (!mLoadingScreenShown) return;
    mLoadingScreenShown = false;
    if (mWorld.mBeginLoading) mWorld.mBeginLoading(mWorld.mContext);
}

// ---- Update ----

// The zone loader's main-thread step, so that zone loading goes on while a command holds the scene.
void GamestateMan::RunZoneLoader() {
    if (cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance()) loader->CheckLowMemory();
}

// Returns true while the scene must be held. The level load is stepped first and in every state,
// because the start and streaming commands wait for its result.
bool GamestateMan::Update(float seconds) {
    if (mWorld.mUpdateLevelLoad) mWorld.mUpdateLevelLoad(mWorld.mContext);
    if (mSyncState == GS_SYNC_IDLE && mCurrentCommand == GS_COMMAND_NONE && GetQueuedCount() > 0) {
        // The screen is only asked for here. The command begins in a later update, once the screen
        // reports itself shown, so that the world isn't taken down in plain view.
        SetSyncState(GS_SYNC_SHOW_LOAD_SCREEN);
        ShowLoadScreenFor(mQueue[mQueueRead].mCommand);
    } else if (mSyncState == GS_SYNC_IDLE && mCurrentCommand == GS_COMMAND_NONE) {
        cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
        // With no command to run, the loader is stepped only while it has work or while a
        // suspended viewport or a front-end movie is up.
        if (loader != nullptr && (AskOrFalse(mWorld.mIsViewportSuspended) ||
                                  AskOrFalse(mWorld.mIsFrontendMoviePlaying) || !loader->IsIdle()))
            RunZoneLoader();
    } else if (mSyncState == GS_SYNC_EXECUTING || mSyncState == GS_SYNC_WAIT_TO_BEGIN ||
               mSyncState == GS_SYNC_WAIT_TO_END) {
        RunZoneLoader();
    } else if (mSyncState == GS_SYNC_SHOW_LOAD_SCREEN) {
        if (Ask(mWorld.mIsLoadingShown) && mCurrentCommand == GS_COMMAND_NONE && GetQueuedCount() > 0)
            BeginNextCommand();
    }
    // Catches a command that began above, or between two updates. The same test after the step
    // catches its end. A shutdown that hands over to a start within one step is traced as one
    // change, "SHUTDOWN LEVEL -> START LEVEL".
    if (mCurrentCommand != mLastSeenCommand) {
        Trace("GamestateMan %s -> %s\n", GetCommandName(mLastSeenCommand), GetCommandName(mCurrentCommand));
        mLastSeenCommand = mCurrentCommand;
    }
    // Goes on counting through the streaming command that follows the host wait, and stops when
    // that command ends.
    if (mHostWaitRunning) mHostWaitSeconds += seconds;
    if (mCurrentCommand == GS_COMMAND_NONE) {
        // The scene is held from the frame a command is queued until the last one ends.
        return GetQueuedCount() > 0 || (mSyncState != GS_SYNC_IDLE && mSyncState != GS_SYNC_SHOW_LOAD_SCREEN);
    }
    RunCurrentStep(seconds);
    if (mCurrentCommand != mLastSeenCommand) {
        Trace("GamestateMan %s -> %s\n", GetCommandName(mLastSeenCommand), GetCommandName(mCurrentCommand));
        mLastSeenCommand = mCurrentCommand;
    }
    // Also true in the frame in which the command ended, so the scene is released in the next
    // update at the earliest.
    return true;
}

// One step of the current command per frame; true means that the command has ended, and perhaps
// that the next one has begun. Steps that have no case of their own wait for a sync point and fall
// to the default.
bool GamestateMan::RunCurrentStep(float seconds) {
    switch (mCurrentCommand) {
        case GS_START_LEVEL:
            switch (mStartLevelStep) {
                case 0:
                    if (!Ask(mWorld.mIsAsyncLoadIdle) || !Ask(mWorld.mIsLevelLoaded)) return false;
                    // Without peers the steps go 0, 1, 2 in this frame, 3, 4 in the next, then 5;
                    // with peers the start rests at 1 and 3 until the points come in. The step is
                    // written before the send so that the handler's 2 is not overwritten with 1.
                    mStartLevelStep = 1;
                    SendSyncPoint(SYNC_START_LEVEL_LOADED);
                    return false;
                case 2:
                    mStartLevelStep = 3;
                    SendSyncPoint(SYNC_START_LEVEL_FINISHED);
                    return false;
                case 4:
                    // The level restart resets the players, the NPCs and the minigames for the loaded
                    // level: before the snapshot restores the players' state into it, and before the
                    // level start's missions begin what they begin.
                    if (mLevelRestartDue) {
                        mLevelRestartDue = false;
                        if (mWorld.mLevelRestart) mWorld.mLevelRestart(mWorld.mContext);
                    }
                    if (mSnapshotValid && cGameData::Instance() != nullptr) {
                        cGameMode* mode = cGameData::Instance()->GetGameModeManager()->GetCurrentGameMode();
                        mode->Load(mSnapshot, mSnapshotSize, MODE_RESTORE);
                    }
                    // The end has a step of its own because EndCommand is called over several
                    // frames; the restart and the restore above must not be repeated with it.
                    mStartLevelStep = 5;
                    return false;
                case 5:
                    if (!EndCommand()) return false;
                    if (!cGameData::IsHostOrOffline() && cGameData::Instance() != nullptr)
                        cGameData::Instance()->GetGameModeManager()->GetCurrentGameMode()->mFlag = 0;
                    PushFollowOn(GS_FINISH_START_LEVEL, false);
                    return true;
                default: return false;
            }
        case GS_FINISH_START_LEVEL:
            switch (mFinishStartStep) {
                // Lets one frame pass before the missions are touched.
                case 0: ++mFinishStartStep; return false;
                case 1:
                    // The missions are marked as not started first and as started only in step 2,
                    // when they are ready.
                    if (mWorld.mSetMissionsStarted) mWorld.mSetMissionsStarted(mWorld.mContext, false);
                    ++mFinishStartStep;
                    return false;
                case 2:
                    // Asked in each frame of the wait, with that frame's seconds. Without the
                    // callback there is no wait.
                    if (mWorld.mAreLevelMissionsReady && !mWorld.mAreLevelMissionsReady(mWorld.mContext, seconds))
                        return false;
                    if (mWorld.mSetMissionsStarted) mWorld.mSetMissionsStarted(mWorld.mContext, true);
                    mFinishStartStep = 3;
                    SendSyncPoint(SYNC_FINISH_START);
                    return false;
                case 4: mFinishStartStep = 5; return false;
                case 5:
                    if (Ask(mWorld.mIsStreamedLoadFinished)) mFinishStartStep = 6;
                    return false;
                case 6:
                    if (!EndCommand()) return false;
                    // The gameplay view starts afresh with the level: the first boom camera lands on its boom.
                    gCameraBoomSnapRequest = true;
                    // Must come before PushFollowOn, which finishes this command and so clears the
                    // scene.
                    if (mCurrentScene != nullptr && mCurrentScene->GetZombieManager() != nullptr) {
                        mCurrentScene->GetZombieManager()->TracePoolStatistics();
                        RunCoopHostZombieStep(*mCurrentScene->GetZombieManager());
                    }
                    PushFollowOn(GS_STREAMING_LEVEL, false);
                    return true;
                default: return false;
            }
        case GS_SHUTDOWN_LEVEL:
            // Nothing to wait for but the end point, as StartCommand has already done the
            // shutdown's work.
            if (!EndCommand()) return false;
            HideLoadScreen();
            FinishCommand();
            // The START LEVEL queued behind it begins in the same frame, under the same loading screen.
            BeginNextCommand();
            return true;
        case GS_STREAMING_LEVEL: {
            mWaitTraceSeconds += seconds;
            const bool loaded = Ask(mWorld.mIsLevelLoaded);
            const bool ready = Ask(mWorld.mIsAIReady);
            // The AI is moved on only once the level is loaded. This wait has to do it itself,
            // because the scene is held for as long as the command runs.
            if (loaded && !ready && mWorld.mAdvanceAI) mWorld.mAdvanceAI(mWorld.mContext, seconds);
            if (!loaded || !ready) {
                if (mWorld.mStepLevelUnloader) mWorld.mStepLevelUnloader(mWorld.mContext);
                // The first frame of a wait is logged at once and later ones every
                // WAIT_TRACE_SECONDS, so a long wait shows without filling the log. Both values
                // are set again at the end, so the next wait also starts with a line.
                if (mWaitTraceDue || mWaitTraceSeconds >= WAIT_TRACE_SECONDS) {
                    dbLog("WAITING: location_load = %c, ai_ready = %c\n", loaded ? 'Y' : 'N', ready ? 'Y' : 'N');
                    mWaitTraceDue = false;
                    mWaitTraceSeconds = 0.0f;
                }
                return false;
            }
            // Level and AI are tested again before each call, so if either stops being ready while
            // the end point is open, the command goes back to waiting.
            if (!EndCommand()) return false;
            mWaitTraceDue = true;
            mWaitTraceSeconds = 0.0f;
            if (mHostWaitRunning) {
                mHostWaitRunning = false;
                ++mHostWaits;
            }
            HideLoadScreen();
            // Finished before the callbacks below, so that what they call finds no current
            // command.
            FinishCommand();
            if (mWorld.mLevelReady) mWorld.mLevelReady(mWorld.mContext);
            // The follow-ons of a cinematic's start or end and of poker ask for this event; those
            // of a level start, a net load, a host wait and a skipped cinematic do not.
            if (mStreamingPostEvent && mWorld.mPostAVEvent)
                mWorld.mPostAVEvent(mWorld.mContext, AV_EVENT_STREAMING_DONE);
            mStreamingPending = false;
            return true;
        }
        case GS_START_CINEMATIC:
            switch (mCinematicStep) {
                case 0:
                    if (Ask(mWorld.mIsStreamedLoadFinished)) mCinematicStep = 1;
                    return false;
                case 1:
                    if (mWorld.mStartCinematic) mWorld.mStartCinematic(mWorld.mContext, mCinematicRecord);
                    // Starting has its own step, so the callback runs once while step 2 waits for
                    // the loads it may have caused.
                    mCinematicStep = 2;
                    return false;
                case 2:
                    if (!Ask(mWorld.mIsAsyncLoadIdle) || !Ask(mWorld.mIsCinematicReady)) return false;
                    // The cinematic is begun only once the end point has completed, so with peers
                    // none runs ahead of the others.
                    if (!EndCommand()) return false;
                    if (mWorld.mBeginCinematic) mWorld.mBeginCinematic(mWorld.mContext);
                    mCinematicStep = 3;
                    PushFollowOn(GS_STREAMING_LEVEL, true);
                    return true;
                default:
                    // Skipped: the command ends without a cinematic.
                    if (!EndCommand()) return false;
                    PushFollowOn(GS_STREAMING_LEVEL, false);
                    return true;
            }
        case GS_SHUTDOWN_CINEMATIC:
            // The steps run 0 to 5. The world is restored in 0 and the end notified in 2, with a
            // sync point after each, so peers have restored their world before the end is
            // announced.
            switch (mCinematicEndStep) {
                case 0:
                    if (!Ask(mWorld.mIsAsyncLoadIdle) || !Ask(mWorld.mIsCinematicRestoreReady)) return false;
                    if (mWorld.mRestoreCinematicWorld) mWorld.mRestoreCinematicWorld(mWorld.mContext);
                    mCinematicEndStep = 1;
                    SendSyncPoint(SYNC_CINEMATIC_END_FINISHED);
                    return false;
                case 2:
                    if (mWorld.mNotifyCinematicEnd) mWorld.mNotifyCinematicEnd(mWorld.mContext);
                    mCinematicEndStep = 3;
                    SendSyncPoint(SYNC_CINEMATIC_END_RELEASED);
                    return false;
                case 4:
                    if (!EndCommand()) return false;
                    mCinematicEndStep = 5;
                    PushFollowOn(GS_STREAMING_LEVEL, true);
                    return true;
                default: return false;
            }
        case GS_COMPLETE_NET_LOAD:
            if (!EndCommand()) return false;
            PushFollowOn(GS_STREAMING_LEVEL, false);
            return true;
        case GS_HOST_WAITING:
            // Without a session there is nobody to wait for.
            FinishCommand();
            // EnterHostWaiting set EXECUTING without a begin point, and EndCommand is not used
            // here. The state is put back by hand, or BeginNextCommand would refuse to start the
            // streaming command.
            SetSyncState(GS_SYNC_IDLE);
            QueueCommand(GS_STREAMING_LEVEL, nullptr, nullptr, true);
            BeginNextCommand();
            return true;
        case GS_DAY_NIGHT_TRANSITION:
            // The end point comes first in this command and the hold afterwards: while the point
            // is open no time is counted. Once idle, the screen is hidden and the command stays
            // current, still holding the scene, until the hold is used up. No streaming command
            // follows.
            if (mSyncState != GS_SYNC_IDLE) {
                EndCommand();
                return false;
            }
            HideLoadScreen();
            mDayNightHold -= seconds;
            if (mDayNightHold > 0.0f) return false;
            FinishCommand();
            return true;
        case GS_START_POKER:
        case GS_SHUTDOWN_POKER:
            if (!Ask(mWorld.mIsAsyncLoadIdle) || !Ask(mWorld.mIsPokerLoaded)) return false;
            if (!EndCommand()) return false;
            PushFollowOn(GS_STREAMING_LEVEL, true);
            return true;
        default:
            if (!EndCommand()) return false;
            HideLoadScreen();
            FinishCommand();
            return true;
    }
}

// A co-op host that loads a previous game runs the zombies' network step once, with the network
// events off, so that their owners are settled before the peers come in.
void GamestateMan::RunCoopHostZombieStep(cZombieManager& zombies) {
    cGame* game = cGame::Instance();
    // The network events are switched off only after all the tests have passed, so each switch-off
    // has its switch-on below.
    if (game == nullptr || !IsNetworkGameConnected() || !IsHostOrOffline() || !IsSessionLoadingPreviousGame())
        return;
    game->DisableNetworkEvents(0, 1);
    // Zero seconds run the step without letting time pass for the zombies.
    zombies.UpdateNetworkZombies(0.0f);
    game->EnableNetworkEvents();
    ++mCoopHostZombieSteps;
}

void GamestateMan::EnterHostWaiting(cScene* scene, bool showLoadingScreen) {
    // Refused under the same conditions that make IsBusy true. The command is then set directly,
    // past the queue and the begin point, so StartCommand isn't run for it.
    if (mCurrentCommand != GS_COMMAND_NONE || GetQueuedCount() > 0 || IsAnyPlayerFlagged() || mHaltGameUpdate) return;
    mCurrentCommand = GS_HOST_WAITING;
    mCurrentScene = scene;
    SetSyncState(GS_SYNC_EXECUTING);
    mHostWaitRunning = true;
    mHostWaitSeconds = 0.0f;
    if (showLoadingScreen) {
        mLoadingScreenShown = true;
        if (mWorld.mActivateLoading) mWorld.mActivateLoading(mWorld.mContext, 0, false);
    }
}

// Nothing is started here: only the level id and entry point are recorded, the two values that
// RestartLevel starts from. Each manager on the way to the clock may be missing, and its reset is
// then skipped.
void GamestateMan::SetupNewGame(bool demoExperience, bool prologueExperience) {
    // A new game's story clock starts again at day 0.
    cScene* scene = cGame::Instance() != nullptr ? cGame::Instance()->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr) clock->Reset();
    // Nor do the last game's prices and purchases carry over.
    if (cEconomyValues* economy = GetEconomyValues()) economy->Clear();
    if (demoExperience) {
        // The demo case names its own level and entry point.
        SafeStrCopy(mStartEntryPoint, "Case1-1Demo", sizeof(mStartEntryPoint));
        return;
    }
    mStartLevelId = prologueExperience ? LEVEL_PROLOGUE_SAFEHOUSE : LEVEL_BIKETUTORIAL;
    mStartEntryPoint[0] = '\0';
}

// ---- Player flags ----

void GamestateMan::SetPlayerFlag(int32_t player, uint32_t bits) {
    // Flags are set only in a fully connected session, but clearing has no such condition, so
    // flags left from a session can still be removed after it has ended.
    if (player < 0 || player >= NUM_PLAYERS || !IsSessionFullyConnected()) return;
    mPlayerFlags[player] |= bits;
}

void GamestateMan::ClearPlayerFlagOf(int32_t player, uint32_t bits) {
    if (player >= 0 && player < NUM_PLAYERS) mPlayerFlags[player] &= ~bits;
}

void GamestateMan::ClearPlayerFlag(uint32_t bits) {
    for (uint32_t& word : mPlayerFlags) word &= ~bits;
}

void GamestateMan::ClearPlayerFlags() {
    for (uint32_t& word : mPlayerFlags) word = 0;
}

bool GamestateMan::TestPlayerFlag(int32_t player, uint32_t bits) const {
    return player >= 0 && player < NUM_PLAYERS && (mPlayerFlags[player] & bits) != 0;
}

bool GamestateMan::IsFlagSetForAnyPlayer(uint32_t bits) const {
    for (uint32_t word : mPlayerFlags)
        if (word & bits) return true;
    return false;
}

bool GamestateMan::IsAnyPlayerFlagged() const { return IsFlagSetForAnyPlayer(0xFFFFFFFFu); }

bool GamestateMan::AreEnoughPlayersFlagged(uint32_t bits) const {
    // Without a full session there is nobody to wait for, so the answer is yes.
    if (!IsSessionFullyConnected()) return true;
    int32_t count = 0;
    for (uint32_t word : mPlayerFlags)
        if (word & bits) ++count;
    // At least one player must be flagged, so a session count of 0 does not pass by itself. A
    // player counts once if any of the bits is set.
    return count != 0 && count >= mSessionPlayers;
}

// Treats the flags as stages in rising order: a word of at least twice the bit has some higher bit
// set. For bit 2 the limit is 4, so words 2 and 3 have not passed it and 4 has. The bit must be a
// single one. Player 4 asks about any player.
bool GamestateMan::HasPlayerPassedFlag(uint32_t bit, int32_t player) const {
    // Doubled in 64 bits: for the top bit the limit is 0x100000000, which no word reaches, where
    // 32 bits would wrap to 0 and every word would pass.
    const uint64_t twice = uint64_t(bit) * 2;
    if (player == 4) {
        for (uint32_t word : mPlayerFlags)
            if (word >= twice) return true;
        return false;
    }
    return player >= 0 && player < NUM_PLAYERS && mPlayerFlags[player] >= twice;
}

// ---- Progress snapshot ----

void GamestateMan::AllocateProgressSnapshot() {
    // The old buffer goes first and all three fields are cleared, so each early return below
    // leaves a consistent "no snapshot", for which the shutdown saves nothing.
    operator delete[](mSnapshot);
    mSnapshot = nullptr;
    mSnapshotSize = 0;
    mSnapshotValid = false;
    if (cGameData::Instance() == nullptr) return;
    // The size is that of the game mode current now, so the snapshot has to be allocated again
    // when a mode with a larger save takes over.
    const int32_t size = cGameData::Instance()->GetGameModeManager()->GetCurrentGameMode()->GetSaveSize(MODE_SAVE);
    if (size <= 0) return;
    mSnapshot = static_cast<uint8_t*>(operator new[](size_t(size), MAP_AI, 0, MEM_TEMP, 128));
    if (mSnapshot == nullptr) return;
    mSnapshotSize = uint32_t(size);
    std::memset(mSnapshot, 0, mSnapshotSize);
}

void GamestateMan::ClearProgressSnapshot() {
    if (mSnapshot != nullptr) std::memset(mSnapshot, 0, mSnapshotSize);
    // The buffer stays allocated for the next shutdown; clearing the flag is what keeps the next
    // start from restoring it.
    mSnapshotValid = false;
}

// ---- Saving ----

bool GamestateMan::SaveGame(uint8_t* payload, size_t payloadSize, int32_t slot) {
    cGameData* data = cGameData::Instance();
    // All conditions are tested before the save dialog is touched, so a refused save leaves its
    // selected entry as it was.
    if (payload == nullptr || data == nullptr || slot < 0 || slot >= cGameData::NUM_SLOTS) return false;
    cFESaveDialog& dialog = GetSaveDialog();
    dialog.SelectEntry(slot);
    dialog.FillSaveSummary(true);
    return data->WriteSlot(payload, payloadSize, slot);
}

// ---- Loading message ----

void GamestateMan::SetLoadingMessage(int32_t priority, const char* text, int32_t first, int32_t second) {
    // A message of equal priority replaces the present one; only a lower one is turned away. A
    // null text keeps the stored text and changes just the priority and the values.
    if (priority < mLoadingMessage.mPriority) return;
    if (text != nullptr) SafeStrCopy(mLoadingMessage.mText, text, sizeof(mLoadingMessage.mText));
    mLoadingMessage.mPriority = priority;
    mLoadingMessage.mValues[0] = first;
    mLoadingMessage.mValues[1] = second;
    if (mWorld.mSetLoadingMessage) mWorld.mSetLoadingMessage(mWorld.mContext, priority, text, first, second);
}

void GamestateMan::ClearLoadingMessage() {
    // Back to priority 0, so that the next message isn't held off by the one removed.
    mLoadingMessage.mPriority = 0;
    mLoadingMessage.mText[0] = '\0';
    if (mWorld.mClearLoadingMessage) mWorld.mClearLoadingMessage(mWorld.mContext);
}

void GamestateMan::ChooseLoadingMessage(int32_t levelId, const char* entryPointName, bool night) {
    for (const tLoadingMessageRow& row : LOADING_MESSAGES) {
        if (row.mLevel != levelId) continue;
        if (row.mEntryPoints != nullptr && !EntryMatches(row.mEntryPoints, entryPointName)) continue;
        if (row.mZone == nullptr) break;
        char zone[64];
        // A zone without "%s" ignores the extra argument and is the same by day and night. The
        // message has priority 1, so it gives way to one of priority 2 already set, while a level
        // without a row clears even that.
        std::snprintf(zone, sizeof(zone), row.mZone, night ? "night" : "day");
        SetLoadingMessage(1, zone, row.mStringId, 0);
        return;
    }
    ClearLoadingMessage();
}

void GamestateMan::FormatGameStateStats(char* text, int32_t size) const {
    if (text == nullptr || size <= 0) return;
    int32_t used = std::snprintf(text, size_t(size), "GameStateManager Stats\n");
    // Walks back from the newest entry. snprintf returns the length it wanted, not what it wrote,
    // so the test on the size ends the loop when the text is full: the heading wants 23
    // characters, and with a size of 16 no entry is tried. Without the test, the size left would
    // turn negative and become a huge size_t.
    for (int32_t back = 1; back <= HISTORY_SIZE && used >= 0 && used < size; ++back) {
        // HISTORY_SIZE is added because the index minus the step back can be negative; with the
        // index at 0, one step back reaches the last slot.
        const tHistoryEntry& entry = mHistory[(mHistoryIndex - back + HISTORY_SIZE) % HISTORY_SIZE];
        used += std::snprintf(text + used, size_t(size - used), "%s:%s\n", GetCommandName(entry.mCommand),
                              GetSyncStateName(entry.mSyncState));
    }
}
