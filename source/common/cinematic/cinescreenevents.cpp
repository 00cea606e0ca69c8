// The cinematic's front-end messages and its frame skip.
#include "source/common/cinematic/cinescreenevents.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/fe/femanager.h"

namespace {

// The screen manager takes a named event when one of its screens wants it; then the front-end event
// is not sent.
bool OfferToScreens(const char*, bool) { return false; }  // neutral until front end

// The audio engine's request for a streamed asset of an archive, or -1; it plays no streams yet.
int32_t RequestCinematicStream(const char*, const char*) { return -1; }  // neutral until game audio

bool HasPrefixNoCase(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        const char a = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (a != *prefix) return false;
    }
    return true;
}

constexpr const char* TITLE_CARD_STARTS[] = {"CinematicTitleCardStart", "CinematicTitleCardStart_variation1",
                                             "CinematicTitleCardStart_variation2",
                                             "CinematicTitleCardStart_variation3"};
constexpr const char* TITLE_CARD_ENDS[] = {"CinematicTitleCardEnd", "CinematicTitleCardEnd_variation1",
                                           "CinematicTitleCardEnd_variation2", "CinematicTitleCardEnd_variation3"};
constexpr const char* OVERLAY_STARTS[] = {"CinematicBinocularStart", "CinematicSniperStart",
                                          "CinematicVideoCameraStart"};
constexpr const char* OVERLAY_ENDS[] = {"CinematicBinocularEnd", "CinematicSniperEnd", "CinematicVideoCameraEnd"};

}  // namespace

void SendCineFrontEndEvent(const char* name, int32_t value) {
    cFEManager::SendEvent({cFEManager::EVENT_KIND_CUSTOM_ACTION, HashName(name), value, 0});
    if (!gFinal) dbLog("[CINEMATIC] Front-end event %s %d\n", name, value);
}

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
        default:
            return;
    }
    if (OfferToScreens(offered, starting)) return;
    // The custom event starts without a value of its own and ends with 0.
    SendCineFrontEndEvent(sent, 0);
}

void cCineDisplayText::OnStart() {
    SendCineFrontEndEvent("CinematicDialogStart", static_cast<int32_t>(HashName(mTextName.GetText())));
}

void cCineDisplayText::OnEnd() {
    SendCineFrontEndEvent("CinematicDialogEnd", static_cast<int32_t>(HashName(mTextName.GetText())));
}

const char* cCineTitleCard::CardName(int32_t variation, bool start) {
    const int32_t index = variation >= 1 && variation <= 3 ? variation : 0;
    return start ? TITLE_CARD_STARTS[index] : TITLE_CARD_ENDS[index];
}

void cCineTitleCard::OnStart() { SendCineFrontEndEvent(CardName(mDisplayVariation, true), mTextID); }
void cCineTitleCard::OnEnd() { SendCineFrontEndEvent(CardName(mDisplayVariation, false), mTextID); }

const char* cCineFEOverlays::OverlayName(int32_t variation, bool start) {
    const int32_t index = variation == 1 || variation == 2 ? variation : 0;
    return start ? OVERLAY_STARTS[index] : OVERLAY_ENDS[index];
}

void cCineSkipFrames::OnStart() {
    if (mNumFrames <= 0) return;
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->RequestFrameSkip(mNumFrames);
}

cCineAudioEvent::tParsed cCineAudioEvent::Parse(const char* name) {
    tParsed parsed;
    if (name == nullptr) return parsed;
    parsed.mAsset = name;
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
    if (parsed.mKind == PLAIN_EVENT) {
        audio.PostByName(mAudioEventName.GetText());
        return;
    }
    cCinematicManager* cinematics = GetEventCinematicManager();
    if (cinematics == nullptr) return;
    if (cinematics->GetAudioSync().IsAudioStreamActive()) {
        if (!gFinal) dbLog("[CINEMATIC] Stream %s dropped: one is open\n", parsed.mAsset);
        return;
    }
    if (!gFinal) dbLog("[CINEMATIC] Stream %s from %s, flags %u\n", parsed.mAsset, parsed.mArchive, parsed.mFlags);
    cinematics->StartAudioStream(RequestCinematicStream(parsed.mAsset, parsed.mArchive), parsed.mFlags);
}

#define GM_CINE_SCREEN_EVENT_CREATOR(cls) \
    cAssetFactoryObject* Create##cls() { return CreateAssetObject<cls>(); }
GM_CINE_SCREEN_EVENT_CLASSES(GM_CINE_SCREEN_EVENT_CREATOR)
#undef GM_CINE_SCREEN_EVENT_CREATOR
