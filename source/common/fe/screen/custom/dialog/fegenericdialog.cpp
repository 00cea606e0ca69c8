// The dialog classes: filling the layouts from the shown request, the answers and the timed closes.
#include "source/common/fe/screen/custom/dialog/fegenericdialog.h"

#include <cctype>
#include <cstring>

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/frontendlib/common/feeventmanager.h"
#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fescreennames.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"
#include "source/common/flow/flow.h"

namespace {

// Answers are name hashes. The same value is matched against a button's mAnswer and, cast to
// int32_t, handed to RequestExit as the exit code, so callers compare the result with the hash of
// the answer's name.
constexpr uint32_t ANSWER_OK = HashName("OK");
constexpr uint32_t ANSWER_CANCEL = HashName("Cancel");
constexpr uint32_t ANSWER_NO = HashName("No");
// The order is small to large and PanelForMessage picks by index, so a new size must keep that
// order.
constexpr uint32_t PANELS[3] = {HashName("small"), HashName("medium"), HashName("large")};
constexpr uint32_t MESSAGE = HashName("string");
constexpr uint32_t LABEL = HashName("text");
constexpr uint32_t SPINNER = HashName("loadingLoop");
constexpr uint32_t JUSTIFY = HashName("Justify");
// The slot given to RequestExit where no player's input slot is at hand: the timed closes and the
// closes that come from named events.
constexpr int32_t CLOSE_SLOT = 16;
constexpr int32_t LOCAL_PLAYER = 0;
// The flow and mission state in which the mirel tutorial keeps the sign-in notices over still viewports.
constexpr int32_t GAMEPLAY_FLOW = cFlow::FLOW_GAMEPLAY;
// The constructor side and the destructor must use this same name, since viewports are suspended
// and resumed by name.
constexpr const char* TUTORIAL_VIEWPORT_NAME = "suspend_viewport_dialogs";
constexpr uint32_t TUTORIAL_SUSPENDING_KEYS[] = {
    fedialogkeys::HASH_DLG_INSUFFICIENT_LIVE_PRIVILEGES, fedialogkeys::HASH_DLG_INSUFFICIENT_ONLINE_PRIVILEGES,
    fedialogkeys::HASH_DLG_NO_ACCOUNT_SIGN_IN, fedialogkeys::HASH_DLG_NO_PROFILE_SIGN_IN};
// Requests with these keys show the spinner next to their message; Init hides it for every other
// generic request.
constexpr uint32_t SPINNER_KEYS[] = {fedialogkeys::HASH_DLG_CONNECTING, fedialogkeys::HASH_DLG_ESTABLISHING_CONN_MESH,
                                     fedialogkeys::HASH_DLG_EXCHANGING_GAME_DATA};

template <size_t N>
bool Contains(const uint32_t (&keys)[N], uint32_t key) {
    for (uint32_t k : keys)
        if (k == key) return true;
    return false;
}

// A null widget is accepted, so a layout that lacks a panel, group or spinner simply skips the
// step.
void SetVisible(cFEWidget* widget, bool visible) {
    if (widget != nullptr) widget->SetFlag(cFEWidget::VISIBLE, visible);
}

// The type is checked before the static_cast because FindChild returns any kind of widget;
// anything but the two text types gives null.
cFEText* AsText(cFEWidget* widget) {
    if (widget == nullptr) return nullptr;
    const int32_t type = widget->GetType();
    return type == FE_TYPE_TEXT || type == FE_TYPE_EBM_TEXT ? static_cast<cFEText*>(widget) : nullptr;
}

void SetTextOf(cFEWidget* widget, const char* text) {
    if (cFEText* field = AsText(widget)) field->SetText(text);
}

// Null passes through, which lets callers nest lookups such as panel, group, button, label and
// test only the final result.
cFEWidget* Find(cFEWidget* from, uint32_t name) { return from != nullptr ? from->FindChild(name) : nullptr; }

// The request is looked up again on each use instead of being kept, so a dialog never holds a
// pointer to a request the manager has dropped. Null when there is no manager or it has no request
// for this screen.
const tFEDialogRequest* RequestOf(const cFEScreen* screen) {
    const cFEDialogManager* dialogs = cFEDialogManager::Instance();
    return dialogs != nullptr ? dialogs->FindDialogOfScreen(screen) : nullptr;
}

// Without a dialog manager the step is 0, so the timed dialogs stand still instead of closing.
float FrameTime() {
    const cFEDialogManager* dialogs = cFEDialogManager::Instance();
    return dialogs != nullptr ? dialogs->GetTimeStep() : 0.0f;
}

void PostCue(const char* name) { cAudioManager::Instance().PostEventByName(name); }

cScene* GameScene() {
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

cAIManager* GameAI() {
    cScene* scene = GameScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

void SuspendViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->SuspendAllViewports(name);
}

void ResumeViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->ResumeAllViewports(name);
}

// The sign-in notices hold the viewports while the mirel tutorial runs in play.
bool MirelTutorialRunning() {
    // Every link from the flow to the mission may be null, and any gap counts as the tutorial not
    // running.
    const cFlow* flow = cFlow::Instance();
    if (flow == nullptr || flow->GetFlowIndex() != GAMEPLAY_FLOW) return false;
    cAIManager* ai = GameAI();
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    const cMission* tutorial = missions != nullptr ? missions->FindMission("Tutorial2_Mirel") : nullptr;
    return tutorial != nullptr && tutorial->mState == MISSION_STATE_ACTIVE;
}

// Kind 9 fills the event one way and every other value is sent as kind A. Without a scene, AI
// manager or broadcast manager nothing is sent.
void RaiseNegotiation(int32_t kind, int32_t operation) {
    cAIManager* ai = GameAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cNegotiateOperationBroadcastEvent event;
    if (kind == 9)
        event.SetKind9(LOCAL_PLAYER, operation);
    else
        event.SetKindA(LOCAL_PLAYER, operation);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

// Characters of a UTF-8 text: its bytes that start one.
size_t CountCharacters(const char* text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. An "é" is 0xC3 0xA9: 0xC3 &
    // 0xC0 is 0xC0 and counts, 0xA9 & 0xC0 is 0x80 and does not, so it makes one character. A null
    // text counts 0.
    size_t count = 0;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
        if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

// ---- cFEGenericDialog ----

cFEGenericDialog::cFEGenericDialog() {
    // The override taken here is given back in the destructor under the same owner id and name;
    // the two calls must stay in step. Derived dialogs inherit both.
    cController::PushStateOverride(OVERRIDE_STATE, static_cast<int32_t>(OVERRIDE_OWNER), "cFEGenericDialog");
}

cFEGenericDialog::~cFEGenericDialog() {
    // Only a dialog whose Init suspended the viewports resumes them here, so other generic dialogs
    // leave the suspension alone.
    if (mSuspendedViewports) ResumeViewports(TUTORIAL_VIEWPORT_NAME);
    cController::ReleaseStateOverride(static_cast<int32_t>(OVERRIDE_OWNER), "cFEGenericDialog");
}

const tFEDialogRequest* cFEGenericDialog::GetRequest() const { return RequestOf(mScreen); }

// Both limits are inclusive: 40 characters still take the small panel, 41 to 120 the medium one,
// 121 and more the large one.
uint32_t cFEGenericDialog::PanelForMessage(const char* message) {
    const size_t length = CountCharacters(message);
    if (length > MEDIUM_LENGTH) return PANELS[2];
    return length > SMALL_LENGTH ? PANELS[1] : PANELS[0];
}

// The outer loop runs over the answers, so "Cancel" wins over "No" wherever the buttons stand.
// Buttons "Yes" and "No" give "No"; "Yes" and "OK" give 0, because "OK" counts only as the sole
// button. The count is checked first since it bounds the reads of mButtons.
uint32_t cFEGenericDialog::BackAnswer(const tFEDialogRequest& request) {
    const int32_t count = request.mButtonCount;
    if (count < 1 || count > tFEDialogRequest::MAX_BUTTONS) return 0;
    if (count == 1 && request.mButtons[0].mAnswer == ANSWER_OK) return ANSWER_OK;
    for (uint32_t wanted : {ANSWER_CANCEL, ANSWER_NO})
        for (int32_t i = 0; i < count; ++i)
            if (request.mButtons[i].mAnswer == wanted) return wanted;
    return 0;
}

bool cFEGenericDialog::PcControlsActive(int32_t slot) {
    return cController::IsKeyboardMouseMode() ||
           cController::GetDeviceKind(slot) == cFEEventManager::KEYBOARD_MOUSE_KIND;
}

// A string id of 0 means the request carries its own text. Without a request the message is empty,
// never null, so it can go straight to the panel choice and the log.
const char* cFEGenericDialog::GetMessage() const {
    const tFEDialogRequest* request = GetRequest();
    if (request == nullptr) return "";
    return request->mTextId != 0 ? cFEStringTable::GetString(request->mTextId) : request->GetText();
}

// The spinner widget is looked up once and kept for later calls. One that is already visible is
// left untouched rather than shown a second time.
void cFEGenericDialog::ShowSpinner(bool visible) {
    if (mSpinner == nullptr && mScreen != nullptr) mSpinner = mScreen->FindChild(SPINNER);
    if (visible && IsVisibleInTree(mSpinner)) return;
    SetVisible(mSpinner, visible);
}

// The message length picks the panel and the button count picks the group inside it. Labels come
// from the request, so without one they keep the layout's text. When the panel has no group for
// the count, the result is null and the message is not written.
cFEWidget* cFEGenericDialog::ShowMessage(const char* message, int32_t buttonCount) {
    if (mScreen == nullptr) return nullptr;
    const uint32_t panelName = PanelForMessage(message);
    // Cleared first so that a layout without the wanted panel leaves null here; later code tests
    // mPanel before searching in it.
    mPanel = nullptr;
    for (uint32_t name : PANELS) {
        cFEWidget* panel = mScreen->FindChild(name);
        SetVisible(panel, name == panelName);
        if (name == panelName) mPanel = panel;
    }
    const tFEDialogRequest* request = GetRequest();
    cFEWidget* shown = nullptr;
    for (int32_t count = 0;
         count < static_cast<int32_t>(sizeof(febuttoncounts::WORDS) / sizeof(febuttoncounts::WORDS[0])); ++count) {
        // The index in WORDS is the number of buttons, so entry 0 names the group without buttons.
        // Only the chosen panel's groups are set, as the other panels are hidden whole.
        cFEWidget* group = Find(mPanel, febuttoncounts::WORDS[count].mHash);
        SetVisible(group, count == buttonCount);
        if (count == buttonCount) shown = group;
    }
    if (shown == nullptr) return nullptr;
    for (int32_t i = 0; i < buttonCount && request != nullptr; ++i) {
        // A button's name depends on the group's count as well as its index, so the same index has
        // to be looked up with the right count.
        cFEWidget* button = Find(shown, cFEDialogManager::GetButtonName(buttonCount, i));
        SetTextOf(Find(button, LABEL), cFEStringTable::GetString(request->mButtons[i].mLabel));
    }
    cFEWidget* field = Find(shown, MESSAGE);
    if (cFEText* text = AsText(field)) {
        // Only left-justified text is centred; a field the layout justifies in another way keeps
        // its setting.
        if (text->GetJustify() == cFEText::JUSTIFY_LEFT) text->SetValueByHash(JUSTIFY, "center", 6);
        text->SetText(message);
    }
    return shown;
}

// Without a request the layout stays as it was loaded and Init still succeeds.
bool cFEGenericDialog::Init() {
    const tFEDialogRequest* request = GetRequest();
    if (request == nullptr) return true;
    dbLog("[FE] Dialog %s says \"%s\"\n", request->GetName(), GetMessage());
    ShowMessage(GetMessage(), request->mButtonCount);
    // The spinner is hidden first whatever state the layout gave it, then shown again only for the
    // spinner keys.
    ShowSpinner(false);
    if (Contains(SPINNER_KEYS, request->mKey)) ShowSpinner(true);
    // The flag keeps a repeated Init from suspending twice, so the destructor's single resume
    // matches a single suspend.
    if (!mSuspendedViewports && Contains(TUTORIAL_SUSPENDING_KEYS, request->mKey) && MirelTutorialRunning()) {
        SuspendViewports(TUTORIAL_VIEWPORT_NAME);
        mSuspendedViewports = true;
    }
    return true;
}

// A default button below 0 or at or above the count means none, and the result is false. Focus is
// set for all controllers at once, so any of them can answer.
bool cFEGenericDialog::SetInitialFocus() {
    const tFEDialogRequest* request = GetRequest();
    if (request == nullptr || mScreen == nullptr) return false;
    const int32_t count = request->mButtonCount;
    if (request->mDefaultButton < 0 || request->mDefaultButton >= count) return false;
    cFEFocusable* button = mScreen->FindFocusable(cFEDialogManager::GetButtonName(count, request->mDefaultButton));
    if (button != nullptr) mScreen->SetFocusAllControllers(button);
    return true;
}

// The pause dialog calls this first and adds its own inputs only when it returns false. Inputs
// other than back are not taken here as long as the request has buttons.
bool cFEGenericDialog::HandleInput(int32_t inputCode, int32_t slot) {
    const tFEDialogRequest* request = GetRequest();
    if (request == nullptr) return false;
    // A notice without buttons takes every input; the dialog manager closes it.
    if (request->mButtonCount == 0) return true;
    if (inputCode != INPUT_BACK) return false;
    // With a pad back leaves the dialog as it is: the player answers with its buttons.
    if (!PcControlsActive(slot)) return true;
    const uint32_t answer = BackAnswer(*request);
    // When no button offers a back answer the press is still taken, but the dialog stays open.
    if (answer != 0 && mScreen != nullptr) mScreen->RequestExit(static_cast<int32_t>(answer), slot);
    return true;
}

// ---- cFEPauseViewportDialog ----

cFEPauseViewportDialog::cFEPauseViewportDialog() { SuspendViewports(VIEWPORT_NAME); }

// This runs before the base destructor, so the viewports resume before the controller override is
// released.
cFEPauseViewportDialog::~cFEPauseViewportDialog() { ResumeViewports(VIEWPORT_NAME); }

bool cFEPauseViewportDialog::IsPauseBlocked() const {
    // The partner's pause record comes with the online sessions; until then nothing blocks the pause.
    return false;
}

bool cFEPauseViewportDialog::Update() {
    const tFEDialogRequest* request = GetRequest();
    // mPanel is null until Init has shown the message, and a negative default button means the
    // request has none.
    if (request != nullptr && mPanel != nullptr && request->mDefaultButton >= 0) {
        cFEWidget* button =
            Find(mPanel, cFEDialogManager::GetButtonName(request->mButtonCount, request->mDefaultButton));
        SetVisible(button, !IsPauseBlocked());
    }
    return true;
}

// The generic rules go first, so a back press never starts a negotiation, nor does any input on a
// request without buttons. Select passes through without raising anything. The result is false
// even after the negotiation was raised, so the caller sees the input as not taken.
bool cFEPauseViewportDialog::HandleInput(int32_t inputCode, int32_t slot) {
    if (cFEGenericDialog::HandleInput(inputCode, slot)) return true;
    if (inputCode != cFEEventManager::SELECT && inputCode != cFEEventManager::SECONDARY &&
        inputCode != cFEFocusable::POINTER_PRESS)
        return false;
    if ((inputCode == cFEEventManager::SECONDARY || inputCode == cFEFocusable::POINTER_PRESS) && !IsPauseBlocked()) {
        mPending = true;
        RaiseNegotiation(0xA, 4);
    }
    return false;
}

// ---- cFEDlgSafeWaitForRemote ----

cFEDlgSafeWaitForRemote::cFEDlgSafeWaitForRemote() { SuspendViewports(VIEWPORT_NAME); }

// Uses the constructor's name, so the suspension lasts exactly as long as the dialog object.
cFEDlgSafeWaitForRemote::~cFEDlgSafeWaitForRemote() { ResumeViewports(VIEWPORT_NAME); }

bool cFEDlgSafeWaitForRemote::Update() {
    if (GameScene() == nullptr) return true;
    // The partner check comes with the online sessions: until then the partner counts as not there
    // yet, and the negotiation that showed the notice closes it.
    const tFEDialogRequest* request = GetRequest();
    if (request != nullptr && mPanel != nullptr && request->mDefaultButton >= 0)
        SetVisible(Find(mPanel, cFEDialogManager::GetButtonName(request->mButtonCount, request->mDefaultButton)), true);
    return true;
}

// ---- cFESaveProgressDialog ----

bool cFESaveProgressDialog::Init() {
    // The count is fixed at 0, so no button shows whatever the request's row says.
    ShowMessage(GetMessage(), 0);
    ShowSpinner(false);
    mElapsed = 0.0f;
    mDone = false;
    return true;
}

bool cFESaveProgressDialog::Update() {
    // Time adds up from the manager's frame steps: at 0.05 seconds a step the dialog stays for
    // about 60 updates.
    mElapsed += FrameTime();
    // The save and load wrapper's work is done by the time its progress shows; the notice stays its
    // three seconds all the same.
    if (mDone || mElapsed < MINIMUM_SECONDS || mScreen == nullptr) return true;
    // Set before the event and the exit go out, because Update may run again until the screen has
    // closed; each is sent once.
    mDone = true;
    cFEManager::SendEvent({cFEManager::EVENT_KIND_CUSTOM_ACTION, HashName("SaveProgressDone"), 0, 0});
    mScreen->RequestExit(0, CLOSE_SLOT);
    return true;
}

// ---- cFESystemBusyDialog ----

bool cFESystemBusyDialog::Init() {
    ShowMessage(GetMessage(), 0);
    // The spinner shows whatever the key is, unlike the generic dialog, which consults
    // SPINNER_KEYS.
    ShowSpinner(true);
    return true;
}

// ---- cFEOptionTimerDialog ----

bool cFEOptionTimerDialog::Init() {
    const tFEDialogRequest* request = GetRequest();
    mSecondsLeft = COUNTDOWN_SECONDS;
    mAnswered = false;
    // The request's message only decides the panel size here: RefreshText at the end of Init
    // replaces it with the countdown. The two-button group is used whatever count the request has,
    // and RefreshText writes to that same group.
    ShowMessage(GetMessage(), 2);
    ShowSpinner(false);
    if (request != nullptr && mPanel != nullptr) {
        cFEWidget* group = Find(mPanel, febuttoncounts::HASH_TWO);
        for (int32_t i = 0; i < 2; ++i)
            SetTextOf(Find(Find(group, cFEDialogManager::GetButtonName(2, i)), LABEL),
                      cFEStringTable::GetString(request->mButtons[i].mLabel));
    }
    RefreshText();
    return true;
}

void cFEOptionTimerDialog::RefreshText() {
    if (mPanel == nullptr) return;
    char text[256];
    // The cast drops the fraction: 29.98 shows as 29, and the last second shows as 0. Negative
    // time is held at 0.
    const int32_t seconds = mSecondsLeft > 0.0f ? static_cast<int32_t>(mSecondsLeft) : 0;
    FormatText(text, sizeof(text), cFEStringTable::GetString(COUNTDOWN_TEXT), {seconds});
    SetTextOf(Find(Find(mPanel, febuttoncounts::HASH_TWO), MESSAGE), text);
}

// Focus goes to index 1, the second button, without looking at the request's default button.
bool cFEOptionTimerDialog::SetInitialFocus() {
    if (mScreen == nullptr) return false;
    if (cFEFocusable* second = mScreen->FindFocusable(cFEDialogManager::GetButtonName(2, 1)))
        mScreen->SetFocusAllControllers(second);
    return true;
}

bool cFEOptionTimerDialog::Update() {
    // After a back press or the timeout the countdown stops, so running out of time cannot ask for
    // a further exit.
    if (mAnswered || mScreen == nullptr) return true;
    mSecondsLeft -= FrameTime();
    if (mSecondsLeft > 0.0f) {
        RefreshText();
        return true;
    }
    // Nobody confirmed the new display options in time: they are undone.
    mAnswered = true;
    // The timeout answers "Cancel" while back answers "No", so the two ways out give different
    // exit codes.
    mScreen->RequestExit(static_cast<int32_t>(ANSWER_CANCEL), CLOSE_SLOT);
    return true;
}

// Replaces the generic back rule completely: back answers from a pad as well as from the PC
// controls, and the request's buttons are not consulted.
bool cFEOptionTimerDialog::HandleInput(int32_t inputCode, int32_t slot) {
    if (inputCode != INPUT_BACK || mScreen == nullptr) return false;
    mAnswered = true;
    mScreen->RequestExit(static_cast<int32_t>(ANSWER_NO), slot);
    return true;
}

// ---- cFETimeSkipDialog ----

namespace {
constexpr uint32_t SKIP_QUELLIX = HashName("SkipQuellix");
constexpr uint32_t SKIP_CASE = HashName("SkipCase");
constexpr uint32_t SKIP_HOUR = HashName("SkipHour");
constexpr uint32_t HOUR_LEFT = HashName("HourLeft");
constexpr uint32_t HOUR_RIGHT = HashName("HourRight");
constexpr uint32_t RETURN = HashName("Return");
constexpr uint32_t HOURS_LABEL = HashName("w_button3_text");
constexpr float DISABLED_ALPHA = 0.5f;

// The state makes the action unavailable and the halved alpha shows it; SetInitialFocus passes
// over disabled actions.
void Disable(cFEWidget* action) {
    if (action == nullptr) return;
    action->SetState(FE_STATE_DISABLE);
    action->mColour[3] = DISABLED_ALPHA;
}
}  // namespace

// Wraps by whole days within 1 to 24: 24 + 1 = 25 becomes 1, and 1 - 1 = 0 becomes 24. The loops
// cover larger steps too: 1 - 30 = -29 becomes -5, then 19.
int32_t cFETimeSkipDialog::StepHours(int32_t hours, int32_t step) {
    int32_t next = hours + step;
    while (next < MIN_HOURS) next += MAX_HOURS;
    while (next > MAX_HOURS) next -= MAX_HOURS;
    return next;
}

bool cFETimeSkipDialog::Init() {
    mHours = MIN_HOURS;
    mDone = false;
    mAnswered = false;
    if (mScreen == nullptr) return true;
    // The medicine time and the pending case come with the missions' schedule queries: until the
    // dialog can tell that one is due, those two skips stay disabled and only the hours skip.
    Disable(mScreen->FindChild(cFEDialogManager::GetButtonName(4, 0)));
    // Indexes 0 and 1 of the four-button group are disabled here; index 2 is the hours action that
    // HandleInput checks for.
    Disable(mScreen->FindChild(cFEDialogManager::GetButtonName(4, 1)));
    RefreshHours();
    return true;
}

void cFETimeSkipDialog::RefreshHours() {
    if (mScreen == nullptr) return;
    char text[128];
    FormatText(text, sizeof(text), cFEStringTable::GetString(HOURS_TEXT), {mHours});
    SetTextOf(mScreen->FindChild(HOURS_LABEL), text);
}

// Takes the first enabled action among indexes 0 to 2, so Init has to disable its two before this
// runs. Index 3 is never chosen, and false means none of the three could take focus.
bool cFETimeSkipDialog::SetInitialFocus() {
    if (mScreen == nullptr) return false;
    for (int32_t i = 0; i < 3; ++i) {
        cFEFocusable* action = mScreen->FindFocusable(cFEDialogManager::GetButtonName(4, i));
        if (action == nullptr || action->IsDisabled()) continue;
        mScreen->SetFocusAllControllers(action);
        return true;
    }
    return false;
}

// A finished skip closes here rather than inside the event that made it. It exits with 0, which
// sets it apart from the "Cancel" hash of back and Return.
bool cFETimeSkipDialog::Update() {
    if (mDone && !mAnswered && mScreen != nullptr) {
        mAnswered = true;
        mScreen->RequestExit(0, CLOSE_SLOT);
    }
    return true;
}

// Once an exit has been asked for, no further event is taken, so the hours cannot change while the
// screen closes.
bool cFETimeSkipDialog::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_ACTION || mAnswered) return false;
    const uint32_t name = event.mNameHash;
    if (name == HOUR_LEFT || name == HOUR_RIGHT) {
        mHours = StepHours(mHours, name == HOUR_LEFT ? -1 : 1);
        RefreshHours();
        return true;
    }
    if (name == RETURN) {
        mAnswered = true;
        if (mScreen != nullptr) mScreen->RequestExit(static_cast<int32_t>(ANSWER_CANCEL), CLOSE_SLOT);
        return true;
    }
    if (name == SKIP_HOUR) {
        cAIManager* ai = GameAI();
        // Without a clock no time is added, yet mDone is still set and the dialog closes as usual.
        if (cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr) clock->AddHours(mHours);
        dbLog("[FE] Time skip: %d hours\n", mHours);
        mDone = true;
        return true;
    }
    // The two skips that stay disabled take no event.
    return name == SKIP_QUELLIX || name == SKIP_CASE;
}

bool cFETimeSkipDialog::HandleInput(int32_t inputCode, int32_t slot) {
    if (mScreen == nullptr || mAnswered) return false;
    if (inputCode == INPUT_BACK) {
        mAnswered = true;
        mScreen->RequestExit(static_cast<int32_t>(ANSWER_CANCEL), slot);
        return true;
    }
    if (inputCode != INPUT_LEFT && inputCode != INPUT_RIGHT) return false;
    // Left and right change the hours only while this slot's focus is on the hours action. The
    // focusable's owner widget carries the name, hence the comparison through mOwner.
    const cFEFocusable* focused = mScreen->GetFocusWidget(slot);
    if (focused == nullptr || focused->mOwner == nullptr ||
        focused->mOwner->mNameHash != cFEDialogManager::GetButtonName(4, 2))
        return false;
    // Sent on as the action event of the matching arrow, so keys and on-screen arrows share one
    // path through StepHours.
    return HandleEvent({tFEEventRecord::KIND_ACTION, inputCode == INPUT_LEFT ? HOUR_LEFT : HOUR_RIGHT, 0, 0}, 0);
}

// ---- cFEMovieSearchDialog ----

namespace {
constexpr uint32_t SEARCH_SKIP = HashName("skip");
constexpr uint32_t SEARCH_EXIT = HashName("exit");
}  // namespace

// Played from the destructor so the closing cue is heard however the dialog ends; Init plays its
// counterpart.
cFEMovieSearchDialog::~cFEMovieSearchDialog() { PostCue("SearchDialogExit"); }

bool cFEMovieSearchDialog::Init() {
    mFound = false;
    mClosed = false;
    mSecondsLeft = SEARCH_SECONDS;
    PostCue("SearchDialogEnter");
    return true;
}

bool cFEMovieSearchDialog::Update() {
    // The found report comes from the front-end synchroniser's online messages.
    if (mFound) return true;
    if (!mAutomatic) return true;
    mSecondsLeft -= FrameTime();
    // The timeout takes the same path as an exit event. It comes here again on every update until
    // the screen is gone, and mClosed makes the repeats harmless.
    if (mSecondsLeft <= 0.0f) HandleEvent({tFEEventRecord::KIND_NAMED, SEARCH_EXIT, 0, 0}, 0);
    return true;
}

// Inputs are turned into the named events of the layout's buttons, so HandleEvent alone decides
// whether the dialog may close.
bool cFEMovieSearchDialog::HandleInput(int32_t inputCode, int32_t) {
    if (inputCode == cFEEventManager::SELECT || inputCode == cFEFocusable::POINTER_PRESS)
        return HandleEvent({tFEEventRecord::KIND_NAMED, SEARCH_SKIP, 0, 0}, 0);
    if (inputCode == cFEEventManager::BACK) return HandleEvent({tFEEventRecord::KIND_NAMED, SEARCH_EXIT, 0, 0}, 0);
    return false;
}

bool cFEMovieSearchDialog::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_NAMED || mScreen == nullptr) return false;
    const bool skip = event.mNameHash == SEARCH_SKIP;
    if (!skip && event.mNameHash != SEARCH_EXIT) return false;
    // "skip" counts only after a game was found and "exit" only before. With mFound false, skip
    // gives true != false and is swallowed, while exit gives false != false and goes on to close.
    // Swallowed events still return true.
    if (mClosed || skip != mFound) return true;
    mClosed = true;
    // The exit code is the event's own hash, so the caller can tell "skip" from "exit".
    mScreen->RequestExit(static_cast<int32_t>(event.mNameHash), CLOSE_SLOT);
    return true;
}

// ---- cFEKeyboardDialog ----

namespace {
// Added only to the displayed copy. The entry itself may hold a typed '_' of its own, so the
// cursor must not be searched for in the text.
constexpr char CURSOR = '_';
// The position in this string is the key's index in fekeyboardcharacters::CHARACTERS. The assert
// below checks the number of characters, 26 + 10 + 4 = 40, but not their order.
constexpr char KEY_CHARACTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@-.";
static_assert(sizeof(KEY_CHARACTERS) - 1 == fekeyboardcharacters::NUM_CHARACTERS, "a character for each key");
constexpr uint32_t ENTRY_FIELD = HashName("entry");
constexpr uint32_t CONTROLLER_DISCONNECTED = HashName("ControllerDisconnected");
}  // namespace

// "abc" and "_@" are refused, "abc1" and "Abc" are taken. The casts to unsigned char are needed
// because the ctype functions are undefined for negative values other than EOF.
bool cFEKeyboardDialog::IsValidEntry(const char* entry) {
    if (entry == nullptr || entry[0] == '\0') return false;
    for (const char* c = entry; *c != '\0'; ++c)
        if (std::isdigit(static_cast<unsigned char>(*c)) || std::isupper(static_cast<unsigned char>(*c))) return true;
    return false;
}

bool cFEKeyboardDialog::Init() {
    const tFEDialogRequest* request = RequestOf(mScreen);
    // The request's maximum is the activation's value; the entry's buffer caps it.
    const int32_t asked = request != nullptr ? request->mActivation.mB : 0;
    // A request for 16 gives 16; 0, a negative value or 62 and more gives 62. That limit keeps the
    // terminator, at index 62 at most, inside the 64-byte entry.
    mMaxLength = asked > 0 && asked < MAX_ENTRY_LENGTH ? asked : MAX_ENTRY_LENGTH;
    mLength = 0;
    mEntry[0] = '\0';
    mFirstBackspace = true;
    mClosing = false;
    mExitRequested = false;
    RefreshEntry();
    return true;
}

bool cFEKeyboardDialog::Update() {
    // The keys answer again unless the entry has gone out (a refused entry's notice closes by itself).
    if (mClosing && mScreen != nullptr && !mScreen->IsRequestPending() && !mExitRequested) mClosing = false;
    return true;
}

// Focus starts on the "A" key for all controllers; false when the layout has no such key.
bool cFEKeyboardDialog::SetInitialFocus() {
    if (mScreen == nullptr) return false;
    cFEFocusable* key = mScreen->FindFocusable(fekeyboardcharacters::HASH_A);
    if (key == nullptr) return false;
    mScreen->SetFocusAllControllers(key);
    return true;
}

// The index must lie within 0 to 39, as it reads KEY_CHARACTERS unchecked. For index 0 the table
// is asked for string 932 in upper case or 958 in lower case, with 'A' or 'a' as the fallback. A
// string of more than one byte, such as an accented UTF-8 letter, also falls back, so each key
// adds exactly one byte.
char cFEKeyboardDialog::CharacterOf(int32_t index) const {
    const char* text = cFEStringTable::GetString((mUpperCase ? UPPER_CASE_FIRST : LOWER_CASE_FIRST) + index);
    // The table's one character, else the key's own.
    if (text != nullptr && text[0] != '\0' && text[0] != ' ' && text[1] == '\0') return text[0];
    const char c = KEY_CHARACTERS[index];
    return mUpperCase ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// At the maximum length the entry stays as it is and only the cue differs. This check is what
// keeps the writes below inside mEntry.
void cFEKeyboardDialog::Append(char c) {
    if (mLength >= mMaxLength) {
        PostCue("FESliderScroll");
        return;
    }
    mEntry[mLength++] = c;
    mEntry[mLength] = '\0';
    PostCue("FEScroll");
    RefreshEntry();
}

// The copy leaves out the terminator and puts the cursor in its place. At the full 62 characters
// the cursor is at index 62 and the new terminator at 63, within the 65 bytes.
void cFEKeyboardDialog::RefreshEntry() {
    if (mScreen == nullptr) return;
    char shown[ENTRY_CAPACITY + 1];
    std::memcpy(shown, mEntry, static_cast<size_t>(mLength));
    shown[mLength] = CURSOR;
    shown[mLength + 1] = '\0';
    SetTextOf(mScreen->FindChild(ENTRY_FIELD), shown);
}

bool cFEKeyboardDialog::OnKey(uint32_t name) {
    // While a refusal notice is up or an exit is under way the keys are not taken, so the entry
    // cannot change.
    if (mClosing) return false;
    if (name == fekeyboardkeys::HASH_SPACE) {
        // A space is refused as the first character, so an entry never starts with one.
        if (mLength == 0 || mLength >= mMaxLength) {
            PostCue("FESliderScroll");
            return true;
        }
        Append(' ');
        return true;
    }
    if (name == fekeyboardkeys::HASH_BACKSPACE) {
        // The first press after opening clears the whole entry.
        if (mFirstBackspace) {
            // Cleared once per Init, even if characters were typed before: after "AB" the first
            // backspace leaves nothing, and after typing "CD" the next one leaves "C".
            mFirstBackspace = false;
            mLength = 0;
        } else if (mLength > 0) {
            --mLength;
        }
        mEntry[mLength] = '\0';
        PostCue(mLength == 0 ? "FESliderScroll" : "FEScroll");
        RefreshEntry();
        return true;
    }
    if (name == fekeyboardkeys::HASH_ACCEPT) {
        if (!IsValidEntry(mEntry)) {
            // Only mClosing is set, not mExitRequested. Update can therefore clear it when the
            // screen has no request pending, and the player goes on editing the same entry.
            mClosing = true;
            ShowDialog(fedialogkeys::HASH_DLG_GENERIC_OK, mScreen, cFEStringTable::GetString(INVALID_ENTRY_TEXT),
                       nullptr, 0);
            return true;
        }
        mClosing = true;
        // Keeps Update from giving the keys back while the screen closes. The entry stays in its
        // buffer for GetEntry.
        mExitRequested = true;
        PostCue("FEBack");
        if (mScreen != nullptr) mScreen->RequestExit(ACCEPTED, CLOSE_SLOT);
        return true;
    }
    if (name == fekeyboardkeys::HASH_CANCEL) {
        // Cancelling skips the validity check and is told apart from accepting by its exit code
        // alone.
        mClosing = true;
        mExitRequested = true;
        PostCue("FEBack");
        if (mScreen != nullptr) mScreen->RequestExit(CANCELLED, CLOSE_SLOT);
        return true;
    }
    // A name outside the table gives an index of NUM_CHARACTERS or more. It has to be turned away
    // before CharacterOf uses the index.
    const int32_t index = FindFEName(fekeyboardcharacters::CHARACTERS, name);
    if (index >= fekeyboardcharacters::NUM_CHARACTERS) return false;
    Append(CharacterOf(index));
    return true;
}

// Only the event's name counts; its kind is not looked at. A controller disconnect is never taken
// here.
bool cFEKeyboardDialog::HandleEvent(const tFEEventRecord& event, uint32_t flags) {
    if (event.mNameHash == CONTROLLER_DISCONNECTED) return false;
    (void)flags;
    return OnKey(event.mNameHash);
}

// Backspace and space go through OnKey, so they follow the same rules as the on-screen keys.
bool cFEKeyboardDialog::HandleInput(int32_t inputCode, int32_t) {
    switch (inputCode) {
        case INPUT_BACKSPACE: return OnKey(fekeyboardkeys::HASH_BACKSPACE);
        case INPUT_SPACE: return OnKey(fekeyboardkeys::HASH_SPACE);
        case INPUT_CAPS:
            mUpperCase = !mUpperCase;
            // The glow is visible exactly while upper case is on. The toggle affects characters
            // typed from now on, not those already in the entry.
            SetVisible(mScreen != nullptr ? mScreen->FindChild(fekeyboardkeys::HASH_CAPSGLOW) : nullptr, mUpperCase);
            return true;
        default: return false;
    }
}
