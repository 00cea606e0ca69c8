// Writes the seed corpus of the zombie events' fuzz target with the events' own writers: the type
// byte, then a health change and a dead pose naming records of the target's array.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/online/onlinesession.h"

namespace {

// Without a scene the zombie fields travel as none; the seeds write the indices themselves, as the
// references of a scene would.
bool WriteSeed(const std::string& path, uint8_t type, const uint8_t* body, int32_t length) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(&type, 1, 1, file) == 1 &&
                   std::fwrite(body, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    std::fclose(file);
    return written;
}

int32_t Written(cBroadcastEvent& event, uint8_t* bytes, int32_t capacity) {
    cPacketBuffer writer(bytes, capacity, cPacketBuffer::MODE_BINARY);
    event.Write(nullptr, writer);
    return writer.GetPosition();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_zombieevents_seeds");
    if (folder.empty()) return 1;
    bool ok = true;
    uint8_t bytes[64] = {};
    for (float health : {0.0f, 42.5f, 100.0f}) {
        cZombieHealthChangeBroadcastEvent change(nullptr, health, nullptr, nullptr, 17, -1);
        const int32_t length = Written(change, bytes, sizeof(bytes));
        // The zombie fields (bytes 1 to 4) name records 3 and 4: one free, one in use.
        if (length >= 5) {
            bytes[1] = 0;
            bytes[2] = 3;
            bytes[3] = 0;
            bytes[4] = 4;
        }
        ok = WriteSeed(folder + "/health_" + std::to_string(static_cast<int>(health)), 0, bytes, length) && ok;
    }
    for (int32_t value : {0, 3, 9}) {
        cSyncZombieDeadPoseBroadcastEvent pose;
        pose.mPose = value;
        const int32_t length = Written(pose, bytes, sizeof(bytes));
        if (length >= 2) {
            bytes[0] = 0;
            bytes[1] = 2;
        }
        ok = WriteSeed(folder + "/pose_" + std::to_string(value), 1, bytes, length) && ok;
    }
    // Timed effects: a fire, a freeze, and a freeze at a rate that is not a number.
    cTimedEffectBroadcastEvent fire;
    fire.Set(nullptr, nullptr, 30.0f, nullptr);
    ok = WriteSeed(folder + "/timed_fire", 3, bytes, Written(fire, bytes, sizeof(bytes))) && ok;
    for (float rate : {0.05f, std::numeric_limits<float>::quiet_NaN()}) {
        cTimedEffectBroadcastEvent freeze;
        freeze.SetFreeze(nullptr, nullptr, 4.0f, rate, 1.0f, nullptr);
        const std::string name = std::isnan(rate) ? "/timed_freeze_nan" : "/timed_freeze";
        ok = WriteSeed(folder + name, 3, bytes, Written(freeze, bytes, sizeof(bytes))) && ok;
    }
    return ok ? 0 : 1;
}
