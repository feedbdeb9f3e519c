/*
 * Turns a plain parameter value into display text and typed text back into a value. Both
 * directions end on the same grid through Snapped, so text is written for, and read as, a value on
 * that grid. Format tries the control's off text, then its value names, then a number with two
 * decimals; Parse tries the same three in the same order. A control has names only if its name
 * list starts with a non-null entry.
 */
#include "plugin/session/parameter_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace parameter_text {

namespace {

std::size_t NameCount(const Control& control) {
    // Stops at the first null entry or the end of the array; 0 means the control is shown as a
    // number.
    std::size_t count = 0;
    while (count < control.names.size() && control.names[count]) ++count;
    return count;
}

// Which name an enumerated value shows, as the VST module picks it.
std::size_t NameIndex(const Control& control, double value, std::size_t count) {
    // count must be at least 1, or count - 1 wraps around; both callers check for names first.
    const double last = static_cast<double>(count - 1);
    const double span = control.maximum - control.minimum;
    // Truncates rather than rounds, so the last name appears only at the maximum: three names on 0
    // to 1 give 2 * 0.9 = 1.8, hence index 1. A zero span skips the division and gives index 0.
    const double position = span != 0.0 ? std::trunc(last * (value - control.minimum) / span) : 0.0;
    return position >= last ? count - 1 : position > 0.0 ? static_cast<std::size_t>(position) : 0;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Folds ASCII letters by hand so that the host's locale has no say; other bytes
               // must match exactly.
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

void Copy(std::string_view from, char* text, std::size_t capacity) {
    // Needs a capacity of at least 1, which Format checks, since 0 would wrap to a huge length.
    const std::size_t n = std::min(from.size(), capacity - 1);
    std::memcpy(text, from.data(), n);
    text[n] = '\0';
}

}  // namespace

double Snapped(const Control& control, double value) {
    const double clamped = std::clamp(value, control.minimum, control.maximum);
    const double step = control.host_step;
    // Rounds to the nearest multiple of step, halves upwards. With a step of 0.5, 1.3 becomes
    // floor(1.55 / 0.5) = 3 steps, or 1.5; floor makes -1.3 come out as -1.5 in the same way.
    return std::floor((clamped + 0.5 * step) / step) * step;
}

bool Format(const Control& control, double value, Unit unit, char* text, std::size_t capacity) {
    if (!text || capacity == 0 || !std::isfinite(value)) return false;
    const double shown = Snapped(control, value);
    // Tests the snapped value, so anything that rounds down to the minimum also shows the off
    // text.
    if (control.off_text && shown <= control.minimum) {
        Copy(control.off_text, text, capacity);
        return true;
    }
    if (const std::size_t count = NameCount(control); count > 0) {
        Copy(control.names[NameIndex(control, shown, count)], text, capacity);
        return true;
    }
    // Two decimals, as the VST module shows them, whatever the host's locale.
    char number[64];
    const auto [end, error] = std::to_chars(number, number + sizeof number, shown, std::chars_format::fixed, 2);
    // A number too long for the buffer fails here, before text is written.
    if (error != std::errc()) return false;
    std::string_view written(number, static_cast<std::size_t>(end - number));
    char joined[96];
    std::size_t length = written.size();
    std::memcpy(joined, written.data(), length);
    if (unit == Unit::kAfter && control.label && *control.label) {
        joined[length++] = ' ';
        // The number takes at most 64 bytes and the space one, so at least 31 remain for the
        // label, which is cut to fit.
        const std::size_t unitLength = std::min(std::strlen(control.label), sizeof joined - length);
        std::memcpy(joined + length, control.label, unitLength);
        length += unitLength;
    }
    Copy(std::string_view(joined, length), text, capacity);
    return true;
}

bool Parse(const Control& control, const char* text, double& value) {
    if (!text) return false;
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty()) return false;
    if (control.off_text) {
        // The off text, alone or with the unit as the VST module's host shows it.
        const std::string_view off = control.off_text;
        if (trimmed.size() >= off.size() && SameLetters(trimmed.substr(0, off.size()), off)) {
            const std::string_view rest = Trimmed(trimmed.substr(off.size()));
            // Other words after the off text don't fail yet; the text may still be a name or a
            // number.
            if (rest.empty() || (control.label && SameLetters(rest, control.label))) {
                value = control.minimum;
                return true;
            }
        }
    }
    if (const std::size_t count = NameCount(control); count > 0) {
        for (std::size_t k = 0; k < count; ++k) {
            // Names come before numbers, so a name such as "8x" isn't taken for 8 with an unknown
            // unit.
            if (!SameLetters(trimmed, control.names[k])) continue;
            const double last = static_cast<double>(count - 1);
            // Spreads the names evenly over the range: with three names on 0 to 2, the second (k =
            // 1) gives 2 * 1 / 2 = 1.
            value = Snapped(control, control.minimum + (control.maximum - control.minimum) * static_cast<double>(k) / last);
            return true;
        }
    }
    // from_chars takes no leading '+'; a host's text field may.
    std::string_view digits = trimmed;
    if (digits.front() == '+') digits.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars also accepts "inf" and "nan", which the finite test turns away. A lone "+" leaves
    // no digits and fails as well.
    if (error != std::errc() || !std::isfinite(number)) return false;
    const std::string_view unit = Trimmed(std::string_view(end, static_cast<std::size_t>(digits.data() + digits.size() - end)));
    // Whatever follows the number must be the label, so "6,5" is refused instead of being read as
    // 6.
    if (!unit.empty() && !(control.label && *control.label && SameLetters(unit, control.label))) return false;
    value = Snapped(control, number);
    return true;
}

}  // namespace parameter_text
