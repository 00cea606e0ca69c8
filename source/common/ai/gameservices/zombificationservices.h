// The game's answers to what the zombification test reads: the level and its boss battle, the
// players, the safe zones among the trigger volumes, the zombies near the survivor and what the
// survivor holds. The AV manager of each scene holds its own.
#pragma once

#include "source/common/ai/avmanager/zombification.h"

class cScene;

class cGameZombificationServices : public zombification::cZombificationServices {
public:
    static constexpr int32_t SAFE_ZONE_ACTION_TYPE = 36;

    explicit cGameZombificationServices(cScene* scene) : mScene(scene) {}
    bool HoldsObject(const cGameActor* survivor) const override;
    int32_t GetLevelId() const override;
    bool IsBossBattleActive() const override;
    const cGameActor* GetLocalPlayer() const override;
    // The first player other than the local one.
    const cGameActor* GetPartner() const override;
    // Trigger volumes of the safe-zone action type: at the volume, turned as its definition, with
    // the definition's radius.
    int32_t GetSafeZones(zombification::tSafeZone* zones, int32_t max) const override;
    int32_t CountZombiesNear(const COORD3& point, float radius) const override;
    // The scene's zombie manager destroys them in its radius (looters and mercenaries spared).
    void ClearZombies(const COORD3& point, float radius) override;
    float RandomFraction() const override;
    // The level's zombie renderer has a free zombified-survivor slot.
    bool HasRoomForZombieBody() const override;
    // The missions' switch that keeps dead survivors from rising.
    bool IsSwitchedOff() const override;
    // A connected network game whose active user plays co-op.
    bool UsesCoopRules() const override;
    // Left to the base until their subsystems answer: the online session (online, 31); the survivor logic's zombify-on-death flag,
    // marker and special flag (NPC AI, 14); the zombie manager's clearing of the safe zone (zombies, 11).

private:
    cScene* mScene;
};
