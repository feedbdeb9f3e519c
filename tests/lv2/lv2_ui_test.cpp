// The LV2 editor in a real X11 window, loaded through lv2ui_descriptor as a
// host loads it: a window of the test's own is the parent, the host's idle
// calls go through the idle interface, and a knob is dragged with pointer
// events synthesised through XTest. The drag must reach the host as writes
// to the control port inside touch, and a port the host sets must move the
// knob the drag starts from.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "effect/controls.h"
#include "effect/state_slots.h"
#include "plugin/lv2/lv2_ports.h"
#include "platform/gui/backend/x11_image.h"
#include "presets/preset_library.h"
#include "window/x_display.h"

namespace {

constexpr std::uint32_t kCutoffPort = lv2port::ControlPort(0);

struct HostSide {
    std::vector<std::pair<std::uint32_t, float>> writes;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> events;  // eventTransfer writes: port, atom
    std::vector<std::pair<std::uint32_t, bool>> touches;
    int width = 0, height = 0;
};

void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
           const void* buffer) {
    if (protocol != 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        static_cast<HostSide*>(controller)->events.push_back({port, std::vector<std::uint8_t>(bytes, bytes + size)});
        return;
    }
    if (size != sizeof(float)) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<HostSide*>(controller)->writes.push_back({port, value});
}
void Touch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
    static_cast<HostSide*>(handle)->touches.push_back({port, grabbed});
}
int Resize(LV2UI_Feature_Handle handle, int width, int height) {
    static_cast<HostSide*>(handle)->width = width;
    static_cast<HostSide*>(handle)->height = height;
    return 0;
}

// URIDs in order of first use, from 1.
LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri) {
    auto& uris = *static_cast<std::vector<std::string>*>(handle);
    for (std::size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

struct Lv2Editor : ::testing::Test {
    void SetUp() override {
        display = window_testing::SharedDisplay();
        REQUIRE_X_DISPLAY(display);
        // Kept mapped after dlclose, as hosts keep plug-in binaries: the
        // editor's font lookup leaves fontconfig's configuration cached in
        // its globals, which would read as leaks once unmapped.
        library = dlopen(BRUMHOLD_LV2_BINARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << dlerror();
        auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(std::uint32_t)>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(entry(1), nullptr);
        idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idle, nullptr);

        top = window_testing::MapHostWindow(display);
    }
    void TearDown() override {
        if (handle) descriptor->cleanup(handle);
        if (display && top) XDestroyWindow(display, top);
        if (library) dlclose(library);
    }

    // scale: the scale-factor option to give, none for 0; extra: one more
    // feature, or null.
    LV2UI_Handle Open(bool withParent = true, float scale = 0, const LV2_Feature* extra = nullptr) {
        touch = {&host, Touch};
        resize = {&host, Resize};
        map = {&uris, MapUri};
        const LV2_Options_Option options[] = {
            {LV2_OPTIONS_INSTANCE, 0, MapUri(&uris, LV2_UI__scaleFactor), sizeof scale, MapUri(&uris, LV2_ATOM__Float),
             &scale},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        const LV2_Feature parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(top))};
        const LV2_Feature touchFeature = {LV2_UI__touch, &touch};
        const LV2_Feature resizeFeature = {LV2_UI__resize, &resize};
        const LV2_Feature mapFeature = {LV2_URID__map, &map};
        const LV2_Feature optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
        const LV2_Feature* features[] = {withParent ? &parentFeature : &touchFeature,
                                         &touchFeature,
                                         &resizeFeature,
                                         &optionsFeature,
                                         extra ? extra : &optionsFeature,
                                         scale > 0 ? &mapFeature : nullptr,
                                         nullptr};
        return descriptor->instantiate(descriptor, "urn:brumhold:preamp", "", Write, &host, &widget, features);
    }
    void Idle(int times = 20) {
        for (int i = 0; i < times; ++i) {
            idle->idle(handle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void Pointer(int x, int y) {
        int rootX = 0, rootY = 0;
        Window unused;
        XTranslateCoordinates(display, static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)),
                              DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    void Button(bool press) {
        XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    void Drag(int fromX, int toX, int y) {
        Pointer(fromX, y);
        Button(true);
        Pointer((fromX + toX) / 2, y);
        Pointer(toX, y);
        Button(false);
        Idle(60);
    }

    Display* display = nullptr;
    Window top = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    LV2UI_Touch touch{};
    LV2UI_Resize resize{};
    LV2_URID_Map map{};
    std::vector<std::string> uris;
    HostSide host;
};

// A host's scale factor sizes the window; a drag still moves by panel pixels.
TEST_F(Lv2Editor, TheHostsScaleFactorSizesTheWindow) {
    XDestroyWindow(display, top);
    top = window_testing::MapHostWindow(display, 1600, 700);
    handle = Open(true, 2.0f);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(host.width, 1472);
    EXPECT_EQ(host.height, 624);
    Idle();
    Drag(260, 310, 440);  // 50 window pixels: 25 panel pixels
    ASSERT_FALSE(host.writes.empty());
    EXPECT_EQ(host.writes.back(), std::make_pair(kCutoffPort, 60.0f));
}

TEST_F(Lv2Editor, ADragWritesTheControlPortAndAPortMovesTheKnob) {
    handle = Open();
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(host.width, 736);
    EXPECT_EQ(host.height, 312);
    Idle();

    Drag(130, 155, 220);  // HP CUT, 25 pixels right: 50 + 25 x 100 / 250
    ASSERT_FALSE(host.writes.empty());
    EXPECT_EQ(host.writes.back(), std::make_pair(kCutoffPort, 60.0f));
    ASSERT_GE(host.touches.size(), 2u);
    EXPECT_EQ(host.touches.front(), std::make_pair(kCutoffPort, true));
    EXPECT_EQ(host.touches.back(), std::make_pair(kCutoffPort, false));

    // The host sets the port; the next drag starts from there.
    const float twenty = 20.0f;
    descriptor->port_event(handle, kCutoffPort, sizeof twenty, 0, &twenty);
    const float nothing = 1e30f;  // another format, and values out of reach, are ignored or clamped
    descriptor->port_event(handle, kCutoffPort, sizeof nothing, 1, &nothing);
    descriptor->port_event(handle, 99, sizeof nothing, 0, &nothing);
    host.writes.clear();
    Drag(130, 155, 220);
    ASSERT_FALSE(host.writes.empty());
    EXPECT_EQ(host.writes.back(), std::make_pair(kCutoffPort, 30.0f));
}

// The panel's art is the binary's own, at both densities: the background
// shows, away from the controls, pixel for pixel as the image file for the
// editor's scale has it.
TEST_F(Lv2Editor, ThePanelIsShownWithItsArtAtEitherScale) {
    XDestroyWindow(display, top);
    top = window_testing::MapHostWindow(display, 1600, 700);
    for (int scale : {1, 2}) {
        handle = Open(true, static_cast<float>(scale));
        ASSERT_NE(handle, nullptr);
        Idle();
        int width = 0, height = 0, channels = 0;
        const char* art = scale == 1 ? BRUMHOLD_SOURCE_DIR "/res/skin2.png" : BRUMHOLD_SOURCE_DIR "/res/skin2_2x.png";
        stbi_uc* skin = stbi_load(art, &width, &height, &channels, 3);
        ASSERT_NE(skin, nullptr);
        ASSERT_EQ(width, 736 * scale);
        const Window window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget));
        for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{700, 290}}) {
            const int at = scale * (y * width + x);
            const stbi_uc* p = skin + 3 * at;
            const std::uint32_t expected = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            const std::vector<std::uint32_t> shown =
                x11_image::ReadWindow(display, window, scale * x, scale * y, 1, 1);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0] & 0xFFFFFFu, expected) << "scale " << scale << " at " << x << "," << y;
        }
        stbi_image_free(skin);
        descriptor->cleanup(handle);
        handle = nullptr;
    }
}

TEST_F(Lv2Editor, WithoutAParentWindowThereIsNoEditor) {
    EXPECT_EQ(Open(false), nullptr);
}

// A host's preset (its menu, a session reopened) arrives as port values:
// when they equal a preset's, the editor shows that preset's name, as if
// chosen on the bar, and stepping goes on from it.
TEST_F(Lv2Editor, PortsThatEqualAPresetShowItsName) {
    handle = Open();
    ASSERT_NE(handle, nullptr);
    Idle();
    const Window editor = static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget));
    auto nameBox = [&] {
        Pointer(4, 4);  // on nothing: no box lit
        return x11_image::ReadWindow(display, editor, 346, 46, 256, 22);
    };
    std::vector<float> ports(kControls.size());
    auto setPorts = [&](const presets::State& state) {
        for (std::size_t i = 0; i < kControls.size(); ++i) {
            ports[i] = static_cast<float>(state_slots::Value(state, kControls[i].slider));
            descriptor->port_event(handle, lv2port::ControlPort(static_cast<std::uint32_t>(i)), sizeof(float), 0,
                                   &ports[i]);
        }
    };
    auto click = [&](int x, int y) {
        Pointer(x, y);
        Button(true);
        Button(false);
        Idle(8);
    };
    const auto& factory = presets::Factory();
    const auto unnamed = nameBox();
    setPorts(factory.at(2).state);
    std::vector<std::uint32_t> shown;
    for (int i = 0; i < 60 && (shown = nameBox()) == unnamed; ++i) Idle(10);  // drawn at least once a second

    host.writes.clear();
    click(618, 57);  // next
    for (const auto& [port, value] : host.writes) ports.at(lv2port::ControlIndex(port)) = value;
    for (std::size_t i = 0; i < kControls.size(); ++i)
        EXPECT_FLOAT_EQ(ports[i], static_cast<float>(state_slots::Value(factory.at(3).state, kControls[i].slider))) << kControls[i].name;
    click(330, 57);  // and back, chosen on the bar
    Idle(20);
    EXPECT_EQ(shown, nameBox()) << "the name shown for the ports is not the preset's";
}

// With the host's instance access the rig page's meters read the plug-in's
// own signal (the editor runs on a private instance, whose taps stay
// silent): a tone of -6 dBFS peak through the plug-in fills the input
// meter's bar up to the nominal mark.
TEST_F(Lv2Editor, WithInstanceAccessTheRigMetersShowThePluginsSignal) {
    auto entry = reinterpret_cast<const LV2_Descriptor* (*)(std::uint32_t)>(dlsym(library, "lv2_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2_Descriptor* plugin = entry(0);
    ASSERT_NE(plugin, nullptr);
    const LV2_Feature* none[] = {nullptr};
    LV2_Handle dsp = plugin->instantiate(plugin, 48000, "", none);
    ASSERT_NE(dsp, nullptr);
    std::vector<float> in(480), out_left(480), out_right(480);
    float controls[lv2port::kControlCount];
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i) {
        controls[i] = static_cast<float>(kControls[i].default_value);
        plugin->connect_port(dsp, lv2port::ControlPort(i), &controls[i]);
    }
    float latency = 0;
    plugin->connect_port(dsp, lv2port::kInLeft, in.data());
    plugin->connect_port(dsp, lv2port::kInRight, in.data());
    plugin->connect_port(dsp, lv2port::kOutLeft, out_left.data());
    plugin->connect_port(dsp, lv2port::kOutRight, out_right.data());
    plugin->connect_port(dsp, lv2port::kLatency, &latency);
    plugin->activate(dsp);
    long frame = 0;
    auto play = [&] {
        for (float& x : in)
            x = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(frame++) / 48000));
        plugin->run(dsp, 480);
    };

    const LV2_Feature access = {LV2_INSTANCE_ACCESS_URI, dsp};
    handle = Open(true, 0, &access);
    ASSERT_NE(handle, nullptr);
    Idle();
    Pointer(672, 91);  // RIG
    Button(true);
    Button(false);
    Pointer(2, 2);
    for (int i = 0; i < 40; ++i) {
        play();
        Idle(1);
    }
    // The well of the input meter (x 112..122, y 186..262): a quarter of
    // the way down is -6 dBFS.
    const Window window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget));
    const auto at = [&](int y) { return x11_image::ReadWindow(display, window, 117, y, 1, 1).at(0) & 0xFFFFFFu; };
    EXPECT_NE(at(215), at(195)) << "the bar below the nominal mark, the well empty above it";
    EXPECT_EQ(at(195), at(190));
    descriptor->cleanup(handle);
    handle = nullptr;
    plugin->deactivate(dsp);
    plugin->cleanup(dsp);
}

// A file chosen in the rig page's cabinet list reaches the plug-in as a
// host's file chooser would send it: a patch:Set of the cabinet file, the
// file's path its atom:Path value, written to the control port as an event.
TEST_F(Lv2Editor, AFileChosenInTheCabinetListGoesToThePluginAsAPatchSet) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("brumhold-lv2-cabinet-" + std::to_string(::getpid()));
    const std::filesystem::path folder = root / "brumhold" / "cabinets";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "room.wav";
    {
        // A 16-bit mono WAV file of one sample.
        const unsigned char wav[] = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0,
                                     0, 0, 1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a',
                                     2, 0, 0, 0, 0x00, 0x40};
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(wav), sizeof wav);
    }
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    map = {&uris, MapUri};
    const LV2_Feature mapFeature = {LV2_URID__map, &map};
    handle = Open(true, 0, &mapFeature);
    ASSERT_NE(handle, nullptr);
    Idle();
    for (auto [x, y] : {std::pair{672, 91}, {165, 39}, {165, 60 + 16 * 5}}) {  // RIG, the list, its first file
        Pointer(x, y);
        Button(true);
        Button(false);
    }
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(root);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].first, lv2port::kEventsIn);
    const std::vector<std::uint8_t>& bytes = host.events[0].second;
    ASSERT_GE(bytes.size(), sizeof(LV2_Atom_Object));
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(bytes.data());
    ASSERT_EQ(bytes.size(), sizeof(LV2_Atom) + object->atom.size);
    EXPECT_EQ(object->body.otype, MapUri(&uris, LV2_PATCH__Set));
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(object, MapUri(&uris, LV2_PATCH__property), &property, MapUri(&uris, LV2_PATCH__value), &value,
                        0);
    ASSERT_NE(property, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(reinterpret_cast<const LV2_Atom_URID*>(property)->body, MapUri(&uris, lv2port::kCabinetFileUri));
    EXPECT_EQ(value->type, MapUri(&uris, LV2_ATOM__Path));
    EXPECT_EQ(std::string(static_cast<const char*>(LV2_ATOM_BODY_CONST(value))), file.string());
}

}  // namespace
