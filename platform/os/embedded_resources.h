// Images the module carries inside itself, found by type and number. On
// Windows they are the module's own resources; elsewhere the module registers
// them when it loads.
#pragma once

#include <cstddef>

namespace os {

// [load time] Makes bytes available as resource number of type "DATA". The
// bytes must outlive the module.
void RegisterEmbeddedResource(int number, const unsigned char* data, std::size_t size);

// The bytes registered as number; false when none are.
bool FindRegisteredResource(int number, const unsigned char*& data, std::size_t& size);

// The resource's bytes, valid for the life of the module; false when absent.
bool FindEmbeddedResource(const char* type, int number, const unsigned char*& data, std::size_t& size);
bool FindEmbeddedResource(const char* type, const char* name, const unsigned char*& data, std::size_t& size);

}  // namespace os
