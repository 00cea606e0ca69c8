// The root object of a cinematic file: the cinematic's flags and its timed events, gathered and put
// in time order when the file's block closes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactory.h"

class cCineEvent;

class cCinematic : public cAssetFactoryObject {
public:
    static constexpr uint32_t TYPE = HashName("cCinematic");

    cCinematic() { ApplyPropertyDefaults(*this); }
    ~cCinematic() override;
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // Gathers the events among the children and sorts them by Time (equal Times keep file order).
    bool Finalise() override;

    void ResetTime() { mCurrentTime = 0.0f; }
    void AdvanceTime(float time) {
        mPreviousTime = mCurrentTime;
        mCurrentTime = time;
    }
    // The name the cinematic is played by: its file's, which the block's own name need not be.
    const char* GetPlayedName() const { return mPlayedName.GetText(); }
    void SetPlayedName(const char* name) { mPlayedName.Set(name != nullptr ? name : ""); }
    int32_t GetEventCount() const { return mEventCount; }
    cCineEvent* const* GetEvents() const { return mEvents; }
    cCineEvent* GetEvent(int32_t index) const {
        return index >= 0 && index < mEventCount ? mEvents[index] : nullptr;
    }
    // The plain values of another cinematic: its flags, names, duration and times, never its events
    // or links, which belong to the factory that loaded it.
    void CopyValuesFrom(const cCinematic& other);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "Duration", mDuration, 0.0f);
        v(PROPERTY_BOOL, "Exclusive", mExclusive, true);
        v(PROPERTY_BOOL, "HideZombies", mHideZombies, true);
        v(PROPERTY_BOOL, "RelativeCamera", mRelativeCamera, false);
        v(PROPERTY_BOOL, "FlushAudio", mFlushAudio, true);
        v(PROPERTY_BOOL, "Loop", mLoop, false);
        v(PROPERTY_BOOL, "Skippable", mSkippable, true);
        v(PROPERTY_BOOL, "Ignore", mIgnore, false);
        v(PROPERTY_BOOL, "Idle", mIdle, false);
        v(PROPERTY_STRING, "LoadingScreenName", mLoadingScreenName, "");
        v(PROPERTY_STRING, "PreferedLevel", mPreferedLevel, "");
        v(PROPERTY_BOOL, "IsStreamingWorldFixed", mIsStreamingWorldFixed, false);
        v(PROPERTY_VECTOR, "StreamingWorldFixedPos", mStreamingWorldFixedPos, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_BOOL, "StreamingWorldOn", mStreamingWorldOn, false);
    }

    float mDuration = 0.0f;
    bool mExclusive = true;
    bool mHideZombies = true;
    bool mRelativeCamera = false;
    bool mFlushAudio = true;
    bool mLoop = false;
    bool mSkippable = true;
    bool mIgnore = false;
    bool mIdle = false;
    cStringName mLoadingScreenName;
    cStringName mPreferedLevel;
    bool mIsStreamingWorldFixed = false;
    COORD3 mStreamingWorldFixedPos;
    bool mStreamingWorldOn = false;
    float mCurrentTime = 0.0f;
    float mPreviousTime = 0.0f;

private:
    cStringName mPlayedName;
    int32_t mEventCount = 0;
    cCineEvent** mEvents = nullptr;
};

cAssetFactoryObject* CreateCinematic();
