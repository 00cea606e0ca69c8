// The widgets that show a value or play frames: the meter (a fill, a thumb on a track or a row of icons)
// and the flip book with its frames.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/feselection.h"

class cFEMeter : public cFEWidget, public cFESelectionOwner {
public:
    enum eDirection : int32_t { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3 };
    enum eType : int32_t { FILL = 0, THUMB = 1, COUNT = 2 };
    // A count meter draws at most this many icons, whatever count its layout or source gives.
    static constexpr int32_t MAX_ICONS = 32;
    static constexpr int32_t NAME_LENGTH = 40;
    static constexpr const char* FILL_MATERIAL = "FEMeter";
    static constexpr const char* MATERIAL = "FEBitmap";

    cFEMeter() : cFEWidget(FE_TYPE_METER), mSelection(this) {}
    ~cFEMeter() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    bool WantsUpdate() const override { return true; }
    bool Update(float dt) override;
    void Render(const MATRIX44& parentWorld, const float parentColour[4]) override;
    void Draw(const MATRIX44& world, const float colour[4]) override;
    void AssignDrawOrder(int32_t* counter) override;
    int32_t GetDrawOrder() const override { return mDrawIndex; }
    void SetWidth(float w) override;
    void SetHeight(float h) override;
    bool IsBusy() const override;
    void RefreshData(int32_t param) override;
    void OnSelectionChanged(cFESelection* selection) override;

    // The value shown: the index, or the bound source's value at the index (a fraction mapped onto the
    // range and truncated).
    int32_t GetValue() const;
    // The filled fraction as it shows now, moving from the previous value's towards the displayed one.
    float GetFraction() const;
    cFESelection& GetSelection() { return mSelection; }
    int32_t GetTexture() const { return mTexture; }
    int32_t GetDirection() const { return mDirection; }
    int32_t GetMeterType() const { return mType; }
    int32_t GetDisplayed() const { return mDisplayed; }
    int32_t GetPrevious() const { return mPrevious; }
    int32_t GetFillStep() const { return mFillStep; }
    const float* GetUVScale() const { return mUVScale; }
    const float* GetUVOffset() const { return mUVOffset; }
    int32_t GetIconCount() const { return mIconCount; }
    // The quad a flip book it hosts draws its frames on: the first icon's, else the meter's own.
    const cFEQuad& GetFirstQuad() const { return mIconCount > 0 ? mIcons[0] : mQuad; }
    const cFEQuad& GetQuad() const { return mQuad; }
    const cFEQuad* GetIcon(int32_t index) const { return index >= 0 && index < mIconCount ? &mIcons[index] : nullptr; }

private:
    void OnValueChanged(int32_t value);
    void RecomputeFill();
    void PlaceThumb();
    void MakeQuads();

    cFESelection mSelection;
    int32_t mTexture = -1;
    int32_t mDirection = UP;
    int32_t mType = FILL;
    float mOffset = 0.0f;
    int32_t mDisplayed = 0;
    int32_t mPrevious = 0;
    int32_t mFillRate = 0;
    int32_t mFillStep = 0;
    float mUVScale[2] = {1.0f, 1.0f};
    float mUVOffset[2] = {0.0f, 0.0f};
    bool mUVFill = false;
    int32_t mIconCount = 0;
    cFEQuad* mIcons = nullptr;
    cFEQuad mQuad;
    int32_t mDrawIndex = 0;
    // The constants' ids in the renderer's registry, looked up at attach.
    int32_t mScaleConstant = -1;
    int32_t mOffsetConstant = -1;
    bool mAttached = false;
};

// One frame of a flip book: a texture the book draws.
class cFEFlipFrame : public cFEWidget {
public:
    cFEFlipFrame() : cFEWidget(FE_TYPE_FLIP_FRAME) {}
    ~cFEFlipFrame() override;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    int32_t GetTexture() const { return mTexture; }
    bool IsLoaded() const { return mLoaded; }

private:
    int32_t mTexture = -1;
    bool mLoaded = false;
};

// Shows its frames in turn while its states meet the states its layout names: "Rate" updates a frame,
// with "Fade" a cross-fade into the next, "Loop" to start again, "Reset" to rewind and stop, "Modal" to
// hold its screen while it plays.
class cFEFlipBook : public cFEWidget {
public:
    cFEFlipBook() : cFEWidget(FE_TYPE_FLIP_BOOK) {}

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    bool WantsUpdate() const override { return true; }
    bool Update(float dt) override;
    void Render(const MATRIX44& parentWorld, const float parentColour[4]) override;
    void Draw(const MATRIX44& world, const float colour[4]) override;
    void AssignDrawOrder(int32_t* counter) override;
    int32_t GetDrawOrder() const override { return mDrawIndex; }
    void SetState(uint32_t states) override;
    void ClearState(uint32_t states) override;

    bool IsPlaying() const { return (mStates & mTrigger) != 0; }
    const cFEFlipFrame* GetCurrentFrame() const { return mCurrent; }
    const cFEFlipFrame* GetNextFrame() const { return mNext; }
    float GetCurrentAlpha() const { return mCurrentAlpha; }
    float GetNextAlpha() const { return mNextAlpha; }
    int32_t GetCounter() const { return mCounter; }
    uint32_t GetStates() const { return mStates; }
    const cFEMeter* GetHost() const { return mHost; }
    // Back to frame 0 with the counter at 0 (a spin group replays its button so).
    void Rewind();

private:
    cFEFlipFrame* FrameAt(int32_t index) const;
    void SelectFrame(int32_t counter);
    void Blend();
    void SetModal(bool on);

    cFEFlipFrame* mCurrent = nullptr;
    cFEFlipFrame* mNext = nullptr;
    cFEQuad mCurrentQuad;
    cFEQuad mNextQuad;
    uint16_t mRate = 1;
    uint16_t mCounter = 0;
    bool mLoop = false;
    bool mFade = false;
    // Fade as it applies to the current frame: off at the last frame, which has none to fade into.
    bool mFadeNow = false;
    bool mReset = false;
    bool mModal = false;
    uint32_t mTrigger = 0;
    uint32_t mStates = 0;
    float mCurrentAlpha = 1.0f;
    float mNextAlpha = 0.0f;
    const cFEMeter* mHost = nullptr;
    cFEScreen* mScreen = nullptr;
    int32_t mDrawIndex = 0;
};
