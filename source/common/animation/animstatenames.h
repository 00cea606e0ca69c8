// The names of the state graph's animation states, by state id. Weapon definitions name the states
// their attacks need; the names are turned into ids once, when a definition is read.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t ANIMSTATE_MAX = 891;  // also the id that means no state

namespace animstatenames_detail {
struct tNamedState {
    int32_t mId;
    const char* mName;
};
// The states gameplay code names; the others have no name here yet and match nothing.
inline constexpr tNamedState NAMED_STATES[] = {
    {25, "AttackFiniteCharge"},
    {27, "AttackSequence"},
    {29, "BikeAttack"},
    {67, "ChargeRun"},
    {122, "DLCWeaponSequence"},
    {162, "FreefallLand"},
    {316, "JumpA"},
    {317, "JumpB"},
    {318, "JumpC"},
    {640, "RunJumpB"},
    {642, "RunJumpC"},
    {643, "RunJumpCWithNPC"},
    {813, "ToAttackFiniteCharge"},
};
constexpr std::array<const char*, ANIMSTATE_MAX> MakeNames() {
    std::array<const char*, ANIMSTATE_MAX> names{};
    for (const char*& name : names) name = "";
    for (const tNamedState& state : NAMED_STATES) names[state.mId] = state.mName;
    return names;
}
}  // namespace animstatenames_detail

inline constexpr std::array<const char*, ANIMSTATE_MAX> gAnimStateNames = animstatenames_detail::MakeNames();

// The id of the state of that name, without regard to case; ANIMSTATE_MAX for none or an empty text.
int32_t FindAnimStateNoCase(const char* text);
