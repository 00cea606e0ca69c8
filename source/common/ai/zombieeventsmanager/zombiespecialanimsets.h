// The special animation sets of the zombie population (limping, burning, blind, carrying and the
// others): the numbered sets found by name at each level restart, drawn at random by kind, and given to zombies
// as props attach to them or leave them. The third sub-manager of the zombie events manager.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cProp;
class cZombieAnimSetItem;
class cZombieInfo;

class cZombieSpecialAnimSets : public cPlaceholderManager {
public:
    // The kinds below name 29 sets in all; each has its own slot, so no kind reads past the table.
    static constexpr int32_t NUM_SETS = 29;
    static constexpr int32_t NUM_KINDS = 12;
    static constexpr int32_t KIND_ROMAN_CANDLE = 3;
    static constexpr int32_t KIND_BLIND = 5;
    static constexpr int32_t KIND_PUSHING = 7;
    static constexpr int32_t KIND_CARRY_ITEM = 8;
    static constexpr int32_t KIND_GAS = 9;
    static constexpr int32_t KIND_QUEEN = 10;
    // The kinds in table order: the set names and how many numbered sets each has.
    struct tKind {
        const char* mName;
        int32_t mCount;
    };
    static constexpr tKind KINDS[NUM_KINDS] = {
        {"LimpingZombie", 2},          {"OnFireZombieSet", 4}, {"HunchBackZombie", 2},  {"RomanCandleZombieSet", 1},
        {"PaintingZombieSet", 1},      {"BlindZombieSet", 1},  {"StunnedZombieSet", 1}, {"PushingZombieSet", 1},
        {"MaleZombieCarryItemSet", 3}, {"GasZombieSet", 10},   {"QueenZombieSet", 2},   {"ElectrifiedZombieSet", 1},
    };
    // The minigame during which zombies do not take the carrying set.
    static constexpr int32_t CARRY_FREE_MINIGAME = 6;

    explicit cZombieSpecialAnimSets(cScene* scene = nullptr) : cPlaceholderManager(scene) {}

    void Init() override { Clear(); }
    void OnLevelRestart() override;  // the level restart: the sets are found again
    void OnNotify20(cGameActor* source, cProp* prop, cZombieInfo* zombie) override;  // a prop attached
    void OnPropLeftZombie(cProp* prop, cZombieInfo* zombie) override;                // 31: a prop thrown off
    void OnNotify33(cZombieInfo* zombie, cProp* prop) override;                      // a prop attached to a zombie

    // Every set forgotten.
    void Clear();
    // Looks up, by name ("%s%02d"), every set not found yet; a missing set stays empty until the next
    // fill, and a set found is not looked up again until the cache is cleared.
    void Fill();
    // The level's sets afresh: cleared, then filled.
    void Refresh() {
        Clear();
        Fill();
    }
    // One of the kind's sets at random; none for another kind or while the drawn set is missing.
    const cZombieAnimSetItem* PickSpecialAnimSet(int32_t kind) const;
    // Whether the set is one of the kind's (false for kinds outside 0 to 11).
    bool IsSpecialAnimSetOfKind(int32_t kind, const cZombieAnimSetItem* set) const;
    const cZombieAnimSetItem* GetSet(int32_t index) const {
        return index >= 0 && index < NUM_SETS ? mSets[index] : nullptr;
    }
    // The first set of the kind in the table.
    static int32_t FirstOfKind(int32_t kind);

protected:
    // The set found under the name; the item manager's unless a test gives its own.
    virtual const cZombieAnimSetItem* FindSet(const char* name) const;
    // The special kind of a prop's item (-1 none) and whether its item marks it as carried. The item
    // definitions carry neither yet, so no prop gives a zombie a special set by its item alone.
    virtual int32_t GetSpecialKind(const cProp*) const { return -1; }
    virtual bool IsCarriedItem(const cProp*) const { return false; }
    virtual int32_t GetCurrentMinigame() const;
    // The prop the zombie holds in its head slot; none until the zombie's attach slots are read here.
    virtual const cProp* GetHeadSlotProp(const cZombieInfo&) const { return nullptr; }

private:
    const cZombieAnimSetItem* mSets[NUM_SETS] = {};
};
