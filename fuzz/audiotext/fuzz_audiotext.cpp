// Fuzz target of the audio text reader: arbitrary bytes as a message text (Serialise), a request
// definition (Load), a reference, both unescape passes, an object URL, and an object definition read by
// the object loader into each audio object class that has a property reader and into a mixer that is then
// ticked; then the bytes as the body of a block of every registered class read by LoadObjectTree, each
// tree walked, sent state messages and a keyword, and emptied; last the bytes as a cached definition
// file, loaded through an "SGCache" path, walked into and released. The bytes are not terminated: every
// scan must stay within their length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/audiolib/common/audioevent.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioserialiser.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "platform/kernel/kernel.h"

namespace {

// The cached file's name: inside the data folder, which is the working folder as no store is made. The
// file lives only while one input is read.
std::string gCachedName;

bool Setup() {
    gAssertNoBreak = 1;
    gFinal = 1;  // nothing logged: the run is about the reading
    InitThreads();
    CreateMessagePools(0, 64, 512, 128);
    CreateVariantMapNodePool(128, 0);
    cAudioMixerParamMap::CreateEntryBlockPool(64, 0);
    cSoundEffect::CreatePools(4, 64, 16, 0);
    CreateAsyncFileSystem(288);
    gCachedName =
        ".gm-fuzz-audiotext-" + std::to_string(static_cast<int>(kernel::GetCurrentThreadId())) + ".txt";
    return true;
}

// The bytes as a whole cached file, reached through the scene graph's cache as the game reaches it.
void LoadAsCachedFile(const char* text, int32_t length) {
    if (gCachedName.empty()) return;
    std::FILE* file = std::fopen(gCachedName.c_str(), "wb");
    if (file == nullptr) return;
    if (length > 0) std::fwrite(text, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    {
        cAudioSceneGraph graph;
        for (const std::string& path : {"SGCache:" + gCachedName, "SGCache:" + gCachedName + "/A/B"}) {
            tAudioObjectURL url;
            url.Parse(path.c_str(), static_cast<int32_t>(path.size()));
            if (cAudioObject* found = graph.Resolve(url)) DeliverEvent(found, cAudioMessage(AudioKeyword::LOAD));
        }
        tAudioObjectURL file;
        file.Parse(gCachedName.c_str(), static_cast<int32_t>(gCachedName.size()));
        for (int32_t i = 0; i < 3; ++i) graph.GetObjectCache().ReleaseCachedObject(file);
    }
    std::remove(gCachedName.c_str());
    ClearDynamicObjectNames();
}

// Each class the loader reads into, made fresh for every input.
template <typename T>
void LoadInto(const char* text, int32_t length) {
    T object;
    cAudioObjectLoader().Load(text, length, &object);
}

void CountObject(cAudioObject* /*object*/, void* userData) { ++*static_cast<int32_t*>(userData); }

// The bytes as the body of a block of each registered class, loaded as a whole file and driven.
void LoadEveryClass(const char* text, int32_t length) {
    const tAudioClassEntry* registry = GetAudioClassRegistry();
    for (int32_t i = 0; i < AUDIO_CLASS_COUNT; ++i) {
        std::string file = std::string(registry[i].mName) + " Fuzz\n{\n";
        file.append(text, static_cast<size_t>(length));
        file += "\n}\n";
        cAudioObject* root = cAudioObjectLoader().LoadObjectTree(file.data(), static_cast<int32_t>(file.size()));
        if (root == nullptr) continue;
        int32_t count = 0;
        root->ForEachChild(&CountObject, &count, 0);
        const uint32_t path[] = {HashName("Fuzz"), HashName("A"), HashName("B")};
        WalkPath(root, path, 3, 16);
        WalkPath(root, HashName("A"), 16);
        for (uint32_t kind : {AudioKeyword::LOAD, AudioKeyword::ACTIVATE, AudioKeyword::PULSE})
            DeliverEvent(root, cAudioMessage(kind));
        root->DestroyChildren();
        delete root;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    static_cast<void>(ready);
    const char* text = reinterpret_cast<const char*>(data);
    const int32_t length = static_cast<int32_t>(size > 1u << 20 ? 1u << 20 : size);

    {
        cAudioMessageReader reader(text, length, nullptr, 0);
        cAudioMessage message;
        message.Serialise(reader);
    }
    {
        cAudioMessageReader reader(text, length, nullptr, 0);
        cAudioRequest request;
        request.Load(reader);
    }
    {
        cAudioMessageReader reader(text, length, nullptr, 0);
        char name[64];
        reader.ReadReference(name);
    }
    std::vector<char> copy(text, text + length);
    AudioTextUnescapeFirst(copy.data(), length);
    AudioTextUnescapeSecond(copy.data(), length);
    tAudioObjectURL url;
    url.Parse(text, length);
    ResolveObjectURL(url);
    ClearDynamicObjectNames();

    LoadInto<cAudioObject>(text, length);
    LoadInto<cAudioJukebox>(text, length);
    LoadInto<cAudioMixerChannel>(text, length);
    LoadInto<cAudioMixerLayer>(text, length);
    LoadInto<cAudioParamCurve>(text, length);
    {
        // A mixer read from the bytes, then ticked and sent its messages as the audio thread would.
        cAudioMixer mixer;
        mixer.LoadText(text, length);
        for (const char* kind : {"KeyOnMix", "FlushAll", "KeyOffMix"}) {
            cAudioMessage message(HashName(kind));
            message.SetString("MixName", "Default");
            mixer.HandleMessage(message);
        }
        for (float now = 0.0f; now < 3.0f; now += 0.5f) mixer.Tick(now);
    }
    LoadEveryClass(text, length);
    LoadAsCachedFile(text, length);
    return 0;
}
