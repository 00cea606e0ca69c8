// The microgames' HUD screens.
#include "source/common/fe/screen/custom/ig/feigmicrogamehud.h"

#include <cstdio>

#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

using namespace fecasino;

namespace {

constexpr const char* COUNTDOWN_NAMES[cFEIGMicroGameHud::NUM_COUNTDOWN] = {"text_go", "text1", "text2", "text3"};
constexpr const char* SPEED_NAMES[cFEIGMicroGameHud::NUM_SPEEDS] = {"slow", "medium", "fast"};
constexpr uint32_t SPEED_TRIGGERS[cFEIGMicroGameHud::NUM_SPEEDS] = {TRIGGER_DECREASE, TRIGGER_INCREASE, TRIGGER_FULL};
// The arrows under "button" in the order down, right, left, up; the keyboard's twins carry "PC".
constexpr const char* ARROW_NAMES[cFEIGMicroGameHud::NUM_ARROWS] = {"arrowdown", "arrowright", "arrowleft", "arrowup"};
constexpr const char* GRADE_NAMES[3] = {"shank_hit", "short_hit", "good_hit"};
constexpr const char* MARKER_NAMES[cFEIGMGEMGolfBooth::NUM_MARKERS] = {"x_out", "x_out1", "x_out2"};

void SetMeterWidget(cFEWidget* meter, int32_t value) {
    if (meter == nullptr || meter->GetType() != FE_TYPE_METER) return;
    cFESelection& selection = static_cast<cFEMeter*>(meter)->GetSelection();
    selection.SetCount(cFEIGMGEMGolfBooth::METER_MAX + 1);
    selection.SetIndex(value, true);
}

}  // namespace

// ---- The HUDs ----

void cFEIGMicroGameHud::Exit() { dbLog("[FE] Microgame HUD %d gone\n", Kind()); }

int32_t cFEIGMicroGameHud::Kind() const { return mScreen != nullptr ? mScreen->GetScreenId() : 0; }

bool cFEIGMicroGameHud::Init() {
    mCountdownGroup = Find("countdowngroup");
    for (int32_t i = 0; i < NUM_COUNTDOWN; ++i) {
        mCountdown[i] = Child(mCountdownGroup, COUNTDOWN_NAMES[i]);
        Show(mCountdown[i], false);
    }
    SetTrigger(mCountdownGroup, TRIGGER);
    mButton = Find("button");
    Show(mButton, false);
    mFlashing = Child(mButton, "flashing");
    mProgress = Find("ButtonProgress");
    Show(mProgress, false);
    for (int32_t i = 0; i < NUM_SPEEDS; ++i) mSpeeds[i] = Child(mProgress, SPEED_NAMES[i]);
    const bool keyboard = Services() != nullptr && Services()->IsKeyboardPrompt();
    char name[24];
    for (int32_t i = 0; i < NUM_ARROWS; ++i) {
        std::snprintf(name, sizeof(name), "%sPC", ARROW_NAMES[i]);
        cFEWidget* pc = Child(mButton, name);
        cFEWidget* pad = Child(mButton, ARROW_NAMES[i]);
        mArrows[i] = keyboard ? pc : pad;
        Show(keyboard ? pad : pc, false);
        Show(mArrows[i], keyboard);
    }
    cFEWidget* padIcons = Child(mButton, "cFEBitmapList");
    cFEWidget* keyIcons = Child(mButton, "w_button_icons_pc_keyboard");
    mKeyIcons = keyboard ? keyIcons : padIcons;
    if (keyboard) {
        Show(keyIcons, true);
        Show(padIcons, false);
    }
    mMoney = Find("money");
    mMoneyMeter = Find("money_meter");
    SetFrame(mMoneyMeter, 0);
    mVu = Find("vu");
    Show(mVu, false);
    mNeedle = Child(mVu, "vuneedle");
    if (Kind() == GOLF_BOOTH && Services() != nullptr) Services()->SendToMicroGame(GOLF_KIND, "LoadEmbeddedScreen", 0);
    // The HUD's coming and going are logged: they mark a booth's game on screen.
    dbLog("[FE] Microgame HUD %d shown\n", Kind());
    return true;
}

bool cFEIGMicroGameHud::Countdown(uint32_t name, int32_t value) {
    if (name == HashName("UpdateCountdown")) {
        // A count from the microgame past the four widgets changes nothing.
        if (value < 0 || value >= NUM_COUNTDOWN) return true;
        if (value != mShownCount) dbLog("[FE] Microgame HUD %d count-down %d\n", Kind(), value);
        mShownCount = value;
        for (int32_t i = 0; i < NUM_COUNTDOWN; ++i) {
            if (i == value) {
                SetTrigger(mCountdown[i], TRIGGER);
            } else {
                ClearTrigger(mCountdown[i], TRIGGER);
            }
            Show(mCountdown[i], i == value);
        }
        return true;
    }
    if (name != HashName("EndOfCountingDown")) return false;
    for (cFEWidget* widget : mCountdown) Show(widget, false);
    if (Services() == nullptr) return true;
    switch (Kind()) {
        case GYROSCOPE: Services()->PostSound("CountdownEnd", nullptr, 0); break;
        case MECHANICAL_BULL: Services()->PostSound("MicroGameMechRideCountdownEnd", nullptr, 0); break;
        default:
            Services()->PostSound("MicroGameMoneyBoothCountdownEnd", nullptr, 0);
            SetTrigger(mButton, TRIGGER_FULL);
            Show(mButton, true);
            break;
    }
    return true;
}

void cFEIGMicroGameHud::ShowSpeed() {
    Show(mProgress, true);
    for (int32_t i = 0; i < NUM_SPEEDS; ++i) {
        ClearTrigger(mSpeeds[i], TRIGGER);
        Show(mSpeeds[i], i == mSpeed);
        if (i == mSpeed) SetTrigger(mSpeeds[i], TRIGGER);
    }
}

void cFEIGMicroGameHud::ShowPrompt(const char* sound) {
    if (Services() != nullptr) Services()->PostSound(sound, nullptr, 0);
    Show(mButton, true);
    ShowSpeed();
    Restart(mFlashing, TRIGGER);
}

void cFEIGMicroGameHud::HidePrompt(const char* sound) {
    if (Services() != nullptr) Services()->PostSound(sound, nullptr, 0);
    Show(mButton, false);
    Show(mProgress, false);
}

void cFEIGMicroGameHud::SetNeedle(int32_t value) {
    cFEWidget* anim = Child(mNeedle, "cFEAnim");
    if (mNeedle == nullptr || anim == nullptr || !anim->IsAnim()) return;
    const cFEKeyFrame* first = static_cast<cFEAnim*>(anim)->GetFirstFrame();
    if (first == nullptr) return;
    const cFEKeyFrame* last = first;
    while (last->GetNextFrame() != nullptr) last = last->GetNextFrame();
    mNeedle->mRotation = QUAT::Slerp(first->GetRotation(), last->GetRotation(), static_cast<float>(value) * 0.0001f);
    mNeedle->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
    static_cast<cFEAnim*>(anim)->SetFrame(0);
}

bool cFEIGMicroGameHud::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_NAMED) return false;
    const uint32_t name = event.mNameHash;
    const int32_t value = event.mValue;
    const int32_t kind = Kind();
    const bool prompts = kind == GYROSCOPE || kind == MECHANICAL_BULL;
    if ((prompts || kind == MONEY_BOOTH) && Countdown(name, value)) return true;
    if (prompts && name == HashName("ShowButtonSpeed")) {
        for (uint32_t trigger : SPEED_TRIGGERS) ClearTrigger(mButton, trigger);
        if (value >= 0 && value < NUM_SPEEDS) {
            SetTrigger(mButton, SPEED_TRIGGERS[value]);
            mSpeed = value;
        }
        return true;
    }
    switch (kind) {
        case GYROSCOPE:
            if (name == HashName("ShowButton")) {
                // An arrow the screen does not have leaves the arrows as they are.
                if (value >= 0 && value < NUM_ARROWS)
                    for (int32_t i = 0; i < NUM_ARROWS; ++i) Show(mArrows[i], i == value);
                ShowPrompt("GyroscopeButtonShow");
                return true;
            }
            if (name == HashName("HideButton")) {
                for (cFEWidget* arrow : mArrows) Show(arrow, false);
                HidePrompt("GyroscopeButtonHide");
                return true;
            }
            return false;
        case MECHANICAL_BULL:
            if (name == HashName("ShowButton")) {
                if (value >= 0) SetFrame(mKeyIcons, value);
                ShowPrompt("MicroGameMechRideButtonShow");
                return true;
            }
            if (name == HashName("HideButton")) {
                HidePrompt("MicroGameMechRideButtonHide");
                return true;
            }
            return false;
        case MONEY_BOOTH:
            if (name == HashName("UpdateMoney")) {
                char amount[16], money[TEXT_LENGTH], text[TEXT_LENGTH];
                std::snprintf(amount, sizeof(amount), "%d", value);
                SubstituteName(money, sizeof(money), cFEStringTable::GetString(0xC1C), amount);
                std::snprintf(text, sizeof(text), "+%s", money);
                SetText(mMoney, text);
                return true;
            }
            if (name == HashName("UpdateMeter")) {
                SetFrame(mMoneyMeter, value);
                return true;
            }
            return name == HashName("Ignore");
        case GATE_HACK:
            if (name == HashName("ShowButton")) {
                Show(mVu, value != 0);
                SetTrigger(mVu, TRIGGER);
                return true;
            }
            if (name == HashName("Update")) {
                SetNeedle(value);
                return true;
            }
            return false;
        case GOLF_BOOTH:
            if (name == HashName("ShowButton")) {
                Show(mButton, value != 0);
                return true;
            }
            if (name == HashName("StopAnimation")) {
                ClearTrigger(mButton, TRIGGER_FULL);
                return true;
            }
            return false;
        case FITNESS_BIKE:
            if (name == HashName("ShowButtonGroup")) {
                Show(mButton, value != 0);
                SetTrigger(mButton, TRIGGER_FULL);
                return true;
            }
            return false;
        default: return false;
    }
}

// ---- The golf booth's embedded screen ----

int32_t cFEIGMGEMGolfBooth::MeterOf(float power) {
    float sum = 0.0f;
    int32_t steps = 0;
    // The sum grows while below 0.36: 73 steps in single precision.
    while (sum < 0.36f) {
        sum += 0.005f;
        ++steps;
        if (sum > power) break;
    }
    const int32_t value = steps * METER_MAX / METER_STEPS;
    return value < 0 ? 0 : (value > METER_MAX ? METER_MAX : value);
}

int32_t cFEIGMGEMGolfBooth::Band(int32_t grade, int32_t difficulty, int32_t value) {
    // By difficulty: the short band's top, the long band's bottom; the good band lies between them.
    constexpr int32_t SHORT_MOST[3] = {88, 91, 94};
    constexpr int32_t LONG_LEAST[3] = {106, 103, 101};
    const int32_t d = difficulty < 0 ? 0 : (difficulty > 2 ? 2 : difficulty);
    switch (grade) {
        case 1: return value > SHORT_MOST[d] ? SHORT_MOST[d] : value;
        case 2: return value < LONG_LEAST[d] ? LONG_LEAST[d] : value;
        case 3: {
            const int32_t low = SHORT_MOST[d] + 1, high = LONG_LEAST[d] - 1;
            return value < low ? low : (value > high ? high : value);
        }
        default: return value;
    }
}

bool cFEIGMGEMGolfBooth::Init() {
    mWinGroup = Find("youwintextgroup");
    mWinText = Child(mWinGroup, "youwintext");
    Show(mWinText, true);
    mDistanceGroup = Find("distancetextgroup");
    mDistanceText = Child(mDistanceGroup, "distancetexttotal");
    Show(mDistanceText, true);
    char name[8];
    for (int32_t i = 0; i < NUM_BALLS; ++i) {
        std::snprintf(name, sizeof(name), "ball%d", i + 1);
        cFEWidget* ball = Find(name);
        for (int32_t g = 0; g < 3; ++g) {
            mBalls[i][g] = Child(ball, GRADE_NAMES[g]);
            Show(mBalls[i][g], false);
        }
    }
    mHoleInOne = Find("holeinone");
    Show(mHoleInOne, false);
    mButton = Find("button");
    Show(mButton, false);
    mMeter = Find("w_meter");
    Show(mMeter, false);
    SetMeterWidget(mMeter, 0);
    const char* FRAMES[3] = {"frameeasy", "framenormal", "framehard"};
    for (int32_t i = 0; i < 3; ++i) mFrames[i] = Find(FRAMES[i]);
    for (int32_t i = 0; i < NUM_MARKERS; ++i) mMarkers[i] = Find(MARKER_NAMES[i]);
    ShowDifficulty();
    return true;
}

void cFEIGMGEMGolfBooth::ShowDifficulty() {
    const int32_t difficulty = Services() != nullptr ? Services()->GetGolfDifficulty() : 0;
    const int32_t frame = difficulty <= 0 ? 0 : (difficulty == 1 ? 1 : 2);
    for (int32_t i = 0; i < 3; ++i) Show(mFrames[i], i == frame);
}

void cFEIGMGEMGolfBooth::NextMarker() {
    if (mShot < 0 || mShot >= NUM_MARKERS) return;
    Restart(mMarkers[mShot], TRIGGER_DECREASE);
    ++mShot;
}

void cFEIGMGEMGolfBooth::SetMeter(int32_t value) {
    mMeterValue = value;
    SetMeterWidget(mMeter, value);
}

bool cFEIGMGEMGolfBooth::HandleInput(int32_t eventId, int32_t) { return eventId == INPUT_SELECT; }

bool cFEIGMGEMGolfBooth::Update() {
    if (mSwinging && Services() != nullptr) {
        const int32_t value = MeterOf(Services()->GetSwingPower());
        // A meter run full takes the shot for the player, once a swing.
        if (value >= METER_MAX && !mForced) {
            mForced = true;
            Services()->SendToMicroGame(GOLF_KIND, "ForcePress", 0);
        }
        if (mScreen != nullptr) mScreen->SendMessage("SetMeter", value);
    }
    if (mDistancePending) {
        SetText(mDistanceText, mDistance);
        mDistancePending = false;
    }
    if (mWinPending) {
        SetText(mWinText, mWin);
        mWinPending = false;
    }
    return true;
}

bool cFEIGMGEMGolfBooth::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_NAMED) return false;
    const uint32_t name = event.mNameHash;
    const int32_t value = event.mValue;
    if (name == HashName("SetMeter")) {
        ShowDifficulty();
        Show(mMeter, true);
        mLastMeter = value;
        if (value == 0) mGrade = 4;
        SetMeter(value < 0 ? 0 : (value > METER_MAX ? METER_MAX : value));
        return true;
    }
    if (name == HashName("SwingingOn")) {
        mSwinging = true;
        mForced = false;
        return true;
    }
    if (name == HashName("SwingingOff")) {
        mSwinging = false;
        if (value >= 0 && value <= 3) mGrade = value;
        const int32_t difficulty = Services() != nullptr ? Services()->GetGolfDifficulty() : 0;
        SetMeter(Band(mGrade, difficulty, mLastMeter));
        return true;
    }
    if (name == HashName("swingcomplete")) {
        if (Services() != nullptr) Services()->SendToMicroGame(GOLF_KIND, "swingcomplete", value);
        return true;
    }
    const char* GRADE_EVENTS[3] = {"BadAnim", "OKAnim", "GoodAnim"};
    for (int32_t g = 0; g < 3; ++g) {
        if (name != HashName(GRADE_EVENTS[g])) continue;
        NextMarker();
        // A ball the screen does not have shows nothing.
        if (value >= 0 && value < NUM_BALLS) {
            Show(mBalls[value][g], true);
            Restart(mBalls[value][g], TRIGGER);
        }
        return true;
    }
    if (name == HashName("HoleInOne")) {
        NextMarker();
        Show(mHoleInOne, true);
        Restart(mHoleInOne, TRIGGER);
        return true;
    }
    if (name == HashName("PrintOutShot")) {
        const bool hole = value == 3;
        const int32_t ids[4] = {0x7225, 0x7229, 0x722A, 0x722B};
        std::snprintf(mDistance, sizeof(mDistance), "%s",
                      cFEStringTable::GetString(ids[value >= 0 && value <= 3 ? value : 0]));
        mDistancePending = true;
        if (Services() != nullptr)
            Services()->PostSound(hole ? "MicroGameGolfBoothWin" : "MicroGameGolfBoothMiss", nullptr, 0);
        SetFrame(Child(mDistanceGroup, "cFEBitmapList"), hole ? 0 : 1);
        Restart(mDistanceGroup, TRIGGER);
        return true;
    }
    if (name == HashName("WonMoney")) {
        std::snprintf(mWin, sizeof(mWin), "%s", cFEStringTable::GetString(0x722F));
        mWinPending = true;
        SetFrame(Child(mWinGroup, "cFEBitmapList"), 0);
        Restart(mWinGroup, TRIGGER);
        return true;
    }
    if (name == HashName("TryAgain")) {
        SetText(mWinText, cFEStringTable::GetString(0x1616));
        SetFrame(Child(mWinGroup, "cFEBitmapList"), 1);
        Restart(mWinGroup, TRIGGER);
        return true;
    }
    return false;
}
