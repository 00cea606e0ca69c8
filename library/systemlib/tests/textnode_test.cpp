// Text definitions: the reader's grammar and its syntax errors, the calls a node receives, the span
// conversions, and the loader's collection and search.
#include "library/systemlib/common/textnode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"

namespace {

// Records every call as text: "key=value" for values, "end" for OnBlockEnd.
class cRecordingNode : public cTextNode {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        mCalls.push_back(std::string(key.mText, key.mLength) + "=" +
                         std::string(value.GetText() ? value.GetText() : "", value.GetLength()));
    }
    bool OnBlockEnd() override {
        mCalls.push_back("end");
        return true;
    }
    std::vector<std::string> mCalls;
};

cTextNode* CreateRecordingNode(void*, int32_t, int32_t, int32_t) { return new cRecordingNode(); }

const tTextNodeType NODE_TYPES[] = {
    {&CreateRecordingNode, HashName("Type"), "Type"},
    {&CreateRecordingNode, HashName("Sub"), "Sub"},
};

class cCollector {
public:
    ~cCollector() { DeleteTextNodeChain(mFirst); }
    static void Callback(void* userData, cTextNode* node, int32_t depth) {
        cCollector* self = static_cast<cCollector*>(userData);
        self->mDepths.push_back(depth);
        if (depth == 0) {
            if (self->mFirst == nullptr)
                self->mFirst = node;
            else
                self->mFirst->AppendSibling(node);
        }
    }
    bool Parse(const std::string& text) {
        cTextFileReader* reader = cTextFileReader::Create(".txt", 0, 2, &Callback, 0, this);
        reader->SetNodeTypes(2, NODE_TYPES);
        const bool ok = reader->Parse(text.c_str(), static_cast<int32_t>(text.size()), "test.txt");
        delete reader;
        return ok;
    }
    cRecordingNode* Node(int32_t index) {
        cTextNode* node = mFirst;
        for (int32_t i = 0; node && i < index; ++i) node = node->mNextSibling;
        return static_cast<cRecordingNode*>(node);
    }
    cTextNode* mFirst = nullptr;
    std::vector<int32_t> mDepths;
};

using tCalls = std::vector<std::string>;

TEST(TextFileReader, NamedBlockSetsNameValuesAndEnds) {
    cCollector collector;
    ASSERT_TRUE(collector.Parse("Type Name { a = 1 b = \"x y\" }"));
    cRecordingNode* node = collector.Node(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->mNameHash, HashName("Name"));
    EXPECT_EQ(node->mCalls, (tCalls{"decode_name=Name", "a=1", "b=x y", "end"}));
    EXPECT_EQ(collector.Node(1), nullptr);
    EXPECT_EQ(collector.mDepths, (std::vector<int32_t>{0}));
}

TEST(TextFileReader, UnnamedBlockIsObj) {
    cCollector collector;
    ASSERT_TRUE(collector.Parse("Type { }"));
    EXPECT_EQ(collector.Node(0)->mNameHash, HashName("obj"));
    EXPECT_EQ(collector.Node(0)->mCalls, (tCalls{"decode_name=obj", "end"}));
}

TEST(TextFileReader, ParameterListsMakeChildren) {
    cCollector collector;
    ASSERT_TRUE(collector.Parse("Type T {\n Sub(1, \"two\")\n Sub()\n Type Inner { c = -3 }\n}\nType U { }"));
    cRecordingNode* top = collector.Node(0);
    ASSERT_NE(top, nullptr);
    auto* first = static_cast<cRecordingNode*>(top->GetChild(0));
    auto* second = static_cast<cRecordingNode*>(top->GetChild(1));
    auto* inner = static_cast<cRecordingNode*>(top->GetChild(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(top->GetChild(3), nullptr);
    EXPECT_EQ(first->mCalls, (tCalls{"decode_name=", "param_1=1", "param_2=two", "end"}));
    EXPECT_EQ(second->mCalls, (tCalls{"decode_name=", "end"}));
    EXPECT_EQ(inner->mCalls, (tCalls{"decode_name=Inner", "c=-3", "end"}));
    EXPECT_EQ(top->mCalls, (tCalls{"decode_name=T", "end"}));
    EXPECT_NE(collector.Node(1), nullptr);
    EXPECT_EQ(collector.mDepths, (std::vector<int32_t>{0, 1, 1, 1, 0}));
}

TEST(TextFileReader, SyntaxErrors) {
    const char* const bad[] = {
        "a = 1",                        // a key at the top level
        "Type T { a = true }",          // a value must start with a quote, '-' or a digit
        "Type T { a 1 }",               // '=' expected
        "}",                            // a closing brace at the top level
        "Type = 1",                     // a name or '{' expected after a type
        "Type T = 1",                   // '{' expected after a name
        "Sub(1)",                       // parameter lists only inside a block
        "Type T { Sub(1 2) }",          // ',' or ')' expected
        "Type T { Sub(,) }",            // a value expected
        "Type T { Unknown Name { } }",  // unknown types read as keys: '=' expected
        "Type T { a = \" }",            // an unclosed quote
        "Type T { a = \"",              // a lone quote at the end
    };
    for (const char* text : bad) {
        cCollector collector;
        EXPECT_FALSE(collector.Parse(text)) << text;
    }
}

TEST(TextFileReader, AcceptedTexts) {
    const char* const good[] = {
        "",
        "// only a comment\n",
        "Type T { a = \"true\" }",
        "Type T {\n // comment\n a = 1 // trailing\n}\n// end",
        "Type T { a = 1",        // a block still open at the end
        "Type T { Type U { } ",  // likewise, after a nested block
        "Type T",                // an item cut short by the end
        "Type T { a = 5\" }",    // a word with a trailing quote
    };
    for (const char* text : good) {
        cCollector collector;
        EXPECT_TRUE(collector.Parse(text)) << text;
    }
}

TEST(TextFileReader, OpenBlockAtTheEndEndsOnlyAfterANestedBlock) {
    cCollector open;
    ASSERT_TRUE(open.Parse("Type T { a = 1"));
    EXPECT_EQ(open.Node(0)->mCalls, (tCalls{"decode_name=T", "a=1"}));
    cCollector nested;
    ASSERT_TRUE(nested.Parse("Type T { Type U { }"));
    EXPECT_EQ(nested.Node(0)->mCalls, (tCalls{"decode_name=T", "end"}));
}

TEST(TextFileReader, LengthLimitsTheText) {
    cCollector collector;
    const std::string text = "Type A { } Type B { }";
    cTextFileReader* reader = cTextFileReader::Create(".txt", 0, 2, &cCollector::Callback, 0, &collector);
    reader->SetNodeTypes(2, NODE_TYPES);
    EXPECT_TRUE(reader->Parse(text.c_str(), 10, "test.txt"));
    delete reader;
    EXPECT_NE(collector.Node(0), nullptr);
    EXPECT_EQ(collector.Node(1), nullptr);
}

TEST(TextFileReader, DeepNestingIsASyntaxError) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "Type {\n";
    cCollector collector;
    EXPECT_FALSE(collector.Parse(deep));
    std::string fine;
    for (int i = 0; i < 100; ++i) fine += "Type {\n";
    cCollector ok;
    EXPECT_TRUE(ok.Parse(fine));
}

TEST(TextFileReader, WithoutCallbackTopLevelNodesAreNotKept) {
    cTextFileReader* reader = cTextFileReader::Create(".txt", 0, 2, nullptr, 0, nullptr);
    reader->SetNodeTypes(2, NODE_TYPES);
    const std::string text = "Type A { Sub(1) } Type B";
    EXPECT_TRUE(reader->Parse(text.c_str(), static_cast<int32_t>(text.size()), "x.txt"));
    delete reader;  // the sanitizer's leak check proves the nodes went
}

TEST(TextFileReader, CreateAcceptsOnlyTxt) {
    for (const char* extension : {".TXT", "txt", ".txtx", ".csv", ""}) {
        EXPECT_EQ(cTextFileReader::Create(extension, 0, 0, nullptr, 0, nullptr), nullptr) << extension;
    }
    EXPECT_EQ(cTextFileReader::Create(nullptr, 0, 0, nullptr, 0, nullptr), nullptr);
    cTextFileReader* reader = cTextFileReader::Create(".txt", 0, 0, nullptr, 0, nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->IsNodeType("Type", 4));  // no types until set
    reader->SetNodeTypes(2, NODE_TYPES);
    EXPECT_EQ(reader->FindNodeType("Sub", 3), 1);
    EXPECT_EQ(reader->FindNodeType("Subway", 3), 1);
    EXPECT_EQ(reader->FindNodeType("sub", 3), -1);
    EXPECT_EQ(reader->CreateNode("Nope", 4), nullptr);
    delete reader;
}

// Tables small enough to be indexed by hash and larger ones searched in order answer alike: each name
// its first entry, an unknown name none.
TEST(TextFileReader, FindsTheFirstEntryOfEachTypeInTablesOfAnySize) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < 100; ++i) names.push_back("Type" + std::to_string(i));
    std::vector<tTextNodeType> table;
    for (const std::string& name : names) table.push_back({nullptr, HashName(name.c_str()), name.c_str()});
    // A repeated entry of an early name.
    table.push_back({nullptr, HashName("Type3"), "Type3"});
    cTextFileReader* reader = cTextFileReader::Create(".txt", 0, 0, nullptr, 0, nullptr);
    ASSERT_NE(reader, nullptr);
    for (int32_t count : {1, 25, 64, 65, 101}) {
        std::vector<tTextNodeType> types(table.begin(), table.begin() + (count == 101 ? 100 : count));
        if (count == 101) types.push_back(table.back());
        if (count == 25) types.push_back(table.back());
        reader->SetNodeTypes(static_cast<int32_t>(types.size()), types.data());
        for (int32_t i = 0; i < static_cast<int32_t>(types.size()); ++i) {
            const int32_t expected = types[i].mHash == HashName("Type3") ? 3 : i;
            EXPECT_EQ(reader->FindNodeType(types[i].mName, static_cast<int32_t>(std::strlen(types[i].mName))),
                      expected)
                << count << " " << types[i].mName;
        }
        EXPECT_EQ(reader->FindNodeType("Type100", 7), -1) << count;
        EXPECT_EQ(reader->FindNodeType("Nothing", 7), -1) << count;
    }
    reader->SetNodeTypes(3, nullptr);
    EXPECT_EQ(reader->FindNodeType("Type0", 5), -1);
    delete reader;
}

TEST(TextSpan, NumberConversions) {
    struct tIntCase {
        const char* mText;
        int32_t mValue;
    };
    const tIntCase ints[] = {
        {"42", 42},
        {"-7x", -7},
        {"abc", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"000000000001", 2147483647},  // more than 11 digits
        {"00000000001", 1},
    };
    for (const tIntCase& c : ints) EXPECT_EQ(ParseInt(c.mText), c.mValue) << c.mText;
    EXPECT_EQ(cTextSpan("12", 1).ToInt(), 12);  // the span's end is not a limit

    struct tFloatCase {
        const char* mText;
        float mValue;
    };
    const tFloatCase floats[] = {
        {"-0.5", -0.5f},   {"1e5", 1.0f}, {"3.25", 3.25f},
        {"-12", -12.0f},   {"7.", 7.0f},  {"1.5e2 and more", 150.0f},  // longer than 11 characters: the full conversion
        {"0.125", 0.125f},
        // The short form in one pass: a point with no digit before it, a second point ending the
        // number, and an integer part that saturates as ParseInt does.
        {".5", 0.5f},      {"-.25", -0.25f},
        {"1.2.3", 1.2f},   {"0.0000001", 1e-7f},
        {"1234567.891", 1234567.891f},
        {"99999999999", 2147483647.0f},
        {"-9999999999", -2147483648.0f},
        {"9999999999.", 2147483647.0f},
        {"-", 0.0f},       {"-x", 0.0f},
    };
    for (const tFloatCase& c : floats) {
        cTextSpan span;
        span.SetText(c.mText);
        EXPECT_FLOAT_EQ(span.ToFloat(), c.mValue) << c.mText;
    }
    EXPECT_FLOAT_EQ(cTextSpan("2.5xyz", 3).ToFloat(), 2.5f);
    EXPECT_FALSE(std::signbit(cTextSpan("-0", 2).ToFloat()));
    EXPECT_EQ(cTextSpan("0x1F", 4).ToUnsigned(), 31u);
    EXPECT_EQ(cTextSpan("017", 3).ToUnsigned(), 15u);
    EXPECT_EQ(cTextSpan("99", 2).ToUnsigned(), 99u);
    EXPECT_FLOAT_EQ(ParseFloatN("1.25junk", 4), 1.25f);
}

TEST(TextSpan, BoolHashAndNames) {
    struct tBoolCase {
        const char* mText;
        bool mValue;
    };
    // Compared over the span's length only, so "t" and the empty span count as true.
    const tBoolCase bools[] = {{"TRUE", true},   {"true", true},   {"t", true}, {"", true},
                               {"false", false}, {"truex", false}, {"1", false}};
    for (const tBoolCase& c : bools) {
        cTextSpan span;
        span.SetText(c.mText);
        EXPECT_EQ(span.ToBool(), c.mValue) << c.mText;
    }
    EXPECT_EQ(cTextSpan("abcdef", 3).ToHash(), HashName("abc"));
    EXPECT_EQ(cTextSpan("abc", 0).ToHash(), 0u);
    EXPECT_EQ(cTextSpan().ToHash(), 0u);
    cStringName name("old");
    cTextSpan("nameXX", 4).ToStringName(&name);
    EXPECT_STREQ(name.GetText(), "name");
    cTextSpan().ToStringName(&name);
    EXPECT_STREQ(name.GetText(), "");
    char buffer[4];
    EXPECT_EQ(cTextSpan("abcdef", 6).CopyTo(buffer, sizeof(buffer)), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(cTextSpan("abcdef", 2).CopyTo(buffer, sizeof(buffer)), 2);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_TRUE(cTextSpan("abc!", 3).Equals("abc"));
    EXPECT_FALSE(cTextSpan("abc", 3).Equals("abcd"));
    EXPECT_FALSE(cTextSpan("abc", 3).Equals("ab"));
    EXPECT_TRUE(cTextSpan("abc", 3).Equals(cTextSpan("xabc" + 1, 3)));
    EXPECT_FALSE(cTextSpan("abc", 3).Equals(cTextSpan("abc", 2)));
}

TEST(TextSpan, FieldLists) {
    COORD3 v(9, 9, 9);
    cTextSpan("1,2,3", 5).ToCOORD3(&v);
    EXPECT_EQ(v, COORD3(1, 2, 3));
    cTextSpan("640x480", 7).ToCOORD3(&v);
    EXPECT_EQ(v, COORD3(640, 480, 0));
    COORD4 w;
    cTextSpan("1,2,3,4,5", 9).ToCOORD4(&w);
    EXPECT_EQ(w, COORD4(1, 2, 3, 4));
    cTextSpan("1,2|3,4", 3).ToCOORD3(&v);  // the span's length is the budget
    EXPECT_EQ(v, COORD3(1, 2, 0));

    EXPECT_EQ(cTextSpan("", 0).CountFields(), 1);
    EXPECT_EQ(cTextSpan("a,b,,c", 6).CountFields(), 4);
    uint32_t hashes[4] = {};
    EXPECT_EQ(cTextSpan("ab,,cd,ef", 9).ToHashes(hashes, 3), 3);
    EXPECT_EQ(hashes[0], HashName("ab"));
    EXPECT_EQ(hashes[1], 0u);  // an empty item
    EXPECT_EQ(hashes[2], HashName("cd"));
    cStringName names[2];
    EXPECT_EQ(cTextSpan("one,two,three", 13).ToStringNames(names, 2), 2);
    EXPECT_STREQ(names[1].GetText(), "two");
    float floats[3] = {};
    EXPECT_EQ(cTextSpan("1.5,2.5", 7).ToFloats(floats, 3), 2);
    EXPECT_FLOAT_EQ(floats[1], 2.5f);

    // A field longer than the conversion buffer is read from its first 195 characters, never past it.
    std::string longField(300, '1');
    longField += ",7";
    EXPECT_EQ(cTextSpan(longField.c_str(), static_cast<int32_t>(longField.size())).ToFloats(floats, 2), 2);
    EXPECT_TRUE(std::isinf(floats[0]) || floats[0] > 1e30f);
    EXPECT_FLOAT_EQ(floats[1], 7.0f);

    MATRIX44 m;
    ParseFloats16("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", &m);
    EXPECT_FLOAT_EQ(m.m[15], 16.0f);
    QUAT q;
    ParseFloats4("0.5,0.5", &q);
    EXPECT_FLOAT_EQ(q.y, 0.5f);
    EXPECT_FLOAT_EQ(q.w, 0.0f);  // a zeroed output
    float pair[2];
    ParseFloats2("3x4", pair);
    EXPECT_FLOAT_EQ(pair[1], 4.0f);
}

TEST(TextSpan, MatchWildcard) {
    struct tCase {
        const char* mText;
        const char* mPattern;
        bool mMatch;
    };
    const tCase cases[] = {
        {"abc", "a*c", true}, {"abc", "*", true},      {"abc", "a*d", false},   {"abc", "abc", true},
        {"abc", "ab", false}, {"", "", true},          {"", "*", true},         {"", "a", false},
        {"abc", "", false},   {"abc", "*c", true},     {"abc", "a**", true},    {"aXbXc", "a*b*c", true},
        {"abc", "A*", false}, {"abcbc", "a*bc", true}, {"abcb", "a*bc", false}, {"ab", "a*b*", true},
    };
    for (const tCase& c : cases) {
        cTextSpan text;
        text.SetText(c.mText);
        cTextSpan pattern;
        pattern.SetText(c.mPattern);
        EXPECT_EQ(text.MatchWildcard(pattern), c.mMatch) << c.mText << " / " << c.mPattern;
    }
}

TEST(TextSpan, MatchWildcardWithManyStarsStaysFast) {
    const std::string text(4000, 'a');
    std::string pattern;
    for (int i = 0; i < 40; ++i) pattern += "a*";
    pattern += "b";
    cTextSpan span(text.c_str(), static_cast<int32_t>(text.size()));
    EXPECT_FALSE(span.MatchWildcard(cTextSpan(pattern.c_str(), static_cast<int32_t>(pattern.size()))));
}

TEST(TextKey, HashesBothWays) {
    cTextKey key("Decode_Name");
    EXPECT_EQ(key.mHash, HashName("Decode_Name"));
    EXPECT_EQ(key.mNoCaseHash, HashNameNoCase("decode_name"));
    EXPECT_EQ(key.mLength, 11);
    cTextKey part("abcdef", 3);
    EXPECT_EQ(part.mHash, HashName("abc"));
    cTextKey none(nullptr);
    EXPECT_EQ(none.mHash, 0u);
    EXPECT_EQ(none.mNoCaseHash, 0u);
}

TEST(TextNode, ChildrenAndRemoval) {
    cTextNode parent;
    cTextNode* a = new cTextNode();
    cTextNode* b = new cTextNode();
    cTextNode* c = new cTextNode();
    a->mNameHash = 1;
    b->mNameHash = 2;
    c->mNameHash = 2;
    parent.AddChild(a);
    parent.AddChild(b);
    parent.AddChild(c);
    EXPECT_EQ(parent.GetChild(2), c);
    EXPECT_EQ(parent.GetChild(3), nullptr);
    EXPECT_EQ(parent.GetChild(-1), nullptr);
    cTextNode probe;
    probe.mNameHash = 2;
    EXPECT_TRUE(parent.RemoveChild(&probe));  // removes b, the first with hash 2
    EXPECT_EQ(parent.GetChild(1), c);
    EXPECT_TRUE(parent.RemoveChild(c));  // the node itself: unlinked and left to the caller
    delete c;
    probe.mNameHash = 3;
    EXPECT_FALSE(parent.RemoveChild(&probe));
    EXPECT_EQ(parent.GetChild(0), a);
    EXPECT_EQ(parent.GetChild(1), nullptr);
}

// Appends through the first child, through any later child and through AddChild, mixed with removals
// of the first, the last, a middle child and a child handed back to the caller, against a plain list
// of the same nodes: the chain stays in append order, and a node taken out of it keeps no way back in.
TEST(TextNode, ChainsKeepTheirOrderThroughAppendsAndRemovals) {
    cTextNode parent;
    std::vector<cTextNode*> expected;
    uint32_t nextName = 1;
    uint32_t random = 12345;
    auto next = [&random](uint32_t range) {
        random = random * 1103515245u + 12345u;
        return (random >> 16) % range;
    };
    auto make = [&nextName] {
        cTextNode* node = new cTextNode();
        node->mNameHash = nextName++;
        return node;
    };
    for (int32_t step = 0; step < 3000; ++step) {
        const uint32_t operation = next(8);
        if (expected.empty() || operation <= 2) {
            cTextNode* node = make();
            parent.AddChild(node);
            expected.push_back(node);
        } else if (operation <= 4) {
            // Through the first child, or through any child: the end of the chain is the same.
            cTextNode* node = make();
            cTextNode* through = operation == 3 ? expected.front() : expected[next(expected.size())];
            through->AppendSibling(node);
            expected.push_back(node);
        } else {
            // The last, the first or any child; by a probe of its name (deleted), or itself (kept).
            const size_t index = operation == 5 ? expected.size() - 1 : operation == 6 ? 0 : next(expected.size());
            cTextNode* removed = expected[index];
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
            if (next(2) == 0) {
                cTextNode probe;
                probe.mNameHash = removed->mNameHash;
                ASSERT_TRUE(parent.RemoveChild(&probe));
            } else {
                ASSERT_TRUE(parent.RemoveChild(removed));
                ASSERT_EQ(removed->mNextSibling, nullptr);
                cTextNode* own = make();
                removed->AppendSibling(own);  // a chain of its own now
                EXPECT_EQ(removed->mNextSibling, own);
                DeleteTextNodeChain(removed);
            }
        }
        size_t at = 0;
        for (cTextNode* child = parent.mFirstChild; child != nullptr; child = child->mNextSibling, ++at) {
            ASSERT_LT(at, expected.size()) << "step " << step;
            ASSERT_EQ(child, expected[at]) << "step " << step << ", child " << at;
        }
        ASSERT_EQ(at, expected.size()) << "step " << step;
    }
}

TEST(TextDefinitionLoader, CollectsTopLevelNodesAndSearchesInOrder) {
    cTextDefinitionLoader loader(2, NODE_TYPES);
    const std::string text = "Type A { Type X { a = 1 } } Type B { Type X { a = 2 } Type Y { } } Type C { }";
    ASSERT_TRUE(loader.ParseText(text.c_str(), static_cast<int32_t>(text.size()), "defs.txt", 0, 0));
    cTextNode* a = loader.GetFirstNode();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mNameHash, HashName("A"));
    ASSERT_NE(a->mNextSibling, nullptr);
    EXPECT_EQ(a->mNextSibling->mNameHash, HashName("B"));
    EXPECT_EQ(a->mNextSibling->mNextSibling->mNameHash, HashName("C"));
    // Siblings first, then children from the last sibling back: B's X before A's X.
    auto* x = static_cast<cRecordingNode*>(loader.FindNodeByName("X"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->mCalls[1], "a=2");
    EXPECT_EQ(loader.FindNodeByName("C"), a->mNextSibling->mNextSibling);
    auto* fromA = static_cast<cRecordingNode*>(loader.FindNodeByName("X", a->mFirstChild));
    EXPECT_EQ(fromA->mCalls[1], "a=1");
    EXPECT_EQ(loader.FindNodeByName("Missing"), nullptr);
    // The search leaves the links as they were.
    EXPECT_EQ(a->mNextSibling->mNextSibling->mNextSibling, nullptr);
    EXPECT_EQ(a->mNextSibling->GetChild(1)->mNameHash, HashName("Y"));
    EXPECT_FALSE(loader.ParseText(text.c_str(), static_cast<int32_t>(text.size()), "defs.csv", 0, 0));
    loader.Clear();
    EXPECT_EQ(loader.GetFirstNode(), nullptr);
}

}  // namespace
