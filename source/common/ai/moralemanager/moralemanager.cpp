// The survivors' morale: the fading anger, the morale hit with its leave decision, and the reaction
// table.
#include "source/common/ai/moralemanager/moralemanager.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"

namespace {

constexpr float DIVA_HARD_HIT = 100.0f;
constexpr float DIVA_MEDIUM_HIT = 55.0f;
constexpr float M_SCALE = 1.1f;
constexpr float P_FLOOR = 0.01f;
constexpr float P_SCALE = 0.3f;
constexpr int32_t REACTION_ANY_SURVIVOR = 10;

struct tReactionRow {
    int32_t mType;
    int32_t mCommand;
};
// Reaction types to survivor command codes; any other type sends 0.
constexpr tReactionRow REACTIONS[] = {{0, 10},  {1, 14},  {2, 1},   {3, 2},   {5, 4},   {9, 11},  {10, 12},
                                      {11, 16}, {12, 8},  {13, 17}, {14, 3},  {15, 3},  {16, 15}, {17, 18},
                                      {18, 7},  {19, 5},  {20, 6},  {21, 23}};

}  // namespace

void cMoraleManager::Update(float frameTime) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr) return;
    cGameActor* survivors[MAX_SURVIVORS] = {};
    const int32_t count = std::min(world->GetSurvivors(survivors, MAX_SURVIVORS), MAX_SURVIVORS);
    for (int32_t n = 0; n < count; ++n) {
        tSurvivorMorale* morale = survivors[n] != nullptr ? world->GetMorale(survivors[n]) : nullptr;
        if (morale == nullptr) continue;
        const float rate = world->IsNamed(survivors[n], DIVA) ? DIVA_RECOVERY_RATE : RECOVERY_RATE;
        morale->mAnger = std::max(0.0f, morale->mAnger - rate * frameTime);
    }
}

float cMoraleManager::ScaleDamage(float damage, bool diva) {
    if (!diva) return damage;
    if (damage > DIVA_HARD_HIT) return damage * 10.0f;
    if (damage > DIVA_MEDIUM_HIT) return damage * 4.0f;
    return damage * 2.0f;
}

tMoraleCommand cMoraleManager::CommandTowards(int32_t code, cGameActor* survivor, cGameActor* target) {
    tMoraleCommand command;
    command.mCode = code;
    command.mSurvivor = survivor;
    command.mTarget = target;
    cMoraleWorld* world = GetWorld();
    if (world != nullptr && survivor != nullptr && target != nullptr) {
        const COORD3 from = world->GetPosition(survivor);
        const COORD3 to = world->GetPosition(target);
        command.mHeading = std::atan2(to.x - from.x, to.z - from.z);
    }
    return command;
}

void cMoraleManager::OnMoraleHit(cGameActor* attacker, cGameActor* survivor, int32_t hitKind, float damage) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr || survivor == nullptr || world->IsDead(survivor) || world->IsInSpecialState(survivor) ||
        !(damage > 0.0f) || hitKind == IGNORED_HIT_KIND || world->ExcludesReactions(survivor))
        return;
    world->SendCommand(CommandTowards(COMMAND_HIT, survivor, attacker));
    tSurvivorMorale* morale = world->GetMorale(survivor);
    const float health = world->GetHealth(survivor);
    const bool steadied = world->PlaysSteadyingEvent(survivor) && health - damage > 0.0f;
    if (morale != nullptr && world->IsMoraleActive(survivor) && !steadied) {
        const bool diva = world->IsNamed(survivor, DIVA);
        const float r = world->Random();
        const float standing = std::max(morale->mAnger, morale->mHurt);
        const int32_t tolerated = diva ? 0 : TOLERATED_HITS;
        const bool worn = morale->mHitCount >= tolerated || health < LOW_HEALTH_FRACTION * world->GetMaxHealth(survivor);
        if (standing > r && r > LEAVE_FLOOR && worn) {
            dbLog("[MORALE] A survivor loses heart and leaves\n");
            world->SendLeave(survivor);
        } else {
            // A survivor with no health left takes the whole hit rather than a division by zero.
            float m = health > 0.0f ? std::min(1.0f, ScaleDamage(damage, diva) / health) * M_SCALE : 1.0f;
            float p = m > P_FLOOR ? (m - P_FLOOR) * P_SCALE : 0.0f;
            if (world->GetNearestTargetDistance(survivor) < NEAR_TARGET) {
                m *= 0.5f;
                p *= 0.5f;
            }
            ++morale->mHitCount;
            morale->mHurt += m;
            morale->mAnger += p;
        }
    }
    world->SetHitBy(survivor, attacker, HIT_BY_DISTANCE, 1.0f);
    cGameActor* party[MAX_SURVIVORS] = {};
    const int32_t count = std::min(world->GetPartyMembers(party, MAX_SURVIVORS), MAX_SURVIVORS);
    for (int32_t n = 0; n < count; ++n)
        if (party[n] != nullptr && party[n] != survivor) world->SendCommand(CommandTowards(COMMAND_PARTY_HIT, party[n], attacker));
}

int32_t cMoraleManager::GetReactionCommand(int32_t type) {
    for (const tReactionRow& row : REACTIONS)
        if (row.mType == type) return row.mCommand;
    return 0;
}

bool cMoraleManager::SendReaction(int32_t type, cGameActor* survivor, const tMoraleReactionValues& values) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr || survivor == nullptr || !world->IsSurvivor(survivor)) return false;
    if (type != REACTION_ANY_SURVIVOR && !world->HasReactionFlag(survivor)) return false;
    tMoraleCommand command = CommandTowards(GetReactionCommand(type), survivor, world->GetLocalPlayer());
    switch (type) {
        case 0: command.mValue = world->GetHeldItemWorth(survivor); break;
        case 9:
            command.mValue = values.mRatios[0] == 1.0f ? (values.mRatios[1] < 0.15f ? 1 : 2) : 0;
            break;
        case 11:
            command.mTarget = values.mActor;
            command.mHeading = values.mAngle;
            break;
        case 20: command.mHeading = values.mAngle; break;
        default: break;
    }
    world->SendCommand(command);
    return true;
}
