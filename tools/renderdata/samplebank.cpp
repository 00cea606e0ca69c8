// The default animation bank of the sample data: one animation for each animation reference of the
// sample state graph, under the name whose hash the reference's "File" gives.
#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "tools/renderdata/renderdata.h"

namespace renderdata {

const char* const SAMPLE_DEFAULT_BANK_PATH = "data/anim/default.big";

// The states of the sample graph's walk and run cycle, combo and remote-control pair, the survivors'
// idle, run and settle, the pick-up, the hangman's noose swap and twirl, KC's holster and draw, the
// player's pivot, running jump and bare-handed punch (which the chef's melee plays too); each plays "<state>_Anim".
const char* const SAMPLE_GRAPH_ANIMATIONS[NUM_SAMPLE_GRAPH_ANIMATIONS] = {
    "CasualIdle_Anim.anm",        "IdleToWalk_Anim.anm",   "Walk_Anim.anm",
    "WalkToIdle_Anim.anm",        "IdleToRun_Anim.anm",    "Run_Anim.anm",
    "RunToIdle_Anim.anm",         "CombatIdle_Anim.anm",   "AttackSequence_Anim.anm",
    "BastienLocomotion_Anim.anm", "BastienMelee_Anim.anm", "RemoteControlPing_Anim.anm",
    "RemoteControlPong_Anim.anm", "SIdle_Anim.anm",         "Pickup_Anim.anm",
    "SRun_Anim.anm",              "SRunToIdle_Anim.anm",   "HangmanClubToNoose_Anim.anm",
    "HangmanNooseTwirl_Anim.anm", "KCHolsterGun_Anim.anm", "KCUnholsterGun_Anim.anm",
    "Pivot_Anim.anm",             "RunJumpA_Anim.anm",     "RunJumpB_Anim.anm",
    "RunJumpC_Anim.anm",          "LeftHaymaker_Anim.anm",
};

namespace {

// The casual idle's blow: the right arm hangs a little below the shoulder and, over the idle's first
// third of a second, swings from the side to the front and back, so that its attack window (frames 1
// to 4) sweeps the hand at chest height through what stands at the actor's front right.
constexpr float BLOW_SECONDS = 10.0f / 30.0f;
constexpr float ARM_DROP = 0.6f;
void RightArmBlow(float time, int32_t, float* q) {
    const float swing = time < BLOW_SECONDS ? 1.5707964f * std::sin(3.1415927f * time / BLOW_SECONDS) : 0.0f;
    // The swing about the vertical after the drop about the arm's forward axis.
    const float ay = std::sin(swing * 0.5f), aw = std::cos(swing * 0.5f);
    const float bz = std::sin(ARM_DROP * 0.5f), bw = std::cos(ARM_DROP * 0.5f);
    q[0] = ay * bz;
    q[1] = ay * bw;
    q[2] = aw * bz;
    q[3] = aw * bw;
}

// The idle on the body channel: its sway of the skeleton's first node, and the blow on the player
// skeleton's right upper arm in place of the sways of the nodes under it.
tAnimationFile IdleWithBlow(const tAnimationFile& body) {
    tAnimationFile idle = body;
    std::erase_if(idle.mTracks, [](const tAnimTrackFile& track) { return track.mJoint != 0; });
    const int32_t arm = GetBoneSlotIndex(0, BONE_RIGHT_UPPERARM);
    idle.mTracks.push_back(SampleAnimTrack(static_cast<uint8_t>(arm), ANIM_TRACK_ROTATION, idle.mNumFrames,
                                           idle.mFrameRate, 1, RightArmBlow));
    return idle;
}

// The bare-handed punch, a haymaker of the left hand over 0.4 s: the chest turns a quarter turn to
// the right and the body leans forward while the left arm, raised as much as the body leans, sweeps in
// from the side; at its height (0.2 s) the arm points straight ahead at shoulder height and the hand
// reaches about 0.87 m in front of the actor (its prop bone 0.95 m), then all of it eases back.
constexpr float PUNCH_SECONDS = 12.0f / 30.0f;
constexpr int32_t PUNCH_FRAMES = 13;
constexpr float PUNCH_TURN = -1.5707964f;
constexpr float PUNCH_LEAN = 0.35f;
float PunchReach(float time) { return time < PUNCH_SECONDS ? std::sin(3.1415927f * time / PUNCH_SECONDS) : 0.0f; }
void AxisRotation(int32_t axis, float angle, float* q) {
    q[0] = q[1] = q[2] = 0.0f;
    q[axis] = std::sin(angle * 0.5f);
    q[3] = std::cos(angle * 0.5f);
}
void PunchLean(float time, int32_t, float* q) { AxisRotation(0, PUNCH_LEAN * PunchReach(time), q); }
void PunchTurn(float time, int32_t, float* q) { AxisRotation(1, PUNCH_TURN * PunchReach(time), q); }
void PunchArm(float time, int32_t, float* q) { AxisRotation(2, PUNCH_LEAN * PunchReach(time), q); }
void PunchInPlace(float, int32_t, float* t) { t[0] = t[1] = t[2] = 0.0f; }

tAnimationFile LeftHaymaker() {
    tAnimationFile punch;
    punch.mSkeletonKey = SAMPLE_CHARACTER_SKELETON_KEY;
    punch.mFrameRate = 30.0f;
    punch.mNumFrames = PUNCH_FRAMES;
    punch.mStoreDataOffset = true;
    const auto track = [&punch](int32_t bone, tAnimMotion motion) {
        punch.mTracks.push_back(SampleAnimTrack(static_cast<uint8_t>(GetBoneSlotIndex(0, bone)), ANIM_TRACK_ROTATION,
                                                PUNCH_FRAMES, punch.mFrameRate, 1, motion));
    };
    // The root stays put: its channel's animation is as long as the body's, so that the punch's
    // frames, and its attack window's, keep one time.
    punch.mTracks.push_back(SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, PUNCH_FRAMES, punch.mFrameRate, 1, PunchInPlace));
    track(BONE_SPINE, PunchLean);
    track(BONE_SPINE_2, PunchTurn);
    track(BONE_LEFT_UPPERARM, PunchArm);
    return punch;
}

}  // namespace

tAnimBankFile SampleDefaultBank() {
    tAnimBankFile bank;
    tBytes inPlace[NUM_ANIM_BANK_CHANNELS], walk[NUM_ANIM_BANK_CHANNELS], run[NUM_ANIM_BANK_CHANNELS],
        heroRun[NUM_ANIM_BANK_CHANNELS], settle[NUM_ANIM_BANK_CHANNELS];
    if (!MakeSampleActorChannelMoves(SampleCharacterWalk(), inPlace) ||
        !MakeSampleActorChannelMoves(SampleCharacterWalkForward(), walk) ||
        !MakeSampleActorChannelMoves(SampleCharacterRunForward(), run) ||
        !MakeSampleActorChannelMoves(SampleCharacterHeroRun(), heroRun) ||
        !MakeSampleActorChannelMoves(SampleCharacterRunSettle(), settle))
        return bank;
    tBytes idle;
    if (!MakeAnimation(IdleWithBlow(SampleActorChannelMove(SampleCharacterWalk(), 0)), &idle)) return bank;
    tBytes punch[NUM_ANIM_BANK_CHANNELS];
    if (!MakeSampleActorChannelMoves(LeftHaymaker(), punch)) return bank;
    // The walk and run states, the survivors' run and its settle travel by their root; the rest sway in
    // place, the idle and the attack sequence with the blow. The hero runs faster than the survivors.
    const auto bytesOf = [&](const std::string& name, int32_t channel) -> const tBytes& {
        if (name == "Walk_Anim.anm" || name == "IdleToWalk_Anim.anm") return walk[channel];
        if (name == "Run_Anim.anm" || name == "IdleToRun_Anim.anm") return heroRun[channel];
        if (name == "SRun_Anim.anm") return run[channel];
        if (name == "SRunToIdle_Anim.anm") return settle[channel];
        // The attack sequence swings the arm as the idle's blow does, over its attack window.
        if ((name == "CasualIdle_Anim.anm" || name == "AttackSequence_Anim.anm") && channel == 0) return idle;
        // The punch's body and root; its hand and face channels sway as the others' do.
        if ((name == "LeftHaymaker_Anim.anm" || name == "BastienMelee_Anim.anm") && channel <= 1) return punch[channel];
        return inPlace[channel];
    };
    // Every channel holds every animation, so that whichever controller plays a sample state (the main
    // one with its root, hand and face channels, or the upper-body, facial and hand ones) binds it.
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel)
        for (const char* name : SAMPLE_GRAPH_ANIMATIONS)
            bank.mChannels[channel].push_back({name, bytesOf(name, channel)});
    // The sample cinematic plays over gameplay, where this bank is resident: its prop rig's track.
    tBytes prop;
    if (MakeAnimation(SamplePropRigTrack(), &prop)) bank.mChannels[0].push_back({"sample_card~prop01.anm", prop});
    return bank;
}

const char* const SAMPLE_GRAPPLE_CAMERA_ANIMATION = "SampleGrapple~cameras.anm";

namespace {

constexpr int32_t GRAPPLE_FRAMES = 61;  // 2 seconds at 30 a second
constexpr float GRAPPLE_RATE = 30.0f;

// The grapple shot sways: a turn about the up axis of up to 0.1 rad each way and a lift of up to
// 0.2 m, once a loop, starting from rest.
void GrappleCameraKey(float time, int32_t, float* value) {
    const float phase = std::sin(time * 3.14159265f);
    const float turn = 0.1f * phase;
    value[0] = 0.0f;
    value[1] = std::sin(turn * 0.5f);
    value[2] = 0.0f;
    value[3] = std::cos(turn * 0.5f);
    value[4] = 0.0f;
    value[5] = 0.2f * phase;
    value[6] = 0.0f;
    value[7] = SAMPLE_TITLE_CAMERA_FIELD_OF_VIEW;
}

}  // namespace

tAnimationFile SampleGrappleCameraTrack() {
    tAnimationFile file;
    file.mSkeletonKey = SAMPLE_CAMERA_SKELETON_KEY;
    file.mFrameRate = GRAPPLE_RATE;
    file.mNumFrames = GRAPPLE_FRAMES;
    file.mTracks.push_back(
        SampleAnimTrack(0, ANIM_TRACK_CAMERA, GRAPPLE_FRAMES, GRAPPLE_RATE, 10, GrappleCameraKey));
    return file;
}

bool MakeSampleDefaultBank(tBytes* image) {
    tAnimBankFile bank = SampleDefaultBank();
    tBytes grapple;
    if (bank.mChannels[0].empty() || !MakeAnimation(SampleGrappleCameraTrack(), &grapple)) return false;
    // The grapple cameras' animation: the banks the level keeps loaded hold it.
    bank.mChannels[0].push_back({SAMPLE_GRAPPLE_CAMERA_ANIMATION, grapple});
    return MakeAnimBankImage(bank, image);
}

const char* const SAMPLE_PISTOL_BANK_PATH = "data/anim/weapon/samplepistol.big";

bool MakeSamplePistolBank(tBytes* image) {
    tAnimBankFile bank;
    tBytes walk;
    if (!MakeAnimation(SampleActorChannelMove(SampleCharacterWalk(), 0), &walk)) return false;
    bank.mChannels[0].push_back({"SamplePistolAim_Anim.anm", walk});
    // The pistol's bank is also the one found by the weapon's name, so it holds the hold animation of
    // the other sample weapons' banks too.
    bank.mChannels[0].push_back({"SamplePistol_hold", walk});
    return MakeAnimBankImage(bank, image);
}


// ---- The title cinematic ----

tBytes SampleCameraChannelInfo() {
    return MakeAnimChannelInfo(SAMPLE_CAMERA_SKELETON_KEY, 4 * 8, {{1, 1}});
}

tBytes SampleStageChannelInfo() {
    return MakeAnimChannelInfo(SAMPLE_STAGE_SKELETON_KEY, 4 * (3 + 4), {{4, 1}});
}

tBytes SamplePropChannelInfo() { return MakeAnimChannelInfo(SAMPLE_PROP_SKELETON_KEY, 4 * (3 + 4), {{4, 1}}); }

const char* const SAMPLE_TITLE_CINEMATIC_BANK_PATH = "data/anim/cinematic/001_z_approach.big";

namespace {

constexpr int32_t TITLE_FRAMES = 601;  // 20 seconds at 30 a second
constexpr float TITLE_RATE = 30.0f;

// The eye drifts from behind and above the menu's own view (0, 1.7, -8) towards the gate, looking
// along +z and a little down, its pitch easing up as it closes in.
void TitleCameraKey(float time, int32_t, float* value) {
    const float f = time / 20.0f;
    const float pitch = 0.12f - 0.08f * f;
    value[0] = std::sin(pitch * 0.5f);
    value[1] = 0.0f;
    value[2] = 0.0f;
    value[3] = std::cos(pitch * 0.5f);
    value[4] = 0.0f;
    value[5] = 2.6f - 0.8f * f;
    value[6] = -12.0f + 6.0f * f;
    value[7] = SAMPLE_TITLE_CAMERA_FIELD_OF_VIEW;
}

void StageRotation(float, int32_t, float* q) {
    q[0] = q[1] = q[2] = 0.0f;
    q[3] = 1.0f;
}

void StageTranslation(float, int32_t, float* t) { t[0] = t[1] = t[2] = 0.0f; }

}  // namespace

tAnimationFile SampleTitleCameraTrack() {
    tAnimationFile file;
    file.mSkeletonKey = SAMPLE_CAMERA_SKELETON_KEY;
    file.mFrameRate = TITLE_RATE;
    file.mNumFrames = TITLE_FRAMES;
    file.mTracks.push_back(SampleAnimTrack(0, ANIM_TRACK_CAMERA, TITLE_FRAMES, TITLE_RATE, 10, TitleCameraKey));
    return file;
}

tAnimationFile SampleTitleStageTrack() {
    tAnimationFile file;
    file.mSkeletonKey = SAMPLE_STAGE_SKELETON_KEY;
    file.mFrameRate = TITLE_RATE;
    file.mNumFrames = TITLE_FRAMES;
    file.mTracks.push_back(
        SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, TITLE_FRAMES, TITLE_RATE, 300, StageTranslation));
    file.mTracks.push_back(SampleAnimTrack(0, ANIM_TRACK_ROTATION, TITLE_FRAMES, TITLE_RATE, 300, StageRotation));
    return file;
}

tAnimBankFile SampleTitleCinematicBank() {
    // The archive takes the default bank's slot while the cinematic plays: it carries the animations
    // the menu's actors play from that bank, so nothing they play goes missing meanwhile.
    tAnimBankFile bank = SampleDefaultBank();
    tBytes camera, stage;
    if (!MakeAnimation(SampleTitleCameraTrack(), &camera) || !MakeAnimation(SampleTitleStageTrack(), &stage))
        return tAnimBankFile{};
    bank.mChannels[0].push_back({"001_z_approach~cameras.anm", camera});
    bank.mChannels[0].push_back({"001_z_approach~stage.anm", stage});
    return bank;
}

namespace {

constexpr int32_t PROP_TRACK_FRAMES = 121;  // 4 seconds at 30 a second

void PropRigTranslation(float time, int32_t, float* t) {
    const float f = time / SAMPLE_PROP_TRACK_SECONDS;
    for (int32_t i = 0; i < 3; ++i)
        t[i] = SAMPLE_PROP_TRACK_START[i] + (SAMPLE_PROP_TRACK_END[i] - SAMPLE_PROP_TRACK_START[i]) * f;
}

}  // namespace

tAnimationFile SamplePropRigTrack() {
    tAnimationFile file;
    file.mSkeletonKey = SAMPLE_PROP_SKELETON_KEY;
    file.mFrameRate = TITLE_RATE;
    file.mNumFrames = PROP_TRACK_FRAMES;
    file.mTracks.push_back(
        SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, PROP_TRACK_FRAMES, TITLE_RATE, 10, PropRigTranslation));
    file.mTracks.push_back(SampleAnimTrack(0, ANIM_TRACK_ROTATION, PROP_TRACK_FRAMES, TITLE_RATE, 60, StageRotation));
    return file;
}

const char* const SAMPLE_POKER_BANK_PATH = "data/anim/battle/poker.big";
const char* const SAMPLE_POKER_ANIMATIONS[NUM_SAMPLE_POKER_ANIMATIONS] = {"PokerSit_Anim.anm", "PokerSeatedIdle_Anim.anm",
                                                                        "PokerReaction_Anim.anm"};

bool MakeSamplePokerBank(tBytes* image) {
    tAnimBankFile bank;
    tBytes seated;
    // The seated moves sway in place: the sample character's walk without its travel.
    if (!MakeAnimation(SampleActorChannelMove(SampleCharacterWalk(), 0), &seated)) return false;
    for (const char* name : SAMPLE_POKER_ANIMATIONS) bank.mChannels[0].push_back({name, seated});
    return MakeAnimBankImage(bank, image);
}

// ---- The train chase's bank ----

const char* const SAMPLE_TRAIN_BANK_PATH = "data/anim/battle/kc_train_b.big";
const char* const SAMPLE_TRAIN_CLIP = "subway_traincar01~prop.anm";

namespace {

constexpr int32_t TRAIN_LOOP_FRAMES = static_cast<int32_t>(SAMPLE_TRAIN_LOOP_SECONDS * 30.0f) + 1;

float TrainLoopAngle(float time) { return 6.2831853f * time / SAMPLE_TRAIN_LOOP_SECONDS; }

void TrainLoopTranslation(float time, int32_t, float* t) {
    const float angle = TrainLoopAngle(time);
    t[0] = SAMPLE_TRAIN_LOOP_RADIUS * std::sin(angle);
    t[1] = 0.0f;
    t[2] = SAMPLE_TRAIN_LOOP_RADIUS * std::cos(angle);
}

// The car's forward axis (its local -x) along the loop's direction of travel.
void TrainLoopRotation(float time, int32_t, float* q) {
    const float half = 0.5f * (TrainLoopAngle(time) + 3.14159265f);
    q[0] = 0.0f;
    q[1] = std::sin(half);
    q[2] = 0.0f;
    q[3] = std::cos(half);
}

}  // namespace

tAnimationFile SampleTrainLoopTrack() {
    tAnimationFile file;
    file.mSkeletonKey = SAMPLE_PROP_SKELETON_KEY;
    file.mFrameRate = 30.0f;
    file.mNumFrames = TRAIN_LOOP_FRAMES;
    file.mTracks.push_back(SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, TRAIN_LOOP_FRAMES, 30.0f, 10,
                                           TrainLoopTranslation));
    file.mTracks.push_back(SampleAnimTrack(0, ANIM_TRACK_ROTATION, TRAIN_LOOP_FRAMES, 30.0f, 10, TrainLoopRotation));
    return file;
}

bool MakeSampleTrainBank(tBytes* image) {
    tAnimBankFile bank;
    tBytes clip;
    if (!MakeAnimation(SampleTrainLoopTrack(), &clip)) return false;
    bank.mChannels[0].push_back({SAMPLE_TRAIN_CLIP, clip});
    return MakeAnimBankImage(bank, image);
}

const char* const SAMPLE_VODEVIDA_BANK_PATH = "data/anim/battle/vodevida.big";

bool MakeSampleVodevidaBank(tBytes* image) {
    tAnimBankFile bank;
    tBytes idle;
    // The gunship battle's bank: the sample character's walk, in place.
    if (!MakeAnimation(SampleActorChannelMove(SampleCharacterWalk(), 0), &idle)) return false;
    bank.mChannels[0].push_back({"VodevidaIdle_Anim.anm", idle});
    return MakeAnimBankImage(bank, image);
}

}  // namespace renderdata
