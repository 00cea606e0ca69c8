// audiodata: writes the audio data the game reads: wave files, sound-effect entries in both text forms,
// bank archives, and stream archives with their ".$$$" member tables gathered into "cache.big".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace audiodata {

using tEntries = std::vector<std::pair<std::string, std::string>>;

constexpr uint32_t NO_LOOP = 0xFFFFFFFFu;
constexpr int32_t SAMPLE_RATE = 48000;

// RIFF wave images: 16-bit PCM tones (mono or stereo), 8-bit PCM, MS ADPCM with its coefficient table,
// and 16-bit PCM with a "smpl" loop over the frames given.
std::string WavePcm16(int32_t channels, int32_t frames, float hz);
std::string WavePcm8(int32_t frames, float hz);
std::string WaveAdpcm(int32_t channels, int32_t blocks);
std::string WavePcm16Looped(int32_t frames, float hz, int32_t loopStart, int32_t loopEnd);

// A sound effect playing the samples together, in the line form and in the "//Version" object form.
std::string LegacySfx(const std::vector<std::string>& samples, const char* category);
std::string VersionedSfx(const char* name, const std::vector<std::string>& samples);

// The packed format hint of a PCM or ADPCM wave image (0 for anything else), and its "smpl" loop in
// bytes of data (NO_LOOP for none).
uint32_t FormatHintOf(const std::string& wave);
void LoopOf(const std::string& wave, uint32_t* start, uint32_t* end);

// An archive of the entries with the library's writer; false when any part fails.
bool WriteArchive(const std::string& path, const tEntries& entries);
// The ".$$$" table of an archive written before: per member its hash, data offset, stored size and the
// three format words (loop start, loop end, format hint), sorted by signed hash.
std::string StreamTable(const std::string& archivePath);

// The sample mixer file "audiomixer.txt": the channel tree under "Master" and the layers "Default",
// "Paused" (ducks "SFX") and "Stinger" (kills "Voice").
std::string MixerText();

// The sample curve file "curves.txt": "CosineDecay" (the channels' default distance curve),
// "LinearDecay" and "LowFrequencyDecay", each a block of "Name", "PointCount" and "Point" x y lines, and
// "StepDecay", whose third point goes back in x: the store keeps it loaded but not valid.
std::string CurveText();
// The second curve file, "testcurves/curves.txt", read by the tests only: the sample curves and then
// numbered ones to 33 curves, one more than the store holds.
std::string FullCurveText();
constexpr const char* FULL_CURVE_FOLDER = "testcurves/";

// The vocal index tables of "charvocals.big": "rules.txt" (entries of the first form) and "stmts.txt"
// (entries of the second form), each with its header of record count and id-area size.
std::string GaspRulesText();
std::string GaspStatementsText();

// The sample audio data under <game>/data/audio/.
bool WriteSample(const std::string& gameFolder);

int Run(int argc, char** argv);

}  // namespace audiodata
