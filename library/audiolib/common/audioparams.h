// Named parameters of sound behaviour: the built-in definitions, the bounded parameter store with its
// change notification, and the one global parameter reader every behaviour object reads through.
#pragma once

#include <cstdint>
#include <memory>

#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audiotypedvalue.h"

// The built-in definition of a parameter name: most built-in names give their own, "FilterScaler"
// the "NormalScaler" one, "SourceFilterRatio" the "ReverbRatio" one, every other name "Generic".
const cAudioParamDef& BuiltInParamDef(uint32_t nameHash);

// A bounded pool of parameter values ("MaxParams", 16 by default) made at the end of its block, one
// parameter for each definition child in list order; later names take the slots left. Values are kept
// inside their definition's range, and the store's watchers hear of every real change.
class cAudioParamStore : public cAudioObject {
public:
    AUDIO_OBJECT_CLASS(cAudioParamStore, cAudioObject)
    static constexpr int32_t DEFAULT_CAPACITY = 16;
    static constexpr int32_t MAX_CAPACITY = 4096;

    struct tParam {
        uint32_t mNameHash = 0xFFFFFFFFu;
        const cAudioParamDef* mDef = nullptr;  // none: "Generic"
        cAudioParamStore* mOwner = nullptr;
        float mCurrent = 0.0f;
        float mInitial = 0.0f;
        bool mUsed = false;
        bool mRefusedValue = false;  // a value that is not a number was refused (logged once)
    };

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    bool OnBlockEnd() override;

    // The parameter of that name, or a new one with the "UnboundedGeneric" range; none when the pool
    // is full (logged).
    tParam* Add(uint32_t nameHash);
    // The current value; 0 for an unknown name (logged). Inline, as the lookup: curves, conditions and
    // the global reader read parameters many times a frame.
    float Get(uint32_t nameHash) const {
        const tParam* param = FindParam(nameHash);
        return param != nullptr ? param->mCurrent : MissingValue(nameHash);
    }
    // Adds the parameter when missing, clamps the value into its range and stores it when it changed,
    // notifying the watchers.
    void Set(uint32_t nameHash, float value);
    bool Find(uint32_t nameHash, float* value) const;
    // The definition of the store's parameter ("Generic" when it has none); none for an unknown name.
    const cAudioParamDef* FindDef(uint32_t nameHash) const;
    // Back to the definition's default; the name hash becomes -1.
    void Reset(tParam* param);
    void Remove(uint32_t nameHash);
    // Clamps and stores a value when it changed; a value that is not finite is refused and the stored
    // one kept, so no NaN reaches a request.
    void SetClamped(tParam* param, float value, bool notify);

    float GetParamValue(uint32_t paramHash) const override { return Get(paramHash); }
    void SetParamValue(uint32_t paramHash, float value) override { Set(paramHash, value); }

    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetCount() const { return mCount; }

private:
    static constexpr uint32_t RESET_HASH = 0xFFFFFFFFu;

    bool MakePool();
    // A free slot under the name, appended to the index; none when the pool is full (logged).
    tParam* TakeSlot(uint32_t nameHash);
    tParam* FindParam(uint32_t nameHash) const {
        if (nameHash == RESET_HASH || mByName == nullptr) return FindInIndex(nameHash);
        for (uint32_t at = HomeOf(nameHash);; at = (at + 1) & mByNameMask) {
            tParam* param = mByName[at];
            if (param == nullptr || param->mNameHash == nameHash) return param;
        }
    }
    // The first parameter of the name in index order (the one answer for the reset name, -1).
    tParam* FindInIndex(uint32_t nameHash) const;
    float MissingValue(uint32_t nameHash) const;
    // Where the index holds the parameter; -1 when it does not.
    int32_t IndexOf(const tParam* param) const;
    // The name table's first probe for a hash.
    uint32_t HomeOf(uint32_t nameHash) const { return (nameHash * 0x9E3779B1u) >> mByNameShift; }
    void EnterName(tParam* param);
    void DropName(const tParam* param);

    int32_t mCapacity = DEFAULT_CAPACITY;
    std::unique_ptr<tParam[]> mSlots;
    std::unique_ptr<tParam*[]> mIndex;
    // The parameters in use by name hash: open addressing over twice the capacity, so a lookup costs a
    // probe or two however full the store is. The index keeps its order (removal moves the last entry
    // into the gap); a reset parameter's name (-1) stays out of the table, so the index answers it.
    std::unique_ptr<tParam*[]> mByName;
    uint32_t mByNameMask = 0;
    uint32_t mByNameShift = 32;
    int32_t mCount = 0;
    int32_t mUsed = 0;
    int32_t mNextSearch = 0;
    int32_t mHighWater = 0;
};

// A source that may answer a global parameter before the store does.
class cAudioParamOverrideProvider {
public:
    virtual ~cAudioParamOverrideProvider() = default;
    virtual bool FindGlobalParam(uint32_t nameHash, float* value) const = 0;
};

// The one global parameter reader: the override provider, the current message (read off the audio
// thread only), the global store and a table of typed values sorted by hash, asked in that order.
class cAudioGlobalParams {
public:
    static constexpr int32_t ERROR_DATA_NOT_FOUND = -7;
    static constexpr int32_t MAX_TABLE = 64;

    // The reader becomes the global one until it is destroyed.
    explicit cAudioGlobalParams(cAudioParamStore* store = nullptr);
    ~cAudioGlobalParams();
    cAudioGlobalParams(const cAudioGlobalParams&) = delete;
    cAudioGlobalParams& operator=(const cAudioGlobalParams&) = delete;

    static cAudioGlobalParams* Instance();

    cAudioParamStore* GetStore() const { return mStore; }
    void SetStore(cAudioParamStore* store) { mStore = store; }
    void SetOverrideProvider(const cAudioParamOverrideProvider* provider) { mOverride = provider; }
    void SetCurrentMessage(const cAudioMessage* message) { mCurrentMessage = message; }
    // A typed value the table answers for the name (the value is read when asked); false when the
    // table is full or the name is in it already.
    bool AddSource(uint32_t nameHash, const cAudioTypedValue* source);

    // 0 and the value, or -7 when no source has the name.
    int32_t Lookup(uint32_t nameHash, float* value) const;

private:
    struct tEntry {
        uint32_t mHash;
        const cAudioTypedValue* mSource;
    };
    const cAudioParamOverrideProvider* mOverride = nullptr;
    const cAudioMessage* mCurrentMessage = nullptr;
    cAudioParamStore* mStore = nullptr;
    tEntry mTable[MAX_TABLE] = {};
    int32_t mTableCount = 0;
};

// 0 and the value of a global parameter; -7 without a reader or when no source has the name.
int32_t GetGlobalParam(uint32_t nameHash, float* value);
