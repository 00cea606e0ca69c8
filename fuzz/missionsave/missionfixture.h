// The fuzz target's and its seed tool's world: a game scene whose mission manager keeps three missions
// of a small mission file (one succeeded with a radio call, one active, one failed with a prerequisite
// block), a pending timer, a registered spawn action and a remembered door; its story clock, set to a
// running day with an ending chosen; and the local player's timed effects, two of them with a gap.
#pragma once

#include <cstdint>
#include <vector>

#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/foodanddrinkmanager/foodanddrinkmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/tests/gametestworld.h"

namespace missionfuzz {

constexpr const char* MISSIONS =
    "cMissionDefinition Won { MissionType = 2 Duration = 36000 cMissionOnEnter WonStart {\n"
    "  cMissionAction WonStep { } cMissionPhoneCall WonCall { } } }\n"
    "cMissionDefinition Going { MissionType = 1 Duration = 36000 WaitUntilEnd = \"true\"\n"
    "  cMissionTimer GoingTimer { } cMissionOnEnter GoingStart { cMissionSpawnNPC GoingSpawn { } } }\n"
    "cMissionDefinition Gone { MissionType = 8 Duration = 36000 cMissionPrereq GoneNeeds { } }\n";

struct tWorld {
    gametest::cGameWorld* mWorld = nullptr;
    cMissionManager* mMissions = nullptr;
    cTimeManager* mClock = nullptr;
    cFoodAndDrinkManager* mEffects = nullptr;
};

// The readers by the input's first byte: the manager record, the sync block, the clock's record, the
// clock's time-only record (the sync event's 16 bytes) and the local player's effect record.
constexpr int32_t NUM_READERS = 5;
constexpr int32_t EFFECTS_READER = 4;
inline tStatusEffect* LocalEffects(tWorld& world) {
    cScene& scene = world.mWorld->Scene();
    return scene.GetPlayer(scene.GetLocalUserPlayer())->GetStatusInfo().mStatusEffects;
}
inline uint32_t ClockFlags(int32_t reader) { return reader == 3 ? cTimeManager::SERIALISE_TIME_ONLY : 0; }

inline cMissionAction* Object(cScene& scene, const char* name) {
    return cMissionAction::AsAction(scene.GetMissionObjectManager()->FindByName(name, nullptr));
}

// Puts the three missions in their states; the same every time.
inline void Arrange(tWorld& world) {
    cMissionManager& missions = *world.mMissions;
    cScene& scene = world.mWorld->Scene();
    missions.Reset();
    missions.ResetStory();
    missions.StartMission(missions.FindMission("Going"));
    missions.FindMission("Won")->mState = MISSION_STATE_SUCCEEDED;
    missions.FindMission("Gone")->mState = MISSION_STATE_FAILED;
    missions.SetLastFinishedStoryMission(missions.FindMission("Won"));
    missions.RememberDoorState(HashName("NorthDoor"), 4);
    cMissionManager::tRadioCall call;
    call.mMission = missions.FindMission("Won");
    call.mCall = missions.FindPhoneCall("WonCall", "Won");
    call.mState = 2;
    missions.PushRadioCall(1, call);
    missions.RemovePendingAction(Object(scene, "GoingTimer"));
    missions.AddPendingAction(Object(scene, "GoingTimer"));
    missions.mSpawners[0].mAction = Object(scene, "GoingSpawn");
    missions.mSpawners[0].mLevel = 5;
    missions.mSyncByte = 0;
    missions.mKeepWatchedProps = 0;
    cTimeManager& clock = *world.mClock;
    clock.Reset();
    clock.SetClock(2, 19, 45, 30);
    clock.mFinalPhase = true;
    clock.mGameOver = true;
    clock.mEndingAsLevel = true;
    clock.mEndingType = 3;
    tStatusEffect* effects = LocalEffects(world);
    for (int32_t i = 0; i < cActorStatusInfo::NUM_STATUS_EFFECTS; ++i) effects[i] = tStatusEffect{};
    effects[0] = {3, 12.5f};
    effects[2] = {8, 40.0f};
}

inline tWorld& World() {
    static tWorld world = [] {
        tWorld made;
        if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
        made.mWorld = new gametest::cGameWorld;
        cScene& scene = made.mWorld->Scene();
        made.mMissions = scene.GetAIManager()->GetMissionManager();
        made.mClock = scene.GetAIManager()->GetTimeManager();
        made.mEffects = static_cast<cFoodAndDrinkManager*>(
            scene.GetAIManager()->GetMember(AI_MEMBER_FOOD_AND_DRINK_MANAGER));
        cMissionObjectManager* objects = scene.GetMissionObjectManager();
        const char* cursor = MISSIONS;
        objects->ParseFile(MISSIONS, &cursor, nullptr, 0, "missions.txt");
        made.mMissions->Reset();
        for (cAssetFactoryObject* object = objects->GetNextObject(cMissionDefinition::TYPE, nullptr); object != nullptr;
             object = objects->GetNextObject(cMissionDefinition::TYPE, object))
            made.mMissions->AddMission(static_cast<cMissionDefinition*>(object));
        made.mMissions->ResolveLinks();
        made.mMissions->BuildCaseTable();
        return made;
    }();
    return world;
}

// The reader's record as the stream takes it: written, or read with the flags given.
inline bool Through(tWorld& world, int32_t reader, cSerializeStream& stream, uint32_t& cursor, uint32_t flags) {
    switch (reader) {
        case 0: return world.mMissions->Serialise(&stream, &cursor, flags);
        case 1: return world.mMissions->SerialiseSync(&stream, &cursor, flags);
        case EFFECTS_READER: return world.mEffects->Serialise(&stream, &cursor, flags);
        default: return world.mClock->Serialise(&stream, &cursor, flags | ClockFlags(reader));
    }
}

// The reader's record as written now.
inline std::vector<uint8_t> Written(tWorld& world, int32_t reader) {
    cAICountingStream counter;
    uint32_t counted = 0;
    Through(world, reader, counter, counted, 0);
    std::vector<uint8_t> bytes(counted);
    cAIMemoryStream writer(bytes.data(), counted, false);
    uint32_t cursor = 0;
    Through(world, reader, writer, cursor, 0);
    return bytes;
}

}  // namespace missionfuzz
