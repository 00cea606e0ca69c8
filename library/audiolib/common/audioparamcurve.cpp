// Parameter curves over the locked node pool, ramps, the curve store's sampled curves and the legacy
// lookup.
#include "library/audiolib/common/audioparamcurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/common/audiostore.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"

namespace {

// The pool that AddNode and ClearNodes share. While it is null AddNode fails, so it must be
// created before curves are loaded or ramps started.
tAudioCurveNodePool* gNodePool = nullptr;
// Tells the nodes of one pool from those of another. With the pool created at 2, a curve records 2
// along with its first node; after a destroy and a new create the number is 4, and that curve's
// ClearNodes drops its stale pointers instead of freeing them into the new pool.
std::atomic<uint32_t> gNodePoolGeneration{1};
cAudioCurveStore* gCurveStore = nullptr;

constexpr uint32_t ACTIVE = HashName("Active");
constexpr uint32_t TIME = HashName("Time");

// Needs low <= high, so callers with a range that may be reversed order the two ends first. NaN
// fails both comparisons and passes through unchanged.
float ClampFloat(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

// Refuses to replace an existing pool: a second call returns false and leaves the first one in
// use.
bool CreateAudioParamCurveNodePool(int32_t count, int32_t heap) {
    if (gNodePool != nullptr || count <= 0) return false;
    gNodePool = new (MAP_AUDIO, heap, MEM_PERM) tAudioCurveNodePool;
    if (gNodePool == nullptr) return false;
    if (!gNodePool->Create(count, MAP_AUDIO, heap, MEM_PERM)) {
        // A pool without its nodes is taken down again, which leaves gNodePool null, so a later
        // call can try once more.
        delete gNodePool;
        gNodePool = nullptr;
        return false;
    }
    gNodePoolGeneration.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Curves that still hold nodes are not visited here. The new generation number is what tells their
// ClearNodes, which the destructor runs too, not to touch memory that went with the pool.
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
        // The link is read before the node is unlinked and handed back, because after Free the
        // node belongs to the pool again.
        tAudioCurveNode* next = node->mNext;
        node->mNext = nullptr;
        gNodePool->Free(node);
        node = next;
    }
    // Both ends are reset even when nothing was freed, so the curve counts as empty and can take
    // nodes from the current pool.
    mFirst = mLast = nullptr;
}

// Appends at the end of the list; positions must rise strictly. The node is taken from the pool
// before the order is checked, so a refusal has to give it back. False means that the curve is
// unchanged.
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
        // The generation is recorded with the first node alone, since that is when the curve
        // becomes tied to a pool. The first node is accepted at whatever position it has.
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

// The left node's type picks the shape of the whole segment, and a type outside the exponential to
// power range counts as linear. Linear from 2 at position 0 to 4 at position 1 gives 2.5 at x =
// 0.25.
float AudioCurveSegment(const tAudioCurveNode& a, const tAudioCurveNode& b, float x) {
    const float span = b.mPosition - a.mPosition;
    const float d = b.mValue - a.mValue;
    if (a.mType < AUDIO_CURVE_EXPONENTIAL || a.mType > AUDIO_CURVE_POWER) {
        if (!(span > 0.0f)) return 1.0f;
        return a.mValue + ClampFloat((x - a.mPosition) / span, 0.0f, 1.0f) * d;
    }
    // Equal values need no shaping, and leaving here also keeps the division below away from a
    // zero or NaN span.
    if (d == 0.0f || !(span > 0.0f)) return a.mValue;
    // Not clamped, unlike the linear case: the caller must pass an x between the two nodes, as
    // Evaluate does.
    const float f = (x - a.mPosition) / span;
    const float lo = a.mValue < b.mValue ? a.mValue : b.mValue;
    // Halfway through a rise from 0 to 1, exponential gives 1 - e^-2.5, about 0.918, logarithmic
    // gives e^-2.5, about 0.082, and power gives 0.75. The exponential shape ends about 0.7% of
    // the step short of b's value and the logarithmic one starts that far off a's value, so a
    // small jump at a node is part of these shapes.
    switch (a.mType) {
        case AUDIO_CURVE_EXPONENTIAL:
            return d < 0.0f ? lo - d * std::exp(-5.0f * f) : lo + d * (1.0f - std::exp(-5.0f * f));
        case AUDIO_CURVE_LOGARITHMIC:
            return d < 0.0f ? lo - d * (1.0f - std::exp(-5.0f * (1.0f - f))) : lo + d * std::exp(-5.0f * (1.0f - f));
        default:
            return d < 0.0f ? lo - d * (1.0f - f * f) : lo + d * (1.0f - (1.0f - f) * (1.0f - f));
    }
}

// Works on node positions, not on the input range that Map and Output handle. Outside the nodes
// the end values hold unless the curve loops. No nodes gives 0, and a NaN x fails the comparisons
// and ends at the last node's value.
float cAudioParamCurve::Evaluate(float x) const {
    if (mFirst == nullptr) return 0.0f;
    if (x <= mFirst->mPosition) return mFirst->mValue;
    if (x >= mLast->mPosition) {
        // A last position at or below 0 would make the remainder NaN: such a curve does not loop.
        if (!mLooped || !(mLast->mPosition > 0.0f)) return mLast->mValue;
        // With the last node at 2, x = 2.5 becomes 0.5, and x = 2 itself becomes 0, the start of
        // the next round.
        x = std::fmod(x, mLast->mPosition);
        if (x <= mFirst->mPosition) return mFirst->mValue;
    }
    // Takes the first segment whose right node lies beyond x. An x exactly on an inner node
    // therefore belongs to the segment on its right and uses that node's shape.
    for (const tAudioCurveNode* a = mFirst; a->mNext != nullptr; a = a->mNext)
        if (a->mNext->mPosition > x) return AudioCurveSegment(*a, *a->mNext, x);
    return mLast->mValue;
}

// Scales the input to 0..1, runs it through the nodes and scales the result to the output range.
// With input 0..10, output 100..200 and a straight line from 0,0 to 1,1, an input of 5 gives 150.
float cAudioParamCurve::Map(float input) const {
    // Either range may be written backwards, so the clamp uses ordered ends while the scaling
    // keeps the given ones. With InputMin 10 and InputMax 0, an input of 2.5 gives (2.5 - 10) /
    // -10 = 0.75.
    const float low = mInputMin < mInputMax ? mInputMin : mInputMax;
    const float high = mInputMin < mInputMax ? mInputMax : mInputMin;
    const float u = ClampFloat(input, low, high);
    const float width = mInputMax - mInputMin;
    // A zero-width input range evaluates the curve at its start.
    const float n = width != 0.0f && std::isfinite(width) ? (u - mInputMin) / width : 0.0f;
    const float value = mOutputMin + Evaluate(n) * (mOutputMax - mOutputMin);
    const float outLow = mOutputMin < mOutputMax ? mOutputMin : mOutputMax;
    const float outHigh = mOutputMin < mOutputMax ? mOutputMax : mOutputMin;
    // Node values may lie outside 0..1; this clamp keeps the result within the output range all
    // the same.
    return ClampFloat(value, outLow, outHigh);
}

// Turns the curve into a straight 0 to 1 ramp over time for one output parameter. The input and
// output ranges are not set here and keep what they hold. A duration that is zero, negative or NaN
// leaves the whole curve as it was.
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
    // The order here must match NAMES, because the index found there is used as the case. A key
    // that matches no name leaves which at KEY_COUNT and goes to the base class.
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
            // A new path makes the earlier binding stale; OnBlockEnd looks the source up again.
            mInputSource = nullptr;
            // A longer path is cut so that the terminator still fits. A null or empty text stores
            // an empty path, which Apply on a target reads as "use the target itself".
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
            if (IsNodeText(value)) {
                ReadNodeText(value);
                break;
            }
            // "x,y,x,y,...": linear nodes in the order given, at most 16 pairs.
            float values[MAX_TEXT_NODES * 2];
            // The division drops an unpaired last number: five values give two nodes.
            const int32_t count = value.ToFloats(values, MAX_TEXT_NODES * 2) / 2;
            // The new text replaces the nodes instead of adding to them. In the loop below, a pair
            // that AddNode refuses is left out and the later ones are still tried.
            ClearNodes();
            for (int32_t i = 0; i < count; ++i) AddNode(AUDIO_CURVE_LINEAR, values[2 * i], values[2 * i + 1]);
            break;
        }
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}

// Resolves the path anew on each call and does not use mInputSource or mInputScope. A path that
// leads to no object leaves the target untouched.
void cAudioParamCurve::Apply(cAudioObject& target, float /*now*/) const {
    const cAudioObject* source = &target;
    if (mInputPath[0] != '\0') {
        tAudioObjectURL url;
        url.Parse(mInputPath, static_cast<int32_t>(std::strlen(mInputPath)));
        source = ResolveObjectURL(url);
        if (source == nullptr) return;
    }
    float output = Map(source->GetParamValue(mInputParam));
    // A relative curve adds to the parameter's present value: an output of 3 on a value of 10
    // writes 13. Amplitude gets no special treatment here, unlike in Evaluate on a source.
    if (mIsRelative) output += target.GetParamValue(mOutputParam);
    target.SetParamValue(mOutputParam, output);
}

// Lets a caller tell curves that write the "Active" parameter from the others.
bool cAudioParamCurve::DrivesActive() const { return mOutputParam == ACTIVE; }

namespace {
// "(shape x y), ...": the node form, told from the landed "x,y,..." pairs by its first parenthesis.
bool IsNodeTextStart(const char* text, int32_t length) {
    int32_t at = 0;
    while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at < length && text[at] == '(';
}
bool IsNodeBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// A number of the node text from at, ending at a blank, a ")" or the end; false when none is there.
bool ReadNodeNumber(const char* text, int32_t length, int32_t* at, float* out) {
    while (*at < length && IsNodeBlank(text[*at]) && text[*at] != '\n') ++*at;
    const int32_t start = *at;
    while (*at < length && !IsNodeBlank(text[*at]) && text[*at] != ')' && text[*at] != ',') ++*at;
    // Nothing stood before the ")", the comma or the end of the line, so there is no number. This
    // is why "(0,0,0)" is not read: the numbers inside the parentheses must be separated by
    // blanks.
    if (*at == start) return false;
    // The text span need not end in a zero, so strtof works on a terminated copy. A longer number
    // is cut to its first 31 characters.
    char number[32];
    const int32_t size = *at - start < 31 ? *at - start : 31;
    std::memcpy(number, text + start, static_cast<size_t>(size));
    number[size] = '\0';
    char* end = nullptr;
    *out = std::strtof(number, &end);
    // The whole copy must have been used, so "1.5x" is refused, and so are infinities and NaN,
    // which strtof would otherwise accept.
    return end == number + size && std::isfinite(*out);
}
}  // namespace

bool cAudioParamCurve::IsNodeText(const cTextSpan& value) {
    return value.GetText() != nullptr && IsNodeTextStart(value.GetText(), value.GetLength());
}

// Reads items such as "(0 0 0), (0 1 1)", which gives two nodes. The old nodes go first, and an
// item that cannot be read ends the reading but keeps the nodes added before it.
void cAudioParamCurve::ReadNodeText(const cTextSpan& value) {
    ClearNodes();
    const char* text = value.GetText();
    const int32_t length = value.GetLength();
    int32_t at = 0;
    // Nodes until the end of the line or the first item that is not a number.
    while (at < length && text[at] != '\n' && text[at] != '\r') {
        while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == ',')) ++at;
        if (at >= length || text[at] != '(') return;
        ++at;
        float shape = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        if (!ReadNodeNumber(text, length, &at, &shape) || !ReadNodeNumber(text, length, &at, &x) ||
            !ReadNodeNumber(text, length, &at, &y))
            return;
        while (at < length && IsNodeBlank(text[at]) && text[at] != '\n') ++at;
        if (at >= length || text[at] != ')') return;
        ++at;
        // The shape is cut to a whole number. The result of AddNode is not checked, so a node out
        // of order is left out and reading goes on with the next item.
        AddNode(static_cast<int32_t>(shape), x, y);
    }
}

// Does what Map does, except that a looped curve may wrap its input before scaling. The mayLoop
// argument governs this wrap alone; Evaluate still wraps node positions by mLooped.
float cAudioParamCurve::Output(float input, bool mayLoop) const {
    if (mayLoop && mLooped && mInputMin == 0.0f && mInputMax > 0.0f) {
        // A looped curve from 0 runs round its input maximum; one whose maximum is not above 0 does not loop.
        input = std::fmod(input, mInputMax);
        // The remainder keeps the sign of the input, so it is brought back above 0. With a maximum
        // of 4, an input of 9 becomes 1, while -1 becomes 3.
        if (input < 0.0f) input += mInputMax;
    } else {
        const float low = mInputMin < mInputMax ? mInputMin : mInputMax;
        const float high = mInputMin < mInputMax ? mInputMax : mInputMin;
        input = ClampFloat(input, low, high);
    }
    const float width = mInputMax - mInputMin;
    // A zero-width input range evaluates the nodes at 0.
    const float t = width != 0.0f && std::isfinite(width) ? (input - mInputMin) / width : 0.0f;
    const float value = mOutputMin + Evaluate(t) * (mOutputMax - mOutputMin);
    const float outLow = mOutputMin < mOutputMax ? mOutputMin : mOutputMax;
    const float outHigh = mOutputMin < mOutputMax ? mOutputMax : mOutputMin;
    return ClampFloat(value, outLow, outHigh);
}

// Picks the input in a fixed order: time first, whatever the scope, then a global parameter, then
// the bound object or the given source. On false, a nonzero result is the error from the global
// lookup, and zero means that there was no object to read.
bool cAudioParamCurve::ReadInput(const cAudioObject* source, float x, float* input, int32_t* result) const {
    *result = 0;
    if (mInputParam == TIME) {
        *input = x;
        return true;
    }
    if (mInputScope == INPUT_SCOPE_GLOBAL) {
        *result = GetGlobalParam(mInputParam, input);
        return *result == 0;
    }
    // Uses the pointer that OnBlockEnd bound; the path is not resolved again here.
    const cAudioObject* from = mInputScope == INPUT_SCOPE_PATH ? mInputSource : source;
    if (from == nullptr) return false;
    *input = from->GetParamValue(mInputParam);
    return true;
}

// Writes the curve's output back to the object it was given, even when the input came from
// somewhere else. A missing source or unbound path returns 0 with nothing written, so 0 does not
// prove that a value was set.
int32_t cAudioParamCurve::Evaluate(cAudioObject* source, float x) {
    float input = 0.0f;
    int32_t result = 0;
    if (source == nullptr || !ReadInput(source, x, &input, &result)) return result;
    float output = Output(input, true);
    if (mIsRelative) {
        const float current = source->GetParamValue(mOutputParam);
        // Relative amplitude is a factor and other parameters are offsets: an output of 0.5 on a
        // current 0.5 gives 0.25 for "Amplitude" and 1.0 for the rest.
        output = mOutputParam == HashName("Amplitude") ? output * current : output + current;
    }
    source->SetParamValue(mOutputParam, output);
    return 0;
}

bool cAudioParamCurve::Apply(cAudioMessage& message, float x) const {
    // There is no object here to read from, so a curve whose input would be the source's own
    // parameter is turned away before ReadInput sees the null source.
    if (mInputParam != TIME && mInputScope != INPUT_SCOPE_GLOBAL && mInputScope != INPUT_SCOPE_PATH) return false;
    float input = 0.0f;
    int32_t result = 0;
    if (!ReadInput(nullptr, x, &input, &result)) return false;
    // The input is clamped to its range instead of wrapped, and the value is written as it is,
    // without regard to mIsRelative.
    message.SetFloat(mOutputParam, Output(input, false));
    return true;
}

// Applies to curves driven by time; others report false. A curve without nodes has nothing left to
// play and counts as finished.
bool cAudioParamCurve::IsFinished(float t) const {
    if (mInputParam != TIME) return false;
    if (mLast == nullptr) return true;
    // The last node's position is turned back into input time. With an input range of 0..4 and the
    // last node at 0.5, the curve is finished from t = 2 on. The clamp matches the scaled input,
    // which stays within 0..1.
    const float x = ClampFloat(mLast->mPosition, 0.0f, 1.0f);
    return mInputMin + x * (mInputMax - mInputMin) <= t;
}

bool cAudioParamCurve::OnBlockEnd() {
    // Each curve binds by its own path: one without an "InputPath" has no input source.
    mInputSource = nullptr;
    // Binding once at the end of the block spares ReadInput a search on each evaluation. If there
    // is no graph or no match, the source stays null and the curve writes nothing; the block
    // itself still succeeds.
    if (mInputScope == INPUT_SCOPE_PATH && mInputPath[0] != '\0') {
        cAudioSceneGraph* graph = cAudioSceneGraph::Instance();
        mInputSource = graph != nullptr ? graph->FindByRootedPath(mInputPath) : nullptr;
    }
    return true;
}

// An object without a curve child passes the input through unchanged. The cast relies on the child
// having been found by this class's hash.
float ValueThroughFirstCurve(const cAudioObject& object, float input) {
    const cAudioObject* child = cAudioObject::FindChildOfClass(&object, cAudioParamCurve::CLASS_HASH);
    return child != nullptr ? static_cast<const cAudioParamCurve*>(child)->Map(input) : input;
}

// ---- Sampled curves ----

float SampledCurveLookup(const tAudioSampledCurve& curve, float x) {
    // Curves that LoadText marked not valid end here with 0, so the search below can count on
    // rising x values.
    if (!curve.mReady || std::isnan(x) || curve.mCount <= 0 || curve.mPoints == nullptr) return 0.0f;
    int32_t low = 0;
    int32_t high = curve.mCount - 1;
    // Remembers the last point looked at. When x lies before the first point or after the last,
    // the search finishes on that end point, whose y is then the answer.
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
    // Between (0.2, 0) and (0.6, 1), x = 0.3 lies a quarter of the way along and gives 0.25.
    return a.mY + ClampFloat((x - a.mX) / (b.mX - a.mX), 0.0f, 1.0f) * (b.mY - a.mY);
}

cAudioCurveStore* GetAudioCurveStore() { return gCurveStore; }
// Just swaps the pointer; the store set before is not deleted here.
void SetAudioCurveStore(cAudioCurveStore* store) { gCurveStore = store; }

// The points belong to their curves, so they are deleted before the array that holds the pointers
// to them. A second call finds a count of 0 and null pointers and changes nothing.
void cAudioCurveStore::Clear() {
    for (int32_t i = 0; i < mCount; ++i) {
        delete[] mCurves[i].mPoints;
        mCurves[i].mPoints = nullptr;
    }
    delete[] mCurves;
    mCurves = nullptr;
    mCount = mCapacity = 0;
}

// FindCurve depends on this order. Hashes compare as signed numbers in both places, so 0x80000000
// comes before 1; changing one side alone would make searches miss. Curves with the same hash keep
// their order from the text.
void cAudioCurveStore::Sort() {
    if (mCount <= 0) return;
    std::stable_sort(mCurves, mCurves + mCount, [](const tAudioSampledCurve& a, const tAudioSampledCurve& b) {
        return static_cast<int32_t>(a.mNameHash) < static_cast<int32_t>(b.mNameHash);
    });
}

// Searches by halving, so the curves must be sorted. The output is set to null before the search
// and stays null when nothing is found. A curve marked not valid is still found;
// SampledCurveLookup is what turns it into 0.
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
    // A null name searches for the hash that LoadText gives a curve without a "Name", so it can
    // find such a curve.
    return FindCurve(name != nullptr ? HashName(name) : 0xFFFFFFFFu, out);
}

int32_t cAudioCurveStore::GetReadyCount() const {
    int32_t ready = 0;
    for (int32_t i = 0; i < mCount; ++i) ready += mCurves[i].mReady ? 1 : 0;
    return ready;
}

namespace {

// The tokens of a text of known length: words separated by blanks, quoted texts (without their
// quotes), "{" and "}" on their own; "//" comments run to the end of their line.
class cCurveTokens {
public:
    // Keeps pointers into the text and copies nothing, so the text must outlive both this object
    // and the tokens it hands out.
    cCurveTokens(const char* text, int32_t length) : mAt(text), mEnd(text + (length > 0 ? length : 0)) {}
    bool Next(const char** start, int32_t* length) {
        for (;;) {
            while (mAt < mEnd && (IsBlank(*mAt) || *mAt == '\0')) ++mAt;
            // Comments are recognised where a token would start; "a//b" is read as one word.
            if (mAt + 1 < mEnd && mAt[0] == '/' && mAt[1] == '/') {
                while (mAt < mEnd && *mAt != '\n') ++mAt;
                continue;
            }
            break;
        }
        if (mAt >= mEnd) return false;
        if (*mAt == '"') {
            *start = ++mAt;
            while (mAt < mEnd && *mAt != '"') ++mAt;
            *length = static_cast<int32_t>(mAt - *start);
            // Steps over the closing quote. If it is missing, the token runs to the end of the
            // text.
            if (mAt < mEnd) ++mAt;
            return true;
        }
        *start = mAt;
        // Braces stand alone even without blanks around them, so "Point{" comes out as two tokens.
        if (*mAt == '{' || *mAt == '}') {
            ++mAt;
        } else {
            while (mAt < mEnd && !IsBlank(*mAt) && *mAt != '\0' && *mAt != '{' && *mAt != '}') ++mAt;
        }
        *length = static_cast<int32_t>(mAt - *start);
        return true;
    }
    int64_t Left() const { return static_cast<int64_t>(mEnd - mAt); }

private:
    const char* mAt;
    const char* mEnd;
};

bool IsToken(const char* start, int32_t length, const char* word) {
    // Comparing the lengths first keeps "Point" from matching "PointCount". Case matters.
    return static_cast<int32_t>(std::strlen(word)) == length && std::memcmp(start, word, static_cast<size_t>(length)) == 0;
}

// A number token: decimal digits with at most one point and a leading minus.
bool ReadNumber(const char* start, int32_t length, float* out) {
    char text[32];
    // A token of 32 characters or more is refused, not cut, so the copy and its terminator fit in
    // the buffer.
    if (length <= 0 || length >= static_cast<int32_t>(sizeof(text)) || !IsNumberText(start, length)) return false;
    std::memcpy(text, start, static_cast<size_t>(length));
    text[length] = '\0';
    *out = std::strtof(text, nullptr);
    return std::isfinite(*out);
}

// The fewest characters a point takes in the text: "Point", two one-digit numbers and three blanks.
constexpr int64_t POINT_TEXT_SIZE = 10;

}  // namespace

// Replaces the whole store with the curves of the text and returns how many were kept, those
// marked not valid included. A null or empty text leaves the store empty.
int32_t cAudioCurveStore::LoadText(const char* text, int32_t length) {
    Clear();
    if (text == nullptr || length <= 0) return 0;
    // The array has its full size from the start, so a reference to a curve stays good while its
    // block is read.
    mCurves = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) tAudioSampledCurve[MAX_CURVES];
    if (mCurves == nullptr) return 0;
    mCapacity = MAX_CURVES;
    cCurveTokens tokens(text, length);
    const char* start = nullptr;
    int32_t size = 0;
    while (tokens.Next(&start, &size)) {
        if (!IsToken(start, size, "{")) continue;  // text outside the blocks is passed over
        if (mCount >= MAX_CURVES) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                        "Curve Store: Max entries (%d) reached.  Remaining entries will be ignored.\n", MAX_CURVES);
            break;
        }
        // The curve is counted before its block is read, so one cut off by the end of the text is
        // kept too.
        tAudioSampledCurve& curve = mCurves[mCount++];
        curve = tAudioSampledCurve{};
        curve.mNameHash = 0xFFFFFFFFu;
        // -1 means that no PointCount has been accepted yet, which is different from a declared
        // count of 0.
        int32_t declared = -1;
        bool valid = true;
        while (tokens.Next(&start, &size) && !IsToken(start, size, "}")) {
            if (IsToken(start, size, "Name")) {
                // An empty name hashes as one; a zero length would read on past the text.
                if (tokens.Next(&start, &size)) curve.mNameHash = size > 0 ? HashName(start, size) : HashName("");
            } else if (IsToken(start, size, "PointCount")) {
                float number = 0.0f;
                const bool read = tokens.Next(&start, &size) && ReadNumber(start, size, &number);
                // Fractions are dropped, so 2.7 gives 2. A missing, unreadable or negative number
                // gives -1, which is refused below.
                const int64_t count = read && number >= 0.0f && number < 2147483647.0f ? static_cast<int64_t>(number) : -1;
                // The first accepted count stands, since the points are already allocated for it;
                // taking another would lose that array.
                if (declared >= 0) {
                    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                                "Curve Store Warning: PointCount already declared as %d.  Ignoring new declaration of "
                                "%d.\n",
                                declared, static_cast<int32_t>(count));
                    continue;
                }
                // The count sizes the points: no more than the rest of the text can hold.
                if (count < 0 || count > tokens.Left() / POINT_TEXT_SIZE + 1) {
                    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                                "Curve Store Warning: PointCount %.*s refused: more points than the text holds.\n",
                                size < 16 ? size : 16, start);
                    // With 35 characters left, 35 / 10 + 1 = 4 points would be the most accepted.
                    // After a refusal declared is still -1, so points are ignored until a later
                    // PointCount is accepted, but the curve stays not valid.
                    valid = false;
                    continue;
                }
                curve.mPoints = count > 0 ? new (MAP_AUDIO, GetAudioHeap(), MEM_PERM)
                                                tAudioSampledCurve::tPoint[static_cast<size_t>(count)]
                                          : nullptr;
                // When the allocation fails the curve goes on as if it had declared 0 points, so
                // the check on each "Point" keeps writes away from the null array.
                declared = count > 0 && curve.mPoints == nullptr ? 0 : static_cast<int32_t>(count);
            } else if (IsToken(start, size, "Point")) {
                float xy[2] = {0.0f, 0.0f};
                // The second token is read even when the first was no number, so a bad pair is
                // consumed as a pair.
                for (float& value : xy)
                    if (!tokens.Next(&start, &size) || !ReadNumber(start, size, &value)) valid = false;
                // Keeps writes within the allocated points. An extra point is ignored with both
                // warnings and does not by itself make the curve not valid.
                if (declared < 0 || curve.mCount >= declared) {
                    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                                "Curve Store Warning: Max points reached for curve or point count unspecified.  "
                                "Ignoring Point.\n");
                    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                                "Curve Store Warning: Point specified before PointCount.  Ignoring Point.\n");
                    continue;
                }
                // Stored within 0..1; a point given outside that range leaves the curve not valid.
                for (float& value : xy) {
                    if (value < 0.0f || value > 1.0f) valid = false;
                    value = ClampFloat(value, 0.0f, 1.0f);
                }
                curve.mPoints[curve.mCount++] = {xy[0], xy[1]};
            } else {
                AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                            "Curve Store Warning: Unrecognized Curve Store keyword: %.*s\n", size < 63 ? size : 63,
                            start);
            }
        }
        if (declared > 0 && curve.mCount < declared)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                        "Curve Store Warning: used points less than point count.  Memory wasted.\n");
        // The x values must rise strictly, because SampledCurveLookup halves its way through them;
        // two points at 0.5 are enough to mark the curve not valid.
        for (int32_t i = 1; i < curve.mCount; ++i)
            if (!(curve.mPoints[i].mX > curve.mPoints[i - 1].mX)) valid = false;
        curve.mReady = valid;
        // The text is the designers': say which curve the lookups will pass over.
        if (!valid)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                        "Curve Store Warning: curve #%d is not valid (a point outside 0..1, or x not rising).  "
                        "It stays loaded, marked not valid.\n",
                        static_cast<int32_t>(curve.mNameHash));
    }
    // Has to come after the last block, since the curves were stored in text order and FindCurve
    // needs them sorted by hash.
    Sort();
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Curve Store loaded %d/%d entries.", mCount, MAX_CURVES);
    return mCount;
}

// The file name is joined directly to the root path, so the path must bring its own separator at
// the end. Returns -1 for a file that cannot be read, with the store emptied, and 0 for one that
// holds no curves.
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
    // The curves hold hashes and numbers, not pointers into the text, so it can go as soon as
    // LoadText returns.
    operator delete[](text);  // routed by address: a game heap or the standard one
    return count;
}

// ---- The legacy lookup ----

void cLegacyCurveLookup::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    // As with the parameter curves, the order must match NAMES, and an unknown key goes to the
    // base class.
    enum { CURVE_NAME, INPUT_MIN, INPUT_MAX, OUTPUT_MIN, OUTPUT_MAX, THRESHOLD, KEY_COUNT };
    static const char* const NAMES[KEY_COUNT] = {"CurveName", "InputMin",  "InputMax",
                                                 "OutputMin", "OutputMax", "InputMinIsThreshold"};
    int32_t which = 0;
    while (which < KEY_COUNT && HashNameNoCase(NAMES[which]) != key.mNoCaseHash) ++which;
    switch (which) {
        // An empty name is stored as the value that Lookup takes to mean "no curve set".
        case CURVE_NAME: mCurveName = value.IsEmpty() ? 0xFFFFFFFFu : value.ToHash(); break;
        case INPUT_MIN: mInputMin = AudioTextToFloat(value); break;
        case INPUT_MAX: mInputMax = AudioTextToFloat(value); break;
        case OUTPUT_MIN: mOutputMin = AudioTextToFloat(value); break;
        case OUTPUT_MAX: mOutputMax = AudioTextToFloat(value); break;
        case THRESHOLD: mInputMinIsThreshold = AudioTextToBool(value); break;
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}

// Runs once the block's keys are in, so their order in the text does not matter. A reversed range
// collapses onto its maximum: input 5..2 becomes 2..2, which Lookup then reports as empty, while a
// collapsed output range gives a constant.
bool cLegacyCurveLookup::OnBlockEnd() {
    if (mInputMin > mInputMax) mInputMin = mInputMax;
    if (mOutputMin > mOutputMax) mOutputMin = mOutputMax;
    return true;
}

int32_t cLegacyCurveLookup::Lookup(const cAudioCurveStore* store, float input, float* output) const {
    // Tested before the store and the curve name, so an input below the threshold gets its own
    // result even when no curve could be found.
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
    // Catches a NaN width as well as a zero one, before the division by it.
    if (!(width > 0.0f)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "Warning: LegacyCurveLookup input range %f .. %f is empty.", mInputMin, mInputMax);
        return RESULT_FAILED;
    }
    const float y = SampledCurveLookup(*curve, input / width);
    // A y of 0.25 on an output range of 10..20 gives 12.5. A curve marked not valid reads as 0 and
    // so gives the output minimum, still with a result of 0. The output pointer may be null when
    // the result code is all the caller wants.
    if (output != nullptr) *output = mOutputMin + y * (mOutputMax - mOutputMin);
    return 0;
}
