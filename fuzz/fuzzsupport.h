// What every fuzz target starts with: a failed assertion is ignored instead of trapping, and the log
// lines of refused input stay off; the refusals themselves are what is tested.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"

namespace fuzzsupport {

inline void IgnoreAssertion(const char*, const char*, int) {}

inline void QuietStart() {
    gAssertHandler = IgnoreAssertion;
    gAssertNoBreak = 1;
    gFinal = 1;
}

// The start of every seed tool: one argument, the folder the seeds go into, made when missing.
// Gives an empty name (after the usage line) when the tool was not called as it should be.
inline std::string SeedFolder(int argc, char** argv, const char* tool) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", tool);
        return {};
    }
    gAssertNoBreak = 1;
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (error) {
        std::fprintf(stderr, "%s: cannot make %s: %s\n", tool, argv[1], error.message().c_str());
        return {};
    }
    return argv[1];
}

// The input as a text: every text handed to a reader ends in a NUL.
inline std::vector<char> TerminatedText(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    return text;
}

// A broken invariant stops the run where it broke.
inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Writes one seed: the reader byte that picks the target's reader, then the bytes.
inline bool WriteSeed(const std::string& path, uint8_t reader, const void* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(&reader, 1, 1, file) == 1 && std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Writes one seed of a target that reads its input whole, as a text: the bytes alone.
inline bool WriteTextSeed(const std::filesystem::path& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace fuzzsupport
