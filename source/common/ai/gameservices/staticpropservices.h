// The game's side of a static prop's draw, and the static props the level keeps for the zones'
// resident instances that draw on their own (those without a bulk type).
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/staticprop.h"

class cLevel;
struct tModelInstanceRecord;
struct tZonePropState;

// The draw goes to the model instance in every sub-pass of its model; the tint is the diffuse colour the
// prop shaders multiply by.
class cGameStaticPropServices : public cStaticPropServices {
public:
    static constexpr int32_t MAX_TINT_DEPTH = 4;
    // The lit set of the prop's lights (the level's light manager's, without SH matrices: the scene's
    // stand under it) under SCSID_LIGHT_MANAGER for the draw; the unbind pops it and releases a set
    // merged for the draw.
    void BindLights(const int32_t* ids, int32_t count) override;
    void UnbindLights() override;
    void PushTint(float r, float g, float b, float a) override;
    void PopTint() override;
    void Submit(cTransModel& instance, const MATRIX44& matrix, int32_t mode) override;
    void SubmitPose(cTransModel& instance, int32_t mode) override;
    // The main view's eye.
    bool GetLevelCameraPosition(COORD3& out) override;
    // A prop's change of state moves its texture set's users between the level texture manager's
    // detail levels; nothing without a level.
    explicit cGameStaticPropServices(cLevel* level = nullptr) : mLevel(level) {}
    void MoveTextureSet(int32_t handle, int32_t fromState, int32_t toState) override;
    // An attached set's textures get a user at the prop's detail level, a detached one loses it. The
    // prop names no zone instance, so its textures keep their level (as shared textures do).
    void RegisterTextureSet(int32_t handle, int32_t state) override;
    void UnregisterTextureSet(int32_t handle, int32_t state) override;

private:
    cLevel* mLevel = nullptr;
    // Whether each open tint really went on the stack: a refused push is not popped.
    bool mTintPushed[MAX_TINT_DEPTH] = {};
    int32_t mTintDepth = 0;
    // Per open bind: whether its set went on the stack and whether it was merged for this draw.
    bool mLightsPushed[MAX_TINT_DEPTH] = {};
    bool mLightsMerged[MAX_TINT_DEPTH] = {};
    int32_t mLightDepth = 0;
};

// One static prop a drawn zone instance: made on the instance's first draw from its record and its
// resident model and textures, gone with the instance or its zone.
class cZoneStaticProps {
public:
    static constexpr int32_t MAX_PROPS = 1024;

    cZoneStaticProps() = default;
    cZoneStaticProps(const cZoneStaticProps&) = delete;
    cZoneStaticProps& operator=(const cZoneStaticProps&) = delete;
    ~cZoneStaticProps();

    // The instance's prop draws itself; false when none could be made (the list is full).
    bool Draw(cScene* scene, int32_t zone, int32_t instance, const tModelInstanceRecord& record,
              const tZonePropState& state);
    // The instance's prop, made as its first draw makes it when it has none yet; null when the list
    // is full.
    cStaticProp* Obtain(cScene* scene, int32_t zone, int32_t instance, const tModelInstanceRecord& record,
                        const tZonePropState& state);
    // The zone and instance a prop of the list stands for; false for any other prop.
    bool Locate(const cProp* prop, int32_t* zone, int32_t* instance) const;
    void Remove(int32_t zone, int32_t instance);
    void RemoveZone(int32_t zone);
    // The frame step of every prop of the zone, with its zone and instance.
    void TickZone(int32_t zone, float seconds);
    void RemoveAll();
    // Every prop's broken-off parts back (the level's reset of its static props).
    void RestoreAll();
    int32_t GetCount() const { return mCount; }

private:
    // The props live in their slots, which never move: the scene may know a prop by its address.
    struct tEntry {
        int32_t mZone = -1;
        int32_t mInstance = -1;
        cStaticProp* mProp = nullptr;  // in mStorage while the slot is used
        tPropTransform mTransform;
        alignas(cStaticProp) unsigned char mStorage[sizeof(cStaticProp)];
    };
    tEntry* Find(int32_t zone, int32_t instance);
    void Release(tEntry& entry);

    tEntry mEntries[MAX_PROPS];
    int32_t mEnd = 0;  // no slot at or after it is used
    int32_t mCount = 0;
    bool mFullLogged = false;
};
