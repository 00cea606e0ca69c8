// Fuzz target of the animation goal record's receive side: any bytes of any length, on the client of
// a two-machine co-op session, as a unit the session received from the host (the game's receive path
// and StoreReceivedGoal) and as a bare record for the host player's replica; each stored record is
// applied as the client's actor manager applies it. Nothing may crash, read or write outside the
// bytes, or leave the replica at a position that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using gametest::cTwoSceneSession;

cTwoSceneSession& Session() {
    static cTwoSceneSession* session = [] {
        fuzzsupport::QuietStart();
        auto* made = new cTwoSceneSession;
        made->As(cTwoSceneSession::CLIENT, [&] {
            for (int32_t index : {0, 2}) {
                cPlayerActor* player = made->Scene(cTwoSceneSession::CLIENT).GetActorManager()->GetPlayer(index);
                player->mRole = ROLE_PLAYER;
                player->MarkRemote();
            }
        });
        return made;
    }();
    return *session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cTwoSceneSession& session = Session();
    const int32_t length = size > 4096 ? 4096 : static_cast<int32_t>(size);
    session.As(cTwoSceneSession::CLIENT, [&] {
        cActorManager& actors = *session.Scene(cTwoSceneSession::CLIENT).GetActorManager();
        cPlayerActor* replica = actors.GetPlayer(0);
        ReceiveAnimGoalUnit(data, length, cTwoSceneSession::UserOf(cTwoSceneSession::HOST));
        replica->ApplyReceivedGoal();
        replica->StoreReceivedGoal(data, length, cTwoSceneSession::UserOf(cTwoSceneSession::HOST));
        replica->ApplyReceivedGoal();
        const COORD3& p = replica->GetPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
    });
    return 0;
}
