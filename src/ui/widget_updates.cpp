#include "widget_updates.h"

namespace halvenmark::widget_updates {

void set_shown(QWidget* control, bool shown) {
    // isHidden() is the control's own flag, true or false whether or not the window is on screen.
    if (control->isHidden() == shown) control->setVisible(shown);
}

void set_shown(const std::vector<QWidget*>& group, bool shown) {
    for (QWidget* control : group) set_shown(control, shown);
}

}  // namespace halvenmark::widget_updates
