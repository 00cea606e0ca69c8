// The game-show wrapper's movies and hand-over.
#include "source/common/fe/screen/custom/gs/fegswrapper.h"

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/core/controller.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/screen/custom/gs/fegsworld.h"

namespace {
// Moves a show from movie to movie with one state variable driven from two sides: Update starts
// the first movie and counts down the delay, and HandleEvent moves on when a movie stops. With a
// type in 0..10 the states run START_INTRO, INTRO, INTRO_TEXT, DELAY, SWITCH; otherwise INTRO goes
// straight to DELAY. Init must come first, as it fetches the minigame and sets the starting state.
constexpr const char* OVERRIDE_OWNER = "cFEGSWrapper";
constexpr uint32_t BLACK = HashName("w_black");
constexpr uint32_t TRIGGER = 0x80;
constexpr int32_t PATH_LENGTH = 256;
}  // namespace

cFEGSWrapper::~cFEGSWrapper() {
    cFEGSWorld::Get().PlaySound("WrapperScreenExit");
    // Set only by Init, so a screen destroyed before Init does not release an override it never
    // pushed. The hash and name must match the pair given to PushStateOverride.
    if (mOverridePushed)
        cController::ReleaseStateOverride(static_cast<int32_t>(HashName(OVERRIDE_OWNER)), OVERRIDE_OWNER);
}

int32_t cFEGSWrapper::ShowType() const {
    const int32_t type = mMiniGame != nullptr ? mMiniGame->GetType() : -1;
    // Type 11 or above becomes -1 like a missing minigame, so callers need only test for type >= 0
    // before building a movie name.
    return type >= 0 && type < fegs::NUM_TYPES ? type : -1;
}

bool cFEGSWrapper::Init() {
    cFEGSWorld& world = cFEGSWorld::Get();
    world.PlaySound("WrapperScreenEnter");
    cController::PushStateOverride(OVERRIDE_STATE, static_cast<int32_t>(HashName(OVERRIDE_OWNER)), OVERRIDE_OWNER);
    mOverridePushed = true;
    mMiniGame = world.GetLevelMiniGame();
    mBlack = mScreen != nullptr ? mScreen->FindChild(BLACK) : nullptr;
    world.PlaySound("BanterVideoStart");
    mState = STATE_START_INTRO;
    return true;
}

void cFEGSWrapper::StartIntro() {
    cFEGSWorld& world = cFEGSWorld::Get();
    mState = STATE_INTRO;
    world.StopScoreboard();
    const int32_t type = ShowType();
    if (type >= 0) {
        char name[PATH_LENGTH];
        fegs::IntroMovieName(type, name, PATH_LENGTH);
        // Counted before the broadcast, so the sync is already pending when the movie's start
        // event reaches HandleEvent, which removes it.
        world.AddPendingSync();
        world.BroadcastVideo(name, false);
        dbLog("[GS] Wrapper plays %s\n", name);
    } else {
        world.BroadcastVideo(fegs::BANTER_MOVIE, true);
        dbLog("[GS] Wrapper plays %s\n", fegs::BANTER_MOVIE);
    }
}

void cFEGSWrapper::BeginGameIntro() {
    cFEGSWorld& world = cFEGSWorld::Get();
    world.SetRenderSwitch(true);
    mState = STATE_DELAY;
    mDelay = INTRO_DELAY;
    if (mBlack != nullptr) {
        mBlack->SetFlag(cFEWidget::VISIBLE, true);
        mBlack->ClearState(TRIGGER);
        mBlack->SetState(TRIGGER);
    }
    // The raw type, not ShowType: a value above 10 reaches the camera and audio unchanged, and
    // only a missing minigame gives -1.
    const int32_t type = mMiniGame != nullptr ? mMiniGame->GetType() : -1;
    world.SetCameraIntroMode(type);
    world.PostIntroAudio(type);
    dbLog("[GS] Wrapper begins the game intro\n");
}

bool cFEGSWrapper::Update() {
    cFEGSWorld& world = cFEGSWorld::Get();
    if (!world.IsSceneReady()) return true;
    switch (mState) {
        case STATE_START_INTRO: StartIntro(); break;
        case STATE_SWITCH: {
            world.StartScoreboard();
            const uint32_t hud = mMiniGame != nullptr ? mMiniGame->GetSplashScreen() : 0;
            dbLog("[GS] Wrapper hands over to the event's screen %08x\n", hud);
            world.GoToScreen(hud);
            return false;
        }
        case STATE_DELAY:
            // Counts from INTRO_DELAY: with frames of 0.5 s the 14th update reaches 0 and sets
            // STATE_SWITCH, and the update after it hands over.
            mDelay -= world.GetFrameTime();
            if (mDelay <= 0.0f) mState = STATE_SWITCH;
            break;
        default: break;
    }
    return true;
}

bool cFEGSWrapper::HandleInput(int32_t action, int32_t) { return action == INPUT_START; }

bool cFEGSWrapper::HandleEvent(const tFEEventRecord& event, uint32_t) {
    cFEGSWorld& world = cFEGSWorld::Get();
    if (event.mNameHash == feevents::HASH_MOVIE_STARTED) {
        if (mBlack != nullptr) mBlack->SetFlag(cFEWidget::VISIBLE, false);
        world.RemovePendingSync();
        return true;
    }
    if (event.mNameHash != feevents::HASH_MOVIE_STOPPED) return false;
    if (mBlack != nullptr) mBlack->SetFlag(cFEWidget::VISIBLE, true);
    const int32_t type = ShowType();
    // The first stop with a valid type queues the instruction movie; the next one, or the first
    // without a type, begins the game intro. A stop during DELAY or SWITCH only shows the black
    // widget, so it cannot restart the delay.
    if (mState == STATE_INTRO && type >= 0) {
        mState = STATE_INTRO_TEXT;
        world.StopScoreboard();
        char path[PATH_LENGTH];
        if (fegs::IntroTextMoviePath(type, path, PATH_LENGTH)) world.QueueFrontEndMovie(path);
        dbLog("[GS] Wrapper plays %s\n", path);
    } else if (mState == STATE_INTRO || mState == STATE_INTRO_TEXT) {
        world.PlaySound("BanterVideoStop");
        BeginGameIntro();
        world.StartScoreboard();
    }
    return true;
}
