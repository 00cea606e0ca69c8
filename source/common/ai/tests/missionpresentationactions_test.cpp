// The presentation actions on a fixture world: the fades' AV events, effects and their scatter, the
// sent-event log, the once-only container, the case-file request, audio, and the KXR match's steps.
#include "source/common/ai/missionmanager/missionpresentationactions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/level.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameshowscreens.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::cMemoryStream;
using missiontest::Executed;
using missiontest::LoadInto;

// The AV events the scene's hub hands out, in order.
class cAVRecorder : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override { mIds.push_back(event->mId); }
    std::vector<int32_t> mIds;
};

std::vector<cNegotiateOperationBroadcastEvent>& Requests() {
    static std::vector<cNegotiateOperationBroadcastEvent> requests;
    return requests;
}
void KeepRequest(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    Requests().push_back(*static_cast<cNegotiateOperationBroadcastEvent*>(event));
}

class MissionPresentationActions : public testing::Test {
protected:
    void SetUp() override {
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 0, 0, 0, 0);
        AV().AddListener(&mAV);
        // The packs are recorded in their slots; the test has no pack files.
        cFEPackManager::Create(0, {});
    }
    void TearDown() override {
        AV().RemoveListener(&mAV);
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        cBroadcastManager::ClearMissionActionBatch();
        gMissionActionExecutionLevel = 0;
        ForgetPacks();
        cFEPackManager::DestroyGlobal();
        cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
        gKXRMatchRunning = gGameShowPendingInput = false;
    }
    static void ForgetPacks() {
        for (const char* pack : {"ingame", "ingamep", "lwnhud"}) cFEPackManager::UnloadPack(pack);
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    cAVManager& AV() { return *mWorld.Scene().GetAIManager()->GetAVManager(); }
    cBroadcastManager& Broadcasts() { return *mWorld.Scene().GetAIManager()->GetBroadcastManager(); }
    template <typename T>
    T* Find(const char* name) {
        cAssetFactoryObject* object = mWorld.Scene().GetMissionObjectManager()->FindByHash(HashName(name), nullptr);
        return object != nullptr && object->GetType() == T::TYPE ? static_cast<T*>(object) : nullptr;
    }
    // Loads the text and runs its first mission's start trigger for the player; the actions performed.
    std::vector<std::string> Run(const std::string& text, int32_t player = 0) {
        LoadInto(mWorld.Scene(), text.c_str());
        return RunAgain(player);
    }
    std::vector<std::string> RunAgain(int32_t player = 0) {
        testing::internal::CaptureStdout();
        Missions().GetMission(0)->RunTriggers(player, HashName("cMissionOnEnter"));
        return Executed(testing::internal::GetCapturedStdout());
    }
    // Every effect definition the spawner can start, bursting long enough to stay alive in a case.
    cParticleEffectManager& RegisterEffects() {
        cParticleEffectManager& particles = mWorld.Scene().GetAIManager()->GetEffectSpawner()->GetParticleManager();
        particles.ResetAll();
        for (int32_t id = 1; id <= cEffectSpawner::NUM_EFFECTS; ++id)
            particles.GetDefinition(particles.AddDefinition(cEffectSpawner::GetParticleName(id)))->mBurstLength = 300;
        return particles;
    }

    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cAVRecorder mAV;
};

// FadeDown posts 117 for an instant fade (before a slow one), 115 for a slow one, else 113, and marks
// the screen faded; FadeUp posts 116 or 114 and clears the mark. "ForActivePlayer" acts only for the
// machine's own player (0 here).
TEST_F(MissionPresentationActions, TheFadesPostTheirAVEventsForTheRightPlayer) {
    struct tCase {
        const char* mAction;
        int32_t mPlayer;
        int32_t mEvent;  // 0: none
        bool mFadedDown;
    };
    const tCase cases[] = {
        {"cMissionFadeDown F { InstantFade = \"true\" SlowFade = \"true\" }", 0, 117, true},
        {"cMissionFadeDown F { SlowFade = \"true\" }", 0, 115, true},
        {"cMissionFadeDown F { }", 0, 113, true},
        {"cMissionFadeUp F { SlowFade = \"true\" }", 0, 116, false},
        {"cMissionFadeUp F { }", 0, 114, false},
        {"cMissionFadeDown F { ForActivePlayer = \"true\" }", 1, 0, false},
        {"cMissionFadeDown F { ForActivePlayer = \"true\" }", 0, 113, true},
        {"cMissionFadeUp F { ForActivePlayer = \"true\" }", 1, 0, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mAction);
        // An action that acts flips the mark; one that does not keeps it.
        Missions().mFadedDown = c.mEvent != 0 ? !c.mFadedDown : c.mFadedDown;
        mAV.mIds.clear();
        Run(std::string("cMissionDefinition Fade { cMissionOnEnter FadeStart { ") + c.mAction + " } }\n", c.mPlayer);
        EXPECT_EQ(mAV.mIds, c.mEvent != 0 ? std::vector<int32_t>{c.mEvent} : std::vector<int32_t>{});
        EXPECT_EQ(Missions().mFadedDown, c.mFadedDown);
    }
}

// Three effects scattered by a noise of 2 lie within 1 of the location on x and z and at its height,
// belong to no player when the player may be hurt, loop as asked and take the rotation; a number of 0
// starts none; a zero rotation reads as no turn.
TEST_F(MissionPresentationActions, StartEffectScattersItsInstancesAboutTheLocation) {
    cParticleEffectManager& particles = RegisterEffects();
    const int32_t before = particles.GetLiveCount();
    Run("cMissionDefinition Fx { cMissionOnEnter FxStart {\n"
        "  cMissionStartEffect Sparks { Location = \"10,2,-4\" EffectEnum = 5 Number = 3 Noise = 2 Loop = \"true\"\n"
        "    VardoCanBeHarmedFromEffect = \"true\" Rotation = \"0,0,0,0\" }\n"
        "  cMissionStartEffect Owned { Location = \"1,1,1\" EffectEnum = 6 }\n"
        "  cMissionStartEffect None { Location = \"1,1,1\" EffectEnum = 6 Number = 0 } } }\n",
        1);
    EXPECT_EQ(particles.GetLiveCount() - before, 4);
    const cMissionStartEffect* sparks = Find<cMissionStartEffect>("Sparks");
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->mRotation.w, 1.0f);
    EXPECT_EQ(sparks->mRotation.x, 0.0f);
    int32_t scattered = 0;
    for (int32_t slot = 0; slot < 256; ++slot) {
        const tParticleEffectInstance* instance = particles.GetEffect(cParticleEffectManager::MakeHandle(slot));
        if (instance == nullptr || !particles.IsAlive(cParticleEffectManager::MakeHandle(slot))) continue;
        if (instance->mOwner != reinterpret_cast<const void*>(intptr_t{4})) continue;
        ++scattered;
        EXPECT_LE(std::fabs(instance->mPosition.x - 10.0f), 1.0f);
        EXPECT_LE(std::fabs(instance->mPosition.z + 4.0f), 1.0f);
        EXPECT_EQ(instance->mPosition.y, 2.0f);
        EXPECT_NE(instance->mFlags & tParticleEffectInstance::FLAG_LOOPING, 0);
    }
    EXPECT_EQ(scattered, 3);
    const int32_t owned = Find<cMissionStartEffect>("Owned")->mLastHandle;
    ASSERT_NE(particles.GetEffect(owned), nullptr);
    EXPECT_EQ(particles.GetEffect(owned)->mOwner, reinterpret_cast<const void*>(intptr_t{1})) << "the record's player";
    EXPECT_EQ(particles.GetEffect(owned)->mFlags & tParticleEffectInstance::FLAG_LOOPING, 0);
    EXPECT_EQ(Find<cMissionStartEffect>("None")->mLastHandle, -1);
    // The scatter itself: half the noise either side.
    const COORD3 low = cMissionStartEffect::ScatteredPosition(COORD3(10.0f, 2.0f, -4.0f), 2.0f, 0.0f, 0.0f);
    const COORD3 high = cMissionStartEffect::ScatteredPosition(COORD3(10.0f, 2.0f, -4.0f), 2.0f, 0.999f, 0.5f);
    EXPECT_FLOAT_EQ(low.x, 9.0f);
    EXPECT_FLOAT_EQ(low.z, -5.0f);
    EXPECT_NEAR(high.x, 10.998f, 1e-4f);
    EXPECT_FLOAT_EQ(high.z, -4.0f);
    particles.ResetAll();
}

// With "DialogManagerOnly" the event only joins the ring of the last 64 sent; without it the event goes
// to the missions.
TEST_F(MissionPresentationActions, SendEventKeepsTheLast64InItsLogOrTellsTheMissions) {
    Run("cMissionDefinition Log { cMissionOnEnter LogStart { cMissionSendEvent Note { Value = \"Heard\" "
        "DialogManagerOnly = \"true\" } } }\n");
    const uint32_t heard = HashName("Heard");
    for (int32_t i = 1; i < 65; ++i) RunAgain();
    int32_t kept = 0;
    for (int32_t entry : Missions().mSentEventLog) kept += static_cast<uint32_t>(entry) == heard ? 1 : 0;
    EXPECT_EQ(kept, 64);
    EXPECT_EQ(Missions().mSentEventIndex, 1) << "65 writes wrap once";
    EXPECT_NE(Missions().GetLastMissionEventHash(), heard) << "the missions heard nothing";

    Run("cMissionDefinition Tell { Module = 0 StartTime = 0 Duration = 86400\n"
        "  cMissionOnEnter TellStart { cMissionSendEvent Signal { Value = \"Told\" } } }\n");
    EXPECT_EQ(Missions().GetLastMissionEventHash(), HashName("Told"));
}

// Under a timer that fires twice the container's children run once; its started flag is saved after the
// done flag and read back.
TEST_F(MissionPresentationActions, StartNotificationRunsItsChildrenOnceAndSavesThatItDid) {
    Run("cMissionDefinition Once { cMissionOnEnter OnceStart { cMissionStartNotification Note {\n"
        "  cMissionAction NoteStep { } } } }\n");
    const std::vector<std::string> again = RunAgain();
    for (const std::string& name : again) EXPECT_NE(name, "NoteStep") << "the second run runs nothing";
    cMissionStartNotification* note = Find<cMissionStartNotification>("Note");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->mStarted);
    cMemoryStream stream;
    uint32_t cursor = 0;
    ASSERT_TRUE(note->Serialise(&stream, &cursor, 0));
    ASSERT_EQ(stream.mBytes.size(), 3u) << "done, started, the child's done";
    EXPECT_EQ(stream.mBytes[1], 1);
    stream.mBytes[1] = 0;
    stream.mReading = true;
    cursor = 0;
    ASSERT_TRUE(note->Serialise(&stream, &cursor, 0));
    EXPECT_FALSE(note->mStarted) << "a save that holds it clear lets it run again";
}

TEST_F(MissionPresentationActions, StartNotificationUnderATimerFiringTwiceRunsItsChildrenOnce) {
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Timed { MissionType = 8 StartTime = 0 Duration = 86400\n"
             "  cMissionTimer Twice { TriggerXTimes = 2 DeltaTimeSecondsRealTime = 1\n"
             "    cMissionStartNotification Note { cMissionAction NoteStep { } } } }\n");
    cMission* mission = Missions().GetMission(0);
    ASSERT_NE(mission, nullptr);
    testing::internal::CaptureStdout();
    Missions().StartMission(mission);
    for (int32_t i = 0; i < 20; ++i) Missions().UpdatePendingActions(0.25f);
    const std::vector<std::string> ran = Executed(testing::internal::GetCapturedStdout());
    int32_t steps = 0;
    for (const std::string& name : ran) steps += name == "NoteStep" ? 1 : 0;
    EXPECT_EQ(steps, 1);
}

// The case-file request goes to the host's negotiation (kind 3, operation 0) for the local player with
// the case and chapter counted from 0 and the pending value, which it clears; event type 9 takes the
// first failed special mission, type 6 turns case 2 chapter 2 into value 3 and stops once the story was
// abandoned; a player whose front end is blocked asks nothing.
TEST_F(MissionPresentationActions, ShowCaseFileScreenAsksTheNegotiationForItsCase) {
    const auto saved = Broadcasts().GetHandler(cNegotiateOperationBroadcastEvent::TYPE);
    Broadcasts().SetHandler(cNegotiateOperationBroadcastEvent::TYPE, KeepRequest);
    struct tCase {
        const char* mProperties;
        int32_t mPending;
        bool mAbandoned;
        bool mBlocked;
        bool mAsked;
        int32_t mCase, mChapter, mValue;
    };
    const tCase cases[] = {
        {"Case = 3 Chapter = 2 EventType = 1 ShowSavePrompt = \"true\"", 7, false, false, true, 2, 1, 7},
        {"Case = 2 Chapter = 2 EventType = 6", 1, false, false, true, 1, 1, 3},
        {"Case = 2 Chapter = 2 EventType = 6", 1, true, false, false, 0, 0, 0},
        {"Case = 3 Chapter = 1 EventType = 1", 0, false, true, false, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mProperties);
        Requests().clear();
        Missions().mPendingCaseFileValue = c.mPending;
        cFEManager::SetPlayerBlocked(0, c.mBlocked);
        LoadInto(mWorld.Scene(), (std::string("cMissionDefinition Case { cMissionOnEnter CaseStart {\n"
                                              "  cMissionShowCaseFileScreen File { ") +
                                  c.mProperties + " } } }\n")
                                     .c_str());
        Missions().mStoryAbandoned = c.mAbandoned;
        Missions().GetMission(0)->RunTriggers(1, HashName("cMissionOnEnter"));
        cFEManager::SetPlayerBlocked(0, false);
        ASSERT_EQ(Requests().size(), c.mAsked ? 1u : 0u);
        EXPECT_EQ(Missions().mPendingCaseFileValue, 0) << "taken in every case";
        if (!c.mAsked) continue;
        const cNegotiateOperationBroadcastEvent& request = Requests()[0];
        EXPECT_EQ(request.mOpType, 3);
        EXPECT_EQ(request.mAction, 0);
        EXPECT_EQ(request.mPlayerId, 0) << "the local player";
        ASSERT_TRUE(request.mIsCaseFileInfoValid);
        EXPECT_EQ(request.mCaseFileInfo.mCaseNumber, c.mCase);
        EXPECT_EQ(request.mCaseFileInfo.mChapterNumber, c.mChapter);
        EXPECT_EQ(request.mCaseFileInfo.mCaseFailReason, c.mValue);
    }
    Missions().mStoryAbandoned = false;
    Broadcasts().SetHandler(cNegotiateOperationBroadcastEvent::TYPE, saved);
}

TEST_F(MissionPresentationActions, ACaseFileOfAFailedSpecialMissionNamesThatMission) {
    const auto saved = Broadcasts().GetHandler(cNegotiateOperationBroadcastEvent::TYPE);
    Broadcasts().SetHandler(cNegotiateOperationBroadcastEvent::TYPE, KeepRequest);
    Requests().clear();
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Special1 { MissionType = 5 }\n"
             "cMissionDefinition Special2 { MissionType = 5 }\n"
             "cMissionDefinition Case { cMissionOnEnter CaseStart {\n"
             "  cMissionShowCaseFileScreen File { Case = 9 Chapter = 1 EventType = 9 } } }\n");
    ASSERT_EQ(Missions().GetSpecialMissionCount(), 2);
    Missions().GetSpecialMission(1)->mState = MISSION_STATE_FAILED;
    Missions().FindMission("Case")->RunTriggers(0, HashName("cMissionOnEnter"));
    Broadcasts().SetHandler(cNegotiateOperationBroadcastEvent::TYPE, saved);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].mCaseFileInfo.mCaseNumber, 1) << "the second special mission, counted from 0";
}

// The audio parameter is set by its name's hash, the audio event posted by name; empty names do nothing;
// the audio scene is only kept.
TEST_F(MissionPresentationActions, TheAudioActionsReachTheAudioManager) {
    cAudioManager& audio = cAudioManager::Instance();
    audio.ClearNamedPosts();
    const int32_t params = audio.GetGlobalParamCount();
    Run("cMissionDefinition Sound { cMissionOnEnter SoundStart {\n"
        "  cMissionSetAudioParam Param { AudioParamName = \"Tension\" AudioParamValue = 0.75 }\n"
        "  cMissionSetAudioParam NoParam { AudioParamValue = 2 }\n"
        "  cMissionSendAudioEvent Post { AudioEvent = \"SirenWail\" }\n"
        "  cMissionSendAudioEvent NoPost { }\n"
        "  cMissionSetActiveAudioScene Scene { ActiveAudioScene = \"Mall\" } } }\n");
    EXPECT_EQ(audio.GetGlobalParamCount() - params, 1);
    EXPECT_EQ(audio.GetLastGlobalParam(), HashName("Tension"));
    EXPECT_FLOAT_EQ(audio.GetLastGlobalParamValue(), 0.75f);
    ASSERT_EQ(audio.GetNamedPostCount(), 1);
    EXPECT_STREQ(audio.GetNamedPost(0)->mName, "SirenWail");
    EXPECT_STREQ(Find<cMissionSetActiveAudioScene>("Scene")->mActiveAudioScene.GetText(), "Mall");
    audio.ClearNamedPosts();
}

// Prepare swaps the in-game pack for the show's, switches to screen set 8, sets the level's zone word and
// switches minigame 5 on; without a start the show's interface stays. End brings the in-game interface
// back ("ingamep" in the prologue both ways), shows the loading screen, returns the controller to state
// 1 and clears the match and busy flags; switch off turns minigame 5 off; other operations do nothing.
TEST_F(MissionPresentationActions, TheKXRMatchSwitchesTheInterfaceInAndOut) {
    for (bool prologue : {false, true}) {
        SCOPED_TRACE(prologue ? "prologue" : "story");
        const auto savedConfig = gConfig.enable_prolog_experience;
        gConfig.enable_prolog_experience = prologue;
        const char* inGame = prologue ? "ingamep" : "ingame";
        ForgetPacks();
        cFEPackManager::LoadPack(inGame);
        Run("cMissionDefinition Match { cMissionOnEnter MatchStart { cMissionKXRMatch Prepare { Operation = 0 } } }\n");
        EXPECT_FALSE(cFEPackManager::IsPackLoaded(inGame));
        EXPECT_TRUE(cFEPackManager::IsPackLoaded("lwnhud"));
        EXPECT_EQ(cFESystem::GetScreenSet(), 8);
        EXPECT_EQ(mWorld.Scene().GetAIManager()->GetLevel()->GetLevelInfo().mZoneMask, -65008);
        cMiniGameManager& minigames = *mWorld.Scene().GetAIManager()->GetMiniGameManager();
        EXPECT_TRUE(minigames.IsMiniGameSwitchedOn(5));
        EXPECT_FALSE(gKXRMatchRunning);

        gKXRMatchRunning = gGameShowPendingInput = true;
        minigames.SetBusy(true);
        Run("cMissionDefinition Match { cMissionOnEnter MatchStart { cMissionKXRMatch End { Operation = 2 } } }\n");
        EXPECT_FALSE(minigames.IsBusy()) << "the match's busy mark goes with it";
        EXPECT_TRUE(cFEPackManager::IsPackLoaded(inGame));
        EXPECT_FALSE(cFEPackManager::IsPackLoaded("lwnhud"));
        EXPECT_FALSE(cFEPackManager::IsPackLoaded(prologue ? "ingame" : "ingamep"));
        EXPECT_EQ(cFESystem::GetScreenSet(), 7);
        EXPECT_EQ(cController::GetState(), 1u);
        EXPECT_FALSE(gKXRMatchRunning);
        EXPECT_FALSE(gGameShowPendingInput);

        Run("cMissionDefinition Match { cMissionOnEnter MatchStart { cMissionKXRMatch Other { Operation = 7 }\n"
            "  cMissionKXRMatch Off { Operation = 3 } } }\n");
        EXPECT_FALSE(minigames.IsMiniGameSwitchedOn(5));
        EXPECT_EQ(cFESystem::GetScreenSet(), 7) << "operation 7 does nothing";
        gConfig.enable_prolog_experience = savedConfig;
    }
}

// The start clears the show's record, sets the match and busy flags, clears every player's animation
// request, sets its match flags, starts minigame 5 and goes to the show's screen.
TEST_F(MissionPresentationActions, TheKXRMatchStartsMinigameFiveWithEveryPlayerReady) {
    cMiniGameManager& minigames = *mWorld.Scene().GetAIManager()->GetMiniGameManager();
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->mControlState = 2;
    const int32_t screens = cFEManager::GetScreenRequestCount();
    Run("cMissionDefinition Match { cMissionOnEnter MatchStart { cMissionKXRMatch Start { } } }\n");
    EXPECT_TRUE(gKXRMatchRunning);
    EXPECT_TRUE(minigames.IsBusy());
    EXPECT_EQ(minigames.GetCurrentMiniGame(), 5);
    EXPECT_EQ(cFEManager::GetScreenRequestCount(), screens + 1);
    EXPECT_STREQ(cFEManager::GetRequestedScreen(), "GSBikeTutorial");
    EXPECT_TRUE(player->GetStatusInfo().mMatchFlags[0]);
    EXPECT_TRUE(player->GetStatusInfo().mMatchFlags[1]);
    EXPECT_EQ(player->mControlState, 0);
    EXPECT_FALSE(player->GetStatusInfo().HasAnimRequest());
    minigames.SetBusy(false);
}

// A machine joining a running match hears LawnmowerEvent kind 2: it prepares the show's interface and
// joins minigame 5 with the event's time and scores, goes to the show's screen and tells it of the join.
TEST_F(MissionPresentationActions, TheJoinInProgressEventPreparesAndJoinsTheMatch) {
    ForgetPacks();
    cFEPackManager::LoadPack("ingame");
    cFEManager::ClearEvents();
    const int32_t scores[cLawnmowerBroadcastEvent::NUM_SCORES] = {1, 2, 3, 4};
    cLawnmowerBroadcastEvent join(2, 30.0f, scores);
    join.mRoutingMode = BROADCAST_LOCAL_ONLY;
    Broadcasts().Broadcast(join, __FILE__, __LINE__);
    EXPECT_TRUE(cFEPackManager::IsPackLoaded("lwnhud"));
    EXPECT_FALSE(cFEPackManager::IsPackLoaded("ingame"));
    EXPECT_EQ(cFESystem::GetScreenSet(), 8);
    cMiniGameManager& minigames = *mWorld.Scene().GetAIManager()->GetMiniGameManager();
    EXPECT_EQ(minigames.GetCurrentMiniGame(), 5);
    EXPECT_TRUE(minigames.IsBusy());
    EXPECT_TRUE(gKXRMatchRunning);
    EXPECT_STREQ(cFEManager::GetRequestedScreen(), "GSBikeTutorial");
    ASSERT_EQ(cFEManager::GetEventCount(), 1);
    EXPECT_EQ(cFEManager::GetEvent(0).mKind, 3);
    EXPECT_EQ(cFEManager::GetEvent(0).mHash, HashName("join_in_progress"));
    EXPECT_EQ(cFEManager::GetEvent(0).mArg, 0);
    cFEManager::ClearEvents();
    minigames.SetBusy(false);
}

}  // namespace
