// The zombie attraction list: one entry per object, at most 49, taken off in order.
#include <gtest/gtest.h>

#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

namespace {

TEST(ZombieAttractionList, KeepsOneEntryPerObjectUpToItsCapacityAndReleasesInOrder) {
    cZombieAttractionList list;
    int objects[cZombieAttractionList::MAX_ENTRIES + 1] = {};
    EXPECT_FALSE(list.AddActor(nullptr, 1.0f, 1, true));
    for (int i = 0; i < cZombieAttractionList::MAX_ENTRIES; ++i)
        EXPECT_TRUE(list.AddActor(&objects[i], static_cast<float>(i), i, false));
    EXPECT_FALSE(list.AddActor(&objects[cZombieAttractionList::MAX_ENTRIES], 1.0f, 1, true)) << "full";
    // An object already listed takes the new values in its own place.
    EXPECT_TRUE(list.AddActor(&objects[3], 144.0f, 100, true));
    EXPECT_EQ(list.GetCount(), cZombieAttractionList::MAX_ENTRIES);
    EXPECT_EQ(list.GetEntry(3)->mObject, &objects[3]);
    EXPECT_FLOAT_EQ(list.GetEntry(3)->mRadiusSq, 144.0f);
    EXPECT_EQ(list.GetEntry(3)->mPriority, 100);
    EXPECT_TRUE(list.GetEntry(3)->mFlag);
    EXPECT_TRUE(list.ReleaseTrackedProp(&objects[1]));
    EXPECT_FALSE(list.ReleaseTrackedProp(&objects[1]));
    EXPECT_EQ(list.GetCount(), cZombieAttractionList::MAX_ENTRIES - 1);
    EXPECT_EQ(list.GetEntry(1)->mObject, &objects[2]);
    EXPECT_EQ(list.Find(&objects[1]), nullptr);
    EXPECT_TRUE(list.AddActor(&objects[cZombieAttractionList::MAX_ENTRIES], 1.0f, 1, true)) << "room again";
}

}  // namespace
