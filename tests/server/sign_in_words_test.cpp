/*
 * Checks what the server generates for signing in and how it cleans up what people type. Generated
 * words and codes are random, so they are drawn in bulk and judged by pattern and by how many
 * differ. Typed names come back tidied, or as an empty string when refused.
 */
#include "server/sign_in_words.h"

#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "platform/secrets.h"

namespace {

TEST(SignInWords, AreEasyToTypeAndRarelyTheSame) {
    ASSERT_TRUE(platform::initialiseSecrets());
    std::set<std::string> words, codes;
    for (int i = 0; i < 300; ++i) {
        const std::string w = server::newPupilWord();
        EXPECT_TRUE(std::regex_match(w, std::regex("[a-z]{2,12}-[a-z]{2,12}-[1-9][0-9]"))) << w;
        words.insert(w);
        const std::string c = server::newClassCode();
        // No O, 0, I, 1 or L to mistake for one another on a printed card.
        EXPECT_TRUE(std::regex_match(c, std::regex("[A-HJKMNP-Z2-9]{6}"))) << c;
        codes.insert(c);
    }
    // A set drops repeats, so up to nine repeated words are tolerated but not one repeated code.
    // With 31 symbols in six places there are about 888 million codes; drawn evenly, 300 of them
    // would clash about once in 20,000 runs.
    EXPECT_GT(words.size(), 290u);
    EXPECT_EQ(codes.size(), 300u);
    EXPECT_TRUE(std::regex_match(server::newTeacherPassword(),
                                 std::regex("[a-km-z2-9]{4}-[a-km-z2-9]{4}-[a-km-z2-9]{4}")));
}

TEST(SignInWords, NamesAreTidiedOrRefused) {
    struct Case {
        const char* typed;
        const char* pupil;  // "" refused
        const char* className;
    };
    // The row of ä needs two bytes a letter and passes, while the longer row of a, with fewer
    // bytes, is refused: the limit counts characters. A tab turns into a space, but a line break
    // refuses the name.
    const Case cases[] = {
        {"Aino K", "Aino K", "Aino K"},
        {"  Aino    K  ", "Aino K", "Aino K"},
        {"Äijä Ö", "Äijä Ö", "Äijä Ö"},
        {"7B", "7B", "7B"},
        {"42", "", "42"},
        {"", "", ""},
        {"   ", "", ""},
        {"Aino\tK", "Aino K", "Aino K"},
        {"Aino\nK", "", ""},
        {"Aino\x7f", "", ""},
        {"\xc2\x85X", "", ""},  // a C1 control
        {"Ain\xff", "", ""},    // not UTF-8
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "", ""},
        {"ääääääääääääääääääääääääääääääääääääääää", "ääääääääääääääääääääääääääääääääääääääää",
         "ääääääääääääääääääääääääääääääääääääääää"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server::pupilName(c.typed), c.pupil) << c.typed;
        EXPECT_EQ(server::className(c.typed), c.className) << c.typed;
    }
}

TEST(SignInWords, AssignmentNamesAndClassCodes) {
    EXPECT_EQ(server::assignmentName("oma_1"), "OMA_1");
    EXPECT_EQ(server::assignmentName("01SEINA"), "01SEINA");
    EXPECT_EQ(server::assignmentName("12345678"), "12345678");
    // Nine characters are refused where eight passed above.
    for (const char* refused : {"", "123456789", "OMA.KAR", "../X", "OMA 1", "ÄÄ"})
        EXPECT_EQ(server::assignmentName(refused), "") << refused;
    EXPECT_EQ(server::classCode(" k7q-4m2 "), "K7Q4M2");
}

}  // namespace
