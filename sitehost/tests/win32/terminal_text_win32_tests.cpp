// Windows platform code: text output keeps the sites' bytes.
#include <gtest/gtest.h>

#include "process_setup.h"

namespace arvendel::sitehost {
namespace {

TEST(TerminalTextTest, KeepsTheSitesBytes) {
    EXPECT_EQ(TerminalText("Caf\xe9 \x80 \x9f\n"), "Caf\xe9 \x80 \x9f\n");
}

}  // namespace
}  // namespace arvendel::sitehost
