// The scene's proximity tracker.
#include "source/common/core/proximitytracker.h"

// Keeps short per-player lists of the nearest objects, sorted by squared distance. Begin empties a
// player's lists and sets the position Offer measures from, so it must come before that frame's
// offers. The getters then read by index until the next Begin or Clear. Object pointers are
// borrowed, not kept alive here.
void cProximityTracker::Begin(int32_t player, const COORD3& position) {
    if (!Valid(player, 0)) return;
    tPlayerLists& lists = mPlayers[player];
    lists = tPlayerLists();
    lists.mPosition = position;
}

void cProximityTracker::Clear() {
    for (tPlayerLists& lists : mPlayers) lists = tPlayerLists();
}

// An insertion into the short sorted list: nearest first, the farthest falls off a full list.
void cProximityTracker::Offer(int32_t player, int32_t list, void* object, const COORD3& position, uint64_t key) {
    if (!Valid(player, list) || object == nullptr) return;
    tPlayerLists& lists = mPlayers[player];
    const COORD3 d = position - lists.mPosition;
    const float distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
    // Written as a negated test so that a NaN distance is refused too.
    if (!(distanceSq <= RANGE * RANGE)) return;
    tEntry* entries = lists.mEntries[list];
    int32_t& count = lists.mCounts[list];
    int32_t at = count;
    while (at > 0 && entries[at - 1].mDistanceSq > distanceSq) --at;
    if (at >= LIST_LENGTH) return;
    // On a full list, an object that belongs at 3 shifts entries 3 to 7 into 4 to 8, overwriting
    // the old entry 8. Equal distances keep the earlier offer ahead.
    const int32_t last = count < LIST_LENGTH ? count : LIST_LENGTH - 1;
    for (int32_t i = last; i > at; --i) entries[i] = entries[i - 1];
    entries[at] = {object, distanceSq, key};
    if (count < LIST_LENGTH) ++count;
}

int32_t cProximityTracker::GetCount(int32_t player, int32_t list) const {
    return Valid(player, list) ? mPlayers[player].mCounts[list] : 0;
}

void* cProximityTracker::GetEntry(int32_t player, int32_t list, int32_t index) const {
    if (!Valid(player, list) || index < 0 || index >= mPlayers[player].mCounts[list]) return nullptr;
    return mPlayers[player].mEntries[list][index].mObject;
}

uint64_t cProximityTracker::GetKey(int32_t player, int32_t list, int32_t index) const {
    if (!Valid(player, list) || index < 0 || index >= mPlayers[player].mCounts[list]) return 0;
    return mPlayers[player].mEntries[list][index].mKey;
}
