// The proto light manager: the loaded world's point lights and spherical-harmonics light probes. Every
// point light keeps a ready-built "gPointLight0Parameters" set, flickering lights run along their
// curves, and the manager builds the lit sets objects draw with: the SH matrices blended from the
// scene's global lighting towards the player's local probe, and the sets of the lights that touch the
// object. Which lights touch an object is the level's question. Main thread only.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hashlist.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"

// ---- Flicker curves ----

constexpr int32_t FLICKER_NONE = 0;
constexpr int32_t NUM_FLICKER_TYPES = 3;  // types 1 to 3
constexpr int32_t FLICKER_RANDOM_STREAM = 2;
// A phase beyond this many periods (or below 0) restarts at a random point of the curve.
constexpr float FLICKER_RESTART_PERIODS = 30.0f;

struct tFlickerKey {
    float mTime;
    float mIntensity;
};

// The period of a curve (the time of its last key); 0 for type 0 or a type outside 1 to 3.
float GetFlickerPeriod(int32_t type);
// The intensity at the phase along the curve: the first pair of keys with ta <= phase <= tb, linear
// between them. False, with nothing written, when no pair brackets the phase or the type has no curve.
bool EvaluateFlicker(int32_t type, float phase, float* intensity);

// ---- Lights and probes ----

// Light and probe ids: an id whose low 12 bits are all ones means no light. The level's capacity is at
// most 4095, so no real id ever looks like that.
constexpr int32_t NO_LIGHT_MASK = 0xFFF;
constexpr int32_t MAX_POINT_LIGHTS = 4095;
constexpr int32_t MAX_SH_PROBES = 384;
inline bool IsNoLightId(int32_t id) { return (id & NO_LIGHT_MASK) == NO_LIGHT_MASK; }

// One point light as the level describes it.
struct tLightDesc {
    uint32_t mNameHash = 0;  // the key of the light hash list
    uint32_t mUnread = 0;    // the level's copied value; the manager does not read it
    COORD3 mPosition;
    COORD4 mBaseColour;
    float mParameter = 0.0f;  // sent as the w of the first constant
    float mRange = 0.0f;      // sent as the w of the second constant
    uint32_t mFlags = 0;      // the level's light kind bits (its colour override flag); the debug light 7
    int32_t mFlickerType = FLICKER_NONE;
    float mFlickerPhase = 0.0f;  // seconds
    COORD4 mColour;              // the base colour scaled by the flicker curve
    int32_t mSpatialHandle = -1;  // the level's octree handle of the light
    float mBounds[6] = {};        // minimum then maximum corner
};

// The render record of one light: the set's values live here, and the set refers to them.
struct tLightRecord {
    int32_t mState = -2;  // -2 once the light is added
    int32_t mConstantSet = -1;
    int32_t mFrame = -1;  // the frame the set was built in
    // (position, first parameter) and (colour, range): the two values of "gPointLight0Parameters".
    COORD4 mValues[2];
};

// An object's light list as the level's selection fills it: room for one light, then the probe.
struct tLightList {
    int32_t mCount = 0;
    int32_t mLightId = -1;
    int32_t mProbeId = -1;
};

struct tSHProbe {
    COORD3 mPosition;
    MATRIX44 mMatrices[3];  // red, green, blue
    int32_t mConstantSet = -1;
};

// A lighting context: the position it is taken at and its three SH matrices.
struct tSHContext {
    COORD3 mPosition;
    MATRIX44 mMatrices[3];
};

// The SH matrices as the twelve rows "gSHMatrices" sends.
using tSHRows = COORD4[12];
void SHMatricesToRows(const MATRIX44 (&matrices)[3], COORD4 (&rows)[12]);

// The program-wide global SH matrices: the current lighting settings' three, copied each update.
extern MATRIX44 gGlobalSHMatrices[3];

// The debug displays and the debug point light.
struct tProtoLightDebug {
    bool mShowLightBounds = false;
    bool mShowProbes = false;
    bool mShowProbeSpheres = false;
    bool mDebugPointLight = false;
    COORD3 mDebugLightPosition;
};
extern tProtoLightDebug gProtoLightDebug;

class cProtoLightManager {
public:
    static constexpr int32_t MAIN_VIEW = 14;
    static constexpr int32_t DEBUG_SPHERE_TARGET = 57;
    static constexpr float DEBUG_SPHERE_RADIUS = 0.25f;
    static constexpr const char* HASH_LIST_NAME = "Proto Light Hash List";
    static constexpr const char* DEBUG_LIGHT_NAME = "debugpointlight";
    static constexpr uint32_t DEBUG_LIGHT_FLAGS = 7;
    static constexpr float DEBUG_LIGHT_PARAMETER = 10.0f;
    static constexpr float DEBUG_LIGHT_RANGE = 10.0f;

    // A capacity above 4095 is refused (logged) and taken as 4095; below 0 as 0.
    explicit cProtoLightManager(int32_t maxLights);
    virtual ~cProtoLightManager();
    cProtoLightManager(const cProtoLightManager&) = delete;
    cProtoLightManager& operator=(const cProtoLightManager&) = delete;

    // ---- Lights ----
    // The next id, -1 (asserted) when none is left.
    int32_t AddLight(const tLightDesc& desc);
    // An id that is not active changes nothing.
    void RemoveLight(int32_t id);
    // Waits for the draw thread, releases every light's set, empties both pools and resets the contexts.
    void Clear();
    // The light's new set from its description; -1 for an id that is not active.
    int32_t BuildLightConstantSet(int32_t id);
    // Word 1 + which of the record (0 the set, 1 its frame) and the frame the set was built in; -1 for
    // an id that is not active or a word outside the two.
    int32_t GetLightConstantSet(int32_t which, int32_t id, int32_t* frame = nullptr) const;
    // The base colour of the description and the colour of the record; the set is not rebuilt.
    void SetLightColour(int32_t id, float r, float g, float b, float a);
    // The id of a name hash, -1 when no light has it.
    int32_t FindLight(uint32_t nameHash);
    // The one test of an id: in the pool's range, not "no light", and active.
    bool IsLightActive(int32_t id) const;
    const tLightDesc* GetLight(int32_t id) const { return IsLightActive(id) ? &mLightDescs[id] : nullptr; }
    tLightDesc* GetLightForUpdate(int32_t id) { return IsLightActive(id) ? &mLightDescs[id] : nullptr; }
    const tLightRecord* GetLightRecord(int32_t id) const { return IsLightActive(id) ? &mLightRecords[id] : nullptr; }
    int32_t GetMaxLights() const { return mMaxLights; }
    int32_t GetLightCount() const { return mLightIds.GetCount(); }

    // ---- Probes ----
    // The probe's id, -1 (asserted "Out of handle!!") when all 384 are taken.
    int32_t AddSHProbe(const COORD3& position, const MATRIX44 (&matrices)[3]);
    // An id that is not active changes nothing.
    void RemoveSHProbe(int32_t id);
    bool IsProbeActive(int32_t id) const;
    const tSHProbe* GetSHProbe(int32_t id) const { return IsProbeActive(id) ? &mProbes[id] : nullptr; }
    int32_t GetProbeCount() const { return mProbeIds.GetCount(); }

    // ---- Validity ----
    // The list's first count lights (a count above 1 reads as 1) are active, and its probe (the third
    // word, whatever the count) is -1 or active.
    bool IsLightListValid(const tLightList& list) const;
    // The props' six-word record: each of its first count ids (at most three) is active.
    bool CheckLightList(int32_t count, const int32_t (&ids)[3]) const;

    // ---- SH contexts and lit sets ----
    // Context 0 (the scene's global lighting) or 1 (the player's probe); a change of context 0's
    // matrices stamps the current frame.
    void SetSHContext(int32_t index, const COORD3& position, const MATRIX44 (&matrices)[3]);
    const tSHContext& GetSHContext(int32_t index) const { return mContexts[index != 0 ? 1 : 0]; }
    int32_t GetContextChangeFrame() const { return mContextChangeFrame; }
    // "gSHMatrices" (12) from the rows (referred to or copied), then every pair of each light set that
    // is not -1; pairs beyond the set's eight are dropped, logged once a frame.
    int32_t BuildSHSet(const COORD4 (&rows)[12], const int32_t* lightSets, int32_t count, bool byReference);
    // With blend at most 0 and no force: -1 for no light, the light's own set for one, a merged set for
    // more. Otherwise context 0's matrices blended towards context 1's by blend (into the caller's rows,
    // which the set then refers to, or copied into frame memory) with the light sets.
    int32_t GetLitSet(float blend, const int32_t* lightSets, int32_t count, COORD4 (*rows)[12], bool force);
    // The colour (r, g, b, 1) the matrices give along the active camera's negated forward direction.
    COORD4 GetViewAngleAmbient(const MATRIX44& red, const MATRIX44& green, const MATRIX44& blue) const;
    // The same for a given forward direction (zero or not finite: along (0, 0, 1)).
    static COORD4 ViewAngleAmbient(const MATRIX44& red, const MATRIX44& green, const MATRIX44& blue,
                                   const COORD3& cameraForward);

    // The set under SCSID_LIGHT_MANAGER; the pop gives it back unreleased.
    static bool PushLightManager(int32_t handle);
    // A fixed irradiance rig: "gSHMatrices" of the three matrices alone, copied into the set; -1 without
    // a render object. Drawers lit by no probe of the world (the sprite crowd's sheets) take it.
    static int32_t BuildIrradianceRigSet(const MATRIX44 (&matrices)[3]);
    static int32_t PopLightManager();
    static void ReleaseLightSet(int32_t handle);

    // ---- The frame ----
    // Global context from the lighting settings, the player's context, debug displays, flicker, the
    // debug point light.
    void Update(float frameTime);
    // The local SH set rebuilt when context 0 changed (alternating two copies); the probe spheres for
    // the main view under their switch.
    void PrepareLocalSHSet(int32_t view);
    int32_t GetLocalSHSet() const { return mLocalSHSet; }
    int32_t GetLocalSHCopy() const { return mCopyInUse; }
    const COORD4* GetLocalSHRows(int32_t copy) const { return mSHCopies[copy != 0 ? 1 : 0]; }
    int32_t GetDebugLightId() const { return mDebugLightId; }

    // One flicker step of a light: phase, restart or wrap, colour, and its set rebuilt.
    void AnimateLight(int32_t id, float frameTime);

private:
    void AppendLightSets(const int32_t* lightSets, int32_t count);
    void UpdateDebugLight();
    void DrawDebug();
    void DrawProbeSpheres();
    int32_t CurrentFrame() const;

    int32_t mMaxLights = 0;
    cIndexManager mLightIds;
    tLightDesc* mLightDescs = nullptr;
    tLightRecord* mLightRecords = nullptr;
    cHashList mLightHash;
    cIndexManager mProbeIds;
    tSHProbe* mProbes = nullptr;
    int32_t mLocalSHSet = -1;
    int32_t mLocalSHFrame = -1;
    COORD4 mSHCopies[2][12] = {};
    int32_t mCopyInUse = 0;
    tSHContext mContexts[2];
    int32_t mContextChangeFrame = -1;
    int32_t mDebugLightId = -1;
    int32_t mOverflowLoggedFrame = -1;
    int32_t mDebugSphereBuffer = -1;
    int32_t mMostProbes = 0;
    int32_t mFlickerSteps = 0;
    int32_t mLitSets = 0;
    bool mLitLogged = false;
};

// A character's probe lighting: it blends from the lighting it had to its new nearest probe's over one
// second, so that walking between probes never makes it jump. Its owners are the actors.
struct tSHProbeBlend {
    // A probe-shaped block: position, then the red, green and blue irradiance matrices.
    struct tBlock {
        COORD3 mPosition;
        MATRIX44 mMatrices[3];
    };
    static const MATRIX44 DEFAULT_MATRICES[3];

    tBlock mCurrent;
    tBlock mSource;
    int32_t mTarget = -1;
    int64_t mStartTime = 0;  // clock ticks

    tSHProbeBlend();
    void SetTarget(int32_t index, int64_t time);
    // With no target nothing; a target the world does not hold keeps the current lighting.
    void Update(const cProtoLightManager& world, int64_t now);
    void CopyFrom(const tSHProbe& probe);

    // The 48-value arithmetic of three matrices together.
    static void Scale(MATRIX44 (&matrices)[3], float factor);
    static void Add(const MATRIX44 (&a)[3], const MATRIX44 (&b)[3], MATRIX44 (&out)[3]);
};
