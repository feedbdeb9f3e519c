// The LV2 plug-in's identity and ports: the audio pair in and out, one
// control input per host parameter (in host order: control port
// kFirstControl + i is host parameter i), and the latency output; controls
// added later follow the latency port, so no port ever changes its index.
#pragma once

#include <cstdint>

namespace lv2port {

constexpr char kPluginUri[] = "urn:brumhold:preamp";
// The saved state: one property holding the same bytes as the VST chunk.
constexpr char kStateKeyUri[] = "urn:brumhold:preamp:state";
constexpr char kChunkTypeUri[] = "urn:brumhold:chunk";

enum : std::uint32_t {
    kInLeft = 0,
    kInRight = 1,
    kOutLeft = 2,
    kOutRight = 3,
    kFirstControl = 4,
    kFirstControlsCount = 10,  // host parameters 0..9, ports 4..13
    kLatency = kFirstControl + kFirstControlsCount,
    kQuality = kLatency + 1,  // host parameter 10
    kPortCount,
    kControlCount = kFirstControlsCount + 1,
};

// The port of host parameter i (i < kControlCount).
constexpr std::uint32_t ControlPort(std::uint32_t i) { return i < kFirstControlsCount ? kFirstControl + i : kQuality; }

// Whether a port is a control input, and its host parameter.
constexpr bool IsControlPort(std::uint32_t port) {
    return (port >= kFirstControl && port < kLatency) || port == kQuality;
}
constexpr std::uint32_t ControlIndex(std::uint32_t port) {
    return port == kQuality ? kFirstControlsCount : port - kFirstControl;
}

// Port symbols, in the same order as the host parameters.
constexpr const char* kControlSymbols[kControlCount] = {"hp_cutoff", "hp_resonance", "gain",   "stages",
                                                        "stereo",    "bass",         "middle", "treble",
                                                        "output",    "oversample",   "quality"};

}  // namespace lv2port
