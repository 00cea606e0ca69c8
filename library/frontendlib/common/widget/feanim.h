// Front-end motion as data: an animation placed under a widget (its target) plays key frames on the
// target while the target is in one of the states the animation listens to, loops or holds its last
// values, and puts the target back to its rest state when those states leave. Key frames raise named
// events for the screen's logic and play front-end sounds by keyword.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fewidget.h"

class cFEAnim;

// One key frame of an animation: a text node, not a widget. Up to eight channel values, a time in
// frames at 30 a second, how it moves on to the next frame, and the event and sound it raises.
class cFEKeyFrame : public cTextNode {
public:
    static constexpr int32_t MAX_PAIRS = 8;
    static constexpr float FRAMES_PER_SECOND = 30.0f;
    enum eInterpolation : int32_t { LINEAR = 0, NONE = 1, EASE = 2 };
    // The channels a widget captures into a frame (CaptureKeyFrame), in its order: R, G, B, A, X, Y, Z,
    // RotX, RotY, RotZ, ScaleX, ScaleY.
    static constexpr int32_t NUM_CHANNELS = 12;
    static const uint32_t CHANNEL_HASHES[NUM_CHANNELS];
    // The sound keyword table: slot 0 is the empty name (no sound); names of up to 31 characters.
    static constexpr int32_t NUM_KEYWORD_SLOTS = 255;
    static constexpr int32_t KEYWORD_LENGTH = 32;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;

    // An existing pair of the channel takes the value; otherwise the first free pair, but only for a
    // channel the owning animation animates. False when the value was not stored.
    bool SetChannel(uint32_t channelHash, float value);
    // The channel's value, 0 when the frame has none.
    float GetChannel(uint32_t channelHash) const;
    bool HasChannel(uint32_t channelHash) const;
    int32_t GetChannelCount() const { return mPairCount; }
    // The rotation of RotX, RotY and RotZ: about x, then y, then z.
    QUAT GetRotation() const;

    // The slot of the keyword (an equal name, or a new slot); 0 for an empty text, and 0 (no sound)
    // when every slot is taken.
    static int32_t FindSoundKeyword(const char* text);
    static const char* GetSoundKeyword(int32_t slot);
    static int32_t GetSoundKeywordCount();

    cFEKeyFrame* GetNextFrame() const { return static_cast<cFEKeyFrame*>(mNextSibling); }
    void SetOwner(cFEAnim* owner) { mOwner = owner; }
    uint32_t GetEvent() const { return mEvent; }
    uint16_t GetTime() const { return mTime; }
    float GetSeconds() const { return mSeconds; }
    bool GetUseCurrent() const { return mUseCurrent; }
    int32_t GetAudio() const { return mAudio; }

    // Each channel's place in the frame's table of values, which mirrors its pairs so that an update
    // reads a channel without searching them.
    enum eChannelSlot : int32_t {
        SLOT_X,
        SLOT_Y,
        SLOT_Z,
        SLOT_SCALE_X,
        SLOT_SCALE_Y,
        SLOT_R,
        SLOT_G,
        SLOT_B,
        SLOT_A,
        SLOT_SHADOW_R,
        SLOT_SHADOW_G,
        SLOT_SHADOW_B,
        SLOT_SHADOW_A,
        SLOT_ROT_X,
        SLOT_ROT_Y,
        SLOT_ROT_Z,
        NUM_SLOTS
    };
    // -1 for a name that is no channel.
    static int32_t ChannelSlot(uint32_t channelHash);
    // One bit a slot, set for the channels the frame holds.
    uint32_t GetHeldSlots() const { return mHeldSlots; }
    // The slot's value, 0 when the frame does not hold it.
    float GetSlot(int32_t slot) const { return mSlotValues[slot]; }
    // This frame's interpolation towards the next frame, for many channels at one t: the value is
    // a + (b - a) * Weight(ClampT(t)), the eased t with "ease"; with "none" (Steps) it is a before t = 1
    // and b at it.
    static float ClampT(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
    bool Steps() const { return mInterpolation == NONE; }
    float Weight(float clampedT) const { return mInterpolation == EASE ? EaseWeight(clampedT) : clampedT; }

private:
    struct tPair {
        uint32_t mChannel = 0;
        float mValue = 0.0f;
    };
    // The layout's channel keys: the first free pair whatever the animation animates; a ninth is ignored.
    void StoreChannel(uint32_t channelHash, float value);
    float EaseWeight(float clampedT) const;
    // A pair's value, kept in its slot too.
    void SetPair(int32_t pair, uint32_t channelHash, float value);

    // What an update reads first, together: the time, the channels held and their values.
    float mSeconds = 0.0f;
    uint32_t mHeldSlots = 0;
    int32_t mInterpolation = LINEAR;
    uint16_t mTime = 0;
    bool mUseCurrent = false;
    float mSlotValues[NUM_SLOTS] = {};
    uint32_t mEvent = 0;
    int32_t mAudio = 0;
    float mEaseIn = 0.5f;
    float mEaseOut = 0.5f;
    float mEaseScale = 2.1f;
    cFEAnim* mOwner = nullptr;
    tPair mPairs[MAX_PAIRS];
    int32_t mPairCount = 0;
};

// An animation of its parent widget (type 8). Its own colour, position, rotation and scale hold the
// target's rest state; its children are its key frames in time order.
class cFEAnim : public cFEWidget {
public:
    // The animated channels.
    enum eChannelBit : uint32_t {
        ANIMATE_X = 0x1,
        ANIMATE_Y = 0x2,
        ANIMATE_Z = 0x4,
        ANIMATE_SCALE_X = 0x8,
        ANIMATE_SCALE_Y = 0x10,
        ANIMATE_R = 0x20,
        ANIMATE_G = 0x40,
        ANIMATE_B = 0x80,
        ANIMATE_A = 0x100,
        ANIMATE_DROP_SHADOW = 0x200,
        ANIMATE_ROT = 0x400,
    };
    // The mask bit that animates a channel name; 0 for a name that is no channel.
    static uint32_t ChannelBit(uint32_t channelHash);

    cFEAnim() : cFEWidget(FE_TYPE_ANIM) {}
    // Borrowed key frames are forgotten before the children go.
    ~cFEAnim() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void AddChild(cTextNode* child) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    bool WantsUpdate() const override { return true; }
    bool Update(float dt) override;
    // An animation draws nothing and has no widget children.
    void Render(const MATRIX44&, const float*) override {}
    void SetState(uint32_t states) override;
    void ClearState(uint32_t states) override;
    bool IsBusy() const override;
    bool HasStateAnim(uint32_t states) const override { return (mPlayStates & states) != 0; }
    void SkipToEnd(uint32_t states) override;

    // The time becomes frame / 30 seconds and the key frames are sought for it.
    void SetFrame(int32_t frame);
    // Back to the first key frame at time 0 (a spin group replays its button so).
    void Rewind() { SetFrame(0); }
    bool IsPlaying() const { return (mStates & mPlayStates) != 0; }

    uint32_t GetAnimateMask() const { return mAnimate; }
    const cFEKeyFrame* GetFirstFrame() const { return mFirstFrame; }
    bool IsBorrowing() const { return mBorrowed; }
    // Played once, or over and over from its first key frame.
    void SetLooping(bool on) { mLoop = on; }

private:
    cFEKeyFrame* OwnFirstFrame() const { return static_cast<cFEKeyFrame*>(mFirstChild); }
    cFEKeyFrame* LastFrame() const;
    void Seek(int32_t frame);
    // Puts the target's animated channels back to the rest state.
    void Restore();
    void Stop();
    void SetModalFlag(bool on);
    // The values between the current and the next key frame at t into the target.
    void Apply(float t);
    // The key frame's event to the screen and its sound through the front end's sound player.
    void Raise(const cFEKeyFrame* frame);

    uint32_t mAnimate = 0;
    uint32_t mPlayStates = 0;
    uint32_t mStates = 0;
    float mTime = 0.0f;
    cFEKeyFrame* mFirstFrame = nullptr;
    cFEKeyFrame* mCurrent = nullptr;
    cFEKeyFrame* mNext = nullptr;
    bool mLoop = false;
    bool mModal = false;
    bool mReset = false;
    bool mUseRealTime = false;
    bool mBorrowed = false;
    // The current key frame's values are applied at the next update even without time passing.
    bool mApplyNow = false;
    // The current key frame was reached without time passing (a skip to the end): its event and sound
    // are raised at the next update.
    bool mRaisePending = false;
    uint32_t mLocalLink = 0;
    cFEScreen* mScreen = nullptr;
    // Nodes of its block that are not key frames: read, never walked.
    cTextNode* mOtherNodes = nullptr;
    // The drop shadow's colour of a text target at rest.
    float mRestShadow[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
