// The legacy sound-effect form: one keyword a line, each line applying to the sound effect or to its
// most recent track.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostore.h"

namespace {
constexpr int32_t LINE_SIZE = 1024;
// Longest prefix of a sample name that is copied; buffers add one character for the terminator. It
// is well above a track's 63 characters, which leaves room for the name to be completed in place
// before its length is checked.
constexpr int32_t NAME_LIMIT = 127;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next token of a line: its start and length; false at the line's end.
bool NextLineToken(const char** cursor, const char** start, int32_t* length) {
    // The token is not copied or terminated: it points into the line, so it must be used together
    // with its length and only while the line lives. On false, the cursor, start and length all
    // stay as they were.
    const char* at = *cursor;
    while (*at != '\0' && IsSeparator(*at)) ++at;
    if (*at == '\0') return false;
    *start = at;
    while (*at != '\0' && !IsSeparator(*at)) ++at;
    *length = static_cast<int32_t>(at - *start);
    *cursor = at;
    return true;
}

// A token that is a leading part of the keyword (without case).
bool SelectsKeyword(const char* token, int32_t length, const char* keyword) {
    const int32_t keywordLength = static_cast<int32_t>(std::strlen(keyword));
    // An empty token would match every keyword, so it is refused. The upper bound keeps the loop
    // inside the keyword and makes "Samples" fail against "Sample".
    if (length <= 0 || length > keywordLength) return false;
    for (int32_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(token[i])) != std::tolower(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}

// An optional minus, digits and at most one point: the whole token.
bool IsLegacyNumber(const char* token, int32_t length) {
    // Accepts "-6", ".5", "5." and "-.5"; refuses "-", ".", "+3" and "1e3". The envelope reader
    // relies on this to tell a number from a shape name.
    int32_t i = 0;
    if (i < length && token[i] == '-') ++i;
    bool digits = false;
    bool point = false;
    for (; i < length; ++i) {
        if (token[i] >= '0' && token[i] <= '9') {
            digits = true;
        } else if (token[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // A lone minus or point passes the loop, so at least one digit is demanded here.
    return digits;
}

float TokenFloat(const char* token, int32_t length) {
    // The token has no terminator of its own, so a bounded copy is parsed; characters past the
    // 63rd are dropped.
    char copy[64];
    const int32_t used = std::min(length, 63);
    std::memcpy(copy, token, static_cast<size_t>(used));
    copy[used] = '\0';
    return static_cast<float>(std::atof(copy));
}

int32_t SfxHash(const char* sample, const char* bigFile) {
    // Without an audio store the sample's name is hashed alone, and the big file plays no part in
    // the result.
    if (cAudioStore* store = cAudioStore::Instance()) return store->HashAssetName(sample, bigFile);
    return HashAudioText(sample, 0);
}
}  // namespace

// Returns 0 for null or empty text and when all lines are accepted, and -5 at the first refused
// line. Nothing is rolled back here: tracks and modifiers made by earlier lines remain in the
// effect.
int32_t cSfxLegacyLineReader::Parse(const char* text) {
    if (text == nullptr) return 0;
    const char* at = text;
    char line[LINE_SIZE];
    while (*at != '\0') {
        // A line ends at CR or LF; only its first 1023 characters are considered.
        const char* end = at;
        while (*end != '\0' && *end != '\r' && *end != '\n') ++end;
        const int32_t length = std::min(static_cast<int32_t>(end - at), LINE_SIZE - 1);
        std::memcpy(line, at, static_cast<size_t>(length));
        line[length] = '\0';
        // A "//" runs to the end of the line.
        if (char* comment = std::strstr(line, "//")) {
            // A line whose first token is "//" is a comment line; elsewhere the rest is dropped.
            *comment = '\0';
        }
        if (!HandleLine(line)) return -5;
        // Goes on from the line's real end, not from where the copy was cut, so the tail of an
        // overlong line is skipped and not read as a new line. The loop below takes a whole run of
        // breaks, which covers CR LF pairs and empty lines.
        at = end;
        while (*at == '\r' || *at == '\n') ++at;
    }
    return 0;
}

// Picks the handler by keyword, which may be shortened to any leading part. The order of the tests
// settles ties: "c" is Comment and "ca" is Category, "s" is Sample and "su" is
// SurroundExplicitMatrix. Adding or reordering keywords can therefore change what existing short
// forms mean.
bool cSfxLegacyLineReader::HandleLine(const char* line) {
    const char* cursor = line;
    const char* token = nullptr;
    int32_t length = 0;
    if (!NextLineToken(&cursor, &token, &length)) return true;  // blank (or a comment only)
    if (SelectsKeyword(token, length, "Comment")) return true;
    if (SelectsKeyword(token, length, "Sample")) return HandleSample(cursor);
    // The positions in this list are the case numbers of the switch below, so both must change
    // together.
    static const char* const OTHERS[] = {"PlaybackMode", "VolumeEnvelope", "Category", "Table", "SurroundExplicitMatrix"};
    int32_t which = -1;
    for (int32_t i = 0; i < 5 && which < 0; ++i)
        if (SelectsKeyword(token, length, OTHERS[i])) which = i;
    if (which < 0) return false;
    // All of these keywords need an earlier Sample line. The modifier handlers index the last
    // track as the count minus one, which would be -1 without this check.
    if (mEffect.GetTrackCount() == 0) return false;
    switch (which) {
        case 0: return HandlePlaybackMode(cursor);
        case 1: return HandleVolumeEnvelope(cursor);
        case 2: return HandleCategory(cursor);
        case 3: return HandleTable(cursor);
        default: return HandleSurround(cursor);
    }
}

bool cSfxLegacyLineReader::HandleSample(const char* cursor) {
    const char* token = nullptr;
    int32_t length = 0;
    // A Sample line without a name is refused, which ends the parse; tokens after the name are
    // ignored.
    if (!NextLineToken(&cursor, &token, &length)) return false;
    char name[NAME_LIMIT + 1];
    const int32_t used = std::min(length, NAME_LIMIT);
    std::memcpy(name, token, static_cast<size_t>(used));
    name[used] = '\0';
    // The completed name must fit the track's 63 characters: a longer one fails the line.
    if (!cSfxTrack::CompleteSampleName(name, static_cast<int32_t>(sizeof(name)), false) ||
        std::strlen(name) >= static_cast<size_t>(cSfxTrack::TEXT_SIZE)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: SFX sample name %s is too long.", name);
        return false;
    }
    // A negative result from AddTrack fails the line. On success the new track is the one that
    // following modifier lines attach to.
    return mEffect.AddTrack(SfxHash(name, mBigFile), name, mBigFile) >= 0;
}

bool cSfxLegacyLineReader::HandlePlaybackMode(const char* cursor) {
    const char* token = nullptr;
    int32_t length = 0;
    // A missing or overlong value is ignored and the line still counts as read; the bound also
    // keeps the copy and its terminator within 16 characters.
    if (!NextLineToken(&cursor, &token, &length) || length >= 16) return true;
    char copy[16];
    std::memcpy(copy, token, static_cast<size_t>(length));
    copy[length] = '\0';
    const long mode = std::strtol(copy, nullptr, 10);
    if (mode >= 0 && mode <= 2) {
        tAudioKey key;
        key.mText = "PlaybackMode";
        key.mLength = 12;
        cTextSpan value(copy, length);
        // The value goes in as text under its key, while the number parsed above serves only for
        // the range check of 0 to 2.
        mEffect.SetValueForKey(key, value);
    }
    return true;
}

// Reads an optional shape and then up to six pairs of time in seconds and level in decibels. For
// example, "VolumeEnvelope linear 0 -100 2 0" fades in over two seconds, with node 1 as the last
// node.
bool cSfxLegacyLineReader::HandleVolumeEnvelope(const char* cursor) {
    auto* envelope = static_cast<cSfxTrackModifierVolumeEnvelope*>(
        mEffect.AllocTrackModifierGroup(mEffect.GetTrackCount() - 1, SFX_MODIFIER_VOLUME_ENVELOPE));
    if (envelope == nullptr) return false;
    const char* token = nullptr;
    int32_t length = 0;
    // Kept so that a line without a shape can be read again from its first number.
    const char* before = cursor;
    if (NextLineToken(&cursor, &token, &length)) {
        static const struct {
            const char* mName;
            int32_t mShape;
        } SHAPES[] = {{"none", 0}, {"linear", 1}, {"exponential", 3}, {"quadratic", 2}};
        bool shaped = false;
        for (const auto& shape : SHAPES) {
            // Only the shorter of the two lengths is compared, so "lin" and "linearly" both select
            // linear. An unknown word is consumed and leaves the shape as it was.
            const int32_t compared = std::min(length, static_cast<int32_t>(std::strlen(shape.mName)));
            if (strncasecmp(token, shape.mName, static_cast<size_t>(compared)) == 0) {
                envelope->mMapFunction = shape.mShape;
                shaped = true;
                break;
            }
        }
        // A number in the shape's place is the first pair's time.
        if (!shaped && IsLegacyNumber(token, length)) cursor = before;
    }
    for (int32_t node = 0; node < cSfxTrackModifierVolumeEnvelope::NODES; ++node) {
        const char* time = nullptr;
        int32_t timeLength = 0;
        const char* level = nullptr;
        int32_t levelLength = 0;
        // The first missing or non-numeric token ends the list, and pairs already stored are kept.
        if (!NextLineToken(&cursor, &time, &timeLength) || !IsLegacyNumber(time, timeLength)) break;
        if (!NextLineToken(&cursor, &level, &levelLength) || !IsLegacyNumber(level, levelLength)) break;
        envelope->SetNode(node, TokenFloat(time, timeLength), TokenFloat(level, levelLength));
    }
    // SetNode does not maintain the last node, so it is worked out once all pairs are in. The time
    // check then decides the line: neighbours sharing a positive time fail the whole parse.
    envelope->RecomputeLastNode();
    return envelope->CheckTimes();
}

bool cSfxLegacyLineReader::HandleCategory(const char* cursor) {
    const char* token = nullptr;
    int32_t length = 0;
    // Names of 32 characters or more are ignored without failing the line, leaving the category
    // untouched.
    if (!NextLineToken(&cursor, &token, &length) || length >= 32) return true;
    char name[32];
    std::memcpy(name, token, static_cast<size_t>(length));
    name[length] = '\0';
    const cAudioMixer* mixer = cAudioMixer::Instance();
    // A missing mixer only costs the category, so the rest of the effect still loads.
    if (mixer == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "Warning: Audio Mixer not initialized; could not perform mixer category lookup.");
        return true;
    }
    const int32_t index = mixer->FindChannel(name);
    // The versioned reader's "MixerCategory" is the same field: its block end maps a name hash, so the
    // index is stored directly here.
    mEffect.SetLegacyCategory(index > 0 ? index : 0);
    return true;
}

bool cSfxLegacyLineReader::HandleTable(const char* cursor) {
    auto* table = static_cast<cSfxTrackModifierTable*>(
        mEffect.AllocTrackModifierGroup(mEffect.GetTrackCount() - 1, SFX_MODIFIER_TABLE));
    if (table == nullptr) return false;
    // The cursor stands just after the keyword in a terminated line, so the table reader gets
    // everything that remains.
    ReadSfxTableText(*table, cursor, static_cast<int32_t>(std::strlen(cursor)));
    return true;
}

bool cSfxLegacyLineReader::HandleSurround(const char* cursor) {
    auto* surround = static_cast<cSfxTrackModifierSurround*>(
        mEffect.AllocTrackModifierGroup(mEffect.GetTrackCount() - 1, SFX_MODIFIER_SURROUND));
    if (surround == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Could not allocate surround track modifier.\n");
        return false;
    }
    // Outputs the line gives no value for stay at gain 0.
    float gains[12] = {};
    const char* token = nullptr;
    int32_t length = 0;
    // The index advances only when a gain is stored, so an overlong token is skipped without
    // leaving a gap.
    for (int32_t i = 0; i < 12 && NextLineToken(&cursor, &token, &length);) {
        if (length < 1 || length > 31) continue;
        const float decibels = TokenFloat(token, length);
        // Decibels become linear gains: 0 gives 1, -6 gives about 0.5, and anything above 12 is
        // held at about 3.98. Values of -100 or less give exact silence, as do infinities and NaN,
        // which atof can produce from words.
        gains[i++] = decibels <= -100.0f || !std::isfinite(decibels) ? 0.0f : std::pow(10.0f, std::min(decibels, 12.0f) * 0.05f);
    }
    std::memcpy(surround->mCoefficients, gains, sizeof(gains));
    surround->SetCoefficientCount(12);
    return true;
}
