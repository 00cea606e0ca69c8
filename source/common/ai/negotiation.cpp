// The negotiation of operations both machines must start at the same moment: level switches, a
// stored cinematic start, tutorials, the case-file screen, saving, full-screen menus and the resume
// after them, quitting, loading the previous game and the synchronisation mark. Either machine asks,
// the host decides; each operation holds a priority bit in the game-state manager's per-player wait
// flags, a request is refused while a higher one is pending, and of two players asking at once the
// lower number wins.
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/onlinesession.h"

namespace broadcasthandlers {

namespace {

using tEvent = cNegotiateOperationBroadcastEvent;

// The bound for each per-player loop and array index here. HigherPending also passes it as the
// player argument: being one past the last valid number, it names no single player.
constexpr int32_t NUM_PLAYERS = tNegotiationState::NUM_PLAYERS;
// One bit per pending operation, with the bit's value doubling as its rank. That lets a player's
// whole flag word be compared with one constant: all bits below FLAG_CASE_FILE add up to
// 1+2+4+8+16 = 31, so a word of 32 or more means a case file, save or stored event bit is set.
// Giving an operation a different value therefore changes which requests get refused.
constexpr uint32_t FLAG_TUTORIAL = 1;
constexpr uint32_t FLAG_LEVEL_SWITCH = 2;
constexpr uint32_t FLAG_RESUME_CONFIRMED = 4;
constexpr uint32_t FLAG_RESUME_READY = 8;
constexpr uint32_t FLAG_MENU = 16;
constexpr uint32_t FLAG_CASE_FILE = 32;
constexpr uint32_t FLAG_SAVE = 64;
constexpr uint32_t FLAG_STORED_EVENT = 128;
// Mask used when a player leaves, so that every bit goes at once, whatever operation it belonged
// to.
constexpr uint32_t ALL_FLAGS = 0xFFFFFFFFu;
constexpr int32_t TUTORIAL_SCREEN = 20;
constexpr int32_t AV_EVENT_TUTORIAL = 123;
constexpr int32_t AV_EVENT_CASE_FILE = 110;
// Tutorial types that are shown without being recorded as seen.
constexpr int32_t TUTORIAL_NEVER_SEEN[] = {12, 21};
constexpr int32_t VEHICLE_ANIM_STATES[] = {137, 667, 138, 669, 866, 867, 666};
constexpr int32_t SAVE_VOLUME_ACTION = 4;
constexpr int32_t P2P_LOAD_PREVIOUS = 191;

// The values travel between the machines in mAction, so both must agree on the numbering. An
// operation ignores the steps it has no case for.
enum eStep : int32_t { REQUEST, COMMIT, READY, REFUSE, CANCEL, SHOW_WAITING, DONE };

// One step as this machine sees it.
struct tStep {
    // The struct holds references to the event, the services and the negotiation state, so it is
    // good just for the duration of one handler call and must not be stored.
    cScene* mOwner;
    cHandlerServices& mServices;
    GamestateMan& mGameState;
    tNegotiationState& mState;
    const tEvent& mEvent;
    int32_t mSender;     // the machine that sent the step
    int32_t mRequester;  // the player the step concerns
    int32_t mSelf;       // this machine's player
    bool mHost;

    // Tells a step this machine sent itself from one that arrived from the other machine. Requests
    // lean on it to decide whether to show the waiting notice or to echo the request back. It
    // differs from comparing mRequester, because an echo may carry the other player's number.
    bool SentHere() const { return mSender == mSelf; }
    bool HigherPending(uint32_t flag) const { return mGameState.HasPlayerPassedFlag(flag, NUM_PLAYERS); }
    bool Connected() const { return mGameState.IsSessionFullyConnected(); }
    bool Busy() const { return mGameState.IsBusy(true); }
    cGameActor* Actor(int32_t player) const { return mOwner->GetPlayer(player); }

    // Answers with the step for the player named, the event's data along when asked.
    void Answer(int32_t action, int32_t player, bool withData, int32_t mode = BROADCAST_NORMAL) const {
        // Starts from a default event, so without data the receiver sees none of the request's
        // volumes, levels or case-file fields. With data the whole event is copied first and the
        // three fields after it are then overwritten; the reverse order would restore the old
        // action and player.
        tEvent answer;
        if (withData) answer = mEvent;
        answer.mOpType = mEvent.mOpType;
        answer.mAction = action;
        answer.mPlayerId = player;
        Send(mOwner, answer, mode, __FILE__, __LINE__);
    }
    // Moves on to a different operation and carries no data. Saving and the menu use it to ask for
    // a resume (operation 6), and an unconfirmed resume uses it to ask for the menu again
    // (operation 5).
    void SendOther(int32_t opType, int32_t action, int32_t player, int32_t mode = BROADCAST_NORMAL) const {
        tEvent other;
        other.mOpType = opType;
        other.mAction = action;
        other.mPlayerId = player;
        Send(mOwner, other, mode, __FILE__, __LINE__);
    }
};

bool InVehicleAnimation(int32_t state) {
    for (int32_t busy : VEHICLE_ANIM_STATES)
        if (state == busy) return true;
    return false;
}

// Some player holds a vehicle or object, is getting in or out of a vehicle, or (for a stored event)
// holds an object it may not carry along.
bool AnyPlayerBusy(const tStep& step, bool forbiddenObjects) {
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        cGameActor* actor = step.Actor(player);
        // A player without an actor cannot hold the operation up.
        if (!actor) continue;
        if (step.mServices.HoldsVehicleOrObject(actor) || InVehicleAnimation(step.mServices.GetAnimState(actor)))
            return true;
        // Tested just for stored events; a level switch passes false and ignores such objects.
        if (forbiddenObjects && step.mServices.HoldsForbiddenObject(actor)) return true;
    }
    return false;
}

// Drops the remembered target after a commit, after a refusal, and when a player leaves with no
// other player waiting for a switch. Clearing mHasLevelSwitch matters most: a later commit without
// data of its own would otherwise start the old level.
void ForgetLevelSwitch(tNegotiationState& state) {
    state.mHasLevelSwitch = false;
    state.mLevel = -1;
    state.mSpawnPoint[0] = '\0';
    state.mLevelSwitchVolume = nullptr;
    state.mLevelSwitchOnVehicle = false;
}

// ---- Operation 0: level switch ----

void LevelSwitch(const tStep& step) {
    const tEvent& event = step.mEvent;
    tNegotiationState& state = step.mState;
    // The volume pointer is read just when the event says its level switch data is valid;
    // otherwise it stays null and the volume checks below are skipped.
    cTriggerVolumeProp* volume = event.mIsLevelSwitchInfoValid ? event.mTriggerVolume : nullptr;
    switch (event.mAction) {
        case REQUEST: {
            const bool busy = volume && step.mServices.VolumeDemandsFreePlayers(volume) && AnyPlayerBusy(step, false);
            // The refusal carries the request's data so that the REFUSE step can find the trigger
            // volume again.
            if (step.HigherPending(FLAG_LEVEL_SWITCH) || busy) {
                step.Answer(REFUSE, step.mRequester, true);
                return;
            }
            // With enough players flagged already, a repeated request must not overwrite the
            // agreed target or make the host send a second commit.
            if (step.Connected() && step.mGameState.AreEnoughPlayersFlagged(FLAG_LEVEL_SWITCH)) return;
            step.mGameState.SetPlayerFlag(step.mSender, FLAG_LEVEL_SWITCH);
            if (event.mIsLevelSwitchInfoValid) {
                state.mHasLevelSwitch = true;
                state.mLevel = event.mLevel;
                SafeStrCopy(state.mSpawnPoint, event.mSpawnPoint, tNegotiationState::NAME_LENGTH);
                state.mLevelSwitchVolume = volume;
                state.mLevelSwitchOnVehicle = event.mIsOnVehicle;
            }
            // The notice is for the player who asked on this machine; the other machine merely
            // records the request.
            if (step.SentHere() && !step.Busy()) step.mServices.ShowWaitingNotice();
            // Just the host commits. If each machine did so on seeing enough flags, the switch
            // would be started more than once.
            if (step.mHost && step.mGameState.AreEnoughPlayersFlagged(FLAG_LEVEL_SWITCH))
                step.Answer(COMMIT, step.mRequester, true);
            return;
        }
        case COMMIT: {
            step.mServices.CloseOpenDialog();
            // Data in the commit wins over what was remembered. With level 3 remembered and a
            // valid event naming level 5, level 5 starts; with no valid data in the event, level 3
            // starts; with neither, nothing starts and the leftovers are cleared.
            int32_t level = state.mLevel;
            char spawnPoint[tNegotiationState::NAME_LENGTH];
            SafeStrCopy(spawnPoint, state.mSpawnPoint, sizeof(spawnPoint));
            if (event.mIsLevelSwitchInfoValid) {
                level = event.mLevel;
                SafeStrCopy(spawnPoint, event.mSpawnPoint, sizeof(spawnPoint));
            } else if (!state.mHasLevelSwitch) {
                ForgetLevelSwitch(state);
                return;
            }
            step.mServices.PrepareNPCsForLevelSwitch();
            step.mGameState.StartLevel(step.mOwner, level, spawnPoint, step.mRequester);
            ForgetLevelSwitch(state);
            return;
        }
        case REFUSE: {
            step.mGameState.ClearPlayerFlag(FLAG_LEVEL_SWITCH);
            ForgetLevelSwitch(state);
            // Another operation may still be waiting under the same dialog, so it is closed just
            // when no player holds a flag of any kind.
            if (!step.mGameState.IsAnyPlayerFlagged()) step.mServices.CloseOpenDialog();
            if (volume) step.mServices.ClearVolumeUseFlag(volume);
            return;
        }
        default: return;
    }
}

// ---- Operation 1: the stored event ----

void StoredEvent(const tStep& step) {
    cHandlerServices& services = step.mServices;
    switch (step.mEvent.mAction) {
        case REQUEST: {
            // The stored event is checked for presence first, so that its need for free players is
            // not asked about when there is none.
            const bool busy = services.GetStoredEvent() && services.StoredEventNeedsFreePlayers() && AnyPlayerBusy(step, true);
            if (step.HigherPending(FLAG_STORED_EVENT) || busy) {
                step.Answer(REFUSE, step.mRequester, true);
                return;
            }
            step.mGameState.SetPlayerFlag(step.mSender, FLAG_STORED_EVENT);
            if (step.mHost && step.mGameState.AreEnoughPlayersFlagged(FLAG_STORED_EVENT))
                step.Answer(COMMIT, step.mRequester, true);
            return;
        }
        case COMMIT: {
            // The bit goes first, so it is released even when there turns out to be no stored
            // event to run.
            step.mGameState.ClearPlayerFlag(FLAG_STORED_EVENT);
            services.CloseOpenDialog();
            if (cBroadcastEvent* stored = services.GetStoredEvent()) {
                services.PrepareNPCsForLevelSwitch();
                step.mState.mStoredEventExecuted = true;
                // Sent locally because the other machine gets the same commit and starts its own
                // stored event; sending it over the network as well would start it there twice.
                Send(step.mOwner, *stored, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
            }
            // Comes last because the stored event is still being read for the Send above.
            services.EndStoredEventNegotiation();
            return;
        }
        case REFUSE:
            step.mGameState.ClearPlayerFlag(FLAG_STORED_EVENT);
            services.CloseOpenDialog();
            services.EndStoredEventNegotiation();
            return;
        default: return;
    }
}

// ---- Operation 2: tutorial ----

void MakePending(const tStep& step, int32_t count) {
    // Fills in every field, so nothing of an earlier request survives. The count is 1 for a
    // request seen for the first time.
    tNegotiationState::tTutorial& pending = step.mState.mPendingTutorial;
    pending.mType = step.mEvent.mTutorialType;
    pending.mStringId = step.mEvent.mStringId;
    pending.mTimer = step.mEvent.mTimer;
    pending.mPlayer = step.mRequester;
    pending.mCount = count;
}

void Tutorial(const tStep& step) {
    tNegotiationState& state = step.mState;
    tNegotiationState::tTutorial& pending = state.mPendingTutorial;
    cHandlerServices& services = step.mServices;
    switch (step.mEvent.mAction) {
        case REQUEST: {
            if (step.Busy() || state.mTutorialShown || step.HigherPending(FLAG_TUTORIAL) ||
                services.GetFrontEndScreen() != TUTORIAL_SCREEN) {
                step.Answer(REFUSE, step.mRequester, true);
                return;
            }
            // Two players are asking at once and the lower number wins. With player 1 pending, a
            // request from player 0 replaces it and starts again at count 1; with player 0
            // pending, a request from player 1 is refused.
            if (pending.mPlayer >= 0 && pending.mPlayer != step.mRequester) {
                if (step.mRequester >= pending.mPlayer) {
                    step.Answer(REFUSE, step.mRequester, true);
                    return;
                }
                MakePending(step, 1);
            } else if (pending.mPlayer == step.mRequester) {
                // The same player's request has come round again. On the asking machine the first
                // pass sets the count to 1 and the other machine's echo raises it to 2, which
                // shows that the other side has recorded the request too.
                ++pending.mCount;
            } else {
                MakePending(step, 1);
                // Echoes the request to the machine it came from. It goes to the network alone:
                // handled here as well, it would raise this machine's count by mistake. The player
                // number stays that of the original requester, so the asking machine recognises
                // its own request.
                if (step.mRequester != step.mSelf) step.Answer(REQUEST, step.mRequester, true, BROADCAST_NET_ONLY);
            }
            step.mGameState.SetPlayerFlag(step.mRequester, FLAG_TUTORIAL);
            services.UpdateTutorials();
            return;
        }
        case COMMIT: {
            if (services.GetFrontEndScreen() == TUTORIAL_SCREEN) {
                state.mShownTutorial = pending;
                // The type is saved before pending is reset on the next line, because the AV event
                // and the seen mark still need it.
                const int32_t type = pending.mType;
                pending = tNegotiationState::tTutorial();
                services.DispatchAVEvent(AV_EVENT_TUTORIAL, &type, 1);
                state.mTutorialShown = true;
                // Stays true when the type differs from every entry in the list. Type 12 or 21
                // turns it false, so that tutorial is not marked as seen.
                bool marked = true;
                for (int32_t never : TUTORIAL_NEVER_SEEN) marked = marked && type != never;
                if (marked) services.MarkTutorialSeen(type);
            } else {
                // The front end has left the tutorial screen since the request was accepted, so
                // the request is dropped unshown and mTutorialShown stays as it was.
                pending = tNegotiationState::tTutorial();
            }
            return;
        }
        case REFUSE:
            step.mGameState.ClearPlayerFlag(FLAG_TUTORIAL);
            // A refusal may concern the player who lost the tie. Pending is erased just when both
            // player and type match, so that refusing player 1 leaves player 0's winning request
            // in place.
            if (pending.mPlayer == step.mRequester && pending.mType == step.mEvent.mTutorialType)
                pending = tNegotiationState::tTutorial();
            // The tutorial manager lets go of a page that will not open.
            services.UpdateTutorials();
            return;
        case DONE:
            step.mGameState.ClearPlayerFlag(FLAG_TUTORIAL);
            // The page has closed: the next one may open.
            state.mTutorialShown = false;
            services.PostNotice(eNegotiationNotice::TUTORIAL);
            return;
        default: return;
    }
}

// ---- Operation 3: case-file screen ----

void CaseFile(const tStep& step) {
    tNegotiationState& state = step.mState;
    cHandlerServices& services = step.mServices;
    const tEvent& event = step.mEvent;
    switch (event.mAction) {
        case REQUEST: {
            if (step.HigherPending(FLAG_CASE_FILE)) {
                step.Answer(REFUSE, step.mSelf, false);
                return;
            }
            // Ends the exchange of echoes: a sender already flagged is not recorded or answered
            // again.
            if (step.mGameState.TestPlayerFlag(step.mSender, FLAG_CASE_FILE)) return;
            step.mGameState.SetPlayerFlag(step.mSender, FLAG_CASE_FILE);
            if (!step.Busy()) services.ShowWaitingNotice();
            // Just the host's own request supplies the remembered case-file data; the echo that a
            // client sends below carries none.
            if (step.mHost && step.SentHere() && event.mIsCaseFileInfoValid) {
                state.mHasCaseFile = true;
                state.mCaseFile = event.mCaseFileInfo;
            }
            // The client joins in with a request of its own. When the host asks, the client flags
            // the host, then sends this with its own number; on handling its own request, SentHere
            // is true and no further echo follows.
            if (!step.mHost && !step.SentHere()) step.Answer(REQUEST, step.mSelf, false);
            services.CheckNegotiation(event.mOpType);
            return;
        }
        case COMMIT: {
            // Clearing the remembered copy does not touch what is shown below, since that is read
            // from the event.
            state.mHasCaseFile = false;
            state.mCaseFile.Clear();
            services.CloseOpenDialog();
            cGameActor* local = step.Actor(step.mSelf);
            cAIManager* ai = AI(step.mOwner);
            if (local && ai && services.HasComboFlag(local)) ai->OnCinematicInterrupt(local);
            const tCaseFileInfo& info = event.mCaseFileInfo;
            // The receiver gets plain integers, so position carries the meaning and the count
            // passed to DispatchAVEvent must match the five entries. The save prompt is sent as 1
            // or 0.
            const int32_t data[] = {info.mCaseEventType, info.mCaseNumber, info.mChapterNumber, info.mCaseFailReason,
                                    info.mShowSavePrompt ? 1 : 0};
            services.DispatchAVEvent(AV_EVENT_CASE_FILE, data, 5);
            services.UpdateAnimationControllers();
            step.mGameState.ClearPlayerFlag(FLAG_CASE_FILE);
            return;
        }
        case REFUSE: step.mGameState.ClearPlayerFlag(FLAG_CASE_FILE); return;
        // Unlike a refusal, a cancel also posts a notice.
        case CANCEL:
            step.mGameState.ClearPlayerFlag(FLAG_CASE_FILE);
            services.PostNotice(eNegotiationNotice::CASE_FILE);
            return;
        case DONE:
            // The profile flag tells the first finish from later ones: the first posts
            // CASE_FILE_FINISHED and sets the flag, and from then on CASE_FILE_FINISHED_AGAIN is
            // posted.
            if (services.GetCaseFileProfileFlag()) {
                services.PostNotice(eNegotiationNotice::CASE_FILE_FINISHED_AGAIN);
            } else {
                services.PostNotice(eNegotiationNotice::CASE_FILE_FINISHED);
                services.SetCaseFileProfileFlag();
            }
            return;
        default: return;
    }
}

// ---- Operation 4: saving ----

void Save(const tStep& step) {
    // Both sides must be marked as saving, which one echo achieves. If player 0 asks, machine 0
    // marks slot 0; machine 1 marks slot 0 and echoes the request, still for player 0 but sent by
    // player 1; both then mark slot 1. Machine 0 does not echo again, because the requester is its
    // own player.
    tNegotiationState& state = step.mState;
    cHandlerServices& services = step.mServices;
    const tEvent& event = step.mEvent;
    cTriggerVolumeProp* volume = event.mIsSaveGameTriggerVolumePropValid ? event.mTriggerVolume : nullptr;
    switch (event.mAction) {
        case REQUEST: {
            if (step.Busy() || step.HigherPending(FLAG_SAVE)) {
                step.Answer(REFUSE, step.mRequester, false);
                return;
            }
            // A negative saver means no save is being negotiated, so the first sender takes the
            // role for now.
            if (state.mSaver < 0) {
                state.mSaver = step.mSender;
                state.mSaverVolume = volume;
            }
            if (step.SentHere()) {
                step.mGameState.SetPlayerFlag(step.mRequester, FLAG_SAVE);
                state.mSaving[step.mSelf] = true;
                state.mSaveVolumes[step.mSelf] = volume;
                services.ShowWaitingNotice();
            } else {
                state.mSaving[step.mSender] = true;
                state.mSaveVolumes[step.mSender] = volume;
                if (step.mRequester != state.mSaver) {
                    // The lower number wins: with player 1 as saver, a request for player 0 takes
                    // over the role along with the volume it names.
                    if (step.mRequester < state.mSaver) {
                        state.mSaver = step.mRequester;
                        state.mSaverVolume = volume;
                    } else {
                        state.mSaveVolumes[step.mRequester] = state.mSaverVolume;
                    }
                }
                if (step.mRequester == state.mSaver && step.mRequester != step.mSelf)
                    step.Answer(REQUEST, step.mRequester, true);
            }
            services.CheckNegotiation(event.mOpType);
            return;
        }
        case COMMIT: {
            // The bit is cleared and then set again for the requester alone, so it marks whose
            // save is running while both players' claims to the role are reset.
            step.mGameState.ClearPlayerFlag(FLAG_SAVE);
            step.mGameState.SetPlayerFlag(step.mRequester, FLAG_SAVE);
            state.ResetSavers();
            if (step.SentHere()) services.CloseOpenDialog();
            cGameActor* actor = step.Actor(step.mRequester);
            // A save started from a trigger volume runs that volume's action for the requester's
            // actor. Without a volume the SAVE notice is posted instead, and the case-file bit is
            // released too.
            if (volume) {
                services.RunTriggerVolumeAction(volume, actor, SAVE_VOLUME_ACTION);
            } else {
                step.mGameState.ClearPlayerFlag(FLAG_CASE_FILE);
                services.PostNotice(eNegotiationNotice::SAVE);
            }
            // On the machine where the saver is the remote player there is nothing to save, so it
            // asks for the resume straight away. The saving machine asks in its DONE step.
            if (actor && services.IsRemote(actor)) step.SendOther(6, REQUEST, step.mSelf);
            return;
        }
        case REFUSE:
            step.mGameState.ClearPlayerFlagOf(step.mRequester, FLAG_SAVE);
            services.CloseOpenDialog();
            state.ResetSavers();
            return;
        case DONE:
            step.mGameState.ClearPlayerFlagOf(step.mSender, FLAG_SAVE);
            if (step.SentHere()) {
                services.PostNotice(eNegotiationNotice::SAVED);
                services.PostNotice(eNegotiationNotice::SAVED_RESUME);
                step.SendOther(6, REQUEST, step.mSelf);
            }
            return;
        default: return;
    }
}

// ---- Operation 5: full-screen menu ----

void Menu(const tStep& step) {
    tNegotiationState& state = step.mState;
    cHandlerServices& services = step.mServices;
    const tEvent& event = step.mEvent;
    const bool screenOpen = event.mFlags[0];
    const bool second = event.mFlags[1];
    switch (event.mAction) {
        case REQUEST: {
            // Recorded before any check, so the mark stays even if the request is refused below.
            state.mRecords[step.mSender] |= tNegotiationState::RECORD_MARKED;
            // True when this machine's player holds a case file, save or stored event bit. Flags
            // of 16+8 = 24 do not block; 32 or more do.
            const bool blocked = step.mGameState.GetPlayerFlags(step.mSelf) >= FLAG_CASE_FILE;
            if (!blocked) {
                if (step.Busy()) {
                    step.Answer(REFUSE, step.mRequester, false);
                    return;
                }
                if (state.mScreenOwner < 0) {
                    state.mScreenOwner = step.mRequester;
                    state.mScreenOwnerSecondFlag = second;
                }
                if (step.SentHere()) {
                    if (screenOpen)
                        services.OpenMenuScreen(second);
                    else if (step.mGameState.GetPlayerFlags(step.mSelf) < FLAG_MENU)
                        services.ShowWaitingNotice();
                } else if (!screenOpen) {
                    // The other machine's request is echoed back with its own number while it owns
                    // the screen. If another player owns it, the lower number takes over, so
                    // player 0 displaces player 1 but not the reverse.
                    if (state.mScreenOwner == step.mRequester && step.mRequester != step.mSelf)
                        step.Answer(REQUEST, step.mRequester, true);
                    else if (step.mRequester < state.mScreenOwner)
                        state.mScreenOwner = step.mRequester;
                }
            } else if (step.Busy() || !screenOpen) {
                step.Answer(REFUSE, step.mRequester, false);
                return;
            }
            step.mGameState.SetPlayerFlag(step.mRequester, FLAG_MENU);
            // A screen that is already open needs no agreement from the other player.
            if (!screenOpen) services.CheckNegotiation(event.mOpType);
            return;
        }
        case COMMIT: {
            // Either the flag remembered from the request or the one in the commit is enough to
            // post the notice instead of opening the menu screen.
            const bool ownerSecond = state.mScreenOwnerSecondFlag;
            state.mScreenOwner = -1;
            if (step.mRequester == step.mSelf) {
                if (ownerSecond || second) {
                    services.CloseOpenDialog();
                    services.PostNotice(eNegotiationNotice::MENU);
                } else {
                    services.OpenMenuScreen(false);
                }
            } else if (step.mGameState.GetPlayerFlags(step.mSelf) < FLAG_CASE_FILE) {
                step.SendOther(6, REQUEST, step.mSelf);
            }
            return;
        }
        case REFUSE:
            step.mGameState.ClearPlayerFlag(FLAG_MENU);
            services.CloseOpenDialog();
            state.mScreenOwner = -1;
            return;
        case DONE:
            step.mGameState.ClearPlayerFlagOf(step.mRequester, FLAG_MENU);
            if (step.SentHere()) {
                services.CloseMenuScreen();
                if (services.IsOnlineCoop() && step.Connected()) step.SendOther(6, REQUEST, step.mSelf);
            }
            return;
        default: return;
    }
}

// ---- Operation 6: resume after a menu ----

void Resume(const tStep& step) {
    // Resuming takes two rounds. Each player's REQUEST sets the ready bit; once enough are ready
    // the host sends READY, the client answers with its own READY, and each sets the sender's
    // confirmed bit. When enough are confirmed the host commits, and the commit clears all flags
    // on both machines.
    GamestateMan& gameState = step.mGameState;
    cHandlerServices& services = step.mServices;
    switch (step.mEvent.mAction) {
        case REQUEST:
            gameState.SetPlayerFlag(step.mSender, FLAG_RESUME_READY);
            if (step.SentHere()) step.Answer(SHOW_WAITING, step.mRequester, false, BROADCAST_LOCAL_ONLY);
            if (step.mHost && gameState.AreEnoughPlayersFlagged(FLAG_RESUME_READY))
                step.Answer(READY, step.mSelf, false);
            return;
        case READY:
            gameState.SetPlayerFlag(step.mSender, FLAG_RESUME_CONFIRMED);
            if (step.mHost) {
                if (gameState.AreEnoughPlayersFlagged(FLAG_RESUME_CONFIRMED)) step.Answer(COMMIT, step.mSelf, false);
            } else if (!gameState.TestPlayerFlag(step.mSelf, FLAG_RESUME_CONFIRMED)) {
                step.Answer(READY, step.mSelf, false);
            }
            return;
        case COMMIT:
            // DONE looks at the confirmed bit to tell an agreed resume from an abandoned one, so
            // it is sent while that bit is still set. With the flags cleared first, it would ask
            // for the menu again.
            step.Answer(DONE, step.mSelf, false, BROADCAST_LOCAL_ONLY);
            gameState.ClearPlayerFlags();
            step.mState.ResetSyncRecords();
            services.HideRemoteReadyNotice();
            return;
        case CANCEL:
            // Cancelling works just until enough players are ready; after that the resume goes
            // ahead. The host's DONE names the player who cancelled, which releases that player's
            // ready bit.
            if (step.mHost && !gameState.AreEnoughPlayersFlagged(FLAG_RESUME_READY))
                step.Answer(DONE, step.mSender, false);
            return;
        case SHOW_WAITING:
            if (step.mRequester == step.mSelf) services.ShowWaitingNotice();
            return;
        case DONE:
            if (step.mRequester == step.mSelf) {
                services.CloseOpenDialog();
                // Ending without confirmation means the wait was given up, so in a connected co-op
                // game the player goes back to asking for the menu.
                if (services.IsOnlineCoop() && step.Connected() &&
                    !gameState.TestPlayerFlag(step.mSelf, FLAG_RESUME_CONFIRMED))
                    step.SendOther(5, REQUEST, step.mSelf);
            }
            gameState.ClearPlayerFlagOf(step.mRequester, FLAG_RESUME_READY);
            return;
        default: return;
    }
}

// ---- Operation 7: quit to the title screen ----

void SendQuitOnline(const tStep& step) {
    // Shared by quitting and by loading the previous game, for the case where there is no
    // connected partner.
    cQuitOnlineBroadcastEvent quit;
    quit.mLogoutReason = 0;
    quit.mDeferred = true;
    Send(step.mOwner, quit, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void Quit(const tStep& step) {
    cHandlerServices& services = step.mServices;
    switch (step.mEvent.mAction) {
        case REQUEST:
            if (step.SentHere()) {
                services.ShowWaitingNotice();
                services.ResetOnlineSessionHelper();
            }
            if (step.mHost) {
                // The host collects one quit record per sender. The client's echo below goes out
                // under its own number, so when the host asks first, the client's record follows
                // without its player doing anything.
                step.mState.mRecords[step.mSender] |= tNegotiationState::RECORD_QUIT;
                services.CheckNegotiation(step.mEvent.mOpType);
            } else if (!step.SentHere()) {
                step.Answer(REQUEST, step.mSelf, false);
            }
            return;
        case COMMIT: {
            services.LeaveOnlineSessionState();
            services.CloseOpenDialog();
            step.mGameState.ClearPlayerFlags();
            step.mState.ResetSyncRecords();
            services.HideRemoteReadyNotice();
            services.PostNotice(eNegotiationNotice::QUIT);
            // Worked out once, so that the quit event and the front-end synchroniser act on the
            // same answer. A disconnected or non-co-op game sends the online quit event itself.
            const bool connected = services.IsOnlineCoop() && step.Connected();
            if (!connected) SendQuitOnline(step);
            services.TellFrontEndSynchroniser(connected);
            if (step.Connected() && cGame::Instance()) cGame::Instance()->SetSystemMenuLock();
            return;
        }
        default: return;
    }
}

// ---- Operation 8: load the previous game ----

void LoadPrevious(const tStep& step) {
    cHandlerServices& services = step.mServices;
    GamestateMan& gameState = step.mGameState;
    cGame* game = cGame::Instance();
    switch (step.mEvent.mAction) {
        case REQUEST:
            if (step.SentHere() && step.Connected()) {
                services.ShowWaitingNotice();
                services.ResetOnlineSessionHelper();
                services.StopP2PDataTransfer();
            }
            // The host records who asked; the client, when the request came from the host, posts
            // the notice and joins with a request under its own number.
            if (step.mHost) {
                step.mState.mRecords[step.mSender] |= tNegotiationState::RECORD_LOAD_PREVIOUS;
            } else if (!step.SentHere()) {
                services.PostNotice(eNegotiationNotice::LOAD_PREVIOUS);
                step.Answer(REQUEST, step.mSelf, false);
            }
            return;
        case COMMIT:
            services.LeaveOnlineSessionState();
            // The lock is taken just if it is not already held.
            if (game && step.Connected() && !game->IsSystemMenuLocked()) game->SetSystemMenuLock();
            services.HideBlackUnderlay();
            if (step.mHost) {
                if (step.Connected()) {
                    services.FinishOnlineHelper();
                    services.CloseOpenDialog();
                } else {
                    SendQuitOnline(step);
                }
                // The draw thread is waited for before game updates are halted, and the holds are
                // released and the session reload run after the halt. Keep this order when adding
                // steps.
                services.WaitForDrawThread();
                gameState.EnableHaltGameUpdate("LoadPrevGame-Commit-Host");
                services.ReleaseFrontEndHolds();
                services.SetControllerState(1);
                if (step.Connected()) services.RunSessionReload();
            }
            return;
        case READY:
            services.ReleaseFrontEndHolds();
            services.CloseOpenDialog();
            services.TellP2PClient(P2P_LOAD_PREVIOUS);
            services.WaitForDrawThread();
            // Inbound network events are off while the halt is put in place and come back on as
            // the last step. Any early return added in between would leave them disabled.
            if (game) game->DisableInboundNetworkEvents();
            services.WaitForDrawThread();
            gameState.EnableHaltGameUpdate("LoadPrevGame-Commit-Client");
            services.SetControllerState(1);
            if (game) game->EnableNetworkEvents();
            return;
        default: return;
    }
}

// ---- Operation 9: synchronisation mark ----

void SyncMark(const tStep& step) {
    uint32_t* records = step.mState.mRecords;
    switch (step.mEvent.mAction) {
        case REQUEST:
            // The host must have set its own mark first. Until then a mark from the other player
            // is dropped, not kept for later, and that player has to send it again.
            if (step.mHost && !step.SentHere() && !(records[step.mSelf] & tNegotiationState::RECORD_SYNC_MARK)) return;
            records[step.mSender] |= tNegotiationState::RECORD_SYNC_MARK;
            return;
        case COMMIT:
        case CANCEL:
            // Removes just the mark's bit from each record, so quit, load and menu records sharing
            // the same word survive.
            for (int32_t player = 0; player < NUM_PLAYERS; ++player)
                records[player] &= ~tNegotiationState::RECORD_SYNC_MARK;
            return;
        default: return;
    }
}

void NegotiateOperationHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* base) {
    // The type check must come before the cast below, which does no checking of its own.
    if (!IsFor(envelope, base, tEvent::TYPE)) return;
    const tEvent& event = *static_cast<const tEvent*>(base);
    cHandlerServices* services = Services(owner);
    if (!services || !services->mGameState) return;
    // The requester indexes the per-player flags and records: a peer's value outside them changes nothing.
    if (event.mPlayerId < 0 || event.mPlayerId >= NUM_PLAYERS) {
        dbPrintf("NegotiateOperation: player %d out of range, step dropped\n", event.mPlayerId);
        return;
    }
    // The initialisers follow the member order of tStep. Sender, requester and self are all
    // int32_t, so swapping two of them would still compile and would send answers for the wrong
    // player.
    const tStep step{owner,
                     *services,
                     *services->mGameState,
                     services->mNegotiation,
                     event,
                     event.GetHeaderUser(),
                     event.mPlayerId,
                     owner->GetLocalUserPlayer(),
                     IsHostOrOffline()};
    switch (event.mOpType) {
        case 0: LevelSwitch(step); break;
        case 1: StoredEvent(step); break;
        case 2: Tutorial(step); break;
        case 3: CaseFile(step); break;
        case 4: Save(step); break;
        case 5: Menu(step); break;
        case 6: Resume(step); break;
        case 7: Quit(step); break;
        case 8: LoadPrevious(step); break;
        case 9: SyncMark(step); break;
        default: break;
    }
}

}  // namespace

// Removes what a departing player left in the negotiation, so that the remaining player is not
// held up by flags, records or roles nobody will complete. A number out of range changes nothing.
void ForgetNegotiationPlayer(cScene* owner, int32_t player) {
    cHandlerServices* services = Services(owner);
    if (!services || player < 0 || player >= NUM_PLAYERS) return;
    tNegotiationState& state = services->mNegotiation;
    if (services->mGameState) services->mGameState->ClearPlayerFlagOf(player, ALL_FLAGS);
    state.mRecords[player] = 0;
    state.mSaving[player] = false;
    state.mSaveVolumes[player] = nullptr;
    // With the role freed, the next request becomes saver. Left in place, a departed player 0
    // would keep winning against player 1.
    if (state.mSaver == player) {
        state.mSaver = -1;
        state.mSaverVolume = nullptr;
    }
    if (state.mScreenOwner == player) state.mScreenOwner = -1;
    if (state.mPendingTutorial.mPlayer == player) state.mPendingTutorial = tNegotiationState::tTutorial();
    // Tested after the departing player's bits are cleared, so a hit means another player is still
    // waiting for the switch and its target must be kept. Without a game-state manager there are
    // no flags to ask, and the target is dropped.
    if (!services->mGameState || !services->mGameState->IsFlagSetForAnyPlayer(FLAG_LEVEL_SWITCH)) ForgetLevelSwitch(state);
    services->CloseWaitingNotice();
}

void RegisterNegotiationHandler(tHandlerTable table) { table[tEvent::TYPE] = NegotiateOperationHandler; }

}  // namespace broadcasthandlers
