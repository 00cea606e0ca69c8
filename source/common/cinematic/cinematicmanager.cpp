// The cinematic manager: the cinematic of a file played in the scene, its events driven through their
// windows by the manager's frame-time clock.
#include "source/common/cinematic/cinematicmanager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/cinematic/cinematicobjectmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmapdata.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/renderviewkinds.h"

namespace {

// A line of 83 "~" around the start lines.
constexpr const char* TILDE_LINE =
    "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n";

constexpr const char* WARDROBE_CINEMATICS[] = {"002_vardo_green", "003_vardos_entrance", "005_gameshow_loss_1",
                                               "006_vardo_victory_02"};
constexpr const char* GIFT_CINEMATICS[] = {
    "mirel_recieve_gift",          "mirel_recieve_gift_large", "mirel_recieve_gift_large_neg", "mirel_recieve_gift_neg",
    "mirel_recieve_gift_painting", "mirel_recieve_gift_rifle", "mirel_recieve_gift_tiger"};
constexpr const char* PROPS_STAY_CINEMATICS[] = {"031_kc_train_boss_battle_escalation", "078_ultimate_fan_intro",
                                                 "079_ultimate_fan_death"};

template <size_t N>
bool IsNamed(uint32_t hash, const char* const (&names)[N]) {
    for (const char* name : names)
        if (HashName(name) == hash) return true;
    return false;
}

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// The front end's messages around a cinematic ("FEHideHud", "FEShowHud", "FEHidePlaceholder",
// "CineFinish") and its movies.
void PostFrontEndMessage(const char*) {}  // neutral until front end
void StopFrontEndMovies() {}              // neutral until front end

// Logging silenced (the delivered build) keeps the manager's lines out of the log.
template <typename... tArgs>
void CineLog(const char* format, tArgs... args) {
    if (!gFinal) dbLog(format, args...);
}

}  // namespace

cCinematicManager::cCinematicManager(cScene* scene, cCameraDirector* cameraDirector)
    : mScene(scene), mCameraDirector(cameraDirector) {
    mObjectManager = new (MAP_CINEMATIC, 0, MEM_PERM) cCinematicObjectManager;
    Reset();
}

cCinematicManager::~cCinematicManager() {
    if (mCurrent != nullptr) EndCinematic();
    delete mObjectManager;
}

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
}

bool cCinematicManager::StartCinematic(int32_t playerId, const char* name) {
    TraceServiceCall("cCinematicManager::StartCinematic");
    if (name == nullptr || name[0] == '\0') return mCurrent != nullptr;
    if (playerId < 0 || playerId > 3) playerId = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    if (mPaused) {
        SetPaused(false);
        return mCurrent != nullptr;
    }
    CineLog("Starting Cinematic: %s.txt\n", name);
    if (mCurrent != nullptr) {
        CineLog("Cinematic currently playing:  ...\\artwork\\cinematics\\%s.txt\n", mCurrentName.GetText());
        if (mCurrent->mExclusive) {
            CineLog("Keep playing existing cinematic %s. Ignore request to start cinematic %s\n",
                    mCurrentName.GetText(), name);
            return true;
        }
        CineLog("Stopping non-exclusive cinematic\n");
        StopCinematic();
    }
    if (gConfig.skip_cinematics) return false;
    mFollowAudio = true;
    mSkipFrames = 0;
    mClockOffset = 0.0f;
    mNamedZombieCount = 0;
    mStartName.Set(name);
    LoadCinematic(playerId, name);
    CineLog("%s", TILDE_LINE);
    if (mCurrent == nullptr) return false;
    if (mCurrent->mExclusive) {
        CineLog("Starting exclusive Cinematic:  ...\\artwork\\cinematics\\%s.txt\n", name);
        PostFrontEndMessage("FEHideHud");
        // The loading screen's message (the cinematic's "LoadingScreenName") is the front end's.
        CineLog("%s", TILDE_LINE);
    } else {
        CineLog("Starting non-exclusive Cinematic:  ...\\artwork\\cinematics\\%s.txt\n", name);
        CineLog("%s", TILDE_LINE);
    }
    // The main views' per-view cinematic flag: their cascades stop following the camera.
    if (cGame* game = cGame::Instance())
        for (int32_t i = 0; i < 4; ++i)
            if (auto* view = dynamic_cast<cCSMRenderView*>(game->GetViewport(i))) view->SetCameraAligned(false);
    return true;
}

void cCinematicManager::LoadCinematic(int32_t playerId, const char* name) {
    mRestoring = false;
    mStartName.Set(name);
    mPlayerIndex = playerId;
    if (cDrawRender* draw = cDrawRender::DrawInstance()) draw->WaitForAllDrawsFinished();
    if (!mObjectManager->Load(name)) {
        CineLog("[CINEMATIC] No cinematic file %s.txt\n", name);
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
        CineLog("[CINEMATIC] %s.txt holds no cinematic\n", name);
        mObjectManager->Clear();
        return;
    }
    mCurrent = cinematic;
    mCurrent->ResetTime();
    mCurrent->mPreviousTime = 0.0f;
    mTime = 0.0f;
    mCurrentName.Set(name);
    mCurrent->SetPlayedName(name);
    mActiveEvents.mCount = 0;
    mActiveEvents.mPreviousCount = 0;
    mPlaybackBegun = false;
    // The load is whole at once: every event has its load step now.
    for (int32_t i = 0; i < mCurrent->GetEventCount(); ++i) mCurrent->GetEvent(i)->OnLevelLoaded();
    mLevelLoaded = true;
    SaveRenderState();
    if (!mCurrent->mExclusive) {
        SignalCinematicStart();
        PrepareEvents();
        mPlaybackBegun = true;
        return;
    }
    // The world's snapshot is taken by SaveWorldState, which saves nothing until the world snapshot
    // exists; the animation archive mounts with the cinematic tracks.
    mLoadState = 1;
    SignalCinematicStart();
}

void cCinematicManager::SignalCinematicStart() {
    if (cAIManager* ai = AIOf(mScene)) ai->OnCinematicStart(mCurrent);
    if (mCurrent->mFlushAudio) cAudioManager::Instance().PostByName("CinematicStart");
    if (cGame* game = cGame::Instance())
        if (auto* environment = dynamic_cast<cEnvMapRenderView*>(game->GetViewport(4))) environment->ResetCapture();
}

void cCinematicManager::PrepareEvents() {
    if (mCurrent == nullptr) return;
    for (int32_t i = 0; i < mCurrent->GetEventCount(); ++i) mCurrent->GetEvent(i)->Prepare();
}

void cCinematicManager::BeginExclusivePlayback() {
    if (mCurrent == nullptr) return;
    CineLog("[CINEMATIC] %s begins playing\n", mCurrentName.GetText());
    mTime = 0.0f;
    mCurrent->ResetTime();
    mCurrent->mPreviousTime = 0.0f;
    mLoadState = 0;
    PrepareEvents();
    mPlaybackBegun = true;
}

void cCinematicManager::RestoreWorld() {
    // The world snapshot puts nothing back until it exists; the end is announced next.
    if (mEnded != nullptr) CineLog("[CINEMATIC] The world is given back after %s\n", mEnded->GetPlayedName());
    mRestoring = true;
}

void cCinematicManager::NotifyCinematicEnd() {
    if (mEnded != nullptr) {
        CineLog("[CINEMATIC] The end of %s is announced\n", mEnded->GetPlayedName());
        if (cAIManager* ai = AIOf(mScene)) ai->OnCinematicEnd(mEnded);
    }
    mEnded = nullptr;
    mRestoring = false;
    mWorldSaved = false;
    mLoadState = 0;
}

void cCinematicManager::StopCinematic() {
    TraceServiceCall("cCinematicManager::StopCinematic");
    if (mPaused) SetPaused(false);
    if (mCurrent != nullptr) EndCinematic();
}

void cCinematicManager::SkipCinematic() {
    if (mCurrent == nullptr || mCurrent->mExclusive || !mCurrent->mSkippable) return;
    mSkipping = true;
    mCurrent->mCurrentTime = SKIP_TIME;
    mCurrent->mPreviousTime = SKIP_TIME;
    CollectEvents(false);
    EndCinematic();
}

void cCinematicManager::RequestSkip() {
    // The time manager's skip gate holds a request until its screen is up; the missions' time manager
    // keeps it open.
    if (mCurrent == nullptr || (!mCurrent->mSkippable && !mCurrent->mExclusive)) return;
    mSkipping = true;
    cAIManager* ai = AIOf(mScene);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
        cStopCinematicBroadcastEvent stop;
        broadcasts->Broadcast(stop, __FILE__, __LINE__);
    }
}

void cCinematicManager::OnLevelUnload(bool shutdown) {
    if (shutdown)
        StopCinematic();
    else if (mCurrent != nullptr && !mCurrent->mExclusive)
        SkipCinematic();
    // A cinematic still current would be left holding freed objects: it ends before the family goes.
    if (mCurrent != nullptr) StopCinematic();
    mObjectManager->Clear();
}

bool cCinematicManager::IsCinematicPlaying(const char* name) const {
    return mCurrent != nullptr && name != nullptr && HashName(name) == HashName(mCurrentName.GetText());
}

void cCinematicManager::SetTime(float seconds) {
    mTime = seconds;
    if (mCurrent != nullptr) mCurrent->mCurrentTime = seconds;
}

void cCinematicManager::SetPaused(bool paused) {
    if (paused) {
        mPausedTime = mCurrent != nullptr ? mCurrent->mCurrentTime : 0.0f;
    } else {
        if (!mPaused) return;
        SetTime(mPausedTime);
    }
    mPaused = paused;
}

void tCineActiveEventList::Collect(cCineEvent* const* events, int32_t count, float previous, float current) {
    mCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const cCineEvent* event = events[i];
        if (!(previous <= event->mTime + event->mDuration && current >= event->mTime)) continue;
        if (mCount == MAX_ACTIVE_EVENTS) break;
        float fraction = 1.0f;
        if (event->mDuration > 0.0f) {
            fraction = (previous - event->mTime) / event->mDuration;
            fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
        }
        mEvents[mCount] = i;
        mFractions[mCount] = fraction;
        ++mCount;
    }
}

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
    std::memcpy(mPreviousEvents, mEvents, sizeof(int32_t) * static_cast<size_t>(mCount));
    mPreviousCount = mCount;
}

void tCineActiveEventList::EndAll(cCineEvent* const* events) {
    mCount = 0;
    for (int32_t i = 0; i < mPreviousCount; ++i) events[mPreviousEvents[i]]->OnEnd();
    mPreviousCount = 0;
}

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
    const bool pressed = held && !mSkipHeld;
    mSkipHeld = held;
    return pressed;
}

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
    for (int32_t i = 0; i < 4; ++i)
        render->DrawText(0.05f, 0.12f + 0.02f * static_cast<float>(i), 1.0f, 1.0f, 1.0f, 1.0f, lines[i], 0.0f, false,
                         1.0f);
}

void cCinematicManager::Update(float dt) {
    TraceServiceCall("cCinematicManager::Update");
    DrawCinematicInfo(mCurrentName.GetText(), mCurrent, mTime);
    if (mCurrent == nullptr || mPaused) return;
    // An exclusive cinematic's time waits for the world to stream in (START CINEMATIC's last step).
    if (!mPlaybackBegun) return;
    if (std::isfinite(dt) && dt > 0.0f) mTime += dt;
    mCurrent->AdvanceTime(mTime);
    CollectEvents(!(mSkipping && !mCurrent->mExclusive));
    if (mCurrent->mCurrentTime < mCurrent->mDuration) {
        if (!mCurrent->mExclusive) return;
        if (!gConfig.skip_easyvardo_cinematics) {
            const cFlow* flow = cFlow::Instance();
            const int32_t index = flow != nullptr ? flow->GetFlowIndex() : -1;
            const bool skippable = mCurrent->mSkippable || gConfig.allow_cinematics_skip;
            if (IsSkipPressed() && skippable && (index == cFlow::FLOW_GAMEPLAY || index == cFlow::FLOW_GAME_SHOW)) {
                StopFrontEndMovies();
                RequestSkip();
            }
            return;
        }
    }
    if (mCurrent->mLoop) {
        SetTime(0.0f);
        return;
    }
    if (mCurrent->mExclusive) {
        StopFrontEndMovies();
        PostFrontEndMessage("CineFinish");
        // SHUTDOWN CINEMATIC is queued once; until it runs the cinematic stays current.
        if (cGame* game = cGame::Instance()) game->QueueGameStateCommand(GS_SHUTDOWN_CINEMATIC, mScene);
        ReportPlayed("100");
        return;
    }
    EndCinematic();
}

void cCinematicManager::Advance(float seconds) {
    TraceServiceCall("cCinematicManager::Advance");
    if (mCurrent != nullptr && !mPaused && mPlaybackBegun && std::isfinite(seconds) && seconds > 0.0f) mTime += seconds;
}

void cCinematicManager::EndCinematic() {
    mPlayedFraction = 1.0f;
    mLastCinematic.CopyValuesFrom(*mCurrent);
    const float duration = mCurrent->mDuration;
    if (std::fabs(mTime - duration) > 1.0f && duration > 0.0f) {
        mPlayedFraction = mTime / duration;
        char text[32];
        std::snprintf(text, sizeof(text), "%4.2f", mPlayedFraction * 100.0f);
        ReportPlayed(text);
    }
    mEnded = &mLastCinematic;
    const bool exclusive = mCurrent->mExclusive;
    CineLog("[CINEMATIC] %s ends at %.2f of %.2f\n", mCurrentName.GetText(), mTime, duration);
    cCinematic* ended = mCurrent;
    mCurrent = nullptr;
    mActiveEvents.EndAll(ended->GetEvents());
    mStageTransform = MATRIX44{};
    mObjectManager->Clear();
    // A lighting event's take-over ends with the cinematic whatever its kind.
    GiveBackLighting();
    if (exclusive) mLoadState = 1;
    if (mLastCinematic.mFlushAudio) cAudioManager::Instance().PostByName("CinematicStop");
    if (cDrawRender* draw = cDrawRender::DrawInstance()) draw->WaitForAllDrawsFinished();
    if (exclusive) mWorldSaved = true;
    mSubstituteFrom.Set("");
    mSubstituteTo.Set("");
    mCameraStartValid = false;
    mCameraStartPosition = COORD3(0.0f, 0.0f, 0.0f);
    mPreviousName.Set(mCurrentName.GetText());
    mCurrentName.Set("");
    mLevelLoaded = false;
    mPlaybackBegun = false;
    mSkipping = false;
    if (!exclusive) {
        if (cAIManager* ai = AIOf(mScene)) ai->OnCinematicEnd(mEnded);
        mEnded = nullptr;
    }
    mPlayerIndex = NO_PLAYER;
    RestoreRenderState();
    PostFrontEndMessage("FEHidePlaceholder");
    PostFrontEndMessage("FEShowHud");
    if (cGame* game = cGame::Instance())
        for (int32_t i = 0; i < 4; ++i)
            if (auto* view = dynamic_cast<cCSMRenderView*>(game->GetViewport(i))) view->SetCameraAligned(true);
}

void cCinematicManager::SaveRenderState() {
    if (cDrawRender* draw = cDrawRender::DrawInstance()) draw->SetForceShaderVariant(true);
}

void cCinematicManager::RestoreRenderState() {
    if (cDrawRender* draw = cDrawRender::DrawInstance()) draw->SetForceShaderVariant(false);
}

void cCinematicManager::SetStageTransform(const COORD3& position, float heading) {
    const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
    mStageTransform = MATRIX44::FromQuatTranslation(turn, position);
}

void cCinematicManager::SetActorNameSubstitution(const char* from, const char* to) {
    mSubstituteFrom.Set(from != nullptr ? from : "");
    mSubstituteTo.Set(to != nullptr ? to : "");
}

COORD3 cCinematicManager::GetStreamingPosition() const {
    if (mCurrent != nullptr && mCurrent->mIsStreamingWorldFixed) return mCurrent->mStreamingWorldFixedPos;
    if (mCurrent != nullptr && !mCurrent->mStreamingWorldOn && mCameraStartValid) return mCameraStartPosition;
    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(14) : nullptr;
    return view != nullptr ? view->GetCamera().mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

void cCinematicManager::RegisterNamedZombie(cZombieInfo* zombie, uint32_t nameHash) {
    for (int32_t i = 0; i < mNamedZombieCount; ++i)
        if (mNamedZombies[i].mNameHash == nameHash) return;
    // A full table gives its last entry to the newest zombie.
    const int32_t slot = mNamedZombieCount < MAX_NAMED_ZOMBIES ? mNamedZombieCount++ : MAX_NAMED_ZOMBIES - 1;
    mNamedZombies[slot].mZombie = zombie;
    mNamedZombies[slot].mNameHash = nameHash;
}

cZombieInfo* cCinematicManager::FindNamedZombie(uint32_t nameHash) const {
    for (int32_t i = 0; i < mNamedZombieCount; ++i)
        if (mNamedZombies[i].mNameHash == nameHash && mNamedZombies[i].mZombie != nullptr)
            return mNamedZombies[i].mZombie;
    return nullptr;
}

void cCinematicManager::TakeOverLighting() {
    if (mLighting == nullptr || mCurrent == nullptr || mLightingTaken) return;
    mSavedLightingMode = mLighting->mMode;
    mSavedVolumeSwitch = gLightContextVolumesOn;
    mLighting->mMode = cLightingManager::MODE_CINEMATIC;
    mLightingTaken = true;
}

void cCinematicManager::GiveBackLighting() {
    if (mLightingTaken && mLighting != nullptr) {
        mLighting->mMode = mSavedLightingMode;
        gLightContextVolumesOn = mSavedVolumeSwitch;
    }
    mLightingTaken = false;
}

void cCinematicManager::Render(int32_t) { TraceServiceCall("cCinematicManager::Render"); }

void cCinematicManager::PostRender(int32_t) { TraceServiceCall("cCinematicManager::PostRender"); }
