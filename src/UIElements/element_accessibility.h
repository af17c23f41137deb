#pragma once

#include <QAccessible>
#include <QWidget>
#include <functional>

namespace halvenmark::UIElements {

// Tells assistive technology what a widget is where its Qt class says too little: a wrapper
// frame only lays out its control (a filler, which screen readers pass over, where a plain
// QFrame would show as an unnamed window frame), a canvas holds a chart, a plain QWidget is
// the top-level window. Set it before the widget is first shown.
void set_accessible_role(QWidget* widget, QAccessible::Role role);

// As set_accessible_role, and the widget offers a Press action that runs `press`, as a push
// button does: for widgets that are clicked without being buttons.
void set_accessible_press(QWidget* widget, QAccessible::Role role, std::function<void()> press);

}  // namespace halvenmark::UIElements
