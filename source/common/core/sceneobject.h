// The base of every object registered with a scene: its scene, its kind, the id the scene gave it for
// replays, and its transform records.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cSceneBase;
class cReplayPacket;

struct tSceneTransformRecord {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mAxis{0.0f, 1.0f, 0.0f};
    float mAngle = 0.0f;
    COORD3 mScale{1.0f, 1.0f, 1.0f};
    uint8_t mFlag = 0;
};

class cSceneObject {
public:
    static constexpr int32_t NUM_KINDS = 5;

    // kind is the scene list the object joins (0 to 4); kind 1 is never given a replay id.
    cSceneObject(cSceneBase* scene, int32_t kind);
    virtual ~cSceneObject();
    cSceneObject(const cSceneObject&) = delete;
    cSceneObject& operator=(const cSceneObject&) = delete;

    virtual void Reset();
    const COORD3& GetPosition() const { return mRecords[0].mPosition; }
    // An invalid position is refused with an assertion and the old one kept.
    void SetPosition(const COORD3& position);
    MATRIX44 GetTransform() const;
    // A vector the object keeps for its owner; storing it marks the transform changed.
    virtual void SetAuxVector(const COORD3& vector) {
        mAuxVector = vector;
        mRecords[0].mFlag = 1;
    }
    virtual COORD3 GetAuxVector() const { return mAuxVector; }
    // The bounding volume: its centre and extents (the vertical extent is the radius rendering uses).
    void SetBounds(const COORD3& centre, const COORD3& extents) {
        mBoundsCentre = centre;
        mBoundsExtents = extents;
    }
    virtual COORD3 GetBoundsCentre() const { return mBoundsCentre; }
    virtual COORD3 GetBoundsExtents() const { return mBoundsExtents; }
    // Set whenever the position, the heading or the auxiliary vector changes; the reset clears it.
    bool IsTransformDirty() const { return mRecords[0].mFlag != 0; }
    void ClearTransformDirty() { mRecords[0].mFlag = 0; }

    // Replay: the object writes its state (0 nothing, 1 a change, 2 a full state), shows a state between
    // two recorded ones, shows that it has no recorded state, or shows itself as it is.
    virtual int32_t WriteReplay(cReplayPacket&, int32_t /*reason*/) { return 0; }
    virtual void PlayReplay(cReplayPacket& /*earlier*/, cReplayPacket& /*later*/, float /*fraction*/) {}
    virtual void PlayReplayNoState() {}
    virtual void PlayReplayLive() {}
    // Moves a reader past the object's record; nothing to skip here.
    virtual bool SkipReplayRecord(float /*frameTime*/, cReplayPacket&) { return true; }

    // Keeps the object as the one attached to this, and marks the object as attached to something;
    // the one attached before is marked free again. The object is held by its serial and found again
    // in this scene's lists, so one that has left the scene reads back as null.
    void Attach(cSceneObject* object);
    cSceneObject* GetAttachedObject() const;
    bool IsAttached() const { return mAttached != 0; }
    // Given once per object for the life of the program, never reused.
    uint64_t GetSerial() const { return mSerial; }

    cSceneBase* GetScene() const { return mScene; }
    int32_t GetKind() const { return mKind; }
    uint64_t GetRegistration() const { return mRegistration; }

    // The scene's intrusive list of this kind.
    cSceneObject* mNextInScene = nullptr;
    cSceneObject* mPreviousInScene = nullptr;

protected:
    uint64_t mRegistration = 0;
    cSceneBase* mScene;
    int32_t mKind;
    uint8_t mFlag = 1;
    tSceneTransformRecord mRecords[2];
    COORD3 mBasis[3];
    COORD3 mAuxVector{0.0f, 0.0f, 0.0f};
    COORD3 mBoundsCentre{0.0f, 0.0f, 0.0f};
    COORD3 mBoundsExtents{0.0f, 0.0f, 0.0f};
    uint64_t mSerial = 0;
    // The attached object: its scene list and serial (0 for none).
    int32_t mAttachedKind = 0;
    uint64_t mAttachedSerial = 0;
    uint8_t mAttached = 0;
};
