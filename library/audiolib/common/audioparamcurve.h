// Parameter curves: an input (time since an instance started, a request variable, an object's
// parameter) mapped onto an output parameter through typed segments whose nodes come from one locked
// engine-wide pool; the ramps requests move their local variables with; the sampled curves of the
// curve store ("curves.txt") and the legacy lookup that reads one of them by name.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audiopool.h"

// Segment shapes: a node's type shapes the segment that starts at it.
enum : int32_t {
    AUDIO_CURVE_LINEAR = 0,
    AUDIO_CURVE_EXPONENTIAL = 1,
    AUDIO_CURVE_LOGARITHMIC = 2,
    AUDIO_CURVE_POWER = 3,
};

struct tAudioCurveNode {
    int32_t mType = AUDIO_CURVE_LINEAR;
    float mPosition = 0.0f;
    float mValue = 0.0f;
    tAudioCurveNode* mNext = nullptr;
};
using tAudioCurveNodePool = cAudioPool<tAudioCurveNode>;

// The one node pool of every curve, taken and given back under its own lock. Its making and
// destruction move a generation on: a curve that outlived its pool gives nothing back into another.
bool CreateAudioParamCurveNodePool(int32_t count, int32_t heap);
void DestroyAudioParamCurveNodePool();
tAudioCurveNodePool* GetAudioParamCurveNodePool();

class cAudioParamCurve : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioParamCurve");
    static constexpr const char* CLASS_NAME = "cAudioParamCurve";
    static constexpr int32_t MAX_TEXT_NODES = 16;  // the "Nodes" key's pairs
    // Where a curve's input comes from when it is not time: a global parameter, the object its input
    // path names, or (any other scope) the source object it is evaluated for.
    static constexpr int32_t INPUT_SCOPE_GLOBAL = 0;
    static constexpr int32_t INPUT_SCOPE_SOURCE = 1;
    static constexpr int32_t INPUT_SCOPE_PATH = 2;
    static constexpr int32_t INPUT_SCOPE_TIME = 2;

    cAudioParamCurve() = default;
    // Gives the nodes back.
    ~cAudioParamCurve() override;

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }

    // Appends a node; a position equal to the last one's or below it is refused with a warning, and an
    // empty pool with an error.
    bool AddNode(int32_t type, float position, float value);
    void ClearNodes();
    bool IsEmpty() const { return mFirst == nullptr; }
    int32_t CountNodes() const;
    // The curve's value at x: 0 without nodes, the end values beyond the ends unless looped.
    float Evaluate(float x) const;
    // An input within the input range, normalised, evaluated and scaled onto the output range.
    float Map(float input) const;
    // The ramp of a request's local variable: nodes (0, 0) and (1, 1) over the duration, driven by time.
    void StartRamp(const void* owner, uint32_t outputParam, float duration);
    // The curve applied to the target: its input read from the target (or the object its input path
    // names), mapped, written to its output parameter (added for a relative curve).
    void Apply(cAudioObject& target, float now) const;
    bool DrivesActive() const;

    // The curve's output for x (time, or the input its scope names) written to the source with
    // SetParamValue, combined with the current output value for a relative curve (multiplied for
    // "Amplitude", added otherwise). 0, or the global lookup's error when a global input is missing.
    int32_t Evaluate(cAudioObject* source, float x);
    // The output for x, unlooped and as it is, added to the message as a float field named by the
    // output parameter. False when the input cannot be read (a source-object scope has no source here).
    bool Apply(cAudioMessage& message, float x) const;
    // Whether a curve on time has reached its end at t: one without nodes always has; a curve on any
    // other input never finishes.
    bool IsFinished(float t) const;
    // A scope-2 curve binds its input source to the object its own "InputPath" names.
    bool OnBlockEnd() override;
    const cAudioObject* GetInputSource() const { return mInputSource; }

    int32_t mInputScope = INPUT_SCOPE_SOURCE;
    uint32_t mInputParam = HashName("Time");
    uint32_t mOutputParam = HashName("Volume");
    bool mIsRelative = true;
    bool mLooped = false;
    float mInputMin = 0.0f;
    float mInputMax = 10.0f;
    float mOutputMin = -100.0f;
    float mOutputMax = 12.0f;
    const void* mOwner = nullptr;
    tAudioCurveNode* mFirst = nullptr;
    tAudioCurveNode* mLast = nullptr;
    float mDuration = 0.0f;
    char mInputPath[NAME_SIZE] = {};

private:
    // The step-1 to step-4 output for an input already read; looping only when asked.
    float Output(float input, bool mayLoop) const;
    // The input for x by the input parameter and scope; false when it cannot be read (the error of a
    // global lookup in result).
    bool ReadInput(const cAudioObject* source, float x, float* input, int32_t* result) const;
    void ReadNodeText(const cTextSpan& value);
    static bool IsNodeText(const cTextSpan& value);

    uint32_t mPoolGeneration = 0;
    const cAudioObject* mInputSource = nullptr;
};

// The sound-effect tracks' curves, made at engine start-up from the configuration; none before.
using tAudioParamCurvePool = cAudioPool<cAudioParamCurve>;
tAudioParamCurvePool* GetTrackCurvePool();

// The segment value between nodes a and b at x, by the shape of a.
float AudioCurveSegment(const tAudioCurveNode& a, const tAudioCurveNode& b, float x);
// An object's input through the map of its first curve child, or the input itself without one.
float ValueThroughFirstCurve(const cAudioObject& object, float input);

// A sampled curve of the curve store: (x, y) samples sorted by x.
struct tAudioSampledCurve {
    struct tPoint {
        float mX;
        float mY;
    };
    uint32_t mNameHash = 0;
    int32_t mCount = 0;
    tPoint* mPoints = nullptr;  // owned
    bool mReady = false;
};
// 0 for a curve not ready or an x that is not a number; an exact sample's y, else between the two
// neighbours of the search.
float SampledCurveLookup(const tAudioSampledCurve& curve, float x);

class cAudioCurveStore {
public:
    static constexpr int32_t MAX_CURVES = 32;
    static constexpr int32_t ERROR_NO_OUTPUT = -4;
    static constexpr int32_t ERROR_DATA_NOT_FOUND = -7;

    cAudioCurveStore() = default;
    ~cAudioCurveStore() { Clear(); }
    cAudioCurveStore(const cAudioCurveStore&) = delete;
    cAudioCurveStore& operator=(const cAudioCurveStore&) = delete;

    // "curves.txt" under the root: blocks of "Name", "PointCount" and "Point" x y inside "{ }", at most
    // 32 curves, each point kept within 0..1. A curve is ready when every point was given within 0..1
    // and x rises strictly; one that is not stays loaded. A count is checked against what the rest of
    // the text can hold before it sizes anything. Logs "Curve Store loaded %d/%d entries." (read,
    // capacity); the number of curves read (-1 for no file).
    int32_t Load(const char* rootPath);
    // The same from text in memory (the file's contents, or a test's).
    int32_t LoadText(const char* text, int32_t length);
    void Sort();
    // 0 and the curve; -7 and none when it is missing; -4 without an out pointer.
    int32_t FindCurve(uint32_t nameHash, const tAudioSampledCurve** out) const;
    int32_t FindCurveByName(const char* name, const tAudioSampledCurve** out) const;
    void Clear();
    int32_t GetCount() const { return mCount; }
    int32_t GetReadyCount() const;
    const tAudioSampledCurve* GetCurve(int32_t index) const {
        return index >= 0 && index < mCount ? &mCurves[index] : nullptr;
    }

private:
    tAudioSampledCurve* mCurves = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
};

// The engine's curve store, or none (made at start-up when the configuration asks for curves).
cAudioCurveStore* GetAudioCurveStore();
void SetAudioCurveStore(cAudioCurveStore* store);

class cLegacyCurveLookup : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cLegacyCurveLookup");
    static constexpr const char* CLASS_NAME = "cLegacyCurveLookup";
    static constexpr int32_t RESULT_BELOW_THRESHOLD = -8;
    static constexpr int32_t RESULT_FAILED = -5;

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    // Lowers a minimum above its maximum to it.
    bool OnBlockEnd() override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }

    // 0 and the output; -8 below the threshold; -5 without a store, a name, the curve or an input range.
    int32_t Lookup(const cAudioCurveStore* store, float input, float* output) const;

    uint32_t mCurveName = 0xFFFFFFFFu;
    float mInputMin = 0.0f;
    float mInputMax = 1.0f;
    float mOutputMin = 0.0f;
    float mOutputMax = 1.0f;
    bool mInputMinIsThreshold = false;
};
