// The built module's editor in a real Win32 window: a test host opens it
// into a top-level window through effEditOpen, runs its message loop and
// idles it, reads back the panel it shows (the module's embedded images),
// and turns a knob with mouse messages posted to the editor's window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

}  // namespace
