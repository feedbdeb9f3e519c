// Build-time tool: writes the plug-in's LV2 description (brumhold.ttl) from
// the controls table, so that a control added to effect/controls.h is a
// port of the bundle with nothing written by hand. Control port
// lv2port::ControlPort(i) is host parameter i of the VST module, with the
// same name, range, default and unit; a control stepping by whole numbers
// is an integer port, one with value texts an enumeration with a scale
// point per text. The latency port's default is what the preamp reports
// once started at its default settings. The cabinet file is a writable
// patch parameter (an atom:Path), set and read through the atom ports.
//
//   brumhold-lv2-ttl OUT.ttl
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "effect/controls.h"
#include "effect/zandrel_effect.h"
#include "plugin/session/preamp_session.h"
#include "plugin/lv2/lv2_ports.h"
#include "plugin/lv2/turtle_text.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "brumhold-lv2-ttl: %s\n", message.c_str());
    return 1;
}

constexpr char kPrefixes[] = R"ttl(@prefix atom:   <http://lv2plug.in/ns/ext/atom#> .
@prefix doap:   <http://usefulinc.com/ns/doap#> .
@prefix foaf:   <http://xmlns.com/foaf/0.1/> .
@prefix log:    <http://lv2plug.in/ns/ext/log#> .
@prefix lv2:    <http://lv2plug.in/ns/lv2core#> .
@prefix patch:  <http://lv2plug.in/ns/ext/patch#> .
@prefix rdf:    <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs:   <http://www.w3.org/2000/01/rdf-schema#> .
@prefix rsz:    <http://lv2plug.in/ns/ext/resize-port#> .
@prefix state:  <http://lv2plug.in/ns/ext/state#> .
@prefix ui:     <http://lv2plug.in/ns/extensions/ui#> .
@prefix units:  <http://lv2plug.in/ns/extensions/units#> .
@prefix urid:   <http://lv2plug.in/ns/ext/urid#> .
@prefix worker: <http://lv2plug.in/ns/ext/worker#> .

# Made at build time from effect/controls.h; do not edit. The preamp's
# ports: each control input is a host parameter of the VST module, with the
# same name, range, default and unit. The cabinet file is a patch parameter
# set and read through the atom ports.
)ttl";

const std::string kPluginHead = std::string(R"ttl(    a lv2:Plugin , lv2:AmplifierPlugin , doap:Project ;
    doap:name "Brumhold (Guitar Preamp)" ;
    doap:maintainer [
        foaf:name "ostrik"
    ] ;
    lv2:minorVersion 0 ;
    lv2:microVersion 0 ;
    lv2:optionalFeature urid:map , lv2:hardRTCapable , worker:schedule , log:log , state:mapPath , state:freePath ;
    lv2:extensionData state:interface , worker:interface ;
    patch:writable <)ttl" + std::string(lv2port::kCabinetFileUri) + R"ttl(> ;
    ui:ui <urn:brumhold:preamp:ui> ;
    lv2:port)ttl");

// The cabinet file: the IR the Cabinet control's User choice plays.
const std::string kCabinetFile = "\n<" + std::string(lv2port::kCabinetFileUri) + R"ttl(>
    a lv2:Parameter ;
    rdfs:label "Cabinet File" ;
    rdfs:comment "The impulse response (WAV or AIFF) the Cabinet control's User choice plays" ;
    rdfs:range atom:Path .
)ttl";

constexpr char kEditor[] = R"ttl(
# The editor: the same panel as the VST module's, embedded in the host's
# window and idled by the host.
<urn:brumhold:preamp:ui>
    a ui:X11UI ;
    lv2:requiredFeature ui:parent , ui:idleInterface ;
    lv2:optionalFeature ui:resize , ui:touch , urid:map , <http://lv2plug.in/ns/ext/instance-access> ;
    lv2:extensionData ui:idleInterface .
)ttl";

// The LV2 unit of a label hosts show; empty for none, a unit of its own
// for a label with no LV2 unit.
std::string UnitOf(std::string_view label) {
    constexpr std::pair<std::string_view, std::string_view> kUnits[] = {
        {"dB", "units:db"}, {"Hz", "units:hz"}, {"kHz", "units:khz"}, {"ms", "units:ms"},
        {"s", "units:s"},   {"%", "units:pc"},  {"ct", "units:cent"},
    };
    if (label.empty()) return {};
    for (const auto& [text, unit] : kUnits)
        if (label == text) return std::string(unit);
    std::string symbol = turtle::Escaped(std::string(label)), render;
    for (char c : symbol) render += c == '%' ? std::string("%%") : std::string(1, c);
    return "[\n            a units:Unit ;\n            rdfs:label \"" + symbol + "\" ;\n            units:symbol \"" +
           symbol + "\" ;\n            units:render \"%f " + render + "\"\n        ]";
}

std::size_t NameCount(const Control& control) {
    return static_cast<std::size_t>(std::find(control.names.begin(), control.names.end(), nullptr) -
                                    control.names.begin());
}

// What the description needs of a row; empty when it holds.
std::string Problem(const Control& control) {
    const std::string name = control.name ? control.name : "(unnamed)";
    if (!control.name || !*control.name) return "a control has no name";
    if (!std::isfinite(control.minimum) || !std::isfinite(control.maximum) || !std::isfinite(control.default_value) ||
        !(control.minimum < control.maximum) || control.default_value < control.minimum ||
        control.default_value > control.maximum)
        return name + ": its range is not finite and increasing, or holds not its default";
    if (NameCount(control) == 1) return name + ": an enumerated control names at least two values";
    return {};
}

bool IsInteger(const Control& control) {
    return control.host_step == 1.0 && std::nearbyint(control.minimum) == control.minimum &&
           std::nearbyint(control.maximum) == control.maximum;
}

std::string AudioPort(std::uint32_t index, const char* direction, const char* symbol, const char* name) {
    return std::string("        a lv2:") + direction + " , lv2:AudioPort ;\n        lv2:index " + std::to_string(index) +
           " ;\n        lv2:symbol \"" + symbol + "\" ;\n        lv2:name \"" + name + "\"\n";
}

std::string ControlPortText(std::uint32_t i) {
    const Control& control = kControls[i];
    const bool integer = IsInteger(control);
    std::string text = "        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index " +
                       std::to_string(lv2port::ControlPort(i)) + " ;\n        lv2:symbol \"" + control.symbol +
                       "\" ;\n        lv2:name \"" + turtle::Escaped(control.name) + "\" ;\n        lv2:default " +
                       turtle::Number(control.default_value, integer) + " ;\n        lv2:minimum " +
                       turtle::Number(control.minimum, integer) + " ;\n        lv2:maximum " +
                       turtle::Number(control.maximum, integer);
    const std::string unit = UnitOf(control.label ? control.label : "");
    if (!unit.empty()) text += " ;\n        units:unit " + unit;
    const std::size_t names = NameCount(control);
    if (integer || names > 0)
        text += std::string(" ;\n        lv2:portProperty ") + (integer ? "lv2:integer" : "") +
                (integer && names > 0 ? " , " : "") + (names > 0 ? "lv2:enumeration" : "");
    // The runtime spreads the texts evenly over the range, the first at the
    // minimum and the last at the maximum.
    for (std::size_t k = 0; k < names; ++k) {
        const double value =
            control.minimum + static_cast<double>(k) * (control.maximum - control.minimum) / static_cast<double>(names - 1);
        text += std::string(k ? " , [\n" : " ;\n        lv2:scalePoint [\n") + "            rdfs:label \"" +
                turtle::Escaped(control.names[k]) + "\" ;\n            rdf:value " + turtle::Number(value, integer) +
                "\n        ]";
    }
    if (control.off_text && names == 0)
        text += std::string(" ;\n        lv2:scalePoint [\n            rdfs:label \"") + turtle::Escaped(control.off_text) +
                "\" ;\n            rdf:value " + turtle::Number(control.minimum, integer) + "\n        ]";
    return text + "\n";
}

// The atom ports: patch messages in, patch:Set notifications out.
std::string AtomPort(std::uint32_t index, const char* direction, const char* symbol, const char* name) {
    return std::string("        a lv2:") + direction + " , atom:AtomPort ;\n        atom:bufferType atom:Sequence ;\n" +
           "        atom:supports patch:Message ;\n        lv2:designation lv2:control ;\n" +
           "        lv2:portProperty lv2:connectionOptional ;\n        rsz:minimumSize " +
           std::to_string(lv2port::kAtomBufferBytes) + " ;\n        lv2:index " + std::to_string(index) +
           " ;\n        lv2:symbol \"" + symbol + "\" ;\n        lv2:name \"" + name + "\"\n";
}

std::string LatencyPort(double defaultLatency) {
    return "        a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index " + std::to_string(lv2port::kLatency) +
           " ;\n"
           "        lv2:symbol \"latency\" ;\n"
           "        lv2:name \"Latency\" ;\n"
           "        lv2:designation lv2:latency ;\n"
           "        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
           "        # The latency of the default oversampling, for a host that fills\n"
           "        # the port from its default before the first run().\n"
           "        lv2:default " +
           turtle::Number(defaultLatency, true) + " ;\n        lv2:minimum 0 ;\n        lv2:maximum " +
           turtle::Number(*std::max_element(std::begin(kLatencies), std::end(kLatencies)), true) +
           " ;\n        units:unit units:frame\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: brumhold-lv2-ttl OUT.ttl");
    const std::string out = argv[1];
    for (const Control& control : kControls)
        if (const std::string problem = Problem(control); !problem.empty())
            return Fail("effect/controls.h: " + problem);

    double defaultLatency = 0;
    {
        PreampSession effect;
        if (!effect.Open(PreampSession::QuietHost, nullptr, 48000.0f, PreampSession::kNominalBlock))
            return Fail("the preamp could not be made");
        // The latency is reported once the preamp is started at its defaults.
        effect.Activate();
        defaultLatency = effect.Latency();
        effect.Deactivate();
    }

    std::string ports[lv2port::kPortCount];
    ports[lv2port::kInLeft] = AudioPort(lv2port::kInLeft, "InputPort", "in_left", "In Left");
    ports[lv2port::kInRight] = AudioPort(lv2port::kInRight, "InputPort", "in_right", "In Right");
    ports[lv2port::kOutLeft] = AudioPort(lv2port::kOutLeft, "OutputPort", "out_left", "Out Left");
    ports[lv2port::kOutRight] = AudioPort(lv2port::kOutRight, "OutputPort", "out_right", "Out Right");
    ports[lv2port::kLatency] = LatencyPort(defaultLatency);
    ports[lv2port::kEventsIn] = AtomPort(lv2port::kEventsIn, "InputPort", "control", "Control");
    ports[lv2port::kEventsOut] = AtomPort(lv2port::kEventsOut, "OutputPort", "notify", "Notify");
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i) ports[lv2port::ControlPort(i)] = ControlPortText(i);

    std::string text = std::string(kPrefixes) + "<" + lv2port::kPluginUri + ">\n" + kPluginHead;
    for (std::uint32_t port = 0; port < lv2port::kPortCount; ++port)
        text += std::string(port ? " , [\n" : " [\n") + ports[port] + "    ]";
    text += " .\n";
    text += kCabinetFile;
    text += kEditor;

    std::ofstream output(out, std::ios::binary | std::ios::trunc);
    if (!(output << text) || !output.flush()) {
        output.close();
        std::remove(out.c_str());
        return Fail(out + ": cannot be written");
    }
    return 0;
}
