// Running the window without a mouse or without seeing it: the window presents itself as a
// window to assistive technology, Tab follows the reading order of each screen, and Enter
// on the search list chooses the selected sensor as "Select" does.
#include "main_window.h"

namespace halvenmark {

void main_window::set_up_access() {
    UIElements::set_accessible_role(this, QAccessible::Window);
    UIElements::set_reading_tab_order(this);
    UIElements::on_enter_key(search_results->widget, [this] { sensor_select(); });
}

}  // namespace halvenmark
