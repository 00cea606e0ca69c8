// The automated game-show player's lifecycle, its per-frame target choice per minigame, and the
// world it asks.
#include "source/common/ai/playerai/playeraiautokxrplayer.h"

#include "source/common/ai/playerai/playerai.h"

const char* const cPlayerAIAutoKXRPlayer::STICK_IT_DISPENSER_NAMES[NUM_STICK_IT_DISPENSERS] = {
    "flower_disp1", "flower_disp2", "tutu_disp1", "tutu_disp2", "unicorn_disp1", "unicorn_disp2"};
const COORD3 cPlayerAIAutoKXRPlayer::LAWNMOWER_START[4] = {
    {-10.0f, 0.0f, 17.0f}, {-5.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 14.0f}, {10.0f, 0.0f, 10.0f}};

cPlayerAIAutoKXRPlayer::cPlayerAIAutoKXRPlayer(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}

void cPlayerAIAutoKXRPlayer::Reset() { cPlayerAIStandInLogic::Reset(); }

void cPlayerAIAutoKXRPlayer::Start() {}

void cPlayerAIAutoKXRPlayer::UpdateSelf(float dt) {
    cPlayerAIStandInLogic::UpdateSelf(dt);
    Update(dt);
}

void cPlayerAIAutoKXRPlayer::Update(float dt) { (void)dt; }

bool cPlayerAIAutoKXRPlayer::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    return Execute(*actor, *command);
}

int32_t cPlayerAIAutoKXRPlayer::Random(int64_t n) {
    (void)n;
    return 0;
}

bool cPlayerAIAutoKXRPlayer::IsLiving(const cZombieInfo* zombie) {
    (void)zombie;
    return false;
}

COORD3 cPlayerAIAutoKXRPlayer::ChooseTargetPoint(cGameActor& actor) {
    (void)actor;
    return {0.0f, 0.0f, 0.0f};
}

cZombieInfo* cPlayerAIAutoKXRPlayer::LastLivingFrom(int32_t start) const {
    (void)start;
    return nullptr;
}

const cDynamicProp* cPlayerAIAutoKXRPlayer::NearestDispenser(const COORD3& from, cDynamicProp* const* dispensers,
                                                             int32_t count) const {
    (void)from, (void)dispensers, (void)count;
    return nullptr;
}

COORD3 cPlayerAIAutoKXRPlayer::ChooseTankCorner(cGameActor& actor) {
    (void)actor;
    return {0.0f, 0.0f, 0.0f};
}

COORD3 cPlayerAIAutoKXRPlayer::ChoosePikeZone(cGameActor& actor) {
    (void)actor;
    return {0.0f, 0.0f, 0.0f};
}

// ---- The world ----

bool cPlayerAIAutoKXRPlayer::IsSoakTestOn() const { return false; }
float cPlayerAIAutoKXRPlayer::Now() const { return 0.0f; }
float cPlayerAIAutoKXRPlayer::FrameTime() const { return 0.0f; }
cGameActor* cPlayerAIAutoKXRPlayer::LocalPlayer() const { return nullptr; }
cGameActor* cPlayerAIAutoKXRPlayer::PlayerOfIndex(int32_t index) const {
    (void)index;
    return nullptr;
}
int32_t cPlayerAIAutoKXRPlayer::CurrentMiniGameIndex() const { return MINIGAME_NONE; }
cMiniGameInterface* cPlayerAIAutoKXRPlayer::MiniGameOfType(int32_t type) const {
    (void)type;
    return nullptr;
}
int32_t cPlayerAIAutoKXRPlayer::ZombieCount() const { return 0; }
cZombieInfo* cPlayerAIAutoKXRPlayer::ZombieAt(int32_t index) const {
    (void)index;
    return nullptr;
}
int32_t cPlayerAIAutoKXRPlayer::PoolOfZombie(int32_t index) const {
    (void)index;
    return -1;
}
int32_t cPlayerAIAutoKXRPlayer::PoolOfPlayer(const cGameActor& actor) const {
    (void)actor;
    return -1;
}
int32_t cPlayerAIAutoKXRPlayer::UpdatingZombieCount() const { return 0; }
cZombieInfo* cPlayerAIAutoKXRPlayer::UpdatingZombieAt(int32_t n) const {
    (void)n;
    return nullptr;
}
const cDynamicProp* cPlayerAIAutoKXRPlayer::ZombieHeldProp(const cZombieInfo& zombie) const {
    (void)zombie;
    return nullptr;
}
bool cPlayerAIAutoKXRPlayer::IsClearLineBetween(const COORD3& from, const COORD3& to) const {
    (void)from, (void)to;
    return false;
}
bool cPlayerAIAutoKXRPlayer::IsRayClearToZombie(const COORD3& from, const COORD3& to,
                                                const cZombieInfo& zombie) const {
    (void)from, (void)to, (void)zombie;
    return false;
}
cDynamicProp* cPlayerAIAutoKXRPlayer::FindPropByName(const char* name) const {
    (void)name;
    return nullptr;
}
COORD3 cPlayerAIAutoKXRPlayer::PropPosition(const cDynamicProp& prop) const {
    (void)prop;
    return {0.0f, 0.0f, 0.0f};
}
cDynamicProp* cPlayerAIAutoKXRPlayer::HeldProp(const cGameActor& actor) const {
    (void)actor;
    return nullptr;
}
int32_t cPlayerAIAutoKXRPlayer::HeldPropPhysicsKind(const cGameActor& actor) const {
    (void)actor;
    return -1;
}
int32_t cPlayerAIAutoKXRPlayer::InventoryCount(const cGameActor& actor) const {
    (void)actor;
    return -1;
}
cVehicle* cPlayerAIAutoKXRPlayer::RiddenVehicle(const cGameActor& actor) const {
    (void)actor;
    return nullptr;
}
COORD3 cPlayerAIAutoKXRPlayer::VehiclePosition(const cVehicle& vehicle) const {
    (void)vehicle;
    return {0.0f, 0.0f, 0.0f};
}
float cPlayerAIAutoKXRPlayer::VehicleHeading(const cVehicle& vehicle) const {
    (void)vehicle;
    return 0.0f;
}
bool cPlayerAIAutoKXRPlayer::IsVehicleDriver(const cGameActor& actor, const cVehicle& vehicle) const {
    (void)actor, (void)vehicle;
    return false;
}
bool cPlayerAIAutoKXRPlayer::IsVehicleAvailable(const cVehicle& vehicle) const {
    (void)vehicle;
    return false;
}
float cPlayerAIAutoKXRPlayer::VehicleEasedDrive(const cVehicle& vehicle) const {
    (void)vehicle;
    return 0.0f;
}
void cPlayerAIAutoKXRPlayer::SetVehicleInputs(int32_t playerIndex, float steer, float axis, float throttle,
                                              float brake) {
    (void)playerIndex, (void)steer, (void)axis, (void)throttle, (void)brake;
}
void cPlayerAIAutoKXRPlayer::SetPropUserIndex(cVehicle& vehicle, int32_t index) { (void)vehicle, (void)index; }
cDynamicProp* cPlayerAIAutoKXRPlayer::RiddenMobileProp(const cGameActor& actor) const {
    (void)actor;
    return nullptr;
}
void cPlayerAIAutoKXRPlayer::PressAction(cGameActor& actor, int32_t action) { (void)actor, (void)action; }
bool cPlayerAIAutoKXRPlayer::MeleeMove(cGameActor& actor, tActorCommand& command) {
    (void)actor, (void)command;
    return false;
}
bool cPlayerAIAutoKXRPlayer::IsWeaponAimActive() const { return false; }
void cPlayerAIAutoKXRPlayer::SetWeaponAim(int32_t value) { (void)value; }
bool cPlayerAIAutoKXRPlayer::IsWeaponModeSet() const { return false; }
float cPlayerAIAutoKXRPlayer::GunRate(const cDynamicProp& prop) const {
    (void)prop;
    return 0.0f;
}
void cPlayerAIAutoKXRPlayer::BroadcastGunShot(cGameActor& actor, cDynamicProp& prop) { (void)actor, (void)prop; }
bool cPlayerAIAutoKXRPlayer::HeldItemThrows(const cDynamicProp& prop) const {
    (void)prop;
    return false;
}
bool cPlayerAIAutoKXRPlayer::HeldThrowObjectThrows(const cDynamicProp& prop) const {
    (void)prop;
    return false;
}
bool cPlayerAIAutoKXRPlayer::IsAnimEventActive(const cGameActor& actor, uint32_t eventHash) const {
    (void)actor, (void)eventHash;
    return false;
}
bool cPlayerAIAutoKXRPlayer::IsGrappled(const cGameActor& actor) const {
    (void)actor;
    return false;
}
cDynamicProp* cPlayerAIAutoKXRPlayer::InteractionDispenser(const cGameActor& actor) const {
    (void)actor;
    return nullptr;
}
cDynamicProp* cPlayerAIAutoKXRPlayer::InteractionActionSpot(const cGameActor& actor) const {
    (void)actor;
    return nullptr;
}
void cPlayerAIAutoKXRPlayer::Dispense(cDynamicProp& dispenser, cGameActor& actor) { (void)dispenser, (void)actor; }
cDynamicProp* cPlayerAIAutoKXRPlayer::MiniGameZoneObject(const cGameActor& actor) const {
    (void)actor;
    return nullptr;
}

cPlayerAIAutoKXRPlayer* AutoKXRPlayerOf(const cPlayerAI& ai) {
    return static_cast<cPlayerAIAutoKXRPlayer*>(ai.GetLogic(PLAYER_LOGIC_GAME_SHOW));
}
