// Tables and text lists on the null device: the scroll bar shown only when rows lie outside the window,
// "empty" without rows, the focus moving by rows over disabled rows and wrapping, the scroll actions at
// their ends, the cells filled by the kind of their values and cut to their buffers, the "DataCol" slots'
// bound, the rows' navigation links, and the text list's value text and its selection's edge cases.
#include "library/frontendlib/common/widget/fetable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// A column of values by row, or the row's own index doubled when it holds none; it records the rows
// it was asked for.
class cColumnSource : public cFEDataSource {
public:
    explicit cColumnSource(int32_t count = 0) : mCount(count) {}
    int32_t GetCount() const override { return mCount; }
    tFEDataValue GetValue(int32_t index, int32_t) const override {
        mAsked.push_back(index);
        if (index >= 0 && index < static_cast<int32_t>(mValues.size())) return mValues[static_cast<size_t>(index)];
        tFEDataValue value;
        value.mInteger = index * 2;
        return value;
    }
    int32_t mCount;
    std::vector<tFEDataValue> mValues;
    mutable std::vector<int32_t> mAsked;
};

tFEDataValue Integer(int32_t n, int32_t kind = tFEDataValue::INTEGER) {
    tFEDataValue value;
    value.mKind = kind;
    value.mInteger = n;
    return value;
}
tFEDataValue Fraction(float f) {
    tFEDataValue value;
    value.mKind = tFEDataValue::FRACTION;
    value.mFraction = f;
    return value;
}
tFEDataValue Text(const char* text) {
    tFEDataValue value;
    value.mKind = tFEDataValue::TEXT;
    value.mText = text;
    return value;
}

// The sources by name: "t:rows", "t:c0" ... "t:c3".
class cSources : public cFECustomScreen {
public:
    void* CreateDataProvider(uint32_t scope, uint32_t name, int32_t) override {
        if (scope != HashName("t")) return nullptr;
        if (name == HashName("rows")) return static_cast<cFEDataSource*>(&mRows);
        for (int32_t c = 0; c < 4; ++c)
            if (name == HashName(("c" + std::to_string(c)).c_str())) return static_cast<cFEDataSource*>(&mColumns[c]);
        return nullptr;
    }
    cColumnSource mRows;
    cColumnSource mColumns[4];
};

class FETableTest : public ::testing::Test {
protected:
    void TearDown() override {
        delete mScreen;
        cFEScreen::SetHooks({});
    }
    // A screen of the text, with the sources as its custom screen (which the screen owns) when given,
    // activated.
    void Load(const std::string& text, cFECustomScreen* sources = nullptr) {
        delete mScreen;
        cFEWidget* root = LoadLayoutText(text.c_str(), static_cast<int32_t>(text.size()), "table.txt", 0, MEM_TEMP);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetType(), FE_TYPE_SCREEN);
        mScreen = static_cast<cFEScreen*>(root);
        if (sources != nullptr) mScreen->SetCustomScreen(sources, 0);
        mScreen->Activate();
    }
    template <typename T = cFEWidget>
    T* Find(const char* name) {
        return static_cast<T*>(mScreen->FindChild(HashName(name)));
    }
    cFETable* Table() { return Find<cFETable>("Table"); }
    bool Action(const char* target) { return Table()->RunWidgetAction(HashName(target), 0, 0); }
    // A grid of n rows, each holding the cells.
    static std::string Grid(int32_t rows, const std::string& cells = "", const char* rowClass = "cFEWidget") {
        std::string grid = " cFEWidget grid { H = 1.0";
        for (int32_t r = 0; r < rows; ++r)
            grid += std::string(" ") + rowClass + " r" + std::to_string(r) + " { Y = " + std::to_string(0.1f * r) +
                    " H = 0.1 " + cells + " }";
        return grid + " }";
    }

    cFEScreen* mScreen = nullptr;
};

TEST_F(FETableTest, TheScrollBarShowsOnlyWhileRowsLieOutsideTheWindow) {
    struct tCase {
        int32_t mRows;
        int32_t mVisible;
        bool mBar;
        int32_t mSliderCount;
    };
    const tCase cases[] = {{8, 5, true, 4}, {8, 8, false, 1}, {5, 0, false, 1}, {3, 7, false, 1}};
    for (const tCase& c : cases) {
        Load("cFEScreen s { cFETable Table { VisibleRows = " + std::to_string(c.mVisible) + Grid(c.mRows) +
             " cFEWidget bar { cFEWidget scrollbar { } cFEMeter slider { Size = 9 } } } }");
        cFETable* table = Table();
        ASSERT_EQ(table->GetGridRowCount(), c.mRows);
        EXPECT_EQ(Find("scrollbar")->HasFlag(cFEWidget::VISIBLE), c.mBar) << c.mRows << " " << c.mVisible;
        ASSERT_EQ(table->GetSlider(), Find<cFEMeter>("slider"));
        EXPECT_EQ(table->GetSlider()->GetSelection().GetCount(), c.mSliderCount) << c.mRows << " " << c.mVisible;
        // Only the rows of the window show.
        for (int32_t r = 0; r < c.mRows; ++r)
            EXPECT_EQ(table->GetRow(r)->HasFlag(cFEWidget::VISIBLE), r < table->GetVisibleRows()) << r;
    }
}

TEST_F(FETableTest, EmptyShowsOnlyWithoutRowsAndRowsPastTheDataAreHiddenAndDisabled) {
    auto* sources = new cSources;
    sources->mRows.mCount = 0;
    Load("cFEScreen s { cFETable Table { DataRow = \"t:rows\" DataCol = \"t:c0\"" +
             Grid(3, "cFEWidget cell { cFEText integer { } }") + " cFEWidget empty { } } }",
         sources);
    EXPECT_TRUE(Find("empty")->HasFlag(cFEWidget::VISIBLE));
    sources->mRows.mCount = 2;
    // The screen's refresh reaches the table.
    mScreen->RefreshData(0);
    EXPECT_FALSE(Find("empty")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(Find("r1")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(Find("r2")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(Find("r2")->HasFlag(cFETableBase::ROW_DISABLED));
    // The row's value 2 gives the column's value 4 (twice its index), as "%d".
    EXPECT_STREQ(Find<cFEText>("integer")->GetText(), "0");
    EXPECT_STREQ(Table()->GetCellText(1, 0), "4");
}

// Eight rows of the grid, five in the window, the fourth inactive: moving down steps over it, scrolls
// one row at a time past the window's end, and from the last row wraps to the first and scrolls back.
TEST_F(FETableTest, NextRowStepsOverTheDisabledRowScrollsTheWindowAndWrapsToTheFirstEnabledRow) {
    std::string grid = Grid(8);
    grid.replace(grid.find(" r3 { "), 6, " r3 { Active = \"false\" ");
    grid.replace(grid.find(" r0 { "), 6, " r0 { Active = \"false\" ");
    Load("cFEScreen s { cFETable Table { VisibleRows = 5 onDown = \"WID:NextRow\" onUp = \"WID:PrevRow\"" + grid +
         " cFEMeter slider { } } }");
    cFETable* table = Table();
    EXPECT_EQ(table->GetCurrentRow(), 1);  // the first enabled row
    const float spacing = table->GetRowSpacing();
    const float y7 = Find("r7")->mY;
    const struct {
        int32_t mRow;
        int32_t mFirst;
    } steps[] = {{2, 0}, {4, 0}, {5, 1}, {6, 2}, {7, 3}, {1, 1}};
    for (const auto& step : steps) {
        ASSERT_TRUE(table->GetFocusable()->FireInput(cFEFocusable::ON_DOWN, 0));
        EXPECT_EQ(table->GetCurrentRow(), step.mRow);
        EXPECT_EQ(table->GetFirstRow(), step.mFirst) << step.mRow;
        EXPECT_EQ(table->GetSlider()->GetSelection().GetIndex(), step.mFirst);
        EXPECT_NEAR(Find("r7")->mY, y7 - static_cast<float>(step.mFirst) * spacing, 1e-5f);
        for (int32_t r = 0; r < 8; ++r)
            EXPECT_EQ(table->GetRow(r)->HasFlag(cFEWidget::VISIBLE), r >= step.mFirst && r < step.mFirst + 5) << r;
    }
    // And up from the first enabled row wraps to the last.
    ASSERT_TRUE(table->GetFocusable()->FireInput(cFEFocusable::ON_UP, 0));
    EXPECT_EQ(table->GetCurrentRow(), 7);
    EXPECT_EQ(table->GetFirstRow(), 3);
}

TEST_F(FETableTest, TheScrollActionsMoveTheWindowUntilItsEndsAndRefillTheCells) {
    auto* sources = new cSources;
    sources->mRows.mCount = 6;
    Load("cFEScreen s { cFETable Table { DataRow = \"t:rows\" DataCol = \"t:c0\" DataCol = \"t:c1\"" +
             Grid(3, "cFEWidget a { cFEText integer { } } cFEWidget b { cFEText integer { } }") +
             " cFEMeter slider { } cFEWidget scrollbar { } } }",
         sources);
    cFETable* table = Table();
    EXPECT_TRUE(Find("scrollbar")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(Action("ScrollUp"));
    for (int32_t first = 1; first <= 3; ++first) {
        ASSERT_TRUE(Action("ScrollDown")) << first;
        EXPECT_EQ(table->GetFirstRow(), first);
        EXPECT_EQ(table->GetSlider()->GetSelection().GetIndex(), first);
        // Row r of the window shows data row first + r: its value doubled, then doubled again.
        EXPECT_STREQ(table->GetCellText(0, 1), std::to_string(first * 4).c_str());
    }
    EXPECT_FALSE(Action("ScrollDown"));
    EXPECT_TRUE(Action("ScrollUp"));
    EXPECT_EQ(table->GetFirstRow(), 2);
    // Fewer rows: the window's first row comes back so that the last page stays full.
    sources->mRows.mCount = 4;
    table->RefreshData(0);
    EXPECT_EQ(table->GetFirstRow(), 1);
    EXPECT_FALSE(Action("ScrollLeft"));
    EXPECT_FALSE(Action("Sort"));
}

TEST_F(FETableTest, ACellsValueFillsOnlyTheChildOfItsKindAsThatChildShowsIt) {
    static const char LONG_TEXT[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";      // 40 characters
    static const char HALF_CHARACTER[] = "abcdefghijklmnopqrstuvwxyz0123\xC3\xA9x";  // é across the cut
    struct tCase {
        tFEDataValue mValue;
        const char* mChild;
        const char* mShown;
    };
    const tCase cases[] = {
        {Integer(-7), "integer", "-7"},
        {Integer(-1, cFETable::KIND_UNSIGNED), "integer", "4294967295"},
        {Fraction(0.5f), "float", "0.500000"},
        {Text("zombie"), "text", "zombie"},
        {Text(LONG_TEXT), "text", "abcdefghijklmnopqrstuvwxyz01234"},
        {Text(HALF_CHARACTER), "text", "abcdefghijklmnopqrstuvwxyz0123"},
    };
    for (const tCase& c : cases) {
        auto* sources = new cSources;
        sources->mColumns[0].mValues = {c.mValue};
        Load("cFEScreen s { cFETable Table { DataCol = \"t:c0\"" +
                 Grid(1, "cFEWidget cell { cFEText integer { } cFEText float { } cFEText text { } }") + " } }",
             sources);
        for (const char* child : {"integer", "float", "text"}) {
            const std::string shown = Find<cFEText>(child)->GetText();
            EXPECT_EQ(shown, std::strcmp(child, c.mChild) == 0 ? c.mShown : "") << child << " " << c.mShown;
        }
        EXPECT_LE(std::strlen(Table()->GetCellText(0, 0)), 31u);
    }
}

// A cell child's layout text is its format when it holds a conversion of the child's kind; the format
// takes only the value of that kind.
TEST_F(FETableTest, ACellChildsLayoutTextOfItsKindFormatsTheValue) {
    festringtesting::cFileSystemScope files;
    ASSERT_TRUE(files.IsReady());
    const tFEStringEntry strings[] = {{601, "%d left"}, {602, "%.1f km"}, {603, "<%s>"}};
    ASSERT_TRUE(festringtesting::SetTable(strings, 3));
    struct tCase {
        tFEDataValue mValue;
        const char* mChild;
        const char* mText;
        const char* mShown;
    };
    const tCase cases[] = {
        {Integer(5), "integer", "601", "5 left"},
        {Integer(7, cFETable::KIND_UNSIGNED), "integer", "601", "%d left"},  // "%d" takes no unsigned value
        {Fraction(2.5f), "float", "602", "2.5 km"},
        {Text("Ada"), "text", "603", "<Ada>"},
        {Text("Ada"), "text", "601", "Ada"},  // not a text's format
    };
    for (const tCase& c : cases) {
        auto* sources = new cSources;
        sources->mColumns[0].mValues = {c.mValue};
        Load("cFEScreen s { cFETable Table { DataCol = \"t:c0\"" +
                 Grid(1, std::string("cFEWidget cell { cFEText ") + c.mChild + " { Text = " + c.mText + " } }") +
                 " } }",
             sources);
        EXPECT_STREQ(Find<cFEText>(c.mChild)->GetText(), c.mShown) << c.mShown;
    }
    delete mScreen;
    mScreen = nullptr;
    festringtesting::SetTable(nullptr, 0);
}

TEST_F(FETableTest, AutoNavFitsTheRowsToTheGridAndTheFocusNameStartsTheFocus) {
    Load(
        "cFEScreen s { cFETable Table { AutoNav = \"true\" Focus = \"r2\" cFEWidget grid { H = 0.5"
        " cFEWidget r0 { H = 0.3 } cFEWidget r1 { Y = 0.3 H = 0.3 } cFEWidget r2 { Y = 0.6 H = 0.3 }"
        " cFEWidget r3 { Y = 0.9 H = 0.3 } cFEWidget r4 { Y = 1.2 H = 0.3 } } } }");
    EXPECT_EQ(Table()->GetVisibleRows(), 3);  // a fourth row would pass the grid's height
    EXPECT_EQ(Table()->GetCurrentRow(), 2);
    EXPECT_TRUE(Find("r2")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(Find("r3")->HasFlag(cFEWidget::VISIBLE));
    // Down from the window's last row: the window follows by one row.
    EXPECT_TRUE(Action("NextRow"));
    EXPECT_EQ(Table()->GetFirstRow(), 1);
    EXPECT_FALSE(Find("r0")->HasFlag(cFEWidget::VISIBLE));
}

TEST_F(FETableTest, CellChildrenOfOtherClassesTakeTheValueTheirWay) {
    auto* sources = new cSources;
    sources->mColumns[0].mValues = {Integer(0), Integer(1)};
    sources->mColumns[1].mValues = {Integer(2), Integer(1)};
    sources->mColumns[2].mValues = {Text("Hard"), Text("Unknown")};
    sources->mColumns[3].mValues = {Integer(3), Integer(9)};
    Load("cFEScreen s { cFETable Table { DataCol = \"t:c0\" DataCol = \"t:c1\" DataCol = \"t:c2\" DataCol = \"t:c3\"" +
             Grid(2,
                  "cFEWidget a { cFEBitmap integer { } } cFEWidget b { cFEMeter integer { Size = 4 } }"
                  " cFEWidget c { cFETextList text { Size = 3 } } cFEWidget d { cFEBitmapList integer { Size = 5 } }") +
             " } }",
         sources);
    cFEWidget* r0 = Find("r0");
    cFEWidget* r1 = Find("r1");
    auto child = [](cFEWidget* row, int32_t column, const char* name) {
        return row->GetNthChild(column, FE_TYPE_ANIM)->FindChild(HashName(name));
    };
    EXPECT_FALSE(child(r0, 0, "integer")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(child(r1, 0, "integer")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_EQ(static_cast<cFEMeter*>(child(r0, 1, "integer"))->GetSelection().GetIndex(), 2);
    // Without entries of that text the list stays where it was; an index past a list's last is held there.
    EXPECT_EQ(static_cast<cFETextList*>(child(r1, 2, "text"))->GetSelection().GetIndex(), 0);
    EXPECT_EQ(static_cast<cFEBitmapList*>(child(r0, 3, "integer"))->GetSelection().GetIndex(), 3);
    EXPECT_EQ(static_cast<cFEBitmapList*>(child(r1, 3, "integer"))->GetSelection().GetIndex(), 4);
}

TEST_F(FETableTest, ADataColPastTheThirtySecondIsIgnored) {
    std::string keys;
    for (int32_t c = 0; c < 33; ++c) keys += " DataCol = \"t:c" + std::to_string(c % 4) + "\"";
    auto* sources = new cSources;
    Load("cFEScreen s { cFETable Table {" + keys + Grid(1, "cFEWidget cell { cFEText integer { } }") + " } }", sources);
    EXPECT_EQ(Table()->GetColumnSourceCount(), cFETable::MAX_COLUMNS);
    EXPECT_EQ(Table()->GetColumnSource(32), nullptr);
    EXPECT_EQ(Table()->GetColumnSource(31), &sources->mColumns[3]);
}

// Rows that are buttons move the focus between them with their up and down links, and scroll at the
// outer edges; what a row does not take goes to the table.
TEST_F(FETableTest, AThreeRowTableGivesTheMiddleRowBothFocusLinksAndTheOuterRowsAScrollLinkOutward) {
    Load("cFEScreen s { cFETable Table { onDown = \"WID:NextRow\"" + Grid(3, "", "cFEButton") + " } }");
    const char* const expected[3][2] = {
        {"ScrollUp", "TableFocusDown"}, {"TableFocusUp", "TableFocusDown"}, {"TableFocusUp", "ScrollDown"}};
    for (int32_t r = 0; r < 3; ++r) {
        cFEFocusable* block = Table()->GetRow(r)->GetFocusable();
        ASSERT_NE(block, nullptr);
        const cFEAction* up = block->FindInputLink(cFEFocusable::ON_UP, cFEAction::WIDGET);
        const cFEAction* down = block->FindInputLink(cFEFocusable::ON_DOWN, cFEAction::WIDGET);
        ASSERT_NE(up, nullptr);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(up->mTarget, HashName(expected[r][0])) << r;
        EXPECT_EQ(down->mTarget, HashName(expected[r][1])) << r;
    }
    // The links work: down from the first row focuses the second, and the table knows it.
    cFEFocusable* first = Table()->GetRow(0)->GetFocusable();
    ASSERT_TRUE(mScreen->SetFocusAllControllers(first));
    ASSERT_TRUE(first->FireInput(cFEFocusable::ON_DOWN, 0));
    EXPECT_EQ(mScreen->GetFocusWidget(0), Table()->GetRow(1)->GetFocusable());
    EXPECT_EQ(Table()->GetFocusedRow(0), 1);
    // All three rows show: the last one's scroll link has nowhere to go.
    cFEFocusable* last = Table()->GetRow(2)->GetFocusable();
    ASSERT_TRUE(mScreen->SetFocusAllControllers(last));
    EXPECT_FALSE(last->FireInput(cFEFocusable::ON_DOWN, 0));
    EXPECT_EQ(Table()->GetFocusedRow(0), 2);
    EXPECT_EQ(Table()->GetRow(7), nullptr);
    EXPECT_EQ(Table()->GetRow(-1), nullptr);
}

// ---- Text lists ----

// One value at every index of three (the value at 0 also picks the index a list shows).
class cConstantSource : public cFEDataSource {
public:
    int32_t GetCount() const override { return 3; }
    tFEDataValue GetValue(int32_t, int32_t) const override { return mValue; }
    tFEDataValue mValue;
};

class cValueScreen : public cFECustomScreen {
public:
    void* CreateDataProvider(uint32_t scope, uint32_t name, int32_t) override {
        return scope == HashName("v") && name == HashName("value") ? static_cast<cFEDataSource*>(&mSource) : nullptr;
    }
    cConstantSource mSource;
};

TEST_F(FETableTest, ATextListShowsItsSourcesValueByKindItsEntryOrZero) {
    festringtesting::cFileSystemScope files;
    ASSERT_TRUE(files.IsReady());
    const tFEStringEntry strings[] = {{501, "Easy"}, {502, "Hard"}, {503, "%d zombies"}};
    ASSERT_TRUE(festringtesting::SetTable(strings, 3));
    struct tCase {
        const char* mKeys;
        tFEDataValue mValue;
        const char* mShown;
    };
    const tCase cases[] = {
        {"Data = \"v:value\"", Integer(12), "12"},
        {"Data = \"v:value\"", Fraction(2.5f), "2.50"},
        {"Data = \"v:value\"", Text("Alive"), "Alive"},
        {"Data = \"v:value\" Format = 503", Integer(40), "40 zombies"},
        // The format takes only a value of its own kind: a text stays as it is.
        {"Data = \"v:value\" Format = 503", Text("none"), "none"},
        {"Size = 2 Text = 501 Text = 502 Init = 1", Integer(0), "Hard"},
        {"Size = 2", Integer(0), "0"},
    };
    for (const tCase& c : cases) {
        auto* custom = new cValueScreen;
        custom->mSource.mValue = c.mValue;
        delete mScreen;
        const std::string text = std::string("cFEScreen s { cFETextList List { ") + c.mKeys + " } }";
        cFEWidget* root = LoadLayoutText(text.c_str(), static_cast<int32_t>(text.size()), "list.txt", 0, MEM_TEMP);
        ASSERT_NE(root, nullptr);
        mScreen = static_cast<cFEScreen*>(root);
        mScreen->SetCustomScreen(custom, 0);
        mScreen->Activate();
        EXPECT_STREQ(Find<cFETextList>("List")->GetText(), c.mShown) << c.mKeys;
    }
    festringtesting::SetTable(nullptr, 0);
}

TEST_F(FETableTest, ATextListsSelectionKeepsItsEdgeCases) {
    struct tCase {
        const char* mLoop;
        std::vector<int32_t> mDisabled;
        int32_t mStart;
        int32_t mExpected;
    };
    const tCase cases[] = {
        {"false", {}, 4, 4}, {"true", {}, 4, 0}, {"false", {1, 2}, 0, 3}, {"true", {0, 1, 2, 3, 4}, 2, 2}};
    for (const tCase& c : cases) {
        Load(std::string("cFEScreen s { cFETextList List { Size = 5 Loop = \"") + c.mLoop + "\" } }");
        cFESelection& selection = Find<cFETextList>("List")->GetSelection();
        selection.SetIndex(c.mStart, true);
        for (int32_t index : c.mDisabled) selection.DisableIndex(index);
        selection.SelectNext();
        EXPECT_EQ(selection.GetIndex(), c.mExpected) << c.mLoop << " from " << c.mStart;
    }
    // A 41st disabled index is not kept.
    Load("cFEScreen s { cFETextList List { Size = 60 } }");
    cFESelection& selection = Find<cFETextList>("List")->GetSelection();
    for (int32_t index = 0; index < 41; ++index) selection.DisableIndex(index);
    EXPECT_TRUE(selection.IsDisabled(39));
    EXPECT_FALSE(selection.IsDisabled(40));
}

// ---- Generic tables ----

// Rows with a name, an age, a score, a drift and a debt: "Bea" 30 2.5 -1.5 -5, "al" 4 9.0 2.0 3,
// "Cy" 30 0.5 -0.25 INT32_MIN, "\xC3\x89mile" 12 1.0 -3.0 0.
class cPeopleSource : public cFEDataSource {
public:
    explicit cPeopleSource(int32_t column) : mColumn(column) {}
    int32_t GetCount() const override { return 4; }
    tFEDataValue GetValue(int32_t index, int32_t) const override {
        static const char* const NAMES[4] = {"Bea", "al", "Cy", "\xC3\x89mile"};
        static const int32_t AGES[4] = {30, 4, 30, 12};
        static const float SCORES[4] = {2.5f, 9.0f, 0.5f, 1.0f};
        static const float DRIFTS[4] = {-1.5f, 2.0f, -0.25f, -3.0f};
        static const int32_t DEBTS[4] = {-5, 3, INT32_MIN, 0};
        if (index < 0 || index >= 4) return Integer(0);
        switch (mColumn) {
            case 0: return Text(NAMES[index]);
            case 1: return Integer(AGES[index]);
            case 2: return Fraction(SCORES[index]);
            case 3: return Fraction(DRIFTS[index]);
            default: return Integer(DEBTS[index]);
        }
    }
    void SetValue(uint32_t name, int32_t value) override {
        mSetName = name;
        mSetValue = value;
    }
    int32_t mColumn;
    uint32_t mSetName = 0;
    int32_t mSetValue = 0;
};

class cPeopleScreen : public cFECustomScreen {
public:
    void* CreateDataProvider(uint32_t scope, uint32_t name, int32_t) override {
        if (scope != HashName("p")) return nullptr;
        const char* const names[5] = {"name", "age", "score", "drift", "debt"};
        for (int32_t c = 0; c < 5; ++c)
            if (name == HashName(names[c])) return static_cast<cFEDataSource*>(&mColumns[c]);
        return name == HashName("rows") ? static_cast<cFEDataSource*>(&mColumns[0]) : nullptr;
    }
    cPeopleSource mColumns[5] = {cPeopleSource(0), cPeopleSource(1), cPeopleSource(2), cPeopleSource(3),
                                 cPeopleSource(4)};
};

class FEGenericTableTest : public FETableTest {
protected:
    void SetUp() override {
        cFETableConfigRegistry* registry = cFETableConfigRegistry::Instance();
        ASSERT_NE(registry, nullptr);
        registry->Clear();
        const int32_t widths[4] = {6, 0, 0, 0};
        for (const char* column : {"p:name", "p:age", "p:score"})
            ASSERT_TRUE(registry->RegisterColumn(column, &mProvider, 0, widths)) << column;
    }
    void TearDown() override {
        cFETableConfigRegistry::Instance()->Clear();
        FETableTest::TearDown();
    }
    // A header of four columns (the fourth not registered) with their animations, and four rows of them.
    void LoadPeople(const std::string& keys) {
        std::string header = " cFEWidget header {";
        std::string row;
        for (int32_t c = 0; c < 4; ++c) {
            const std::string tc = "tc" + std::to_string(c);
            const std::string master = c == 0 ? "_master" : "";
            header += " cFEWidget " + tc + " { W = 0.2 cFEText text { } cFEAnim column_enter" + master +
                      " { StateEnter = \"true\" } cFEAnim column_leave" + master + " { StateExit = \"true\" } }";
            row += " cFEWidget " + tc + " { cFEText integer { } cFEText float { } cFEText text { } }";
        }
        std::string grid = " cFEWidget grid {";
        for (int32_t r = 0; r < 4; ++r)
            grid +=
                " cFEWidget tr" + std::to_string(r) + " { Y = " + std::to_string(0.2f * r) + " H = 0.2" + row + " }";
        auto* screen = new cPeopleScreen;
        Load("cFEScreen s { cFEGenericTable People { DataRow = \"p:rows\" " + keys + header + " }" + grid +
                 " cFEWidget notarow { } } } }",
             screen);
        mPeople = Find<cFEGenericTable>("People");
        ASSERT_NE(mPeople, nullptr);
        mRows = &screen->mColumns[0];
    }
    // The names down the window.
    std::string Names() {
        std::string names;
        for (int32_t r = 0; r < 4; ++r) names += std::string(r > 0 ? "," : "") + mPeople->GetCellText(r, 0);
        return names;
    }

    cPeopleScreen mProvider;
    cFEGenericTable* mPeople = nullptr;
    cPeopleSource* mRows = nullptr;
};

TEST_F(FEGenericTableTest, TheHeaderAndGridNameTheColumnsAndRowsAndOnlyRegisteredColumnsShow) {
    LoadPeople("DataCol = \"p:name\" DataCol = \"p:age\" DataCol = \"p:score\" DataCol = \"p:nobody\"");
    EXPECT_EQ(mPeople->GetHeaderColumnCount(), 4);
    EXPECT_EQ(mPeople->GetGridRowCount(), 4);
    EXPECT_EQ(Find("notarow")->mParent, Find("grid"));
    EXPECT_EQ(Names(), "Bea,al,Cy,\xC3\x89mile");
    EXPECT_STREQ(mPeople->GetCellText(1, 1), "4");
    EXPECT_STREQ(mPeople->GetCellText(2, 2), "0.500000");
    EXPECT_TRUE(mPeople->GetRow(0)->GetNthChild(2, FE_TYPE_ANIM)->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(mPeople->GetRow(0)->GetNthChild(3, FE_TYPE_ANIM)->HasFlag(cFEWidget::VISIBLE));
}

TEST_F(FEGenericTableTest, SortingByAColumnOrdersTheRowsAndSortingAgainReversesThem) {
    cFETableConfigRegistry* registry = cFETableConfigRegistry::Instance();
    ASSERT_TRUE(registry->RegisterColumn("p:drift", &mProvider, 0, nullptr));
    ASSERT_TRUE(registry->RegisterColumn("p:debt", &mProvider, 0, nullptr));
    const char* const columns[4] = {"p:name", "p:age", "p:score", "p:drift"};
    ASSERT_TRUE(registry->RegisterConfiguration("People", columns, 4));
    LoadPeople("ConfigName = \"People\"");
    struct tCase {
        int32_t mColumn;
        int32_t mDirection;
        const char* mNames;
    };
    const tCase cases[] = {
        {0, 1, "Bea,Cy,al,\xC3\x89mile"},   // texts byte by byte: capitals, then small letters, then others
        {0, -1, "\xC3\x89mile,al,Cy,Bea"},  // again: reversed
        {1, 1, "al,\xC3\x89mile,Cy,Bea"},   // another column starts upward; equal ages keep their order
        {2, 1, "Cy,\xC3\x89mile,Bea,al"},  {2, -1, "al,Bea,\xC3\x89mile,Cy"},
    };
    for (const tCase& c : cases) {
        mPeople->SortByColumn(c.mColumn);
        EXPECT_EQ(mPeople->GetSortDirection(), c.mDirection) << c.mNames;
        EXPECT_EQ(Names(), c.mNames);
    }
    // The pad's L3 sorts by the current column, and "Sort" does too.
    ASSERT_TRUE(mPeople->GetFocusable()->HandleEvent(cFEGenericTable::SORT_ACTION, 0));
    EXPECT_EQ(mPeople->GetSortColumn(), 0);
    EXPECT_EQ(Names(), "Bea,Cy,al,\xC3\x89mile");
    ASSERT_TRUE(mPeople->RunWidgetAction(HashName("Sort"), 0, 0));
    EXPECT_EQ(Names(), "\xC3\x89mile,al,Cy,Bea");
}

TEST_F(FEGenericTableTest, SignedIntegersSortBelowZeroByTheirSizeTheLeastFirst) {
    cFETableConfigRegistry* registry = cFETableConfigRegistry::Instance();
    ASSERT_TRUE(registry->RegisterColumn("p:debt", &mProvider, 0, nullptr));
    const char* const columns[4] = {"p:name", "p:age", "p:score", "p:debt"};
    ASSERT_TRUE(registry->RegisterConfiguration("Debts", columns, 4));
    LoadPeople("ConfigName = \"Debts\"");
    mPeople->SortByColumn(3);
    EXPECT_EQ(Names(), "Cy,Bea,\xC3\x89mile,al");
    mPeople->SortByColumn(3);
    EXPECT_EQ(Names(), "al,\xC3\x89mile,Bea,Cy");
}

TEST_F(FEGenericTableTest, MovingTheCurrentColumnPlaysTheHeadersLeaveAndEnterAnimations) {
    LoadPeople("DataCol = \"p:name\" DataCol = \"p:age\" DataCol = \"p:score\"");
    auto anim = [&](const char* column, const char* name) {
        return static_cast<cFEAnim*>(Find(column)->FindChild(HashName(name)));
    };
    ASSERT_TRUE(mPeople->RunWidgetAction(HashName("ScrollRight"), 0, 0));
    EXPECT_EQ(mPeople->GetCurrentColumn(), 1);
    EXPECT_TRUE(anim("tc0", "column_leave_master")->IsPlaying());
    EXPECT_FALSE(anim("tc0", "column_enter_master")->IsPlaying());
    EXPECT_TRUE(anim("tc1", "column_enter")->IsPlaying());
    ASSERT_TRUE(mPeople->RunWidgetAction(HashName("ScrollLeft"), 0, 0));
    EXPECT_EQ(mPeople->GetCurrentColumn(), 0);
    EXPECT_TRUE(anim("tc1", "column_leave")->IsPlaying());
    EXPECT_TRUE(anim("tc0", "column_enter_master")->IsPlaying());
    // At the first column, with every column in view, there is nowhere to go.
    EXPECT_FALSE(mPeople->RunWidgetAction(HashName("ScrollLeft"), 0, 0));
}

TEST_F(FEGenericTableTest, AValueChangeReachesTheSourceUnderItsNameAndMarksTheTablesChanged) {
    LoadPeople("CustomData = \"p:score\" DataCol = \"p:name\"");
    gFETableChanged = false;
    mPeople->SetTableValue(7);
    EXPECT_TRUE(gFETableChanged);
    EXPECT_EQ(mRows->mSetName, HashName("score"));
    EXPECT_EQ(mRows->mSetValue, 7);
    gFETableChanged = false;
}

TEST_F(FEGenericTableTest, TheRegistryRefusesAnUnresolvableColumnAndAFullList) {
    cFETableConfigRegistry* registry = cFETableConfigRegistry::Instance();
    EXPECT_FALSE(registry->RegisterColumn("p:nobody", &mProvider, 0, nullptr));
    EXPECT_FALSE(registry->RegisterColumn("no colon", &mProvider, 0, nullptr));
    EXPECT_FALSE(registry->RegisterColumn("p:name", nullptr, 0, nullptr));
    // Registered again, a column keeps its one place.
    EXPECT_TRUE(registry->RegisterColumn("p:name", &mProvider, 0, nullptr));
    EXPECT_EQ(registry->GetColumnCount(), 3);
    // Only the screen's names resolve, so a full list is made of names the test's screen answers.
    class cAnyName : public cFECustomScreen {
    public:
        void* CreateDataProvider(uint32_t, uint32_t, int32_t) override { return static_cast<cFEDataSource*>(&mSource); }
        cPeopleSource mSource{0};
    } any;
    for (int32_t n = 3; n < cFETableConfigRegistry::MAX_DATA_COLUMNS; ++n)
        ASSERT_TRUE(registry->RegisterColumn(("any:" + std::to_string(n)).c_str(), &any, 0, nullptr)) << n;
    EXPECT_FALSE(registry->RegisterColumn("any:last", &any, 0, nullptr));
    const char* const columns[1] = {"p:name"};
    for (int32_t n = 0; n < cFETableConfigRegistry::MAX_CONFIGURATIONS; ++n)
        ASSERT_TRUE(registry->RegisterConfiguration(("c" + std::to_string(n)).c_str(), columns, 1)) << n;
    EXPECT_FALSE(registry->RegisterConfiguration("eleventh", columns, 1));
    EXPECT_NE(registry->FindConfiguration(HashName("c9")), nullptr);
}

}  // namespace
