/*
 * Builds a push button inside a frame. The options give its text, font, minimum size in characters
 * and lines, cursor and colour. The frame lays the button out with padding and goes on the
 * master's grid. set_color restyles the button alone and keeps the colour for color().
 */
#include "element_button.h"

#include <iostream>

namespace halvenmark::UIElements {

button::button(QWidget* master, const button_options& o)
    : QFrame(master), widget(new QPushButton(this)), row(o.row), column(o.column) {
    widget->setText(QString::fromStdString(o.text));
    widget->setFont(kit_font(o.family, o.fontsize, o.weight));
    widget->setMinimumSize(character_width(widget->font(), o.width), line_height(widget->font(), o.height));
    widget->setAccessibleName(QString::fromStdString(o.text));
    // Reached by Tab and by a click alike; Space then presses it.
    widget->setFocusPolicy(Qt::StrongFocus);
    set_cursor(widget, o.cursor);
    set_color(o.bg);
    // A button made without a command still answers a click, by writing a line to standard output.
    std::function<void()> command = o.command ? o.command : [] { std::cout << "Do nothing" << std::endl; };
    QObject::connect(widget, &QPushButton::clicked, widget, [command] { command(); });
    frame_layout(this, o.padx, o.pady)->addWidget(widget, 0, Qt::AlignTop | Qt::AlignHCenter);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, o.sticky, o.padx, o.pady});
}

void button::set_color(const std::string& value) {
    bg_ = value;
    widget->setStyleSheet(
        QString("QPushButton { color: white; background-color: %1; border: 1px solid %1; padding: 2px 4px; }"
                "QPushButton:pressed { border-style: inset; }")
            .arg(css_color(value)));
}

}  // namespace halvenmark::UIElements
