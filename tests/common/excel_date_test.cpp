#include "excel_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace halvenmark {
namespace {

// Runs the body under a fixed time zone and puts the old one back.
class excel_date_in_zone : public ::testing::Test {
protected:
    void use_zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    void SetUp() override {
        const char* old = std::getenv("TZ");
        had_zone_ = old != nullptr;
        if (had_zone_) old_zone_ = old;
    }
    void TearDown() override {
        if (had_zone_)
            setenv("TZ", old_zone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_zone_ = false;
    std::string old_zone_;
};

TEST_F(excel_date_in_zone, counts_local_days_and_whole_seconds) {
    use_zone("UTC0");
    const double noon_31_jan_2024 = 1706702400.0;
    EXPECT_EQ(excel_date_text(noon_31_jan_2024), "45322.5");
    EXPECT_EQ(excel_date_text(noon_31_jan_2024 - 12 * 3600), "45322.0");
    // Fractions of a second are dropped.
    EXPECT_EQ(excel_date(noon_31_jan_2024 + 0.9), excel_date(noon_31_jan_2024));
    EXPECT_EQ(excel_date_text(0), "25569.0");
}

TEST_F(excel_date_in_zone, follows_the_local_clock) {
    use_zone("EST5");
    // 12:00 local in a zone five hours behind UTC is 17:00 UTC.
    EXPECT_EQ(excel_date_text(1706702400.0 + 5 * 3600), "45322.5");
}

TEST_F(excel_date_in_zone, rounds_to_five_decimals) {
    use_zone("UTC0");
    // 00:00:01 is 1/86400 = 0.0000115740..., shown as 0.00001.
    EXPECT_EQ(excel_date_text(1706659200.0 + 1), "45322.00001");
}

}  // namespace
}  // namespace halvenmark
