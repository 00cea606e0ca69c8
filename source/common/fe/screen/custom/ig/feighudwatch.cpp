// The watch menu's results and map request, the watch face's date and time, and the time slate.
#include "source/common/fe/screen/custom/ig/feighudwatch.h"

#include <cstring>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using namespace feighud;

constexpr uint32_t BUTTON_SET_GUIDE_ARROW = HashName("button_setguidearrow");
constexpr uint32_t EV_SELECTING_MISSION = HashName("SelectingMission");
constexpr uint32_t EV_VIEW_MAP = HashName("ViewMap");
constexpr uint32_t EV_BACK = HashName("back");
constexpr uint32_t EV_COMMIT_MAP = HashName("CommitMapScreen");
constexpr uint32_t EV_END_ANIM = HashName("End_Anim");
constexpr uint32_t DATE_AND_TIME = HashName("dateandtime");
constexpr uint32_t DATE = HashName("date");
constexpr uint32_t TIME = HashName("time");
constexpr uint32_t W_MAIN = HashName("w_main");
constexpr uint32_t FIVE_MINUTES_LEFT = HashName("five_minutes_left");
constexpr uint32_t ONE_MINUTE_LEFT = HashName("one_minute_left");
constexpr uint32_t INFO = HashName("info");
constexpr uint32_t OVERTIME_UNLOCKED = HashName("overtime_unlocked");
constexpr uint32_t W_MINUTES_LEFT = HashName("w_minutesleft");

// The watch closes on back (20 and 62) and opens the map on its two map inputs (22 and 36).
constexpr int32_t INPUT_BACK = 20;
constexpr int32_t INPUT_CANCEL = 62;
constexpr int32_t INPUT_MAP = 22;
constexpr int32_t INPUT_MAP_ALT = 36;

// A direct child by name: the root's own part, not one of the same name deeper down.
cFEWidget* ChildNamed(cFEWidget* parent, uint32_t nameHash) {
    if (parent == nullptr) return nullptr;
    for (cTextNode* node = parent->mFirstChild; node != nullptr; node = node->mNextSibling)
        if (static_cast<cFEWidget*>(node)->mNameHash == nameHash) return static_cast<cFEWidget*>(node);
    return nullptr;
}

}  // namespace

// ---- Watch ----

cFEIGHudWatch::~cFEIGHudWatch() {
    if (mWorld == nullptr) return;
    // Going to the map keeps the map's target mission, and the watch comes back from there.
    if (!mMapRequested) {
        mWorld->ClearMapTargetMission();
        mWorld->PostAudioEvent("HudWatchExit");
    }
    if (mListening) mWorld->Listen(this, false);
    mWorld->SetHudScreenActive(false);
    mWorld->NotifyMissionManager(false);
}

cFEWidget* cFEIGHudWatch::BindMissionWidgets() {
    mMissions = mScreen != nullptr ? mScreen->FindChild(MISSIONS_WIDGET) : nullptr;
    mMapButton = mScreen != nullptr ? mScreen->FindChild(MAP_BUTTON_WIDGET) : nullptr;
    return mMapButton;
}

bool cFEIGHudWatch::Init() {
    if (!mListening) mWorld = sDefaultWorld;
    mMapRequested = mLeaving = false;
    mResult = STAY;
    BindMissionWidgets();
    if (mWorld == nullptr) return true;
    mWorld->SetControllerState(CONTROLLER_STATE_WATCH);
    if (!mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    Show(mMapButton, mWorld->HasMapFlag());
    mWorld->NotifyMissionManager(true);
    mWorld->SetHudScreenActive(true);
    mWorld->EnsureWatchFace();
    mWorld->PostAudioEvent("HudWatchEnter");
    mWorld->StartWatchAnimation();
    mWorld->SetCameraMode(CAMERA_MODE_WATCH);
    dbLog("[FE] hud_watch opened\n");
    return true;
}

bool cFEIGHudWatch::SetInitialFocus() {
    if (mScreen == nullptr) return true;
    if (mWorld == nullptr || mWorld->GetAvailableMissionCount() <= 0) {
        Show(mScreen->FindChild(BUTTON_SET_GUIDE_ARROW), false);
        Show(mMissions, false);
    } else {
        Show(mMissions, true);
        if (cFEEventHandler* node = mMissions != nullptr ? mMissions->GetEventHandler() : nullptr)
            node->HandleEvent({tFEEventRecord::KIND_NAMED, EV_SELECTING_MISSION, 0, 0}, 0);
    }
    cFEFocusable* block = mMissions != nullptr ? mMissions->GetFocusable() : nullptr;
    mScreen->SetFocusAllControllers(block);
    return true;
}

void cFEIGHudWatch::Navigate(const char* target, const tFENavParams* params) {
    if (mScreen != nullptr) mScreen->RequestNavigation(HashName(target), params);
    mLeaving = true;
}

void cFEIGHudWatch::RequestMap() {
    if (mWorld != nullptr) mWorld->BroadcastMapRequest();
}

bool cFEIGHudWatch::Update() {
    if (mLeaving) return false;
    if (mWorld == nullptr) return true;
    switch (mResult) {
        case BACK_TO_GAME:
            mWorld->SetControllerState(CONTROLLER_STATE_PLAY);
            if (mWorld->IsAtPokerTable()) {
                Navigate("PokerTableHud", nullptr);
            } else {
                if (mScreen != nullptr) mScreen->RequestBack();
                mLeaving = true;
            }
            dbLog("[FE] hud_watch closes to the game\n");
            return false;
        case CASE_FILES:
            mWorld->RequestWatchClose();
            mWorld->SuspendViewports("CaseFile");
            mWorld->SetControllerState(CONTROLLER_STATE_FRONT_END);
            Navigate(mWorld->IsAtPokerTable() ? "CaseFilesHudPoker" : "CaseFilesHud", nullptr);
            return false;
        case POKER_TABLE:
            mWorld->RequestWatchClose();
            Navigate("PokerTableHud", nullptr);
            return false;
        default:
            if (mWorld->IsCinematicCurrent() || mWorld->IsHeldByZombie()) mWorld->RequestWatchClose();
            return true;
    }
}

bool cFEIGHudWatch::HandleInput(int32_t code, int32_t) {
    if (code == INPUT_BACK || code == INPUT_CANCEL) {
        if (mWorld != nullptr) mWorld->RequestWatchClose();
        return true;
    }
    if (code == INPUT_MAP || code == INPUT_MAP_ALT) {
        if (mWorld != nullptr && mWorld->HasMapFlag()) RequestMap();
        return true;
    }
    return false;
}

bool cFEIGHudWatch::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mNameHash == EV_VIEW_MAP) {
        RequestMap();
    } else if (event.mNameHash == EV_BACK) {
        if (mWorld != nullptr) mWorld->RequestWatchClose();
    } else if (event.mNameHash == EV_COMMIT_MAP) {
        mMapRequested = true;
        const bool network = mWorld != nullptr && mWorld->IsNetworkGameConnected();
        tFENavParams params;
        params.mA = 2;
        params.mB = static_cast<int32_t>(HashName(network ? "MapPause" : "MapWatch"));
        Navigate("MapLoading", &params);
        if (network) mWorld->NotifyMapCommit();
    } else {
        return false;
    }
    return true;
}

void cFEIGHudWatch::OnAVEvent(const tAVEvent* event) {
    if (mLeaving || event == nullptr) return;
    switch (event->mId) {
        case AV_WATCH_CLOSED:
            if (mResult == STAY) mResult = BACK_TO_GAME;
            break;
        case AV_POKER_TABLE:
            if (mResult == STAY) mResult = POKER_TABLE;
            break;
        case AV_NEW_CASE_FILE:
            if (mWorld == nullptr || mWorld->IsCaseFilesPopupDisabled()) break;
            mWorld->OnNewCaseFile();
            mResult = CASE_FILES;
            break;
        default: break;
    }
}

// ---- Watch face ----

bool cFEIGWatchFace::Init() {
    mWorld = sDefaultWorld;
    mHasClock = false;
    mFormatAM = cFEStringTable::GetString(STRING_TIME_AM);
    mFormatPM = cFEStringTable::GetString(STRING_TIME_PM);
    cFEWidget* both = mScreen != nullptr ? mScreen->FindChild(DATE_AND_TIME) : nullptr;
    if (both == nullptr) dbLog("[FE] watch_face: widget dateandtime is missing\n");
    mDate = TextOf(both, DATE);
    mTime = TextOf(both, TIME);
    return true;
}

bool cFEIGWatchFace::Update() {
    if (mWorld == nullptr) return true;
    tWatchClock clock;
    // The clock is looked for until there is one; a face without it keeps its last texts.
    if (!mWorld->GetClock(&clock)) return true;
    mHasClock = true;
    if (!mWorld->IsWatchRaised()) return true;
    // The table's texts are data: the hour and minute fill their conversions, never a printf format.
    char time[TEXT_LENGTH];
    char date[TEXT_LENGTH];
    FormatText(time, sizeof(time), clock.mAM ? mFormatAM : mFormatPM, {clock.mHour12, clock.mMinute});
    FormatText(date, sizeof(date), "%02d/%02d", {MONTH, clock.mCalendarDay});
    if (std::strcmp(time, mTimeBuffer) == 0 && std::strcmp(date, mDateBuffer) == 0) return true;
    std::memcpy(mTimeBuffer, time, sizeof(mTimeBuffer));
    std::memcpy(mDateBuffer, date, sizeof(mDateBuffer));
    SetText(mTime, mTimeBuffer);
    SetText(mDate, mDateBuffer);
    if (!gFinal) dbLog("[FE] watch_face shows %s %s\n", mDateBuffer, mTimeBuffer);
    return true;
}

// ---- Time slate ----

cFEIGHudTimeSlate::~cFEIGHudTimeSlate() {
    if (mWorld == nullptr) return;
    if (mListening) mWorld->Listen(this, false);
    mWorld->PostAudioEvent("TimeSlateExit");
}

bool cFEIGHudTimeSlate::Init() {
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    mActive = false;
    mMain = mScreen != nullptr ? mScreen->FindChild(W_MAIN) : nullptr;
    mFiveMinutes = mScreen != nullptr ? mScreen->FindChild(FIVE_MINUTES_LEFT) : nullptr;
    mOneMinute = mScreen != nullptr ? mScreen->FindChild(ONE_MINUTE_LEFT) : nullptr;
    mInfo = mScreen != nullptr ? mScreen->FindChild(INFO) : nullptr;
    mOvertime = mScreen != nullptr ? mScreen->FindChild(OVERTIME_UNLOCKED) : nullptr;
    cFEWidget* minutes = ChildNamed(mScreen, W_MINUTES_LEFT);
    mMinutesLeft = minutes != nullptr && minutes->GetType() == FE_TYPE_TEXT ? static_cast<cFEText*>(minutes) : nullptr;
    if (mMain == nullptr) dbLog("[FE] hud_timeslate: widget w_main is missing\n");
    if (mWorld != nullptr) mWorld->PostAudioEvent("TimeSlateEnter");
    return true;
}

bool cFEIGHudTimeSlate::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mNameHash == EV_END_ANIM) {
        SetState(mMain, FE_STATE_NORMAL);
        Show(mFiveMinutes, false);
        Show(mOneMinute, false);
        Show(mOvertime, false);
        Show(mInfo, false);
    }
    return false;
}

void cFEIGHudTimeSlate::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr || event->mId != AV_TIME_UP) return;
    if (mWorld != nullptr) mWorld->PostAudioEvent("TimeSlateAppear");
    mActive = true;
    FormatText(mBuffer, sizeof(mBuffer), "%02d:%02d", {0, 0});
    SetText(mMinutesLeft, mBuffer);
    Show(mScreen, true);
    SetState(mMain, FE_STATE_SELECT);
}
