// The save-slot screen and the other edition's slot screen.
#include "source/common/fe/screen/custom/mainmenu/femmgameselect.h"

#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"
#include "source/common/fe/screen/custom/mainmenu/femmmainmenu.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

using namespace fegameselect;
using feighud::Child;
using feighud::Show;
using feighud::TextChild;

namespace {

// The number 3 has two more uses below: it is the list position of the new-save entry, and as a
// pending slot it means none, since valid slots are 0 to 2.
constexpr int32_t NUM_SLOTS = 3;
// The constructor pushes the controller override under this id and name and the destructor
// releases it under the same pair, so the two places must stay in step.
constexpr uint32_t OWNER_ID = HashName("GameSelect");
constexpr const char* OWNER_NAME = "GameSelect";
constexpr const char* VIEWPORT_NAME = "cFEMMGameSelect";

// Strings.
constexpr int32_t TEXT_DEVICE_MISSING_LINE = 32011;
constexpr int32_t TEXT_EMPTY_STORY = 400;
constexpr int32_t TEXT_EMPTY_CHARACTER = 441;
constexpr int32_t TEXT_EMPTY_OTHER = 8000;
constexpr int32_t TEXT_MORNING = 428;
constexpr int32_t TEXT_AFTERNOON = 429;
constexpr int32_t TEXT_NOT_RESUMABLE = 433;
constexpr int32_t TEXT_NO_PROFILE = 430;
constexpr int32_t TEXT_GROUP_SEPARATOR = 21;
constexpr int32_t TEXT_MONEY = 3100;
constexpr int32_t TEXT_MERGE_TITLE = 31965;
constexpr int32_t TEXT_NO_CHAT = 10574;
constexpr int32_t TEXT_NO_DEVICE = 32007;
constexpr int32_t TEXT_DEVICE_MISSING = 32055;
constexpr int32_t TEXT_OVERWRITE = 32040;
constexpr int32_t TEXT_CASH_OUT = 10635;
constexpr int32_t TEXT_NO_CASH = 10637;
constexpr int32_t TEXT_NO_SLOT_TO_CREDIT = 10638;
constexpr int32_t TEXT_CASE_NOT_LOADABLE = 11549;
constexpr int32_t TEXT_CLIENT_JOIN = 125;
constexpr int32_t TEXT_JOIN_FAILED_13 = 37;
constexpr int32_t TEXT_JOIN_FAILED_14 = 36;
constexpr int32_t TEXT_INVITE_FAILED = 11538;
constexpr int32_t TEXT_JOIN_FAILED = 11517;

// The prologue edition's three cases and their frames.
struct tPrologueFrame {
    int32_t mCaseId;
    int32_t mFrame;
};
// The frame for a case in good standing; CaseImageFrame takes one off for a failed or blacked-out
// case, so 85236 shows frame 4 or frame 3. An id that is not listed shows frame 0.
constexpr tPrologueFrame PROLOGUE_FRAMES[] = {{85235, 2}, {85236, 4}, {85254, 3}};

// Events and answers.
constexpr uint32_t EV_NEW_SAVE = HashName("NewSave");
// "Save<n>" is the event name of a press on a slot, while "Slot<n>" below arrives as the value of
// a focus change. The index in both tables is the slot number from 0.
constexpr uint32_t EV_SAVE[NUM_SLOTS] = {HashName("Save1"), HashName("Save2"), HashName("Save3")};
constexpr uint32_t EV_SLOT[NUM_SLOTS] = {HashName("Slot1"), HashName("Slot2"), HashName("Slot3")};
constexpr uint32_t EV_FOCUS_CHANGE = HashName("FocusChange");
constexpr uint32_t EV_NAV_BACK = HashName("NavBack");
constexpr uint32_t EV_CHAR_LOAD_DONE = HashName("Char_Load_Done");
constexpr uint32_t EV_FULL_LOAD_DONE = HashName("Full_Load_Done");
constexpr uint32_t EV_SAVE_DONE = HashName("SaveDone");
constexpr uint32_t EV_DEVICE_DONE = HashName("DeviceDone");
constexpr uint32_t EV_RESUME_GAME = HashName("ResumeGame");
constexpr uint32_t EV_COMMIT_NEW_GAME_PLUS = HashName("CommitNewGamePlus");
constexpr uint32_t ANSWER_YES = HashName("Yes");
constexpr uint32_t ANSWER_OK = HashName("OK");
constexpr uint32_t ANSWER_START_NEW_GAME = HashName("StartNewGame");
constexpr uint32_t ANSWER_START_NEW_GAME_PLUS = HashName("StartNewGamePlus");
constexpr uint32_t SCREEN_JOIN_GAME = HashName("JoinGame");
constexpr uint32_t SCREEN_GAME_OVER = HashName("IGGameOver");
constexpr uint32_t SCREEN_PAUSE = HashName("IGPause");
constexpr uint32_t SCREEN_OVERLAY = HashName("IGOverlay");
constexpr uint32_t SCREEN_GAME_SELECT = HashName("GameSelect");
constexpr uint32_t SCREEN_PROLOGUE_SELECT = HashName("PrologueGameSelect");

constexpr int32_t NEGOTIATE_KIND_START = 3;
constexpr int32_t NEGOTIATE_KIND_SAVE = 4;
constexpr int32_t NEGOTIATE_OPERATION_START = 0;
constexpr int32_t NEGOTIATE_OPERATION_SAVE = 6;
constexpr int32_t SCREEN_SET_FE_TO_GAME = 5;
constexpr int32_t PLAYER_FLAG_REMOTE_READY = 16;
constexpr int32_t INVITE_CLIENT_JOIN = 9;

cFEGameSelectServices* gDefaultServices = nullptr;

// An explicit object wins, then the registered default, then one shared built-in object. The
// screens keep the bare pointer from their construction on: a given object must outlive the
// screen, and a default set later does not reach screens that already exist.
cFEGameSelectServices* ServicesOr(cFEGameSelectServices* given) {
    static cFEGameSelectServices services;
    if (given != nullptr) return given;
    return gDefaultServices != nullptr ? gDefaultServices : &services;
}

// Tells whether the screen lies over a running game. It decides the viewport suspension, the
// background picture and the way a new game is started.
bool InPlay(int32_t flow) { return flow == cFlow::FLOW_GAMEPLAY || flow == cFlow::FLOW_GAME_SHOW; }

void SetText(cFEText* text, const char* value) {
    if (text != nullptr) text->SetText(value);
}

void SetFrame(cFEWidget* widget, int32_t frame) { feighud::SetIndex(widget, frame); }

void SetAlpha(cFEWidget* widget, float alpha) {
    if (widget != nullptr) widget->mColour[3] = alpha;
}

// The frames a case-image selection holds, 0 when it holds none (the frame is then not clamped).
int32_t FrameCountOf(cFEWidget* widget) {
    if (widget == nullptr) return 0;
    if (widget->GetType() == FE_TYPE_BITMAP_LIST) return static_cast<cFEBitmapList*>(widget)->GetSelection().GetCount();
    if (widget->GetType() == FE_TYPE_METER) return static_cast<cFEMeter*>(widget)->GetSelection().GetCount();
    return 0;
}

// Looks up one slot's widgets by name; the two prologue and main screens share it, so both layouts
// use the same child names within a slot.
void BindSlot(cFEWidget* entry, tFEGameSelectSlotWidgets& slot) {
    slot.mEntry = entry;
    slot.mCase = TextChild(entry, "w_case");
    slot.mCaseImage = Child(entry, "w_case_img");
    slot.mCaseFail = Child(entry, "w_case_fail");
    slot.mCaseBlacked = Child(entry, "w_case_blacked");
    slot.mDay = TextChild(entry, "w_day");
    slot.mTime = TextChild(entry, "w_time");
}

void BindProfile(cFEWidget* root, tFEGameSelectProfileWidgets& profile) {
    cFEWidget* box = Child(root, "w_ProfileInfo");
    // A layout without the profile box may hold the four texts directly under the root.
    if (box == nullptr) box = root;
    profile.mGamerTag = TextChild(box, "w_GamerTag");
    profile.mLevel = TextChild(box, "w_Level");
    profile.mPrestigePoints = TextChild(box, "w_TotalPP");
    profile.mMoney = TextChild(box, "w_Money");
}

// The profile box's three texts of a used summary: the level, the prestige points in thousands groups
// and the money in groups through its string.
void FormatProfile(const tSaveSlotSummaryEntry& summary, char (*texts)[TEXT_LENGTH]) {
    std::snprintf(texts[0], TEXT_LENGTH, "%d", summary.mLevel);
    const char* separator = cFEStringTable::GetString(TEXT_GROUP_SEPARATOR);
    FormatNumberWithSeparators(texts[1], TEXT_LENGTH, summary.mPrestigePoints, separator);
    char money[TEXT_LENGTH];
    // Money is formatted in two steps: the digits are grouped here, then the result is put into
    // the money string, which supplies whatever surrounds the number.
    FormatNumberWithSeparators(money, sizeof(money), summary.mMoney, separator);
    SubstituteName(texts[2], TEXT_LENGTH, cFEStringTable::GetString(TEXT_MONEY), money);
}

void SetNoProfile(char (*texts)[TEXT_LENGTH]) {
    for (int32_t i = 0; i < 3; ++i) CopyStringText(texts[i], TEXT_LENGTH, TEXT_NO_PROFILE);
}

void ShowProfile(const tFEGameSelectProfileWidgets& profile, char (*texts)[TEXT_LENGTH]) {
    SetText(profile.mLevel, texts[0]);
    SetText(profile.mPrestigePoints, texts[1]);
    SetText(profile.mMoney, texts[2]);
}

// A used slot that holds a game in progress: its case, its case picture by the edition's rule, the
// blacked-out marks, the day and time, and the area.
void ShowResumable(tFEGameSelectSlotWidgets& slot, const tSaveSlotSummaryEntry& summary, bool prologue, char* lineA,
                   char* lineB) {
    char caseText[TEXT_LENGTH];
    // The summary's title number serves twice: as the string id of the case's name here and as the
    // case id that picks the picture below.
    CopyStringText(caseText, sizeof(caseText), summary.mTitle);
    SetText(slot.mCase, caseText);
    // Two summary fields are read as flags: a non-zero mTitleFromMission counts as failed and a
    // non-zero mMissionDetail as blacked out. Either one lowers the picture's frame, but only the
    // second shows the two marks.
    const bool failed = summary.mTitleFromMission != 0;
    const bool blacked = summary.mMissionDetail != 0;
    SetFrame(slot.mCaseImage, CaseImageFrame(summary.mTitle, failed, blacked, prologue, FrameCountOf(slot.mCaseImage)));
    Show(slot.mCaseImage, true);
    Show(slot.mCaseFail, blacked);
    Show(slot.mCaseBlacked, blacked);
    if (blacked) SetAlpha(slot.mCaseBlacked, 0.5f);
    // Line A stays empty when the saved hour or minute is out of range. The lines are only filled
    // here; the caller keeps the buffers and puts them into the day and time widgets.
    FormatDayAndTime(lineA, TEXT_LENGTH, summary.mDay, summary.mHour, summary.mMinute);
    CopyStringText(lineB, TEXT_LENGTH, summary.mAreaName);
}

// An empty slot: no case, the blacked-out mark over the picture, and its line.
void ShowEmpty(tFEGameSelectSlotWidgets& slot, int32_t textId, char* lineA, char* lineB) {
    // The case picture is left as it is. The mark over it is set to full opacity, where a
    // resumable slot's mark uses 0.5, so alpha has to be written again each time a slot changes
    // kind.
    SetText(slot.mCase, "");
    Show(slot.mCaseBlacked, true);
    SetAlpha(slot.mCaseBlacked, 1.0f);
    Show(slot.mCaseFail, false);
    CopyStringText(lineA, TEXT_LENGTH, textId);
    lineB[0] = '\0';
}

// A used slot whose game is over: the no-case picture, its line A and its case's text as line B.
void ShowFinished(tFEGameSelectSlotWidgets& slot, const tSaveSlotSummaryEntry& summary, int32_t frame, int32_t textId,
                  char* lineA, char* lineB) {
    Show(slot.mCaseBlacked, false);
    Show(slot.mCaseFail, false);
    SetFrame(slot.mCaseImage, frame);
    Show(slot.mCaseImage, true);
    // A text id of 0 asks for a blank first line; the load screens pass a string here and the save
    // screens pass 0.
    if (textId != 0)
        CopyStringText(lineA, TEXT_LENGTH, textId);
    else
        lineA[0] = '\0';
    // The case's name moves to the second line, which is why the usual case text is emptied after
    // it.
    CopyStringText(lineB, TEXT_LENGTH, summary.mTitle);
    SetText(slot.mCase, "");
}

cScene* GameScene() {
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

// Any missing link, from the game to its AI manager, gives null, so callers test the result before
// they send.
cBroadcastManager* Broadcasts() {
    cScene* scene = GameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

}  // namespace

// ---- The helpers of both screens ----

namespace fegameselect {

// Parameters 11 to 13 are variants of the save modes 3 and 5. Folding turns them into a base mode
// plus flags: 12 becomes mode 5 with mNegotiate, 13 becomes mode 5 with mQuitAfterSave. After
// Enter, mMode therefore never holds 11, 12 or 13, and the switches on it need no rows for them.
tEntryMode FoldEntryMode(int32_t parameter) {
    tEntryMode folded;
    folded.mMode = parameter;
    if (parameter == 11) {
        folded.mMode = 3;
        folded.mNegotiate = true;
    } else if (parameter == 12) {
        folded.mMode = 5;
        folded.mNegotiate = true;
    } else if (parameter == 13) {
        folded.mMode = 5;
        folded.mQuitAfterSave = true;
    }
    return folded;
}

// Takes the parameter as it came, before folding: 11 has its own row here, while 12 and 13 go to
// the default with 9 and 10. The layout decides which remembered slot BindWidgets focuses.
int32_t SlotLayoutOf(int32_t parameter) {
    switch (parameter) {
        case 3:
        case 5:
        case 7:
        case 11: return LAYOUT_SAVE;
        case 0:
        case 1:
        case 2:
        case 4:
        case 6:
        case 8: return LAYOUT_LOAD;
        default: return LAYOUT_OTHER;
    }
}

// Maps a mode to the operation that is run again after a failed overwrite. The default covers the
// load modes 0, 4, 6 and 8; a number above 13 gives no operation.
int32_t ModeToRetryOperation(int32_t mode) {
    switch (mode) {
        case 1:
        case 2: return cFESaveLoadWrapper::OP_LOAD_CHARACTER;
        case 3:
        case 7:
        case 11: return cFESaveLoadWrapper::OP_SAVE_GAME;
        case 5:
        case 12:
        case 13: return cFESaveLoadWrapper::OP_SAVE_SLOT;
        case 9: return cFESaveLoadWrapper::OP_SAVE_GAME_DATA;
        case 10: return cFESaveLoadWrapper::OP_MERGE_OTHER_EDITION;
        default: return mode > 13 ? cFESaveLoadWrapper::OP_NONE : cFESaveLoadWrapper::OP_LOAD_GAME;
    }
}

int32_t CaseImageFrame(int32_t caseId, bool failed, bool blacked, bool prologueEdition, int32_t frameCount) {
    // A case that is both failed and blacked out still loses one frame, not two.
    const int32_t less = failed || blacked ? 1 : 0;
    int32_t frame = 0;
    if (prologueEdition) {
        for (const tPrologueFrame& row : PROLOGUE_FRAMES)
            if (row.mCaseId == caseId) frame = row.mFrame - less;
    } else {
        // The save file's case id is outside data: a wide difference must not wrap.
        const int64_t raw = int64_t(caseId) - CASE_BASE_ID + 2 - less;
        // A case three above CASE_BASE_ID gives 5, or 4 when failed or blacked out. Ids too far
        // below the base would come out negative; they share frame 1, apart from the one case that
        // has frame 0.
        if (raw < 0)
            frame = caseId == CASE_NOT_LOADABLE_CONNECTED ? 0 : 1;
        else
            frame = raw > INT32_MAX ? INT32_MAX : static_cast<int32_t>(raw);
    }
    // Ids beyond the pictures the layout holds show the last one: frame 12 of a list of 10 becomes
    // frame 9.
    if (frameCount > 0 && frame >= frameCount) frame = frameCount - 1;
    return frame;
}

void FormatDayAndTime(char* out, int32_t outSize, int32_t day, int32_t hour, int32_t minute) {
    if (out == nullptr || outSize <= 0) return;
    out[0] = '\0';
    // Values outside the clock leave the text empty instead of showing a wrong time. Hour 24 is
    // let through and treated as midnight.
    if (hour < 0 || hour > 24 || minute < 0 || minute > 59) return;
    // Hours 0 and 24 both read 12 with the morning string, and hour 12 reads 12 with the afternoon
    // string. 15:05 gives "3" and "05" with the afternoon string.
    const int32_t id = hour < 12 || hour == 24 ? TEXT_MORNING : TEXT_AFTERNOON;
    const int32_t dial = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
    char dayText[16];
    char hourText[16];
    char minuteText[16];
    std::snprintf(dayText, sizeof(dayText), "%d", day);
    std::snprintf(hourText, sizeof(hourText), "%d", dial);
    std::snprintf(minuteText, sizeof(minuteText), "%02d", minute);
    cFEStringTable::FormatString(out, size_t(outSize), id, {dayText, hourText, minuteText});
}

void CopyStringText(char* out, int32_t outSize, int32_t id) {
    if (out == nullptr || outSize <= 0) return;
    // The string goes through "%s" so that a percent sign in a translated text is not taken for a
    // format. Text that is too long is cut and still terminated.
    std::snprintf(out, size_t(outSize), "%s", cFEStringTable::GetString(id));
}

}  // namespace fegameselect

// ---- The game's services ----

bool cFEGameSelectServices::StartOperation(int32_t operation, bool retry) {
    cFESaveLoadWrapper* wrapper = cFESaveLoadWrapper::Get();
    // False covers both a missing wrapper and an operation the wrapper did not start.
    return wrapper != nullptr && wrapper->StartOperation(operation, retry);
}

void cFEGameSelectServices::EndOperation() {
    if (cFESaveLoadWrapper* wrapper = cFESaveLoadWrapper::Get()) wrapper->Cancel();
}

// The storage back end is a folder that is always there: the check finds it and asks nothing.
void cFEGameSelectServices::CheckDevice() { dbLog("[SAVE] Storage device checked\n"); }

// Without the front end's wrapper there is no storage to read or write.
bool cFEGameSelectServices::IsDeviceMissing() { return cFESaveLoadWrapper::Get() == nullptr; }

void cFEGameSelectServices::ResetPlayerRecord() {
    if (cPlayerDataTracker* tracker = Tracker()) tracker->ResetForNewGame();
}

void cFEGameSelectServices::PostLeaderboardValue() {
    if (cPlayerDataTracker* tracker = Tracker()) tracker->ReportStatistics();
}

// Without a tracker this reads 0, which the cash-out mode presents as having no cash to move.
int32_t cFEGameSelectServices::GetCashInHand() {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr ? tracker->GetCashInHand() : 0;
}

void cFEGameSelectServices::SetCashInHand(int32_t cash) {
    if (cPlayerDataTracker* tracker = Tracker()) tracker->SetCashInHand(cash);
}

void cFEGameSelectServices::SetupNewGame() {
    const cFlow* flow = cFlow::Instance();
    if (GamestateMan* states = flow != nullptr ? flow->GetGameStateManager() : nullptr)
        states->SetupNewGame(IsDemoEdition(), IsPrologueEdition());
}

void cFEGameSelectServices::SetNewGameMarker() {
    const cFlow* flow = cFlow::Instance();
    if (GamestateMan* states = flow != nullptr ? flow->GetGameStateManager() : nullptr) states->SetNewGameMarker(1);
}

void cFEGameSelectServices::BroadcastNegotiate(int32_t kind, int32_t operation) {
    cBroadcastManager* broadcasts = Broadcasts();
    if (broadcasts == nullptr) return;
    cNegotiateOperationBroadcastEvent negotiate;
    // Any kind other than the start kind is sent as the save kind, so a new kind needs its own
    // branch here.
    if (kind == NEGOTIATE_KIND_START)
        negotiate.SetKind3(0, operation, nullptr);
    else
        negotiate.SetKind4(0, operation, nullptr);
    broadcasts->Broadcast(negotiate, __FILE__, __LINE__);
}

bool cFEGameSelectServices::LocalPlayerFlag16() {
    const cFlow* flow = cFlow::Instance();
    // Looks at player 0's flags and tests the single bit of value 16; other bits may be set beside
    // it.
    const GamestateMan* states = flow != nullptr ? flow->GetGameStateManager() : nullptr;
    return states != nullptr && (states->GetPlayerFlags(0) & PLAYER_FLAG_REMOTE_READY) != 0;
}

bool cFEGameSelectServices::IsPrologueEdition() { return gConfig.enable_prolog_experience != 0; }

bool cFEGameSelectServices::IsDemoEdition() { return gConfig.enable_e3_demo_experience != 0; }

// The platform's sign-in is not built: the one local user counts as signed in, as the synchroniser has it.
bool cFEGameSelectServices::IsActiveUserSignedIn() { return IsSignedIn(cFEGameData::GetActiveController()); }

bool cFEGameSelectServices::TakeReceivedGameData(const uint8_t* data, int32_t size) {
    cGameData* game = cGameData::Instance();
    // The sign and the upper limit are checked before the size is cast: a negative size would turn
    // into a huge unsigned one.
    if (data == nullptr || size <= 0 || size > MAX_RECEIVED_DATA || game == nullptr) {
        dbLog("[FE] The partner's game data (%d bytes) is refused\n", size);
        return false;
    }
    // One slot's sections, read by the save's own readers: both are checked before either is applied.
    if (!game->ReadSlotAt(data, size_t(size))) {
        dbLog("[FE] The partner's game data (%d bytes) is damaged; the local game is kept\n", size);
        return false;
    }
    return true;
}

void cFEGameSelectServices::PlayFESound(const char* name) { PostAudioCue(name); }

// ---- The game select ----

void cFEMMGameSelect::SetDefaultServices(cFEGameSelectServices* services) { gDefaultServices = services; }

cFEMMGameSelect::cFEMMGameSelect(cFEGameSelectServices* services) : mServices(ServicesOr(services)) {
    // Remembered rather than asked again, since the flow may have changed by the time the screen
    // is destroyed. The destructor resumes the viewports exactly when this line suspended them.
    mInPlay = InPlay(mServices->GetFlow());
    if (mInPlay) mServices->SuspendViewports(VIEWPORT_NAME);
    cController::PushStateOverride(CONTROLLER_STATE_GAME_SELECT, static_cast<int32_t>(OWNER_ID), OWNER_NAME);
}

cFEMMGameSelect::~cFEMMGameSelect() {
    cController::ReleaseStateOverride(static_cast<int32_t>(OWNER_ID), OWNER_NAME);
    if (mInPlay) mServices->ResumeViewports(VIEWPORT_NAME);
}

bool cFEMMGameSelect::Enter(const tFENavParams* params) {
    // Only the second navigation field is read. The prologue slot screen sends {1, 10} and so
    // opens mode 10; without parameters the screen opens in mode 0.
    const int32_t parameter = params != nullptr ? params->mB : 0;
    mSignedIn = mServices->IsActiveUserSignedIn();
    const tEntryMode folded = FoldEntryMode(parameter);
    mMode = folded.mMode;
    mNegotiate = folded.mNegotiate;
    mQuitAfterSave = folded.mQuitAfterSave;
    mSlotLayout = SlotLayoutOf(parameter);
    mFocusedIndex = 0;
    mCaseBaseId = CASE_BASE_ID;
    mAutoDialogPending = false;
    mStarting = false;
    // No slot is parked: 3 lies outside the valid range, and SlotChosen ignores it for a signed-in
    // user.
    mPendingSlot = 3;
    // The order matters. BindWidgets needs the mode and layout set above and works out
    // mAllSlotsUsed, which RefreshSlots reads; RefreshProfile then uses the focused index and the
    // widgets bound here.
    BindWidgets();
    RefreshSlots();
    RefreshProfile();
    mJoinWaiting = false;
    mJoinWaitStart = 0.0f;
    dbLog("[FE] Game select: mode %d\n", mMode);
    return true;
}

bool cFEMMGameSelect::IsLoadLayoutMode() const {
    return mMode == 0 || mMode == 1 || mMode == 2 || mMode == 4 || mMode == 6 || mMode == 8;
}

void cFEMMGameSelect::BindWidgets() {
    cFEWidget* root = mScreen;
    mSlotList = Child(root, "w_slots");
    for (int32_t i = 0; i < NUM_SLOTS; ++i) BindSlot(feighud::PartOf(mSlotList, i), mSlots[i]);
    // The new-save entry is the fourth part of the same list, right after the three slots.
    mNewSave = feighud::PartOf(mSlotList, 3);
    mNewSaveText = TextChild(mNewSave, "w_Text");
    mNewGamePlusHint = Child(root, "w_button_newgame");
    mTitle = Child(root, "w_title");
    mScreenTitle = TextChild(mTitle, "screen_title");
    BindProfile(root, mProfile);
    mBackground = Child(root, "background");
    mDeviceButton = Child(root, "w_button_device");

    // In modes 0 to 2 an empty slot can itself start a new game, so the separate new-save entry is
    // offered only when all three slots are filled. With slots 1 and 2 filled and slot 3 empty it
    // is disabled and hidden. The other modes never offer it.
    if (mMode <= 2) {
        mAllSlotsUsed = true;
        for (int32_t i = 0; i < NUM_SLOTS; ++i) {
            const tSaveSlotSummaryEntry* summary = cFEGameData::GetSlotSummary(i);
            mAllSlotsUsed = mAllSlotsUsed && summary != nullptr && summary->mFilled != 0;
        }
        if (!mAllSlotsUsed) {
            feighud::SetState(mNewSave, WIDGET_DISABLED);
            Show(mNewSave, false);
        }
    } else {
        feighud::SetState(mNewSave, WIDGET_DISABLED);
        Show(mNewSave, false);
        mAllSlotsUsed = false;
        Show(mNewGamePlusHint, false);
    }
    if (mMode != 0) Show(mNewGamePlusHint, false);
    if (mMode == 10) {
        char title[TEXT_LENGTH];
        CopyStringText(title, sizeof(title), TEXT_MERGE_TITLE);
        SetText(mScreenTitle, title);
        Show(mTitle, true);
    }
    if (mMode == 1 || mMode == 2) {
        char label[TEXT_LENGTH];
        CopyStringText(label, sizeof(label), TEXT_EMPTY_CHARACTER);
        SetText(mNewSaveText, label);
    }
    // The first slot takes the focus as a fallback, in case the remembered slot below has no
    // widget.
    if (mScreen != nullptr && mSlots[0].mEntry != nullptr) mScreen->FocusWidget(mSlots[0].mEntry);
    SetText(mProfile.mGamerTag, cFEGameData::GetGamerTag());
    int32_t remembered = mSlotLayout == LAYOUT_SAVE   ? cFEGameData::GetChosenSlot()
                         : mSlotLayout == LAYOUT_LOAD ? cFEGameData::GetRememberedLoadSlot()
                                                      : 0;
    // A chosen slot may be outside 0 to 2, for instance after a new game was started with NO_SLOT,
    // so it must not be used as an index unchecked.
    if (remembered < 0 || remembered >= NUM_SLOTS) remembered = 0;
    if (mScreen != nullptr && mSlots[remembered].mEntry != nullptr) mScreen->FocusWidget(mSlots[remembered].mEntry);
    // The background picture is for the front end; over a running game it stays hidden.
    Show(mBackground, !InPlay(mServices->GetFlow()));
    if (mMode == 10) Show(mDeviceButton, false);
}

void cFEMMGameSelect::RefreshSlots() {
    const bool prologue = mServices->IsPrologueEdition();
    // Without a device the summaries are not consulted at all: the three slots show the same line
    // and the no-case picture. The new-save entry is opened in modes 0 to 2 even though the slots
    // could not be read.
    if (mServices->IsDeviceMissing()) {
        for (int32_t i = 0; i < NUM_SLOTS; ++i) {
            tFEGameSelectSlotWidgets& slot = mSlots[i];
            SetText(slot.mCase, "");
            mLineB[i][0] = '\0';
            CopyStringText(mLineA[i], TEXT_LENGTH, TEXT_DEVICE_MISSING_LINE);
            Show(slot.mCaseFail, false);
            Show(slot.mCaseBlacked, false);
            SetFrame(slot.mCaseImage, FRAME_NO_CASE);
            Show(slot.mCaseImage, true);
        }
        if (mMode <= 2) {
            feighud::ClearState(mNewSave, WIDGET_DISABLED);
            Show(mNewSave, true);
        }
    } else {
        for (int32_t i = 0; i < NUM_SLOTS; ++i) {
            tFEGameSelectSlotWidgets& slot = mSlots[i];
            const tSaveSlotSummaryEntry* summary = cFEGameData::GetSlotSummary(i);
            // There are three kinds of slot. An unfilled one shows a line chosen by mode; a filled
            // one with mPlainTitle set holds a game that can be resumed; a filled one without it
            // is over and can only lend its character.
            if (summary == nullptr || summary->mFilled == 0) {
                const int32_t id = mMode == 0                 ? TEXT_EMPTY_STORY
                                   : mMode == 1 || mMode == 2 ? TEXT_EMPTY_CHARACTER
                                                              : TEXT_EMPTY_OTHER;
                ShowEmpty(slot, id, mLineA[i], mLineB[i]);
            } else if (summary->mPlainTitle != 0) {
                ShowResumable(slot, *summary, prologue, mLineA[i], mLineB[i]);
            } else {
                // The "not resumable" line matters where a game is to be loaded. In the other
                // modes a finished game is just something to write over, so line A stays blank.
                ShowFinished(slot, *summary, FRAME_NO_CASE, IsLoadLayoutMode() ? TEXT_NOT_RESUMABLE : 0, mLineA[i],
                             mLineB[i]);
            }
        }
        if (mMode <= 2) {
            // The flag is the one BindWidgets set on entry. State and visibility are changed
            // together, so that a hidden entry is also disabled.
            if (mAllSlotsUsed) {
                feighud::ClearState(mNewSave, WIDGET_DISABLED);
                Show(mNewSave, true);
            } else {
                feighud::SetState(mNewSave, WIDGET_DISABLED);
                Show(mNewSave, false);
            }
        }
    }
    // The texts are pushed in one place after the branches, so each branch above has to fill both
    // lines of each slot, if only with an empty string.
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        SetText(mSlots[i].mDay, mLineA[i]);
        SetText(mSlots[i].mTime, mLineB[i]);
        dbLog("[FE] Game select: slot %d shows \"%s\" / \"%s\"\n", i + 1, mLineA[i], mLineB[i]);
    }
}

void cFEMMGameSelect::RefreshProfile() {
    // The index is outside 0 to 2 while the new-save entry or nothing has the focus; the box then
    // shows its "no profile" texts, just as for an empty slot.
    const tSaveSlotSummaryEntry* summary =
        mFocusedIndex >= 0 && mFocusedIndex < NUM_SLOTS ? cFEGameData::GetSlotSummary(mFocusedIndex) : nullptr;
    if (summary != nullptr && summary->mFilled != 0) {
        FormatProfile(*summary, mProfileText);
        // The hint's visibility is more than decoration: HandleInput accepts the new-game-plus
        // buttons only while it can be seen.
        if (mMode == 0) Show(mNewGamePlusHint, true);
    } else {
        SetNoProfile(mProfileText);
        Show(mNewGamePlusHint, false);
    }
    // Comes after both branches so that the demo edition hides the hint even when a filled slot
    // has just shown it.
    if (mServices->IsDemoEdition()) Show(mNewGamePlusHint, false);
    ShowProfile(mProfile, mProfileText);
}

void cFEMMGameSelect::Reset() {
    if (mSignedIn) mServices->CheckDevice();
    if (mMode == 1 || mMode == 2) ShowDialog(fedialogkeys::HASH_DLG_GENERIC_OK, TEXT_NO_CHAT);
    if (mServices->IsDeviceMissing() && mMode <= 2) ShowDialog(fedialogkeys::HASH_DLG_GENERIC_OK, TEXT_NO_DEVICE);
}

bool cFEMMGameSelect::HandleInput(int32_t code, int32_t) {
    // Once a new game is starting, input is swallowed, so that a second press can neither go back
    // nor start it twice. Enter clears the flag.
    if (mStarting) return true;
    switch (code) {
        case INPUT_BACK: Back(); return true;
        case INPUT_NEW_GAME_PLUS:
        case INPUT_NEW_GAME_PLUS_KEY:
            // A hidden hint means new game plus is not on offer here: wrong mode, demo edition or
            // no filled slot in focus. The press is then reported as not handled.
            if (mNewGamePlusHint == nullptr || !IsVisibleInTree(mNewGamePlusHint)) return false;
            OfferNewGamePlus();
            return true;
        case INPUT_SWALLOWED: return true;
        default: return false;
    }
}

void cFEMMGameSelect::OfferNewGamePlus() {
    const tSaveSlotSummaryEntry* summary =
        mFocusedIndex >= 0 && mFocusedIndex < NUM_SLOTS ? cFEGameData::GetSlotSummary(mFocusedIndex) : nullptr;
    if (summary == nullptr || summary->mFilled == 0) return;
    // The slot is stored before the dialog opens, because the handler of the answer starts the
    // character load without naming a slot.
    cFEGameData::SetChosenSlot(mFocusedIndex);
    ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_NEW_GAME_PLUS);
}

void cFEMMGameSelect::Back() {
    mServices->PlayFESound("FEBack");
    const tFENavParams resume{1, 1};
    const tFENavParams gameOver{1, 3};
    const tFENavParams plain{1, 0};
    // Where back leads depends on who opened the screen: modes 4, 6 and 8 return to the game's own
    // screens, mode 10 to the prologue slots, and modes without a row here, such as 0 and 9,
    // simply go back.
    switch (mMode) {
        case 1:
            if (mScreen != nullptr) mScreen->RequestNavigation(SCREEN_JOIN_GAME);
            break;
        case 2:
            // The invite is dropped with the screen; otherwise it would still be held after the
            // player has declined to go on.
            if (cFESynchronizer* sync = cFESynchronizer::Get()) sync->ClearInvite();
            if (mScreen != nullptr) mScreen->RequestBack();
            break;
        case 3:
        case 5:
            // The negotiation comes first: a save opened through it is closed by message and not
            // by local navigation. A save that leads to quitting asks for confirmation instead of
            // going back.
            if (mNegotiate)
                mServices->BroadcastNegotiate(NEGOTIATE_KIND_SAVE, NEGOTIATE_OPERATION_SAVE);
            else if (!mQuitAfterSave && mScreen != nullptr)
                mScreen->RequestBack(&plain);
            else if (mQuitAfterSave)
                ShowDialog(fedialogkeys::HASH_DLG_QUIT_GAME_CONFIRM);
            break;
        case 4:
            if (mScreen != nullptr) mScreen->RequestBack(&resume);
            break;
        case 6:
            if (mScreen != nullptr) mScreen->RequestNavigation(SCREEN_GAME_OVER, &gameOver);
            break;
        case 7: ShowDialog(fedialogkeys::HASH_DLG_QUIT_GAME_CONFIRM); break;
        case 8:
            if (mScreen != nullptr) mScreen->RequestNavigation(SCREEN_PAUSE);
            break;
        case 10:
            if (mScreen != nullptr) mScreen->RequestNavigation(SCREEN_PROLOGUE_SELECT);
            break;
        default:
            if (mScreen != nullptr) mScreen->RequestBack();
            break;
    }
}

void cFEMMGameSelect::SlotPressed(int32_t slot) {
    if (slot < 0 || slot >= NUM_SLOTS) return;
    const tSaveSlotSummaryEntry* summary = cFEGameData::GetSlotSummary(slot);
    // While connected, one particular case cannot be loaded from modes 4, 6 and 8. The refusal
    // comes before the remote wait below, so the partner is not asked about a load that will not
    // happen.
    if (mServices->IsNetworkGameConnected() && summary != nullptr && summary->mFilled != 0 &&
        summary->mPlainTitle != 0 && (mMode == 4 || mMode == 6 || mMode == 8) &&
        summary->mTitle == CASE_NOT_LOADABLE_CONNECTED) {
        ShowDialog(fedialogkeys::HASH_DLG_GENERIC_OK, TEXT_CASE_NOT_LOADABLE);
        return;
    }
    if (mMode == 8) {
        // In mode 8 the press only parks the slot. OnEvent passes it to SlotChosen when the wait
        // dialog answers OK; any other answer ends the wait.
        mPendingSlot = slot;
        cFESynchronizer::ShowRemoteWaitDialog();
        if (mServices->LocalPlayerFlag16()) mServices->RaiseRemotePlayerReady(true);
        return;
    }
    SlotChosen(slot);
}

void cFEMMGameSelect::SlotChosen(int32_t slot) {
    // Without a signed-in user no slot is used. The flag marks that the dialog was raised from
    // here, and its answer then goes on with a fresh record.
    if (!mSignedIn) {
        mAutoDialogPending = true;
        ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN);
    } else if (slot >= 0 && slot < NUM_SLOTS) {
        const tSaveSlotSummaryEntry* summary = cFEGameData::GetSlotSummary(slot);
        const bool used = summary != nullptr && summary->mFilled != 0;
        const bool resumable = used && summary->mPlainTitle != 0;
        // Modes 0 to 2 need to know whether any save exists: starting fresh beside existing saves
        // is confirmed first, while with three empty slots there is nothing to ask.
        bool anyUsed = false;
        for (int32_t i = 0; i < NUM_SLOTS; ++i) {
            const tSaveSlotSummaryEntry* other = cFEGameData::GetSlotSummary(i);
            anyUsed = anyUsed || (other != nullptr && other->mFilled != 0);
        }
        switch (mMode) {
            case 0:
            case 4:
            case 6:
            case 8:
                if (mServices->IsDeviceMissing()) {
                    ShowDialog(fedialogkeys::HASH_DLG_GENERIC_OK, TEXT_DEVICE_MISSING);
                } else if (used) {
                    cFEGameData::SetChosenSlot(slot);
                    // A resumable game is loaded whole. A finished one offers its character only:
                    // loaded at once in a connected game, or after the new-game-plus question when
                    // offline.
                    if (resumable) {
                        mServices->PostAudioCue("GameStart");
                        mServices->StartOperation(cFESaveLoadWrapper::OP_LOAD_GAME, false);
                    } else if (mServices->IsNetworkGameConnected()) {
                        mServices->StartOperation(cFESaveLoadWrapper::OP_LOAD_CHARACTER, false);
                    } else {
                        ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_NEW_GAME_PLUS);
                    }
                } else if (mMode == 0) {
                    if (anyUsed) {
                        ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_NEW_GAME);
                    } else {
                        cFEGameData::SetChosenSlot(slot);
                        mServices->ResetPlayerRecord();
                        StartOrJoin();
                    }
                }
                break;
            case 1:
            case 2:
                if (mServices->IsDeviceMissing()) {
                    ShowDialog(fedialogkeys::HASH_DLG_GENERIC_OK, TEXT_DEVICE_MISSING);
                } else if (used) {
                    // Modes 1 and 2 load only the character, even from a slot whose game could be
                    // resumed. "Char_Load_Done" then leads on to StartOrJoin.
                    cFEGameData::SetChosenSlot(slot);
                    mServices->StartOperation(cFESaveLoadWrapper::OP_LOAD_CHARACTER, false);
                } else if (anyUsed) {
                    ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_NEW_CHAR);
                } else {
                    cFEGameData::SetChosenSlot(slot);
                    mServices->ResetPlayerRecord();
                    StartOrJoin();
                }
                break;
            case 3:
            case 5:
            case 7:
                // Stored before the overwrite question, since the Yes handler starts the save
                // without naming the slot.
                cFEGameData::SetChosenSlot(slot);
                if (used) {
                    ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_OVERWRITE, TEXT_OVERWRITE);
                } else {
                    // Mode 5 writes with OP_SAVE_SLOT and modes 3 and 7 with OP_SAVE_GAME; the
                    // overwrite handler makes the same choice and must be kept in step with this
                    // one.
                    mServices->StartOperation(
                        mMode == 5 ? cFESaveLoadWrapper::OP_SAVE_SLOT : cFESaveLoadWrapper::OP_SAVE_GAME, false);
                    mServices->PostLeaderboardValue();
                }
                break;
            case 9:
                // Three outcomes: no cash in hand gives a message, cash but an empty slot gives
                // another, and cash with a filled slot asks for confirmation. Nothing is moved
                // here; the Yes answer does that.
                if (mServices->GetCashInHand() > 0)
                    ShowDialog(used ? fedialogkeys::HASH_DLG_CASH_OUT_CONFIRM : fedialogkeys::HASH_DLG_GENERIC_OK,
                               used ? TEXT_CASH_OUT : TEXT_NO_SLOT_TO_CREDIT);
                else
                    ShowDialog(fedialogkeys::HASH_DLG_GENERIC_OK, TEXT_NO_CASH);
                break;
            case 10:
                cFEGameData::SetChosenSlot(slot);
                if (used)
                    ShowDialog(fedialogkeys::HASH_DLG_PROLOGUE_MERGE);
                else
                    mServices->StartOperation(cFESaveLoadWrapper::OP_MERGE_OTHER_EDITION, false);
                break;
            default: break;
        }
    }
    // Each path out of the switch, including one that only opened a dialog, ends the wait for the
    // partner. Clearing the parked slot keeps a late OK from loading the same slot again.
    EndRemoteWait();
    mPendingSlot = 3;
}

void cFEMMGameSelect::EndRemoteWait() { cFESynchronizer::EndRemoteWait(mScreen); }

void cFEMMGameSelect::StartOrJoin() {
    // Modes 1 and 2 do not start a game here. They open a dialog and note the time, and Update
    // goes on once the co-op session is ready or the wait runs out.
    if (mMode == 1) {
        ShowDialog(fedialogkeys::HASH_DLG_SEARCHING_FOR_GAME);
        mJoinWaiting = true;
        mJoinWaitStart = mNow;
        return;
    }
    if (mMode == 2) {
        cFESynchronizer* sync = cFESynchronizer::Get();
        // The wait begins only for an invite in the client-join state, and the state is read
        // before the invite is cleared. In any other state mode 2 just drops the invite.
        if (sync != nullptr && sync->GetInviteState() == INVITE_CLIENT_JOIN) {
            ShowDialog(fedialogkeys::HASH_DLG_ON_CLIENT_JOIN, TEXT_CLIENT_JOIN);
            mJoinWaiting = true;
            mJoinWaitStart = mNow;
        }
        if (sync != nullptr) sync->ClearInvite();
        return;
    }
    // From here on HandleInput swallows input. It is set only on the path that really starts a
    // game, not while joining.
    mStarting = true;
    mServices->SetupNewGame();
    mServices->StopMovies();
    mServices->PostAudioCue("GameStart");
    dbLog("[FE] Game select: a new game starts from slot %d\n", cFEGameData::GetChosenSlot());
    // Over a running game the start is broadcast as a negotiation; from the front end a change of
    // screen set is enough.
    if (InPlay(mServices->GetFlow())) {
        mServices->FlushRenderer();
        mServices->BroadcastNegotiate(NEGOTIATE_KIND_START, NEGOTIATE_OPERATION_START);
    } else {
        mServices->SwitchScreenSet(SCREEN_SET_FE_TO_GAME);
    }
}

bool cFEMMGameSelect::Update() {
    // The front end steps its screens a thirtieth of a second at a time.
    AdvanceClock(cFEScreen::REFRESH_STEP);
    cFESynchronizer* sync = cFESynchronizer::Get();
    // Without a synchroniser the wait neither succeeds nor times out. The clock above advances in
    // any case, so mNow stays usable for the next wait.
    if (!mJoinWaiting || sync == nullptr) return true;
    if (sync->IsCoopSessionReady()) {
        // Cleared before acting, so the search or join step is begun once and not again on the
        // next update. Readiness is tested before the time limit, so a session that is ready late
        // still counts.
        mJoinWaiting = false;
        if (mMode == 1) {
            mServices->EnableOnlineLogging();
            tFEMatchmakingRequest search;
            search.mHost = 0;
            search.mSlot = 1;
            search.mEvent = 0;
            search.mGameType = 0;
            // Minus one in an unsigned byte is stored as 255.
            search.mFlag = static_cast<uint8_t>(-1);
            search.mPrivateSlots = 0;
            sync->StartMatchmaking(search);
        } else if (mMode == 2) {
            mServices->EnableOnlineLogging();
            if (mServices->IsNetworkGameConnected() && mServices->IsMeshUp())
                mServices->StartJoinStep();
            else
                JoinFailed(JOIN_FAILED_TIMEOUT);
        }
    } else if (mNow - mJoinWaitStart > JOIN_WAIT_SECONDS) {
        // Dropped before JoinFailed, which compares the same times: with the limit passed it
        // cannot rearm the wait and goes on to report the failure.
        mJoinWaiting = false;
        JoinFailed(JOIN_FAILED_TIMEOUT);
    }
    return true;
}

bool cFEMMGameSelect::IsSearching() {
    // The search dialog alone counts as searching; once the synchroniser has a dialog of its own
    // open, the search has moved on.
    const cFESynchronizer* sync = cFESynchronizer::Get();
    return mServices->IsDialogOpen(fedialogkeys::HASH_DLG_SEARCHING_FOR_GAME) &&
           (sync == nullptr || !sync->IsSyncDialogOpen());
}

void cFEMMGameSelect::JoinFailed(int32_t code) {
    // Read before CloseJoinDialogs below, which may close the very dialog this asks about.
    const bool searching = IsSearching();
    // A failure during a quick search is not shown while time remains: the wait is armed again and
    // Update can start another search. mJoinWaitStart is left alone, so repeated failures cannot
    // stretch the total time.
    if (mMode == 1 && mNow - mJoinWaitStart <= JOIN_WAIT_SECONDS && searching) {
        mJoinWaiting = true;
        return;
    }
    cFEMMMainMenu::CloseJoinDialogs(mScreen);
    // Codes 13 and 14 have their own texts in each mode. Other codes are told apart by mode: 2
    // speaks of the invite and the rest of the join in general.
    const int32_t text = code == 13   ? TEXT_JOIN_FAILED_13
                         : code == 14 ? TEXT_JOIN_FAILED_14
                         : mMode == 2 ? TEXT_INVITE_FAILED
                                      : TEXT_JOIN_FAILED;
    // The general text while searching means that nobody was found, and gets the no-matches
    // dialog. Code 13 while searching still shows its own text in the error dialog.
    if (text == TEXT_JOIN_FAILED && searching)
        ShowDialog(fedialogkeys::HASH_DLG_NO_MATCHES_FOUND_QUIT_ONLY);
    else
        ShowDialog(fedialogkeys::HASH_DLG_ON_MATCHMAKING_ERROR, text);
}

bool cFEMMGameSelect::OnOnlineNotification(int32_t, const void* data) {
    return data != nullptr && AcceptsSyncQuery(*static_cast<const tOnlineNotification*>(data));
}

// Answers true in two cases: a session action whose first word is 6, and a session change that was
// treated as a failed join. The other notifications are acted on where needed and still answer
// false.
bool cFEMMGameSelect::AcceptsSyncQuery(const tOnlineNotification& note) {
    if (!mServices->HasSessionClient()) return false;
    // The first word carries the status, result, action or change; the second the error or reason.
    const int32_t first = note.mWords[0];
    const int32_t second = note.mWords[1];
    switch (note.mKind) {
        case NOTE_LOGIN_STATUS_CHANGE:
            if (note.mUser == cFEGameData::GetActiveController() && first == 1 && second == 0 &&
                (mMode == 1 || mMode == 2))
                mServices->RaiseQuitOnline();
            return false;
        case NOTE_JOIN_RESULT:
            if (first == 1) JoinFailed(JOIN_FAILED_TIMEOUT);
            return false;
        case NOTE_MATCHMAKING_CLIENT:
            // First word 1 means the search found nothing and 2 means an invite failed. The join
            // dialogs are closed first so that the new dialog does not lie over them.
            if (first == 1) {
                cFEMMMainMenu::CloseJoinDialogs(mScreen);
                ShowDialog(fedialogkeys::HASH_DLG_NO_MATCHES_FOUND_QUIT_ONLY);
            } else if (first == 2) {
                cFEMMMainMenu::CloseJoinDialogs(mScreen);
                ShowDialog(fedialogkeys::HASH_DLG_INVITE_FAILED, TEXT_INVITE_FAILED);
            }
            return false;
        case NOTE_SESSION_ACTION: return first == 6;
        case NOTE_SESSION_CHANGE:
            // Reasons 0 and 7 are not treated as failures. Any other reason is handed on as the
            // code, so reason 13 shows the text JoinFailed keeps for it.
            if (first == 4 && (mMode == 1 || mMode == 2) && second != 0 && second != 7) {
                JoinFailed(second);
                return true;
            }
            return false;
        case NOTE_GAME_DATA_ARRIVING:
            if (mServices->IsDialogOpen(fedialogkeys::HASH_DLG_SEARCHING_FOR_GAME))
                mServices->CloseDialog(fedialogkeys::HASH_DLG_SEARCHING_FOR_GAME, mScreen);
            if (cFESynchronizer* sync = cFESynchronizer::Get()) sync->ShowExchangingDataDialog();
            return false;
        case NOTE_HOST_DECLINE_JOIN:
            cFEMMMainMenu::CloseJoinDialogs(mScreen);
            // The dialogs are closed in each mode, but the refusal is told only in the two modes
            // that join a game.
            if (mMode == 1 || mMode == 2) ShowDialog(fedialogkeys::HASH_DLG_ON_MATCHMAKING_DECLINED);
            return false;
        default: return false;
    }
}

void cFEMMGameSelect::ShowDialog(uint32_t key, int32_t textId) {
    char text[tFEDialogRequest::TEXT_LENGTH];
    text[0] = '\0';
    if (textId != 0) std::snprintf(text, sizeof(text), "%s", cFEStringTable::GetString(textId));
    // Text id 0 means the dialog keeps its own text, passed as null. The buffer is local to this
    // call, so the pointer must not be kept after it returns.
    mServices->ShowDialog(key, mScreen, textId != 0 ? text : nullptr);
}

void cFEMMGameSelect::FinishOperation() { mServices->EndOperation(); }

void cFEMMGameSelect::QuitGame() {
    mServices->FlushZombiance();
    mServices->PostAudioCue("QuitGame");
    mServices->QuitOnlineGame();
}

void cFEMMGameSelect::OnDeviceDialog(uint32_t answer) {
    // The summaries described the old device, so they are dropped before a new one is chosen or
    // the slots are drawn again.
    cFEGameData::ForgetSlotSummaries();
    if (mMode == 10) {
        if (mScreen != nullptr) mScreen->RequestBack();
    } else if (answer == ANSWER_YES) {
        // The save modes look for a device to write to and the others for one to read from; mMode
        // is already folded, so 3, 5 and 7 cover the variants as well.
        const bool saving = mMode == 3 || mMode == 5 || mMode == 7;
        mServices->StartOperation(
            saving ? cFESaveLoadWrapper::OP_CHOOSE_SAVE_DEVICE : cFESaveLoadWrapper::OP_CHOOSE_LOAD_DEVICE, false);
    } else {
        FinishOperation();
        RefreshSlots();
        RefreshProfile();
    }
}

bool cFEMMGameSelect::HandleEvent(const tFEEventRecord& event, uint32_t) {
    // Named events carry their value, dialog answers and button actions theirs: both are read alike.
    return OnEvent(event.mNameHash, event.mValue);
}

// Handles button events, progress events and dialog answers alike: a dialog answers under its own
// key with the hash of the pressed choice as value. Some answers are acted on and still return
// false, so the result does not tell whether anything was done.
bool cFEMMGameSelect::OnEvent(uint32_t name, int32_t value) {
    namespace keys = fedialogkeys;
    const uint32_t answer = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        if (name == EV_SAVE[i]) {
            SlotPressed(i);
            return true;
        }
    }
    if (name == EV_NEW_SAVE) {
        bool anyUsed = false;
        for (int32_t i = 0; i < NUM_SLOTS; ++i) {
            const tSaveSlotSummaryEntry* summary = cFEGameData::GetSlotSummary(i);
            anyUsed = anyUsed || (summary != nullptr && summary->mFilled != 0);
        }
        if (anyUsed) {
            ShowDialog(mMode == 1 || mMode == 2 ? keys::HASH_DLG_SAVE_LOAD_NEW_CHAR
                                                : keys::HASH_DLG_SAVE_LOAD_NEW_GAME);
        } else {
            // With three empty slots the new game is bound to no slot, unlike a press on an empty
            // slot, which stores that slot first.
            cFEGameData::SetChosenSlot(cFEGameData::NO_SLOT);
            mServices->ResetPlayerRecord();
            StartOrJoin();
        }
        return true;
    }
    if (name == EV_FOCUS_CHANGE) {
        // The value is the hash of the newly focused widget. "Slot2" gives index 1, "NewSave" its
        // own marker, and an unknown widget leaves no slot in focus, so the profile box empties.
        mFocusedIndex = FOCUS_NONE;
        for (int32_t i = 0; i < NUM_SLOTS; ++i)
            if (answer == EV_SLOT[i]) mFocusedIndex = i;
        if (answer == EV_NEW_SAVE) mFocusedIndex = FOCUS_NEW_SAVE;
        RefreshProfile();
        return true;
    }
    if (name == EV_NAV_BACK) {
        Back();
        return true;
    }
    if (name == keys::HASH_DLG_QUIT_GAME_CONFIRM) {
        if (answer == ANSWER_YES) QuitGame();
        return true;
    }
    if (name == keys::HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN) {
        // The dialog can be answered without SlotChosen having raised it; the flag lets a new game
        // follow only from a slot press, and only once.
        if (mAutoDialogPending) {
            mAutoDialogPending = false;
            mServices->ResetPlayerRecord();
            StartOrJoin();
        }
        return false;
    }
    if (name == keys::HASH_DLG_SAVE_LOAD_NEW_GAME_PLUS) {
        // The slot was already stored by whoever opened the dialog. Loading its character ends in
        // "Char_Load_Done", which starts the game; any other answer releases a waiting partner.
        if (answer == ANSWER_START_NEW_GAME_PLUS)
            mServices->StartOperation(cFESaveLoadWrapper::OP_LOAD_CHARACTER, false);
        else
            EndRemoteWait();
        return false;
    }
    if (name == keys::HASH_DLG_SAVE_LOAD_NEW_GAME || name == keys::HASH_DLG_SAVE_LOAD_NEW_CHAR) {
        if (answer == ANSWER_START_NEW_GAME) {
            // The marker is set only on this confirmed path; a start with three empty slots skips
            // it. The record is reset before StartOrJoin so that the new game does not inherit the
            // current character.
            mServices->SetNewGameMarker();
            mServices->ResetPlayerRecord();
            StartOrJoin();
        }
        return false;
    }
    if (name == EV_CHAR_LOAD_DONE) {
        // The record is deliberately not reset here, as in the other starts: it now holds the
        // character that was just loaded.
        StartOrJoin();
        return true;
    }
    if (name == keys::HASH_DLG_CASH_OUT_CONFIRM) {
        // The credit goes to a slot: with none focused nothing is moved.
        if (answer == ANSWER_YES && mFocusedIndex >= 0 && mFocusedIndex < NUM_SLOTS) {
            // The credit goes to the focused slot. It has to come before the next line, which sets
            // the cash to 0: with 500 in hand the slot gains 500 and then nothing is left to
            // credit twice. The save follows last, once both sides have changed.
            cFEGameData::AddMoney(mFocusedIndex, mServices->GetCashInHand());
            mServices->SetCashInHand(0);
            mServices->StartOperation(cFESaveLoadWrapper::OP_SAVE_GAME_DATA, false);
        } else if (answer == ANSWER_YES) {
            ShowDialog(keys::HASH_DLG_GENERIC_OK, TEXT_NO_SLOT_TO_CREDIT);
        }
        return false;
    }
    if (name == keys::HASH_DLG_SAVE_LOAD_SAVE_DONE) {
        // The finished operation is ended before any mode moves on, since the next step may quit
        // the game or leave the screen.
        FinishOperation();
        if (mMode == 3 || mMode == 5) {
            // Modes 3 and 5 close through the negotiation after a save, whether or not they were
            // opened by one, unless the entry asked to quit afterwards.
            if (mQuitAfterSave)
                QuitGame();
            else
                mServices->BroadcastNegotiate(NEGOTIATE_KIND_SAVE, NEGOTIATE_OPERATION_SAVE);
        } else if (mMode == 7) {
            QuitGame();
        } else if (mMode == 9) {
            RefreshProfile();
        } else if (mMode == 10 && mScreen != nullptr) {
            mScreen->RequestBack();
        }
        return true;
    }
    if (name == EV_DEVICE_DONE) {
        // The new device may hold other saves, so slots and profile are drawn again. The cash-out
        // mode then says at once if there is nothing to move.
        RefreshSlots();
        RefreshProfile();
        FinishOperation();
        if (mMode == 9 && mServices->GetCashInHand() <= 0) ShowDialog(keys::HASH_DLG_GENERIC_OK, TEXT_NO_CASH);
        return true;
    }
    if (name == keys::HASH_DLG_SAVE_LOAD_GAME_DATA_SAVE_FAIL || name == keys::HASH_DLG_SAVE_LOAD_NO_FILE ||
        name == keys::HASH_DLG_SAVE_LOAD_LOAD_FAILED || name == keys::HASH_DLG_SAVE_LOAD_NO_FREESPACE_PC) {
        FinishOperation();
        return true;
    }
    if (name == keys::HASH_DLG_SAVE_LOAD_OVERWRITE_LOAD_FAIL) {
        if (answer == ANSWER_YES) {
            // The second argument marks the run as a retry. The leaderboard value is posted along
            // with it, as at a first save.
            mServices->StartOperation(ModeToRetryOperation(mMode), true);
            mServices->PostLeaderboardValue();
        } else {
            FinishOperation();
        }
        return true;
    }
    if (name == keys::HASH_DLG_SAVE_LOAD_OVERWRITE) {
        if (answer == ANSWER_YES) {
            // The mode decides which operation was waiting for the answer: a save for 3, 5 and 7,
            // the merge for 10. A No starts nothing and leaves the old save untouched.
            if (mMode == 3 || mMode == 7 || mMode == 5) {
                mServices->StartOperation(
                    mMode == 5 ? cFESaveLoadWrapper::OP_SAVE_SLOT : cFESaveLoadWrapper::OP_SAVE_GAME, false);
                mServices->PostLeaderboardValue();
            } else if (mMode == 10) {
                mServices->StartOperation(cFESaveLoadWrapper::OP_MERGE_OTHER_EDITION, false);
            }
        }
        return true;
    }
    if (name == keys::HASH_DLG_SAVE_LOAD_DEVICE_CHANGED || name == keys::HASH_DLG_SAVE_LOAD_STORAGE_CANCEL ||
        name == keys::HASH_DLG_SAVE_LOAD_DEVICE_SAVE_FLOW || name == keys::HASH_DLG_SAVE_LOAD_DEVICE_LOAD_FLOW ||
        name == keys::HASH_DLG_SAVE_LOAD_DEVICE_NOT_PRESENT) {
        OnDeviceDialog(answer);
        return true;
    }
    if (name == keys::HASH_DLG_SAVE_LOAD_NO_FREESPACE) {
        if (answer == ANSWER_YES) {
            // Unlike OnDeviceDialog, the summaries are dropped only on Yes: after a No the device
            // stays the same and they still hold.
            cFEGameData::ForgetSlotSummaries();
            const bool saving = mMode == 3 || mMode == 5 || mMode == 7;
            mServices->StartOperation(
                saving ? cFESaveLoadWrapper::OP_CHOOSE_SAVE_DEVICE : cFESaveLoadWrapper::OP_CHOOSE_LOAD_DEVICE, false);
        } else {
            FinishOperation();
        }
        return true;
    }
    if (name == EV_FULL_LOAD_DONE) {
        const cFlow* flow = cFlow::Instance();
        // The overlay is opened only when the gameplay flow is active; otherwise the event is
        // taken without leaving the screen.
        if (flow != nullptr && flow->IsGameplayFlowActive() && mScreen != nullptr)
            mScreen->RequestNavigation(SCREEN_OVERLAY);
        return true;
    }
    if (name == EV_SAVE_DONE) {
        RefreshSlots();
        RefreshProfile();
        return true;
    }
    if (name == keys::HASH_DLG_PROLOGUE_MERGE) {
        if (answer == ANSWER_YES) mServices->StartOperation(cFESaveLoadWrapper::OP_MERGE_OTHER_EDITION, false);
        return true;
    }
    if (name == keys::HASH_DLG_SEARCHING_FOR_GAME || name == keys::HASH_DLG_ON_CLIENT_JOIN) {
        cFEMMMainMenu::CloseJoinDialogs(mScreen);
        // Without this the next Update could still start the search or the join that the player
        // has just cancelled.
        mJoinWaiting = false;
        mServices->RaiseQuitOnline();
        if (mScreen != nullptr) mScreen->RequestBack();
        // A client that backs out also discards the game data it received, so a later join cannot
        // pick it up.
        if (name == keys::HASH_DLG_ON_CLIENT_JOIN) mServices->DropReceivedGameData();
        return true;
    }
    if (name == keys::HASH_DLG_ON_MATCHMAKING_ERROR) {
        mServices->CloseDialog(keys::HASH_DLG_ON_MATCHMAKING_ERROR, mScreen);
        mServices->LeaveNetworkGame();
        // Only the joining modes leave the screen after the error; from the others the slots
        // remain usable.
        if ((mMode == 1 || mMode == 2) && mScreen != nullptr) mScreen->RequestBack();
        return true;
    }
    if (name == keys::HASH_DLG_NO_MATCHES_FOUND_QUIT_ONLY) {
        mServices->CloseDialog(keys::HASH_DLG_NO_MATCHES_FOUND_QUIT_ONLY, mScreen);
        mServices->LeaveNetworkGame();
        return true;
    }
    if (name == keys::HASH_DLG_INVITE_FAILED) {
        mServices->LeaveNetworkGame();
        // The failed invite is cleared before going back, so that it is not taken up again.
        if (cFESynchronizer* sync = cFESynchronizer::Get()) sync->ClearInvite();
        if (mScreen != nullptr) mScreen->RequestBack();
        return true;
    }
    if (name == keys::HASH_DLG_ON_MATCHMAKING_DECLINED) {
        mServices->CloseDialog(keys::HASH_DLG_ON_MATCHMAKING_DECLINED, mScreen);
        if ((mMode == 1 || mMode == 2) && mScreen != nullptr) mScreen->RequestBack();
        return true;
    }
    if (name == EV_RESUME_GAME) {
        mServices->SetControllerState(CONTROLLER_STATE_ALWAYS_SHOW_MOUSE);
        if (mScreen != nullptr) mScreen->RequestNavigation(SCREEN_OVERLAY);
        return true;
    }
    if (name == EV_COMMIT_NEW_GAME_PLUS) {
        if (mScreen != nullptr) mScreen->RequestNavigation(SCREEN_OVERLAY);
        return true;
    }
    if (name == keys::HASH_DLG_INSUFFICIENT_ONLINE_CHAT_PRIVILEGES) {
        ShowDialog(keys::HASH_DLG_GENERIC_OK, TEXT_NO_CHAT);
        return false;
    }
    if (name == keys::HASH_DLG_TRANSFER_DEVICE_CHANGED) {
        FinishOperation();
        if (mScreen != nullptr) mScreen->RequestBack();
        return true;
    }
    if (name == keys::HASH_DLG_GENERIC_OK && mMode == 2) {
        int32_t size = 0;
        // In mode 2 the plain OK dialog also serves to accept the partner's data. OK dialogs about
        // other things arrive here too; with no data received the pointer is null and nothing
        // happens.
        const uint8_t* data = answer == ANSWER_OK ? mServices->GetReceivedGameData(&size) : nullptr;
        if (data != nullptr) {
            // The partner's data replaces the local game only when it reads whole.
            if (mServices->TakeReceivedGameData(data, size)) {
                StartOrJoin();
            } else {
                // Refused data is dropped, so that the next OK does not try to read it again.
                mServices->DropReceivedGameData();
                ShowDialog(keys::HASH_DLG_ON_MATCHMAKING_ERROR, TEXT_INVITE_FAILED);
            }
        }
        return false;
    }
    if (name == keys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE) {
        if (answer == ANSWER_OK)
            SlotChosen(mPendingSlot);
        else
            EndRemoteWait();
        return true;
    }
    return false;
}

// ---- The other edition's slot select ----

cFEMMPrologueGameSelect::cFEMMPrologueGameSelect(cFEGameSelectServices* services) : mServices(ServicesOr(services)) {}

bool cFEMMPrologueGameSelect::Init() {
    mSignedIn = mServices->IsActiveUserSignedIn();
    mFocusedIndex = 0;
    cFEWidget* list = Child(mScreen, "w_slots");
    for (int32_t i = 0; i < NUM_SLOTS; ++i) BindSlot(feighud::PartOf(list, i), mSlots[i]);
    BindProfile(mScreen, mProfile);
    // The focus is set before the texts are drawn; RefreshProfile below shows slot 0, the index
    // set above.
    if (mScreen != nullptr && mSlots[mFocusedIndex].mEntry != nullptr)
        mScreen->FocusWidget(mSlots[mFocusedIndex].mEntry);
    SetText(mProfile.mGamerTag, cFEGameData::GetGamerTag());
    Show(Child(mScreen, "background"), true);
    RefreshSlots();
    RefreshProfile();
    return true;
}

void cFEMMPrologueGameSelect::RefreshSlots() {
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        tFEGameSelectSlotWidgets& slot = mSlots[i];
        // Reads the prologue's own summaries, not those of the main game's slots. The pictures
        // follow the prologue's table, and a finished game uses a frame of its own without a line
        // of text.
        const tSaveSlotSummaryEntry* summary = cFEGameData::GetPrologueSummary(i);
        if (summary == nullptr || summary->mFilled == 0)
            ShowEmpty(slot, TEXT_EMPTY_OTHER, mLineA[i], mLineB[i]);
        else if (summary->mPlainTitle != 0)
            ShowResumable(slot, *summary, true, mLineA[i], mLineB[i]);
        else
            ShowFinished(slot, *summary, FRAME_PROLOGUE_NOT_RESUMABLE, 0, mLineA[i], mLineB[i]);
        SetText(slot.mDay, mLineA[i]);
        SetText(slot.mTime, mLineB[i]);
    }
}

void cFEMMPrologueGameSelect::RefreshProfile() {
    const tSaveSlotSummaryEntry* summary =
        mFocusedIndex >= 0 && mFocusedIndex < NUM_SLOTS ? cFEGameData::GetPrologueSummary(mFocusedIndex) : nullptr;
    if (summary != nullptr && summary->mFilled != 0)
        FormatProfile(*summary, mProfileText);
    else
        SetNoProfile(mProfileText);
    ShowProfile(mProfile, mProfileText);
}

void cFEMMPrologueGameSelect::Reset() {
    // A user who is not signed in gets the dialog instead of a device check, and its answer leads
    // back out of the screen.
    if (mSignedIn)
        mServices->CheckDevice();
    else
        mServices->ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN, mScreen, nullptr);
}

bool cFEMMPrologueGameSelect::HandleInput(int32_t code, int32_t) {
    if (code == INPUT_BACK) {
        mServices->PlayFESound("FEBack");
        // Back only asks; the screen is left when the dialog answers Yes.
        mServices->ShowDialog(fedialogkeys::HASH_DLG_PROLOGUE_CANCEL, mScreen, nullptr);
        return true;
    }
    return code == INPUT_SWALLOWED;
}

bool cFEMMPrologueGameSelect::HandleEvent(const tFEEventRecord& event, uint32_t) {
    const uint32_t name = event.mNameHash;
    const uint32_t value = static_cast<uint32_t>(event.mValue);
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        if (name != EV_SAVE[i]) continue;
        const tSaveSlotSummaryEntry* summary = cFEGameData::GetPrologueSummary(i);
        if (summary != nullptr && summary->mFilled != 0) {
            // The source slot is stored before navigating because the parameters carry only mode
            // 10. The game select then asks for the target slot and merges into it. An empty
            // source slot takes the press and does nothing.
            cFEGameData::SetChosenPrologueSlot(i);
            const tFENavParams merge{1, 10};
            if (mScreen != nullptr) mScreen->RequestNavigation(SCREEN_GAME_SELECT, &merge);
        }
        return true;
    }
    if (name == EV_FOCUS_CHANGE) {
        // 3 stands for no slot, which RefreshProfile shows with the "no profile" texts.
        mFocusedIndex = 3;
        for (int32_t i = 0; i < NUM_SLOTS; ++i)
            if (value == EV_SLOT[i]) mFocusedIndex = i;
        RefreshProfile();
        return true;
    }
    if (name == fedialogkeys::HASH_DLG_TRANSFER_DEVICE_CHANGED ||
        name == fedialogkeys::HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN ||
        (name == fedialogkeys::HASH_DLG_PROLOGUE_CANCEL && value == ANSWER_YES)) {
        mServices->EndOperation();
        if (mScreen != nullptr) mScreen->RequestBack();
        return true;
    }
    // A cancel dialog answered with anything but Yes is taken here and the screen stays open;
    // other events are left unhandled.
    return name == fedialogkeys::HASH_DLG_PROLOGUE_CANCEL;
}
