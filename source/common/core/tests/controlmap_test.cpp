// Control maps: the action and input tables, the map reader on good and malformed text, and the
// evaluation of trigger modes and combinations on a device's frame channels.
#include "source/common/core/controlmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/tests/testinputdevice.h"

namespace {

// Ties a map to a table with one entry per action. The map only points at the table, so both live
// side by side in the fixture.
class ControlMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        mMap.mEntries = mEntries;
        mMap.mCount = NUM_CONTROL_ACTIONS;
        // The reader learns the action names through this function, and the position of a name is
        // the index of its entry.
        mMap.mNameQuery = GetControlActionName;
    }
    // Parses the text and looks up one action, giving null when that action is unbound. The table
    // is not cleared first, so a test that reads several texts must reset the entries itself or
    // old bindings will show through.
    const tControlMapEntry* Read(const std::string& text, int32_t action, int32_t* bound = nullptr) {
        const int32_t count = ReadControlMap(mMap, text.c_str());
        if (bound) *bound = count;
        return mMap.Find(action);
    }

    tControlMapEntry mEntries[NUM_CONTROL_ACTIONS];
    tControlMap mMap;
};

TEST(ControlTables, ActionsMasksAndInputCodesFollowTheGamesLists) {
    EXPECT_STREQ(GetControlActionName(0), "COMMAND_PAUSEMENU");
    // The last action is 304, so 305 is the first index outside the list and gives an empty name,
    // not null.
    EXPECT_STREQ(GetControlActionName(304), "COMMAND_PC_F2");
    EXPECT_STREQ(GetControlActionName(COMMAND_PLAYER_JUMP), "COMMAND_PLAYER_JUMP");
    EXPECT_STREQ(GetControlActionName(305), "");
    const struct {
        int32_t action;
        uint32_t mask;
    } masks[] = {
        {COMMAND_PAUSEMENU, 0x53},
        {COMMAND_PAUSEMENU_BACK, 0xa},
        {COMMAND_FRONTEND_A_BUTTON, 0x35},
        {COMMAND_FRONTEND_START_BUTTON, 0x75},
        {COMMAND_SKIP_CINEMATIC, 0x75},
        {COMMAND_RESERVED, 0x0},
        {COMMAND_DEBUG_TOGGLE_SERIALIZATION_2, 0x7f},
        {COMMAND_KBOARD_EMULATE_LTHUMB_UP, 0x5},
        {COMMAND_PLAYER_JUMP, 0x1},
        {COMMAND_PC_F2, 0x1},
    };
    for (const auto& m : masks) EXPECT_EQ(GetControlActionMask(m.action), m.mask) << GetControlActionName(m.action);
    // An index outside the list has no mask bits, the same result as for COMMAND_RESERVED.
    EXPECT_EQ(GetControlActionMask(-1), 0u);

    // Position in the name list and input code are two different numbers: "KEY_1" is at index 27
    // but has code 2. The map entries store the code.
    const struct {
        int32_t index;
        const char* name;
        int32_t code;
    } inputs[] = {
        {0, "NONE", 255},        {1, "KEY_A", 30},          {27, "KEY_1", 2},       {37, "KEY_NUMPAD0", 82},
        {47, "KEY_LEFT", 203},   {55, "KEY_RCONTROL", 157}, {57, "KEY_RALT", 184},  {59, "KEY_ENTER", 28},
        {63, "KEY_DELETE", 211}, {65, "DPAD_UP", 192},      {68, "DPAD_LEFT", 195}, {69, "LEFT_THUMBSTICK_X", 238},
        {86, "BUTTON_R1", 255},  {100, "MOUSE_RAW_Y", 269}, {101, "KEY_F1", 59},    {103, "KEY_MINUS", 12},
        {104, "KEY_EQUALS", 13},
    };
    for (const auto& i : inputs) {
        EXPECT_STREQ(GetControlInputName(i.index), i.name);
        EXPECT_EQ(GetControlInputCode(i.index), i.code) << i.name;
    }
    // Several names can share a code. NONE and BUTTON_R1 both give 255, so a stored entry cannot
    // tell them apart.
    EXPECT_EQ(INPUT_NONE, BUTTON_R1);
}

TEST_F(ControlMapTest, EntryBindsTwoInputsWithModesAndCombination) {
    const tControlMapEntry* entry =
        Read("COMMAND_PLAYER_JUMP( BUTTON_1, pressed, NONE, none, none)", COMMAND_PLAYER_JUMP);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mInput1, BUTTON_1);
    EXPECT_EQ(entry->mMode1, TRIGGER_PRESSED);
    // An input given as NONE is stored as its code, 255, and not as zero, which is no mark for an
    // empty input.
    EXPECT_EQ(entry->mInput2, 255);
    EXPECT_EQ(entry->mMode2, TRIGGER_NONE);
    EXPECT_EQ(entry->mCombination, COMBINE_NONE);
}

#ifdef GM_SAMPLE_CONTROLS_DIR
// The sample maps bind, on the keyboard and on the pad, every action the player interface reads to
// move, fight, press a microgame's button and open the quick menu: each to a real input (not NONE,
// which a few names also give).
TEST_F(ControlMapTest, TheSampleMapsBindThePlayersMovesAttacksAndTheQuickMenu) {
    const int32_t actions[] = {COMMAND_PLAYER_X,
                               COMMAND_PLAYER_Y,
                               COMMAND_PLAYER_RUN_MAG,
                               COMMAND_PLAYER_QUICK_ATTACK,
                               COMMAND_PLAYER_HEAVY_ATTACK,
                               COMMAND_PLAYER_USE,
                               COMMAND_PLAYER_OBJECT_PICKUP,
                               COMMAND_PLAYER_MINIGAME_OK,
                               COMMAND_PLAYER_HAND_TO_HAND_Y_PRESSED,
                               COMMAND_PLAYER_HAND_TO_HAND_X_PRESSED,
                               COMMAND_PLAYER_HAND_TO_HAND_B_PRESSED,
                               COMMAND_PLAYER_HAND_TO_HAND_A_PRESSED,
                               COMMAND_DEBUG_QUICKIE_MENU,
                               COMMAND_DEBUG_QUICKIE_MENU_SUB1,
                               COMMAND_DEBUG_QUICKIE_MENU_SUB2};
    for (const char* file : {"keymap.txt", "padmap.txt"}) {
        std::ifstream in(std::string(GM_SAMPLE_CONTROLS_DIR) + "/" + file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened gives an empty text. Stopping here names the file instead
        // of reporting each action as unbound.
        ASSERT_FALSE(text.empty()) << file;
        // Without this reset, a binding from the first file could stand in for one that the second
        // file lacks.
        for (tControlMapEntry& entry : mEntries) entry = tControlMapEntry{};
        ReadControlMap(mMap, text.c_str());
        for (int32_t action : actions) {
            const tControlMapEntry* entry = mMap.Find(action);
            ASSERT_NE(entry, nullptr) << file << ": " << GetControlActionName(action);
            EXPECT_NE(entry->mInput1, INPUT_NONE) << file << ": " << GetControlActionName(action);
        }
    }
    // The keyboard's move stick comes from four keys, and a gun's aim and shot from two more.
    for (int32_t action : {COMMAND_KBOARD_EMULATE_LTHUMB_UP, COMMAND_KBOARD_EMULATE_LTHUMB_DOWN,
                           COMMAND_KBOARD_EMULATE_LTHUMB_LEFT, COMMAND_KBOARD_EMULATE_LTHUMB_RIGHT,
                           COMMAND_PLAYER_TOGGLE_ALTERNATE_WEAPON_VIEW, COMMAND_PLAYER_FIRE_WEAPON}) {
        std::ifstream in(std::string(GM_SAMPLE_CONTROLS_DIR) + "/keymap.txt");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const tControlMapEntry* entry = Read(text, action);
        ASSERT_NE(entry, nullptr) << GetControlActionName(action);
        EXPECT_NE(entry->mInput1, INPUT_NONE);
    }
}

// The attack input of each sample map is also the hand-to-hand X button: a player with bare hands
// strikes only by that button (a held weapon's actions read the attack), so the attack key must press,
// hold and release it as the pad's X does.
TEST_F(ControlMapTest, TheSampleAttackInputIsTheHandToHandXButton) {
    for (const char* file : {"keymap.txt", "padmap.txt"}) {
        std::ifstream in(std::string(GM_SAMPLE_CONTROLS_DIR) + "/" + file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (tControlMapEntry& entry : mEntries) entry = tControlMapEntry{};
        ReadControlMap(mMap, text.c_str());
        const tControlMapEntry* attack = mMap.Find(COMMAND_PLAYER_QUICK_ATTACK);
        ASSERT_NE(attack, nullptr) << file;
        const int32_t input = attack->mInput1;
        // Looks the action up in the map just read and evaluates it on the device. An unbound
        // action counts as not firing, so a false result alone proves no binding; each
        // hand-to-hand action used here is also expected to fire once.
        const auto fires = [&](const cTestInputDevice& device, int32_t action) {
            const tControlMapEntry* entry = mMap.Find(action);
            return entry != nullptr && EvaluateControlEntry(device, *entry);
        };
        // The device kind goes with the file, as the two maps name inputs of different devices.
        cTestInputDevice device(std::strcmp(file, "keymap.txt") == 0 ? DEVICE_KIND_KEYBOARD : DEVICE_KIND_PAD);
        // The first frame takes the input from rest to 1, which must give pressed and held
        // together but not released.
        device.Set(input, 1.0f);
        device.Frame();
        EXPECT_TRUE(fires(device, COMMAND_PLAYER_QUICK_ATTACK)) << file;
        EXPECT_TRUE(fires(device, COMMAND_PLAYER_HAND_TO_HAND_X_PRESSED)) << file;
        EXPECT_TRUE(fires(device, COMMAND_PLAYER_HAND_TO_HAND_X_HELD)) << file;
        EXPECT_FALSE(fires(device, COMMAND_PLAYER_HAND_TO_HAND_X_RELEASED)) << file;
        // The second frame brings it back to 0: held ends and released fires in the same update.
        device.Set(input, 0.0f);
        device.Frame();
        EXPECT_FALSE(fires(device, COMMAND_PLAYER_HAND_TO_HAND_X_HELD)) << file;
        EXPECT_TRUE(fires(device, COMMAND_PLAYER_HAND_TO_HAND_X_RELEASED)) << file;
    }
}
#endif

TEST_F(ControlMapTest, WordsMatchWithoutCaseAndByPrefix) {
    // A word matches when it is the beginning of a table name in any case, so "key_numpad" gives
    // KEY_NUMPAD0 and "o" gives the OR combination. Quotes, tabs, comment lines and a carriage
    // return must not disturb this.
    const struct {
        const char* text;
        int32_t input1;
        int32_t mode1;
        int32_t combination;
    } cases[] = {
        {"command_player_jump( key_numpad, PRESSED, NONE, none, None)", KEY_NUMPAD0, TRIGGER_PRESSED, COMBINE_NONE},
        {"COMMAND_PLAYER_JUMP( KEY_F, held, NONE, none, none)", KEY_F, TRIGGER_HELD, COMBINE_NONE},
        {"COMMAND_PLAYER_JUMP( KEY_F1, r, KEY_A, a, o)", KEY_F1, TRIGGER_RELEASED, COMBINE_OR},
        {"COMMAND_PLAYER_JUMP( \"BUTTON_2\", quick, NONE, none, \"and\")", BUTTON_2, TRIGGER_QUICKTIMEDRELEASE,
         COMBINE_AND},
        {"// a comment line\n  COMMAND_PLAYER_JUMP(\tDPAD_UP, tap2, NONE, none, n)\r\n", DPAD_UP, TRIGGER_TAP2,
         COMBINE_NONE},
    };
    for (const auto& c : cases) {
        // All cases bind the same action, so an entry left from the case before would hide a line
        // that failed to parse.
        for (tControlMapEntry& entry : mEntries) entry = tControlMapEntry{};
        const tControlMapEntry* entry = Read(c.text, COMMAND_PLAYER_JUMP);
        ASSERT_NE(entry, nullptr) << c.text;
        EXPECT_EQ(entry->mInput1, c.input1) << c.text;
        EXPECT_EQ(entry->mMode1, c.mode1) << c.text;
        EXPECT_EQ(entry->mCombination, c.combination) << c.text;
    }
}

TEST_F(ControlMapTest, MalformedLinesAreSkippedAndABadClosingEndsTheText) {
    // Two kinds of error are kept apart. An unknown word costs only its own line, so the pause
    // action on the next line is still bound. A wrong closing character ends the reading, so lines
    // after it are lost while those before it stay.
    const struct {
        const char* text;
        bool jumpBound;
        bool pauseBound;
    } cases[] = {
        // The glued word after "(" is skipped with it, so the line's words do not resolve.
        {"COMMAND_PLAYER_JUMP(BUTTON_1, pressed, NONE, none, none)", false, false},
        {"COMMAND_NOT_AN_ACTION( BUTTON_1, pressed, NONE, none, none)\n"
         "COMMAND_PAUSEMENU( BUTTON_START, pressed, NONE, none, none)",
         false, true},
        {"COMMAND_PLAYER_JUMP( BUTTON_9, pressed, NONE, none, none)\n"
         "COMMAND_PAUSEMENU( BUTTON_START, pressed, NONE, none, none)",
         false, true},
        {"COMMAND_PLAYER_JUMP( BUTTON_1, pushed, NONE, none, none)", false, false},
        {"COMMAND_PLAYER_JUMP( BUTTON_1, pressed, NONE, none, xor)", false, false},
        // A bad closing keeps what came before and ends the text.
        {"COMMAND_PAUSEMENU( BUTTON_START, pressed, NONE, none, none)\n"
         "COMMAND_PLAYER_JUMP( BUTTON_1, pressed, NONE, none, none]\n"
         "COMMAND_FRONTEND_A_BUTTON( BUTTON_1, pressed, NONE, none, none)",
         false, true},
        {"COMMAND_PLAYER_JUMP( BUTTON_1, pressed", false, false},
        {"COMMAND_PLAYER_JUMP( \"BUTTON_1, pressed, NONE, none, none)", false, false},  // an unclosed quote
        {"", false, false},
        {"// only a comment", false, false},
    };
    for (const auto& c : cases) {
        // A binding left over from an earlier case would make a skipped line look accepted.
        for (tControlMapEntry& entry : mEntries) entry = tControlMapEntry{};
        ReadControlMap(mMap, c.text);
        EXPECT_EQ(mMap.Find(COMMAND_PLAYER_JUMP) != nullptr, c.jumpBound) << c.text;
        EXPECT_EQ(mMap.Find(COMMAND_PAUSEMENU) != nullptr, c.pauseBound) << c.text;
        // This action is named only after the bad closing bracket, so finding it would mean that
        // reading went on past the error.
        EXPECT_EQ(mMap.Find(COMMAND_FRONTEND_A_BUTTON), nullptr) << c.text;
    }
}

TEST_F(ControlMapTest, WordsOfSixtyFourCharactersMatchNothing) {
    // A word one character below the limit is still compared, but it begins no trigger mode, so
    // the line binds nothing.
    const std::string longest(63, 'K');
    // Five characters and 59 more make 64, the first length that is refused.
    const std::string tooLong = "KEY_A" + std::string(59, 'A');  // 64 characters that begin like KEY_A
    EXPECT_EQ(Read("COMMAND_PLAYER_JUMP( " + tooLong + ", pressed, NONE, none, none)", COMMAND_PLAYER_JUMP), nullptr);
    EXPECT_EQ(Read("COMMAND_PLAYER_JUMP( KEY_A, " + longest + ", NONE, none, none)", COMMAND_PLAYER_JUMP), nullptr);
    const std::string huge(100000, 'X');  // scanned to its end, never copied
    EXPECT_EQ(Read(huge + "( KEY_A, pressed, NONE, none, none)", COMMAND_PLAYER_JUMP), nullptr);
    // An ordinary line still binds on the same map, so the null results above come from the words
    // and not from a reader left in a bad state.
    EXPECT_NE(Read("COMMAND_PLAYER_JUMP( KEY_A, pressed, NONE, none, none)", COMMAND_PLAYER_JUMP), nullptr);
}

// Map files come from outside: any bytes read to their terminator without running past it.
TEST_F(ControlMapTest, ArbitraryTextNeverRunsPastItsEnd) {
    testsupport::cFinalSwitch quiet(1);  // the skipped lines' logs would flood the output
    // The seed is fixed and this generator is defined by the standard, so each run produces the
    // same numbers and a failing text can be made again.
    std::mt19937 random(20261221);
    // The marks that steer the parser are mixed with letters and two bytes above 127. Where char
    // is signed those two are negative, which would upset a table lookup that used them as an
    // index.
    const char characters[] = {'(', ')', ',', '"', '/', ' ', '\t', '\n', '\r', 'A', 'K', '_', '1', '\x80', '\xff'};
    const std::string words[] = {"COMMAND_PLAYER_JUMP", "KEY_A", "pressed", "none", "NONE", "or", "//"};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Lengths run from 0 to 199, so empty texts occur too. The last piece may be a whole word,
        // so a text can end a little over its length.
        const int length = static_cast<int>(random() % 200);
        while (static_cast<int>(text.size()) < length) {
            // About a third of the pieces are real words. Single characters would seldom spell an
            // action, and the deeper steps of the parser would hardly be reached.
            if (random() % 3 == 0)
                text += words[random() % (sizeof(words) / sizeof(words[0]))];
            else
                text += characters[random() % sizeof(characters)];
        }
        // An exact-size copy, so that the sanitizer sees any read past the terminator.
        std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        // The extra byte is the terminator, the one thing that tells the reader where to stop.
        std::memcpy(exact.get(), text.c_str(), text.size() + 1);
        const int32_t bound = ReadControlMap(mMap, exact.get());
        // How many lines bind by chance is of no interest; the count only has to be a valid one.
        EXPECT_GE(bound, 0);
    }
}

TEST_F(ControlMapTest, LaterLineWins) {
    int32_t bound = 0;
    const tControlMapEntry* entry = Read(
        "COMMAND_PLAYER_JUMP( BUTTON_1, pressed, NONE, none, none)\n"
        "COMMAND_PLAYER_JUMP( BUTTON_2, held, NONE, none, none)\n",
        COMMAND_PLAYER_JUMP, &bound);
    ASSERT_NE(entry, nullptr);
    // The count is of lines accepted, not of different actions: two lines for the same action give
    // 2, although one entry remains.
    EXPECT_EQ(bound, 2);
    EXPECT_EQ(entry->mInput1, BUTTON_2);
    EXPECT_EQ(entry->mMode1, TRIGGER_HELD);
}

TEST(ControlLookups, NameTablesMatchByPrefixWithoutCase) {
    // The three lookups share one signature, so a single table can drive them all. The text must
    // begin the name, not merely occur in it: "nor" and "hold" fail. Nor may it be longer than the
    // name, as "KEY_AA" is beside KEY_A. A shortened word such as "tap" gives one definite mode,
    // here 5.
    const struct {
        int32_t (*lookup)(const char*, int32_t);
        const char* text;
        int32_t expected;
    } cases[] = {
        {FindTriggerMode, "held", 0},
        {FindTriggerMode, "Pressed", 1},
        {FindTriggerMode, "PRESSED", 1},
        {FindTriggerMode, "none", 8},
        {FindTriggerMode, "tap", 5},
        {FindTriggerMode, "hold", -1},
        {FindCombination, "none", 0},
        {FindCombination, "OR", 3},
        {FindCombination, "nor", -1},
        {FindControlInputCode, "KEY_A", 30},
        {FindControlInputCode, "key_left", 203},
        {FindControlInputCode, "NONE", 255},
        {FindControlInputCode, "BUTTON_R1", 255},
        {FindControlInputCode, "KEY_NUMPAD", 82},
        {FindControlInputCode, "BUTTON_", 246},
        {FindControlInputCode, "DPAD_LEFT", 195},
        {FindControlInputCode, "MOUSE_RAW_Y", 269},
        {FindControlInputCode, "KEY_AA", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lookup(c.text, static_cast<int32_t>(std::strlen(c.text))), c.expected) << c.text;
    // Only the given length is compared: the rest of the text does not matter.
    EXPECT_EQ(FindTriggerMode("pressed, held", 7), 1);
    // Five characters are "KEY_B", code 48. This lets the map reader look words up in place,
    // without cutting them out of the text first.
    EXPECT_EQ(FindControlInputCode("KEY_Bxyz", 5), 48);
}

TEST(ControlLookups, LengthsOfZeroAndSixtyFourAndMoreGiveMinusOne) {
    // The text holds exactly as many characters as the limit, while the last length tried claims
    // ten more than that. The lookups must therefore refuse a length before they read a single
    // character.
    const std::string longName(MAX_CONTROL_WORD_LENGTH, 'a');
    for (int32_t length : {0, -1, MAX_CONTROL_WORD_LENGTH, MAX_CONTROL_WORD_LENGTH + 10}) {
        EXPECT_EQ(FindTriggerMode(longName.c_str(), length), -1);
        EXPECT_EQ(FindCombination(longName.c_str(), length), -1);
        EXPECT_EQ(FindControlInputCode(longName.c_str(), length), -1);
    }
    // This map has no entries set. Looking up an action by name needs only the count and the name
    // function.
    tControlMap map;
    map.mCount = NUM_CONTROL_ACTIONS;
    map.mNameQuery = GetControlActionName;
    // An empty word would be the beginning of any name, so a length of zero has to be turned away
    // on its own.
    EXPECT_EQ(FindControlAction(map, "COMMAND_PAUSEMENU", 0), -1);
}

TEST_F(ControlMapTest, ActionLookupNeedsTheWholeName) {
    // Unlike inputs and modes, an action must match in full, though still in any case. With 18 of
    // its 19 letters or with one letter too many it is not found, so a shortened name cannot bind
    // a different action by accident.
    EXPECT_EQ(FindControlAction(mMap, "command_player_jump", 19), COMMAND_PLAYER_JUMP);
    EXPECT_EQ(FindControlAction(mMap, "COMMAND_PLAYER_JUM", 18), -1);
    EXPECT_EQ(FindControlAction(mMap, "COMMAND_PLAYER_JUMPX", 20), -1);
}

TEST_F(ControlMapTest, SetterStoresSixWordsAndIgnoresIndicesOutsideTheTable) {
    // After the action index come the valid flag, first input and mode, second input and mode, and
    // the combination.
    mMap.SetEntry(3, 1, 30, 1, 48, 2, COMBINE_OR);
    const tControlMapEntry* entry = mMap.Find(3);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mInput1, 30);
    EXPECT_EQ(entry->mMode1, 1);
    EXPECT_EQ(entry->mInput2, 48);
    EXPECT_EQ(entry->mMode2, 2);
    EXPECT_EQ(entry->mCombination, COMBINE_OR);
    // A valid flag of 0 unbinds the action, and Find then gives null as if it had never been set.
    mMap.SetEntry(3, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(mMap.Find(3), nullptr);
    // Only the count is lowered; the array keeps its full size. A wrong write to index 4 would
    // therefore land in real memory, where the check below can see it.
    mMap.mCount = 4;  // the records past the count must stay untouched
    mMap.SetEntry(4, 1, 30, 1, 30, 1, 0);
    mMap.SetEntry(-1, 1, 30, 1, 30, 1, 0);
    EXPECT_FALSE(mEntries[4].mValid);
}

TEST(ControlEvaluation, TriggerModesReadTheFrameChannel) {
    // Each row: the values fed one frame each, then the modes that must be true in the last frame.
    const struct {
        // Pressed holds for the first frame alone: after {1, 1} only held is left. One frame down
        // and one up is a release and also a quick one. After 22 frames down the repeat modes are
        // silent in that last frame.
        std::vector<float> values;
        std::vector<int32_t> trueModes;
    } cases[] = {
        {{1.0f}, {TRIGGER_HELD, TRIGGER_PRESSED, TRIGGER_REPEAT, TRIGGER_ACCELREPEAT}},
        {{1.0f, 1.0f}, {TRIGGER_HELD}},
        {{1.0f, 0.0f}, {TRIGGER_RELEASED, TRIGGER_QUICKTIMEDRELEASE}},
        {std::vector<float>(22, 1.0f), {TRIGGER_HELD}},
    };
    for (const auto& c : cases) {
        // A new device for each row, because the modes depend on the history of the channel and
        // not just on its present value.
        cTestInputDevice device;
        for (float value : c.values) {
            device.Set(BUTTON_1, value);
            device.Frame();
        }
        // Goes through all the modes, so one that is not listed for a row must be false and not
        // merely unmentioned.
        for (int32_t mode = 0; mode < NUM_TRIGGER_MODES; ++mode) {
            bool expected = false;
            for (int32_t m : c.trueModes) expected = expected || m == mode;
            EXPECT_EQ(EvaluateControlInput(device, BUTTON_1, mode), expected) << "mode " << mode;
        }
    }

    // Released after 21 updates held: a release, but not a quick one.
    cTestInputDevice device;
    for (int i = 0; i < 21; ++i) {
        device.Set(BUTTON_1, 1.0f);
        device.Frame();
    }
    device.Set(BUTTON_1, 0.0f);
    device.Frame();
    EXPECT_TRUE(EvaluateControlInput(device, BUTTON_1, TRIGGER_RELEASED));
    EXPECT_FALSE(EvaluateControlInput(device, BUTTON_1, TRIGGER_QUICKTIMEDRELEASE));
    // A code that belongs to no input is simply not held.
    EXPECT_FALSE(EvaluateControlInput(device, 600, TRIGGER_HELD));
}

TEST(ControlEvaluation, TapModesFireWhenTheWindowCloses) {
    cTestInputDevice device;
    // Two presses, each followed by a release, with one update for each value.
    const float taps[] = {1.0f, 0.0f, 1.0f, 0.0f};
    for (float value : taps) {
        device.Set(BUTTON_2, value);
        device.Frame();
    }
    int frames = 0;
    // The limit of 20 ends the loop if the mode never fires; the count would then be 20 and the
    // check below would fail instead of the test hanging.
    while (!EvaluateControlInput(device, BUTTON_2, TRIGGER_TAP2) && frames < 20) {
        device.Set(BUTTON_2, 0.0f);
        device.Frame();
        ++frames;
    }
    // The window of 15 opens at the second press and counts down once per update from then on: 14 after
    // the press, 13 after the release, then 13 more updates to close it.
    EXPECT_EQ(frames, 13);
    // The number of taps is matched exactly: two taps do not also count as one when the window
    // closes.
    EXPECT_FALSE(EvaluateControlInput(device, BUTTON_2, TRIGGER_TAP1));
}

TEST(ControlEvaluation, CombinationsJoinTheTwoInputs) {
    cTestInputDevice device;
    device.Set(BUTTON_1, 1.0f);
    // One input is down and the other at rest, so each rule can be tried with the second input
    // both true and false.
    device.Set(BUTTON_L1, 0.0f);
    device.Frame();
    // NONE ignores the second input, AND needs both, and NOT needs the first without the second,
    // so BUTTON_1 against itself is false. In the OR rows the first mode is TRIGGER_NONE, which
    // never fires, so the result is that of the second input alone.
    const struct {
        int32_t combination;
        int32_t mode1;
        int32_t input2;
        bool expected;
    } cases[] = {
        {COMBINE_NONE, TRIGGER_HELD, BUTTON_L1, true}, {COMBINE_AND, TRIGGER_HELD, BUTTON_L1, false},
        {COMBINE_AND, TRIGGER_HELD, BUTTON_1, true},   {COMBINE_NOT, TRIGGER_HELD, BUTTON_L1, true},
        {COMBINE_NOT, TRIGGER_HELD, BUTTON_1, false},  {COMBINE_OR, TRIGGER_NONE, BUTTON_1, true},
        {COMBINE_OR, TRIGGER_NONE, BUTTON_L1, false},
    };
    for (const auto& c : cases) {
        tControlMapEntry entry;
        entry.mValid = true;
        entry.mInput1 = BUTTON_1;
        entry.mMode1 = c.mode1;
        entry.mInput2 = c.input2;
        // The second input is tested with the same mode in every row, so only its channel decides
        // its part.
        entry.mMode2 = TRIGGER_HELD;
        entry.mCombination = c.combination;
        EXPECT_EQ(EvaluateControlEntry(device, entry), c.expected) << c.combination << " " << c.input2;
    }
}

TEST(ControlEvaluation, AnalogValueFallsBackToTheSecondInputOnlyForOr) {
    cTestInputDevice device;
    device.Set(LEFT_THUMBSTICK_X, 0.0f);
    // The value is negative so that the test also shows that the sign is kept and that a stick
    // pushed the other way is not taken for zero.
    device.Set(RIGHT_THUMBSTICK_X, -0.5f);
    device.Frame();
    tControlMapEntry entry;
    entry.mValid = true;
    entry.mInput1 = LEFT_THUMBSTICK_X;
    entry.mInput2 = RIGHT_THUMBSTICK_X;
    entry.mCombination = COMBINE_OR;
    // The first stick reads 0, so OR takes the -0.5 of the second.
    EXPECT_FLOAT_EQ(ReadControlEntryValue(device, entry), -0.5f);
    entry.mCombination = COMBINE_AND;
    // With AND the second stick is not consulted, and the 0 of the first is the answer even though
    // the other one is moved.
    EXPECT_FLOAT_EQ(ReadControlEntryValue(device, entry), 0.0f);
}

}  // namespace
