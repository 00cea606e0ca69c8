// The game's answers to what the safe house asks of the world around it: the game scene's level,
// players, party, NPCs, locators, clock and broadcasts. The survivor behaviours' records come from
// the same manager.
#pragma once

#include "source/common/ai/safehousemanager/safehousemanager.h"

class cGameSafeHouseWorld : public cSafeHouseWorld {
public:
    int32_t GetLevelId() override;
    bool IsPrologueNoteBook() override;
    cGameActor* GetLocalPlayer() override;
    int32_t GetPlayerIndex(cGameActor* actor) override;
    cNPCItem* GetCharacterItem(cGameActor* actor) override;
    int32_t GetActorKind(cGameActor* actor) override;
    cGameActor* GetFirstDeliverable() override;
    void DropFromParty(cGameActor* actor) override;
    void RequestAnimState(cGameActor* actor, int32_t state, int32_t kind) override;
    void SetActivity(cGameActor* actor, int32_t activity) override;
    // The mission manager's rescue-scene flag.
    void SetRescueScene(bool on) override;
    bool IsStoryIntact() override;
    // The mission manager's module (0 the story); 0 without one.
    int32_t GetStoryModule() override;
    void SetClockPaused(bool paused) override;
    int32_t GetClockHour() override;
    int32_t GetClockDay() override;
    bool IsMinigameArena() override;
    // A co-op client that has not yet seen its peers keeps its fill cursor.
    bool IsCoopClientWaitingForPeers() override;
    // The front end's current screen id, -1 for none.
    int32_t GetFrontEndScreen() override;
    void SetCameraMode(int32_t mode, bool specialSubject) override;
    int32_t GetCameraViewKind() override;
    void PlayCinematic(const char* name, bool localOnly) override;
    void DispatchAVEvent(int32_t event) override;
    void PostAVResetEvent() override;
    void PostGiftQuote(cNPCItem* item, cGameActor* player) override;
    bool QueueGiftNotification(int32_t kind, cNPCItem* item) override;
    void HandOverGift(cNPCItem* item, cGameActor* player) override;
    void SendRescueDoneSyncPoint() override;
    cGameActor* FindNPC(const char* name) override;
    int32_t CountNPCs() override;
    cGameActor* GetNPCSlot(int32_t slot) override;
    void SpawnNPC(const char* name, const COORD3& position, float heading, int32_t behaviour) override;
    void DestroyNPC(cGameActor* actor) override;
    bool FindLocator(const char* name, tSafeHouseLocator* out) override;
    void SetSeat(cGameActor* actor, const COORD3& position, int32_t kind, float heading) override;
    bool GetSeat(cGameActor* actor, COORD3* position, float* heading) override;
    COORD3 GetActorPosition(cGameActor* actor) override;
    void PlaceActor(cGameActor* actor, const COORD3& position, float heading) override;
    bool IsSphereInMainView(const COORD3& centre, float radius) override;
    bool AreCharacterAssetsLoaded(cNPCItem* item) override;
    bool AreAllCharactersLoaded() override;
    void SendAreaChange(int32_t player, int32_t areaToEmpty, int32_t areaToFill) override;
    // The NPCs that the running missions spawn on the safe-house levels themselves: each spawn action
    // under a level trigger of level 40 or 18, its name once, at most max.
    int32_t GetMissionSurvivorNames(char (*names)[32], int32_t max) override;
    // Area 0 empties: the NPC of every spawn action of the active missions goes.
    void RemoveMissionNPCs() override;
    // Area 0 fills: the spawn actions of the active missions on the safe-house levels run again for the
    // local player.
    void RerunMissionSpawns() override;
    int32_t GetPokerOpponentValue(const char* characterName) override;
    const char* FindCharacterName(uint32_t nameHash) override;
    bool MoveToBoilerRoom() override;
    const char* GetVolumeName(tAIWord volume) override;

private:
    // The seats the room filling gave the NPCs, by actor.
    struct tSeat {
        cGameActor* mActor = nullptr;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mHeading = 0.0f;
    };
    tSeat mSeats[cSafeHouseManager::ROOM_SEATS];
};

void InstallSafeHouseWorld();
void RemoveSafeHouseWorld();
