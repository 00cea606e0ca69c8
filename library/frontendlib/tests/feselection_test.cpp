// The selection: stepping with wrap and disabled indices, the disabled list's bounds, its keys, and the
// data sources a layout binds through the custom screens.
#include "library/frontendlib/common/widget/feselection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textnode.h"

namespace {

class cCounter : public cFESelectionOwner {
public:
    void OnSelectionChanged(cFESelection*) override { ++mChanges; }
    int32_t mChanges = 0;
};

void Key(cFESelection* selection, const char* key, const char* value) {
    EXPECT_TRUE(selection->SetValue(cTextKey(key), cTextSpan(value, static_cast<int32_t>(std::strlen(value))))) << key;
}

TEST(FESelection, StepsSkipDisabledIndicesAndWrapOnlyWithLoop) {
    struct tCase {
        int32_t mCount;
        bool mWrap;
        std::vector<int32_t> mDisabled;
        int32_t mStart;
        bool mUp;
        int32_t mSteps;
        int32_t mExpected;
    };
    const tCase cases[] = {
        {5, false, {}, 4, true, 1, 4},         // the end holds without Loop
        {5, true, {}, 4, true, 1, 0},          // and wraps to the first with it
        {5, false, {1, 2}, 0, true, 1, 3},     // disabled indices are stepped over
        {5, true, {}, 0, false, 1, 4},         // down past the first wraps to the last
        {5, true, {0, 1, 2, 3, 4}, 2, true, 1, 2},  // a full round with nothing enabled keeps the index
        {5, true, {1, 2, 3, 4}, 0, true, 3, 0},     // nothing else to go to
        {5, false, {}, 1, true, 2, 3},
        {5, false, {}, 1, true, 2000000000, 4},  // a huge count of steps stops at the end
    };
    for (const tCase& c : cases) {
        cCounter owner;
        cFESelection selection(&owner);
        selection.SetCount(c.mCount);
        if (c.mWrap) Key(&selection, "Loop", "TRUE");
        selection.SetIndex(c.mStart, true);
        for (int32_t index : c.mDisabled) selection.DisableIndex(index);
        owner.mChanges = 0;
        selection.Step(c.mUp, c.mSteps);
        EXPECT_EQ(selection.GetIndex(), c.mExpected) << c.mCount << " from " << c.mStart;
        EXPECT_EQ(owner.mChanges, c.mExpected != c.mStart ? 1 : 0) << c.mStart;
    }
}

TEST(FESelection, TheDisabledListStaysAscendingAndHoldsForty) {
    cFESelection selection;
    selection.SetCount(100);
    for (int32_t index : {9, 3, 7, 3, -1}) selection.DisableIndex(index);
    for (int32_t index = 0; index < 10; ++index)
        EXPECT_EQ(selection.IsDisabled(index), index == 3 || index == 7 || index == 9) << index;
    selection.EnableIndex(7);
    EXPECT_FALSE(selection.IsDisabled(7));
    EXPECT_TRUE(selection.IsDisabled(9));
    for (int32_t index = 50; index < 100; ++index) selection.DisableIndex(index);
    // Two were there: 38 more fit, the rest are refused.
    EXPECT_TRUE(selection.IsDisabled(87));
    EXPECT_FALSE(selection.IsDisabled(88));
    // A disabled index given moves on to the next enabled one.
    selection.SetIndex(3, false);
    EXPECT_EQ(selection.GetIndex(), 4);
}

TEST(FESelection, KeysAndClampKeepTheIndexInRange) {
    cCounter owner;
    cFESelection selection(&owner);
    Key(&selection, "Size", "6");
    Key(&selection, "Init", "9");
    Key(&selection, "ZeroVal", "2");
    Key(&selection, "Loop", "tru");
    EXPECT_FALSE(selection.SetValue(cTextKey("File"), cTextSpan("x", 1)));
    EXPECT_EQ(selection.GetCount(), 6);
    EXPECT_EQ(selection.GetZeroValue(), 2);
    EXPECT_FALSE(selection.GetWrap());
    selection.Clamp();
    EXPECT_EQ(selection.GetIndex(), 5);
    EXPECT_EQ(owner.mChanges, 1);
    Key(&selection, "Size", "-4");
    EXPECT_EQ(selection.GetCount(), 0);
}

// A source of five values from 2 on, its value at 0 the entered parameter plus one.
class cFiveSource : public cFEDataSource {
public:
    int32_t GetCount() const override { return 5; }
    int32_t GetMinimum() const override { return 2; }
    tFEDataValue GetValue(int32_t index, int32_t param) const override {
        tFEDataValue value;
        value.mInteger = index == 0 ? param + 1 : index * 10;
        return value;
    }
};

class cSourceScreen : public cFECustomScreen {
public:
    void* CreateDataProvider(uint32_t scope, uint32_t name, int32_t) override {
        if (scope != HashName("menu") || name != HashName("five")) return nullptr;
        return static_cast<cFEDataSource*>(&mSource);
    }
    cFiveSource mSource;
};

TEST(FESelection, ADataSourceBoundByNameGivesTheRangeAndTheValue) {
    const char* text = "cFEScreen s { cFEWidget w { } }";
    cFEWidget* root = LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), "sel.txt", 0, MEM_TEMP);
    ASSERT_NE(root, nullptr);
    auto* screen = static_cast<cFEScreen*>(root);
    auto* custom = new cSourceScreen;
    screen->SetCustomScreen(custom, 0);
    screen->mValue = 2;
    cCounter owner;
    cFESelection selection(&owner);
    Key(&selection, "Data", "menu:five");
    selection.Bind(screen->FindChild(HashName("w")), screen);
    ASSERT_EQ(selection.GetDataSource(), &custom->mSource);
    EXPECT_EQ(selection.GetCount(), 5);
    EXPECT_EQ(selection.GetMinimum(), 2);
    selection.OnDataChanged();
    EXPECT_EQ(selection.GetIndex(), 3);  // the value at 0 with the entered value 2
    EXPECT_EQ(selection.GetSourceValue(4).mInteger, 40);
    cFESelection unbound;
    Key(&unbound, "Data", "menu:none");
    unbound.Bind(screen, screen);
    EXPECT_EQ(unbound.GetDataSource(), nullptr);
    EXPECT_EQ(unbound.GetSourceValue(4).mInteger, 4);
    delete root;
}

}  // namespace
