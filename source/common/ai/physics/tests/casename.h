// Table cases carry a description; it names their tests, so that the names stay readable and stable.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct tCaseName {
    template <typename tCase>
    std::string operator()(const ::testing::TestParamInfo<tCase>& info) const {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    }
};
