// The NPC manager: its registry of the level's NPCs, filled and emptied as NPCs spawn and go, and the
// survivor notifications it passes on to the behaviours of every registered survivor.
#include "source/common/ai/npcmanager/npcmanager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/avmanager/zombification.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
using testsupport::cAssertRecorder;

using gametest::cNamed;

// Drives the NPC manager and reads back what it did: the registry through its getters, the rest
// through recorded calls. Survivor notifications enter through the scene's AI manager and end in
// recording behaviours, which push tHeard records into one shared vector, so order and values are
// compared together. Camera, ray and mission answers come from a scripted world that the update
// fixture hands to the manager and that keeps the rays and broadcasts it is given. Spawns go
// through the actor manager, so registration is tested as their side effect. Records and rays pile
// up until a test clears them.
struct tHeard {
    std::string mBehaviour;
    int32_t mSlot;
    // The killer for slot 119, otherwise the actor the notification is about. The remaining
    // arguments go to mValues in call order.
    cGameActor* mActor;
    std::vector<tAIWord> mValues;
    // Lets a whole vector of records be checked with one EXPECT_EQ: a missing, extra or reordered
    // notification fails it just as a changed value does.
    bool operator==(const tHeard&) const = default;
};

// Records the notifications it is handed, with the values as they came.
class cRecordingBehaviour : public cSurvivorBehaviourItem {
public:
    // The vector is held by reference and shared between behaviours, so the records of several
    // survivors land in one sequence. It must outlive the last notification.
    cRecordingBehaviour(const char* name, std::vector<tHeard>& heard) : mName(name), mHeard(heard) {}
    void OnSurvivorKilled(cGameActor* killer, cGameActor* victim) override {
        // The victim is kept as its address, since mValues holds words; the expected record casts
        // the same pointer and so compares equal.
        mHeard.push_back({mName, 119, killer, {reinterpret_cast<tAIWord>(victim)}});
    }
    void OnSurvivorAngered(cGameActor* actor, int32_t value) override {
        mHeard.push_back({mName, 120, actor, {value}});
    }
    void OnSurvivorEvent(cGameActor* actor, int32_t value) override { mHeard.push_back({mName, 117, actor, {value}}); }
    // The five words are kept unread, so an address, a float's bits or a plain number must arrive
    // exactly as it was sent.
    void OnSurvivorNotification(cGameActor* actor, tAIWord a, tAIWord b, tAIWord c, tAIWord d, tAIWord e) override {
        mHeard.push_back({mName, 67, actor, {a, b, c, d, e}});
    }

private:
    std::string mName;
    std::vector<tHeard>& mHeard;
};

class NPCManager : public ::testing::Test {
protected:
    // Fetches the manager that belongs to the scene's AI manager, the one that spawns and AI
    // events reach. The cast relies on the member at AI_MEMBER_NPC_MANAGER being a cNPCManager.
    cNPCManager& Manager() {
        return *static_cast<cNPCManager*>(mWorld.Scene().GetAIManager()->GetMember(AI_MEMBER_NPC_MANAGER));
    }
    cActorManager& Actors() { return *mWorld.Scene().GetActorManager(); }
    // Sets the character and leaves the rest of the request at its defaults. The request passes
    // the character's address, so the definition must stay alive as long as its NPC.
    cNPCActor* Spawn(cNPCItem& character) {
        tSpawnNPCRequest request;
        request.mCharacter = &character;
        return Actors().SpawnNPC(request);
    }
    cGameWorld mWorld;
};

// Uses a manager of its own without a scene, filled by hand. a, b and c take indexes 0 to 2, b
// leaves, then nine more actors are offered to a registry of ten.
TEST_F(NPCManager, RegistryKeepsOrderAndFlagsAndClosesGaps) {
    cNPCManager manager(nullptr);
    manager.Init();
    cGameActor a(nullptr), b(nullptr), c(nullptr);
    manager.RegisterNPC(&a);
    manager.RegisterNPC(&b);
    manager.RegisterNPC(&a);  // already there: still one entry
    manager.RegisterNPC(&c);
    ASSERT_EQ(manager.GetCount(), 3);
    // Flags go on b (index 1) and c (index 2) while a stays at 0. Once b is gone, index 1 must
    // read 1 as c's flag and index 2 must read 0 again.
    manager.SetOcclusionFlag(1, 1);
    manager.SetOcclusionFlag(2, 1);
    manager.UnregisterNPC(&b);
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetEntry(0), &a);
    EXPECT_EQ(manager.GetEntry(1), &c);
    // Index 2 held c until the gap closed; past the count it must give null.
    EXPECT_EQ(manager.GetEntry(2), nullptr);
    EXPECT_EQ(manager.GetOcclusionFlag(0), 0);
    EXPECT_EQ(manager.GetOcclusionFlag(1), 1);  // the flag moved down with its entry
    EXPECT_EQ(manager.GetOcclusionFlag(2), 0);
    manager.UnregisterNPC(&b);  // not registered: nothing
    EXPECT_EQ(manager.GetCount(), 2);

    // The level's end makes every registered actor rebuild its surroundings.
    manager.OnLevelTransitionFinishing();
    EXPECT_FLOAT_EQ(a.mSurroundingsTimer, -12345.0f);
    EXPECT_FLOAT_EQ(c.mSurroundingsTimer, -12345.0f);
    // b was unregistered before the call, so its timer keeps the value it was built with.
    EXPECT_FLOAT_EQ(b.mSurroundingsTimer, 0.0f);

    // The registry never grows past the ten NPC slots.
    cGameActor more[cNPCManager::MAX_ENTRIES - 1] = {cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr),
                                                     cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr),
                                                     cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr)};
    cAssertRecorder::Clear();
    testing::internal::CaptureStdout();
    for (cGameActor& actor : more) manager.RegisterNPC(&actor);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(manager.GetCount(), cNPCManager::MAX_ENTRIES);
    // Two entries were left, so more[0] goes to index 2 and more[7] to index 9, the last. more[8]
    // is the eleventh actor and is turned away.
    EXPECT_EQ(manager.GetEntry(cNPCManager::MAX_ENTRIES - 1), &more[7]);
    // The eleventh is refused with one log line, not an assertion.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(log, "[NPC] Registry full (10), an actor not registered\n");

    // Init on a full registry must empty count, entries and flags alike; index 1 still carried c's
    // flag until now.
    manager.Init();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(manager.GetEntry(0), nullptr);
    EXPECT_EQ(manager.GetOcclusionFlag(1), 0);
}

// RegisterNPC isn't called here: spawning alone must enter the NPC, in spawn order, and DespawnNPC
// must take it out so that the second NPC moves from index 1 to 0.
TEST_F(NPCManager, SpawnedNPCsAreRegisteredAndDespawnedOnesLeave) {
    cNamed<cNPCItem> alice("cast_alice"), bob("cast_bob");
    cNPCActor* first = Spawn(alice);
    cNPCActor* second = Spawn(bob);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(Manager().GetCount(), 2);
    EXPECT_EQ(Manager().GetEntry(0), first);
    EXPECT_EQ(Manager().GetEntry(1), second);
    EXPECT_TRUE(Actors().DespawnNPC(first, 0));
    ASSERT_EQ(Manager().GetCount(), 1);
    EXPECT_EQ(Manager().GetEntry(0), second);
}

// Four NPCs are registered as ann, boss, extra, bea, and four notifications are sent. Each must
// reach ann1, ann2 and bea1 in that order, by registry position first and then by order of
// AddChild, which gives twelve records.
TEST_F(NPCManager, SurvivorNotificationsReachEveryBehaviourOfEveryRegisteredSurvivorUnchanged) {
    std::vector<tHeard> heard;
    cNamed<cSurvivorItem> ann("srv_ann"), boss("srv_boss"), bea("srv_bea");
    cNamed<cNPCItem> extra("npc_extra");
    cRecordingBehaviour ann1("ann1", heard), ann2("ann2", heard), bossOwn("boss", heard), bea1("bea1", heard);
    ann.AddChild(&ann1);
    ann.AddChild(&ann2);
    boss.AddChild(&bossOwn);
    // The boss's definition is a cSurvivorItem with a behaviour, like ann's; its kind is what
    // makes IsSurvivorNPC false.
    boss.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    bea.AddChild(&bea1);
    cNPCActor* annNPC = Spawn(ann);
    cNPCActor* bossNPC = Spawn(boss);
    cNPCActor* extraNPC = Spawn(extra);
    cNPCActor* beaNPC = Spawn(bea);
    ASSERT_TRUE(annNPC && bossNPC && extraNPC && beaNPC);
    ASSERT_EQ(Manager().GetCount(), 4);
    EXPECT_TRUE(annNPC->IsSurvivorNPC());
    EXPECT_FALSE(bossNPC->IsSurvivorNPC());
    EXPECT_TRUE(extraNPC->IsSurvivorNPC());  // a survivor kind of NPC, but its definition holds no behaviours
    // The spawn handler sets each survivor up, which lists its behaviours.
    for (cNPCActor* npc : {annNPC, bossNPC, beaNPC})
        npc->GetSpawnCharacter()->As<cSurvivorItem>()->SetUpBehaviours(npc);

    cAIManager& ai = *mWorld.Scene().GetAIManager();
    // The event's own fields, as the hit handling raises it: the NPC attacker, the struck player, the
    // prop it hit with (none here), the attack type, the damage as its float's bits and the contact point.
    const tAIWord victim = reinterpret_cast<tAIWord>(mWorld.Scene().GetPlayer(0));
    const tAIWord noProp = 0;
    // The float travels as its 32 bits widened to a word, not converted to an integer, so the
    // fraction of 12.5 isn't lost.
    const tAIWord damage = static_cast<tAIWord>(std::bit_cast<uint32_t>(12.5f));
    // Passed by address, so it must stay alive while the notification runs. The test compares the
    // address, not the coordinates.
    COORD3 contact(1.0f, 2.0f, 3.0f);
    const tAIWord details = reinterpret_cast<tAIWord>(&contact);
    // The boss hears nothing himself but is still handed on as the actor; the five words after him
    // become the values a to e.
    ai.OnPlayerKnockedC(reinterpret_cast<tAIWord>(bossNPC), victim, noProp, 4, damage, details);
    ai.OnNotify117(reinterpret_cast<tAIWord>(beaNPC), 1);
    // extra is reported as the killer and ann as the victim. ann is still registered at this
    // point, so her own two behaviours hear of it.
    ai.OnNotify119(reinterpret_cast<tAIWord>(extraNPC), annNPC);
    ai.OnNotify120(annNPC, 77);
    auto in = [](tAIWord value) { return std::vector<tAIWord>{value}; };
    const std::vector<tAIWord> hit = {victim, noProp, 4, damage, details};
    const std::vector<tHeard> expected = {
        {"ann1", 67, bossNPC, hit},
        {"ann2", 67, bossNPC, hit},
        {"bea1", 67, bossNPC, hit},
        {"ann1", 117, beaNPC, in(1)},
        {"ann2", 117, beaNPC, in(1)},
        {"bea1", 117, beaNPC, in(1)},
        {"ann1", 119, extraNPC, in(reinterpret_cast<tAIWord>(annNPC))},
        {"ann2", 119, extraNPC, in(reinterpret_cast<tAIWord>(annNPC))},
        {"bea1", 119, extraNPC, in(reinterpret_cast<tAIWord>(annNPC))},
        {"ann1", 120, annNPC, in(77)},
        {"ann2", 120, annNPC, in(77)},
        {"bea1", 120, annNPC, in(77)},
    };
    EXPECT_EQ(heard, expected);

    // A survivor that has gone hears nothing more.
    heard.clear();
    EXPECT_TRUE(Actors().DespawnNPC(annNPC, 0));
    // The despawn took ann out of the registry, so of the three listeners bea1 alone is left.
    ai.OnNotify117(reinterpret_cast<tAIWord>(beaNPC), 0);
    const std::vector<tHeard> afterwards = {{"bea1", 117, beaNPC, in(0)}};
    EXPECT_EQ(heard, afterwards);
}

// The camera, the rays and the mission as a test sets them; every ray and broadcast is kept.
class cScriptedWorld : public cNPCManagerWorld {
public:
    bool GetMainCameraPosition(cScene*, COORD3& out) override {
        out = mCamera;
        return mHasCamera;
    }
    bool IsInMainCameraView(cScene*, const cGameActor&) override { return mInView; }
    // Answers from the same mInView as the camera test above, which gives a test one switch for
    // seen and unseen. The line is kept so that its ends can be checked, and whether it was asked
    // for at all.
    bool IsLineOfSightClear(const COORD3& from, const COORD3& to) override {
        mSightLines.push_back({from, to});
        return mInView;
    }
    bool IsRayBlocked(const COORD3& from, const COORD3& to) override {
        mRays.push_back({from, to});
        // The ray is stored before it is answered, so a size of 1 means the first ray since the
        // last clear. Tests must clear mRays before each update, or a first ray would get the
        // answer meant for the second.
        return mRays.size() == 1 ? mFirstRayBlocked : mSecondRayBlocked;
    }
    int32_t GetCurrentMissionId(cScene*) override { return mMission; }
    void Broadcast(cScene*, cBroadcastEvent& event, int32_t line) override {
        mSent.push_back({event.mBroadcastType, line});
        // The event arrives as its base type, and its type number decides which cast is valid. The
        // actors are copied out because the event belongs to the caller.
        if (event.mBroadcastType == cMissionTriggerBroadcastEvent::TYPE) {
            const auto& trigger = static_cast<const cMissionTriggerBroadcastEvent&>(event);
            mTriggered.push_back({trigger.mActor, trigger.mNPC});
        }
        if (event.mBroadcastType == cAttachToNPCBroadcastEvent::TYPE) {
            const auto& attach = static_cast<const cAttachToNPCBroadcastEvent&>(event);
            mAttached.push_back({attach.mAction, attach.mActor, attach.mSecondActor});
        }
    }
    struct tRay {
        COORD3 mFrom, mTo;
    };
    // mHolder comes from the event's mActor and mNPC from its mSecondActor.
    struct tAttach {
        int32_t mAction;
        cGameActor* mHolder;
        cGameActor* mNPC;
    };
    COORD3 mCamera{0.0f, 0.0f, 0.0f};
    bool mHasCamera = true;
    bool mInView = true;
    bool mFirstRayBlocked = false;
    bool mSecondRayBlocked = false;
    int32_t mMission = -1;
    std::vector<tRay> mRays;
    std::vector<tRay> mSightLines;
    std::vector<std::pair<int32_t, int32_t>> mSent;
    std::vector<std::pair<cGameActor*, cGameActor*>> mTriggered;
    std::vector<tAttach> mAttached;
};

class NPCManagerUpdate : public NPCManager {
protected:
    NPCManagerUpdate() { Manager().SetWorld(&mScripted); }
    // The manager lives in mWorld, a member of the base class, which is destroyed after mScripted.
    // Taking the pointer back here keeps the manager from holding a world that no longer exists
    // while the scene is torn down.
    ~NPCManagerUpdate() override { Manager().SetWorld(nullptr); }
    // The meter goes by the actor manager's NPC index, whereas the occlusion flags go by the
    // position in the registry.
    float Meter(cGameActor* npc) { return Manager().GetSeenMeter(Actors().GetNPCIndex(npc)); }
    // Writes the place to the actor and to its status alike, so that distance and sight tests use
    // the same point whichever of the two is read.
    cNPCActor* SpawnAt(cNPCItem& character, const COORD3& at) {
        cNPCActor* npc = Spawn(character);
        if (npc != nullptr) {
            npc->SetPosition(at);
            npc->GetStatusInfo().mPosition = at;
        }
        return npc;
    }
    cScriptedWorld mScripted;
};

// An update adds 0.02 while the NPC is seen and takes 0.05 while it isn't, held between 0 and 1.
// Three seen frames give 0.06, one unseen gives 0.01, and the next would give -0.04 but stops at
// 0. From 0.99 one seen frame would give 1.01 and stops at 1.
TEST_F(NPCManagerUpdate, SeenMetersRiseWhileSeenAndFallOtherwiseWithinZeroAndOne) {
    cNamed<cNPCItem> alice("cast_alice");
    cNPCActor* npc = SpawnAt(alice, COORD3(0.0f, 0.0f, 5.0f));
    ASSERT_NE(npc, nullptr);
    // Under the player's control state 2 the camera's line of sight decides.
    npc->mControlState = 2;
    for (int32_t frame = 0; frame < 3; ++frame) Manager().Update(0.033f);
    EXPECT_NEAR(Meter(npc), 0.06f, 1e-6f);
    mScripted.mInView = false;
    Manager().Update(0.033f);
    EXPECT_NEAR(Meter(npc), 0.01f, 1e-6f);
    Manager().Update(0.033f);
    EXPECT_EQ(Meter(npc), 0.0f);
    mScripted.mInView = true;
    Manager().SetSeenMeter(Actors().GetNPCIndex(npc), 0.99f);
    Manager().Update(0.033f);
    EXPECT_EQ(Meter(npc), 1.0f);
    // A disabled NPC's meter stands still.
    npc->SetInactive(true);
    mScripted.mInView = false;
    // mInView is false here, so a meter that still ran would fall to 0.95.
    Manager().Update(0.033f);
    EXPECT_EQ(Meter(npc), 1.0f);
    // Spawned afresh, the slot's meter starts again.
    EXPECT_TRUE(Actors().DespawnNPC(npc, 0));
    cNPCActor* again = SpawnAt(alice, COORD3(0.0f, 0.0f, 5.0f));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Meter(again), 0.0f);
}

// Outside control state 2 an NPC is seen every frame: from 0 it is fully seen after 50 frames, with no
// sight line asked for. In state 2 the line goes from the camera to the kept position (5 higher for
// kind 2); kind 17 unseen counts as seen outside states 346 and 347.
TEST_F(NPCManagerUpdate, CameraVisibilityFollowsTheControlStateTheSightLineAndTheKind) {
    cNamed<cNPCItem> alice("cast_alice");
    cNPCActor* npc = SpawnAt(alice, COORD3(0.0f, 0.0f, 5.0f));
    ASSERT_NE(npc, nullptr);
    mScripted.mInView = false;
    // 49 steps of 0.02 reach 0.98, and each call returns false. The result of the fiftieth isn't
    // checked, since the rounded sum may lie just under 1; the step after it is held at exactly 1.
    for (int32_t frame = 0; frame < 49; ++frame) EXPECT_FALSE(Manager().UpdateNPCCameraVisibility(*npc, 0.02f, 0.05f));
    EXPECT_LT(Meter(npc), 1.0f);
    Manager().UpdateNPCCameraVisibility(*npc, 0.02f, 0.05f);
    EXPECT_NEAR(Meter(npc), 1.0f, 1e-5f);  // fifty steps of 0.02 in single precision
    Manager().UpdateNPCCameraVisibility(*npc, 0.02f, 0.05f);
    EXPECT_EQ(Meter(npc), 1.0f);
    EXPECT_TRUE(mScripted.mSightLines.empty());

    npc->mControlState = 2;
    mScripted.mCamera = COORD3(1.0f, 2.0f, 3.0f);
    // Each row starts from its own meter: 0.5 gives 0.52 when clear and 0.45 when not, and 0.03
    // would give -0.02 but stops at 0. In the row for kind 17 the meter rises to 0.52 although the
    // call returns false.
    const struct {
        int32_t mKind;
        bool mClear;
        float mStartMeter;
        bool mResult;
        float mMeter;
        float mTargetY;
    } cases[] = {
        {0, true, 0.5f, true, 0.52f, 0.0f},
        {0, false, 0.5f, false, 0.45f, 0.0f},
        {0, false, 0.03f, false, 0.0f, 0.0f},
        {2, true, 0.0f, true, 0.02f, 5.0f},
        {17, false, 0.5f, false, 0.52f, 0.0f},  // not in state 346 or 347
    };
    for (const auto& c : cases) {
        // The kind is changed on the definition while the NPC lives, so the manager has to read it
        // from there at each call.
        alice.mNPCType = c.mKind;
        mScripted.mInView = c.mClear;
        mScripted.mSightLines.clear();
        Manager().SetSeenMeter(Actors().GetNPCIndex(npc), c.mStartMeter);
        EXPECT_EQ(Manager().UpdateNPCCameraVisibility(*npc, 0.02f, 0.05f), c.mResult) << c.mKind;
        EXPECT_NEAR(Meter(npc), c.mMeter, 1e-6f) << c.mKind;
        ASSERT_EQ(mScripted.mSightLines.size(), 1u) << c.mKind;
        // The sight line must start at the camera, which stands at z 3. Its end has y 5 for kind 2
        // and y 0 in the other rows.
        EXPECT_FLOAT_EQ(mScripted.mSightLines[0].mFrom.z, 3.0f);
        EXPECT_FLOAT_EQ(mScripted.mSightLines[0].mTo.y, c.mTargetY) << c.mKind;
    }
    alice.mNPCType = 0;
    npc->mControlState = 0;
}

// Each case spawns one NPC and runs a single occlusion update. A row settled by mission,
// character, kind, distance or view must cast no ray, which is why the number of rays is checked
// beside the flag.
TEST_F(NPCManagerUpdate, OcclusionFollowsTheMissionKindDistanceViewAndRayRules) {
    struct tCase {
        const char* mWhat;
        int32_t mMission, mCharacter, mBossKind;
        float mDistance;
        bool mInView, mFirstBlocked, mSecondBlocked;
        uint8_t mFlag;
        size_t mRays;
    };
    // The same character opens the first two rows: in mission 29 it gets flag 0 even at 80, out of
    // view and blocked, while in mission 28 its kind 22 decides and it gets flag 1 at 5 with clear
    // rays. The camera stands at the origin, so mDistance is the true distance, and 50.5 and 49.9
    // lie on either side of the limit.
    const tCase cases[] = {
        {"mission 29 character", 29, 50508, 22, 80.0f, false, true, true, 0, 0},
        {"other mission, army kind", 28, 50508, 22, 5.0f, true, false, false, 1, 0},
        {"army kind 23", -1, 0, 23, 5.0f, true, false, false, 1, 0},
        {"army kind 24", -1, 0, 24, 5.0f, true, false, false, 1, 0},
        {"train", -1, 0, 15, 5.0f, true, false, false, 1, 0},
        {"never hidden character", -1, 50108, 25, 80.0f, false, true, true, 0, 0},
        {"beyond 50", -1, 0, 25, 50.5f, true, false, false, 1, 0},
        {"just within 50", -1, 0, 25, 49.9f, true, false, false, 0, 1},
        {"out of view", -1, 0, 25, 5.0f, false, false, false, 1, 0},
        {"first ray blocked, hold bone clear", -1, 0, 25, 5.0f, true, true, false, 0, 2},
        {"both rays blocked", -1, 0, 25, 5.0f, true, true, true, 1, 2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cNamed<cNPCItem> character("cast_someone");
        character.mFullName = c.mCharacter;
        character.mBossType = c.mBossKind;
        cNPCActor* npc = SpawnAt(character, COORD3(0.0f, 0.0f, c.mDistance));
        ASSERT_NE(npc, nullptr);
        // Gives the hold bone a height that the check on the second ray can recognise.
        npc->GetNPCStatusInfo()->mHoldPosition = COORD3(0.0f, 1.5f, c.mDistance);
        mScripted.mMission = c.mMission;
        mScripted.mInView = c.mInView;
        mScripted.mFirstRayBlocked = c.mFirstBlocked;
        mScripted.mSecondRayBlocked = c.mSecondBlocked;
        mScripted.mRays.clear();
        // Preset to the opposite of the expected flag, so a row passes only if the update really
        // writes the result.
        Manager().SetOcclusionFlag(0, c.mFlag == 0 ? 1 : 0);
        Manager().UpdateOcclusion();
        EXPECT_EQ(Manager().GetOcclusionFlag(0), c.mFlag);
        ASSERT_EQ(mScripted.mRays.size(), c.mRays);
        if (c.mRays >= 1) {
            EXPECT_EQ(mScripted.mRays[0].mTo.z, c.mDistance);
        }
        if (c.mRays == 2) {
            EXPECT_EQ(mScripted.mRays[1].mTo.y, 1.5f);  // the second goes to the hold bone
        }
        // The NPC must go before its definition, a local of this loop body, is destroyed. This
        // also empties the registry, so the next case's NPC is again at index 0.
        EXPECT_TRUE(Actors().DespawnNPC(npc, 0));
    }
}

// The number of rays shows whose turn it was: the NPC at 5 casts one or two, while the one at 90
// is settled by its distance and casts none.
TEST_F(NPCManagerUpdate, OneOcclusionTestAFrameGoesRoundTheRegistry) {
    cNamed<cNPCItem> alice("cast_alice"), bob("cast_bob");
    cNPCActor* near = SpawnAt(alice, COORD3(0.0f, 0.0f, 5.0f));
    ASSERT_NE(near, nullptr);
    // With one NPC it is tested every frame.
    for (int32_t frame = 0; frame < 3; ++frame) {
        mScripted.mRays.clear();
        Manager().UpdateOcclusion();
        EXPECT_EQ(mScripted.mRays.size(), 1u);
    }
    cNPCActor* far = SpawnAt(bob, COORD3(0.0f, 0.0f, 90.0f));
    ASSERT_NE(far, nullptr);
    // With both answers blocked, the near NPC goes on to its second ray and ends up flagged, while
    // the far one is flagged for its distance.
    mScripted.mFirstRayBlocked = mScripted.mSecondRayBlocked = true;
    std::vector<size_t> rays;
    for (int32_t frame = 0; frame < 4; ++frame) {
        mScripted.mRays.clear();
        Manager().UpdateOcclusion();
        rays.push_back(mScripted.mRays.size());
    }
    // The index went on past the lone NPC, so the far one (no ray) comes first, then the near one
    // with its two rays.
    EXPECT_EQ(rays, (std::vector<size_t>{0, 2, 0, 2}));
    EXPECT_EQ(Manager().GetOcclusionFlag(0), 1);
    EXPECT_EQ(Manager().GetOcclusionFlag(1), 1);
    // No registered NPC: nothing is tested.
    Manager().Init();
    mScripted.mRays.clear();
    Manager().UpdateOcclusion();
    EXPECT_TRUE(mScripted.mRays.empty());
    // Init put the index back to 0, and an update without entries must not move it.
    EXPECT_EQ(Manager().GetRoundRobinIndex(), 0);
}

// The NPC stands 30 from the player, which gives weight 0 unless the player is its partner, who
// counts as 1. The trigger needs that weight and a component that is available; each row after the
// first takes one of these away.
TEST_F(NPCManagerUpdate, OnlyAWeightStrictlyBetweenZeroAndSixWithTheComponentsConsentRaisesTheTrigger) {
    cNamed<cNPCItem> alice("cast_alice");
    cGameActor* player = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    cNPCActor* npc = SpawnAt(alice, player->GetPosition() + COORD3(0.0f, 0.0f, 30.0f));
    ASSERT_NE(npc, nullptr);
    cNPCStatusInfo& status = *npc->GetNPCStatusInfo();
    cNPCStatusInfo::tInteractionComponent component;
    struct tCase {
        const char* mWhat;
        bool mPartner, mComponent, mAvailable;
        size_t mTriggers;
    };
    const tCase cases[] = {
        {"the partner (weight 1) with consent", true, true, true, 1},
        {"the partner, component refuses", true, true, false, 0},
        {"the partner, no component", true, false, true, 0},
        {"too far: weight 0", false, true, true, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        status.mPartner = c.mPartner ? tActorHandle::Of(player) : tActorHandle();
        component.mAvailable = c.mAvailable;
        status.mInteractionComponent = c.mComponent ? &component : nullptr;
        mScripted.mTriggered.clear();
        mScripted.mSent.clear();
        Manager().CheckPlayerProximity();
        ASSERT_EQ(mScripted.mTriggered.size(), c.mTriggers);
        if (c.mTriggers == 1) {
            EXPECT_EQ(mScripted.mTriggered[0].first, player);
            EXPECT_EQ(mScripted.mTriggered[0].second, npc);
            // The line sent with the broadcast is a constant of the manager, not the place of the
            // call, so a test can compare it.
            EXPECT_EQ(mScripted.mSent[0].second, cNPCManager::TRIGGER_SOURCE_LINE);
        }
    }
    // The component is a local of this test, while the NPC lives on in the fixture's world, so the
    // pointer must be cleared before the test returns.
    status.mInteractionComponent = nullptr;
    status.mPartner = tActorHandle();
}

// Both NPCs are registered, but just the one with a carrier may cause an attach event, with the
// carrier as first actor and the carried NPC as second.
TEST_F(NPCManagerUpdate, ASessionStartLetsGoOfEveryCarriedNPC) {
    cNamed<cNPCItem> alice("cast_alice"), bob("cast_bob");
    cNPCActor* carried = Spawn(alice);
    cNPCActor* free = Spawn(bob);
    ASSERT_TRUE(carried && free);
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    carried->GetStatusInfo().mCarrier = tActorHandle::Of(player);
    mWorld.Scene().GetAIManager()->OnPlayerJoined(1);
    ASSERT_EQ(mScripted.mAttached.size(), 1u);
    EXPECT_EQ(mScripted.mAttached[0].mAction, 2);
    EXPECT_EQ(mScripted.mAttached[0].mHolder, player);
    EXPECT_EQ(mScripted.mAttached[0].mNPC, carried);
    EXPECT_EQ(mScripted.mSent[0].second, cNPCManager::RELEASE_SOURCE_LINE);
    carried->GetStatusInfo().mCarrier = tActorHandle();
}

// The match is exact: another letter case or a mere prefix finds nothing, and a null name gives
// null.
TEST_F(NPCManager, FindsRegisteredNPCsByTheirNameAsText) {
    cNamed<cNPCItem> alice("cast_alice"), bob("cast_bob");
    cNPCActor* first = Spawn(alice);
    cNPCActor* second = Spawn(bob);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Manager().FindNPCByName("cast_bob"), second);
    EXPECT_EQ(Manager().FindNPCByName("cast_alice"), first);
    EXPECT_EQ(Manager().FindNPCByName("CAST_BOB"), nullptr);
    EXPECT_EQ(Manager().FindNPCByName("cast_bo"), nullptr);
    EXPECT_EQ(Manager().FindNPCByName(nullptr), nullptr);
}

// A survivor whose pre-join mission slot is open, as a mission leaves it waiting to be called.
void OpenPreJoin(cNPCActor& npc) {
    cNPCStatusInfo& status = *npc.GetNPCStatusInfo();
    status.mSurvivor.mMissionSlot = 2;
    // Each word gets 2, including those beyond the pre-join's own, so that PreJoinEnded can notice
    // an end that wipes the whole array.
    std::fill(std::begin(status.mMissionSlotWords), std::end(status.mMissionSlotWords), 2);
}
// True only if the slot and the first PREJOIN_SLOT_WORDS words hold NO_MISSION_SLOT while the last
// word still has the 2 from OpenPreJoin. Clearing too much fails just as clearing too little does.
bool PreJoinEnded(const cNPCActor& npc) {
    const cNPCStatusInfo& status = *npc.GetNPCStatusInfo();
    return status.mSurvivor.mMissionSlot == tSurvivorStatus::NO_MISSION_SLOT &&
           std::all_of(status.mMissionSlotWords, status.mMissionSlotWords + cNPCStatusInfo::PREJOIN_SLOT_WORDS,
                       [](int32_t word) { return word == tSurvivorStatus::NO_MISSION_SLOT; }) &&
           status.mMissionSlotWords[cNPCStatusInfo::MISSION_SLOT_WORDS - 1] == 2;
}

// The group is found from the victim. Hitting john ends the pre-join of brian, john and kevin but
// not of ann, who is flagged too; hitting ann ends hers alone.
TEST_F(NPCManager, APlayersHitEndsThePreJoinOfTheHitSurvivorsGroup) {
    // Three of the four who react as one, one flagged survivor of its own, one unflagged, and a bystander.
    cNamed<cSurvivorItem> brian("srv_brian"), john("srv_john"), kevin("srv_kevin"), ann("srv_ann"), bea("srv_bea");
    cNamed<cNPCItem> bystander("npc_bystander");
    // bea keeps the default, and the third case relies on it being false.
    for (cSurvivorItem* flagged : {&brian, &john, &kevin, &ann}) flagged->mClearPrejoinWhenHitByPlayer = true;
    cNPCActor* npcs[] = {Spawn(brian), Spawn(john), Spawn(kevin), Spawn(ann), Spawn(bea), Spawn(bystander)};
    for (cNPCActor* npc : npcs) ASSERT_NE(npc, nullptr);
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    struct tCase {
        const char* mWhat;
        cGameActor* mVictim;
        std::vector<bool> mEnded;  // brian, john, kevin, ann, bea, bystander
        const char* mLog;
    };
    const tCase cases[] = {
        {"one of the four: all of them that exist", npcs[1], {true, true, true, false, false, false},
         "[NPC] srv_john hit by a player: the pre-join of its group of 3 ends\n"},
        {"a flagged survivor of no group: itself alone", npcs[3], {false, false, false, true, false, false},
         "[NPC] srv_ann hit by a player: the pre-join of its group of 1 ends\n"},
        {"a survivor whose definition keeps its pre-join", npcs[4], {false, false, false, false, false, false}, ""},
        {"an NPC with no survivor record", npcs[5], {false, false, false, false, false, false}, ""},
        {"a victim that is not registered", player, {false, false, false, false, false, false}, ""},
    };
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The case before may have ended some of these, so each pre-join is opened again before
        // the next hit.
        for (cNPCActor* npc : npcs) OpenPreJoin(*npc);
        testing::internal::CaptureStdout();
        ai.OnWeaponHitObjectA(reinterpret_cast<tAIWord>(player), reinterpret_cast<tAIWord>(c.mVictim), 0, 0,
                              static_cast<tAIWord>(std::bit_cast<uint32_t>(10.0f)), 0);
        const std::string log = testing::internal::GetCapturedStdout();
        std::vector<bool> ended;
        for (cNPCActor* npc : npcs) ended.push_back(PreJoinEnded(*npc));
        EXPECT_EQ(ended, c.mEnded);
        EXPECT_NE(log.find(c.mLog), std::string::npos) << log;
        // An empty text is found in any log, so the check above can't fail when mLog is empty;
        // here the log must hold no NPC line at all.
        if (*c.mLog == '\0') {
            EXPECT_EQ(log.find("[NPC]"), std::string::npos) << log;
        }
    }
}

// SetDisplayName names ann alone. The notification then marks her and sends event 117 with value 1
// for her, while bea, without a name, is neither marked nor announced.
TEST_F(NPCManager, ALeavingPlayerHasEveryNPCItsSpawnNamedJoinThePartyAgain) {
    std::vector<tHeard> heard;
    cNamed<cSurvivorItem> ann("srv_ann"), bea("srv_bea");
    cRecordingBehaviour ann1("ann1", heard), bea1("bea1", heard);
    ann.AddChild(&ann1);
    bea.AddChild(&bea1);
    cNPCActor* annNPC = Spawn(ann);
    cNPCActor* beaNPC = Spawn(bea);
    ASSERT_TRUE(annNPC && beaNPC);
    annNPC->GetSpawnCharacter()->As<cSurvivorItem>()->SetUpBehaviours(annNPC);
    beaNPC->GetSpawnCharacter()->As<cSurvivorItem>()->SetUpBehaviours(beaNPC);
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    // The spawn's name reaches the NPC part through the game's answer to the spawn handler; a name
    // longer than the part holds is cut.
    const std::string longName(80, 'x');
    ai.GetHandlerServices().SetDisplayName(annNPC, longName.c_str());
    // Of the 80 letters 63 are kept. The field is read as an ordinary string, so the cut name must
    // also be properly ended.
    EXPECT_EQ(std::string(annNPC->GetNPCStatusInfo()->mAIPart.mSpawnName), longName.substr(0, 63));
    ai.GetHandlerServices().SetDisplayName(annNPC, "Ann");
    ai.OnNotify214(1);
    EXPECT_TRUE(annNPC->GetNPCStatusInfo()->mAIPart.mSpawnNameNotified);
    EXPECT_FALSE(beaNPC->GetNPCStatusInfo()->mAIPart.mSpawnNameNotified);
    // Only the named one joins, heard by every behaviour of every registered survivor.
    const std::vector<tHeard> expected = {{"ann1", 117, annNPC, {1}}, {"bea1", 117, annNPC, {1}}};
    EXPECT_EQ(heard, expected);
}

// The zombification's view of the game: this death may turn into its cutscene.
class cZombifyingGame : public zombification::cZombificationServices {
public:
    bool HasRoomForZombieBody() const override { return true; }
    int32_t GetLevelId() const override { return 14; }
    const cGameActor* GetLocalPlayer() const override { return mLocal; }
    // Writes one zone and returns how many it wrote; with no room it must leave the array
    // untouched.
    int32_t GetSafeZones(zombification::tSafeZone* zones, int32_t max) const override {
        if (max < 1) return 0;
        zones[0] = zombification::tSafeZone{{2.0f, 0.0f, 2.0f}, 0.0f, 5.0f};
        return 1;
    }
    int32_t CountZombiesNear(const COORD3&, float) const override { return 1; }
    const cGameActor* mLocal = nullptr;
};

// Taking the death for a cutscene must not keep it from the behaviours, and the destroy broadcast
// must then take the NPC out. last is there to show the gap closing: indexes 1 and 2 become 0 and
// 1.
TEST_F(NPCManager, ASurvivorsDeathTakenByItsZombificationIsForwardedAndItsNPCLeavesTheRegistry) {
    std::vector<tHeard> heard;
    cNamed<cSurvivorItem> dying("srv_dying"), friendOf("srv_friend"), last("srv_last");
    dying.mIsZombifiable = true;
    cRecordingBehaviour dyingOwn("dying", heard), friendOwn("friend", heard);
    dying.AddChild(&dyingOwn);
    friendOf.AddChild(&friendOwn);
    cNPCActor* dyingNPC = Spawn(dying);
    cNPCActor* friendNPC = Spawn(friendOf);
    cNPCActor* lastNPC = Spawn(last);
    ASSERT_TRUE(dyingNPC && friendNPC && lastNPC);
    dyingNPC->GetSpawnCharacter()->As<cSurvivorItem>()->SetUpBehaviours(dyingNPC);
    friendNPC->GetSpawnCharacter()->As<cSurvivorItem>()->SetUpBehaviours(friendNPC);
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    cAVManager& av = *ai.GetAVManager();
    cZombifyingGame game;
    cGameActor* killer = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    game.mLocal = killer;
    // The services in place are remembered and put back at the end, since game is a local and
    // would be gone while the manager still pointed to it.
    zombification::cZombificationServices* gameServices = av.GetZombificationServices();
    av.SetZombificationServices(&game);
    dyingNPC->SetPosition(COORD3(1.0f, 0.0f, 1.0f));

    // The death as the game reports it: the killed survivor's event.
    cPlayerKilledBroadcastEvent killed;
    killed.mActor = killer;
    killed.mKiller = dyingNPC;  // the actor killed
    mWorld.Broadcasts().Broadcast(killed, __FILE__, __LINE__);
    EXPECT_TRUE(av.IsZombificationCutsceneChosen());
    // dying hears of its own death, as it is still registered when the event is passed on. last
    // has no behaviour and adds no record.
    const std::vector<tHeard> expected = {{"dying", 119, killer, {reinterpret_cast<tAIWord>(dyingNPC)}},
                                          {"friend", 119, killer, {reinterpret_cast<tAIWord>(dyingNPC)}}};
    EXPECT_EQ(heard, expected);

    // Taken away for its scene, the survivor leaves the registry and the gap closes.
    cDestroyNPCBroadcastEvent destroy;
    destroy.mAction = 0;
    destroy.AddNPC(dyingNPC);
    mWorld.Broadcasts().Broadcast(destroy, __FILE__, __LINE__);
    ASSERT_EQ(Manager().GetCount(), 2);
    EXPECT_EQ(Manager().GetEntry(0), friendNPC);
    EXPECT_EQ(Manager().GetEntry(1), lastNPC);
    EXPECT_EQ(Manager().FindNPCByName("srv_dying"), nullptr);
    av.SetZombificationServices(gameServices);
}

}  // namespace
