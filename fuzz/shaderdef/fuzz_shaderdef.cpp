// Fuzz target of the shader definition readers: the first byte picks one of the three definition
// text parsers, the stream block parser or one of their binary readers; what a reader accepts is
// written back through its writer and read again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/shaderdef/shaderdef_inputs.h"
#include "library/shaderlib/common/shaderdefinition.h"
#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"

namespace {

void IgnoreAssertion(const char*, const char*, int) {}

// strict: the reader must take back what the writer wrote. A shader definition is read with its
// technique indices checked against the passes it holds, which a definition whose platform block was
// parsed twice (the second set replacing the first) need not satisfy.
template <typename T>
void RoundTrip(const T& record, bool strict = true) {
    cByteStreamWriter writer;
    if (!writer.Create(1, record.GetBinarySize())) return;
    record.Write(writer);
    if (writer.HasError()) __builtin_trap();  // the size a record reports must hold its binary form
    cByteStreamReader reader;
    if (!reader.Create(writer.GetData(), writer.GetDataSize(), 0, BYTE_ORDER_LITTLE_ENDIAN)) return;
    T again;
    if (!again.Read(reader) && strict) __builtin_trap();
}

template <typename T>
void ReadBinary(const uint8_t* data, size_t size) {
    cByteStreamReader reader;
    if (!reader.Create(data, static_cast<int32_t>(size), 0, BYTE_ORDER_LITTLE_ENDIAN)) return;
    T record;
    if (record.Read(reader)) RoundTrip(record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gAssertHandler = IgnoreAssertion;
    gAssertNoBreak = 1;
    gFinal = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t kind = data[0] % SHADERDEF_INPUT_COUNT;
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');  // every text handed to the parsers ends in a NUL
    const cShaderDefineList inherited;
    switch (kind) {
        case SHADERDEF_INPUT_SHADER_TEXT: {
            cShaderDefinition* definition = new cShaderDefinition();
            definition->SetName("fuzz");
            definition->ParseText(text.data());
            definition->ComputeShaderId(SHADERPLATFORM_PC, false);
            RoundTrip(*definition, false);
            delete definition;
            break;
        }
        case SHADERDEF_INPUT_VERTEX_TEXT: {
            cVertexShaderDefinition definition;
            definition.ParseText(text.data(), inherited);
            definition.ComputeHash();
            RoundTrip(definition);
            break;
        }
        case SHADERDEF_INPUT_PIXEL_TEXT: {
            cPixelShaderDefinition* definition = new cPixelShaderDefinition();
            definition->ParseText(text.data(), inherited);
            for (int32_t i = 0; i < definition->GetNumSamplers(); ++i) definition->AddLUVWVariant(i);
            definition->ComputeHash();
            RoundTrip(*definition);
            delete definition;
            break;
        }
        case SHADERDEF_INPUT_STREAM_TEXT: {
            cVertexStreamDefinition stream;
            const char* cursor = text.data();
            stream.Parse(&cursor);
            RoundTrip(stream);
            break;
        }
        case SHADERDEF_INPUT_SHADER_BINARY: {
            cShaderDefinition* definition = new cShaderDefinition();
            cByteStreamReader reader;
            if (reader.Create(data + 1, static_cast<int32_t>(size - 1), 0, BYTE_ORDER_LITTLE_ENDIAN) &&
                definition->Read(reader))
                RoundTrip(*definition);
            delete definition;
            break;
        }
        case SHADERDEF_INPUT_VERTEX_BINARY: ReadBinary<cVertexShaderDefinition>(data + 1, size - 1); break;
        case SHADERDEF_INPUT_PIXEL_BINARY: ReadBinary<cPixelShaderDefinition>(data + 1, size - 1); break;
        default: ReadBinary<cVertexStreamDefinition>(data + 1, size - 1); break;
    }
    ShutdownShaderLibStrings();
    ReleaseValidShaderSources();
    return 0;
}
