// The shader tables: loading the seven archives entry by entry, linking, pass selection and the particle
// shader pass table.
#include "library/renderlib/nextgen/shaderarchives.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

#include "library/renderlib/nextgen/shaderrecord_local.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"
#include "platform/graphics/shaderprogram.h"

namespace {

// Loading order: the string list first, so that descriptors can add their names to it.
const eShaderArchive LOAD_ORDER[NUM_SHADER_ARCHIVES] = {
    eShaderArchive::StringList,       eShaderArchive::Definitions,   eShaderArchive::VertexDefinitions,
    eShaderArchive::PixelDefinitions, eShaderArchive::VertexShaders, eShaderArchive::PixelShaders,
    eShaderArchive::BoundConstantSets};

// Shared by all archives, so that archives made where others were never repeat their serials.
std::atomic<uint32_t> gShaderArchiveLoadSerials{0};

}  // namespace

// Digits are taken until the first character that is not one, so "0x1A2B.bin" and "1A2B.bin" both
// give 0x1A2B. The prefix is skipped only when a digit follows it. Each digit shifts the hash by
// four bits, so of a name with more than eight digits only the last eight count. Null gives 0, the
// same result as a name without digits.
uint32_t ParseShaderEntryHash(const char* name) {
    if (name == nullptr) return 0;
    if (name[0] == '0' && (name[1] == 'x' || name[1] == 'X') && HexDigit(name[2]) >= 0) name += 2;
    uint32_t hash = 0;
    for (; HexDigit(*name) >= 0; ++name) hash = (hash << 4) | static_cast<uint32_t>(HexDigit(*name));
    return hash;
}

cShaderArchives::cShaderArchives(const tShaderTableCapacities& capacities, graphics::cDevice* device,
                                 cVertexDeclarationManager* declarations, cShaderConstantNameRegistry* constants)
    : mDevice(device),
      mDeclarations(declarations),
      mConstants(constants),
      mDefinitions(capacities.mDefinitions),
      mVertexDefinitions(capacities.mVertexDefinitions),
      mPixelDefinitions(capacities.mPixelDefinitions),
      mVertexShaders(capacities.mVertexShaders, "cVertexShaderManager", device),
      mPixelShaders(capacities.mPixelShaders, "cPixelShaderManager", device),
      mBoundConstantSets(capacities.mBoundConstantSets, capacities.mBoundConstantSetHeapBytes),
      mStrings(MAP_RENDER_SHADERS, 0, MEM_PERM) {
    // A new archive takes a serial before anything is loaded, so a result cached from another
    // archive does not match this one.
    NextLoadSerial();
}

// The increment and the read of its result are one atomic step, so two archives loading on
// different threads cannot receive the same number.
void cShaderArchives::NextLoadSerial() { mLoadSerial = ++gShaderArchiveLoadSerials; }

cShaderArchives::~cShaderArchives() {
    // Definitions hold declarations; device shaders hold device objects: both go before their owners.
    mVertexDefinitions.ReleaseAll();
    mPixelDefinitions.ReleaseAll();
    mVertexShaders.ReleaseAll();
    mPixelShaders.ReleaseAll();
}

// One table without room makes the whole object invalid. The heap size of the bound sets is not
// tested, because LoadAll runs without that heap and skips those sets.
bool cShaderArchives::IsValid() const {
    return mDefinitions.GetCapacity() > 0 && mVertexDefinitions.GetCapacity() > 0 &&
           mPixelDefinitions.GetCapacity() > 0 && mVertexShaders.GetCapacity() > 0 && mPixelShaders.GetCapacity() > 0 &&
           mBoundConstantSets.GetCapacity() > 0;
}

void cShaderArchives::SetDevice(graphics::cDevice* device) {
    mDevice = device;
    mVertexShaders.SetDevice(device);
    mPixelShaders.SetDevice(device);
}

// The names are indexed by the enum's value, not by the load order, and an array that is given
// must hold NUM_SHADER_ARCHIVES pointers. A null array or a null pointer in it stores an empty
// name, replacing the one from an earlier call.
void cShaderArchives::SetArchiveNames(const char* const* names) {
    for (int32_t i = 0; i < NUM_SHADER_ARCHIVES; ++i)
        SafeStrCopy(mArchiveNames[i], names && names[i] ? names[i] : "", ARCHIVE_NAME_LENGTH);
}

// The pointer leads into this object's own buffer, so the next SetArchiveNames changes the text
// behind it. COUNT or a larger value gives an empty string.
const char* cShaderArchives::GetArchiveName(eShaderArchive archive) const {
    const int32_t index = static_cast<int32_t>(archive);
    return index < NUM_SHADER_ARCHIVES ? mArchiveNames[index] : "";
}

bool cShaderArchives::LoadAll(bool fixedFunction) {
    bool loaded = true;
    for (eShaderArchive archive : LOAD_ORDER) {
        // Without room for their values no bound set is loaded.
        if (archive == eShaderArchive::BoundConstantSets && mBoundConstantSets.GetHeapBytes() == 0) continue;
        if (!LoadArchive(archive)) loaded = false;
    }
    // Linking waits for the last archive because definitions are loaded before the shaders they
    // name. It also runs after a failure, so that whatever did load is connected.
    Link(fixedFunction);
    return loaded;
}

// The big file lives only for this call, so each entry has to be finished with by the time
// LoadEntry returns.
bool cShaderArchives::LoadArchive(eShaderArchive archive) {
    cBigFile bigFile;
    const bool opened = bigFile.Load(GetArchiveName(archive), MAP_RENDER_SHADERS, 0, MEM_TEMP);
    if (!opened) {
        // Only a missing definitions archive asserts. The others are just logged, and all of them
        // return false.
        if (archive == eShaderArchive::Definitions) {
            const bool result = false;
            dbAssert(result && "missing shaders did you just branch?");
        }
        dbLog("Shader archive %s could not be opened\n", GetArchiveName(archive));
        return false;
    }
    return LoadArchive(archive, bigFile);
}

// Entries read before a failure stay loaded. If the entry at index 2 of five fails, loaded holds 2
// and the entries after it are not tried. An archive without entries succeeds with 0.
bool cShaderArchives::LoadArchive(eShaderArchive archive, cBigFile& bigFile, int32_t* loaded) {
    const int32_t count = bigFile.GetNumFiles();
    if (loaded) *loaded = 0;
    // The string list is the archive's first entry.
    const int32_t used = archive == eShaderArchive::StringList && count > 1 ? 1 : count;
    for (int32_t i = 0; i < used; ++i) {
        uint32_t size = 0;
        const bool copied = bigFile.IsFileDataCopied(i);
        uint8_t* data = static_cast<uint8_t*>(bigFile.GetFileData(i, &size));
        const char* name = bigFile.GetFileName(i);
        // An entry without data counts as a failed read and never reaches LoadEntry. The last
        // entry is judged by the archive's full count, not by the number of entries used.
        const bool read = data != nullptr && LoadEntry(archive, name, data, size, i == count - 1);
        // A copied buffer belongs to this loop. It is freed before the result is tested, so the
        // early return below does not leak it.
        if (copied) delete[] data;
        if (!read) {
            dbLog("Shader archive %s: entry %s could not be read\n", bigFile.GetPath(), name ? name : "");
            return false;
        }
        if (loaded) *loaded = i + 1;
    }
    return true;
}

bool cShaderArchives::LoadEntry(eShaderArchive archive, const char* name, const uint8_t* data, uint32_t size,
                                bool last) {
    // The serial moves before the entry is read, so it also changes when the read fails, as a
    // failed read may already have touched a record.
    NextLoadSerial();
    const uint32_t hash = ParseShaderEntryHash(name);
    switch (archive) {
        case eShaderArchive::StringList: return LoadStringList(data, size);
        case eShaderArchive::Definitions: return LoadDefinition(mDefinitions, hash, data, size);
        case eShaderArchive::VertexDefinitions: return LoadDefinition(mVertexDefinitions, hash, data, size);
        case eShaderArchive::PixelDefinitions: return LoadDefinition(mPixelDefinitions, hash, data, size);
        case eShaderArchive::VertexShaders:
        case eShaderArchive::PixelShaders: {
            const bool pixel = archive == eShaderArchive::PixelShaders;
            // Only the entry of that name is the table: another last entry read as one would give
            // particles passes made of shader text.
            if (pixel && name && std::strcmp(name, PARTICLE_SHADER_TABLE_NAME) == 0)
                return LoadParticleShaderPassTable(data, size);
            // This check only reports. The entry is still read as a pixel shader below, and the
            // result depends on whether that works.
            if (pixel && last) {
                const char* particle_pass_table_filename = name ? name : "";
                dbAssert(!strcmp("particle_shader_table.bin", particle_pass_table_filename) &&
                         "The particle shader pass table must be the last entry in the vertex shader file. Try "
                         "re-building or syncing your shader files.");
            }
            const uint32_t stage = pixel ? graphics::SHADER_PROGRAM_STAGE_PIXEL : graphics::SHADER_PROGRAM_STAGE_VERTEX;
            graphics::tShaderProgramText program;
            // The program text is parsed here first to learn its stage, so a vertex program in the
            // pixel archive, or the reverse, is refused before a manager takes a handle for it.
            if (!graphics::ReadShaderProgramText(data, size, &program) || program.mStage != stage) return false;
            return (pixel ? mPixelShaders : mVertexShaders).CreateShader(hash, stage, data, size) != -1;
        }
        case eShaderArchive::BoundConstantSets: return mBoundConstantSets.LoadSet(hash, data, size, Context()) != -1;
        default: return false;
    }
}

// A hash already in the table is read over its existing record, so a reload keeps the handle that
// others may hold. Only a new hash allocates one, and that fails when the table is full.
template <typename tManager>
bool cShaderArchives::LoadDefinition(tManager& manager, uint32_t hash, const uint8_t* data, uint32_t size) {
    int32_t handle = manager.FindHandle(hash);
    const bool created = handle == -1;
    if (created) handle = manager.AllocateHandle(hash);
    if (handle == -1) {
        dbLog("%s: no record left for 0x%08X\n", manager.GetName(), hash);
        return false;
    }
    cShaderRecordReader reader(data, size);
    bool read = false;
    // The choice is made at compile time because the two kinds of Read take different arguments:
    // vertex and pixel definitions need the declarations, constants and strings of the context,
    // plain definitions only the reader.
    if constexpr (std::is_same_v<tManager, cCompiledShaderDefinitionManager>) {
        read = manager.GetRecord(handle)->Read(reader);
    } else {
        read = manager.GetRecord(handle)->Read(reader, Context());
    }
    // Only a record made by this call is given back. One that was there before keeps its place,
    // since passes may refer to it by handle.
    if (!read && created) manager.Release(handle);
    return read;
}

bool cShaderArchives::LoadStringList(const uint8_t* data, uint32_t size) {
    cShaderRecordReader reader(data, size);
    uint32_t count = 0;
    // Each text takes its length word and at least 4 bytes.
    if (!reader.Count(&count, 8)) return false;
    // An empty list is a success and leaves the string table without an Init call.
    if (count == 0) return true;
    if (!mStrings.Init(static_cast<int32_t>(count), STRING_LIST_NAME)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!reader.U32(&length)) return false;
        // The text, its terminator and padding: (length rounded down to 4) + 4 bytes.
        const uint64_t stored = (static_cast<uint64_t>(length) & ~uint64_t{3}) + 4;
        // A length of 3 stores 4 bytes, and a length of 5 stores 8: five characters, the
        // terminator and two bytes of padding. The sum is made in 64 bits because a length of
        // 0xFFFFFFFF would wrap to 0 in 32 and pass this test.
        if (stored > reader.Remaining()) return reader.Fail();
        const char* text = reinterpret_cast<const char*>(reader.Here());
        // The search stays inside the stored bytes. The first zero byte decides where the text
        // ends, even when the length word says otherwise, and the length word counts only if there
        // is none.
        const void* end = std::memchr(text, '\0', stored);
        const uint64_t textLength = end ? static_cast<uint64_t>(static_cast<const char*>(end) - text) : length;
        mStrings.AddString(text, static_cast<int32_t>(textLength));
        // The step is the padded size, not the text's length, so the reader stands on the next
        // length word.
        reader.Skip(stored);
    }
    return true;
}

bool cShaderArchives::LoadParticleShaderPassTable(const uint8_t* data, uint32_t size) {
    // The old table is cleared first, so a failed load leaves every entry at -1 and none from the
    // table before.
    for (tParticleShaderPass& entry : mParticleShaderPassMappingTable) entry = tParticleShaderPass{};
    cShaderRecordReader reader(data, size);
    uint32_t count = 0;
    // An entry is three words, 12 bytes. The count is checked against that size here, which is why
    // the three reads below do not test their results.
    if (!reader.Count(&count, 12)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t vertexHash = 0;
        uint32_t pixelHash = 0;
        uint32_t flags = 0;
        reader.U32(&vertexHash);
        reader.U32(&pixelHash);
        reader.U32(&flags);
        // The table has no entry for such flags.
        if (flags >= static_cast<uint32_t>(PARTICLE_SHADER_PASS_TABLE_SIZE)) {
            dbAssert(flags < PARTICLE_SHADER_PASS_TABLE_SIZE && "Invalid particle feature flag(s)");
            continue;
        }
        // The definitions must be loaded by now, which the load order ensures. The first
        // definition with a pass matching both hashes wins, and within it the first such pass.
        // Without a match the table entry stays as it was, and a later entry with the same flags
        // replaces an earlier one.
        for (int32_t position = 0; position < mDefinitions.GetCount(); ++position) {
            const cCompiledShaderDefinition& definition = mDefinitions.GetObject(mDefinitions.GetHandleAt(position));
            int32_t found = -1;
            for (int32_t pass = 0; pass < definition.GetPassCount() && found == -1; ++pass) {
                const tCompiledShaderPass& record = *definition.GetPass(pass);
                if (record.mVertexShaderDefinitionHash == vertexHash && record.mPixelShaderDefinitionHash == pixelHash)
                    found = pass;
            }
            if (found == -1) continue;
            mParticleShaderPassMappingTable[flags] = {static_cast<int32_t>(definition.GetId()), found};
            break;
        }
    }
    return true;
}

// On failure the sets before the refused one stay loaded, so the caller must keep taken and hand
// it to UnloadBoundConstantSets in that case too.
bool cShaderArchives::LoadBoundConstantSets(cBigFile& bigFile, int32_t* taken) {
    return LoadArchive(eShaderArchive::BoundConstantSets, bigFile, taken);
}

// The hashes are parsed again from the entry names, so this has to be the same archive that was
// loaded. The smaller of the two counts keeps the index inside the file.
void cShaderArchives::UnloadBoundConstantSets(cBigFile& bigFile, int32_t taken) {
    for (int32_t i = 0; i < std::min(taken, bigFile.GetNumFiles()); ++i)
        mBoundConstantSets.UnloadSet(ParseShaderEntryHash(bigFile.GetFileName(i)));
}

// This can be repeated after more entries are loaded. Pass handles are looked up afresh each time,
// while a definition that already has a device shader keeps it.
void cShaderArchives::Link(bool fixedFunction) {
    NextLoadSerial();
    for (int32_t position = 0; position < mDefinitions.GetCount(); ++position) {
        cCompiledShaderDefinition* definition = mDefinitions.GetRecord(mDefinitions.GetHandleAt(position));
        for (int32_t i = 0; i < definition->GetPassCount(); ++i) {
            tCompiledShaderPass& pass = *definition->GetPass(i);
            // The handles are narrowed to 16 bits, so the tables must stay small enough for them
            // to fit. The -1 of a failed search survives the cast.
            pass.mVertexShaderDefinition =
                static_cast<int16_t>(mVertexDefinitions.FindHandle(pass.mVertexShaderDefinitionHash));
            pass.mPixelShaderDefinition =
                static_cast<int16_t>(mPixelDefinitions.FindHandle(pass.mPixelShaderDefinitionHash));
        }
    }
    for (int32_t position = 0; position < mVertexDefinitions.GetCount(); ++position) {
        cCompiledVertexShaderDefinition* definition =
            mVertexDefinitions.GetRecord(mVertexDefinitions.GetHandleAt(position));
        if (definition->GetDeviceShader() == -1)
            definition->SetDeviceShader(mVertexShaders.FindHandle(definition->GetProgramHash()));
    }
    // The lookups sort themselves on their first search after a change: sorted now, the draw thread's and
    // the main thread's searches afterwards only read them.
    mDefinitions.FindHandle(0);
    mVertexDefinitions.FindHandle(0);
    mPixelDefinitions.FindHandle(0);
    mVertexShaders.FindHandle(0);
    mPixelShaders.FindHandle(0);
    mBoundConstantSets.FindHandle(0);
    // In fixed-function mode the device draws without pixel shaders.
    if (fixedFunction) return;
    // The pixel step comes after the sorting so that fixed-function mode gets sorted lookups too.
    // Definitions skipped in that mode stay at -1, and a later Link without it fills them in.
    for (int32_t position = 0; position < mPixelDefinitions.GetCount(); ++position) {
        cCompiledPixelShaderDefinition* definition =
            mPixelDefinitions.GetRecord(mPixelDefinitions.GetHandleAt(position));
        if (definition->GetDeviceShader() == -1)
            definition->SetDeviceShader(mPixelShaders.FindHandle(definition->GetProgramHash()));
    }
}

const cCompiledShaderDefinition* cShaderArchives::FindDefinition(uint32_t definitionId) {
    // An unknown id passes -1 on to GetRecord, and the callers here take a null result as not
    // found.
    return mDefinitions.GetRecord(mDefinitions.FindHandle(definitionId));
}

int32_t cShaderArchives::SelectShaderPass(uint32_t definitionId, uint32_t context, bool exactKind) {
    const cCompiledShaderDefinition* definition = FindDefinition(definitionId);
    if (definition == nullptr) {
        mDefinitions.DumpDefinitionList();
        return -1;
    }
    return definition->SelectPass(context, exactKind);
}

// An unknown id gives 0 here, not the -1 of SelectShaderPass, so the result cannot be told from
// the first pass.
int32_t cShaderArchives::GetNthMarkedPass(uint32_t definitionId, int32_t n) {
    const cCompiledShaderDefinition* definition = FindDefinition(definitionId);
    return definition ? definition->GetNthMarkedPass(n) : 0;
}

const cCompiledVertexShaderDefinition* cShaderArchives::GetVertexShaderDefinition(uint32_t definitionId, int32_t pass) {
    // What every failure gives: the definition at handle 0, null when the table holds none there.
    const cCompiledVertexShaderDefinition* fallback =
        mVertexDefinitions.IsValid(0) ? mVertexDefinitions.GetRecord(0) : nullptr;
    const cCompiledShaderDefinition* definition = FindDefinition(definitionId);
    // An unknown id takes the fallback without an assert, unlike the two failures below.
    if (definition == nullptr) return fallback;
    // Callers pass one of the definition's passes; another one reads no pass.
    const tCompiledShaderPass* record = definition->GetPass(pass);
    // A hash of all ones marks a pass that names no vertex definition. It is tested before any
    // search, so it is never looked up.
    if (record == nullptr || record->mVertexShaderDefinitionHash == 0xFFFFFFFFu) {
        dbAssert(0 && "Must have valid vertex shader definition hash name.");
        return fallback;
    }
    int32_t handle = record->mVertexShaderDefinition;
    // The handle stored by Link is used first. The search by hash serves passes that are not
    // linked yet or whose definition was loaded after the last Link, and its result is not written
    // back to the pass.
    if (handle == -1) handle = mVertexDefinitions.FindHandle(record->mVertexShaderDefinitionHash);
    if (handle == -1) {
        dbAssert(0 && "Must have valid vertex shader definition.");
        return fallback;
    }
    return mVertexDefinitions.GetRecord(handle);
}

const tParticleShaderPass& cShaderArchives::GetParticleShaderPass(int32_t flags) const {
    // Flags outside 0 to 511 give the shared constant, whose -1 values match those of an unfilled
    // table entry, so callers need only one test. Being a constant with static lifetime, it can be
    // returned by reference.
    if (flags < 0 || flags >= PARTICLE_SHADER_PASS_TABLE_SIZE) return NO_PARTICLE_SHADER_PASS;
    return mParticleShaderPassMappingTable[flags];
}
