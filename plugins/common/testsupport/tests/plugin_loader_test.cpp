/*
 * Loads the sample plug-in through the wrapper and checks binding, lookup of absent names, the
 * export list and a failed load.
 */
#include "plugin_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "plugin_abi.h"

namespace plugins::testsupport {
namespace {

using ComputeFunction = std::int32_t(PLUGIN_CALL*)(std::int32_t, std::int32_t);
using NameFunction = const char*(PLUGIN_CALL*)();

TEST(PluginLibraryTest, BindsExportsByUndecoratedName) {
    const PluginLibrary library(SAMPLE_PLUGIN_PATH);
    // SampleCompute doubles its first argument, adds 1 and subtracts the second: 2 * 20 + 1 - 3 =
    // 38, whereas swapped arguments would give -13.
    auto compute = library.Bind<ComputeFunction>("SampleCompute");
    auto name = library.Bind<NameFunction>("SampleName");
    ASSERT_NE(compute, nullptr);
    ASSERT_NE(name, nullptr);
    // Two arguments through the C convention: a mismatch would garble them.
    EXPECT_EQ(compute(20, 3), 38);
    EXPECT_STREQ(name(), "sample");
}

TEST(PluginLibraryTest, HiddenFunctionsAreNotFound) {
    const PluginLibrary library(SAMPLE_PLUGIN_PATH);
    // SampleHelper has external linkage, so this fails if the build exports every such function.
    EXPECT_EQ(library.Find("SampleHelper"), nullptr);
    EXPECT_EQ(library.Find("NoSuchExport"), nullptr);
}

TEST(PluginLibraryTest, ListsExactlyTheExports) {
    const PluginLibrary library(SAMPLE_PLUGIN_PATH);
    // ElementsAre compares in order and in number, so it relies on the sorted list and fails on
    // one extra export.
    EXPECT_THAT(library.ExportedFunctionNames(),
                ::testing::ElementsAre("SampleCompute", "SampleName"));
}

TEST(PluginLibraryTest, MissingLibraryIsAnError) {
    EXPECT_THROW(PluginLibrary(std::string(SAMPLE_PLUGIN_PATH) + ".missing"), std::runtime_error);
}

}  // namespace
}  // namespace plugins::testsupport
