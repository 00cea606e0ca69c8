// The survivors' morale: the fading anger, the morale hit with its leave decision, and the reaction
// table.
#include "source/common/ai/moralemanager/moralemanager.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/assets/levelnames.h"

namespace {

constexpr float DIVA_HARD_HIT = 100.0f;
// Both limits are exclusive, so a blow of exactly 100 falls in the middle band and one of exactly
// 55 in the lowest.
constexpr float DIVA_MEDIUM_HIT = 55.0f;
constexpr float M_SCALE = 1.1f;
// Hurt of 0.01 or less from one hit adds no anger. Above that, 0.3 of the excess does.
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

constexpr float HURT_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float STANDING_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr float REST_COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};

// Stacks the three lengths end to end from the head upwards. An empty part draws no line.
void DrawBars(cDebugRender* render, const COORD3& at, const tMoraleBars& bars) {
    COORD3 from = at + COORD3(0.0f, cMoraleManager::BAR_HEAD_HEIGHT, 0.0f);
    const float* colours[3] = {HURT_COLOUR, STANDING_COLOUR, REST_COLOUR};
    const float lengths[3] = {bars.mHurt, bars.mStanding, bars.mRest};
    for (int32_t n = 0; n < 3; ++n) {
        const COORD3 to = from + COORD3(0.0f, lengths[n], 0.0f);
        if (lengths[n] > 0.0f) render->DrawLineSimple(from, to, colours[n], 0.0f, 0);
        from = to;
    }
}

}  // namespace

// Only the anger recovers here; the hurt stays as the hits left it. The anger stops at zero.
void cMoraleManager::Update(float frameTime) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr) return;
    cDebugRender* render = GetDebugRender();
    // Clearing the pointer lets the one null test in the loop cover both a missing renderer and
    // switched-off lines.
    if (render != nullptr && !render->AreLinesEnabled()) render = nullptr;
    cGameActor* survivors[MAX_SURVIVORS] = {};
    // The count is capped at the array's size, so a larger number returned by the world can't run
    // the loop past its end.
    const int32_t count = std::min(world->GetSurvivors(survivors, MAX_SURVIVORS), MAX_SURVIVORS);
    for (int32_t n = 0; n < count; ++n) {
        tSurvivorMorale* morale = survivors[n] != nullptr ? world->GetMorale(survivors[n]) : nullptr;
        if (morale == nullptr) continue;
        const float rate = world->IsNamed(survivors[n], DIVA) ? DIVA_RECOVERY_RATE : RECOVERY_RATE;
        morale->mAnger = std::max(0.0f, morale->mAnger - rate * frameTime);
        if (render != nullptr) DrawBars(render, world->GetPosition(survivors[n]), GetBars(*morale));
    }
}

// The stored values may grow past 1, so they are clamped here for display only. The parts add up
// to 1 and none is negative: hurt 0.3 with anger 0.5 gives 0.3, 0.2 and 0.5, while hurt 1.4 gives
// 1, 0 and 0.
tMoraleBars cMoraleManager::GetBars(const tSurvivorMorale& morale) {
    tMoraleBars bars;
    bars.mHurt = std::clamp(morale.mHurt, 0.0f, 1.0f);
    const float standing = std::clamp(std::max(morale.mHurt, morale.mAnger), 0.0f, 1.0f);
    bars.mStanding = standing - bars.mHurt;
    bars.mRest = 1.0f - standing;
    return bars;
}

// The factor grows with the blow: for the diva 50 counts as 100, 60 as 240 and 120 as 1200.
float cMoraleManager::ScaleDamage(float damage, bool diva) {
    if (!diva) return damage;
    if (damage > DIVA_HARD_HIT) return damage * 10.0f;
    if (damage > DIVA_MEDIUM_HIT) return damage * 4.0f;
    return damage * 2.0f;
}

// The heading is 0 along +z and a quarter turn (about 1.57) along +x; height plays no part.
// Without a world or a survivor it stays 0.
tMoraleCommand cMoraleManager::CommandTowardsPoint(int32_t code, cGameActor* survivor, const COORD3& to) {
    tMoraleCommand command;
    command.mCode = code;
    command.mSurvivor = survivor;
    cMoraleWorld* world = GetWorld();
    if (world != nullptr && survivor != nullptr) {
        const COORD3 from = world->GetPosition(survivor);
        command.mHeading = std::atan2(to.x - from.x, to.z - from.z);
    }
    return command;
}

// A missing target still yields a command with its code and survivor, only without target and
// heading, so a hit by no known actor is still reported.
tMoraleCommand cMoraleManager::CommandTowards(int32_t code, cGameActor* survivor, cGameActor* target) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr || target == nullptr) {
        tMoraleCommand command;
        command.mCode = code;
        command.mSurvivor = survivor;
        return command;
    }
    tMoraleCommand command = CommandTowardsPoint(code, survivor, world->GetPosition(target));
    command.mTarget = target;
    return command;
}

// Callers must have checked the world, which is used here untested. When a point is given the
// target is ignored and the commands name no actor. Each member's heading is worked out from its
// own position.
void cMoraleManager::SendToParty(int32_t code, const cGameActor* skipA, const cGameActor* skipB, cGameActor* target,
                                 const COORD3* to) {
    cMoraleWorld* world = GetWorld();
    cGameActor* party[MAX_SURVIVORS] = {};
    const int32_t count = std::min(world->GetPartyMembers(party, MAX_SURVIVORS), MAX_SURVIVORS);
    for (int32_t n = 0; n < count; ++n) {
        if (party[n] == nullptr || party[n] == skipA || party[n] == skipB) continue;
        world->SendCommand(to != nullptr ? CommandTowardsPoint(code, party[n], *to) : CommandTowards(code, party[n], target));
    }
}

// The turn command goes out first, then the morale is judged, then the hit-by record and the party
// are told. Those last two steps also run when the survivor has no morale record or has just been
// sent away. The negated damage test turns away NaN as well as zero and negative damage.
void cMoraleManager::OnMoraleHit(cGameActor* attacker, cGameActor* survivor, int32_t hitKind, float damage) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr || survivor == nullptr || world->IsDead(survivor) || world->IsInSpecialState(survivor) ||
        !(damage > 0.0f) || hitKind == IGNORED_HIT_KIND || world->ExcludesReactions(survivor))
        return;
    world->SendCommand(CommandTowards(COMMAND_HIT, survivor, attacker));
    tSurvivorMorale* morale = world->GetMorale(survivor);
    const float health = world->GetHealth(survivor);
    // The steadying event shields the morale only from a blow the survivor's health outlasts. With
    // 30 health a blow of 20 is ignored, one of 30 is not.
    const bool steadied = world->PlaysSteadyingEvent(survivor) && health - damage > 0.0f;
    if (morale != nullptr && world->IsMoraleActive(survivor) && !steadied) {
        const bool diva = world->IsNamed(survivor, DIVA);
        const float r = world->Random();
        // Taken before this hit is added, so a blow can only raise the chance of leaving for later
        // ones.
        const float standing = std::max(morale->mAnger, morale->mHurt);
        const int32_t tolerated = diva ? 0 : TOLERATED_HITS;
        // At normal health a count of 0 to 3 only gathers hurt, and leaving becomes possible from
        // a count of 4. Below a third of full health the count no longer matters. The diva's
        // tolerance of 0 lets her leave from the first hit.
        const bool worn = morale->mHitCount >= tolerated || health < LOW_HEALTH_FRACTION * world->GetMaxHealth(survivor);
        // One draw serves both tests, so it must fall between the floor and the standing value. At
        // a standing of 0.5 a draw of 0.3 makes a worn survivor leave, while 0.6 or 0.01 doesn't.
        // A standing of 0.02 or less can't lead to leaving.
        if (standing > r && r > LEAVE_FLOOR && worn) {
            dbLog("[MORALE] A survivor loses heart and leaves\n");
            world->SendLeave(survivor);
        } else {
            // A survivor with no health left takes the whole hit rather than a division by zero.
            float m = health > 0.0f ? std::min(1.0f, ScaleDamage(damage, diva) / health) * M_SCALE : 1.0f;
            // For an ordinary survivor with 100 health, a blow of 20 gives m = 0.2 * 1.1 = 0.22
            // and p = 0.21 * 0.3 = 0.063.
            float p = m > P_FLOOR ? (m - P_FLOOR) * P_SCALE : 0.0f;
            // Halving comes after p is derived, so the floor is tested against the full m. The
            // example above becomes 0.11 and 0.0315.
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
    SendToParty(COMMAND_PARTY_HIT, survivor, nullptr, attacker, nullptr);
}

// The command carries only a heading, since a zombie is not a game actor that could be its target.
void cMoraleManager::OnActorStruckZombie(cGameActor* attacker, cZombieInfo* zombie) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr || attacker == nullptr || zombie == nullptr || !world->IsSurvivor(attacker)) return;
    const COORD3 at = world->GetZombiePosition(zombie);
    world->SendCommand(CommandTowardsPoint(COMMAND_STRUCK_ZOMBIE, attacker, at));
    SendToParty(COMMAND_PARTY_STRUCK_ZOMBIE, attacker, nullptr, nullptr, &at);
}

void cMoraleManager::OnReactionHit(cGameActor* attacker, cGameActor* victim, int32_t hitKind) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr || attacker == nullptr || victim == nullptr || world->IsDead(victim) ||
        world->IsInSpecialState(victim) || world->ExcludesReactions(victim))
        return;
    // This concerns the striker, not the victim, and is set before any command goes out.
    if (hitKind == FOLLOWER_HIT_KIND && world->FollowsOtherThan(attacker, victim))
        world->SetStateValue(attacker, FOLLOWER_STRUCK_STATE);
    world->SendCommand(CommandTowards(COMMAND_NPC_HIT, victim, attacker));
    // Striker and victim are both left out; the other members turn to the striker.
    SendToParty(COMMAND_PARTY_NPC_HIT, victim, attacker, attacker, nullptr);
    // The random number is drawn only for a survivor's blow. Other strikers leave the hit-by
    // record alone here.
    if (world->IsSurvivor(attacker) && world->Random() > SURVIVOR_HIT_BY_ABOVE)
        world->SetHitBy(victim, attacker, HIT_BY_DISTANCE, 1.0f);
}

void cMoraleManager::OnAnimationCue(int32_t cue, cGameActor* actor) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr || actor == nullptr || (cue != CUE_FIRST && cue != CUE_SECOND) || !world->IsSurvivor(actor))
        return;
    // Type 10 is the one reaction that needs no reaction flag, so any survivor can answer these
    // cues.
    tMoraleReactionValues values;
    values.mSeconds = CUE_SECONDS;
    SendReaction(CUE_REACTION, actor, values);
}

void cMoraleManager::OnPartyCue(bool second) {
    cMoraleWorld* world = GetWorld();
    // A null player also stands for a missing world, so the one test below covers both.
    cGameActor* player = world != nullptr ? world->GetLocalPlayer() : nullptr;
    if (player == nullptr) return;
    const COORD3 at = world->GetPosition(player);
    cGameActor* party[MAX_SURVIVORS] = {};
    const int32_t count = std::min(world->GetPartyMembers(party, MAX_SURVIVORS), MAX_SURVIVORS);
    cGameActor* nearest = nullptr;
    float best = 0.0f;
    for (int32_t n = 0; n < count; ++n) {
        if (party[n] == nullptr) continue;
        // Squared distances order the members just as real ones would, without a square root. On a
        // tie the earlier member stays.
        const float distance = (world->GetPosition(party[n]) - at).LengthSquared();
        if (nearest == nullptr || distance < best) {
            nearest = party[n];
            best = distance;
        }
    }
    if (nearest != nullptr)
        SendReaction(second ? PARTY_CUE_SECOND_REACTION : PARTY_CUE_FIRST_REACTION, nearest, tMoraleReactionValues());
}

void cMoraleManager::OnPartyWideCue() {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr) return;
    const int32_t level = world->GetCurrentLevel();
    if (level == LEVEL_SAFEHOUSE || level == LEVEL_PROLOGUE_SAFEHOUSE) return;
    cGameActor* party[MAX_SURVIVORS] = {};
    const int32_t count = std::min(world->GetPartyMembers(party, MAX_SURVIVORS), MAX_SURVIVORS);
    for (int32_t n = 0; n < count; ++n)
        if (party[n] != nullptr) SendReaction(PARTY_WIDE_REACTION, party[n], tMoraleReactionValues());
}

void cMoraleManager::OnWeaponHitObjectA(tAIWord attacker, tAIWord victim, tAIWord, tAIWord hitKind, tAIWord damage,
                                        tAIWord) {
    cMoraleWorld* world = GetWorld();
    auto* struck = reinterpret_cast<cGameActor*>(victim);
    // The survivor test has to be made here, because OnMoraleHit doesn't repeat it.
    if (world == nullptr || struck == nullptr || !world->IsSurvivor(struck)) return;
    // The damage word holds a float's bit pattern, so its low 32 bits are reinterpreted, not
    // converted: 0x42C80000 becomes 100.0.
    OnMoraleHit(reinterpret_cast<cGameActor*>(attacker), struck, static_cast<int32_t>(hitKind),
                std::bit_cast<float>(static_cast<uint32_t>(damage)));
}

void cMoraleManager::OnNotify66(cGameActor* attacker, cGameActor* victim, cProp*, int32_t hitKind, float,
                                const COORD3*) {
    OnReactionHit(attacker, victim, hitKind);
}

void cMoraleManager::OnNotify61(cGameActor* killer, cZombieInfo* zombie, cProp*, cZombieInfo*, tAIWord) {
    OnActorStruckZombie(killer, zombie);
}

void cMoraleManager::OnNPCHurt(cZombieInfo*, cGameActor* victim, int32_t hitKind) {
    cMoraleWorld* world = GetWorld();
    if (world != nullptr && victim != nullptr) world->ClearHitBy(victim, hitKind);
}

void cMoraleManager::OnNotify108(tAIWord hit) {
    // A zero word means no hit record and is ignored.
    if (const auto* particle = reinterpret_cast<const cCombatManager::tParticleHit*>(hit))
        OnAnimationCue(particle->mKind, particle->mActor);
}

void cMoraleManager::OnNotify112(cGameActor*) { OnPartyCue(false); }

void cMoraleManager::OnNotify113(cGameActor*, tAIWord) { OnPartyCue(true); }

void cMoraleManager::OnNotify211() { OnPartyWideCue(); }

int32_t cMoraleManager::GetReactionCommand(int32_t type) {
    for (const tReactionRow& row : REACTIONS)
        if (row.mType == type) return row.mCommand;
    return 0;
}

// A type missing from the table is still sent, as command 0, and still returns true. The target is
// the local player unless the type replaces it.
bool cMoraleManager::SendReaction(int32_t type, cGameActor* survivor, const tMoraleReactionValues& values) {
    cMoraleWorld* world = GetWorld();
    if (world == nullptr || survivor == nullptr || !world->IsSurvivor(survivor)) return false;
    if (type != REACTION_ANY_SURVIVOR && !world->HasReactionFlag(survivor)) return false;
    tMoraleCommand command = CommandTowards(GetReactionCommand(type), survivor, world->GetLocalPlayer());
    command.mSeconds = values.mSeconds;
    switch (type) {
        case 0: command.mValue = world->GetHeldItemWorth(survivor); break;
        case 9:
            // The first ratio must be exactly 1 for a value other than 0. Ratios 1 and 0.1 give 1,
            // 1 and 0.15 give 2, and 0.99 gives 0 whatever the second is.
            command.mValue = values.mRatios[0] == 1.0f ? (values.mRatios[1] < 0.15f ? 1 : 2) : 0;
            break;
        case 11:
            // Replaces the player as target even when the given actor is null, and the given angle
            // replaces the heading computed towards the player.
            command.mTarget = values.mActor;
            command.mHeading = values.mAngle;
            break;
        // Only the heading changes; the local player remains the target.
        case 20: command.mHeading = values.mAngle; break;
        default: break;
    }
    world->SendCommand(command);
    return true;
}
