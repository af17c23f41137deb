/*
 * Turns the parsed "plot" command line into a plot_request, checking each part, then opens the
 * session's history in the journal, draws it with the window's own line graph off screen and
 * writes the encoded picture through write_output_file. Every check, here or in drawing and
 * writing, throws a refusal that carries an exit status and one line of text. plot_session is the
 * one place that catches refusal and journal_error, so each failure reaches the operator as a
 * single line. run_plot_command must build the QApplication before any of this, since the graph is
 * a widget.
 */
#include "plot_command.h"

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <iostream>

#include "element_line_graph.h"
#include "entry_reading.h"
#include "line_graph_canvas.h"
#include "line_graph_picture.h"
#include "local_time_text.h"
#include "output_file.h"
#include "session_chart_history.h"
#include "time_entry.h"

namespace halvenmark {

namespace {

// Exit statuses as the header gives them: 1 when the journal, the drawing or the writing fails, 2
// when the command line itself is wrong.
constexpr int done = 0, failed = 1, not_understood = 2;
constexpr QSize default_size(1200, 600);
// From the least the chart lays out in to a picture that still fits in memory twice.
constexpr QSize least_size(200, 150), largest_size(8000, 8000);

// What is wrong, in one line, and the exit status that says so.
struct refusal {
    // One of done, failed or not_understood; plot_session returns it unchanged as the exit status.
    int status;
    std::string line;
};

// `from` and `to` hold what read_time gives; an empty one means that end of the recorded session.
struct plot_request {
    int64_t session = 0;
    std::optional<double> from, to;
    QSize size = default_size;
    std::string output;
};

// The command must be exactly two words, the second a whole number: "plot 7" reads 7, while "plot"
// alone or "plot 7 8" is refused with status 2.
int64_t read_session(const std::vector<std::string>& command) {
    if (command.size() != 2)
        throw refusal{not_understood, "plot needs one session number (halvenmark sessions lists them)"};
    const entry_read<int64_t> id = read_whole_number(command[1]);
    if (!id) throw refusal{not_understood, "'" + command[1] + "' is no session number"};
    return *id;
}

// A missing option is no error and gives empty; only text that read_time cannot read is refused.
// `name` appears only in the message.
std::optional<double> read_time_option(const char* name, const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::optional<double> seconds = read_time(*text);
    if (!seconds)
        throw refusal{not_understood, "'" + *text + "' is no time: give " + name +
                                          " as 2026-12-18T14:05:00Z, 2026-12-18T15:05:00+01:00 or, in local "
                                          "time, 2026-12-18 15:05"};
    return seconds;
}

// Traced: "1200x600" finds 'x' at 4 and reads "1200" and "600", both in range. "1200" has no 'x',
// so substr(0, npos) reads the whole text and the height stays empty, which is refused. Width must
// lie in 200..8000 and height in 150..8000.
QSize read_size(const std::optional<std::string>& text) {
    if (!text) return default_size;
    const std::size_t x = text->find('x');
    const entry_read<int64_t> width = read_whole_number(text->substr(0, x));
    const entry_read<int64_t> height =
        x == std::string::npos ? entry_read<int64_t>{} : read_whole_number(text->substr(x + 1));
    const bool fits = width && height && *width >= least_size.width() && *width <= largest_size.width() &&
                      *height >= least_size.height() && *height <= largest_size.height();
    // A space, '+' or '-' anywhere is refused, whatever read_whole_number makes of such text.
    if (!fits || text->find_first_of(" +-") != std::string::npos)
        throw refusal{not_understood,
                      "--size needs WIDTHxHEIGHT in pixels from 200x150 to 8000x8000, such as "
                      "1200x600, not '" +
                          *text + "'"};
    // The range check above keeps both numbers within int, so the casts are exact.
    return QSize(static_cast<int>(*width), static_cast<int>(*height));
}

std::string read_output(const std::string& path) {
    if (path.empty())
        throw refusal{not_understood, "plot needs --output FILE, a name ending in .png or .svg"};
    const QString name = QString::fromStdString(path);
    // The same svg_file_name test picks SVG encoding in drawn_session, so any name accepted here
    // maps to exactly one format; everything else must end in .png, in any case.
    if (!name.endsWith(".png", Qt::CaseInsensitive) && !UIElements::svg_file_name(name))
        throw refusal{
            not_understood,
            "plot writes PNG or SVG: give --output a name ending in .png or .svg, not '" + path + "'"};
    return path;
}

// The order of the reads decides which error is shown when several parts are wrong: session,
// output, times, then size.
plot_request read_request(const program_options& options) {
    plot_request request;
    request.session = read_session(options.command);
    request.output = read_output(options.output_file);
    request.from = read_time_option("--from", options.plot.from);
    request.to = read_time_option("--to", options.plot.to);
    // Equal times are refused too, since they would leave no span to draw.
    if (request.from && request.to && *request.from >= *request.to)
        throw refusal{not_understood, "--from must be earlier than --to"};
    request.size = read_size(options.plot.size);
    return request;
}

// The times asked for, the session's first or last reading where one is not given; none for
// the whole session.
std::optional<UIElements::axis_range> times_to_draw(const plot_request& request,
                                                    const UIElements::axis_range& recorded) {
    // Neither option given means the whole session. If both are given, read_request has already
    // ensured from < to, so the refusal below fires only when one side is given. With recorded
    // 100..500 and --from 600, times become 600..500 and the session is said to end before --from.
    if (!request.from && !request.to) return std::nullopt;
    const UIElements::axis_range times{request.from.value_or(recorded.lower),
                                       request.to.value_or(recorded.upper)};
    if (times.lower >= times.upper) {
        const std::string session = "session " + std::to_string(request.session);
        throw refusal{failed,
                      request.from
                          ? session + " ends at " + local_time_text(recorded.upper) + ", before --from"
                          : session + " begins at " + local_time_text(recorded.lower) + ", after --to"};
    }
    return times;
}

// The chart as the window draws a session of its history, at the picture's size.
QByteArray drawn_session(const plot_request& request, std::unique_ptr<session_chart_history> history,
                         std::optional<UIElements::axis_range> times) {
    // The title is read before `history` is moved into the graph.
    const QString title = QString::fromStdString(history->title());
    // Parent for the graph; it is never shown, and both are destroyed when the function returns.
    QWidget host;
    UIElements::line_graph graph(&host);
    graph.ani->stop();
    graph.canvas->resize(request.size);
    graph.show_history(std::move(history), times);
    return UIElements::picture_bytes(
        graph.chart(), UIElements::svg_file_name(QString::fromStdString(request.output)), title);
}

// The journal's readability is checked first, so an unreadable file gets its own message rather
// than a journal_error. The chart's unit is the session's final setting. A session without
// readings is refused before anything is drawn.
int plot(const plot_request& request, const std::string& journal_path) {
    if (const std::string unreadable = journal_unreadable(journal_path); !unreadable.empty())
        throw refusal{failed, unreadable};
    journal_reader journal(journal_path);
    if (!journal.session(request.session))
        throw refusal{failed, "no session " + std::to_string(request.session) + " in " + journal_path};
    auto history = std::make_unique<session_chart_history>(journal_path, request.session,
                                                           journal.final_setting(request.session).unit);
    const std::optional<UIElements::axis_range> recorded = history->times();
    if (!recorded)
        throw refusal{failed, "session " + std::to_string(request.session) + " holds no readings to draw"};
    const std::optional<UIElements::axis_range> times = times_to_draw(request, *recorded);
    const QByteArray picture = drawn_session(request, std::move(history), times);
    if (picture.isEmpty()) throw refusal{failed, "the picture could not be encoded"};
    // The picture's bytes are written whole; write_output_file refuses the journal and its own
    // files and returns the failure's text, which becomes a status 1 refusal.
    const std::string error = write_output_file(request.output, journal_path, [&](export_file& file) {
        file << std::string_view(picture.constData(), static_cast<std::size_t>(picture.size()));
    });
    if (!error.empty()) throw refusal{failed, error};
    return done;
}

}  // namespace

// Only refusal and journal_error are caught here; any other exception leaves this function.
int plot_session(const program_options& options, const std::string& journal_path, std::ostream& err) {
    try {
        return plot(read_request(options), journal_path);
    } catch (const refusal& why) {
        err << "halvenmark: " << why.line << "\n";
        return why.status;
    } catch (const journal_error& error) {
        err << "halvenmark: " << journal_path << ": " << error.what() << "\n";
        return failed;
    }
}

int run_plot_command(int argc, char** argv, const program_options& options, const std::string& journal_path) {
    // Nothing is shown, so no display is needed, whatever DISPLAY says.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The toolkit's notes (no runtime folder, a font substituted) mean nothing to a report
    // script, which gets one line for what went wrong; its own failures still show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << std::endl;
    });
    // The application must exist before plot_session builds any widget, and it lives until
    // plot_session returns.
    QApplication qt(argc, argv);
    return plot_session(options, journal_path, std::cerr);
}

}  // namespace halvenmark
