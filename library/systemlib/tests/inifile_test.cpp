// Settings files: the value rules, prefix and exact matching, directives and includes, the table's
// limits, and malformed text that must end cleanly.
#include "library/systemlib/common/inifile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/files/files.h"

namespace {

// Gives each test a fresh settings object. The library holds one instance at a time, so mSettings
// points at that shared instance and the fixture destroys it after the test.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { Create(2512, 64); }
    void TearDown() override { DestroySettings(); }
    // May be called again inside a test to start with an empty table. The old instance has to go
    // first, because CreateSettings gives null while one exists. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void Create(int32_t capacity, int32_t width) {
        DestroySettings();
        // The width comes before the capacity in this call, the reverse of the helper's own
        // parameters.
        mSettings = CreateSettings(MEM_TEMP, width, capacity);
        ASSERT_NE(mSettings, nullptr);
    }
    // Parses a text and gives where the parser stopped, as an offset.
    size_t Parse(const std::string& text, const char* fileName = "master.ini") {
        const char* cursor = text.c_str();
        // The parser moves the cursor through the caller's text, so the difference from its start
        // is the stop position.
        mSettings->Parse(fileName, &cursor);
        return static_cast<size_t>(cursor - text.c_str());
    }
    std::string Value(const char* key) {
        const char* value = mSettings->GetValue(key);
        // A null pointer must not reach the std::string constructor; the marker also lets tests
        // compare absent keys like ordinary values.
        return value ? value : "(missing)";
    }
    static void Write(const std::string& path, const std::string& text) {
        // Binary mode keeps line breaks exactly as the test wrote them.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    cIniFile* mSettings = nullptr;
};

TEST_F(IniFileTest, OneInstanceAtATime) {
    EXPECT_EQ(GetSettings(), mSettings);
    // A second create is refused and leaves the first instance in place.
    EXPECT_EQ(CreateSettings(MEM_TEMP, 64, 10), nullptr);
    DestroySettings();
    EXPECT_EQ(GetSettings(), nullptr);
    DestroySettings();  // no instance: nothing happens
    // mSettings pointed at the destroyed instance until here.
    mSettings = CreateSettings(MEM_TEMP, 64, 10);
    EXPECT_NE(mSettings, nullptr);
    EXPECT_EQ(mSettings->GetCount(), 0);
}

TEST_F(IniFileTest, ValueRules) {
    struct tCase {
        const char* mText;
        const char* mKey;
        const char* mValue;
    };
    const tCase cases[] = {
        {"a = 1\na = 2\n", "a", "2"},         // a later value replaces an earlier one
        {"path = x/y\n", "path", "x"},        // '/' ends an unquoted value
        {"path = \"x/y\"\n", "path", "x/y"},  // quoted values keep it
        {"name = \"two words\"\n", "name", "two words"},
        {"k=v", "k", "v"},                    // no blanks needed, no final line break needed
        {"k = // comment\n  v\n", "k", "v"},  // "//" where the value starts: taken from the next line
        {"// only a comment\nk = 5 // trailing\n", "k", "5"},
        {"\tk\t=\t7\r\n", "k", "7"},
        // keys may hold blanks, written plainly or quoted
        {"Enable Player from picking up props behind walls = true\n",
         "Enable Player from picking up props behind walls", "true"},
        {"x = 1\nEnable Player  \t= TRUE\n", "Enable Player", "TRUE"},
        {"\"quoted key\" = 3\n", "quoted key", "3"},
    };
    for (const tCase& c : cases) {
        // The rows reuse keys such as "k" and "a", so each starts with an empty table.
        Create(16, 64);
        Parse(c.mText);
        EXPECT_EQ(Value(c.mKey), c.mValue) << c.mText;
    }
}

// The value ends at the blank, so y at offset 6 starts a new key. The parser then passes the line
// break looking for "=", meets b at offset 8 and gives up, which also loses b = 2.
TEST_F(IniFileTest, UnquotedValueWithABlankEndsTheParseAtTheSecondWord) {
    const std::string text = "a = x y\nb = 2\n";
    const size_t stop = Parse(text);
    EXPECT_EQ(Value("a"), "x");
    EXPECT_EQ(Value("b"), "(missing)");
    EXPECT_EQ(text.substr(stop, 2), "b ");  // y has no "=": the parser stops where it looked for one
}

// In the first text b has nothing after its "=" and is not stored at all, not even as an empty
// value. In the second, "lonely" has no "=" before the next line, and c is lost with it.
TEST_F(IniFileTest, KeyWithoutValueOrEqualsEndsTheLevel) {
    Parse("a = 1\nb =\n");
    EXPECT_EQ(Value("a"), "1");
    EXPECT_EQ(mSettings->GetCount(), 1);
    Create(16, 64);
    Parse("a = 1\nlonely\nc = 3\n");
    EXPECT_EQ(Value("a"), "1");
    EXPECT_EQ(Value("c"), "(missing)");
}

// Prefix matching also applies when storing: "RENDER.force" finds the longer key already in the
// table, so its value is overwritten, the stored name stays and no second entry appears. This
// depends on the longer key coming first.
TEST_F(IniFileTest, WrittenPrefixOfAStoredKeyReplacesItsValue) {
    Parse("RENDER.forcesoftware = false\nRENDER.force = true\n");
    EXPECT_EQ(mSettings->GetCount(), 1);
    EXPECT_STREQ(mSettings->GetKey(0), "RENDER.forcesoftware");
    EXPECT_EQ(Value("RENDER.forcesoftware"), "true");
}

TEST_F(IniFileTest, PrefixAndExactMatching) {
    Parse("RENDER.forcesoftware = TRUE\nother = 3\n");
    EXPECT_TRUE(mSettings->GetBool("RENDER.force"));  // prefix mode: the first key that begins with it
    EXPECT_EQ(mSettings->GetInt("oth"), 3);
    // The mode affects lookups in a table that is already filled; nothing has to be parsed again.
    mSettings->SetPrefixMatch(false);
    EXPECT_FALSE(mSettings->GetBool("RENDER.force"));
    EXPECT_EQ(mSettings->GetInt("oth"), 0);
    EXPECT_TRUE(mSettings->GetBool("RENDER.forcesoftware"));
    EXPECT_EQ(mSettings->GetValue("RENDER.forcesoftwareX"), nullptr);
    // FindKey compares just the given number of characters, even with prefix matching off, so 6
    // characters of "RENDER" match entry 0.
    EXPECT_EQ(mSettings->FindKey("RENDER", 6), 0);
    // The stored key has 20 characters, so a comparison over 21 must fail at the X.
    EXPECT_EQ(mSettings->FindKey("RENDER.forcesoftwareX", 21), -1);
    EXPECT_EQ(mSettings->FindKey("render", 6), -1);  // case-sensitive
}

// Keys longer than the inline form are looked up by their own characters, not the line after them.
TEST_F(IniFileTest, LongKeysAreFoundExactly) {
    const std::string key = "RENDER.a_setting_name_of_forty_characters";
    // Guards the premise of the test: if the key were shortened to 30 characters or fewer, the
    // long form would no longer be exercised.
    ASSERT_GT(key.size(), 30u);
    Parse(key + " = 7\nnext = 2\n");
    ASSERT_EQ(mSettings->GetCount(), 2);
    EXPECT_EQ(std::string(mSettings->GetKey(0)), key);
    // Exact mode is needed here, since a prefix lookup would still succeed if the stored key ran
    // on into the text after it.
    mSettings->SetPrefixMatch(false);
    EXPECT_EQ(Value(key.c_str()), "7");
    EXPECT_EQ(Value("next"), "2");
}

TEST_F(IniFileTest, TypedGetters) {
    Parse(
        "t1 = true\nt2 = TRUE\nt3 = True\nf1 = 1\nf2 = yes\nf3 = truex\nf4 = \"tru\"\n"
        "i1 = -42\ni2 = 17abc\ni3 = abc\ni4 = 99999999999\nfl = 2.5\nfl2 = -1e2\n");
    for (const char* key : {"t1", "t2", "t3"}) EXPECT_TRUE(mSettings->GetBool(key)) << key;
    // Only the word true counts, in the three spellings above: 1 and yes are false, and so are a
    // longer word (truex) and a shorter one (tru).
    for (const char* key : {"f1", "f2", "f3", "f4", "missing"}) EXPECT_FALSE(mSettings->GetBool(key)) << key;
    EXPECT_EQ(mSettings->GetInt("i1"), -42);
    // Conversion takes the leading digits and stops at the first other character, so a value
    // without leading digits, such as abc, gives 0.
    EXPECT_EQ(mSettings->GetInt("i2"), 17);
    EXPECT_EQ(mSettings->GetInt("i3"), 0);
    // A number too large for 32 bits is held at the largest int32_t instead of wrapping round.
    EXPECT_EQ(mSettings->GetInt("i4"), 2147483647);
    EXPECT_EQ(mSettings->GetInt("missing"), 0);
    EXPECT_FLOAT_EQ(mSettings->GetFloat("fl"), 2.5f);
    EXPECT_FLOAT_EQ(mSettings->GetFloat("fl2"), -100.0f);
    EXPECT_FLOAT_EQ(mSettings->GetFloat("missing"), 0.0f);
}

TEST_F(IniFileTest, LongValueIsCutToTheSlot) {
    const std::string value(70, 'v');
    Parse("k = " + value + "\n");
    // A 64-byte slot holds 63 characters and the terminator, so 7 of the 70 are dropped.
    EXPECT_EQ(Value("k"), value.substr(0, 63));
}

TEST_F(IniFileTest, FullTableDropsNewKeysAndUpdates) {
    Create(32, 64);
    std::string text;
    // The trailing x keeps any key from being a prefix of another: key1 would match key10, but
    // key1x does not match key10x.
    for (int i = 0; i < 33; ++i) text += "key" + std::to_string(i) + "x = " + std::to_string(i) + "\n";
    text += "key0x = changed\n";
    Parse(text);
    EXPECT_EQ(mSettings->GetCount(), 32);
    EXPECT_EQ(Value("key31x"), "31");
    EXPECT_EQ(Value("key32x"), "(missing)");
    // Once the 32 slots are taken, a new value for an existing key is dropped as well, so key0x
    // keeps its first value.
    EXPECT_EQ(Value("key0x"), "0");
}

// The platform name is not matched even for PC, so the first branch is skipped and the #else
// branch read. While skipping, inner blocks are counted: the inner #else does not bring d back,
// and e still belongs to the skipped outer branch. Reading resumes at the outer #else with f.
TEST_F(IniFileTest, IfPlatformNeverMatchesAndHonoursNesting) {
    Parse(
        "a = 1\n"
        "#ifplatform PC\n"
        "b = 2\n"
        "#ifplatform Other\n"
        "c = 3\n"
        "#else\n"
        "d = 4\n"
        "#endif\n"
        "e = 5\n"
        "#else\n"
        "f = 6\n"
        "#endif\n"
        "g = 7\n");
    for (const char* key : {"b", "c", "d", "e"}) EXPECT_EQ(Value(key), "(missing)") << key;
    EXPECT_EQ(Value("a"), "1");
    EXPECT_EQ(Value("f"), "6");
    EXPECT_EQ(Value("g"), "7");
}

TEST_F(IniFileTest, IfPlatformWithoutElse) {
    // A blank between # and the directive name is accepted.
    Parse("# ifplatform win\nb = 2\n#endif\nc = 3\n");
    EXPECT_EQ(Value("b"), "(missing)");
    EXPECT_EQ(Value("c"), "3");
}

TEST_F(IniFileTest, StrayDirectivesEndTheText) {
    Parse("a = 1\n#endif\nb = 2\n");
    EXPECT_EQ(Value("b"), "(missing)");
    Create(16, 64);
    // Without an open block, #else ends the parse rather than starting a skip, so the #endif after
    // it does not bring c back.
    Parse("a = 1\n#else\nb = 2\n#endif\nc = 3\n");
    EXPECT_EQ(Value("a"), "1");
    EXPECT_EQ(Value("b"), "(missing)");
    EXPECT_EQ(Value("c"), "(missing)");
    Create(16, 64);
    Parse("#ifplatform x\na = 1\n");  // no endif: skipping ends with the text
    EXPECT_EQ(mSettings->GetCount(), 0);
}

TEST_F(IniFileTest, UnknownDirectiveAndMalformedIncludeAreIgnored) {
    // Only the unknown directive word is passed over. The rest of its line is read as usual, which
    // is why a gets the value 1.
    Parse("#pragma a = 1\n#include sub.ini\n#include \"\"\nb = 2\n");
    EXPECT_EQ(Value("a"), "1");
    EXPECT_EQ(Value("b"), "2");
}

TEST_F(IniFileTest, LineStartingWithEqualsIsSkipped) {
    Parse("= 5\n  =\nk = 1\n==\n");
    EXPECT_EQ(Value("k"), "1");
    EXPECT_EQ(mSettings->GetCount(), 1);
}

// Each #else branch is read and opens the next block inside it, so the text goes 200 levels deep
// without closing one. The nesting limit ends the parse before it reaches a.
TEST_F(IniFileTest, DeepBlockNestingEndsWithAnError) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "#ifplatform x\n#else\n";
    text += "a = 1\n";
    Parse(text);
    EXPECT_EQ(Value("a"), "(missing)");
}

// Loading by path goes through the file system.
class IniFileLoadTest : public IniFileTest {
protected:
    void SetUp() override {
        IniFileTest::SetUp();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    }
    // Undoes SetUp in reverse order: the file system goes before the threads, and the settings go
    // last.
    void TearDown() override {
        cFileSystem::Shutdown();
        ShutdownThreads();
        IniFileTest::TearDown();
    }
};

// An include is read in place, at the point where it stands. So a = 5 from abs.ini replaces the a
// = 1 read before it, and c is read after both includes return. The relative name is looked up in
// data, the folder of a.ini, while the absolute one is used as it is.
TEST_F(IniFileLoadTest, IncludesResolveAgainstTheIncludingFile) {
    testsupport::cTempFolder folder;
    const std::string data = folder.File("data");
    ASSERT_EQ(std::system(("mkdir -p '" + data + "'").c_str()), 0);
    Write(data + "/a.ini", "a = 1\n#include \"sub.ini\"\nc = 3\n");
    Write(data + "/sub.ini", "b = 2\n#include \"" + folder.File("abs.ini") + "\"\n");
    Write(folder.File("abs.ini"), "d = 4\na = 5\n");
    mSettings->Load((data + "/a.ini").c_str());
    EXPECT_EQ(Value("a"), "5");
    EXPECT_EQ(Value("b"), "2");
    EXPECT_EQ(Value("c"), "3");
    EXPECT_EQ(Value("d"), "4");
}

TEST_F(IniFileLoadTest, MissingOrEmptyFilesChangeNothing) {
    testsupport::cTempFolder folder;
    Write(folder.File("empty.ini"), "");
    // The include that cannot be opened comes first, so finding a shows that the parse carries on
    // past it.
    Write(folder.File("main.ini"), "#include \"nothere.ini\"\na = 1\n");
    mSettings->Load(folder.File("missing.ini").c_str());
    mSettings->Load(folder.File("empty.ini").c_str());
    EXPECT_EQ(mSettings->GetCount(), 0);
    mSettings->Load(folder.File("main.ini").c_str());
    EXPECT_EQ(Value("a"), "1");
}

// The include of a file that is still being read is passed over, and the parse continues with the
// line after it.
TEST_F(IniFileLoadTest, SelfIncludeKeepsTheKeysAroundIt) {
    testsupport::cTempFolder folder;
    Write(folder.File("loop.ini"), "n = 1\n#include \"loop.ini\"\nafter = 2\n");
    mSettings->Load(folder.File("loop.ini").c_str());
    EXPECT_EQ(Value("n"), "1");
    EXPECT_EQ(Value("after"), "2");
}

// Every file a read loads is read from its start once: the reads at offset 0 count the loads.
std::atomic<int32_t> gLoadsSeen{0};
// The counter is atomic, so this callback may run on a thread other than the test's. A file read
// in several pieces still counts once, because only its first piece starts at offset 0.
void CountLoads(int32_t kind, uint64_t offset, uint32_t) {
    if (kind == 0 && offset == 0) ++gLoadsSeen;
}

// An include is cut only while its target is still open further up the chain. In the mutual case
// b.ini cannot reopen a.ini, so it sets last = b, and a.ini then sets last = a. In the diamond,
// base.ini is closed again before right.ini asks for it, so the loads are top, left, base, right,
// base: five.
TEST_F(IniFileLoadTest, IncludeCyclesAreCutAndEveryReadEndsWithItsKeys) {
    struct tFile {
        const char* name;
        const char* text;
    };
    struct tCase {
        const char* what;
        std::vector<tFile> files;
        int32_t loads;  // the first file once, then every include that is followed
        std::vector<std::pair<const char*, const char*>> keys;
    } cases[] = {
        {"self-include, three times",
         {{"master.ini",
           "n = 1\n#include \"master.ini\"\n#include \"master.ini\"\n#include \"master.ini\"\nafter = 2\n"}},
         1,
         {{"n", "1"}, {"after", "2"}}},
        {"self-include by other spellings of the same path",
         {{"master.ini",
           "#include \"./master.ini\"\n#include \"sub/../MASTER.INI\"\n#include \"sub\\..\\master.ini\"\nn = 1\n"}},
         1,
         {{"n", "1"}}},
        {"mutual include",
         {{"a.ini", "a = 1\n#include \"b.ini\"\nlast = a\n"}, {"b.ini", "b = 2\n#include \"a.ini\"\nlast = b\n"}},
         2,
         {{"a", "1"}, {"b", "2"}, {"last", "a"}}},
        {"diamond: both sides include the same file, which is read for each",
         {{"top.ini", "#include \"left.ini\"\n#include \"right.ini\"\ntop = 1\n"},
          {"left.ini", "left = 1\n#include \"base.ini\"\n"},
          {"right.ini", "right = 1\n#include \"base.ini\"\n"},
          {"base.ini", "base = 1\n#include \"top.ini\"\n"}},
         5,
         {{"top", "1"}, {"left", "1"}, {"right", "1"}, {"base", "1"}}},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.what);
        testsupport::cTempFolder folder;
        for (const tFile& file : test.files) Write(folder.File(file.name), file.text);
        Create(2512, 64);
        gLoadsSeen = 0;
        // The trace is on only around Load, so the count covers this one read.
        files::SetTransferTrace(CountLoads);
        mSettings->Load(folder.File(test.files[0].name).c_str());
        files::SetTransferTrace(nullptr);
        EXPECT_EQ(gLoadsSeen.load(), test.loads);
        EXPECT_EQ(mSettings->GetCount(), static_cast<int32_t>(test.keys.size()));
        for (const auto& [key, value] : test.keys) EXPECT_EQ(Value(key), value) << key;
    }
}

// Twelve files each including the next three times: without a bound on the whole read that is 3^12
// loads; the read stops following includes after 256 and still ends with every file's keys.
TEST_F(IniFileLoadTest, IncludesOfOneReadAreCapped) {
    testsupport::cTempFolder folder;
    constexpr int32_t FILES = 12;
    for (int32_t i = 0; i < FILES; ++i) {
        std::string text = "f" + std::to_string(i) + " = 1\n";
        // The last file includes nothing, so the chain ends by itself, and its 11 levels stay
        // below the nesting limit of 16. That leaves the total as the only bound at work.
        if (i + 1 < FILES)
            for (int32_t copy = 0; copy < 3; ++copy) text += "#include \"f" + std::to_string(i + 1) + ".ini\"\n";
        Write(folder.File("f" + std::to_string(i) + ".ini"), text);
    }
    for (int32_t read = 0; read < 2; ++read) {  // the count belongs to one read, not to the object
        gLoadsSeen = 0;
        files::SetTransferTrace(CountLoads);
        mSettings->Load(folder.File("f0.ini").c_str());
        files::SetTransferTrace(nullptr);
        // The first file is not an include, hence the 1 added to the limit.
        EXPECT_EQ(gLoadsSeen.load(), 1 + cIniFile::MAX_INCLUDES_PER_READ);
        // Each file states its key before its includes, and the first descent from f0 to f11 needs
        // just 11 includes, so all the keys are stored long before the limit is reached.
        for (int32_t i = 0; i < FILES; ++i) EXPECT_EQ(Value(("f" + std::to_string(i)).c_str()), "1") << i;
    }
}

// A chain of distinct files still stops at the nesting limit: the first file and 16 levels below it.
TEST_F(IniFileLoadTest, DeepIncludeChainStopsAtTheDepthLimit) {
    testsupport::cTempFolder folder;
    for (int32_t i = 0; i < 20; ++i)
        Write(folder.File("d" + std::to_string(i) + ".ini"),
              "d" + std::to_string(i) + " = 1\n#include \"d" + std::to_string(i + 1) + ".ini\"\n");
    mSettings->Load(folder.File("d0.ini").c_str());
    // d0 is the starting file and d16 the sixteenth level below it. d16 is still read, but its own
    // include of d17 is not followed.
    EXPECT_EQ(Value("d16"), "1");
    EXPECT_EQ(Value("d17"), "(missing)");
}

TEST_F(IniFileLoadTest, IncludesCanBeSwitchedOff) {
    testsupport::cTempFolder folder;
    Write(folder.File("other.ini"), "secret = 1\n");
    mSettings->SetIncludesAllowed(false);
    // The text is parsed from memory under a name that is not a file path. The refused include
    // does not end it, so the flag on the next line is still stored.
    Parse("#include \"" + folder.File("other.ini") + "\"\nDLCPackageFlag = 01\n", "TempDLCData");
    EXPECT_EQ(Value("secret"), "(missing)");
    // Values are kept as text, so the leading zero survives.
    EXPECT_EQ(Value("DLCPackageFlag"), "01");
}

// A path without a separator gets "." as its directory, so the result always names a folder, even
// for an empty path. The stem loses the extension, and a dot inside a folder name, as in x/y.z,
// stays with the directory.
TEST(IniFilePaths, SplitPath) {
    struct tCase {
        const char* mPath;
        const char* mDirectory;
        const char* mStem;
    };
    const tCase cases[] = {
        {"master.ini", ".", "master"},
        {"data/a.ini", "data", "a"},
        {"data\\sub\\a.ini", "data\\sub", "a"},
        {"/a.ini", ".", "/a"},  // the first character is not examined
        {"noextension", ".", "noextension"},
        {"x/y.z/w.ini", "x/y.z", "w"},
        {"", ".", ""},
    };
    for (const tCase& c : cases) {
        char directory[256];
        char stem[256];
        SplitPath(c.mPath, directory, sizeof(directory), stem, sizeof(stem));
        EXPECT_STREQ(directory, c.mDirectory) << c.mPath;
        EXPECT_STREQ(stem, c.mStem) << c.mPath;
    }
    // Each output is cut to its own buffer: 4 bytes leave room for three characters and the
    // terminator.
    char small[4];
    char stem[4];
    SplitPath("longdirectory/longname.ini", small, sizeof(small), stem, sizeof(stem));
    EXPECT_STREQ(small, "lon");
    EXPECT_STREQ(stem, "lon");
}

TEST_F(IniFileTest, SystemSwitchesDefaultToFalse) {
    mSettings->SetPrefixMatch(false);
    Parse("RENDER.force_30hz = true\ntrack_memory_conditions = TRUE\ndisable_audio = 1\n");
    // Setting the switches to 1 beforehand shows that the read writes each of them, including
    // those whose keys are missing from the text.
    for (int32_t i = 0; i < SYSTEM_SWITCH_COUNT; ++i) gSystemSwitches[i] = 1;
    ReadSystemSwitches(*mSettings);
    int32_t on = 0;
    for (int32_t i = 0; i < SYSTEM_SWITCH_COUNT; ++i) on += gSystemSwitches[i];
    // The text has three keys but only two count as on, since disable_audio = 1 is not the word
    // true. The sum also shows that no other switch kept its 1.
    EXPECT_EQ(on, 2);
    EXPECT_TRUE(GetSystemSwitch(SWITCH_RENDER_FORCE_30HZ));
    EXPECT_TRUE(GetSystemSwitch(SWITCH_TRACK_MEMORY_CONDITIONS));
    EXPECT_FALSE(GetSystemSwitch(SWITCH_DISABLE_AUDIO));
    EXPECT_STREQ(GetSystemSwitchKey(SWITCH_RENDER_ENABLE_GPU_TIMING_QUERIES), "RENDER.EnableGPUTimingQueries");
    // The switches are global and outlive the fixture, so they are put back to off for whatever
    // runs next.
    for (int32_t i = 0; i < SYSTEM_SWITCH_COUNT; ++i) gSystemSwitches[i] = 0;
}

}  // namespace
