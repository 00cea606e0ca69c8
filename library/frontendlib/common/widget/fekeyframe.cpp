// The key frames of the front end's animations, and the table of their sound keywords.
#include <cstring>

#include "library/frontendlib/common/widget/feanim.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"

namespace {

constexpr uint32_t KEY_TIME = HashName("Time");
constexpr uint32_t KEY_EVENT = HashName("Event");
constexpr uint32_t KEY_AUDIO = HashName("Audio");
constexpr uint32_t KEY_USE_CURRENT = HashName("UseCurrent");
constexpr uint32_t KEY_INTERPOLATION = HashName("Interpolation");
constexpr uint32_t KEY_EASE_IN = HashName("EaseIn");
constexpr uint32_t KEY_EASE_OUT = HashName("EaseOut");
constexpr uint32_t KEY_EASE_SCALE = HashName("EaseScale");
constexpr uint32_t ROT_X = HashName("RotX");
constexpr uint32_t ROT_Y = HashName("RotY");
constexpr uint32_t ROT_Z = HashName("RotZ");

// The keywords live for the whole program and are never removed; slot 0 is the empty name.
char gKeywords[cFEKeyFrame::NUM_KEYWORD_SLOTS][cFEKeyFrame::KEYWORD_LENGTH] = {};
int32_t gKeywordCount = 1;

bool Equal(const cTextSpan& value, const char* text) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    return value.GetLength() == length && value.GetText() != nullptr &&
           std::memcmp(value.GetText(), text, static_cast<size_t>(length)) == 0;
}

}  // namespace

const uint32_t cFEKeyFrame::CHANNEL_HASHES[NUM_CHANNELS] = {
    HashName("R"), HashName("G"),    HashName("B"),    HashName("A"),    HashName("X"),      HashName("Y"),
    HashName("Z"), HashName("RotX"), HashName("RotY"), HashName("RotZ"), HashName("ScaleX"), HashName("ScaleY")};

void cFEKeyFrame::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    const uint32_t hash = key.mHash;
    if (hash == KEY_TIME) {
        // A frame number of 16 bits: outside input outside that range is held at its ends.
        const int32_t time = value.ToInt();
        mTime = static_cast<uint16_t>(time < 0 ? 0 : (time > 0xFFFF ? 0xFFFF : time));
    } else if (hash == KEY_EVENT) {
        mEvent = value.ToHash();
    } else if (hash == KEY_AUDIO) {
        char text[KEYWORD_LENGTH];
        value.CopyTo(text, KEYWORD_LENGTH);
        mAudio = FindSoundKeyword(text);
    } else if (hash == KEY_USE_CURRENT) {
        mUseCurrent = LayoutBool(value);
    } else if (hash == KEY_INTERPOLATION) {
        // An unknown name keeps the default.
        if (Equal(value, "linear"))
            mInterpolation = LINEAR;
        else if (Equal(value, "none"))
            mInterpolation = NONE;
        else if (Equal(value, "ease"))
            mInterpolation = EASE;
    } else if (hash == KEY_EASE_IN) {
        mEaseIn = value.ToFloat();
    } else if (hash == KEY_EASE_OUT) {
        mEaseOut = value.ToFloat();
    } else if (hash == KEY_EASE_SCALE) {
        mEaseScale = value.ToFloat();
    } else if (cFEAnim::ChannelBit(hash) != 0) {
        StoreChannel(hash, value.ToFloat());
    }
}

void cFEKeyFrame::StoreChannel(uint32_t channelHash, float value) {
    for (int32_t i = 0; i < mPairCount; ++i) {
        if (mPairs[i].mChannel != channelHash) continue;
        mPairs[i].mValue = value;
        return;
    }
    if (mPairCount >= MAX_PAIRS) return;
    mPairs[mPairCount++] = {channelHash, value};
}

bool cFEKeyFrame::SetChannel(uint32_t channelHash, float value) {
    for (int32_t i = 0; i < mPairCount; ++i) {
        if (mPairs[i].mChannel != channelHash) continue;
        mPairs[i].mValue = value;
        return true;
    }
    const uint32_t bit = cFEAnim::ChannelBit(channelHash);
    if (bit == 0 || mOwner == nullptr || (mOwner->GetAnimateMask() & bit) == 0 || mPairCount >= MAX_PAIRS) return false;
    mPairs[mPairCount++] = {channelHash, value};
    return true;
}

float cFEKeyFrame::GetChannel(uint32_t channelHash) const {
    for (int32_t i = 0; i < mPairCount; ++i)
        if (mPairs[i].mChannel == channelHash) return mPairs[i].mValue;
    return 0.0f;
}

bool cFEKeyFrame::HasChannel(uint32_t channelHash) const {
    for (int32_t i = 0; i < mPairCount; ++i)
        if (mPairs[i].mChannel == channelHash) return true;
    return false;
}

QUAT cFEKeyFrame::GetRotation() const {
    const QUAT x = QUAT::FromAxisAngle({1.0f, 0.0f, 0.0f}, GetChannel(ROT_X), false);
    const QUAT y = QUAT::FromAxisAngle({0.0f, 1.0f, 0.0f}, GetChannel(ROT_Y), false);
    const QUAT z = QUAT::FromAxisAngle({0.0f, 0.0f, 1.0f}, GetChannel(ROT_Z), false);
    return QUAT::Multiply(QUAT::Multiply(x, y), z);
}

float cFEKeyFrame::Interpolate(float a, float b, float t) const {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    switch (mInterpolation) {
        case NONE: return t < 1.0f ? a : b;
        case EASE: return a + (b - a) * HermiteInterpolate(0.0f, 1.0f, mEaseIn * mEaseScale, mEaseOut * mEaseScale, t);
        default: return a + (b - a) * t;
    }
}

int32_t cFEKeyFrame::FindSoundKeyword(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    for (int32_t i = 1; i < gKeywordCount; ++i)
        if (std::strncmp(gKeywords[i], text, KEYWORD_LENGTH) == 0) return i;
    if (gKeywordCount >= NUM_KEYWORD_SLOTS) {
        // The keyword is not stored: its frame plays no sound.
        dbAssertFailed("Running out of FE Audio keyword slots ", "library/frontendlib/common/widget/fekeyframe",
                       __LINE__);
        return 0;
    }
    SafeStrCopy(gKeywords[gKeywordCount], text, KEYWORD_LENGTH);
    return gKeywordCount++;
}

const char* cFEKeyFrame::GetSoundKeyword(int32_t slot) {
    return slot > 0 && slot < gKeywordCount ? gKeywords[slot] : "";
}

int32_t cFEKeyFrame::GetSoundKeywordCount() { return gKeywordCount; }
