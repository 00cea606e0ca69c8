// The numbered notices of the audio-visual hub: the event record with its payloads, and the listener
// interface that HUD screens and the audio manager implement. An event lives on its poster's stack;
// a listener reads it only during its call.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class tAVEventData;

class tAVEvent {
public:
    explicit tAVEvent(int32_t id) : mId(id) {}
    virtual ~tAVEvent() = default;
    // The payload of an event posted with one; null for a bare notice.
    virtual const tAVEventData* GetData() const { return nullptr; }
    int32_t mId;
};

// An event with payload words whose meaning the id gives: objects (a survivor, two actors), values
// (amounts, a state, a kind, a team and its points, a text id), a position, a text and text lines.
class tAVEventData : public tAVEvent {
public:
    static constexpr int32_t TEXT_LENGTH = 64;
    static constexpr int32_t NUM_VALUES = 4;
    explicit tAVEventData(int32_t id) : tAVEvent(id) {}
    const tAVEventData* GetData() const override { return this; }
    const void* mObjects[2] = {nullptr, nullptr};
    int32_t mValues[NUM_VALUES] = {};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    char mText[TEXT_LENGTH] = {};
    const char* mLines[2] = {nullptr, nullptr};
    int32_t mLineCount = 0;
};

// AV event 93: a survivor subtitle shown, or cleared.
class tAVSubtitleEvent : public tAVEvent {
public:
    static constexpr int32_t ID = 93;
    static constexpr int32_t KIND_CLEAR = 4;
    tAVSubtitleEvent(int32_t speaker, const void* object, bool clear, int32_t data, int32_t kind)
        : tAVEvent(ID), mSpeaker(speaker), mObject(object), mClear(clear), mData(data), mKind(kind) {}
    int32_t mSpeaker;
    const void* mObject;
    bool mClear;
    int32_t mData;
    int32_t mKind;
};

// What the grapple HUD shows: a state (0 start, 1 running, 2 right, 3 wrong), an icon, two values,
// a further value and the time left as a fraction.
// The grapple HUD's record. The escape's button step fills it as: phase (1 waiting for a press, 2 a
// correct press, 3 wrong or timed out), HUD group 4, the escape's two prompt icons, the combination
// (1 without one), the step (0 the stick phase, 1 and 2 the buttons), the stick presses still needed
// (0 outside the stick phase) and the fraction of the phase's time left.
struct tGrappleHudEvent {
    int32_t mState = 0;
    int32_t mIcon = 0;
    int32_t mFirst = 0;
    int32_t mSecond = 0;
    int32_t mValue = 0;
    int32_t mStep = 0;
    int32_t mPresses = 0;
    float mFraction = 0.0f;
    static tGrappleHudEvent Set(int32_t phase, int32_t group, int32_t first, int32_t second, int32_t combination,
                                int32_t step, int32_t presses, float fraction) {
        return {phase, group, first, second, combination, step, presses, fraction};
    }
};

// AV event 118: the grapple part of the HUD follows the player's escape.
class tAVGrappleHudEvent : public tAVEvent {
public:
    static constexpr int32_t ID = 118;
    explicit tAVGrappleHudEvent(const tGrappleHudEvent& hud) : tAVEvent(ID), mHud(hud) {}
    tGrappleHudEvent mHud;
};

// AV event 68: the KC counter game's prompt: a state (0 new prompt, 1 counting down, 2 prompt won, 3
// wrong press or window missed, 4 game over), the HUD's constant 3, the prompt (0 to 2), the button
// (0 A, 1 B, 2 X, 3 Y) and the fraction of the button's window left.
class tAVKCCounterEvent : public tAVEvent {
public:
    static constexpr int32_t ID = 68;
    static constexpr int32_t HUD_CONSTANT = 3;
    tAVKCCounterEvent(int32_t state, int32_t prompt, int32_t button, float fraction)
        : tAVEvent(ID), mState(state), mPrompt(prompt), mButton(button), mFraction(fraction) {}
    int32_t mState;
    int32_t mConstant = HUD_CONSTANT;
    int32_t mPrompt;
    int32_t mButton;
    float mFraction;
};

// AV event 76: the counter game's track, a mode (0 show, 1 clear) and five rows of {row state (0
// plain, 1 highlighted, 2 about to pass, 3 passed or empty), entry index, button value, track position}.
class tAVCounterTrackEvent : public tAVEvent {
public:
    static constexpr int32_t ID = 76;
    static constexpr int32_t NUM_ROWS = 5;
    static constexpr int32_t NUM_VALUES = 1 + NUM_ROWS * 4;
    tAVCounterTrackEvent() : tAVEvent(ID) {}
    // The mode, then the rows' values in order.
    void Set(const int32_t (&values)[NUM_VALUES]) {
        mMode = values[0];
        for (int32_t i = 0; i < NUM_ROWS * 4; ++i) mRows[i / 4][i % 4] = values[1 + i];
    }
    int32_t mMode = 0;
    // Every row starts empty.
    int32_t mRows[NUM_ROWS][4] = {{3, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 0, 0}};
};

class cAVListener {
public:
    virtual void OnAVEvent(const tAVEvent* event) = 0;
    virtual ~cAVListener() = default;
    // The hub's intrusive list.
    cAVListener* mNext = nullptr;
};
