// The cinematic HUD's pictures, cards, masks and co-op banners, and the online HUD's kill count.
#include "source/common/fe/screen/custom/ig/feighudcinematic.h"

#include <cstring>

#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using namespace feighud;

// Drives two HUD screens. The cinematic one is led by named events: HandleEvent shows, hides or
// animates the matching widget, with the event's value giving a string id or a picture's name
// hash. Its Update polls for both players' wish to skip and feeds the result back through
// HandleEvent, while AV events lift the black underlay or reset the screen. The online one takes
// nothing from events and reads the partner's kill count from its world at each Update. Both
// register with their world once in Init and sign off in the destructor.
constexpr uint32_t W_TEXT = HashName("w_text");
constexpr uint32_t W_DIALOGS = HashName("w_dialogs");
constexpr uint32_t W_SUBTITLES = HashName("w_subtitles");
constexpr uint32_t W_SUBTITLE_BACKGROUND = HashName("w_subtitle_background");
constexpr uint32_t W_BINOCULAR = HashName("w_binocular");
constexpr uint32_t W_SNIPER = HashName("w_sniper");
constexpr uint32_t W_VIDEOCAMERA = HashName("w_videocamera");
constexpr uint32_t W_SKIP_REQUEST = HashName("w_skip_request");
constexpr uint32_t W_SKIP_WAIT = HashName("w_skip_wait");
constexpr uint32_t W_FADETOBLACK = HashName("w_fadetoblack");
constexpr uint32_t W_TGS_HACK = HashName("w_tgs_hack");
constexpr uint32_t REMOTE_KILLS = HashName("remote_kills");
constexpr uint32_t REMOTE_KILLS_TEXT = HashName("remote_zombies_killed_text");

// The four title cards, their start and end events, in one order.
constexpr uint32_t TITLE_CARDS[cFEIGHudCinematic::NUM_TITLE_CARDS] = {
    HashName("w_title_card"), HashName("w_title_card_variation1"), HashName("w_title_card_variation2"),
    HashName("w_title_card_variation3")};
// HandleEvent uses the index found here for the card and its text as well. A new variation needs
// an entry at the same place in all three tables; an entry left out would silently become a hash
// of zero.
constexpr uint32_t TITLE_CARD_STARTS[cFEIGHudCinematic::NUM_TITLE_CARDS] = {
    HashName("CinematicTitleCardStart"), HashName("CinematicTitleCardStart_variation1"),
    HashName("CinematicTitleCardStart_variation2"), HashName("CinematicTitleCardStart_variation3")};
constexpr uint32_t TITLE_CARD_ENDS[cFEIGHudCinematic::NUM_TITLE_CARDS] = {
    HashName("CinematicTitleCardEnd"), HashName("CinematicTitleCardEnd_variation1"),
    HashName("CinematicTitleCardEnd_variation2"), HashName("CinematicTitleCardEnd_variation3")};

constexpr uint32_t EV_SUBTITLE_START = HashName("CinematicSubtitleStart");
constexpr uint32_t EV_SUBTITLE_END = HashName("CinematicSubtitleEnd");
constexpr uint32_t EV_BINOCULAR_START = HashName("CinematicBinocularStart");
constexpr uint32_t EV_BINOCULAR_END = HashName("CinematicBinocularEnd");
constexpr uint32_t EV_SNIPER_START = HashName("CinematicSniperStart");
constexpr uint32_t EV_SNIPER_END = HashName("CinematicSniperEnd");
constexpr uint32_t EV_VIDEOCAMERA_START = HashName("CinematicVideoCameraStart");
constexpr uint32_t EV_VIDEOCAMERA_END = HashName("CinematicVideoCameraEnd");
constexpr uint32_t EV_DIALOG_START = HashName("CinematicDialogStart");
constexpr uint32_t EV_DIALOG_END = HashName("CinematicDialogEnd");
constexpr uint32_t EV_ANIM_OVER = HashName("cine_anim_over");
constexpr uint32_t EV_SKIP_REQUEST = HashName("CinematicSkipRequest");
constexpr uint32_t EV_SKIP_WAIT = HashName("CinematicSkipWait");
constexpr uint32_t EV_CINE_FINISH = HashName("CineFinish");

}  // namespace

// The world keeps a raw pointer to this listener, so it has to be removed before the object goes.
// The world itself must outlive the screen.
cFEIGHudCinematic::~cFEIGHudCinematic() {
    if (mListening && mWorld != nullptr) mWorld->Listen(this, false);
}

// A missing widget is logged and returned as null; Init carries on without it.
cFEWidget* cFEIGHudCinematic::Bind(uint32_t nameHash) const {
    cFEWidget* widget = mScreen != nullptr ? mScreen->FindChild(nameHash) : nullptr;
    if (widget == nullptr) dbLog("[FE] hud_cinematic: widget 0x%08x is missing\n", nameHash);
    return widget;
}

bool cFEIGHudCinematic::Init() {
    // Once registered, the world is kept for good, so a repeated Init neither registers twice nor
    // loses the world that the destructor must sign off from.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    mDialogs = Bind(W_DIALOGS);
    mSubtitles = Bind(W_SUBTITLES);
    mSubtitleBackground = mSubtitles != nullptr ? mSubtitles->FindChild(W_SUBTITLE_BACKGROUND) : nullptr;
    mSubtitleText = TextOf(mSubtitles, W_TEXT);
    mBinocular = Bind(W_BINOCULAR);
    mSniper = Bind(W_SNIPER);
    mVideoCamera = Bind(W_VIDEOCAMERA);
    for (int32_t n = 0; n < NUM_TITLE_CARDS; ++n) {
        mTitleCards[n] = Bind(TITLE_CARDS[n]);
        mTitleCardTexts[n] = TextOf(mTitleCards[n], W_TEXT);
    }
    mSkipRequest = Bind(W_SKIP_REQUEST);
    mSkipRequestText = TextOf(mSkipRequest, W_TEXT);
    mSkipWait = Bind(W_SKIP_WAIT);
    mSkipWaitText = TextOf(mSkipWait, W_TEXT);
    mFadeToBlack = Bind(W_FADETOBLACK);
    Show(mFadeToBlack, false);
    mTgsHack = Bind(W_TGS_HACK);
    // Comes last because it works on the widgets bound above and on the world chosen at the top.
    Reset();
    return true;
}

// Run by Init and at a cut-scene's end. It hides the pictures one by one rather than their
// container, skipping the container's animation nodes, so that a later dialog start has to show
// just its own picture.
void cFEIGHudCinematic::Reset() {
    if (mDialogs != nullptr)
        for (cTextNode* node = mDialogs->mFirstChild; node != nullptr; node = node->mNextSibling)
            if (!static_cast<cFEWidget*>(node)->IsAnim()) Show(static_cast<cFEWidget*>(node), false);
    // With no current picture, a late cine_anim_over finds nothing to hide.
    mCurrentDialog = nullptr;
    Show(mSubtitles, false);
    for (cFEWidget* card : mTitleCards) Show(card, false);
    Show(mSkipRequest, false);
    Show(mSkipWait, false);
    Show(mFadeToBlack, false);
    if (mWorld != nullptr) mWorld->SetBlackUnderlay(false, false);
    // Allows the skip banners again for the next cinematic.
    mSkipBannerShown = false;
}

bool cFEIGHudCinematic::Update() {
    // Both players asked to skip: the request banner comes once, and the wait banner no longer does.
    if (!mSkipBannerShown && mWorld != nullptr && mWorld->AreBothSkipFlagsSet()) {
        // Set before the event is sent, so the banner is not restarted at each Update while both
        // skip flags stay set.
        mSkipBannerShown = true;
        HandleEvent({tFEEventRecord::KIND_NAMED, EV_SKIP_REQUEST, 0, 0}, 0);
    }
    return true;
}

// The pointer may belong to the world, so it is meant for immediate use, as in ShowBanner. The
// length check reads at most TEXT_LENGTH bytes, even if the name has no terminator; a name of
// TEXT_LENGTH - 1 characters is the longest one accepted.
const char* cFEIGHudCinematic::GetPartnerName() const {
    const char* name = mWorld != nullptr ? mWorld->GetPartnerPeerName() : nullptr;
    // A name from the network is data: one that does not fit the banner's text is not shown.
    if (name == nullptr || strnlen(name, TEXT_LENGTH) >= static_cast<size_t>(TEXT_LENGTH)) return NO_PARTNER_NAME;
    return name;
}

void cFEIGHudCinematic::ShowBanner(cFEWidget* banner, cFEText* text, int32_t stringId) {
    Show(banner, true);
    char buffer[TEXT_LENGTH];
    // The string table supplies the format and the peer's name is only an argument, so a percent
    // sign in the name is not read as a format.
    FormatText(buffer, sizeof(buffer), cFEStringTable::GetString(stringId), {GetPartnerName()});
    SetText(text, buffer);
}

// Returns true for each event that belongs to this screen, even if nothing is shown for it, and
// false for the rest.
bool cFEIGHudCinematic::HandleEvent(const tFEEventRecord& event, uint32_t) {
    const uint32_t name = event.mNameHash;
    if (name == EV_SUBTITLE_START) {
        // The event still counts as handled when the player has subtitles off.
        if (mWorld != nullptr && mWorld->AreSubtitlesDisabled()) return true;
        SetText(mSubtitleText, cFEStringTable::GetString(event.mValue));
        Show(mSubtitles, true);
        // The background is used only for stereoscopic display and is set anew with each subtitle.
        Show(mSubtitleBackground, mWorld != nullptr && mWorld->IsStereoscopicActive());
    } else if (name == EV_SUBTITLE_END) {
        Show(mSubtitles, false);
    } else if (name == EV_BINOCULAR_START || name == EV_BINOCULAR_END) {
        Show(mBinocular, name == EV_BINOCULAR_START);
    } else if (name == EV_SNIPER_START || name == EV_SNIPER_END) {
        Show(mSniper, name == EV_SNIPER_START);
    } else if (name == EV_VIDEOCAMERA_START || name == EV_VIDEOCAMERA_END) {
        Show(mVideoCamera, name == EV_VIDEOCAMERA_START);
    } else if (name == EV_DIALOG_START) {
        // The picture is named by the cinematic's data; a name the layout lacks shows nothing, but the
        // container's entrance still plays.
        cFEWidget* picture = mDialogs != nullptr ? mDialogs->FindChild(static_cast<uint32_t>(event.mValue)) : nullptr;
        // The search may yield the container itself. Taken as the picture, it would be hidden at
        // cine_anim_over together with all the pictures in it.
        if (picture == mDialogs) picture = nullptr;
        if (picture != nullptr) {
            mCurrentDialog = picture;
            Show(picture, true);
        }
        Restart(mDialogs, FE_STATE_ENTER);
    } else if (name == EV_DIALOG_END) {
        // Only starts the exit; the picture stays visible until cine_anim_over hides it.
        Restart(mDialogs, FE_STATE_EXIT);
    } else if (name == EV_ANIM_OVER) {
        if (mCurrentDialog != nullptr) {
            Show(mCurrentDialog, false);
            Show(mTgsHack, false);
        }
    } else if (name == EV_SKIP_REQUEST) {
        ShowBanner(mSkipRequest, mSkipRequestText, STRING_SKIP_REQUEST);
    } else if (name == EV_SKIP_WAIT) {
        // Whichever skip banner came first through Update or this branch holds the flag, and the
        // wait banner stays away until Reset clears it.
        if (mSkipBannerShown) return true;
        mSkipBannerShown = true;
        ShowBanner(mSkipWait, mSkipWaitText, STRING_SKIP_WAIT);
    } else if (name == EV_CINE_FINISH) {
        // Taken, but the black underlay stays as it is: nothing in the game switches it off after an
        // exclusive cinematic's finish (the cut-scene's end, AV 108, comes only for the zombification
        // scene), and the overlay hides itself while it shows, so play would stay black without a HUD.
    } else {
        // The title cards are matched by table. A name found in neither table is not this screen's
        // event.
        for (int32_t n = 0; n < NUM_TITLE_CARDS; ++n) {
            if (name == TITLE_CARD_STARTS[n]) {
                Show(mTitleCards[n], true);
                const char* text = cFEStringTable::GetString(event.mValue);
                SetText(mTitleCardTexts[n], text);
                Restart(mTitleCards[n], FE_STATE_ENTER);
                if (!gFinal) dbLog("[FE] hud_cinematic title card %d: \"%s\"\n", n, text);
                return true;
            }
            if (name == TITLE_CARD_ENDS[n]) {
                // Plays the exit without hiding the card; Reset hides it.
                Restart(mTitleCards[n], FE_STATE_EXIT);
                return true;
            }
        }
        return false;
    }
    return true;
}

void cFEIGHudCinematic::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr) return;
    if (event->mId == AV_CUTSCENE_START) {
        // The cut-scene's own black goes, whatever lock the fade left on it.
        if (mWorld != nullptr) mWorld->SetBlackUnderlay(false, true);
    } else if (event->mId == AV_CUTSCENE_END) {
        // Clears whatever the cut-scene left on the screen, such as a subtitle or title card whose
        // end event did not come.
        Reset();
    }
}

// ---- Online HUD ----

cFEIGHudOnline::~cFEIGHudOnline() {
    if (mListening && mWorld != nullptr) mWorld->Listen(this, false);
}

bool cFEIGHudOnline::Init() {
    // Same rule as in the cinematic HUD: the world is fixed at the first registration.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    mRemoteKills = mScreen != nullptr ? mScreen->FindChild(REMOTE_KILLS) : nullptr;
    if (mRemoteKills == nullptr) dbLog("[FE] hud_online: widget remote_kills is missing\n");
    mRemoteKillsText = TextOf(mScreen, REMOTE_KILLS_TEXT);
    // Sets the counter's visibility at once, without waiting for the first Update.
    Refresh();
    return true;
}

bool cFEIGHudOnline::Update() {
    Refresh();
    return true;
}

void cFEIGHudOnline::Refresh() {
    int32_t kills = 0;
    // The order matters: the count is asked for only with a world and a connected game, and is
    // used only if the call succeeds. A partner with no kills still shows 0, while an unknown
    // count hides the widget.
    if (mWorld == nullptr || !mWorld->IsNetworkGameConnected() || !mWorld->GetPartnerKillCount(&kills)) {
        Show(mRemoteKills, false);
        return;
    }
    FormatText(mBuffer, sizeof(mBuffer), "%d", {kills});
    SetText(mRemoteKillsText, mBuffer);
    Show(mRemoteKills, true);
}
