#pragma once
// This machine's identity (/etc/machine-id, else D-Bus's copy of it): what a locked diary's
// recovery files are kept under, so that a sync tool carrying the diary to another machine never
// has that machine offer them.
#include <string>

namespace MachineId {

// 32 lowercase hexadecimal digits; "unknown-machine" when neither file holds one.
std::string Read();

// The first line of `bytes` when it is a machine id (32 hexadecimal digits), lowercased; else empty.
std::string Parse(const std::string& bytes);

} // namespace MachineId
