// The game's answers to what the animation choosers ask of an actor: its status, goals, held item,
// vehicle, NPC data, minigames and clock. One set serves every scene; each answer reads the actor and
// the scene it is in.
#pragma once

#include "source/common/animation/chooseractorquery.h"

class cGameChooserQuery : public cChooserActorQuery {
public:
    bool HasActiveEvent(const cGameActor* actor, uint32_t hash) const override;
    bool HasPartnerEvent(const cGameActor* actor, uint32_t hash) const override;
    bool GetWord(const cGameActor* actor, eChooserWord word, int32_t* value) const override;
    bool GetFloat(const cGameActor* actor, eChooserFloat which, float* value) const override;
    bool GetObject(const cGameActor* actor, eChooserObject which, tChooserObject* object) const override;
    int32_t GetPikeTableWord(const cGameActor* actor, int32_t index) const override;
    bool IsAnimationLoaded(uint32_t hash) const override;
    // The chooser value of the boss's current locomotion definition, 0 without a boss mover.
    int32_t ChooseBossLocomotion(cGameActor* actor) override;
    void Apply(cGameActor* actor, eChooserChange change) override;
};

void InstallChooserServices();
void RemoveChooserServices();
