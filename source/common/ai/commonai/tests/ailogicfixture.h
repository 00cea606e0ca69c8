// The logic tests' fixture: a game scene with one NPC and one player on it, and a logic context whose
// sender notes every broadcast event with its source path and line.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/npcai/npclogic.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace logictest {

// The path is copied into a string, so an entry does not depend on the sender's buffer. The actor
// is a bare pointer, good for comparing while the world lives.
struct tSent {
    int32_t mType;
    const cGameActor* mActor;
    std::string mFile;
    int32_t mLine;
};

// One list serves the whole program, so tests must empty it themselves; the fixture does so before
// and after each test.
inline std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}

// The event is noted but not applied, so a sent clear leaves the actor's status unchanged. A null
// path is stored as an empty string, since a string cannot be built from null.
inline void RecordSend(const cGameActor& actor, cBroadcastEvent& event, const char* file, int32_t line) {
    Sent().push_back({event.mBroadcastType, &actor, file != nullptr ? file : "", line});
}

inline float gNow = 0.0f;
inline float InjectedClock(const cActorStatusInfo&) { return gNow; }

// Replaces the active events and does not add to them; an empty list leaves none active.
inline void SetEvents(cGameActor& actor, std::initializer_list<uint32_t> hashes) {
    actor.mActiveAnimEventCount = 0;
    for (uint32_t hash : hashes) actor.mActiveAnimEvents[actor.mActiveAnimEventCount++] = hash;
}

inline void PutInState(cGameActor& actor, int32_t current, int32_t desired = ANIMSTATE_MAX) {
    cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    main->mCurrentState = current;
    main->mDesiredState = desired;
}

class LogicFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Sent().clear();
        gNow = 0.0f;
        mWorld = std::make_unique<gametest::cGameWorld>();
        mNPC = mWorld->Scene().GetNPC(0);
        ASSERT_NE(mNPC, nullptr);
        mNPC->SetCharacterDefinition(&mSurvivor);
        mPlayer = mWorld->Scene().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        // The cast gives both pointers one type, which the braced list needs.
        for (cGameActor* actor : {static_cast<cGameActor*>(mNPC), mPlayer}) {
            actor->GetStatusInfo().mClock = InjectedClock;
            PutInState(*actor, 62);
        }
    }
    void TearDown() override {
        // The actor holds the address of mSurvivor, a member of this fixture, and is itself
        // reached through the world. The link is therefore cut while the world still exists.
        mNPC->SetCharacterDefinition(nullptr);
        mWorld.reset();
        Sent().clear();
    }
    cActorComponents& Components(cGameActor* actor) { return *GetActorComponents(actor); }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    cSurvivorItem mSurvivor;
    cNPCActor* mNPC = nullptr;
    cGameActor* mPlayer = nullptr;
    tAILogicContext mContext{nullptr, RecordSend};
};

}  // namespace logictest
