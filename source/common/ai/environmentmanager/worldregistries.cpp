// The environment manager's registries of the level's fixed world objects: each keeps the
// definition it came from under the definition's name hash.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"

namespace {

uint32_t NameHashOf(const cAssetFactoryObject* definition) {
    return definition != nullptr ? definition->GetNameHash() : 0;
}

const COORD3 ORIGIN(0.0f, 0.0f, 0.0f);

// The index the object went to; a full table says so, since the level file then holds more than
// the game keeps.
template <int32_t CAPACITY>
int32_t AddOrSayFull(tWorldObjectTable<CAPACITY>& table, const char* what, const cAssetFactoryObject* definition,
                     const COORD3& position) {
    // The table answers with an index of CAPACITY or more when it has no room, and callers test
    // for exactly that. The definition must not be null, since the message reads its name; the
    // register methods turn null away first.
    const int32_t index = table.Add(definition, NameHashOf(definition), position);
    if (index >= CAPACITY)
        dbLog("cEnvironmentManager: the %s table is full (%d); %s is not kept\n", what, CAPACITY,
              definition->GetName() != nullptr ? definition->GetName() : "");
    return index;
}

// The entry an object went to, marked as registered; null when its table is full.
template <int32_t CAPACITY>
tWorldObjectEntry* AddRegistered(tWorldObjectTable<CAPACITY>& table, const char* what,
                                 const cAssetFactoryObject* definition, const COORD3& position) {
    const int32_t index = AddOrSayFull(table, what, definition, position);
    if (index >= CAPACITY) return nullptr;
    table.mEntries[index].mRegistered = true;
    // Points into the table's own array, so it is good for filling in the entry right after
    // registering, not for keeping past a removal.
    return &table.mEntries[index];
}

// The entry's game object, made by the factory and told its definition, name and index; without a
// factory (or a free slot) the entry stands alone.
template <typename tLevelObject>
tLevelObject* MakeLevelObject(tWorldObjectEntry& entry, cAssetFactoryObject* definition) {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    // A null result is no failure of the registration: the entry stays in its table and callers
    // merely skip the object's extra fields.
    tLevelObject* object = factory != nullptr ? factory->Create<tLevelObject>(definition) : nullptr;
    if (object == nullptr) return nullptr;
    object->SetIdentity(definition->GetName() != nullptr ? definition->GetName() : "");
    object->mIndex = entry.mIndex;
    // This reference is how FreeLevelObject later finds the object, so an object must not be made
    // for an entry without storing it here.
    entry.mObject = object;
    return object;
}

// Can be called on an entry without an object, and twice on the same entry, because the reference
// is null afterwards. The ownership test keeps an object that the present factory did not make
// from being given to it.
void FreeLevelObject(tWorldObjectEntry& entry) {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    // Without the factory its objects are gone with it; only the reference is left to drop.
    if (entry.mObject != nullptr && factory != nullptr && factory->Owns(entry.mObject)) factory->Free(entry.mObject);
    entry.mObject = nullptr;
}

template <int32_t CAPACITY>
void ClearWithObjects(tWorldObjectTable<CAPACITY>& table) {
    // The objects go first, while the entries still lead to them.
    for (tWorldObjectEntry& entry : table.mEntries) FreeLevelObject(entry);
    table.Clear();
}

template <int32_t CAPACITY>
bool RemoveWithObject(tWorldObjectTable<CAPACITY>& table, uint32_t nameHash) {
    // Entries without a definition are empty and skipped whatever hash they hold. The first match
    // alone is removed, so a second entry under the same hash would need another call.
    for (tWorldObjectEntry& entry : table.mEntries) {
        if (entry.mDefinition == nullptr || entry.mNameHash != nameHash) continue;
        FreeLevelObject(entry);
        // The whole entry is replaced, so flags, links and values of the old object do not show up
        // in the next one to use the place.
        entry = tWorldObjectEntry();
        return true;
    }
    return false;
}

}  // namespace

// The type is only tested, not stored: 0 refuses the waypoint, and other values are treated alike.
bool cEnvironmentManager::RegisterWaypoint(const cAssetFactoryObject* definition, int32_t type,
                                           const COORD3& location) {
    if (definition == nullptr || type == 0) return false;
    return AddRegistered(mWaypoints, "waypoint", definition, location) != nullptr;
}

bool cEnvironmentManager::RegisterWorldLocator(const cAssetFactoryObject* definition, const COORD3& location,
                                               const QUAT& rotation) {
    if (definition == nullptr) return false;
    tWorldObjectEntry* entry = AddRegistered(mWorldLocators, "world locator", definition, location);
    // The table's add takes a position but no rotation, so the rotation is written into the entry
    // afterwards.
    if (entry != nullptr) entry->mRotation = rotation;
    return entry != nullptr;
}

bool cEnvironmentManager::RegisterGrapplingPoint(const cAssetFactoryObject* definition, const COORD3& location) {
    if (definition == nullptr) return false;
    return AddRegistered(mGrapplingPoints, "grappling point", definition, location) != nullptr;
}

bool cEnvironmentManager::LinkGrapplingPoint(const cAssetFactoryObject* point, const cAssetFactoryObject* connected) {
    // Matched by definition pointer, so the point must be registered before it is linked. The link
    // goes one way: the connected point's own entry is not touched, and a null connected
    // definition empties the link.
    for (tWorldObjectEntry& entry : mGrapplingPoints.mEntries) {
        if (point == nullptr || entry.mDefinition != point) continue;
        entry.mLink = connected;
        return true;
    }
    return false;
}

bool cEnvironmentManager::RegisterEnvironmentAcoustics(cAssetFactoryObject* definition) {
    if (definition == nullptr) return false;
    tWorldObjectEntry* entry = AddRegistered(mAcoustics, "acoustics", definition, ORIGIN);
    if (entry == nullptr) return false;
    // Acoustics start far below the level, where no listener is, until they are applied.
    entry->mValues = COORD3(0.0f, -1000.0f, 0.0f);
    // The game object is optional; true is returned once the entry exists, with or without it. For
    // acoustics mValues holds a position, whereas for volumes it holds half extents.
    if (auto* acoustics = MakeLevelObject<cLevelEnvironmentAcoustics>(*entry, definition))
        acoustics->mPosition = entry->mValues;
    return true;
}

// Failure is reported as MAX_ENVIRONMENT_VOLUMES, for a null definition as for a full table, so
// callers compare against that and not against -1 as with trigger volumes.
int32_t cEnvironmentManager::RegisterEnvironmentVolume(cAssetFactoryObject* definition) {
    if (definition == nullptr) return MAX_ENVIRONMENT_VOLUMES;
    // A volume stands where its box does and keeps the box's half extents, the values its definition
    // gives after the position.
    const cEnvironmentVolume* volumeDefinition = definition->AsEnvironmentVolumeDefinition();
    // A definition that is not an environment volume is still registered, at the origin and
    // without half extents.
    const COORD3 position = volumeDefinition != nullptr ? volumeDefinition->mBox.mCentre : ORIGIN;
    const int32_t index = AddOrSayFull(mVolumes, "volume", definition, position);
    if (index >= MAX_ENVIRONMENT_VOLUMES) return index;
    tWorldObjectEntry& entry = mVolumes.mEntries[index];
    entry.mFlags = tWorldObjectEntry::VOLUME_FLAGS;
    if (volumeDefinition != nullptr) {
        const float* extents = volumeDefinition->mBox.mHalfExtents;
        entry.mValues = COORD3(extents[0], extents[1], extents[2]);
    }
    if (auto* volume = MakeLevelObject<cLevelEnvironmentVolume>(entry, definition))
        volume->mFlags |= cLevelEnvironmentVolume::FLAG_REGISTERED;
    return index;
}

bool cEnvironmentManager::RegisterAudioMaterial(cAssetFactoryObject* definition) {
    if (definition == nullptr) return false;
    const int32_t index = AddOrSayFull(mAudioMaterials, "audio material", definition, ORIGIN);
    if (index >= MAX_AUDIO_MATERIALS) return false;
    // The returned object is not needed here: without one the material is still kept in the table
    // and counts as registered.
    MakeLevelObject<cLevelAudioMaterial>(mAudioMaterials.mEntries[index], definition);
    return true;
}

bool cEnvironmentManager::RegisterItemDefinition(const cAssetFactoryObject* definition) {
    if (definition == nullptr) return false;
    // Item definitions get a table entry and no game object, which is why ClearWorldObjects can
    // clear this table directly.
    return AddOrSayFull(mItemDefinitions, "item definition", definition, ORIGIN) < MAX_ITEM_DEFINITIONS;
}

const cAssetFactoryObject* cEnvironmentManager::FindItemDefinitionByHash(uint32_t nameHash) const {
    const tWorldObjectEntry* entry = mItemDefinitions.Find(nameHash);
    return entry != nullptr ? entry->mDefinition : nullptr;
}

// Waypoint entries own no game object here, so the table's own removal is enough; the other three
// tables must free theirs. The search stops at the first table that held the hash, so an equal
// hash in a later table stays.
bool cEnvironmentManager::UnregisterWorldObject(uint32_t nameHash) {
    // One object is in one table; each table is asked until one held it.
    return mWaypoints.Remove(nameHash) || RemoveWithObject(mAcoustics, nameHash) ||
           RemoveWithObject(mVolumes, nameHash) || RemoveWithObject(mAudioMaterials, nameHash);
}

// Trigger volumes are held as bare pointers and freed one by one. Of the tables, the three whose
// entries can hold game objects go through ClearWithObjects; the rest are just cleared. The bullet
// pool is not touched, as FreeBulletPool looks after it.
void cEnvironmentManager::ClearWorldObjects() {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    for (cTriggerVolumeProp*& volume : mTriggerVolumes) {
        // Without the factory its objects are gone with it; only the references are left to drop.
        if (volume != nullptr && factory != nullptr && factory->Owns(volume)) factory->Free(volume);
        volume = nullptr;
    }
    mWaypoints.Clear();
    mWorldLocators.Clear();
    ClearWithObjects(mAcoustics);
    ClearWithObjects(mVolumes);
    ClearWithObjects(mAudioMaterials);
    mGrapplingPoints.Clear();
    mItemDefinitions.Clear();
}

// Returns the slot the volume took, or -1 for a null definition, a full table or no object from
// the factory. The lowest free slot is used, and it stays free when creation fails.
int32_t cEnvironmentManager::RegisterTriggerVolume(const cAssetFactoryObject* definition,
                                                   const COORD3& definitionPosition, const COORD3* placementPosition) {
    if (definition == nullptr) return -1;
    int32_t index = 0;
    while (index < MAX_TRIGGER_VOLUMES && mTriggerVolumes[index] != nullptr) ++index;
    if (index == MAX_TRIGGER_VOLUMES) {
        // Nothing is made for a volume that cannot be kept: an object made first would be lost.
        dbLog("cEnvironmentManager: the trigger volume table is full (%d); %s is not kept\n", MAX_TRIGGER_VOLUMES,
              definition->GetName() != nullptr ? definition->GetName() : "");
        return -1;
    }
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    cTriggerVolumeProp* volume = factory != nullptr ? factory->Create<cTriggerVolumeProp>() : nullptr;
    if (volume == nullptr) return -1;
    volume->mDefinition = definition;
    volume->mActive = true;
    volume->mName.Set(definition->GetName() != nullptr ? definition->GetName() : "");
    // Hashed from the text mName holds rather than taken from the definition, so searches by name
    // and by hash go by the same text. A nameless definition is hashed as an empty name.
    volume->mNameHash = HashName(volume->mName.GetText());
    // A placement position, when given, replaces the definition's position; the two are not added.
    volume->mPosition = placementPosition != nullptr ? *placementPosition : definitionPosition;
    volume->mIndex = index;
    volume->mScene = GetScene();
    // Init runs after the definition, name, position and scene are set, and the volume can be
    // found through the table only once Init is done.
    volume->Init();
    mTriggerVolumes[index] = volume;
    return index;
}

// An index out of range gives null like an empty slot does, so the -1 of a failed
// RegisterTriggerVolume can be passed straight in.
cTriggerVolumeProp* cEnvironmentManager::GetTriggerVolume(int32_t index) const {
    return index >= 0 && index < MAX_TRIGGER_VOLUMES ? mTriggerVolumes[index] : nullptr;
}

cTriggerVolumeProp* cEnvironmentManager::FindTriggerVolumeByHash(uint32_t nameHash) const {
    // With equal names the volume in the lowest slot is found.
    for (cTriggerVolumeProp* volume : mTriggerVolumes)
        if (volume != nullptr && volume->mNameHash == nameHash) return volume;
    return nullptr;
}

cTriggerVolumeProp* cEnvironmentManager::FindTriggerVolume(const char* name) const {
    if (name == nullptr) return nullptr;
    for (cTriggerVolumeProp* volume : mTriggerVolumes)
        if (volume != nullptr && std::strcmp(volume->mName.GetText(), name) == 0) return volume;
    return nullptr;
}

const tWorldObjectEntry* cEnvironmentManager::GetEnvironmentVolume(int32_t index) const {
    // Covers the MAX_ENVIRONMENT_VOLUMES that a failed registration returns.
    if (index < 0 || index >= MAX_ENVIRONMENT_VOLUMES) return nullptr;
    const tWorldObjectEntry& entry = mVolumes.mEntries[index];
    return entry.mDefinition != nullptr ? &entry : nullptr;
}

const tWorldObjectEntry* cEnvironmentManager::FindEnvironmentVolume(const cAssetFactoryObject* definition) const {
    if (definition == nullptr) return nullptr;
    for (const tWorldObjectEntry& entry : mVolumes.mEntries)
        if (entry.mDefinition == definition) return &entry;
    return nullptr;
}

const tWorldObjectEntry* cEnvironmentManager::FindWorldLocator(uint32_t nameHash) const {
    return mWorldLocators.Find(nameHash);
}

const tWorldObjectEntry* cEnvironmentManager::FindNearestLocator(const COORD3& position, float& outDistanceSq,
                                                                  uint32_t key) const {
    const tWorldObjectEntry* nearest = nullptr;
    // The starting value is also the search limit, and it is a squared distance: a locator 300
    // units away (90000) can be found, one 320 units away (102400) cannot. With nothing found the
    // caller gets null and this value as the distance.
    float best = 99999.0f;
    for (const tWorldObjectEntry& entry : mWorldLocators.mEntries) {
        // A key of 0 accepts any name; another key narrows the search to locators with that name
        // hash.
        if (entry.mDefinition == nullptr || !entry.mRegistered || (key != 0 && entry.mNameHash != key)) continue;
        const float dx = entry.mPosition.x - position.x, dy = entry.mPosition.y - position.y,
                    dz = entry.mPosition.z - position.z;
        const float distanceSq = dx * dx + dy * dy + dz * dz;
        // Strictly nearer, so of two locators at the same distance the earlier entry wins.
        if (distanceSq < best) {
            best = distanceSq;
            nearest = &entry;
        }
    }
    outDistanceSq = best;
    return nearest;
}

// Turns the link hashes in the waypoint definitions into definition pointers. Only waypoints
// already registered take links, while a neighbour need only be in the given list. A hash that
// matches nothing in the list leaves its slot as it was.
void cEnvironmentManager::LinkWaypoints(cWaypoint* const* definitions, int32_t count) {
    if (definitions == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const cWaypoint* waypoint = definitions[i];
        if (waypoint == nullptr || !waypoint->mHasConnections) continue;
        tWorldObjectEntry* entry = nullptr;
        // Compared by pointer, not by name; the loop runs on, so the last matching entry is used.
        for (tWorldObjectEntry& candidate : mWaypoints.mEntries)
            if (candidate.mDefinition == waypoint) entry = &candidate;
        if (entry == nullptr) continue;
        // Bounded by both arrays, the entry's neighbours and the definition's links, whichever is
        // shorter.
        for (int32_t slot = 0; slot < tWorldObjectEntry::NUM_NEIGHBOURS && slot < cWaypoint::NUM_CONNECTIONS; ++slot) {
            for (int32_t j = 0; j < count; ++j)
                if (definitions[j] != nullptr && definitions[j]->GetNameHash() == waypoint->mLinks[slot])
                    entry->mNeighbours[slot] = definitions[j];
        }
    }
}

void cEnvironmentManager::LinkSpawnedWaypoints(void* const* waypoints, int32_t count) {
    // Stored before the checks, so it is the count as passed in, including null objects and those
    // without a definition.
    mLinkedWaypointCount = count;
    if (waypoints == nullptr || count <= 0) return;
    // The definitions the spawned objects came from, in the spawned order; the list is bounded by
    // the registry, since only registered waypoints take links.
    cWaypoint* definitions[MAX_WAYPOINTS];
    // Counts the definitions kept, which closes gaps: three spawned objects with a null in the
    // middle give a list of two. It also stops the loop before the array would overflow.
    int32_t found = 0;
    for (int32_t i = 0; i < count && found < MAX_WAYPOINTS; ++i) {
        // The cast is unchecked, so the caller must pass pointers that really are cLevelWaypoint
        // objects.
        const cLevelWaypoint* spawned = static_cast<const cLevelWaypoint*>(waypoints[i]);
        if (spawned != nullptr && spawned->mWaypoint != nullptr) definitions[found++] = spawned->mWaypoint;
    }
    LinkWaypoints(definitions, found);
}

const cAssetFactoryObject* cEnvironmentManager::GetWaypointNeighbour(const cAssetFactoryObject* waypoint,
                                                                     int32_t slot) const {
    // The slot is checked here because it indexes the neighbour array directly.
    if (waypoint == nullptr || slot < 0 || slot >= tWorldObjectEntry::NUM_NEIGHBOURS) return nullptr;
    for (const tWorldObjectEntry& entry : mWaypoints.mEntries)
        if (entry.mDefinition == waypoint) return entry.mNeighbours[slot];
    return nullptr;
}

namespace {

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

}  // namespace

// Writes a line of text for each volume and runs one checksum through them. Slot, name, state,
// position and action settings all enter it, so two tables that differ in any of these as printed
// will normally give different sums.
void cEnvironmentManager::GetTriggerVolumeReport(int32_t& outActive, int32_t& outTotal, uint32_t& outChecksum) const {
    outActive = 0;
    outTotal = 0;
    outChecksum = 0;
    for (int32_t index = 0; index < MAX_TRIGGER_VOLUMES; ++index) {
        const cTriggerVolumeProp* volume = mTriggerVolumes[index];
        if (volume == nullptr) continue;
        ++outTotal;
        if (volume->mActive) ++outActive;
        char line[256];
        // Positions are printed with two decimals, so 1.001 and 1.002 both read 1.00 and do not
        // change the checksum.
        int32_t length =
            std::snprintf(line, sizeof(line), "%d-%s A:%s H:%s (%3.2f, %3.2f, %3.2f) ", index, volume->mName.GetText(),
                          YesNo(volume->mActive), YesNo(volume->mHit), static_cast<double>(volume->mPosition.x),
                          static_cast<double>(volume->mPosition.y), static_cast<double>(volume->mPosition.z));
        // A formatting error leaves the volume out of the checksum, though it has already been
        // counted in the totals.
        if (length < 0) continue;
        // snprintf returns the length the text would have had, not what it wrote: 300 becomes 255
        // here, which keeps the append below and the checksum inside the buffer.
        if (length >= static_cast<int32_t>(sizeof(line))) length = sizeof(line) - 1;
        if (const tTriggerVolumeAction* action = volume->mAction) {
            const int32_t more = std::snprintf(
                line + length, sizeof(line) - length, "act=%d coop=%s line=%s look=%s int=%s", action->mAction,
                YesNo(action->mCoop), YesNo(action->mLine), YesNo(action->mLook), YesNo(action->mInteract));
            // The same limit after the append: 250 characters plus 40 more would be 290 and is
            // held at 255.
            if (more > 0) length = std::min<int32_t>(length + more, sizeof(line) - 1);
        }
        // The previous sum is the start of the next one, so the order of the slots matters as well
        // as their text. The terminating zero is not included.
        outChecksum = ComputeCrcBits(line, static_cast<size_t>(length), outChecksum, 0xEDB88320u);
    }
}

// ---- The bullet pool ----

void cEnvironmentManager::CreateBulletPool() {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    if (factory == nullptr) return;
    // Can be called again: bullets that exist are kept and reset, and only empty slots are filled.
    // A slot whose creation failed stays null, which is why the other bullet methods test for
    // null.
    for (cBullet*& bullet : mBullets) {
        if (bullet == nullptr) bullet = factory->Create<cBullet>();
        if (bullet != nullptr) bullet->Reset(&mBulletOwner, mDamageCollector);
    }
}

void cEnvironmentManager::FreeBulletPool() {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    for (cBullet*& bullet : mBullets) {
        // A factory already gone took its objects' memory with it.
        if (bullet != nullptr && factory != nullptr && factory->Owns(bullet)) factory->Free(bullet);
        // Cleared even without a factory, so a later CreateBulletPool fills the slot afresh.
        bullet = nullptr;
    }
}

// Hands out the first free bullet, or null when none is free or the pool was not created; callers
// must be ready for null. The reset passes the current owner and damage collector, also to a
// bullet that ResetBulletsAimedBy had reset with a null owner.
cBullet* cEnvironmentManager::AllocateBullet() {
    for (cBullet* bullet : mBullets) {
        if (bullet == nullptr || !bullet->IsFree()) continue;
        bullet->Reset(&mBulletOwner, mDamageCollector);
        return bullet;
    }
    return nullptr;
}

// The collector is emptied before the bullets move and flushed after the last one, so the damage
// of one step is gathered and then passed on together. Flushing inside the loop would split it up.
// Without a collector the bullets still fly.
void cEnvironmentManager::UpdateBullets(float seconds) {
    if (mDamageCollector != nullptr) {
        mDamageCollector->mScene = GetScene();
        mDamageCollector->Clear();
    }
    for (cBullet* bullet : mBullets)
        if (bullet != nullptr) bullet->Update(seconds);
    if (mDamageCollector != nullptr) mDamageCollector->Flush();
}

void cEnvironmentManager::ResetBullets() {
    cParticleEffectManager& particles = cParticleEffectManager::Instance();
    for (cBullet* bullet : mBullets) {
        if (bullet == nullptr) continue;
        // Effects are ended before the reset, the same order ResetBulletsAimedBy keeps, so a
        // reused bullet does not drag an old trail along.
        bullet->EndEffects(particles);
        bullet->Reset(&mBulletOwner, mDamageCollector);
    }
}

void cEnvironmentManager::DrawBullets() {
    cParticleEffectManager& particles = cParticleEffectManager::Instance();
    for (cBullet* bullet : mBullets)
        if (bullet != nullptr) bullet->DrawTrail(particles);
}

// Forgets an object as both target and shooter. Its address is only compared, never read through,
// so the type does not matter and the object may already be on its way out.
void cEnvironmentManager::ResetBulletsAimedBy(const void* object) {
    if (object == nullptr) return;
    for (cBullet* bullet : mBullets)
        if (bullet != nullptr && (bullet->mTarget == object || bullet->mShooter == object)) {
            // Its effects end too: a bullet handed out again must not move the old trail.
            bullet->EndEffects(cParticleEffectManager::Instance());
            bullet->Reset(nullptr);
        }
}

bool cEnvironmentManager::IsPropTargetedByBullet(const cDynamicProp* prop) const {
    if (prop == nullptr) return false;
    for (const cBullet* bullet : mBullets)
        if (bullet != nullptr && bullet->IsLive() && bullet->mTarget == prop) return true;
    return false;
}
