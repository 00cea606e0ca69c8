// The audio message: every request, command, reply and notification of the audio engine. A message is
// a kind and a reference-counted list of typed fields keyed by name hash; copies share the list, and a
// shared list is never written: a writer first makes the list its own (copy-on-write). Lists, fields
// and strings come from three fixed pools made once at engine start-up, so messages never take heap.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/audiolib/common/audiopool.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"

class cAudioEvent;
class cAudioMessage;
class cAudioMessageSerialiser;
class cAudioPlayParams;

// One distinct field set, shared by every message copy that refers to it.
class cAudioFieldList {
public:
    // The reference count changes only by interlocked operations; the reply target and flag only under
    // the reply lock.
    std::atomic<int32_t> mRefCount{0};
    cAudioField* mFirst = nullptr;
    cAudioField* mLast = nullptr;
    cAudioMessage* mReplyTarget = nullptr;
    uint8_t mReplied = 0;
    int32_t mRequestId = -1;

    // A new field with the key linked at the end, its value still to be stored; none when the field
    // pool is empty (with the wait flag after 33 attempts, 1 ms apart).
    cAudioField* AddField(uint32_t key, bool wait);
    // The index-th field of the key whose type is the letter (any type for AUDIO_TYPE_ANY).
    cAudioField* FindField(uint32_t key, uint32_t type, int32_t index) const;
    // Gives every field and the list itself back to their pools.
    void Free();
};
using tAudioFieldListPool = cAudioPool<cAudioFieldList>;

// Makes the three messaging pools once from the heap; the bytes of their record storage, or 0 when
// they exist already or cannot be made. Logs "Total memory used by messaging system = %d bytes.".
int32_t CreateMessagePools(int32_t heap, int32_t listCount, int32_t fieldCount, int32_t stringCount);
void DestroyMessagePools();
tAudioFieldListPool* GetFieldListPool();
tAudioFieldPool* GetFieldPool();
tAudioStringPool* GetMessageStringPoolRecords();  // the pool CreateMessagePools made, or none

// The one lock of every list's reply target and reply flag.
cMutex& GetReplyMutex();

// A message's reference to its list, valid only while the pools it came from exist: the pools' making
// and destruction move the generation on, and a reference of another generation reads as none and is
// dropped without being touched (a message kept past the pools, say in a static, never frees into
// storage that is gone).
class tAudioFieldListRef {
public:
    static inline std::atomic<uint32_t> sGeneration{1};

    tAudioFieldListRef() = default;
    tAudioFieldListRef& operator=(cAudioFieldList* list) {
        mList = list;
        mGeneration = sGeneration.load(std::memory_order_relaxed);
        return *this;
    }
    operator cAudioFieldList*() const {
        return mList != nullptr && mGeneration == sGeneration.load(std::memory_order_relaxed) ? mList : nullptr;
    }
    cAudioFieldList* operator->() const { return *this; }

private:
    cAudioFieldList* mList = nullptr;
    uint32_t mGeneration = 0;
};

class cAudioMessage {
public:
    explicit cAudioMessage(uint32_t kind = 0) : mKind(kind) {}
    cAudioMessage(const cAudioMessage& other);
    cAudioMessage& operator=(const cAudioMessage& other);
    virtual ~cAudioMessage() { ReleaseFields(); }

    // The message in the text form, through a writer; and fields read from a reader's text, appended.
    virtual void Describe(cAudioMessageSerialiser& writer) const;
    virtual void Serialise(cAudioMessageSerialiser& reader);
    // How logs name the message: "#" and the kind, in one shared buffer valid until the next call; an
    // event with a stored name gives that name.
    virtual const char* GetDisplayName() const;

    uint32_t GetKind() const { return mKind; }
    void SetKind(uint32_t kind) { mKind = kind; }
    cAudioFieldList* GetFieldList() const { return mFields; }
    bool HasFields() const { return mFields != nullptr && mFields->mFirst != nullptr; }

    // Drops the list reference; the kind becomes 0.
    void ReleaseFields();
    // The copy-on-write step every writer runs first: true when the message then has a list of its own.
    bool MakeUnique();
    int32_t GetReqID() const { return mFields != nullptr ? mFields->mRequestId : -1; }
    void SetReqID(int32_t id) {
        if (mFields != nullptr) mFields->mRequestId = id;
    }
    // Appends a copy of every field of the other message.
    void CopyFields(const cAudioMessage& other);

    // Writers append a field (never replace one); the last argument waits for the field pool.
    void SetInt(const char* name, int32_t value, bool wait = false);
    void SetFloat(const char* name, float value, bool wait = false);
    void SetBool(const char* name, bool value, bool wait = false);
    void SetHash(const char* name, uint32_t value, bool wait = false);
    void SetString(const char* name, const char* text, bool wait = false);
    void SetObject(const char* name, void* pointer, bool wait = false);
    void SetCoord3(const char* name, const COORD3& value, bool wait = false);
    void SetVariant(const char* name, const cAudioVariant& value, bool wait = false);
    void SetInt(uint32_t key, int32_t value, bool wait = false);
    void SetFloat(uint32_t key, float value, bool wait = false);
    void SetBool(uint32_t key, bool value, bool wait = false);
    void SetHash(uint32_t key, uint32_t value, bool wait = false);
    void SetString(uint32_t key, const char* text, bool wait = false);
    void SetObject(uint32_t key, void* pointer, bool wait = false);
    void SetCoord3(uint32_t key, const COORD3& value, bool wait = false);
    void SetVariant(uint32_t key, const cAudioVariant& value, bool wait = false);

    // Readers see only fields of exactly their type; the index counts those.
    int32_t GetInt(const char* name, int32_t defaultValue, int32_t index = 0) const;
    int32_t GetInt(uint32_t key, int32_t defaultValue, int32_t index = 0) const;
    float GetFloat(const char* name, float defaultValue, int32_t index = 0) const;
    float GetFloat(uint32_t key, float defaultValue, int32_t index = 0) const;
    bool GetBool(const char* name, bool defaultValue) const;
    bool GetBool(uint32_t key, bool defaultValue) const;
    uint32_t GetHash(const char* name, uint32_t defaultValue, int32_t index = 0) const;
    uint32_t GetHash(uint32_t key, uint32_t defaultValue, int32_t index = 0) const;
    COORD3 GetCoord3(uint32_t key, const COORD3& defaultValue, int32_t index = 0) const;
    COORD3 GetCoord3(const char* name, const COORD3& defaultValue, int32_t index = 0) const;
    // "MixerCategory": the mixer's channel index of the name (-1, warned, for an unknown one); nothing
    // without a mixer.
    void SetMixerCategoryByName(const char* name);

    // Named writers of the well-known play fields; each appends its field(s).
    void SetPriority(int32_t priority);
    void SetGaspDecisionID(int32_t id);
    void SetFormatHint(int32_t hint);
    void SetLooping(bool looping);  // "LoopCount" 255; nothing for false
    void SetLoopCount(int32_t count);
    void SetHiFreqUpdate();
    void SetMixerCategory(int32_t category);
    void SetIsSFX(bool isSfx);
    void SetExpireTime(float seconds);
    void SetStartTime(float seconds);
    void SetCompletionDelay(float seconds);
    void SetFadeOutTime(float seconds);
    void SetVolume(float volume);
    void SetPitch(float pitch);
    void SetBankId(int32_t bank);
    void SetSurroundFlags(int32_t flags);
    void SetSubMixPostfix(const char* postfix);  // nothing for no text
    void SetPlayParametersDisabled(int32_t mask);
    void SetPaused();
    // "AssetName"; with an archive also "BigFileName" and the store's "AssetHash" of the two (none
    // while there is no store).
    void SetAsset(const char* assetName, const char* archiveName);
    void SetAssetHash(uint32_t hash);
    void SetPosition(const COORD3& position);
    void SetVelocity(const COORD3& velocity);
    void SetOrientation(const COORD3& front, const COORD3& top);
    void SetOutputScaler(float scale);
    // "LocalVariableName" and "LocalVariableValue" (and "LocalVariableRampTime" for the float form).
    void SetLocalVariable(const char* name, int32_t value);
    void SetLocalVariable(uint32_t nameHash, int32_t value);
    void SetLocalVariable(const char* name, float value, float rampTime);
    void SetLocalVariable(uint32_t nameHash, float value, float rampTime);
    // Every float field of the other message a float local variable (no ramp), every integer one an
    // integer local variable, in field order.
    void ApplyLocalVariables(const cAudioMessage& other);
    void SetFloatField(const char* name, float value) { SetFloat(name, value); }
    void SetIntField(const char* name, int32_t value) { SetInt(name, value); }
    // Every play parameter of the block.
    void SetPlayParams(const cAudioPlayParams& block);
    // Every field of the other event, then what changed in its play parameters.
    void SetModify(const cAudioEvent& other);
    // Copies the text (at most 63 characters) into out, which holds tAudioStringRecord::TEXT_SIZE bytes.
    void GetString(char* out, const char* name, const char* defaultText, int32_t index = 0) const;
    void GetString(char* out, uint32_t key, const char* defaultText, int32_t index = 0) const;
    void* GetObject(const char* name, void* defaultValue) const;

    bool FindInt(const char* name, int32_t* out, int32_t index = 0) const;
    bool FindInt(uint32_t key, int32_t* out, int32_t index = 0) const;
    bool FindFloat(const char* name, float* out, int32_t index = 0) const;
    bool FindFloat(uint32_t key, float* out, int32_t index = 0) const;
    bool FindBool(const char* name, bool* out, int32_t index = 0) const;
    bool FindBool(uint32_t key, bool* out, int32_t index = 0) const;
    bool FindHash(const char* name, uint32_t* out, int32_t index = 0) const;
    bool FindHash(uint32_t key, uint32_t* out, int32_t index = 0) const;
    bool FindCoord3(const char* name, COORD3* out, int32_t index = 0) const;
    bool FindCoord3(uint32_t key, COORD3* out, int32_t index = 0) const;
    bool FindPosition(COORD3* out) const { return FindCoord3("Position", out, 0); }
    // out holds tAudioStringRecord::TEXT_SIZE bytes; the text is empty when the field has no record.
    bool FindString(const char* name, char* out, int32_t index = 0) const;
    bool FindString(uint32_t key, char* out, int32_t index = 0) const;
    bool FindObject(const char* name, void** out, int32_t index = 0) const;

    // The variant readers see fields of every type.
    void GetVariant(cAudioVariant& out, const char* name, const cAudioVariant& defaultValue, int32_t index = 0) const;
    void GetVariant(cAudioVariant& out, uint32_t key, const cAudioVariant& defaultValue, int32_t index = 0) const;
    bool FindVariant(const char* name, cAudioVariant& out, int32_t index = 0) const;
    bool FindVariant(uint32_t key, cAudioVariant& out, int32_t index = 0) const;
    // The index-th field of the list in insertion order, whatever its key and type.
    bool GetFieldAt(int32_t index, uint32_t* key, cAudioVariant* value) const;

    // Replies, all under the reply lock. The target is the reply message of a poster that waits.
    void SetReplyTarget(cAudioMessage* reply);
    void ClearReplyTarget();
    void Reply(const cAudioMessage& answer);
    void ReplyComplete();
    bool IsReplied() const;

protected:
    const cAudioField* Find(uint32_t key, uint32_t type, int32_t index) const {
        return mFields != nullptr ? mFields->FindField(key, type, index) : nullptr;
    }
    // The text of the index-th string field of the key; null when there is none.
    const char* FindText(uint32_t key, int32_t index = 0) const;

private:
    cAudioField* Append(uint32_t key, bool wait);
    static void Release(cAudioFieldList* list);

    uint32_t mKind;
    tAudioFieldListRef mFields;
};

// An audio object's name as a path of up to 16 name hashes.
struct tAudioObjectURL {
    static constexpr int32_t MAX_PARTS = 16;
    uint32_t mHashes[MAX_PARTS];
    int32_t mCount = 0;

    tAudioObjectURL() { Clear(); }
    void Clear() {
        for (uint32_t& hash : mHashes) hash = 0xFFFFFFFFu;
        mCount = 0;
    }
    // The hashes of the texts of the name's string fields, in field order.
    void SetFromMessage(const cAudioMessage& message, const char* fieldName);
    // The parts of a text separated by ':' or '/': an empty part keeps its place as -1, at most 16.
    void Parse(const char* text, int32_t length);
};

// The string pool of long-lived objects outside messages (asset names of requests and streams).
bool CreateStringPool(int32_t count, int32_t heap);
void DestroyStringPool();
tAudioStringPool* GetStringPool();

// A handle to one record of the string pool, or none. An empty text holds none.
class cPooledAudioString {
public:
    cPooledAudioString() = default;
    explicit cPooledAudioString(const char* text) { Set(text); }
    cPooledAudioString(const char* text, int32_t length) { Set(text, length); }
    cPooledAudioString(const cPooledAudioString& other) { Set(other.GetText()); }
    cPooledAudioString& operator=(const cPooledAudioString& other) {
        if (this != &other) Set(other.GetText());
        return *this;
    }
    cPooledAudioString& operator=(const char* text) {
        Set(text);
        return *this;
    }
    ~cPooledAudioString() { Release(); }

    void Set(const char* text);
    void Set(const char* text, int32_t length);
    const char* GetText() const { return mRecord != nullptr ? mRecord->mText : ""; }
    bool HasRecord() const { return mRecord != nullptr; }

private:
    void Release();

    tAudioStringRecord* mRecord = nullptr;
};
