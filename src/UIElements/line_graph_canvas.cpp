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

constexpr double key_zoom = 0.8;
constexpr double key_pan = 0.1;  // of the view's span per arrow key
// A rubber band smaller than this either way was a click, not a rectangle.
constexpr int least_band = 4;

}  // namespace

line_graph_canvas::line_graph_canvas(QChart* chart, line_graph& graph, QSize size_hint)
    : QChartView(chart, &graph), graph_(graph), size_hint_(size_hint) {
    use_chart_accessibility(this, graph);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(
        "Space: pause or follow live. Plus, minus: zoom. Page Up, Page Down: zoom vertically. Arrow keys: "
        "move. Home: follow live. Menu: more.");
}

void line_graph_canvas::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta == 0) return;
    const bool vertical = event->modifiers() & Qt::ShiftModifier;
    graph_.zoom_at(mapToScene(event->position().toPoint()), wheel_zoom_factor(delta), vertical);
    event->accept();
}

void line_graph_canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QChartView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    pressed_at_ = last_at_ = event->position().toPoint();
    moved_ = false;
    gesture_ = event->modifiers() & Qt::ControlModifier ? gesture::rubber_band : gesture::pan;
    if (gesture_ == gesture::rubber_band) {
        band_ = std::make_unique<QRubberBand>(QRubberBand::Rectangle, viewport());
        band_->setGeometry(QRect(pressed_at_, QSize()));
        band_->show();
    }
    event->accept();
}

void line_graph_canvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    switch (gesture_) {
        case gesture::none:
            QChartView::mouseMoveEvent(event);
            return;
        case gesture::rubber_band:
            band_->setGeometry(QRect(pressed_at_, at).normalized());
            break;
        case gesture::pan:
            if (!moved_ && (at - pressed_at_).manhattanLength() < QApplication::startDragDistance()) break;
            moved_ = true;
            graph_.drag_by(QPointF(at - last_at_));
            last_at_ = at;
            break;
    }
    event->accept();
}

void line_graph_canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || gesture_ == gesture::none) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    if (gesture_ == gesture::rubber_band) {
        band_.reset();
        const QPoint released_at = event->position().toPoint();
        const QPoint size = released_at - pressed_at_;
        if (std::abs(size.x()) >= least_band && std::abs(size.y()) >= least_band)
            graph_.zoom_to(QRectF(mapToScene(pressed_at_), mapToScene(released_at)).normalized());
    }
    gesture_ = gesture::none;
    event->accept();
}

void line_graph_canvas::keyPressEvent(QKeyEvent* event) {
    if (handle_key(*event))
        event->accept();
    else
        QChartView::keyPressEvent(event);
}

// The keys the menu's actions do not carry. Escape passes on while following live.
bool line_graph_canvas::handle_key(const QKeyEvent& event) {
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
        case Qt::Key_Escape:
            if (graph_.following()) return false;
            graph_.follow_live();
            return true;
        case Qt::Key_Home:
            graph_.follow_live();
            return true;
        case Qt::Key_PageUp:
            graph_.zoom(key_zoom, true);
            return true;
        case Qt::Key_PageDown:
            graph_.zoom(1 / key_zoom, true);
            return true;
        case Qt::Key_Left:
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
            if (!shift) return false;
            graph_.open_context_menu();
            return true;
        default:
            return false;
    }
}

void line_graph_canvas::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard)
        graph_.open_context_menu();
    else
        graph_.open_context_menu(event->globalPos());
    event->accept();
}

// A keyboard user sees where the keys go: a thin frame around the focused chart. Pictures
// of the chart are rendered from the scene and never show it.
void line_graph_canvas::paintEvent(QPaintEvent* event) {
    QChartView::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

void line_graph_canvas::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    viewport()->update();
}

void line_graph_canvas::focusOutEvent(QFocusEvent* event) {
    QChartView::focusOutEvent(event);
    viewport()->update();
}

}  // namespace halvenmark::UIElements
