// The gui extension: the VST module's editor embedded in the host's window
// (an X11 child window on Linux, a Win32 child window on Windows) at the
// host's scale, in a fixed size. Its idle work runs from the host's timer
// (on Windows, for a host without one, from a timer of the window's own),
// and on Linux also when the host sees the window's X connection readable:
// the plug-in starts no thread of its own. Every call is [main thread].
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gui/frame.h"
#include "plugin/clap/clap_instance.h"

namespace {

#ifdef _WIN32
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
#endif

// The instance, when the call comes on the main thread and the editor was
// created; null otherwise.
ClapInstance* CreatedGui(const clap_plugin_t* plugin) {
    ClapInstance* instance = InstanceOf(plugin);
    return instance && instance->gui.created && OnMainThread(*instance) ? instance : nullptr;
}

bool Supported(const char* api, bool floating) { return api && std::strcmp(api, kWindowApi) == 0 && !floating; }

bool HostTimer(const ClapInstance& instance) { return instance.ext.timer && instance.ext.timer->register_timer; }

// The host's timer where it offers one, else the window's own.
void StartTimer(ClapInstance& instance) {
    if (instance.gui.timerRegistered || instance.windowTimer.Running()) return;
    if (!HostTimer(instance)) {
        instance.windowTimer.Start(
            instance.preamp.EditorWindow(),
            [](void* user) {
                auto* self = static_cast<ClapInstance*>(user);
                if (self->gui.open) IdleEditor(*self);
            },
            &instance);
        return;
    }
    clap_id id = CLAP_INVALID_ID;
    if (instance.ext.timer->register_timer(instance.host, EditorTimer::kPeriodMs, &id)) {
        instance.gui.timer = id;
        instance.gui.timerRegistered = true;
    }
}

void StopTimer(ClapInstance& instance) {
    instance.windowTimer.Stop();
    const clap_host_timer_support_t* timer = instance.ext.timer;
    if (!instance.gui.timerRegistered) return;
    if (timer && timer->unregister_timer) timer->unregister_timer(instance.host, instance.gui.timer);
    instance.gui.timerRegistered = false;
    instance.gui.timer = CLAP_INVALID_ID;
}

void WatchEvents(ClapInstance& instance) {
#ifndef _WIN32
    const clap_host_posix_fd_support_t* fd = instance.ext.fd;
    CFrame* frame = instance.preamp.EditorFrame();
    const int descriptor = frame ? frame->eventDescriptor() : -1;
    if (descriptor < 0 || !fd || !fd->register_fd) return;
    if (fd->register_fd(instance.host, descriptor, CLAP_POSIX_FD_READ)) instance.gui.fd = descriptor;
#else
    (void)instance;
#endif
}

void StopWatchingEvents(ClapInstance& instance) {
    const clap_host_posix_fd_support_t* fd = instance.ext.fd;
    if (instance.gui.fd < 0) return;
    if (fd && fd->unregister_fd) fd->unregister_fd(instance.host, instance.gui.fd);
    instance.gui.fd = -1;
}

bool IsApiSupported(const clap_plugin_t* plugin, const char* api, bool floating) {
    return InstanceOf(plugin) && Supported(api, floating);
}

bool GetPreferredApi(const clap_plugin_t* plugin, const char** api, bool* floating) {
    if (!InstanceOf(plugin) || !api || !floating) return false;
    *api = kWindowApi;
    *floating = false;
    return true;
}

// Without a timer, the host's or the window's own, the editor would never
// be idled, so there is none to create.
bool Create(const clap_plugin_t* plugin, const char* api, bool floating) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !OnMainThread(*instance) || instance->gui.created || !Supported(api, floating)) return false;
    if ((!HostTimer(*instance) && !EditorTimer::kAvailable) || !instance->preamp.Editor()) return false;
    instance->gui.created = true;
    return true;
}

void Destroy(const clap_plugin_t* plugin) {
    if (ClapInstance* instance = CreatedGui(plugin)) DestroyGui(*instance);
}

// A window already open follows at once, asking the host for its new size.
bool SetScale(const clap_plugin_t* plugin, double scale) {
    ClapInstance* instance = CreatedGui(plugin);
    if (!instance || !std::isfinite(scale) || scale <= 0) return false;
    return instance->preamp.SetEditorScale(scale);
}

// The window's size in the host's pixels: the panel's times the scale.
bool GetSize(const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
    ClapInstance* instance = CreatedGui(plugin);
    std::int32_t w = 0, h = 0;
    if (!instance || !width || !height || !instance->preamp.EditorSize(w, h)) return false;
    *width = static_cast<std::uint32_t>(w);
    *height = static_cast<std::uint32_t>(h);
    return true;
}

bool CanResize(const clap_plugin_t*) { return false; }

bool GetResizeHints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints) {
    if (!CreatedGui(plugin) || !hints) return false;
    *hints = {};
    return true;
}

// The one size there is.
bool AdjustSize(const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
    return GetSize(plugin, width, height);
}

bool SetSize(const clap_plugin_t* plugin, std::uint32_t width, std::uint32_t height) {
    std::uint32_t w = 0, h = 0;
    return GetSize(plugin, &w, &h) && w == width && h == height;
}

bool SetParent(const clap_plugin_t* plugin, const clap_window_t* window) {
    ClapInstance* instance = CreatedGui(plugin);
    if (!instance || instance->gui.open || !window || !Supported(window->api, false)) return false;
#ifdef _WIN32
    void* parent = window->win32;
#else
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window->x11));
#endif
    if (!parent || !instance->preamp.OpenEditor(parent)) return false;
    instance->gui.open = true;
    StartTimer(*instance);
    WatchEvents(*instance);
    return true;
}

bool SetTransient(const clap_plugin_t*, const clap_window_t*) { return false; }  // no floating window

void SuggestTitle(const clap_plugin_t*, const char*) {}  // an embedded window has no title

// The window lives inside the host's, which shows and hides it; hidden,
// it is not idled.
bool Show(const clap_plugin_t* plugin) {
    ClapInstance* instance = CreatedGui(plugin);
    if (!instance) return false;
    if (instance->gui.open) StartTimer(*instance);
    return true;
}

bool Hide(const clap_plugin_t* plugin) {
    ClapInstance* instance = CreatedGui(plugin);
    if (!instance) return false;
    StopTimer(*instance);
    return true;
}

void OnTimer(const clap_plugin_t* plugin, clap_id timer) {
    ClapInstance* instance = CreatedGui(plugin);
    if (!instance || !instance->gui.timerRegistered || timer != instance->gui.timer) return;
    IdleEditor(*instance);
}

void OnFd(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t) {
    ClapInstance* instance = CreatedGui(plugin);
    if (!instance || fd < 0 || fd != instance->gui.fd) return;
    IdleEditor(*instance);
}

}  // namespace

const clap_plugin_gui_t kClapGui = {IsApiSupported, GetPreferredApi, Create,       Destroy,   SetScale,
                                    GetSize,        CanResize,       GetResizeHints, AdjustSize, SetSize,
                                    SetParent,      SetTransient,    SuggestTitle,   Show,      Hide};
const clap_plugin_timer_support_t kClapTimer = {OnTimer};
const clap_plugin_posix_fd_support_t kClapFd = {OnFd};

void IdleEditor(ClapInstance& instance) {
    instance.preamp.IdleEditor();
    AnnouncePresetChoice(instance);
}

void DestroyGui(ClapInstance& instance) {
    if (!instance.gui.created) return;
    StopWatchingEvents(instance);
    StopTimer(instance);
    if (instance.gui.open) instance.preamp.CloseEditor();
    instance.gui = {};
}
