// The NPC party over NPCs of two machines' scenes with a scripted world: join and removal, the
// left-behind and doomed survivors, the restore placement, the go-to search and the commands, the
// party event's actions, both machines' parties through one session, and the save and co-op records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/actormanager.h"

namespace {

using namespace handlertest;

// A survivor definition of the name.
class cSurvivor : public cSurvivorItem {
public:
    explicit cSurvivor(const std::string& name) {
        // The name and its hash are set separately and must come from the same string, because the
        // tests reach a survivor both ways: IsMemberByName takes the text, while
        // RemoveMemberByNameHash and the doom callback take HashName of it.
        SetName(name.c_str(), static_cast<int32_t>(name.size()));
        SetNameHash(HashName(name.c_str()));
        mNPCType = NPC_TYPE_SURVIVOR;
    }
};

// The world the party asks, scripted over one machine's scene: its records, locators, clock and mesh.
class cScriptedPartyWorld : public cNPCPartyWorld {
public:
    cScriptedPartyWorld(cTwoSceneSession& session, int32_t machine) : mSession(session), mMachine(machine) {}
    cScene& Scene() { return mSession.Scene(mMachine); }
    cGameActor* GetLocalPlayer() override { return Scene().GetPlayer(Scene().GetLocalUserPlayer()); }
    cGameActor* GetPlayer(int32_t index) override { return Scene().GetPlayer(index); }
    int32_t GetLevelId() override { return mLevel; }
    bool IsSafeHouseLevel() override { return false; }
    bool IsHostOrOffline() override { return mHost; }
    bool IsPartyBuffOn() override { return mPartyBuff; }
    int32_t GetWholeSeconds() override { return mSeconds; }
    float GetSceneSeconds() override { return mSceneSeconds; }
    cGameActor* FindNPC(const char* name) override { return Scene().GetActorManager()->FindNPCByName(name, false); }
    // Spawns only names registered in mCharacters and returns null for others, which is how a
    // restore fails for an unknown survivor. The slot is whichever one is free, not the slot the
    // survivor had before, and the last two parameters are ignored.
    cGameActor* SpawnNPC(const char* name, const COORD3& position, float heading, const char*, int32_t) override {
        // The count check comes before the indexing because operator[] on the map would insert a
        // null entry for an unknown name.
        cSurvivor* character = mCharacters.count(name) ? mCharacters[name] : nullptr;
        if (character == nullptr) return nullptr;
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = Scene().GetActorManager()->FindFreeNPCSlot();
        cNPCActor* npc = Scene().GetActorManager()->SpawnNPC(request);
        if (npc != nullptr) {
            npc->SetPosition(position);
            npc->SetHeading(heading);
        }
        return npc;
    }
    // Records the request and leaves the actor in the scene. A test that needs the NPC gone has to
    // despawn it itself, as the store and restore test does before it restores.
    void DestroyNPC(cGameActor* actor) override { mDestroyed.push_back(actor); }
    void ReleaseCarried(cGameActor* carrier, cGameActor*) override { mReleasedBy.push_back(carrier); }
    // Fails for an unknown locator and for an index past the end of its list. With four points
    // under a name, indices 0 to 3 succeed and 4 returns false, which lets a test see the party
    // move on to the next locator.
    bool FindStartPoint(const char* locator, int32_t index, COORD3* point, float* heading) override {
        auto found = mLocators.find(locator);
        if (found == mLocators.end() || index >= static_cast<int32_t>(found->second.size())) return false;
        *point = found->second[index];
        *heading = 1.0f;
        return true;
    }
    // The doom is recorded before the callback runs, so mDooms holds it even when mOnDoom is
    // unset. In that case nothing comes back to the party and the member stays in it.
    void SendDoom(uint32_t nameHash) override {
        mDooms.push_back(nameHash);
        if (mOnDoom) mOnDoom(nameHash);
    }
    // True only on the first doom of a hash. The map creates a missing record as 0, the call turns
    // it into 6, and a second call finds 6 and returns false.
    bool DoomRecord(uint32_t nameHash) override {
        int32_t& state = mRecordStates[nameHash];
        if (state == 6) return false;
        state = 6;
        return true;
    }
    void AwardAchievement(int32_t id) override { mAchievements.push_back(id); }
    void PlayMoneyReaction(cGameActor*) override {}
    void SendReaction(int32_t type, cGameActor* npc, cGameActor*) override { mReactions.push_back({type, npc}); }
    void ProcessHit(tHitInfo& hit) override { mHits.push_back(hit); }
    int32_t GetActorIndex(cGameActor* actor) override { return Scene().GetActorManager()->GetActorIndex(actor); }
    // Packs both numbers into one value for comparison: driver index 3 with seat 1 is stored as
    // 301. The packing stays unambiguous while seats are below 100.
    void SeatInVehicle(cGameActor* npc, int32_t driver, int32_t seat) override {
        mSeated.push_back({npc, driver * 100 + seat});
    }
    void LetGoOfPushable(cGameActor* pusher, cDynamicProp* pushable) override { mLetGo.push_back({pusher, pushable}); }
    // Always the midpoint, so whatever the party draws at random is the same on every run: a range
    // of 2 to 4 gives 3.
    float RandomRange(float low, float high) override { return (low + high) * 0.5f; }
    // The ground is flat at height 0 everywhere. The go-to cases expect a height of 0.1, which is
    // therefore what the search itself adds above the ground.
    bool FindGround(COORD3* point) override {
        point->y = 0.0f;
        return true;
    }
    // With no predicate set, every point counts as on the mesh, so a test that doesn't care about
    // the mesh gets its requested point back unchanged.
    bool IsOnNavMesh(COORD3* point) override { return !mOnMesh || mOnMesh(*point); }
    bool GetFollowItem(cGameActor*, char (&name)[tPartyMemberRecord::NAME_BYTES], float* distance) override {
        std::strcpy(name, "follow_item");
        *distance = 2.0f;
        return true;
    }
    void SetFollowItem(cGameActor*, const char*, float) override {}
    void ResetNature(cGameActor* npc) override { mNatureResets.push_back(npc); }
    bool GetHeldItem(cGameActor*, char (&)[tPartyMemberRecord::NAME_BYTES], int32_t*) override { return false; }
    int32_t GetNPCSlot(cGameActor* actor) override { return Scene().GetActorManager()->GetNPCIndex(actor); }
    cGameActor* GetNPC(int32_t slot) override { return Scene().GetActorManager()->GetNPC(slot); }

    cTwoSceneSession& mSession;
    int32_t mMachine;
    // The tests leave members behind on level 7, which counts as another level only because it
    // differs from this value.
    int32_t mLevel = 5;
    bool mHost = true;
    int32_t mSeconds = 0;
    float mSceneSeconds = 0.0f;
    std::map<std::string, cSurvivor*> mCharacters;
    std::map<std::string, std::vector<COORD3>> mLocators;
    std::vector<cGameActor*> mDestroyed;
    std::vector<cGameActor*> mReleasedBy;
    std::vector<cGameActor*> mNatureResets;
    bool mPartyBuff = false;
    std::vector<uint32_t> mDooms;
    std::function<void(uint32_t)> mOnDoom;
    std::map<uint32_t, int32_t> mRecordStates;
    std::vector<int32_t> mAchievements;
    std::vector<std::pair<int32_t, cGameActor*>> mReactions;
    std::vector<tHitInfo> mHits;
    // Who was seated again, with the driver's index x 100 + the seat.
    std::vector<std::pair<cGameActor*, int32_t>> mSeated;
    std::vector<std::pair<cGameActor*, cDynamicProp*>> mLetGo;
    std::function<bool(const COORD3&)> mOnMesh;
};

class NPCParty : public cHandlerWorld {
protected:
    // The base set-up runs first because Party() goes through mAI and the scripted worlds refer to
    // mSession, both of which belong to the base fixture. HOST and CLIENT also serve as the
    // indices into mWorlds.
    void SetUp() override {
        cHandlerWorld::SetUp();
        for (int32_t machine : {HOST, CLIENT}) {
            mWorlds[machine] = std::make_unique<cScriptedPartyWorld>(mSession, machine);
            Party(machine).SetWorld(mWorlds[machine].get());
            mWorlds[machine]->mHost = machine == HOST;
        }
        // One character for each party slot, named srv_0 upwards. Both machines' worlds point at
        // the same character objects, so a change a test makes to a character, such as its
        // shopping flag, is seen on both.
        for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS; ++i) {
            mCharacters.push_back(std::make_unique<cSurvivor>("srv_" + std::to_string(i)));
            for (auto& world : mWorlds) world->mCharacters[mCharacters.back()->GetName()] = mCharacters.back().get();
        }
        cNPCPartyManager::sChainFollow = false;
    }
    // The parties hold raw pointers to the scripted worlds, so the pointers are cleared while the
    // worlds still exist. The chain-follow switch is static and would otherwise carry over into
    // the next test.
    void TearDown() override {
        cNPCPartyManager::sChainFollow = false;
        for (int32_t machine : {HOST, CLIENT}) Party(machine).SetWorld(nullptr);
        cHandlerWorld::TearDown();
    }
    cNPCPartyManager& Party(int32_t machine = HOST) { return *mAI[machine]->GetNPCPartyManager(); }
    cScriptedPartyWorld& World(int32_t machine = HOST) { return *mWorlds[machine]; }
    // Spawns as the given machine, in the slot with the same number as the character, so srv_3
    // sits in slot 3. The same slot on both machines therefore holds the same survivor. The result
    // is null when the spawn fails.
    cNPCActor* Spawn(int32_t slot, int32_t machine = HOST, const COORD3& at = {}) {
        cNPCActor* npc = nullptr;
        mSession.As(machine, [&] {
            tSpawnNPCRequest request;
            request.mCharacter = mCharacters[slot].get();
            request.mRequestedSlot = slot;
            npc = mSession.Scene(machine).GetActorManager()->SpawnNPC(request);
            if (npc != nullptr) npc->SetPosition(at);
        });
        return npc;
    }
    static cNPCStatusInfo& Status(cGameActor* actor) { return *actor->GetNPCStatusInfo(); }
    static int32_t Activity(cGameActor* actor) { return Status(actor).mSurvivor.mActivity; }
    // Writes a record with no flags: the co-op form through SerialiseSections, the save form
    // through Serialise. A refused write fails the test from inside the callback, since the helper
    // hands back only the bytes.
    static std::vector<uint8_t> Save(cNPCPartyManager& party, bool coop) {
        return WrittenBy([&](cSerializeStream& stream, uint32_t& cursor) {
            EXPECT_TRUE(coop ? party.SerialiseSections(&stream, &cursor, 0) : party.Serialise(&stream, &cursor, 0));
        });
    }
    // The bytes are taken by value because the stream works on a mutable pointer. The caller's
    // record stays intact and can be loaded again or altered for the next case. The result tells
    // whether the party accepted the record.
    bool Load(cNPCPartyManager& party, std::vector<uint8_t> bytes, bool coop, uint32_t flags) {
        cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
        uint32_t cursor = 0;
        return coop ? party.SerialiseSections(&stream, &cursor, flags) : party.Serialise(&stream, &cursor, flags);
    }

    // Owns the characters for the whole test. The worlds and the spawn requests hold only raw
    // pointers to them, so none may be destroyed while an actor may still use it.
    std::vector<std::unique_ptr<cSurvivor>> mCharacters;
    // Behaviours a test hangs under a character; they outlive the actors that read them.
    std::vector<std::unique_ptr<cAnimationBehaviour>> mBehaviours;
    std::vector<std::unique_ptr<cFriendBehaviour>> mFriends;
    std::unique_ptr<cScriptedPartyWorld> mWorlds[2];
};

// ---- Join and removal ----

TEST_F(NPCParty, JoinsKeepTheirPathsPrejoinAndActivities) {
    // AddMember marks the member as prejoined and leaves its activity alone. OnNPCJoinParty on a
    // stranger sets the follow activity, but on a prejoined member it only clears the mark: the
    // last case ends with activity 0 and no reaction, although it asks for one.
    struct tCase {
        const char* mName;
        bool mAddFirst;   // the party event's add before
        int32_t mJoin;    // 0 none, 1 quiet join, 2 join with its reaction
        uint8_t mPrejoin;
        int32_t mActivity;
        size_t mReactions;
    };
    const tCase cases[] = {
        {"the party event's add", true, 0, 1, 0, 0},
        {"the party event's add of the money carrier", true, 0, 1, 0, 0},
        {"a quiet join", false, 1, 0, cNPCPartyManager::ACTIVITY_FOLLOW, 0},
        {"a join with its reaction", false, 2, 0, cNPCPartyManager::ACTIVITY_FOLLOW, 1},
        {"a join of a prejoined member only clears its prejoin", true, 2, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // The cases share one fixture, so each starts by emptying the party and the scene. Slot 0
        // has to be free again before Spawn(0) asks for it.
        Party().Init();
        mSession.As(HOST, [&] { mSession.Scene(HOST).GetActorManager()->DespawnAllNPCs(false); });
        World().mReactions.clear();
        const bool carrier = std::strstr(c.mName, "money") != nullptr;
        // The character object is shared by all the cases, so the name id is written in each of
        // them. Setting it only for the carrier would make the later members carriers too.
        mCharacters[0]->mDisplayName = carrier ? cNPCPartyManager::MONEY_CARRIER_NAME_ID : 0;
        cNPCActor* npc = Spawn(0);
        // Puts the activity at a known 0, so that a path which leaves it untouched can be told
        // from one which sets it.
        Status(npc).mSurvivor.mActivity = 0;
        if (c.mAddFirst) Party().AddMember(npc);
        if (c.mJoin != 0) Party().OnNPCJoinParty(npc, c.mJoin == 1);
        EXPECT_EQ(Party().GetMemberCount(), 1);
        EXPECT_EQ(Party().GetRecord(0)->mPrejoin, c.mPrejoin);
        EXPECT_EQ(Activity(npc), c.mActivity);
        EXPECT_EQ(World().mReactions.size(), c.mReactions);
        EXPECT_EQ(Status(npc).mSurvivor.mPartyState, 1);
        // The money timer starts at 0 when the carrier comes in, even as a prejoined member, and
        // reads -1 while the party has no carrier.
        EXPECT_EQ(Party().GetMoneyTimer(), carrier ? 0.0f : -1.0f);
        // A prejoined member does not lead the chain. In the last case the join clears the mark,
        // and the same NPC becomes the leader.
        EXPECT_EQ(Party().GetChainLeader(), c.mPrejoin ? nullptr : npc);
        if (c.mActivity == cNPCPartyManager::ACTIVITY_FOLLOW) {
            EXPECT_EQ(Status(npc).mSurvivor.mFollowTarget, Player(HOST, 0));
        }
    }
}

// The animation banks a joining member asks for.
class cBankRecorder : public cSurvivorWorld {
public:
    void LoadAnimBank(const char* path, int32_t, int32_t, int32_t) override { mBanks.emplace_back(path); }
    std::vector<std::string> mBanks;
};

TEST_F(NPCParty, AJoinRequestsTheBanksOfTheMembersOwnAnimations) {
    // Only an animation that has a name, is not preloaded and is of a type other than 1 or 7 leads
    // to a request. Of these five rows that leaves the first, whose bank is the name with .big
    // added.
    struct tAnimation {
        const char* mName;
        int32_t mType;
        bool mPreLoaded;
    };
    const tAnimation animations[] = {
        {"dance", 3, false},  // requested
        {"walk", 1, false},   // loaded with the level
        {"sit", 7, false},    // loaded with the level
        {"", 2, false},       // names none
        {"wave", 2, true},    // preloaded
    };
    for (const tAnimation& a : animations) {
        mBehaviours.push_back(std::make_unique<cAnimationBehaviour>());
        mBehaviours.back()->mAnimName.Set(a.mName);
        mBehaviours.back()->mAnimType = a.mType;
        mBehaviours.back()->mPreLoaded = a.mPreLoaded;
        mCharacters[0]->AddChild(mBehaviours.back().get());
    }
    // The children are added first, because this call sets up the behaviours the character has at
    // that moment.
    mCharacters[0]->SetUpBehaviours(nullptr);
    cBankRecorder banks;
    cSurvivorWorld::Install(&banks);
    cNPCActor* npc = Spawn(0);
    // Drops whatever the spawn itself asked for, so the final comparison sees only the requests
    // made by the party.
    banks.mBanks.clear();
    Party().AddMember(npc);
    EXPECT_TRUE(banks.mBanks.empty()) << "a prejoined member asks for nothing";
    // The member is taken out so that the next call is a full join rather than the end of a
    // prejoin. The second join then finds it already a member and must not request the bank again.
    Party().RemoveMember(npc, 0);
    Party().OnNPCJoinParty(npc, true);
    Party().OnNPCJoinParty(npc, true);
    // The recorder is a local variable, so it is uninstalled before it goes out of scope.
    cSurvivorWorld::Install(nullptr);
    EXPECT_EQ(banks.mBanks, std::vector<std::string>{"dance.big"}) << "once, for the one it does not always have";
}

TEST_F(NPCParty, TheEleventhJoinIsIgnoredAndTheEighthAwards) {
    for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS; ++i) Party().OnNPCJoinParty(Spawn(i), true);
    // The fixture has just enough characters to fill the party, so a player's actor serves as the
    // one too many. Both ways in, the join and the plain add, have to refuse it.
    cGameActor* eleventh = Player(HOST, 1);
    Party().OnNPCJoinParty(eleventh, true);
    EXPECT_EQ(Party().GetMemberCount(), cNPCPartyManager::NUM_MEMBERS);
    EXPECT_FALSE(Party().IsMember(eleventh));
    EXPECT_FALSE(Party().AddMember(eleventh));
    // The award belongs to the moment the count reaches eight: the ninth and tenth joins add no
    // further entry.
    EXPECT_EQ(World().mAchievements, std::vector<int32_t>{cNPCPartyManager::ACHIEVEMENT_PARTY_OF_EIGHT});
    // Down to seven and back to eight awards again (the achievement manager keeps it once). The eighth
    // comes back as itself: only the host has its character, so a second spawn would not find it.
    cGameActor* eighth = Party().GetMember(7);
    // Removal closes the gap, so going from the last index down keeps the lower ones valid. Taking
    // out 9, 8 and 7 leaves seven members, and the rejoin makes eight again for the second award.
    Party().RemoveMember(Party().GetMember(9), 0);
    Party().RemoveMember(Party().GetMember(8), 0);
    Party().RemoveMember(eighth, 0);
    Party().OnNPCJoinParty(eighth, true);
    EXPECT_EQ(World().mAchievements.size(), 2u);
}

TEST_F(NPCParty, RemovingTheMiddleMemberKeepsTheOthersInOrderAndResetsTheLastRecord) {
    cNPCActor* npcs[3] = {Spawn(0), Spawn(1), Spawn(2)};
    for (cNPCActor* npc : npcs) Party().OnNPCJoinParty(npc, true);
    // A non-zero group mode is needed here, otherwise the check that removal sets it back to 0
    // would pass without any reset.
    Status(npcs[1]).SetGroupMode(1);
    World().mPartyBuff = true;
    EXPECT_TRUE(Party().RemoveMember(npcs[1], 0));
    World().mPartyBuff = false;
    EXPECT_EQ(Status(npcs[1]).mGroupMode, 0);
    EXPECT_EQ(World().mNatureResets, std::vector<cGameActor*>{npcs[1]}) << "with the party buff on";
    EXPECT_EQ(Party().GetMemberCount(), 2);
    EXPECT_EQ(Party().GetMember(0), npcs[0]);
    EXPECT_EQ(Party().GetMember(1), npcs[2]);
    // The third member moved from record 2 to record 1. The freed record must be cleared, or it
    // would still carry that member's name and level.
    EXPECT_EQ(Party().GetRecord(2)->mName[0], '\0');
    EXPECT_EQ(Party().GetRecord(2)->mLevel, cNPCPartyManager::NO_LEVEL);
    EXPECT_FALSE(Party().RemoveMember(npcs[1], 0)) << "no longer a member";
    EXPECT_FALSE(Party().RemoveMemberByNameHash(HashName("nobody")));
    EXPECT_EQ(Party().GetChainLeader(), npcs[2]);
    // A member left behind is found by its stored name.
    ASSERT_TRUE(Party().LeaveBehind(0, 7));
    // Leaving a member behind takes away its actor but not its record: it still counts, and can
    // still be found and removed by name. Code that walks the members must therefore expect a null
    // actor within the count.
    EXPECT_EQ(Party().GetMember(0), nullptr);
    EXPECT_TRUE(Party().IsMemberByName("srv_0"));
    EXPECT_TRUE(Party().RemoveMemberByNameHash(HashName("srv_0")));
    EXPECT_EQ(Party().GetMember(0), npcs[2]);
    // A despawned member reads as none.
    mSession.As(HOST, [&] { mSession.Scene(HOST).GetActorManager()->DespawnNPC(npcs[2], 0); });
    EXPECT_EQ(Party().GetMember(0), nullptr);
}

// ---- The left-behind and doomed survivors ----

TEST_F(NPCParty, LeftBehindMembersAndDoomedSurvivorsDieWhenTheHostSaysSo) {
    // The doom the host sends comes back to this machine's party as the party event does.
    World().mOnDoom = [this](uint32_t hash) { Party().DoomSurvivor(hash); };
    struct tCase {
        const char* mName;
        int32_t mLevel;  // the left-behind member's level
        bool mHost;
        int32_t mDoomedAt;  // the second of the doom, 0 for none in five
    };
    const tCase cases[] = {
        {"on another level with 12 health: the third second", 7, true, 3},
        {"stored away by the story: never", cNPCPartyManager::STORED_LEVEL, true, 0},
        {"a client leaves the decision to the host", 7, false, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Party().Init();
        mSession.As(HOST, [&] { mSession.Scene(HOST).GetActorManager()->DespawnAllNPCs(false); });
        World().mRecordStates.clear();
        World().mDooms.clear();
        World().mHost = c.mHost;
        Party().OnNPCJoinParty(Spawn(0), true);
        ASSERT_TRUE(Party().LeaveBehind(0, c.mLevel));
        // LeaveBehind comes first so that this value replaces any health it stored. The cast is
        // needed because GetRecord gives read-only access.
        const_cast<tPartyMemberRecord*>(Party().GetRecord(0))->mHealth = 12.0f;
        int32_t doomedAt = 0;
        for (int32_t second = 1; second <= 5 && doomedAt == 0; ++second) {
            // The doom is sent from inside this call, and the callback hands it straight back to
            // DoomSurvivor. The member is thus removed while Update is still running, which its
            // walk over the records has to allow.
            Party().Update(1.0f);
            if (!World().mDooms.empty()) doomedAt = second;
        }
        EXPECT_EQ(doomedAt, c.mDoomedAt);
        EXPECT_EQ(Party().GetMemberCount(), c.mDoomedAt != 0 ? 0 : 1);
        // Looking up a hash that was never doomed creates it with 0, so the undoomed cases compare
        // equal to 0 without any set-up.
        EXPECT_EQ(World().mRecordStates[HashName("srv_0")], c.mDoomedAt != 0 ? 6 : 0);
    }
    World().mHost = true;
}

TEST_F(NPCParty, ADoomedSurvivorDiesAtItsDeadlineUnlessItShowsUp) {
    World().mOnDoom = [this](uint32_t hash) { Party().DoomSurvivor(hash); };
    struct tCase {
        int32_t mSeconds;
        bool mPresent;
        bool mDoomed;
    };
    // The deadline is inclusive: at 89999 nothing happens, at 90000 the doom goes out. A survivor
    // present in the scene at 90000 is spared, and its entry stays in the table, as the last check
    // of the loop shows.
    const tCase cases[] = {{89999, false, false}, {90000, false, true}, {90000, true, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mSeconds);
        Party().Init();
        World().mDooms.clear();
        World().mRecordStates.clear();
        mSession.As(HOST, [&] { mSession.Scene(HOST).GetActorManager()->DespawnNPC(Spawn(3), 0); });
        if (c.mPresent) Spawn(3);
        ASSERT_TRUE(Party().AddDoomedSurvivor("srv_3", 90000));
        World().mSeconds = c.mSeconds;
        Party().Update(1.0f);
        EXPECT_EQ(!World().mDooms.empty(), c.mDoomed);
        EXPECT_EQ(Party().GetDoomed(0).mName[0] == '\0', c.mDoomed) << "the doom frees the entry";
    }
    // A full table takes no more.
    Party().Init();
    // The same name goes into every entry, so duplicates are accepted. The refusal of srv_2 that
    // follows can only come from the table being full.
    for (int32_t i = 0; i < cNPCPartyManager::NUM_DOOMED; ++i) ASSERT_TRUE(Party().AddDoomedSurvivor("srv_1", i));
    EXPECT_FALSE(Party().AddDoomedSurvivor("srv_2", 0));
}

// ---- The commands ----

TEST_F(NPCParty, TheGoToSearchWalksTowardsThePlayerThenRingsThePoint) {
    struct tCase {
        const char* mName;
        COORD3 mPlayer;
        std::function<bool(const COORD3&)> mMesh;
        COORD3 mTarget;
    };
    // The ring point at an angle of 0.4 with radius 1 is about (0.389, 0.921), which just
    // satisfies the z > 0.9 mesh of its case.
    const float ringX = std::sin(0.4f), ringZ = std::cos(0.4f);
    // The step is a twentieth of the distance, at most one metre. From 40 metres that is 2, cut to
    // 1, so x runs 1, 2, 3 and 3 is the first past 2.5. From 10 metres it is 0.5, and 3 is the
    // first past 2.75. In the ring case the walk heads for negative z and finds nothing, so the
    // rings are tried. When they fail too, the last walked step is the answer, x = 19.
    const tCase cases[] = {
        {"on the mesh: the point", COORD3(40, 0, 0), nullptr, COORD3(0, 0.1f, 0)},
        {"steps of one metre at most", COORD3(40, 0, 0), [](const COORD3& p) { return p.x >= 2.5f; }, COORD3(3, 0.1f, 0)},
        {"steps of a twentieth", COORD3(10, 0, 0), [](const COORD3& p) { return p.x >= 2.75f; }, COORD3(3, 0.1f, 0)},
        {"the second ring's nearest", COORD3(0, 0, -40), [](const COORD3& p) { return p.z > 0.9f; },
         COORD3(ringX, 0.1f, ringZ)},
        {"nowhere: the last step", COORD3(40, 0, 0), [](const COORD3&) { return false; }, COORD3(19, 0.1f, 0)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        World().mOnMesh = c.mMesh;
        const COORD3 target = Party().FindGoToTarget(c.mPlayer, COORD3(0, 0, 0));
        EXPECT_NEAR(target.x, c.mTarget.x, 1e-4f);
        EXPECT_NEAR(target.y, c.mTarget.y, 1e-4f);
        EXPECT_NEAR(target.z, c.mTarget.z, 1e-4f);
    }
}

TEST_F(NPCParty, BusyMembersKeepWhatTheyDoOnTheFollowCommand) {
    struct tCase {
        const char* mName;
        std::function<void(cNPCActor*)> mSet;
        bool mBusy;
    };
    // The busy animation state counts only on controller index 2; the same state on index 1 does
    // not hold the member back. Mourning lasts while its start plus its length lies beyond the
    // scene time: 95 + 10 = 105 is past 100 and busy, 90 + 10 = 100 is not and the member is free.
    const tCase cases[] = {
        {"free", [](cNPCActor*) {}, false},
        {"the busy state on the third controller",
         [](cNPCActor* npc) { npc->GetAnimController(2)->mCurrentState = cNPCPartyManager::BUSY_ANIM_STATE; }, true},
        {"that state on another controller",
         [](cNPCActor* npc) { npc->GetAnimController(1)->mCurrentState = cNPCPartyManager::BUSY_ANIM_STATE; }, false},
        {"mourning within its time",
         [](cNPCActor* npc) {
             auto& survivor = npc->GetNPCStatusInfo()->mSurvivor;
             survivor.SetActivity(cNPCPartyManager::ACTIVITY_MOURNING, 95.0f);
             survivor.mMournTime = 10.0f;
         },
         true},
        {"mourning past its time",
         [](cNPCActor* npc) {
             auto& survivor = npc->GetNPCStatusInfo()->mSurvivor;
             survivor.SetActivity(cNPCPartyManager::ACTIVITY_MOURNING, 90.0f);
             survivor.mMournTime = 10.0f;
         },
         false},
    };
    World().mSceneSeconds = 100.0f;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Party().Init();
        cNPCActor* npc = Spawn(0);
        ASSERT_NE(npc->GetAnimController(2), nullptr);
        Party().OnNPCJoinParty(npc, true);
        // The join has already set the follow activity. Without putting it back to 0, a member
        // that ignored the command would look the same as one that obeyed it.
        Status(npc).mSurvivor.SetActivity(0);
        c.mSet(npc);
        // Read after the case's own set-up, because the mourning cases change the activity and a
        // busy member must keep exactly that one.
        const int32_t before = Activity(npc);
        Party().OnPartyFollow(Player(HOST, 0));
        EXPECT_EQ(Activity(npc), c.mBusy ? before : cNPCPartyManager::ACTIVITY_FOLLOW);
        mSession.As(HOST, [&] { mSession.Scene(HOST).GetActorManager()->DespawnNPC(npc, 0); });
    }
}

TEST_F(NPCParty, TheCommandsSendTheMembersAndTheShopperRefuses) {
    cNPCActor* npcs[3] = {Spawn(0), Spawn(1), Spawn(2)};
    mCharacters[1]->mShoppingSpreeBehavior = true;
    for (cNPCActor* npc : npcs) Party().OnNPCJoinParty(npc, true);
    cNPCActor* prejoined = Spawn(3);
    Party().AddMember(prejoined);
    // Fixes a known activity, so the go-to command can be shown to pass the prejoined member by.
    Status(prejoined).mSurvivor.mActivity = 0;
    cGameActor* player = Player(HOST, 0);

    Party().OnPartyGoTo(player, COORD3(4, 0, 4));
    EXPECT_TRUE(Party().IsDestinationSet());
    EXPECT_EQ(Activity(npcs[0]), cNPCPartyManager::ACTIVITY_GOTO_POINT);
    // Going to a point also drops the follow target, so the member no longer has two places to
    // head for. Its own spot becomes the destination, x = 4 here, as every point is on the mesh in
    // this test.
    EXPECT_EQ(Status(npcs[0]).mSurvivor.mFollowTarget, nullptr);
    EXPECT_FLOAT_EQ(Status(npcs[0]).mOwnSpot.x, 4.0f);
    EXPECT_EQ(Activity(npcs[1]), cNPCPartyManager::ACTIVITY_FOLLOW) << "the shopper keeps its activity";
    EXPECT_FLOAT_EQ(Status(npcs[1]).mSurvivor.mReaction.mDuration, cNPCPartyManager::REFUSAL_SECONDS);
    EXPECT_EQ(Activity(prejoined), 0) << "a prejoined member is not commanded";

    Party().OnPartyFollow(player);
    EXPECT_FALSE(Party().IsDestinationSet());
    // The shopper is included: it refuses the go-to command only, and follows the player like the
    // others.
    for (cNPCActor* npc : npcs) EXPECT_EQ(Status(npc).mSurvivor.mFollowTarget, player);

    // With the chain-follow switch on, the members follow the chain leader, which follows the player.
    cNPCPartyManager::sChainFollow = true;
    Party().OnPartyFollow(player);
    EXPECT_EQ(Party().GetChainLeader(), npcs[2]);
    EXPECT_EQ(Status(npcs[0]).mSurvivor.mFollowTarget, npcs[2]);
    EXPECT_EQ(Status(npcs[1]).mSurvivor.mFollowTarget, npcs[2]);
    EXPECT_EQ(Status(npcs[2]).mSurvivor.mFollowTarget, player);
    // With the chain on, only the leader is sent to the point. The others keep following the
    // leader and so get there behind it.
    Party().OnPartyGoTo(player, COORD3(4, 0, 4));
    EXPECT_EQ(Activity(npcs[2]), cNPCPartyManager::ACTIVITY_GOTO_POINT);
    EXPECT_EQ(Activity(npcs[0]), cNPCPartyManager::ACTIVITY_FOLLOW);

    // The player takes a vehicle: the vehicle takes its hit and the three commanded members react, the
    // prejoined one does not; without a vehicle there is no hit. A killed member is mourned by the others.
    World().mReactions.clear();
    Party().OnPlayerVehicleChange(player);
    EXPECT_TRUE(World().mHits.empty());
    tDynamicPropTransform transform;
    cDynamicProp car(nullptr, &transform, 1);
    cVehicle vehicle(&car);
    player->GetStatusInfo().mVehicle = &vehicle;
    World().mReactions.clear();
    Party().OnPlayerVehicleChange(player);
    // Cleared before the first ASSERT, which would leave the function on failure. The vehicle is a
    // local variable, and the player's actor would be left pointing at it.
    player->GetStatusInfo().mVehicle = nullptr;
    ASSERT_EQ(World().mHits.size(), 1u);
    EXPECT_EQ(World().mHits[0].mAttackType, cNPCPartyManager::VEHICLE_HIT_KIND);
    EXPECT_EQ(World().mHits[0].mSource, &car);
    EXPECT_EQ(World().mHits[0].mAttacker, player);
    EXPECT_FLOAT_EQ(World().mHits[0].mDamage, 15.0f);
    ASSERT_EQ(World().mReactions.size(), 3u);
    EXPECT_EQ(World().mReactions[0].first, cNPCPartyManager::REACTION_VEHICLE);
    World().mReactions.clear();
    // The killed member leaves the party, and only the two other joined members react. The
    // prejoined one stays silent here as well.
    Party().OnMemberKilled(npcs[0]);
    EXPECT_FALSE(Party().IsMember(npcs[0]));
    ASSERT_EQ(World().mReactions.size(), 2u);
    EXPECT_EQ(World().mReactions[0].first, cNPCPartyManager::REACTION_MEMBER_KILLED);
}

// Pushing services under which every actor pushes.
class cEveryonePushes : public cPushableServices {
public:
    // Answers true for everyone, so in the test below the outcome depends only on whether an actor
    // is linked to the prop.
    bool IsPushing(const cGameActor&) override { return true; }
};

TEST_F(NPCParty, APushedPropThatGoesAwayIsLetGoFirst) {
    tDynamicPropTransform transform;
    cDynamicProp cart(nullptr, &transform, 1);
    cDynamicProp plain(nullptr, &transform, 2);
    cPushable pushable(&cart);
    cart.SetExtension(&pushable);
    cEveryonePushes pushing;
    SetPushableServices(&pushing);
    Party().OnNotify47(&cart);
    EXPECT_TRUE(World().mLetGo.empty()) << "nobody pushes it";
    // From here on the cart has a pusher. The notification before it found an empty link and let
    // nobody go.
    pushable.mParentLink.mParent.SetActor(Player(HOST, 0));
    // A prop without the pushable extension is passed over, so the single expected entry can only
    // come from the cart.
    Party().OnNotify47(&plain);
    Party().OnNotify47(&cart);
    // The link, the extension and the installed services all refer to local objects, so each is
    // undone before the function ends.
    pushable.mParentLink.mParent.Clear();
    cart.SetExtension(nullptr);
    SetPushableServices(nullptr);
    using tLetGo = std::pair<cGameActor*, cDynamicProp*>;
    EXPECT_EQ(World().mLetGo, (std::vector<tLetGo>{{Player(HOST, 0), &cart}}));
}

TEST_F(NPCParty, TheDebugOutputListsTheMembersAndMarksTheDestination) {
    cNPCActor* npcs[2] = {Spawn(0), Spawn(1)};
    Party().OnNPCJoinParty(npcs[0], true);
    Party().AddMember(npcs[1]);
    // Makes the second line of the listing exact, as 1 : 0 : srv_1, whatever activity the spawn
    // left.
    Status(npcs[1]).mSurvivor.mActivity = 0;
    cDebugRender* render = CreateDebugRender();
    tDebugTextCursor cursor;
    auto texts = [&] {
        std::vector<std::string> out;
        const tDebugPrimitiveBlock& block = render->GetBlock(0);
        for (int32_t n = 0; n < block.mTextCount; ++n) out.push_back(block.mTexts[n].mText);
        return out;
    };
    // With the switch off neither call may draw, even though a member is present and a destination
    // is set.
    Party().DebugText(0, &cursor, 0.01f);
    Party().OnPartyGoTo(Player(HOST, 0), COORD3(4, 0, 4));
    Party().Render(0);
    EXPECT_TRUE(texts().empty()) << "switched off";
    EXPECT_EQ(render->GetBlock(0).mLineCount, 0);
    cNPCPartyManager::sDebug = true;
    Party().DebugText(0, &cursor, 0.01f);
    Party().Render(0);
    // The block keeps its lines from one Render to the next. An unchanged count after the follow
    // command therefore means the later Render added no marker.
    const int32_t marker = render->GetBlock(0).mLineCount;
    Party().OnPartyFollow(Player(HOST, 0));
    Party().Render(0);
    // The switch is static, so it is turned off before the checks and cannot affect later tests.
    cNPCPartyManager::sDebug = false;
    EXPECT_EQ(texts(), (std::vector<std::string>{"NPC Party:", "0 : 2 : srv_0", "1 : 0 : srv_1"}));
    EXPECT_GT(marker, 0) << "the destination's marker";
    EXPECT_EQ(render->GetBlock(0).mLineCount, marker) << "no marker once the party follows";
    DestroyDebugRender();
}

TEST_F(NPCParty, TheFocusMovesAlongTheMembersWithAnActor) {
    cNPCActor* npcs[3] = {Spawn(0), Spawn(1), Spawn(2)};
    for (cNPCActor* npc : npcs) Party().OnNPCJoinParty(npc, true);
    // The member stays in the party without an actor, so the focus has to step over index 1 and go
    // from the first member to the third.
    Party().LeaveBehind(1, 7);
    cGameActor* const expected[] = {npcs[0], npcs[2], npcs[0], npcs[2]};
    // Each round spends two one-second updates and reads the focus after the first. The sequence
    // first, third, first, third also shows that it wraps round at the end.
    for (cGameActor* focus : expected) {
        Party().Update(1.0f);
        EXPECT_EQ(Party().GetFocusActor(), focus);
        Party().Update(1.0f);
    }
}

// ---- The party event ----

TEST_F(NPCParty, ThePartyEventByAction) {
    cNPCActor* npc = Spawn(0, CLIENT);
    struct tCase {
        const char* mName;
        std::function<void(cNPCPartyBroadcastEvent&)> mFill;
        std::function<void()> mCheck;
    };
    // The rows form one sequence on the same party, which is not emptied between them. The add in
    // the first row supplies the member that the next three rely on, the leave takes it out, and
    // the last row shows that an unknown action adds nobody. Moving a row changes what the others
    // expect.
    const tCase cases[] = {
        {"2 adds a prejoined member", [&](cNPCPartyBroadcastEvent& e) { e.mAction = 2, e.mActors[0] = npc; },
         [&] { EXPECT_EQ(Party(CLIENT).GetRecord(0)->mPrejoin, 1); }},
        {"4 marks the remote left-behind", [&](cNPCPartyBroadcastEvent& e) { e.mAction = 4, e.mBitlist = 1; },
         [&] { EXPECT_TRUE(Party(CLIENT).GetMemberFlag(0)); }},
        {"7 sets the group mode", [&](cNPCPartyBroadcastEvent& e) { e.SetPartyBuff(true); },
         [&] { EXPECT_EQ(Status(npc).mGroupMode, 1); }},
        {"6 from a client is dropped", [&](cNPCPartyBroadcastEvent& e) { e.SetActorName(HashName("srv_0")); },
         [&] { EXPECT_EQ(Party(CLIENT).GetMemberCount(), 1); }},
        {"5 leaves the party", [&](cNPCPartyBroadcastEvent& e) { e.SetNameText(npc, "srv_0"); },
         [&] { EXPECT_EQ(Party(CLIENT).GetMemberCount(), 0); }},
        {"an action past 7 is dropped", [&](cNPCPartyBroadcastEvent& e) { e.mAction = 9, e.mActors[0] = npc; },
         [&] { EXPECT_EQ(Party(CLIENT).GetMemberCount(), 0); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cNPCPartyBroadcastEvent event;
        c.mFill(event);
        // Keeps the event on the client, so these rows test the client's own handling without the
        // host's party taking part.
        event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        mSession.Send(CLIENT, event);
        // The check is only meaningful after this, when the queued event has been delivered.
        mSession.Pump();
        c.mCheck();
    }
}

// Both machines' parties stay equal: the host's add goes to both, its go-to command sends both
// members, and the host's doom of a member left behind removes it on both.
TEST_F(NPCParty, BothMachinesKeepOneParty) {
    cNPCActor* npcs[2][2];
    for (int32_t machine : {HOST, CLIENT}) {
        npcs[machine][0] = Spawn(0, machine);
        npcs[machine][1] = Spawn(1, machine);
        World(machine).mOnDoom = nullptr;
    }
    for (int32_t i = 0; i < 2; ++i) {
        // Action 1 is the full join, unlike action 2, which adds a prejoined member. That matters
        // below, because prejoined members would not obey the go-to command.
        cNPCPartyBroadcastEvent add;
        add.mAction = 1;
        add.mActors[0] = npcs[HOST][i];
        add.mActors[1] = Player(HOST, 0);
        SendAndPump(HOST, add);
    }
    cSetNPCLogicBroadcastEvent goTo;
    goTo.SetGoTo(Player(HOST, 0), COORD3(2, 0, 2));
    SendAndPump(HOST, goTo);
    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        ASSERT_EQ(Party(machine).GetMemberCount(), 2);
        for (int32_t i = 0; i < 2; ++i) {
            // The event names the host's actors, yet the client's party must hold its own copies.
            // They correspond because the same survivor was spawned in the same slot on both
            // machines.
            EXPECT_EQ(Party(machine).GetMember(i), npcs[machine][i]);
            EXPECT_EQ(Activity(npcs[machine][i]), cNPCPartyManager::ACTIVITY_GOTO_POINT);
        }
    }
    // The host decides the doom and sends it to both.
    World(HOST).mOnDoom = [this](uint32_t hash) {
        cNPCPartyBroadcastEvent doom;
        // The hash travels in a signed field. The cast keeps the bit pattern, which is all that
        // comparing it as a hash needs.
        doom.SetActorName(static_cast<int32_t>(hash));
        SendAndPump(HOST, doom);
    };
    for (int32_t machine : {HOST, CLIENT}) {
        Party(machine).LeaveBehind(1, 7);
        // Low enough for a single one-second update to use it up. LeaveBehind is called on each
        // machine by hand, since it sends nothing here.
        const_cast<tPartyMemberRecord*>(Party(machine).GetRecord(1))->mHealth = 1.0f;
    }
    mSession.As(HOST, [&] { Party(HOST).Update(1.0f); });
    mSession.As(CLIENT, [&] { Party(CLIENT).Update(1.0f); });
    EXPECT_EQ(World(CLIENT).mDooms.size(), 0u) << "a client never decides";
    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        EXPECT_EQ(Party(machine).GetMemberCount(), 1);
        // Each machine marks the survivor in its own records on receiving the doom, so both must
        // show 6, not just the host that decided it.
        EXPECT_EQ(World(machine).mRecordStates[HashName("srv_1")], 6);
    }
}

// ---- The story's store and restore ----

TEST_F(NPCParty, TheStoredPartyComesBackIdle) {
    cNPCActor* npc = Spawn(0, HOST, COORD3(3, 0, 3));
    Party().OnNPCJoinParty(npc, true);
    Status(npc).SetHealth(40.0f);
    // Makes the player the carrier of this NPC, so the store has to ask the player to release it
    // before the NPC is destroyed.
    Status(npc).mCarrier = tActorHandle::Of(Player(HOST, 0));
    cNPCActor* special = Spawn(1);
    // This NPC never joins the party; the special state alone puts it among the destroyed. The
    // plain one spawned next has neither and must be left alone.
    Status(special).mAIPart.mSpecialState = 1;
    Spawn(2);
    Party().StoreParty();
    EXPECT_EQ(World().mReleasedBy, std::vector<cGameActor*>{Player(HOST, 0)}) << "the carrier lets it go first";
    EXPECT_EQ(World().mDestroyed, (std::vector<cGameActor*>{npc, special})) << "an NPC in a special state goes too";
    // The scripted world has not actually removed the actor, so this shows that the party itself
    // dropped its link to the NPC.
    EXPECT_EQ(Party().GetMember(0), nullptr);
    EXPECT_EQ(Party().GetRecord(0)->mLevel, cNPCPartyManager::STORED_LEVEL);
    EXPECT_STREQ(Party().GetRecord(0)->mFollowItemName, "follow_item");
    // Takes the stored NPC out of the scene, so the restore has to spawn a new one through the
    // scripted world instead of finding the old one.
    mSession.As(HOST, [&] { mSession.Scene(HOST).GetActorManager()->DespawnNPC(npc, 0); });
    Party().RestoreParty();
    cGameActor* back = Party().GetMember(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Activity(back), cNPCPartyManager::ACTIVITY_IDLE);
    EXPECT_FLOAT_EQ(back->GetPosition().x, 3.0f);
    EXPECT_EQ(Party().GetRecord(0)->mLevel, cNPCPartyManager::NO_LEVEL);
}

// ---- The save record and the co-op record ----

TEST_F(NPCParty, TheRestoreAfterALevelChangePlacesTheMembers) {
    // Five members against four points and one: members 0 to 3 take the first locator's points in
    // order, and member 4 goes on to the second locator's only point.
    const std::vector<COORD3> first = {COORD3(1, 0, 0), COORD3(2, 0, 0), COORD3(3, 0, 0), COORD3(4, 0, 0)};
    const std::vector<COORD3> second = {COORD3(9, 0, 0)};
    cGameActor* player = Player(HOST, 0);
    // Without locators the members go a quarter of a metre behind the player. At z = 10 with
    // heading 0 that is z = 9.75, the same spot for all five.
    player->SetPosition(COORD3(0, 0, 10));
    player->SetHeading(0.0f);
    struct tCase {
        const char* mName;
        bool mLocators;
    };
    for (const tCase& c : {tCase{"at the start locators", true}, tCase{"behind the local player", false}}) {
        SCOPED_TRACE(c.mName);
        Party().Init();
        mSession.As(HOST, [&] { mSession.Scene(HOST).GetActorManager()->DespawnAllNPCs(false); });
        World().mLocators.clear();
        if (c.mLocators) World().mLocators = {{"SVR_Start_1", first}, {"SVR_Start_2", second}};
        // Everyone starts far from all the expected places, so a restore that kept the saved
        // position would fail the checks.
        Party().AddMember(Spawn(0, HOST, COORD3(50, 0, 50)));
        for (int32_t i = 1; i < 5; ++i) Party().OnNPCJoinParty(Spawn(i, HOST, COORD3(50, 0, 50)), true);
        // Neither of these activities survives a level change as it was: 15 comes back as idle,
        // and the go-to becomes following the player, since its point belonged to the old level.
        Status(Party().GetMember(0)).mSurvivor.SetActivity(15);
        Status(Party().GetMember(1)).mSurvivor.SetActivity(cNPCPartyManager::ACTIVITY_GOTO_POINT);
        // The record has to be taken while the NPCs still exist, because despawning them removes
        // the members one by one.
        const std::vector<uint8_t> bytes = Save(Party(), false);
        // The level change takes the NPCs away (each leaves the party as it goes) and empties the party.
        mSession.As(HOST, [&] { mSession.Scene(HOST).GetActorManager()->DespawnAllNPCs(false); });
        EXPECT_EQ(Party().GetMemberCount(), 0);
        Party().OnResetForReload();
        // The level-change flag is what asks for placement here. The NPCs are gone, so the members
        // are spawned again by name through the scripted world.
        ASSERT_TRUE(Load(Party(), bytes, false,
                         cNPCPartyManager::SERIALISE_APPLY | cNPCPartyManager::SERIALISE_LEVEL_CHANGE));
        ASSERT_EQ(Party().GetMemberCount(), 5);
        for (int32_t i = 0; i < 5; ++i) {
            cGameActor* member = Party().GetMember(i);
            ASSERT_NE(member, nullptr);
            const COORD3 expected = !c.mLocators ? COORD3(0, 0, 9.75f) : i < 4 ? first[i] : second[0];
            EXPECT_NEAR(member->GetPosition().x, expected.x, 1e-4f) << i;
            EXPECT_NEAR(member->GetPosition().z, expected.z, 1e-4f) << i;
        }
        EXPECT_EQ(Activity(Party().GetMember(0)), cNPCPartyManager::ACTIVITY_IDLE) << "in conversation comes back idle";
        EXPECT_EQ(Party().GetRecord(0)->mPrejoin, 1);
        EXPECT_EQ(Activity(Party().GetMember(1)), cNPCPartyManager::ACTIVITY_FOLLOW);
        EXPECT_EQ(Status(Party().GetMember(1)).mSurvivor.mFollowTarget, player);
    }
}

// A restored member's survivor behaviours hear it: the friend behaviour takes the member again and
// both survivors' reunion marks start over.
TEST_F(NPCParty, ARestoredMemberHandsItsFriendBehaviourItsNPCAgain) {
    mFriends.push_back(std::make_unique<cFriendBehaviour>());
    cFriendBehaviour& friendly = *mFriends.back();
    friendly.mFriendNameHash = HashName("srv_1");
    mCharacters[0]->AddChild(&friendly);
    // Comes after AddChild and before the spawn, so the friend behaviour is already in place when
    // the NPC starts.
    mCharacters[0]->SetUpBehaviours(nullptr);
    cNPCActor* npc = Spawn(0);
    Party().OnNPCJoinParty(npc, true);
    const std::vector<uint8_t> bytes = Save(Party(), false);
    // The next lines give the wrong value to each field the restore must write, so none of the
    // checks can pass on a value left from before.
    friendly.mNPC = nullptr;
    friendly.mFriendState = tSurvivorStatus::FRIEND_REUNION;
    friendly.mReunionLinePlayable = true;
    SurvivorStatusOf(npc).mReunionStarted = true;
    SurvivorStatusOf(npc).mReunionDone = true;
    // The NPC is still in the scene, so the load takes up the same actor again instead of spawning
    // one. The behaviour is handed its NPC even so.
    ASSERT_TRUE(Load(Party(), bytes, false, cNPCPartyManager::SERIALISE_APPLY));
    ASSERT_EQ(Party().GetMember(0), npc);
    EXPECT_EQ(friendly.mNPC, npc);
    // A reunion that was under way does not resume: the restore ends it as done and withdraws its
    // line, while both marks in the status return to false.
    EXPECT_EQ(friendly.mFriendState, tSurvivorStatus::FRIEND_DONE);
    EXPECT_FALSE(friendly.mReunionLinePlayable);
    EXPECT_FALSE(SurvivorStatusOf(npc).mReunionStarted);
    EXPECT_FALSE(SurvivorStatusOf(npc).mReunionDone);
}

TEST_F(NPCParty, TheRecordsRoundTripAndAMalformedOneAppliesNothing) {
    for (int32_t i = 0; i < 3; ++i) Party().OnNPCJoinParty(Spawn(i), true);
    // Together with the doomed entry this gives the record one of each kind: members with actors,
    // a member with only a name and a level, and a pending deadline.
    Party().LeaveBehind(2, 7);
    Party().AddDoomedSurvivor("srv_9", 1234);
    // The second member rides in the player's vehicle: the save record seats it again.
    tDynamicPropTransform transform;
    cDynamicProp car(nullptr, &transform, 1);
    cVehicle vehicle(&car);
    // The seat count comes first, because the player takes seat 0 and the rider seat 1, and both
    // have to exist.
    vehicle.SetNumSeats(2);
    cGameActor* rider = Party().GetMember(1);
    ASSERT_TRUE(vehicle.SetPassengerSeat(Player(HOST, 0), 0) && vehicle.SetPassengerSeat(rider, 1));
    rider->GetStatusInfo().mVehicle = &vehicle;
    const int32_t driver = World().GetActorIndex(Player(HOST, 0));
    for (bool coop : {false, true}) {
        SCOPED_TRACE(coop ? "co-op" : "save");
        const std::vector<uint8_t> bytes = Save(Party(), coop);
        // A second party that shares the scripted world. It finds the NPCs already in the scene,
        // so its members are the same actors as the first party's.
        cNPCPartyManager copy(nullptr);
        copy.SetWorld(&World());
        copy.Init();
        ASSERT_TRUE(Load(copy, bytes, coop, cNPCPartyManager::SERIALISE_APPLY));
        EXPECT_EQ(copy.GetMemberCount(), 3);
        EXPECT_EQ(copy.GetMember(0), Party().GetMember(0));
        EXPECT_STREQ(copy.GetRecord(2)->mName, "srv_2");
        EXPECT_EQ(copy.GetRecord(2)->mLevel, 7);
        EXPECT_STREQ(copy.GetDoomed(0).mName, "srv_9");
        EXPECT_EQ(copy.GetDoomed(0).mDeadline, 1234);
        using tSeated = std::vector<std::pair<cGameActor*, int32_t>>;
        // Only the save form seats the rider again, as driver index x 100 + 1. The list is cleared
        // after the check, so the co-op pass starts from an empty one.
        const tSeated seated = coop ? tSeated{} : tSeated{{rider, driver * 100 + 1}};
        EXPECT_EQ(World().mSeated, seated) << "the co-op record names no seats";
        World().mSeated.clear();
        // Writing the loaded copy must give the same bytes, which also covers the fields the
        // checks above do not name.
        EXPECT_EQ(Save(copy, coop), bytes);

        // Each fault spoils a whole record: nothing of it is taken.
        const size_t slot = coop ? 4 : 4 + 1;  // the first slot's first field after the count
        // An empty mBytes means the record is cut off at mAt; otherwise the bytes overwrite the
        // record from mAt on. In the third row the 36 letters fill the name field and leave no
        // terminator, with the co-op offset adding up the fields that stand before the name.
        struct tFault {
            const char* mName;
            size_t mAt;
            std::vector<uint8_t> mBytes;
        };
        const tFault faults[] = {
            {"eleven members", 0, {11, 0, 0, 0}},
            {"a negative count", 0, {0xff, 0xff, 0xff, 0xff}},
            {"a name without its end", coop ? slot + 4 + 1 + 1 + 12 + 12 + 4 + 4 : slot,
             std::vector<uint8_t>(36, 'x')},
            {"cut short", bytes.size() - 1, {}},
        };
        for (const tFault& f : faults) {
            SCOPED_TRACE(f.mName);
            std::vector<uint8_t> bad = bytes;
            if (f.mBytes.empty()) bad.resize(f.mAt);
            for (size_t k = 0; k < f.mBytes.size(); ++k) bad[f.mAt + k] = f.mBytes[k];
            cNPCPartyManager target(nullptr);
            target.SetWorld(&World());
            target.Init();
            // An entry already in the table shows that a refused load changes nothing: the whole
            // record has to be checked before any of it is taken over.
            target.AddDoomedSurvivor("kept", 1);
            EXPECT_FALSE(Load(target, bad, coop, cNPCPartyManager::SERIALISE_APPLY));
            EXPECT_EQ(target.GetMemberCount(), 0);
            EXPECT_STREQ(target.GetDoomed(0).mName, "kept");
        }
        // Any one byte spoilt: the record is refused whole, or what it gives is in range.
        for (size_t at = 0; at < bytes.size(); ++at) {
            std::vector<uint8_t> bad = bytes;
            // Flips four bits of one byte. In the count's first byte, for example, 0x03 becomes
            // 0xa6, which is 166 members, and the record is refused.
            bad[at] ^= 0xa5;
            cNPCPartyManager target(nullptr);
            // No world is set on this target, so an accepted record must also load without one.
            target.Init();
            if (!Load(target, bad, coop, cNPCPartyManager::SERIALISE_APPLY)) {
                EXPECT_EQ(target.GetMemberCount(), 0) << at;
                continue;
            }
            for (int32_t i = 0; i < target.GetMemberCount(); ++i) {
                const tPartyMemberRecord& r = *target.GetRecord(i);
                // These are the values later code relies on: level and activity must lie within
                // their tables, health must be finite, and the name must end inside its field. An
                // altered byte may change a value, but never take it outside these limits.
                EXPECT_TRUE(r.mLevel >= 0 && r.mLevel < cNPCPartyManager::NUM_LEVELS && r.mActivity >= 0 &&
                            r.mActivity < cNPCPartyManager::NUM_ACTIVITIES && std::isfinite(r.mHealth) &&
                            std::memchr(r.mName, 0, sizeof(r.mName)) != nullptr)
                    << at;
            }
        }
    }
    // The car and the vehicle are locals, while the rider lives on until the fixture is torn down,
    // so its pointer is cleared here.
    rider->GetStatusInfo().mVehicle = nullptr;
}

}  // namespace
