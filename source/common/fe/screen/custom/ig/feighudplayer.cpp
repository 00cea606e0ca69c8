// The player status HUD: pips, knock-out bar, level meter, money tally, kills and drink effects.
#include "source/common/fe/screen/custom/ig/feighudplayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using feighud::Child;
using feighud::ClearState;
using feighud::Restart;
using feighud::SetState;
using feighud::SetText;
using feighud::Show;
using feighud::TextChild;
using feighud::ValueOf;

constexpr int32_t STRING_SEPARATOR = 21;
constexpr int32_t STRING_MONEY = 3100;
constexpr int32_t STRING_KILLS = 4053;
constexpr int32_t STRING_MORE_HEALTH = 3119;
constexpr const char* CUBE_TEXTURE = "HUD_healthcube";
constexpr const char* ALT_CUBE_TEXTURE = "HUD_healthcube_alt";

constexpr int32_t AV_ZOMBIE_KILLED = 1;
constexpr int32_t AV_ALT_OUTFIT_ON = 42;
constexpr int32_t AV_ARMOUR_HINT = 43;
constexpr int32_t AV_ALT_OUTFIT_OFF = 44;
constexpr int32_t AV_MONEY_CHANGED = 97;
constexpr int32_t AV_NOTICE = 98;
constexpr int32_t AV_LEVEL_READY = 109;
constexpr int32_t AV_KNOCK_OUT_VALUE = 132;
constexpr int32_t AV_PLAYER_DOWNED = 134;
constexpr int32_t AV_DOWN_ENDED = 135;
constexpr int32_t AV_REVIVED_ALONE = 138;
constexpr int32_t AV_STATS_CHANGED = 145;

// HandleEvent uses these hashes as case labels, so they must be compile-time constants, and two
// names with the same hash would fail to compile. The spelling is the key: a changed letter gives
// another hash and the case no longer matches.
constexpr uint32_t EV_HEALTH_BAR_EXPAND = HashName("health_bar_expand");
constexpr uint32_t EV_START_TALLY = HashName("start_tally");
constexpr uint32_t EV_TALLY_END = HashName("tally_end");
constexpr uint32_t EV_SUSPENDED = HashName("ScreenSuspended");
constexpr uint32_t EV_RESUMED = HashName("ScreenResumed");
constexpr uint32_t EV_LIFE_SHOW = HashName("lifeshow");
constexpr uint32_t EV_LIFE_HIDE = HashName("lifehide");
constexpr uint32_t EV_KO_SHOW = HashName("KOshow");
constexpr uint32_t EV_KO_HIDE = HashName("KOhide");

void Post(const char* name) { cAudioManager::Instance().PostEventByName(name); }

bool IsShown(const cFEWidget* widget) { return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE); }

// A meter's or a selection widget's index; other widgets carry none.
void SetIndex(cFEWidget* widget, int32_t index) {
    // The type test is what makes the static_cast valid. A null widget or one of another type is
    // left alone.
    if (widget != nullptr && widget->GetType() == FE_TYPE_METER)
        static_cast<cFEMeter*>(widget)->GetSelection().SetIndex(index, false);
}

int32_t Clamp100(int32_t value) { return value < 0 ? 0 : (value > 100 ? 100 : value); }

}  // namespace

// mWorld is still the world that Listen was called on, because Init does not replace it while
// mListening is set.
cFEIGHudPlayer::~cFEIGHudPlayer() {
    if (mListening && mWorld != nullptr) mWorld->Listen(this, false);
}

// The state goes back to its defaults before the read, so a missing world or a failed read leaves
// no values from an earlier frame. Callers here ignore the result and work with whatever mState
// then holds.
bool cFEIGHudPlayer::ReadState() {
    mState = cHudPlayerWorld::tPlayerState();
    return mWorld != nullptr && mWorld->GetPlayerState(&mState);
}

bool cFEIGHudPlayer::Init() {
    // A repeated Init keeps the world it already listens to and does not register twice, but it
    // looks up the widgets again and restarts the counters.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    ReadState();
    mLastHealth = mState.mHealth;
    // A started block of 100 health counts as a whole pip: 250 gives 3, 200 gives 2. UpdatePips
    // rounds up in the same way, so the first update normally finds nothing to animate.
    mDisplayedPips = static_cast<int32_t>(std::ceil(mState.mHealth * 0.01f));
    // The count is held to 0..MAX_PIPS because loops over mPips use it as their bound without a
    // further check.
    mPipCount = mState.mHealthBlocks > MAX_PIPS ? MAX_PIPS : (mState.mHealthBlocks < 0 ? 0 : mState.mHealthBlocks);
    mAltCubes = mState.mAltOutfit;
    mTallyGain = mTallyRunning = mTallyFinished = mKoShown = false;
    mTallyStart = 0.0f;
    mIdle = true;
    mGaining = mLosing = false;
    mStepIndex = mStepTarget = 0;
    // UpdateLevel raises a level to at least 1, so -1 never matches and the first call writes the
    // text.
    mLastLevel = -1;

    cFEWidget* root = mScreen;
    mKilledText = TextChild(Child(root, "w_kills"), "w_killed");
    WriteKills();
    cFEWidget* blisters = Child(root, "w_blister_group");
    // The slots are emptied first, so a layout with fewer blisters leaves null entries and not
    // pointers from an earlier Init.
    for (int32_t n = 0; n < NUM_BLISTERS; ++n) mBlisters[n] = nullptr;
    if (blisters != nullptr && blisters->GetType() != FE_TYPE_ANIM) {
        int32_t n = 0;
        for (int32_t i = 0; cTextNode* node = blisters->GetChild(i); ++i)
            if (auto* widget = dynamic_cast<cFEWidget*>(node);
                widget != nullptr && widget->GetType() != FE_TYPE_ANIM && n < NUM_BLISTERS)
                mBlisters[n++] = widget;
    }
    mBlisterIndex = 0;
    mHealthPips = Child(root, "health_pips");
    int32_t pip = 0;
    if (mHealthPips != nullptr)
        for (int32_t i = 0; cTextNode* node = mHealthPips->GetChild(i); ++i) {
            auto* widget = dynamic_cast<cFEWidget*>(node);
            // Animations are children of the same group but are not pips, so they must not take a
            // slot. Pips are numbered by their order in the layout, and children beyond MAX_PIPS
            // are ignored.
            if (widget == nullptr || widget->GetType() == FE_TYPE_ANIM || pip >= MAX_PIPS) continue;
            mPips[pip].mPip = widget;
            mPips[pip].mFull = Child(widget, "shape_full");
            mPips[pip].mBlank = Child(widget, "shape_blank");
            mPips[pip].mFlashing = false;
            ++pip;
        }
    for (; pip < MAX_PIPS; ++pip) mPips[pip] = tPip();
    mKoBar = Child(root, "w_KO_bar");
    mKoMeter = Child(mKoBar, "w_KO_meter");
    mHeartbeat = Child(mKoBar, "heartbeat");
    // The heartbeat's animation loops by its layout's "Loop".
    mSmallHealthBar = Child(root, "small_healthbar");
    mPPMeter = Child(mSmallHealthBar, "pp1");
    mLevelText = TextChild(mSmallHealthBar, "level_text");
    mMoneyText = TextChild(mSmallHealthBar, "money");
    mLossAnim = Child(mSmallHealthBar, "full_red");
    mGainAnim = Child(mSmallHealthBar, "tigger_green");
    // Shown and target amounts start equal, so the opening balance appears at once without a
    // tally.
    mShownMoney = mTargetMoney = mState.mMoney;
    WriteMoney();
    cFEWidget* drinks = Child(root, "drinks");
    int32_t slot = 0;
    if (drinks != nullptr)
        for (int32_t i = 0; cTextNode* node = drinks->GetChild(i); ++i) {
            auto* widget = dynamic_cast<cFEWidget*>(node);
            if (widget == nullptr || widget->GetType() == FE_TYPE_ANIM || slot >= cHudPlayerWorld::NUM_EFFECTS)
                continue;
            tDrink& drink = mDrinks[slot++];
            drink.mWidget = widget;
            drink.mName = TextChild(widget, "effect_name");
            drink.mBuffer[0] = '\0';
            SetText(drink.mName, "");
            // -1 marks the slot as empty. UpdateDrinks relies on it to play the enter animation
            // for the first effect that arrives.
            drink.mEffectId = -1;
            Show(widget, false);
        }
    for (; slot < cHudPlayerWorld::NUM_EFFECTS; ++slot) mDrinks[slot] = tDrink();
    if (mAltCubes) SetCubeTexture(ALT_CUBE_TEXTURE);

    // UpdatePips comes first because it refreshes mState, which UpdateLevel then reads.
    UpdatePips();
    UpdateLevel();
    ShowPipCount();
    mTallySoundState = 0;
    mTallySoundHeld = false;
    dbLog("[FE] hud_player: %d of %d pips\n", mDisplayedPips, mPipCount);
    return true;
}

void cFEIGHudPlayer::SetKnockOutMeter(int32_t value) { SetIndex(mKoMeter, Clamp100(value)); }

// The knock-out set-up: the bar stands in for the pips while the player is down.
void cFEIGHudPlayer::Reset() {
    // Cleared before the state is checked, so the flag is true after Reset only when the bar has
    // really been set up below.
    mKoShown = false;
    ReadState();
    if (!mState.mKnockedOut) {
        Show(mKoBar, false);
        return;
    }
    SetKnockOutMeter(mState.mKnockOutValue);
    Restart(mHealthPips, FE_STATE_DISABLE);
    // The enter animations are moved to their end, so a player who is already down gets the
    // finished layout and not the transition from pips to bar.
    if (cFEWidget* enter = Child(mHealthPips, "ko_bar_enter")) enter->SkipToEnd(FE_STATE_DISABLE);
    Show(mHealthPips, false);
    Restart(mKoBar, FE_STATE_FOCUS);
    if (cFEWidget* enter = Child(mKoBar, "ko_bar_enter")) enter->SkipToEnd(FE_STATE_FOCUS);
    SetState(mHeartbeat, FE_STATE_DISABLE);
    SetState(mHeartbeat, FE_STATE_FOCUS);
    mKoShown = true;
}

bool cFEIGHudPlayer::Update() {
    // UpdatePips must stay first: it reads the state even when it returns early, and UpdateLevel
    // and UpdateDrinks use that same reading without one of their own.
    UpdatePips();
    UpdateLevel();
    UpdateDrinks();
    // A finished tally stays marked as running until the tally_end event, so both flags are needed
    // to stop the counting.
    if (mTallyRunning && !mTallyFinished) TallyStep();
    return true;
}

// The trigger is sent only on the change from off to on, so calling this each frame does not send
// it again. The index is not checked here; callers must pass one within 0..MAX_PIPS-1.
void cFEIGHudPlayer::Flash(int32_t pip, bool on) {
    tPip& p = mPips[pip];
    if (on) {
        if (!p.mFlashing) SetState(p.mPip, FE_STATE_TRIGGER);
    } else {
        ClearState(p.mPip, FE_STATE_TRIGGER);
    }
    p.mFlashing = on;
}

void cFEIGHudPlayer::UpdatePips() {
    ReadState();
    // An unfinished step sequence does not hold up this function: it is marked idle and the pips
    // are worked out again. mGaining and mLosing stay as they are, so health_bar_expand events can
    // still continue the sequence. With no health and no knock-out, the pips are left as they
    // stand.
    if (!mIdle || mLastHealth < 0.0f || mAltCubes) {
        if (!mState.mKnockedOut && !(mState.mHealth > 0.0f)) return;
        mIdle = true;
        mLastHealth = 0.0f;
    }
    // With 3 pips the maximum is 300, so 250 health gives 250 / 300 * 3 = 2.5, rounded up to 3
    // pips.
    const float health = mState.mHealth;
    const float maxHealth = static_cast<float>(mPipCount) * 100.0f;
    // No blocks owned shows no pips rather than dividing by nothing.
    const int32_t pips =
        maxHealth > 0.0f ? static_cast<int32_t>(std::ceil(health / maxHealth * static_cast<float>(mPipCount))) : 0;
    if (pips == mDisplayedPips) {
        mLastHealth = health;
        for (int32_t i = 0; i < mPipCount; ++i) {
            Show(mPips[i].mPip, true);
            // Pips past the current count are hidden and stop flashing. At zero health this
            // applies to all of them.
            if (i >= pips || health <= 0.0f) {
                Show(mPips[i].mPip, false);
                Flash(i, false);
            }
            // The last pip flashes from 1 to 50 health. At 100 the remainder is 0, so a full
            // single pip does not start flashing. Health of 51 to 99 neither starts nor stops it:
            // a flash begun at 40 goes on at 70, until a second pip is gained or the health runs
            // out.
            const int32_t rest = static_cast<int32_t>(health) % 100;
            if (pips == 1 && i == 0 && rest >= 1 && rest <= 50) Flash(0, true);
        }
        return;
    }
    if (mDisplayedPips == 1 && pips > mDisplayedPips) Flash(0, false);
    mLastHealth = health;
    mIdle = false;
    mStepTarget = pips;
    // The step index starts at the old count, which is one past the last shown pip. Going from 1
    // to 3, GainStep handles pip 1 now and pip 2 on the next health_bar_expand event. Going from 3
    // to 1, LossStep handles pip 2 and then pip 1.
    mStepIndex = mDisplayedPips;
    if (mDisplayedPips < pips) {
        mGaining = true;
        GainStep();
    } else {
        mLosing = true;
        LossStep();
    }
    // The new count is stored at once, not when the steps end, so the next update does not start
    // the same sequence again.
    mDisplayedPips = pips;
}

void cFEIGHudPlayer::GainStep() {
    if (mStepIndex >= 0 && mStepIndex < MAX_PIPS) {
        cFEWidget* pip = mPips[mStepIndex].mPip;
        Show(pip, true);
        Flash(mStepIndex, false);
        Restart(pip, FE_STATE_INCREASE);
    }
    mStepIndex += 1;
    // The sequence ends in the call that starts the last pip, so a later health_bar_expand event
    // finds mGaining false and adds no further pip.
    if (mStepIndex >= mStepTarget) {
        mIdle = true;
        mGaining = false;
        mStepIndex = mStepTarget = 0;
    }
}

void cFEIGHudPlayer::LossStep() {
    // The decrement comes first because the index points one past the pip to remove. The end is
    // therefore noticed one call later than in GainStep, after the event for the last lost pip has
    // hidden it.
    mStepIndex -= 1;
    if (mStepIndex < mStepTarget || mStepIndex < 0) {
        mIdle = true;
        mLosing = false;
        mStepIndex = mStepTarget = 0;
        return;
    }
    // There is no widget for such an index. mLosing stays set, so the next event carries on
    // downwards.
    if (mStepIndex >= MAX_PIPS) return;
    Flash(mStepIndex, false);
    Restart(mPips[mStepIndex].mPip, FE_STATE_DECREASE);
    dbLog("[FE] hud_player: pip %d decreases\n", mStepIndex);
}

void cFEIGHudPlayer::UpdateLevel() {
    const int32_t level = mState.mLevel < 1 ? 1 : mState.mLevel;
    // The text is formatted only when the level changes, while the meter below is worked out on
    // each call.
    if (level != mLastLevel) {
        std::snprintf(mLevelBuffer, sizeof(mLevelBuffer), "%d", level);
        SetText(mLevelText, mLevelBuffer);
        mLastLevel = level;
    }
    float progress = 0.0f;
    if (level == MAX_LEVEL) {
        progress = 1.0f;
    } else if (level < MAX_LEVEL && mWorld != nullptr) {
        const int32_t low = mWorld->GetLevelPoints(level);
        const int32_t high = mWorld->GetLevelPoints(level + 1);
        // Progress is the share of the way between two thresholds: with 1000 and 3000, 1500 points
        // give 0.25 and meter index 25. Thresholds that do not rise leave progress at 0 and avoid
        // a division by zero.
        if (high > low) progress = static_cast<float>(mState.mPrestigePoints - low) / static_cast<float>(high - low);
    }
    int32_t index = static_cast<int32_t>(progress * 100.0f);
    // Points can lie outside the current level's thresholds, so the index is held to 0..100.
    SetIndex(mPPMeter, index > 100 ? 100 : (index < 0 ? 0 : index));
}

void cFEIGHudPlayer::UpdateDrinks() {
    for (int32_t i = 0; i < cHudPlayerWorld::NUM_EFFECTS; ++i) {
        tDrink& drink = mDrinks[i];
        const int32_t id = mState.mEffectIds[i];
        if (drink.mWidget == nullptr) continue;
        if (id < 0) {
            // An empty slot is cleared and hidden once; after that the test fails and the widget
            // is left alone.
            if (drink.mEffectId >= 0 || IsShown(drink.mWidget)) {
                ClearState(drink.mWidget, FE_STATE_TRIGGER);
                Show(drink.mWidget, false);
                drink.mEffectId = -1;
            }
            continue;
        }
        if (id != drink.mEffectId) {
            const char* name = mWorld != nullptr ? mWorld->GetEffectName(id) : "";
            std::snprintf(drink.mBuffer, sizeof(drink.mBuffer), "%s", name != nullptr ? name : "");
            SetText(drink.mName, drink.mBuffer);
            // The enter animation plays only when the slot was empty. One effect replacing another
            // changes just the name.
            if (drink.mEffectId < 0) {
                Restart(drink.mWidget, FE_STATE_ENTER);
                Show(drink.mWidget, true);
            }
            dbLog("[FE] hud_player: effect %d \"%s\" in slot %d, %d seconds left\n", id, drink.mBuffer, i,
                  static_cast<int32_t>(mState.mEffectSeconds[i]));
        }
        if (mState.mEffectSeconds[i] <= FLASH_SECONDS)
            SetState(drink.mWidget, FE_STATE_TRIGGER);
        else
            ClearState(drink.mWidget, FE_STATE_TRIGGER);
        // Stored last, because the tests above compare the new id with the one from the previous
        // update.
        drink.mEffectId = id;
    }
}

// mTallyGain must be decided before this call, since it picks both the animation and the sound.
// The matching stop sound is posted by TallyStep, or by a suspend.
void cFEIGHudPlayer::StartTally() {
    mTallyStart = mWorld != nullptr ? mWorld->GetNow() : 0.0f;
    Restart(mMoneyText, FE_STATE_INCREASE);
    if (mTallyGain) {
        Restart(mGainAnim, FE_STATE_TRIGGER);
        Post("MoneyAnimGainStart");
    } else {
        Restart(mLossAnim, FE_STATE_FULL);
        Post("MoneyAnimLossStart");
    }
}

void cFEIGHudPlayer::TallyStep() {
    // The clamps below land exactly on the target, so this equality is always reached once the
    // steps are large enough. Ending is left to the following call, so the final amount has
    // already been written.
    if (mShownMoney == mTargetMoney) {
        Restart(mMoneyText, FE_STATE_DECREASE);
        mTallyFinished = true;
        Post(mTallyGain ? "MoneyAnimGainStop" : "MoneyAnimLossStop");
        return;
    }
    const float now = mWorld != nullptr ? mWorld->GetNow() : 0.0f;
    float elapsed = now - mTallyStart;
    // A clock that reads earlier than the start, as after a restart of the clock, would give a
    // negative step. The start is moved to 0 and the elapsed time becomes the clock's own value.
    if (elapsed < 0.0f) {
        mTallyStart = 0.0f;
        elapsed = now;
    }
    // The elapsed time runs from the start of the tally, not from the last frame, and the step is
    // added to an amount that has already moved. The count therefore speeds up: a frame at 0.2
    // seconds moves it twice as far as one at 0.1.
    const int32_t step = static_cast<int32_t>(elapsed * TALLY_RATE);
    if (mTallyGain) {
        mShownMoney += step;
        if (mShownMoney > mTargetMoney) mShownMoney = mTargetMoney;
    } else {
        mShownMoney -= step;
        if (mShownMoney < mTargetMoney) mShownMoney = mTargetMoney;
    }
    WriteMoney();
}

void cFEIGHudPlayer::WriteMoney() {
    char grouped[32];
    FormatNumberWithSeparators(grouped, sizeof(grouped), mShownMoney, cFEStringTable::GetString(STRING_SEPARATOR));
    const char* text = cFEStringTable::GetString(STRING_MONEY);
    // The amount is already grouped text by now, so the format takes a string and the fallback is
    // "%s", unlike the number in WriteKills.
    FormatText(mMoneyBuffer, sizeof(mMoneyBuffer), text != nullptr ? text : "%s", {grouped});
    SetText(mMoneyText, mMoneyBuffer);
}

// Uses the kill count in mState, so call ReadState first to show a new total.
void cFEIGHudPlayer::WriteKills() {
    const char* text = cFEStringTable::GetString(STRING_KILLS);
    FormatText(mKillBuffer, sizeof(mKillBuffer), text != nullptr ? text : "%d", {mState.mKills});
    SetText(mKilledText, mKillBuffer);
}

void cFEIGHudPlayer::ShowPipCount() {
    // Shows every owned pip, filled or not. UpdatePips then hides the ones above the current
    // health, so it has to run after this for the display to be right.
    for (int32_t i = 0; i < MAX_PIPS; ++i) Show(mPips[i].mPip, i < mPipCount);
}

void cFEIGHudPlayer::SetCubeTexture(const char* name) {
    for (tPip& pip : mPips) {
        if (pip.mFull == nullptr || pip.mFull->GetType() != FE_TYPE_BITMAP) continue;
        int32_t texture = FindFETexture(name);
        static_cast<cFEBitmap*>(pip.mFull)->SetTexture(texture);
        // Each pass looks the texture up and releases it again, so the two calls stay balanced for
        // each pip.
        ReleaseFETexture(&texture);
    }
}

void cFEIGHudPlayer::UpdateKnockOut() {
    ReadState();
    if (mState.mKnockedOut) {
        // The bar is brought in here only in a connected network game, while Reset sets it up for
        // any knocked-out player. mKoShown keeps repeated events from restarting the animations.
        if (mWorld != nullptr && mWorld->IsNetworkGameConnected() && !mKoShown) {
            SetKnockOutMeter(mState.mKnockOutValue);
            Restart(mHealthPips, FE_STATE_DISABLE);
            Restart(mKoBar, FE_STATE_FOCUS);
            SetState(mHeartbeat, FE_STATE_DISABLE);
            SetState(mHeartbeat, FE_STATE_FOCUS);
            mKoShown = true;
        }
    } else if (mKoShown) {
        // Only states change here. Visibility follows from the lifeshow, lifehide, KOshow and
        // KOhide events in HandleEvent.
        Restart(mHealthPips, FE_STATE_FOCUS);
        Restart(mKoBar, FE_STATE_DISABLE);
        mKoShown = false;
    }
}

bool cFEIGHudPlayer::HandleEvent(const tFEEventRecord& event, uint32_t) {
    switch (event.mNameHash) {
        case EV_HEALTH_BAR_EXPAND:
            if (mGaining) {
                GainStep();
            } else if (mLosing) {
                // The pip whose decrease was started by the previous LossStep is hidden before the
                // index moves on to the next one.
                if (mStepIndex >= 0 && mStepIndex < MAX_PIPS) Show(mPips[mStepIndex].mPip, false);
                LossStep();
            }
            return true;
        case EV_START_TALLY:
            // A second start during a tally is ignored, so the start time and the sound are not
            // reset.
            if (!mTallyRunning) {
                mTallyRunning = true;
                StartTally();
            }
            return true;
        case EV_TALLY_END:
            ClearState(mGainAnim, FE_STATE_TRIGGER);
            ClearState(mLossAnim, FE_STATE_FULL);
            mTallyFinished = false;
            mTallyRunning = false;
            return true;
        case EV_SUSPENDED:
            // Only the first suspend counts. It records which sound was playing, 1 for gain and 2
            // for loss, so that a resume can start the same one again.
            if (!mTallySoundHeld) {
                if (!mTallyRunning || mTallyFinished) {
                    mTallySoundState = 0;
                } else if (mTallyGain) {
                    mTallySoundState = 1;
                    Post("MoneyAnimGainStop");
                } else {
                    mTallySoundState = 2;
                    Post("MoneyAnimLossStop");
                }
                mTallySoundHeld = true;
            }
            return true;
        case EV_RESUMED:
            if (mTallySoundHeld) {
                // The sound comes back only if the tally is still unfinished; otherwise nothing
                // would post its stop.
                if (mTallyRunning && !mTallyFinished) {
                    if (mTallySoundState == 1) Post("MoneyAnimGainStart");
                    if (mTallySoundState == 2) Post("MoneyAnimLossStart");
                }
                mTallySoundState = 0;
                mTallySoundHeld = false;
            }
            return true;
        case EV_LIFE_SHOW: Show(mHealthPips, true); return true;
        case EV_LIFE_HIDE: Show(mHealthPips, false); return true;
        case EV_KO_SHOW: Show(mKoBar, true); return true;
        case EV_KO_HIDE: Show(mKoBar, false); return true;
        default: return false;
    }
}

void cFEIGHudPlayer::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr) return;
    switch (event->mId) {
        case AV_ZOMBIE_KILLED:
            ReadState();
            WriteKills();
            // The blisters are used in turn, so kills in quick succession trigger different
            // widgets before the first is used again.
            SetState(mBlisters[mBlisterIndex], FE_STATE_TRIGGER);
            mBlisterIndex = (mBlisterIndex + 1) % NUM_BLISTERS;
            break;
        case AV_ALT_OUTFIT_ON:
            ClearState(mHealthPips, FE_STATE_TRIGGER);
            SetCubeTexture(ALT_CUBE_TEXTURE);
            // Besides recording the texture, this flag makes UpdatePips take its reset path on
            // each call.
            mAltCubes = true;
            break;
        case AV_ARMOUR_HINT: SetState(mHealthPips, FE_STATE_TRIGGER); break;
        case AV_ALT_OUTFIT_OFF:
            ClearState(mHealthPips, FE_STATE_TRIGGER);
            SetCubeTexture(CUBE_TEXTURE);
            mAltCubes = false;
            break;
        case AV_MONEY_CHANGED:
            ReadState();
            mTargetMoney = mState.mMoney;
            // A gain counts up once the pick-up animation says so; a loss runs at once. The tracker posts
            // the amount alone, so a positive amount is the gain.
            if (ValueOf(*event, 1) != 0 || ValueOf(*event, 0) > 0) {
                mTallyGain = true;
            } else {
                mTallyGain = false;
                // A loss during a running tally only moves the target. If the count is on its way
                // from 500 to 300 and the balance drops to 200, it carries on to 200 without a new
                // start.
                if (!mTallyRunning) {
                    mTallyRunning = true;
                    StartTally();
                }
            }
            break;
        case AV_NOTICE:
            // Only the notice with this string id is treated as a change of stats; it falls
            // through to the same refresh.
            if (ValueOf(*event, 0) != STRING_MORE_HEALTH) break;
            [[fallthrough]];
        case AV_STATS_CHANGED:
            ReadState();
            // The count must be updated before the two calls below, which both take their number
            // of pips from it.
            mPipCount =
                mState.mHealthBlocks > MAX_PIPS ? MAX_PIPS : (mState.mHealthBlocks < 0 ? 0 : mState.mHealthBlocks);
            ShowPipCount();
            UpdatePips();
            break;
        case AV_LEVEL_READY:
        case AV_PLAYER_DOWNED:
        case AV_DOWN_ENDED:
        // These events only prompt a check. UpdateKnockOut reads the state again and decides from
        // that, whichever event came.
        case AV_REVIVED_ALONE: UpdateKnockOut(); break;
        case AV_KNOCK_OUT_VALUE: {
            const int32_t value = ValueOf(*event, 0);
            ReadState();
            // The meter takes the event's value, not the one in the state. Values above 100 are
            // dropped, while negative ones are raised to 0 by SetKnockOutMeter.
            if (value <= 100 && mState.mKnockedOut && mKoShown) SetKnockOutMeter(value);
            break;
        }
        default: break;
    }
}
