// A small world for the broadcast handlers on the two machines of an in-process session: on each
// machine an AI manager that records the AI events the handlers raise, recording handler services,
// a few props made under one id everywhere, one zombie and one trigger volume that the event
// references resolve, and the players of the scene.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/recordingaiinterface.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/tests/twoscenesession.h"

namespace handlertest {

using gametest::cTwoSceneSession;
// Runs broadcast handlers on two in-process machines and records what they do. An event either
// goes straight to the handler on one machine or is sent through the session and pumped. The
// handler then finds its objects through the references, asks the services for answers a test has
// set, and raises AI events on the watched manager. Tests read the outcome from the manager's
// notes and the services' call list. Work on a machine's scene is wrapped in the session's As, and
// the scene's pointers are taken out before the manager they lead to is destroyed.
constexpr int32_t HOST = cTwoSceneSession::HOST;
// HOST and CLIENT also index the two-element arrays of the fixture, so their values have to be 0
// and 1.
constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
// The one index that resolves to a zombie; an event naming another index gets a null zombie.
constexpr int32_t ZOMBIE_INDEX = 5;

// Keeps the AI events the handlers raise, the fixed-order ones included, in one list of names.
class cWatchedAIManager : public cAIManager {
public:
    explicit cWatchedAIManager(cScene* scene) : cAIManager(scene) {}
    // The note is written before the base runs, so events the base raises in turn come later in
    // the list. The extra word is passed on but not noted.
    void NotifyPropReleased(cGameActor* actor, cProp* prop, tAIWord extra) override {
        Note("NotifyPropReleased", actor, prop);
        cAIManager::NotifyPropReleased(actor, prop, extra);
    }
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override {
        Note("OnPlayerTookObject", actor, prop);
        cAIManager::OnPlayerTookObject(actor, prop);
    }
// For events with two arguments. The name serves both as the method and, through #name, as the
// recorded text, so the two cannot drift apart. The third noted word is 0.
#define WATCH(name, T1, T2)          \
    void name(T1 a, T2 b) override { \
        Note(#name, a, b);           \
        cAIManager::name(a, b);      \
    }
    WATCH(OnActorTookObject, tAIWord, tAIWord)
    WATCH(OnPropLeftZombie, cProp*, cZombieInfo*)
    WATCH(OnPropThrown, tAIWord, tAIWord)
    WATCH(OnTriggerVolumeEntered, tAIWord, tAIWord)
    WATCH(OnDoorUsed, tAIWord, tAIWord)
    WATCH(OnActorEnteredVehicle, cGameActor*, cProp*)
    WATCH(OnPushableAttached, cGameActor*, cProp*)
    WATCH(OnPushableDetached, cGameActor*, cProp*)
    WATCH(OnPushableGrabbed, tAIWord, tAIWord)
    WATCH(OnPushableReleased, tAIWord, tAIWord)
    WATCH(OnMobilePropAttached, cGameActor*, cProp*)
    WATCH(OnMobilePropDetached, cGameActor*, cProp*)
    WATCH(OnCarriedPropAttached, cGameActor*, cProp*)
    WATCH(OnCarriedPropDetached, cGameActor*, cProp*)
    WATCH(OnActorFreedFromZombie, cGameActor*, cZombieInfo*)
    WATCH(OnComboStationDone, cGameActor*, tAIWord)
#undef WATCH
    void OnActorFreedFromVehicle(tAIWord actor) override {
        // Note takes at least two arguments; the 0 fills the place of the second.
        Note("OnActorFreedFromVehicle", actor, 0);
        cAIManager::OnActorFreedFromVehicle(actor);
    }
    void OnStaticPropDestroyed(tAIWord prop, tAIWord collision, tAIWord render) override {
        Note("OnStaticPropDestroyed", prop, collision, render);
        cAIManager::OnStaticPropDestroyed(prop, collision, render);
    }
    void OnMoneyCollected(cGameActor* actor, int32_t prop, int32_t amount) override {
        Note("OnMoneyCollected", actor, prop, amount);
        cAIManager::OnMoneyCollected(actor, prop, amount);
    }
    void OnActorKilled(cGameActor* killer, cProp* prop, cGameActor* actor) override {
        Note("OnActorKilled", killer, prop, actor);
        cAIManager::OnActorKilled(killer, prop, actor);
    }
    void OnComboStationUsed(cGameActor* actor, cProp* station) override {
        Note("OnComboStationUsed", actor, station);
        cAIManager::OnComboStationUsed(actor, station);
    }
    void OnNotify155(cProp* prop, cZombieInfo* zombie, tAIWord extra) override {
        Note("OnNotify155", prop, zombie, extra);
        cAIManager::OnNotify155(prop, zombie, extra);
    }
    // Five arguments do not fit a note, so the attacker and the prop are left out and the record
    // takes the third place.
    void OnNotify61(cGameActor* actor, cZombieInfo* attacker, cProp* prop, cZombieInfo* victim,
                    tAIWord record) override {
        Note("OnNotify61", actor, victim, record);
        cAIManager::OnNotify61(actor, attacker, prop, victim, record);
    }
    void OnNotify20(cGameActor* actor, cProp* prop, cZombieInfo* zombie) override {
        Note("OnNotify20", actor, prop, zombie);
        cAIManager::OnNotify20(actor, prop, zombie);
    }
    // The event word is forwarded but not noted; the prop holds the third place.
    void OnNotify63(cGameActor* actor, cZombieInfo* zombie, cProp* prop, tAIWord event) override {
        Note("OnNotify63", actor, zombie, prop);
        cAIManager::OnNotify63(actor, zombie, prop, event);
    }
    // Notes the attack number as its third word. The prop, the damage and the event reach the base
    // only, so a test cannot read the damage from the notes.
    void OnMeleeHit(cGameActor* actor, cZombieInfo* zombie, cProp* prop, int32_t attack, float damage,
                    tAIWord event) override {
        Note("OnMeleeHit", actor, zombie, attack);
        cAIManager::OnMeleeHit(actor, zombie, prop, attack, damage, event);
    }
    // The damage is left out here too; the third word is the attack number.
    void OnPlayerHurt(cZombieInfo* zombie, cGameActor* actor, int32_t attack, float damage) override {
        Note("OnPlayerHurt", zombie, actor, attack);
        cAIManager::OnPlayerHurt(zombie, actor, attack, damage);
    }
    void OnNPCHurt(cZombieInfo* zombie, cGameActor* actor, int32_t attack) override {
        Note("OnNPCHurt", zombie, actor, attack);
        cAIManager::OnNPCHurt(zombie, actor, attack);
    }
    void OnPhoneInterruptA(cGameActor* actor, cZombieInfo* zombie, int32_t word) override {
        Note("OnPhoneInterruptA", actor, zombie, word);
        cAIManager::OnPhoneInterruptA(actor, zombie, word);
    }
    void OnNotify97(cGameActor* actor, cZombieInfo* zombie) override {
        Note("OnNotify97", actor, zombie);
        cAIManager::OnNotify97(actor, zombie);
    }
    void OnNotify33(cZombieInfo* zombie, cProp* prop) override {
        Note("OnNotify33", zombie, prop);
        cAIManager::OnNotify33(zombie, prop);
    }
    void OnNotify34(cZombieInfo* zombie, cProp* prop) override {
        Note("OnNotify34", zombie, prop);
        cAIManager::OnNotify34(zombie, prop);
    }
    void OnObjectsSwapped(tAIWord record) override {
        Note("OnObjectsSwapped", record, 0);
        cAIManager::OnObjectsSwapped(record);
    }
    // The notifications of the actor and combat handlers, by number with their first three arguments.
#define WATCH_NUMBERED(slot, parameters, a, b, c) \
    void OnNotify##slot parameters override { Note(#slot, a, b, c); }
// Records under the slot number instead of the method's name and does not call the base, so the
// manager's own reaction does not happen. The parameter list is passed in parentheses, which keeps
// its commas from splitting it into several macro arguments.
#define WATCH_NAMED(slot, name, parameters, a, b, c) \
    void name parameters override { Note(#slot, a, b, c); }
    // The party's notifications reach the managers as well, so the party's reactions show.
#define WATCH_FORWARDED(slot, parameters, a, b, arguments) \
    void OnNotify##slot parameters override {              \
        Note(#slot, a, b, 0);                              \
        cAIManager::OnNotify##slot arguments;              \
    }
    // A test looks for this one as "51", not as OnPlayerKnockedA. The unnamed parameters at the
    // end are dropped.
    WATCH_NAMED(51, OnPlayerKnockedA, (tAIWord a, tAIWord b, tAIWord c, tAIWord, tAIWord, tAIWord), a, b, c)
    WATCH_NAMED(65, OnWeaponHitObjectA, (tAIWord a, tAIWord b, tAIWord c, tAIWord, tAIWord, tAIWord), a, b, c)
    WATCH_NAMED(67, OnPlayerKnockedC, (tAIWord a, tAIWord b, tAIWord c, tAIWord, tAIWord, tAIWord), a, b, c)
    WATCH_NAMED(71, OnBossHitByBoss, (tAIWord a, tAIWord b, tAIWord c, tAIWord, tAIWord, tAIWord), a, b, c)
    WATCH_NAMED(52, OnPlayerKnockedB, (cGameActor * a, cGameActor* b, cProp* c, int32_t, float), a, b, c)
    WATCH_NAMED(64, OnBossDamagedNPC, (cGameActor * a, cGameActor* b, cProp* c, int32_t, float, const COORD3*), a, b, c)
    WATCH_NUMBERED(66, (cGameActor * a, cGameActor* b, cProp* c, int32_t, float, const COORD3*), a, b, c)
    WATCH_NAMED(68, OnBossHitByNPC, (cGameActor * a, cGameActor* b, cProp* c, int32_t, float, const COORD3*), a, b, c)
    WATCH_NAMED(70, OnWeaponHitObjectB, (cGameActor * a, cGameActor* b, cProp* c, int32_t, float, const COORD3*), a, b,
                c)
    WATCH_NAMED(91, OnBossBattleComplete, (int32_t a, int32_t b, tAIWord c), a, b, c)
    WATCH_NUMBERED(98, (cGameActor * a, cGameActor* b), a, b, 0)
    WATCH_FORWARDED(113, (cGameActor * a, tAIWord b), a, b, (a, b))
    WATCH_FORWARDED(117, (tAIWord a, tAIWord b), a, b, (a, b))
    WATCH_FORWARDED(119, (tAIWord a, cGameActor* b), a, b, (a, b))
    WATCH_FORWARDED(120, (cGameActor * a, int32_t b), a, b, (a, b))
    WATCH_NAMED(12, OnActorCarryStart, (cGameActor * a, cGameActor* b), a, b, 0)
    WATCH_NAMED(22, OnActorCarryEnd, (cGameActor * a, cGameActor* b), a, b, 0)
    WATCH_NAMED(57, OnPlayerGrabbedByZombie, (tAIWord a), a, 0, 0)
    WATCH_NUMBERED(99, (cGameActor * a), a, 0, 0)
    WATCH_FORWARDED(112, (cGameActor * a), a, 0, (a))
#undef WATCH_NUMBERED
#undef WATCH_FORWARDED
#undef WATCH_NAMED

    struct tNote {
        // The method's name, or the slot number as text for the numbered group.
        std::string mName;
        // Pointers are kept as addresses and numbers as words; places not used stay 0.
        uintptr_t mArguments[3] = {};
    };
    std::vector<tNote> mNotes;
    // Gives the names in the order the events were raised, so a whole sequence can be compared at
    // once.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const tNote& note : mNotes) names.push_back(note.mName);
        return names;
    }
    int32_t Count(const std::string& name) const {
        int32_t count = 0;
        for (const tNote& note : mNotes) count += note.mName == name ? 1 : 0;
        return count;
    }
    // Returns the first note of that name, or null. The pointer leads into mNotes and becomes
    // invalid when another note is added, so it should be read before more events run.
    const tNote* Find(const std::string& name) const {
        for (const tNote& note : mNotes)
            if (note.mName == name) return &note;
        return nullptr;
    }

protected:
    // C has a default type because it cannot be deduced from a default argument; calls with two
    // arguments thus store 0 as the third word.
    template <typename A, typename B, typename C = int32_t>
    void Note(const char* name, A a, B b, C c = 0) {
        tNote note;
        note.mName = name;
        note.mArguments[0] = Word(a);
        note.mArguments[1] = Word(b);
        note.mArguments[2] = Word(c);
        mNotes.push_back(note);
    }
    template <typename T>
    static uintptr_t Word(T value) {
        // A pointer needs reinterpret_cast and a number static_cast, and neither cast compiles for
        // the other kind, so the branch not taken must be discarded at compile time. A negative
        // number is sign-extended: -1 becomes a word with all bits set, and a test has to convert
        // its expected value the same way.
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<uintptr_t>(value);
        else
            return static_cast<uintptr_t>(value);
    }
};

// The scene's references with one zombie and one trigger volume in slot 0.
class cWorldReferences : public cSceneEventReferences {
public:
    // The zombie carries the same index under which it is found, so code that reads the index from
    // the zombie agrees with code that looks it up.
    explicit cWorldReferences(cScene* scene) : cSceneEventReferences(scene) { mZombie.mZombieIndex = ZOMBIE_INDEX; }
    cZombieInfo* GetZombieInfo(int32_t index) override { return index == ZOMBIE_INDEX ? &mZombie : nullptr; }
    // The reverse of the lookup above. A zombie that is not this one, null included, gives 0xFFFF,
    // while the volume lookup below uses -1 for the same case.
    int32_t GetZombieIndex(const cZombieInfo* zombie) override { return zombie == &mZombie ? ZOMBIE_INDEX : 0xFFFF; }
    cTriggerVolumeProp* GetTriggerVolume(int32_t slot) override { return slot == 0 ? &mVolume : nullptr; }
    int32_t GetTriggerVolumeSlot(const cTriggerVolumeProp* volume) override { return volume == &mVolume ? 0 : -1; }
    // Held by value, so its address stays the same for as long as the references object lives, and
    // tests can compare pointers with it.
    testsupport::cLoneZombie mZombie;
    cTriggerVolumeProp mVolume;
};

// Records what the handlers ask in order, as "Operation" names, and answers as a test sets it.
class cRecordingHandlerServices : public cHandlerServices {
public:
    // In the order of the calls. Some entries carry an argument after a colon, such as
    // "RunPropOpCode:3".
    std::vector<std::string> mCalls;
    void Call(const std::string& name) { mCalls.push_back(name); }
    // Compares whole entries, so the part after a colon has to be given too: counting
    // "RunPropOpCode" does not find "RunPropOpCode:3".
    int32_t Count(const std::string& name) const {
        int32_t count = 0;
        for (const std::string& call : mCalls) count += call == name ? 1 : 0;
        return count;
    }

    // Answers.
    std::map<const cDynamicProp*, ePropExtension> mExtensions;
    // Borrowed from the machine's AI manager and set by the fixture. While it is null, CreateItem
    // logs the call and returns null.
    cEnvironmentManager* mEnvironment = nullptr;
    // Goes up with each item created, so two items made in one test ask for different ids: 100,
    // then 101.
    int32_t mNextCreatedId = 100;
    cDynamicProp* mLastCreated = nullptr;
    cProp* mHeld = nullptr;
    bool mInHand = false;
    // Starts as true so that a handler goes on past this check unless a test wants it refused;
    // mCanPass and mVolumePool start the same way.
    bool mZoneLoaded = true;
    int32_t mStaticPropCount = 0;
    cProp* mStaticProp = nullptr;
    // One number answers for both the collision and the render meshes, so a test cannot make the
    // two differ.
    int32_t mMeshCount = 4;
    bool mMinigame = false;
    bool mDoorSide = false;
    bool mCanPass = true;
    bool mVolumePool = true;
    int32_t mVolumeKind = 0;
    int32_t mEffectHandle = 3;
    bool mGun = false;
    bool mLauncher = false;
    bool mVehicleWeapon = false;

    // What the calls carried.
    COORD3 mThrowVelocity, mThrowSpin;
    tEventObjectRef mThrowRef;
    cGameActor* mThrower = nullptr;
    // Written by both GetGroupForPair and GroupThrowerWithProp, so it shows the later of the two.
    // The call list tells which one ran.
    float mGroupSeparation = -1.0f;
    std::vector<int32_t> mEffectActorIndices;
    MATRIX44 mEffectAxes;
    tTriggerVolumeSetup mVolumeSetup;  // its texts only while the call lasts
    std::string mVolumeName;
    float mFireDuration = 0.0f;
    float mFreezeRate = 0.0f;
    int32_t mAnimation = -1;
    int32_t mAnimParameter = -1;
    int32_t mBone = -1;
    COORD3 mAttachOffset;
    std::string mLaunchedBy;

    // Looks up with find, so asking about an unknown prop does not add it to the map; such a prop
    // has no extension.
    ePropExtension GetExtension(const cDynamicProp* prop) override {
        auto found = mExtensions.find(prop);
        return found == mExtensions.end() ? ePropExtension::NONE : found->second;
    }
    // Ignores the contents of the request and makes a prop named "Created" in the environment
    // manager. mLastCreated is what the handler received, null included if the creation failed.
    cDynamicProp* CreateItem(cScene*, const cPropCreationRequestBroadcastEvent&) override {
        Call("CreateItem");
        if (!mEnvironment) return nullptr;
        tDynamicPropParams params;
        params.mName = "Created";
        params.mInstanceId = mEnvironment->AllocateInstanceId(0, mNextCreatedId++);
        mLastCreated = mEnvironment->CreateDynamicProp(params);
        return mLastCreated;
    }
    cProp* GetHeldObject(cGameActor*) override { return mHeld; }
    bool IsInHandSlot(cGameActor*, const cProp*) override { return mInHand; }
    void ReleaseAttachments(cDynamicProp*) override { Call("ReleaseAttachments"); }
    void UnregisterZombieProp(cZombieInfo*, cDynamicProp*) override { Call("UnregisterZombieProp"); }
    void SetThrower(cDynamicProp*, cGameActor* actor) override {
        Call("SetThrower");
        mThrower = actor;
    }
    // Keeps copies, since the reference and the vectors belong to the caller.
    void ThrowProp(cDynamicProp*, const tEventObjectRef& thrower, const COORD3& velocity, const COORD3& spin) override {
        Call("ThrowProp");
        mThrowRef = thrower;
        mThrowVelocity = velocity;
        mThrowSpin = spin;
    }
    void GetGroupForPair(cPhysicsObject*, cPhysicsObject*, float separation) override {
        Call("GetGroupForPair");
        mGroupSeparation = separation;
    }
    void GroupThrowerWithProp(cGameActor*, cZombieInfo*, cDynamicProp*, float separation) override {
        Call("GroupThrowerWithProp");
        mGroupSeparation = separation;
    }
    void UpdateCollisionFilterOnEntity(cPhysicsObject*) override { Call("UpdateCollisionFilterOnEntity"); }
    void SetRenderLayerBits(cDynamicProp*, int32_t, int32_t, bool) override { Call("SetRenderLayerBits"); }
    void RunPropOpCode(cDynamicProp*, int32_t code) override { Call("RunPropOpCode:" + std::to_string(code)); }
    void SetActorFixedRenderClass(cDynamicProp*) override { Call("SetActorFixedRenderClass"); }
    void ThrowPropFromActor(cGameActor*, cDynamicProp*, float) override { Call("ThrowPropFromActor"); }
    // The timer number becomes part of the entry, so restarting timer 2 reads
    // "RestartKeyedTimer:2".
    void RestartKeyedTimer(cDynamicProp*, int32_t timer) override {
        Call("RestartKeyedTimer:" + std::to_string(timer));
    }
    void ClearKeyedTimer(cDynamicProp*, int32_t timer) override { Call("ClearKeyedTimer:" + std::to_string(timer)); }
    // The attempt is logged even when the answer is false, so the call list shows the order in
    // which the handler tries the three sources.
    bool LaunchFromGun(cDynamicProp*, int32_t, const tProjectileInfo&) override { return Launch("gun", mGun); }
    bool LaunchFromLauncher(cDynamicProp*, int32_t, const tProjectileInfo&) override {
        return Launch("launcher", mLauncher);
    }
    bool LaunchFromVehicleWeapon(cDynamicProp*, int32_t, const tProjectileInfo&) override {
        return Launch("vehicle", mVehicleWeapon);
    }
    void SetAttachment(cDynamicProp*, int32_t bone, const COORD3& offset, const QUAT&) override {
        Call("SetAttachment");
        mBone = bone;
        mAttachOffset = offset;
    }
    bool BreakPortableProp(const cPropBreakageBroadcastEvent&) override {
        Call("BreakPortableProp");
        return true;
    }
    void NotifyAVPropBroke(cDynamicProp*) override { Call("NotifyAVPropBroke"); }

    // Each spawn returns the same handle, so effects cannot be told apart by it. The actor indices
    // are collected instead, one for each call.
    int32_t SpawnEffect(cAIManager&, int32_t, int32_t actorIndex, int32_t, const COORD3&, int32_t) override {
        Call("SpawnEffect");
        mEffectActorIndices.push_back(actorIndex);
        return mEffectHandle;
    }
    // Only the axes are kept; the handle and the position are not recorded.
    void SetEffectTransform(cAIManager&, int32_t, const COORD3&, const MATRIX44& axes) override {
        Call("SetEffectTransform");
        mEffectAxes = axes;
    }
    // Shares the handle with SpawnEffect but adds nothing to the list of actor indices.
    int32_t SpawnEffectOnZombie(cAIManager&, int32_t, int32_t, cZombieInfo*, int32_t, int32_t) override {
        Call("SpawnEffectOnZombie");
        return mEffectHandle;
    }
    void PlayImpactSound(int32_t, const COORD3&, int32_t) override { Call("PlayImpactSound"); }

    bool IsZoneLoaded(int32_t) override { return mZoneLoaded; }
    // The count and the prop are set separately. A count above zero with mStaticProp left null
    // makes a zone whose slots are empty, and with a prop set each index returns that same prop.
    int32_t GetZoneStaticPropCount(int32_t) override { return mStaticPropCount; }
    cProp* GetZoneStaticProp(int32_t, int32_t) override { return mStaticProp; }
    int32_t GetCollisionMeshCount(const cProp*) override { return mMeshCount; }
    int32_t GetRenderMeshCount(const cProp*) override { return mMeshCount; }
    bool IsActiveOrMinigameRunning(int32_t) override { return mMinigame; }

    void DoorUse(cDynamicProp*, cGameActor*, int32_t) override { Call("DoorUse"); }
    void DoorChangeState(cDynamicProp*, cGameActor*, int32_t, int32_t, int32_t) override { Call("DoorChangeState"); }
    void DoorSetCooperative(cDynamicProp*, bool) override { Call("DoorSetCooperative"); }
    void DoorOpen(cDynamicProp*, cGameActor*, int32_t, int32_t, int32_t, int32_t) override { Call("DoorOpen"); }
    bool DoorSideQuery(cDynamicProp*, cGameActor*) override { return mDoorSide; }
    // The flag is folded into the name, so a test sees which of the two events was asked for
    // without a separate field.
    void PlayDoorEvent(cDynamicProp*, bool linked) override { Call(linked ? "PlayLinkedDoorEvent" : "PlayDoorEvent"); }
    void DoorOpenByWidth(cDynamicProp*, cGameActor*, float) override { Call("DoorOpenByWidth"); }
    void DoorCloseByWidth(cDynamicProp*, cGameActor*, float) override { Call("DoorCloseByWidth"); }
    bool DoorCanPass(cDynamicProp*, cGameActor*) override { return mCanPass; }
    const char* GetDoorDefinitionName(cDynamicProp*) override { return "BackDoor"; }
    void NotifyAVDoorUsed(cDynamicProp*, cGameActor*) override { Call("NotifyAVDoorUsed"); }
    void DoorOperation(cDynamicProp*, cGameActor*, int32_t) override { Call("DoorOperation"); }
    // Logs the call and keeps the animation and its parameter from the latest request; the actor,
    // prop, position and heading are not kept.
    void SetAnimRequest(cGameActor*, int32_t animation, cDynamicProp*, const COORD3&, float,
                        int32_t parameter) override {
        Call("SetAnimRequest");
        mAnimation = animation;
        mAnimParameter = parameter;
    }

    bool CreateTriggerVolume(const tTriggerVolumeSetup& setup) override {
        Call("CreateTriggerVolume");
        mVolumeSetup = setup;
        // Copied into a string so that the name can still be compared after the call, when the
        // text in mVolumeSetup may be gone.
        mVolumeName = setup.mName;
        return mVolumePool;
    }
    int32_t GetTriggerVolumeItemKind(const cTriggerVolumeProp*) override { return mVolumeKind; }
    // Stores the duration in the same field as Freeze, so after both have run the field shows the
    // later one.
    void SetOnFire(cZombieInfo*, float duration, cBaseItem*, cGameActor*) override {
        Call("SetOnFire");
        mFireDuration = duration;
    }
    void Freeze(cZombieInfo*, float duration, float rate, float) override {
        Call("Freeze");
        mFireDuration = duration;
        mFreezeRate = rate;
    }

    // ---- Players, vehicles, stations ----
    int32_t mLocalUser = 0;
    std::map<const cDynamicProp*, cVehicle*> mVehicles;
    std::map<const cDynamicProp*, cGameActor*> mPushableUsers;
    std::map<const cDynamicProp*, cGameActor*> mHolders;
    // Read with operator[], so a station not seen before is added with state 0.
    std::map<const cDynamicProp*, int32_t> mStationStates;
    // Keyed by the actor and not by the station: a second mark for the same actor replaces the
    // first, whichever station it names.
    std::map<const cGameActor*, bool> mStationMarks;
    std::map<const cDynamicProp*, cGameActor*> mStationOwners;
    int32_t mStationSlots = 3;
    cZombieInfo* mHoldingZombie = nullptr;
    bool mOnlineCoop = false;
    int32_t mZombieDesiredState = -1;
    // The answer to GetCurrentItem. SetCurrentItem writes mSetCurrentItem instead and leaves this
    // one alone, so a handler that sets an item and asks again still gets the value the test
    // chose.
    cDynamicProp* mCurrentItem = nullptr;
    cDynamicProp* mSetCurrentItem = nullptr;
    int32_t mReplacedInventories = 0;
    bool mBallMinigame = false;
    COORD3 mPlacedAt;
    float mPlacedHeading = 0.0f;
    std::vector<std::string> mAudioMessages;
    int32_t mAudioPriority = -1;
    int32_t mMoney = 0;
    float mPropHealth = 0.0f;
    // The filters set so far, oldest first; the last one counts as the current filter.
    std::vector<uint32_t> mProxyFilters;
    void SetProxyFilter(cGameActor*, uint32_t filter) override { mProxyFilters.push_back(filter); }
    float GetPropHealth(const cDynamicProp*) override { return mPropHealth; }

    // A player is remote when its index is not the local user's: with mLocalUser 0, player 1 is
    // remote and player 0 is not. Null and actors that are not players count as local.
    bool IsRemote(const cGameActor* actor) override {
        return actor && actor->IsPlayer() && actor->mIndex != mLocalUser;
    }
    cVehicle* GetVehicle(cDynamicProp* prop) override {
        auto found = mVehicles.find(prop);
        return found == mVehicles.end() ? nullptr : found->second;
    }
    cGameActor* GetPushableUser(const cDynamicProp* prop) override {
        auto found = mPushableUsers.find(prop);
        return found == mPushableUsers.end() ? nullptr : found->second;
    }
    // Storing a null actor frees the pushable, since the lookup then returns null just as it does
    // for a prop not in the map.
    void SetPushableUser(cDynamicProp* prop, cGameActor* actor) override { mPushableUsers[prop] = actor; }
    cGameActor* GetPropHolder(const cDynamicProp* prop) override {
        auto found = mHolders.find(prop);
        return found == mHolders.end() ? nullptr : found->second;
    }
    int32_t GetStationState(const cDynamicProp* station) override { return mStationStates[station]; }
    // Going back to state 0 also removes the owner, so a station set to 0 has none. A handler that
    // sets the owner first and state 0 afterwards ends up without an owner.
    void SetStationState(cDynamicProp* station, int32_t state) override {
        mStationStates[station] = state;
        if (state == 0) mStationOwners.erase(station);
    }
    cGameActor* GetStationOwner(const cDynamicProp* station) override {
        auto found = mStationOwners.find(station);
        return found != mStationOwners.end() ? found->second : nullptr;
    }
    void SetStationOwner(cDynamicProp* station, cGameActor* actor) override { mStationOwners[station] = actor; }
    int32_t GetStationSlotCount(const cDynamicProp*) override { return mStationSlots; }
    void MarkStation(cGameActor* actor, cDynamicProp*, bool on) override { mStationMarks[actor] = on; }
    void PlaceInStation(cDynamicProp*, cGameActor*, cDynamicProp*, int32_t) override { Call("PlaceInStation"); }
    cZombieInfo* GetHoldingZombie(cGameActor*) override { return mHoldingZombie; }
    bool IsOnlineCoop() override { return mOnlineCoop; }
    void SetZombieDesiredState(cZombieInfo*, int32_t state) override { mZombieDesiredState = state; }
    void SetDead(cGameActor*, bool dead) override { Call(dead ? "SetDead" : "ClearDead"); }
    void SetCurrentItem(cGameActor*, cDynamicProp* prop) override {
        Call("SetCurrentItem");
        mSetCurrentItem = prop;
    }
    cDynamicProp* GetCurrentItem(cGameActor*) override { return mCurrentItem; }
    void ReplaceInventory(int32_t, cDynamicProp* const*, int32_t) override { ++mReplacedInventories; }
    // Only number 3 can run. The same switch makes each prop count as that minigame's ball.
    bool IsMinigameRunning(int32_t number) override { return mBallMinigame && number == 3; }
    bool IsBallOfMinigame(const cDynamicProp*) override { return mBallMinigame; }
    void SetPositionAndHeading(cGameActor*, const COORD3& position, float heading) override {
        Call("SetPositionAndHeading");
        mPlacedAt = position;
        mPlacedHeading = heading;
    }
    // The names add up in a list, while the priority is that of the last message only.
    void PostAudioMessage(const char* name, cGameActor*, bool, int32_t priority) override {
        mAudioMessages.push_back(name);
        mAudioPriority = priority;
    }
    // The same answer for each prop: an amount of 25 of kind 1. Both output pointers must be
    // valid.
    bool GetMoney(const cDynamicProp*, int32_t* amount, int32_t* kind) override {
        *amount = 25;
        *kind = 1;
        return true;
    }
    // Adds up over the calls, so collecting two props worth 25 gives 50. A double award shows in
    // the sum.
    void AwardPlayerMoney(cGameActor*, int32_t amount, int32_t) override { mMoney += amount; }

    // ---- Actors, NPCs and combat ----
    struct tAVPosted {
        int32_t mId = 0;
        // A copy of the values, as long as the count given when the event was posted.
        std::vector<tAIWord> mValues;
    };
    std::vector<tAVPosted> mAVEvents;
    std::map<std::string, cNPCItem*> mDefinitions;
    std::vector<std::string> mAttractions;
    std::string mDisplayName;
    // Returned by SpawnHeldProp, and null unless a test supplies a prop. Nothing is created.
    cDynamicProp* mHeldPropToSpawn = nullptr;
    std::string mSpawnedPropName;
    // Starts at -1, so a health of 0 set by a handler can be told from no call. It is separate
    // from mPropHealth, the value GetPropHealth answers with.
    float mSetPropHealth = -1.0f;
    bool mCoop = false;
    cGameActor* mCarrier = nullptr;
    float mHealValue = 0.0f;
    int32_t mAnimState = -1;
    std::map<const cGameActor*, int32_t> mGroupModes;
    bool mAudioOn = true;
    std::string mNPCAudio;
    int32_t mAchievement = -1;
    int32_t mSessionPlayers = 1;
    int32_t mAttachAnswer = 2;
    void ForceScriptAction(cGameActor*, int32_t, const COORD3&, float, float, int32_t) override {
        Call("ForceScriptAction");
    }
    void ClearScriptAction(cGameActor*) override { Call("ClearScriptAction"); }
    void SetPartnerScript(cGameActor*, cGameActor*, const cPartnerScriptInfoBroadcastEvent&) override {
        Call("SetPartnerScript");
    }
    void ClearPartnerScript(cGameActor*, cGameActor*) override { Call("ClearPartnerScript"); }
    void LinkAnimPartners(cGameActor*, cGameActor*, bool, int32_t) override { Call("LinkAnimPartners"); }
    void UnlinkAnimPartners(cGameActor*, cGameActor*) override { Call("UnlinkAnimPartners"); }
    void GroupActors(cGameActor*, cGameActor*, float) override { Call("GroupActors"); }
    void TrackZombifiedSurvivor(uint32_t, cZombieInfo*) override { Call("TrackZombifiedSurvivor"); }
    void SetRootFromBone(cGameActor*) override { Call("SetRootFromBone"); }
    void SetAbsTransPosition(cGameActor*, const COORD3&) override { Call("SetAbsTransPosition"); }
    bool mZombieLocal = false;
    std::vector<cDynamicProp*> mStuckProps;
    cGameActor* mZombieHolder = nullptr;
    int32_t mLockedState = -1;
    // The row is kept in the entry, so the limbs spawned can be told apart in the call list.
    void SpawnSeveredLimb(cZombieInfo*, cGameActor*, int32_t row, int32_t) override {
        Call("SpawnSeveredLimb:" + std::to_string(row));
    }
    void LockZombieDesiredState(cZombieInfo*, int32_t state) override { mLockedState = state; }
    bool IsZombieLocallyOwned(const cZombieInfo*) override { return mZombieLocal; }
    // Writes at most capacity pointers but returns the full count. With three props and a capacity
    // of two, two are written and 3 comes back, so the caller has to limit its loop to its own
    // capacity.
    int32_t GetZombieAttachedProps(cZombieInfo*, cDynamicProp** out, int32_t capacity) override {
        const int32_t count = static_cast<int32_t>(mStuckProps.size());
        for (int32_t i = 0; i < count && i < capacity; ++i) out[i] = mStuckProps[i];
        return count;
    }
    cGameActor* GetZombieHoldingActor(const cZombieInfo*) override { return mZombieHolder; }
    void ReleaseZombieFromActor(cZombieInfo*, cGameActor*) override { Call("ReleaseZombieFromActor"); }
    void PlaceZombieBody(cZombieInfo*) override { Call("PlaceZombieBody"); }
    void ResetActorGrapple(cGameActor*) override { Call("ResetActorGrapple"); }
    int32_t mCarryKind = 0;
    float mCameraHeading = -1.0f;
    int32_t ArbitrateAttachToNPC(cScene*, const cAttachToNPCBroadcastEvent&) override { return mAttachAnswer; }
    // Logged without the "Set" of the method's name: state 12 reads "ActorAnimRequest:12".
    void SetActorAnimRequest(cGameActor*, int32_t state, cGameActor*, const COORD3&, float, int32_t) override {
        Call("ActorAnimRequest:" + std::to_string(state));
    }
    int32_t GetCarryKind(const cGameActor*) override { return mCarryKind; }
    void SetCarryCameraHeading(float heading) override { mCameraHeading = heading; }
    void SetInventoryDropMark(cGameActor*) override { Call("SetInventoryDropMark"); }
    void PutAwayCurrentItem(cGameActor*) override { Call("PutAwayCurrentItem"); }
    void RefreshHeldItem(cGameActor*, int32_t) override { Call("RefreshHeldItem"); }
    int32_t GetSessionPlayerCount() override { return mSessionPlayers; }

    // Returns the first event posted with that id, or null. The pointer leads into mAVEvents, so
    // it must not be kept while more events are posted.
    const tAVPosted* FindAV(int32_t id) const {
        for (const tAVPosted& posted : mAVEvents)
            if (posted.mId == id) return &posted;
        return nullptr;
    }
    // The array belongs to the caller, so the values are copied before the call returns.
    void PostActorAVEvent(cAIManager&, int32_t id, const tAIWord* values, int32_t count) override {
        mAVEvents.push_back({id, std::vector<tAIWord>(values, values + count)});
    }
    // Definitions are found by their exact name, and a name not entered gives null. The name
    // itself must not be null, because a string is made from it for the lookup.
    cNPCItem* FindNPCDefinition(const char* name) override {
        auto found = mDefinitions.find(name);
        return found == mDefinitions.end() ? nullptr : found->second;
    }
    void SetUpBehaviours(cNPCItem*, cGameActor*) override { Call("SetUpBehaviours"); }
    void PrepareNPCStatus(cGameActor*, const COORD3&) override { Call("PrepareNPCStatus"); }
    // Joins the three numbers without their fractions, so 5.0, 10.0 and 2.9 are stored as
    // "5,10,2". Differences below one do not show.
    void AddZombieAttraction(cGameActor*, float a, float b, float c) override {
        mAttractions.push_back(std::to_string(int(a)) + "," + std::to_string(int(b)) + "," + std::to_string(int(c)));
    }
    void SetDisplayName(cGameActor*, const char* name) override { mDisplayName = name; }
    cDynamicProp* SpawnHeldProp(cScene*, const char* name, const COORD3&, int32_t, int32_t) override {
        mSpawnedPropName = name;
        return mHeldPropToSpawn;
    }
    void SetPropHealth(cDynamicProp*, float health) override { mSetPropHealth = health; }
    bool IsCoopSession() override { return mCoop; }
    // Different for each player, so player 2 gets 1002 and a record passed for the wrong player is
    // noticed.
    tAIWord GetPeerRecord(int32_t player) override { return 1000 + player; }
    cGameActor* GetCarrier(const cGameActor*) override { return mCarrier; }
    void SetGameOver() override { Call("SetGameOver"); }
    float GetReviveHealValue(const cDynamicProp*) override { return mHealValue; }
    void AwardAchievement(cGameActor*, int32_t achievement) override { mAchievement = achievement; }
    void PlayAnimState(cGameActor*, int32_t state, int32_t) override { Call("PlayAnimState:" + std::to_string(state)); }
    // The answer a test has set; PlayAnimState only logs its state and does not change it.
    int32_t GetAnimState(cGameActor*) override { return mAnimState; }
    void RestoreProxyMotionType(cGameActor*) override { Call("RestoreProxyMotionType"); }
    // The latest filter set, or 0 before the first. A handler that saves the filter and restores
    // it later thus works with the value it set itself.
    uint32_t GetProxyFilter(const cGameActor*) override { return mProxyFilters.empty() ? 0 : mProxyFilters.back(); }
    void SetGroupMode(cGameActor* actor, int32_t mode) override { mGroupModes[actor] = mode; }
    bool IsActorAudioOn(const cGameActor*) override { return mAudioOn; }
    void PlayNPCAudioEvent(cGameActor*, const char* name, float) override { mNPCAudio = name; }
    void DropCarried(cGameActor*, int32_t) override { Call("DropCarried"); }
    void TellBlobTracker(cGameActor*) override { Call("TellBlobTracker"); }
    void ReportActorEvent(cGameActor*, float, float, const char* what) override {
        Call(std::string("ReportActorEvent:") + what);
    }

private:
    // Logs the attempt first, then names the source only if it accepts. With just mLauncher set,
    // trying the gun and then the launcher logs both and leaves "launcher" in mLaunchedBy.
    bool Launch(const char* name, bool has) {
        Call(std::string("Launch:") + name);
        if (has) mLaunchedBy = name;
        return has;
    }
};

// An NPC definition of a name, for NPCs spawned in tests.
class cCharacter : public cNPCItem {
public:
    // Sets the name and its hash together, so the definition is found by either one. The length
    // leaves out the terminating zero.
    explicit cCharacter(const char* name) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
    }
};

// Every machine makes the prop under one id, as a creation event makes them do.
inline void CreatePropEverywhere(cTwoSceneSession& session, const std::array<cEnvironmentManager*, 2>& environments,
                                 const char* name, cDynamicProp* (&props)[2]) {
    // Looks at the host's next id without taking it. Both machines then allocate that same number,
    // which is what lets an event from one machine name the prop on the other.
    const int32_t raw = environments[HOST]->PeekNextInstanceId(0);
    for (int32_t machine : {HOST, CLIENT}) {
        // Makes the machine the current one while its prop is created.
        session.As(machine, [&] {
            tDynamicPropParams params;
            params.mName = name;
            params.mInstanceId = environments[machine]->AllocateInstanceId(0, raw);
            props[machine] = environments[machine]->CreateDynamicProp(params);
        });
        // A failing ASSERT returns from this helper but not from the calling test, and it leaves
        // the pointers of the remaining machines unset.
        ASSERT_NE(props[machine], nullptr);
    }
}

// Both machines with their watched AI managers, services and references; props made on both.
class cHandlerWorld : public ::testing::Test {
protected:
    // Builds each machine's manager and hooks it into the scene before the references and services
    // are attached, then starts the environment manager. The last three lines need the manager to
    // exist already.
    void SetUp() override {
        for (int32_t machine : {HOST, CLIENT}) {
            cScene& scene = mSession.Scene(machine);
            mSession.As(machine, [&] {
                mAI[machine] = std::make_unique<cWatchedAIManager>(&scene);
                scene.SetAIManagerOverride(mAI[machine].get());
                mReferences[machine] = std::make_unique<cWorldReferences>(&scene);
                scene.SetEventReferences(mReferences[machine].get());
                // The manager gets a pointer to a member of the fixture and does not own it.
                mAI[machine]->SetHandlerServices(&mServices[machine]);
                Environment(machine).Init();
            });
            // Gives the environment manager and the services the same idea of who is local. If the
            // two differed, a player could be remote to one and local to the other.
            Environment(machine).SetLocalPlayerIndex(cTwoSceneSession::UserOf(machine));
            mServices[machine].mEnvironment = &Environment(machine);
            mServices[machine].mLocalUser = cTwoSceneSession::UserOf(machine);
        }
    }
    // Takes the references and the manager out of the scene before the manager is destroyed, so
    // the scene is not left with a pointer to a dead object. It runs as the machine in question,
    // as the setup did.
    void TearDown() override {
        for (int32_t machine : {HOST, CLIENT}) {
            cScene& scene = mSession.Scene(machine);
            mSession.As(machine, [&] {
                scene.SetEventReferences(nullptr);
                scene.SetAIManagerOverride(nullptr);
                mAI[machine].reset();
            });
        }
    }
    cEnvironmentManager& Environment(int32_t machine) { return *mAI[machine]->GetEnvironmentManager(); }
    cGameActor* Player(int32_t machine, int32_t index) { return mSession.Scene(machine).GetPlayer(index); }
    // Each machine has a zombie of its own under the same index, so a change made on one has to
    // arrive by an event to show on the other.
    cZombieInfo* Zombie(int32_t machine) { return &mReferences[machine]->mZombie; }
    void CreateEverywhere(const char* name, cDynamicProp* (&props)[2]) {
        CreatePropEverywhere(mSession, {&Environment(HOST), &Environment(CLIENT)}, name, props);
    }
    // The handler of the event's type run on a machine as if the event had been received there.
    void Deliver(int32_t machine, cBroadcastEvent& event) {
        // Skips sending and routing: the handler is looked up by the event's type and called at
        // once on the chosen machine. The other machine sees nothing unless the handler sends
        // something itself.
        mSession.As(machine, [&] {
            tBroadcastMessage envelope;
            // The type is carried in the upper part of the envelope's flags, so it is shifted into
            // place. The rest of the envelope keeps its defaults.
            envelope.mFlags = static_cast<uint32_t>(event.mBroadcastType) << tBroadcastMessage::TYPE_SHIFT;
            // The result of the lookup is called directly, so the event's type must have a handler
            // registered on that machine.
            mSession.Broadcasts(machine).GetHandler(event.mBroadcastType)(&mSession.Scene(machine), envelope, &event);
        });
    }
    // Sends from a machine and delivers what is in flight.
    void SendAndPump(int32_t machine, cBroadcastEvent& event, int32_t routingMode = BROADCAST_NORMAL) {
        // Written into the caller's event, where it stays after the call. Sending the same event
        // again through here replaces it, with BROADCAST_NORMAL if no mode is given.
        event.mRoutingMode = routingMode;
        mSession.Send(machine, event);
        // Nothing has been delivered until the pump runs; results are to be checked after this
        // call.
        mSession.Pump();
    }

    // Declared first and so destroyed last: the scenes are still there while the managers,
    // references and services go.
    cTwoSceneSession mSession;
    std::unique_ptr<cWatchedAIManager> mAI[2];
    std::unique_ptr<cWorldReferences> mReferences[2];
    // Held by value for the whole test, so the pointers given to the managers stay good until
    // TearDown has destroyed them.
    cRecordingHandlerServices mServices[2];
};

}  // namespace handlertest
