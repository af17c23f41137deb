#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QWidget>

#include "element_vertical_level_indicator.h"
#include "paint_regions.h"

namespace halvenmark::UIElements {
namespace {

const std::string down_arrows = "\\/ \\/ \\/ \\/";
const std::string up_arrows = "/\\ /\\ /\\ /\\";

TEST(vertical_level_indicator, examples_at_height_480_and_scale_300) {
    const struct {
        double value;
        double bar_top;
        std::string warning;
        double warning_center_y;
    } cases[] = {
        {0, 0, "", 0},          {150, 240, "", 0}, {300, 480, "", 0}, {350, 480, down_arrows, 463},
        {-2, 0, up_arrows, 17},
    };
    QWidget host;
    vertical_level_indicator indicator(&host, {.width = 155, .color = "#559656"});
    indicator.widget->resize(155, 480);
    indicator.scale_factor = 300;
    EXPECT_FALSE(indicator.drawn);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        indicator.set_range(c.value);
        ASSERT_TRUE(indicator.drawn);
        EXPECT_DOUBLE_EQ(indicator.drawn->height, 480);
        EXPECT_DOUBLE_EQ(indicator.drawn->bar_top, c.bar_top);
        EXPECT_EQ(indicator.drawn->warning, c.warning);
        if (!c.warning.empty()) {
            EXPECT_DOUBLE_EQ(indicator.drawn->warning_center_y, c.warning_center_y);
        }
    }
}

// What a screen reader says for the bar: the share of the height it fills, one decimal.
TEST(vertical_level_indicator, reports_its_fill_as_an_accessible_value) {
    QWidget host;
    vertical_level_indicator indicator(&host, {.width = 155, .color = "#559656"});
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(indicator.widget);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::ProgressBar);
    ASSERT_NE(access->valueInterface(), nullptr);
    EXPECT_EQ(access->valueInterface()->minimumValue().toDouble(), 0.0);
    EXPECT_EQ(access->valueInterface()->maximumValue().toDouble(), 100.0);
    EXPECT_EQ(access->text(QAccessible::Value), "") << "nothing drawn yet";

    const struct {
        double value;
        double percent;
        const char* text;
    } cases[] = {
        {1200, 60.0, "60.0 %"}, {1000, 66.7, "66.7 %"}, {0, 100.0, "100.0 %"},
        {3000, 0.0, "0.0 %"},   {3500, 0.0, "0.0 %"},   {-2, 100.0, "100.0 %"},
    };
    indicator.scale_factor = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        indicator.set_range(c.value);
        EXPECT_DOUBLE_EQ(access->valueInterface()->currentValue().toDouble(), c.percent);
        EXPECT_EQ(access->text(QAccessible::Value), c.text);
    }
}

TEST(vertical_level_indicator, draws_the_bar_below_its_top_in_its_colour) {
    QWidget host;
    vertical_level_indicator indicator(&host, {.width = 155, .color = "#559656"});
    indicator.widget->resize(155, 480);
    indicator.scale_factor = 300;
    indicator.set_range(150);
    const QImage picture = indicator.widget->grab().toImage();
    EXPECT_EQ(picture.pixelColor(77, 100), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(77, 400), QColor("#559656"));
}

// A tank's level moves a fraction of a pixel with each reading: the bar repaints the rows its top
// crossed, not its whole height, and looks as a whole new drawing does.
TEST(vertical_level_indicator, a_small_move_repaints_a_strip_around_the_top) {
    QWidget host;
    vertical_level_indicator indicator(&host, {.width = 155, .color = "#559656"});
    host.resize(200, 520);
    host.show();
    indicator.scale_factor = 300;
    indicator.set_range(150);
    QApplication::processEvents();
    testing::paint_regions regions(indicator.widget);
    indicator.set_range(151);  // the top moves down by a little over one pixel
    QApplication::processEvents();
    const double h = indicator.widget->height();
    const int before = static_cast<int>(150 / 300.0 * h), after = static_cast<int>(151 / 300.0 * h);
    const QRect strip = regions.painted.boundingRect();
    EXPECT_LE(strip.top(), before);
    EXPECT_GE(strip.bottom(), after + 1);
    EXPECT_LE(strip.height(), 6);
    const QImage shown = indicator.widget->grab().toImage();
    EXPECT_EQ(shown.pixelColor(77, after - 2), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(77, after + 2), QColor("#559656"));

    regions.painted = QRegion();
    indicator.set_range(151);
    QApplication::processEvents();
    EXPECT_TRUE(regions.painted.isEmpty()) << "the same level repaints nothing";
}

TEST(vertical_level_indicator, colour_and_height_apply_at_the_next_call) {
    QWidget host;
    vertical_level_indicator indicator(&host, {.width = 155, .color = "#559656"});
    indicator.widget->resize(155, 480);
    indicator.scale_factor = 300;
    indicator.set_range(150);
    indicator.color = "purple";
    EXPECT_EQ(indicator.drawn->color, "#559656");
    indicator.widget->resize(155, 300);
    indicator.set_range(150);
    EXPECT_EQ(indicator.drawn->color, "purple");
    EXPECT_DOUBLE_EQ(indicator.drawn->bar_top, 150);  // half of the new height
}

TEST(vertical_level_indicator, value_equal_to_the_scale_is_empty_without_warning_and_just_above_warns) {
    QWidget host;
    vertical_level_indicator indicator(&host);
    indicator.widget->resize(100, 480);
    indicator.scale_factor = 16500;
    indicator.set_range(16500);
    EXPECT_EQ(indicator.drawn->warning, "");
    indicator.set_range(16500.01);
    EXPECT_EQ(indicator.drawn->warning, down_arrows);
}

}  // namespace
}  // namespace halvenmark::UIElements
