// The sprite crowd: its animation rules, its two sheets and the forty draws that fill them each frame.
#include "source/common/render/spritecrowd.h"

#include <algorithm>
#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/replay.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"

namespace {
// Colour with alpha (A8R8G8B8): the figures keep their colours and the cleared rest stays see-through.
// A one-channel format would read back, and be sampled by the stands, as red with green, blue and
// alpha at 1.
constexpr int32_t SHEET_FORMAT = 0;
// The crowd's moods draw from the stream the decals' rotations use.
constexpr int RANDOM_STREAM = 1;
// A figure stands at the origin of its cell's camera, this far ahead of it: a seated spectator about
// 14 units tall, his seat under him, fills a 45-degree cell.
constexpr float CELL_CAMERA_DISTANCE = 30.0f;
// With an aspect of 1, a 45-degree cell shows 2 x 30 x tan(22.5 degrees), about 24.9 units, at the
// figure's distance. Changing the distance or this angle changes the figure's size in every cell.
constexpr float CELL_FIELD_OF_VIEW = 45.0f;
// The near and far planes have to bracket the figure and its seat, which stand around 30 units
// ahead.
constexpr float CELL_NEAR = 1.0f;
constexpr float CELL_FAR = 100.0f;
// The seat's offset in SeatPlacement is a multiple of this too, so a new scale also moves the seat
// under the figure.
constexpr float SEAT_SCALE = 10.0f;
// The sheets are cleared to nothing, so that a stand shows only the figures and seats drawn into them.
const COORD4 SHEET_CLEAR_COLOUR(0.0f, 0.0f, 0.0f, 0.0f);

// There is no clamp on x, so the caller keeps it within 0 to 1. Far-apart finite ends can still
// overflow, which is why results are tested with Finite.
float Lerp(float a, float b, float x) { return a + (b - a) * x; }

bool Finite(float value) { return std::isfinite(value); }
}  // namespace

// Indexed by animation, in step with ANIMATION_LOOPS. Entries 0 and 1 name the same asset, so they
// look alike but are told apart by the rules in ChooseNextAnimation.
const int32_t cSpriteCrowd::ANIMATION_ASSETS[NUM_ANIMATIONS] = {104, 104, 106, 107, 108, 109, 110, 111, 112, 113, 114};
// This splits the animations into two classes: 0, 1, 2, 5, 6 and 7 against 3, 4, 8, 9 and 10.
// ChooseNextAnimation goes from one class to the other only through 3 or 5. The posers don't read
// it; Init sets them all looping.
const uint8_t cSpriteCrowd::ANIMATION_LOOPS[NUM_ANIMATIONS] = {1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0};
const int32_t cSpriteCrowd::FIGURE_ASSETS[NUM_FIGURES] = {98, 99, 100, 101};
// Entry i dresses the model in entry i of FIGURE_ASSETS, so the two tables must keep the same
// order.
const int32_t cSpriteCrowd::FIGURE_TEXTURE_SETS[NUM_FIGURES] = {15, 16, 17, 18};
// Fractions of the start animation's length, not seconds, so that the figures don't move in step.
// For a length of 4 seconds they start at 0, 0.5, 0.66 and 0.76.
const float cSpriteCrowd::START_OFFSETS[NUM_FIGURES] = {0.0f, 0.125f, 0.165f, 0.19f};

// ---- The rules ----

void cSpriteCrowd::ChooseNextAnimation(int32_t force, int32_t& current, int32_t& requested) {
    // The two repairs go in this order because a bad request falls back to the current animation,
    // which must be valid by then. Both index ANIMATION_LOOPS below.
    if (!IsAnimation(current)) current = START_ANIMATION;
    if (!IsAnimation(requested)) requested = current;
    // The setting counts from one: 1 forces animation 0 and 11 forces animation 10, while 0 or
    // less leaves the rules in charge. The request is kept for when forcing ends.
    if (force >= 1) {
        // The setting indexes the table: a value past it is ignored and the figure plays on.
        if (IsAnimation(force - 1)) current = force - 1;
        return;
    }
    // A change of class takes a bridging animation first and keeps the request for the next call.
    // From 1 with 4 requested, the calls give 3, then 4 with 1 as the new request, then 5, then 1
    // again.
    if (ANIMATION_LOOPS[requested] != ANIMATION_LOOPS[current]) {
        current = ANIMATION_LOOPS[requested] != 0 ? 5 : 3;
    } else if ((requested == 0 || requested == 2) && (current == 5 || current == 1)) {
        // Animation 6 leads into 0 and 2 from 5 or 1. The request stays, so with 2 requested the
        // next call goes from 6 to 2.
        current = 6;
    } else {
        current = requested;
        // The request is used up here and replaced by what follows it: 7 after 0 or 2, otherwise
        // 1. Left alone, a figure therefore settles on 1, by way of 7 after 0 or 2.
        requested = requested == 0 || requested == 2 ? 7 : 1;
    }
}

// Only the request changes, never the current animation, so the figure finishes what it plays
// before ChooseNextAnimation acts on the mood. A figure on a bridge, 3 for mood 2 or 5 for moods 3
// and 4, keeps the request it is already moving towards.
void cSpriteCrowd::ApplyMood(int32_t mood, int32_t current, int32_t& requested, uint32_t draw) {
    switch (mood) {
        case 2:
            // The lowest bit of the draw decides: an even number asks for 2, an odd one for 0.
            if (current != 3) requested = (draw & 1u) == 0 ? 2 : 0;
            break;
        case 3:
            if (current != 5) requested = 4;
            break;
        case 4:
            if (current != 5) requested = 10;
            break;
        default: break;
    }
}

// The result is at least 0 and below the length, or 0 when there is no usable length. With a
// length of 4, time 3.5 and step 1 give 4.5, which wraps to 0.5. Callers also pass a step of 0
// just to bring a time into range.
float cSpriteCrowd::AdvanceTime(float time, float step, float length) {
    // Without a length there is nothing to wrap at, and no division by it.
    if (!(length > 0.0f) || !Finite(length)) return 0.0f;
    if (!Finite(time)) time = 0.0f;
    if (!Finite(step)) step = 0.0f;
    // A long step is cut down before the addition: with a length of 4, a step of 9 becomes 1.
    if (step > length) step = std::fmod(step, length);
    float next = time + step;
    if (next >= length) next = std::fmod(next, length);
    // A negative result stops at the start instead of wrapping back from the end: time 0.2 with
    // step -0.5 gives 0.
    if (next < 0.0f) next = 0.0f;
    return next;
}

// The outputs come in holding the figure's present state, and whatever the records can't supply is
// left as it was. The caller must still wrap the time to the animation's length and start the
// animation if it changed.
void cSpriteCrowd::InterpolateFigure(const tCrowdFigureReplay& older, const tCrowdFigureReplay& newer, float fraction,
                                     int32_t& current, int32_t& requested, float& time) {
    // A record indexes the 11-entry table: a figure whose record does not keeps its animation.
    if (!IsAnimation(older.mCurrent) || !IsAnimation(newer.mCurrent) || !IsAnimation(newer.mRequested)) return;
    // A fraction that is not finite counts as 0, which shows the older record.
    const float x = Finite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    const bool timesKnown = Finite(older.mTime) && Finite(newer.mTime);
    if (older.mCurrent == newer.mCurrent) {
        current = newer.mCurrent;
        requested = newer.mRequested;
        // Without two finite times the animation and request are still taken over, but the figure
        // keeps its own time.
        const float t = timesKnown ? Lerp(older.mTime, newer.mTime, x) : time;
        if (Finite(t)) time = t;
        return;
    }
    if (!timesKnown || !Finite(older.mLength)) return;
    // The two animations are laid end to end, the newer starting where the older ends. With an
    // older time of 3.6 in a length of 4 and a newer time of 0.4, t runs from 3.6 to 4.4. A
    // fraction of 0.25 gives 3.8, still the older animation; 0.75 gives 4.2, which is 0.2 into the
    // newer one.
    const float t = Lerp(older.mTime, newer.mTime + older.mLength, x);
    if (!Finite(t)) return;
    if (t > older.mLength) {
        // Far-apart finite values can still overflow here: such a record keeps the figure's animation.
        const float into = t - older.mLength;
        if (!Finite(into)) return;
        current = newer.mCurrent;
        requested = newer.mRequested;
        time = into;
    } else {
        current = older.mCurrent;
        // The newer request is shown even while the older animation still plays, as in the branch
        // above.
        requested = newer.mRequested;
        time = t;
    }
}

MATRIX44 cSpriteCrowd::SeatPlacement() {
    // With a scale of 10 the seat sits 7 units down and 4 units along negative z from the cell's
    // origin, where the figure stands.
    return MATRIX44::FromScaleQuatTranslation(COORD3(SEAT_SCALE, SEAT_SCALE, SEAT_SCALE), QUAT(),
                                              COORD3(0.0f, -0.7f * SEAT_SCALE, -0.4f * SEAT_SCALE));
}

// The 30-unit shift is multiplied outside the combined turn, so the main view's rotation turns the
// figure on the spot in the middle of its cell instead of swinging it out of view.
MATRIX44 cSpriteCrowd::CellViewMatrix(const MATRIX44& mainRotation, const MATRIX44& direction) {
    MATRIX44 turned;
    MATRIX44::Multiply(mainRotation, direction, turned);
    MATRIX44 view;
    MATRIX44::Multiply(MATRIX44::MakeTranslation(COORD3(0.0f, 0.0f, CELL_CAMERA_DISTANCE)), turned, view);
    return view;
}

MATRIX44 cSpriteCrowd::CellProjection() {
    return MATRIX44::MakePerspective(CELL_FIELD_OF_VIEW, 1.0f, CELL_NEAR, CELL_FAR);
}

// ---- Life ----

cSpriteCrowd::cSpriteCrowd(cSceneBase* scene, const tSpriteCrowdAssets& assets, int32_t heap)
    : cSceneObject(scene, SCENE_KIND), mAssets(assets), mHeap(heap) {
    // Every row gets the same directions, which lets the single row of seat cells use the first
    // row's entries.
    for (int32_t row = 0; row < NUM_ROWS; ++row)
        for (int32_t column = 0; column < NUM_COLUMNS; ++column) {
            // Column c faces c x 45 degrees: a turn about the vertical by 90 degrees minus that.
            const float angle = (90.0f - static_cast<float>(column) * 45.0f) * DEGREES_TO_RADIANS;
            // Column 0 is turned by 90 degrees, column 2 by 0 and column 3 by -45.
            mDirections[row * NUM_COLUMNS + column] = MatrixFromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), angle);
        }
    // The newest crowd becomes the current one. The destructor clears the pointer only if it still
    // names that crowd, so destroying an older crowd doesn't unset a newer one.
    sCurrent = this;
}

cSpriteCrowd::~cSpriteCrowd() {
    if (sCurrent == this) sCurrent = nullptr;
    if (mRenderedFrames > 0 && !gFinal)
        dbLog("Sprite crowd: sheets drawn in %d frames, render frames %u to %u\n", mRenderedFrames, mFirstFrame,
              mLastFrame);
    // The draw thread may still draw last frame's cells with these instances and sheets.
    if (RenderObjectExists()) cDrawRender::WaitForAllDrawsFinished();
    // These deletes must stay behind the wait above. Resetting each entry leaves no pointer to a
    // deleted object behind.
    for (tFigure& figure : mFigures) {
        delete figure.mInstance;
        delete figure.mPoser;
        delete figure.mPose;
        figure = tFigure();
    }
    delete mSeat;
    mSeat = nullptr;
    ReleaseTargets();
}

// The target numbers are laid out as in Init: one figure target per view, then one seat target per
// view. For two views starting at n, the figures use n and n + 1 and the seats n + 2 and n + 3.
void cSpriteCrowd::ReleaseTargets() {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t i = 0; i < mNumViews; ++i) {
        tView& view = mViews[i];
        // Either handle is enough to reset both slots, since Init may have got only one of the
        // pair. The slots let go of the textures before these are released below.
        if (view.mSheet >= 0 || view.mSheetDepthStencil >= 0) {
            render.SetRenderTargetInfo(mFirstRenderTarget + i, 0, -2);
            render.SetRenderTargetTexture(mFirstRenderTarget + i, -2);
        }
        if (view.mSeatSheet >= 0 || view.mSeatDepthStencil >= 0) {
            render.SetRenderTargetInfo(mFirstRenderTarget + mNumViews + i, 0, -2);
            render.SetRenderTargetTexture(mFirstRenderTarget + mNumViews + i, -2);
        }
        for (int32_t* handle : {&view.mSheet, &view.mSheetDepthStencil, &view.mSeatSheet, &view.mSeatDepthStencil})
            if (*handle >= 0) render.ReleaseRenderTargetTexture(handle);
    }
}

// The size is zeroed first, so every failure gives null with a size of 0. The bytes belong to the
// model's archive data: the caller must not free them or use them after the model is gone.
const uint8_t* cSpriteCrowd::AnimationBytes(int32_t index, uint32_t* size) const {
    *size = 0;
    if (!IsAnimation(index) || mAssets.mModel == nullptr) return nullptr;
    const cModel* model = mAssets.mModel(mAssets.mContext, ANIMATION_ASSETS[index]);
    const tModelArchiveData* data = model != nullptr ? model->GetArchiveData() : nullptr;
    const tModelBlob* blob = data != nullptr ? &data->mAnimation : nullptr;
    if (blob == nullptr || blob->mData == nullptr) return nullptr;
    *size = blob->mSize;
    return blob->mData;
}

float cSpriteCrowd::PlayCurrent(tFigure& figure) {
    if (figure.mPoser == nullptr) return 0.0f;
    uint32_t size = 0;
    const uint8_t* bytes = AnimationBytes(figure.mCurrent, &size);
    // A missing animation keeps the figure on the one it played.
    if (bytes != nullptr) figure.mPoser->PlayModelAnimation(bytes, size);
    // The length is read back from the poser, so when the bytes were missing it is that of the
    // animation still playing, not of the one mCurrent names.
    return CurrentLength(figure);
}

// No poser, no animation or a duration that is negative or not finite all give 0, which
// AdvanceTime answers with time 0.
float cSpriteCrowd::CurrentLength(const tFigure& figure) const {
    const tAnimation* animation = figure.mPoser != nullptr ? figure.mPoser->GetAnimation() : nullptr;
    return animation != nullptr && Finite(animation->mDuration) ? std::max(animation->mDuration, 0.0f) : 0.0f;
}

// The poser's joints change only through this update, and Render builds the matrices from them.
// Any change to a figure's time or animation has to end with this call to be seen.
void cSpriteCrowd::PoseFigure(tFigure& figure) {
    if (figure.mPoser == nullptr) return;
    figure.mPoser->mTime = figure.mTime;
    figure.mPoser->Update();
}

// Cells are numbered row by row, the same number DrawCell uses for its viewport and camera record.
// The rectangles are left, top, right and bottom as fractions of the sheet.
void cSpriteCrowd::SetCellViewports(int32_t view) {
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t target = mFirstRenderTarget + view;
    const int32_t seatTarget = mFirstRenderTarget + mNumViews + view;
    for (int32_t row = 0; row < NUM_ROWS; ++row)
        for (int32_t column = 0; column < NUM_COLUMNS; ++column) {
            const float c = static_cast<float>(column), r = static_cast<float>(row);
            const float rect[4] = {c / NUM_COLUMNS, r / NUM_ROWS, (c + 1.0f) / NUM_COLUMNS, (r + 1.0f) / NUM_ROWS};
            render.SetViewportRect(target, row * NUM_COLUMNS + column, rect);
        }
    for (int32_t column = 0; column < NUM_SEAT_CELLS; ++column) {
        const float c = static_cast<float>(column);
        // The seat sheet has a single row, so each cell takes its full height.
        const float rect[4] = {c / NUM_COLUMNS, 0.0f, (c + 1.0f) / NUM_COLUMNS, 1.0f};
        render.SetViewportRect(seatTarget, column, rect);
    }
}

// A false return leaves mInitialised unset, so Update and Render do nothing. Targets made before
// the failure stay until the destructor releases them.
bool cSpriteCrowd::Init(int32_t firstRenderTarget) {
    mFirstRenderTarget = firstRenderTarget;
    if (RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        for (int32_t i = 0; i < mNumViews; ++i) {
            tView& view = mViews[i];
            const int32_t target = firstRenderTarget + i;
            const int32_t seatTarget = firstRenderTarget + mNumViews + i;
            view.mSheet = render.CreateRenderTarget(SHEET_WIDTH, SHEET_HEIGHT, SHEET_FORMAT, 0, 0, 0);
            view.mSheetDepthStencil = render.CreateDepthStencilTarget(SHEET_WIDTH, SHEET_HEIGHT, DEPTH_STENCIL_FORMAT,
                                                                      0, 0, 0, "cSpriteCrowd::mDepthStencilHandle");
            render.SetRenderTargetInfo(target, 0, view.mSheet);
            render.SetRenderTargetTexture(target, view.mSheetDepthStencil);
            // Both colour and depth are cleared: depth left from the frame before would hide parts
            // of the new figures.
            render.SetRenderTargetClear(target, true, true, SHEET_CLEAR_COLOUR, 1.0f);
            view.mSeatSheet = render.CreateRenderTarget(SHEET_WIDTH, SEAT_SHEET_HEIGHT, SHEET_FORMAT, 0, 0, 0);
            view.mSeatDepthStencil =
                render.CreateDepthStencilTarget(SHEET_WIDTH, SEAT_SHEET_HEIGHT, DEPTH_STENCIL_FORMAT, 0, 0, 0,
                                                "cSpriteCrowd::mEmptySeatDepthStencilHandle");
            render.SetRenderTargetInfo(seatTarget, 0, view.mSeatSheet);
            render.SetRenderTargetTexture(seatTarget, view.mSeatDepthStencil);
            render.SetRenderTargetClear(seatTarget, true, true, SHEET_CLEAR_COLOUR, 1.0f);
            SetCellViewports(i);
        }
    }

    mSkeleton = mAssets.mModel != nullptr ? mAssets.mModel(mAssets.mContext, SKELETON_ASSET) : nullptr;
    mNumBones = mSkeleton != nullptr ? mSkeleton->GetNumNodes() : 0;
    uint32_t size = 0;
    // Getting past this test also proves mAssets.mModel is set, which the calls below rely on
    // without checking again.
    if (mSkeleton == nullptr || mNumBones <= 0 || AnimationBytes(START_ANIMATION, &size) == nullptr) {
        dbLog("Sprite crowd: the crowd's skeleton or its start animation is missing; the crowd stands still\n");
        return false;
    }
    for (int32_t i = 0; i < NUM_FIGURES; ++i) {
        tFigure& figure = mFigures[i];
        // The pose and the poser are both sized by the shared skeleton, because Render copies the
        // joints of one into the matrices of the other.
        figure.mPose = new (MAP_RENDER, mHeap, MEM_PERM) cAnimationPoseBuffer(mSkeleton);
        figure.mPose->AllocateMatrices(mNumBones);
        figure.mPose->ResetToIdentity();
        figure.mPoser = new (MAP_RENDER, mHeap, MEM_PERM) cAnimationPoser(mSkeleton);
        figure.mPoser->AllocateJoints(mNumBones, MEM_PERM);
        figure.mCurrent = figure.mRequested = START_ANIMATION;
        // The animation is started before the time is set, since the start offset is a fraction of
        // its length.
        const float length = PlayCurrent(figure);
        // Every poser loops, whatever ANIMATION_LOOPS says. Update moves a figure on when it sees
        // the time wrap.
        figure.mPoser->mLooping = 1;
        figure.mTime = AdvanceTime(0.0f, START_OFFSETS[i] * length, length);
        PoseFigure(figure);
        const cModel* model = mAssets.mModel(mAssets.mContext, FIGURE_ASSETS[i]);
        // A missing figure model isn't fatal: DrawCell then draws that row's cells with the seat
        // alone.
        figure.mInstance = model != nullptr ? model->CreateInstance(false) : nullptr;
        if (figure.mInstance != nullptr && mAssets.mTextureSet != nullptr) {
            const int32_t set = mAssets.mTextureSet(mAssets.mContext, FIGURE_TEXTURE_SETS[i]);
            if (set >= 0) figure.mInstance->SetTextureSet(set);
        }
    }
    const cModel* seat = mAssets.mModel(mAssets.mContext, SEAT_ASSET);
    // The seat is posed through its own buffer, which Render updates and DrawCell reads back,
    // while a figure is given its pose from outside at each draw.
    mSeat = seat != nullptr ? seat->CreateInstance(true) : nullptr;
    if (mSeat != nullptr && mAssets.mTextureSet != nullptr) {
        const int32_t set = mAssets.mTextureSet(mAssets.mContext, SEAT_TEXTURE_SET);
        if (set >= 0) mSeat->SetTextureSet(set);
    }
    mInitialised = true;
    if (!gFinal)
        dbLog("Sprite crowd: sheets on render targets %d and %d (textures %d and %d), %d figures of %d bones and %s\n",
              mFirstRenderTarget, mFirstRenderTarget + mNumViews, mViews[0].mSheet, mViews[0].mSeatSheet, NUM_FIGURES,
              mNumBones, mSeat != nullptr ? "a seat" : "no seat");
    return true;
}

void cSpriteCrowd::SetFigureState(int32_t figure, int32_t current, int32_t requested, float time) {
    tFigure& f = mFigures[Figure(figure)];
    // An animation outside the table leaves that field as it was, so a caller can set one and keep
    // the other.
    if (IsAnimation(current)) f.mCurrent = current;
    if (IsAnimation(requested)) f.mRequested = requested;
    const float length = PlayCurrent(f);
    // With a poser the time is wrapped into the chosen animation's length. Without one there is no
    // length, so the time is stored as given.
    if (Finite(time)) f.mTime = f.mPoser != nullptr ? AdvanceTime(time, 0.0f, length) : time;
    PoseFigure(f);
}

// ---- The frame ----

void cSpriteCrowd::Update(float elapsedSeconds) {
    if (!mEnabled || !mInitialised) return;
    // The forced animation is read from the configuration in non-final builds only.
    const int32_t force = gFinal ? 0 : gConfig.force_crowd_anim;
    for (tFigure& figure : mFigures) {
        const float length = CurrentLength(figure);
        const float before = figure.mTime;
        // With a length of 4, an old time of 3.9 and a step of 0.2 give 0.1, which is not after
        // 3.9, so the animation has run through. A step of 0 must not count as that, or a paused
        // crowd would keep changing animations.
        float now = AdvanceTime(before, elapsedSeconds, length);
        // Not after the old time: the animation has run through, and the figure moves on.
        if (elapsedSeconds > 0.0f && !(now > before)) {
            ChooseNextAnimation(force, figure.mCurrent, figure.mRequested);
            // The time left over, 0.1 in that case, carries into the next animation and is wrapped
            // to its length, which may be shorter.
            now = AdvanceTime(now, 0.0f, PlayCurrent(figure));
        }
        figure.mTime = now;
        PoseFigure(figure);
    }
}

void cSpriteCrowd::SetMood(int32_t mood) {
    if (mood < 2 || mood > 4) return;
    for (tFigure& figure : mFigures) {
        // A random number is drawn only for a figure that will use it, one per figure, so other
        // moods don't advance the shared stream.
        const uint32_t draw = mood == 2 && figure.mCurrent != 3 ? Rand(RANDOM_STREAM) : 0u;
        ApplyMood(mood, figure.mCurrent, figure.mRequested, draw);
    }
}

void cSpriteCrowd::DrawCell(int32_t renderTarget, int32_t cell, const MATRIX44& view, const cModel* figure,
                            const cAnimationPoseBuffer* pose) {
    cSubmitRender& render = cSubmitRender::Instance();
    // The camera record is set before the pass is made current, so the cell's draws use this
    // cell's view and projection.
    render.SetCameraRecord(renderTarget, cell, 0, CellProjection(), view);
    if (!render.SetRenderPass(renderTarget, cell, 0, render.GetPassStateByte(0), render.GetPassStateByte(1),
                              render.GetPassStateByte(2), nullptr, nullptr))
        return;
    // Each cell is its own little camera: the draws are forced past the main view's culling.
    if (figure != nullptr && pose != nullptr) {
        const_cast<cModel*>(figure)->Draw(pose, 0, true, FIGURE_DRAW_FLAGS, 0, false, 0, FIGURE_PASS, 0);
        ++mLastModelDraws;
    }
    // Every cell gets the seat, the figure cells too. With all models present, a figure cell
    // counts two draws and a seat cell one.
    if (mSeat != nullptr) {
        mSeat->Draw(mSeat->GetPoseBuffer(), 0, true, FIGURE_DRAW_FLAGS, 0, false, 0, FIGURE_PASS, 0);
        ++mLastModelDraws;
    }
}

void cSpriteCrowd::Render(int32_t view) {
    if (!mEnabled || !mInitialised || !RenderObjectExists()) return;
    // A pending mood is applied once, here, and cleared. While the crowd is disabled or not
    // initialised it stays pending.
    if (mPendingMood >= 0) {
        SetMood(mPendingMood);
        mPendingMood = -1;
    }
    // A view that no entry serves falls back to the first entry's sheets.
    int32_t crowdView = 0;
    for (int32_t i = 0; i < mNumViews; ++i)
        if (mViews[i].mServedView == view) crowdView = i;
    // The cells go into the viewport table this frame records: the back end keeps two, one drawn while
    // the other is recorded, and a cell left whole-sheet in either would draw over every other cell.
    SetCellViewports(crowdView);
    const int32_t figureTarget = mFirstRenderTarget + crowdView;
    const int32_t seatTarget = mFirstRenderTarget + mNumViews + crowdView;
    cSubmitRender& render = cSubmitRender::Instance();
    // The old value is kept and put back at the end, so a call made while the flag is already set
    // doesn't clear it for its caller.
    const bool flag = sDrawingSheets;
    sDrawingSheets = true;

    // The main view's rotation alone: the sheets show the figures as the stands are seen.
    MATRIX44 rotation;
    cGame* game = cGame::Instance();
    cRenderView* main = game != nullptr ? game->GetViewport(mViews[crowdView].mServedView) : nullptr;
    if (main != nullptr) {
        rotation = main->GetCamera().GetViewMatrix();
        // The camera's position is dropped because CellViewMatrix supplies its own distance. Left
        // in, it would carry the figures out of their small cells.
        rotation.SetTranslation(COORD3(0.0f, 0.0f, 0.0f));
    }
    // Each pose is built once and shared by all the cells that show it. The joints must be copied
    // in before the skinning matrices are built from them.
    for (tFigure& figure : mFigures) {
        if (figure.mPose == nullptr || figure.mPoser == nullptr) continue;
        figure.mPose->SetFromJoints(MATRIX44(), figure.mPoser->GetJoints(), figure.mPoser->GetJointCount());
        figure.mPose->BuildSkinningMatrices(mSkeleton->GetNodeMatrices(), mSkeleton);
    }
    if (mSeat != nullptr) mSeat->UpdatePose(SeatPlacement(), true);

    // Each push below reports whether it took effect, and the end of the method pops only those
    // that did, in reverse order. An early return in between would leave the stacks unbalanced.
    const bool state = render.PushRenderState();
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const bool diffuse = constants != nullptr && constants->PushDiffuseColour2(COORD4(1.0f, 1.0f, 1.0f, 1.0f));
    const int32_t rig = cProtoLightManager::BuildIrradianceRigSet(tSHProbeBlend::DEFAULT_MATRICES);
    const bool lit = cProtoLightManager::PushLightManager(rig);
    // The cells are no view of the world: the shadow names sample the white texture, as in the
    // mirror's view. Left to the main view's atlas, each cell's pixels fell all over it through the
    // main view's cascade matrices, and its anisotropic filtering took seconds a draw on software GL.
    cDynamicTextureSetBuilder* textures = render.GetDynamicTextureSetBuilder();
    if (textures != nullptr) {
        // The hashes are static, so each name is hashed only on the first call.
        static const uint32_t CASCADED_HASH = HashTextCrc("gCascadedShadowMapTexture");
        static const uint32_t ATTENUATED_HASH = HashTextCrc("gAttenuatedShadowMapTexture");
        textures->Begin();
        textures->Add(CASCADED_HASH, render.GetDefaultTexture());
        textures->Add(ATTENUATED_HASH, render.GetDefaultTexture());
        textures->PushHandle(textures->Build());
    }

    mLastModelDraws = 0;
    for (int32_t row = 0; row < NUM_ROWS; ++row)
        for (int32_t column = 0; column < NUM_COLUMNS; ++column) {
            // The row picks the model while CellAnimator picks whose pose it wears. This works
            // only as long as the figure models share the skeleton's bone order, as every pose is
            // built from mSkeleton.
            const tFigure& animator = mFigures[CellAnimator(row, column)];
            const MATRIX44 cellView = CellViewMatrix(rotation, mDirections[row * NUM_COLUMNS + column]);
            DrawCell(figureTarget, row * NUM_COLUMNS + column, cellView, mFigures[row].mInstance, animator.mPose);
        }
    // With no figure and no pose, DrawCell draws just the seat.
    for (int32_t column = 0; column < NUM_SEAT_CELLS; ++column)
        DrawCell(seatTarget, column, CellViewMatrix(rotation, mDirections[column]), nullptr, nullptr);

    if (textures != nullptr) textures->AddRelease(textures->PopHandle());
    if (lit) cProtoLightManager::PopLightManager();
    // The rig is released only after it has been popped, and even when the push failed, since it
    // was built either way.
    cProtoLightManager::ReleaseLightSet(rig);
    if (diffuse) constants->ReleaseSet(constants->Pop(SCSID_DIFFUSE_COLOUR2));
    if (state) render.PopRenderState();
    sDrawingSheets = flag;
    const uint32_t frame = render.GetFrameNumber();
    if (mRenderedFrames == 0) mFirstFrame = frame;
    // One draw of the sheets a render frame: a second render in the same frame draws them again over
    // the first, and counts once.
    if (mRenderedFrames > 0 && frame == mLastFrame) --mRenderedFrames;
    // The frame is stored after the comparison above. With five frames counted, a second render in
    // the same frame drops the count to 4 and the increment below brings it back to 5.
    mLastFrame = frame;
    if (mRenderedFrames == 0 && !gFinal)
        dbLog("Sprite crowd: %d figure cells and %d seat cells drawn with %d model draws\n", NUM_CELLS, NUM_SEAT_CELLS,
              mLastModelDraws);
    ++mRenderedFrames;
}

int32_t cSpriteCrowd::BindSheets(cModel& model) const {
    // A loaded model's plain instances draw through its meshes' own draw infos, which only an instance
    // reaches: a passing plain instance binds them for all.
    if (!model.IsInstance()) {
        // The call recurses only once, because the new object is itself an instance. It is deleted
        // after binding.
        cModel* instance = model.CreateInstance(false);
        const int32_t bound = instance != nullptr ? BindSheets(*instance) : 0;
        delete instance;
        return bound;
    }
    // The stands are always bound to the first view's sheets. The result counts what
    // SetTextureByName reports for both names, so 0 means nothing was bound.
    const tView& view = mViews[0];
    int32_t bound = 0;
    if (view.mSheet >= 0) bound += model.SetTextureByName(FIGURE_SHEET_TEXTURE_NAME, view.mSheet);
    if (view.mSeatSheet >= 0) bound += model.SetTextureByName(SEAT_SHEET_TEXTURE_NAME, view.mSeatSheet);
    return bound;
}

// ---- Replays ----

int32_t cSpriteCrowd::WriteReplay(cReplayPacket& packet, int32_t) {
    // The record is five groups, each with one 4-byte value per figure: current, requested, time,
    // frame position and length. Four figures make 5 x 4 x 4 = 80 bytes. ReadFrame takes the
    // groups back in this order, so both must change together, along with REPLAY_BYTES.
    for (const tFigure& figure : mFigures) packet.WriteU32(static_cast<uint32_t>(figure.mCurrent));
    for (const tFigure& figure : mFigures) packet.WriteU32(static_cast<uint32_t>(figure.mRequested));
    for (const tFigure& figure : mFigures) packet.WriteFloat(figure.mTime);
    for (const tFigure& figure : mFigures)
        packet.WriteFloat(figure.mPoser != nullptr ? figure.mPoser->GetFramePosition() : 0.0f);
    for (const tFigure& figure : mFigures) packet.WriteFloat(CurrentLength(figure));
    return REPLAY_WROTE_KEY;
}

void cSpriteCrowd::PlayReplay(cReplayPacket& older, cReplayPacket& newer, float fraction) {
    if (!ReadReplay(older, newer, fraction)) dbLog("Sprite crowd: a replay frame did not read back; it is skipped\n");
}

namespace {
bool ReadFrame(cReplayPacket& packet, tCrowdFigureReplay (&figures)[cSpriteCrowd::NUM_FIGURES]) {
    // A frame shorter than the crowd's record is not read at all: nothing past it is taken.
    if (packet.GetRecordBytesLeft() < cSpriteCrowd::REPLAY_BYTES) return false;
    uint32_t words[2][cSpriteCrowd::NUM_FIGURES] = {};
    float values[3][cSpriteCrowd::NUM_FIGURES] = {};
    for (auto& row : words)
        for (uint32_t& word : row)
            if (!packet.ReadU32(&word)) return false;
    for (auto& row : values)
        for (float& value : row)
            if (!packet.ReadFloat(&value)) return false;
    for (int32_t i = 0; i < cSpriteCrowd::NUM_FIGURES; ++i) {
        // A stored word outside the table is passed on as it is; InterpolateFigure rejects it and
        // the figure keeps its animation.
        figures[i].mCurrent = static_cast<int32_t>(words[0][i]);
        figures[i].mRequested = static_cast<int32_t>(words[1][i]);
        figures[i].mTime = values[0][i];
        figures[i].mFrame = values[1][i];
        figures[i].mLength = values[2][i];
    }
    return true;
}
}  // namespace

bool cSpriteCrowd::ReadReplay(cReplayPacket& older, cReplayPacket& newer, float fraction) {
    tCrowdFigureReplay a[NUM_FIGURES], b[NUM_FIGURES];
    // Both frames are read in full before any figure is touched, so a failed read leaves the whole
    // crowd as it was.
    const bool readOlder = ReadFrame(older, a);
    const bool readNewer = ReadFrame(newer, b);
    if (!readOlder || !readNewer) return false;
    for (int32_t i = 0; i < NUM_FIGURES; ++i) {
        tFigure& figure = mFigures[i];
        const int32_t before = figure.mCurrent;
        InterpolateFigure(a[i], b[i], fraction, figure.mCurrent, figure.mRequested, figure.mTime);
        if (figure.mPoser != nullptr) {
            // The animation is started again only when it changed; otherwise its length is just
            // looked up. The interpolated time is then wrapped to that length.
            const float length = figure.mCurrent != before ? PlayCurrent(figure) : CurrentLength(figure);
            figure.mTime = AdvanceTime(figure.mTime, 0.0f, length);
        }
        // The frame position and length come straight from the newer record, without
        // interpolation, and become 0 when not finite.
        figure.mReplayFrame = Finite(b[i].mFrame) ? b[i].mFrame : 0.0f;
        figure.mReplayLength = Finite(b[i].mLength) ? b[i].mLength : 0.0f;
        PoseFigure(figure);
    }
    return true;
}
