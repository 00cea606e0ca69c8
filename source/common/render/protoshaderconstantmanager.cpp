// The shader constant sets. A reciprocal of a size, range or count that may be 0 sends 0, and every set
// built from table or target values is kept finite, so no NaN or infinity reaches a shader.
#include "source/common/render/protoshaderconstantmanager.h"

#include <cmath>
#include <cstring>

#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/rendertargets.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/viewmath.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/animatedpostfxmanager.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/renderview.h"

// Most of these are read when a set is built, so a changed value shows from the next push on. The
// blur and velocity values go further: PushCombinedDOFVelocityBlur takes them in place of the
// lighting settings while mDebugCombinedBlur is on.
tProtoShaderConstantTunables gProtoShaderConstantTunables;
// Set by Create and cleared by Destroy. It stays null until a render object exists.
cProtoShaderConstantManager* cProtoShaderConstantManager::mInstance = nullptr;

namespace {

// One list macro makes the table, so the texts stand in list order. The constructor fills
// mNameHashes and mConstantIndex in that same order, and the push methods index both with the
// NAME_ values, so the two orders must agree. The hash is taken from the text itself: a changed
// spelling is a different constant.
constexpr const char* CONSTANT_NAMES[NUM_PROTO_SHADER_CONSTANTS] = {
#define PROTO_SHADER_CONSTANT_TEXT(name) #name,
    PROTO_SHADER_CONSTANT_NAMES(PROTO_SHADER_CONSTANT_TEXT)
#undef PROTO_SHADER_CONSTANT_TEXT
};

constexpr int32_t MAIN_VIEWPORT = 14;
constexpr int32_t SHADOW_RANGE_VIEWPORT = 3;
constexpr int32_t MIRROR_VIEW_KIND = 3;
// The packing in AddBlurTaps is written for this count: 16 weights fill 4 vectors and 16 offset
// pairs fill 8. Another count needs those loops and the two AddConstant counts changed with it.
constexpr int32_t BLUR_TAPS = 16;
// Eight weights fill 2 vectors and eight offset pairs fill 4 in PushCombinedDOFVelocityBlur, whose
// row arrays are sized for just that.
constexpr int32_t COMBINED_BLUR_TAPS = 8;
// Start and end of the switched-off fog lie one unit apart at a distance no scene reaches. Both
// are whole numbers below 2^24, so a float holds them exactly and end - start is exactly 1. At
// 20000000 and 20000001 the difference would be lost to rounding.
constexpr float FOG_OFF_START = 10000000.0f;
constexpr float FOG_OFF_END = 10000001.0f;
// Stands in for a fog range of exactly 0. Its reciprocal is about 100000, a very steep ramp, where
// Reciprocal(0) would give no ramp at all.
constexpr float ZERO_FOG_RANGE = 0.00001f;
// The depth range sent in gShadowMapPackedParams when the game or its shadow viewport is absent.
constexpr float SHADOW_RANGE_WITHOUT_VIEW = 100.0f;
constexpr float SKYBOX_SCALE = 0.63661975f;  // 2 / pi
constexpr float PI_VALUE = 3.14159265358979f;
constexpr float LARVAE_NIGHT_GLOW = 100.0f;

// The values the permanent frame-global sets refer to: they must outlive every frame that draws them.
const COORD4 POINT_LIGHT0_DEFAULTS[2] = {{0.0f, 0.0f, 0.0f, 999.0f}, {0.0f, 0.0f, 0.0f, 1000.0f}};
const COORD4 POINT_LIGHT1_DEFAULTS[2] = {{0.0f, 0.0f, 0.0f, 999.0f}, {0.0f, 0.0f, 0.0f, 1000.0f}};
const COORD4 TRANSPARENCY_DEFAULT = {1.0f, 1.0f, 1.0f, 1.0f};
const COORD4 FOG_DEFAULTS[2] = {{FOG_OFF_START, FOG_OFF_END, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
const COORD4 EYE_SPECULAR_DEFAULTS[2] = {{1000.0f, 0.3f, 0.5f, 0.0f}, {0.2f, 0.0f, 0.0f, 0.0f}};
const COORD4 HAIR_DEFAULT = {0.0f, 0.0f, 0.0f, 0.0f};
const COORD4 MISC_DEFAULT = {1.0f, 0.0f, 0.0f, 0.0f};
const COORD4 ACTOR_AMBIENT_DEFAULT = {0.0f, 0.0f, 0.0f, 1.0f};

// 1 / x, and 0 where that is no finite number.
float Reciprocal(float x) {
    // Zero is answered before the division. The test after it catches what is left: a denormal
    // such as 1e-39 has a reciprocal beyond the float range and gives 0, and so does a NaN. An
    // infinite x gives 0 by itself.
    if (x == 0.0f) return 0.0f;
    const float value = 1.0f / x;
    return std::isfinite(value) ? value : 0.0f;
}

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// Works in place and per component, so one bad value becomes 0 and its three neighbours keep
// theirs.
void KeepFinite(COORD4* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        values[i] = COORD4(Finite(values[i].x), Finite(values[i].y), Finite(values[i].z), Finite(values[i].w));
}

// The unit vector along v; (0, 0, 1) for a zero or non-finite vector.
COORD3 Unit(const COORD3& v) {
    // Dividing by the largest component first keeps the squares in range. For (3e30, 4e30, 0) the
    // squares would overflow a float. Scaled by 4e30 it is (0.75, 1, 0) with length 1.25, which
    // gives (0.6, 0.8, 0).
    const float largest = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
    if (!(largest > 0.0f) || !std::isfinite(largest)) return COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 scaled = v / largest;
    return scaled / std::sqrt(scaled.LengthSquared());
}

// Writes four vectors from rows on, so the caller provides the room. Several matrices are packed
// into one array by passing rows + 4, rows + 8 and so on.
void MatrixRows(const MATRIX44& matrix, COORD4* rows) {
    for (int32_t row = 0; row < 4; ++row)
        rows[row] = COORD4(matrix.At(row, 0), matrix.At(row, 1), matrix.At(row, 2), matrix.At(row, 3));
}

// Fetched again for each use instead of being kept. It can be null, and the callers test for that,
// so without a stack the pushes turn into recorded refusals.
cShaderConstantSetStack* SubmitStack() { return cSubmitRender::Instance().GetShaderConstantSetStack(); }

// Null without a game. The callers have a fallback for a null view: a forward of (0, 0, 1) or a
// fixed depth range.
const cRenderView* GameViewport(int32_t n) {
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetViewport(n) : nullptr;
}

// The back buffer's size: the present parameters of the device.
tTargetSize BackBufferSize(const cSubmitRender& render) {
    const graphics::tPresentParameters& parameters = render.GetPresentParameters();
    return {static_cast<float>(parameters.mBackBufferWidth), static_cast<float>(parameters.mBackBufferHeight)};
}

// A scene without an AI manager, or one without a time manager, counts as day.
bool IsNight(const cScene& scene) {
    const cAIManager* ai = scene.GetAIManager();
    const cTimeManager* time = ai != nullptr ? ai->GetTimeManager() : nullptr;
    return time != nullptr && time->IsNightTime();
}

// Normal weights of taps 0 to count - 1 about tap 0, summing to 1; a deviation of 0 is one tap.
void CombinedBlurWeights(float deviation, float (&weights)[COMBINED_BLUR_TAPS]) {
    // Half a bell curve, as tap 0 is its peak and no tap lies on the other side. With a deviation
    // of 1 the raw values 0.399, 0.242, 0.054 and 0.004 add up to about 0.699, and the division by
    // that sum gives 0.570, 0.346, 0.077 and 0.006. The variance is a square, so the sign of the
    // deviation has no effect.
    const float variance = deviation * deviation;
    float sum = 0.0f;
    for (int32_t i = 0; i < COMBINED_BLUR_TAPS; ++i) {
        const float x = static_cast<float>(i);
        // The test is on the variance, not the deviation: a deviation so small that its square
        // becomes 0 also takes the one-tap branch, as does a NaN, which fails the comparison.
        // Either way nothing is divided by 0.
        weights[i] = variance > 0.0f ? std::exp(-x * x / (2.0f * variance)) / std::sqrt(2.0f * PI_VALUE * variance)
                                     : (i == 0 ? 1.0f : 0.0f);
        sum += weights[i];
    }
    const float scale = Reciprocal(sum);
    for (float& weight : weights) weight = Finite(weight * scale);
    // Catches a sum that cannot be used for scaling. An infinite deviation makes each raw weight
    // 0, so the sum is 0 and the result would be a black blur. The single tap keeps the picture as
    // it is.
    if (!(sum > 0.0f) || !std::isfinite(sum)) {
        for (int32_t i = 0; i < COMBINED_BLUR_TAPS; ++i) weights[i] = i == 0 ? 1.0f : 0.0f;
    }
}

}  // namespace

// ---- Construction ----

cProtoShaderConstantManager* cProtoShaderConstantManager::Create() {
    // The constructor takes a reference to the render object, so nothing is made before that
    // exists and null is returned. A later call tries again, and once there is an instance the
    // same one is returned.
    if (mInstance == nullptr && RenderObjectExists())
        mInstance = new (MAP_RENDER, 0, MEM_PERM) cProtoShaderConstantManager(cSubmitRender::Instance());
    return mInstance;
}

void cProtoShaderConstantManager::Destroy() {
    // Deleting a null instance does nothing, and the pointer is cleared so that Create can build a
    // new manager.
    delete mInstance;
    mInstance = nullptr;
}

cProtoShaderConstantManager::cProtoShaderConstantManager(cSubmitRender& render) : mRender(render) {
    cShaderConstantNameRegistry* registry = render.GetShaderConstantNameRegistry();
    // Hash and registry index are looked up once here, so that no push has to hash a name. Without
    // a registry the index is -1 and the constant goes to the stack with its hash and that -1.
    for (int32_t i = 0; i < NUM_PROTO_SHADER_CONSTANTS; ++i) {
        mNameHashes[i] = HashDataCrc(CONSTANT_NAMES[i], std::strlen(CONSTANT_NAMES[i]));
        mConstantIndex[i] = registry != nullptr ? registry->GetConstantIndex(mNameHashes[i]) : -1;
    }
    // Texture names are not in the constant table, so their hashes are kept separately. The
    // exposure texture's hash is the exception: GetExposureTextureHash makes it at its first use.
    mCascadedShadowMapTextureHash = HashTextCrc("gCascadedShadowMapTexture");
    mAttenuatedShadowMapTextureHash = HashTextCrc("gAttenuatedShadowMapTexture");
    mReflectionTextureHash = HashTextCrc("gReflectionTexture");
    mCubeEnvMapSamplerHash = HashTextCrc("gCubeEnvMapSampler");

    cShaderConstantSetStack* stack = SubmitStack();
    if (stack != nullptr) {
        // The permanent sets refer to their values, which never change while a frame is drawn.
        auto refer = [&](int32_t name, int32_t count, const COORD4* values) {
            stack->SetConstant(mNameHashes[name], mConstantIndex[name], count, values);
        };
        // Built on the stack directly, because the class's own AddConstant copies its values while
        // these sets refer to theirs.
        stack->BeginSet(__FILE__, __LINE__);
        // mZero and mOne are members, so the two permanent sets must not be drawn with once this
        // object is gone. The destructor releases them.
        refer(NAME_gEffectParameters, 1, &mZero);
        refer(NAME_gPointLight0Parameters, 2, POINT_LIGHT0_DEFAULTS);
        refer(NAME_gPointLight1Parameters, 2, POINT_LIGHT1_DEFAULTS);
        refer(NAME_gEnvVar, 1, &mZero);
        refer(NAME_gTransparencyParameters, 1, &TRANSPARENCY_DEFAULT);
        refer(NAME_gFogParameters, 2, FOG_DEFAULTS);
        refer(NAME_gEyeSpecularParameters, 2, EYE_SPECULAR_DEFAULTS);
        refer(NAME_gHairParameters, 1, &HAIR_DEFAULT);
        // This set now has eight constants, the most a set takes. The other defaults therefore go
        // into a second one.
        mFrameGlobalsA = stack->EndSet();
        stack->BeginSet(__FILE__, __LINE__);
        refer(NAME_gMiscParameters, 1, &MISC_DEFAULT);
        refer(NAME_gEyeSpaceDepth, 1, &mOne);
        refer(NAME_gActorAmbientColour, 1, &ACTOR_AMBIENT_DEFAULT);
        refer(NAME_gUVOffset01, 1, &mZero);
        refer(NAME_gUVOffset23, 1, &mZero);
        refer(NAME_gUVOffset45, 1, &mZero);
        mFrameGlobalsB = stack->EndSet();
    }
    // Gives the matrices a defined value, since PushSceneConstants sends them with a loaded level
    // whether or not any shadow view has filled them.
    for (MATRIX44& matrix : mCascadedShadowLightMatrices) matrix = MATRIX44{};
}

cProtoShaderConstantManager::~cProtoShaderConstantManager() {
    dbLog("Shader constants: frame globals pushed in %d frames, scene constants in %d (%d with a level)\n",
          mFrameGlobalsPushes, mScenePushes, mLitScenePushes);
    // ReleaseSet reaches the stack through the render object, so with that gone there is nothing
    // to release the sets to.
    if (!RenderObjectExists()) return;
    ReleaseSet(mFrameGlobalsA);
    ReleaseSet(mFrameGlobalsB);
}

int32_t cProtoShaderConstantManager::GetConstantIndex(int32_t name) const {
    // A name outside the table gives -1, the same answer as a name known to no registry.
    return name >= 0 && name < NUM_PROTO_SHADER_CONSTANTS ? mConstantIndex[name] : -1;
}

uint32_t cProtoShaderConstantManager::GetNameHash(int32_t name) const {
    return name >= 0 && name < NUM_PROTO_SHADER_CONSTANTS ? mNameHashes[name] : 0;
}

uint32_t cProtoShaderConstantManager::GetExposureTextureHash() {
    // A flag of its own marks the hash as made, as 0 is a possible hash value and could not mean
    // "not yet".
    if (!mExposureTextureHashed) {
        mExposureTextureHash = HashTextCrc("gExposureTexture");
        mExposureTextureHashed = true;
    }
    return mExposureTextureHash;
}

// ---- The push pattern ----

bool cProtoShaderConstantManager::BeginSet(int32_t line) {
    cShaderConstantSetStack* stack = SubmitStack();
    // mBuilding carries the state between BeginSet, AddConstant and EndAndPush. There is one flag,
    // so sets cannot be nested: a set must be ended before the next one begins. Without a stack it
    // stays false, AddConstant does nothing and EndAndPush passes on a handle of -1.
    mBuilding = stack != nullptr;
    if (stack != nullptr) stack->BeginSet(__FILE__, line);
    return mBuilding;
}

void cProtoShaderConstantManager::AddConstant(int32_t name, int32_t count, const COORD4* values) {
    cShaderConstantSetStack* stack = SubmitStack();
    // The values are copied into the set, which is why the push methods can hand over local arrays
    // that are gone when the set is drawn. name is used as an index without a test, so it must be
    // one of the NAME_ values.
    if (mBuilding && stack != nullptr) stack->SetConstantCopy(mNameHashes[name], mConstantIndex[name], count, values);
}

bool cProtoShaderConstantManager::EndAndPush(int32_t id) {
    cShaderConstantSetStack* stack = SubmitStack();
    // With nothing built the handle is -1. PushHandle is still called with it, because the refused
    // push has to leave a record for its pop.
    const int32_t handle = mBuilding && stack != nullptr ? stack->EndSet() : -1;
    mBuilding = false;
    return PushHandle(handle, id, false);
}

bool cProtoShaderConstantManager::PushHandle(int32_t handle, int32_t id, bool permanent) {
    cShaderConstantSetStack* stack = SubmitStack();
    // Past the record list's room a push is refused and only counted, so that its pop still takes it.
    const bool recordable = mPushRecordCount < MAX_PUSH_RECORDS;
    bool pushed = false;
    if (stack != nullptr && handle >= 0 && recordable) {
        // A push counts as done when the value Push returns differs from the depth before it. An
        // unchanged depth means the stack refused the set.
        const int32_t depth = stack->GetDepth();
        pushed = stack->Push(handle, id) != depth;
    }
    // The handle belongs to this method until the push succeeds. A refused set is released here,
    // because its pop will return -1 and leave PopAndRelease nothing to release. A permanent set
    // stays with its owner.
    if (!pushed && !permanent && stack != nullptr && handle >= 0) stack->ReleaseSet(handle);
    // With the list full there is nowhere to note the push, so a counter stands in for the record.
    // Pop counts it down before it touches the list.
    if (!recordable) {
        dbAssert(recordable && "cProtoShaderConstantManager: too many pushes");
        ++mUnrecordedPushes;
        return false;
    }
    // Refused pushes are recorded as well, with mPushed false. Callers can then pop without
    // looking at the result of the push, and the pops of the sets below still meet their own
    // records.
    mPushRecords[mPushRecordCount++] = tPushRecord{id, pushed};
    return pushed;
}

int32_t cProtoShaderConstantManager::Pop(int32_t id) {
    // Pushes past the list's room are the newest ones, so they are popped first. With a full list
    // and two more refusals, the next two pops return -1 and the third takes the last record.
    if (mUnrecordedPushes > 0) {
        --mUnrecordedPushes;
        return -1;
    }
    if (mPushRecordCount <= 0) {
        dbAssert(mPushRecordCount > 0 && "cProtoShaderConstantManager: a pop without its push");
        return -1;
    }
    // The record is taken off even when the ids differ. The mismatch is logged, and the pop then
    // goes on with the id the caller gave.
    const tPushRecord record = mPushRecords[--mPushRecordCount];
    if (record.mId != id)
        dbLog("cProtoShaderConstantManager: popping %s after pushing %s\n", GetShaderConstantSetIdName(id),
              GetShaderConstantSetIdName(record.mId));
    // A refused push pops nothing: the set below belongs to someone else.
    if (!record.mPushed) return -1;
    // The handle goes back to the caller, who decides whether to release it. -1 means there was no
    // set to pop.
    cShaderConstantSetStack* stack = SubmitStack();
    return stack != nullptr ? stack->Pop(id) : -1;
}

void cProtoShaderConstantManager::ReleaseSet(int32_t handle) {
    cShaderConstantSetStack* stack = SubmitStack();
    // A handle of -1 is ignored, so the result of Pop can be passed on untested.
    if (stack != nullptr && handle >= 0) stack->ReleaseSet(handle);
}

// For sets that were built for one push. A permanent set must be taken off with Pop alone, or its
// owner is left with a released handle.
void cProtoShaderConstantManager::PopAndRelease(int32_t id) { ReleaseSet(Pop(id)); }

// ---- Frame and scene ----

bool cProtoShaderConstantManager::PushFrameGlobals() {
    // A frame starts on an empty stack: pushes of the last frame still open were never popped, and their
    // records would make this frame's pops take the wrong ones.
    if (mPushRecordCount != 0 || mUnrecordedPushes != 0 || mTargetPushCount != 0 || mViewPushCount != 0) {
        dbLog("cProtoShaderConstantManager: %d pushes of the last frame were never popped\n",
              mPushRecordCount + mUnrecordedPushes);
        // The two view counters go back to 0 together with the records. Left alone, views that
        // were never popped would add up over the frames until MAX_VIEW_PUSHES was reached and
        // further views were refused.
        mPushRecordCount = mUnrecordedPushes = mTargetPushCount = mViewPushCount = 0;
    }
    // The results are joined after both pushes have run. With && between the calls a refused first
    // push would skip the second, and the two pops of PopFrameGlobals would take a record that is
    // not theirs.
    const bool b = PushHandle(mFrameGlobalsB, SCSID_FRAME_GLOBALS, true);
    const bool a = PushHandle(mFrameGlobalsA, SCSID_FRAME_GLOBALS, true);
    if (a && b) ++mFrameGlobalsPushes;
    return a && b;
}

void cProtoShaderConstantManager::PopFrameGlobals() {
    // Pop without a release: both sets belong to this object and are pushed again in the next
    // frame. The same id is used twice, so the order of the two pops does not matter here.
    Pop(SCSID_FRAME_GLOBALS);
    Pop(SCSID_FRAME_GLOBALS);
}

// Adds to a set that is already begun, so it must be called between BeginSet and EndAndPush. The
// colour is the caller's, and the directions and the specular floor come from the lighting
// settings. This lets PushCineLight send another colour for the same light.
void cProtoShaderConstantManager::AddKeyLight(const COORD4& colour) {
    const tProtoShaderConstantTunables& tunables = gProtoShaderConstantTunables;
    const COORD3 direction = gCurrentLightingSettings.mKeyLightDirection;
    const COORD3 n = Unit(direction);
    // Row 0 is the reversed light direction. Row 2 is a second direction with y turned over and
    // scaled, then made unit length again. For (0.6, -0.8, 0) and a scale of 0.5, row 0 is (-0.6,
    // 0.8, 0) and row 2 is (0.6, 0.4, 0) made unit, about (0.83, 0.55, 0).
    COORD4 key[4] = {
        COORD4(-n, tunables.mKeyLightAmbient),
        colour,
        COORD4(Unit(COORD3(direction.x, -tunables.mKeyLightSecondScaleY * direction.y, direction.z)),
               tunables.mKeyLightSecondW),
        gCurrentLightingSettings.mKeyLightMinSpecularColour,
    };
    KeepFinite(key, 4);
    AddConstant(NAME_gKeyLightParameters, 4, key);
}

void cProtoShaderConstantManager::PushSceneConstants(const cScene* scene) {
    // A null scene pushes nothing and leaves no records, so PopSceneConstants must not be called
    // for it. Without a loaded level the three sets are still pushed, but empty, and the pops
    // match.
    if (scene == nullptr) return;
    const cLevel* loaded = cLevel::Instance();
    const bool level = loaded != nullptr && loaded->IsWorldLoaded();
    const cLightingSettings& settings = gCurrentLightingSettings;
    const tProtoShaderConstantTunables& tunables = gProtoShaderConstantTunables;

    BeginSet(__LINE__);
    if (level) {
        // Twelve rows in the order the other SH pushes use too: red in 0 to 3, green in 4 to 7,
        // blue in 8 to 11.
        COORD4 sh[12];
        MatrixRows(settings.mSHRenderMatrixRed, sh);
        MatrixRows(settings.mSHRenderMatrixGreen, sh + 4);
        MatrixRows(settings.mSHRenderMatrixBlue, sh + 8);
        KeepFinite(sh, 12);
        AddConstant(NAME_gSHMatrices, 12, sh);
        const COORD4 debug(tunables.mShaderDebugSwitches[0] ? 1.0f : 0.0f,
                           tunables.mShaderDebugSwitches[1] ? 1.0f : 0.0f,
                           tunables.mShaderDebugSwitches[2] ? 1.0f : 0.0f, 0.0f);
        AddConstant(NAME_gShaderDebugParameters, 1, &debug);
        AddKeyLight(settings.mKeyLightColour);
        const COORD4 attenuated(-Unit(settings.mAttenuatedLightDirection.XYZ()), 1.0f);
        AddConstant(NAME_gAttenuatedLightDirection, 1, &attenuated);
        // The glow is in y, 100 at night and 0 by day, and the other components stay 0.
        const COORD4 larvae(0.0f, IsNight(*scene) ? LARVAE_NIGHT_GLOW : 0.0f, 0.0f, 0.0f);
        AddConstant(NAME_gLarvaeSIColour, 1, &larvae);
        COORD4 bump(Unit(tunables.mBumpLight.XYZ()), tunables.mBumpLight.w);
        KeepFinite(&bump, 1);
        AddConstant(NAME_gBumpLightParameters, 1, &bump);
        // The ambient along the main camera's view, the camera the frame is seen through.
        const cRenderView* main = GameViewport(MAIN_VIEWPORT);
        // Needed for the second branch below alone. With a light manager GetViewAngleAmbient takes
        // the direction from the active camera, and without one the static method is given this
        // direction.
        const COORD3 forward = main != nullptr ? main->GetCamera().mLook : COORD3(0.0f, 0.0f, 1.0f);
        const cProtoLightManager* lights = loaded->GetLightManager();
        COORD4 ambient =
            lights != nullptr
                ? lights->GetViewAngleAmbient(settings.mSHRenderMatrixRed, settings.mSHRenderMatrixGreen,
                                              settings.mSHRenderMatrixBlue)
                : cProtoLightManager::ViewAngleAmbient(settings.mSHRenderMatrixRed, settings.mSHRenderMatrixGreen,
                                                       settings.mSHRenderMatrixBlue, forward);
        KeepFinite(&ambient, 1);
        AddConstant(NAME_gCameraViewAngleAmbientColour, 1, &ambient);
        const COORD4 blend(1.0f, 0.0f, 0.0f, 0.0f);
        // The eighth constant of this set, which is now full. Another scene constant has to go
        // into one of the two sets that follow.
        AddConstant(NAME_gColorBlendFactor, 1, &blend);
    }
    const bool first = EndAndPush(SCSID_VSH1);

    BeginSet(__LINE__);
    if (level) {
        // One array so that both colours are made finite together, but two constants: each is sent
        // from its own element.
        COORD4 rims[2] = {settings.mCharacterRimLightColour, settings.mZombieRimLightColour};
        KeepFinite(rims, 2);
        AddConstant(NAME_gCharRimLightParameters, 1, &rims[0]);
        AddConstant(NAME_gZombieRimLightParameters, 1, &rims[1]);
        const float start = tunables.mFogEnabled ? settings.mFogStart : FOG_OFF_START;
        const float end = tunables.mFogEnabled ? settings.mFogEnd : FOG_OFF_END;
        const float maximum = tunables.mFogEnabled ? settings.mFogMax : 1.0f;
        // The shader gets the reciprocal of the range. Fog from 50 to 250 sends a start of 50 and
        // 1 / 200 = 0.005. Where start and end are equal, say 50 and 50, the tiny range takes the
        // place of 0 and about 100000 is sent. The order matters: Reciprocal would turn a range of
        // 0 into 0. Switched off, the range is 1 and so is its reciprocal.
        float range = end - start;
        if (range == 0.0f) range = ZERO_FOG_RANGE;
        COORD4 fog[2] = {COORD4(start, Reciprocal(range), maximum, 1.0f), settings.mFogColour};
        KeepFinite(fog, 2);
        AddConstant(NAME_gFogParameters, 2, fog);
        COORD4 misc(settings.mDefaultShadowMixRate, 0.0f, 0.0f, 0.0f);
        KeepFinite(&misc, 1);
        AddConstant(NAME_gMiscParameters, 1, &misc);
    }
    const bool second = EndAndPush(SCSID_VSH2);

    BeginSet(__LINE__);
    if (level) {
        COORD4 cascades[4 * NUM_CASCADES];
        for (int32_t i = 0; i < NUM_CASCADES; ++i) MatrixRows(mCascadedShadowLightMatrices[i], cascades + 4 * i);
        KeepFinite(cascades, 4 * NUM_CASCADES);
        AddConstant(NAME_gCascadedShadowLightMatrices, 4 * NUM_CASCADES, cascades);
        COORD4 inverse[4];
        // The inverse of the last cascade alone is sent. NUM_CASCADES therefore also decides which
        // matrix this constant gets.
        MatrixRows(mInverseShadowMatrices[NUM_CASCADES - 1], inverse);
        KeepFinite(inverse, 4);
        AddConstant(NAME_gInverseAttenuatedMatrix, 4, inverse);

        const COORD4& d = settings.mCascadedShadowDistances;
        const COORD4& b = settings.mShadowDepthBiases;
        const COORD4& a = settings.mCSMAttenuationParameters;
        const cGame* game = cGame::Instance();
        // Without a game, size and count are 0 and both reciprocals below become 0. With tiles of
        // 1024 and a count of 4 they are 1 / 4096 for the whole row and 1 / 1024 for one tile.
        const float size = game != nullptr ? static_cast<float>(game->GetCascadeTileSize()) : 0.0f;
        const float count = game != nullptr ? static_cast<float>(game->GetCascadeTileCount()) : 0.0f;
        // The blend over to the last distance starts at split and ends at d.z. With d.y = 20, d.z
        // = 60 and a blend of 0.25, split is 60 - 0.25 * 40 = 50 and the factor sent beside it is
        // 1 / 10 = 0.1. With a blend of 0, split equals d.z. The added 1e-20 then gives a factor
        // of about 1e20 where Reciprocal would answer 0. On a real difference it is lost to
        // rounding.
        const float split = d.z - tunables.mShadowSplitBlend * (d.z - d.y);
        const cRenderView* shadowView = GameViewport(SHADOW_RANGE_VIEWPORT);
        const float range = shadowView != nullptr ? shadowView->GetCamera().mFar - shadowView->GetCamera().mNear
                                                  : SHADOW_RANGE_WITHOUT_VIEW;
        COORD4 packed[4] = {
            COORD4(Reciprocal(size * count), Reciprocal(size), split, Reciprocal(d.z - split + 1e-20f)),
            COORD4(a.x, a.y, a.z, mRender.mShadowTuning[5]),
            d,
            COORD4(b.x, b.y, b.z, range),
        };
        KeepFinite(packed, 4);
        AddConstant(NAME_gShadowMapPackedParams, 4, packed);
    }
    const bool third = EndAndPush(SCSID_VSH3);
    // These counters feed the log line of the destructor and decide nothing.
    if (first && second && third) {
        ++mScenePushes;
        if (level) ++mLitScenePushes;
    }
}

void cProtoShaderConstantManager::PopSceneConstants() {
    // The reverse of the push order, since Pop takes the newest record and compares its id. The
    // sets were built for this one push, so they are released too.
    PopAndRelease(SCSID_VSH3);
    PopAndRelease(SCSID_VSH2);
    PopAndRelease(SCSID_VSH1);
}

// ---- Views ----

void cProtoShaderConstantManager::SetKeepsOwnCameraConstants(int32_t renderTarget, bool keeps) {
    // A target number outside the table is ignored, which also keeps it from writing past the
    // array.
    if (renderTarget >= 0 && renderTarget < NUM_RENDER_TARGETS) mKeepsOwnCameraConstants[renderTarget] = keeps;
}

bool cProtoShaderConstantManager::PushViewConstantsForTarget(const cCameraRecord* camera, int32_t renderTarget,
                                                             int32_t viewport, int32_t viewKind,
                                                             int32_t exposureTexture) {
    // Tested before anything is built, so a refusal leaves the stack, the texture sets and
    // mTargetPushedCamera as they were.
    if (mTargetPushCount >= MAX_VIEW_PUSHES) {
        dbAssert(mTargetPushCount < MAX_VIEW_PUSHES && "cProtoShaderConstantManager: views nested too deep");
        return false;
    }
    // Without a camera the view stands at the origin and looks along +z.
    const COORD3 position = camera != nullptr ? camera->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    const COORD3 forward = camera != nullptr ? camera->mLook : COORD3(0.0f, 0.0f, 1.0f);
    // w tells the two vectors apart: 1 for the position, 0 for the direction.
    COORD4 parameters[2] = {COORD4(position, 1.0f), COORD4(forward, 0.0f)};
    KeepFinite(parameters, 2);

    // A target that keeps the camera in its viewports' own pairs takes it there and pushes nothing.
    cViewportInfo* record = renderTarget != NO_RENDER_TARGET && renderTarget >= 0 &&
                                    renderTarget < NUM_RENDER_TARGETS && mKeepsOwnCameraConstants[renderTarget]
                                ? mRender.GetViewportInfo(renderTarget, viewport)
                                : nullptr;
    bool allPushed = true;
    // Where the target has no viewport record, or the record has no sort node to hold the pair,
    // the camera is pushed on the stack as for any other target.
    const bool pushesCamera = record == nullptr || record->mSortNode == nullptr;
    if (pushesCamera) {
        BeginSet(__LINE__);
        AddConstant(NAME_gCameraParameters, 2, parameters);
        allPushed &= EndAndPush(SCSID_VSH3);
    } else {
        // Nothing reaches the stack on this path and no push is recorded, so the pop must not look
        // for a camera set.
        record->mSortNode->AddPairCopy(mNameHashes[NAME_gCameraParameters], 2, parameters,
                                       mConstantIndex[NAME_gCameraParameters]);
    }
    // Remembers which of the two paths was taken. PopViewConstantsForTarget reads it, as
    // mKeepsOwnCameraConstants or the viewport's record may have changed by then.
    mTargetPushedCamera[mTargetPushCount++] = pushesCamera;

    if (cDynamicTextureSetBuilder* builder = mRender.GetDynamicTextureSetBuilder()) {
        // Without shadow maps, and in the mirror's view, the shadow names sample the default texture.
        // The first view has no shadows-off switch of its own yet: shadows count as on.
        const bool noShadows = mRender.mCascadedShadowMapTexture == NO_RENDER_TARGET || viewKind == MIRROR_VIEW_KIND;
        // Bound in place of a shadow map that must not be read, so that each shadow name has a
        // texture in either case. The reflection name below starts with the same texture.
        const int32_t fallback = mRender.GetDefaultTexture();
        builder->Begin();
        builder->Add(mCascadedShadowMapTextureHash, noShadows ? fallback : mRender.mCascadedShadowMapTexture);
        builder->Add(mAttenuatedShadowMapTextureHash, noShadows ? fallback : mRender.mAttenuatedShadowMapTexture);
        // A negative exposure texture is left out and its name is not bound by this set. With it
        // the set has three pairs, within the limit of four.
        if (exposureTexture >= 0) builder->Add(GetExposureTextureHash(), exposureTexture);
        builder->PushHandle(builder->Build());
        // The lit programs' reflections, in a set of their own (a set holds four pairs): the neutral
        // reflection texture, which a mirror's surface replaces with its own, and the environment cube.
        builder->Begin();
        builder->Add(mReflectionTextureHash, fallback);
        if (mRender.mEnvironmentCubeTexture >= 0) builder->Add(mCubeEnvMapSamplerHash, mRender.mEnvironmentCubeTexture);
        builder->PushHandle(builder->Build());
    }
    // Holds the exposure texture of the view pushed last; PopViewConstantsForTarget leaves it
    // alone.
    mRender.mExposureTexture = exposureTexture;

    // &= runs the push whatever came before, where && would skip it after a refusal. The pop takes
    // mirror and hair off in any case, so both need their record.
    allPushed &= PushMirror();
    allPushed &= PushHair(HAIR_DEFAULT);
    return allPushed;
}

void cProtoShaderConstantManager::PopViewConstantsForTarget() {
    if (mTargetPushCount <= 0) {
        dbAssert(mTargetPushCount > 0 && "cProtoShaderConstantManager: a view pop without its push");
        return;
    }
    // Two texture sets were pushed, so two are popped and handed over for release. The builder
    // must be there for both push and pop, or for neither, to keep this even.
    if (cDynamicTextureSetBuilder* builder = mRender.GetDynamicTextureSetBuilder()) {
        builder->AddRelease(builder->PopHandle());
        builder->AddRelease(builder->PopHandle());
    }
    // The reverse of the push: hair, mirror, then the camera set where one was pushed.
    PopHair();
    // The count drops only here, so the flag read is the one written by the matching push.
    PopMirror();
    if (mTargetPushedCamera[--mTargetPushCount]) PopAndRelease(SCSID_VSH3);
}

bool cProtoShaderConstantManager::PushViewConstants(const cRenderView& view) {
    if (mViewPushCount >= MAX_VIEW_PUSHES) {
        dbAssert(mViewPushCount < MAX_VIEW_PUSHES && "cProtoShaderConstantManager: views nested too deep");
        return false;
    }
    // Notes how many targets this view pushed for. The pop goes by this number and not by a fresh
    // look at mSecondaryTarget57, which may have changed in between.
    tViewPush& push = mViewPushes[mViewPushCount++];
    push.mTargetPushes = 0;
    const int32_t target = view.GetRenderTarget();
    const int32_t exposure = view.GetExposureTexture();
    bool pushed =
        PushViewConstantsForTarget(&view.GetCamera(), target, view.GetViewportIndex(), view.GetKind(), exposure);
    ++push.mTargetPushes;
    // The scene target can have a second target drawn with the same camera. It gets a push of its
    // own because the question of who keeps the camera constants is answered per target.
    if (target == SCENE_RENDER_TARGET && mRender.mSecondaryTarget57 != -1) {
        pushed &= PushViewConstantsForTarget(&view.GetCamera(), mRender.mSecondaryTarget57, view.GetViewportIndex(),
                                             view.GetKind(), exposure);
        ++push.mTargetPushes;
    }
    return pushed;
}

void cProtoShaderConstantManager::PopViewConstants() {
    if (mViewPushCount <= 0) {
        dbAssert(mViewPushCount > 0 && "cProtoShaderConstantManager: a view pop without its push");
        return;
    }
    const tViewPush push = mViewPushes[--mViewPushCount];
    // The pops for a view's targets are alike in form. Each finds its own camera flag through
    // mTargetPushCount, so the second target is undone first.
    for (int32_t i = 0; i < push.mTargetPushes; ++i) PopViewConstantsForTarget();
}

// ---- Single sets ----

bool cProtoShaderConstantManager::PushCineLight(const COORD4& colour) {
    // Sends the same four rows as the scene's key light under an id of its own, with just the
    // colour replaced.
    BeginSet(__LINE__);
    AddKeyLight(colour);
    return EndAndPush(SCSID_CINELIGHT);
}
void cProtoShaderConstantManager::PopCineLight() { PopAndRelease(SCSID_CINELIGHT); }

bool cProtoShaderConstantManager::PushHair(const COORD4& parameters) {
    BeginSet(__LINE__);
    // The caller's values are sent as they come, with no KeepFinite. The same holds for the other
    // pushes that take a ready vector, so finite input is up to the caller.
    AddConstant(NAME_gHairParameters, 1, &parameters);
    return EndAndPush(SCSID_HAIR);
}
void cProtoShaderConstantManager::PopHair() { PopAndRelease(SCSID_HAIR); }

MATRIX44 cProtoShaderConstantManager::BuildMirrorTexCoordMatrix(const COORD3& centre, const COORD3& normal, float width,
                                                                float height) {
    // The mirror's axes come from the world's up direction. A mirror lying flat has a normal along
    // that direction, the cross product is 0, and Unit answers (0, 0, 1). For the normal (0, 1, 0)
    // that still gives two perpendicular axes, with up as (1, 0, 0).
    const COORD3 right = Unit(Cross(COORD3(0.0f, 1.0f, 0.0f), normal));
    const COORD3 up = Unit(Cross(normal, right));
    // A width or height of 0 gives 0 here, and its coordinate is then 0.5 everywhere.
    const float inverseWidth = Reciprocal(width);
    const float inverseHeight = Reciprocal(height);
    MATRIX44 matrix;
    // Maps a world point to texture coordinates on the mirror, with the centre at (0.5, 0.5) and v
    // growing downwards. For the centre (2, 1, 0), normal (0, 0, 1), width 4 and height 2, row 0
    // is (0.25, 0, 0, 0) and row 1 is (0, -0.5, 0, 1). The centre gives 0.5 and 0.5, and the upper
    // right corner (4, 2, 0) gives 1 and 0. Row 2 is the distance from the mirror's plane.
    const COORD4 rows[4] = {
        COORD4(right * inverseWidth, 0.5f - Dot(right, centre) * inverseWidth),
        COORD4(-up * inverseHeight, 0.5f + Dot(up, centre) * inverseHeight),
        COORD4(normal, -Dot(normal, centre)),
        COORD4(0.0f, 0.0f, 0.0f, 1.0f),
    };
    for (int32_t row = 0; row < 4; ++row) {
        matrix.At(row, 0) = Finite(rows[row].x);
        matrix.At(row, 1) = Finite(rows[row].y);
        matrix.At(row, 2) = Finite(rows[row].z);
        matrix.At(row, 3) = Finite(rows[row].w);
    }
    return matrix;
}

bool cProtoShaderConstantManager::PushMirror() {
    // The default matrix stays in use outside the mirror pass, without mirror views, and when view
    // 0 gives no record or placement. One set is pushed in each of these cases, so PopMirror has
    // its match.
    MATRIX44 matrix = mRender.mDefaultMirrorMatrix;
    if (mRender.mDrawingMirrorPass && mRender.CountMirrorViews() > 0) {
        const tSceneMirror* mirror = nullptr;
        const float* placement = nullptr;
        mRender.GetMirrorView(0, &mirror, &placement);
        if (mirror != nullptr && placement != nullptr) {
            // The mirror's record is in its model's space; the 3 x 4 placement puts it in the world.
            auto row = [&](int32_t r, const COORD3& v, float w) {
                // w decides whether the translation in the fourth column counts. The centre is a
                // point and passes 1, while the normal is a direction and passes 0, so that moving
                // the model does not tilt its mirror.
                return placement[4 * r] * v.x + placement[4 * r + 1] * v.y + placement[4 * r + 2] * v.z +
                       placement[4 * r + 3] * w;
            };
            const COORD3 centre(row(0, mirror->mCentre, 1.0f), row(1, mirror->mCentre, 1.0f),
                                row(2, mirror->mCentre, 1.0f));
            const COORD3 normal(row(0, mirror->mNormal, 0.0f), row(1, mirror->mNormal, 0.0f),
                                row(2, mirror->mNormal, 0.0f));
            // The normal goes in as the placement left it. The two axes are made unit length
            // inside, but a scale in the placement stays in the distance row.
            matrix = BuildMirrorTexCoordMatrix(centre, normal, mirror->mWidth, mirror->mHeight);
        }
    }
    COORD4 rows[4];
    MatrixRows(matrix, rows);
    KeepFinite(rows, 4);
    BeginSet(__LINE__);
    AddConstant(NAME_gMirrorTexCoordMatrix, 4, rows);
    return EndAndPush(SCSID_MIRROR);
}
void cProtoShaderConstantManager::PopMirror() { PopAndRelease(SCSID_MIRROR); }

bool cProtoShaderConstantManager::PushDiffuseColour2(const COORD4& colour) {
    BeginSet(__LINE__);
    // gDiffuseColour is also what PushTransparency2, PushSpriteZombies and the permanent colour
    // sets send. The ids differ, and each push must be popped under its own id.
    AddConstant(NAME_gDiffuseColour, 1, &colour);
    return EndAndPush(SCSID_DIFFUSE_COLOUR2);
}
void cProtoShaderConstantManager::PopDiffuseColour2() { PopAndRelease(SCSID_DIFFUSE_COLOUR2); }

bool cProtoShaderConstantManager::PushLocalSHMatrices(const MATRIX44& red, const MATRIX44& green,
                                                      const MATRIX44& blue) {
    // The order red, green, blue is the layout the block version expects.
    const MATRIX44 block[3] = {red, green, blue};
    return PushLocalSHMatrixBlock(block);
}

bool cProtoShaderConstantManager::PushLocalSHMatrixBlock(const MATRIX44 (&block)[3]) {
    COORD4 rows[12];
    // Fills the same twelve rows under the same name as the scene's gSHMatrices, for something lit
    // by its own probe.
    for (int32_t i = 0; i < 3; ++i) MatrixRows(block[i], rows + 4 * i);
    BeginSet(__LINE__);
    AddConstant(NAME_gSHMatrices, 12, rows);
    return EndAndPush(SCSID_LOCAL_SH_MATRICES);
}
void cProtoShaderConstantManager::PopLocalSHMatrices() { PopAndRelease(SCSID_LOCAL_SH_MATRICES); }

bool cProtoShaderConstantManager::PushDebugSHConstants(const COORD4 (&centre)[4], const MATRIX44 (&matrices)[3]) {
    COORD4 rows[12];
    for (int32_t i = 0; i < 3; ++i) MatrixRows(matrices[i], rows + 4 * i);
    BeginSet(__LINE__);
    AddConstant(NAME_gSHMatrices, 12, rows);
    // The four centres are a constant of their own beside the matrices, so a debug sphere brings
    // its lighting and its place in one set.
    AddConstant(NAME_gSHDebugSphereCenter, 4, centre);
    return EndAndPush(SCSID_DEBUG_SH_CONSTS);
}

bool cProtoShaderConstantManager::PushFogParams(const COORD4& colour, float start, float end, float maximum) {
    float range = end - start;
    if (range == 0.0f) range = ZERO_FOG_RANGE;
    COORD4 fog[2] = {COORD4(start, range, maximum, 1.0f), colour};
    KeepFinite(fog, 2);
    BeginSet(__LINE__);
    AddConstant(NAME_gFogParameters, 2, fog);
    return EndAndPush(SCSID_FOG_PARAMS);
}
void cProtoShaderConstantManager::PopFogParams() { PopAndRelease(SCSID_FOG_PARAMS); }

bool cProtoShaderConstantManager::PushSpriteCrowd(const COORD3& forward, const COORD3& up) {
    const COORD4 upVector(up, 1.0f);
    // The cross product is not made unit length: its length is 1 only when forward and up are
    // perpendicular unit vectors. For forward (0, 0, 1) and up (0, 1, 0) it is (-1, 0, 0).
    const COORD4 rightVector(Cross(forward, up), 1.0f);
    BeginSet(__LINE__);
    AddConstant(NAME_gCameraUpVector, 1, &upVector);
    AddConstant(NAME_gCameraRightVector, 1, &rightVector);
    return EndAndPush(SCSID_SPRITE_CROWD);
}
void cProtoShaderConstantManager::PopSpriteCrowd() { PopAndRelease(SCSID_SPRITE_CROWD); }

bool cProtoShaderConstantManager::PushSkybox() {
    const cLightingSettings& settings = gCurrentLightingSettings;
    COORD4 parameters(SKYBOX_SCALE, settings.mSkyMidPoint, 0.0f, 0.0f);
    COORD4 colours[3] = {settings.mSkyColor1, settings.mSkyColor2, settings.mSkyColor3};
    KeepFinite(&parameters, 1);
    KeepFinite(colours, 3);
    BeginSet(__LINE__);
    AddConstant(NAME_g_SkyboxParameters, 1, &parameters);
    AddConstant(NAME_g_SkyboxColors, 3, colours);
    return EndAndPush(SCSID_SKYBOX);
}

bool cProtoShaderConstantManager::PushSpriteZombies(const COORD3& position, const COORD3& direction) {
    // The same layout as the camera constant of a view: position with w 1, then direction with w
    // 0. The white colour beside it leaves the sprites untinted.
    const COORD4 camera[2] = {COORD4(position, 1.0f), COORD4(direction, 0.0f)};
    const COORD4 white(1.0f, 1.0f, 1.0f, 1.0f);
    BeginSet(__LINE__);
    AddConstant(NAME_gCameraParameters, 2, camera);
    AddConstant(NAME_gDiffuseColour, 1, &white);
    return EndAndPush(SCSID_SPRITE_ZOMBIES);
}

bool cProtoShaderConstantManager::PushTransparency2(const COORD4& colour) {
    BeginSet(__LINE__);
    AddConstant(NAME_gDiffuseColour, 1, &colour);
    return EndAndPush(SCSID_TRANSPARENCY2);
}
void cProtoShaderConstantManager::PopTransparency2() { PopAndRelease(SCSID_TRANSPARENCY2); }

bool cProtoShaderConstantManager::PushSample(int32_t renderTarget) {
    const tTargetSize size = mRender.GetRenderTargetSize(renderTarget);
    const float x = Reciprocal(size.mWidth);
    const float y = Reciprocal(size.mHeight);
    // Four corner offsets, one texel away in x and y, packed two to a vector: (-x, -y), (x, -y),
    // (-x, y) and (x, y). For a 1280 by 720 target x is 0.00078125 and y about 0.00139. A target
    // without a size gives four offsets of 0.
    const COORD4 offsets[2] = {COORD4(-x, -y, x, -y), COORD4(-x, y, x, y)};
    BeginSet(__LINE__);
    AddConstant(NAME_gSampleOffsets, 2, offsets);
    return EndAndPush(SCSID_SAMPLE);
}
void cProtoShaderConstantManager::PopSample() { PopAndRelease(SCSID_SAMPLE); }

bool cProtoShaderConstantManager::Push8x8Sample(int32_t renderTarget) {
    const tTargetSize size = mRender.GetRenderTargetSize(renderTarget);
    const tTargetSize back = BackBufferSize(mRender);
    const float x = Reciprocal(size.mWidth);
    const float y = Reciprocal(size.mHeight);
    // Half a pixel of the back buffer, not of the sampled target, so the two sizes are kept apart.
    const float halfX = 0.5f * Reciprocal(back.mWidth);
    const float halfY = 0.5f * Reciprocal(back.mHeight);
    float pairs[32];
    // Sixteen points in a 4 by 4 grid, stored row by row, at 1, 3, 5 and 7 texels plus the half
    // pixel. With a target 640 wide and a back buffer 1280 wide, the first x is 1 / 640 + 0.5 /
    // 1280 = 0.001953 and the last is 7 / 640 + 0.5 / 1280 = 0.011328.
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t i = 0; i < 4; ++i) {
            pairs[2 * (4 * j + i)] = static_cast<float>(2 * i + 1) * x + halfX;
            pairs[2 * (4 * j + i) + 1] = static_cast<float>(2 * j + 1) * y + halfY;
        }
    }
    // The 32 floats are 16 pairs, and each vector takes two neighbouring ones.
    COORD4 offsets[8];
    for (int32_t k = 0; k < 8; ++k)
        offsets[k] = COORD4(pairs[4 * k], pairs[4 * k + 1], pairs[4 * k + 2], pairs[4 * k + 3]);
    BeginSet(__LINE__);
    AddConstant(NAME_g8x8SampleOffsets, 8, offsets);
    return EndAndPush(SCSID_8x8_SAMPLE);
}
void cProtoShaderConstantManager::Pop8x8Sample() { PopAndRelease(SCSID_8x8_SAMPLE); }

// Adds two constants to the set the caller has begun, twelve vectors in all, so it must be called
// between BeginSet and EndAndPush. PushBlur and PushPostFX share it.
void cProtoShaderConstantManager::AddBlurTaps(float width, float deviation, float targetWidth, float targetHeight) {
    float offsets[BLUR_TAPS][2] = {};
    float weights[BLUR_TAPS] = {};
    // A deviation of 0 or an input that is not finite never reaches the kernel routine. The arrays
    // then keep their zeros, and a deviation that is 0 or not finite must not be left like that,
    // since weights of 0 would blacken the image.
    if (deviation != 0.0f && std::isfinite(deviation) && std::isfinite(width)) {
        // The routine's offsets are in texels of a unit-sized texture; a target without a size has none.
        MakeGaussianKernel(1.0f, 1.0f, BLUR_TAPS, width, deviation, offsets, weights);
        // Turns texels into texture coordinates: an offset of 3 texels on a target 1280 wide
        // becomes about 0.00234.
        const float inverseWidth = Reciprocal(targetWidth);
        for (auto& offset : offsets) offset[0] *= inverseWidth;
    }
    // The kernel and the scaling can both give values that are not finite, so the check comes
    // after them and covers weights and offsets together. A single bad tap drops the whole kernel,
    // as zeroing that tap alone would leave weights that no longer add up.
    bool finite = true;
    for (int32_t i = 0; i < BLUR_TAPS; ++i)
        finite &= std::isfinite(weights[i]) && std::isfinite(offsets[i][0]) && std::isfinite(offsets[i][1]);
    // One tap, the texel itself, where the kernel has no spread to give.
    if (!finite || deviation == 0.0f) {
        for (int32_t i = 0; i < BLUR_TAPS; ++i) {
            weights[i] = i == 0 ? 1.0f : 0.0f;
            offsets[i][0] = offsets[i][1] = 0.0f;
        }
    }
    (void)targetHeight;  // the taps run along rows only
    COORD4 weightRows[4];
    for (int32_t k = 0; k < 4; ++k)
        weightRows[k] = COORD4(weights[4 * k], weights[4 * k + 1], weights[4 * k + 2], weights[4 * k + 3]);
    COORD4 offsetRows[8];
    for (int32_t k = 0; k < 8; ++k)
        offsetRows[k] = COORD4(offsets[2 * k][0], offsets[2 * k][1], offsets[2 * k + 1][0], offsets[2 * k + 1][1]);
    AddConstant(NAME_gBlurSampleWeights, 4, weightRows);
    AddConstant(NAME_gBlurSampleOffsets, 8, offsetRows);
}

bool cProtoShaderConstantManager::PushBlur(float width, float deviation, int32_t renderTarget) {
    const tTargetSize size = mRender.GetRenderTargetSize(renderTarget);
    const COORD4 screen(Reciprocal(size.mWidth), Reciprocal(size.mHeight), 0.0f, 1.0f);
    BeginSet(__LINE__);
    AddConstant(NAME_gScreenParameters, 1, &screen);
    // The size is that of the target named by the caller, the same one whose reciprocals go into
    // gScreenParameters.
    AddBlurTaps(width, deviation, size.mWidth, size.mHeight);
    return EndAndPush(SCSID_BLUR);
}
void cProtoShaderConstantManager::PopBlur() { PopAndRelease(SCSID_BLUR); }

bool cProtoShaderConstantManager::PushCombinedDOFVelocityBlur(int32_t renderTarget) {
    const cLightingSettings& settings = gCurrentLightingSettings;
    const tProtoShaderConstantTunables& tunables = gProtoShaderConstantTunables;
    // One switch for the fifteen values below: they come from the tunables together or from the
    // lighting settings together. The camera blur scale further down does not follow it.
    const bool debug = tunables.mDebugCombinedBlur;
    const float width = debug ? tunables.mBlurWidth : settings.mCombinedDOFBlurWidth;
    const float deviation = debug ? tunables.mBlurDeviation : settings.mCombinedDOFBlurDeviation;
    const float nearFuzzy = debug ? tunables.mNearFuzzy : settings.mCombinedDOFNearFuzzy;
    const float nearSharp = debug ? tunables.mNearSharp : settings.mCombinedDOFNearSharp;
    const float farSharp = debug ? tunables.mFarSharp : settings.mCombinedDOFFarSharp;
    const float farFuzzy = debug ? tunables.mFarFuzzy : settings.mCombinedDOFFarFuzzy;
    const float blendScale = debug ? tunables.mBlendScale : settings.mCombinedDOFBlendScale;
    const float cutoff = debug ? tunables.mCameraBlurCutoff : settings.mCombinedCameraBlurCutoff;
    const float rangeScale = debug ? tunables.mVelocityRangeScale : settings.mCombinedVelocityRangeScale;
    const float depthOffset = debug ? tunables.mObjectBlurDepthOffset : settings.mCombinedObjectBlurDepthOffset;
    const float velocityScale = debug ? tunables.mObjectBlurVelocityScale : settings.mCombinedObjectBlurVelocityScale;
    const float velocityBlend = debug ? tunables.mVelocityBlendScale : settings.mCombinedVelocityBlurBlendScale;
    const float clamp = debug ? tunables.mMagnitudeClamp : settings.mCombinedVelocityMagnitudeClamp;
    const float depthMin = debug ? tunables.mQuantizedDepthMin : settings.mCombinedQuantizedDepthMin;
    const float depthMax = debug ? tunables.mQuantizedDepthMax : settings.mCombinedQuantizedDepthMax;
    // The focus rule moves the sharp range to the camera's focus target; no view has a camera manager
    // to ask for its focus distance yet, and without a focus the range stays as it is.

    float weights[COMBINED_BLUR_TAPS];
    // The result is finite and adds up to 1 for any deviation, so the weights are left out of the
    // KeepFinite calls below.
    CombinedBlurWeights(deviation, weights);
    const COORD4 weightRows[2] = {COORD4(weights[0], weights[1], weights[2], weights[3]),
                                  COORD4(weights[4], weights[5], weights[6], weights[7])};
    const tTargetSize size = mRender.GetRenderTargetSize(renderTarget);
    const float x = Reciprocal(size.mWidth);
    const float y = Reciprocal(size.mHeight);
    float pairs[2 * COMBINED_BLUR_TAPS];
    // Eight points on a circle, 45 degrees apart, with width as the radius in pixels. Each axis is
    // scaled by its own reciprocal, so the circle stays round on a target that is not square. With
    // a width of 2 on 1280 by 720, tap 0 lies at (0.0015625, 0) and tap 2 at about (0, 0.00278).
    for (int32_t i = 0; i < COMBINED_BLUR_TAPS; ++i) {
        const float angle = static_cast<float>(i) * PI_VALUE / 4.0f;
        pairs[2 * i] = width * std::cos(angle) * x;
        pairs[2 * i + 1] = width * std::sin(angle) * y;
    }
    COORD4 offsetRows[4];
    for (int32_t k = 0; k < 4; ++k)
        offsetRows[k] = COORD4(pairs[4 * k], pairs[4 * k + 1], pairs[4 * k + 2], pairs[4 * k + 3]);
    // The animated value wins when the post-effect manager exists. The lighting settings are the
    // fallback.
    const cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Instance();
    // The front end's own screens have no combined blur; none of them is shown over the game yet.
    const float blurScale = postFX != nullptr ? postFX->GetFloat(cAnimatedPostFXManager::COMBINED_CAMERA_BLUR_SCALE)
                                              : gCurrentLightingSettings.mCombinedCameraBlurScale;
    // Sent both as it is and as its reciprocal. A range from 10 to 110 gives 100 and 0.01, and
    // equal limits give 0 and 0.
    const float depthRange = depthMax - depthMin;
    COORD4 values[5] = {
        COORD4(nearFuzzy, nearSharp, farSharp, farFuzzy),
        COORD4(blendScale, blurScale, cutoff, 0.0f),
        COORD4(rangeScale, depthOffset, velocityScale, velocityBlend),
        COORD4(clamp, 0.0f, 0.0f, 0.0f),
        COORD4(depthMin, depthRange, Reciprocal(depthRange), 0.0f),
    };
    KeepFinite(offsetRows, 4);
    KeepFinite(values, 5);
    BeginSet(__LINE__);
    AddConstant(NAME_gCombinedVelocityBlurWeights, 2, weightRows);
    AddConstant(NAME_gCombinedVelocityBlurOffsets, 4, offsetRows);
    AddConstant(NAME_gCombinedDOFBlurParameters, 1, &values[0]);
    AddConstant(NAME_gDOFCameraBlurParameters, 1, &values[1]);
    AddConstant(NAME_gVelocityParameters, 1, &values[2]);
    AddConstant(NAME_gVelocityParameters2, 1, &values[3]);
    AddConstant(NAME_gQuantizedDepthParameters, 1, &values[4]);
    return EndAndPush(SCSID_COMBINED_DOF_VELOCITY_BLUR);
}
void cProtoShaderConstantManager::PopCombinedDOFVelocityBlur() { PopAndRelease(SCSID_COMBINED_DOF_VELOCITY_BLUR); }

bool cProtoShaderConstantManager::PushDOFScreen(int32_t renderTarget, int32_t sizeSource) {
    const tTargetSize target = mRender.GetRenderTargetSize(renderTarget);
    const tTargetSize source = mRender.GetRenderTargetSize(sizeSource);
    // x and y belong to the target drawn to, z and w to the one whose size is asked for
    // separately, so a pass can read a texture of another resolution.
    const COORD4 screen(Reciprocal(target.mWidth), Reciprocal(target.mHeight), Reciprocal(source.mWidth),
                        Reciprocal(source.mHeight));
    BeginSet(__LINE__);
    AddConstant(NAME_gScreenParameters, 1, &screen);
    return EndAndPush(SCSID_DOF_SCREEN);
}
void cProtoShaderConstantManager::PopDOFScreen() { PopAndRelease(SCSID_DOF_SCREEN); }

bool cProtoShaderConstantManager::PushDOF(const COORD4& parameters) {
    BeginSet(__LINE__);
    AddConstant(NAME_gDOFParameters, 1, &parameters);
    return EndAndPush(SCSID_DOF);
}

bool cProtoShaderConstantManager::PushPostFX(float brightThreshold, float brightOffset, float bloomScale,
                                             float middleGrey, float luminanceScale, float white,
                                             float minimumLuminance, float transitionRate, float averageLuminance,
                                             float maximumLuminance, const MATRIX44& viewProjection,
                                             const MATRIX44& previousViewProjection) {
    const cLightingSettings& settings = gCurrentLightingSettings;
    // While frozen, the scales of the last unfrozen call stay in mLastBloomScales and go on being
    // sent, even when the lighting settings change.
    if (!gProtoShaderConstantTunables.mFreezeBloomScales) {
        mLastBloomScales[0] = settings.mBloom1Scale;
        mLastBloomScales[1] = settings.mBloom2Scale;
        mLastBloomScales[2] = settings.mBloom3Scale;
    }
    const cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Instance();
    // Without the post-effect manager the matrix is sent with the value it is constructed with.
    MATRIX44 colourMatrix;
    if (postFX != nullptr) postFX->BuildColourMatrix(colourMatrix);
    // The white level goes in as the reciprocal of its square: 4 gives 1 / 16 = 0.0625, and 0
    // gives 0 instead of an infinity.
    COORD4 values[4] = {
        COORD4(mLastBloomScales[0], mLastBloomScales[1], mLastBloomScales[2], 1.0f),
        COORD4(middleGrey, luminanceScale, Reciprocal(white * white), minimumLuminance),
        COORD4(transitionRate, averageLuminance, maximumLuminance, 0.0f),
        COORD4(brightThreshold, brightOffset, bloomScale, 0.0f),
    };
    COORD4 colourRows[4];
    MatrixRows(colourMatrix, colourRows);
    KeepFinite(values, 4);
    KeepFinite(colourRows, 4);
    const tTargetSize back = BackBufferSize(mRender);
    const COORD4 screen(Reciprocal(back.mWidth), Reciprocal(back.mHeight), 0.0f, 0.0f);
    BeginSet(__LINE__);
    AddConstant(NAME_gFinalCompositeParameters, 1, &values[0]);
    AddConstant(NAME_gToneMapOptions, 1, &values[1]);
    AddConstant(NAME_gToneMapOptions2, 1, &values[2]);
    AddConstant(NAME_gBloomOptions, 1, &values[3]);
    AddConstant(NAME_gColourMatrix, 4, colourRows);
    // The two constants added here and gScreenParameters bring the set to eight, which is the
    // limit. The matrices and the vignette therefore need a second set.
    AddBlurTaps(settings.mBlurWidth, settings.mBlurDeviation, back.mWidth, back.mHeight);
    AddConstant(NAME_gScreenParameters, 1, &screen);
    const bool first = EndAndPush(SCSID_POST_FX1);

    MATRIX44 inverse;
    // Inverse and previous matrix are sent together: one leads from the screen back to the world,
    // the other from there to the last frame's screen. KeepFinite below covers an inverse with
    // values that are not finite.
    GetInverseMatrix(viewProjection, inverse);
    COORD4 matrices[8];
    MatrixRows(inverse, matrices);
    MatrixRows(previousViewProjection, matrices + 4);
    KeepFinite(matrices, 8);
    // Without the manager a fixed vignette is sent: power 1, radius 1.414, alpha 0.4 and a black
    // tint.
    const float power = postFX != nullptr ? postFX->GetFloat(cAnimatedPostFXManager::VIGNETTE_POWER) : 1.0f;
    const float radius = postFX != nullptr ? postFX->GetFloat(cAnimatedPostFXManager::VIGNETTE_RADIUS) : 1.414f;
    const float alpha = postFX != nullptr ? postFX->GetFloat(cAnimatedPostFXManager::VIGNETTE_ALPHA) : 0.4f;
    const COORD3 tint =
        postFX != nullptr ? postFX->GetCOORD3(cAnimatedPostFXManager::VIGNETTE_TINT) : COORD3(0.0f, 0.0f, 0.0f);
    COORD4 vignette[2] = {COORD4(power, radius, 0.0f, 0.0f), COORD4(tint, alpha)};
    KeepFinite(vignette, 2);
    BeginSet(__LINE__);
    AddConstant(NAME_gInverseViewProjection, 4, matrices);
    AddConstant(NAME_gPreviousViewProjection, 4, matrices + 4);
    AddConstant(NAME_gVignetteParameters, 1, &vignette[0]);
    AddConstant(NAME_gVignetteColour, 1, &vignette[1]);
    const bool second = EndAndPush(SCSID_POST_FX2);
    // Two sets now lie on the stack under two ids, so two pops are due, SCSID_POST_FX2 first.
    return first && second;
}

bool cProtoShaderConstantManager::PushInverseProjectionMatrix(const MATRIX44& matrix) {
    COORD4 rows[4];
    MatrixRows(matrix, rows);
    BeginSet(__LINE__);
    AddConstant(NAME_gInverseProjectionMatrix, 4, rows);
    return EndAndPush(SCSID_INVERSE_PROJECTION_MATRIX);
}
void cProtoShaderConstantManager::PopInverseProjectionMatrix() { PopAndRelease(SCSID_INVERSE_PROJECTION_MATRIX); }

bool cProtoShaderConstantManager::PushBlendFactor(const COORD4& factor) {
    BeginSet(__LINE__);
    AddConstant(NAME_gBlendFactor, 1, &factor);
    return EndAndPush(SCSID_BLEND_FACTOR);
}
bool cProtoShaderConstantManager::PushBlendFactorValue(float value) {
    // The value goes into w and the other components are 0. The id is that of PushBlendFactor, so
    // PopBlendFactor ends this push as well.
    return PushBlendFactor(COORD4(0.0f, 0.0f, 0.0f, value));
}
void cProtoShaderConstantManager::PopBlendFactor() { PopAndRelease(SCSID_BLEND_FACTOR); }

bool cProtoShaderConstantManager::PushScreenDecal(float value) {
    const tTargetSize size = mRender.GetRenderTargetSize(SCENE_RENDER_TARGET);
    const COORD4 factor(0.0f, 0.0f, 0.0f, value);
    // Two divided by the size is the width of one pixel on an axis from -1 to 1: 0.0015625 for a
    // width of 1280.
    const COORD4 screen(2.0f * Reciprocal(size.mWidth), 2.0f * Reciprocal(size.mHeight), 0.0f, 0.0f);
    BeginSet(__LINE__);
    AddConstant(NAME_gBlendFactor, 1, &factor);
    AddConstant(NAME_gScreenParameters, 1, &screen);
    return EndAndPush(SCSID_SCREEN_DECAL);
}

int32_t cProtoShaderConstantManager::BuildPermanentDiffuseColourSet(const COORD4& colour) {
    cShaderConstantSetStack* stack = SubmitStack();
    // Without a stack no set can be built, and -1 is what PushHandle treats as no set.
    if (stack == nullptr) return -1;
    BeginSet(__LINE__);
    AddConstant(NAME_gDiffuseColour, 1, &colour);
    // The set is ended on the stack directly because EndAndPush would push it. The flag must then
    // be cleared by hand, or a later AddConstant would take the set for open. The caller owns the
    // handle, pushes it with PushPermanentSet as often as needed and releases it in the end.
    mBuilding = false;
    return stack->EndSet();
}

// The set survives a refused push. Its pop must be Pop and not PopAndRelease, so that the handle
// can be pushed again.
bool cProtoShaderConstantManager::PushPermanentSet(int32_t handle, int32_t id) { return PushHandle(handle, id, true); }

bool cProtoShaderConstantManager::PushPrecalculatedSH(const COORD4& value) {
    BeginSet(__LINE__);
    AddConstant(NAME_gPrecalculatedSH, 1, &value);
    return EndAndPush(SCSID_PRECALC_SH);
}

bool cProtoShaderConstantManager::PushDecalProjectionMatrix(const MATRIX44& matrix) {
    COORD4 rows[4];
    // Copies the matrix in the memory order of m, where the other pushes read it element by
    // element through At.
    std::memcpy(rows, matrix.m, sizeof(rows));
    BeginSet(__LINE__);
    AddConstant(NAME_gDecalProjectionMatrix, 4, rows);
    return EndAndPush(SCSID_DECAL_PROJECTION_MATRIX);
}

bool cProtoShaderConstantManager::PushVelocityMatrices(const MATRIX44& currentProjectionView,
                                                       const MATRIX44& currentWorld,
                                                       const MATRIX44& previousProjectionView,
                                                       const MATRIX44& previousWorld, const COORD4* rows,
                                                       int32_t rowCount) {
    const tProtoShaderConstantTunables& tunables = gProtoShaderConstantTunables;
    // Four matrices in one array, four rows each: current projection-view at 0, current world at
    // 4, previous projection-view at 8, previous world at 12.
    COORD4 matrices[16];
    MatrixRows(currentProjectionView, matrices);
    MatrixRows(currentWorld, matrices + 4);
    MatrixRows(previousProjectionView, matrices + 8);
    MatrixRows(previousWorld, matrices + 12);
    const float depthRange = tunables.mQuantizedDepthMax - tunables.mQuantizedDepthMin;
    // These come from the tunables whatever mDebugCombinedBlur says. The depth range is handled as
    // in the combined blur: equal limits send a reciprocal of 0.
    const COORD4 parameters[3] = {
        COORD4(tunables.mVelocityRangeScale, tunables.mObjectBlurDepthOffset, tunables.mObjectBlurVelocityScale,
               tunables.mVelocityBlendScale),
        COORD4(1.0f, 0.0f, 0.0f, 0.0f),
        COORD4(tunables.mQuantizedDepthMin, depthRange, Reciprocal(depthRange), 0.0f),
    };
    BeginSet(__LINE__);
    AddConstant(NAME_gCurrProjectionViewMatrix, 4, matrices);
    AddConstant(NAME_gCurrWorldMatrix, 4, matrices + 4);
    AddConstant(NAME_gPrevProjectionViewMatrix, 4, matrices + 8);
    // rowCount counts matrices of three rows, not single vectors: 20 sends 60 vectors, and rows
    // must hold that many. Without rows, or with a count of 0 or less, the four rows of
    // previousWorld are sent under the same name.
    if (rows != nullptr && rowCount > 0)
        AddConstant(NAME_gPrevWorldMatrix, 3 * rowCount, rows);
    else
        AddConstant(NAME_gPrevWorldMatrix, 4, matrices + 12);
    AddConstant(NAME_gVelocityParameters, 1, &parameters[0]);
    AddConstant(NAME_gVelocityParameters2, 1, &parameters[1]);
    AddConstant(NAME_gQuantizedDepthParameters, 1, &parameters[2]);
    return EndAndPush(SCSID_VELOCITY_MATRICES);
}
void cProtoShaderConstantManager::PopVelocityMatrices() { PopAndRelease(SCSID_VELOCITY_MATRICES); }

bool cProtoShaderConstantManager::DrawModelWithVelocity(cModel& model, const MATRIX44& currentProjectionView,
                                                        const MATRIX44& previousProjectionView,
                                                        const MATRIX44& previousWorld) {
    // The current world matrix is the model's own, so the caller supplies last frame's. The null
    // rows make the set carry that one matrix for the whole model.
    if (!PushVelocityMatrices(currentProjectionView, model.mWorldMatrix, previousProjectionView, previousWorld, nullptr,
                              0))
        return false;
    model.Draw(model.GetPoseBuffer(), 0, false, 0, 0, false, 0, VELOCITY_DRAW_MODE, 0);
    PopVelocityMatrices();
    return true;
}

bool cProtoShaderConstantManager::PushLuminanceToExposure() {
    const cLightingSettings& settings = gCurrentLightingSettings;
    COORD4 exposure(settings.mDesiredLuminance, settings.mTransitionRate, settings.mExposureMinimum,
                    settings.mExposureMaximum);
    KeepFinite(&exposure, 1);
    BeginSet(__LINE__);
    AddConstant(NAME_gLuminanceToExposure, 1, &exposure);
    return EndAndPush(SCSID_LUMINANCE_TO_EXPOSURE);
}
void cProtoShaderConstantManager::PopLuminanceToExposure() { PopAndRelease(SCSID_LUMINANCE_TO_EXPOSURE); }

bool cProtoShaderConstantManager::PushColorBlendFactor(float r, float g, float b, float a) {
    // The colour is squared and alpha is not: 0.5 is sent as 0.25. Values above 1 grow, and the
    // sign of a negative one is lost.
    const COORD4 factor(r * r, g * g, b * b, a);
    BeginSet(__LINE__);
    AddConstant(NAME_gColorBlendFactor, 1, &factor);
    return EndAndPush(SCSID_COLOR_BLEND_FACTOR);
}
void cProtoShaderConstantManager::PopColorBlendFactor() { PopAndRelease(SCSID_COLOR_BLEND_FACTOR); }

bool cProtoShaderConstantManager::PushEffectParams(const COORD4& parameters) {
    BeginSet(__LINE__);
    AddConstant(NAME_gEffectParameters, 1, &parameters);
    return EndAndPush(SCSID_EFFECT_PARAMS);
}
bool cProtoShaderConstantManager::PushEyeSpaceDepth(float depth) {
    // Shares the id SCSID_EFFECT_PARAMS with PushEffectParams although it sends another constant.
    // PopEffectParams ends either of them, so the two must be popped in reverse order like any
    // nested pushes.
    const COORD4 value(depth, 1.0f, 1.0f, 1.0f);
    BeginSet(__LINE__);
    AddConstant(NAME_gEyeSpaceDepth, 1, &value);
    return EndAndPush(SCSID_EFFECT_PARAMS);
}
void cProtoShaderConstantManager::PopEffectParams() { PopAndRelease(SCSID_EFFECT_PARAMS); }

bool cProtoShaderConstantManager::PushParticleShadow(const COORD4& position) {
    BeginSet(__LINE__);
    AddConstant(NAME_gParticleShadowPosition, 1, &position);
    return EndAndPush(SCSID_PARTICLE_SHADOW);
}

bool cProtoShaderConstantManager::PushBloomScaleOffset() {
    const COORD4 value(1.0f, 1.0f, 0.0f, 0.0f);
    BeginSet(__LINE__);
    AddConstant(NAME_gBloomScaleOffset, 1, &value);
    return EndAndPush(SCSID_BLOOM_SCALE_OFFSET);
}
void cProtoShaderConstantManager::PopBloomScaleOffset() { PopAndRelease(SCSID_BLOOM_SCALE_OFFSET); }

bool cProtoShaderConstantManager::PushHalfPixel(int32_t renderTarget) {
    const tTargetSize size = mRender.GetRenderTargetSize(renderTarget);
    // On an axis from -1 to 1 a pixel is 2 / size wide, so 1 / size is half a pixel. For 1280 by
    // 720 the offset is about (-0.00078, 0.00139), left and up where y points up.
    const COORD4 offset(-Reciprocal(size.mWidth), Reciprocal(size.mHeight), 0.0f, 0.0f);
    BeginSet(__LINE__);
    AddConstant(NAME_gHalfPixelOffset, 1, &offset);
    return EndAndPush(SCSID_HALF_PIXEL);
}

bool cProtoShaderConstantManager::PushActorAmbient(const COORD4& colour) {
    BeginSet(__LINE__);
    // Sends an actor's own colour under the name for which the frame globals hold (0, 0, 0, 1).
    AddConstant(NAME_gActorAmbientColour, 1, &colour);
    return EndAndPush(SCSID_ACTOR_AMBIENT);
}
