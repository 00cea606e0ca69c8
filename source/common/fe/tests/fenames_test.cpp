// The front end's name constants: every value is the name hash of its text, the dialog keys keep their
// order, and the tables answer "none" with their size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/frontendlib/common/felibrarynames.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fescreennames.h"

namespace {

// The name hash worked out by hand: from 0, for each byte (as a signed char) multiply by 33 and XOR.
uint32_t HashByRule(const char* text) {
    // Starting from 0 makes an empty text hash to 0 and a one-character text hash to its own code,
    // so "A" gives 65. The multiply binds tighter than the XOR, and the product wraps modulo 2^32,
    // which unsigned arithmetic defines.
    uint32_t hash = 0;
    // The text must be non-null and zero-terminated, as the loop stops only at the terminator.
    // Going through signed char sign-extends a byte of 0x80 or more, so its XOR also flips the
    // upper 24 bits; plain ASCII is unaffected.
    for (; *text != '\0'; ++text)
        hash = hash * 33u ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
    return hash;
}

// One name table with its element type and length flattened out, so that tables of different sizes
// can sit in one array and go through one loop. The pointers are borrowed: the table must outlive
// the set.
struct tSet {
    const char* mName;
    const tFEName* mEntries;
    // Length taken from the array's type, which makes it the bound that is correct for indexing
    // mEntries.
    size_t mCount;
    // Length written by hand in the test. It is only compared with mCount and never used as a
    // bound.
    size_t mExpectedCount;
};

// Taking the table by reference to array lets N be deduced from the argument; a plain pointer
// would not match, so a length can't be passed wrongly.
template <size_t N>
tSet Set(const char* name, const tFEName (&table)[N], size_t expected) {
    // Filled by position. Both lengths are size_t, so swapping them would still compile and would
    // make the hand-written number the loop bound.
    return {name, table, N, expected};
}

}  // namespace

// Checks the rule itself against fixed numbers first, then uses HashByRule as the reference for
// whole tables, and last ties single named constants to their texts.
TEST(FENamesTest, EveryConstantIsTheNameHashOfItsText) {
    // Worked through: 'O' is 79, so the hash becomes 79; 79 * 33 = 2607, and 2607 XOR 75 ('K') =
    // 2660.
    EXPECT_EQ(HashByRule("OK"), 2660u);
    EXPECT_EQ(feevents::HASH_OK, 2660u);
    EXPECT_EQ(fekeyboardcharacters::HASH_A, 65u);
    EXPECT_EQ(feoutfitdispensers::HASH_EMPTY, 0u);
    EXPECT_EQ(feoutfitdispensers::DISPENSERS[0].mHash, 0u);

    // The number in each row pins the table's length, so adding or removing an entry there means
    // changing it here too. The dialog keys, sections and keyboard characters also have their
    // sizes repeated in the tests below.
    const tSet sets[] = {
        Set("dialog keys", fedialogkeys::KEYS, 80),
        Set("events", feevents::NAMES, 207),
        Set("text sections", fetextsections::SECTIONS, 5),
        Set("friends columns", fefriendcolumns::COLUMNS, 7),
        Set("leaderboard columns", feleaderboardcolumns::COLUMNS, 5),
        Set("storage", festorage::NAMES, 3),
        Set("flows", feflows::FLOWS, 10),
        Set("screen names", fescreennames::NAMES, 27),
        Set("keyboard keys", fekeyboardkeys::KEYS, 5),
        Set("outfit dispensers", feoutfitdispensers::DISPENSERS, 23),
        Set("player colours", feplayercolours::COLOURS, 4),
        Set("button counts", febuttoncounts::WORDS, 5),
        Set("keyboard characters", fekeyboardcharacters::CHARACTERS, 40),
    };
    // The set's name goes into each failure message, since the loop alone would not tell which
    // table failed.
    for (const tSet& set : sets) {
        // A wrong count is reported but does not stop the test; the entries are still checked, up
        // to the table's real length.
        EXPECT_EQ(set.mCount, set.mExpectedCount) << set.mName;
        for (size_t i = 0; i < set.mCount; ++i)
            EXPECT_EQ(set.mEntries[i].mHash, HashByRule(set.mEntries[i].mText))
                << set.mName << " " << set.mEntries[i].mText;
    }

    // Spot checks that the named constants are the entries of their texts, copies included.
    EXPECT_EQ(feevents::HASH_FE_HIDE_HUD, HashByRule("FEHideHud"));
    EXPECT_EQ(feevents::HASH_CINE_FINISH, HashByRule("CineFinish"));
    EXPECT_EQ(feevents::HASH_PIKE_SUCCESS, HashByRule("PikeSuccess"));
    // The text has a hyphen where the constant's name has an underscore, so the hash can't be
    // derived from the constant's spelling.
    EXPECT_EQ(feevents::HASH_CASE7_1, HashByRule("Case7-1"));
    // A constant ending in COPY shares the value of its plain twin, so code that compares hashes
    // can't tell the two apart.
    EXPECT_EQ(feevents::HASH_STATUS_COPY, feevents::HASH_STATUS);
    EXPECT_EQ(feevents::HASH_NOTEBOOK_COPY, feevents::HASH_NOTEBOOK);
    // The opposite case: these two look alike but must remain distinct values.
    EXPECT_NE(feevents::HASH_GS_START_TALLY, feevents::HASH_START_TALLY);
    EXPECT_EQ(festorage::HASH_STORAGE_COPY, festorage::HASH_STORAGE);
    EXPECT_EQ(fedialogkeys::HASH_DLG_CONNECTING, HashByRule("DlgConnecting"));
}

// The library header and the event header each declare these names, so equal values are what lets
// a hash from one be compared with a constant from the other.
TEST(FENamesTest, TheLibrarysNamesEqualTheEventSetsOfTheSameTexts) {
    EXPECT_EQ(FE_NEXT, feevents::HASH_NEXT);
    EXPECT_EQ(FE_SCROLL_UP, feevents::HASH_SCROLL_UP);
    EXPECT_EQ(FE_SCROLL_DOWN, feevents::HASH_SCROLL_DOWN);
    // Compared with the hash of the text directly rather than with an event constant.
    EXPECT_EQ(FE_CONTROLLER_DISCONNECTED, HashByRule("ControllerDisconnected"));
}

TEST(FENamesTest, TheDialogKeysKeepTheirOrder) {
    // A key's place in this list is its expected index: "DlgProgress" is 0, "DlgQuit" is 4 and
    // "DlgOnLeaderBoardError" is 79. Inserting a key in the middle shifts every index after it.
    const std::vector<std::string> expected = {"DlgProgress",
                                               "DlgSystemBusy",
                                               "DlgGenericOk",
                                               "DlgGenericYesNo",
                                               "DlgQuit",
                                               "DlgBootPlayer",
                                               "DlgGenericOkCancel",
                                               "DlgBuy",
                                               "DlgSell",
                                               "DlgPokerGametype",
                                               "DlgKeyboard",
                                               "DlgGSPause",
                                               "DlgPauseMenuAutoSave",
                                               "DlgSkipTime",
                                               "DlgPCOptionTimer",
                                               "DlgNewGamePlusConfirm",
                                               "DlgLoadGameConfirm",
                                               "DlgQuitGameConfirm",
                                               "DlgQuitKXRRankedConfirm",
                                               "DlgCashOutConfirm",
                                               "DlgTransferDeviceChanged",
                                               "DlgTransferFailed",
                                               "DlgPrologueDetected",
                                               "DlgPrologueMerge",
                                               "DlgPrologueCancel",
                                               "DlgSaveLoadInProgress",
                                               "DlgSaveLoadNoFile",
                                               "DlgSaveLoadSaveDone",
                                               "DlgSaveLoadGameDataSaveFail",
                                               "DlgSaveLoadLoadFailed",
                                               "DlgSaveLoadBootupLoadFailed",
                                               "DlgSaveLoadNoFreespacePC",
                                               "DlgSaveLoadAutoDlgNotSignIn",
                                               "DlgSaveConfirm",
                                               "DlgSaveLoadNewGame",
                                               "DlgSaveLoadNewGamePlus",
                                               "DlgSaveLoadNewChar",
                                               "DlgSaveLoadDeviceSaveFlow",
                                               "DlgSaveLoadDeviceLoadFlow",
                                               "DlgSaveLoadDeviceNotPresent",
                                               "DlgSaveLoadDeviceChanged",
                                               "DlgSaveLoadNoFreespace",
                                               "DlgSaveLoadOverwriteLoadFail",
                                               "DlgSaveLoadOverwrite",
                                               "DlgSaveLoadConfirm",
                                               "DlgSaveLoadNotSignIn",
                                               "DlgSaveLoadStorageCancel",
                                               "DlgSave",
                                               "DlgOnFriends",
                                               "DlgMovieSearch",
                                               "DlgConnecting",
                                               "DlgEstablishingConnMesh",
                                               "DlgExchangingGameData",
                                               "DlgInviteFailed",
                                               "DlgInsufficientLivePrivileges",
                                               "DlgInsufficientOnlinePrivileges",
                                               "DlgInsufficientOnlineChatPrivileges",
                                               "DlgConnectionFailed",
                                               "DlgWait",
                                               "DlgSearchingForGame",
                                               "DlgHostLeave",
                                               "DlgNoAccountSignIn",
                                               "DlgMatchmakingInProgress",
                                               "DlgOnHostLostConn",
                                               "DlgOnClientLostConn",
                                               "DlgOnSignedOut",
                                               "DlgOnDLCInstalled",
                                               "DlgOnDLCRemoved",
                                               "DlgOnDLCCorrupt",
                                               "DlgOnMatchmakingError",
                                               "DlgOnMatchmakingDeclined",
                                               "DlgNoProfileSignIn",
                                               "DlgNoMatchesFound",
                                               "DlgOnHostConfirmCOOPJoin",
                                               "DlgLostProgress",
                                               "DlgOnClientJoin",
                                               "DlgNoMatchesFoundQuitOnly",
                                               "DlgOnMiniPauseMenu",
                                               "DlgOnSafeWaitForRemote",
                                               "DlgOnLeaderBoardError"};
    // Both sizes are asserted, not just expected, because the loop below runs to NUM_KEYS while
    // indexing this vector; a mismatch has to end the test before it reads past the end.
    ASSERT_EQ(expected.size(), 80u);
    ASSERT_EQ(fedialogkeys::NUM_KEYS, 80);
    for (int32_t i = 0; i < fedialogkeys::NUM_KEYS; ++i) {
        // The expected side is a std::string, so this compares characters and not pointer values.
        EXPECT_EQ(fedialogkeys::KEYS[i].mText, expected[i]) << i;
        // Each key is found at its own place: no earlier key shadows it.
        EXPECT_EQ(FindFEName(fedialogkeys::KEYS, HashByRule(expected[i].c_str())), i) << expected[i];
    }
}

TEST(FENamesTest, TablesAnswerNoneWithTheirSize) {
    // A text with the index expected from each of two lookups. A lookup that should miss holds
    // that table's size: 5 for the sections, 40 for the keyboard characters.
    struct tCase {
        const char* mText;
        int32_t mSection;
        int32_t mKeyboard;
    };
    // The rows cover first and last entries as well as misses. "A" to "Z" span 0 to 25, "Zero"
    // follows at 26 and "Dot" is last at 39. "a" misses because case changes the hash (97, not
    // 65), and "" hashes to 0, which neither table holds.
    const tCase cases[] = {
        {"Text", 0, 40}, {"CustomAction", 4, 40}, {"Header3", 3, 40}, {"Body", 5, 40}, {"", 5, 40},       {"A", 5, 0},
        {"Z", 5, 25},    {"Zero", 5, 26},         {"Dot", 5, 39},     {"a", 5, 40},    {"Period", 5, 40},
    };
    // Each text goes through both lookups, so a hit in one table is also shown to be a miss in the
    // other.
    for (const tCase& c : cases) {
        EXPECT_EQ(fetextsections::GetSectionIndex(HashByRule(c.mText)), c.mSection) << c.mText;
        EXPECT_EQ(FindFEName(fekeyboardcharacters::CHARACTERS, HashByRule(c.mText)), c.mKeyboard) << c.mText;
    }
    // The empty name is the outfit table's entry 0 and the flows' order is the screen sets'.
    EXPECT_EQ(FindFEName(feoutfitdispensers::DISPENSERS, 0u), 0);
    // "InGame" sits at index 6 in the flows, and adding 1 gives 7. Reordering the flows before it
    // would break this offset.
    EXPECT_EQ(FindFEName(feflows::FLOWS, HashByRule("InGame")) + 1, 7);
    // The text lookup reports a miss with a null pointer, unlike the index lookup, so callers must
    // test for null before using the result.
    EXPECT_EQ(FindFENameText(fedialogkeys::KEYS, HashByRule("DlgNotADialog")), nullptr);
}
