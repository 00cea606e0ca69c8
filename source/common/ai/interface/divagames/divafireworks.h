// The Diva battle's fireworks game, an object of the scene's interface: ten notes to a beat, each
// played by pressing its button inside a short window around its beat. Its notes scroll along a HUD
// track towards the moment each is due (AV event 76); progress and result go out as "DivaMinigame"
// codes, and the game keeps saying it has finished until the battle resets it.
#pragma once

#include <cstdint>

#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/interface/divagames/divagames.h"

constexpr int32_t DIVA_FIREWORKS_OBJECT_INDEX = 7;

class cDivaFireworksGameInterface : public cDivaGameInterface {
public:
    static constexpr int32_t ACTION = 1;
    static constexpr int32_t NUM_NOTES = 10;
    static constexpr int32_t NUM_LANES = tAVCounterTrackEvent::NUM_ROWS;
    // Button types; the input read from the pad is one of them, none or several.
    enum eButton : int32_t { BUTTON_A = 0, BUTTON_B = 1, BUTTON_X = 2, BUTTON_Y = 3, BUTTON_REST = 4 };
    static constexpr int32_t INPUT_NONE = 4;
    static constexpr int32_t INPUT_SEVERAL = 6;
    static constexpr int32_t INPUT_UNREAD = 5;
    enum eLaneState : int32_t { LANE_PENDING = 0, LANE_HIT = 1, LANE_MISSED = 2, LANE_DONE = 3 };
    // Track units: a note sits this far along when due, is playable from this far, and shows up to
    // this far; the lead time covers this many units at speed 1.
    static constexpr int32_t TRACK_DUE_POSITION = 10;
    static constexpr int32_t TRACK_PLAYABLE = 95;
    static constexpr int32_t TRACK_END = 100;
    static constexpr float TRACK_UNITS = 90.0f;
    // The "DivaMinigame" codes of a note hit and missed, by its button (a rest's is the first).
    static constexpr int32_t CODE_HIT_REST = 8;
    static constexpr int32_t CODE_MISS_REST = 13;

    struct tNote {
        int32_t mJudgedInput = INPUT_UNREAD;
        int32_t mButton = BUTTON_REST;
        float mBeat = -1.0f;
        float mOpenStart = -1.0f;
        float mOpenEnd = -1.0f;
        float mJudgeStart = -1.0f;
        float mJudgeEnd = -1.0f;
        bool mHit = false;
        bool mMissed = false;
        bool mReported = false;
    };
    using tLanes = int32_t[NUM_LANES][4];

    explicit cDivaFireworksGameInterface(cScene* scene = nullptr)
        : cDivaGameInterface(scene, DIVA_FIREWORKS_OBJECT_INDEX) {
        Reset();
    }

    // A speed that is no positive number would stretch the beats to nothing: the tuning's start
    // speed is taken instead.
    void Start(cGameActor* actor, float speed);
    int32_t Reset() override;
    void Update(float dt) override;

    // The pressed input this frame: a button 0..3, none, or several.
    int32_t ReadInput(const cGameActor& actor);
    // How far along the track a note sits, its due point at 0.
    int32_t TrackPosition(const tNote& note, float now) const;
    // The lanes from the ten notes, note i in lane i mod 5; a note farther than the track's end
    // leaves its lane as it was.
    void FillTrackLanes(tLanes& lanes, float now) const;
    // While running: the lanes with the note just left shown hit or missed, sent with a leading 0.
    void SendTrack();
    // A leading 1, every lane done with its own index.
    void ClearTrack();

    float mStartTime = 0.0f;
    float mEndTime = -1.0f;
    float mSpeed = 1.0f;
    int32_t mIndex = 0;
    int32_t mLastJudged = -1;
    int32_t mLastInput = INPUT_UNREAD;
    int32_t mHits = 0;
    int32_t mFails = 0;
    tNote mNotes[NUM_NOTES];

private:
    void Judge(tNote& note, int32_t input, float now);
    void Advance(float now);
    void SendMissCodes(const tNote& note, int32_t input);
    void Send(int32_t lead, const tLanes& lanes);
};
