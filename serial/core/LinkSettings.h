#pragma once
// The stored settings of the two link panels, section "Config" of the application profile:
// "netConfig" (address, protocol, destination port, local port) and "BDSE" (the list indices of
// baud rate, data bits, stop bits and parity). The values come from a file anyone may edit, so a
// value that does not hold what it should falls back to the defaults.
#include <array>
#include <cstdint>
#include <string>

struct NetConfig {
    // The address as the address control's 32-bit value, first byte highest.
    std::uint32_t address = (192u << 24) | (168u << 16) | (1u << 8) | 200u;  // 192.168.1.200
    int protocol = 0;  // 0 TCP Client, 1 TCP Server, 2 UDP
    int destinationPort = 8899;
    int localPort = 9000;
};

// Four integers "%d-%d-%d-%d" (the address written as a signed number), the protocol 0..2 and
// both ports 0..65535; anything else, "NULL" included, gives the defaults. ok tells which.
NetConfig ParseNetConfig(const std::string& text, bool* ok = nullptr);
std::string FormatNetConfig(const NetConfig& config);

// The list sizes of the serial panel: baud rates, data bits, stop bits, parity.
constexpr std::array<int, 4> kSerialListSizes = {10, 4, 3, 3};

// The four list indices; a field that is not a number within its list reads as 0 ("NULL" selects
// the first entry of every list).
std::array<int, 4> ParseBdse(const std::string& text);
std::string FormatBdse(const std::array<int, 4>& indices);

// The dotted text of an address value.
std::string AddressText(std::uint32_t address);
