// Linux platform code: text output in the locale's character set.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "process_setup.h"

namespace arvendel::sitehost {
namespace {

// The locale's character set for one case, the tests' own afterwards.
class LocaleCharset {
  public:
    explicit LocaleCharset(const char* locale) : before_(std::setlocale(LC_CTYPE, nullptr)) {
        available_ = std::setlocale(LC_CTYPE, locale) != nullptr;
    }
    ~LocaleCharset() { std::setlocale(LC_CTYPE, before_.c_str()); }
    bool available() const { return available_; }

  private:
    std::string before_;
    bool available_ = false;
};

TEST(TerminalTextTest, FollowsTheLocalesCharacterSet) {
    struct Case {
        const char* locale;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        // Windows-1252 letters and signs become the terminal's.
        {"C.UTF-8", "Caf\xe9 \x80 \x9f", "Caf\xc3\xa9 \xe2\x82\xac \xc5\xb8"},
        {"C.UTF-8", "plain text\n", "plain text\n"},
        // A character set without them: the nearest likeness, or a question
        // mark where there is none, and nothing after it lost.
        {"C", "Caf\xe9 \x80 lights", "Caf? EUR lights"},
        {"C", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.text);
        const LocaleCharset charset(c.locale);
        ASSERT_TRUE(charset.available());
        EXPECT_EQ(TerminalText(c.text), c.shown);
    }
}

}  // namespace
}  // namespace arvendel::sitehost
