// The model archive writer: every record written little-endian field by field, the nested
// "persistent.big" and the outer archive through the game's own archive writer.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/systemlib/common/hash.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"
#include "tools/renderdata/renderdata_local.h"

namespace renderdata {

namespace {

using namespace modelarchive;

// The cast keeps the bit pattern, so -1 is written as four FF bytes; the "none" values in these
// records rely on that.
void AppendI32(tBytes& bytes, int32_t value) { AppendU32(bytes, static_cast<uint32_t>(value)); }
void AppendFloats(tBytes& bytes, const float* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) AppendF32(bytes, values[i]);
}
// Builds "<object> <suffix>" or, from 0 upward, "<object> <suffix> <number>", as in "body Vertices
// 0". The result is cut at 127 characters, so object names must stay short enough for the suffix
// and number to survive: cEntryList tells entries apart by name alone.
std::string Named(const std::string& object, const char* suffix, int32_t number = -1) {
    char name[128];
    if (number >= 0)
        std::snprintf(name, sizeof(name), "%s %s %d", object.c_str(), suffix, number);
    else
        std::snprintf(name, sizeof(name), "%s %s", object.c_str(), suffix);
    return name;
}

// Writes one fixed-layout buffer record; the buffer's bytes go into an entry of their own. The
// element count is derived rather than stored: 96 bytes of 32-byte elements give 3, and a trailing
// partial element isn't counted. An element size of zero or less gives a count of 0 instead of a
// division by zero.
void AppendBufferHeader(tBytes& bytes, const std::string& name, const tModelBufferFile& buffer) {
    AppendText(bytes, name, BUFFER_NAME_BYTES);
    AppendU32(bytes, 0);   // data pointer, set while the buffer is made
    AppendI32(bytes, -1);  // handle
    AppendI32(bytes, buffer.mElementSize > 0 ? static_cast<int32_t>(buffer.mData.size() / buffer.mElementSize) : 0);
    AppendI32(bytes, buffer.mElementSize);
    AppendU32(bytes, 0);
}

// The entries of one archive by name, in the order they were first added.
class cEntryList {
public:
    // Adding a name again replaces the bytes but keeps the entry's first position. MakeModelImage
    // depends on this to let a model's own entries override generated ones.
    void Add(const std::string& name, tBytes bytes) {
        auto found = mIndex.find(name);
        if (found != mIndex.end()) {
            mEntries[found->second].mBytes = std::move(bytes);
            return;
        }
        // The index is taken before the push, when the size equals the position the new entry is
        // about to get. Entries are never removed, so stored positions stay valid.
        mIndex[name] = mEntries.size();
        mEntries.push_back({name, std::move(bytes), 0});
    }
    // Empty entries are left out: the archive writer takes none, and the loader reads them as missing.
    bool Image(tBytes* image) const {
        // Works on a filtered copy, so the list itself still holds its empty entries. Replacing an
        // entry with empty bytes is therefore a way to drop it from the image.
        std::vector<bigpack::tEntry> entries;
        for (const bigpack::tEntry& entry : mEntries)
            if (!entry.mBytes.empty()) entries.push_back(entry);
        return bigpack::MakeArchiveImage(entries, image);
    }

private:
    // Holds the archive order; mIndex maps a name to its position here, and Add keeps the two in
    // step.
    std::vector<bigpack::tEntry> mEntries;
    std::map<std::string, size_t> mIndex;
};

// Splits one mesh over two archives: vertex and index bytes go to the outer one, while headers,
// declarations, strips and commands go to the persistent one. The entries are tied together by the
// mesh name alone, so mesh names must be unique within a model or a later mesh replaces the
// earlier one's entries.
void WriteMesh(const tModelMeshFile& mesh, cEntryList& outer, cEntryList& persistent) {
    tBytes commands;
    tBytes strips;
    for (const tModelStripFile& strip : mesh.mStrips) {
        // A strip without commands keeps this marker, which sets it apart from a strip whose
        // commands start at byte 0.
        uint32_t offset = NO_OFFSET;
        int32_t block = strip.mBlockIndex;
        if (!strip.mCommands.empty()) {
            // The commands of all strips share one buffer, so the offset is read before this
            // strip's words are appended. It counts bytes: if the first strip has 10 words, the
            // second starts at 40.
            offset = static_cast<uint32_t>(commands.size());
            for (uint32_t word : strip.mCommands) AppendU32(commands, word);
            // A negative block index asks for it to be worked out: it becomes the position of the
            // strip's first CMD_RET, counted in words from the strip's own start. For the sequence
            // StripCommands builds, that return sits at word 9. If no return is found the index
            // stays 0.
            if (block < 0) {
                block = 0;
                for (size_t i = 0; i < strip.mCommands.size(); ++i) {
                    if (CommandOpcode(strip.mCommands[i]) == CMD_RET) {
                        block = static_cast<int32_t>(i);
                        break;
                    }
                    // Steps over the command's operands, so that a count or offset which happens
                    // to look like CMD_RET isn't taken for an opcode. The loop's own increment
                    // then moves past the command word.
                    i += GetCommandExtraWords(CommandOpcode(strip.mCommands[i]));
                }
            }
        }
        AppendI32(strips, strip.mMaterial);
        AppendU32(strips, strip.mFlags);
        AppendU32(strips, strip.mBlockFlags);
        AppendI32(strips, strip.mFirstNode);
        AppendI32(strips, strip.mNodeCount);
        AppendU32(strips, offset);
        // A strip with neither commands nor a given block index still has -1 here and is written
        // as 0.
        AppendI32(strips, block < 0 ? 0 : block);
    }
    tBytes header;
    AppendU32(header, mesh.mFlags);
    AppendU32(header, 0);
    // These four counts must match the number of records placed in the VBHeader, VDHeader,
    // IBHeader and RenderStrip entries below; both sides are taken from the same vectors.
    AppendI32(header, static_cast<int32_t>(mesh.mVertexBuffers.size()));
    AppendI32(header, static_cast<int32_t>(mesh.mDeclarations.size()));
    AppendI32(header, static_cast<int32_t>(mesh.mIndexBuffers.size()));
    AppendI32(header, static_cast<int32_t>(mesh.mStrips.size()));
    AppendI32(header, mesh.mNode);
    AppendU32(header, 0);
    AppendU32(header, 0);
    AppendFloats(header, mesh.mBoxMin, 3);
    AppendFloats(header, mesh.mBoxMax, 3);
    persistent.Add(mesh.mName, header);

    tBytes vertexHeaders, indexHeaders, declarationHeaders;
    for (size_t i = 0; i < mesh.mVertexBuffers.size(); ++i) {
        AppendBufferHeader(vertexHeaders, mesh.mName, mesh.mVertexBuffers[i]);
        // The number in the name is the buffer's position in the header table. A buffer without
        // data keeps its header, with a count of 0, but its data entry is dropped by Image.
        outer.Add(Named(mesh.mName, "Vertices", static_cast<int32_t>(i)), mesh.mVertexBuffers[i].mData);
    }
    for (size_t i = 0; i < mesh.mIndexBuffers.size(); ++i) {
        AppendBufferHeader(indexHeaders, mesh.mName, mesh.mIndexBuffers[i]);
        outer.Add(Named(mesh.mName, "Indices", static_cast<int32_t>(i)), mesh.mIndexBuffers[i].mData);
    }
    for (size_t i = 0; i < mesh.mDeclarations.size(); ++i) {
        AppendU32(declarationHeaders, 0);   // element list, set at load
        AppendI32(declarationHeaders, -1);  // declaration handle
        tBytes elements;
        // Copied so the end marker can be added without changing the mesh. Declarations in the
        // model therefore come without a terminator.
        std::vector<graphics::tVertexElement> list = mesh.mDeclarations[i];
        list.push_back(graphics::D3DDECL_END);
        for (const graphics::tVertexElement& element : list) {
            // Each element takes 8 bytes: stream and offset as 16-bit values, low byte first, then
            // four single bytes. With the end marker, the three elements of
            // StaticVertexDeclaration make 32 bytes.
            elements.push_back(static_cast<uint8_t>(element.mStream));
            elements.push_back(static_cast<uint8_t>(element.mStream >> 8));
            elements.push_back(static_cast<uint8_t>(element.mOffset));
            elements.push_back(static_cast<uint8_t>(element.mOffset >> 8));
            elements.push_back(element.mType);
            elements.push_back(element.mMethod);
            elements.push_back(element.mUsage);
            elements.push_back(element.mUsageIndex);
        }
        persistent.Add(Named(mesh.mName, "D3DVertexDesc", static_cast<int32_t>(i)), elements);
    }
    persistent.Add(Named(mesh.mName, "VBHeader"), vertexHeaders);
    persistent.Add(Named(mesh.mName, "IBHeader"), indexHeaders);
    persistent.Add(Named(mesh.mName, "VDHeader"), declarationHeaders);
    persistent.Add(Named(mesh.mName, "RenderStrip"), strips);
    persistent.Add(Named(mesh.mName, "CommandBuffer"), commands);
    persistent.Add(Named(mesh.mName, "InstanceSectionData"), mesh.mInstanceSectionData);
}

// Node animations go to the persistent archive, texture swaps and vertex animations to the outer
// one. Records are stored under the same names that MakeModelImage lists in the scene description.
void WriteAnimatedGeometry(const tModelFile& model, cEntryList& outer, cEntryList& persistent) {
    for (const tModelNodeAnimationFile& animation : model.mNodeAnimations) {
        tBytes record;
        AppendI32(record, animation.mNode);
        AppendF32(record, animation.mDuration);
        AppendI32(record, static_cast<int32_t>(animation.mKeys.size()));
        AppendU32(record, animation.mKey);
        AppendU32(record, animation.mSecondKey);
        AppendU32(record, 0);  // the loader points it at the keys
        // Every key is written as exactly ten floats, 40 bytes, so keys can be found by index.
        // Shorter keys are padded with zeros and extra values are dropped.
        for (const std::vector<float>& key : animation.mKeys)
            for (size_t i = 0; i < 10; ++i) AppendF32(record, i < key.size() ? key[i] : 0.0f);
        persistent.Add(animation.mName, record);
    }
    for (const tModelTextureSwapFile& swap : model.mTextureSwaps) {
        tBytes record;
        AppendText(record, swap.mBefore, 48);
        AppendText(record, swap.mAfter, 48);
        AppendU32(record, swap.mValue);
        // A pair count of zero or more is written as given, and a negative one is replaced by the
        // number of events. The pairs that follow come from mEvents in either case.
        AppendI32(record, swap.mPairCount >= 0 ? swap.mPairCount : static_cast<int32_t>(swap.mEvents.size()));
        AppendI32(record, swap.mSlot);
        for (const auto& [mesh, key] : swap.mEvents) {
            AppendI32(record, mesh);
            AppendI32(record, key);
        }
        outer.Add(swap.mName, record);
    }
    for (const tModelVertexAnimationFile& animation : model.mVertexAnimations) {
        tBytes record;
        AppendI32(record, animation.mMesh);
        AppendI32(record, animation.mAnimation);
        AppendU32(record, animation.mValue);
        AppendU32(record, animation.mKey);
        AppendU32(record, animation.mAnimated);
        outer.Add(animation.mName, record);
        tBytes count;
        AppendI32(count, static_cast<int32_t>(animation.mFrames.size()));
        // This entry and the frame entries are named by animation number, not by name, so two
        // vertex animations in a model need different numbers.
        outer.Add("_VERTEXANIM_" + std::to_string(animation.mAnimation) + "_", count);
        int32_t stride = 0;
        // Adds up the bytes per vertex from the element flags: bits 0 and 1 add 12 each, bit 2
        // adds 4 and bit 3 adds 8. All four set give 36, so a frame of 360 bytes holds 10
        // vertices. With none set the stride is 0 and the vertex count below is written as 0.
        for (uint32_t bit = 0; bit < 4; ++bit)
            if (animation.mElementFlags & (1u << bit)) stride += bit == 2 ? 4 : bit == 3 ? 8 : 12;
        for (size_t frame = 0; frame < animation.mFrames.size(); ++frame) {
            tBytes entry;
            AppendI32(entry, animation.mBufferCount);
            AppendI32(entry, animation.mStreamCount);
            AppendU32(entry, animation.mElementFlags);
            AppendI32(entry, stride > 0 ? static_cast<int32_t>(animation.mFrames[frame].size() / stride) : 0);
            entry.insert(entry.end(), animation.mFrames[frame].begin(), animation.mFrames[frame].end());
            outer.Add("ANIM_" + std::to_string(animation.mAnimation) + "_FRAME_" + std::to_string(frame) + "_", entry);
        }
    }
}

}  // namespace

// Builds a single flat archive: one table entry, which starts with the shape count, and one entry
// per shape numbered from 0. Returns whatever the archive writer reports.
bool MakeBlendShapeImage(const tBlendShapeFile& shapes, tBytes* image) {
    cEntryList entries;
    tBytes table;
    AppendI32(table, static_cast<int32_t>(shapes.mShapes.size()));
    for (uint32_t word : shapes.mTable) AppendU32(table, word);
    entries.Add("_BLENDTABLE_", table);
    for (size_t i = 0; i < shapes.mShapes.size(); ++i) {
        const tBlendShapeFile::tShape& shape = shapes.mShapes[i];
        tBytes entry;
        AppendU32(entry, shape.mFirstWord);
        AppendI32(entry, static_cast<int32_t>(shape.mParts.size()));
        for (const std::vector<float>& part : shape.mParts) {
            // The count and the loop must agree on whole triples. A part of 7 floats gives 2, and
            // the loop stops after k = 3, leaving the last float out. Testing k + 2 against the
            // size also copes with an empty part, where subtracting from the unsigned size would
            // wrap.
            AppendI32(entry, static_cast<int32_t>(part.size() / 3));
            for (size_t k = 0; k + 2 < part.size(); k += 3) AppendFloats(entry, &part[k], 3);
        }
        entries.Add("_BLENDSHAPE_" + std::to_string(i) + "_", entry);
    }
    return entries.Image(image);
}

// Builds the commands for one indexed triangle list: bind declaration, vertex buffer and index
// buffer, draw, return. The draw word is followed by five operand words, with the vertex count
// third and the index count fifth. The vertex buffer's index goes in the upper 16 bits of its
// word, so it must fit in 16 bits. The closing CMD_RET is what WriteMesh searches for.
std::vector<uint32_t> StripCommands(int32_t declaration, int32_t vertexBuffer, int32_t indexBuffer,
                                    uint32_t vertexCount, uint32_t indexCount) {
    return {MakeCommand(SET_VERTEX_DECL, static_cast<uint32_t>(declaration)),
            (static_cast<uint32_t>(vertexBuffer) << 16) | SET_VERTEX_BUFFER,
            MakeCommand(SET_INDEX_BUFFER, static_cast<uint32_t>(indexBuffer)),
            MakeCommand(CMD_DRAW_INDEXED, PRIM_TRIANGLE_LIST),
            0,
            0,
            vertexCount,
            0,
            indexCount,
            MakeCommand(CMD_RET, 0)};
}

// Offsets follow from the element sizes, 12 + 12 + 8, so a vertex is 32 bytes. No end marker is
// included, because WriteMesh adds it.
std::vector<graphics::tVertexElement> StaticVertexDeclaration() {
    using namespace graphics;
    return {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
            {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}};
}

// Extends the static layout, whose 32 bytes stay unchanged at the front, with three 4-byte
// elements. A skinned vertex is 44 bytes. The weights are normalized bytes, with 255 read as 1.0,
// while the bone indices are plain bytes. Any change to the static layout's size must move these
// offsets too.
std::vector<graphics::tVertexElement> SkinnedVertexDeclaration() {
    using namespace graphics;
    std::vector<tVertexElement> elements = StaticVertexDeclaration();
    elements.push_back({0, 32, D3DDECLTYPE_UBYTE4N, 0, D3DDECLUSAGE_BLENDWEIGHT, 0});
    elements.push_back({0, 36, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0});
    elements.push_back({0, 40, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0});
    return elements;
}

// Fills both entry lists, applies the model's own entries, then packs the persistent list and adds
// it to the outer one. Returns false if either archive can't be made.
bool MakeModelImage(const tModelFile& model, tBytes* image) {
    cEntryList outer, persistent;
    // Counts every scene record appended below, whatever its type; SceneHeader stores it, so each
    // append needs its increment.
    int32_t records = 0;
    tBytes scene;
    for (const tModelMeshFile& mesh : model.mMeshes) {
        AppendText(scene, mesh.mName, SCENE_NAME_BYTES);
        AppendU32(scene, mesh.mCollision ? SCENE_COLLISION_MESH : SCENE_MESH);
        ++records;
    }
    for (const tModelNodeFile& node : model.mNodes) {
        AppendText(scene, node.mName, SCENE_NAME_BYTES);
        AppendU32(scene, SCENE_NODE);
        ++records;
    }
    for (const tModelNodeAnimationFile& animation : model.mNodeAnimations) {
        AppendText(scene, animation.mName, SCENE_NAME_BYTES);
        AppendU32(scene, SCENE_NODE_ANIMATION);
        ++records;
    }
    for (const tModelTextureSwapFile& swap : model.mTextureSwaps) {
        AppendText(scene, swap.mName, SCENE_NAME_BYTES);
        AppendU32(scene, SCENE_TEXTURE_SWAP);
        ++records;
    }
    for (const tModelVertexAnimationFile& animation : model.mVertexAnimations) {
        AppendText(scene, animation.mName, SCENE_NAME_BYTES);
        AppendU32(scene, SCENE_VERTEX_ANIMATION);
        ++records;
    }
    // These add lines to the scene description and nothing else; any bytes behind them have to
    // come in through the model's own entries.
    for (const auto& [name, type] : model.mSceneRecords) {
        AppendText(scene, name, SCENE_NAME_BYTES);
        AppendU32(scene, type);
        ++records;
    }
    // Twelve zero bytes come first, which puts the record count at offset 12 and the material
    // count at offset 16.
    tBytes header(12, 0);
    AppendI32(header, records);
    AppendI32(header, static_cast<int32_t>(model.mMaterials.size()));
    outer.Add("SceneHeader", header);
    outer.Add("SceneDescription", scene);
    tBytes attribute;
    AppendU32(attribute, model.mAttribute);
    outer.Add("_ATTRIBUTE_", attribute);

    tBytes materials, slots;
    int32_t slotCount = 0;
    for (size_t i = 0; i < model.mMaterials.size(); ++i) {
        const tModelMaterialFile& material = model.mMaterials[i];
        // A material number of 0 means "not given" and becomes the one-based position, so the
        // first material gets 1.
        AppendI32(materials, material.mNumber != 0 ? material.mNumber : static_cast<int32_t>(i) + 1);
        AppendU32(materials, 0);
        AppendI32(materials, static_cast<int32_t>(material.mSlots.size()));
        // The slots of all materials share one array, and this is the byte offset of the
        // material's first slot. If the first material has 2 slots, the second starts at 2 *
        // TEXTURE_SLOT_BYTES. The fields written per slot below must add up to that size, or later
        // offsets point into the wrong slot.
        AppendU32(materials,
                  material.mSlots.empty() ? NO_OFFSET : static_cast<uint32_t>(slotCount) * TEXTURE_SLOT_BYTES);
        AppendFloats(materials, material.mEnvironment, 4);
        AppendU32(materials, material.mBoundSetKey);
        for (const tModelTextureSlotFile& slot : material.mSlots) {
            AppendU32(slots, 0);
            AppendText(slots, slot.mName, 48);
            AppendU32(slots, 0);
            AppendU32(slots, HashTextCrc(slot.mName.c_str()));
            for (uint32_t word : slot.mTextureState) AppendU32(slots, word);
            ++slotCount;
        }
    }
    outer.Add("MatArray", materials);
    outer.Add("MatTextureInfoArray", slots);

    tBytes hierarchy;
    for (size_t i = 0; i < model.mNodes.size(); ++i) {
        const tModelNodeFile& node = model.mNodes[i];
        tBytes entry;
        AppendI32(entry, node.mParent);
        AppendU32(entry, node.mValue);
        AppendU32(entry, node.mFlag ? 1u : 0u);
        AppendFloats(entry, node.mScale, 3);
        AppendFloats(entry, node.mTranslation, 3);
        AppendFloats(entry, node.mRotation, 4);
        // Node entries sit in the outer archive under the bare node name, so a node must not share
        // its name with another outer entry.
        outer.Add(node.mName, entry);
        AppendI32(hierarchy, static_cast<int32_t>(i));
        AppendI32(hierarchy, node.mParent);
    }
    persistent.Add("_BONEHIERARCHY_", hierarchy);
    // Reserves zero-filled room, sized by the node count: 10 nodes give a map of 40 bytes. Zeros
    // still count as content, so Image keeps these entries.
    if (model.mNodeStorage && !model.mNodes.empty()) {
        persistent.Add("mBoneIDHierarchyMapIndex", tBytes(model.mNodes.size() * 4, 0));
        persistent.Add("mRenderTransforms", tBytes(model.mNodes.size() * NODE_RECORD_BYTES, 0));
    }

    for (const tModelMeshFile& mesh : model.mMeshes) WriteMesh(mesh, outer, persistent);
    tBytes combinedVertices, combinedIndices;
    for (const tModelBufferFile& buffer : model.mCombinedVertexBuffers) {
        AppendBufferHeader(combinedVertices, "Combined", buffer);
        // Combined buffers are named by element size, as in "Combined Vertices 32", so there can
        // be one vertex and one index buffer per size.
        outer.Add("Combined Vertices " + std::to_string(buffer.mElementSize), buffer.mData);
    }
    for (const tModelBufferFile& buffer : model.mCombinedIndexBuffers) {
        AppendBufferHeader(combinedIndices, "Combined", buffer);
        outer.Add("Combined Indices " + std::to_string(buffer.mElementSize), buffer.mData);
    }
    persistent.Add("Combined_VBHeader", combinedVertices);
    persistent.Add("Combined_IBHeader", combinedIndices);

    tBytes locators, strings, locatorCount;
    for (const tModelLocatorFile& locator : model.mLocators) {
        AppendU32(locators, locator.mNameHash);
        AppendFloats(locators, locator.mRotation, 4);
        AppendFloats(locators, locator.mTranslation, 3);
        AppendI32(locators, locator.mNode);
        // The offset is read before the name is appended. If "door" is the first name it gets 0
        // and takes 5 bytes with its terminator, so the next name starts at 5. Unnamed locators
        // add nothing to the string storage.
        AppendU32(locators, locator.mName.empty() ? NO_OFFSET : static_cast<uint32_t>(strings.size()));
        if (!locator.mName.empty()) {
            strings.insert(strings.end(), locator.mName.begin(), locator.mName.end());
            strings.push_back(0);
        }
        AppendI32(locators, locator.mType);
        AppendU32(locators, locator.mGameWords[0]);
        AppendU32(locators, locator.mGameWords[1]);
    }
    if (!model.mLocators.empty()) {
        AppendI32(locatorCount, static_cast<int32_t>(model.mLocators.size()));
        persistent.Add("NumLocatorArray", locatorCount);
        persistent.Add("LocatorArray", locators);
        persistent.Add("__STRING_STORAGE__", strings);
    }
    tBytes mirrors;
    for (const tModelMirrorFile& mirror : model.mMirrors) {
        AppendFloats(mirrors, mirror.mPosition, 3);
        AppendFloats(mirrors, mirror.mNormal, 3);
        AppendF32(mirrors, mirror.mWidth);
        AppendF32(mirrors, mirror.mHeight);
        AppendU32(mirrors, mirror.mIdentifier);
    }
    persistent.Add("MirrorData", mirrors);

    WriteAnimatedGeometry(model, outer, persistent);
    // Has to run after everything generated has been added, so that these entries replace
    // generated ones of the same name, and before the persistent list is packed, so that overrides
    // inside it are included.
    for (const tModelEntryFile& entry : model.mEntries)
        (entry.mPersistent ? persistent : outer).Add(entry.mName, entry.mBytes);
    tBytes persistentImage;
    // The nested archive is built even when an override takes its place, so a failure here still
    // fails the whole model.
    if (!persistent.Image(&persistentImage)) return false;
    // An explicit empty "persistent.big" override leaves the nested archive out.
    bool persistentOverridden = false;
    // The outer list alone can't tell that "persistent.big" was supplied by the model, and adding
    // the generated image would replace it. Entries marked persistent don't count, since they land
    // inside the nested archive.
    for (const tModelEntryFile& entry : model.mEntries)
        persistentOverridden |= !entry.mPersistent && entry.mName == "persistent.big";
    if (!persistentOverridden) outer.Add("persistent.big", persistentImage);
    return outer.Image(image);
}

}  // namespace renderdata
