// fedata: the front end's data writers.
#include "tools/fedata/fedata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"

namespace fedata {

namespace {

void PutWord(tBytes* image, size_t at, uint32_t word, bool swapped) {
    if (swapped) word = __builtin_bswap32(word);
    std::memcpy(image->data() + at, &word, sizeof(word));
}

}  // namespace

bool MakeStringTable(tStrings strings, tBytes* image, bool swapped) {
    std::sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < strings.size(); ++i)
        if (strings[i].first == 0 || (i > 0 && strings[i - 1].first == strings[i].first)) return false;
    const size_t count = strings.size();
    size_t size = 4 + 8 * count;
    for (const auto& entry : strings) size += entry.second.size() + 1;
    image->assign(size, 0);
    PutWord(image, 0, static_cast<uint32_t>(count), swapped);
    size_t text = 4 + 8 * count;
    for (size_t i = 0; i < count; ++i) {
        PutWord(image, 4 + 4 * i, static_cast<uint32_t>(strings[i].first), swapped);
        PutWord(image, 4 + 4 * count + 4 * i, static_cast<uint32_t>(text), swapped);
        std::memcpy(image->data() + text, strings[i].second.data(), strings[i].second.size());
        text += strings[i].second.size() + 1;
    }
    return true;
}

bool ParseStringSource(const std::string& text, tStrings* strings, int32_t* badLine) {
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 2, "//") == 0) continue;
        char* end = nullptr;
        const long id = std::strtol(line.c_str() + at, &end, 10);
        if (end == line.c_str() + at || (*end != ' ' && *end != '\t')) {
            if (badLine != nullptr) *badLine = number;
            return false;
        }
        std::string value(end);
        value.erase(0, value.find_first_not_of(" \t"));
        for (size_t escape = value.find("\\n"); escape != std::string::npos; escape = value.find("\\n", escape + 1))
            value.replace(escape, 2, "\n");
        strings->emplace_back(static_cast<int32_t>(id), value);
    }
    return true;
}

bool WriteFile(const std::string& path, const tBytes& bytes) {
    const std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteSampleFrontEnd(const std::string& gameFolder, const std::string& layoutFolder,
                         const std::vector<uint32_t>& fontCodes) {
    const std::string frontend = gameFolder + "/data/frontend/";
    // Each pack: an archive with a small file naming it, and a texture set of one picture named after it.
    // "fecmn" carries what the resident layouts draw: the shapes' "blank", the cursor, the pad's button
    // pictures and their keyboard-and-mouse "pc_" forms; "loading" the default background.
    struct tPack {
        const char* mName;
        std::vector<std::string> mTextures;
    };
    const std::vector<tPack> packs = {
        {"fecmn",
         {"fecmn", "blank", "verticalCursor", "a_button", "b_button", "x_button", "y_button", "pc_a_button",
          "pc_b_button", "pc_x_button", "pc_y_button"}},
        {"loading", {"loading"}},
        {"mainmenu", {"mainmenu"}},
        // "ingame" carries the message HUD's panels, the player status HUD's cubes, blisters and drinks, and
        // the inventory HUD's frame, glow, borders, signs and the sample items' icons, and the health plates'
        // arrows, portrait frame and door icon.
        {"ingame",
         {"ingame", "hud_msg_panel", "hud_key_item", "hud_locked", "hud_slate", "hud_survivor_card", "hud_ppbonus",
          "hud_dialog_box", "hud_button_skip", "HUD_healthcube", "HUD_healthcube_alt", "HUD_healthcube_blank",
          "HUD_blister", "HUD_drink", "HUD_inv_frame", "HUD_inv_glow", "HUD_inv_infinite", "HUD_inv_combo",
          "HUD_inv_border_small", "HUD_inv_border_large", "HUD_inv_medicine", "HUD_icon_plank", "HUD_npc_arrow",
          "HUD_npc_frame", "HUD_npc_door", "HUD_reticle_circle", "HUD_reticle_shotgun", "HUD_reticle_sniper",
          "HUD_radar", "HUD_radar_blip"}},
        {"startup", {"startup"}},
        {"gameshow", {"gameshow"}},
        {"golfbooth", {"golfbooth"}},
        {"lwnhud", {"lwnhud"}},
    };
    // The reticle's and the radar's pictures have colours of their own (white takes the widget's), so
    // that the other pictures keep theirs.
    const std::vector<std::pair<std::string, uint32_t>> ownColours = {
        {"HUD_reticle_circle", 0xffffffffu}, {"HUD_reticle_shotgun", 0xffffffffu},
        {"HUD_reticle_sniper", 0x60000000u}, {"HUD_radar", 0xff183018u}, {"HUD_radar_blip", 0xffffffffu}};
    uint32_t colour = 0xff203040u;
    for (const tPack& pack : packs) {
        const std::string about = std::string("front-end pack ") + pack.mName + "\n";
        std::vector<bigpack::tEntry> entries = {
            {std::string(pack.mName) + ".txt", tBytes(about.begin(), about.end()), 0}};
        std::vector<renderdata::tNamedImage> images;
        for (const std::string& texture : pack.mTextures) {
            const auto own = std::find_if(ownColours.begin(), ownColours.end(),
                                          [&texture](const auto& entry) { return entry.first == texture; });
            // white, so that a shape shows its own colour
            const uint32_t pixel = own != ownColours.end() ? own->second : texture == "blank" ? 0xffffffffu : colour;
            images.push_back({texture + ".qzt", renderdata::QztBytes(renderdata::MakeTexture(
                                                    renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, pixel)))});
            if (own == ownColours.end()) colour += 0x00102030u;
        }
        // The pack's layouts, in name order so that the archive is the same from run to run.
        const std::filesystem::path layouts = std::filesystem::path(layoutFolder) / pack.mName;
        if (!layoutFolder.empty() && std::filesystem::is_directory(layouts)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(layouts))
                if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                std::ifstream in(file, std::ios::binary);
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (!in && !in.eof()) return false;
                // A layout named after its pack takes the place of the pack's note.
                if (file.filename().string() == std::string(pack.mName) + ".txt") entries.erase(entries.begin());
                entries.push_back({file.filename().string(), tBytes(text.begin(), text.end()), 0});
            }
        }
        // The loading archive holds the background pictures the loading screens show.
        if (std::strcmp(pack.mName, "loading") == 0) entries.push_back({"loading_bg.qzt", images.front().mBytes, 0});
        if (!bigpack::WriteArchive(frontend + pack.mName + ".big", entries)) return false;
        if (!renderdata::WriteTextureSet(frontend + pack.mName + ".tex", images)) return false;
    }
    // The info bar's combo-card pictures: the default card and the sample card, each with the "_no"
    // form of a card not yet owned.
    std::vector<renderdata::tNamedImage> cards;
    for (const char* card : {"comboc_oarsaw", "SampleNailedPlankCard"})
        for (const char* suffix : {".qzt", "_no.qzt"}) {
            cards.push_back({std::string(card) + suffix,
                             renderdata::QztBytes(renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4,
                                                                          renderdata::SolidPixels(4, 4, colour)))});
            colour += 0x00102030u;
        }
    if (!renderdata::WriteTextureSet(frontend + "combocards.tex", cards)) return false;
    return WriteSampleFonts(gameFolder, fontCodes);
}

std::vector<uint32_t> CollectWideCodes(const tStrings& strings) {
    std::set<uint32_t> codes;
    for (const auto& entry : strings) {
        const std::string& text = entry.second;
        for (size_t i = 0; i < text.size();) {
            const uint8_t lead = static_cast<uint8_t>(text[i]);
            const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
            for (size_t k = 1; k < length && i + k < text.size(); ++k)
                code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3Fu);
            if (code > 0xFF) codes.insert(code);
            i += length;
        }
    }
    return {codes.begin(), codes.end()};
}

bool WriteSampleFonts(const std::string& gameFolder, const std::vector<uint32_t>& wideCodes) {
    const std::string system = gameFolder + "/data/system/";
    // The Latin faces at the heights the sample's displays snap to, their shapes drawn larger on taller
    // displays as the faces' names size them; 480 keeps the plain sample font.
    const struct {
        const char* mFace;
        int32_t mHeight;
        int32_t mPixelScale;
    } faces[] = {{"arialblk18", 720, 2}, {"arialblk18", 1080, 3}, {"arialblk46", 720, 4}, {"arialblk46", 1080, 6}};
    for (const auto& face : faces)
        if (!renderdata::WriteFontFile(system + std::to_string(face.mHeight) + "/" + face.mFace + ".qzf",
                                       renderdata::MakeSampleFaceFont(face.mPixelScale, {})))
            return false;
    const renderdata::tFontFile plain = renderdata::MakeSampleFont();
    for (const char* face : {"arialblk18", "arialblk46"})
        if (!renderdata::WriteFontFile(system + "480/" + face + ".qzf", plain)) return false;
    // The Japanese and Korean faces are loaded at 720 and scaled: they carry the wide characters too.
    for (const char* face : {"arialutf", "arialko"})
        if (!renderdata::WriteFontFile(system + "720/" + face + ".qzf", renderdata::MakeSampleFaceFont(2, wideCodes)))
            return false;
    return true;
}

int Run(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "strings" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fedata: cannot read %s\n", argv[2]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        tStrings strings;
        int32_t badLine = 0;
        if (!ParseStringSource(text.str(), &strings, &badLine)) {
            std::fprintf(stderr, "fedata: %s:%d: a string line starts with its id\n", argv[2], badLine);
            return 1;
        }
        tBytes image;
        if (!MakeStringTable(strings, &image)) {
            std::fprintf(stderr, "fedata: %s: an id is 0 or repeats\n", argv[2]);
            return 1;
        }
        if (!WriteFile(argv[3], image)) {
            std::fprintf(stderr, "fedata: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (command == "sample" && argc >= 3) {
        // The string sources after the layout folder give the fonts their wide characters.
        tStrings strings;
        for (int32_t i = 4; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            int32_t badLine = 0;
            if (!in || !ParseStringSource(text.str(), &strings, &badLine)) {
                std::fprintf(stderr, "fedata: cannot read the strings of %s\n", argv[i]);
                return 1;
            }
        }
        if (WriteSampleFrontEnd(argv[2], argc >= 4 ? argv[3] : "", CollectWideCodes(strings))) return 0;
        std::fprintf(stderr, "fedata: the sample front end could not be written under %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr,
                 "usage: fedata strings <source.txt> <table.qzs>\n       fedata sample <game folder> [<layout folder> "
                 "[<string source>...]]\n");
    return 2;
}

}  // namespace fedata
