// The player health manager: zombie hits and their deaths, knocks on players with their telemetry
// labels, hits on bosses under the two boss settings, and the local player's health record.
#include "source/common/ai/playerhealthmanager/playerhealthmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/recordingaiinterface.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// Calls the health manager of a game world directly, hit by hit, and reads the outcome in three
// places: the victim's status, the telemetry labels gathered in gLabels, and the notifications
// recorded by mHeard. The fixture installs the poster and the recorder before each test, and the
// tests clear them between cases where a count or label must belong to one hit. A derived fixture
// writes and reads the local player's saved record through the same Serialise call, whose stream
// decides the direction.
std::vector<std::string> gLabels;

tAIWord Word(const void* pointer) { return reinterpret_cast<tAIWord>(pointer); }
// Carries the bits of the float, not its value: 25.0f becomes 0x41C80000, where a plain conversion
// to an integer would give 25. Handlers that take raw words read the damage back from these bits.
tAIWord FloatWord(float value) { return static_cast<tAIWord>(std::bit_cast<uint32_t>(value)); }

// The slot numbers under which the recorder files the death notifications. A boss's death has a
// separate slot for each kind of killer.
constexpr int32_t SLOT_BOSS_KILLED_BY_PLAYER = 73;
constexpr int32_t SLOT_ACTOR_KILLED_BY_ZOMBIE = 74;
constexpr int32_t SLOT_BOSS_KILLED_BY_BOSS = 75;
constexpr int32_t SLOT_BOSS_KILLED_BY_NPC = 76;

class PlayerHealthManager : public ::testing::Test {
protected:
    void SetUp() override {
        mHealth = static_cast<cPlayerHealthManager*>(
            mWorld.Scene().GetAIManager()->GetMember(AI_MEMBER_PLAYER_HEALTH_MANAGER));
        // A fatal failure in SetUp keeps the test body from running, so the tests use mHealth
        // without checking it.
        ASSERT_NE(mHealth, nullptr);
        mHealth->SetNotificationTarget(&mHeard);
        gConfig.soak_test_timer_expired_DONT_USE = 1;
        // The list is global and would otherwise still hold the labels of the test before.
        gLabels.clear();
        mWorld.Scene().GetAIManager()->GetTelemetryManager()->SetPoster(
            [](const char*, int32_t count, const cStringName*, const cStringName* values) {
                for (int32_t i = 0; i < count; ++i) gLabels.push_back(values[i].GetText());
            });
    }
    // mHeard is declared after mWorld and so is destroyed before it. The manager has to let go of
    // it while both still exist.
    void TearDown() override { mHealth->SetNotificationTarget(nullptr); }

    cGameActor* Player(int32_t index) { return mWorld.Scene().GetPlayer(index); }
    // An NPC slot's actor; a boss when boss.
    cGameActor* NPC(int32_t slot, bool boss) {
        cGameActor* npc = mWorld.Scene().GetNPC(slot);
        npc->mRole = ROLE_NPC;
        // Control state 2 is what makes an NPC count as a boss. It is written in both cases, so a
        // slot does not keep the role it had before.
        npc->mControlState = boss ? 2 : 0;
        return npc;
    }
    cHumanStatusInfo& Status(cGameActor* actor) { return actor->GetStatusInfo(); }
    bool Labelled(const char* label) const { return std::find(gLabels.begin(), gLabels.end(), label) != gLabels.end(); }

    cGameWorld mWorld;
    cPlayerHealthManager* mHealth = nullptr;
    cRecordingAIInterface mHeard;
};

TEST_F(PlayerHealthManager, ZombieHitsStampTheTimeExceptLootersAndMercenariesAndAnnounceADeathOnce) {
    struct tCase {
        int32_t mBodyType;
        bool mStamps;
    };
    const tCase cases[] = {{0, true}, {21, true}, {22, false}, {24, false}, {26, false}, {27, true}};
    for (const tCase& c : cases) {
        cZombieInfo zombie;
        zombie.mBodyType = c.mBodyType;
        cGameActor* player = Player(0);
        // The value -1 stands for no hit yet, so a change from it shows a stamp without the test
        // having to know the clock.
        Status(player).mLastZombieHitTime = -1.0f;
        mHealth->OnPlayerHurt(&zombie, player, 0, 5.0f);
        EXPECT_EQ(Status(player).mLastZombieHitTime != -1.0f, c.mStamps) << c.mBodyType;
    }

    cZombieInfo zombie;
    cGameActor* player = Player(0);
    // The health is already at zero before the call. Death follows from the health that is left
    // and not from the damage argument, and OnNPCHurt further down is not even given one.
    Status(player).SetHealth(0.0f);
    mHealth->OnPlayerHurt(&zombie, player, 0, 5.0f);
    // The repeat finds the player already marked dead, and that mark keeps the kill from being
    // announced twice.
    mHealth->OnPlayerHurt(&zombie, player, 0, 5.0f);
    EXPECT_TRUE(Status(player).mDead);
    ASSERT_EQ(mHeard.CountCalls(SLOT_ACTOR_KILLED_BY_ZOMBIE), 1) << "one death, one announcement";
    const tAIRecordedCall& call = mHeard.Calls().back();
    EXPECT_EQ(call.mArguments[0], AIArgumentWord(&zombie));
    EXPECT_EQ(call.mArguments[1], 0u);
    EXPECT_EQ(call.mArguments[2], AIArgumentWord(player));

    // An NPC dies in any case; only a boss's death is announced.
    cGameActor* survivor = NPC(0, false);
    Status(survivor).SetHealth(-1.0f);
    mHealth->OnNPCHurt(&zombie, survivor, 0);
    // The count stays at 1 after this death and goes to 2 only with the boss's below.
    EXPECT_TRUE(Status(survivor).mDead);
    EXPECT_EQ(mHeard.CountCalls(SLOT_ACTOR_KILLED_BY_ZOMBIE), 1);
    cGameActor* boss = NPC(1, true);
    Status(boss).SetHealth(0.0f);
    mHealth->OnNPCHurt(&zombie, boss, 0);
    EXPECT_EQ(mHeard.CountCalls(SLOT_ACTOR_KILLED_BY_ZOMBIE), 2);
}

TEST_F(PlayerHealthManager, KnocksTakeHealthBelowZeroReportTheirLabelAndOnlyAPlayersKnockIsFatal) {
    // The attacker is a boss in all three cases, yet the labels differ, so the label follows from
    // the method called and not from who attacked.
    cGameActor* attacker = NPC(0, true);
    struct tCase {
        int32_t mSlot;
        const char* mLabel;
        bool mFatal;
    };
    const tCase cases[] = {{51, "boss", false}, {52, "npc", true}, {67, "survivor", false}};
    for (const tCase& c : cases) {
        cGameActor* victim = Player(0);
        Status(victim).mFatalHit = false;
        Status(victim).SetHealth(10.0f);
        gLabels.clear();
        // The first and third methods take raw words, so pointers and damage are packed for them;
        // the second takes typed arguments.
        if (c.mSlot == 51)
            mHealth->OnPlayerKnockedA(Word(attacker), Word(victim), 0, 0, FloatWord(25.0f), 0);
        else if (c.mSlot == 52)
            mHealth->OnPlayerKnockedB(attacker, victim, nullptr, 0, 25.0f);
        else
            mHealth->OnPlayerKnockedC(Word(attacker), Word(victim), 0, 0, FloatWord(25.0f), 0);
        // 10 minus 25 leaves -15: a knock does not stop at zero. The victim is still not marked
        // dead, since a knock only takes the health and, in one case, sets the fatal mark.
        EXPECT_FLOAT_EQ(Status(victim).GetHealth(), -15.0f) << c.mLabel;
        EXPECT_TRUE(Labelled(c.mLabel)) << c.mLabel;
        EXPECT_EQ(Status(victim).mFatalHit, c.mFatal) << c.mLabel;
        EXPECT_FALSE(Status(victim).mDead) << c.mLabel;
    }
    EXPECT_TRUE(mHeard.Calls().empty()) << "a knock announces no death";
}

TEST_F(PlayerHealthManager, BossHitsFollowTheBossSettingsAndAnnounceADeathOnce) {
    cGameActor* player = Player(0);
    cGameActor* npc = NPC(0, false);
    cGameActor* otherBoss = NPC(1, true);
    cGameActor* boss = NPC(2, true);
    // Sends a hit to the method that belongs to its slot, so the same steps can run for a player,
    // an NPC and another boss as attacker.
    auto hitBy = [&](int32_t slot, float damage) {
        if (slot == 70) mHealth->OnWeaponHitObjectB(player, boss, nullptr, 0, damage, nullptr);
        if (slot == 68) mHealth->OnBossHitByNPC(npc, boss, nullptr, 0, damage, nullptr);
        if (slot == 71) mHealth->OnBossHitByBoss(Word(otherBoss), Word(boss), 0, 0, FloatWord(damage), 0);
    };

    gConfig.ignore_boss_damage = 1;
    for (int32_t slot : {70, 68, 71}) {
        // With 1 health left, a hit of 10 would kill if it counted, so an unchanged 1 shows that
        // the setting suppresses both the damage and the death.
        Status(boss).SetHealth(1.0f);
        hitBy(slot, 10.0f);
        EXPECT_FLOAT_EQ(Status(boss).GetHealth(), 1.0f) << slot;
    }
    EXPECT_FALSE(Status(boss).mDead);
    gConfig.ignore_boss_damage = 0;

    gConfig.massive_boss_damage = 1;
    // The setting replaces the damage of a player's hit: the 1 passed in becomes 5000, which takes
    // 6000 down to 1000 and is also what the status records as the last hit. The NPC's 1 then
    // counts as it is, 1000 to 999.
    Status(boss).SetHealth(6000.0f);
    hitBy(70, 1.0f);
    EXPECT_FLOAT_EQ(Status(boss).GetHealth(), 1000.0f);
    EXPECT_FLOAT_EQ(Status(boss).mLastHitDamage, 5000.0f);
    hitBy(68, 1.0f);
    EXPECT_FLOAT_EQ(Status(boss).GetHealth(), 999.0f) << "an NPC's hit keeps its damage";
    gConfig.massive_boss_damage = 0;

    struct tCase {
        int32_t mHitSlot;
        int32_t mDeathSlot;
        cGameActor* mAttacker;
    };
    const tCase cases[] = {{70, SLOT_BOSS_KILLED_BY_PLAYER, player},
                           {71, SLOT_BOSS_KILLED_BY_BOSS, otherBoss},
                           {68, SLOT_BOSS_KILLED_BY_NPC, npc}};
    for (const tCase& c : cases) {
        mHeard.ClearCalls();
        Status(boss).mDead = false;
        Status(boss).SetHealth(5.0f);
        hitBy(c.mHitSlot, 5.0f);
        // The first hit takes 5 to 0 and kills; this one lands on a boss already marked dead.
        hitBy(c.mHitSlot, 5.0f);
        EXPECT_TRUE(Status(boss).mDead);
        ASSERT_EQ(mHeard.Calls().size(), 1u) << "a dead boss's later hits report no second kill";
        const tAIRecordedCall& call = mHeard.Calls()[0];
        EXPECT_EQ(call.mSlot, c.mDeathSlot);
        EXPECT_EQ(call.mArguments[0], AIArgumentWord(c.mAttacker));
        EXPECT_EQ(call.mArguments[1], 0u);
        EXPECT_EQ(call.mArguments[2], AIArgumentWord(boss));
    }
}

class PlayerHealthRecord : public PlayerHealthManager {
protected:
    // The record of a health, status byte and meter, as the game writes it.
    std::vector<uint8_t> Record(float health, uint8_t flag, int32_t meter) {
        // The wanted values are put into the live status for the moment of writing. Health and
        // status byte are put back afterwards, so a test can set its starting values first and
        // call this later.
        cHumanStatusInfo& status = Status(Local());
        const float savedHealth = status.GetHealth();
        const uint8_t savedFlag = status.mMeterFlag;
        status.SetHealth(health);
        status.mMeterFlag = flag;
        GetActorComponents(Local())->mMeter = meter;
        std::vector<uint8_t> bytes(cPlayerHealthManager::RECORD_SIZE);
        cSaveStream writing = cSaveStream::Writing(bytes.data(), bytes.size());
        uint32_t cursor = 0;
        EXPECT_TRUE(mHealth->Serialise(&writing, &cursor, 0));
        // The cursor must have moved by the whole record, as whatever is saved next starts there.
        EXPECT_EQ(cursor, cPlayerHealthManager::RECORD_SIZE);
        status.SetHealth(savedHealth);
        status.mMeterFlag = savedFlag;
        return bytes;
    }
    bool Read(const std::vector<uint8_t>& bytes, uint32_t flags) {
        cSaveStream reading = cSaveStream::Reading(bytes.data(), bytes.size());
        uint32_t cursor = 0;
        return mHealth->Serialise(&reading, &cursor, flags);
    }
    cGameActor* Local() { return Player(mWorld.Scene().GetLocalUserPlayer()); }
};

TEST_F(PlayerHealthRecord, RoundTripsAndRestoresAnEmptyHealthOnlyWithTheApplyFlag) {
    cHumanStatusInfo& status = Status(Local());
    status.SetHealth(80.0f);
    const std::vector<uint8_t> saved = Record(60.0f, 1, 30);
    ASSERT_TRUE(Read(saved, 0));
    // The read still succeeds: without the flag the record is gone through but not applied.
    EXPECT_FLOAT_EQ(status.GetHealth(), 80.0f) << "without 0x40000 nothing changes";
    ASSERT_TRUE(Read(saved, cPlayerHealthManager::LOAD_APPLY_FLAG));
    EXPECT_FLOAT_EQ(status.GetHealth(), 60.0f);
    EXPECT_EQ(status.mMeterFlag, 1);
    // The meter is kept as what is missing from 100, so a saved 30 comes back as 70.
    EXPECT_EQ(status.mMeterComplement, 70);

    ASSERT_TRUE(Read(Record(0.0f, 0, 0), cPlayerHealthManager::LOAD_APPLY_FLAG));
    EXPECT_FLOAT_EQ(status.GetHealth(), 50.0f) << "an empty health with the byte clear loads as 50";
}

TEST_F(PlayerHealthRecord, ADamagedRecordAppliesNothing) {
    // The record's bytes as a damaged save may hold them.
    auto bytes = [](float health, uint8_t flag, int32_t meter) {
        std::vector<uint8_t> out(cPlayerHealthManager::RECORD_SIZE);
        const uint32_t h = std::bit_cast<uint32_t>(health);
        const uint32_t m = static_cast<uint32_t>(meter);
        for (int32_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(h >> (8 * i));
        out[4] = flag;
        for (int32_t i = 0; i < 4; ++i) out[5 + i] = static_cast<uint8_t>(m >> (8 * i));
        return out;
    };
    // If the layout here were wrong, the records below would be refused for that and the test
    // would prove nothing.
    ASSERT_EQ(bytes(60.0f, 1, 30), Record(60.0f, 1, 30)) << "the fixture writes what the game writes";
    cHumanStatusInfo& status = Status(Local());
    status.SetHealth(80.0f);
    status.mMeterFlag = 0;
    // The starting values differ from those in the records: 80 against 60, byte 0 against 1,
    // complement 100 against 70. A single field that slipped through would show.
    status.mMeterComplement = 100;
    std::vector<uint8_t> shortRecord = bytes(60.0f, 1, 30);
    shortRecord.pop_back();
    // One fault each: a byte short, a health that is not a number, a negative one, a meter just
    // above 100 and just below 0, and a health far too large. The not-a-number case needs its own
    // check because it compares false with both ends of a range.
    const std::vector<uint8_t> damaged[] = {
        shortRecord,          bytes(std::nanf(""), 1, 30), bytes(-5.0f, 1, 30),
        bytes(60.0f, 1, 101), bytes(60.0f, 1, -1),         bytes(1.0e9f, 1, 30),
    };
    for (size_t i = 0; i < std::size(damaged); ++i) {
        EXPECT_FALSE(Read(damaged[i], cPlayerHealthManager::LOAD_APPLY_FLAG)) << i;
        // A record with a good health of 60 and a meter of 101 must still leave 80 here, so every
        // field has to be checked before the first one is stored.
        EXPECT_FLOAT_EQ(status.GetHealth(), 80.0f) << i;
        EXPECT_EQ(status.mMeterFlag, 0) << i;
        EXPECT_EQ(status.mMeterComplement, 100) << i;
    }
}

}  // namespace
