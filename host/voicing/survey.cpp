#include "host/voicing/survey.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "host/voicing/render.h"

namespace voicing {

double Survey::Spread(std::size_t phrase, std::size_t level) const {
    double low = 1e9, high = -1e9;
    for (const PresetFigures& p : presets) {
        low = std::min(low, p.phrases[phrase][level].lufs);
        high = std::max(high, p.phrases[phrase][level].lufs);
    }
    return presets.empty() ? 0 : high - low;
}

double Survey::Peak(std::size_t level) const {
    double peak = 0;
    for (const PresetFigures& p : presets)
        for (const auto& levels : p.phrases) peak = std::max(peak, levels[level].peak);
    return peak;
}

bool Run(host::EntryProc entry, const std::vector<presets::Program>& programs, Survey& survey, std::string& error,
         double rate) {
    error.clear();
    const std::vector<Phrase> phrases = Phrases(rate);
    survey.phrases.clear();
    for (const Phrase& p : phrases) survey.phrases.push_back(p.name);
    survey.presets.assign(programs.size(), {});

    std::atomic<std::size_t> next{0};
    std::mutex failure;
    auto work = [&] {
        for (std::size_t i; (i = next++) < programs.size();) {
            PresetFigures& figures = survey.presets[i];
            figures.name = programs[i].name;
            figures.phrases.resize(phrases.size());
            for (std::size_t k = 0; k < phrases.size(); ++k)
                for (std::size_t l = 0; l < kLevelsDb.size(); ++l) {
                    std::vector<float> out;
                    std::string why;
                    if (!Render(entry, programs[i].state, AtLevel(phrases[k].samples, kLevelsDb[l]), rate, out, why) ||
                        !Measure(out, rate, figures.phrases[k][l])) {
                        std::lock_guard lock(failure);
                        if (error.empty()) error = programs[i].name + ", " + phrases[k].name + ": " + (why.empty() ? "no loudness measured" : why);
                    }
                }
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    return error.empty();
}

}  // namespace voicing
