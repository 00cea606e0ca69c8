// The zone manager's timed entries stop for a body that goes, only while they run.
#include "source/common/ai/zonemanager/zonetimedentries.h"

#include <gtest/gtest.h>

namespace {

// Checks which entries StopEntriesFor ends for a body at a given time, and how a full list
// behaves. At time 3 only the entries spanning 1 to 5 and 0 to 3 stop, hence the count of 2.
TEST(ZoneTimedEntries, ABodyStopsOnlyItsRunningEntries) {
    cZoneTimedEntryList list;
    // Made-up addresses: the list may compare these pointers but not read through them.
    const auto* body = reinterpret_cast<const cPhysicsObject*>(0x10);
    const auto* other = reinterpret_cast<const cPhysicsObject*>(0x20);
    const int32_t running = list.Start(1.0f, 5.0f, body);
    const int32_t endsNow = list.Start(0.0f, 3.0f, body);
    const int32_t later = list.Start(4.0f, 9.0f, body);  // not started at 3
    const int32_t over = list.Start(0.0f, 2.0f, body);   // ended before 3
    const int32_t elsewhere = list.Start(0.0f, 9.0f, other);
    const int32_t stopped = list.Start(0.0f, 9.0f, body);
    list.Stop(stopped);
    EXPECT_EQ(list.StopEntriesFor(body, 3.0f), 2);
    EXPECT_FALSE(list.GetEntry(running).mActive);
    EXPECT_FALSE(list.GetEntry(endsNow).mActive);  // an end time of now still counts
    EXPECT_TRUE(list.GetEntry(later).mActive);
    EXPECT_TRUE(list.GetEntry(over).mActive);
    EXPECT_TRUE(list.GetEntry(elsewhere).mActive);
    EXPECT_EQ(list.StopEntriesFor(nullptr, 3.0f), 0);
    // Neither index names an entry, so both calls must return without harm.
    list.Stop(-1);
    list.Stop(cZoneTimedEntryList::MAX_ENTRIES);
}

TEST(ZoneTimedEntries, AFullListTakesNoMore) {
    cZoneTimedEntryList list;
    for (int32_t i = 0; i < cZoneTimedEntryList::MAX_ENTRIES; ++i) EXPECT_EQ(list.Start(0.0f, 1.0f, nullptr), i);
    EXPECT_EQ(list.Start(0.0f, 1.0f, nullptr), -1);
    // The freed slot is handed out again under its old index.
    list.Stop(7);
    EXPECT_EQ(list.Start(0.0f, 1.0f, nullptr), 7);
}

}  // namespace
