/*
 * Turns a barrage request into at most eight timed shells and carries each from warning trail to
 * explosion. Fire stores the request and places shells, giving each an aim point and an impact
 * time on the scene clock. Update then steps them: when a shell's trail window opens it traces a
 * ray from the gunship's position at that moment, and later it explodes at the point found. A
 * shell that has exploded or has nothing to hit is freed, and once none is pending the end time is
 * kept and the request forgotten. View heading, ray casts and the host test go through a
 * replaceable services object.
 */
#include "source/common/ai/npcai/util/npcaigunshipbarrage.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/renderview.h"

namespace {

cGunshipServices gGameGunshipServices;
// Stays non-null, since SetGunshipServices puts the game's own object back when given null;
// GetGunshipServices can therefore return a reference. An installed object is not owned and must
// outlive its use here.
cGunshipServices* gGunshipServices = &gGameGunshipServices;

cBroadcastManager* BroadcastsOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// The way from one point to another, of unit length; the fallback when the two coincide.
COORD3 UnitTowards(const COORD3& from, const COORD3& to, const COORD3& fallback) {
    const COORD3 d = to - from;
    const float length = std::sqrt(Dot(d, d));
    return length > 0.0f ? d * (1.0f / length) : fallback;
}

// The offset turned about the up axis by the heading, so that (0, 0, 1) faces the heading.
COORD3 TurnedBy(const COORD3& offset, float heading) {
    // At a heading of 90 degrees c is 0 and s is 1, so (0, 0, 1) becomes (1, 0, 0). GetViewHeading
    // measures its angle the same way, from +z towards +x, and the two must stay in step.
    const float c = std::cos(heading), s = std::sin(heading);
    return COORD3(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
}

bool IsInMeleeZone(const cBattleGunship& battle, const COORD3& point) {
    return GetGunshipZoneClass(battle, point) == GUNSHIP_ZONE_MELEE;
}

float SceneTime(const cScene* scene) { return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f; }

}  // namespace

// ---- The world ----

cScene* cGunshipServices::GetGameScene() { return cGame::CurrentGameScene(); }

// The x component goes first into atan2, so a look along +z gives 0 and one along +x gives a
// quarter turn. Without a game or a main view the heading is 0 and the layouts stand unturned.
float cGunshipServices::GetViewHeading() {
    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    if (view == nullptr) return 0.0f;
    const COORD3& look = view->GetCamera().mLook;
    return std::atan2(look.x, look.z);
}

// On a miss the fraction is left as the caller had it, so it may be read only after a true result.
bool cGunshipServices::CastRay(const COORD3& from, const COORD3& to, float& fraction) {
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, from, to, &hit)) return false;
    fraction = hit.mFraction;
    return true;
}

// The leading :: picks the global function; without it the method would call itself without end.
bool cGunshipServices::IsHostOrOffline() { return ::IsHostOrOffline(); }

void SetGunshipServices(cGunshipServices* services) {
    gGunshipServices = services != nullptr ? services : &gGameGunshipServices;
}

cGunshipServices& GetGunshipServices() { return *gGunshipServices; }

cBattleInterface* FindRunningBattle(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr ? battles->GetActiveBattle() : nullptr;
}

// The battle's index is checked before the static_cast, which does no check of its own. Any other
// running battle comes back as null, and callers treat that like no battle at all.
cBattleGunship* AsGunshipBattle(cBattleInterface* battle) {
    return battle != nullptr && battle->mIndex == cBattleGunship::BATTLE_INDEX ? static_cast<cBattleGunship*>(battle)
                                                                               : nullptr;
}

// ---- The barrage ----

const COORD3 cGunshipBarrage::TRIANGLE_OFFSETS[3] = {{-2.0f, 0.0f, 10.0f}, {4.0f, 0.0f, 6.0f}, {-3.0f, 0.0f, -3.0f}};

// The position in this table is the piece's number, handed on to IsBreakablePresent and
// QueueGeoDestruction. Reordering the entries would destroy the wrong pieces and also change which
// one wins when two are within reach.
const COORD3 cGunshipBarrage::BREAKABLE_OFFSETS[NUM_BREAKABLE_CANDIDATES] = {
    {0.0f, 0.0f, 0.0f},  {5.7f, 0.0f, 8.7f},   {6.5f, 0.0f, 15.4f},  {7.8f, 0.0f, 21.7f},  {5.0f, 0.0f, 31.4f},
    {7.9f, 0.0f, 37.0f}, {-1.1f, 0.0f, 8.9f},  {-0.5f, 0.0f, 15.3f}, {-1.4f, 0.0f, 31.0f}, {1.4f, 0.0f, 37.8f},
    {-7.8f, 0.0f, 8.1f}, {-7.7f, 0.0f, 14.5f}, {-7.3f, 0.0f, 24.0f}, {-8.0f, 0.0f, 30.5f}, {-5.6f, 0.0f, 38.5f},
};

cGunshipBarrage::cGunshipBarrage() { Reset(); }

void cGunshipBarrage::Reset() {
    mRequest = tGunshipBarrageRequest();
    mEndTime = 0.0f;
    for (tGunshipShell& shell : mShells) shell = tGunshipShell();
}

bool cGunshipBarrage::HasScheduledShot() const {
    for (const tGunshipShell& shell : mShells)
        if (shell.mImpactTime > 0.0f) return true;
    return false;
}

cBattleInterface* cGunshipBarrage::GetActiveBattle() const {
    const cGameActor* owner = mRequest.mOwner.Get();
    return owner != nullptr ? FindRunningBattle(owner) : nullptr;
}

// The trail runs down the line of fire: with the impact at (0, 0, 0) and the gunship at (0, 50, 0)
// it starts straight above the impact point. Clearing the elapsed time here makes the trail last
// its full time from this step, and clearing the sent flag lets its event go out again.
void cGunshipBarrage::StartShotTrail(tGunshipShell& shell) {
    if (shell.mImpactTime < 0.0f) return;
    const COORD3 back = UnitTowards(shell.mImpactPoint, shell.mOrigin, COORD3(0.0f, 0.0f, 1.0f));
    shell.mTrailStart = shell.mImpactPoint + back * (gVodevidaBossTuning.mBarrageTrailLength * BOSS_FOOT);
    shell.mElapsed = 0.0f;
    shell.mEventSent = false;
    shell.mStarted = true;
}

bool cGunshipBarrage::IsShotDue(const tGunshipShell& shell) {
    return shell.mImpactTime > 0.0f && SceneTime(shell.mScene) > shell.mImpactTime;
}

// One delay is added to every pending shell, so their spacing is kept: a triangle laid out at
// scene second 100 with a delay of 3 lands at 103, 105 and 107. Shells still pending from an
// earlier barrage are put off as well.
void cGunshipBarrage::Fire(const tGunshipBarrageRequest& request, float extraDelay) {
    Layout(request);
    for (tGunshipShell& shell : mShells) {
        if (shell.mImpactTime <= 0.0f) continue;
        shell.mImpactTime += extraDelay;
        shell.mStarted = false;
    }
}

// A null scene marks a free slot. The slot is set back to defaults first, so no trail, elapsed
// time or breakable index of an earlier shell carries over. The owner comes from the stored
// request, which must therefore be set before this is called.
tGunshipShell* cGunshipBarrage::PlaceShell(const COORD3& point, float time, cScene* scene, cBattleInterface* battle) {
    for (tGunshipShell& shell : mShells) {
        if (shell.mScene != nullptr) continue;
        shell = tGunshipShell();
        shell.mAimPoint = point;
        shell.mImpactTime = time;
        shell.mScene = scene;
        shell.mOwner = mRequest.mOwner;
        shell.mBattle = battle;
        return &shell;
    }
    return nullptr;
}

void cGunshipBarrage::Layout(const tGunshipBarrageRequest& request) {
    // Stored before anything else because GetActiveBattle and PlaceShell both read the owner from
    // the stored request, not from the argument.
    mRequest = request;
    const float heading = GetGunshipServices().GetViewHeading();
    cGameActor* owner = mRequest.mOwner.Get();
    cBattleInterface* running = GetActiveBattle();
    cBattleGunship* battle = AsGunshipBattle(running);
    cScene* scene = owner != nullptr ? owner->GetGameScene() : nullptr;
    // Shells are timed by the scene and aimed from the gunship: without them nothing is laid out.
    if (battle == nullptr || scene == nullptr) return;
    const float now = SceneTime(scene);
    const COORD3& target = mRequest.mTargetPosition;
    switch (mRequest.mMode) {
        case MODE_SINGLE: {
            // The level direction of the camera's look, so the single shell falls beyond the
            // target as the main view sees it.
            const COORD3 ahead(std::sin(heading), 0.0f, std::cos(heading));
            PlaceShell(target + ahead * (SINGLE_SHELL_DISTANCE_FEET * BOSS_FOOT), now, scene, running);
            break;
        }
        case MODE_LINE: LayoutLine(*battle, scene, now); break;
        case MODE_TRIANGLE: {
            COORD3 points[3];
            // Each call works the three points out anew from the offsets and the target, so the
            // turns do not add up rounding errors.
            const auto turnTo = [&](float angle) {
                for (int32_t i = 0; i < 3; ++i) points[i] = target + TurnedBy(TRIANGLE_OFFSETS[i], angle);
            };
            turnTo(heading);
            // Turned on in 15 degree steps while its first point would fall in the melee zone; after a whole
            // turn it is used as it last stood.
            for (int32_t step = 1; step < TRIANGLE_TURNS && IsInMeleeZone(*battle, points[0]); ++step)
                turnTo(heading + TRIANGLE_TURN_STEP * static_cast<float>(step));
            // The corners fall one after another, 0, 2 and 4 seconds after the layout, before Fire
            // adds its delay.
            for (int32_t i = 0; i < 3; ++i)
                PlaceShell(points[i], now + TRIANGLE_TIME_STEP * static_cast<float>(i), scene, running);
            break;
        }
        default: dbLog("[BOSS] Gunship barrage: mode %d lays out nothing\n", mRequest.mMode); break;
    }
}

void cGunshipBarrage::LayoutLine(cBattleGunship& battle, cScene* scene, float now) {
    const cDynamicProp* gunship = battle.GetGunship();
    const COORD3 from = gunship != nullptr && gunship->mTransform != nullptr ? gunship->mTransform->mPosition
                                                                             : mRequest.mTargetPosition;
    COORD3 towards = from - mRequest.mTargetPosition;
    // Dropping the height keeps the line level with the target, however high the gunship flies.
    towards.y = 0.0f;
    const COORD3 step = COORD3::SafeNormalize(towards) * (LINE_SPACING_FEET * BOSS_FOOT);
    // The line is centred on the target and runs towards the gunship, farthest point first. A
    // count of 5 gives steps -2 to 2 round the target; a count of 4 gives -2 to 1, as the half is
    // rounded down.
    const COORD3 start = mRequest.mTargetPosition - step * static_cast<float>(mRequest.mCount / 2);
    const cGameActor* owner = mRequest.mOwner.Get();
    const bool anywhere = owner != nullptr && owner->GetStatusInfo().mShellsIgnoreMeleeZone;
    float time = now;
    for (int32_t i = 0; i < mRequest.mCount; ++i) {
        const COORD3 point = start + step * static_cast<float>(i);
        // A point in the melee zone costs no time.
        if (IsInMeleeZone(battle, point)) continue;
        tGunshipShell* shell = PlaceShell(point, time, scene, &battle);
        if (shell == nullptr) break;
        // The time moves on before the impact is tested, so a shell freed just below still leaves
        // its gap in the rhythm, although its slot is free for the next point.
        time += RandomFloatRange(mRequest.mMinBetween, mRequest.mMaxBetween);
        shell->mOrigin = from;
        FindImpact(*shell, battle);
        // The aim point was outside the melee zone, but the slanting ray can meet the world
        // somewhere else, so the impact point is tested too. The owner's status can waive this
        // second test, not the first.
        if (!anywhere && IsInMeleeZone(battle, shell->mImpactPoint)) FreeShell(*shell);
    }
}

bool cGunshipBarrage::FindImpact(tGunshipShell& shell, const cBattleGunship& battle) {
    const cDynamicProp* gunship = battle.GetGunship();
    // Set first so that each failing return leaves the point marked as unset instead of keeping an
    // older impact.
    shell.mImpactPoint = GUNSHIP_INVALID_POSITION;
    if (gunship == nullptr || gunship->mTransform == nullptr) return false;
    const COORD3 from = gunship->mTransform->mPosition;
    // The ray goes on past the aim point, so an aim point hanging above the ground still finds the
    // surface below it. If the gunship is exactly at the aim point, it looks straight down.
    const COORD3 to = shell.mAimPoint + UnitTowards(from, shell.mAimPoint, COORD3(0.0f, -1.0f, 0.0f)) * RAY_BEYOND;
    float fraction = 0.0f;
    if (!GetGunshipServices().CastRay(from, to, fraction)) return false;
    // Stops a thousandth of the whole ray short of the surface. With the gunship 100 units from
    // the aim point the ray is 1100 long; a hit at fraction 0.1 lies 110 along it, and the impact
    // is put at 108.9.
    shell.mImpactPoint = from + (to - from) * (fraction - RAY_BACK_OFF);
    return true;
}

// Takes the first candidate within reach in table order, not the nearest, and compares squared
// distances to spare a root. A result of 0 means no piece, either because the origin was hit or
// because nothing was near; the second case costs no pick.
int32_t cGunshipBarrage::TakeBreakable(const COORD3& impact, const cBattleGunship& battle) {
    const float reach = gVodevidaBossTuning.mThresholdDistFromDestructibleGeo * BOSS_FOOT;
    for (int32_t c = 0; c < NUM_BREAKABLE_CANDIDATES; ++c) {
        if (c > 0 && !battle.IsBreakablePresent(c)) continue;
        const COORD3 d = battle.LocalToWorld(BREAKABLE_OFFSETS[c]) - impact;
        if (Dot(d, d) > reach * reach) continue;
        // The origin stands for the pieces' middle: it takes one of the barrage's picks but no piece.
        --mRequest.mBreakables;
        return c;
    }
    return 0;
}

void cGunshipBarrage::Update(float seconds) {
    // Taken before the shells are stepped, so that the end is noted in the one update where the
    // last pending shell goes, and not again in each idle update after it.
    const bool wasFiring = HasScheduledShot();
    cScene* scene = nullptr;
    for (tGunshipShell& shell : mShells) {
        // Fetched before StepShell, which may free the shell and clear its scene; the end time
        // below still needs that clock.
        if (scene == nullptr) scene = shell.mScene;
        StepShell(shell, seconds);
    }
    if (!wasFiring || HasScheduledShot()) return;
    mEndTime = SceneTime(scene);
    mRequest = tGunshipBarrageRequest();
}

void cGunshipBarrage::StepShell(tGunshipShell& shell, float seconds) {
    if (shell.mScene == nullptr) return;
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    const float now = SceneTime(shell.mScene);
    // The shell waits until its trail window opens: with impact at second 105 and a trail time of
    // 2, nothing happens up to and including 103.
    if (!(now > shell.mImpactTime - tuning.mBarrageTrailTime)) return;
    shell.mElapsed += seconds;
    // Runs on the shell's first step inside the window. The ray is traced again here because the
    // gunship may have moved since the layout. The test order matters: a null battle gives a null
    // gunship, so the battle is not dereferenced.
    if (!shell.mStarted) {
        const cBattleGunship* battle = AsGunshipBattle(shell.mBattle);
        const cDynamicProp* gunship = battle != nullptr ? battle->GetGunship() : nullptr;
        // A shell whose ray meets nothing has nowhere to land: no trail and no explosion.
        if (gunship == nullptr || gunship->mTransform == nullptr || !FindImpact(shell, *battle)) {
            FreeShell(shell);
            return;
        }
        shell.mOrigin = gunship->mTransform->mPosition;
        shell.mBreakableIndex = mRequest.mBreakables > 0 ? TakeBreakable(shell.mImpactPoint, *battle) : 0;
        StartShotTrail(shell);
    }
    if (shell.mElapsed < tuning.mBarrageTrailTime) {
        // The trail is drawn by every machine from the one event the host (or the offline game) sends.
        if (!shell.mEventSent && GetGunshipServices().IsHostOrOffline()) {
            if (cBroadcastManager* broadcasts = BroadcastsOf(shell.mScene)) {
                cGunshipDestroyGeoBroadcastEvent event;
                event.SetTrail(shell.mTrailStart, shell.mImpactPoint);
                broadcasts->Broadcast(event, __FILE__, __LINE__);
            }
            // Marked as sent even when the scene has no broadcast manager, so the host makes one
            // attempt for each trail.
            shell.mEventSent = true;
        }
        return;
    }
    // Both clocks must agree: the summed steps have covered the trail time, and the scene clock
    // has passed the impact time.
    if (now > shell.mImpactTime) Explode(shell);
}

void cGunshipBarrage::Explode(tGunshipShell& shell) {
    const bool major = shell.mBreakableIndex > 0;
    const char* name = major ? MAJOR_EXPLOSION : MINOR_EXPLOSION;
    cAIManager* ai = shell.mScene->GetAIManager();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cBroadcastManager* broadcasts = BroadcastsOf(shell.mScene);
    cItemManager* items = cItemManager::Instance();
    auto* item = items != nullptr ? static_cast<cBaseItem*>(items->FindByName(name, nullptr)) : nullptr;
    if (item == nullptr || environment == nullptr || broadcasts == nullptr) {
        dbLog("[BOSS] Gunship shell: no \"%s\" to explode\n", name);
    } else {
        cPropCreationParams params;
        // The id is made here and not left to the receiver, because QueueGeoDestruction below
        // needs the same id to tie the roof piece to this explosion.
        params.mInstanceId = environment->NewPropInstanceId();
        params.mPosition = shell.mImpactPoint;
        params.mRotation = QUAT();
        params.mItemDefinition = item;
        params.mName.Set(name);
        cPropCreationRequestBroadcastEvent request;
        request.SetFromParams(params);
        for (bool& flag : request.mHidden) flag = true;
        request.mActor = shell.mOwner.Get();
        broadcasts->Broadcast(request, __FILE__, __LINE__);
        if (cBattleGunship* battle = major ? AsGunshipBattle(shell.mBattle) : nullptr)
            battle->QueueGeoDestruction(shell.mBreakableIndex, params.mInstanceId);
    }
    // Freed even when the explosion could not be made; otherwise the shell would stay pending and
    // the barrage would not end.
    FreeShell(shell);
}

// Clearing the scene gives the slot back to PlaceShell, and the impact time of -1 takes it out of
// HasScheduledShot; both are needed. The aim and impact points stay as they were until the slot is
// next filled.
void cGunshipBarrage::FreeShell(tGunshipShell& shell) {
    shell.mScene = nullptr;
    shell.mOwner.Clear();
    shell.mBattle = nullptr;
    shell.mBreakableIndex = 0;
    shell.mStarted = false;
    shell.mImpactTime = -1.0f;
}
