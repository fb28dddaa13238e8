#include "machine/parameters/SystemPassword.h"

#include <gtest/gtest.h>

#include <string>

TEST(SystemPassword, HashedFormMatchesOnlyItsPassword) {
    const CString stored = HashSystemPassword("kr\xE9\x92\xA5 9");
    EXPECT_TRUE(IsHashedSystemPassword(stored));
    EXPECT_EQ(stored.Find("$argon2id$"), 0) << stored.GetString();
    // The whole password, not a part of it: two letters can turn up in the salt's base64 by chance.
    EXPECT_EQ(stored.Find("kr\xE9\x92\xA5 9"), -1);
    EXPECT_TRUE(SystemPasswordMatches(stored, "kr\xE9\x92\xA5 9"));
    EXPECT_FALSE(SystemPasswordMatches(stored, "kr\xE9\x92\xA5 8"));
    EXPECT_FALSE(SystemPasswordMatches(stored, ""));
    // Two hashes of one password differ in their salt.
    EXPECT_NE(HashSystemPassword("same"), HashSystemPassword("same"));
}

TEST(SystemPassword, PlainAndDamagedStoredForms) {
    EXPECT_FALSE(IsHashedSystemPassword(""));
    EXPECT_FALSE(IsHashedSystemPassword("1234"));
    EXPECT_TRUE(SystemPasswordMatches("1234", "1234"));
    EXPECT_FALSE(SystemPasswordMatches("1234", "12345"));
    EXPECT_FALSE(SystemPasswordMatches("1234", "1235"));
    EXPECT_TRUE(SystemPasswordMatches("", ""));
    EXPECT_FALSE(SystemPasswordMatches("", "x"));

    const CString stored = HashSystemPassword("x");
    const std::string text = stored.str();
    const std::size_t salt = text.find('$', text.find("p=")) + 1;
    const std::string damaged[] = {
        "$argon2id$",
        text.substr(0, text.size() - 2) + "!!",  // not base64
        text.substr(0, salt),                    // no salt or hash
        text + std::string(200, 'A'),            // longer than any hash
        // A damaged file must not make the prompt allocate gigabytes or run for minutes.
        "$argon2id$v=19$m=4194304,t=2,p=1" + text.substr(salt - 1),
        "$argon2id$v=19$m=65536,t=4000000,p=1" + text.substr(salt - 1),
    };
    for (const std::string& form : damaged) {
        SCOPED_TRACE(form);
        EXPECT_FALSE(IsHashedSystemPassword(CString(form)));
        EXPECT_FALSE(SystemPasswordMatches(CString(form), "x"));
    }
    // The older hand-made form was never written to a file; it is taken as plain text.
    EXPECT_FALSE(IsHashedSystemPassword("$pbkdf2-sha256$10000$00$00"));
}
