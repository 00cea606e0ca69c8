// cZombieLure: the game object of a zombie lure prop. An ordinary lure draws the zombies this machine
// owns every two seconds (one lure a frame); a corpse attractor is claimed by up to ten zombies that
// it keeps busy until they are done.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"

class cZombieInfo;
class cZombieLureItem;

// What the lure asks of the zombies and the level. The game answers the level (gameservices); the
// zombies answer everything else.
class cZombieLureServices {
public:
    virtual ~cZombieLureServices() = default;
    virtual int32_t GetNumUpdatingZombies() { return 0; }
    virtual cZombieInfo* GetUpdatingZombie(int32_t) { return nullptr; }
    virtual int32_t GetBodyType(const cZombieInfo&) { return 0; }
    virtual bool IsOwnedHere(const cZombieInfo&) { return true; }
    virtual COORD3 GetPosition(const cZombieInfo&) { return COORD3(); }
    virtual bool HasAIRecord(const cZombieInfo&) { return false; }
    virtual bool IsBusy(const cZombieInfo&) { return false; }
    virtual void SetGoal(cZombieInfo&, const COORD3&) {}
    virtual void SetDesiredState(cZombieInfo&, int32_t) {}
    // The zombie's AI goes for the lure; true when it accepts.
    virtual bool GoForLure(cZombieInfo&, cDynamicProp&) { return false; }
    virtual void StampLastLured(cZombieInfo&, float) {}
    virtual bool IsActive(const cZombieInfo&) { return false; }
    // The lure bit keeps a claiming zombie updating.
    virtual void SetAttractionBit(cZombieInfo&, bool) {}
    // The zombie's AI reports that it is done with the prop it was sent to.
    virtual bool IsDoneWithProp(const cZombieInfo&) { return false; }
    virtual int32_t GetLevel() { return -1; }
};
void SetZombieLureServices(cZombieLureServices* services);
cZombieLureServices& GetZombieLureServices();

void ClearSharedLureFlag();

class cZombieLure : public cDynamicPropExtension {
    GM_GAMEOBJECT_CLASS(cZombieLure, cDynamicPropExtension, GAMEOBJECT_ZOMBIE_LURE)

public:
    static constexpr int32_t MAX_CLAIMS = 10;
    static constexpr float LURE_INTERVAL = 2.0f;
    static constexpr int32_t SAFEHOUSE_LEVEL = 40;
    static constexpr int32_t PROLOGUE_SAFEHOUSE_LEVEL = 18;
    static constexpr int32_t FIRST_SKIPPED_BODY_TYPE = 22;
    static constexpr int32_t LAST_SKIPPED_BODY_TYPE = 26;
    static constexpr uint32_t FLAG_LURE = 0x1000000;
    static constexpr uint32_t FLAG2_LURE = 0x10000;
    enum : int32_t { CLAIM_FREE = 0, CLAIM_NEW = 1, CLAIM_FEASTING = 2 };

    explicit cZombieLure(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) {}

    void Init();
    // The ordinary lure's transform flags follow the item, which the prop sets after building us.
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    void Reset() override { mOwnerProp->ResetState(); }
    void Update(float seconds) override;
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    const char* GetTypeName() const override { return "ZombieLure"; }
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }

    // RadiusOfInfluence ahead of the lure along its facing; the origin without a lure item.
    COORD3 GetLurePoint() const;
    // The first free entry takes the zombie; false when all ten are taken.
    bool Claim(cZombieInfo* zombie);
    float GetClockSeconds() const;
    // The zombie of a claim; none once it was freed or its record reused.
    cZombieInfo* GetClaimingZombie(int32_t index) const { return mClaimingZombies[index].Get(); }
    int32_t GetClaimState(int32_t index) const { return mClaimStates[index]; }
    // A zombie spawned onto the prop takes that place as a new claim; a place out of range is ignored.
    void SetClaim(int32_t index, cZombieInfo* zombie) {
        if (index < 0 || index >= MAX_CLAIMS) return;
        mClaimingZombies[index] = tZombieHandle::Of(zombie);
        mClaimStates[index] = zombie != nullptr ? CLAIM_NEW : CLAIM_FREE;
    }

private:
    const cZombieLureItem* GetLureItem() const;
    void MarkOrdinaryLure();
    void UpdateLure();
    void UpdateCorpseAttractor(float seconds);

    uint8_t mSetUp = 0;
    float mNextLureTime = 0.0f;
    tZombieHandle mClaimingZombies[MAX_CLAIMS];
    int32_t mClaimStates[MAX_CLAIMS] = {};
};
