// The sample's layouts for the screens' tests (the in-game ones unless a folder is named): read from the
// sample data once and handed to the screen factory by name, so each test makes its screen as the game
// does.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "source/common/fe/fescreen.h"

namespace samplelayouts {

inline std::map<std::string, std::string>& Texts() {
    static std::map<std::string, std::string> texts;
    return texts;
}

// One layout's text from the sample's folder of that pack; empty when it is missing.
inline std::string Read(const char* file, const char* folder = "ingame") {
    std::ifstream in(std::string(GM_SAMPLE_LAYOUTS_DIR) + "/" + folder + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The factory reads the named layouts of a pack's folder from the sample; false when one of them is
// missing.
inline bool Install(std::initializer_list<const char*> files, const char* folder = "ingame") {
    Texts().clear();
    for (const char* file : files) {
        std::string text = Read(file, folder);
        if (text.empty()) return false;
        Texts()[file] = std::move(text);
    }
    cFEScreenFactory::tTestHooks hooks;
    hooks.mLayoutText = [](const char* layout) -> const char* {
        auto found = Texts().find(layout);
        return found != Texts().end() ? found->second.c_str() : nullptr;
    };
    cFEScreenFactory::SetTestHooks(hooks);
    return true;
}

inline void Remove() {
    cFEScreenFactory::SetTestHooks({});
    Texts().clear();
}

}  // namespace samplelayouts
