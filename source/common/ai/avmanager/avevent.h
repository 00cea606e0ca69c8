// The numbered notices of the audio-visual hub: the event record with its payloads, and the listener
// interface that HUD screens and the audio manager implement. An event lives on its poster's stack;
// a listener reads it only during its call.
#pragma once

#include <cstdint>

class tAVEvent {
public:
    explicit tAVEvent(int32_t id) : mId(id) {}
    virtual ~tAVEvent() = default;
    int32_t mId;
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

class cAVListener {
public:
    virtual void OnAVEvent(const tAVEvent* event) = 0;
    virtual ~cAVListener() = default;
    // The hub's intrusive list.
    cAVListener* mNext = nullptr;
};
