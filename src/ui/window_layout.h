#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

// Small layout helpers shared by the window's areas.
namespace halvenmark::window_layout {

// A plain container with a white background, as every frame of the window is.
QFrame* white_frame(QWidget* parent);
// Keeps a grid without weights at the top left of its frame, however large the frame grows:
// one empty column and row after the last take all the extra room.
void anchor_top_left(QWidget* frame);
// The name the accessibility bus shows for a control that has no text of its own.
void name_for_access(QWidget* control, const QString& name);

}  // namespace halvenmark::window_layout
