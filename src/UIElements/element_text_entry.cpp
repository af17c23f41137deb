#include "element_text_entry.h"

namespace halvenmark::UIElements {

namespace {

// Room for the frame and inner margins of a line edit besides its characters.
constexpr int entry_frame_allowance = 8;

}  // namespace

text_entry::text_entry(QWidget* master, const text_entry_options& o)
    : QFrame(master), widget(new QLineEdit(this)), row(o.row), column(o.column) {
    widget->setFont(kit_font("calibre", o.fontsize, "normal"));
    widget->setFixedWidth(character_width(widget->font(), o.width) + entry_frame_allowance);
    frame_layout(this, o.padx, 0)->addWidget(widget, 0, Qt::AlignTop | Qt::AlignHCenter);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, o.sticky, o.padx, 0});
}

std::string text_entry::get() const { return widget->text().toStdString(); }

// The same text again would still be laid out and repainted: read-outs are set with every
// reading, mostly to what they already show.
void text_entry::set(const std::string& value) {
    const QString text = QString::fromStdString(value);
    if (widget->text() != text) widget->setText(text);
}

void text_entry::set(const number_value& value) { set(number_text(value)); }

void text_entry::focus_on_entry() { widget->setFocus(); }

void text_entry::disable() {
    widget->setReadOnly(false);
    widget->setEnabled(false);
}

void text_entry::enable() {
    widget->setEnabled(true);
    widget->setReadOnly(false);
}

void text_entry::set_readonly() {
    widget->setEnabled(true);
    widget->setReadOnly(true);
}

}  // namespace halvenmark::UIElements
