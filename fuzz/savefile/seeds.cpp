// Writes the save loader's seed corpus: containers made by our own save device (a new profile, a full
// front-end payload with a slot) and the bare sections of a profile, each behind the target's path byte.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "platform/online/protect.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"
#include "source/common/storage/savedevice.h"

namespace {

bool WriteSeed(const std::string& folder, const char* name, uint8_t pathByte, const uint8_t* data, size_t size) {
    return fuzzsupport::WriteSeed(folder + "/" + name, pathByte, data, size);
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(uint8_t(c));
    std::fclose(file);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_savefile_seeds");
    if (folder.empty()) return 2;
    const char* keys = std::getenv("GM_FUZZ_KEY_FOLDER");
    online::SetProtectionKeyFolder(keys != nullptr ? keys : "/tmp/gm_fuzz_savefile_keys");
    online::SetSignedInUser(nullptr);
    // The save folder is a scratch folder of its own, so the corpus holds only seed files.
    char scratch[] = "/tmp/gm_fuzz_savefile_seeds_XXXXXX";
    if (mkdtemp(scratch) == nullptr) return 1;
    cSaveDevice::SetRootFolder((std::string(scratch) + "/").c_str());
    cSaveDevice::Create();
    cGameData::Create();
    if (cSaveDevice::CreateSaveFolder() <= 0) return 1;
    cGameData& game = *cGameData::Instance();
    const std::string save = std::string(scratch) + "/saves/gravemarch2.sav";

    // A small container, and the front end's payload with slot 0 filled.
    const int32_t sizes[] = {64, cSaveDevice::FRONT_END_PAYLOAD_SIZE};
    const char* names[] = {"container_small", "container_profile"};
    const uint8_t pathBytes[] = {0, 2};
    for (int32_t i = 0; i < 2; ++i) {
        cSaveDevice::AllocateBuffer(sizes[i]);
        if (i == 1 && !game.WriteSlot(cSaveDevice::GetPayload(0), size_t(sizes[i]), 0)) return 1;
        if (!cSaveDevice::BeginWrite("gravemarch2.sav")) return 1;
        uint32_t status = cSaveDevice::Update();
        while (status == 0x60001) status = cSaveDevice::Update();
        if (status != 0x60000) return 1;
        const std::vector<uint8_t> bytes = ReadWhole(save);
        if (!WriteSeed(folder, names[i], pathBytes[i], bytes.data(), bytes.size())) return 1;
    }
    // The wrapper's front area of a payload: the options record, the slot-header table and the profile.
    {
        std::vector<uint8_t> payload(size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE), 0);
        cFESaveLoadWrapper wrapper{cFESaveLoadWrapper::tWorld()};
        cGameOptions options;
        options.mMusicLevel = 7;
        options.mSlotHeaders.mEntries[1].mFilled = 1;
        options.mSlotHeaders.mEntries[1].mLevel = 6;
        if (!wrapper.WriteFrontArea(payload.data(), int32_t(payload.size()), options)) return 1;
        if (!WriteSeed(folder, "front_area", 3, payload.data(), size_t(cGameData::FRONT_AREA_SIZE))) return 1;
        // The other edition's three saves as the slot screens read them: its cases, a failed and a
        // blacked-out one, a finished game, and a clock past its range.
        const int32_t cases[] = {85235, 85236, 85254};
        for (int32_t slot = 0; slot < tSaveSlotSummary::NUM_ENTRIES; ++slot) {
            tSaveSlotSummaryEntry& entry = options.mSlotHeaders.mEntries[slot];
            entry.mFilled = 1;
            entry.mPlainTitle = slot == 2 ? 0 : 1;
            entry.mTitle = cases[slot];
            entry.mTitleFromMission = slot == 1 ? 1 : 0;
            entry.mMissionDetail = slot == 0 ? 1 : 0;
            entry.mDay = slot + 1;
            entry.mHour = slot == 1 ? 25 : 23;
            entry.mMinute = slot == 0 ? 59 : 61;
            entry.mAreaName = 0;
        }
        if (!wrapper.WriteFrontArea(payload.data(), int32_t(payload.size()), options)) return 1;
        if (!WriteSeed(folder, "front_area_prologue_slots", 3, payload.data(), size_t(cGameData::FRONT_AREA_SIZE)))
            return 1;
    }
    // The game data a co-op partner hands a joining player: one slot's character and world sections.
    {
        std::vector<uint8_t> slot(size_t(cGameData::SLOT_SIZE), 0);
        const int32_t character = game.GetSlotCharacterSize(cGameData::MODE_WRITE);
        if (!game.WriteSlotCharacter(slot.data(), slot.size(), cGameData::MODE_WRITE)) return 1;
        if (!game.WriteSlotWorld(slot.data() + character, slot.size() - size_t(character), cGameData::MODE_WRITE))
            return 1;
        const size_t whole = size_t(character + game.GetSlotWorldSize(cGameData::MODE_WRITE));
        if (!WriteSeed(folder, "joining_partner_data", 5, slot.data(), whole)) return 1;
    }
    std::vector<uint8_t> area(4000, 0);
    if (!game.WriteSlotCharacter(area.data(), area.size(), cGameData::MODE_WRITE)) return 1;
    if (!WriteSeed(folder, "section_character", 1, area.data(),
                   size_t(game.GetSlotCharacterSize(cGameData::MODE_WRITE))))
        return 1;
    if (!game.WriteSlotWorld(area.data(), area.size(), cGameData::MODE_WRITE)) return 1;
    if (!WriteSeed(folder, "section_world", 1, area.data(), size_t(game.GetSlotWorldSize(cGameData::MODE_WRITE))))
        return 1;
    // The same sections of a record grown by play: levels, stat rewards, paid rerodipaths, rerodi kills,
    // collectibles and collected items.
    cPlayerDataTracker& tracker = *game.GetTracker();
    tracker.mLevel = 12;
    tracker.mPrestigePoints = 335000;
    tracker.mHealthBlocks = 7;
    tracker.mCount = 6;
    tracker.mTuningIndex = 1;
    tracker.mFillerRewards[cPlayerDataTracker::FILLER_A] = 1;
    tracker.mFillerRewards[cPlayerDataTracker::FILLER_B] = 4;
    tracker.mRerodiKills[0] = 3;
    tracker.mRerodiKills[1] = 1;
    for (uint32_t key : {0x1234u, 0xBEEFu}) tracker.AwardRerodipathPoints(key, 0);
    tracker.SetCollectibleFlag("TunDra");
    tracker.AddCollectedItem("BeachBall");
    tracker.AddSkill(85019, true);
    // The progress piece's own fields: the special-skill flag, the money spent, a persistent skill
    // with its flag and one the piece leaves out, and outfit names of their own (an empty fourth part
    // that loads as its default).
    tracker.mSpecialSkillFlag = 1;
    tracker.mMoneySpent = 48000;
    tracker.AddSkill(85001, true);
    tracker.AddSkill(85023, true);
    tracker.mOutfit[0].Set("Shirt_Plaid_02");
    tracker.mOutfit[3].Set("");
    tracker.mOutfit[6].Set("Boots_Cowboy");
    const struct {
        const char* mName;
        bool (cGameData::*mWrite)(uint8_t*, size_t, uint32_t);
        int32_t (cGameData::*mSize)(uint32_t);
    } grown[] = {{"section_character_grown", &cGameData::WriteSlotCharacter, &cGameData::GetSlotCharacterSize},
                 {"section_world_grown", &cGameData::WriteSlotWorld, &cGameData::GetSlotWorldSize}};
    for (const auto& section : grown) {
        if (!(game.*section.mWrite)(area.data(), area.size(), cGameData::MODE_WRITE)) return 1;
        if (!WriteSeed(folder, section.mName, 1, area.data(), size_t((game.*section.mSize)(cGameData::MODE_WRITE))))
            return 1;
    }
    // Outfit names a damaged or edited save may hold: a path, one past 31 characters, a blank inside.
    tracker.mOutfit[1].Set("../../saves/gravemarch2");
    tracker.mOutfit[2].Set("Trousers_Long_Name_That_Runs_Past");
    tracker.mOutfit[5].Set("Hat Top");
    if (!game.WriteSlotCharacter(area.data(), area.size(), cGameData::MODE_WRITE)) return 1;
    if (!WriteSeed(folder, "section_character_outfit", 1, area.data(),
                   size_t(game.GetSlotCharacterSize(cGameData::MODE_WRITE))))
        return 1;
    cSaveDevice::Destroy();
    std::error_code removed;
    std::filesystem::remove_all(scratch, removed);
    return 0;
}
