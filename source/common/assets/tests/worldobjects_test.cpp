// The world family: each class's defaults and its check when its block closes, over world files
// written by the tests.
#include "source/common/assets/worldobjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "library/audiolib/common/audiopresets.h"
#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"

namespace {

using testfamily::cFamilyFixture;

// Gives each test an empty world factory built from the world classes, with helpers that parse
// text into it and look objects up by block name. State held outside the fixture's members is
// reset by hand in SetUp and TearDown.
class WorldObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The class-wide Boss buffers carry over between objects, and so between tests.
        for (cStringName* staged : {&cBossNode::StagedBoss(), &cPatrolPath::StagedBoss(), &cMarkedZone::StagedBoss()})
            staged->Set("");
        // The presets are reached through static calls, not through an object of the fixture, so
        // entries from an earlier test would otherwise still be found by name.
        cAudioPresets::Clear();
    }
    // The world objects are deleted here, while the game object factory owned by mFamily still
    // exists.
    void TearDown() override {
        mWorld.DeleteAll();
        cAudioPresets::Clear();
    }
    // Returns whether the whole text loaded, and adds to what mWorld already holds. Output is
    // captured to keep the loader's messages out of the test log. The result is held in a local so
    // that the capture ends on both outcomes; googletest allows one stdout capture at a time, and
    // a capture left open would break the next one.
    bool Parse(const std::string& text) {
        const char* cursor = text.c_str();
        testing::internal::CaptureStdout();
        const bool parsed = mWorld.ParseFile(text.c_str(), &cursor, nullptr, 0, "waypoint_test.txt");
        testing::internal::GetCapturedStdout();
        return parsed;
    }
    // Parses one block alone, for the blocks that must fail.
    bool ParsesAlone(const std::string& text) {
        // This destroys everything parsed so far, so pointers obtained from Find before the call
        // must not be used after it.
        mWorld.DeleteAll();
        return Parse(text);
    }
    // Looks up the name written before the block's brace, which can differ from what GetName
    // returns. The cast is unchecked: T has to be the object's class or one of its bases.
    template <typename T>
    T* Find(const char* name) {
        return static_cast<T*>(mWorld.FindByName(name, nullptr));
    }

    // Must stay declared before mWorld. Members are built in this order and destroyed in reverse,
    // so the game object factory is there before the world factory and outlives it.
    cFamilyFixture mFamily;
    cProtoAssetFactory mWorld{WORLD_CLASSES, WORLD_CLASS_COUNT};
};

// Gate leaves out its first connection. The two names it gives move down to slots 0 and 1, and the
// slot after them holds NO_NAME_HASH, so a reader can stop at the first empty one.
TEST_F(WorldObjectsTest, WaypointsPackTheirConnectionsAndCheckTheirType) {
    ASSERT_TRUE(Parse(R"(
        cWaypoint Gate { ConnectedWaypoint2 = "Hall" ConnectedWaypoint3 = "Roof" Type = 2 }
        cWaypoint Alone { })"));
    const cWaypoint* gate = Find<cWaypoint>("Gate");
    EXPECT_TRUE(gate->mHasConnections);
    EXPECT_EQ(gate->mConnectionHashes[0], HashName("Hall"));
    EXPECT_EQ(gate->mConnectionHashes[1], HashName("Roof"));
    EXPECT_EQ(gate->mConnectionHashes[2], NO_NAME_HASH);
    EXPECT_EQ(gate->mNameHashOfName, HashName("Gate"));
    // The staged names start empty for every waypoint.
    EXPECT_FALSE(Find<cWaypoint>("Alone")->mHasConnections);
    EXPECT_EQ(Find<cWaypoint>("Alone")->mConnectionHashes[0], NO_NAME_HASH);
    // Gate's type 2 is accepted and 3 is not; a negative type is refused as well, so the check has
    // to cover both ends.
    EXPECT_FALSE(ParsesAlone("cWaypoint Odd { Type = 3 }"));
    EXPECT_FALSE(ParsesAlone("cWaypoint Odd { Type = -1 }"));
}

TEST_F(WorldObjectsTest, ALocatorIsNamedByItsNameLineOnly) {
    ASSERT_TRUE(Parse(R"(cWorldLocator Token { Name = "Stage" Type = 1 } cWorldLocator Other { })"));
    // Token is still found by its block name, although its own name is now Stage. Other has no
    // Name line and keeps the default name instead of taking the block's.
    EXPECT_STREQ(Find<cWorldLocator>("Token")->GetName(), "Stage");
    EXPECT_EQ(Find<cWorldLocator>("Token")->mNameHashOfName, HashName("Stage"));
    EXPECT_STREQ(Find<cWorldLocator>("Other")->GetName(), "undefined");
    EXPECT_FALSE(ParsesAlone("cWorldLocator Bad { Type = 5 }"));
}

// The order of the blocks matters: First has to be parsed before Second, which relies on the boss
// name that First left behind. Each class has its own buffer, so the path and the zone don't
// disturb the nodes.
TEST_F(WorldObjectsTest, BossMarkersTakeTheirKindByExactNameAndKeepTheLastOne) {
    ASSERT_TRUE(Parse(R"(
        cBossNode First { Boss = "boss_kc" }
        cBossNode Second { Name = "Renamed" }
        cPatrolPath Path { Boss = "boss_chef" NumPoints = 2 Point0 = "0,0,0" Point1 = "2,0,4" }
        cMarkedZone Zone { Boss = "boss_diva" Point0 = "0,0,0" Point1 = "4,0,0" Point2 = "4,0,4" Point3 = "0,0,4" }
    )"));
    EXPECT_EQ(Find<cBossNode>("First")->mBossKind, 17);
    EXPECT_EQ(Find<cBossNode>("First")->mNodeType, 15);
    // No Boss line: the class's buffer still names the previous node's boss.
    EXPECT_EQ(Find<cBossNode>("Second")->mBossKind, 17);
    EXPECT_STREQ(Find<cBossNode>("Second")->GetName(), "Renamed");
    EXPECT_EQ(Find<cPatrolPath>("Path")->mBossKind, 0);
    // The mean of (0, 0, 0) and (2, 0, 4), over the NumPoints = 2 points in use. Counting the
    // unused points would pull in their invalid position.
    EXPECT_EQ(Find<cPatrolPath>("Path")->GetMeanPoint(), COORD3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(Find<cMarkedZone>("Zone")->mBossKind, 18);
    // The four corners average to 8 / 4 = 2 on both x and z.
    EXPECT_EQ(Find<cMarkedZone>("Zone")->GetCentre(), COORD3(2.0f, 0.0f, 2.0f));
    // Letter case matters.
    EXPECT_FALSE(ParsesAlone(R"(cBossNode Loud { Boss = "BOSS_KC" })"));
    EXPECT_EQ(FindBossKind(""), 20);
    EXPECT_EQ(FindBossKind("boss_army_3"), 24);
    EXPECT_EQ(FindBossKind("boss_none"), BOSS_KIND_NONE);
}

TEST_F(WorldObjectsTest, APatrolPathCountsAtMostItsTwentyFourPoints) {
    EXPECT_TRUE(ParsesAlone(R"(cPatrolPath Full { Boss = "boss_chef" NumPoints = 24 Point23 = "1,1,1" })"));
    // Index 23 is the last of the 24 points, so the largest accepted count still reads inside the
    // array.
    EXPECT_EQ(Find<cPatrolPath>("Full")->mPoints[23], COORD3(1.0f, 1.0f, 1.0f));
    // A count of 25 would send later loops to index 24, one past the end. The negative count shows
    // that the lower end is checked too.
    for (const char* count : {"25", "-1"}) {
        const std::string text = std::string(R"(cPatrolPath Over { Boss = "boss_chef" NumPoints = )") + count + " }";
        EXPECT_FALSE(ParsesAlone(text)) << count;
    }
}

// Every point of the three classes starts at the invalid position, which boss code tests for, and
// Reset brings back every default, the name's hash included.
TEST_F(WorldObjectsTest, BossMarkersStartUnplacedAndResetToTheirDefaults) {
    ASSERT_TRUE(Parse(R"(
        cBossNode Node { Boss = "boss_chef" Type = 4 ID = 3 Location = "1,2,3" Radius = 2 IsTalkNode = "true" }
        cPatrolPath Path { NumPoints = 1 Point0 = "1,0,1" Cycle = "true" }
        cMarkedZone Zone { Point0 = "1,0,1" Height = 3 })"));
    cBossNode* node = Find<cBossNode>("Node");
    cPatrolPath* path = Find<cPatrolPath>("Path");
    cMarkedZone* zone = Find<cMarkedZone>("Zone");
    EXPECT_EQ(node->mRotation, BOSS_INVALID_POSITION);
    EXPECT_EQ(node->mTargetLocation, BOSS_INVALID_POSITION);
    // The path gives one point, so index 1 is the first that the file didn't touch.
    EXPECT_EQ(path->mPoints[1], BOSS_INVALID_POSITION);
    EXPECT_EQ(path->mActivatePoint, BOSS_INVALID_POSITION);
    EXPECT_EQ(zone->mPoints[3], BOSS_INVALID_POSITION);
    EXPECT_EQ(zone->mZoneType, -1);

    // The blocks above set nearly every field checked below to something other than its default,
    // for example node type 4 against 15 and ID 3 against 0, so a Reset that skipped a field would
    // show.
    node->Reset();
    path->Reset();
    zone->Reset();
    // The casts give the list one element type; three different pointer types would not deduce.
    for (const cBossMarker* marker : {static_cast<cBossMarker*>(node), static_cast<cBossMarker*>(path),
                                      static_cast<cBossMarker*>(zone)}) {
        EXPECT_STREQ(marker->GetName(), "undefined");
        EXPECT_EQ(marker->mBossKind, BOSS_KIND_NONE);
        // After Reset the hash is 0, not the hash of the text "undefined" that GetName returns.
        EXPECT_EQ(marker->mNameHashOfName, 0u);
    }
    EXPECT_EQ(node->mNodeType, 15);
    EXPECT_EQ(node->mId, 0);
    EXPECT_EQ(node->mLocation, BOSS_INVALID_POSITION);
    EXPECT_FLOAT_EQ(node->mRadius, 0.0f);
    EXPECT_FALSE(node->mIsTalkNode);
    EXPECT_EQ(path->mPathType, 4);
    EXPECT_EQ(path->mNumPoints, 0);
    EXPECT_EQ(path->mPoints[0], BOSS_INVALID_POSITION);
    EXPECT_FALSE(path->mCycle);
    EXPECT_EQ(zone->mPoints[0], BOSS_INVALID_POSITION);
    EXPECT_FLOAT_EQ(zone->mHeight, 0.0f);
}

// AddPoint appends at NumPoints and refuses a 25th point; Create takes a reset path from the factory
// and counts the slot's bookkeeping; a name past 30 characters is kept whole.
TEST_F(WorldObjectsTest, PatrolPathsGrowByAddPointUpToTwentyFourAndAreCreatedReset) {
    ASSERT_TRUE(ParsesAlone(R"(cPatrolPath Walk { Boss = "boss_chef" NumPoints = 0 })"));
    cPatrolPath* walk = Find<cPatrolPath>("Walk");
    // Starting from a count of 0, the three calls fill indices 0 to 2 and raise the count to 3.
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(walk->AddPoint(static_cast<float>(i), 0.0f, 1.0f));
    EXPECT_EQ(walk->mNumPoints, 3);
    EXPECT_EQ(walk->mPoints[2], COORD3(2.0f, 0.0f, 1.0f));
    // The slot after the last added point must stay at the invalid position.
    EXPECT_EQ(walk->mPoints[3], BOSS_INVALID_POSITION);
    while (walk->mNumPoints < cPatrolPath::MAX_POINTS) ASSERT_TRUE(walk->AddPoint(9.0f, 9.0f, 9.0f));
    // The refusal is reported on stdout, and the message has to name the path so that the bad one
    // can be found in a level.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(walk->AddPoint(1.0f, 1.0f, 1.0f));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Walk"), std::string::npos) << log;
    EXPECT_EQ(walk->mNumPoints, cPatrolPath::MAX_POINTS);
    // Checking only for a full path would let this through and write at index -2.
    walk->mNumPoints = -2;
    EXPECT_FALSE(walk->AddPoint(1.0f, 1.0f, 1.0f)) << "a count read from a file never indexes outside";

    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    ASSERT_NE(factory, nullptr);
    // The total is compared as a difference, because the objects parsed above already count
    // towards it.
    const int64_t before = factory->GetRunningTotal();
    cPatrolPath* made = cPatrolPath::Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(factory->GetRunningTotal() - before,
              static_cast<int64_t>(sizeof(cPatrolPath)) + cGameObjectFactory::SLOT_OVERHEAD);
    EXPECT_EQ(made->mPathType, 4);
    EXPECT_EQ(made->mPoints[0], BOSS_INVALID_POSITION);
    const char* longName = "a_patrol_path_with_a_name_past_thirty";
    made->SetName(longName, static_cast<int32_t>(std::strlen(longName)));
    EXPECT_STREQ(made->GetName(), longName);
    made->Reset();
    EXPECT_STREQ(made->GetName(), "undefined");
    // This path came straight from the game object factory and isn't one of mWorld's parsed
    // objects, so the test gives it back itself.
    factory->Free(made);
}

// Sends and bias are held between 0 and 1, and the maximum may not fall below the minimum: Lobby
// asks for 0.8 and 0.5 and gets 0.8 for both. Next follows Lobby in the same text to show that
// names and box values staged for one volume don't reach the next.
TEST_F(WorldObjectsTest, EnvironmentVolumesClampTheirSendsAndStartFromFreshStagedValues) {
    ASSERT_TRUE(Parse(R"(
        cEnvironmentVolume Lobby { Translation = "10,0,0" Scale = "4,2,6" ReverbSendLevelMin = 0.8
                                   ReverbSendLevelMax = 0.5 ReverbDirectionalBias = 2 AcousticsName = "Lobby"
                                   SurfaceMaterial_Y_Neg = "Carpet" }
        cEnvironmentVolume Next { ReverbSendLevelMin = -1 ReverbSendLevelMax = 3 VolumeType = 2 })"));
    const cEnvironmentVolume* lobby = Find<cEnvironmentVolume>("Lobby");
    EXPECT_FLOAT_EQ(lobby->mReverbSendLevelMin, 0.8f);
    EXPECT_FLOAT_EQ(lobby->mReverbSendLevelMax, 0.8f);
    EXPECT_FLOAT_EQ(lobby->mReverbDirectionalBias, 1.0f);
    EXPECT_EQ(lobby->mVolumeType, 1);
    EXPECT_EQ(lobby->mBox.mCentre, COORD3(10.0f, 0.0f, 0.0f));
    // The scale is the full size of the box, so 6 along z gives a half extent of 3. Next gives no
    // scale and gets 0.5, a box one unit wide.
    EXPECT_FLOAT_EQ(lobby->mBox.mHalfExtents[2], 3.0f);
    EXPECT_EQ(lobby->mAudioHashes[0], static_cast<int32_t>(HashName("Lobby")));
    // A name that isn't given is stored as -1, so readers can tell it from a real hash.
    EXPECT_EQ(lobby->mAudioHashes[1], -1);
    EXPECT_EQ(lobby->mAudioHashes[5], static_cast<int32_t>(HashName("Carpet")));
    const cEnvironmentVolume* next = Find<cEnvironmentVolume>("Next");
    EXPECT_FLOAT_EQ(next->mReverbSendLevelMin, 0.0f);
    EXPECT_FLOAT_EQ(next->mReverbSendLevelMax, 1.0f);
    EXPECT_EQ(next->mVolumeType, 2);
    EXPECT_EQ(next->mBox.mCentre, COORD3());
    EXPECT_FLOAT_EQ(next->mBox.mHalfExtents[0], 0.5f);
    // If Lobby's acoustics name had stayed staged, this would hold its hash.
    EXPECT_EQ(next->mAudioHashes[0], -1);
}

// Closing a block is enough to hand its values to cAudioPresets, where they are found by the hash
// of the block's name. No further call is needed after parsing.
TEST_F(WorldObjectsTest, AcousticsAndMaterialsReachTheAudioSideUnderTheirNames) {
    ASSERT_TRUE(Parse(R"(
        cEnvironmentAcoustics Hall { Room = -1000 DecayTime = 2.5 HFReference = 1 }
        cAudioMaterial Carpet { AbsorptionRatio = 0.75 ImpactRatio = 4 })"));
    const tI3DL2Reverb* hall = cAudioPresets::FindReverb(HashName("Hall"));
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->mRoom, -1000);
    EXPECT_FLOAT_EQ(hall->mDecayTime, 2.5f);
    EXPECT_FLOAT_EQ(hall->mHFReference, 20.0f);  // the audio side keeps its ranges
    EXPECT_FLOAT_EQ(hall->mDiffusion, 100.0f);
    const tAcousticMaterial* carpet = cAudioPresets::FindMaterial(HashName("Carpet"));
    ASSERT_NE(carpet, nullptr);
    EXPECT_FLOAT_EQ(carpet->mAbsorptionRatio, 0.75f);
    // The file asks for 4, and the material is stored with the ratio held at 1.
    EXPECT_FLOAT_EQ(carpet->mImpactRatio, 1.0f);
}

// The rows cover how the values settle. Button and Special, both with InteractButton set, end at
// 4.5 and 2 whether or not the file gives radii. Sit has no ActionPoint and takes its location,
// while Aimed keeps the point it was given. The volumes without action type 4 keep a zero point
// even though their blocks pass through the same check.
TEST_F(WorldObjectsTest, TriggerVolumesSettleTheirRadiiAndActionPoint) {
    ASSERT_TRUE(Parse(R"(
        cTriggerVolume Plain { Radius = 6 }
        cTriggerVolume Own { Radius = 6 InteractionRadius = 3 }
        cTriggerVolume Button { ActionType = 3 InteractButton = "true" Radius = 9 InteractionRadius = 7 }
        cTriggerVolume Sit { ActionType = 4 Location = "1,2,3" }
        cTriggerVolume Aimed { ActionType = 4 Location = "1,2,3" ActionPoint = "5,0,0" }
        cTriggerVolume Special { ActionType = 39 InteractButton = "true" }
        cBankMachineItem Atm { Type = 2 })"));
    struct tCase {
        const char* mName;
        float mRadius;
        float mInteractionRadius;
        COORD3 mActionPoint;
    };
    const tCase cases[] = {
        {"Plain", 6.0f, 6.0f, {}},  // an interaction radius of exactly 4 follows the radius
        {"Own", 6.0f, 3.0f, {}},
        {"Button", 4.5f, 2.0f, {}},
        {"Sit", 4.0f, 4.0f, {1.0f, 2.0f, 3.0f}},
        {"Aimed", 4.0f, 4.0f, {5.0f, 0.0f, 0.0f}},
        {"Special", 4.5f, 2.0f, {}},
    };
    for (const tCase& c : cases) {
        const cTriggerVolume* volume = Find<cTriggerVolume>(c.mName);
        EXPECT_FLOAT_EQ(volume->mRadius, c.mRadius) << c.mName;
        EXPECT_FLOAT_EQ(volume->mInteractionRadius, c.mInteractionRadius) << c.mName;
        EXPECT_EQ(volume->mActionPoint, c.mActionPoint) << c.mName;
    }
    EXPECT_EQ(static_cast<uint32_t>(Find<cTriggerVolume>("Plain")->mColor), 0x80FF8000u);
    EXPECT_TRUE(Find<cTriggerVolume>("Plain")->mDontRenderSphere);
    EXPECT_EQ(Find<cBankMachineItem>("Atm")->AsBankMachine(), Find<cBankMachineItem>("Atm"));
    // A rotation of all zeros has no length and describes no orientation, so it can't be
    // normalised and the block is refused.
    EXPECT_FALSE(ParsesAlone(R"(cTriggerVolume Flat { Rotation = "0,0,0,0" })"));
    // Atm above loads because it gives a type; a bank machine that leaves it out fails.
    EXPECT_FALSE(ParsesAlone("cBankMachineItem Untyped { }"));
}

TEST_F(WorldObjectsTest, GrapplingPointsAlwaysPass) {
    // The hook names a point that no block defines, and the parse still succeeds. The connection
    // is kept as text, so whoever follows it has to expect that nothing is found.
    ASSERT_TRUE(Parse(R"(cGrapplingPoint Hook { ConnectedGP = "Other" })"));
    const cGrapplingPoint* hook = Find<cGrapplingPoint>("Hook");
    EXPECT_FLOAT_EQ(hook->mHalfAimAngle, 45.0f);
    EXPECT_STREQ(hook->mConnectedGP.GetText(), "Other");
    EXPECT_TRUE(hook->ReservedQuery());
}

// A held prop of an item, as the volume sees it.
class cHeldProp : public cProp {
public:
    explicit cHeldProp(uint32_t itemNameHash) : cProp(&mRecord), mItemNameHash(itemNameHash) {}
    // The hash given to the constructor stands for the item, so the volume's test can run without
    // any item definition being loaded.
    uint32_t GetItemNameHash() const override { return mItemNameHash; }
    tPropTransform mRecord;
    uint32_t mItemNameHash;
};

TEST_F(WorldObjectsTest, TriggerVolumesAnswerTheirShapeLevelItemAndDisplayName) {
    ASSERT_TRUE(Parse(R"(
        cTriggerVolume Door { Vertex1 = "0,0,0" Vertex2 = "2,0,0" Vertex3 = "2,1,4" Vertex4 = "0,1,4" Height = 3
                              Rotation = "0,0.70710677,0,0.70710677" Level = "main_menu" ItemName = "Key" }
        cTriggerVolume Open { Level = "NoSuchLevel" })"));
    const cTriggerVolume* door = Find<cTriggerVolume>("Door");
    // The file numbers the vertices from 1 and GetVertex from 0, so Vertex4 is index 3. An index
    // outside 0 to 3 gives a zero vector instead of reading past the array.
    EXPECT_EQ(door->GetVertex(0), COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(door->GetVertex(3), COORD3(0.0f, 1.0f, 4.0f));
    EXPECT_EQ(door->GetVertex(4), COORD3());
    EXPECT_EQ(door->GetVertex(-1), COORD3());
    // Midway between (1, 0, 0) and (1, 1, 4), half the height up.
    EXPECT_EQ(door->GetCentre(), COORD3(1.0f, 2.0f, 2.0f));
    // 0.70710677 is both the sine and cosine of 45 degrees, half the angle turned, so the
    // quaternion is a 90 degree turn about y, or pi / 2.
    EXPECT_NEAR(door->GetHeading(), 1.5707964f, 1e-5f);  // a quarter turn takes +z to +x
    EXPECT_EQ(door->GetLevelId(), LEVEL_MAIN_MENU);
    // A level name that isn't known reads as 0 and doesn't fail the block.
    EXPECT_EQ(Find<cTriggerVolume>("Open")->GetLevelId(), 0);
    const cHeldProp key(HashName("Key")), crate(HashName("Crate"));
    EXPECT_TRUE(door->AcceptsHeldItem(&key));
    EXPECT_FALSE(door->AcceptsHeldItem(&crate));
    EXPECT_FALSE(door->AcceptsHeldItem(nullptr));
    EXPECT_TRUE(Find<cTriggerVolume>("Open")->AcceptsHeldItem(&crate));  // it names no item
    EXPECT_TRUE(Find<cTriggerVolume>("Open")->AcceptsHeldItem(nullptr));
    cTriggerVolume* open = Find<cTriggerVolume>("Open");
    EXPECT_EQ(open->GetDisplayName(), 1);  // none reads as 1
    open->SetDisplayName(50280);
    EXPECT_EQ(open->GetDisplayName(), 50280);
    open->SetDisplayName(0);
    // Reads the field instead of the getter, because the getter turns "none" into 1 and would hide
    // a stored 0.
    EXPECT_EQ(open->mDisplayName, 1);
}

// Counts what a zone draws.
class cCountingDrawer : public cZoneDebugDrawer {
public:
    // Looks at both ends of the line, since a vertical has its top at only one of them.
    void DrawLine(const COORD3& from, const COORD3& to, uint32_t) override {
        ++mLines;
        mHighest = std::max({mHighest, from.y, to.y});
    }
    // Keeps the last text alone, which is enough for a zone that draws its name once.
    void DrawText(const COORD3& at, const char* text, uint32_t) override {
        mText = text;
        mTextAt = at;
    }
    int32_t mLines = 0;
    // Starts far below any test geometry so that the first line drawn replaces it.
    float mHighest = -1e9f;
    std::string mText;
    COORD3 mTextAt;
};

// Quad is a four-cornered zone. Ring gives a CircleRadius, which makes Point0 its centre and
// leaves Point1 without effect on it.
TEST_F(WorldObjectsTest, MarkedZonesFindTheirCentreAndClosestEdgePoint) {
    ASSERT_TRUE(Parse(R"(
        cMarkedZone Quad { Boss = "boss_diva" Point0 = "0,0,0" Point1 = "4,0,0" Point2 = "4,0,4" Point3 = "0,0,4"
                           Height = 2 }
        cMarkedZone Ring { Point0 = "10,1,10" Point1 = "99,0,99" CircleRadius = 3 Height = 2 })"));
    const cMarkedZone* quad = Find<cMarkedZone>("Quad");
    const cMarkedZone* ring = Find<cMarkedZone>("Ring");
    EXPECT_EQ(ring->GetCentre(), COORD3(10.0f, 1.0f, 10.0f));
    // A point inside the quad lies closest to its nearest edge; one outside to the nearest corner.
    const struct {
        COORD3 mPoint, mEdge;
    } quadCases[] = {{{3.0f, 0.0f, 2.0f}, {4.0f, 0.0f, 2.0f}},
                     {{1.0f, 5.0f, 0.5f}, {1.0f, 0.0f, 0.0f}},
                     {{2.0f, 0.0f, 3.9f}, {2.0f, 0.0f, 4.0f}},
                     {{-3.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}}};
    // Only x and z decide the nearest edge. The point at height 5 lies 0.5 from the edge along z =
    // 0 and lands on it at height 0.
    for (const auto& c : quadCases) EXPECT_EQ(quad->GetClosestEdgePoint(c.mPoint), c.mEdge) << c.mPoint.x;
    const struct {
        COORD3 mPoint, mEdge;
    } ringCases[] = {{{10.0f, 7.0f, 12.0f}, {10.0f, 1.0f, 13.0f}},  // at the centre's height
                     {{4.0f, 0.0f, 10.0f}, {7.0f, 1.0f, 10.0f}},
                     {{10.0f, 5.0f, 10.0f}, {10.0f, 1.0f, 10.0f}}};  // no direction: the centre, never NaN
    // The edge point lies 3 from the centre towards the given point: from (10, 12) in x and z the
    // direction is +z, giving z = 13, and from (4, 10) it is -x, giving x = 7. The result is
    // compared with a tolerance because the direction is normalised.
    for (const auto& c : ringCases) {
        const COORD3 edge = ring->GetClosestEdgePoint(c.mPoint);
        EXPECT_NEAR(edge.x, c.mEdge.x, 1e-5f);
        EXPECT_NEAR(edge.y, c.mEdge.y, 1e-5f);
        EXPECT_NEAR(edge.z, c.mEdge.z, 1e-5f);
    }
    cCountingDrawer quadLines;
    quad->DebugDraw(0xFFFF0000u, quadLines);
    // Four lines for the bottom, four for the top and four verticals.
    EXPECT_EQ(quadLines.mLines, 12);
    EXPECT_EQ(quadLines.mText, "Quad");
    EXPECT_EQ(quadLines.mTextAt, COORD3(2.0f, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(quadLines.mHighest, 2.0f);
    cCountingDrawer ringLines;
    ring->DebugDraw(0xFFFF0000u, ringLines);
    EXPECT_EQ(ringLines.mLines, 3 * 16);  // sixteen steps round: bottom, top and a vertical each
    // The ring's base is at its centre's height, 1, and its Height of 2 goes on top.
    EXPECT_FLOAT_EQ(ringLines.mHighest, 3.0f);

    // On screen the lines go through the debug renderer, switched on, in the zone's colour for one frame.
    cDebugRenderZoneDrawer screen;
    quad->DebugDraw(0xFFFF0000u, screen);  // no debug renderer yet: nothing, and no crash
    cDebugRender* debug = CreateDebugRender();
    ASSERT_NE(debug, nullptr);
    quad->DebugDraw(0x80FF0000u, screen);
    // A reference into the renderer's own storage, so the checks through it have to come before
    // DestroyDebugRender.
    const tDebugPrimitiveBlock& queued = debug->GetBlock(0);
    EXPECT_EQ(queued.mLineCount, 12);
    EXPECT_TRUE(debug->AreLinesEnabled());
    EXPECT_EQ(queued.mLines[0].mStartColour[0], 1.0f);
    // The colour's top byte is alpha: 0x80 is 128 of 255. The next byte is red, and 0xFF reads as
    // 1.
    EXPECT_FLOAT_EQ(queued.mLines[0].mStartColour[3], 128.0f / 255.0f);
    EXPECT_EQ(queued.mLineDurations[0], 0.0f);
    // The renderer is created through a free function and isn't owned by the fixture; left alive,
    // it would reach later tests.
    DestroyDebugRender();
}

// A property changed after loading goes through the same limits as one read from a file: a decay
// time of 45 is held at 20 and a room level of -20000 at -10000. The call still returns true, so
// success doesn't mean the value was stored as given.
TEST_F(WorldObjectsTest, AcousticsSetAtRunTimeStayWithinTheirLimits) {
    ASSERT_TRUE(Parse(R"(cEnvironmentAcoustics Hall { Room = -1000 })"));
    cEnvironmentAcoustics* hall = Find<cEnvironmentAcoustics>("Hall");
    EXPECT_TRUE(SetWorldObjectProperty(hall, "DecayTime", "45"));
    EXPECT_FLOAT_EQ(hall->mPreset.mDecayTime, 20.0f);
    EXPECT_TRUE(SetWorldObjectProperty(hall, "Room", "-20000"));
    EXPECT_EQ(hall->mPreset.mRoom, -10000);
    // Other world objects have no audio record to keep.
    ASSERT_TRUE(Parse(R"(cWaypoint Stop { Radius = 1 })"));
    EXPECT_TRUE(SetWorldObjectProperty(Find<cWaypoint>("Stop"), "Radius", "50"));
    // The waypoint takes the new radius unchanged.
    EXPECT_FLOAT_EQ(Find<cWaypoint>("Stop")->mRadius, 50.0f);
}

// Runs without the fixture, since the objects are plain locals and need no factory. Slots 0 to 3
// exist; 4 and -1 have to be ignored, as either would write outside the array.
TEST(LevelGameObjects, LinkedObjectsGoIntoTheirFourSlotsOnly) {
    cLevelGameObject owner, first, fourth;
    SetLinkedObject(owner, 0, &first);
    SetLinkedObject(owner, 3, &fourth);
    SetLinkedObject(owner, 4, &first);
    SetLinkedObject(owner, -1, &first);
    // Checked after the two refused calls, so a write that strayed into a neighbouring slot could
    // show here.
    EXPECT_EQ(owner.mLinkedObjects[0], &first);
    EXPECT_EQ(owner.mLinkedObjects[1], nullptr);
    EXPECT_EQ(owner.mLinkedObjects[3], &fourth);
}

}  // namespace
