// The registry behind embedded resources where the system has none of its
// own: a few fixed entries, filled at load time.
#include <array>
#include <cstring>

#include "platform/os/embedded_resources.h"

namespace os {

namespace {

struct Entry {
    int number = -1;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

std::array<Entry, 16>& Table() {
    static std::array<Entry, 16> table{};
    return table;
}

}  // namespace

void RegisterEmbeddedResource(int number, const unsigned char* data, std::size_t size) {
    for (Entry& entry : Table()) {
        if (entry.number == number || entry.number < 0) {
            entry = Entry{number, data, size};
            return;
        }
    }
}

bool FindEmbeddedResource(const char* type, int number, const unsigned char*& data, std::size_t& size) {
    if (!type || std::strcmp(type, "DATA") != 0) return false;
    for (const Entry& entry : Table()) {
        if (entry.number == number && entry.data) {
            data = entry.data;
            size = entry.size;
            return true;
        }
    }
    return false;
}

bool FindEmbeddedResource(const char*, const char*, const unsigned char*&, std::size_t&) {
    return false;  // resources here are numbered only
}

}  // namespace os
