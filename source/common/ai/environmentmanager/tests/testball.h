// A ball for tests: a rollable on a prop of its own small manager, with a stand-in body whose velocity
// the test sets and whose pushes it records.
#pragma once

#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"

namespace testsupport {

class cBallBody : public cPhysicsObject {
public:
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    void SetLinearVelocity(const COORD3& velocity) override { mVelocity = velocity; }
    void ApplyLinearImpulse(const COORD3& impulse) override { mImpulses.push_back(impulse); }
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    std::vector<COORD3> mImpulses;
};

class cTestBall {
public:
    explicit cTestBall(cScene* scene = nullptr, const char* item = "HamsterBall", float maxSpeed = 10.0f)
        : mManager(std::make_unique<cEnvironmentManager>(scene)), mItem(MakeItem<cRollableItem>(item)) {
        mItem->mMaxSpeed = maxSpeed;
        mItem->mPropType = cRollable::ENTERABLE_TYPE;
        tDynamicPropParams params;
        params.mName = item;
        mProp = mManager->CreateDynamicProp(params);
        mProp->mItemDef = mItem.get();
        mRollable = std::make_unique<cRollable>(mProp);
        mProp->SetExtension(mRollable.get());
        mRollable->Init();
        mProp->mPhysicsObject = &mBody;
    }
    ~cTestBall() {
        mProp->SetExtension(nullptr);
        mProp->mPhysicsObject = nullptr;
    }
    // The body moves so, and the ball's speed value follows.
    void SetMotion(const COORD3& velocity) {
        mBody.mVelocity = velocity;
        mRollable->UpdateSpeedFraction();
    }
    void SetPosition(const COORD3& position) { mProp->mTransform->mPosition = position; }

    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cRollableItem> mItem;
    cBallBody mBody;
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cRollable> mRollable;
};

}  // namespace testsupport
