// The operator's tools on the chart: the context menu with its actions, the statistics
// overlay and the note of a paused view, copying the readings in view and saving the chart
// as a picture. Hidden tools cost nothing: the overlay is computed only while it is shown.
#include <QClipboard>
#include <QGuiApplication>

#include "element_line_graph.h"
#include "line_graph_canvas.h"
#include "line_graph_csv.h"
#include "line_graph_picture.h"
#include "line_graph_readings.h"
#include "line_graph_statistics.h"

namespace halvenmark::UIElements {

namespace {

// One key press or menu choice zooms in to 80 % or back out.
constexpr double zoom_step = 0.8;
constexpr double menu_inset = 8;

}  // namespace

QAction* add_chart_action(QMenu* menu, QWidget* keys_owner, const QString& text, QList<QKeySequence> keys) {
    QAction* action = menu->addAction(text);
    action->setShortcuts(keys);
    // The keys work while the chart (or its open menu) has the keyboard, and nowhere else.
    action->setShortcutContext(Qt::WidgetShortcut);
    keys_owner->addAction(action);
    return action;
}

void line_graph::build_tools() {
    context_menu = new QMenu(canvas);
    context_menu->setAccessibleName("Chart Menu");
    pause_action = add_chart_action(context_menu, canvas, "Pause", {Qt::Key_Space});
    pause_action->setAutoRepeat(false);  // a held Space toggles once
    zoom_in_action = add_chart_action(context_menu, canvas, "Zoom In", {Qt::Key_Plus, Qt::Key_Equal});
    zoom_out_action = add_chart_action(context_menu, canvas, "Zoom Out", {Qt::Key_Minus});
    context_menu->addSeparator();
    statistics_action = add_chart_action(context_menu, canvas, "Show Statistics", {});
    statistics_action->setCheckable(true);
    context_menu->addSeparator();
    copy_action = add_chart_action(context_menu, canvas, "Copy Data", {QKeySequence::Copy});
    save_action = add_chart_action(context_menu, canvas, "Save Chart As...", {QKeySequence::Save});
    save_action->setEnabled(false);

    QObject::connect(pause_action, &QAction::triggered, this, [this] { toggle_pause(); });
    QObject::connect(zoom_in_action, &QAction::triggered, this, [this] { zoom(zoom_step, false); });
    QObject::connect(zoom_out_action, &QAction::triggered, this, [this] { zoom(1 / zoom_step, false); });
    QObject::connect(statistics_action, &QAction::toggled, this, [this](bool on) {
        statistics_shown_ = on;
        chart_.show_statistics(on ? statistics_text() : std::string());
        redraw();
    });
    QObject::connect(copy_action, &QAction::triggered, this, [this] { copy_data(); });
    QObject::connect(save_action, &QAction::triggered, this, [this] { save_chart_as(); });
}

void line_graph::use_dialogs(dialogs& ask) {
    ask_ = &ask;
    save_action->setEnabled(true);
    if (history_action) history_action->setVisible(true);
}

// The menu and the note follow a change between following live and paused.
void line_graph::show_view_state() {
    pause_action->setText(following() ? "Pause" : "Follow live");
    canvas->show_pause_note(!following());
}

void line_graph::show_statistics(bool on) { statistics_action->setChecked(on); }

std::string line_graph::statistics_text() const {
    if (history_) return history_statistics_text();
    const std::string heading = statistics_heading(y_axis_text, y_unit);
    std::vector<statistics_column> columns{
        {heading, statistics_of(values_in_view(series.xdata, series.ydata, shown_.x))}};
    if (series.display_second_dataset)
        columns.push_back(
            {"Brightness", statistics_of(values_in_view(series.xdata2, series.ydata2, shown_.x))});
    return statistics_table(columns);
}

void line_graph::copy_data() const {
    const std::string csv = history_ ? history_->csv() : readings_csv(series, shown_.x);
    QGuiApplication::clipboard()->setText(QString::fromStdString(csv));
}

void line_graph::save_chart_as() {
    if (!ask_) return;
    const std::optional<std::string> path = ask_->ask_save_file_name(
        save_file_request{"range_graph.png", ".png", {{"PNG Image", "*.png"}, {"SVG Image", "*.svg"}}});
    if (!path) return;
    const std::string error = save_picture(*path);
    if (error.empty()) return;
    ask_->error_box("ERROR", "The chart could not be saved as a picture.\n");
    ask_->error_box("ERROR", error + "\n");
}

// The picture shows the chart as a report needs it: without the note of a paused view, which
// the canvas alone draws.
std::string line_graph::save_picture(const std::string& path) {
    return write_picture(chart_, path, canvas->accessibleName());
}

void line_graph::open_context_menu(std::optional<QPoint> global) {
    if (context_menu->isVisible()) return;
    if (global) {
        context_menu->popup(*global);
        return;
    }
    // From the keyboard: beside the plot's top left corner, with the first item chosen so the
    // arrow keys start from it.
    const QPointF corner = chart_.plot_area().topLeft() + QPointF(menu_inset, menu_inset);
    context_menu->popup(canvas->mapToGlobal(corner.toPoint()));
    context_menu->setActiveAction(pause_action);
}

}  // namespace halvenmark::UIElements
