// Frames that tests pin: their stored values ("key value" lines, comments after '#'), frame dumps and
// reference pictures beside the test, compared exactly or within a tolerance, and rewritten when the
// test's rewrite variable is 1 (saying what changed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pinnedframe {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", value);
    return text;
}

inline bool Rewriting(const char* variable) {
    const char* value = std::getenv(variable);
    return value && std::strcmp(value, "1") == 0;
}

using tValues = std::map<std::string, std::string>;

// One file of stored values; what is rewritten is printed behind the label.
class cStoredValues {
public:
    cStoredValues(std::string path, std::string header, std::string label)
        : mPath(std::move(path)), mHeader(std::move(header)), mLabel(std::move(label)) {}

    tValues Read() const {
        tValues values;
        std::ifstream file(mPath);
        for (std::string line; std::getline(file, line);) {
            if (line.empty() || line[0] == '#') continue;
            const size_t space = line.find(' ');
            if (space == std::string::npos) continue;
            values[line.substr(0, space)] = line.substr(space + 1);
        }
        return values;
    }

    // Rewrites one value (the others kept) and says what changed.
    void Rewrite(const std::string& key, const std::string& value) const {
        tValues values = Read();
        const auto found = values.find(key);
        if (found == values.end())
            std::printf("%s: %s is now %s\n", mLabel.c_str(), key.c_str(), value.c_str());
        else if (found->second != value)
            std::printf("%s: %s changed from %s to %s\n", mLabel.c_str(), key.c_str(), found->second.c_str(),
                        value.c_str());
        else
            std::printf("%s: %s unchanged (%s)\n", mLabel.c_str(), key.c_str(), value.c_str());
        values[key] = value;
        std::filesystem::create_directories(std::filesystem::path(mPath).parent_path());
        std::ofstream file(mPath, std::ios::trunc);
        file << "# " << mHeader << "\n";
        for (const auto& [name, text] : values) file << name << ' ' << text << '\n';
    }

private:
    std::string mPath;
    std::string mHeader;
    std::string mLabel;
};

inline std::vector<std::string> Lines(const std::vector<uint8_t>& text) {
    std::vector<std::string> lines;
    std::istringstream stream(std::string(text.begin(), text.end()));
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The first line where two dumps differ, both sides shown; empty when they are the same.
inline std::string FirstDifference(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    for (size_t n = 0; n < a.size() || n < b.size(); ++n) {
        const std::string was = n < a.size() ? a[n] : "(end)", is = n < b.size() ? b[n] : "(end)";
        if (was != is) return "line " + std::to_string(n + 1) + ": was \"" + was + "\", is \"" + is + "\"";
    }
    return "";
}

// A stored picture as 0xAARRGGBB pixels, rows from the top; empty when it is not a 32-bit top-first TGA
// of that size.
inline std::vector<uint32_t> ReadTgaPicture(const std::string& path, int32_t width, int32_t height) {
    const std::vector<uint8_t> image = ReadBytes(path);
    const size_t size = 18 + static_cast<size_t>(width) * height * 4;
    if (image.size() != size || image[2] != 2 || image[16] != 32 || image[17] != 0x28 ||
        (image[12] | image[13] << 8) != width || (image[14] | image[15] << 8) != height)
        return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    std::memcpy(pixels.data(), image.data() + 18, pixels.size() * 4);
    return pixels;
}

// How many pixels differ by more than the tolerance in any channel.
inline int64_t CountDifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t tolerance) {
    int64_t differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int32_t shift = 0; shift < 32; shift += 8) {
            const int32_t delta =
                static_cast<int32_t>((a[i] >> shift) & 0xFFu) - static_cast<int32_t>((b[i] >> shift) & 0xFFu);
            if (std::abs(delta) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

}  // namespace pinnedframe
