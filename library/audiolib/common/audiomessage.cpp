// Audio messages, their field lists and the messaging pools.
#include "library/audiolib/common/audiomessage.h"

#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiostore.h"
#include "library/systemlib/common/hash.h"

namespace {
tAudioFieldListPool* gFieldListPool = nullptr;
tAudioFieldPool* gFieldPool = nullptr;
tAudioStringPool* gMessageStrings = nullptr;
bool gMessagePoolsCreated = false;
// Serves the cPooledAudioString handles and is separate from gMessageStrings, so heavy message
// traffic cannot use up the records of long-lived objects.
tAudioStringPool* s_StringPool = nullptr;

// Counts the first try too: one immediate allocation and up to 32 more, each after a 1 ms sleep.
constexpr int32_t FIELD_WAIT_ATTEMPTS = 33;

// The caller's buffer must hold TEXT_SIZE bytes. Longer text is cut to TEXT_SIZE - 1 characters,
// and null text gives an empty string; the result is always terminated.
void CopyOut(char* out, const char* text) {
    const size_t length = text != nullptr ? strnlen(text, tAudioStringRecord::TEXT_SIZE - 1) : 0;
    if (length > 0) std::memcpy(out, text, length);
    out[length] = '\0';
}
}  // namespace

// One mutex guards the reply target and replied flag of every field list, so a poster withdrawing
// its target and a handler answering cannot overlap.
cMutex& GetReplyMutex() {
    static cMutex s_ReplyMutex("s_ReplyMutex");
    return s_ReplyMutex;
}

// ---- Pools ----

int32_t CreateMessagePools(int32_t heap, int32_t listCount, int32_t fieldCount, int32_t stringCount) {
    // The 0 returned here is the same as for a failed creation, so the result alone does not tell
    // a repeated call from a lack of memory.
    if (gMessagePoolsCreated) return 0;
    gFieldListPool = new (MAP_AUDIO, heap, MEM_PERM) tAudioFieldListPool;
    gFieldPool = new (MAP_AUDIO, heap, MEM_PERM) tAudioFieldPool;
    gMessageStrings = new (MAP_AUDIO, heap, MEM_PERM) tAudioStringPool;
    // The pools exist all together or not at all. The tests stop at the first failure, and the
    // branch then deletes whatever was allocated; deleting a null pointer does nothing.
    if (gFieldListPool == nullptr || gFieldPool == nullptr || gMessageStrings == nullptr ||
        !gFieldListPool->Create(listCount, MAP_AUDIO, heap, MEM_PERM) ||
        !gFieldPool->Create(fieldCount, MAP_AUDIO, heap, MEM_PERM) ||
        !gMessageStrings->Create(stringCount, MAP_AUDIO, heap, MEM_PERM)) {
        delete gFieldListPool;
        delete gFieldPool;
        delete gMessageStrings;
        gFieldListPool = nullptr;
        gFieldPool = nullptr;
        gMessageStrings = nullptr;
        return 0;
    }
    gMessagePoolsCreated = true;
    // The generation changes both here and in DestroyMessagePools, so a value remembered from
    // before either event no longer matches the current one.
    tAudioFieldListRef::sGeneration.fetch_add(1, std::memory_order_relaxed);
    SetMessageStringPool(gMessageStrings);
    // Summed in 64 bits and then capped at INT32_MAX, so very large pools report the cap and not a
    // wrapped, negative size.
    const int64_t total =
        gFieldListPool->GetStorageSize() + gFieldPool->GetStorageSize() + gMessageStrings->GetStorageSize();
    const int32_t bytes = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
    AudioLibLog(AUDIOLOG_MESSAGING, AUDIOLOG_INFO, "Total memory used by messaging system = %d bytes.", bytes);
    return bytes;
}

void DestroyMessagePools() {
    if (!gMessagePoolsCreated) return;
    // Raised before the lists are deleted, so the old generation is already out of date when their
    // memory goes.
    tAudioFieldListRef::sGeneration.fetch_add(1, std::memory_order_relaxed);
    delete gFieldListPool;
    gFieldListPool = nullptr;
    delete gFieldPool;
    gFieldPool = nullptr;
    // The registered pointer is cleared before the pool behind it is deleted, so it never names a
    // deleted pool.
    SetMessageStringPool(nullptr);
    delete gMessageStrings;
    gMessageStrings = nullptr;
    gMessagePoolsCreated = false;
}

tAudioFieldListPool* GetFieldListPool() { return gFieldListPool; }
tAudioFieldPool* GetFieldPool() { return gFieldPool; }
tAudioStringPool* GetMessageStringPoolRecords() { return gMessageStrings; }

// ---- Field lists ----

cAudioField* cAudioFieldList::AddField(uint32_t key, bool wait) {
    if (gFieldPool == nullptr) return nullptr;
    cAudioField* field = gFieldPool->Allocate();
    for (int32_t attempt = 1; field == nullptr && wait && attempt < FIELD_WAIT_ATTEMPTS; ++attempt) {
        SleepMs(1, false);
        field = gFieldPool->Allocate();
    }
    if (field == nullptr) return nullptr;
    // Pool records are reused, so the link is reset here; as the new last field it must end the
    // list.
    field->mNext = nullptr;
    field->mKey = key;
    // mFirst and mLast are either both null or both set. Appending at the tail keeps the fields in
    // the order they were written, which lookups by index rely on.
    if (mLast != nullptr)
        mLast->mNext = field;
    else
        mFirst = field;
    mLast = field;
    return field;
}

// Counts only the fields that match both key and type. With an int, a float and another int under
// one key, asking for type int and index 1 returns the third field, while AUDIO_TYPE_ANY and index
// 1 returns the float. A negative index or one past the last match returns null.
cAudioField* cAudioFieldList::FindField(uint32_t key, uint32_t type, int32_t index) const {
    int32_t seen = 0;
    for (cAudioField* field = mFirst; field != nullptr; field = field->mNext) {
        if (field->mKey != key || (type != AUDIO_TYPE_ANY && field->GetType() != type)) continue;
        if (seen++ == index) return field;
    }
    return nullptr;
}

// Gives the fields and then the list itself back to their pools. It runs when the last reference
// is released, so no other message can still be reading the list.
void cAudioFieldList::Free() {
    for (cAudioField* field = mFirst; field != nullptr;) {
        // The link is read before the field goes back, because the pool may hand the record to
        // another thread at once.
        cAudioField* next = field->mNext;
        field->Clear();
        field->mNext = nullptr;
        field->mKey = 0;
        if (gFieldPool != nullptr) gFieldPool->Free(field);
        field = next;
    }
    mFirst = mLast = nullptr;
    {
        // The reply state is reset so that the next user of this record does not inherit a target
        // that belonged to someone else.
        cMutexLock hold(GetReplyMutex());
        mReplyTarget = nullptr;
        mReplied = 0;
    }
    mRequestId = -1;
    // Must stay the last step: once the pool has the list back, another thread can allocate it,
    // and a later write here would damage that thread's message.
    if (gFieldListPool != nullptr) gFieldListPool->Free(this);
}

// ---- Messages ----

void cAudioMessage::Release(cAudioFieldList* list) {
    // fetch_sub returns the old count, so an old count of 1 means this was the last reference. The
    // acquire-release order lets the thread that frees the list see the writes made by the other
    // holders.
    if (list != nullptr && list->mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) list->Free();
}

// Copying a message shares its field list and copies no field; the copying of fields is put off
// until one of the sharers writes, in MakeUnique. Relaxed order is enough here because the source
// already holds a reference that keeps the list alive.
cAudioMessage::cAudioMessage(const cAudioMessage& other) : mKind(other.mKind), mFields(other.mFields) {
    if (mFields != nullptr) mFields->mRefCount.fetch_add(1, std::memory_order_relaxed);
}

cAudioMessage& cAudioMessage::operator=(const cAudioMessage& other) {
    if (this == &other) return *this;
    // Take the new reference first: the two may share one list.
    cAudioFieldList* list = other.mFields;
    if (list != nullptr) list->mRefCount.fetch_add(1, std::memory_order_relaxed);
    Release(mFields);
    mKind = other.mKind;
    mFields = list;
    return *this;
}

// The kind is printed as a signed number, so a kind of 0xFFFFFFFF appears as "#-1".
const char* cAudioMessage::GetDisplayName() const {
    // One buffer for every caller, as the logs that use it print the text at once.
    static char name[16];
    std::snprintf(name, sizeof(name), "#%d", static_cast<int32_t>(mKind));
    return name;
}

// Resets the kind to 0 as well, so the message ends up empty and not merely without fields.
void cAudioMessage::ReleaseFields() {
    Release(mFields);
    mFields = nullptr;
    mKind = 0;
}

// Makes sure that this message has a list it alone may write. Without a list it takes a new one;
// with a count of 1 it keeps its own; with a shared list it copies every field. Two messages
// sharing three fields start with a count of 2: the copy gets a count of 1 and the old list drops
// to 1. False means that no writable list could be had, and the message is left unchanged.
bool cAudioMessage::MakeUnique() {
    if (mFields == nullptr) {
        cAudioFieldList* list = gFieldListPool != nullptr ? gFieldListPool->Allocate() : nullptr;
        if (list == nullptr) return false;
        list->mRefCount.store(1, std::memory_order_relaxed);
        mFields = list;
        return true;
    }
    // A count of 1 can only be this message's own reference, so no other holder is there to be
    // disturbed by a write.
    if (mFields->mRefCount.load(std::memory_order_acquire) < 2) return true;

    cAudioFieldList* copy = gFieldListPool != nullptr ? gFieldListPool->Allocate() : nullptr;
    bool complete = copy != nullptr;
    if (copy != nullptr) {
        copy->mRefCount.store(1, std::memory_order_relaxed);
        // Only the fields are copied. The reply target and replied flag stay with the shared list.
        for (const cAudioField* field = mFields->mFirst; field != nullptr && complete; field = field->mNext) {
            // Waits for fields even if the caller of Append asked not to, so a write to a shared
            // message can sleep while the pool is empty.
            cAudioField* target = copy->AddField(field->mKey, true);
            if (target == nullptr)
                complete = false;
            else
                target->Assign(*field);
        }
        // The copy has a count of 1, so this release returns it and the fields gathered so far to
        // their pools.
        if (!complete) Release(copy);
    }
    if (!complete) {
        AudioLibLog(AUDIOLOG_MESSAGING, AUDIOLOG_WARNING, "Warning: Message deep copy failed.  Increase field count?");
        return false;
    }
    // The old list is given up only after the copy is complete, which is why a failed copy still
    // leaves the message readable.
    Release(mFields);
    mFields = copy;
    return true;
}

// The entry point for every setter. The wait flag covers only the new field, not a list or a copy
// that MakeUnique may need first.
cAudioField* cAudioMessage::Append(uint32_t key, bool wait) {
    // A list that is still shared after a failed copy is never written: other threads may read it.
    if (!MakeUnique()) return nullptr;
    return mFields->AddField(key, wait);
}

// Appends the other message's fields behind the existing ones; the kind is not taken over. It does
// not wait for fields and stops at the first failure, so the fields copied up to then remain.
void cAudioMessage::CopyFields(const cAudioMessage& other) {
    if (other.mFields == nullptr) return;
    // Hold the other list while this one may be replaced by its own copy.
    cAudioMessage source(other);
    for (const cAudioField* field = source.mFields->mFirst; field != nullptr; field = field->mNext) {
        cAudioField* target = Append(field->mKey, false);
        if (target == nullptr) return;
        target->Assign(*field);
    }
}

// Setters append and never replace. A second SetInt with the same key adds a second field, which
// is reached with index 1, while index 0 still gives the first value. If no field can be had, the
// value is dropped without a report to the caller.
void cAudioMessage::SetInt(uint32_t key, int32_t value, bool wait) {
    if (cAudioField* field = Append(key, wait)) field->SetInt(value);
}
void cAudioMessage::SetFloat(uint32_t key, float value, bool wait) {
    if (cAudioField* field = Append(key, wait)) field->SetFloat(value);
}
void cAudioMessage::SetBool(uint32_t key, bool value, bool wait) {
    if (cAudioField* field = Append(key, wait)) field->SetBool(value);
}
void cAudioMessage::SetHash(uint32_t key, uint32_t value, bool wait) {
    if (cAudioField* field = Append(key, wait)) field->SetHash(value);
}
void cAudioMessage::SetString(uint32_t key, const char* text, bool wait) {
    if (cAudioField* field = Append(key, wait)) field->SetString(text);
}
void cAudioMessage::SetObject(uint32_t key, void* pointer, bool wait) {
    if (cAudioField* field = Append(key, wait)) field->SetObject(pointer);
}
void cAudioMessage::SetCoord3(uint32_t key, const COORD3& value, bool wait) {
    if (cAudioField* field = Append(key, wait)) field->SetCoord3(value);
}
void cAudioMessage::SetVariant(uint32_t key, const cAudioVariant& value, bool wait) {
    if (cAudioField* field = Append(key, wait)) field->Assign(value);
}
// The overloads that take a name hash it and call the key versions, so a field written by name can
// be read by its hash and the other way round.
void cAudioMessage::SetInt(const char* name, int32_t value, bool wait) { SetInt(HashName(name), value, wait); }
void cAudioMessage::SetFloat(const char* name, float value, bool wait) { SetFloat(HashName(name), value, wait); }
void cAudioMessage::SetBool(const char* name, bool value, bool wait) { SetBool(HashName(name), value, wait); }
void cAudioMessage::SetHash(const char* name, uint32_t value, bool wait) { SetHash(HashName(name), value, wait); }
void cAudioMessage::SetString(const char* name, const char* text, bool wait) { SetString(HashName(name), text, wait); }
void cAudioMessage::SetObject(const char* name, void* pointer, bool wait) { SetObject(HashName(name), pointer, wait); }
void cAudioMessage::SetCoord3(const char* name, const COORD3& value, bool wait) {
    SetCoord3(HashName(name), value, wait);
}
void cAudioMessage::SetVariant(const char* name, const cAudioVariant& value, bool wait) {
    SetVariant(HashName(name), value, wait);
}

// The type is part of the search: a float stored under the same key is not converted, and the
// caller gets the default.
int32_t cAudioMessage::GetInt(uint32_t key, int32_t defaultValue, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_INT, index);
    return field != nullptr ? field->AsInt() : defaultValue;
}
int32_t cAudioMessage::GetInt(const char* name, int32_t defaultValue, int32_t index) const {
    return GetInt(HashName(name), defaultValue, index);
}
float cAudioMessage::GetFloat(uint32_t key, float defaultValue, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_FLOAT, index);
    return field != nullptr ? field->AsFloat() : defaultValue;
}
float cAudioMessage::GetFloat(const char* name, float defaultValue, int32_t index) const {
    return GetFloat(HashName(name), defaultValue, index);
}
bool cAudioMessage::GetBool(uint32_t key, bool defaultValue) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_BOOL, 0);
    return field != nullptr ? field->AsBool() : defaultValue;
}
bool cAudioMessage::GetBool(const char* name, bool defaultValue) const { return GetBool(HashName(name), defaultValue); }
uint32_t cAudioMessage::GetHash(uint32_t key, uint32_t defaultValue, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_HASH, index);
    return field != nullptr ? field->AsHash() : defaultValue;
}
uint32_t cAudioMessage::GetHash(const char* name, uint32_t defaultValue, int32_t index) const {
    return GetHash(HashName(name), defaultValue, index);
}
COORD3 cAudioMessage::GetCoord3(uint32_t key, const COORD3& defaultValue, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_COORD3, index);
    return field != nullptr ? field->AsVector() : defaultValue;
}
COORD3 cAudioMessage::GetCoord3(const char* name, const COORD3& defaultValue, int32_t index) const {
    return GetCoord3(HashName(name), defaultValue, index);
}
// The default is used when the field is missing and also when it holds no text. The buffer must
// have room for TEXT_SIZE bytes.
void cAudioMessage::GetString(char* out, uint32_t key, const char* defaultText, int32_t index) const {
    if (out == nullptr) return;
    const cAudioField* field = Find(key, AUDIO_TYPE_STRING, index);
    CopyOut(out, field != nullptr && field->GetText() != nullptr ? field->GetText() : defaultText);
}
void cAudioMessage::GetString(char* out, const char* name, const char* defaultText, int32_t index) const {
    GetString(out, HashName(name), defaultText, index);
}
void* cAudioMessage::GetObject(const char* name, void* defaultValue) const {
    const cAudioField* field = Find(HashName(name), AUDIO_TYPE_OBJECT, 0);
    return field != nullptr ? field->GetObject() : defaultValue;
}

// Unlike the Get functions, these tell a missing field from one that happens to hold the default
// value. A null out makes the call a plain test for presence, and out is not written when nothing
// is found.
bool cAudioMessage::FindInt(uint32_t key, int32_t* out, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_INT, index);
    if (field == nullptr) return false;
    if (out != nullptr) *out = field->AsInt();
    return true;
}
bool cAudioMessage::FindInt(const char* name, int32_t* out, int32_t index) const {
    return FindInt(HashName(name), out, index);
}
bool cAudioMessage::FindFloat(uint32_t key, float* out, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_FLOAT, index);
    if (field == nullptr) return false;
    if (out != nullptr) *out = field->AsFloat();
    return true;
}
bool cAudioMessage::FindFloat(const char* name, float* out, int32_t index) const {
    return FindFloat(HashName(name), out, index);
}
bool cAudioMessage::FindBool(uint32_t key, bool* out, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_BOOL, index);
    if (field == nullptr) return false;
    if (out != nullptr) *out = field->AsBool();
    return true;
}
bool cAudioMessage::FindBool(const char* name, bool* out, int32_t index) const {
    return FindBool(HashName(name), out, index);
}
bool cAudioMessage::FindHash(uint32_t key, uint32_t* out, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_HASH, index);
    if (field == nullptr) return false;
    if (out != nullptr) *out = field->AsHash();
    return true;
}
bool cAudioMessage::FindHash(const char* name, uint32_t* out, int32_t index) const {
    return FindHash(HashName(name), out, index);
}
bool cAudioMessage::FindCoord3(uint32_t key, COORD3* out, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_COORD3, index);
    if (field == nullptr) return false;
    if (out != nullptr) *out = field->AsVector();
    return true;
}
bool cAudioMessage::FindCoord3(const char* name, COORD3* out, int32_t index) const {
    return FindCoord3(HashName(name), out, index);
}
// A field without text counts as found and gives an empty string, where GetString would use its
// default.
bool cAudioMessage::FindString(uint32_t key, char* out, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_STRING, index);
    if (field == nullptr) return false;
    if (out != nullptr) CopyOut(out, field->GetText());
    return true;
}
bool cAudioMessage::FindString(const char* name, char* out, int32_t index) const {
    return FindString(HashName(name), out, index);
}
bool cAudioMessage::FindObject(const char* name, void** out, int32_t index) const {
    const cAudioField* field = Find(HashName(name), AUDIO_TYPE_OBJECT, index);
    if (field == nullptr) return false;
    if (out != nullptr) *out = field->GetObject();
    return true;
}

// Searches with AUDIO_TYPE_ANY, so the index counts the fields of this key whatever their types.
void cAudioMessage::GetVariant(cAudioVariant& out, uint32_t key, const cAudioVariant& defaultValue,
                               int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_ANY, index);
    out.Assign(field != nullptr ? static_cast<const cAudioVariant&>(*field) : defaultValue);
}
void cAudioMessage::GetVariant(cAudioVariant& out, const char* name, const cAudioVariant& defaultValue,
                               int32_t index) const {
    GetVariant(out, HashName(name), defaultValue, index);
}
bool cAudioMessage::FindVariant(uint32_t key, cAudioVariant& out, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_ANY, index);
    if (field == nullptr) return false;
    out.Assign(*field);
    return true;
}
bool cAudioMessage::FindVariant(const char* name, cAudioVariant& out, int32_t index) const {
    return FindVariant(HashName(name), out, index);
}

// The index here counts all fields in writing order, whatever their keys. Each call walks from the
// start, so a loop over a whole message takes time that grows with the square of its field count.
bool cAudioMessage::GetFieldAt(int32_t index, uint32_t* key, cAudioVariant* value) const {
    if (mFields == nullptr || index < 0) return false;
    int32_t at = 0;
    for (const cAudioField* field = mFields->mFirst; field != nullptr; field = field->mNext, ++at) {
        if (at != index) continue;
        if (key != nullptr) *key = field->mKey;
        if (value != nullptr) value->Assign(*field);
        return true;
    }
    return false;
}

// ---- Named writers ----

namespace {
// Keys written often enough to be hashed once.
constexpr uint32_t KEY_POSITION = HashName("Position");
constexpr uint32_t KEY_VELOCITY = HashName("Velocity");
constexpr uint32_t KEY_FRONT = HashName("Front");
constexpr uint32_t KEY_TOP = HashName("Top");
constexpr uint32_t KEY_OUTPUT_SCALER = HashName("OutputScaler");
// A local variable is spread over separate fields: one holds the hash of its name, one its value
// and, for floats, one its ramp time. All variables use the same keys, so only the order of
// writing ties a name to its value.
constexpr uint32_t KEY_LOCAL_NAME = HashName("LocalVariableName");
constexpr uint32_t KEY_LOCAL_VALUE = HashName("LocalVariableValue");
constexpr uint32_t KEY_LOCAL_RAMP = HashName("LocalVariableRampTime");
}  // namespace

void cAudioMessage::SetPriority(int32_t priority) { SetInt("Priority", priority); }
void cAudioMessage::SetGaspDecisionID(int32_t id) { SetInt("GaspDecisionID", id); }
void cAudioMessage::SetFormatHint(int32_t hint) { SetInt("FormatHint", hint); }
// Passing false writes nothing, so it does not undo a LoopCount written earlier.
void cAudioMessage::SetLooping(bool looping) {
    if (looping) SetInt("LoopCount", 255);
}
void cAudioMessage::SetLoopCount(int32_t count) { SetInt("LoopCount", count); }
// Takes no argument, as only true is ever written; a message without the field leaves the answer
// to the reader's default. SetPaused works the same way.
void cAudioMessage::SetHiFreqUpdate() { SetBool("HiFreqUpdate", true); }
void cAudioMessage::SetMixerCategory(int32_t category) { SetInt("MixerCategory", category); }
void cAudioMessage::SetIsSFX(bool isSfx) { SetBool("IsSFX", isSfx); }
void cAudioMessage::SetExpireTime(float seconds) { SetFloat("ExpireTime", seconds); }
void cAudioMessage::SetStartTime(float seconds) { SetFloat("StartTime", seconds); }
void cAudioMessage::SetCompletionDelay(float seconds) { SetFloat("CompletionDelay", seconds); }
void cAudioMessage::SetFadeOutTime(float seconds) { SetFloat("FadeOutTime", seconds); }
void cAudioMessage::SetVolume(float volume) { SetFloat("Volume", volume); }
void cAudioMessage::SetPitch(float pitch) { SetFloat("Pitch", pitch); }
void cAudioMessage::SetBankId(int32_t bank) { SetInt("BankId", bank); }
void cAudioMessage::SetSurroundFlags(int32_t flags) { SetInt("SurroundFlags", flags); }
// A null postfix adds no field, while an empty one does.
void cAudioMessage::SetSubMixPostfix(const char* postfix) {
    if (postfix != nullptr) SetString("SubMixPostfix", postfix);
}
void cAudioMessage::SetPlayParametersDisabled(int32_t mask) { SetInt("PlayParametersDisabled", mask); }
void cAudioMessage::SetPaused() { SetBool("IsPaused", true); }

// A null asset name is stored as an empty string. The archive name and the hash are added only
// when an archive is given, and the hash also needs an existing store, so a reader must be ready
// for a message that carries names alone.
void cAudioMessage::SetAsset(const char* assetName, const char* archiveName) {
    SetString("AssetName", assetName != nullptr ? assetName : "");
    if (archiveName == nullptr) return;
    SetString("BigFileName", archiveName);
    if (const cAudioStore* store = cAudioStore::Instance())
        SetInt("AssetHash", store->HashAssetName(assetName != nullptr ? assetName : "", archiveName));
}
// The hash travels as an int with the same bits: 0xFFFFFFFF is stored as -1 and becomes 0xFFFFFFFF
// again when cast back.
void cAudioMessage::SetAssetHash(uint32_t hash) { SetInt("AssetHash", static_cast<int32_t>(hash)); }
void cAudioMessage::SetPosition(const COORD3& position) { SetCoord3(KEY_POSITION, position); }
void cAudioMessage::SetVelocity(const COORD3& velocity) { SetCoord3(KEY_VELOCITY, velocity); }
void cAudioMessage::SetOrientation(const COORD3& front, const COORD3& top) {
    SetCoord3(KEY_FRONT, front);
    SetCoord3(KEY_TOP, top);
}
void cAudioMessage::SetOutputScaler(float scale) { SetFloat(KEY_OUTPUT_SCALER, scale); }

void cAudioMessage::SetLocalVariable(const char* name, int32_t value) { SetLocalVariable(HashName(name), value); }
// The name must be written directly before its value, because the n-th name belongs to the n-th
// value. No ramp field is written for an int.
void cAudioMessage::SetLocalVariable(uint32_t nameHash, int32_t value) {
    SetInt(KEY_LOCAL_NAME, static_cast<int32_t>(nameHash));
    SetInt(KEY_LOCAL_VALUE, value);
}
void cAudioMessage::SetLocalVariable(const char* name, float value, float rampTime) {
    SetLocalVariable(HashName(name), value, rampTime);
}
void cAudioMessage::SetLocalVariable(uint32_t nameHash, float value, float rampTime) {
    SetInt(KEY_LOCAL_NAME, static_cast<int32_t>(nameHash));
    SetFloat(KEY_LOCAL_VALUE, value);
    SetFloat(KEY_LOCAL_RAMP, rampTime);
}

// Turns each int or float field of the other message into a local variable, using the field's key
// as the name hash. An int field with key K and value 5 becomes a LocalVariableName field holding
// K and a LocalVariableValue field holding 5. Fields of other types are skipped, and floats get a
// ramp time of 0.
void cAudioMessage::ApplyLocalVariables(const cAudioMessage& other) {
    // Hold the other list: this one may be the same and grow while it is walked.
    const cAudioMessage source(other);
    uint32_t key = 0;
    cAudioVariant value;
    for (int32_t index = 0; source.GetFieldAt(index, &key, &value); ++index) {
        if (value.GetType() == AUDIO_TYPE_FLOAT)
            SetLocalVariable(key, value.AsFloat(), 0.0f);
        else if (value.GetType() == AUDIO_TYPE_INT)
            SetLocalVariable(key, value.AsInt());
    }
}

// Hands out the field's text without copying it, so use it only while this message keeps its list;
// FindString makes a copy. Null means either no such field or a field without text.
const char* cAudioMessage::FindText(uint32_t key, int32_t index) const {
    const cAudioField* field = Find(key, AUDIO_TYPE_STRING, index);
    return field != nullptr ? field->GetText() : nullptr;
}

// ---- Replies ----

void cAudioMessage::SetReplyTarget(cAudioMessage* reply) {
    // A message without fields has no list to hold the target, so it gets one first. If the pool
    // is empty, no target is recorded and no answer will arrive.
    if (mFields == nullptr) MakeUnique();
    if (mFields == nullptr) return;
    cMutexLock hold(GetReplyMutex());
    mFields->mReplyTarget = reply;
    // Clears the flag left by an earlier use, so IsReplied reports only answers to this target.
    mFields->mReplied = 0;
}

// Reply writes to the target under the same mutex, so once this returns no answer sent through
// this list can touch the reply message. The replied flag is kept and can still be read.
void cAudioMessage::ClearReplyTarget() {
    if (mFields == nullptr) return;
    cMutexLock hold(GetReplyMutex());
    mFields->mReplyTarget = nullptr;
}

// Does nothing when no target is set. The target stays in place afterwards, so a second answer
// overwrites the first.
void cAudioMessage::Reply(const cAudioMessage& answer) {
    if (mFields == nullptr) return;
    // The assignment below may free the target's old list, and Free locks this mutex again on the
    // same thread, so this relies on a mutex that its owner can lock more than once.
    cMutexLock hold(GetReplyMutex());
    if (mFields->mReplyTarget == nullptr) return;
    *mFields->mReplyTarget = answer;
    // Set after the answer is stored and under the same lock, so a poster that sees IsReplied
    // return true finds the whole answer in its reply message.
    mFields->mReplied = 1;
}

void cAudioMessage::ReplyComplete() {
    // The plain answer "complete" is an answer like any other: one place writes a poster's reply.
    if (mFields == nullptr) return;
    static const uint32_t COMPLETE = HashName("complete");
    Reply(cAudioMessage(COMPLETE));
}

bool cAudioMessage::IsReplied() const {
    if (mFields == nullptr) return false;
    cMutexLock hold(GetReplyMutex());
    return mFields->mReplied != 0;
}

// ---- Object URLs ----

void tAudioObjectURL::SetFromMessage(const cAudioMessage& message, const char* fieldName) {
    Clear();
    const uint32_t key = HashName(fieldName);
    char text[tAudioStringRecord::TEXT_SIZE];
    while (mCount < MAX_PARTS && message.FindString(key, text, mCount)) mHashes[mCount++] = HashName(text);
}

// ---- The string pool of long-lived objects ----

bool CreateStringPool(int32_t count, int32_t heap) {
    // An existing pool counts as success, and the count and heap of the later call have no effect.
    if (s_StringPool != nullptr) return true;
    s_StringPool = new (MAP_AUDIO, heap, MEM_PERM) tAudioStringPool;
    if (s_StringPool == nullptr) return false;
    // A pool that could not get its records is removed again, so GetStringPool returns either a
    // usable pool or null and a later call can try again.
    if (!s_StringPool->Create(count, MAP_AUDIO, heap, MEM_PERM)) {
        delete s_StringPool;
        s_StringPool = nullptr;
        return false;
    }
    return true;
}

void DestroyStringPool() {
    delete s_StringPool;
    s_StringPool = nullptr;
}

tAudioStringPool* GetStringPool() { return s_StringPool; }

void cPooledAudioString::Set(const char* text) {
    Set(text, text != nullptr ? static_cast<int32_t>(strnlen(text, tAudioStringRecord::TEXT_SIZE - 1)) : 0);
}

// Copies the text into a pool record, taking one only if the handle has none yet; later calls
// overwrite that record. Empty text gives the record back, so an empty handle uses nothing from
// the pool.
void cPooledAudioString::Set(const char* text, int32_t length) {
    if (text == nullptr || length <= 0 || text[0] == '\0') {
        Release();
        return;
    }
    if (mRecord == nullptr) {
        mRecord = s_StringPool != nullptr ? s_StringPool->Allocate() : nullptr;
        // When the pool is missing or used up, the handle stays empty and the text is lost; the
        // log line is the only sign of it.
        if (mRecord == nullptr) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "cPooledAudioString: Out of strings. Increase pool size!");
            return;
        }
    }
    // The length is first limited to the record size less the terminator, then to the text's own
    // end: length 10 with "abc" copies 3 characters.
    size_t count =
        static_cast<size_t>(length < tAudioStringRecord::TEXT_SIZE - 1 ? length : tAudioStringRecord::TEXT_SIZE - 1);
    count = strnlen(text, count);
    // The text may be this record's own (a handle assigned from itself through its text).
    std::memmove(mRecord->mText, text, count);
    mRecord->mText[count] = '\0';
}

void cPooledAudioString::Release() {
    if (mRecord == nullptr) return;
    // The text is emptied before the record goes back, because after Free the record may already
    // belong to another handle.
    mRecord->mText[0] = '\0';
    if (s_StringPool != nullptr) s_StringPool->Free(mRecord);
    mRecord = nullptr;
}
