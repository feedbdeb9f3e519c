// Image slots: embedded images first, then files next to the module, a log
// line for what is found nowhere; blits by source rectangle; the font cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/gui/backend/window_backend.h"
#include "platform/gui/frame.h"
#include "platform/os/embedded_resources.h"
#include "platform/os/os.h"
#include "plugin/hostex_drawing.h"
#include "plugin/hostex_editor.h"
#include "runtime/paths.h"
#include "support/test_effects.h"
#include "support/test_images.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Slots 0-2 are embedded, 10-12 are files beside the module, 20 is nowhere.
class ImageEffect : public RecordingEffect {
public:
    void Reset() override {
        RecordingEffect::Reset();
        for (int k = 0; k < 3; ++k) {
            file_table[k] = "res\\img" + std::to_string(k) + ".png";
            file_table[10 + k] = "images_test_files\\img" + std::to_string(10 + k) + ".png";
        }
        file_table[20] = "\\images_test_files\\missing.png";
    }
    void OnGfx() override {
        if (draw) draw(*this);
    }
    void (*draw)(ImageEffect&) = nullptr;
    double text_width = 0, null_width = 0;
    int size = 0;
};

struct Images : ::testing::Test {
    static void SetUpTestSuite() {
        RegisterTestPanelImages();
        fs::path folder = fs::path(ModuleDirectory()) / "images_test_files";
        fs::create_directories(folder);
        // Each test runs in a process of its own, several at once: a file is
        // written aside and renamed into place, so no test reads it half
        // written, and every test keeps its own log.
        const std::string unique = std::to_string(std::random_device{}());
        for (int k = 10; k < 13; ++k) {
            std::vector<unsigned char> png = Png(10 * k, 5 * k, [](int, int) { return 0xFF0000FFu; });
            const fs::path name = folder / ("img" + std::to_string(k) + ".png");
            const fs::path aside = fs::path(name.string() + "." + unique + ".tmp");
            std::ofstream(aside, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            std::error_code refused;
            fs::rename(aside, name, refused);
            if (refused) {  // a system whose rename keeps an existing file (there, tests run one at a time)
                fs::remove(name);
                fs::rename(aside, name);
            }
        }
    }
    void SetUp() override {
        log = ::testing::TempDir() + "images_test_log_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        fs::remove(log);
        os::SetLogFilePath(log.c_str());
        previous = CurrentWindowBackendFactory();
        SetWindowBackendFactory(&CreateHeadlessWindowBackend);
        instance->Open();
        instance->Resume();
        ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(1)), 1);
    }
    void TearDown() override {
        os::SetLogFilePath(nullptr);
        SetWindowBackendFactory(previous);
    }
    std::string Log() {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Paint(void (*draw)(ImageEffect&)) {
        instance.effect->draw = draw;
        static_cast<CHostexEditor*>(instance.wrapper->getEditor())->getFrame()->paint();
    }
    std::uint32_t Pixel(int x, int y) {
        auto* editor = static_cast<CHostexEditor*>(instance.wrapper->getEditor());
        return editor->getFrame()->canvas().at(x, y) & 0xFFFFFFu;
    }

    std::string log;
    WindowBackendFactory previous = nullptr;
    Instance<ImageEffect> instance;
};

TEST_F(Images, EmbeddedImagesLoadFirstWithoutTouchingFiles) {
    ImageEffect& e = *instance.effect;
    double w = 0, h = 0;
    const struct {
        double slot, width, height;
    } cases[] = {{0, 736, 312}, {1, 64, 2048}, {2, 40, 80}, {1.99999, 40, 80}, {-0.5, 736, 312}};
    for (const auto& c : cases) {
        e.ImageSize(c.slot, w, h);
        EXPECT_EQ(w, c.width) << c.slot;
        EXPECT_EQ(h, c.height) << c.slot;
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(Images, FilesBesideTheModuleAreTheFallbackAndFailuresAreLoggedOnce) {
    ImageEffect& e = *instance.effect;
    double w = 0, h = 0;
    e.ImageSize(11, w, h);
    EXPECT_EQ(w, 110);
    EXPECT_EQ(h, 55);
    e.ImageSize(20, w, h);
    e.ImageSize(20, w, h);
    Paint([](ImageEffect& fx) { fx.BlitImage(20); });
    EXPECT_EQ(w, 0);
    // Named as the system names it (on Linux with "/" throughout).
    EXPECT_EQ(Log(), "Unable to load: " + os::NativePath(ModuleDirectory() + "images_test_files\\missing.png") + "\n");
    // A slot the file table does not name is never loaded.
    e.ImageSize(33, w, h);
    EXPECT_EQ(e.image_slots[33].holder, nullptr);
}

TEST_F(Images, BlitsCopyWholeImagesOrSourceRectanglesAtThePen) {
    Paint([](ImageEffect& fx) {
        fx.BlitImage(0);
        fx.BlitImageRect(1, 100, 50, 0, 64 * 5, 64, 64);
        fx.pen_x = 300;
        fx.pen_y = 200;
        fx.BlitImage(10);
    });
    EXPECT_EQ(Pixel(5, 5), kSkinColour);
    EXPECT_EQ(Pixel(100, 50), kKnobFrameColour + 5);
    EXPECT_EQ(Pixel(163, 113), kKnobFrameColour + 5);
    EXPECT_EQ(Pixel(164, 113), kSkinColour);
    EXPECT_EQ(Pixel(300, 200), 0x0000FFu);
    EXPECT_EQ(instance.effect->pen_x, 300);
}

TEST_F(Images, AFailedDrawLeavesAnErrorMarkOverItsRectangle) {
    Paint([](ImageEffect& fx) {
        fx.BlitImage(0);
        fx.BlitImageRect(20, 10, 10, 0, 0, 30, 20);  // a slot that failed to load
    });
    EXPECT_EQ(Pixel(15, 15), 0xFF0000u);
    EXPECT_EQ(Pixel(45, 35), kSkinColour);
}

TEST_F(Images, TheFontCacheFindsFacesIgnoringCase) {
    Paint([](ImageEffect& fx) {
        HostexSelectFont(fx.wrapper, "courier new", 12, 0);
        HostexSelectFont(fx.wrapper, "COURIER NEW", 14, 1);
        HostexSelectFont(fx.wrapper, "DejaVu Sans", 10, 0);
        fx.SetFontSlot(0, "NoSuchFaceAnywhere", 11.7, 0);
        fx.text_width = HostexStringWidth(fx.wrapper, "abc");
        fx.null_width = HostexStringWidth(fx.wrapper, nullptr);
        fx.size = HostexFontSize(fx.wrapper);
    });
    EXPECT_EQ(instance.wrapper->fontCache.size(), 3u);
    EXPECT_EQ(instance.effect->text_width, -1);  // not installed
    EXPECT_EQ(instance.effect->null_width, -1);
    EXPECT_EQ(instance.effect->size, 11);
    EXPECT_EQ(instance.effect->font_slots[0].face, "NoSuchFaceAnywhere");
}

}  // namespace
