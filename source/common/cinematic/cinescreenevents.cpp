// The cinematic's front-end messages, its frame skip, its sound (streams, plain events, sound effects at
// the rig's slots) and its full-screen movie.
#include "source/common/cinematic/cinescreenevents.h"

#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/frontendlib/common/femanager.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/cinematic/cinematicproprig.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/render/animatedpostfxmanager.h"

namespace {

// The screen manager takes a named event when one of its screens wants it; then the front-end event
// is not sent.
bool OfferToScreens(const char* name, bool starting) {
    // Both checks come before the hash, so without a screen manager or a name the answer is false
    // and the caller goes on to send the front-end event itself.
    cFEScreenManager* screens = cFEScreenManager::Get();
    return screens != nullptr && name != nullptr && screens->OfferNamedEvent(HashName(name), starting ? 1 : 0);
}

// The audio engine plays a file of an archive as a stream with a format hint, keeping one that plays
// under that name already: the audio manager keeps the request it started for the name.
void PlayStreamFile(const char* name, const char* archive, int32_t formatHint) {
    cAudioManager::Instance().PlayStreamFile(name, archive, formatHint);
}

// Null until there is a game with a game scene; the callers in this file test the result before
// they use it.
cScene* GameScene() {
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

// Only the text is folded to lower case, so the prefix has to be passed in lower case already. A
// text shorter than the prefix fails at its terminator, before anything beyond it is read: "sy"
// against "sync:" stops at the third character.
bool HasPrefixNoCase(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        const char a = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (a != *prefix) return false;
    }
    return true;
}

// CardName indexes this table and the one of end names with the same number, so both must keep the
// plain card at 0 and variation n at n.
constexpr const char* TITLE_CARD_STARTS[] = {"CinematicTitleCardStart", "CinematicTitleCardStart_variation1",
                                             "CinematicTitleCardStart_variation2",
                                             "CinematicTitleCardStart_variation3"};
constexpr const char* TITLE_CARD_ENDS[] = {"CinematicTitleCardEnd", "CinematicTitleCardEnd_variation1",
                                           "CinematicTitleCardEnd_variation2", "CinematicTitleCardEnd_variation3"};
// The order is the DisplayVariation value: 0 binoculars, 1 sniper scope, 2 video camera. The end
// names below must follow the same order, or an overlay would be closed under another one's name.
constexpr const char* OVERLAY_STARTS[] = {"CinematicBinocularStart", "CinematicSniperStart",
                                          "CinematicVideoCameraStart"};
constexpr const char* OVERLAY_ENDS[] = {"CinematicBinocularEnd", "CinematicSniperEnd", "CinematicVideoCameraEnd"};

}  // namespace

// The receiver gets the name only as a hash, so a changed spelling here breaks the match without
// an error.
void SendCineFrontEndEvent(const char* name, int32_t value) {
    cFEManager::SendEvent({cFEManager::EVENT_KIND_CUSTOM_ACTION, HashName(name), value, 0});
    if (!gFinal) dbLog("[CINEMATIC] Front-end event %s %d\n", name, value);
}

// Two names are worked out: the one offered to the screens is the same at both ends of the window,
// with the direction passed as a flag, while the one sent to the front end carries the direction
// itself. HIDE_HUD thus sends "FEHideHud" at the start and "FEShowHud" at the end, which undoes
// it; SHOW_HUD is the mirror image.
void cCineHUDEvent::Send(bool starting) const {
    const char* offered = nullptr;
    const char* sent = nullptr;
    switch (mEventType) {
        case HIDE_HUD:
            offered = "HideHUD";
            sent = starting ? "FEHideHud" : "FEShowHud";
            break;
        case SHOW_HUD:
            offered = "ShowHUD";
            sent = starting ? "FEShowHud" : "FEHideHud";
            break;
        case CUSTOM:
            offered = mCustomEvent.GetText();
            sent = offered;
            break;
        // An unknown event type neither offers nor sends, so the two names are never used while
        // null.
        default:
            return;
    }
    if (OfferToScreens(offered, starting)) return;
    // The custom event starts without a value of its own and ends with 0.
    SendCineFrontEndEvent(sent, 0);
}

void cCineDisplayText::OnStart() {
    // The text is identified by the hash of its name, cast to fit the signed event value. OnEnd
    // computes it from the same property, so the start and the end carry equal values.
    SendCineFrontEndEvent("CinematicDialogStart", static_cast<int32_t>(HashName(mTextName.GetText())));
}

void cCineDisplayText::OnEnd() {
    SendCineFrontEndEvent("CinematicDialogEnd", static_cast<int32_t>(HashName(mTextName.GetText())));
}

const char* cCineTitleCard::CardName(int32_t variation, bool start) {
    // The range test also guards the table access: a variation of 4 or -1 falls back to index 0,
    // the plain card.
    const int32_t index = variation >= 1 && variation <= 3 ? variation : 0;
    return start ? TITLE_CARD_STARTS[index] : TITLE_CARD_ENDS[index];
}

void cCineTitleCard::OnStart() { SendCineFrontEndEvent(CardName(mDisplayVariation, true), mTextID); }
void cCineTitleCard::OnEnd() { SendCineFrontEndEvent(CardName(mDisplayVariation, false), mTextID); }

const char* cCineFEOverlays::OverlayName(int32_t variation, bool start) {
    // With three entries, only 1 and 2 are taken as they are; a value of 7, for example, reads
    // entry 0.
    const int32_t index = variation == 1 || variation == 2 ? variation : 0;
    return start ? OVERLAY_STARTS[index] : OVERLAY_ENDS[index];
}

void cCineSkipFrames::OnStart() {
    // Zero, which is the default, and negative counts request nothing.
    if (mNumFrames <= 0) return;
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->RequestFrameSkip(mNumFrames);
}

// The asset in the result points into the given name and is not a copy, so the name must outlive
// the result. "SYNC:intro" gives SYNC_STREAM with the asset "intro"; null gives the defaults, a
// plain event with empty strings.
cCineAudioEvent::tParsed cCineAudioEvent::Parse(const char* name) {
    tParsed parsed;
    if (name == nullptr) return parsed;
    parsed.mAsset = name;
    // Both prefixes are five characters long, which is why the asset starts at name + 5. A prefix
    // of another length needs its own offset.
    if (HasPrefixNoCase(name, "sync:")) {
        parsed = {SYNC_STREAM, name + 5, "cinematics.big", 0};
    } else if (HasPrefixNoCase(name, "stfx:")) {
        // Bit 0: the clock is not corrected by the stream.
        parsed = {EFFECT_STREAM, name + 5, "streamfx.big", 1};
    }
    return parsed;
}

void cCineAudioEvent::OnStart() {
    cAudioManager& audio = cAudioManager::Instance();
    if (!audio.IsAudioEnabled()) return;
    const tParsed parsed = Parse(mAudioEventName.GetText());
    // Plain events leave before the stream check, so they are posted even while the cinematic has
    // a stream open, and they need no cinematic manager.
    if (parsed.mKind == PLAIN_EVENT) {
        audio.PostEventByName(mAudioEventName.GetText());
        return;
    }
    cCinematicManager* cinematics = GetEventCinematicManager();
    if (cinematics == nullptr) return;
    if (cinematics->GetAudioSync().IsAudioStreamActive()) {
        if (!gFinal) dbLog("[CINEMATIC] Stream %s dropped: one is open\n", parsed.mAsset);
        return;
    }
    if (!gFinal) dbLog("[CINEMATIC] Stream %s from %s, flags %u\n", parsed.mAsset, parsed.mArchive, parsed.mFlags);
    cAudioMessage request(AUDIOMSG_PLAY);
    request.SetAsset(parsed.mAsset, parsed.mArchive);
    request.SetMixerCategoryByName("Cinematics");
    // The flags decide whether the clock follows this stream: "sync:" passes 0, "stfx:" passes 1,
    // and with that bit set the audio synchronisation returns the clock time uncorrected.
    cinematics->StartAudioStream(request, parsed.mFlags);
}

// The output is cleared first but may be partly filled when the result is false, so use it only
// after true. "amb-door" gives the asset "door.sfx" in the bank "amb.big".
bool cCinePlaySFXEvent::Split(const char* name, tSound* sound) {
    if (name == nullptr || sound == nullptr) return false;
    *sound = tSound{};
    // The first dash separates the parts, so further dashes stay in the sound's name and are left
    // to the plain-name check.
    const char* dash = std::strchr(name, '-');
    // Without a dash neither the sound nor the bank gets an extension added.
    if (dash == nullptr) {
        if (!cCineBackendMovieEvent::IsPlainMovieName(name)) return false;
        std::snprintf(sound->mAsset, sizeof(sound->mAsset), "%s", name);
        std::snprintf(sound->mBank, sizeof(sound->mBank), "%s", MAIN_BANK);
        return true;
    }
    char archive[NAME_SIZE];
    const size_t archiveLength = static_cast<size_t>(dash - name);
    // Equal length is refused too, because the terminator needs a byte: the buffer of 69 holds at
    // most 68 characters. A leading dash gives length 0 and an empty archive name, which still
    // goes through the check below.
    if (archiveLength >= sizeof(archive)) return false;
    std::memcpy(archive, name, archiveLength);
    archive[archiveLength] = '\0';
    if (!cCineBackendMovieEvent::IsPlainMovieName(archive) || !cCineBackendMovieEvent::IsPlainMovieName(dash + 1))
        return false;
    // snprintf returns the length it wanted to write, so comparing it with the buffer size detects
    // truncation. A 64-character sound needs 68 characters with ".sfx" and fits in 69 bytes; a
    // 65-character one needs 69 and is refused.
    const int asset = std::snprintf(sound->mAsset, sizeof(sound->mAsset), "%s.sfx", dash + 1);
    const int bank = std::snprintf(sound->mBank, sizeof(sound->mBank), "%s.big", archive);
    // A name that does not fit with its extension names no file.
    return asset >= 0 && asset < static_cast<int>(sizeof(sound->mAsset)) && bank >= 0 &&
           bank < static_cast<int>(sizeof(sound->mBank));
}

void cCinePlaySFXEvent::OnStart() {
    tSound sound;
    if (!Split(mSFXName.GetText(), &sound)) {
        dbLog("[CINEMATIC] Sound effect name \"%.64s\" is not a plain name; not played\n", mSFXName.GetText());
        return;
    }
    cCinematicManager* cinematics = GetEventCinematicManager();
    cCinematicPropRig* rig = cinematics != nullptr ? cinematics->GetPropRig() : nullptr;
    if (rig == nullptr) return;
    // PropBone counts from 1 and the rig's slots from 0, so PropBone 1 is slot 0.
    const int32_t slot = mPropBone - 1;
    COORD3 position;
    if (mUsePropPos) {
        const cDynamicProp* prop = rig->GetSlotProp(slot);
        // A missing prop or transform means silence; there is no fallback to the bone's position.
        if (prop == nullptr || prop->mTransform == nullptr) return;
        position = prop->mTransform->mPosition;
    } else {
        position = rig->GetSlotPosition(slot);
    }
    cScene* scene = GameScene();
    // A missing link anywhere in this chain ends in a null sound manager, so the single test below
    // covers them all.
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av == nullptr) return;
    // The position is taken once, at the start of the event; a prop that moves afterwards does not
    // update it from here.
    av->PlaySoundAt(sound.mAsset, sound.mBank, position);
    if (!gFinal)
        dbLog("[CINEMATIC] Sound %s of %s at %.2f %.2f %.2f\n", sound.mAsset, sound.mBank, position.x, position.y,
              position.z);
}

void cCineStreamAudioFile::Update(float) { PlayStreamFile(mAudioFileName.GetText(), "cinematics.big", FORMAT_HINT); }

void cCineMovieEvent::OnStart() {
    // Cleared at each start, so an event that is played again can ask for the shutdown again.
    mShutdownQueued = false;
    // Posted before the name is checked: OnEnd posts the matching stop unconditionally, so the two
    // stay paired even when no movie is queued.
    cAudioManager::Instance().PostEventByName("MoviePlaybackStart");
    char path[tMovieQueueEntry::PATH_LENGTH];
    // After a refused name the event still runs, and its next Update with no movie playing ends
    // the cinematic.
    if (!cCineBackendMovieEvent::IsPlainMovieName(mMovieFilename.GetText())) {
        dbLog("[CINEMATIC] Movie name \"%.64s\" is not a plain file name; not played\n", mMovieFilename.GetText());
        return;
    }
    std::snprintf(path, sizeof(path), "%s%s", cCineBackendMovieEvent::MOVIE_FOLDER, mMovieFilename.GetText());
    cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    if (movies == nullptr) return;
    tMovieRequest request;
    request.mPath = path;
    request.mSkippable = mSkippable ? 1 : 0;
    request.mBlendMode = mRenderOnFrontend ? 1 : 0;
    movies->Queue(request);
}

void cCineMovieEvent::Update(float) {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    // No movie manager counts as no movie playing, so the cinematic is shut down in that case as
    // well.
    if ((movies != nullptr && movies->IsPlaying()) || mShutdownQueued) return;
    // The movie is over (or never opened: this platform has no decoder) before the window is: the
    // cinematic ends with it.
    mShutdownQueued = true;
    // The flag is already set by now, so a missing flow or scene is not retried on a later frame.
    cScene* scene = GameScene();
    cFlow* flow = cFlow::Instance();
    GamestateMan* gameState = flow != nullptr ? flow->GetGameStateManager() : nullptr;
    // The shutdown is only queued here, so more updates can arrive before it takes effect; the
    // flag keeps them from queueing it twice.
    if (gameState != nullptr && scene != nullptr) gameState->QueueCommand(GS_SHUTDOWN_CINEMATIC, scene, nullptr);
    // Set even when the command above could not be queued.
    if (cGame* game = cGame::Instance()) game->SetStateWord(STOPPED_BY_MOVIE);
}

void cCineMovieEvent::OnEnd() {
    // Only the fade depends on its manager being there; the stop event below is posted either way.
    if (cAnimatedPostFXManager* effects = cAnimatedPostFXManager::Instance()) effects->PlayEvent(HashName(FADE_UP_EFFECT));
    cAudioManager::Instance().PostEventByName("MoviePlaybackStop");
}

// Defines one Create function for each class in the header's list, matching the declarations the
// header makes from the same list. A new event class therefore only has to be added there to get
// both.
#define GM_CINE_SCREEN_EVENT_CREATOR(cls) \
    cAssetFactoryObject* Create##cls() { return CreateAssetObject<cls>(); }
GM_CINE_SCREEN_EVENT_CLASSES(GM_CINE_SCREEN_EVENT_CREATOR)
#undef GM_CINE_SCREEN_EVENT_CREATOR
