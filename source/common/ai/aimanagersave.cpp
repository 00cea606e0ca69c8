// The AI manager's part of a save file: its save order over the game data's guarded stream.
#include "source/common/ai/aimanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/storage/guardedstream.h"

namespace {

// The guarded stream as the managers' save stream: blocks in order, bounded by the stream.
class cGuardedSaveStream : public cSerializeStream {
public:
    explicit cGuardedSaveStream(cGuardedStream& stream) : mStream(stream) {}
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t) override {
        if (size == 0) return true;
        if (data == nullptr || !mStream.Bytes(data, size)) return false;
        cursor += size;
        return true;
    }
    bool IsReading() const override { return mStream.IsReading(); }

private:
    cGuardedStream& mStream;
};

}  // namespace

bool SerialiseAIManagerSubStream(cGuardedStream& stream, uint32_t mode) {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // Without a running level there is nothing of the AI manager to save or restore.
    if (ai == nullptr) return true;
    cGuardedSaveStream save(stream);
    uint32_t cursor = 0;
    return ai->Serialise(&save, &cursor, mode);
}
