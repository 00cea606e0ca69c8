// The animated set piece of the boss battles (also the event catalogue's battle animation rig): a model,
// a playback speed, three animation players and five attachment slots whose objects ride the bones of
// their player's pose. The AI manager updates it every frame but does not make it one of its listeners.
// The helicopter's calls see the players as its entries and a slot bound to an entry as one of that
// entry's attach points (the point is the slot's bone).
#pragma once

#include <cstdint>
#include <memory>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"

class cAnimBankManager;
class cAnimationPoser;
class cModel;

class cAnimatedSetPiece : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_ENTRIES = 3;
    static constexpr int32_t NUM_ATTACH_POINTS = 3;
    static constexpr int32_t NUM_SLOTS = 5;
    // The bit of a riding prop's third flag word.
    static constexpr uint32_t FLAG3_ON_SET_PIECE = 0x1;
    // A slot's flags: apply the slot's offset on the bone, use the stored transform as it is, add the
    // object's own attach offset.
    static constexpr uint32_t SLOT_APPLY_OFFSET = 0x1;
    static constexpr uint32_t SLOT_STORED_TRANSFORM = 0x2;
    static constexpr uint32_t SLOT_OBJECT_OFFSET = 0x4;
    // The skeleton row whose first variant the set piece animates, and the keyed animation a prop
    // attached to it plays.
    static constexpr int32_t MODEL_ROW = 3;
    static constexpr uint32_t ATTACHED_ANIMATION_KEY = 3;
    // A speed is never quite zero: a player set to stand still still moves by this.
    static constexpr float MIN_SPEED = 1e-20f;

    struct tSlot {
        int32_t mAnimation = -1;  // the player it rides (0..2), -1 for a free slot
        int32_t mBone = 0;
        tPropHandle mProp;
        COORD3 mOffset{0.0f, 0.0f, 0.0f};
        QUAT mRotation;
        uint32_t mFlags = 0;
    };
    struct tPlayer {
        uint32_t mAnimation = 0;  // the clip's name hash, 0 for none
        tAnimation mClip;         // invalid while no bank holds the clip
        bool mActive = false;
        bool mLoop = false;
        bool mFlag = false;
        float mTime = 0.0f;
        float mBlendTime = 0.0f;
    };

    explicit cAnimatedSetPiece(cScene* scene);
    ~cAnimatedSetPiece() override;

    void Update(float dt) override { UpdateAnimatedSetPiece(dt); }
    // Every player stopped with no clip, every slot freed (its prop loses its mark), speed 1.
    void Reset();

    // Each active player with a clip advances by speed x dt, wrapping when looping or holding just
    // short of its end; every slot's object then takes its bone's place in the pose.
    void UpdateAnimatedSetPiece(float dt);
    // The object rides the bone of the player's pose: its own slot, else the first free of five (none
    // free: nothing, logged). It is held by the set piece (rig bit and value), plays its keyed
    // animation 3, and its current transform becomes the slot's offset. False when not attached.
    bool AttachToSetPiece(cDynamicProp* object, int32_t animation, int32_t bone, uint32_t flags);
    // The clip of that file name found in the loaded banks, bound to the player at the time (clamped to
    // the clip's length), looping as asked, active. False (player unchanged) when no bank holds it.
    bool BindAnimation(int32_t player, const char* fileName, float time, bool loop);
    void SetSpeed(float speed) { mSpeed = speed > MIN_SPEED ? speed : MIN_SPEED; }
    float GetSpeed() const { return mSpeed; }
    // The time set directly (0 .. length); ignored for a player without a clip.
    void SetTime(int32_t player, float time);
    // The banks the clips are found in; the asset manager's when none were given.
    void SetAnimBanks(const cAnimBankManager* banks) { mBanks = banks; }
    // The model whose bones the slots ride; the shared prop skeleton when none was given.
    void SetModel(const cModel* model);
    const cModel* GetModel() const;

    // The helicopter's calls. The animation found in any animation bank: false, with the player
    // unchanged, for one outside the three or an animation no bank holds. The blend time is the
    // smaller of the given one and the previous animation's; the time starts at 0.
    bool StartAnimation(int32_t entry, uint32_t animation, float blendTime, bool flag);
    // A prop rides the entry's point in the mode (the slot's flags); it is marked in its third flag word.
    void AttachProp(int32_t entry, int32_t point, cDynamicProp* prop, int32_t mode);
    // The riding prop loses its mark and the slot is freed.
    void DetachPoint(int32_t entry, int32_t point);
    // Each 0 while the player is inactive or has no animation; the length is the clip's.
    float GetCurrentTime(int32_t entry) const;
    float GetLength(int32_t entry) const;
    const tPlayer* GetEntry(int32_t entry) const { return IsEntry(entry) ? &mPlayers[entry] : nullptr; }
    // The slot an entry's point is, null for none.
    const tSlot* FindPoint(int32_t entry, int32_t point) const;
    const tSlot& GetSlot(int32_t slot) const { return mSlots[slot < 0 ? 0 : slot >= NUM_SLOTS ? NUM_SLOTS - 1 : slot]; }
    // The clip of a name hash in the banks, in the channel order every lookup takes; false for none.
    bool FindClip(uint32_t nameHash, tAnimation* out) const;

private:
    static bool IsEntry(int32_t entry) { return entry >= 0 && entry < NUM_ENTRIES; }
    void FreeSlot(tSlot& slot);
    // The poser on the model, made on first use; null without a model with a channel description.
    cAnimationPoser* Poser();
    // The bone's world matrix in the player's pose; false when the bone is outside the skeleton or the
    // clip is of another skeleton.
    bool PoseBone(const tPlayer& player, int32_t bone, MATRIX44* world);

    const cModel* mModel = nullptr;
    const cAnimBankManager* mBanks = nullptr;
    float mSpeed = 1.0f;
    tPlayer mPlayers[NUM_ENTRIES];
    tSlot mSlots[NUM_SLOTS];
    std::unique_ptr<cAnimationPoser> mPoser;
    // The slot refusal is logged once until a slot is free again.
    bool mFullLogged = false;
};
