// The special props over two machines of a session, in started game scenes with nothing faked: the
// event a peer sends acts on the same real prop alike on both machines, and an event from a peer that
// may not send it changes neither.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/propsession.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

using gametest::cTwoSceneSession;

class SpecialPropsSessionTest : public gametest::cPropSessionTest {
protected:
    void SetUp() override {
        // The type is set before the session starts, so the definition is complete before any prop
        // is spawned from it.
        mCannon->mPropType = 1;
        StartSession({mCannon.get()}, {.mPhysics = true});
    }
    // Answers null when the machine lacks the prop or the prop has no extension, so callers assert
    // on the result before using it.
    cCannon* CannonOn(int32_t machine, int32_t id) {
        cDynamicProp* prop = Prop(machine, id);
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        return extension != nullptr ? extension->AsCannon() : nullptr;
    }

    // The session borrows this item. Fixture members die before those of the base class, so it is
    // the base TearDown, which runs earlier and drops the session, that lets the item outlive it.
    std::unique_ptr<cCannonItem> mCannon = testsupport::MakeItem<cCannonItem>("Cannon");
};

// The cannon a player holds switches on its player's word alone.
TEST_F(SpecialPropsSessionTest, ACannonSwitchesAlikeOnBothMachinesOnlyAtItsOwningPlayersWord) {
    // mOwner is a user's index, while mSender is a machine of the session; UserOf turns the one
    // into the other.
    struct tCase {
        const char* mWhat;
        int32_t mOwner;
        int32_t mSender;
        bool mSwitches;
    };
    // The rows cross both owners with both senders, so a rule that favoured the host, or accepted
    // any peer, would fail one of them.
    const tCase cases[] = {
        {"the client owns it and switches it", cTwoSceneSession::UserOf(CLIENT), CLIENT, true},
        {"the host owns it and switches it", cTwoSceneSession::UserOf(HOST), HOST, true},
        {"the host may not switch the client's", cTwoSceneSession::UserOf(CLIENT), HOST, false},
        {"the client may not switch the host's", cTwoSceneSession::UserOf(HOST), CLIENT, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Each row spawns a new cannon, so a switch made in one row cannot carry over to the next.
        const int32_t id = SpawnOnBoth("Cannon", COORD3(0.0f, 0.0f, 4.0f));
        ASSERT_NE(id, -1);
        for (int32_t machine : {HOST, CLIENT}) {
            cCannon* cannon = CannonOn(machine, id);
            ASSERT_NE(cannon, nullptr);
            // The owner is set on each machine's own copy, since both copies have to judge the
            // sender against the same owner.
            cannon->SetOwner(c.mOwner);
            ASSERT_TRUE(cannon->IsActive()) << "a cannon starts switched on";
        }

        cDynamicPropBitfieldBroadcastEvent setActive(64);
        // The event is built from the sender's copy of the prop, and the same event has to find
        // the other machine's copy.
        setActive.Set(Prop(c.mSender, id), false);
        mSession->Send(c.mSender, setActive);
        mSession->Pump();

        for (int32_t machine : {HOST, CLIENT}) {
            SCOPED_TRACE(machine);
            // The sender's own copy is held to the same rule. In the third row the host sends for
            // the client's cannon, so both copies must still be active, the host's included.
            EXPECT_EQ(CannonOn(machine, id)->IsActive(), !c.mSwitches);
        }
        for (int32_t machine : {HOST, CLIENT})
            mSession->As(machine, [&] { Environment(machine).DestroyAllObjects(); });
        // Whatever the destruction sent is delivered now, before the next row spawns its cannon.
        mSession->Pump();
    }
}

}  // namespace
