// The inventory HUD: the hand item, the slot column and the medicine counter.
#include "source/common/fe/screen/custom/ig/feighudinventory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using feighud::Child;
using feighud::ClearState;
using feighud::SetState;
using feighud::SetText;
using feighud::Show;
using feighud::TextChild;
using feighud::ValueOf;

// OnAVEvent switches on these ids and leaves every other id to its empty default.
constexpr int32_t AV_ITEM_PICKED_UP = 25;
constexpr int32_t AV_INVENTORY_CHANGED = 29;
constexpr int32_t AV_MEDICINE_CHANGED = 41;
constexpr int32_t AV_NOTICE = 98;
constexpr int32_t AV_ICONS_RELEASED = 112;
constexpr int32_t AV_STATS_CHANGED = 145;
constexpr int32_t AV_MEDICINE_CONTAINER_OFF = 154;
// AV_NOTICE is a shared event, so the slot count is read again only when its first value is this
// string id.
constexpr int32_t STRING_MORE_SLOTS = 3120;
// The attribute levels every weapon adds, and the one a plain weapon with levels adds.
constexpr int32_t ATTRIBUTE_WEAPON_FIRST = 5;
constexpr int32_t ATTRIBUTE_WEAPON_SECOND = 6;
constexpr int32_t ATTRIBUTE_WEAPON_LEVELS = 4;

// Refresh indexes the rows with the item's mGlow, so their order must follow eGlow. A further kind
// needs both a row here and a higher upper bound in Refresh.
constexpr float GLOW_COLOURS[][4] = {
    {0.883f, 0.652f, 0.172f, 0.588f},  // first kind
    {0.637f, 0.082f, 0.402f, 0.588f},  // second kind
    {1.0f, 1.0f, 1.0f, 0.588f},        // no weapon record, and empty hands
    {0.074f, 0.617f, 0.203f, 0.588f},  // special weapon
    {0.827f, 0.408f, 0.965f, 0.588f},  // other weapon
};

}  // namespace

// Only a screen that registered itself unregisters. The world is a plain pointer that is used
// here, so it has to outlive a listening screen.
cFEIGHudInventory::~cFEIGHudInventory() {
    if (mListening && mWorld != nullptr) mWorld->Listen(this, false);
}

bool cFEIGHudInventory::Init() {
    // The default world is taken only while not listening. A repeated Init therefore stays with
    // the world it registered with, and the destructor unregisters from that same one.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    mCollapsed = false;
    // Starting from the present time gives the column its full three seconds after Init.
    mLastChange = mWorld != nullptr ? mWorld->GetNow() : 0.0f;
    mSlotCount = mWorld != nullptr ? mWorld->GetOwnedSlots() : 0;
    if (mSlotCount < 0) mSlotCount = 0;
    // At most twelve column entries are bound, or four inside a minigame, where keepColumn also
    // decides whether Update's collapse timer is skipped.
    mSlotWidgets = MAX_SLOTS;
    mNoAutoCollapse = false;
    bool keepColumn = false;
    if (mWorld != nullptr && mWorld->InMinigame(&keepColumn)) {
        mSlotWidgets = MINIGAME_SLOTS;
        mNoAutoCollapse = keepColumn;
    }

    cFEWidget* root = mScreen;
    mSlotList = Child(root, "w_weapon_slots");
    mBackground = Child(root, "w_bg_inventory");
    mSmallBorder = Child(root, "w_smallborder");
    mLargeBorder = Child(root, "w_largeborder");
    mCurrent = Child(root, "w_current_weapon");
    mFrameImage = Child(mCurrent, "frame_image");
    mCurrentIcon = Child(mCurrent, "weapon");
    mCurrentUpgrades = Child(mCurrent, "w_upgrades");
    mCurrentJuice = Child(mCurrent, "w_juice_text");
    mGlow = Child(mCurrent, "glow");
    mCurrentCombo = Child(mCurrent, "w_combo");
    mAmmoText = TextChild(mCurrent, "w_ammo_text");
    mInfiniteAmmo = Child(mCurrent, "w_infinite_ammo");
    mMedicineCounter = TextChild(root, "w_quellix_counter");
    mMedicineContainer = Child(root, "w_quellix_container");
    // The column's entries are the slot list's widgets in layout order (its animations are not).
    int32_t bound = 0;
    for (cFEWidget* slot = mSlotList != nullptr ? mSlotList->FirstWidgetChild() : nullptr; slot != nullptr;
         slot = cFEWidget::NextWidget(slot)) {
        if (slot->GetType() == FE_TYPE_ANIM) continue;
        // Surplus widgets must be hidden here, because Refresh walks only the first mSlotWidgets
        // entries and would not reach them.
        if (bound >= mSlotWidgets) {
            Show(slot, false);
            continue;
        }
        tSlotWidgets& entry = mSlots[bound++];
        entry.mSlot = slot;
        entry.mIcon = Child(slot, "weapon");
        entry.mUpgrades = Child(slot, "w_upgrades");
        entry.mCombo = Child(slot, "w_combo");
        entry.mJuice = Child(slot, "w_juice_text");
    }
    // Entries without a widget are emptied, so a second Init that binds fewer leaves no pointers
    // from the earlier binding.
    for (int32_t i = bound; i < MAX_SLOTS; ++i) mSlots[i] = tSlotWidgets();

    SetState(mSlotList, FE_STATE_ENTER);
    SetState(mLargeBorder, FE_STATE_ENTER);
    SetState(mBackground, FE_STATE_ENTER);
    std::snprintf(mAmmoBuffer, sizeof(mAmmoBuffer), "0");
    SetText(mAmmoText, mAmmoBuffer);
    Show(mAmmoText, false);
    Show(mInfiniteAmmo, false);
    RefreshMedicine();
    if (mWorld != nullptr && mWorld->HidesMedicineContainer()) Show(mMedicineContainer, false);
    return true;
}

// Runs from Init and on the medicine and stats events, not each frame, so a changed count shows
// only once one of those events arrives.
void cFEIGHudInventory::RefreshMedicine() {
    if (mMedicineCounter == nullptr || mWorld == nullptr) return;
    std::snprintf(mMedicineBuffer, sizeof(mMedicineBuffer), "%d", mWorld->GetMedicineCount());
    SetText(mMedicineCounter, mMedicineBuffer);
}

// The hand is refreshed even while the column is collapsed; only the timer below stops. With a
// last change at 10.0 the column is still out at 13.0, since the difference must exceed 3, and
// collapses on the first update after that.
bool cFEIGHudInventory::Update() {
    Refresh();
    if (mCollapsed || mNoAutoCollapse || mWorld == nullptr) return true;
    const float now = mWorld->GetNow();
    if (mWorld->HoldsColumn()) {
        // Holding moves the last change along with the clock, so a full three seconds still pass
        // once the hold ends.
        mLastChange = now;
    } else if (now - mLastChange > COLLAPSE_SECONDS) {
        SetState(mBackground, FE_STATE_ENTER);
        SetState(mSlotList, FE_STATE_EXIT);
        SetState(mLargeBorder, FE_STATE_EXIT);
        mCollapsed = true;
    }
    return true;
}

// A null or empty name gives texture -1, which is how callers blank an icon. The type test guards
// the cast to cFEBitmap.
void cFEIGHudInventory::SetIcon(cFEWidget* icon, const char* name) {
    if (icon == nullptr || icon->GetType() != FE_TYPE_BITMAP) return;
    int32_t texture = name != nullptr && name[0] != '\0' ? FindFETexture(name) : -1;
    static_cast<cFEBitmap*>(icon)->SetTexture(texture);
    // The handle from the lookup is given back only after SetTexture has used it, so these two
    // calls must keep their order.
    ReleaseFETexture(&texture);
}

// Mark 0 hides the marker, 1 shows it without the enter state and 2 shows it with that state. Any
// other mark hides it and leaves its state as it was.
void cFEIGHudInventory::SetCombo(cFEWidget* combo, int32_t mark) {
    if (combo == nullptr) return;
    switch (mark) {
        case 0:
            ClearState(combo, FE_STATE_ENTER);
            Show(combo, false);
            break;
        case 1:
            Show(combo, true);
            ClearState(combo, FE_STATE_ENTER);
            break;
        case 2:
            SetState(combo, FE_STATE_ENTER);
            Show(combo, true);
            break;
        default: Show(combo, false); break;
    }
}

// With attribute 5 at level 1, attribute 6 at 2 and attribute 4 at 3, a plain weapon that has
// levels gives 1 + 2 + 3 = 6, and a special weapon gives 3. The item's level count only decides
// whether attribute 4 is added; it is not itself part of the sum.
int32_t cFEIGHudInventory::GetUpgradeLevel(const cHudInventoryWorld::tItem& item) {
    if (mWorld == nullptr || !item.mPresent) return 0;
    if (item.mHasWeaponRecord) {
        int32_t level =
            mWorld->GetAttributeLevel(ATTRIBUTE_WEAPON_FIRST) + mWorld->GetAttributeLevel(ATTRIBUTE_WEAPON_SECOND);
        if (!item.mSpecial && item.mLevelCount > 0) level += mWorld->GetAttributeLevel(ATTRIBUTE_WEAPON_LEVELS);
        return level;
    }
    int32_t level = 0;
    // An id of -1 marks an unused entry, and an id listed twice counts twice.
    for (int32_t id : item.mUpgradeIds)
        if (id != -1) level += mWorld->GetAttributeLevel(id);
    return level;
}

// At level 0 the meter keeps its old index but is hidden, so the stale value does not show. The
// index is set before the widget is shown again.
void cFEIGHudInventory::SetUpgrades(cFEWidget* upgrades, const cHudInventoryWorld::tItem& item) {
    if (upgrades == nullptr) return;
    const int32_t level = GetUpgradeLevel(item);
    if (level > 0 && upgrades->GetType() == FE_TYPE_METER)
        static_cast<cFEMeter*>(upgrades)->GetSelection().SetIndex(level, false);
    Show(upgrades, level > 0);
}

// At most one of the number and the infinity sign ends up visible. An item without an amount hides
// both, while the buffer keeps its earlier text.
void cFEIGHudInventory::ShowAmount(const cHudInventoryWorld::tItem& item) {
    bool number = false;
    bool infinite = false;
    switch (item.mAmount) {
        case cHudInventoryWorld::AMOUNT_AMMO:
            if (item.mAmmo == INFINITE_AMMO) {
                infinite = true;
            } else {
                std::snprintf(mAmmoBuffer, sizeof(mAmmoBuffer), "%d", item.mAmmo);
                number = true;
            }
            break;
        case cHudInventoryWorld::AMOUNT_USES:
            // The cast drops the fraction: a value of 10 with 0.75 remaining gives 7.5 and shows
            // 7. The buffer is filled even when the infinity sign is shown in its place.
            std::snprintf(mAmmoBuffer, sizeof(mAmmoBuffer), "%d",
                          static_cast<int32_t>(item.mUsesValue * item.mRemaining));
            number = item.mShowUses;
            infinite = !item.mShowUses;
            break;
        case cHudInventoryWorld::AMOUNT_DURABILITY: {
            // The shown percentage stays within 1 to 100: 0.4 truncates to 0 and shows as 1%, and
            // 150 shows as 100%.
            int32_t percent = static_cast<int32_t>(item.mDurability);
            if (percent > 100) percent = 100;
            if (percent <= 0) percent = 1;
            std::snprintf(mAmmoBuffer, sizeof(mAmmoBuffer), "%d%%", percent);
            number = true;
            break;
        }
        default: break;
    }
    SetText(mAmmoText, mAmmoBuffer);
    Show(mAmmoText, number);
    Show(mInfiniteAmmo, infinite);
}

// The next occupied slot after start, wrapping; -1 when none but start is.
int32_t cFEIGHudInventory::NextOccupied(int32_t start) const {
    for (int32_t step = 1; step < MAX_SLOTS; ++step) {
        // The second modulo keeps a negative start in range, as C++ remainders take the dividend's
        // sign: start -5 with step 1 gives -4, then 8. From start 10 the search visits 11, 0, 1
        // and so on, ending at 9.
        const int32_t slot = ((start + step) % MAX_SLOTS + MAX_SLOTS) % MAX_SLOTS;
        if (mInventory.mSlots[slot].mPresent) return slot;
    }
    return -1;
}

// Takes a new inventory snapshot, fills the hand from the current slot, then walks the other
// occupied slots into the column. Update calls it each frame, and the slot count events call it
// directly.
void cFEIGHudInventory::Refresh() {
    if (mWorld == nullptr) return;
    // Starting from defaults means a field the world leaves unwritten does not keep last frame's
    // value.
    mInventory = cHudInventoryWorld::tInventory();
    if (!mWorld->GetInventory(&mInventory)) return;
    int32_t count = mInventory.mCount;
    // An index outside the twelve slots falls back to slot 0, which keeps the array accesses below
    // in bounds.
    const int32_t current = mInventory.mCurrent >= 0 && mInventory.mCurrent < MAX_SLOTS ? mInventory.mCurrent : 0;
    const cHudInventoryWorld::tItem& item = mInventory.mSlots[current];
    const bool bare = mInventory.mBareHands;

    SetIcon(mCurrentIcon, item.mPresent ? item.mIcon : nullptr);
    const bool iconShown = !bare && !mInventory.mBusyHands;
    Show(mCurrentIcon, iconShown);
    Show(mFrameImage, iconShown);

    if (!item.mPresent || bare) {
        if (mGlow != nullptr) std::copy(GLOW_COLOURS[2], GLOW_COLOURS[2] + 4, mGlow->mColour);
        SetState(mCurrent, FE_STATE_NORMAL);
        Show(mAmmoText, false);
        Show(mInfiniteAmmo, false);
        Show(mFrameImage, false);
        Show(mCurrentCombo, false);
        Show(mCurrentUpgrades, false);
        Show(mCurrentJuice, false);
    } else {
        Show(mFrameImage, iconShown);
        ShowAmount(item);
        // Both states are cleared first so that an item crossing the nearly used up limit, in
        // either direction, does not end up with both set.
        ClearState(mCurrent, FE_STATE_NORMAL | FE_STATE_SELECT);
        SetState(mCurrent, item.mNearlyUsedUp ? FE_STATE_SELECT : FE_STATE_NORMAL);
        // The kind becomes a row index into GLOW_COLOURS, so values outside 0 to 4 turn into the
        // plain kind.
        const int32_t glow = item.mGlow >= 0 && item.mGlow <= cHudInventoryWorld::GLOW_WEAPON
                                 ? item.mGlow
                                 : cHudInventoryWorld::GLOW_PLAIN;
        if (mGlow != nullptr) std::copy(GLOW_COLOURS[glow], GLOW_COLOURS[glow] + 4, mGlow->mColour);
        SetCombo(mCurrentCombo, mInventory.mComboMarks[current]);
        SetUpgrades(mCurrentUpgrades, item);
        Show(mCurrentJuice, item.mJuice);
        // The held item is not repeated in the column, so four items leave three to list. With
        // bare hands this is skipped and all of them are listed.
        count -= 1;
    }
    // Must follow the amount handling above, because LogHand reads which amount widget is visible.
    LogHand(item.mPresent && !bare ? item.mIcon : nullptr);

    // With bare hands the walk begins at the current slot itself, as the hand does not show that
    // item.
    int32_t next = bare ? current : NextOccupied(current);
    if (!mCollapsed) {
        // The column has one entry fewer than the owned slots, because the hand stands for one.
        // Six owned slots give entries 0 to 4, and the last loop hides from 5 on.
        for (int32_t i = 0; i <= mSlotCount - 2 && i < mSlotWidgets; ++i) {
            tSlotWidgets& entry = mSlots[i];
            Show(entry.mSlot, true);
            // Owned but empty entries keep their frame and lose their contents. Stopping at count
            // also keeps the wrapping walk from listing an item twice.
            if (i >= count || next < 0) {
                SetIcon(entry.mIcon, nullptr);
                ClearState(entry.mCombo, FE_STATE_ENTER);
                Show(entry.mCombo, false);
                Show(entry.mUpgrades, false);
                Show(entry.mJuice, false);
                continue;
            }
            const cHudInventoryWorld::tItem& listed = mInventory.mSlots[next];
            SetCombo(entry.mCombo, mInventory.mComboMarks[next]);
            SetIcon(entry.mIcon, listed.mIcon);
            SetState(entry.mSlot, FE_STATE_NORMAL);
            SetUpgrades(entry.mUpgrades, listed);
            Show(entry.mJuice, listed.mJuice);
            next = NextOccupied(next);
        }
        if (item.mPresent && !bare) SetCombo(mCurrentCombo, mInventory.mComboMarks[current]);
        // Seven owned slots still use the small border; eight use the large one.
        const bool large = mSlotCount > LARGE_BORDER_SLOTS;
        Show(mLargeBorder, large);
        Show(mSmallBorder, !large);
    }
    // Runs while collapsed too, so a lower slot count takes effect at once. The lower bound of 0
    // covers a player who owns no slots.
    for (int32_t i = mSlotCount - 1 < 0 ? 0 : mSlotCount - 1; i < mSlotWidgets; ++i) Show(mSlots[i].mSlot, false);
}

// The hand's picture and amount as the HUD shows them, logged when they change.
void cFEIGHudInventory::LogHand(const char* icon) {
    // The line has the size of mLogged, so both are cut at the same length and a long name still
    // compares equal on the next frame.
    char line[sizeof(mLogged)];
    const bool number = mAmmoText != nullptr && mAmmoText->HasFlag(cFEWidget::VISIBLE);
    const bool infinite = mInfiniteAmmo != nullptr && mInfiniteAmmo->HasFlag(cFEWidget::VISIBLE);
    std::snprintf(line, sizeof(line), "\"%s\" %s", icon != nullptr ? icon : "",
                  number ? mAmmoBuffer : (infinite ? "infinite" : "-"));
    if (std::strcmp(line, mLogged) == 0) return;
    std::snprintf(mLogged, sizeof(mLogged), "%s", line);
    dbLog("[FE] hud_inventory: hand %s\n", mLogged);
}

void cFEIGHudInventory::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr || mWorld == nullptr) return;
    switch (event->mId) {
        case AV_ITEM_PICKED_UP:
        case AV_INVENTORY_CHANGED:
            // Only the column's state and timer change here; the new contents arrive with the next
            // Update's Refresh.
            if (mCollapsed) {
                SetState(mSlotList, FE_STATE_ENTER);
                SetState(mLargeBorder, FE_STATE_ENTER);
                mCollapsed = false;
            }
            mLastChange = mWorld->GetNow();
            break;
        case AV_MEDICINE_CHANGED: RefreshMedicine(); break;
        case AV_NOTICE:
            if (ValueOf(*event, 0) != STRING_MORE_SLOTS) break;
            mSlotCount = mWorld->GetOwnedSlots();
            if (mSlotCount < 0) mSlotCount = 0;
            Refresh();
            break;
        // The bitmaps let go of their textures, and later refreshes look the icons up again by
        // name.
        case AV_ICONS_RELEASED:
            SetIcon(mCurrentIcon, nullptr);
            for (tSlotWidgets& entry : mSlots) SetIcon(entry.mIcon, nullptr);
            break;
        case AV_STATS_CHANGED:
            RefreshMedicine();
            mSlotCount = mWorld->GetOwnedSlots();
            if (mSlotCount < 0) mSlotCount = 0;
            Refresh();
            break;
        case AV_MEDICINE_CONTAINER_OFF: Show(mMedicineContainer, false); break;
        default: break;
    }
}
