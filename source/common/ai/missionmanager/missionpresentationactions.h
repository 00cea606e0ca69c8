// The mission actions that drive what the player sees and hears: global audio parameters and events,
// fades, effects in the world, the case-file screen, mission events passed on to other missions, a
// container that runs once, and the televised KXR match switching the game's interface in and out.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/assetproperty.h"

// The AV events of the fades.
constexpr int32_t AV_EVENT_FADE_DOWN = 113;
constexpr int32_t AV_EVENT_FADE_UP = 114;
constexpr int32_t AV_EVENT_SLOW_FADE_DOWN = 115;
constexpr int32_t AV_EVENT_SLOW_FADE_UP = 116;
constexpr int32_t AV_EVENT_INSTANT_FADE_DOWN = 117;

// The audio scene is read and kept; choosing it has no effect.
class cMissionSetActiveAudioScene : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSetActiveAudioScene, cMissionAction)
    void Execute(cScene*, const cMissionActionExecuteBroadcastEvent&) override {}
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "ActiveAudioScene", mActiveAudioScene, "");
    }
    cStringName mActiveAudioScene;
};

// Sets a global audio parameter by name.
class cMissionSetAudioParam : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSetAudioParam, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "AudioParamName", mAudioParamName, "");
        v(PROPERTY_FLOAT, "AudioParamValue", mAudioParamValue, 0.0f);
    }
    cStringName mAudioParamName;
    float mAudioParamValue = 0.0f;
};

// Posts an audio event by name.
class cMissionSendAudioEvent : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSendAudioEvent, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "AudioEvent", mAudioEvent, "");
    }
    cStringName mAudioEvent;
};

// Fades the screen back in: 116 slowly, else 114.
class cMissionFadeUp : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionFadeUp, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    static int32_t EventOf(bool slowFade) { return slowFade ? AV_EVENT_SLOW_FADE_UP : AV_EVENT_FADE_UP; }
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "SlowFade", mSlowFade, false);
        v(PROPERTY_BOOL, "ForActivePlayer", mForActivePlayer, false);
    }
    bool mSlowFade = false;
    bool mForActivePlayer = false;
};

// Fades the screen to black: 117 at once (before a slow fade), else 115 slowly, else 113.
class cMissionFadeDown : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionFadeDown, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    static int32_t EventOf(bool instantFade, bool slowFade) {
        return instantFade ? AV_EVENT_INSTANT_FADE_DOWN : slowFade ? AV_EVENT_SLOW_FADE_DOWN : AV_EVENT_FADE_DOWN;
    }
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "SlowFade", mSlowFade, false);
        v(PROPERTY_BOOL, "InstantFade", mInstantFade, false);
        v(PROPERTY_BOOL, "ForActivePlayer", mForActivePlayer, false);
    }
    bool mSlowFade = false;
    bool mInstantFade = false;
    bool mForActivePlayer = false;
};

// Starts a number of effects at a place, each scattered sideways by the noise.
class cMissionStartEffect : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionStartEffect, cMissionAction)
    // The owner of an effect that belongs to no player, so that it can hurt the player.
    static constexpr int32_t NO_PLAYER_OWNER = 4;
    static constexpr int32_t RANDOM_STREAM = 3;
    // A zero or non-finite rotation reads as no turn.
    bool ParseSpecialProperty() override;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // One instance's place: the location moved by the two draws (fractions from 0 to 1) on x and z.
    static COORD3 ScatteredPosition(const COORD3& location, float noise, float drawX, float drawZ);
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Location", mLocation, COORD3());
        v(PROPERTY_ROTATION, "Rotation", mRotation, QUAT(0.0f, 0.0f, 0.0f, 1.0f));
        v(PROPERTY_INT, "EffectEnum", mEffectEnum, 0);
        v(PROPERTY_INT, "Number", mNumber, 1);
        v(PROPERTY_FLOAT, "Noise", mNoise, 0.0f);
        v(PROPERTY_BOOL, "Loop", mLoop, false);
        v(PROPERTY_BOOL, "VardoCanBeHarmedFromEffect", mVardoCanBeHarmedFromEffect, false);
    }
    COORD3 mLocation;
    QUAT mRotation;
    int32_t mEffectEnum = 0;
    int32_t mNumber = 1;
    float mNoise = 0.0f;
    bool mLoop = false;
    bool mVardoCanBeHarmedFromEffect = false;
    // The handle of the last instance started, -1 before one.
    int32_t mLastHandle = -1;
};

// Asks every machine, through the host's negotiation, for the case-file screen of a case and chapter.
class cMissionShowCaseFileScreen : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionShowCaseFileScreen, cMissionAction)
    static constexpr int32_t EVENT_TYPE_STORY_END = 6;
    static constexpr int32_t EVENT_TYPE_SPECIAL_FAILED = 9;
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Case", mCase, 0);
        v(PROPERTY_INT, "Chapter", mChapter, 0);
        v(PROPERTY_INT, "EventType", mEventType, 0);
        v(PROPERTY_BOOL, "ShowSavePrompt", mShowSavePrompt, false);
    }
    int32_t mCase = 0;
    int32_t mChapter = 0;
    int32_t mEventType = 0;
    bool mShowSavePrompt = false;
};

// A named event to the other missions' objectives, or only to the log the dialogue conditions read.
class cMissionSendEvent : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSendEvent, cMissionAction)
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Value", mValue, "");
        v(PROPERTY_BOOL, "DialogManagerOnly", mDialogManagerOnly, false);
    }
    cStringName mValue;
    bool mDialogManagerOnly = false;
};

// A container whose children run the first time only, until a save that holds it clear is loaded.
class cMissionStartNotification : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionStartNotification");
    uint32_t GetType() const override { return TYPE; }
    void ExecuteChildren(cScene* scene, cMission* mission, int32_t player, tMissionActionFilter filter) override;
    // The common done flag, the started flag, then the children.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    bool mStarted = false;
};

// Switches the game into and out of the televised KXR match (minigame 5 on the game-show screens).
class cMissionKXRMatch : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionKXRMatch, cMissionAction)
    static constexpr int32_t OPERATION_PREPARE = 0;
    static constexpr int32_t OPERATION_START = 1;
    static constexpr int32_t OPERATION_END = 2;
    static constexpr int32_t OPERATION_SWITCH_OFF = 3;
    static constexpr int32_t MATCH_MINIGAME = 5;
    // The zone mask of the level while the match runs.
    static constexpr int32_t MATCH_ZONE_MASK = -65008;
    static constexpr int32_t NO_ANIM_REQUEST = 891;
    static constexpr uint32_t BASE_CONTROLLER_STATE = 1;
    static constexpr const char* IN_GAME_PACK = "ingame";
    static constexpr const char* PROLOGUE_IN_GAME_PACK = "ingamep";
    static constexpr const char* MATCH_PACK = "lwnhud";
    static constexpr const char* MATCH_SCREEN = "GSBikeTutorial";
    static constexpr const char* JOIN_EVENT = "join_in_progress";
    static constexpr int32_t FE_EVENT_KIND = 3;

    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // The steps of the match, shared with the join-in-progress kind of the LawnmowerEvent.
    static void Prepare(cScene* scene);
    // In join mode the running minigame restarts with the joining machine's time and record.
    static void Start(cScene* scene, bool joinMode, float joinTime, const void* joinRecord);
    static void End(cScene* scene);
    static void SwitchOff(cScene* scene);
    // The in-game pack: "ingamep" in the prologue experience.
    static const char* InGamePack();
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Operation", mOperation, 1);
    }
    int32_t mOperation = 1;
};

