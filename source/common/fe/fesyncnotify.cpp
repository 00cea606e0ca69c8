// The synchroniser's online side: the notifications by kind, the invite's way from wherever it found the
// player to the invited session, the join confirmation and data exchange of a co-op partner, the session's
// re-creation and the rich presence. Everything a peer or the platform sends is bounded before it is used.
#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/feservices.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/storage/gamedata.h"
#include "source/common/flow/flow.h"
#include "source/common/online/onlinesession.h"

// ---- The packet readers ----

namespace fesync {

// Refusal covers null, zero, negative and oversized packets; a size of exactly PACKET_BUFFER_SIZE
// still passes. The count is zeroed first, so a refused packet leaves the caller with 0 rather
// than an old value. Bytes of the buffer past the copied size keep whatever an earlier packet left
// there, so readers have to go by the count.
bool CopyCustomPacket(const uint8_t* packet, int32_t size, uint8_t (&buffer)[PACKET_BUFFER_SIZE], int32_t* copied) {
    if (copied != nullptr) *copied = 0;
    if (packet == nullptr || size <= 0 || size > PACKET_BUFFER_SIZE) {
        dbLog("[FESYNC] Custom packet of %d bytes refused (at most %d)\n", size, PACKET_BUFFER_SIZE);
        return false;
    }
    std::memcpy(buffer, packet, static_cast<size_t>(size));
    if (copied != nullptr) *copied = size;
    return true;
}

// The write order is header, id, name, address, and Deserialize reads in the same order, so a
// field added or moved here has to change there too. PatchSize runs after the last field, and its
// result is what the caller gets.
int32_t tGameDataRequest::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteUInt("ID", mRequestId);
    buffer.WriteString("Name", mName, NAME_SIZE);
    mAddr.Serialize(buffer);
    return PatchSize(buffer);
}

// A name that fails its bound ends the read at once: the address is then not read and keeps its
// default, and the position reached so far is returned.
int32_t tGameDataRequest::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    buffer.ReadIntField(mRequestId);
    if (!Packet::ReadBoundedText(buffer, mName, NAME_SIZE)) return buffer.GetPosition();
    mAddr.Deserialize(buffer);
    return buffer.GetPosition();
}

// Parses into a local request and assigns it to the caller's only at the end, so on every failure
// the caller's request stays as it was.
bool ReadGameDataRequest(const uint8_t* bytes, int32_t size, tGameDataRequest* request) {
    if (bytes == nullptr || size <= 0 || request == nullptr) return false;
    // The reader takes a copy: a buffer of the bytes' own length, so no field reads past them.
    uint8_t copy[PACKET_BUFFER_SIZE];
    // This bound must come before the memcpy, because the size is the sender's and the copy has a
    // fixed length.
    if (size > PACKET_BUFFER_SIZE) {
        dbLog("[FESYNC] tGameDataRequest of %d bytes refused\n", size);
        return false;
    }
    std::memcpy(copy, bytes, static_cast<size_t>(size));
    cPacketBuffer buffer(copy, size, cPacketBuffer::MODE_BINARY);
    tGameDataRequest read;
    read.Deserialize(buffer);
    // A packet that parses cleanly but carries another type is dropped as well, since its bytes
    // would have been read into the wrong fields.
    if (buffer.IsMalformed() || read.mType != Packet::TYPE_GAMEDATA) {
        dbLog("[FESYNC] Malformed tGameDataRequest of %d bytes dropped\n", size);
        return false;
    }
    *request = read;
    return true;
}

}  // namespace fesync

// ---- The game's services ----

namespace {
// The helpers below walk from game to scene to AI manager to the wanted manager, and each step may
// be null, for instance while no scene is loaded. They look it up afresh on each call and keep no
// pointer.
cScene* NotifyScene() {
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}
cBroadcastManager* NotifyBroadcasts() {
    cScene* scene = NotifyScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}
cMiniGameManager* NotifyMinigames() {
    cScene* scene = NotifyScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMiniGameManager() : nullptr;
}
}  // namespace

bool cFESyncServices::IsLoadingBlocking() {
    cFEScreenManager* screens = cFEScreenManager::Get();
    return screens != nullptr && screens->IsLoadingBlocking();
}

bool cFESyncServices::IsScreenMoviePlaying() {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    return movies != nullptr && movies->IsPlaying();
}

bool cFESyncServices::IsMinigameCurrent() {
    cMiniGameManager* minigames = NotifyMinigames();
    return minigames != nullptr && minigames->GetCurrentMiniGameObject() != nullptr;
}

// Passes on the index of the current game mode; without game data or a mode manager nothing is
// applied.
void cFESyncServices::ApplyGameShowOverrides() {
    const cGameData* data = cGameData::Instance();
    const cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    if (modes != nullptr) feservices::ApplyGameShowOverrides(modes->GetCurrentModeIndex());
}

void cFESyncServices::StopCinematic() {
    cScene* scene = NotifyScene();
    if (cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr)
        cinematics->StopCinematic();
}


void cFESyncServices::ForgetSaveDevice() {
    if (cFESaveLoadWrapper* wrapper = cFESaveLoadWrapper::Get()) wrapper->ForgetDevice();
}

// Privacy 0 means public, and missing options count as public too. AnswerJoinConfirmation sets 1
// through SetPrivacy, after which UpdatePresence stops choosing the public-host modes.
bool cFESyncServices::IsSessionPublic() {
    const cGameOptions* options = cGameOptions::Instance();
    return options == nullptr || options->mPrivacy == 0;
}

void cFESyncServices::SetPrivacy(int32_t privacy) {
    if (cGameOptions* options = cGameOptions::Instance()) options->mPrivacy = privacy;
}

void cFESyncServices::RestartMinigame() {
    if (cMiniGameManager* minigames = NotifyMinigames()) minigames->RestartCurrentMiniGame();
}

// Works in two steps: the broadcast tells the scene's listeners, then the synchroniser is called
// directly to finish the join. Without a broadcast manager neither step happens.
void cFESyncServices::RaiseJoinSyncPoint(int32_t kind) {
    cBroadcastManager* broadcasts = NotifyBroadcasts();
    if (broadcasts == nullptr) return;
    // The join's completion comes back through the synchroniser's own answer of the sync point.
    cSyncPointBroadcastEvent sync(kind, cSyncPointBroadcastEvent::TOKEN_NONE);
    broadcasts->Broadcast(sync, __FILE__, __LINE__);
    // The sync point's wait for both machines is the session layer's; without it the join completes here.
    if (cFESynchronizer* synchroniser = cFESynchronizer::Get()) synchroniser->OnJoinSyncPoint();
}

// The reason travels in the event as its logout reason. Callers here pass 0 or 9 after a sign-in
// change and 2 when a join is declined.
void cFESyncServices::RaiseQuitOnlineFor(int32_t reason) {
    cBroadcastManager* broadcasts = NotifyBroadcasts();
    if (broadcasts == nullptr) return;
    cQuitOnlineBroadcastEvent quit;
    quit.mLogoutReason = reason;
    broadcasts->Broadcast(quit, __FILE__, __LINE__);
}


void cFESyncServices::QuitOnlineGame() { feservices::QuitOnlineGame(); }

// The co-op flag of the user: a connected session mesh is a co-op game's.
bool cFESyncServices::IsCoopMode() { return IsOnlineCoop(); }

// Being host counts only within a co-op session, so a machine playing offline is not reported as a
// session host.
bool cFESyncServices::IsSessionHost() { return IsOnlineCoop() && IsHostOrOffline(); }

// The leading :: picks the free function; without it the name would resolve to this method and
// call itself without end.
int32_t cFESyncServices::GetSessionPlayerCount() { return ::GetSessionPlayerCount(); }

bool cFESyncServices::HasSessionClient() { return GetActiveSessionClient() != nullptr; }

void cFESyncServices::ResetGameplayTraffic() {
    if (cP2PClient* client = GetActiveSessionClient()) client->ResetGameplayTraffic();
}

// ---- Notifications ----

namespace {
constexpr int32_t SCREEN_SET_FE_TO_GAME = 5;
constexpr int32_t SCREEN_SET_FE_TO_GAME_SHOW = 9;
constexpr int32_t SIGN_IN_SUB_KIND_SIGNED = 1;
constexpr int32_t SIGN_IN_SUB_KIND_QUIET = 2;
// Both ends belong to the range: 67 and 75 are lobby screens, 66 and 76 are not.
bool IsLobbyScreen(int32_t screen) { return screen >= 67 && screen <= 75; }
bool IsGameShowFlow(int32_t flow) { return flow == cFlow::FLOW_FE_TO_GAME_SHOW || flow == cFlow::FLOW_GAME_SHOW; }
}  // namespace

// The synced screens get the notification first, and one that takes it ends the matter.
// HandleNotification sees only what they leave.
bool cFESynchronizer::OnOnlineNotification(const tOnlineNotification& note) {
    if (NotifySyncedScreens(note.mKind, &note)) return true;
    return HandleNotification(note);
}

void cFESynchronizer::StopTitleMovie() {
    if (mServices->GetActiveScreenId() == fesync::SCREEN_TITLE && mServices->IsScreenMoviePlaying())
        mServices->SendToActiveScreen({7, HashName("StopMovie"), 0, 0});
}

// Stops whatever the current flow may be playing: the title movie in the front end, movies in the
// game show, and a cinematic in any other flow. A game-show level that is already leaving is left
// alone.
void cFESynchronizer::StopForFlow() {
    const int32_t flow = mServices->GetFlow();
    if (flow == cFlow::FLOW_FE)
        StopTitleMovie();
    else if (IsGameShowFlow(flow)) {
        if (!mServices->IsGameShowLevelLeaving()) mServices->StopMovies();
    } else
        mServices->StopCinematic();
}

// Closes and reopens the notice on show with the text now in mText. That buffer is shared with the
// invite and migration dialogs, so this has to run before other text is formatted into it. With no
// notice raised for the kind, nothing happens.
void cFESynchronizer::ReshowRaisedDialog() {
    const fesync::tNotice* raised = fesync::GetNotice(mRaisedKind);
    if (raised == nullptr) return;
    mServices->CloseDialog(raised->mKey, this);
    mServices->ShowDialog(raised->mKey, this, mText);
}

void cFESynchronizer::ClearInvite() {
    mInviteState = fesync::INVITE_IDLE;
    mInviteUser = fesync::NO_INVITE_USER;
}

// Reacts only to sub-kind 1 with a clear flag, then acts by flow: the front end raises a notice,
// while the game show and the story flows also quit online unless a co-op session is ready.
void cFESynchronizer::OnSignInChanged(const tOnlineNotification& note) {
    using namespace fesync;
    const int32_t subKind = note.mWords[0];
    if (subKind == SIGN_IN_SUB_KIND_QUIET || subKind != SIGN_IN_SUB_KIND_SIGNED || note.mFlag != 0) return;
    const int32_t flow = mServices->GetFlow();
    const int32_t screen = mServices->GetActiveScreenId();
    if (flow == cFlow::FLOW_FE) {
        // In the front end only two screen ranges react, SCREEN_TITLE to 16 and 67 to
        // SCREEN_LOCKER_ROOM, ends included. Screen 40, for example, returns here with nothing
        // stopped or raised.
        if (!((screen >= SCREEN_TITLE && screen <= 16) || (screen >= 67 && screen <= SCREEN_LOCKER_ROOM))) return;
        if (screen == SCREEN_GAME_SELECT) {
            // On game select only selections 1 and 2 go on, and they drop a pending invite. The
            // other screens of the two ranges keep it.
            const int32_t selection = mServices->GetGameSelectState();
            if (selection != 1 && selection != 2) return;
            ClearInvite();
        }
        StopTitleMovie();
        ReshowRaisedDialog();
        RaiseDialog(NOTICE_LOGOUT, 11516);
    } else if (IsGameShowFlow(flow)) {
        if (mServices->IsMinigameCurrent()) mServices->StopMovies();
        ReshowRaisedDialog();
        if (!mServices->IsCoopSessionReady()) {
            // The exchange dialog goes first, because hiding it also resumes the viewports that it
            // suspended.
            HideExchangingData();
            mServices->RaiseQuitOnline();
        }
        if (screen != SCREEN_GAME_SELECT) RaiseDialog(NOTICE_ONLINE_MENU, 11516);
    } else {
        if (!mServices->IsTestingPeerToPeer() && !mServices->IsCoopSessionReady()) {
            HideExchangingData();
            // The reason depends on the head count: alone in the session gives 0, two or more
            // players give 9.
            mServices->RaiseQuitOnlineFor(mServices->GetSessionPlayerCount() < 2 ? 0 : 9);
        }
        mServices->StopCinematic();
    }
}

// Checks and records an invite but does not carry it out: it ends by setting INVITE_RECEIVED, and
// UpdateInvite does the rest over later updates. A second invite is taken only while idle or while
// the details of the first are being fetched; in other states it is ignored.
void cFESynchronizer::OnInviteAccepted(const tOnlineNotification& note) {
    using namespace fesync;
    if (mInviteState != INVITE_IDLE && mInviteState != INVITE_GETTING_DETAIL) return;
    // A busy session operation blocks a fresh invite, unless a co-op session is already up.
    if (mInviteState == INVITE_IDLE && mServices->IsSessionOperationBusy(note.mUser) && !mServices->IsCoopSessionReady())
        return;
    if (!mServices->IsSignedIn(note.mUser)) {
        FormatText(mText, sizeof(mText), cFEStringTable::GetString(11548), {});
        mServices->ShowDialog(fedialogkeys::HASH_DLG_ON_MATCHMAKING_ERROR, this, mText);
        return;
    }
    if (!mServices->HasOnlinePrivileges(note.mUser)) {
        mServices->ShowDialog(fedialogkeys::HASH_DLG_INSUFFICIENT_ONLINE_PRIVILEGES, this, nullptr);
        return;
    }
    const int32_t flow = mServices->GetFlow();
    const int32_t screen = mServices->GetActiveScreenId();
    // Stored before the confirmation below, because UpdateInvite later hands this user to the
    // press-start screen and to both invite queries.
    mInviteUser = note.mUser;
    // The player first confirms losing what he has not saved.
    if ((flow == cFlow::FLOW_GAME_SHOW && !IsLobbyScreen(screen)) ||
        (flow == cFlow::FLOW_FE && screen == SCREEN_LOCKER_ROOM) || flow == cFlow::FLOW_GAMEPLAY) {
        // The state is not advanced on this path, so UpdateInvite does not begin quitting while
        // the question is open.
        RaiseDialog(NOTICE_ACCEPT_INVITE, 11522);
        return;
    }
    if (mRaisedKind != NOTICE_NONE) DismissRaisedDialogs();
    mInviteState = INVITE_RECEIVED;
}

// Sub-kind 4 is the loss of a session: dialogs of the join are taken down before a notice is
// raised. Every sub-kind marks the presence dirty, so the next presence update is sent even when
// its mode is unchanged.
void cFESynchronizer::OnMemberChanged(const tOnlineNotification& note) {
    using namespace fesync;
    const int32_t subKind = note.mWords[0];
    const int32_t flow = mServices->GetFlow();
    if (subKind == 4) {
        if (mServices->IsSessionHost()) mServices->LeaveNetworkGame();
        // These three do nothing when their dialog is not open, so they can be called without
        // knowing how far the join had come.
        HideExchangingData();
        HideEstablishingMesh();
        HideJoinConfirmation();
        switch (note.mWords[1]) {
            case 4: RaiseDialog(NOTICE_SESSION_LOST_CLIENT, 11534); break;
            case 6: RaiseDialog(NOTICE_SESSION_LOST_CLIENT, 11525); break;
            case 8: RaiseDialog(NOTICE_HOST_LOST_CONNECTION, 11531); break;
            case 9:
                // Reason 9 is worded by flow and role: in gameplay the host gets 11535 and the
                // partner 11536, in the game show both get 11511, and in other flows no notice is
                // raised.
                if (flow == cFlow::FLOW_GAMEPLAY) {
                    if (mServices->IsSessionHost())
                        RaiseDialog(NOTICE_HOST_LOST_CONNECTION, 11535);
                    else
                        RaiseDialog(NOTICE_SESSION_LOST_CLIENT, 11536);
                } else if (flow == cFlow::FLOW_GAME_SHOW) {
                    RaiseDialog(NOTICE_SESSION_LOST_CLIENT, 11511);
                }
                break;
            default: break;
        }
    }
    // The host change of sub-kind 1 and the slot types of sub-kind 2 are the session layer's records.
    MarkPresenceDirty();
}

// Ignored unless the flag is set and a co-op session client exists outside peer-to-peer testing. A
// join during gameplay shows the data exchange, any other the mesh dialog, and both paths then
// continue the session.
void cFESynchronizer::OnJoinRequest(const tOnlineNotification& note) {
    if (note.mFlag == 0 || !mServices->HasSessionClient() || !mServices->IsCoopMode() || mServices->IsTestingPeerToPeer())
        return;
    if (mServices->GetFlow() == cFlow::FLOW_GAMEPLAY) {
        // This tag differs from the one ShowExchangingData suspends with, so the resume here does
        // not cancel the suspension made on the next line.
        mServices->ResumeViewports("ConfirmToAcceptClient");
        ShowExchangingData();
    } else {
        ShowEstablishingMesh();
    }
    mServices->ContinueSession();
}

// Step 0 opens the busy dialog and clears gameplay traffic; steps 1 and 2 both end the wait by
// resuming the viewports and closing that dialog.
void cFESynchronizer::OnHostMigration(const tOnlineNotification& note) {
    switch (note.mWords[0]) {
        case 0:
            FormatText(mText, sizeof(mText), cFEStringTable::GetString(124), {});
            mServices->ShowDialog(fedialogkeys::HASH_DLG_SYSTEM_BUSY, this, mText);
            mServices->ResetGameplayTraffic();
            return;
        // Step 2 is step 1 with a restart of the minigame in front, hence the fall-through.
        case 2:
            dbLog("HOST MIGRATION: Restarting Minigame\n");
            mServices->RestartMinigame();
            [[fallthrough]];
        case 1:
            mServices->ResumeViewports("HOST MIGRATION");
            mServices->CloseDialog(fedialogkeys::HASH_DLG_SYSTEM_BUSY, this);
            return;
        default: return;  // the migrated peer's address record is the session layer's
    }
}

// True means the notification was dealt with, even where nothing was done, as for a link payload
// with a clear flag. False is left for unknown kinds and for a sign-in change during a blocking
// load.
bool cFESynchronizer::HandleNotification(const tOnlineNotification& note) {
    using namespace fesync;
    switch (note.mKind) {
        case NOTIFY_SIGN_IN:
            if (mServices->IsLoadingBlocking()) return false;
            dbLog("user %d signed out or in \n", note.mUser);
            OnSignInChanged(note);
            return true;
        case NOTIFY_INVITE_ACCEPTED: OnInviteAccepted(note); return true;
        case NOTIFY_SERVER_DISCONNECT: return true;
        case NOTIFY_PROFILE_CHANGED:
            // The old profile's save device and invite are dropped before the file system is
            // checked again, so neither carries over to the new profile.
            mServices->ForgetSaveDevice();
            ClearInvite();
            mServices->RecheckFileSystem();
            StopForFlow();
            // The press-start screen gets the change as a message instead of a notice, as there is
            // nothing to leave from there.
            if (mServices->GetActiveScreenId() != SCREEN_PRESS_START)
                RaiseDialog(NOTICE_PROFILE, 11521);
            else
                mServices->SendToActiveScreen({7, HashName("ProfileChange"), 0, 0});
            return true;
        case NOTIFY_DLC_INSTALLED: RaiseDialog(NOTICE_DLC_INSTALLED, 32043); return true;
        case NOTIFY_DLC_REMOVED:
            mServices->RecheckFileSystem();
            StopForFlow();
            if (mServices->GetActiveScreenId() != SCREEN_PRESS_START) RaiseDialog(NOTICE_DLC_REMOVED, 32061);
            return true;
        case NOTIFY_LINK_PAYLOAD:
            if (note.mFlag != 0) mServices->ForwardToLinkManager(note);
            return true;
        case NOTIFY_MEMBER_CHANGED: OnMemberChanged(note); return true;
        case NOTIFY_JOIN_REQUEST: OnJoinRequest(note); return true;
        case NOTIFY_MESH_FORMED:
            if (!mServices->HasSessionClient() || mServices->IsTestingPeerToPeer()) return true;
            ShowEstablishingMesh();
            mServices->ContinueSession();
            return true;
        case NOTIFY_HOST_MIGRATION: OnHostMigration(note); return true;
        case NOTIFY_JOIN_COMPLETED: mServices->RaiseJoinSyncPoint(JOIN_SYNC_POINT); return true;
        case NOTIFY_CUSTOM_PACKET: {
            int32_t copied = 0;
            // Only the copied bytes reach the client. A refused packet is logged by the copy, goes
            // no further and still counts as handled.
            if (CopyCustomPacket(note.mPacket, note.mPacketSize, mPacket, &copied))
                mServices->HandPacketToClient(mPacket, copied);
            return true;
        }
        case NOTIFY_START_GAME: HideExchangingData(); return true;
        case NOTIFY_JOIN_DECLINED: mServices->RaiseQuitOnlineFor(2); return true;
        default: return false;
    }
}

// ---- The invite ----

void cFESynchronizer::GiveUpInvite(const char* line) {
    dbLog("%s", line);
    // Back to idle, so OnInviteAccepted can take the next invite. The busy dialog is closed before
    // the failure text is shown.
    mInviteState = fesync::INVITE_IDLE;
    mServices->CloseDialog(fedialogkeys::HASH_DLG_SYSTEM_BUSY, this);
    FormatText(mText, sizeof(mText), cFEStringTable::GetString(11538), {});
    mServices->ShowDialog(fedialogkeys::HASH_DLG_GENERIC_OK, this, mText);
}

// Runs one state per call, so each change takes effect at the next update. The path is: leave the
// current game, wait for the front end, go to press start, hand over the user, wait for the title,
// query type and details, then release the title screen.
void cFESynchronizer::UpdateInvite(float seconds) {
    using namespace fesync;
    const uint32_t pressStart = HashName("PressStart");
    const int32_t screen = mServices->GetActiveScreenId();
    switch (mInviteState) {
        case INVITE_RECEIVED: {
            dbLog("cFESynchronizer::UpdateInvite() - INVITESTATE_RECEIVED_INVITE\n");
            const int32_t flow = mServices->GetFlow();
            // From the story flows the game is quit through the services. From other flows the way
            // back is navigation to press start, and outside the game show the session is also
            // quit and open notices dismissed.
            if (flow == cFlow::FLOW_FE_TO_GAME || flow == cFlow::FLOW_GAMEPLAY) {
                mServices->FinishInvite();
                mServices->QuitOnlineGame();
            } else {
                if (!IsGameShowFlow(flow)) {
                    mServices->RaiseQuitOnline();
                    DismissRaisedDialogs();
                }
                // The game-show challenge ends through its pause screen's quit, with the game-show screens.
                ReturnToTarget(pressStart);
            }
            mInviteState = INVITE_WAIT_FOR_FE;
            return;
        }
        case INVITE_WAIT_FOR_FE:
            // Nothing else happens until the flow is the front end, since the next state navigates
            // between front-end screens.
            if (mServices->GetFlow() == cFlow::FLOW_FE) mInviteState = INVITE_QUITTING;
            return;
        case INVITE_QUITTING:
            dbLog("cFESynchronizer::UpdateInvite() - INVITESTATE_QUITING_ONLINE_GAME\n");
            // Already being on press start skips the navigation, and the next state then finds its
            // screen at once.
            if (screen != SCREEN_PRESS_START) {
                StopTitleMovie();
                mServices->SetNavigationTarget(pressStart, {1, 0});
                mServices->GoToTarget();
            }
            mInviteState = INVITE_SWITCH_PROFILE;
            return;
        case INVITE_SWITCH_PROFILE:
            dbLog("cFESynchronizer::UpdateInvite() - INVITESTATE_SWITCH_PROFILE_LOADING\n");
            // The state holds until press start is really active; a message sent earlier would go
            // to whichever screen was still showing.
            if (screen == SCREEN_PRESS_START) {
                mServices->SendToActiveScreen({7, HashName("GameInvites"), mInviteUser, 0});
                mInviteState = INVITE_WAIT_FOR_TITLE;
            }
            return;
        case INVITE_WAIT_FOR_TITLE:
            if (screen == SCREEN_TITLE) {
                mInviteState = INVITE_GETTING_TYPE;
                // Reset on entry, so the time limit covers only the type query and not the waiting
                // for screens before it.
                mInviteTypeTimer = 0.0f;
                FormatText(mText, sizeof(mText), cFEStringTable::GetString(123), {});
                mServices->ShowDialog(fedialogkeys::HASH_DLG_SYSTEM_BUSY, this, mText);
            }
            return;
        case INVITE_GETTING_TYPE:
            mInviteTypeTimer += seconds;
            // The query is repeated on each update, and its result is looked at before the timer,
            // so an answer in the very update that reaches the limit still counts.
            if (mServices->QueryInviteType(mInviteUser)) {
                mInviteState = INVITE_GETTING_DETAIL;
                // The detail query has its own timer and gets the full limit again, however long
                // the type query took.
                mInviteDetailTimer = 0.0f;
            } else if (mInviteTypeTimer >= INVITE_QUERY_SECONDS) {
                GiveUpInvite("cFESynchronizer::UpdateInvite() - INVITESTATE_GETTING_INVITE_TYPE -- Check Game Invite "
                             "Type Failed\n");
            }
            return;
        case INVITE_GETTING_DETAIL:
            dbLog("cFESynchronizer::UpdateInvite() - INVITESTATE_GETTING_DETAIL\n");
            mInviteDetailTimer += seconds;
            if (mServices->QueryInviteDetails(mInviteUser, 2))
                mInviteState = INVITE_SWITCH_PROFILE_DONE;
            else if (mInviteDetailTimer >= INVITE_QUERY_SECONDS)
                GiveUpInvite("cFESynchronizer::UpdateInvite() - INVITESTATE_GETTING_INVITE_TYPE -- Get Game Invite "
                             "Type Failed\n");
            return;
        case INVITE_SWITCH_PROFILE_DONE:
            dbLog("cFESynchronizer::UpdateInvite() - INVITESTATE_SWITCH_PROFILE_LOADING_DONE\n");
            mServices->CloseDialog(fedialogkeys::HASH_DLG_SYSTEM_BUSY, this);
            if (screen == SCREEN_TITLE) {
                mInviteState = INVITE_CHAR_LOADING;
                // The same message as before, now with NO_INVITE_USER in place of a user.
                mServices->SendToActiveScreen({7, HashName("GameInvites"), NO_INVITE_USER, 0});
            }
            return;
        // This function does not leave the state by itself; it only logs while waiting.
        case INVITE_CHAR_LOADING: dbLog("cFESynchronizer::UpdateInvite() - INVITESTATE_CHAR_LOADING\n"); return;
        default: return;
    }
}

// ---- Joining a co-op game ----

void cFESynchronizer::ShowExchangingData() {
    if (mExchangingShown) return;
    mServices->FlushRenderer();
    mServices->SuspendViewports("EXCHANGING_DATA");
    mServices->ShowDialog(fedialogkeys::HASH_DLG_EXCHANGING_GAME_DATA, this, nullptr);
    mExchangingShown = true;
    dbLog("[FESYNC] Exchanging game data\n");
}

void cFESynchronizer::HideExchangingData() {
    if (!mExchangingShown) return;
    mServices->FlushRenderer();
    mServices->ResumeViewports("EXCHANGING_DATA");
    mServices->CloseDialog(fedialogkeys::HASH_DLG_EXCHANGING_GAME_DATA, this);
    mExchangingShown = false;
    dbLog("[FESYNC] Game data exchanged\n");
}

// The flag also guards the audio cues, so the enter and exit sounds play once for each opening.
void cFESynchronizer::ShowEstablishingMesh() {
    if (mMeshShown) return;
    mServices->PostAudioCue("DlgEstablishingConnMeshEnter");
    mServices->ShowDialog(fedialogkeys::HASH_DLG_ESTABLISHING_CONN_MESH, this, nullptr);
    mMeshShown = true;
}

void cFESynchronizer::HideEstablishingMesh() {
    if (!mMeshShown) return;
    mServices->PostAudioCue("DlgEstablishingConnMeshExit");
    mServices->CloseDialog(fedialogkeys::HASH_DLG_ESTABLISHING_CONN_MESH, this);
    mMeshShown = false;
}

// The text goes into mJoinText rather than mText, so another dialog's message formatted meanwhile
// does not overwrite the question.
void cFESynchronizer::ShowJoinConfirmation(const char* name) {
    if (mJoinConfirmOpen) return;
    // The name came from the network: it is an argument, never a format.
    FormatText(mJoinText, sizeof(mJoinText), cFEStringTable::GetString(11533), {name != nullptr ? name : ""});
    mServices->FlushRenderer();
    mServices->SuspendViewports("ON_HOST_CONFIRM_COOP_JOIN");
    mServices->ShowDialog(fedialogkeys::HASH_DLG_ON_HOST_CONFIRM_COOP_JOIN, this, mJoinText);
    mJoinConfirmOpen = true;
}

// Withdraws the question without an answer, as when the session is lost, so the joining player is
// released as well. AnswerJoinConfirmation is the other way out and passes the host's answer on
// instead.
void cFESynchronizer::HideJoinConfirmation() {
    if (!mJoinConfirmOpen) return;
    mServices->ReleaseJoiningPlayer();
    mServices->RemoveOnCallOverlay();
    mServices->FlushRenderer();
    mServices->ResumeViewports("ON_HOST_CONFIRM_COOP_JOIN");
    mServices->CloseDialog(fedialogkeys::HASH_DLG_ON_HOST_CONFIRM_COOP_JOIN, this);
    mJoinConfirmOpen = false;
}

void cFESynchronizer::AnswerJoinConfirmation(uint32_t answer) {
    HideOnCall();
    mServices->ResumeViewports("ON_HOST_CONFIRM_COOP_JOIN");
    mJoinConfirmOpen = false;
    // Privacy is set before the answer is passed on, so the session is already private when the
    // client's join is decided. This answer goes to ConfirmAcceptClient too, but only a plain yes
    // opens the data exchange.
    if (answer == HashName("SetToPrivate")) mServices->SetPrivacy(1);
    mServices->ConfirmAcceptClient(answer);
    if (answer == feevents::HASH_YES) ShowExchangingData();
}

// The flag is set even when the quiet overlay takes no layout, so HideOnCall still runs its
// removal later.
void cFESynchronizer::ShowOnCall() {
    mOnCallShown = true;
    // The quiet in-game overlay takes no on-call layout.
    if (mServices->GetActiveScreenId() == fesync::SCREEN_IG_OVERLAY && mServices->IsOverlayQuiet()) return;
    mServices->AddOnCallOverlay();
}

void cFESynchronizer::HideOnCall() {
    if (!mOnCallShown) return;
    mOnCallShown = false;
    mServices->RemoveOnCallOverlay();
}

// Finishes the join. Outside co-op only the game-show overrides are applied. In co-op the host
// loads the game for its partner while the partner switches to the game's screen set; until the
// session is ready nothing moves and the exchange dialog stays up.
void cFESynchronizer::OnJoinSyncPoint() {
    HideOnCall();
    if (!mServices->IsCoopMode()) {
        mServices->ApplyGameShowOverrides();
        return;
    }
    if (!mServices->IsCoopSessionReady()) return;
    HideExchangingData();
    if (mServices->IsSessionHost())
        mServices->LoadGameForJoinedPlayer();
    else
        mServices->SwitchScreenSet(SCREEN_SET_FE_TO_GAME);
}

// The screen set follows the session: 5 for co-op, 9 for the game show. Without a session client
// the start is ignored.
void cFESynchronizer::OnHostStartedGame() {
    if (!mServices->HasSessionClient()) return;
    mServices->SwitchScreenSet(mServices->IsCoopMode() ? SCREEN_SET_FE_TO_GAME : SCREEN_SET_FE_TO_GAME_SHOW);
}

// ---- Sessions ----

void cFESynchronizer::CheckSessionRecreate() {
    if (!mRecreatePending) return;
    const int32_t flow = mServices->GetFlow();
    if (flow != cFlow::FLOW_FE_TO_GAME && flow != cFlow::FLOW_GAMEPLAY) return;
    if (!mServices->IsSignedIn(0) || !mServices->HasOnlinePrivileges(0) || !mServices->HasSessionClient()) return;
    if (!mServices->IsSessionHost() || mServices->IsCoopSessionReady() || !mServices->HudAllowsJoin() ||
        mServices->GetToldBusy())
        return;
    // Only the host re-creates a session, and only a co-op one.
    if (mMatchmaking.mCreate != 1 || mMatchmaking.mGameType != 1) {
        dbLog("[FESYNC] Only the host can re-create a co-op session\n");
        mRecreatePending = false;
        return;
    }
    // Cleared before the call, so one request creates one session.
    mRecreatePending = false;
    CreateSession(mMatchmaking);
}

void cFESynchronizer::CreateSession(const tMatchmakingRecord& record) {
    // Kept so that CheckSessionRecreate can repeat the same session later. That caller passes
    // mMatchmaking itself, which makes this a harmless self-assignment.
    mMatchmaking = record;
    mServices->CreateOnlineSession(record);
    if (!mServices->IsTestingPeerToPeer()) mServices->StartHosting();
}

void cFESynchronizer::SendGameDataRequest() {
    fesync::tGameDataRequest request;
    const cGameOptions* options = cGameOptions::Instance();
    // The gamer name is an argument to a fixed format, so a percent sign in it stays plain text,
    // and the size limits it to the field. Without options the request goes out with its default
    // name.
    if (options != nullptr) FormatText(request.mName, sizeof(request.mName), "%s", {options->mGamerName});
    mServices->SendToHost(request);
}

// ---- Presence ----

void cFESynchronizer::UpdatePresence(float seconds) {
    using namespace fesync;
    mPresenceTimer += seconds;
    if (mPresenceTimer < PRESENCE_SECONDS) return;
    mPresenceTimer = 0.0f;
    mServices->SetPresenceContext(0, PRESENCE_CONTEXT);
    const int32_t chapter = mServices->GetPresenceChapter();
    if (chapter == PRESENCE_NO_PLAYER) return;
    if (chapter == PRESENCE_MAIN_MENU) {
        SetPresence(0);
        return;
    }
    const bool session = mServices->IsCoopSessionReady();
    if (chapter == PRESENCE_ARENA) {
        // In the game show a host with company gets 2 and everyone else 1. Outside it the arena
        // gives 3 with a co-op session ready and 0 without.
        if (IsGameShowFlow(mServices->GetFlow()))
            SetPresence(mServices->IsSessionHost() && mServices->GetSessionPlayerCount() > 1 ? 2 : 1);
        else
            SetPresence(session ? 3 : 0);
        return;
    }
    // The story chapters tell only a co-op session, by its players and the day.
    if (!session) return;
    const int32_t day = mServices->GetPresenceDay();
    // Day 4 still counts as early and day 5 is the first late one. Two players on day 3 give mode
    // 8 and on day 5 mode 9; a public host alone on day 5 gives 7, a private one 6.
    const bool late = day > 4;
    if (mServices->GetSessionPlayerCount() >= 2) {
        SetPresence(late ? 9 : 8, day);
        return;
    }
    const bool publicHost = mServices->IsSessionHost() && mServices->IsSessionPublic();
    SetPresence(late ? (publicHost ? 7 : 6) : (publicHost ? 5 : 4), day);
}

// Skips the platform call when mode and user are unchanged, unless a member change marked the
// presence dirty.
void cFESynchronizer::SetPresence(int32_t mode, int32_t value) {
    constexpr int32_t user = 0;
    if (mode == mLastPresence && user == mLastPresenceUser && !mPresenceDirty) return;
    // A failed call leaves the remembered mode and the dirty mark untouched, so the next period
    // tries again.
    if (!mServices->SetRichPresence(user, mode, value)) return;
    mLastPresence = mode;
    mLastPresenceUser = user;
    mPresenceDirty = false;
}
