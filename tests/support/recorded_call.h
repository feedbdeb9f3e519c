// A mouse event as a test view records it, printable in failure messages.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace testing_support {

struct Call {
    std::string kind;
    double x;
    double y;
    std::int32_t buttons;

    bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Call& call) {
    return out << call.kind << "(" << call.x << ", " << call.y << ", " << call.buttons << ")";
}

}  // namespace testing_support
