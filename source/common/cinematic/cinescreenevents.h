// The cinematic events that talk to the screens, the sound and the clock: the HUD hidden and shown,
// dialogue, subtitles, title cards and overlays sent to the front end, the cinematic's audio events and
// synchronised streams, and the frame skip.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/cinematic/cineeventobjects.h"

// X(class): the event classes of this file.
#define GM_CINE_SCREEN_EVENT_CLASSES(X) \
    X(cCineHUDEvent) X(cCineDisplayText) X(cCineSubtitle) X(cCineTitleCard) X(cCineFEOverlays) X(cCineSkipFrames) \
        X(cCineAudioEvent)

// A front-end event of the custom kind with the name's hash and the value, sent to the front-end
// manager (and logged, so a run shows which card or overlay came up).
void SendCineFrontEndEvent(const char* name, int32_t value);

class cCineHUDEvent : public cCineEvent {
public:
    static constexpr int32_t HIDE_HUD = 0;
    static constexpr int32_t SHOW_HUD = 1;
    static constexpr int32_t CUSTOM = 2;

    GM_CINE_EVENT_PROPERTIES(cCineHUDEvent)
    void OnStart() override { Send(true); }
    void OnEnd() override { Send(false); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "EventType", mEventType, 0);
        v(PROPERTY_STRING, "CustomEvent", mCustomEvent, "");
    }

    int32_t mEventType = 0;
    cStringName mCustomEvent;

private:
    void Send(bool starting) const;
};

class cCineDisplayText : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineDisplayText)
    void OnStart() override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "TextName", mTextName, "");
    }

    cStringName mTextName;
};

class cCineSubtitle : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineSubtitle)
    void OnStart() override { SendCineFrontEndEvent("CinematicSubtitleStart", mTextID); }
    void OnEnd() override { SendCineFrontEndEvent("CinematicSubtitleEnd", mTextID); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "TextID", mTextID, 0);
    }

    int32_t mTextID = 0;
};

class cCineTitleCard : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineTitleCard)
    void OnStart() override;
    void OnEnd() override;
    // The card's start or end name: the plain card, or variations 1 to 3.
    static const char* CardName(int32_t variation, bool start);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "TextID", mTextID, 0);
        v(PROPERTY_INT, "DisplayVariation", mDisplayVariation, 0);
    }

    int32_t mTextID = 0;
    int32_t mDisplayVariation = 0;
};

class cCineFEOverlays : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineFEOverlays)
    void OnStart() override { SendCineFrontEndEvent(OverlayName(mDisplayVariation, true), 0); }
    void OnEnd() override { SendCineFrontEndEvent(OverlayName(mDisplayVariation, false), 0); }
    // Binoculars (0 and any other value), the sniper scope (1) or the video camera (2).
    static const char* OverlayName(int32_t variation, bool start);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "DisplayVariation", mDisplayVariation, 0);
    }

    int32_t mDisplayVariation = 0;
};

class cCineSkipFrames : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineSkipFrames)
    void OnStart() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "NumFrames", mNumFrames, 0);
    }

    int32_t mNumFrames = 0;
};

// "sync:<asset>" streams the asset from "cinematics.big" with the clock following it, "stfx:<asset>"
// from "streamfx.big" without (prefixes without regard to case); any other name is a plain audio
// event. A stream asked for while the cinematic has one open is dropped; nothing plays while the
// audio is off.
class cCineAudioEvent : public cCineEvent {
public:
    enum eKind : int32_t { PLAIN_EVENT, SYNC_STREAM, EFFECT_STREAM };
    struct tParsed {
        eKind mKind = PLAIN_EVENT;
        const char* mAsset = "";
        const char* mArchive = "";
        uint32_t mFlags = 0;
    };
    static tParsed Parse(const char* name);

    GM_CINE_EVENT_PROPERTIES(cCineAudioEvent)
    void OnStart() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "AudioEventName", mAudioEventName, "");
    }

    cStringName mAudioEventName;
};

#define GM_CINE_SCREEN_EVENT_CREATOR_DECLARATION(cls) cAssetFactoryObject* Create##cls();
GM_CINE_SCREEN_EVENT_CLASSES(GM_CINE_SCREEN_EVENT_CREATOR_DECLARATION)
#undef GM_CINE_SCREEN_EVENT_CREATOR_DECLARATION
