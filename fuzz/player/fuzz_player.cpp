// Fuzz target of what the player AI takes from a peer. The first byte picks the reader; the rest is
// its input. Reader 0: the bytes as a received player snapshot (sender kind, player index and the
// 316-byte animation goal record) through the game's receive path on the client of a two-machine
// co-op session; whatever it accepts is then applied by the player AI's co-op snapshot step and
// replayed by its remote branch over the four player actors. Nothing may crash, read or write outside
// the bytes, leave a replica at a position that is not finite or hand a remote player any command but
// the replay, a scripted request or none.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/animgoalnetservices.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using gametest::cTwoSceneSession;

constexpr int32_t NUM_PLAYERS = 4;

cTwoSceneSession& Session() {
    static cTwoSceneSession* session = [] {
        fuzzsupport::QuietStart();
        auto* made = new cTwoSceneSession;
        made->As(cTwoSceneSession::CLIENT, [&] {
            cActorManager& actors = *made->Scene(cTwoSceneSession::CLIENT).GetActorManager();
            for (int32_t index = 0; index < NUM_PLAYERS; ++index) {
                cPlayerActor* player = actors.GetPlayer(index);
                player->mIndex = index;
                player->mRole = ROLE_PLAYER;
                player->SetInactive(false);
                // The client's own player stays local; the other three are replicas of peers.
                if (index != cTwoSceneSession::UserOf(cTwoSceneSession::CLIENT)) player->MarkRemote();
            }
        });
        return made;
    }();
    return *session;
}

void ReadPlayerSnapshot(const uint8_t* data, int32_t length) {
    cTwoSceneSession& session = Session();
    session.As(cTwoSceneSession::CLIENT, [&] {
        cScene& scene = session.Scene(cTwoSceneSession::CLIENT);
        if (!ReceiveGameAnimGoal(data, length, cTwoSceneSession::UserOf(cTwoSceneSession::HOST))) return;
        auto* playerAI = static_cast<cPlayerAI*>(scene.GetAIManager()->GetMember(AI_MEMBER_PLAYER_AI));
        playerAI->Update(1.0f / 30.0f);
        cActorManager& actors = *scene.GetActorManager();
        for (int32_t index = 0; index < NUM_PLAYERS; ++index) {
            const cPlayerActor* player = actors.GetPlayer(index);
            const COORD3& p = player->GetPosition();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
            if (!player->IsRemote()) continue;
            const int32_t type = playerAI->GetCommand(index)->mType;
            if (type != GOAL_REMOTE_ANIM && type != GOAL_SCRIPT && type != GOAL_NONE) __builtin_trap();
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t length = size - 1 > 4096 ? 4096 : static_cast<int32_t>(size - 1);
    switch (data[0]) {
        case 0: ReadPlayerSnapshot(data + 1, length); break;
        default: break;
    }
    return 0;
}
