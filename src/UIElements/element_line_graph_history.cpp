// A recorded session on the chart in place of the live readings. It is a view the operator
// set, so the chart is paused while it shows: every zoom and pan reads the session afresh for
// the new range, and following live closes it.
#include <QCoreApplication>
#include <QProgressDialog>
#include <exception>

#include "element_line_graph.h"
#include "line_graph_canvas.h"
#include "line_graph_time_ticks.h"

namespace halvenmark::UIElements {

namespace {

// The progress dialog's steps from nothing to done.
constexpr int preparation_steps = 1000;

// A session's times with a little room at either end, so its first and last readings stand
// clear of the axes; a second either side of a single reading; 0 to 1 without readings.
axis_range whole_session(const std::optional<axis_range>& times) {
    if (!times) return {};
    const double margin = std::max(0.02 * (times->upper - times->lower), 1.0);
    return {times->lower - margin, times->upper + margin};
}

// The lowest and the highest value of the buckets, as the axes' range rules take values.
std::vector<double> extremes_of(std::span<const value_bucket> buckets) {
    if (buckets.empty()) return {};
    double low = buckets.front().low, high = buckets.front().high;
    for (const value_bucket& b : buckets) {
        low = std::min(low, b.low);
        high = std::max(high, b.high);
    }
    return {low, high};
}

}  // namespace

// The menu gains its item only now, so a chart without recordings has the menu it always had.
void line_graph::use_history(chart_history_library& library) {
    library_ = &library;
    if (history_action) return;
    history_action =
        add_chart_action(context_menu, canvas, "History...", {QKeySequence(Qt::CTRL | Qt::Key_H)});
    context_menu->removeAction(history_action);
    context_menu->insertAction(copy_action, history_action);
    context_menu->insertSeparator(copy_action);
    history_action->setVisible(ask_ != nullptr);
    QObject::connect(history_action, &QAction::triggered, this, [this] { choose_history(); });
}

void line_graph::choose_history() {
    if (!library_ || !ask_) return;
    choice_request request;
    try {
        request = library_->sessions();
    } catch (const std::exception& error) {
        ask_->error_box("ERROR", "The recorded sessions could not be read.\n");
        ask_->error_box("ERROR", std::string(error.what()) + "\n");
        return;
    }
    if (request.rows.empty()) {
        ask_->error_box("ERROR", "No session has been recorded yet.\n");
        return;
    }
    const std::optional<std::size_t> row = ask_->ask_choice(request);
    if (!row) return;
    try {
        std::unique_ptr<chart_history> history = library_->open(*row);
        if (prepared(*history)) show_history(std::move(history));
    } catch (const std::exception& error) {
        follow_live();
        tell_history_failed(error.what());
    }
}

// A session that needs more than a moment before its first view (its summaries, recorded long
// ago) is prepared a step at a time while a dialog says how far it is: the window goes on, and
// the operator may stop it, or close the window, between two steps; what was built is kept for
// the next time.
bool line_graph::prepared(chart_history& history) {
    double done = history.prepare_step();
    if (done >= 1) return true;
    QProgressDialog progress("Preparing the recorded session for the chart...", "Cancel", 0,
                             preparation_steps, canvas);
    progress.setWindowTitle("History");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    while (done < 1) {
        progress.setValue(static_cast<int>(done * preparation_steps));
        QCoreApplication::processEvents();
        if (progress.wasCanceled() || !canvas->isVisible()) return false;
        done = history.prepare_step();
    }
    return true;
}

void line_graph::tell_history_failed(const std::string& reason) {
    if (!ask_) return;
    ask_->error_box("ERROR", "The recorded session could not be shown.\n");
    ask_->error_box("ERROR", reason + "\n");
}

// The y axes are scaled to the whole session once, as the frame step scales them to the live
// readings; from then on they stay where the operator puts them.
void line_graph::show_history(std::unique_ptr<chart_history> history, std::optional<axis_range> times) {
    history_ = std::move(history);
    history_read_.reset();
    history_unit_ = history_->unit();
    history_y_caption_ = y_axis_text;
    user_view view;
    view.x = times ? *times : whole_session(history_->times());
    shown_.x = *view.x;
    read_history_in_view();
    view.y = primary_y_range(extremes_of(history_->range_line()));
    if (history_->brightness()) view.y2 = secondary_y_range(extremes_of(history_->brightness_line()));
    set_view(view);
}

void line_graph::close_history() {
    if (!history_) return;
    history_.reset();
    history_read_.reset();
}

void line_graph::draw_history_frame() {
    shown_.x = *view_.x;
    shown_.y = view_.y ? *view_.y : primary_y_range({});
    shown_.second_shown = history_->brightness();
    shown_.y2 = view_.y2 ? *view_.y2 : secondary_y_range({});
    read_history_in_view();
    chart_.use_time_axis(true);
    chart_.show_marker(false);
    chart_.set_captions(history_caption(), history_y_caption_);
    chart_.set_ranges(shown_.x, shown_.y, shown_.y2, unit_decimals(history_unit_));
    chart_.show_right_axis(shown_.second_shown);
    chart_.show_legend(shown_.second_shown);
    if (statistics_shown_) chart_.show_statistics(statistics_text());
    redraw();
}

// At the canvas's width, a little more than the plot's, so that a view never has fewer than
// two buckets a pixel column of the plot.
void line_graph::read_history_in_view() {
    const history_read wanted{shown_.x, std::max(1, canvas->width())};
    if (history_read_ == wanted) return;
    history_read_ = wanted;
    try {
        history_->read(wanted.x, wanted.columns);
    } catch (const std::exception& error) {
        // This frame keeps the lines of the last read. A zoom or a pan is no place for a
        // dialog: the chart follows live again once the event that asked has been handled.
        QMetaObject::invokeMethod(
            this,
            [this, reason = std::string(error.what())] {
                follow_live();
                tell_history_failed(reason);
            },
            Qt::QueuedConnection);
    }
}

std::string line_graph::history_statistics_text() const {
    std::vector<statistics_column> columns{
        {statistics_heading(history_y_caption_, history_unit_), history_->range_figures()}};
    if (history_->brightness()) columns.push_back({"Brightness", history_->brightness_figures()});
    return statistics_table(columns);
}

// The session, and its date while the view lies within one day; a view across days has the
// date in its labels.
std::string line_graph::history_caption() const {
    const axis_range& x = shown_.x;
    if (on_different_dates(x.lower, x.upper)) return history_->title();
    return history_->title() + ", " + local_date_text(x.lower);
}

}  // namespace halvenmark::UIElements
