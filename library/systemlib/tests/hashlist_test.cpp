// The lazily sorted hash list: signed order, sortedness across the operations, growth and its warning.
#include "library/systemlib/common/hashlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"

namespace {

int32_t Key(uint32_t value) { return static_cast<int32_t>(value); }

void* Value(intptr_t value) { return reinterpret_cast<void*>(value); }

std::vector<int32_t> Keys(cHashList& list) {
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < list.GetCount(); ++i) keys.push_back(list.GetItem(i)->mKey);
    return keys;
}

TEST(HashList, EmptyListFindsNothingAtIndexZero) {
    cHashList list(8, MAP_MISC, "test", 0, MEM_PERM);
    int32_t index = 99;
    EXPECT_FALSE(list.Find(5, &index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.FindItem(5), nullptr);

    cHashList none;
    EXPECT_EQ(none.GetItem(0), nullptr);
    EXPECT_FALSE(none.Find(1, &index));
}

TEST(HashList, SortsSignedAndFindsBothExtremes) {
    cHashList list(8, MAP_MISC, "test", 0, MEM_PERM);
    list.Add(Key(0x7FFFFFFF), Value(1));
    list.Add(Key(0x80000000u), Value(2));
    list.Add(0, Value(3));
    EXPECT_TRUE(list.IsUnsorted());
    int32_t index = -1;
    EXPECT_TRUE(list.Find(Key(0x7FFFFFFF), &index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.IsUnsorted());
    EXPECT_TRUE(list.Find(Key(0x80000000u), &index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.FindItem(0)->mValue, Value(3));
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{Key(0x80000000u), 0, 0x7FFFFFFF}));
}

TEST(HashList, InsertKeepsASortedListSorted) {
    cHashList list(8, MAP_MISC, "test", 0, MEM_PERM);
    for (int32_t key : {10, -5, 30}) list.Insert(key, nullptr);
    EXPECT_FALSE(list.IsUnsorted());
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{-5, 10, 30}));
    list.Insert(10, Value(7), 99);
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{-5, 10, 10, 30}));
    EXPECT_TRUE(list.HasDuplicates());
    list.Add(1, nullptr);
    EXPECT_TRUE(list.IsUnsorted());
    list.Insert(0, nullptr);  // an unsorted list appends
    EXPECT_EQ(list.GetItem(5)->mKey, 0);
}

TEST(HashList, RemovalKeepsOrderOnlyWhenSorted) {
    cHashList list(8, MAP_MISC, "test", 0, MEM_PERM);
    for (int32_t key : {4, 1, 3, 2}) list.Add(key, nullptr);
    list.RemoveAt(0);  // unsorted: the last entry (2) fills the gap
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_TRUE(list.Find(1));
    list.RemoveAt(0);  // sorted: the rest shifts down
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{2, 3}));
    EXPECT_FALSE(list.IsUnsorted());

    list.Add(9, nullptr);
    list.Add(9, nullptr);
    EXPECT_EQ(list.Remove(9), 1);  // unsorted: one, by moving the last
    EXPECT_TRUE(list.IsUnsorted());
    list.Add(9, nullptr);
    list.Find(2);
    EXPECT_EQ(list.Remove(9), 2);  // sorted: every entry with the key
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(list.RemoveKey(2));
    EXPECT_FALSE(list.RemoveKey(2));
    EXPECT_EQ(Keys(list), (std::vector<int32_t>{3}));
}

TEST(HashList, GetItemOutsideTheRangeGivesEntryZero) {
    cHashList list(4, MAP_MISC, "test", 0, MEM_PERM);
    list.Add(5, Value(1));
    list.Add(6, Value(2));
    EXPECT_EQ(list.GetItem(-1), list.GetItem(0));
    EXPECT_EQ(list.GetItem(2), list.GetItem(0));
    list.Clear();
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(HashList, GrowsByTwoThousandFortyEightWithOneWarning) {
    cHashList list(2048, MAP_MISC, "test", 0, MEM_PERM);
    for (int32_t i = 0; i < 2048; ++i) list.Add(i * 7, Value(i));
    testsupport::cFinalSwitch final(0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(list.Add(-1, Value(-1)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "#WARNING: We caught an array overflow in cHashList. Trying to recover.\n");
    EXPECT_EQ(list.GetCapacity(), 4096);
    EXPECT_EQ(list.GetCount(), 2049);
    for (int32_t i = 0; i < 2048; ++i) ASSERT_EQ(list.FindItem(i * 7)->mValue, Value(i));
    EXPECT_EQ(list.FindItem(-1)->mValue, Value(-1));
}

TEST(HashList, ListWithoutABlockGrowsOnFirstAdd) {
    cHashList list;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(list.Add(1, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(list.GetCapacity(), 2048);
    EXPECT_TRUE(list.Find(1));
}

}  // namespace

namespace {

// Every present key is found at its sorted position and every absent one is not, for lists of
// every small size (the halving's edge cases) and one large one.
TEST(HashList, FindsEveryKeyAtItsSortedPosition) {
    for (int32_t count : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 1000}) {
        SCOPED_TRACE(count);
        cHashList list(count, MAP_MISC, "test", 0, MEM_PERM);
        for (int32_t i = count - 1; i >= 0; --i) list.Add(i * 2 - count, reinterpret_cast<void*>(intptr_t{i}));
        for (int32_t i = 0; i < count; ++i) {
            int32_t index = -1;
            ASSERT_TRUE(list.Find(i * 2 - count, &index));
            EXPECT_EQ(index, i);
            EXPECT_FALSE(list.Find(i * 2 - count + 1, &index));
            EXPECT_EQ(index, 0);
        }
        EXPECT_FALSE(list.Find(-count - 1));
        EXPECT_FALSE(list.Find(INT32_MIN));
        EXPECT_FALSE(list.Find(INT32_MAX));
    }
}

}  // namespace

namespace {

// Today's search, kept as the reference: halving over the whole sorted array.
bool ReferenceFind(cHashList& list, int32_t key, int32_t* index) {
    *index = 0;
    int32_t lo = 0, hi = list.GetCount() - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t midKey = list.GetItem(mid)->mKey;
        if (key < midKey) {
            hi = mid - 1;
        } else if (key > midKey) {
            lo = mid + 1;
        } else {
            *index = mid;
            return true;
        }
    }
    return false;
}

// A long seeded stream of appends, sorted inserts, removals and finds over keys drawn from a narrow
// range (many duplicates) and from the whole range, on lists that grow past the size where a search
// starts from the run table and shrink below it again: every find gives the reference's answer.
TEST(HashList, FindGivesTheHalvingAnswerThroughEveryChange) {
    uint32_t state = 1234567;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (bool narrow : {true, false}) {
        SCOPED_TRACE(narrow);
        cHashList list(64, MAP_MISC, "test", 0, MEM_PERM);
        auto drawKey = [&] { return narrow ? static_cast<int32_t>(next() % 301) - 150 : static_cast<int32_t>(next()); };
        for (int32_t step = 0; step < 30000; ++step) {
            const uint32_t choice = next() % 100;
            const int32_t target = step < 15000 ? 2000 : 100;  // grow, then shrink
            if (choice < 30 && list.GetCount() < target) {
                list.Add(drawKey(), nullptr);
            } else if (choice < 45 && list.GetCount() < target) {
                list.Insert(drawKey(), nullptr);
            } else if (choice < 60 && list.GetCount() > 0) {
                const int32_t key = list.GetItem(static_cast<int32_t>(next() % list.GetCount()))->mKey;
                if (next() & 1)
                    list.Remove(key);
                else
                    list.RemoveKey(key);
            } else if (choice < 65 && list.GetCount() > 0 && !list.IsUnsorted()) {
                list.RemoveAt(static_cast<int32_t>(next() % list.GetCount()));
            } else {
                // Half the keys looked up are present, half drawn afresh.
                int32_t key = drawKey();
                if ((next() & 1) && list.GetCount() > 0)
                    key = list.GetItem(static_cast<int32_t>(next() % list.GetCount()))->mKey;
                int32_t index = -1;
                const bool found = list.Find(key, &index);
                int32_t expected = -1;
                ASSERT_EQ(found, ReferenceFind(list, key, &expected)) << "step " << step;
                ASSERT_EQ(index, expected) << "step " << step;
                tHashEntry* item = list.FindItem(key);
                ASSERT_EQ(item, found ? list.GetItem(expected) : nullptr) << "step " << step;
            }
        }
    }
}

}  // namespace

namespace {

// A long list is put in order by the runs of its keys' top bits: whatever the keys (spread, crowded into
// one run, the signed extremes, repeated), the sorted list holds every entry once, in key order, with
// repeated keys in the order they were added, and keeps its capacity.
TEST(HashList, LongListSortsEveryEntryIntoKeyOrder) {
    struct tCase {
        const char* mName;
        int32_t (*mKey)(uint32_t draw, int32_t i);
    };
    const tCase cases[] = {
        {"spread", [](uint32_t draw, int32_t) { return static_cast<int32_t>(draw); }},
        {"one run", [](uint32_t draw, int32_t) { return static_cast<int32_t>(draw % 5000); }},
        {"extremes and repeats",
         [](uint32_t draw, int32_t i) {
             return i % 3 == 0 ? INT32_MIN : i % 3 == 1 ? INT32_MAX : static_cast<int32_t>(draw % 7) - 3;
         }},
    };
    for (const tCase& entry : cases) {
        SCOPED_TRACE(entry.mName);
        constexpr int32_t COUNT = 5000;
        cHashList list(COUNT + 100, MAP_MISC, "test", 0, MEM_PERM);
        uint32_t state = 99;
        for (int32_t i = 0; i < COUNT; ++i) {
            state = state * 1664525u + 1013904223u;
            list.Add(entry.mKey(state, i), nullptr, static_cast<uint32_t>(i));
        }
        list.Sort();
        ASSERT_EQ(list.GetCount(), COUNT);
        EXPECT_EQ(list.GetCapacity(), COUNT + 100);
        std::vector<bool> seen(COUNT, false);
        for (int32_t i = 0; i < COUNT; ++i) {
            const tHashEntry& item = *list.GetItem(i);
            ASSERT_LT(item.mUser, static_cast<uint32_t>(COUNT));
            EXPECT_FALSE(seen[item.mUser]);
            seen[item.mUser] = true;
            if (i == 0) continue;
            const tHashEntry& before = *list.GetItem(i - 1);
            ASSERT_LE(before.mKey, item.mKey) << i;
            if (before.mKey == item.mKey) {
                EXPECT_LT(before.mUser, item.mUser) << i;
            }
        }
    }
}

}  // namespace
