/*
 * Helpers for the window's areas: a white container frame, a way to push a frame's grid contents
 * to its top-left corner, and the accessible name of a control that has no text of its own.
 */
#include "window_layout.h"

#include <QGridLayout>

#include "element_accessibility.h"
#include "element_placement.h"

namespace halvenmark::window_layout {

QFrame* white_frame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    // Without auto-fill the palette's Window colour is never painted, so the white set below would
    // not show.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::white);
    frame->setPalette(palette);
    // Only a container: assistive technology passes over it to the controls inside.
    UIElements::set_accessible_role(frame, QAccessible::Client);
    return frame;
}

void anchor_top_left(QWidget* frame) {
    QGridLayout* grid = UIElements::grid_of(frame);
    grid->setColumnStretch(grid->columnCount(), 1);
    grid->setRowStretch(grid->rowCount(), 1);
}

void name_for_access(QWidget* control, const QString& name) { control->setAccessibleName(name); }

}  // namespace halvenmark::window_layout
