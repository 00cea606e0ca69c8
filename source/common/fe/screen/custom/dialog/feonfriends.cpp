// The friends dialog's entering, frame and input.
#include "source/common/fe/screen/custom/dialog/feonfriends.h"

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/widget/fetable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fesystem.h"
#include "source/common/flow/flow.h"

namespace {
// Runs the friends dialog from opening to exit. Init finds the widgets by hashed name, raises the
// synchroniser's flag and gives the table the focus; Update then refreshes the table and the
// empty-list text. Input codes are turned into action events and passed to HandleEvent, so a key
// and a layout event reach the same exit. Both ways out, the exit action and a cinematic in a
// level, end in Leave, which asks for the exit once. Game state is read through gWorld, which can
// be replaced.
constexpr uint32_t TABLE = HashName("table_friendsList");
constexpr uint32_t SEND_INVITE = HashName("button_sendInvite");
constexpr uint32_t VIEW_INVITE = HashName("button_viewInvite");
constexpr uint32_t INVITE_PARTY = HashName("button_inviteparty");
constexpr uint32_t NO_FRIENDS = HashName("w_no_friends");
constexpr uint32_t ACTIVATE_LIST = HashName("activate_friends_list");
constexpr uint32_t FRIENDS_SCOPE = HashName(cFEFriendsColumnSource::TABLE_NAME);
constexpr uint32_t EXIT = HashName("exit");
constexpr uint32_t JOIN = HashName("join_session_or_accept_invite");
constexpr uint32_t GAMERCARD = HashName("view_gamercard");

cFEFriendsDialogWorld gGameWorld;
// Never null: it starts at the game's own world and SetWorld turns null back into that, so callers
// use it unchecked.
cFEFriendsDialogWorld* gWorld = &gGameWorld;

void Show(cFEWidget* widget, bool shown) {
    if (widget != nullptr) widget->SetFlag(cFEWidget::VISIBLE, shown);
}

// The two flows that count as being in a level; Update closes the dialog for a cinematic in these
// alone.
bool InLevel(int32_t flow) { return flow == cFlow::FLOW_GAMEPLAY || flow == cFlow::FLOW_GAME_SHOW; }
}  // namespace

// Without a flow instance the result is -1.
int32_t cFEFriendsDialogWorld::GetFlow() {
    const cFlow* flow = cFlow::Instance();
    return flow != nullptr ? flow->GetFlowIndex() : -1;
}

bool cFEFriendsDialogWorld::IsCinematicActive() {
    const cGame* game = cGame::Instance();
    const cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    return scene != nullptr && scene->IsCinematicActive();
}

bool cFEFriendsDialogWorld::IsTestingPeerToPeer() { return gConfig.is_testing_p2p != 0; }

void cFEOnFriends::SetWorld(cFEFriendsDialogWorld* world) { gWorld = world != nullptr ? world : &gGameWorld; }

cFEOnFriends::~cFEOnFriends() {
    // The flag goes with the dialog, however it closed.
    if (cFESynchronizer* sync = cFESynchronizer::Get()) sync->SetFriendsDialogOpen(false);
    // Column sources handed out by CreateDataProvider are deleted here, so a table must not use
    // one after the dialog is gone.
    for (cFEFriendsColumnSource*& source : mSources) {
        delete source;
        source = nullptr;
    }
}

// Each column's source is made at its first request and the same pointer is returned after that.
// Another scope or an unknown column name gives null.
void* cFEOnFriends::CreateDataProvider(uint32_t scope, uint32_t name, int32_t) {
    if (scope != FRIENDS_SCOPE) return nullptr;
    for (int32_t column = 0; column < cFEFriendsColumnSource::NUM_COLUMNS; ++column) {
        const char* columnName = cFEFriendsColumnSource::COLUMN_NAMES[column];
        if (HashName(columnName) != name) continue;
        if (mSources[column] == nullptr) {
            // A negative heap index falls back to heap 0.
            const int32_t heap = GetFrontEndHeap(0) >= 0 ? GetFrontEndHeap(0) : 0;
            mSources[column] = cFEFriendsColumnSource::Create(cFEFriendsColumnSource::TABLE_NAME, columnName, heap);
        }
        return mSources[column];
    }
    return nullptr;
}

// The flag is raised before the screen check, so it is set even when there is no screen to bind.
bool cFEOnFriends::Init() {
    mLeft = false;
    if (cFESynchronizer* sync = cFESynchronizer::Get()) sync->SetFriendsDialogOpen(true);
    if (mScreen == nullptr) return true;
    cFEWidget* table = mScreen->FindChild(TABLE);
    // The type is checked before the cast; a widget of another type under this name counts as no
    // table.
    mTable = table != nullptr && table->GetType() == FE_TYPE_TABLE ? static_cast<cFETable*>(table) : nullptr;
    mSendInvite = mScreen->FindChild(SEND_INVITE);
    mViewInvite = mScreen->FindChild(VIEW_INVITE);
    mViewInviteText = mViewInvite != nullptr ? mViewInvite->FindChildOfType(FE_TYPE_TEXT) : nullptr;
    mPartyButton = mScreen->FindChild(INVITE_PARTY);
    mNoFriends = mScreen->FindChild(NO_FRIENDS);
    if (mTable != nullptr) mScreen->SetFocusAllControllers(mTable->GetFocusable());
    const int32_t flow = gWorld->GetFlow();
    Show(mScreen->FindChild(ACTIVATE_LIST), flow == cFlow::FLOW_FE_TO_GAME_SHOW || flow == cFlow::FLOW_GAME_SHOW);
    // The on-call notice is the synchroniser's and stays until it can hide it over the overlay.
    dbLog("[FE] Friends dialog open: %d friends\n", mCounter.GetCount());
    return true;
}

bool cFEOnFriends::Update() {
    if (mTable != nullptr) mTable->Refresh();
    if (!mLeft && InLevel(gWorld->GetFlow()) && gWorld->IsCinematicActive()) Leave();
    // Tested at each update, so the text follows the list as friends come and go.
    Show(mNoFriends, mCounter.GetCount() == 0);
    return true;
}

// mLeft is set before the request, so later calls do nothing and one exit is requested at most.
void cFEOnFriends::Leave() {
    if (mLeft || mScreen == nullptr) return;
    mLeft = true;
    mScreen->RequestExit(EXIT_CODE, EXIT_VALUE);
}

bool cFEOnFriends::HandleInput(int32_t inputCode, int32_t) {
    uint32_t action = 0;
    if (inputCode == INPUT_EXIT)
        action = EXIT;
    else if (inputCode == INPUT_GAMERCARD)
        action = GAMERCARD;
    else if (inputCode == INPUT_JOIN) {
        // Without the privilege, and outside peer-to-peer testing, the key is swallowed: no action
        // is raised, yet the input counts as handled.
        if (!gWorld->HasJoinPrivilege() && !gWorld->IsTestingPeerToPeer()) return true;
        action = JOIN;
    } else {
        return false;
    }
    HandleEvent({tFEEventRecord::KIND_ACTION, action, 0, 0}, 0);
    return true;
}

// Takes action and named events alike, but handles just the exit name; others are reported as
// unhandled.
bool cFEOnFriends::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_ACTION && event.mKind != tFEEventRecord::KIND_NAMED) return false;
    if (event.mNameHash != EXIT) return false;
    Leave();
    return true;
}
