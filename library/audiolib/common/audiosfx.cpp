/*
 * Builds a cSoundEffect, with its tracks, modifiers and child blocks, from a definition text, and
 * keeps the fixed pools that effects and tracks live in. Load chooses between the versioned form,
 * read by cAudioObjectLoader, and the legacy form, read by cSfxLegacyLineReader. In the versioned
 * form a block is made by its parent's CreateChild, fed through SetValueForKey, settled in
 * OnBlockEnd and handed over in AddChild, and the code here relies on that order. Envelope and map
 * blocks are only temporary readers that turn into modifiers of their track. CreatePools must have
 * run before anything is loaded, because effects and tracks can be allocated from their pools
 * only.
 */
#include "library/audiolib/common/audiosfx.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiosfxpool.h"
#include "library/audiolib/common/audiostore.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"

namespace {
// The operator new and delete of the two classes lead here. Without storage Take returns null, and
// since those operators are noexcept the new expression gives null without running a constructor.
cSfxSlotPool gEffectPool("cSoundEffect::Pool");
cSfxSlotPool gTrackPool("cSfxTrack::Pool");

// Context of the Load in progress: the big file is the default for tracks that name none, the
// entry name serves the messages. Both hold the caller's pointers, so Load sets them back to ""
// before it returns.
const char* gCurrentBigFile = "";
const char* gCurrentEntryName = "";

// A key of the versioned form, compared without case.
bool KeyIs(const tAudioKey& key, const char* name) {
    // The key's text carries a length and need not be terminated, so lengths are compared first.
    // That also keeps "Loop" from matching "LoopCount". A key known by its hash alone matches
    // nothing here.
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    if (key.mText == nullptr || key.mLength != length) return false;
    for (int32_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(key.mText[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool ValueIsNoCase(const cTextSpan& value, const char* text) {
    // Only the text and length are filled in, because KeyIs looks at nothing else; the hashes stay
    // 0.
    tAudioKey key;
    key.mText = value.GetText();
    key.mLength = value.GetLength();
    return KeyIs(key, text);
}

void CopySpan(const cTextSpan& value, char* out, int32_t size) {
    // Keeps one place for the terminator: with size 64, a value of 70 characters is cut to 63.
    // Since the terminator is written in every case, size must be at least 1.
    int32_t length = std::min(value.GetLength(), size - 1);
    if (length < 0 || value.GetText() == nullptr) length = 0;
    if (length > 0) std::memcpy(out, value.GetText(), static_cast<size_t>(length));
    out[length] = '\0';
}

int32_t SfxAssetHash(const char* sample, const char* bigFile) {
    if (cAudioStore* store = cAudioStore::Instance()) return store->HashAssetName(sample, bigFile);
    // Without a store the big file plays no part: equal sample names from two archives get the
    // same hash.
    return HashAudioText(sample, 0);
}

// The versioned "cEnvelope" child of a track: fills the track's volume envelope at its block end.
class cSfxEnvelopeReader : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cEnvelope");
    static constexpr const char* CLASS_NAME = "cEnvelope";
    explicit cSfxEnvelopeReader(cSfxTrack& track) : mTrack(track) {}
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override {
        if (KeyIs(key, "Type")) {
            static const struct {
                const char* mName;
                int32_t mShape;
            } SHAPES[] = {{"None", 0}, {"Linear", 1}, {"Quadratic", 2}, {"Exponential", 3}, {"Logarithmic", 5}, {"Power", 6}};
            // A name that is not in the table leaves mShape as it was.
            for (const auto& shape : SHAPES)
                if (ValueIsNoCase(value, shape.mName)) mShape = shape.mShape;
        } else if (KeyIs(key, "Nodes")) {
            // Kept as text, since the envelope that takes the nodes is only obtained at the block
            // end.
            CopySpan(value, mNodes, static_cast<int32_t>(sizeof(mNodes)));
        } else {
            cAudioObject::SetValueForKey(key, value);
        }
    }
    bool OnBlockEnd() override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }

private:
    // The track under construction, which must outlive this reader; its AddChild deletes the
    // reader.
    cSfxTrack& mTrack;
    // -1 means no known Type was read, and the envelope then keeps its own map function.
    int32_t mShape = -1;
    char mNodes[cAudioObjectLoader::VALUE_SIZE] = {};
};

// A number as the legacy form and the envelope nodes take it: an optional minus, digits and at most
// one point.
bool ReadNumber(const char** cursor, float* value) {
    const char* at = *cursor;
    while (*at == ' ' || *at == '\t') ++at;
    const char* start = at;
    if (*at == '-') ++at;
    bool digits = false;
    bool point = false;
    while (true) {
        if (*at >= '0' && *at <= '9') {
            digits = true;
        } else if (*at == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++at;
    }
    // A lone "-" or "." is no number. The cursor moves only on success, so the caller still stands
    // at the text that failed.
    if (!digits) return false;
    // The copy shows atof just the accepted characters: "1e3" yields 1 and leaves the cursor at
    // "e3". Beyond 31 characters the rest is dropped from the value, yet the cursor still passes
    // over it.
    char copy[32];
    const size_t length = std::min<size_t>(static_cast<size_t>(at - start), sizeof(copy) - 1);
    std::memcpy(copy, start, length);
    copy[length] = '\0';
    *value = static_cast<float>(std::atof(copy));
    *cursor = at;
    return true;
}

bool cSfxEnvelopeReader::OnBlockEnd() {
    // AddModifier returns an envelope the track already holds, so a second cEnvelope block writes
    // over the nodes of the first.
    auto* envelope = static_cast<cSfxTrackModifierVolumeEnvelope*>(mTrack.AddModifier(SFX_MODIFIER_VOLUME_ENVELOPE));
    if (envelope == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "SFX Error: Out of Volume Envelopes for Asset = %s. Increase pool size!",
                    cSoundEffect::CurrentEntryName());
        // An exhausted pool is logged, but the block still counts as read; the track simply has no
        // envelope.
        return true;
    }
    if (mShape >= 0) envelope->mMapFunction = mShape;
    // "(t, dB), (t, dB), ...": reading stops at the first malformed pair.
    const char* at = mNodes;
    // For "(0, -6), (1.5, 0)" node 0 gets time 0 and level -6, node 1 gets 1.5 and 0, and at node
    // 2 the end of the text stops the loop. A comma is skipped only from node 1 on, so a text that
    // starts with one gives no nodes.
    for (int32_t node = 0; node < cSfxTrackModifierVolumeEnvelope::NODES; ++node) {
        while (*at == ' ' || *at == '\t' || (node > 0 && *at == ',')) ++at;
        if (*at != '(') break;
        ++at;
        float time = 0.0f;
        float level = 0.0f;
        if (!ReadNumber(&at, &time)) break;
        while (*at == ' ' || *at == '\t') ++at;
        if (*at != ',') break;
        ++at;
        if (!ReadNumber(&at, &level)) break;
        while (*at == ' ' || *at == '\t') ++at;
        if (*at != ')') break;
        ++at;
        // Reached only once the closing bracket was seen, so a half-read pair changes nothing in
        // the envelope.
        envelope->SetNode(node, time, level);
    }
    // Has to follow the last SetNode, as it works from the nodes now in place. A failed time check
    // below only warns; the envelope stays on the track.
    envelope->RecomputeLastNode();
    if (!envelope->CheckTimes())
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "SFX Warning: Bad volume envelope data! - Asset = %s",
                    cSoundEffect::CurrentEntryName());
    return true;
}

// The versioned "cModifierMap" child: "PitchMap" or "VolumeMap" by its object name.
class cSfxModifierMapReader : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cModifierMap");
    static constexpr const char* CLASS_NAME = "cModifierMap";
    explicit cSfxModifierMapReader(cSfxTrack& track) : mTrack(track) {}
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override {
        if (KeyIs(key, "Type")) {
            // Any other text leaves mType at its previous value, 0 to begin with.
            if (ValueIsNoCase(value, "None")) mType = 0;
            if (ValueIsNoCase(value, "Linear")) mType = 1;
        } else if (KeyIs(key, "Variable")) {
            CopySpan(value, mVariable, static_cast<int32_t>(sizeof(mVariable)));
        } else if (KeyIs(key, "VariableInMin")) {
            mInMin = value.ToFloat();
        } else if (KeyIs(key, "VariableInMax")) {
            mInMax = value.ToFloat();
        } else if (KeyIs(key, "VariableOutMin")) {
            mOutMin = value.ToFloat();
        } else if (KeyIs(key, "VariableOutMax")) {
            mOutMax = value.ToFloat();
        } else {
            cAudioObject::SetValueForKey(key, value);
        }
    }
    bool OnBlockEnd() override {
        // The object's name selects the modifier, and strcmp makes it case-sensitive, unlike the
        // keys: "pitchmap" is logged as unsupported and adds nothing.
        int32_t kind = 0;
        if (std::strcmp(GetName(), "PitchMap") == 0) kind = SFX_MODIFIER_PITCH_MAP;
        if (std::strcmp(GetName(), "VolumeMap") == 0) kind = SFX_MODIFIER_VOLUME_MAP;
        if (kind == 0) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "SFX Error: Unsupported legacy map type \"%s\".", GetName());
            return true;
        }
        auto* map = static_cast<cSfxTrackModifierMapped*>(mTrack.AddModifier(kind));
        if (map == nullptr) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "SFX Error: Could not allocate memory for legacy map in asset %s.",
                        cSoundEffect::CurrentEntryName());
            return true;
        }
        map->mMapFunction = mType;
        map->mVariableSource = 0;
        map->mVariableHash = HashName(mVariable);
        // The four limits may come in any order in the text, so each range is set as a pair only
        // when the block is complete.
        map->SetInputRange(mInMin, mInMax);
        map->SetOutputRange(mOutMin, mOutMax);
        return true;
    }
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }

private:
    cSfxTrack& mTrack;
    int32_t mType = 0;
    char mVariable[64] = {};
    // A block that omits the limits maps 0..1 onto -100..0.
    float mInMin = 0.0f;
    float mInMax = 1.0f;
    float mOutMin = -100.0f;
    float mOutMax = 0.0f;
};

// The children both a sound effect and a track make themselves; others come from the factory.
cAudioObject* MakeSfxChild(uint32_t classHash) {
    // Null tells the caller that the class is not one of these three, and it goes on to
    // cAudioObject::CreateChild.
    if (classHash == cAudioProperty::CLASS_HASH) return new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cAudioProperty;
    if (classHash == cAudioParamDefChild::CLASS_HASH) return new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cAudioParamDefChild;
    if (classHash == cSurroundMatrix::CLASS_HASH) return new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cSurroundMatrix;
    return nullptr;
}
}  // namespace

const char* GetPlatformSampleExtension() { return "wav"; }

// ---- The slot pools ----

bool cSfxSlotPool::Create(int32_t count, size_t slotSize, int32_t heap) {
    // An existing pool is dropped first, even if count then turns out to be unusable, so every
    // slot handed out before becomes invalid.
    Destroy();
    if (count <= 0) return false;
    // Rounded up to a multiple of 16, so that each slot keeps the 16-byte alignment of the
    // storage: 100 becomes 112, and 112 stays 112.
    mSlotSize = (slotSize + 15) & ~static_cast<size_t>(15);
    mStorage = new (MAP_AUDIO, heap, MEM_PERM, 16) uint8_t[mSlotSize * static_cast<size_t>(count)];
    mInUse = new (MAP_AUDIO, heap, MEM_PERM) uint8_t[static_cast<size_t>(count)];
    if (mStorage == nullptr || mInUse == nullptr) {
        // If one of the two blocks was obtained, it is freed again, so that a pool has both or
        // neither.
        Destroy();
        return false;
    }
    std::memset(mInUse, 0, static_cast<size_t>(count));
    mCount = count;
    mCursor = mLive = mHighWaterMark = 0;
    return true;
}

// Frees the memory without running destructors of objects still in the slots. A later Give of such
// a slot finds no storage and returns false.
void cSfxSlotPool::Destroy() {
    delete[] mStorage;
    delete[] mInUse;
    mStorage = mInUse = nullptr;
    mSlotSize = 0;
    mCount = mCursor = mLive = mHighWaterMark = 0;
}

void* cSfxSlotPool::Take(size_t size) {
    // A slot has one fixed size, so a larger object, such as one of a bigger derived class, is
    // refused.
    if (mStorage == nullptr || size > mSlotSize) return nullptr;
    for (int32_t step = 0; step < mCount; ++step) {
        // The search begins behind the slot taken last and wraps: with 4 slots and the cursor at 3
        // it tries 3, 0, 1, 2. A slot just freed is therefore not normally the next one reused.
        const int32_t index = (mCursor + step) % mCount;
        if (mInUse[index] != 0) continue;
        mInUse[index] = 1;
        mCursor = (index + 1) % mCount;
        if (++mLive > mHighWaterMark) mHighWaterMark = mLive;
        return mStorage + mSlotSize * static_cast<size_t>(index);
    }
    return nullptr;
}

bool cSfxSlotPool::Give(void* slot) {
    const int32_t index = IndexOf(slot);
    // Null, a foreign pointer and a slot that is already free are all turned away, so mLive cannot
    // be lowered twice for one slot.
    if (index < 0 || mInUse[index] == 0) return false;
    mInUse[index] = 0;
    --mLive;
    return true;
}

int32_t cSfxSlotPool::IndexOf(const void* slot) const {
    if (mStorage == nullptr || slot == nullptr) return -1;
    const uint8_t* at = static_cast<const uint8_t*>(slot);
    // Checked before the subtraction, whose negative result would become a huge unsigned offset.
    if (at < mStorage) return -1;
    const size_t offset = static_cast<size_t>(at - mStorage);
    // Only the exact start of a slot counts: with slots of 112 bytes, offset 224 is slot 2 and
    // offset 230 is none.
    if (offset % mSlotSize != 0 || offset / mSlotSize >= static_cast<size_t>(mCount)) return -1;
    return static_cast<int32_t>(offset / mSlotSize);
}

// ---- The parameter block ----

void cSfxPlayParams::ResetPlayParams() { *this = cSfxPlayParams(); }

// True means the key was used up. Effects and tracks both ask here first, so these eight keys
// reach neither their own tests nor the base class. A track's values are its own, separate from
// those of its effect.
bool cSfxPlayParams::ReadPlayParamKey(const tAudioKey& key, const cTextSpan& value) {
    if (KeyIs(key, "Volume")) mVolume = value.ToFloat();
    else if (KeyIs(key, "VolumeVariance")) mVolumeVariance = value.ToFloat();
    else if (KeyIs(key, "Pitch")) mPitch = value.ToFloat();
    else if (KeyIs(key, "PitchVariance")) mPitchVariance = value.ToFloat();
    else if (KeyIs(key, "Delay")) mDelay = value.ToFloat();
    else if (KeyIs(key, "DelayVariance")) mDelayVariance = value.ToFloat();
    else if (KeyIs(key, "LoopCount")) mLoopCount = value.ToInt();
    else if (KeyIs(key, "Loop")) mLoop = value.ToBool();
    else return false;
    return true;
}

// ---- Children ----

void cAudioProperty::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    if (KeyIs(key, "Value"))
        ReadTypedValue(value, &mValue);
    else
        cAudioObject::SetValueForKey(key, value);
}

cAudioParamDefChild::cAudioParamDefChild() : mDef{GetName(), 0xFFFFFFFFu, 0.0f, 1.0f, 0.0f, 0, 0} {}

void cAudioParamDefChild::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    if (KeyIs(key, "Variable")) {
        mVariableHash = value.ToHash();
    } else if (KeyIs(key, "Default")) {
        // The default is held in the definition and in mDefault; both are written together so that
        // they agree.
        mDefault = mDef.mDefault = value.ToFloat();
    } else if (KeyIs(key, "Units")) {
        mDef.mUnits = value.ToInt();
    } else if (KeyIs(key, "Min")) {
        mDef.mMin = value.ToFloat();
    } else if (KeyIs(key, "Max")) {
        mDef.mMax = value.ToFloat();
    } else {
        cAudioObject::SetValueForKey(key, value);
    }
}

bool cAudioParamDefChild::OnBlockEnd() {
    // The name is hashed here because the constructor runs before the block's name is given to the
    // object.
    mDef.mHash = HashName(GetName());
    return true;
}

cSurroundMatrix::cSurroundMatrix() {
    // Held in decibels until the block end: an omitted front level ends at -3 dB, the others at 0 dB.
    mLevels[0][0] = mLevels[0][1] = -3.0f;
}

void cSurroundMatrix::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    // The position in this list is the column in mLevels, so "C" goes to column 2. Text fills row
    // 0 only.
    static const char* const LEVELS[SPEAKERS] = {"L", "R", "C", "LFE", "SL", "SR"};
    if (KeyIs(key, "Disabled")) {
        mDisabled = value.ToBool();
        return;
    }
    if (KeyIs(key, "ReverbSend")) {
        mReverbSend = value.ToFloat();
        return;
    }
    for (int32_t i = 0; i < SPEAKERS; ++i) {
        if (KeyIs(key, LEVELS[i])) {
            // Still decibels at this point; OnBlockEnd converts it.
            mLevels[0][i] = value.ToFloat();
            return;
        }
    }
    cAudioObject::SetValueForKey(key, value);
}

float cSurroundMatrix::LevelToGain(float decibels) {
    // The negated comparison also catches NaN, which ends as silence like -100 and anything below.
    if (!(decibels > -100.0f)) return 0.0f;
    // 0 dB gives 1, -6 dB about 0.5. Levels above 12 dB are held at 12, a gain of about 3.98.
    return std::pow(10.0f, std::min(decibels, 12.0f) * 0.05f);
}

// Must run once per block: a second pass would take the gains for decibels, and a gain of 1 would
// become about 1.12.
bool cSurroundMatrix::OnBlockEnd() {
    for (float& level : mLevels[0]) level = LevelToGain(level);
    mReverbSend = LevelToGain(mReverbSend);
    return true;
}

float cSurroundMatrix::GetLevel(int32_t index) const {
    // An index outside the speakers answers -100 dB, the level that LevelToGain treats as silence.
    if (index < 0 || index >= SPEAKERS) return -100.0f;
    return LinearToDecibels(mLevels[0][index]);
}

float cSurroundMatrix::GetLevel(int32_t row, int32_t index) const {
    if (row < 0 || row >= ROWS || index < 0 || index >= SPEAKERS) return 0.0f;
    return LinearToDecibels(mLevels[row][index]);
}

float cSurroundMatrix::GetReverbSendDecibels() const { return LinearToDecibels(mReverbSend); }

// ---- The track ----

void* cSfxTrack::operator new(std::size_t size) noexcept { return gTrackPool.Take(size); }
// Runs after the destructor, so the track's modifiers are already gone when its slot becomes free.
void cSfxTrack::operator delete(void* slot) noexcept { gTrackPool.Give(slot); }

// Modifiers hang on their own list and are not child objects, so the track has to free them
// itself.
cSfxTrack::~cSfxTrack() { DestroyModifiers(); }

void cSfxTrack::SetSample(const char* sample) { SafeStrCopy(mSample, sample != nullptr ? sample : "", TEXT_SIZE); }
void cSfxTrack::SetBigFile(const char* bigFile) { SafeStrCopy(mBigFile, bigFile != nullptr ? bigFile : "", TEXT_SIZE); }

void cSfxTrack::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    if (ReadPlayParamKey(key, value)) return;
    if (KeyIs(key, "Sample")) {
        CopySpan(value, mSample, TEXT_SIZE);
    } else if (KeyIs(key, "BigFile")) {
        CopySpan(value, mBigFile, TEXT_SIZE);
    } else if (KeyIs(key, "IsStream")) {
        mIsStream = value.ToBool();
    } else if (KeyIs(key, "Table")) {
        // The table is parsed at once instead of at the block end. A second "Table" key in the
        // same track refills the modifier that the first one made.
        auto* table = static_cast<cSfxTrackModifierTable*>(AddModifier(SFX_MODIFIER_TABLE));
        if (table == nullptr)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Unable to allocate memory for Table Map.");
        else
            ReadSfxTableText(*table, value.GetText(), value.GetLength());
    } else {
        cAudioObject::SetValueForKey(key, value);
    }
}

// "kick.aif" becomes "kick.wav", or "kick.adw" for a stream. Names without an extension, names
// ending in a dot and names with "sfx" in any case stay as they are.
bool cSfxTrack::CompleteSampleName(char* name, int32_t size, bool stream) {
    char* dot = std::strrchr(name, '.');
    if (dot == nullptr || dot[1] == '\0') return true;
    if (strcasecmp(dot + 1, "sfx") == 0) return true;
    const char* extension = stream ? "adw" : GetPlatformSampleExtension();
    const size_t stem = static_cast<size_t>(dot + 1 - name);
    // The stem includes the dot: "kick.aif" needs 5 + 3 + 1 = 9 bytes. If that exceeds size, the
    // name is left untouched and false is returned.
    if (stem + std::strlen(extension) + 1 > static_cast<size_t>(size)) return false;
    std::strcpy(dot + 1, extension);
    return true;
}

bool cSfxTrack::OnBlockEnd() {
    // Loop and LoopCount may come in either order, so they are settled here. An explicit nonzero
    // count wins over the 255.
    if (mLoop && mLoopCount == 0) mLoopCount = 255;
    // Waits for the block end because the extension depends on IsStream, which may follow Sample
    // in the text.
    return CompleteSampleName(mSample, TEXT_SIZE, mIsStream);
}

cAudioObject* cSfxTrack::CreateChild(const tAudioKey& classKey, const tAudioKey& header) {
    // The two readers come first because they need a reference to this very track, which
    // MakeSfxChild and the base class do not have.
    const uint32_t classHash = classKey.mHash;
    if (classHash == cSfxEnvelopeReader::CLASS_HASH)
        return new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cSfxEnvelopeReader(*this);
    if (classHash == cSfxModifierMapReader::CLASS_HASH)
        return new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cSfxModifierMapReader(*this);
    if (cAudioObject* child = MakeSfxChild(classHash)) return child;
    return cAudioObject::CreateChild(classKey, header);
}

// Ownership passes to the track either way; a child of the two reader classes no longer exists
// when this returns.
void cSfxTrack::AddChild(cAudioObject* child) {
    // The envelope and map readers have filled the track's modifiers: nothing of them stays.
    if (child != nullptr &&
        (child->GetClassNameHash() == cSfxEnvelopeReader::CLASS_HASH ||
         child->GetClassNameHash() == cSfxModifierMapReader::CLASS_HASH)) {
        delete child;
        return;
    }
    cAudioObject::AddChild(child);
}

cSfxTrackModifier* cSfxTrack::FindModifier(int32_t kind) const {
    for (cSfxTrackModifier* modifier = mModifiers; modifier != nullptr; modifier = modifier->mNext)
        if (modifier->mKind == kind) return modifier;
    return nullptr;
}

cSfxTrackModifier* cSfxTrack::AddModifier(int32_t kind) {
    // A track has at most one modifier of a kind, so a repeated request gets the same object with
    // the settings it already has.
    if (cSfxTrackModifier* held = FindModifier(kind)) return held;
    cSfxTrackModifier* made = MakeSfxTrackModifier(kind);
    if (made == nullptr) return nullptr;
    if (mModifiers == nullptr) {
        mModifiers = made;
    } else {
        // The new modifier goes in directly behind the head: adding A, B, C gives the order A, C,
        // B, and the first one made stays first.
        made->mNext = mModifiers->mNext;
        mModifiers->mNext = made;
    }
    return made;
}

void cSfxTrack::DestroyModifiers() {
    while (mModifiers != nullptr) {
        // Read before the delete, since the link lies inside the modifier being freed.
        cSfxTrackModifier* next = mModifiers->mNext;
        delete mModifiers;
        mModifiers = next;
    }
}

const cAudioProperty* FindProperty(const cAudioObject* owner, uint32_t nameHash) {
    // Looks at direct children only and returns the first match. The class test is what makes the
    // downcast below valid, as a child of another class could bear the same name.
    if (owner == nullptr) return nullptr;
    for (const cAudioObject* child = owner->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (child->GetNameHash() == nameHash && child->GetClassNameHash() == cAudioProperty::CLASS_HASH)
            return static_cast<const cAudioProperty*>(child);
    return nullptr;
}

bool cSfxTrack::TriggersOnStop() const {
    // The flag is looked up among the children at each call, not cached; a track without the
    // property does not trigger on stop.
    const cAudioProperty* found = FindProperty(this, HashName("TriggerOnStop"));
    return found != nullptr && found->AsBool();
}

float cSfxTrack::GetFadeOutTime() const {
    const cAudioProperty* found = FindProperty(this, HashName("FadeOutTime"));
    if (found == nullptr) return 0.0f;
    const float seconds = found->AsFloat();
    // An infinite or NaN time from the definition counts as no fade.
    return std::isfinite(seconds) ? seconds : 0.0f;
}

// ---- Tables ----

void ReadSfxTableText(cSfxTrackModifierTable& table, const char* text, int32_t length) {
    if (text == nullptr || length <= 0) return;
    // The span need not be terminated, while the scan below looks for a NUL, hence the copy. Text
    // beyond the buffer is cut, which can shorten the last token.
    char copy[cAudioObjectLoader::VALUE_SIZE];
    const int32_t used = std::min(length, static_cast<int32_t>(sizeof(copy)) - 1);
    std::memcpy(copy, text, static_cast<size_t>(used));
    copy[used] = '\0';
    // Tokens of at most 30 characters count; longer ones are passed over.
    const char* tokens[8 + cSfxTrackModifierTable::MAX_VALUES];
    int32_t lengths[8 + cSfxTrackModifierTable::MAX_VALUES];
    int32_t count = 0;
    const char* cursor = copy;
    const int32_t capacity = static_cast<int32_t>(sizeof(tokens) / sizeof(tokens[0]));
    while (count < capacity) {
        while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n') ++cursor;
        if (*cursor == '\0') break;
        const char* start = cursor;
        while (*cursor != '\0' && *cursor != ' ' && *cursor != '\t' && *cursor != '\r' && *cursor != '\n') ++cursor;
        const int32_t tokenLength = static_cast<int32_t>(cursor - start);
        // A skipped token takes no place, so the tokens after it move up by one. The limit lets
        // each token and its terminator fit into word.
        if (tokenLength > 30) continue;
        tokens[count] = start;
        lengths[count++] = tokenLength;
    }
    auto token = [&](int32_t i, char* out) {
        std::memcpy(out, tokens[i], static_cast<size_t>(lengths[i]));
        out[lengths[i]] = '\0';
        return out;
    };
    char word[32];
    // Field order is kind, variable, input low, input high, base, offset, scale, value count,
    // values. Each step asks whether its token is there, so a short text leaves the remaining
    // settings of the table as they were.
    if (count > 0) {
        static const struct {
            const char* mName;
            int32_t mKind;
        } KINDS[] = {{"EngineInline4", 3}, {"EngineV2", 4}, {"EngineSingle", 5},
                     {"EngineV8", 6},      {"TireSkid", 7}, {"Direct", 8}};
        token(0, word);
        // The kind is compared with its case; an unknown name keeps the table's present map
        // function.
        for (const auto& kind : KINDS)
            if (std::strcmp(word, kind.mName) == 0) table.mMapFunction = kind.mKind;
    }
    if (count > 1) {
        table.mVariableSource = 0;
        table.mVariableHash = HashName(token(1, word));
    }
    // Both calls share word. That works because each atoi finishes with its token before the other
    // argument is evaluated; keeping the two returned pointers would make them equal.
    if (count > 3) table.SetTableInputRange(std::atoi(token(2, word)), std::atoi(token(3, word)));
    if (count > 4) table.mBase = std::atoi(token(4, word));
    if (count > 5) table.mOffset = std::atoi(token(5, word));
    if (count > 6) table.mScale = static_cast<float>(std::atof(token(6, word)));
    if (count > 7) {
        // The count is bounded by the values the text holds before anything is allocated.
        const int32_t wanted = std::atoi(token(7, word));
        const int32_t present = count - 8;
        // "Direct rpm 0 8000 0 0 1 5 10 20 30" has 11 tokens, so 3 values are present; the
        // declared 5 is lowered to 3, with a warning, and 10, 20, 30 are taken. A negative count
        // becomes 0.
        const int32_t values = std::clamp(wanted, 0, std::min(present, cSfxTrackModifierTable::MAX_VALUES));
        if (wanted != values)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                        "SFX Warning: Table declares %d values and holds %d; %d are taken.", wanted, present, values);
        // Must succeed before mValues is written, as it makes the room for the values.
        if (!table.SetValueCount(values)) return;
        for (int32_t i = 0; i < values; ++i) table.mValues[i] = std::atoi(token(8 + i, word));
    }
}

// ---- The sound effect's definition ----

void* cSoundEffect::operator new(std::size_t size) noexcept { return gEffectPool.Take(size); }
void cSoundEffect::operator delete(void* slot) noexcept { gEffectPool.Give(slot); }

// Everything is freed here, while the effect's own members, the track list among them, still
// exist.
cSoundEffect::~cSoundEffect() { ResetEffect(); }

const char* cSoundEffect::CurrentEntryName() { return gCurrentEntryName; }

void cSoundEffect::ResetEffect() {
    ResetPlayParams();
    SetAssetHash(-1);
    mLastRandomTrack = -1;
    mPlaybackMode = 0;
    mMixerCategory = 0;
    // Done while the tracks are still there; they are deleted only further down.
    ReleaseOwners();
    // These entries point at objects owned by the child list, so they are cleared and not deleted;
    // deleting here as well would free each track twice.
    for (cSfxTrack*& track : mTracks) track = nullptr;
    mTrackCount = 0;
    // The tracks are children too: every child goes, the tracks back to their pool.
    while (mFirstChild != nullptr) {
        cAudioObject* child = mFirstChild;
        // The list head moves on first, because the sibling link dies with the child.
        mFirstChild = child->GetNextSibling();
        delete child;
    }
}

void cSoundEffect::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    if (ReadPlayParamKey(key, value)) return;
    if (KeyIs(key, "PlaybackMode")) {
        mPlaybackMode = value.ToInt();
    } else if (KeyIs(key, "MixerCategory")) {
        // Holds the hash of the category's name until OnBlockEnd replaces it with an index; an
        // empty value means no category.
        mMixerCategory = value.IsEmpty() ? 0 : static_cast<int32_t>(value.ToHash());
    } else {
        cAudioObject::SetValueForKey(key, value);
    }
}

bool cSoundEffect::OnBlockEnd() {
    // The category's name hash becomes the channel's index.
    if (mMixerCategory != 0) {
        const cAudioMixer* mixer = cAudioMixer::Instance();
        const int32_t index = mixer != nullptr ? mixer->FindChannelByHash(static_cast<uint32_t>(mMixerCategory)) : -1;
        // An unknown name (-1), channel 0 and a missing mixer all end as 0. The mixer must
        // therefore have its channels before effects are loaded, or the category is lost.
        mMixerCategory = index > 0 ? index : 0;
    }
    // Modes 0 to 2 are accepted; a 3, for example, falls back to 0.
    if (mPlaybackMode < 0 || mPlaybackMode > 2) mPlaybackMode = 0;
    return true;
}

cAudioObject* cSoundEffect::CreateChild(const tAudioKey& classKey, const tAudioKey& header) {
    const uint32_t classHash = classKey.mHash;
    if (classHash == cSfxTrack::CLASS_HASH) {
        auto* track = new cSfxTrack;
        // An exhausted pool gives null here and not an exception, because the track's operator new
        // is noexcept.
        if (track == nullptr)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: SFX Track Pool exhausted.  Increase size (current = %d).",
                        gTrackPool.GetCount());
        return track;
    }
    if (cAudioObject* child = MakeSfxChild(classHash)) return child;
    return cAudioObject::CreateChild(classKey, header);
}

void cSoundEffect::AddChild(cAudioObject* child) {
    if (child == nullptr) return;
    if (child->GetClassNameHash() == cSfxTrack::CLASS_HASH) {
        auto* track = static_cast<cSfxTrack*>(child);
        if (mTrackCount >= SFX_MAX_TRACKS) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Maximum tracks per SFX reached (%d)", SFX_MAX_TRACKS);
            // The effect already owns the track at this point, so one over the limit has to be
            // freed here to return its slot.
            delete track;
            return;
        }
        // A big file named by the track itself wins. The default has to be filled in before the
        // next line, which hashes sample and big file together.
        if (track->mBigFile[0] == '\0') track->SetBigFile(gCurrentBigFile);
        // The sample name must already have its final extension from the track's OnBlockEnd,
        // otherwise the hash would be that of another name.
        track->mAssetHash = SfxAssetHash(track->mSample, track->mBigFile);
        // mTracks gives access by index; ownership lies with the child list joined below.
        mTracks[mTrackCount++] = track;
    }
    cAudioObject::AddChild(child);
}

bool cSoundEffect::RemoveChild(cAudioObject* child) {
    for (int32_t i = 0; i < mTrackCount; ++i) {
        if (mTracks[i] != child) continue;
        // Closes the gap and keeps the order: removing B from A, B, C leaves A, C and an empty
        // last entry. A child that is no track matches nothing and goes straight to the base
        // class.
        for (int32_t j = i; j + 1 < mTrackCount; ++j) mTracks[j] = mTracks[j + 1];
        mTracks[--mTrackCount] = nullptr;
        break;
    }
    return cAudioObject::RemoveChild(child);
}

int32_t cSoundEffect::AddTrack(int32_t assetHash, const char* sample, const char* bigFile) {
    if (mTrackCount >= SFX_MAX_TRACKS) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Maximum tracks per SFX reached (%d)", SFX_MAX_TRACKS);
        return -1;
    }
    auto* track = new cSfxTrack;
    if (track == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: SFX Track Pool exhausted.  Increase size (current = %d).",
                    gTrackPool.GetCount());
        return -1;
    }
    track->SetSample(sample);
    track->SetBigFile(bigFile);
    // The caller's hash is stored as given; unlike in AddChild, nothing is derived from the names
    // and an empty big file stays empty.
    track->mAssetHash = assetHash;
    mTracks[mTrackCount++] = track;
    // Calls the base class directly, since this class's own AddChild would enter the track in
    // mTracks a second time and replace its hash.
    cAudioObject::AddChild(track);
    // Returns the new count, not an index: the first track gives 1. Failure gives -1.
    return mTrackCount;
}

cSfxTrackModifier* cSoundEffect::AllocTrackModifierGroup(int32_t track, int32_t kind) {
    // The track number counts from 0, so the track for which AddTrack returned 1 is number 0 here.
    if (track < 0 || track >= mTrackCount || mTracks[track] == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "cSoundEffect::AllocTrackModifierGroup: Attempted to allocate track modifier on invalid track id\n");
        return nullptr;
    }
    return mTracks[track]->AddModifier(kind);
}

// ---- Loading ----

cSoundEffect* cSoundEffect::Load(const char* bigFile, const void* data, int32_t length, const char* entryName) {
    if (data == nullptr || length <= 0) return nullptr;
    auto* effect = new cSoundEffect;
    if (effect == nullptr) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: SFX Pool exhausted.  Increase size (current = %d).",
                    gEffectPool.GetCount());
        return nullptr;
    }
    const char* text = static_cast<const char*>(data);
    // Set before either reader runs, as AddChild and the error messages use them during parsing.
    gCurrentBigFile = bigFile != nullptr ? bigFile : "";
    gCurrentEntryName = entryName != nullptr ? entryName : "";
    bool loaded;
    // The length test comes first, so that memcmp does not read beyond a shorter text.
    if (length >= 9 && std::memcmp(text, "//Version", 9) == 0) {
        cAudioObjectLoader loader;
        loaded = loader.Load(text, length, effect);
        if (!loaded) AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: SFX Parser returned errors.");
    } else {
        // The legacy reader gets a bounded, NUL-terminated copy, because data is limited by length
        // alone. The copy is needed only for the parse and is freed right after it.
        char* buffer = new (MAP_AUDIO, GetAudioHeap(), 0) char[SFX_LEGACY_BUFFER_SIZE];
        loaded = buffer != nullptr;
        if (loaded) {
            int32_t used = length;
            if (used > SFX_LEGACY_BUFFER_SIZE - 1) {
                AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING,
                            "Warning: SFX contents too large for buffer.  Restricting to buffer size.\n");
                // Leaves one byte for the terminator; the text beyond it is ignored and the rest
                // is parsed normally.
                used = SFX_LEGACY_BUFFER_SIZE - 1;
            }
            std::memcpy(buffer, text, static_cast<size_t>(used));
            buffer[used] = '\0';
            cSfxLegacyLineReader reader(*effect, gCurrentBigFile);
            // Parse reports success as 0.
            loaded = reader.Parse(buffer) == 0;
            delete[] buffer;
            if (!loaded) AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Error: SFX Parser returned errors.");
        }
    }
    gCurrentBigFile = "";
    gCurrentEntryName = "";
    if (!loaded) {
        // The destructor also frees the tracks and other children added before the error, so a
        // failed load does not use up pool slots.
        delete effect;
        return nullptr;
    }
    return effect;
}

int32_t cSoundEffect::Create(const tAudioAssetSource& source, cAudioAsset** asset) {
    // Without a place for the result nothing is loaded. Otherwise *asset is written in every case,
    // with null after a failure.
    if (asset == nullptr) return AudioResult::ERROR_BAD_PARAMETERS;
    *asset = Load(source.mArchiveName, source.mData, static_cast<int32_t>(source.mDataSize), source.mName);
    return *asset != nullptr ? AudioResult::SUCCESS : AudioResult::ERROR_BAD_DATA;
}

// The slot goes back to the effect pool, so the pointer must not be used afterwards.
void cSoundEffect::Release() { delete this; }

bool cSoundEffect::CreatePools(int32_t effects, int32_t tracks, int32_t envelopes, int32_t heap) {
    // Each Create stands before "&& made", so a failure of one pool does not keep the next from
    // being tried. A pool that already exists is left alone, which means a second call with a
    // larger count does not enlarge it.
    bool made = true;
    if (effects > 0 && !gEffectPool.Exists()) made = gEffectPool.Create(effects, sizeof(cSoundEffect), heap) && made;
    if (tracks > 0 && !gTrackPool.Exists()) made = gTrackPool.Create(tracks, sizeof(cSfxTrack), heap) && made;
    if (envelopes > 0 && GetSfxEnvelopePoolCount() == 0) made = CreateSfxEnvelopePool(envelopes, heap) && made;
    return made;
}

// Effects must be released first: one still alive would be left pointing into freed storage.
void cSoundEffect::DestroyPools() {
    gEffectPool.Destroy();
    gTrackPool.Destroy();
    DestroySfxEnvelopePool();
}

void cSoundEffect::GetPoolFigures(int32_t pool, int32_t* used, int32_t* capacity, int32_t* highWater) {
    int32_t u = 0, c = 0, h = 0;
    // 0 selects the effects, 1 the tracks and any other number the envelopes. Each output pointer
    // may be null if its figure is not wanted.
    if (pool == 0) {
        u = gEffectPool.GetLiveCount();
        c = gEffectPool.GetCount();
        h = gEffectPool.GetHighWaterMark();
    } else if (pool == 1) {
        u = gTrackPool.GetLiveCount();
        c = gTrackPool.GetCount();
        h = gTrackPool.GetHighWaterMark();
    } else {
        u = GetSfxEnvelopePoolLive();
        c = GetSfxEnvelopePoolCount();
        h = GetSfxEnvelopePoolHighWater();
    }
    if (used != nullptr) *used = u;
    if (capacity != nullptr) *capacity = c;
    if (highWater != nullptr) *highWater = h;
}
