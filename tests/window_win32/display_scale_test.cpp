// The scale the Win32 backend reads from the system, at the desktop density
// the driver (run_at_dpi.sh) set before starting this program: the expected
// scale arrives in BRUMHOLD_EXPECTED_SCALE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/plugin_instance.h"
#include "platform/gui/backend/window_backend.h"
#include "platform/gui/bitmap.h"
#include "window_win32/win32_host.h"

namespace {

struct SilentListener : WindowListener {
    void platformMouseDown(CPoint, std::int32_t) override {}
    void platformMouseUp(CPoint, std::int32_t) override {}
    void platformMouseMoved(CPoint, std::int32_t) override {}
    void platformMouseExited() override {}
    void platformWheel(CPoint, float, std::int32_t) override {}
    void platformExposed() override {}
};

double ExpectedScale() {
    const char* text = std::getenv("BRUMHOLD_EXPECTED_SCALE");
    return text ? std::atof(text) : 0;
}

TEST(Win32DisplayScale, TheDesktopAndAnOpenWindowReportTheSetDensity) {
    const double expected = ExpectedScale();
    ASSERT_GT(expected, 0) << "BRUMHOLD_EXPECTED_SCALE names no scale (run through run_at_dpi.sh)";
    EXPECT_EQ(PlatformDisplayScale(), expected);

    HWND host = window_testing::CreateHostWindow();
    ASSERT_NE(host, nullptr);
    SilentListener listener;
    auto backend = CreatePlatformWindowBackend(listener);
    ASSERT_TRUE(backend->open(host, 300, 200));
    window_testing::PumpMessages();
    EXPECT_EQ(backend->displayScale(), expected);
    // The window has the size asked for, in the screen's own pixels.
    RECT client{};
    GetClientRect(static_cast<HWND>(backend->nativeWindow()), &client);
    EXPECT_EQ(client.right - client.left, 300);
    EXPECT_EQ(client.bottom - client.top, 200);
    backend.reset();
    DestroyWindow(host);
}

// The built module's editor at the set density: the size it reports before
// and after its window opens, the window's size, and the art it shows (the
// 2x art at scale 2).
TEST(Win32DisplayScale, TheModulesEditorReportsAndDrawsAtTheSetDensity) {
    const double expected = ExpectedScale();
    ASSERT_GT(expected, 0);
    const int width = static_cast<int>(736 * expected), height = static_cast<int>(312 * expected);
    std::string error;
    auto module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
    ASSERT_TRUE(module) << error;
    auto plugin = host::PluginInstance::Create(module->Entry());
    ASSERT_TRUE(plugin);
    plugin->Open();
    auto rect = [&] {
        ERect* r = nullptr;
        return plugin->Dispatch(effEditGetRect, 0, 0, &r) == 1 && r ? std::pair{r->right - r->left, r->bottom - r->top}
                                                                   : std::pair{0, 0};
    };
    EXPECT_EQ(rect(), (std::pair{width, height}));

    HWND host = window_testing::CreateHostWindow();
    ASSERT_NE(host, nullptr);
    SetWindowPos(host, nullptr, 0, 0, 1600, 720, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(plugin->Dispatch(effEditOpen, 0, 0, host), 1);
    for (int i = 0; i < 20; ++i) {
        window_testing::PumpMessages();
        plugin->Dispatch(effEditIdle);
        Sleep(5);
    }
    EXPECT_EQ(rect(), (std::pair{width, height}));
    HWND editor = GetWindow(host, GW_CHILD);
    ASSERT_NE(editor, nullptr);
    RECT client{};
    GetClientRect(editor, &client);
    EXPECT_EQ(client.right - client.left, width);
    EXPECT_EQ(client.bottom - client.top, height);

    const char* art = expected == 2 ? BRUMHOLD_SOURCE_DIR "/res/skin2_2x.png" : BRUMHOLD_SOURCE_DIR "/res/skin2.png";
    CBitmap* skin = CBitmap::DecodeFile(art);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->getWidth(), width);
    // Away from the controls, within the screen.
    for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{560, 290}}) {
        const int px = static_cast<int>(x * expected), py = static_cast<int>(y * expected);
        EXPECT_EQ(window_testing::ShownPixel(editor, px, py), skin->pixels()[py * width + px] & 0xFFFFFFu)
            << px << "," << py;
    }
    skin->forget();
    plugin->Dispatch(effEditClose);
    plugin.reset();
    DestroyWindow(host);
}

}  // namespace
