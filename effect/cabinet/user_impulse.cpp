/*
 * Turns decoded audio into the read-only impulse response the cabinet plays from. A path is first
 * read and decoded, then passes the same checks as audio that comes from elsewhere. A refusal at
 * any step returns null with the reason filled in.
 */
#include "effect/cabinet/user_impulse.h"

#include <cmath>

#include "effect/cabinet/resample.h"

namespace cabinet {

std::shared_ptr<const UserImpulse> MakeUserImpulse(const ImpulseAudio& audio, const std::string& name,
                                                   std::string& reason) {
    if (audio.left.empty() || (audio.stereo && audio.right.size() != audio.left.size())) {
        reason = "The impulse response holds no samples.";
        return nullptr;
    }
    // Written as a negated range test so that a NaN rate, which fails both comparisons, is refused
    // too.
    if (!(audio.sample_rate >= kLowestRate && audio.sample_rate <= kHighestRate)) {
        reason = "The impulse response's sample rate is outside 8 to 768 kHz.";
        return nullptr;
    }
    auto ir = std::make_shared<UserImpulse>();
    ir->name = name;
    ir->sample_rate = audio.sample_rate;
    ir->notes = audio.notes;
    auto to_floats = [](const std::vector<double>& in, std::vector<float>& out) {
        out.resize(in.size());
        bool any = false;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const double v = std::isfinite(in[i]) ? in[i] : 0.0;
            out[i] = static_cast<float>(v);
            // Tested after rounding: 1e-60 is nonzero as a double but 0 as a float, so it counts
            // as silence.
            any = any || out[i] != 0.0f;
        }
        return any;
    };
    bool heard = to_floats(audio.left, ir->left);
    // The conversion stands before the ||, so the right channel is filled even when the left was
    // heard.
    if (audio.stereo) heard = to_floats(audio.right, ir->right) || heard;
    if (!heard) {
        reason = "The impulse response is silent.";
        return nullptr;
    }
    return ir;
}

std::shared_ptr<const UserImpulse> LoadUserImpulse(const std::string& path, std::string& reason) {
    ImpulseAudio audio;
    if (!ReadImpulseFile(path, audio, reason)) return nullptr;
    return MakeUserImpulse(audio, ImpulseFileName(path), reason);
}

std::string ImpulseFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace cabinet
