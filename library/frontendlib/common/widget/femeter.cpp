// The meter's fill, thumb and icons, and the flip book's frames and cross-fades.
#include "library/frontendlib/common/widget/femeter.h"

#include <cstdint>
#include <limits>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/fespingroup.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textnode.h"

namespace {

// Draws a value as a stretching fill, a moving thumb or a row of icons, and plays a flip book of
// textures. A meter's Update compares the selection's value with the displayed one; a change steps
// the fill or moves the thumb, and Render then turns the current fraction into a transform and
// Draw into a texture window. A flip book's Update advances a counter that selects the current and
// next frames and their alphas, while its state bits decide when it starts again. Both need Init
// before they draw, since their quads are built there from the final size and draw index.
constexpr uint32_t KEY_FILE = HashName("File");
constexpr uint32_t KEY_DIRECTION = HashName("Direction");
constexpr uint32_t KEY_TYPE = HashName("Type");
constexpr uint32_t KEY_OFFSET = HashName("Offset");
constexpr uint32_t KEY_FILL_RATE = HashName("FillRate");
constexpr uint32_t KEY_UV_FILL = HashName("UVFill");
constexpr uint32_t KEY_LOOP = HashName("Loop");
constexpr uint32_t KEY_FADE = HashName("Fade");
constexpr uint32_t KEY_RESET = HashName("Reset");
constexpr uint32_t KEY_MODAL = HashName("Modal");
constexpr uint32_t KEY_RATE = HashName("Rate");

constexpr const char* DIRECTIONS[] = {"up", "down", "left", "right"};
constexpr const char* TYPES[] = {"fill", "thumb", "count"};
// The state keys, bit 0 upwards.
constexpr uint32_t STATE_KEYS[] = {HashName("StateNormal"),  HashName("StateFocus"),    HashName("StateSelect"),
                                   HashName("StateDisable"), HashName("StateIncrease"), HashName("StateDecrease"),
                                   HashName("StateFull"),    HashName("StateTrigger"),  HashName("StateEnter"),
                                   HashName("StateExit")};
// Bits 0 to 3, the first four state keys. The flip book keeps them as a group apart from the
// higher bits, and setting one group leaves the other alone.
constexpr uint32_t LOW_STATES = 0xF;

// The index is stored directly as the direction or type, so the order of the name tables must
// match those constants. An unknown name gives -1, which the callers turn into their default.
template <size_t N>
int32_t NameIndex(const cTextSpan& value, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (value.Equals(names[i])) return static_cast<int32_t>(i);
    return -1;
}

int32_t FEHeap() {
    const cFEManager* manager = cFEManager::Instance();
    return manager != nullptr ? manager->GetHeap() : 0;
}

uint32_t FEMode() {
    const cFEManager* manager = cFEManager::Instance();
    return manager != nullptr ? manager->GetAllocationMode() : MEM_TEMP;
}

// The world transform as the base widget makes it, from a position shifted in the widget's own axes and
// the scale given.
MATRIX44 WorldOf(const MATRIX44& parentWorld, cFEWidget* widget, float dx, float dy, float scaleX, float scaleY) {
    const float x = widget->mX;
    const float y = widget->mY;
    const float sx = widget->mScaleX;
    const float sy = widget->mScaleY;
    const float parentW = widget->mParent != nullptr ? widget->mParent->mWidth : 1.0f;
    const float parentH = widget->mParent != nullptr ? widget->mParent->mHeight : 1.0f;
    // The shift is given along the widget's own axes, so it is rotated before it is added to the
    // position. Positions are fractions of the parent: a shift of 0.1 in a parent 0.5 wide adds
    // 0.2.
    const COORD3 shift = widget->mRotation.RotateVector(COORD3{dx, dy, 0.0f});
    widget->mX += parentW != 0.0f ? shift.x / parentW : 0.0f;
    widget->mY += parentH != 0.0f ? shift.y / parentH : 0.0f;
    widget->mScaleX = scaleX;
    widget->mScaleY = scaleY;
    MATRIX44 world;
    MATRIX44::Multiply(parentWorld, widget->ComputeLocalTransform(), world);
    // The widget was changed only so that ComputeLocalTransform would see the shifted values.
    // Without this restore the shift would add up from one render to the next.
    widget->mX = x;
    widget->mY = y;
    widget->mScaleX = sx;
    widget->mScaleY = sy;
    return world;
}

}  // namespace

// ---- cFEMeter ----

cFEMeter::~cFEMeter() {
    delete[] mIcons;
    ReleaseFETexture(&mTexture);
}

void cFEMeter::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (mSelection.SetValue(key, value)) return;
    const uint32_t hash = key.mHash;
    if (hash == KEY_FILE) {
        char name[NAME_LENGTH];
        value.CopyTo(name, sizeof(name));
        const int32_t texture = FindFETexture(name);
        // A name no pack holds is left to the common keys.
        if (texture == -1) {
            cFEWidget::SetValueForKey(key, value);
            return;
        }
        // The old texture is let go only after the new name was found, so a failed lookup leaves
        // the meter with the picture it had.
        ReleaseFETexture(&mTexture);
        mTexture = texture;
    } else if (hash == KEY_DIRECTION) {
        const int32_t direction = NameIndex(value, DIRECTIONS);
        mDirection = direction >= 0 ? direction : UP;
    } else if (hash == KEY_TYPE) {
        const int32_t type = NameIndex(value, TYPES);
        mType = type >= 0 ? type : FILL;
    } else if (hash == KEY_OFFSET) {
        mOffset = value.ToFloat();
    } else if (hash == KEY_FILL_RATE) {
        const int32_t rate = value.ToInt();
        // Negative rates become 0, which GetFraction treats as a fill that finishes at once, and
        // this also keeps its division away from them.
        mFillRate = rate > 0 ? rate : 0;
    } else if (hash == KEY_UV_FILL) {
        mUVFill = LayoutBool(value);
    } else {
        cFEWidget::SetValueForKey(key, value);
    }
}

void cFEMeter::AssignDrawOrder(int32_t* counter) {
    if (counter != nullptr) mDrawIndex = (*counter)++;
}

void cFEMeter::Init(cFEScreen* screen, int32_t* drawCounter) {
    mSelection.Bind(this, screen);
    cFEWidget::Init(screen, drawCounter);
    const bool sourced = mSelection.GetDataSource() != nullptr;
    // Without a source the values run from the first index to the count inclusive.
    if (!sourced && mSelection.GetCount() < INT32_MAX) mSelection.SetCount(mSelection.GetCount() + 1);
    mSelection.Clamp();
    if (cFESpinGroup* group = FindEnclosingSpinGroup(mParent)) group->AddSelection(&mSelection);
    if (mType == COUNT) {
        // Leaves out the index added above: a count of 5 from a minimum of 0 is now 6, and 6 - 0 -
        // 1 gives 5 icons. The subtraction is in 64 bits because the minimum may be far below
        // zero.
        const int64_t icons = static_cast<int64_t>(mSelection.GetCount()) - mSelection.GetMinimum() - (sourced ? 0 : 1);
        mIconCount = icons < 0 ? 0 : (icons > MAX_ICONS ? MAX_ICONS : static_cast<int32_t>(icons));
    }
    // Starts at the end of the fill, so the meter opens at its value instead of filling up to it.
    mFillStep = mFillRate;
    if (RenderObjectExists()) {
        if (cShaderConstantNameRegistry* names = cSubmitRender::Instance().GetShaderConstantNameRegistry()) {
            mScaleConstant = names->GetConstantIndex(HashTextCrc("gUV0Scale"));
            mOffsetConstant = names->GetConstantIndex(HashTextCrc("gUV0Offset"));
        }
    }
    // Must come before MakeQuads, which does nothing until it is set. Size changes made earlier,
    // while the layout is read, therefore build no quads.
    mAttached = true;
    MakeQuads();
    mDisplayed = GetValue();
    mPrevious = mDisplayed;
    if (mType == FILL) RecomputeFill();
    if (mType == THUMB) PlaceThumb();
}

void cFEMeter::MakeQuads() {
    if (!mAttached) return;
    const float uvs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (mType != COUNT) {
        const float corners[4] = {0.0f, 0.0f, mWidth, mHeight};
        mQuad.Make(corners, uvs, mType == FILL ? FILL_MATERIAL : MATERIAL, mDrawIndex, false);
        return;
    }
    if (mIconCount <= 0) return;
    // The array is allocated once and later size changes only rewrite its corners, so mIconCount
    // must not grow afterwards. If the allocation fails, a count of 0 keeps Draw away from the
    // null array.
    if (mIcons == nullptr) mIcons = new (MAP_FE, FEHeap(), FEMode()) cFEQuad[static_cast<size_t>(mIconCount)];
    if (mIcons == nullptr) {
        mIconCount = 0;
        return;
    }
    // Each icon a copy of the meter's size, the next one the size plus the offset (a fraction of the
    // parent's size) on from the last.
    const float parentW = mParent != nullptr ? mParent->mWidth : 1.0f;
    const float parentH = mParent != nullptr ? mParent->mHeight : 1.0f;
    float stepX = 0.0f;
    float stepY = 0.0f;
    switch (mDirection) {
        // Y grows downwards, so going up is negative. With a height of 0.1, an offset of 0.02 and
        // a parent 0.5 high, the step is -0.11 and the third icon starts at -0.22.
        case UP: stepY = -(mHeight + mOffset * parentH); break;
        case DOWN: stepY = mHeight + mOffset * parentH; break;
        case LEFT: stepX = -(mWidth + mOffset * parentW); break;
        default: stepX = mWidth + mOffset * parentW; break;
    }
    for (int32_t i = 0; i < mIconCount; ++i) {
        const float x = stepX * static_cast<float>(i);
        const float y = stepY * static_cast<float>(i);
        const float corners[4] = {x, y, x + mWidth, y + mHeight};
        mIcons[i].Make(corners, uvs, MATERIAL, mDrawIndex, false);
    }
}

void cFEMeter::SetWidth(float w) {
    cFEWidget::SetWidth(w);
    MakeQuads();
}

void cFEMeter::SetHeight(float h) {
    cFEWidget::SetHeight(h);
    MakeQuads();
}

// Without a source the value is the selected index. A source's fraction is mapped between the
// minimum and the count, so 0.25 of 0 to 200 gives 50; an integer passes through unchanged, and
// any other kind counts as 0.
int32_t cFEMeter::GetValue() const {
    const int32_t index = mSelection.GetIndex();
    if (mSelection.GetDataSource() == nullptr) return index;
    const tFEDataValue value = mSelection.GetSourceValue(index);
    if (value.mKind == tFEDataValue::FRACTION) {
        // In 64 bits and kept to the 32-bit range: a source's range or fraction cannot wrap the value.
        const double minimum = mSelection.GetMinimum();
        const double mapped = minimum + (static_cast<double>(mSelection.GetCount()) - minimum) * value.mFraction;
        return mapped >= 2147483647.0 ? INT32_MAX
                                      : (mapped <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(mapped));
    }
    return value.mKind == tFEDataValue::INTEGER ? value.mInteger : 0;
}

// Blends from the previous value to the displayed one as the steps pass. With n at 10, a change
// from 2 to 6 and step 4 of 8, it gives 0.2 + 0.5 * 0.4 = 0.4. An empty range gives 0 instead of
// dividing by zero.
float cFEMeter::GetFraction() const {
    const int32_t n = mSelection.GetDataSource() == nullptr ? mSelection.GetCount() - 1 : mSelection.GetCount();
    if (n <= 0) return 0.0f;
    const float current = static_cast<float>(mDisplayed) / static_cast<float>(n);
    const float previous = static_cast<float>(mPrevious) / static_cast<float>(n);
    // A fill rate of 0 is done at once.
    float t = mFillRate > 0 ? static_cast<float>(mFillStep) / static_cast<float>(mFillRate) : 1.0f;
    if (t > 1.0f) t = 1.0f;
    return previous + t * (current - previous);
}

bool cFEMeter::Update(float) {
    const int32_t value = GetValue();
    // The change handling takes the change's update as the fill's first step.
    if (value != mDisplayed) {
        OnValueChanged(value);
        return true;
    }
    // A step beyond the rate marks a fill that has settled, so the parent's states are not set
    // again on every update.
    if (mType != FILL || mFillStep > mFillRate) return true;
    RecomputeFill();
    return true;
}

void cFEMeter::OnValueChanged(int32_t value) {
    mFlags |= TRANSFORM_DIRTY;
    const int32_t old = mDisplayed;
    mDisplayed = value;
    if (mType == FILL) {
        // True for the first change after Init, which left both values equal: the fill then jumps
        // to its target and sets no increase or decrease state. Starting at 3, a change to 5
        // jumps, and a later change to 8 fills from 5.
        if (old == mPrevious) {
            mFillStep = mFillRate;
        } else {
            mPrevious = old;
            if (mParent != nullptr) mParent->SetState(value > old ? FE_STATE_INCREASE : FE_STATE_DECREASE);
            mFillStep = 0;
        }
        RecomputeFill();
    } else if (mType == THUMB) {
        PlaceThumb();
    }
}

void cFEMeter::RecomputeFill() {
    mFlags |= TRANSFORM_DIRTY;
    float sx = 1.0f;
    float sy = 1.0f;
    GetEffectiveScale(&sx, &sy);
    // The count stops at the largest integer: a layout may give that as its rate.
    if (mFillStep < std::numeric_limits<int32_t>::max()) ++mFillStep;
    const float f = GetFraction();
    if (mFillStep > mFillRate && mParent != nullptr) {
        if (f == 1.0f)
            mParent->SetState(FE_STATE_FULL);
        else
            mParent->ClearState(FE_STATE_FULL | FE_STATE_INCREASE | FE_STATE_DECREASE);
    }
    mUVScale[0] = mUVScale[1] = 1.0f;
    mUVOffset[0] = mUVOffset[1] = 0.0f;
    const float e = 1.0f - f;
    const bool vertical = mDirection == UP || mDirection == DOWN;
    const int32_t axis = vertical ? 1 : 0;
    const bool mirrored = (vertical ? sy : sx) < 0.0f;
    // The window starts at the texture's beginning, or f before its end; mirroring or "UVFill" turns it.
    const bool fromEnd = (mDirection == UP || mDirection == LEFT) ? (mirrored || mUVFill) : !(mirrored || mUVFill);
    // Only the filled axis is narrowed. Filling right to 0.25 without mirroring or "UVFill" gives
    // scale 0.25 and offset 0.75, the last quarter of the texture; filling left gives offset 0,
    // the first quarter.
    mUVScale[axis] = f;
    if (fromEnd) mUVOffset[axis] = e;
}

void cFEMeter::PlaceThumb() {
    cFEWidget* thumb = FirstWidgetChild();
    if (thumb == nullptr || mWidth <= 0.0f || mHeight <= 0.0f) return;
    const int32_t minimum = mSelection.GetMinimum();
    const int32_t last = mSelection.GetDataSource() == nullptr ? mSelection.GetCount() - 1 : mSelection.GetCount();
    // The subtractions are done in double because the integers' difference could overflow. A range
    // without length puts the thumb at its start.
    float t = last > minimum ? static_cast<float>(static_cast<double>(mDisplayed) - minimum) /
                                   static_cast<float>(static_cast<double>(last) - minimum)
                             : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // The thumb travels between the offset from each end of the track.
    const bool vertical = mDirection == UP || mDirection == DOWN;
    const float size = vertical ? thumb->mHeight / mHeight : thumb->mWidth / mWidth;
    // What is left of the track after both offsets and the thumb itself, as a fraction of the
    // meter. With an offset of 0.05, a thumb of 0.1 and t at 0.5, the travel is 0.8 and the thumb
    // sits at 0.45. A thumb too long for the track stays at the offset.
    const float travel = 1.0f - 2.0f * mOffset - size;
    const bool reversed = mDirection == UP || mDirection == LEFT;
    const float at = mOffset + (reversed ? 1.0f - t : t) * (travel > 0.0f ? travel : 0.0f);
    if (vertical)
        thumb->mY = at;
    else
        thumb->mX = at;
    thumb->mFlags |= TRANSFORM_DIRTY;
}

bool cFEMeter::IsBusy() const {
    // The fill stops being busy when its step equals the rate, where the fraction has reached its
    // target, though Update still makes one more step to settle the states.
    if (mType == FILL && mFillStep < mFillRate) return true;
    return cFEWidget::IsBusy();
}

void cFEMeter::RefreshData(int32_t param) {
    cFEWidget::RefreshData(param);
    mSelection.OnDataChanged();
}

void cFEMeter::OnSelectionChanged(cFESelection*) { mFlags |= TRANSFORM_DIRTY; }

void cFEMeter::Render(const MATRIX44& parentWorld, const float parentColour[4]) {
    const bool dirty = HasFlag(TRANSFORM_DIRTY);
    if (dirty) {
        float dx = 0.0f;
        float dy = 0.0f;
        float scaleX = mScaleX;
        float scaleY = mScaleY;
        if (mType == FILL) {
            // The fill shrinks towards the end it grows from, which stays in place.
            const float f = GetFraction();
            const bool corner = HasFlag(CORNER_SCALING);
            if (mDirection == UP || mDirection == DOWN) {
                const float anchor = mDirection == UP ? mHeight : 0.0f;
                // Moves the shrunken quad so that its anchored edge stays put. Filling up with
                // corner scaling, height 0.4, scale 1 and f at 0.25, dy is 0.3; the quad is 0.1
                // high and its bottom is still at 0.4. Without corner scaling the quad shrinks
                // about its pivot, so the anchor is measured from there.
                dy = mScaleY * (1.0f - f) * (corner ? anchor : anchor - mPivot.y);
            } else {
                const float anchor = mDirection == LEFT ? mWidth : 0.0f;
                dx = mScaleX * (1.0f - f) * (corner ? anchor : anchor - mPivot.x);
            }
            // RecomputeFill left the fraction in the filled axis and 1 in the other, so the quad
            // shrinks by the same amount as its texture window and the picture is cropped, not
            // squeezed.
            scaleX *= mUVScale[0];
            scaleY *= mUVScale[1];
        }
        mWorld = WorldOf(parentWorld, this, dx, dy, scaleX, scaleY);
    }
    const float colour[4] = {mColour[0] * parentColour[0], mColour[1] * parentColour[1], mColour[2] * parentColour[2],
                             mColour[3] * parentColour[3]};
    if (HasFlag(VISIBLE) && mColour[3] > FE_MIN_ALPHA) Draw(mWorld, colour);
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) {
        // Hidden children are marked too. This meter's own flag is cleared below, so a child shown
        // later would otherwise keep a world transform from before the move.
        if (dirty) child->mFlags |= TRANSFORM_DIRTY;
        if (child->HasFlag(VISIBLE) && child->mColour[3] > FE_MIN_ALPHA) child->Render(mWorld, colour);
    }
    mFlags &= ~TRANSFORM_DIRTY;
}

void cFEMeter::Draw(const MATRIX44& world, const float colour[4]) {
    if (mTexture == -1) return;
    if (mType == COUNT) {
        const int64_t units = static_cast<int64_t>(mDisplayed) - mSelection.GetMinimum();
        // The cap keeps the loop inside the icon array when the value rises above the range that
        // Init counted.
        const int32_t shown = units > mIconCount ? mIconCount : static_cast<int32_t>(units);
        for (int32_t i = 0; i < shown; ++i) mIcons[i].Draw(mTexture, world, colour);
        return;
    }
    if (mType != FILL || !RenderObjectExists()) {
        mQuad.Draw(mTexture, world, colour);
        return;
    }
    // The texture window of the fill, for this draw only.
    cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
    int32_t set = -1;
    if (stack != nullptr && mScaleConstant != -1 && mOffsetConstant != -1) {
        const COORD4 scale(mUVScale[0], mUVScale[1], 0.0f, 0.0f);
        const COORD4 offset(mUVOffset[0], mUVOffset[1], 0.0f, 0.0f);
        stack->BeginSet("library/frontendlib/common/widget/femeter", __LINE__);
        stack->SetConstantCopy(HashTextCrc("gUV0Scale"), mScaleConstant, 1, &scale);
        stack->SetConstantCopy(HashTextCrc("gUV0Offset"), mOffsetConstant, 1, &offset);
        set = stack->EndSet();
    }
    const bool pushed = set != -1 && PushedOnto(stack, [&] { stack->Push(set, SCSID_FE); });
    mQuad.Draw(mTexture, world, colour);
    // Popped only if the push took place, to keep the stack balanced. The set is released after
    // the draw that uses it, whether or not it was pushed.
    if (pushed) stack->Pop(SCSID_FE);
    if (set != -1) stack->ReleaseSet(set);
}

// ---- cFEFlipFrame ----

cFEFlipFrame::~cFEFlipFrame() { ReleaseFETexture(&mTexture); }

void cFEFlipFrame::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (key.mHash != KEY_FILE) {
        cFEWidget::SetValueForKey(key, value);
        return;
    }
    char name[256];
    value.CopyTo(name, sizeof(name));
    const int32_t texture = FindFETexture(name);
    // Set even when the texture is not found, so it records that a file was named, not that there
    // is a picture to draw.
    mLoaded = true;
    if (texture == -1) {
        cFEWidget::SetValueForKey(key, value);
        return;
    }
    ReleaseFETexture(&mTexture);
    mTexture = texture;
}

// ---- cFEFlipBook ----

void cFEFlipBook::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    const uint32_t hash = key.mHash;
    // The position in the table is the bit number: "StateSelect" is third and sets 1 << 2, which
    // is 4. A false value takes the bit out again.
    for (size_t bit = 0; bit < sizeof(STATE_KEYS) / sizeof(STATE_KEYS[0]); ++bit) {
        if (hash != STATE_KEYS[bit]) continue;
        if (LayoutBool(value))
            mTrigger |= 1u << bit;
        else
            mTrigger &= ~(1u << bit);
        return;
    }
    if (hash == KEY_LOOP) {
        mLoop = LayoutBool(value);
    } else if (hash == KEY_FADE) {
        mFade = LayoutBool(value);
    } else if (hash == KEY_RESET) {
        mReset = LayoutBool(value);
    } else if (hash == KEY_MODAL) {
        mModal = LayoutBool(value);
    } else if (hash == KEY_RATE) {
        // At least one update a frame: the counter is taken modulo the rate.
        const int32_t rate = value.ToInt();
        mRate = static_cast<uint16_t>(rate < 1 ? 1 : (rate > 0xFFFF ? 0xFFFF : rate));
    } else {
        cFEWidget::SetValueForKey(key, value);
    }
}

void cFEFlipBook::AssignDrawOrder(int32_t* counter) {
    if (counter != nullptr) mDrawIndex = (*counter)++;
}

void cFEFlipBook::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFEWidget::Init(screen, drawCounter);
    mScreen = screen;
    const float corners[4] = {0.0f, 0.0f, mWidth, mHeight};
    const float uvs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    mCurrentQuad.Make(corners, uvs, cFEBitmap::MATERIAL, mDrawIndex, false);
    // Needed only for cross-fades. Draw reaches this quad only while mFadeNow is set, which comes
    // from mFade, so the fade setting must be known before Init.
    if (mFade) mNextQuad.Make(corners, uvs, cFEBitmap::MATERIAL, mDrawIndex, false);
    mHost = mParent != nullptr && mParent->GetType() == FE_TYPE_METER ? static_cast<const cFEMeter*>(mParent) : nullptr;
    Rewind();
}

// Counts only flip frame children, so other widgets among them do not shift the numbering. An
// index past the last frame gives null, which is how the book finds its end.
cFEFlipFrame* cFEFlipBook::FrameAt(int32_t index) const {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) {
        if (child->GetType() != FE_TYPE_FLIP_FRAME) continue;
        if (index-- == 0) return static_cast<cFEFlipFrame*>(child);
    }
    return nullptr;
}

void cFEFlipBook::SelectFrame(int32_t counter) {
    const int32_t frame = counter / mRate;
    mCurrent = FrameAt(frame);
    // A null next frame means the book has come to rest, since Update then stops counting. The
    // last frame is therefore made its own successor below, so that it is still shown for its full
    // time.
    mNext = mCurrent != nullptr ? FrameAt(frame + 1) : nullptr;
    mFadeNow = mFade;
    if (mCurrent != nullptr && mNext == nullptr) {
        // The last frame has nothing to fade into: it shows alone.
        mNext = mCurrent;
        mFadeNow = false;
    }
    Blend();
}

void cFEFlipBook::Rewind() {
    mCounter = 0;
    SelectFrame(0);
}

void cFEFlipBook::Blend() {
    if (!mFadeNow || mNext == nullptr || mNext == mCurrent) {
        mCurrentAlpha = 1.0f;
        mNextAlpha = 0.0f;
        return;
    }
    // At a rate of 4, counter 9 is one update into frame 2: the current frame gets alpha 0.75 and
    // the next 0.25.
    const float f = static_cast<float>(mCounter % mRate) / static_cast<float>(mRate);
    mCurrentAlpha = 1.0f - f;
    mNextAlpha = f;
}

void cFEFlipBook::SetModal(bool on) {
    if (mModal && mScreen != nullptr) mScreen->mModalAnimation = on;
}

bool cFEFlipBook::Update(float) {
    if (!IsPlaying()) return true;
    // Frames change only on multiples of the rate. With two frames at a rate of 2, the second is
    // selected at counter 2 and the end is found at 4; a looping book then returns to frame 0,
    // while any other keeps its last frame with no next one.
    if (mCounter != 0 && mCounter % mRate == 0) {
        if (FrameAt(mCounter / mRate) != nullptr) {
            SelectFrame(mCounter);
        } else {
            // Past the last frame.
            mCounter = 0;
            if (mLoop) {
                SelectFrame(0);
            } else {
                mNext = nullptr;
                SetModal(false);
            }
        }
    }
    // A book that resets goes back to its first frame and turns itself inactive once it has run
    // out.
    if (mNext == nullptr && mReset) {
        Rewind();
        mFlags &= ~ACTIVE;
    }
    if (mFadeNow) Blend();
    // Without a next frame the book rests on its last one.
    if (mNext != nullptr) ++mCounter;
    return true;
}

// Replaces the group of bits being set and keeps the other: from 0x12, setting 0x4 gives 0x14, and
// setting 0x20 gives 0x22. A state above the low four restarts the book even if it is already
// playing; a low one rewinds it only when that stops it.
void cFEFlipBook::SetState(uint32_t states) {
    const bool was = IsPlaying();
    if ((states & LOW_STATES) != 0)
        mStates = (mStates & ~LOW_STATES) | states;
    else
        mStates = (mStates & LOW_STATES) | states;
    if ((was && !IsPlaying()) || states > LOW_STATES) Rewind();
    SetModal(IsPlaying());
}

void cFEFlipBook::ClearState(uint32_t states) {
    const bool was = IsPlaying();
    // The low states cannot be cleared, only replaced through SetState: clearing 0x14 from 0x14
    // leaves 0x04.
    mStates &= ~(states & ~LOW_STATES);
    if (was && !IsPlaying()) {
        Rewind();
        SetModal(false);
    }
}

void cFEFlipBook::Render(const MATRIX44& parentWorld, const float parentColour[4]) {
    // The frames are drawn by the book, not rendered as children.
    if (HasFlag(TRANSFORM_DIRTY)) MATRIX44::Multiply(parentWorld, ComputeLocalTransform(), mWorld);
    mFlags &= ~TRANSFORM_DIRTY;
    const float colour[4] = {mColour[0] * parentColour[0], mColour[1] * parentColour[1], mColour[2] * parentColour[2],
                             mColour[3] * parentColour[3]};
    if (HasFlag(VISIBLE) && mColour[3] > FE_MIN_ALPHA) Draw(mWorld, colour);
}

void cFEFlipBook::Draw(const MATRIX44& world, const float colour[4]) {
    if (!IsPlaying() || mCurrent == nullptr) return;
    // Inside a meter the current frame is drawn on the meter's own quad, so it follows the meter's
    // size.
    const cFEQuad& quad = mHost != nullptr ? mHost->GetFirstQuad() : mCurrentQuad;
    const float current[4] = {colour[0], colour[1], colour[2], colour[3] * mCurrentAlpha};
    if (mCurrent->GetTexture() != -1) quad.Draw(mCurrent->GetTexture(), world, current);
    // The next frame goes over the current one, and only during a real fade; a last frame that is
    // its own successor would otherwise be drawn twice.
    if (!mFadeNow || mNext == nullptr || mNext == mCurrent || mNext->GetTexture() == -1) return;
    const float next[4] = {colour[0], colour[1], colour[2], colour[3] * mNextAlpha};
    mNextQuad.Draw(mNext->GetTexture(), world, next);
}
