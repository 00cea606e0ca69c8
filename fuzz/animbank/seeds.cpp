// Writes the seed corpus of the animation bank fuzz target: banks of our bank writer (the sample zombie
// bank, one with all five channels, a compressed one, one with an entry that is no animation), each under
// a few modes of the first byte.
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "tools/renderdata/renderdata.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_animbank_seeds");
    if (folder.empty()) return 2;
    renderdata::tBytes walk, chain;
    bool ok = renderdata::MakeAnimation(renderdata::SampleCharacterWalk(), &walk) &&
              renderdata::MakeAnimation(renderdata::MakeChainAnimation(5, 4, 8, 30.0f), &chain);
    std::vector<renderdata::tAnimBankFile> banks = {renderdata::SampleZombieBank()};
    renderdata::tAnimBankFile all;
    const char* names[NUM_ANIM_BANK_CHANNELS] = {"walk", "walk_root", "wave", "blink", "grip"};
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel)
        all.mChannels[channel] = {{names[channel], walk}, {std::string(names[channel]) + "_chain", chain}};
    banks.push_back(all);
    renderdata::tAnimBankFile packed = all;
    packed.mCompression = 1;
    banks.push_back(packed);
    renderdata::tAnimBankFile mixed;
    mixed.mChannels[0] = {{"walk", walk}, {"junk", renderdata::tBytes(24, 0x7F)}};
    banks.push_back(mixed);
    for (size_t n = 0; n < banks.size(); ++n) {
        renderdata::tBytes image;
        ok = renderdata::MakeAnimBankImage(banks[n], &image) && ok;
        for (uint8_t mode : {0, 1, 2, 3, 12})
            ok = fuzzsupport::WriteSeed(folder + "/bank" + std::to_string(n) + "_" + std::to_string(mode), mode,
                                        image.data(), image.size()) &&
                 ok;
    }
    return ok ? 0 : 1;
}
