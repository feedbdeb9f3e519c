// Paths next to the module and the diagnostics log.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/paths.h"

namespace {

TEST(ModulePaths, DirectoryAndRelativePathsFollowTheLastSeparator) {
    struct Case {
        const char* module;
        const char* relative;
        const char* directory;
        const char* joined;
    };
    const Case cases[] = {
        {"C:\\plugins\\fx\\plug.dll", "res\\skin2.png", "C:\\plugins\\fx\\", "C:\\plugins\\fx\\res\\skin2.png"},
        {"C:\\plugins\\fx\\plug.dll", "\\res\\skin2.png", "C:\\plugins\\fx\\", "C:\\plugins\\fx\\res\\skin2.png"},
        {"C:\\plugins\\fx\\plug.dll", "//x", "C:\\plugins\\fx\\", "C:\\plugins\\fx\\/x"},
        {"C:/plugins/plug.dll", "a/../b", "C:/plugins/", "C:/plugins/a/../b"},
        {"/usr/lib/vst/brumhold.so", "res/knob2.png", "/usr/lib/vst/", "/usr/lib/vst/res/knob2.png"},
        {"plug.dll", "\\res\\x.png", "", "res\\x.png"},
        {"", "res", "", "res"},
    };
    for (const Case& c : cases) {
        std::string directory = DirectoryPart(c.module);
        EXPECT_EQ(directory, c.directory) << c.module;
        EXPECT_EQ(RelativePathIn(directory, c.relative), c.joined) << c.module << " + " << c.relative;
    }
}

TEST(ModulePaths, TheModuleIsFoundThroughTheLoader) {
    // Linked into this test program, the runtime's module is the program itself.
    std::string path = ModulePath();
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("unit_tests"), std::string::npos) << path;
#ifdef _WIN32
    EXPECT_EQ(ModuleRelativePath("\\res\\a.png"), ModuleDirectory() + "res\\a.png");
#else
    // The panel's files are named with Windows separators; next to a Linux
    // module they are looked for, and reported, with the system's.
    EXPECT_EQ(ModuleRelativePath("\\res\\a.png"), ModuleDirectory() + "res/a.png");
    EXPECT_EQ(ModuleRelativePath("res\\skin2.png").find('\\'), std::string::npos);
#endif
}

TEST(LogLine, AppendsEachLineWithABreak) {
    std::string log = ::testing::TempDir() + "brumhold_log_test.txt";
    std::remove(log.c_str());
    LogLineTo(log.c_str(), "abc");
    LogLineTo(log.c_str(), "Unable to load: /x/res/skin2.png");
    std::ifstream in(log, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
#ifdef _WIN32
    const std::string lineBreak = "\r\n";  // the log is written in text mode
#else
    const std::string lineBreak = "\n";
#endif
    EXPECT_EQ(content.str(), "abc" + lineBreak + "Unable to load: /x/res/skin2.png" + lineBreak);
    std::remove(log.c_str());
}

TEST(LogLine, AnUnwritableLogLosesTheLineSilently) {
    LogLineTo("/nonexistent-folder/for/sure/vorp.log.txt", "lost");
    LogLineTo("/nonexistent-folder/for/sure/vorp.log.txt", nullptr);
    SUCCEED();
}

}  // namespace
