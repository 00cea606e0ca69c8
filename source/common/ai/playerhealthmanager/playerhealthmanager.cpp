// The player health manager's hits, deaths and health record.
#include "source/common/ai/playerhealthmanager/playerhealthmanager.h"

#include <bit>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"

namespace {

// The looter and the mercenaries: their hits are no zombie's, so they leave the last-zombie-hit time.
constexpr int32_t FIRST_SQUAD_BODY_TYPE = 22;
// Both ends belong to the range: StampZombieHit tests with >= and <=, so 22 and 26 themselves are
// skipped, while 21 and 27 still stamp.
constexpr int32_t LAST_SQUAD_BODY_TYPE = 26;

// The word must hold the address of a cGameActor, because the cast checks nothing. KnockPlayer and
// HitBoss test the resulting victim for null before using it.
cGameActor* ActorOfWord(tAIWord word) { return reinterpret_cast<cGameActor*>(word); }
tAIWord WordOf(const void* pointer) { return reinterpret_cast<tAIWord>(pointer); }

// The actor's character name for the log ("" without one).
const char* NameOf(const cGameActor* actor) {
    // The actor itself is not tested, so callers pass a non-null one. A missing definition and a
    // definition without a name both end as "", which keeps the log's %s argument valid.
    const cNPCItem* definition = actor->GetCharacterDefinition();
    const char* name = definition != nullptr ? definition->GetName() : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace

float cPlayerHealthManager::FloatOfWord(tAIWord word) {
    // The bits are reinterpreted, not converted: a word of 0x41200000 gives 10.0, not 1092616192.
    // Narrowing first drops whatever the upper half of a wider word holds.
    return std::bit_cast<float>(static_cast<uint32_t>(static_cast<uintptr_t>(word)));
}

cAIInterface* cPlayerHealthManager::Notifications() const {
    // A set target wins even when there is no scene. With neither a target nor a scene the result
    // is null, so callers test it before announcing.
    if (mNotificationTarget) return mNotificationTarget;
    return GetScene() ? GetScene()->GetAIManager() : nullptr;
}

void cPlayerHealthManager::Report(cGameActor* victim, float oldHealth, float newHealth, const char* label) {
    // This goes to the scene's manager directly, not through Notifications(), so a set
    // notification target does not redirect telemetry. Without a scene, manager or telemetry the
    // event is dropped silently.
    cAIManager* ai = GetScene() ? GetScene()->GetAIManager() : nullptr;
    if (cTelemetryManager* telemetry = ai ? ai->GetTelemetryManager() : nullptr)
        telemetry->ReportActorEvent(victim, oldHealth, newHealth, label);
}

void cPlayerHealthManager::StampZombieHit(const cZombieInfo* zombie, cGameActor* victim) {
    // A null zombie passes this test and still stamps the victim.
    if (zombie && zombie->mBodyType >= FIRST_SQUAD_BODY_TYPE && zombie->mBodyType <= LAST_SQUAD_BODY_TYPE) return;
    victim->GetStatusInfo().mLastZombieHitTime = GetScene() ? GetScene()->GetElapsedSeconds() : 0.0f;
}

// ---- Zombie hits ----

void cPlayerHealthManager::OnPlayerHurt(cZombieInfo* zombie, cGameActor* victim, int32_t, float) {
    if (!victim) return;
    cHumanStatusInfo& status = victim->GetStatusInfo();
    // The health is only read here, and the damage argument is ignored. A status that is not human
    // status info is not even marked dead, unlike in OnNPCHurt.
    if (status.GetHealth() <= 0.0f && status.AsHumanStatusInfo()) {
        // A death is announced by the hit that caused it, not again by every later one.
        const bool wasDead = status.mDead;
        status.mDead = true;
        if (!wasDead)
            if (cAIInterface* ai = Notifications()) ai->OnActorKilledByZombie(WordOf(zombie), 0, WordOf(victim));
    }
    // The stamp follows the announcement, so a listener told of the death still sees the previous
    // hit's time. Hits on the already dead stamp too.
    StampZombieHit(zombie, victim);
}

void cPlayerHealthManager::OnNPCHurt(cZombieInfo* zombie, cGameActor* victim, int32_t) {
    if (!victim) return;
    cHumanStatusInfo& status = victim->GetStatusInfo();
    if (status.GetHealth() <= 0.0f) {
        const bool wasDead = status.mDead;
        // The mark is set whether or not the conditions below allow an announcement. A death that
        // goes unannounced here therefore stays so on later hits, since wasDead is then true.
        status.mDead = true;
        if (!wasDead && status.AsHumanStatusInfo() && victim->IsPlayerControlState2())
            if (cAIInterface* ai = Notifications()) ai->OnActorKilledByZombie(WordOf(zombie), 0, WordOf(victim));
    }
    StampZombieHit(zombie, victim);
}

// ---- Knocks on players ----

void cPlayerHealthManager::KnockPlayer(cGameActor* victim, float damage, eKnock kind) {
    if (!victim) return;
    cHumanStatusInfo& status = victim->GetStatusInfo();
    const float old = status.GetHealth();
    // A knock may take the health below 0; the death itself is the health change's to announce.
    const float health = old - damage;
    // With health 30 and damage 45 this passes -15. The report and the fatal test below use that
    // computed value, not one read back from the status.
    status.SetHealth(health);
    static constexpr const char* LABELS[] = {"boss", "npc", "survivor"};
    // The enum value is the index, so the labels must keep the order of eKnock, and a new kind
    // needs a label or the read runs past the array.
    Report(victim, old, health, LABELS[static_cast<int32_t>(kind)]);
    // Exactly 0 counts as fatal. The other two kinds leave the flag alone, and nothing here clears
    // it.
    if (kind == eKnock::NPC && health <= 0.0f) status.mFatalHit = true;
}

void cPlayerHealthManager::OnPlayerKnockedA(tAIWord, tAIWord victim, tAIWord, tAIWord, tAIWord damage, tAIWord) {
    KnockPlayer(ActorOfWord(victim), FloatOfWord(damage), eKnock::BOSS);
}

void cPlayerHealthManager::OnPlayerKnockedB(cGameActor*, cGameActor* victim, cProp*, int32_t, float damage) {
    KnockPlayer(victim, damage, eKnock::NPC);
}

void cPlayerHealthManager::OnPlayerKnockedC(tAIWord, tAIWord victim, tAIWord, tAIWord, tAIWord damage, tAIWord) {
    KnockPlayer(ActorOfWord(victim), FloatOfWord(damage), eKnock::SURVIVOR);
}

// ---- Hits on bosses ----

void cPlayerHealthManager::HitBoss(cGameActor* attacker, cGameActor* victim, float damage, eBossDeath death) {
    if (!victim || gConfig.ignore_boss_damage) return;
    // The damage is replaced, not scaled, and before it is stored, so mLastHitDamage records 5000
    // as well. Ignoring boss damage was tested first and wins when both settings are on.
    if (death == eBossDeath::BY_PLAYER && gConfig.massive_boss_damage) damage = MASSIVE_BOSS_DAMAGE;
    cHumanStatusInfo& status = victim->GetStatusInfo();
    const float before = status.GetHealth();
    status.mLastHitDamage = damage;
    status.SetHealth(before - damage);
    // A boss beaten in play is beaten blow by blow: each of a player's shows in the log.
    if (death == eBossDeath::BY_PLAYER && attacker != nullptr && attacker->IsPlayer())
        dbLog("[AI] Player %d's blow takes boss %s from health %.1f to %.1f\n", attacker->GetPlayerIndex(),
              NameOf(victim), before, status.GetHealth());
    if (status.GetHealth() > 0.0f) return;
    // One kill is reported once: later hits on the dead boss announce nothing.
    const bool wasDead = status.mDead;
    // Marked before the target is looked up, so a kill with nobody to notify is not announced by a
    // later hit either.
    status.mDead = true;
    cAIInterface* ai = Notifications();
    if (wasDead || !ai) return;
    switch (death) {
        case eBossDeath::BY_PLAYER: ai->OnBossKilledByPlayer(WordOf(attacker), 0, victim); break;
        case eBossDeath::BY_BOSS: ai->OnBossKilledByBoss(WordOf(attacker), 0, WordOf(victim)); break;
        case eBossDeath::BY_NPC: ai->OnBossKilledByNPC(WordOf(attacker), 0, WordOf(victim)); break;
    }
}

void cPlayerHealthManager::OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp*, int32_t, float damage,
                                          const COORD3*) {
    HitBoss(attacker, victim, damage, eBossDeath::BY_NPC);
}

// The slot that was called decides the kind of death, not a look at the attacker. Only hits
// arriving here can get the massive damage or the blow-by-blow log line.
void cPlayerHealthManager::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp*, int32_t, float damage,
                                              const COORD3*) {
    HitBoss(attacker, victim, damage, eBossDeath::BY_PLAYER);
}

void cPlayerHealthManager::OnBossHitByBoss(tAIWord attacker, tAIWord victim, tAIWord, tAIWord, tAIWord damage,
                                           tAIWord) {
    HitBoss(ActorOfWord(attacker), ActorOfWord(victim), FloatOfWord(damage), eBossDeath::BY_BOSS);
}

// ---- Health record ----

bool cPlayerHealthManager::Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    if (!stream || !position) return false;
    cScene* scene = GetScene();
    cGameActor* player = scene ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    cHumanStatusInfo* status = player ? &player->GetStatusInfo() : nullptr;
    cActorComponents* components = player ? GetActorComponents(player) : nullptr;
    float health = status ? status->GetHealth() : 0.0f;
    uint8_t statusByte = status ? status->mMeterFlag : 0;
    uint32_t meter = static_cast<uint32_t>(components ? components->mMeter : 0);
    // Without a player the record still takes its place, so the members after it stay in step.
    const bool moved = SerializeF32(*stream, *position, health) && SerializeU8(*stream, *position, statusByte) &&
                       SerializeU32(*stream, *position, meter);
    // The same three calls serve both directions: they write these locals out when saving and
    // overwrite them when loading. Everything below is for loading only.
    if (!stream->IsReading()) return moved;
    // A short record sets nothing, not the part read before the failure.
    if (!moved) {
        dbLog("cPlayerHealthManager: the health record is short; the player's health is left as it is\n");
        return false;
    }
    // This must run before the range test, which refuses negatives: -5 with a clear byte becomes
    // 50, while -5 with the byte set is refused. A NaN fails this comparison and is caught below.
    if (health <= 0.0f && statusByte == 0) health = RESTORED_HEALTH;
    // Read as signed, a stored 0xFFFFFFFF becomes -1 and is refused as negative.
    const int32_t meterValue = static_cast<int32_t>(meter);
    const float maximum = status ? status->GetMaxHealth() : 0.0f;
    // One bad value refuses the whole record before anything is set. The maximum is tested only
    // with a player present; without one it is just a placeholder 0.
    if (!std::isfinite(health) || health < 0.0f || (status && health > maximum) || meterValue < 0 ||
        meterValue > METER_MAX) {
        dbLog("cPlayerHealthManager: a saved health of %f with meter %d is refused\n", static_cast<double>(health),
              meterValue);
        return false;
    }
    // Without the flag or a player, the record has still been read and checked, so this counts as
    // success with nothing applied.
    if ((flags & LOAD_APPLY_FLAG) == 0 || !status) return true;
    status->SetHealth(health);
    status->mMeterFlag = statusByte;
    // The status takes the remainder, so a saved meter of 30 sets 70. The range test above keeps
    // the result within 0 to 100.
    status->mMeterComplement = METER_MAX - meterValue;
    return true;
}
