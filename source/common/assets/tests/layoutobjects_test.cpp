// The layout family: the shapes' geometry, the placements' checks, the load sets, and the zombie
// warehouse's stocking and spawning through the broadcast manager.
#include "source/common/assets/layoutobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/layoutshapes.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testfamily::cFamilyFixture;

// A layout forest parsed from text written by the test.
class LayoutTest : public ::testing::Test {
protected:
    // Empties the forest while the family fixture is still alive. The members are destroyed after
    // this, in reverse order of declaration: mLog, mLayout, then mFamily.
    void TearDown() override { mLayout.DeleteAll(); }
    // The cursor points into text, so it is good only while this call runs. mLog is replaced by
    // each parse, so a test must look at it before it parses again. Nothing here empties the
    // forest: a test that reuses a name calls DeleteAll between its parses.
    bool Parse(const std::string& text) {
        const char* cursor = text.c_str();
        testing::internal::CaptureStdout();
        const bool parsed = mLayout.ParseFile(text.c_str(), &cursor, nullptr, 0, "layout.txt");
        mLog = testing::internal::GetCapturedStdout();
        return parsed;
    }
    template <typename T>
    T* Find(const char* name) {
        // The cast is unchecked: T must be the block's own class or one of its bases, as cPolygon
        // is for both polygon classes. A null result stays null, and a wrong T would compile and
        // then read the wrong fields.
        return static_cast<T*>(mLayout.FindByName(name, nullptr));
    }

    cFamilyFixture mFamily;
    // Declared after mFamily, so it is built once the family fixture exists and destroyed before
    // it.
    cProtoAssetFactory mLayout{LAYOUT_CLASSES, LAYOUT_CLASS_COUNT};
    std::string mLog;
};

// ---- Geometry ----

TEST_F(LayoutTest, ShapesAnswerTheirAreaAndWhichPointsTheyHold) {
    // The expected areas can be worked out by hand. The wedge is 10 long with half-widths 1 and 3,
    // so 10 * (2 + 6) / 2 = 40. The default segment is the square from -1 to 1 on x and z, area 4.
    // Cw lists the corners of Ccw in reverse, so both must give 4 * 3 = 12.
    ASSERT_TRUE(Parse(R"(
        cCircle Disc { Center = "0,0,0" Radius = 2 }
        cLineSegment Square { }
        cTrapezoid Wedge { Vertex1 = "0,0,0" Vertex2 = "10,0,0" Radius1 = 1 Radius2 = 3 }
        cPolygonSmall Ccw { NumVertex = 4 Vertex0 = "0,0,0" Vertex1 = "4,0,0" Vertex2 = "4,0,3" Vertex3 = "0,0,3" }
        cPolygonSmall Cw { NumVertex = 4 Vertex0 = "0,0,3" Vertex1 = "4,0,3" Vertex2 = "4,0,0" Vertex3 = "0,0,0" }
    )"));
    struct tCase {
        const char* mShape;
        float mArea;
        COORD3 mPoint;
        bool mContains;
    };
    // For the wedge, the half-width at x = 9 is 1 + 2 * 0.9 = 2.8, so z = 2.5 is inside and 2.9 is
    // not. At x = 5 it is 2.0, which holds 1.8. For the disc, 1.5 and 1.5 give a distance of about
    // 2.12, past the radius of 2.
    const tCase cases[] = {
        {"Disc", 3.1415927f * 4.0f, {0.0f, 1.9f, 0.0f}, true},  // full 3D distance
        {"Disc", 3.1415927f * 4.0f, {1.5f, 1.5f, 0.0f}, false},
        {"Square", 4.0f, {0.5f, 0.0f, 0.2f}, true},
        {"Square", 4.0f, {1.0f, 0.0f, 1.0f}, false},  // corners are outside: the test is strict
        {"Wedge", 40.0f, {9.0f, 0.0f, 2.5f}, true},
        {"Wedge", 40.0f, {9.0f, 0.0f, 2.9f}, false},
        {"Wedge", 40.0f, {5.0f, 0.0f, 1.8f}, true},  // by the wide side: the split covers the whole outline
        {"Ccw", 12.0f, {1.0f, 1.0f, 1.0f}, true},    // within the height above the polygon
        {"Cw", 12.0f, {1.0f, 1.0f, 1.0f}, true},
        {"Cw", 12.0f, {1.0f, 2.5f, 1.0f}, false},
    };
    for (const tCase& c : cases) {
        // The rows mix shape classes, so the lookup goes through AsLayoutShape and not through a
        // cast to one class. The assertion after it stops the test before a null shape is used.
        const cLayoutShape* shape = AsLayoutShape(mLayout.FindByName(c.mShape, nullptr));
        ASSERT_NE(shape, nullptr) << c.mShape;
        EXPECT_FLOAT_EQ(shape->GetArea(), c.mArea) << c.mShape;
        EXPECT_EQ(shape->ContainsPoint(c.mPoint, 0.0f), c.mContains) << c.mShape;
    }
    // Null in gives null out, which lets the tests pass the result of FindByName straight in
    // without a check between.
    EXPECT_EQ(AsLayoutShape(nullptr), nullptr);
}

TEST_F(LayoutTest, PolygonsTriangulateToTheirAreaInEitherWinding) {
    // The pentagon is a 4 by 4 square with a triangular notch cut into one side. The notch has
    // base 4 and depth 2, so the area is 16 - 4 = 12. Vertex (2, 2) is the reflex corner that a
    // plain fan from one vertex could get wrong.
    ASSERT_TRUE(Parse(R"(
        cPolygonLarge Ccw { NumVertex = 5 Vertex0 = "0,0,0" Vertex1 = "4,0,0" Vertex2 = "4,0,4" Vertex3 = "2,0,2"
                            Vertex4 = "0,0,4" }
        cPolygonLarge Cw { NumVertex = 5 Vertex0 = "0,0,4" Vertex1 = "2,0,2" Vertex2 = "4,0,4" Vertex3 = "4,0,0"
                           Vertex4 = "0,0,0" }
        cPolygonSmall Line { NumVertex = 3 Vertex0 = "0,0,0" Vertex1 = "1,0,0" Vertex2 = "2,0,0" }
        cPolygonSmall Pair { NumVertex = 2 }
    )"));
    for (const char* name : {"Ccw", "Cw"}) {
        const cPolygon* polygon = Find<cPolygon>(name);
        tPolygonTriangles triangles;
        ASSERT_TRUE(polygon->Triangulate(triangles)) << name;
        // A simple polygon of n corners splits into n - 2 triangles, so five corners give three.
        EXPECT_EQ(triangles.mCount, 3) << name;
        float sum = 0.0f;
        for (int32_t i = 0; i < triangles.mCount; ++i) {
            const COORD3* v = polygon->GetVertices();
            const int32_t* t = triangles.mIndices[i];
            // The cross product of two edges is twice the triangle's area. Taking its length drops
            // the sign, so both windings add up alike. A triangle that covered the notch or
            // overlapped another would push the sum above 12.
            sum += 0.5f * Cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]).Length();
        }
        EXPECT_FLOAT_EQ(sum, 12.0f) << name;
        EXPECT_FLOAT_EQ(polygon->GetArea(), 12.0f) << name;
        // The notch is outside.
        EXPECT_FALSE(polygon->ContainsPoint({2.0f, 0.5f, 3.0f}, 0.0f)) << name;
    }
    // Collinear corners make no ear, and two vertices no triangle: no area, the origin, nothing inside.
    for (const char* name : {"Line", "Pair"}) {
        // The lookup uses the base class, because the same checks run on polygons of either
        // capacity.
        const cPolygon* polygon = Find<cPolygon>(name);
        tPolygonTriangles triangles;
        EXPECT_FALSE(polygon->Triangulate(triangles)) << name;
        EXPECT_EQ(triangles.mCount, 0) << name;
        EXPECT_EQ(polygon->GetRandomPoint(0.3f, 0.3f, 4), COORD3()) << name;
        EXPECT_FALSE(polygon->ContainsPoint({1.0f, 0.0f, 0.0f}, 1.0f)) << name;
    }
}

TEST_F(LayoutTest, RandomPointsFallInsideTheirShapes) {
    ASSERT_TRUE(Parse(R"(
        cCircle Disc { Center = "5,1,5" Radius = 3 }
        cLineSegment Square { }
        cTrapezoid Wedge { Vertex1 = "0,0,0" Vertex2 = "10,0,0" Radius1 = 1 Radius2 = 3 }
        cPolygonLarge Notch { NumVertex = 5 Vertex0 = "0,0,0" Vertex1 = "4,0,0" Vertex2 = "4,0,4" Vertex3 = "2,0,2"
                              Vertex4 = "0,0,4" }
    )"));
    // A fixed seed repeats the same draws on every run, so the threshold below does not pass or
    // fail by luck.
    SeedRand(4, 12345);
    for (const char* name : {"Disc", "Square", "Wedge", "Notch"}) {
        const cLayoutShape* shape = AsLayoutShape(mLayout.FindByName(name, nullptr));
        // Counts hits: the bool from ContainsPoint adds 1 or 0. With 200 draws and a threshold of
        // 195, at most five may miss for each shape.
        int32_t inside = 0;
        for (int32_t i = 0; i < 200; ++i)
            inside += shape->ContainsPoint(cZombieWarehouse::GetRandomPointInShape(*shape), 0.01f);
        // Edges are outside by the strict test, so a draw on an edge may miss.
        EXPECT_GE(inside, 195) << name;
    }
}

TEST_F(LayoutTest, APolygonVertexCountBeyondItsArrayFailsTheBlock) {
    // The limit is inclusive. A count of 12 fills the small polygon's array, and 13 is the first
    // value refused further down.
    EXPECT_TRUE(Parse("cPolygonSmall Full { NumVertex = 12 }"));
    EXPECT_EQ(Find<cPolygonSmall>("Full")->GetVertexCount(), 12);
    // The twelve numbered vertices are all settable, and the count defaults to the capacity.
    EXPECT_TRUE(Parse(R"(cPolygonSmall Last { Vertex11 = "7,0,7" })"));
    // Index 11 is the last of the twelve, so this shows that the highest numbered property reaches
    // the last array element.
    EXPECT_EQ(*Find<cPolygonSmall>("Last")->GetVertex(11), COORD3(7.0f, 0.0f, 7.0f));
    EXPECT_EQ(Find<cPolygonSmall>("Last")->GetVertexCount(), 12);
    // Vertices that the text leaves out keep their defaults, even when a later one is set.
    EXPECT_EQ(*Find<cPolygonSmall>("Last")->GetVertex(3), COORD3(-1.0f, 0.0f, -1.0f));
    // One count past the small array, one too large for the large polygon, and a negative one. A
    // test of the upper bound alone would let -1 through.
    for (const char* text : {"cPolygonSmall Over { NumVertex = 13 }", "cPolygonLarge Over { NumVertex = 31 }",
                             "cPolygonLarge Under { NumVertex = -1 }"}) {
        EXPECT_FALSE(Parse(text)) << text;
        EXPECT_NE(mLog.find("Something has gone wrong parsing"), std::string::npos) << text;
        // Two of the texts use the name Over, so the forest is emptied before the next one is
        // parsed.
        mLayout.DeleteAll();
    }
}

// ---- Placements ----

TEST_F(LayoutTest, PlacementsRefuseAnAllZeroRotation) {
    // Without a Rotation the default quaternion stands and the block is accepted, so the refusals
    // below come from the explicit zeros and not from a missing value.
    EXPECT_TRUE(Parse(R"(cItemPlacement Crate { ItemName = "Crate" })"));
    EXPECT_EQ(Find<cItemPlacement>("Crate")->mRotation, QUAT());
    EXPECT_EQ(Find<cItemPlacement>("Crate")->mPropState, -1);
    for (const char* cls : {"cItemPlacement", "cItemWithAttachedPropsPlacement", "cDoorPlacement"}) {
        // A quaternion of four zeros has no length, so it cannot be normalised and describes no
        // rotation. Each of the three placement classes has to refuse it.
        const std::string text = std::string(cls) + R"( Bad { Rotation = "0,0,0,0" })";
        EXPECT_FALSE(Parse(text)) << cls;
        mLayout.DeleteAll();
    }
}

TEST_F(LayoutTest, DoorsSettleTheirStateCoOpAndInteraction) {
    // Teleport sets InitialState to 0 so that a given value can be told from the default of 1.
    // PushLeft and PushRight differ in name and subtype while both ask for NonInteractableProp.
    // Sliding does not ask for it and still ends up with it.
    ASSERT_TRUE(Parse(R"(
        cDoorPlacement Plain { ItemName = "door_wood" }
        cDoorPlacement Teleport { TeleportOnUse = "true" InitialState = 0 }
        cDoorPlacement PushLeft { ItemName = "door_pushbarL" TextureSubType = 1 NonInteractableProp = "true" }
        cDoorPlacement PushRight { ItemName = "door_pushbarR" TextureSubType = 2 NonInteractableProp = "true" }
        cDoorPlacement Sliding { ItemName = "door_pushbarL" TextureSubType = 1 MovementStyle = 2 }
    )"));
    struct tCase {
        const char* mName;
        int32_t mInitialState;
        bool mCooperative;
        bool mNonInteractable;
    };
    // PushLeft loses the flag its text set, because subtype 1 clears it for a push bar. PushRight
    // has subtype 2 and keeps it. Sliding has subtype 1 too, but MovementStyle 2 decides and the
    // door ends non-interactable.
    const tCase cases[] = {
        {"Plain", 1, false, false},    {"Teleport", 0, true, false},
        {"PushLeft", 1, false, false}, {"PushRight", 1, false, true},  // only subtype 1 opens a push bar to interaction
        {"Sliding", 1, false, true},
    };
    for (const tCase& c : cases) {
        const cDoorPlacement* door = Find<cDoorPlacement>(c.mName);
        EXPECT_EQ(door->mInitialState, c.mInitialState) << c.mName;
        EXPECT_EQ(door->mIsCooperative, c.mCooperative) << c.mName;
        EXPECT_EQ(door->mNonInteractableProp, c.mNonInteractable) << c.mName;
    }
}

TEST_F(LayoutTest, AttachedPropsHashTheirNamesAndStartEmptyForEachPlacement) {
    // Cart fills slots 0 and 3 and leaves a gap, which shows that the number in the property name
    // picks the slot. Bare follows it in the same text, so a value carried over from Cart would
    // show up there.
    ASSERT_TRUE(Parse(R"(
        cItemWithAttachedPropsPlacement Cart { AttachedProp0 = "Wheel" AttachedProp3 = "Flag" }
        cItemWithAttachedPropsPlacement Bare { }
    )"));
    const cItemWithAttachedPropsPlacement* cart = Find<cItemWithAttachedPropsPlacement>("Cart");
    EXPECT_EQ(cart->mAttachedPropHashes[0], HashName("Wheel"));
    // 0xFFFFFFFF marks an empty slot. Zero would not do as the marker in these checks: an unset
    // slot is expected to hold all ones.
    EXPECT_EQ(cart->mAttachedPropHashes[1], 0xFFFFFFFFu);
    EXPECT_EQ(cart->mAttachedPropHashes[3], HashName("Flag"));
    for (uint32_t hash : Find<cItemWithAttachedPropsPlacement>("Bare")->mAttachedPropHashes)
        EXPECT_EQ(hash, 0xFFFFFFFFu);
}

TEST_F(LayoutTest, SpawnPointsHoldFourPositionSets) {
    // Sets one field of set 0 and another of set 2. The neighbours checked below must keep their
    // defaults, a location of (0, 500, 0) and a heading of 90.
    ASSERT_TRUE(Parse(R"(cSpawnPoint Start { Location0 = "1,2,3" CameraHeading2 = 45 })"));
    const cSpawnPoint* start = Find<cSpawnPoint>("Start");
    EXPECT_EQ(start->mLocation[0], COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(start->mLocation[1], COORD3(0.0f, 500.0f, 0.0f));
    EXPECT_FLOAT_EQ(start->mCameraHeading[2], 45.0f);
    EXPECT_FLOAT_EQ(start->mCameraHeading[3], 90.0f);
    EXPECT_FLOAT_EQ(start->mRegionRadius, 1.5f);
}

TEST_F(LayoutTest, ALightVolumeResolvesOnlyALargePolygon) {
    ASSERT_TRUE(Parse(R"(
        cPolygonLarge Hall { }
        cPolygonSmall Booth { }
        cLightContextVolume HallLight { QuadName = "Hall" }
        cLightContextVolume BoothLight { QuadName = "Booth" }
        cLightContextVolume Nowhere { QuadName = "Nothing" }
    )"));
    // The lookup goes by QuadName in the factory passed in. Booth exists but is a small polygon,
    // so it gives null just as an unknown name does, and a caller cannot tell the two apart.
    EXPECT_EQ(Find<cLightContextVolume>("HallLight")->ResolveQuad(mLayout), Find<cPolygonLarge>("Hall"));
    EXPECT_EQ(Find<cLightContextVolume>("BoothLight")->ResolveQuad(mLayout), nullptr);
    EXPECT_EQ(Find<cLightContextVolume>("Nowhere")->ResolveQuad(mLayout), nullptr);
}

TEST_F(LayoutTest, LoadSetEntriesTakeTheFirstNumberBodyTypesByExactName) {
    // With number = 3, type0 to type2 are matched and type3 is left alone although it is given.
    // Type1 differs from type0 in its capitals only, which is enough to miss.
    EXPECT_TRUE(Parse(R"(
        cZombieLoadSet corvane_casino {
            cZombieLoadSetEntry Day { start = 0 end = 43200 number = 3
                                      type0 = "zombie_cop" type1 = "Zombie_Cop" type2 = "pro_zombie_cop"
                                      type3 = "looter" }
        })"));
    // The entry is reached as the set's first child. It cannot be looked up as Day, because it
    // keeps no name, as the next check shows.
    const cZombieLoadSetEntry* entry =
        static_cast<const cZombieLoadSetEntry*>(Find<cZombieLoadSet>("corvane_casino")->GetFirstChild());
    EXPECT_EQ(entry->GetName(), nullptr);
    EXPECT_EQ(entry->mBodyTypes[0], 9);
    EXPECT_EQ(entry->mBodyTypes[1], 2);  // compared exactly: no match keeps 2
    EXPECT_EQ(entry->mBodyTypes[2], 31);
    EXPECT_EQ(entry->mBodyTypes[3], 2);  // past number
    // This ends the life of entry, so nothing may read it below.
    mLayout.DeleteAll();
    // Only ten names exist.
    EXPECT_FALSE(Parse("cZombieLoadSetEntry Many { number = 11 }"));
    mLayout.DeleteAll();
    EXPECT_FALSE(Parse("cZombieLoadSetEntry Few { number = -1 }"));
}

// ---- Warehouse ----

TEST_F(LayoutTest, AWarehouseStocksOnlyItsSegmentsAndPolygonsUpToThirtyTwo) {
    // Of the first three shapes, only the polygon takes a place. Hall and 33 segments make 34
    // candidates for 32 places, so Hall is shape 0, segment S0 is shape 1, and so on up to S30 as
    // shape 31. S31 and S32 are left out and the log says so.
    std::string text = R"(cZombieWarehouse Mall { cCircle Fountain { } cTrapezoid Ramp { } cPolygonSmall Hall { })";
    for (int32_t i = 0; i < 33; ++i) text += " cLineSegment S" + std::to_string(i) + " { }";
    text += " }";
    ASSERT_TRUE(Parse(text));
    const cZombieWarehouse* mall = Find<cZombieWarehouse>("Mall");
    ASSERT_EQ(mall->GetShapeCount(), cZombieWarehouse::MAX_SHAPES);
    EXPECT_EQ(mall->GetShape(0), AsLayoutShape(mLayout.FindByName("Hall", nullptr)));
    EXPECT_EQ(mall->GetShape(31), AsLayoutShape(mLayout.FindByName("S30", nullptr)));
    EXPECT_NE(mLog.find("more than 32 shapes"), std::string::npos);
}

// The parts of a creation event that the tests compare, copied out so that they outlast the event.
struct tCreation {
    COORD3 mPosition;
    int32_t mBodyType;
    int32_t mWord;  // the warehouse's flag word, stored by position as the body variation
    // Copied from the event's mBodyPartFlags. It carries the last two arguments of
    // StockWithZombies, the final one in the upper 32 bits: 11 and 22 arrive as (22 << 32) | 11.
    uint64_t mPassThrough;
};

// The observer is a plain function with no context pointer, so its results go to a static list.
// The list outlives a test, which is why SetUp clears it.
std::vector<tCreation>& Creations() {
    static std::vector<tCreation> creations;
    return creations;
}

void RecordCreation(cScene*, const cBroadcastEvent& event) {
    // The observer may be handed other broadcasts, so the type is tested before the downcast.
    // Without this line the cast would read another event's memory as a zombie creation.
    if (event.mBroadcastType != cCreateZombieBroadcastEvent::TYPE) return;
    const cCreateZombieBroadcastEvent& create = static_cast<const cCreateZombieBroadcastEvent&>(event);
    Creations().push_back(
        {create.mPosition, create.mBodyType, create.mBodyVariation, create.mBodyPartFlags});
}

// Steers the probe below, which ignores the position it is given. When true, no spot is ever free,
// so each placement runs out of tries and falls back.
bool gEverythingOverlaps = false;
bool ScriptedOverlap(const COORD3&) { return gEverythingOverlaps; }

int32_t CountOf(const std::string& text, const std::string& what) {
    int32_t count = 0;
    // The search goes on one character after the last hit, so overlapping matches count too: "aa"
    // is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class WarehouseTest : public LayoutTest {
protected:
    void SetUp() override {
        Creations().clear();
        gEverythingOverlaps = false;
        SetZombieSpawnProbe(ScriptedOverlap);
        mWorld.Broadcasts().SetSendObserver(RecordCreation);
        // Type 9 is the one body type these tests can spawn. The test of refused types relies on
        // the others staying unloaded.
        mWorld.Scene().GetZombieManager()->SetBodyTypeLoaded(9, true);
        SeedRand(4, 777);
    }
    void TearDown() override {
        // The probe is set through a free function and is not part of the world, so it has to be
        // taken out here or a later test would still use it.
        SetZombieSpawnProbe(nullptr);
        LayoutTest::TearDown();
    }
    int32_t Stock(const cZombieWarehouse& warehouse, const tZombieStockRequest& request) {
        testing::internal::CaptureStdout();
        // The cast removes a const that only this helper's parameter adds, as the warehouses from
        // Find are not const. The values 11 and 22 are arbitrary marks that should come back in
        // mPassThrough.
        const int32_t sent =
            const_cast<cZombieWarehouse&>(warehouse).StockWithZombies(&mWorld.Scene(), request, 11, 22);
        mLog = testing::internal::GetCapturedStdout();
        return sent;
    }

    // Belongs to the derived fixture, so it is built after the layout members and destroyed before
    // them.
    gametest::cGameWorld mWorld;
};

TEST_F(WarehouseTest, HalfOfSevenGoesIntoClustersAndTheRestIsSpreadByArea) {
    // The circle is far larger than the segment but is not stocked, so Hall has to take every
    // zombie that is spread by area.
    ASSERT_TRUE(Parse(R"(cZombieWarehouse Mall { cCircle Fountain { Radius = 50 } cLineSegment Hall { } })"));
    tZombieStockRequest request;
    request.mBodyTypes[0] = 9;
    request.mCounts[0] = 7;
    // Half of 7 is 3.5, which is cut to 3 for the clusters. The other 4 are spread, as the two
    // counts of log lines below confirm.
    request.mClusterPercentage = 50;
    request.mClusterRadius = 0.5f;
    // Every probe overlaps, so each zombie says how it was placed: clustered ones at a point, spread
    // ones in a shape; all end at the holding position, which moves on by 2 each time.
    gEverythingOverlaps = true;
    cMissionManager* missions = mWorld.Scene().GetAIManager()->GetMissionManager();
    ASSERT_NE(missions, nullptr);
    missions->GetZombieHoldingPosition() = COORD3(100.0f, 0.0f, 0.0f);
    // A zombie that finds no free spot is still created and still counted, so the result is the
    // full 7.
    EXPECT_EQ(Stock(*Find<cZombieWarehouse>("Mall"), request), 7);
    EXPECT_NE(mLog.find("StockWithZombies type 9 mCount 7\n"), std::string::npos);
    EXPECT_EQ(CountOf(mLog, "LOC: Couldn't find a valid zombie spawn position"), 3);
    EXPECT_EQ(CountOf(mLog, "SHAPE: Couldn't find a valid zombie spawn position"), 4);
    ASSERT_EQ(Creations().size(), 7u);
    for (size_t i = 0; i < Creations().size(); ++i) {
        // The first zombie stands at x = 100 and the seventh at x = 112. The clustered and the
        // spread ones share one holding position, so the steps run on across both groups.
        EXPECT_EQ(Creations()[i].mPosition, COORD3(100.0f + 2.0f * static_cast<float>(i), 0.0f, 0.0f));
        EXPECT_EQ(Creations()[i].mBodyType, 9);
        EXPECT_EQ(Creations()[i].mPassThrough, (22ull << 32) | 11u);
    }
}

TEST_F(WarehouseTest, FreeSpawnsLandInsideTheirShape) {
    ASSERT_TRUE(Parse(R"(cZombieWarehouse Mall { cLineSegment Hall { } })"));
    tZombieStockRequest request;
    request.mBodyTypes[0] = 9;
    request.mCounts[0] = 20;
    // With a chance of 100 the flag does not depend on the draw, so the word can be compared for
    // equality.
    request.mChanceFlag2 = 100;
    EXPECT_EQ(Stock(*Find<cZombieWarehouse>("Mall"), request), 20);
    ASSERT_EQ(Creations().size(), 20u);
    for (const tCreation& creation : Creations()) {
        // The default segment reaches from -1 to 1 on both axes. The limits are inclusive, because
        // a draw may land on an edge.
        EXPECT_LE(std::fabs(creation.mPosition.x), 1.0f);
        EXPECT_LE(std::fabs(creation.mPosition.z), 1.0f);
        EXPECT_EQ(creation.mWord, 2);  // a chance of 100 always sets the flag
    }
}

TEST_F(WarehouseTest, UnloadedOrOutOfRangeBodyTypesSpawnNothing) {
    ASSERT_TRUE(Parse(R"(cZombieWarehouse Mall { cLineSegment Hall { } })"));
    cZombieWarehouse* mall = Find<cZombieWarehouse>("Mall");
    // Type 3 was not marked as loaded by SetUp, while -1 and 36 are the out-of-range values. All
    // three end with the same message and a result of 0.
    for (int32_t bodyType : {3, -1, 36}) {
        testing::internal::CaptureStdout();
        // The shape is valid, so the refusal can only come from the body type.
        EXPECT_EQ(mall->SpawnZombies(&mWorld.Scene(), mall->GetShape(0), nullptr, bodyType, 2, 0, 0, 0, 0, 0), 0);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("Can't spawn " + std::to_string(bodyType) + " bodyType is not loaded \n"),
                  std::string::npos);
    }
    // Neither a shape nor a point: the zombie is skipped.
    testing::internal::CaptureStdout();
    // Here the type is loaded and the place is missing, the reverse of the cases above.
    EXPECT_EQ(mall->SpawnZombies(&mWorld.Scene(), nullptr, nullptr, 9, 1, 0, 0, 0, 0, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("NONE: Couldn't find a valid zombie spawn position (0 / 1)"),
              std::string::npos);
    EXPECT_TRUE(Creations().empty());
}

TEST_F(WarehouseTest, ShapesWithoutAreaOrClusterSizesBelowOneEndTheStocking) {
    // Flat holds a single polygon with collinear corners, so its total area is 0 and there is
    // nothing to share zombies out by.
    ASSERT_TRUE(Parse(R"(
        cZombieWarehouse Flat { cPolygonSmall Line { NumVertex = 3 Vertex0 = "0,0,0" Vertex1 = "1,0,0"
                                                     Vertex2 = "2,0,0" } }
        cZombieWarehouse Mall { cLineSegment Hall { } })"));
    tZombieStockRequest request;
    request.mBodyTypes[0] = 9;
    request.mCounts[0] = 4;
    request.mClusterPercentage = 100;
    EXPECT_EQ(Stock(*Find<cZombieWarehouse>("Flat"), request), 0);
    // Every drawn cluster size is below 1: the draws stop, and no cluster takes a zombie.
    request.mClusterSize = -5;
    request.mClusterSpread = 1;
    // All four zombies were meant for clusters. The result of 0 shows that those left without a
    // cluster are not passed on to the spread by area.
    EXPECT_EQ(Stock(*Find<cZombieWarehouse>("Mall"), request), 0);
    EXPECT_TRUE(Creations().empty());
}

}  // namespace
