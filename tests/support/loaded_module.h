// The built module, loaded once per test suite by path exactly as a host
// loads it. Derive a fixture from LoadedModule<Suite> and use `module`.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/vst_module.h"

namespace testing_support {

template <class Suite>
struct LoadedModule : ::testing::Test {
    static void SetUpTestSuite() {
        std::string error;
        module = host::Module::Load(BRUMHOLD_MODULE_PATH, error).release();
        ASSERT_NE(module, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete module;
        module = nullptr;
    }
    static inline host::Module* module = nullptr;
};

}  // namespace testing_support
