// The message text form (writer, reader, references, escaping), the play request's definition reader,
// the object loader, object URLs, the scene graph's lookup and events, the jukebox's properties and the
// remote tool link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library/audiolib/common/audioevent.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioremotelink.h"
#include "library/audiolib/common/audioserialiser.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// Renders a message into a string through a writer over a local buffer. The result takes
// GetLength() characters, so the writer's terminator is not part of it and comparisons are exact.
// The tables passed in give 0 as each entry's first member and names are still found, so a caller
// only has to supply the text of a name.
std::string Describe(const cAudioMessage& message, std::vector<tAudioTextName> names, int32_t capacity = 1024) {
    std::vector<char> buffer(static_cast<size_t>(capacity), '\0');
    cAudioMessageWriter writer(buffer.data(), capacity, names.data(), static_cast<int32_t>(names.size()));
    message.Describe(writer);
    return std::string(buffer.data(), static_cast<size_t>(writer.GetLength()));
}

// The text in a block of exactly its length, so that any read past its end is caught.
struct tExactText {
    // The bytes are copied, so a temporary string may be passed. A std::string would not do as the
    // block, because it keeps a '\0' behind its last character and an over-read by one would land
    // there unnoticed.
    explicit tExactText(const std::string& text) : mBytes(text.begin(), text.end()) {}
    // An empty text is handed over as a null pointer with length 0, so the readers under test must
    // also cope with null.
    const char* Data() const { return mBytes.empty() ? nullptr : mBytes.data(); }
    int32_t Length() const { return static_cast<int32_t>(mBytes.size()); }
    std::vector<char> mBytes;
};

// Counts matching lines, not matches: a line that holds the part twice still adds 1.
int32_t CountLinesWith(cAudioTestLog& log, const std::string& part) {
    int32_t count = 0;
    for (const std::string& line : log.Lines()) count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// Flattens a message into strings of type character, ":" and value, so that one vector comparison
// checks the number, order, types and values of the fields. Keys are fetched but not put into the
// text, so a field under a wrong key would go unnoticed here. Floats go through std::to_string and
// carry six decimals: 2.5 becomes "F:2.500000".
std::vector<std::string> FieldsOf(const cAudioMessage& message) {
    std::vector<std::string> fields;
    uint32_t key = 0;
    cAudioVariant value;
    // GetFieldAt returns false for the first index past the last field, which is what ends the
    // loop.
    for (int32_t i = 0; message.GetFieldAt(i, &key, &value); ++i) {
        std::string text = std::string(1, static_cast<char>(value.GetType())) + ":";
        switch (value.GetType()) {
            case AUDIO_TYPE_INT: text += std::to_string(value.AsInt()); break;
            case AUDIO_TYPE_HASH: text += std::to_string(value.AsHash()); break;
            case AUDIO_TYPE_FLOAT: text += std::to_string(value.AsFloat()); break;
            case AUDIO_TYPE_BOOL: text += value.AsBool() ? "true" : "false"; break;
            case AUDIO_TYPE_STRING: text += value.GetText() != nullptr ? value.GetText() : ""; break;
            case AUDIO_TYPE_COORD3: {
                const COORD3 v = value.AsVector();
                text += std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
                break;
            }
            // A type without a case of its own, such as an object, leaves just its type character
            // and the colon.
            default: break;
        }
        fields.push_back(text);
    }
    return fields;
}

TEST(AudioTextTest, DescribeWritesEveryFieldTypeInTheTextForm) {
    cAudioMessagingScope scope;
    // A kind is named by the table's name of its hash.
    cAudioMessage coordOnly(HashName("Footstep"));
    // A coordinate is written with its key but an empty value, so the numbers 1, 2, 3 appear
    // nowhere in the expected text.
    coordOnly.SetCoord3("Position", COORD3{1.0f, 2.0f, 3.0f});
    EXPECT_EQ(Describe(coordOnly, {{0, "Position"}, {0, "Footstep"}}), "cAudioMessage Footstep\n{\nPosition=\"\"\n}\n");
    // Neither the key nor the kind in the table: an empty name and "NA".
    EXPECT_EQ(Describe(coordOnly, {}), "cAudioMessage NA\n{\n=\"\"\n}\n");

    cAudioMessage every(HashName("Custom"));
    every.SetInt("Count", -3);
    every.SetFloat("Volume", 0.5f);
    every.SetHash("Asset", 17u);
    every.SetString("Name", "abc");
    every.SetBool("Loop", true);
    // The object field points back at the message that holds it. The writer gives it an empty
    // value, as it does the boolean, and does not follow the pointer, so this cannot recurse.
    every.SetObject("Owner", &every);
    EXPECT_EQ(
        Describe(every,
                 {{0, "Custom"}, {0, "Count"}, {0, "Volume"}, {0, "Asset"}, {0, "Name"}, {0, "Loop"}, {0, "Owner"}}),
        "cAudioMessage Custom\n{\nCount=\"-3\"\nVolume=\"0.500000\"\nAsset=\"17\"\nName=\"abc\"\nLoop=\"\"\n"
        "Owner=\"\"\n}\n");
}

TEST(AudioTextTest, AFullWriterWritesNothingFurtherAndNeverOverruns) {
    cAudioMessagingScope scope;
    cAudioMessage message(AUDIOMSG_PLAY);
    message.SetString("AssetName", "footstep_concrete");
    message.SetFloat("Volume", 0.25f);
    const std::string whole = Describe(message, {{0, "AssetName"}, {0, "Volume"}, {0, "Play"}});
    // The capacities sit around the edges. At 1 there is room for the terminator alone. The header
    // line "cAudioMessage Play" with its newline is 19 characters, so 19 is one short of holding
    // it with a terminator and 20 is just enough. The last two do the same for the whole text: its
    // bare size lacks the terminator's byte, one more fits exactly.
    for (int32_t capacity :
         {1, 2, 8, 19, 20, 33, static_cast<int32_t>(whole.size()), static_cast<int32_t>(whole.size()) + 1}) {
        // Eight extra '#' bytes stand behind the capacity that the writer is told about. Any of
        // them changed means a write past the end, without relying on a memory checker.
        std::vector<char> buffer(static_cast<size_t>(capacity) + 8, '#');
        tAudioTextName names[] = {{0, "AssetName"}, {0, "Volume"}, {0, "Play"}};
        cAudioMessageWriter writer(buffer.data(), capacity, names, 3);
        message.Describe(writer);
        // Strictly less, because one byte of the capacity belongs to the terminator, which must
        // stand exactly at GetLength().
        EXPECT_LT(writer.GetLength(), capacity) << capacity;
        EXPECT_EQ(buffer[static_cast<size_t>(writer.GetLength())], '\0') << capacity;
        for (size_t i = static_cast<size_t>(capacity); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << capacity;
        // What was written is a beginning of the whole text made of whole pieces.
        EXPECT_EQ(whole.compare(0, static_cast<size_t>(writer.GetLength()), buffer.data()), 0) << capacity;
    }
    // With room for the terminator the whole text is written.
    std::vector<char> exact(whole.size() + 1);
    tAudioTextName names[] = {{0, "AssetName"}, {0, "Volume"}, {0, "Play"}};
    cAudioMessageWriter writer(exact.data(), static_cast<int32_t>(exact.size()), names, 3);
    message.Describe(writer);
    EXPECT_EQ(std::string(exact.data()), whole);
}

// Serialise takes a value only when it carries a type marker such as @F: or @I:. The cases compare
// the kind and the flattened fields, so an entry that is read over shows up as a missing field,
// not as an error.
TEST(AudioTextTest, SerialiseAppendsTypedValuesAndSkipsUntypedOnes) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mText;
        uint32_t mKind;
        std::vector<std::string> mFields;
    };
    // Kinds match without regard to case ("play", "STOP"). A marker may stand inside the quotes,
    // as in "@F:2.5", or before them, as in @S:"grass". Each array element becomes a field of its
    // own, in order, and the count in brackets is no demand: Names[9] with two values gives two
    // fields.
    const tCase cases[] = {
        {"cAudioMessage play\n{\nVolume=\"@F:2.5\"\n}\n", AUDIOMSG_PLAY, {"F:2.500000"}},
        {"cAudioMessage Play\n{\nVolume=\"2.5\"\n}\n", AUDIOMSG_PLAY, {}},
        {"cAudioMessage STOP { Id = @I:42 }", AUDIOMSG_STOP, {"I:42"}},
        {"cAudioMessage Footstep\n{\nName=@S:\"grass\"\nLoop=@B:true\nAt=\"@3:1,2,3\"\nAsset=@H:9\n}\n",
         HashName("Footstep"),
         {"S:grass", "B:true", "3:1.000000,2.000000,3.000000", "H:9"}},
        {"cAudioMessage Play\n{\nGains[3]=@F:{1.5,2,-1}\nIds[2]=@I:{4, 5}\nNames[9]=@S:{\"a\",\"b\"}\n}\n",
         AUDIOMSG_PLAY,
         {"F:1.500000", "F:2.000000", "F:-1.000000", "I:4", "I:5", "S:a", "S:b"}},
        // An untyped array and a nested object are read over and add nothing.
        {"cAudioMessage Play\n{\nRaw[2]={1,2}\ncAudioThing Inner\n{\nA=@I:1\n}\nAfter=@I:7\n}\n",
         AUDIOMSG_PLAY,
         {"I:7"}},
    };
    for (const tCase& test : cases) {
        const tExactText text(test.mText);
        // A fresh reader for each case, since a reader keeps its position in the text.
        cAudioMessageReader reader(text.Data(), text.Length(), nullptr, 0);
        cAudioMessage message;
        message.Serialise(reader);
        EXPECT_EQ(message.GetKind(), test.mKind) << test.mText;
        EXPECT_EQ(FieldsOf(message), test.mFields) << test.mText;
    }
}

// Markers are read but not written back: @I:12 comes out as "12". The described text is therefore
// no input for Serialise, which adds nothing for an untyped value. The way from text to message
// keeps the types, the way back keeps only the looks.
TEST(AudioTextTest, TypedTextsRoundTripThroughSerialiseAndDescribe) {
    cAudioMessagingScope scope;
    const tExactText text(
        "cAudioMessage DoorOpen\n{\nReqID=@I:12\nVolume=@F:0.75\nAsset=@H:99\nName=@S:\"door\"\n"
        "Loop=@B:1\nAt=@3:\"1,0,2\"\n}\n");
    cAudioMessageReader reader(text.Data(), text.Length(), nullptr, 0);
    cAudioMessage message;
    message.Serialise(reader);
    // Booleans and coordinates have no value in the written form.
    EXPECT_EQ(message.GetKind(), HashName("DoorOpen"));
    EXPECT_EQ(
        Describe(message,
                 {{0, "DoorOpen"}, {0, "ReqID"}, {0, "Volume"}, {0, "Asset"}, {0, "Name"}, {0, "Loop"}, {0, "At"}}),
        "cAudioMessage DoorOpen\n{\nReqID=\"12\"\nVolume=\"0.750000\"\nAsset=\"99\"\nName=\"door\"\nLoop=\"\"\n"
        "At=\"\"\n}\n");
}

// Load works the other way round from Serialise: here the untyped entries are the ones that count.
// The hashes arrive as ints, quoted and bare names alike as strings, and volume and pitch as
// floats although they have no marker. mExpireTime, which has a marker, and Other add no field.
// The kind is Play whatever name the header gives, here "Door".
TEST(AudioTextTest, TheRequestDefinitionReadsItsArraysAndUntypedScalars) {
    cAudioMessagingScope scope;
    const tExactText text(
        "cAudioRequest Door\n{\nmAssetHashes[2]={5,6}\nmAssetNames[1]={\"door_open\"}\n"
        "mBigFileNames[1]={sw}\nmVolume=\"0.5\"\nmPitch=-1\nmExpireTime=@F:3\nOther=4\n}\n");
    cAudioMessageReader reader(text.Data(), text.Length(), nullptr, 0);
    cAudioRequest request;
    request.Load(reader);
    EXPECT_EQ(request.GetKind(), AUDIOMSG_PLAY);
    EXPECT_EQ(FieldsOf(request),
              (std::vector<std::string>{"I:5", "I:6", "S:door_open", "S:sw", "F:0.500000", "F:-1.000000"}));

    // The same entry under a header of another class adds nothing, so the class word decides
    // whether the body is read at all.
    const tExactText other("cAudioMessage Door\n{\nmVolume=\"0.5\"\n}\n");
    cAudioMessageReader otherReader(other.Data(), other.Length(), nullptr, 0);
    cAudioRequest untouched;
    untouched.Load(otherReader);
    EXPECT_TRUE(FieldsOf(untouched).empty());
}

TEST(AudioTextTest, ReferencesAndValues) {
    struct tCase {
        std::string mText;
        std::string mName;
        // Compared through the reader's position, so each case checks both what was read and how
        // much was passed over.
        std::string mRest;  // the text after the reader's position
    };
    // 70 characters do not fit the 64-byte name: 63 are kept plus the terminator. The reader must
    // still move past all 70 and the closing characters, or the next read would start inside the
    // name.
    const std::string seventy(70, 'r');
    // After the ">" a closing quote is passed over, and so are a comma and the quote that follows
    // it, which leaves "tail" in the second case. Without a ">" the name runs to the end of the
    // text.
    const tCase cases[] = {
        {"\"<Abcde>\" next", "Abcde", " next"},
        {"<Abcde>,\"tail", "Abcde", "tail"},
        {"\"<" + seventy + ">\"\n", std::string(63, 'r'), "\n"},
        {"\"plain value\" next", "plain value", " next"},
        {"<unclosed", "unclosed", ""},
    };
    for (const tCase& test : cases) {
        const tExactText text(test.mText);
        cAudioMessageReader reader(text.Data(), text.Length(), nullptr, 0);
        // ReadReference is given no length by the caller; the 64 bytes here go with the cut at 63
        // characters.
        char name[64];
        reader.ReadReference(name);
        EXPECT_EQ(std::string(name), test.mName) << test.mText;
        // substr throws when the position lies beyond the string, so a reader that ran past the
        // end fails here too.
        EXPECT_EQ(test.mText.substr(static_cast<size_t>(reader.GetReadPosition())), test.mRest) << test.mText;
    }
    // Without "<" the reference is what the value reader reads.
    const tExactText plain("\"plain value\"");
    cAudioMessageReader valueReader(plain.Data(), plain.Length(), nullptr, 0);
    cTextSpan value;
    ASSERT_TRUE(valueReader.ReadValueText(&value));
    EXPECT_EQ(std::string(value.GetText(), static_cast<size_t>(value.GetLength())), "plain value");
}

// Both directions work in place and replace one character by one, so the length never changes. The
// order of the unescape passes matters: the first turns "?" into a blank, the second turns "!"
// into "?". Run the other way round, a "!" would become "?" and then a blank, and the question
// mark it stood for would be lost.
TEST(AudioTextTest, TransportEscapingAndItsTwoUnescapePasses) {
    std::string text = "a b\tc\nd\re";
    AudioTextEscape(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(text, "a?b~c^d|e");
    AudioTextUnescapeFirst(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(text, "a b\tc\nd\re");
    std::string second = "`&%!+x";
    AudioTextUnescapeSecond(second.data(), static_cast<int32_t>(second.size()));
    EXPECT_EQ(second, "^|~?,x");
    // Only the length given is touched.
    std::string partial = "a b";
    AudioTextEscape(partial.data(), 1);
    EXPECT_EQ(partial, "a b");
}

// A loader test class: keeps every value it is given and makes children of its own class.
class cRecordingObject : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cRecordingObject");
    static constexpr const char* CLASS_NAME = "cRecordingObject";
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    // Any class hash other than its own goes on to the base, so the object still answers for the
    // classes it derives from.
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }
    // Other classes are left to the base, which is how an unknown class in a test text reaches the
    // engine's own handling and its warning.
    cAudioObject* CreateChild(const tAudioKey& classKey, const tAudioKey& header) override {
        return classKey.mHash == CLASS_HASH ? new cRecordingObject : cAudioObject::CreateChild(classKey, header);
    }
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override {
        // Key and value come as a pointer with a length, so the strings are built from both and no
        // terminator is relied on.
        mValues.push_back(std::string(key.mText, static_cast<size_t>(key.mLength)) + "=" +
                          std::string(value.GetText(), static_cast<size_t>(value.GetLength())));
        // The base must see the value as well, because it handles keys of its own, such as "SKU".
        cAudioObject::SetValueForKey(key, value);
    }
    // Values are joined with "|" and not with a comma, so that a value holding a comma cannot be
    // taken for two. An empty array gives "L=[]", which differs from an array that was never
    // delivered.
    void SetArrayForKey(const tAudioKey& key, int32_t count, const cTextSpan* values) override {
        std::string text = std::string(key.mText, static_cast<size_t>(key.mLength)) + "=[";
        for (int32_t i = 0; i < count; ++i)
            text += (i > 0 ? "|" : "") + std::string(values[i].GetText(), static_cast<size_t>(values[i].GetLength()));
        mValues.push_back(text + "]");
    }
    void ResetForLoad() override { ++mResets; }
    void LoadChild(const tAudioKey& classKey, const tAudioKey& nameKey, cAudioObjectLoader& reader) override {
        // Recorded before the base is called, so the name is kept whatever the base then does with
        // the block.
        mChildBlocks.push_back(std::string(nameKey.mText, static_cast<size_t>(nameKey.mLength)));
        cAudioObject::LoadChild(classKey, nameKey, reader);
    }
    bool OnBlockEnd() override {
        mEnded = true;
        return true;
    }
    std::vector<std::string> mValues;
    std::vector<std::string> mChildBlocks;
    int32_t mResets = 0;
    bool mEnded = false;
};

// The values a root block of these entries delivers, without its own name.
std::vector<std::string> LoadedValues(const std::string& entries, bool* read = nullptr) {
    const tExactText text("cRecordingObject Root\n{\n" + entries + "\nAfter = 1\n}\n");
    cRecordingObject root;
    const bool loaded = cAudioObjectLoader().Load(text.Data(), text.Length(), &root);
    if (read != nullptr) *read = loaded;
    // The first value recorded is the block's name, "decode_name=Root", and is dropped. The check
    // for an empty list keeps the start from being moved past the end when nothing was delivered.
    std::vector<std::string> values(root.mValues.begin() + (root.mValues.empty() ? 0 : 1), root.mValues.end());
    return values;
}

// The depth counts the top block too: Nested(3) opens Top, Level1 and Level2 and closes three
// braces. The value sits in the innermost block.
std::string Nested(int32_t depth) {
    std::string text = "cRecordingObject Top\n{\n";
    for (int32_t i = 1; i < depth; ++i) text += "cRecordingObject Level" + std::to_string(i) + "\n{\n";
    text += "Deep = 1\n";
    for (int32_t i = 0; i < depth; ++i) text += "}\n";
    return text;
}

TEST(AudioTextTest, TheLoaderReadsValuesArraysChildrenAndSkipsOtherSkus) {
    cAudioMessagingScope scope;
    const tExactText text(
        "cRecordingObject Root\n{\n"
        "Plain = \"two words\"\n"
        "Quoted = \"a, b\"\n"
        "List[2] = {x, y}\n"
        "// a comment line\n"
        "cRecordingObject First\n{\nSKU = 1\nValue = 1\n}\n"
        "cRecordingObject Other\n{\nSKU = 2\n}\n"
        "cRecordingObject Twice\n{\nSKU = 2\nSKU = 1\n}\n"  // the first "SKU" of a block holds
        "cUnknownClass Skipped\n{\nA = 1\ncRecordingObject Hidden\n{\n}\n}\n"
        "cRecordingObject Second\n{\n}\n"
        "}\n");
    cRecordingObject root;
    // This loader is set to SKU 1. First names it and stays, Other and Twice give 2 first and are
    // dropped, and Second, which names none, stays as well.
    cAudioObjectLoader loader(1u);
    EXPECT_TRUE(loader.Load(text.Data(), text.Length(), &root));
    EXPECT_STREQ(root.GetName(), "Root");
    EXPECT_TRUE(root.mEnded);
    EXPECT_EQ(root.mValues,
              (std::vector<std::string>{"decode_name=Root", "Plain=two words", "Quoted=a, b", "List=[x|y]"}));
    // The object is reset once for the load, not once for each block or value.
    EXPECT_EQ(root.mResets, 1);
    // The root's LoadChild saw every child block, the dropped and the unknown ones included.
    EXPECT_EQ(root.mChildBlocks, (std::vector<std::string>{"First", "Other", "Twice", "Skipped", "Second"}));
    std::vector<std::string> children;
    for (cAudioObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        children.push_back(child->GetName());
        EXPECT_EQ(child->GetParent(), &root);
    }
    EXPECT_EQ(children, (std::vector<std::string>{"First", "Second"}));
    // One warning for the whole block. Hidden, nested inside it, is of a known class but is
    // skipped with its parent, so it is neither created nor seen by LoadChild.
    EXPECT_EQ(scope.Log().CountOf("Warning: unknown audio object class cUnknownClass skipped"), 1);

    // Blocks nest at most 16 deep; a deeper text is refused with its reason.
    for (const auto& [depth, accepted] : {std::pair<int32_t, bool>{16, true}, {17, false}}) {
        const tExactText nested(Nested(depth));
        cRecordingObject top;
        EXPECT_EQ(cAudioObjectLoader().Load(nested.Data(), nested.Length(), &top), accepted) << depth;
    }
    // The log is shared by both depths, so a count of 1 also shows that depth 16 passed without
    // the message.
    EXPECT_EQ(CountLinesWith(scope.Log(), "blocks nested deeper than 16"), 1);

    // A text of another class is not read into the object.
    const tExactText wrong("cAudioMixer M\n{\n}\n");
    cRecordingObject untouched;
    EXPECT_FALSE(cAudioObjectLoader().Load(wrong.Data(), wrong.Length(), &untouched));
}

TEST(AudioTextTest, ArraysDeliverTheirValuesOnlyWhenTheyKeepTheForm) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mEntry;
        std::vector<std::string> mValues;  // then "After=1", which every case still loads
        const char* mLog;                  // a line the case logs, or null
    };
    const std::string after = "After=1";
    // The count must match the number of values exactly, unlike in the message reader, where
    // Names[9] takes two. With L[3] the third value is missing where a comma was due, with L[1]
    // the second stands where the "}" was due. A broken array is dropped whole: x is not delivered
    // by itself. The count of 2000000000 is turned down against the text's length before any
    // storage is sized by it.
    const tCase cases[] = {
        {"L[2] = {x,y}", {"L=[x|y]"}, nullptr},
        {"L[2]={ x, y}", {"L=[x|y]"}, nullptr},  // blanks after "{" and after a comma
        {"L[ 2] = @S:\"{\"a b\",c}", {"L=[a b|c]"}, nullptr},  // marker, quote, quoted value
        {"L[2] {x,y}", {"L=[x|y]"}, nullptr},  // the "=" may be left out
        {"L[0] = { }", {"L=[]"}, nullptr},
        {"L[2] = {x ,y}", {}, "a value not directly before its \",\""},
        {"L[2] = {x,y }", {}, "a value not directly before the \"}\""},
        {"L [2] = {x,y}", {}, "a blank between the key and its \"[\""},
        {"L[3] = {x,y}", {}, "a value not directly before its \",\""},
        {"L[1] = {x,y}", {}, "a value not directly before the \"}\""},
        {"L[-1] = {x}", {}, "a negative count"},
        {"L[2000000000] = {x}", {}, "a count larger than the text"},  // sizes nothing
        {"L[2] = {\"x}", {}, "a quoted value without its closing quote"},
    };
    for (const tCase& c : cases) {
        // Cleared for each case, so that the count of 1 below belongs to this entry alone.
        scope.Log().Clear();
        std::vector<std::string> expected = c.mValues;
        // The case with the unclosed quote is the exception: no later quote ends the value, so
        // "After" is not expected to arrive.
        if (std::string(c.mEntry) != "L[2] = {\"x}") expected.push_back(after);
        EXPECT_EQ(LoadedValues(c.mEntry), expected) << c.mEntry;
        if (c.mLog != nullptr) EXPECT_EQ(CountLinesWith(scope.Log(), c.mLog), 1) << c.mEntry;
    }
    // A count that does not stand directly before its "]" leaves the array's end unknown: the text is refused.
    for (const char* entry : {"L[2 ] = {x,y}", "L[x] = {x}", "L[2] = @Q:{x,y}", "L[2] = x,y}"}) {
        // Starts as the opposite of what is expected, so the check below holds only if the load
        // really returned false.
        bool read = true;
        EXPECT_EQ(LoadedValues(entry, &read), std::vector<std::string>{}) << entry;
        EXPECT_FALSE(read) << entry;
    }
}

TEST(AudioTextTest, TypeMarkersNamesAndValuesOfTheDefinitionForm) {
    cAudioMessagingScope scope;
    struct tCase {
        const char* mEntries;
        std::vector<std::string> mValues;
    };
    // LoadedValues shows the root's values alone, so a case whose entries sit in a child block
    // expects just "After=1" here; that the child received them is checked separately below.
    const tCase cases[] = {
        {"V = @E:word", {"V=word", "After=1"}},
        {"V = \"@E:two words\"", {"V=two words", "After=1"}},
        {"V = \"quoted\",\nW = 2", {"V=quoted", "W=2", "After=1"}},  // the comma after a value
        // A typed value is not this loader's: passed over, the block loads on.
        {"V = @F:1.5\nW = @S:\"x y\"\nX = @B:true", {"After=1"}},
        // A value of one character after a child block.
        {"cRecordingObject C { }\nN = 3", {"N=3", "After=1"}},
        // A quoted value ends at its quote, so entries may follow it on its line.
        {"cRecordingObject D { V = \"Danger\" Default = 0.5 }", {"After=1"}},
        // Comments between a key and its "=", and blocks nested on one line.
        {"K // why\n= 5\ncRecordingObject A { cRecordingObject B { Z = 1 } }", {"K=5", "After=1"}},
        // A value is one token: a word ends at ":" and what is glued to it is passed over; a path with
        // ":" or "/" keeps it only when quoted.
        {"T = SGCache:Radio01\nU = \"SGCache:Radio01\"", {"T=SGCache", "U=SGCache:Radio01", "After=1"}},
        {"T = a/b W = 2 X = 3", {"T=a", "W=2", "X=3", "After=1"}},
        {"P = 7}", {"P=7"}},  // the "}" ends the block, not the value
        {"E = \nW = -0.5 // note", {"E=", "W=-0.5", "After=1"}},
        // Words joined by commas on the value's line are one list value, blanks after commas kept.
        {"Position = 1, 2, 3\nEvents = A, B", {"Position=1, 2, 3", "Events=A, B", "After=1"}},
        {"Q = -1.5,2e3,x_y", {"Q=-1.5,2e3,x_y", "After=1"}},
        // A comma before the next entry's key, or at the end of the line, is only passed over.
        {"V = 1, W = 2\nX = 3,\nY = 4,", {"V=1", "W=2", "X=3", "Y=4", "After=1"}},
        {"V = 1, L[1] = {z}", {"V=1", "L=[z]", "After=1"}},
    };
    for (const tCase& c : cases) EXPECT_EQ(LoadedValues(c.mEntries), c.mValues) << c.mEntries;
    // The block from the table again, now looking at the child itself: both entries must arrive,
    // although the second follows the closing quote on the same line.
    const tExactText line("cRecordingObject Root { cRecordingObject D { V = \"Danger\" Default = 0.5 } }");
    cRecordingObject oneLine;
    ASSERT_TRUE(cAudioObjectLoader().Load(line.Data(), line.Length(), &oneLine));
    ASSERT_NE(oneLine.GetFirstChild(), nullptr);
    // The cast holds because CreateChild above makes a cRecordingObject for this class name.
    EXPECT_EQ(static_cast<cRecordingObject*>(oneLine.GetFirstChild())->mValues,
              (std::vector<std::string>{"decode_name=D", "V=Danger", "Default=0.5"}));

    // Any other marker ends its block: the rest of it is skipped, nested blocks and all, and the parent
    // loads on.
    for (const char* marker : {"@H:3", "@Q", "\"@3:1,2,3\""}) {
        scope.Log().Clear();
        const tExactText text(std::string("cRecordingObject Root\n{\ncRecordingObject C\n{\nA = 1\nV = ") + marker +
                              "\nLost = 1\ncRecordingObject Gone { X = \"}\" }\n}\nAfter = 1\n}\n");
        cRecordingObject root;
        EXPECT_TRUE(cAudioObjectLoader().Load(text.Data(), text.Length(), &root)) << marker;
        EXPECT_EQ(root.mValues, (std::vector<std::string>{"decode_name=Root", "After=1"})) << marker;
        auto* child = static_cast<cRecordingObject*>(root.GetFirstChild());
        // The child exists even though its block was cut short; it is not thrown away for the bad
        // value.
        ASSERT_NE(child, nullptr) << marker;
        EXPECT_EQ(child->mValues, (std::vector<std::string>{"decode_name=C", "A=1"})) << marker;
        EXPECT_EQ(child->GetChildCount(), 0) << marker;
        EXPECT_EQ(CountLinesWith(scope.Log(), "has an unknown type marker"), 1) << marker;
    }

    // Quoted object names lose their quotes, bare ones run to a blank, a "{" or a comment; a class name
    // matches without regard to case.
    const tExactText quoted("crecordingobject \"Two Words\"\n{\ncRecordingObject \"In:Side\" { }\n"
                            "cRecordingObject a,b=c[1]{ }\ncRecordingObject Note// why\n{ }\n}\n");
    cRecordingObject root;
    ASSERT_TRUE(cAudioObjectLoader().Load(quoted.Data(), quoted.Length(), &root));
    EXPECT_STREQ(root.GetName(), "Two Words");
    // The hash is taken from the name without its quotes, so lookups by hash match the plain name.
    EXPECT_EQ(root.GetNameHash(), HashName("Two Words"));
    ASSERT_NE(root.GetFirstChild(), nullptr);
    EXPECT_STREQ(root.GetFirstChild()->GetName(), "In:Side");
    std::vector<std::string> names;
    for (cAudioObject* child = root.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        names.push_back(child->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"In:Side", "a,b=c[1]", "Note"}));
}

// Cuts the text after each character, so that the end falls inside markers, quotes, counts,
// references and nested blocks in turn. Whether a cut text loads is not checked; what counts is
// that no read leaves the exact-size block and that the position stays within the length.
TEST(AudioTextTest, EveryPrefixOfATextIsReadWithinItsLength) {
    cAudioMessagingScope scope;
    const std::string whole =
        "cRecordingObject Root\n{\nA = \"@F:1\"\nL[3] = @S:{\"a\",<b>,c}\ncRecordingObject C\n{\nR = \"<ref>\"\n}\n}\n";
    for (size_t length = 1; length <= whole.size(); ++length) {
        const tExactText text(whole.substr(0, length));
        cRecordingObject root;
        cAudioObjectLoader().Load(text.Data(), text.Length(), &root);
        cAudioMessageReader reader(text.Data(), text.Length(), nullptr, 0);
        cAudioMessage message;
        message.Serialise(reader);
        // A second reader, because Serialise has already moved the first one on.
        cAudioMessageReader referenceReader(text.Data(), text.Length(), nullptr, 0);
        char name[64];
        referenceReader.ReadReference(name);
        EXPECT_LE(referenceReader.GetReadPosition(), text.Length());
    }
}

TEST(AudioTextTest, ObjectUrlsParseIntoTheirParts) {
    cAudioMessagingScope scope;
    // Fills both an empty part between separators and the slots behind the last part, so mCount is
    // needed to tell the two apart.
    constexpr uint32_t NONE = 0xFFFFFFFFu;
    struct tCase {
        std::string mText;
        std::vector<uint32_t> mParts;
    };
    // Builds "p0/p1/.../p19", four parts more than a URL keeps. The first 16 are expected and the
    // rest are cut off.
    std::string twenty;
    std::vector<uint32_t> sixteen;
    for (int32_t i = 0; i < 20; ++i) {
        twenty += (i > 0 ? "/p" : "p") + std::to_string(i);
        if (i < 16) sixteen.push_back(HashName(("p" + std::to_string(i)).c_str()));
    }
    // ":" and "/" separate parts alike. An empty part at the start or between two separators
    // counts as a part of its own, but a separator at the very end adds none: "A/B/" has two
    // parts, "/A" has two as well.
    const tCase cases[] = {
        {"SceneGraph:GlobalParams", {HashName("SceneGraph"), HashName("GlobalParams")}},
        {"SceneGraph/GlobalParams", {HashName("SceneGraph"), HashName("GlobalParams")}},
        {"SceneGraph//GlobalParams", {HashName("SceneGraph"), NONE, HashName("GlobalParams")}},
        {"A//B", {HashName("A"), NONE, HashName("B")}},
        {"/A", {NONE, HashName("A")}},
        {"A/B/", {HashName("A"), HashName("B")}},
        {"", {}},
        {twenty, sixteen},
        {"SGCache:Radio01/Track", {HashName("SGCache"), HashName("Radio01"), HashName("Track")}},
    };
    for (const tCase& test : cases) {
        const tExactText text(test.mText);
        tAudioObjectURL url;
        url.Parse(text.Data(), text.Length());
        EXPECT_EQ(std::vector<uint32_t>(url.mHashes, url.mHashes + url.mCount), test.mParts) << test.mText;
        for (int32_t i = url.mCount; i < tAudioObjectURL::MAX_PARTS; ++i) EXPECT_EQ(url.mHashes[i], NONE);
    }
    // Parsing the SGCache URL also recorded the name of its second part under its hash; the third
    // part, Track, was not recorded.
    ASSERT_NE(FindDynamicObjectName(HashName("Radio01")), nullptr);
    EXPECT_STREQ(FindDynamicObjectName(HashName("Radio01")), "Radio01");
    EXPECT_EQ(FindDynamicObjectName(HashName("Track")), nullptr);
    // The recorded names live outside this test, so they are cleared for the tests that run after
    // it.
    ClearDynamicObjectNames();
}

// A scene that counts the events it receives in a shared order.
class cCountingScene : public cAudioSceneObject {
public:
    // The list is borrowed, not owned, and must be there for as long as events are sent to the
    // scene.
    explicit cCountingScene(std::vector<std::string>* order) : mOrder(order) {}
    // Always true, so in these tests the graph's active slots alone decide who receives an event.
    bool IsActive() const override { return true; }
    void HandleEvent(const cAudioMessage& /*event*/) override { mOrder->push_back(GetName()); }
    std::vector<std::string>* mOrder;
};

TEST(AudioTextTest, TheSceneGraphResolvesUrlsAndHandsEventsToItsActiveScenes) {
    cAudioMessagingScope scope;
    // Drops what earlier tests recorded, so the count of 0 below speaks for this test only.
    testsupport::cAssertRecorder::Clear();
    auto resolve = [](const char* text) {
        tAudioObjectURL url;
        url.Parse(text, static_cast<int32_t>(std::strlen(text)));
        return ResolveObjectURL(url);
    };
    EXPECT_EQ(resolve("SceneGraph:GlobalParams"), nullptr);  // no scene graph yet
    {
        // The graph registers itself as the instance while it lives. The inner block ends its life
        // before the end of the test, so that the instance can be seen going back to null.
        cAudioSceneGraph graph;
        EXPECT_EQ(cAudioSceneGraph::Instance(), &graph);
        EXPECT_EQ(graph.GetObjectCache().GetCapacity(), 16);
        for (int32_t i = 0; i < 16; ++i) {
            const cAudioObjectCache::tEntry& entry = graph.GetObjectCache().GetEntries()[i];
            EXPECT_TRUE(entry.mObject == nullptr && entry.mRefCount == 0 && entry.mValue == 0 && entry.mInUse == 0);
        }
        std::vector<std::string> order;
        auto* global = new cCountingScene(&order);
        global->SetName("GlobalParams");
        auto* actor = new cCountingScene(&order);
        actor->SetName("Actor1");
        // Actor1 is a child of a scene, not of the graph, so it can be reached only through
        // GlobalParams.
        global->AddChild(actor);
        graph.AddChild(global);
        auto* other = new cCountingScene(&order);
        other->SetName("Other");
        graph.AddChild(other);

        // The first part must name the graph and each further part a direct child of the object
        // found so far. An empty part is not skipped: "SceneGraph//Actor1" finds nothing.
        EXPECT_EQ(resolve("SceneGraph:GlobalParams"), global);
        EXPECT_EQ(resolve("SceneGraph/GlobalParams/Actor1"), actor);
        EXPECT_EQ(resolve("SceneGraph"), &graph);
        EXPECT_EQ(resolve("SceneGraph/Nobody"), nullptr);
        EXPECT_EQ(resolve("SceneGraph//Actor1"), nullptr);
        EXPECT_EQ(resolve("Mixer:SFX"), nullptr);
        EXPECT_EQ(resolve("Elsewhere:GlobalParams"), nullptr);
        // Names that lead nowhere give null without an assertion. Checked before the SGCache URL,
        // which gives null too but does raise one.
        EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
        EXPECT_EQ(resolve("SGCache:Radio01"), nullptr);
        EXPECT_TRUE(testsupport::cAssertRecorder::Saw(
            "1==2 && \"You should not be calling this API with dynamically loaded object URLs!\""));
        testsupport::cAssertRecorder::Clear();

        // Both direct children are scene objects, and the first one added is returned.
        // cCountingScene has no class hash of its own and is found under the one it inherits.
        EXPECT_EQ(cAudioObject::FindChildOfClass(&graph, cAudioSceneObject::CLASS_HASH), global);
        EXPECT_EQ(cAudioObject::FindChildOfClass(&graph, cAudioJukebox::CLASS_HASH), nullptr);

        cAudioMessage event(HashName("ContextUpdate"));
        // Being a child of the graph is not enough: until a scene is put into an active slot,
        // nobody receives the event.
        graph.SendToScenes(event);
        EXPECT_TRUE(order.empty());
        // Slot 2 is filled before slot 0, yet GlobalParams comes first, so the order of these
        // calls does not decide the order of delivery. The unfilled slot between them is passed
        // over, and Actor1 gets nothing from its parent's event.
        graph.SetActiveScene(2, other);
        graph.SetActiveScene(0, global);
        graph.SendToScenes(event);
        EXPECT_EQ(order, (std::vector<std::string>{"GlobalParams", "Other"}));
    }
    EXPECT_EQ(cAudioSceneGraph::Instance(), nullptr);
    ClearDynamicObjectNames();
}

TEST(AudioTextTest, TheJukeboxReadsItsProperties) {
    cAudioMessagingScope scope;
    const tExactText text(
        "cAudioJukebox Radio\n{\ntriggerplay = \"a,b,c,d,e\"\nTriggerStop = \"stop\"\nPlaybackMode = 2\n"
        "OutputVolume = -3.5\nMixerCategory = \"\"\nLoopCurrentTrack = TRUE\nSKU = 4\n}\n");
    cAudioJukebox jukebox;
    // Set to a value other than 0 beforehand, so the 0 expected below must have been written by
    // the load.
    jukebox.mMixerCategory = 7;
    ASSERT_TRUE(cAudioObjectLoader().Load(text.Data(), text.Length(), &jukebox));
    // Five names are given but the property holds four, so "e" is dropped. The key is written
    // "triggerplay" in the text and still matches.
    const uint32_t play[4] = {HashName("a"), HashName("b"), HashName("c"), HashName("d")};
    EXPECT_TRUE(std::equal(play, play + 4, jukebox.mTriggerPlay));
    EXPECT_EQ(jukebox.mTriggerStop[0], HashName("stop"));
    // The slots behind the last name given are 0.
    EXPECT_EQ(jukebox.mTriggerStop[1], 0u);
    EXPECT_FLOAT_EQ(jukebox.mOutputVolume, -3.5f);
    EXPECT_EQ(jukebox.mMixerCategory, 0u);
    EXPECT_TRUE(jukebox.mLoopCurrentTrack);
    EXPECT_EQ(jukebox.GetSku(), 4);  // the base's own key

    // Loaded into the same jukebox on purpose: the category and the loop flag must be replaced,
    // true becoming false again.
    const tExactText category("cAudioJukebox Radio\n{\nMixerCategory = Music\nLoopCurrentTrack = false\n}\n");
    ASSERT_TRUE(cAudioObjectLoader().Load(category.Data(), category.Length(), &jukebox));
    EXPECT_EQ(jukebox.mMixerCategory, HashName("Music"));
    EXPECT_FALSE(jukebox.mLoopCurrentTrack);
    // The engine's factory makes jukeboxes.
    cAudioObject* made = cAudioObjectFactory::GetDefault().Create(MakeAudioKey(cAudioJukebox::CLASS_NAME));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsA(cAudioJukebox::CLASS_HASH));
    // An object from the factory belongs to the caller.
    delete made;
}

// The log callback is a plain function without a context argument, so what it receives is
// collected in a global, cleared at the start of the test that uses it. The strings are copies and
// outlast the link's own text.
std::vector<std::pair<std::string, std::string>> gReports;
void RecordReport(const char* channel, const char* text) { gReports.emplace_back(channel, text); }

// An object the link takes for a mixer channel.
class cChannelLike : public cAudioObject {
public:
    // This answer is all that sets it apart from a plain object, and it is enough for the link to
    // report its change as "mixer" and not as "msg".
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == HashName("cAudioMixerChannel") ? AsObject() : cAudioObject::IsA(classHash);
    }
};

TEST(AudioTextTest, TheRemoteLinkAddsWatchesAndReportsChangesOnlyToASink) {
    cAudioMessagingScope scope;
    RegisterAudioLogThread();
    gReports.clear();
    cAudioMessageDispatcher dispatcher;
    ASSERT_TRUE(dispatcher.InitQueue(16));
    dispatcher.Start();
    tParameterWatchPool pool;
    // Room for a single watch, so the second one that resolves finds nothing left.
    ASSERT_TRUE(pool.Create(1, MAP_AUDIO, 0, MEM_PERM));
    cAudioRemoteLink link(&pool);
    dispatcher.RegisterHandler(&link);

    cAudioSceneGraph graph;
    auto* global = new cAudioObject;
    global->SetName("Test");
    graph.AddChild(global);
    auto* channel = new cChannelLike;
    channel->SetName("SFX");
    graph.AddChild(channel);

    // The URL travels as its parts: the same key is set twice, first the graph and then the object
    // below it, and the order is the path. The message goes straight to the link, past the
    // dispatcher's queue.
    auto watch = [&](const char* second, const char* param) {
        cAudioMessage add(AUDIOMSG_ADD_PARAMETER_WATCH);
        add.SetString("ObjectURL", "SceneGraph");
        add.SetString("ObjectURL", second);
        add.SetString("Param", param);
        link.HandleMessage(add);
    };
    // The object is not found, so no watch may be taken from the pool; otherwise the one watch
    // would be gone before "Test" asks for it.
    watch("Nobody", "SomeParam");
    EXPECT_EQ(pool.GetLiveCount(), 0);
    watch("Test", "SomeParam");
    EXPECT_EQ(global->CountWatches(), 1);
    watch("SFX", "Volume");  // the pool is empty now
    EXPECT_EQ(channel->CountWatches(), 0);

    // Without a sink a change produces no text at all.
    global->NotifyWatchers(HashName("SomeParam"), "SomeParam", 0.5f);
    global->NotifyWatchers(HashName("Other"), "Other", 1.0f);  // not watched: nothing posted
    EXPECT_EQ(dispatcher.GetQueuedCount(), 1);
    dispatcher.Dispatch();
    EXPECT_TRUE(gReports.empty());

    SetAudioLogCallback(RecordReport);
    global->NotifyWatchers(HashName("SomeParam"), "SomeParam", 0.5f);
    dispatcher.Dispatch();
    // SFX got no watch, so NotifyWatchers would post nothing for it. The change is built by hand
    // with the fields the link reads: the object by its id, the parameter by hash and by name, and
    // the value.
    cAudioMessage channelChange(AUDIOMSG_PARAMETER_CHANGED);
    channelChange.SetInt("Object", static_cast<int32_t>(channel->GetId()));
    channelChange.SetHash("Param", HashName("Volume"));
    channelChange.SetString("ParamName", "Volume");
    channelChange.SetFloat("Value", -6.0f);
    link.HandleMessage(channelChange);
    // Taken out before the checks below, because a failing ASSERT leaves the test at once and
    // would leave the callback set for later tests.
    SetAudioLogCallback(nullptr);

    ASSERT_EQ(gReports.size(), 2u);
    EXPECT_EQ(gReports[0].first, "msg");
    // The message text in its escaped form: "?" for the blank and "^" for each newline. The first
    // unescape pass gives back the lines "cAudioMessage ParamChg", "{", Target, Param, Value and
    // "}".
    EXPECT_EQ(gReports[0].second, "cAudioMessage?ParamChg^{^Target=\"Test\"^Param=\"SomeParam\"^Value=\"0.500000\"^}^");
    // A channel's change has a short form of its own: "ch", the object's name, the parameter and
    // the value with two decimals, so -6 is sent as "-6.00".
    EXPECT_EQ(gReports[1], (std::pair<std::string, std::string>("mixer", "ch:SFX:Volume:-6.00")));
    // The dispatcher was declared before the link and so outlives it; the link is taken out first
    // so that no pointer to it stays registered.
    dispatcher.UnregisterHandler(&link);
}

}  // namespace
