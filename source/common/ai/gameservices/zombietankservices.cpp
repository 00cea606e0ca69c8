// The zombie tank's driver and sounds, answered by the actor and the audio manager.
#include "source/common/ai/gameservices/zombietankservices.h"

#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"

namespace {

// Serves the zombie tank from one stateless object, handing each question to the actor, the zombie
// or the audio manager. Values the zombie has no record for read as 0, and render flags written to
// such a zombie are dropped.
cGameZombieTankServices gServices;

}  // namespace

bool cGameZombieTankServices::IsRemoteActor(const cGameActor& actor) { return actor.IsRemote(); }

bool cGameZombieTankServices::GetZombieBoneRotation(const cZombieInfo& zombie, int32_t bone, QUAT& out) {
    MATRIX44 matrix;
    // Without a matrix for the bone, out stays untouched, so the caller must look at the result
    // before using it.
    if (!zombie.GetPoseBoneMatrix(bone, &matrix)) return false;
    out = matrix.ToQuat();
    return true;
}

void cGameZombieTankServices::SetZombiePosition(cZombieInfo& zombie, const COORD3& position) {
    zombie.SetPositionAboveGround(position, zombie.mHeading);
    // The physics body is placed after the position is set, so that it follows the new position
    // and not the old one.
    zombie.PlaceBody();
}

int32_t cGameZombieTankServices::GetZombiePhysicsLayer(const cZombieInfo& zombie) {
    // A zombie without a physics proxy also reads as 0, so a caller that saves and restores the
    // layer cannot tell the two apart.
    return zombie.mPhysicsProxy != nullptr ? static_cast<int32_t>(zombie.mPhysicsProxy->GetCollisionFilter()) : 0;
}

void cGameZombieTankServices::SetZombiePhysicsLayer(cZombieInfo& zombie, int32_t layer) {
    zombie.SetPhysicsLayer(static_cast<uint32_t>(layer));
}

void cGameZombieTankServices::RefreshZombieBody(cZombieInfo& zombie) { zombie.PlaceBody(); }

void cGameZombieTankServices::SliceZombie(cZombieInfo& zombie, const COORD3& point, const COORD3& normal,
                                          float distance) {
    zombie.SliceWithPlane(point, normal, false, true, distance);
}

void cGameZombieTankServices::PostAudioEvent(cScene*, const char* name, const COORD3&) {
    // A null or empty name is a quiet no-op, so a sound left unnamed needs no check by the caller.
    if (name != nullptr && name[0] != '\0') cAudioManager::Instance().PostEventByName(name);
}

uint32_t cGameZombieTankServices::GetZombieRenderFlags(const cZombieInfo& zombie) {
    const tZombiePriorityCalcInfo* calc = zombie.GetPriorityCalcInfo();
    return calc != nullptr ? calc->mStateWord : 0u;
}

void cGameZombieTankServices::SetZombieRenderFlags(cZombieInfo& zombie, uint32_t flags) {
    // The whole state word is replaced. To change one bit, read the word with
    // GetZombieRenderFlags, alter it and write it back.
    if (tZombiePriorityCalcInfo* calc = zombie.GetPriorityCalcInfo()) calc->mStateWord = flags;
}

void InstallZombieTankServices() { SetZombieTankServices(&gServices); }

void RemoveZombieTankServices() {
    // Unregisters only while this object is the registered one; if another set has been installed
    // since, it stays in place.
    if (&GetZombieTankServices() == &gServices) SetZombieTankServices(nullptr);
}
