#include "source/common/ai/npcai/assignments/npcaimagicianlogic.h"

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"

namespace {

bool WithinRadius(const COORD3& point, const COORD3& centre, float radius) {
    return (point - centre).Length() <= radius;
}

}  // namespace

void cNPCAIMagicianLogic::Reset() {
    cNPCAIBossLogic::Reset();
    sZoneRecord = tMagicianZoneRecord();
}

int32_t cNPCAIMagicianLogic::ClassifyTargetZone(const cGameActor* actor) const {
    cBattleInterface* battle = GetActiveBattle();
    if (actor == nullptr || battle == nullptr) return ZONE_NONE;
    const tMagicianZoneBossTuning& tuning = gMagicianZoneBossTuning;
    const COORD3 position = actor->GetPosition();
    if (WithinRadius(position, battle->LocalToWorld(tuning.mZone1Center), tuning.mZone1Radius) ||
        WithinRadius(position, battle->LocalToWorld(tuning.mZone1aCenter), tuning.mZone1aRadius))
        return ZONE_CIRCLES;
    // An arena of fewer nodes than the table holds takes the nodes there are.
    cLevelBossNode* found[MAX_ARENA_NODES] = {};
    const int32_t count = battle->FindNodes(ARENA_NODE_KIND, ARENA_NODE_TYPE, found, MAX_ARENA_NODES);
    if (count <= 0) return ZONE_NONE;
    const cBossNode* nodes[MAX_ARENA_NODES] = {};
    for (int32_t i = 0; i < count; ++i) nodes[i] = BattleNodeAt(GetScene(), BattleNodeIndexOf(GetScene(), found[i]));
    return IsPointInNodePolygon(position, nodes, count) ? ZONE_ARENA : ZONE_NONE;
}

void cNPCAIMagicianLogic::UpdateTargetZone(const cGameActor* actor) {
    if (actor == nullptr) return;
    if (cBattleInterface* battle = GetActiveBattle())
        sZoneRecord.mPosition = battle->WorldToLocal(actor->GetPosition());
    const int32_t zone = ClassifyTargetZone(actor);
    if (zone == sZoneRecord.mClass) return;
    sZoneRecord.mClass = zone;
    sZoneRecord.mTime = mClock;
}

int32_t cNPCAIMagicianLogic::ForwardToBattle(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord hitType,
                                             tAIWord damage, tAIWord detail) const {
    cBattleInterface* battle = GetActiveBattleWithIndex(BATTLE_MAGICIANS);
    if (battle == nullptr) return 0;
    battle->OnBossHitByBoss(attacker, victim, object, hitType, damage, detail);
    return 1;
}
