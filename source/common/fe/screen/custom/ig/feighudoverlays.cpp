// The interaction overlays HUD: the prompt, the struggle prompt, the money pop-ups, the survivor icon
// and the world markers.
#include "source/common/fe/screen/custom/ig/feighudoverlays.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using feighud::SetState;
using feighud::ClearState;
using feighud::Restart;
using feighud::Show;
using feighud::Child;
using feighud::TextChild;
using feighud::SetText;
using feighud::ValueOf;

constexpr int32_t STRING_SEPARATOR = 21;
constexpr int32_t STRING_PRICE = 3100;
constexpr int32_t STRING_LOSS = 3111;

constexpr int32_t AV_MONEY_CHANGED = 97;
constexpr int32_t AV_SURVIVOR_ICON_OFF = 112;
constexpr int32_t AV_SURVIVOR_ICON = 131;
constexpr int32_t AV_GRAPPLE_END = 155;

// The hashes are compile-time constants because they serve as case labels in HandleEvent, matched
// there against the event's mNameHash.
constexpr uint32_t EV_LEFT = HashName("g_left");
constexpr uint32_t EV_CENTER = HashName("g_center");
constexpr uint32_t EV_RIGHT = HashName("g_right");
constexpr uint32_t EV_GAIN_MONEY_END = HashName("gain_money_end");

// The partner's prompt and marker stand above and left of the partner's projected position.
constexpr float PARTNER_OFFSET_X = 0.022f;
constexpr float PARTNER_OFFSET_Y = 0.124f;
// Added to the text and button widths when the prompt's art is stretched in PlacePrompt.
constexpr float BUTTON_GAP = 0.03f;
constexpr float BUTTON_STEP = 1.06f;
// An area of this kind turns the prompt's name red whatever the players' range; see PromptColour.
constexpr int32_t AREA_KIND_REFUSED = 55;
// This kind has the same effect as the prompt's mAreaAllPlayers flag: the name is red until the
// players are in range.
constexpr int32_t AREA_KIND_ALL_PLAYERS = 3;
constexpr int32_t LOCATION_KIND_DOOR = 4;

constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};

// The case the prompt shows, first match wins.
enum ePromptCase : int32_t { CASE_NONE, CASE_PARTNER, CASE_LINKED, CASE_TARGET, CASE_LOCATION };

// Sets the position and marks the transform dirty along with it. A null widget is ignored, so
// callers pass layout children without checking them.
void Place(cFEWidget* widget, float x, float y) {
    if (widget == nullptr) return;
    widget->mX = x;
    widget->mY = y;
    widget->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
}

void SetColour(cFEWidget* widget, const float colour[4]) {
    if (widget != nullptr) std::copy(colour, colour + 4, widget->mColour);
}

// A selection widget's index: a bitmap list's or a meter's.
void Select(cFEWidget* widget, int32_t index) {
    // The type is checked before each cast; a widget of another type is left alone.
    if (widget == nullptr) return;
    if (widget->GetType() == FE_TYPE_BITMAP_LIST) static_cast<cFEBitmapList*>(widget)->GetSelection().SetIndex(index, false);
    if (widget->GetType() == FE_TYPE_METER) static_cast<cFEMeter*>(widget)->GetSelection().SetIndex(index, false);
}

void Project(const COORD3& world, float out[2]) { ProjectToScreen(out, world, false); }

// The square root is left out because KeepNearest uses the value just for ordering. An offset of
// (3, 4, 0) gives 25.
float SquaredDistance(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

// Unregisters from the world that Init registered with, so that world has to outlive this screen.
cFEIGHudOverlays::~cFEIGHudOverlays() {
    if (mListening && mWorld != nullptr) mWorld->Listen(this, false);
}

// Looks the layout's widgets up from the screen root, parents before children, since the later
// lookups start from the earlier results. Init runs it before anything reads or changes a widget.
void cFEIGHudOverlays::BindWidgets() {
    cFEWidget* root = mScreen;
    mPropActions = Child(root, "w_prop_actions");
    mClosestItem = Child(mPropActions, "w_closest_item");
    mText = TextChild(mClosestItem, "w_text");
    mPriceWidget = TextChild(mClosestItem, "w_text2");
    mButton = Child(mClosestItem, "w_b_button");
    mPromptIcon = Child(mClosestItem, "w_icon1");
    mArt = Child(mClosestItem, "w_art");
    mIcons = Child(mPropActions, "w_icons");
    int32_t bound = 0;
    // Takes the direct children of w_icons in layout order, up to NUM_MARKERS. Animations are
    // passed over without using up a slot: children anim, a, b give slot 0 to a and slot 1 to b.
    for (cFEWidget* slot = mIcons != nullptr ? mIcons->FirstWidgetChild() : nullptr; slot != nullptr && bound < NUM_MARKERS;
         slot = cFEWidget::NextWidget(slot)) {
        if (slot->GetType() == FE_TYPE_ANIM) continue;
        mSlots[bound].mSlot = slot;
        mSlots[bound].mIcon = Child(slot, "w_icon1");
        ++bound;
    }
    // The remaining slots are emptied so that a repeated Init leaves no pointers from an earlier
    // binding.
    for (int32_t i = bound; i < NUM_MARKERS; ++i) mSlots[i] = tMarker();
    mGrapple = Child(root, "w_zombie_grapple");
    mGrappleMeter = Child(mGrapple, "w_joystick");
    mSurvivorIcon = Child(root, "w_svr_icon");
    mSurvivorTracker = Child(root, "w_svr_icon_tracker");
    mGetMoney = Child(root, "get_money");
    mGetMoneyText = TextChild(mGetMoney, "w_money");
    mLoseMoney = Child(root, "lose_money");
    mLoseMoneyText = TextChild(mLoseMoney, "w_money");
}

bool cFEIGHudOverlays::Init() {
    // The default world is taken just while not listening. Once registered the screen stays with
    // that world, so the destructor unregisters from the same one.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    ClearTargets();
    // PlacePrompt writes the text only when the name's hash changes, so both are reset here to get
    // the first name into the freshly bound widget.
    mPromptText[0] = '\0';
    mPromptTextHash = 0;
    mMoneyGainTotal = 0;
    mMarkerMode = 0;
    mPromptOffsetX = PROMPT_OFFSET_X;
    BindWidgets();
    // The layout's own text colour is saved before PlacePrompt overwrites it with red or white;
    // PromptColour starts from this copy.
    const float* colour = mText != nullptr ? mText->mColour : WHITE;
    std::copy(colour, colour + 4, mDefaultTextColour);
    Show(Child(mGrapple, "w_attack"), false);
    Show(mSurvivorIcon, false);
    mGainText[0] = mLossText[0] = '\0';
    SetText(mGetMoneyText, mGainText);
    SetText(mLoseMoneyText, mLossText);
    return true;
}

// With the last target forgotten, the next prompt counts as new in PlacePrompt and its animation
// restarts, even over the same object.
void cFEIGHudOverlays::ClearTargets() {
    mLastPartner = mLastTarget = mPreviousTarget = mLastLocation = mLastLinkedActor = nullptr;
}

// Handles what needs no camera: the struggle prompt follows the world's answer every update.
// Whatever is placed by projection waits for PreRender.
bool cFEIGHudOverlays::Update() {
    if (mWorld == nullptr) return true;
    if (mWorld->ShowsStrugglePrompt()) {
        Show(mGrapple, true);
        SetState(mGrapple, FE_STATE_TRIGGER);
    } else {
        ClearState(mGrapple, FE_STATE_TRIGGER);
        Show(mGrapple, false);
    }
    // The party keeps no tracked survivor yet: the edge tracker stays hidden, the icon follows AV 131.
    Show(mSurvivorTracker, false);
    return true;
}

// Projected just before the layout draws, so the overlays follow the camera of the frame drawn.
void cFEIGHudOverlays::PreRender() {
    if (mWorld == nullptr) return;
    // Starts from defaults and goes back to them if the world refuses, so a half-filled answer is
    // not used. This comes before UpdatePrompt because IconFrame reads the special skill and
    // prologue flags from mMarkers.
    mMarkers = cHudOverlaysWorld::tMarkers();
    if (!mWorld->GetMarkers(&mMarkers)) mMarkers = cHudOverlaysWorld::tMarkers();
    // The prompt goes first: UpdateMarkers leaves out the target and location found in mPrompt.
    UpdatePrompt();
    UpdateMarkers();
    PlaceSurvivorIcon();
    // Runs after UpdateMarkers, which would otherwise show the slots again. The prompt is not
    // touched.
    if (mWorld->SafeHouseBusy())
        for (tMarker& marker : mSlots) Show(marker.mSlot, false);
}

void cFEIGHudOverlays::PlaceSurvivorIcon() {
    // The event stores a world position, so the icon is projected anew each frame while it and its
    // parents are visible.
    if (mSurvivorIcon == nullptr || !IsVisibleInTree(mSurvivorIcon)) return;
    float position[2];
    Project(mSurvivorPosition, position);
    Place(mSurvivorIcon, position[0], position[1]);
}

// The name's colour by the rules of the case that did not set one itself.
void cFEIGHudOverlays::PromptColour(const cHudOverlaysWorld::tPrompt& prompt, int32_t which, float out[4]) const {
    // Begins with the layout's colour, so a case without a matching rule keeps it.
    std::copy(mDefaultTextColour, mDefaultTextColour + 4, out);
    // A target that needs the players together while they are apart; it is red without looking at
    // the area.
    const bool apart = which == CASE_TARGET && prompt.mNeedsTogether && !prompt.mTogether;
    if (which == CASE_PARTNER || which == CASE_LOCATION || apart) {
        if ((which == CASE_PARTNER && !prompt.mPartnerAllowed) || apart) {
            std::copy(RED, RED + 4, out);
            return;
        }
        // Reached by the location case and by an allowed partner; both then depend on the
        // location's area. Without a location or an area the default colour stays.
        if (prompt.mLocation == nullptr || !prompt.mArea) return;
        const bool allPlayers = prompt.mAreaAllPlayers || prompt.mAreaKind == AREA_KIND_ALL_PLAYERS;
        // For example, kind 55 is red at once, while kind 3 is red with the players out of range
        // and default once they are in range.
        if (prompt.mAreaKind == AREA_KIND_REFUSED || (allPlayers && !prompt.mPlayersInRange))
            std::copy(RED, RED + 4, out);
        return;
    }
    // Reached by the linked case and by a target that is not held back by distance between the
    // players.
    if (prompt.mColourMode == 1) std::copy(RED, RED + 4, out);
}

void cFEIGHudOverlays::UpdatePrompt() {
    // The prompt and its price row are hidden first, so each early way out leaves them hidden;
    // PlacePrompt shows the prompt again.
    Show(mClosestItem, false);
    Show(mPriceWidget != nullptr ? mPriceWidget->mParent : nullptr, false);
    mPrompt = cHudOverlaysWorld::tPrompt();
    // Leaving here keeps the remembered targets and sends no prompt state to the world.
    if (!mWorld->GetPrompt(&mPrompt) || mPrompt.mArenaWaiting) return;
    const cHudOverlaysWorld::tPrompt& prompt = mPrompt;
    // Cleared before the cases because IconFrame may set it to MARKER_COMBINES, which PlacePrompt
    // and the notification below then read.
    mMarkerMode = 0;

    int32_t which = CASE_NONE;
    const void* target = nullptr;
    float position[2] = {0.0f, 0.0f};
    float colour[4];
    bool colourSet = false;
    bool dimmed = false;
    const char* name = prompt.mText;
    // The order of the tests is the priority: a possible partner interaction hides a usable
    // target, and a location gets its turn when nothing before it applies.
    if (prompt.mPartner != nullptr && prompt.mPartnerPossible) {
        which = CASE_PARTNER;
        target = prompt.mPartner;
        Project(prompt.mPartnerPosition, position);
        position[0] -= PARTNER_OFFSET_X;
        position[1] -= PARTNER_OFFSET_Y;
        Select(mPromptIcon, FRAME_DEFAULT);
    } else if (prompt.mLinked != nullptr && prompt.mLinkedUsable && !prompt.mBusy) {
        which = CASE_LINKED;
        target = prompt.mLinked;
        Project(prompt.mLinkedPoint, position);
        position[0] += mPromptOffsetX;
        Select(mPromptIcon, FRAME_DEFAULT);
        if (prompt.mLinkedName != nullptr) name = prompt.mLinkedName;
        // A negative price means there is none to check. With 500 money a price of 750 makes the
        // name red, a price of 500 white.
        if (prompt.mLinkedPrice >= 0) {
            const float* chosen = prompt.mMoney >= prompt.mLinkedPrice ? WHITE : RED;
            std::copy(chosen, chosen + 4, colour);
            // Keeps PromptColour from replacing the colour chosen here.
            colourSet = true;
        }
    } else if (prompt.mTarget != nullptr && prompt.mTargetUsable) {
        which = CASE_TARGET;
        target = prompt.mTarget;
        Project(prompt.mTargetPoint, position);
        float scale = 1.0f;
        // Besides the frame, this call sets the icon's state and scale and may switch mMarkerMode.
        Select(mPromptIcon, IconFrame(prompt.mTargetMarker, mPromptIcon, &scale));
        if (mPromptIcon != nullptr) mPromptIcon->mScaleX = mPromptIcon->mScaleY = scale;
        if (prompt.mSharedUse && !prompt.mSharedUseReady) {
            std::copy(RED, RED + 4, colour);
            colourSet = true;
        }
        // The price has its own widget and colour, separate from the name's. If the string table
        // has no format, the grouped number is shown alone.
        if (prompt.mPrice != 0) {
            char grouped[PRICE_LENGTH];
            FormatNumberWithSeparators(grouped, sizeof(grouped), prompt.mPrice, cFEStringTable::GetString(STRING_SEPARATOR));
            const char* format = cFEStringTable::GetString(STRING_PRICE);
            FormatText(mPriceText, sizeof(mPriceText), format != nullptr ? format : "%s", {grouped});
            SetText(mPriceWidget, mPriceText);
            bool red = prompt.mMoney < prompt.mPrice;
            // An empty shop turns the price red even when the player can afford it, and the
            // sold-out name replaces the prompt text if there is one.
            if (prompt.mShop && prompt.mStock < 1) {
                red = true;
                if (prompt.mSoldOutName != nullptr) name = prompt.mSoldOutName;
            }
            SetColour(mPriceWidget, red ? RED : WHITE);
        }
        Show(mPriceWidget != nullptr ? mPriceWidget->mParent : nullptr, prompt.mPrice != 0);
        if (prompt.mSpecialStatus && !prompt.mNeedsTogether) dimmed = true;
    } else if (prompt.mLocation != nullptr && prompt.mLocationPrompt) {
        which = CASE_LOCATION;
        target = prompt.mLocation;
        Project(prompt.mLocationPoint, position);
        Select(mPromptIcon, prompt.mLocationKind == LOCATION_KIND_DOOR ? FRAME_LOCATION : FRAME_DEFAULT);
        if (prompt.mSpecialStatus && !prompt.mLocationDimExempt) dimmed = true;
    }
    // The default name is empty here and the linked case needs mBusy off, so in this state the
    // sold-out name is the one that can still bring up a prompt. It is then dimmed and treated as
    // a new target.
    if (prompt.mBusy && prompt.mText[0] == '\0') {
        ClearTargets();
        dimmed = true;
    }
    // A case with an empty name leaves the prompt hidden without forgetting the targets in this
    // branch; finding no case at all forgets them.
    if (which != CASE_NONE && name != nullptr && name[0] != '\0') {
        if (!colourSet) PromptColour(prompt, which, colour);
        PlacePrompt(prompt, target, position, colour, dimmed, name);
    } else if (which == CASE_NONE) {
        ClearTargets();
    }
    // Sent before UpdateMarkers, which resets the mode and may set it again for the world markers.
    mWorld->NotifyPromptState(mMarkerMode);
}

void cFEIGHudOverlays::PlacePrompt(const cHudOverlaysWorld::tPrompt& prompt, const void* target, const float position[2],
                                   const float colour[4], bool dimmed, const char* name) {
    // The animation restarts on a change of target alone; doing it every frame would hold it at
    // its start.
    if (target != mLastTarget) {
        if (mLastTarget == nullptr) ClearState(mClosestItem, FE_STATE_TRIGGER);
        mPreviousTarget = mLastTarget;
        mLastTarget = target;
        // At most the pointers that match the new target are kept and the others become null, so
        // they tell which kind of object is shown.
        mLastPartner = target == prompt.mPartner ? target : nullptr;
        mLastLinkedActor = target == prompt.mLinked ? target : nullptr;
        mLastLocation = target == prompt.mLocation ? target : nullptr;
        Restart(mClosestItem, FE_STATE_TRIGGER);
    }
    // The hash covers the whole name, while the buffer may hold a shortened copy, so a long name
    // is still recognised as unchanged.
    const uint32_t hash = HashName(name);
    if (hash != mPromptTextHash) {
        std::snprintf(mPromptText, sizeof(mPromptText), "%s", name);
        SetText(mText, mPromptText);
        mPromptTextHash = hash;
    }
    SetColour(mText, colour);
    // A zero width would divide by zero. Otherwise the art is stretched to cover text, button and
    // gap: text 0.20, button 0.04 and art width 0.09 give 0.27 / 0.09 = 3, and the button's x
    // becomes 3 * 1.06 = 3.18.
    if (mArt != nullptr && mArt->mWidth != 0.0f) {
        const float textWidth = mText != nullptr && mPromptText[0] != '\0' ? mText->MeasureText(mPromptText) : 0.0f;
        const float buttonWidth = mButton != nullptr ? mButton->mWidth : 0.0f;
        mArt->mScaleX = (textWidth + buttonWidth + BUTTON_GAP) / mArt->mWidth;
        mArt->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
        if (mButton != nullptr) {
            mButton->mX = mArt->mScaleX * BUTTON_STEP;
            mButton->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
        }
    }
    Place(mClosestItem, position[0], position[1]);
    Show(mClosestItem, true);
    LogPrompt(prompt.mPrice != 0);
    if (mClosestItem == nullptr) return;
    // A knocked-out player gets the same dimmed prompt as a dimmed case: visible, with the trigger
    // state taken away.
    if (dimmed || prompt.mKnockedOut) {
        ClearState(mClosestItem, FE_STATE_TRIGGER);
        mClosestItem->mColour[3] = DIM_ALPHA;
        return;
    }
    // Undoes the alpha an earlier dimmed frame left on the widget.
    mClosestItem->mColour[3] = 1.0f;
    // The extra state marks a target that combines with the held item, as IconFrame found; other
    // targets have it cleared.
    if (mMarkerMode == MARKER_COMBINES) {
        SetState(mClosestItem, FE_STATE_TRIGGER | FE_STATE_INCREASE);
    } else {
        ClearState(mClosestItem, FE_STATE_INCREASE);
        SetState(mClosestItem, FE_STATE_TRIGGER);
    }
}

// The prompt's name and price as shown, logged when they change.
void cFEIGHudOverlays::LogPrompt(bool priced) {
    // Has the size of the stored line, so a text too long for it is cut at the same place in both
    // and still compares equal.
    char line[sizeof(mLoggedPrompt)];
    std::snprintf(line, sizeof(line), "\"%s\" price \"%s\"", mPromptText, priced ? mPriceText : "");
    if (std::strcmp(line, mLoggedPrompt) == 0) return;
    std::snprintf(mLoggedPrompt, sizeof(mLoggedPrompt), "%s", line);
    dbLog("[FE] hud_overlays: prompt %s\n", mLoggedPrompt);
}

// The icon rule: a combo-card ingredient shows frame 9 (lit when it combines with the held item), the
// prologue's special items frame 14, any other item its own frame.
int32_t cFEIGHudOverlays::IconFrame(const cHudOverlaysWorld::tMarkerEntry& item, cFEWidget* icon, float* scale) {
    // The scale follows the frame, not the branch below: an item whose own frame is FRAME_COMBO
    // gets the combo scale as well.
    int32_t frame = item.mFrame;
    if (mMarkers.mSpecialSkill && item.mIngredient) {
        frame = FRAME_COMBO;
        if (item.mCombines) {
            SetState(icon, FE_STATE_INCREASE);
            mMarkerMode = MARKER_COMBINES;
        } else {
            ClearState(icon, FE_STATE_INCREASE);
        }
    } else {
        ClearState(icon, FE_STATE_INCREASE);
    }
    *scale = frame == FRAME_COMBO ? COMBO_SCALE : 1.0f;
    // The prologue frame is applied last and so wins over the combo frame; the scale has been
    // settled by then.
    if (mMarkers.mPrologue && item.mPrologueItem) frame = FRAME_PROLOGUE;
    return frame;
}

// Trims the three lists together to NUM_MARKERS entries, nearest to the player first. A list can
// lose all its entries if those of the others are nearer. Afterwards the counts add up to at most
// NUM_MARKERS, which UpdateMarkers relies on when it indexes mSlots.
void cFEIGHudOverlays::KeepNearest(cHudOverlaysWorld::tMarkers* markers) {
    using tEntry = cHudOverlaysWorld::tMarkerEntry;
    constexpr int32_t LIST = cHudOverlaysWorld::LIST_LENGTH;
    struct tCandidate {
        const tEntry* mEntry;
        float mDistance;
        int32_t mKind;
    };
    tEntry* lists[3] = {markers->mItems, markers->mLocations, markers->mProps};
    int32_t* counts[3] = {&markers->mItemCount, &markers->mLocationCount, &markers->mPropCount};
    int32_t total = 0;
    // Counts from the world are forced into the array bounds before anything loops over them; this
    // also holds when no trimming follows.
    for (int32_t kind = 0; kind < 3; ++kind) {
        *counts[kind] = std::clamp(*counts[kind], 0, LIST);
        total += *counts[kind];
    }
    // With few enough entries the lists keep the world's order.
    if (total <= NUM_MARKERS) return;
    tCandidate candidates[3 * LIST];
    int32_t n = 0;
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t i = 0; i < *counts[kind]; ++i)
            candidates[n++] = {&lists[kind][i], SquaredDistance(lists[kind][i].mPosition, markers->mPlayerPosition), kind};
    std::sort(candidates, candidates + n,
              [](const tCandidate& a, const tCandidate& b) { return a.mDistance < b.mDistance; });
    // The candidates point into the lists, so the survivors are copied out before the lists are
    // overwritten. Each list ends up sorted by distance.
    tEntry kept[3][LIST];
    int32_t keptCount[3] = {};
    for (int32_t i = 0; i < NUM_MARKERS; ++i) {
        const int32_t kind = candidates[i].mKind;
        kept[kind][keptCount[kind]++] = *candidates[i].mEntry;
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
        std::copy(kept[kind], kept[kind] + keptCount[kind], lists[kind]);
        *counts[kind] = keptCount[kind];
    }
}

void cFEIGHudOverlays::ShowMarker(int32_t slot, const void* object, const char* name, const float position[2], float alpha,
                                  int32_t frame, float scale) {
    // A slot outside the array is ignored.
    if (slot < 0 || slot >= NUM_MARKERS) return;
    tMarker& marker = mSlots[slot];
    Select(marker.mIcon, frame);
    if (marker.mIcon != nullptr) marker.mIcon->mScaleX = marker.mIcon->mScaleY = scale;
    if (marker.mSlot == nullptr) return;
    Place(marker.mSlot, position[0], position[1]);
    marker.mSlot->mColour[3] = alpha;
    Show(marker.mSlot, true);
    // Recorded after the checks, so an object counts as marked only if its slot widget was there
    // to show.
    mMarked[slot] = object;
    mMarkedNames[slot] = name;
}

void cFEIGHudOverlays::UpdateMarkers() {
    // All slots begin the frame hidden and at normal scale, so those not filled below stay hidden.
    for (tMarker& marker : mSlots) {
        Show(marker.mSlot, false);
        if (marker.mIcon != nullptr) marker.mIcon->mScaleX = marker.mIcon->mScaleY = 1.0f;
    }
    std::fill(mMarked, mMarked + NUM_MARKERS, nullptr);
    std::fill(mMarkedNames, mMarkedNames + NUM_MARKERS, nullptr);
    if (mMarkers.mArenaWaiting) return;
    mMarkerMode = 0;
    KeepNearest(&mMarkers);
    // The prompt's own target and location get no marker, which would repeat what the prompt
    // already points at.
    const void* current = mPrompt.mTarget;
    int32_t slot = 0;
    float position[2];
    // The slot advances for skipped entries too. One counter runs through all three lists: with 2
    // items and 3 locations, the first prop uses slot 5.
    for (int32_t i = 0; i < mMarkers.mItemCount; ++i, ++slot) {
        const cHudOverlaysWorld::tMarkerEntry& item = mMarkers.mItems[i];
        if (!item.mMarkable || item.mObject == nullptr || item.mObject == current) continue;
        float scale = 1.0f;
        const int32_t frame = IconFrame(item, mSlots[slot].mIcon, &scale);
        // An item is fully opaque when it is in line of sight and not occluded; otherwise it is
        // dimmed, as locations and props are in any case.
        const float alpha = item.mLineOfSight && !item.mOccluded ? 1.0f : DIM_ALPHA;
        Project(item.mPoint, position);
        ShowMarker(slot, item.mObject, item.mName, position, alpha, frame, scale);
    }
    for (int32_t i = 0; i < mMarkers.mLocationCount; ++i, ++slot) {
        const cHudOverlaysWorld::tMarkerEntry& location = mMarkers.mLocations[i];
        if (!location.mMarkable || location.mObject == nullptr || location.mObject == mPrompt.mLocation) continue;
        Project(location.mPoint, position);
        ShowMarker(slot, location.mObject, location.mName, position, DIM_ALPHA,
                   location.mLocationKind == LOCATION_KIND_DOOR ? FRAME_LOCATION : FRAME_DEFAULT, 1.0f);
    }
    for (int32_t i = 0; i < mMarkers.mPropCount; ++i, ++slot) {
        const cHudOverlaysWorld::tMarkerEntry& prop = mMarkers.mProps[i];
        if (!prop.mMarkable || prop.mObject == nullptr) continue;
        Project(prop.mPoint, position);
        if (prop.mFromModel) position[0] += mPromptOffsetX;
        ShowMarker(slot, prop.mObject, prop.mName, position, DIM_ALPHA, FRAME_DEFAULT, 1.0f);
    }
    // The partner waiting for an interaction the prompt does not already offer.
    const bool offered = mMarkers.mPartnerInFront && mMarkers.mPartnerTransition;
    if (mMarkers.mPartnerNearby && !offered && (mMarkers.mPartnerInFront || mMarkers.mPartnerReady)) {
        Project(mMarkers.mPartnerPosition, position);
        position[0] -= PARTNER_OFFSET_X;
        position[1] -= PARTNER_OFFSET_Y;
        // With all slots counted, the partner takes over the last one, since ShowMarker would
        // reject the index after it. It has a name for the log but no object.
        ShowMarker(std::min(slot, NUM_MARKERS - 1), nullptr, "partner", position, DIM_ALPHA, FRAME_DEFAULT, 1.0f);
    }
    LogMarkers();
}

// The markers as shown, by name, logged when they change.
void cFEIGHudOverlays::LogMarkers() {
    char line[sizeof(mLoggedMarkers)];
    int32_t shown = 0;
    size_t used = 0;
    line[0] = '\0';
    for (int32_t slot = 0; slot < NUM_MARKERS; ++slot) {
        const tMarker& marker = mSlots[slot];
        // Reads back the visible flag, so the line lists what the slots show and not what was
        // requested.
        if (marker.mSlot == nullptr || !marker.mSlot->HasFlag(cFEWidget::VISIBLE)) continue;
        const char* name = mMarkedNames[slot] != nullptr ? mMarkedNames[slot] : "-";
        const int written = std::snprintf(line + used, sizeof(line) - used, "%s%s", shown > 0 ? ", " : " over ", name);
        // snprintf returns the length the full text would need, so the sum is held at the last
        // byte; the remaining size stays at least 1 and the next write stays inside the buffer.
        if (written > 0) used = std::min(sizeof(line) - 1, used + static_cast<size_t>(written));
        ++shown;
    }
    char logged[sizeof(mLoggedMarkers)];
    // Two slots named van and door give "2 markers over van, door"; none gives "0 markers".
    std::snprintf(logged, sizeof(logged), "%d markers%s", shown, line);
    if (std::strcmp(logged, mLoggedMarkers) == 0) return;
    std::snprintf(mLoggedMarkers, sizeof(mLoggedMarkers), "%s", logged);
    dbLog("[FE] hud_overlays: %s\n", mLoggedMarkers);
}

// The layout's events choose one of three grapple meter positions or end the money gain. The
// result tells whether the event was used.
bool cFEIGHudOverlays::HandleEvent(const tFEEventRecord& event, uint32_t) {
    switch (event.mNameHash) {
        case EV_LEFT: Select(mGrappleMeter, 0); return true;
        case EV_CENTER: Select(mGrappleMeter, 1); return true;
        case EV_RIGHT: Select(mGrappleMeter, 2); return true;
        // Gains add up until the pop-up's animation ends: 100 and then 250 shows 350. After this
        // event the next gain starts from zero.
        case EV_GAIN_MONEY_END:
            if (mWorld != nullptr) mWorld->ClearQueueWaiting();
            mMoneyGainTotal = 0;
            return true;
        default: return false;
    }
}

// The buffer needs room for PRICE_LENGTH characters; the constant is passed because sizeof of a
// pointer parameter would not give the array's size.
void cFEIGHudOverlays::WriteMoney(cFEText* text, char* buffer, int32_t stringId, int32_t amount) {
    char grouped[PRICE_LENGTH];
    FormatNumberWithSeparators(grouped, sizeof(grouped), amount, cFEStringTable::GetString(STRING_SEPARATOR));
    const char* format = cFEStringTable::GetString(stringId);
    FormatText(buffer, PRICE_LENGTH, format != nullptr ? format : "%s", {grouped});
    SetText(text, buffer);
}

// The amount alone says gain or loss: the tracker posts what it added.
void cFEIGHudOverlays::MoneyChanged(int32_t amount) {
    // A change of zero leaves both pop-ups as they are.
    if (amount == 0) return;
    if (amount > 0) {
        // Gain and loss replace each other, so the two pop-ups are not shown together.
        Show(mLoseMoney, false);
        Show(mGetMoney, true);
        Restart(mGetMoney, FE_STATE_INCREASE);
        // Kept from overflowing: the total is what the pop-up shows.
        mMoneyGainTotal = amount > INT32_MAX - mMoneyGainTotal ? INT32_MAX : mMoneyGainTotal + amount;
        WriteMoney(mGetMoneyText, mGainText, STRING_PRICE, mMoneyGainTotal);
        dbLog("[FE] hud_overlays: money gained, shows %s\n", mGainText);
        return;
    }
    Show(mGetMoney, false);
    Show(mLoseMoney, true);
    // Losses are shown singly, without a running total, as positive numbers: -300 is written as
    // 300. INT32_MIN has no positive counterpart, so it is shown as INT32_MAX.
    WriteMoney(mLoseMoneyText, mLossText, STRING_LOSS, amount == INT32_MIN ? INT32_MAX : -amount);
    Restart(mLoseMoney, FE_STATE_DECREASE);
    dbLog("[FE] hud_overlays: money lost, shows %s\n", mLossText);
}

void cFEIGHudOverlays::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr) return;
    switch (event->mId) {
        case AV_MONEY_CHANGED: MoneyChanged(ValueOf(*event, 0)); break;
        case AV_SURVIVOR_ICON_OFF: Show(mSurvivorIcon, false); break;
        case AV_SURVIVOR_ICON:
            Show(mSurvivorIcon, ValueOf(*event, 0) != 0);
            // Without data the icon keeps its former world position; PlaceSurvivorIcon does the
            // projecting.
            if (const tAVEventData* data = event->GetData()) mSurvivorPosition = data->mPosition;
            break;
        case AV_GRAPPLE_END:
            ClearState(mClosestItem, FE_STATE_TRIGGER);
            // Forgetting the target makes the prompt restart its animation after the grapple, even
            // if the player still faces the same object.
            mLastTarget = nullptr;
            break;
        default: break;
    }
}
