// The built module's editor in a real Win32 window: a test host opens it
// into a top-level window through effEditOpen, runs its message loop and
// idles it, reads back the panel it shows (the module's embedded images),
// and turns a knob with mouse messages posted to the editor's window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "platform/gui/bitmap.h"
#include "window_win32/win32_host.h"

namespace {

constexpr int kWidth = 736, kHeight = 312;
using window_testing::Position;

struct ModuleEditor : ::testing::Test {
    void SetUp() override {
        std::string error;
        module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
        ASSERT_TRUE(module) << error;
        plugin = host::PluginInstance::Create(module->Entry());
        ASSERT_TRUE(plugin);
        plugin->Open();
        plugin->SetSampleRate(48000.0f);
        plugin->Resume();
        top = window_testing::CreateHostWindow();
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override {
        plugin.reset();
        if (top) DestroyWindow(top);
        window_testing::PumpMessages();
    }

    bool OpenEditor() { return plugin->Dispatch(effEditOpen, 0, 0, top) == 1; }
    void Idle(int times = 20) {
        for (int i = 0; i < times; ++i) {
            window_testing::PumpMessages();
            plugin->Dispatch(effEditIdle);
            Sleep(5);
        }
    }
    HWND Child() const { return GetWindow(top, GW_CHILD); }
    void Post(UINT message, WPARAM keys, int x, int y) {
        PostMessageA(Child(), message, keys, Position(x, y));
        Idle(8);
    }

    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::PluginInstance> plugin;
    HWND top = nullptr;
};

TEST_F(ModuleEditor, ThePanelFromTheEmbeddedImagesIsShownInTheHostsWindow) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    ASSERT_NE(Child(), nullptr);
    RECT client{};
    GetClientRect(Child(), &client);
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);

    CBitmap* skin = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/skin2.png");
    ASSERT_NE(skin, nullptr);
    for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{700, 290}}) {
        const std::uint32_t expected = skin->pixels()[y * kWidth + x] & 0xFFFFFFu;
        EXPECT_EQ(window_testing::ShownPixel(Child(), x, y), expected) << x << "," << y;
    }
    skin->forget();
}

// RIG in the header shows the rig page from the module's embedded rig
// image (resource 3), and its gate knob reaches the host.
TEST_F(ModuleEditor, TheRigPageIsShownFromItsEmbeddedImage) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    Post(WM_MOUSEMOVE, 0, 672, 91);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 672, 91);
    Post(WM_LBUTTONUP, 0, 672, 91);
    Post(WM_MOUSEMOVE, 0, 2, 2);
    Idle(20);
    CBitmap* rig = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/rig.png");
    ASSERT_NE(rig, nullptr);
    // The tuner's glass (the amp's faceplate there), and the grille.
    for (auto [x, y] : {std::pair{300, 175}, std::pair{430, 258}, std::pair{30, 30}}) {
        const std::uint32_t expected = rig->pixels()[y * kWidth + x] & 0xFFFFFFu;
        EXPECT_EQ(window_testing::ShownPixel(Child(), x, y), expected) << x << "," << y;
    }
    rig->forget();
    Post(WM_MOUSEMOVE, 0, 180, 220);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 180, 220);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 205, 220);  // 25 pixels from Off: -97 + 25 x 97 / 250, truncated
    Post(WM_LBUTTONUP, 0, 205, 220);
    Idle(60);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, 12), "-86.00");
}

TEST_F(ModuleEditor, PostedMouseMessagesTurnAKnob) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    EXPECT_FLOAT_EQ(plugin->GetParameter(0), 0.5f);  // HP CUT at 50
    Post(WM_MOUSEMOVE, 0, 130, 220);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 130, 220);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 155, 220);  // 25 pixels right: 50 + 25 x 100 / 250
    Post(WM_LBUTTONUP, 0, 155, 220);
    Idle(60);
    EXPECT_NEAR(plugin->GetParameter(0), 0.6f, 1e-6);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, 0), "60.00");
}

TEST_F(ModuleEditor, OpensAndClosesRepeatedlyAndClosesWithThePlugin) {
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(OpenEditor());
        Idle(3);
        EXPECT_NE(Child(), nullptr);
        plugin->Dispatch(effEditClose);
        EXPECT_EQ(Child(), nullptr);
    }
    ASSERT_TRUE(OpenEditor());
    Idle(3);
    plugin->Close();  // with the window still open
    EXPECT_EQ(Child(), nullptr);
}

// A click on SAVE gives the editor's window the keys: a name typed into it
// (WM_CHAR, as UTF-16) is saved with its letters beyond ASCII, in the file
// of that name in the user's folder; named, the focus goes back.
TEST_F(ModuleEditor, ANameTypedIntoTheWindowIsSavedWithItsLettersBeyondAscii) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("brumhold-names-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", data.c_str()));
    _wputenv_s(L"APPDATA", data.c_str());
    ASSERT_TRUE(OpenEditor());
    Idle();
    SetFocus(top);
    Post(WM_MOUSEMOVE, 0, 672, 57);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 672, 57);
    Post(WM_LBUTTONUP, 0, 672, 57);
    Idle(8);
    EXPECT_EQ(GetFocus(), Child());
    auto type = [&](const std::wstring& units) {
        for (wchar_t unit : units) {
            PostMessageW(Child(), WM_CHAR, unit, 1);
            Idle(2);
        }
    };
    type(std::wstring(6, L'\b'));  // the free name, "User 1"
    type(L"Gr\u00fc\u00dfe Tone\r");
    Idle(8);
    const std::filesystem::path file = data / L"Brumhold" / L"Presets" / L"Gr\u00fc\u00dfe Tone.fxp";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(plugin->Text(effGetProgramName, 0, '\0'), "Gr\u00fc\u00dfe Tone");
    EXPECT_EQ(GetFocus(), top);
    plugin->Dispatch(effEditClose);
    std::filesystem::remove_all(data);
}

// The cabinet list on the rig page with posted clicks: it opens from the
// name over the faceplate, and a row chooses its cabinet as one edit. With
// BRUMHOLD_SCREENSHOTS naming a folder, the page with the list open is
// saved there as cabinet_win32.bmp for a look.
TEST_F(ModuleEditor, TheCabinetListOpensOverTheRigAndARowChoosesItsCabinet) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    auto click = [&](int x, int y) {
        Post(WM_MOUSEMOVE, 0, x, y);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        Post(WM_LBUTTONUP, 0, x, y);
    };
    click(672, 91);  // RIG
    click(165, 39);  // the cabinet's name
    Post(WM_MOUSEMOVE, 0, 165, 108);  // over 4x12 Closed, the fourth row
    Idle(20);
    CBitmap* rig = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/rig.png");
    ASSERT_NE(rig, nullptr);
    const std::uint32_t art = rig->pixels()[90 * kWidth + 260] & 0xFFFFFFu;  // the plate under the list
    rig->forget();
    EXPECT_NE(window_testing::ShownPixel(Child(), 260, 90), art);
    if (const char* dir = std::getenv("BRUMHOLD_SCREENSHOTS"); dir && *dir) {
        HDC window_dc = GetDC(Child()), dc = CreateCompatibleDC(window_dc);
        HBITMAP copy = CreateCompatibleBitmap(window_dc, kWidth, kHeight);
        HGDIOBJ was = SelectObject(dc, copy);
        BitBlt(dc, 0, 0, kWidth, kHeight, window_dc, 0, 0, SRCCOPY);
        SelectObject(dc, was);
        BITMAPINFOHEADER info{sizeof info, kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<unsigned char> rows(static_cast<std::size_t>(kWidth) * 3 * kHeight);
        GetDIBits(dc, copy, 0, kHeight, rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
        DeleteObject(copy);
        DeleteDC(dc);
        ReleaseDC(Child(), window_dc);
        BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof info + rows.size()), 0, 0,
                              sizeof(BITMAPFILEHEADER) + sizeof info};
        std::ofstream out(std::filesystem::path(dir) / "cabinet_win32.bmp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof file);
        out.write(reinterpret_cast<const char*>(&info), sizeof info);
        out.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    }
    plugin->ClearRequests();
    click(165, 108);
    Idle(20);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, 15), "4x12 Closed");
    EXPECT_EQ(window_testing::ShownPixel(Child(), 260, 90), art) << "the list shut";
}

}  // namespace
