// A small VST 3 host for the tests: loads the bundle's binary through its
// factory, makes the component, finds its processor and controller, sets it
// up and runs blocks through it with the parameter changes of each block;
// and the VST module beside it, driven through the host library, as the
// reference every result must equal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "host/vst3/host_objects.h"
#include "host/vst3/vst3_module.h"
#include "host/vst_module.h"
#include "tests/support/guitar_phrase.h"

namespace vst3test {

// One parameter set: index (the VST module's, also the VST 3 id) and the normalised value.
struct Setting {
    std::int32_t index;
    float value;
};
using Settings = std::vector<Setting>;

using TestSignal = testing_support::GuitarPhrase<double>;

// Interleaved left then right per frame.
using Output = std::vector<double>;

// The parameter changes of the block starting at a frame.
struct BlockChanges {
    std::size_t frame;
    std::vector<std::pair<vst3::ParamID, std::pair<vst3::int32, double>>> points;  // id, (offset, value)
};

class Vst3Plugin {
public:
    explicit Vst3Plugin(double rate = 48000.0, vst3::int32 maxBlock = 4096, bool doubles = false)
        : rate_(rate), doubles_(doubles) {
        std::string error;
        module_ = host3::Vst3Module::Load(host3::BundleBinary(BRUMHOLD_VST3_BUNDLE, "brumhold"), error);
        if (!module_) {
            ADD_FAILURE() << error;
            return;
        }
        void* object = nullptr;
        vst3::IPluginFactory* factory = module_->Factory();
        vst3::PClassInfo info{};
        if (factory->getClassInfo(0, &info) != vst3::kResultOk) return;
        if (factory->createInstance(info.cid, vst3::kIComponentIid.bytes, &object) != vst3::kResultOk) return;
        component = static_cast<vst3::IComponent*>(object);
        if (component->queryInterface(vst3::kIAudioProcessorIid.bytes, &object) == vst3::kResultOk)
            processor = static_cast<vst3::IAudioProcessor*>(object);
        if (component->queryInterface(vst3::kIEditControllerIid.bytes, &object) == vst3::kResultOk)
            controller = static_cast<vst3::IEditController*>(object);
        if (!processor || !controller || component->initialize(nullptr) != vst3::kResultOk) return;
        controller->setComponentHandler(&handler);
        vst3::ProcessSetup setup{vst3::kRealtime, doubles ? vst3::kSample64 : vst3::kSample32, maxBlock, rate};
        if (processor->setupProcessing(setup) != vst3::kResultOk) return;
        ready_ = true;
    }
    ~Vst3Plugin() {
        if (component) {
            if (active_) Stop();
            controller->setComponentHandler(nullptr);
            component->terminate();
        }
        if (controller) controller->release();
        if (processor) processor->release();
        if (component) component->release();
    }
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    bool Ready() const { return ready_; }
    void Set(const Settings& settings) {
        for (const Setting& s : settings) controller->setParamNormalized(static_cast<vst3::ParamID>(s.index), s.value);
    }
    void Start() {
        component->setActive(1);
        processor->setProcessing(1);
        active_ = true;
    }
    void Stop() {
        processor->setProcessing(0);
        component->setActive(0);
        active_ = false;
    }

    // Runs the input in blocks of the given size, with each block's changes.
    Output Run(const std::vector<double>& left, const std::vector<double>& right, std::size_t block,
               const std::vector<BlockChanges>& changes = {}) {
        Output out;
        std::vector<float> in32[2], out32[2];
        std::vector<double> in64[2], out64[2];
        for (std::size_t start = 0; start < left.size(); start += block) {
            const std::size_t n = std::min(block, left.size() - start);
            host3::ParamChanges queue;
            for (const BlockChanges& c : changes)
                if (c.frame == start)
                    for (const auto& [id, point] : c.points) queue.Add(id, point.first, point.second);
            void* inPointers[2];
            void* outPointers[2];
            for (int c = 0; c < 2; ++c) {
                const std::vector<double>& source = c == 0 ? left : right;
                in64[c].assign(source.begin() + static_cast<long>(start), source.begin() + static_cast<long>(start + n));
                in32[c].assign(in64[c].begin(), in64[c].end());
                out32[c].assign(n, 0.0f);
                out64[c].assign(n, 0.0);
                inPointers[c] = doubles_ ? static_cast<void*>(in64[c].data()) : static_cast<void*>(in32[c].data());
                outPointers[c] = doubles_ ? static_cast<void*>(out64[c].data()) : static_cast<void*>(out32[c].data());
            }
            vst3::AudioBusBuffers inBus{}, outBus{};
            inBus.numChannels = outBus.numChannels = 2;
            inBus.silenceFlags = inputSilenceFlags;
            inBus.channelBuffers32 = reinterpret_cast<float**>(inPointers);
            outBus.channelBuffers32 = reinterpret_cast<float**>(outPointers);
            vst3::ProcessData data{};
            data.processMode = vst3::kRealtime;
            data.symbolicSampleSize = doubles_ ? vst3::kSample64 : vst3::kSample32;
            data.numSamples = static_cast<vst3::int32>(n);
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            data.inputParameterChanges = &queue;
            EXPECT_EQ(processor->process(data), vst3::kResultOk);
            lastSilenceFlags = outBus.silenceFlags;
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < 2; ++c)
                    out.push_back(doubles_ ? out64[c][i] : static_cast<double>(out32[c][i]));
        }
        return out;
    }

    std::vector<unsigned char> State() {
        host3::MemoryStream stream;
        EXPECT_EQ(component->getState(&stream), vst3::kResultOk);
        return stream.bytes;
    }
    // The state's first part: the preamp's chunk, as the other formats save it.
    std::vector<unsigned char> Chunk() {
        std::vector<unsigned char> state = State();
        state.resize(std::min<std::size_t>(state.size(), 260));
        return state;
    }
    vst3::tresult Restore(const std::vector<unsigned char>& bytes) {
        host3::MemoryStream stream(bytes);
        return component->setState(&stream);
    }
    std::string Text(vst3::ParamID id, double value) {
        vst3::String128 text{};
        if (controller->getParamStringByValue(id, value, text) != vst3::kResultOk) return "<none>";
        std::string ascii;
        for (const char16_t* c = text; *c; ++c) ascii.push_back(static_cast<char>(*c));
        return ascii;
    }

    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    host3::ComponentHandler handler;
    vst3::uint64 lastSilenceFlags = 0;
    vst3::uint64 inputSilenceFlags = 0;  // the input bus's flags in each block Run makes

private:
    std::unique_ptr<host3::Vst3Module> module_;
    double rate_;
    bool doubles_;
    bool ready_ = false;
    bool active_ = false;
};

// The VST module at the same rate, driven through the host library.
class Vst2Reference {
public:
    explicit Vst2Reference(float rate = 48000.0f, VstInt32 maxBlock = 4096) {
        std::string error;
        module_ = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
        if (!module_) {
            ADD_FAILURE() << error;
            return;
        }
        plugin_ = host::PluginInstance::Create(module_->Entry());
        if (!plugin_) return;
        plugin_->Open();
        plugin_->SetSampleRate(rate);
        plugin_->SetBlockSize(maxBlock);
    }
    bool Ready() const { return plugin_ != nullptr; }
    host::PluginInstance& Plugin() { return *plugin_; }
    void Set(const Settings& settings) {
        for (const Setting& s : settings) plugin_->SetParameter(s.index, s.value);
    }

    // Runs the input in blocks; a change inside a block splits it there.
    Output Run(const std::vector<double>& left, const std::vector<double>& right, std::size_t block, bool doubles,
               const std::vector<BlockChanges>& changes = {}) {
        Output out;
        for (std::size_t start = 0; start < left.size(); start += block) {
            const std::size_t n = std::min(block, left.size() - start);
            std::vector<std::pair<vst3::int32, Setting>> due;
            for (const BlockChanges& c : changes)
                if (c.frame == start)
                    for (const auto& [id, point] : c.points)
                        due.push_back({point.first, {static_cast<std::int32_t>(id), static_cast<float>(point.second)}});
            std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
            std::size_t from = 0, next = 0;
            while (from < n || next < due.size()) {
                while (next < due.size() && static_cast<std::size_t>(due[next].first) <= from) {
                    plugin_->SetParameter(due[next].second.index, due[next].second.value);
                    ++next;
                }
                const std::size_t to = next < due.size() ? std::min<std::size_t>(n, static_cast<std::size_t>(due[next].first)) : n;
                if (to > from) Process(left, right, start + from, to - from, doubles, out);
                from = to;
                if (from >= n && next < due.size() && static_cast<std::size_t>(due[next].first) >= n) {
                    for (; next < due.size(); ++next) plugin_->SetParameter(due[next].second.index, due[next].second.value);
                }
            }
        }
        return out;
    }

private:
    void Process(const std::vector<double>& left, const std::vector<double>& right, std::size_t start, std::size_t n,
                 bool doubles, Output& out) {
        if (doubles) {
            std::vector<double> in0(left.begin() + static_cast<long>(start), left.begin() + static_cast<long>(start + n));
            std::vector<double> in1(right.begin() + static_cast<long>(start), right.begin() + static_cast<long>(start + n));
            std::vector<double> out0(n), out1(n);
            double* inputs[2] = {in0.data(), in1.data()};
            double* outputs[2] = {out0.data(), out1.data()};
            plugin_->ProcessDoubleReplacing(inputs, outputs, static_cast<VstInt32>(n));
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(out0[i]);
                out.push_back(out1[i]);
            }
        } else {
            std::vector<float> in0(left.begin() + static_cast<long>(start), left.begin() + static_cast<long>(start + n));
            std::vector<float> in1(right.begin() + static_cast<long>(start), right.begin() + static_cast<long>(start + n));
            std::vector<float> out0(n), out1(n);
            float* inputs[2] = {in0.data(), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            plugin_->ProcessReplacing(inputs, outputs, static_cast<VstInt32>(n));
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(out0[i]);
                out.push_back(out1[i]);
            }
        }
    }

    std::unique_ptr<host::Module> module_;
    std::unique_ptr<host::PluginInstance> plugin_;
};

}  // namespace vst3test
