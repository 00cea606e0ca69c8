// Parameter curves over the locked node pool, ramps, the curve store's sampled curves and the legacy
// lookup.
#include "library/audiolib/common/audioparamcurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiostore.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"

namespace {

tAudioCurveNodePool* gNodePool = nullptr;
std::atomic<uint32_t> gNodePoolGeneration{1};
cAudioCurveStore* gCurveStore = nullptr;

constexpr uint32_t ACTIVE = HashName("Active");
constexpr uint32_t TIME = HashName("Time");

float ClampFloat(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

bool CreateAudioParamCurveNodePool(int32_t count, int32_t heap) {
    if (gNodePool != nullptr || count <= 0) return false;
    gNodePool = new (MAP_AUDIO, heap, MEM_PERM) tAudioCurveNodePool;
    if (gNodePool == nullptr) return false;
    if (!gNodePool->Create(count, MAP_AUDIO, heap, MEM_PERM)) {
        delete gNodePool;
        gNodePool = nullptr;
        return false;
    }
    gNodePoolGeneration.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void DestroyAudioParamCurveNodePool() {
    if (gNodePool == nullptr) return;
    gNodePoolGeneration.fetch_add(1, std::memory_order_relaxed);
    delete gNodePool;
    gNodePool = nullptr;
}

tAudioCurveNodePool* GetAudioParamCurveNodePool() { return gNodePool; }

// ---- Curves ----

cAudioParamCurve::~cAudioParamCurve() { ClearNodes(); }

void cAudioParamCurve::ClearNodes() {
    // Nodes of a pool that is gone are dropped, not handed to another.
    const bool live = gNodePool != nullptr && mPoolGeneration == gNodePoolGeneration.load(std::memory_order_relaxed);
    for (tAudioCurveNode* node = mFirst; node != nullptr && live;) {
        tAudioCurveNode* next = node->mNext;
        node->mNext = nullptr;
        gNodePool->Free(node);
        node = next;
    }
    mFirst = mLast = nullptr;
}

bool cAudioParamCurve::AddNode(int32_t type, float position, float value) {
    tAudioCurveNode* node = gNodePool != nullptr ? gNodePool->Allocate() : nullptr;
    if (node == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: SFX out of curve nodes. Increase pool size.");
        return false;
    }
    node->mType = type;
    node->mPosition = position;
    node->mValue = value;
    node->mNext = nullptr;
    if (mFirst == nullptr) {
        mPoolGeneration = gNodePoolGeneration.load(std::memory_order_relaxed);
        mFirst = mLast = node;
        return true;
    }
    // A position that is not above the last one (NaN included) keeps the nodes sorted by refusing it.
    if (!(position > mLast->mPosition)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    position == mLast->mPosition ? "Warning: SFX - duplicate curve node in value!!!."
                                                 : "Warning: SFX - curve nodes not sorted!!!.");
        gNodePool->Free(node);
        return false;
    }
    mLast->mNext = node;
    mLast = node;
    return true;
}

int32_t cAudioParamCurve::CountNodes() const {
    int32_t count = 0;
    for (const tAudioCurveNode* node = mFirst; node != nullptr; node = node->mNext) ++count;
    return count;
}

float AudioCurveSegment(const tAudioCurveNode& a, const tAudioCurveNode& b, float x) {
    const float span = b.mPosition - a.mPosition;
    const float d = b.mValue - a.mValue;
    if (a.mType < AUDIO_CURVE_EXPONENTIAL || a.mType > AUDIO_CURVE_POWER) {
        if (!(span > 0.0f)) return 1.0f;
        return a.mValue + ClampFloat((x - a.mPosition) / span, 0.0f, 1.0f) * d;
    }
    if (d == 0.0f || !(span > 0.0f)) return a.mValue;
    const float f = (x - a.mPosition) / span;
    const float lo = a.mValue < b.mValue ? a.mValue : b.mValue;
    switch (a.mType) {
        case AUDIO_CURVE_EXPONENTIAL:
            return d < 0.0f ? lo - d * std::exp(-5.0f * f) : lo + d * (1.0f - std::exp(-5.0f * f));
        case AUDIO_CURVE_LOGARITHMIC:
            return d < 0.0f ? lo - d * (1.0f - std::exp(-5.0f * (1.0f - f))) : lo + d * std::exp(-5.0f * (1.0f - f));
        default:
            return d < 0.0f ? lo - d * (1.0f - f * f) : lo + d * (1.0f - (1.0f - f) * (1.0f - f));
    }
}

float cAudioParamCurve::Evaluate(float x) const {
    if (mFirst == nullptr) return 0.0f;
    if (x <= mFirst->mPosition) return mFirst->mValue;
    if (x >= mLast->mPosition) {
        // A last position at or below 0 would make the remainder NaN: such a curve does not loop.
        if (!mLooped || !(mLast->mPosition > 0.0f)) return mLast->mValue;
        x = std::fmod(x, mLast->mPosition);
        if (x <= mFirst->mPosition) return mFirst->mValue;
    }
    for (const tAudioCurveNode* a = mFirst; a->mNext != nullptr; a = a->mNext)
        if (a->mNext->mPosition > x) return AudioCurveSegment(*a, *a->mNext, x);
    return mLast->mValue;
}

float cAudioParamCurve::Map(float input) const {
    const float low = mInputMin < mInputMax ? mInputMin : mInputMax;
    const float high = mInputMin < mInputMax ? mInputMax : mInputMin;
    const float u = ClampFloat(input, low, high);
    const float width = mInputMax - mInputMin;
    // A zero-width input range evaluates the curve at its start.
    const float n = width != 0.0f && std::isfinite(width) ? (u - mInputMin) / width : 0.0f;
    const float value = mOutputMin + Evaluate(n) * (mOutputMax - mOutputMin);
    const float outLow = mOutputMin < mOutputMax ? mOutputMin : mOutputMax;
    const float outHigh = mOutputMin < mOutputMax ? mOutputMax : mOutputMin;
    return ClampFloat(value, outLow, outHigh);
}

void cAudioParamCurve::StartRamp(const void* owner, uint32_t outputParam, float duration) {
    if (!(duration > 0.0f)) return;
    if (!IsEmpty()) {
        dbAssertFailed("IsEmpty() == true && \"We're leaking nodes!!!\"", __FILE__, __LINE__);
        // The nodes go back, so the ramp's own are the only ones.
        ClearNodes();
    }
    AddNode(AUDIO_CURVE_LINEAR, 0.0f, 0.0f);
    AddNode(AUDIO_CURVE_LINEAR, 1.0f, 1.0f);
    mInputScope = INPUT_SCOPE_TIME;
    mInputParam = TIME;
    mOutputParam = outputParam;
    mOwner = owner;
    mIsRelative = false;
    mLooped = false;
    mDuration = duration;
}

void cAudioParamCurve::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    enum {
        INPUT_SCOPE,
        INPUT_PATH,
        INPUT_PARAM,
        OUTPUT_PARAM,
        IS_RELATIVE,
        LOOPED,
        INPUT_MIN,
        INPUT_MAX,
        OUTPUT_MIN,
        OUTPUT_MAX,
        NODES,
        KEY_COUNT
    };
    static const char* const NAMES[KEY_COUNT] = {"InputScope", "InputPath", "InputParam", "OutputParam",
                                                 "IsRelative", "Looped",    "InputMin",   "InputMax",
                                                 "OutputMin",  "OutputMax", "Nodes"};
    int32_t which = 0;
    while (which < KEY_COUNT && HashNameNoCase(NAMES[which]) != key.mNoCaseHash) ++which;
    switch (which) {
        case INPUT_SCOPE: mInputScope = AudioTextToInt(value); break;
        case INPUT_PATH: {
            int32_t length = value.GetLength() < NAME_SIZE - 1 ? value.GetLength() : NAME_SIZE - 1;
            if (length < 0 || value.GetText() == nullptr) length = 0;
            if (length > 0) std::memcpy(mInputPath, value.GetText(), static_cast<size_t>(length));
            mInputPath[length] = '\0';
            break;
        }
        case INPUT_PARAM: mInputParam = value.ToHash(); break;
        case OUTPUT_PARAM: mOutputParam = value.ToHash(); break;
        case IS_RELATIVE: mIsRelative = AudioTextToBool(value); break;
        case LOOPED: mLooped = AudioTextToBool(value); break;
        case INPUT_MIN: mInputMin = AudioTextToFloat(value); break;
        case INPUT_MAX: mInputMax = AudioTextToFloat(value); break;
        case OUTPUT_MIN: mOutputMin = AudioTextToFloat(value); break;
        case OUTPUT_MAX: mOutputMax = AudioTextToFloat(value); break;
        case NODES: {
            // "x,y,x,y,...": linear nodes in the order given, at most 16 pairs.
            float values[MAX_TEXT_NODES * 2];
            const int32_t count = value.ToFloats(values, MAX_TEXT_NODES * 2) / 2;
            ClearNodes();
            for (int32_t i = 0; i < count; ++i) AddNode(AUDIO_CURVE_LINEAR, values[2 * i], values[2 * i + 1]);
            break;
        }
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}

void cAudioParamCurve::Apply(cAudioObject& target, float /*now*/) const {
    const cAudioObject* source = &target;
    if (mInputPath[0] != '\0') {
        tAudioObjectURL url;
        url.Parse(mInputPath, static_cast<int32_t>(std::strlen(mInputPath)));
        source = ResolveObjectURL(url);
        if (source == nullptr) return;
    }
    float output = Map(source->GetParamValue(mInputParam));
    if (mIsRelative) output += target.GetParamValue(mOutputParam);
    target.SetParamValue(mOutputParam, output);
}

bool cAudioParamCurve::DrivesActive() const { return mOutputParam == ACTIVE; }

float ValueThroughFirstCurve(const cAudioObject& object, float input) {
    const cAudioObject* child = cAudioObject::FindChildOfClass(&object, cAudioParamCurve::CLASS_HASH);
    return child != nullptr ? static_cast<const cAudioParamCurve*>(child)->Map(input) : input;
}

// ---- Sampled curves ----

float SampledCurveLookup(const tAudioSampledCurve& curve, float x) {
    if (!curve.mReady || std::isnan(x) || curve.mCount <= 0 || curve.mPoints == nullptr) return 0.0f;
    int32_t low = 0;
    int32_t high = curve.mCount - 1;
    int32_t looked = 0;
    while (low <= high) {
        looked = low + (high - low) / 2;
        const float at = curve.mPoints[looked].mX;
        if (at == x) return curve.mPoints[looked].mY;
        if (at < x)
            low = looked + 1;
        else
            high = looked - 1;
    }
    // The search ends between high and low (low = high + 1).
    if (high < 0 || low >= curve.mCount) return curve.mPoints[looked].mY;
    const tAudioSampledCurve::tPoint& a = curve.mPoints[high];
    const tAudioSampledCurve::tPoint& b = curve.mPoints[low];
    if (!(b.mX > a.mX)) return b.mY;
    return a.mY + ClampFloat((x - a.mX) / (b.mX - a.mX), 0.0f, 1.0f) * (b.mY - a.mY);
}

cAudioCurveStore* GetAudioCurveStore() { return gCurveStore; }
void SetAudioCurveStore(cAudioCurveStore* store) { gCurveStore = store; }

void cAudioCurveStore::Clear() {
    for (int32_t i = 0; i < mCount; ++i) {
        delete[] mCurves[i].mPoints;
        mCurves[i].mPoints = nullptr;
    }
    delete[] mCurves;
    mCurves = nullptr;
    mCount = mCapacity = 0;
}

void cAudioCurveStore::Sort() {
    if (mCount <= 0) return;
    std::stable_sort(mCurves, mCurves + mCount, [](const tAudioSampledCurve& a, const tAudioSampledCurve& b) {
        return static_cast<int32_t>(a.mNameHash) < static_cast<int32_t>(b.mNameHash);
    });
}

int32_t cAudioCurveStore::FindCurve(uint32_t nameHash, const tAudioSampledCurve** out) const {
    if (out == nullptr) return ERROR_NO_OUTPUT;
    *out = nullptr;
    int32_t low = 0;
    int32_t high = mCount - 1;
    const int32_t key = static_cast<int32_t>(nameHash);
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int32_t at = static_cast<int32_t>(mCurves[middle].mNameHash);
        if (at == key) {
            *out = &mCurves[middle];
            return 0;
        }
        if (at < key)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return ERROR_DATA_NOT_FOUND;
}

int32_t cAudioCurveStore::FindCurveByName(const char* name, const tAudioSampledCurve** out) const {
    return FindCurve(name != nullptr ? HashName(name) : 0xFFFFFFFFu, out);
}

int32_t cAudioCurveStore::GetReadyCount() const {
    int32_t ready = 0;
    for (int32_t i = 0; i < mCount; ++i) ready += mCurves[i].mReady ? 1 : 0;
    return ready;
}

namespace {

// The tokens of a text of known length: runs of non-blank characters, "{" and "}" on their own.
class cCurveTokens {
public:
    cCurveTokens(const char* text, int32_t length) : mAt(text), mEnd(text + (length > 0 ? length : 0)) {}
    bool Next(const char** start, int32_t* length) {
        while (mAt < mEnd && (IsBlank(*mAt) || *mAt == '\0')) ++mAt;
        if (mAt >= mEnd) return false;
        *start = mAt;
        if (*mAt == '{' || *mAt == '}') {
            ++mAt;
        } else {
            while (mAt < mEnd && !IsBlank(*mAt) && *mAt != '\0' && *mAt != '{' && *mAt != '}') ++mAt;
        }
        *length = static_cast<int32_t>(mAt - *start);
        return true;
    }

private:
    const char* mAt;
    const char* mEnd;
};

bool IsToken(const char* start, int32_t length, const char* word) {
    return CompareTokenNoCase(start, length, word) == 0 && static_cast<int32_t>(std::strlen(word)) == length;
}

// A number token: decimal digits with at most one point and a leading minus.
bool ReadNumber(const char* start, int32_t length, float* out) {
    char text[32];
    if (length <= 0 || length >= static_cast<int32_t>(sizeof(text)) || !IsNumberText(start, length)) return false;
    std::memcpy(text, start, static_cast<size_t>(length));
    text[length] = '\0';
    *out = std::strtof(text, nullptr);
    return std::isfinite(*out);
}

}  // namespace

int32_t cAudioCurveStore::LoadText(const char* text, int32_t length) {
    Clear();
    if (text == nullptr || length <= 0) return 0;
    mCurves = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) tAudioSampledCurve[MAX_CURVES];
    if (mCurves == nullptr) return 0;
    mCapacity = MAX_CURVES;
    cCurveTokens tokens(text, length);
    const char* start = nullptr;
    int32_t size = 0;
    bool refused = false;
    while (tokens.Next(&start, &size)) {
        if (!IsToken(start, size, "{")) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Curve Store: text outside a curve block.");
            continue;
        }
        if (mCount >= MAX_CURVES) {
            if (!refused)
                AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Curve Store holds at most %d curves.",
                            MAX_CURVES);
            refused = true;
            while (tokens.Next(&start, &size) && !IsToken(start, size, "}")) {
            }
            continue;
        }
        tAudioSampledCurve& curve = mCurves[mCount++];
        curve = tAudioSampledCurve{};
        bool named = false;
        bool sound = true;
        int32_t declared = -1;
        bool closed = false;
        while (tokens.Next(&start, &size)) {
            if (IsToken(start, size, "}")) {
                closed = true;
                break;
            }
            if (IsToken(start, size, "Name")) {
                named = tokens.Next(&start, &size) && !IsToken(start, size, "}");
                if (named) curve.mNameHash = HashName(start, size);
            } else if (IsToken(start, size, "PointCount")) {
                float count = 0.0f;
                if (curve.mPoints != nullptr || !tokens.Next(&start, &size) || !ReadNumber(start, size, &count) ||
                    count < 1.0f || count > static_cast<float>(MAX_POINTS) || count != std::floor(count)) {
                    sound = false;
                    continue;
                }
                declared = static_cast<int32_t>(count);
                curve.mPoints = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) tAudioSampledCurve::tPoint[declared];
                if (curve.mPoints == nullptr) sound = false;
            } else if (IsToken(start, size, "Point")) {
                float x = 0.0f;
                float y = 0.0f;
                const bool read = tokens.Next(&start, &size) && ReadNumber(start, size, &x) &&
                                  tokens.Next(&start, &size) && ReadNumber(start, size, &y);
                if (!read || curve.mPoints == nullptr || curve.mCount >= declared || x < 0.0f || x > 1.0f ||
                    y < 0.0f || y > 1.0f || (curve.mCount > 0 && !(x > curve.mPoints[curve.mCount - 1].mX))) {
                    sound = false;
                    continue;
                }
                curve.mPoints[curve.mCount++] = {x, y};
            } else {
                sound = false;
            }
        }
        curve.mReady = sound && closed && named && declared > 0 && curve.mCount == declared;
        if (!curve.mReady)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                        "Warning: Curve Store entry %d is not ready (name, points within 0..1 rising in x, or "
                        "their count).",
                        mCount - 1);
    }
    Sort();
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Curve Store loaded %d/%d entries.", GetReadyCount(), mCount);
    return mCount;
}

int32_t cAudioCurveStore::Load(const char* rootPath) {
    char path[AUDIO_ROOT_PATH_SIZE + 16];
    std::snprintf(path, sizeof(path), "%scurves.txt", rootPath != nullptr ? rootPath : "");
    uint32_t size = 0;
    char* text = cFileSystem::LoadTextFile(path, MAP_AUDIO, GetAudioHeap(), MEM_TEMP, 4, &size);
    if (text == nullptr) {
        Clear();
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Curve Store could not read %s.", path);
        return -1;
    }
    const int32_t count = LoadText(text, static_cast<int32_t>(size));
    cMemSystem::Free(text);
    return count;
}

// ---- The legacy lookup ----

void cLegacyCurveLookup::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    enum { CURVE_NAME, INPUT_MIN, INPUT_MAX, OUTPUT_MIN, OUTPUT_MAX, THRESHOLD, KEY_COUNT };
    static const char* const NAMES[KEY_COUNT] = {"CurveName", "InputMin",  "InputMax",
                                                 "OutputMin", "OutputMax", "InputMinIsThreshold"};
    int32_t which = 0;
    while (which < KEY_COUNT && HashNameNoCase(NAMES[which]) != key.mNoCaseHash) ++which;
    switch (which) {
        case CURVE_NAME: mCurveName = value.IsEmpty() ? 0xFFFFFFFFu : value.ToHash(); break;
        case INPUT_MIN: mInputMin = AudioTextToFloat(value); break;
        case INPUT_MAX: mInputMax = AudioTextToFloat(value); break;
        case OUTPUT_MIN: mOutputMin = AudioTextToFloat(value); break;
        case OUTPUT_MAX: mOutputMax = AudioTextToFloat(value); break;
        case THRESHOLD: mInputMinIsThreshold = AudioTextToBool(value); break;
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}

bool cLegacyCurveLookup::OnBlockEnd() {
    if (mInputMin > mInputMax) mInputMin = mInputMax;
    if (mOutputMin > mOutputMax) mOutputMin = mOutputMax;
    return true;
}

int32_t cLegacyCurveLookup::Lookup(const cAudioCurveStore* store, float input, float* output) const {
    if (mInputMinIsThreshold && input < mInputMin) return RESULT_BELOW_THRESHOLD;
    if (store == nullptr || mCurveName == 0xFFFFFFFFu) return RESULT_FAILED;
    const tAudioSampledCurve* curve = nullptr;
    if (store->FindCurve(mCurveName, &curve) != 0 || curve == nullptr) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "Warning: LegacyCurveLookup could not find curve with hash = %d (0x%X)",
                    static_cast<int32_t>(mCurveName), mCurveName);
        return RESULT_FAILED;
    }
    const float width = mInputMax - mInputMin;
    if (!(width > 0.0f)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "Warning: LegacyCurveLookup input range %f .. %f is empty.", mInputMin, mInputMax);
        return RESULT_FAILED;
    }
    const float y = SampledCurveLookup(*curve, input / width);
    if (output != nullptr) *output = mOutputMin + y * (mOutputMax - mOutputMin);
    return 0;
}
