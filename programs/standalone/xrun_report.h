// The xruns the program tells the user about: however often the server
// reports them, at most one line a second, and the total at the end. Main
// thread only; the counting on JACK's thread is JackClient's.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace standalone {

class XrunReport {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kEvery{1};

    // Takes the xruns counted since the last call; returns a line ("12
    // xruns") when some are waiting and the last line is a second old.
    std::optional<std::string> Add(long xruns, Clock::time_point now);
    // The line for the end of the run ("340 xruns in all"), when there were any.
    std::optional<std::string> Total() const;

private:
    long waiting_ = 0;
    long total_ = 0;
    std::optional<Clock::time_point> last_;  // when the last line was given
};

}  // namespace standalone
