// The game-show subtitles' cue table and its walk over the playing movie's frames.
#include "source/common/fe/screen/custom/gs/fegsmoviesubtitles.h"

#include <cctype>

#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/core/config.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/screen/custom/gs/fegsworld.h"

namespace {
using tCue = cFEGSMovieSubtitles::tCue;
// Walks the playing movie through its cue list and shows one line of text at a time. A
// movie-started event resets the walk and reads the movie's name, which can turn subtitles off or
// select the outro list. From then on Update picks the list and alternates between two waits: for
// the current cue's first frame, then for its last. The cue number and the showing flag carry the
// walk from one update to the next, and a movie-stopped event hides the text and ends it.
constexpr int32_t NUM_MOVIES = cFEGSMovieSubtitles::NUM_MOVIES;
constexpr int32_t NUM_CUES = cFEGSMovieSubtitles::NUM_CUES;
constexpr uint32_t GROUP = HashName("w_subtitles");
constexpr uint32_t TEXT = HashName("w_text");

// Frames of the playing movie and string ids; the lists end at their first empty cue.
constexpr tCue CUES[NUM_MOVIES][NUM_CUES] = {
    {{40, 180, 0x14F3A}, {180, 350, 0x14F43}},
    {{80, 200, 0x1600B}, {200, 400, 0x1600C}, {400, 530, 0x1600D}, {530, 730, 0x1600E}, {730, 890, 0x14F45}},
    {{90, 210, 0x15F97}, {210, 420, 0x14F3E}},
    {{20, 200, 0x14F39}, {200, 360, 0x14F42}},
    {{120, 210, 0x15FCC}, {210, 420, 0x14F44}},
    {},
    {{10, 235, 0x15F96}, {235, 340, 0x14F3D}},
    {{20, 150, 0x14F38}, {150, 360, 0x14F41}},
    {},
    {{70, 230, 0x15F98}, {230, 380, 0x14F3F}},
    {{20, 140, 0x15F99}, {140, 330, 0x14F40}},
    {{25, 210, 0x181BD},
     {210, 310, 0x181BE},
     {310, 450, 0x181BF},
     {450, 700, 0x181C0},
     {700, 950, 0x181C1},
     {950, 1140, 0x181C2},
     {1140, 1240, 0x1600A}},
    {{300, 500, 0x14F32},
     {610, 740, 0x14F48},
     {740, 870, 0x14F49},
     {870, 1050, 0x14F33},
     {1050, 1300, 0x14F34},
     {1325, 1390, 0x14F35},
     {1390, 1580, 0x14F4A},
     {1580, 1730, 0x14F36},
     {1730, 1810, 0x1600A}},
    {{320, 500, 0x1603C}},
    {{70, 250, 0x14F79},
     {250, 320, 0x14F7A},
     {390, 520, 0x14F7B},
     {550, 650, 0x14F7C},
     {710, 810, 0x14F7D},
     {950, 1100, 0x14F7E},
     {1390, 1460, 0x14F7F},
     {1460, 1600, 0x14F80},
     {1700, 1840, 0x14F81}},
};

// A case-insensitive prefix test.
bool StartsWith(const char* text, const char* prefix) {
    // Only the text is lower-cased, so the prefix must be given in lower case. Text that ends
    // early fails the test: "_out" does not match "_outro".
    for (; *prefix != '\0'; ++text, ++prefix)
        if (*text == '\0' || std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
    return true;
}
}  // namespace

cFEGSMovieSubtitles::tCue cFEGSMovieSubtitles::GetCue(int32_t movie, int32_t cue) {
    // Callers rely on this guard: GetMovieIndex can answer -1 and the cue number can reach
    // NUM_CUES, and both must read as an empty cue.
    if (movie < 0 || movie >= NUM_MOVIES || cue < 0 || cue >= NUM_CUES) return {};
    const tCue& entry = CUES[movie][cue];
    // Unwritten entries of the table read as zeros; an empty cue is {-1, -1, 0}.
    return entry.mStringId != 0 ? entry : tCue{};
}

bool cFEGSMovieSubtitles::Init() {
    cFEGSWorld& world = cFEGSWorld::Get();
    // Outside the game-show flow the minigame stays null even if the level has one, so
    // GetMovieIndex answers MOVIE_OTHER.
    mMiniGame = world.IsGameShowFlow() ? world.GetLevelMiniGame() : nullptr;
    mGroup = mScreen != nullptr ? mScreen->FindChild(GROUP) : nullptr;
    mText = mGroup != nullptr ? mGroup->FindChild(TEXT) : nullptr;
    Hide();
    mCurrentCue = 0;
    mShowing = false;
    mOutro = false;
    // The walk is active before any movie-started event, so a movie that is already running gets
    // its cues too.
    mActive = true;
    return true;
}

int32_t cFEGSMovieSubtitles::GetMovieIndex() const {
    cFEGSWorld& world = cFEGSWorld::Get();
    if (mMiniGame == nullptr) return world.IsGameShowFlow() ? MOVIE_SHOW_WITHOUT_MINIGAME : MOVIE_OTHER;
    // The outro test comes before the type, so every minigame shares the one outro list.
    if (mOutro) return MOVIE_OUTRO;
    const int32_t type = mMiniGame->GetType();
    // On the show's last event type 1 reads list 11 instead of its own list 1, for example when
    // both the event index and the count are 5.
    if (type == 1 && world.GetGameShowEventIndex() == world.GetGameShowEventCount()) return MOVIE_LAST_LAWNMOWER;
    // A type outside the table gives no cues.
    return type >= 0 && type < fegs::NUM_TYPES ? type : -1;
}

void cFEGSMovieSubtitles::Hide() {
    if (mGroup != nullptr) mGroup->SetFlag(cFEWidget::VISIBLE, false);
}

bool cFEGSMovieSubtitles::Update() {
    if (gConfig.disable_subtitles || !mActive) return true;
    cFEGSWorld& world = cFEGSWorld::Get();
    // The frame is -1 while no movie plays, which is below every first frame in the table, so
    // nothing appears.
    const int32_t frame = world.GetMovieFrame();
    const tCue cue = GetCue(GetMovieIndex(), mCurrentCue);
    // An update either shows or hides, never both. With cues {40, 180} and {180, 350}, the update
    // that sees frame 180 hides the first, and the next update shows the second.
    if (!mShowing) {
        if (cue.mStringId != 0 && frame >= cue.mFirstFrame) {
            // The string is shown as text, never read as a format.
            if (mText != nullptr && mText->GetType() == FE_TYPE_TEXT)
                static_cast<cFEText*>(mText)->SetText(world.GetString(cue.mStringId));
            if (mGroup != nullptr) mGroup->SetFlag(cFEWidget::VISIBLE, true);
            mShowing = true;
        }
    } else if (frame >= cue.mLastFrame) {
        Hide();
        if (mCurrentCue < NUM_CUES) ++mCurrentCue;
        mShowing = false;
    }
    return true;
}

void cFEGSMovieSubtitles::ReadMovieName(const char* name) {
    // The walk ends at the first dot, so the file extension is never examined.
    for (const char* at = name; at != nullptr && *at != '\0' && *at != '.'; ++at) {
        if (*at != '_') continue;
        // "_text" wins over "_outro" wherever it stands, because the walk goes on after an outro
        // mark but returns here.
        if (StartsWith(at, "_text")) {
            mActive = false;
            return;
        }
        if (StartsWith(at, "_outro")) mOutro = true;
    }
}

bool cFEGSMovieSubtitles::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mNameHash == feevents::HASH_MOVIE_STARTED) {
        Hide();
        mCurrentCue = 0;
        mShowing = false;
        // Both flags are reset before the name is read, since ReadMovieName only ever clears
        // mActive and only ever sets mOutro.
        mActive = true;
        mOutro = false;
        ReadMovieName(cFEGSWorld::Get().GetMovieName());
    } else if (event.mNameHash == feevents::HASH_MOVIE_STOPPED) {
        Hide();
        mCurrentCue = 0;
        mShowing = false;
        mActive = false;
    }
    // Other screens hear the movie's events too.
    return false;
}
