// The camera, cinematic and teleport actions on a fixture world: the title swap and the cinematic
// request, the teleport of the player and the party (inside a cinematic, everyone, or the player
// alone), the spawn point's placement, the camera turn and the look-at shot.
#include "source/common/ai/missionmanager/missioncameraactions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "library/frontendlib/common/femanager.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::LoadInto;

std::vector<cZombieHitActorBroadcastEvent>& Hits() {
    static std::vector<cZombieHitActorBroadcastEvent> hits;
    return hits;
}
void KeepHit(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    Hits().push_back(*static_cast<cZombieHitActorBroadcastEvent*>(event));
}

std::vector<cPlayCinematicBroadcastEvent>& Plays() {
    static std::vector<cPlayCinematicBroadcastEvent> plays;
    return plays;
}
void KeepPlay(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    Plays().push_back(*static_cast<cPlayCinematicBroadcastEvent*>(event));
}

// Apart on the ground: the fixture has no floor for the formation to stand anyone on.
float Distance(const COORD3& a, const COORD3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class MissionCameraActions : public testing::Test {
protected:
    void SetUp() override {
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 0, 0, 0, 0);
        mSavedPlay = Broadcasts().GetHandler(cPlayCinematicBroadcastEvent::TYPE);
        Broadcasts().SetHandler(cPlayCinematicBroadcastEvent::TYPE, KeepPlay);
        Plays().clear();
    }
    void TearDown() override {
        Broadcasts().SetHandler(cPlayCinematicBroadcastEvent::TYPE, mSavedPlay);
        for (cGameActor* npc : mNPCs) Party().DropActor(npc);
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
        mWorld.Scene().GetLayoutObjectManager()->DeleteAll();
        cBroadcastManager::ClearMissionActionBatch();
        gMissionActionExecutionLevel = 0;
        cFEManager::SetRegisteredTrademarkTitle(false);
        cTimeManager::SetMissionStoryHalt(false);
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    cBroadcastManager& Broadcasts() { return *mWorld.Scene().GetAIManager()->GetBroadcastManager(); }
    cNPCPartyManager& Party() { return *mWorld.Scene().GetAIManager()->GetNPCPartyManager(); }
    cGameActor& Player() { return *mWorld.Scene().GetPlayer(0); }
    template <typename T>
    T* Find(const char* name) {
        cAssetFactoryObject* object = mWorld.Scene().GetMissionObjectManager()->FindByHash(HashName(name), nullptr);
        return object != nullptr && object->GetType() == T::TYPE ? static_cast<T*>(object) : nullptr;
    }
    void Run(const std::string& text, int32_t player = 0) {
        LoadInto(mWorld.Scene(), text.c_str());
        testing::internal::CaptureStdout();
        Missions().GetMission(0)->RunTriggers(player, HashName("cMissionOnEnter"));
        mLog = testing::internal::GetCapturedStdout();
    }
    // A party member led by player 0, standing at the position, in the activity.
    cGameActor* Member(const char* name, const COORD3& at, int32_t activity) {
        mCharacters.push_back(std::make_unique<missiontest::cSurvivor>(name));
        tSpawnNPCRequest request;
        request.mCharacter = mCharacters.back().get();
        request.mRequestedSlot = mWorld.Scene().GetActorManager()->FindFreeNPCSlot();
        cGameActor* npc = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        EXPECT_NE(npc, nullptr) << name;
        if (npc == nullptr) return nullptr;
        npc->SetPosition(at);
        EXPECT_TRUE(Party().AddMember(npc));
        cNPCStatusInfo* status = npc->GetNPCStatusInfo();
        status->mSurvivor.mFollowTarget = &Player();
        status->mSurvivor.mActivity = activity;
        mNPCs.push_back(npc);
        return npc;
    }
    void AddSpawnPoint(const char* text) {
        cLayoutObjectManager* layout = mWorld.Scene().GetLayoutObjectManager();
        const char* cursor = text;
        ASSERT_TRUE(layout->ParseFile(text, &cursor, nullptr, 0, "layout.txt"));
    }

    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cBroadcastManager::tHandler mSavedPlay = nullptr;
    std::vector<std::unique_ptr<missiontest::cSurvivor>> mCharacters;
    std::vector<cGameActor*> mNPCs;
    std::string mLog;
};

// The title cinematic takes its second form only under the registered-trademark title; the request is
// for the event's player with the name cut to 63 characters; the clock pauses, the front end
// hears of it, the mission manager keeps the action, its player and the origin, and the action is done.
TEST_F(MissionCameraActions, TheCinematicAsksForItsCinematicWithTheClockPaused) {
    struct tCase {
        std::string mName;
        bool mTrademark;
        std::string mPlayed;
    };
    const std::string longName(80, 'c');
    const tCase cases[] = {{"002a_qv2_title", true, "002b_qv2_title"},
                           {"002a_qv2_title", false, "002a_qv2_title"},
                           {longName, false, longName.substr(0, 63)}};
    cTimeManager& clock = *mWorld.Scene().GetAIManager()->GetTimeManager();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cFEManager::SetRegisteredTrademarkTitle(c.mTrademark);
        Plays().clear();
        clock.mPaused = false;
        const int32_t starts = cFEManager::GetCinematicStartCount();
        Run("cMissionDefinition Show { cMissionOnEnter ShowStart { cMissionCinematic Play { CinematicName = \"" +
                c.mName + "\" } } }\n",
            1);
        ASSERT_EQ(Plays().size(), 1u);
        EXPECT_EQ(std::string(Plays()[0].mCinematicName), c.mPlayed);
        EXPECT_EQ(Plays()[0].mPlayerId, 1);
        EXPECT_TRUE(clock.mPaused);
        EXPECT_EQ(cFEManager::GetCinematicStartCount(), starts + 1);
        const cMissionCinematic* play = Find<cMissionCinematic>("Play");
        EXPECT_TRUE(play->mDone);
        EXPECT_EQ(Missions().mLastCinematicAction, play);
        EXPECT_EQ(Missions().mLastCinematicPlayer, 1);
    }
}

// "017_another_way_1" enables the safe house's arrival story; with the story halted the children run in
// place of the cinematic.
TEST_F(MissionCameraActions, TheArrivalCinematicMarksTheSafeHouseAndAHaltedStoryRunsTheChildren) {
    cSafeHouseManager& safeHouse = *mWorld.Scene().GetAIManager()->GetSafeHouseManager();
    safeHouse.SetArrivalStoryEnabled(false);
    Run("cMissionDefinition Arrive { cMissionOnEnter ArriveStart { cMissionCinematic Play { CinematicName = "
        "\"017_another_way_1\" } } }\n");
    EXPECT_TRUE(safeHouse.IsArrivalStoryEnabled());
    EXPECT_EQ(Plays().size(), 1u);
    Plays().clear();
    cTimeManager::SetMissionStoryHalt(true);
    Run("cMissionDefinition Halted { cMissionOnEnter HaltedStart { cMissionCinematic Play { CinematicName = "
        "\"010_any\" cMissionAction After { } } } }\n");
    EXPECT_TRUE(Plays().empty());
    EXPECT_NE(mLog.find("[EXECUTE] After\n"), std::string::npos) << mLog;
    EXPECT_TRUE(Find<cMissionCinematic>("Play")->mDone);
}

// A cinematic the settings skip plays nothing, so no cinematic end would ever release a hold: the
// children run at once, the missions are not held and the clock keeps running.
TEST_F(MissionCameraActions, ACinematicTheSettingsSkipRunsItsChildrenAndHoldsNothing) {
    cTimeManager& clock = *mWorld.Scene().GetAIManager()->GetTimeManager();
    clock.mPaused = false;
    const int32_t skip = gConfig.skip_cinematics;
    gConfig.skip_cinematics = 1;
    Run("cMissionDefinition Skipped { cMissionOnEnter SkippedStart { cMissionCinematic Play { CinematicName = "
        "\"030_any\" cMissionAction After { } } } }\n");
    gConfig.skip_cinematics = skip;
    EXPECT_TRUE(Plays().empty());
    EXPECT_NE(mLog.find("[EXECUTE] After\n"), std::string::npos) << mLog;
    EXPECT_TRUE(Find<cMissionCinematic>("Play")->mDone);
    EXPECT_EQ(Missions().mHeldScriptedAction, nullptr);
    EXPECT_EQ(Missions().mHeldCinematicAction, nullptr);
    EXPECT_FALSE(clock.mPaused);
    EXPECT_TRUE(Missions().CanUpdate());
}

// The cinematic's origin is the leader of the first member that has one; with no party it is the zero
// vector.
TEST_F(MissionCameraActions, TheCinematicsOriginIsWhereThePartysLeaderStands) {
    Player().SetPosition(COORD3(7.0f, 0.0f, -3.0f));
    const std::string play =
        "cMissionDefinition Show { cMissionOnEnter ShowStart { cMissionCinematic Play { CinematicName = \"040_any\" } "
        "} }\n";
    Missions().mCinematicOrigin = COORD3(1.0f, 1.0f, 1.0f);
    Run(play);
    EXPECT_EQ(Distance(Missions().mCinematicOrigin, COORD3(0.0f, 0.0f, 0.0f)), 0.0f) << "no party";
    cGameActor* unled = Member("srv_unled", COORD3(30.0f, 0.0f, 30.0f), 1);
    cGameActor* led = Member("srv_led", COORD3(40.0f, 0.0f, 40.0f), 1);
    ASSERT_NE(led, nullptr);
    unled->GetNPCStatusInfo()->mSurvivor.mFollowTarget = nullptr;
    Run(play);
    EXPECT_EQ(Distance(Missions().mCinematicOrigin, COORD3(7.0f, 0.0f, -3.0f)), 0.0f) << "the second member's leader";
}

// Who comes along: not a member walking to its own point; near the reference point (under 12 units);
// everyone when the reference point is the zero vector.
TEST_F(MissionCameraActions, APartyMemberComesAlongWhenNearTheReferencePoint) {
    struct tCase {
        int32_t mActivity;
        COORD3 mAt;
        COORD3 mReference;
        bool mTaken;
    };
    const tCase cases[] = {
        {1, {11.9f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.001f}, true}, {1, {12.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true},
        {1, {12.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, false},  {1, {500.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true},
        {2, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, false},   {2, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mAt.x);
        EXPECT_EQ(IsPartyMemberTaken(c.mActivity, c.mAt, c.mReference), c.mTaken);
    }
}

// A teleport inside a cinematic takes the members near the cinematic's origin, not those near the
// player; a member walking to its own point stays.
TEST_F(MissionCameraActions, ATeleportInsideACinematicTakesThePartyNearTheCinematicOrigin) {
    Player().SetPosition(COORD3(100.0f, 0.0f, 100.0f));
    cGameActor* byOrigin = Member("srv_near_origin", COORD3(52.0f, 0.0f, 50.0f), 1);
    cGameActor* byPlayer = Member("srv_near_player", COORD3(101.0f, 0.0f, 100.0f), 1);
    cGameActor* walking = Member("srv_walking", COORD3(51.0f, 0.0f, 50.0f), 2);
    ASSERT_NE(walking, nullptr);
    LoadInto(mWorld.Scene(),
             "cMissionDefinition Scene { cMissionOnEnter SceneStart { cMissionCinematic Play {\n"
             "  CinematicName = \"030_any\"\n"
             "  cMissionTeleportPlayer Move { Location = \"-20,0,-20\" } } } }\n");
    // The cinematic's origin, as the cinematic action stored it when it started.
    Missions().mCinematicOrigin = COORD3(50.0f, 0.0f, 50.0f);
    cMissionActionExecuteBroadcastEvent record;
    record.Set(Find<cMissionTeleportPlayer>("Move"), Missions().GetMission(0), 0);
    Find<cMissionTeleportPlayer>("Move")->Execute(&mWorld.Scene(), record);
    const COORD3 target(-20.0f, 0.0f, -20.0f);
    EXPECT_LT(Distance(Player().GetPosition(), target), 5.0f);
    EXPECT_LT(Distance(byOrigin->GetPosition(), target), 5.0f) << "near the cinematic's origin";
    EXPECT_EQ(Distance(byPlayer->GetPosition(), COORD3(101.0f, 0.0f, 100.0f)), 0.0f) << "near the player only";
    EXPECT_EQ(Distance(walking->GetPosition(), COORD3(51.0f, 0.0f, 50.0f)), 0.0f) << "walking to its point";
}

// The actions under a cinematic wait for its end and then run for the cinematic's player; until then the
// missions are held.
TEST_F(MissionCameraActions, TheActionsUnderACinematicRunWhenItEnds) {
    Player().SetPosition(COORD3(100.0f, 0.0f, 100.0f));
    Run("cMissionDefinition Scene { cMissionOnEnter SceneStart { cMissionCinematic Play {\n"
        "  CinematicName = \"030_any\"\n"
        "  cMissionTeleportPlayer Move { Location = \"-20,0,-20\" } } } }\n");
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_EQ(Distance(Player().GetPosition(), COORD3(100.0f, 0.0f, 100.0f)), 0.0f) << "not before the end";
    EXPECT_EQ(Missions().mHeldScriptedAction, Find<cMissionCinematic>("Play"));
    EXPECT_EQ(Missions().mHeldPlayer, 0);
    cCinematic ended;
    ended.SetPlayedName("030_any");
    Missions().OnCinematicEnd(&ended);
    EXPECT_LT(Distance(Player().GetPosition(), COORD3(-20.0f, 0.0f, -20.0f)), 5.0f);
    EXPECT_EQ(Missions().mHeldScriptedAction, nullptr);
    EXPECT_EQ(Missions().mHeldPlayer, 4);
    EXPECT_EQ(Missions().mHeldCinematicAction, nullptr);
}

// "MoveAllSurvivors" moves every member however far; "TeleportPlayerOnly_YourPartyStaysPut" leaves them
// all; another machine's player is not moved here.
TEST_F(MissionCameraActions, MoveAllSurvivorsTakesEveryoneAndStaysPutLeavesThemBehind) {
    Player().SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* far = Member("srv_far", COORD3(300.0f, 0.0f, 0.0f), 1);
    cGameActor* near = Member("srv_near", COORD3(2.0f, 0.0f, 0.0f), 1);
    ASSERT_NE(far, nullptr);
    const COORD3 target(40.0f, 0.0f, 40.0f);
    Run("cMissionDefinition Alone { cMissionOnEnter AloneStart { cMissionTeleportPlayer Move { Location = "
        "\"40,0,40\" TeleportPlayerOnly_YourPartyStaysPut = \"true\" } } }\n");
    EXPECT_LT(Distance(Player().GetPosition(), target), 5.0f);
    EXPECT_EQ(Distance(near->GetPosition(), COORD3(2.0f, 0.0f, 0.0f)), 0.0f);
    Run("cMissionDefinition Other { cMissionOnEnter OtherStart { cMissionTeleportPlayer Move { Location = "
        "\"-40,0,-40\" } } }\n",
        1);
    EXPECT_LT(Distance(Player().GetPosition(), target), 5.0f) << "the record's player plays on another machine";
    Run("cMissionDefinition All { cMissionOnEnter AllStart { cMissionTeleportPlayer Move { Location = "
        "\"-40,0,-40\" MoveAllSurvivors = \"true\" } } }\n");
    const COORD3 second(-40.0f, 0.0f, -40.0f);
    EXPECT_LT(Distance(Player().GetPosition(), second), 5.0f);
    EXPECT_LT(Distance(far->GetPosition(), second), 5.0f);
    EXPECT_LT(Distance(near->GetPosition(), second), 5.0f);
}

// Without a spawn point, too, another player's followers stay with their leader unless everyone moves.
TEST_F(MissionCameraActions, ATeleportLeavesAnotherPlayersFollowers) {
    cGameActor* other = mWorld.Scene().GetPlayer(1);
    ASSERT_NE(other, nullptr);
    Player().SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* mine = Member("srv_mine", COORD3(2.0f, 0.0f, 0.0f), 1);
    cGameActor* theirs = Member("srv_theirs", COORD3(0.0f, 0.0f, 2.0f), 1);
    ASSERT_NE(theirs, nullptr);
    theirs->GetNPCStatusInfo()->mSurvivor.mFollowTarget = other;
    Run("cMissionDefinition Mine { cMissionOnEnter MineStart { cMissionTeleportPlayer Move { Location = "
        "\"40,0,40\" } } }\n");
    const COORD3 target(40.0f, 0.0f, 40.0f);
    EXPECT_LT(Distance(mine->GetPosition(), target), 5.0f);
    EXPECT_EQ(Distance(theirs->GetPosition(), COORD3(0.0f, 0.0f, 2.0f)), 0.0f) << "led by player 1";
    Run("cMissionDefinition All { cMissionOnEnter AllStart { cMissionTeleportPlayer Move { Location = "
        "\"-40,0,-40\" MoveAllSurvivors = \"true\" } } }\n");
    EXPECT_LT(Distance(theirs->GetPosition(), COORD3(-40.0f, 0.0f, -40.0f)), 5.0f);
}

// A named spawn point places the player and the members it leads; an unknown name uses the location.
TEST_F(MissionCameraActions, ATeleportToASpawnPointPlacesThePartyThere) {
    AddSpawnPoint("cSpawnPoint Porch { Location0 = \"30,0,-10\" Rotation0 = 90 RegionRadius = 2 }\n");
    Player().SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* near = Member("srv_porch", COORD3(3.0f, 0.0f, 0.0f), 1);
    ASSERT_NE(near, nullptr);
    Run("cMissionDefinition Porch { cMissionOnEnter PorchStart { cMissionTeleportPlayer Move { SpawnPoint = "
        "\"Porch\" } } }\n");
    const COORD3 porch(30.0f, 0.0f, -10.0f);
    EXPECT_LT(Distance(Player().GetPosition(), porch), 3.0f);
    EXPECT_LT(Distance(near->GetPosition(), porch), 5.0f);
    Run("cMissionDefinition Lost { cMissionOnEnter LostStart { cMissionTeleportPlayer Move { SpawnPoint = "
        "\"Nowhere\" Location = \"-5,0,5\" } } }\n");
    EXPECT_LT(Distance(Player().GetPosition(), COORD3(-5.0f, 0.0f, 5.0f)), 5.0f);
}

// A player a zombie holds is let go before the teleport: a blow from that zombie of attack type 0 and one
// point of damage.
TEST_F(MissionCameraActions, ATeleportFreesAGrappledPlayer) {
    cZombieManager& zombies = *mWorld.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies, 10));
    tZombieCreateRequest request;
    request.mPool = cZombieManager::SHARED_POOL;
    cZombieInfo* zombie = zombies.CreateZombie(request);
    ASSERT_NE(zombie, nullptr);
    Player().GetStatusInfo().mGrapple.SetGrapplingZombie(zombie);
    const cBroadcastManager::tHandler saved = Broadcasts().GetHandler(cZombieHitActorBroadcastEvent::TYPE);
    Broadcasts().SetHandler(cZombieHitActorBroadcastEvent::TYPE, KeepHit);
    Hits().clear();
    Run("cMissionDefinition Free { cMissionOnEnter FreeStart { cMissionTeleportPlayer Move { Location = \"5,0,5\" } } "
        "}\n");
    Broadcasts().SetHandler(cZombieHitActorBroadcastEvent::TYPE, saved);
    Player().GetStatusInfo().mGrapple.SetGrapplingZombie(nullptr);
    ASSERT_EQ(Hits().size(), 1u);
    EXPECT_EQ(Hits()[0].mZombie, zombie);
    EXPECT_EQ(Hits()[0].mActor, &Player());
    EXPECT_EQ(Hits()[0].mAttackType, 0);
    EXPECT_FLOAT_EQ(Hits()[0].mDamage, 1.0f);
    zombies.UnloadLevel();
}

// The camera turn takes degrees, sets the record's two snap flags and snaps.
TEST_F(MissionCameraActions, SetCameraTurnsTheCameraInRadiansAndSnaps) {
    cCameraDirector* director = mWorld.Scene().GetCameraDirector();
    ASSERT_NE(director, nullptr);
    Run("cMissionDefinition Turn { cMissionOnEnter TurnStart { cMissionSetCamera TurnIt { CameraHeading = 90 "
        "CameraPitch = -10 } } }\n");
    cCameraManager* manager = director->GetCameraManager();
    if (manager == nullptr) {
        EXPECT_NEAR(director->GetHeading(), 1.5707963f, 1e-5f);
        return;
    }
    EXPECT_NEAR(manager->GetBaseHeading(), 1.5707963f, 1e-5f);
    EXPECT_NEAR(manager->GetBasePitch(), -0.17453292f, 1e-5f);
    EXPECT_TRUE(manager->IsSnapPending());
}

// The look-at shot fixes the camera at the position looking at the target; a fade-out of 0 cuts back
// (the no-fade-out flag), one of 2 s fades; the shot is held for its lock time; a target on the
// position has no direction and is skipped, as is one with a time that is not a number; another
// machine's player sees nothing here.
TEST_F(MissionCameraActions, TheLookAtShotFixesTheCameraAndCutsBackWithoutAFadeOut) {
    cCameraDirector& director = *mWorld.Scene().GetCameraDirector();
    struct tCase {
        const char* mProperties;
        int32_t mPlayer;
        bool mShot;
        bool mNoFadeOut;
        float mReturnBlend;
    };
    const tCase cases[] = {
        {"CameraPosition = \"0,3,0\" CameraLookAtTarget = \"0,3,10\" CameraFOV = 40 FadeOUTDuration = 0 "
         "CameraLockDuration = 4 FadeINDuration = 0.5",
         0, true, true, 0.0f},
        {"CameraPosition = \"0,3,0\" CameraLookAtTarget = \"10,3,0\" CameraFOV = 50 FadeOUTDuration = 2", 0, true,
         false, 2.0f},
        {"CameraPosition = \"0,3,0\" CameraLookAtTarget = \"0,3,0\" FadeOUTDuration = 0", 0, false, false, 0.0f},
        {"CameraPosition = \"0,3,0\" CameraLookAtTarget = \"0,3,10\" FadeOUTDuration = 0", 1, false, false, 0.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mProperties);
        director.Reset();
        Run(std::string("cMissionDefinition Look { cMissionOnEnter LookStart { cMissionSetLookAtCamera Shot { ") +
                c.mProperties + " } } }\n",
            c.mPlayer);
        EXPECT_EQ(director.GetMode() == cCameraDirector::MODE_FIXED, c.mShot);
        if (!c.mShot) continue;
        EXPECT_EQ(director.IsNoFadeOut(), c.mNoFadeOut);
        EXPECT_FLOAT_EQ(director.GetReturnBlend(), c.mReturnBlend);
        EXPECT_FLOAT_EQ(director.GetFixedBlend(), 1.0f);
        const Stage& stage = director.GetFixedStage();
        EXPECT_EQ(stage.mPosition.y, 3.0f);
        EXPECT_GT(stage.mLook.Length(), 0.5f);
        if (c.mNoFadeOut) { EXPECT_FLOAT_EQ(director.GetHoldTime(), 4.0f) << "held for its lock time"; }
    }
    // Each of its times and its field of view must be a number for the shot to be taken.
    float cMissionSetLookAtCamera::*const times[] = {
        &cMissionSetLookAtCamera::mCameraFOV, &cMissionSetLookAtCamera::mCameraLockDuration,
        &cMissionSetLookAtCamera::mFadeINDuration, &cMissionSetLookAtCamera::mFadeOUTDuration};
    for (float cMissionSetLookAtCamera::*const time : times) {
        director.Reset();
        LoadInto(mWorld.Scene(), "cMissionDefinition Look { cMissionOnEnter LookStart { cMissionSetLookAtCamera Shot { "
                                 "CameraPosition = \"0,3,0\" CameraLookAtTarget = \"0,3,10\" } } }\n");
        cMissionSetLookAtCamera* shot = Find<cMissionSetLookAtCamera>("Shot");
        ASSERT_NE(shot, nullptr);
        shot->*time = std::nanf("");
        cMissionActionExecuteBroadcastEvent record;
        record.Set(shot, Missions().GetMission(0), 0);
        shot->Execute(&mWorld.Scene(), record);
        EXPECT_NE(director.GetMode(), cCameraDirector::MODE_FIXED);
        EXPECT_TRUE(std::isfinite(director.GetReturnBlend()));
    }
}

}  // namespace
