// The screen factory: a layout's root name finds its row, which gives the screen its id and, where the
// row has a class, its custom screen; a name in no row gets neither.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fescreen.h"

namespace {

// Stands in for a row's class: it remembers the row it was made for.
class cRowScreen : public cFECustomScreen {
public:
    explicit cRowScreen(const char* row) : mRow(row) {}
    std::string mRow;
};

std::string gLayoutText;
std::string gAskedRow;

class FEScreenFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        cFEScreenFactory::tTestHooks hooks;
        hooks.mLayoutText = [](const char*) -> const char* { return gLayoutText.c_str(); };
        hooks.mCustomScreen = [](const char* row) -> cFECustomScreen* {
            gAskedRow = row;
            // Only the notebook's row has a class here.
            return std::string(row) == "Notebook" ? new cRowScreen(row) : nullptr;
        };
        cFEScreenFactory::SetTestHooks(hooks);
        mLive = cFEScreenFactory::GetLiveScreenCount();
    }
    void TearDown() override {
        cFEScreenFactory::SetTestHooks({});
        gAskedRow.clear();
        EXPECT_EQ(cFEScreenFactory::GetLiveScreenCount(), mLive);
    }
    int32_t mLive = 0;
};

}  // namespace

TEST_F(FEScreenFactoryTest, TheRootNamesRowGivesTheScreenItsIdAndItsClass) {
    struct tCase {
        const char* mRoot;
        int32_t mId;
        bool mCustom;
        const char* mAsked;  // the row asked for its class, "" for none
    };
    const tCase cases[] = {
        {"Notebook", 38, true, "Notebook"},           // a row whose class the test gives
        {"IGOverlay", 20, true, ""},                  // a row with its own class: nothing asked
        {"IGPause", 32, true, ""},
        {"map_prologue", 48, false, "map_prologue"},  // a row without one: its id all the same
        {"title_background", 0, true, ""},  // longer than the screen's name text, with its class
        {"IGAutoSave", 33, true, ""},
        {"IGGameOver", 34, true, ""},
        // The event displays run the shared base until their own classes come.
        {"GSBikeTutorial", 89, true, ""},
        {"GSTank", 92, true, ""},
        {"GSChallengeResults", 76, false, "GSChallengeResults"},
        {"hud_missions_paper_pro", 51, false, "hud_missions_paper_pro"},  // longer than the screen's name text
        {"Startup", 1, false, "Startup"},
        {"NotAScreenOfTheGame", 0, false, ""},  // no row: no id, no class, nothing asked
        {"igoverlay", 0, false, ""},            // rows are told apart by the exact name
    };
    for (const tCase& c : cases) {
        gAskedRow.clear();
        gLayoutText = std::string("cFEScreen ") + c.mRoot + " { cFEShape Backing { W = 1.0 H = 1.0 } }";
        cFEScreen* screen = cFEScreenFactory::CreateScreen("layout.txt");
        ASSERT_NE(screen, nullptr) << c.mRoot;
        EXPECT_EQ(screen->GetScreenId(), c.mId) << c.mRoot;
        EXPECT_EQ(screen->GetCustomScreen() != nullptr, c.mCustom) << c.mRoot;
        if (c.mCustom && c.mAsked[0] != '\0') {
            EXPECT_EQ(static_cast<cRowScreen*>(screen->GetCustomScreen())->mRow, c.mRoot);
        }
        EXPECT_EQ(gAskedRow, c.mAsked) << c.mRoot;
        cFEScreenFactory::DestroyScreen(screen);
    }
}

TEST_F(FEScreenFactoryTest, TheTableHoldsAHundredRowsWithTheirIdsInOrder) {
    struct tCase {
        const char* mName;
        int32_t mId;
    };
    const tCase cases[] = {{"title_background", 0},  {"LoadingScreen", 3},       {"ControllerDisconnected", 11},
                           {"PressStart", 13},       {"PrologueGameSelect", 19}, {"IGOverlay", 20},
                           {"ScreenFade", 21},       {"IGTransition", 31},       {"pokertable", 39},
                           {"hud_watch", 54},        {"watch_face", 55},         {"tut_quellix2", 66},
                           {"OnStartScreen", 67},    {"OnLockerRoom", 74},       {"GSWrapper", 77},
                           {"MGMechanicalBull", 93}, {"MGEMGolfBooth", 97},      {"MGFitnessBike", 99},
                           {"em_hugeblackjack", 40}, {"video_slots", 45},        {"GSTank", 92},
                           {"GSMovieSubtitles", 78}, {"GSPause", 81},
                           {"GSChallengeResults", 76}};
    for (const tCase& c : cases) {
        const tFEScreenRow* row = cFEScreenFactory::FindRow(HashName(c.mName));
        ASSERT_NE(row, nullptr) << c.mName;
        EXPECT_EQ(row->mId, c.mId) << c.mName;
        EXPECT_STREQ(row->mName, c.mName);
        // The in-game screens', the game show's frame screens and event displays', the main-menu and save-slot screens' and the
        // casino machines' and microgames' classes are built; every other row runs its layout with its id alone.
        const std::string name(c.mName);
        const bool built = (c.mId >= 40 && c.mId <= 45) || (c.mId >= 77 && c.mId <= 92) || c.mId >= 93 ||
                           name == "IGOverlay" ||
                           name == "hud_messages" || name == "hud_player" || name == "hud_inventory" || name == "ScreenFade" ||
                           name == "IGTransition" || name == "hud_watch" || name == "watch_face" ||
                           name == "title_background" || name == "PressStart" || name == "PrologueGameSelect";
        EXPECT_EQ(row->mMake != nullptr, built) << c.mName;
    }
    EXPECT_EQ(cFEScreenFactory::FindRow(HashName("Loading")), nullptr);
    EXPECT_EQ(cFEScreenFactory::FindRow(0), nullptr);
}

TEST_F(FEScreenFactoryTest, ALayoutThatDoesNotReadGivesNoScreen) {
    const char* broken[] = {"cFEShape IGOverlay { W = 1.0 }", "cFEScreen IGOverlay { cFEShape { W = } } }", ""};
    for (const char* text : broken) {
        gLayoutText = text;
        EXPECT_EQ(cFEScreenFactory::CreateScreen("layout.txt"), nullptr) << text;
        // The row's class is not made for a screen that does not exist.
        EXPECT_EQ(gAskedRow, "") << text;
    }
    EXPECT_EQ(cFEScreenFactory::CreateScreen(nullptr), nullptr);
}
