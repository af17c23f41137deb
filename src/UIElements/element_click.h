#pragma once

#include <QWidget>
#include <functional>

namespace halvenmark::UIElements {

// Makes `widget` (the logo, a link label) operable as a link is: Tab reaches it, and the left
// mouse button released over it, Enter, Return or Space while it has the focus, and assistive
// technology's Press action all run `handler`. Assistive technology sees it as a link under
// its accessible name. Call it before the widget is first shown.
void make_clickable(QWidget* widget, std::function<void()> handler);

}  // namespace halvenmark::UIElements
