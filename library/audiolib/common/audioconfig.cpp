// The audio configuration's keys, the data objects' key readers, asset references and typed values.
#include "library/audiolib/common/audioconfig.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/systemlib/common/textscan.h"

namespace {

// Key names by their case-folded hashes, in the order they are tested.
class tKeyTable {
public:
    // Names past the sixteenth are dropped by the constructor without notice, so their keys would
    // go to the base reader; the longest table here, the scene's, holds ten.
    static constexpr int32_t MAX_KEYS = 16;
    tKeyTable(std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (mCount < MAX_KEYS) mHashes[mCount++] = HashNameNoCase(name);
    }
    // The key's place in the table; -1 for a key it does not hold.
    int32_t Find(const tAudioKey& key) const {
        // Only the mCount filled slots are compared, so the zeros in the unused ones can't match a
        // key. The first match wins, and the text itself is not compared, only its case-folded
        // hash.
        for (int32_t i = 0; i < mCount; ++i)
            if (mHashes[i] == key.mNoCaseHash) return i;
        return -1;
    }

private:
    uint32_t mHashes[MAX_KEYS] = {};
    int32_t mCount = 0;
};

// The fields read through this use 0 for "none", so an empty value is stored as 0 without being
// hashed.
uint32_t NameHashOrNone(const cTextSpan& value) { return value.IsEmpty() ? 0u : value.ToHash(); }

// One part of a reference: blanks trimmed, a closing double quote dropped, at most 63 characters.
void CopyReferencePart(const char* start, int32_t length, char (&out)[tAudioAssetReference::NAME_SIZE]) {
    while (length > 0 && IsBlank(start[length - 1])) --length;
    if (length > 0 && start[length - 1] == '"') --length;
    // The last byte is kept for the terminator: a part of 70 characters is cut to 63 and the
    // terminator goes to out[63].
    if (length > tAudioAssetReference::NAME_SIZE - 1) length = tAudioAssetReference::NAME_SIZE - 1;
    if (length > 0) std::memcpy(out, start, static_cast<size_t>(length));
    out[length > 0 ? length : 0] = '\0';
}

}  // namespace

// Splits at the first ':' or '/' that follows the first word, with blanks allowed on both sides:
// "sfx : door" gives archive "sfx" and name "door". The second part runs to the next blank, so
// "a:b/c" gives archive "a" and name "b/c". Without a separator the first word alone is the name
// and the archive stays empty; anything after the word is ignored.
void ReadAssetReference(const cTextSpan& text, tAudioAssetReference* out) {
    if (out == nullptr) return;
    *out = tAudioAssetReference{};
    const char* at = text.GetText();
    // The output was reset above, so a null text leaves both parts empty and nothing from an
    // earlier read survives.
    if (at == nullptr) return;
    // A negative length counts as zero, which keeps end from falling before the start.
    const char* end = at + (text.GetLength() > 0 ? text.GetLength() : 0);
    while (at < end && IsBlank(*at)) ++at;
    const char* first = at;
    while (at < end && !IsBlank(*at) && *at != ':' && *at != '/') ++at;
    const char* firstEnd = at;
    while (at < end && IsBlank(*at)) ++at;
    if (at < end && (*at == ':' || *at == '/')) {
        CopyReferencePart(first, static_cast<int32_t>(firstEnd - first), out->mArchive);
        ++at;
        while (at < end && IsBlank(*at)) ++at;
        const char* name = at;
        while (at < end && !IsBlank(*at)) ++at;
        CopyReferencePart(name, static_cast<int32_t>(at - name), out->mName);
        return;
    }
    CopyReferencePart(first, static_cast<int32_t>(firstEnd - first), out->mName);
}

// The tests run from the narrowest form to the widest: number, then "true" or "false", then a hash
// for whatever is left. The order matters, because the hash step accepts any text.
void ReadTypedValue(const cTextSpan& text, cAudioVariant* out) {
    if (out == nullptr) return;
    out->Clear();
    const char* start = text.GetText();
    const int32_t length = text.GetLength();
    if (start != nullptr && length > 0 && IsNumberText(start, length)) {
        const float asFloat = text.ToFloat();
        const int32_t asInt = text.ToInt();
        // Both sides are floats, so the tolerance amounts to equality except for values within
        // 1e-20 of zero. "2.5" differs from any whole number by at least 0.5 and becomes a float.
        // For 16777217 both sides round to 16777216, so the integer is stored and keeps the digit
        // a float would lose.
        if (std::fabs(asFloat - static_cast<float>(asInt)) < 1e-20f)
            out->SetInt(asInt);
        else
            out->SetFloat(asFloat);
        return;
    }
    // The length test demands the whole text, so a longer word that starts with "true" is hashed
    // instead.
    if (start != nullptr && length == 4 && CompareTokenNoCase(start, length, "true") == 0) {
        out->SetBool(true);
        return;
    }
    if (start != nullptr && length == 5 && CompareTokenNoCase(start, length, "false") == 0) {
        out->SetBool(false);
        return;
    }
    // Null and empty texts end here too and give a hash value, not the 0 that NameHashOrNone
    // gives.
    out->SetHash(text.ToHash());
}

void cAudioConfig::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    // Built once, on the first call, and shared by all configurations. The first eight names must
    // stay in the order of the counts array below, since the place found in one indexes the other.
    static const tKeyTable KEYS{"MaxSfxs",
                                "MaxSfxTracks",
                                "MaxSamples",
                                "MaxTrackModifierVolumeEnvelopes",
                                "MaxSfxTrackParamCurves",
                                "MaxAudioParamCurveNodes",
                                "MaxStreams",
                                "MaxParamWatcherRecords",
                                "EnableCurveStore"};
    // These point into this object, so unlike the key table the array can't be static.
    int32_t* const counts[] = {&mMaxSfxs,
                               &mMaxSfxTracks,
                               &mMaxSamples,
                               &mMaxTrackModifierVolumeEnvelopes,
                               &mMaxSfxTrackParamCurves,
                               &mMaxAudioParamCurveNodes,
                               &mMaxStreams,
                               &mMaxParamWatcherRecords};
    const int32_t which = KEYS.Find(key);
    // Places 0 to 7 are counts: "MaxStreams" is found at 6 and writes mMaxStreams. Place 8, the
    // switch, lies past the array and needs its own branch, as does -1 for an unknown key.
    if (which >= 0 && which < static_cast<int32_t>(sizeof(counts) / sizeof(counts[0])))
        *counts[which] = value.ToInt();
    else if (which == 8)
        mEnableCurveStore = value.ToBool();
    else
        cAudioObject::SetValueForKey(key, value);
}

void cAudioScene::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    // The five names must come first and the five ids after them, each in bank order, because the
    // place alone selects both the bank and the field. A change of BANK_COUNT needs a matching
    // change here.
    static const tKeyTable KEYS{"AssetBankName1", "AssetBankName2", "AssetBankName3", "AssetBankName4",
                                "AssetBankName5", "AssetBankId1",   "AssetBankId2",   "AssetBankId3",
                                "AssetBankId4",   "AssetBankId5"};
    const int32_t which = KEYS.Find(key);
    if (which < 0) {
        cAudioObject::SetValueForKey(key, value);
    } else if (which < BANK_COUNT) {
        value.CopyTo(mBanks[which].mName, BANK_NAME_SIZE);
    } else {
        // "AssetBankId2" is at place 6, and 6 - 5 = 1 is the bank that "AssetBankName2" at place 1
        // fills.
        mBanks[which - BANK_COUNT].mBankId = value.ToInt();
    }
}

void cAudioActionLoadEx::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const tKeyTable KEYS{"LoadEvent", "UnloadEvent", "BankId", "UnloadDeferTime"};
    // The case numbers are places in the table above, so a name inserted in the middle shifts
    // every case after it. Find's -1 takes the default and goes to the base.
    switch (KEYS.Find(key)) {
        case 0: mLoadEvent = NameHashOrNone(value); break;
        case 1: mUnloadEvent = NameHashOrNone(value); break;
        case 2: mBankId = value.ToInt(); break;
        case 3: mUnloadDeferTime = value.ToFloat(); break;
        default: cAudioAction::SetValueForKey(key, value); break;
    }
}

void cAudioActionPause::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const tKeyTable KEYS{"MixerCategories", "UnPause", "AllButSelected"};
    switch (KEYS.Find(key)) {
        // mCategoryCount says how many hashes are valid; an empty value sets only the count to 0
        // and leaves the old hashes in the array.
        case 0: mCategoryCount = value.IsEmpty() ? 0 : value.ToHashes(mCategories, MAX_CATEGORIES); break;
        case 1: mUnPause = value.ToBool(); break;
        case 2: mAllButSelected = value.ToBool(); break;
        default: cAudioAction::SetValueForKey(key, value); break;
    }
}

void cAudioActionPlay::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const tKeyTable KEYS{"Asset", "Loop", "MixerCategory", "Priority", "OneShot"};
    switch (KEYS.Find(key)) {
        case 0: ReadAssetReference(value, &mAsset); break;
        case 1: mLoop = value.ToBool(); break;
        case 2: mMixerCategory = NameHashOrNone(value); break;
        case 3: mPriority = value.ToInt(); break;
        case 4: mOneShot = value.ToBool(); break;
        default: cAudioAction::SetValueForKey(key, value); break;
    }
}

void cAudioActionPlayEx::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    // The same names as in cAudioActionPlay but without "Asset", so each place is one lower:
    // "Loop" is 0 here and 1 there.
    static const tKeyTable KEYS{"Loop", "MixerCategory", "Priority", "OneShot"};
    switch (KEYS.Find(key)) {
        case 0: mLoop = value.ToBool(); break;
        case 1: mMixerCategory = NameHashOrNone(value); break;
        case 2: mPriority = value.ToInt(); break;
        case 3: mOneShot = value.ToBool(); break;
        default: cAudioAction::SetValueForKey(key, value); break;
    }
}

// The base's HandleEvent is not called, so an event arriving here does not go through the trigger,
// condition and Execute steps of cAudioAction.
void cAudioActionPlayEx::HandleEvent(const cAudioMessage& event) {
    static constexpr uint32_t CONTEXT_UPDATE = HashName("ContextUpdate");
    if (event.GetKind() == CONTEXT_UPDATE) FollowPosition(event);
}

void cAudioActionPlayEx::FollowPosition(const cAudioMessage& event) {
    static constexpr uint32_t POSITION = HashName("Position");
    if (mReqID == -1) return;
    // The first "Position" field whatever its type: only three floats are a place to move to. A pooled
    // text the copy held goes back with it.
    uint32_t key = 0;
    cAudioVariant field;
    int32_t index = 0;
    while (event.GetFieldAt(index, &key, &field) && key != POSITION) ++index;
    // The loop also ends when the fields run out, and key then holds the last field's name; this
    // test tells that end from a match.
    if (key != POSITION || field.GetType() != AUDIO_TYPE_COORD3) return;
    cAudioEngine* engine = cAudioEngine::Instance();
    if (engine == nullptr) return;
    // The request id tells which playing sound to move; the position is the only other field set
    // here.
    cAudioMessage modify(AUDIOMSG_MODIFY);
    modify.SetInt("ReqID", mReqID);
    modify.SetPosition(field.AsVector());
    engine->PostMessage(modify, 0, false);
}

void cAudioProximityLoader::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const tKeyTable KEYS{"Position", "LoadRadius"};
    switch (KEYS.Find(key)) {
        case 0: value.ToCOORD3(&mPosition); break;
        case 1: mLoadRadius = value.ToFloat(); break;
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}

void cAudioEventFieldVariant::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const tKeyTable KEYS{"EventFieldVariant", "EventValue"};
    switch (KEYS.Find(key)) {
        case 0: mEventField = NameHashOrNone(value); break;
        // The text decides the type: "3" is stored as an integer, "2.5" as a float and a plain
        // word as its hash.
        case 1: ReadTypedValue(value, &mEventValue); break;
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}

void cAudioLogicFilter::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const tKeyTable KEYS{"TriggerEvent", "ConditionVariable", "ConditionOperator", "ConditionValue",
                                "ChildBooleanOperator"};
    switch (KEYS.Find(key)) {
        case 0: mTriggerEvent = NameHashOrNone(value); break;
        case 1: mConditionVariable = NameHashOrNone(value); break;
        case 2: mConditionOperator = value.ToInt(); break;
        // Keeps the type of its text, whereas cAudioAction holds its condition value as a float,
        // so a filter can also hold a name or a boolean.
        case 3: ReadTypedValue(value, &mConditionValue); break;
        case 4: mChildBooleanOperator = value.ToInt(); break;
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}
