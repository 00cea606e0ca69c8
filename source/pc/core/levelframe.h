// The level frame ("--level-frame=FOLDER"): the game's own run over its data, drawn so that one frame of
// the main-menu level comes out the same every time. The debug hour is fixed at LEVEL_FRAME_HOUR and the
// clock steps LEVEL_FRAME_STEP seconds a frame, whatever the real time; the back buffer is
// LEVEL_FRAME_WIDTH x LEVEL_FRAME_HEIGHT; the level's zone objects are read and made as they are asked for,
// so that what the level holds each frame, and the handles the frame dump names, follow the frames and
// not how fast the loader's threads ran. Once the main-menu level has loaded, streaming is idle, the
// loading screen is gone and the front end's screen is at rest, LEVEL_FRAME_SETTLE_FRAMES frames more (or the count set for the run) are drawn
// so that the exposure settles,
// and the last of them is kept in FOLDER: its frame dump ("renderframedump_%03d.txt") on every device,
// and on the GL device its back buffer as "levelframe.tga" with the renderer in "levelframe.txt" (and
// where a sprite crowd draws, its figure sheet as "crowdsheet.tga", 1024 x 512). Then
// the game ends through its own shutdown. Main thread, but for the read-back on the draw side.
#pragma once

#include <cstdint>
#include <string>

#include "library/systemlib/common/timer.h"

constexpr int32_t LEVEL_FRAME_HOUR = 12;
constexpr float LEVEL_FRAME_STEP = 1.0f / 60.0f;
constexpr int32_t LEVEL_FRAME_WIDTH = 320;
constexpr int32_t LEVEL_FRAME_HEIGHT = 180;
constexpr int32_t LEVEL_FRAME_SETTLE_FRAMES = 60;

// The option's value: false for an empty one or one too long for a path.
bool SetLevelFrameFolder(const char* folder);
// The frames drawn after the level is in, the kept one the last (1 to LEVEL_FRAME_SETTLE_FRAMES; false
// for any other count). A picture that does not follow the exposure needs fewer than the default.
bool SetLevelFrameSettleFrames(uint32_t frames);
// A frame of play instead of the main menu's: once the level is settled, a story game starts as the title
// menu starts one, and the settle frames count from the gameplay flow's first frame.
void SetLevelFramePlay(bool play);
// A line of the test interpreter's own commands, handed to it once the level and the front end are
// settled; each waits for the settle again, in the order given, before the kept frame. False for an
// empty line or one longer than the interpreter takes.
// The line "frames N" is the level frame's own: N frames (1 to LEVEL_FRAME_MAX_WAIT_FRAMES) are drawn
// before the next line, or before the settle frames after the last, so that what a command started (a
// machine's spin, a round's deal) runs its course in the fixed clock; false for any other count.
constexpr int32_t LEVEL_FRAME_COMMAND_LENGTH = 256;
constexpr int32_t LEVEL_FRAME_MAX_WAIT_FRAMES = 1200;
bool AddLevelFrameCommand(const char* line);
bool IsCapturingLevelFrame();
// The kept frame could not be written: the run ends with a failure status rather than success.
bool LevelFrameFailed();
// The frame's ticks: the measured ones, or the fixed step while the level frame is captured.
tTicks LevelFrameTicks(tTicks measured);
// Called by the main loop after each frame it ran.
void AfterLevelFrame();
