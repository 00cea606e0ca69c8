// The level frame: the fixed hour and clock, the wait for the main-menu level, and the kept frame.
#include "source/pc/core/levelframe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/renderlib/common/framedump.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/textureutilities.h"
#include "library/renderlib/pc/hwrender.h"
#include "library/systemlib/common/debug.h"
#include "platform/graphics/gldevice.h"
#include "platform/window/window.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/fesystem.h"
#include "source/common/flow/flow.h"
#include "source/common/render/spritecrowd.h"

namespace {

enum class eStage { Off, Waiting, EnteringPlay, Settling, Kept };

struct tLevelFrame {
    eStage mStage = eStage::Off;
    char mFolder[512] = "";
    uint32_t mFrames = 0;        // frames run since the start
    int32_t mSettleLeft = 0;     // frames still to draw before the kept one
    int32_t mSettleFrames = LEVEL_FRAME_SETTLE_FRAMES;
    bool mPlay = false;          // the kept frame is one of play
    bool mReadBackDone = false;  // the draw side's copy of the kept frame
    bool mFailed = false;        // the kept frame was not written
    std::vector<uint32_t> mPixels;
    std::string mRenderer;
    std::vector<uint32_t> mCrowdSheet;  // the sprite crowd's figure sheet, where a crowd draws one
    std::vector<std::string> mCommands;  // the test interpreter's lines, one after each settle
    size_t mNextCommand = 0;
    int32_t mWaitLeft = 0;  // frames a "frames N" line still holds the next line back
};
tLevelFrame gLevelFrame;

// Runs on the draw side at the end of the kept frame's scene, before it is shown.
void ReadBackKeptFrame() {
    gAfterEndOfSceneHook = nullptr;
    auto* device = dynamic_cast<graphics::cGlDevice*>(cDrawRender::DrawInstance()->GetDevice());
    if (device != nullptr && device->ReadBackBuffer(0, 0, LEVEL_FRAME_WIDTH, LEVEL_FRAME_HEIGHT, &gLevelFrame.mPixels))
        gLevelFrame.mRenderer = device->GetRendererName();
    // The crowd's figure sheet as the stands sample it this frame, as 8-bit colours.
    gLevelFrame.mCrowdSheet.clear();
    const cSpriteCrowd* crowd = cSpriteCrowd::Current();
    const tTexture* sheet = crowd != nullptr ? cDrawRender::DrawInstance()->GetTexture(crowd->GetFigureSheet()) : nullptr;
    std::vector<float> texels;
    if (device != nullptr && sheet != nullptr && sheet->mHWTexture.mDeviceTexture &&
        device->ReadTexels(sheet->mHWTexture.mDeviceTexture, 0, 0, &texels) &&
        texels.size() == 4u * cSpriteCrowd::SHEET_WIDTH * cSpriteCrowd::SHEET_HEIGHT) {
        auto byte = [](float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
        gLevelFrame.mCrowdSheet.resize(texels.size() / 4);
        for (size_t i = 0; i < gLevelFrame.mCrowdSheet.size(); ++i)
            gLevelFrame.mCrowdSheet[i] = byte(texels[4 * i + 3]) << 24 | byte(texels[4 * i]) << 16 |
                                         byte(texels[4 * i + 1]) << 8 | byte(texels[4 * i + 2]);
    }
    gLevelFrame.mReadBackDone = true;
}

// The main-menu level (the one the start-up settings choose) in, nothing left to stream and the scene
// running its full update.
bool LevelIsSettled() {
    cLevel* level = cLevel::Instance();
    return level != nullptr && level->GetLevelId() == ChooseMainMenuLevel() && level->IsWorldLoaded() &&
           level->IsLoadComplete(true, false, false) &&
           (cFEScreenManager::Get() == nullptr || !cFEScreenManager::Get()->IsLoadingBlocking());
}

bool HasFrameDump(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("renderframedump_", 0) == 0) return true;
    return false;
}

void WriteKeptFrame() {
    const std::string folder = gLevelFrame.mFolder;
    if (gLevelFrame.mPixels.size() != static_cast<size_t>(LEVEL_FRAME_WIDTH) * LEVEL_FRAME_HEIGHT) {
        // The dump was opened as the frame was drawn: it is the only thing kept, so it must be there.
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error) || !HasFrameDump(folder)) {
            dbPrintf("Level frame: frame %u could not be kept: no frame dump was written in %s\n", gLevelFrame.mFrames,
                     folder.c_str());
            gLevelFrame.mFailed = true;
            return;
        }
        dbLog("Level frame: frame %u kept as its frame dump (no read-back on this device)\n", gLevelFrame.mFrames);
        return;
    }
    tTgaImageDescription picture;
    picture.mWidth = LEVEL_FRAME_WIDTH;
    picture.mHeight = LEVEL_FRAME_HEIGHT;
    picture.mOrder = eTgaPixelOrder::Bgra;
    picture.mPixels = reinterpret_cast<const uint8_t*>(gLevelFrame.mPixels.data());
    const std::string tga = folder + "/levelframe.tga", text = folder + "/levelframe.txt";
    std::FILE* renderer = std::fopen(text.c_str(), "w");
    const bool written = WriteTgaFile(tga.c_str(), picture) && renderer != nullptr &&
                         std::fprintf(renderer, "%s\n", gLevelFrame.mRenderer.c_str()) >= 0;
    if (renderer != nullptr) std::fclose(renderer);
    if (written) {
        dbLog("Level frame: frame %u kept as its frame dump and %s\n", gLevelFrame.mFrames, tga.c_str());
    } else {
        dbPrintf("Level frame: %s could not be written\n", tga.c_str());
        gLevelFrame.mFailed = true;
    }
    if (gLevelFrame.mCrowdSheet.empty()) return;
    picture.mWidth = cSpriteCrowd::SHEET_WIDTH;
    picture.mHeight = cSpriteCrowd::SHEET_HEIGHT;
    picture.mPixels = reinterpret_cast<const uint8_t*>(gLevelFrame.mCrowdSheet.data());
    const std::string sheet = folder + "/crowdsheet.tga";
    if (WriteTgaFile(sheet.c_str(), picture))
        dbLog("Level frame: the sprite crowd's figure sheet kept as %s\n", sheet.c_str());
    else
        dbLog("Level frame: %s could not be written\n", sheet.c_str());
}

}  // namespace

bool SetLevelFrameFolder(const char* folder) {
    if (folder == nullptr || folder[0] == '\0' || std::strlen(folder) >= sizeof(gLevelFrame.mFolder) - 32) return false;
    std::snprintf(gLevelFrame.mFolder, sizeof(gLevelFrame.mFolder), "%s", folder);
    gLevelFrame.mStage = eStage::Waiting;
    gLevelFrame.mFrames = 0;
    cTimeManager::SetDebugHour(LEVEL_FRAME_HOUR);
    cLevel::StartupSettings().mLoadAtOnce = true;
    SetFrameDumpFolder(gLevelFrame.mFolder);
    return true;
}

bool SetLevelFrameSettleFrames(uint32_t frames) {
    if (frames < 1 || frames > static_cast<uint32_t>(LEVEL_FRAME_SETTLE_FRAMES)) return false;
    gLevelFrame.mSettleFrames = static_cast<int32_t>(frames);
    return true;
}

void SetLevelFramePlay(bool play) { gLevelFrame.mPlay = play; }

namespace {

constexpr const char* WAIT_WORD = "frames ";

// The count of a "frames N" line, 0 for a line of the interpreter's.
int32_t WaitFrames(const std::string& line) {
    if (line.compare(0, std::strlen(WAIT_WORD), WAIT_WORD) != 0) return 0;
    const std::string count = line.substr(std::strlen(WAIT_WORD));
    if (count.empty() || count.size() > 4 || count.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int32_t frames = std::stoi(count);
    return frames >= 1 && frames <= LEVEL_FRAME_MAX_WAIT_FRAMES ? frames : -1;
}

// The next line: a wait is taken here, any other goes to the test interpreter. True when it was a wait.
bool RunNextCommand(tLevelFrame& frame, const char* stage) {
    const std::string& line = frame.mCommands[frame.mNextCommand++];
    const int32_t wait = WaitFrames(line);
    if (wait > 0) {
        dbLog("Level frame: %s after %u frames; %d frames before the next\n", stage, frame.mFrames, wait);
        frame.mWaitLeft = wait;
        return true;
    }
    dbLog("Level frame: %s after %u frames; command \"%s\"\n", stage, frame.mFrames, line.c_str());
    GetCustomTestManager().HandleLine(line.c_str());
    return false;
}

}  // namespace

bool AddLevelFrameCommand(const char* line) {
    if (line == nullptr || line[0] == '\0' || std::strlen(line) >= LEVEL_FRAME_COMMAND_LENGTH) return false;
    if (WaitFrames(line) < 0) return false;
    gLevelFrame.mCommands.emplace_back(line);
    return true;
}

bool IsCapturingLevelFrame() { return gLevelFrame.mStage != eStage::Off; }

bool LevelFrameFailed() { return gLevelFrame.mFailed; }

tTicks LevelFrameTicks(tTicks measured) {
    return IsCapturingLevelFrame() ? SecondsToTicks(LEVEL_FRAME_STEP) : measured;
}

void AfterLevelFrame() {
    tLevelFrame& frame = gLevelFrame;
    if (frame.mStage == eStage::Off || frame.mStage == eStage::Kept) return;
    ++frame.mFrames;
    // A wait counts frames whatever else is at rest.
    if (frame.mWaitLeft > 0) {
        --frame.mWaitLeft;
        return;
    }
    if (frame.mStage == eStage::Waiting) {
        if (!LevelIsSettled()) return;
        // The main menu's picture shows the front end's screen too: it waits for the front end to be at
        // rest, before each command and after the last.
        if (!frame.mPlay && !cFESystem::IsSettled()) return;
        // In play the commands wait for play.
        if (!frame.mPlay && frame.mNextCommand < frame.mCommands.size()) {
            RunNextCommand(frame, "settled");
            return;
        }
        if (frame.mPlay) {
            // The front end's way into play, as the test interpreter asks for it (the title menu's start of
            // a story game goes the same way).
            dbLog("Level frame: the main-menu level is in after %u frames; a story game starts\n", frame.mFrames);
            GetCustomTestManager().HandleLine("changeflow cFEToGameFlow");
            frame.mStage = eStage::EnteringPlay;
            return;
        }
        dbLog("Level frame: the main-menu level is in and streaming is idle after %u frames; %d frames more\n",
              frame.mFrames, frame.mSettleFrames);
        frame.mStage = eStage::Settling;
        frame.mSettleLeft = frame.mSettleFrames;
    }
    if (frame.mStage == eStage::EnteringPlay) {
        const cFlow* flow = cFlow::Instance();
        // In play with the in-game set's first screen up and the loading screen gone.
        if (flow == nullptr || flow->GetFlowIndex() != cFlow::FLOW_GAMEPLAY || !LevelIsSettled() ||
            !cFESystem::IsSettled())
            return;
        // The commands run in play, each once the game and the front end are at rest again; the frames
        // counted after the last show what it brought about.
        if (frame.mNextCommand < frame.mCommands.size()) {
            const bool wait = RunNextCommand(frame, "in play");
            if (wait || frame.mNextCommand < frame.mCommands.size()) return;
        }
        dbLog("Level frame: in play after %u frames; %d frames more\n", frame.mFrames, frame.mSettleFrames);
        frame.mStage = eStage::Settling;
        frame.mSettleLeft = frame.mSettleFrames;
    }
    // The frames drawn so far are finished before the next is marked, so that the dump and the read-back
    // both take the frame the main thread submits next, and only that one.
    if (--frame.mSettleLeft > 0) return;
    cDrawRender::WaitForAllDrawsFinished();
    if (frame.mSettleLeft == 0) {
        frame.mReadBackDone = false;
        gAfterEndOfSceneHook = ReadBackKeptFrame;
        gDumpRenderFrame = true;
        return;
    }
    // The kept frame is drawn: written out, and the game ends after one frame more.
    gAfterEndOfSceneHook = nullptr;
    frame.mStage = eStage::Kept;
    WriteKeptFrame();
    window::SetCloseAfterFrames(1);
}

