#pragma once

#include <QWidget>
#include <functional>

namespace halvenmark::UIElements {

// Runs `handler` when the left mouse button is released over `widget` (the logo and the link
// labels are clickable this way). The filter is owned by the widget.
void on_left_click(QWidget* widget, std::function<void()> handler);

}  // namespace halvenmark::UIElements
