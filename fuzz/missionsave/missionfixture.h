// The fuzz target's and its seed tool's world: a game scene whose mission manager keeps three missions
// of a small mission file (one succeeded with a radio call, one active, one failed with a prerequisite
// block), a pending timer, a registered spawn action and a remembered door.
#pragma once

#include <cstdint>
#include <vector>

#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/assetproperty.h"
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
};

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
}

inline tWorld& World() {
    static tWorld world = [] {
        tWorld made;
        if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
        made.mWorld = new gametest::cGameWorld;
        cScene& scene = made.mWorld->Scene();
        made.mMissions = scene.GetAIManager()->GetMissionManager();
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

// The manager record (reader 0) or the sync block (reader 1) as written now.
inline std::vector<uint8_t> Written(tWorld& world, int32_t reader) {
    cAICountingStream counter;
    uint32_t counted = 0;
    if (reader == 0)
        world.mMissions->Serialise(&counter, &counted, 0);
    else
        world.mMissions->SerialiseSync(&counter, &counted, 0);
    std::vector<uint8_t> bytes(counted);
    cAIMemoryStream writer(bytes.data(), counted, false);
    uint32_t cursor = 0;
    if (reader == 0)
        world.mMissions->Serialise(&writer, &cursor, 0);
    else
        world.mMissions->SerialiseSync(&writer, &cursor, 0);
    return bytes;
}

}  // namespace missionfuzz
