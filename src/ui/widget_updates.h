#pragma once

#include <QWidget>
#include <vector>

// Changes that the poll makes every few milliseconds: each one touches a widget only when
// what it shows would change, so an idle poll repaints nothing.
namespace halvenmark::widget_updates {

// Hides or shows every control of a group in its remembered grid cell.
void set_shown(const std::vector<QWidget*>& group, bool shown);
void set_shown(QWidget* control, bool shown);

}  // namespace halvenmark::widget_updates
