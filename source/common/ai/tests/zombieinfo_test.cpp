// The zombie record: state names and kinds as tables, kinds by BodyType, new records and the array
// that binds them to their companion records, the guarded setters, ownership and handles.
#include "source/common/ai/zombieinfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

using testsupport::cAssertRecorder;
using zombietest::cZombieTestWorld;

// The state names in number order, as the game shows them.
const char* const LONG_NAMES[NUM_ZOMBIE_STATE_NAMES] = {"ZOMBIESTATE_IDLE",
                                                        "ZOMBIESTATE_CHASE",
                                                        "ZOMBIESTATE_RAGDOLL",
                                                        "ZOMBIESTATE_FROZENRAGDOLL",
                                                        "ZOMBIESTATE_ATTACK",
                                                        "ZOMBIESTATE_TAKINGDAMAGE",
                                                        "ZOMBIESTATE_DEAD",
                                                        "ZOMBIESTATE_CRAWLIDLE",
                                                        "ZOMBIESTATE_CRAWLING",
                                                        "ZOMBIESTATE_POSE",
                                                        "ZOMBIESTATE_GETUP",
                                                        "ZOMBIESTATE_GRAPPLE",
                                                        "ZOMBIESTATE_WANDER",
                                                        "ZOMBIESTATE_SQUIRM",
                                                        "ZOMBIESTATE_HANGING",
                                                        "ZOMBIESTATE_SLIPPING",
                                                        "ZOMBIESTATE_GASIDLE2CHASE",
                                                        "ZOMBIESTATE_GASDEATH",
                                                        "ZOMBIESTATE_FEASTING",
                                                        "ZOMBIESTATE_PICKUP",
                                                        "ZOMBIESTATE_HAMSTROBALLCAGE",
                                                        "ZOMBIESTATE_FALLING",
                                                        "ZOMBIESTATE_LEDGE",
                                                        "ZOMBIESTATE_RIDINGPUSHABLE",
                                                        "ZOMBIESTATE_GRAPPLESECONDARY",
                                                        "ZOMBIESTATE_HELDBYACTOR",
                                                        "MERCSTATE_IDLE",
                                                        "MERCSTATE_WANDER",
                                                        "MERCSTATE_TAKINGDAMAGE",
                                                        "MERCSTATE_STRAFE",
                                                        "MERCSTATE_IDLE2AIM",
                                                        "MERCSTATE_AIM",
                                                        "MERCSTATE_AIM2IDLE",
                                                        "MERCSTATE_CHASE",
                                                        "MERCSTATE_SHOOT",
                                                        "MERCSTATE_MELEE",
                                                        "MERCSTATE_GRENADE",
                                                        "MERCSTATE_RELOAD",
                                                        "MERCSTATE_RELOADJAM",
                                                        "MERCSTATE_GETUP",
                                                        "MERCSTATE_RELENT",
                                                        "MERCSTATE_DEAD",
                                                        "LOOTERSTATE_IDLE",
                                                        "LOOTERSTATE_WANDER",
                                                        "LOOTERSTATE_POINT",
                                                        "LOOTERSTATE_TAKINGDAMAGE",
                                                        "LOOTERSTATE_COMBATIDLE",
                                                        "LOOTERSTATE_CHASE",
                                                        "LOOTERSTATE_GETUP",
                                                        "LOOTERSTATE_MELEE",
                                                        "LOOTERSTATE_TAUNT",
                                                        "LOOTERSTATE_RELENT",
                                                        "LOOTERSTATE_DEAD",
                                                        "ZOMBIESTATE_REACHUP",
                                                        "ZOMBIESTATE_SLOTFONDLING",
                                                        "ZOMBIESTATE_BLOCKED",
                                                        "Max",
                                                        "None"};

// The short name and kind follow from the long name's prefix.
struct tPrefix {
    // A long name belongs to a prefix when it starts with mLong; mShort then takes the place of
    // those characters and mKind is the kind expected for that state.
    const char* mLong;
    const char* mShort;
    eZombieKind mKind;
};
// No prefix here is the start of another, so a name can match one row at most and the order of
// rows does not matter. "Max" and "None" match no row.
const tPrefix PREFIXES[] = {{"ZOMBIESTATE_", "Z_", eZombieKind::ZOMBIE},
                            {"MERCSTATE_", "M_", eZombieKind::MERCENARY},
                            {"LOOTERSTATE_", "L_", eZombieKind::LOOTER}};

// Taking an initializer_list lets callers write the expected set in braces beside the check, as in
// In(state, {6, 41, 52}).
bool In(int32_t value, std::initializer_list<int32_t> set) {
    for (int32_t each : set)
        if (each == value) return true;
    return false;
}

TEST(ZombieRecord, StateNamesKindsAndMarksHoldForEveryNumber) {
    // The index into LONG_NAMES is the state number itself, so inserting or moving a name there
    // shifts every later expectation. The last two entries, 56 "Max" and 57 "None", are walked as
    // well.
    for (int32_t state = 0; state < NUM_ZOMBIE_STATE_NAMES; ++state) {
        SCOPED_TRACE(state);
        const std::string name = LONG_NAMES[state];
        EXPECT_EQ(GetZombieStateName(state), name);
        // These starting values are also the final answer for "Max" and "None": without a prefix
        // the short name equals the long one and the kind stays NONE.
        std::string shortName = name;
        eZombieKind kind = eZombieKind::NONE;
        for (const tPrefix& prefix : PREFIXES) {
            // rfind with position 0 can match only at the very start, which makes it a starts-with
            // test; a prefix further inside the name would not count.
            if (name.rfind(prefix.mLong, 0) == 0) {
                // For "MERCSTATE_AIM" the ten characters of the prefix are dropped and "M_" is put
                // in front, giving "M_AIM".
                shortName = prefix.mShort + name.substr(std::string(prefix.mLong).size());
                kind = prefix.mKind;
            }
        }
        EXPECT_EQ(GetZombieStateShortName(state), shortName);
        EXPECT_EQ(GetZombieStateKind(state), kind);
        // 55 is the last state a zombie can really be in. 56 and 57 have names but are not real
        // states.
        EXPECT_EQ(IsRealZombieState(state), state <= 55);
        // One number per kind in each of these three sets, in the order zombie, mercenary, looter.
        // They must agree with the idle, dead and damage columns of the kinds test below.
        EXPECT_EQ(IsZombieDeadState(state), In(state, {6, 41, 52}));
        EXPECT_EQ(IsZombieIdleState(state), In(state, {0, 26, 42}));
        EXPECT_EQ(IsZombieTakingDamageState(state), In(state, {5, 28, 45}));
    }
    // Zombies own 0 to 25 and 53 to 55, mercenaries 26 to 41, looters 42 to 52.
    EXPECT_EQ(GetZombieStateKind(25), eZombieKind::ZOMBIE);
    EXPECT_EQ(GetZombieStateKind(41), eZombieKind::MERCENARY);
    EXPECT_EQ(GetZombieStateKind(52), eZombieKind::LOOTER);
    EXPECT_EQ(GetZombieStateKind(53), eZombieKind::ZOMBIE);
    // Numbers off both ends must fall back to the text "None" instead of indexing the table: 58 is
    // the first past its end, and -128 and 127 are the limits of a signed byte.
    for (int32_t outside : {-1, -128, 58, 127, 300}) {
        EXPECT_STREQ(GetZombieStateName(outside), "None") << outside;
        EXPECT_STREQ(GetZombieStateShortName(outside), "None") << outside;
        EXPECT_FALSE(IsRealZombieState(outside)) << outside;
        EXPECT_FALSE(IsZombieDeadState(outside)) << outside;
    }
}

TEST(ZombieRecord, KindsByBodyTypeAndTheirStatesAndNodes) {
    struct tKindCase {
        eZombieKind mKind;
        int32_t mIdle, mDead, mDamage, mNode;
    };
    // The columns follow the member order of tKindCase: idle, dead, taking damage, default
    // animation node. The first three are indexes into LONG_NAMES, so 26, 41 and 28 are the
    // mercenary's idle, dead and damage states.
    const tKindCase KINDS[] = {{eZombieKind::ZOMBIE, 0, 6, 5, 885},
                               {eZombieKind::MERCENARY, 26, 41, 28, 417},
                               {eZombieKind::LOOTER, 42, 52, 45, 391}};
    for (const tKindCase& c : KINDS) {
        const tZombieKindInfo& info = GetZombieKindInfo(c.mKind);
        EXPECT_EQ(info.mIdleState, c.mIdle);
        EXPECT_EQ(info.mDeadState, c.mDead);
        EXPECT_EQ(info.mTakingDamageState, c.mDamage);
        EXPECT_EQ(info.mDefaultAnimNode, c.mNode);
    }
    testsupport::cLoneZombie zombie;
    // The range runs past the known body types on both sides, so the fallbacks for negative and
    // for large values are covered too.
    for (int32_t bodyType = -2; bodyType <= 40; ++bodyType) {
        SCOPED_TRACE(bodyType);
        // 22 alone is a looter and 23 to 26 are mercenaries. Everything else counts as a zombie,
        // including -1, the value a new record carries.
        const eZombieKind expected = bodyType == 22                     ? eZombieKind::LOOTER
                                     : bodyType >= 23 && bodyType <= 26 ? eZombieKind::MERCENARY
                                                                        : eZombieKind::ZOMBIE;
        // The field is written directly and the kind is asked for straight afterwards, so GetKind
        // has to follow mBodyType without any other call in between.
        zombie.mBodyType = bodyType;
        EXPECT_EQ(zombie.GetKind(), expected);
        EXPECT_EQ(zombie.IsBodyType23To26(), expected == eZombieKind::MERCENARY);
        EXPECT_EQ(zombie.IsLooter(), expected == eZombieKind::LOOTER);
        EXPECT_EQ(zombie.IsGasZombie(), bodyType == 28);
        // Body types 0 to 31 have a record of their own, 32 to 35 share record 0, and the rest
        // have none. So 31 gives 31, 33 gives 0, and 36 gives -1.
        const int32_t record = bodyType >= 0 && bodyType <= 31 ? bodyType : bodyType >= 32 && bodyType <= 35 ? 0 : -1;
        EXPECT_EQ(GetBodyTypeRecordIndex(bodyType), record);
    }
}

TEST(ZombieRecord, NewRecordsAndTheArrayThatBindsThem) {
    // A record made on its own has no companion records; the array further down is what supplies
    // them.
    const cZombieInfo fresh;
    EXPECT_EQ(fresh.GetDesiredState(), ZOMBIESTATE_NONE);
    EXPECT_EQ(fresh.mBodyType, -1);
    EXPECT_EQ(fresh.mHealth, 100.0f);
    EXPECT_EQ(fresh.GetUpdateInfo(), nullptr);
    EXPECT_EQ(fresh.GetAnimInfo(), nullptr);
    EXPECT_EQ(fresh.mPoseBuffer, nullptr);
    const tZombiePriorityCalcInfo calc;
    // The low byte holds state 57, "None". Bit 27 is set in a new record and is clear once
    // TakeInUse has run, as the mercenary below shows.
    EXPECT_EQ(calc.mStateWord, (1u << 27) | 57u);
    EXPECT_EQ(calc.mOcclusionCell, -1);
    const tZombieDeadReckonInfo deadReckon;
    for (const tZombieDeadReckonSnapshot& snapshot : deadReckon.mSnapshots) {
        EXPECT_EQ(snapshot.GetState(), ZOMBIESTATE_NONE);
        EXPECT_EQ(snapshot.mAnimation, 0u);
        EXPECT_EQ(snapshot.mHeading, 0.0f);
        EXPECT_EQ(snapshot.mPosition, COORD3(0.0f, 0.0f, 0.0f));
    }

    cZombieTestWorld world;
    cZombieRecordArray& zombies = world.Zombies();
    // This has to be an ASSERT: the loop and the fixed indexes after it make sense only if the
    // array has the expected size.
    ASSERT_EQ(zombies.GetCount(), zombietest::NUM_ZOMBIES);
    for (int32_t i = 0; i < zombies.GetCount(); ++i) {
        cZombieInfo& zombie = zombies[i];
        EXPECT_EQ(zombie.GetZombieIndex(), i);
        EXPECT_EQ(zombie.GetScene(), &world.Scene());
        // The link runs both ways: the zombie finds its dead reckoning entry, and the entry points
        // back at the same zombie.
        EXPECT_EQ(zombie.GetDeadReckonInfo()->mZombie, &zombie);
        // Ready to enter idle from no state, and free.
        EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_IDLE);
        EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_NONE);
        EXPECT_FALSE(zombie.GetKeepUpdating());
        EXPECT_FALSE(zombie.IsInUse());
        EXPECT_EQ(world.Scene().GetEventReferences()->GetZombieInfo(i), nullptr);
    }
    // The parallel entries are distinct and in index order.
    EXPECT_EQ(zombies[1].GetPriorityCalcInfo() - zombies[0].GetPriorityCalcInfo(), 1);
    // Subtracting pointers counts whole entries, not bytes. A difference of 15 therefore means
    // that zombie 15 uses entry 15 of one continuous array.
    EXPECT_EQ(zombies[15].GetDeadReckonInfo() - zombies[0].GetDeadReckonInfo(), 15);
    // Find answers null for an index outside the array, here one past the end and one before the
    // start.
    EXPECT_EQ(zombies.Find(16), nullptr);
    EXPECT_EQ(zombies.Find(-1), nullptr);

    // The arguments are the index, the body type and the appearance variation. Body type 25 lies
    // in the mercenary range 23 to 26.
    cZombieInfo& merc = *zombies.TakeInUse(3, 25, 9);
    const uint32_t word = merc.GetPriorityCalcInfo()->mStateWord;
    // Taking a record does not enter a state: the state byte still reads 57, while bit 8 has been
    // set and bit 27 cleared.
    EXPECT_EQ(word & 0xFFu, 57u);
    EXPECT_NE(word & (1u << 8), 0u);
    EXPECT_EQ(word & (1u << 27), 0u);
    // The body type sits in six bits from bit 16 and the variation in four bits from bit 22, so 25
    // and 9 are stored as 25 << 16 and 9 << 22.
    EXPECT_EQ((word >> 16) & 0x3Fu, 25u);
    EXPECT_EQ((word >> 22) & 0xFu, 9u);
    EXPECT_EQ(merc.GetAppearanceVariation(), 9);
    // Taking the record also enters it in the scene's event references, which held null for a free
    // index. Both directions of the lookup must agree.
    EXPECT_EQ(world.Scene().GetEventReferences()->GetZombieInfo(3), &merc);
    EXPECT_EQ(world.Scene().GetEventReferences()->GetZombieIndex(&merc), 3);
}

// The class gives the body type's health and its name hash, which the class tests compare.
TEST(ZombieRecord, ClassInfoGivesTheBodyTypesHealthAndTheClassesHash) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(0);
    cZombieBehaviourItem headache;
    headache.SetNameHash(HashName("HeadacheZombie"));
    const cZombieBehaviourItem* behaviour = &headache;
    // 40 differs from the body type's 100, so it shows whether SetClassInfo touched the health.
    // With a null class the health stays, while the item is null and the hash 0.
    zombie.mHealth = 40.0f;
    zombie.SetClassInfo(nullptr);
    EXPECT_EQ(zombie.mHealth, 40.0f);
    EXPECT_EQ(zombie.GetBehaviourItem(), nullptr);
    EXPECT_EQ(zombie.mDefinitionHash, 0u);
    // A real class overwrites the current health, here 40 with 100, so calling this on a wounded
    // zombie heals it.
    zombie.SetClassInfo(behaviour);
    EXPECT_EQ(zombie.mHealth, 100.0f);
    EXPECT_EQ(zombie.GetBehaviourItem(), behaviour);
    EXPECT_EQ(zombie.mDefinitionHash, HashName("HeadacheZombie"));
    EXPECT_FALSE(zombie.IsDead());
    tZombieBodyTypeInfo stillborn;
    stillborn.mInitialHealth = 0.0f;
    // The body type info has to be in place before SetClassInfo, because that call is what copies
    // the initial health into the zombie.
    zombie.mBodyTypeInfo = &stillborn;
    zombie.SetClassInfo(behaviour);
    EXPECT_EQ(zombie.mHealth, 0.0f);
    EXPECT_TRUE(zombie.IsDead());
    // A starting health of zero counts as death at once, and bit 13 of the state word is set along
    // with it.
    EXPECT_NE(zombie.GetPriorityCalcInfo()->mStateWord & (1u << 13), 0u);
}

TEST(ZombieRecord, OwnerFourIsNeverLocal) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(2);
    // Four local players against five owners gives twenty pairs. Owner 4 can equal no local player
    // from 0 to 3, so it comes out as not local each time.
    for (int32_t local = 0; local < 4; ++local) {
        world.SetLocalPlayer(local);
        for (int32_t owner = 0; owner <= 4; ++owner) {
            zombie.SetOwner(owner);
            EXPECT_EQ(zombie.GetOwner(), owner);
            EXPECT_EQ(zombie.IsLocallyOwned(), owner == local) << local << " " << owner;
        }
    }
    // The ownership lock and the release acknowledgements live beside the owner in the flags word.
    zombie.SetOwner(1);
    zombie.SetOwnershipLocked(true);
    // 9 is above the limit, so the count is held at MAX_DESTROY_ACKS, and the surplus must not
    // spill into neighbouring bits of the flags word.
    zombie.SetDestroyAcks(9);
    EXPECT_EQ(zombie.GetDestroyAcks(), cZombieInfo::MAX_DESTROY_ACKS);
    EXPECT_EQ(zombie.GetOwner(), 1);
    EXPECT_TRUE(zombie.IsOwnershipLocked());
    zombie.SetOwnershipLocked(false);
    EXPECT_FALSE(zombie.IsOwnershipLocked());
    // What remains is owner 1 in the low bits and the count of 4 from bit 20 up, 0x400001 in all.
    // The lock bit has left no trace.
    EXPECT_EQ(zombie.GetDeadReckonInfo()->mFlags, 1u | (4u << 20));
}

TEST(ZombieRecord, SettersRefuseNaNAndKeepTheOldValue) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(1);
    const COORD3 at(1.0f, 2.0f, 3.0f);
    // Each field gets a good value that no case below would write, so an unwanted change shows up
    // in the comparisons.
    zombie.StorePosition(at);
    zombie.SetHeading(0.5f);
    zombie.SetHeightOffset(0.25f);
    zombie.SetDesiredHeading(-1.0f);
    zombie.SetHealth(30.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        const char* mExpression;
        // A plain function pointer is enough because the lambdas in the table capture nothing; the
        // zombie and the value come in as arguments.
        void (*mSet)(cZombieInfo&, float);
    };
    // The text in each row is the asserted expression as the recorder sees it, parameter name
    // included. Renaming a setter's parameter therefore means changing its row.
    const tCase CASES[] = {
        {"!IsNan(pos.x)", [](cZombieInfo& z, float v) { z.StorePosition(COORD3(v, 0.0f, 0.0f)); }},
        {"!IsNan(pos.y)", [](cZombieInfo& z, float v) { z.StorePosition(COORD3(0.0f, v, 0.0f)); }},
        {"!IsNan(pos.z)", [](cZombieInfo& z, float v) { z.StorePosition(COORD3(0.0f, 0.0f, v)); }},
        {"!IsNan(heading)", [](cZombieInfo& z, float v) { z.SetHeading(v); }},
        {"!IsNan(value)", [](cZombieInfo& z, float v) { z.SetHeightOffset(v); }},
        {"!IsNan(desired_heading)", [](cZombieInfo& z, float v) { z.SetDesiredHeading(v); }},
        {"!IsNan(health)", [](cZombieInfo& z, float v) { z.SetHealth(v); }},
    };
    for (const tCase& c : CASES) {
        // Several rows raise the same "bad param" message, so without clearing, an earlier row
        // could satisfy the check for a later one.
        cAssertRecorder::Clear();
        c.mSet(zombie, nan);
        EXPECT_TRUE(cAssertRecorder::Saw(c.mExpression)) << c.mExpression;
        EXPECT_TRUE(cAssertRecorder::Saw("bad param, this will lead to crashes")) << c.mExpression;
        // All fields are compared after every row, whichever setter ran. For positions this also
        // shows that one NaN component refuses the whole vector: the zeros passed for the other
        // two must not be stored either.
        EXPECT_EQ(zombie.GetPosition(), at);
        EXPECT_EQ(zombie.GetHeading(), 0.5f);
        EXPECT_EQ(zombie.mHeightOffset, 0.25f);
        EXPECT_EQ(zombie.mDesiredHeading, -1.0f);
        EXPECT_EQ(zombie.mHealth, 30.0f);
        // NaN compares false with everything, so a health test could go either way on it. The
        // zombie must stay alive at its old 30.
        EXPECT_FALSE(zombie.IsDead());
    }
    cAssertRecorder::Clear();
    zombie.StorePosition(COORD3(4.0f, 5.0f, 6.0f));
    // The guard has to be silent for ordinary numbers, so no assert at all may be recorded here.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(zombie.GetPosition(), COORD3(4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(std::isfinite(zombie.GetPosition().x));
}

TEST(ZombieRecord, MissingPriorityRecordAssertsAndAnswersNeutrally) {
    cZombieInfo zombie;
    cAssertRecorder::Clear();
    EXPECT_EQ(zombie.GetPosition(), COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(cAssertRecorder::Saw("mZombiePriorityCalcInfo"));
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_NONE);
    EXPECT_FALSE(zombie.IsInUse());
    EXPECT_EQ(zombie.GetOwner(), tZombieDeadReckonInfo::OWNER_NONE);
    // Neither setter has a checked result here; the point is that both can be called on a record
    // without companions and return.
    zombie.SetHealth(0.0f);
    zombie.SetDesiredState(ZOMBIESTATE_CHASE, true);
    // The getters above have already recorded this same expression, so the list is emptied to
    // prove that UpdateStateMachine raises it by itself.
    cAssertRecorder::Clear();
    zombie.UpdateStateMachine(nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("mZombiePriorityCalcInfo"));
    // The recorder is shared by all tests in the program, so the expected asserts are removed
    // before the next one runs.
    cAssertRecorder::Clear();
}

TEST(ZombieRecord, HandlesResolveOnlyWhileTheRecordLastsAsTaken) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(4);
    const tZombieHandle handle = tZombieHandle::Of(&zombie);
    EXPECT_EQ(handle.Get(), &zombie);
    zombie.MarkFree();
    EXPECT_EQ(handle.Get(), nullptr);
    // The same index gives the same record at the same address, yet the old handle stays empty. A
    // handle must therefore check more than the pointer.
    world.Spawn(4);
    EXPECT_EQ(handle.Get(), nullptr);  // reused: another zombie now
    EXPECT_EQ(tZombieHandle::Of(&zombie).Get(), &zombie);
    EXPECT_EQ(tZombieHandle::Of(nullptr).Get(), nullptr);
    // A default handle was never bound to a record, and IsSet reports that without resolving
    // anything.
    EXPECT_FALSE(tZombieHandle().IsSet());
}

TEST(ZombieRecord, AHandleOutlivingItsArrayResolvesToNoneWithoutReadingIt) {
    // Made with new so that its life can end in the middle of the test while the handle goes on.
    auto* first = new cZombieRecordArray(4);
    const tZombieHandle handle = tZombieHandle::Of(first->TakeInUse(2));
    // Without this check the null results below would prove nothing, since a handle that never
    // resolved would pass them too.
    ASSERT_NE(handle.Get(), nullptr);
    delete first;  // a level change: the actor holding the handle stays
    EXPECT_EQ(handle.Get(), nullptr);
    // An array made where the old one lay, its record in use again: still not the handle's zombie.
    cZombieRecordArray second(4);
    second.TakeInUse(2);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(tZombieHandle::Of(&second[2]).Get(), &second[2]);
    // A new array can lie over the old one at another offset: the old address then falls inside a record.
    const auto* inside = reinterpret_cast<const cZombieInfo*>(reinterpret_cast<const char*>(&second[1]) + 8);
    // An address counts as live only when it is exactly the start of a record. This one lies 8
    // bytes into record 1 and must be turned down, although it is within the array's memory.
    EXPECT_FALSE(cZombieRecordArray::IsLiveRecord(inside));
    EXPECT_TRUE(cZombieRecordArray::IsLiveRecord(&second[1]));
}

TEST(ZombieRecord, SnapshotAndVariationWordsKeepTheirFields) {
    tZombieDeadReckonSnapshot snapshot;
    snapshot.SetSequence(63);
    snapshot.mAnimation = 0x1234;
    snapshot.mHeading = 2.0f;
    snapshot.mPosition = COORD3(1.0f, 1.0f, 1.0f);
    snapshot.SetState(ZOMBIESTATE_ATTACK);
    // The shift pushes the top three of the sixteen bits out of the word, which is well defined
    // for unsigned values. Bits 19 to 31 are all set afterwards.
    snapshot.mPacked |= 0xFFFFu << 19;  // a target id
    snapshot.Clear();
    EXPECT_EQ(snapshot.GetSequence(), 63);
    EXPECT_EQ(snapshot.GetState(), ZOMBIESTATE_NONE);
    // Clear resets the state to 57 and wipes the target id but keeps the sequence number, which
    // occupies six bits from bit 13.
    EXPECT_EQ(snapshot.mPacked, (63u << 13) | 57u);
    // 63 is the largest value six bits hold, so 64 wraps round to 0 instead of reaching the target
    // id above it.
    snapshot.SetSequence(64);
    EXPECT_EQ(snapshot.GetSequence(), 0);

    testsupport::cLoneZombie zombie;
    // -8 to 7 is the full range of a signed four-bit number, so each negative choice must get its
    // sign back when it is read.
    for (int32_t choice = -8; choice <= 7; ++choice) {
        zombie.SetDeathAnimChoice(choice);
        EXPECT_EQ(zombie.GetDeathAnimChoice(), choice);
    }
    zombie.mVariation |= 0xE0000000u;  // bits 29 to 31 are somebody else's
    // The loop left the choice at 7, so reading 0 afterwards is the work of SyncDeadPose. It must
    // clear its own field without writing the whole word.
    zombie.SyncDeadPose();
    EXPECT_EQ(zombie.GetDeathAnimChoice(), 0);
    EXPECT_EQ(zombie.mVariation & 0xE0000000u, 0xE0000000u);
}

// A zombie is simulated elsewhere when another player owns it; the shared owner 4 is nobody's.
TEST(ZombieRecord, AZombieIsRemoteWhenAnotherPlayerOwnsIt) {
    cScene scene;
    testsupport::cLoneZombie zombie(&scene);
    // Each row is the local player, the owner and whether the zombie is remote. {0, 4, 0} and {1,
    // 4, 0} show that being not local is not the same as being remote.
    const int32_t cases[][3] = {{0, 0, 0}, {0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {0, 4, 0}, {1, 4, 0}, {3, 2, 1}};
    for (const auto& c : cases) {
        scene.SetLocalUserPlayer(c[0]);
        zombie.SetOwner(c[1]);
        EXPECT_EQ(zombie.IsRemote(), c[2] != 0) << c[0] << " " << c[1];
    }
}

TEST(ZombieRecord, BoneMatricesComeFromThePoseBuffer) {
    testsupport::cLoneZombie zombie;
    EXPECT_EQ(zombie.GetBoneMatrix(0), nullptr);
    cAnimationPoseBuffer pose;
    // Three matrices make 0 to 2 the valid bone indexes; 3 and -1 below are the nearest values
    // outside.
    ASSERT_TRUE(pose.AllocateMatrices(3));
    zombie.mPoseBuffer = &pose;
    EXPECT_EQ(zombie.GetBoneMatrix(2), &pose.GetMatrices()[2]);
    EXPECT_EQ(zombie.GetBoneMatrix(3), nullptr);
    EXPECT_EQ(zombie.GetBoneMatrix(-1), nullptr);
}

// A prop of one item kind, and the handler services that say what an actor holds.
class cKindProp : public cProp {
public:
    // The leading :: is needed because the member function of the same name, which takes no
    // argument, hides the global one inside the class.
    explicit cKindProp(int32_t kind) : cProp(nullptr), mHash(::GetItemNameHash(kind)) {}
    uint32_t GetItemNameHash() const override { return mHash; }

private:
    uint32_t mHash;
};
class cHoldingServices : public cHandlerServices {
public:
    // The held prop is given for the one matching actor; any other actor gets null, as if its
    // hands were empty.
    cProp* GetHeldObject(cGameActor* actor) override { return actor == mHolder ? mHeld : nullptr; }
    cGameActor* mHolder = nullptr;
    cProp* mHeld = nullptr;
};

TEST(ZombieRecord, HeldZombiesNameTheImpalingPropTheirHolderHolds) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(8);
    cHoldingServices services;
    world.Scene().GetAIManager()->SetHandlerServices(&services);
    cKindProp impaling(322);
    cKindProp other(301);
    cGameActor* holder = world.Scene().GetPlayer(0);
    services.mHolder = holder;
    services.mHeld = &impaling;
    // The holder, its prop and the link are all in place before the state is, so the first null
    // below can come only from the state.
    world.UpdateInfo(8).mHoldingActor = holder;
    EXPECT_EQ(zombie.GetHoldingProp(), nullptr) << "not held";
    // The state is written straight into the priority record, which skips the state machine and
    // anything it does on entering a state.
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_HELDBYACTOR);
    EXPECT_EQ(zombie.GetHoldingProp(), &impaling);
    services.mHeld = &other;
    EXPECT_EQ(zombie.GetHoldingProp(), nullptr) << "another kind of prop";
    // The right prop is put back first, so that the missing holder is the only reason for the null
    // that follows.
    services.mHeld = &impaling;
    world.UpdateInfo(8).mHoldingActor = nullptr;
    EXPECT_EQ(zombie.GetHoldingProp(), nullptr) << "nobody holds it";
    // The services object is declared after the world and so is destroyed before it. Taking it out
    // here keeps the manager from holding a dangling pointer while the world is torn down.
    world.Scene().GetAIManager()->SetHandlerServices(nullptr);
}

TEST(ZombieRecord, MoveRequestsGoToTheUpdateInfoAndRefuseANaNHeading) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(9);
    zombie.SetMoveRequest(true, 0xBEEF, 1.25f, true);
    // A reference, not a copy, so the later checks see the live request and notice any write to
    // it.
    const tZombieUpdateInfo::tMoveRequest& request = world.UpdateInfo(9).mMoveRequest;
    EXPECT_TRUE(request.mPendingHit);
    EXPECT_EQ(request.mAnimation, 0xBEEFu);
    EXPECT_EQ(request.mHeading, 1.25f);
    EXPECT_TRUE(request.mRestart);
    cAssertRecorder::Clear();
    zombie.SetMoveRequest(false, 1, std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_TRUE(cAssertRecorder::Saw("!IsNan(desired_heading)"));
    // The request is refused as a whole: animation 1 was a good value, but it must not be stored
    // beside a bad heading.
    EXPECT_EQ(request.mAnimation, 0xBEEFu);
    EXPECT_EQ(request.mHeading, 1.25f);
    cAssertRecorder::Clear();
    // Only the zombie's pointer is cut. The world still has the update info, so the reference
    // stays valid and shows that nothing was written.
    zombie.mUpdateInfo = nullptr;
    zombie.SetMoveRequest(false, 2, 0.0f, false);
    EXPECT_EQ(request.mAnimation, 0xBEEFu);
}

TEST(ZombieRecord, HeldStatesGrappleLinksAndTheHolderHeightAnimations) {
    cZombieTestWorld world;
    cZombieInfo& zombie = world.Spawn(4);
    cGameActor holder(&world.Scene());
    struct tCase {
        const char* mName;
        int32_t mState;
        int32_t mDesired;
        bool mHeldByLink;
        bool mHeld;
    };
    // A zombie counts as held through its current state, its desired state or a link to an actor.
    // The "asked to be held" row matters because the zombie is still chasing when the answer turns
    // true.
    const tCase cases[] = {
        {"slot machine", ZOMBIESTATE_SLOTFONDLING, ZOMBIESTATE_IDLE, false, true},
        {"held by an actor", ZOMBIESTATE_HELDBYACTOR, ZOMBIESTATE_IDLE, false, true},
        {"ragdoll", ZOMBIESTATE_RAGDOLL, ZOMBIESTATE_IDLE, false, true},
        {"asked to be held", ZOMBIESTATE_CHASE, ZOMBIESTATE_HELDBYACTOR, false, true},
        {"grapple link", ZOMBIESTATE_CHASE, ZOMBIESTATE_CHASE, true, true},
        {"chasing", ZOMBIESTATE_CHASE, ZOMBIESTATE_CHASE, false, false},
        {"dead", ZOMBIESTATE_DEAD, ZOMBIESTATE_DEAD, false, false},
    };
    for (const tCase& c : cases) {
        zombie.GetPriorityCalcInfo()->SetState(c.mState);
        zombie.SetDesiredState(c.mDesired, false);
        // The link is written in every row, null included, so the grapple row cannot leak into the
        // two rows after it.
        world.UpdateInfo(4).mHoldingActor = c.mHeldByLink ? &holder : nullptr;
        EXPECT_EQ(zombie.IsHeldOrRagdoll(), c.mHeld) << c.mName;
    }
    world.UpdateInfo(4).mHoldingActor = nullptr;
    // The last row left the zombie dead and not held, so the grabbing link alone turns the answer
    // to true.
    world.UpdateInfo(4).mGrabbingActor = &holder;
    EXPECT_TRUE(zombie.IsHeldOrRagdoll());
    world.UpdateInfo(4).mGrabbingActor = nullptr;

    // Only while a scripted animation plays, and only for the seven animations.
    tZombieUpdateInfo& info = world.UpdateInfo(4);
    for (uint32_t hash : cZombieInfo::HOLDER_GROUND_HEIGHT_ANIMATIONS) {
        info.mCurrentAnimation = hash;
        info.mSpecialAnimation = false;
        EXPECT_FALSE(zombie.IsAtHolderGroundHeight()) << hash;
        info.mSpecialAnimation = true;
        EXPECT_TRUE(zombie.IsAtHolderGroundHeight()) << hash;
    }
    // mSpecialAnimation is still true from the loop, so this shows that the flag is not enough
    // when the hash is not on the list.
    info.mCurrentAnimation = 0x0D9B173Du;
    EXPECT_FALSE(zombie.IsAtHolderGroundHeight());

    // Bit 2 of the body's flag byte follows bit 0 of the value; the other bits stay.
    info.mFlagByte1 = 0xF3;
    // 3 has bit 0 set, so bit 2 goes on and 0xF3 becomes 0xF7. 2 has bit 0 clear although it is
    // not zero, so the next call turns the bit off again.
    zombie.SetBodyFlagBit2(3);
    EXPECT_EQ(info.mFlagByte1, 0xF7);
    zombie.SetBodyFlagBit2(2);
    EXPECT_EQ(info.mFlagByte1, 0xF3);
    zombie.mUpdateInfo = nullptr;
    EXPECT_FALSE(zombie.IsAtHolderGroundHeight());
    zombie.SetBodyFlagBit2(1);  // no body: nothing to change
}

TEST(ZombieRecord, TheSendDelayCountsDownInItsFiveBitsAndStopsAtZero) {
    struct tCase {
        uint32_t mFlags;
        uint32_t mExpected;
    };
    // All bits except the countdown's 13 to 17. Starting with the neighbours set reveals any carry
    // or borrow that leaves the field.
    constexpr uint32_t OTHERS = ~tZombieDeadReckonInfo::SEND_COUNTDOWN_MASK;
    // At 0 a plain subtraction would borrow from bit 18 and wrap the countdown to 31. Going from
    // 16 to 15 changes all five bits of the field at once.
    const tCase cases[] = {
        {OTHERS, OTHERS},               // 0: the whole word unchanged
        {OTHERS | (1u << 13), OTHERS},  // 1 to 0, bits 0-12 and 18-31 kept
        {OTHERS | (31u << 13), OTHERS | (30u << 13)},
        {16u << 13, 15u << 13},
    };
    for (const tCase& c : cases) {
        tZombieDeadReckonInfo record;
        record.mFlags = c.mFlags;
        record.DecrementSendDelay();
        EXPECT_EQ(record.mFlags, c.mExpected) << std::hex << c.mFlags;
    }
}

TEST(ZombieRecord, BoundsRecordsStartOnTheHalfMetreGridWithNoIndexes) {
    tZombieBoundsInfo bounds;
    // Filling the record with a non-zero pattern first means that a checked field which Init
    // forgets keeps 0xA5 bytes and fails its check, instead of passing on memory that happened to
    // be zero.
    std::memset(static_cast<void*>(&bounds), 0xA5, sizeof(bounds));
    bounds.Init();
    EXPECT_EQ(bounds.mBoxMin, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bounds.mBoxMax, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bounds.mCellSize, 0.5f);
    // The inverse is stored beside the size, 1 / 0.5 = 2, so the two have to be changed together.
    EXPECT_EQ(bounds.mInverseCellSize, 2.0f);
    EXPECT_EQ(bounds.mWord, 0);
    // Index fields start at -1 because 0 would be a valid index; the plain words and values start
    // at 0.
    EXPECT_EQ(bounds.mIndexes[0], -1);
    EXPECT_EQ(bounds.mIndexes[1], -1);
    EXPECT_EQ(bounds.mWords[0], 0);
    EXPECT_EQ(bounds.mWords[1], 0);
    EXPECT_EQ(bounds.mIndex, -1);
    for (const tZombieBoundsInfo::tReferenceBlock& block : bounds.mReferences) {
        EXPECT_EQ(block.mWords[0], 0);
        EXPECT_EQ(block.mWords[1], 0);
        EXPECT_EQ(block.mFlag, 0);
        EXPECT_EQ(block.mWord, 0);
        EXPECT_EQ(block.mValues[0], 0.0f);
        EXPECT_EQ(block.mValues[1], 0.0f);
        EXPECT_EQ(block.mPoint, COORD3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(block.mTail[0], 0.0f);
        EXPECT_EQ(block.mTail[1], 0.0f);
    }
    // This flag starts at 1, unlike the second flag, so zeroing the whole record would not be a
    // substitute for Init.
    EXPECT_EQ(bounds.mActive, 1);
    EXPECT_EQ(bounds.mSecondFlag, 0);
    EXPECT_EQ(bounds.mThirdPoint, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bounds.mValues[0], 0.0f);
    EXPECT_EQ(bounds.mValues[1], 0.0f);
}

}  // namespace
