// Fuzz target of the save loader: the first byte picks the path. Even: the bytes are a save file,
// read and verified by the save device from a temporary save folder. 1: the bytes are a payload whose
// sections (unlocks, statistics, a slot's character and world) are read into the profile and the
// economy values, which must then hold only values in their ranges. 3: the bytes begin a front-end
// payload whose front area (the options record, the slot-header table, each slot's header values and
// the profile) the save and load wrapper reads; options it takes must be in range, and the slot screens'
// case picture and clock lines of every header it holds stay inside their list and buffer. 5: the bytes
// are the game data a co-op partner hands a joining player, read as one slot's sections.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/debug.h"
#include "platform/online/protect.h"
#include "source/common/economy/economyvalues.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/custom/mainmenu/femmgameselect.h"
#include "source/common/fe/screen/fesaveloadwrapper.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"
#include "source/common/storage/savedevice.h"

namespace {
std::string gFolder;
cFESaveLoadWrapper* gWrapper = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    // The seeds were protected under this key folder, so a seed container verifies.
    const char* keys = std::getenv("GM_FUZZ_KEY_FOLDER");
    online::SetProtectionKeyFolder(keys != nullptr ? keys : "/tmp/gm_fuzz_savefile_keys");
    online::SetSignedInUser(nullptr);
    char folder[] = "/tmp/gm_fuzz_savefile_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    gFolder = folder;
    cSaveDevice::SetRootFolder((gFolder + "/").c_str());
    cSaveDevice::Create();
    if (cSaveDevice::CreateSaveFolder() <= 0) std::abort();
    cGameData::Create();
    // The world section ends with the economy values' record.
    cEconomyValues::Create();
    gWrapper = new cFESaveLoadWrapper(cFESaveLoadWrapper::tWorld());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) == 0) {
        const std::string path = gFolder + "/saves/gravemarch2.sav";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return 0;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        // The payload size the front end would allocate, or one that fits this file exactly.
        const int32_t overhead = int32_t(online::GetProtectedSize(4)) * 2 + 4;
        const int32_t payload = (data[0] & 2) ? cSaveDevice::FRONT_END_PAYLOAD_SIZE : int32_t(bytes.size()) - overhead;
        if (payload < 0 || payload > cSaveDevice::MAX_PAYLOAD_SIZE) return 0;
        cSaveDevice::AllocateBuffer(payload);
        if (cSaveDevice::BeginRead("gravemarch2.sav")) {
            const uint32_t status = cSaveDevice::Update();
            if (status != 0x50000 && status != 0x50003) __builtin_trap();
            if (status == 0x50000 && cSaveDevice::GetPayloadSize() == cSaveDevice::FRONT_END_PAYLOAD_SIZE)
                cGameData::Instance()->ReadSlot(cSaveDevice::GetPayload(0), size_t(cSaveDevice::GetPayloadSize()), 0);
        }
        cSaveDevice::FreeBuffers();
    } else if ((data[0] & 3) == 3) {
        std::vector<uint8_t> payload(size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE), 0);
        std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), payload.size())), payload.begin());
        cGameData::Instance()->GetTracker()->ResetAll();
        cGameOptions options;
        options.mMusicLevel = 4;
        const bool read = gWrapper->ReadFrontArea(payload.data(), int32_t(payload.size()), options, true);
        if (read && !options.IsValid()) __builtin_trap();
        if (!read && options.mMusicLevel != 4) __builtin_trap();
        if (!cGameData::Instance()->GetTracker()->IsValid()) __builtin_trap();
        // What the slot screens show of each header, this edition's and the other's.
        constexpr int32_t FRAMES = fegameselect::FRAME_NO_CASE + 1;
        for (int32_t slot = 0; slot < tSaveSlotSummary::NUM_ENTRIES; ++slot) {
            for (const tSaveSlotSummaryEntry* entry :
                 {&options.mSlotHeaders.mEntries[slot], &options.mTransferHeaders[slot]}) {
                for (const bool prologue : {false, true}) {
                    const int32_t frame = fegameselect::CaseImageFrame(entry->mTitle, entry->mTitleFromMission != 0,
                                                                       entry->mMissionDetail != 0, prologue, FRAMES);
                    if (frame < 0 || frame >= FRAMES) __builtin_trap();
                }
                char line[fegameselect::TEXT_LENGTH + 1];
                line[fegameselect::TEXT_LENGTH] = 'x';
                fegameselect::FormatDayAndTime(line, fegameselect::TEXT_LENGTH, entry->mDay, entry->mHour,
                                               entry->mMinute);
                if (line[fegameselect::TEXT_LENGTH] != 'x') __builtin_trap();
            }
        }
    } else if ((data[0] & 7) == 5) {
        cGameData& game = *cGameData::Instance();
        game.GetTracker()->ResetAll();
        game.ReadSlotAt(bytes.data(), bytes.size());
        if (!game.GetTracker()->IsValid()) __builtin_trap();
    } else {
        cGameData& game = *cGameData::Instance();
        game.GetTracker()->ResetAll();
        const uint32_t mode = cGameData::MODE_READ;
        game.ReadUnlocks(bytes.data(), bytes.size(), mode);
        game.ReadStatistics(bytes.data(), bytes.size(), mode);
        game.ReadSlotCharacter(bytes.data(), bytes.size(), mode);
        game.ReadSlotWorld(bytes.data(), bytes.size(), mode);
        if (!game.GetTracker()->IsValid()) __builtin_trap();
        const cEconomyValues& values = *GetEconomyValues();
        if (values.GetKeyCount() < 0 || values.GetKeyCount() > cEconomyValues::MAX_KEYS) __builtin_trap();
        if (gQuellixPurchaseCount < 0 || gQuellixPurchaseCount >= cEconomyValues::NUM_QUELLIX_PRICES) __builtin_trap();
        // Whatever the bytes, an outfit name that names clothing files is a plain name of at most 31
        // characters.
        for (int32_t part = 0; part < cPlayerDataTracker::NUM_OUTFIT_PARTS; ++part)
            if (!cPlayerDataTracker::IsOutfitPartName(game.GetTracker()->GetOutfitPartName(part))) __builtin_trap();
    }
    return 0;
}
