#pragma once

#include <QWidget>

namespace halvenmark::UIElements {

// Chains the Tab order of the controls on the master's grid in reading order: column by
// column, top to bottom within a column. A frame with a grid of its own is read whole in its
// cell; a wrapper stands for its focusable control. Controls that are hidden or disabled
// stay in the chain, and Qt passes over them while they are.
void set_reading_tab_order(QWidget* master);

}  // namespace halvenmark::UIElements
