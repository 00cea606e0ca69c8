// Particle drawing on the null device: the shared streams, the emitters' permanent sets, one instanced
// draw per burst with its counts, offsets, states and variant, sort keys, the clip plane, the instance
// sets (lighting and shape modifier) and the motion records of moving instances.
#include "library/renderlib/common/particleemitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/particleblobmanager.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"

namespace {

using namespace particlefile;
using renderdata::tBytes;
using renderdata::tParticleEffectFile;
using renderdata::tParticleEmitterFile;
using testsupport::cAssertRecorder;

constexpr uint32_t PARTICLE_SHADER = 0x0ABC0001u;
constexpr uint32_t PIXEL_DEFINITION = 0x8000u;

float gRandom = 0.5f;  // seeds (int)(0.5 * 4095 + 0.5) = 2048
uint32_t gSequence = 1;
float Sequence01() {
    gSequence = gSequence * 1103515245u + 12345u;
    return static_cast<float>((gSequence >> 8) & 0xFFFFu) / 65535.0f;
}

// What one instanced draw of the frame was given.
struct tDraw {
    uint32_t mShader = 0;
    uint32_t mPass = 0;
    uint32_t mDrawA = 0;
    uint32_t mDrawB = 0;
    uint32_t mInstances = 0;
    std::map<uint32_t, uint32_t> mOffsets;      // stream -> first row
    std::map<uint32_t, uint32_t> mBuffers;      // stream -> vertex buffer
    std::map<uint32_t, uint32_t> mFrequencies;  // stream -> frequency word
    std::map<uint32_t, uint32_t> mTextures;     // sampler -> texture
    std::map<uint32_t, uint32_t> mStates;       // sampler -> texture state
    uint32_t mIndexBuffer = 0xFFFFFFFFu;
};
struct tMotionRecord {
    uint32_t mBuffer = 0;
    uint32_t mSlot = 0;
    uint32_t mFrames = 0;
    bool mFill = false;
    float mValues[12] = {};
};
struct tFrameCommands {
    std::vector<tDraw> mDraws;
    std::vector<tMotionRecord> mMotion;
    std::vector<std::vector<float>> mClipPlanes;
};

tParticleEmitterFile PointEmitter(int32_t perFrame = 10) {
    tParticleEmitterFile emitter;
    emitter.SetInt(PARAM_EMISSION_LENGTH, 30);
    emitter.SetInt(PARAM_PARTICLES_PER_FRAME, perFrame);
    emitter.SetFloats(PARAM_KEY_TIMES, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f});
    emitter.SetInt(PARAM_ATTACHMENT_MODE, 1);
    emitter.mTextureName = "spark";
    return emitter;
}

tParticleEmitterFile BoxEmitter() {
    tParticleEmitterFile box = PointEmitter();
    box.SetShape(SHAPE_BOX, {-1.0f, 0.0f, -2.0f, 1.0f, 0.5f, 2.0f});
    return box;
}

class ParticleEmitterDraw : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        gRandom = 0.5f;
        SetParticleRandomSource([] { return gRandom; });
        ASSERT_TRUE(mObject.IsCreated());
        mRender = cDrawRender::DrawInstance();
        ASSERT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
        mRender->InitRenderTarget(2, 1, "target");
        mRender->SetViewportInfo(2, 0, 4, "scene");
        mParticles.ResetAll();
        BeginFrame();
    }
    void TearDown() override {
        mParticles.Clear();
        mParticles.ResetAll();
        ParticleLightingHook = nullptr;
        ParticleSceneTexture = -1;
        SetParticleRandomSource(nullptr);
        cAssertRecorder::Clear();
    }

    // A frame whose pass looks down +z from the origin through a frustum of depth 1 to 101.
    void BeginFrame() {
        mRender->BeginFrame(0.0f);
        const MATRIX44 perspective = MATRIX44::MakePerspective(90.0f, 1.0f, 1.0f, 101.0f);
        mFrustum = cFrustum(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 90.0f, 1.0f, 1.0f, 101.0f, perspective);
        ASSERT_TRUE(mRender->SetRenderPass(2, 0, 1, 0, 0, 0, nullptr, &mFrustum));
        mRender->SetCameraViewMatrix(MATRIX44());
        mRender->SetCameraProjectionMatrix(perspective);
        mFrom = mRender->GetCommandBuffer()->GetWritePosition();
    }

    // The particle shader with a pass for each of the variant bits given, pass n for flags[n].
    void LoadParticlePasses(const std::vector<uint32_t>& flags) {
        cShaderArchives* archives = mRender->GetShaderArchives();
        ASSERT_NE(archives, nullptr);
        shaderbuild::tCompiledShaderDefinition definition;
        definition.mId = PARTICLE_SHADER;
        definition.mName = "Particles";
        std::vector<shaderbuild::tParticleShaderPassRecord> records;
        for (uint32_t flag : flags) {
            shaderbuild::tCompiledShaderPass pass;
            pass.mVertexShaderDefinitionHash = 0x7000u + flag;
            pass.mPixelShaderDefinitionHash = PIXEL_DEFINITION;
            definition.mPasses.push_back(pass);
            records.push_back({0x7000u + flag, PIXEL_DEFINITION, flag});
        }
        // Each pass's vertex definition: the quad's corner from the UV stream.
        for (uint32_t flag : flags) {
            shaderbuild::tCompiledVertexShaderDefinition vertex;
            vertex.mElements = {{0, 0, graphics::D3DDECLTYPE_FLOAT2, 0, graphics::D3DDECLUSAGE_TEXCOORD, 0},
                                shaderbuild::END_VERTEX_ELEMENT};
            const tBytes vertexBytes = shaderbuild::CompiledVertexShaderDefinitionBytes(vertex);
            ASSERT_TRUE(archives->LoadEntry(eShaderArchive::VertexDefinitions,
                                            shaderbuild::HashEntryName(0x7000u + flag).c_str(), vertexBytes.data(),
                                            static_cast<uint32_t>(vertexBytes.size()), false));
        }
        const tBytes bytes = shaderbuild::CompiledShaderDefinitionBytes(definition);
        ASSERT_TRUE(archives->LoadEntry(eShaderArchive::Definitions,
                                        shaderbuild::HashEntryName(PARTICLE_SHADER).c_str(), bytes.data(),
                                        static_cast<uint32_t>(bytes.size()), false));
        const tBytes table = shaderbuild::ParticleShaderTableBytes(records);
        ASSERT_TRUE(archives->LoadEntry(eShaderArchive::PixelShaders, cShaderArchives::PARTICLE_SHADER_TABLE_NAME,
                                        table.data(), static_cast<uint32_t>(table.size()), true));
    }

    // A definition of the emitters in the manager: its index.
    int32_t Define(const std::vector<tParticleEmitterFile>& emitters, const char* name = "effect",
                   int32_t burstCut = 0) {
        tParticleEffectFile effect;
        effect.mName = name;
        effect.mBurstCut = burstCut;
        effect.mEmitters = emitters;
        mRecords.push_back(renderdata::ParticleEffectRecord(effect));
        const int32_t count = static_cast<int32_t>(mRecords.size());
        cParticleEffect* table = CreateParticleEffects(count);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_TRUE(table[i].Load(mRecords[static_cast<size_t>(i)].data(), mRecords[static_cast<size_t>(i)].size(),
                                      "test.qzp"));
        mParticles.SetDefinitions(table, count);
        return count - 1;
    }
    int32_t Start(int32_t index, const COORD3& position = COORD3(0.0f, 0.0f, 51.0f), int32_t flags = 0) {
        const int32_t handle = mParticles.StartEffectAt(index, nullptr, position, flags, 0);
        mParticles.Update(0.0f);
        return handle;
    }
    void Draw(float time, uint8_t replay = 0) { mParticles.Draw(time, tParticleCameraView{}, replay); }

    // What the frame's commands since BeginFrame gave the device.
    tFrameCommands Read() {
        tFrameCommands frame;
        cRenderCommandBuffer& buffer = *mRender->GetCommandBuffer();
        const uint32_t* words = buffer.GetSubmitBuffer();
        tDraw draw;
        for (uint32_t at = mFrom; at < buffer.GetWritePosition();) {
            const uint32_t opcode = CommandOpcode(words[at]);
            const uint32_t argument = CommandArgument(words[at]);
            const uint32_t* extra = words + at + 1;
            const uint32_t slot = argument & 0xFFu;  // PackSlotHandle: slot low, handle above
            switch (opcode) {
                case SET_OFFSET_VERTEX_BUFFER:
                    draw.mOffsets[slot] = extra[0];
                    draw.mBuffers[slot] = argument >> 8;
                    break;
                case SET_STREAM_FREQ: draw.mFrequencies[argument] = extra[0]; break;
                case SET_DRAW_STATE:
                    draw.mDrawA = argument;
                    draw.mDrawB = extra[0];
                    break;
                case SET_TEXTURE: draw.mTextures[slot] = argument >> 8; break;
                case SET_TEXTURE_STATE: draw.mStates[slot] = argument >> 8; break;
                case SET_INDEX_BUFFER: draw.mIndexBuffer = argument; break;
                case SET_SHADER:
                    draw.mPass = argument;
                    draw.mShader = extra[0];
                    break;
                case CMD_DRAW_INDEXED:
                    draw.mInstances = draw.mFrequencies.count(0) ? draw.mFrequencies[0] & 0xFFFFFFu : 0;
                    frame.mDraws.push_back(draw);
                    draw = tDraw{};
                    break;
                case SET_PARTICLE_EMITTER_DATA: {
                    tMotionRecord record;
                    record.mSlot = argument;
                    record.mFrames = extra[0];
                    record.mBuffer = extra[1] & 0x7FFFFFFFu;
                    record.mFill = (extra[1] & 0x80000000u) != 0;
                    std::memcpy(record.mValues, extra + 2, sizeof(record.mValues));
                    frame.mMotion.push_back(record);
                    break;
                }
                case SET_USER_CLIP_PLANE: {
                    std::vector<float> plane(4);
                    std::memcpy(plane.data(), extra, 4 * sizeof(float));
                    frame.mClipPlanes.push_back(plane);
                    break;
                }
                default: break;
            }
            at += GetCommandLength(words[at]);
        }
        return frame;
    }

    // The value a set pushed this frame gives a constant: the last node's set that names it.
    const COORD4* Pushed(const char* name) {
        cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
        const int32_t index = mRender->GetShaderConstantNameRegistry()->FindConstantIndex(HashTextCrc(name));
        for (int32_t node = stack->GetNodeCount() - 1; node >= 0 && index != -1; --node) {
            const cShaderConstantSet* set = stack->GetManager().GetSet(stack->GetNode(node)->mHandle);
            for (uint16_t i = 0; set != nullptr && i < set->mCount; ++i)
                if (set->mPairs[i].mConstant == index) return set->mPairs[i].mData;
        }
        return nullptr;
    }
    // Every value the sets of the nodes from `fromNode` on gave a constant, in node order, each change once.
    std::vector<COORD4> AllPushed(const char* name, int32_t fromNode) {
        std::vector<COORD4> values;
        cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
        const int32_t index = mRender->GetShaderConstantNameRegistry()->FindConstantIndex(HashTextCrc(name));
        for (int32_t node = fromNode; node < stack->GetNodeCount() && index != -1; ++node) {
            const cShaderConstantSet* set = stack->GetManager().GetSet(stack->GetNode(node)->mHandle);
            for (uint16_t i = 0; set != nullptr && i < set->mCount; ++i)
                if (set->mPairs[i].mConstant == index && (values.empty() || !(values.back() == *set->mPairs[i].mData)))
                    values.push_back(*set->mPairs[i].mData);
        }
        return values;
    }
    // The pair a set holds for a constant, or null.
    const COORD4* InSet(int32_t handle, const char* name) {
        const cShaderConstantSet* set = mRender->GetShaderConstantSetStack()->GetManager().GetSet(handle);
        const int32_t index = mRender->GetShaderConstantNameRegistry()->FindConstantIndex(HashTextCrc(name));
        for (uint16_t i = 0; set != nullptr && index != -1 && i < set->mCount; ++i)
            if (set->mPairs[i].mConstant == index) return set->mPairs[i].mData;
        return nullptr;
    }
    int32_t PairCount(int32_t handle) {
        const cShaderConstantSet* set = mRender->GetShaderConstantSetStack()->GetManager().GetSet(handle);
        return set != nullptr ? set->mCount : -1;
    }

    rendertesting::cNullRenderObject mObject;
    cDrawRender* mRender = nullptr;
    cFrustum mFrustum;
    cParticleEffectManager mParticles;
    std::vector<tBytes> mRecords;
    uint32_t mFrom = 0;
};

TEST_F(ParticleEmitterDraw, SharedStreamsHoldTheQuadAndARandomTableWhoseSecondHalfRepeatsTheFirst) {
    SetParticleRandomSource(Sequence01);
    ReleaseParticleStreams();
    const tParticleStreams& streams = EnsureParticleStreams();
    EXPECT_EQ(mRender->GetIndexBufferIndexSize(streams.mIndexStream), 4);  // 32-bit indices
    EXPECT_EQ(mRender->GetIndexBufferCount(streams.mIndexStream), 4);
    const auto* indices = static_cast<const uint32_t*>(mRender->LockIndexBuffer(streams.mIndexStream));
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 4), (std::vector<uint32_t>{0, 1, 2, 3}));
    mRender->UnlockIndexBuffer(streams.mIndexStream);

    const rendertesting::tDeviceVertexBuffer uv = rendertesting::ReadVertexBuffer(streams.mUVStream);
    EXPECT_EQ(uv.mName, PARTICLE_UV_STREAM_NAME);
    ASSERT_EQ(uv.mBytes.size(), 4u * 8u);
    std::vector<float> corners(8);
    std::memcpy(corners.data(), uv.mBytes.data(), 32);
    EXPECT_EQ(corners, (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));

    const rendertesting::tDeviceVertexBuffer random = rendertesting::ReadVertexBuffer(streams.mRandomStream);
    EXPECT_EQ(random.mName, PARTICLE_RANDOM_STREAM_NAME);
    ASSERT_EQ(random.mBytes.size(), 8192u * 7u * 4u);
    std::vector<float> rows(8192 * 7);
    std::memcpy(rows.data(), random.mBytes.data(), random.mBytes.size());
    for (int32_t i = 0; i < 4096; ++i) {
        const float* row = &rows[static_cast<size_t>(i) * 7];
        const float* repeat = row + 4096 * 7;
        ASSERT_TRUE(row[0] >= -100.0f && row[0] <= 100.0f) << i;
        ASSERT_TRUE(row[1] >= -1.0f && row[1] <= 1.0f && row[2] >= -1.0f && row[2] <= 1.0f) << i;
        for (int32_t k = 3; k < 6; ++k) ASSERT_TRUE(row[k] >= 0.0f && row[k] <= 1.0f) << i << " " << k;
        ASSERT_EQ(row[6], static_cast<float>(i));
        ASSERT_EQ(std::memcmp(row, repeat, 6 * sizeof(float)), 0) << i;
        ASSERT_EQ(repeat[6], static_cast<float>(i + 4096));
    }
    EXPECT_NE(rows[0], rows[7]);  // rows differ from one another
    // A second call keeps the streams it made.
    const int32_t before = streams.mRandomStream;
    EXPECT_EQ(EnsureParticleStreams().mRandomStream, before);
}

TEST_F(ParticleEmitterDraw, PermanentSetsReferToTheEmitterValuesAndFollowTheWhiteParticlesSwitch) {
    tParticleEmitterFile rotating = BoxEmitter();
    rotating.SetInt(PARAM_3D_ROTATION, 1);
    tParticleEmitterFile preRolled = BoxEmitter();
    preRolled.SetFloats(PARAM_KEY_TIMES, {-0.5f, 0.25f, 0.5f, 0.75f, 1.0f});
    const int32_t index = Define({BoxEmitter(), rotating, preRolled});
    cParticleEffect& definition = *mParticles.GetDefinition(index);
    const cParticleEmitter& box = definition.mEmitters[0];
    ASSERT_NE(box.mConstantSets[0], -1);
    ASSERT_NE(box.mConstantSets[1], -1);
    EXPECT_EQ(box.mConstantSets[2], -1);  // no 3D rotation: two sets
    EXPECT_EQ(PairCount(box.mConstantSets[0]), 8);
    EXPECT_EQ(PairCount(box.mConstantSets[1]), 7);  // layout, misc 2 and 3, colours, shape data, rotations
    // The permanent sets hold the emitter's own values, not copies.
    EXPECT_EQ(InSet(box.mConstantSets[0], "gParticleTimeIntervals"), &box.mConstants.mTimeIntervals);
    EXPECT_EQ(InSet(box.mConstantSets[1], "gParticleColours"), box.mConstants.mColours);
    EXPECT_EQ(InSet(box.mConstantSets[1], "gParticleEmitterShapeData")->x, 2.0f);
    EXPECT_EQ(InSet(box.mConstantSets[1], "gParticleRotations"), &box.mConstants.mRotations);

    const cParticleEmitter& spun = definition.mEmitters[1];
    ASSERT_NE(spun.mConstantSets[2], -1);
    EXPECT_EQ(InSet(spun.mConstantSets[1], "gParticleRotations"), nullptr);  // moved to the third set
    EXPECT_EQ(PairCount(spun.mConstantSets[2]), 4);
    EXPECT_EQ(InSet(spun.mConstantSets[2], "gParticleRotationScaleRange")->w, 1.0f);

    // A key time 0 of -0.5 starts at 0 with half a second of pre-roll.
    const cParticleEmitter& early = definition.mEmitters[2];
    EXPECT_EQ(early.mEmissionStart, 0.0f);
    EXPECT_EQ(InSet(early.mConstantSets[1], "gParticleMisc3")->z, 0.5f);

    // The white-particles switch rebuilds the sets of both managers' definitions with its colours.
    cParticleEffectManager* second = cParticleEffectManager::RecreateSecondManager();
    cParticleEffect* table = CreateParticleEffects(1);
    ASSERT_TRUE(table[0].Load(mRecords[0].data(), mRecords[0].size(), "test.qzp"));
    second->SetDefinitions(table, 1);
    ToggleDrawDebugParticles();
    EXPECT_TRUE(gDrawDebugParticles);
    const COORD4* white = InSet(table[0].mEmitters[0].mConstantSets[1], "gParticleBirthColour");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(*white, COORD4(1.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_EQ(InSet(table[0].mEmitters[0].mConstantSets[1], "gParticleColours")[3], COORD4());
    ToggleDrawDebugParticles();
    EXPECT_FALSE(gDrawDebugParticles);
    EXPECT_EQ(InSet(table[0].mEmitters[0].mConstantSets[1], "gParticleBirthColour"),
              &table[0].mEmitters[0].mConstants.mBirthColour);
    cParticleEffectManager::DestroySecondManager();
}

TEST_F(ParticleEmitterDraw, EachBurstDrawsItsLiveParticlesFromItsRandomRowAndFrameBase) {
    LoadParticlePasses({0});
    tParticleEmitterFile late = PointEmitter();
    late.SetFloats(PARAM_KEY_TIMES, {0.25f, 0.5f, 0.6f, 0.75f, 1.0f});
    struct tCase {
        tParticleEmitterFile mEmitter;
        float mTime;
        uint32_t mCount;  // 0: no draw
        COORD4 mMisc;     // emitted time, random row, frame base, stream time less the emitted time
    };
    // Seed 2048; a one-second window from 0 to 1; particles live a second (30 frames).
    const tCase cases[] = {
        {PointEmitter(), 0.0f, 0, {}},                             // nothing emitted yet
        {PointEmitter(), 0.5f, 150, {0.5f, 2048.0f, 0.0f, 0.0f}},  // 10 a frame over half the window
        // After the end the oldest 150 are gone: rows from 2048 + 150; frame base (0 + 45 + 30 - 30 + 1) % 30.
        {PointEmitter(), 1.5f, 150, {1.0f, 2198.0f, 16.0f, 0.5f}},
        {PointEmitter(200), 1.0f, 4096, {1.0f, 2048.0f, 0.0f, 0.0f}},  // 6000 asked, a draw carries 4096
        {late, 0.25f, 0, {}},                                          // exactly at the emitter's start
    };
    for (const tCase& c : cases) {
        mParticles.ResetAll();
        Start(Define({c.mEmitter}));
        BeginFrame();
        Draw(c.mTime);
        const tFrameCommands frame = Read();
        if (c.mCount == 0) {
            EXPECT_TRUE(frame.mDraws.empty()) << c.mTime;
            continue;
        }
        ASSERT_EQ(frame.mDraws.size(), 1u) << c.mTime;
        const tDraw& draw = frame.mDraws[0];
        EXPECT_EQ(draw.mInstances, c.mCount) << c.mTime;
        EXPECT_EQ(draw.mOffsets.at(1), static_cast<uint32_t>(c.mMisc.y)) << c.mTime;
        EXPECT_EQ(draw.mFrequencies.at(1), 1u | 0x80000000u);  // a random row per particle
        EXPECT_EQ(draw.mShader, PARTICLE_SHADER);
        EXPECT_EQ(draw.mDrawA, 0xF190u);
        EXPECT_EQ(draw.mIndexBuffer, static_cast<uint32_t>(GetParticleStreams().mIndexStream));
        EXPECT_EQ(draw.mOffsets.count(2), 0u);  // standing still: no motion stream
        const COORD4* misc = Pushed("gParticleMisc");
        ASSERT_NE(misc, nullptr);
        EXPECT_EQ(*misc, c.mMisc) << c.mTime;
        EXPECT_EQ(*Pushed("gParticleEmitter"), COORD4(0.0f, 0.0f, 51.0f, 1.0f));
    }
}

TEST_F(ParticleEmitterDraw, ALongRunningBurstKeepsItsRandomRowInRange) {
    LoadParticlePasses({0});
    const int32_t index = Define({PointEmitter(0xFFFF)});
    Start(index, COORD3(0.0f, 0.0f, 51.0f), 1);  // looping: one burst that never ends
    const float time = 100000.0f;
    Draw(time);
    const tFrameCommands frame = Read();
    ASSERT_EQ(frame.mDraws.size(), 1u);
    // Counted in 64 bits: (int)((time - 1) * 30) particles of 65535 a frame before the modulo.
    const int64_t first = static_cast<int64_t>((time - 1.0f) * 30.0f + 0.001f) * 0xFFFF;
    EXPECT_EQ(frame.mDraws[0].mOffsets.at(1), static_cast<uint32_t>((2048 + first) % 4096));
    EXPECT_EQ(frame.mDraws[0].mInstances, 4096u);

    // An hour's emission of 65535 a frame is far more than an int holds: clamped before the conversion.
    mParticles.ResetAll();
    tParticleEmitterFile hour = PointEmitter(0xFFFF);
    hour.SetFloats(PARAM_KEY_TIMES, {0.0f, 900.0f, 1800.0f, 2700.0f, 3600.0f});
    Start(Define({hour}), COORD3(0.0f, 0.0f, 51.0f), 1);
    BeginFrame();
    Draw(3600.0f);
    const tFrameCommands clamped = Read();
    ASSERT_EQ(clamped.mDraws.size(), 1u);
    EXPECT_EQ(clamped.mDraws[0].mInstances, 4096u);
}

TEST_F(ParticleEmitterDraw, BlendModesSelectTheirDrawStatesAndShapesTheirVariant) {
    // Pass n of the shader answers the variant bits of case n.
    LoadParticlePasses({0, 2, 4, 16, 32, 64, 128, 256, 8 | 64});
    struct tCase {
        int32_t mBlendMode;
        uint32_t mDrawA, mDrawB;
        int32_t mField;  // a flag field set to 1, 0 none
        int32_t mShape;
        uint32_t mVariant;
    };
    const tCase cases[] = {
        {0, 0xF190, 0x73, 0, SHAPE_POINT, 0},
        {1, 0xF090, 0x73, PARAM_ORIENTED_A, SHAPE_POINT, 2},
        {2, 0xF092, 0x73, PARAM_VARIANT_FLAG, SHAPE_POINT, 4},
        {7, 0xF190, 0x77, PARAM_3D_ROTATION, SHAPE_POINT, 16},
        {-1, 0xF190, 0x77, 0, SHAPE_LINE, 32},
        {0, 0xF190, 0x73, 0, SHAPE_BOX, 64},
        {0, 0xF190, 0x73, 0, SHAPE_RING, 128},
        {0, 0xF190, 0x73, PARAM_ORIENTED_B, SHAPE_POINT, 256},
        {0, 0xF190, 0x73, PARAM_EMITTER_ACCELERATION, SHAPE_BOX, 8 | 64},
    };
    std::vector<tParticleEmitterFile> emitters;
    for (const tCase& c : cases) {
        tParticleEmitterFile emitter = PointEmitter();
        emitter.SetInt(PARAM_BLEND_MODE, c.mBlendMode);
        if (c.mShape == SHAPE_BOX) emitter.SetShape(SHAPE_BOX, {0, 0, 0, 1, 1, 1});
        if (c.mShape == SHAPE_LINE) emitter.SetShape(SHAPE_LINE, {0, 0, 0, 1, 0, 0});
        if (c.mShape == SHAPE_RING) emitter.SetShape(SHAPE_RING, {1, 2, 0, 1, 0});
        if (c.mField == PARAM_EMITTER_ACCELERATION)
            emitter.SetFloats(PARAM_EMITTER_ACCELERATION, {0.0f, -1.0f, 0.0f});
        else if (c.mField != 0)
            emitter.SetInt(static_cast<uint32_t>(c.mField), 1);
        emitters.push_back(emitter);
    }
    const int32_t index = Define(emitters);
    Start(index);
    Draw(0.5f);
    const tFrameCommands frame = Read();
    ASSERT_EQ(frame.mDraws.size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); ++n) {
        const tCase& c = cases[n];
        const tDraw& draw = frame.mDraws[n];
        EXPECT_EQ(draw.mDrawA, c.mDrawA) << n;
        EXPECT_EQ(draw.mDrawB, c.mDrawB) << n;
        EXPECT_EQ(draw.mPass, n) << "variant " << c.mVariant;
    }
    // Variant bits the table has no pass for draw nothing.
    EXPECT_EQ(mRender->GetParticleShaderPass(1).mDefinitionId, -1);
}

TEST_F(ParticleEmitterDraw, FartherInstancesSortFirstAndInstancesOutOfViewAreSkipped) {
    LoadParticlePasses({0});
    const int32_t index = Define({PointEmitter()});
    Start(index, COORD3(0.0f, 0.0f, 51.0f));
    Draw(0.5f);
    ASSERT_EQ(Read().mDraws.size(), 1u);
    const tDrawNode* node = mRender->GetViewportInfo(2, 0)->mLastNode;
    ASSERT_NE(node, nullptr);
    // Depth (51 - 1) / 100 = 0.5 of the view.
    const uint32_t halfway =
        static_cast<uint32_t>(static_cast<int32_t>(134217712.0f - 0.5f * 134217712.0f)) | 0x8000000u;
    EXPECT_EQ(DrawNodeSortKey(*node), halfway);
    EXPECT_EQ(DrawNodeLayer(*node), 1u);                  // the pass's layer, copied with the instance's key
    EXPECT_EQ(mRender->GetLayerStackTop().mSortKey, 0u);  // and popped again

    mParticles.ResetAll();
    BeginFrame();
    Start(index, COORD3(0.0f, 0.0f, 91.0f));
    const int32_t behind = Start(index, COORD3(0.0f, 0.0f, -80.0f));
    ASSERT_NE(behind, -1);
    Draw(0.5f);
    ASSERT_EQ(Read().mDraws.size(), 1u);  // the one behind the eye is not drawn
    const uint32_t far = static_cast<uint32_t>(static_cast<int32_t>(134217712.0f - 0.9f * 134217712.0f)) | 0x8000000u;
    EXPECT_EQ(DrawNodeSortKey(*mRender->GetViewportInfo(2, 0)->mLastNode), far);
    EXPECT_LT(far, halfway);
}

TEST_F(ParticleEmitterDraw, ClipPlaneGoesToClipSpaceForTheInstanceOnly) {
    LoadParticlePasses({0});
    const int32_t index = Define({PointEmitter()});
    const int32_t handle = Start(index);
    const float plane[4] = {0.0f, 1.0f, 0.0f, -2.0f};
    mParticles.SetClipPlane(handle, plane);
    MATRIX44 projection = MATRIX44::MakeScale(COORD3(2.0f, 2.0f, 2.0f));
    mRender->SetCameraProjectionMatrix(projection);
    Draw(0.5f);
    tFrameCommands frame = Read();
    ASSERT_EQ(frame.mDraws.size(), 1u);
    // The inverse transpose of diag(2, 2, 2, 1) halves the normal and keeps the distance.
    ASSERT_EQ(frame.mClipPlanes.size(), 1u);
    EXPECT_EQ(frame.mClipPlanes[0], (std::vector<float>{0.0f, 0.5f, 0.0f, -2.0f}));
    EXPECT_EQ(mRender->GetDrawSubmitSettings().mClipPlaneMask, 0u);         // off after the instance
    EXPECT_EQ(mParticles.GetEffect(handle)->mClipPlaneClipSpace, nullptr);  // made again next frame

    // A projection that cannot be inverted leaves the plane off; the particles still draw.
    BeginFrame();
    mRender->SetCameraProjectionMatrix(MATRIX44::MakeScale(COORD3(0.0f, 0.0f, 0.0f)));
    Draw(0.6f);
    frame = Read();
    EXPECT_EQ(frame.mDraws.size(), 1u);
    EXPECT_TRUE(frame.mClipPlanes.empty());

    // Nearly singular: the inverse overflows and would give a NaN plane; the plane stays off instead.
    BeginFrame();
    mRender->SetCameraProjectionMatrix(MATRIX44::MakeScale(COORD3(1e-39f, 1.0f, 1.0f)));
    Draw(0.7f);
    frame = Read();
    EXPECT_EQ(frame.mDraws.size(), 1u);
    EXPECT_TRUE(frame.mClipPlanes.empty());
    EXPECT_EQ(mRender->GetDrawSubmitSettings().mClipPlaneMask, 0u);
}

TEST_F(ParticleEmitterDraw, InstanceLightingIsFetchedOncePerFrameAndTheKeyLightFadesOnlyWhenLit) {
    LoadParticlePasses({0});
    static int32_t calls = 0;
    calls = 0;
    ParticleLightingHook = [](tParticleEffectInstance&, float, COORD3& ambient, COORD3& direction) {
        ++calls;
        ambient = COORD3(0.25f, 0.5f, 0.75f);
        direction = COORD3(0.0f, -1.0f, 0.0f);
    };
    ParticleSceneTexture = 17;
    mRender->SetSceneStage2Texture(23);
    const int32_t lit = Define({PointEmitter(), PointEmitter()});
    const int32_t handle = Start(lit);
    Draw(0.5f);
    EXPECT_EQ(calls, 1);  // two emitters, one fetch
    const COORD4* ambient = Pushed("gParticleInstanceSH");
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(*ambient, COORD4(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(*Pushed("gParticleKeyLight"), COORD4(0.0f, -1.0f, 0.0f, 0.4f));
    const tFrameCommands frame = Read();
    ASSERT_EQ(frame.mDraws.size(), 2u);
    EXPECT_EQ(frame.mDraws[0].mTextures.at(1), 17u);
    EXPECT_EQ(frame.mDraws[0].mStates.at(1), 1u);
    EXPECT_EQ(frame.mDraws[1].mTextures.at(2), 23u);
    EXPECT_EQ(frame.mDraws[1].mStates.at(2), 1u);
    // The frame's lighting is forgotten once the definition has drawn.
    const tParticleEffectInstance& instance = *mParticles.GetEffect(handle);
    EXPECT_EQ(instance.mFlags & tParticleEffectInstance::FLAG_LIGHTING_FETCHED, 0);
    EXPECT_EQ(instance.mLightingShaderConstantSetHandle, -1);
    EXPECT_EQ(instance.mAmbientColour, COORD3(1.0f, 1.0f, 1.0f));

    // Unlit: the manager's switch off, or an effect of the unlit list; no hook: the neutral lighting.
    ParticleLightingHook = nullptr;
    mParticles.SetLit(false);
    BeginFrame();
    Draw(0.6f);
    EXPECT_EQ(*Pushed("gParticleKeyLight"), COORD4(0.0f, 0.0f, 0.0f, 100.0f));
    EXPECT_EQ(*Pushed("gParticleInstanceSH"), COORD4(1.0f, 1.0f, 1.0f, 1.0f));
    mParticles.SetLit(true);
    mParticles.ResetAll();
    const int32_t unlit = Define({PointEmitter()}, "bullettrail_wpn_bs_1");
    Start(unlit);
    BeginFrame();
    Draw(0.5f);
    EXPECT_EQ(Pushed("gParticleKeyLight")->w, 100.0f);
    EXPECT_EQ(cAssertRecorder::Count(), 0u) << (cAssertRecorder::Count() ? cAssertRecorder::Take()[0] : std::string());
}

TEST_F(ParticleEmitterDraw, ShapeModifierScalesBoxEmittersAndIsRefusedForOthers) {
    LoadParticlePasses({0, 64});
    const int32_t box = Define({BoxEmitter()});
    const int32_t handle = Start(box);
    tEmitterShapeModifier modifier;
    modifier.mScale[0] = 2.0f;
    modifier.mScale[1] = 1.0f;
    modifier.mScale[2] = 0.5f;
    mParticles.SetShapeModifierScale(handle, modifier);
    Draw(0.5f);
    ASSERT_EQ(Read().mDraws.size(), 1u);
    // The box of (-1, 0, -2) to (1, 0.5, 2) scaled per axis.
    EXPECT_EQ(*Pushed("gParticleEmitterShapeData"), COORD4(4.0f, 0.5f, 2.0f, 0.0f));
    EXPECT_EQ(*Pushed("gParticleEmitter"), COORD4(-2.0f, 0.0f, 51.0f - 1.0f, 1.0f));
    EXPECT_EQ(mParticles.GetEffect(handle)->mEmitterShapeModifier.mShaderConstantSetHandle, -1);

    // Each emitter scales its own box; a ring after a box is refused, not given the box's set.
    mParticles.ResetAll();
    tParticleEmitterFile small = PointEmitter();
    small.SetShape(SHAPE_BOX, {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f});
    tParticleEmitterFile ring = PointEmitter();
    ring.SetShape(SHAPE_RING, {1.0f, 2.0f, 0.0f, 1.0f, 0.0f});
    const int32_t mixed = Start(Define({BoxEmitter(), small, ring}));
    mParticles.SetShapeModifierScale(mixed, modifier);
    BeginFrame();
    const int32_t fromNode = mRender->GetShaderConstantSetStack()->GetNodeCount();
    testing::internal::CaptureStdout();
    Draw(0.5f);
    const std::string mixedLog = testing::internal::GetCapturedStdout();
    EXPECT_NE(mixedLog.find("ERROR : We support Particle Emitter Shape Modifier only for AABB!\n"), std::string::npos);
    const std::vector<COORD4> scaled = AllPushed("gParticleEmitterShapeData", fromNode);
    for (const COORD4& box : {COORD4(4.0f, 0.5f, 2.0f, 0.0f), COORD4(2.0f, 1.0f, 0.5f, 0.0f)})
        EXPECT_NE(std::find(scaled.begin(), scaled.end(), box), scaled.end()) << box.x;
    EXPECT_EQ(mParticles.GetEffect(mixed)->mEmitterShapeModifier.mShaderConstantSetHandle, -1);

    mParticles.ResetAll();
    const int32_t point = Define({PointEmitter()});
    const int32_t other = Start(point);
    mParticles.SetShapeModifierScale(other, modifier);
    BeginFrame();
    testing::internal::CaptureStdout();
    Draw(0.5f);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERROR : We support Particle Emitter Shape Modifier only for AABB!\n"), std::string::npos);
    EXPECT_EQ(Read().mDraws.size(), 1u);  // drawn without it
    EXPECT_EQ(cAssertRecorder::Count(), 0u) << (cAssertRecorder::Count() ? cAssertRecorder::Take()[0] : std::string());
}

TEST_F(ParticleEmitterDraw, MovingInstancesRecordTheirPathAndStandingOnesHoldNoStream) {
    LoadParticlePasses({0, 1});
    tParticleEmitterFile trailing = PointEmitter();
    trailing.SetInt(PARAM_ATTACHMENT_MODE, 0);  // needs the motion history
    trailing.SetFloats(PARAM_KEY_TIMES, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f});
    const int32_t index = Define({trailing});
    const int32_t handle = Start(index, COORD3(0.0f, 0.0f, 51.0f), 1);
    tParticleEffectInstance& instance = *mParticles.GetEffect(handle);
    Draw(0.0f);  // standing still: captured, no stream
    EXPECT_EQ(instance.mEffectDataStream, -1);
    EXPECT_EQ(instance.mFlags & tParticleEffectInstance::FLAG_MOTION_NOT_RECORDED, 0);

    mParticles.SetPosition(handle, COORD3(3.0f, 0.0f, 51.0f));
    BeginFrame();
    Draw(0.1f);  // frames 0 to 3 are due
    tFrameCommands frame = Read();
    EXPECT_GE(instance.mEffectDataStream, 28);  // two seconds: one of the 60-frame streams
    ASSERT_EQ(frame.mMotion.size(), 4u);
    // The first fills the stream with the transform captured before the move ...
    EXPECT_TRUE(frame.mMotion[0].mFill);
    EXPECT_EQ(frame.mMotion[0].mSlot, 0u);
    EXPECT_EQ(frame.mMotion[0].mFrames, 60u);
    EXPECT_EQ(frame.mMotion[0].mValues[0], 0.0f);
    // ... the others spread the jump of 3 over the four frames, ending where the instance is.
    const float expected[] = {1.5f, 2.25f, 3.0f};
    for (size_t k = 1; k < 4; ++k) {
        EXPECT_FALSE(frame.mMotion[k].mFill);
        EXPECT_EQ(frame.mMotion[k].mSlot, k);
        EXPECT_FLOAT_EQ(frame.mMotion[k].mValues[0], expected[k - 1]) << k;
        EXPECT_FLOAT_EQ(frame.mMotion[k].mValues[3], 0.75f) << k;  // the step
        EXPECT_EQ(frame.mMotion[k].mValues[8], 1.0f) << k;         // axis 2 (0, 0, 1)
    }
    EXPECT_EQ(instance.mLastFrameMotion, COORD3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(instance.mNextMotionFrame, 4);
    ASSERT_EQ(frame.mDraws.size(), 1u);
    EXPECT_EQ(frame.mDraws[0].mPass, 1u);                                    // the moving variant
    EXPECT_EQ(*Pushed("gParticleEmitter"), COORD4(0.0f, 0.0f, 0.0f, 2.0f));  // the history places it
    // Records and draw both use the instance's own "Emitter motion data" buffer.
    const int32_t own = GetEffectDataStreamVertexBuffer(instance.mEffectDataStream);
    ASSERT_NE(own, -1);
    const tVertexBufferRecord& buffer = mRender->GetVertexBufferManager()->GetObject(own);
    EXPECT_STREQ(buffer.mName, "Emitter motion data");
    EXPECT_EQ(buffer.mCount, GetEffectDataStreamElementCount(60));
    for (const tMotionRecord& record : frame.mMotion) EXPECT_EQ(record.mBuffer, static_cast<uint32_t>(own));
    EXPECT_EQ(frame.mDraws[0].mBuffers.at(2), static_cast<uint32_t>(own));
    EXPECT_EQ(frame.mDraws[0].mOffsets.at(2), 0u);  // emitting: the frame base is the newest frame
    // A motion stream is read from the frame base, one row for each frame's worth of particles.
    BeginFrame();
    const int32_t motion = GetParticleStreams().mUVStream;  // any vertex buffer stands in for it
    DrawParticles(5000, 10, GetParticleBlendDrawState(1), 4095, motion, 17, PARTICLE_VARIANT_MOVING);
    const tFrameCommands direct = Read();
    ASSERT_EQ(direct.mDraws.size(), 1u);
    EXPECT_EQ(direct.mDraws[0].mInstances, 4096u);
    EXPECT_EQ(direct.mDraws[0].mOffsets.at(1), 4095u);
    EXPECT_EQ(direct.mDraws[0].mOffsets.at(2), 17u);
    EXPECT_EQ(direct.mDraws[0].mFrequencies.at(2), 10u | 0x80000000u);
    EXPECT_EQ(direct.mDraws[0].mDrawA, 0xF090u);
    EXPECT_EQ(mRender->GetDrawDescription().mVertexBuffers[2], -1);  // no later draw inherits it

    // No frame due yet: nothing recorded, no division.
    BeginFrame();
    Draw(0.1f);
    EXPECT_TRUE(Read().mMotion.empty());

    // Past the emitter's end (2 s) the oldest live frame is read first: (0 + 75 + 60 - 60 + 1) % 60.
    mParticles.SetPosition(handle, COORD3(6.0f, 0.0f, 51.0f));
    BeginFrame();
    Draw(2.5f);
    frame = Read();
    ASSERT_EQ(frame.mDraws.size(), 1u);
    EXPECT_EQ(frame.mDraws[0].mPass, 1u);
    EXPECT_EQ(frame.mDraws[0].mBuffers.at(2), static_cast<uint32_t>(own));
    EXPECT_EQ(frame.mDraws[0].mOffsets.at(2), 16u);
    EXPECT_EQ(Pushed("gParticleMisc")->z, 16.0f);

    // Attached emitters need no history: moving records nothing and takes no stream.
    mParticles.ResetAll();
    const int32_t attached = Define({PointEmitter()});
    const int32_t still = Start(attached);
    mParticles.SetPosition(still, COORD3(5.0f, 0.0f, 51.0f));
    BeginFrame();
    Draw(0.1f);
    frame = Read();
    EXPECT_TRUE(frame.mMotion.empty());
    EXPECT_EQ(mParticles.GetEffect(still)->mEffectDataStream, -1);
    ASSERT_EQ(frame.mDraws.size(), 1u);
    EXPECT_EQ(frame.mDraws[0].mPass, 0u);
}

// A looping moving instance emitting for over six seconds, its particles living two: each draw covers only the
// births of the last two seconds, so it reads no motion row past the 2 x (capacity + 1) of its stream (a frame base
// in the 60-frame ring, one row a frame) nor a random row past the stream's 8192.
TEST_F(ParticleEmitterDraw, ALongMovingEmissionReadsOnlyRowsItsStreamsHold) {
    LoadParticlePasses({0, 1});
    tParticleEmitterFile trailing = PointEmitter();
    trailing.SetInt(PARAM_ATTACHMENT_MODE, 0);
    trailing.SetInt(PARAM_EMISSION_LENGTH, 150);
    trailing.SetFloats(PARAM_KEY_TIMES, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f});
    const int32_t handle = Start(Define({trailing}), COORD3(0.0f, 0.0f, 51.0f), 1);
    tParticleEffectInstance& instance = *mParticles.GetEffect(handle);
    Draw(0.0f);
    struct tCase {
        float mTime;
        uint32_t mCount;
        COORD4 mMisc;  // emitted time, random row, frame base, stream time less the emitted time
    };
    const tCase cases[] = {
        {1.0f, 300, {1.0f, 2048.0f, 0.0f, 0.0f}},
        {2.0f, 600, {2.0f, 2048.0f, 0.0f, 0.0f}},
        // The oldest 750 gone: rows from 2048 + 750, frame base (0 + 135 + 60 - 60 + 1) % 60.
        {4.5f, 600, {2.0f, 2798.0f, 16.0f, 2.5f}},
        {6.5f, 600, {2.0f, 2048.0f + 1350.0f, 16.0f, 4.5f}},
    };
    float x = 0.0f;
    for (const tCase& c : cases) {
        x += 1.0f;
        mParticles.SetPosition(handle, COORD3(x, 0.0f, 51.0f));
        BeginFrame();
        Draw(c.mTime);
        const tFrameCommands frame = Read();
        ASSERT_EQ(frame.mDraws.size(), 1u) << c.mTime;
        const tDraw& draw = frame.mDraws[0];
        EXPECT_EQ(draw.mPass, 1u) << c.mTime;
        EXPECT_EQ(draw.mInstances, c.mCount) << c.mTime;
        const COORD4* misc = Pushed("gParticleMisc");
        ASSERT_NE(misc, nullptr);
        EXPECT_EQ(*misc, c.mMisc) << c.mTime;
        ASSERT_GE(instance.mEffectDataStream, 0);
        const int32_t rows = GetEffectDataStreamElementCount(GetEffectDataStreamCapacity(instance.mEffectDataStream));
        EXPECT_LE(static_cast<int64_t>(misc->z) + (draw.mInstances + 9) / 10, 2 * 60) << c.mTime;
        EXPECT_LE(2 * 60, rows);
        EXPECT_LE(draw.mOffsets.at(1) + draw.mInstances, 8192u) << c.mTime;
    }
}

TEST_F(ParticleEmitterDraw, AJumpPastTheLastFrameWorthRecordingIsSpreadOverEveryFrameDue) {
    LoadParticlePasses({0, 1});
    tParticleEmitterFile trailing = PointEmitter();
    trailing.SetInt(PARAM_ATTACHMENT_MODE, 0);
    trailing.SetFloats(PARAM_KEY_TIMES, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f});
    const int32_t handle = Start(Define({trailing}));  // one burst of a second: frame 30 is the last recorded
    Draw(0.0f);
    mParticles.SetPosition(handle, COORD3(3.0f, 0.0f, 51.0f));
    BeginFrame();
    Draw(0.1f);  // frames 0 to 3
    mParticles.SetPosition(handle, COORD3(3.0f + 5.7f, 0.0f, 51.0f));
    BeginFrame();
    Draw(2.0f);  // frame 60 is due, frames 4 to 30 are recorded: the jump is spread over 57 frames
    const tFrameCommands frame = Read();
    ASSERT_EQ(frame.mMotion.size(), 27u);
    for (const tMotionRecord& record : frame.mMotion) EXPECT_FLOAT_EQ(record.mValues[3], 0.1f) << record.mSlot;
    EXPECT_NEAR(frame.mMotion.back().mValues[0], 3.0f + 27 * 0.1f, 1e-4f);
}

// Permanent sets made in a render object that has gone are forgotten, not released into the next one,
// where their handles may name other sets.
TEST(ParticleEmitterSets, SetsOfAGoneRenderObjectAreForgottenNotReleased) {
    tParticleEffectFile effect;
    effect.mName = "sets";
    effect.mEmitters = {PointEmitter()};
    const tBytes record = renderdata::ParticleEffectRecord(effect);
    cParticleEffect* table = nullptr;
    uint32_t generation = 0;
    {
        rendertesting::cNullRenderObject first;
        ASSERT_TRUE(first.IsCreated());
        table = CreateParticleEffects(1);
        ASSERT_TRUE(table[0].Load(record.data(), record.size(), "test.qzp"));
        table[0].mEmitters[0].BuildConstantSets();
        ASSERT_TRUE(table[0].mEmitters[0].HasConstantSets());
        generation = table[0].mEmitters[0].mConstantSetGeneration;
        EXPECT_EQ(generation, GetParticleRenderGeneration());
    }
    {
        rendertesting::cNullRenderObject second;
        ASSERT_TRUE(second.IsCreated());
        EXPECT_NE(GetParticleRenderGeneration(), generation);
        cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
        const int32_t before = stack->GetReleaseCount();
        table[0].mEmitters[0].ReleaseConstantSets();
        EXPECT_EQ(stack->GetReleaseCount(), before);
        EXPECT_FALSE(table[0].mEmitters[0].HasConstantSets());
        table[0].mEmitters[0].BuildConstantSets();
        EXPECT_EQ(table[0].mEmitters[0].mConstantSetGeneration, GetParticleRenderGeneration());
        DestroyParticleEffects(table);
    }
}

TEST_F(ParticleEmitterDraw, AHistoryLongerThanAnyStreamDrawsWithoutItAndIsLoggedOnce) {
    LoadParticlePasses({0, 1});
    tParticleEmitterFile trailing = PointEmitter();
    trailing.SetInt(PARAM_ATTACHMENT_MODE, 0);
    trailing.SetFloats(PARAM_KEY_TIMES, {0.0f, 5.0f, 10.0f, 15.0f, 20.5f});  // 615 frames
    const int32_t index = Define({trailing}, "long_trail");
    const int32_t first = Start(index, COORD3(0.0f, 0.0f, 51.0f), 1);
    const int32_t second = Start(index, COORD3(1.0f, 0.0f, 51.0f), 1);
    mParticles.SetPosition(first, COORD3(3.0f, 0.0f, 51.0f));
    mParticles.SetPosition(second, COORD3(4.0f, 0.0f, 51.0f));
    testing::internal::CaptureStdout();
    Draw(0.1f);
    const std::string log = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = log.find("long_trail"); at != std::string::npos; at = log.find("long_trail", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(mParticles.GetEffect(first)->mEffectDataStream, -1);
    EXPECT_EQ(mParticles.GetEffect(second)->mEffectDataStream, -1);
    const tFrameCommands frame = Read();
    ASSERT_EQ(frame.mDraws.size(), 2u);
    for (const tDraw& draw : frame.mDraws) EXPECT_EQ(draw.mPass, 0u);  // not the moving variant
}

TEST_F(ParticleEmitterDraw, ReplayedPassesDrawOnlyAlwaysDrawnEffectsAndResolvedTexturesBindOnStageZero) {
    LoadParticlePasses({0});
    mRender->LoadSystemTextures();  // the missing texture stands in for one that cannot be found
    const int32_t index = Define({PointEmitter()}, "sparks");
    testing::internal::CaptureStdout();
    mParticles.ResolveTextures();
    mParticles.ResolveTextures();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Missing texture spark, referenced by sparks"), std::string::npos);
    const int32_t texture = mParticles.GetDefinition(index)->mEmitters[0].mTexture;
    EXPECT_EQ(texture, mRender->GetMissingTexture());
    Start(index);
    Draw(0.5f, 1);
    tFrameCommands frame = Read();
    ASSERT_EQ(frame.mDraws.size(), 1u);
    EXPECT_EQ(frame.mDraws[0].mTextures.at(0), static_cast<uint32_t>(texture));
    mParticles.SetAlwaysDrawn(index, false);
    BeginFrame();
    Draw(0.5f, 1);
    EXPECT_TRUE(Read().mDraws.empty());
    BeginFrame();
    Draw(0.5f, 0);
    EXPECT_EQ(Read().mDraws.size(), 1u);
    mParticles.Clear();
    mRender->ReleaseSystemTextures();
}

}  // namespace
