// The key frames of the front end's animations, and the table of their sound keywords.
#include <cstring>

#include "library/frontendlib/common/widget/feanim.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"

namespace {

// Fills a key frame from layout text and answers what value it holds for a channel. Channel values
// go through SetPair, which keeps a searchable list of pairs and an array indexed by slot in step;
// the getters read the array alone. Sound names are interned in a table shared by all key frames,
// so a frame keeps only a slot number.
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

// Lengths are compared first, so a shortened name such as "lin" does not pass for "linear".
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
        // Taken from the clamped frame number, so the two forms of the time agree. It has to
        // follow the line above.
        mSeconds = static_cast<float>(mTime) / FRAMES_PER_SECOND;
    } else if (hash == KEY_EVENT) {
        mEvent = value.ToHash();
    } else if (hash == KEY_AUDIO) {
        char text[KEYWORD_LENGTH];
        // The name is cut to a slot's length before the lookup, so it is searched for in the form
        // in which it would be stored.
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
        // The layout's path adds a channel without asking the owner's animate mask, which
        // SetChannel does ask.
        StoreChannel(hash, value.ToFloat());
    }
}

// Gives the channel's index into mSlotValues, which is also its bit number in mHeldSlots. Callers
// must test for -1 before they index or shift with it.
int32_t cFEKeyFrame::ChannelSlot(uint32_t channelHash) {
    switch (channelHash) {
        case HashName("X"): return SLOT_X;
        case HashName("Y"): return SLOT_Y;
        case HashName("Z"): return SLOT_Z;
        case HashName("ScaleX"): return SLOT_SCALE_X;
        case HashName("ScaleY"): return SLOT_SCALE_Y;
        case HashName("R"): return SLOT_R;
        case HashName("G"): return SLOT_G;
        case HashName("B"): return SLOT_B;
        case HashName("A"): return SLOT_A;
        case HashName("DropShadowR"): return SLOT_SHADOW_R;
        case HashName("DropShadowG"): return SLOT_SHADOW_G;
        case HashName("DropShadowB"): return SLOT_SHADOW_B;
        case HashName("DropShadowA"): return SLOT_SHADOW_A;
        case ROT_X: return SLOT_ROT_X;
        case ROT_Y: return SLOT_ROT_Y;
        case ROT_Z: return SLOT_ROT_Z;
        default: return -1;
    }
}

// The one place that writes a value. The pair and the slot must change together: a write to the
// pair alone would leave GetChannel returning the old value and HasChannel unaware of a new
// channel.
void cFEKeyFrame::SetPair(int32_t pair, uint32_t channelHash, float value) {
    mPairs[pair] = {channelHash, value};
    // Every pair holds a channel (both writers take channel names only).
    const int32_t slot = ChannelSlot(channelHash);
    if (slot < 0) return;
    mSlotValues[slot] = value;
    mHeldSlots |= 1u << slot;
}

// A repeated channel overwrites its first value instead of taking a second pair. Once MAX_PAIRS
// are in use, a new channel is dropped without notice.
void cFEKeyFrame::StoreChannel(uint32_t channelHash, float value) {
    for (int32_t i = 0; i < mPairCount; ++i) {
        if (mPairs[i].mChannel != channelHash) continue;
        SetPair(i, channelHash, value);
        return;
    }
    if (mPairCount >= MAX_PAIRS) return;
    SetPair(mPairCount++, channelHash, value);
}

// A channel the frame already holds is changed whatever the mask says. A new one needs an owner
// that animates it and a free pair; otherwise nothing changes and the result is false.
bool cFEKeyFrame::SetChannel(uint32_t channelHash, float value) {
    for (int32_t i = 0; i < mPairCount; ++i) {
        if (mPairs[i].mChannel != channelHash) continue;
        SetPair(i, channelHash, value);
        return true;
    }
    const uint32_t bit = cFEAnim::ChannelBit(channelHash);
    if (bit == 0 || mOwner == nullptr || (mOwner->GetAnimateMask() & bit) == 0 || mPairCount >= MAX_PAIRS) return false;
    SetPair(mPairCount++, channelHash, value);
    return true;
}

// An unknown channel reads as 0, the same as a stored 0; HasChannel tells the two apart.
float cFEKeyFrame::GetChannel(uint32_t channelHash) const {
    const int32_t slot = ChannelSlot(channelHash);
    return slot >= 0 ? mSlotValues[slot] : 0.0f;
}

bool cFEKeyFrame::HasChannel(uint32_t channelHash) const {
    const int32_t slot = ChannelSlot(channelHash);
    return slot >= 0 && (mHeldSlots & (1u << slot)) != 0;
}

QUAT cFEKeyFrame::GetRotation() const {
    const QUAT x = QUAT::FromAxisAngle({1.0f, 0.0f, 0.0f}, GetChannel(ROT_X), false);
    const QUAT y = QUAT::FromAxisAngle({0.0f, 1.0f, 0.0f}, GetChannel(ROT_Y), false);
    const QUAT z = QUAT::FromAxisAngle({0.0f, 0.0f, 1.0f}, GetChannel(ROT_Z), false);
    // Quaternion products depend on their order, so swapping these factors would change the pose
    // whenever more than one angle is set.
    return QUAT::Multiply(QUAT::Multiply(x, y), z);
}

// The weight runs from 0 to 1, with the two ease values, both multiplied by the scale, as the
// slopes at its ends. The caller clamps the time beforehand.
float cFEKeyFrame::EaseWeight(float clampedT) const {
    return HermiteInterpolate(0.0f, 1.0f, mEaseIn * mEaseScale, mEaseOut * mEaseScale, clampedT);
}

// Returns the slot of a name already stored, or stores it in the next free one. Null and empty
// text give slot 0, as does a full table, so callers need no separate error value.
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

// Slot 0 and slots not yet filled give an empty string, never null.
const char* cFEKeyFrame::GetSoundKeyword(int32_t slot) {
    return slot > 0 && slot < gKeywordCount ? gKeywords[slot] : "";
}

int32_t cFEKeyFrame::GetSoundKeywordCount() { return gKeywordCount; }
