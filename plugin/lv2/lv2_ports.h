// The LV2 plug-in's identity and ports: the audio pair in and out, one
// control input per host parameter (kControls, in host order), the latency
// output, and the pair of atom ports that carry the cabinet file's patch
// messages. The first ten controls take ports 4..13 ahead of the latency
// port, the next nine ports 15..23 ahead of the atom ports (24 and 25);
// every control after them follows those, so no port ever changes its index
// when a control is added.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "effect/controls.h"

namespace lv2port {

constexpr char kPluginUri[] = "urn:brumhold:preamp";
// The saved state: one property holding the same bytes as the VST chunk.
constexpr char kStateKeyUri[] = "urn:brumhold:preamp:state";
constexpr char kChunkTypeUri[] = "urn:brumhold:chunk";
// The user cabinet's file: a patch parameter (atom:Path) set and read
// through the atom ports, and a property of the saved state beside the chunk.
constexpr char kCabinetFileUri[] = "urn:brumhold:preamp:cabinet_file";
// The longest path taken, in bytes without the terminating nul: a message
// carrying it fits the hosts' worker queues and the atom buffers asked for.
constexpr std::uint32_t kMaxPathBytes = 2048;
constexpr std::uint32_t kAtomBufferBytes = 8192;

enum : std::uint32_t {
    kInLeft = 0,
    kInRight = 1,
    kOutLeft = 2,
    kOutRight = 3,
    kFirstControl = 4,
    kControlsBeforeLatency = 10,  // host parameters 0..9, ports 4..13
    kLatency = kFirstControl + kControlsBeforeLatency,
    kControlsBeforeAtoms = 19,  // host parameters 10..18, ports 15..23
    kEventsIn = kFirstControl + kControlsBeforeAtoms + 1,  // patch messages from the host
    kEventsOut = kEventsIn + 1,                             // patch:Set notifications to the host
    kControlCount = kControls.size(),
    kPortCount = kFirstControl + kControlCount + 3,
};

// The port of host parameter i (i < kControlCount).
constexpr std::uint32_t ControlPort(std::uint32_t i) {
    return i < kControlsBeforeLatency ? kFirstControl + i
           : i < kControlsBeforeAtoms ? kFirstControl + 1 + i
                                      : kFirstControl + 3 + i;
}

// Whether a port is a control input, and its host parameter.
constexpr bool IsControlPort(std::uint32_t port) {
    return port >= kFirstControl && port < kPortCount && port != kLatency && port != kEventsIn &&
           port != kEventsOut;
}
constexpr std::uint32_t ControlIndex(std::uint32_t port) {
    return port < kLatency ? port - kFirstControl : port < kEventsIn ? port - kFirstControl - 1 : port - kFirstControl - 3;
}

// Port symbols, in the same order as the host parameters.
inline constexpr std::array<const char*, kControlCount> kControlSymbols = [] {
    std::array<const char*, kControlCount> symbols{};
    for (std::size_t i = 0; i < kControlCount; ++i) symbols[i] = kControls[i].symbol;
    return symbols;
}();

namespace detail {
constexpr bool IsSymbol(std::string_view symbol) {
    if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9')) return false;
    for (char c : symbol)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}
constexpr bool SymbolsValidAndUnique() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const std::string_view symbol = kControls[i].symbol;
        if (!IsSymbol(symbol) || symbol == "in_left" || symbol == "in_right" || symbol == "out_left" ||
            symbol == "out_right" || symbol == "latency" || symbol == "control" || symbol == "notify")
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (symbol == kControls[j].symbol) return false;
    }
    return true;
}
}  // namespace detail

static_assert(kControlCount >= kControlsBeforeAtoms, "the ports ahead of the latency and atom ports are all taken");
static_assert(detail::SymbolsValidAndUnique(),
              "each control's symbol in effect/controls.h is an LV2 symbol ([A-Za-z_][A-Za-z0-9_]*), "
              "unique, and none of the audio, latency and atom ports' symbols");

}  // namespace lv2port
