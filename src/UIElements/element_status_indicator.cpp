/*
 * Shows a status word in a bold, centred label that starts as "INITIALIZING" on purple. The
 * background and text colours are held as two strings on the indicator, and apply_style turns them
 * into one style sheet.
 */
#include "element_status_indicator.h"

namespace halvenmark::UIElements {

status_indicator::status_indicator(QWidget* master, const status_indicator_options& o)
    : QFrame(master), widget(new QLabel("INITIALIZING", this)), row(o.row), column(o.column) {
    widget->setFont(kit_font("Arial", o.fontsize, "bold"));
    widget->setAlignment(Qt::AlignCenter);
    widget->setMinimumSize(character_width(widget->font(), o.width), line_height(widget->font(), o.height));
    apply_style();
    frame_layout(this, {10, 10}, 0)->addWidget(widget);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, o.sticky, {10, 10}, 0});
}

void status_indicator::set_text(const std::string& value) { widget->setText(QString::fromStdString(value)); }

std::string status_indicator::text() const { return widget->text().toStdString(); }

void status_indicator::set_color(const std::string& value) {
    // Skipping an equal colour avoids rebuilding the style sheet when the same status is set
    // again; set_text_color has no such check and always restyles.
    if (value == bg_) return;
    bg_ = value;
    apply_style();
}

void status_indicator::set_text_color(const std::string& value) {
    fg_ = value;
    apply_style();
}

void status_indicator::apply_style() {
    widget->setStyleSheet(
        QString("QLabel { color: %1; background-color: %2; border: 2px solid black; padding: 2px; }")
            .arg(css_color(fg_), css_color(bg_)));
}

}  // namespace halvenmark::UIElements
