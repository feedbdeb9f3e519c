// A tiny LV2 host for the tests: loads the bundle's binary by path, makes
// one instance through lv2_descriptor with a URI map of its own, holds a
// buffer for every port and calls the state interface with its own store
// and retrieve functions. Control ports start at their defaults.
#pragma once

#include <dlfcn.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "effect/controls.h"
#include "plugin/lv2/lv2_ports.h"

namespace lv2test {

// A saved property as the host keeps it.
struct SavedProperty {
    std::vector<unsigned char> bytes;
    std::uint32_t type = 0;
    bool present = false;
};

class Lv2Plugin {
public:
    explicit Lv2Plugin(double rate = 48000.0) {
        library_ = dlopen(BRUMHOLD_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (!library_) return;
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library_, "lv2_descriptor"));
        descriptor_ = entry ? entry(0) : nullptr;
        if (!descriptor_) return;
        mapFeature_ = {LV2_URID__map, &map_};
        handle_ = descriptor_->instantiate(descriptor_, rate, "", features_.data());
        if (!handle_) return;
        for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i)
            controls[i] = static_cast<float>(kControls[i].default_value);
        for (std::uint32_t port = 0; port < lv2port::kPortCount; ++port) descriptor_->connect_port(handle_, port, PortData(port));
        descriptor_->activate(handle_);
    }
    ~Lv2Plugin() {
        if (handle_) {
            descriptor_->deactivate(handle_);
            descriptor_->cleanup(handle_);
        }
        if (library_) dlclose(library_);
    }
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    bool Ready() const { return handle_ != nullptr; }
    const LV2_Descriptor* Descriptor() const { return descriptor_; }

    // Runs the stereo input through in blocks; the output, interleaved as
    // left then right per frame.
    std::vector<float> Run(const std::vector<float>& left, const std::vector<float>& right, std::size_t block) {
        std::vector<float> out;
        for (std::size_t start = 0; start < left.size(); start += block) {
            const std::size_t n = std::min(block, left.size() - start);
            in_[0].assign(left.begin() + static_cast<long>(start), left.begin() + static_cast<long>(start + n));
            in_[1].assign(right.begin() + static_cast<long>(start), right.begin() + static_cast<long>(start + n));
            out_[0].assign(n, 0.0f);
            out_[1].assign(n, 0.0f);
            for (std::uint32_t port = 0; port < 4; ++port) descriptor_->connect_port(handle_, port, PortData(port));
            descriptor_->run(handle_, static_cast<std::uint32_t>(n));
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(out_[0][i]);
                out.push_back(out_[1][i]);
            }
        }
        return out;
    }

    // A run() of no frames, as hosts make to read the latency port.
    void RunNothing() { descriptor_->run(handle_, 0); }

    const LV2_State_Interface* State() const {
        return static_cast<const LV2_State_Interface*>(descriptor_->extension_data(LV2_STATE__interface));
    }
    LV2_State_Status Save(SavedProperty& saved) {
        saved_ = {};
        LV2_State_Status status = State()->save(handle_, Store, this, LV2_STATE_IS_POD, nullptr);
        saved = saved_;
        return status;
    }
    LV2_State_Status Restore(const SavedProperty& property) {
        saved_ = property;
        return State()->restore(handle_, Retrieve, this, 0, nullptr);
    }

    LV2_URID Map(const char* uri) {
        auto found = uris_.find(uri);
        if (found != uris_.end()) return found->second;
        const auto id = static_cast<LV2_URID>(uris_.size() + 1);
        uris_.emplace(uri, id);
        return id;
    }

    std::array<float, lv2port::kControlCount> controls{};
    float latency = -1.0f;

private:
    void* PortData(std::uint32_t port) {
        if (port < 2) return in_[port].data();
        if (port < 4) return out_[port - 2].data();
        if (port == lv2port::kLatency) return &latency;
        return &controls[lv2port::ControlIndex(port)];
    }
    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<Lv2Plugin*>(handle)->Map(uri);
    }
    static LV2_State_Status Store(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                  std::uint32_t type, std::uint32_t) {
        auto* self = static_cast<Lv2Plugin*>(handle);
        if (key != self->Map(lv2port::kStateKeyUri)) return LV2_STATE_ERR_NO_PROPERTY;
        const auto* bytes = static_cast<const unsigned char*>(value);
        self->saved_ = {std::vector<unsigned char>(bytes, bytes + size), type, true};
        return LV2_STATE_SUCCESS;
    }
    static const void* Retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                                std::uint32_t* flags) {
        auto* self = static_cast<Lv2Plugin*>(handle);
        if (!self->saved_.present || key != self->Map(lv2port::kStateKeyUri)) return nullptr;
        *size = self->saved_.bytes.size();
        *type = self->saved_.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return self->saved_.bytes.data();
    }

    void* library_ = nullptr;
    const LV2_Descriptor* descriptor_ = nullptr;
    LV2_Handle handle_ = nullptr;
    std::map<std::string, LV2_URID> uris_;
    LV2_URID_Map map_{this, MapUri};
    LV2_Feature mapFeature_{};
    std::array<const LV2_Feature*, 2> features_{&mapFeature_, nullptr};
    std::array<std::vector<float>, 2> in_{std::vector<float>(1), std::vector<float>(1)};
    std::array<std::vector<float>, 2> out_{std::vector<float>(1), std::vector<float>(1)};
    SavedProperty saved_;
};

}  // namespace lv2test
