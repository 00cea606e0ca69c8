// The zombification cutscene a survivor's death draws: the weighted death scenes, by sex, flag, the
// zombies around and whether the survivor holds something.
#include <gtest/gtest.h>

#include "source/common/ai/survivorsounds.h"

namespace {

TEST(Zombification, TheCutsceneDrawFollowsTheWeightsOfTheEligibleScenes) {
    tDeathSceneQuery male;
    male.mCarriesFlag = true;
    male.mZombiesNearby = 1;
    // Scenes 1 and 2 (weights 10 and 1): scene 1 for draws below 10/11.
    for (float draw : {0.0f, 0.9f}) {
        male.mRandomFraction = draw;
        EXPECT_EQ(ChooseSurvivorDeathScene(male), 0) << draw;
    }
    male.mRandomFraction = 0.92f;
    EXPECT_EQ(ChooseSurvivorDeathScene(male), 1);

    tDeathSceneQuery female;
    female.mBodyKind = tDeathSceneQuery::BODY_KIND_FEMALE;
    female.mZombiesNearby = 3;  // 604b and 605b need five, 609b and 610b a held object
    female.mRandomFraction = 0.5f;
    EXPECT_EQ(ChooseSurvivorDeathScene(female), -1);
    female.mConditionHolds = true;
    const int32_t scene = ChooseSurvivorDeathScene(female);
    EXPECT_TRUE(scene == 8 || scene == 9);
    EXPECT_STREQ(GetSurvivorDeathScene(scene).mVoice, "srv_lashawndra");
}

}  // namespace
