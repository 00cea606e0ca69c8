// The health plates: every frame all are hidden and placed again over the partner, the NPCs, the
// party's props, the protected props and the other players.
#include "source/common/fe/screen/custom/ig/feighudnpc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/levelnames.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using feighud::Child;
using feighud::PartOf;
using feighud::SetText;
using feighud::Show;
using feighud::TextChild;

// Only the roots in mNpcPlates are hidden on this event. PreRender places plates anew each frame,
// so the hiding lasts until its next run unless the event is sent again.
constexpr int32_t AV_HIDE_NPC_PLATES = 65;
constexpr int32_t AV_REVIVE_VALUE = 132;
constexpr int32_t AV_REVIVE_OVER = 136;

// The layout's corner-list state of an NPC plate.
constexpr uint32_t STATE_CORNER = 0x20;

// One unit straight up. It is also used as a unit vector: scaled by HEAD_DROP it gives a small
// step down from the head, and by a prop's height plus PROP_RAISE the point above that prop.
const COORD3 MARKER_OFFSET{0.0f, 1.0f, 0.0f};
// The red meter's first pulse comes when the revive value drops below 90. Each pulse then lowers
// the mark by REVIVE_STEP, so the next ones come below 80, 70 and so on.
constexpr float REVIVE_START = 90.0f;
constexpr float REVIVE_STEP = 10.0f;
// Both limits are squared distances, 80 and 90 units, because they are compared with
// GroundDistanceSquared without a root.
constexpr float SPECIAL_FADE_START = 6400.0f;
constexpr float SPECIAL_FADE_OUT = 8100.0f;
// Lowest meter frame for a prop that still has health. At 0.4 percent the rounded frame would be 0
// and the bar would look empty, so it is raised to 2.
constexpr int32_t PROP_MIN_FRAME = 2;
constexpr float NPC_LIFT = 0.03f;
constexpr float PROP_LIFT = 0.015f;
// Squared as well: props further than 30 units away over the ground get no plate.
constexpr float PROP_RANGE_SQUARED = 900.0f;
constexpr float PROP_RAISE = 0.3f;
constexpr float CORNER_X = 0.2f;
constexpr float CORNER_Y = 0.775f;
constexpr float CORNER_GAP = 0.01f;
constexpr float HEAD_DROP = 0.1f;

// The edge rectangle of the markers.
constexpr float EDGE_LEFT = 0.15f;
constexpr float EDGE_RIGHT = 0.85f;
constexpr float EDGE_TOP = 0.2f;
constexpr float EDGE_BOTTOM = 0.85f;

// The player plates' fade: full up to the first squared distance, then down to half.
constexpr float ALPHA_NEAR = 334.45905f;
constexpr float ALPHA_SPAN = 594.5939f;
// The reciprocal of ALPHA_SPAN, so DistanceAlpha can multiply instead of divide. Change the two
// together, or the fade no longer starts from exactly 1 at ALPHA_NEAR.
constexpr float ALPHA_SCALE = 0.0016818203f;
constexpr float LIFT_NEAR = 10.0f;
constexpr float LIFT_SPAN = 140.0f;

// The type ids with rules of their own.
constexpr int32_t SAFEHOUSE_SURVIVOR = 50051;
constexpr int32_t NEVER_SHOWN[] = {67729, 67862, 67863, 67864};
constexpr int32_t SPECIAL_NPCS[] = {50500, 50508, 50512, 50596};
constexpr int32_t BATTLE_NPC = 50310;
constexpr int32_t DEAD_STATUS_STATE = 17;

// Item names of the van's two stages. UpdateProps matches them exactly to decide which half of the
// bar the health fills.
constexpr const char* VAN = "merc_van";
constexpr const char* VAN_DAMAGED = "merc_van_dmg";

// Percentages double as meter frames here, so this also keeps frame numbers within 0 to 100.
float Clamp100(float value) { return std::clamp(value, 0.0f, 100.0f); }

// A health as a percentage of its maximum; the raw value when there is no maximum.
float Percent(float health, float maximum) { return Clamp100(maximum != 0.0f ? health / maximum * 100.0f : health); }

// Rounds to the nearest frame by adding a half before the cast cuts off the fraction: 49.6 gives
// 50, 49.4 gives 49. This holds for values from zero up, which the clamped percentages are.
int32_t Frame(float value) { return static_cast<int32_t>(value + 0.5f); }

// Height is ignored, so a target on another floor counts as near. The result is squared; compare
// it with squared ranges.
float GroundDistanceSquared(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x;
    const float z = a.z - b.z;
    return x * x + z * z;
}

template <size_t N>
bool IsOneOf(int32_t id, const int32_t (&ids)[N]) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Writes the position and the alpha channel straight into the widget, so the transform has to be
// marked dirty by hand for the move to be picked up.
void Place(cFEWidget* widget, float x, float y, float alpha) {
    if (widget == nullptr) return;
    widget->mX = x;
    widget->mY = y;
    widget->mColour[3] = alpha;
    widget->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
}

// A meter's frame, rebuilt only when it changes: most frames the plates show what they showed.
void SetFrame(cFEWidget* meter, int32_t frame) {
    // The widget is found by name in the layout, so its type is checked before the cast; anything
    // but a meter is left alone.
    if (meter != nullptr && meter->GetType() == FE_TYPE_METER)
        static_cast<cFEMeter*>(meter)->GetSelection().SetIndex(frame, false);
}

// A null first name matches nothing; the second must not be null. Comparing the first characters
// settles most mismatches without calling strcmp.
bool SameName(const char* a, const char* b) { return a != nullptr && a[0] == b[0] && std::strcmp(a, b) == 0; }

}  // namespace

// Leaves the hub only if Init joined it. The world is called here, so it has to outlive this
// screen.
cFEIGHudNPC::~cFEIGHudNPC() {
    if (mWorld != nullptr && mListening) mWorld->Listen(this, false);
}

// Looks up one plate's parts below its root. Prop plates pass false for portrait, as they have no
// arrows, picture, frame or door icon to find. The drain and both target pointers are cleared so
// that the first target drawn starts with equal meters.
void cFEIGHudNPC::BindPlate(tPlateWidgets& plate, cFEWidget* root, bool portrait) {
    plate.mPlate = root;
    plate.mRed = Child(root, "w_red_meter");
    plate.mMeter = Child(root, "w_meter");
    plate.mName = TextChild(root, "w_name");
    plate.mNameBuffer[0] = '\0';
    SetText(plate.mName, plate.mNameBuffer);
    if (portrait) {
        cFEWidget* arrows = Child(root, "w_arrows");
        for (int32_t i = 0; i < NUM_ARROWS; ++i) plate.mArrows[i] = PartOf(arrows, i);
        plate.mPortrait = Child(root, "w_svr_icon");
        plate.mFrame = Child(root, "w_frame");
        plate.mDoor = Child(root, "w_door_icon");
    }
    plate.mDrain = tDrain();
    plate.mShown = plate.mLast = nullptr;
}

bool cFEIGHudNPC::Init() {
    // The world is taken only while not listening. A second Init therefore keeps the world it
    // joined, and the destructor leaves the same hub.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    mDowned = false;
    mReviveThreshold = 0.0f;
    cFEWidget* root = mScreen;

    cFEWidget* partner = Child(root, "w_coop_health");
    BindPlate(mPartner, partner, true);
    mReviveIcon = Child(partner, "w_revive_icon");
    Show(mReviveIcon, false);
    mAnimations[0] = Child(partner, "w_redbg_anim");
    mAnimations[1] = Child(partner, "w_circle_anim");
    mAnimations[2] = Child(partner, "w_heart_anim");
    // Found below the red meter, so the partner's plate must be bound before this line.
    mHeart = Child(mPartner.mRed, "time_low_trigger");
    for (cFEWidget* animation : mAnimations) feighud::SetState(animation, FE_STATE_DISABLE);
    feighud::SetState(mHeart, FE_STATE_DISABLE);

    cFEWidget* npcs = Child(root, "w_npc_health");
    for (int32_t i = 0; i < NUM_NPC_PLATES; ++i) BindPlate(mNpcPlates[i], PartOf(npcs, i), true);
    cFEWidget* props = Child(root, "w_prop_health");
    for (int32_t i = 0; i < NUM_PROP_PLATES; ++i) BindPlate(mPropPlates[i], PartOf(props, i), false);

    // The first plate's size stands for all NPC plates, both for centring over heads and for the
    // corner stack. Without it the sizes are zero and the stack is spaced by CORNER_GAP alone.
    const cFEWidget* first = mNpcPlates[0].mPlate;
    mPlateHeight = first != nullptr ? first->mHeight : 0.0f;
    mPlateHalfHeight = mPlateHeight * 0.5f;
    mPlateQuarterWidth = first != nullptr ? first->mWidth * 0.25f : 0.0f;
    if (first == nullptr) dbPrintf("[FE] hud_npc: no NPC plates in the layout\n");
    // Makes PreRender strip the arena plates again after the widgets have been looked up anew.
    mArenaTrimmed = false;
    HideAll();
    return true;
}

// Remembers the state last set, so HideAll can ask for the normal state each frame without
// touching the widget when nothing changed.
void cFEIGHudNPC::SetDisplayState(tPlateWidgets& plate, uint32_t state) {
    if (plate.mDisplayState == state) return;
    feighud::SetState(plate.mPlate, state);
    plate.mDisplayState = state;
}

// STATE_CORNER is added to or removed from the widget's states on a change only. It is tracked
// apart from mDisplayState, so the normal state set by HideAll does not alter mCorner.
void cFEIGHudNPC::SetCorner(tPlateWidgets& plate, bool on) {
    if (plate.mCorner == on) return;
    if (on)
        feighud::SetState(plate.mPlate, STATE_CORNER);
    else
        feighud::ClearState(plate.mPlate, STATE_CORNER);
    plate.mCorner = on;
}

// Starts a frame: the counters for stacked corner plates and used portrait views go back to zero.
// mShown is cleared but mLast is kept on purpose, since SetMeters compares it with the new target
// to tell whether a running drain may go on.
void cFEIGHudNPC::HideAll() {
    mCornerCount = 0;
    mPortraitCount = 0;
    Show(mPartner.mPlate, false);
    Show(mPartner.mDoor, false);
    mPartner.mShown = nullptr;
    for (tPlateWidgets& plate : mNpcPlates) {
        Show(plate.mPlate, false);
        SetDisplayState(plate, FE_STATE_NORMAL);
        plate.mShown = nullptr;
    }
    for (tPlateWidgets& plate : mPropPlates) {
        Show(plate.mPlate, false);
        plate.mShown = nullptr;
    }
}

// Index -1 means the partner's plate, 0 and up the NPC plates. Other indices give null, as does a
// plate not drawn since the last HideAll.
const void* cFEIGHudNPC::GetNpcTarget(int32_t plate) const {
    if (plate == -1) return mPartner.mShown;
    return plate >= 0 && plate < NUM_NPC_PLATES ? mNpcPlates[plate].mShown : nullptr;
}

const void* cFEIGHudNPC::GetPropTarget(int32_t plate) const {
    return plate >= 0 && plate < NUM_PROP_PLATES ? mPropPlates[plate].mShown : nullptr;
}

cFEIGHudNPC::tEdgePoint cFEIGHudNPC::ClampToEdge(float x, float y, float z) {
    if (z > 1.0f) {
        // Behind the camera: mirrored across and put on the bottom.
        x = 1.0f - (x + 1.0f) * 0.5f;
        // Below EDGE_BOTTOM, so the clamp further down pulls the marker to 0.85 and picks the
        // bottom arrow unless x is out of range too.
        y = 1.0f;
    }
    int32_t horizontal = -1;
    int32_t vertical = -1;
    if (x < EDGE_LEFT) {
        x = EDGE_LEFT;
        horizontal = ARROW_LEFT;
    } else if (x > EDGE_RIGHT) {
        x = EDGE_RIGHT;
        horizontal = ARROW_RIGHT;
    }
    if (y < EDGE_TOP) {
        y = EDGE_TOP;
        vertical = ARROW_TOP;
    } else if (y > EDGE_BOTTOM) {
        y = EDGE_BOTTOM;
        vertical = ARROW_BOTTOM;
    }
    // Both coordinates are clamped by now, so this compares border values. The top right corner
    // (0.85 against 0.2) gives the right arrow; the other three give their top or bottom arrow, a
    // tie included.
    if (horizontal >= 0 && vertical >= 0) return {x, y, std::fabs(x) > std::fabs(y) ? horizontal : vertical};
    if (horizontal >= 0) return {x, y, horizontal};
    if (vertical >= 0) return {x, y, vertical};
    // Inside the rectangle: out to its nearest border.
    const float across = std::min(x - EDGE_LEFT, EDGE_RIGHT - x);
    // This case arises when a target projects inside the rectangle but is not in view. The point
    // (0.5, 0.3) has 0.35 to the nearer side and 0.1 to the top, so it moves to (0.5, 0.2) with
    // the top arrow.
    const float down = std::min(y - EDGE_TOP, EDGE_BOTTOM - y);
    if (across > down) {
        if (y - EDGE_TOP < EDGE_BOTTOM - y) return {x, EDGE_TOP, ARROW_TOP};
        return {x, EDGE_BOTTOM, ARROW_BOTTOM};
    }
    if (x - EDGE_LEFT < EDGE_RIGHT - x) return {EDGE_LEFT, y, ARROW_LEFT};
    return {EDGE_RIGHT, y, ARROW_RIGHT};
}

namespace {
// Screen coordinates run from 0 to 1 on both axes, and a depth above 1 counts as off screen
// whatever x and y say. The fourth component is not read.
bool OffScreen(const float point[4]) {
    return point[0] < 0.0f || point[0] > 1.0f || point[1] < 0.0f || point[1] > 1.0f || point[2] > 1.0f;
}
}  // namespace

// Fills point as well as testing it. Callers go on to use the projected position, so this call
// must run before their other conditions can cut the test short.
bool cFEIGHudNPC::IsOffScreen(const COORD3& worldPos, float point[4]) {
    mWorld->Project(worldPos, point);
    return OffScreen(point);
}

float cFEIGHudNPC::DistanceAlpha(float d2) {
    if (d2 <= ALPHA_NEAR) return 1.0f;
    // Falls in a straight line with the squared distance and stops at one half: at 631.8, half the
    // span past ALPHA_NEAR, it reaches 0.5 and stays there.
    const float alpha = (ALPHA_SPAN - (d2 - ALPHA_NEAR)) * ALPHA_SCALE;
    return std::clamp(alpha, 0.5f, 1.0f);
}

// The lift grows with the squared distance from 10 to 150 and then stays at top. At 80 it is
// 70/140, half of top: 0.015 for NPC_LIFT.
float cFEIGHudNPC::DistanceLift(float d2, float top) {
    if (d2 <= LIFT_NEAR) return 0.0f;
    return std::min((d2 - LIFT_NEAR) / LIFT_SPAN * top, top);
}

cFEIGHudNPC::tPlateWidgets* cFEIGHudNPC::PlateOf(const tPlateRecord& record) {
    // The partner is tested first because its record needs no index. For the others an index
    // outside the array gives null, and DrawPlate then draws nothing.
    if (record.mIsPartner) return &mPartner;
    if (record.mIsProp)
        return record.mIndex >= 0 && record.mIndex < NUM_PROP_PLATES ? &mPropPlates[record.mIndex] : nullptr;
    return record.mIndex >= 0 && record.mIndex < NUM_NPC_PLATES ? &mNpcPlates[record.mIndex] : nullptr;
}

// "w_meter" jumps to the value; "w_red_meter" holds, then falls after it.
void cFEIGHudNPC::SetMeters(tPlateWidgets& plate, const tPlateRecord& record, bool prop) {
    const float value = record.mHealth;
    tDrain& drain = plate.mDrain;
    float red = value;
    bool started = false;
    bool ended = false;
    float endedAfter = 0.0f;
    // A new target on the plate starts with both meters equal; otherwise the difference between
    // two targets' health would show as damage. The partner's drain is not reset this way.
    if (!record.mIsPartner && plate.mLast != record.mTarget) {
        drain = tDrain();
    } else if (value < drain.mLastValue) {
        const float now = mWorld != nullptr ? mWorld->GetSeconds() : 0.0f;
        // Start value and time are taken once per drain. Further hits while the red bar is falling
        // lower its goal but do not restart the hold.
        if (!drain.mDraining) {
            started = true;
            drain.mDraining = true;
            drain.mStartValue = drain.mLastValue;
            drain.mStartTime = now;
        }
        const float elapsed = now - drain.mStartTime;
        // With health dropping from 80 to 50, red stays at 80 for DRAIN_DELAY, then loses
        // DRAIN_RATE per second. The time is measured from the start, so the fall does not depend
        // on the frame rate.
        red = drain.mStartValue;
        if (elapsed > DRAIN_DELAY) red = drain.mStartValue - DRAIN_RATE * (elapsed - DRAIN_DELAY);
        // Stops the red bar exactly at the health value when a step would carry it past.
        if (red <= value) {
            red = value;
            drain.mDraining = false;
            ended = true;
            endedAfter = elapsed;
        }
    } else {
        // Health at or above the red level, for instance after healing, ends the drain, and red
        // jumps to the value at once.
        drain.mDraining = false;
    }
    // Keeps the red level, not the health. That is what makes value < mLastValue stay true on
    // later frames until red has caught up; storing the health would end the drain after one
    // frame.
    drain.mLastValue = red;
    if (started) dbLog("[FE] hud_npc plate %d falls to %d, red holds at %d\n", record.mIndex, Frame(value), Frame(red));
    if (ended)
        dbLog("[FE] hud_npc plate %d red reaches %d after %.2f s\n", record.mIndex, Frame(value),
              static_cast<double>(endedAfter));
    auto frameOf = [prop](float shown) {
        const int32_t frame = Frame(shown);
        return prop && shown > 0.0f ? std::max(frame, PROP_MIN_FRAME) : frame;
    };
    SetFrame(plate.mMeter, frameOf(value));
    SetFrame(plate.mRed, frameOf(red));
}

void cFEIGHudNPC::DrawPlate(const tPlateRecord& record) {
    tPlateWidgets* plate = PlateOf(record);
    if (plate == nullptr || plate->mPlate == nullptr) return;
    // The name is set again only when it changes: the text lays itself out anew on each set.
    const char* name = record.mName != nullptr ? record.mName : MISSING_NAME;
    // The pointer test is the cheap way out. The text test covers just what the buffer can hold,
    // so a name longer than the buffer is not set again each time for its cut-off tail.
    if (name != plate->mNameSource && std::strncmp(plate->mNameBuffer, name, sizeof(plate->mNameBuffer) - 1) != 0) {
        std::snprintf(plate->mNameBuffer, sizeof(plate->mNameBuffer), "%s", name);
        SetText(plate->mName, plate->mNameBuffer);
    }
    plate->mNameSource = name;
    // Each target's first frame on a plate is logged, not every frame it stays.
    if (plate->mLast != record.mTarget)
        dbLog("[FE] hud_npc %s plate %d shows %s at %d\n",
              record.mIsPartner ? "partner"
              : record.mIsProp  ? "prop"
                                : "NPC",
              record.mIndex, plate->mNameBuffer, Frame(record.mHealth));
    // While the partner is down the meters show the revive, set by UpdatePartner and the revive
    // event. Writing the health here would overwrite them each frame.
    if (!(record.mIsPartner && record.mDowned)) SetMeters(*plate, record, record.mIsProp);

    const bool npc = !record.mIsPartner && !record.mIsProp;
    auto hideMarker = [plate]() {
        for (cFEWidget* arrow : plate->mArrows) Show(arrow, false);
        Show(plate->mPortrait, false);
        Show(plate->mFrame, false);
    };
    if (record.mMode == MODE_EDGE) {
        const tEdgePoint edge = ClampToEdge(record.mX, record.mY, record.mZ);
        Place(plate->mPlate, edge.mX, edge.mY, record.mAlpha);
        for (int32_t i = 0; i < NUM_ARROWS; ++i) Show(plate->mArrows[i], i == edge.mArrow);
        // Each edge marker takes the next portrait view until MAX_PORTRAITS are used in this
        // frame. UpdatePartner runs before UpdateNpcs, so the partner's marker gets the first
        // view. Markers beyond the limit keep the texture they had.
        if (mPortraitCount < MAX_PORTRAITS && mWorld != nullptr) {
            const int32_t texture =
                mWorld->SetPortrait(FIRST_PORTRAIT_VIEW + mPortraitCount, record.mTarget, record.mLookAt);
            if (plate->mPortrait != nullptr && plate->mPortrait->GetType() == FE_TYPE_BITMAP)
                static_cast<cFEBitmap*>(plate->mPortrait)->SetTexture(texture);
            ++mPortraitCount;
        }
        Show(plate->mPortrait, true);
        Show(plate->mFrame, true);
        if (npc) SetCorner(*plate, false);
    } else if (record.mMode == MODE_CORNER && npc) {
        // Corner plates stack upwards in the order drawn. With a plate height of 0.05 they sit at
        // 0.775, 0.715 and 0.655. The record's own position is not used.
        Place(plate->mPlate, CORNER_X, CORNER_Y - (mPlateHeight + CORNER_GAP) * static_cast<float>(mCornerCount),
              record.mAlpha);
        ++mCornerCount;
        hideMarker();
        SetCorner(*plate, true);
    } else {
        Place(plate->mPlate, record.mX, record.mY, record.mAlpha);
        hideMarker();
        if (npc) SetCorner(*plate, false);
    }
    Show(plate->mDoor, record.mDoor);
    // Set after the log line and SetMeters, because both compare mLast with the target from before
    // this draw.
    plate->mShown = plate->mLast = record.mTarget;
    Show(plate->mPlate, true);
}

// Does no off-screen test; both callers check mInView first.
void cFEIGHudNPC::PlaceOverHead(const COORD3& head, float lift, float out[4]) {
    mWorld->Project(head, out);
    LiftOverHead(lift, out);
}

void cFEIGHudNPC::LiftOverHead(float lift, float point[4]) const {
    // Smaller y is higher on the screen, so this raises the plate by its lift plus half its
    // height, and the next line moves it left by a quarter of its width.
    point[1] -= lift + mPlateHalfHeight;
    point[0] -= mPlateQuarterWidth;
}

void cFEIGHudNPC::PreRender() {
    HideAll();
    // HideAll has already run, so without a world the plates simply stay hidden.
    if (mWorld == nullptr) return;
    const cHudNpcWorld::tFrame* targets = mWorld->GetFrame();
    if (targets == nullptr) {
        // A plate whose target left keeps no drain for the next one.
        for (tPlateWidgets& plate : mNpcPlates) plate.mLast = nullptr;
        for (tPlateWidgets& plate : mPropPlates) plate.mLast = nullptr;
        return;
    }
    const cHudNpcWorld::tFrame& frame = *targets;
    // Done once per Init: HideAll and DrawPlate switch the plate roots, not these parts, so the
    // parts stay hidden afterwards.
    if (frame.mArena && !mArenaTrimmed) {
        // The arena's first four plates are name tags: no meters, no backing.
        for (int32_t i = 0; i < 4; ++i) {
            tPlateWidgets& plate = mNpcPlates[i];
            Show(plate.mRed, false);
            Show(plate.mMeter, false);
            for (const char* part : {"outline", "black", "fade", "w_name_backing"})
                Show(Child(plate.mPlate, part), false);
        }
        mArenaTrimmed = true;
    }
    // The order matters. NPCs, party props and players share mNpcPlates, and a later DrawPlate on
    // the same index replaces the earlier one, so a player's tag wins over an NPC in the same
    // slot.
    UpdatePartner(frame);
    UpdateNpcs(frame);
    UpdatePartyProps(frame);
    UpdateProps(frame);
    UpdateShowPlayers(frame);
    UpdateArenaPlayers(frame);
    // A plate not shown this frame starts its next target afresh.
    for (int32_t i = 0; i < NUM_NPC_PLATES; ++i) {
        tPlateWidgets& plate = mNpcPlates[i];
        // Drawn in an earlier frame but not in this one. Clearing mLast makes SetMeters reset the
        // drain when the target returns, so health lost while hidden does not play as a late drop.
        if (plate.mShown != nullptr || plate.mLast == nullptr) continue;
        dbLog("[FE] hud_npc NPC plate %d hides\n", i);
        plate.mLast = nullptr;
    }
    for (tPlateWidgets& plate : mPropPlates)
        if (plate.mShown == nullptr) plate.mLast = nullptr;
}

// Works on the three partner animations and the heart together. With playOnce the looping is
// switched off in their animation children, so they run to their end instead of repeating.
void cFEIGHudNPC::SetAnimations(bool playOnce, uint32_t finalState) {
    cFEWidget* widgets[] = {mAnimations[0], mAnimations[1], mAnimations[2], mHeart};
    for (cFEWidget* widget : widgets) {
        if (widget == nullptr) continue;
        for (cTextNode* node = widget->mFirstChild; node != nullptr; node = node->mNextSibling) {
            auto* child = static_cast<cFEWidget*>(node);
            if (child->IsAnim()) static_cast<cFEAnim*>(child)->SetLooping(!playOnce);
        }
        // Goes through DISABLE first, so a widget already in finalState still changes state when
        // the same one is asked for again, as happens on repeated revive pulses.
        widget->SetState(FE_STATE_DISABLE);
        widget->SetState(finalState);
    }
}

void cFEIGHudNPC::UpdatePartner(const cHudNpcWorld::tFrame& frame) {
    if (!frame.mOnlineCoop) return;
    // The partners share the one plate, so with several present the last in the list is the one
    // left showing. The bound is one less than the player count.
    for (int32_t i = 0; i < frame.mPartnerCount && i < cHudNpcWorld::NUM_PLAYERS - 1; ++i) {
        const cHudNpcWorld::tPartner& partner = frame.mPartners[i];
        if (partner.mActor == nullptr) continue;
        tPlateRecord record;
        record.mIsPartner = true;
        record.mName = partner.mName;
        record.mTarget = partner.mActor;
        record.mLookAt = partner.mPosition + MARKER_OFFSET;
        float point[4];
        // The projection comes first so that point is filled before mInView is looked at. A
        // partner on screen but out of view still gets an edge marker.
        if (!IsOffScreen(partner.mHead, point) && partner.mInView) {
            const float d2 = GroundDistanceSquared(frame.mPlayerPosition, partner.mPosition);
            record.mAlpha = DistanceAlpha(d2);
            // Lifted before SetHudMarker, so the marker gets the same point as the plate.
            point[1] -= DistanceLift(d2, NPC_LIFT);
            mWorld->SetHudMarker(partner.mActor, point);
            record.mMode = MODE_ON_SCREEN;
        } else {
            mWorld->ClearHudMarker(partner.mActor);
            // The edge marker aims one unit above the partner's position, not at the head, so
            // point is projected again.
            mWorld->Project(partner.mPosition + MARKER_OFFSET, point);
            record.mMode = MODE_EDGE;
            record.mAlpha = 1.0f;
        }
        record.mX = point[0];
        record.mY = point[1];
        record.mZ = point[2];
        record.mW = point[3];
        record.mHealth = Percent(partner.mHealth, partner.mMaxHealth);
        record.mDowned = partner.mDowned;
        DrawPlate(record);
        if (!partner.mDowned) {
            Show(mReviveIcon, false);
            for (cFEWidget* animation : mAnimations) feighud::SetState(animation, FE_STATE_NORMAL);
            feighud::SetState(mHeart, FE_STATE_NORMAL);
            mDowned = false;
        } else if (!mDowned) {
            // Runs once per fall, as mDowned stays set until the partner is up. Later changes of
            // the red meter come from the revive event, and the fresh threshold lets its pulses
            // start again.
            Show(mReviveIcon, true);
            SetFrame(mPartner.mMeter, 0);
            SetFrame(mPartner.mRed, Frame(Clamp100(partner.mRevive)));
            mReviveThreshold = REVIVE_START;
            mDowned = true;
        }
        // Has to follow DrawPlate, which sets the door icon from the record and would undo this.
        if (partner.mExitApplies) Show(mPartner.mDoor, partner.mExitAnswer);
    }
}

void cFEIGHudNPC::UpdateNpcs(const cHudNpcWorld::tFrame& frame) {
    const bool safeHouse = frame.mLevel == LEVEL_SAFEHOUSE || frame.mLevel == LEVEL_PROLOGUE_SAFEHOUSE;
    const int32_t count = std::min(frame.mNpcCount, cHudNpcWorld::NUM_NPCS);
    for (int32_t i = 0; i < count; ++i) {
        const cHudNpcWorld::tNpc& npc = frame.mNpcs[i];
        if (npc.mActor == nullptr || !npc.mPresent || !npc.mActive) continue;
        if (npc.mTypeId == SAFEHOUSE_SURVIVOR && !safeHouse) continue;
        if (IsOneOf(npc.mTypeId, NEVER_SHOWN)) continue;
        // On this one level the listed types count as on screen without mInView, ignore their base
        // alpha and fade by SPECIAL_FADE_START and SPECIAL_FADE_OUT.
        const bool special = frame.mLevel == LEVEL_GLIMMER_EXTERIOR && IsOneOf(npc.mTypeId, SPECIAL_NPCS);
        const bool battle = npc.mTypeId == BATTLE_NPC && frame.mBattleState == 1;
        if (npc.mDead || npc.mStatusState == DEAD_STATUS_STATE || (npc.mBaseAlpha <= 0.0f && !special)) continue;

        float point[4];
        const bool onScreen = !IsOffScreen(npc.mHead, point) && (npc.mInView || special);
        const bool party = npc.mPartyMember;
        const float d2 = GroundDistanceSquared(frame.mPlayerPosition, npc.mPosition);
        tPlateRecord record;
        record.mIndex = i;
        record.mTarget = npc.mActor;
        // Edge markers are left for party members who are neither on screen nor following the
        // player; other NPCs off screen get no plate unless they follow.
        if (npc.mFollowsPlayer || onScreen) {
            const bool wanted = party || (npc.mInView && !npc.mScreened) || special || battle;
            // Party members and special NPCs are exempt from the NPC's own fade-out range; special
            // ones fade by their own limits further down.
            if (!wanted || (!party && !special && d2 > npc.mFadeOut * npc.mFadeOut)) continue;
            float alpha = npc.mBaseAlpha;
            if (special) {
                // Linear in the squared distance: at 7250, halfway between the limits, alpha is
                // 0.5, and from 8100 on it is 0.
                alpha =
                    d2 <= SPECIAL_FADE_START
                        ? 1.0f
                        : std::max(0.0f, 1.0f - (d2 - SPECIAL_FADE_START) / (SPECIAL_FADE_OUT - SPECIAL_FADE_START));
                if (npc.mScreened) alpha = std::min(alpha, 0.5f);
            } else {
                // The squared test spares the root for near NPCs. Past it the fade is linear in
                // real distance: with a start of 10 and an end of 20, a distance of 15 halves
                // alpha. A span of zero or less gives 0 and avoids the division.
                if (d2 > npc.mFadeStart * npc.mFadeStart) {
                    const float distance = std::sqrt(d2);
                    const float span = npc.mFadeOut - npc.mFadeStart;
                    const float left = span > 0.0f ? (npc.mFadeOut - distance) / span : 0.0f;
                    alpha *= std::clamp(left, 0.0f, 1.0f);
                }
                // Party plates do not fade below one half: 0.3 becomes 0.5. A screened member is
                // set to 0.5 even when near.
                if (party && (npc.mScreened || alpha <= 0.5f)) alpha = 0.5f;
            }
            // point still holds the head's projection from the IsOffScreen call above.
            LiftOverHead(DistanceLift(d2, NPC_LIFT), point);
            record.mAlpha = alpha;
            record.mMode = MODE_ON_SCREEN;
        } else if (party) {
            mWorld->Project(npc.mPosition + MARKER_OFFSET, point);
            record.mAlpha = 1.0f;
            record.mMode = MODE_EDGE;
        } else {
            continue;
        }
        record.mHealth = Percent(npc.mHealth, npc.mMaxHealth);
        // Checked before MarkSeenOnHud, so an NPC without health is neither marked nor drawn.
        if (record.mHealth <= 0.0f) continue;
        record.mX = point[0];
        record.mY = point[1];
        record.mZ = point[2];
        record.mW = point[3];
        record.mLookAt = npc.mHead - MARKER_OFFSET * HEAD_DROP;
        record.mDoor = party && npc.mAtPartyExit;
        record.mName = npc.mName;
        mWorld->MarkSeenOnHud(npc.mActor, frame.mLevel);
        DrawPlate(record);
    }
}

void cFEIGHudNPC::UpdatePartyProps(const cHudNpcWorld::tFrame& frame) {
    // Party props take the NPC plates after the NPC slots: with five NPCs the first prop uses
    // plate 5. Skipped NPCs keep their slots, so a prop's plate does not shift when one is hidden.
    int32_t index = std::min(frame.mNpcCount, cHudNpcWorld::NUM_NPCS);
    for (int32_t i = 0; i < frame.mPartyPropCount && i < cHudNpcWorld::NUM_PARTY_PROPS; ++i, ++index) {
        if (index >= NUM_NPC_PLATES) break;
        const cHudNpcWorld::tPartyProp& prop = frame.mPartyProps[i];
        tPlateRecord record;
        record.mIndex = index;
        // The corner mode places the plate by its rank in the stack, which is why no screen
        // position is filled in.
        record.mMode = MODE_CORNER;
        record.mTarget = prop.mProp;
        record.mName = prop.mName;
        record.mHealth = Percent(prop.mHealth, prop.mMaxHealth);
        if (prop.mProp == nullptr || record.mHealth <= 0.0f) continue;
        DrawPlate(record);
    }
}

void cFEIGHudNPC::UpdateProps(const cHudNpcWorld::tFrame& frame) {
    // The prop's index in the frame is its plate index, so it keeps the same plate, and with it
    // its drain, while the list order stays the same.
    for (int32_t i = 0; i < frame.mPropCount && i < NUM_PROP_PLATES; ++i) {
        const cHudNpcWorld::tProp& prop = frame.mProps[i];
        if (prop.mProp == nullptr || prop.mHealth <= 0.0f) continue;
        const float d2 = GroundDistanceSquared(frame.mPlayerPosition, prop.mPosition);
        if (d2 > PROP_RANGE_SQUARED || !prop.mSightClear) continue;
        // Left unclamped until the van rule has been applied. At 60 percent the whole van shows 80
        // and the damaged one 30, so the bar goes on falling from 50 when one stage follows the
        // other.
        float health = prop.mMaxHealth != 0.0f ? prop.mHealth / prop.mMaxHealth * 100.0f : prop.mHealth;
        // The van's two stages share one bar: the whole van its upper half, the damaged one the lower.
        if (SameName(prop.mItemName, VAN)) health = health * 0.5f + 50.0f;
        if (SameName(prop.mItemName, VAN_DAMAGED)) health *= 0.5f;
        float point[4];
        // The anchor lies 0.3 above the prop's height. Props get no edge marker, so one off screen
        // is skipped.
        if (IsOffScreen(prop.mPosition + MARKER_OFFSET * (prop.mHeight + PROP_RAISE), point)) continue;
        tPlateRecord record;
        record.mIsProp = true;
        record.mIndex = i;
        record.mTarget = prop.mProp;
        record.mName = prop.mName;
        record.mHealth = Clamp100(health);
        record.mX = point[0];
        record.mY = point[1] - DistanceLift(d2, PROP_LIFT);
        record.mZ = point[2];
        record.mW = point[3];
        DrawPlate(record);
    }
}

void cFEIGHudNPC::UpdateShowPlayers(const cHudNpcWorld::tFrame& frame) {
    if (!frame.mShowRunning) return;
    for (int32_t slot = 0; slot < cHudNpcWorld::NUM_PLAYERS; ++slot) {
        // The player's slot is used directly as the NPC plate index.
        const cHudNpcWorld::tPlayer& player = frame.mPlayers[slot];
        if (player.mActor == nullptr || !player.mInView || player.mHidden) continue;
        float point[4];
        PlaceOverHead(player.mHead, 0.0f, point);
        tPlateRecord record;
        record.mIndex = slot;
        record.mTarget = player.mActor;
        record.mName = player.mName;
        record.mX = point[0];
        record.mY = point[1];
        record.mZ = point[2];
        record.mW = point[3];
        DrawPlate(record);
    }
}

void cFEIGHudNPC::UpdateArenaPlayers(const cHudNpcWorld::tFrame& frame) {
    if (!frame.mArena) return;
    for (int32_t slot = 0; slot < cHudNpcWorld::NUM_PLAYERS; ++slot) {
        const cHudNpcWorld::tPlayer& player = frame.mPlayers[slot];
        // Unlike the show's tags, these ignore mHidden and fade with distance down to one half.
        if (player.mActor == nullptr || !player.mInView) continue;
        const float d2 = GroundDistanceSquared(frame.mPlayerPosition, player.mPosition);
        float point[4];
        PlaceOverHead(player.mHead, 0.0f, point);
        tPlateRecord record;
        record.mIndex = slot;
        record.mTarget = player.mActor;
        record.mName = player.mName;
        record.mAlpha = DistanceAlpha(d2);
        record.mX = point[0];
        record.mY = point[1];
        record.mZ = point[2];
        record.mW = point[3];
        DrawPlate(record);
    }
}

void cFEIGHudNPC::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr) return;
    switch (event->mId) {
        case AV_HIDE_NPC_PLATES:
            for (tPlateWidgets& plate : mNpcPlates) Show(plate.mPlate, false);
            break;
        case AV_REVIVE_VALUE: {
            const float value = static_cast<float>(feighud::ValueOf(*event, 0));
            // Shown on the red meter, which DrawPlate leaves alone while the partner is down.
            SetFrame(mPartner.mRed, Frame(Clamp100(value)));
            // At most one pulse and one step per event. A jump from 95 to 65 pulses now and moves
            // the mark to 80; the next event at 65 pulses again and moves it to 70.
            if (value < mReviveThreshold) {
                SetAnimations(false, FE_STATE_FOCUS);
                mReviveThreshold -= REVIVE_STEP;
            }
            break;
        }
        case AV_REVIVE_OVER:
            SetAnimations(true, FE_STATE_FOCUS);
            // With the mark at zero, values from zero up cause no more pulses until UpdatePartner
            // sets it again at the next fall.
            mReviveThreshold = 0.0f;
            break;
        default: break;
    }
}
