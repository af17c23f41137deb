// Where the chart's parts go, from the sizes of its texts, pinned to the geometry the chart has
// always had in the window's fonts (DejaVu Sans at 9 and 13 points): a label box 16 pixels
// high, a caption box 22.
#include "line_graph_layout.h"

#include <gtest/gtest.h>

namespace halvenmark::UIElements {
namespace {

// The label and caption box heights the geometry below is pinned to.
constexpr double label_h = 16, caption_h = 22, dots = 13.4375;

// A right caption gets room only when the right labels have width, so a chart with no right axis
// gets none.
chart_text_sizes texts(double left, double right, double x_ends) {
    return {label_h, dots, left, right, x_ends, caption_h, caption_h, right > 0 ? caption_h : 0};
}

// In the shown cases, the plot's left edge is the left label width plus 52 (17.25 gives 69.25,
// 32.5 gives 84.5), its top is 28, and its bottom is the height less 67 (460 gives 393, 260 gives
// 193).
TEST(line_graph_layout, plot_area_table) {
    const struct {
        const char* name;
        QSizeF size;
        chart_text_sizes texts;
        QRectF expected;
    } cases[] = {
        {"placeholder: labels -1 .. 1 reach past the right end",
         {1200, 460},
         texts(17.25, 0, 13.953125),
         QRectF(QPointF(69.25, 28), QPointF(1173.0234375, 393))},
        {"narrow x labels keep room for an ellipsis",
         {1200, 460},
         texts(32.5, 0, 9.625),
         QRectF(QPointF(84.5, 28), QPointF(1173.28125, 393))},
        {"wide labels on both axes",
         {1200, 460},
         texts(47.75, 0, 32.5),
         QRectF(QPointF(99.75, 28), QPointF(1163.75, 393))},
        {"right axis with its caption",
         {1200, 460},
         texts(32.5, 40.125, 9.625),
         QRectF(QPointF(84.5, 28), QPointF(1107.875, 393))},
        {"a small chart",
         {420, 260},
         texts(32.5, 0, 9.625),
         QRectF(QPointF(84.5, 28), QPointF(393.28125, 193))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plot_area_for(c.size, c.texts), c.expected);
    }
}

// A left label's top is its tick less half the box height (28 − 8 = 20), and its x sits left of
// the plot by the label width and a small gap, in whole pixels.
TEST(line_graph_layout, labels_sit_in_whole_pixels_beside_their_ticks) {
    const QRectF plot(QPointF(69.25, 28), QPointF(1107.875, 393));
    EXPECT_EQ(left_label_at(plot, 28, {17.25, label_h}), QPointF(48, 20));
    EXPECT_EQ(left_label_at(plot, 101, {9.625, label_h}), QPointF(55, 93));
    EXPECT_EQ(right_label_at(plot, 58.42, {40.125, label_h}), QPointF(1111, 50));
    EXPECT_EQ(bottom_label_at(plot, 447.427, {9.625, label_h}), QPointF(443, 397));
}

TEST(line_graph_layout, captions_at_the_charts_edges_centred_on_the_plot) {
    const QSizeF chart(1200, 460);
    const QRectF plot(QPointF(84.5, 28), QPointF(1107.875, 393));
    const QRectF x = x_caption_box(chart, plot, {263.546875, caption_h});
    EXPECT_DOUBLE_EQ(x.center().x(), plot.center().x());
    EXPECT_EQ(x.top(), 416);
    // The left caption box is turned: it is caption_h wide and as tall as its text. It is centred
    // on the plot's vertical middle, (28 + 393) / 2 = 210.5.
    EXPECT_EQ(left_caption_box(plot, texts(32.5, 40.125, 9.625), {62.3125, caption_h}),
              QRectF(22, 210.5 - 62.3125 / 2, caption_h, 62.3125));
    EXPECT_EQ(right_caption_box(chart, plot, {105.34375, caption_h}),
              QRectF(1155, 210.5 - 105.34375 / 2, caption_h, 105.34375));
}

}  // namespace
}  // namespace halvenmark::UIElements
