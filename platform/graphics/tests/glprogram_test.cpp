// The OpenGL device's programs: every program of the sample shader set compiles and links on the
// software rasterizer, and reads its constants at the registers the shader builder declared for them;
// a program that does not compile is refused, logged with its hash, and its pair's draws are skipped.
// Without a context the tests skip, except under CI, where a missing context is a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/shaderlib/common/shaderdefine.h"
#include "library/shaderlib/common/shadervalueparser.h"
#include "library/systemlib/common/hash.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/shaderprogram.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

using graphics::cGlDevice;
using graphics::tObject;

class GlPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        // Rasterise on the drawing thread: worker threads still running at exit raced the leak
        // checker's stop of the world, which then crashed after a passing test.
        setenv("LP_NUM_THREADS", "0", 0);
        graphics::tGlDeviceOptions options;
        options.mWidth = 32;
        options.mHeight = 32;
        std::string reason;
        mDevice.reset(cGlDevice::Create(options, &reason));
        if (mDevice) return;
        const char* ci = std::getenv("CI");
        if (ci && std::strcmp(ci, "true") == 0) FAIL() << "no OpenGL 3.3 context could be made: " << reason;
        GTEST_SKIP() << "no OpenGL 3.3 context here (" << reason << "); the GL programs are not tested";
    }
    void TearDown() override {
        ShutdownShaderLibStrings();
        ReleaseValidShaderSources();
    }
    tObject Create(const shaderbuild::tBuiltProgram& program) {
        const shaderbuild::tBytes bytes = shaderbuild::ShaderProgramBytes(program.mStage, program.mText);
        return program.mStage == graphics::SHADER_PROGRAM_STAGE_VERTEX
                   ? mDevice->CreateVertexShader(bytes.data(), static_cast<uint32_t>(bytes.size()))
                   : mDevice->CreatePixelShader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    std::unique_ptr<cGlDevice> mDevice;
};

const char* RegisterFile(uint32_t stage, uint32_t type) {
    const bool vertex = stage == graphics::SHADER_PROGRAM_STAGE_VERTEX;
    switch (type) {
        case graphics::SHADER_REGISTER_FLOAT:
            return vertex ? graphics::SHADER_VERTEX_FLOAT_REGISTERS : graphics::SHADER_PIXEL_FLOAT_REGISTERS;
        case graphics::SHADER_REGISTER_INTEGER:
            return vertex ? graphics::SHADER_VERTEX_INTEGER_REGISTERS : graphics::SHADER_PIXEL_INTEGER_REGISTERS;
        default: return vertex ? graphics::SHADER_VERTEX_BOOLEAN_REGISTERS : graphics::SHADER_PIXEL_BOOLEAN_REGISTERS;
    }
}

TEST_F(GlPrograms, EverySampleProgramLinksAndReadsItsDeclaredRegisters) {
    shaderbuild::tShaderBuild build;
    ASSERT_TRUE(shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build));
    std::map<uint32_t, const shaderbuild::tBuiltProgram*> programs;
    std::map<uint32_t, tObject> objects;
    for (const shaderbuild::tBuiltProgram& program : build.mPrograms) {
        programs[program.mHash] = &program;
        objects[program.mHash] = Create(program);
        ASSERT_NE(objects[program.mHash], 0u);
    }
    for (const shaderbuild::tBuiltShader& shader : build.mShaders) {
        for (size_t pass = 0; pass < shader.mVertexProgramHashes.size(); ++pass) {
            const uint32_t pair[2] = {shader.mVertexProgramHashes[pass], shader.mPixelProgramHashes[pass]};
            std::map<std::string, int32_t> uniforms;
            ASSERT_TRUE(mDevice->GetProgramUniforms(objects[pair[0]], objects[pair[1]], &uniforms))
                << shader.mName << " pass " << pass;
            for (uint32_t hash : pair) {
                const shaderbuild::tBuiltProgram& program = *programs[hash];
                for (const shaderbuild::tConstantDescriptor& descriptor : program.mDescriptors) {
                    // The prelude names the constant at its register, and the linked program reads that
                    // register: GL keeps a register file's elements up to the last one read.
                    const char* file = RegisterFile(program.mStage, descriptor.mRegisterType);
                    // An array is named as a macro of its element index.
                    const std::string named = "#define " + descriptor.mName +
                                              (descriptor.mRegisterCount > 1 ? "(index) (" : " (") + file + "[" +
                                              std::to_string(descriptor.mFirstRegister);
                    EXPECT_NE(program.mText.find(named), std::string::npos) << named;
                    if (descriptor.mUsed == 0) continue;
                    ASSERT_EQ(uniforms.count(file), 1u) << shader.mName << ": " << descriptor.mName;
                    EXPECT_GE(uniforms[file],
                              static_cast<int32_t>(descriptor.mFirstRegister + descriptor.mRegisterCount))
                        << shader.mName << ": " << descriptor.mName;
                }
            }
        }
    }
}

TEST_F(GlPrograms, ProgramsThatDoNotCompileAreLoggedWithTheirHashAndSkipped) {
    shaderbuild::tBuiltProgram vertex{
        graphics::SHADER_PROGRAM_STAGE_VERTEX, 0, "#version 330\nvoid main() { gl_Position = vec4(0.0); }\n", {}};
    shaderbuild::tBuiltProgram broken{
        graphics::SHADER_PROGRAM_STAGE_PIXEL, 0, "#version 330\nvoid main() { not glsl }\n", {}};
    const tObject vertexShader = Create(vertex);
    const tObject brokenShader = Create(broken);
    // An entry of the wrong stage is refused too.
    const shaderbuild::tBytes wrongStage =
        shaderbuild::ShaderProgramBytes(graphics::SHADER_PROGRAM_STAGE_VERTEX, vertex.mText);
    const tObject wrongShader = mDevice->CreatePixelShader(wrongStage.data(), static_cast<uint32_t>(wrongStage.size()));

    std::map<std::string, int32_t> uniforms;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mDevice->GetProgramUniforms(vertexShader, brokenShader, &uniforms));
    EXPECT_FALSE(mDevice->GetProgramUniforms(vertexShader, wrongShader, &uniforms));
    // The draw of a failed pair does nothing, and the failure is not compiled and logged again.
    mDevice->SetVertexShader(vertexShader);
    mDevice->SetPixelShader(brokenShader);
    mDevice->DrawPrimitive(4, 0, 1);  // one triangle of a strip
    const std::string log = testing::internal::GetCapturedStderr();
    char hash[16];
    std::snprintf(hash, sizeof(hash), "0x%08x", HashTextCrc(broken.mText.c_str()));
    EXPECT_NE(log.find(std::string("program ") + hash + " does not compile"), std::string::npos) << log;
    auto count = [&](const std::string& text) {
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count("does not compile"), 1u) << log;
    EXPECT_EQ(count("are not linked"), 2u) << log;  // the draw found the failed pair in the cache
    EXPECT_NE(log.find("is not a GLSL program of its stage"), std::string::npos) << log;

    // A good pair links once its shaders are both valid.
    shaderbuild::tBuiltProgram pixel{
        graphics::SHADER_PROGRAM_STAGE_PIXEL, 0, "#version 330\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", {}};
    EXPECT_TRUE(mDevice->GetProgramUniforms(vertexShader, Create(pixel), &uniforms));
    mDevice->Release(brokenShader);
    mDevice->Release(wrongShader);
    mDevice->Release(vertexShader);
}

// The register files reach a program as it draws: what was written before its first draw, and after
// that only the registers written since, whichever program they were written for.
TEST_F(GlPrograms, RegistersWrittenBeforeADrawReachTheProgram) {
    const std::string vertexText = std::string("#version 330\nuniform vec4 ") +
                                   graphics::SHADER_VERTEX_FLOAT_REGISTERS + "[256];\nuniform ivec4 " +
                                   graphics::SHADER_VERTEX_INTEGER_REGISTERS +
                                   "[16];\nvoid main() { gl_Position = " + graphics::SHADER_VERTEX_FLOAT_REGISTERS +
                                   "[8] + vec4(" + graphics::SHADER_VERTEX_INTEGER_REGISTERS + "[2]); }\n";
    const std::string pixelText = std::string("#version 330\nuniform vec4 ") + graphics::SHADER_PIXEL_FLOAT_REGISTERS +
                                  "[224];\nuniform bool " + graphics::SHADER_PIXEL_BOOLEAN_REGISTERS +
                                  "[16];\nout vec4 c;\nvoid main() { c = " + graphics::SHADER_PIXEL_FLOAT_REGISTERS +
                                  "[5] * (" + graphics::SHADER_PIXEL_BOOLEAN_REGISTERS + "[3] ? 1.0 : 0.5); }\n";
    const tObject vertexShader = Create({graphics::SHADER_PROGRAM_STAGE_VERTEX, 0, vertexText, {}});
    const tObject pixelShader = Create({graphics::SHADER_PROGRAM_STAGE_PIXEL, 0, pixelText, {}});
    const float position[4] = {1, 2, 3, 4}, colour[8] = {0, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1.0f};
    const int32_t integers[4] = {7, 8, 9, 10}, on = 5;
    mDevice->SetVertexShaderConstantF(8, position, 1);
    mDevice->SetVertexShaderConstantI(2, integers, 1);
    mDevice->SetPixelShaderConstantF(4, colour, 2);
    mDevice->SetPixelShaderConstantB(3, &on, 1);
    mDevice->SetPixelShaderConstantF(300, colour, 2);  // past the file: ignored
    mDevice->SetVertexShader(vertexShader);
    mDevice->SetPixelShader(pixelShader);
    mDevice->DrawPrimitive(4, 0, 1);
    auto value = [&](const std::string& element) {
        float values[4] = {-1, -1, -1, -1};
        EXPECT_TRUE(mDevice->GetProgramUniformValue(vertexShader, pixelShader, element.c_str(), values)) << element;
        return std::vector<float>(values, values + 4);
    };
    const std::string vertexFloats = graphics::SHADER_VERTEX_FLOAT_REGISTERS;
    const std::string pixelFloats = graphics::SHADER_PIXEL_FLOAT_REGISTERS;
    EXPECT_EQ(value(vertexFloats + "[8]"), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(value(std::string(graphics::SHADER_VERTEX_INTEGER_REGISTERS) + "[2]"), (std::vector<float>{7, 8, 9, 10}));
    EXPECT_EQ(value(pixelFloats + "[5]"), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(value(std::string(graphics::SHADER_PIXEL_BOOLEAN_REGISTERS) + "[3]")[0], 1.0f);
    // A later write shows at the next draw, not before.
    const float other[4] = {9, 9, 9, 9};
    mDevice->SetPixelShaderConstantF(5, other, 1);
    EXPECT_EQ(value(pixelFloats + "[5]")[0], 0.25f);
    mDevice->DrawPrimitive(4, 0, 1);
    EXPECT_EQ(value(pixelFloats + "[5]")[0], 9.0f);
    mDevice->Release(vertexShader);
    mDevice->Release(pixelShader);
}

}  // namespace
