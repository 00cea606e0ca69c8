// The automated game-show player's steps: what it does in the running minigame once its update chose
// a target point and target.
#include "source/common/ai/playerai/playeraiautokxrplayer.h"

bool cPlayerAIAutoKXRPlayer::Execute(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::MeleeAtTarget(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::ShootTarget(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::ThrowAtGalleryTarget(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::StayAtTankPoint(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::DriveLawnmower(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::DriveTank(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::RollBall(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::TakeFromDispenser(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::UseMinigameObject(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::PikeStep(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::WalkToPoint(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

float cPlayerAIAutoKXRPlayer::SteerAngleTo(cGameActor& actor, const COORD3& point) {
    (void)actor, (void)point;
    return 0.0f;
}

bool cPlayerAIAutoKXRPlayer::ScanZombiesAheadKXR(cGameActor& actor, bool keepFlags) {
    (void)actor, (void)keepFlags;
    return false;
}

bool cPlayerAIAutoKXRPlayer::DodgeZombies(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}

bool cPlayerAIAutoKXRPlayer::RunCheckKXR(cGameActor& actor) {
    (void)actor;
    return false;
}
