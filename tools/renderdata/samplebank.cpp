// The default animation bank of the sample data: one animation for each animation reference of the
// sample state graph, under the name whose hash the reference's "File" gives.
#include "tools/renderdata/renderdata.h"

namespace renderdata {

const char* const SAMPLE_DEFAULT_BANK_PATH = "data/anim/default.big";

// The states of the sample graph's walk and run cycle, combo and remote-control pair, the survivors'
// idle and the pick-up; each plays "<state>_Anim".
const char* const SAMPLE_GRAPH_ANIMATIONS[NUM_SAMPLE_GRAPH_ANIMATIONS] = {
    "CasualIdle_Anim.anm",        "IdleToWalk_Anim.anm",   "Walk_Anim.anm",
    "WalkToIdle_Anim.anm",        "IdleToRun_Anim.anm",    "Run_Anim.anm",
    "RunToIdle_Anim.anm",         "CombatIdle_Anim.anm",   "AttackSequence_Anim.anm",
    "BastienLocomotion_Anim.anm", "BastienMelee_Anim.anm", "RemoteControlPing_Anim.anm",
    "RemoteControlPong_Anim.anm", "SIdle_Anim.anm",         "Pickup_Anim.anm",
};

tAnimBankFile SampleDefaultBank() {
    tAnimBankFile bank;
    tBytes inPlace, walk, run;
    if (!MakeAnimation(SampleCharacterWalk(), &inPlace) || !MakeAnimation(SampleCharacterWalkForward(), &walk) ||
        !MakeAnimation(SampleCharacterRunForward(), &run))
        return bank;
    // The walk and run states travel by their pelvis; the rest sway in place.
    const auto bytesOf = [&](const std::string& name) -> const tBytes& {
        if (name == "Walk_Anim.anm" || name == "IdleToWalk_Anim.anm") return walk;
        if (name == "Run_Anim.anm" || name == "IdleToRun_Anim.anm") return run;
        return inPlace;
    };
    // Every channel holds every animation, so that whichever controller plays a sample state (the main
    // one with its root, hand and face channels, or the upper-body, facial and hand ones) binds it.
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel)
        for (const char* name : SAMPLE_GRAPH_ANIMATIONS) bank.mChannels[channel].push_back({name, bytesOf(name)});
    return bank;
}

bool MakeSampleDefaultBank(tBytes* image) {
    const tAnimBankFile bank = SampleDefaultBank();
    return !bank.mChannels[0].empty() && MakeAnimBankImage(bank, image);
}

const char* const SAMPLE_PISTOL_BANK_PATH = "data/anim/weapon/samplepistol.big";

bool MakeSamplePistolBank(tBytes* image) {
    tAnimBankFile bank;
    tBytes walk;
    if (!MakeAnimation(SampleCharacterWalk(), &walk)) return false;
    bank.mChannels[0].push_back({"SamplePistolAim_Anim.anm", walk});
    // The pistol's bank is also the one found by the weapon's name, so it holds the hold animation of
    // the other sample weapons' banks too.
    bank.mChannels[0].push_back({"SamplePistol_hold", walk});
    return MakeAnimBankImage(bank, image);
}

}  // namespace renderdata
