// The sprite crowd's sample archive: a small seated-spectator skeleton, four figures of skinned boxes on
// it with their texture sets, an empty seat, and the eleven animations the crowd plays (short loops and
// one-shots of our own), each an animation model carrying its "_ANIM_" entry. And the arena stand whose
// two materials sample the crowd's sheets.
#include <cmath>
#include <string>
#include <vector>

#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"
#include "tools/renderdata/renderdata_local.h"

namespace renderdata {

namespace {

constexpr float TWO_PI = 6.28318530718f;
constexpr float CROWD_FRAME_RATE = 30.0f;

// How one animation moves the spectator: how far the pelvis bobs, how far the spine and head swing, and
// how many swings a second.
struct tCrowdMotion {
    float mBob;
    float mSwing;
    float mRate;
};
// The eleven animations in table order: seated idles (0, 1), the cheer loop (2), the stand-up and
// sit-down one-shots (3, 4), the loops of standing, clapping and calm (5, 6, 7), and three reactions.
struct tCrowdAnimation {
    const char* mFile;
    int32_t mFrames;
    tCrowdMotion mMotion;
};
const tCrowdAnimation CROWD_ANIMATIONS[SAMPLE_CROWD_ANIMATIONS] = {
    {"crwdanm1.big", 60, {0.05f, 0.05f, 0.5f}}, {"crwdanm2.big", 45, {0.05f, 0.08f, 1.0f}},
    {"crwdanm3.big", 40, {0.6f, 0.35f, 1.5f}},  {"crwdanm4.big", 20, {0.8f, 0.2f, 0.75f}},
    {"crwdanm5.big", 20, {0.8f, 0.2f, 0.75f}},  {"crwdanm6.big", 30, {0.3f, 0.15f, 1.0f}},
    {"crwdanm7.big", 30, {0.2f, 0.3f, 2.0f}},   {"crwdanm8.big", 60, {0.05f, 0.1f, 0.5f}},
    {"crwdanm9.big", 24, {0.4f, 0.5f, 1.25f}},  {"crwdanma.big", 24, {0.2f, 0.6f, 1.25f}},
    {"crwdanmb.big", 30, {0.5f, 0.4f, 1.0f}},
};
tCrowdMotion gMotion{};

// The pelvis rests at its bind place and bobs; the spine and head swing about the sideways axis.
void CrowdTranslation(float time, int32_t, float* t) {
    t[0] = 0.0f;
    t[1] = SAMPLE_CROWD_PELVIS_HEIGHT + gMotion.mBob * std::sin(TWO_PI * gMotion.mRate * time);
    t[2] = 0.0f;
}
void CrowdRotation(float time, int32_t joint, float* q) {
    const float angle = gMotion.mSwing * std::sin(TWO_PI * gMotion.mRate * time + 0.8f * static_cast<float>(joint));
    const float half = 0.5f * (joint == 0 ? 0.3f * angle : angle);
    q[0] = std::sin(half);
    q[1] = 0.0f;
    q[2] = 0.0f;
    q[3] = std::cos(half);
}

tModelNodeFile CrowdNode(const char* name, int32_t parent, float y) {
    tModelNodeFile node;
    node.mName = name;
    node.mParent = parent;
    node.mTranslation[1] = y;
    return node;
}

// The spectator's three bones: the pelvis, the spine above it and the head on top.
void AddCrowdSkeleton(tModelFile& model) {
    model.mNodes.push_back(CrowdNode("crowd_pelvis", -1, SAMPLE_CROWD_PELVIS_HEIGHT));
    model.mNodes.push_back(CrowdNode("crowd_spine", 0, 1.5f));
    model.mNodes.push_back(CrowdNode("crowd_head", 1, 5.0f));
    model.mEntries.push_back({"_ANIMCHANNELINFO_", SampleCrowdChannelInfo(), false});
}

tModelMaterialFile CrowdMaterial(const std::string& texture) {
    tModelMaterialFile material;
    material.mSlots.push_back({texture});
    return material;
}

tNamedImage CrowdTexture(const std::string& name, uint32_t colour) {
    return {name, QztBytes(MakeTexture(QZT_A8R8G8B8, 8, 8, SolidPixels(8, 8, colour), 0))};
}

// The figures' clothes, one colour each, so that a sheet's rows tell them apart.
constexpr uint32_t FIGURE_COLOURS[SAMPLE_CROWD_FIGURES] = {0xFFE04040u, 0xFF40A0E0u, 0xFF50C050u, 0xFFE0C040u};

}  // namespace

const char* const SAMPLE_SPRITE_CROWD_PATH = "data/models/crowd/spritecrowd.big";
const char* const SAMPLE_CROWD_FIGURE_FILES[SAMPLE_CROWD_FIGURES] = {"scrdfem1", "scrdmal1", "scrdmal2", "scrdmal3"};

tBytes SampleCrowdChannelInfo() {
    // The pelvis rotates and moves; the spine and the head rotate.
    return MakeAnimChannelInfo(SAMPLE_CROWD_SKELETON_KEY, 4 * (3 + 3 * 4), {{4, 1}, {1, 2}});
}

tModelFile SampleCrowdSkeleton() {
    tModelFile model;
    AddCrowdSkeleton(model);
    return model;
}

tModelFile SampleCrowdFigure(int32_t figure) {
    tModelFile model;
    AddCrowdSkeleton(model);
    const std::string name = SAMPLE_CROWD_FIGURE_FILES[figure >= 0 && figure < SAMPLE_CROWD_FIGURES ? figure : 0];
    model.mMaterials.push_back(CrowdMaterial(name));
    // The seated body, each box in its bone's space: legs and hips, the torso, the head.
    struct tPart {
        const char* mName;
        int32_t mNode;
        float mLo[3], mHi[3];
    };
    const tPart parts[3] = {
        {"crowd_hips", 0, {-2.5f, -4.0f, -2.0f}, {2.5f, 1.0f, 2.0f}},
        {"crowd_torso", 1, {-2.2f, 0.0f, -1.5f}, {2.2f, 5.0f, 1.5f}},
        {"crowd_head", 2, {-1.2f, 0.0f, -1.2f}, {1.2f, 2.4f, 1.2f}},
    };
    for (const tPart& part : parts)
        model.mMeshes.push_back(SkinnedBoxMesh(model, part.mName, part.mLo, part.mHi, 0, part.mNode));
    BindStripsToShader(model, LIT_SKINNED_STRIP_SHADER);
    return model;
}

tModelFile SampleCrowdSeat() {
    tModelFile model;
    model.mMaterials.push_back(CrowdMaterial("crowd_seat"));
    tModelNodeFile root;
    root.mName = "seat_root";
    model.mNodes.push_back(root);
    // At the crowd's seat scale of 10: a seat 6 wide under the figure and a back behind it.
    const float seatLo[3] = {-0.3f, -0.05f, -0.3f}, seatHi[3] = {0.3f, 0.05f, 0.3f};
    const float backLo[3] = {-0.3f, 0.05f, -0.3f}, backHi[3] = {0.3f, 0.7f, -0.25f};
    tModelFile boxes = model;
    model.mMeshes.push_back(SkinnedBoxMesh(boxes, "seat", seatLo, seatHi, 0, 0));
    model.mMeshes.push_back(SkinnedBoxMesh(boxes, "seat_back", backLo, backHi, 0, 0));
    BindStripsToShader(model, LIT_SKINNED_STRIP_SHADER);
    return model;
}

tAnimationFile SampleCrowdAnimation(int32_t index) {
    const tCrowdAnimation& animation = CROWD_ANIMATIONS[index >= 0 && index < SAMPLE_CROWD_ANIMATIONS ? index : 0];
    gMotion = animation.mMotion;
    tAnimationFile file;
    file.mSkeletonKey = SAMPLE_CROWD_SKELETON_KEY;
    file.mFrameRate = CROWD_FRAME_RATE;
    file.mNumFrames = static_cast<uint16_t>(animation.mFrames);
    file.mTracks.push_back(
        SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, animation.mFrames, CROWD_FRAME_RATE, 1, CrowdTranslation));
    for (uint8_t joint = 0; joint < 3; ++joint)
        file.mTracks.push_back(
            SampleAnimTrack(joint, ANIM_TRACK_ROTATION, animation.mFrames, CROWD_FRAME_RATE, 1, CrowdRotation));
    return file;
}

const char* SampleCrowdAnimationFile(int32_t index) {
    return index >= 0 && index < SAMPLE_CROWD_ANIMATIONS ? CROWD_ANIMATIONS[index].mFile : "";
}

bool MakeSampleSpriteCrowd(tBytes* image) {
    std::vector<bigpack::tEntry> entries;
    auto addModel = [&](const std::string& name, const tModelFile& model) {
        tBytes bytes;
        if (!MakeModelImage(model, &bytes)) return false;
        entries.push_back({name, bytes});
        return true;
    };
    auto addSet = [&](const std::string& name, const std::vector<tNamedImage>& textures) {
        tBytes bytes;
        if (!MakeTextureSetImage(textures, &bytes)) return false;
        entries.push_back({name, bytes});
        return true;
    };
    for (int32_t figure = 0; figure < SAMPLE_CROWD_FIGURES; ++figure) {
        const std::string name = SAMPLE_CROWD_FIGURE_FILES[figure];
        if (!addModel(name + ".big", SampleCrowdFigure(figure)) ||
            !addSet(name + ".tex", {CrowdTexture(name, FIGURE_COLOURS[figure])}))
            return false;
    }
    if (!addModel("crwdskel.big", SampleCrowdSkeleton())) return false;
    for (int32_t index = 0; index < SAMPLE_CROWD_ANIMATIONS; ++index) {
        tBytes animation;
        if (!MakeAnimation(SampleCrowdAnimation(index), &animation)) return false;
        tModelFile model = SampleCrowdSkeleton();
        model.mEntries.push_back({"_ANIM_", animation, false});
        if (!addModel(SampleCrowdAnimationFile(index), model)) return false;
    }
    if (!addModel("seat.big", SampleCrowdSeat()) || !addSet("seat.tex", {CrowdTexture("crowd_seat", 0xFF606070u)}))
        return false;
    return bigpack::MakeArchiveImage(entries, image);
}

tSampleLevelModel SampleArenaStand() {
    tSampleLevelModel stand;
    stand.mName = "arena_stand";
    // Two tiers: the lower face shows the spectators' sheet, the upper row the empty seats'.
    stand.mModel =
        SampleLitBoxes(stand.mName, {SAMPLE_CROWD_FIGURE_SHEET, SAMPLE_CROWD_SEAT_SHEET},
                       {{{-8.0f, 0.0f, 0.0f, 8.0f, 4.0f, 0.5f}, 0}, {{-8.0f, 4.0f, 1.5f, 8.0f, 5.0f, 2.0f}, 1}});
    // The sheets are not in the stand's set: its slots wait for the crowd to bind them, and a later
    // arrival of the set leaves them bound.
    stand.mTextures = {CrowdTexture("arena_stand_frame", 0xFF808080u)};
    return stand;
}

}  // namespace renderdata
