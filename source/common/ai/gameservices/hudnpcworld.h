// The game's answers to the health plates: the scene's partner, the NPC registry with the party's
// rules, the missions' protected props, the front end's camera and the object views' portraits.
#pragma once

#include "source/common/fe/screen/custom/ig/feighudnpc.h"

class cGameActor;

class cGameHudNpcWorld : public cHudNpcWorld {
public:
    void Listen(cAVListener* listener, bool on) override;
    const tFrame* GetFrame() override;
    void Project(const COORD3& point, float out[4]) override;
    float GetSeconds() override;
    int32_t SetPortrait(int32_t view, const void* subject, const COORD3& lookAt) override;
    void SetHudMarker(const void* partner, const float position[4]) override;
    void ClearHudMarker(const void* partner) override;
    void MarkSeenOnHud(const void* npc, int32_t level) override;

private:
    bool Fill(tFrame* out);
    tFrame mFrame;
};

// Whether the actor stands where a party exit decides, and then whether all the players are there.
bool CanUsePartyExit(const cGameActor& actor, bool* answer);

void InstallHudNpcWorld();
void RemoveHudNpcWorld();
