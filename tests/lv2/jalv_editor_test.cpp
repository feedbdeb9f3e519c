// The LV2 editor as a user meets it: jalv (its GTK host, which embeds the
// plug-in's X11 editor) runs the bundle against a dummy JACK server of the
// test's own, under the virtual X display the test runs in. What the
// editor's window shows there must be the panel: pixel for pixel what the
// VST module's editor shows in a window of the test's own at the same
// settings, and its background the panel's art. jalv's own generic controls
// restore a state naming the cabinet file and show its path.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "host/plugin_instance.h"
#include "host/vst_module.h"
#include "platform/gui/backend/x11_image.h"
#include "standalone/jack_fixture.h"
#include "window/x_display.h"

namespace {

constexpr int kWidth = 736, kHeight = 312;
using Pixels = std::vector<std::uint32_t>;

// The editor's window in the tree under root: the viewable window of the
// panel's size that offers itself for embedding (_XEMBED_INFO); 0 if none.
Window FindEditor(Display* display, Window root) {
    const Atom embedInfo = XInternAtom(display, "_XEMBED_INFO", True);
    if (embedInfo == None) return 0;
    std::function<Window(Window)> search = [&](Window window) -> Window {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            attributes.width == kWidth && attributes.height == kHeight) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, window, embedInfo, 0, 2, False, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            if (data) XFree(data);
            if (type != None) return window;
        }
        Window rootReturn, parent, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(display, window, &rootReturn, &parent, &children, &n))
            for (unsigned i = 0; i < n && !found; ++i) found = search(children[i]);
        if (children) XFree(children);
        return found;
    };
    return search(root);
}

// The VST module's editor at its defaults in a window of the test's own,
// away from where jalv's window opens; what it shows once it has painted.
Pixels ModuleEditorPanel(Display* display) {
    std::string error;
    auto module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
    if (!module) return {};
    auto plugin = host::PluginInstance::Create(module->Entry());
    if (!plugin) return {};
    plugin->Open();
    plugin->SetSampleRate(48000.0f);
    plugin->Resume();
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 1000, 600, kWidth, kHeight, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;) {
    }
    Pixels shown;
    if (plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(window))) == 1) {
        for (int i = 0; i < 40; ++i) {
            plugin->Dispatch(effEditIdle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        shown = x11_image::ReadWindow(display, window, 0, 0, kWidth, kHeight);
        plugin->Dispatch(effEditClose);
    }
    plugin->Close();
    XDestroyWindow(display, window);
    XSync(display, False);
    return shown;
}

std::size_t Differing(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return count;
}

void WritePng(const std::string& path, const Pixels& pixels) {
    std::vector<unsigned char> rgb;
    for (std::uint32_t p : pixels)
        for (int shift : {16, 8, 0}) rgb.push_back(static_cast<unsigned char>(p >> shift));
    if (pixels.size() == static_cast<std::size_t>(kWidth) * kHeight)
        stbi_write_png(path.c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3);
}

using JalvEditor = standalone_test::JackFixture;

TEST_F(JalvEditor, ShowsThePanelWithItsArt) {
    Display* display = window_testing::SharedDisplay();
    REQUIRE_X_DISPLAY(display);
    const Pixels expected = ModuleEditorPanel(display);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kWidth) * kHeight) << "the module's editor did not open";

    // jalv takes the bundle from LV2_PATH, the server from the environment
    // the fixture set, and the display from the test's.
    standalone_test::Child jalv({BRUMHOLD_JALV, "urn:brumhold:preamp"},
                                {"LV2_PATH=" BRUMHOLD_LV2_DIR, "NO_AT_BRIDGE=1", "GTK_A11Y=none"},
                                (dir_ / "jalv.log").string());
    ASSERT_TRUE(jalv.Running());
    Window editor = 0;
    Pixels shown;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!editor) editor = FindEditor(display, DefaultRootWindow(display));
        if (!editor) continue;
        shown = x11_image::ReadWindow(display, editor, 0, 0, kWidth, kHeight);
        if (Differing(shown, expected) == 0) break;  // painted
    }
    const auto log = standalone_test::ReadBytes(dir_ / "jalv.log");
    ASSERT_NE(editor, 0u) << "no editor window in jalv; its output:\n" << std::string(log.begin(), log.end());
    // Kept beside the tests' work folders for a look.
    const std::string picture = BRUMHOLD_TEST_WORK "/jalv_editor.png";
    std::filesystem::create_directories(BRUMHOLD_TEST_WORK);
    WritePng(picture, shown);
    EXPECT_EQ(Differing(shown, expected), 0u) << "see " << picture;

    // Both are the panel's art, not two black panels alike.
    int width = 0, height = 0, channels = 0;
    stbi_uc* skin = stbi_load(BRUMHOLD_SOURCE_DIR "/res/skin2.png", &width, &height, &channels, 3);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{700, 290}}) {
        const stbi_uc* p = skin + 3 * (y * width + x);
        const std::uint32_t art = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        EXPECT_EQ(shown[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu, art) << x << "," << y;
    }
    stbi_image_free(skin);
}

std::string Base64(const std::vector<unsigned char>& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
        text += kDigits[(n >> 18) & 63];
        text += kDigits[(n >> 12) & 63];
        text += left > 1 ? kDigits[(n >> 6) & 63] : '=';
        text += left > 2 ? kDigits[n & 63] : '=';
    }
    return text;
}

// A state folder as jalv saves one: the settings (Cabinet at User) and the
// cabinet file, a response of one sample, beside it.
void WriteCabinetState(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream ir(folder / "ir.wav", std::ios::binary);
    const unsigned char wav[] = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 2, 0,
                                 0, 0, 0, 0x10};
    ir.write(reinterpret_cast<const char*>(wav), sizeof wav);
    std::string error;
    auto module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
    ASSERT_TRUE(module) << error;
    auto plugin = host::PluginInstance::Create(module->Entry());
    ASSERT_TRUE(plugin);
    plugin->Open();
    plugin->SetParameter(15, 1.0f);  // Cabinet: User
    const std::vector<unsigned char> chunk = plugin->GetChunk(false);
    plugin->Close();
    std::ofstream(folder / "manifest.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "<state.ttl> a pset:Preset ; lv2:appliesTo <urn:brumhold:preamp> ; rdfs:seeAlso <state.ttl> .\n";
    std::ofstream(folder / "state.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
           "<> a pset:Preset ;\n  lv2:appliesTo <urn:brumhold:preamp> ;\n"
           "  lv2:port [ lv2:symbol \"cabinet\" ; pset:value 5.0 ] ;\n"
           "  state:state [\n    <urn:brumhold:preamp:cabinet_file> <ir.wav> ;\n"
           "    <urn:brumhold:preamp:state> [ a <urn:brumhold:chunk> ; rdf:value \""
        << Base64(chunk) << "\"^^xsd:base64Binary ]\n  ] .\n";
}

// The text of the log, as far as it is written.
std::string Text(const std::filesystem::path& log) {
    const auto bytes = standalone_test::ReadBytes(log);
    return std::string(bytes.begin(), bytes.end());
}

// Waits up to 30 s for the log to hold `text` `times` times after `from`.
bool WaitForText(const std::filesystem::path& log, const std::string& text, std::size_t from = 0, int times = 1) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        const std::string now = Text(log);
        int found = 0;
        for (std::size_t at = now.find(text, from); at != std::string::npos; at = now.find(text, at + 1)) ++found;
        if (found >= times) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The top-level window of the given name and its size; 0 if none.
Window FindNamed(Display* display, const char* name, int& width, int& height) {
    Window rootReturn, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &n))
        for (unsigned i = 0; i < n && !found; ++i) {
            char* title = nullptr;
            XWindowAttributes attributes{};
            if (XFetchName(display, children[i], &title) && title && std::string(title) == name &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
                found = children[i];
                width = attributes.width;
                height = attributes.height;
            }
            if (title) XFree(title);
        }
    if (children) XFree(children);
    return found;
}

// The screen as a picture, kept for a look.
void KeepScreen(Display* display, const char* name) {
    XWindowAttributes root{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    const Pixels screen = x11_image::ReadWindow(display, DefaultRootWindow(display), 0, 0, root.width, root.height);
    std::vector<unsigned char> rgb;
    for (std::uint32_t p : screen)
        for (int shift : {16, 8, 0}) rgb.push_back(static_cast<unsigned char>(p >> shift));
    std::filesystem::create_directories(BRUMHOLD_TEST_WORK);
    if (screen.size() == static_cast<std::size_t>(root.width) * static_cast<std::size_t>(root.height))
        stbi_write_png((std::string(BRUMHOLD_TEST_WORK "/") + name).c_str(), root.width, root.height, 3, rgb.data(),
                       root.width * 3);
}

// jalv's generic controls list the cabinet file as a file chooser. Restoring
// a state that names it, jalv hears the plug-in answer its patch:Get with
// the path (made absolute by jalv). A file then picked in the chooser goes
// to the plug-in as a patch:Set, is loaded in jalv's worker and told back.
TEST_F(JalvEditor, GenericControlsRestoreAndPickTheCabinetFile) {
    Display* display = window_testing::SharedDisplay();
    REQUIRE_X_DISPLAY(display);
    const std::filesystem::path state = dir_ / "state";
    WriteCabinetState(state);
    ASSERT_FALSE(HasFatalFailure());
    const std::filesystem::path log = dir_ / "jalv.log";
    // Its dump line by line, so the log shows each message as it comes.
    standalone_test::Child jalv({"/usr/bin/stdbuf", "-oL", BRUMHOLD_JALV, "-g", "-d", "-l", state.string(),
                                 "urn:brumhold:preamp"},
                                {"LV2_PATH=" BRUMHOLD_LV2_DIR, "NO_AT_BRIDGE=1", "GTK_A11Y=none"}, log.string());
    ASSERT_TRUE(jalv.Running());
    const std::string told = "patch:value <file://" + (state / "ir.wav").string() + ">";
    EXPECT_TRUE(WaitForText(log, told)) << Text(log);
    EXPECT_NE(Text(log).find("patch:property <urn:brumhold:preamp:cabinet_file>"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // painted
    KeepScreen(display, "jalv_cabinet_file.png");

#ifdef BRUMHOLD_XDOTOOL
    // The chooser is the last row of the window jalv opens at the screen's
    // corner; a path typed into its dialog opens the location field.
    int width = 0, height = 0;
    ASSERT_NE(FindNamed(display, "Brumhold (Guitar Preamp)", width, height), 0u) << "no jalv window";
    const std::filesystem::path picked = dir_ / "picked.wav";
    std::filesystem::copy_file(state / "ir.wav", picked);
    const std::size_t before = Text(log).size();
    const std::string click = std::string(BRUMHOLD_XDOTOOL) + " mousemove " + std::to_string(width * 5 / 8) + " " +
                              std::to_string(height - 65) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    const std::string type = "timeout 20 " BRUMHOLD_XDOTOOL " search --sync --name 'Open File' windowfocus --sync" +
                             std::string(" && " BRUMHOLD_XDOTOOL " type --delay 20 '") + picked.string() +
                             "' && sleep 0.5 && " BRUMHOLD_XDOTOOL " key Return";
    EXPECT_EQ(std::system(type.c_str()), 0) << "no file dialog opened";
    const std::string pickedValue = "patch:value <file://" + picked.string() + ">";
    EXPECT_TRUE(WaitForText(log, pickedValue, before, 2)) << "the picked file was not set and told back:\n"
                                                          << Text(log).substr(before);
    const std::string after = Text(log).substr(before);
    const std::size_t asked = after.find("## UI => Plugin");
    const std::size_t answered = after.find("## Plugin => UI", asked == std::string::npos ? 0 : asked);
    EXPECT_NE(asked, std::string::npos);
    ASSERT_NE(answered, std::string::npos) << "no answer after the patch:Set";
    EXPECT_NE(after.find(pickedValue, answered), std::string::npos) << "the plug-in told another path:\n" << after;
    KeepScreen(display, "jalv_cabinet_file_picked.png");
#endif
    EXPECT_EQ(Text(log).find("refused"), std::string::npos) << Text(log);
}

}  // namespace
