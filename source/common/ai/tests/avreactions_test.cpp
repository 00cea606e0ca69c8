// The AV manager's reactions against recording sinks: the AV events heard, the sounds and audio
// events posted, the rumble started, the camera modes and the broadcasts sent; then the money.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/wheelchair.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/camera/tests/camerashakeprobe.h"
#include "source/common/render/renderview.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/rumble.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/render/animatedpostfxmanager.h"

namespace {

using broadcasthandlers::PackHighLevelEffects;
using broadcasthandlers::tPlayHighLevelEffectsWord;
using broadcasthandlers::UnpackHighLevelEffects;
using gametest::cGameWorld;

// Holds a copy of what one AV event carried. The tests read these records long after the call that
// raised the event has returned, so the fields own their text and numbers and do not point back
// into the event.
struct tHeard {
    int32_t mId;
    // The event's text followed by its lines, with "|" between lines and nothing before the first.
    // An event with empty text and the lines "Learned" and "Improved" therefore reads
    // "Learned|Improved".
    std::string mText;
    // Both stay 0 for an event that carries no data, so a test that expects 0 here cannot tell "no
    // data" from "data holding 0".
    int32_t mValues[2];
};

// Listens on the AV manager and appends each event it is told about. The manager is given this
// object's address, so whoever registers a listener takes it off again before the listener goes
// out of scope.
class cHeardListener : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override {
        tHeard heard{event->mId, "", {0, 0}};
        // Plain notices may come without data. The null check lets them be recorded by id alone,
        // with empty text and zero values.
        if (const tAVEventData* data = event->GetData()) {
            heard.mText = data->mText;
            for (int32_t i = 0; i < data->mLineCount; ++i) heard.mText += std::string(i ? "|" : "") + data->mLines[i];
            heard.mValues[0] = data->mValues[0];
            heard.mValues[1] = data->mValues[1];
        }
        mHeard.push_back(heard);
    }
    // Keeps order and repeats, so one comparison with an expected list checks which events were
    // raised, how often and in which sequence.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const tHeard& heard : mHeard) ids.push_back(heard.mId);
        return ids;
    }
    std::vector<tHeard> mHeard;
};

// The send observer is a plain function without a context argument, so what it sees goes to
// file-level lists. They outlive a single test, which is why AVReactions::SetUp empties them.
std::vector<int32_t> gBroadcastTypes;
std::vector<float> gHealthSent;
std::vector<cPlayHighLevelEffectsBroadcastEvent> gEffectsSent;
// The broadcast type is compared before each downcast, because the static_cast is valid only for
// an event of that very class. The events are copied into the lists since the reference is taken
// for the length of the call.
void RecordBroadcast(cScene*, const cBroadcastEvent& event) {
    gBroadcastTypes.push_back(event.mBroadcastType);
    if (event.mBroadcastType == cPlayHighLevelEffectsBroadcastEvent::TYPE)
        gEffectsSent.push_back(static_cast<const cPlayHighLevelEffectsBroadcastEvent&>(event));
    if (event.mBroadcastType == cPlayerHealthChangeBroadcastEvent::TYPE)
        gHealthSent.push_back(static_cast<const cPlayerHealthChangeBroadcastEvent&>(event).mCurrentHealth);
}

// Builds a game world, finds the AV manager, its camera director and the local player in it, and
// records what the reactions give out. The pools are the first member, so they are constructed
// before the world and destroyed after it, and messages posted during the world's lifetime have
// their fields backed.
class AVReactions : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    // Clears what earlier tests left, starts recording, then looks up the objects under test. The
    // listener is added before the fatal check on the player: googletest still runs TearDown when
    // SetUp fails, and by then av is set and the listener can be removed.
    void SetUp() override {
        gBroadcastTypes.clear();
        gHealthSent.clear();
        gEffectsSent.clear();
        // The audio manager is one instance shared by the whole test program. Without clearing it,
        // Sounds() and Events() would begin with the posts of the test that ran before.
        cAudioManager::Instance().ClearNamedPosts();
        cAudioManager::Instance().ClearPostedEvents();
        // The definitions are made before rumble is switched on, and TearDown undoes this in the
        // opposite order: it stops the rumbles, switches them off, then destroys the definitions.
        CreateRumbleDefinitions();
        SetRumbleOff(false);
        StopAllRumble();
        mWorld.Broadcasts().SetSendObserver(RecordBroadcast);
        av = mWorld.Scene().GetAIManager()->GetAVManager();
        camera = av->GetCameraDirector();
        av->AddListener(&mHeard);
        player = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
        ASSERT_NE(player, nullptr);
        // The rumble checks ask for pad 2 for this player, and VehicleReactions gives its second
        // rider pad 3, so a rumble sent to the wrong pad is noticed.
        player->mControllerIndex = 2;
    }
    // Runs after a failed assertion as well, so state that outlives the world is put back here and
    // not at the end of a test body.
    void TearDown() override {
        av->RemoveListener(&mHeard);
        mWorld.Broadcasts().SetSendObserver(nullptr);
        StopAllRumble();
        SetRumbleOff(true);
        DestroyRumbleDefinitions();
        // PlayerDownStandsUpAtOnceWithoutTheDeathSequence changes both of these globals. Resetting
        // them here keeps the next test from starting with a dimmed flash or with the death
        // sequence disabled.
        gFlashIntensity = 1.0f;
        gDeathSequenceEnabled = true;
    }
    // Lists the named posts in posting order. GetNamedPost gives null past the last one, and that
    // ends the loop.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        const cAudioManager& audio = cAudioManager::Instance();
        for (int32_t i = 0; audio.GetNamedPost(i) != nullptr; ++i) names.emplace_back(audio.GetNamedPost(i)->mName);
        return names;
    }
    // Lists the posted audio events as "name:asset:bank". Parts an event leaves empty still keep
    // their colons, so an event posted by name alone reads "VardoVehicle::", while a team score
    // reads "LegacyEvent:SIWBlueTeamScores:fx_hamstroball".
    static std::vector<std::string> Events() {
        std::vector<std::string> kinds;
        const cAudioManager& audio = cAudioManager::Instance();
        for (int32_t i = 0; const cAudioEvent* event = audio.GetPostedEvent(i); ++i) {
            kinds.push_back(std::string(event->GetName()) + ":" + event->GetAsset() + ":" + event->GetBank());
        }
        return kinds;
    }
    cGameWorld mWorld;
    cHeardListener mHeard;
    // These three pointers are borrowed from mWorld, which owns what they point to. They are
    // filled in SetUp and are good for as long as the fixture's world exists.
    cAVManager* av = nullptr;
    cCameraDirector* camera = nullptr;
    cPlayerActor* player = nullptr;
};

// The sound depends on the direction of the change, the event does not. 40 to 60 plays
// "HealthGained" and raises event 26; 60 to 40 raises event 26 again and leaves the sound count at
// 1.
TEST_F(AVReactions, HealthGainedPlaysOnlyWhenHealthRises) {
    av->OnNotify164(player, 40.0f, 60.0f);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"HealthGained"}));
    av->OnNotify164(player, 60.0f, 40.0f);
    EXPECT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(mHeard.Ids(), (std::vector<int32_t>{26, 26}));
    player->mNotLocallyControlled = true;  // a peer's player: nothing here
    av->OnNotify164(player, 40.0f, 60.0f);
    EXPECT_EQ(mHeard.Ids().size(), 2u);
}

// Starts and ends two missions. The third and fifth calls pass the same flags but different
// missions: failing the story mission shows a text and plays nothing, whereas "MissionFailed"
// sounds only after the side mission's call, since Sounds() is still empty just before it.
TEST_F(AVReactions, MissionNotices) {
    const cMission story{7, 2};
    const cMission side{9, 5};
    // The notification takes the mission as an integer word holding its address. The handler turns
    // the word back into a pointer, so the mission has to stay alive during the call, as these
    // locals do.
    av->OnNotify175(reinterpret_cast<tAIWord>(&story));
    av->OnMissionStateChanged(reinterpret_cast<tAIWord>(&story), true, true);
    av->OnMissionStateChanged(reinterpret_cast<tAIWord>(&story), false, true);
    av->OnMissionStateChanged(reinterpret_cast<tAIWord>(&side), false, false);  // no notice asked
    EXPECT_TRUE(Sounds().empty());
    av->OnMissionStateChanged(reinterpret_cast<tAIWord>(&side), false, true);
    // Five calls lead to four events. The size is asserted before the loop because the loop
    // indexes the list and would otherwise read past its end.
    ASSERT_EQ(mHeard.mHeard.size(), 4u);
    // The first value is 1 when a mission is activated and 2 once it has ended, whether it was
    // completed or failed. The text is what separates success from failure.
    const struct {
        const char* mText;
        int32_t mState;
        int32_t mFlag;
    } expected[] = {
        {"7 Activated", 1, 1}, {"7 Completed", 2, 1}, {"You have failed to clear your name!", 2, 1}, {"", 2, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mHeard.mHeard[i].mId, 21);
        EXPECT_EQ(mHeard.mHeard[i].mText, expected[i].mText);
        EXPECT_EQ(mHeard.mHeard[i].mValues[0], expected[i].mState);
        EXPECT_EQ(mHeard.mHeard[i].mValues[1], expected[i].mFlag);
    }
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"MissionFailed"}));
}

// Eight calls give nine ids, so at least one of the calls raises more than one event. Comparing
// the whole list also fixes the order, which a check of single ids would miss.
TEST_F(AVReactions, NoticeValuesAndPlainNotices) {
    av->OnNotify201(928, 0);
    av->OnNotify201(5, 0);
    av->OnMinigameFinished();
    av->OnNotify177(0);
    av->OnNotify205(0);
    av->OnNotify206(0);
    av->OnNotify199(nullptr, player);
    av->OnComboStationDone(player, 0);
    EXPECT_EQ(mHeard.Ids(), (std::vector<int32_t>{23, 25, 23, 62, 90, 4, 5, 35, 36}));
}

// A two-seat vehicle on a prop of the test world, and a second local player to ride it.
class VehicleReactions : public AVReactions {
protected:
    // The base SetUp runs first, as it finds the local player and sets up the rumble. The vehicle
    // then gets two seats so that the tests can put a rider in seat 1 beside the driver in seat 0.
    void SetUp() override {
        AVReactions::SetUp();
        mVehicle.SetNumSeats(2);
        mPassenger.mControllerIndex = 3;
    }
    // Converts kilometres an hour to the metres a second that the velocity holds. Drive(10.0f)
    // sets about 2.78 along x.
    void Drive(float kmh) { mVehicle.mLinearVelocity = COORD3(kmh / 3.6f, 0.0f, 0.0f); }
    // The order of these members matters. The prop is given the address of the transform and the
    // vehicle the address of the prop, so each must be constructed before the one that uses it and
    // destroyed after it.
    tDynamicPropTransform mTransform;
    cDynamicProp mProp{&mWorld.Scene(), &mTransform, 0};
    cVehicle mVehicle{&mProp};
    cPlayerActor mPassenger{&mWorld.Scene(), 0, 1};
};

// The silent cases come first, because a rumble already running on the pad would make them fail.
// The limit itself counts as fast enough: 9.9 km/h gives nothing and 10.0 km/h rumbles.
TEST_F(VehicleReactions, RumbleAtSpeedNeedsADriverAndTenKilometresAnHour) {
    Drive(20.0f);
    av->OnVehicleHitActor(&mVehicle, player, 0);  // nobody drives
    EXPECT_FALSE(IsRumblePlaying(2, 4));
    ASSERT_TRUE(mVehicle.SetPassengerSeat(player, 0));
    ASSERT_TRUE(mVehicle.SetPassengerSeat(&mPassenger, 1));
    Drive(9.9f);
    av->OnVehicleHitActor(&mVehicle, player, 0);
    EXPECT_FALSE(IsRumblePlaying(2, 4));
    Drive(10.0f);
    // No actor is given as the one hit, and both riders still feel the blow. The rumble follows
    // who sits in the vehicle and not the second argument.
    av->OnVehicleHitActor(&mVehicle, nullptr, 0);
    EXPECT_TRUE(IsRumblePlaying(2, 4));
    EXPECT_TRUE(IsRumblePlaying(3, 4));
    av->OnVehicleHitActor(nullptr, player, 0);  // no vehicle, no reaction
}

// Both seats are taken, but the passenger is marked as controlled elsewhere. Pad 2 rumbles and pad
// 3 stays still, so the reaction has to check each occupant and not just the driver.
TEST_F(VehicleReactions, GettingInRumblesOnlyTheLocalOccupants) {
    ASSERT_TRUE(mVehicle.SetPassengerSeat(player, 0));
    ASSERT_TRUE(mVehicle.SetPassengerSeat(&mPassenger, 1));
    mPassenger.mNotLocallyControlled = true;
    av->OnNotify151(&mVehicle, 0, 0);
    EXPECT_TRUE(IsRumblePlaying(2, 4));
    EXPECT_FALSE(IsRumblePlaying(3, 4));
}

TEST_F(VehicleReactions, GettingInSpeaksOnlyWithTheDriverSeatTaken) {
    av->OnNotify36(player, &mVehicle);
    EXPECT_TRUE(Events().empty());
    // The seat flag lives in the prop's transform record, which the vehicle reaches through its
    // prop. Setting it here makes the vehicle count as driven without seating anybody.
    mTransform.mFlag2 |= cVehicle::FLAG2_DRIVER_SEAT_TAKEN;
    av->OnNotify36(player, &mVehicle);
    EXPECT_EQ(Events(), (std::vector<std::string>{"VardoVehicle::"}));
    EXPECT_EQ(camera->GetMode(), 9);
    // Not during a minigame.
    cAudioManager::Instance().ClearPostedEvents();
    cMiniGameManager* minigames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
    ASSERT_NE(minigames, nullptr);
    // The number is set around the one call and put back before the check, so the rest of the
    // world does not go on believing that a minigame runs.
    minigames->SetCurrentMiniGame(3);
    av->OnNotify36(player, &mVehicle);
    minigames->SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    EXPECT_TRUE(Events().empty());
}

// The weapon view ends into what the player rides: the vehicle, the rollable, the cannon, else the
// default mode; the gyroscope's end into the rollable's camera while the player is still in its ball.
TEST_F(VehicleReactions, TheWeaponViewEndsIntoTheRiddenVehicleRollableOrCannon) {
    cHumanStatusInfo& status = player->GetStatusInfo();
    // One prop serves as the rollable and as the cannon. The expected mode differs all the same,
    // 16 against 17, so the choice has to come from which link of the player's status holds the
    // prop and not from the prop itself.
    cDynamicProp* ridden =
        testsupport::MakeNamedProp(*mWorld.Scene().GetAIManager()->GetEnvironmentManager(), "Ridden", {0, 0, 0});
    const struct {
        const char* mName;
        cVehicle* mVehicle;
        cDynamicProp* mRollable;
        cDynamicProp* mCannon;
        int32_t mMode;
    } cases[] = {
        {"on foot", nullptr, nullptr, nullptr, 1},
        {"in a vehicle", &mVehicle, nullptr, nullptr, 9},
        {"in a rollable", nullptr, ridden, nullptr, 16},
        {"in a cannon", nullptr, nullptr, ridden, 17},
    };
    for (const auto& c : cases) {
        // All three links are written for every row, the empty ones too. Otherwise the vehicle of
        // the second row would still be set in the rollable and cannon rows.
        status.mVehicle = c.mVehicle;
        status.mAttachedRollable = tPropHandle::Of(c.mRollable);
        status.mAttachedCannon = tPropHandle::Of(c.mCannon);
        // Mode 10 is the weapon view. It is set again for each row because OnPauseChanged(0) has
        // just taken the camera out of it.
        camera->SetMode(10);
        av->OnPauseChanged(0);
        EXPECT_EQ(camera->GetMode(), c.mMode) << c.mName;
    }
    // The gyroscope's end leaves a rider still in its ball with the rollable's camera.
    status.mVehicle = nullptr;
    status.mAttachedCannon.Clear();
    status.mAttachedRollable = tPropHandle::Of(ridden);
    camera->SetMode(cCameraDirector::MODE_GYROSCOPE);
    // A zero object word means that the use of the object has ended, and 7 is the kind that
    // belongs to the gyroscope. The call is made twice, with and without the rollable link, to
    // show both ways out.
    av->OnActorUsesObject(player, 0, 7);
    EXPECT_EQ(camera->GetMode(), cCameraDirector::MODE_ROLLABLE);
    status.mAttachedRollable.Clear();
    camera->SetMode(cCameraDirector::MODE_GYROSCOPE);
    av->OnActorUsesObject(player, 0, 7);
    EXPECT_EQ(camera->GetMode(), 1);
}

// The vehicle camera names the ridden vehicle's kind: the wheelchair tank's, the motorcycle's, else the
// vehicle camera; the view is turned behind the vehicle first.
TEST_F(VehicleReactions, TheVehicleCameraGoesByTheRiddenVehiclesKind) {
    // The two extra vehicles get their own transforms and props. They are locals declared in the
    // order of use, so they are destroyed in reverse, each vehicle before its prop and each prop
    // before its transform.
    tDynamicPropTransform bikeTransform, tankTransform;
    cDynamicProp bikeProp{&mWorld.Scene(), &bikeTransform, 0};
    cDynamicProp tankProp{&mWorld.Scene(), &tankTransform, 0};
    cBike bike{&bikeProp};
    cWheelchairTank tank{&tankProp};
    cCameraManager* manager = mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCameraManager();
    cHumanStatusInfo& status = player->GetStatusInfo();
    const struct {
        const char* mName;
        cVehicle* mVehicle;
        const char* mCamera;
    } cases[] = {
        {"a car", &mVehicle, "VehicleCam"},
        {"a motorcycle", &bike, "StandardMotorcycleCam"},
        {"the wheelchair tank", &tank, "WheelchairTank"},
    };
    for (const auto& c : cases) {
        status.mVehicle = c.mVehicle;
        // Passing through mode 1 with an update makes each row enter the vehicle mode anew. If the
        // mode were just set again, the camera chosen for the previous row could remain.
        camera->SetMode(1);
        camera->Update(0.1f);
        camera->SetMode(cCameraDirector::MODE_VEHICLE);
        camera->Update(0.1f);
        EXPECT_STREQ(manager->GetCameraName(), c.mCamera) << c.mName;
        // This is the camera manager's own mode and not the director's: the director was put into
        // MODE_VEHICLE, and the manager reports 5 for all three cameras.
        EXPECT_EQ(manager->GetCameraMode(), 5) << c.mName;
        // Half a turn is added to the vehicle's heading, and the sum is wrapped because it can
        // leave the range of an angle. The manager has to hold the wrapped value for the
        // comparison to succeed.
        EXPECT_FLOAT_EQ(manager->GetHeading(), WrapAngle(c.mVehicle->GetHeading() + PI)) << c.mName;
        EXPECT_FLOAT_EQ(manager->GetPitch(), 0.33f) << c.mName;
    }
    // The motorcycle and the tank are locals of this test, while the player's status belongs to
    // the world. The link is cleared so that the player does not keep the address of a destroyed
    // vehicle while the fixture is torn down.
    status.mVehicle = nullptr;
}

// The camera-reset command turns the camera behind the ridden vehicle, else the operated object, else
// the player.
TEST_F(VehicleReactions, TheResetCameraTurnsBehindTheRiddenVehicleOrTheOperatedObject) {
    cHumanStatusInfo& status = player->GetStatusInfo();
    player->SetHeading(1.0f);
    // Turns the prop by 0.5 about the upright axis. The heading is later computed back from this
    // rotation, which is why that check allows a small tolerance and the others do not.
    mTransform.mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 0.5f, false);
    EXPECT_FLOAT_EQ(cCameraDirector::ResetHeading(*player), 1.0f);
    status.mInteractionProp = &mVehicle;
    EXPECT_NEAR(cCameraDirector::ResetHeading(*player), 0.5f, 1e-5f);
    // The interaction link is left in place on purpose. With both links pointing at the same
    // vehicle, the result shows that the ridden vehicle is asked before the operated object.
    status.mVehicle = &mVehicle;
    EXPECT_FLOAT_EQ(cCameraDirector::ResetHeading(*player), mVehicle.GetHeading());
    EXPECT_NE(mVehicle.GetHeading(), 0.5f) << "the vehicle's own heading, not its prop's record";
    status.mVehicle = nullptr;
    status.mInteractionProp = nullptr;
}

// The last argument of the notification is the seat being left. Seat 1 must keep the hold bit in
// the prop's flags and seat 0 must clear it, so the bit is set once and checked after each of the
// two calls.
TEST_F(VehicleReactions, TheDriverLeavingEndsTheCameraHoldOnTheVehicle) {
    mTransform.mFlag2 |= 0x1000000u;
    av->OnNotify38(player, &mVehicle, 1);  // a passenger leaves
    EXPECT_NE(mTransform.mFlag2 & 0x1000000u, 0u);
    av->OnNotify38(player, &mVehicle, 0);
    EXPECT_EQ(mTransform.mFlag2 & 0x1000000u, 0u);
}

// Walks the director through the modes that the reactions choose. The steps share one camera, so
// each part sets the mode it starts from, and the ids at the end cover the whole sequence.
TEST_F(AVReactions, CameraModesOfTheReactions) {
    EXPECT_EQ(camera->GetDefaultMode(), 1);
    // While a minigame type is set, the default mode is 3 in place of 1. It is set back at once,
    // since the later checks expect the default to be 1.
    camera->SetMinigameType(4);
    EXPECT_EQ(camera->GetDefaultMode(), 3);
    camera->SetMinigameType(cCameraDirector::MINIGAME_NONE);

    // These modes survive getting into a vehicle. No vehicle is passed, so the camera part of the
    // reaction is tested without the speech that a driven vehicle brings.
    for (int32_t mode : {5, 6, 7, 9}) {
        camera->SetMode(mode);
        av->OnNotify36(player, nullptr);
        EXPECT_EQ(camera->GetMode(), mode);
    }
    camera->SetMode(3);
    av->OnNotify36(player, nullptr);
    EXPECT_EQ(camera->GetMode(), 9);
    // The change from 3 to 9 also records where it came from, which the kept modes above have no
    // need of.
    EXPECT_EQ(camera->GetPreviousMode(), 3);
    // A look at a poster, as the camera event tells the AI manager, reaches the AV manager.
    mWorld.Scene().GetAIManager()->OnLookAtPoster(player, true);
    EXPECT_EQ(camera->GetMode(), 12);
    mWorld.Scene().GetAIManager()->OnLookAtPoster(player, false);
    EXPECT_EQ(camera->GetMode(), 1);
    // Leaving the poster returns to the default mode and asks for a snap, so that the camera jumps
    // back instead of gliding from the poster's view.
    EXPECT_TRUE(mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCameraManager()->IsSnapPending());
    camera->SetMode(21);
    av->OnBossGrappleEnd(0, 0, 0);
    EXPECT_EQ(camera->GetMode(), 1);
    av->OnNotify208(player);
    // The list holds event 13 alone, so the vehicle, poster and grapple calls above changed the
    // camera without raising an event.
    EXPECT_EQ(mHeard.Ids(), (std::vector<int32_t>{13}));
    camera->SetMode(9);
    av->OnNotify38(player, nullptr, 0);  // the player leaves the vehicle
    EXPECT_EQ(camera->GetMode(), 1);
    EXPECT_FLOAT_EQ(camera->GetReturnBlend(), 1.0f);
    // Leaving the vehicle takes the camera back only from a vehicle view. Mode 9 became 1 above
    // with a return blend of 1.0, while mode 5 stays. Event 34 is raised in both cases.
    camera->SetMode(5);
    av->OnNotify38(player, nullptr, 0);
    EXPECT_EQ(camera->GetMode(), 5);
    EXPECT_EQ(mHeard.Ids(), (std::vector<int32_t>{13, 34, 34}));
}

// Runs the same notification with the death sequence off and then on. Off, the player gets full
// health and stands up inside the call; on, the manager remembers that the player is down and
// leaves the health alone.
TEST_F(AVReactions, PlayerDownStandsUpAtOnceWithoutTheDeathSequence) {
    // A rumble is started by hand so that its end can be observed. Without it the check below
    // would pass even if the reaction stopped nothing.
    StartRumble(2, 7, true);
    gDeathSequenceEnabled = false;
    player->mDown = true;
    av->OnActorKilled(nullptr, nullptr, player);
    EXPECT_FALSE(IsRumblePlaying(2, 7));
    EXPECT_EQ(gHealthSent, (std::vector<float>{100.0f}));
    EXPECT_FALSE(player->mDown);
    EXPECT_FALSE(av->IsPlayerDownPending());

    gDeathSequenceEnabled = true;
    camera->SetMode(9);
    av->OnActorKilled(nullptr, nullptr, player);
    // The count is still 1 from the first half, which shows that no health is sent while the death
    // sequence is to play. TearDown restores the flash intensity and the switch.
    EXPECT_EQ(gHealthSent.size(), 1u);
    EXPECT_TRUE(av->IsPlayerDownPending());
    EXPECT_FLOAT_EQ(gFlashIntensity, 0.2f);
    EXPECT_EQ(camera->GetMode(), cCameraDirector::MODE_GAMEPLAY);
}

// The bank is looked up by minigame kind. Several kinds share one: 1 and 5 use fx_lawnmow, 6 and 8
// use fx_defendarea.
TEST_F(AVReactions, MinigameBanksAndTeamScores) {
    const char* banks[] = {"fx_shootinggallery", "fx_lawnmow", "fx_rumble",     "fx_hamstroball",
                           "fx_hattrick",        "fx_lawnmow", "fx_defendarea", "fx_tank",
                           "fx_defendarea",      "fx_pike",    "fx_stickit"};
    for (int32_t kind = 0; kind < 11; ++kind) EXPECT_STREQ(cAVManager::GetMinigameBank(kind), banks[kind]) << kind;
    // Kinds on either side of the table give an empty string and not null. EXPECT_STREQ tells the
    // two apart, so callers may rely on getting a string they can read.
    EXPECT_STREQ(cAVManager::GetMinigameBank(11), "");
    EXPECT_STREQ(cAVManager::GetMinigameBank(-1), "");

    // The kind picks the bank, the team's name goes into the asset, and the points decide its
    // ending: Blue with 2 points gives "SIWBlueTeamScores", Red with 0 points gives
    // "SIWRedTeamLoosesPoint". The second and fourth arguments come back as the event's two
    // values.
    av->MinigameTeamScored(3, 1, "Blue", 2);
    av->MinigameTeamScored(7, 0, "Red", 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"LegacyEvent:SIWBlueTeamScores:fx_hamstroball",
                                                  "LegacyEvent:SIWRedTeamLoosesPoint:fx_tank"}));
    ASSERT_EQ(mHeard.mHeard.size(), 2u);
    EXPECT_EQ(mHeard.mHeard[0].mId, 56);
    EXPECT_EQ(mHeard.mHeard[0].mValues[0], 1);
    EXPECT_EQ(mHeard.mHeard[0].mValues[1], 2);
}

TEST_F(AVReactions, SkillNoticesNeedAnAcquiredRecord) {
    const tAVSkillRecord acquired{tAVSkillRecord::STATE_ACQUIRED};
    const tAVSkillRecord pending{0};
    // The notification declares its argument as an actor, but the handler reads a skill record at
    // that address. The cast only carries the address across; nothing may treat the result as an
    // actor.
    auto record = [](const tAVSkillRecord& r) {
        return reinterpret_cast<cGameActor*>(const_cast<tAVSkillRecord*>(&r));
    };
    // The lines of the notices are looked up by these ids, so the table must be filled before the
    // first notification. The texts are told apart by content in the checks below.
    const tFEStringEntry texts[] = {{12945, "New skill"}, {12946, "Learned"}, {12947, "Improved"}};
    ASSERT_TRUE(festringtesting::SetTable(texts, 3));
    av->OnNotify166(record(pending));
    EXPECT_TRUE(mHeard.mHeard.empty());
    av->OnNotify166(record(acquired));  // before the outfit: both lines
    // This call changes what the next one does. Notification 166 gives "Learned|Improved" before
    // it and only "Improved" after it, so the manager keeps the finished outfit as state and the
    // order of these calls must not be changed.
    av->OnNotify165(record(acquired));
    av->OnNotify166(record(acquired));  // after: the second line only
    av->OnNotify167(record(acquired));
    ASSERT_EQ(mHeard.mHeard.size(), 4u);
    EXPECT_EQ(mHeard.mHeard[0].mText, "Learned|Improved");
    EXPECT_EQ(mHeard.mHeard[1].mText, "COWBOY OUTFIT COMPLETE!");
    EXPECT_EQ(mHeard.mHeard[2].mText, "Improved");
    EXPECT_EQ(mHeard.mHeard[3].mId, 10);
    EXPECT_EQ(mHeard.mHeard[3].mText, "New skill");
    // Four sounds for four accepted notices. The pending record at the start adds neither a sound
    // nor an event.
    EXPECT_EQ(Sounds(), std::vector<std::string>(4, "AcquiredNewSkill"));
    // Takes the test's strings out of the shared table, so that tests which follow do not find
    // them there.
    festringtesting::SetTable(nullptr, 0);
}

TEST_F(AVReactions, TheAudioManagerStopsHearingAtTheGameResetAndHearsAgainAtTheNextLevel) {
    cAudioManager& audio = cAudioManager::Instance();
    av->OnNotify143();
    EXPECT_EQ(audio.GetAVHub(), av);
    // The counter belongs to the shared audio manager and may already be above zero. The checks
    // therefore compare with this starting value and not with fixed numbers.
    const int32_t heard = audio.GetHudSoundCount();
    av->PostEvent(cAudioManager::AV_EVENT_TICKER_ACTIVATE);
    EXPECT_EQ(audio.GetHudSoundCount(), heard + 1);
    av->OnLevelTransitionFinishing();
    EXPECT_EQ(audio.GetAVHub(), nullptr);
    // The event is still posted while the audio manager is unlinked. The unchanged count shows
    // that it was not heard there, although the test's own listener does record it.
    av->PostEvent(cAudioManager::AV_EVENT_TICKER_ACTIVATE);
    EXPECT_EQ(audio.GetHudSoundCount(), heard + 1);
    av->OnLevelTransitionFinishing();  // a second reset finds nothing to unlink
    av->OnNotify143();
    av->PostEvent(cAudioManager::AV_EVENT_TICKER_ACTIVATE);
    EXPECT_EQ(audio.GetHudSoundCount(), heard + 2);
    // The listeners that stayed linked still hear everything.
    EXPECT_EQ(mHeard.Ids(), (std::vector<int32_t>{109, 128, 15, 128, 15, 109, 128}));
}

TEST_F(AVReactions, PostEffectsPlayByTheirNamesAndTheReactionsStopThem) {
    // The post effect manager is a single shared instance that the fixture does not create. The
    // test makes it and destroys it again, since the last check needs it to be gone.
    cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Create();
    std::string events;
    // Writes one event definition for each name the reactions may ask for. The held section from 1
    // to 2 matters for the ride's effect, which stays until it is released.
    for (const char* name : {"near_death", "blinding_explosion_event", "explosion_event_small", "explosion_event_large",
                             "grapple_event", "minigame_transition", "weaponized_vehicle"})
        events += std::string("cAnimatedPostFXEvent ") + name + " { held_start_time = 1 held_end_time = 2 }\n";
    postFX->LoadText(events.c_str(), static_cast<int32_t>(events.size()), "events.txt");
    // Confirms that every definition was read. If one were missing, a later slot check would fail
    // for a reason that has nothing to do with the reactions.
    ASSERT_EQ(postFX->GetEventCount(), 7);

    // The explosion near the player flashes large, further away small.
    cHandlerServices& services = mWorld.Scene().GetAIManager()->GetHandlerServices();
    // The effects started in this test take slots 3, 2, 1 and 0 in turn, so each check looks one
    // slot lower. Adding an effect in between would shift the slots of those after it.
    services.PlayExplosionPostEffect(true);
    EXPECT_EQ(postFX->GetSlotEventName(3), HashName("explosion_event_large"));
    services.PlayExplosionPostEffect(false);
    EXPECT_EQ(postFX->GetSlotEventName(2), HashName("explosion_event_small"));
    // A grapple that takes the camera plays its effect; one while the camera is already held does not.
    av->OnPhoneInterruptB(player, 1);
    EXPECT_EQ(postFX->GetSlotEventName(1), HashName("grapple_event"));
    // The first grapple has put the camera into its mode. Slot 0 staying empty shows that the
    // second call started nothing, and leaves that slot free for the ride's effect below.
    av->OnPhoneInterruptB(player, 2);
    EXPECT_EQ(postFX->GetSlotEvent(0), nullptr);

    // Leaving the vehicle releases the ride's effect and forgets it.
    const int32_t ride = postFX->PlayEventHeld(HashName("weaponized_vehicle"));
    // Entry 1 of the playing list is the ride's effect. Handing over the handle makes the manager
    // responsible for releasing it, and -1 in that entry afterwards means that nothing is held, so
    // it cannot be released twice.
    av->SetPlayingPostEffect(1, ride);
    EXPECT_FALSE(postFX->IsSlotReleased(0));
    camera->SetMode(9);
    av->OnNotify38(player, nullptr, 0);
    EXPECT_TRUE(postFX->IsSlotReleased(0));
    EXPECT_EQ(av->GetPostEffectNames().mPlaying[1], -1);

    // The game reset stops every post effect.
    av->OnLevelTransitionFinishing();
    for (int32_t slot = 0; slot < cAnimatedPostFXManager::NUM_SLOTS; ++slot)
        EXPECT_EQ(postFX->GetSlotEvent(slot), nullptr);
    cAnimatedPostFXManager::Destroy();
    // Without the manager nothing plays.
    EXPECT_EQ(av->PlayExplosionPostEffect(true), -1);
}

TEST_F(AVReactions, TheMinigameTransitionHoldsItsPostEffectUntilTheCameraResets) {
    cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Create();
    const std::string events = "cAnimatedPostFXEvent minigame_transition { held_start_time = 1 held_end_time = 2 }\n";
    postFX->LoadText(events.c_str(), static_cast<int32_t>(events.size()), "events.txt");
    camera->SetMode(5);
    // Entering mode 5 takes effect at the next update, and that is where the transition effect
    // starts and its handle is stored in entry 2.
    camera->Update(0.1f);
    int32_t slot = 0;
    // The slot is searched for by the event's name, so the test does not depend on which slot is
    // given out. The bound is tested first, and the assertion after the loop catches an effect
    // that never started.
    while (slot < cAnimatedPostFXManager::NUM_SLOTS && postFX->GetSlotEventName(slot) != HashName("minigame_transition"))
        ++slot;
    ASSERT_LT(slot, cAnimatedPostFXManager::NUM_SLOTS);
    EXPECT_FALSE(postFX->IsSlotReleased(slot));
    EXPECT_NE(av->GetPostEffectNames().mPlaying[2], -1);
    // The camera reset lets the held section go and forgets the handle.
    camera->OnCameraReset();
    EXPECT_TRUE(postFX->IsSlotReleased(slot));
    EXPECT_EQ(av->GetPostEffectNames().mPlaying[2], -1);
    cAnimatedPostFXManager::Destroy();
}

TEST_F(AVReactions, TheLevelAudioContextOfALevelMadeOfSeveral) {
    // A level made of several takes its context from the sub level: level 4 with sub level 2 gives
    // 2. Sub level 0 stands for none and leaves 4, and level 7 keeps its own number whatever the
    // sub level is.
    EXPECT_EQ(cAVManager::ChooseAudioLevelContext(4, 0), 4);
    EXPECT_EQ(cAVManager::ChooseAudioLevelContext(4, 2), 2);
    EXPECT_EQ(cAVManager::ChooseAudioLevelContext(7, 2), 7);
    mWorld.Scene().SetSubLevel(3);
    av->OnLevelRestart();  // no level loaded
    // A sub level of 3 was set just before, and the context is still 0. Without a loaded level the
    // sub level alone must not choose one.
    EXPECT_EQ(cAudioManager::Instance().GetLevelContext(), 0);
}

TEST_F(AVReactions, DirectCallsOfMinigamesBattlesAndEffects) {
    // The boss's name is the front part of the sound's name: "Postman" gives "PostmanBattleStart"
    // and "PostmanBattleEnd". A boss without sounds named in this way would have nothing to play.
    av->BossBattleStarts("Postman");
    av->BossBattleEnds("Postman");
    av->LawnMowerBonus();
    av->MinigameTimerBeep();
    av->OnNotify121(0);
    av->OnActorsUnpairedB(nullptr, nullptr);
    EXPECT_EQ(Sounds(),
              (std::vector<std::string>{"PostmanBattleStart", "PostmanBattleEnd", "MinigameLawnMowBonusAppear",
                                        "TimerBeep", "SurvivorMissionTimeout", "CharVocalsInterrupt"}));
    // The two lengths are multiplied into the size variable of the sound: 2.0 times 1.5 gives 3.0.
    av->GlassBreak({1, 2, 3}, 2.0f, 1.5f);
    const cAudioEvent* glass = cAudioManager::Instance().GetPostedEvent(0);
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(glass->FindVariable("GlassSize"), nullptr);
    EXPECT_FLOAT_EQ(glass->FindVariable("GlassSize")->AsFloat(), 3.0f);
    {
        // The probe lives in a block of its own, so it counts just the shake of this one fall. The
        // expected values equal 1.25 times 0.03 for the amplitude and 1.25 times 0.62 for the
        // duration.
        cameratest::cCameraShakeProbe shakes;
        EXPECT_TRUE(av->ShakeCameraForFall(21, 1.25f));
        ASSERT_EQ(shakes.Count(), 1);
        EXPECT_FLOAT_EQ(shakes.Last()->mPitchAmplitude, 0.0375f);
        EXPECT_FLOAT_EQ(shakes.Last()->mDuration, 0.775f);
    }
    // A different first argument with the same strength gives no shake, and the return value
    // reports that to the caller.
    EXPECT_FALSE(av->ShakeCameraForFall(10, 1.25f));
    EXPECT_EQ(mHeard.Ids(), (std::vector<int32_t>{64, 65, 83, 99}));
    // The value tells the listeners why the survivor is lost. Event 99 is shared with the survivor
    // who leaves or is killed, so the id alone is not enough.
    EXPECT_EQ(mHeard.mHeard[3].mValues[0], cAVManager::SURVIVOR_TIMED_OUT);
}

// Raises the notices in the order of the expected list. The silent departure and the poker seat
// without a machine add nothing, so eight calls give six events.
TEST_F(AVReactions, SurvivorFollowerAndHudNotices) {
    const COORD3 target{3.0f, 0.0f, 4.0f};
    av->OnNotify112(nullptr);
    av->OnNotify113(nullptr, reinterpret_cast<tAIWord>(&target));
    av->OnNotify117(0, 1);  // silent: nothing
    av->OnNotify117(0, 0);
    av->OnNotify119(0, player);
    av->OnPlayerHurt(nullptr, player, 0, 0.0f);
    av->OnCinematicStart(nullptr);
    av->OnPokerSeatTaken(player, nullptr, 0);  // no machine: nothing
    ASSERT_EQ(mHeard.Ids(), (std::vector<int32_t>{131, 131, 99, 99, 32, 107}));
    // Event 131 is raised for both follower notices. The first value is 0 when no target is given
    // and 1 when one is.
    EXPECT_EQ(mHeard.mHeard[0].mValues[0], 0);
    EXPECT_EQ(mHeard.mHeard[1].mValues[0], 1);
    EXPECT_EQ(mHeard.mHeard[2].mValues[0], cAVManager::SURVIVOR_LEFT);
    EXPECT_EQ(mHeard.mHeard[3].mValues[0], cAVManager::SURVIVOR_KILLED);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"SurvivorKilled"}));
    const cAudioEvent* overlay = cAudioManager::Instance().GetPostedEvent(0);
    ASSERT_NE(overlay, nullptr);
    EXPECT_STREQ(overlay->GetName(), "SurvivorDeathOverlay");

    av->OnPokerTableLeft(player, nullptr);
    EXPECT_EQ(mHeard.Ids().back(), 17);
    EXPECT_EQ(cAudioManager::Instance().GetPostedEventCount(), 1);  // no machine bank, no close sound
    // This event is the second one posted, after the overlay of the survivor's death. The
    // unchanged count of 1 above is what lets the test look for it at index 1.
    av->OnMinigamePlayerFreed();
    const cAudioEvent* timeOver = cAudioManager::Instance().GetPostedEvent(1);
    ASSERT_NE(timeOver, nullptr);
    EXPECT_STREQ(timeOver->GetName(), "MinigameTimeOver");
    ASSERT_NE(timeOver->FindVariable("minigameGameType"), nullptr);
}

TEST_F(AVReactions, ArcsAddALightPerPointAndReflectedEffectsStayInsideTheTable) {
    // The function returns how many lights it placed, and the manager keeps the same number. The
    // two ends lie about 2.69 apart, which here comes to three points.
    EXPECT_EQ(av->ElectricArc({0, 0, 0}, {2.5f, 1.0f, 0}, 219, 0), 3);
    EXPECT_EQ(av->GetArcLightCount(), 3);
    // The step is a global that the fixture does not restore. The check in between does not leave
    // the test when it fails, so the old value is put back either way.
    const float saved = gElectricArcStep;
    gElectricArcStep = 0.0f;  // a broken tuning value draws nothing rather than dividing by zero
    EXPECT_EQ(av->ElectricArc({0, 0, 0}, {2.5f, 0, 0}, 219, 0), 0);
    gElectricArcStep = saved;
    // One index lies past the last effect and the other is 0, which names none. Both return 0 and
    // spawn nothing, so callers may pass an effect number without checking it first.
    EXPECT_EQ(av->SpawnReflectedEffect(371, 0, {0, 0, 0}, {0, -1, 0}, {0, 1, 0}), 0);
    EXPECT_EQ(av->SpawnReflectedEffect(0, 0, {0, 0, 0}, {0, -1, 0}, {0, 1, 0}), 0);
}

TEST_F(AVReactions, ZombieBlastsAreSentAtMostOncePerInterval) {
    // A zombie outside any spawning system, given an index and a position that can be recognised
    // in the broadcast.
    testsupport::cLoneZombie zombie;
    zombie.mZombieIndex = 41;
    zombie.StorePosition(COORD3(3.0f, 1.0f, -2.0f));
    const float saved = gZombieBlastInterval;
    // The interval is set to a known length so that the times in the table do not depend on its
    // tuning. The old value comes back below, before the first fatal check.
    gZombieBlastInterval = 0.5f;
    struct tCase {
        float mSeconds;
        int32_t mValue;
        bool mSent;
    };
    // The last blast starts at 0; value 1 never blasts and does not restart the interval.
    for (const tCase& c : {tCase{0.4f, 5, false}, tCase{0.6f, 1, false}, tCase{0.6f, 5, true}, tCase{1.0f, 5, false},
                           tCase{1.1f, 7, true}}) {
        mWorld.Scene().SetElapsedSeconds(c.mSeconds);
        EXPECT_EQ(av->ZombieBlastEffect(&zombie, c.mValue), c.mSent) << c.mSeconds << " " << c.mValue;
    }
    EXPECT_FALSE(av->ZombieBlastEffect(nullptr, 5));
    gZombieBlastInterval = saved;
    ASSERT_EQ(gEffectsSent.size(), 2u);
    EXPECT_EQ(gEffectsSent[0].mImpactPosition.x, 3.0f);
    EXPECT_EQ(gEffectsSent[0].mImpactPosition.z, -2.0f);
    // The second broadcast is unpacked, so the word belongs to the blast at 1.1. No actor is named
    // in it, which reads back as -1.
    const tPlayHighLevelEffectsWord word = UnpackHighLevelEffects(gEffectsSent[1].mPackedDataU64);
    EXPECT_EQ(word.mZombieIndex, 41);
    EXPECT_EQ(word.mImpactEffect, 34);
    EXPECT_EQ(word.mBodyEffect, 13);
    EXPECT_EQ(word.mPropEffect, 0);
    EXPECT_EQ(word.mSoundKind, 1);
    EXPECT_EQ(word.mBodyLocator, 7);
    EXPECT_EQ(word.mActorIndex, -1);
}

// A blow on a zombie goes out as effects for every machine: the victim's index and the blow's bone,
// the chosen effects and kind, the attacker's slot (the local player's when nobody attacks); hit type 1
// always shows on bone 14, and hit type 9 without a weapon shows nothing.
TEST_F(AVReactions, AZombieBlowsEffectsGoOutWithTheVictimTheBoneAndTheAttackersSlot) {
    // The third argument makes this zombie a mercenary, which is what leads to body effect 18 when
    // the blow has no attacker.
    testsupport::cLoneZombie mercenary(nullptr, 0, 24);
    mercenary.mZombieIndex = 12;
    cAVManager::tZombieHit loose;
    loose.mHitType = 14;
    loose.mZombie = &mercenary;
    loose.mPoint = COORD3(1.0f, 2.0f, 3.0f);
    loose.mBone = 5;
    ASSERT_TRUE(av->PlayZombieHitEffects(loose));
    // The other hits start as copies of the first and keep its zombie, point and bone 5. A bone of
    // 14 in the result can then come from nothing but hit type 1.
    cAVManager::tZombieHit blow = loose;
    blow.mAttacker = player;
    blow.mHitType = 1;
    ASSERT_TRUE(av->PlayZombieHitEffects(blow));
    cAVManager::tZombieHit bare = loose;
    bare.mHitType = 9;
    EXPECT_FALSE(av->PlayZombieHitEffects(bare));
    cAVManager::tZombieHit nobody = loose;
    nobody.mZombie = nullptr;
    EXPECT_FALSE(av->PlayZombieHitEffects(nobody));

    // Four hits were played and two were sent. The refused ones must leave no broadcast behind, or
    // the entries read below would belong to the wrong blow.
    ASSERT_EQ(gEffectsSent.size(), 2u);
    EXPECT_EQ(gEffectsSent[0].mImpactPosition.z, 3.0f);
    EXPECT_EQ(gEffectsSent[0].mPropIndex, -1);
    const tPlayHighLevelEffectsWord free = UnpackHighLevelEffects(gEffectsSent[0].mPackedDataU64);
    EXPECT_EQ(free.mZombieIndex, 12);
    EXPECT_EQ(free.mBodyLocator, 5);
    EXPECT_EQ(free.mBodyEffect, 18) << "a mercenary hit by nobody";
    EXPECT_EQ(free.mSoundKind, 7);
    EXPECT_EQ(free.mActorIndex, mWorld.Scene().GetLocalUserPlayer());
    const tPlayHighLevelEffectsWord struck = UnpackHighLevelEffects(gEffectsSent[1].mPackedDataU64);
    EXPECT_EQ(struck.mBodyLocator, 14);
    EXPECT_EQ(struck.mBodyEffect, 0) << "an attacker's blow keeps the defaults";
    EXPECT_EQ(struck.mSoundKind, -1);
    EXPECT_EQ(struck.mActorIndex, player->mIndex);
}

// What a sender packs, the handler reads back: players, NPC slots and every field at its edges.
TEST(HighLevelEffectsWord, PackedFieldsReadBackTheSame) {
    tPlayHighLevelEffectsWord word;
    // An untouched word packs to 0, though some fields are -1 when unset, as the sound kind is.
    // The packing must therefore map "none" to zero bits, and the unpacking must map them back.
    EXPECT_EQ(PackHighLevelEffects(word), 0u);
    // The fields are filled close to the most they can hold, so a field that is too narrow or
    // overlaps its neighbour changes some other value that is read back. For comparison, 8191, 63
    // and 15 are the largest numbers of 13, 6 and 4 bits.
    word.mZombieIndex = 8190;
    word.mPropLocator = 63;
    word.mBodyLocator = 62;
    word.mSoundKind = 14;
    word.mImpactEffect = 370;
    word.mBodyEffect = 1;
    word.mPropEffect = 255;
    word.mHasSnapshot = true;
    // Takes no actor, then the first and last slot of each of the two groups. All other fields are
    // checked again in every pass, so the actor's bits cannot disturb them unnoticed.
    for (int32_t actor : {-1, 0, 3, 4, 13}) {
        word.mActorIndex = actor;
        const tPlayHighLevelEffectsWord back = UnpackHighLevelEffects(PackHighLevelEffects(word));
        EXPECT_EQ(back.mActorIndex, actor);
        EXPECT_EQ(back.mZombieIndex, 8190);
        EXPECT_EQ(back.mPropLocator, 63);
        EXPECT_EQ(back.mBodyLocator, 62);
        EXPECT_EQ(back.mSoundKind, 14);
        EXPECT_EQ(back.mImpactEffect, 370);
        EXPECT_EQ(back.mBodyEffect, 1);
        EXPECT_EQ(back.mPropEffect, 255);
        EXPECT_TRUE(back.mHasSnapshot);
    }
    // An actor past both groups names none.
    word.mActorIndex = 14;
    EXPECT_EQ(UnpackHighLevelEffects(PackHighLevelEffects(word)).mActorIndex, -1);
}

TEST_F(AVReactions, HamstroBallContactsReactOnceInFifteenFrames) {
    // The limit lies above 0.4 and at most at 0.5 seconds. The refused touch at 1.4 does not
    // restart the wait: if it did, the one at 1.5 would come only 0.1 later and be refused as
    // well.
    EXPECT_TRUE(av->TakeHamstroContact(1.0f));
    EXPECT_FALSE(av->TakeHamstroContact(1.4f));  // a second touch within 0.4 s
    EXPECT_TRUE(av->TakeHamstroContact(1.5f));

    cPlayerActor* other = mWorld.Scene().GetPlayer(1);
    ASSERT_NE(other, nullptr);
    // The order of the two players decides the sound. With the local player first it is the power
    // down, with the local player second the power up. Both calls react although they follow at
    // once, so the time limit is kept by TakeHamstroContact and not here.
    av->HamstroBallContact(player, other);
    EXPECT_TRUE(IsRumblePlaying(2, 30));
    EXPECT_EQ(Events(), (std::vector<std::string>{"HamstroBallOnBallContact::", "MinigameHamstroballPowerDown::"}));
    av->HamstroBallContact(other, player);
    EXPECT_EQ(Events().back(), "MinigameHamstroballPowerUp::");
    EXPECT_EQ(mHeard.Ids(), (std::vector<int32_t>{81, 81}));
}

// A fired bouncer rumbles the local carrier's pad and sounds at the bouncer; with no local carrier it
// only sounds.
TEST_F(AVReactions, AFiredHamstroBouncerRumblesTheLocalCarrierAndSoundsAtTheBouncer) {
    av->HamstroBallBouncerFired(player, COORD3(1.0f, 0.0f, 2.0f));
    EXPECT_TRUE(IsRumblePlaying(2, 9));
    EXPECT_EQ(Events(), std::vector<std::string>{"CrusherActivated::"});
    // Ends the rumble of the first call, which would otherwise still be playing and hide whether
    // the second call started one. The events are not cleared, hence the count of 2.
    StopAllRumble();
    av->HamstroBallBouncerFired(nullptr, COORD3(1.0f, 0.0f, 2.0f));
    EXPECT_FALSE(IsRumblePlaying(2, 9));
    EXPECT_EQ(Events().size(), 2u);
}

// ---- Money ----

// Records the bills asked for instead of spawning them, and gives back a prop for each.
class cMoneyAVManager : public cAVManager {
public:
    explicit cMoneyAVManager(cScene* scene) : cAVManager(scene) {}
    // Replaces the spawning with a record of the name and place. Every request gets the same
    // non-null prop, so the payout code carries on as if a bill had appeared.
    cDynamicProp* RequestMoneyProp(const char* name, const COORD3& position) override {
        mBills.emplace_back(name);
        mPositions.push_back(position);
        return &mBill;
    }
    // Counts the launch and leaves both props untouched. That matters because the bill handed out
    // has neither a scene nor a transform.
    void LaunchMoneyFromProp(cDynamicProp&, cDynamicProp&) override { ++mLaunched; }
    // The names and positions are added together, so equal indexes belong to the same bill. The
    // tests clear the names between cases, while the positions go on growing.
    std::vector<std::string> mBills;
    std::vector<COORD3> mPositions;
    int32_t mLaunched = 0;
    cDynamicProp mBill{nullptr, nullptr, 0};
};

// Uses a manager of its own next to the one that the world's scene already has. Calls on mAV are
// recorded in it, while anything that goes through the scene reaches the other manager.
class Money : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    void SetUp() override {
        cAudioManager::Instance().ClearPostedEvents();
        mTransform.mPosition = COORD3(4.0f, 0.0f, 4.0f);
        // The prop reads its owner through a pointer to mControl. Here the owner is the local
        // player, and a test changes it by writing another value to the member.
        mControl = static_cast<uint32_t>(mWorld.Scene().GetLocalUserPlayer());
        mProp.mControl = &mControl;
    }
    // Builds the list of bills in the order in which they are asked for, the largest first. The
    // name of the smallest bill is a parameter because a casino payout uses a different one.
    std::vector<std::string> Expected(int32_t tens, int32_t thousands, int32_t hundreds, const char* hundred) {
        std::vector<std::string> bills(static_cast<size_t>(tens), "TenThousandDollars");
        bills.insert(bills.end(), static_cast<size_t>(thousands), "OneThousandDollars");
        bills.insert(bills.end(), static_cast<size_t>(hundreds), hundred);
        return bills;
    }
    cGameWorld mWorld;
    cMoneyAVManager mAV{&mWorld.Scene()};
    tDynamicPropTransform mTransform;
    // This prop has a transform and no scene. Tests that need the payout to find its way through a
    // scene build their own prop.
    cDynamicProp mProp{nullptr, &mTransform, 0};
    uint32_t mControl = 0;
};

TEST_F(Money, APayoutIsSplitIntoBillsLargestFirst) {
    // Amounts count hundreds of dollars. 123 stands for 12,300 and is split into one bill of ten
    // thousand, two of a thousand and three of a hundred, six launches in all.
    mAV.PlayMoneyReaction(&mProp, 123, true, 0);
    EXPECT_EQ(mAV.mBills, Expected(1, 2, 3, "OneHundredDollars"));
    EXPECT_EQ(mAV.mLaunched, 6);
    ASSERT_NE(cAudioManager::Instance().GetPostedEvent(0), nullptr);
    EXPECT_STREQ(cAudioManager::Instance().GetPostedEvent(0)->GetName(), "EconomyPropDispense");
    mAV.mBills.clear();
    // The third argument is what launches the bills: with false the same six are requested and the
    // launch count stays at 6. The casino flag changes only the name of the hundreds.
    mAV.PlayMoneyReaction(&mProp, 123, false, cAVManager::PAYOUT_CASINO);
    EXPECT_EQ(mAV.mBills, Expected(1, 2, 3, "GamblingDollars"));
    EXPECT_EQ(mAV.mLaunched, 6);
    mAV.mBills.clear();
    // Zero, a negative amount and a missing prop are refused before anything happens. The event
    // count of 2 shows that they do not even play the sound.
    for (int32_t amount : {0, -5}) mAV.PlayMoneyReaction(&mProp, amount, true, 0);
    mAV.PlayMoneyReaction(nullptr, 5, true, 0);
    EXPECT_TRUE(mAV.mBills.empty());
    EXPECT_EQ(cAudioManager::Instance().GetPostedEventCount(), 2);
}

TEST_F(Money, APropOwnedByTheOtherPlayerPaysNothingHere) {
    // The low bits now name the player after the local one. Each machine pays for its own player's
    // props, so here no bill may be requested.
    mControl = 0x800u | static_cast<uint32_t>(mWorld.Scene().GetLocalUserPlayer() + 1);
    mAV.PlayMoneyReaction(&mProp, 50, true, 0);
    EXPECT_TRUE(mAV.mBills.empty());
}

TEST_F(Money, ACashRegisterPaysARandomPartOfItsStoredMoneyAndForgetsIt) {
    mProp.mNameHash = HashName("CashRegister");
    // The low ten bits hold the money and the bits above them the divisor. With 1 stored, the
    // random part can come to nothing but 1, which makes the result certain.
    mProp.mReaction = (7u << 10) | 1u;  // the damage divisor above the money stays
    mAV.PlayCashRegisterMoney(&mProp, false);
    EXPECT_EQ(mAV.mBills, Expected(0, 0, 1, "OneHundredDollars"));
    // Paying clears the money bits and keeps the rest. This is what makes the second call pay
    // nothing.
    EXPECT_EQ(mProp.mReaction, 7u << 10);
    mAV.PlayCashRegisterMoney(&mProp, false);  // nothing left
    EXPECT_EQ(mAV.mBills.size(), 1u);

    // The name decides how much is paid. A safe gives its whole content, and 1023 is the most that
    // ten bits can hold: ten bills of ten thousand, two of a thousand and three of a hundred.
    mProp.mNameHash = HashName("Safe");
    mProp.mReaction = 1023u;
    mAV.mBills.clear();
    mAV.PlayCashRegisterMoney(&mProp, false);
    EXPECT_EQ(mAV.mBills, Expected(10, 2, 3, "OneHundredDollars"));
    EXPECT_EQ(mProp.mReaction, 0u);
}

TEST_F(Money, SurvivorsDropAHundredPerFullHundredAroundThem) {
    // This amount is in dollars, unlike that of PlayMoneyReaction. 250 holds two full hundreds and
    // the remaining 50 are dropped; 99 further down gives no bill.
    mAV.DropRewardMoney({10.0f, 0.0f, 10.0f}, 250, false);
    ASSERT_EQ(mAV.mBills, Expected(0, 0, 2, "OneHundredDollars"));
    // The places are random, so the test checks the box they must lie in: up to 2 to either side
    // in x and z, and from 0 to 5 in height.
    for (const COORD3& spot : mAV.mPositions) {
        EXPECT_LE(std::abs(spot.x - 10.0f), 2.0f);
        EXPECT_GE(spot.y, 0.0f);
        EXPECT_LE(spot.y, 5.0f);
        EXPECT_LE(std::abs(spot.z - 10.0f), 2.0f);
    }
    mAV.mBills.clear();
    mAV.DropRewardMoney({0.0f, 0.0f, 0.0f}, 99, true);
    EXPECT_TRUE(mAV.mBills.empty());

    cSurvivorItem survivorItem;
    // The reward is read from the survivor's character item, and 300 gives three bills. The silent
    // call comes first, so the empty list shows that it paid nothing.
    survivorItem.mMoneyPacksForRescue = 300;
    cNPCActor* survivor = mWorld.Scene().GetNPC(0);
    ASSERT_NE(survivor, nullptr);
    survivor->SetSpawnCharacter(&survivorItem);
    mAV.OnNotify118(survivor, true);  // silent: no reward
    EXPECT_TRUE(mAV.mBills.empty());
    mAV.OnNotify118(survivor, false);
    EXPECT_EQ(mAV.mBills.size(), 3u);
    // The item is a local and the NPC belongs to the world. The link is removed before the item is
    // destroyed.
    survivor->SetSpawnCharacter(nullptr);
}

TEST_F(Money, CollectingMoneySoundsAndTellsTheHud) {
    cHeardListener heard;
    mAV.AddListener(&heard);
    cPlayerActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    // The first call gives a sound and an event. The second collects 0 and gives an event only.
    // The third comes after the player is marked as remote and gives neither, hence one sound and
    // two events.
    mAV.OnMoneyCollected(player, 500, 3);
    mAV.OnMoneyCollected(player, 0, 3);
    player->mNotLocallyControlled = true;
    mAV.OnMoneyCollected(player, 500, 3);
    // Removed before the first assertion after the calls. A failed assertion leaves the function,
    // and the manager would then still hold the address of a listener that is gone.
    mAV.RemoveListener(&heard);
    ASSERT_EQ(cAudioManager::Instance().GetPostedEventCount(), 1);
    const cAudioEvent* sound = cAudioManager::Instance().GetPostedEvent(0);
    EXPECT_STREQ(sound->GetAsset(), "MoneyCollected.sfx");
    EXPECT_STREQ(sound->GetBank(), "fx_main.big");
    ASSERT_EQ(heard.mHeard.size(), 2u);
    EXPECT_EQ(heard.mHeard[0].mId, 11);
    EXPECT_EQ(heard.mHeard[0].mValues[0], 500);
    EXPECT_EQ(heard.mHeard[0].mValues[1], 3);
}

// A destroyed prop pays its stored money through the default prop services to its scene's AV
// manager, which drops the bills at the prop for the owner alone.
TEST_F(Money, ADestroyedPropsPayoutReachesItsScenesAVManager) {
    // This prop has a scene, so the payout goes to the scene's own manager and not to mAV. The
    // bills are not recorded there, and the dispense sound at the prop's position is what proves
    // the arrival.
    cDynamicProp prop{&mWorld.Scene(), &mTransform, 0};
    prop.mControl = &mControl;
    prop.mReaction = (7u << 10) | 2u;
    EXPECT_TRUE(prop.Destroy());
    EXPECT_EQ(prop.mReaction, 7u << 10);  // the money is paid once
    ASSERT_EQ(cAudioManager::Instance().GetPostedEventCount(), 1);
    const cAudioEvent* dispense = cAudioManager::Instance().GetPostedEvent(0);
    EXPECT_STREQ(dispense->GetName(), "EconomyPropDispense");
    EXPECT_EQ(dispense->GetPosition().x, 4.0f);
    EXPECT_EQ(dispense->GetPosition().z, 4.0f);
    // The other player's prop, and a prop of no scene, pay nothing here.
    cAudioManager::Instance().ClearPostedEvents();
    mControl = 0x800u | static_cast<uint32_t>(mWorld.Scene().GetLocalUserPlayer() + 1);
    GetDynamicPropServices().PlayMoneyReaction(prop, 2);
    GetDynamicPropServices().PlayMoneyReaction(mProp, 2);
    EXPECT_EQ(cAudioManager::Instance().GetPostedEventCount(), 0);
}

// A game object that writes down which of its pairs were switched, and how.
class cSwitchedObject : public testsupport::cTestGameObject {
public:
    using cTestGameObject::cTestGameObject;
    // Writes the pair's number behind "on" or "off", so that one list shows the kind, the pair and
    // the order of the switches.
    void SwitchOn(int32_t pair, cGameActor* actor) override {
        mSwitches.push_back("on" + std::to_string(pair));
        mActor = actor;
    }
    void SwitchOff(int32_t pair) override { mSwitches.push_back("off" + std::to_string(pair)); }
    std::vector<std::string> mSwitches;
    // The actor of the latest SwitchOn. SwitchOff does not clear it, so it can still be read after
    // the pairs were let go.
    cGameActor* mActor = nullptr;
};

TEST_F(AVReactions, HoldingAndLettingGoSwitchTheGameObjectsPairs) {
    tDynamicPropTransform transform;
    cDynamicProp prop{&mWorld.Scene(), &transform, 0};
    cSwitchedObject object{&prop};
    // The reactions find the game object through the prop's extension. It is taken off again
    // further down, where props without one are tested.
    prop.SetExtension(&object);
    av->OnNotify23(player, &prop);
    av->OnNotify23(nullptr, &prop);
    av->OnPushableAttached(player, &prop);
    av->OnPushableDetached(nullptr, &prop);
    av->OnMobilePropAttached(player, &prop);
    av->OnMobilePropDetached(player, &prop);
    av->OnCarriedPropAttached(nullptr, &prop);
    av->OnCarriedPropDetached(player, &prop);
    // Taking hold switches pair 0 and letting go switches pair 1, on with an actor and off with
    // none. So the pushable let go by nobody gives "off1", and the rollable let go by the player
    // gives "on1". Notification 23 uses pair 1 both ways.
    EXPECT_EQ(object.mSwitches, (std::vector<std::string>{"on1", "off1", "on0", "off1", "on0", "on1", "off0", "on1"}));
    EXPECT_EQ(object.mActor, player);
    EXPECT_EQ(mHeard.Ids(), (std::vector<int32_t>{37, 38}));
    // Props without a game object, and no prop, switch nothing.
    prop.SetExtension(nullptr);
    av->OnNotify23(player, &prop);
    av->OnPushableAttached(player, nullptr);
    EXPECT_EQ(object.mSwitches.size(), 8u);
}

TEST_F(AVReactions, ACarriedPropTurnsTheLocalPlayerToItsHeading) {
    tDynamicPropTransform transform;
    cDynamicProp prop{&mWorld.Scene(), &transform, 0};
    // Runs the same turn about the axis pointing up and pointing down. The expected headings are
    // 0.5 and -0.5, so a reaction that loses the sign of the rotation fails in the second pass.
    for (const float axisY : {1.0f, -1.0f}) {
        transform.mRotation = QUAT::FromAxisAngle(COORD3(0.0f, axisY, 0.0f), 0.5f, false);
        // The heading and the mode are put back for each pass, so a result left over from the
        // first one cannot satisfy the second.
        player->SetHeading(0.0f);
        camera->SetMode(3);
        av->OnCarriedPropAttached(player, &prop);
        const cCameraManager* manager = mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCameraManager();
        EXPECT_NEAR(player->GetHeading(), 0.5f * axisY, 1e-5f);
        EXPECT_NEAR(manager->GetBaseHeading(), 0.5f * axisY, 1e-5f);
        EXPECT_TRUE(manager->IsSnapPending());
        EXPECT_EQ(camera->GetMode(), 17);
    }
    // Another player's carry leaves the camera alone.
    cPlayerActor* other = mWorld.Scene().GetPlayer(1 - mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(other, nullptr);
    camera->SetMode(3);
    av->OnCarriedPropAttached(other, &prop);
    EXPECT_EQ(camera->GetMode(), 3);
}

// Each notification the AV manager hands on reaches its camera reaction: the mode it leaves, whether
// the camera snaps, and the notifications no camera reaction takes leave the camera as it was.
TEST_F(AVReactions, NotificationsReachTheirCameraReactions) {
    cPlayerActor* other = mWorld.Scene().GetPlayer(1 - mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(other, nullptr);
    tDynamicPropTransform transform;
    cDynamicProp booth{&mWorld.Scene(), &transform, 0};
    // Each row names the notification's number, the mode before, the call to make and the mode
    // expected after it. Rows for another player expect the starting mode back, as the camera
    // follows the local player.
    const struct {
        const char* mName;
        // The rows without a reaction start from 42 and not from 1. If one of them fell back to
        // the default mode, starting from 1 would hide it.
        int32_t mFrom;
        // The calls are stored and not made while the table is built. Each has to run after its
        // row's starting mode is set, and the captured locals are still alive at that point.
        std::function<void()> mRaise;
        int32_t mMode;
    } cases[] = {
        {"40 the player takes hold of a cart", 1, [&] { av->OnPushableAttached(player, nullptr); }, 42},
        {"40 another player's cart", 1, [&] { av->OnPushableAttached(other, nullptr); }, 1},
        {"41 lets go", 42, [&] { av->OnPushableDetached(player, nullptr); }, 1},
        {"42 the rollable", 1, [&] { av->OnMobilePropAttached(player, nullptr); }, 16},
        {"42 not during the transition", 5, [&] { av->OnMobilePropAttached(player, nullptr); }, 5},
        {"43 out of the rollable", 16, [&] { av->OnMobilePropDetached(player, nullptr); }, 1},
        {"100 the special camera", 1, [&] { av->OnNotify100(player, 1); }, 29},
        {"100 and its end", 29, [&] { av->OnNotify100(player, 0); }, 1},
        {"128 the weapon view", 1, [&] { av->OnPauseChanged(2); }, 10},
        {"128 and its end", 10, [&] { av->OnPauseChanged(0); }, 1},
        {"189 a money booth starts", 1, [&] { av->OnActorUsesObject(player, reinterpret_cast<tAIWord>(&booth), 2); },
         25},
        {"189 and ends", 25, [&] { av->OnActorUsesObject(player, 0, 2); }, 1},
        {"189 a peer's microgame", 1, [&] { av->OnActorUsesObject(other, reinterpret_cast<tAIWord>(&booth), 2); }, 1},
        {"189 a booth of kind 14 without its two locators", 1,
         [&] { av->OnActorUsesObject(player, reinterpret_cast<tAIWord>(&booth), 14); }, 1},
        {"171 the camera reset", 42, [&] { av->OnNotify171(); }, 1},
        {"171 keeps the main menu", 28, [&] { av->OnNotify171(); }, 28},
        {"89 no battle wants the camera", 1, [&] { av->OnBossGrappleStart(reinterpret_cast<tAIWord>(player), 0); }, 1},
        {"56 no battle frames it", 1, [&] { av->OnNotify56(0, 0, 0, 0, 0); }, 1},
        {"90 the battle releases it", 22, [&] { av->OnBossGrappleEnd(0, 0, 0); }, 1},
        {"77 no reaction", 42, [&] { av->OnNotify77(0, 0, 0); }, 42},
        {"98 no reaction", 42, [&] { av->OnNotify98(player, other); }, 42},
        {"99 no reaction", 42, [&] { av->OnNotify99(player); }, 42},
        {"218 no reaction", 42, [&] { av->OnNotify218(0, 0, 0, 0, 0, 0, 0); }, 42},
        {"94 no reaction", 42, [&] { av->OnPhoneInterruptA(player, nullptr, 0); }, 42},
    };
    for (const auto& c : cases) {
        camera->SetMode(c.mFrom);
        c.mRaise();
        EXPECT_EQ(camera->GetMode(), c.mMode) << c.mName;
    }
}

// The watch camera frames the prop the player watches; its release leaves no blend for the next default
// camera and, from the watch mode only, goes back to the poker table's cameras for a seated player, else
// to the default mode.
TEST_F(AVReactions, TheWatchCameraFramesTheWatchedPropAndItsReleaseReturnsToTheTableOrTheDefault) {
    cDynamicProp* watch = mWorld.MakeProp("WatchedProp");
    ASSERT_NE(watch, nullptr);
    cHumanStatusInfo& status = player->GetStatusInfo();
    // The watch camera takes its target from this link of the player's status, and the update
    // below hands it to the evaluator.
    status.mWatchProp = tPropHandle::Of(watch);
    cCameraLogicEvaluator* evaluator = mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCameraLogicEvaluator();
    ASSERT_NE(evaluator, nullptr);
    camera->SetMode(cCameraDirector::MODE_WATCH);
    camera->Update(0.1f);
    EXPECT_EQ(evaluator->GetWatchTarget().Get(), watch);
    // The seat counts only when the camera comes from the watch mode. Seated with state 3, the
    // watch leads to the poker cameras, while mode 9 stays as it is with the same seat.
    const struct {
        const char* mName;
        int32_t mFrom;
        int32_t mSeat;
        int32_t mMode;
    } cases[] = {
        {"from the watch", cCameraDirector::MODE_WATCH, 0, 1},
        {"seated at a poker table", cCameraDirector::MODE_WATCH, 3, cCameraDirector::MODE_POKER},
        {"from another mode", 9, 3, 9},
    };
    for (const auto& c : cases) {
        status.mPokerSeat.mSeatState = c.mSeat;
        camera->SetMode(c.mFrom);
        // A blend is set first so that its removal can be seen. The release clears it in all three
        // rows, including the one where the mode does not change.
        camera->SetReturnBlend(1.0f);
        camera->OnWatchReleased();
        EXPECT_EQ(camera->GetMode(), c.mMode) << c.mName;
        EXPECT_FLOAT_EQ(camera->GetReturnBlend(), 0.0f) << c.mName;
    }
    // The status still holds the watched prop at this point. The evaluator's target is empty
    // because the release dropped it and not because the prop went away.
    EXPECT_EQ(evaluator->GetWatchTarget().Get(), nullptr);
    status.mPokerSeat.mSeatState = 0;
    status.mWatchProp.Clear();
}

// The fixed shot outlasts its hold while the player is out of the camera's hands (saving its progress).
TEST_F(AVReactions, TheFixedShotStaysWhileThePlayerSaves) {
    // PutInAnimState works on the player's animation, so the test stops here if the player has no
    // main controller.
    ASSERT_NE(player->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER), nullptr);
    camera->CutToFixedCamera(COORD3(0.0f, 2.0f, -5.0f), COORD3(0.0f, 0.0f, 1.0f), COORD3(0.0f, 1.0f, 0.0f), 43.0f, 1.0f,
                             true);
    camera->Update(0.1f);  // the entry
    ASSERT_EQ(camera->GetMode(), cCameraDirector::MODE_FIXED);
    // From here on the hold is over, but the player is in the saving state. The long update shows
    // that this state alone keeps the shot, and the first update after leaving it ends the shot.
    PutInAnimState(player, 658);
    camera->Update(0.5f);
    EXPECT_EQ(camera->GetMode(), cCameraDirector::MODE_FIXED) << "held past its 0.1 s while saving";
    PutInAnimState(player, ANIMSTATE_MAX);
    camera->Update(0.1f);
    EXPECT_EQ(camera->GetMode(), 1);
}

// A battle that frames the camera at its own distance.
class cFramingBattle : public cBattleInterface {
public:
    using cBattleInterface::cBattleInterface;
    bool UsesBattleCamera() override { return mWants; }
    // Sets the distance and leaves the other parameters at their defaults. The test reads the yaw
    // offset from a default record for the same reason.
    void GetBattleCameraSettings(tBattleCameraParams* params) override { params->mDistance = 3.0f; }
    bool mWants = true;
};

// The battle framing notifications reach the director: the running battle that wants the camera has it
// framed from the player away from the other actor, or its first boss, at the distance it sets; the
// battles that ask more of the player, and the one that frames nothing, leave the camera; a fixed frame
// takes the actor's position and the direction given.
TEST_F(AVReactions, TheBattleFramingNotificationsFrameTheRunningBattlesCamera) {
    cPlayerActor* other = mWorld.Scene().GetPlayer(1 - mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(other, nullptr);
    cBattleManager& battles = *mWorld.Scene().GetAIManager()->GetBattleManager();
    cFramingBattle battle(&mWorld.Scene());
    // The battle's first boss is the second player, standing 5 behind the origin. It is used when
    // the notification names no other actor.
    battle.mBosses[0].mActor = tActorHandle::Of(other);
    player->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    player->SetHeading(0.0f);
    other->SetPosition(COORD3(0.0f, 0.0f, -5.0f));
    cPlayerActor beside{&mWorld.Scene(), 0, 2};
    beside.SetPosition(COORD3(5.0f, 0.0f, 0.0f));
    const float yaw = tBattleCameraParams{}.mYawOffset;
    const COORD3 lift(0.0f, 0.5181663f, 0.0f);
    // Candidate 2, turned by the yaw offset from the direction away from the other actor.
    const COORD3 fromBoss = COORD3(std::sin(yaw), 0.0f, std::cos(yaw)) * 3.0f + lift;
    // The other actor stands at x 5, so the direction away from it is -x. The same turn makes it
    // (-cos, 0, sin).
    const COORD3 fromBeside = COORD3(-std::cos(yaw), 0.0f, std::sin(yaw)) * 3.0f + lift;
    const struct {
        const char* mName;
        // The slot decides which battle the manager believes is running. The same test object is
        // put into each slot, so differences between the rows with equal flags come from the slot.
        int32_t mSlot;  // -1: no battle runs
        bool mWants;
        bool mRemote;
        cGameActor* mOther;
        int32_t mMode;
        COORD3 mEye;
    } cases[] = {
        {"no battle runs", -1, true, false, nullptr, 1, {}},
        {"the battle keeps the camera", 3, false, false, nullptr, 1, {}},
        {"framed away from the first boss", 3, true, false, nullptr, 22, fromBoss},
        {"framed away from the other actor", 3, true, false, &beside, 22, fromBeside},
        {"the battle that frames nothing", 2, true, false, nullptr, 1, {}},
        {"a remote player in the hangman's", 5, true, true, nullptr, 1, {}},
        {"a player without an animation state in the hangman's", 5, true, false, nullptr, 1, {}},
        {"the overtime asks only for a local player", 16, true, false, nullptr, 22, fromBoss},
        {"a remote player in the overtime", 16, true, true, nullptr, 1, {}},
    };
    cCameraManager* manager = mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCameraManager();
    for (const auto& c : cases) {
        // The test's battle takes the place of the one in the slot for a single call. The old
        // pointer goes back before the checks, since the manager must not be left with the address
        // of a local.
        cBattleInterface* saved = c.mSlot >= 0 ? battles.mBattles[c.mSlot] : nullptr;
        if (c.mSlot >= 0) battles.mBattles[c.mSlot] = &battle;
        battle.mState = c.mSlot >= 0 ? cBattleInterface::STATE_RUNNING : cBattleInterface::STATE_IDLE;
        battle.mWants = c.mWants;
        player->mNotLocallyControlled = c.mRemote;
        // Clears the eye of the row before, so that a row that frames nothing new cannot pass with
        // old numbers.
        manager->mFixedEye = COORD3(0.0f, 0.0f, 0.0f);
        camera->SetMode(1);
        av->OnBossGrappleStart(reinterpret_cast<tAIWord>(player), reinterpret_cast<tAIWord>(c.mOther));
        if (c.mSlot >= 0) battles.mBattles[c.mSlot] = saved;
        EXPECT_EQ(camera->GetMode(), c.mMode) << c.mName;
        if (c.mMode == 22) {
            EXPECT_NEAR(manager->mFixedEye.x, c.mEye.x, 1e-4f) << c.mName;
            EXPECT_NEAR(manager->mFixedEye.y, c.mEye.y, 1e-4f) << c.mName;
            EXPECT_NEAR(manager->mFixedEye.z, c.mEye.z, 1e-4f) << c.mName;
        }
    }
    player->mNotLocallyControlled = false;
    // The fixed frame: from the actor along the direction given, made a unit; none without a battle.
    const COORD3 direction(0.0f, 0.0f, -4.0f);
    camera->SetMode(1);
    av->OnNotify56(reinterpret_cast<tAIWord>(&beside), reinterpret_cast<tAIWord>(player),
                   reinterpret_cast<tAIWord>(&direction), 0, 0);
    EXPECT_EQ(camera->GetMode(), 1) << "no battle runs";
    cBattleInterface* saved = battles.mBattles[3];
    battles.mBattles[3] = &battle;
    battle.mState = cBattleInterface::STATE_RUNNING;
    av->OnNotify56(reinterpret_cast<tAIWord>(&beside), reinterpret_cast<tAIWord>(player),
                   reinterpret_cast<tAIWord>(&direction), 0, 0);
    battles.mBattles[3] = saved;
    EXPECT_EQ(camera->GetMode(), 22);
    // The frame starts at the actor's x of 5. The direction is -z, so after the turn both the sine
    // and the cosine part are subtracted.
    EXPECT_NEAR(manager->mFixedEye.x, 5.0f - std::sin(yaw) * 3.0f, 1e-4f);
    EXPECT_NEAR(manager->mFixedEye.z, -std::cos(yaw) * 3.0f, 1e-4f);
}

// The two hit notifications shake the camera by the blow's strength; a hit on the player while the
// camera shows the weapon view ends the aiming.
TEST_F(AVReactions, HitsShakeTheCameraByTheirStrength) {
    cPlayerActor* other = mWorld.Scene().GetPlayer(1 - mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(other, nullptr);
    // Strength 1 gives an amplitude of 0.008 and a duration of 0.18, and both grow in proportion.
    // Strength 20 is held at 1.5 and gives 0.012 and 0.27; strength 0.05 is raised to 0.1 and
    // gives 0.0008 and 0.018.
    const struct {
        const char* mName;
        std::function<void()> mRaise;
        float mAmplitude, mDuration;
    } cases[] = {
        {"52 strength 20 clamps to 1.5", [&] { av->OnPlayerKnockedB(other, player, nullptr, 0, 20.0f); }, 0.012f, 0.27f},
        {"49 strength 0.05 clamps to 0.1", [&] { av->OnPlayerHurt(nullptr, player, 0, 0.05f); }, 0.0008f, 0.018f},
        {"52 between other actors", [&] { av->OnPlayerKnockedB(player, other, nullptr, 0, 1.0f); }, 0.008f, 0.18f},
    };
    for (const auto& c : cases) {
        // A new probe for each row, so the count of 1 belongs to that row's hit.
        cameratest::cCameraShakeProbe shakes;
        c.mRaise();
        ASSERT_EQ(shakes.Count(), 1) << c.mName;
        EXPECT_FLOAT_EQ(shakes.Last()->mPitchAmplitude, c.mAmplitude) << c.mName;
        EXPECT_FLOAT_EQ(shakes.Last()->mYawAmplitude, c.mAmplitude) << c.mName;
        EXPECT_FLOAT_EQ(shakes.Last()->mDuration, c.mDuration) << c.mName;
    }
    {
        // The manual camera flies still.
        cameratest::cCameraShakeProbe shakes;
        // The switch is a global and is turned off straight after the call, so no other test runs
        // with the manual camera.
        gDebugFreeCamera = true;
        av->OnPlayerHurt(nullptr, player, 0, 1.0f);
        gDebugFreeCamera = false;
        EXPECT_EQ(shakes.Count(), 0);
    }
    cCameraManager* manager = mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCameraManager();
    // The hit ends the aiming when the manager shows the weapon view, so that camera is set
    // directly. The aim is then switched on to have something to end.
    manager->SetCamera("AlternateWeaponViewCam", true, cCameraDirector::CAMERA_MODE_WEAPON_VIEW, 0, tCameraBlend{});
    mWorld.Scene().GetAIManager()->SetWeaponAimActive(true);
    av->OnWeaponHitObjectB(other, player, nullptr, 0, 5.0f, nullptr);
    EXPECT_FALSE(mWorld.Scene().GetAIManager()->IsWeaponAimActive());
}

// The grapple notifications start the grapple camera for the local player once and its end goes back
// to the default camera.
TEST_F(AVReactions, TheGrappleCameraStartsOnceForTheLocalPlayerAndEnds) {
    testsupport::cLoneZombie zombie;
    av->OnPhoneInterruptB(player, 7);
    EXPECT_EQ(camera->GetMode(), cCameraDirector::MODE_GRAPPLE);
    av->OnNotify97(player, &zombie);  // already framed: kept
    // The value is still the 7 of the first call and not the zombie's address, which shows that
    // the second notification did not start the grapple over.
    EXPECT_EQ(camera->GetGrapplePlayer().GetActor(), player);
    EXPECT_EQ(camera->GetGrapplePlayer().GetValue(), 7);
    av->OnActorFreedFromZombie(player, &zombie);
    EXPECT_FALSE(camera->GetGrapplePlayer().IsActive());
    EXPECT_EQ(camera->GetMode(), cCameraDirector::MODE_GAMEPLAY);
    // After the release the same notification does start a grapple. Its value is now the zombie's
    // address, so the earlier refusal came from the running grapple and not from this kind of
    // call.
    av->OnNotify97(player, &zombie);
    EXPECT_EQ(camera->GetGrapplePlayer().GetValue(), reinterpret_cast<intptr_t>(&zombie));
    av->OnActorFreedFromZombie(player, &zombie);
    cPlayerActor* other = mWorld.Scene().GetPlayer(1 - mWorld.Scene().GetLocalUserPlayer());
    av->OnPhoneInterruptB(other, 1);  // only the local player's grapple is framed
    EXPECT_FALSE(camera->GetGrapplePlayer().IsActive());
}

// The garage places the player behind the object: the mode returns to the return mode (1 becomes 3 in a
// minigame), the camera snaps and the desired boom is set behind the object.
TEST_F(AVReactions, TheComboGarageReturnsToTheReturnModeAndPlacesTheBoomBehindTheObject) {
    player->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    player->SetHeading(1.0f);
    // The return mode is used as it is, except that 1 becomes 3 while a minigame is set. The last
    // row repeats mode 1 without a minigame and ends the loop in that state.
    const struct {
        int32_t mMinigame;
        int32_t mReturn;
        int32_t mMode;
    } cases[] = {{11, 9, 9}, {4, 1, 3}, {11, 1, 1}};
    for (const auto& c : cases) {
        camera->SetMinigameType(c.mMinigame);
        camera->SetReturnMode(c.mReturn);
        // Every row starts in mode 14, so a reaction that changed nothing would fail in all three.
        camera->SetMode(14);
        av->OnNotify203(reinterpret_cast<tAIWord>(player));
        EXPECT_EQ(camera->GetMode(), c.mMode) << c.mMinigame << " " << c.mReturn;
    }
    camera->SetMinigameType(11);
    cRenderView* main = mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT);
    EXPECT_TRUE(main->GetCameraManager()->IsSnapPending());
    const cOrbit& boom = main->GetCamera().mBoomTarget;
    EXPECT_EQ(boom.mCentre.z, 3.0f);
    EXPECT_FLOAT_EQ(boom.mDistance, main->GetCameraManager()->mBoomLength);
    // The boom is turned an eighth of PI away from the player's heading, 1.0 - 0.3926991, about
    // 0.607. The centre keeps the player's z of 3.
    EXPECT_FLOAT_EQ(boom.mHeading, 1.0f - 0.3926991f);
    EXPECT_FLOAT_EQ(boom.mPitch, 0.3f);
}

TEST_F(AVReactions, BlowsOnActorsAndZombieSwipesSoundAtTheVictim) {
    cPlayerActor* other = mWorld.Scene().GetPlayer(1 - mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(other, nullptr);
    player->SetPosition(COORD3(2.0f, 0.0f, 5.0f));
    testsupport::cLoneZombie zombie;
    // A blow needs both an attacker and some strength: with strength 0, or with no attacker, the
    // row is silent. Blows sound 1.6764 above the victim's feet, while the zombies' swipes sound
    // at the feet.
    const struct {
        std::function<void()> mRaise;
        const char* mAsset;  // null: silent
        float mHeight;
    } cases[] = {
        {[&] { av->OnWeaponHitObjectB(other, player, nullptr, 1, 10.0f, nullptr); }, "ZombieImpactHeavyPunch", 1.6764f},
        {[&] { av->OnWeaponHitObjectB(other, player, nullptr, 1, 0.0f, nullptr); }, nullptr, 0.0f},
        {[&] { av->OnPlayerKnockedB(other, player, nullptr, 10, 3.0f); }, "CrunchZombieBack", 1.6764f},
        {[&] { av->OnPlayerKnockedA(reinterpret_cast<tAIWord>(other), reinterpret_cast<tAIWord>(player), 0, 0, 0, 0); },
         "ZombieImpactLightPunch", 1.6764f},
        {[&] { av->OnPlayerKnockedA(0, reinterpret_cast<tAIWord>(player), 0, 0, 0, 0); }, nullptr, 0.0f},
        {[&] { av->OnNPCHurt(&zombie, player, 0); }, "ZombieImpactSwipe", 0.0f},
        {[&] { av->OnPlayerHurt(&zombie, player, 25, 0.0f); }, "BodySpark", 0.0f},
        {[&] { av->OnNPCHurt(nullptr, player, 0); }, nullptr, 0.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The first posted event is the one examined, so the events of the row before must be
        // gone.
        cAudioManager::Instance().ClearPostedEvents();
        cases[i].mRaise();
        const cAudioEvent* event = cAudioManager::Instance().GetPostedEvent(0);
        if (cases[i].mAsset == nullptr) {
            EXPECT_EQ(event, nullptr) << i;
            continue;
        }
        ASSERT_NE(event, nullptr) << i;
        EXPECT_STREQ(event->GetAsset(), cases[i].mAsset) << i;
        EXPECT_FLOAT_EQ(event->GetPosition().y, cases[i].mHeight) << i;
        // The victim was placed at z 5 and the attackers were not, so this tells the victim's
        // position from the attacker's.
        EXPECT_EQ(event->GetPosition().z, 5.0f) << i;
    }
}

TEST_F(AVReactions, ADestroyedBodySoundsByTheLimbsItLost) {
    testsupport::cLoneZombie zombie;
    cZombieExplodeLimbsBroadcastEvent explode;
    // The limbs are bits of a mask. 1 gives the head's sound, 32 and 128 each the body's, 6 with
    // its two bits the sound of lost limbs, and an empty mask gives none.
    const struct {
        int32_t mLimbs;
        const char* mAsset;
    } cases[] = {{1, "HeadExplode"}, {32, "BodyExplode"}, {128, "BodyExplode"}, {6, "LimbExplode"}, {0, nullptr}};
    for (const auto& c : cases) {
        cAudioManager::Instance().ClearPostedEvents();
        explode.mLimbsToExplode = c.mLimbs;
        av->OnNotify63(nullptr, &zombie, nullptr, reinterpret_cast<tAIWord>(&explode));
        const cAudioEvent* event = cAudioManager::Instance().GetPostedEvent(0);
        if (c.mAsset == nullptr) {
            EXPECT_EQ(event, nullptr) << c.mLimbs;
        } else {
            ASSERT_NE(event, nullptr) << c.mLimbs;
            EXPECT_STREQ(event->GetAsset(), c.mAsset);
        }
    }
    cAudioManager::Instance().ClearPostedEvents();
    // Without the broadcast's address there is no mask to read, and the reaction has to stay
    // silent instead of following a null pointer.
    av->OnNotify63(nullptr, &zombie, nullptr, 0);
    EXPECT_EQ(cAudioManager::Instance().GetPostedEventCount(), 0);
}

TEST_F(AVReactions, NPCVoicesGetAnAudioContextUntilTheyAreRemoved) {
    cAudioManager& audio = cAudioManager::Instance();
    cNPCActor* npc = mWorld.Scene().GetNPC(0);
    ASSERT_NE(npc, nullptr);
    // Registering an NPC gives its voice a context under the NPC's address. A second registration
    // is refused, and so is a second removal, so each context is added and taken away once.
    av->OnCharacterRegistered(npc);
    av->OnCharacterRegistered(player);  // players have their own
    EXPECT_TRUE(audio.IsActorContextRegistered(npc));
    EXPECT_FALSE(audio.IsActorContextRegistered(player));
    EXPECT_FALSE(audio.RegisterActorContext(npc));  // once only
    av->OnNotify116(npc);
    EXPECT_FALSE(audio.IsActorContextRegistered(npc));
    EXPECT_FALSE(audio.UnregisterActorContext(npc));
}

// An NPC that goes with its level without a removal must not keep its context into the next level,
// where its stale entries would fill the table.
TEST_F(AVReactions, TheLevelsEndTakesTheNPCContextsWithIt) {
    cAudioManager& audio = cAudioManager::Instance();
    cNPCActor* npc = mWorld.Scene().GetNPC(0);
    ASSERT_NE(npc, nullptr);
    av->OnCharacterRegistered(npc);
    // Plain integers stand in for actors, because the table is keyed by address. The NPC already
    // holds one place, so this many more is one too many and the last is refused.
    int32_t stale[cAudioManager::MAX_ACTOR_CONTEXTS] = {};
    for (const int32_t& actor : stale) audio.RegisterActorContext(&actor);
    EXPECT_FALSE(audio.IsActorContextRegistered(&stale[cAudioManager::MAX_ACTOR_CONTEXTS - 1])) << "full";
    // Ending the level must empty the table. If the entries stayed, the registration after this
    // would find no free place.
    mWorld.Scene().ShutdownLevelManagers();
    EXPECT_FALSE(audio.IsActorContextRegistered(npc));
    EXPECT_FALSE(audio.IsActorContextRegistered(&stale[1]));
    av->OnCharacterRegistered(npc);
    EXPECT_TRUE(audio.IsActorContextRegistered(npc));
    // The table belongs to the shared audio manager, while the NPC goes away with this test's
    // world. Clearing it keeps the NPC's address out of later tests.
    audio.ClearActorContexts();
}

TEST_F(AVReactions, VoiceLinesOfASurvivorsDeathAndAGrabbedNPC) {
    cAudioManager& audio = cAudioManager::Instance();
    cNPCActor* npc = mWorld.Scene().GetNPC(0);
    ASSERT_NE(npc, nullptr);
    player->SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    av->OnNotify119(reinterpret_cast<tAIWord>(player), npc);
    ASSERT_NE(audio.GetPostedEvent(0), nullptr);
    EXPECT_STREQ(audio.GetPostedEvent(0)->GetName(), "VardoReactsToSurvivorDeath");
    // The player was put at height 0, so the expected height is the head height alone. A line
    // played at the feet would give 0.
    EXPECT_FLOAT_EQ(audio.GetPostedEvent(0)->GetPosition().y, BOSS_AUDIO_HEAD_HEIGHT);
    // Clears the reaction to the death, so that the count of 1 below covers only the two grabs.
    audio.ClearPostedEvents();
    av->OnPhoneInterruptA(npc, nullptr, 0);
    av->OnPhoneInterruptA(player, nullptr, 0);  // the player does not scream
    ASSERT_EQ(audio.GetPostedEventCount(), 1);
    EXPECT_STREQ(audio.GetPostedEvent(0)->GetName(), "SurvivorScream");
}

}  // namespace
