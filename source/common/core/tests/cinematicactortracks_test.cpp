// The cinematic's actor tracks on a game scene: the player's track binds through the actor's stored
// pose (its poser, the remap onto the actor's model, the scale and the stage as its root), follows the
// stage transform and the pause, and gives the actor back at the cinematic's end.
#include <gtest/gtest.h>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

TEST(CinematicActorTracks, ThePlayersTrackLeadsItsStoredPoseUntilTheBindingsAreReleased) {
    gametest::cGameWorld world;
    cCinematicManager* cinematics = world.Scene().GetCinematicManager();
    ASSERT_NE(cinematics, nullptr);
    cPlayerActor* player = world.Scene().GetActorManager()->GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->mActorKind = 0;

    GetAnimDecompressionBufferManager().CreateSizePool(4, 4096);
    renderdata::tBytes model, walk;
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &model));
    ASSERT_TRUE(renderdata::MakeAnimation(renderdata::SampleCharacterWalk(), &walk));
    cSubmitRender& render = cSubmitRender::Instance();
    const cModel* skeleton =
        render.GetModel(render.CreateModel(model.data(), static_cast<uint32_t>(model.size()), "cineplayer.big", 0, 0));
    ASSERT_NE(skeleton, nullptr);
    renderdata::tAnimBankFile file;
    file.mChannels[0].push_back({"scene~vardo.anm", walk});
    renderdata::tBytes bank;
    ASSERT_TRUE(renderdata::MakeAnimBankImage(file, &bank));
    cAnimBankManager banks;
    banks.Init(tAnimBankBudgets{});
    ASSERT_TRUE(banks.Load("scene.big", 0, 0, 0, 0, nullptr, bank.data(), static_cast<uint32_t>(bank.size()), nullptr));
    cinematics->SetAnimBanks(&banks);
    cinematics->SetTrackSkeleton(CINE_BANK_PLAYER, skeleton);

    // No player chosen: nothing binds.
    cinematics->BindTrack("scene~vardo", true);
    EXPECT_EQ(cinematics->GetBindingCount(), 0);
    cinematics->SetCinematicPlayer(0);
    cinematics->BindTrack("scene~vardo", true);
    ASSERT_EQ(cinematics->GetBindingCount(), 1);
    const tCineTrackBinding& binding = cinematics->GetBinding(0);
    EXPECT_TRUE(binding.mTrack.HasAnimation());
    EXPECT_EQ(binding.mRemoveActorAtEnd, 0);
    EXPECT_TRUE(player->mUseStoredPose);
    EXPECT_EQ(player->mStoredPoser, binding.mTrack.GetPoser());
    EXPECT_EQ(player->mStoredPoseScale, COORD3(1.0f, 1.0f, 1.0f));
    // The stage is the actor's root.
    MATRIX44 stage = MATRIX44::MakeTranslation(COORD3(3.0f, 0.0f, 4.0f));
    cinematics->SetStageMatrix(stage);
    cinematics->ApplyStageTransform();
    EXPECT_TRUE(player->mStoredRootMatrix.Equals(stage));
    // An actor of a type no bank serves is not bound.
    player->mActorKind = 3;
    cinematics->BindTrack("scene~vardo", true);
    EXPECT_EQ(cinematics->GetBindingCount(), 1);

    cinematics->ReleaseBindings();
    EXPECT_EQ(cinematics->GetBindingCount(), 0);
    EXPECT_FALSE(player->mUseStoredPose);
    EXPECT_EQ(player->mStoredPoser, nullptr);
    EXPECT_EQ(player->mStoredPoseRemap, nullptr);
    cinematics->SetAnimBanks(nullptr);
    cinematics->SetTrackSkeleton(CINE_BANK_PLAYER, nullptr);
    banks.UnloadAll(true);
    render.Clear();
    GetAnimDecompressionBufferManager().Clear();
}

}  // namespace
