// The zombie update and render selection: once a frame every zombie in use is ranked, the budgets are
// cut by quickselect, and the updating, rendering, sprite and collision-proxy lists are filled; the
// rendering list is then handed to the render pass once per rendered frame.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/frustum.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/missionzombieactions.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/profilecounter.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {

constexpr float ZOMBIE_RADIUS = ZOMBIE_PROXY_RADIUS;
constexpr float NEAR_HEIGHT = 3.0f;
constexpr float AIM_EYE_FORWARD = 5.0f;
constexpr float AIM_NARROWING = 9.0f;
constexpr float AIM_NEAR_UPDATE_DISTANCE = 5.0f;
constexpr float FOCUS_DISTANCE_SQ = 4.0f;
constexpr float FOCUS_HEIGHT = 2.0f;
constexpr int32_t MAX_FOCUS_ZOMBIES = 4;
constexpr float COOP_CHASE_DISTANCE_SQ = 16.0f;
constexpr float COOP_CHASE_HEIGHT = 4.0f;
// At most a fifth of the updating capacity may be ranked by closeness to the other player, so a
// crowd around that player cannot push out everything near the local one.
constexpr int32_t MAX_COOP_CHASERS = gMaxUpdatingZombies / 5;
constexpr float COOP_HEIGHT_SPLIT = 6.5f;
// Taken off the updating and rendering capacities and off a mission's own number, so the selection
// stays four places short of the full lists.
constexpr int32_t BUDGET_MARGIN = 4;
constexpr int32_t MIN_MISSION_UPDATING = 10;
constexpr int32_t MAX_SELECTED_UPDATING = gMaxUpdatingZombies - BUDGET_MARGIN;
// The rendering budget follows the renderer's published maximum, within the lists' capacity.
int32_t SelectedRenderingBudget() {
    // The smaller of the two limits counts, less the margin and never below zero: a limit of 100
    // gives 96, a limit of 3 gives 0.
    const int32_t most = gMaxRenderingZombies < cZombieManager::MAX_RENDERING_ZOMBIES
                             ? gMaxRenderingZombies
                             : cZombieManager::MAX_RENDERING_ZOMBIES;
    return most > BUDGET_MARGIN ? most - BUDGET_MARGIN : 0;
}
constexpr int32_t COLLISION_WARNING_COUNT = 300;
constexpr int32_t MINIGAME_HORDE = 5;
constexpr int32_t MAIN_VIEW = cRenderView::MAIN_VIEW;

// Height is left out, so callers that care about it test it separately. The result is squared and
// has to be compared with squared distances.
float HorizontalSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

float PriorityOf(const cZombieManager::tZombieUpdateCandidate& candidate) { return candidate.mPriority; }

// Places the k-th smallest priority at k - 1, with everything before it no greater; k == count puts
// the greatest last, which the shared quickselect leaves alone.
void PlaceOrderStatistic(cZombieManager::tZombieUpdateCandidate* items, int32_t count, int32_t k) {
    // A k of 0 is an ordinary call: it comes up when the place wanted next is the one the previous
    // selection already fixed.
    if (items == nullptr || count <= 0 || k <= 0) return;
    if (k < count) {
        SelectSmallestBy(items, count, k, PriorityOf);
        return;
    }
    // For k equal to count a single pass is enough: the greatest item is swapped to the end, and
    // whatever is left before it cannot be greater. With equal priorities the first one found is
    // moved.
    int32_t greatest = 0;
    for (int32_t i = 1; i < count; ++i)
        if (items[i].mPriority > items[greatest].mPriority) greatest = i;
    const cZombieManager::tZombieUpdateCandidate last = items[count - 1];
    items[count - 1] = items[greatest];
    items[greatest] = last;
}

// The selection's frustum: projection and view of the eye along the direction.
cFrustum BuildSelectionFrustum(const COORD3& eye, const COORD3& direction, const COORD3& upHint, float fieldOfView,
                               float aspect, float nearDistance, float farDistance) {
    COORD3 side = Cross(upHint, direction);
    if (side.Normalize() <= 0.0f) {
        // Looking straight up or down: any side will do.
        side = Cross(COORD3(0.0f, 0.0f, 1.0f), direction);
        // Reached when the up hint is of no use and the direction also runs along z, for example a
        // zero hint with direction (0, 0, 1): both cross products are zero, so the x axis is
        // taken.
        if (side.Normalize() <= 0.0f) side = COORD3(1.0f, 0.0f, 0.0f);
    }
    // Up is worked out again from direction and side rather than taken from the hint, which may
    // lean; the view matrix needs three axes at right angles.
    const COORD3 up = Cross(direction, side);
    const MATRIX44 view = MATRIX44::MakeRigidInverse(eye, direction, up, side);
    MATRIX44 viewProjection;
    MATRIX44::Multiply(MATRIX44::MakePerspective(fieldOfView, aspect, nearDistance, farDistance), view, viewProjection);
    return cFrustum(eye, direction, fieldOfView, aspect, nearDistance, farDistance, viewProjection);
}

}  // namespace

// ---- The world the selection reads ----

void cZombieManager::GatherSelectionInputs(tSelectionInputs& inputs) const {
    // Starts from the defaults, because each missing object below (level, scene, view, party)
    // simply leaves its fields untouched.
    inputs = tSelectionInputs();
    inputs.mRenderStats = gConfig.RenderZombieStats;
    const cLevel* level = cLevel::Instance();
    const int32_t levelId = level != nullptr ? level->GetLevelId() : 0;
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // Any one of three things makes the budget ignore the mission's number: the config switch, the
    // arena minigame level or a running horde minigame.
    inputs.mMissionOverrideDisabled = gConfig.disable_mission_override_for_num_updating_zombie ||
                                      levelId == LEVEL_ARENA_MINIGAMES ||
                                      (minigames != nullptr && minigames->GetCurrentMiniGame() == MINIGAME_HORDE);
    // The running mission's zombie tuning action answers its updating number.
    const cMissionAdjustZombieTuning* tuning = cMissionAdjustZombieTuning::Of(mMissionTuning);
    // -1 stands for no mission number; ChooseUpdateBudget uses the value only from 0 upwards.
    inputs.mMissionMaxUpdating = tuning != nullptr ? tuning->mMaxNumUpdatingZombies : -1;
    // The minigame manager answers whether all players count; until it does only the local one does.
    inputs.mAllPlayersCount = false;
    inputs.mOnlineCoop = IsNetworkGame();

    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(MAIN_VIEW) : nullptr;
    // The main view's camera is the cinematic one while a cinematic drives it.
    if (view != nullptr) {
        const cCameraRecord& camera = view->GetCamera();
        inputs.mEye = camera.mPosition;
        inputs.mDirection = camera.mLook;
        inputs.mUp = camera.mUp;
        inputs.mFieldOfView = view->GetClampedFieldOfView();
        inputs.mAspect = view->GetAspect();
        inputs.mNear = camera.mNear;
        inputs.mFar = camera.mFar;
    }
    if (mScene == nullptr) return;
    const int32_t local = mScene->GetLocalUserPlayer();
    for (int32_t i = 0; i < tSelectionInputs::MAX_PLAYERS; ++i) {
        const cPlayerActor* player = mScene->GetPlayer(i);
        inputs.mHasPlayer[i] = player != nullptr;
        if (player != nullptr) inputs.mPlayers[i] = player->GetPosition();
    }
    // The local index is checked against the array before it is used. With no such player the
    // local position stays at its default.
    if (local >= 0 && local < tSelectionInputs::MAX_PLAYERS && inputs.mHasPlayer[local])
        inputs.mLocal = inputs.mPlayers[local];
    // In the main menu the distances are measured from the camera, so this has to come after the
    // player's position and replace it.
    if (levelId == LEVEL_MAIN_MENU && view != nullptr) inputs.mLocal = view->GetCamera().mPosition;
    // Any local index but 0 makes player 0 the other one. Offline, or with that player absent, the
    // local position stands in.
    const int32_t other = local == 0 ? 1 : 0;
    inputs.mOtherPlayer = inputs.mOnlineCoop && inputs.mHasPlayer[other] ? inputs.mPlayers[other] : inputs.mLocal;
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    if (const cGameActor* focus = party != nullptr ? party->GetFocusActor() : nullptr) {
        inputs.mHasFocus = true;
        inputs.mFocus = focus->GetPosition();
    }
    // A running cinematic keeps BuildZombieUpdateList from destroying zombies that are below the
    // level's lower limit.
    if (cCinematicManager* cinematics = mScene->GetCinematicManager())
        inputs.mCinematicRunning = cinematics->GetCurrentCinematic() != nullptr;
    // The weapon manager answers the aiming weapon's kind once weapons have kinds; the debug menu the
    // debug camera and the no-occlusion switch; world streaming the level's occluding volumes.
}

// ---- Count spheres ----

void cZombieManager::RegisterCountSphere(tZombieCountSphere* sphere) {
    if (sphere == nullptr) return;
    // The list is linked through the spheres themselves, so adding one twice would tie the list
    // into a loop. The sphere stays the caller's and must outlive its registration.
    for (const tZombieCountSphere* s = mCountSpheres; s != nullptr; s = s->mNext)
        if (s == sphere) return;
    sphere->mNext = mCountSpheres;
    mCountSpheres = sphere;
}

void cZombieManager::UnregisterCountSphere(tZombieCountSphere* sphere) {
    // Walks the links rather than the spheres, so removing the head is no special case: the link
    // rewritten is then mCountSpheres itself.
    for (tZombieCountSphere** link = &mCountSpheres; *link != nullptr; link = &(*link)->mNext) {
        if (*link != sphere) continue;
        *link = sphere->mNext;
        // The cursor is read again at the start of the next selection. Cleared here, it starts
        // over from the head of the list instead of following a removed sphere.
        if (mCountCursor == sphere) mCountCursor = nullptr;
        sphere->mNext = nullptr;
        return;
    }
}

// ---- The budgets ----

int32_t cZombieManager::ChooseUpdateBudget(const tSelectionInputs& inputs, int32_t forced) const {
    int32_t budget = MAX_SELECTED_UPDATING;
    if (inputs.mMissionMaxUpdating >= 0 && !inputs.mMissionOverrideDisabled) {
        // A mission number of 30 gives 26. A number of 12 gives 8, which is raised to the minimum
        // of 10; very large numbers stop at the normal maximum.
        budget = inputs.mMissionMaxUpdating - BUDGET_MARGIN;
        if (budget < MIN_MISSION_UPDATING) budget = MIN_MISSION_UPDATING;
        if (budget > MAX_SELECTED_UPDATING) budget = MAX_SELECTED_UPDATING;
    }
    // Two online players more than 6.5 apart in height need zombies around both, so the full
    // budget replaces a mission's lower number.
    if (inputs.mOnlineCoop && inputs.mHasPlayer[0] && inputs.mHasPlayer[1] &&
        std::fabs(inputs.mPlayers[0].y - inputs.mPlayers[1].y) > COOP_HEIGHT_SPLIT)
        budget = MAX_SELECTED_UPDATING;
    // Forced zombies that merely equal the budget already count as too many, since they would
    // leave no place for the others.
    if (forced >= budget) {
        dbPrintf("We are force updating(%d) more zombies than allowed(%d) - temporarily bumping this up... frame rate "
                 "is going to take a hit...\n",
                 forced, budget);
        budget = MAX_SELECTED_UPDATING;
    }
    // The updating budget never exceeds the rendering one. The selection relies on this when it
    // cuts the rendering places to the right of the updating ones.
    const int32_t rendering = SelectedRenderingBudget();
    return budget < rendering ? budget : rendering;
}

// ---- The selection ----

void cZombieManager::BuildZombieUpdateList() {
    // Inputs set from outside take the place of those read from the world, so the same selection
    // can run on given values.
    if (mSelectionInputs != nullptr) {
        BuildZombieUpdateList(*mSelectionInputs);
        return;
    }
    tSelectionInputs inputs;
    GatherSelectionInputs(inputs);
    BuildZombieUpdateList(inputs);
}

void cZombieManager::BuildZombieUpdateList(const tSelectionInputs& inputs) {
    const tTicks start = ReadTimer();
    // One count sphere is served per selection, in turn, going back to the head after the last.
    // With three spheres registered, each count is renewed every third call and holds its value in
    // between.
    mCountCursor = mCountCursor != nullptr && mCountCursor->mNext != nullptr ? mCountCursor->mNext : mCountSpheres;
    if (mCountCursor != nullptr) mCountCursor->mCount = 0;
    mAliveCountValid = false;
    PosePrePosedIdles();
    // Saved before the count is cleared, because the statistics line below shows the previous
    // selection's sprites.
    mSpritesDrawnLastFrame = mNumSpriteZombies;
    mUpdatingCount = 0;
    mNumRenderingZombies = 0;
    mNumSpriteZombies = 0;
    mNumProxies = 0;
    mNumCandidates = 0;
    mForcedCount = 0;
    mNotCandidateCount = 0;
    // Both thresholds are replaced only when the candidates outnumber the budgets further down.
    mUpdateThreshold = NO_THRESHOLD;
    mSpriteThreshold = NO_THRESHOLD;
    // Returning after the counts are cleared leaves empty lists, not those of the previous frame.
    if (mZombies == nullptr || mCandidates == nullptr) return;

    // The camera and its frustum; aiming a kind 4 weapon looks further ahead, narrower and nearer.
    COORD3 direction = inputs.mDirection;
    if (direction.Normalize() <= 0.0f) direction = COORD3(0.0f, 0.0f, 1.0f);
    COORD3 eye = inputs.mEye;
    float fieldOfView = inputs.mFieldOfView;
    float nearUpdate = mNearUpdateDistance;
    if (inputs.mAimingKind4) {
        // The eye moves 5 units along the look direction and the view loses 9 from its field of
        // view. The near distance becomes 5, so fewer zombies are ranked without a view test if
        // the normal distance is larger.
        eye = eye + direction * AIM_EYE_FORWARD;
        fieldOfView -= AIM_NARROWING;
        nearUpdate = AIM_NEAR_UPDATE_DISTANCE;
    }
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends up at
    // the minimum.
    if (!(fieldOfView >= cRenderView::MIN_FIELD_OF_VIEW)) fieldOfView = cRenderView::MIN_FIELD_OF_VIEW;
    if (fieldOfView > cRenderView::MAX_FIELD_OF_VIEW) fieldOfView = cRenderView::MAX_FIELD_OF_VIEW;
    const float aspect = inputs.mAspect > 0.0f ? inputs.mAspect : cRenderView::DEFAULT_ASPECT;
    const float nearPlane = inputs.mNear > 0.0f ? inputs.mNear : 0.1f;
    // The far plane must lie beyond the near one. With both inputs 0, the near plane becomes 0.1
    // and the far plane 1.1.
    const float farPlane = inputs.mFar > nearPlane ? inputs.mFar : nearPlane + 1.0f;
    const cFrustum frustum = BuildSelectionFrustum(eye, direction, inputs.mUp, fieldOfView, aspect, nearPlane, farPlane);
    const float nearSq = nearUpdate * nearUpdate;
    const float proxySq = ZOMBIE_PROXY_RADIUS * ZOMBIE_PROXY_RADIUS;
    const float farSq = FAR_DISTANCE * FAR_DISTANCE;
    AddSubmitValue("Zombie Count(num)", static_cast<float>(GetPoolCount(ALL_POOLS)));

    int32_t focusZombies = 0;
    int32_t coopChasers = 0;
    for (int32_t i = 0; i < mNumZombies; ++i) {
        cZombieInfo& zombie = (*mZombies)[i];
        tZombiePriorityCalcInfo* calc = zombie.GetPriorityCalcInfo();
        // Unused slots are passed over completely: they are neither candidates nor counted among
        // those that are not.
        if (calc == nullptr || !calc->Has(tZombiePriorityCalcInfo::IN_USE)) continue;
        const COORD3& at = calc->mPosition;
        const bool queued = (zombie.GetDeadReckonInfo()->mFlags & tZombieDeadReckonInfo::QUEUED_FOR_RELEASE) != 0;
        // A zombie already free or queued for release is not requested again. One that is
        // requested leaves the loop here and so enters none of this frame's lists.
        if (!inputs.mCinematicRunning && at.y < DESTROY_BELOW_Y && !calc->Has(tZombiePriorityCalcInfo::FREE) && !queued) {
            RequestDestroyZombie(i, 1);
            continue;
        }
        const bool dead = calc->Has(tZombiePriorityCalcInfo::DEAD);
        if (mCountCursor != nullptr && !dead) {
            const COORD3 d = at - mCountCursor->mCentre;
            if (d.x * d.x + d.y * d.y + d.z * d.z < mCountCursor->mRadiusSq) ++mCountCursor->mCount;
        }
        float dSq = HorizontalSq(at, inputs.mLocal);
        if (inputs.mAllPlayersCount) {
            // The nearest player present decides the distance, and the local position still takes
            // part.
            for (int32_t p = 0; p < tSelectionInputs::MAX_PLAYERS; ++p)
                if (inputs.mHasPlayer[p]) dSq = std::fmin(dSq, HorizontalSq(at, inputs.mPlayers[p]));
        }
        const float dy = at.y - inputs.mLocal.y;
        // Written anew for each zombie that gets this far; ApplyZombieUpdateList reads it to keep
        // distant zombies that do not update out of the rendering list.
        calc->Set(tZombiePriorityCalcInfo::FAR, dSq >= farSq);
        if (!dead) {
            // Proxies go by horizontal distance from the player, or by full distance from the eye
            // while the debug camera is on.
            float proxyDistanceSq = dSq;
            if (inputs.mDebugCamera) {
                const COORD3 d = at - inputs.mEye;
                proxyDistanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
            }
            // Proxies do not depend on the ranking, so a living zombie behind the camera can have
            // one. When the list is full, the lower indices have won, not the nearest zombies.
            if (proxyDistanceSq < proxySq && mNumProxies < MAX_ZOMBIE_PROXIES) mProxies[mNumProxies++] = static_cast<uint16_t>(i);
        }

        // Smaller values are chosen first, and 0 means not a candidate. The branches go from the
        // most pressing case to the plain view test, and the first that fits decides.
        float priority = 0.0f;
        bool inView = false;
        const int32_t state = calc->GetState();
        if (calc->Has(tZombiePriorityCalcInfo::RAGDOLL_POSE | tZombiePriorityCalcInfo::KEEP_UPDATING_REQUEST |
                      tZombiePriorityCalcInfo::BURNING | tZombiePriorityCalcInfo::KEEP_UPDATING) ||
            state == ZOMBIESTATE_RAGDOLL || state == ZOMBIESTATE_FROZENRAGDOLL) {
            priority = FORCED_PRIORITY;
        } else if (dSq < nearSq && std::fabs(dy) < NEAR_HEIGHT) {
            // Gives 1 up to just under 2 without asking whether the zombie is in view, so those
            // close behind the camera still update. With a near distance of 5, a zombie 3 away
            // gets 1 + 9 / 25 = 1.36.
            priority = 1.0f + dSq / nearSq;
        } else if (inputs.mHasFocus && focusZombies < MAX_FOCUS_ZOMBIES && HorizontalSq(at, inputs.mFocus) < FOCUS_DISTANCE_SQ &&
                   std::fabs(at.y - inputs.mFocus.y) < FOCUS_HEIGHT) {
            // Up to four zombies close to the focus actor rank as forced and count towards
            // mForcedCount. They are taken in index order, not by distance.
            priority = FORCED_PRIORITY;
            ++focusZombies;
        } else {
            // The depth along the look direction doubles as the priority, so zombies nearer the
            // camera come first.
            const float depth = Dot(direction, at - eye);
            inView = depth > 0.0f && depth < FAR_VIEW_DISTANCE && frustum.IsSphereVisible(at, ZOMBIE_RADIUS);
            priority = depth;
            if (inView && inputs.mOnlineCoop && state == ZOMBIESTATE_CHASE && coopChasers < MAX_COOP_CHASERS) {
                const float otherSq = HorizontalSq(at, inputs.mOtherPlayer);
                if (otherSq < COOP_CHASE_DISTANCE_SQ && std::fabs(at.y - inputs.mOtherPlayer.y) < COOP_CHASE_HEIGHT) {
                    // A chaser close to the other player moves forward in the ranking: 2 away from
                    // that player and 40 deep, it gets 1 + 4 / 16 = 1.25 instead of 40. The
                    // minimum keeps the depth when that is already smaller.
                    priority = std::fmin(depth, 1.0f + otherSq / COOP_CHASE_DISTANCE_SQ);
                    ++coopChasers;
                }
            }
            if (inView && !inputs.mNoOcclusion && inputs.mOccluders != nullptr &&
                FindZombieVolume(inputs.mOccluders, inputs.mNumOccluders, inputs.mNumOccluders, inputs.mOccluderMask, at,
                                 ZOMBIE_RADIUS * 0.5f, &calc->mOcclusionCell))
                inView = false;
            // Only zombies ranked by the view test are dropped for being out of view; the forced
            // and near ones never get here.
            if (!inView) priority = 0.0f;
        }
        // Positions are never NaN, so neither is a priority; the quickselect relies on it.
        if (priority > 0.0f) {
            // Each zombie adds at most one candidate, so the array needs room for mNumZombies
            // entries. The index is stored in 16 bits, which limits how large the pool can be.
            tZombieUpdateCandidate& candidate = mCandidates[mNumCandidates++];
            candidate.mZombieIndex = static_cast<uint16_t>(i);
            candidate.mInView = inView ? 1 : 0;
            candidate.mPriority = priority;
            if (priority == FORCED_PRIORITY) ++mForcedCount;
        } else {
            ++mNotCandidateCount;
            // Those that are not candidates are never seen by ApplyZombieUpdateList, so their
            // updating and rendering must stop here.
            DropFromSelection(zombie);
        }
    }

    // Budgets and thresholds: each selection goes on right of the place the one before fixed.
    const int32_t renderBudget = SelectedRenderingBudget();
    const int32_t spriteBudget = mMaxSpriteZombies < MAX_SPRITE_ZOMBIES ? mMaxSpriteZombies : MAX_SPRITE_ZOMBIES;
    mUpdateBudget = ChooseUpdateBudget(inputs, mForcedCount);
    const int32_t count = mNumCandidates;
    // With no more candidates than updating places, all of them fit the rendering budget too, and
    // no ordering is needed.
    if (count > mUpdateBudget) {
        // u is the index of the last updating place, kept at 0 or above even for a budget of 0.
        const int32_t u = std::max(std::min(count, mUpdateBudget) - 1, 0);
        PlaceOrderStatistic(mCandidates, count, u + 1);
        mUpdateThreshold = mCandidates[u].mPriority;
        if (count > renderBudget) {
            const int32_t r = std::max(std::min(count, renderBudget) - 1, u);
            // Works only on the part right of u, so k counts from u + 1. With u = 9 and r = 19,
            // ten places are counted from index 10, which fixes index 19.
            PlaceOrderStatistic(mCandidates + u + 1, count - u - 1, r - u);
            if (count > spriteBudget) {
                // s covers the rendering and sprite places together. When all candidates fit, it
                // is the last index, and k equals the length of the remaining part, the case
                // PlaceOrderStatistic handles with its own pass.
                const int32_t s = std::max(std::min(count, renderBudget + spriteBudget) - 1, r);
                PlaceOrderStatistic(mCandidates + r + 1, count - r - 1, s - r);
                mSpriteThreshold = mCandidates[s].mPriority;
            }
        }
    }
    // Must follow the partitioning: the rendering choice goes by a candidate's index, so the array
    // may not be reordered in between.
    ApplyZombieUpdateList();
    mMostRendering = std::max(mMostRendering, mNumRenderingZombies);
    mMostSprites = std::max(mMostSprites, mNumSpriteZombies);

    if (inputs.mRenderStats) {
        if (cDebugRender* debug = GetDebugRender()) {
            char line[96];
            std::snprintf(line, sizeof(line), "Upd Zom : %d, Ren: %d, Sprt: %d Inv : %d", mUpdatingCount,
                          mNumRenderingZombies, mSpritesDrawnLastFrame, mNotCandidateCount);
            debug->DrawText(0.7f, 0.9f, 1.0f, 1.0f, 1.0f, 1.0f, line, 0.0f, true, 1.0f);
        }
    }
    if (mUpdatingCount > COLLISION_WARNING_COUNT)
        dbPrintf("There is a chance we may have missing zombie collision! Please considering increasing "
                 "MAX_ZOMBIE_PROXIES! (%d/%d) \n",
                 mUpdatingCount, COLLISION_WARNING_COUNT);
    AddSubmitValue("Zombies Rendering(num)", static_cast<float>(mNumRenderingZombies));
    AddSubmitValue("Zombies Updating(num)", static_cast<float>(mUpdatingCount));
    AddSubmitMilliseconds("BuildZombieUpdateList", TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

void cZombieManager::ApplyZombieUpdateList() {
    const int32_t renderBudget = SelectedRenderingBudget();
    const int32_t spriteBudget = mMaxSpriteZombies < MAX_SPRITE_ZOMBIES ? mMaxSpriteZombies : MAX_SPRITE_ZOMBIES;
    // Starts are only noted during the loop and carried out after it, so every stop has run before
    // the first zombie is switched on.
    mNumStartUpdating = 0;
    mNumStartRendering = 0;
    for (int32_t c = 0; c < mNumCandidates; ++c) {
        const tZombieUpdateCandidate& candidate = mCandidates[c];
        cZombieInfo& zombie = (*mZombies)[candidate.mZombieIndex];
        if (candidate.mPriority >= mSpriteThreshold) {
            DropFromSelection(zombie);
            continue;
        }
        const bool wasUpdating = zombie.GetUpdating();
        // The comparison is strict, so the candidate at the threshold does not update itself. With
        // priorities 1 to 5 and a budget of 3 the threshold is 3, and the zombies with 1 and 2
        // update.
        const bool updating = candidate.mPriority < mUpdateThreshold && mUpdatingCount < mUpdateBudget;
        if (updating) {
            if (!AddUpdatingZombie(&zombie)) dbAssert(0 && "mNumUpdatingZombies < gMaxUpdatingZombies");
            if (!wasUpdating) mStartUpdating[mNumStartUpdating++] = candidate.mZombieIndex;
            // A zombie that keeps updating refreshes its pose buffer's matrices in its pose step
            // (zombie animation and pose).
        } else if (wasUpdating) {
            StopUpdating(zombie);
        }
        const bool far = zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::FAR);
        // The index is enough here because the partitioning put the smallest priorities first. A
        // far zombie is rendered only if it also updates; otherwise it can still become a sprite.
        const bool rendering = c < renderBudget && (!far || updating);
        if (rendering) {
            // The count is read before the zombie is added, so the in-view flag lands at the same
            // index as the zombie.
            const int32_t n = mNumRenderingZombies;
            if (AddRenderingZombie(candidate.mZombieIndex)) mRenderingInView[n] = candidate.mInView;
            // A rendered zombie that does not update is listed every frame, not just when it
            // starts, so that its pre-posed pose is looked up again below.
            if (!zombie.GetRendered() || !updating) mStartRendering[mNumStartRendering++] = candidate.mZombieIndex;
        } else {
            if (zombie.GetRendered()) {
                // A shared buffer belongs to the pre-posed poses, so the zombie only forgets the
                // pointer and releases nothing.
                StopRendering(zombie);
                if (zombie.mSharedPoseBuffer) {
                    zombie.mPoseBuffer = nullptr;
                    zombie.mSharedPoseBuffer = false;
                }
            }
            // Past the sprite budget a candidate is in neither list and is not drawn this frame.
            if (mNumSpriteZombies < spriteBudget) mSprites[mNumSpriteZombies++] = candidate.mZombieIndex;
        }
    }
    for (int32_t n = 0; n < mNumStartUpdating; ++n) {
        cZombieInfo& zombie = (*mZombies)[mStartUpdating[n]];
        // The shared pre-posed pose goes back: an updating zombie poses into its own buffer.
        if (zombie.mSharedPoseBuffer) zombie.SetSharedPoseBuffer(nullptr);
        zombie.SetUpdating(true, mScene);
    }
    for (int32_t n = 0; n < mNumStartRendering; ++n) {
        cZombieInfo& zombie = (*mZombies)[mStartRendering[n]];
        // Only a zombie that starts rendering takes an animation record; the others keep theirs.
        if (!zombie.GetRendered()) zombie.SetRendered(true);
        // Comes after the updating starts above, so GetUpdating already answers for this frame and
        // a zombie that has just started updating gets no shared pose.
        if (!zombie.GetUpdating()) GivePrePosedPose(zombie);
    }
}

void cZombieManager::DropFromSelection(cZombieInfo& zombie) {
    if (zombie.GetUpdating()) StopUpdating(zombie);
    // A zombie that was not rendered keeps its pose buffer fields as they are; only rendered ones
    // let go of a shared pose.
    if (!zombie.GetRendered()) return;
    StopRendering(zombie);
    if (zombie.mSharedPoseBuffer) {
        zombie.mPoseBuffer = nullptr;
        zombie.mSharedPoseBuffer = false;
    }
}

void cZombieManager::GivePrePosedPose(cZombieInfo& zombie) {
    // A zombie's own buffer stays its own until the per-frame update gives it back.
    if (zombie.mPoseBuffer != nullptr && !zombie.mSharedPoseBuffer) return;
    const tPrePosedIdlePose* pose = nullptr;
    // The living take the idle pose that matches their animation set; those without health take a
    // death pose by their own choice.
    if (zombie.mHealth > 0.0f) {
        const cZombieAnimSetItem* animSet = zombie.GetAnimSetItem();
        if (animSet != nullptr) pose = FindPrePosedIdle(static_cast<uint32_t>(animSet->mIdleAnimation));
    } else {
        int32_t kind = zombie.GetDeathAnimChoice();
        // A choice outside the table falls back to pose 0, so -1 and NUM_DEAD_POSES both give the
        // first one.
        if (kind < 0 || kind >= cZombieInfo::NUM_DEAD_POSES) kind = 0;
        pose = GetDefaultIdlePose(kind);
    }
    // When no pose was found, the shared buffer is set to null rather than left at the previous
    // one.
    zombie.SetSharedPoseBuffer(pose != nullptr ? pose->mMatrices : nullptr);
}

// ---- Drawing ----

int32_t cZombieManager::CollectRenderViews(cRenderView** views, int32_t capacity) const {
    const cGame* game = cGame::Instance();
    int32_t count = 0;
    // Missing views are skipped, so the array is filled without gaps and the result is the number
    // written. Without a game or an array that number is 0.
    for (int32_t n = 0; game != nullptr && views != nullptr && n < cRenderView::NUM_VIEWS && count < capacity; ++n)
        if (cRenderView* view = game->GetViewport(n)) views[count++] = view;
    return count;
}

void cZombieManager::Render(cRenderView* const* views, int32_t viewCount) {
    TraceServiceCall("cZombieManager::Render");
    const tTicks start = ReadTimer();
    // The frame number moves on only when a render manager takes the call. The debug drawing below
    // runs without one too, and its time is part of the reported figure.
    if (mRenderManager != nullptr) mRenderManager->Render(views, viewCount, mRenderFrame++);
    DrawZombieDebug();
    AddSubmitMilliseconds("cZombieManager::Render(ms)", TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}
