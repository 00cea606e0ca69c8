// The widget base, the class table and the layout reader.
#include "library/frontendlib/common/fewidget.h"

#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fesubscreenmanager.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/febutton.h"
#include "library/frontendlib/common/widget/feedit.h"
#include "library/frontendlib/common/widget/fegrid.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/femoviebox.h"
#include "library/frontendlib/common/widget/feparticlefx.h"
#include "library/frontendlib/common/widget/fespingroup.h"
#include "library/frontendlib/common/widget/fetable.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"

namespace {

// The layout keys, hashed once.
constexpr uint32_t KEY_X = HashName("X");
constexpr uint32_t KEY_Y = HashName("Y");
constexpr uint32_t KEY_Z = HashName("Z");
constexpr uint32_t KEY_W = HashName("W");
constexpr uint32_t KEY_H = HashName("H");
constexpr uint32_t KEY_SCALE_X = HashName("ScaleX");
constexpr uint32_t KEY_SCALE_Y = HashName("ScaleY");
constexpr uint32_t KEY_R = HashName("R");
constexpr uint32_t KEY_G = HashName("G");
constexpr uint32_t KEY_B = HashName("B");
constexpr uint32_t KEY_A = HashName("A");
constexpr uint32_t KEY_VISIBLE = HashName("Visible");
constexpr uint32_t KEY_ACTIVE = HashName("Active");
constexpr uint32_t KEY_CORNER_SCALING = HashName("CornerScaling");
constexpr uint32_t KEY_DRAG_DROP = HashName("DragDrop");
constexpr uint32_t KEY_ROT_X = HashName("RotX");
constexpr uint32_t KEY_ROT_Y = HashName("RotY");
constexpr uint32_t KEY_ROT_Z = HashName("RotZ");
// The name UpdateDrag gives a drag's clone once the drag begins. It is not a layout key, so
// ApplyCommonValue has no case for it.
constexpr uint32_t DRAGGING_CLONE = HashName("DraggingClone");


// A layout number. Nearly every value of a layout has one or two digits after the point and few
// before it ("0.5", "0.05", "1.25"); those are looked up in tables made once by the reader's own
// conversion (the digits over the power of ten, in double, then to float), so they read exactly as
// cTextSpan::ToFloat reads them, without its division. Anything else goes to ToFloat itself.
constexpr int32_t TABLED_DIGITS = 1000;
// Indexed by the digits read as one whole number, with the point left out: mTenths[5] is 0.5 and
// mHundredths[125] is 1.25. The index must stay below TABLED_DIGITS.
struct tShortFloats {
    float mTenths[TABLED_DIGITS] = {};
    float mHundredths[TABLED_DIGITS] = {};
    constexpr tShortFloats() {
        for (int32_t i = 0; i < TABLED_DIGITS; ++i) {
            // The division is done in double and narrowed once, as the reader does it. Multiplying
            // by 0.1f, or dividing in float, could round to a neighbouring float, and a value
            // would then depend on which path read it.
            mTenths[i] = static_cast<float>(static_cast<double>(i) / 1e1);
            mHundredths[i] = static_cast<float>(static_cast<double>(i) / 1e2);
        }
    }
};
constexpr tShortFloats SHORT_FLOATS;

// Gathers the digits into one integer and notes where the point stood. "-1.25" gives digits 125
// with the point at index 2 and the scan ending at 5, so 5 - 2 - 1 = 2 fraction digits;
// mHundredths[125] is 1.25 and the sign makes it -1.25.
float LayoutFloat(const cTextSpan& value) {
    const char* text = value.GetText();
    const int32_t length = value.GetLength();
    // Past eleven characters ToFloat takes the full parser (run-time values are padded to get it).
    if (text == nullptr || length <= 0 || length > 11) return value.ToFloat();
    const bool negative = text[0] == '-';
    int32_t i = negative ? 1 : 0;
    int32_t point = -1;
    int32_t digits = 0;
    for (; i < length; ++i) {
        // A character below '0' wraps round to a very large unsigned number, so the single test
        // against 10 turns away characters on both sides of the digits.
        const uint32_t digit = static_cast<uint32_t>(static_cast<uint8_t>(text[i])) - '0';
        if (digit < 10) {
            digits = digits * 10 + static_cast<int32_t>(digit);
            // Keeps the table index in range and the integer from overflowing. The limit is on the
            // value, not on the count of digits: "0.05" is only 5 and stays here, while "12.34"
            // reaches 1234 and leaves.
            if (digits >= TABLED_DIGITS) return value.ToFloat();
        } else if (text[i] == '.' && point < 0) {
            point = i;
        } else {
            // The number ends at the first other character, a second point included. What follows
            // is ignored, and since i stops here it does not count as fraction digits.
            break;
        }
    }
    // A text with no point, or with nothing after it ("5."), has no fraction digits and is taken
    // as a whole number.
    const int32_t fractionDigits = point < 0 ? 0 : i - point - 1;
    float magnitude;
    if (fractionDigits == 0) {
        magnitude = static_cast<float>(digits);
    } else if (fractionDigits == 1) {
        magnitude = SHORT_FLOATS.mTenths[digits];
    } else if (fractionDigits == 2) {
        magnitude = SHORT_FLOATS.mHundredths[digits];
    } else {
        return value.ToFloat();
    }
    // A negative zero reads as zero, as in ToFloat.
    return (negative ? -magnitude : magnitude) + 0.0f;
}

// The node as a widget, or null. Whether a class is a widget never changes, so the answer of the cast
// is kept for the last few classes met (a layout has a handful), by the class's type_info; the search
// of the class hierarchy was a noticeable part of reading a layout.
cFEWidget* AsWidget(cTextNode* node) {
    struct tClassAnswer {
        const std::type_info* mClass = nullptr;
        bool mIsWidget = false;
    };
    constexpr int32_t KEPT_CLASSES = 8;
    // Kept per thread, so the lookup and the replacement below need no lock. Unused entries hold a
    // null class and can match no node.
    thread_local tClassAnswer kept[KEPT_CLASSES];
    thread_local int32_t next = 0;
    // The node must not be null, since typeid of a dereferenced null pointer throws; AddChild
    // tests for it first. The address is compared rather than the type_info itself: should one
    // class have two, the only cost is another cast and another entry.
    const std::type_info* type = &typeid(*node);
    for (const tClassAnswer& answer : kept) {
        if (answer.mClass == type) return answer.mIsWidget ? static_cast<cFEWidget*>(node) : nullptr;
    }
    cFEWidget* widget = dynamic_cast<cFEWidget*>(node);
    // A widget reached other than at the start of the object is not kept: the kept answer assumes none.
    if (widget != nullptr && static_cast<void*>(widget) != static_cast<void*>(node)) return widget;
    // The entries are replaced in turn, so the ninth class met pushes out the first. Answers of
    // "not a widget" are kept too, which spares key frames the failing cast.
    kept[next] = {type, widget != nullptr};
    next = (next + 1) % KEPT_CLASSES;
    return widget;
}

// An exact comparison is enough, as it only chooses the short path in ComputeLocalTransform. A
// rotation that is merely close to identity takes the general path and still comes out right.
bool IsIdentity(const QUAT& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }

// The front end's camera: the 45 degree vertical view of the 16/9 screen unless the manager holds one.
const MATRIX44& CameraMatrix() {
    if (const cFEManager* manager = cFEManager::Instance()) return manager->GetCameraMatrix();
    return cFEManager::DefaultCameraMatrix();
}

// Declared ahead for ComputeHitQuad; the body stands further down, with the other projection
// functions.
void ProjectWith(const MATRIX44& camera, float aspect, float out[2], const COORD3& worldPos, bool keepBehind);

float DisplayAspect() {
    if (const cFEManager* manager = cFEManager::Instance()) return manager->GetDisplayAspect();
    return FE_SCREEN_ASPECT;
}

}  // namespace

// Exactly four characters, in any case: "True" and "TRUE" are on, while "1", "yes" and "true" with
// a space after it are off.
bool LayoutBool(const cTextSpan& value) {
    static const char TRUE_TEXT[] = "true";
    if (value.GetLength() != 4 || value.GetText() == nullptr) return false;
    for (int32_t i = 0; i < 4; ++i) {
        char c = value.GetText()[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != TRUE_TEXT[i]) return false;
    }
    return true;
}

// ---- cFEWidget ----

cFEWidget::cFEWidget(int32_t type)
    : mFlags((static_cast<uint32_t>(type) & TYPE_MASK) | TRANSFORM_DIRTY | NEEDS_REBUILD | VISIBLE | ACTIVE) {}

// The widget owns its children as well as the nodes AddChild kept aside. Both pointers are cleared
// because the base class's destructor still runs on this object afterwards.
cFEWidget::~cFEWidget() {
    DeleteTextNodeChain(mFirstChild);
    mFirstChild = nullptr;
    DeleteTextNodeChain(mOtherNodes);
    mOtherNodes = nullptr;
}

// Returns whether the key is one of the common ones. Keys that change the local matrix break out
// of the switch to be marked dirty at the end; colours and most flags return at once, because
// Render reads them afresh each time and they need no new matrix.
bool cFEWidget::ApplyCommonValue(uint32_t keyHash, const cTextSpan& value, bool runTimeFlag) {
    auto flag = [&](uint32_t bit) {
        // At run time a flag is set by a four-character text beginning with 't'; in a layout by "true".
        const bool on = runTimeFlag
                            ? (value.GetLength() == 4 && (value.GetText()[0] == 't' || value.GetText()[0] == 'T'))
                            : LayoutBool(value);
        SetFlag(bit, on);
    };
    auto rotate = [&](const COORD3& axis) {
        // Each rotation key turns the widget further from where it is instead of replacing the
        // angle: two RotZ values add up. Rotations about different axes do not commute, so the
        // order of RotX, RotY and RotZ in a layout matters.
        mRotation = QUAT::Multiply(mRotation, QUAT::FromAxisAngle(axis, LayoutFloat(value), false));
        mFlags |= TRANSFORM_DIRTY;
    };
    switch (keyHash) {
        case KEY_X: mX = LayoutFloat(value); break;
        case KEY_Y: mY = LayoutFloat(value); break;
        case KEY_Z: mZ = LayoutFloat(value); break;
        // The Store functions keep the pivot in step with the size but, unlike SetWidth and
        // SetHeight, do not mark the children for a rebuild.
        case KEY_W: StoreWidth(LayoutFloat(value)); break;
        case KEY_H: StoreHeight(LayoutFloat(value)); break;
        case KEY_SCALE_X: mScaleX = LayoutFloat(value); break;
        case KEY_SCALE_Y: mScaleY = LayoutFloat(value); break;
        case KEY_R: mColour[0] = LayoutFloat(value); return true;
        case KEY_G: mColour[1] = LayoutFloat(value); return true;
        case KEY_B: mColour[2] = LayoutFloat(value); return true;
        case KEY_A: mColour[3] = LayoutFloat(value); return true;
        case KEY_VISIBLE: flag(VISIBLE); return true;
        case KEY_ACTIVE: flag(ACTIVE); return true;
        case KEY_CORNER_SCALING: flag(CORNER_SCALING); break;
        case KEY_DRAG_DROP: flag(DRAG_DROP); return true;
        case KEY_ROT_X: rotate({1.0f, 0.0f, 0.0f}); return true;
        case KEY_ROT_Y: rotate({0.0f, 1.0f, 0.0f}); return true;
        case KEY_ROT_Z: rotate({0.0f, 0.0f, 1.0f}); return true;
        default: return false;
    }
    mFlags |= TRANSFORM_DIRTY;
    return true;
}

void cFEWidget::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    // The tools' keys and every other key are accepted without effect.
    ApplyCommonValue(key.mHash, value, false);
}

void cFEWidget::AddChild(cTextNode* child) {
    if (child == nullptr) return;
    // An animation's children are its key frames. Anywhere else only widgets join the tree, so that
    // the walks need no test of what a child is; another node (a key frame out of place) is kept aside,
    // read and destroyed with the widget.
    cFEWidget* widget = AsWidget(child);
    if (widget == nullptr && !IsAnim()) {
        // Pushed at the front, so these nodes end up in reverse order. They get no parent link,
        // and the child walks do not meet them.
        child->mNextSibling = mOtherNodes;
        mOtherNodes = child;
        return;
    }
    cTextNode::AddChild(child);
    if (widget != nullptr) widget->mParent = this;
}

// Climbs to the nearest screen but does not look past a sub-screen manager. A widget on a
// sub-screen finds that sub-screen first; the sub-screen itself, asked without includeSelf, meets
// the manager above it and gets null.
cFEScreen* cFEWidget::FindEnclosingScreen(bool includeSelf) {
    for (cFEWidget* w = includeSelf ? this : mParent; w != nullptr; w = w->mParent) {
        if (w->GetType() == FE_TYPE_SCREEN) return static_cast<cFEScreen*>(w);
        if (w->GetType() == FE_TYPE_SUB_SCREEN_MANAGER) return nullptr;
    }
    return nullptr;
}

// Must run from parent to child and once per widget: it turns the layout's fractions into absolute
// sizes by multiplying with the parent's size, which has to be absolute already. A second call
// would multiply again.
void cFEWidget::Init(cFEScreen* screen, int32_t* drawCounter) {
    AssignDrawOrder(drawCounter);
    if (mParent != nullptr) {
        // A width of 0.5 under a parent 0.5 wide becomes 0.25, and a child of 0.5 below that
        // becomes 0.125. A widget without a parent keeps its size as it stands.
        mWidth *= mParent->mWidth;
        mHeight *= mParent->mHeight;
        RebuildGeometry();
    }
    if (WantsUpdate()) {
        // A screen joins the next enclosing screen's list; a sub-screen manager on the way up keeps it
        // off every list.
        cFEScreen* list = static_cast<cFEWidget*>(screen) == this ? FindEnclosingScreen(false) : screen;
        if (list != nullptr) list->RegisterForUpdate(this);
    }
    // The sizes above were changed directly, not through StoreWidth and StoreHeight, so the pivot
    // is still half the old size. For a widget now 0.4 by 0.2 it becomes {0.2, 0.1}.
    mPivot = {mWidth * 0.5f, mHeight * 0.5f, 0.0f};
    mFlags |= TRANSFORM_DIRTY;
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) {
        if (child->GetType() == FE_TYPE_SCREEN)
            static_cast<cFEScreen*>(child)->Activate(screen, drawCounter, nullptr);
        else
            child->Init(screen, drawCounter);
    }
}

void cFEWidget::Reset() {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) child->Reset();
}

bool cFEWidget::Update(float) { return true; }

// Undoes the multiplication done in Init: 0.25 under a parent of 0.5 gives back 0.5. A parent of
// zero height gives 0 instead of a division by zero.
float cFEWidget::GetRelativeHeight() const {
    if (mParent == nullptr) return mHeight;
    return mParent->mHeight != 0.0f ? mHeight / mParent->mHeight : 0.0f;
}

float cFEWidget::GetRelativeWidth() const {
    if (mParent == nullptr) return mWidth;
    return mParent->mWidth != 0.0f ? mWidth / mParent->mWidth : 0.0f;
}

// Multiplies the component up to the root, the same product Render builds on its way down, so it
// can be asked for outside a render. An alpha of 0.5 under a parent of 0.5 gives 0.25. The
// component must be 0 to 3; it is not checked.
float cFEWidget::GetEffectiveColour(int32_t component) const {
    float value = mColour[component];
    for (const cFEWidget* w = mParent; w != nullptr; w = w->mParent) value *= w->mColour[component];
    return value;
}

void cFEWidget::GetEffectiveScale(float* sx, float* sy) const {
    *sx = mScaleX;
    *sy = mScaleY;
    for (const cFEWidget* w = mParent; w != nullptr; w = w->mParent) {
        *sx *= w->mScaleX;
        *sy *= w->mScaleY;
    }
}

// Scales about the centre, or about the top left corner with CORNER_SCALING. Take width 0.4 (pivot
// 0.2), scale 2 and no rotation: the normal shift is 0.4, so the widget runs from x - 0.2 to x +
// 0.6 and its centre stays at x + 0.2. With corner scaling the shift is 0.2, so it runs from x to
// x + 0.8.
MATRIX44 cFEWidget::ComputeLocalTransform() const {
    const bool corner = HasFlag(CORNER_SCALING);
    const COORD3 shift = corner ? mPivot : COORD3{mPivot.x * mScaleX, mPivot.y * mScaleY, mPivot.z};
    const float parentW = mParent != nullptr ? mParent->mWidth : 1.0f;
    const float parentH = mParent != nullptr ? mParent->mHeight : 1.0f;
    // X and Y are fractions of the parent's size, while Z is taken as it is.
    const COORD3 position{mX * parentW + mPivot.x, mY * parentH + mPivot.y, mZ + mPivot.z};
    MATRIX44 local;
    // Most of the work falls away without a rotation. Only the two scales and the translation are
    // written, so this path needs a newly made MATRIX44 to be the identity.
    if (IsIdentity(mRotation)) {
        local.m[0] = mScaleX;
        local.m[5] = mScaleY;
        local.SetTranslation(position - shift);
        return local;
    }
    local = MATRIX44::FromQuatTranslation(mRotation, {0.0f, 0.0f, 0.0f});
    // Scaling the first two columns applies the scale before the rotation, so the widget stretches
    // along its own axes and is not skewed by its angle.
    for (int32_t row = 0; row < 3; ++row) {
        local.At(row, 0) *= mScaleX;
        local.At(row, 1) *= mScaleY;
    }
    // The shift is measured along the widget's own axes and so has to be turned with it. At scale
    // 1 this leaves the centre where it was, and the widget spins in place.
    local.SetTranslation(position - mRotation.RotateVector(shift));
    return local;
}

// The corners go round the outline in order, which HitTest needs to cut the quad along the
// diagonal from 0 to 2. Points outside the depth range are kept, so that a tilted widget does not
// get a corner at -10000.
void cFEWidget::ComputeHitQuad() {
    const COORD3 corners[4] = {
        {0.0f, 0.0f, 0.0f}, {mWidth, 0.0f, 0.0f}, {mWidth, mHeight, 0.0f}, {0.0f, mHeight, 0.0f}};
    const MATRIX44& camera = CameraMatrix();
    const float aspect = DisplayAspect();
    for (int32_t i = 0; i < 4; ++i) ProjectWith(camera, aspect, mHitQuad[i], mWorld.TransformPoint(corners[i]), true);
}

// Render only marks the quad stale; the projection is paid for when somebody asks. The answer
// follows the world matrix of the last render, so a move made since then does not show yet.
const float (*cFEWidget::GetHitQuad())[2] {
    if (mHitQuadStale) {
        ComputeHitQuad();
        mHitQuadStale = false;
    }
    return mHitQuad;
}

// The parent's matrix is used only when this widget is dirty; otherwise the stored world matrix
// stands. A caller that passes a different parentWorld must therefore mark the widget dirty first,
// as the loop below does for the children.
void cFEWidget::Render(const MATRIX44& parentWorld, const float parentColour[4]) {
    const bool dirty = HasFlag(TRANSFORM_DIRTY);
    if (dirty) {
        MATRIX44::Multiply(parentWorld, ComputeLocalTransform(), mWorld);
        const int32_t type = GetType();
        if (HasFlag(VISIBLE) && (type == FE_TYPE_BUTTON || type == FE_TYPE_SPIN_GROUP)) mHitQuadStale = true;
    }
    const float colour[4] = {mColour[0] * parentColour[0], mColour[1] * parentColour[1], mColour[2] * parentColour[2],
                             mColour[3] * parentColour[3]};
    // The widget's own alpha is tested, not its product with the parent's. Failing here skips only
    // this widget's drawing and the children are still walked, whereas a child failing the same
    // test in the loop is skipped with everything below it.
    if (HasFlag(VISIBLE) && mColour[3] > FE_MIN_ALPHA) Draw(mWorld, colour);
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) {
        // Marked even when the child is hidden and not rendered now. This widget's own mark is
        // cleared at the end, so without this a child shown later would draw with the matrix from
        // before the move.
        if (dirty) child->mFlags |= TRANSFORM_DIRTY;
        if (child->HasFlag(VISIBLE) && child->mColour[3] > FE_MIN_ALPHA) child->Render(mWorld, colour);
    }
    mFlags &= ~TRANSFORM_DIRTY;
}

void cFEWidget::Draw(const MATRIX44&, const float*) {}

void cFEWidget::Exit() {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) child->Exit();
}

// Marks the descendants, not the widget itself. A child already marked is passed over with its
// whole branch, on the understanding that what lies below it was marked along with it; new widgets
// start out marked.
void cFEWidget::Invalidate() {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) {
        if (child->HasFlag(NEEDS_REBUILD)) continue;
        child->SetFlag(NEEDS_REBUILD, true);
        child->Invalidate();
    }
}

void cFEWidget::SetNeedsRebuild(bool on) { SetFlag(NEEDS_REBUILD, on); }

void cFEWidget::AssignDrawOrder(int32_t*) {}

// Takes the order of the first child, and so on down the first children, until a class answers for
// itself. A plain widget with no children gives -1.
int32_t cFEWidget::GetDrawOrder() const {
    const cFEWidget* child = FirstWidgetChild();
    return child != nullptr ? child->GetDrawOrder() : -1;
}

void cFEWidget::SetHeight(float h) {
    StoreHeight(h);
    Invalidate();
}

// After Init the width is absolute, so this takes an absolute value and not a fraction of the
// parent. The children are marked for a rebuild, but their own sizes are not multiplied again.
void cFEWidget::SetWidth(float w) {
    StoreWidth(w);
    Invalidate();
}

void cFEWidget::StoreHeight(float h) {
    mHeight = h;
    mFlags |= TRANSFORM_DIRTY;
    mPivot = {mWidth * 0.5f, mHeight * 0.5f, 0.0f};
}

void cFEWidget::StoreWidth(float w) {
    mWidth = w;
    mFlags |= TRANSFORM_DIRTY;
    mPivot = {mWidth * 0.5f, mHeight * 0.5f, 0.0f};
}

// Depth first, starting with the widget itself, so among equal names the first in layout order
// wins.
cFEWidget* cFEWidget::FindChild(uint32_t nameHash) {
    if (mNameHash == nameHash) return this;
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
        if (cFEWidget* found = child->FindChild(nameHash)) return found;
    return nullptr;
}

void cFEWidget::SetState(uint32_t states) {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) child->SetState(states);
}

void cFEWidget::ClearState(uint32_t states) {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) child->ClearState(states);
}

// The values must stand in the same order as CHANNEL_HASHES, since the two are paired by index.
// Only x, y and z of the rotation are captured.
void cFEWidget::CaptureKeyFrame(cFEKeyFrame* keyFrame) const {
    if (keyFrame == nullptr) return;
    const float values[cFEKeyFrame::NUM_CHANNELS] = {mColour[0],  mColour[1],  mColour[2],  mColour[3], mX,     mY, mZ,
                                                     mRotation.x, mRotation.y, mRotation.z, mScaleX,    mScaleY};
    for (int32_t i = 0; i < cFEKeyFrame::NUM_CHANNELS; ++i)
        keyFrame->SetChannel(cFEKeyFrame::CHANNEL_HASHES[i], values[i]);
}

// Copies colour, position, rotation and scale. Size, pivot, name, flags and children stay the
// target's own, so both widgets should suit the same layout fractions.
void cFEWidget::CopyStateTo(cFEWidget* widget) const {
    if (widget == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) widget->mColour[i] = mColour[i];
    widget->mX = mX;
    widget->mY = mY;
    widget->mZ = mZ;
    widget->mRotation = mRotation;
    widget->mScaleX = mScaleX;
    widget->mScaleY = mScaleY;
    widget->mFlags |= TRANSFORM_DIRTY;
}

// A negative length means the text ends at its null. Returns false for a null text or a key that
// is not a common one. Rotation keys add to the present rotation here too.
bool cFEWidget::SetValueByHash(uint32_t keyHash, const char* text, int32_t length) {
    if (text == nullptr) return false;
    if (length < 0) length = static_cast<int32_t>(std::strlen(text));
    // Numbers at run time go through the full float parser.
    char copy[64];
    // Longer texts are cut to 63 characters, which leaves room for the terminator.
    const int32_t kept =
        length < static_cast<int32_t>(sizeof(copy)) - 1 ? length : static_cast<int32_t>(sizeof(copy)) - 1;
    std::memcpy(copy, text, static_cast<size_t>(kept));
    copy[kept] = '\0';
    // The flags must keep their exact length: at run time a flag needs four characters, so a
    // padded "true" would read as off.
    if (keyHash != KEY_VISIBLE && keyHash != KEY_ACTIVE && keyHash != KEY_CORNER_SCALING && keyHash != KEY_DRAG_DROP) {
        // Padded past the fast parser's eleven characters so that the full parser reads it.
        char padded[80];
        // The copy may hold a null before its end, so its length is measured again. At most 63
        // characters, 12 spaces and the terminator make 76, which fits the 80. "0.5" becomes 15
        // characters long, past the limit of eleven.
        const int32_t written = static_cast<int32_t>(std::strlen(copy));
        std::memcpy(padded, copy, static_cast<size_t>(written));
        std::memset(padded + written, ' ', 12);
        padded[written + 12] = '\0';
        return ApplyCommonValue(keyHash, cTextSpan(padded, written + 12), true);
    }
    return ApplyCommonValue(keyHash, cTextSpan(copy, kept), true);
}

bool cFEWidget::IsBusy() const {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
        if (child->IsBusy()) return true;
    return false;
}

bool cFEWidget::HasStateAnim(uint32_t states) const {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
        if (child->HasStateAnim(states)) return true;
    return false;
}

// A child that owns its data is left out together with everything below it.
void cFEWidget::RefreshData(int32_t param) {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
        if (!child->OwnsData()) child->RefreshData(param);
}

void cFEWidget::SkipToEnd(uint32_t states) {
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) child->SkipToEnd(states);
}

cFEWidget* cFEWidget::FindChildOfType(int32_t type) {
    if (GetType() == type) return this;
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
        if (cFEWidget* found = child->FindChildOfType(type)) return found;
    return nullptr;
}

cFEWidget* cFEWidget::FindChildByNameAndType(uint32_t nameHash, int32_t type) {
    if (GetType() == type && mNameHash == nameHash) return this;
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child))
        if (cFEWidget* found = child->FindChildByNameAndType(nameHash, type)) return found;
    return nullptr;
}

// Looks at direct children only and counts from zero, leaving out those of skipType. With a
// bitmap, a text and a button, and bitmaps skipped, index 0 is the text and index 1 the button.
cFEWidget* cFEWidget::GetNthChild(int32_t n, int32_t skipType) const {
    if (n < 0) return nullptr;
    for (cFEWidget* child = FirstWidgetChild(); child != nullptr; child = NextWidget(child)) {
        if (child->GetType() == skipType) continue;
        if (n-- == 0) return child;
    }
    return nullptr;
}

// ---- Free services ----

bool IsVisibleInTree(const cFEWidget* widget) {
    if (widget == nullptr) return false;
    // Goes by the flags alone. A widget that Render leaves out for its low alpha still counts as
    // visible here.
    for (const cFEWidget* w = widget; w != nullptr; w = w->mParent)
        if (!w->HasFlag(cFEWidget::VISIBLE)) return false;
    return true;
}

namespace {
// Gives screen positions from 0 to 1 with y running down: after the division by w, x = 0 and y =
// 0.5 become 0.5 and 0.25. Points that cannot or may not be shown are put at -10000, far off the
// screen.
void ProjectWith(const MATRIX44& camera, float aspect, float out[2], const COORD3& worldPos, bool keepBehind) {
    const COORD4 clip = camera.TransformCOORD4({worldPos.x, worldPos.y, worldPos.z, 1.0f});
    if (clip.w == 0.0f) {
        out[0] = out[1] = -10000.0f;
        return;
    }
    const float x = clip.x / clip.w;
    float y = clip.y / clip.w;
    const float z = clip.z / clip.w;
    // The renderer's tolerance for a 16:9 display.
    if (std::fabs(aspect - FE_SCREEN_ASPECT) > 0.01f) y /= aspect * 0.5625f;
    // The depth range leaves out its ends, so exactly 0 or 1 counts as outside. With keepBehind a
    // point whose w is negative still gets a position, but mirrored through the centre by the
    // division.
    if ((z > 0.0f && z < 1.0f) || keepBehind) {
        out[0] = (x + 1.0f) * 0.5f;
        out[1] = 1.0f - (y + 1.0f) * 0.5f;
    } else {
        out[0] = out[1] = -10000.0f;
    }
}
}  // namespace

// World points go through the game's view of the frame when the game has handed one over.
static const MATRIX44& WorldCameraMatrix() {
    if (const cFEManager* manager = cFEManager::Instance()) return manager->GetWorldCamera();
    return cFEManager::DefaultCameraMatrix();
}

void ProjectToScreen(float out[2], const COORD3& worldPos, bool keepBehind) {
    ProjectWith(WorldCameraMatrix(), DisplayAspect(), out, worldPos, keepBehind);
}

// Writes the screen position, the depth and the clip w. Unlike ProjectToScreen it does not move
// points behind the camera off the screen, so a caller has to look at out[2] or out[3] before
// using the position.
void ProjectToScreenDepth(const MATRIX44& camera, float aspect, float out[4], const COORD3& worldPos) {
    const COORD4 clip = camera.TransformCOORD4({worldPos.x, worldPos.y, worldPos.z, 1.0f});
    if (clip.w == 0.0f) {
        out[0] = out[1] = -10000.0f;
        out[2] = 2.0f;
        out[3] = 0.0f;
        return;
    }
    const float inverse = 1.0f / clip.w;
    float y = clip.y * inverse;
    // 0.5625 is 9/16, so the factor is the display's aspect relative to a 16:9 one. At 4:3 it is
    // 0.75, and a y of 0.6 becomes 0.8.
    if (std::fabs(aspect - FE_SCREEN_ASPECT) > 0.01f) y /= aspect * 0.5625f;
    out[0] = (clip.x * inverse + 1.0f) * 0.5f;
    out[1] = 1.0f - (y + 1.0f) * 0.5f;
    // Behind the camera w is negative: the depth reads above 1 whatever the projection's near plane.
    out[2] = clip.w < 0.0f ? 2.0f : clip.z * inverse;
    out[3] = clip.w;
}

void ProjectToScreenDepth(float out[4], const COORD3& worldPos) {
    ProjectToScreenDepth(WorldCameraMatrix(), DisplayAspect(), out, worldPos);
}

// Turns the screen position back into clip space, the reverse of the mapping above: v = 0.25 gives
// y = 0.5. The depth is a distance in world units along the ray from its first point, not a value
// from the depth buffer.
COORD3 UnprojectFromScreen(float u, float v, float depth, const MATRIX44& viewProjection) {
    MATRIX44 inverse = viewProjection;
    // A matrix without an inverse gives the origin, as does a zero w below. The caller cannot tell
    // this from a real result at the origin.
    if (inverse.Invert() == 0.0f) return {0.0f, 0.0f, 0.0f};
    const float ndcX = u * 2.0f - 1.0f;
    const float ndcY = (1.0f - v) * 2.0f - 1.0f;
    // A point on the ray at the near plane and one further along, then the point at the depth from the first.
    const COORD4 nearPoint = inverse.TransformCOORD4({ndcX, ndcY, 0.0f, 1.0f});
    const COORD4 farPoint = inverse.TransformCOORD4({ndcX, ndcY, 1.0f, 1.0f});
    if (nearPoint.w == 0.0f || farPoint.w == 0.0f) return {0.0f, 0.0f, 0.0f};
    const COORD3 a{nearPoint.x / nearPoint.w, nearPoint.y / nearPoint.w, nearPoint.z / nearPoint.w};
    const COORD3 b{farPoint.x / farPoint.w, farPoint.y / farPoint.w, farPoint.z / farPoint.w};
    return a + COORD3::SafeNormalize(b - a) * depth;
}

namespace {
bool InTriangle(float px, float py, const float a[2], const float b[2], const float c[2]) {
    auto side = [](float x1, float y1, const float p[2], const float q[2]) {
        return (x1 - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y1 - q[1]);
    };
    const float d1 = side(px, py, a, b);
    const float d2 = side(px, py, b, c);
    const float d3 = side(px, py, c, a);
    // The point is inside when it lies on the same side of all three edges, whichever way round
    // the corners run. A zero is neither negative nor positive, so points on an edge count as
    // inside, and the diagonal shared by the two halves of a quad leaves no gap.
    const bool negative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool positive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(negative && positive);
}
}  // namespace

bool HitTest(const cFEWidget* widget, float x, float y) {
    if (widget == nullptr) return false;
    // The cast is needed because GetHitQuad may refresh the stored quad. x and y are in the 0 to 1
    // screen range that ProjectWith gives.
    const float(*q)[2] = const_cast<cFEWidget*>(widget)->GetHitQuad();
    return InTriangle(x, y, q[0], q[1], q[2]) || InTriangle(x, y, q[0], q[2], q[3]);
}

// Idle trackers are ignored. A pressed one becomes a drag when the pointer passes the threshold on
// either axis; from then on the threshold is not tested again, so moving back to the start does
// not end the drag.
void UpdateDrag(cFEDragTracker* record, float x, float y) {
    if (record == nullptr || record->mState == cFEDragTracker::IDLE) return;
    if (record->mState == cFEDragTracker::PRESSED) {
        if (std::fabs(x - record->mStartX) <= record->mThresholdX &&
            std::fabs(y - record->mStartY) <= record->mThresholdY)
            return;
        record->mState = cFEDragTracker::DRAGGING;
        if (record->mClone != nullptr) {
            record->mClone->mNameHash = DRAGGING_CLONE;
            cFEWidget* parent = record->mSource != nullptr ? record->mSource->mParent : nullptr;
            // The clone becomes a sibling of its source, sharing its parent's size, matrix and
            // colour. From here it is part of the parent's tree and is destroyed with it. The test
            // of mParent keeps a clone already placed from being added twice.
            if (parent != nullptr && record->mClone->mParent == nullptr) parent->AddChild(record->mClone);
        }
    }
    record->mDragging = true;
    // Measured from the press, not from where the threshold was passed. Positions across are
    // fractions of the width, so they are multiplied by the aspect to match the vertical unit: at
    // 16/9, 0.1 across becomes about 0.178.
    record->mOffsetX = (x - record->mStartX) * FE_SCREEN_ASPECT;
    record->mOffsetY = y - record->mStartY;
}

// ---- The class table and the reader ----

namespace {

template <typename T, uint32_t ALIGNMENT>
cTextNode* Create(void*, int32_t, int32_t heap, int32_t mode, int32_t type) {
    return new (MAP_FE, heap, static_cast<uint32_t>(mode), ALIGNMENT) T(type);
}

// The classes not built yet are widgets of their type code: they read the common keys, draw nothing
// and hold their children.
template <int32_t TYPE>
cTextNode* CreatePlain(void* user, int32_t pool, int32_t heap, int32_t mode) {
    // The alignment is settled at compile time from the type code. The class table uses this
    // creator only for FE_TYPE_WIDGET, which gets 16.
    constexpr bool smallAlignment = TYPE == FE_TYPE_ANIM || TYPE == FE_TYPE_FLIP_BOOK || TYPE == FE_TYPE_FLIP_FRAME ||
                                    TYPE == FE_TYPE_PARTICLE_FX;
    return Create < cFEWidget, smallAlignment ? 4u : 16u > (user, pool, heap, mode, TYPE);
}

// A class of its own, made without a type code.
template <typename T, uint32_t ALIGNMENT = 16>
cTextNode* CreateClass(void*, int32_t, int32_t heap, int32_t mode) {
    return new (MAP_FE, heap, static_cast<uint32_t>(mode), ALIGNMENT) T();
}

cTextNode* CreateScreen(void*, int32_t, int32_t heap, int32_t mode) {
    return new (MAP_FE, heap, static_cast<uint32_t>(mode), 16) cFEScreen();
}

cTextNode* CreateKeyFrame(void*, int32_t, int32_t heap, int32_t mode) {
    return new (MAP_FE, heap, static_cast<uint32_t>(mode), 4) cFEKeyFrame();
}

// Hash and name come from one literal, so they cannot disagree. A creator with a comma in its
// template arguments needs its own brackets, or the preprocessor would split it into two
// arguments.
#define FE_CLASS(creator, name) \
    { creator, HashName(name), name }

}  // namespace

// The reader is given FE_NUM_WIDGET_TYPES as the number of rows. Too many rows do not compile, but
// too few leave empty ones at the end without a warning, so the count must change together with
// the table.
const tTextNodeType gFEWidgetClassTable[FE_NUM_WIDGET_TYPES] = {
    FE_CLASS(&CreatePlain<FE_TYPE_WIDGET>, "cFEWidget"),
    FE_CLASS(&CreateScreen, "cFEScreen"),
    FE_CLASS(&CreateClass<cFESubScreenManager>, "cFESubScreenManager"),
    FE_CLASS(&CreateClass<cFEButton>, "cFEButton"),
    FE_CLASS(&CreateClass<cFEText>, "cFEText"),
    FE_CLASS(&CreateClass<cFEEBMText>, "cFEEBMText"),
    FE_CLASS(&CreateClass<cFEBitmap>, "cFEBitmap"),
    FE_CLASS(&CreateClass<cFEShape>, "cFEShape"),
    FE_CLASS((&CreateClass<cFEAnim, 4>), "cFEAnim"),
    FE_CLASS(&CreateClass<cFESpinGroup>, "cFESpinGroup"),
    FE_CLASS(&CreateClass<cFETextList>, "cFETextList"),
    FE_CLASS(&CreateClass<cFETextBox>, "cFETextBox"),
    FE_CLASS(&CreateClass<cFEBitmapList>, "cFEBitmapList"),
    FE_CLASS(&CreateClass<cFEFlipBook>, "cFEFlipBook"),
    FE_CLASS(&CreateClass<cFEFlipFrame>, "cFEFlipFrame"),
    FE_CLASS(&CreateClass<cFETable>, "cFETable"),
    FE_CLASS(&CreateClass<cFEMeter>, "cFEMeter"),
    FE_CLASS((&CreateClass<cFEParticleFX, 4>), "cFEParticleFX"),
    FE_CLASS((&CreateClass<cFEEdit, 4>), "cFEEdit"),
    FE_CLASS(&CreateClass<cFENineGrid>, "cFENineGrid"),
    FE_CLASS(&CreateClass<cFEThreeGrid>, "cFEThreeGrid"),
    FE_CLASS(&CreateClass<cFEGenericTable>, "cFEGenericTable"),
    FE_CLASS(&CreateClass<cFEMovieBox>, "cFEMovieBox"),
    FE_CLASS(&CreateClass<cFELockBox>, "cFELockBox"),
    FE_CLASS(&CreateKeyFrame, "cFEKeyFrame"),
};

#undef FE_CLASS

namespace {

// The layouts being read, outermost first: a "Ref" reads another layout while this one is read, so a
// layout that refers to itself, directly or through others, is refused instead of read without end.
constexpr int32_t MAX_REF_DEPTH = 8;
constexpr int32_t CHAIN_NAME_LENGTH = 64;
// Only the first gChainDepth names count; names beyond that are left over from finished reads and
// are not compared.
char gChain[MAX_REF_DEPTH][CHAIN_NAME_LENGTH];
int32_t gChainDepth = 0;

struct tLoad {
    cTextNode* mRoot = nullptr;
    cTextNode* mExtra = nullptr;  // later outermost blocks: read, then destroyed
};

// Collects only the outermost blocks: the first becomes the root, and later ones are chained for
// destruction after the read.
void OnNode(void* userData, cTextNode* node, int32_t depth) {
    if (depth != 0 || node == nullptr) return;
    tLoad* load = static_cast<tLoad*>(userData);
    if (load->mRoot == nullptr) {
        load->mRoot = node;
    } else {
        node->mNextSibling = load->mExtra;
        load->mExtra = node;
    }
}

}  // namespace

// The caller owns the tree it gets. Null comes back for a layout already being read, too deep a
// nesting, a failed parse or an outermost node that is not a widget. If A refers to B and B to A,
// the second request for A finds the name at index 0 and is refused, and B is read without it.
cFEWidget* LoadLayoutText(const char* text, int32_t length, const char* name, int32_t heap, uint32_t mode) {
    if (name == nullptr) name = "";
    for (int32_t i = 0; i < gChainDepth; ++i) {
        if (std::strcmp(gChain[i], name) == 0) {
            dbLog("[FE] Layout %s refers to itself: not read again\n", name);
            return nullptr;
        }
    }
    if (gChainDepth >= MAX_REF_DEPTH) {
        dbLog("[FE] Layout %s nests more than %d layouts: not read\n", name, MAX_REF_DEPTH);
        return nullptr;
    }
    tLoad load;
    cTextFileReader* reader = cTextFileReader::Create(".txt", heap, static_cast<int32_t>(mode), &OnNode, MAP_FE, &load);
    if (reader == nullptr) return nullptr;
    reader->SetNodeTypes(FE_NUM_WIDGET_TYPES, gFEWidgetClassTable);
    SafeStrCopy(gChain[gChainDepth], name, CHAIN_NAME_LENGTH);
    // The name must be on the chain before Parse, because references are followed from inside it.
    // It comes off before any return, so a layout may be used twice side by side; only nesting
    // within itself is refused.
    ++gChainDepth;
    const bool ok = text != nullptr && reader->Parse(text, length, name);
    --gChainDepth;
    delete reader;
    DeleteTextNodeChain(load.mExtra);
    // The cast also accepts a null root and gives null. It turns away an outermost key frame,
    // which is a node but not a widget.
    cFEWidget* root = dynamic_cast<cFEWidget*>(load.mRoot);
    if (!ok || root == nullptr) {
        if (!ok) dbLog("[FE] Layout %s could not be read\n", name);
        // After a failed parse the part already read is destroyed whole, so a caller does not get
        // half a layout. The node is deleted through mRoot, as root is null when the cast failed.
        delete load.mRoot;
        return nullptr;
    }
    return root;
}

cFEWidget* LoadLayout(const char* path, int32_t heap, uint32_t mode) {
    // Only the last extension counts and its case matters: "menu.txt" is read, while "menu.TXT"
    // and "menu.txt.bak" give null.
    const char* extension = path != nullptr ? std::strrchr(path, '.') : nullptr;
    if (extension == nullptr || std::strcmp(extension, ".txt") != 0) return nullptr;
    // The loaded packs' archives first, then the loose file; terminated, as the reader needs.
    uint32_t size = 0;
    char* text = cFileSystem::LoadTextFile(path, MAP_FE, heap, MEM_TEMP, 4, &size);
    if (text == nullptr) return nullptr;
    // The reader takes a signed length, so a larger size would turn negative. Such a file gives
    // null, and its text is still freed below.
    cFEWidget* root =
        size <= 0x7FFFFFFFu ? LoadLayoutText(text, static_cast<int32_t>(size), path, heap, mode) : nullptr;
    // The text is gone before the caller gets the tree, so no widget may keep a span that points
    // into it; what it needs later it has to copy.
    operator delete[](text);
    return root;
}

// Counts the root too: a root with two children, one of them with a child of its own, gives 4.
// Nodes that AddChild kept aside are not counted.
int32_t CountWidgets(const cFEWidget* root) {
    if (root == nullptr) return 0;
    int32_t count = 1;
    for (const cFEWidget* child = root->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
        count += CountWidgets(child);
    return count;
}
