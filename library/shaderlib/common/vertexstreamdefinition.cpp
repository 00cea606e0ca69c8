// Stream blocks: "{", then elements of "type name : SEMANTICn = value" separated by blanks, then "}".
#include "library/shaderlib/common/vertexstreamdefinition.h"

#include <cstring>

#include "library/shaderlib/common/shaderdefine.h"
#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/textscan.h"

namespace {

// The order follows ShaderStreamSemantic, because Parse stores the index of the matched word
// directly as mSemantic: "COLOR" is entry 2 and gives STREAMSEMANTIC_COLOR.
const char* const SEMANTIC_WORDS[STREAMSEMANTIC_COUNT] = {
    "POSITION", "NORMAL", "COLOR", "TANGENT", "BINORMAL", "TEXCOORD", "BLENDWEIGHT", "BLENDINDICES", "INDEX"};
// The index of the matched word becomes mType and is handed on to ParseShaderValue, so reordering
// these words changes the meaning of stored elements.
const char* const ELEMENT_TYPE_WORDS[3] = {"float", "int", "bool"};

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The
// shifts work on the unsigned copy, so negative values are split bit for bit.
void PutWord(uint8_t* bytes, int32_t value) {
    const uint32_t word = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
}

// The text at the cursor did not hold what a stream needs there.
void ReportExpected(const char* expected, const char* at) {
    // Reading the token moves only this function's own copy of the pointer, so the caller's cursor
    // stays put.
    char found[32];
    ReadTokenText(&at, found, sizeof(found));
    dbLog("ERROR: When parsing vertex stream definition, expected \"%s\" but got \"%s\".\n", expected, found);
}

}  // namespace

// Fills exactly VERTEX_STREAM_ELEMENT_RECORD_SIZE bytes, which the caller must provide: 4 + 4 + 32
// + 4 + 4 + 4 * 12 = 96.
void tVertexStreamElement::GetRecordBytes(uint8_t* bytes) const {
    memset(bytes, 0, VERTEX_STREAM_ELEMENT_RECORD_SIZE);
    PutWord(bytes + 0, mType);
    PutWord(bytes + 4, mComponentCount);
    memcpy(bytes + 8, mName, VERTEX_STREAM_ELEMENT_NAME_LENGTH);
    PutWord(bytes + 40, mSemantic);
    PutWord(bytes + 44, mSemanticIndex);
    // Selection i starts at 48 + 12 * i, so the last one (i = 3) covers bytes 84 to 95 and ends
    // the record.
    for (int32_t i = 0; i < MAX_SHADER_VALUE_SELECTIONS; ++i) {
        PutWord(bytes + 48 + 12 * i, mValue[i].mSource);
        PutWord(bytes + 52 + 12 * i, mValue[i].mSourceIndex);
        PutWord(bytes + 56 + 12 * i, mValue[i].mComponent);
    }
}

// Unlike the fixed record, this form stores the name as text of variable length. Read takes the
// fields in the same order and GetBinarySize adds up the same ones, so the three change together.
void tVertexStreamElement::Write(cByteStreamWriter& stream) const {
    stream.WriteS32(mType);
    stream.WriteS32(mComponentCount);
    WriteShaderText(stream, mName);
    stream.WriteS32(mSemantic);
    stream.WriteS32(mSemanticIndex);
    for (const tShaderValueSelection& selection : mValue) {
        stream.WriteS32(selection.mSource);
        stream.WriteS32(selection.mSourceIndex);
        stream.WriteS32(selection.mComponent);
    }
}

bool tVertexStreamElement::Read(cByteStreamReader& stream) {
    mType = stream.ReadS32();
    mComponentCount = stream.ReadS32();
    if (!ReadShaderText(stream, mName, sizeof(mName))) return false;
    mSemantic = stream.ReadS32();
    mSemanticIndex = stream.ReadS32();
    for (tShaderValueSelection& selection : mValue) {
        selection.mSource = stream.ReadS32();
        selection.mSourceIndex = stream.ReadS32();
        selection.mComponent = stream.ReadS32();
    }
    // The integers above are not checked one by one; this single test answers for them. After a
    // failure the element may be partly overwritten.
    return !stream.HasError();
}

// Four integers, the name text, and four selections of three integers each: 64 bytes plus the size
// of the text.
int32_t tVertexStreamElement::GetBinarySize() const { return 4 * 4 + ShaderTextBinarySize(mName) + 4 * 12; }

// Counts selections, not elements: an element with two selections from the source adds 2.
int32_t cVertexStreamDefinition::CountSourceUses(int32_t source) const {
    int32_t uses = 0;
    for (int32_t i = 0; i < mUsedStreamElements; ++i)
        for (const tShaderValueSelection& selection : mElements[i].mValue)
            if (selection.mSource == source) ++uses;
    return uses;
}

// Starts from an empty definition, so nothing of an earlier parse survives. No path returns early:
// on failure too, the cursor is moved to where reading stopped.
bool cVertexStreamDefinition::Parse(const char** cursor) {
    cShaderParseContext context("cVertexStreamDefinition::Parse");
    *this = cVertexStreamDefinition();
    // Has to come before the loop, since ParseShaderValue resolves the vertex sources named in the
    // element values.
    InstallVertexShaderSources();

    const char* p = SkipWhitespace(*cursor);
    bool ok = true;
    if (*p != '{') {
        ReportExpected("{", p);
        ok = false;
    }
    if (*p != '\0') ++p;  // the brace's place is skipped in any case, never the terminator
    p = SkipWhitespace(p);

    // The end of the text is not a "}", so an unclosed block enters the loop once more and fails
    // there for lack of a type word.
    while (ok && *p != '}') {
        if (mUsedStreamElements >= mMaxStreamElements) {
            // Room for sixteen elements only: a seventeenth fails the stream unwritten.
            dbAssert(mUsedStreamElements < mMaxStreamElements);
            LogError(0, "Vertex stream holds more than %d elements.", mMaxStreamElements);
            ok = false;
            break;
        }
        // The slot is counted before its element is read, so after a failed parse the last counted
        // element may be incomplete.
        tVertexStreamElement& element = mElements[mUsedStreamElements++];

        {
            cShaderParseContext typeContext("Parsing vertex stream definition type.");
            const int32_t type = MatchWord(&p, ELEMENT_TYPE_WORDS, 3, false);
            if (type < 0) {
                char token[32];
                ReadTokenText(&p, token, sizeof(token));
                dbLog("ERROR: Encountered unexpected shader constant type \"%s\" in vertex stream definition.\n",
                      token);
                ok = false;
                break;
            }
            element.mType = type;
            // The digit must directly follow the type word: "float3" gives 3 components, a plain
            // "float" gives 1.
            const int32_t digit = ReadDigit(&p);
            element.mComponentCount = digit >= 0 ? digit : 1;
        }

        p = SkipWhitespace(p);
        ReadTokenText(&p, element.mName, sizeof(element.mName));
        p = SkipWhitespace(p);

        // A missing colon is reported but does not stop the element at once: the semantic is still
        // matched, valueRead stays false, and the loop ends after this element.
        const bool colon = *p == ':';
        if (!colon) ReportExpected(":", p);
        if (*p != '\0') ++p;
        p = SkipWhitespace(p);

        const int32_t semantic = MatchWord(&p, SEMANTIC_WORDS, STREAMSEMANTIC_COUNT, false);
        if (semantic < 0) {
            dbLog("ERROR: Expected valid stream output type, but didn't find one.\n");
            ok = false;
            break;
        }
        element.mSemantic = semantic;

        tShaderValue value;
        value.Reset();
        bool valueRead = false;
        if (colon) {
            // "TEXCOORD3" gives index 3, "TEXCOORD" gives 0.
            const int32_t digit = ReadDigit(&p);
            element.mSemanticIndex = digit >= 0 ? digit : 0;
            p = SkipWhitespace(p);
            const bool equals = *p == '=';
            if (!equals) ReportExpected("=", p);
            if (*p != '\0') ++p;
            p = SkipWhitespace(p);
            if (equals) valueRead = ParseShaderValue(value, element.mType, element.mComponentCount, 1, &p);
        }
        if (valueRead) {
            const int32_t index = element.mSemanticIndex;
            // Maxima are one past the highest index, so TEXCOORD3 gives 4. Colours from 4 up count
            // again from one: COLOR3 gives 4, but COLOR4 gives 1 and COLOR5 gives 2.
            const int32_t maximum = (semantic == STREAMSEMANTIC_COLOR && index >= 4) ? index - 3 : index + 1;
            if (mSemanticMaxima[semantic] < maximum) mSemanticMaxima[semantic] = maximum;
        }
        for (int32_t i = 0; i < MAX_SHADER_VALUE_SELECTIONS; ++i) {
            element.mValue[i] = value.mSelections[i];
            const int32_t source = value.mSelections[i].mSource;
            // The range test keeps a selection without a valid vertex source from indexing past
            // mSourceMaxima. A value of Texcoord3.xy raises the texcoord entry to 4.
            if (source >= 0 && source < VERTEXSOURCE_COUNT &&
                mSourceMaxima[source] < value.mSelections[i].mSourceIndex + 1)
                mSourceMaxima[source] = value.mSelections[i].mSourceIndex + 1;
        }
        p = SkipWhitespace(p);
        ok = valueRead;
    }
    if (*p == '}') ++p;
    *cursor = p;
    return ok;
}

void cVertexStreamDefinition::Write(cByteStreamWriter& stream) const {
    stream.WriteS32(mUsedStreamElements);
    for (int32_t i = 0; i < mUsedStreamElements; ++i) mElements[i].Write(stream);
    for (int32_t maximum : mSourceMaxima) stream.WriteS32(maximum);
    for (int32_t maximum : mSemanticMaxima) stream.WriteS32(maximum);
}

bool cVertexStreamDefinition::Read(cByteStreamReader& stream) {
    *this = cVertexStreamDefinition();
    int32_t count = 0;
    // The count is checked against the array size before it is used to index mElements.
    if (!ReadShaderCount(stream, MAX_STREAM_ELEMENTS, "stream elements", &count)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!mElements[i].Read(stream)) return false;
    // Set only once the elements have been read, so a failure among them leaves the definition
    // reporting none.
    mUsedStreamElements = count;
    // The maxima are taken from the stream as stored; they are not worked out again from the
    // elements.
    for (int32_t& maximum : mSourceMaxima) maximum = stream.ReadS32();
    for (int32_t& maximum : mSemanticMaxima) maximum = stream.ReadS32();
    return !stream.HasError();
}

int32_t cVertexStreamDefinition::GetBinarySize() const {
    // The element count plus one integer per source and per semantic, matching what Write puts
    // around the elements.
    int32_t size = 4 + 4 * (static_cast<int32_t>(VERTEXSOURCE_COUNT) + static_cast<int32_t>(STREAMSEMANTIC_COUNT));
    for (int32_t i = 0; i < mUsedStreamElements; ++i) size += mElements[i].GetBinarySize();
    return size;
}
