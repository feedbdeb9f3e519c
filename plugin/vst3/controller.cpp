// The component as its own edit controller: the parameters and their texts,
// the host's component handler, and the preamp's requests passed on to it.
// The parameters are the effect's and bypass (plugin/vst3/parameter_table.h),
// then the program change (plugin/vst3/program_list.h) when there are
// programs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "plugin/vst3/component.h"
#include "plugin/vst3/parameter_table.h"
#include "plugin/vst3/plug_view.h"
#include "plugin/vst3/text16.h"
#include "runtime/parameters.h"

vst3::int32 V3_API Component::getParameterCount() {
    if (!preamp_.runtime()) return 0;
    return vst3param::Count(*preamp_.runtime()) + (programs_.count() > 0 ? 1 : 0);
}

vst3::tresult V3_API Component::getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info) {
    if (!preamp_.runtime()) return vst3::kNotInitialized;
    if (paramIndex == vst3param::Count(*preamp_.runtime()) && programs_.count() > 0) {
        programs_.describe(info);
        return vst3::kResultOk;
    }
    return vst3param::Describe(*preamp_.runtime(), paramIndex, info) ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult V3_API Component::getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                      vst3::String128 string) {
    if (!preamp_.runtime() || !string) return vst3::kInvalidArgument;
    if (id == ProgramList::kParamId) {
        const presets::Program* program = programs_.at(programs_.indexOf(valueNormalized));
        if (!program) return vst3::kInvalidArgument;
        CopyToUtf16(string, program->name, 128);
        return vst3::kResultOk;
    }
    try {
        std::string text;
        if (!vst3param::ValueText(*preamp_.runtime(), id, valueNormalized, text)) return vst3::kInvalidArgument;
        CopyToUtf16(string, text, 128);
        return vst3::kResultOk;
    } catch (...) {
        return vst3::kOutOfMemory;
    }
}

vst3::tresult V3_API Component::getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                      vst3::ParamValue& valueNormalized) {
    if (!preamp_.runtime() || !string) return vst3::kInvalidArgument;
    try {
        std::string text;
        double value = 0.0;
        if (!CopyFromUtf16(string, 128, text)) return vst3::kResultFalse;
        if (id == ProgramList::kParamId) {
            for (std::int32_t k = 0; k < programs_.count(); ++k) {
                if (!SameNoCase(text, programs_.at(k)->name)) continue;
                valueNormalized = programs_.normalizedOf(k);
                return vst3::kResultOk;
            }
            return vst3::kResultFalse;
        }
        if (!vst3param::TextValue(*preamp_.runtime(), id, text, value))
            return vst3::kResultFalse;
        valueNormalized = value;
        return vst3::kResultOk;
    } catch (...) {
        return vst3::kOutOfMemory;
    }
}

vst3::ParamValue V3_API Component::normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) {
    if (id == ProgramList::kParamId) return std::max(programs_.indexOf(valueNormalized), 0);
    return preamp_.runtime() ? vst3param::ToPlain(*preamp_.runtime(), id, valueNormalized) : 0.0;
}

vst3::ParamValue V3_API Component::plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) {
    if (id == ProgramList::kParamId)
        return std::isfinite(plainValue) ? programs_.normalizedOf(static_cast<std::int32_t>(std::lround(
                                               std::clamp(plainValue, 0.0, static_cast<double>(programs_.count())))))
                                         : 0.0;
    return preamp_.runtime() ? vst3param::ToNormalized(*preamp_.runtime(), id, plainValue) : 0.0;
}

vst3::ParamValue V3_API Component::getParamNormalized(vst3::ParamID id) {
    if (!preamp_.runtime()) return 0.0;
    if (id == vst3param::kBypassId) return audio_.bypass();
    if (id == ProgramList::kParamId) return programs_.normalizedOf(programs_.current());
    auto index = vst3param::EffectIndex(*preamp_.runtime(), id);
    return index ? NormalizedParameter(*preamp_.runtime(), *index) : 0.0;
}

// The host's value for the controller is also the effect's: set as the VST
// module's host sets a parameter (the runtime's parameter path, which
// ignores a value it holds already), the value read back included
// (vst3param::SetFromHost). The program change loads the program
// it chooses when that is not the current one.
vst3::tresult V3_API Component::setParamNormalized(vst3::ParamID id, vst3::ParamValue value) {
    if (!preamp_.runtime()) return vst3::kInvalidArgument;
    const bool program = id == ProgramList::kParamId && programs_.count() > 0;
    if (!program && !vst3param::Known(*preamp_.runtime(), id)) return vst3::kInvalidArgument;
    if (!std::isfinite(value)) return vst3::kInvalidArgument;
    value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    const bool onAudioThread = OnAudioThreadOf(this);
    audio_.wake();
    if (!onAudioThread && !program) settlePrograms();
    if (program) {
        if (onAudioThread) {
            programs_.chooseOnAudioThread(*preamp_.runtime(), value);
        } else if (programs_.indexOf(value) != programs_.current()) {
            loadProgram(programs_.indexOf(value));
        }
    } else if (id == vst3param::kBypassId) {
        audio_.setBypass(value);
    } else {
        vst3param::SetFromHost(*preamp_.runtime(), *vst3param::EffectIndex(*preamp_.runtime(), id), value);
    }
    if (!onAudioThread && !program) announcePendingLatency();
    return vst3::kResultOk;
}

vst3::tresult V3_API Component::setComponentHandler(vst3::IComponentHandler* handler) {
    if (handler == handler_) return vst3::kResultOk;
    if (handler) handler->addRef();
    if (handler_) handler_->release();
    handler_ = handler;
    return vst3::kResultOk;
}

vst3::IPlugView* V3_API Component::createView(vst3::FIDString name) {
    if (!preamp_.record() || !name || std::strcmp(name, vst3::kEditorViewType) != 0) return nullptr;
    if (!(preamp_.record()->flags & effFlagsHasEditor)) return nullptr;
    try {
        return new PlugView(this);
    } catch (...) {
        return nullptr;
    }
}

// The panel's edits, with the value the effect now holds at full precision.
bool Component::editBegin(std::int32_t index) {
    if (handler_ && !OnAudioThreadOf(this) && index >= 0) handler_->beginEdit(static_cast<vst3::ParamID>(index));
    return true;
}

bool Component::editValue(std::int32_t index) {
    audio_.wake();
    if (!handler_ || OnAudioThreadOf(this) || index < 0 || !preamp_.runtime()) return true;
    handler_->performEdit(static_cast<vst3::ParamID>(index), NormalizedParameter(*preamp_.runtime(), index));
    return true;
}

bool Component::editEnd(std::int32_t index) {
    if (handler_ && !OnAudioThreadOf(this) && index >= 0) handler_->endEdit(static_cast<vst3::ParamID>(index));
    return true;
}

// A change made on the audio thread, while a program loads, or while the
// host is being told something (it may call back into the plug-in then,
// holding its own lock) is told at the next chance. One made while the host
// activates or sets up the instance never reaches here (the session keeps
// it: the host reads the latency afterwards).
void Component::latencyChanged() {
    if (OnAudioThreadOf(this) || deferLatency_ || telling_ > 0) {
        latencyPending_.store(true, std::memory_order_release);
    } else {
        announceLatency();
    }
}

void Component::announceLatency() {
    latencyPending_.store(false, std::memory_order_relaxed);
    tellHost(vst3::kLatencyChanged);
}

void Component::announcePendingLatency() {
    if (telling_ > 0) return;
    if (latencyPending_.exchange(false, std::memory_order_acq_rel)) announceLatency();
}

void Component::tellHost(vst3::int32 flags) {
    if (!handler_) return;
    ++telling_;
    handler_->restartComponent(flags);
    --telling_;
}

bool Component::resizeWindow(std::int32_t width, std::int32_t height) {
    return view_ && view_->resizeToHost(width, height);
}
