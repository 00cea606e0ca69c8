// The attachment manager: the links between actors and what they hold, carry, drive, push or ride,
// and between props and the props attached to them. The entries live in the actor's status (and in
// a parent prop's attachment slots); this manager keeps the rules and the status links in step.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/assets/gameactors/gameactor.h"

class cDynamicProp;
class cVehicle;

class cAttachmentManager : public cPlaceholderManager {
public:
    // The four players, then the ten NPC slots.
    static constexpr int32_t NUM_ACTORS = 14;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t AV_CARRY_START = 143;
    static constexpr int32_t AV_CARRY_END = 144;
    // The second flag word's low bits a prop has when fully created.
    static constexpr uint32_t FLAG2_CREATED = 0xfu;

    using cPlaceholderManager::cPlaceholderManager;

    // Whether the attachments a starting level asked for are all in place.
    bool IsReady() const { return mReady && IsEverythingAttached(); }
    bool mReady = true;

    // The actor's attachments, which its status keeps; null for an actor outside the player and NPC
    // slots.
    tActorAttachments* GetAttachments(cGameActor* actor) const {
        if (actor == nullptr || actor->mIndex < 0) return nullptr;
        const bool player = actor->mRole == ROLE_PLAYER && actor->mIndex < NUM_PLAYERS;
        const bool npc = actor->mRole == ROLE_NPC && actor->mIndex < NUM_ACTORS - NUM_PLAYERS;
        return player || npc ? &actor->GetStatusInfo().mAttachments : nullptr;
    }
    // Players 0..3, then NPC slots 0..9; null for an empty slot or without a scene.
    virtual cGameActor* GetActor(int32_t index) const;

    // ---- Attaching (each refused when the entry exists, when all 25 are used, or, for every kind
    // but held props, while another object of that kind is attached) ----
    void OnActorCarryStart(cGameActor* actor, cGameActor* other) override;
    // A prop another actor holds leaves that actor's entries first, one hanging on a prop comes off
    // it; the prop goes into the hold slot of its attach bone even when no entry could be written.
    void OnActorTakesObject(cGameActor* actor, cDynamicProp* prop);
    void OnActorAttachVehicle(cGameActor* actor, cDynamicProp* vehicle);
    void OnActorAttachPushable(cGameActor* actor, cDynamicProp* pushable);
    void OnActorApproachPushable(cGameActor* actor, cDynamicProp* pushable);
    void OnActorAttachKind5(cGameActor* actor, cDynamicProp* object);
    void OnActorAttachKind6(cGameActor* actor, cDynamicProp* object);
    // Refused when the parent has no free attachment slot (logged).
    void OnPropAttachProp(cDynamicProp* parent, cDynamicProp* child);

    // ---- Detaching (nothing when no such entry exists) ----
    void OnActorCarryEnd(cGameActor* actor, cGameActor* other) override;
    void OnPendingPickup(cGameActor* actor, cDynamicProp* prop);
    void OnActorDetachVehicle(cGameActor* actor, cDynamicProp* vehicle);
    void OnActorDetachPushable(cGameActor* actor, cDynamicProp* pushable);
    void OnActorTurnToPushable(cGameActor* actor, cDynamicProp* pushable);
    void OnActorDetachKind5(cGameActor* actor, cDynamicProp* object);
    void OnActorDetachKind6(cGameActor* actor, cDynamicProp* object);
    void OnPropDetachProp(cDynamicProp* parent, cDynamicProp* child) { DetachDynamicProps(parent, child); }
    void DetachDynamicProps(cDynamicProp* parent, cDynamicProp* child);
    // A prop going away leaves every actor that holds, drives, pushes or rides it.
    void OnObjectRemoved(cDynamicProp* prop);
    void OnPlayerLeaving(int32_t player);
    // Whether every attachment of every actor is fully created; the waiting logs need gLoadLog.
    bool IsEverythingAttached() const;

    // The held object stowed with its physics and its hold slot released; nothing with empty hands.
    void DetachHeldObject(cGameActor* actor);

    // ---- Lookups ----
    bool FindAttachedActor(cGameActor* actor, const cGameActor* other, tActorAttachments::tEntry* out = nullptr) const;
    bool FindAttachment(cGameActor* actor, const cDynamicProp* prop, tActorAttachments::tEntry* out = nullptr) const;
    bool FindChildProp(cDynamicProp* parent, const cDynamicProp* child) const;
    bool FindAttachedVehicle(cGameActor* actor, const cDynamicProp* vehicle, tActorAttachments::tEntry* out = nullptr) const;
    bool FindAttachmentKind4(cGameActor* actor, const cDynamicProp* pushable, tActorAttachments::tEntry* out = nullptr) const;
    bool FindAttachmentKind5(cGameActor* actor, const cDynamicProp* object, tActorAttachments::tEntry* out = nullptr) const;
    bool FindAttachmentKind6(cGameActor* actor, const cDynamicProp* object, tActorAttachments::tEntry* out = nullptr) const;
    // Whether a prop of the item of that name (its definition's name hash) hangs on the player.
    bool CarriesItemNamed(cGameActor* player, uint32_t itemNameHash) const;
    cDynamicProp* GetKind5Object(cGameActor* actor) const;
    cDynamicProp* GetKind6Object(cGameActor* actor) const;
    // The parent prop's attachment slots holding a prop.
    static int32_t CountAttachedProps(cDynamicProp* parent);

    // ---- The AI manager's deliveries, by slot ----
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    void OnNotify14(tAIWord actor, tAIWord vehicle) override;
    void OnNotify15(tAIWord actor, tAIWord pushable) override;
    void OnPushableGrabbed(tAIWord actor, tAIWord pushable) override;
    void OnNotify17(tAIWord actor, tAIWord object) override;
    void OnNotify18(tAIWord actor, tAIWord object) override;
    void OnNotify19(cProp* parent, cProp* child) override;
    void OnNotify23(cGameActor* actor, cProp* prop) override;
    void OnNotify24(tAIWord actor, tAIWord vehicle) override;
    void OnNotify25(tAIWord actor, tAIWord pushable) override;
    void OnPushableReleased(tAIWord actor, tAIWord pushable) override;
    void OnNotify28(tAIWord actor, tAIWord object) override;
    void OnNotify29(tAIWord actor, tAIWord object) override;
    void OnNotify30(tAIWord parent, tAIWord child) override;
    void OnNotify47(cProp* prop) override;
    void OnNotify214(int32_t player) override { OnPlayerLeaving(player); }

private:
    // The common rule: -1 when an entry of that kind and object exists, when all are used, or, for a
    // single kind, while another object of it is attached; else the free entry's index.
    static int32_t FreeEntryFor(const tActorAttachments& attachments, int32_t kind, const cDynamicProp* prop,
                                const cGameActor* actor, bool single);
    static tActorAttachments::tEntry* FindEntry(tActorAttachments& attachments, int32_t kind, const cDynamicProp* prop,
                                                const cGameActor* actor);
    bool Find(cGameActor* actor, int32_t kind, const cDynamicProp* prop, tActorAttachments::tEntry* out) const;
    cDynamicProp* FirstOfKind(cGameActor* actor, int32_t kind) const;
    void AttachLinked(cGameActor* actor, cDynamicProp* object, int32_t kind);
    void DetachLinked(cGameActor* actor, cDynamicProp* object, int32_t kind);
    // Whether the prop is fully created, logging the wait when not; stowed props pass.
    static bool PropReady(int32_t actorIndex, const cDynamicProp* prop);
};

// The hold-slot operations of the actor's status the inventory and the attachment manager share.
// Clears the pending hold request, then the first hold slot (left, right, third, fourth) holding the
// object, never for a worn item; answers the object.
cDynamicProp* ReleaseHeldObject(cGameActor* actor, cDynamicProp* object);
// The object goes into the hold slot of its attach bone.
void SetHeldObjectByBone(cGameActor* actor, cDynamicProp* object);
// The attachment manager of the actor's scene; null without an actor or a scene's AI manager.
cAttachmentManager* ActorAttachments(const cGameActor* actor);
