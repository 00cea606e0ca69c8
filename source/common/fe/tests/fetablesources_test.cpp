// The friends table's column sources, the list screens' text rows and the list and meter callbacks.
#include "source/common/fe/fetablesources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/stringname.h"

namespace {

// Exercises friends columns against an in-memory list, then a ten-row text source and three
// callback helpers. Column sources reach their friends through one static world pointer, which the
// fixture sets before each test and clears afterwards. They consult it when read, so an existing
// source follows a change of world. Text cells are pointers into reused storage, so a test must
// compare or copy a text before too many further reads. The callback tests use recording widgets
// and screens to see which calls arrive.
class cListedFriends : public cFEFriendsWorld {
public:
    int32_t GetFriendCount() override { return static_cast<int32_t>(mFriends.size()); }
    bool GetFriend(int32_t index, tFEFriend* entry) override {
        // A refused index leaves *entry untouched, so the caller must check the result before
        // using it.
        if (index < 0 || index >= GetFriendCount()) return false;
        *entry = mFriends[size_t(index)];
        return true;
    }
    std::vector<tFEFriend> mFriends;
};

// Sets only the name, the status and the invite flag. The other members keep what tFEFriend's own
// initialisation gives them, and the VoiceSent check expects 0 from that.
tFEFriend Friend(const char* name, const char* status, bool invited) {
    tFEFriend entry;
    SafeStrCopy(entry.mName, name, sizeof(entry.mName));
    SafeStrCopy(entry.mStatus, status, sizeof(entry.mStatus));
    entry.mInviteSent = invited;
    return entry;
}

class FriendsTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two rows differ in name, status and invite flag, so a column that read the wrong row
        // or field would show.
        mWorld.mFriends = {Friend("Alpha", "Online", false), Friend("Bravo", "Playing a game show", true)};
        cFEFriendsColumnSource::SetWorld(&mWorld);
    }
    // The static pointer would otherwise outlive mWorld and dangle into the next test.
    void TearDown() override { cFEFriendsColumnSource::SetWorld(nullptr); }
    cListedFriends mWorld;
};

TEST_F(FriendsTableTest, OnlyTheTableNamedFriendsGetsItsSevenColumns) {
    struct tCase {
        const char* mTable;
        const char* mColumn;
        int32_t mExpected;  // the column, -1 for no source
    };
    // Both names must match exactly, including case: "friends" gets no source although "Friends"
    // does. A null table or column name is refused too.
    const tCase cases[] = {
        {"Friends", "Index", 0},     {"Friends", "ID", 1},         {"Friends", "Name", 2},
        {"Friends", "Status", 3},    {"Friends", "InviteSent", 4}, {"Friends", "MessageSent", 5},
        {"Friends", "VoiceSent", 6}, {"Friends", "Gamertag", -1},  {"Players", "Name", -1},
        {"friends", "Name", -1},     {nullptr, "Name", -1},        {"Friends", nullptr, -1},
    };
    for (const tCase& c : cases) {
        // The null checks are needed because building a std::string from a null pointer is
        // undefined.
        SCOPED_TRACE(std::string(c.mTable ? c.mTable : "null") + "." + (c.mColumn ? c.mColumn : "null"));
        // Create hands over ownership, and a null result is the refusal that the next line maps to
        // -1.
        std::unique_ptr<cFEFriendsColumnSource> source(cFEFriendsColumnSource::Create(c.mTable, c.mColumn, 0));
        EXPECT_EQ(source != nullptr ? source->GetColumn() : -1, c.mExpected);
    }
}

TEST_F(FriendsTableTest, TheCellsOfEachColumnAndTheTextsStayValidForTenReads) {
    std::unique_ptr<cFEFriendsColumnSource> index(cFEFriendsColumnSource::Create("Friends", "Index", 0));
    std::unique_ptr<cFEFriendsColumnSource> invite(cFEFriendsColumnSource::Create("Friends", "InviteSent", 0));
    std::unique_ptr<cFEFriendsColumnSource> voice(cFEFriendsColumnSource::Create("Friends", "VoiceSent", 0));
    std::unique_ptr<cFEFriendsColumnSource> name(cFEFriendsColumnSource::Create("Friends", "Name", 0));
    std::unique_ptr<cFEFriendsColumnSource> status(cFEFriendsColumnSource::Create("Friends", "Status", 0));
    EXPECT_EQ(name->GetCount(), 2);
    // The Index column returns the row number itself, while the flag columns return 0 or 1 as
    // integers.
    EXPECT_EQ(index->GetValue(1, 0).mInteger, 1);
    EXPECT_EQ(invite->GetValue(0, 0).mInteger, 0);
    EXPECT_EQ(invite->GetValue(1, 0).mInteger, 1);
    EXPECT_EQ(voice->GetValue(1, 0).mInteger, 0);
    EXPECT_EQ(invite->GetValue(1, 0).mKind, tFEDataValue::INTEGER);
    // This copies the tFEDataValue but not its characters: mText still points into the ring, which
    // is what the later checks watch.
    const tFEDataValue first = name->GetValue(0, 0);
    ASSERT_EQ(first.mKind, tFEDataValue::TEXT);
    EXPECT_STREQ(first.mText, "Alpha");
    EXPECT_STREQ(status->GetValue(1, 0).mText, "Playing a game show");
    EXPECT_STREQ(name->GetValue(5, 0).mText, "") << "a row past the list";
    // Nine more reads keep the first text; the eleventh read takes its slot again.
    for (int32_t n = 0; n < 8; ++n) name->GetValue(1, 0);
    EXPECT_STREQ(first.mText, "Alpha");
    const tFEDataValue eleventh = name->GetValue(1, 0);
    // Compares addresses, not characters, which shows that the slot itself is reused. The next
    // check shows its old text has been overwritten.
    EXPECT_EQ(eleventh.mText, first.mText) << "the ring wraps after ten slots";
    EXPECT_STREQ(first.mText, "Bravo");
}

TEST_F(FriendsTableTest, ANameIsCutToSixteenCharactersAndAStatusToThirtyTwo) {
    tFEFriend longer;
    // memset fills the whole name length and writes no terminator, so the column has to end the
    // text by length instead of searching for a zero.
    std::memset(longer.mName, 'n', tFEFriend::NAME_LENGTH);
    std::memset(longer.mStatus, 's', tFEFriend::STATUS_LENGTH);
    mWorld.mFriends = {longer};
    std::unique_ptr<cFEFriendsColumnSource> name(cFEFriendsColumnSource::Create("Friends", "Name", 0));
    std::unique_ptr<cFEFriendsColumnSource> status(cFEFriendsColumnSource::Create("Friends", "Status", 0));
    EXPECT_EQ(std::string(name->GetValue(0, 0).mText), std::string(16, 'n'));
    EXPECT_EQ(std::string(status->GetValue(0, 0).mText), std::string(32, 's'));
    cFEFriendsColumnSource::SetWorld(nullptr);
    // The source made while the world was set now reports an empty list, without being created
    // again.
    EXPECT_EQ(name->GetCount(), 0) << "no friends without the platform";
}

TEST(ListTextSource, RowsShowTheirNumberGroupedOrTheirTextAndNothingPastTheEnd) {
    cFEListTextSource numbers(cFEListTextSource::MODE_INTEGER);
    numbers.SetCount(3);
    EXPECT_TRUE(numbers.SetRowValue(0, 1234567));
    EXPECT_TRUE(numbers.SetRowValue(1, 42));
    EXPECT_FALSE(numbers.SetRowValue(10, 1)) << "ten slots";
    // The separator is whatever string 21 reads (the no-text mark without a string table).
    const std::string separator = cFEStringTable::GetString(cFEListTextSource::ROW_STRING);
    // Digits are grouped in threes from the right, so 1234567 becomes 1, 234 and 567, while 42
    // gets no separator.
    EXPECT_EQ(std::string(numbers.GetValue(0, 0).mText), "1" + separator + "234" + separator + "567");
    EXPECT_STREQ(numbers.GetValue(1, 0).mText, "42");
    // Row 3 is a valid slot but lies past the count of 3, so it reads as empty, as does a negative
    // row.
    EXPECT_STREQ(numbers.GetValue(3, 0).mText, "");
    EXPECT_STREQ(numbers.GetValue(-1, 0).mText, "");
    cFEListTextSource texts(cFEListTextSource::MODE_TEXT);
    texts.SetCount(12);
    // A count of 12 is clamped to the ten slots, which makes row 9 the last one.
    EXPECT_EQ(texts.GetCount(), 10);
    EXPECT_TRUE(texts.SetRowText(9, "100% %s %n"));
    EXPECT_STREQ(texts.GetValue(9, 0).mText, "100% %s %n") << "a text is data, never a format";
    EXPECT_TRUE(texts.SetRowText(2, std::string(300, 'x').c_str()));
    // A text that is too long is cut, not refused: SetRowText returns true and 127 of the 300
    // characters remain.
    EXPECT_EQ(std::string(texts.GetValue(2, 0).mText), std::string(127, 'x'));
}

// Records each state it is given, so a test can check the number of calls as well as the value.
class cStateWidget : public cFEWidget {
public:
    void SetState(uint32_t states) override { mStates.push_back(states); }
    std::vector<uint32_t> mStates;
};

class cRefreshedScreen : public cFECustomScreen {
public:
    void OnRefreshData(int32_t param) override { mRefreshes->push_back(param); }
    // Points at a vector owned by the test and must be set before the first refresh, since
    // OnRefreshData dereferences it unchecked.
    std::vector<int32_t>* mRefreshes = nullptr;
};

TEST(ListCallbacks, OnlyTheirOwnCodesSetTheStateOrRefreshTheScreen) {
    std::vector<int32_t> refreshes;
    cFEScreen* screen = new cFEScreen;
    cRefreshedScreen* custom = new cRefreshedScreen;
    custom->mRefreshes = &refreshes;
    screen->SetCustomScreen(custom, 1);
    cStateWidget* widget = new cStateWidget;
    screen->AddChild(widget);
    // Never added to a screen, so code 8 finds nothing to refresh and returns false, while code 16
    // needs only the widget and still works.
    cStateWidget loose;
    struct tCase {
        cFEWidget* mWidget;
        int32_t mCode;
        bool mSetsState;
        bool mRefreshes;
    };
    for (const tCase& c :
         {tCase{widget, 16, true, false}, tCase{widget, 8, false, true}, tCase{widget, 9, false, false},
          tCase{&loose, 8, false, false}, tCase{&loose, 16, true, false}, tCase{nullptr, 16, false, false}}) {
        SCOPED_TRACE(c.mCode);
        // The recorders are shared by all cases, so without clearing them a call from an earlier
        // case would count in a later one.
        widget->mStates.clear();
        loose.mStates.clear();
        refreshes.clear();
        // Both callbacks get every code, so each is also shown to ignore the one meant for the
        // other.
        EXPECT_EQ(felistcallbacks::SetStateOnCode(c.mWidget, c.mCode), c.mSetsState);
        EXPECT_EQ(felistcallbacks::RefreshScreenOnCode(c.mWidget, c.mCode), c.mRefreshes);
        const std::vector<uint32_t>& states = c.mWidget == &loose ? loose.mStates : widget->mStates;
        // Comparing whole vectors demands exactly one call with state 9, or none. That 9 is a
        // state, unrelated to the case with code 9, which triggers nothing.
        EXPECT_EQ(states, c.mSetsState ? std::vector<uint32_t>{9} : std::vector<uint32_t>{});
        EXPECT_EQ(refreshes, c.mRefreshes ? std::vector<int32_t>{8} : std::vector<int32_t>{});
    }
    delete screen;
}

TEST(ListCallbacks, ARecordIsCopiedByIndexOnlyFromInsideTheTable) {
    struct tRecord {
        int32_t mId;
        char mName[8];
    };
    const tRecord table[3] = {{1, "one"}, {2, "two"}, {3, "three"}};
    struct tCase {
        const void* mTable;
        int32_t mIndex;
        int32_t mCopied;  // the id copied, 0 when nothing is
    };
    // With three records, index 2 is the last one accepted and 3 the first refused. Ids start at
    // 1, which leaves 0 free to mean that nothing was copied.
    for (const tCase& c :
         {tCase{table, 0, 1}, tCase{table, 2, 3}, tCase{table, 3, 0}, tCase{table, -1, 0}, tCase{nullptr, 0, 0}}) {
        SCOPED_TRACE(c.mIndex);
        // The preset values must survive a refused copy, proving that the output is not touched on
        // failure.
        tRecord out{0, "keep"};
        EXPECT_EQ(felistcallbacks::CopyRecord(c.mTable, 3, sizeof(tRecord), c.mIndex, &out), c.mCopied != 0);
        EXPECT_EQ(out.mId, c.mCopied);
        // The condition also keeps the test from indexing table with 3 or -1 in the refused cases.
        EXPECT_STREQ(out.mName, c.mCopied != 0 ? table[c.mIndex].mName : "keep");
    }
}

}  // namespace
