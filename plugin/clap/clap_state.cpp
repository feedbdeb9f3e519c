// The state, latency and audio-ports extensions. The state is the preamp's
// 260-byte chunk and the cabinet record when a user IR is loaded, the same
// bytes as every other format's state (a VST 3 state's tail after them is
// taken and ignored, plugin/session/saved_state.h); the latency
// is the one the wrapper's record holds; the ports are one stereo input and
// one stereo output, which may be the same buffers.
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "plugin/clap/clap_instance.h"
#include "plugin/session/saved_state.h"

namespace {

// The stream is read in pieces of this size, up to one byte beyond the
// largest state, so a longer stream shows.
constexpr std::size_t kReadPiece = std::size_t{1} << 16;

// [main thread] Writes the state whole; false when the stream fails or
// takes nothing.
bool Save(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !stream || !stream->write || !OnMainThread(*instance)) return false;
    const std::span<const unsigned char> chunk = instance->preamp.Save();
    if (chunk.empty()) return false;
    const std::uint64_t size = chunk.size();
    for (std::size_t written = 0; written < size;) {
        const std::int64_t n = stream->write(stream, chunk.data() + written, size - written);
        if (n <= 0 || static_cast<std::uint64_t>(n) > size - written) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// [main thread] Reads the stream to its end and restores it; refused, the
// settings untouched, when it fails, or holds more than the largest state
// or no state of the preamp.
bool Load(const clap_plugin_t* plugin, const clap_istream_t* stream) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !stream || !stream->read || !OnMainThread(*instance)) return false;
    std::vector<unsigned char> bytes;
    std::size_t total = 0;
    try {
        while (total <= saved_state::kLargestState) {
            bytes.resize(total + kReadPiece);
            const std::int64_t n = stream->read(stream, bytes.data() + total, kReadPiece);
            if (n < 0 || static_cast<std::uint64_t>(n) > kReadPiece) return false;
            if (n == 0) break;
            total += static_cast<std::size_t>(n);
        }
    } catch (...) {
        return false;  // no room for the state
    }
    if (!instance->preamp.Restore(bytes.data(), total)) return false;
    if (instance->ext.params && instance->ext.params->rescan)
        instance->ext.params->rescan(instance->host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

// [main thread] The latency of the settings in force, in samples.
std::uint32_t Latency(const clap_plugin_t* plugin) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance) return 0;
    const std::int32_t delay = instance->preamp.Latency();
    return delay > 0 ? static_cast<std::uint32_t>(delay) : 0;
}

// [main thread]
std::uint32_t PortCount(const clap_plugin_t* plugin, bool) { return InstanceOf(plugin) ? 1 : 0; }

// [main thread] The preamp reads each run of frames before writing it, so
// the host may give the same buffers in and out.
bool PortInfo(const clap_plugin_t* plugin, std::uint32_t index, bool isInput, clap_audio_port_info_t* info) {
    if (!InstanceOf(plugin) || !info || index != 0) return false;
    *info = {};
    info->id = 0;
    std::strncpy(info->name, isInput ? "Input" : "Output", sizeof info->name - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    info->in_place_pair = 0;
    return true;
}

}  // namespace

const clap_plugin_state_t kClapState = {Save, Load};
const clap_plugin_latency_t kClapLatency = {Latency};
const clap_plugin_audio_ports_t kClapAudioPorts = {PortCount, PortInfo};
