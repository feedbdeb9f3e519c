// The LV2 editor: the same 736 x 312 panel as the VST module's, a child of
// the host's window (the parent feature), driven from the host's idle calls
// (the idle interface). The panel runs on a private instance of the preamp
// that follows the plug-in's control ports: a knob turned here is written to
// its control port through the host (with touch around a drag), and a port
// the host changes moves the knob. The window takes the editor's scale, which
// a host may give as the scale-factor option, and its size reaches the host
// through the resize feature. With the host's instance access, the rig
// page's meters and tuner read the plug-in's own signal. An IR file chosen
// in the cabinet list goes to the plug-in as a patch:Set of its cabinet
// file (with the host's URI map), as a host's file chooser sends it.
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effect/controls.h"
#include "effect/zandrel_effect.h"
#include "plugin/lv2/lv2_instance.h"
#include "plugin/lv2/lv2_ports.h"
#include "plugin/session/preamp_session.h"

namespace {

constexpr char kUiUri[] = "urn:brumhold:preamp:ui";

// [ui thread] What the private instance tells its host: the panel's edits,
// passed on to the control ports, and a new scale's window size.
struct Editor final : PreampEvents {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    PreampSession preamp;

    bool editBegin(std::int32_t index) override { return Touch(index, true); }
    bool editEnd(std::int32_t index) override { return Touch(index, false); }
    bool editValue(std::int32_t index) override {
        if (!IsControl(index)) return false;
        // The port carries the slider's own value, as the host shows it.
        const float portValue = static_cast<float>(preamp.Plain(index));
        if (write) write(controller, Port(index), sizeof portValue, 0, &portValue);
        return true;
    }
    // A file the panel's cabinet list loaded, for the plug-in that plays:
    // a patch:Set of the cabinet file on its control port, which it loads
    // in its worker (without the host's URI map, nothing goes).
    void SendCabinetFile(const std::string& path) {
        if (!write || !map || !map->map || path.empty()) return;
        auto id = [&](const char* uri) { return map->map(map->handle, uri); };
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(map));
        std::vector<std::uint8_t> buffer(path.size() + 256);
        lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
        LV2_Atom_Forge_Frame frame;
        const LV2_Atom_Forge_Ref ref = lv2_atom_forge_object(&forge, &frame, 0, id(LV2_PATCH__Set));
        if (!ref) return;
        lv2_atom_forge_key(&forge, id(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, id(lv2port::kCabinetFileUri));
        lv2_atom_forge_key(&forge, id(LV2_PATCH__value));
        if (!lv2_atom_forge_path(&forge, path.data(), static_cast<std::uint32_t>(path.size()))) return;
        lv2_atom_forge_pop(&forge, &frame);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer.data());
        write(controller, lv2port::kEventsIn, static_cast<std::uint32_t>(sizeof(LV2_Atom) + atom->size),
              id(LV2_ATOM__eventTransfer), atom);
    }
    const LV2_URID_Map* map = nullptr;

    bool resizeWindow(std::int32_t width, std::int32_t height) override {
        return resize && resize->ui_resize && resize->ui_resize(resize->handle, width, height) == 0;
    }

private:
    static bool IsControl(std::int32_t index) {
        return index >= 0 && index < static_cast<std::int32_t>(lv2port::kControlCount);
    }
    static std::uint32_t Port(std::int32_t index) { return lv2port::ControlPort(static_cast<std::uint32_t>(index)); }
    bool Touch(std::int32_t index, bool grabbed) {
        if (!IsControl(index)) return false;
        if (touch && touch->touch) touch->touch(touch->handle, Port(index), grabbed);
        return true;
    }
};

const void* FeatureData(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if (std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    return nullptr;
}

// The scale-factor option the host gives, 0 without one.
float HostScale(const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(FeatureData(features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*>(FeatureData(features, LV2_OPTIONS__options));
    if (!map || !map->map || !options) return 0;
    const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
        if (o->key == scaleFactor && o->type == atomFloat && o->size == sizeof(float) && o->value) {
            float scale;
            std::memcpy(&scale, o->value, sizeof scale);
            return scale;
        }
    }
    return 0;
}

void Cleanup(LV2UI_Handle handle) {
    auto* editor = static_cast<Editor*>(handle);
    if (!editor) return;
    editor->preamp.CloseEditor();
    editor->preamp.Close();
    delete editor;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    void* parent = const_cast<void*>(FeatureData(features, LV2_UI__parent));
    if (!parent || !widget) return nullptr;
    Editor* editor = nullptr;
    try {
        editor = new Editor;
        editor->write = write;
        editor->controller = controller;
        editor->touch = static_cast<const LV2UI_Touch*>(FeatureData(features, LV2_UI__touch));
        if (!editor->preamp.Open(editor)) {
            delete editor;
            return nullptr;
        }
        if (auto* plugin = static_cast<Lv2Instance*>(const_cast<void*>(FeatureData(features, LV2_INSTANCE_ACCESS_URI))))
            editor->preamp.effect()->rig_signal = plugin->effect.effect();
        editor->map = static_cast<const LV2_URID_Map*>(FeatureData(features, LV2_URID__map));
        editor->preamp.effect()->cabinet_file_chosen = [editor](const std::string& path) {
            editor->SendCabinetFile(path);
        };
        editor->preamp.SetEditorScale(HostScale(features));
        if (!editor->preamp.OpenEditor(parent)) {
            Cleanup(editor);
            return nullptr;
        }
        *widget = editor->preamp.EditorWindow();
        editor->resize = static_cast<const LV2UI_Resize*>(FeatureData(features, LV2_UI__resize));
        std::int32_t width = 0, height = 0;
        if (editor->resize && editor->resize->ui_resize && editor->preamp.EditorSize(width, height))
            editor->resize->ui_resize(editor->resize->handle, width, height);
    } catch (...) {
        Cleanup(editor);
        return nullptr;
    }
    return editor;
}

// [ui thread] A control port's value from the host moves its control; other
// ports, other formats and values that are no number are ignored.
void PortEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format,
               const void* buffer) {
    auto* editor = static_cast<Editor*>(handle);
    if (!editor || !buffer || format != 0 || size != sizeof(float)) return;
    if (!lv2port::IsControlPort(port)) return;
    const std::uint32_t index = lv2port::ControlIndex(port);
    float value;
    std::memcpy(&value, buffer, sizeof value);
    if (!std::isfinite(value)) return;
    const Control& control = kControls[index];
    double normalized = (value - control.minimum) / (control.maximum - control.minimum);
    normalized = normalized < 0 ? 0 : normalized > 1 ? 1 : normalized;
    AEffect* record = editor->preamp.record();
    record->setParameter(record, static_cast<VstInt32>(index), static_cast<float>(normalized));
}

int Idle(LV2UI_Handle handle) {
    auto* editor = static_cast<Editor*>(handle);
    if (editor) editor->preamp.IdleEditor();
    return 0;
}

const LV2UI_Idle_Interface kIdle = {Idle};

const void* ExtensionData(const char* uri) {
    return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdle : nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, Instantiate, Cleanup, PortEvent, ExtensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
