// The front end's key-frame animations: states, seeking, the update and the channels they write.
#include "library/frontendlib/common/widget/feanim.h"

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"

namespace {

// Plays key frames on the parent widget, the target, while one of the listened-to states is set.
// SetValueForKey and AddChild fill the animation from its layout block, then Init picks the
// key-frame list and copies the target's rest values into the animation's own fields. SetState and
// ClearState start and stop playback; Update picks the pair of frames around mTime, has Apply
// write the blended channels into the target, advances the time and raises sounds and events.
// mCurrent equal to mNext means that no motion is left, and several methods test for exactly that.
constexpr uint32_t LOW_STATES = FE_DISPLAY_STATES;

// The index of a key here is its bit in mAnimate, so the order must match eChannelBit: AnimateR is
// at index 5 and sets 1 << 5 = 0x20, which is ANIMATE_R.
constexpr uint32_t ANIMATE_KEYS[] = {
    HashName("AnimateX"), HashName("AnimateY"), HashName("AnimateZ"),           HashName("AnimateScaleX"),
    HashName("AnimateScaleY"), HashName("AnimateR"), HashName("AnimateG"),      HashName("AnimateB"),
    HashName("AnimateA"), HashName("AnimateDropShadow"), HashName("AnimateRot")};
// In the bit order of eFEState, since the index becomes the bit in mPlayStates: StateIncrease is
// at index 4 and gives 0x10, FE_STATE_INCREASE.
constexpr uint32_t STATE_KEYS[] = {HashName("StateNormal"),  HashName("StateFocus"),    HashName("StateSelect"),
                                   HashName("StateDisable"), HashName("StateIncrease"), HashName("StateDecrease"),
                                   HashName("StateFull"),    HashName("StateTrigger"),  HashName("StateEnter"),
                                   HashName("StateExit")};
constexpr uint32_t KEY_LOOP = HashName("Loop");
constexpr uint32_t KEY_MODAL = HashName("Modal");
constexpr uint32_t KEY_RESET = HashName("Reset");
constexpr uint32_t KEY_USE_REAL_TIME = HashName("UseRealTime");
constexpr uint32_t KEY_LOCAL_LINK = HashName("LocalLink");

constexpr uint32_t CH_X = HashName("X");
constexpr uint32_t CH_Y = HashName("Y");
constexpr uint32_t CH_Z = HashName("Z");
constexpr uint32_t CH_SCALE_X = HashName("ScaleX");
constexpr uint32_t CH_SCALE_Y = HashName("ScaleY");
constexpr uint32_t CH_COLOUR[4] = {HashName("R"), HashName("G"), HashName("B"), HashName("A")};
constexpr uint32_t CH_SHADOW[4] = {HashName("DropShadowR"), HashName("DropShadowG"), HashName("DropShadowB"),
                                   HashName("DropShadowA")};
constexpr uint32_t CH_ROT[3] = {HashName("RotX"), HashName("RotY"), HashName("RotZ")};

// Guards the casts to cFEText in Init, Restore and Apply; on a target of another type the
// drop-shadow channels are ignored.
bool IsTextTarget(const cFEWidget* widget) {
    return widget != nullptr && (widget->GetType() == FE_TYPE_TEXT || widget->GetType() == FE_TYPE_TEXT_LIST);
}

// Without a manager the step is 0, so an animation on real time stands still.
float RealFrameTime() {
    const cFEManager* manager = cFEManager::Instance();
    return manager != nullptr ? manager->GetRealFrameTime() : 0.0f;
}

}  // namespace

// The hashes are case labels, so two channel names that hashed alike would not compile. The four
// shadow components share one bit, as do the three angles: they are animated as a group or not at
// all.
uint32_t cFEAnim::ChannelBit(uint32_t channelHash) {
    switch (channelHash) {
        case CH_X: return ANIMATE_X;
        case CH_Y: return ANIMATE_Y;
        case CH_Z: return ANIMATE_Z;
        case CH_SCALE_X: return ANIMATE_SCALE_X;
        case CH_SCALE_Y: return ANIMATE_SCALE_Y;
        case CH_COLOUR[0]: return ANIMATE_R;
        case CH_COLOUR[1]: return ANIMATE_G;
        case CH_COLOUR[2]: return ANIMATE_B;
        case CH_COLOUR[3]: return ANIMATE_A;
        case CH_SHADOW[0]:
        case CH_SHADOW[1]:
        case CH_SHADOW[2]:
        case CH_SHADOW[3]: return ANIMATE_DROP_SHADOW;
        case CH_ROT[0]:
        case CH_ROT[1]:
        case CH_ROT[2]: return ANIMATE_ROT;
        default: return 0;
    }
}

cFEAnim::~cFEAnim() {
    // Borrowed frames belong to the animation they came from; the own ones go with the children.
    mFirstFrame = mCurrent = mNext = nullptr;
    // These nodes were put aside by AddChild and are not in the child list, so deleting the
    // children would not reach them.
    DeleteTextNodeChain(mOtherNodes);
    mOtherNodes = nullptr;
}

void cFEAnim::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    const uint32_t hash = key.mHash;
    for (size_t bit = 0; bit < sizeof(ANIMATE_KEYS) / sizeof(ANIMATE_KEYS[0]); ++bit) {
        if (hash != ANIMATE_KEYS[bit]) continue;
        // A value other than "true" clears the bit, so a later line in the layout can take back an
        // earlier one.
        if (LayoutBool(value))
            mAnimate |= 1u << bit;
        else
            mAnimate &= ~(1u << bit);
        return;
    }
    for (size_t bit = 0; bit < sizeof(STATE_KEYS) / sizeof(STATE_KEYS[0]); ++bit) {
        if (hash != STATE_KEYS[bit]) continue;
        if (LayoutBool(value))
            mPlayStates |= 1u << bit;
        else
            mPlayStates &= ~(1u << bit);
        return;
    }
    if (hash == KEY_LOOP)
        mLoop = LayoutBool(value);
    else if (hash == KEY_MODAL)
        mModal = LayoutBool(value);
    else if (hash == KEY_RESET)
        mReset = LayoutBool(value);
    else if (hash == KEY_USE_REAL_TIME)
        mUseRealTime = LayoutBool(value);
    else if (hash == KEY_LOCAL_LINK)
        mLocalLink = value.ToHash();
    else
        cFEWidget::SetValueForKey(key, value);
}

// Key frames must arrive in time order: they are appended as given, and Seek and Update walk them
// without sorting.
void cFEAnim::AddChild(cTextNode* child) {
    if (child == nullptr) return;
    auto* frame = dynamic_cast<cFEKeyFrame*>(child);
    if (frame == nullptr) {
        // Only key frames are walked as an animation's children; anything else in its block is kept
        // aside (the reader is still filling it) and destroyed with the animation.
        child->mNextSibling = mOtherNodes;
        mOtherNodes = child;
        return;
    }
    cTextNode::AddChild(frame);
    // The frame needs its owner to ask which channels are animated when SetChannel looks for a
    // free pair.
    frame->SetOwner(this);
}

// Chooses the key frames, own ones first and otherwise those of the animation that LocalLink
// names, and records the target's rest state for Restore. It can run again: the list and the
// borrowed mark are set afresh.
void cFEAnim::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFEWidget::Init(screen, drawCounter);
    mScreen = screen;
    mFirstFrame = OwnFirstFrame();
    mBorrowed = false;
    if (mFirstFrame == nullptr && mLocalLink != 0 && screen != nullptr) {
        cFEWidget* other = screen->FindChild(mLocalLink);
        if (other != nullptr && other != this && other->IsAnim()) {
            // Takes the other animation's own children, not its mFirstFrame, so the result doesn't
            // depend on which of the two was initialised first. Links don't chain: linking to an
            // animation that itself borrows yields no frames.
            mFirstFrame = static_cast<cFEAnim*>(other)->OwnFirstFrame();
            mBorrowed = mFirstFrame != nullptr;
        }
    }
    SetFrame(0);
    if (mParent != nullptr) {
        // From here on this widget's own position, scale, rotation and colour are the target's
        // rest values, not a placement of the animation.
        mParent->CopyStateTo(this);
        if (IsTextTarget(mParent)) {
            const float* shadow = static_cast<const cFEText*>(mParent)->GetDropShadow();
            // The shadow's colour starts at index 2 of the array; the two values before it are not
            // animated, so they are not saved.
            for (int32_t i = 0; i < 4; ++i) mRestShadow[i] = shadow[2 + i];
        }
    }
    if (mModal && IsPlaying()) SetModalFlag(true);
}

cFEKeyFrame* cFEAnim::LastFrame() const {
    cFEKeyFrame* last = mFirstFrame;
    while (last != nullptr && last->GetNextFrame() != nullptr) last = last->GetNextFrame();
    return last;
}

// Frame 45 gives 1.5 seconds. A negative frame counts as 0.
void cFEAnim::SetFrame(int32_t frame) {
    if (frame < 0) frame = 0;
    mTime = static_cast<float>(frame) / cFEKeyFrame::FRAMES_PER_SECOND;
    Seek(frame);
}

void cFEAnim::Seek(int32_t frame) {
    // The key frame being played at the frame: the last that starts at or before it (the first when
    // none does), and the one after it.
    mCurrent = mFirstFrame;
    // With key frames at 0, 10 and 20, frame 12 gives 10 as current and 20 as next; frame 25 gives
    // 20 for both, which reads as finished. The walk stops at the first later frame, hence the
    // need for time order.
    for (cFEKeyFrame* k = mFirstFrame; k != nullptr && k->GetTime() <= frame; k = k->GetNextFrame()) mCurrent = k;
    if (mCurrent == nullptr) {
        mNext = nullptr;
        return;
    }
    // A frame marked to use current values is filled from the target here, and only for frame 0,
    // so the motion starts from wherever the target is at that moment.
    if (frame == 0 && mCurrent->GetUseCurrent() && mParent != nullptr) mParent->CaptureKeyFrame(mCurrent);
    mNext = mCurrent->GetNextFrame() != nullptr ? mCurrent->GetNextFrame() : mCurrent;
    mRaisePending = false;
}

// Only a modal animation touches the screen's flag; for the others each call does nothing.
void cFEAnim::SetModalFlag(bool on) {
    if (mModal && mScreen != nullptr) mScreen->mModalAnimation = on;
}

// Writes back only the animated channels, so changes made to the target's other values while the
// animation played are kept.
void cFEAnim::Restore() {
    cFEWidget* target = mParent;
    if (target == nullptr) return;
    if ((mAnimate & ANIMATE_X) != 0) target->mX = mX;
    if ((mAnimate & ANIMATE_Y) != 0) target->mY = mY;
    if ((mAnimate & ANIMATE_Z) != 0) target->mZ = mZ;
    if ((mAnimate & ANIMATE_SCALE_X) != 0) target->mScaleX = mScaleX;
    if ((mAnimate & ANIMATE_SCALE_Y) != 0) target->mScaleY = mScaleY;
    for (int32_t i = 0; i < 4; ++i)
        if ((mAnimate & (ANIMATE_R << i)) != 0) target->mColour[i] = mColour[i];
    if ((mAnimate & ANIMATE_ROT) != 0) target->mRotation = mRotation;
    if ((mAnimate & ANIMATE_DROP_SHADOW) != 0 && IsTextTarget(target))
        for (int32_t i = 0; i < 4; ++i) static_cast<cFEText*>(target)->SetDropShadowColour(i, mRestShadow[i]);
    target->mFlags |= TRANSFORM_DIRTY;
}

// Restore must come before SetFrame(0): seeking frame 0 may capture the target's values, and they
// should be the rest values, not those of the interrupted motion.
void cFEAnim::Stop() {
    Restore();
    SetFrame(0);
    mApplyNow = false;
}

void cFEAnim::SetState(uint32_t states) {
    const bool was = IsPlaying();
    if ((states & LOW_STATES) != 0)
        mStates = (mStates & ~LOW_STATES) | states;
    else
        mStates |= states;
    const bool now = IsPlaying();
    // With Reset, setting a listened-to state restarts the animation even when it is already
    // playing; without it, a repeated state lets the motion run on.
    if (mReset && (states & mPlayStates) != 0) {
        SetFrame(0);
        mApplyNow = true;
        // Raised before Update, which lowers it again when there is nothing to play beyond the
        // first frame.
        SetModalFlag(now);
        Update(0.0f);
        return;
    }
    if (was && !now) {
        Stop();
    } else if (!was && now) {
        // A frame that takes the target's current values takes them as the animation starts.
        if (mTime == 0.0f) Seek(0);
        mApplyNow = true;
    }
    // Modal only while something remains to be shown: a further key frame, or values still waiting
    // to be applied.
    SetModalFlag(now && (mCurrent != mNext || mApplyNow));
}

// The low four states are masked out and stay set; one of them leaves only when SetState puts
// another in its place.
void cFEAnim::ClearState(uint32_t states) {
    const bool was = IsPlaying();
    mStates &= ~(states & ~LOW_STATES);
    const bool now = IsPlaying();
    if (was && !now) Stop();
    SetModalFlag(now && (mCurrent != mNext || mApplyNow));
}

bool cFEAnim::IsBusy() const {
    // A loop has no end to wait for.
    return IsPlaying() && !mLoop && mCurrent != nullptr && mCurrent != mNext;
}

// Only moves the position to the last key frame. The next Update writes its values, and raises its
// event and sound, because mApplyNow gets it past the check for a finished animation.
void cFEAnim::SkipToEnd(uint32_t states) {
    if ((states & mPlayStates) == 0) return;
    cFEKeyFrame* last = LastFrame();
    if (last == nullptr) return;
    mCurrent = mNext = last;
    mTime = last->GetSeconds();
    mApplyNow = true;
    // The last frame counts as reached: an exit animation skipped still reports its end.
    mRaisePending = true;
}

// Writes the blend of mCurrent and mNext into the target. The interpolation kind is that of the
// earlier frame, and t may lie outside 0 to 1, as it is clamped here.
void cFEAnim::Apply(float t) {
    cFEWidget* target = mParent;
    if (target == nullptr || mCurrent == nullptr || mNext == nullptr) return;
    const cFEKeyFrame& a = *mCurrent;
    const cFEKeyFrame& b = *mNext;
    // A channel neither frame holds is left as it is; one the other frame lacks moves from or to 0.
    const uint32_t held = a.GetHeldSlots() | b.GetHeldSlots();
    const float u = cFEKeyFrame::ClampT(t);
    const bool steps = a.Steps();
    // The one share of every channel at this t (the interpolation of a, as Interpolate has it).
    const float w = steps ? 0.0f : a.Weight(u);
    // Returns false and leaves the output untouched when neither frame holds the slot. With values
    // 10 and 20 and a weight of 0.25 it writes 12.5; a stepping frame writes 10 until u reaches 1,
    // then 20.
    auto channel = [&](int32_t slot, float* out) {
        if ((held & (1u << slot)) == 0) return false;
        const float from = a.GetSlot(slot);
        const float to = b.GetSlot(slot);
        *out = steps ? (u < 1.0f ? from : to) : from + (to - from) * w;
        return true;
    };
    // Only position, scale and rotation count as movement; colour and shadow don't enter the
    // transform, so they leave it unmarked.
    bool moved = false;
    if ((mAnimate & ANIMATE_X) != 0) moved |= channel(cFEKeyFrame::SLOT_X, &target->mX);
    if ((mAnimate & ANIMATE_Y) != 0) moved |= channel(cFEKeyFrame::SLOT_Y, &target->mY);
    if ((mAnimate & ANIMATE_Z) != 0) moved |= channel(cFEKeyFrame::SLOT_Z, &target->mZ);
    if ((mAnimate & ANIMATE_SCALE_X) != 0) moved |= channel(cFEKeyFrame::SLOT_SCALE_X, &target->mScaleX);
    if ((mAnimate & ANIMATE_SCALE_Y) != 0) moved |= channel(cFEKeyFrame::SLOT_SCALE_Y, &target->mScaleY);
    for (int32_t i = 0; i < 4; ++i)
        if ((mAnimate & (ANIMATE_R << i)) != 0) channel(cFEKeyFrame::SLOT_R + i, &target->mColour[i]);
    if ((mAnimate & ANIMATE_DROP_SHADOW) != 0 && IsTextTarget(target)) {
        auto* text = static_cast<cFEText*>(target);
        for (int32_t i = 0; i < 4; ++i) {
            float value = 0.0f;
            if (channel(cFEKeyFrame::SLOT_SHADOW_R + i, &value)) text->SetDropShadowColour(i, value);
        }
    }
    constexpr uint32_t ROT_SLOTS =
        (1u << cFEKeyFrame::SLOT_ROT_X) | (1u << cFEKeyFrame::SLOT_ROT_Y) | (1u << cFEKeyFrame::SLOT_ROT_Z);
    if ((mAnimate & ANIMATE_ROT) != 0 && (held & ROT_SLOTS) != 0) {
        // The rotation is blended as a whole quaternion, so one held angle in either frame is
        // enough to write all of it; angles that a frame lacks count as 0.
        target->mRotation = QUAT::Slerp(a.GetRotation(), b.GetRotation(), u);
        moved = true;
    }
    if (moved) target->mFlags |= TRANSFORM_DIRTY;
}

// A slot or event of 0 means none. The sound needs only the player hook, while the event needs a
// screen to go to.
void cFEAnim::Raise(const cFEKeyFrame* frame) {
    if (frame == nullptr) return;
    if (frame->GetAudio() != 0 && cFEScreen::GetHooks().mPlaySound != nullptr) {
        const char* sound = cFEKeyFrame::GetSoundKeyword(frame->GetAudio());
        dbLog("[FE] Screen %s: key frame sound %s\n", mScreen != nullptr ? mScreen->GetName() : "", sound);
        cFEScreen::GetHooks().mPlaySound(sound);
    }
    if (frame->GetEvent() != 0 && mScreen != nullptr)
        mScreen->HandleEvent({tFEEventRecord::KIND_NAMED, frame->GetEvent(), 0, 0}, cFEEventHandler::FLAG_SELF);
}

bool cFEAnim::Update(float dt) {
    if (!IsPlaying() || mCurrent == nullptr) return true;
    // A finished animation stops writing here, so the target holds the last values until the state
    // leaves.
    if (mCurrent == mNext && !mApplyNow) return true;
    mApplyNow = false;
    const float step = mUseRealTime ? RealFrameTime() : dt;
    const int32_t frame = static_cast<int32_t>(mTime * cFEKeyFrame::FRAMES_PER_SECOND);
    // What this update raises, in order; raised last, as a screen may act on an event at once.
    const cFEKeyFrame* raised[2] = {nullptr, nullptr};
    bool reached = mRaisePending;
    mRaisePending = false;
    // Moves on by at most one key frame per update, so a long step skips no event. With key frames
    // at 0, 10 and 20 and the time at frame 24, this update reaches 10 and the next one reaches
    // 20.
    if (mCurrent != mNext && frame >= mNext->GetTime()) {
        mCurrent = mNext;
        if (mCurrent->GetNextFrame() != nullptr) mNext = mCurrent->GetNextFrame();
        reached = true;
    }
    if (mCurrent == mNext) {
        if (mLoop) {
            // The last frame is noted before the rewind, because SetFrame changes mCurrent. The
            // first frame then goes into the second place, so a wrap raises the last frame and
            // then the first.
            raised[0] = mCurrent;
            SetFrame(0);
        } else {
            SetModalFlag(false);
        }
    }
    const float from = mCurrent->GetSeconds();
    const float to = mNext->GetSeconds();
    // Key frames at 0.5 and 1.5 seconds with mTime at 0.75 give 0.25. When both are the same
    // frame, or share a time, t is 1, which selects the values of mNext and avoids a division by
    // zero.
    const float t = to == from ? 1.0f : (mTime - from) / (to - from);
    Apply(t);
    // A frame raises once: when reached, or the first at the start.
    if (reached || (step != 0.0f && mTime == 0.0f)) raised[1] = mCurrent;
    // Advanced after Apply, so the first update shows time 0, and before the raising, so an event
    // that restarts this animation doesn't have its new time moved on by this step.
    mTime += step;
    for (const cFEKeyFrame* frameRaised : raised)
        if (frameRaised != nullptr) Raise(frameRaised);
    return true;
}
