// The LV2 plug-in's identity and ports: the audio pair in and out, one
// control input per host parameter (kControls, in host order), and the
// latency output. The first ten controls take ports 4..13 ahead of the
// latency port; every control after them follows it, so no port ever
// changes its index when a control is added.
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

enum : std::uint32_t {
    kInLeft = 0,
    kInRight = 1,
    kOutLeft = 2,
    kOutRight = 3,
    kFirstControl = 4,
    kControlsBeforeLatency = 10,  // host parameters 0..9, ports 4..13
    kLatency = kFirstControl + kControlsBeforeLatency,
    kControlCount = kControls.size(),
    kPortCount = kFirstControl + kControlCount + 1,
};

// The port of host parameter i (i < kControlCount).
constexpr std::uint32_t ControlPort(std::uint32_t i) {
    return i < kControlsBeforeLatency ? kFirstControl + i : kFirstControl + 1 + i;
}

// Whether a port is a control input, and its host parameter.
constexpr bool IsControlPort(std::uint32_t port) {
    return port >= kFirstControl && port < kPortCount && port != kLatency;
}
constexpr std::uint32_t ControlIndex(std::uint32_t port) {
    return port < kLatency ? port - kFirstControl : port - kFirstControl - 1;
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
            symbol == "out_right" || symbol == "latency")
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (symbol == kControls[j].symbol) return false;
    }
    return true;
}
}  // namespace detail

static_assert(kControlCount >= kControlsBeforeLatency, "the ports ahead of the latency port are all taken");
static_assert(detail::SymbolsValidAndUnique(),
              "each control's symbol in effect/controls.h is an LV2 symbol ([A-Za-z_][A-Za-z0-9_]*), "
              "unique, and none of the audio and latency ports' symbols");

}  // namespace lv2port
