// Shader definition text throughput: 1 MiB of generated shader, vertex shader and pixel shader
// definition texts parsed into definitions, beside a pass of the shared keyword tokenizer alone over
// the same texts, in the same run. The parse benchmark reports its time as a multiple of the
// tokenizer pass ("ratio"): the cost of building definitions over tokenising.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library/shaderlib/common/shaderdefinition.h"
#include "library/systemlib/common/textscan.h"

namespace {

// Generates a list of definition texts that cycles through three kinds, then measures two walks
// over it. One walk only counts tokens; the other parses each text into one of three definition
// objects that are reset and reused. The list is made on first use and kept, so both benchmarks
// work on identical input. The parse benchmark also times a few token walks of its own, so its
// ratio does not depend on whether the other benchmark ran.
constexpr size_t TEXT_SIZE = 1024u * 1024u;

// The order matters: Texts casts i % 3 straight to this type, so 0, 1 and 2 must stay the three
// kinds in turn.
enum class eKind { SHADER, VERTEX, PIXEL };

struct tText {
    eKind mKind;
    std::string mText;
};

// The arguments fill the seven number slots in order. For i = 33 the text names Shader33,
// shader_33, shader2.vsd, shader2.psd and CASCADE_0, as 33 % 31 is 2. The buffer must hold the
// whole text, because snprintf would silently cut a longer one and leave its braces open.
std::string ShaderText(int i) {
    char text[2048];
    std::snprintf(text, sizeof(text),
                  "// shader %d\nZQT_SHADER\n{\n  LegacyBinding = Shader%d\n  LegacyTag = shader_%d\n  PC, PS3\n  {\n"
                  "    Technique Lit\n    {\n"
                  "      Pass\n      {\n        VS {\n          DefinitionFile = shader%d.vsd\n"
                  "          Defines\n          {\n            SKINNED = 1\n          }\n        }\n"
                  "        PS {\n          DefinitionFile = shader%d.psd\n          Defines\n          {\n"
                  "            CASCADE_%d\n            ENABLE_KEY_LIGHT\n          }\n        }\n"
                  "        Skinning = FourBone\n        AlphaSource = Sampler0.a\n      }\n"
                  "      Pass\n      {\n        VS {\n          DefinitionFile = shader%d.vsd\n        }\n"
                  "        PS {\n          DefinitionFile = velocity.psd\n        }\n        Context = Velocity\n"
                  "      }\n    }\n  }\n}\n",
                  i, i % 97, i, i % 31, i % 31, i % 3, i % 31);
    return text;
}

// For i = 34 this gives shader3.vsh, Vertex3 and Texcoord2, from 34 % 31 and 34 % 4.
std::string VertexText(int i) {
    char text[2048];
    std::snprintf(text, sizeof(text),
                  "ZQT_VERTEX_SHADER\n{\n  SourceFile = shader%d.vsh\n  LegacyBinding = Vertex%d\n"
                  "  Variables\n  {\n    shared float4x4 gWorldViewProjection;\n    float4 gBones[48];\n"
                  "#if defined(SKINNED)\n    functional float3 gScale;\n#endif\n"
                  "    tweakable float4 gTint\n    {\n      UIName = \"Tint\"\n      UIType = Colour\n"
                  "      Default = float4(1, 0.5, 0.25, 1)\n    }\n  }\n"
                  "  Streams\n  {\n    Stream0 { float3 pos : POSITION = Position float3 n : NORMAL = Normal.xyz\n"
                  "              float2 uv : TEXCOORD = Texcoord%d.xy }\n"
                  "    Stream1 { float4 w : BLENDWEIGHT = BlendWeight int4 i : BLENDINDICES = int4(BlendIndices) }\n"
                  "  }\n}\n",
                  i % 31, i % 31, i % 4);
    return text;
}

// For i = 35 this gives shader4.psh, Pixel4, a default of 0.5 and Colour2. The remainder by 10 is
// a single digit, which keeps the default between the Min of 0 and the Max of 1.
std::string PixelText(int i) {
    char text[2048];
    std::snprintf(text, sizeof(text),
                  "ZQT_PIXEL_SHADER\n{\n  SourceFile = shader%d.psh\n  LegacyBinding = Pixel%d\n"
                  "  Variables\n  {\n    float4 gFog;\n    tweakable float gGloss\n    {\n      Min = 0\n"
                  "      Max = 1\n      Default = 0.%d\n    }\n  }\n"
                  "  Textures\n  {\n    sampler gDiffuse\n    {\n      Type = Colour\n      MinFilter = Linear\n"
                  "      AddressU = Wrap\n      UVChannel = Colour%d\n    }\n"
                  "    sampler gNormal\n    {\n      Type = Normal\n      MagFilter = Anisotropic\n    }\n  }\n}\n",
                  i % 31, i % 31, i % 10, i % 3);
    return text;
}

// Only the first call generates; later calls return the same vector, which nothing changes
// afterwards.
const std::vector<tText>& Texts() {
    static std::vector<tText> texts;
    if (texts.empty()) {
        size_t total = 0;
        // Stops after the text that reaches the target, so the total can exceed 1 MiB by less than
        // one text.
        for (int i = 0; total < TEXT_SIZE; ++i) {
            const eKind kind = static_cast<eKind>(i % 3);
            texts.push_back(
                {kind, kind == eKind::SHADER ? ShaderText(i) : (kind == eKind::VERTEX ? VertexText(i) : PixelText(i))});
            total += texts.back().mText.size();
        }
    }
    return texts;
}

// Adds up the real sizes instead of using the target, so that the reported throughput counts the
// bytes actually walked.
int64_t TotalBytes() {
    int64_t total = 0;
    for (const tText& text : Texts()) total += static_cast<int64_t>(text.mText.size());
    return total;
}

// The tokenizer loop passes the number of entries as a literal 15 and compares the result with it,
// so adding or removing a keyword means changing both places.
const char* const KEYWORDS[] = {
    "{",         "}",       "ZQT_SHADER", "ZQT_VERTEX_SHADER", "ZQT_PIXEL_SHADER", "Pass",
    "Technique", "VS",      "PS",         "DefinitionFile",    "Defines",          "Variables",
    "Textures",  "Streams", "SourceFile"};

// The keyword tokenizer alone: a keyword where one begins the text, else the next token.
int64_t TokeniseOnce() {
    int64_t tokens = 0;
    for (const tText& text : Texts()) {
        const char* cursor = text.mText.c_str();
        while (*cursor != '\0') {
            // A result of 15, one past the last index, means no keyword begins here, and the next
            // plain token is taken instead.
            if (GetNextKeyword(&cursor, KEYWORDS, 15, nullptr) == 15) {
                const char* start;
                int32_t length;
                cursor = NextToken(cursor, &start, &length);
                // An empty token means nothing but skipped text was left. It is not counted, and
                // the break ends this text only, not the walk over the others.
                if (length == 0) break;
            }
            ++tokens;
        }
    }
    return tokens;
}

bool ParseOnce(cShaderDefinition* shader, cVertexShaderDefinition* vertex, cPixelShaderDefinition* pixel) {
    // An empty list: vertex and pixel texts are parsed with no defines handed down, SKINNED
    // included.
    const cShaderDefineList inherited;
    bool ok = true;
    for (const tText& text : Texts()) {
        switch (text.mKind) {
            case eKind::SHADER:
                *shader = cShaderDefinition();
                shader->SetName("bench");
                // The parse stands left of the && so that it still runs after an earlier failure;
                // the other way round, one bad text would cut short the work being timed.
                ok = shader->ParseText(text.mText.c_str()) && ok;
                break;
            case eKind::VERTEX:
                *vertex = cVertexShaderDefinition();
                ok = vertex->ParseText(text.mText.c_str(), inherited) && ok;
                break;
            case eKind::PIXEL:
                *pixel = cPixelShaderDefinition();
                ok = pixel->ParseText(text.mText.c_str(), inherited) && ok;
                break;
        }
    }
    return ok;
}

void BM_TokeniseOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TokeniseOnce());
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}

void BM_ParseDefinitions(benchmark::State& state) {
    // One object of each kind serves all iterations; ParseOnce assigns a fresh definition before
    // each parse, so the cost of clearing the previous result is part of the measured time.
    cShaderDefinition* shader = new cShaderDefinition();
    cVertexShaderDefinition* vertex = new cVertexShaderDefinition();
    cPixelShaderDefinition* pixel = new cPixelShaderDefinition();
    double parseSeconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const bool ok = ParseOnce(shader, vertex, pixel);
        parseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
        if (!ok) state.SkipWithError("a generated text did not parse");
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes());

    // The same run's tokenizer pass, for the ratio.
    constexpr int TOKENISE_RUNS = 5;
    // Averages five passes to steady the divisor. If they take 50 ms together, one pass is 10 ms,
    // and a mean parse of 40 ms gives a ratio of 4.
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < TOKENISE_RUNS; ++i) benchmark::DoNotOptimize(TokeniseOnce());
    const double tokeniseSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / TOKENISE_RUNS;
    if (runs > 0 && tokeniseSeconds > 0.0) state.counters["ratio"] = (parseSeconds / runs) / tokeniseSeconds;
    // The definitions are destroyed before the library's strings and shader sources are released,
    // so that no definition outlives them.
    delete shader;
    delete vertex;
    delete pixel;
    ShutdownShaderLibStrings();
    ReleaseValidShaderSources();
}

BENCHMARK(BM_TokeniseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDefinitions)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies the program's main function, which runs the registered benchmarks; a program can
// contain only one.
BENCHMARK_MAIN();
