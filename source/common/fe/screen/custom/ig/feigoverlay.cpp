// The in-game overlay: its Enter, its pending transition carried out once a frame, the HUD's auto-hide and
// reveal, the area banner, the day/night text, and the named and audio-visual events that drive them.
#include "source/common/fe/screen/custom/ig/feigoverlay.h"

#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/fesubscreenmanager.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/feinputowner.h"
#include "source/common/fe/feservices.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"

namespace {

constexpr uint32_t STATE_NORMAL_AND_ENTER = FE_STATE_NORMAL | FE_STATE_ENTER;  // 0x101
constexpr int32_t CONTROLLER_STATE_GAMEPLAY = 1;
constexpr int32_t CONTROLLER_STATE_FRONT_END = 4;
// SendNamed puts this kind into the suspend and resume records. HandleEvent in this class ignores
// kinds other than KIND_NAMED, so these two notices are not treated there as ordinary named
// events.
constexpr int32_t KIND_SUSPEND_EVENT = 7;
constexpr int32_t STRING_DAY = 3128;
constexpr int32_t STRING_MORNING = 3129;
constexpr int32_t STRING_EVENING = 3130;
constexpr int32_t STRING_MEDICINE = 12980;
constexpr int32_t HUD_KIND_TWO_LINES = 4;
constexpr int32_t HUD_KIND_COMBO_CARD = 5;
constexpr int32_t TUTORIAL_NONE_REFUSED_CARDS = 14;
constexpr int32_t TUTORIAL_COMBO_CARD = 2;
constexpr int32_t TUTORIAL_COMBO_ROOM_KEY = 13;
constexpr int32_t TUTORIAL_AV_119 = 27;
// Still counts as early: RunComboCard compares with <=, so a player owning exactly 8 cards is
// offered the tutorial and one owning 9 is not.
constexpr int32_t FIRST_CARDS = 8;
// AV event 23 raises no banner while the player is in this area.
constexpr int32_t NO_BANNER_AREA = 1;

// The named events the overlay answers, by hash.
constexpr uint32_t EV_CASE_FILES = HashName("CaseFiles");
constexpr uint32_t EV_MISSION_DIALOG = HashName("MissionDialog");
constexpr uint32_t EV_END_OF_LOCATION = HashName("EndOfLocationNameDisplay");
constexpr uint32_t EV_HIDE_HUD = HashName("FEHideHud");
constexpr uint32_t EV_SHOW_HUD = HashName("FEShowHud");
constexpr uint32_t EV_SHOW_PLACEHOLDER = HashName("FEShowPlaceholder");
constexpr uint32_t EV_HIDE_PLACEHOLDER = HashName("FEHidePlaceholder");
constexpr uint32_t EV_SHOW_PAUSE = HashName("ShowPauseMenu");
constexpr uint32_t EV_START_TALLY = HashName("start_tally");
constexpr uint32_t EV_CONTROLLER_DISCONNECTED = HashName("ControllerDisconnected");
constexpr uint32_t EV_CREDITS = HashName("Credits");
constexpr uint32_t EV_FAKE_CREDITS = HashName("FakeCredits");
constexpr uint32_t EV_DAY_NIGHT = HashName("DayNightTransition");
constexpr uint32_t EV_DONE_DAY_NIGHT = HashName("done_day_night");
constexpr uint32_t EV_MICRO_GAME_HUD = HashName("MicroGameHUD");
constexpr uint32_t EV_SHOW_MISSION_HUD = HashName("ShowMissionHud");
constexpr uint32_t EV_COMMIT_MAP = HashName("CommitMapScreen");
// These three are not event names. They arrive as the value of a MissionDialog event, which is why
// HandleEvent casts mValue to an unsigned hash before comparing.
constexpr uint32_t PARAM_HIDE_ZOMBIES = HashName("HIDE_ZOMBIES");
constexpr uint32_t PARAM_SHOW_ZOMBIES = HashName("SHOW_ZOMBIES");
constexpr uint32_t PARAM_SHOW_QUELLIX = HashName("ShowQuellix");
constexpr uint32_t CINEMATIC_EVENTS[] = {HashName("CinematicDialogStart"),    HashName("CinematicDialogEnd"),
                                         HashName("CinematicTitleCardStart"), HashName("CinematicTitleCardEnd"),
                                         HashName("CinematicSkipRequest"),    HashName("CinematicSkipWait")};

// A null parent gives null instead of a crash, so lookups can be chained: when a container is
// absent from the layout, everything searched for inside it is simply null as well. The code that
// uses these pointers therefore has to accept null.
cFEWidget* Find(cFEWidget* parent, const char* name) {
    return parent != nullptr ? parent->FindChild(HashName(name)) : nullptr;
}

// The type check is what makes the cast valid. A widget of a type other than these two is left
// alone, even if the layout gave it the expected name.
void SetText(cFEWidget* widget, const char* text) {
    if (widget != nullptr && (widget->GetType() == FE_TYPE_TEXT || widget->GetType() == FE_TYPE_EBM_TEXT))
        static_cast<cFEText*>(widget)->SetText(text);
}

}  // namespace

// Undoes what AttachScreen and Enter set up: the audio enter event, the AV listener and the
// active-screen flag. The listener must go here because Exit does not remove it, and the world
// would otherwise keep a pointer to a destroyed object.
cFEIGOverlay::~cFEIGOverlay() {
    cFEIGOverlayWorld* world = World();
    if (world == nullptr) return;
    world->PostAudioEvent("CelPhoneRingStop");
    world->PostAudioEvent("InGameHudExit");
    if (mListening) world->RemoveAVListener(this);
    mListening = false;
    world->SetHudScreenActive(false);
    world->NotifyHudGone();
    // The id is cleared only while it is still this overlay's. If another screen has already put
    // its own id there, that one must survive the overlay's destruction.
    if (cFEManager::GetCurrentScreenId() == SCREEN_ID) cFEManager::SetCurrentScreenId(cFEManager::NO_SCREEN);
}

void cFEIGOverlay::AttachScreen(cFEScreen* screen) {
    cFECustomScreen::AttachScreen(screen);
    // The game's world is kept from here on: the overlay may outlive the scene that installed it.
    if (mWorld == nullptr) mWorld = sDefaultWorld;
    // Paired with the InGameHudExit event posted by the destructor. The world pointer is filled in
    // before this, so the first attach can post it too.
    if (cFEIGOverlayWorld* world = World()) world->PostAudioEvent("InGameHudEnter");
}

void cFEIGOverlay::SetShown(cFEWidget* widget, bool shown) {
    if (widget != nullptr) widget->SetFlag(cFEWidget::VISIBLE, shown);
}

// Clearing before setting makes the state go from off to on even when the widget already had it,
// so a fade or trigger asked for twice in a row starts over.
void cFEIGOverlay::Restart(cFEWidget* widget, uint32_t state) {
    if (widget == nullptr) return;
    widget->ClearState(state);
    widget->SetState(state);
}

// A HUD screen nested in the layout is attached with the tree; it is entered with the overlay.
void cFEIGOverlay::EnterNested(cFEWidget* widget) {
    // The type is tested before the cast, so a placeholder of some other widget type is skipped. A
    // nested screen is entered without parameters, and its result is not looked at.
    if (widget == nullptr || widget->GetType() != FE_TYPE_SCREEN) return;
    if (cFECustomScreen* custom = static_cast<cFEScreen*>(widget)->GetCustomScreen()) custom->Enter(nullptr);
}

// Looks up each widget once and puts it in its starting state. Parents are found before the
// children searched for inside them: mWeapons before its two fades, mBanner before its text,
// mDayNight before its lines. Enter calls this before EnterNested, which needs the pointers found
// here.
void cFEIGOverlay::BindWidgets() {
    cFEWidget* root = mScreen;
    mMain = Find(root, "Main");
    mHealthBar = Find(root, "w_healthbar");
    mWeapons = Find(root, "weapons");
    mFadeIn = Find(mWeapons, "fadein");
    mFadeOut = Find(mWeapons, "fadeout");
    mHudPlayer = Find(root, "c_hud_player");
    mHudInventory = Find(root, "c_hud_inventory");
    mHudMissions = Find(root, "c_hud_missions");
    mHudNpc = Find(root, "c_hud_npc");
    mHudOverlays = Find(root, "c_hud_overlays");
    mHudCinematic = Find(root, "c_hud_cinematic");
    // The message HUD is the screen the layout reads into its place, made by the factory by its row.
    mHudMessages = Find(Find(root, "c_hud_messages"), "hud_messages");
    mHudPlayerScreen = Find(mHudPlayer, "hud_player");
    mHudInventoryScreen = Find(mHudInventory, "hud_inventory");
    mHudOverlaysScreen = Find(mHudOverlays, "hud_overlays");
    mScreenFadeScreen = Find(Find(root, "c_screen_fade"), "ScreenFade");
    mPlaceholder = Find(root, "w_cine_placeholder");
    mScreenFade = Find(root, "c_screen_fade");
    mMicrogame = Find(root, "c_hud_microgame");
    mBanner = Find(Find(root, "c_hud_worldlocation"), "location");
    mBannerText = Find(mBanner, "LocationName");
    mKills = Find(mHudPlayer, "w_kills");
    mBossBattle = Find(root, "hud_boss_battle");
    mDayNight = Find(root, "w_day_night");
    mDayNightText = Find(mDayNight, "w_text");
    mDayNightText2 = Find(mDayNight, "w_text2");
    if (mHealthBar != nullptr) mHealthBar->SetState(FE_STATE_ENTER);
    if (mFadeIn != nullptr) mFadeIn->SetState(FE_STATE_ENTER);
    SetShown(mPlaceholder, false);
    SetShown(mMicrogame, false);
    // The banner starts hidden and in its normal state with the enter state cleared, so that the
    // later ShowBanner begins its entrance from a known point.
    if (mBanner != nullptr) {
        SetShown(mBanner, false);
        mBanner->ClearState(STATE_NORMAL_AND_ENTER);
        mBanner->SetState(FE_STATE_NORMAL);
    }
    if (mKills != nullptr) mKills->SetState(FE_STATE_ENTER);
    // The text buffers are members, so day and time text formatted earlier is put back into the
    // newly found widgets.
    SetText(mDayNightText, mDayText);
    SetText(mDayNightText2, mTimeText);
}

// Takes over as the current screen and resets the state used each frame. It fails, changing
// nothing, without a world or an attached screen. The order matters: widgets are bound before they
// are entered or shown, and mLeaving is cleared before the parameters are read, since OnAVEvent
// drops events while it is set.
bool cFEIGOverlay::Enter(const tFENavParams* params) {
    cFEIGOverlayWorld* world = World();
    if (world == nullptr || mScreen == nullptr) {
        dbLog("[FE] IGOverlay entered without the game\n");
        return false;
    }
    cFEManager::SetCurrentScreenId(SCREEN_ID);
    cFEInputOwner::SetMenuOpen(false);
    mEnterTime = world->GetSceneTime();
    // The overlay can be entered again without being destroyed, as Exit leaves the listener in
    // place. The flag keeps it from being registered twice.
    if (!mListening) world->AddAVListener(this);
    mListening = true;
    BindWidgets();
    EnterNested(mHudMessages);
    EnterNested(mHudPlayerScreen);
    EnterNested(mHudInventoryScreen);
    EnterNested(mHudOverlaysScreen);
    EnterNested(mScreenFadeScreen);
    world->ResetTutorialDisplay();
    world->ClearHudQueuePause();
    SetShown(mHudPlayer, world->IsHudShown());
    SetShown(mHudInventory, world->IsHudShown());
    mBossRefreshPending = mWeaponLock = mAutoHidden = mHealthBarHidden = mWeaponsHidden = false;
    mLastActivityTime = mEnterTime;
    // With this marker the weapons are faded out at once, and RevealHud will not fade them back in
    // while mNoWeaponFade is set.
    mNoWeaponFade = world->HasMarker(cFEIGOverlayWorld::eMarker::KEEPS_WEAPONS);
    if (mNoWeaponFade && !mWeaponsHidden) FadeWeaponsOut();
    mLeaving = mLocationQueued = mForceReveal = false;
    // Parameters count only when mA is 1. The first three requests are just remembered here and
    // carried out by Reset; the client-booted one waits for the next Update. Any other mB is taken
    // as an AV event id and dispatched with the value 0.
    if (params != nullptr && params->mA == 1) {
        switch (params->mB) {
            case ENTER_TUTORIALS: mPendingTutorials = true; break;
            case ENTER_PAUSE: mPendingPause = true; break;
            case ENTER_SYNC_DIALOG: mPendingSyncDialog = true; break;
            case ENTER_CLIENT_BOOTED:
                world->SuspendViewports("ClientBootedPause");
                mAutosavePending = true;
                break;
            default: world->DispatchAVEvent(params->mB, 0); break;
        }
    }
    // The HUD was already hidden by the queue when the overlay came up, so the same steps are
    // taken as for AV event 74: hide the four parts and show the pending layer.
    if (world->IsHudHiddenByQueue()) {
        ShowFour(false);
        cFESynchronizer::ShowPendingLayer();
    }
    // Entering starts with no transition waiting. This comes before the FEHideHud event below,
    // because answering that event may store a transition that has to last until the next Update.
    mPendingTransition = PENDING_NONE;
    if (world->IsExclusiveCinematicPlaying()) SendNamed(mScreen, tFEEventRecord::KIND_NAMED, "FEHideHud", 0);
    if (mBossBattle != nullptr && world->IsBattleActive() && mBossBattle->GetType() == FE_TYPE_SUB_SCREEN_MANAGER)
        static_cast<cFESubScreenManager*>(mBossBattle)->GoTo(HashName("BossBattle"), nullptr);
    world->SetHudScreenActive(true);
    if (world->HasUnshownHudMessage()) world->PostAVEvent(128);
    return true;
}

// Carries out the requests that Enter stored from its parameters. Each flag is cleared before its
// action, so a further Reset does not open the same screen again.
void cFEIGOverlay::Reset() {
    if (mPendingPause) {
        mPendingPause = false;
        OpenPauseMenu();
    }
    if (mPendingSyncDialog) {
        mPendingSyncDialog = false;
        cFESynchronizer::ShowRemoteWaitDialog();
    }
    if (mPendingTutorials) {
        mPendingTutorials = false;
        Navigate("Tutorials", 1, World()->GetCurrentTutorial());
    }
}

// Every screen the overlay hands over to takes the pads until the game is back under the overlay; a
// refused navigation (logged by the request) leaves them with the game.
void cFEIGOverlay::Navigate(const char* target, const tFENavParams* params) {
    // Asking first and testing IsRequestPending afterwards is how a refusal is noticed. mLeaving
    // then silences Update and OnAVEvent, so the overlay starts nothing else while it is being
    // replaced; Enter clears it again.
    if (mScreen != nullptr) mScreen->RequestNavigation(HashName(target), params);
    mLeaving = true;
    if (mScreen != nullptr && mScreen->IsRequestPending()) cFEInputOwner::SetMenuOpen(true);
}

void cFEIGOverlay::Navigate(const char* target, int32_t a, int32_t b) {
    tFENavParams params;
    params.mA = a;
    params.mB = b;
    Navigate(target, &params);
}

void cFEIGOverlay::OpenPauseMenu() {
    // The table is told before the pause screen is requested.
    if (World()->HasMarker(cFEIGOverlayWorld::eMarker::AT_POKER_TABLE)) World()->SetPokerPause();
    Navigate("IGPause", 1, 6);
}

// Only an empty slot or a waiting location banner may be replaced, because the banner can be shown
// later while another transition would be lost. With PENDING_MEDICINE waiting, for example, the
// pause is logged and dropped and nothing is broadcast.
void cFEIGOverlay::RequestPause() {
    if (mPendingTransition != PENDING_NONE && mPendingTransition != PENDING_LOCATION) {
        dbLog("TRY to stomp over %d with Pause game state. Very bad!!!!\n", mPendingTransition);
        return;
    }
    mPendingTransition = PENDING_PAUSE;
    World()->BroadcastPause(false);
}

// Sends a named record straight to one widget's handler. Both a missing widget and a widget
// without a handler are accepted silently, so callers need not check.
void cFEIGOverlay::SendNamed(cFEWidget* target, int32_t kind, const char* name, int32_t value) {
    if (target == nullptr) return;
    cFEEventHandler* node = target->GetEventHandler();
    if (node == nullptr) return;
    node->HandleEvent({kind, HashName(name), value, 0}, 0);
}

// The flag makes this a one-time notice. Update calls it on each frame of loading or of a
// cinematic, but the player HUD hears of it only on the first. When the nested screen was not
// found, the widget that should contain it is told instead.
void cFEIGOverlay::ScreenSuspended() {
    if (mSuspended) return;
    mSuspended = true;
    SendNamed(mHudPlayerScreen != nullptr ? mHudPlayerScreen : mHudPlayer, KIND_SUSPEND_EVENT, "ScreenSuspended", 0);
}

void cFEIGOverlay::ScreenResumed() {
    if (!mSuspended) return;
    SendNamed(mHudPlayerScreen != nullptr ? mHudPlayerScreen : mHudPlayer, KIND_SUSPEND_EVENT, "ScreenResumed", 0);
    mSuspended = false;
}

void cFEIGOverlay::FadeWeaponsOut() {
    Restart(mFadeOut, FE_STATE_EXIT);
    mWeaponsHidden = true;
}

// The exit state is taken off the fade-out widget first, so that the two opposite fades are not
// both in force on the weapons.
void cFEIGOverlay::FadeWeaponsIn() {
    if (mFadeOut != nullptr) mFadeOut->ClearState(FE_STATE_EXIT);
    Restart(mFadeIn, FE_STATE_ENTER);
    mWeaponsHidden = false;
}

// Also records the choice in the world, and that flag is what AutoHide, RevealHud and the weapon
// events consult. ShowFour hides parts without touching it, so a HUD hidden by the queue still
// counts as wanted.
void cFEIGOverlay::ShowHudParts(bool shown) {
    SetShown(mMain, shown);
    SetShown(mHudPlayer, shown);
    SetShown(mHudInventory, shown);
    World()->SetHudShown(shown);
}

void cFEIGOverlay::ShowFour(bool shown) {
    SetShown(mHudPlayer, shown);
    SetShown(mHudInventory, shown);
    SetShown(mHudMissions, shown);
    SetShown(mBanner, shown);
}

// Sets the text and starts the entrance but does not make the banner visible. Callers do that
// afterwards, since RunPending must keep it hidden while the queue hides the HUD.
void cFEIGOverlay::ShowBanner(int32_t stringId) {
    SetText(mBannerText, World()->GetString(stringId));
    if (mBanner != nullptr) {
        mBanner->ClearState(STATE_NORMAL_AND_ENTER);
        mBanner->SetState(FE_STATE_ENTER);
    }
    mLocationShowing = true;
}

void cFEIGOverlay::HideBanner() {
    if (mBanner != nullptr) {
        mBanner->ClearState(STATE_NORMAL_AND_ENTER);
        mBanner->SetState(FE_STATE_NORMAL);
    }
    SetShown(mBanner, false);
    mLocationShowing = false;
}

// A banner cut short waits to be shown again once the way is clear, for whatever area the player is in.
void cFEIGOverlay::InterruptBanner() {
    mLocationShowing = false;
    mLocationQueued = true;
    // RunPending skips an area equal to the last one shown. After a banner for area 5 the stored
    // value is 5, so the same area would be refused; with 0 here, 5 differs again and the banner
    // returns.
    sLastLocationShown = 0;
}

// Brings back what AutoHide took away and restarts the idle timer. The timer restarts even when
// nothing was hidden, so repeated activity keeps postponing the next hide.
void cFEIGOverlay::RevealHud() {
    cFEIGOverlayWorld* world = World();
    if (world->IsHudShown() && mAutoHidden) {
        if (mHealthBarHidden) {
            if (mHealthBar != nullptr) mHealthBar->SetState(FE_STATE_ENTER);
            mHealthBarHidden = false;
        }
        // Weapons stay hidden while an event holds the lock or the marker read in Enter forbids
        // the fade. mAutoHidden is still cleared below, so the idle countdown runs again for the
        // rest of the HUD.
        if (mWeaponsHidden && !mWeaponLock && !mNoWeaponFade) FadeWeaponsIn();
        mAutoHidden = false;
    }
    mLastActivityTime = world->GetSceneTime();
}

// Runs once a frame near the end of Update. It has work only while the HUD is shown and not yet
// auto-hidden, or while AV event 97 forces a reveal. After hiding it stays idle through
// mAutoHidden until RevealHud clears that.
void cFEIGOverlay::AutoHide() {
    cFEIGOverlayWorld* world = World();
    const bool active = mForceReveal || (world->IsHudShown() && !mAutoHidden && !world->IsHudHiddenByQueue());
    if (!active) return;
    // A weapon that is out fades the weapon display immediately, without waiting for the idle
    // time.
    if (world->HasMarker(cFEIGOverlayWorld::eMarker::WEAPON_OUT) && !mWeaponsHidden) FadeWeaponsOut();
    // The comparison is inclusive: at exactly AUTO_HIDE_SECONDS of inactivity the HUD is still up,
    // and it goes on the first frame past that.
    if (world->GetSceneTime() - mLastActivityTime <= AUTO_HIDE_SECONDS) return;
    mAutoHidden = true;
    if (!mWeaponsHidden && !world->IsMissionSpecialState() &&
        !world->HasMarker(cFEIGOverlayWorld::eMarker::ITEM_KEEPS_WEAPONS))
        FadeWeaponsOut();
    if (!mHealthBarHidden && !world->HasMarker(cFEIGOverlayWorld::eMarker::KEEP_HEALTH_BAR)) {
        if (mHealthBar != nullptr) mHealthBar->SetState(FE_STATE_EXIT);
        mHealthBarHidden = true;
        // A forced reveal ends when the health bar hides. Event 97 may have made the player HUD
        // visible although the world had it off, so its visibility is set back to the world's flag
        // here.
        mForceReveal = false;
        SetShown(mHudPlayer, world->IsHudShown());
        SetShown(mKills, true);
    }
}

// Takes the negotiation notices out of the shared queue and shows them as small notices. The queue
// is copied and emptied first, because messages meant for others are posted back to it and would
// otherwise be met again in the same pass. They go back in their original order.
void cFEIGOverlay::TakeNotices() {
    const int32_t count = cFEManager::GetMessageCount();
    if (count == 0) return;
    cFEManager::tMessage kept[cFEManager::MESSAGE_QUEUE_CAPACITY];
    int32_t keptCount = 0;
    for (int32_t i = 0; i < count && i < cFEManager::MESSAGE_QUEUE_CAPACITY; ++i)
        kept[keptCount++] = cFEManager::GetMessage(i);
    cFEManager::ClearMessages();
    for (int32_t i = 0; i < keptCount; ++i) {
        // The offset from the first notice also picks the string: NEGOTIATION_NOTICE_FIRST + 2
        // gives 2 and so shows NOTICE_STRING_FIRST + 2. An offset below 0 or at
        // NUM_NEGOTIATION_NOTICES or above belongs to someone else.
        const int32_t notice = kept[i].mNotice - NEGOTIATION_NOTICE_FIRST;
        if (kept[i].mKind == cFEManager::MESSAGE_KIND_NOTICE && notice >= 0 && notice < NUM_NEGOTIATION_NOTICES)
            World()->DispatchAVEvent(AV_SMALL_NOTICE, NOTICE_STRING_FIRST + notice);
        else
            cFEManager::PostMessage(kept[i].mKind, kept[i].mNotice);
    }
}

// Each early return holds back everything after it. Autosave comes first, then loading or a
// cinematic, then the day/night text, and only then the pending transition, which therefore keeps
// waiting while one of the others is in progress. The result is false when the overlay is leaving
// or a transition stopped the frame.
bool cFEIGOverlay::Update() {
    if (mLeaving) return false;
    cFEIGOverlayWorld* world = World();
    if (world == nullptr) return true;
    TakeNotices();
    if (mAutosavePending) {
        // Cleared before navigating, so the save screen is requested once for each client-booted
        // entry.
        mAutosavePending = false;
        cFEScreenManagerBase* manager = cFEScreenManagerBase::Instance();
        if (manager != nullptr) manager->DeferViewportResume("cFEIGAutoSave");
        world->SetControllerState(CONTROLLER_STATE_FRONT_END);
        Navigate("GameSelect", 1, 13);
        return false;
    }
    SetShown(mScreen, !world->IsBlackUnderlayVisible());
    const bool cinematic = world->IsExclusiveCinematicPlaying();
    if (world->IsLoadingActive() || cinematic) {
        ScreenSuspended();
        // Only an empty slot is filled, so a transition already waiting survives the load or
        // cinematic. With the location stored, a queued area banner is looked at again on the
        // first ordinary frame.
        if (mPendingTransition == PENDING_NONE) mPendingTransition = PENDING_LOCATION;
        if (cinematic) {
            // During a cinematic the fade and the cinematic HUD are stepped from here. Without a
            // manager the step is 0, so they are still updated but no time passes for them.
            const float step = cFEManager::Instance() != nullptr ? cFEManager::Instance()->GetTimeStep() : 0.0f;
            if (mScreenFade != nullptr) mScreenFade->Update(step);
            if (mHudCinematic != nullptr) mHudCinematic->Update(step);
        }
        return true;
    }
    // While the day/night text is up only its widget is advanced. This lasts until the
    // done_day_night event clears the flag; a new day/night request in the meantime stays pending
    // and is shown after that.
    if (mDayNightShowing) {
        if (mDayNight != nullptr)
            mDayNight->Update(cFEManager::Instance() != nullptr ? cFEManager::Instance()->GetTimeStep() : 0.0f);
        return true;
    }
    if (mDayNightPending) {
        const char* day = world->GetString(STRING_DAY);
        FormatText(mDayText, sizeof(mDayText), day != nullptr ? day : "", {world->GetCalendarDay()});
        const char* time = world->GetString(world->IsAM() ? STRING_MORNING : STRING_EVENING);
        // The hour is always given as 7 with 0 minutes; only the choice between the morning and
        // evening string depends on the world's clock.
        FormatText(mTimeText, sizeof(mTimeText), time != nullptr ? time : "", {7, 0});
        SetText(mDayNightText, mDayText);
        SetText(mDayNightText2, mTimeText);
        Restart(mDayNight, FE_STATE_TRIGGER);
        mDayNightPending = false;
        mDayNightShowing = true;
    }
    ScreenResumed();
    // The slot is emptied before the transition runs, so that RunPending can put the same value
    // back to try again next frame. Clearing it afterwards would wipe out such a retry.
    const int32_t pending = mPendingTransition;
    mPendingTransition = PENDING_NONE;
    // A pause needs no navigation here, as RequestPause has already broadcast it. The slot is used
    // up and the rest of this frame is skipped.
    if (pending == PENDING_PAUSE) return true;
    if (pending == PENDING_STOP) return false;
    if (!RunPending(pending)) return false;
    AutoHide();
    // AV event 64 only raises the flag; the sub-screen change is made here, once the frame's
    // transition has let the update continue.
    if (mBossBattle != nullptr && mBossRefreshPending) {
        if (mBossBattle->GetType() == FE_TYPE_SUB_SCREEN_MANAGER)
            static_cast<cFESubScreenManager*>(mBossBattle)->GoTo(HashName("BossBattle"), nullptr);
        mBossRefreshPending = false;
    }
    // Tested on each frame that gets this far, so the missions HUD is hidden again even if an
    // event has just shown it.
    if (mHudMissions != nullptr && world->HasMarker(cFEIGOverlayWorld::eMarker::HIDE_MISSIONS))
        SetShown(mHudMissions, false);
    return true;
}

// The pending transition t taken this frame; false when the update stops here.
bool cFEIGOverlay::RunPending(int32_t pending) {
    cFEIGOverlayWorld* world = World();
    const bool soak = Soak();
    switch (pending) {
        case PENDING_CASE_FILES:
            // Both conditions drop the popup for good rather than postponing it, since the slot
            // was already cleared.
            if (world->IsSettingOn(cFEIGOverlayWorld::eSetting::DISABLE_CASEFILES_POPUP) || soak) return true;
            world->SuspendViewports("CaseFile");
            world->SetControllerState(CONTROLLER_STATE_FRONT_END);
            Navigate("CaseFilesHud", nullptr);
            return false;
        case PENDING_LOCATION:
            // The banner waits by storing itself again for as long as a cinematic plays or a HUD
            // message is up. AV event 130 ends the message, and the next frame goes on to the area
            // check.
            if (world->IsExclusiveCinematicPlaying() || mMessageShowing) {
                mPendingTransition = PENDING_LOCATION;
                return true;
            }
            if (mLocationQueued && !mLocationShowing && !mHudSuppressed) {
                const int32_t area = world->GetPlayerArea();
                if (area != sLastLocationShown) {
                    ShowBanner(world->GetAreaBannerString(area));
                    mLocationQueued = false;
                    sLastLocationShown = area;
                    // The area is marked as shown even when the queue keeps the banner invisible,
                    // so visibility is decided separately here.
                    SetShown(mBanner, !world->IsHudHiddenByQueue());
                }
            }
            return true;
        case PENDING_GAME_END:
            if (soak) return true;
            Navigate("GameEnd", 0, 1);
            return false;
        case PENDING_COMBO_CARD: return RunComboCard();
        case PENDING_MEDICINE:
            // This one does not navigate: the overlay stays and answers the closing input itself.
            // The controller state, the suspended viewports and the menu flag set here are each
            // undone in HandleInput, which resumes the viewports under the same QuellixHud name.
            if (!world->IsExclusiveCinematicPlaying()) {
                world->SetControllerState(CONTROLLER_STATE_FRONT_END);
                world->SuspendViewports("QuellixHud");
                mMedicineHudShown = true;
                cFEInputOwner::SetMenuOpen(true);
                cFEManager::SendEvent({tFEEventRecord::KIND_NAMED, HashName("ShowQuellix"), 0, 0});
                return false;
            }
            if (!soak) mPendingTransition = PENDING_MEDICINE;
            return true;
        case PENDING_COMBO_ROOM_KEY:
            // A visible microgame is not interrupted. The transition is stored again each frame
            // until the microgame HUD is gone, except in a soak run, where it is dropped.
            if (mMicrogame != nullptr && IsVisibleInTree(mMicrogame)) {
                if (!soak) mPendingTransition = PENDING_COMBO_ROOM_KEY;
                return true;
            }
            if (soak) return true;
            // A network game gets the tutorial request and its viewports are not suspended;
            // otherwise the full screen opens over a suspended game.
            if (world->IsNetworkGame()) {
                world->RequestTutorial(TUTORIAL_COMBO_ROOM_KEY);
            } else {
                world->SuspendViewports("ComboRoomKeyHud");
                Navigate("ComboRoomKeyHud", nullptr);
            }
            return false;
        case PENDING_PROLOGUE_BIKE_PART:
            if (!world->IsPrologueGame()) return true;
            Navigate("PrologueBikePartHud", 1, mBikePartId);
            mBikePartId = 0;
            return false;
        case PENDING_PAUSE_BIKE_PARTS:
            if (!world->IsSettingOn(cFEIGOverlayWorld::eSetting::ENABLE_PROLOG_EXPERIENCE)) return true;
            Navigate("PauseBikeParts", 0, 1);
            return false;
        default: return true;
    }
}

// Chooses between a tutorial, the large card screen and a HUD message. Ids over 100 are shown in
// messages as id - 100. Offline, card 42 opens the large screen; card 105 opens it only if the
// tutorial request returns true, and otherwise becomes a message for 5. In a network game card 42
// shows nothing further, and 105 becomes that message when the tutorial request returns false.
bool cFEIGOverlay::RunComboCard() {
    cFEIGOverlayWorld* world = World();
    if (Soak()) return true;
    if (mMicrogame != nullptr && IsVisibleInTree(mMicrogame)) {
        mPendingTransition = PENDING_COMBO_CARD;
        return true;
    }
    const int32_t card = mComboCardId;
    if (card < 100 && world->CountOwnedComboCards() <= FIRST_CARDS &&
        world->RequestTutorial(TUTORIAL_NONE_REFUSED_CARDS))
        return true;
    if (world->IsNetworkGame()) {
        if (card > 100 && !world->RequestTutorial(TUTORIAL_COMBO_CARD)) {
            world->QueueHudMessage(HUD_KIND_COMBO_CARD, 0, "", "", card - 100);
            world->DispatchAVEvent(128, 0);
        }
        return true;
    }
    if (card < 101 || world->RequestTutorial(TUTORIAL_COMBO_CARD)) {
        world->SetControllerState(CONTROLLER_STATE_FRONT_END);
        world->SuspendViewports("ComboCardHud");
        Navigate("ComboCardLrg", 1, card);
        mComboCardId = -1;
        return false;
    }
    world->QueueHudMessage(HUD_KIND_COMBO_CARD, 0, "", "", card - 100);
    world->DispatchAVEvent(128, 0);
    return true;
}

bool cFEIGOverlay::HandleInput(int32_t code, int32_t pad) {
    cFEIGOverlayWorld* world = World();
    if (world == nullptr) return false;
    // These codes are consumed only while the medicine HUD is up. The flag is cleared first, so
    // the next press passes through as usual.
    if ((code == 19 || code == 51) && mMedicineHudShown) {
        mMedicineHudShown = false;
        cFEInputOwner::SetMenuOpen(false);
        if (cFEScreenManagerBase* manager = cFEScreenManagerBase::Instance())
            manager->DeferViewportResume("QuellixHud");
        world->SetControllerState(CONTROLLER_STATE_GAMEPLAY);
        cFEManager::SendEvent({tFEEventRecord::KIND_NAMED, HashName("HideQuellix"), 0, pad});
        return true;
    }
    // The HUD is revealed but the input is not consumed, so it remains available to others.
    if ((code == 24 || code == 25) && world->HasMarker(cFEIGOverlayWorld::eMarker::SHOW_HUD_ON_STICK)) RevealHud();
    return false;
}

// Returns true when the event was dealt with, including cases where it is deliberately ignored.
// Several branches only store a flag or a transition, leaving the work to Update at its fixed
// point in the frame.
bool cFEIGOverlay::HandleEvent(const tFEEventRecord& event, uint32_t) {
    cFEIGOverlayWorld* world = World();
    if (world == nullptr || event.mKind != tFEEventRecord::KIND_NAMED) return false;
    const uint32_t name = event.mNameHash;
    if (name == EV_CASE_FILES) {
        mPendingTransition = PENDING_CASE_FILES;
    } else if (name == EV_MISSION_DIALOG) {
        if (static_cast<uint32_t>(event.mValue) == PARAM_HIDE_ZOMBIES) {
            world->SetHudShown(false);
        } else if (static_cast<uint32_t>(event.mValue) == PARAM_SHOW_ZOMBIES) {
            world->SetHudShown(true);
            // Restarting the idle timer gives the returning HUD its full time on screen; with an
            // old timestamp AutoHide could take it away at once.
            mLastActivityTime = world->GetSceneTime();
        } else if (static_cast<uint32_t>(event.mValue) == PARAM_SHOW_QUELLIX) {
            const char* text = world->GetString(STRING_MEDICINE);
            world->QueueHudMessage(HUD_KIND_TWO_LINES, 0, text != nullptr ? text : "", "6:00am", -1);
        }
        SetShown(mHudPlayer, world->IsHudShown());
        SetShown(mHudInventory, world->IsHudShown());
    } else if (name == EV_END_OF_LOCATION) {
        HideBanner();
    } else if (name == EV_HIDE_HUD) {
        world->PostAudioEvent("CelPhoneRingStop");
        if (mLocationShowing) {
            // A waiting case file keeps its place. The interrupted banner is still remembered
            // through mLocationQueued, which InterruptBanner sets.
            if (mPendingTransition != PENDING_CASE_FILES) mPendingTransition = PENDING_LOCATION;
            InterruptBanner();
        }
        ShowHudParts(false);
    } else if (name == EV_SHOW_HUD) {
        ShowHudParts(true);
    } else if (name == EV_SHOW_PLACEHOLDER || name == EV_HIDE_PLACEHOLDER) {
        SetShown(mPlaceholder, name == EV_SHOW_PLACEHOLDER);
    } else if (name == EV_SHOW_PAUSE) {
        OpenPauseMenu();
    } else if (name == EV_START_TALLY) {
        cFEWidget* player = mHudPlayerScreen != nullptr ? mHudPlayerScreen : mHudPlayer;
        if (player != nullptr && player->GetEventHandler() != nullptr)
            return player->GetEventHandler()->HandleEvent(event, 0);
    } else if (name == EV_CONTROLLER_DISCONNECTED) {
        // Losing a pad other than the active one needs no pause, and neither does a cinematic;
        // both count as handled.
        if (event.mValue != cFEGameData::GetActiveController() || world->IsExclusiveCinematicPlaying()) return true;
        if (!world->IsGameStateBusy()) {
            dbLog("[FE] pausing game due to controller disconnection\n");
            RequestPause();
        }
    } else if (name == EV_CREDITS || name == EV_FAKE_CREDITS) {
        feservices::FEGoToScreen(name);
    } else if (name == EV_DAY_NIGHT) {
        mDayNightPending = true;
    } else if (name == EV_DONE_DAY_NIGHT) {
        mDayNightShowing = false;
    } else if (name == EV_MICRO_GAME_HUD) {
        if (mMicrogame == nullptr) return true;
        // The hide is queued by the booth's end, after the game may already have cleared the player's
        // microgame: a shown HUD still goes, or it would stay up over the game.
        const bool hidingShown = event.mValue == 0 && mMicrogame->HasFlag(cFEWidget::VISIBLE);
        if (!hidingShown && !world->HasMarker(cFEIGOverlayWorld::eMarker::MICROGAME)) return true;
        if (mMicrogame->HasFlag(cFEWidget::VISIBLE) != (event.mValue != 0))
            dbLog("[FE] IGOverlay microgame HUD %s\n", event.mValue != 0 ? "shown" : "hidden");
        SetShown(mMicrogame, event.mValue != 0);
        if (mMicrogame->GetType() == FE_TYPE_SUB_SCREEN_MANAGER) {
            cFESubScreenManager* container = static_cast<cFESubScreenManager*>(mMicrogame);
            // The booth names its HUD with each of its events: the HUD already shown stays.
            const tFEFlowNode* current = container->GetActiveCursor().GetCurrentNode();
            const uint32_t target = static_cast<uint32_t>(event.mValue);
            if (event.mValue != 0 && (current == nullptr || current->mName != target))
                container->GoTo(target, nullptr);
            else
                container->GoBack(nullptr);
        }
    } else if (name == EV_SHOW_MISSION_HUD) {
        SetShown(mHudMissions, true);
    } else if (name == EV_COMMIT_MAP) {
        // The map opens through a loading screen, which receives the hash of the real destination
        // in mB: MapPause in a network game, MapHud otherwise.
        tFENavParams params;
        params.mA = 2;
        params.mB = static_cast<int32_t>(HashName(world->IsNetworkGame() ? "MapPause" : "MapHud"));
        Navigate("MapLoading", &params);
    } else {
        // Cinematic events belong to the cinematic HUD alone. Without a handler there the event is
        // reported as unhandled and is not offered to the microgame.
        for (uint32_t cinematic : CINEMATIC_EVENTS)
            if (name == cinematic) {
                cFEEventHandler* node = mHudCinematic != nullptr ? mHudCinematic->GetEventHandler() : nullptr;
                return node != nullptr && node->HandleEvent(event, 0);
            }
        // The booth's own events (countdowns, prompts, meters) go to the microgame HUD it shows.
        if (mMicrogame != nullptr && mMicrogame->HasFlag(cFEWidget::VISIBLE)) {
            cFEEventHandler* node = mMicrogame->GetEventHandler();
            return node != nullptr && node->HandleEvent(event, 0);
        }
        return false;
    }
    return true;
}

void cFEIGOverlay::Exit() {
    // Lets a running microgame HUD close itself when the overlay is left. The AV listener stays
    // registered until the destructor.
    SendNamed(mMicrogame, tFEEventRecord::KIND_NAMED, "ForceExit", 0);
    cFESynchronizer::CloseHostConfirmDialog();
}

void cFEIGOverlay::OnAVEvent(const tAVEvent* event) {
    cFEIGOverlayWorld* world = World();
    // Once a navigation has been requested further events are dropped, so they cannot ask for a
    // second screen on top of the first.
    if (mLeaving || event == nullptr || world == nullptr) return;
    const tAVEventData* data = event->GetData();
    // An event without data reads as value 0, which the cases below then use as their item, card
    // or tutorial id.
    const int32_t value = data != nullptr ? data->mValues[0] : 0;
    switch (event->mId) {
        case 4: RequestPause(); break;
        case 5: world->BroadcastPause(true); break;
        case 6:
            world->SetControllerState(CONTROLLER_STATE_FRONT_END);
            Navigate("IGGameOver", 1, 2);
            break;
        case 7:
            world->SetControllerState(CONTROLLER_STATE_FRONT_END);
            Navigate("IGAutoSave", 1, 0);
            break;
        case 8:
            if (world->IsActiveUserSignedIn()) {
                world->SetControllerState(CONTROLLER_STATE_FRONT_END);
                // The save screen is told which side asked: 11 for a host or an offline game, 12
                // for a client.
                Navigate("GameSelect", 1, world->IsHostOrOffline() ? 11 : 12);
            } else {
                // Without a signed-in user nothing is saved automatically: the player is told so.
                ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN, nullptr, nullptr, nullptr, 0);
            }
            break;
        case 14:
            world->SetControllerState(CONTROLLER_STATE_FRONT_END);
            Navigate("WatchHud", nullptr);
            break;
        case 16: Navigate("PokerTableHud", nullptr); break;
        case 19:
            if (value != MEDICINE_ITEM) break;
            if (!world->IsNetworkGame()) mPendingTransition = PENDING_MEDICINE;
            break;
        case 23:
            if (!mLocationShowing && world->GetPlayerArea() != NO_BANNER_AREA && !world->AreAreaBannersOff()) {
                ShowBanner(world->GetCurrentAreaId());
                SetShown(mBanner, true);
            }
            break;
        case 24: Navigate("IGClothing", nullptr); break;
        case 27:
            if (world->HasMarker(cFEIGOverlayWorld::eMarker::HOLDS_REVEALING_ITEM)) RevealHud();
            break;
        case 11:
        case 18:
        case 25:
        case 26:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
        case 41: RevealHud(); break;
        case 33:
        case 37:
            // The lock outlasts this fade: until event 34 or 38 releases it, RevealHud brings back
            // the health bar but not the weapons.
            mWeaponLock = true;
            if (world->IsHudShown() && !mWeaponsHidden) FadeWeaponsOut();
            break;
        case 34:
        case 38:
            mWeaponLock = false;
            // While the HUD is auto-hidden the weapons stay away. With the lock gone, the next
            // RevealHud can fade them in.
            if (world->IsHudShown() && !mAutoHidden) FadeWeaponsIn();
            break;
        case 35: ShowHudParts(false); break;
        case 36: ShowHudParts(true); break;
        case 39:
            if (world->HasMarker(cFEIGOverlayWorld::eMarker::AIMING_MODE_4)) SetShown(mHudMissions, false);
            RevealHud();
            break;
        case 40: SetShown(mHudMissions, true); break;
        case 64:
            if (mBossBattle != nullptr) mBossRefreshPending = true;
            break;
        case 74:
            ShowFour(false);
            cFESynchronizer::ShowPendingLayer();
            break;
        case 78:
            ShowFour(true);
            RevealHud();
            cFESynchronizer::ResetPendingLayer();
            break;
        case 97:
            RevealHud();
            SetShown(mHudPlayer, true);
            // Keeps AutoHide running even if the world has the HUD off, so that the player HUD
            // shown here is eventually hidden again.
            mForceReveal = true;
            break;
        case 104:
            if (world->HasSpecialSkill() && !Soak()) {
                // The id is kept beside the transition because the card may have to wait several
                // frames for a microgame to end.
                mPendingTransition = PENDING_COMBO_CARD;
                mComboCardId = value;
            }
            break;
        case 108:
            if (world->CheckStoryEnd()) mPendingTransition = PENDING_GAME_END;
            break;
        case 110:
            world->OnNewCaseFile();
            mPendingTransition = PENDING_CASE_FILES;
            break;
        case 119: world->RequestTutorial(TUTORIAL_AV_119); break;
        case 123: Navigate("Tutorials", 1, value); break;
        case 124:
            if (!world->IsSettingOn(cFEIGOverlayWorld::eSetting::ENABLE_E3_DEMO_EXPERIENCE))
                mPendingTransition = PENDING_COMBO_ROOM_KEY;
            break;
        case 125:
            if (world->IsPrologueGame()) {
                mPendingTransition = PENDING_PROLOGUE_BIKE_PART;
                mBikePartId = value;
            }
            break;
        case 128:
            // A message and a banner are not shown together. The banner is cut short and queued,
            // and RunPending holds it back while mMessageShowing is set.
            if (mLocationShowing) {
                mPendingTransition = PENDING_LOCATION;
                InterruptBanner();
                SetShown(mBanner, false);
            }
            mMessageShowing = true;
            break;
        case 130: mMessageShowing = false; break;
        case 139:
        case 140: {
            const bool shown = event->mId == 140;
            // Besides hiding the parts, this flag stops RunPending from starting a queued area
            // banner while the HUD is suppressed.
            mHudSuppressed = !shown;
            SetShown(mHudPlayer, shown);
            SetShown(mHudInventory, shown);
            SetShown(mHudMissions, shown);
            SetShown(mHudNpc, shown);
            SetShown(mBanner, shown);
            SetShown(mHudOverlays, shown);
            break;
        }
        case 143:
            mWeaponLock2 = true;
            // The weapons fade out here only if the slot is occupied, and event 144 fades them in
            // only if it is not.
            if (world->IsHudShown() && !mWeaponsHidden &&
                world->HasMarker(cFEIGOverlayWorld::eMarker::WEAPON_SLOT_OCCUPIED))
                FadeWeaponsOut();
            break;
        case 144:
            mWeaponLock2 = false;
            if (world->IsHudShown() && !mAutoHidden &&
                !world->HasMarker(cFEIGOverlayWorld::eMarker::WEAPON_SLOT_OCCUPIED))
                FadeWeaponsIn();
            break;
        case 152: ShowDialog(fedialogkeys::HASH_DLG_SKIP_TIME, nullptr, nullptr, nullptr, 0); break;
        // Just a request: RunPending discards it unless the prologue setting is on.
        case 153: mPendingTransition = PENDING_PAUSE_BIKE_PARTS; break;
        default: break;
    }
}
