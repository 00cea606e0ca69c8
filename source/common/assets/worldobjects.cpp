// The world objects' registrations and checks.
#include "source/common/assets/worldobjects.h"

#include <cmath>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/assets/levelnames.h"

// ---- cWaypoint ----

cStringName& cWaypoint::StagedConnection(int32_t index) {
    // The staged names are shared by all waypoints, so one waypoint has to be finalised before the
    // next is constructed or loaded.
    static cStringName staged[NUM_CONNECTIONS];
    // An index outside 0 to NUM_CONNECTIONS - 1 falls back to slot 0, so the reference returned is
    // always valid.
    return staged[index >= 0 && index < NUM_CONNECTIONS ? index : 0];
}

// Clearing the shared slots here keeps a waypoint that leaves out some connection lines from
// picking up the names staged for the waypoint before it.
cWaypoint::cWaypoint() : cNamedAssetObject("undefined") {
    ApplyPropertyDefaults(*this);
    for (int32_t i = 0; i < NUM_CONNECTIONS; ++i) StagedConnection(i).Set("");
}

void cWaypoint::RegisterProperties() {
    RegisterDeclaredProperties(*this);
    RegisterAssetProperty("ConnectedWaypoint1", &StagedConnection(0));
    RegisterAssetProperty("ConnectedWaypoint2", &StagedConnection(1));
    RegisterAssetProperty("ConnectedWaypoint3", &StagedConnection(2));
}

// Turns the staged names into hashes once the properties are loaded. The hashes are written even
// when the type check at the end makes the result false.
bool cWaypoint::Finalise() {
    int32_t next = 0;
    for (int32_t i = 0; i < NUM_CONNECTIONS; ++i) {
        const cStringName& name = StagedConnection(i);
        if (name.GetLength() == 0) continue;
        // Used names are packed to the front: with slot 0 empty and slots 1 and 2 filled, their
        // hashes land in entries 0 and 1, and entry 2 is left untouched.
        mConnectionHashes[next++] = HashName(name.GetText());
        mHasConnections = true;
    }
    mNameHashOfName = HashName(mName.GetText());
    return mWaypointType >= 0 && mWaypointType <= 2;
}

// ---- cWorldLocator ----

bool cWorldLocator::Finalise() {
    mNameHashOfName = HashName(mName.GetText());
    return mLocatorType >= 0 && mLocatorType <= 2;
}

// ---- Boss markers ----

const char* const BOSS_KIND_NAMES[NUM_BOSS_KINDS] = {
    "boss_chef",       "boss_grell",       "boss_helicopter",
    "boss_tundra_t1",  "boss_protester",   "boss_hangman",
    "boss_magician1",  "boss_magician2",   "boss_mascot",
    "boss_sexdeviant", "boss_postman",     "boss_militia",
    "boss_twinsilver", "boss_twingold",    "cast_vodevida_boss",
    "boss_train",      "boss_thug",        "boss_kc",
    "boss_diva",       "boss_ultimatefan", "",
    "boss_mechanic",   "boss_army_1",      "boss_army_2",
    "boss_army_3",
};

// The kind is the position in BOSS_KIND_NAMES, so "boss_hangman" gives 5 and reordering the table
// renumbers the kinds. The match is exact and case-sensitive; a null or unlisted name gives
// BOSS_KIND_NONE.
int32_t FindBossKind(const char* name) {
    if (name == nullptr) return BOSS_KIND_NONE;
    for (int32_t i = 0; i < NUM_BOSS_KINDS; ++i)
        if (std::strcmp(BOSS_KIND_NAMES[i], name) == 0) return i;
    return BOSS_KIND_NONE;
}

void cBossMarker::ResetMarker() {
    mName.Set("undefined");
    mBossKind = BOSS_KIND_NONE;
    mNameHashOfName = 0;
}

// The boss name goes to a staged string owned by the caller, because the marker itself keeps only
// the kind number that FinaliseMarker looks up.
void cBossMarker::RegisterMarkerProperties(cStringName& stagedBoss) {
    RegisterAssetProperty("Name", &mName);
    RegisterAssetProperty("Boss", &stagedBoss);
}

// An unrecognised staged name does not clear a kind that was set earlier; the marker fails only if
// it has no kind from either source.
bool cBossMarker::FinaliseMarker(const cStringName& stagedBoss) {
    mNameHashOfName = HashName(mName.GetText());
    const int32_t kind = FindBossKind(stagedBoss.GetText());
    if (kind != BOSS_KIND_NONE) {
        mBossKind = kind;
        return true;
    }
    return mBossKind != BOSS_KIND_NONE;
}

// Each marker class has its own static string, so loading one class does not disturb another, but
// all objects of the same class share it.
cStringName& cBossNode::StagedBoss() {
    static cStringName staged;
    return staged;
}

cStringName& cPatrolPath::StagedBoss() {
    static cStringName staged;
    return staged;
}

cStringName& cMarkedZone::StagedBoss() {
    static cStringName staged;
    return staged;
}

bool cPatrolPath::Finalise() {
    // A count of 0 and a count of exactly MAX_POINTS both pass. A bad count is refused before the
    // marker's hash and kind are worked out.
    if (mNumPoints < 0 || mNumPoints > MAX_POINTS) {
        dbLog("Patrol path '%s': NumPoints %d is outside 0 to %d\n", mName.GetText(), mNumPoints, MAX_POINTS);
        return false;
    }
    return FinaliseMarker(StagedBoss());
}

// Returns null when there is no factory or the factory yields no path. The running total is
// touched only after a successful creation.
cPatrolPath* cPatrolPath::Create() {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    cPatrolPath* path = factory != nullptr ? factory->Create<cPatrolPath>() : nullptr;
    if (path != nullptr) factory->AddToRunningTotal(cGameObjectFactory::SLOT_OVERHEAD);
    return path;
}

bool cPatrolPath::AddPoint(float x, float y, float z) {
    // The negative test matters as much as the upper one, since the count is used directly as the
    // array index below.
    if (mNumPoints < 0 || mNumPoints >= MAX_POINTS) {
        dbLog("Patrol path '%s': point %d refused, a path holds %d\n", mName.GetText(), mNumPoints, MAX_POINTS);
        return false;
    }
    mPoints[mNumPoints++] = COORD3(x, y, z);
    return true;
}

COORD3 cPatrolPath::GetMeanPoint() const {
    // The count is clamped so that a bad value cannot read outside mPoints. Points (0, 0, 0) and
    // (4, 0, 2) average to (2, 0, 1); with no points the default COORD3 is returned.
    const int32_t count = mNumPoints < 0 ? 0 : (mNumPoints > MAX_POINTS ? MAX_POINTS : mNumPoints);
    COORD3 sum;
    for (int32_t i = 0; i < count; ++i) sum += mPoints[i];
    return count > 0 ? sum / static_cast<float>(count) : sum;
}

// A circle keeps its centre in mPoints[0]; any other zone uses the average of its corners.
COORD3 cMarkedZone::GetCentre() const {
    if (IsCircle()) return mPoints[0];
    COORD3 sum;
    for (const COORD3& point : mPoints) sum += point;
    return sum / static_cast<float>(NUM_POINTS);
}

// Works on the ground plane: height plays no part in choosing the nearest edge, and a point inside
// the zone is also moved out to the border.
COORD3 cMarkedZone::GetClosestEdgePoint(const COORD3& point) const {
    if (IsCircle()) {
        const COORD3 centre = mPoints[0];
        const float dx = point.x - centre.x;
        const float dz = point.z - centre.z;
        float length = std::sqrt(dx * dx + dz * dz);
        // Keeps the division below away from zero. With centre (0, 0, 0), radius 10 and a point at
        // x 3, z 4, the length is 5 and the result is (6, 0, 8).
        if (length < MARKED_ZONE_MIN_LENGTH) length = MARKED_ZONE_MIN_LENGTH;
        return COORD3(centre.x + dx / length * mCircleRadius, centre.y, centre.z + dz / length * mCircleRadius);
    }
    COORD3 best = mPoints[0];
    float bestDistance = 1e20f;
    for (int32_t i = 0; i < NUM_POINTS; ++i) {
        COORD3 closest;
        // The modulo joins the last corner back to the first, so the closing edge is tested too.
        ClosestPointOnSegment(closest, point, mPoints[(i + 1) % NUM_POINTS], mPoints[i]);
        const float dx = closest.x - point.x;
        const float dz = closest.z - point.z;
        // Squared distances rank the edges in the same order as true ones, which saves a square
        // root per edge.
        const float distance = dx * dx + dz * dz;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = closest;
        }
    }
    return best;
}

namespace {
// Alpha sits in the top byte but is written last, giving red, green, blue, alpha from 0 to 1:
// 0x80FF0000 becomes 1, 0, 0 and about 0.5.
void UnpackARGB(uint32_t colour, float* out) {
    out[0] = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    out[1] = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    out[2] = static_cast<float>(colour & 0xFFu) / 255.0f;
    out[3] = static_cast<float>(colour >> 24) / 255.0f;
}
}  // namespace

void cDebugRenderZoneDrawer::DrawLine(const COORD3& from, const COORD3& to, uint32_t colour) {
    cDebugRender* debug = GetDebugRender();
    // Without a debug renderer the line is silently dropped, so callers need no check of their
    // own.
    if (!debug) return;
    float rgba[4];
    UnpackARGB(colour, rgba);
    debug->SetLinesEnabled(true);
    debug->DrawLineSimple(from, to, rgba, 0.0f, 0);
}

void cDebugRenderZoneDrawer::DrawText(const COORD3& at, const char* text, uint32_t colour) {
    cDebugRender* debug = GetDebugRender();
    if (!debug) return;
    float rgba[4];
    UnpackARGB(colour, rgba);
    const float offset[2] = {0.0f, 0.0f};
    debug->DrawText3D(text, at.x, at.y, at.z, rgba[0], rgba[1], rgba[2], rgba[3], offset);
}

void cMarkedZone::DebugDraw(uint32_t colour, cZoneDebugDrawer& drawer) const {
    const COORD3 lift(0.0f, mHeight, 0.0f);
    drawer.DrawText(GetCentre(), GetName(), colour);
    if (IsCircle()) {
        const COORD3 centre = mPoints[0];
        // This is the ring's point at angle 0, where the sine is 0 and the cosine 1, so the first
        // segment starts where the loop's formula would put it.
        COORD3 previous = centre + COORD3(0.0f, 0.0f, mCircleRadius);
        // The extra half step absorbs rounding from the repeated additions; without it the last
        // angle could land just past the full turn and leave the ring open.
        for (float angle = MARKED_ZONE_RING_STEP; angle < 2.0f * 3.14159265f + MARKED_ZONE_RING_STEP * 0.5f;
             angle += MARKED_ZONE_RING_STEP) {
            const COORD3 next = centre + COORD3(std::sin(angle) * mCircleRadius, 0.0f, std::cos(angle) * mCircleRadius);
            drawer.DrawLine(previous, next, colour);
            drawer.DrawLine(previous + lift, next + lift, colour);
            // One upright per segment, drawn at its start, so neighbouring segments do not draw
            // the same upright twice.
            drawer.DrawLine(previous, previous + lift, colour);
            previous = next;
        }
        return;
    }
    for (int32_t i = 0; i < NUM_POINTS; ++i) drawer.DrawLine(mPoints[i], mPoints[(i + 1) % NUM_POINTS], colour);
    for (int32_t i = 0; i < NUM_POINTS; ++i)
        drawer.DrawLine(mPoints[i] + lift, mPoints[(i + 1) % NUM_POINTS] + lift, colour);
    for (const COORD3& corner : mPoints) drawer.DrawLine(corner, corner + lift, colour);
}

// ---- The audio description ----

void cEnvironmentAcoustics::RegisterProperties() {
    // Values load straight into mPreset, with no staging, and Finalise then registers the filled
    // preset under the object's name.
    RegisterAssetProperty<PROPERTY_TYPE_INT>("Room", &mPreset.mRoom);
    RegisterAssetProperty<PROPERTY_TYPE_INT>("RoomHF", &mPreset.mRoomHF);
    RegisterAssetProperty("RoomRolloffFactor", &mPreset.mRoomRolloffFactor);
    RegisterAssetProperty("DecayTime", &mPreset.mDecayTime);
    RegisterAssetProperty("DecayHFRatio", &mPreset.mDecayHFRatio);
    RegisterAssetProperty<PROPERTY_TYPE_INT>("Reflections", &mPreset.mReflections);
    RegisterAssetProperty("ReflectionsDelay", &mPreset.mReflectionsDelay);
    RegisterAssetProperty<PROPERTY_TYPE_INT>("Reverb", &mPreset.mReverb);
    RegisterAssetProperty("ReverbDelay", &mPreset.mReverbDelay);
    RegisterAssetProperty("Diffusion", &mPreset.mDiffusion);
    RegisterAssetProperty("Density", &mPreset.mDensity);
    RegisterAssetProperty("HFReference", &mPreset.mHFReference);
}

bool cEnvironmentAcoustics::Finalise() {
    cAudioPresets::RegisterReverb(mName.GetText(), mPreset);
    return true;
}

void cAudioMaterial::RegisterProperties() {
    RegisterAssetProperty("AbsorptionRatio", &mMaterial.mAbsorptionRatio);
    RegisterAssetProperty("ReflectionRatio", &mMaterial.mReflectionRatio);
    RegisterAssetProperty("ImpactRatio", &mMaterial.mImpactRatio);
    RegisterAssetProperty("LowFreqRatio", &mMaterial.mLowFreqRatio);
}

bool cAudioMaterial::Finalise() {
    cAudioPresets::RegisterMaterial(mName.GetText(), mMaterial);
    return true;
}

// One staging block serves all volumes; Finalise empties it after use, so volumes must be loaded
// and finalised one at a time.
cEnvironmentVolume::tStaged& cEnvironmentVolume::Staged() {
    static tStaged staged;
    return staged;
}

void cEnvironmentVolume::RegisterProperties() {
    tStaged& staged = Staged();
    RegisterAssetProperty("Scale", &staged.mScale);
    RegisterAssetProperty<PROPERTY_TYPE_ROTATION>("Rotation", &staged.mRotation);
    RegisterAssetProperty("Translation", &staged.mTranslation);
    RegisterDeclaredProperties(*this);
    // The order fixes which entry of mAudioHashes each name fills in Finalise, so "AudioEvent" is
    // entry 1. Moving a name here moves its hash as well.
    static const char* const NAMES[NUM_AUDIO_HASHES] = {
        "AcousticsName",         "AudioEvent",
        "SurfaceMaterial_X_Pos", "SurfaceMaterial_X_Neg",
        "SurfaceMaterial_Y_Pos", "SurfaceMaterial_Y_Neg",
        "SurfaceMaterial_Z_Pos", "SurfaceMaterial_Z_Neg",
    };
    for (int32_t i = 0; i < NUM_AUDIO_HASHES; ++i) RegisterAssetProperty(NAMES[i], &staged.mNames[i]);
    RegisterAssetProperty("VolumeType", &mVolumeType);
    RegisterAssetProperty("VolumColor", &mVolumColor);
}

bool cEnvironmentVolume::Finalise() {
    tStaged& staged = Staged();
    // The scale is the box's size; the box keeps half of it on each side of the centre.
    mBox.Set(staged.mTranslation, staged.mRotation, staged.mScale * 0.5f);
    for (int32_t i = 0; i < NUM_AUDIO_HASHES; ++i) mAudioHashes[i] = AudioNameHash(staged.mNames[i].GetText());
    mReverbSendLevelMin = ClampF(mReverbSendLevelMin, 0.0f, 1.0f);
    // Relies on the minimum being clamped first. A minimum of 0.6 with a maximum of 0.3 lifts the
    // maximum to 0.6, so the range never runs backwards.
    mReverbSendLevelMax = MinF(MaxOf(mReverbSendLevelMax, mReverbSendLevelMin), 1.0f);
    mReverbDirectionalBias = ClampF(mReverbDirectionalBias, 0.0f, 1.0f);
    if (mVolumeType == 0) mVolumeType = 1;
    // Back to defaults, so that a property left out of the next volume does not inherit this one's
    // value.
    staged = tStaged();
    return true;
}

// ---- Trigger volumes ----

tTriggerVolumeSettings& GetTriggerVolumeSettings() {
    // Finalise copies radii out of these shared settings, so a later change reaches only volumes
    // finalised after it.
    static tTriggerVolumeSettings settings;
    return settings;
}

COORD3 cTriggerVolume::GetVertex(int32_t i) const { return i >= 0 && i < NUM_VERTICES ? mVertices[i] : COORD3(); }

COORD3 cTriggerVolume::GetCentre() const {
    const COORD3 first = (mVertices[0] + mVertices[1]) * 0.5f;
    const COORD3 second = (mVertices[2] + mVertices[3]) * 0.5f;
    COORD3 centre = (first + second) * 0.5f;
    // The averaged vertices give the middle of the base, and half the height lifts it to the
    // middle of the volume: base y 2 and height 3 give 3.5.
    centre.y += mHeight * 0.5f;
    return centre;
}

float cTriggerVolume::GetHeading() const {
    const COORD3 forward = mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    // The angle is in radians about the vertical axis: 0 faces along +Z and a quarter turn faces
    // along +X, hence x before z.
    return std::atan2(forward.x, forward.z);
}

int32_t cTriggerVolume::GetLevelId() const { return GetLevelIdFromName(mLevel.GetText()); }

bool cTriggerVolume::AcceptsHeldItem(const cProp* held) const {
    // An item line left out keeps the placement's "undefined": that names no item either.
    const char* item = mItemName.GetText();
    if (item == nullptr || item[0] == '\0' || std::strcmp(item, "undefined") == 0) return true;
    // Once an item is required, empty hands are refused; otherwise the item name hashes are
    // compared.
    return held != nullptr && held->GetItemNameHash() == HashName(item);
}

bool cTriggerVolume::Finalise() {
    // The base placement is finalised first, and if it fails none of the adjustments below are
    // made.
    if (!cItemPlacement::Finalise()) return false;
    // An interaction radius of exactly 4.0 is replaced by mRadius, so 4.0 with an mRadius of 2.5
    // becomes 2.5. This comes before the button cases, whose settings then win.
    if (mInteractionRadius == 4.0f) mInteractionRadius = mRadius;
    // A point equal to the default COORD3 counts as not given, and the action then takes place at
    // the volume's own location.
    if (mActionType == 4 && mActionPoint == COORD3()) mActionPoint = mLocation;
    const tTriggerVolumeSettings& settings = GetTriggerVolumeSettings();
    if ((mActionType == 3 || mActionType == 4) && mInteractButton) {
        mRadius = settings.mInteractRadius;
        mInteractionRadius = settings.mInteractInteractionRadius;
    }
    // Shares the activation radius with types 3 and 4 but takes its interaction radius from a
    // separate setting.
    if (mActionType == 39 && mInteractButton) {
        mRadius = settings.mInteractRadius;
        mInteractionRadius = settings.mSpecialInteractionRadius;
    }
    return true;
}
