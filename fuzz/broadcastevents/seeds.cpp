// Writes the seed corpus of the event reader's fuzz target with the game's own writers: one unit of
// every type as freshly built, and the events of this core with their fields filled.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/debug.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/online/onlinesession.h"

namespace {

bool WriteUnit(const std::string& path, cBroadcastEvent& event, float x, int32_t user = 1) {
    event.StampHeader(user, 7);
    uint8_t bytes[256] = {};
    cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    event.WriteHeader(nullptr, writer);
    tBroadcastMessage envelope;
    envelope.Init(event.mBroadcastType, event.mRoutingMode, 1, x, 0.0f, 0.0f, true);
    envelope.SetLength(writer.GetPosition());
    uint8_t unit[512] = {};
    int32_t size = envelope.WriteToWire(bytes, unit, sizeof(unit));
    if (size <= 0) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(unit, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    std::fclose(file);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_broadcastevents_seeds");
    if (folder.empty()) return 2;
    int written = 0;
    for (int32_t type = 0; type < NUM_BROADCAST_EVENT_TYPES; ++type) {
        alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
        cBroadcastEvent* event = ConstructBroadcastEvent(type, storage, sizeof(storage));
        if (!event) continue;
        if (WriteUnit(folder + "/type" + std::to_string(type), *event, type % 2 ? 1.5f : 0.0f)) ++written;
        DestroyBroadcastEventInPlace(event);
    }
    cPlayCinematicBroadcastEvent cinematic(1, "cs_intro", true);
    cinematic.SetActorSwap("cast_a", "cast_b", COORD3(1.0f, 2.0f, 3.0f), 0.5f);
    written += WriteUnit(folder + "/cinematic_swap", cinematic, 0.0f);
    cLevelTransitionBroadcastEvent level;
    level.mAction = 0;
    level.mFlags[1] = true;
    std::strcpy(level.mName, "entry_north");
    written += WriteUnit(folder + "/level_transition", level, 0.0f);
    cNPCPartyBroadcastEvent party;
    party.mAction = 5;
    std::strcpy(party.mNPCName, "survivor");
    written += WriteUnit(folder + "/npc_party_name", party, 0.0f);
    // The combo station's events of each action as their senders fill them; the references travel
    // as none here.
    for (int32_t action = 0; action <= 3; ++action) {
        cPlayerInteractWithComboStationBroadcastEvent interact;
        interact.Set(action, nullptr, nullptr, nullptr, 1);
        written += WriteUnit(folder + "/combo_interact_" + std::to_string(action), interact, 0.0f);
    }
    for (int32_t action = 0; action <= 4; ++action) {
        cCreateCombinationPropBroadcastEvent combination;
        combination.mAction = action;
        combination.mGrantAccess = true;
        combination.mRequest.mSubType = 2;
        written += WriteUnit(folder + "/combo_create_" + std::to_string(action), combination, 0.0f);
    }
    // The world-enemy exchange of a boss battle: a client's request and the host's answer.
    cBossBattleActionBroadcastEvent ask;
    ask.SetKind2(7);
    written += WriteUnit(folder + "/battle_enemies_ask", ask, 0.0f);
    const int32_t enemies[5] = {0, 3, 17, 8190, 4};
    cBossBattleActionBroadcastEvent answer;
    answer.SetEnemies(7, enemies, 5);
    written += WriteUnit(folder + "/battle_enemies_answer", answer, 0.0f);
    // The train's timing the host sends through the chase.
    cBossBattleActionBroadcastEvent timing;
    timing.SetSpeed(3.5f, 0.85f, 1.1f);
    written += WriteUnit(folder + "/battle_train_timing", timing, 0.0f);
    // The helicopter battle's crane alarm, on and off, and its two placements: one of an animation no
    // bank holds and one whose places are no numbers.
    for (int32_t action : {5, 6}) {
        cBossBattleActionBroadcastEvent alarm;
        alarm.mAction = action;
        alarm.mBattleType = 6;
        written += WriteUnit(folder + "/battle_crane_alarm_" + std::to_string(action), alarm, 0.0f);
    }
    const QUAT turn(0.0f, 0.247404f, 0.0f, 0.968912f);
    cBossBattleActionBroadcastEvent place;
    place.SetHeli("no_such_animation", COORD3(4.0f, 6.0f, 14.0f), turn);
    written += WriteUnit(folder + "/battle_heli_place", place, 0.0f);
    cBossBattleActionBroadcastEvent placeWithCrane;
    placeWithCrane.SetHeliAndCrane("helicopter_idle_Anim.anm", COORD3(4.0f, 6.0f, 14.0f), turn,
                                   COORD3(std::numeric_limits<float>::quiet_NaN(), 0.5f, 4.0f),
                                   QUAT(0.0f, 0.0f, 0.0f, std::numeric_limits<float>::infinity()));
    written += WriteUnit(folder + "/battle_heli_place_crane", placeWithCrane, 0.0f);
    // Grell's throw of the held target as his logic tells his battle, one with a direction that is no
    // number, and a shot of his machine gun as his driver sends it.
    cBossBattleActionBroadcastEvent grellThrow;
    grellThrow.SetThrowDir(1.5707964f);
    grellThrow.mBattleType = 2;
    written += WriteUnit(folder + "/battle_grell_throw", grellThrow, 0.0f);
    grellThrow.SetThrowDir(std::numeric_limits<float>::quiet_NaN());
    written += WriteUnit(folder + "/battle_grell_throw_nan", grellThrow, 0.0f);
    cGunShotFiredBroadcastEvent grellShot;
    grellShot.mShotStartPosition = COORD3(2.0f, 1.4f, 3.0f);
    grellShot.mShotEndPosition = COORD3(2.5f, 1.2f, 12.0f);
    grellShot.mShotSpread = 0.15f;
    written += WriteUnit(folder + "/gun_shot_grell", grellShot, 0.0f);
    // The hangman battle's noose actions, each with the fields its action carries, and its disarm.
    for (int32_t action = 0; action <= 6; ++action) {
        cHangmanNooseActionBroadcastEvent noose;
        noose.Set(action);
        if (action == 3) noose.SetLaunch(COORD3(0.0f, 0.5f, 1.0f), 6.0f);
        written += WriteUnit(folder + "/hangman_noose_" + std::to_string(action), noose, 0.0f);
    }
    cHangmanDisarmBroadcastEvent disarm;
    disarm.mImpulseVelocity = COORD3(3.5f, 4.0f, -3.5f);
    disarm.mPlayEffect = true;
    written += WriteUnit(folder + "/hangman_disarm", disarm, 0.0f);
    // The gunship's three actions: a blast, its scenery, a barrage trail.
    cGunshipDestroyGeoBroadcastEvent blast;
    blast.SetKind0(4);
    written += WriteUnit(folder + "/gunship_blast", blast, 0.0f);
    cGunshipDestroyGeoBroadcastEvent scenery;
    scenery.SetKind1(14);
    written += WriteUnit(folder + "/gunship_scenery", scenery, 0.0f);
    cGunshipDestroyGeoBroadcastEvent trail;
    trail.SetTrail(COORD3(1.0f, 20.0f, 2.0f), COORD3(3.0f, 0.0f, 4.0f));
    written += WriteUnit(folder + "/gunship_trail", trail, 0.0f);
    // The button games' events: the KC counter's pairing and phases, the crank's codes, each diva
    // game's codes (a start, a hit, a miss, a result, finished) and a boss grab's start and end. The
    // actors travel as none, the receiver resolving nobody.
    for (int32_t phase : {0, 3, 4, 5, 6}) {
        cKCBroadcastEvent counter;
        counter.Set(nullptr, nullptr, phase, phase == 0);
        written += WriteUnit(folder + "/kc_counter_" + std::to_string(phase), counter, 0.0f);
    }
    for (int32_t code = 1; code <= 5; ++code) {
        cKCBroadcastEvent crank;
        crank.SetKind1(nullptr, code, code == 3 ? 0.25f : -1.0f);
        written += WriteUnit(folder + "/kc_crank_" + std::to_string(code), crank, 0.0f);
    }
    for (int32_t action = 0; action <= 2; ++action) {
        for (int32_t code : {2, 3, 5, 6, 7, 9, 14, 19}) {
            cDivaMinigameBroadcastEvent diva;
            if (action == 0) diva.SetKind0(nullptr, code, -1.0f);
            if (action == 1) diva.SetKind1(nullptr, code, -1.0f);
            if (action == 2) diva.SetKind2(nullptr, code, -1.0f);
            written += WriteUnit(folder + "/diva_" + std::to_string(action) + "_" + std::to_string(code), diva, 0.0f);
        }
    }
    for (int32_t state : {0, 1}) {
        cBossMinigameBroadcastEvent grab(nullptr, nullptr, state, state == 0, state == 0 ? 12 : -1, 4.0f, false);
        written += WriteUnit(folder + "/boss_minigame_" + std::to_string(state), grab, 0.0f);
    }
    // The diva battle's games with codes past their range, and the mascot's hat game started and ended
    // by the charge, local-only as the battle sends them.
    for (int32_t code : {-1, 0, 21, 1000}) {
        cDivaMinigameBroadcastEvent diva;
        diva.SetKind1(nullptr, code, -1.0f);
        written += WriteUnit(folder + "/diva_range_" + std::to_string(code + 1), diva, 0.0f);
    }
    for (int32_t state : {1, 4}) {
        cBossMinigameBroadcastEvent hat(nullptr, nullptr, state, true, state == 1 ? 30 : 0, state == 1 ? 5.0f : 0.0f,
                                        true);
        written += WriteUnit(folder + "/mascot_hat_game_" + std::to_string(state), hat, 0.0f);
    }
    // The KC Overtime battle's firework attacks, each type and one past them.
    for (int32_t type = 0; type <= 3; ++type) {
        cKCFireworksBroadcastEvent fireworks;
        fireworks.mFireworksType = type;
        fireworks.mLocation = COORD3(-0.2f, 10.2f, -26.6f);
        written += WriteUnit(folder + "/kc_fireworks_" + std::to_string(type), fireworks, 0.0f);
    }
    // The bike's impact on a struck prop: one as the battle sends it, one whose damage is no number.
    cUltimateFanActionBroadcastEvent impact;
    impact.Set(nullptr, COORD3(1.0f, 0.5f, 2.0f), 30.0f, COORD3(1767.8f, 0.0f, -1767.8f));
    written += WriteUnit(folder + "/ultimatefan_impact", impact, 0.0f);
    impact.Set(nullptr, COORD3(1.0f, 0.5f, 2.0f), std::numeric_limits<float>::quiet_NaN(), COORD3(0.0f, 0.0f, 0.0f));
    written += WriteUnit(folder + "/ultimatefan_impact_nan", impact, 0.0f);
    // The pike's eight kinds as the lone machine (user 0) sends them, over drop point 4: the drop with
    // both offsets packed, a join, a press, a closing, a final score, a verdict, a launch, a ready.
    const int32_t pike[8][4] = {{0, 4, 4, (10 << 16) | 0xFFEC}, {2, 4, 0, 10}, {3, 4, 0, 0}, {5, 4, 4, 0},
                                {6, 4, 0, 11},                   {1, 4, 0, 1},  {4, 0, 0, 0}, {7, 0, 0, 0}};
    for (const auto& unit : pike) {
        cPikeBroadcastEvent event(unit[0], unit[1], unit[2], unit[3]);
        written += WriteUnit(folder + "/pike_" + std::to_string(unit[0]), event, 0.0f, 0);
    }
    cSyncPointBroadcastEvent sync(2, 1);
    written += WriteUnit(folder + "/sync_point", sync, 0.0f);
    // The quit exchange: a HostBoot of every reason, and one past them, from each of the four users.
    for (int32_t user = 0; user < 4; ++user)
        for (int32_t reason = 0; reason <= 16; ++reason) {
            cHostBootBroadcastEvent boot;
            boot.mLogoutReason = reason;
            written += WriteUnit(folder + "/host_boot_" + std::to_string(user) + "_" + std::to_string(reason), boot,
                                 0.0f, user);
        }
    std::printf("%d seeds written to %s\n", written, folder.c_str());
    return written > 0 ? 0 : 1;
}
