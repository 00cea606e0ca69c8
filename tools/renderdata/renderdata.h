// renderdata: writes the render formats our game reads, from native descriptions: here .qzt texture
// images (two-dimensional and cube maps with mip chains, every format family) and texture sets. Tests
// and fuzz seeds build their fixtures with it, and the command line writes the render sample data.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/qztimage.h"
#include "platform/graphics/graphics.h"

namespace renderdata {

using tBytes = std::vector<uint8_t>;

// Texture format codes of the .qzt header that the writer has names for.
enum : uint8_t {
    QZT_A8R8G8B8 = 0,
    QZT_R8G8B8 = 1,
    QZT_A4R4G4B4 = 2,
    QZT_R5G6B5 = 3,
    QZT_A1R5G5B5 = 4,
    QZT_P8 = 5,
    QZT_L8 = 7,
    QZT_DXT1 = 8,
    QZT_DXT3 = 9,
    QZT_DXT5 = 10,
    QZT_A16B16G16R16 = 16,
    QZT_R16F = 17,
    QZT_G16R16F = 18,
    QZT_A16B16G16R16F = 19,
    QZT_R32F = 20,
    QZT_A32B32G32R32F = 22,
    QZT_Z16 = 23,
    QZT_Z24 = 24,
    QZT_Z24S8 = 25,
    QZT_LUVW = 31,
    QZT_LUVW2 = 32,
    QZT_A8 = 33,
};

// A .qzt image as stored. Surfaces are level by level, largest first; a cube map has its six faces of
// a level together, in face order 0 to 5. The fields after mSurfaces are there so tests can write
// images the reader must refuse; left alone they give a well-formed file.
struct tQztFile {
    uint8_t mFormat = QZT_A8R8G8B8;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;
    bool mCube = false;
    uint32_t mKey = 0;
    float mRangeConstants[QZT_RANGE_CONSTANTS] = {};  // written for format 31 only
    std::vector<tBytes> mSurfaces;

    int32_t mBitsPerTexel = -1;  // -1: the format's own (0 for the formats without one)
    int32_t mSurfaceCount = -1;  // -1: the number of surfaces
    uint8_t mSignature[3] = {0, 1, 1};
    uint8_t mExtraFlags = 0;       // header flag bits besides the cube bit (the reader ignores them)
    bool mNoSurfaceTable = false;  // the table offset says none
};

// The .qzt file of the image: header, surface table, then each surface's texels 16-byte aligned.
tBytes QztBytes(const tQztFile& image);
bool WriteQztFile(const std::string& path, const tQztFile& image);

// Levels of a full mip chain down to 1 x 1.
int32_t FullMipCount(int32_t width, int32_t height);

// Colour images are given as 32-bit 0xAARRGGBB texels, row by row.
using tPixels = std::vector<uint32_t>;
// The texels of one level in the format's stored layout, each texel the format's bits per pixel.
// Formats without a colour conversion (P8, depth) store the low bits of each texel; formats without a
// texel size give no bytes.
tBytes EncodeLevel(uint8_t format, int32_t width, int32_t height, const tPixels& argb);
// The next mip level: each texel the rounded average of the up to 2 x 2 texels it covers.
tPixels HalveImage(int32_t width, int32_t height, const tPixels& argb, int32_t* newWidth, int32_t* newHeight);

// A two-dimensional texture from level 0's texels, with `levels` mip levels (0: the full chain).
tQztFile MakeTexture(uint8_t format, int32_t width, int32_t height, const tPixels& argb, int32_t levels = 1);
// A cube map from six faces of edge x edge texels (face order 0 to 5), with `levels` levels (0: full).
tQztFile MakeCubeTexture(uint8_t format, int32_t edge, const tPixels faces[6], int32_t levels = 1);
// Every texel the same colour.
tPixels SolidPixels(int32_t width, int32_t height, uint32_t argb);

// A texture set: an archive of .qzt images, entries in the given order. An entry without bytes is
// kept as an entry of size 0 (the set's texture there is none).
struct tNamedImage {
    std::string mName;  // the entry name: the texture's name (an extension is allowed)
    tBytes mBytes;
};
bool MakeTextureSetImage(const std::vector<tNamedImage>& entries, tBytes* image);
bool WriteTextureSet(const std::string& path, const std::vector<tNamedImage>& entries);

// ---- Model archives ----
// A model archive as stored: the outer archive (scene header and description, materials, node entries,
// vertex and index data) with its nested "persistent.big" (meshes, strips, command words, buffer headers,
// hierarchy, locators, mirrors). Left alone, the fields give a well-formed file; tests override entries
// through mEntries to write what the loader must refuse.
struct tModelTextureSlotFile {
    std::string mName;
    uint32_t mTextureState[10] = {};  // words 5 to 9: UV animation mode, U and V rates, U and V steps
};
struct tModelMaterialFile {
    int32_t mNumber = 0;  // 0: its place in the list plus one
    float mEnvironment[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t mBoundSetKey = 0;
    std::vector<tModelTextureSlotFile> mSlots;
};
struct tModelNodeFile {
    std::string mName;
    int32_t mParent = -1;
    uint32_t mValue = 0;
    bool mFlag = false;
    float mScale[3] = {1.0f, 1.0f, 1.0f};
    float mTranslation[3] = {0.0f, 0.0f, 0.0f};
    float mRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
struct tModelBufferFile {
    int32_t mElementSize = 0;
    tBytes mData;  // element count = size / element size
};
struct tModelStripFile {
    int32_t mMaterial = 0;  // table slot, -1 none
    uint32_t mFlags = 0;
    uint32_t mBlockFlags = 0;
    int32_t mFirstNode = 0;
    int32_t mNodeCount = 1;
    std::vector<uint32_t> mCommands;  // mesh-local numbers; empty: no list (offset 0x80000000)
    int32_t mBlockIndex = -1;         // -1: the list's first closing CMD_RET
};
struct tModelMeshFile {
    std::string mName;
    bool mCollision = false;  // scene type 11 instead of 0
    uint32_t mFlags = 0;
    int32_t mNode = 0;
    float mBoxMin[3] = {0.0f, 0.0f, 0.0f};
    float mBoxMax[3] = {0.0f, 0.0f, 0.0f};
    std::vector<tModelBufferFile> mVertexBuffers;
    std::vector<tModelBufferFile> mIndexBuffers;
    std::vector<std::vector<graphics::tVertexElement>> mDeclarations;  // without the end marker
    std::vector<tModelStripFile> mStrips;
    tBytes mInstanceSectionData;  // instanced meshes (flag bit 0)
};
struct tModelLocatorFile {
    uint32_t mNameHash = 0;
    std::string mName;  // empty: no name (offset 0x80000000)
    int32_t mType = 0;
    float mRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mTranslation[3] = {0.0f, 0.0f, 0.0f};
    int32_t mNode = -1;
    uint32_t mGameWords[2] = {};
};
struct tModelMirrorFile {
    float mPosition[3] = {};
    float mNormal[3] = {0.0f, 1.0f, 0.0f};
    float mWidth = 1.0f;
    float mHeight = 1.0f;
    uint32_t mIdentifier = 0;
};
struct tModelEntryFile {
    std::string mName;
    tBytes mBytes;
    bool mPersistent = false;  // in "persistent.big" rather than the outer archive
};
// A node animation (scene type 16, in "persistent.big"): keys of scale x, y, z, rotation x, y, z, w and
// translation x, y, z.
struct tModelNodeAnimationFile {
    std::string mName;
    int32_t mNode = 0;
    float mDuration = 1.0f;
    uint32_t mKey = 0;
    uint32_t mSecondKey = 0;
    std::vector<std::vector<float>> mKeys;  // ten floats each
};
// A texture swap (scene type 17): the slot of the events' meshes switches textures.
struct tModelTextureSwapFile {
    std::string mName;
    std::string mBefore;
    std::string mAfter;
    uint32_t mValue = 0;
    int32_t mSlot = 0;
    std::vector<std::pair<int32_t, int32_t>> mEvents;  // (mesh index, key)
    int32_t mPairCount = -1;                           // -1: the number of events
};
// A vertex animation (scene type 18) and its frames ("_VERTEXANIM_%d_", "ANIM_%d_FRAME_%d_"), each frame
// the vertices of one stream of the element flags.
struct tModelVertexAnimationFile {
    std::string mName;
    int32_t mMesh = 0;
    int32_t mAnimation = 0;
    uint32_t mValue = 0;
    uint32_t mKey = 0;
    uint32_t mAnimated = 1;  // word 4: 1 has vertex animation
    uint32_t mElementFlags = 3;
    int32_t mBufferCount = 1;
    int32_t mStreamCount = 1;
    std::vector<tBytes> mFrames;
};
struct tModelFile {
    std::vector<tModelMaterialFile> mMaterials;
    std::vector<tModelNodeFile> mNodes;  // in scene order; the hierarchy lists them parents first
    std::vector<tModelMeshFile> mMeshes;
    std::vector<tModelLocatorFile> mLocators;
    std::vector<tModelMirrorFile> mMirrors;
    std::vector<tModelBufferFile> mCombinedVertexBuffers;
    std::vector<tModelBufferFile> mCombinedIndexBuffers;
    uint32_t mAttribute = 0;
    bool mNodeStorage = true;  // "mBoneIDHierarchyMapIndex" and "mRenderTransforms" in persistent.big
    // Further scene description records (name and type) after the meshes and nodes, such as particle
    // effect definitions (type 13) whose entries come through mEntries.
    std::vector<std::pair<std::string, uint32_t>> mSceneRecords;
    std::vector<tModelNodeAnimationFile> mNodeAnimations;
    std::vector<tModelTextureSwapFile> mTextureSwaps;
    std::vector<tModelVertexAnimationFile> mVertexAnimations;
    // Entries added as given; one of a name the writer makes replaces it (empty bytes: left out).
    std::vector<tModelEntryFile> mEntries;
};
// The mesh-local command list of one strip: declaration, vertex buffer on stream 0, index buffer, one
// indexed triangle list draw, CMD_RET.
std::vector<uint32_t> StripCommands(int32_t declaration, int32_t vertexBuffer, int32_t indexBuffer,
                                    uint32_t vertexCount, uint32_t indexCount);
// Position, normal and one texture coordinate (32 bytes), and the skinned form with blend weights
// and indices (44 bytes).
std::vector<graphics::tVertexElement> StaticVertexDeclaration();
std::vector<graphics::tVertexElement> SkinnedVertexDeclaration();
bool MakeModelImage(const tModelFile& model, tBytes* image);
// An axis-aligned box whose every vertex rides on the one node (a skinned strip of that node): given in
// the node's own space, written where the model's bind pose puts it.
tModelMeshFile SkinnedBoxMesh(const tModelFile& model, const char* name, const float boneLo[3], const float boneHi[3],
                              int32_t material, int32_t node);
bool WriteModelFile(const std::string& path, const tModelFile& model);

// The sample models: a static prop (a box), a skinned character (three bones), a two-mesh translucent
// model, a zone model (a floor with locators) and a sky model (a dome).
// The sample pushable cart: a basket and a handle, the meshes "COL_MAINShape" and "COL_PUSHShape"
// that give a pushable its two bodies; written under SAMPLE_CART_PATH.
tModelFile SampleCart();
extern const char* const SAMPLE_CART_PATH;
// The sample weapons' model: a hand-sized box with a grip (locator type 9) and a launch point (type
// 15); written under SAMPLE_WEAPON_PATH.
tModelFile SampleWeapon();
extern const char* const SAMPLE_WEAPON_PATH;
// The sample van: a box whose bounding box record is its chassis, four wheel locators and the wheel
// bones of the "MenuVan" placement; written under SAMPLE_VAN_PATH.
tModelFile SampleVan();
extern const char* const SAMPLE_VAN_PATH;
// The sample zombie launcher: a post of 2 m with its launch locator ("launch", type 0) on top, pointing
// up; written under SAMPLE_LAUNCHER_PATH.
tModelFile SampleLauncher();
extern const char* const SAMPLE_LAUNCHER_PATH;
// The casino machines' model: a lit cabinet of 1.2 x 2 x 0.8 m ("slot_machineShape") with its collision
// box, and a 2:1 screen slab through its front and back faces in two looks the machines switch between:
// "slot_screen_staticShape", lit and dark, and "slot_screen_dynamicShape", drawn unlit with sampler 0
// taking the texture pushed under SAMPLE_MACHINE_SCREEN_SAMPLER (its picture upright); written under
// SAMPLE_MACHINE_PATH with its texture set beside it.
tModelFile SampleMachine();
extern const char* const SAMPLE_MACHINE_PATH;
extern const char* const SAMPLE_MACHINE_SCREEN_SAMPLER;
// A zombie of six part-named boxes over a skeleton with the bone chains of its six body segments, the
// model cut bodies are drawn with; written under SAMPLE_CUT_ZOMBIE_PATH.
tModelFile SampleCutZombie();
extern const char* const SAMPLE_CUT_ZOMBIE_PATH;
// The sample zombie sets: "data/models/zombies.big" holds a set archive "<set>.big" for each, with the
// set's three detail-level models "<set>_2.big", "<set>_3.big", "<set>_4.big" (a figure of part-named
// boxes on the zombie rig, fewer parts at each coarser level, an "eyeShape" among them) and
// its texture sets "<set>_2.tex" (levels 1 and 2) and "<set>_4.tex" (level 3).
extern const char* const SAMPLE_ZOMBIE_ARCHIVE_PATH;
// The colours of a sample set's texture alternatives "<texture>_b", "_c" and "_d" (A8R8G8B8): variations
// 1 to 3 of the sample variations file.
extern const uint32_t SAMPLE_ZOMBIE_VARIATION_COLOURS[3];
// The zombie rig: the 30 bones of the zombie skeleton (kind 1 of the bone slot table) at their
// indices, named as the actor skeletons name theirs ("skeleton_root" at index 0), standing 1.9 m tall
// with the arms hanging; the first three bones stand at the pelvis, where the sample zombie animations
// move and turn them, and the head is turned half round so that its negative z axis faces forward.
tModelFile SampleZombieRig();
// The zombie skeleton row's parts: "data/skeleton/zombie" + part + ".big", each the zombie rig.
extern const char* const SAMPLE_ZOMBIE_SKELETON_PARTS[4];
extern const char* const SAMPLE_ZOMBIE_SETS[5];
tModelFile SampleZombieSetModel(const std::string& set, int32_t level);
bool MakeSampleZombieSetImage(const std::string& set, tBytes* image);
bool MakeSampleZombieArchive(tBytes* image);
tModelFile SampleStaticProp();
tModelFile SampleCharacter();
tModelFile SampleTranslucentModel();
tModelFile SampleZoneModel();
tModelFile SampleSkyModel();
// A sign: a board whose panel plays a three-frame vertex animation, an arm node with a two-key node
// animation and a texture swap of the board ("sign_off" to "sign_on", key 1).
tModelFile SampleAnimatedSign();
extern const char* const SAMPLE_ANIMATED_SIGN_PATH;

// ---- The sample character ----
// The skeleton models of the sample character: for each of the skeleton kinds 0, 2, 6, 7, 8 and 9 the
// five rigs of its skeleton row ("data/skeleton/" + row + "fullbody.big", "root.big", "upperbdy.big",
// "hand.big", "face.big": the actor skeleton, the main rig, the upper-body rig, the hand rig and the
// face rig). The actor skeleton has every bone of the bone slot table at the kind's index, named after
// its slot in lower case without "BONE_" ("left_hand_prop"), and fills its other indices with the root
// ("skeleton_root", index 0), five fingers a hand, face bones and extras; 98 bones, 112 for kind 8. The
// other rigs name their nodes as the actor skeleton does, so remaps pair them by name. Every rig carries
// the sample character's channel description, so the sample animations play on it.
constexpr int32_t NUM_SAMPLE_CHARACTER_KINDS = 6;
constexpr int32_t NUM_SAMPLE_CHARACTER_PARTS = 5;
enum : int32_t {
    SAMPLE_PART_FULL_BODY,
    SAMPLE_PART_ROOT,
    SAMPLE_PART_UPPER_BODY,
    SAMPLE_PART_HAND,
    SAMPLE_PART_FACE,
};
extern const int32_t SAMPLE_CHARACTER_KINDS[NUM_SAMPLE_CHARACTER_KINDS];
extern const char* const SAMPLE_CHARACTER_PART_FILES[NUM_SAMPLE_CHARACTER_PARTS];
int32_t SampleCharacterBoneCount(int32_t kind);
// "player", "female", "large", "child", "longcloak", "tiger"; null for another kind.
const char* SampleCharacterRowName(int32_t kind);
// False for a kind without a sample character.
bool SampleCharacterRigs(int32_t kind, tModelFile rigs[NUM_SAMPLE_CHARACTER_PARTS]);
// "data/skeleton/playerfullbody.big" and so on; empty for a kind or part without one.
std::string SampleCharacterPath(int32_t kind, int32_t part);
// The kind's cinematic row, one file holding the full-body rig: "data/skeleton/cineplayer.big" and so
// on; empty for a kind without one.
std::string SampleCinematicPath(int32_t kind);
bool WriteSampleCharacter(const std::string& root);
// The sample survivor's model (the player rig's full body) and texture set, written as
// SAMPLE_SURVIVOR_NAME + ".big" and ".tex" into the folder: the files a character slot loads by name.
constexpr const char* SAMPLE_SURVIVOR_NAME = "sample_survivor";
tModelFile SampleSurvivor();
bool WriteSampleSurvivor(const std::string& folder);
// An animation bank for the sample character: the named animations (the sample walk each) in every
// channel, so that whichever controller plays them binds them.
bool MakeSampleActorBank(const std::vector<std::string>& animations, tBytes* image);

// ---- The main-menu level's models ----
// The id of a sample shader that has no legacy binding, as the shader builder gives it: the name alone.
uint32_t SampleShaderId(const char* name);
// The strip kinds' lit programs of the sample shaders.
constexpr const char* LIT_STATIC_STRIP_SHADER = "LitStaticStrip";
constexpr const char* LIT_SKINNED_STRIP_SHADER = "LitSkinnedStrip";
// The texture names the lit programs' shadow samplers (1 and 2) are bound by: the cascaded shadow map and
// the attenuated one.
constexpr const char* SHADOW_MAP_TEXTURE_NAMES[2] = {"gCascadedShadowMapTexture", "gAttenuatedShadowMapTexture"};
// The lit programs' reflection samplers, after the shadow maps: the mirror's picture (the neutral white
// texture off a mirror) and the environment cube.
constexpr const char* REFLECTION_TEXTURE_NAMES[2] = {"gReflectionTexture", "gCubeEnvMapSampler"};
constexpr uint32_t REFLECTION_SAMPLER = 3;
// Binds every strip of the model to that program, its first texture slot on sampler 0; a lit program's
// strips also bind its shadow samplers to the frame's shadow maps by name.
void BindStripsToShader(tModelFile& model, const char* shader);
// The decal layers' samplers of a layered skinned program: the layer texture over the surface, the
// projection's decal texture in texture space; after the diffuse one, or a lit program's reflections.
constexpr const char* DECAL_LAYER_SAMPLER_NAMES[2] = {"gSkinnedDecalLayerTexture", "gSkinnedDecalTexture"};
uint32_t DecalLayerSampler(const char* shader);
// As BindStripsToShader, but each strip asks for its pass by the draw's context (so a layer draw takes
// the program's texture-space or surface pass) and binds the layer samplers by name.
void BindStripsToLayeredShader(tModelFile& model, const char* shader);
// Gives every drawn strip of the model the opaque draw state (no blending, depth written and tested) at
// the head of its list. A list without a draw state of its own draws with whatever state the node
// before it left: after the sun's additive glow, a body would be added over what lies behind it.
void DrawStripsSolid(tModelFile& model);
// A model of the main-menu level and its texture set, under "<name>.big" and "<name>.tex".
struct tSampleLevelModel {
    std::string mName;
    tModelFile mModel;
    std::vector<tNamedImage> mTextures;
};
// The level's models, lit by the static strip program, each with the texture set its materials name:
// "level_floor" (a 20 x 20 floor around its origin, its top at 0), "level_wall" (20 long, 4 high and
// 0.2 thick along x), "level_crate" (a unit box on its origin), "level_shelf" (two uprights and three
// boards, 2 wide and 2 high) and "level_glasscase" (a base and a translucent glass box).
std::vector<tSampleLevelModel> SampleLevelModels();
// "level_mirror": a 3 x 2 wall panel on its origin whose front (towards -z) is a mirror of this
// identifier, drawn with the mirror's reflection.
constexpr uint32_t SAMPLE_LEVEL_MIRROR_IDENTIFIER = 1;
tModelFile SampleLevelMirror();
// A unit crate and a shelf whose one material names the texture, for the zones' streamed instances.
tModelFile SampleLevelCrate(const std::string& texture);
tModelFile SampleLevelShelf(const std::string& texture);
// A 32 x 32 wood-coloured texture of that name, with its mip chain.
tNamedImage SampleWoodTexture(const std::string& name);

// A lit static model of boxes (x0, y0, z0, x1, y1, z1), each over the material of its index, one material
// per texture name, rooted at its origin.
tModelFile SampleLitBoxes(const std::string& name, const std::vector<std::string>& textures,
                          const std::vector<std::pair<std::array<float, 6>, int32_t>>& boxes);

// ---- Blend shapes ----
// A blend shape archive: "_BLENDTABLE_" (the shape count, then the table words) and per shape
// "_BLENDSHAPE_%d_" (its first word, the part count, per part the element count and its triples).
struct tBlendShapeFile {
    struct tShape {
        uint32_t mFirstWord = 0;
        std::vector<std::vector<float>> mParts;  // three floats an element
    };
    std::vector<tShape> mShapes;
    std::vector<uint32_t> mTable;
};
bool MakeBlendShapeImage(const tBlendShapeFile& shapes, tBytes* image);
tBlendShapeFile SampleBlendShapes();
extern const char* const SAMPLE_BLEND_SHAPES_PATH;
// Their files under the data root, in that order.
extern const char* const SAMPLE_MODEL_PATHS[5];
// The sky model's texture set and the sun sprite's soft disc.
extern const char* const SAMPLE_SKY_TEXTURE_SET_PATH;
extern const char* const SAMPLE_SUN_TEXTURE_PATH;

// The one pixel of "data/system/neutralexposure.qzt": mid-grey, opaque.
constexpr uint32_t NEUTRAL_EXPOSURE_PIXEL = 0xFF808080u;

// Colour cubes: 1024 x 32 A8R8G8B8, 32 slices of 32 x 32 side by side, blue choosing the slice, red across
// a slice and green down it; each texel holds the grading of the colour it stands for.
enum class eColourGrading { Identity, Warm, Cold, Desaturated };
tQztFile MakeColourCube(eColourGrading grading);
// The sample cubes: "data/misc/textures/cc_01.qzt" warm, "cc_02.qzt" cold, "cc_03.qzt" desaturated, and
// "commoncolourcubes.tex", whose first texture is the identity cube.
extern const char* const SAMPLE_COLOUR_CUBE_PATHS[3];
extern const char* const SAMPLE_COMMON_COLOUR_CUBES_PATH;

// The decal textures of the sample effects texture set (the decals' shared texture set): one per world
// and screen texture name of the decal types.
std::vector<tNamedImage> SampleDecalTextures();

// The render sample data under <root>/data/ (see the definition for the files).
bool WriteSampleData(const std::string& root);
// The sample "COMMON_TEXTURE.tex" texture set of a zone, as an archive image.
bool MakeCommonTextureSet(tBytes* image);

// The command line; 0 on success, 1 on a failure, 2 on a usage error.
int Run(int argc, char** argv);

}  // namespace renderdata

// ---- .qzf fonts ----
namespace renderdata {

// A font archive as stored: the "_TEXTURE_" image, the glyph records (28 bytes each, sorted by the
// low byte of the code) and the kerning pairs (12 bytes each, sorted by first then second code).
struct tFontGlyphRecord {
    uint32_t mCode = 0;
    float mLeft = 0.0f, mTop = 0.0f, mRight = 0.0f, mBottom = 0.0f;
    int32_t mAdvance = 0;
    int16_t mXOffset = 0, mYOffset = 0;
};
struct tFontKerningRecord {
    uint32_t mFirst = 0, mSecond = 0;
    int32_t mAdjustment = 0;
};
struct tFontFile {
    tBytes mTexture;  // a .qzt image
    std::vector<tFontGlyphRecord> mGlyphs;
    std::vector<tFontKerningRecord> mKerning;
};

// The archive's entries in the order "_TEXTURE_", "_FONTHEADER_", "_FONTDATA_", "_KERNINGHEADER_",
// "_KERNINGDATA_" (the last only with kerning pairs). Each header is the count and a zero word.
std::vector<tNamedImage> FontEntries(const tFontFile& font);
bool MakeFontImage(const tFontFile& font, tBytes* image);
bool WriteFontFile(const std::string& path, const tFontFile& font);

// The sample font drawn for this game: codes 32 to 126 in 5 x 7 texel shapes, each in a box of 6 x 8
// texels of a 128 x 128 A8R8G8B8 texture (white, the shape in alpha), advance 6; one kerning pair
// ("A", "V") of -1.
constexpr int32_t SAMPLE_FONT_TEXTURE_SIZE = 128;
constexpr int32_t SAMPLE_FONT_CELL_WIDTH = 8;
constexpr int32_t SAMPLE_FONT_CELL_HEIGHT = 10;
constexpr int32_t SAMPLE_FONT_BOX_WIDTH = 6;
constexpr int32_t SAMPLE_FONT_BOX_HEIGHT = 8;
constexpr int32_t SAMPLE_FONT_ADVANCE = 6;
tFontFile MakeSampleFont();
// A face of the front end's sample fonts: the sample shapes, the Latin-1 letters from 0xC0 (their base
// letter under a mark) and the extra codes above 0xFF (each a framed pattern of its bits), every shape
// texel drawn as pixelScale x pixelScale texels, in the smallest square texture from 64 that holds them.
tFontFile MakeSampleFaceFont(int32_t pixelScale, const std::vector<uint32_t>& extraCodes);
// The texel rows of a code's shape (bit 4 the leftmost of 5 columns); null outside 32 to 126.
const uint8_t* GetSampleGlyphRows(uint32_t code);

}  // namespace renderdata

// ---- Compressed animations ----
namespace renderdata {

// One key of a track: its frame and its value as the decoder holds it: a translation x, y, z; a rotation
// quaternion x, y, z, w; a camera key's quaternion, translation and extra value; an axis-angle key's unit
// axis and angle (-pi .. pi after the first key).
struct tAnimKeyFile {
    uint16_t mFrame = 0;
    float mValue[8] = {};
};
// A track of one joint. Keys by rising frame, the first at frame 0 and the last at the last frame; a
// constant track (types 18 and 49) takes its first key's value only.
struct tAnimTrackFile {
    uint8_t mJoint = 0;
    uint8_t mType = ANIM_TRACK_ROTATION;
    std::vector<tAnimKeyFile> mKeys;
};
struct tAnimationFile {
    uint32_t mSkeletonKey = 0;
    float mFrameRate = 30.0f;
    float mDuration = -1.0f;  // below 0: (F - 1) / rate
    uint16_t mNumFrames = 1;
    std::vector<tAnimTrackFile> mTracks;  // put into type order by the writer (stably)
    bool mStoreDataOffset = false;        // else 0: the data follows the masks
    // Later rotation keys are deltas where the change fits one, later packed translations 21-bit where
    // they are in range; these force the long forms.
    bool mAbsoluteRotationsOnly = false;
    bool mRawTranslationsOnly = false;
};
// The animation's bytes; false when a track's keys do not start at frame 0, rise, and end at the last
// frame, or the counts do not fit the format.
bool MakeAnimation(const tAnimationFile& animation, tBytes* bytes);
// The same, also giving every track's keys as the decoder will hold them (quantised), in written order.
bool MakeAnimation(const tAnimationFile& animation, tBytes* bytes, std::vector<tAnimTrackFile>* decoded);

// A skeleton's channel description: its key, its value set size and its runs (class, joint count).
struct tAnimChannelRun {
    uint8_t mClass = 0;
    uint8_t mJoints = 0;
};
tBytes MakeAnimChannelInfo(uint32_t skeletonKey, uint32_t valueSize, const std::vector<tAnimChannelRun>& runs);

// A track sampled from a motion (the value at a time, in the track's value layout) at every `step` frames
// and at the last frame.
using tAnimMotion = void (*)(float time, int32_t joint, float* value);
tAnimTrackFile SampleAnimTrack(uint8_t joint, uint8_t type, int32_t numFrames, float frameRate, int32_t step,
                               tAnimMotion motion);
// A swaying chain of joints: a rotation track per joint (about an axis that turns with the joint), a
// packed translation for joint 0; keys every frame. Skeleton key as given.
tAnimationFile MakeChainAnimation(uint32_t skeletonKey, int32_t joints, int32_t frames, float frameRate);
// Its skeleton: joint 0 rotates and moves, the others rotate.
tBytes MakeChainChannelInfo(uint32_t skeletonKey, int32_t joints);

// The sample character's skeleton (pelvis, spine, head) and its walk, a cycle of one second at 30 frames.
constexpr uint32_t SAMPLE_CHARACTER_SKELETON_KEY = 0x5A4F4D31u;
tBytes SampleCharacterChannelInfo();
tAnimationFile SampleCharacterWalk();
// The sample character's travelling cycles: a walk at 1.4 m/s, a run at 3.5 m/s (the survivors') and
// the hero's run at 7.5 m/s, whose pelvis carries the travel as the zombies' moves do, so that the
// player covers ground by root motion.
tAnimationFile SampleCharacterWalkForward();
tAnimationFile SampleCharacterRunForward();
tAnimationFile SampleCharacterHeroRun();
// The run's settle to a stop: its root travels SETTLE_TRAVEL forwards, slowing to nothing at its end.
constexpr float SETTLE_TRAVEL = 0.6f;
tAnimationFile SampleCharacterRunSettle();
// A sample move as an actor rig's bank channel plays it. The actor rigs stand the pelvis a metre up at
// rest, under a root bone on the ground, so the root channel (1) keeps only the move's travel on the
// ground (its height 0, no turn) and the other channels only its sways: each rig's first node stays where
// it rests instead of taking the pelvis's height a second time.
tAnimationFile SampleActorChannelMove(const tAnimationFile& move, int32_t channel);
// The encoded sample move for each bank channel of an actor bank.
bool MakeSampleActorChannelMoves(const tAnimationFile& move, tBytes channels[NUM_ANIM_BANK_CHANNELS]);
// An animation bank as stored: an archive of channel archives ("fullbody.big", "root.big",
// "upperbody.big", "facial.big", "hand.big" for channels 0 to 4), each holding encoded animations under
// their names. A channel without animations is left out of the bank. mCompression is the channel archives'
// and the bank's entry compression (0: stored).
struct tAnimBankAnimationFile {
    std::string mName;
    tBytes mBytes;  // an encoded animation (MakeAnimation), or any bytes for a bank the reader must refuse
};
struct tAnimBankFile {
    std::vector<tAnimBankAnimationFile> mChannels[NUM_ANIM_BANK_CHANNELS];
    uint32_t mCompression = 0;
};
bool MakeAnimBankImage(const tAnimBankFile& bank, tBytes* image);
bool WriteAnimBankFile(const std::string& path, const tAnimBankFile& bank);

// The zombie states' moves on the sample character: the idle shuffles in place, the wander walks at
// 0.6 m/s and the chase runs at 1.5 m/s, each a cycle of one second whose pelvis carries the travel.
tAnimationFile SampleZombieIdle();
tAnimationFile SampleZombieWander();
tAnimationFile SampleZombieChase();
// The knock-down to lying on the back and the get-up from it, 1.5 s each, and a lying squirm of 1 s.
tAnimationFile SampleZombieKnockDown();
tAnimationFile SampleZombieGetUp();
tAnimationFile SampleZombieSquirm();
// A 0.8 s swing with a step of 0.3 m into the blow, which the zombies' attacks play.
tAnimationFile SampleZombieAttack();
// The zombies' bank of the sample data: "fullbody.big" holding "walk" and the zombie states' moves
// "zombie_idle", "zombie_wander", "zombie_chase", "zombie_hit_knocked2ground", "zombie_getup",
// "zombie_squirm" and "zombie_attack".
extern const char* const SAMPLE_ZOMBIE_BANK_PATH;
tAnimBankFile SampleZombieBank();
bool MakeSampleZombieBank(tBytes* image);
// The default bank of the sample data: the animations of the sample state graph's references in every
// channel, each the sample character's walk.
extern const char* const SAMPLE_DEFAULT_BANK_PATH;
constexpr int32_t NUM_SAMPLE_GRAPH_ANIMATIONS = 26;
extern const char* const SAMPLE_GRAPH_ANIMATIONS[NUM_SAMPLE_GRAPH_ANIMATIONS];
tAnimBankFile SampleDefaultBank();
bool MakeSampleDefaultBank(tBytes* image);
// The sample pistol's weapon bank, streamed into a weapon bank row when a player takes the pistol:
// one animation, the sample character's walk.
extern const char* const SAMPLE_PISTOL_BANK_PATH;
bool MakeSamplePistolBank(tBytes* image);
// The poker table's bank, loaded while a table is played: a few seated animations.
extern const char* const SAMPLE_POKER_BANK_PATH;
constexpr int32_t NUM_SAMPLE_POKER_ANIMATIONS = 3;
extern const char* const SAMPLE_POKER_ANIMATIONS[NUM_SAMPLE_POKER_ANIMATIONS];
bool MakeSamplePokerBank(tBytes* image);
// The train chase's bank: "subway_traincar01~prop.anm", the prop skeleton's root carried round a
// circle of SAMPLE_TRAIN_LOOP_RADIUS about the origin once every SAMPLE_TRAIN_LOOP_SECONDS, its forward
// axis (local -x) along the way it goes.
extern const char* const SAMPLE_TRAIN_BANK_PATH;
extern const char* const SAMPLE_TRAIN_CLIP;
constexpr float SAMPLE_TRAIN_LOOP_RADIUS = 30.0f;
constexpr float SAMPLE_TRAIN_LOOP_SECONDS = 20.0f;
tAnimationFile SampleTrainLoopTrack();
bool MakeSampleTrainBank(tBytes* image);
// The gunship battle's bank, loaded with its battle data: one animation in place.
extern const char* const SAMPLE_VODEVIDA_BANK_PATH;
bool MakeSampleVodevidaBank(tBytes* image);

// The cinematic skeletons the camera and stage tracks play on: one camera track (rotation, translation
// and the field of view) on the camera's first node, a rotation and a translation on the stage's.
constexpr uint32_t SAMPLE_CAMERA_SKELETON_KEY = 0x43414D31u;
constexpr uint32_t SAMPLE_STAGE_SKELETON_KEY = 0x53544731u;
tBytes SampleCameraChannelInfo();
tBytes SampleStageChannelInfo();
// The prop rig's skeleton carries a rotation and a translation on its root, like the stage's.
constexpr uint32_t SAMPLE_PROP_SKELETON_KEY = 0x50525031u;
tBytes SamplePropChannelInfo();
// The sample cinematic's prop rig track, "sample_card~prop01.anm" of the default bank (it plays over
// gameplay): the rig's root carried from SAMPLE_PROP_TRACK_START to SAMPLE_PROP_TRACK_END over
// SAMPLE_PROP_TRACK_SECONDS.
constexpr float SAMPLE_PROP_TRACK_SECONDS = 4.0f;
constexpr float SAMPLE_PROP_TRACK_START[3] = {0.0f, 1.0f, 4.0f};
constexpr float SAMPLE_PROP_TRACK_END[3] = {2.0f, 1.0f, 4.0f};
tAnimationFile SamplePropRigTrack();
// The one-part skeleton of a row that is no character ("camera", "prop", "stage"): a root and the
// node it carries, with the camera's and the stage's channel descriptions. The prop's has
// SAMPLE_PROP_SKELETON_BONES bones, so a train's five cars each ride one: bones 2.. stand
// SAMPLE_TRAIN_CAR_SPACING apart along the root's +x (behind a car that faces -x), bone 2 one spacing out.
constexpr int32_t SAMPLE_PROP_SKELETON_BONES = 5;
constexpr float SAMPLE_TRAIN_CAR_SPACING = 8.0f;
tModelFile SampleOnePartSkeleton(const char* row);
// The title cinematic's animation archive: "001_z_approach~cameras.anm", a slow move over the main menu
// level with its field-of-view channel, and "001_z_approach~stage.anm", the stage standing still, both
// 20 seconds at 30 frames a second, with the default bank's animations, whose slot it takes.
extern const char* const SAMPLE_TITLE_CINEMATIC_BANK_PATH;
constexpr float SAMPLE_TITLE_CAMERA_FIELD_OF_VIEW = 45.0f / 0.65f;
tAnimationFile SampleTitleCameraTrack();
// The grapple cameras' camera animation in the default bank ("SampleGrapple~cameras.anm"): a sway of
// the camera skeleton's track, 2 seconds at 30 frames a second, looped by the grapple camera player.
extern const char* const SAMPLE_GRAPPLE_CAMERA_ANIMATION;
tAnimationFile SampleGrappleCameraTrack();
tAnimationFile SampleTitleStageTrack();
tAnimBankFile SampleTitleCinematicBank();

// ---- Particle files (.qzp) ----
// One emitter record: its 400-byte parameter block (starting from the block a new emitter gets), its
// texture name and the shape data of the shape type the block names. The setters write a field of the
// block at its offset (particlefile::PARAM_*).
struct tParticleEmitterFile {
    tParticleEmitterFile();
    void SetInt(uint32_t offset, int32_t value);
    void SetFloats(uint32_t offset, std::initializer_list<float> values);
    void SetShape(int32_t shape, std::initializer_list<float> data);  // box, line or ring fields in file order
    tBytes mParameters;
    std::string mTextureName;
    std::vector<float> mShapeData;
    int32_t mShapeDataFloats = -1;  // -1: as many as the shape type has (tests write others)
};
struct tParticleEffectFile {
    std::string mName;
    int32_t mRetriggerDelayMin = 0;
    int32_t mRetriggerDelayMax = 0;
    int32_t mBurstCut = 0;
    int32_t mPriority = 0;
    std::vector<tParticleEmitterFile> mEmitters;
    int32_t mEmitterCount = -1;  // -1: the number of emitters (tests declare others)
};
// The effect record: header, then each emitter's block, texture name and shape data.
tBytes ParticleEffectRecord(const tParticleEffectFile& effect);
// A particle file: a scene description with one type-13 record per effect, named after it, and the
// record's entry; then further scene records and entries as given (an entry with no bytes is left out).
struct tParticleFile {
    std::vector<tParticleEffectFile> mEffects;
    std::vector<std::pair<std::string, uint32_t>> mSceneRecords;
    std::vector<tNamedImage> mEntries;
};
bool MakeParticleFileImage(const tParticleFile& file, tBytes* image);
bool WriteParticleFile(const std::string& path, const tParticleFile& file);
// The sample effects: "missing_effect" (a point emitter), "sample_sparks_box" (a box emitter with blobs),
// "sample_smoke_ring" (an oriented ring with 3D rotation) and "sample_trail_line" (a line emitter with
// emitter motion that needs the motion history).
tParticleFile SampleParticleFile();
extern const char* const SAMPLE_PARTICLE_FILE_PATH;
// A blob's type is the decal type its drops leave: the sparks' the electricity stain (no texture), the
// blood's the medium blood stain.
constexpr int32_t SAMPLE_SPARK_BLOB_TYPE = 3;
constexpr int32_t SAMPLE_BLOOD_BLOB_TYPE = 1;
// The blood the hits on a zombie play by default: a bullet's impact and a kick's body effect. The
// effects archive carries them beside the sample effects.
inline constexpr const char* SAMPLE_BLOOD_EFFECT_NAMES[] = {"bullet_bld_bs_2", "victim_bld_bs_2"};
std::vector<tParticleEffectFile> SampleBloodEffects();

}  // namespace renderdata

// ---- The sprite crowd ----
namespace renderdata {

// "data/models/crowd/spritecrowd.big": the four figures "scrdfem1", "scrdmal1", "scrdmal2" and "scrdmal3"
// (".big" models of skinned boxes on the spectator skeleton, ".tex" sets of one colour each), the
// skeleton "crwdskel.big", the eleven animation models "crwdanm1.big" .. "crwdanmb.big" (the skeleton with
// an "_ANIM_" entry: seated loops, a cheer, the stand-up and sit-down one-shots, three reactions) and the
// seat "seat.big" with "seat.tex". The spectator sits about 14 units tall around his origin, his pelvis
// at the height below.
constexpr int32_t SAMPLE_CROWD_FIGURES = 4;
constexpr int32_t SAMPLE_CROWD_ANIMATIONS = 11;
constexpr uint32_t SAMPLE_CROWD_SKELETON_KEY = 0x43524F57u;
constexpr float SAMPLE_CROWD_PELVIS_HEIGHT = -2.0f;
constexpr const char* SAMPLE_CROWD_FIGURE_SHEET = "crowdsprite";
constexpr const char* SAMPLE_CROWD_SEAT_SHEET = "seatsprite";
extern const char* const SAMPLE_SPRITE_CROWD_PATH;
extern const char* const SAMPLE_CROWD_FIGURE_FILES[SAMPLE_CROWD_FIGURES];
tBytes SampleCrowdChannelInfo();
tModelFile SampleCrowdSkeleton();
tModelFile SampleCrowdFigure(int32_t figure);
tModelFile SampleCrowdSeat();
tAnimationFile SampleCrowdAnimation(int32_t index);
const char* SampleCrowdAnimationFile(int32_t index);
bool MakeSampleSpriteCrowd(tBytes* image);
// The arena's stand: a lit two-tier model whose materials sample "crowdsprite" and "seatsprite".
tSampleLevelModel SampleArenaStand();

}  // namespace renderdata
