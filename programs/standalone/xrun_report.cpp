/*
 * Gathers xrun counts into occasional lines of text: Add holds them back until a line is due, and
 * Total sums up the run.
 */
#include "programs/standalone/xrun_report.h"

namespace standalone {

namespace {

std::string Count(long xruns) { return std::to_string(xruns) + (xruns == 1 ? " xrun" : " xruns"); }

}  // namespace

std::optional<std::string> XrunReport::Add(long xruns, Clock::time_point now) {
    waiting_ += xruns;
    total_ += xruns;
    // The first line is given at once, as last_ is still empty. Counts that come too soon stay in
    // waiting_ for a later call.
    if (waiting_ == 0 || (last_ && now - *last_ < kEvery)) return std::nullopt;
    last_ = now;
    std::string line = Count(waiting_);
    waiting_ = 0;
    return line;
}

std::optional<std::string> XrunReport::Total() const {
    if (total_ == 0) return std::nullopt;
    return Count(total_) + " in all";
}

}  // namespace standalone
