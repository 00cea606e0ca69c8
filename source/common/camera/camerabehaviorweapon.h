// The cameras of aiming and weapon moves: the weapon view keeps the weapon's aim point under the screen
// reticle from a short boom behind the player, the cannon camera sits at a fixed offset looking along
// the player's facing, the attack camera frames the subject for a weapon move, and the throw table gives
// the over-shoulder placement per throwable item.
#pragma once

#include <cstdint>

#include "source/common/camera/camerabehavior.h"

class cGameActor;

// The point at distance along the actor's forward direction, height above it, turned by angle radians
// about the world up axis.
COORD3 PointAroundActor(const cGameActor& actor, float distance, float height, float angle);

class cWeaponViewCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cWeaponViewCam)
    // The field of view a definition that leaves out "FOV" aims with.
    static constexpr float DEFAULT_FOV = 45.0f;

    void RegisterProperties() override;
    bool Finalise() override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    bool AdjustPosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
    void DampPosition(cCameraRecord& record, COORD3& eye) override { DampCameraPosition(record, eye, mPosDamp); }
    void DampOrientation(cCameraRecord& record, COORD3& look, COORD3& up, float&) override {
        DampCameraOrientation(record, look, up, mTargetDamp);
    }
    virtual void UpdateDefaultHeading(cSceneBase* context, cCameraManager* manager, cCameraRecord& record);

    float mPoleLength = 2.5f;
    float mPosHeadingOffset = 0.0f;  // degrees
    float mPosPitchOffset = 0.0f;    // degrees
    COORD3 mTargetOffset{0.0f, 0.0f, 0.0f};
    float mPitch = 2.4f;     // read, not used
    float mHeading = -7.5f;  // read, not used
    float mRoll = 0.0f;      // read, not used
    float mTargetDamp = 1.0f;
    float mMinUserPitch = -10.0f;  // degrees
    float mMaxUserPitch = 35.0f;   // degrees
    float mPosDamp = 1.0f;
    float mFOV = DEFAULT_FOV;

protected:
    void RegisterWeaponViewProperties();
};

// The offsets every cannon camera uses: those of the first one evaluated, for the rest of the run.
struct tCannonLatch {
    bool mLatched = false;
    float mHeight = 0.0f;
    float mRight = 0.0f;
    float mDistance = 0.0f;
};

class cCannonCam : public cWeaponViewCam {
public:
    GM_CAMERA_CLASS(cCannonCam)
    void RegisterProperties() override;
    bool Finalise() override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    bool AdjustPosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&) override { return false; }
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
    void DampPosition(cCameraRecord&, COORD3&) override {}
    void DampOrientation(cCameraRecord&, COORD3&, COORD3&, float&) override {}

    using tLatch = tCannonLatch;
    static const tLatch& GetLatch() { return sLatch; }
    // Tests start each case unlatched.
    static void ResetLatch() { sLatch = tLatch{}; }

    float mPosHeightOffset = 0.0f;
    float mPosRightOffset = 0.0f;
    float mDistanceFromPlayer = 0.0f;

private:
    static inline tLatch sLatch{};
};

class cWeaponAttackCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cWeaponAttackCam)
    void RegisterProperties() override;
    bool Finalise() override;
    cBaseCam* AsWeaponAttackCam() override { return this; }
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
    // The attack camera's eye for the actor: the director places the skill-move cameras by it.
    void GetCameraPosition(COORD3& out, const cGameActor& actor) const;

    float mCameraRotationAroundPlayer = 1.7453f;  // radians
    float mCameraHeight = 3.0f;
    float mCameraDistanceFromPlayer = 3.0f;
    float mTargetRotationAroundPlayer = 0.0f;  // radians
    float mTargetHeight = 1.5f;
    float mTargetDistanceFromPlayer = 0.5f;
};

class cWeaponThrowCamData : public cBaseCam {
public:
    GM_CAMERA_CLASS(cWeaponThrowCamData)
    static constexpr int32_t ENTRY_COUNT = 56;
    static constexpr int32_t PICKUP_ENTRIES = 50;
    // The entries of the weapons' throw-camera classes 0..5, after the pickups'.
    static constexpr int32_t WEAPON_CLASS_FIRST = 50;
    static constexpr int32_t WEAPON_CLASS_COUNT = 6;
    // A carried weapon of this item kind looks its entry up by its pickup record.
    static constexpr int32_t PICKUP_LOOKUP_KIND = 130;

    struct tEntry {
        COORD3 mPositionOffset{0.0f, 0.0f, 0.0f};
        float mFOV = 0.0f;
    };

    void RegisterProperties() override;
    bool Finalise() override;
    void ComputePosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&) override {}
    void ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&, COORD3&, float&) override {}

    // The entry index of a held item: 50 + the weapon's throw class (0..5) when it has a weapon record
    // and is not of the pickup-lookup kind, else its pickup index (0..49); -1 when out of range.
    static int32_t EntryIndexFor(bool weaponRecord, bool pickupLookupKind, int32_t throwClass, int32_t pickupIndex);
    // The entry at index; none out of range.
    const tEntry* GetEntry(int32_t index) const;
    // The entry of the prop the actor holds: none without a held prop, without the record its index
    // comes from, or with an index out of range.
    const tEntry* GetEntryForHeldProp(const cGameActor& actor) const;

    tEntry mEntries[ENTRY_COUNT];
};
