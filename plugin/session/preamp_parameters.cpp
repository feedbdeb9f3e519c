// The preamp session's parameters: the controls table's values, read from
// the sliders and set through the runtime's own parameter path.
#include <algorithm>
#include <cmath>

#include "effect/controls.h"
#include "effect/zandrel_effect.h"
#include "plugin/session/preamp_session.h"
#include "runtime/parameters.h"

namespace {

const Control* ControlAt(std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < kControls.size() ? &kControls[static_cast<std::size_t>(index)]
                                                                            : nullptr;
}

}  // namespace

double PreampSession::Plain(std::int32_t index) const noexcept {
    const Control* control = ControlAt(index);
    return control && effect_ ? effect_->slider_values[control->slider].load() : 0.0;
}

void PreampSession::SetPlain(std::int32_t index, double plain) const noexcept {
    const Control* control = ControlAt(index);
    if (!control || !effect_ || !std::isfinite(plain)) return;
    plain = std::clamp(plain, control->minimum, control->maximum);
    SetNormalizedParameter(*effect_, index, (plain - control->minimum) / (control->maximum - control->minimum));
}
