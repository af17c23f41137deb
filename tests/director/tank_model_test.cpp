/*
 * Checks the tank formulas: volume by shape, fill percentage, litres at a given fill, and two ways
 * of limiting a sensor height. Then checks how directorClass uses them through
 * tank_parameters_update and calculate_volume_data. Shape texts must match exactly: "cyclindrical"
 * and "rectangular" give a volume, and any other text, even "cylindrical", gives none.
 */
#include "tank_model.h"

#include <gtest/gtest.h>

#include "director_fixture.h"

namespace halvenmark {
namespace {

TEST(tank_model, volumes_of_both_shapes_and_none_for_other_shape_texts) {
    // pi x 250^2 x 3000 mm^3 is about 589048622 mm^3, or 589.0486 litres. The box 3000 x 500 x 500
    // mm^3 is exactly 750 litres.
    EXPECT_NEAR(*tank_volume_litres("cyclindrical", 3000, 500, 500), 589.0486, 1e-4);
    EXPECT_EQ(round_decimals(*tank_volume_litres("cyclindrical", 3000, 500, 500), 2), 589.05);
    EXPECT_EQ(*tank_volume_litres("rectangular", 3000, 500, 500), 750.0);
    EXPECT_FALSE(tank_volume_litres("cylindrical", 3000, 500, 500));
    EXPECT_FALSE(tank_volume_litres("", 3000, 500, 500));
}

TEST(tank_model, fill_of_the_default_tank_in_millimetres_and_centimetres) {
    const double volume = *tank_volume_litres("cyclindrical", 3000, 500, 500);
    struct row {
        double range, offset, height, fill, litres;
    };
    // The rows agree with fill = (height - (range - offset)) / height x 100. For 1500 mm: (3000 -
    // 1200) / 3000 = 60 %, and 60 % of 589.05 litres is 353.43. For 3000 mm: (3000 - 2700) / 3000
    // = 10 %, which is 58.9 litres.
    const row table[] = {
        {1500, 300, 3000, 60.0, 353.43},     // millimetres
        {150.0, 30.0, 300.0, 60.0, 353.43},  // the same reading in centimetres
        {3000, 300, 3000, 10.0, 58.9},       // empty tank
    };
    for (const row& r : table) {
        const double fill = fill_percentage(r.range, r.offset, r.height);
        EXPECT_NEAR(fill, r.fill, 1e-9) << r.range;
        EXPECT_EQ(fill_volume(volume, fill), r.litres) << r.range;
    }
    // Fill is not clamped: a range shorter than the offset gives more than 100 %, and one past the
    // tank's bottom gives less than 0.
    EXPECT_GT(fill_percentage(200, 300, 3000), 100);
    EXPECT_LT(fill_percentage(3400, 300, 3000), 0);
}

TEST(tank_model, window_clamps_before_converting_director_after) {
    // For a 20000 mm height in centimetres, the window's value is 1650 and the director's is 2000.
    // A height of 0.5 mm, or 0 in inches, gives 16500 in both.
    EXPECT_EQ(window_sensor_height(20000, display_unit::centimetres), 1650);
    EXPECT_EQ(director_sensor_height(20000, display_unit::centimetres), 2000);
    EXPECT_EQ(window_sensor_height(0.5, display_unit::millimetres), 16500);
    EXPECT_EQ(director_sensor_height(0, display_unit::inches), 16500);
    EXPECT_EQ(director_sensor_height(3000, display_unit::millimetres), 3000);
}

using director_tank = testing::director_fixture;

// Uses the "cyclindrical" spelling, which tank_volume_litres accepts.
queue_message default_tank(bool flag = true) {
    return queue_message("tank_parameters_update")
        .with("tank_height", 3000.0)
        .with("tank_width", 500.0)
        .with("tank_length", 500.0)
        .with("tank_type", std::string("cyclindrical"))
        .with("max_fill", 300.0)
        .with("tank_flag", flag);
}

// An unknown shape "round" keeps the earlier volume, but the other fields, such as the height, are
// still stored.
TEST_F(director_tank, update_stores_the_tank_and_its_volume_unknown_shape_keeps_it) {
    director.tank_parameters_update(default_tank());
    EXPECT_NEAR(director.tank_volume, 589.0486, 1e-4);
    EXPECT_TRUE(director.tank_flag);
    auto odd = default_tank();
    odd.with("tank_type", std::string("round")).with("tank_height", 1000.0);
    director.tank_parameters_update(odd);
    EXPECT_NEAR(director.tank_volume, 589.0486, 1e-4);
    EXPECT_EQ(director.tank_height, 1000.0);
}

TEST_F(director_tank, volume_follows_the_latest_range_in_the_display_unit) {
    // The volume is the integer 0 with no range, the double 0.0 with a range but no tank yet, and
    // 353.43 once the default tank is set. 1500 mm and 150.0 cm give the same fill.
    EXPECT_EQ(director.calculate_volume_data(), number_value(int64_t{0}));  // nothing recorded
    director.latest_range = int64_t{1500};
    EXPECT_EQ(director.calculate_volume_data(), number_value(0.0));  // no update yet: tank volume 0
    director.tank_parameters_update(default_tank());
    EXPECT_EQ(director.calculate_volume_data(), number_value(353.43));
    director.cm_flag = true;
    director.mm_flag = false;
    director.latest_range = 150.0;
    EXPECT_EQ(director.calculate_volume_data(), number_value(353.43));
}

// With an inch sensor whose maximum is 255, 6477 / 25.4 rounds to exactly 255.00. That counts as
// no target, and the volume is the integer 0. The same range in mm, 6477, is not equal to 255, so
// a double volume is worked out.
TEST_F(director_tank, a_range_at_the_maximum_has_no_target_only_in_the_unit_that_equals_it) {
    director.tank_parameters_update(default_tank());
    director.max_range = 255;  // an inch sensor
    director.in_flag = true;
    director.mm_flag = false;
    director.latest_range = round_decimals(6477.0 / 25.4, 2);
    EXPECT_EQ(director.calculate_volume_data(), number_value(int64_t{0}));
    director.in_flag = false;
    director.mm_flag = true;
    director.latest_range = 6477.0;
    EXPECT_TRUE(std::holds_alternative<double>(director.calculate_volume_data()));
}

}  // namespace
}  // namespace halvenmark
