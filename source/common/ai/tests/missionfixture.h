// What the mission tests share: the factory the mission classes are made from, the load of a mission
// text into a scene as the loader does it, and a save stream over a byte vector.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/core/tests/twoscenesession.h"

namespace missiontest {

// The game object factory the mission classes are made from, for the tests that parse.
class cFactoryScope {
public:
    cFactoryScope() : mOwn(cGameObjectFactory::Instance() == nullptr) {
        if (mOwn) cGameObjectFactory::CreateInstance();
    }
    ~cFactoryScope() {
        ClearAssetProperties();
        if (mOwn) cGameObjectFactory::DestroyInstance();
    }

private:
    bool mOwn;
};

// A survivor character of that name, for the NPCs the tests spawn.
class cSurvivor : public cSurvivorItem {
public:
    explicit cSurvivor(const char* name) {
        SetName(name, static_cast<int32_t>(std::char_traits<char>::length(name)));
        SetNameHash(HashName(name));
        mNPCType = NPC_TYPE_SURVIVOR;
    }
};

// Parses the text into the scene's mission object manager and hands the definitions of the manager's
// module to it, as the loader does.
inline void LoadInto(cScene& scene, const char* text) {
    cMissionObjectManager* objects = scene.GetMissionObjectManager();
    cMissionManager* missions = scene.GetAIManager()->GetMissionManager();
    missions->ClearMissions();
    objects->DeleteAll();
    const char* cursor = text;
    ASSERT_TRUE(objects->ParseFile(text, &cursor, nullptr, 0, "missions.txt"));
    missions->Reset();
    for (cAssetFactoryObject* object = objects->GetNextObject(cMissionDefinition::TYPE, nullptr); object != nullptr;
         object = objects->GetNextObject(cMissionDefinition::TYPE, object)) {
        auto* definition = static_cast<cMissionDefinition*>(object);
        if (definition->mModule == missions->GetCurrentModule()) missions->AddMission(definition);
    }
    missions->ResolveLinks();
    missions->BuildCaseTable();
}

// Both machines of the session in the main-menu level, their first two players far from its
// places, the text loaded as each machine's loader loads it.
inline void LoadOnBothMachines(gametest::cTwoSceneSession& session, const char* text) {
    for (int32_t machine : {gametest::cTwoSceneSession::HOST, gametest::cTwoSceneSession::CLIENT}) {
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 0, 0, 0, 0);
            for (int32_t p = 0; p < 2; ++p)
                session.Scene(machine).GetPlayer(p)->SetPosition(COORD3(90.0f, 0.0f, 90.0f));
            LoadInto(session.Scene(machine), text);
        });
    }
}

// Frames of a quarter second: the host's mission store, then the client's, then the units in flight
// delivered; what they logged.
inline std::string RunBothMachines(gametest::cTwoSceneSession& session, int32_t count) {
    const auto missions = [&session](int32_t machine) {
        return session.Scene(machine).GetAIManager()->GetMissionManager();
    };
    testing::internal::CaptureStdout();
    for (int32_t i = 0; i < count; ++i) {
        session.As(gametest::cTwoSceneSession::HOST, [&] { missions(0)->UpdateStore(0.25f); });
        session.As(gametest::cTwoSceneSession::CLIENT, [&] {
            missions(1)->UpdateStore(0.25f);
            session.Pump();
        });
    }
    return testing::internal::GetCapturedStdout();
}

// The names of the "[EXECUTE]" lines of a captured log, in order.
inline std::vector<std::string> Executed(const std::string& log) {
    std::vector<std::string> names;
    const std::string mark = "[EXECUTE] ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const size_t start = at + mark.size();
        names.push_back(log.substr(start, log.find('\n', start) - start));
    }
    return names;
}

// A save stream over a byte vector.
class cMemoryStream : public cSerializeStream {
public:
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t) override {
        if (mReading) {
            if (cursor + size > mBytes.size()) return false;
            std::memcpy(data, mBytes.data() + cursor, size);
        } else {
            mBytes.insert(mBytes.end(), data, data + size);
        }
        cursor += size;
        return true;
    }
    bool IsReading() const override { return mReading; }
    std::vector<uint8_t> mBytes;
    bool mReading = false;
};

}  // namespace missiontest
