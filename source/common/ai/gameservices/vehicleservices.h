// The game's answers to what a vehicle asks beyond its own physics build and input table: the prop
// under a wheel, the physics library's step and the debug drawing of the driving state. One set
// serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/vehicle.h"

class cGameVehicleServices : public cVehicleServices {
public:
    // The prop in the actor's hands or on its head.
    cDynamicProp* GetHeldProp(cGameActor& actor) override;
    // The last step the physics library took, as the world took it.
    float GetPhysicsStep() override;
    // The dynamic prop whose body the point lies in or on, vehicles' bodies passed over.
    cDynamicProp* FindPropAt(const COORD3& point) override;
    void DrawWorldText(const COORD3& at, const char* text) override;
    void DrawLine(const COORD3& from, const COORD3& to) override;
    // A zombie is done with the vehicle once it is dead or burns; until then each update of the
    // vehicle is a contact of the zombie's.
    bool IsContactOver(const void* zombie) override;
    void OnZombieContact(const void* zombie, cVehicle& vehicle) override;
    // Left neutral:
    // - PostAudioEvent, FindOrCreateAudioRecord, ReleaseAudioRecord: the audio-visual manager's prop
    //   audio records and the vehicle sounds (game audio, 24–26).
};

// One process-wide set, in while any scene's services are.
void InstallVehicleServices();
void RemoveVehicleServices();
