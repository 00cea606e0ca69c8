// The definition parser: tokens and structure, the value forms of every type code, names, the
// error messages, and the registry it writes through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/tests/testfamily.h"

namespace {

using namespace testfamily;
using testsupport::cAssertRecorder;

// The assertion a failed parse leaves in cAssertRecorder, kept as the source text of the failed
// condition, message included. The syntax error test compares the recorded list with this one
// string, so a second assertion for the same failure would also show up as a mismatch.
constexpr char BOGUS_FILE[] = "0 && \"Please look at your debug output for the name of the bogus file.\"";

// Runs definition text through a real factory and looks at the objects left in it. Parse hands
// over the text, Values fetches the result by name, and cAssertRecorder together with the captured
// output shows what was reported. Objects pile up in mFactory across calls in a test, so a test
// that reuses a name calls DeleteAll in between.
class DefinitionParserTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the parsed objects go while mFamily and
    // mFactory are both still alive.
    void TearDown() override { mFactory.DeleteAll(); }

    // The start of the text and a separate cursor are both passed in. The cursor is local, so each
    // call starts from the beginning of its own text. The path names no real file; it is there to
    // be found again in the error messages.
    bool Parse(const std::string& text) {
        const char* cursor = text.c_str();
        return mFactory.ParseFile(text.c_str(), &cursor, nullptr, 0, "defs/test.txt");
    }
    // Parses and gives the log, for the error messages.
    std::string ParseLogged(const std::string& text, bool* result) {
        // The parser's messages go to standard output. Google Test allows one capture at a time,
        // so the capture opened here must be ended by GetCapturedStdout before a test starts
        // another.
        testing::internal::CaptureStdout();
        *result = Parse(text);
        return testing::internal::GetCapturedStdout();
    }
    // The cast is unchecked: the name must belong to a cTestValues or a class derived from it. A
    // name that is not found stays null through the cast, so tests check for null before they read
    // members.
    cTestValues* Values(const char* name) { return static_cast<cTestValues*>(mFactory.FindByName(name, nullptr)); }

    // Declared before the factory, so it is constructed first and destroyed last.
    cFamilyFixture mFamily;
    cProtoAssetFactory mFactory{TEST_CLASSES, TEST_CLASS_COUNT};
};

TEST_F(DefinitionParserTest, EmptyOrCommentOnlyTextAddsNothing) {
    EXPECT_TRUE(Parse(""));
    // The second comment ends with the text and has no line break after it, so the end of the text
    // must close a comment too.
    EXPECT_TRUE(Parse("  \r\n\t// only a comment\n// and another"));
    EXPECT_EQ(mFactory.GetRoot(), nullptr);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(DefinitionParserTest, BlockOnOneLineEqualsTheSameBlockSpreadOverLinesWithComments) {
    // No blanks stand around the braces or the equals signs here, so these characters must end a
    // word by themselves. The coordinate is a bare 1x2x3, where the second block uses the quoted
    // comma form.
    ASSERT_TRUE(Parse(R"(cTestValues A{Radius=2.5 Count=4 Label="x y" Location=1x2x3})"));
    ASSERT_TRUE(
        Parse("cTestValues // the class\n B // its name\n{\n  Radius // a comment\n = // here too\n 2.5\n"
              "  Count = 4\n  Label = \"x y\"\n  Location = \"1, 2, 3\"\n}\n"));
    cTestValues* a = Values("A");
    cTestValues* b = Values("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(a->mRadius, b->mRadius);
    EXPECT_EQ(a->mCount, b->mCount);
    EXPECT_STREQ(a->mLabel.GetText(), b->mLabel.GetText());
    EXPECT_EQ(a->mLocation, b->mLocation);
    // Comparing A with B alone would also pass if both had kept the same default, so one value is
    // checked against the written numbers.
    EXPECT_EQ(b->mLocation, COORD3(1.0f, 2.0f, 3.0f));
}

TEST_F(DefinitionParserTest, ValueFormsOfEveryTypeCode) {
    // One line for the inside of a block, and a check on the object built from it.
    struct tCase {
        const char* line;
        std::function<bool(const cTestValues&)> check;
    };
    // Longer than a label can hold, for the cut checked after the table.
    const std::string longText(70, 'n');
    // Integers beyond their type stop at its limit: 99999999999 becomes 2147483647. A short
    // coordinate is filled up with 0 and a fourth number is dropped. The exponent counts in the
    // 12-character "0.015625e+02", giving 0.015625 * 100 = 1.5625, but not in "1e2", which reads
    // as 1. Only the word true, in either case, switches a flag on. A level name that is not known
    // gives level 0, while the position after it is still read.
    const tCase cases[] = {
        {R"(Enabled = "TRUE")", [](const cTestValues& v) { return v.mEnabled; }},
        {R"(Enabled = "tRuE")", [](const cTestValues& v) { return v.mEnabled; }},
        {R"(Enabled = "1")", [](const cTestValues& v) { return !v.mEnabled; }},
        {R"(Enabled = "tru")", [](const cTestValues& v) { return !v.mEnabled; }},
        {R"(Enabled = "trueish")", [](const cTestValues& v) { return !v.mEnabled; }},
        {"Radius = 3", [](const cTestValues& v) { return v.mRadius == 3.0f; }},
        {"Radius = -0.25", [](const cTestValues& v) { return v.mRadius == -0.25f; }},
        {R"(Radius = "1e2")", [](const cTestValues& v) { return v.mRadius == 1.0f; }},
        {R"(Radius = "0.015625e+02")", [](const cTestValues& v) { return v.mRadius == 1.5625f; }},
        {R"(Radius = "12.5000000")", [](const cTestValues& v) { return v.mRadius == 12.5f; }},  // 10 characters
        {"Count = 99999999999", [](const cTestValues& v) { return v.mCount == 2147483647; }},
        {"Count = -2147483649", [](const cTestValues& v) { return v.mCount == -2147483647 - 1; }},
        {"Count = -12", [](const cTestValues& v) { return v.mCount == -12; }},
        {R"(Limit = "77")", [](const cTestValues& v) { return v.mLimit == 77; }},
        {"TextId = 5120", [](const cTestValues& v) { return v.mTextId == 5120; }},
        {"Id = 42", [](const cTestValues& v) { return v.mId == 42u; }},
        {"Location = 1x2x3", [](const cTestValues& v) { return v.mLocation == COORD3(1, 2, 3); }},
        {R"(Location = "1, 2, 3")", [](const cTestValues& v) { return v.mLocation == COORD3(1, 2, 3); }},
        {R"(Location = "5")", [](const cTestValues& v) { return v.mLocation == COORD3(5, 0, 0); }},
        {R"(Location = "1,2,3,4")", [](const cTestValues& v) { return v.mLocation == COORD3(1, 2, 3); }},
        {R"(Colour = "0.5,0.25,1,0")",
         [](const cTestValues& v) { return v.mColour.x == 0.5f && v.mColour.y == 0.25f && v.mColour.w == 0.0f; }},
        {R"(Rotation = "1,2,3,4")",
         [](const cTestValues& v) { return v.mRotation.x == 1.0f && v.mRotation.z == 3.0f && v.mRotation.w == 4.0f; }},
        {R"(Place = "MAIN_MENU, 1, 2, 3")",
         [](const cTestValues& v) {
             // The value says MAIN_MENU without the LEVEL_ prefix and has blanks after its commas,
             // and neither stops the match. The next case gives the prefix and no blanks.
             return v.mPlace.mLevel == LEVEL_MAIN_MENU && v.mPlace.mPosition == COORD3(1, 2, 3);
         }},
        {R"(Place = "LEVEL_ARENA_MINIGAMES,4,5,6")",
         [](const cTestValues& v) { return v.mPlace.mLevel == LEVEL_ARENA_MINIGAMES && v.mPlace.mPosition.z == 6.0f; }},
        {R"(Place = "NONE,1,2,3")",
         [](const cTestValues& v) { return v.mPlace.mLevel == 0 && v.mPlace.mPosition.x == 1; }},
        {R"(Place = "LEVEL_NONE,1,2,3")", [](const cTestValues& v) { return v.mPlace.mLevel == 0; }},
        {R"(Place = "NOWHERE,1,2,3")", [](const cTestValues& v) { return v.mPlace.mLevel == 0; }},
        {R"(Place = ",1,2,3")", [](const cTestValues& v) { return v.mPlace.mLevel == 0 && v.mPlace.mPosition.y == 2; }},
        {R"(Model = "")", [](const cTestValues& v) { return v.mModel == 0u; }},
        {R"(Model = "barrel")", [](const cTestValues& v) { return v.mModel == HashName("barrel"); }},
        {R"(Sound = "Bang")", [](const cTestValues& v) { return v.mSound == HashName("Bang"); }},
        {"Money = 123456789012", [](const cTestValues& v) { return v.mMoney == 123456789012LL; }},
        {"Money = 99999999999999999999", [](const cTestValues& v) { return v.mMoney == 0x7FFFFFFFFFFFFFFFLL; }},
        {"Money = -99999999999999999999", [](const cTestValues& v) { return v.mMoney == -0x7FFFFFFFFFFFFFFFLL - 1; }},
        {R"(Label = "a name with blanks")",
         [](const cTestValues& v) { return std::string(v.mLabel.GetText()) == "a name with blanks"; }},
        {"Comment = 12", [](const cTestValues& v) { return v.mCount == 3 && v.mRadius == 1.5f; }},
        {"Unknown = 12", [](const cTestValues& v) { return v.mCount == 3; }},
        {"COUNT = 8", [](const cTestValues& v) { return v.mCount == 8; }},
    };
    int32_t index = 0;
    for (const tCase& c : cases) {
        // Earlier objects stay in the factory, so each case needs a name of its own (V0, V1 and so
        // on) or the lookup could return another case's object.
        const std::string name = "V" + std::to_string(index++);
        // The parse must succeed for the odd values as well: an unknown key or a number past its
        // limit does not fail the block.
        ASSERT_TRUE(Parse("cTestValues " + name + " { " + c.line + " }")) << c.line;
        cTestValues* object = Values(name.c_str());
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(c.check(*object)) << c.line;
    }
    ASSERT_TRUE(Parse("cTestValues Long { Label = \"" + longText + "\" }"));
    // Of the 70 characters written, 63 are kept, and the parse still succeeds.
    EXPECT_EQ(std::string(Values("Long")->mLabel.GetText()), longText.substr(0, 63));
}

// A value whose numbers are not all finite (NaN, an infinity, or beyond a float) is refused: the
// member keeps its default, the file goes on, and the log names the file, the line and the key.
TEST_F(DefinitionParserTest, NumbersThatAreNotFiniteAreRefusedWithTheFileLineAndKey) {
    // The key stands apart from the line because the expected log message names it.
    struct tCase {
        const char* mLine;
        const char* mKey;
        std::function<bool(const cTestValues&)> mKeptDefault;
    };
    // The constructor's position. One bad number refuses the whole value: "1, inf, 2" must not
    // leave 1 behind in x.
    const auto location = [](const cTestValues& v) { return v.mLocation == COORD3(0.0f, 1.0f, 0.0f); };
    // A float ends near 3.4e38, so 1e39 counts as not finite although a double could hold it. The
    // Radius values are 13 characters long because a short scalar may lose its exponent: the value
    // table above has "1e2" read as 1, which would never reach infinity.
    const tCase cases[] = {
        {R"(Location = "nan, 0, 0")", "Location", location},
        {R"(Location = "1, inf, 2")", "Location", location},
        {R"(Location = "1,2,-infinity")", "Location", location},
        {R"(Location = "1e39, 0, 0")", "Location", location},
        {R"(Colour = "0,0,nan,0")", "Colour", [](const cTestValues& v) { return v.mColour == COORD4(1, 1, 1, 1); }},
        {R"(Rotation = "0,0,0,inf")", "Rotation",
         [](const cTestValues& v) { return v.mRotation.w == QUAT().w && v.mRotation.x == QUAT().x; }},
        {R"(Place = "LEVEL_ARENA_MINIGAMES, 4, nan, 6")", "Place",
         [](const cTestValues& v) { return v.mPlace.mLevel == tLevelLocation().mLevel; }},
        {R"(Radius = "1e39000000000")", "Radius", [](const cTestValues& v) { return v.mRadius == 1.5f; }},
        {R"(Radius = "nan0000000000")", "Radius", [](const cTestValues& v) { return v.mRadius == 1.5f; }},
    };
    int32_t index = 0;
    for (const tCase& c : cases) {
        const std::string name = "N" + std::to_string(index++);
        bool result = false;
        const std::string log = ParseLogged("cTestValues " + name + " {\n  Count = 7\n  " + c.mLine + "\n}\n", &result);
        EXPECT_TRUE(result) << c.mLine;
        const cTestValues* object = Values(name.c_str());
        ASSERT_NE(object, nullptr) << c.mLine;
        EXPECT_TRUE(c.mKeptDefault(*object)) << c.mLine;
        EXPECT_EQ(object->mCount, 7) << c.mLine;
        EXPECT_NE(log.find(std::string("refused ") + c.mKey + " in file defs/test.txt, line 3: not a finite number"),
                  std::string::npos)
            << c.mLine << " logged " << log;
    }
    // A refused number is only logged. It raises no assertion, unlike the syntax errors in the
    // next test.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(DefinitionParserTest, SyntaxErrorsAreReportedOnceAndKeepWhatWasBuilt) {
    struct tCase {
        const char* text;
        const char* message;
    };
    // The message depends on what the parser was waiting for. Inside a block an unknown class name
    // is taken for a variable name, so "cNoSuchClass B" complains about a missing equals sign and
    // not about the type. The word true needs quotes, and a number needs a digit before its point.
    // The last two cases are well formed: in one the object fails to finalise, in the other the
    // factory does not build the class.
    const tCase cases[] = {
        {"cTestValues A { } }", "Expected valid object type"},
        {"cNoSuchClass A { }", "Expected valid object type"},
        {"cTestValues A { } 12", "Expected valid object type"},
        {"cTestValues A { = }", "Expected valid object type, valid variable name, or a closing brace"},
        {"cTestValues A { cNoSuchClass B { } }", "Expected an equals sign"},
        {"cTestValues A { Radius 3 }", "Expected an equals sign"},
        {"cTestValues { }", "Expected a valid object name"},
        {"cTestValues _A { }", "Expected a valid object name"},
        {"cTestValues A Radius", "Expected an opening brace"},
        {"cTestValues A { Enabled = true }", "Expected a valid variable value"},
        {"cTestValues A { Radius = .5 }", "Expected a valid variable value"},
        {"cTestValues A { Radius =", "Missing closing brace?"},
        {"cTestValues A { Radius = 1", "Missing closing brace?"},
        {"cTestValues A { cTestValues B { }", "Missing closing brace?"},
        {"cTestValues A { FailFinalise = \"true\" }", "Something has gone wrong parsing [A] in file defs/test.txt"},
        {"cTestUnbuilt A { }", "cTestUnbuilt"},
    };
    for (const tCase& c : cases) {
        // Most cases name their object A, and the list of assertions is compared as a whole, so
        // both the objects and the records of the last case must go first.
        mFactory.DeleteAll();
        cAssertRecorder::Clear();
        bool result = true;
        const std::string log = ParseLogged(c.text, &result);
        EXPECT_FALSE(result) << c.text;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.text << " logged " << log;
        EXPECT_NE(log.find("defs/test.txt"), std::string::npos) << c.text;
        // The list must hold exactly one entry, so a failure may not be asserted again on its way
        // out of the parser.
        EXPECT_EQ(cAssertRecorder::Take(), std::vector<std::string>{BOGUS_FILE}) << c.text;
    }
    // Objects built before an error stay.
    bool result = true;
    // Broken fails at its first member, yet it is found afterwards: an object is created before
    // the inside of its block is read, and a failure does not take it out again.
    ParseLogged("cTestValues Kept { Count = 9 } cTestValues Broken { Count 1 }", &result);
    EXPECT_FALSE(result);
    ASSERT_NE(Values("Kept"), nullptr);
    EXPECT_EQ(Values("Kept")->mCount, 9);
    EXPECT_NE(Values("Broken"), nullptr);
}

TEST_F(DefinitionParserTest, ErrorReportNamesTheLine) {
    bool result = true;
    // Lines count from 1. The missing equals sign is noticed on the line of Radius itself, the
    // third.
    const std::string log = ParseLogged("cTestValues A {\n  Count = 1\n  Radius 2\n}\n", &result);
    EXPECT_FALSE(result);
    EXPECT_NE(log.find("line 3"), std::string::npos) << log;
}

TEST_F(DefinitionParserTest, TextEndingAfterClassAndNameKeepsTheConstructorValues) {
    // The end of the text is accepted where an opening brace could stand, and the object is
    // complete without a block. After an opening brace the same end is an error, "Missing closing
    // brace?".
    EXPECT_TRUE(Parse("cTestValues Half"));
    cTestValues* object = Values("Half");
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->mRadius, 1.5f);
    EXPECT_EQ(object->mLocation, COORD3(0, 1, 0));
    // A class name with nothing after it also passes.
    EXPECT_TRUE(Parse("cTestValues"));
}

TEST_F(DefinitionParserTest, BackslashInAValueAssertsAndIsKept) {
    // The raw string puts a single backslash in the value. The assertion is a warning here: the
    // parse goes on and returns true.
    ASSERT_TRUE(Parse(R"(cTestValues A { Label = "data\models" })"));
    // This is the source text of the condition, so the character literal appears with its own
    // escape, and each of its backslashes is doubled again in this string.
    EXPECT_EQ(cAssertRecorder::Take(),
              std::vector<std::string>{"word[i] != '\\\\' && \"backslashes are not allowed, use a forward slash\""});
    EXPECT_STREQ(Values("A")->mLabel.GetText(), "data\\models");
}

TEST_F(DefinitionParserTest, NestedBlocksBecomeChildrenInFileOrder) {
    // Count stands before the nested blocks, and each block sets a Count of its own, so a value
    // written to the wrong object would show. FindByName also reaches the nested objects, not just
    // the outermost one.
    ASSERT_TRUE(Parse(R"(cTestContainer Box { Count = 1 cTestValues First { Count = 2 } cTestValues Second { } })"));
    cAssetFactoryObject* box = mFactory.FindByName("Box", nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetFirstChild(), nullptr);
    EXPECT_STREQ(box->GetFirstChild()->GetName(), "First");
    EXPECT_STREQ(box->GetFirstChild()->GetNextSibling()->GetName(), "Second");
    EXPECT_EQ(box->GetFirstChild()->GetNextSibling()->GetParent(), box);
    EXPECT_EQ(Values("First")->mCount, 2);
    EXPECT_EQ(Values("Box")->mCount, 1);
}

TEST_F(DefinitionParserTest, LinesAfterANestedBlockReachTheEnclosingObject) {
    // The property setters take no object and write to the members registered at that moment.
    // After Inner closes, Box's members must therefore be registered again, or Count = 5 and the
    // location would land in Inner.
    ASSERT_TRUE(Parse(R"(cTestContainer Box { cTestValues Inner { Count = 2 } Count = 5 Location = "7,8,9" })"));
    EXPECT_EQ(Values("Box")->mCount, 5);
    EXPECT_EQ(Values("Box")->mLocation, COORD3(7, 8, 9));
    EXPECT_EQ(Values("Inner")->mCount, 2);
    EXPECT_EQ(Values("Inner")->mLocation, COORD3(0, 1, 0));
}

TEST_F(DefinitionParserTest, NestingIsBoundedAtSixtyFourBlocks) {
    // Opens and closes the same number of blocks, so depth is the only thing that can fail. For a
    // depth of 2 it gives "cTestMarker N0 { cTestMarker N1 { } }".
    auto nested = [](int32_t depth) {
        std::string text;
        for (int32_t i = 0; i < depth; ++i) text += "cTestMarker N" + std::to_string(i) + " { ";
        for (int32_t i = 0; i < depth; ++i) text += "} ";
        return text;
    };
    EXPECT_TRUE(Parse(nested(cProtoAssetFactory::MAX_PARSE_DEPTH)));
    // The next text starts again at N0, so the first chain has to go before it is parsed.
    mFactory.DeleteAll();
    bool result = true;
    // One block past the limit. The refusal is an ordinary parse failure with its own message, and
    // the text itself is balanced.
    const std::string log = ParseLogged(nested(cProtoAssetFactory::MAX_PARSE_DEPTH + 1), &result);
    EXPECT_FALSE(result);
    EXPECT_NE(log.find("nested too deeply"), std::string::npos) << log;
}

TEST_F(DefinitionParserTest, ExhaustedPoolStopsTheParseWithoutTouchingAMissingObject) {
    // Fill every slot the family's objects could take.
    std::vector<void*> taken;
    while (void* slot = cGameObjectFactory::Instance()->Allocate(1)) taken.push_back(slot);
    // The loop above ends on an allocation that fails, which may record an assertion itself.
    // Clearing here makes sure that the one found below comes from the parse.
    cAssertRecorder::Clear();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Parse("cTestValues A { Count = 1 }"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cTestValues"), std::string::npos);
    EXPECT_TRUE(cAssertRecorder::Saw("Game object factory is out of free objects."));
    // The pool belongs to the shared game object factory and not to this fixture, so TearDown
    // would not give these slots back and later tests would find the pool full.
    for (void* slot : taken) cGameObjectFactory::Instance()->ReleaseMemory(slot);
}

// ---- The registry ----

TEST_F(DefinitionParserTest, RegistryHoldsAtMostFiveHundredAndTwelveEntries) {
    // The registry is shared by the whole program. Entries left by an earlier parse would use up
    // some of the 512 places and spoil the count.
    ClearAssetProperties();
    // Larger than the number of names registered, so the one past the limit still has a valid
    // member that can be seen to stay 0.
    float members[600] = {};
    int32_t count = 0;
    // Registers P0 to P512, which is 513 names. The last one finds no room: it is dropped, and the
    // returned count stays at the maximum.
    for (int32_t i = 0; i < 513; ++i) count = RegisterAssetProperty(("P" + std::to_string(i)).c_str(), &members[i]);
    EXPECT_EQ(count, MAX_ASSET_PROPERTIES);
    EXPECT_EQ(GetAssetPropertyCount(), 512);
    // The 4 is the length of the name and the 1 the length of the value. P512 was dropped and must
    // change nothing, while p511, the last one held, is found in spite of its lower case letter.
    SetAssetPropertyByName("P512", 4, "1", 1);
    EXPECT_EQ(members[512], 0.0f);
    SetAssetPropertyByName("p511", 4, "1", 1);
    EXPECT_EQ(members[511], 1.0f);
    // The entries point into the local array, so they must be gone before it is.
    ClearAssetProperties();
}

TEST_F(DefinitionParserTest, AnAncestorsEntryWinsOverARepeatedName) {
    // Names match in any case. The class has a second member under the name Radius; the ancestor's
    // entry takes the 4 and mOwnRadius keeps its 7.
    ASSERT_TRUE(Parse(R"(cTestDerived D { RADIUS = 4 Vertex0 = "1,1,1" vertex2 = "2,2,2" Vertex3 = "3,3,3" })"));
    auto* derived = static_cast<cTestDerived*>(mFactory.FindByName("D", nullptr));
    ASSERT_NE(derived, nullptr);
    EXPECT_FLOAT_EQ(derived->mRadius, 4.0f);
    EXPECT_FLOAT_EQ(derived->mOwnRadius, 7.0f);
    EXPECT_EQ(derived->mVertices[0], COORD3(1, 1, 1));
    EXPECT_EQ(derived->mVertices[2], COORD3(2, 2, 2));
    // The run has three entries: Vertex3 is no property.
    EXPECT_EQ(derived->mVertices[3], COORD3());
    // Counts what the parse left registered for D, where Radius is the one repeated name.
    EXPECT_EQ(CountRepeatedAssetProperties(), 1);
}

TEST_F(DefinitionParserTest, UnknownHashesAndCodesOutsideTheTableChangeNothing) {
    // Create alone is used here, with no parse, so the members have to be registered by hand
    // before a setter can reach them.
    cAssetFactoryObject* object = mFactory.Create("Lamp", "cTestValues");
    RegisterObjectProperties(object);
    SetAssetProperty(HashNameNoCase("NoSuchProperty"), "5", 1);
    SetAssetProperty(HashNameNoCase("Comment"), "5", 1);
    EXPECT_EQ(static_cast<cTestValues*>(object)->mCount, 3);
}

// ---- Files ----

class DefinitionFileTest : public DefinitionParserTest {
protected:
    // Threads come up before the file system, and TearDown takes them down in the opposite order.
    // A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    }
    // Replaces the base class's TearDown, so it has to delete the objects itself. That comes
    // first, while the file system and the threads still run.
    void TearDown() override {
        mFactory.DeleteAll();
        cFileSystem::Shutdown();
        ShutdownThreads();
    }
    // Writes in binary mode and by length, so line ends and zero bytes reach the disk unchanged.
    // Returns the full path for LoadFile.
    std::string Write(const char* name, const std::string& bytes) {
        const std::string path = mFolder.File(name);
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }
    // Google Test builds a new fixture for each test, so tests do not see each other's files.
    testsupport::cTempFolder mFolder;
};

TEST_F(DefinitionFileTest, LoadFileParsesAFileIntoTheForest) {
    const std::string path = Write("items.txt", "cTestValues Crate { Count = 6 }\ncTestValues Barrel { }\n");
    EXPECT_TRUE(mFactory.LoadFile(path.c_str(), 0, false, true));
    ASSERT_NE(Values("Crate"), nullptr);
    EXPECT_EQ(Values("Crate")->mCount, 6);
    EXPECT_NE(Values("Barrel"), nullptr);
    // A file that does not exist gives false and leaves the loaded objects in place.
    EXPECT_FALSE(mFactory.LoadFile(mFolder.File("missing.txt").c_str(), 0, false, true));
}

TEST_F(DefinitionFileTest, WithTheArchiveFlagTheDataFileManagerServesTheFile) {
    const std::string path = Write("world.txt", "cTestValues Gate { Count = 2 }\n");
    // The order matters: the file is on disk before the folder is scanned into the cache, and the
    // data file manager is created after that.
    ASSERT_TRUE(cFileSystem::CreateFileInfoCache(64, 0));
    ASSERT_TRUE(cFileSystem::RefreshFileInfoCache(mFolder.Path().c_str(), true, false));
    // The archive named here does not exist, and an instance is still created. The load below
    // therefore has to find the loose file.
    ASSERT_NE(cDataFileManager::CreateInstance(mFolder.File("missing.big").c_str()), nullptr);
    EXPECT_TRUE(mFactory.LoadFile(path.c_str(), 0, true, true));
    ASSERT_NE(Values("Gate"), nullptr);
    EXPECT_EQ(Values("Gate")->mCount, 2);
    EXPECT_FALSE(mFactory.LoadFile(mFolder.File("absent.txt").c_str(), 0, true, true));
    cDataFileManager::DestroyInstance();
    // The path that loaded a moment ago now fails: with the flag set, LoadFile needs the manager
    // and does not fall back to reading the file directly.
    EXPECT_FALSE(mFactory.LoadFile(path.c_str(), 0, true, true));
}

TEST_F(DefinitionFileTest, AFileHoldingAZeroByteFails) {
    // The length must be given, or the string would end at the zero byte: 17 characters for the
    // first block, 1 for the zero and 25 for the second make 43.
    const std::string path = Write("zero.txt", std::string("cTestValues A { }\0cTestValues B { Count 1 }", 43));
    EXPECT_FALSE(mFactory.LoadFile(path.c_str(), 0, false, true));
    // Block A is complete before the zero byte and is still not built, so the file is refused as a
    // whole and not cut at the zero.
    EXPECT_EQ(mFactory.GetRoot(), nullptr);
}

}  // namespace
