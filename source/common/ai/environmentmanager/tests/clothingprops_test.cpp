// Clothing and button props: made from their items, recognised by their type query and name, with
// one attachment slot; a button prop aimed at is pressed.
#include "source/common/ai/environmentmanager/clothingprops.h"

#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

class ClothingPropsTest : public ::testing::Test {
protected:
    // The factory instance has to exist before a prop is created, and TearDown ends the manager
    // before it removes that instance.
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
    }
    void TearDown() override {
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
    }
    cDynamicProp* Make(const cBaseItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        return mManager->CreateDynamicProp(params);
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
};

TEST_F(ClothingPropsTest, EachIsRecognisedByItsQueryAndNameAndHoldsOneChild) {
    auto shirt = MakeItem<cClothingItem>("Shirt");
    shirt->mClothingType = 2;
    auto button = MakeItem<cButtonPropItem>("ElevatorButton");
    auto plank = MakeItem<cDummyObjectItem>("Plank");
    cDynamicProp* clothing = Make(shirt.get());
    cDynamicProp* buttonProp = Make(button.get());
    cDynamicProp* child = Make(plank.get());
    ASSERT_NE(clothing->GetExtension(), nullptr);
    ASSERT_NE(buttonProp->GetExtension(), nullptr);
    EXPECT_STREQ(clothing->GetExtension()->GetTypeName(), "Clothing");
    EXPECT_STREQ(buttonProp->GetExtension()->GetTypeName(), "ButtonProp");
    EXPECT_NE(clothing->GetExtension()->AsClothing(), nullptr);
    // A type query answers for its own type alone: the clothing is no button prop, and the button
    // prop below is no portable prop. Callers can therefore use a null result as the type test.
    EXPECT_EQ(clothing->GetExtension()->AsButtonProp(), nullptr);
    EXPECT_NE(buttonProp->GetExtension()->AsButtonProp(), nullptr);
    EXPECT_EQ(buttonProp->GetExtension()->AsPortableProp(), nullptr);

    for (cDynamicProp* prop : {clothing, buttonProp}) {
        cDynamicPropExtension& object = *prop->GetExtension();
        ASSERT_EQ(object.GetNumAttachSlots(), 1);
        // The reference is taken once and read after each call, so the checks below look at the
        // object's own slot and not at a copy.
        tParentLink& slot = object.GetAttachSlots()[0];
        object.AttachProp(0, child);
        EXPECT_EQ(slot.mChild.GetProp(), child);
        // Index 1 lies outside the single slot. The call must be ignored as a whole: the null it
        // passes may not empty slot 0 either, which the next check shows.
        object.AttachProp(1, nullptr);  // no second slot
        EXPECT_EQ(slot.mChild.GetProp(), child);
        // Both rounds use the same child, so the slot is emptied before the button prop takes it.
        object.DetachProp(0);
        EXPECT_EQ(slot.mChild.mKind, tObjectReference::KIND_NONE);
    }
}

TEST_F(ClothingPropsTest, OnlyAButtonPropAimedAtGivesTheButtonAssignment) {
    auto shirt = MakeItem<cClothingItem>("Shirt");
    auto button = MakeItem<cButtonPropItem>("ElevatorButton");
    // 41 is the assignment of a button prop. Clothing and a null prop both give -1, so a caller
    // may pass the result of an aim that hit nothing.
    EXPECT_EQ(GetAimedPropAssignmentKind(Make(button.get())), 41);
    EXPECT_EQ(GetAimedPropAssignmentKind(Make(shirt.get())), -1);
    EXPECT_EQ(GetAimedPropAssignmentKind(nullptr), -1);
}

}  // namespace
