// Fuzz target of the sprite crowd's replay reader: any bytes as two recorded frames (the first half the
// older, the rest the newer), each read back at the fractions 0, 0.5 and 1. A figure's animations must
// stay inside the table and its time a finite number, whatever the frames hold; a frame that is short
// changes nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "source/common/core/replay.h"
#include "source/common/render/spritecrowd.h"

namespace {

using fuzzsupport::Check;

constexpr uint64_t CROWD_ID = 1u << 5;

// A recorded frame of the bytes, as the replay buffer keeps it: one record of the crowd's id.
bool Record(cReplayPacket& writer, cReplayPacket& reader, const uint8_t* data, size_t size) {
    if (!writer.Create(static_cast<uint32_t>(size) + 64u) || !writer.BeginRecord(CROWD_ID)) return false;
    if (size > 0 && !writer.Write(data, static_cast<uint32_t>(size))) return false;
    writer.EndRecord();
    reader.View(writer.GetData(), writer.GetTotalDataLength());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::QuietStart();
    if (size > 4096) return 0;
    const size_t half = size / 2;
    cReplayPacket olderWriter, newerWriter, older, newer;
    if (!Record(olderWriter, older, data, half) || !Record(newerWriter, newer, data + half, size - half)) return 0;
    cSpriteCrowd crowd(nullptr, tSpriteCrowdAssets());
    for (float fraction : {0.0f, 0.5f, 1.0f}) {
        // Each read starts at the frames' records again.
        const bool found = older.Seek(CROWD_ID) && newer.Seek(CROWD_ID);
        const bool read = found && crowd.ReadReplay(older, newer, fraction);
        // A record is padded to four bytes, so a frame three bytes short still holds the crowd's 80.
        const auto held = [](size_t bytes) { return (bytes + 3) / 4 * 4; };
        Check(!read || (held(half) >= cSpriteCrowd::REPLAY_BYTES && held(size - half) >= cSpriteCrowd::REPLAY_BYTES));
        for (int32_t figure = 0; figure < cSpriteCrowd::NUM_FIGURES; ++figure) {
            Check(cSpriteCrowd::IsAnimation(crowd.GetCurrentAnimation(figure)));
            Check(cSpriteCrowd::IsAnimation(crowd.GetRequestedAnimation(figure)));
            Check(std::isfinite(crowd.GetFigureTime(figure)));
        }
    }
    return 0;
}
