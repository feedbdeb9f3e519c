// The preset bar's messages: a short one in its place right of the copy
// button, a longer one whole, wrapped in a box that opens under the bar;
// and text fitted to a field with "..." where it is cut. Editor thread only.
#include <algorithm>

#include "effect/zandrel_effect.h"
#include "presets/preset_library.h"

namespace {

using namespace preset_bar;

constexpr double kBoxRgb[3] = {0.08, 0.06, 0.04};   // as the bar's boxes
constexpr double kTextRgb[3] = {0.96, 0.86, 0.62};
constexpr double kEdgeRgb[3] = {0.62, 0.52, 0.33};
constexpr double kInset = 6;                         // the text's margin in a box, as the bar's
constexpr std::uint32_t kShowMs = 4000;              // a short message
constexpr std::uint32_t kReadMsPerByte = 50;         // and the time to read each character of a longer one
constexpr std::size_t kShortBytes = 30;

// The length of the longest start of `text`, whole UTF-8 characters, that
// `fits` takes; at least one character, so every pass makes progress.
template <typename Fits>
std::size_t LongestFit(const std::string& text, Fits fits) {
    std::size_t best = 0;
    for (std::size_t end = 1; end <= text.size(); ++end) {
        if (end < text.size() && IsContinuation(text[end])) continue;
        if (!fits(text.substr(0, end))) break;
        best = end;
    }
    if (best == 0) {
        best = 1;
        while (best < text.size() && IsContinuation(text[best])) ++best;
    }
    return best;
}

}  // namespace

double TZandrelEffect::bar_text_width(const std::string& text) {
    const double width = TextWidth(text.c_str());
    if (width >= 0) return width;
    // No font to measure by: a width no glyph of the panel's font exceeds.
    std::size_t characters = 0;
    for (char c : text) characters += !IsContinuation(c);
    return 8.0 * static_cast<double>(characters);
}

std::string TZandrelEffect::fitted_text(const std::string& text, const std::string& suffix, double width) {
    if (bar_text_width(text + suffix) <= width) return text + suffix;
    const std::size_t keep =
        LongestFit(text, [&](const std::string& start) { return bar_text_width(start + "..." + suffix) <= width; });
    return text.substr(0, keep) + "..." + suffix;
}

std::vector<std::string> TZandrelEffect::wrapped_lines(const std::string& text, double width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (word.empty()) continue;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (bar_text_width(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word wider than a line (a long path or name) is broken where
        // the line ends.
        while (bar_text_width(word) > width) {
            const std::size_t cut = LongestFit(word, [&](const std::string& s) { return bar_text_width(s) <= width; });
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void TZandrelEffect::say_on_bar(const std::string& text, bool asks) {
    PresetBarState& bar = preset_bar_state;
    bar.status = presets::ShortenFolder(text);
    bar.status_ms = TicksMs();
    bar.status_asks = asks;
}

void TZandrelEffect::draw_preset_notice() {
    PresetBarState& bar = preset_bar_state;
    bar.notice = {};
    if (bar.status_asks && !(bar.naming && bar.typed == bar.asked_replace)) {
        bar.status.clear();  // the question is answered, or the name it was about given up
        bar.status_asks = false;
    }
    const std::uint32_t extra = bar.status.size() > kShortBytes
                                    ? static_cast<std::uint32_t>(bar.status.size() - kShortBytes) * kReadMsPerByte
                                    : 0;
    if (bar.status.empty() || (!bar.status_asks && TicksMs() - bar.status_ms >= kShowMs + extra)) {
        bar.status.clear();
        return;
    }
    if (bar_text_width(bar.status) <= kStatus.right - kStatus.left - 2 * kInset) {
        SetColor(kTextRgb);
        DrawTextInRect(bar.status.c_str(), kStatus.left + kInset, kStatus.top, kStatus.right - kInset, kStatus.bottom, 0);
        return;
    }
    std::vector<std::string> lines = wrapped_lines(bar.status, kNoticeRight - kNoticeLeft - 2 * kInset);
    if (lines.size() > static_cast<std::size_t>(kNoticeLines)) {
        lines.resize(static_cast<std::size_t>(kNoticeLines));
        lines.back() = fitted_text(lines.back() + "...", "", kNoticeRight - kNoticeLeft - 2 * kInset);
    }
    const double bottom = kNoticeTop + 4 + kNoticeLine * static_cast<double>(lines.size());
    bar.notice = {kNoticeLeft, kNoticeTop, kNoticeRight, bottom};
    SetColor(kEdgeRgb);
    FillRect(kNoticeLeft, kNoticeTop, kNoticeRight, bottom);
    SetColor(kBoxRgb);
    FillRect(kNoticeLeft + 1, kNoticeTop + 1, kNoticeRight - 1, bottom - 1);
    SetColor(kTextRgb);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const double top = kNoticeTop + 2 + kNoticeLine * static_cast<double>(k);
        DrawTextInRect(lines[k].c_str(), kNoticeLeft + kInset, top, kNoticeRight - kInset, top + kNoticeLine, 0);
    }
}
