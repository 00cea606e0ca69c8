// The reference manager statistics report: its banner, header and one row per table the render object
// owns, in the report's order, with our records' sizes, and nothing while logging is silenced.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library/renderlib/common/dynamicdrawnodes.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/fontmanager.h"
#include "library/renderlib/common/refmanagertable.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/nextgen/hwboundshaderconstantset.h"
#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

constexpr char BANNER[] =
    "\n\n---------------------------------------------------------------------------------------\nRef Manager Stats\n";
constexpr char HEADER[] = "Ref Manager                      ObjSize  MaxCount Watermark TotalSize  WastedMemory\n";

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The report's rows: each row's name (its first 32 columns, trailing blanks dropped) and capacity.
std::vector<std::pair<std::string, int32_t>> ReportRows(const std::string& printed) {
    std::vector<std::pair<std::string, int32_t>> rows;
    const std::vector<std::string> lines = SplitLines(printed);
    // Two blank lines, the rule, the title and the header come first.
    for (size_t i = 5; i < lines.size(); ++i) {
        std::string name = lines[i].substr(0, 32);
        name.erase(name.find_last_not_of(' ') + 1);
        std::istringstream numbers(lines[i].substr(32));
        std::string bytes;
        int32_t capacity = -1;
        numbers >> bytes >> capacity;
        rows.emplace_back(name, capacity);
    }
    return rows;
}

class RefManagerStatsTest : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    void TearDown() override {
        gFinal = mSavedFinal;
        EXPECT_TRUE(cAssertRecorder::Take().empty());
    }
    uint8_t mSavedFinal = gFinal;
};

TEST_F(RefManagerStatsTest, RowsGiveTotalAndNeverUsedMegabytes) {
    gFinal = 0;
    struct tCase {
        const char* mName;
        int32_t mBytes;
        int32_t mCapacity;
        int32_t mHighWaterMark;
        const char* mLine;
    };
    const tCase cases[] = {
        // Never held a record: all of it wasted.
        {"cTextureManager", 104, 4096, 0,
         "cTextureManager                     104B      4096         0 0.406250MB 0.406250MB\n"},
        // Once ran full: the mark is capacity + 1 and the waste negative.
        {"cFontManager", 64, 16, 17,
         "cFontManager                         64B        16        17 0.000977MB -0.000061MB\n"},
        {"cVertexBufferManager", 2048, 512, 128,
         "cVertexBufferManager               2048B       512       128 1.000000MB 0.750000MB\n"},
        // No capacity: nothing to divide by, nothing wasted.
        {"cPixelShaderManager", 16, 0, 0,
         "cPixelShaderManager                  16B         0         0 0.000000MB 0.000000MB\n"},
    };
    for (const tCase& c : cases) {
        testing::internal::CaptureStdout();
        PrintRefManagerStatsRow(c.mName, c.mBytes, c.mCapacity, c.mHighWaterMark);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.mLine);
    }
}

TEST_F(RefManagerStatsTest, SilencedLoggingPrintsNothing) {
    ASSERT_TRUE(CreateRenderObject());
    gFinal = 1;
    testing::internal::CaptureStdout();
    cSubmitRender::Instance().PrintRefManagerStats();
    PrintRefManagerStatsRow("cTextureManager", 104, 4096, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    gFinal = mSavedFinal;
    DestroyRenderObject();
    cSubmitRender::Instance().Clear();
    EXPECT_EQ(printed, "");
}

TEST_F(RefManagerStatsTest, ReportListsTheSeventeenTablesInOrderWithOurRecordSizes) {
    gFinal = 0;
    cSubmitRender::Instance().Clear();
    ASSERT_TRUE(CreateRenderObject());
    cSubmitRender& render = cSubmitRender::Instance();
    render.GetModelRecordManager();  // made on first use
    // Three draw nodes at once, then none: the mark stays at three.
    cDynamicDrawNodeManager& nodes = *render.GetDynamicDrawNodeManager();
    const int32_t handles[] = {nodes.AllocateNode(), nodes.AllocateNode(), nodes.AllocateNode()};
    ASSERT_NE(handles[2], -1);
    ASSERT_NE(nodes.GetDescription(handles[0]), nullptr);
    EXPECT_EQ(nodes.GetDescription(handles[0])->mIndexBuffer, -1);
    for (int32_t handle : handles) nodes.Release(handle);

    testing::internal::CaptureStdout();
    render.PrintRefManagerStats();
    const std::string printed = testing::internal::GetCapturedStdout();
    const int32_t nodeCapacity = nodes.GetCapacity();
    DestroyRenderObject();
    render.Clear();

    ASSERT_EQ(printed.rfind(BANNER, 0), 0u) << printed;
    const std::vector<std::string> lines = SplitLines(printed.substr(sizeof(BANNER) - 1));
    ASSERT_EQ(lines.size(), 18u) << printed;
    EXPECT_EQ(lines[0] + "\n", HEADER);
    struct tRow {
        const char* mName;
        size_t mBytes;
    };
    // The name registry's table name is cut to the 31 characters a table keeps.
    const tRow rows[] = {
        {"cModelRecordManager", sizeof(tModelRecord)},
        {"cTextureManager", sizeof(tTexture)},
        {"cTextureSetManager", sizeof(tTextureSetRecord)},
        {"cFontManager", sizeof(tFont)},
        {"cTextureStateManager", sizeof(tTextureStateRecord)},
        {"cVertexBufferManager", sizeof(tVertexBufferRecord)},
        {"cIndexBufferManager", sizeof(tIndexBufferRecord)},
        {"cDynamicDrawNodeManager", sizeof(tDynamicDrawNodeRecord)},
        {"cCompiledShaderDefinitionManager", sizeof(cCompiledShaderDefinition)},
        {"cCompiledVertexShaderDefinitionManager", sizeof(cCompiledVertexShaderDefinition)},
        {"cCompiledPixelShaderDefinitionManager", sizeof(cCompiledPixelShaderDefinition)},
        {"cBoundShaderConstantSetManager", sizeof(cHWBoundShaderConstantSet)},
        {"cVertexShaderManager", sizeof(tDeviceShaderRecord)},
        {"cPixelShaderManager", sizeof(tDeviceShaderRecord)},
        {"cShaderConstantSetManager", sizeof(tShaderConstantSetRecord)},
        {"cDynamicTextureSetManager", sizeof(tDynamicTextureSet)},
        {"virtual shader constant registe", sizeof(tShaderConstantRecord)},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Names may hold spaces: the name is the first 32 columns.
        std::string name = lines[i + 1].substr(0, 32);
        name.erase(name.find_last_not_of(' ') + 1);
        EXPECT_EQ(name, std::string(rows[i].mName).substr(0, 31)) << lines[i + 1];
        std::istringstream numbers(lines[i + 1].substr(32));
        std::string bytes;
        int32_t capacity = -1;
        numbers >> bytes >> capacity;
        EXPECT_EQ(bytes, std::to_string(rows[i].mBytes) + "B") << lines[i + 1];
        EXPECT_GT(capacity, 0) << lines[i + 1];
    }
    // The draw node row: its capacity and the three nodes it once held, 3/128 of it used.
    char expected[160];
    const double total = nodeCapacity * static_cast<double>(sizeof(tDynamicDrawNodeRecord)) / 1048576.0;
    std::snprintf(expected, sizeof(expected), "%-32s %6dB %9d %9d %2.6fMB %2.6fMB", "cDynamicDrawNodeManager",
                  static_cast<int32_t>(sizeof(tDynamicDrawNodeRecord)), nodeCapacity, 3, total,
                  total * (1.0 - 3.0 / nodeCapacity));
    EXPECT_EQ(lines[8], expected);
    EXPECT_EQ(nodeCapacity, 128);
}

TEST_F(RefManagerStatsTest, TablesNotMadePrintUnderTheNamesTablesKeep) {
    gFinal = 0;
    cSubmitRender& render = cSubmitRender::Instance();
    render.Clear();
    ASSERT_TRUE(CreateRenderObject());
    render.GetModelRecordManager();
    testing::internal::CaptureStdout();
    render.PrintRefManagerStats();
    const std::vector<std::pair<std::string, int32_t>> made = ReportRows(testing::internal::GetCapturedStdout());
    DestroyRenderObject();
    render.Clear();

    testing::internal::CaptureStdout();
    render.PrintRefManagerStats();
    const std::vector<std::pair<std::string, int32_t>> missing = ReportRows(testing::internal::GetCapturedStdout());

    ASSERT_EQ(made.size(), 17u);
    ASSERT_EQ(missing.size(), 17u);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(missing[i].first, made[i].first) << "row " << i + 1;
        EXPECT_GT(made[i].second, 0) << made[i].first;
    }
    // The render object's own tables went with it (a table made outside it, such as the texture states
    // another test in this process made, may stay).
    EXPECT_EQ(missing[0].second, 0) << missing[0].first;
    EXPECT_EQ(missing[7].second, 0) << missing[7].first;
    // Names longer than a table keeps are cut the same way in both.
    EXPECT_EQ(missing[9].first, "cCompiledVertexShaderDefinition");
    EXPECT_EQ(missing[16].first, "virtual shader constant registe");
}

}  // namespace
