// The point lights, their flicker and sets, the SH probes and contexts, the lit sets, and the probe
// blend of a character. Ids arrive from level light lists and zombie records: one that is outside the
// pool or not active gives -1 or is ignored everywhere, so no array is read or written out of range.
#include "source/common/render/protolightmanager.h"

#include <cmath>
#include <cstring>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "source/common/assets/level.h"
#include "source/common/core/game.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/postprocessshaders.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"

// Keeps point lights and SH probes in pools addressed by integer ids, and turns them into shader
// constant sets for the draws. Update copies the current lighting settings into the two SH
// contexts, then steps the flickering lights and rebuilds their sets. PrepareLocalSHSet renews the
// shared SH set when context 0 has changed, and GetLitSet joins SH rows and light sets for a draw.
// Some sets refer to memory held here instead of copying it, so light records and SH row copies
// must outlive the draws that read them. tSHProbeBlend stands apart and fades one character's
// lighting from probe to probe.
MATRIX44 gGlobalSHMatrices[3];
tProtoLightDebug gProtoLightDebug;

namespace {

// clang-format off
const tFlickerKey FLICKER_TYPE_1[] = {{0.0f, 0.0f}, {0.03f, 2.0f}, {0.13f, 0.0f}, {0.5f, 0.0f}, {0.53f, 2.0f},
                                      {0.63f, 0.0f}, {1.0f, 0.0f}};
// Key times never descend. The two keys at 1.4 make a jump: at exactly 1.4 the segment ending
// there matches first and gives 0, while at 1.41 the next segment gives about 2 x (1 - 0.01 /
// 0.07) = 1.71.
const tFlickerKey FLICKER_TYPE_2[] = {
    {0.0f, 0.0f},  {0.13f, 0.0f}, {0.17f, 1.57f}, {0.2f, 0.0f},  {0.33f, 0.0f}, {0.4f, 2.0f},  {0.43f, 0.0f},
    {0.6f, 0.0f},  {0.67f, 2.0f}, {0.73f, 1.01f}, {0.97f, 1.01f}, {1.03f, 0.0f}, {1.23f, 0.0f}, {1.27f, 2.0f},
    {1.3f, 0.0f},  {1.4f, 0.0f},  {1.4f, 2.0f},   {1.47f, 0.0f}, {1.7f, 0.0f},  {1.73f, 1.0f}, {1.77f, 0.0f},
    {1.87f, 0.0f}, {1.9f, 2.0f},  {1.93f, 0.0f},  {1.97f, 0.0f}};
// Starts at 2, fades to 0 by 0.37 and rests there until 0.5, where the phase wraps and the
// intensity jumps back to 2.
const tFlickerKey FLICKER_TYPE_3[] = {{0.0f, 2.0f}, {0.37f, 0.0f}, {0.5f, 0.0f}};
// clang-format on

struct tFlickerCurve {
    // In ascending time from 0; the time of the last key is the period of the curve.
    const tFlickerKey* mKeys;
    int32_t mCount;
};
// The order is the type number less one. The counts come from the arrays, so keys can be added to
// a curve without a change here.
const tFlickerCurve FLICKER_CURVES[NUM_FLICKER_TYPES] = {
    {FLICKER_TYPE_1, static_cast<int32_t>(sizeof(FLICKER_TYPE_1) / sizeof(FLICKER_TYPE_1[0]))},
    {FLICKER_TYPE_2, static_cast<int32_t>(sizeof(FLICKER_TYPE_2) / sizeof(FLICKER_TYPE_2[0]))},
    {FLICKER_TYPE_3, static_cast<int32_t>(sizeof(FLICKER_TYPE_3) / sizeof(FLICKER_TYPE_3[0]))},
};

// Types count from 1, so type 1 reads entry 0. Any other number gives null, which GetFlickerPeriod
// reports as 0 and EvaluateFlicker as false.
const tFlickerCurve* FlickerCurve(int32_t type) {
    return type >= 1 && type <= NUM_FLICKER_TYPES ? &FLICKER_CURVES[type - 1] : nullptr;
}

// A random point of the curve: (Rand(2) mod 1000) x period x 0.001.
float RandomPhase(float period) {
    // With a period of 0.5, a remainder of 250 gives 0.125 and the largest, 999, gives 0.4995, so
    // the phase stays inside the curve.
    return static_cast<float>(Rand(FLICKER_RANDOM_STREAM) % 1000u) * period * 0.001f;
}

// Null while there is no render object. The builders of sets then return -1, and lights can still
// be added and removed without graphics.
cShaderConstantSetStack* SetStack() {
    return RenderObjectExists() ? cSubmitRender::Instance().GetShaderConstantSetStack() : nullptr;
}

int32_t ConstantIndex(uint32_t hash) {
    cShaderConstantNameRegistry* names =
        RenderObjectExists() ? cSubmitRender::Instance().GetShaderConstantNameRegistry() : nullptr;
    return names != nullptr ? names->GetConstantIndex(hash) : -1;
}

// Hashed on the first call only, then kept.
uint32_t PointLightHash() {
    static const uint32_t hash = HashTextCrc("gPointLight0Parameters");
    return hash;
}

uint32_t SHMatricesHash() {
    static const uint32_t hash = HashTextCrc("gSHMatrices");
    return hash;
}

// Computes n * M * n for one colour channel. With the default red matrix below and n = (0, 1, 0,
// 1) that is 0.03203 + 2 x 0.13627 + 0.41664 = 0.72121.
float QuadraticForm(const MATRIX44& matrix, const float (&n)[4]) {
    float sum = 0.0f;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) sum += n[row] * matrix.At(row, column) * n[column];
    return sum;
}

// Compares bits, not values: 0 and -0 count as different, which costs no more than a rebuilt set,
// and a NaN with unchanged bits counts as the same.
bool SameRows(const MATRIX44 (&matrices)[3], const COORD4 (&rows)[12]) {
    COORD4 other[12];
    SHMatricesToRows(matrices, other);
    return std::memcmp(other, rows, sizeof(other)) == 0;
}

// Clamps to 0..MAX_POINT_LIGHTS before narrowing to 16 bits, so an oversized or negative request
// cannot wrap into another capacity.
int16_t PoolCapacity(int32_t maxLights) {
    if (maxLights > MAX_POINT_LIGHTS) {
        dbLog("cProtoLightManager: a capacity of %d lights is more than %d; %d are kept\n", maxLights,
              MAX_POINT_LIGHTS, MAX_POINT_LIGHTS);
        return static_cast<int16_t>(MAX_POINT_LIGHTS);
    }
    return static_cast<int16_t>(maxLights > 0 ? maxLights : 0);
}

}  // namespace

// ---- Flicker curves ----

float GetFlickerPeriod(int32_t type) {
    // Callers use a period above 0 as the test for whether a light flickers at all.
    const tFlickerCurve* curve = FlickerCurve(type);
    return curve != nullptr ? curve->mKeys[curve->mCount - 1].mTime : 0.0f;
}

bool EvaluateFlicker(int32_t type, float phase, float* intensity) {
    const tFlickerCurve* curve = FlickerCurve(type);
    if (curve == nullptr) return false;
    // The first segment that contains the phase wins. For type 1 at phase 0.08, the keys (0.03, 2)
    // and (0.13, 0) give e = 0.5 and an intensity of 1.
    for (int32_t k = 0; k + 1 < curve->mCount; ++k) {
        const tFlickerKey& a = curve->mKeys[k];
        const tFlickerKey& b = curve->mKeys[k + 1];
        // Written as a negated test so that a NaN phase matches no segment and the function
        // returns false.
        if (!(a.mTime <= phase && phase <= b.mTime)) continue;
        const float span = b.mTime - a.mTime;
        // Two keys at the same time would divide by zero; such a segment takes its later key.
        const float e = span > 1e-20f ? (phase - a.mTime) / span : 1.0f;
        if (intensity != nullptr) *intensity = (1.0f - e) * a.mIntensity + e * b.mIntensity;
        return true;
    }
    return false;
}

// Row r of matrix m lands at 4m + r, so row 1 of the third matrix is entry 9. This is the layout
// of the 12 registers uploaded as gSHMatrices.
void SHMatricesToRows(const MATRIX44 (&matrices)[3], COORD4 (&rows)[12]) {
    for (int32_t m = 0; m < 3; ++m)
        for (int32_t row = 0; row < 4; ++row)
            rows[4 * m + row] = COORD4(matrices[m].At(row, 0), matrices[m].At(row, 1), matrices[m].At(row, 2),
                                       matrices[m].At(row, 3));
}

// ---- Construction ----

cProtoLightManager::cProtoLightManager(int32_t maxLights)
    : mMaxLights(PoolCapacity(maxLights)),
      mLightIds(static_cast<int16_t>(mMaxLights), MAP_RENDER, 0, MEM_PERM),
      mLightHash(mMaxLights > 0 ? mMaxLights : 1, MAP_RENDER, HASH_LIST_NAME, 0, MEM_PERM),
      mProbeIds(static_cast<int16_t>(MAX_SH_PROBES), MAP_RENDER, 0, MEM_PERM) {
    // One element is requested even for a capacity of 0; the limit that AddLight and IsLightActive
    // test is mMaxLights, not the size of the arrays.
    mLightDescs = new (MAP_RENDER, 0, MEM_PERM) tLightDesc[mMaxLights > 0 ? mMaxLights : 1];
    mLightRecords = new (MAP_RENDER, 0, MEM_PERM) tLightRecord[mMaxLights > 0 ? mMaxLights : 1];
    mProbes = new (MAP_RENDER, 0, MEM_PERM) tSHProbe[MAX_SH_PROBES];
    // Out of memory leaves a manager that hands out nothing.
    if (mLightDescs == nullptr || mLightRecords == nullptr) mMaxLights = 0;
    // Both contexts start equal, so a blend between them changes nothing until one is set.
    for (tSHContext& context : mContexts)
        for (int32_t m = 0; m < 3; ++m) context.mMatrices[m] = gGlobalSHMatrices[m];
}

cProtoLightManager::~cProtoLightManager() {
    dbLog("Point lights: at most %d lights and %d probes at once, %d flicker steps, %d lit sets for draws\n",
          mLightIds.GetHighWaterMark() < mMaxLights ? mLightIds.GetHighWaterMark() : mMaxLights, mMostProbes,
          mFlickerSteps, mLitSets);
    ReleaseLightSet(mLocalSHSet);
    delete[] mLightDescs;
    delete[] mLightRecords;
    delete[] mProbes;
}

int32_t cProtoLightManager::CurrentFrame() const {
    return RenderObjectExists() ? static_cast<int32_t>(cSubmitRender::Instance().GetFrameNumber()) : 0;
}

// ---- Lights ----

bool cProtoLightManager::IsLightActive(int32_t id) const {
    // The range test has to precede the cast: 65536 narrowed to 16 bits would pass as light 0.
    return id >= 0 && id < mMaxLights && !IsNoLightId(id) && mLightIds.IsInUse(static_cast<int16_t>(id));
}

// Takes a slot, copies the description and files the id under its name. No constant set is made
// here; that is left to BuildLightConstantSet, which AnimateLight calls for flickering lights.
int32_t cProtoLightManager::AddLight(const tLightDesc& desc) {
    const int32_t id = mMaxLights > 0 ? mLightIds.Allocate() : -1;
    if (id < 0) {
        dbAssert(0 && "You've got too many point lights, sorry.");
        return -1;
    }
    tLightDesc& light = mLightDescs[id];
    light = desc;
    const float period = GetFlickerPeriod(light.mFlickerType);
    // A random starting phase keeps lights that share a curve from flickering in step. The colour
    // is unscaled until the first AnimateLight.
    if (period > 0.0f) {
        light.mFlickerPhase = RandomPhase(period);
        light.mColour = light.mBaseColour;
    }
    // The slot may have served a light that is gone, so its record starts over from the defaults.
    tLightRecord& record = mLightRecords[id];
    record = tLightRecord{};
    record.mState = -2;
    // Names need not be unique: each light has an entry of its own, told apart by the id in mUser.
    mLightHash.Insert(static_cast<int32_t>(light.mNameHash), nullptr, static_cast<uint32_t>(id));
    return id;
}

void cProtoLightManager::RemoveLight(int32_t id) {
    // Freeing an id that is not active would swap another light's place in the pool.
    if (!IsLightActive(id)) return;
    // The record is cleaned and the name entry removed while the id is still allocated; freeing
    // comes last, when nothing here refers to the slot any more.
    tLightRecord& record = mLightRecords[id];
    ReleaseLightSet(record.mConstantSet);
    // Cleared so that neither Clear nor a later owner of the slot releases the same handle again.
    record.mConstantSet = -1;
    record.mFrame = -1;
    // Two lights may share a name: only this one's entry goes.
    const int32_t key = static_cast<int32_t>(mLightDescs[id].mNameHash);
    int32_t index = 0;
    // Relies on entries with equal keys lying side by side. If lights 3 and 7 share a name and 7
    // goes, the walk passes the entry of 3 and removes the next one.
    if (mLightHash.Find(key, &index)) {
        for (int32_t i = index; i < mLightHash.GetCount(); ++i) {
            tHashEntry* entry = mLightHash.GetItem(i);
            if (entry == nullptr || entry->mKey != key) break;
            if (entry->mUser == static_cast<uint32_t>(id)) {
                mLightHash.RemoveAt(i);
                break;
            }
        }
    }
    if (mDebugLightId == id) mDebugLightId = -1;
    mLightIds.Free(static_cast<int16_t>(id));
}

void cProtoLightManager::Clear() {
    // The light sets refer to the records' values, which the draw thread may still be reading.
    if (RenderObjectExists()) cDrawRender::WaitForAllDrawsFinished();
    // Ids in use need not be consecutive, so the loop goes through the pool's list of them.
    for (int32_t i = 0; i < mLightIds.GetCount(); ++i) {
        tLightRecord& record = mLightRecords[mLightIds.GetInUse(static_cast<int16_t>(i))];
        ReleaseLightSet(record.mConstantSet);
        record.mConstantSet = -1;
    }
    // The entries go, the block stays: it was made with the manager, and a level unloads while
    // another memory region is current, one that may neither free it nor make a permanent one.
    while (mLightHash.GetCount() > 0) mLightHash.RemoveAt(mLightHash.GetCount() - 1);
    // Reset after the loop above, which needs the in-use list to find the records that hold sets.
    mLightIds.Reset();
    mProbeIds.Reset();
    // Ids are handed out afresh after a reset, so a kept value could name some other light.
    mDebugLightId = -1;
    for (tSHContext& context : mContexts)
        for (int32_t m = 0; m < 3; ++m) context.mMatrices[m] = gGlobalSHMatrices[m];
}

// Packs a light into two registers, (position, mParameter) and (colour, mRange), and replaces its
// set. Returns -1 when the light is not active or there is no stack.
int32_t cProtoLightManager::BuildLightConstantSet(int32_t id) {
    if (!IsLightActive(id)) return -1;
    const tLightDesc& light = mLightDescs[id];
    tLightRecord& record = mLightRecords[id];
    // A flickering light uses the colour AnimateLight last scaled, any other its base colour.
    const COORD4& colour = light.mFlickerType != FLICKER_NONE ? light.mColour : light.mBaseColour;
    record.mValues[0] = COORD4(light.mPosition, light.mParameter);
    record.mValues[1] = COORD4(colour.x, colour.y, colour.z, light.mRange);
    ReleaseLightSet(record.mConstantSet);
    // Forgotten before the stack is tested, so that without one the record does not keep a
    // released handle.
    record.mConstantSet = -1;
    cShaderConstantSetStack* stack = SetStack();
    if (stack != nullptr) {
        stack->BeginSet(__FILE__, __LINE__);
        // SetConstant, unlike SetConstantCopy, leaves the set referring to the record's values.
        // They must stay in place for as long as the set is in use.
        stack->SetConstant(PointLightHash(), ConstantIndex(PointLightHash()), 2, record.mValues);
        record.mConstantSet = stack->EndSet();
    }
    record.mFrame = CurrentFrame();
    return record.mConstantSet;
}

// Selector 0 returns the set and 1 the frame it was built in. The frame is also stored through the
// pointer in both cases, but left untouched when the call is refused with -1.
int32_t cProtoLightManager::GetLightConstantSet(int32_t which, int32_t id, int32_t* frame) const {
    if (!IsLightActive(id) || which < 0 || which > 1) return -1;
    const tLightRecord& record = mLightRecords[id];
    if (frame != nullptr) *frame = record.mFrame;
    return which == 0 ? record.mConstantSet : record.mFrame;
}

void cProtoLightManager::SetLightColour(int32_t id, float r, float g, float b, float a) {
    if (!IsLightActive(id)) return;
    mLightDescs[id].mBaseColour = COORD4(r, g, b, a);
    // The fourth value of this register is the range, so it is carried over and the alpha reaches
    // only mBaseColour. A set that refers to these values needs no rebuilding; for a flickering
    // light the next step scales the new base colour.
    const float range = mLightRecords[id].mValues[1].w;
    mLightRecords[id].mValues[1] = COORD4(r, g, b, range);
}

// Gives one light even when several share the name, and -1 when none has it.
int32_t cProtoLightManager::FindLight(uint32_t nameHash) {
    tHashEntry* entry = mLightHash.FindItem(static_cast<int32_t>(nameHash));
    return entry != nullptr ? static_cast<int32_t>(entry->mUser) : -1;
}

// ---- Probes ----

bool cProtoLightManager::IsProbeActive(int32_t id) const {
    return id >= 0 && id < MAX_SH_PROBES && mProbeIds.IsInUse(static_cast<int16_t>(id));
}

// Copies the matrices, so the caller's need not stay alive. A failed allocation of the probe array
// ends in the same -1 as a full pool.
int32_t cProtoLightManager::AddSHProbe(const COORD3& position, const MATRIX44 (&matrices)[3]) {
    const int32_t id = mProbes != nullptr ? mProbeIds.Allocate() : -1;
    if (id < 0) {
        dbAssert(0 && "Out of handle!!");
        return -1;
    }
    tSHProbe& probe = mProbes[id];
    probe.mPosition = position;
    for (int32_t m = 0; m < 3; ++m) probe.mMatrices[m] = matrices[m];
    probe.mConstantSet = -1;
    if (mProbeIds.GetCount() > mMostProbes) mMostProbes = mProbeIds.GetCount();
    return id;
}

void cProtoLightManager::RemoveSHProbe(int32_t id) {
    if (IsProbeActive(id)) mProbeIds.Free(static_cast<int16_t>(id));
}

// ---- Validity ----

bool cProtoLightManager::IsLightListValid(const tLightList& list) const {
    // The list has room for one light.
    const int32_t count = list.mCount > 1 ? 1 : list.mCount;
    // With a count of 0 or less the light id is not looked at, so a stale value there does no
    // harm.
    if (count > 0 && !IsLightActive(list.mLightId)) return false;
    // A probe id of -1 means that the list has no probe and is accepted; any other id must be in
    // use.
    return list.mProbeId == -1 || IsProbeActive(list.mProbeId);
}

bool cProtoLightManager::CheckLightList(int32_t count, const int32_t (&ids)[3]) const {
    // Counts outside 0..3 are clamped to the size of the array; an empty list is valid.
    const int32_t used = count < 0 ? 0 : (count > 3 ? 3 : count);
    for (int32_t i = 0; i < used; ++i)
        if (!IsLightActive(ids[i])) return false;
    return true;
}

// ---- SH contexts and lit sets ----

void cProtoLightManager::SetSHContext(int32_t index, const COORD3& position, const MATRIX44 (&matrices)[3]) {
    // Any index other than 0 selects context 1.
    tSHContext& context = mContexts[index != 0 ? 1 : 0];
    bool changed = false;
    // Compared before the copy below overwrites the old matrices. A new position alone does not
    // count as a change.
    for (int32_t m = 0; m < 3; ++m) changed = changed || !context.mMatrices[m].Equals(matrices[m]);
    context.mPosition = position;
    for (int32_t m = 0; m < 3; ++m) context.mMatrices[m] = matrices[m];
    if (index == 0 && changed) mContextChangeFrame = CurrentFrame();
}

// Adds the constants of existing sets to the set under construction, so it must be called between
// BeginSet and EndSet.
void cProtoLightManager::AppendLightSets(const int32_t* lightSets, int32_t count) {
    cShaderConstantSetStack* stack = SetStack();
    if (stack == nullptr || lightSets == nullptr) return;
    bool dropped = false;
    for (int32_t i = 0; i < count; ++i) {
        if (lightSets[i] == -1) continue;
        const cShaderConstantSet* set = stack->GetManager().GetSet(lightSets[i]);
        // A handle that no longer names a set is passed over, and the draw keeps its other lights.
        if (set == nullptr) continue;
        // Measured again for each set, because each one added takes room. With 7 of 8 pairs used,
        // a set of two is dropped but a later set of one still goes in.
        const int32_t room = cShaderConstantSetStack::MAX_PAIRS - stack->GetSetUnderConstruction().mCount;
        if (set->mCount > room) {
            dropped = true;
            continue;
        }
        stack->AddSetConstants(lightSets[i]);
    }
    // The set holds eight pairs: what does not fit is left out, said once a frame.
    if (dropped && mOverflowLoggedFrame != CurrentFrame()) {
        mOverflowLoggedFrame = CurrentFrame();
        dbLog("cProtoLightManager: light sets beyond a set's %d pairs are dropped\n", cShaderConstantSetStack::MAX_PAIRS);
    }
}

// With byReference the rows must outlive the set; without it they are copied and may be locals of
// the caller. The SH rows go in first, so when room runs out it is light sets that are lost.
int32_t cProtoLightManager::BuildSHSet(const COORD4 (&rows)[12], const int32_t* lightSets, int32_t count,
                                       bool byReference) {
    cShaderConstantSetStack* stack = SetStack();
    if (stack == nullptr) return -1;
    stack->BeginSet(__FILE__, __LINE__);
    if (byReference)
        stack->SetConstant(SHMatricesHash(), ConstantIndex(SHMatricesHash()), 12, rows);
    else
        stack->SetConstantCopy(SHMatricesHash(), ConstantIndex(SHMatricesHash()), 12, rows);
    AppendLightSets(lightSets, count);
    return stack->EndSet();
}

// Chooses the cheapest set that lights a draw. Without a blend or force the SH rows are left out:
// no lights give -1, one light its own set, several a joined set. Otherwise the two contexts are
// blended into a new set together with the lights.
int32_t cProtoLightManager::GetLitSet(float blend, const int32_t* lightSets, int32_t count, COORD4 (*rows)[12],
                                      bool force) {
    if (count < 0 || lightSets == nullptr) count = 0;
    // The negated test also sends a NaN blend down the path without SH rows, unless force is set.
    if (!(blend > 0.0f) && !force) {
        if (count == 0) return -1;
        ++mLitSets;
        // This is the light's own handle, not a new set: it is released when that light is rebuilt
        // or removed.
        if (count == 1) return lightSets[0];
        cShaderConstantSetStack* stack = SetStack();
        if (stack == nullptr) return -1;
        stack->BeginSet(__FILE__, __LINE__);
        AppendLightSets(lightSets, count);
        return stack->EndSet();
    }
    ++mLitSets;
    MATRIX44 blended[3];
    for (int32_t m = 0; m < 3; ++m) {
        const MATRIX44& from = mContexts[0].mMatrices[m];
        const MATRIX44& to = mContexts[1].mMatrices[m];
        // Linear per element and not clamped: from 0.4 to 0.8 a blend of 0.25 gives 0.5, and a
        // blend above 1 overshoots. A forced blend of 0 reproduces context 0.
        for (int32_t i = 0; i < 16; ++i) blended[m].m[i] = from.m[i] + (to.m[i] - from.m[i]) * blend;
    }
    if (rows != nullptr) {
        // The caller's rows are referred to, not copied, so they have to live as long as the set.
        SHMatricesToRows(blended, *rows);
        return BuildSHSet(*rows, lightSets, count, true);
    }
    // These rows end with the function, so the set must take a copy.
    COORD4 local[12];
    SHMatricesToRows(blended, local);
    return BuildSHSet(local, lightSets, count, false);
}

// Evaluates the SH lighting for the direction that points back at the camera, one matrix per
// colour channel, with alpha fixed at 1.
COORD4 cProtoLightManager::ViewAngleAmbient(const MATRIX44& red, const MATRIX44& green, const MATRIX44& blue,
                                            const COORD3& cameraForward) {
    COORD3 direction = -cameraForward;
    const float length = direction.Length();
    // A zero, infinite or NaN look vector cannot be normalised; +z stands in for it.
    direction = length > 0.0f && std::isfinite(length) ? direction / length : COORD3(0.0f, 0.0f, 1.0f);
    const float n[4] = {direction.x, direction.y, direction.z, 1.0f};
    return COORD4(QuadraticForm(red, n), QuadraticForm(green, n), QuadraticForm(blue, n), 1.0f);
}

COORD4 cProtoLightManager::GetViewAngleAmbient(const MATRIX44& red, const MATRIX44& green,
                                               const MATRIX44& blue) const {
    // The active camera: the view being drawn, else the main view the frame is seen through.
    const cGame* game = cGame::Instance();
    const cRenderView* view = nullptr;
    if (game != nullptr) {
        view = game->GetViewport(game->GetCurrentViewportIndex());
        if (view == nullptr) view = game->GetViewport(MAIN_VIEW);
    }
    const COORD3 forward = view != nullptr ? view->GetCamera().mLook : COORD3(0.0f, 0.0f, 1.0f);
    return ViewAngleAmbient(red, green, blue, forward);
}

// Holds the given matrices alone, without light sets. The rows are local, hence the copy.
int32_t cProtoLightManager::BuildIrradianceRigSet(const MATRIX44 (&matrices)[3]) {
    cShaderConstantSetStack* stack = SetStack();
    if (stack == nullptr) return -1;
    COORD4 rows[12];
    SHMatricesToRows(matrices, rows);
    stack->BeginSet(__FILE__, __LINE__);
    stack->SetConstantCopy(SHMatricesHash(), ConstantIndex(SHMatricesHash()), 12, rows);
    return stack->EndSet();
}

// False without a stack or for a negative handle. Nothing was pushed in those cases, so the caller
// must not match them with PopLightManager.
bool cProtoLightManager::PushLightManager(int32_t handle) {
    cShaderConstantSetStack* stack = SetStack();
    if (stack == nullptr || handle < 0) return false;
    return PushedOnto(stack, [&] { stack->Push(handle, SCSID_LIGHT_MANAGER); });
}

int32_t cProtoLightManager::PopLightManager() {
    cShaderConstantSetStack* stack = SetStack();
    return stack != nullptr ? stack->Pop(SCSID_LIGHT_MANAGER) : -1;
}

// Accepts -1, so callers can pass a record's handle without testing it first.
void cProtoLightManager::ReleaseLightSet(int32_t handle) {
    cShaderConstantSetStack* stack = SetStack();
    if (stack != nullptr && handle >= 0) stack->ReleaseSet(handle);
}

// ---- The frame ----

void cProtoLightManager::AnimateLight(int32_t id, float frameTime) {
    // Moves one light along its curve and rebuilds its set, because the colour is part of the
    // constants.
    if (!IsLightActive(id)) return;
    tLightDesc& light = mLightDescs[id];
    const float period = GetFlickerPeriod(light.mFlickerType);
    if (!(period > 0.0f)) return;
    float phase = light.mFlickerPhase + frameTime;
    // A negative or NaN phase, or one many periods ahead after a long frame, restarts at a random
    // point; this also bounds the loop below. Otherwise, with period 0.5, a phase of 0.48 plus
    // 0.033 wraps to 0.013, where type 3 gives about 1.93.
    if (!(phase >= 0.0f) || phase > FLICKER_RESTART_PERIODS * period) {
        phase = RandomPhase(period);
    } else {
        while (phase > period) phase -= period;
    }
    light.mFlickerPhase = phase;
    ++mFlickerSteps;
    float intensity = 0.0f;
    // Scales from mBaseColour each time, so rounding and zero intensities never build up in the
    // colour. The fourth component is not scaled.
    if (EvaluateFlicker(light.mFlickerType, phase, &intensity))
        light.mColour = COORD4(light.mBaseColour.x * intensity, light.mBaseColour.y * intensity,
                               light.mBaseColour.z * intensity, light.mBaseColour.w);
    BuildLightConstantSet(id);
}

void cProtoLightManager::Update(float frameTime) {
    const cLightingSettings& settings = gCurrentLightingSettings;
    gGlobalSHMatrices[0] = settings.mSHRenderMatrixRed;
    gGlobalSHMatrices[1] = settings.mSHRenderMatrixGreen;
    gGlobalSHMatrices[2] = settings.mSHRenderMatrixBlue;
    // Must follow the three assignments above, and come before PrepareLocalSHSet and GetLitSet,
    // which read the contexts.
    SetSHContext(0, COORD3(0.0f, 0.0f, 0.0f), gGlobalSHMatrices);
    // The player actor's light probe answers context 1 once a player draws (game actors); until then it
    // keeps the global lighting.
    SetSHContext(1, COORD3(0.0f, 0.0f, 0.0f), gGlobalSHMatrices);
    DrawDebug();
    for (int32_t i = 0; i < mLightIds.GetCount(); ++i) {
        const int32_t id = mLightIds.GetInUse(static_cast<int16_t>(i));
        if (mLightDescs[id].mFlickerType != FLICKER_NONE) AnimateLight(id, frameTime);
    }
    // Can add or remove a light, which changes the in-use list, so it stays outside the loop over
    // that list.
    UpdateDebugLight();
    // Logged a single time, once GetLitSet has produced its first set for a draw.
    if (mLitSets > 0 && !mLitLogged) {
        mLitLogged = true;
        int32_t flickering = 0;
        for (int32_t i = 0; i < mLightIds.GetCount(); ++i)
            if (mLightDescs[mLightIds.GetInUse(static_cast<int16_t>(i))].mFlickerType != FLICKER_NONE) ++flickering;
        dbLog("Point lights: %d lights (%d flickering) and %d probes light the draws from frame %d\n",
              mLightIds.GetCount(), flickering, mProbeIds.GetCount(), CurrentFrame());
    }
}

void cProtoLightManager::DrawDebug() {
    cDebugRender* debug = GetDebugRender();
    if (debug == nullptr) return;
    const float colour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    if (gProtoLightDebug.mShowLightBounds) {
        debug->SetLinesEnabled(true);
        for (int32_t i = 0; i < mLightIds.GetCount(); ++i) {
            // Minimum corner in 0..2 and maximum corner in 3..5; the line drawn is the diagonal of
            // the box.
            const float* box = mLightDescs[mLightIds.GetInUse(static_cast<int16_t>(i))].mBounds;
            debug->DrawLineSimple(COORD3(box[0], box[1], box[2]), COORD3(box[3], box[4], box[5]), colour, 0.0f, 0);
        }
    }
    if (gProtoLightDebug.mShowProbes) {
        debug->SetLinesEnabled(true);
        for (int32_t i = 0; i < mProbeIds.GetCount(); ++i)
            debug->DrawAxes(MATRIX44::MakeTranslation(mProbes[mProbeIds.GetInUse(static_cast<int16_t>(i))].mPosition),
                            0.0f, 0);
    }
}

void cProtoLightManager::UpdateDebugLight() {
    cLevel* level = cLevel::Instance();
    if (!gProtoLightDebug.mDebugPointLight) {
        if (mDebugLightId != -1) {
            // Taken into a local because the member is cleared before the removal. The light
            // leaves through the level when the level uses this manager, the same way it came in.
            const int32_t id = mDebugLightId;
            mDebugLightId = -1;
            if (level != nullptr && level->GetLightManager() == this)
                level->RemovePointLight(id);
            else
                RemoveLight(id);
        }
        return;
    }
    const COORD3 position = gProtoLightDebug.mDebugLightPosition;
    // The stored id can go stale when the light is removed elsewhere. A new light is made then,
    // and a failed attempt is repeated at the next Update.
    if (mDebugLightId == -1 || !IsLightActive(mDebugLightId)) {
        mDebugLightId = -1;
        if (level == nullptr || level->GetLightManager() != this) return;
        mDebugLightId = level->AddPointLight(HashName(DEBUG_LIGHT_NAME), position, COORD4(1.0f, 1.0f, 1.0f, 1.0f),
                                             DEBUG_LIGHT_PARAMETER, DEBUG_LIGHT_RANGE, DEBUG_LIGHT_FLAGS);
        if (mDebugLightId == -1) return;
    }
    // Rewritten on each update, so the light follows the debug position and other changes to its
    // description do not last.
    tLightDesc& light = mLightDescs[mDebugLightId];
    light.mPosition = position;
    light.mBaseColour = COORD4(1.0f, 1.0f, 1.0f, 1.0f);
    light.mParameter = DEBUG_LIGHT_PARAMETER;
    light.mRange = DEBUG_LIGHT_RANGE;
    light.mFlags = DEBUG_LIGHT_FLAGS;
    const float r = DEBUG_LIGHT_RANGE;
    // A cube of half-width DEBUG_LIGHT_RANGE around the light, in the corner order DrawDebug
    // reads.
    const float bounds[6] = {position.x - r, position.y - r, position.z - r, position.x + r, position.y + r, position.z + r};
    std::memcpy(light.mBounds, bounds, sizeof(bounds));
    BuildLightConstantSet(mDebugLightId);
    if (level != nullptr) level->OnLightingChanged(bounds);
    if (cDebugRender* debug = GetDebugRender()) {
        debug->SetLinesEnabled(true);
        debug->DrawAxes(MATRIX44::MakeTranslation(position), 0.0f, 0);
    }
}

void cProtoLightManager::PrepareLocalSHSet(int32_t view) {
    if (!SameRows(mContexts[0].mMatrices, mSHCopies[mCopyInUse])) {
        // The other copy: the one in use stays alive for the frame the draw thread may still read.
        ReleaseLightSet(mLocalSHSet);
        // Toggles between 0 and 1: with copy 0 in use, the new rows go to copy 1 and those of the
        // old set are not overwritten.
        mCopyInUse ^= 1;
        SHMatricesToRows(mContexts[0].mMatrices, mSHCopies[mCopyInUse]);
        // By reference is possible here because the copies are members and not locals.
        mLocalSHSet = BuildSHSet(mSHCopies[mCopyInUse], nullptr, 0, true);
        mLocalSHFrame = CurrentFrame();
    }
    if (gProtoLightDebug.mShowProbeSpheres && view == MAIN_VIEW) DrawProbeSpheres();
}

void cProtoLightManager::DrawProbeSpheres() {
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    const uint32_t shader = gPostProcessShaders[20];  // "SHDebug"
    if (!RenderObjectExists() || constants == nullptr || shader == 0 || mProbeIds.GetCount() == 0) return;
    cSubmitRender& render = cSubmitRender::Instance();
    // Made on first use and kept; if that fails, the next call tries again.
    if (mDebugSphereBuffer == -1) mDebugSphereBuffer = render.CreateDebugSphereBuffer("SHDebug", DEBUG_SPHERE_RADIUS);
    if (mDebugSphereBuffer == -1) return;
    // The result decides whether the state is popped at the end, which keeps push and pop paired.
    const bool saved = render.PushRenderState();
    render.SetCurrentRenderTarget(DEBUG_SPHERE_TARGET, 0);
    // Two vertices per segment make one band of the sphere; the loop below draws the bands as
    // separate strips from the same buffer.
    const int32_t strip = 2 * cSubmitRender::DEBUG_SPHERE_SEGMENTS;
    for (int32_t i = 0; i < mProbeIds.GetCount(); ++i) {
        const tSHProbe& probe = mProbes[mProbeIds.GetInUse(static_cast<int16_t>(i))];
        const COORD4 centre[4] = {COORD4(probe.mPosition, 1.0f), COORD4(DEBUG_SPHERE_RADIUS, 0.0f, 0.0f, 0.0f),
                                  COORD4(), COORD4()};
        const bool pushed = constants->PushDebugSHConstants(centre, probe.mMatrices);
        const MATRIX44 world = MATRIX44::MakeTranslation(probe.mPosition);
        for (int32_t first = 0; first + strip <= cSubmitRender::DEBUG_SPHERE_VERTICES; first += strip)
            cGFX::DrawVertexBuffer(mDebugSphereBuffer, PRIM_TRIANGLE_STRIP, first, strip, world, shader, 0,
                                   DEFAULT_DRAW_STATE_A, DEFAULT_DRAW_STATE_B);
        // A refused push pops nothing; a taken one is released with the frame.
        const int32_t popped = constants->Pop(SCSID_DEBUG_SH_CONSTS);
        if (pushed) constants->ReleaseSet(popped);
    }
    if (saved) render.PopRenderState();
}

// ---- Probe blending ----

// Rows in order, four values each.
const MATRIX44 tSHProbeBlend::DEFAULT_MATRICES[3] = {
    {{-0.03203f, 0.00002f, 0.00262f, 0.01296f, 0.00002f, 0.03203f, -0.02896f, 0.13627f, 0.00262f, -0.02896f,
      -0.03569f, -0.05875f, 0.01296f, 0.13627f, -0.05875f, 0.41664f}},
    {{-0.02734f, -0.00103f, 0.00357f, 0.01484f, -0.00103f, 0.02734f, -0.02592f, 0.14776f, 0.00357f, -0.02592f,
      -0.03502f, -0.06426f, 0.01484f, 0.14776f, -0.06426f, 0.47987f}},
    {{-0.02969f, 0.00078f, 0.00233f, 0.01442f, 0.00078f, 0.02969f, -0.02725f, 0.12858f, 0.00233f, -0.02725f,
      -0.03458f, -0.05529f, 0.01442f, 0.12858f, -0.05529f, 0.4253f}},
};

// Current and source both start from the defaults, so a character has usable lighting before it
// meets a probe.
tSHProbeBlend::tSHProbeBlend() {
    for (int32_t m = 0; m < 3; ++m) mCurrent.mMatrices[m] = mSource.mMatrices[m] = DEFAULT_MATRICES[m];
}

void tSHProbeBlend::SetTarget(int32_t index, int64_t time) {
    // Asking for the same probe again must not restart the fade, so this can be called repeatedly.
    if (index == mTarget) return;
    if (mTarget == -1) {
        // The first probe is taken at once.
        mTarget = index;
        // With a start of 0 the elapsed time is the whole clock, so once that stands at a second
        // or more Update copies the probe without a fade.
        mStartTime = 0;
        return;
    }
    // The fade starts from what is showing now, so a change of target halfway through causes no
    // jump. A target of -1 freezes the current lighting, and the probe after it is taken like the
    // first.
    mSource = mCurrent;
    mStartTime = time;
    mTarget = index;
}

void tSHProbeBlend::Update(const cProtoLightManager& world, int64_t now) {
    if (mTarget == -1) return;
    const tSHProbe* probe = world.GetSHProbe(mTarget);
    // The target probe may have been removed; the last blend then stays.
    if (probe == nullptr) return;
    // A clock that went back counts as the start.
    float t = TicksToSeconds(now - mStartTime);
    if (!(t > 0.0f)) t = 0.0f;
    // The fade lasts one second and ends with an exact copy. The position is taken over only here;
    // during the fade just the matrices move.
    if (t >= 1.0f) {
        CopyFrom(*probe);
        return;
    }
    // Scale works in place, so both sides are copied first; the probe is shared and mSource is
    // needed again next time.
    MATRIX44 target[3];
    for (int32_t m = 0; m < 3; ++m) target[m] = probe->mMatrices[m];
    MATRIX44 source[3];
    for (int32_t m = 0; m < 3; ++m) source[m] = mSource.mMatrices[m];
    // At t = 0.25 a source element of 1.0 and a target of 0.2 give 0.75 + 0.05 = 0.8.
    Scale(target, t);
    Scale(source, 1.0f - t);
    Add(target, source, mCurrent.mMatrices);
}

void tSHProbeBlend::CopyFrom(const tSHProbe& probe) {
    mCurrent.mPosition = probe.mPosition;
    for (int32_t m = 0; m < 3; ++m) mCurrent.mMatrices[m] = probe.mMatrices[m];
}

void tSHProbeBlend::Scale(MATRIX44 (&matrices)[3], float factor) {
    for (MATRIX44& matrix : matrices) matrix.Scale(factor);
}

void tSHProbeBlend::Add(const MATRIX44 (&a)[3], const MATRIX44 (&b)[3], MATRIX44 (&out)[3]) {
    for (int32_t m = 0; m < 3; ++m) MATRIX44::Add(a[m], b[m], out[m]);
}
