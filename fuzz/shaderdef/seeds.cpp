// Writes the seed corpus of the shader definition fuzz target: our definition texts for each text
// reader, and the binary forms the library's own writers make of them for each binary reader.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/shaderdef/shaderdef_inputs.h"
#include "library/shaderlib/common/shaderdefinition.h"
#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"

namespace {

// Stores each input as one reader-kind byte followed by the payload, the layout the fuzz target
// splits again. The text seeds go out unchanged, then the same shader, vertex and pixel texts are
// parsed and their records written in binary form. The stream record is borrowed from the parsed
// vertex definition. A counter of successful writes decides the exit code.
bool Keep(const std::string& path, uint8_t kind, const void* bytes, size_t size) {
    std::ofstream file(path, std::ios::binary);
    file.put(static_cast<char>(kind));
    file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

// The buffer is sized from the record's own GetBinarySize before writing, so a record that
// outgrows it sets the writer's error and no file is made.
template <typename T>
bool KeepBinary(const std::string& path, uint8_t kind, const T& record) {
    cByteStreamWriter writer;
    if (!writer.Create(1, record.GetBinarySize())) return false;
    record.Write(writer);
    return !writer.HasError() && Keep(path, kind, writer.GetData(), static_cast<size_t>(writer.GetDataSize()));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_shaderdef_seeds");
    if (folder.empty()) return 2;
    int written = 0;
    auto text = [&](const char* name, uint8_t kind, const char* body) {
        // strlen leaves the closing NUL out of the file; the target appends its own.
        if (Keep(folder + "/" + name, kind, body, strlen(body))) ++written;
    };
    text("shader.txt", SHADERDEF_INPUT_SHADER_TEXT, SHADERDEF_SEED_SHADER);
    text("vertex.txt", SHADERDEF_INPUT_VERTEX_TEXT, SHADERDEF_SEED_VERTEX);
    text("pixel.txt", SHADERDEF_INPUT_PIXEL_TEXT, SHADERDEF_SEED_PIXEL);
    text("stream.txt", SHADERDEF_INPUT_STREAM_TEXT, SHADERDEF_SEED_STREAM);

    const cShaderDefineList inherited;
    cShaderDefinition* shader = new cShaderDefinition();
    shader->SetName("skin");
    bool parsed = shader->ParseText(SHADERDEF_SEED_SHADER);
    shader->ComputeShaderId(SHADERPLATFORM_PC, false);
    cVertexShaderDefinition* vertex = new cVertexShaderDefinition();
    // ParseText stands left of && so it runs even after an earlier failure; one failed text then
    // skips all four binary seeds.
    parsed = vertex->ParseText(SHADERDEF_SEED_VERTEX, inherited) && parsed;
    cPixelShaderDefinition* pixel = new cPixelShaderDefinition();
    parsed = pixel->ParseText(SHADERDEF_SEED_PIXEL, inherited) && parsed;
    if (parsed && KeepBinary(folder + "/shader.bin", SHADERDEF_INPUT_SHADER_BINARY, *shader)) ++written;
    if (parsed && KeepBinary(folder + "/vertex.bin", SHADERDEF_INPUT_VERTEX_BINARY, *vertex)) ++written;
    if (parsed && KeepBinary(folder + "/pixel.bin", SHADERDEF_INPUT_PIXEL_BINARY, *pixel)) ++written;
    // The stream belongs to the vertex definition, so it must be written before the deletes below.
    if (parsed && vertex->GetStream(0) != nullptr &&
        KeepBinary(folder + "/stream.bin", SHADERDEF_INPUT_STREAM_BINARY, *vertex->GetStream(0)))
        ++written;
    delete shader;
    delete vertex;
    delete pixel;
    ShutdownShaderLibStrings();
    ReleaseValidShaderSources();
    std::printf("%d seeds in %s\n", written, folder.c_str());
    // Eight is four texts plus four binaries; a new seed must raise it.
    return written == 8 ? 0 : 1;
}
