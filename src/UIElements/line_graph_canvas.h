#pragma once

#include <QRubberBand>
#include <QWidget>
#include <memory>

namespace halvenmark::UIElements {

class line_graph;

// The widget the chart is drawn into, and the way the operator's mouse and keys reach the
// graph's tools. It repaints only what the graph tells it changed. The wheel zooms the x axis around the
// pointer (with Shift both y axes), a left drag pans, a left drag with Ctrl draws a rubber band to zoom to,
// and the right button, the Menu key and Shift+F10 open the context menu. Keys: Space pauses or follows live,
// Escape and Home follow live, + and - zoom the x axis, Page Up and Page Down the y axes, the
// arrow keys pan; Ctrl+C copies the readings in view and Ctrl+S saves the chart (the menu's
// actions carry these keys).
class line_graph_canvas : public QWidget {
public:
    line_graph_canvas(line_graph& graph, QSize size_hint);
    QSize sizeHint() const override { return size_hint_; }

    // "Paused" at the top of the plot in the middle, on the screen only: pictures of the chart
    // never show it.
    void show_pause_note(bool shown);
    bool pause_note_shown() const { return pause_note_shown_; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class gesture { none, pan, rubber_band };

    bool handle_key(const QKeyEvent& event);
    QRectF pause_note_box() const;
    void update_focus_frame();

    line_graph& graph_;
    QSize size_hint_;
    gesture gesture_ = gesture::none;
    QPoint pressed_at_;
    QPoint last_at_;
    bool moved_ = false;  // a pan starts only once the pointer has moved a drag distance
    // Only while the rubber band is drawn, so that assistive technology never meets an
    // unnamed hidden one.
    std::unique_ptr<QRubberBand> band_;
    bool pause_note_shown_ = false;
    QFont note_font_;
};

}  // namespace halvenmark::UIElements
