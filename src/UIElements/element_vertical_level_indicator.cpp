#include "element_vertical_level_indicator.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "element_accessibility.h"

namespace halvenmark::UIElements {

namespace {

constexpr const char* below_scale_warning = "\\/ \\/ \\/ \\/";
constexpr const char* above_zero_warning = "/\\ /\\ /\\ /\\";
// The warning's centre lies this far inside the edge it warns at.
constexpr double warning_inset = 17;

// The drawing area: paints what the indicator last computed.
class level_canvas : public QWidget {
public:
    level_canvas(QWidget* parent, const std::optional<level_drawing>& drawn, int width, int height)
        : QWidget(parent), drawn_(drawn), hint_(width, height) {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setMinimumWidth(width);
    }

    QSize sizeHint() const override { return hint_; }
    const std::optional<level_drawing>& drawn() const { return drawn_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!drawn_) return;
        QPainter painter(this);
        const QColor colour = kit_color(drawn_->color);
        painter.setPen(QPen(colour, 1));
        painter.setBrush(colour);
        painter.drawRect(QRectF(0, drawn_->bar_top, hint_.width(), drawn_->height - drawn_->bar_top));
        if (drawn_->warning.empty()) return;
        painter.setPen(Qt::red);
        painter.setFont(QFont("Helvetica", 15, QFont::Bold));
        const QString text = QString::fromStdString(drawn_->warning);
        const QRectF box(0, drawn_->warning_center_y - 20, hint_.width(), 40);
        painter.drawText(box, Qt::AlignCenter, text);
    }

private:
    const std::optional<level_drawing>& drawn_;
    QSize hint_;
};

// The bar as assistive technology sees it: a read-only value from 0 to 100 per cent.
class level_access : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit level_access(level_canvas* canvas)
        : QAccessibleWidget(canvas, QAccessible::ProgressBar), canvas_(canvas) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        const auto& drawn = canvas_->drawn();
        return drawn ? QString::number(drawn->fill_percent, 'f', 1) + " %" : QString();
    }
    QVariant currentValue() const override {
        const auto& drawn = canvas_->drawn();
        return drawn ? QVariant(drawn->fill_percent) : QVariant();
    }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.1; }

private:
    level_canvas* canvas_;
};

QAccessibleInterface* level_access_factory(const QString&, QObject* object) {
    auto* canvas = dynamic_cast<level_canvas*>(object);
    return canvas ? new level_access(canvas) : nullptr;
}

// What a new drawing changes on the screen: while the colour, the warning and the height stay,
// only the rows between the old and the new top of the bar, give or take a pixel of rounding.
QRect changed_area(const std::optional<level_drawing>& before, const level_drawing& after,
                   const QRect& area) {
    if (!before || before->color != after.color || before->warning != after.warning ||
        before->warning_center_y != after.warning_center_y || before->height != after.height)
        return area;
    const double top = std::min(before->bar_top, after.bar_top);
    const double bottom = std::max(before->bar_top, after.bar_top);
    return QRect(area.left(), static_cast<int>(std::floor(top)) - 1, area.width(),
                 static_cast<int>(std::ceil(bottom) - std::floor(top)) + 3);
}

double fill_percent(double value, double scale) {
    const double share = std::clamp(1 - value / scale, 0.0, 1.0);
    return std::round(share * 1000) / 10;
}

}  // namespace

vertical_level_indicator::vertical_level_indicator(QWidget* master, const vertical_level_indicator_options& o)
    : QFrame(master),
      color(o.color),
      width(o.width),
      height(o.height),
      row(o.row),
      column(o.column),
      widget(new level_canvas(this, drawn, o.width, o.height)) {
    // The black ring around the drawing area, inside the grid margins.
    auto* ring = new QFrame(this);
    ring->setFrameStyle(QFrame::Box | QFrame::Plain);
    ring->setLineWidth(2);
    set_accessible_role(ring, QAccessible::Client);
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(level_access_factory); });
    frame_layout(ring, 0, 0)->addWidget(widget);
    frame_layout(this, {10, 10}, 0)->addWidget(ring);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, o.sticky, {10, 10}, 0});
}

level_drawing vertical_level_indicator::draw_for(double value, double scale, double h,
                                                 const std::string& color) {
    level_drawing d;
    d.height = h;
    d.bar_top = value / scale * h;
    d.color = color;
    d.fill_percent = fill_percent(value, scale);
    if (d.bar_top > h) {
        d.bar_top = h;
        d.warning = below_scale_warning;
        d.warning_center_y = h - warning_inset;
    }
    if (d.bar_top < 0) {
        d.bar_top = 0;
        d.warning = above_zero_warning;
        d.warning_center_y = warning_inset;
    }
    return d;
}

// The window calls this on every poll; the area repaints only where the picture changes: a
// reading that moves the level a little repaints a strip, not the whole bar.
void vertical_level_indicator::set_range(double value) {
    level_drawing next = draw_for(value, scale_factor, widget->height(), color);
    if (drawn == next) return;
    const bool fill_changed = !drawn || drawn->fill_percent != next.fill_percent;
    widget->update(changed_area(drawn, next, widget->rect()));
    drawn = std::move(next);
    if (fill_changed) {
        QAccessibleValueChangeEvent changed(widget, drawn->fill_percent);
        QAccessible::updateAccessibility(&changed);
    }
}

}  // namespace halvenmark::UIElements
