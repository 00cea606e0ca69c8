// Writes the seed corpus of the combat readers' fuzz target with the game's own writers: the bullet
// damage collector's stream record with nothing collected, with the first prop of the target's fixture
// and with no prop, at the most entries; then the limb explosions (limbs, the kill bit alone, a whole
// body), the bullet that struck a prop, and the zombie damage events (by an actor with limbs to lose, by
// a zombie) as their senders fill them; a gun's shot (the fixture's gun stands in for the gun the
// event names none of) and a launch with and without a next projectile; a gun's linked props naming two
// of the fixture's props; a launch and a shot naming the fixture's weaponised vehicle.
#include <string>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/core/broadcastevents.h"

namespace {

using fuzzsupport::WriteSeed;

constexpr uint8_t READER_COLLECTOR = 0;
constexpr uint8_t READER_LIMBS = 1;
constexpr uint8_t READER_BULLET = 2;
constexpr uint8_t READER_DAMAGE = 3;
constexpr uint8_t READER_SHOT = 4;
constexpr uint8_t READER_LAUNCH = 5;
constexpr uint8_t READER_WEAPON_LINKS = 6;
constexpr uint8_t READER_VEHICLE_LAUNCH = 7;
constexpr uint8_t READER_VEHICLE_SHOT = 8;
constexpr int32_t EXPLOSION_ATTACK_TYPE = 15;

// The event's bytes as a peer's unit carries them after its envelope: the header byte and the fields.
bool WriteEvent(const std::string& path, uint8_t reader, cBroadcastEvent& event) {
    event.StampHeader(1, 7);
    uint8_t bytes[256] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    event.WriteHeader(nullptr, writer);
    return WriteSeed(path, reader, bytes, static_cast<size_t>(writer.GetPosition()));
}
// The instance id of the fixture's first prop.
constexpr int32_t FIRST_PROP_ID = 4242;

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_combatevents_seeds");
    if (folder.empty()) return 1;
    bool ok = true;
    const struct {
        const char* mName;
        int32_t mCount;
        bool mProp;
    } records[] = {{"collector_empty", 0, false}, {"collector_prop", 3, true}, {"collector_full", 16, false}};
    for (const auto& record : records) {
        cZombieDamageCollector collector;
        collector.mCount = record.mCount;
        uint8_t bytes[16] = {};
        cAIMemoryStream stream(bytes, sizeof(bytes), false);
        uint32_t cursor = 0;
        ok = collector.Serialise(stream, cursor, nullptr) && ok;
        // The id a writer holding the fixture's first prop sends.
        if (record.mProp && cursor >= 8)
            for (int32_t shift = 0; shift < 32; shift += 8)
                bytes[4 + shift / 8] = static_cast<uint8_t>(FIRST_PROP_ID >> shift);
        ok = WriteSeed(folder + "/" + record.mName, READER_COLLECTOR, bytes, cursor) && ok;
    }
    const struct {
        const char* mName;
        int32_t mLimbs;
        bool mWholeBody;
    } limbs[] = {{"limbs_arm_leg", 0x0A, false}, {"limbs_kill_only", 0x80, false}, {"limbs_whole_body", 0x38, true}};
    for (const auto& limb : limbs) {
        cZombieExplodeLimbsBroadcastEvent event;
        event.Set(nullptr, EXPLOSION_ATTACK_TYPE, 6.0f, COORD3(0.0f, 0.0f, 1.0f), limb.mLimbs, nullptr, nullptr,
                  nullptr);
        event.mFlags[0] = event.mFlags[1] = limb.mWholeBody;
        ok = WriteEvent(folder + "/" + limb.mName, READER_LIMBS, event) && ok;
    }
    cBulletHitDynamicPropBroadcastEvent bullet;
    bullet.mHitPosition = COORD3(0.5f, 1.0f, 0.0f);
    bullet.mHitNormal = COORD3(0.0f, 0.0f, -1.0f);
    bullet.mZoneId = 2;
    bullet.mMaterial = 1;
    ok = WriteEvent(folder + "/bullet_prop", READER_BULLET, bullet) && ok;
    const struct {
        const char* mName;
        int32_t mHitFlags;
        int32_t mAttackerKind;
    } damages[] = {{"damage_by_actor", 0x06, 2}, {"damage_by_zombie", 0, 3}};
    for (const auto& damage : damages) {
        cZombieTakingDamageBroadcastEvent::tPacked packed;
        packed.mZombieIndex = 1;
        packed.mHitFlags = damage.mHitFlags;
        packed.mHitType = EXPLOSION_ATTACK_TYPE;
        packed.mAttackerKind = damage.mAttackerKind;
        packed.mAttackerIndex = damage.mAttackerKind == 3 ? 2 : 0;
        cZombieTakingDamageBroadcastEvent event;
        event.Set(packed, -1, -1, COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 40.0f, 0.5f, 4.0f, -1, 0.0f, 0.0f,
                  nullptr, 255);
        ok = WriteEvent(folder + "/" + damage.mName, READER_DAMAGE, event) && ok;
    }
    cGunShotFiredBroadcastEvent shot;
    shot.mShotStartPosition = COORD3(0.0f, 1.5f, 0.0f);
    shot.mShotEndPosition = COORD3(0.0f, 1.5f, 40.0f);
    shot.mShotDirection = COORD3(0.0f, 0.0f, 1.0f);
    ok = WriteEvent(folder + "/gun_shot", READER_SHOT, shot) && ok;
    const struct {
        const char* mName;
        int32_t mNextId;
    } launches[] = {{"launch_last", -1}, {"launch_next", (4 << 13) | 12}};
    for (const auto& launch : launches) {
        cLaunchProjectileBroadcastEvent event;
        event.Set(nullptr, nullptr, launch.mNextId, COORD3(0.0f, 1.5f, 0.0f), QUAT(), COORD3(0.0f, 4.0f, 12.0f),
                  COORD3(0.0f, 1.0f, 0.0f));
        ok = WriteEvent(folder + "/" + launch.mName, READER_LAUNCH, event) && ok;
        // The same launch from the vehicle (the target's fixture names it).
        ok = WriteEvent(folder + "/vehicle_" + launch.mName, READER_VEHICLE_LAUNCH, event) && ok;
    }
    ok = WriteEvent(folder + "/vehicle_shot", READER_VEHICLE_SHOT, shot) && ok;
    {
        // The portable prop's part (no children, no part mask, no piece), then child, partner and parent.
        uint8_t bytes[64] = {};
        cAIMemoryStream stream(bytes, sizeof(bytes), false);
        uint32_t cursor = 0;
        uint8_t children = 0;
        uint32_t words[] = {0u, 0u, 0u, 0xFFFFFFFFu, static_cast<uint32_t>(FIRST_PROP_ID),
                            static_cast<uint32_t>(FIRST_PROP_ID + 1), 0xFFFFFFFFu};
        bool written = SerializeU8(stream, cursor, children);
        for (uint32_t& word : words) written = written && SerializeU32(stream, cursor, word);
        ok = written && WriteSeed(folder + "/weapon_links", READER_WEAPON_LINKS, bytes, cursor) && ok;
    }
    {
        // The partner is the vehicle's prop (after the three props, the gun and the launcher), the
        // child an id of no prop, with a break generation and a mesh index from the found input.
        uint8_t bytes[64] = {};
        cAIMemoryStream stream(bytes, sizeof(bytes), false);
        uint32_t cursor = 0;
        uint8_t children = 0;
        uint32_t words[] = {0u, 0u, 0x60000000u, 0xC8100040u, static_cast<uint32_t>(FIRST_PROP_ID - 100),
                            static_cast<uint32_t>(FIRST_PROP_ID + 5), 0xFFFFFFFFu};
        bool written = SerializeU8(stream, cursor, children);
        for (uint32_t& word : words) written = written && SerializeU32(stream, cursor, word);
        ok = written &&
             WriteSeed(folder + "/weapon_links_vehicle_partner", READER_WEAPON_LINKS, bytes, cursor) && ok;
    }
    return ok ? 0 : 1;
}
