/*
 * Tests the password storage from the bottom up: the SHA-256 digest, the PBKDF2 derivation built
 * on it, then the stored form that HashSystemPassword creates and SystemPasswordMatches checks.
 * The lower two are compared with fixed hex results; the stored form is salted, so it is tested by
 * matching instead.
 */
#include "machine/SystemPassword.h"

#include <gtest/gtest.h>

#include <string>

using ruviri::password_detail::ToHex;

TEST(SystemPassword, Sha256MatchesPublishedDigests) {
    using ruviri::password_detail::Sha256;
    EXPECT_EQ(ToHex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ToHex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes no longer leave room for the padding byte and the 8-byte length in one
    // 64-byte block, so a second block is hashed.
    EXPECT_EQ(ToHex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(SystemPassword, Pbkdf2MatchesPublishedVectors) {
    using ruviri::password_detail::Pbkdf2HmacSha256;
    struct Case {
        std::string password, salt;
        unsigned iterations;
        // In bytes. One round yields 32, so 64 takes two whole rounds and 40 takes one and a
        // quarter.
        std::size_t length;
        const char* hex;
    };
    const Case cases[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c7"
         "1b845b1e30b"
         "d509112041d3a19783"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        // A key longer than one block is hashed first.
        {std::string(100, 'k'), "salt", 3, 40,
         "219c68bb88f1010f4a763b7c8fd58639c2280baf6820814c6d404891fcd85c3d19af9f11e8544f70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(ToHex(Pbkdf2HmacSha256(c.password, c.salt, c.iterations, c.length)), c.hex);
    }
}

TEST(SystemPassword, HashedFormMatchesOnlyItsPassword) {
    // Bytes outside ASCII must survive. The space also ends the escape, since a 9 directly after
    // A5 would be read as a further hex digit.
    const CString stored = HashSystemPassword("kr\xE9\x92\xA5 9");
    EXPECT_TRUE(IsHashedSystemPassword(stored));
    EXPECT_EQ(stored.Find("kr"), -1);
    EXPECT_TRUE(SystemPasswordMatches(stored, "kr\xE9\x92\xA5 9"));
    EXPECT_FALSE(SystemPasswordMatches(stored, "kr\xE9\x92\xA5 8"));
    EXPECT_FALSE(SystemPasswordMatches(stored, ""));
    // Two hashes of one password differ in their salt.
    EXPECT_NE(HashSystemPassword("same"), HashSystemPassword("same"));
}

// A stored value that lacks the hashed form is compared as plain text.
TEST(SystemPassword, PlainAndDamagedStoredForms) {
    EXPECT_FALSE(IsHashedSystemPassword(""));
    EXPECT_FALSE(IsHashedSystemPassword("1234"));
    EXPECT_TRUE(SystemPasswordMatches("1234", "1234"));
    EXPECT_FALSE(SystemPasswordMatches("1234", "12345"));
    const CString stored = HashSystemPassword("x");
    for (const char* damaged : {"$pbkdf2-sha256$", "$pbkdf2-sha256$0$00$00", "$pbkdf2-sha256$abc$00$00",
                                "$pbkdf2-sha256$999999999$00$00", "$pbkdf2-sha256$10$zz$00"}) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(IsHashedSystemPassword(damaged));
    }
    // One byte less in hex: the digits still pair up, so the length has to give the damage away.
    CString truncated = stored.Left(stored.GetLength() - 2);
    EXPECT_FALSE(IsHashedSystemPassword(truncated));
}
