// The event catalogue: every type's bytes read back into the same bytes, the tricky layouts as
// golden bytes, the bounds every reader keeps against a peer's counts and indices, and the sending
// rules and setters that decide what an event carries.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

// Every object an event can name, resolvable both ways: players 0 to 3, NPCs 0 to 9, zombies 0 to
// 99, props by instance id (100 + n), trigger volumes in slots 0 to 74 or "hall" without a slot,
// missions and mission objects by hash, and the item definitions "Pipe" and "Saw".
class cCatalogueReferences : public cEventReferences {
public:
    cGameActor* GetPlayer(int32_t index) override { return index < 4 ? Actor(index) : nullptr; }
    cGameActor* GetNPC(int32_t slot) override { return slot < 10 ? Actor(4 + slot) : nullptr; }
    // Undoes GetPlayer and GetNPC from the address alone. Actor(6) gives n = 6, so isNPC becomes
    // true and the slot is 2; a null actor gives -1 with isNPC false.
    int32_t GetActorSlot(const cGameActor* actor, bool& isNPC) override {
        const int32_t n = Index(actor, ACTORS);
        isNPC = n >= 4;
        return n < 0 ? -1 : (isNPC ? n - 4 : n);
    }
    cZombieInfo* GetZombieInfo(int32_t index) override {
        return index < 100 ? reinterpret_cast<cZombieInfo*>(&mObjects[ZOMBIES + index]) : nullptr;
    }
    // No zombie is 0xFFFF here, not the -1 that the other lookups use. The upper check is needed
    // because Index has no end for its group: the first prop, byte 120, would otherwise pass as
    // zombie 120 - 20 = 100.
    int32_t GetZombieIndex(const cZombieInfo* zombie) override {
        const int32_t n = Index(zombie, ZOMBIES);
        return n < 0 || n >= 100 ? 0xFFFF : n;
    }
    // Instance ids start at 100 while the props' bytes start at 120, so id 101 is byte 121. An id
    // outside 100 to 199 resolves to null, so fillers must stay in that range for a prop to
    // survive the trip.
    cDynamicProp* GetPropByInstanceId(int32_t id) override {
        return id >= 100 && id < 200 ? reinterpret_cast<cDynamicProp*>(&mObjects[PROPS + id - 100]) : nullptr;
    }
    int32_t GetPropInstanceId(const cDynamicProp* prop) override {
        const int32_t n = Index(prop, PROPS);
        return n < 0 || n >= 100 ? -1 : 100 + n;
    }
    cTriggerVolumeProp* GetTriggerVolume(int32_t slot) override { return Volume(slot); }
    // Volume 75 lies just behind the slots 0 to 74. GetTriggerVolumeSlot answers -1 for it, which
    // leaves the name as the way back to it and lets a variant reach the layout for volumes
    // without a slot.
    cTriggerVolumeProp* FindTriggerVolumeByName(const char* name) override {
        return std::strcmp(name, "hall") == 0 ? Volume(75) : nullptr;
    }
    int32_t GetTriggerVolumeSlot(const cTriggerVolumeProp* volume) override {
        const int32_t n = Index(volume, VOLUMES);
        return n >= 0 && n < 75 ? n : -1;
    }
    // The argument is ignored, so this answer fits volume 75 alone; volumes 0 to 74 are told apart
    // by their slot.
    const char* GetTriggerVolumeName(const cTriggerVolumeProp*) override { return "hall"; }
    cMission* FindMissionByHash(uint32_t hash) override {
        return hash == MISSION_HASH ? reinterpret_cast<cMission*>(&mObjects[MISSIONS]) : nullptr;
    }
    uint32_t GetMissionHash(const cMission*) override { return MISSION_HASH; }
    // Hashes 500 to 507 are objects 0 to 7. A filler that uses Object(8) or above would write a
    // hash that resolves to null when read back.
    cMissionAction* FindMissionObjectByHash(uint32_t hash) override {
        return hash >= OBJECT_HASH && hash < OBJECT_HASH + 8 ? Object(static_cast<int32_t>(hash - OBJECT_HASH))
                                                             : nullptr;
    }
    // The mission is ignored: a node is found by its hash alone, as in FindMissionObjectByHash.
    cMissionAction* FindMissionNode(cMission*, uint32_t hash) override { return FindMissionObjectByHash(hash); }
    // For a null object Index gives -1, and 500 plus that as an unsigned number wraps to 499. That
    // is just below the valid range, so it resolves to null again.
    uint32_t GetMissionObjectHash(const cMissionAction* object) override {
        return OBJECT_HASH + static_cast<uint32_t>(Index(object, OBJECTS));
    }
    const char* GetMissionObjectName(const cMissionAction*) override { return "objective"; }
    cBaseItem* FindItemDefinition(const char* name) override {
        if (std::strcmp(name, "Pipe") == 0) return Item(0);
        return std::strcmp(name, "Saw") == 0 ? Item(1) : nullptr;
    }
    const char* GetItemDefinitionName(const cBaseItem* item) override { return item == Item(0) ? "Pipe" : "Saw"; }
    float GetItemVisibleDistance(const cBaseItem* item) override { return item == Item(0) ? 40.0f : 60.0f; }

    static constexpr uint32_t MISSION_HASH = 77;
    static constexpr uint32_t OBJECT_HASH = 500;
    // The pointers handed out here and below are only addresses within mObjects. No actor, prop or
    // mission lives there, so they may be compared and turned back into an index, but nothing may
    // be read through them.
    cGameActor* Actor(int32_t n) { return reinterpret_cast<cGameActor*>(&mObjects[ACTORS + n]); }
    cZombieInfo* Zombie(int32_t n) { return GetZombieInfo(n); }
    cDynamicProp* Prop(int32_t id) { return GetPropByInstanceId(id); }
    cTriggerVolumeProp* Volume(int32_t n) { return reinterpret_cast<cTriggerVolumeProp*>(&mObjects[VOLUMES + n]); }
    cMission* Mission() { return FindMissionByHash(MISSION_HASH); }
    cMissionAction* Object(int32_t n) { return reinterpret_cast<cMissionAction*>(&mObjects[OBJECTS + n]); }
    cBaseItem* Item(int32_t n) { return reinterpret_cast<cBaseItem*>(&mObjects[ITEMS + n]); }

private:
    // Each base is where a group's bytes start, and the groups must not overlap: 100 zombies from
    // 20 end at 119, 100 props from 120 end at 219, and 76 volumes from 220 end at 295. Widening a
    // group means moving the bases after it and checking the size of mObjects.
    static constexpr int32_t ACTORS = 0, ZOMBIES = 20, PROPS = 120, VOLUMES = 220, MISSIONS = 300, OBJECTS = 310,
                             ITEMS = 320;
    // Gives the distance from the group's first byte, or -1 for null, for an address before the
    // group and for one past the array. It does not stop at the end of the group, so a caller that
    // needs that limit checks it itself.
    int32_t Index(const void* object, int32_t base) const {
        const char* at = static_cast<const char*>(object);
        if (!object || at < &mObjects[base] || at >= &mObjects[sizeof(mObjects)]) return -1;
        return static_cast<int32_t>(at - &mObjects[base]);
    }
    // One byte for each object is enough, because only distinct addresses are needed.
    char mObjects[400] = {};
};

// The first part is taken by value, so appending changes a copy and a braced list can be passed
// directly.
std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<uint8_t> Written(cScene* scene, cBroadcastEvent& event) {
    // The buffer is larger than the 255 bytes an event may take, so an event that grew too long is
    // still written whole and is caught by the caller's size check.
    uint8_t bytes[512] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    event.WriteHeader(scene, writer);
    EXPECT_FALSE(writer.HasOverrun());
    // The position after writing is the event's length, header byte included; the size checks
    // below count that byte as their leading 1.
    return std::vector<uint8_t>(bytes, bytes + writer.GetPosition());
}

std::string Dumped(cScene* scene, cBroadcastEvent& event) {
    char text[4096] = {};
    // The dump is given one byte less than the array holds. The last zero therefore stays, and the
    // text is terminated however long the dump is.
    cPacketBuffer dump(text, sizeof(text) - 1, cPacketBuffer::MODE_TEXT);
    event.DumpText(scene, dump);
    return text;
}

// Shared by all the tests here: a game world, the references that its scene resolves objects
// through, and one storage for the event rebuilt last. Because there is only one storage, a
// pointer from Rebuild is valid only until the next call.
class EventCatalogue : public ::testing::Test {
protected:
    // Events turn objects into indices and back through the scene, so the references must be set
    // before an event that names an object is written or rebuilt.
    void SetUp() override { mScene.SetEventReferences(&mRefs); }
    void TearDown() override {
        // mRefs is declared after mWorld and so is destroyed before it; detaching it here keeps
        // the scene from holding a pointer to a dead object.
        mScene.SetEventReferences(nullptr);
        // The session state is not part of the fixture and outlives it. Tests that turn the
        // machine into a client or install a mesh would otherwise change what the next test sees.
        SetOnlineSessionState(true, nullptr);
    }

    // The event rebuilt from bytes as the dispatch does; null when refused.
    cBroadcastEvent* Rebuild(int32_t type, const std::vector<uint8_t>& bytes) {
        // The old event is destroyed before the new one is built in the same bytes. mRebuilt is
        // null before the first call and after a refusal, so this call is made with null too.
        DestroyBroadcastEventInPlace(mRebuilt);
        tBroadcastMessage envelope;
        envelope.Init(type, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
        // The envelope's length and the count passed below both come from the same vector, so a
        // refusal is due to the event's bytes and not to a mismatch between the two.
        envelope.SetLength(static_cast<int32_t>(bytes.size()));
        // The result is stored even when it is null. Otherwise the next call or the destructor
        // would destroy the earlier event a second time.
        mRebuilt = RebuildBroadcastEvent(&mScene, envelope, bytes.data(), static_cast<int32_t>(bytes.size()), mStorage,
                                         sizeof(mStorage));
        return mRebuilt;
    }
    // The body runs before the members are destroyed, so the last rebuilt event ends while its
    // storage and the world still exist. TearDown has already detached the references by then.
    ~EventCatalogue() override { DestroyBroadcastEventInPlace(mRebuilt); }

    gametest::cGameWorld mWorld;
    // Bound to the world above it, so mWorld has to stay declared first.
    cScene& mScene = mWorld.Scene();
    cCatalogueReferences mRefs;
    // Raw bytes in which events are constructed in place. The alignment and size are those given
    // for events in general, so one storage serves whichever type is rebuilt.
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t mStorage[BROADCAST_EVENT_BUFFER_SIZE];
    cBroadcastEvent* mRebuilt = nullptr;
};

// ---- Round trip ----

// What fills one variant of a type: every branch of a layout is reached by at least one variant.
struct tVariant {
    int32_t mType;
    // Null means the event is tested just as its constructor leaves it.
    std::function<void(cBroadcastEvent&, cCatalogueReferences&)> mFill;
};

// Wraps a filler for one event type into the common signature, so that all variants fit in one
// list. The event type must be named at the call, since it cannot be deduced from a lambda.
template <class tEvent>
std::function<void(cBroadcastEvent&, cCatalogueReferences&)> Fill(
    std::function<void(tEvent&, cCatalogueReferences&)> fill) {
    // The cast is unchecked. The type number given to add must belong to the same class as the
    // Fill beside it, because a mismatch would write through the wrong class instead of failing a
    // test.
    return [fill](cBroadcastEvent& event, cCatalogueReferences& refs) { fill(static_cast<tEvent&>(event), refs); };
}

// The coordinates are exact even in half precision, so layouts that shorten a point do not round
// them.
const COORD3 POINT(1.5f, -2.0f, 8.25f);
// A quarter turn about y: the y and w parts are both the sine and cosine of 45 degrees.
const QUAT TURN(0.0f, 0.70710677f, 0.0f, 0.70710677f);

// Fills a creation request for type 17 and for the events that carry a request inside them. Only
// the flags and the kind differ between callers, since those select branches of the layout; the
// other fields get values that show up in the bytes if they are lost.
void FillRequest(cPropCreationRequestBroadcastEvent& request, cCatalogueReferences& refs, uint32_t flags,
                 int32_t kind) {
    request.mParams.mInstanceId = 0x1234;
    request.mParams.mPosition = POINT;
    request.mParams.mRotation = TURN;
    request.mParams.mItemDefinition = refs.Item(0);
    request.mParams.mName.Set("crate_03");
    request.mParams.mFlags = flags;
    request.mHidden[1] = true;
    request.mActor = refs.Actor(1);
    request.mType = kind;
    request.mLinearVelocity = POINT;
    request.mLocatorPosition = 3;
    request.mBreakableSpawnCategory = 2;
    request.mSubType = 5;
    request.mVisibleDistance = 25.0f;
    request.mAttribute = 9;
    // A negative state checks that the sign survives the trip.
    request.mPropState = -2;
    request.mOpCode = 4;
    // A different definition from mItemDefinition above, so a reader that mixes up the two names
    // rewrites different bytes.
    request.mMirroredItemDefinition = refs.Item(1);
    request.mMirroredParentPropId = 150;
    request.mMirroredMeshIndexToEnable = 2;
    request.mBrokenGlassScale = POINT;
}

std::vector<tVariant> Variants() {
    std::vector<tVariant> variants;
    // Every type number gets one variant without a filler, so a new type is covered as soon as
    // NUM_BROADCAST_EVENT_TYPES grows. The filled variants below are added on top of these.
    for (int32_t type = 0; type < NUM_BROADCAST_EVENT_TYPES; ++type) variants.push_back({type, nullptr});
    auto add = [&](int32_t type, auto fill) { variants.push_back({type, fill}); };
    using R = cCatalogueReferences;
    add(1, Fill<cZombieHitActorBroadcastEvent>([](auto& e, R& r) { e.Set(r.Zombie(7), r.Actor(2), 5, 12.5f, 1.25f); }));
    for (int32_t action : {4, 5, 6})
        add(2, Fill<cPlayerEnterExitVehicleBroadcastEvent>([action](auto& e, R& r) {
                e.mActor = r.Actor(0);
                e.mProp = r.Prop(101);
                e.mAction = action;
                e.mSeatIndex = 1;
                e.mEjectionSpeed = POINT;
                e.mSeatPosition = POINT;
            }));
    // Volume 75 has no slot, which takes the layout through the volume's name; type 116 below uses
    // volume 3 for the slot.
    add(3, Fill<cTriggerVolumeEnteredBroadcastEvent>([](auto& e, R& r) { e.Set(r.Actor(5), r.Volume(75)); }));
    // State 9 puts the width 2.5 on the wire. With state 8 the event ends four bytes earlier, as
    // the sending rules test shows.
    add(4, Fill<cDoorInteractionBroadcastEvent>([](auto& e, R& r) { e.Set(r.Actor(1), r.Prop(120), 9, 2.5f); }));
    add(6, Fill<cPlayerAttachToObjectDataBroadcastEvent>(
               [](auto& e, R& r) { e.SetKind1(r.Actor(0), r.Actor(6), r.Prop(110), 5); }));
    add(7, Fill<cUpdatePropAttachmentDataBroadcastEvent>([](auto& e, R& r) {
            e = cUpdatePropAttachmentDataBroadcastEvent(r.Actor(0), r.Prop(111), 12, POINT, TURN);
        }));
    for (int32_t kind : {0, 2})
        add(9, Fill<cGunShotFiredBroadcastEvent>([kind](auto& e, R& r) {
                e.mGunShotType = kind;
                // The reference holds a kind, an actor and a zombie, in that order; only the
                // pointer that fits the kind is set.
                e.mShooter = {tEventObjectRef::KIND_ZOMBIE, nullptr, r.Zombie(3)};
                e.mProp = r.Prop(130);
                e.mShotStartPosition = COORD3(0.0f, 0.0f, 0.0f);
                e.mShotEndPosition = COORD3(0.0f, 3.0f, 4.0f);
                // The direction is the way from start to end made one long, (0, 3, 4) / 5. It
                // agrees with what a reader works out for kind 0, whose layout leaves the
                // direction out.
                e.mShotDirection = COORD3(0.0f, 0.6f, 0.8f);
                e.mTarget = {tEventObjectRef::KIND_ACTOR, r.Actor(1), nullptr};
                e.mShotSpread = 0.5f;
            }));
    add(11, Fill<cZombieTakingDamageBroadcastEvent>([](auto& e, R&) {
            cZombieTakingDamageBroadcastEvent::tPacked packed;
            packed.mZombieIndex = 9;
            packed.mHitType = 7;
            tPropCollidedSnapshot snapshot;
            snapshot.mTaken = true;
            snapshot.mContactPoint = COORD3(1.0f, 2.0f, 0.5f);
            // With health left, a non-zero slice direction and a taken snapshot, this variant
            // carries the optional parts. The test of derived values covers the same event without
            // health and slice direction.
            e.Set(packed, 101, 33, POINT, COORD3(0.0f, 1.0f, 0.0f), 50.0f, 1.0f, 2.0f, 12, 0.5f, 1.0f, &snapshot, 2);
        }));
    add(12, Fill<cZombieKilledByBladcycleBroadcastEvent>([](auto& e, R&) {
            e.mPlayerIndex = 1;
            // 8190 is 0x1FFE, the highest sliced zombie index the reader accepts; 0x1FFF is
            // refused in the test of peer indices.
            e.mZombieIndex = 8190;
        }));
    // The action is assigned after the setter, here and in the variants below. Whatever action the
    // setter chose, each layout is then reached with the same fields filled.
    for (int32_t action : {1, 4})
        add(14, Fill<cZombieActorInteractBroadcastEvent>([action](auto& e, R& r) {
                e.SetKind4(r.Zombie(1), r.Actor(0), r.Zombie(2));
                e.mAction = action;
                e.mFlag = true;
            }));
    add(16, Fill<cPlayerHealthChangeBroadcastEvent>([](auto& e, R& r) {
            e.mActor = r.Actor(0);
            e.mAction = 1;
            e.mCurrentHealth = 40.0f;
            e.mMaxHealth = 100.0f;
            e.mFlag = true;
        }));
    for (int32_t kind : {1, 4})
        add(17, Fill<cPropCreationRequestBroadcastEvent>([kind](auto& e, R& r) { FillRequest(e, r, 0xFF0, kind); }));
    for (int32_t action : {0, 3, 5})
        add(18, Fill<cMinigameActionBroadcastEvent>([action](auto& e, R&) {
                e.SetPoints(2, 300, 25);
                e.mMinigame = 4;
                e.mMinigameIndexForCurrentRound = 2;
                e.mAction = action;
            }));
    add(21, Fill<cAttachZombieToMoveableBroadcastEvent>([](auto& e, R& r) {
            e.mType = 0;
            e.mZombie = r.Zombie(4);
            e.mProp = r.Prop(100);
            e.mAnimationToPlay = 6;
            e.mHitDirection = POINT;
            e.mHitMagnitude = 3.0f;
        }));
    add(23, Fill<cInventorySyncBroadcastEvent>([](auto& e, R& r) {
            // Twelve items fill the first player's list; a count of thirteen is refused on
            // reading.
            for (int32_t i = 0; i < 12; ++i) e.AddItem(0, r.Prop(100 + i));
            e.AddItem(1, r.Prop(199));
        }));
    for (int32_t action : {0, 3})
        add(25, Fill<cPropActionBroadcastEvent>([action](auto& e, R& r) {
                e.SetKind3(r.Prop(105), 0.75f);
                e.mActor = r.Actor(2);
                e.mAction = action;
            }));
    add(26, Fill<cPropThrownBroadcastEvent>([](auto& e, R& r) {
            e.mThrower = {tEventObjectRef::KIND_ACTOR, r.Actor(3), nullptr};
            e.mProp = r.Prop(100);
            e.mRotation = TURN;
            e.mSpin = POINT;
        }));
    add(28, Fill<cPropBreakageBroadcastEvent>([](auto& e, R& r) {
            // Thirty pieces are as many as the 255 bytes hold; the table's 32 would pass them.
            e.Set(r.Prop(100), 2, 30);
            for (int32_t i = 0; i < 30; ++i) e.AddPiece(i, i * 3, 7);
        }));
    add(30, Fill<cRecycleQueueSyncBroadcastEvent>([](auto& e, R&) {
            e.mPlayerID = 1;
            // 169 and the raw id 8191 are the last values the reader accepts; 170 and 8192 are
            // refused in the ring test.
            e.mFrontIndex = 169;
            e.mBackIndex = 4;
            e.mNextRawInstanceID = 8191;
            e.mEntryCount = 3;
            e.mEntries[0] = 8191;
            e.mEntries[1] = 0;
        }));
    add(33, Fill<cZombieConstraintBroadcastEvent>(
                [](auto& e, R& r) { e.Set(r.Zombie(5), POINT, r.Prop(101), 2.0f, true, 17); }));
    add(34, Fill<cSpawnNPCBroadcastEvent>([](auto& e, R&) {
            // The whole event is replaced first and the setters add to it afterwards. In the other
            // order the assignment would wipe out what they stored.
            e = cSpawnNPCBroadcastEvent("Survivor_Jo", POINT, 1.5f, 3);
            e.SetSpawnWithDurability("Pipe", 0.5f, 1, 0x22);
            e.SetPosition("spawn_07", POINT);
        }));
    for (int32_t action : {0, 1})
        add(35, Fill<cDestroyNPCBroadcastEvent>([action](auto& e, R& r) {
                // Actors 4 to 13 are NPC slots 0 to 9, which fills the list; an eleventh is turned
                // away by AddNPC and refused by the reader.
                for (int32_t i = 0; i < 10; ++i) e.AddNPC(r.Actor(4 + i));
                e.mAction = action;
                e.mFlag = true;
            }));
    add(36, Fill<cAttachToNPCBroadcastEvent>([](auto& e, R& r) { e.Set(r.Actor(0), r.Actor(7), true, true); }));
    add(37, Fill<cCreateZombieBroadcastEvent>([](auto& e, R&) {
            // The eight bytes of the 64-bit value all differ, so a reader that drops or swaps one
            // of them cannot rewrite the same bytes. The flags add up to 0x3140.
            e.Set(2, POINT, 1.0f, 3, 4, 0x1122334455667788ull, 0x1040 | 0x100 | 0x2000, 2);
            e.SetPreAttachedItem(9, 0x33);
            e.mInitialState = 5;
            e.mZombifiedSurvivorHashName = 0xCAFE;
        }));
    // The packed word keeps the action below the zombie index, which is multiplied by 4, so 0 to 3
    // are all the actions it has room for.
    for (int32_t action : {0, 1, 2, 3})
        add(38, Fill<cDestroyZombieBroadcastEvent>([action](auto& e, R& r) { e.Set(action, r.Zombie(5), 2); }));
    add(39, Fill<cBulkDestroyZombieBroadcastEvent>([](auto& e, R& r) {
            e.mNumData = 50;
            // The remainders by 3 and by 5 make neighbouring entries differ, so an entry read from
            // the wrong place changes the rewritten bytes.
            for (int32_t i = 0; i < 50; ++i) e.mEntries[i].Set(i % 3, r.Zombie(i), i % 5);
        }));
    for (int32_t action : {0, 1, 2, 3, 4})
        add(40, Fill<cHamstroBallActionBroadcastEvent>([action](auto& e, R& r) {
                e.SetScore(1, 2, 3);
                e.SetPlayers(0, 3);
                e.SetBumperZombie(7, r.Zombie(8));
                e.SetBumper(9);
                e.SetPlayer(2);
                e.mAction = action;
            }));
    for (int32_t action : {0, 1})
        add(43, Fill<cMinigameTankActionBroadcastEvent>([action](auto& e, R&) {
                e.SetKind1(11, 22, 33);
                e.mAction = action;
            }));
    for (int32_t kind : {1, 4})
        add(45, Fill<cMinigameBountyHunterBroadcastEvent>([kind](auto& e, R&) {
                e.SetWave(6, true, 11, 12);
                e.mType = kind;
            }));
    for (int32_t action : {0, 1, 3})
        add(46, Fill<cCreateCombinationPropBroadcastEvent>([action](auto& e, R& r) {
                e.mAction = action;
                e.mActor = r.Actor(0);
                e.mStation = r.Prop(140);
                e.mIngredients[0] = r.Prop(141);
                e.mIngredients[1] = r.Prop(142);
                FillRequest(e.mRequest, r, 0x22, 2);
                e.mResultProp = r.Prop(143);
                e.mGrantAccess = true;
            }));
    // Both settings of the flag are tried with the request and the finished prop filled in, so
    // either layout has real values to carry.
    for (bool existing : {false, true})
        add(47, Fill<cCreatePropAndAttachToPlayerBroadcastEvent>([existing](auto& e, R& r) {
                cPropCreationRequestBroadcastEvent request;
                FillRequest(request, r, 0, 0);
                e = cCreatePropAndAttachToPlayerBroadcastEvent(r.Actor(1), true, false, request, true);
                e.mUseExistingProp = existing;
                e.mCreatedProp = r.Prop(150);
            }));
    add(48, Fill<cPlayHighLevelEffectsBroadcastEvent>([](auto& e, R&) {
            e.mImpactPosition = COORD3(1.0f, 2.0f, 3.0f);
            // The low 13 bits hold the zombie, with 0 for none, so the 6 names one. The unfilled
            // variant of this type covers the empty case.
            e.mPackedDataU64 = (1ull << 62) | 6;
            e.mSnapshot.mContactPoint = COORD3(0.5f, 0.0f, 0.0f);
        }));
    for (int32_t action : {0, 1})
        add(49, Fill<cPlayerPutOnClothingBroadcastEvent>([action](auto& e, R& r) {
                e.Set(r.Actor(0), 3, 0x44, "Hat_Cowboy", true);
                e.mAction = action;
            }));
    add(50, Fill<cPlayerInteractWithComboStationBroadcastEvent>([](auto& e, R& r) {
            e.mAction = 2;
            e.mActor = r.Actor(1);
            e.mItem = r.Prop(100);
            e.mStation = r.Prop(101);
            e.mSlotInComboStation = 1;
        }));
    for (int32_t post : {1, 2})
        add(51, Fill<cPlayCinematicBroadcastEvent>([post](auto& e, R&) {
                e = cPlayCinematicBroadcastEvent(1, "cs_intro", false);
                e.SetActorSwap("a", "b", POINT, 0.25f);
                e.mPostAction = post;
                e.mPropInstanceId = 104;
            }));
    add(52, Fill<cVideoActionBroadcastEvent>([](auto& e, R&) { e.Set("intro.vid", false); }));
    for (int32_t action : {0, 1})
        add(54, Fill<cKCBroadcastEvent>([action](auto& e, R& r) {
                e.Set(r.Actor(0), r.Actor(1), 3, true);
                e.SetKind1(r.Actor(2), 4, 9.5f);
                e.mAction = action;
            }));
    add(55, Fill<cDivaMinigameBroadcastEvent>([](auto& e, R& r) { e.SetKind2(r.Actor(1), 2, 3.0f); }));
    add(57, Fill<cBossMinigameBroadcastEvent>([](auto& e, R& r) {
            e = cBossMinigameBroadcastEvent(r.Actor(6), r.Actor(0), 2, true, 5, 1.5f, false);
        }));
    add(58, Fill<cCreateAndThrowPropBroadcastEvent>([](auto& e, R& r) {
            e.mActor = r.Actor(0);
            e.mZombie = r.Zombie(1);
            FillRequest(e.mRequest, r, 3, 1);
            e.mFlags[1] = false;
        }));
    add(59, Fill<cCreateAndLaunchPropBroadcastEvent>([](auto& e, R& r) {
            FillRequest(e.mRequest, r, 0x400, 4);
            e.mActor = r.Actor(2);
        }));
    add(62, Fill<cCreatePropAndAttachToZombieBroadcastEvent>([](auto& e, R& r) {
            e.mAttach =
                cAttachPropToZombieBroadcastEvent(r.Actor(0), r.Zombie(2), r.Prop(103), 4, 2, TURN, POINT, true);
            FillRequest(e.mRequest, r, 0x800, 0);
        }));
    for (int32_t kind : {3, 8})
        add(65, Fill<cShootingGalleryBroadcastEvent>([kind](auto& e, R& r) {
                e.mEventType = kind;
                e.mActor = r.Actor(1);
                e.mProp = r.Prop(100);
                e.mIDX = 4;
                e.mZombieBodyType = 6;
            }));
    add(66, Fill<cPikeBroadcastEvent>([](auto& e, R&) { e = cPikeBroadcastEvent(2, 3, 1, 99); }));
    // The -2 among the scores checks a signed value; the golden bytes below pin down the order in
    // which its bytes are sent.
    add(67, Fill<cLawnmowerBroadcastEvent>([](auto& e, R&) { e = cLawnmowerBroadcastEvent(2, 4.0f, {1, -2, 3, 4}); }));
    add(69, Fill<cActorHitActorBroadcastEvent>([](auto& e, R& r) {
            e.mAttacker = r.Actor(0);
            e.mVictim = r.Actor(5);
            e.mHitFlag = true;
            e.mAttackerValue = 15;
            e.mProp = r.Prop(101);
        }));
    add(74, Fill<cPartnerScriptInfoBroadcastEvent>(
                [](auto& e, R& r) { e.Set(r.Actor(0), r.Actor(4), 10, 11, POINT, 0.5f, 3); }));
    for (int32_t action : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11})
        add(83, Fill<cBossBattleActionBroadcastEvent>([action](auto& e, R&) {
                const int32_t indices[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
                // Fifteen indices are offered but SetEnemies keeps twelve, so this variant writes
                // a full table.
                e.SetEnemies(2, indices, 15);
                e.SetHeliAndCrane("heli_in", POINT, TURN, POINT, TURN);
                e.mAction = action;
            }));
    add(86, Fill<cTrackZombifiedSurvivorBroadcastEvent>([](auto& e, R& r) {
            e.mNPCDefinition = 0xABCD;
            e.mZombieInfo = r.Zombie(40);
        }));
    add(89, Fill<cDynamicPropTakeDamageBroadcastEvent>([](auto& e, R& r) { e.Set(r.Prop(100), 5.0f, POINT, true); }));
    add(91, Fill<cSlotMachineHugeBlackjackBroadcastEvent>([](auto& e, R&) {
            e.Set(1, 2, -300, {1, 2, 3, 4, 5}, 2, {6, 7, 8, 9, 10}, 3, 5);
        }));
    add(92, Fill<cSlotMachineHugeVideoPokerBroadcastEvent>([](auto& e, R&) {
            e.Set(1, 2, 3, {10, 20, 30, 40}, {1, 2, 3, 4, 5}, {true, false, true, false, true});
        }));
    add(94, Fill<cSlotMachineHugeRouletteBroadcastEvent>([](auto& e, R&) {
            // Twenty bets fill the table, and the count is set first because SetBet ignores an
            // index at or above it.
            e.SetBetCount(20);
            for (int32_t i = 0; i < 20; ++i) e.SetBet(i, i, i + 1, i * 10);
        }));
    for (int32_t action : {0, 1, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
        add(100, Fill<cPokerActionBroadcastEvent>([action](auto& e, R& r) {
                e.mAction = action;
                e.mTable = r.Prop(100);
                e.mGameMode = 2;
                e.mDealCards[9].mWords[1] = 0x01020304;
                e.mSeatIndex = 4;
                e.mSeat = 3;
                e.mHashName = 0xDEADBEEF;
                e.mAnimClientVardoInfo[5] = -1;
                e.mPlayerInfoAmount[4] = 1000;
            }));
    for (int32_t action : {2, 3})
        add(102, Fill<cHangmanNooseActionBroadcastEvent>([action](auto& e, R& r) {
                e.SetLaunch(POINT, 2.0f);
                e.mActors[0] = r.Actor(0);
                e.mAction = action;
            }));
    add(104, Fill<cGrellPosedZombieBroadcastEvent>([](auto& e, R& r) {
            // -300 fits neither one byte nor an unsigned field, so it shows whether both the width
            // and the sign are kept.
            e.mPosedIndex = -300;
            e.mZombie = r.Zombie(0);
        }));
    add(105, Fill<cUltimateFanActionBroadcastEvent>([](auto& e, R& r) { e.Set(r.Prop(100), POINT, 3.0f, POINT); }));
    for (int32_t action : {0, 1, 3, 5, 6, 7, 8, 9, 11})
        add(108, Fill<cMissionTriggerBroadcastEvent>([action](auto& e, R& r) {
                e.SetKind2(r.Actor(0), r.Actor(4), r.Object(1), r.Object(2));
                e.mMission = r.Mission();
                e.mObjective = r.Object(3);
                e.mPlayerId = 1;
                // The clock holds sixteen bytes; marking the last one shows that the whole of it
                // travels.
                e.mSyncTimeData[15] = 0xEE;
                e.mPlayEnding = action == 11;
                e.mLevel = 12;
                e.mAction = action;
            }));
    add(109, Fill<cMissionManageBroadcastEvent>([](auto& e, R& r) { e.mMission = r.Mission(); }));
    add(111, Fill<cBulkMissionActionExecuteBroadcastEvent>([](auto& e, R& r) {
            e.mNumData = 25;
            // The remainder by 8 keeps the objects within the eight hashes that resolve.
            for (int32_t i = 0; i < 25; ++i) e.mEntries[i].Set(r.Object(i % 8), r.Mission(), i % 4);
        }));
    add(112, Fill<cMinigameZombieFactoryCreateBroadcastEvent>([](auto& e, R&) { e.Set(1, "warehouse_2", 40); }));
    add(114, Fill<cCharacterLoadingBroadcastEvent>(
                 [](auto& e, R& r) { e = cCharacterLoadingBroadcastEvent(1, 2, r.Actor(5), false); }));
    add(115, Fill<cPropWeaponAnimBankLoadBroadcastEvent>([](auto& e, R&) { e.Set("weapons/saw.bank", 1, 3); }));
    for (int32_t action : {0, 1})
        add(116, Fill<cTriggerVolumeActionBroadcastEvent>([action](auto& e, R& r) {
                e.Set(r.Actor(0), r.Volume(3), 2);
                e.mDefinitionFlag = true;
                e.mAction = action;
            }));
    add(117, Fill<cTriggerVolumeCreationBroadcastEvent>([](auto& e, R& r) {
            e.Set("gate_volume", 12, POINT, 4.0f, 2.0f, 0);
            e.mMissionAction = r.Object(4);
            e.SetBox(3.0f, {POINT, POINT, POINT, POINT});
            e.SetRequiredPropName("Key");
            e.SetZombie(0x99, "set_a", TURN);
        }));
    add(118, Fill<cZombieSpawnAttachedToPropBroadcastEvent>(
                 [](auto& e, R& r) { e.SetWithPosition(r.Zombie(1), r.Prop(100), POINT); }));
    for (int32_t action : {0, 1, 4, 5})
        add(119, Fill<cSetNPCLogicBroadcastEvent>([action](auto& e, R& r) {
                e.SetScripted(r.Actor(4), 7, POINT, 0.5f, 2, r.Actor(1));
                e.mAction = action;
            }));
    for (int32_t action : {1, 2})
        add(124, Fill<cPropSyncCheckBroadcastEvent>([action](auto& e, R&) {
                // Five entries fill the table; six are refused on reading.
                for (int32_t i = 0; i < 5; ++i) e.AddEntry(100 + i);
                e.mAction = action;
            }));
    for (int32_t action : {1, 2})
        add(125, Fill<cZombieSyncCheckBroadcastEvent>([action](auto& e, R&) {
                for (int32_t i = 0; i < 3; ++i) e.AddEntry(i);
                e.mEntries[1].mActive = true;
                // The highest and the lowest of the 64 bits are set, so a reader that keeps only
                // one 32-bit half loses one of them.
                e.mEntries[0].mMeshDisabledFlag = 0x8000000000000001ull;
                e.mAction = action;
                e.mLevel = 6;
            }));
    for (int32_t action : {1, 3})
        add(130, Fill<cWalkieTalkieBroadcastEvent>([action](auto& e, R&) {
                e.SetResume(1, "M_Story_02", "phone_call_1", 2);
                e.mAction = action;
            }));
    for (int32_t action : {1, 2, 4, 5, 6, 7})
        add(131, Fill<cNPCPartyBroadcastEvent>([action](auto& e, R& r) {
                e.SetNameText(r.Actor(4), "Jo");
                e.mActors[1] = r.Actor(5);
                e.mBitlist = 0x55;
                e.mActorName = 0x77;
                e.mAction = action;
            }));
    for (int32_t opType : {0, 2, 3, 4, 5, 6})
        add(132, Fill<cNegotiateOperationBroadcastEvent>([opType](auto& e, R& r) {
                // Volume 75 again takes the path through the name, now inside a negotiation.
                tLevelSwitchInfo info{5, "spawn_north", r.Volume(75)};
                e.SetRequest(1, 0, &info, true);
                e.mOpType = opType;
                e.mTutorialType = 2;
                e.mIsCaseFileInfoValid = true;
                e.mCaseFileInfo.mChapterNumber = 3;
                e.mIsSaveGameTriggerVolumePropValid = true;
                e.mFlags[1] = true;
            }));
    add(134, Fill<cEnemyTargetChangeBroadcastEvent>([](auto& e, R& r) {
            cEnemyTargetChangeBroadcastEvent::tTarget target;
            target.mActor = r.Actor(1);
            target.mFlags[6] = true;
            target.mLastKnownTime = 2.0f;
            e.Set(r.Zombie(3), target);
        }));
    add(135, Fill<cElkhornBroadcastEvent>([](auto& e, R&) { e.SetRing(1, 2, 3, 10, 6, 4); }));
    add(139, Fill<cTimedEffectBroadcastEvent>(
                 [](auto& e, R& r) { e.SetFreeze(r.Zombie(2), r.Actor(0), 1.0f, 0.5f, 0.25f, r.Item(1)); }));
    add(141, Fill<cPokerWinPercentBroadcastEvent>([](auto& e, R&) { e.Set({0.1f, 0.2f, 0.3f, 0.15f, 0.25f}); }));
    for (int32_t kind : {3, 7, 11, 12})
        add(147, Fill<cComboGarageInteractionBroadcastEvent>([kind](auto& e, R& r) {
                e.mType = kind;
                e.mActor = r.Actor(0);
                e.mProp = r.Prop(101);
                e.mTextureSubType = 2;
                e.mAnimPlayPosition = POINT;
            }));
    add(149, Fill<cGunshipDestroyGeoBroadcastEvent>([](auto& e, R&) { e.SetTrail(POINT, COORD3(0.0f, 1.0f, 0.0f)); }));
    add(152, Fill<cBossStateChangeBroadcastEvent>([](auto& e, R& r) {
            // Both setters are applied to one event, so that its target and its time are filled
            // together.
            e.SetTarget(r.Actor(6), r.Actor(0));
            e.SetTime(r.Actor(6), 2.5f, true);
        }));
    add(154, Fill<cPlayNPCAudioEventDataBroadcastEvent>([](auto& e, R& r) { e.Set(r.Actor(4), "NPC_Greet", 0.5f); }));
    add(156, Fill<cQueenBeeBehaviourChangeBroadcastEvent>([](auto& e, R& r) { e.SetWithPoint6(r.Prop(100), POINT); }));
    add(157, Fill<cRemotePlayerReadyBroadcastEvent>([](auto& e, R&) { e.Set(true); }));
    return variants;
}

// Each variant is built, filled, stamped, written, rebuilt and written once more, and the two byte
// strings are compared. This needs no comparison of fields for each type, but a mistake that
// writer and reader share passes unseen; the golden bytes below guard against that for the tricky
// layouts.
TEST_F(EventCatalogue, EveryTypeReadsBackIntoTheBytesItWasWrittenFrom) {
    for (const tVariant& variant : Variants()) {
        // The source event needs a storage of its own, because Rebuild places the copy in mStorage
        // and both must be alive for the comparison.
        alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE];
        cBroadcastEvent* event = ConstructBroadcastEvent(variant.mType, storage, sizeof(storage));
        ASSERT_NE(event, nullptr) << variant.mType;
        if (variant.mFill) variant.mFill(*event, mRefs);
        // The stamp comes after the filler, since some fillers assign a whole new event over this
        // one and would replace the header too.
        event->StampHeader(1, 9);
        const char* name = cBroadcastEvent::GetTypeName(static_cast<uint32_t>(variant.mType));
        const std::vector<uint8_t> bytes = Written(&mScene, *event);
        ASSERT_LE(bytes.size(), size_t{MAX_BROADCAST_EVENT_BYTES}) << name;
        EXPECT_FALSE(Dumped(&mScene, *event).empty()) << name;
        cBroadcastEvent* copy = Rebuild(variant.mType, bytes);
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_EQ(Written(&mScene, *copy), bytes) << name << (variant.mFill ? " filled" : " fresh");
        // The event lives in raw bytes, so nothing else would run its destructor. The copy is
        // destroyed by the next Rebuild or by the fixture.
        DestroyBroadcastEventInPlace(event);
    }
}

// ---- Golden bytes ----

std::vector<uint8_t> Stamped(cScene* scene, cBroadcastEvent& event) {
    // The first number takes the top two bits and the second the rest: 2 * 64 + 5 = 133, which is
    // 0x85. The hand-written peer bytes further down start with 0x41 in the same way, 1 * 64 + 1.
    event.StampHeader(2, 5);  // header byte 0x85
    return Written(scene, event);
}

TEST_F(EventCatalogue, TrickyLayoutsKeepTheirBytes) {
    cDestroyZombieBroadcastEvent destroy;
    destroy.Set(1, mRefs.Zombie(5), 2);  // 2 * 32768 + 5 * 4 + 1 = 65557
    cPropCreationRequestBroadcastEvent request;
    request.mType = 0;
    // The float 1.0 goes out as 3F 80 00 00, most significant byte first, while the scores go the
    // other way round: -2 becomes FE FF FF FF. A reader must switch the order within this one
    // event.
    cLawnmowerBroadcastEvent mower(2, 1.0f, {1, 2, -2, 0x01020304});
    cBossBattleActionBroadcastEvent enemies;
    // An empty list still sends its count, the four zeros at the end of the expected bytes.
    enemies.SetEnemies(2, nullptr, 0);
    cZombieSyncCheckBroadcastEvent zombiesNone;
    // Action 2 carries neither a count nor entries in either check. The zombie check sends its
    // action and level in four bytes each, the prop check its action in a single byte.
    zombiesNone.mAction = 2;
    zombiesNone.mLevel = 7;
    cPropSyncCheckBroadcastEvent propsNone;
    propsNone.mAction = 2;
    cActorHitActorBroadcastEvent hit;
    hit.mHitFlag = true;
    // The value fills the low four bits and the flag is the bit above them: 15 + 16 = 31, the 0x1F
    // in the expected bytes.
    hit.mAttackerValue = 15;
    cTimedEffectBroadcastEvent freeze;
    // The durations travel as half floats: 1.0 is 3C 00, 0.5 is 38 00 and 0 is 00 00.
    freeze.SetFreeze(nullptr, nullptr, 1.0f, 0.5f, 0.0f, nullptr);
    struct tCase {
        const char* mName;
        // Points to one of the local events above, which therefore have to outlive the table.
        cBroadcastEvent* mEvent;
        std::vector<uint8_t> mBytes;
    };
    const tCase cases[] = {
        {"destroy zombie", &destroy, {0x85, 0x00, 0x01, 0x00, 0x15}},
        {"creation request up to its kind",
         &request,
         {0x85, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0,  // id, position
          0,    0,    0,    0,    0,    0, 0x3C, 0x00,                             // identity rotation
          0,    0,    0,    0,    0,    0,                                         // item, name, flags
          0,    0xFF, 0}},                                                         // hidden, no actor, kind 0
        {"lawnmower scores least significant byte first",
         &mower,
         {0x85, 2, 0x3F, 0x80, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01}},
        {"boss battle with no enemies", &enemies, {0x85, 3, 0, 0, 0, 2, 0, 0, 0, 0}},
        {"zombie check without entries", &zombiesNone, {0x85, 0, 0, 0, 2, 0, 0, 0, 7}},
        {"prop check without entries", &propsNone, {0x85, 2}},
        {"actor hit's packed byte", &hit,
         Joined({0x85, 0xFF, 0xFF, 36, 0x1F, 0xFF, 0xFF, 0xFF, 0xFF}, std::vector<uint8_t>(40, 0))},
        {"freeze halves", &freeze, {0x85, 0xFF, 0xFF, 0xFF, 0, 1, 0x3C, 0x00, 0x38, 0x00, 0x00, 0x00}},
    };
    for (const tCase& entry : cases) EXPECT_EQ(Stamped(&mScene, *entry.mEvent), entry.mBytes) << entry.mName;
    // The setter has already turned 1.0 into its half form, so the field holds 0x3C00 and not the
    // duration as a float.
    EXPECT_EQ(freeze.mEffectDuration, 0x3C00);
}

TEST_F(EventCatalogue, ReadersDeriveWhatTheWireLeavesOut) {
    // A shot of kind 0 carries no direction: the reader takes it from the two points.
    struct tShot {
        COORD3 mEnd;
        COORD3 mDirection;
    };
    // The first shot ends where it starts, so there is no direction to work out and the reader
    // falls back to +z. The second has length 5, which gives (0, -3 / 5, 4 / 5).
    for (const tShot& shot : {tShot{COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f)},
                              tShot{COORD3(0.0f, -3.0f, 4.0f), COORD3(0.0f, -0.6f, 0.8f)}}) {
        cGunShotFiredBroadcastEvent event;
        event.mShotEndPosition = shot.mEnd;
        auto* copy = static_cast<cGunShotFiredBroadcastEvent*>(Rebuild(9, Written(&mScene, event)));
        ASSERT_NE(copy, nullptr);
        EXPECT_NEAR(copy->mShotDirection.y, shot.mDirection.y, 1e-6f);
        EXPECT_NEAR(copy->mShotDirection.z, shot.mDirection.z, 1e-6f);
    }
    // A hit that leaves no health travels without it and reads as 0.
    cZombieTakingDamageBroadcastEvent damage;
    // A zero slice direction and zero health make Set raise the two bits checked below, and those
    // bits tell the reader which parts are missing.
    damage.Set({}, -1, -1, POINT, COORD3(0.0f, 0.0f, 0.0f), 0.0f, 0.5f, 1.0f, -1, 0.0f, 0.0f, nullptr, 255);
    EXPECT_NE(damage.mPackedDataU64 & cZombieTakingDamageBroadcastEvent::BIT_NO_HEALTH, 0u);
    EXPECT_NE(damage.mPackedDataU64 & cZombieTakingDamageBroadcastEvent::BIT_NO_SLICE_DIRECTION, 0u);
    const std::vector<uint8_t> bytes = Written(&mScene, damage);
    // 28 bytes in all, with nothing spent on the health or the slice direction.
    EXPECT_EQ(bytes.size(), size_t{1 + 8 + 4 + 4 + 6 + 2 + 2 + 1});
    // This reuses the storage, so the shot read back earlier must not be touched from here on. The
    // same holds for each later Rebuild in this test.
    auto* hit = static_cast<cZombieTakingDamageBroadcastEvent*>(Rebuild(11, bytes));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->mCurrentZombieHealth, 0.0f);
    EXPECT_NEAR(hit->mDesiredHeading, 0.5f, 1e-3f);
    // A contact point travels only when it is valid; the effects' zombie is none at 0.
    cDynamicPropTakeDamageBroadcastEvent propDamage;
    // 10 bytes without the contact point and 16 with it; the flag alone decides, whatever the
    // point holds.
    EXPECT_EQ(Written(&mScene, propDamage).size(), size_t{1 + 4 + 4 + 1});
    propDamage.mContactPointValid = true;
    EXPECT_EQ(Written(&mScene, propDamage).size(), size_t{1 + 4 + 4 + 1 + 6});
    cPlayHighLevelEffectsBroadcastEvent effects;
    auto* played = static_cast<cPlayHighLevelEffectsBroadcastEvent*>(Rebuild(48, Written(&mScene, effects)));
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->mPackedDataU64 & 0x1FFF, 0u);
    EXPECT_EQ(played->GetZombieIndex(), -1);
    // The top bits of the hit byte are nobody's: a reader ignores them.
    std::vector<uint8_t> hitBytes = Written(&mScene, *std::make_unique<cActorHitActorBroadcastEvent>());
    // Byte 4 is the packed one, after the header, a two-byte field and one more byte. With all its
    // bits set, the low five still have to read as the flag and 15.
    hitBytes[4] = 0xFF;
    auto* actorHit = static_cast<cActorHitActorBroadcastEvent*>(Rebuild(69, hitBytes));
    ASSERT_NE(actorHit, nullptr);
    EXPECT_TRUE(actorHit->mHitFlag);
    EXPECT_EQ(actorHit->mAttackerValue, 15);
}

TEST_F(EventCatalogue, LogDumpsNameTheirFieldsAsTheGameDoes) {
    cBossBattleActionBroadcastEvent message;
    // The dump follows the action just as the binary layout does: a message event lists its
    // message type and must not mention the battle type.
    message.SetMessage(3, 10);
    const std::string messageText = Dumped(&mScene, message);
    EXPECT_NE(messageText.find("mMessageType="), std::string::npos);
    EXPECT_EQ(messageText.find("mBattleType"), std::string::npos);
    cBossBattleActionBroadcastEvent enemies;
    // The names in the dump count from 0, so the second index, 9, appears as mZombieIndex1.
    const int32_t indices[2] = {4, 9};
    enemies.SetEnemies(1, indices, 2);
    EXPECT_NE(Dumped(&mScene, enemies).find("mZombieIndex1=9"), std::string::npos);

    cGunshipDestroyGeoBroadcastEvent gunship;
    const std::string trail = Dumped(&mScene, gunship);
    // The first and the last place of the label differ only if it appears at least twice. With one
    // occurrence, or with none, both searches would give the same answer.
    EXPECT_NE(trail.find("mTrailBegin"), trail.rfind("mTrailBegin"));

    // The character's name is for the log only: the binary form has no room for it.
    cCharacterLoadingBroadcastEvent loading(0, 1, mRefs.Actor(4), false);
    EXPECT_NE(Dumped(&mScene, loading).find("name=null"), std::string::npos);
    EXPECT_EQ(Written(&mScene, loading).size(), size_t{1 + 1 + 1 + 2});
}

// ---- Peer bounds ----

TEST_F(EventCatalogue, CountsAboveTheirTablesAreRefusedBeforeAnythingIsStored) {
    // A count comes from the peer and would drive a loop that fills a fixed table, so a count too
    // large must make the whole event fail instead of being cut down.
    struct tCase {
        const char* mName;
        int32_t mType;
        std::vector<uint8_t> mBytes;
    };
    // The zeros stand behind each count so that entries seem to follow it. The longest prefix here
    // has 15 bytes, which brings that row to 255.
    const std::vector<uint8_t> manyZeros(240, 0);
    // The rows follow each type's own layout, so the count sits at a different place and in a
    // different width: one byte for the NPCs, four for the enemies. The bet count of FF FF FF FF
    // is -1, which a check against the upper limit alone would let through.
    const tCase cases[] = {
        {"thirteen first-player items", 23, Joined({0x41, 13}, manyZeros)},
        {"thirty-three pieces", 28, Joined({0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33}, manyZeros)},
        {"sixty-five recycled ids", 30, Joined({0x41, 0, 0, 0, 0, 0, 0, 0, 0, 65}, manyZeros)},
        {"eleven NPCs", 35, Joined({0x41, 0, 11}, manyZeros)},
        {"thirteen enemies", 83, Joined({0x41, 3, 0, 0, 0, 0, 0, 0, 0, 13}, manyZeros)},
        {"twenty-one bets", 94, Joined({0x41, 0, 0, 0, 0, 0, 0, 0, 0, 21}, manyZeros)},
        {"a negative bet count", 94, Joined({0x41, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, manyZeros)},
        {"six prop checks", 124, Joined({0x41, 1, 6}, manyZeros)},
        {"six zombie checks", 125, Joined({0x41, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 6}, manyZeros)},
    };
    for (const tCase& entry : cases) EXPECT_EQ(Rebuild(entry.mType, entry.mBytes), nullptr) << entry.mName;
}

TEST_F(EventCatalogue, RecycleRingIndicesAndRawIdsOutsideTheRingAreRefused) {
    struct tCase {
        int32_t mFront;
        int32_t mBack;
        int32_t mNext;
        int32_t mEntry;
        bool mAccepted;
    };
    // The ring's indices end at 169 and its raw ids at 8191; each refused row breaks just one of
    // these limits. As an entry, 0xFFFF is accepted although it lies above 8191.
    const tCase cases[] = {
        {169, 169, 8191, 8191, true}, {170, 0, 0, 0, false},  {0, 170, 0, 0, false},
        {0, 0, 8192, 0, false},       {0, 0, 0, 8192, false}, {0, 0, 0, 0xFFFF, true},
    };
    // The bytes come from the normal writer, which passes the bad values on. The refusal therefore
    // has to come from the reader.
    for (const tCase& entry : cases) {
        cRecycleQueueSyncBroadcastEvent ring;
        ring.mPlayerID = 0;
        ring.mFrontIndex = entry.mFront;
        ring.mBackIndex = entry.mBack;
        ring.mNextRawInstanceID = entry.mNext;
        // One entry is declared so that mEntries[0] travels and is checked.
        ring.mEntryCount = 1;
        ring.mEntries[0] = entry.mEntry;
        EXPECT_EQ(Rebuild(30, Written(&mScene, ring)) != nullptr, entry.mAccepted)
            << entry.mFront << " " << entry.mBack << " " << entry.mNext << " " << entry.mEntry;
    }
}

TEST_F(EventCatalogue, PeerIndicesOutsideTheirRangeAreRefused) {
    struct tCase {
        const char* mName;
        int32_t mType;
        std::vector<uint8_t> mBytes;
        bool mAccepted;
    };
    // The rows come mostly in pairs on both sides of a limit. In a player or seat byte 0xFF means
    // none and is accepted, yet 200 is refused, so a reader must not treat every large byte as
    // none. For the sliced zombie 0x1FFE passes, 0x1FFF does not, and 0xFFFF means none.
    const tCase cases[] = {
        {"player 3", 12, {0x41, 3, 0xFF, 0xFF}, true},
        {"no player", 12, {0x41, 0xFF, 0xFF, 0xFF}, true},
        {"player 5", 12, {0x41, 5, 0xFF, 0xFF}, false},
        {"player 200", 66, {0x41, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0}, false},
        {"sliced zombie in range", 12, {0x41, 0, 0x1F, 0xFE}, true},
        {"sliced zombie past the records", 12, {0x41, 0, 0x1F, 0xFF}, false},
        {"vehicle seat none", 123, {0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        {"vehicle seat 200", 123, {0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 200}, false},
        {"bone 127",
         33,
         {0x41, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 127},
         true},
        {"bone 128",
         33,
         {0x41, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 128},
         false},
        {"poker seat 4", 99, {0x41, 0, 0xFF, 4, 0, 0}, true},
        {"poker seat 5", 99, {0x41, 0, 0xFF, 5, 0, 0}, false},
        {"elkhorn ring of minus one",
         135,
         {0x41, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0},
         false},
    };
    for (const tCase& entry : cases)
        EXPECT_EQ(Rebuild(entry.mType, entry.mBytes) != nullptr, entry.mAccepted) << entry.mName;
}

TEST_F(EventCatalogue, TextsAreReadToTheirTerminatorAndKeptCutToTheirField) {
    // An NPC name of 40 characters arrives whole on the wire; the event keeps 31 of them.
    const std::vector<uint8_t> longName = Joined(Joined({0x41, 5, 0xFF}, std::vector<uint8_t>(40, 'n')), {0});
    // The reader has to go on to the terminator even after its field is full. The 31 characters
    // kept and their terminator make 32.
    auto* party = static_cast<cNPCPartyBroadcastEvent*>(Rebuild(131, longName));
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(std::strlen(party->mNPCName), 31u);
    // Without its terminator the text is malformed, whatever its length.
    EXPECT_EQ(Rebuild(131, {0x41, 5, 0xFF, 'J', 'o'}), nullptr);
    // Two texts in one event: the setter cuts the first from 70 characters to 63, and the second
    // must still arrive whole.
    cWalkieTalkieBroadcastEvent call;
    call.SetCall(1, std::string(70, 'm').c_str(), "node");
    EXPECT_EQ(std::strlen(call.mMissionName), 63u);
    auto* heard = static_cast<cWalkieTalkieBroadcastEvent*>(Rebuild(130, Written(&mScene, call)));
    ASSERT_NE(heard, nullptr);
    EXPECT_STREQ(heard->mPhoneNodeName, "node");
}

// ---- Sending rules ----

TEST_F(EventCatalogue, SendingRulesRefuseOrReRouteWhatTheirFieldsSay) {
    // CanSend does more than answer: it can also change mRoutingMode. The checks below therefore
    // call it first and read the routing afterwards.
    cDoorInteractionBroadcastEvent door;
    door.Set(nullptr, nullptr, 8, 1.0f);
    EXPECT_TRUE(door.CanSend(&mScene));
    EXPECT_EQ(door.mRoutingMode, BROADCAST_NORMAL);
    EXPECT_EQ(Written(&mScene, door).size(), size_t{1 + 1 + 1 + 4});  // no width
    // The same door goes from a normal broadcast of 7 bytes to one for the host only of 11, so the
    // new state changes both the route and the layout.
    door.mNextDoorState = 9;
    EXPECT_TRUE(door.CanSend(&mScene));
    EXPECT_EQ(door.mRoutingMode, BROADCAST_TO_HOST_ONLY);
    EXPECT_EQ(Written(&mScene, door).size(), size_t{1 + 1 + 1 + 4 + 4});

    cDestroyNPCBroadcastEvent npcs;
    EXPECT_FALSE(npcs.CanSend(&mScene));  // action 3
    npcs.mAction = 0;
    EXPECT_FALSE(npcs.CanSend(&mScene));  // nobody listed
    for (int32_t i = 0; i < 10; ++i) EXPECT_TRUE(npcs.AddNPC(mRefs.Actor(4 + i)));
    EXPECT_FALSE(npcs.AddNPC(mRefs.Actor(4)));
    EXPECT_TRUE(npcs.CanSend(&mScene));

    cPlayerCycleItemsBroadcastEvent cycle;
    // A wrong route is set on purpose, to show that CanSend puts it back to normal once there is
    // an actor.
    cycle.mRoutingMode = BROADCAST_LOCAL_ONLY;
    EXPECT_FALSE(cycle.CanSend(&mScene));
    cycle.mActor = mRefs.Actor(0);
    EXPECT_TRUE(cycle.CanSend(&mScene));
    EXPECT_EQ(cycle.mRoutingMode, BROADCAST_NORMAL);

    cCreateCombinationPropBroadcastEvent combination;
    // The setter notices the gap and leaves the action invalid, and that action is what later
    // stops the event from being sent.
    combination.SetKind1(mRefs.Actor(0), nullptr, mRefs.Prop(100));  // an ingredient missing
    EXPECT_EQ(combination.mAction, cCreateCombinationPropBroadcastEvent::ACTION_INVALID);
    EXPECT_FALSE(combination.CanSend(&mScene));

    cZombieActorInteractBroadcastEvent interact;
    interact.Set(mRefs.Zombie(0), mRefs.Actor(0));
    EXPECT_TRUE(interact.CanSend(&mScene));
    EXPECT_EQ(interact.mRoutingMode, BROADCAST_LOCAL_ONLY);

    cCreateZombieBroadcastEvent zombie;
    // The flags are passed as 0, so the bit for the creating player found below was added by the
    // event itself.
    zombie.Set(3, POINT, 0.0f, 1, 0, 0, 0, 0);
    EXPECT_TRUE(zombie.CanSend(&mScene));
    EXPECT_NE(zombie.mFlags & cCreateZombieBroadcastEvent::FLAG_CREATING_PLAYER, 0u);
    zombie.Set(7, POINT, 0.0f, 1, 0, 0, 0, 0);  // no such player: stored as 0
    EXPECT_EQ(zombie.mCreatingPlayer, 0);

    // The events from here down to the clothing are filled only in part or not at all, and CanSend
    // has to hold each of them back.
    cPlayerHoldZombieBroadcastEvent hold;
    hold.mAction = 1;
    EXPECT_FALSE(hold.CanSend(&mScene));
    cPlayerGainsMoneyBroadcastEvent money(mRefs.Actor(0), nullptr);
    EXPECT_FALSE(money.CanSend(&mScene));
    cZombieInteractWithObjectBroadcastEvent object;
    object.mZombie = mRefs.Zombie(1);
    EXPECT_FALSE(object.CanSend(&mScene));
    cWalkieTalkieBroadcastEvent walkie;
    EXPECT_FALSE(walkie.CanSend(&mScene));
    cPlayerPutOnClothingBroadcastEvent clothing;
    EXPECT_FALSE(clothing.CanSend(&mScene));  // action 3
    // Operation 6 waits for the connection mesh; the others go at once.
    struct cMesh : cP2PConnMesh {
        // Left empty because the rule asks only whether a mesh is installed.
        void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    } mesh;
    cNegotiateOperationBroadcastEvent negotiation;
    negotiation.SetKindA(0, 1);
    EXPECT_FALSE(negotiation.CanSend(&mScene));
    SetOnlineSessionState(true, &mesh);
    EXPECT_TRUE(negotiation.CanSend(&mScene));
    // The mesh is a local object and would be gone by the time TearDown resets the session, so it
    // is removed here. This also shows that the next operation goes out without one.
    SetOnlineSessionState(true, nullptr);
    negotiation.SetKind9(0, 1);
    EXPECT_TRUE(negotiation.CanSend(&mScene));

    cSyncRandomSeedsBroadcastEvent seeds;
    EXPECT_TRUE(seeds.CanSend(&mScene));
    // From here the machine is a client, which may not send the seeds.
    SetOnlineSessionState(false, nullptr);
    EXPECT_FALSE(seeds.CanSend(&mScene));
}

// ---- Setters ----

TEST_F(EventCatalogue, SettersKeepToTheirRangesAndTables) {
    // Players outside 0..3 and actions outside 0..6 leave a negotiation as it was built.
    for (const auto& [player, action] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 7}}) {
        cNegotiateOperationBroadcastEvent negotiation;
        negotiation.SetKind4(player, action, mRefs.Volume(3));
        // Comparing with the bytes of a fresh event covers all the fields that travel at once. The
        // volume is checked separately below, since a layout may leave it out.
        EXPECT_EQ(Written(&mScene, negotiation),
                  Written(&mScene, *std::make_unique<cNegotiateOperationBroadcastEvent>()));
        EXPECT_FALSE(negotiation.mTriggerVolume);
    }
    cMissionTriggerBroadcastEvent trigger;
    // One event takes both refused kinds in turn, so each call must leave the action and the route
    // untouched.
    for (int32_t kind : {2, 5}) {
        trigger.SetMission(1, kind, mRefs.Mission(), 1, 1);
        EXPECT_EQ(trigger.mAction, cMissionTriggerBroadcastEvent::ACTION_NONE);
        EXPECT_EQ(trigger.mRoutingMode, BROADCAST_NORMAL);
    }
    // With 1 and 2 as the last arguments the two flags read true and false, so a 2 does not count
    // as set.
    trigger.SetMission(1, 4, mRefs.Mission(), 1, 2);
    EXPECT_EQ(trigger.mAction, 4);
    EXPECT_EQ(trigger.mRoutingMode, BROADCAST_HOST_ONLY);
    EXPECT_TRUE(trigger.mFlags[0]);
    EXPECT_FALSE(trigger.mFlags[1]);
    cMissionTriggerBroadcastEvent talk;
    talk.Set(mRefs.Actor(0), mRefs.Actor(4));
    EXPECT_EQ(talk.mRoutingMode, BROADCAST_TO_HOST_ONLY);
    // One byte more than a clock has, so the same array serves the refused length 17 and the
    // accepted length 16.
    const uint8_t clock[17] = {};
    cMissionTriggerBroadcastEvent time;
    time.SetSyncTime(clock, 17);
    EXPECT_EQ(time.mAction, cMissionTriggerBroadcastEvent::ACTION_NONE);
    time.SetSyncTime(clock, 16);
    EXPECT_EQ(time.mAction, 8);

    cBossBattleActionBroadcastEvent battle;
    const int32_t fifteen[15] = {};
    battle.SetEnemies(2, fifteen, 15);
    EXPECT_EQ(battle.mNumWorldEnemies, 12);
    EXPECT_EQ(battle.mRoutingMode, BROADCAST_NET_ONLY);

    cPropSyncCheckBroadcastEvent props;
    cZombieSyncCheckBroadcastEvent zombies;
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(props.AddEntry(i));
        EXPECT_TRUE(zombies.AddEntry(i));
    }
    // The sixth entry is turned away and the five before it keep their values, which the next
    // checks read from the last slot.
    EXPECT_FALSE(props.AddEntry(9));
    EXPECT_FALSE(zombies.AddEntry(9));
    EXPECT_EQ(props.mEntries[4].mInstanceId, 4);
    // AddEntry stores only the id here and leaves the durability at -1.
    EXPECT_EQ(props.mEntries[4].mDurability, -1.0f);
    EXPECT_EQ(zombies.mEntries[4].mOwningUser, 4);

    cSlotMachineHugeRouletteBroadcastEvent roulette;
    roulette.SetBetCount(99);
    EXPECT_EQ(roulette.mBetCount, cSlotMachineHugeRouletteBroadcastEvent::NUM_BETS);
    // With the count lowered to 2, index 2 is out of range although the table has room for it, so
    // its bet is dropped; index 1 is the last that counts.
    roulette.SetBetCount(2);
    roulette.SetBet(2, 1, 1, 1);
    EXPECT_EQ(roulette.mBets[2].mAmount, 0);
    roulette.SetBet(1, 1, 1, 50);
    EXPECT_EQ(roulette.mBets[1].mAmount, 50);

    cTriggerVolumeCreationBroadcastEvent volume;
    volume.mRequiredPropHashToActivate = 5;
    // A hash of 0 is ignored: it neither clears the 5 stored before nor raises a flag.
    volume.SetRequiredPropHash(0);
    EXPECT_EQ(volume.mFlags, 0u);
    EXPECT_EQ(volume.mRequiredPropHashToActivate, 5u);

    cPropBreakageBroadcastEvent breakage;
    // The table takes 32 pieces and drops the 33rd without touching slot 31. This limit is
    // separate from the 30 pieces that fit on the wire.
    for (int32_t i = 0; i < 33; ++i) breakage.AddPiece(i, i, 0);
    EXPECT_EQ(breakage.mNumPiecesAvailable, cPropBreakageBroadcastEvent::NUM_PIECES);
    EXPECT_EQ(breakage.mPieces[31].mCollisionMeshIndexToEnable, 31);

    cPropWeaponAnimBankLoadBroadcastEvent bank;
    bank.Set(std::string(60, 'f').c_str(), 0, 1);
    // 49 characters and the terminator make 50.
    EXPECT_EQ(std::strlen(bank.mFilename), 49u);
    cNPCPartyBroadcastEvent party;
    party.SetNameText(nullptr, std::string(40, 'n').c_str());
    EXPECT_EQ(std::strlen(party.mNPCName), 31u);
}

TEST_F(EventCatalogue, PokerSettersFillOnlyWhereTheirMachineDecides) {
    const cPokerActionBroadcastEvent::tCard card{{1, 2}};
    // A network client: the host's setters and both NPC seatings change nothing.
    SetOnlineSessionState(false, nullptr);
    cPokerActionBroadcastEvent client;
    client.SetDealer(2);
    client.SetTurn(card);
    EXPECT_EQ(client.mAction, cPokerActionBroadcastEvent::ACTION_NONE);
    client.SetKind7();
    // Kind 7 belongs to the client and does take effect, which shows that the setters before it
    // were held back by the role and not by the event.
    EXPECT_EQ(client.mAction, 7);
    cPokerAttachNpcBroadcastEvent seating;
    seating.Set(mRefs.Actor(4), 1, true, true);
    seating.SetKind1(mRefs.Actor(4), 1, true, true);
    // Action 2 and seat -1 are the values the event was built with, so neither seating call
    // changed it.
    EXPECT_EQ(seating.mAction, 2);
    EXPECT_EQ(seating.mSeatIndex, -1);
    // The host: the client's setters change nothing.
    SetOnlineSessionState(true, nullptr);
    cPokerActionBroadcastEvent host;
    host.SetKind11();
    EXPECT_EQ(host.mAction, cPokerActionBroadcastEvent::ACTION_NONE);
    host.SetTurn(card);
    EXPECT_EQ(host.mAction, 14);
    // The card's second word arrived, so the host's setter stored the card as well as the action.
    EXPECT_EQ(host.mTurnCard.mWords[1], 2);
    host.SetChips(3, 500);  // always
    EXPECT_EQ(host.mAction, 22);
}

}  // namespace
