/*
 * Finds the normalised value of a plugin parameter by setting it and reading back the text it
 * displays. FindDisplayValue scans 0..1 on a coarse grid and bisects to refine the result;
 * DescribeRange scans the same grid to say what the parameter can show. Both work through Probe,
 * which changes the parameter as it asks, so a search leaves it at the last value tried.
 * DisplayMatch only judges texts and touches no plugin.
 */
#include "programs/render/display_search.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "programs/render/text.h"

namespace render {

namespace {

constexpr int kSamples = 1024;   // the coarse scan of 0..1, exact in float
constexpr int kBisections = 40;  // far below float resolution
constexpr std::size_t kShownTexts = 12;

// "24.00" gives 2 and "6" gives 0; counting stops at the first character that is no digit.
int DecimalsOf(const std::string& number) {
    std::size_t point = number.find('.');
    if (point == std::string::npos) return 0;
    int decimals = 0;
    for (std::size_t i = point + 1; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) ++decimals;
    return decimals;
}

// "6 dB" with the label "dB" gives "6". A text that is nothing but the label comes back whole
// rather than empty.
std::string WithoutLabel(const std::string& text, const std::string& label) {
    if (label.empty() || !EndsWithNoCase(text, label) || text.size() == label.size()) return text;
    return Trim(std::string_view(text).substr(0, text.size() - label.size()));
}

// Holds references, so the plugin and the match have to outlive it.
class Probe {
public:
    Probe(host::PluginInstance& plugin, VstInt32 index, const DisplayMatch& match)
        : plugin_(plugin), index_(index), match_(match) {}
    std::string Display(float x) {
        plugin_.SetParameter(index_, x);
        return Trim(plugin_.Text(effGetParamDisplay, index_, '\0'));
    }
    bool operator()(float x) { return match_.Matches(Display(x)); }
    // The point nearest the boundary between a non-matching and a matching value, on the matching side.
    float Edge(float miss, float hit) {
        // Needs hit to match and miss not to; either may be the larger. hit moves only to points
        // that matched, so the result matches as well.
        for (int i = 0; i < kBisections; ++i) {
            float middle = miss + (hit - miss) / 2;
            // No float is left between the two.
            if (middle == miss || middle == hit) break;
            ((*this)(middle) ? hit : miss) = middle;
        }
        return hit;
    }

private:
    host::PluginInstance& plugin_;
    VstInt32 index_;
    const DisplayMatch& match_;
};

float At(int sample) { return static_cast<float>(sample) / kSamples; }

// The centre of the matching stretch around hit, between the scan points below and above it.
float Centre(Probe& probe, int below, float hit, int above) {
    // below is -1 or above is 1025 when the stretch reaches an end of the range; there is no miss
    // to bisect against, so that end is the edge.
    float low = below >= 0 ? probe.Edge(At(below), hit) : 0.0f;
    float high = above <= kSamples ? probe.Edge(At(above), hit) : 1.0f;
    float middle = low + (high - low) / 2;
    // The stretch may have gaps the scan did not see, so the middle is tried and hit is used when
    // it does not match.
    return probe(middle) ? middle : hit;
}

}  // namespace

// The label is trimmed twice because members are initialised in the order they are declared: bare_
// comes before label_, which is not set yet.
DisplayMatch::DisplayMatch(const std::string& requested, const std::string& label)
    : text_(Trim(requested)), bare_(WithoutLabel(text_, Trim(label))), label_(Trim(label)) {
    number_ = ParsePlainNumber(bare_);
}

std::optional<double> DisplayMatch::NumberIn(const std::string& display) const {
    std::string shown = Trim(display);
    if (auto number = ParsePlainNumber(shown)) return number;
    return ParsePlainNumber(WithoutLabel(shown, label_));
}

bool DisplayMatch::Matches(const std::string& display) const {
    std::string shown = Trim(display);
    if (EqualNoCase(shown, text_) || EqualNoCase(shown, bare_)) return true;
    if (!number_) return false;
    std::optional<double> value = NumberIn(shown);
    if (!value) return false;
    std::string digits = ParsePlainNumber(shown) ? shown : WithoutLabel(shown, label_);
    // Half a unit of the last digit shown: "6.0" gives 0.05, so a request for 6.04 matches and one
    // for 6.06 does not. The small factor lets a request exactly halfway pass despite binary
    // rounding.
    double halfStep = 0.5 * std::pow(10.0, -DecimalsOf(digits));
    return std::fabs(*value - *number_) <= halfStep * (1 + 1e-9);
}

std::optional<float> FindDisplayValue(host::PluginInstance& plugin, VstInt32 index, const DisplayMatch& match) {
    Probe probe(plugin, index, match);
    // Both ends are included, which makes 1025 points. The numbers are kept so the second pass
    // need not probe the grid again.
    std::vector<bool> hits(kSamples + 1);
    std::vector<std::optional<double>> numbers(kSamples + 1);
    for (int i = 0; i <= kSamples; ++i) {
        std::string shown = probe.Display(At(i));
        hits[static_cast<std::size_t>(i)] = match.Matches(shown);
        numbers[static_cast<std::size_t>(i)] = match.NumberIn(shown);
    }
    // When several stretches match, the lowest one is taken.
    for (int i = 0; i <= kSamples; ++i) {
        if (!hits[static_cast<std::size_t>(i)]) continue;
        int last = i;
        while (last < kSamples && hits[static_cast<std::size_t>(last + 1)]) ++last;
        return Centre(probe, i - 1, At(i), last + 1);
    }
    if (!match.Numeric()) return std::nullopt;
    // A value that shows between two scan points: bisect where the shown number crosses it.
    const double wanted = match.Number();
    // On a linear 0 to 20000 shown in whole numbers a scan step is about 19.5, so 1000 falls
    // between points 51 and 52, which show 996 and 1016. The product -4 * 16 is negative, and that
    // interval is bisected.
    for (int i = 0; i < kSamples; ++i) {
        const auto& a = numbers[static_cast<std::size_t>(i)];
        const auto& b = numbers[static_cast<std::size_t>(i + 1)];
        if (!a || !b || (*a - wanted) * (*b - wanted) >= 0) continue;
        float low = At(i), high = At(i + 1);
        for (int step = 0; step < kBisections; ++step) {
            float middle = low + (high - low) / 2;
            if (middle == low || middle == high) break;
            std::string shown = probe.Display(middle);
            if (match.Matches(shown)) return Centre(probe, i, middle, i + 1);
            std::optional<double> value = match.NumberIn(shown);
            // A text without a number gives no direction, so this interval is given up. Otherwise
            // a value on a's side of wanted moves low and any other moves high, which serves
            // rising and falling displays alike.
            if (!value) break;
            ((*value - wanted) * (*a - wanted) > 0 ? low : high) = middle;
        }
    }
    return std::nullopt;
}

std::string DescribeRange(host::PluginInstance& plugin, VstInt32 index, const DisplayMatch& match) {
    Probe probe(plugin, index, match);
    std::string label = Trim(plugin.Text(effGetParamLabel, index, '\0'));
    std::string first = probe.Display(0.0f), last = probe.Display(1.0f);
    if (match.NumberIn(first) && match.NumberIn(last)) {
        std::string range = "it runs from " + first + " to " + last + (label.empty() ? "" : " " + label);
        if (!match.Numeric()) return range;
        // A number within the range that is never shown falls between two steps: name them.
        const double wanted = match.Number();
        std::optional<std::pair<double, std::string>> below, above;
        for (int i = 0; i <= kSamples; ++i) {
            std::string shown = probe.Display(At(i));
            std::optional<double> value = match.NumberIn(shown);
            if (!value) continue;
            // With 0.0, 0.5 and 1.0 shown and 0.3 wanted, below ends as 0.0 and above as 0.5,
            // which gives steps of 0.5.
            if (*value < wanted && (!below || *value > below->first)) below = {*value, shown};
            if (*value > wanted && (!above || *value < above->first)) above = {*value, shown};
        }
        // A number outside the range has no neighbour on one side, so only the range is told.
        if (!below || !above) return range;
        char step[32];
        std::snprintf(step, sizeof step, "%.*f", DecimalsOf(WithoutLabel(below->second, label)),
                      above->first - below->first);
        return range + " in steps of " + step + (label.empty() ? "" : " " + label) + "; the nearest are " +
               below->second + " and " + above->second;
    }
    std::vector<std::string> texts;
    // Only neighbouring repeats are dropped, and probing ends once twelve texts are found.
    for (int i = 0; i <= kSamples && texts.size() < kShownTexts; ++i) {
        std::string shown = probe.Display(At(i));
        if (texts.empty() || texts.back() != shown) texts.push_back(shown);
    }
    std::string list;
    for (const std::string& text : texts) list += (list.empty() ? "" : ", ") + text;
    return "it shows " + list;
}

}  // namespace render
