/*
 * Computes and lays out one chart axis. set stores the range and fills a reused buffer with the
 * tick values. It rebuilds the labels, prepared texts and widths only when those ticks differ.
 * place must follow, with the plot rectangle; it maps each tick to a pixel, puts its label box
 * beside the edge and hides labels that overlap. text_box and fitted_text measure and shorten
 * label texts.
 */
#include "line_graph_axis.h"

#include <QFontMetrics>
#include <algorithm>

namespace halvenmark::UIElements {

namespace {

constexpr double text_margin = 1;

}  // namespace

QSizeF text_box(const QFontMetricsF& metrics, const QString& text) {
    // Lines are whole pixels high, as laid-out text has them.
    const double line = std::round(metrics.ascent()) + std::round(metrics.descent());
    return {metrics.horizontalAdvance(text) + 2 * text_margin, line + 2 * text_margin};
}

QString fitted_text(const QFontMetricsF& metrics, const QString& text, double room) {
    if (text_box(metrics, text).width() <= room) return text;
    for (qsizetype kept = text.size() - 1; kept >= 1; --kept) {
        const QString cut = text.left(kept) + "...";
        if (text_box(metrics, cut).width() <= room) return cut;
    }
    // Returned even when "..." itself is wider than room.
    return "...";
}

bool chart_axis::set(const axis_range& range, const axis_ticks& ticks, const QFont& font,
                     const QFontMetricsF& metrics) {
    range_ = range;
    tick_values(range, ticks, next_values_);
    if (ticks == ticks_ && next_values_ == values_) return false;
    ticks_ = ticks;
    values_.swap(next_values_);
    labels_.clear();
    laid_out_.clear();
    widths_.clear();
    for (double value : values_) {
        labels_.push_back(QString::fromStdString(tick_label(value, ticks)));
        laid_out_.emplace_back(labels_.back());
        laid_out_.back().setTextFormat(Qt::PlainText);
        laid_out_.back().prepare(QTransform(), font);
        const QSizeF box = text_box(metrics, labels_.back());
        widths_.push_back(box.width());
        label_height_ = box.height();
    }
    // With no ticks the height still comes from an empty line, so layouts keep room for a row of
    // labels.
    if (values_.empty()) label_height_ = text_box(metrics, QString()).height();
    return true;
}

double chart_axis::pixel_of(double value) const {
    const double along = (value - range_.lower) * (length_ / (range_.upper - range_.lower));
    // Side axes grow upward from the plot's bottom: a range of 0 to 100 over 200 pixels puts 25 at
    // start + 50 on a bottom axis and at start - 50 on a side one.
    return side_ == side::bottom ? start_ + along : start_ - along;
}

void chart_axis::place(const QRectF& plot) {
    start_ = side_ == side::bottom ? plot.left() : plot.bottom();
    length_ = side_ == side::bottom ? plot.width() : plot.height();
    tick_pixels_.resize(values_.size());
    boxes_.resize(values_.size());
    shown_.resize(values_.size());
    // The edge the last shown label reached: rightward along a bottom axis, upward along a side.
    double reached = side_ == side::bottom ? -1e300 : 1e300;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const double at = pixel_of(values_[i]);
        tick_pixels_[i] = at;
        const QSizeF size(widths_[i], label_height_);
        const QPointF corner = side_ == side::bottom ? bottom_label_at(plot, at, size)
                               : side_ == side::left ? left_label_at(plot, at, size)
                                                     : right_label_at(plot, at, size);
        boxes_[i] = QRectF(corner, size);
        // Each box is checked only against the last shown label: boxes spanning 0-30, 25-55 and
        // 50-80 show the first and the third, as the second starts before 30.
        const bool overlaps =
            side_ == side::bottom ? boxes_[i].left() < reached : boxes_[i].bottom() > reached;
        shown_[i] = !overlaps;
        if (shown_[i]) reached = side_ == side::bottom ? boxes_[i].right() : boxes_[i].top();
    }
}

double chart_axis::widest_label() const {
    return widths_.empty() ? 0 : *std::max_element(widths_.begin(), widths_.end());
}

double chart_axis::end_labels_width() const {
    return widths_.empty() ? 0 : std::max(widths_.front(), widths_.back());
}

}  // namespace halvenmark::UIElements
