#include "host/report/platform_report.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "host/plugin_instance.h"

namespace host {

namespace {

constexpr int kFrames = 4096;
constexpr int kBlock = 512;

// Shortest round-trip text of a number, the same on every system (the C++
// library's own conversion, not the C runtime's printf).
template <class Number>
std::string Exact(Number value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "?";
}

std::string Hex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The test signal: a triangle wave and a little noise from a linear
// congruential generator, exact in every system's arithmetic (no library
// functions), one channel louder than the other.
std::vector<double> TestSignal(int channel, int frames) {
    std::vector<double> signal(static_cast<std::size_t>(frames));
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(channel);
    const int period = channel == 0 ? 109 : 163;
    for (int n = 0; n < frames; ++n) {
        const int phase = n % period;
        const double triangle = phase < period / 2 ? 4.0 * phase / period - 1.0 : 3.0 - 4.0 * phase / period;
        state = state * 1664525u + 1013904223u;
        const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
        signal[static_cast<std::size_t>(n)] = (channel == 0 ? 0.6 : 0.3) * triangle + 0.05 * noise;
    }
    return signal;
}

struct Setting {
    const char* name;
    float sampleRate;
    std::vector<std::pair<VstInt32, float>> parameters;
    int frames = kFrames;
};

const Setting kSettings[] = {
    {"defaults", 48000.0f, {}},
    {"hot-stereo-1x", 44100.0f, {{2, 1.0f}, {3, 1.0f}, {4, 1.0f}, {9, 0.0f}, {5, 0.9f}, {7, 0.1f}}},
    {"resonant-2x", 96000.0f, {{0, 0.8f}, {1, 1.0f}, {2, 0.3f}, {3, 0.0f}, {8, 0.75f}, {9, 0.4f}}},
    {"clean-4x", 44100.0f, {{0, 0.0f}, {2, 0.05f}, {6, 1.0f}, {9, 0.7f}}},
    {"high-8x", 44100.0f, {{2, 0.6f}, {4, 0.0f}, {10, 1.0f}}},
    // Stereo, the 2x12 cabinet at 70 % and -3 dB, through all its 8192 taps
    // and the convolver's largest partitions.
    {"cabinet-stereo-8x", 48000.0f, {{4, 0.0f}, {8, 0.25f}, {15, 0.4f}, {16, 0.7f}, {17, 0.4375f}}, 3 * kFrames},
};

std::unique_ptr<PluginInstance> Prepared(const Module& module, const Setting& setting) {
    auto plugin = PluginInstance::Create(module.Entry());
    if (!plugin) return nullptr;
    plugin->Open();
    plugin->SetSampleRate(setting.sampleRate);
    plugin->SetBlockSize(kBlock);
    for (auto [index, value] : setting.parameters) plugin->SetParameter(index, value);
    plugin->Resume();
    return plugin;
}

template <class Sample>
void ReportSignal(std::ostringstream& out, const Module& module, const Setting& setting, const char* precision) {
    auto plugin = Prepared(module, setting);
    if (!plugin) return;
    std::vector<Sample> in[2], output[2];
    for (int c = 0; c < 2; ++c) {
        const std::vector<double> signal = TestSignal(c, setting.frames);
        in[c].assign(signal.begin(), signal.end());
        output[c].assign(static_cast<std::size_t>(setting.frames), Sample(0));
    }
    for (int start = 0; start < setting.frames; start += kBlock) {
        Sample* inputs[2] = {in[0].data() + start, in[1].data() + start};
        Sample* outputs[2] = {output[0].data() + start, output[1].data() + start};
        if constexpr (sizeof(Sample) == sizeof(float)) {
            plugin->ProcessReplacing(inputs, outputs, kBlock);
        } else {
            plugin->ProcessDoubleReplacing(inputs, outputs, kBlock);
        }
    }
    out << "latency " << setting.name << ": " << plugin->Effect()->initialDelay << "\n";
    for (int n = 0; n < setting.frames; ++n) {
        out << "sample " << setting.name << " " << precision << " " << n << ": "
            << Exact(output[0][static_cast<std::size_t>(n)]) << " " << Exact(output[1][static_cast<std::size_t>(n)])
            << "\n";
    }
}

void ReportIdentity(std::ostringstream& out, PluginInstance& plugin) {
    const AEffect* e = plugin.Effect();
    out << "effect name: " << plugin.Text(effGetEffectName) << "\n"
        << "product: " << plugin.Text(effGetProductString) << "\n"
        << "vendor: " << plugin.Text(effGetVendorString) << "\n"
        << "program name: " << plugin.Text(effGetProgramName) << "\n"
        << "vendor version: " << plugin.Dispatch(effGetVendorVersion) << "\n"
        << "vst version: " << plugin.Dispatch(effGetVstVersion) << "\n"
        << "can do receiveVstMidiEvent: " << plugin.CanDo("receiveVstMidiEvent") << "\n"
        << "record: magic " << e->magic << " version " << e->version << " programs " << e->numPrograms
        << " parameters " << e->numParams << " inputs " << e->numInputs << " outputs " << e->numOutputs
        << " flags " << e->flags << " unique id " << e->uniqueID << " initial delay " << e->initialDelay << "\n";
    ERect* rect = nullptr;
    plugin.Dispatch(effEditGetRect, 0, 0, &rect);
    if (rect) {
        out << "editor rect: " << rect->top << " " << rect->left << " " << rect->bottom << " " << rect->right << "\n";
    }
}

void ReportParameters(std::ostringstream& out, PluginInstance& plugin) {
    const VstInt32 count = plugin.Effect()->numParams;
    for (VstInt32 i = 0; i < count; ++i) {
        out << "parameter " << i << ": " << plugin.Text(effGetParamName, i) << " | "
            << plugin.Text(effGetParamLabel, i) << " | " << plugin.Text(effGetParamDisplay, i) << " | "
            << Exact(plugin.GetParameter(i)) << "\n";
        const float initial = plugin.GetParameter(i);
        for (float value : {0.0f, 0.123f, 0.25f, 0.5f, 0.77f, 1.0f}) {
            plugin.SetParameter(i, value);
            out << "parameter " << i << " at " << Exact(value) << ": " << plugin.Text(effGetParamDisplay, i) << " | "
                << Exact(plugin.GetParameter(i)) << "\n";
        }
        plugin.SetParameter(i, initial);
    }
}

void ReportState(std::ostringstream& out, const Module& module) {
    for (const Setting& setting : kSettings) {
        auto plugin = Prepared(module, setting);
        if (!plugin) return;
        const std::vector<unsigned char> chunk = plugin->GetChunk(false);
        out << "chunk " << setting.name << ": " << Hex(chunk) << "\n";

        auto restored = PluginInstance::Create(module.Entry());
        if (!restored) return;
        restored->Open();
        out << "restore " << setting.name << ": " << restored->SetChunk(chunk, false) << " "
            << Hex(restored->GetChunk(false));
        for (VstInt32 i = 0; i < restored->Effect()->numParams; ++i) out << " " << Exact(restored->GetParameter(i));
        out << "\n";
    }
}

bool IsSample(const std::string& line) { return line.rfind("sample ", 0) == 0; }

bool SamplesAgree(const std::string& expected, const std::string& actual, double tolerance) {
    const auto colonE = expected.find(": "), colonA = actual.find(": ");
    if (colonE == std::string::npos || expected.substr(0, colonE) != actual.substr(0, colonA)) return false;
    std::istringstream e(expected.substr(colonE + 2)), a(actual.substr(colonA + 2));
    double x = 0, y = 0;
    int values = 0;
    while (e >> x) {
        if (!(a >> y) || !std::isfinite(x) || !std::isfinite(y) || std::fabs(x - y) > tolerance) return false;
        ++values;
    }
    return values == 2 && !(a >> y);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::string PlatformReport(const Module& module) {
    auto plugin = PluginInstance::Create(module.Entry());
    if (!plugin) return {};
    std::ostringstream out;
    ReportIdentity(out, *plugin);
    ReportParameters(out, *plugin);
    plugin.reset();
    ReportState(out, module);
    for (const Setting& setting : kSettings) {
        ReportSignal<float>(out, module, setting, "float");
        ReportSignal<double>(out, module, setting, "double");
    }
    return out.str();
}

std::vector<std::string> CompareReports(const std::string& expected, const std::string& actual, double tolerance) {
    const std::vector<std::string> e = Lines(expected), a = Lines(actual);
    std::vector<std::string> differences;
    if (e.size() != a.size()) {
        differences.push_back("expected " + std::to_string(e.size()) + " lines, got " + std::to_string(a.size()));
    }
    for (std::size_t i = 0; i < e.size() && i < a.size(); ++i) {
        const bool agree = IsSample(e[i]) ? SamplesAgree(e[i], a[i], tolerance) : e[i] == a[i];
        if (!agree) differences.push_back("line " + std::to_string(i + 1) + ": expected \"" + e[i] + "\", got \"" + a[i] + "\"");
    }
    return differences;
}

}  // namespace host
