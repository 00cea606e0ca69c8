// A vertex stream of a vertex shader definition: its elements (type, component count, name,
// semantic and the source components they take) and the highest source and semantic indices used.
#pragma once

#include <cstdint>

#include "library/shaderlib/common/shadervalueparser.h"

class cByteStreamReader;
class cByteStreamWriter;

enum ShaderStreamSemantic : int32_t {
    STREAMSEMANTIC_POSITION,
    STREAMSEMANTIC_NORMAL,
    STREAMSEMANTIC_COLOR,
    STREAMSEMANTIC_TANGENT,
    STREAMSEMANTIC_BINORMAL,
    STREAMSEMANTIC_TEXCOORD,
    STREAMSEMANTIC_BLENDWEIGHT,
    STREAMSEMANTIC_BLENDINDICES,
    STREAMSEMANTIC_INDEX,
    STREAMSEMANTIC_COUNT,  // none
};

constexpr int32_t VERTEX_STREAM_ELEMENT_NAME_LENGTH = 32;
constexpr int32_t VERTEX_STREAM_ELEMENT_RECORD_SIZE = 96;

struct tVertexStreamElement {
    int32_t mType = 0;
    int32_t mComponentCount = 0;
    char mName[VERTEX_STREAM_ELEMENT_NAME_LENGTH] = {};
    int32_t mSemantic = 0;
    int32_t mSemanticIndex = 0;
    tShaderValueSelection mValue[MAX_SHADER_VALUE_SELECTIONS] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

    // The 96-byte record, each field little-endian, the name zero-padded.
    void GetRecordBytes(uint8_t* bytes) const;
    void Write(cByteStreamWriter& stream) const;
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;
};

class cVertexStreamDefinition {
public:
    static constexpr int32_t MAX_STREAM_ELEMENTS = 16;

    cVertexStreamDefinition() = default;

    // One stream block, the cursor before its "{". Installs the vertex sources for its values.
    bool Parse(const char** cursor);

    int32_t GetNumElements() const { return mUsedStreamElements; }
    const tVertexStreamElement& GetElement(int32_t index) const { return mElements[index]; }
    int32_t GetSourceMaximum(int32_t source) const { return mSourceMaxima[source]; }
    int32_t GetSemanticMaximum(int32_t semantic) const { return mSemanticMaxima[semantic]; }
    // How many elements take the vertex source.
    int32_t CountSourceUses(int32_t source) const;

    void Write(cByteStreamWriter& stream) const;
    // Refuses more than 16 elements before reading any.
    bool Read(cByteStreamReader& stream);
    int32_t GetBinarySize() const;

private:
    tVertexStreamElement mElements[MAX_STREAM_ELEMENTS];
    int32_t mMaxStreamElements = MAX_STREAM_ELEMENTS;
    int32_t mUsedStreamElements = 0;
    int32_t mSourceMaxima[VERTEXSOURCE_COUNT] = {};
    int32_t mSemanticMaxima[STREAMSEMANTIC_COUNT] = {};
};
