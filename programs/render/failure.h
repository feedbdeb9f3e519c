// The two kinds of error the tool reports: a failure (a file, a preset, a
// module or a setting that cannot be used) and a usage error (the command
// line itself is wrong). Each carries one line for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace render {

// The name every line the tool writes to stderr starts with.
inline constexpr char kTool[] = "brumhold-render";

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct UsageError : Failure {
    using Failure::Failure;
};

// A file named on the command line that cannot be used (exit status 2, as
// for a usage error, but the line says all there is).
struct FileRefused : Failure {
    using Failure::Failure;
};

// The work stopped because a signal asked it to (see stop_signal.h).
struct Interrupted : Failure {
    Interrupted() : Failure("interrupted") {}
};

}  // namespace render
