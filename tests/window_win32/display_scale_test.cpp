// The scale the Win32 backend reads from the system, at the desktop density
// the driver (run_at_dpi.sh) set before starting this program: the expected
// scale arrives in BRUMHOLD_EXPECTED_SCALE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/gui/backend/window_backend.h"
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

}  // namespace
