// Compiled shader definitions as the game loads them from the shader archives: a definition is a named
// list of passes, each naming a vertex and a pixel definition by hash; those carry the device program's
// hash and the constants the program reads. The game never compiles shaders; it only reads these.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/refmanager.h"
#include "platform/graphics/graphics.h"

class cShaderRecordReader;
class cVertexDeclarationManager;
class cShaderConstantNameRegistry;
class cStringHashList;

// Register types of a descriptor and of a bound set's pairs.
enum : uint32_t {
    SHADER_REGISTER_FLOAT = 0,
    SHADER_REGISTER_INTEGER = 1,
    SHADER_REGISTER_BOOLEAN = 2,
};
// Stages of a bound set's pairs (and of the register files a descriptor names).
enum : uint32_t {
    SHADER_STAGE_VERTEX = 1,
    SHADER_STAGE_PIXEL = 2,
};
// The registers of one (stage, type) file; 0 for a stage or type that does not exist.
uint32_t GetShaderRegisterFileSize(uint32_t stage, uint32_t registerType);

// A constant value as stored: up to one register inline (n words, or one byte for booleans); two or more
// registers in a block the value's owner keeps (r x 4 words, or r bytes for booleans).
struct tShaderValue {
    uint32_t mInline[4] = {};
    uint8_t* mBlock = nullptr;
    uint32_t mBlockBytes = 0;
};

// What the loaders need beside the record: where declarations, constant records and names go. Any of
// them may be null (tests, fuzzing): what it would make is then left unset.
struct tShaderLoadContext {
    cVertexDeclarationManager* mDeclarations = nullptr;
    cShaderConstantNameRegistry* mConstants = nullptr;
    cStringHashList* mStrings = nullptr;
};

struct tShaderTweakableParameter {
    static constexpr int32_t NAME_LENGTH = 32;  // 31 characters kept
    uint32_t mKind = 0;
    tShaderValue mDefault;
    tShaderValue mMinimum;
    tShaderValue mMaximum;
    char mName[NAME_LENGTH] = {};
};

// One constant a program reads. The name hash, not the text, identifies the constant; the registry
// index is resolved at load (-1 when the registry had no room).
struct tShaderConstantDescriptor {
    static constexpr int32_t NAME_LENGTH = 32;  // 31 characters kept
    char mName[NAME_LENGTH] = {};
    uint32_t mNameHash = 0;
    uint32_t mFirstRegister = 0;
    uint32_t mRegisterType = SHADER_REGISTER_FLOAT;
    uint32_t mComponentCount = 0;
    uint32_t mRegisterCount = 0;
    uint8_t mUsed = 0;
    uint8_t mTweakable = 0;
    tShaderTweakableParameter mTweakableParameter;
    int32_t mConstantIndex = -1;

    tShaderConstantDescriptor() = default;
    ~tShaderConstantDescriptor();
    tShaderConstantDescriptor(const tShaderConstantDescriptor&) = delete;
    tShaderConstantDescriptor& operator=(const tShaderConstantDescriptor&) = delete;
};

// Each descriptor's constant record from the registry (by name hash) and its name into the string list, for
// the messages that name constants.
void ResolveDescriptorConstants(tShaderConstantDescriptor* descriptors, int32_t count,
                                const tShaderLoadContext& context);

// The part vertex and pixel definitions share: the program, its constants and the device shader.
class cCompiledShaderDefinitionBase : public cRefCounted {
public:
    cCompiledShaderDefinitionBase() = default;
    virtual ~cCompiledShaderDefinitionBase();
    cCompiledShaderDefinitionBase(const cCompiledShaderDefinitionBase&) = delete;
    cCompiledShaderDefinitionBase& operator=(const cCompiledShaderDefinitionBase&) = delete;

    // Reads the descriptor block and resolves the descriptors; false (contents freed) when the record is
    // refused.
    virtual bool Read(cShaderRecordReader& reader, const tShaderLoadContext& context);
    // Back to an empty record (a record handle is reused once released).
    virtual void Free();

    uint32_t GetProgramHash() const { return mProgramHash; }
    int32_t GetDescriptorCount() const { return mDescriptorCount; }
    const tShaderConstantDescriptor* GetDescriptor(int32_t index) const {
        return (index >= 0 && index < mDescriptorCount) ? &mDescriptors[index] : nullptr;
    }
    uint32_t GetTrailingValue() const { return mTrailingValue; }
    int32_t GetDeviceShader() const { return mDeviceShader; }
    void SetDeviceShader(int32_t handle) { mDeviceShader = handle; }

protected:
    // The stage whose register files the descriptors name.
    virtual uint32_t GetStage() const = 0;
    bool ReadDescriptorBlock(cShaderRecordReader& reader, const tShaderLoadContext& context);

    uint32_t mProgramHash = 0;
    int32_t mDescriptorCount = 0;
    tShaderConstantDescriptor* mDescriptors = nullptr;
    int32_t mDeviceShader = -1;  // handle in the vertex or pixel shader table, -1 until linked
    uint32_t mTrailingValue = 0;
};

class cCompiledVertexShaderDefinition : public cCompiledShaderDefinitionBase {
public:
    ~cCompiledVertexShaderDefinition() override;
    // The declaration from the record's elements first (created or shared), then the descriptor block.
    bool Read(cShaderRecordReader& reader, const tShaderLoadContext& context) override;
    void Free() override;
    int32_t GetVertexDeclaration() const { return mVertexDeclaration; }

protected:
    uint32_t GetStage() const override { return SHADER_STAGE_VERTEX; }

private:
    cVertexDeclarationManager* mDeclarations = nullptr;
    int32_t mVertexDeclaration = -1;
};

class cCompiledPixelShaderDefinition : public cCompiledShaderDefinitionBase {
public:
    ~cCompiledPixelShaderDefinition() override;

protected:
    uint32_t GetStage() const override { return SHADER_STAGE_PIXEL; }
};

// One pass of a definition: the shader context it serves (low 16 bits of the stored code) and its two
// definitions, by hash as stored and by handle once the tables are linked.
struct tCompiledShaderPass {
    uint32_t mKey = 0;
    uint16_t mCode = 0;
    uint32_t mVertexShaderDefinitionHash = 0xFFFFFFFFu;
    uint32_t mPixelShaderDefinitionHash = 0xFFFFFFFFu;
    int16_t mVertexShaderDefinition = -1;
    int16_t mPixelShaderDefinition = -1;
};

struct tRuntimeShaderPass {
    static constexpr int32_t NAME_LENGTH = 64;  // 63 characters kept
    static constexpr int32_t MAX_VALUES = 64;
    char mName[NAME_LENGTH] = {};
    int32_t mValueCount = 0;
    int32_t mValues[MAX_VALUES];
    tRuntimeShaderPass() {
        for (int32_t& value : mValues) value = -1;
    }
};

class cCompiledShaderDefinition : public cRefCounted {
public:
    static constexpr int32_t NAME_LENGTH = 48;  // 47 characters kept
    // Bit 11 of a pass code marks the passes the executor counts for runtime-pass words.
    static constexpr uint16_t MARKED_PASS_BIT = 0x800;

    cCompiledShaderDefinition() = default;
    virtual ~cCompiledShaderDefinition();
    cCompiledShaderDefinition(const cCompiledShaderDefinition&) = delete;
    cCompiledShaderDefinition& operator=(const cCompiledShaderDefinition&) = delete;

    // False (contents freed) when the record is refused: no passes, or a count the entry cannot hold.
    bool Read(cShaderRecordReader& reader);
    void Free();

    uint32_t GetId() const { return mId; }
    uint32_t GetValue() const { return mValue; }
    const char* GetName() const { return mName; }
    int32_t GetPassCount() const { return mPassCount; }
    const tCompiledShaderPass* GetPass(int32_t index) const {
        return (index >= 0 && index < mPassCount) ? &mPasses[index] : nullptr;
    }
    tCompiledShaderPass* GetPass(int32_t index) {
        return (index >= 0 && index < mPassCount) ? &mPasses[index] : nullptr;
    }
    int32_t GetRuntimePassCount() const { return mRuntimePassCount; }
    const tRuntimeShaderPass* GetRuntimePass(int32_t index) const {
        return (index >= 0 && index < mRuntimePassCount) ? &mRuntimePasses[index] : nullptr;
    }

    // The pass for a draw's shader context, or -1 (see the selection rules at the definition).
    int32_t SelectPass(uint32_t context, bool exactKind) const;
    // The n-th pass (from 0) with the marked bit; 0 when there is none.
    int32_t GetNthMarkedPass(int32_t n) const;

private:
    uint32_t mId = 0;
    uint32_t mValue = 0;
    int32_t mPassCount = 0;
    tCompiledShaderPass* mPasses = nullptr;
    char mName[NAME_LENGTH] = {};
    int32_t mRuntimePassCount = 0;
    tRuntimeShaderPass* mRuntimePasses = nullptr;
};

// A table of records keyed by their entry hash; a record's contents go with its last reference.
template <typename T>
class cCompiledRecordManager : public cNamedRefManager<T> {
public:
    cCompiledRecordManager(int32_t capacity, const char* name)
        : cNamedRefManager<T>(capacity, MAP_RENDER_SHADERS, name) {}
    // The record of that hash, or null.
    const T* FindByHash(uint32_t hash) { return this->GetRecord(this->FindHandle(hash)); }

protected:
    void OnLastRelease(int32_t handle) override {
        this->mRecords[handle].Free();
        cNamedRefManager<T>::OnLastRelease(handle);
    }
};

class cCompiledShaderDefinitionManager : public cCompiledRecordManager<cCompiledShaderDefinition> {
public:
    static constexpr int32_t DEFAULT_CAPACITY = 128;
    explicit cCompiledShaderDefinitionManager(int32_t capacity)
        : cCompiledRecordManager(capacity, "cCompiledShaderDefinitionManager") {}
    // The id of the first definition whose name matches ignoring case; 0 when none does.
    uint32_t FindByName(const char* name) const;
    void DumpDefinitionList() const;
};

class cCompiledVertexShaderDefinitionManager : public cCompiledRecordManager<cCompiledVertexShaderDefinition> {
public:
    static constexpr int32_t DEFAULT_CAPACITY = 192;
    explicit cCompiledVertexShaderDefinitionManager(int32_t capacity)
        : cCompiledRecordManager(capacity, "cCompiledVertexShaderDefinitionManager") {}
};

class cCompiledPixelShaderDefinitionManager : public cCompiledRecordManager<cCompiledPixelShaderDefinition> {
public:
    static constexpr int32_t DEFAULT_CAPACITY = 420;
    explicit cCompiledPixelShaderDefinitionManager(int32_t capacity)
        : cCompiledRecordManager(capacity, "cCompiledPixelShaderDefinitionManager") {}
};

// A device shader made from a program entry; the device object goes with the last reference.
struct tDeviceShaderRecord : public cRefCounted {
    uint32_t mProgramHash = 0;
    graphics::tObject mObject = 0;
    void Free() {}  // the manager releases the device object
};

class cDeviceShaderManager : public cCompiledRecordManager<tDeviceShaderRecord> {
public:
    cDeviceShaderManager(int32_t capacity, const char* name, graphics::cDevice* device)
        : cCompiledRecordManager(capacity, name), mDevice(device) {}
    void SetDevice(graphics::cDevice* device) { mDevice = device; }
    // The record for the hash (found or made) with the device shader of the program entry; -1 when the
    // table is full.
    int32_t CreateShader(uint32_t hash, uint32_t stage, const void* code, uint32_t bytes);

protected:
    void OnLastRelease(int32_t handle) override;

private:
    graphics::cDevice* mDevice;
};
