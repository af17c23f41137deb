/*
 * Builds the main window with a white background. The search screen is built first, then a main
 * frame that stacks the top bar, graph and central pane in one grid column. The window then
 * switches to the main frame and sets up access. A single-shot timer drives handle_commands.
 * Destroying the window or closing it stops the polling, and a close also calls on_close_request,
 * when set, before accepting.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>

#include "window_layout.h"

namespace halvenmark {

main_window::main_window(ui_context context)
    : state(context.time.now(), context.time.steady()), search(context.time.steady()), ctx_(context) {
    setWindowTitle("Velmoran Halvenmark");
    resize(1250, 950);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    open_web_address = [](const std::string& address) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
    };

    build_search_screen();
    build_main_frame();
    set_grid_weights();
    switch_to_main_frame();
    set_up_access();

    // Single-shot: each timeout runs handle_commands once, and polling goes on only when the timer
    // is started again.
    poll_timer_.setSingleShot(true);
    connect(&poll_timer_, &QTimer::timeout, this, &main_window::handle_commands);
}

main_window::~main_window() { stop_polling(); }

void main_window::build_main_frame() {
    main_ui_Frame = window_layout::white_frame(this);
    UIElements::grid_of(this)->addWidget(main_ui_Frame, 0, 0);
    graph_frame = window_layout::white_frame(main_ui_Frame);
    central_pane_frame = window_layout::white_frame(main_ui_Frame);
    top_bar_frame = window_layout::white_frame(main_ui_Frame);
    build_graph_pane();
    build_central_pane();
    build_top_bar();
    QGridLayout* grid = UIElements::grid_of(main_ui_Frame);
    grid->addWidget(top_bar_frame, 0, 0);
    grid->addWidget(graph_frame, 1, 0);
    grid->addWidget(central_pane_frame, 2, 0);
}

void main_window::set_grid_weights() {
    QGridLayout* main_grid = UIElements::grid_of(main_ui_Frame);
    main_grid->setColumnStretch(0, 1);
    main_grid->setRowStretch(0, 0);
    // Only the graph row stretches; the top bar and central pane keep their natural height.
    main_grid->setRowStretch(1, 2);
    main_grid->setRowStretch(2, 0);
    QGridLayout* graph_grid = UIElements::grid_of(graph_frame);
    // Inside the graph frame, column 0 takes all spare width and columns 1 to 3 keep their natural
    // width.
    const int graph_column_weights[] = {10, 0, 0, 0};
    for (int column = 0; column < 4; ++column)
        graph_grid->setColumnStretch(column, graph_column_weights[column]);
    graph_grid->setRowStretch(0, 1);
    // The other frames have no weights: their controls keep to the top left.
    window_layout::anchor_top_left(top_bar_frame);
    window_layout::anchor_top_left(central_pane_frame);
}

void main_window::closeEvent(QCloseEvent* event) {
    // Polling stops before the close request is passed on, so handle_commands does not run during
    // the close.
    stop_polling();
    if (on_close_request) on_close_request();
    event->accept();
}

}  // namespace halvenmark
