/*
 * Turns the operator's wheel, mouse buttons and keys into calls on the line_graph that owns this
 * widget, and paints by asking the graph's chart to paint the exposed rectangle. A left press
 * starts one gesture, held in gesture_ until the left button is released: a pan that moves the
 * graph step by step once the pointer has passed the drag distance, or, with Ctrl held, a rubber
 * band that zooms to its rectangle on release. Over the chart it draws a "Paused" note and, while
 * focused, a dotted frame, and each of these repaints only its own pixels when it changes.
 */
#include "line_graph_canvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cstdlib>

#include "element_line_graph.h"
#include "line_graph_accessible.h"
#include "line_graph_view.h"

namespace halvenmark::UIElements {

namespace {

// Page Up passes this factor and Page Down passes its inverse, 1 / 0.8 = 1.25.
constexpr double key_zoom = 0.8;
constexpr double key_pan = 0.1;  // of the view's span per arrow key
// A rubber band smaller than this either way was a click, not a rectangle.
constexpr int least_band = 4;
// Pixels between the top edge of the plot and the top of the pause note.
constexpr double note_inset = 8;
const QPen note_pen(QColor("#AA0000"));
const QString pause_note = QStringLiteral("Paused");

// Takes the font by value and returns it bold, so the widget's own font is left as it was.
QFont bold(QFont font) {
    font.setBold(true);
    return font;
}

}  // namespace

// The graph is the Qt parent, so the canvas is deleted together with the graph.
line_graph_canvas::line_graph_canvas(line_graph& graph, QSize size_hint)
    : QWidget(&graph), graph_(graph), size_hint_(size_hint), note_font_(bold(font())) {
    // The chart paints every pixel of the canvas.
    setAttribute(Qt::WA_OpaquePaintEvent);
    use_chart_accessibility(this, graph);
    // StrongFocus lets both Tab and a click give the canvas the keys; mousePressEvent also sets
    // focus itself.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(
        "Space: pause or follow live. Plus, minus: zoom. Page Up, Page Down: zoom vertically. Arrow keys: "
        "move. Home: follow live. Menu: more.");
}

void line_graph_canvas::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // Vertical wheel motion wins, and a wheel that only tilts sideways uses x; when both are zero
    // there is nothing to zoom.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta == 0) return;
    // Shift makes the wheel zoom the y axes instead of the x axis.
    const bool vertical = event->modifiers() & Qt::ShiftModifier;
    graph_.zoom_at(event->position(), wheel_zoom_factor(delta), vertical);
    event->accept();
}

void line_graph_canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // pressed_at_ anchors both the drag threshold and the band's fixed corner; last_at_ is where
    // the next pan step is measured from.
    pressed_at_ = last_at_ = event->position().toPoint();
    moved_ = false;
    // Ctrl is read only at the press, so letting it go partway through the drag does not change
    // the gesture.
    gesture_ = event->modifiers() & Qt::ControlModifier ? gesture::rubber_band : gesture::pan;
    if (gesture_ == gesture::rubber_band) {
        // The band is made here and destroyed on release, so it exists only while it is being
        // drawn.
        band_ = std::make_unique<QRubberBand>(QRubberBand::Rectangle, this);
        band_->setGeometry(QRect(pressed_at_, QSize()));
        band_->show();
    }
    event->accept();
}

void line_graph_canvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    switch (gesture_) {
        case gesture::none:
            QWidget::mouseMoveEvent(event);
            return;
        case gesture::rubber_band:
            // Normalizing keeps the size positive when the drag goes up or to the left of the
            // press.
            band_->setGeometry(QRect(pressed_at_, at).normalized());
            break;
        case gesture::pan:
            // Nothing pans until the pointer is the drag distance (Manhattan) from the press, so a
            // click does not nudge the view; once moved_ is set, every later move pans, even back
            // near the start.
            if (!moved_ && (at - pressed_at_).manhattanLength() < QApplication::startDragDistance()) break;
            moved_ = true;
            // Each step is measured from the previous move, and the first from the press, so the
            // threshold distance is included: with a drag distance of 10, the first move 12 pixels
            // to the right gives drag_by(12, 0).
            graph_.drag_by(QPointF(at - last_at_));
            last_at_ = at;
            break;
    }
    event->accept();
}

void line_graph_canvas::mouseReleaseEvent(QMouseEvent* event) {
    // A release of any other button, or one with no gesture under way, goes to QWidget's default
    // handling.
    if (event->button() != Qt::LeftButton || gesture_ == gesture::none) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (gesture_ == gesture::rubber_band) {
        band_.reset();
        const QPoint released_at = event->position().toPoint();
        // The size comes from the release point, not from the band's last geometry.
        const QPoint size = released_at - pressed_at_;
        // Both sides must be at least least_band pixels: a 10 by 3 drag counts as a click and
        // zooms nothing.
        if (std::abs(size.x()) >= least_band && std::abs(size.y()) >= least_band)
            graph_.zoom_to(QRectF(pressed_at_, released_at).normalized());
    }
    // A pan needs nothing more here, because it already moved the graph on each move.
    gesture_ = gesture::none;
    event->accept();
}

void line_graph_canvas::keyPressEvent(QKeyEvent* event) {
    // Keys that handle_key does not take go to QWidget, which passes them on to the parent.
    if (handle_key(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// The keys the menu's actions do not carry. Escape passes on while following live.
bool line_graph_canvas::handle_key(const QKeyEvent& event) {
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
        case Qt::Key_Escape:
            // Returning false lets Escape go on to the parent when there is nothing to leave.
            if (graph_.following()) return false;
            graph_.follow_live();
            return true;
        case Qt::Key_Home:
            graph_.follow_live();
            return true;
        case Qt::Key_PageUp:
            // The second argument makes these two keys zoom vertically, as Shift does for the
            // wheel.
            graph_.zoom(key_zoom, true);
            return true;
        case Qt::Key_PageDown:
            graph_.zoom(1 / key_zoom, true);
            return true;
        case Qt::Key_Left:
            // Left and Down pan by minus key_pan, Right and Up by plus key_pan.
            graph_.pan(-key_pan, 0);
            return true;
        case Qt::Key_Right:
            graph_.pan(key_pan, 0);
            return true;
        case Qt::Key_Up:
            graph_.pan(0, key_pan);
            return true;
        case Qt::Key_Down:
            graph_.pan(0, -key_pan);
            return true;
        case Qt::Key_Menu:
            graph_.open_context_menu();
            return true;
        case Qt::Key_F10:
            // Only Shift+F10 opens the menu; a plain F10 is passed on.
            if (!shift) return false;
            graph_.open_context_menu();
            return true;
        default:
            return false;
    }
}

void line_graph_canvas::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for by the keyboard gets no position, so the graph chooses one; a mouse menu
    // opens at the pointer.
    if (event->reason() == QContextMenuEvent::Keyboard)
        graph_.open_context_menu();
    else
        graph_.open_context_menu(event->globalPos());
    event->accept();
}

// The chart as the graph prepared it, then what only the screen shows: the note of a paused
// view, and for a keyboard user where the keys go, a thin frame around the focused chart.
void line_graph_canvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    graph_.chart().paint(painter, event->rect());
    if (pause_note_shown_) {
        painter.setFont(note_font_);
        painter.setPen(note_pen);
        const QRectF box = pause_note_box();
        // drawText at a point places the baseline there, so the ascent is added to put the top of
        // the text at the top of the box.
        painter.drawText(box.topLeft() + QPointF(0, QFontMetricsF(note_font_).ascent()), pause_note);
    }
    // The focus frame is drawn only while the widget has focus; the focus events repaint its ring.
    if (!hasFocus()) return;
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    // Shrinking by one pixel at the right and bottom keeps the one-pixel pen inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Paint and show_pause_note both get the position from here, so the area repainted is the area
// drawn. For example, with the plot's centre at x = 300 and the text 50 pixels wide, the box
// starts at x = 275, note_inset below the plot's top.
QRectF line_graph_canvas::pause_note_box() const {
    const QRectF plot = graph_.chart().plot_area();
    const QFontMetricsF metrics(note_font_);
    const QSizeF size(metrics.horizontalAdvance(pause_note), metrics.height());
    return QRectF(QPointF(plot.center().x() - size.width() / 2, plot.top() + note_inset), size);
}

void line_graph_canvas::show_pause_note(bool shown) {
    // Asking for the state already shown repaints nothing.
    if (shown == pause_note_shown_) return;
    pause_note_shown_ = shown;
    // Repaints only the note's box, with one pixel of margin around the aligned rectangle.
    update(pause_note_box().toAlignedRect().adjusted(-1, -1, 1, 1));
}

void line_graph_canvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base handler runs first, then the graph is asked to redraw at the widget's new size.
    graph_.redraw();
}

void line_graph_canvas::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update_focus_frame();
}

void line_graph_canvas::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update_focus_frame();
}

void line_graph_canvas::update_focus_frame() {
    // The region is the widget minus its inner rectangle, which leaves the one-pixel ring: for a
    // 200 by 100 widget, 20000 - 198 * 98 = 596 pixels.
    update(QRegion(rect()).subtracted(rect().adjusted(1, 1, -1, -1)));
}

}  // namespace halvenmark::UIElements
