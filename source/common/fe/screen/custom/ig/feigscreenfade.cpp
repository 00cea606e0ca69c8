// The screen fades by AV event, and the transition screen's hand-over to the overlay.
#include "source/common/fe/screen/custom/ig/feigscreenfade.h"

#include "library/frontendlib/common/fewidget.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

namespace {

// The fade widgets by AV event 113 onwards, with the state each request sets.
struct tFade {
    const char* mName;
    uint32_t mState;
};
// The first fade's event id; OnAVEvent subtracts it to get an index into FADES and mFades.
constexpr int32_t AV_FIRST_FADE = 113;
// Row order is the event order: id 113 is row 0 and id 116 is row 3, "w_fadeoutlong". Init fills
// mFades in the same order, so a row moved here changes which event starts which fade.
constexpr tFade FADES[cFEIGScreenFade::NUM_FADES] = {{"w_fadein", FE_STATE_ENTER},
                                                    {"w_fadeout", FE_STATE_EXIT},
                                                    {"w_fadeinlong", FE_STATE_ENTER},
                                                    {"w_fadeoutlong", FE_STATE_EXIT},
                                                    {"w_instant_black", FE_STATE_TRIGGER}};

}  // namespace

cFEIGScreenFade::~cFEIGScreenFade() {
    // Leaves the hub only if Init joined it, so that no event is delivered to a destroyed screen.
    if (mListening && mWorld != nullptr) mWorld->Listen(this, false);
}

bool cFEIGScreenFade::Init() {
    // The world is chosen only while not listening. A second Init therefore neither registers
    // twice nor swaps the world the destructor must unregister from.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    // With no screen or no black layer, each fade stays null and is logged; Init still succeeds,
    // and OnAVEvent then ignores those requests.
    cFEWidget* black = mScreen != nullptr ? mScreen->FindChild(HashName("w_blackscreen")) : nullptr;
    for (int32_t n = 0; n < NUM_FADES; ++n) {
        mFades[n] = black != nullptr ? black->FindChild(HashName(FADES[n].mName)) : nullptr;
        if (mFades[n] == nullptr) dbLog("[FE] ScreenFade: %s is missing\n", FADES[n].mName);
    }
    return true;
}

// The request only sets the state: the layout's animation decides what a repeated one does.
void cFEIGScreenFade::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr) return;
    // Id 114 gives 1 and fades out; id 112 gives -1 and id 118 gives 5, both outside the table and
    // ignored.
    const int32_t n = event->mId - AV_FIRST_FADE;
    if (n < 0 || n >= NUM_FADES || mFades[n] == nullptr) return;
    mFades[n]->SetState(FADES[n].mState);
    dbLog("[FE] ScreenFade: %s\n", FADES[n].mName);
}

cFEIGTransition::~cFEIGTransition() {
    if (mListening && mWorld != nullptr) mWorld->Listen(this, false);
}

bool cFEIGTransition::Init() {
    // Shares the fade screen's default world, which the friend declaration opens to this class.
    if (!mListening) mWorld = cFEIGScreenFade::sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    mReady = false;
    mText = mScreen != nullptr ? mScreen->FindChild(HashName("TransitionText")) : nullptr;
    return true;
}

bool cFEIGTransition::Update() {
    if (!mReady) return true;
    // The event only raises the flag and the hand-over waits for this step. Lowering the flag
    // first makes one event request one navigation.
    mReady = false;
    if (mScreen != nullptr) mScreen->RequestNavigation(HashName("IGOverlay"), nullptr);
    if (mWorld != nullptr) mWorld->SetControllerState(CONTROLLER_STATE_GAMEPLAY);
    dbLog("[FE] IGTransition: the game is ready\n");
    return true;
}

void cFEIGTransition::OnAVEvent(const tAVEvent* event) {
    if (event != nullptr && event->mId == AV_GAME_READY) mReady = true;
}

void cFEIGTransition::Navigate(const char* target, const tFENavParams* params) {
    if (mScreen != nullptr) mScreen->RequestNavigation(HashName(target), params);
    mLeaving = true;
}

// The watch takes the pads from the game before it shows.
void cFEIGTransition::GoToWatch() {
    if (mWorld != nullptr) mWorld->SetControllerState(CONTROLLER_STATE_FRONT_END);
    Navigate("WatchHud", nullptr);
}

void cFEIGTransition::GoToPokerTable() { Navigate("PokerTableHud", nullptr); }

void cFEIGTransition::GoToGameOver() {
    tFENavParams params;
    // The target screen gets its request through these two numbers; GoToWatchPage passes the page
    // hash the same way, cast to a signed value.
    params.mA = 1;
    params.mB = 2;
    Navigate("IGGameOver", &params);
}

void cFEIGTransition::GoToWatchPage(uint32_t pageHash) {
    tFENavParams params;
    params.mA = 2;
    params.mB = static_cast<int32_t>(pageHash);
    Navigate("WatchHud", &params);
}
