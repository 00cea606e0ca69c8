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
        X(cCineAudioEvent) X(cCinePlaySFXEvent) X(cCineStreamAudioFile) X(cCineMovieEvent)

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

// A sound effect at a slot of the prop rig: where its prop is (nothing without one) or where its bone
// is. "archive-sound" plays "sound.sfx" from "archive.big", any other name a sound of "fx_main"; both
// parts must be plain names, else the event is logged and plays nothing.
class cCinePlaySFXEvent : public cCineEvent {
public:
    static constexpr const char* MAIN_BANK = "fx_main";
    static constexpr int32_t NAME_SIZE = 64 + 5;  // a plain name and its extension
    struct tSound {
        char mAsset[NAME_SIZE] = {};
        char mBank[NAME_SIZE] = {};
    };
    // False (nothing to play) for a name whose parts are not plain names.
    static bool Split(const char* name, tSound* sound);

    GM_CINE_EVENT_PROPERTIES(cCinePlaySFXEvent)
    void OnStart() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "SFXName", mSFXName, "");
        v(PROPERTY_INT, "PropBone", mPropBone, 0);
        v(PROPERTY_BOOL, "UsePropPos", mUsePropPos, false);
    }

    cStringName mSFXName;
    int32_t mPropBone = 0;
    bool mUsePropPos = false;
};

// A streamed file of "cinematics.big" asked for every frame of the window; the engine keeps one that
// already plays under that name.
class cCineStreamAudioFile : public cCineEvent {
public:
    static constexpr int32_t FORMAT_HINT = 2;

    GM_CINE_EVENT_PROPERTIES(cCineStreamAudioFile)
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "AudioFileName", mAudioFileName, "");
    }

    cStringName mAudioFileName;
};

// A full-screen movie of "data/movies/": a movie that stops before the window ends shuts the cinematic
// down; the window's end fades the picture up.
class cCineMovieEvent : public cCineEvent {
public:
    static constexpr int32_t STOPPED_BY_MOVIE = 2;
    static constexpr const char* FADE_UP_EFFECT = "cine_fade_up";

    GM_CINE_EVENT_PROPERTIES(cCineMovieEvent)
    void Reset() override {
        mRenderOnFrontend = true;
        mSkippable = true;
    }
    // Queued on the front-end movie queue; a name that is not a plain name is logged and not queued.
    void OnStart() override;
    void Update(float fraction) override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "MovieFilename", mMovieFilename, "");
        v(PROPERTY_BOOL, "RenderOnFrontend", mRenderOnFrontend, true);
        v(PROPERTY_BOOL, "Skippable", mSkippable, true);
    }

    cStringName mMovieFilename;
    bool mRenderOnFrontend = true;
    bool mSkippable = true;
    // Once the shutdown is asked for it is not asked again.
    bool mShutdownQueued = false;
};

#define GM_CINE_SCREEN_EVENT_CREATOR_DECLARATION(cls) cAssetFactoryObject* Create##cls();
GM_CINE_SCREEN_EVENT_CLASSES(GM_CINE_SCREEN_EVENT_CREATOR_DECLARATION)
#undef GM_CINE_SCREEN_EVENT_CREATOR_DECLARATION
