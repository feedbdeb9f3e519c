// The Win32 backend on its own, below the frame: an open window taking a
// new size, and the density messages a child receives.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/backend/window_backend.h"
#include "platform/vst/aeffectx.h"
#include "window_win32/win32_host.h"

namespace {

// Counts what the window asks of the frame; the mouse is not used here.
struct ExposureCounter : WindowListener {
    void platformMouseDown(CPoint, std::int32_t) override {}
    void platformMouseUp(CPoint, std::int32_t) override {}
    void platformMouseMoved(CPoint, std::int32_t) override {}
    void platformMouseExited() override {}
    void platformWheel(CPoint, float, std::int32_t) override {}
    void platformExposed() override { ++exposed; }
    void platformKey(std::int32_t character, unsigned char virtualKey) override {
        keys.push_back({character, virtualKey});
    }
    int exposed = 0;
    std::vector<std::pair<std::int32_t, int>> keys;
};

// Every pixel its own colour, so a shifted or stretched image shows.
Canvas Pattern(int width, int height) {
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas.pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | static_cast<std::uint32_t>(x & 0xFF) << 16 | static_cast<std::uint32_t>(y & 0xFF) << 8 |
                static_cast<std::uint32_t>(x >> 8 | (y >> 8) << 4);
    return canvas;
}

class Win32Backend : public ::testing::Test {
protected:
    void SetUp() override {
        host = window_testing::CreateHostWindow();
        ASSERT_NE(host, nullptr);
        backend = CreatePlatformWindowBackend(listener);
    }
    void TearDown() override {
        backend.reset();
        if (host) DestroyWindow(host);
        window_testing::PumpMessages();
    }

    HWND window() const { return static_cast<HWND>(backend->nativeWindow()); }
    SIZE clientSize() const {
        RECT client{};
        GetClientRect(window(), &client);
        return {client.right - client.left, client.bottom - client.top};
    }
    void pump() {
        for (int i = 0; i < 10; ++i) {
            window_testing::PumpMessages();
            Sleep(5);
        }
    }
    void expectShows(const Canvas& canvas) {
        for (auto [x, y] : {std::pair{0, 0}, std::pair{canvas.width / 2, canvas.height / 3},
                            std::pair{canvas.width - 1, canvas.height - 1}})
            EXPECT_EQ(window_testing::ShownPixel(window(), x, y), canvas.at(x, y) & 0xFFFFFFu) << x << "," << y;
    }

    HWND host = nullptr;
    ExposureCounter listener;
    std::unique_ptr<WindowBackend> backend;
};

TEST_F(Win32Backend, ResizingAsksForADrawingAtTheNewSizeAndShowsIt) {
    ASSERT_TRUE(backend->open(host, 200, 100));
    const Canvas small = Pattern(200, 100);
    backend->present(small);
    pump();

    // Larger than the first image, and back: the image follows each canvas.
    for (auto [width, height] : {std::pair{460, 260}, std::pair{120, 90}}) {
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        const int exposedBefore = listener.exposed;
        backend->resize(width, height);
        EXPECT_EQ(clientSize().cx, width);
        EXPECT_EQ(clientSize().cy, height);
        pump();
        EXPECT_GT(listener.exposed, exposedBefore) << "the old image was kept in a window of another size";
        const Canvas resized = Pattern(width, height);
        backend->present(resized);
        expectShows(resized);
    }

    // The same size again is no change: nothing is asked of the frame.
    const int exposed = listener.exposed;
    backend->resize(120, 90);
    pump();
    EXPECT_EQ(listener.exposed, exposed);

    backend->close();
    backend->resize(300, 300);  // closed: nothing to resize
    EXPECT_EQ(backend->displayScale(), 0);
}

// A move to a screen of another density: the window keeps its size (the
// editor resizes it at its next idle) and shows the last canvas again.
TEST_F(Win32Backend, ADensityChangeRepaintsTheLastCanvas) {
    ASSERT_TRUE(backend->open(host, 240, 120));
    EXPECT_GT(backend->displayScale(), 0) << "an open window's screen has a density";
    const Canvas canvas = Pattern(240, 120);
    backend->present(canvas);
    pump();
    for (UINT message : {UINT{WM_DPICHANGED_AFTERPARENT}, UINT{WM_DPICHANGED}}) {
        SCOPED_TRACE(message);
        RECT suggested{0, 0, 480, 240};
        const WPARAM dpi = MAKEWPARAM(192, 192);
        SendMessageA(window(), message, message == WM_DPICHANGED ? dpi : 0,
                     message == WM_DPICHANGED ? reinterpret_cast<LPARAM>(&suggested) : 0);
        pump();
        EXPECT_EQ(clientSize().cx, 240);
        EXPECT_EQ(clientSize().cy, 120);
        expectShows(canvas);
    }
}

// While the window takes keys it has the focus, and WM_CHAR's UTF-16 units
// come out as characters, a pair of surrogates as the one character beyond
// U+FFFF it stands for; the editing keys as virtual keys. Given back, the
// focus returns and characters are left alone.
TEST_F(Win32Backend, TakingKeysTurnsTypedUtf16IntoCharacters) {
    ASSERT_TRUE(backend->open(host, 200, 100));
    SetFocus(host);
    backend->takeKeys(true);
    EXPECT_EQ(GetFocus(), window());
    for (wchar_t unit : {L'G', wchar_t{0xFC}, wchar_t{0xD83C}, wchar_t{0xDFB8}, wchar_t{0xDC00}, L'\b', L'\r',
                         wchar_t{0x1B}, L' ', wchar_t{0x7}})
        SendMessageW(window(), WM_CHAR, unit, 1);
    SendMessageW(window(), WM_KEYDOWN, VK_DELETE, 1);
    const std::vector<std::pair<std::int32_t, int>> expected = {
        {'G', 0}, {0xFC, 0}, {0x1F3B8, 0}, {0, VKEY_BACK}, {0, VKEY_RETURN}, {0, VKEY_ESCAPE}, {' ', VKEY_SPACE},
        {0, VKEY_DELETE}};
    EXPECT_EQ(listener.keys, expected);
    backend->takeKeys(false);
    EXPECT_EQ(GetFocus(), host);
    SendMessageW(window(), WM_CHAR, L'x', 1);
    EXPECT_EQ(listener.keys.size(), expected.size());
}

}  // namespace
