/*
 * Loads sample models through the model loader onto a render object that runs on the null device,
 * then checks what the animated geometry manager made of their records: node keys, texture swaps,
 * the vertex buffer of frames and the patched command words. The playback tests set the manager's
 * time by hand, call Update and read back the matrices, frame numbers or texture words. Most
 * models are variants of the sample sign, where mesh 0 is the board, mesh 1 the panel, and node 1
 * the arm under the root, node 0. The draw tests go on to the submit buffer and the mesh boxes.
 * The two fixtures turn an assertion left in the recorder into a failure, so a test that provokes
 * one has to check for it and clear it. Blend shape archives have a test of their own at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library/renderlib/common/animatedgeometrymanager.h"
#include "library/renderlib/common/blendshapemanager.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"
#include "tools/renderdata/renderdata_local.h"

namespace {

using renderdata::tBytes;
using renderdata::tModelFile;
using testsupport::cAssertRecorder;

// A frame of count vertices of 24 bytes whose every float is the frame number plus the vertex / 1000.
tBytes Frame(int32_t frame, int32_t count) {
    // Six floats make the 24 bytes of a position and a normal. Vertex 0 holds the bare frame
    // number, so reading one float at a frame's start tells which frame lies there; vertex 3 of
    // frame 7 would hold 7.003.
    tBytes bytes;
    for (int32_t v = 0; v < count; ++v)
        for (int32_t k = 0; k < 6; ++k) renderdata::AppendF32(bytes, static_cast<float>(frame) + v / 1000.0f);
    return bytes;
}

// Holds one model and what it is loaded from. Members are destroyed in reverse order, so the model
// goes before the archive and the image bytes it was read from, and the render object goes last.
class AnimatedGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    // The model is emptied first, while the render object still lives, so that an assertion raised
    // by its release is still in the recorder when the loop takes them.
    void TearDown() override {
        mModel = cModel{};
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // Builds the file's image in memory and loads the model from it, giving the model's manager or
    // null when it has no animated records. It replaces mImage, so a test that loads more than
    // once empties mModel before the next call.
    cAnimatedGeometryManager* Load(const tModelFile& file) {
        EXPECT_TRUE(renderdata::MakeModelImage(file, &mImage));
        EXPECT_TRUE(mOuter.SetBuffer("sign.big", mImage.data(), mImage.size(), false, false));
        EXPECT_TRUE(
            LoadModelResource(mModel, mOuter, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY));
        return mModel.GetAnimatedGeometry();
    }
    // The panel strip's words (mesh 1, strip 0).
    const uint32_t* PanelWords() const {
        // Gives a pointer to the strip's live command words, not a copy: tests hold on to it to
        // see whether a later patch changed them. It asks for 12 words, 48 bytes, and is null when
        // the mesh or its strip has no draw info.
        const cNextGenMesh* mesh = mModel.GetDrawMesh(1);
        const tHWDrawInfo* info = mesh ? mesh->GetDrawInfo(0) : nullptr;
        return info ? static_cast<const uint32_t*>(ResolveCommandReference(info->mCommands, 12 * 4u)) : nullptr;
    }

    // Declared first so that it is made before the model loads and outlives everything below it.
    rendertesting::cNullRenderObject mRender;
    tBytes mImage;
    cBigFile mOuter;
    cModel mModel;
};

TEST_F(AnimatedGeometryTest, SampleSignLoadsItsRecordsFramesAndPatchedStream) {
    ASSERT_TRUE(mRender.IsCreated());
    const tModelFile file = renderdata::SampleAnimatedSign();
    cAnimatedGeometryManager* manager = Load(file);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(mModel.HasAnimatedGeometry());
    // An instance shares its model's manager instead of getting one of its own, so playback state
    // set through either is seen by both.
    cModel* instance = mModel.CreateInstance(true);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetAnimatedGeometry(), manager);
    delete instance;

    ASSERT_EQ(manager->GetNumNodeAnimations(), 1);
    const tNodeAnimation& swing = *manager->GetNodeAnimation(0);
    EXPECT_EQ(swing.mNode, 1);
    EXPECT_EQ(swing.mNumKeys, 2);
    EXPECT_FLOAT_EQ(swing.mDuration, 2.0f);
    // The two keys serve different calls in the playback tests: 3 is given to RestartByKey, 4 to
    // SetSegmentsByKey and SetResetOnStop.
    EXPECT_EQ(swing.mKey, 3u);
    EXPECT_EQ(swing.mSecondKey, 4u);
    // A quarter turn as a quaternion has w = cos(45 degrees), about 0.7071.
    EXPECT_FLOAT_EQ(swing.mKeys[1].mRotation.w, 0.70710678f);
    // After loading, segment 0 ends at the number of keys, here 2, so it covers the whole
    // animation until a test shortens it.
    EXPECT_EQ(manager->GetNodeAnimationState(0)->mEndFrames[0], 2);
    // A start time of -1 means stopped; a loaded animation doesn't play until something starts it.
    EXPECT_FLOAT_EQ(manager->GetNodeAnimationStartTime(0), -1.0f);

    ASSERT_EQ(manager->GetNumTextureSwaps(), 1);
    const tTextureSwapItem& light = *manager->GetTextureSwap(0);
    EXPECT_STREQ(light.mBeforeName, "sign_off");
    EXPECT_STREQ(light.mAfterName, "sign_on");
    ASSERT_EQ(light.mNumEvents, 1);
    EXPECT_EQ(light.mEvents[0].mMesh, 0);
    EXPECT_EQ(light.mEvents[0].mKey, 1);
    // An event loads disabled and with time -1, so nothing swaps before a trigger gives it a time.
    EXPECT_EQ(light.mEvents[0].mEnabled, 0);
    EXPECT_FLOAT_EQ(light.mEvents[0].mTime, -1.0f);

    ASSERT_EQ(manager->GetNumVertexAnimations(), 1);
    const tVertexAnimation& frames = *manager->GetVertexAnimation(0);
    ASSERT_TRUE(frames.mHasVertexAnimation);
    EXPECT_EQ(frames.mNumFrames, 3);
    // 12 bytes of position and 12 of normal.
    EXPECT_EQ(frames.mStride, 24);
    EXPECT_EQ(frames.mVertexCount, 4);
    EXPECT_EQ(frames.mKey, 2u);
    const rendertesting::tDeviceVertexBuffer buffer = rendertesting::ReadVertexBuffer(frames.mBuffers[0]);
    ASSERT_TRUE(buffer.mValid);
    // The record may hold the name cut short, so any beginning of the full text will do, as long
    // as at least 24 characters of it are left.
    EXPECT_EQ(buffer.mName, std::string("cAnimatedGeometryManager::LoadVertexAnimData").substr(0, buffer.mName.size()));
    EXPECT_GE(buffer.mName.size(), 24u);
    // All frames share one buffer, end to end in file order: 3 frames of 4 vertices of 24 bytes
    // are 288 bytes.
    tBytes expected;
    for (const tBytes& frame : file.mVertexAnimations[0].mFrames)
        expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(buffer.mBytes, expected);

    // The panel reads the frames on stream 1 through a declaration extended by position and normal there.
    const uint32_t* words = PanelWords();
    ASSERT_NE(words, nullptr);
    // The word packs the buffer handle into its upper 16 bits, the stream into bits 8 to 15 and
    // the opcode below. Here the handle must be that of the frames' buffer, which shows that
    // loading has already patched the strip.
    EXPECT_EQ(words[2], (static_cast<uint32_t>(frames.mBuffers[0]) << 16) | (1u << 8) | SET_OFFSET_VERTEX_BUFFER);
    EXPECT_EQ(frames.mPatches[0].mStream, 1);
    // The strip's first patched stream reads buffer 0 of the animation. A strip that could not be
    // patched has -1 here.
    EXPECT_EQ(frames.mStripBuffers[0], 0);
    // The strip's first word sets its declaration. The handle is taken from the word itself, so
    // the check below looks at the declaration that the draw will use.
    ASSERT_EQ(CommandOpcode(words[0]), static_cast<uint32_t>(SET_VERTEX_DECL));
    const tVertexDeclarationRecord* declaration =
        cSubmitRender::Instance().GetVertexDeclarationManager()->GetRecord(CommandHandle(CommandArgument(words[0])));
    ASSERT_NE(declaration, nullptr);
    using namespace graphics;
    const tVertexElement want[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                   {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                   {1, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                   D3DDECL_END};
    // The fourth round compares the end marker, so the declaration has exactly three elements and
    // nothing was added twice.
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(declaration->mElements[i].mStream, want[i].mStream);
        EXPECT_EQ(declaration->mElements[i].mOffset, want[i].mOffset);
        EXPECT_EQ(declaration->mElements[i].mType, want[i].mType);
        EXPECT_EQ(declaration->mElements[i].mUsage, want[i].mUsage);
    }
    // Once only: a second patch leaves every word.
    const std::vector<uint32_t> before(words, words + 12);
    // Loading has patched the strip once. Without a guard a repeat would extend the already
    // extended declaration and move the vertices to yet another stream.
    manager->PatchCommandBuffers();
    EXPECT_EQ(std::vector<uint32_t>(words, words + 12), before);
}

TEST_F(AnimatedGeometryTest, FramesLieOneAfterAnotherUntilTheVertexCountChanges) {
    ASSERT_TRUE(mRender.IsCreated());
    struct tCase {
        const char* mName;
        int32_t mChangeAt;  // -1: every frame has 500 vertices
        int32_t mLoaded;
    } cases[] = {{"thirty frames", -1, 30}, {"a change at frame 12", 12, 12}};
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        tModelFile file = renderdata::SampleAnimatedSign();
        file.mVertexAnimations[0].mFrames.clear();
        // With the change at frame 12, frames 0 to 11 have 500 vertices and frame 12 has 499.
        // Loading stops there and keeps the 12 before it, although frames 13 to 29 would match
        // again: a frame is found by its number times the vertex count, which allows no gap.
        for (int32_t frame = 0; frame < 30; ++frame)
            file.mVertexAnimations[0].mFrames.push_back(Frame(frame, frame == test.mChangeAt ? 499 : 500));
        testing::internal::CaptureStdout();
        cAnimatedGeometryManager* manager = Load(file);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(manager, nullptr);
        const tVertexAnimation& animation = *manager->GetVertexAnimation(0);
        EXPECT_EQ(animation.mNumFrames, test.mLoaded);
        const rendertesting::tDeviceVertexBuffer buffer = rendertesting::ReadVertexBuffer(animation.mBuffers[0]);
        ASSERT_TRUE(buffer.mValid);
        // 15000 vertices for the full thirty frames, 6000 for the twelve.
        EXPECT_EQ(buffer.mCount, 500 * test.mLoaded);
        EXPECT_EQ(buffer.mElementSize, 24);
        // Frame 7 starts at 7 x 500 x 24 bytes.
        ASSERT_GE(buffer.mBytes.size(), 84000u + 24u);
        // Both cases keep more than eight frames, so frame 7 is there in each.
        float first = 0.0f;
        std::memcpy(&first, buffer.mBytes.data() + 84000, 4);
        EXPECT_FLOAT_EQ(first, 7.0f);
        // Released here because the next Load replaces the image this model was read from.
        mModel = cModel{};
    }
}

TEST_F(AnimatedGeometryTest, ExtendedDeclarationTakesTheNextStreamAndColourIndex) {
    using namespace graphics;
    using namespace animatedgeometry;
    // The flags of a vertex add up: a position and a normal give 12 + 12 = 24 bytes, the stride of
    // the sample's frames.
    EXPECT_EQ(GetElementStride(ELEMENT_POSITION), 12);
    EXPECT_EQ(GetElementStride(ELEMENT_NORMAL), 12);
    EXPECT_EQ(GetElementStride(ELEMENT_COLOUR), 4);
    EXPECT_EQ(GetElementStride(ELEMENT_EXTRA), 8);
    EXPECT_EQ(GetElementStride(ELEMENT_POSITION | ELEMENT_NORMAL), 24);
    struct tCase {
        const char* mName;
        std::vector<tVertexElement> mElements;
        int32_t mColourIndex;
        uint16_t mStream;
    } cases[] = {
        {"colours 0 and 5",
         {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
          {1, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 5}},
         6,
         2},
        {"no colour", {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}}, 4, 1},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        std::vector<tVertexElement> elements = test.mElements;
        elements.push_back(D3DDECL_END);
        // The four places beyond the maximum leave room for the three added elements and the end
        // marker.
        tVertexElement out[MAX_DECLARATION_ELEMENTS + 4];
        // The added elements go on the stream after the highest one in use: streams 0 and 1 give
        // 2, stream 0 alone gives 1. The colour takes the index after the 5 already there, or 4
        // when the declaration has no colour at all. The count returned leaves out the end marker.
        const int32_t count =
            BuildExtendedElements(elements.data(), ELEMENT_POSITION | ELEMENT_NORMAL | ELEMENT_COLOUR, out);
        const int32_t base = static_cast<int32_t>(test.mElements.size());
        ASSERT_EQ(count, base + 3);
        EXPECT_EQ(out[base].mUsage, D3DDECLUSAGE_POSITION);
        // The order is fixed as position, normal, colour, and each offset is the sum of the sizes
        // before it: 0, 12 and 24.
        EXPECT_EQ(out[base + 1].mUsage, D3DDECLUSAGE_NORMAL);
        EXPECT_EQ(out[base + 1].mOffset, 12);
        EXPECT_EQ(out[base + 2].mUsage, D3DDECLUSAGE_COLOR);
        EXPECT_EQ(out[base + 2].mOffset, 24);
        EXPECT_EQ(out[base + 2].mUsageIndex, test.mColourIndex);
        for (int32_t i = base; i < count; ++i) EXPECT_EQ(out[i].mStream, test.mStream);
        EXPECT_TRUE(IsDeclarationEnd(out[count]));
    }
    // A colour alone starts at offset 0.
    tVertexElement only[] = {D3DDECL_END};
    tVertexElement out[MAX_DECLARATION_ELEMENTS + 4];
    // Offsets count just the elements asked for, and a declaration that uses no stream gets stream
    // 0.
    ASSERT_EQ(BuildExtendedElements(only, ELEMENT_COLOUR, out), 1);
    EXPECT_EQ(out[0].mOffset, 0);
    EXPECT_EQ(out[0].mStream, 0);
}

// Records the loader must refuse or cut down, each a variant of the sample sign.
TEST_F(AnimatedGeometryTest, MalformedRecordsAreRefusedOrCut) {
    ASSERT_TRUE(mRender.IsCreated());
    using tEdit = void (*)(tModelFile&);
    // Each edit spoils one part of the sign, and the expected values are what remains of all
    // three. The untouched parts keep the sample's values (1 node animation, 1 swap event, frames
    // present), which shows that a bad record does not take its neighbours with it.
    struct tCase {
        const char* mName;
        tEdit mEdit;
        int32_t mNodeAnimations;
        int32_t mSwapEvents;  // -1: no swap item
        bool mVertexAnimation;
        // A panel word that keeps the mesh's own buffer while the strip's first stream is patched (-1: none).
        int32_t mUnboundWord = -1;
    } cases[] = {
        {"node animation without keys", [](tModelFile& f) { f.mNodeAnimations[0].mKeys.clear(); }, 0, 1, true},
        {"node animation of zero duration", [](tModelFile& f) { f.mNodeAnimations[0].mDuration = 0.0f; }, 0, 1, true},
        {"node animation of no duration", [](tModelFile& f) { f.mNodeAnimations[0].mDuration = NAN; }, 0, 1, true},
        {"node animation of a node it lacks", [](tModelFile& f) { f.mNodeAnimations[0].mNode = 2; }, 0, 1, true},
        {"node animation keys outside the record",
         [](tModelFile& f) {
             // Six words and then 80 bytes, the size of two keys of ten floats, make a record of
             // 104 bytes.
             tBytes record;
             for (uint32_t word : {1u, 0x40000000u, 3u, 0u, 0u, 0u}) renderdata::AppendU32(record, word);
             record.resize(record.size() + 2 * 40);
             f.mEntries.push_back({"sign_arm_swing", record, true});
         },
         0, 1, true},
        {"node animation with a key not finite", [](tModelFile& f) { f.mNodeAnimations[0].mKeys[1][8] = INFINITY; }, 0,
         1, true},
        {"swap pairs beyond the record", [](tModelFile& f) { f.mTextureSwaps[0].mPairCount = 2; }, 1, -1, true},
        {"swap events of a negative key or another mesh",
         [](tModelFile& f) {
             // The pairs are mesh and key. The first falls for its negative key and the second for
             // mesh 7, which the sign lacks; the third stays, so one event is left and the item is
             // kept.
             f.mTextureSwaps[0].mEvents = {{0, -1}, {7, 1}, {1, 5}};
         },
         1, 1, true},
        {"frames of two streams", [](tModelFile& f) { f.mVertexAnimations[0].mStreamCount = 2; }, 1, 1, false},
        {"frames of more streams than buffers", [](tModelFile& f) { f.mVertexAnimations[0].mBufferCount = 0; }, 1, 1,
         false},
        {"no frames", [](tModelFile& f) { f.mVertexAnimations[0].mFrames.clear(); }, 1, 1, false},
        {"a frame shorter than its vertices",
         [](tModelFile& f) {
             // Four words, 16 bytes, are followed by 95 bytes where 4 vertices of 24 bytes need
             // 96. A single missing byte is enough to refuse the animation.
             tBytes entry;
             for (uint32_t word : {1u, 1u, 3u, 4u}) renderdata::AppendU32(entry, word);
             entry.resize(16 + 4 * 24 - 1);
             f.mEntries.push_back({"ANIM_0_FRAME_0_", entry, false});
         },
         1, 1, false},
        {"frames without elements", [](tModelFile& f) { f.mVertexAnimations[0].mElementFlags = 0; }, 1, 1, false},
        {"a mesh of eleven strips",
         [](tModelFile& f) {
             // Ten copies join the strip already there.
             for (int32_t i = 0; i < 10; ++i) f.mMeshes[1].mStrips.push_back(f.mMeshes[1].mStrips[0]);
         },
         1, 1, false},
        {"a strip reading a second vertex buffer the frames do not fill",
         [](tModelFile& f) {
             // The new command takes two words and goes in at word 4, right after the vertex
             // buffer command at word 2. The strip then reads streams 1 and 2 while the animation
             // has one buffer, so stream 1 gets the frames and word 4 has to keep the mesh's own
             // buffer.
             std::vector<uint32_t>& commands = f.mMeshes[1].mStrips[0].mCommands;
             commands.insert(commands.begin() + 4, {(0u << 16) | (2u << 8) | SET_OFFSET_VERTEX_BUFFER, 0u});
         },
         1, 1, true, 4},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        tModelFile file = renderdata::SampleAnimatedSign();
        test.mEdit(file);
        // Captured because each case must also leave a message, which is checked at the end of the
        // round.
        testing::internal::CaptureStdout();
        cAnimatedGeometryManager* manager = Load(file);
        const std::string log = testing::internal::GetCapturedStdout();
        // The manager exists even when the spoiled record was the one of its kind, since the
        // sign's other records still need it.
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetNumNodeAnimations(), test.mNodeAnimations);
        // An item whose pairs do not fit its record is dropped whole, while one with some bad
        // events just loses those.
        if (test.mSwapEvents < 0) {
            EXPECT_EQ(manager->GetNumTextureSwaps(), 0);
        } else {
            ASSERT_EQ(manager->GetNumTextureSwaps(), 1);
            EXPECT_EQ(manager->GetTextureSwap(0)->mNumEvents, test.mSwapEvents);
        }
        const tVertexAnimation* animation = manager->GetVertexAnimation(0);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->mHasVertexAnimation != 0, test.mVertexAnimation);
        if (!test.mVertexAnimation) {
            // The panel keeps its own stream.
            EXPECT_EQ(PanelWords()[2] & 0xFFFFu, (1u << 8) | SET_OFFSET_VERTEX_BUFFER);
            // The strip must still have a buffer bound: a refused animation may not leave the
            // empty handle 0xFFFF behind.
            EXPECT_NE(CommandSlotHandle(PanelWords()[2]), 0xFFFFu);
        }
        if (test.mUnboundWord >= 0) {
            const uint32_t frames = static_cast<uint32_t>(animation->mBuffers[0]);
            EXPECT_EQ(animation->mStripBuffers[0], 0);
            EXPECT_EQ(CommandSlotHandle(PanelWords()[2]), frames);
            const uint32_t unbound = PanelWords()[test.mUnboundWord];
            EXPECT_EQ(unbound & 0xFFFFu, (2u << 8) | SET_OFFSET_VERTEX_BUFFER);
            // The second stream may hold any handle but the frames', whose vertices have a
            // different layout.
            EXPECT_NE(CommandSlotHandle(unbound), frames);
        }
        EXPECT_FALSE(log.empty());
        // The model has to go before the next case loads over its image.
        mModel = cModel{};
    }
}

TEST_F(AnimatedGeometryTest, AnOffsetStreamAboveThreeIsNotRewritten) {
    ASSERT_TRUE(mRender.IsCreated());
    ASSERT_NE(Load(renderdata::SampleAnimatedSign()), nullptr);
    // A second manager over the same mesh, after the word was made to name stream 4.
    uint32_t* words = const_cast<uint32_t*>(PanelWords());
    // Clears bits 8 to 15 and writes stream 4 there, leaving the handle and the opcode as they
    // were. The pointer leads to the words the second manager is about to patch.
    words[2] = (words[2] & 0xFFFF00FFu) | (4u << 8);
    const uint32_t before = words[2];
    const uint32_t declarationBefore = words[0];
    tBytes record;
    for (uint32_t word : {1u, 0u, 0u, 2u, 1u}) renderdata::AppendU32(record, word);
    tModelArchiveData& data = *mModel.GetArchiveData();
    cAnimatedGeometryManager* manager = CreateAnimatedGeometryManager(&mModel, 0, 0, 1);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->AddVertexAnimation({record.data(), static_cast<uint32_t>(record.size()), -1},
                                            data.mRenderMeshes, data.mNumMeshes));
    manager->LoadVertexAnimData(mOuter);
    manager->PatchCommandBuffers();
    // The assertion is what this test is after. It is cleared right away, or TearDown would report
    // it as a failure.
    EXPECT_TRUE(cAssertRecorder::Saw("(Index < (unsigned int)MAX_VERTEX_STREAMS)"));
    cAssertRecorder::Clear();
    EXPECT_EQ(words[2], before);
    // Nothing binds the extra stream, so the declaration must not name one.
    EXPECT_EQ(words[0], declarationBefore);
    // The strip is given up whole: no declaration made, no buffer noted and both words as before.
    // A declaration naming a stream without a buffer would make the draw read vertices from
    // nowhere.
    EXPECT_EQ(manager->GetVertexAnimation(0)->mNumDeclarations, 0);
    EXPECT_EQ(manager->GetVertexAnimation(0)->mStripBuffers[0], -1);
    // This second manager is the test's own to release. The call also sets the pointer to null.
    ReleaseAnimatedGeometryManager(manager);
    EXPECT_EQ(manager, nullptr);
}

TEST_F(AnimatedGeometryTest, ModelsWithoutAnimatedRecordsHaveNoManager) {
    ASSERT_TRUE(mRender.IsCreated());
    EXPECT_EQ(Load(renderdata::SampleStaticProp()), nullptr);
    EXPECT_FALSE(mModel.HasAnimatedGeometry());
}

// ---- Playback ----

// Three rows of a render matrix as twelve floats.
std::vector<float> Rows(const COORD4* rows) {
    // Each row's w is its translation, so entries 3, 7 and 11 of the result are the position.
    std::vector<float> values;
    for (int32_t r = 0; r < 3; ++r)
        for (float value : {rows[r].x, rows[r].y, rows[r].z, rows[r].w}) values.push_back(value);
    return values;
}

TEST_F(AnimatedGeometryTest, NodeAnimationInterpolatesUntilItsEndFrameThenShowsItsFirstKey) {
    ASSERT_TRUE(mRender.IsCreated());
    cAnimatedGeometryManager& manager = *Load(renderdata::SampleAnimatedSign());
    cModel* instance = mModel.CreateInstance(true);
    ASSERT_NE(instance, nullptr);
    // Each Update starts from the pose's rows: the root placed 5 along x and 50 along z, the arm's rows
    // zero, so that a write shows.
    COORD4 matrices[6] = {};
    // Run before each Update, because Update writes over the rows and a result left from the call
    // before could pass for a new one.
    auto place = [&] {
        matrices[0] = {1, 0, 0, 5};
        matrices[1] = {0, 1, 0, 0};
        matrices[2] = {0, 0, 1, 50};
        std::fill(matrices + 3, matrices + 6, COORD4{});
    };
    const std::vector<float> root = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 50};
    const std::vector<float> untouched(12, 0.0f);
    // The keys move the arm from its parent, where the instance placed that.
    const std::vector<float> firstKey = {1, 0, 0, 5, 0, 1, 0, 2, 0, 0, 1, 50};

    // Stopped: nothing is written.
    manager.SetTime(1.5f);
    place();
    manager.Update(matrices, 2, *instance);
    EXPECT_EQ(Rows(matrices + 3), untouched);
    // A node counts as animated while its animation is started, not merely because it has one.
    EXPECT_FALSE(manager.IsNodeAnimated(1));

    // Started at 1 s, 2 s long, two keys: at 1.5 s halfway from the first key (no turn) to the second
    // (a quarter turn about z), the matrices blended by element.
    manager.RestartByKey(3);
    // A restart starts at the manager's present time, 1.5. The next line moves that back to 1.0 so
    // that half a second has gone by: 0.5 s of 2 s over 2 keys is position 0.5.
    EXPECT_FLOAT_EQ(manager.GetNodeAnimationStartTime(0), 1.5f);
    manager.SetNodeAnimationStartTime(0, 1.0f);
    place();
    manager.Update(matrices, 2, *instance);
    const std::vector<float> halfway = Rows(matrices + 3);
    // Each element is the mean of the two key matrices: (1 + 0) / 2 = 0.5 on the diagonal, (0 - 1)
    // / 2 = -0.5 beside it. A true eighth turn would have 0.7071 instead. The translation is the
    // root's (5, 0, 50) plus the key's 2 along y.
    const std::vector<float> want = {0.5f, -0.5f, 0, 5, 0.5f, 0.5f, 0, 2, 0, 0, 1, 50};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(halfway[i], want[i], 1e-5f) << i;
    EXPECT_TRUE(manager.IsNodeAnimated(1));
    EXPECT_FALSE(manager.IsNodeAnimated(0));
    EXPECT_EQ(Rows(matrices), root);  // other nodes keep theirs

    // Exactly at its end frame (position 2 of 2 keys) it is not interpolated and, running and without
    // the reset byte, leaves the matrix alone.
    manager.SetTime(3.0f);
    place();
    manager.Update(matrices, 2, *instance);
    EXPECT_EQ(Rows(matrices + 3), untouched);
    // With the reset byte, the first key.
    manager.SetResetOnStop(4, 1);
    place();
    manager.Update(matrices, 2, *instance);
    EXPECT_EQ(Rows(matrices + 3), firstKey);

    // Stopped after playing: the first key once, then nothing more.
    manager.SetResetOnStop(4, 0);
    manager.SetTime(1.5f);
    place();
    // This update sees the animation running. The first one after the stop then finds a change
    // from running to stopped, and that change writes the first key even with the reset byte off.
    manager.Update(matrices, 2, *instance);
    manager.SetNodeAnimationStartTime(0, -1.0f);
    place();
    manager.Update(matrices, 2, *instance);
    EXPECT_EQ(Rows(matrices + 3), firstKey);
    place();
    // The change has been dealt with, so a further update while stopped writes nothing and the
    // pose's own rows stand.
    manager.Update(matrices, 2, *instance);
    EXPECT_EQ(Rows(matrices + 3), untouched);

    // Segment 1 starts where segment 0 ends; segment 0 restarts a finished animation.
    manager.SetTime(10.0f);
    manager.SetNodeAnimationSegment(0, 1);
    // Segment 0 ends at frame 2, which is 2 s in, so the start is set back to 10 - 2 = 8 and the
    // animation stands exactly at that end.
    EXPECT_FLOAT_EQ(manager.GetNodeAnimationStartTime(0), 8.0f);
    EXPECT_EQ(manager.GetNodeAnimationState(0)->mSegment, 1);
    manager.SetTime(20.0f);
    // Started at 8 and 2 s long, the animation is long over at 20, so asking for segment 0 starts
    // it again from the present time.
    manager.SetSegmentsByKey(4, 0);
    EXPECT_FLOAT_EQ(manager.GetNodeAnimationStartTime(0), 20.0f);
    EXPECT_EQ(manager.GetNodeAnimationState(0)->mSegment, 0);
    delete instance;
}

TEST_F(AnimatedGeometryTest, SegmentOnePlaysTheKeysAfterSegmentZerosEnd) {
    ASSERT_TRUE(mRender.IsCreated());
    // Three keys a second apart: no turn, a quarter turn and a half turn about z.
    tModelFile file = renderdata::SampleAnimatedSign();
    // Duration and key count grow together, so one key still lasts one second.
    file.mNodeAnimations[0].mDuration = 3.0f;
    // The ten floats are scale, rotation as x, y, z, w, and translation: z = 1 with w = 0 is a
    // half turn about z, 2 up like the other keys.
    file.mNodeAnimations[0].mKeys.push_back({1, 1, 1, 0, 0, 1, 0, 0, 2, 0});
    cAnimatedGeometryManager& manager = *Load(file);
    cModel* instance = mModel.CreateInstance(true);
    ASSERT_NE(instance, nullptr);
    // Segment 0 is cut after its first key, as game code splits an animation in two.
    manager.GetNodeAnimationState(0)->mEndFrames[0] = 1;
    const COORD4 identity[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    COORD4 matrices[6] = {};
    // Clears the arm's rows before each Update, so twelve zeros in the result mean that nothing
    // was written.
    auto update = [&] {
        std::copy(identity, identity + 3, matrices);
        std::fill(matrices + 3, matrices + 6, COORD4{});
        manager.Update(matrices, 2, *instance);
        return Rows(matrices + 3);
    };
    manager.SetTime(10.0f);
    manager.RestartByKey(3);
    manager.SetTime(11.5f);
    EXPECT_EQ(update(), std::vector<float>(12, 0.0f));  // past segment 0's end
    // Segment 1 takes over at segment 0's end and interpolates up to the last key.
    manager.SetTime(11.0f);
    // The switch comes at 11 s, when segment 0 has just ended at frame 1, so the start stays at 11
    // - 1 = 10. At 11.5 s the position is 1.5, halfway between the second and third keys.
    manager.SetNodeAnimationSegment(0, 1);
    manager.SetTime(11.5f);
    const std::vector<float> between = update();
    // The mean of a quarter turn and a half turn: (0 - 1) / 2 = -0.5 on the diagonal, (-1 + 0) / 2
    // = -0.5 and (1 + 0) / 2 = 0.5 beside it.
    const std::vector<float> want = {-0.5f, -0.5f, 0, 0, 0.5f, -0.5f, 0, 2, 0, 0, 1, 0};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(between[i], want[i], 1e-5f) << i;
    manager.SetTime(13.0f);
    EXPECT_EQ(update(), std::vector<float>(12, 0.0f));  // its end: the last frame the keys reach
    delete instance;
}

TEST_F(AnimatedGeometryTest, AnAnimatedRootKeyStaysWhereTheInstanceStands) {
    ASSERT_TRUE(mRender.IsCreated());
    // The swing moves the root itself, which rests 1 up: the pose's rows are the placement times that.
    tModelFile file = renderdata::SampleAnimatedSign();
    // The rest translation makes the root's pose row differ from the instance's placement, which
    // is what this test needs to tell the two apart.
    file.mNodes[0].mTranslation[1] = 1.0f;
    file.mNodeAnimations[0].mNode = 0;
    cAnimatedGeometryManager& manager = *Load(file);
    cModel* instance = mModel.CreateInstance(true);
    ASSERT_NE(instance, nullptr);
    COORD4 matrices[6] = {{1, 0, 0, 5}, {0, 1, 0, 1}, {0, 0, 1, 50}};
    manager.SetTime(1.5f);
    manager.RestartByKey(3);
    manager.SetNodeAnimationStartTime(0, 1.0f);
    manager.Update(matrices, 2, *instance);
    const std::vector<float> halfway = Rows(matrices);
    // The key replaces the node's rest pose and is not added to it: the pose's y of 1 less the
    // rest's 1 gives a placement of 0, and the key's 2 makes 2. Multiplying the key onto the pose
    // row as it stands would give 3.
    const std::vector<float> want = {0.5f, -0.5f, 0, 5, 0.5f, 0.5f, 0, 2, 0, 0, 1, 50};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(halfway[i], want[i], 1e-5f) << i;
    delete instance;
}

// The arm's record comes before its parent's: the root's key still moves first, and the arm is placed
// under the moved root.
TEST_F(AnimatedGeometryTest, AnAnimatedChildFollowsItsAnimatedParentWhateverTheRecordOrder) {
    ASSERT_TRUE(mRender.IsCreated());
    tModelFile file = renderdata::SampleAnimatedSign();
    renderdata::tModelNodeAnimationFile arm = file.mNodeAnimations[0];
    // Both keys are alike, so the result does not depend on the time and shows just the order in
    // which the nodes are moved.
    arm.mKeys = {{1, 1, 1, 0, 0, 0, 1, 0, 2, 0}, {1, 1, 1, 0, 0, 0, 1, 0, 2, 0}};
    renderdata::tModelNodeAnimationFile root = arm;
    root.mName = "sign_root_slide";
    root.mNode = 0;
    root.mKeys = {{1, 1, 1, 0, 0, 0, 1, 3, 0, 0}, {1, 1, 1, 0, 0, 0, 1, 3, 0, 0}};
    file.mNodeAnimations = {arm, root};
    cAnimatedGeometryManager& manager = *Load(file);
    cModel* instance = mModel.CreateInstance(true);
    ASSERT_NE(instance, nullptr);
    COORD4 matrices[6] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 2}, {0, 0, 1, 0}};
    manager.SetTime(1.5f);
    // Starts both animations, since the root's record was copied from the arm's and kept its key.
    manager.RestartByKey(3);
    manager.SetNodeAnimationStartTime(0, 1.0f);
    manager.SetNodeAnimationStartTime(1, 1.0f);
    manager.Update(matrices, 2, *instance);
    // The root moves 3 along x and the arm sits 2 above it. Placing the arm first, as the records
    // stand, would leave its x at 0.
    const std::vector<float> want = {1, 0, 0, 3, 0, 1, 0, 2, 0, 0, 1, 0};
    const std::vector<float> placed = Rows(matrices + 3);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(placed[i], want[i], 1e-5f) << i;
    delete instance;
}

TEST_F(AnimatedGeometryTest, VertexFramesAdvanceThirtyASecondFromTheInstanceValue) {
    ASSERT_TRUE(mRender.IsCreated());
    tModelFile file = renderdata::SampleAnimatedSign();
    file.mVertexAnimations[0].mFrames.clear();
    for (int32_t frame = 0; frame < 10; ++frame) file.mVertexAnimations[0].mFrames.push_back(Frame(frame, 4));
    cAnimatedGeometryManager& manager = *Load(file);
    cModel* instance = mModel.CreateInstance(true);
    ASSERT_NE(instance, nullptr);
    manager.SetTime(10.0f);
    // Half a second at thirty frames a second is 15 frames, one and a half rounds of the ten
    // loaded.
    manager.SetVertexAnimationStartTime(0, 9.5f);
    tDrawSubmitSettings& settings = cSubmitRender::Instance().GetDrawSubmitSettings();
    const uint32_t values[] = {0u, 7u, 123u, 0x7FFFFFFEu};
    for (uint32_t r : values) {
        SCOPED_TRACE(r);
        // The instance's random value shifts the frame, so 0, 7 and 123 give frames 5, 2 and 8.
        // The last value plus 15 is 2147483661, more than a signed 32-bit sum can hold, and must
        // still give frame 1, not a negative one.
        const int32_t frame = static_cast<int32_t>((static_cast<uint64_t>(r) + 15) % 10);
        EXPECT_EQ(manager.GetVertexAnimationFrame(0, r, true), frame);
        // Offsets are appended to the pending list, so it is emptied before each count.
        settings.mVertexOffsetCount = 0;
        manager.AddVertexAnimationOffsets(r, 1);
        ASSERT_EQ(settings.mVertexOffsetCount, 1);
        EXPECT_EQ(settings.mVertexOffsets[0].mDrawIndex, 0);
        EXPECT_EQ(settings.mVertexOffsets[0].mStream, 1);
        // The offset counts vertices, not bytes: with 4 vertices a frame, frame 5 starts at vertex
        // 20.
        EXPECT_EQ(settings.mVertexOffsets[0].mOffset, frame * 4);
    }
    // Another mesh's draw carries none.
    settings.mVertexOffsetCount = 0;
    manager.AddVertexAnimationOffsets(0, 0);
    EXPECT_EQ(settings.mVertexOffsetCount, 0);
    // Update leaves the strip's shared words alone, since the draw thread may be reading them: the frame
    // (15 mod 10 without a random value) reaches a draw only through the override in its own frame's
    // commands.
    const std::vector<uint32_t> loaded(PanelWords(), PanelWords() + 12);
    // Without matrices or nodes Update still runs the rest of its work, which the swap test relies
    // on too.
    manager.Update(nullptr, 0, *instance);
    EXPECT_EQ(std::vector<uint32_t>(PanelWords(), PanelWords() + 12), loaded);
    EXPECT_EQ(manager.GetVertexAnimationFrame(0, 0, false), 5);
    // Before its start the frame is 0; time that is not a number counts no frames.
    manager.SetVertexAnimationStartTime(0, 11.0f);
    // The start lies one second ahead, which would be -30 frames.
    EXPECT_EQ(manager.GetVertexAnimationFrame(0, 0, false), 0);
    manager.SetTime(NAN);
    // No frames are counted for the time, so the random value 3 is all that is left.
    EXPECT_EQ(manager.GetVertexAnimationFrame(0, 3, true), 3);
    // A key restarts it when more frames than it has went by.
    manager.SetTime(100.0f);
    // From 11 to 100 s is 2670 frames against the ten it has, so the animation counts as over and
    // its start moves to the present time.
    manager.SetSegmentsByKey(2, 0);
    EXPECT_FLOAT_EQ(manager.GetVertexAnimation(0)->mStartTime, 100.0f);
    delete instance;
}

TEST_F(AnimatedGeometryTest, SwapEventFiresOnceAndTimeBackRestoresTheBeforeTexture) {
    ASSERT_TRUE(mRender.IsCreated());
    cAnimatedGeometryManager& manager = *Load(renderdata::SampleAnimatedSign());
    cModel* instance = mModel.CreateInstance(true);
    ASSERT_NE(instance, nullptr);
    // Names the texture manager does not know give the missing texture.
    manager.ResolveSwapTextures(mModel);
    tTextureSwapItem& item = *manager.GetTextureSwap(0);
    EXPECT_EQ(item.mBefore, cSubmitRender::Instance().GetMissingTexture());
    EXPECT_EQ(item.mAfter, cSubmitRender::Instance().GetMissingTexture());
    // The position is the place of the event's strip within its mesh.
    EXPECT_EQ(item.mEvents[0].mStripPosition, 0);

    // The board shows texture 3; the swap turns it to 4.
    instance->SetStripTexture(0, 0, 0, 3);
    item.mBefore = 3;
    item.mAfter = 4;
    // The real names all gave the missing texture, so the textures are set by hand and the strip
    // found on loading is forgotten. FindSwapStrips then has to look for the strip that shows the
    // before texture, 3.
    item.mEvents[0].mStrip = -1;
    manager.FindSwapStrips(mModel);
    EXPECT_EQ(item.mEvents[0].mStrip, 0);
    const tTextureSlot& slot = mModel.GetHWMaterial(0)->mTextureSlots[0];
    const auto boardTexture = [&] {
        const tHWDrawInfo* info = instance->GetStripDrawInfo(0);
        // Resolved anew on each call, so it gives the words the strip uses at that moment. The
        // fourth word sets the texture and has its handle in the upper half.
        const auto* words = static_cast<const uint32_t*>(ResolveCommandReference(info->mCommands, 4 * 4u));
        EXPECT_EQ(CommandOpcode(words[3]), static_cast<uint32_t>(SET_TEXTURE));
        return static_cast<int32_t>(CommandSlotHandle(words[3]));
    };
    EXPECT_EQ(boardTexture(), 3);

    // Triggered for 5 s at 4 s: the time has not come, so the next update shows the before texture.
    manager.SetTime(4.0f);
    manager.TriggerSwapByKey(*instance, 1, 5.0f);
    manager.Update(nullptr, 0, *instance);
    EXPECT_EQ(boardTexture(), 3);
    // Between two draws the event passes: it fires once.
    manager.SetTime(6.0f);
    manager.Update(nullptr, 0, *instance);
    EXPECT_EQ(boardTexture(), 4);
    // The swap goes into the model's material as well as the strip's command word, so the two
    // agree.
    EXPECT_EQ(slot.mTexture, 4);
    // Texture 9 is a marker: if the event fired a second time, the board would turn back to 4.
    instance->SetStripTexture(0, 0, 0, 9);
    manager.SetTime(7.0f);
    manager.Update(nullptr, 0, *instance);
    EXPECT_EQ(boardTexture(), 9);
    // Time moved back before the event: the before texture again.
    manager.SetTime(2.0f);
    // The event is armed again at 5 s by this, which is why it can fire once more at 6 s below.
    manager.Update(nullptr, 0, *instance);
    EXPECT_EQ(boardTexture(), 3);

    // A reset shows the before texture and disables the event; a new trigger in the past fires on the
    // next update.
    manager.SetTime(6.0f);
    manager.Update(nullptr, 0, *instance);
    EXPECT_EQ(boardTexture(), 4);
    // Takes effect at once, with no Update in between.
    manager.ResetSwapByKey(*instance, 1);
    EXPECT_EQ(boardTexture(), 3);
    EXPECT_EQ(item.mEvents[0].mEnabled, 0);
    manager.TriggerSwapByKey(*instance, 1, 5.5f);
    // The trigger time is already past, but the trigger alone swaps nothing; that is left to
    // Update.
    EXPECT_EQ(boardTexture(), 3);
    manager.Update(nullptr, 0, *instance);
    EXPECT_EQ(boardTexture(), 4);
    // Reset of every animation: before textures, stopped, time 0.
    manager.ResetAnimations(*instance);
    EXPECT_EQ(boardTexture(), 3);
    EXPECT_FLOAT_EQ(manager.GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(item.mEvents[0].mTime, -1.0f);
    delete instance;
}

// Drawing an instance of the sign into render target 2 on the null display.
class AnimatedSignDrawTest : public ::testing::Test {
protected:
    static constexpr int32_t TARGET = 2;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(640, 480, &mRender));
        mRender->InitRenderTarget(TARGET, 1, "scene");
        mRender->SetViewportInfo(TARGET, 0, 4, "scene");
        mRender->BeginFrame(0.0f);
        mFrustum.mNear = 1.0f;
        mFrustum.mFar = 101.0f;
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, &mFrustum));
        mRender->SetCameraProjectionMatrix(MATRIX44{});
    }
    // The instance goes before its model, and the model before the render object that made its
    // buffers. The assertions are taken last, so those raised by any of these steps count too.
    void TearDown() override {
        delete mInstance;
        mModel = cModel{};
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // The OVERRIDE_VB_OFFSET words of each node the draw added, as (draw, stream, offset).
    std::vector<std::vector<uint32_t>> OffsetsPerNode(int32_t firstNode) {
        std::vector<std::vector<uint32_t>> result;
        const cViewportInfo* record = mRender->GetViewportInfo(TARGET, 0);
        const int32_t count = mRender->GetDrawNodeCount();
        if (!record || !record->mLastNode || count == 0) return result;
        // The record points to the last node added and the nodes lie one after another, so the
        // first is count - 1 before it: with 3 nodes, two back. This holds as long as all nodes
        // were drawn into this one viewport.
        const tDrawNode* base = record->mLastNode - (count - 1);
        const uint32_t* words = mRender->GetCommandBuffer()->GetSubmitBuffer();
        for (int32_t n = firstNode; n < count; ++n) {
            std::vector<uint32_t> offsets;
            // Steps from command to command by each one's length, since a data word may look like
            // an opcode. The far reference ends a node's own words; the walk has no other stop, so
            // each node must have one.
            for (uint32_t at = DrawNodeWordOffset(base[n]);;) {
                const uint32_t opcode = CommandOpcode(words[at]);
                if (opcode == OVERRIDE_VB_OFFSET)
                    offsets.insert(offsets.end(), {CommandArgument(words[at]), words[at + 1], words[at + 2]});
                if (opcode == CMD_REF_FAR) break;
                at += GetCommandLength(words[at]);
            }
            result.push_back(offsets);
        }
        return result;
    }

    cDrawRender* mRender = nullptr;
    cFrustum mFrustum;
    tBytes mImage;
    cBigFile mOuter;
    cModel mModel;
    cModel* mInstance = nullptr;
};

TEST_F(AnimatedSignDrawTest, OnlyThePanelsDrawCarriesItsFrameOffsetAndThePendingOffsetsClear) {
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleAnimatedSign(), &mImage));
    ASSERT_TRUE(mOuter.SetBuffer("sign.big", mImage.data(), mImage.size(), false, false));
    ASSERT_TRUE(
        LoadModelResource(mModel, mOuter, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY));
    mRender->BuildQueuedMaterials();
    mInstance = mModel.CreateInstance(true);
    ASSERT_NE(mInstance, nullptr);
    // 50 along z lies midway between the near plane at 1 and the far plane at 101.
    mInstance->UpdatePose(MATRIX44::MakeTranslation({0.0f, 0.0f, 50.0f}), true);
    cAnimatedGeometryManager& manager = *mModel.GetAnimatedGeometry();
    manager.SetTime(1.0f);
    manager.SetVertexAnimationStartTime(0, 0.9f);  // three frames gone by
    // The instance picks its own random value, so the expected frame is asked of the manager
    // instead of being written out here.
    const int32_t frame = manager.GetVertexAnimationFrame(0, mInstance->GetRandomValue(), true);
    // Taken before the draw, so that just the nodes it adds are looked at.
    const int32_t firstNode = mRender->GetDrawNodeCount();
    // Always visible, whatever its box; its meshes get boxes of their own.
    EXPECT_EQ(mInstance->Draw(mInstance->GetPoseBuffer(), 0, false, 0, 0, false, 0, 0, 0) & 0xFFu, 1u);
    EXPECT_TRUE(mInstance->HasPerMeshBoxes());
    const std::vector<std::vector<uint32_t>> offsets = OffsetsPerNode(firstNode);
    ASSERT_EQ(offsets.size(), 2u);  // the board, then the panel
    EXPECT_TRUE(offsets[0].empty());
    // Draw 0 of the panel, stream 1, and the frame's first vertex at 4 vertices a frame.
    EXPECT_EQ(offsets[1], (std::vector<uint32_t>{0u, 1u, static_cast<uint32_t>(frame * 4)}));
    // The draw has used up the pending offsets; left over, they would go to whatever is drawn
    // next.
    EXPECT_EQ(mRender->GetDrawSubmitSettings().mVertexOffsetCount, 0);
    EXPECT_TRUE(manager.IsPatched());
}

TEST_F(AnimatedSignDrawTest, TheBoxOfAMeshOnAnAnimatedNodeFollowsItsKey) {
    // The board hangs on the swinging arm; the panel stays on the root.
    tModelFile file = renderdata::SampleAnimatedSign();
    file.mMeshes[0].mNode = 1;
    ASSERT_TRUE(renderdata::MakeModelImage(file, &mImage));
    ASSERT_TRUE(mOuter.SetBuffer("sign.big", mImage.data(), mImage.size(), false, false));
    ASSERT_TRUE(
        LoadModelResource(mModel, mOuter, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY));
    mRender->BuildQueuedMaterials();
    mInstance = mModel.CreateInstance(true);
    ASSERT_NE(mInstance, nullptr);
    mInstance->UpdatePose(MATRIX44::MakeTranslation({0.0f, 0.0f, 50.0f}), true);
    cAnimatedGeometryManager& manager = *mModel.GetAnimatedGeometry();
    manager.SetTime(1.5f);
    manager.RestartByKey(3);
    manager.SetNodeAnimationStartTime(0, 1.0f);
    ASSERT_TRUE(manager.IsNodeAnimated(1));
    ASSERT_NE(mInstance->GetMeshEntry(1), nullptr);
    // A copy, since the draws below may write to the entry itself.
    const tModelBox panel = mInstance->GetMeshEntry(1)->mWorldBox;
    // The board's own box runs from -1 to 1 in x, 0 to 2 in y and 0.1 to either side in z.
    // Halfway, the least x' is (-1 - 2) / 2 = -1.5 and the greatest y' is (1 + 2) / 2 + 2 = 3.5.
    // At 2.5 s the position is 1.5, beyond the last key but before the end frame, so the second
    // key holds unblended.
    struct tCase {
        float mTime;
        COORD3 mMin, mMax;
    } cases[] = {
        // Halfway to the quarter turn: x' = (x - y) / 2, y' = (x + y) / 2 + 2 over the board's box, where
        // the instance stands (50 along z).
        {1.5f, {-1.5f, 1.5f, 49.9f}, {0.5f, 3.5f, 50.1f}},
        // On the second key: x' = -y, y' = x + 2.
        {2.5f, {-2.0f, 1.0f, 49.9f}, {0.0f, 3.0f, 50.1f}},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mTime);
        manager.SetTime(test.mTime);
        // The draw is what brings the boxes up to date, so they are read after it.
        mInstance->Draw(mInstance->GetPoseBuffer(), 0, false, 0, 0, false, 0, 0, 0);
        const tModelBox& board = mInstance->GetMeshEntry(0)->mWorldBox;
        for (const auto& [got, want] : {std::pair{board.mMin, test.mMin}, std::pair{board.mMax, test.mMax}}) {
            EXPECT_NEAR(got.x, want.x, 1e-5f);
            EXPECT_NEAR(got.y, want.y, 1e-5f);
            EXPECT_NEAR(got.z, want.z, 1e-5f);
        }
        const tModelBox& still = mInstance->GetMeshEntry(1)->mWorldBox;
        // Compared byte for byte: the panel's box must not be touched at all, not even worked out
        // again with a small rounding difference.
        EXPECT_EQ(std::memcmp(&still, &panel, sizeof(tModelBox)), 0);
    }
}

// ---- Blend shapes ----

TEST(BlendShapeTest, SetsLoadIntoTenSlotsAndRefuseMalformedArchives) {
    cAssertRecorder::Clear();
    // Load takes a path and reads through the file system, so the threads and the asynchronous
    // file system are set up first and shut down in the reverse order at the end.
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    testsupport::cTempFolder folder;
    tBytes image;
    ASSERT_TRUE(renderdata::MakeBlendShapeImage(renderdata::SampleBlendShapes(), &image));
    const std::string path = folder.File("shapes.big");
    ASSERT_TRUE(renderdata::WriteBytes(path, image));
    cBlendShapeManager manager;
    const int32_t slot = manager.Load(path.c_str());
    ASSERT_EQ(slot, 0);
    const cBlendShapeSet& set = *manager.GetSet(slot);
    ASSERT_EQ(set.GetNumShapes(), 2);
    const tBlendShape& smile = *set.GetShape(0);
    EXPECT_EQ(smile.mFirstWord, 1u);
    ASSERT_EQ(smile.mNumParts, 2);
    EXPECT_EQ(smile.mPartSizes[0], 2);
    EXPECT_EQ(smile.mPartSizes[1], 1);
    float value = 0.0f;
    // An element is three floats, so float 4 is the second one's y: 0 to 2 are the first element
    // and 3 is the second's x.
    std::memcpy(&value, smile.mParts[0] + 4 * 4, 4);  // the second element's y
    EXPECT_FLOAT_EQ(value, 0.02f);
    EXPECT_EQ(set.GetTableSize(), 8u);
    // Ten slots, then none.
    for (int32_t i = 1; i < cBlendShapeManager::NUM_SLOTS; ++i) EXPECT_EQ(manager.Load(path.c_str()), i);
    // The refusals from here on print messages, which are kept out of the test's output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(manager.Load(path.c_str()), -1);
    manager.Unload(3);
    // Slot 3 is the one free slot, so the next load has to take it.
    EXPECT_EQ(manager.Load(path.c_str()), 3);

    struct tCase {
        const char* mName;
        renderdata::tBlendShapeFile mFile;
    };
    renderdata::tBlendShapeFile tooMany;
    tooMany.mShapes.resize(31);
    renderdata::tBlendShapeFile tooManyParts = renderdata::SampleBlendShapes();
    // The first shape stays good, so the set is refused after a valid shape has been seen.
    tooManyParts.mShapes[1].mParts.resize(6, {0.0f, 0.0f, 0.0f});
    for (const tCase& test : {tCase{"31 shapes", tooMany}, tCase{"six parts", tooManyParts}}) {
        SCOPED_TRACE(test.mName);
        tBytes bad;
        ASSERT_TRUE(renderdata::MakeBlendShapeImage(test.mFile, &bad));
        cBigFile archive;
        ASSERT_TRUE(archive.SetBuffer("bad.big", bad.data(), bad.size(), false, false));
        cBlendShapeSet badSet;
        EXPECT_FALSE(badSet.Read(archive));
        // A refused set must end up empty and not keep the shapes read before the bad one.
        EXPECT_EQ(badSet.GetNumShapes(), 0);
    }
    // A part whose elements run past its entry.
    tBytes entry;
    for (uint32_t word : {1u, 1u, 3u}) renderdata::AppendU32(entry, word);
    // Three elements of 12 bytes need 36 bytes and the entry holds 32, so the last float is
    // missing.
    entry.resize(entry.size() + 3 * 12 - 4);
    tBytes table;
    renderdata::AppendU32(table, 1);
    tBytes cut;
    ASSERT_TRUE(bigpack::MakeArchiveImage({{"_BLENDTABLE_", table, 0}, {"_BLENDSHAPE_0_", entry, 0}}, &cut));
    cBigFile archive;
    ASSERT_TRUE(archive.SetBuffer("cut.big", cut.data(), cut.size(), false, false));
    cBlendShapeSet cutSet;
    EXPECT_FALSE(cutSet.Read(archive));
    testing::internal::GetCapturedStdout();
    // A malformed archive is refused by the return value alone, without an assertion.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    cFileSystem::Shutdown();
    ShutdownThreads();
}

}  // namespace
