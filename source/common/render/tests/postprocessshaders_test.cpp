// The post-processing shader table over the sample shader set, loaded as graphics start-up loads it:
// the sample set holds every shader of the table; over a set without one, every shader the set has is
// found and the missing one stays 0 and is logged.
#include "source/common/render/postprocessshaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

// Two shader sets are built from source here. The complete one is only checked for names, while
// the reduced one is written out as archives and loaded through the renderer, so the lookup runs
// against a set known to lack one table entry.
TEST(PostProcessShaderTest, FindsTheSampleShadersAndLeavesTheMissingOnesZero) {
    testsupport::cAssertRecorder::Clear();
    shaderbuild::tShaderBuild complete;
    ASSERT_TRUE(shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &complete));
    std::set<std::string> sample;
    for (const shaderbuild::tBuiltShader& shader : complete.mShaders) sample.insert(shader.mName);
    // The exact count expected near the end, one less than the table's size, holds only because
    // every table name is proven to be in the complete set here.
    for (const char* name : POST_PROCESS_SHADER_NAMES) EXPECT_TRUE(sample.count(name)) << name;

    // The sample set less "MSAAResolve": its list file is written again without it.
    testsupport::cTempFolder sources;
    std::filesystem::copy(GM_SAMPLE_SHADERS_DIR, sources.Path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    {
        // The list is read from the sample folder and written over the copy, so the checked-in
        // samples stay as they are.
        std::ifstream in(std::string(GM_SAMPLE_SHADERS_DIR) + "/shaderlist.txt");
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line != "MSAAResolve") kept += line + "\n";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before BuildShaders reads the list.
        std::ofstream(sources.File("shaderlist.txt"), std::ios::trunc) << kept;
    }
    shaderbuild::tShaderBuild build;
    ASSERT_TRUE(shaderbuild::BuildShaders(sources.Path(), &build));
    testsupport::cTempFolder folder;
    ASSERT_TRUE(shaderbuild::WriteShaderArchives(folder.Path(), build.mArchives));
    std::vector<std::string> paths;
    const char* names[NUM_SHADER_ARCHIVES] = {};
    // The vector owns the path texts and the array only points into them. All paths are added
    // before the first c_str(), since a growing vector could move the strings and leave earlier
    // pointers dangling.
    for (const char* name : shaderbuild::gShaderArchiveNames) paths.push_back(folder.File(name));
    for (int32_t i = 0; i < NUM_SHADER_ARCHIVES; ++i) names[i] = paths[static_cast<size_t>(i)].c_str();

    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    window::SelectDriver(window::eDriver::Headless);
    cSubmitRender::Instance().Clear();
    ASSERT_TRUE(CreateRenderObject());
    cSubmitRender& render = cSubmitRender::Instance();
    render.SetShaderArchiveNames(names);
    tDisplaySettings settings;
    settings.mWidth = 640;
    settings.mHeight = 480;
    render.SetDisplaySettings(settings);
    ASSERT_TRUE(render.InitDevice(640, 480, 0, 0, 0));

    std::set<std::string> built;
    for (const shaderbuild::tBuiltShader& shader : build.mShaders) built.insert(shader.mName);
    // The full-screen passes the first frames of a level draw with are in the sample set.
    for (const char* name : {"Colour", "Textured", "Blend", "Blur", "FEText", "Chartz"})
        EXPECT_TRUE(built.count(name)) << name;

    uint32_t table[NUM_POST_PROCESS_SHADERS];
    // Each entry starts as 0xABABABAB, so a zero read later must have been written by the lookup
    // and is not left over from the start.
    std::memset(table, 0xAB, sizeof(table));
    testing::internal::CaptureStdout();
    // The lookup runs between the start and end of the capture, so the log holds what it printed
    // to standard output.
    const int32_t found = LookUpPostProcessShaders(table);
    const std::string log = testing::internal::GetCapturedStdout();
    int32_t expected = 0;
    for (int32_t i = 0; i < NUM_POST_PROCESS_SHADERS; ++i) {
        const char* name = POST_PROCESS_SHADER_NAMES[i];
        if (built.count(name)) {
            ++expected;
            EXPECT_NE(table[i], 0u) << name;
            EXPECT_EQ(table[i], render.FindShaderDefinition(name)) << name;
        } else {
            EXPECT_EQ(table[i], 0u) << name;
        }
    }
    EXPECT_EQ(found, expected);
    // These three positions pin the order of the table, which the loop above cannot notice because
    // it takes names and results by the same index.
    EXPECT_STREQ(POST_PROCESS_SHADER_NAMES[14], "Blend");
    EXPECT_STREQ(POST_PROCESS_SHADER_NAMES[38], "Blur");
    EXPECT_STREQ(POST_PROCESS_SHADER_NAMES[51], "LuminanceToExposure");
    EXPECT_EQ(found, NUM_POST_PROCESS_SHADERS - 1);
    EXPECT_NE(log.find("Post-processing shader \"MSAAResolve\" is missing"), std::string::npos) << log;

    // Teardown runs against the order of the start: render object, driver choice, file system,
    // then threads.
    DestroyRenderObject();
    cSubmitRender::Instance().Clear();
    window::SelectDriver(window::eDriver::Automatic);
    DestroyAsyncFileSystem();
    ShutdownThreads();
    testsupport::cAssertRecorder::Clear();
}

}  // namespace
