// The LV2 plug-in's identity and ports: the audio pair in and out, one
// control input per host parameter (in host order, so control port
// kFirstControl + i is host parameter i), and the latency output.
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
    kControlCount = 10,
    kLatency = kFirstControl + kControlCount,
    kPortCount,
};

// Port symbols, in the same order as the host parameters.
constexpr const char* kControlSymbols[kControlCount] = {"hp_cutoff", "hp_resonance", "gain",   "stages", "stereo",
                                                        "bass",      "middle",       "treble", "output", "oversample"};

}  // namespace lv2port
