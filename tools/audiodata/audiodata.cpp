// The audio data writer.
#include "tools/audiodata/audiodata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/streamcache.h"

namespace audiodata {
namespace {

constexpr float PI = 3.14159265f;

// Writes the low byte first, the byte order of RIFF files and of the stream table. Bits above the
// low 16 are dropped, so 0x12345 comes out as the bytes 45 23, and a negative sample keeps its
// two's complement form.
void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A read that would pass the end of the buffer gives 0 instead of touching memory outside it, so a
// caller that must tell a real 0 from a short image checks the size first. The casts to uint8_t
// matter: a plain char may be signed, and a byte such as 0x80 would then spread ones over the high
// bits.
uint32_t Get16(const std::string& in, size_t at) {
    return at + 2 <= in.size() ? static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8) : 0;
}

// Each half is bounds-checked on its own, so a word cut off after two bytes reads as its low half
// alone.
uint32_t Get32(const std::string& in, size_t at) { return Get16(in, at) | (Get16(in, at + 2) << 16); }

// The id must have at least four characters, as four are copied whatever it holds; this is why
// "fmt " carries its trailing space. The size written counts the body without the eight header
// bytes, and FindChunk steps by 8 plus that size, so the two have to change together.
void Chunk(std::string& out, const char* id, const std::string& body) {
    out.append(id, 4);
    Put32(out, static_cast<uint32_t>(body.size()));
    out += body;
}

// The RIFF size counts the "WAVE" tag and the chunks but not the first eight bytes. For 4800 mono
// 16-bit frames the chunks take 24 + 9608 = 9632 bytes, the size field holds 9636 and the whole
// image is 9644 bytes long.
std::string Riff(const std::string& chunks) {
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(4 + chunks.size()));
    out += "WAVE";
    out += chunks;
    return out;
}

// Builds the body of a "fmt " chunk. FormatHintOf and LoopOf read these fields back by offset: tag
// at 0, channels at 2, rate at 4, block alignment at 12 and bits at 14.
std::string Format(uint32_t tag, int32_t channels, int32_t bits, int32_t blockAlign, const std::string& extra) {
    std::string fmt;
    Put16(fmt, tag);
    Put16(fmt, static_cast<uint32_t>(channels));
    Put32(fmt, SAMPLE_RATE);
    Put32(fmt, static_cast<uint32_t>(SAMPLE_RATE * blockAlign));
    Put16(fmt, static_cast<uint32_t>(blockAlign));
    Put16(fmt, static_cast<uint32_t>(bits));
    // Plain PCM (tag 1) ends after 16 bytes. Other tags carry a 16-bit length and that many
    // further bytes; for ADPCM that is 2 + 32, which makes a body of 50 bytes.
    if (tag != 1) {
        Put16(fmt, static_cast<uint32_t>(extra.size()));
        fmt += extra;
    }
    return fmt;
}

// Interleaved 16-bit samples of a sine wave, the same value in each channel of a frame. The factor
// 0.25 keeps the peak at 8191, a quarter of full scale. The result is 2 * channels * frames bytes,
// and zero frames give an empty body.
std::string Tone16(int32_t channels, int32_t frames, float hz) {
    std::string data;
    for (int32_t i = 0; i < frames; ++i) {
        const float v = std::sin(2.0f * PI * hz * static_cast<float>(i) / SAMPLE_RATE) * 0.25f;
        for (int32_t c = 0; c < channels; ++c) Put16(data, static_cast<uint16_t>(static_cast<int16_t>(v * 32767.0f)));
    }
    return data;
}

// The range of a chunk's body in the image, or false.
bool FindChunk(const std::string& wave, const char* id, size_t* at, size_t* size) {
    // Twelve bytes hold the RIFF id, the size and the WAVE id; the first chunk starts right after
    // them. The RIFF size itself is not compared with the image's length.
    if (wave.size() < 12 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(8, 4, "WAVE") != 0) return false;
    // Walks from header to header and needs eight bytes left for an id and a size. A chunk that is
    // passed over with a length beyond the end moves pos past the image, which ends the search.
    for (size_t pos = 12; pos + 8 <= wave.size();) {
        const size_t length = Get32(wave, pos + 4);
        if (wave.compare(pos, 4, id) == 0) {
            // The first chunk with the id decides: when its body would run past the image, the
            // search fails rather than giving a shortened range. The outputs are written only on
            // success, so callers keep their own initial values otherwise.
            if (pos + 8 + length > wave.size()) return false;
            *at = pos + 8;
            *size = length;
            return true;
        }
        pos += 8 + length;
    }
    return false;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// the bytes, and so the archive offsets, exactly as they are on disk.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr const char* USAGE =
    "usage: audiodata sample <game folder>    the audio sample data under <game folder>/data/audio\n";

}  // namespace

std::string WavePcm16(int32_t channels, int32_t frames, float hz) {
    std::string chunks;
    Chunk(chunks, "fmt ", Format(1, channels, 16, 2 * channels, ""));
    Chunk(chunks, "data", Tone16(channels, frames, hz));
    return Riff(chunks);
}

// Eight-bit PCM is unsigned with silence at 128, unlike the signed 16-bit form. With an amplitude
// of 32 the samples stay between 96 and 160, well inside a byte.
std::string WavePcm8(int32_t frames, float hz) {
    std::string data;
    for (int32_t i = 0; i < frames; ++i)
        data.push_back(static_cast<char>(128 + static_cast<int>(std::sin(2.0f * PI * hz * i / SAMPLE_RATE) * 32.0f)));
    std::string chunks;
    Chunk(chunks, "fmt ", Format(1, 1, 8, 1, ""));
    Chunk(chunks, "data", data);
    return Riff(chunks);
}

// The blocks have valid headers and a patterned filling, not an encoded tone: the decoder gets
// well-formed input whose sound does not matter. The format's extra bytes are the samples per
// block, the number of coefficient pairs and the pairs, 2 + 2 + 28 = 32 bytes.
std::string WaveAdpcm(int32_t channels, int32_t blocks) {
    // MS ADPCM: samples per block, then the seven standard coefficient pairs.
    constexpr int16_t COEFFICIENTS[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    const int32_t blockAlign = 256 * channels;
    // Each channel has 7 header bytes per block, which already contain two samples; the remaining
    // bytes hold two 4-bit samples each. Mono: (256 - 7) * 8 / 4 + 2 = 500. Stereo: (512 - 14) * 8
    // / 8 + 2 = 500 per channel.
    const int32_t samplesPerBlock = (blockAlign - 7 * channels) * 8 / (4 * channels) + 2;
    std::string extra;
    Put16(extra, static_cast<uint32_t>(samplesPerBlock));
    Put16(extra, 7);
    for (const auto& pair : COEFFICIENTS) {
        Put16(extra, static_cast<uint16_t>(pair[0]));
        Put16(extra, static_cast<uint16_t>(pair[1]));
    }
    std::string data;
    for (int32_t b = 0; b < blocks; ++b) {
        std::string block;
        // The headers are interleaved by field, not by channel: one field for all channels, then
        // the next. One loop over the channels that wrote whole headers would give a wrong stereo
        // layout.
        for (int32_t c = 0; c < channels; ++c) block.push_back(0);  // predictor
        for (int32_t c = 0; c < channels; ++c) Put16(block, 16);    // delta
        for (int32_t c = 0; c < channels; ++c) Put16(block, 0);     // first sample
        for (int32_t c = 0; c < channels; ++c) Put16(block, 0);     // second sample
        // Fills up to exactly blockAlign bytes, since a reader finds block b at b * blockAlign.
        // The mask 0x77 clears the top bit of both halves of a byte, so every 4-bit code is 0 to 7
        // and never negative; adding b makes neighbouring blocks differ.
        for (size_t i = block.size(); i < static_cast<size_t>(blockAlign); ++i)
            block.push_back(static_cast<char>((i * 37 + static_cast<size_t>(b)) & 0x77));
        data += block;
    }
    std::string chunks;
    Chunk(chunks, "fmt ", Format(2, channels, 4, blockAlign, extra));
    Chunk(chunks, "data", data);
    return Riff(chunks);
}

// Mono 16-bit tone with one loop; loopStart and loopEnd are sample positions, not bytes. The
// "smpl" body is 36 bytes of header and 24 bytes for the loop, 60 in all, with the loop count at
// 28, the start at 44 and the end at 48. LoopOf depends on these offsets.
std::string WavePcm16Looped(int32_t frames, float hz, int32_t loopStart, int32_t loopEnd) {
    std::string smpl;
    for (int32_t i = 0; i < 7; ++i) Put32(smpl, 0);  // manufacturer .. SMPTE offset
    Put32(smpl, 1);                                  // one loop
    Put32(smpl, 0);                                  // no sampler data
    Put32(smpl, 0);                                  // cue point id
    Put32(smpl, 0);                                  // forward
    Put32(smpl, static_cast<uint32_t>(loopStart));
    Put32(smpl, static_cast<uint32_t>(loopEnd));
    Put32(smpl, 0);  // fraction
    Put32(smpl, 0);  // endless
    std::string chunks;
    Chunk(chunks, "fmt ", Format(1, 1, 16, 2, ""));
    Chunk(chunks, "smpl", smpl);
    Chunk(chunks, "data", Tone16(1, frames, hz));
    return Riff(chunks);
}

// Every line ends in a line break, the last one too, so a caller can append further lines, as
// WriteSample does with "PlaybackMode 1". The category is left out when it is null or when there
// are no samples.
std::string LegacySfx(const std::vector<std::string>& samples, const char* category) {
    std::string text = "// written by audiodata\r\n";
    for (const std::string& sample : samples) text += "Sample " + sample + "\r\n";
    if (category != nullptr && !samples.empty()) text += std::string("Category ") + category + "\r\n";
    return text;
}

// One track block per sample, named by position: two samples give Track0 and Track1, so the names
// are unique even if a sample is repeated. An empty list gives an effect block without tracks.
std::string VersionedSfx(const char* name, const std::vector<std::string>& samples) {
    std::string text = "//Version 1\r\ncSoundEffect " + std::string(name) + "\r\n{\r\n";
    int32_t index = 0;
    for (const std::string& sample : samples) {
        text += "  cSfxTrack Track" + std::to_string(index++) + "\r\n  {\r\n";
        text += "    Sample = \"" + sample + "\"\r\n  }\r\n";
    }
    text += "}\r\n";
    return text;
}

// Packs the format into one word for the stream table: bits 0-1 the kind, 2-4 the channels, 5-22
// the rate, 23-30 the block alignment and bit 31 set for 16-bit samples. An image without a full
// "fmt " chunk, or with a tag other than 1 or 2, gives 0.
uint32_t FormatHintOf(const std::string& wave) {
    size_t at = 0, size = 0;
    if (!FindChunk(wave, "fmt ", &at, &size) || size < 16) return 0;
    const uint32_t tag = Get16(wave, at);
    const uint32_t channels = Get16(wave, at + 2);
    const uint32_t rate = Get32(wave, at + 4);
    const uint32_t blockAlign = Get16(wave, at + 12);
    const uint32_t bits = Get16(wave, at + 14);
    uint32_t kind;
    if (tag == 1)
        kind = 0;
    else if (tag == 2)
        kind = 3;
    else
        return 0;
    // The masks keep a large value from spilling into the next field; its upper bits are lost
    // instead. Mono 16-bit PCM with a block alignment of 2 gives 0x80000000 + 0x01000000 + 4 =
    // 0x81000004, with the rate shifted left by 5 added in.
    return kind | ((channels & 7u) << 2) | ((rate & 0x3FFFFu) << 5) | ((blockAlign & 0xFFu) << 23) |
           (bits == 16 ? 0x80000000u : 0u);
}

// Converts the loop from sample positions to byte offsets within the data. The sample music loops
// from 4800 to 43200 with a block alignment of 2, which gives 9600 and 86400. Both outputs are set
// to NO_LOOP first and changed together at the end, so a caller never sees half a loop.
void LoopOf(const std::string& wave, uint32_t* start, uint32_t* end) {
    *start = *end = NO_LOOP;
    size_t at = 0, size = 0, fmtAt = 0, fmtSize = 0;
    // 60 bytes are the 36-byte header and one 24-byte loop record. The word at 28 is the loop
    // count; only the first loop is used.
    if (!FindChunk(wave, "smpl", &at, &size) || size < 60 || Get32(wave, at + 28) == 0) return;
    if (!FindChunk(wave, "fmt ", &fmtAt, &fmtSize) || fmtSize < 16) return;
    const uint32_t blockAlign = Get16(wave, fmtAt + 12);
    *start = Get32(wave, at + 36 + 8) * blockAlign;
    *end = Get32(wave, at + 36 + 12) * blockAlign;
}

// Packs the entries, uncompressed, into a new archive and makes its folder when needed. False when
// the construction could not begin, an entry was not added or the archive could not be finished.
bool WriteArchive(const std::string& path, const tEntries& entries) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::vector<const char*> names;
    // The pointers lead into the strings of entries, which must stay unchanged until the
    // construction has ended.
    for (const auto& entry : entries) names.push_back(entry.first.c_str());
    tBigFileConstruction* writer =
        BeginBigFileConstruction(path.c_str(), static_cast<int32_t>(names.size()), names.data());
    if (writer == nullptr) return false;
    bool added = true;
    // The call stands before "&& added", so later entries are still added after one has failed,
    // while the failure is remembered.
    for (const auto& entry : entries)
        added = AddDataToBigFile(writer, entry.first.c_str(), static_cast<int32_t>(entry.second.size()),
                                 entry.second.data(), 16, BIG_FILE_COMPRESSION_NONE) &&
                added;
    // The end call comes first for the same reason: a construction that has begun is always ended,
    // even when an entry failed.
    return EndBigFileConstruction(writer, nullptr) && added;
}

// Builds the index of a finished archive, with one row per named member: hash, offset, size, loop
// start, loop end and format hint. The offsets are read from the file on disk, so the archive must
// be complete before this runs, and the table is stale once the archive is written again.
std::string StreamTable(const std::string& archivePath) {
    const std::string image = ReadFile(archivePath);
    cBigFile archive(image.data(), image.size(), false);
    struct tRow {
        uint32_t mHash, mOffset, mSize, mFormat[3];
    };
    std::vector<tRow> rows;
    for (int32_t i = 0; i < archive.GetNumFiles(); ++i) {
        const tBigFileInfo info = archive.GetFileInfo(i);
        const char* name = archive.GetFileName(i);
        // A member without a name, or whose name hashes to 0, gets no row.
        if (name == nullptr || HashName(name) == 0) continue;
        // Cuts the member's bytes out of the image as stored. They can be parsed as a WAVE image
        // directly because WriteArchive stores without compression.
        const std::string member = image.substr(info.mDataOffset, info.mStoredSize);
        tRow row{HashName(name), info.mDataOffset, info.mStoredSize, {NO_LOOP, NO_LOOP, FormatHintOf(member)}};
        LoopOf(member, &row.mFormat[0], &row.mFormat[1]);
        rows.push_back(row);
    }
    // The hashes are compared as signed numbers: 0x80000001 is negative and comes before
    // 0x00000001. A search through the table has to compare in the same way.
    std::sort(rows.begin(), rows.end(),
              [](const tRow& a, const tRow& b) { return static_cast<int32_t>(a.mHash) < static_cast<int32_t>(b.mHash); });
    std::string table;
    // The header is four words and a row is six, so a table with three rows takes 16 + 3 * 24 = 88
    // bytes. The row count is taken after the skipped members are left out.
    Put32(table, STREAM_CACHE_MAGIC);
    Put32(table, STREAM_CACHE_VERSION);
    Put32(table, 2);  // sorted by hash
    Put32(table, static_cast<uint32_t>(rows.size()));
    for (const tRow& row : rows) {
        Put32(table, row.mHash);
        Put32(table, row.mOffset);
        Put32(table, row.mSize);
        for (uint32_t word : row.mFormat) Put32(table, word);
    }
    return table;
}

namespace {

// A row of the mixer's channel list. The keys are lines that each end in a newline, the last one
// too, as MixerText looks for that newline to split them.
struct tSampleChannel {
    const char* mName;
    int32_t mDepth;  // 1 under the root
    // Copied line by line into the channel's block after its decode_name.
    const char* mKeys;
};

}  // namespace

std::string MixerText() {
    // Priorities and instance limits per category, the four limit modes, a distance curve and a 2D pan.
    static const tSampleChannel CHANNELS[] = {
        {"SFX", 1, "DefaultPriority = 100\nDefaultInstances = 64\nLimitMode = 1\n"},
        {"SFX_Player", 2, "DefaultPriority = 160\nDefaultInstances = 16\n"},
        {"SFX_Default", 2, "DefaultPriority = 100\nDefaultInstances = 32\n"},
        {"SFX_Zombie", 2, "DefaultPriority = 80\nDefaultInstances = 24\nLimitMode = 10\nEnableOcclusion = TRUE\n"},
        {"Music", 1, "DefaultPriority = 200\nDefaultInstances = 2\nLimitMode = 2\n"},
        {"Voice", 1, "DefaultPriority = 180\nDefaultInstances = 8\nLimitMode = 0\nCurveDirect = \"LinearDecay\"\n"},
        {"Ambience", 1, "DefaultPriority = 60\nDefaultInstances = 16\nReverbRatio = 0.3\n"},
        {"FrontEnd", 1,
         "DefaultPriority = 220\nDefaultInstances = 8\n2DPanEnabled = TRUE\n2DPanLR = 0\n2DPanFB = 1\n"
         "2DPanCenterPercent = 0.5\n2DPanBlend = 1\n"},
        {"Cinematics", 1, "DefaultPriority = 240\nDefaultInstances = 4\n"},
    };
    auto indent = [](int32_t depth) { return std::string(static_cast<size_t>(depth) * 4, ' '); };
    std::string text =
        "cAudioMixer Mixer\n{\n    cAudioMixerChannel Master\n    {\n        decode_name = \"Master\"\n"
        "        DefaultPriority = 128\n        DefaultInstances = 128\n";
    // Counts Master as the first open block. A channel at depth d goes inside block d, so blocks
    // deeper than that are closed first. SFX_Default (depth 2) after SFX_Player finds 3 open and
    // closes one; Music (depth 1) after SFX_Zombie closes two, the zombie channel and SFX. The
    // list must therefore name a parent directly before its children.
    int32_t open = 1;  // blocks open below the mixer
    for (size_t i = 0; i < sizeof(CHANNELS) / sizeof(CHANNELS[0]); ++i) {
        const tSampleChannel& channel = CHANNELS[i];
        while (open > channel.mDepth) text += indent(open--) + "}\n";
        text += indent(open + 1) + "cAudioMixerChannel " + channel.mName + "\n" + indent(open + 1) + "{\n";
        ++open;
        text += indent(open + 1) + "decode_name = \"" + channel.mName + "\"\n";
        for (const char* at = channel.mKeys; *at != '\0';) {
            const char* end = std::strchr(at, '\n');
            // Each key line is indented anew, one step deeper than the braces around it. The step
            // past the newline ends the loop when it reaches the terminating zero.
            text += indent(open + 1) + std::string(at, static_cast<size_t>(end - at)) + "\n";
            at = end + 1;
        }
    }
    while (open > 0) text += indent(open--) + "}\n";
    // The loop above has closed Master but not the mixer, so the layers become Master's siblings;
    // the last brace of this text closes the mixer.
    text +=
        "    cAudioMixerLayer Default\n    {\n        Type = 0\n        FadeInType = 1\n        FadeInTime = 0.5\n"
        "        FadeOutType = 1\n        FadeOutTime = 0.1\n"
        "        cAudioMixerParamMap Volume\n        {\n            decode_name = \"Volume\"\n            SFX = 0\n"
        "            Music = 0\n            Voice = 0\n            Ambience = 0\n        }\n    }\n"
        "    cAudioMixerLayer Paused\n    {\n        Type = 0\n        FadeInType = 1\n        FadeInTime = 0.3\n"
        "        FadeOutType = 1\n        FadeOutTime = 0.1\n"
        "        cAudioMixerParamMap Volume\n        {\n            decode_name = \"Volume\"\n            SFX = -12\n"
        "            Music = 0\n        }\n    }\n"
        "    cAudioMixerLayer Stinger\n    {\n        Type = 1\n        HoldTime = 1\n        Kill = \"Voice\"\n"
        "        cAudioMixerParamMap ReverbRatio\n        {\n            decode_name = \"ReverbRatio\"\n"
        "            Music = 0.4\n        }\n    }\n}\n";
    return text;
}

namespace {
// One curve block of points sampled evenly over 0..1.
std::string SampledCurveBlock(const std::string& name, float (*curveY)(float x)) {
    // Nine points give eight equal steps of 0.125, with both ends included: i = 0 gives x = 0 and
    // i = 8 gives x = 1.
    constexpr int32_t POINTS = 9;
    std::string text = "{\n    Name " + name + "\n    PointCount " + std::to_string(POINTS) + "\n";
    char line[64];
    for (int32_t i = 0; i < POINTS; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(POINTS - 1);
        const float y = curveY(x);
        // The height is held to 0..1, so a rounding error at an end of the curve cannot put a
        // point outside the range.
        std::snprintf(line, sizeof(line), "    Point %.4f %.4f\n", x, y < 0.0f ? 0.0f : (y > 1.0f ? 1.0f : y));
        text += line;
    }
    return text + "}\n";
}
}  // namespace

std::string CurveText() {
    std::string text =
        SampledCurveBlock("CosineDecay", [](float x) { return 0.5f * (1.0f + std::cos(3.14159265f * x)); });
    text += SampledCurveBlock("LinearDecay", [](float x) { return 1.0f - x; });
    // Low frequencies fall off faster near the source, then level out.
    text += SampledCurveBlock("LowFrequencyDecay", [](float x) { return (1.0f - x) * (1.0f - x); });
    // A designer's slip: the third point's x was meant to be 0.75.
    text +=
        "{\n    Name StepDecay\n    PointCount 4\n    Point 0 1\n    Point 0.5 0.6\n    Point 0.45 0.3\n"
        "    Point 1 0\n}\n";
    return text;
}

// The four curves of CurveText and 29 ramps, Ramp5 to Ramp33, make 33 curves; the numbers continue
// the count of the first four.
std::string FullCurveText() {
    std::string text = CurveText();
    for (int32_t i = 5; i <= 33; ++i) text += SampledCurveBlock("Ramp" + std::to_string(i), [](float x) { return x; });
    return text;
}

// The number after the opening star is the count of entries, 3 here, and each # gives the length
// of the list behind it. An empty list is written as #0 without a bracket. Whoever adds an entry
// or a list value has to raise its count as well.
std::string GaspRulesText() {
    // Per entry: id, value, scaled float, flag, the first list by its count, the second list by its
    // count, the second flag and the percentage.
    return "*3 ^16\r\n"
           "Rule = 1 Value = 10 Delay = 0.5 Once = 1 #2 [ 101,102\r\n"
           "#1 [ 201\r\n"
           "Repeat = 0 Chance = 75\r\n"
           "Rule = 2 Value = 20 Delay = 1.25 Once = 0 #3 [ 103,104,105\r\n"
           "#0\r\n"
           "Repeat = 1 Chance = 50\r\n"
           "Rule = 3 Value = 5 Delay = 2 Once = 0 #1 [ 106\r\n"
           "#2 [ 202,203\r\n"
           "Repeat = 0 Chance = 100\r\n"
           "*\r\n";
}

// The sentence values, 70001 and 70002, are above 65535 on purpose of their width: a reader that
// kept only 16 bits would turn 70001 into 4465.
std::string GaspStatementsText() {
    // The second form: a 32-bit sentence value in place of the first list.
    return "*2 ^8\r\n"
           "Stmt = 1 Value = 3 Delay = 0.25 Once = 0 Sentence = 70001 #2 [ 301,302\r\n"
           "Repeat = 0 Chance = 60\r\n"
           "Stmt = 2 Value = 4 Delay = 0 Once = 1 Sentence = 70002 #1 [ 303\r\n"
           "Repeat = 1 Chance = 90\r\n"
           "*\r\n";
}

// Writes every archive and text file of the sample set. Each step calls the writer before "&&
// written", so a failure does not stop the remaining files but still makes the result false. The
// sound effects refer to their samples by member name, so a renamed sample has to be renamed in
// the effects' text too.
bool WriteSample(const std::string& gameFolder) {
    const std::string audio = gameFolder + "/data/audio/";
    bool written = true;
    // The default bank: short tones as samples and the sound effects that play them.
    const tEntries fxMain = {
        {"Tone440.wav", WavePcm16(1, 4800, 440.0f)},
        {"Tone660Stereo.wav", WavePcm16(2, 4800, 660.0f)},
        {"Click8.wav", WavePcm8(960, 1000.0f)},
        {"Thud.wav", WaveAdpcm(1, 8)},
        {"Chime880.wav", WavePcm16(1, 9600, 880.0f)},
        {"Beep.sfx", LegacySfx({"Tone440.wav"}, "SFX")},
        {"Chord.sfx", VersionedSfx("Chord", {"Tone440.wav", "Tone660Stereo.wav"})},
        // The sound effects that exercise playback: one track, three tones at random, two in sequence,
        // three passes, a stop-triggered tail beside a fading track, an envelope and an engine table.
        {"SampleChime.sfx", LegacySfx({"Chime880.wav"}, "SFX")},
        {"SampleRandomTones.sfx", LegacySfx({"Tone440.wav", "Tone660Stereo.wav", "Click8.wav"}, "SFX") +
                                      "PlaybackMode 1\r\n"},
        {"SampleSequence.sfx", "//Version 1\r\ncSoundEffect SampleSequence\r\n{\r\n  PlaybackMode = \"2\"\r\n"
                               "  cSfxTrack First\r\n  {\r\n    Sample = \"Tone440.wav\"\r\n  }\r\n"
                               "  cSfxTrack Second\r\n  {\r\n    Sample = \"Click8.wav\"\r\n    Delay = \"0.05\"\r\n  }\r\n}\r\n"},
        {"SampleLoop3.sfx", "//Version 1\r\ncSoundEffect SampleLoop3\r\n{\r\n  LoopCount = \"3\"\r\n"
                            "  DelayVariance = \"0.05\"\r\n  cSfxTrack Tone\r\n  {\r\n    Sample = \"Click8.wav\"\r\n  }\r\n}\r\n"},
        {"SampleStopTail.sfx", "//Version 1\r\ncSoundEffect SampleStopTail\r\n{\r\n  Loop = \"true\"\r\n"
                               "  cSfxTrack Body\r\n  {\r\n    Sample = \"Tone440.wav\"\r\n"
                               "    cAudioProperty FadeOutTime\r\n    {\r\n      Value = \"0.25\"\r\n    }\r\n  }\r\n"
                               "  cSfxTrack Tail\r\n  {\r\n    Sample = \"Thud.wav\"\r\n"
                               "    cAudioProperty TriggerOnStop\r\n    {\r\n      Value = \"true\"\r\n    }\r\n  }\r\n}\r\n"},
        {"SampleEnvelope.sfx", LegacySfx({"Tone660Stereo.wav"}, "SFX") + "VolumeEnvelope linear 0 0 0.05 -6 0.1 -100\r\n"},
        {"SampleEngine.sfx", "//Version 1\r\ncSoundEffect SampleEngine\r\n{\r\n  Loop = \"true\"\r\n"
                             "  cAudioParamDef Rpm\r\n  {\r\n    Variable = \"Rpm\"\r\n    Default = \"1800\"\r\n  }\r\n"
                             "  cSfxTrack Engine\r\n  {\r\n    Sample = \"Tone440.wav\"\r\n"
                             "    Table = \"EngineV2 Rpm 600 7200 30 0 1 4 40 60 80 100\"\r\n  }\r\n}\r\n"},
    };
    written = WriteArchive(audio + "fx_main.big", fxMain) && written;
    // The sample crate's prop bank: its fly, contact and pick-up sounds.
    const tEntries crate = {
        {"SampleCrateHit.wav", WavePcm16(1, 2400, 220.0f)},
        // The fly sound loops while the crate flies.
        {"SampleCrateFly.sfx", "//Version 1\r\ncSoundEffect SampleCrateFly\r\n{\r\n  Loop = \"true\"\r\n"
                               "  cSfxTrack Whoosh\r\n  {\r\n    Sample = \"SampleCrateHit.wav\"\r\n    Volume = \"-6\"\r\n  }\r\n}\r\n"},
        {"SampleCrateContact.sfx", VersionedSfx("SampleCrateContact", {"SampleCrateHit.wav"})},
    };
    written = WriteArchive(audio + "SampleCrate.big", crate) && written;
    // The stream archives: a looping piece of music beside a piece split in two parts ("SampleSplit" is
    // found only as "SampleSplit_0" and "SampleSplit_1"; the music archive reads three files at once),
    // and two streams.
    written = WriteArchive(audio + "music.big", {{"SampleMusic.wav", WavePcm16Looped(48000, 330.0f, 4800, 43200)},
                                                 {"SampleSplit_0.pcm", WavePcm16(1, 24000, 660.0f)},
                                                 {"SampleSplit_1.pcm", WavePcm16(1, 24000, 990.0f)}}) &&
              written;
    // The second stream is stereo ADPCM: 16 blocks of 512 bytes, or 8000 samples per channel.
    written = WriteArchive(audio + "streamfx.big", {{"SampleStreamA.wav", WavePcm16(1, 24000, 550.0f)},
                                                    {"SampleStreamB.wav", WaveAdpcm(2, 16)}}) &&
              written;
    // The character vocals' index tables.
    written = WriteArchive(audio + "charvocals.big", {{"rules.txt", GaspRulesText()}, {"stmts.txt", GaspStatementsText()}}) &&
              written;
    // The speech archive with its index tables, and the zombie ambience's two start-up banks.
    written = WriteArchive(audio + "gasp.big", {{"rules.txt", GaspRulesText()}, {"stmts.txt", GaspStatementsText()}}) &&
              written;
    for (const char* bank : {"zombiance0.big", "zombiance1.big"})
        written = WriteArchive(audio + bank, {{"ZombianceMoan.wav", WavePcm16(1, 2400, 110.0f)}}) && written;
    // The sample cinematic's soundtrack ("sync:sample_card"): a stream as long as the cinematic.
    written = WriteArchive(audio + "cinematics.big", {{"sample_card.pcm", WavePcm16(1, 4 * SAMPLE_RATE, 220.0f)}}) &&
              written;
    {
        // Opening a stream makes no folders; this one exists because the archives before it were
        // written to the same place. Binary mode keeps the line ends as the text has them.
        std::ofstream mixer(audio + "audiomixer.txt", std::ios::binary);
        mixer << MixerText();
        written = static_cast<bool>(mixer) && written;
    }
    {
        std::ofstream curves(audio + "curves.txt", std::ios::binary);
        curves << CurveText();
        written = static_cast<bool>(curves) && written;
    }
    {
        std::error_code error;
        // No archive is written to this folder, so it has to be made here. The constant is joined
        // directly to the file name and must end in a separator.
        std::filesystem::create_directories(audio + FULL_CURVE_FOLDER, error);
        std::ofstream curves(audio + FULL_CURVE_FOLDER + "curves.txt", std::ios::binary);
        curves << FullCurveText();
        written = static_cast<bool>(curves) && written;
    }
    // The tables are built from the stream archives on disk, so cache.big comes last and only when
    // everything before it was written; otherwise it would index absent or incomplete archives.
    if (!written) return false;
    return WriteArchive(audio + "cache.big", {{"music.$$$", StreamTable(audio + "music.big")},
                                              {"streamfx.$$$", StreamTable(audio + "streamfx.big")},
                                              {"cinematics.$$$", StreamTable(audio + "cinematics.big")}});
}

// Exit codes: 0 when the data was written, 1 when writing failed and 2 for wrong arguments. The
// argument count must be exact, so an extra argument also prints the usage.
int Run(int argc, char** argv) {
    gAssertNoBreak = 1;
    if (argc == 3 && std::strcmp(argv[1], "sample") == 0) {
        if (WriteSample(argv[2])) return 0;
        std::fprintf(stderr, "audiodata: the sample audio data could not be written under %s\n", argv[2]);
        return 1;
    }
    std::fputs(USAGE, stderr);
    return 2;
}

}  // namespace audiodata
