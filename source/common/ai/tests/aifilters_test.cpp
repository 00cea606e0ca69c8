// The filter objects: key lists, OR and NOT, and their answers without a sub-filter.
#include "source/common/ai/aifilters.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(AIFilters, KeyListOrAndNotCombine) {
    // The largest 32-bit value is listed as an ordinary key, so the list may not treat it as an
    // end mark.
    const uint32_t keys[] = {7, 42, 0xFFFFFFFFu};
    const cKeyListFilter list(keys, 3);
    const uint32_t others[] = {5};
    const cKeyListFilter other(others, 1);
    // A null list with a count of 4 has to match nothing rather than be read.
    const cKeyListFilter none(nullptr, 4);
    const cOrFilter either(&list, &other);
    // A missing side of the OR counts as no match, so the other side alone decides: 5 passes and 7
    // does not.
    const cOrFilter half(nullptr, &other);
    const cNotFilter notList(&list);
    const cNotFilter notAny(nullptr);
    struct tCase {
        uint32_t mKey;
        bool mList, mEither, mHalf, mNotList;
    };
    const tCase cases[] = {
        {7, true, true, false, false},
        {0xFFFFFFFFu, true, true, false, false},
        {5, false, true, true, true},
        {6, false, false, false, true},
    };
    // Each key goes through every filter, so one row shows how the combined answers follow from
    // the list's own.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mKey);
        EXPECT_EQ(list.Test(c.mKey, nullptr, 0, 0), c.mList);
        EXPECT_EQ(either.Test(c.mKey, nullptr, 0, 0), c.mEither);
        EXPECT_EQ(half.Test(c.mKey, nullptr, 0, 0), c.mHalf);
        EXPECT_EQ(notList.Test(c.mKey, nullptr, 0, 0), c.mNotList);
        EXPECT_TRUE(notAny.Test(c.mKey, nullptr, 0, 0));  // no sub-filter result to deny
        EXPECT_FALSE(none.Test(c.mKey, nullptr, 0, 0));
    }
}

}  // namespace
