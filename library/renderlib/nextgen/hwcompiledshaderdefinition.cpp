// Compiled shader definitions: reading their records, pass selection and the tables' queries.
#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"

#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/shaderrecord_local.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringhashlist.h"
#include "library/systemlib/common/textscan.h"
#include "platform/graphics/shaderprogram.h"

namespace {

// The fewest bytes one stored item takes, which bounds a count before anything is allocated.
constexpr uint64_t MIN_PASS_BYTES = 6 * 4;          // key, code, hash, count, hash, count
constexpr uint64_t MIN_RUNTIME_PASS_BYTES = 2 * 4;  // name length, value count
constexpr uint64_t MIN_DESCRIPTOR_BYTES = 28;       // name length, five words, two flags, padding
// Two 32-bit words, as ReadVertexElement takes them.
constexpr uint64_t VERTEX_ELEMENT_BYTES = 8;

// Unpacks an element from two words, lowest bits first. A first word of 0x000C0001 is stream 1 at
// offset 12; a second word of 0x01050002 is type 2, method 0, usage 5 and usage index 1. Nothing
// is validated here: the vertex definition's Read checks the finished list.
bool ReadVertexElement(cShaderRecordReader& reader, graphics::tVertexElement* element) {
    uint32_t first = 0;
    uint32_t second = 0;
    if (!reader.U32(&first) || !reader.U32(&second)) return false;
    element->mStream = static_cast<uint16_t>(first & 0xFFFFu);
    element->mOffset = static_cast<uint16_t>(first >> 16);
    element->mType = static_cast<uint8_t>(second & 0xFFu);
    element->mMethod = static_cast<uint8_t>((second >> 8) & 0xFFu);
    element->mUsage = static_cast<uint8_t>((second >> 16) & 0xFFu);
    element->mUsageIndex = static_cast<uint8_t>(second >> 24);
    return true;
}

// A record's array of a checked count (none for 0); false when the block could not be made.
template <typename T>
bool AllocateArray(uint32_t count, T** array, int32_t* arrayCount) {
    // Success with the array and its count untouched, so the caller must have set them to null and
    // 0 beforehand; the Free at the start of each Read does that.
    if (count == 0) return true;
    *array = new (MAP_RENDER_SHADERS, 0, MEM_PERM, 16) T[count];
    if (*array == nullptr) return false;
    *arrayCount = static_cast<int32_t>(count);
    return true;
}

// The file names a pass lists are not needed at run time; the first pass must list none.
bool SkipFileNames(cShaderRecordReader& reader, bool firstPass) {
    uint32_t count = 0;
    if (!reader.Count(&count, 4)) return false;
    if (firstPass) dbAssert(count == 0 && "num_file_names == 0");
    // Widened before multiplying: in 32 bits a count of 0x40000000 would wrap to a skip of 0
    // bytes.
    return reader.Skip(static_cast<uint64_t>(count) * 4);
}

}  // namespace

// The number of registers a stage has of one type. Unknown stages and types give 0, which makes
// the range check in ReadDescriptor refuse them, since a descriptor takes at least one register.
uint32_t GetShaderRegisterFileSize(uint32_t stage, uint32_t registerType) {
    if (stage != SHADER_STAGE_VERTEX && stage != SHADER_STAGE_PIXEL) return 0;
    switch (registerType) {
        case SHADER_REGISTER_FLOAT:
            return stage == SHADER_STAGE_VERTEX ? graphics::MAX_VERTEX_SHADER_CONSTANTS
                                                : graphics::MAX_PIXEL_SHADER_CONSTANTS;
        case SHADER_REGISTER_INTEGER:
        case SHADER_REGISTER_BOOLEAN: return 16;
        default: return 0;
    }
}

// ---- Descriptors ----

tShaderConstantDescriptor::~tShaderConstantDescriptor() {
    // The descriptor owns the blocks of these three values, which ReadTweakableValue made. This
    // runs for each element when a definition deletes its array, including descriptors that were
    // never tweakable or were only half read.
    shaderrecord::FreeValueBlock(&mTweakableParameter.mDefault);
    shaderrecord::FreeValueBlock(&mTweakableParameter.mMinimum);
    shaderrecord::FreeValueBlock(&mTweakableParameter.mMaximum);
}

namespace {

// Reads one value in the shape the descriptor declares, so the descriptor's type and counts must
// have been read and checked first. The copy gives the value a block of its own, which the
// descriptor's destructor frees.
bool ReadTweakableValue(cShaderRecordReader& reader, const tShaderConstantDescriptor& descriptor, tShaderValue* value) {
    const uint8_t* source = nullptr;
    if (!shaderrecord::ReadValue(reader, descriptor.mRegisterType, descriptor.mComponentCount,
                                 descriptor.mRegisterCount, value, &source))
        return false;
    return shaderrecord::CopyValueBlock(value, source);
}

bool ReadDescriptor(cShaderRecordReader& reader, uint32_t stage, tShaderConstantDescriptor* descriptor) {
    if (!reader.String(descriptor->mName, tShaderConstantDescriptor::NAME_LENGTH) || !reader.Pad()) return false;
    if (!reader.U32(&descriptor->mNameHash) || !reader.U32(&descriptor->mFirstRegister) ||
        !reader.U32(&descriptor->mRegisterType) || !reader.U32(&descriptor->mComponentCount) ||
        !reader.U32(&descriptor->mRegisterCount) || !reader.U8(&descriptor->mUsed) ||
        !reader.U8(&descriptor->mTweakable) || !reader.Pad())
        return false;
    // The uploader writes first register + count registers of the file: both come from the archive.
    const uint32_t file = GetShaderRegisterFileSize(stage, descriptor->mRegisterType);
    // A register count of 0 still takes one register. The 64-bit type also keeps the sum below
    // from wrapping when the first register is close to the 32-bit limit. With a file of 16
    // integer registers, first register 12 and count 4 reach 16 and fit; 14 and 4 reach 18 and are
    // refused.
    const uint64_t registers = descriptor->mRegisterCount > 1 ? descriptor->mRegisterCount : 1;
    if (!shaderrecord::IsValueShapeValid(stage, descriptor->mRegisterType, descriptor->mComponentCount,
                                         descriptor->mRegisterCount) ||
        descriptor->mFirstRegister + registers > file)
        return reader.Fail();
    // The record holds parameter data only for tweakable descriptors; reading on here would take
    // the bytes of the next descriptor.
    if (descriptor->mTweakable == 0) return true;
    tShaderTweakableParameter& parameter = descriptor->mTweakableParameter;
    // The chain follows the stored order and stops at the first failure. Blocks made up to then
    // stay with the descriptor, whose destructor frees them.
    return reader.U32(&parameter.mKind) && ReadTweakableValue(reader, *descriptor, &parameter.mDefault) &&
           ReadTweakableValue(reader, *descriptor, &parameter.mMinimum) &&
           ReadTweakableValue(reader, *descriptor, &parameter.mMaximum) &&
           reader.String(parameter.mName, tShaderTweakableParameter::NAME_LENGTH) && reader.Pad();
}

// The string list maps hashes back to names for messages only: without room a name is left out.
void AddDescriptorName(cStringHashList* strings, const char* name) {
    if (strings == nullptr || name[0] == '\0' || strings->GetMaxStrings() == 0) return;
    // Looked up by hash, so a name that several shaders use takes one place in the list.
    if (strings->FindString(HashTextCrc(name)) != nullptr) return;
    if (strings->GetNumStrings() >= strings->GetMaxStrings()) return;
    strings->AddString(name);
}

}  // namespace

// Gives each descriptor its registry index and records its name. Either part of the context may be
// null: without a registry the indices stay as they were, without a string list no names are kept.
// Call it only on fully read descriptors, since it touches lists shared with other definitions.
void ResolveDescriptorConstants(tShaderConstantDescriptor* descriptors, int32_t count,
                                const tShaderLoadContext& context) {
    for (int32_t i = 0; i < count; ++i) {
        tShaderConstantDescriptor& descriptor = descriptors[i];
        if (context.mConstants) descriptor.mConstantIndex = context.mConstants->GetConstantIndex(descriptor.mNameHash);
        AddDescriptorName(context.mStrings, descriptor.mName);
    }
}

// ---- Vertex and pixel definitions ----

cCompiledShaderDefinitionBase::~cCompiledShaderDefinitionBase() { cCompiledShaderDefinitionBase::Free(); }

// Safe to call repeatedly, which the destructors and Read depend on. Deleting the array runs the
// descriptor destructors and so frees the tweakable blocks. The device shader handle is only set
// back to -1; no reference is dropped here.
void cCompiledShaderDefinitionBase::Free() {
    delete[] mDescriptors;
    mDescriptors = nullptr;
    mDescriptorCount = 0;
    mProgramHash = 0;
    mTrailingValue = 0;
    mDeviceShader = -1;
}

bool cCompiledShaderDefinitionBase::Read(cShaderRecordReader& reader, const tShaderLoadContext& context) {
    // Reading into a used record must not leak its old descriptors, and ReadDescriptorBlock
    // expects an empty one.
    Free();
    if (ReadDescriptorBlock(reader, context)) return true;
    Free();
    return false;
}

// The part that both kinds of definition share. On failure it returns with whatever it had read so
// far, so the caller must call Free; the vertex definition relies on this to drop its declaration
// in the same step.
bool cCompiledShaderDefinitionBase::ReadDescriptorBlock(cShaderRecordReader& reader,
                                                        const tShaderLoadContext& context) {
    uint32_t count = 0;
    if (!reader.U32(&mProgramHash) || !reader.Count(&count, MIN_DESCRIPTOR_BYTES)) return false;
    // The count is already bounded by the bytes left, at MIN_DESCRIPTOR_BYTES each, so a corrupt
    // count cannot ask for an enormous array.
    if (!AllocateArray(count, &mDescriptors, &mDescriptorCount)) return reader.Fail();
    for (int32_t i = 0; i < mDescriptorCount; ++i)
        if (!ReadDescriptor(reader, GetStage(), &mDescriptors[i])) return false;
    if (!reader.U32(&mTrailingValue)) return false;
    // Comes after the last read, so that a refused record adds neither constants nor names to the
    // shared lists.
    ResolveDescriptorConstants(mDescriptors, mDescriptorCount, context);
    return true;
}

// The qualified call names the Free of this class, which goes on to the base's. The base
// destructor then calls its own Free once more and finds nothing left to delete.
cCompiledVertexShaderDefinition::~cCompiledVertexShaderDefinition() { cCompiledVertexShaderDefinition::Free(); }

void cCompiledVertexShaderDefinition::Free() {
    // The reference goes back to the manager it came from, so that manager must outlive the
    // definition. The handle is also reset below for the case where no manager was kept.
    if (mVertexDeclaration != -1 && mDeclarations) mDeclarations->ReleaseVertexDeclaration(&mVertexDeclaration);
    mVertexDeclaration = -1;
    mDeclarations = nullptr;
    cCompiledShaderDefinitionBase::Free();
}

bool cCompiledVertexShaderDefinition::Read(cShaderRecordReader& reader, const tShaderLoadContext& context) {
    Free();
    uint32_t count = 0;
    if (!reader.Count(&count, VERTEX_ELEMENT_BYTES)) return false;
    // The list must end in the end marker, hold nothing but known types and fit a declaration.
    if (count == 0 || count > static_cast<uint32_t>(MAX_NUM_VERTEX_ELEMENTS)) return reader.Fail();
    graphics::tVertexElement elements[MAX_NUM_VERTEX_ELEMENTS];
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadVertexElement(reader, &elements[i])) return false;
    // The marker test comes first: it guarantees that CountElements meets an end marker within the
    // entries filled above and does not run on into unset ones. The count must then match exactly.
    // Five entries with a marker already in the third give 2 and not 4, and are refused.
    if (!graphics::IsDeclarationEnd(elements[count - 1]) ||
        cVertexDeclarationManager::CountElements(elements) != static_cast<int32_t>(count - 1))
        return reader.Fail();
    if (context.mDeclarations) {
        // Kept so that Free can return the reference.
        mDeclarations = context.mDeclarations;
        mVertexDeclaration = context.mDeclarations->CreateVertexDeclaration(elements);
        // Not a refusal: the definition still loads and its declaration handle stays -1, so users
        // of the handle must expect that value.
        if (mVertexDeclaration == -1) dbLog("Vertex shader definition: no vertex declaration could be made\n");
    }
    if (ReadDescriptorBlock(reader, context)) return true;
    Free();
    return false;
}

cCompiledPixelShaderDefinition::~cCompiledPixelShaderDefinition() = default;

// ---- Shader definitions ----

cCompiledShaderDefinition::~cCompiledShaderDefinition() { Free(); }

// Both arrays hold plain records without references to other tables: a pass names its shader
// definitions by hash, so nothing needs releasing here.
void cCompiledShaderDefinition::Free() {
    delete[] mPasses;
    mPasses = nullptr;
    mPassCount = 0;
    delete[] mRuntimePasses;
    mRuntimePasses = nullptr;
    mRuntimePassCount = 0;
    mId = 0;
    mValue = 0;
    mName[0] = '\0';
}

bool cCompiledShaderDefinition::Read(cShaderRecordReader& reader) {
    Free();
    uint32_t count = 0;
    // From here on each step runs only while read is true. The first failure therefore skips
    // everything after it and ends in the one Free at the bottom, whichever array was being
    // filled.
    bool read = reader.U32(&mId) && reader.U32(&mValue) && reader.Count(&count, MIN_PASS_BYTES);
    // A definition without passes has nothing a draw could select.
    if (read && count == 0) read = reader.Fail();
    read = read && AllocateArray(count, &mPasses, &mPassCount);
    for (int32_t i = 0; read && i < mPassCount; ++i) {
        tCompiledShaderPass& pass = mPasses[i];
        uint32_t code = 0;
        read = reader.U32(&pass.mKey) && reader.U32(&code) && reader.U32(&pass.mVertexShaderDefinitionHash) &&
               SkipFileNames(reader, i == 0) && reader.U32(&pass.mPixelShaderDefinitionHash) &&
               SkipFileNames(reader, i == 0);
        // Only the low 16 bits are kept. SelectPass compares this code with a 32-bit context, so a
        // context with higher bits set can match a pass by its kind alone.
        pass.mCode = static_cast<uint16_t>(code & 0xFFFFu);
    }
    // The same count variable now takes the number of runtime passes; the loop above is done with
    // it, as mPassCount holds the number of passes.
    read = read && reader.String(mName, NAME_LENGTH) && reader.Pad() && reader.Count(&count, MIN_RUNTIME_PASS_BYTES);
    read = read && AllocateArray(count, &mRuntimePasses, &mRuntimePassCount);
    for (int32_t i = 0; read && i < mRuntimePassCount; ++i) {
        tRuntimeShaderPass& pass = mRuntimePasses[i];
        uint32_t values = 0;
        read = reader.String(pass.mName, tRuntimeShaderPass::NAME_LENGTH) && reader.Pad() && reader.Count(&values, 4);
        // The values go into room for 64.
        if (read && values > static_cast<uint32_t>(tRuntimeShaderPass::MAX_VALUES)) read = reader.Fail();
        for (uint32_t v = 0; read && v < values; ++v) {
            uint32_t value = 0;
            read = reader.U32(&value);
            pass.mValues[v] = static_cast<int32_t>(value);
        }
        // Set only after all values were read, so the count never covers entries that were not
        // filled.
        if (read) pass.mValueCount = static_cast<int32_t>(values);
    }
    if (read) return true;
    Free();
    return false;
}

// Returns the index of the pass to draw with, or -1 when none fits. The low four bits of a pass
// code are its kind. With exactKind only the kind counts: the first pass of the context's kind
// wins, else the last pass of kind 0. For codes 0x10, 0x03 and 0x20, a context of kind 3 gives
// index 1 and one of kind 5 gives index 2.
int32_t cCompiledShaderDefinition::SelectPass(uint32_t context, bool exactKind) const {
    const uint32_t kind = context & 0xFu;
    if (exactKind) {
        int32_t lastKindZero = -1;
        for (int32_t i = 0; i < mPassCount; ++i) {
            const uint32_t passKind = mPasses[i].mCode & 0xFu;
            if (passKind == kind) return i;
            if (passKind == 0) lastKindZero = i;
        }
        return lastKindZero;
    }
    // The context without its render context index (bits 0-3) and bits 9-10, for the kind-0 fallback.
    const uint32_t masked = context & ~0x60Fu;
    // An equal code wins at once. Otherwise the last pass of the same non-zero kind is preferred
    // to a kind 0 pass with the masked code. Context 0x613 masks to 0x010: passes 0x010 and 0x023
    // give index 1 by kind 3, while 0x010 alone gives index 0.
    int32_t lastKind = -1;
    int32_t lastMasked = -1;
    for (int32_t i = 0; i < mPassCount; ++i) {
        const uint32_t code = mPasses[i].mCode;
        if (code == context) return i;
        const uint32_t passKind = code & 0xFu;
        // Kind 0 is left out, so that a context of kind 0 cannot take just any kind 0 pass; it
        // needs an equal or masked code.
        if (passKind != 0 && passKind == kind) lastKind = i;
        if (passKind == 0 && code == masked) lastMasked = i;
    }
    return lastKind != -1 ? lastKind : lastMasked;
}

// Counts marked passes from 0. With passes 1 and 4 marked, n = 0 gives 1 and n = 1 gives 4. For a
// larger or negative n the result is 0, the first pass, so 0 does not prove that pass is marked.
int32_t cCompiledShaderDefinition::GetNthMarkedPass(int32_t n) const {
    int32_t seen = 0;
    for (int32_t i = 0; i < mPassCount; ++i) {
        if ((mPasses[i].mCode & MARKED_PASS_BIT) == 0) continue;
        if (seen == n) return i;
        ++seen;
    }
    return 0;
}

// A linear search that ignores case and returns the id of the first match in table order. A result
// of 0 means no match or a null name.
uint32_t cCompiledShaderDefinitionManager::FindByName(const char* name) const {
    if (name == nullptr) return 0;
    for (int32_t position = 0; position < GetCount(); ++position) {
        const cCompiledShaderDefinition& definition = GetObject(GetHandleAt(position));
        if (CompareTextNoCase(definition.GetName(), name, cCompiledShaderDefinition::NAME_LENGTH) == 0)
            return definition.GetId();
    }
    return 0;
}

void cCompiledShaderDefinitionManager::DumpDefinitionList() const {
    dbLog("<cCompiledShaderDefinitionManager shader definition list>\n");
    for (int32_t position = 0; position < GetCount(); ++position) {
        const cCompiledShaderDefinition& definition = GetObject(GetHandleAt(position));
        dbLog("0x%08X : %s\n", definition.GetId(), definition.GetName());
    }
    dbLog("\n\n");
}

// ---- Device shaders ----

int32_t cDeviceShaderManager::CreateShader(uint32_t hash, uint32_t stage, const void* code, uint32_t bytes) {
    // A known hash keeps its handle and has its device object replaced, so holders of the handle
    // get the new object. No reference is added in that case, unlike in
    // cBoundShaderConstantSetManager::LoadSet.
    int32_t handle = FindHandle(hash);
    if (handle == -1) handle = AllocateHandle(hash);
    if (handle == -1) return -1;
    tDeviceShaderRecord& record = mRecords[handle];
    if (record.mObject != 0 && mDevice) mDevice->Release(record.mObject);
    // Cleared before anything can return, so the record never keeps an object that was just
    // released.
    record.mObject = 0;
    record.mProgramHash = hash;
    // Without a device the record still exists under its hash, with object 0.
    if (!mDevice) return handle;
    record.mObject = stage == graphics::SHADER_PROGRAM_STAGE_VERTEX ? mDevice->CreateVertexShader(code, bytes)
                                                                    : mDevice->CreatePixelShader(code, bytes);
    // The handle is returned even so: a valid handle does not promise an object, and users must
    // check for 0.
    if (record.mObject == 0) dbLog("%s: the device made no shader of program 0x%08X\n", GetName(), hash);
    return handle;
}

void cDeviceShaderManager::OnLastRelease(int32_t handle) {
    tDeviceShaderRecord& record = mRecords[handle];
    // The object is released while the record still names it; only then does the base class get
    // the handle.
    if (record.mObject != 0 && mDevice) mDevice->Release(record.mObject);
    record.mObject = 0;
    record.mProgramHash = 0;
    cCompiledRecordManager::OnLastRelease(handle);
}
