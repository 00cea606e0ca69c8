// The player weapon definition: its attack actions read from names, its info extensions, animation
// bank and combo card, the effective action table through the themes, and the limb queries.
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "source/common/ai/hittypenames.h"
#include "source/common/ai/playerbuttons.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/item_local.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/audio/audiomanager.h"

namespace {

// The items whose held prop shows as a special display.
constexpr int32_t SPECIAL_DISPLAY_ITEMS[] = {330, 347, 37, 38, 132};
// RotatingDisplay, NoveltyBeerMug, QueenBeeJar, GiantStuffedBear_dmg, TeddyBearSentryGun.
constexpr int32_t TIP_PAUSE_ITEMS[] = {330, 347, 36, 38, 132};

// The state of a staged text: its name after the prefix, without regard to case.
int32_t StateFromText(const cStringName& text) {
    // A text no longer than the prefix, the empty one included, names no state, and the test also
    // keeps the pointer below inside the text.
    if (text.GetLength() <= cPlayerWeaponItem::STATE_PREFIX_LENGTH) return ANIMSTATE_MAX;
    // The prefix is skipped by length alone and its letters are not compared, so a staged text
    // must carry some prefix of that length or the name loses its first letters.
    return FindAnimStateNoCase(text.GetText() + cPlayerWeaponItem::STATE_PREFIX_LENGTH);
}

}  // namespace

// Each of these fields has one value that stands for none, and the three tests compare with it.
// Conversion and lookup rely on them to leave such an action out.
bool tItemAction::HasButton() const { return mButton != PLAYERBUTTON_NONE; }
bool tItemAction::HasDesiredState() const { return mDesiredState != ANIMSTATE_MAX; }
bool tItemAction::HasRequiredState() const { return mRequiredState != ANIMSTATE_MAX; }

void cPlayerWeaponItem::tScratch::Clear() {
    for (cStringName* text :
         {&mButton, &mRequiredState, &mDesiredState, &mHitReaction, &mFatalHitReaction, &mFacialState, &mAttackAudio})
        text->Set("");
}

cPlayerWeaponItem::cPlayerWeaponItem() {
    ApplyPropertyDefaults(*this);
    // ConvertAction takes a text that is not empty as a value that was given, so the staged texts
    // must start empty.
    for (tScratch& scratch : sScratch) scratch.Clear();
}

cPlayerWeaponItem::~cPlayerWeaponItem() { ReleasePooledString(&mAnimBankName); }

void cPlayerWeaponItem::RegisterProperties() {
    // ResolveAnimBank can release the name, and it returns early on a null one, so a string is put
    // in place before the properties are registered.
    if (mAnimBankName == nullptr) RenewPooledString(&mAnimBankName);
    cWeaponItem::RegisterProperties();
    RegisterDeclaredProperties(*this);
}

// Turns the staged texts of one action into numbers. A state or button name that is not found
// leaves the field as it was. False reports a button without a desired state or an invalid
// vibration pattern; the rest of the action is converted all the same.
bool cPlayerWeaponItem::ConvertAction(int32_t index) {
    tItemAction& action = mActions[index];
    tScratch& scratch = sScratch[index];
    bool ok = true;
    if (scratch.mRequiredState.GetLength() > 0 || scratch.mDesiredState.GetLength() > 0 ||
        scratch.mFacialState.GetLength() > 0 || scratch.mHitReaction.GetLength() > 0 ||
        scratch.mFatalHitReaction.GetLength() > 0) {
        const int32_t required = StateFromText(scratch.mRequiredState);
        const int32_t desired = StateFromText(scratch.mDesiredState);
        const int32_t facial = StateFromText(scratch.mFacialState);
        if (required != ANIMSTATE_MAX) action.mRequiredState = required;
        if (desired != ANIMSTATE_MAX) action.mDesiredState = desired;
        if (facial != ANIMSTATE_MAX) action.mFacialState = facial;
        // One such action is enough for the whole weapon; nothing in this function takes the flag
        // back.
        if (action.mRequiredState == RUN_JUMP_STATE) mNeedsRunJump = true;
    }
    if (scratch.mButton.GetLength() > 0) {
        const int32_t button = FindPlayerButtonNoCase(scratch.mButton.GetText());
        if (button != PLAYERBUTTON_NONE) action.mButton = button;
    }
    // Zero, negative and vanishingly small impulses become 1: 0.0 and -2.0 both give 1.0, while
    // 0.5 stays.
    if (action.mImpulse < 1.0e-20f) action.mImpulse = 1.0f;
    if (scratch.mHitReaction.GetLength() > 0) action.mHitReaction = FindHitType(scratch.mHitReaction.GetText());
    if (scratch.mFatalHitReaction.GetLength() > 0)
        action.mFatalHitReaction = FindHitType(scratch.mFatalHitReaction.GetText());
    // This test has to follow the conversion of both texts, since either field may have just been
    // filled from its name. Dropping the button makes HasButton false for the action.
    if (action.HasButton() && !action.HasDesiredState()) {
        action.mButton = PLAYERBUTTON_NONE;
        ok = false;
    }
    if (!IsValidVibrationPattern(action.mVibrationPattern)) {
        dbLog("[GAMEPLAY] >>> INVALID VIBRATION PATTERN: weapon: %s, pattern: %d\n", GetName(),
              action.mVibrationPattern);
        ok = false;
    }
    // Clears every staged text of the action, the audio name too, so whatever needs one must read
    // it before this point.
    scratch.Clear();
    return ok;
}

void cPlayerWeaponItem::CollectInfoExtensions() {
    if (mInfoExtensionsCollected) return;
    // Set before the walk, so a weapon without extensions is not searched again either. Children
    // added after the first call are not collected.
    mInfoExtensionsCollected = true;
    int32_t count = 0;
    // The walk ends when the array is full, so further extensions are left out and the earliest
    // children win.
    for (cAssetFactoryObject* child = GetFirstChild(); child != nullptr && count < MAX_INFO_EXTENSIONS;
         child = child->GetNextSibling())
        if (child->GetType() == cWeaponInfoExtensionItem::TYPE)
            mInfoExtensions[count++] = static_cast<cBaseItem*>(child);
}

bool cPlayerWeaponItem::HasBounceRecord() const { return FindInfo<cBouncableInfoItem>() != nullptr; }

bool cPlayerWeaponItem::HasProjectileRecord() const { return FindInfo<cGunProjectileInfoItem>() != nullptr; }

// Replaces the bare bank name with the path where the bank was found. For the name bat it tries
// data/anim/weapon/bat.big as a file, then anm_bat.big in the streamed archive. It expects a bare
// name, because a path left by an earlier run would be wrapped in the pattern again.
void cPlayerWeaponItem::ResolveAnimBank() {
    if (mAnimBankName == nullptr) return;
    char name[cBaseItem::MAX_NAME_LENGTH + 1];
    // An empty bank name falls back to the name of the item itself.
    SafeStrCopy(name, mAnimBankName->GetLength() > 0 ? mAnimBankName->GetText() : GetName(), sizeof(name));
    char path[cBaseItem::MAX_NAME_LENGTH + 1];
    if (FormatItemPath(path, sizeof(path), "data/anim/weapon/%s.big", name) &&
        cFileSystem::DoesFileExist(path, false)) {
        mAnimBankName->Set(path);
        return;
    }
    const cAssetManager* assets = cAssetManager::Instance();
    int32_t entry = -1;
    if (FormatItemPath(path, sizeof(path), "anm_%s.big", name) && assets != nullptr &&
        assets->GetStreamedAssetsArchive().GetNumFiles() > 0 &&
        assets->GetStreamedAssetsArchive().FindFile(path, &entry)) {
        mAnimBankName->Set(path);
        return;
    }
    // Neither place has the bank, so the name is given up instead of keeping one that leads
    // nowhere.
    ReleasePooledString(&mAnimBankName);
}

bool cPlayerWeaponItem::Finalise() {
    cPortableItem::Finalise();
    bool ok = true;
    // The audio names are hashed before any ConvertAction call, because that call clears them; in
    // the other order every action would end with -1, the value for no audio.
    for (int32_t i = 0; i < NUM_ACTIONS; ++i) {
        cStringName& audio = sScratch[i].mAttackAudio;
        mActions[i].mAttackAudio =
            audio.GetLength() > 0
                ? static_cast<int32_t>(cAudioManager::CreateFileHash(audio.GetText(), PooledText(mAudioFilename)))
                : -1;
        audio.Set("");
    }
    // A failed action does not stop the loop: the remaining actions are still converted and the
    // later steps still run, with the failure kept for the return value.
    for (int32_t i = 0; i < NUM_ACTIONS; ++i)
        if (!ConvertAction(i)) ok = false;
    CollectInfoExtensions();
    ResolveAnimBank();
    mComboCard = FindFirstChildOfKind<cComboCardItem>(this);
    // The item manager lists the weapon while items.txt loads; it ignores the call otherwise.
    if (FindFirstChildOfKind<cOverridePrimaryPropInfoItem>(this) != nullptr && cItemManager::Instance() != nullptr)
        cItemManager::Instance()->AddComboLink(this);
    // The flag is computed afresh from false, so running this again does not keep an old answer.
    mSpecialDisplay = false;
    for (int32_t item : SPECIAL_DISPLAY_ITEMS)
        if (IsItemOfKind(this, item)) mSpecialDisplay = true;
    mPausesWhenTipped = false;
    for (int32_t item : TIP_PAUSE_ITEMS)
        if (IsItemOfKind(this, item)) mPausesWhenTipped = true;
    return ok;
}

// Searches the effective table, so the index may refer to the actions of a theme's definition and
// not to this weapon's own. The lowest matching index wins, and -1 means none; ANIMSTATE_MAX never
// matches.
int32_t cPlayerWeaponItem::FindActionForState(int32_t state) const {
    for (int32_t i = 0; i < NUM_ACTIONS; ++i) {
        const tItemAction* action = GetItemAction(this, i);
        if (action != nullptr && action->HasDesiredState() && action->mDesiredState == state) return i;
    }
    return -1;
}

int32_t cPlayerWeaponItem::GetFirstUsableChooserValue() const {
    for (int32_t i = 0; i < NUM_ACTIONS; ++i) {
        const tItemAction* action = GetItemAction(this, i);
        if (action != nullptr && action->IsUsable()) return action->mAttackChooserValue;
    }
    // Zero is also the answer when no action is usable, so it does not prove that one was found.
    return 0;
}

// Returns the shared default record when the weapon has none, so callers need no null test. The
// two getters below work the same way.
const cPropLifetimeInfoItem& cPlayerWeaponItem::GetPropLifetimeInfo() const {
    const cPropLifetimeInfoItem* info = FindInfo<cPropLifetimeInfoItem>();
    return info != nullptr ? *info : cPropLifetimeInfoItem::Default();
}

const cPropHitZombieInfoItem& cPlayerWeaponItem::GetPropHitZombieInfo() const {
    const cPropHitZombieInfoItem* info = FindInfo<cPropHitZombieInfoItem>();
    return info != nullptr ? *info : cPropHitZombieInfoItem::Default();
}

const cAttachedToZombieInfoItem& cPlayerWeaponItem::GetAttachedToZombieInfo() const {
    const cAttachedToZombieInfoItem* info = FindInfo<cAttachedToZombieInfoItem>();
    return info != nullptr ? *info : cAttachedToZombieInfoItem::Default();
}

// ---- Limbs ----

namespace {

// The bit of an action; none outside 0..8, so that no entry matches an action that is not one.
int32_t ActionBit(int32_t action) { return action >= 0 && action < cPlayerWeaponItem::NUM_ACTIONS ? 1 << action : 0; }

// The first entry of the info for that limb whose flags the test accepts, or null.
template <typename F>
const cLimbDestroyInfoItem::tEntry* FindLimbEntry(const cLimbDestroyInfoItem* info, int32_t limb, F accepts) {
    // A weapon without limb info matches nothing. Otherwise the order of the entries decides, as
    // the first accepted one is returned, and the pointer leads into the info itself.
    if (info == nullptr) return nullptr;
    for (const cLimbDestroyInfoItem::tEntry& entry : info->mEntries)
        if (entry.mLimb == limb && accepts(entry.mFlags)) return &entry;
    return nullptr;
}

float ChanceOf(const cLimbDestroyInfoItem::tEntry* entry) {
    return entry != nullptr ? entry->mProbabilityOfExploding : 0.0f;
}

// All the asked bits must be set: flags 5 contain 4 but not 6. Zero bits are refused, since
// otherwise an action outside the range, whose bit is 0, would match every entry.
bool HasBits(int32_t flags, int32_t bits) { return bits != 0 && (flags & bits) == bits; }

}  // namespace

// One entry must carry both the bit of the action and the enabled flag; two entries with one each
// do not add up. Action 3, for example, looks for bit 8.
bool cPlayerWeaponItem::IsLimbDestroyEnabled(int32_t limb, int32_t action) const {
    const int32_t bit = ActionBit(action);
    return FindLimbEntry(GetLimbDestroyInfo(), limb, [bit](int32_t flags) {
               return bit != 0 && (flags & bit) != 0 && HasBits(flags, cLimbDestroyInfoItem::FLAG_ENABLED);
           }) != nullptr;
}

bool cPlayerWeaponItem::IsLimbDestroyEnabledAlways(int32_t limb) const {
    return FindLimbEntry(GetLimbDestroyInfo(), limb, [](int32_t flags) {
               return HasBits(flags, cLimbDestroyInfoItem::FLAG_ALWAYS | cLimbDestroyInfoItem::FLAG_ENABLED);
           }) != nullptr;
}

// The theme bonus is added to the first entry of the limb, whatever its flags. With a bonus of
// 0.25 and an entry of 0.5 the result is 0.75; without an entry for the limb it is 0.25; without
// any limb info it is 0, bonus or not.
float cPlayerWeaponItem::GetLimbExplodeChance(int32_t limb) const {
    const cLimbDestroyInfoItem* info = GetLimbDestroyInfo();
    if (info == nullptr) return 0.0f;
    const cThemeManager* themes = itemlocal::ThemeManager();
    const float bonus = themes != nullptr ? themes->GetDelimbBonusFor(this) : 0.0f;
    return bonus + ChanceOf(FindLimbEntry(info, limb, [](int32_t) { return true; }));
}

// Reads the entry's plain chance: the theme bonus is not added and the enabled flag is not asked
// for. An action outside the range gives 0.
float cPlayerWeaponItem::GetLimbExplodeChanceForAction(int32_t limb, int32_t action) const {
    const int32_t bit = ActionBit(action);
    return ChanceOf(FindLimbEntry(GetLimbDestroyInfo(), limb, [bit](int32_t flags) { return HasBits(flags, bit); }));
}

float cPlayerWeaponItem::GetLimbExplodeChanceAlways(int32_t limb) const {
    return ChanceOf(FindLimbEntry(GetLimbDestroyInfo(), limb,
                                  [](int32_t flags) { return HasBits(flags, cLimbDestroyInfoItem::FLAG_ALWAYS); }));
}

// ---- The effective action table ----

const cPlayerWeaponItem* GetEffectiveActionOwner(const cPlayerWeaponItem* definition) {
    // Without a theme manager the definition stands for itself, and null stays null.
    const cThemeManager* themes = itemlocal::ThemeManager();
    if (definition == nullptr || themes == nullptr) return definition;
    // Themes can map definitions round in a circle: the walk stops at a definition it has seen.
    constexpr int32_t MAX_STEPS = 32;
    const cPlayerWeaponItem* seen[MAX_STEPS] = {definition};
    int32_t count = 1;
    const cPlayerWeaponItem* current = definition;
    // Each pass moves one theme mapping further. The limit keeps the writes inside the array and
    // ends a very long chain at its 32nd definition.
    while (count < MAX_STEPS) {
        const cPlayerWeaponItem* next = AsItem<cPlayerWeaponItem>(themes->FindThemeOwner(current));
        if (next == nullptr) break;
        // With A mapped to B, B to C and C back to B, the walk has seen A, B and C when B turns up
        // again, and C is the answer. A definition mapped to itself is returned at once.
        for (int32_t i = 0; i < count; ++i)
            if (seen[i] == next) return current;
        seen[count++] = next;
        current = next;
    }
    return current;
}

// Null when the definition is null or no player weapon. The index goes on to GetOwnAction as
// given, and the callers above test the result for null before using it.
const tItemAction* GetItemAction(const cBaseItem* definition, int32_t index) {
    const cPlayerWeaponItem* weapon = definition != nullptr ? definition->As<cPlayerWeaponItem>() : nullptr;
    const cPlayerWeaponItem* owner = GetEffectiveActionOwner(weapon);
    return owner != nullptr ? owner->GetOwnAction(index) : nullptr;
}
