// The zombie attraction list: its entries, how a new attractor is offered to the updating zombies,
// and the notifications that add and remove attractors.
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/missionmanager/missionzombieactions.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

constexpr uint32_t HUNK_OF_MEAT = HashName("HunkOfMeat");
constexpr uint32_t BOOMSTEAK = HashName("Boomsteak");
// The props whose going makes the zombies drawn to them forget them at once: the two meats, which
// are picked up from under the zombies' noses, and the horn, whose noise stops when it is released.
constexpr uint32_t FORGOTTEN_PROPS[] = {HUNK_OF_MEAT, BOOMSTEAK, HashName("AirHorn")};

// No prop gives 0, which lets the notification handlers compare names without a null test of their
// own.
uint32_t NameOf(const cProp* prop) { return prop != nullptr ? prop->GetItemNameHash() : 0u; }

// The cast is made only after IsDynamic confirms the type. A prop that is not dynamic comes back
// as null, so AddMeat then sees the name 0 and matches neither meat.
const cDynamicProp* DynamicOf(const cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<const cDynamicProp*>(prop) : nullptr;
}

// Height is left out, so an attractor a floor above counts as near. The result stays squared to
// compare directly with an entry's mRadiusSq: 3 across, 4 along and 10 up gives 9 + 16 = 25.
float HorizontalDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The item data's attraction flag: the item definitions carry none yet, so no item draws zombies by
// its data alone; the props whose effects draw zombies add themselves when the effect plays.
bool ItemAttractsZombies(const cProp*) { return false; }

// Survivors are the registered actors with a character proxy: the NPCs.
bool HasCharacterProxy(const cGameActor* actor) { return actor != nullptr && actor->IsNPC(); }

}  // namespace

// Null when the scene has no zombie events manager, so callers must test the result.
cZombieAttractionList* GetZombieAttractionList(const cScene* scene) {
    cZombieEventsManager* events = GetZombieEventsManager(scene);
    return events != nullptr ? &events->GetAttractionList() : nullptr;
}

// ---- The scene's zombies and players ----

int32_t cZombieAttractionList::GetUpdatingCount() const {
    const cZombieManager* zombies = GetScene() != nullptr ? GetScene()->GetZombieManager() : nullptr;
    return zombies != nullptr ? zombies->GetUpdatingCount() : 0;
}

// May be null even for an index below GetUpdatingCount, so the loops over the updating zombies
// test each one. Without a zombie manager the count is 0 and those loops do nothing.
cZombieInfo* cZombieAttractionList::GetUpdatingZombie(int32_t n) const {
    const cZombieManager* zombies = GetScene() != nullptr ? GetScene()->GetZombieManager() : nullptr;
    return zombies != nullptr ? zombies->GetUpdatingZombie(n) : nullptr;
}

cGameActor* cZombieAttractionList::GetLocalPlayer() const {
    const cScene* scene = GetScene();
    return scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// The index is checked before the scene is asked, so an index out of range from a notification or
// from GetLocalUserPlayer ends as null.
cGameActor* cZombieAttractionList::GetPlayer(int32_t index) const {
    return GetScene() != nullptr && IsValidPlayerIndex(index) ? GetScene()->GetPlayer(index) : nullptr;
}

cGameActor* cZombieAttractionList::GetNPC(int32_t slot) const {
    return GetScene() != nullptr ? GetScene()->GetNPC(slot) : nullptr;
}

// A mission's tuning wins over the level's, and the default applies when neither is there. The
// value is read when a survivor is registered; entries already listed keep theirs until
// SetSurvivorMaximums rewrites them.
int32_t cZombieAttractionList::GetSurvivorMaximum() const {
    const cZombieManager* zombies = GetScene() != nullptr ? GetScene()->GetZombieManager() : nullptr;
    if (const cMissionAdjustZombieTuning* mission =
            cMissionAdjustZombieTuning::Of(zombies != nullptr ? zombies->GetMissionTuning() : nullptr))
        return mission->mMaxAttractorsForSurvivor;
    const cZombieLevelTuningItem* tuning = zombies != nullptr ? zombies->GetLevelTuning() : nullptr;
    return tuning != nullptr ? tuning->mMaxAttractorsForSurvivor : DEFAULT_SURVIVOR_MAXIMUM;
}

void cZombieAttractionList::SetSurvivorMaximums(int32_t maximum) {
    for (int32_t n = 0; n < mCount; ++n) {
        tEntry& entry = mEntries[n];
        // An entry does not record who added it, so the survivor radius doubles as the mark of a
        // survivor. The exact float comparison holds because OnCharacterRegistered stores that
        // same constant unchanged. Another actor entry given this radius would be rewritten too.
        if (entry.mTarget.mKind == tZombieTarget::KIND_ACTOR && entry.mRadiusSq == SURVIVOR_RADIUS_SQ)
            entry.mMaximum = maximum;
    }
}

// ---- Entries ----

cZombieAttractionList::tEntry* cZombieAttractionList::TakeSlot() {
    // A full list refuses the newcomer rather than pushing out an older entry, and the adders pass
    // that on as false. On success the slot already counts as used, so the caller must fill it
    // straight away; it is reset first so that nothing of an earlier entry shows through.
    if (mCount >= MAX_ENTRIES) return nullptr;
    tEntry& entry = mEntries[mCount++];
    entry = tEntry();
    return &entry;
}

bool cZombieAttractionList::AddChased(const tZombieTarget& target, float radiusSq, int32_t maximum, int32_t flag) {
    if (target.mObject == nullptr || IsAttractor(KIND_CHASED, target.mObject)) return false;
    tEntry* entry = TakeSlot();
    if (entry == nullptr) return false;
    entry->mFlag = flag;
    entry->mTarget = target;
    entry->mRadiusSq = radiusSq;
    entry->mMaximum = maximum;
    // The offer comes last because OfferNewest reads the target and radius back from the final
    // entry. Offering before they are filled in would test zombies against a blank record.
    OfferNewest();
    return true;
}

bool cZombieAttractionList::AddActor(const cDynamicProp* prop, float radiusSq, int32_t maximum, int32_t flag) {
    tZombieTarget target(tZombieTarget::KIND_PROP, prop, tZombieTarget::NO_DISTANCE_SQ);
    // The handle is what lets DropVanishedEntries notice that the prop is gone; the raw pointer in
    // mObject serves for identity and cannot tell.
    target.mProp = tPropHandle::Of(prop);
    return AddChased(target, radiusSq, maximum, flag);
}

// Kind 1 is for what zombies chase as an object: a player or an NPC is drawn to as a human (kind 2).
bool cZombieAttractionList::AddActor(cGameActor* actor, float radiusSq, int32_t maximum, int32_t flag) {
    if (actor == nullptr || actor->mRole == ROLE_PLAYER || actor->mRole == ROLE_NPC) return false;
    tZombieTarget target(tZombieTarget::KIND_ACTOR, actor, tZombieTarget::NO_DISTANCE_SQ);
    target.mActor = tActorHandle::Of(actor);
    return AddChased(target, radiusSq, maximum, flag);
}

bool cZombieAttractionList::Add(cGameActor* actor, float radiusSq, int32_t maximum, int32_t flag) {
    // An actor already listed as a human is refused and keeps its old radius and maximum. To
    // change them, remove the actor first, as OnNotify119 does.
    if (actor == nullptr || IsAttractor(KIND_HUMAN, actor)) return false;
    tEntry* entry = TakeSlot();
    if (entry == nullptr) return false;
    entry->mFlag = flag;
    entry->mTarget = tZombieTarget(tZombieTarget::KIND_ACTOR, actor, tZombieTarget::NO_DISTANCE_SQ);
    entry->mTarget.mActor = tActorHandle::Of(actor);
    entry->mRadiusSq = radiusSq;
    entry->mMaximum = maximum;
    OfferNewest();
    return true;
}

bool cZombieAttractionList::AddEnemy(cZombieInfo* zombie, float radiusSq, int32_t maximum, int32_t flag) {
    if (zombie == nullptr || IsAttractor(KIND_ENEMY, zombie)) return false;
    tEntry* entry = TakeSlot();
    if (entry == nullptr) return false;
    entry->mFlag = flag;
    entry->mTarget = tZombieTarget(tZombieTarget::KIND_ZOMBIE, zombie, tZombieTarget::NO_DISTANCE_SQ);
    entry->mTarget.mZombie = tZombieHandle::Of(zombie);
    entry->mRadiusSq = radiusSq;
    entry->mMaximum = maximum;
    OfferNewest();
    return true;
}

bool cZombieAttractionList::AddUnique(const void* object, const COORD3& position, float radiusSq, int32_t maximum,
                                      int32_t flag) {
    // Stricter than the other adders: an object listed under whatever kind is refused, not just
    // one listed as a location.
    if (object == nullptr || Find(object) != nullptr) return false;
    tEntry* entry = TakeSlot();
    if (entry == nullptr) return false;
    entry->mFlag = flag;
    entry->mTarget = tZombieTarget(tZombieTarget::KIND_LOCATION, object, tZombieTarget::NO_DISTANCE_SQ);
    // The position is stored twice: once in the target and once in the location record whose
    // address AddLocationTarget receives. It is a snapshot, so an object that moves later does not
    // take its attraction point along.
    entry->mTarget.mLocation = position;
    entry->mLocation.mPosition = position;
    entry->mRadiusSq = radiusSq;
    entry->mMaximum = maximum;
    OfferNewest();
    return true;
}

void cZombieAttractionList::RemoveAt(int32_t index) {
    if (index < 0 || index >= mCount) return;
    // Closing the gap keeps the entries in the order they were added, so the last one is still the
    // newest. With four entries, removing index 1 moves 2 to 1 and 3 to 2, then blanks slot 3.
    // Location records change address here, which is one more reason zombies hold the object's
    // pointer and not the record's.
    for (int32_t i = index + 1; i < mCount; ++i) mEntries[i - 1] = mEntries[i];
    mEntries[--mCount] = tEntry();
}

// Takes out the first match alone. The same object may be listed under another kind as well, so a
// caller that wants it gone entirely must repeat the call until it returns false.
bool cZombieAttractionList::RemoveObject(const void* object) {
    for (int32_t i = 0; object != nullptr && i < mCount; ++i) {
        if (mEntries[i].mTarget.mObject != object) continue;
        RemoveAt(i);
        return true;
    }
    return false;
}

bool cZombieAttractionList::ReleaseTrackedProp(const void* object) {
    // The kind has to be read before RemoveObject, which shifts the entries and leaves this
    // pointer on a different one.
    const tEntry* entry = Find(object);
    const bool isProp = entry != nullptr && entry->mTarget.mKind == tZombieTarget::KIND_PROP;
    // The cast back from void is valid because entries of KIND_PROP are made from a cDynamicProp
    // pointer. The prop's name is read below, so the object must still exist when this is called.
    const cDynamicProp* prop = isProp ? static_cast<const cDynamicProp*>(object) : nullptr;
    const bool removed = RemoveObject(object);
    if (prop == nullptr) return removed;
    // For a prop outside this table only the list entry goes, and zombies already drawn to it keep
    // their target. The return value tells whether an entry was removed, not whether a zombie
    // forgot anything.
    for (uint32_t name : FORGOTTEN_PROPS) {
        if (prop->GetItemNameHash() != name) continue;
        for (int32_t n = 0; n < GetUpdatingCount(); ++n)
            if (cZombieInfo* zombie = GetUpdatingZombie(n)) zombie->ForgetObject(object);
        break;
    }
    return removed;
}

bool cZombieAttractionList::IsAttractor(int32_t kind, const void* object) const {
    for (int32_t i = 0; object != nullptr && i < mCount; ++i) {
        const tZombieTarget& target = mEntries[i].mTarget;
        if (target.mObject != object) continue;
        // A kind outside the range from KIND_CHASED to KIND_ENEMY asks whether the object is
        // listed at all. Inside the range the search carries on past an entry of another kind,
        // since a later one may match.
        if (kind < KIND_CHASED || kind > KIND_ENEMY) return true;
        if (target.mKind == kind) return true;
    }
    return false;
}

// The result points into the entry array, so it is good only until the list next changes.
const cZombieAttractionList::tEntry* cZombieAttractionList::Find(const void* object) const {
    for (int32_t i = 0; object != nullptr && i < mCount; ++i)
        if (mEntries[i].mTarget.mObject == object) return &mEntries[i];
    return nullptr;
}

// Empties what the zombies hold and leaves the attraction list as it is. The count and the current
// index are reset together with the slots, so the index cannot point past the remaining targets.
void cZombieAttractionList::ClearZombieTargets() {
    for (int32_t n = 0; n < GetUpdatingCount(); ++n) {
        cZombieInfo* zombie = GetUpdatingZombie(n);
        if (zombie == nullptr || !zombie->UsesBodyTypeSelect() || zombie->GetUpdateInfo() == nullptr) continue;
        tZombieUpdateInfo& info = *zombie->GetUpdateInfo();
        for (tZombieTarget& target : info.mTargets) target = tZombieTarget();
        info.mNumTargets = 0;
        info.mCurrentTarget = 0;
    }
}

// Looks at the last entry alone, so it must run once after each addition, before another entry
// follows. Older entries reach a zombie through OfferTargets.
void cZombieAttractionList::OfferNewest() {
    if (mCount <= 0) return;
    const tEntry& entry = mEntries[mCount - 1];
    const COORD3 at = cZombieInfo::GetTargetPosition(entry.mTarget);
    for (int32_t n = 0; n < GetUpdatingCount(); ++n) {
        cZombieInfo* zombie = GetUpdatingZombie(n);
        if (zombie == nullptr || !zombie->UsesBodyTypeSelect() || zombie->GetUpdateInfo() == nullptr ||
            zombie->IsDead())
            continue;
        // The comparison is strict: with a squared radius of 25, a zombie at exactly 25 is left
        // out. Written as a negated less-than, it also skips a distance that is not a number.
        if (!(HorizontalDistanceSq(zombie->GetPosition(), at) < entry.mRadiusSq)) continue;
        if (entry.mTarget.mKind != tZombieTarget::KIND_LOCATION) {
            zombie->AddTarget(entry.mTarget);
            continue;
        }
        // A location target is named by its location record; the zombie's entry is renamed after the
        // object, so that the object's going (ForgetObject) clears it as it clears every other kind.
        if (!zombie->AddLocationTarget(&entry.mLocation)) continue;
        tZombieUpdateInfo& info = *zombie->GetUpdateInfo();
        for (int32_t i = 0; i < info.mNumTargets && i < tZombieUpdateInfo::MAX_TARGETS; ++i)
            if (info.mTargets[i].mObject == &entry.mLocation) info.mTargets[i].mObject = entry.mTarget.mObject;
    }
}

// The reverse of OfferNewest: one zombie is tested against the whole list. True means that at
// least one target was accepted, not merely that one was in range.
bool cZombieAttractionList::OfferTargets(cZombieInfo* zombie) {
    if (zombie == nullptr || !zombie->UsesBodyTypeSelect() || zombie->GetUpdateInfo() == nullptr) return false;
    bool added = false;
    for (int32_t i = 0; i < mCount; ++i) {
        const tEntry& entry = mEntries[i];
        const tZombieTarget& target = entry.mTarget;
        if (target.mKind < tZombieTarget::KIND_PROP || target.mKind > tZombieTarget::KIND_LOCATION ||
            target.mObject == nullptr)
            continue;
        const COORD3 at = cZombieInfo::GetTargetPosition(target);
        if (!(HorizontalDistanceSq(zombie->GetPosition(), at) < entry.mRadiusSq)) continue;
        if (target.mKind == tZombieTarget::KIND_PROP) {
            // A prop draws no more zombies than its maximum.
            int32_t pursuers = 0;
            // Counts zombies whose current target is this prop; those that hold it as a further
            // target do not count. With a maximum of 3, two pursuers still let this zombie in and
            // three do not. The zombie itself is counted if it is already after the prop.
            for (int32_t n = 0; n < GetUpdatingCount(); ++n) {
                const cZombieInfo* other = GetUpdatingZombie(n);
                const tZombieUpdateInfo* info = other != nullptr ? other->GetUpdateInfo() : nullptr;
                const tZombieTarget* current = info != nullptr ? info->GetCurrentTarget() : nullptr;
                if (current != nullptr && current->mKind == tZombieTarget::KIND_PROP &&
                    current->mObject == target.mObject)
                    ++pursuers;
            }
            if (pursuers >= entry.mMaximum) continue;
        }
        if (target.mKind != tZombieTarget::KIND_LOCATION) {
            // AddTarget stands first on purpose: the other way round, the short circuit would stop
            // offering targets after the first success.
            added = zombie->AddTarget(target) || added;
            continue;
        }
        // Named after the object, as OfferNewest names it.
        if (!zombie->AddLocationTarget(&entry.mLocation)) continue;
        added = true;
        tZombieUpdateInfo& info = *zombie->GetUpdateInfo();
        for (int32_t t = 0; t < info.mNumTargets && t < tZombieUpdateInfo::MAX_TARGETS; ++t)
            if (info.mTargets[t].mObject == &entry.mLocation) info.mTargets[t].mObject = target.mObject;
    }
    return added;
}

void cZombieAttractionList::AddPlayerIndex(int32_t player) {
    if (cGameActor* actor = GetPlayer(player)) Add(actor, PLAYER_RADIUS_SQ, PLAYER_MAXIMUM, 0);
}

// False means either that the prop is not one of the meats or that the entry was refused, for
// instance because the list is full.
bool cZombieAttractionList::AddMeat(const cProp* prop) {
    const cDynamicProp* meat = DynamicOf(prop);
    const uint32_t name = NameOf(meat);
    if (name == HUNK_OF_MEAT) return AddActor(meat, MEAT_RADIUS_SQ, MEAT_MAXIMUM, 1);
    if (name == BOOMSTEAK) return AddActor(meat, BOOMSTEAK_RADIUS_SQ, BOOMSTEAK_MAXIMUM, 1);
    return false;
}

// An entry whose object has gone since (its handle no longer resolves) goes with it.
void cZombieAttractionList::DropVanishedEntries() {
    // Walks backwards because RemoveAt moves later entries down. After removing index 2, the old
    // entry 3 sits at 2 and has been checked already; a forward walk would step over it.
    for (int32_t i = mCount - 1; i >= 0; --i) {
        const tZombieTarget& target = mEntries[i].mTarget;
        // Each adder sets at most the handle of its own kind. The IsSet tests keep an entry from
        // being dropped on account of the handles it does not use.
        const bool gone = (target.mProp.IsSet() && target.mProp.Get() == nullptr) ||
                          (target.mActor.IsSet() && target.mActor.Get() == nullptr) ||
                          (target.mZombie.IsSet() && target.mZombie.Get() == nullptr);
        if (gone) RemoveAt(i);
    }
}

// ---- Interface ----

void cZombieAttractionList::Clear() {
    for (tEntry& entry : mEntries) entry = tEntry();
    mCount = 0;
}

// The player is listed even if hidden at this moment: the ghost flag starts false, so the next
// Update sees the difference and takes the player out. The human switch starts from the current
// setting, so ApplyNPCSwitch acts only when that setting changes later.
void cZombieAttractionList::Init() {
    Clear();
    mGhostMode = false;
    mSavedHiddenState = false;
    mSavedIgnoreHumans = gConfig.zombies_ignore_all_humans != 0;
    if (cGameActor* player = GetLocalPlayer()) Add(player, PLAYER_RADIUS_SQ, PLAYER_MAXIMUM, 0);
}

void cZombieAttractionList::Update(float) {
    // Comes before the switches because entries are matched by address: a leftover entry could be
    // mistaken for a new actor at the same address and make Add refuse it. It also frees slots for
    // what they add.
    DropVanishedEntries();
    ApplyPlayerSwitch();
    ApplyNPCSwitch();
}

void cZombieAttractionList::ApplyPlayerSwitch() {
    cGameActor* player = GetLocalPlayer();
    // Either cause is enough to hide the player, and both must end before the player returns. If
    // both are on and one goes off, hidden stays true and nothing happens.
    const bool hidden = IsLocalPlayerHidden() || gConfig.vardo_ghost_mode != 0;
    if (hidden == mGhostMode) return;
    mGhostMode = hidden;
    if (player == nullptr) return;
    if (hidden)
        RemoveObject(player);
    else
        Add(player, PLAYER_RADIUS_SQ, PLAYER_MAXIMUM, 0);
}

void cZombieAttractionList::ApplyNPCSwitch() {
    const bool ignoreHumans = gConfig.zombies_ignore_all_humans != 0;
    if (ignoreHumans == mSavedIgnoreHumans) return;
    // The flag follows the switch only once an NPC was handled, so NPCs that come later still are.
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cGameActor* npc = GetNPC(slot);
        if (npc == nullptr || !npc->IsActive()) continue;
        if (ignoreHumans)
            RemoveObject(npc);
        else
            Add(npc, PLAYER_RADIUS_SQ, PLAYER_MAXIMUM, 0);
        // The loop tests the local value and not this member, so setting it at the first NPC does
        // not stop the remaining slots from being handled.
        mSavedIgnoreHumans = ignoreHumans;
    }
}

void cZombieAttractionList::OnNotify23(cGameActor*, cProp* object) { AddMeat(object); }

// The word must carry the address of a cProp; zero is ignored.
void cZombieAttractionList::OnPropCreated(tAIWord propWord, tAIWord) {
    const cProp* prop = reinterpret_cast<const cProp*>(propWord);
    if (prop == nullptr || AddMeat(prop)) return;
    if (ItemAttractsZombies(prop)) AddActor(DynamicOf(prop), ITEM_RADIUS_SQ, ITEM_MAXIMUM, 0);
}

void cZombieAttractionList::OnNotify34(cZombieInfo*, cProp* prop) {
    if (NameOf(prop) == HUNK_OF_MEAT) AddActor(DynamicOf(prop), MEAT_RADIUS_SQ, MEAT_MAXIMUM, 1);
}

// Goes through ReleaseTrackedProp rather than RemoveObject, so that zombies already chasing the
// meat drop it as well.
void cZombieAttractionList::OnPlayerTookObject(cGameActor*, cProp* prop) {
    const uint32_t name = NameOf(prop);
    if (name == HUNK_OF_MEAT || name == BOOMSTEAK) ReleaseTrackedProp(prop);
}

void cZombieAttractionList::OnNotify33(cZombieInfo*, cProp* prop) {
    if (NameOf(prop) == HUNK_OF_MEAT) ReleaseTrackedProp(prop);
}

// Every entry naming the departing object goes, whatever its kind: a kind-4 object is held no more
// firmly than a kind-1 one, and an entry left behind would name freed memory.
void cZombieAttractionList::OnNotify183(void* object) {
    if (object == nullptr) return;
    // This has to run while the entry is still listed, because ReleaseTrackedProp learns from it
    // that the object is a prop whose chasers must forget it. The object must therefore still be
    // readable when the notification arrives.
    if (IsAttractor(KIND_CHASED, object)) ReleaseTrackedProp(object);
    // Clears entries left under other kinds. It ends because each success shortens the list by
    // one.
    while (RemoveObject(object)) {
    }
}

void cZombieAttractionList::OnCharacterRegistered(cGameActor* actor) {
    if (HasCharacterProxy(actor)) Add(actor, SURVIVOR_RADIUS_SQ, GetSurvivorMaximum(), 0);
}

void cZombieAttractionList::OnNotify116(cGameActor* actor) {
    if (IsAttractor(KIND_HUMAN, actor)) RemoveObject(actor);
}

void cZombieAttractionList::OnNotify119(tAIWord, cGameActor* victim) {
    if (!HasCharacterProxy(victim)) return;
    // Without the removal, Add would refuse a victim already listed and the old radius would stay.
    // Adding it again also makes it the newest entry, so zombies within the victim radius are
    // offered it at once.
    RemoveObject(victim);
    Add(victim, VICTIM_RADIUS_SQ, VICTIM_MAXIMUM, 0);
}

// A full restart: all attractors are dropped and the local player alone is listed again.
void cZombieAttractionList::OnLevelTransitionFinishing() { Init(); }

void cZombieAttractionList::OnPlayerJoined(int32_t player) {
    // The order matters: adding the player offers it to nearby zombies at once, and clearing
    // afterwards would wipe that new target.
    ClearZombieTargets();
    AddPlayerIndex(player);
}

// The zombies' targets are cleared even when the index no longer gives an actor, so a departed
// player does not linger in them.
void cZombieAttractionList::OnNotify214(int32_t player) {
    if (cGameActor* actor = GetPlayer(player)) RemoveObject(actor);
    ClearZombieTargets();
}

void cZombieAttractionList::OnNotify217(cZombieInfo* zombie) {
    if (zombie != nullptr && zombie->IsMercenaryOrLooter()) AddEnemy(zombie, ENEMY_RADIUS_SQ, ENEMY_MAXIMUM, 0);
}
