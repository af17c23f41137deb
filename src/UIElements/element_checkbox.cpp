#include "element_checkbox.h"

#include <QScopedValueRollback>
#include <iostream>

namespace halvenmark::UIElements {

checkbox::checkbox(QWidget* master, const checkbox_options& o)
    : QFrame(master), widget(new QCheckBox(this)), row(o.row), column(o.column), ipadx_(o.ipadx) {
    widget->setText(QString::fromStdString(o.text));
    widget->setFont(kit_font(o.family, o.fontsize, o.weight));
    widget->setAccessibleName(QString::fromStdString(o.text));
    // Reached by Tab and by a click alike; Space then ticks it.
    widget->setFocusPolicy(Qt::StrongFocus);
    apply_color();
    // Every toggle the operator makes runs the command: a click, Space, and assistive
    // technology's Toggle action, which flips the box without a click. Only the program's own
    // set_state() does not.
    if (o.command)
        QObject::connect(widget, &QCheckBox::toggled, widget, [this, command = o.command] {
            if (!writing_state_) command();
        });
    // The box and caption keep their natural size and sit by `anchor` inside a frame of the
    // given size in characters, as a check box of that width shows them.
    auto* layout = frame_layout(this, o.padx, 0);
    layout->addWidget(widget, 0, anchor_alignment(o.anchor));
    setMinimumSize(character_width(widget->font(), o.width) + o.padx.before + o.padx.after + 2 * o.ipadx,
                   line_height(widget->font(), o.height));
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, o.sticky, o.padx, 0});
}

bool checkbox::get_value() const { return widget->isChecked(); }

void checkbox::set_state(bool ticked) {
    const QScopedValueRollback writing(writing_state_, true);
    widget->setChecked(ticked);
}

void checkbox::set_color(const std::string& value) {
    std::cout << "Setting color" << std::endl;
    bg_ = value;
    apply_color();
}

void checkbox::apply_color() {
    widget->setStyleSheet(
        QString("QCheckBox { background-color: %1; padding: 0px %2px; }").arg(css_color(bg_)).arg(ipadx_));
}

}  // namespace halvenmark::UIElements
