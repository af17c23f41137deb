/*
 * Builds a button whose menu holds one action per option; triggering an action stores that
 * option's text as the state and shows it on the button. The option list is checked in the member
 * initialisers, so an empty list throws from the constructor.
 */
#include "element_dropdown.h"

#include <QMenu>
#include <iostream>
#include <stdexcept>

namespace halvenmark::UIElements {

namespace {

// Returns the list unchanged, so the check can run while the const options member is initialised.
const std::vector<std::string>& checked_options(const std::vector<std::string>& options) {
    if (options.empty()) throw std::invalid_argument("dropdown needs at least one option");
    return options;
}

}  // namespace

dropdown::dropdown(QWidget* master, const dropdown_options& o)
    : QFrame(master),
      widget(new QPushButton(this)),
      options(checked_options(o.options)),
      row(o.row),
      column(o.column) {
    for (const auto& option : options) std::cout << option << std::endl;
    auto* menu = new QMenu(widget);
    for (const auto& option : options)
        QObject::connect(menu->addAction(QString::fromStdString(option)), &QAction::triggered, widget,
                         [this, option] { choose(option); });
    widget->setMenu(menu);
    frame_layout(this, 0, 0)->addWidget(widget);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, "", 0, 0});
}

void dropdown::choose(const std::string& option) {
    state_ = option;
    widget->setText(QString::fromStdString(option));
}

}  // namespace halvenmark::UIElements
