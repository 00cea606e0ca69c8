// What the shader library tests share: a fixture that leaves the string pool and the valid-source
// list as it found them, and the log text of one call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/shaderlib/common/shaderdefine.h"
#include "library/shaderlib/common/shadervalueparser.h"
#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/testing/testsupport.h"

namespace shadertest {

class ShaderLibTest : public ::testing::Test {
protected:
    void TearDown() override {
        ShutdownShaderLibStrings();
        ReleaseValidShaderSources();
        testsupport::cAssertRecorder::Clear();
    }
    // Runs the call and gives what it logged.
    template <typename F>
    static std::string Logged(F&& call) {
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }
    static std::string Text(uint32_t tag) {
        const char* text = ShaderLibGetString(tag);
        return text != nullptr ? text : "(none)";
    }
};

// A writer sized for the record, and a reader over what it wrote.
template <typename T>
std::vector<uint8_t> WriteRecord(const T& record) {
    cByteStreamWriter writer;
    EXPECT_TRUE(writer.Create(1, record.GetBinarySize()));
    record.Write(writer);
    EXPECT_FALSE(writer.HasError());
    EXPECT_EQ(writer.GetDataSize(), record.GetBinarySize());
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetDataSize());
}

template <typename T>
bool ReadRecord(T& record, const std::vector<uint8_t>& bytes) {
    cByteStreamReader reader;
    if (!reader.Create(bytes.data(), static_cast<int32_t>(bytes.size()), 0, BYTE_ORDER_LITTLE_ENDIAN)) return false;
    return record.Read(reader);
}

inline void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace shadertest
