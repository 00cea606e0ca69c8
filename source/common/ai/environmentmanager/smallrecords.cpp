// Small lookups and rules of the environment manager's users.
#include "source/common/ai/environmentmanager/smallrecords.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propslifehandler.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/scenecomponents.h"
#include "source/common/online/onlinesession.h"

namespace {

// Both reach bits are tested against tPropTransform::mFlag2; GetInteractionRadiusSquared turns
// their combinations into distances.
constexpr uint32_t FLAG2_NEAR_REACH = 0x100;
constexpr uint32_t FLAG2_KEY_REACH = 0x200;
constexpr float RADIANS_TO_DEGREES = 57.29577951f;
constexpr const char* HYPHEN_PATH = ".big/";
constexpr const char* SOUND_SUFFIX = ".sfx";
constexpr const char* MAIN_BANK = "fx_main";
// The node groups of the use kinds, in kind order.
constexpr int32_t DOOR_USE_GROUPS[] = {2, 4, 2, 1, 1, 1, 1, 1, 3, 10, 2, 1};
// Taken from the table's size, so adding a kind to DOOR_USE_GROUPS also widens the range
// GetDoorUseNode accepts.
constexpr int32_t NUM_DOOR_USE_KINDS = static_cast<int32_t>(sizeof(DOOR_USE_GROUPS) / sizeof(DOOR_USE_GROUPS[0]));

constexpr int32_t SumOfGroups() {
    int32_t sum = 0;
    for (int32_t size : DOOR_USE_GROUPS) sum += size;
    return sum;
}
// The groups add up to 2+4+2+1+1+1+1+1+3+10+2+1 = 29. A changed group size without a matching node
// count stops the build, which keeps every result of GetDoorUseNode within 0..28.
static_assert(SumOfGroups() == NUM_DOOR_USE_NODES);

}  // namespace

void CopyPackedTransform(const COORD3& position, const QUAT& rotation, const COORD3& first, const COORD3& second,
                         tPackedTransform& out) {
    // Readers of the packed form depend on this order: position at 0..2, rotation at 3..6 with w
    // last, the first point at 7..9 and the second at 10..12.
    const float values[13] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w,
                              first.x,    first.y,    first.z,    second.x,   second.y,   second.z};
    for (int32_t i = 0; i < 13; ++i) out.mValues[i] = values[i];
}

int32_t FindHashSlot(const uint32_t* table, int32_t size, uint32_t key, uint32_t emptyKey) {
    if (table == nullptr || size <= 0) return -1;
    // The modulo is taken unsigned, so a key with its top bit set still gives an index inside the
    // table. With size 5, key 12 starts at 2 and then visits 3, 4, 0 and 1.
    int32_t index = static_cast<int32_t>(key % static_cast<uint32_t>(size));
    // A full table without the key has no empty entry to stop at: one lap is the whole search.
    for (int32_t step = 0; step < size; ++step) {
        if (table[index] == key) return index;
        // An empty entry ends the search, so setting an entry in the middle of a run back to
        // emptyKey would hide the keys that were placed beyond it.
        if (table[index] == emptyKey) return -1;
        index = index + 1 < size ? index + 1 : 0;
    }
    return -1;
}

// Routes are tried in array order and the first match wins. A match needs toKey after fromKey in
// the stored order; reversed changes only the order of the output. A null out just returns the
// length, otherwise out needs room for up to MAX_KEYS keys.
int32_t FindRoute(const tKeyRoute* routes, int32_t count, uint32_t fromKey, uint32_t toKey, uint32_t* out,
                  bool reversed) {
    for (int32_t r = 0; routes != nullptr && r < count; ++r) {
        const tKeyRoute& route = routes[r];
        // A stored count above MAX_KEYS is cut to the array's size, so the scans below stay inside
        // mKeys.
        const int32_t keys = route.mCount < tKeyRoute::MAX_KEYS ? route.mCount : tKeyRoute::MAX_KEYS;
        for (int32_t from = 0; from < keys; ++from) {
            if (route.mKeys[from] != fromKey) continue;
            // The scan begins one past fromKey, so asking for a route from a key to itself
            // succeeds only if the route stores that key twice.
            for (int32_t to = from + 1; to < keys; ++to) {
                if (route.mKeys[to] != toKey) continue;
                // Both ends count. With keys A B C D, B to D gives from 1, to 3 and length 3: B C
                // D is written, or D C B when reversed.
                const int32_t length = to - from + 1;
                for (int32_t i = 0; out != nullptr && i < length; ++i)
                    out[i] = route.mKeys[reversed ? to - i : from + i];
                return length;
            }
        }
    }
    return 0;
}

// The results are squares of the distances 8, 7, 5.5 and 4, to be compared with a squared
// distance. The far argument matters only when 0x100 is set without 0x200: 49 if far, 16 if not.
float GetInteractionRadiusSquared(const tPropTransform& transform, bool far) {
    const bool nearReach = (transform.mFlag2 & FLAG2_NEAR_REACH) != 0;
    const bool keyReach = (transform.mFlag2 & FLAG2_KEY_REACH) != 0;
    if (nearReach && keyReach) return 64.0f;
    if (nearReach && far) return 49.0f;
    if (keyReach && !nearReach) return 30.25f;
    return 16.0f;
}

float AngleToTarget(const COORD3& position, float heading, const COORD3& target) {
    // With x as the first argument of atan2, heading 0 looks along +z and a quarter turn looks
    // along +x. Height is ignored. A target right at the position gives direction 0, so the result
    // is then the heading's own angle.
    const float toTarget = std::atan2(target.x - position.x, target.z - position.z);
    float difference = std::fabs(toTarget - heading) * RADIANS_TO_DEGREES;
    // Headings may have wound past a full turn, so whole turns are removed before folding. A
    // direction of -3.0 and a heading of 3.0 radians differ by about 343.8 degrees, which folds to
    // about 16.2.
    difference = std::fmod(difference, 360.0f);
    return difference > 180.0f ? 360.0f - difference : difference;
}

namespace {

// Pinned entries go to the front; the others before the first unpinned entry of a greater value.
// Every entry from the place on moves back by one; when the list is full the last falls off, and an
// entry whose place lies beyond the list is dropped.
template <int32_t MAX>
void InsertTargetEntry(tTargetList<MAX>& list, const typename tTargetList<MAX>::tEntry& entry) {
    auto& entries = list.mEntries;
    int32_t& count = list.mCount;
    // A pinned entry keeps place 0, so the newest pinned one stands ahead of the older ones.
    int32_t place = 0;
    if (!entry.mPinned) {
        place = count;
        for (int32_t i = 0; i < count; ++i) {
            // Pinned entries are passed over whatever their value, and the strict comparison puts
            // an entry behind earlier ones of equal value.
            if (!entries[i].mPinned && entries[i].mValue > entry.mValue) {
                place = i;
                break;
            }
        }
        if (place >= MAX) return;
    }
    // The last slot written is the first free one, or the final slot of a full list, whose entry
    // is then overwritten even if it is pinned. Inserting 5 into 1, 4, 9 gives place 2 and last 3:
    // 9 moves to slot 3 and 5 takes slot 2.
    const int32_t last = count < MAX ? count : MAX - 1;
    // Runs from the back so that each entry is copied before its slot is overwritten.
    for (int32_t i = last; i > place; --i) entries[i] = entries[i - 1];
    entries[place] = entry;
    if (count < MAX) ++count;
}

}  // namespace

void InsertNearTarget(tNearTargetList& list, cDynamicProp* prop, const COORD3& position, const COORD3& playerPosition) {
    if (prop == nullptr) return;
    tNearTargetList::tEntry entry;
    entry.mProp = prop;
    if (IsKeyItem(prop->mItemDef)) {
        entry.mPinned = true;
    } else {
        // Props that hang on an actor are left out, but a key item is pinned before this test and
        // gets in even while carried.
        if (prop->GetParentAsActor() != nullptr) return;
        entry.mValue = (position - playerPosition).LengthSquared();
    }
    InsertTargetEntry(list, entry);
}

// A lower score ranks higher, as the shared insert sorts ascending. Unlike InsertNearTarget, this
// does not look at the prop's parent.
void InsertScoredTarget(tScoredTargetList& list, cDynamicProp* prop, float score) {
    if (prop == nullptr) return;
    tScoredTargetList::tEntry entry;
    entry.mProp = prop;
    entry.mValue = score;
    entry.mPinned = IsKeyItem(prop->mItemDef);
    InsertTargetEntry(list, entry);
}

bool BuildSoundEffectPath(const char* name, char* out, int32_t outSize, const char** bank) {
    if (name == nullptr || out == nullptr || outSize <= 0) return false;
    // Cleared before the copy starts, so a name that does not fit leaves no bank behind, and a
    // hyphenated name keeps null because its bank is part of the path.
    if (bank != nullptr) *bank = nullptr;
    const bool hyphenated = std::strchr(name, '-') != nullptr;
    const size_t pieceLength = std::strlen(HYPHEN_PATH);
    int32_t length = 0;
    auto append = [&](const char* text, size_t count) {
        // One character is held back for the terminator. Since length never passes outSize - 1,
        // the subtraction cannot go negative before the cast.
        if (static_cast<size_t>(outSize - 1 - length) < count) return false;
        std::memcpy(out + length, text, count);
        length += static_cast<int32_t>(count);
        return true;
    };
    for (const char* c = name; *c != '\0'; ++c) {
        // "amb-wind" becomes "amb.big/wind.sfx": 16 characters, so outSize must be at least 17.
        const bool fits = hyphenated && *c == '-' ? append(HYPHEN_PATH, pieceLength) : append(c, 1);
        if (!fits) {
            dbLog("PlayNamedSoundEffect: \"%s\" does not fit %d characters\n", name, outSize - 1);
            // The buffer is emptied so that a caller ignoring the result does not see half a path.
            out[0] = '\0';
            return false;
        }
    }
    if (hyphenated && !append(SOUND_SUFFIX, std::strlen(SOUND_SUFFIX))) {
        dbLog("PlayNamedSoundEffect: \"%s\" does not fit %d characters\n", name, outSize - 1);
        out[0] = '\0';
        return false;
    }
    out[length] = '\0';
    if (bank != nullptr && !hyphenated) *bank = MAIN_BANK;
    return true;
}

int32_t GetDoorUseNode(int32_t kind, int32_t random) {
    if (kind < 0 || kind >= NUM_DOOR_USE_KINDS) return -1;
    int32_t first = 0;
    // The group's first node is the sum of the groups before it. Kind 9 starts at 16 and has 10
    // nodes, so random 23 picks 16 + 3 = 19.
    for (int32_t k = 0; k < kind; ++k) first += DOOR_USE_GROUPS[k];
    const int32_t size = DOOR_USE_GROUPS[kind];
    // A negative random value picks the group's first node; its remainder could be negative and
    // land in an earlier kind's group.
    const int32_t within = random >= 0 ? random % size : 0;
    return first + within;
}

// Never answers 0: equal values give -1, which puts the left entry first.
int32_t CompareAscending(const tSortEntry& left, const tSortEntry& right) {
    return left.mValue > right.mValue ? 1 : -1;
}

// Differs from CompareAscending only for equal values, where it answers 1.
int32_t CompareAscendingStable(const tSortEntry& left, const tSortEntry& right) {
    return right.mValue > left.mValue ? -1 : 1;
}

cGameActor* cTargetQueries::GetHolder(const cDynamicProp& prop) { return prop.GetParentAsActor(); }

bool IsTargetCandidate(const cDynamicProp* prop, const tPropTransform& transform, cTargetQueries& queries) {
    if (prop == nullptr) return false;
    // Hashed once, on the first call, and kept for later tests.
    static const uint32_t QUEEN_BEE_JAR = HashName("QueenBeeJar");
    const bool queenBeeJar = prop->mItemDef != nullptr && prop->mItemDef->GetNameHash() == QUEEN_BEE_JAR;
    constexpr uint32_t PLACED = 0x80000u, HIDDEN = 0x100000u, NOT_A_TARGET = 0x200000u;
    // The jar is excused only from the placed and hidden tests; all the later ones apply to it
    // too.
    if (!queenBeeJar && ((transform.mFlag2 & PLACED) == 0 || (transform.mFlag2 & HIDDEN) != 0)) return false;
    if ((transform.mFlag2 & NOT_A_TARGET) != 0 || !queries.IsUsable(*prop) || queries.IsItemLocked(*prop)) return false;
    if (prop->mLifeState == cPropsLifeHandler::LIFE_DYING) return false;
    int32_t occupied = 0, seats = 0;
    // For a vehicle the seats alone decide and its holder is not asked: 3 of 4 taken is a target,
    // 4 of 4 is not.
    if (queries.GetVehicleSeats(*prop, occupied, seats)) return occupied < seats;
    return queries.GetHolder(*prop) == nullptr;
}

void cLevelTransitionServices::ReinitialiseManagers(cScene& scene) {
    if (cAIManager* ai = scene.GetAIManager()) ai->Init();
}

cGameActor* cLevelTransitionServices::GetPlayerActor(cScene& scene, int32_t player) { return scene.GetPlayer(player); }

void cLevelTransitionServices::HoldStill(cGameActor* actor) {
    // Standing where it is: the idle goal holds the actor until the level starts.
    if (cActorComponents* goals = GetActorComponents(actor)) goals->RequestGoalIdle({}, __FILE__, __LINE__);
}

bool cLevelTransitionServices::IsConnectedCoopClient() { return !IsHostOrOffline() && GetConnectedMesh() != nullptr; }

// Completes before returning, so the caller must have put the trigger into its waiting state
// already.
void cLevelTransitionServices::StartNetworkWait(cLevelStartTrigger& trigger) { trigger.OnNetworkWaitComplete(1); }

void PrepareLevelTransition(cScene& scene, cLevelStartTrigger& trigger, cLevelTransitionServices& services) {
    services.ReinitialiseManagers(scene);
    for (int32_t player = 0; player < 4; ++player)
        if (cGameActor* actor = services.GetPlayerActor(scene, player)) services.HoldStill(actor);
    if (services.IsConnectedCoopClient()) {
        // The state changes before the wait starts, because the default wait reports completion
        // from inside StartNetworkWait. Changing it afterwards would put the trigger back to
        // waiting once its completion had already come.
        trigger.ChangeState(cLevelStartTrigger::STATE_WAITING_FOR_NETWORK);
        services.StartNetworkWait(trigger);
    } else {
        trigger.ChangeState(cLevelStartTrigger::STATE_START_LEVEL);
    }
}
