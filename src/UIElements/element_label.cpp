/*
 * Builds a label in a frame from its options and keeps its two colours so that either can be
 * restyled. set_text also renames the label for assistive technology.
 */
#include "element_label.h"

namespace halvenmark::UIElements {

label::label(QWidget* master, const label_options& o)
    : QFrame(master), widget(new QLabel(this)), row(o.row), column(o.column), fg_(o.fg), bg_(o.bg) {
    widget->setText(QString::fromStdString(o.text));
    widget->setFont(kit_font(o.family, o.fontsize, o.weight));
    widget->setAlignment(anchor_alignment(o.anchor));
    widget->setMinimumSize(character_width(widget->font(), o.width), line_height(widget->font(), o.height));
    widget->setAccessibleName(QString::fromStdString(o.text));
    set_cursor(widget, o.cursor);
    apply_colors();
    // The label keeps its own size at the top of its frame, however far the frame stretches.
    frame_layout(this, o.padx, o.pady)->addWidget(widget, 0, Qt::AlignTop | Qt::AlignHCenter);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, o.sticky, o.padx, o.pady});
}

void label::set_text(const std::string& value) {
    widget->setText(QString::fromStdString(value));
    // The accessible name follows the shown text, so screen readers read the new value.
    widget->setAccessibleName(widget->text());
}

std::string label::text() const { return widget->text().toStdString(); }

void label::set_color(const std::string& value) {
    fg_ = value;
    apply_colors();
}

void label::apply_colors() {
    // Both colours go into one style sheet, since setting a style sheet replaces the previous one;
    // set_color changes only the foreground and rewrites the background as it was.
    widget->setStyleSheet(
        QString("QLabel { color: %1; background-color: %2; }").arg(css_color(fg_), css_color(bg_)));
}

}  // namespace halvenmark::UIElements
