// The cinematic manager: the cinematic of a file played in the scene, its events driven through their
// windows by the manager's frame-time clock.
#include "source/common/cinematic/cinematicmanager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/frontendlib/common/femanager.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/boneremap.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memorynanny.h"
#include "platform/kernel/kernel.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/cinematic/cinematicobjectmanager.h"
#include "source/common/cinematic/cinematicproprig.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmapdata.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fesystem.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/render/charactermanager.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"

// Starts a named cinematic, keeps its clock, drives its events and tracks, and gives the world
// back afterwards. StartCinematic loads through LoadCinematic; a non-exclusive cinematic plays at
// once, an exclusive one first saves the world and waits for BeginExclusivePlayback. Update then
// steps the time, runs the events whose windows it touches and poses the tracks until
// EndCinematic. After an exclusive cinematic the restore goes on in order: IsRestoreReady,
// ResumeWorld, RestoreWorld, NotifyCinematicEnd. mCurrent, mEnded and mLoadState carry the
// progress between these calls.
extern bool gDebugFreeCamera;

namespace {

// A line of 83 "~" around the start lines.
constexpr const char* TILDE_LINE =
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n";

// A match makes LoadCinematic save the player's clothes, PreloadTrack reset them to the defaults,
// and EndCinematic put the saved ones back if the cinematic was exclusive and preloaded a player
// track.
constexpr const char* WARDROBE_CINEMATICS[] = {"002_vardo_green", "003_vardos_entrance", "005_gameshow_loss_1",
                                               "006_vardo_victory_02"};
// A match only keeps the moving props visible; props marked as hideable for cinematics are still
// hidden.
constexpr const char* GIFT_CINEMATICS[] = {
    "mirel_recieve_gift",          "mirel_recieve_gift_large", "mirel_recieve_gift_large_neg", "mirel_recieve_gift_neg",
    "mirel_recieve_gift_painting", "mirel_recieve_gift_rifle", "mirel_recieve_gift_tiger"};
// The reverse of the gift list: here the hideable props stay, while the moving props are still
// hidden.
constexpr const char* PROPS_STAY_CINEMATICS[] = {"031_kc_train_boss_battle_escalation", "078_ultimate_fan_intro",
                                                 "079_ultimate_fan_death"};

// The array length is deduced from the argument, so a name can be added to a list without touching
// a count.
template <size_t N>
bool IsNamed(uint32_t hash, const char* const (&names)[N]) {
    for (const char* name : names)
        if (HashName(name) == hash) return true;
    return false;
}

// A null scene gives a null manager, so callers need one null test on the result instead of two.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// The front end's messages around a cinematic (its named events "FEHideHud", "FEShowHud",
// "FEHidePlaceholder", "CineFinish") and its movies.
void PostFrontEndMessage(uint32_t name) { cFEManager::SendEvent({cFEManager::EVENT_KIND_CUSTOM_ACTION, name, 0, 0}); }
void StopFrontEndMovies() { cFESystem::StopFrontEndMovies(); }

// SerialiseAI hands a single flag value down to the managers. If one of these constants changed
// alone, a restore could be read without being applied, so the build stops instead.
static_assert(cCinematicManager::SNAPSHOT_RESTORE_FLAGS == cTimeManager::SERIALISE_APPLY &&
                  cCinematicManager::SNAPSHOT_RESTORE_FLAGS == cMission::SERIALISE_APPLY,
              "the managers share the flag that applies a read");

// The AI managers' snapshot through the scene's AI manager; the read back is a restore, so the
// managers apply what they read.
bool SerialiseAI(void* context, cSerializeStream* stream, uint32_t* position) {
    // One function serves all passes of the snapshot. The counting and writing passes must run
    // with the same flags or their sizes could differ; only a reading stream gets the apply flag.
    const uint32_t flags = stream->IsReading() ? cCinematicManager::SNAPSHOT_RESTORE_FLAGS : 0;
    return static_cast<cAIManager*>(context)->SerialiseSnapshot(stream, position, flags);
}

// Adapts the plain callback signature to the method. The pointer is the manager that
// IsRestoreReady registered, so it must still be alive when the sync point completes.
void ResumeWorldCallback(int32_t result, void* manager) {
    static_cast<cCinematicManager*>(manager)->ResumeWorld(result);
}

}  // namespace

// Runs the same serialise function twice, first to count the bytes and then to write them, so the
// state must not change between the passes. The old snapshot goes first, which means that a
// failure at any step leaves nothing held.
bool cCineWorldSnapshot::Take(tSerialise serialise, void* context) {
    Free();
    cAICountingStream counting;
    uint32_t position = 0;
    if (!serialise(context, &counting, &position)) {
        if (!gFinal) dbLog("[CINEMATIC] The world snapshot could not be counted; none is taken\n");
        return false;
    }
    // The total is tested in its wide form before it is narrowed to 32 bits below; tested
    // afterwards, an overlarge total could have wrapped to a small one.
    if (counting.mTotal > MAX_BYTES) {
        if (!gFinal)
            dbLog("[CINEMATIC] A world snapshot of %llu bytes cannot be held; none is taken\n",
                  static_cast<unsigned long long>(counting.mTotal));
        return false;
    }
    const uint32_t size = static_cast<uint32_t>(counting.mTotal);
    // An empty snapshot still gets one byte, so that a non-null buffer means a snapshot is held.
    // The allocation is aligned to 128 bytes and has to be freed with the delete that takes the
    // same alignment.
    auto* buffer = static_cast<uint8_t*>(::operator new(size != 0 ? size : 1, std::align_val_t(128), std::nothrow));
    if (buffer == nullptr) {
        if (!gFinal) dbLog("[CINEMATIC] No memory for a world snapshot of %u bytes; none is taken\n", size);
        return false;
    }
    cAIMemoryStream writing(buffer, size, false);
    position = 0;
    if (!serialise(context, &writing, &position)) {
        ::operator delete(buffer, std::align_val_t(128));
        if (!gFinal) dbLog("[CINEMATIC] The world snapshot could not be written; none is taken\n");
        return false;
    }
    // The members are set only once the write has succeeded, so a half-written buffer does not
    // become a snapshot.
    mBuffer = buffer;
    mSize = size;
    return true;
}

// A snapshot serves one restore: the buffer is freed whether or not the read succeeds, and a
// second call returns false.
bool cCineWorldSnapshot::Restore(tSerialise serialise, void* context) {
    if (mBuffer == nullptr) return false;
    cAIMemoryStream reading(mBuffer, mSize, true);
    uint32_t position = 0;
    const bool read = serialise(context, &reading, &position);
    if (!read && !gFinal) dbLog("[CINEMATIC] The world snapshot could not be read back\n");
    Free();
    return read;
}

// Clearing the pointer and size makes repeated calls harmless, which Take, Restore and the
// manager's Reset rely on.
void cCineWorldSnapshot::Free() {
    if (mBuffer != nullptr) ::operator delete(mBuffer, std::align_val_t(128));
    mBuffer = nullptr;
    mSize = 0;
}

// Only the object manager is created here and deleted in the destructor. The scene, camera
// director and rig are borrowed, so they must outlive the manager or at least its use of them.
cCinematicManager::cCinematicManager(cScene* scene, cCameraDirector* cameraDirector, cCinematicPropRig* rig)
    : mScene(scene), mCameraDirector(cameraDirector), mRig(rig) {
    mObjectManager = new (MAP_CINEMATIC, 0, MEM_PERM) cCinematicObjectManager;
    Reset();
}

cCinematicManager::~cCinematicManager() {
    // A resume point still out would call back a manager that is gone.
    if (mLoadState == 2 && mWorldSaved) cSyncPointBroadcastEvent::UnregisterCallback(RESUME_SYNC_POINT_TOKEN);
    // EndCinematic runs the events' end calls and clears the object manager, so it has to come
    // before the delete.
    if (mCurrent != nullptr) EndCinematic();
    delete mObjectManager;
}

// A running cinematic is ended first, while its events and bindings still exist. The fields are
// cleared after that, because EndCinematic itself sets some of them, such as mLoadState and
// mWorldSaved for an exclusive cinematic.
void cCinematicManager::Reset() {
    if (mCurrent != nullptr) EndCinematic();
    mCurrent = nullptr;
    mEnded = nullptr;
    if (mObjectManager != nullptr) mObjectManager->Clear();
    mSkipFrames = 0;
    mLoadState = 0;
    mSkipping = false;
    mWorldSaved = false;
    mForceNight = false;
    mRestoring = false;
    mPaused = false;
    mFollowAudio = true;
    mLevelLoaded = false;
    mPlaybackBegun = false;
    mStageTransform = MATRIX44{};
    mPlayerIndex = NO_PLAYER;
    mPreviousName.Set("");
    mCurrentName.Set("");
    mStartName.Set("");
    mSubstituteFrom.Set("");
    mSubstituteTo.Set("");
    mCameraStartValid = false;
    mCameraStartPosition = COORD3(0.0f, 0.0f, 0.0f);
    mNamedZombieCount = 0;
    mActiveEvents.mCount = 0;
    mActiveEvents.mPreviousCount = 0;
    mTime = 0.0f;
    mSpeed = 1.0f;
    mFrameRate = DEFAULT_FRAME_RATE;
    mClockOffset = 0.0f;
    mKeepHeldItem = false;
    mSavedAIState.Free();
    mSavedNPCCount = 0;
    mTimeOfDayOverride = false;
    for (cStringName& pending : mPendingSpawns) pending.Set("");
    mAudioSync.EndStream(false);
}

// The result says whether a cinematic is playing, not whether this one was started: an empty name
// only asks, and a request made during an exclusive cinematic returns true while the old one goes
// on. A running non-exclusive cinematic gives way to the new one.
bool cCinematicManager::StartCinematic(int32_t playerId, const char* name) {
    TraceServiceCall("cCinematicManager::StartCinematic");
    if (name == nullptr || name[0] == '\0') return mCurrent != nullptr;
    // Valid player numbers are 0 to 3. Anything else, for example -1 or 4, falls back to the local
    // user's player, or to 0 without a scene.
    if (playerId < 0 || playerId > 3) playerId = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    // While paused, a start request acts as a resume and the name given is ignored.
    if (mPaused) {
        SetPaused(false);
        return mCurrent != nullptr;
    }
    dbLog("Starting Cinematic: %s.txt\n", name);
    if (mCurrent != nullptr) {
        dbLog("Cinematic currently playing:  ...\\artwork\\cinematics\\%s.txt\n", mCurrentName.GetText());
        if (mCurrent->mExclusive) {
            dbLog("Keep playing existing cinematic %s. Ignore request to start cinematic %s\n",
                    mCurrentName.GetText(), name);
            return true;
        }
        dbLog("Stopping non-exclusive cinematic\n");
        StopCinematic();
    }
    // This test follows the stop above, so even with cinematics switched off a request ends a
    // running non-exclusive one.
    if (gConfig.skip_cinematics) return false;
    mFollowAudio = true;
    mSkipFrames = 0;
    mClockOffset = 0.0f;
    mFrameRate = DEFAULT_FRAME_RATE;
    mNamedZombieCount = 0;
    mForceNight = false;
    mUsesPlayerBank = false;
    mUsesZombieBank = false;
    // The per-start state is cleared before the load because PreloadTrack fills the pending names
    // and the bank flags for the new cinematic; clearing later would lose them.
    for (cStringName& pending : mPendingSpawns) pending.Set("");
    mStartName.Set(name);
    LoadCinematic(playerId, name);
    dbLog("%s", TILDE_LINE);
    // LoadCinematic returns nothing. A cinematic that was running has been stopped above, so a
    // null pointer here means that the load failed.
    if (mCurrent == nullptr) return false;
    if (mCurrent->mExclusive) {
        dbLog("Starting exclusive Cinematic:  ...\\artwork\\cinematics\\%s.txt\n", name);
        PostFrontEndMessage(feevents::HASH_FE_HIDE_HUD);
        // The loading screen's message (the cinematic's "LoadingScreenName") is the front end's.
        dbLog("%s", TILDE_LINE);
    } else {
        dbLog("Starting non-exclusive Cinematic:  ...\\artwork\\cinematics\\%s.txt\n", name);
        dbLog("%s", TILDE_LINE);
    }
    // The main views' per-view cinematic flag: their cascades stop following the camera.
    if (cGame* game = cGame::Instance())
        for (int32_t i = 0; i < 4; ++i)
            if (auto* view = dynamic_cast<cCSMRenderView*>(game->GetViewport(i))) view->SetCameraAligned(false);
    return true;
}

// ---- The wardrobe cinematics' clothes ----

namespace {

// The member is cast without a runtime check, so the identifier must go on naming a clothing
// manager.
cClothingManager* CinematicClothingOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? static_cast<cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
}

// NO_PLAYER is also the upper bound of the valid indices, so passing it gives null without asking
// the actor manager.
cGameActor* CinematicPlayerOf(cScene* scene, int32_t playerIndex) {
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr && playerIndex >= 0 && playerIndex < cCinematicManager::NO_PLAYER
               ? actors->GetPlayer(playerIndex)
               : nullptr;
}

}  // namespace

// The names are emptied first, so a part without clothing, or a missing player, leaves an empty
// entry that the restore skips. LoadCinematic calls this before the events' load steps, so the
// saved set is what the player wore before PreloadTrack could change it.
void SaveCinematicClothes(cScene* scene, int32_t playerIndex, cStringName (&saved)[CINE_CLOTHING_PARTS]) {
    for (cStringName& name : saved) name.Set("");
    cClothingManager* clothing = CinematicClothingOf(scene);
    cGameActor* player = CinematicPlayerOf(scene, playerIndex);
    if (clothing == nullptr || player == nullptr) return;
    const int32_t slot = clothing->GetPlayerSlotOfActor(player);
    for (int32_t part = 0; part < CINE_CLOTHING_PARTS; ++part)
        if (const cStringName* name = clothing->GetPartName(slot, part)) saved[part].Set(name->GetText());
}

// The two config values are set even when there is no clothing manager or player; only the reset
// of the parts needs both.
void DressForWardrobeCinematic(cScene* scene, int32_t playerIndex) {
    gConfig.override_player_patch_table = 1;
    gConfig.use_nth_uniform = 3;
    cClothingManager* clothing = CinematicClothingOf(scene);
    cGameActor* player = CinematicPlayerOf(scene, playerIndex);
    if (clothing != nullptr && player != nullptr) clothing->ResetToDefaults(clothing->GetPlayerSlotOfActor(player));
}

// Clothes go back as one broadcast for each saved part instead of a direct call on the clothing
// manager. Without a player or a broadcast manager nothing is sent.
void RestoreCinematicClothes(cScene* scene, int32_t playerIndex, const cStringName (&saved)[CINE_CLOTHING_PARTS]) {
    cGameActor* player = CinematicPlayerOf(scene, playerIndex);
    cAIManager* ai = AIOf(scene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (player == nullptr || broadcasts == nullptr) return;
    for (int32_t part = 0; part < CINE_CLOTHING_PARTS; ++part) {
        const char* name = saved[part].GetText();
        if (name[0] == '\0') continue;
        // The event carries the name without its part prefix.
        const char* prefix = cClothingManager::GetPartPrefix(part);
        const size_t length = std::strlen(prefix);
        // The prefix is cut only where the name really begins with it. Were the prefix "Hat_",
        // "Hat_Red" would be sent as "Red" and "Red" would be sent unchanged.
        if (std::strncmp(name, prefix, length) == 0) name += length;
        cPlayerPutOnClothingBroadcastEvent event;
        event.Set(player, part, -1, name, true);
        broadcasts->Broadcast(event, __FILE__, __LINE__);
    }
}

// Failure is reported by leaving mCurrent null, with the object manager cleared if the file held
// no such cinematic. On success the order matters: the cinematic becomes current, its archive is
// mounted, its events take their load step, the render state is saved, and only then can playback
// change anything.
void cCinematicManager::LoadCinematic(int32_t playerId, const char* name) {
    mRestoring = false;
    mStartName.Set(name);
    mPlayerIndex = playerId;
    // Draws under way are finished before the load starts, so the data they read is not replaced
    // beneath them; EndCinematic waits in the same way.
    if (cDrawRender* draw = cDrawRender::DrawInstance()) draw->WaitForAllDrawsFinished();
    if (!mObjectManager->Load(name)) {
        dbLog("[CINEMATIC] No cinematic file %s.txt\n", name);
        return;
    }
    mLoadState = 0;
    mSkipping = false;
    mWorldSaved = false;
    mForceNight = false;
    const uint32_t hash = HashName(name);
    mWardrobeCinematic = IsNamed(hash, WARDROBE_CINEMATICS);
    mGiftCinematic = IsNamed(hash, GIFT_CINEMATICS);
    mHidePropsDuringCinematic = !IsNamed(hash, PROPS_STAY_CINEMATICS);
    cCinematic* cinematic = mObjectManager->FindCinematicOf(name);
    if (cinematic == nullptr) {
        dbLog("[CINEMATIC] %s.txt holds no cinematic\n", name);
        mObjectManager->Clear();
        return;
    }
    // The archive code further down reads mExclusive through mCurrent to choose a bank, so the
    // pointer must be set before it runs.
    mCurrent = cinematic;
    mCurrent->ResetTime();
    // With both times at zero, the first step covers the span from zero to the new time, so events
    // placed at time 0 are caught.
    mCurrent->mPreviousTime = 0.0f;
    mTime = 0.0f;
    mCurrentName.Set(name);
    mCurrent->SetPlayedName(name);
    // The player index selects a row of mSavedClothes, so it is range-checked; EndCinematic
    // repeats the test before reading the row back.
    if (mWardrobeCinematic && mPlayerIndex >= 0 && mPlayerIndex < NO_PLAYER)
        SaveCinematicClothes(mScene, mPlayerIndex, mSavedClothes[mPlayerIndex]);
    mActiveEvents.mCount = 0;
    mActiveEvents.mPreviousCount = 0;
    mPlaybackBegun = false;
    // This is the base of the counter clock. A non-exclusive cinematic keeps it, while
    // BeginExclusivePlayback takes a new one so that the wait for loading is not counted as
    // playing time.
    mStartStamp = kernel::ReadPerformanceCounter();
    // The cinematic's own archive is mounted before its events prepare their tracks.
    LoadCinematicAnimations(name);
    if (mRig != nullptr) mRig->SetSkeleton(GetTrackSkeleton(CINE_BANK_PROP));
    // The load is whole at once: every event has its load step now.
    for (int32_t i = 0; i < mCurrent->GetEventCount(); ++i) mCurrent->GetEvent(i)->OnLevelLoaded();
    mLevelLoaded = true;
    // Saved before any event is prepared or updated, so the values kept are those the cinematic
    // found. This happens for both kinds, and EndCinematic restores them for both.
    SaveRenderState();
    // A non-exclusive cinematic shares the running world: nothing is saved or hidden, no loading
    // is waited for, and its events are prepared at once.
    if (!mCurrent->mExclusive) {
        SignalCinematicStart();
        PrepareEvents();
        mPlaybackBegun = true;
        return;
    }
    // The prop rig starts empty. For an exclusive cinematic the events are prepared later, in
    // BeginExclusivePlayback, so this does not remove tracks bound there.
    if (mRig != nullptr) mRig->Empty();
    SaveWorldState();
    SignalCinematicStart();
}

// For an exclusive cinematic this comes after SaveWorldState, so the AI snapshot holds the state
// from before the AI was told of the start.
void cCinematicManager::SignalCinematicStart() {
    if (cAIManager* ai = AIOf(mScene)) ai->OnCinematicStart(mCurrent);
    // The audio event has its counterpart in EndCinematic, sent under the same flag; sending one
    // without the other would leave the sound side in its cinematic state.
    if (mCurrent->mFlushAudio) cAudioManager::Instance().PostEventByName("CinematicStart");
    if (cGame* game = cGame::Instance())
        if (auto* environment = dynamic_cast<cEnvMapRenderView*>(game->GetViewport(4))) environment->ResetCapture();
}

void cCinematicManager::PrepareEvents() {
    if (mCurrent == nullptr) return;
    for (int32_t i = 0; i < mCurrent->GetEventCount(); ++i) mCurrent->GetEvent(i)->Prepare();
}

// Tested when the snapshot is taken and again before it is read back, so a snapshot is not applied
// once the game has moved on to another flow. Without a flow the index is -1 and no snapshot is
// taken.
bool cCinematicManager::InSnapshotFlow() const {
    const cFlow* flow = cFlow::Instance();
    const int32_t index = flow != nullptr ? flow->GetFlowIndex() : -1;
    return index == cFlow::FLOW_GAMEPLAY || index == cFlow::FLOW_GAME_SHOW;
}

bool cCinematicManager::IsLoadQueueIdle() const {
    // The character loader's two tables, under its lock; and the zone loader's streaming, which stands
    // for the level being whole.
    cCharacterSlotManager* characters = cAssetManager::GetCharacterSlotManager();
    // A missing slot manager or zone loader counts as idle; otherwise a game without them would
    // wait forever for loads that cannot happen.
    if (characters != nullptr && !characters->AreAllSlotsLoaded()) return false;
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
    return loader == nullptr || loader->IsIdle();
}

void tCineSavedRender::Save(const cLightingSettings& lighting, const tCineShadowSettings& shadow,
                            const tVignetteSettings& vignette) {
    mShadow = shadow;
    mVignette = vignette;
// The field list expands to one assignment per field. Restore uses the same list, so a field added
// there is both saved and put back, while a lighting field outside it is left alone by both.
#define CINE_SAVE_MEMBER(name) name = lighting.name;
    CINE_SAVED_LIGHTING_FIELDS(CINE_SAVE_MEMBER)
#undef CINE_SAVE_MEMBER
}

void tCineSavedRender::Restore(cLightingSettings& lighting, tCineShadowSettings& shadow,
                               tVignetteSettings& vignette) const {
    shadow = mShadow;
    vignette = mVignette;
#define CINE_RESTORE_MEMBER(name) lighting.name = name;
    CINE_SAVED_LIGHTING_FIELDS(CINE_RESTORE_MEMBER)
#undef CINE_RESTORE_MEMBER
}

// The hideable props are remembered by instance id, because a pointer could go stale during the
// cinematic. The moving props are not listed: ShowMovingProps deals with them as a group
// afterwards.
void cCinematicManager::HidePropsForCinematic() {
    mHiddenPropCount = 0;
    cAIManager* ai = AIOf(mScene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return;
    // A gift cinematic plays around what the player holds: the moving props stay.
    const int32_t moving = mGiftCinematic ? 0 : environment->HideMovingProps();
    if (mHidePropsDuringCinematic)
        mHiddenPropCount = environment->HideCinematicHideableProps(mHiddenPropIds, MAX_HIDDEN_PROPS);
    if (!gFinal && (moving > 0 || mHiddenPropCount > 0))
        dbLog("[CINEMATIC] Props hidden: %d moving, %d for cinematics\n", moving, mHiddenPropCount);
}

void cCinematicManager::ShowPropsAfterCinematic() {
    cAIManager* ai = AIOf(mScene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) {
        mHiddenPropCount = 0;
        return;
    }
    // The scene needs no test of its own here, since an environment manager can only have been
    // reached through a scene that exists.
    cGameActor* local = mScene->GetPlayer(mScene->GetLocalUserPlayer());
    const cDynamicProp* held = local != nullptr ? local->GetStatusInfo().GetHeldObject() : nullptr;
    const int32_t moving = environment->ShowMovingProps(held);
    int32_t shown = 0;
    for (int32_t i = 0; i < mHiddenPropCount; ++i) {
        // A prop that went during the cinematic is found no more.
        cDynamicProp* prop = environment->GetDynamicPropByInstanceId(mHiddenPropIds[i]);
        // A prop that something else has already shown is skipped, so it is neither set again nor
        // counted.
        if (prop == nullptr || prop->IsHidden() == 0) continue;
        prop->SetHidden(false, mScene, 1);
        ++shown;
    }
    mHiddenPropCount = 0;
    if (!gFinal && (moving > 0 || shown > 0))
        dbLog("[CINEMATIC] Props shown: %d moving, %d for cinematics\n", moving, shown);
}

// Called after the AI snapshot is taken and the NPCs are saved; it covers the four player slots,
// and empty ones are skipped.
void cCinematicManager::ReleasePlayerGrapples() {
    if (mScene == nullptr) return;
    for (int32_t p = 0; p < 4; ++p) {
        cGameActor* player = mScene->GetPlayer(p);
        if (player == nullptr) continue;
        cZombieGrapple& grapple = player->GetStatusInfo().mGrapple;
        if (grapple.GetGrapplingZombie() != nullptr) grapple.ReleaseGrapple();
    }
}

// The AI snapshot comes first among the steps that touch the world, so it records the state before
// props are hidden, NPCs destroyed and grapples released. Moving it down would save the changed
// world.
void cCinematicManager::SaveWorldState() {
    // Without a lighting manager the gameplay mode and hour 0 are recorded, so the later code has
    // defined values to read.
    mSavedClock.mMode = mLighting != nullptr ? mLighting->mMode : cLightingManager::MODE_GAMEPLAY;
    mSavedClock.mHour = mLighting != nullptr ? mLighting->GetHour() : 0.0f;
    mSavedFlags.mLightingSwitch = gLightContextVolumesOn;
    mSavedFlags.mBudgetChecks = cMemoryNanny::IsEnabled();
    mSavedRender.Save(gCurrentLightingSettings, sShadowSettings, gVignetteSettings);
    cAIManager* ai = AIOf(mScene);
    mAISnapshotTaken = false;
    if (ai != nullptr && InSnapshotFlow()) mAISnapshotTaken = mSavedAIState.Take(SerialiseAI, ai);
    HidePropsForCinematic();
    SaveNPCs();
    ReleasePlayerGrapples();
    // The load state has three values: 1 waits for the load queue to be idle, 2 waits for the
    // resume sync point, and 0 waits for neither. It is used on the way in by IsReadyToPlay and on
    // the way out by IsRestoreReady.
    mLoadState = 1;
    const cFlow* flow = cFlow::Instance();
    mControllerState = flow != nullptr && flow->GetFlowIndex() == cFlow::FLOW_FE ? 4 : 16;
    cController::SetState(static_cast<uint32_t>(mControllerState));
    if (!gFinal)
        dbLog("[CINEMATIC] World saved for %s: hour %.2f, %u snapshot bytes, %d NPCs\n", mStartName.GetText(),
              static_cast<double>(mSavedClock.mHour), mSavedAIState.GetSize(), mSavedNPCCount);
}

// Each NPC is described in a record by name, and all of them are then destroyed with one
// broadcast. ResumeWorld asks for them again by that name, and RestoreNPCs completes them from the
// same records.
void cCinematicManager::SaveNPCs() {
    mSavedNPCCount = 0;
    cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    cAIManager* ai = AIOf(mScene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    cPokerGameManager* poker = ai != nullptr ? ai->GetPokerGameManager() : nullptr;
    cDestroyNPCBroadcastEvent destroy;
    destroy.mAction = 0;
    // The first ten living NPCs in slot order; any others stay as they are.
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS && mSavedNPCCount < MAX_SAVED_NPCS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        const cNPCItem* character = npc != nullptr ? npc->GetCharacterDefinition() : nullptr;
        // An empty slot also ends here, because a null NPC gives a null character; the health test
        // is not reached for it. NPCs without health are neither saved nor destroyed.
        if (character == nullptr || npc->GetStatusInfo().GetHealth() <= 0.0f) continue;
        const char* name = character->GetName();
        if (name == nullptr || name[0] == '\0') continue;
        tCineSavedNPC& saved = mSavedNPCs[mSavedNPCCount++];
        // The table is reused by each exclusive cinematic, so the record is cleared before it is
        // filled.
        saved = tCineSavedNPC{};
        saved.mName.Set(name);
        saved.mHeading = npc->GetHeading();
        saved.mPosition = npc->GetPosition();
        saved.mHealth = npc->GetStatusInfo().GetHealth();
        saved.mInParty = party != nullptr && party->IsMember(npc);
        // Where the NPC sits at the poker table, as a seat's actor or as its second actor.
        saved.mPokerSeat = -1;
        // A seat of -1 means not at the table. The two roles are recorded separately, since the
        // loop below allows one NPC to be found in both.
        saved.mPokerSecondSeat = -1;
        if (poker != nullptr) {
            for (int32_t seat = 0; seat < cPokerGameManager::NUM_SEATS; ++seat) {
                if (poker->GetTableGame().GetSeatActor(seat) == npc) saved.mPokerSeat = seat;
                if (poker->GetTableGame().GetSeatOpponent(seat) == npc) saved.mPokerSecondSeat = seat;
            }
        }
        destroy.AddNPC(npc);
    }
    // The broadcast waits until the walk is over, so no NPC slot changes while the slots are still
    // being read.
    if (destroy.mNumNPCs > 0 && broadcasts != nullptr) broadcasts->Broadcast(destroy, __FILE__, __LINE__);
}

// Returns true when nobody is waited for any longer. The loop does not stop at the first missing
// NPC, so each pending entry is checked, and if necessary dropped, on every call.
bool cCinematicManager::TestPendingSpawns() {
    cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    const int64_t now = kernel::ReadPerformanceCounter();
    bool left = false;
    for (int32_t i = 0; i < MAX_PENDING_SPAWNS; ++i) {
        cStringName& pending = mPendingSpawns[i];
        if (pending.GetText()[0] == '\0') continue;
        // Without actors nothing can arrive: there is nothing to wait for.
        if (actors == nullptr || actors->FindNPCByName(pending.GetText(), false) != nullptr) {
            pending.Set("");
            continue;
        }
        if (mPendingSince[i] == 0) mPendingSince[i] = now;
        // The time limit keeps a character that does not arrive from holding up the start or the
        // restore forever.
        if (CounterSeconds(mPendingSince[i]) >= PENDING_SPAWN_SECONDS) {
            dbLog("[CINEMATIC] %s has not spawned after %.0f seconds; it is no longer waited for\n",
                  pending.GetText(), PENDING_SPAWN_SECONDS);
            pending.Set("");
            continue;
        }
        left = true;
    }
    return !left;
}

// Meant to be polled, and more than a query: when the queue is idle it moves the load state from 1
// to 0, and it clears the pending names that have arrived. A non-exclusive cinematic is ready as
// soon as it is current.
bool cCinematicManager::IsReadyToPlay() {
    if (mCurrent == nullptr) return false;
    if (!mCurrent->mExclusive) return true;
    if (mLoadState == 1 && IsLoadQueueIdle()) {
        // State 2 waits for the level of the cinematic's player on every machine; offline that callback
        // comes at once and takes the state straight back to 0.
        mLoadState = 0;
        if (!mLevelLoaded) {
            for (int32_t i = 0; i < mCurrent->GetEventCount(); ++i) mCurrent->GetEvent(i)->OnLevelLoaded();
            mLevelLoaded = true;
        }
    }
    if (!mLevelLoaded || mLoadState != 0) return false;
    return TestPendingSpawns();
}

// Starts the clock of an exclusive cinematic once its world is in place. Until mPlaybackBegun is
// set here, Update, Advance and the cinematic camera do nothing for it.
void cCinematicManager::BeginExclusivePlayback() {
    if (mCurrent == nullptr) return;
    dbLog("[CINEMATIC] %s begins playing\n", mCurrentName.GetText());
    // The result is not used: playback begins whatever it is, and the load state is set to 0 just
    // below.
    IsReadyToPlay();
    mTime = 0.0f;
    mCurrent->ResetTime();
    mCurrent->mPreviousTime = 0.0f;
    mLoadState = 0;
    // Taking the stamp again makes this moment time 0. With the one from the load, ten seconds of
    // streaming would start the cinematic ten seconds in.
    mStartStamp = kernel::ReadPerformanceCounter();
    PrepareEvents();
    mPlaybackBegun = true;
    // Viewport 14 takes the main view layout in its 16:9 letterbox form.
    if (cGame* game = cGame::Instance())
        if (cRenderView* view = game->GetViewport(14)) view->SetViewportLayout(GetMainViewLayoutName(true));
}

// Each call advances the restore by at most one stage and returns false until the last is done. An
// idle queue sends the sync point, ResumeWorld sets the state back to 0, and after that the call
// waits only for the respawned NPCs.
bool cCinematicManager::IsRestoreReady() {
    if (mLoadState == 1) {
        if (!IsLoadQueueIdle()) return false;
        // Without a saved world there is nothing to resume, so the sync point is passed over and
        // the next call looks only at the pending spawns.
        if (!mWorldSaved) {
            mLoadState = 0;
            return false;
        }
        // The state must become 2 before the point is sent. The point can complete during the
        // sending, and ResumeWorld then sets 0; setting 2 afterwards would overwrite that and the
        // wait would not end.
        mLoadState = 2;
        cAIManager* ai = AIOf(mScene);
        cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
        // Registered with each point: the manager that sends it is the one it resumes.
        cSyncPointBroadcastEvent::RegisterCallback(RESUME_SYNC_POINT_TOKEN, ResumeWorldCallback, this);
        cSyncPointBroadcastEvent point(0, RESUME_SYNC_POINT_TOKEN);
        if (broadcasts != nullptr)
            broadcasts->Broadcast(point, __FILE__, __LINE__);
        else
            // Without a scene to carry it, the point completes as it is sent.
            point.Complete();
        return false;
    }
    // Only ResumeWorld leads out of this state, so until it has run the answer stays false.
    if (mLoadState == 2) return false;
    return TestPendingSpawns();
}

// Puts back the parts of the world that do not depend on the NPCs being there and asks for the
// NPCs to be spawned. RestoreWorld does the rest after they have arrived.
void cCinematicManager::ResumeWorld(int32_t result) {
    if (result != 0) return;
    mLoadState = 0;
    if (!mWorldSaved) return;
    // Cleared before the work begins, so a second completion of the sync point finds no saved
    // world and leaves.
    mWorldSaved = false;
    mTimeOfDayOverride = false;
    if (mLighting != nullptr) mLighting->mMode = mSavedClock.mMode;
    gLightContextVolumesOn = mSavedFlags.mLightingSwitch;
    // The lighting events leave their last values; the save at the start puts them back.
    mSavedRender.Restore(gCurrentLightingSettings, sShadowSettings, gVignetteSettings);
    ShowPropsAfterCinematic();
    // The loader is held here and let go in RestoreWorld under the same two conditions. The count
    // and mKeepNPCs must therefore not change in between, or the hold and release would no longer
    // match.
    if (!mKeepNPCs && mSavedNPCCount > 0) {
        if (cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance()) loader->HoldAsyncLoadManager();
        cAIManager* ai = AIOf(mScene);
        cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
        for (int32_t k = 0; k < mSavedNPCCount; ++k) {
            const tCineSavedNPC& saved = mSavedNPCs[k];
            if (broadcasts != nullptr) {
                // The spawn is only a request and the NPC appears later, which is why its name
                // goes into the pending list that IsRestoreReady tests.
                cSpawnNPCBroadcastEvent spawn(saved.mName.GetText(), saved.mPosition, saved.mHeading, 14);
                broadcasts->Broadcast(spawn, __FILE__, __LINE__);
            }
            // Saved NPC number k uses pending slot k, so the pending table has to be at least as
            // long as the saved one.
            mPendingSpawns[k].Set(saved.mName.GetText());
            mPendingSince[k] = kernel::ReadPerformanceCounter();
        }
    }
    mKeepHeldItem = false;
    const cFlow* flow = cFlow::Instance();
    mControllerState = flow != nullptr && flow->GetFlowIndex() == cFlow::FLOW_FE_TO_GAME_SHOW ? 4 : 1;
    cController::SetState(static_cast<uint32_t>(mControllerState));
    if (!gFinal) dbLog("[CINEMATIC] The world resumes: hour %.2f\n", static_cast<double>(mSavedClock.mHour));
}

// Runs when the NPCs have respawned. One that did not come back in time is not found and is
// skipped, and the others are still restored.
void cCinematicManager::RestoreNPCs() {
    cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    cAIManager* ai = AIOf(mScene);
    cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    cPokerGameManager* poker = ai != nullptr ? ai->GetPokerGameManager() : nullptr;
    for (int32_t k = 0; k < mSavedNPCCount && actors != nullptr; ++k) {
        const tCineSavedNPC& saved = mSavedNPCs[k];
        cNPCActor* npc = actors->FindNPCByName(saved.mName.GetText(), false);
        if (npc == nullptr) continue;
        // The spawn request carried a position and heading but no health, and the NPC may have
        // moved since it arrived, so all three are set from the record.
        npc->GetStatusInfo().SetHealth(saved.mHealth);
        npc->SetPosition(saved.mPosition);
        npc->SetHeading(saved.mHeading);
        if (saved.mInParty && party != nullptr) party->Join(npc);
        // The respawned NPC takes its old place at the poker table.
        if (poker != nullptr && saved.mPokerSeat >= 0) poker->GetTableGame().SetSeatActor(saved.mPokerSeat, npc);
        if (poker != nullptr && saved.mPokerSecondSeat >= 0)
            poker->GetTableGame().SetSeatOpponent(saved.mPokerSecondSeat, npc);
    }
}

// Must run after the respawned NPCs have arrived and before NotifyCinematicEnd, which clears
// mEnded; without an ended cinematic it returns early.
void cCinematicManager::RestoreWorld() {
    IsRestoreReady();
    if (mEnded == nullptr) return;
    if (!gFinal) dbLog("[CINEMATIC] The world is given back after %s\n", mEnded->GetPlayedName());
    mRestoring = true;
    // The snapshot is read back only if one was taken, is still held, and the flow is still one
    // that uses snapshots. It is freed below in each case, so it cannot be applied after a later
    // cinematic.
    if (mAISnapshotTaken && mSavedAIState.IsHeld() && InSnapshotFlow())
        if (cAIManager* ai = AIOf(mScene)) mSavedAIState.Restore(SerialiseAI, ai);
    mSavedAIState.Free();
    mAISnapshotTaken = false;
    // Health, party and poker seats are set after the snapshot is applied, so reading it cannot
    // overwrite them.
    if (!mKeepNPCs) RestoreNPCs();
    if (mSavedNPCCount > 0 && !mKeepNPCs)
        if (cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance()) loader->UnholdAsyncLoadManager();
    mSavedNPCCount = 0;
}

void cCinematicManager::NotifyCinematicEnd() {
    if (mEnded != nullptr) {
        mRestoring = false;
        // mTime still holds the moment the cinematic stopped, since EndCinematic leaves it alone.
        // Stopped at 30 of 120 seconds, the fraction is 0.25; a zero duration leaves the value
        // from EndCinematic and avoids a division by zero.
        if (mEnded->mDuration > 0.0f) mPlayedFraction = mTime / mEnded->mDuration;
        dbLog("[CINEMATIC] The end of %s is announced\n", mEnded->GetPlayedName());
        if (cAIManager* ai = AIOf(mScene)) ai->OnCinematicEnd(mEnded);
        // The items the mission manager kept for the players during the cinematic are the missions'.
    }
    // From here no ended cinematic is pending, so another call announces nothing and RestoreWorld
    // does no further work.
    mEnded = nullptr;
    mRestoring = false;
    mLoadState = 0;
}

void cCinematicManager::StopCinematic() {
    TraceServiceCall("cCinematicManager::StopCinematic");
    // The pause is lifted while the cinematic is still current, so audio and tracks resume
    // normally before they are released. If mPaused stayed set, the next StartCinematic would be
    // taken as a resume and its name ignored.
    if (mPaused) SetPaused(false);
    if (mCurrent != nullptr) EndCinematic();
}

// Ends a skippable non-exclusive cinematic at once; an exclusive one is refused here and goes
// through RequestSkip. Both times are moved to SKIP_TIME, but mTime is not, so the reported
// fraction is what was really played.
void cCinematicManager::SkipCinematic() {
    if (mCurrent == nullptr || mCurrent->mExclusive || !mCurrent->mSkippable) return;
    mSkipping = true;
    mCurrent->mCurrentTime = SKIP_TIME;
    mCurrent->mPreviousTime = SKIP_TIME;
    // The list is collected without being driven, so events not yet reached are not started by the
    // skip. EndCinematic then ends the events that were active at the last driven frame.
    CollectEvents(false);
    EndCinematic();
}

void cCinematicManager::RequestSkip() {
    // The time manager's skip gate holds a request until its screen is up; the missions' time manager
    // keeps it open.
    if (mCurrent == nullptr || (!mCurrent->mSkippable && !mCurrent->mExclusive)) return;
    // Sets the flag and broadcasts a stop; this method does not end the cinematic itself.
    // EndCinematic later passes the flag to the audio stream and then clears it. An exclusive
    // cinematic is accepted even if not skippable, so Update checks that before calling.
    mSkipping = true;
    cAIManager* ai = AIOf(mScene);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
        cStopCinematicBroadcastEvent stop;
        broadcasts->Broadcast(stop, __FILE__, __LINE__);
    }
}

void cCinematicManager::OnLevelUnload(bool shutdown) {
    // The flag must be up while the cinematic ends, because UnloadCinematicAnimations reads it to
    // decide whether the budget checks come back on.
    mShuttingDown = shutdown;
    if (shutdown)
        StopCinematic();
    else if (mCurrent != nullptr && !mCurrent->mExclusive)
        SkipCinematic();
    // A cinematic still current would be left holding freed objects: it ends before the family goes.
    if (mCurrent != nullptr) StopCinematic();
    mObjectManager->Clear();
    mShuttingDown = false;
}

// Names are compared by hash, against the name the cinematic was started with.
bool cCinematicManager::IsCinematicPlaying(const char* name) const {
    return mCurrent != nullptr && name != nullptr && HashName(name) == HashName(mCurrentName.GetText());
}

void cCinematicManager::SetTime(float seconds) {
    // A NaN or infinite time is refused, since it would otherwise spread into the events, the
    // tracks and the tick arithmetic below.
    if (mCurrent == nullptr || !std::isfinite(seconds)) return;
    mTime = seconds;
    mCurrent->mCurrentTime = seconds;
    // Making both times equal shrinks the step to a point, so events lying between the old and the
    // new time are not fired. After SetTime(5), only an event whose window contains 5 counts as
    // active.
    mCurrent->mPreviousTime = seconds;
    // Kept in step so that a time set during a pause is the time from which SetPaused resumes.
    mPausedTime = seconds;
    // The counter clock (elapsed since the stamp, plus the offset) reads the time from now on.
    mStartStamp =
        kernel::ReadPerformanceCounter() - static_cast<int64_t>(static_cast<double>(seconds - mClockOffset) *
                                                                static_cast<double>(kernel::GetPerformanceFrequency()));
    SetTrackTimes(seconds);
}

void cCinematicManager::SetPaused(bool paused) {
    if (paused) {
        mPausedTime = mCurrent != nullptr ? mCurrent->mCurrentTime : 0.0f;
        mAudioSync.Pause();
        PauseTracks(true);
    } else {
        // Resuming when not paused does nothing. Otherwise a stale mPausedTime would be set as the
        // current time.
        if (!mPaused) return;
        mAudioSync.Resume();
        // The tracks are released from the pause before the time is set, because SetTrackTimes
        // passes over a paused camera or stage.
        PauseTracks(false);
        // The performance counter ran on during the pause. Setting the time again moves the stamp
        // forward, so a 20 second pause does not become a 20 second jump.
        SetTime(mPausedTime);
    }
    mPaused = paused;
}

// Covers everything that holds a track: the bindings with their actors, the camera, the stage and
// the rig. Leaving one out would let it move while the rest stand still.
void cCinematicManager::PauseTracks(bool paused) {
    for (int32_t i = 0; i < mBindingCount; ++i) {
        mBindings[i].mTrack.mPaused = paused;
        // A held stored pose is not advanced by its actor either.
        if (cGameActor* actor = mBindings[i].mActor.Get()) actor->mStoredPoseHeld = paused;
    }
    mCamera.mPaused = paused;
    mStage.mPaused = paused;
    if (mRig != nullptr) mRig->SetPaused(paused);
}

double cCinematicManager::CounterSeconds(int64_t from) const {
    const int64_t frequency = kernel::GetPerformanceFrequency();
    // The ticks are subtracted as integers and converted afterwards, so a large counter value
    // costs no precision. For example, 25000 ticks at 10000 per second give 2.5 seconds.
    return frequency > 0 ? static_cast<double>(kernel::ReadPerformanceCounter() - from) / static_cast<double>(frequency)
                         : 0.0;
}

// Works out mTime for this frame; false tells Update to do nothing more in it. The time is either
// summed from the frame steps or read from the performance counter, depending on the kind of
// cinematic, the speed and the audio stream.
bool cCinematicManager::StepClock(float dt) {
    // A speed from 0.99 to 1.01 counts as normal, so a rounding error in it does not take the
    // cinematic off the counter clock.
    const bool speedSet = mSpeed < 0.99f || mSpeed > 1.01f;
    const bool stepValid = std::isfinite(dt) && dt > 0.0f;
    // A correction that succeeded re-bases the stamp so that the counter clock reads its result at the
    // moment the stream's time was sampled.
    auto follow = [this]() {
        if (!mFollowAudio || !mAudioSync.IsAudioStreamActive()) return;
        const float corrected = mAudioSync.Correct(tCineAudioSyncParams::ForTime(mTime));
        // A negative result means that there is no correction, and the time already worked out
        // stands.
        if (corrected < 0.0f) return;
        // Suppose the corrected time is 12 and the offset 2: the stamp is put 10 seconds of ticks
        // before the sample, so elapsed time plus offset reads 12 at that sample.
        mStartStamp = mAudioSync.GetTracker().GetSampleCounter() -
                      static_cast<int64_t>(static_cast<double>(corrected - mClockOffset) *
                                           static_cast<double>(kernel::GetPerformanceFrequency()));
        mTime = corrected;
    };
    if (!mCurrent->mExclusive) {
        // A non-exclusive cinematic sums the frame steps: at speed 2, a step of 0.03 adds 0.06
        // seconds. A negative, zero or invalid step adds nothing.
        if (stepValid) mTime += (speedSet ? mSpeed : 1.0f) * dt;
        // While its audio stream is active, the counter replaces the sum made above, so the speed
        // has no effect on this path.
        if (mFollowAudio && mAudioSync.IsAudioStreamActive()) {
            mTime = static_cast<float>(CounterSeconds(mStartStamp)) + mClockOffset;
            follow();
        }
        return true;
    }
    if (mSkipFrames > 0) {
        // N animation frames at the last bound animation's rate, once; the stream is not followed again.
        const float rate = mFrameRate > 0.0f ? mFrameRate : DEFAULT_FRAME_RATE;
        // The frames become seconds at the current rate: 45 frames at 30 per second move the clock
        // on by 1.5. The shift shows on the next frame, because this one ends here. Following the
        // stream is switched off, or its correction would pull the time back.
        mClockOffset += static_cast<float>(mSkipFrames) / rate;
        mSkipFrames = 0;
        mFollowAudio = false;
        return false;
    }
    // At a changed speed the counter and the audio stream are both left out, since each of them
    // runs at normal speed.
    if (speedSet) {
        if (stepValid) mTime += mSpeed * dt;
        return true;
    }
    // The time is measured from the stamp and not summed, so long or dropped frames do not build
    // up an error.
    mTime = static_cast<float>(CounterSeconds(mStartStamp)) + mClockOffset;
    // The corrected time is what gets rounded below. At 30 frames per second, 1.01 seconds is 30.3
    // frames and becomes frame 31, or about 1.033 seconds. The small amount subtracted keeps a
    // time already on a frame from being pushed to the next one by float error.
    follow();
    // Once the camera shows the cinematic, the time lies on a whole animation frame (the next one up).
    if (mCamera.mApplied && mFrameRate > 0.0f) mTime = std::ceil(mFrameRate * mTime - 1e-4f) / mFrameRate;
    return true;
}

void cCinematicManager::StartAudioStream(cAudioMessage& request, uint32_t flags) {
    if (mCurrent == nullptr) return;
    mAudioSync.StartAudioStream(request, flags, mCurrent->mExclusive);
}

void tCineActiveEventList::Collect(cCineEvent* const* events, int32_t count, float previous, float current) {
    mCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const cCineEvent* event = events[i];
        // An event is active when the step from previous to current touches its window, ends
        // included. An instant event at 2.0 is therefore caught by a step from 1.98 to 2.02, even
        // though no frame falls exactly on it.
        if (!(previous <= event->mTime + event->mDuration && current >= event->mTime)) continue;
        // When the list is full, the remaining events are left out for this frame; those earlier
        // in the cinematic's order win.
        if (mCount == MAX_ACTIVE_EVENTS) break;
        // An instant event has no length to divide by, so it is given as complete.
        float fraction = 1.0f;
        if (event->mDuration > 0.0f) {
            // The fraction is measured from the start of the step, not its end. An event at 2
            // lasting 4 seconds gets 0.75 when the previous time is 5; with a previous time of 1.9
            // the result is negative and is raised to 0.
            fraction = (previous - event->mTime) / event->mDuration;
            fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
        }
        mEvents[mCount] = i;
        mFractions[mCount] = fraction;
        ++mCount;
    }
}

// Compares this frame's list with the last one and makes three passes: starts, updates, ends. With
// 1, 3 and 4 active before and 3 and 5 now, event 5 is started, 3 and 5 are updated, and 1 and 4
// are ended. The walk relies on both lists being in ascending order, as Collect fills them.
void tCineActiveEventList::Drive(cCineEvent* const* events) {
    // Both lists hold indices in the events' order, so one walk finds the new and the ended.
    int32_t before = 0;
    for (int32_t i = 0; i < mCount; ++i) {
        while (before < mPreviousCount && mPreviousEvents[before] < mEvents[i]) ++before;
        if (before >= mPreviousCount || mPreviousEvents[before] != mEvents[i]) {
            if (mLogEvents) dbLog("[CINEMATIC] Event %s starts at %.2f\n", events[mEvents[i]]->GetName(), mLogTime);
            events[mEvents[i]]->OnStart();
        }
    }
    // Updates follow the starts, so a new event is updated in the same frame in which it starts.
    for (int32_t i = 0; i < mCount; ++i) events[mEvents[i]]->Update(mFractions[i]);
    int32_t now = 0;
    for (int32_t i = 0; i < mPreviousCount; ++i) {
        while (now < mCount && mEvents[now] < mPreviousEvents[i]) ++now;
        if (now >= mCount || mEvents[now] != mPreviousEvents[i]) {
            if (mLogEvents)
                dbLog("[CINEMATIC] Event %s ends at %.2f\n", events[mPreviousEvents[i]]->GetName(), mLogTime);
            events[mPreviousEvents[i]]->OnEnd();
        }
    }
    // This list becomes the one the next frame is compared with, and the one EndAll uses to know
    // which events are still open.
    std::memcpy(mPreviousEvents, mEvents, sizeof(int32_t) * static_cast<size_t>(mCount));
    mPreviousCount = mCount;
}

// Works from the previous list, not the current one: after a skip the current list can hold events
// that were collected but not started, and those must not get an end call.
void tCineActiveEventList::EndAll(cCineEvent* const* events) {
    mCount = 0;
    for (int32_t i = 0; i < mPreviousCount; ++i) events[mPreviousEvents[i]]->OnEnd();
    mPreviousCount = 0;
}

// Without driving, only the current list is filled; no event is called and the previous list stays
// as it was, which SkipCinematic depends on.
void cCinematicManager::CollectEvents(bool drive) {
    mActiveEvents.Collect(mCurrent->GetEvents(), mCurrent->GetEventCount(), mCurrent->mPreviousTime,
                          mCurrent->mCurrentTime);
    if (!drive) return;
    mActiveEvents.mLogEvents = !gFinal && gConfig.show_cinematic_info;
    mActiveEvents.mLogTime = mCurrent->mCurrentTime;
    mActiveEvents.Drive(mCurrent->GetEvents());
}

bool cCinematicManager::IsSkipPressed() {
    const int32_t slot = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    const bool held = cController::GetDigital(COMMAND_FRONTEND_START_BUTTON, slot) ||
                      cController::GetDigital(COMMAND_SKIP_CINEMATIC, slot);
    // Only the change from released to held counts, so keeping the button down gives one press.
    // The stored state is only as fresh as the last call, so the method has to be called each
    // frame while a press matters.
    const bool pressed = held && !mSkipHeld;
    mSkipHeld = held;
    return pressed;
}

// The text is a percentage of the cinematic played, such as "25.00" from EndCinematic or "100"
// from Update. Without a local player, the position reported is the origin.
void cCinematicManager::ReportPlayed(const char* text) {
    cAIManager* ai = AIOf(mScene);
    cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr;
    if (telemetry == nullptr) return;
    COORD3 position(0.0f, 0.0f, 0.0f);
    if (mScene != nullptr)
        if (const cPlayerActor* player = mScene->GetPlayer(mScene->GetLocalUserPlayer()))
            position = player->GetPosition();
    telemetry->ReportPosition("NISOVER", position, text, mStartName.GetText(), "");
}

// The "show_cinematic_info" lines: name, kind, preferred level and the running time.
static void DrawCinematicInfo(const char* name, const cCinematic* cinematic, float seconds) {
    if (gFinal || !gConfig.show_cinematic_info || cinematic == nullptr || name[0] == '\0') return;
    cDebugRender* render = GetDebugRender();
    if (render == nullptr) return;
    char time[48];
    std::snprintf(time, sizeof(time), "Running Tick Time: %2.2f", seconds);
    const char* lines[4] = {name, cinematic->mExclusive ? "Exclusive Cinematic" : "Non-Exclusive Cinematic",
                            cinematic->mPreferedLevel.GetText(), time};
    // The four lines are drawn at heights 0.12, 0.14, 0.16 and 0.18.
    for (int32_t i = 0; i < 4; ++i)
        render->DrawText(0.05f, 0.12f + 0.02f * static_cast<float>(i), 1.0f, 1.0f, 1.0f, 1.0f, lines[i], 0.0f, false,
                         1.0f);
}

void cCinematicManager::Update(float dt) {
    TraceServiceCall("cCinematicManager::Update");
    // Drawn before the pause test, so the information stays on screen while the cinematic is
    // paused.
    DrawCinematicInfo(mCurrentName.GetText(), mCurrent, mTime);
    if (mCurrent == nullptr || mPaused) return;
    // An exclusive cinematic's time waits for the world to stream in (START CINEMATIC's last step).
    if (!mPlaybackBegun) return;
    if (!StepClock(dt)) return;
    // The cinematic's own times must move before the events are collected, because CollectEvents
    // reads the step from them and not from mTime.
    mCurrent->AdvanceTime(mTime);
    SetTrackTimes(mTime);
    CollectEvents(!(mSkipping && !mCurrent->mExclusive));
    // An event driven just now may have stopped the cinematic, so the pointer is tested again
    // before it is used.
    if (mCurrent == nullptr) return;
    // Events can move the stage during the step above, so the transform is handed to the tracks
    // afterwards and the move shows in the same frame.
    ApplyStageTransform();
    // The rig's props follow its rows once a frame, after the stage has moved.
    if (mRig != nullptr) mRig->Update();
    PoseZombieTracks(dt);
    if (mCurrent->mCurrentTime < mCurrent->mDuration) {
        if (!mCurrent->mExclusive) return;
        // With this config value set, an exclusive cinematic does not return here but falls
        // through to the end handling below, as if its duration had been reached.
        if (!gConfig.skip_easyvardo_cinematics) {
            const cFlow* flow = cFlow::Instance();
            const int32_t index = flow != nullptr ? flow->GetFlowIndex() : -1;
            const bool skippable = mCurrent->mSkippable || gConfig.allow_cinematics_skip;
            // The button is read first on purpose: the test stops at the first false condition,
            // and with another order the held state would not be refreshed while skipping is not
            // allowed.
            if (IsSkipPressed() && skippable && (index == cFlow::FLOW_GAMEPLAY || index == cFlow::FLOW_GAME_SHOW)) {
                StopFrontEndMovies();
                RequestSkip();
            }
            return;
        }
    }
    if (mCurrent->mLoop) {
        // SetTime also moves the clock's stamp; if only mTime were set to 0, the next reading of
        // the counter would bring the old time back.
        SetTime(0.0f);
        return;
    }
    // An exclusive cinematic is not ended here. Its shutdown is queued as a game state command, so
    // that the world can be restored in stages; a non-exclusive one has nothing to restore and
    // ends directly below.
    if (mCurrent->mExclusive) {
        StopFrontEndMovies();
        PostFrontEndMessage(feevents::HASH_CINE_FINISH);
        // SHUTDOWN CINEMATIC is queued once; until it runs the cinematic stays current.
        if (cGame* game = cGame::Instance()) game->QueueGameStateCommand(GS_SHUTDOWN_CINEMATIC, mScene);
        ReportPlayed("100");
        return;
    }
    EndCinematic();
}

void cCinematicManager::Advance(float seconds) {
    TraceServiceCall("cCinematicManager::Advance");
    // Adds to the time without driving events or tracks; those follow at the next Update. Zero,
    // negative and invalid amounts are ignored.
    if (mCurrent != nullptr && !mPaused && mPlaybackBegun && std::isfinite(seconds) && seconds > 0.0f) mTime += seconds;
}

// Needs a current cinematic; the callers test for one. It tears playback down in dependency order:
// events, audio, bindings, archive, then the objects. For an exclusive cinematic it also leaves
// the states from which IsRestoreReady continues.
void cCinematicManager::EndCinematic() {
    mPlayedFraction = 1.0f;
    // The cinematic's objects are cleared further down, yet its values are needed after that for
    // the end notices, so a copy is kept and mEnded points to the copy.
    mLastCinematic.CopyValuesFrom(*mCurrent);
    const float duration = mCurrent->mDuration;
    // Ending within a second of the duration counts as played to the end: 119.5 of 120 seconds
    // stays at 1.0 and sends no report here. Ending at 30 of 120 gives 0.25 and reports "25.00".
    if (std::fabs(mTime - duration) > 1.0f && duration > 0.0f) {
        mPlayedFraction = mTime / duration;
        char text[32];
        std::snprintf(text, sizeof(text), "%4.2f", mPlayedFraction * 100.0f);
        ReportPlayed(text);
    }
    mEnded = &mLastCinematic;
    const bool exclusive = mCurrent->mExclusive;
    dbLog("[CINEMATIC] %s ends at %.2f of %.2f\n", mCurrentName.GetText(), mTime, duration);
    cCinematic* ended = mCurrent;
    // Cleared before the events' end calls, so that an event which stops the cinematic in its own
    // end finds none current and this method is not entered a second time.
    mCurrent = nullptr;
    mActiveEvents.EndAll(ended->GetEvents());
    mAudioSync.EndStream(mSkipping);
    // The bindings go before the archive is unloaded, because their tracks play animations that
    // can lie in it.
    ReleaseBindings();
    UnloadCinematicAnimations(exclusive);
    mKeepHeldItem = false;
    mStageTransform = MATRIX44{};
    // This is the end of the cinematic's objects; the local pointer to it must not be used below,
    // only the copy in mLastCinematic.
    mObjectManager->Clear();
    // A lighting event's take-over ends with the cinematic whatever its kind.
    GiveBackLighting();
    // Together with mWorldSaved, set a little below, this starts the restore: IsRestoreReady waits
    // in state 1 for the loads and then sends the resume point.
    if (exclusive) mLoadState = 1;
    // The clothes are put back only if they were saved at the load and a player track was
    // preloaded. The index has to be used before mPlayerIndex is reset further down.
    if (exclusive && mUsesPlayerBank && mWardrobeCinematic && mPlayerIndex >= 0 && mPlayerIndex < NO_PLAYER)
        RestoreCinematicClothes(mScene, mPlayerIndex, mSavedClothes[mPlayerIndex]);
    if (mLastCinematic.mFlushAudio) cAudioManager::Instance().PostEventByName("CinematicStop");
    if (cDrawRender* draw = cDrawRender::DrawInstance()) draw->WaitForAllDrawsFinished();
    if (exclusive) mWorldSaved = true;
    if (exclusive && mRig != nullptr) mRig->Empty();
    mSubstituteFrom.Set("");
    mSubstituteTo.Set("");
    mCameraStartValid = false;
    mCameraStartPosition = COORD3(0.0f, 0.0f, 0.0f);
    mPreviousName.Set(mCurrentName.GetText());
    mCurrentName.Set("");
    mLevelLoaded = false;
    mPlaybackBegun = false;
    // Cleared only now, since the audio stream above was ended according to this flag.
    mSkipping = false;
    // A non-exclusive cinematic announces its end immediately. For an exclusive one mEnded stays
    // set, and NotifyCinematicEnd announces it after the world has been restored.
    if (!exclusive) {
        if (cAIManager* ai = AIOf(mScene)) ai->OnCinematicEnd(mEnded);
        mEnded = nullptr;
    }
    mPlayerIndex = NO_PLAYER;
    RestoreRenderState();
    PostFrontEndMessage(feevents::HASH_FE_HIDE_PLACEHOLDER);
    PostFrontEndMessage(feevents::HASH_FE_SHOW_HUD);
    if (cGame* game = cGame::Instance())
        for (int32_t i = 0; i < 4; ++i)
            if (auto* view = dynamic_cast<cCSMRenderView*>(game->GetViewport(i))) view->SetCameraAligned(true);
}

// The forced shader variant stays on from here until RestoreRenderState, so the two calls must
// come in pairs.
void cCinematicManager::SaveRenderState() {
    if (cDrawRender* draw = cDrawRender::DrawInstance()) draw->SetForceShaderVariant(true);
    mSavedOverrides.mShadow = sShadowSettings;
    mSavedOverrides.mTunables = gShadowTunables;
    mSavedOverrides.mKeyLight = gCinematicLightOverride;
    mSavedOverrides.mPostProcess = gPostProcessTunables;
    mSavedOverrides.mAlternate = mLighting != nullptr ? mLighting->mUseOverrides : 0;
}

void cCinematicManager::RestoreRenderState() {
    if (cDrawRender* draw = cDrawRender::DrawInstance()) draw->SetForceShaderVariant(false);
    // Shadow settings, tunables and the key light go back whole, so changes made to them by others
    // during the cinematic are undone as well.
    sShadowSettings = mSavedOverrides.mShadow;
    gShadowTunables = mSavedOverrides.mTunables;
    gCinematicLightOverride = mSavedOverrides.mKeyLight;
    // Only the depth-of-field values the event writes go back; the chain's other switches are not the
    // cinematic's.
    const tPostProcessTunables& dof = mSavedOverrides.mPostProcess;
    gPostProcessTunables.mDOFNear = dof.mDOFNear;
    gPostProcessTunables.mDOFFocus = dof.mDOFFocus;
    gPostProcessTunables.mDOFFar = dof.mDOFFar;
    gPostProcessTunables.mDOFAmount = dof.mDOFAmount;
    gPostProcessTunables.mDepthOfField = dof.mDepthOfField;
    gPostProcessTunables.mDOFBlurWidth = dof.mDOFBlurWidth;
    gPostProcessTunables.mDOFBlurDeviation = dof.mDOFBlurDeviation;
    gPostProcessTunables.mDOFCinematicControl = dof.mDOFCinematicControl;
    if (mLighting != nullptr) mLighting->mUseOverrides = mSavedOverrides.mAlternate;
    mTimeOfDayOverride = false;
}

// The hour is applied only when the mode given is the one in force, so an event that asks for the
// cinematic mode needs TakeOverLighting to have run first. The lighting is updated at once,
// without waiting for the next regular update.
bool cCinematicManager::SetLightingHour(int32_t mode, float hour) {
    if (mLighting == nullptr || mCurrent == nullptr || mode != mLighting->mMode || !std::isfinite(hour)) return false;
    SetTimeOfDayOverride(hour);
    mLighting->Update(mode, hour, GetStreamingPosition());
    return true;
}

bool cCinematicManager::SetLightingContext(uint32_t nameCrc) {
    return mLighting != nullptr && mLighting->SelectTable(nameCrc);
}

void cCinematicManager::SetAlternateLighting(bool on) {
    if (mLighting != nullptr) mLighting->mUseOverrides = on ? 1 : 0;
}

// Two values are copied from the shadow settings, so an event has to write those settings before
// calling this. RestoreRenderState puts both structures back at the end.
void cCinematicManager::SetShadowTunables() {
    gShadowTunables.mCascadeOverlap = sShadowSettings.mSliceOverlap;
    gShadowTunables.mFirstCascadeStart = sShadowSettings.mZeroNearPlane;
    if (cGame* game = cGame::Instance())
        for (int32_t i = 0; i < 4; ++i)
            if (auto* view = dynamic_cast<cCSMRenderView*>(game->GetViewport(i))) view->SetCameraAligned(false);
}

// The transform is only stored here. Tracks bound later start with it, and those already bound
// receive it from ApplyStageTransform in the next Update.
void cCinematicManager::SetStageTransform(const COORD3& position, float heading) {
    const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
    mStageTransform = MATRIX44::FromQuatTranslation(turn, position);
}

// One substitution is held at a time. Null is stored as an empty text, and an empty first name
// means that no role is replaced.
void cCinematicManager::SetActorNameSubstitution(const char* from, const char* to) {
    mSubstituteFrom.Set(from != nullptr ? from : "");
    mSubstituteTo.Set(to != nullptr ? to : "");
}

// The choice goes from the most specific to the most general: a fixed point set by the cinematic,
// then the camera's first position if streaming does not follow the world, then the main view's
// camera, and the origin if there is no view.
COORD3 cCinematicManager::GetStreamingPosition() const {
    if (mCurrent != nullptr && mCurrent->mIsStreamingWorldFixed) return mCurrent->mStreamingWorldFixedPos;
    if (mCurrent != nullptr && !mCurrent->mStreamingWorldOn && mCameraStartValid) return mCameraStartPosition;
    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(14) : nullptr;
    return view != nullptr ? view->GetCamera().mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

void cCinematicManager::RegisterNamedZombie(cZombieInfo* zombie, uint32_t nameHash) {
    // The first zombie registered under a name keeps it; a second registration with the same hash
    // changes nothing.
    for (int32_t i = 0; i < mNamedZombieCount; ++i)
        if (mNamedZombies[i].mNameHash == nameHash) return;
    // A full table keeps its fourteen: overwriting one would lose a zombie a later event names.
    if (mNamedZombieCount >= MAX_NAMED_ZOMBIES) {
        dbLog("[CINEMATIC] No room for a fifteenth named zombie; it is not kept\n");
        return;
    }
    mNamedZombies[mNamedZombieCount].mZombie = tZombieHandle::Of(zombie);
    mNamedZombies[mNamedZombieCount].mNameHash = nameHash;
    ++mNamedZombieCount;
}

// Null means either that the name was not registered or that its zombie is gone, so callers must
// test the result each time and not store the pointer.
cZombieInfo* cCinematicManager::FindNamedZombie(uint32_t nameHash) const {
    for (int32_t i = 0; i < mNamedZombieCount; ++i)
        if (mNamedZombies[i].mNameHash == nameHash) return mNamedZombies[i].mZombie.Get();
    return nullptr;
}

void cCinematicManager::TakeOverLighting() {
    // Taken over once per cinematic. A second call would save the cinematic mode as the one to go
    // back to, and gameplay lighting would not return.
    if (mLighting == nullptr || mCurrent == nullptr || mLightingTaken) return;
    mSavedLightingMode = mLighting->mMode;
    mSavedVolumeSwitch = gLightContextVolumesOn;
    mLighting->mMode = cLightingManager::MODE_CINEMATIC;
    mLightingTaken = true;
}

void cCinematicManager::GiveBackLighting() {
    // EndCinematic calls this for both kinds, so it must do nothing when no event took the
    // lighting.
    if (mLightingTaken && mLighting != nullptr) {
        mLighting->mMode = mSavedLightingMode;
        gLightContextVolumesOn = mSavedVolumeSwitch;
    }
    mLightingTaken = false;
}

void cCinematicManager::Render(int32_t) {
    TraceServiceCall("cCinematicManager::Render");
    // The rig's slot labels while a cinematic is current (the rig's own switch decides).
    if (mCurrent == nullptr || mRig == nullptr || !mRig->mDebugDraw) return;
    if (cDebugRender* render = GetDebugRender()) mRig->DebugDraw(*render);
}

void cCinematicManager::PostRender(int32_t) { TraceServiceCall("cCinematicManager::PostRender"); }

// ---- Tracks ----

void cCinematicManager::SetTrackSkeleton(int32_t row, const cModel* skeleton) {
    // Sets a skeleton that takes precedence over the asset manager's model for the row; null
    // removes it again. Rows out of range are ignored.
    if (row >= 0 && row < cAssetManager::NUM_SKELETON_ROWS) mTrackSkeletons[row] = skeleton;
}

const cModel* cCinematicManager::GetTrackSkeleton(int32_t row) const {
    if (row < 0 || row >= cAssetManager::NUM_SKELETON_ROWS) return nullptr;
    if (mTrackSkeletons[row] != nullptr) return mTrackSkeletons[row];
    cAssetManager* assets = cAssetManager::Instance();
    return assets != nullptr ? assets->GetSharedModelVariant(row, cAssetManager::PART_FULL_BODY) : nullptr;
}

cAnimBankManager* cCinematicManager::GetAnimBanks() const {
    // A bank manager set on this object comes first. Otherwise the asset manager is used through
    // its base class, and the cast keeps a null instance null.
    return mBanks != nullptr ? mBanks : static_cast<cAnimBankManager*>(cAssetManager::Instance());
}

cZombieManager* cCinematicManager::GetZombies() const {
    return mZombies != nullptr ? mZombies : mScene != nullptr ? mScene->GetZombieManager() : nullptr;
}

// A model without nodes counts as not loaded: PreloadTrack then requests the bank, and the binding
// methods refuse the track.
bool cCinematicManager::IsBankRowResident(int32_t row) const {
    const cModel* skeleton = GetTrackSkeleton(row);
    return skeleton != nullptr && skeleton->GetNumNodes() > 0;
}

bool cCinematicManager::FindTrackAnimation(const char* trackName, tAnimation* out) const {
    const cAnimBankManager* banks = GetAnimBanks();
    if (banks == nullptr || trackName == nullptr) return false;
    char name[160];
    // A name that does not fit is refused, since a shortened one would hash to a different
    // animation. With ".anm" and the terminator, the longest track name that fits has 155
    // characters.
    if (std::snprintf(name, sizeof(name), "%s.anm", trackName) >= static_cast<int>(sizeof(name))) return false;
    const uint32_t hash = HashName(name);
    // The channels in the order every lookup of any bank takes.
    for (int32_t channel : {0, 1, 4, 3, 2}) {
        const tAnimBankEntry* entry = banks->FindAnimationEntryInBank(channel, hash);
        // An entry that cannot be read does not end the search; the remaining channels are still
        // tried.
        if (entry != nullptr && tAnimation::Read(entry->mData, entry->mSize, out)) return true;
    }
    return false;
}

// The comparison is exact, including case. The result points into the argument or into
// mSubstituteTo, so it must not be kept past a change of either.
const char* cCinematicManager::SubstituteRole(const char* role) const {
    const bool substituted = mSubstituteFrom.GetText()[0] != '\0' && std::strcmp(role, mSubstituteFrom.GetText()) == 0;
    return substituted ? mSubstituteTo.GetText() : role;
}

// Bindings are handed out in order and given back together in ReleaseBindings, so the entries
// below mBindingCount are the ones in use. One whose track could not be created stays counted,
// without a target.
tCineTrackBinding* cCinematicManager::AddBinding() {
    if (mBindingCount >= MAX_TRACK_BINDINGS) {
        dbLog("[CINEMATIC] All %d track bindings are taken; the track is not bound\n", MAX_TRACK_BINDINGS);
        return nullptr;
    }
    tCineTrackBinding& binding = mBindings[mBindingCount++];
    binding.mUsed = true;
    return &binding;
}

bool cCinematicManager::CreateTrackController(cCineTrack& track, const char* trackName, int32_t bankRow, float start,
                                              bool loop) {
    tAnimation animation;
    const bool found = FindTrackAnimation(trackName, &animation);
    if (!found) dbLog("[CINEMATIC] Track %s has no animation in any bank\n", trackName);
    // A missing animation is not a failure: the track is created without one. False is returned
    // only when the track itself could not be created.
    if (!track.Create(GetTrackSkeleton(bankRow), bankRow == CINE_BANK_CAMERA, found ? &animation : nullptr, start,
                      loop))
        return false;
    // The last track created decides the rate that StepClock uses to turn skipped frames into
    // seconds and to round the time to whole frames.
    mFrameRate = track.HasAnimation() && track.GetFrameRate() > 0.0f ? track.GetFrameRate() : DEFAULT_FRAME_RATE;
    return true;
}

// Requests in advance what a track will need, so that loads and spawns can finish before BindTrack
// attaches it. Except for the camera, nothing is bound here.
void cCinematicManager::PreloadTrack(const char* trackName) {
    if (trackName == nullptr || trackName[0] == '\0') return;
    const char* role = SubstituteRole(GetTrackRole(trackName));
    cAssetManager* assets = cAssetManager::Instance();
    switch (ClassifyTrackName(role)) {
        case CINE_TRACK_PLAYER:
            if (mWardrobeCinematic) DressForWardrobeCinematic(mScene, mPlayerIndex);
            if (!IsBankRowResident(CINE_BANK_PLAYER) && assets != nullptr)
                assets->LoadBodyPartBanks(CINE_BANK_PLAYER, false);
            // EndCinematic reads this flag to decide whether the wardrobe clothes have to be put
            // back.
            mUsesPlayerBank = true;
            break;
        case CINE_TRACK_NPC: {
            cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
            if (actors != nullptr && actors->FindNPCByName(role, false) == nullptr) {
                cAIManager* ai = AIOf(mScene);
                if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
                    // The origin is only a provisional place; once bound, the actor is placed by
                    // its track and the stage transform.
                    cSpawnNPCBroadcastEvent spawn(role, COORD3(0.0f, 0.0f, 0.0f), 0.0f, 14);
                    broadcasts->Broadcast(spawn, __FILE__, __LINE__);
                }
            }
            // The name is listed even if the NPC is already there, and the next TestPendingSpawns
            // then clears it at once. With no free slot the NPC is simply not waited for.
            for (cStringName& pending : mPendingSpawns)
                if (pending.GetText()[0] == '\0') {
                    pending.Set(role);
                    break;
                }
            break;
        }
        case CINE_TRACK_ZOMBIE:
            if (!IsBankRowResident(CINE_BANK_ZOMBIE) && assets != nullptr)
                assets->LoadBodyPartBanks(CINE_BANK_ZOMBIE, false);
            mUsesZombieBank = true;
            break;
        case CINE_TRACK_CAMERA: {
            // The camera track is bound at time 0 so that its first pose exists before playback;
            // BindTrack later replaces it in the same binding.
            BindCameraTrack(trackName, 0.0f, false);
            mCamera.mStageTransform = mStageTransform;
            // The world streams around the camera's first position.
            cGame* game = cGame::Instance();
            cRenderView* view = game != nullptr && mScene != nullptr ? game->GetViewport(14) : nullptr;
            if (view != nullptr && mCamera.ApplyToCamera(&view->GetCamera(), true, gDebugFreeCamera))
                SetCameraStartPosition(view->GetCamera().mPosition);
            break;
        }
        default: break;
    }
}

// Attaches a track to its target according to the kind of its role, after substitution. The
// animation is still looked up under the track's own name, so a substituted character plays the
// original role's movement.
void cCinematicManager::BindTrack(const char* trackName, bool loop) {
    if (trackName == nullptr || trackName[0] == '\0') return;
    const char* role = SubstituteRole(GetTrackRole(trackName));
    const int32_t kind = ClassifyTrackName(role);
    switch (kind) {
        case CINE_TRACK_PLAYER:
        case CINE_TRACK_NPC: BindActorTrack(trackName, kind, role, loop); break;
        case CINE_TRACK_CAMERA: BindCameraTrack(trackName, 0.0f, loop); break;
        case CINE_TRACK_PROP: {
            tAnimation animation;
            const int32_t row = GetPropTrackRow(trackName);
            const bool attached = mRig != nullptr && FindTrackAnimation(trackName, &animation) &&
                                  mRig->AttachAnimation(GetTrackSkeleton(CINE_BANK_PROP), &animation, 0.0f, row);
            dbLog("[CINEMATIC] Prop track %s %s row %d of the prop rig\n", trackName, attached ? "plays on" : "cannot play on",
                  row);
            break;
        }
        case CINE_TRACK_SOLDIER: {
            // The zombie is made only when its bank is resident and a binding is free, so no soldier is
            // left outside every binding.
            if (!IsBankRowResident(CINE_BANK_ZOMBIE) || mBindingCount >= MAX_TRACK_BINDINGS) break;
            cZombieManager* zombies = GetZombies();
            if (zombies == nullptr) break;
            cCreateZombieBroadcastEvent request;
            request.SetAt(mStageTransform.GetTranslation(), 0.0f, 27, 0, 0, 0, 0);
            BindZombieTrack(zombies->CreateZombie(request), trackName, false);
            break;
        }
        case CINE_TRACK_STAGE: {
            // The stage's track lives in mStage, not in the binding; the binding taken here only
            // counts against the limit, as it does for the camera.
            tCineTrackBinding* binding = AddBinding();
            if (binding == nullptr) break;
            CreateTrackController(mStage.mTrack, trackName, CINE_BANK_STAGE, 0.0f, false);
            mStage.mStageTransform = mStageTransform;
            break;
        }
        default: break;
    }
}

// An actor is taken over only if each precondition holds: it exists, its bank is resident, a
// binding is free and the track was created. Otherwise it is left under its normal control.
void cCinematicManager::BindActorTrack(const char* trackName, int32_t kind, const char* role, bool loop) {
    cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    cHumanActor* actor = nullptr;
    float scale = 1.0f;
    if (kind == CINE_TRACK_PLAYER) {
        if (mPlayerIndex < 0 || mPlayerIndex > 3) return;
        actor = actors->GetPlayer(mPlayerIndex);
    } else {
        cNPCActor* npc = actors->FindNPCByName(role, false);
        actor = npc;
        // The NPC found is the substituted character when the substitution applies: its definition
        // scales the track (1 without one).
        const cNPCItem* definition = npc != nullptr ? npc->GetCharacterDefinition() : nullptr;
        if (definition != nullptr) scale = definition->mCinematicScale;
    }
    if (actor == nullptr) return;
    const int32_t bankRow = GetActorTrackBankRow(actor->mActorKind);
    if (bankRow < 0 || !IsBankRowResident(bankRow)) return;
    // Without a free binding the actor is not put under the track: the end releases bound targets only.
    tCineTrackBinding* binding = AddBinding();
    if (binding == nullptr) return;
    if (!CreateTrackController(binding->mTrack, trackName, bankRow, 0.0f, loop)) return;
    binding->mActor = tActorHandle::Of(actor);
    // An NPC that played in a cinematic is destroyed when the bindings are released, while the
    // player stays in the world.
    binding->mRemoveActorAtEnd = kind == CINE_TRACK_NPC ? 1 : 0;
    const cModel* skeleton = GetTrackSkeleton(bankRow);
    // The track's skeleton and the actor's model can number their bones differently, so the poser
    // needs a table matched by bone name. Without a model there is no table.
    if (actor->GetModel() != nullptr && skeleton != nullptr) {
        binding->mRemap = new (MAP_CINEMATIC, 0, MEM_PERM) cBoneRemap;
        if (binding->mRemap != nullptr) binding->mRemap->AllocateAndMatchByName(*skeleton, *actor->GetModel());
    }
    // The actor's stored pose: the track's poser leads it, advanced on the cinematic clock.
    actor->mStoredPoser = binding->mTrack.GetPoser();
    // The actor gets plain pointers to the poser and remap, which belong to the binding. They have
    // to be taken from it before the binding lets go of them.
    actor->mStoredPoseRemap = binding->mRemap;
    actor->mStoredPoseScale = COORD3(scale, scale, scale);
    actor->mStoredPoseHeld = false;
    actor->mStoredRootMatrix = mStageTransform;
    // Switched on last, when the poser, remap, scale and root matrix are all in place.
    actor->mUseStoredPose = true;
}

void cCinematicManager::BindCameraTrack(const char* trackName, float start, bool loop) {
    tCineTrackBinding* binding = nullptr;
    // The camera's track is one: a second bind replaces it in its binding.
    if (!mCamera.mTrack.IsCreated()) {
        binding = AddBinding();
        if (binding == nullptr) return;
    }
    CreateTrackController(mCamera.mTrack, trackName, CINE_BANK_CAMERA, start, loop);
    mCamera.mRelativeCamera = mCurrent != nullptr && mCurrent->mRelativeCamera;
    mCamera.mPoseValid = false;
    mCamera.mPaused = false;
    mCamera.mStageTransform = mStageTransform;
    if (mCamera.mTrack.IsCreated()) {
        // The pose is computed right away, so that the camera can be applied before the clock has
        // taken its first step.
        mCamera.mTrack.SetTime(start);
        mCamera.ComputePose();
    }
}

cZombieInfo* cCinematicManager::BindZombieTrack(cZombieInfo* zombie, const char* trackName, bool loop) {
    if (zombie == nullptr) return nullptr;
    tCineTrackBinding* binding = AddBinding();
    // Without a free binding the zombie is returned unchanged and not under cinematic control.
    // Callers check for room before creating one.
    if (binding == nullptr) return zombie;
    CreateTrackController(binding->mTrack, trackName, CINE_BANK_ZOMBIE, 0.0f, loop);
    binding->mZombie = tZombieHandle::Of(zombie);
    zombie->TakeCinematicControl(binding->mTrack.GetPoser());
    zombie->SetCinematicTransform(mStageTransform);
    return zombie;
}

cZombieInfo* cCinematicManager::SpawnZombieTrack(const char* trackName, int32_t bodyType) {
    return SpawnSpecificZombieTrack(trackName, bodyType, 0, 0);
}

cZombieInfo* cCinematicManager::SpawnSpecificZombieTrack(const char* trackName, int32_t bodyType,
                                                         int32_t shaderVariation, int64_t zombieNumber) {
    // Checked before the zombie is created, so that none appears in the world without a track to
    // lead it and a binding to remove it.
    if (!IsBankRowResident(CINE_BANK_ZOMBIE) || mBindingCount >= MAX_TRACK_BINDINGS) return nullptr;
    cZombieManager* zombies = GetZombies();
    if (zombies == nullptr) return nullptr;
    cCreateZombieBroadcastEvent request;
    request.SetAt(mStageTransform.GetTranslation(), 0.0f, bodyType, shaderVariation,
                  static_cast<uint64_t>(zombieNumber), 0, 0);
    return BindZombieTrack(zombies->CreateZombie(request), trackName, false);
}

// Bound tracks and the rig take the time in any case, while a paused camera or stage keeps its
// own.
void cCinematicManager::SetTrackTimes(float seconds) {
    for (int32_t i = 0; i < mBindingCount; ++i) mBindings[i].mTrack.SetTime(seconds);
    if (mRig != nullptr) mRig->SetTime(seconds);
    if (!mCamera.mPaused) mCamera.mTrack.SetTime(seconds);
    if (!mStage.mPaused) mStage.mTrack.SetTime(seconds);
}

void cCinematicManager::ApplyStageTransform() {
    for (int32_t i = 0; i < mBindingCount; ++i) {
        tCineTrackBinding& binding = mBindings[i];
        // A target gone since the bind is skipped.
        if (cGameActor* actor = binding.mActor.Get())
            actor->mStoredRootMatrix = mStageTransform;
        else if (cZombieInfo* zombie = binding.mZombie.Get())
            zombie->SetCinematicTransform(mStageTransform);
    }
    // The camera gets the stage's transform as well, so that it moves together with the actors it
    // films.
    mCamera.mStageTransform = mStageTransform;
    if (mRig != nullptr) mRig->mStage = mStageTransform;
}

void cCinematicManager::PoseZombieTracks(float dt) {
    // An invalid or negative step still poses the zombies but does not advance their timers.
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    for (int32_t i = 0; i < mBindingCount; ++i) {
        tCineTrackBinding& binding = mBindings[i];
        cZombieInfo* zombie = binding.mZombie.Get();
        // A zombie gone, or handed back to the zombie AI by its event's end, is left alone.
        if (zombie == nullptr || !zombie->IsUnderCinematicControl()) continue;
        // The track is posed first, since the zombie takes its pose from the result.
        binding.mTrack.Pose();
        zombie->mCinematicTimer += step;
        zombie->PoseFromCinematicTrack();
    }
}

// Takes each target off its track, then releases the track, and finally resets the camera and
// stage tracks. Actors and zombies that are already gone are passed over, but their tracks and
// remaps are still freed.
void cCinematicManager::ReleaseBindings() {
    cAIManager* ai = AIOf(mScene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cZombieManager* zombies = GetZombies();
    for (int32_t i = 0; i < mBindingCount; ++i) {
        tCineTrackBinding& binding = mBindings[i];
        if (cGameActor* actor = binding.mActor.Get()) {
            // The actor leaves cinematic control: the poser and remap it was given go with the binding.
            actor->mUseStoredPose = false;
            actor->mStoredPoser = nullptr;
            actor->mStoredPoseRemap = nullptr;
            actor->mStoredPoseScale = COORD3(1.0f, 1.0f, 1.0f);
            // NPCs are removed by a broadcast. Without a broadcast manager the NPC stays, but no
            // longer under the track.
            if (binding.mRemoveActorAtEnd != 0 && broadcasts != nullptr) {
                cDestroyNPCBroadcastEvent destroy;
                destroy.mAction = 0;
                destroy.AddNPC(actor);
                broadcasts->Broadcast(destroy, __FILE__, __LINE__);
            }
        }
        if (cZombieInfo* zombie = binding.mZombie.Get()) {
            // The zombie loses its track before the track's player goes.
            zombie->ReleaseCinematicControl();
            if (zombies != nullptr) zombies->RequestDestroyZombie(zombie->GetZombieIndex(), 2);
        }
        // Released only after the actor and the zombie have let go, since both were given the
        // track's poser.
        binding.mTrack.Release();
        delete binding.mRemap;
        binding.mRemap = nullptr;
        binding.mActor.Clear();
        binding.mZombie.Clear();
        binding.mRemoveActorAtEnd = 0;
        binding.mUsed = false;
    }
    mBindingCount = 0;
    mCamera.Reset();
    mStage.Reset();
    mFrameRate = DEFAULT_FRAME_RATE;
}

void cCinematicManager::ComputeCameraPose() {
    if (mCurrent == nullptr || !mCamera.mTrack.IsCreated()) return;
    mCamera.ComputePose();
}

bool cCinematicManager::IsCinematicCameraActive() const {
    // An exclusive cinematic claims the camera as soon as it plays, even without a camera track; a
    // non-exclusive one claims it only with such a track, so the game's camera otherwise goes on.
    return mCurrent != nullptr && mPlaybackBegun && (mCurrent->mExclusive || mCamera.mTrack.IsCreated());
}

bool cCinematicManager::ApplyCameraToView(cCameraRecord* view, bool update) {
    if (!IsCinematicCameraActive()) return false;
    return mCamera.ApplyToCamera(view, update, gDebugFreeCamera);
}

// ---- The animation archive ----

namespace {

// A bank in place of the one in a given slot, whatever their sizes.
bool LoadBankIntoSlot(cAnimBankManager& banks, const char* path, int32_t group, int32_t slot) {
    cAnimBankSlot* target = banks.GetSlot(group, slot);
    if (target == nullptr) return false;
    // The old bank goes before the new one is read, so a failed load leaves the slot empty.
    // LoadCinematicAnimations therefore loads the original bank again in that case.
    banks.UnloadBank(group, slot);
    int32_t out = -1;
    return banks.Load(path, group, 0, 0, 0, &out, nullptr, 0, target);
}

}  // namespace

// Makes the animation controllers of each actor let go of their animations before a bank is
// exchanged. With rebind set, they may take them again from the bank that follows.
void cCinematicManager::ReleaseActorAnimations(bool rebind) {
    cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    for (int32_t i = 0; actors != nullptr && i < NUM_ACTORS; ++i) {
        cGameActor* actor = actors->GetActor(i);
        for (int32_t c = 0; actor != nullptr && c < cGameActor::NUM_ANIM_CONTROLLERS; ++c)
            if (cAnimStateController* controller = actor->GetAnimController(c)) controller->ReleaseAnimations(rebind);
    }
}

void cCinematicManager::LoadCinematicAnimations(const char* name) {
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, "movie_placeholder") == 0) return;
    char cameras[160];
    std::snprintf(cameras, sizeof(cameras), "%s~cameras", name);
    tAnimation resident;
    // If the camera track is already resident, nothing is mounted and mArchiveLoaded stays false,
    // so the end has nothing to unload.
    if (FindTrackAnimation(cameras, &resident)) return;
    cAnimBankManager* banks = GetAnimBanks();
    if (banks == nullptr) return;
    const char* tilde = std::strchr(name, '~');
    // Only the part before the first tilde names the archive: "intro~part2" would be read from
    // "data/anim/cinematic/intro.big".
    const int32_t length =
        tilde != nullptr ? static_cast<int32_t>(tilde - name) : static_cast<int32_t>(std::strlen(name));
    char path[192];
    std::snprintf(path, sizeof(path), "data/anim/cinematic/%.*s.big", length, name);
    const bool exclusive = mCurrent != nullptr && mCurrent->mExclusive;
    int32_t slot = -1;
    int32_t kind = ARCHIVE_NONE;
    if (exclusive) {
        // An exclusive archive takes the place of a bank that is already resident, first choice
        // the default bank, otherwise the poker bank. The kind remembers which path must be loaded
        // again at the end.
        slot = banks->FindBank(cAssetManager::BANK_GROUP_DEFAULT, "data/anim/default.big");
        kind = ARCHIVE_DEFAULT;
        if (slot < 0) {
            slot = banks->FindBank(cAssetManager::BANK_GROUP_DEFAULT, "data/anim/battle/poker.big");
            kind = ARCHIVE_POKER;
        }
        if (slot < 0) return;
    }
    cAnimBankSlot* cinematicSlot = banks->GetSlot(cAssetManager::BANK_GROUP_CINEMATIC, NON_EXCLUSIVE_ARCHIVE_SLOT);
    if (!exclusive && cinematicSlot == nullptr) {
        // Loading by budget would put it over the permanent cinematic bank.
        dbLog("[CINEMATIC] No cinematic bank slot %d for %s; it is not mounted\n", NON_EXCLUSIVE_ARCHIVE_SLOT, path);
        return;
    }
    // The archive is a level's worth of memory outside the budgets: their checks stand aside meanwhile.
    mBudgetChecksWereOff = !cMemoryNanny::IsEnabled();
    cMemoryNanny::SetEnabled(false);
    bool loaded = false;
    if (exclusive) {
        // The actors' poses read the bank this one replaces: they let go of it first.
        ReleaseActorAnimations(false);
        loaded = LoadBankIntoSlot(*banks, path, cAssetManager::BANK_GROUP_DEFAULT, slot);
        if (loaded) {
            // Set only on success. A negative slot tells UnloadCinematicAnimations that no bank of
            // the default group has to be given back.
            mAnimArchive = slot;
            mAnimArchiveKind = kind;
        } else {
            // No archive of its own (or none that reads): the bank it would have replaced goes back at
            // once, and the cinematic's end has nothing to give back.
            const char* own = kind == ARCHIVE_POKER ? "data/anim/battle/poker.big" : "data/anim/default.big";
            ReleaseActorAnimations(true);
            const bool back = LoadBankIntoSlot(*banks, own, cAssetManager::BANK_GROUP_DEFAULT, slot);
            dbLog("[CINEMATIC] Animation archive %s %s\n", own, back ? "kept" : "could not be kept");
        }
        // In a network game the p2p client's data transfer is held while it is mounted; there is no
        // network game until the network transport is built.
    } else {
        // What an earlier cinematic left in the reserved slot is unloaded first, and the new
        // archive is then loaded into exactly that slot.
        banks->UnloadBank(cAssetManager::BANK_GROUP_CINEMATIC, NON_EXCLUSIVE_ARCHIVE_SLOT);
        int32_t out = -1;
        loaded = banks->Load(path, cAssetManager::BANK_GROUP_CINEMATIC, 0, 0, 0, &out, nullptr, 0, cinematicSlot);
    }
    // Set even if the archive did not load, because the budget checks have been switched off by
    // now and UnloadCinematicAnimations must still run to bring them back.
    mArchiveLoaded = true;
    dbLog("[CINEMATIC] Animation archive %s %s\n", path, loaded ? "mounted" : "could not be mounted");
}

void cCinematicManager::UnloadCinematicAnimations(bool exclusive) {
    if (!mArchiveLoaded) return;
    // Cleared at the start, so a second call without a new load neither unloads a bank nor touches
    // the budget checks.
    mArchiveLoaded = false;
    cAnimBankManager* banks = GetAnimBanks();
    if (banks != nullptr) {
        // This branch is also taken after an exclusive cinematic whose archive failed to load,
        // since its original bank was already put back at that time.
        if (!exclusive || mAnimArchive < 0) {
            banks->UnloadBank(cAssetManager::BANK_GROUP_CINEMATIC, NON_EXCLUSIVE_ARCHIVE_SLOT);
        } else {
            const char* path =
                mAnimArchiveKind == ARCHIVE_POKER ? "data/anim/battle/poker.big" : "data/anim/default.big";
            // Poses that took animations from the archive let go of them, and bind again from the bank
            // given back.
            ReleaseActorAnimations(true);
            const int32_t resident = banks->FindBank(cAssetManager::BANK_GROUP_DEFAULT, path);
            // The original bank may be in another slot by now. Then only the archive's slot is
            // emptied, since loading the bank again would hold it twice.
            if (resident >= 0 && resident != mAnimArchive) {
                // Loaded again meanwhile by someone else: it is given back once, never twice.
                banks->UnloadBank(cAssetManager::BANK_GROUP_DEFAULT, mAnimArchive);
                dbLog("[CINEMATIC] Animation archive %s resident already in slot %d\n", path, resident);
            } else {
                const bool back = LoadBankIntoSlot(*banks, path, cAssetManager::BANK_GROUP_DEFAULT, mAnimArchive);
                dbLog("[CINEMATIC] Animation archive %s %s\n", path, back ? "given back" : "could not be given back");
            }
        }
    }
    // Back to the values that mean no archive, so the next cinematic does not give back a slot
    // that belongs to this one.
    mAnimArchive = -1;
    mAnimArchiveKind = ARCHIVE_NONE;
    // A game shutting down frees outside every budget: the checks stay off then.
    if (!mBudgetChecksWereOff && !mShuttingDown) cMemoryNanny::SetEnabled(true);
}
