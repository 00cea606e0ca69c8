// The bouncable's springs from zombie to zombie and the bumper car's colours, glow and glide.
#include "source/common/ai/environmentmanager/bouncable.h"

#include <algorithm>
#include <cmath>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/environmentmanager/throwsolver.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// GetBouncableServices dereferences the pointer below without a test, so it starts on this neutral
// object and returns to it when SetBouncableServices is given null.
cBouncableServices gDefaultBouncableServices;
cBouncableServices* gBouncableServices = &gDefaultBouncableServices;

// Each axis is cut on its own, so a box near the limit shrinks on one side only: centre x 99998
// with half extent 5 gives 99993 to 99999.
COORD3 Clamped(const COORD3& v, float limit) {
    return {std::clamp(v.x, -limit, limit), std::clamp(v.y, -limit, limit), std::clamp(v.z, -limit, limit)};
}

}  // namespace

COORD3 cBouncableServices::GetZombiePosition(const cZombieInfo& zombie) { return zombie.GetPosition(); }
bool cBouncableServices::IsZombieActive(const cZombieInfo& zombie) { return zombie.IsActive(); }
namespace {
constexpr int32_t ZOMBIE_KIND_UNHITTABLE = 5;
// The bounce's zombie classes of the item rule: crawlers, kind 10, and the rest.
constexpr int32_t BOUNCE_CLASS_CRAWLER = 1;
constexpr int32_t BOUNCE_CLASS_LOW_AIM = 10;
constexpr int32_t BOUNCE_CLASS_STANDING = 0;
}  // namespace

float cBouncableServices::RandomFloat(float minimum, float maximum) { return RandomFloatRange(minimum, maximum); }

// Zombies have no controller of their own, so their controller type is 0: every kind but 5 is hittable.
bool cBouncableServices::IsHittable(const cZombieInfo& zombie) { return zombie.mKind != ZOMBIE_KIND_UNHITTABLE; }

float cBouncableServices::GetZombieAimHeight(const cZombieInfo& zombie, const COORD3& from) {
    const COORD3 at = GetZombiePosition(zombie);
    const float dx = at.x - from.x, dz = at.z - from.z;
    const bool crawler = (zombie.mStatusFlags & cZombieInfo::STATUS_CRAWLER) != 0;
    // The low classes are aimed at as low as a crawler lying down; the distance is compared squared.
    const bool low = zombie.IsLowHitClass();
    // Kind 10 is tested first, so a crawler of that kind still gets class 10. The low flag goes to
    // BounceTargetHeight separately and is not lost by that choice.
    const int32_t bounceClass = zombie.mKind == BOUNCE_CLASS_LOW_AIM ? BOUNCE_CLASS_LOW_AIM
                                : crawler || low                     ? BOUNCE_CLASS_CRAWLER
                                                                     : BOUNCE_CLASS_STANDING;
    return BounceTargetHeight(dx * dx + dz * dz, bounceClass, low);
}

COORD3 cBouncableServices::ComputeThrowAngle(const COORD3& from, const COORD3& to, float angle) {
    // The one throw solver, asked for this elevation: its extra angle is what the elevation adds to
    // the direction's own. A target the angle cannot reach gets the flat throw's speed at the angle.
    const COORD3 offset = to - from;
    const float x = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    // The solver wants only what is added to the direct line. For a target 10 away and 10 up the
    // line already climbs 45 degrees, so a request for 60 passes 15. A target straight above or
    // below has x of 0 and skips the division.
    const float elevation = x > 0.0f ? std::atan2(offset.y / x, 1.0f) : 0.0f;
    COORD3 velocity;
    // The leading :: picks the free solver; without it the name would resolve to this member
    // function.
    if (::ComputeThrowAngle(from, angle - elevation, to, &velocity)) return velocity;
    // Splits the minimum bounce speed at the requested angle: 16 at 30 degrees gives about 13.9
    // along the ground and 8 up. With no horizontal offset the throw goes along +z.
    const float c = std::cos(angle);
    const float speed = cBouncable::MIN_BOUNCE_SPEED;
    const COORD3 flat = x > 0.0f ? COORD3(offset.x / x, 0.0f, offset.z / x) : COORD3(0.0f, 0.0f, 1.0f);
    return {flat.x * speed * c, speed * std::sin(angle), flat.z * speed * c};
}

void cBouncableServices::Broadcast(cDynamicProp& prop, cBroadcastEvent& event) {
    GetGameObjectServices().Broadcast(prop, event);
}

// The pointer is kept and not owned, so an installed object must outlive its use. Bouncables hold
// phantom handles given out by the services installed when they were built, and hand them to
// whichever are installed later.
void SetBouncableServices(cBouncableServices* services) {
    gBouncableServices = services != nullptr ? services : &gDefaultBouncableServices;
}
cBouncableServices& GetBouncableServices() { return *gBouncableServices; }

// ---- The bouncable ----

cBouncable::cBouncable(cDynamicProp* owner) : cPlayerWeapon(owner, TYPE_ID) {
    mPhantom = GetBouncableServices().AddPhantom();
}

cBouncable::~cBouncable() {
    // A handle of -1 means that no phantom was added, which is what the default services answer,
    // so there is nothing to give back.
    if (mPhantom != -1) GetBouncableServices().RemovePhantom(mPhantom);
}

void cBouncable::Reset() {
    // A count of -1 means "no zombie hit yet" and differs from 0, "searched, nobody left".
    // BounceOffZombie relies on it to set mMaxHits once per throw, so a reused prop needs this
    // reset to get a fresh bounce budget.
    mTargetCount = -1;
    mHits = 0;
    mMaxHits = 0;
    cPortableProp::Reset();
    // Clears the low four bits and keeps the high four: 0xA7 becomes 0xA0.
    mWeaponFlags &= static_cast<uint8_t>(~WEAPON_LOW_BITS);
    mWeaponValue = 0;
    mWeaponCounter = 0;
    mWeaponTime = 0.0f;
    if (tDynamicPropTransform* record = mOwnerProp->GetDynamicTransform())
        record->mFlag3 = (record->mFlag3 & ~FLAG3_CLEARED) | FLAG3_SET;
}

const cBouncableInfoItem* cBouncable::GetBounceInfo() const {
    const cPlayerWeaponItem* item = GetWeaponItem();
    return item != nullptr ? item->FindInfo<cBouncableInfoItem>() : nullptr;
}

// InBox tests the stored corners while the phantom lists overlaps from its own copy, so both are
// changed together here. A centre of (10, 2, 0) gives (5, 1, -5) to (15, 3, 5).
void cBouncable::SetBox(const COORD3& centre) {
    mBoxMin = Clamped(centre - PHANTOM_HALF_EXTENTS, PHANTOM_LIMIT);
    mBoxMax = Clamped(centre + PHANTOM_HALF_EXTENTS, PHANTOM_LIMIT);
    GetBouncableServices().SetPhantomBox(mPhantom, mBoxMin, mBoxMax);
}

bool cBouncable::InBox(const COORD3& p) const {
    return p.x >= mBoxMin.x && p.x <= mBoxMax.x && p.y >= mBoxMin.y && p.y <= mBoxMax.y && p.z >= mBoxMin.z &&
           p.z <= mBoxMax.z;
}

void cBouncable::Update(float seconds) {
    cPlayerWeapon::Update(seconds);
    if (mOwnerProp->mPhysicsObject != nullptr && mOwnerProp->mTransform != nullptr)
        SetBox(mOwnerProp->mTransform->mPosition);
}

void cBouncable::OnContact(cDynamicProp* other, const void* contact) {
    Contact(other);
    cPlayerWeapon::OnContact(other, contact);
}

// Touching a static prop while bounces remain spends them all. With 1 hit of 3 used, mHits jumps
// to 3; the next zombie makes it 4, which is no longer below the maximum, so BounceOffZombie only
// glances off. Before the first zombie hit both counters are 0 and the early return answers 0.
int32_t cBouncable::Contact(cProp* other) {
    if (mHits >= mMaxHits) return mHits;
    const bool isStatic = other != nullptr && other->AsStaticProp() != nullptr;
    if (isStatic) mHits = mMaxHits;
    return isStatic ? 1 : 0;
}

void cBouncable::RemoveTarget(const cZombieInfo* zombie) {
    for (int32_t i = 0; i < mTargetCount; ++i) {
        if (mTargets[i].Get() != zombie) continue;
        // Closing the gap keeps the list order, which decides ties in ChooseTarget. With a count
        // of -1 the outer loop does not run, so the "not searched" mark survives.
        for (int32_t j = i + 1; j < mTargetCount; ++j) mTargets[j - 1] = mTargets[j];
        mTargets[--mTargetCount].Clear();
        return;
    }
}

// Lists up to MAX_TARGETS zombies whose heads are inside the box and in view of the prop. SetBox
// must have run for the current position first, since both the overlaps and InBox depend on it.
// The count leaves -1 even when nobody is found.
void cBouncable::SearchCandidates(const cZombieInfo* hit) {
    cBouncableServices& services = GetBouncableServices();
    mTargetCount = 0;
    if (mOwnerProp->mTransform == nullptr) return;
    const COORD3 from = mOwnerProp->mTransform->mPosition;
    // One buffer serves every bouncable and is overwritten by each search, so two searches must
    // not run at the same time.
    static tBounceCollidable overlaps[MAX_OVERLAPS];
    const int32_t count = std::min(services.GetPhantomOverlaps(mPhantom, overlaps, MAX_OVERLAPS), MAX_OVERLAPS);
    for (int32_t i = 0; i < count && mTargetCount < MAX_TARGETS; ++i) {
        cZombieInfo* zombie = overlaps[i].mZombie;
        if (zombie == nullptr || zombie == hit) continue;
        // Neither the start point nor the box changes during the loop, so a start outside the box
        // rules out every candidate and the search ends.
        if (!InBox(from)) break;
        const COORD3 head = services.GetZombiePosition(*zombie) + COORD3(0.0f, PERSON_HEIGHT, 0.0f);
        // The box reaches only 1 above and below the prop. At height 1.5 it spans 0.5 to 2.5 and
        // takes in the head of a zombie standing at 0 (1.8288); at height 0.5 it stops at 1.5 and
        // that zombie is left out.
        if (!InBox(head)) continue;
        tBounceCollidable hits[cBouncableServices::MAX_RAY_HITS];
        const int32_t hitCount =
            std::clamp(services.CastRay(mPhantom, from, head, zombie, hit, hits, cBouncableServices::MAX_RAY_HITS), 0,
                       cBouncableServices::MAX_RAY_HITS);
        // The first hit on another zombie or on a non-static prop rejects the candidate and ends
        // the loop.
        bool clear = true;
        for (int32_t h = 0; h < hitCount && clear; ++h) {
            // A hit that names no object is ignored; a zombie is no static prop.
            if (hits[h].mZombie != nullptr)
                clear = false;
            else if (hits[h].mProp != nullptr && hits[h].mProp->AsStaticProp() == nullptr)
                clear = false;
        }
        // Candidates are kept across several bounces, so they are stored as handles, which yield
        // null once the zombie is gone.
        if (clear) mTargets[mTargetCount++] = tZombieHandle::Of(zombie);
    }
}

cZombieInfo* cBouncable::ChooseTarget(const cZombieInfo& hit, const COORD3& direction) const {
    cBouncableServices& services = GetBouncableServices();
    const COORD3 origin = services.GetZombiePosition(hit);
    cZombieInfo* best = nullptr;
    // The dot product of two unit vectors lies in -1..1, so starting at -2 lets the first eligible
    // candidate win even when it is directly behind. The strict comparison below keeps the earlier
    // one on a tie.
    float bestDot = -2.0f;
    for (int32_t i = 0; i < mTargetCount; ++i) {
        cZombieInfo* candidate = mTargets[i].Get();
        if (candidate == nullptr || !services.IsZombieActive(*candidate) || !services.IsHittable(*candidate)) continue;
        COORD3 toward = services.GetZombiePosition(*candidate) - origin;
        toward.Normalize();
        const float dot = Dot(toward, direction);
        if (dot > bestDot) {
            bestDot = dot;
            best = candidate;
        }
    }
    return best;
}

COORD3 cBouncable::FlatLaunchVelocity(const COORD3& from, const COORD3& to, float currentSpeed) {
    const float s = std::max(BOUNCE_SPEED_SCALE * currentSpeed, MIN_BOUNCE_SPEED);
    const COORD3 offset = to - from;
    const float h = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    const float ratio = GRAVITY * h / (s * s);
    const float theta = ratio >= -1.0f && ratio <= 1.0f ? 0.5f * std::asin(ratio) : 0.0f;
    COORD3 flat = h > 0.0f ? COORD3(offset.x / h, 0.0f, offset.z / h) : COORD3(0.0f, 0.0f, 0.0f);
    return {flat.x * s, s * std::sin(theta), flat.z * s};
}

void cBouncable::BounceOffZombie(cDynamicProp* prop, cZombieInfo* zombie, cGameActor* thrower) {
    cBouncableServices& services = GetBouncableServices();
    const cBouncableInfoItem* info = GetBounceInfo();
    if (info == nullptr || prop == nullptr || zombie == nullptr || prop->mTransform == nullptr ||
        !services.IsOwnedLocally(*prop))
        return;
    const bool first = mTargetCount == -1;
    if (first) {
        // The budget is fixed at the first zombie and holds until Reset. With 3 zombies to hit and
        // 1 extra bounce it is 4: hits 1 to 3 look for a next target and the fourth glances off.
        mMaxHits = info->mMaxZombiesToHit + services.GetExtraBounces(thrower);
        SetBox(prop->mTransform->mPosition);
        SearchCandidates(zombie);
    }
    ++mHits;
    RemoveTarget(zombie);

    const COORD3 at = prop->mTransform->mPosition;
    COORD3 d = at - services.GetZombiePosition(*zombie);
    // A prop exactly at the zombie's position gives no direction, so +z stands in.
    if (d.Normalize() <= 0.0f) d = COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 spin(services.RandomFloat(0.0f, TWO_PI), services.RandomFloat(0.0f, TWO_PI),
                      services.RandomFloat(0.0f, TWO_PI));
    const float speed = GetLinearVelocity().Length();

    cZombieInfo* target = nullptr;
    COORD3 velocity;
    if (mHits < mMaxHits) {
        // Once the list is used up, a new search runs around the present position. It leaves out
        // only the zombie just hit, so ones struck earlier can be chosen again. On the first hit
        // the search has already run above.
        if (mTargetCount == 0 && !first) {
            SetBox(at);
            SearchCandidates(zombie);
        }
        target = ChooseTarget(*zombie, d);
        if (target != nullptr) {
            const COORD3 position = services.GetZombiePosition(*target);
            const COORD3 aim = position + COORD3(0.0f, services.GetZombieAimHeight(*target, at), 0.0f);
            if (info->mUseAngleInfo) {
                const float angle = services.RandomFloat(info->mMinBounceAngle * DEGREES_TO_RADIANS,
                                                         info->mMaxBounceAngle * DEGREES_TO_RADIANS);
                velocity = services.ComputeThrowAngle(at, aim, angle);
            } else {
                velocity = FlatLaunchVelocity(at, aim, speed);
            }
        }
    }
    // Reached when the budget is spent or no candidate qualifies: the prop leaves along the line
    // from the zombie at 40 percent of its speed, so 10 becomes 4.
    if (target == nullptr) velocity = d * (GLANCE_SPEED_SCALE * speed);

    cPropThrownBroadcastEvent thrown;
    thrown.mProp = prop;
    thrown.mPosition = COORD3(0.0f, 0.0f, 0.0f);
    thrown.mVelocity = velocity;
    thrown.mSpin = spin;
    services.Broadcast(*prop, thrown);
}

// ---- The bumper ----

const char* const cBumper::MESH_NAMES[NUM_MESHES] = {
    "geo_bottom_bumper_redShape",   "geo_top_bumper_redShape",        "geo_toplights_redShape",
    "geo_botlights_redShape",       "geo_bottom_bumper_red_gShape",   "geo_top_bumper_red_gShape",
    "geo_bottom_bumper_blueShape",  "geo_top_bumper_blueShape",       "geo_toplights_blueShape",
    "geo_botlights_blueShape",      "geo_bottom_bumper_blue_gShape",  "geo_top_bumper_blue_gShape",
    "geo_bottom_bumper_greenShape", "geo_top_bumper_greenShape",      "geo_toplights_greenShape",
    "geo_botlights_greenShape",     "geo_bottom_bumper_green_gShape", "geo_top_bumper_green_gShape",
    "geo_bottom_bumper_ylwShape",   "geo_top_bumper_ylwShape",        "geo_toplights_yellowShape",
    "geo_botlights_yellowShape",    "geo_bottom_bumper_ylw_gShape",   "geo_top_bumper_ylw_gShape",
};
int32_t cBumper::sMeshIndices[NUM_MESHES] = {};
// The index table starts as zeros, and 0 is a valid mesh index, so this flag and not the contents
// tells ApplyColour whether the table may be used.
bool cBumper::sMeshTableFilled = false;

void cBumper::ClearMeshTable() {
    sMeshTableFilled = false;
    for (int32_t& index : sMeshIndices) index = -1;
}

void cBumper::Reset() {
    mOwnerProp->ResetState();
    mGlowTime = 0.0f;
    // With -1 ApplyColour returns early and leaves the model's hidden mask as it was until a
    // colour is set.
    mColour = -1;
    const COORD3 position = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3();
    mHomePosition = position;
    mTargetPosition = position;
    mMovingToTarget = false;
    mPositionControl = false;
}

void cBumper::Update(float seconds) {
    mOwnerProp->Update(seconds);
    if (mGlowTime > 0.0f) mGlowTime -= seconds;
    if (!mPositionControl || mOwnerProp->mTransform == nullptr) return;
    const COORD3 current = mOwnerProp->mTransform->mPosition;
    COORD3 next;
    if (mMovingToTarget) {
        const COORD3 offset = mTargetPosition - current;
        // Each call covers a fixed fraction of what remains, whatever the value of seconds: 10
        // away moves 0.5, then 0.475. Once the distance was below 0.01 the flag drops, and the
        // next call starts back towards home.
        next = current + offset * TARGET_RATE;
        if (offset.Length() < TARGET_REACHED) mMovingToTarget = false;
    } else {
        next = current + (mHomePosition - current) * HOME_RATE;
    }
    mOwnerProp->SetPosition(next);
}

void cBumper::ApplyColour() {
    cTransModel* instance = mOwnerProp->mModelInstance;
    const cModel* model = instance != nullptr ? instance->GetModel() : nullptr;
    if (mColour < 0 || mColour >= NUM_COLOURS || model == nullptr) return;
    // Only a model that has the first mesh may fill the shared table; otherwise a different model
    // would fix it full of -1 for every bumper.
    if (!sMeshTableFilled && FindModelMeshIndex(*model, MESH_NAMES[0]) >= 0) {
        for (int32_t i = 0; i < NUM_MESHES; ++i) sMeshIndices[i] = FindModelMeshIndex(*model, MESH_NAMES[i]);
        sMeshTableFilled = true;
    }
    if (!sMeshTableFilled) return;
    // The table comes from the first bumper model; another may have fewer meshes, and the hidden
    // mask holds 64.
    const int32_t meshes = std::min(model->GetNumMeshes(), 64);
    for (int32_t colour = 0; colour < NUM_COLOURS; ++colour) {
        for (int32_t m = 0; m < MESHES_PER_COLOUR; ++m) {
            // The table is laid out colour by colour, six entries each: colour 2 with m 4 reads
            // entry 16, the first green glow mesh.
            const int32_t index = sMeshIndices[colour * MESHES_PER_COLOUR + m];
            if (index < 0 || index >= meshes) continue;
            const bool shown = colour == mColour && (m < PLAIN_MESHES || mGlowTime > 0.0f);
            // The one must be 64 bits wide, because mesh indices run up to 63 and shifting a
            // 32-bit value that far is undefined.
            const uint64_t bit = uint64_t{1} << index;
            // Both cases are written, so a colour change also hides the old colour's meshes. Bits
            // of meshes outside the table stay untouched.
            if (shown)
                instance->mHiddenMeshes &= ~bit;
            else
                instance->mHiddenMeshes |= bit;
        }
    }
}

void cBumper::Render(void* passes, int32_t passMask, float seconds) {
    if (!mOwnerProp->CheckFlag2(tPropFlags::FLAG2_READY)) return;
    ApplyColour();
    if (!mOwnerProp->IsHidden()) mOwnerProp->Render(passes, passMask, seconds);
}

void cBumper::PrepareRender(float seconds, void* passData) {
    if (!mOwnerProp->CheckFlag2(tPropFlags::FLAG2_READY)) return;
    ApplyColour();
    if (!mOwnerProp->IsHidden()) mOwnerProp->PrepareRender(seconds, passData);
}
