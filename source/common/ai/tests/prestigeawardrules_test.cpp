// The prestige award rules: what a kill pays and when, the per-kill paid set, the vehicle and special
// weapons, the pushed objects, the vehicle exit and the end-of-play flush.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/config.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// An item whose first component is its rule object and which may carry a combo card.
class cRuledItem : public cBaseItem {
public:
    // Place 1 is the first component. The other places answer null, so a search through the
    // components finds the rule object or nothing.
    const cBaseItem* GetComponent(int32_t place) const override { return place == 1 ? mRule : nullptr; }
    cComboCardItem* GetComboCard() const override { return mCard; }
    // Neither this pointer nor the card is owned, so both objects have to live as long as the item
    // is used in a test.
    const cBaseItem* mRule = nullptr;
    cComboCardItem* mCard = nullptr;
};

// Props stand for their items: a prop is the address of an entry in the world's table.
class cScriptedAwardWorld : public cPrestigeAwardWorld {
public:
    // What one call of Pay was given. The payments are kept in the order they came, so tests can
    // check which award goes first.
    struct tPay {
        int32_t mAmount;
        COORD3 mAt;
        bool mCombo;
    };
    bool AreKillAwardsRefused() override { return mRefused; }
    // The local player and the other player both count as players; the remote actor and null do
    // not.
    bool IsPlayer(const cGameActor* actor) override { return actor != nullptr && actor != Remote(); }
    bool IsLocalPlayer(const cGameActor* actor) override { return actor == Local(); }
    int32_t GetBodyType(const cZombieInfo*) override { return mBodyType; }
    bool HasBody(const cZombieInfo*) override { return mHasBody; }
    COORD3 GetPosition(const cZombieInfo*) override { return mZombieAt; }
    // Differs from the zombie's place, so a payment shows whose position was used for it.
    COORD3 GetActorPosition(const cGameActor*) override { return COORD3(9.0f, 0.0f, 9.0f); }
    // Undoes PropOf: the prop's address is that of a stored item pointer, so it is cast back and
    // read. Pass only props made by PropOf, since the memory at another address would be read as
    // such a pointer.
    const cBaseItem* GetItem(const cProp* prop) override {
        return prop != nullptr ? *reinterpret_cast<const cBaseItem* const*>(prop) : nullptr;
    }
    const cBaseItem* GetRecordedItem(const cZombieInfo*) override { return mRecorded; }
    const cBaseItem* mRecorded = nullptr;
    bool mFlying = false;
    bool IsBurning(const cZombieInfo*) override { return mFire != nullptr; }
    const cBaseItem* GetFireItem(const cZombieInfo*) override { return mFire; }
    // Leaves out the weapon's own item when a weapon is given and stops writing at the capacity,
    // so the count returned cannot exceed the room in out.
    int32_t GetAttachedItems(const cZombieInfo*, const cProp* weapon, const cBaseItem** out, int32_t capacity) override {
        int32_t count = 0;
        for (const cBaseItem* item : mAttached)
            if (count < capacity && (weapon == nullptr || item != GetItem(weapon))) out[count++] = item;
        return count;
    }
    float GetWeaponKillBonus() override { return mBonus; }
    bool OwnsComboCard(int32_t card) override {
        for (int32_t owned : mCards)
            if (owned == card) return true;
        return false;
    }
    bool IsRidingNamed(const cGameActor*, const char* vehicle) override { return mRiding == vehicle; }
    bool IsGrappledByHolderOf(const cZombieInfo*, const cGameActor*, const char* item) override { return mGrappler == item; }
    bool HasLocalDriver(const cProp*) override { return mLocalDriver; }
    bool IsVehicleWeapon(const cProp*) override { return mVehicleWeapon; }
    bool IsHeldBy(const cProp*, const cGameActor*) override { return mHeld; }
    bool IsInFlight(const cProp*) override { return mFlying; }
    // Notes which item the manager asked about and hands back the scripted amount, combo flag and
    // delay. The weapon rules themselves do not run here; the tests check which item the manager
    // chooses and what it does with the answer.
    int32_t EvaluateWeaponKill(const cBaseItem* item, const tPrestigeKill&, bool ownItem, bool* combo,
                               float* delay) override {
        mEvaluated = item;
        mOwnItem = ownItem;
        *combo = mWeaponCombo;
        *delay = mWeaponDelay;
        return mWeaponAmount;
    }
    void Pay(int32_t amount, const COORD3& at, bool combo) override { mPays.push_back({amount, at, combo}); }
    void PayPending(int32_t amount) override { mPending.push_back(amount); }
    void PayRerodiKill(int32_t bodyType) override { mRerodi.push_back(bodyType); }
    void CountKill(const tPrestigeKill&) override { ++mKills; }
    const cBaseItem* GetGrappleLinkedItem(const cZombieInfo*) override { return mGrappled; }
    tSkillMoveStanding GetSkillMoveStanding(const cGameActor*) override { return mSkill; }
    const cBaseItem* mGrappled = nullptr;
    tSkillMoveStanding mSkill;
    bool mOwnItem = false;
    const cBaseItem* mEvaluated = nullptr;
    int32_t GetActionAnimState(const cGameActor*) override { return mAnimState; }
    // Only node 42 exists, and mHasNode can take it away. The position is written even when the
    // answer is false, so a caller has to go by the return value.
    bool GetNodePosition(const cProp*, int32_t node, COORD3* at) override {
        *at = mNode;
        return node == 42 && mHasNode;
    }
    void SendStartTestOfStrength(cGameActor*, const cProp*, const cProp*, const COORD3&) override { ++mStarts; }
    void GrantAllComboCards() override { ++mGrants; }
    int32_t mGrants = 0;
    int32_t mAnimState = 352;
    COORD3 mNode{0.0f, 1.0f, 0.0f};
    bool mHasNode = true;
    int32_t mStarts = 0;

    // Four distinct addresses serve as identities. Behind each is an int, not an actor or a
    // zombie, so they can be compared and passed on but must not be dereferenced.
    cGameActor* Local() { return reinterpret_cast<cGameActor*>(&mActors[0]); }
    cGameActor* Remote() { return reinterpret_cast<cGameActor*>(&mActors[1]); }
    cGameActor* OtherPlayer() { return reinterpret_cast<cGameActor*>(&mActors[2]); }
    cZombieInfo* Zombie() { return reinterpret_cast<cZombieInfo*>(&mActors[3]); }
    // A prop of the item.
    cProp* PropOf(const cBaseItem* item) {
        // Each item pointer gets a heap slot of its own, so its address stays put while mProps
        // grows. Stored directly in the vector, the slots would move and the props handed out
        // earlier would dangle.
        mProps.push_back(std::make_unique<const cBaseItem*>(item));
        return reinterpret_cast<cProp*>(mProps.back().get());
    }
    std::vector<int32_t> Amounts() const {
        std::vector<int32_t> amounts;
        for (const tPay& pay : mPays) amounts.push_back(pay.mAmount);
        return amounts;
    }

    int32_t mActors[4] = {};
    std::vector<std::unique_ptr<const cBaseItem*>> mProps;
    bool mRefused = false, mHasBody = true, mLocalDriver = false, mVehicleWeapon = false;
    bool mHeld = false, mWeaponCombo = false;
    int32_t mBodyType = 1;
    COORD3 mZombieAt{1.0f, 2.0f, 3.0f};
    const cBaseItem* mFire = nullptr;
    std::vector<const cBaseItem*> mAttached;
    std::vector<int32_t> mCards;
    float mBonus = 0.0f;
    std::string mRiding, mGrappler;
    int32_t mWeaponAmount = 0;
    float mWeaponDelay = 0.0f;
    std::vector<tPay> mPays;
    std::vector<int32_t> mPending, mRerodi;
    int32_t mKills = 0;
};

class PrestigeAwardRules : public ::testing::Test {
protected:
    void SetUp() override { mManager.SetWorld(&mWorld); }
    // A rule object with one rule for the condition, and an item it belongs to.
    cRuledItem* Item(const char* name, int32_t condition, int32_t points, float delay = 0.0f) {
        // Fills the first rule only. The new rule object stays at the back of mRules until the
        // next call, and tests use that to add a second rule to the item just made.
        mRules.push_back(testsupport::MakeItem<cPrestigePointInfoItem>("Rule"));
        mRules.back()->mRewardCondition[0] = condition;
        mRules.back()->mPoints[0] = points;
        mRules.back()->mDelay[0] = delay;
        mItems.push_back(testsupport::MakeItem<cRuledItem>(name));
        mItems.back()->mRule = mRules.back().get();
        return mItems.back().get();
    }
    // An ordinary kill by the local player. Each call wraps the weapon in a new prop, so two kills
    // with one item have different props that lead to the same item.
    tPrestigeKill Kill(const cBaseItem* weapon) {
        tPrestigeKill kill;
        kill.mAttacker = mWorld.Local();
        kill.mZombie = mWorld.Zombie();
        kill.mWeapon = weapon != nullptr ? mWorld.PropOf(weapon) : nullptr;
        return kill;
    }

    std::vector<std::unique_ptr<cPrestigePointInfoItem>> mRules;
    std::vector<std::unique_ptr<cRuledItem>> mItems;
    // Declared before the manager that is given its address: members are destroyed in reverse
    // order, so the world outlives the manager.
    cScriptedAwardWorld mWorld;
    cPrestigePointsManager mManager{nullptr};
};

TEST_F(PrestigeAwardRules, TheRuleAmountIsTheBestUnconditionedRuleOfTheCondition) {
    auto rule = testsupport::MakeItem<cPrestigePointInfoItem>("Rule");
    const int32_t conditions[] = {11, 11, 11, 12};
    const int32_t points[] = {30, 80, 50, 90};
    const float delays[] = {0.5f, 2.0f, 1.0f, 0.0f};
    // The three tables have four entries each, so NUM_RULES must not go above four without more
    // rows here.
    for (int32_t n = 0; n < cPrestigePointInfoItem::NUM_RULES; ++n) {
        rule->mRewardCondition[n] = conditions[n];
        rule->mPoints[n] = points[n];
        rule->mDelay[n] = delays[n];
    }
    rule->mButtonRequired[1] = 4;  // the 80 asks for a button: the query asks for none
    // Starts at a value that no rule has, which shows that the query writes it. Amount and delay
    // come from one rule: the 50 brings its own 1.0, not the shorter 0.5 of the 30.
    float delay = -1.0f;
    EXPECT_EQ(cPrestigePointsManager::GetRuleAmount(rule.get(), 11, &delay), 50);
    EXPECT_FLOAT_EQ(delay, 1.0f);
    EXPECT_EQ(cPrestigePointsManager::GetRuleAmount(rule.get(), 12, nullptr), 90);
    EXPECT_EQ(cPrestigePointsManager::GetRuleAmount(rule.get(), 14, nullptr), 0);
    EXPECT_EQ(cPrestigePointsManager::GetRuleAmount(nullptr, 11, nullptr), 0);
    // The held-item points event reads the item-use condition of the item's rule object.
    EXPECT_EQ(cPrestigePointsManager::GetItemPointsValue(Item("Mug", cPrestigePointsManager::CONDITION_ITEM_USE, 35)), 35);
    // These 35 points belong to condition 11, so the item-use query finds no amount and answers 0.
    EXPECT_EQ(cPrestigePointsManager::GetItemPointsValue(Item("Cup", 11, 35)), 0);
}

TEST_F(PrestigeAwardRules, KillsThatPayNothingAndTheRerodiBodyTypes) {
    struct tCase {
        const char* mWhat;
        // A plain function pointer is enough, because the lambdas capture nothing and get the
        // world and the kill as arguments.
        void (*mSet)(cScriptedAwardWorld&, tPrestigeKill&);
        std::vector<int32_t> mRerodi;
    };
    const tCase cases[] = {
        {"the minigame arena or the bike tutorial", [](cScriptedAwardWorld& w, tPrestigeKill&) { w.mRefused = true; }, {}},
        {"an attacker that is no player", [](cScriptedAwardWorld& w, tPrestigeKill& k) { k.mAttacker = w.Remote(); }, {}},
        {"a zombie without a body", [](cScriptedAwardWorld& w, tPrestigeKill&) { w.mHasBody = false; }, {}},
        {"body type 22 by the local player", [](cScriptedAwardWorld& w, tPrestigeKill&) { w.mBodyType = 22; }, {22}},
        {"body type 22 by another player",
         [](cScriptedAwardWorld& w, tPrestigeKill& k) {
             w.mBodyType = 22;
             k.mAttacker = w.OtherPlayer();
         },
         {}},
        {"body type 23 by the local player", [](cScriptedAwardWorld& w, tPrestigeKill&) { w.mBodyType = 23; }, {23}},
        {"body type 26 by the local player", [](cScriptedAwardWorld& w, tPrestigeKill&) { w.mBodyType = 26; }, {26}},
        {"body type 24 by another player",
         [](cScriptedAwardWorld& w, tPrestigeKill& k) {
             w.mBodyType = 24;
             k.mAttacker = w.OtherPlayer();
         },
         {}},
    };
    // Without a refusal both items could pay, 40 for the stuck one and 10 for the weapon. An empty
    // list of payments therefore shows the refusal and not a lack of rules.
    const cBaseItem* stuck = Item("Nail", cPrestigePointsManager::CONDITION_ATTACHED, 40);
    const cBaseItem* weapon = Item("Bat", 13, 10);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cScriptedAwardWorld world;
        world.mAttached = {stuck};
        world.mWeaponAmount = 10;
        cPrestigePointsManager manager(nullptr);
        manager.SetWorld(&world);
        tPrestigeKill kill;
        kill.mAttacker = world.Local();
        kill.mZombie = world.Zombie();
        kill.mWeapon = world.PropOf(weapon);
        // Applied last, so that a case can replace the attacker of the finished kill.
        c.mSet(world, kill);
        manager.EvaluateKill(kill);
        EXPECT_TRUE(world.mPays.empty());
        // Body types 22, 23 and 26 go to PayRerodiKill when the local player makes the kill; the
        // cases with another player report nothing. The ordinary payments and the kill count stay
        // untouched either way.
        EXPECT_EQ(world.mRerodi, c.mRerodi);
        EXPECT_EQ(world.mKills, 0);
    }
}

TEST_F(PrestigeAwardRules, AnItemPaysOnceAKillEvenAsWeaponAndStuckAndTheSetHoldsEveryItem) {
    cRuledItem* bat = Item("Bat", cPrestigePointsManager::CONDITION_ATTACHED, 40);
    mWorld.mAttached = {bat};
    mWorld.mWeaponAmount = 10;
    tPrestigeKill kill = Kill(bat);
    kill.mWeapon = nullptr;  // stuck in the zombie and named again as the weapon of a second rule
    mManager.EvaluateKill(kill);
    // The same item stuck twice in one zombie pays its 40 once. The payment of the kill before
    // does not block it, because what has been paid is tracked for each kill.
    mWorld.mAttached = {bat, bat};
    mManager.EvaluateKill(Kill(nullptr));
    EXPECT_EQ(mWorld.Amounts(), (std::vector<int32_t>{40, 40})) << "one payment a kill";

    mWorld.mPays.clear();
    mWorld.mAttached = {bat};
    const tPrestigeKill withWeapon = Kill(bat);
    // The kill keeps the bat as its weapon while the bat moves from the attached list to the fire.
    // The fire rule added below pays 25 first, and the scripted weapon amount of 10 must not
    // follow.
    mWorld.mAttached.clear();
    mWorld.mFire = bat;
    mRules.back()->mRewardCondition[1] = cPrestigePointsManager::CONDITION_FIRE;
    mRules.back()->mPoints[1] = 25;
    mManager.EvaluateKill(withWeapon);
    EXPECT_EQ(mWorld.Amounts(), (std::vector<int32_t>{25})) << "fire pays, the weapon rule finds it paid";
    mWorld.mFire = nullptr;

    // More than six items in one kill: every one of them is kept, so none pays twice.
    mWorld.mPays.clear();
    std::vector<const cBaseItem*> many;
    // Fills the attached list to its limit. The rule object of the last item is then at the back
    // of mRules, and it gets a second, pushed rule worth 99.
    for (int32_t n = 0; n < cPrestigePointsManager::MAX_ATTACHED_ITEMS; ++n)
        many.push_back(Item("Stuck", cPrestigePointsManager::CONDITION_ATTACHED, 5 + n));
    mWorld.mAttached = many;
    cRuledItem* pushed = static_cast<cRuledItem*>(const_cast<cBaseItem*>(many.back()));
    mRules.back()->mRewardCondition[1] = cPrestigePointsManager::CONDITION_PUSHED;
    mRules.back()->mPoints[1] = 99;
    // The value 50 is above 0, so the push is recorded and not paid. The kill after it uses up the
    // record, but the item has been paid as a stuck one by then and the 99 stays out.
    mManager.OnPushedObjectHitZombie(mWorld.Local(), mWorld.PropOf(pushed), mWorld.Zombie(), 50.0f);
    mManager.EvaluateKill(Kill(nullptr));
    EXPECT_EQ(mWorld.mPays.size(), many.size()) << "the pushed record names a stuck item already paid";
    EXPECT_EQ(mManager.GetPaidCount(), static_cast<int32_t>(many.size()));
    EXPECT_EQ(mManager.GetPushedRecordCount(), 0);
}

TEST_F(PrestigeAwardRules, TheGrappleLinkAndTheSkillMovesInTheirOrder) {
    cRuledItem* hook = Item("Hook", cPrestigePointsManager::CONDITION_GRAPPLE, 30);
    cRuledItem* nail = Item("Nail", cPrestigePointsManager::CONDITION_ATTACHED, 40);
    mWorld.mGrappled = hook;
    mWorld.mAttached = {nail, hook};
    mWorld.mSkill.mActivityKind = 21;
    // The bonus raises all three awards: 30 x 1.5 = 45, 100 x 1.5 = 150 and 40 x 1.5 = 60.
    mWorld.mBonus = 0.5f;
    mManager.EvaluateKill(Kill(nullptr));
    EXPECT_EQ(mWorld.Amounts(), (std::vector<int32_t>{45, 150, 60})) << "grapple, skill move, stuck; the hook once";

    // The skill move's fixed amounts: the landing first, then the lesser moves, then the activity.
    struct tCase {
        tSkillMoveStanding mStanding;
        int32_t mAmount;
    };
    // The first match decides, not the highest amount: with the second flag set, activity 21 pays
    // 25 although it pays 100 alone. The first flag gives 50 even when all the others are set.
    const tCase cases[] = {
        {{true, true, true, true, 21}, 50}, {{false, true, false, false, 21}, 25}, {{false, false, true, false, 0}, 25},
        {{false, false, false, true, 22}, 25}, {{false, false, false, false, 21}, 100},
        {{false, false, false, false, 22}, 50}, {{false, false, false, false, 20}, 0},
    };
    for (const tCase& c : cases) EXPECT_EQ(cPrestigePointsManager::GetSkillMoveAmount(c.mStanding), c.mAmount);
    mWorld.mPays.clear();
    mWorld.mGrappled = nullptr;
    mWorld.mAttached.clear();
    // The standing is the same as before and only the attacker differs. The grapple and the
    // attached items are cleared above, so the skill move is the one thing left that could pay.
    tPrestigeKill other = Kill(nullptr);
    other.mAttacker = mWorld.OtherPlayer();
    mManager.EvaluateKill(other);
    EXPECT_TRUE(mWorld.mPays.empty()) << "another player's skill move pays on its own machine";
}

TEST_F(PrestigeAwardRules, TheTwoLaunchersOfTheirOwnItemPassItToTheWeaponsEvaluation) {
    mWorld.mWeaponAmount = 10;
    for (const char* name : {"BowandArrow_explosive", "FireworksBazooka", "BowandArrow"}) {
        SCOPED_TRACE(name);
        mManager.EvaluateKill(Kill(Item(name, 13, 10)));
        // The name is wrapped in a string so that the text is compared; two char pointers would be
        // compared by address. The plain bow is the one launcher of the three that passes false.
        EXPECT_EQ(mWorld.mOwnItem, std::string(name) != "BowandArrow");
    }
}

TEST_F(PrestigeAwardRules, TheItemUseAndBeerHatAwards) {
    struct tCase {
        const char* mWhat;
        // An owner replaces the item's own rules even when it has nothing to give: item 40 with
        // owner 0 pays nothing and does not fall back to the 40.
        int32_t mItemAmount, mOwnerAmount;
        bool mOwner, mCombo;
        float mBonus;
        int32_t mPaid;  // 0: nothing
    };
    const tCase cases[] = {
        {"the item's own amount", 40, 0, false, false, 0.0f, 40},
        {"the theme owner's rules instead", 40, 90, true, false, 0.0f, 90},
        {"an owner without the condition pays nothing", 40, 0, true, false, 0.0f, 0},
        {"a combo item doubles, with the bonus", 40, 0, false, true, 0.5f, 120},
        {"no amount", 0, 0, false, false, 0.0f, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cScriptedAwardWorld world;
        world.mBonus = c.mBonus;
        cPrestigePointsManager manager(nullptr);
        manager.SetWorld(&world);
        cRuledItem* item = Item("Mug", cPrestigePointsManager::CONDITION_ITEM_USE, c.mItemAmount);
        cComboCardItem card;
        // The world owns no cards here, yet the award doubles and shows as combo, so carrying a
        // card is enough for an item use. The bonus multiplies the result: 40 x 2 x 1.5 = 120.
        if (c.mCombo) item->mCard = &card;
        const cRuledItem* owner = c.mOwner ? Item("Theme", cPrestigePointsManager::CONDITION_ITEM_USE, c.mOwnerAmount) : nullptr;
        manager.AwardItemUse(item, owner, COORD3(1.0f, 2.0f, 3.0f));
        // The checks below read the first payment, so cases that expect none have to end here.
        if (c.mPaid == 0) {
            EXPECT_TRUE(world.mPays.empty());
            continue;
        }
        ASSERT_EQ(world.Amounts(), (std::vector<int32_t>{c.mPaid}));
        EXPECT_EQ(world.mPays[0].mCombo, c.mCombo);
        EXPECT_FLOAT_EQ(world.mPays[0].mAt.y, 2.0f);
    }

    // The beer hat: 150 times its combo multiplier, half a metre above the actor.
    cRuledItem* hat = Item("BeerHat", 0, 0);
    // Without a card the hat pays the plain 150. Once it carries card 7 and the world owns that
    // card, the multiplier makes it 150 x 1.5 = 225, and the height of 1.0 is raised to 1.5.
    mManager.AwardBeerHat(hat, COORD3(0.0f, 1.0f, 0.0f));
    cComboCardItem card;
    card.mCardIndexNumber = 7;
    card.mPPMultiplier = 1.5f;
    hat->mCard = &card;
    mWorld.mCards = {7};
    mManager.AwardBeerHat(hat, COORD3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(mWorld.Amounts(), (std::vector<int32_t>{150, 225}));
    EXPECT_FALSE(mWorld.mPays[0].mCombo);
    EXPECT_TRUE(mWorld.mPays[1].mCombo);
    EXPECT_FLOAT_EQ(mWorld.mPays[1].mAt.y, 1.5f);
}

TEST_F(PrestigeAwardRules, ADelayedWeaponAwardShowsLaterAtTheZombiesPlaceUnlessOneWaitsOrTheZombieBurns) {
    const cBaseItem* bat = Item("Bat", 13, 10);
    mWorld.mWeaponAmount = 60;
    mWorld.mWeaponDelay = 2.0f;
    mManager.EvaluateKill(Kill(bat));
    EXPECT_TRUE(mWorld.mPays.empty());
    // The delay holds back the payment only; the kill itself is counted at once.
    EXPECT_EQ(mWorld.mKills, 1);
    // Moved between the two kills so that the waiting award can be told from the new one: it has
    // to keep the x of 1.0 noted at the first kill.
    mWorld.mZombieAt = COORD3(5.0f, 0.0f, 5.0f);
    // One award can wait at a time. This one is paid without its delay and leaves the waiting
    // award as it was.
    mManager.EvaluateKill(Kill(bat));
    ASSERT_EQ(mWorld.mPays.size(), 1u) << "a second delayed award pays at once";
    // This is 1.5 s of the 2.0 s. The 0.5 s after it reaches the delay exactly, and that is enough
    // to pay.
    mManager.Update(1.5f);
    EXPECT_EQ(mWorld.mPays.size(), 1u);
    mManager.Update(0.5f);
    ASSERT_EQ(mWorld.mPays.size(), 2u);
    EXPECT_EQ(mWorld.mPays[1].mAmount, 60);
    EXPECT_FLOAT_EQ(mWorld.mPays[1].mAt.x, 1.0f) << "where the first zombie died";

    mWorld.mPays.clear();
    // The torch's rule does not match the fire award, so the torch pays nothing itself. Making it
    // the fire item only has the zombie count as burning.
    const cBaseItem* torch = Item("Torch", 99, 1);
    mWorld.mFire = torch;
    mManager.EvaluateKill(Kill(bat));
    EXPECT_EQ(mWorld.Amounts(), (std::vector<int32_t>{60})) << "a burning zombie's award pays at once";

    mWorld.mPays.clear();
    mWorld.mFire = nullptr;
    mManager.EvaluateKill(Kill(bat));
    // The level change pays the waiting 60 at once through PayPending, which takes no position. It
    // leaves the combo cards alone, while FlushAtPlayEnd grants them when the switch is set.
    mManager.OnLevelTransitionFinishing();
    EXPECT_EQ(mWorld.mPending, (std::vector<int32_t>{60}));
    EXPECT_EQ(mWorld.mGrants, 0);
    // gConfig is shared by the whole test program, so the switch is turned off again right after
    // the flush; left on, it would change later tests.
    gConfig.get_all_combo_cards = true;
    mManager.FlushAtPlayEnd();
    gConfig.get_all_combo_cards = false;
    EXPECT_EQ(mWorld.mGrants, 1) << "the debug switch owns every card at the end of play";
    EXPECT_EQ(mWorld.mPending.size(), 1u) << "nothing pending the second time";
    // Longer than the 2.0 s delay, so an award that had been flushed but still kept would be paid
    // a second time here.
    mManager.Update(5.0f);
    EXPECT_TRUE(mWorld.mPays.empty()) << "the flush paid it";

    mWorld.mBonus = 0.5f;
    mWorld.mWeaponDelay = 0.0f;
    tPrestigeKill other = Kill(bat);
    other.mAttacker = mWorld.OtherPlayer();
    mManager.EvaluateKill(other);
    EXPECT_TRUE(mWorld.mPays.empty()) << "another player's weapon rule pays on its own machine";
    // The delay is 0 now, so the award is paid at once: 60 x 1.5 = 90.
    mManager.EvaluateKill(Kill(bat));
    EXPECT_EQ(mWorld.Amounts(), (std::vector<int32_t>{90})) << "the weapon-kill bonus";
}

TEST_F(PrestigeAwardRules, VehicleAndSpecialWeaponsPayTheirFixedAmounts) {
    struct tCase {
        // The amount depends on name and sub-kind together: the M249Bike pays 20 for sub-kind 4
        // and nothing for 2. Owning card 33 doubles the WheelchairTank's 50 to 100 and marks it as
        // combo, but cannot make sub-kind 1 pay.
        const char* mName;
        bool mDriver, mVehicleWeapon, mHeld;
        int32_t mSubKind;
        std::vector<int32_t> mCards;
        int32_t mAmount;  // 0: nothing
        bool mCombo;
    };
    const tCase cases[] = {
        {"ChainsawBike", true, true, false, 0, {}, 20, false},
        {"WheelchairBike", true, true, false, 0, {}, 10, false},
        {"M249Bike", true, true, false, 4, {}, 20, false},
        {"M249Bike", true, true, false, 2, {}, 0, false},
        {"ChainsawBike", false, true, false, 0, {}, 0, false},
        {"WheelchairTank", true, false, false, 4, {}, 50, false},
        {"WheelchairTank", true, false, false, 4, {33}, 100, true},
        {"WheelchairTank", true, false, false, 1, {33}, 0, false},
        {"HeliBlade", false, false, false, 3, {}, 150, false},
        {"HeliBlade", false, false, true, 3, {}, 0, false},
        {"HeliBlade", false, false, false, 2, {}, 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.mName) + " sub-kind " + std::to_string(c.mSubKind));
        cScriptedAwardWorld world;
        world.mLocalDriver = c.mDriver;
        world.mVehicleWeapon = c.mVehicleWeapon;
        world.mHeld = c.mHeld;
        world.mCards = c.mCards;
        world.mBonus = 0.0f;
        cPrestigePointsManager manager(nullptr);
        manager.SetWorld(&world);
        // The item has a name but no rule, and the world's scripted weapon amount stays 0, so a
        // payment can only come from the fixed amounts.
        auto item = testsupport::MakeItem<cRuledItem>(c.mName);
        tPrestigeKill kill;
        kill.mAttacker = world.Local();
        kill.mZombie = world.Zombie();
        kill.mWeapon = world.PropOf(item.get());
        kill.mSubKind = c.mSubKind;
        manager.EvaluateKill(kill);
        ASSERT_EQ(world.mPays.size(), c.mAmount > 0 ? 1u : 0u);
        if (c.mAmount > 0) {
            EXPECT_EQ(world.mPays[0].mAmount, c.mAmount);
            EXPECT_EQ(world.mPays[0].mCombo, c.mCombo);
        }
    }
    // No weapon: the chainsaw bike's rider and the auger's holder.
    mWorld.mRiding = "ChainsawBike";
    mWorld.mBonus = 0.5f;
    mManager.EvaluateKill(Kill(nullptr));
    // The rider's two kills differ only in mKind, and only one of them pays: 20 x 1.5 = 30. The
    // auger's 75 x 1.5 = 112.5 comes out as 112, not 113.
    tPrestigeKill kindOne = Kill(nullptr);
    kindOne.mKind = cPrestigePointsManager::HIT_KIND_ONE;
    mManager.EvaluateKill(kindOne);
    mWorld.mRiding.clear();
    mWorld.mGrappler = "Auger";
    mManager.EvaluateKill(Kill(nullptr));
    EXPECT_EQ(mWorld.Amounts(), (std::vector<int32_t>{30, 112}));
}

TEST_F(PrestigeAwardRules, TheRecordedObjectOrALandedElectricThunderPaysItsRule) {
    cRuledItem* dart = Item("Dart", cPrestigePointsManager::CONDITION_RECORDED, 45);
    cRuledItem* thunder = Item("ElectricThunder", cPrestigePointsManager::CONDITION_RECORDED, 70);
    mWorld.mRecorded = dart;
    // The dart and the landed thunder both have a recorded rule, but only the dart's 45 is paid: a
    // recorded object takes the place of the weapon.
    mManager.EvaluateKill(Kill(thunder));
    mWorld.mRecorded = nullptr;
    mWorld.mFlying = true;
    mManager.EvaluateKill(Kill(thunder));
    mWorld.mFlying = false;
    mManager.EvaluateKill(Kill(thunder));
    EXPECT_EQ(mWorld.Amounts(), (std::vector<int32_t>{45, 70})) << "a thunder still in flight pays nothing";
}

TEST_F(PrestigeAwardRules, ComboCardsMultiplyTheItemRulesAndShowAsCombo) {
    auto card = testsupport::MakeItem<cComboCardItem>("Card");
    card->mCardIndexNumber = 7;
    card->mPPMultiplier = 2.0f;
    cRuledItem* nail = Item("Nail", cPrestigePointsManager::CONDITION_ATTACHED, 40);
    nail->mCard = card.get();
    mWorld.mAttached = {nail};
    mManager.EvaluateKill(Kill(nullptr));
    // The item carried the card in the first kill too, but a card that is not owned changes
    // nothing. Here the bonus is added to the multiplier; multiplying the two, 2.0 x 1.25 x 40,
    // would give 100.
    mWorld.mCards = {7};
    mWorld.mBonus = 0.25f;
    mManager.EvaluateKill(Kill(nullptr));
    ASSERT_EQ(mWorld.mPays.size(), 2u);
    EXPECT_EQ(mWorld.mPays[0].mAmount, 40);
    EXPECT_FALSE(mWorld.mPays[0].mCombo);
    EXPECT_EQ(mWorld.mPays[1].mAmount, 90) << "(2.0 + 0.25) x 40";
    EXPECT_TRUE(mWorld.mPays[1].mCombo);
}

TEST_F(PrestigeAwardRules, PushedObjectsAreRecordedOncePayWhenTheZombieDiesAndTheVehicleExitPays) {
    cRuledItem* cart = Item("Cart", cPrestigePointsManager::CONDITION_PUSHED, 30);
    cProp* prop = mWorld.PropOf(cart);
    mManager.OnPushedObjectHitZombie(mWorld.Remote(), prop, mWorld.Zombie(), 10.0f);
    EXPECT_EQ(mManager.GetPushedRecordCount(), 0) << "a remote actor's push is its own machine's";
    mManager.OnPushedObjectHitZombie(mWorld.Local(), prop, mWorld.Zombie(), 10.0f);
    // The same prop and zombie again: the hit finds its record and adds no second one.
    mManager.OnPushedObjectHitZombie(mWorld.Local(), prop, mWorld.Zombie(), 10.0f);
    EXPECT_EQ(mManager.GetPushedRecordCount(), 1);
    // A value of 0 pays the rule at once and removes the record. The two earlier hits add no
    // payment of their own, so the 30 appears once.
    mManager.OnPushedObjectHitZombie(mWorld.Local(), prop, mWorld.Zombie(), 0.0f);
    EXPECT_EQ(mWorld.Amounts(), (std::vector<int32_t>{30}));
    EXPECT_EQ(mManager.GetPushedRecordCount(), 0);

    // Each pass makes a new item and a new prop, so the list does not stay short because of
    // duplicates. The two hits beyond the limit do not make it longer.
    for (int32_t n = 0; n < cPrestigePointsManager::NUM_PUSHED_RECORDS + 2; ++n)
        mManager.OnPushedObjectHitZombie(mWorld.Local(), mWorld.PropOf(Item("Box", 14, 1)), mWorld.Zombie(), 5.0f);
    EXPECT_EQ(mManager.GetPushedRecordCount(), cPrestigePointsManager::NUM_PUSHED_RECORDS);
    // The flush also drops records that no kill has used up.
    mManager.FlushAtPlayEnd();
    EXPECT_EQ(mManager.GetPushedRecordCount(), 0);

    mWorld.mPays.clear();
    auto card = testsupport::MakeItem<cComboCardItem>("CarCard");
    card->mCardIndexNumber = 3;
    cRuledItem* car = Item("Car", cPrestigePointsManager::CONDITION_VEHICLE_EXIT, 75);
    car->mCard = card.get();
    // Owning the car's card marks the payment as combo, while the amount stays at the rule's 75.
    mWorld.mCards = {3};
    mManager.OnVehicleLeft(mWorld.PropOf(car), mWorld.Local());
    ASSERT_EQ(mWorld.mPays.size(), 1u);
    EXPECT_EQ(mWorld.mPays[0].mAmount, 75);
    EXPECT_TRUE(mWorld.mPays[0].mCombo);
    EXPECT_FLOAT_EQ(mWorld.mPays[0].mAt.x, 9.0f) << "at the actor";
}

TEST_F(PrestigeAwardRules, TheSledgehammersBlowOnTheMachinesSweetSpotStartsTheTestOfStrength) {
    struct tCase {
        const char* mWhat;
        const char* mMachine;
        const char* mWeapon;
        int32_t mAnimState;
        bool mHasNode;
        float mOffset;  // from the node along x
        bool mStarts;
    };
    // The first case has everything right and each of the others spoils one condition. The reach
    // ends between 0.4, which still starts the test, and 0.45, which does not.
    const tCase cases[] = {
        {"the blow", "TestOfStrength", "SledgeHammer", 352, true, 0.4f, true},
        {"too far from the node", "TestOfStrength", "SledgeHammer", 352, true, 0.45f, false},
        {"another action", "TestOfStrength", "SledgeHammer", 351, true, 0.0f, false},
        {"another weapon", "TestOfStrength", "BaseballBat", 352, true, 0.0f, false},
        {"another prop", "SampleCrate", "SledgeHammer", 352, true, 0.0f, false},
        {"a machine without the node", "TestOfStrength", "SledgeHammer", 352, false, 0.0f, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cScriptedAwardWorld world;
        world.mAnimState = c.mAnimState;
        world.mHasNode = c.mHasNode;
        cPrestigePointsManager manager(nullptr);
        manager.SetWorld(&world);
        auto machine = testsupport::MakeItem<cRuledItem>(c.mMachine);
        auto weapon = testsupport::MakeItem<cRuledItem>(c.mWeapon);
        // Measured from the node's scripted place and along one axis, so the offset is the whole
        // distance.
        const COORD3 point = world.mNode + COORD3(c.mOffset, 0.0f, 0.0f);
        EXPECT_EQ(manager.StartTestOfStrength(world.Local(), world.PropOf(machine.get()), world.PropOf(weapon.get()),
                                              point),
                  c.mStarts);
        // The start message goes out exactly when the call answers true, so a refused blow sends
        // nothing.
        EXPECT_EQ(world.mStarts, c.mStarts ? 1 : 0);
    }
}

// The launchers of the definitions: a projectile's kill and push pay by its launcher's rules.
TEST_F(PrestigeAwardRules, TheLauncherMapLinksEachLaunchedItemToItsLauncher) {
    testfamily::cFamilyFixture family;
    cItemManager items;
    // Each launcher here checks one rule of the map. Crossbow and NailGun link what they launch,
    // Empty throws a name that has no definition and gets no pair, and BareBike and BareGun have
    // no rules and are left out.
    std::string text =
        "cPlayerWeaponItem Bolt { }\ncPlayerWeaponItem Rocket { }\ncPlayerWeaponItem Flare { }\n"
        "cProjectileLauncherItem Crossbow { PropToThrow = \"Bolt\"\n"
        "  cPrestigePointInfoItem CrossbowPrestige { RewardCondition0 = 14\n PrestigePointsAwarded0 = 30 } }\n"
        "cProjectileLauncherItem Empty { PropToThrow = \"Nothing\" }\n"
        "cBikeItem RuledBike { LAUNCHER_PropToThrow = \"Rocket\"\n"
        "  cPrestigePointInfoItem BikePrestige { RewardCondition0 = 3\n PrestigePointsAwarded0 = 5 } }\n"
        "cBikeItem BareBike { LAUNCHER_PropToThrow = \"Flare\" }\n"
        "cPlayerWeaponItem Nail { }\ncPlayerWeaponItem Pellet { }\n"
        "cFirearmItem NailGun { cGunProjectileInfoItem NailGunShot { PropToShoot = \"Nail\" }\n"
        "  cPrestigePointInfoItem NailGunPrestige { RewardCondition0 = 14\n PrestigePointsAwarded0 = 20 } }\n"
        "cFirearmItem BareGun { cGunProjectileInfoItem BareGunShot { PropToShoot = \"Pellet\" } }\n";
    // Twelve more launchers to overfill the map. They have no rules and are linked all the same,
    // unlike guns and bikes. Crossbow and NailGun take two of the ten pairs, so Shot0 to Shot7
    // fit.
    for (int32_t n = 0; n < 12; ++n)
        text += "cPlayerWeaponItem Shot" + std::to_string(n) + " { }\ncClusterLauncherItem Cluster" +
                std::to_string(n) + " { PropToThrow = \"Shot" + std::to_string(n) + "\" }\n";
    // The cursor points into the string's own buffer, so text must not be changed between here and
    // the end of the parse.
    const char* cursor = text.c_str();
    ASSERT_TRUE(items.ParseFile(text.c_str(), &cursor, nullptr, 0, "launchers_test.txt"));
    // Looks in this item manager only. Launchers are compared by address, so the second item
    // manager below needs a lookup of its own although the names are the same.
    auto named = [&](const char* name) { return AsItem<cBaseItem>(items.FindByName(name, nullptr)); };
    mManager.BuildLauncherMap(&items);
    EXPECT_EQ(mManager.GetLauncherPairCount(), cPrestigePointsManager::MAX_LAUNCHER_PAIRS);
    const struct {
        const char* mLaunched;
        const char* mLauncher;  // null: none
    } cases[] = {
        {"Bolt", "Crossbow"},
        {"Nail", "NailGun"},  // the guns in the launchers' walk
        {"Shot0", "Cluster0"},
        {"Shot7", "Cluster7"},
        {"Shot8", nullptr},  // the eleventh pair finds no room
        {"Rocket", nullptr},  // the bikes come after the launchers
        {"Flare", nullptr},
        {"Crossbow", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mManager.FindLauncher(named(c.mLaunched)), c.mLauncher != nullptr ? named(c.mLauncher) : nullptr)
            << c.mLaunched;

    // Without the clusters the bike with rules of its own links its launched item; the bare one does not.
    cItemManager few;
    // Cuts the text just before the first cluster. The definitions up to there are the same, and
    // the map now has room left when the bikes are reached.
    const std::string short_text = text.substr(0, text.find("cPlayerWeaponItem Shot0"));
    cursor = short_text.c_str();
    ASSERT_TRUE(few.ParseFile(short_text.c_str(), &cursor, nullptr, 0, "launchers_test.txt"));
    // Building again replaces the ten pairs and does not add to them: what remains is Crossbow,
    // NailGun and RuledBike.
    mManager.BuildLauncherMap(&few);
    auto fewNamed = [&](const char* name) { return AsItem<cBaseItem>(few.FindByName(name, nullptr)); };
    // A gun with rules of its own links the projectile it shoots; one without rules does not.
    EXPECT_EQ(mManager.GetLauncherPairCount(), 3);
    EXPECT_EQ(mManager.FindLauncher(fewNamed("Rocket")), fewNamed("RuledBike"));
    EXPECT_EQ(mManager.FindLauncher(fewNamed("Flare")), nullptr);
    EXPECT_EQ(mManager.FindLauncher(fewNamed("Nail")), fewNamed("NailGun"));
    EXPECT_EQ(mManager.FindLauncher(fewNamed("Pellet")), nullptr);

    // A bolt pushed into a dead zombie pays the crossbow's rule; its kill is the crossbow's to evaluate.
    mManager.OnPushedObjectHitZombie(mWorld.Local(), mWorld.PropOf(fewNamed("Bolt")), mWorld.Zombie(), 0.0f);
    // The bolt has no rule of its own. The 30 is the Crossbow's rule for condition 14, reached
    // through the map.
    EXPECT_EQ(mWorld.Amounts(), (std::vector<int32_t>{30}));
    mWorld.mWeaponAmount = 10;
    mManager.EvaluateKill(Kill(fewNamed("Bolt")));
    EXPECT_EQ(mWorld.mEvaluated, fewNamed("Crossbow"));
    // A null item manager empties the map. The fixture's manager outlives both item managers of
    // this test, so no pair is left that names their items.
    mManager.BuildLauncherMap(nullptr);
    EXPECT_EQ(mManager.GetLauncherPairCount(), 0);
}

TEST(PrestigeDebugPage, TheLinesNameTheTrackersProgress) {
    cPlayerDataTracker tracker;
    tracker.ResetProgress();
    char lines[11][128];
    cPrestigePointsManager::FormatDebugLines(tracker, lines);
    char expected[128];
    // Built from the tracker's own level, so the test does not depend on the level that a reset
    // gives.
    std::snprintf(expected, sizeof(expected), "Current Level : %d", tracker.mLevel);
    EXPECT_STREQ(lines[0], expected);
    // Only the 21 characters of the label are compared, because the value after it comes from the
    // tracker. The searches below look for the upper limit in a line, such as /12, wherever it
    // stands.
    EXPECT_EQ(std::strncmp(lines[1], "Current Health Bars: ", 21), 0);
    EXPECT_NE(std::strstr(lines[1], "/12"), nullptr);
    EXPECT_NE(std::strstr(lines[3], "/3"), nullptr);
    EXPECT_NE(std::strstr(lines[4], "/7"), nullptr);
    EXPECT_NE(std::strstr(lines[5], "/5"), nullptr);
    EXPECT_EQ(std::strncmp(lines[6], "Current Run Speed = (base + quickstep): ", 40), 0);
    EXPECT_EQ(std::strncmp(lines[10], "Total PP : ", 11), 0);
    EXPECT_FLOAT_EQ(cPrestigePointsManager::DEBUG_LINE_STEP, 0.016f);
}

}  // namespace
