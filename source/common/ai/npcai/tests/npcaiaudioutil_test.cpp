// The NPC voice event: sent with its text, value, source path and line only while the actor can speak.
#include "source/common/ai/npcai/util/npcaiaudioutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

// Spawns one NPC in a test world and runs a table of cases through NPCAIPlayAudio, with a
// recording callback in place of a real broadcast. Each row varies the actor, text, pose
// suspension or health, then checks both the returned bool and what the callback captured. Only
// the first row, with nothing blocking speech, expects an event.
TEST(NPCVoice, AnNPCsVoiceGoesOutAsItsAudioEventOnlyWhileItCanSpeak) {
    // The character outlives the world that despawns its NPC.
    gametest::cNamed<cSurvivorItem> character("voice_survivor");
    gametest::cGameWorld world;
    tSpawnNPCRequest request;
    request.mCharacter = &character;
    request.mRequestedSlot = 0;
    cNPCActor* npc = world.Scene().GetActorManager()->SpawnNPC(request);
    ASSERT_NE(npc, nullptr);
    struct tVoice {
        std::string mText;
        float mValue;
        std::string mFile;
        int32_t mLine;
    };
    // Static so the lambda can use it without a capture; it outlives a single run of the test,
    // hence the clear.
    static std::vector<tVoice> voices;
    voices.clear();
    auto record = [](const cGameActor&, cBroadcastEvent& event, const char* file, int32_t line) {
        // A failed assert here returns from the lambda only, so a wrong event type records nothing
        // and the size check below fails too.
        ASSERT_EQ(event.mBroadcastType, cPlayNPCAudioEventDataBroadcastEvent::TYPE);
        const auto& voice = static_cast<const cPlayNPCAudioEventDataBroadcastEvent&>(event);
        voices.push_back({voice.mAudioString, voice.mDelay, file, line});
    };
    struct tCase {
        const char* mName;
        bool mActor;
        const char* mText;
        bool mSuspended;
        float mHealth;
        bool mSent;
    } cases[] = {{"speaks", true, "SurvivorRescue", false, 100.0f, true},
                 {"no actor", false, "SurvivorRescue", false, 100.0f, false},
                 {"no text", true, nullptr, false, 100.0f, false},
                 {"empty text", true, "", false, 100.0f, false},
                 {"pose suspended", true, "SurvivorRescue", true, 100.0f, false},
                 {"no health left", true, "SurvivorRescue", false, 0.0f, false}};
    for (const tCase& c : cases) {
        voices.clear();
        // All rows share one NPC, so both states are set every time; otherwise the suspended row
        // would also silence the one after it.
        npc->GetStatusInfo().mPoseSuspended = c.mSuspended;
        npc->GetStatusInfo().SetHealth(c.mHealth);
        EXPECT_EQ(NPCAIPlayAudio(c.mActor ? npc : nullptr, c.mText, 0.5f, record), c.mSent) << c.mName;
        // Must stop the test on a mismatch, because voices[0] is read below.
        ASSERT_EQ(voices.size(), c.mSent ? 1u : 0u) << c.mName;
        if (!c.mSent) continue;
        EXPECT_EQ(voices[0].mText, c.mText) << c.mName;
        EXPECT_FLOAT_EQ(voices[0].mValue, 0.5f) << c.mName;
        // The expected path carries no file extension.
        EXPECT_EQ(voices[0].mFile, "source/common/ai/npcai/util/npcaiaudioutil") << c.mName;
        EXPECT_GT(voices[0].mLine, 0) << c.mName;
    }
    npc->GetStatusInfo().mPoseSuspended = false;
}
