#pragma once

#include <QWidget>

namespace halvenmark::UIElements {

class line_graph;

// Presents a graph's canvas to assistive technology as a chart whose actions are its context
// menu's: "ShowMenu" opens the menu, and each enabled item runs under its own text ("Pause",
// "Copy Data", ...), so voice control and screen readers reach every tool without the mouse.
void use_chart_accessibility(QWidget* canvas, line_graph& graph);

}  // namespace halvenmark::UIElements
