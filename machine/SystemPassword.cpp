/*
 * Turns a system password into a salted PBKDF2-HMAC-SHA256 text and checks a typed password
 * against one. The algorithm is layered: CompressBlock serves Sha256, which serves HmacSha256,
 * which Pbkdf2HmacSha256 repeats. HashSystemPassword draws a salt and formats prefix, iteration
 * count, salt and hash, parted by '$', into one text. SystemPasswordMatches parses such a text and
 * derives again with the count and salt found in it, so formatting and parsing must agree.
 */
#include "machine/SystemPassword.h"

#include <array>
#include <cstdio>
#include <random>

namespace ruviri::password_detail {
namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be 1 to 31; with 0 the left shift would be by 32, which is undefined for a 32-bit value.
constexpr std::uint32_t RotateRight(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

void CompressBlock(std::array<std::uint32_t, 8>& state, const unsigned char* block) {
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
        // Big-endian: the bytes 61 62 63 80 (hex) become 0x61626380. They must be unsigned, or
        // those from 0x80 up would be sign-extended and spoil the higher bits.
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    }
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // Unsigned sums wrap modulo 2^32, which the algorithm counts on here and in the rounds.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const std::uint32_t choose = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choose + kRoundConstants[i] + w[i];
        const std::uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        // The order matters: each variable takes its neighbour's value before that neighbour is
        // overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the old state, not stored over it, so each block's result depends on the blocks
    // before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

constexpr std::size_t kBlockSize = 64;

std::string HmacSha256(std::string_view key, std::string_view message) {
    // A key over 64 bytes is first hashed to 32; either way it is then filled with zero bytes to
    // exactly 64.
    std::string blockKey = key.size() > kBlockSize ? Sha256(key) : std::string(key);
    blockKey.resize(kBlockSize, '\0');
    std::string inner(kBlockSize, '\0');
    std::string outer(kBlockSize, '\0');
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        inner[i] = static_cast<char>(blockKey[i] ^ 0x36);
        outer[i] = static_cast<char>(blockKey[i] ^ 0x5c);
    }
    inner.append(message);
    // The inner digest has to be complete before the outer hash, which covers 64 key bytes and 32
    // digest bytes.
    outer.append(Sha256(inner));
    return Sha256(outer);
}

}  // namespace

std::string Sha256(std::string_view data) {
    std::array<std::uint32_t, 8> state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string padded(data);
    const std::uint64_t bitLength = static_cast<std::uint64_t>(data.size()) * 8;
    padded.push_back(static_cast<char>(0x80));
    // Leaves 8 bytes for the length. A 3-byte input grows to 4, then 56, then 64: one block. A
    // 56-byte input is past that point after the 0x80 byte, so it is filled to 120 and makes two
    // blocks.
    while (padded.size() % kBlockSize != kBlockSize - 8)
        padded.push_back('\0');
    for (int shift = 56; shift >= 0; shift -= 8)
        padded.push_back(static_cast<char>(bitLength >> shift));
    for (std::size_t offset = 0; offset < padded.size(); offset += kBlockSize) {
        CompressBlock(state, reinterpret_cast<const unsigned char*>(padded.data() + offset));
    }
    std::string digest;
    for (std::uint32_t word : state) {
        for (int shift = 24; shift >= 0; shift -= 8)
            digest.push_back(static_cast<char>(word >> shift));
    }
    return digest;
}

std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                             std::size_t length) {
    std::string derived;
    // Blocks are numbered from 1 and give 32 bytes each. A length of 32 takes one pass; 40 would
    // take two, with the 64 bytes cut to 40 at the end.
    for (std::uint32_t blockIndex = 1; derived.size() < length; ++blockIndex) {
        std::string message(salt);
        for (int shift = 24; shift >= 0; shift -= 8)
            message.push_back(static_cast<char>(blockIndex >> shift));
        std::string u = HmacSha256(password, message);
        std::string block = u;
        // Starts at 1 because u already holds the first round, so the count includes it.
        for (std::uint32_t i = 1; i < iterations; ++i) {
            u = HmacSha256(password, u);
            for (std::size_t k = 0; k < block.size(); ++k)
                block[k] = static_cast<char>(block[k] ^ u[k]);
        }
        derived += block;
    }
    derived.resize(length);
    return derived;
}

std::string ToHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // unsigned char keeps the shifted value in 0 to 15; a negative char would index before the
    // table.
    for (unsigned char byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0f]);
    }
    return hex;
}

}  // namespace ruviri::password_detail

namespace {

constexpr const char* kHashPrefix = "$pbkdf2-sha256$";
// Used for new hashes only. A check takes the count from the stored text, so changing this leaves
// existing hashes valid.
constexpr std::uint32_t kIterations = 10000;
// A stored form asking for more work than this is not taken as a hash: a damaged
// file must not stall the password prompt.
constexpr std::uint32_t kMaxIterations = 1000000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

bool FromHex(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return true;
}

// The parts of a stored text, with salt and hash as raw bytes rather than hex digits.
struct StoredHash {
    std::uint32_t iterations = 0;
    std::string salt;
    std::string hash;
};

// Fills parsed as it goes, so its content must not be used after a false result.
bool ParseStoredHash(const CString& stored, StoredHash& parsed) {
    std::string_view text(stored.str());
    const std::string_view prefix(kHashPrefix);
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    const std::size_t first = text.find('$');
    if (first == std::string_view::npos)
        return false;
    const std::size_t second = text.find('$', first + 1);
    if (second == std::string_view::npos)
        return false;
    const std::string_view iterations = text.substr(0, first);
    // Nine digits at most, so the largest value, 999999999, fits 32 bits and the sum below cannot
    // wrap before the limit is checked.
    if (iterations.empty() || iterations.size() > 9)
        return false;
    parsed.iterations = 0;
    for (char c : iterations) {
        if (c < '0' || c > '9')
            return false;
        parsed.iterations = parsed.iterations * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (parsed.iterations == 0 || parsed.iterations > kMaxIterations)
        return false;
    // Any further '$' falls into the hash part, where FromHex refuses it.
    return FromHex(text.substr(first + 1, second - first - 1), parsed.salt) &&
           FromHex(text.substr(second + 1), parsed.hash) && !parsed.salt.empty() &&
           parsed.hash.size() == kHashBytes;
}

CString FormatStoredHash(std::uint32_t iterations, const std::string& salt, const std::string& hash) {
    CString stored;
    stored.Format("%s%u$%s$%s", kHashPrefix, iterations, ruviri::password_detail::ToHex(salt),
                  ruviri::password_detail::ToHex(hash));
    return stored;
}

}  // namespace

// A new salt is drawn on each call, so two hashes of one password cannot be compared as text; use
// SystemPasswordMatches.
CString HashSystemPassword(const CString& password) {
    std::random_device random;
    std::string salt;
    while (salt.size() < kSaltBytes) {
        const unsigned int word = random();
        // Takes up to four bytes from each 32-bit draw, so 16 salt bytes need four draws.
        for (int shift = 0; shift < 32 && salt.size() < kSaltBytes; shift += 8) {
            salt.push_back(static_cast<char>(word >> shift));
        }
    }
    const std::string hash =
        ruviri::password_detail::Pbkdf2HmacSha256(password.str(), salt, kIterations, kHashBytes);
    return FormatStoredHash(kIterations, salt, hash);
}

bool IsHashedSystemPassword(const CString& stored) {
    StoredHash parsed;
    return ParseStoredHash(stored, parsed);
}

bool SystemPasswordMatches(const CString& stored, const CString& typed) {
    StoredHash parsed;
    if (!ParseStoredHash(stored, parsed))
        return stored == typed;
    const std::string hash = ruviri::password_detail::Pbkdf2HmacSha256(typed.str(), parsed.salt,
                                                                       parsed.iterations, parsed.hash.size());
    // Compare every byte, so the time taken does not tell how much matched.
    unsigned char difference = 0;
    // Both strings have the same length, since the derivation was asked for parsed.hash.size()
    // bytes.
    for (std::size_t i = 0; i < hash.size(); ++i)
        difference |= static_cast<unsigned char>(hash[i] ^ parsed.hash[i]);
    return difference == 0;
}
