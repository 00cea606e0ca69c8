// The actor and NPC handlers on a machine of a session: what a peer's lists may remove.
#include <gtest/gtest.h>

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"

namespace {

using namespace handlertest;

class cCharacter : public cNPCItem {
public:
    explicit cCharacter(const char* name) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
    }
};

class ActorHandlers : public cHandlerWorld {
protected:
    cNPCActor* Spawn(cNPCItem& character, int32_t slot) {
        cNPCActor* npc = nullptr;
        mSession.As(CLIENT, [&] {
            tSpawnNPCRequest request;
            request.mCharacter = &character;
            request.mRequestedSlot = slot;
            npc = mSession.Scene(CLIENT).GetActorManager()->SpawnNPC(request);
        });
        return npc;
    }
    cCharacter mBoss{"cast_vodevida"};
    cCharacter mOther{"cast_mirel"};
};

TEST_F(ActorHandlers, DestroyNPCRemovesTheListedOrAllButTheBossAndDropsAListOverTen) {
    cNPCActor* boss = Spawn(mBoss, 0);
    cNPCActor* other = Spawn(mOther, 1);
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(other, nullptr);
    cDestroyNPCBroadcastEvent tooMany;
    tooMany.mAction = 0;
    tooMany.mNumNPCs = 11;
    tooMany.mNPCs[0] = other;
    Deliver(CLIENT, tooMany);
    EXPECT_EQ(other->GetSpawnCharacter(), &mOther) << "a list over ten removes nobody";

    cDestroyNPCBroadcastEvent listed;
    listed.mAction = 0;
    listed.AddNPC(Player(CLIENT, 0));
    listed.AddNPC(other);
    Deliver(CLIENT, listed);
    EXPECT_EQ(other->GetSpawnCharacter(), nullptr);
    EXPECT_EQ(boss->GetSpawnCharacter(), &mBoss);

    Spawn(mOther, 1);
    cDestroyNPCBroadcastEvent all;
    all.mAction = 1;
    all.mFlag = true;
    Deliver(CLIENT, all);
    EXPECT_EQ(boss->GetSpawnCharacter(), &mBoss) << "the bit keeps exactly the boss";
    EXPECT_EQ(other->GetSpawnCharacter(), nullptr);
    all.mFlag = false;
    Deliver(CLIENT, all);
    EXPECT_EQ(boss->GetSpawnCharacter(), nullptr);
}

}  // namespace
