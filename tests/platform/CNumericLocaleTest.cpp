// The C numbers while a guard lives: on this thread only, and only the numbers.
#include "platform/CNumericLocale.h"

#include "support/ExternalTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Formats with %g, whose decimal separator comes from the C numeric locale in force on the calling
// thread, so the output shows which locale applies.
std::string Printed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

TEST(CNumericLocale, NumbersUseThePointOnThisThreadWhileTheGuardLives)
{
    // The process is switched to German numbers, where 12345.6 prints as "12345,6".
    testsupport::ProcessLocale german("de_DE.UTF-8");
    REQUIRE_LOCALE(german);
    ASSERT_EQ(Printed(12345.6), "12345,6");
    {
        const platform::ScopedCNumericLocale cNumbers;
        ASSERT_TRUE(cNumbers.Active());
        EXPECT_EQ(Printed(12345.6), "12345.6");
        // Reading also uses the point while the guard lives.
        EXPECT_EQ(std::strtod("2718.281", nullptr), 2718.281);
        {
            const platform::ScopedCNumericLocale nested;
            EXPECT_EQ(Printed(0.5), "0.5");
        }
        EXPECT_EQ(Printed(0.5), "0.5") << "the outer guard still holds";
        // Another thread keeps the process's locale.
        std::string other;
        // A new thread does not get this thread's guard, so it prints 1.5 with the German comma.
        std::thread([&other] { other = Printed(1.5); }).join();
        EXPECT_EQ(other, "1,5");
    }
    EXPECT_EQ(Printed(12345.6), "12345,6") << "the thread's locale comes back";
}
