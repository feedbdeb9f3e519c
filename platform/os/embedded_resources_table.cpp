// The registry of images registered at run time: a few fixed entries. It is
// all there is where the system has no resources of its own, and serves
// programs without resources (tests) where it has.
#include <array>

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

bool FindRegisteredResource(int number, const unsigned char*& data, std::size_t& size) {
    for (const Entry& entry : Table()) {
        if (entry.number == number && entry.data) {
            data = entry.data;
            size = entry.size;
            return true;
        }
    }
    return false;
}

}  // namespace os
