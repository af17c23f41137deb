#pragma once

#include <QAccessible>
#include <QWidget>

namespace halvenmark::UIElements {

// Tells assistive technology what a widget is where its Qt class says too little: a wrapper
// frame only lays out its control (a filler, which screen readers pass over, where a plain
// QFrame would show as an unnamed window frame), a canvas holds a chart, a plain QWidget is
// the top-level window. Set it before the widget is first shown.
void set_accessible_role(QWidget* widget, QAccessible::Role role);

}  // namespace halvenmark::UIElements
