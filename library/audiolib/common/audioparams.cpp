// Built-in parameter definitions, the parameter store and the global parameter reader.
#include "library/audiolib/common/audioparams.h"

#include <cmath>
#include <new>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/systemlib/common/hash.h"

namespace {

// One literal gives both the name and its hash, so the two cannot disagree.
#define AUDIO_BUILT_IN(name, units, minimum, maximum, initial, flags) \
    { name, HashName(name), minimum, maximum, initial, units, flags }
// Row order matters: the constants below are indexes into this table, so inserting or moving a row
// means changing them too.
const cAudioParamDef BUILT_IN_DEFS[] = {
    AUDIO_BUILT_IN("Generic", 0, 0.0f, 1.0f, 0.0f, 2u),
    AUDIO_BUILT_IN("Volume", 3, -100.0f, 12.0f, 0.0f, 2u),
    AUDIO_BUILT_IN("Pitch", 4, -4.0f, 2.0f, 0.0f, 2u),
    AUDIO_BUILT_IN("Priority", 1, 0.0f, 10.0f, 5.0f, 8u),
    AUDIO_BUILT_IN("Instances", 1, 0.0f, 256.0f, 16.0f, 8u),
    AUDIO_BUILT_IN("UnboundedGeneric", 0, -1e20f, 1e20f, 0.0f, 2u),
    AUDIO_BUILT_IN("EffectiveRadius", 0, 0.0f, 10000.0f, 30.0f, 8u),
    AUDIO_BUILT_IN("ChannelRadius", 0, 0.0f, 1.0f, 0.0f, 8u),
    AUDIO_BUILT_IN("InnerRadius", 0, 0.0f, 10000.0f, 0.0f, 8u),
    AUDIO_BUILT_IN("ReverbRatio", 0, 0.0f, 10.0f, 0.0f, 8u),
    AUDIO_BUILT_IN("NormalScaler", 0, 0.0f, 10.0f, 1.0f, 8u),
    AUDIO_BUILT_IN("2DPanLR", 0, -1.0f, 1.0f, 0.0f, 2u),
    AUDIO_BUILT_IN("2DPanFB", 0, -1.0f, 1.0f, 0.0f, 2u),
    AUDIO_BUILT_IN("2DPanCenterPercent", 0, 0.0f, 1.0f, 0.0f, 2u),
    AUDIO_BUILT_IN("2DPanLFELevel", 0, 0.0f, 1.0f, 0.0f, 2u),
    AUDIO_BUILT_IN("2DPanBlend", 0, 0.0f, 1.0f, 0.0f, 2u),
    AUDIO_BUILT_IN("ActiveVoiceCount", 1, 0.0f, 128.0f, 0.0f, 8u),
};
#undef AUDIO_BUILT_IN
constexpr int32_t GENERIC = 0;
constexpr int32_t UNBOUNDED = 5;
constexpr int32_t NORMAL_SCALER = 10;
constexpr int32_t REVERB_RATIO = 9;
// Doubles as the end of the search in BuiltInParamDef, so a row appended after it would not be
// found by name.
constexpr int32_t ACTIVE_VOICE_COUNT = 16;

cAudioGlobalParams* gGlobalParams = nullptr;

// A slot without a definition is treated as "Generic", range 0 to 1.
const cAudioParamDef& DefOf(const cAudioParamStore::tParam& param) {
    return param.mDef != nullptr ? *param.mDef : BUILT_IN_DEFS[GENERIC];
}

// A NaN fails both comparisons and would pass through unchanged; SetClamped refuses such values
// before calling this.
float ClampInto(const cAudioParamDef& def, float value) {
    return value < def.mMin ? def.mMin : (value > def.mMax ? def.mMax : value);
}

bool KeyIsMaxParams(const tAudioKey& key) {
    static const uint32_t MAX_PARAMS = HashNameNoCase("MaxParams");
    return key.mNoCaseHash == MAX_PARAMS;
}

}  // namespace

const cAudioParamDef& BuiltInParamDef(uint32_t nameHash) {
    static const uint32_t FILTER_SCALER = HashName("FilterScaler");
    static const uint32_t SOURCE_FILTER_RATIO = HashName("SourceFilterRatio");
    // The two aliases borrow a whole row, so the definition returned for "FilterScaler" carries
    // the name "NormalScaler".
    if (nameHash == FILTER_SCALER) return BUILT_IN_DEFS[NORMAL_SCALER];
    if (nameHash == SOURCE_FILTER_RATIO) return BUILT_IN_DEFS[REVERB_RATIO];
    // "Generic" and "NormalScaler" answer for other names only; "ActiveVoiceCount" for none.
    for (int32_t i = 1; i < ACTIVE_VOICE_COUNT; ++i)
        if (i != NORMAL_SCALER && BUILT_IN_DEFS[i].mHash == nameHash) return BUILT_IN_DEFS[i];
    // An unknown name gets a usable definition rather than an error, so a caller cannot tell from
    // the result that the name was unknown.
    return BUILT_IN_DEFS[GENERIC];
}

// ---- The store ----

void cAudioParamStore::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    if (!KeyIsMaxParams(key)) {
        cAudioObject::SetValueForKey(key, value);
        return;
    }
    // The capacity sizes the pool: a text's count outside 0..4096 is refused and the default kept.
    const int32_t capacity = value.ToInt();
    if (capacity < 0 || capacity > MAX_CAPACITY) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: MaxParams %d refused (0 to %d); %d kept", capacity,
                    MAX_CAPACITY, mCapacity);
        return;
    }
    // Once the slots exist the capacity is fixed, because all three arrays were sized from it and
    // the indexes hold pointers into the slots.
    if (mSlots == nullptr) mCapacity = capacity;
}

// Builds the slots, the dense index and the name table once; later calls return at once. The name
// table is a power of two at least twice the slot count: capacity 100 gives 256 cells, 8 bits,
// mask 255 and shift 24. Capacity 0 still allocates one slot, but TakeSlot refuses to use it.
bool cAudioParamStore::MakePool() {
    if (mSlots != nullptr) return true;
    const size_t size = static_cast<size_t>(mCapacity > 0 ? mCapacity : 1);
    uint32_t bits = 1;
    while ((size_t{1} << bits) < 2 * size) ++bits;
    mSlots.reset(new (std::nothrow) tParam[size]);
    mIndex.reset(new (std::nothrow) tParam*[size]());
    // The trailing parentheses zero the cells; probing depends on null marking an empty one.
    mByName.reset(new (std::nothrow) tParam*[size_t{1} << bits]());
    // All or nothing: a non-null mSlots is what marks the pool as made, so a partial allocation
    // must not leave it set.
    if (mSlots == nullptr || mIndex == nullptr || mByName == nullptr) {
        mSlots.reset();
        mIndex.reset();
        mByName.reset();
        return false;
    }
    mByNameMask = (1u << bits) - 1u;
    mByNameShift = 32 - bits;
    return true;
}

// Linear probing from the name's home cell. The loop ends because a used slot has at most one
// entry and at least half the cells therefore stay empty. Reset parameters share one hash and are
// left out.
void cAudioParamStore::EnterName(tParam* param) {
    if (param->mNameHash == RESET_HASH) return;
    uint32_t at = HomeOf(param->mNameHash);
    while (mByName[at] != nullptr) at = (at + 1) & mByNameMask;
    mByName[at] = param;
}

void cAudioParamStore::DropName(const tParam* param) {
    if (param->mNameHash == RESET_HASH || mByName == nullptr) return;
    uint32_t hole = HomeOf(param->mNameHash);
    // Matches the pointer, not the hash; an empty cell first means the parameter was never
    // entered.
    while (mByName[hole] != param) {
        if (mByName[hole] == nullptr) return;
        hole = (hole + 1) & mByNameMask;
    }
    // Close the gap: a later entry of the same run moves back into it unless its home lies
    // (cyclically) after the gap, so every entry stays reachable from its home without a marker.
    for (uint32_t at = (hole + 1) & mByNameMask; mByName[at] != nullptr; at = (at + 1) & mByNameMask) {
        const uint32_t home = HomeOf(mByName[at]->mNameHash);
        // Example with 8 cells, gap at 6 and entry at 1: the run wraps, so homes 7, 0 and 1 lie
        // after the gap and the entry stays, while home 5 lies before it and the entry moves to 6.
        const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (stays) continue;
        mByName[hole] = mByName[at];
        // The moved entry leaves a new gap behind, and the scan goes on to fill that one.
        hole = at;
    }
    mByName[hole] = nullptr;
}

// Claims a free slot and enters it in both indexes. It does not look for an existing parameter of
// that name, so callers check with FindParam first.
cAudioParamStore::tParam* cAudioParamStore::TakeSlot(uint32_t nameHash) {
    if (!MakePool() || mUsed >= mCapacity) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: Out of storage space! (%d param limit reached)",
                    mCapacity);
        return nullptr;
    }
    // From the slot after the one taken last, wrapping round.
    for (int32_t step = 0; step < mCapacity; ++step) {
        // With 4 slots and a search start of 3 the order is 3, 0, 1, 2.
        const int32_t at = (mNextSearch + step) % mCapacity;
        if (mSlots[at].mUsed) continue;
        mNextSearch = (at + 1) % mCapacity;
        tParam* param = &mSlots[at];
        *param = tParam();
        // Name, flag and owner are set after the whole slot is overwritten, which would otherwise
        // wipe them.
        param->mNameHash = nameHash;
        param->mUsed = true;
        param->mOwner = this;
        ++mUsed;
        // Remove lowers mUsed but not this, so it keeps the peak.
        if (mUsed > mHighWater) mHighWater = mUsed;
        mIndex[mCount++] = param;
        // Must follow the name assignment, since the cell is derived from param->mNameHash.
        EnterName(param);
        return param;
    }
    return nullptr;
}

bool cAudioParamStore::OnBlockEnd() {
    // Made only now so that a "MaxParams" key inside the block can still set the size.
    MakePool();
    for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (child->GetClassNameHash() != cAudioParamDefChild::CLASS_HASH) continue;
        const auto* definition = static_cast<const cAudioParamDefChild*>(child);
        // The first child of a given name wins; later duplicates are skipped.
        if (FindParam(child->GetNameHash()) != nullptr) continue;
        tParam* param = TakeSlot(child->GetNameHash());
        if (param == nullptr) break;  // logged once: the remaining children find no slot either
        // The slot points at the child's definition, so the child must outlive the parameter.
        param->mDef = &definition->GetDef();
        param->mCurrent = param->mInitial = definition->GetDef().mDefault;
    }
    return true;
}

// A linear scan that also reaches reset parameters, which the name table no longer holds.
cAudioParamStore::tParam* cAudioParamStore::FindInIndex(uint32_t nameHash) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mIndex[i]->mNameHash == nameHash) return mIndex[i];
    return nullptr;
}

// Compares pointers because several reset parameters can share the same hash.
int32_t cAudioParamStore::IndexOf(const tParam* param) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mIndex[i] == param) return i;
    return -1;
}

cAudioParamStore::tParam* cAudioParamStore::Add(uint32_t nameHash) {
    if (tParam* existing = FindParam(nameHash)) return existing;
    tParam* param = TakeSlot(nameHash);
    if (param == nullptr) return nullptr;
    // A parameter added by name gets the range -1e20 to 1e20 whatever it is called: a "Volume"
    // added here is not limited to -100 to 12.
    param->mDef = &BUILT_IN_DEFS[UNBOUNDED];
    param->mCurrent = param->mInitial = param->mDef->mDefault;
    return param;
}

float cAudioParamStore::MissingValue(uint32_t nameHash) const {
    // The hash is printed as a signed number, so 0xFFFFFFFF shows as -1.
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Attempted to get non-existent parameter (%d)",
                static_cast<int32_t>(nameHash));
    return 0.0f;
}

// Creates the parameter when it is missing, so the warning appears only when no slot could be
// taken.
void cAudioParamStore::Set(uint32_t nameHash, float value) {
    tParam* param = Add(nameHash);
    if (param == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Attempted to set non-existent parameter (%d)",
                    static_cast<int32_t>(nameHash));
        return;
    }
    SetClamped(param, value, true);
}

bool cAudioParamStore::Find(uint32_t nameHash, float* value) const {
    const tParam* param = FindParam(nameHash);
    if (param == nullptr) return false;
    // A null pointer turns the call into an existence test; on failure the output is left
    // untouched.
    if (value != nullptr) *value = param->mCurrent;
    return true;
}

const cAudioParamDef* cAudioParamStore::FindDef(uint32_t nameHash) const {
    const tParam* param = FindParam(nameHash);
    return param != nullptr ? &DefOf(*param) : nullptr;
}

void cAudioParamStore::SetClamped(tParam* param, float value, bool notify) {
    if (param == nullptr) return;
    if (!std::isfinite(value)) {
        // Warns once per parameter; a later good value does not clear the flag.
        if (!param->mRefusedValue)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                        "Warning: parameter (%d) refused a value that is not a finite number",
                        static_cast<int32_t>(param->mNameHash));
        param->mRefusedValue = true;
        return;
    }
    const cAudioParamDef& def = DefOf(*param);
    const float clamped = ClampInto(def, value);
    // Compared after clamping: with a range up to 12 and a current value of 12, setting 20 changes
    // nothing and notifies nobody.
    if (clamped == param->mCurrent) return;
    param->mCurrent = clamped;
    // The value is stored first, so a watcher that reads it back sees the new one.
    if (notify && param->mOwner != nullptr) param->mOwner->NotifyWatchers(param->mNameHash, def.mName, clamped);
}

// Takes the name away and restores the default, but the slot stays used and in mIndex; Remove is
// what frees it.
void cAudioParamStore::Reset(tParam* param) {
    if (param == nullptr) return;
    const uint32_t nameHash = param->mNameHash;
    // Must come before the hash is overwritten, since the entry is found through the old name.
    DropName(param);
    param->mNameHash = RESET_HASH;
    const cAudioParamDef& def = DefOf(*param);
    // A definition's default may lie outside its own range, so it is clamped as well.
    const float value = ClampInto(def, def.mDefault);
    if (value == param->mCurrent) return;
    param->mCurrent = value;
    if (param->mOwner != nullptr) param->mOwner->NotifyWatchers(nameHash, def.mName, value);
}

void cAudioParamStore::Remove(uint32_t nameHash) {
    tParam* param = FindParam(nameHash);
    const int32_t i = param != nullptr ? IndexOf(param) : -1;
    if (i >= 0) {
        Reset(param);
        --mCount;
        // The last entry fills the gap, so order is not kept: removing B from A, B, C, D leaves A,
        // D, C.
        mIndex[i] = mIndex[mCount];
        mIndex[mCount] = nullptr;
        // TakeSlot may now give the slot to another name, so a pointer to it must not be kept past
        // this point.
        param->mUsed = false;
        --mUsed;
        return;
    }
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Attempted to remove non-existent parameter (%d)",
                static_cast<int32_t>(nameHash));
}

// ---- The global reader ----

cAudioGlobalParams::cAudioGlobalParams(cAudioParamStore* store) : mStore(store) { gGlobalParams = this; }

cAudioGlobalParams::~cAudioGlobalParams() {
    // A reader made later has already replaced this one and must stay registered.
    if (gGlobalParams == this) gGlobalParams = nullptr;
}

cAudioGlobalParams* cAudioGlobalParams::Instance() { return gGlobalParams; }

// Inserts in hash order, which the binary search in Lookup relies on. Null sources, duplicate
// names and a full table are refused. Only the pointer is kept, so the source must outlive its
// entry.
bool cAudioGlobalParams::AddSource(uint32_t nameHash, const cAudioTypedValue* source) {
    if (source == nullptr || mTableCount >= MAX_TABLE) return false;
    int32_t at = 0;
    while (at < mTableCount && mTable[at].mHash < nameHash) ++at;
    if (at < mTableCount && mTable[at].mHash == nameHash) return false;
    // Shifts from the end so that no entry is overwritten before it is copied.
    for (int32_t i = mTableCount; i > at; --i) mTable[i] = mTable[i - 1];
    mTable[at] = {nameHash, source};
    ++mTableCount;
    return true;
}

// The first source that has the name wins: the override, the current message, the store, then the
// table. On failure the output is not written.
int32_t cAudioGlobalParams::Lookup(uint32_t nameHash, float* value) const {
    float found = 0.0f;
    bool has = mOverride != nullptr && mOverride->FindGlobalParam(nameHash, &found);
    // The message is skipped on the audio thread.
    if (!has && mCurrentMessage != nullptr && !IsAudioThread()) {
        cAudioVariant field;
        if (mCurrentMessage->FindVariant(nameHash, field)) {
            switch (field.GetType()) {
                case AUDIO_TYPE_BOOL: found = field.AsBool() ? 1.0f : 0.0f; has = true; break;
                case AUDIO_TYPE_FLOAT: found = field.AsFloat(); has = true; break;
                case AUDIO_TYPE_INT: found = static_cast<float>(field.AsInt()); has = true; break;
                // A float holds whole numbers exactly only up to 16777216, so a larger hash or
                // integer may be rounded.
                case AUDIO_TYPE_HASH: found = static_cast<float>(field.AsHash()); has = true; break;
                // A field of another type does not count as found, and the search goes on to the
                // store.
                default: break;
            }
        }
    }
    if (!has && mStore != nullptr) has = mStore->Find(nameHash, &found);
    if (!has) {
        int32_t low = 0;
        int32_t high = mTableCount - 1;
        while (low <= high) {
            const int32_t middle = (low + high) / 2;
            if (mTable[middle].mHash == nameHash) {
                const cAudioTypedValue& source = *mTable[middle].mSource;
                switch (source.GetKind()) {
                    case eAudioValueKind::BOOLEAN: found = source.GetBool() ? 1.0f : 0.0f; break;
                    case eAudioValueKind::INTEGER: found = static_cast<float>(source.GetInt()); break;
                    case eAudioValueKind::FLOAT: found = source.GetFloat(); break;
                    // Unlike a message field, a table entry of another kind counts as found, with
                    // value 0.
                    default: found = 0.0f; break;
                }
                has = true;
                break;
            }
            if (mTable[middle].mHash < nameHash)
                low = middle + 1;
            else
                high = middle - 1;
        }
    }
    if (!has) return ERROR_DATA_NOT_FOUND;
    if (value != nullptr) *value = found;
    return 0;
}

int32_t GetGlobalParam(uint32_t nameHash, float* value) {
    const cAudioGlobalParams* reader = cAudioGlobalParams::Instance();
    // No reader gives the same error as a missing name, so callers have one failure to handle.
    return reader != nullptr ? reader->Lookup(nameHash, value) : cAudioGlobalParams::ERROR_DATA_NOT_FOUND;
}
