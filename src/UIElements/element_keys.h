#pragma once

#include <QWidget>
#include <functional>

namespace halvenmark::UIElements {

// Runs `handler` when Return or the keypad's Enter is pressed while `widget` has the focus,
// in place of the widget's own reaction to the key. The filter is owned by the widget.
void on_enter_key(QWidget* widget, std::function<void()> handler);

}  // namespace halvenmark::UIElements
