// "plot": a session of a real journal drawn as the chart draws it, at the asked size, without a
// display; an SVG's line of at most two points a pixel column that keeps its spike; the part
// between two times; and one clear line for what is wrong, the journal never written.
#include "plot_command.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "command_line.h"
#include "journal_fixture.h"

namespace halvenmark {
namespace {

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The points of the range's line in an SVG: the polyline in the line's green.
std::vector<QPointF> range_line_points(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // An unreadable file gives no points, and the callers' size assertions report that.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    std::vector<QPointF> points;
    QString stroke;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement()) continue;
        // The stroke is taken from the latest g element seen with a stroke attribute, in document
        // order, and is kept until another stroked g replaces it.
        if (xml.name() == u"g" && xml.attributes().hasAttribute("stroke"))
            stroke = xml.attributes().value("stroke").toString();
        if (xml.name() != u"polyline" || stroke.compare("#559656", Qt::CaseInsensitive) != 0) continue;
        // The points attribute holds space-separated x,y pairs; a pair that does not split into
        // exactly two parts is skipped.
        for (const QString& pair :
             xml.attributes().value("points").toString().split(' ', Qt::SkipEmptyParts)) {
            const QStringList xy = pair.split(',');
            if (xy.size() == 2) points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
        }
    }
    return points;
}

// Builds on the journal fixture's journal_path and folder; err_text keeps what the last plot call
// wrote to its error stream.
struct plot_command : testing::journal_fixture {
    double spike_time = 0;
    std::string err_text;

    // 50,000 readings of 1000 mm a tenth of a second apart, one of them 5000 mm.
    void record_spike() {
        // One reading in 50,000 is 5000 mm. Drawn 800 pixels wide, that is about 62 readings a
        // column, so the spike shows only if a column keeps its extremes.
        std::vector<int64_t> ranges(50000, 1000);
        ranges[31337] = 5000;
        const double first = journal_ranges(ranges, 0.1);
        journal_reader reader(journal_path);
        // The spike's time is read back from the journal, as time plus recorded_after of the only
        // row at 5000 mm, instead of being computed from the index.
        sqlite_statement spike(reader.db(), "SELECT time + recorded_after FROM lines WHERE range_mm = 5000");
        spike.step();
        spike_time = spike.real(0);
        EXPECT_GT(spike_time, first);
    }
    int plot(std::vector<std::string> arguments) {
        // The command name goes first, so the vector reads like the words after the program name.
        arguments.insert(arguments.begin(), "plot");
        std::ostringstream err;
        // Errors go to a string stream, not stderr, so each test can compare the exact message.
        const int status = plot_session(parse_command_line(arguments), journal_path, err);
        err_text = err.str();
        return status;
    }
    std::string in_folder(const char* name) { return (folder / name).string(); }
};

TEST_F(plot_command, a_png_of_the_asked_size) {
    record_spike();
    // Without --size the picture must be 1200x600; --size is accepted both as a separate word and
    // in the = form.
    const struct {
        std::vector<std::string> size;
        QSize expected;
    } cases[] = {{{}, {1200, 600}}, {{"--size", "640x480"}, {640, 480}}, {{"--size=200x150"}, {200, 150}}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"1", "--output", in_folder("chart.png")};
        arguments.insert(arguments.end(), c.size.begin(), c.size.end());
        ASSERT_EQ(plot(arguments), 0) << err_text;
        EXPECT_EQ(err_text, "");
        const QImage picture(QString::fromStdString(in_folder("chart.png")));
        EXPECT_EQ(picture.size(), c.expected);
    }
}

TEST_F(plot_command, an_svg_line_has_at_most_two_points_a_pixel_column_and_keeps_its_spike) {
    record_spike();
    // The upper-case extension must still select SVG.
    ASSERT_EQ(plot({"1", "--output", in_folder("chart.SVG"), "--size", "800x400"}), 0) << err_text;
    const std::vector<QPointF> points = range_line_points(in_folder("chart.SVG"));
    // More than two points shows the line was drawn. At most 1600 means two per column at 800
    // pixels wide, against 50,000 readings.
    ASSERT_GT(points.size(), 2u);
    EXPECT_LE(points.size(), 2u * 800);
    // Screen y grows downward: the spike is the one point far above the rest.
    const auto [top, bottom] = std::minmax_element(
        points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    EXPECT_GT(bottom->y() - top->y(), 200);
    // Exactly one point lies more than 100 pixels above the lowest, so the spike is neither lost
    // nor drawn twice.
    EXPECT_EQ(std::count_if(points.begin(), points.end(),
                            [&](const QPointF& p) { return p.y() < bottom->y() - 100; }),
              1);
}

// A time as strftime writes it in the zone in force.
std::string time_text(double seconds, const char* form, bool utc = false) {
    // The fraction of a second is dropped, so the text names the whole second at or before the
    // time.
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm fields{};
    // localtime_r follows TZ as the test set it.
    utc ? gmtime_r(&whole, &fields) : localtime_r(&whole, &fields);
    char text[48];
    std::strftime(text, sizeof text, form, &fields);
    return text;
}

TEST_F(plot_command, the_part_between_two_times_and_no_more) {
    record_spike();
    setenv("TZ", "Europe/Berlin", 1);  // an hour east of UTC in January
    tzset();
    // --from at the spike's minute rounds down to that minute's start, so the spike is in. --to
    // one second before it and --from one second after it leave it out. The third case writes
    // Berlin local time with +01:00, which is right for the January session shown in the error
    // cases below.
    const struct {
        const char* name;
        std::vector<std::string> times;
        bool spike;
    } cases[] = {
        {"from the minute of the spike, in local time",
         {"--from", time_text(spike_time, "%Y-%m-%d %H:%M")},
         true},
        {"up to a second before it, in UTC",
         {"--to", time_text(spike_time - 1, "%Y-%m-%dT%H:%M:%SZ", true)},
         false},
        {"from a second after it, with an offset",
         {"--from", time_text(spike_time + 1, "%Y-%m-%dT%H:%M:%S+01:00")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"1", "--output", in_folder("part.svg")};
        arguments.insert(arguments.end(), c.times.begin(), c.times.end());
        ASSERT_EQ(plot(arguments), 0) << err_text;
        const std::vector<QPointF> points = range_line_points(in_folder("part.svg"));
        ASSERT_FALSE(points.empty());
        const auto [top, bottom] = std::minmax_element(
            points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        // A spread of more than 100 pixels means the spike is in the drawn part.
        EXPECT_EQ(bottom->y() - top->y() > 100, c.spike);
    }
    // TZ is set to UTC for the tests that run after this one in the same process.
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST_F(plot_command, what_is_wrong_is_said_in_one_line_and_the_journal_is_never_written) {
    record_spike();
    // The journal's bytes are kept to show that no case changed it, the symlink case included.
    const std::string journal_before = file_bytes(journal_path);
    // A .png name that links to the journal. Writing to it would overwrite the journal, so the
    // command must refuse it.
    std::filesystem::create_symlink(journal_path, folder / "journal.png");
    // Status 2 goes with faults in the arguments themselves. Status 1 goes with what only the
    // journal or the file system can tell: a missing session, a --from after the session's end, or
    // an output that is the journal.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string line;
    } cases[] = {
        {{"x", "--output", "a.png"}, 2, "'x' is no session number"},
        {{"--output", "a.png"}, 2, "plot needs one session number (halvenmark sessions lists them)"},
        {{"9", "--output", in_folder("a.png")}, 1, "no session 9 in " + journal_path},
        {{"1"}, 2, "plot needs --output FILE, a name ending in .png or .svg"},
        {{"1", "--output", "a.jpg"},
         2,
         "plot writes PNG or SVG: give --output a name ending in .png or .svg, not 'a.jpg'"},
        {{"1", "--output", "a.png", "--size", "10x10"},
         2,
         "--size needs WIDTHxHEIGHT in pixels from 200x150 to 8000x8000, such as 1200x600, not '10x10'"},
        {{"1", "--output", "a.png", "--size", "1200x"},
         2,
         "--size needs WIDTHxHEIGHT in pixels from 200x150 to 8000x8000, such as 1200x600, not '1200x'"},
        {{"1", "--output", "a.png", "--size", "+800x600"},
         2,
         "--size needs WIDTHxHEIGHT in pixels from 200x150 to 8000x8000, such as 1200x600, not '+800x600'"},
        {{"1", "--output", "a.png", "--from", "yesterday"},
         2,
         "'yesterday' is no time: give --from as 2026-12-18T14:05:00Z, 2026-12-18T15:05:00+01:00 or, in "
         "local time, "
         "2026-12-18 15:05"},
        {{"1", "--output", "a.png", "--from", "2024-02-01", "--to", "2024-01-31"},
         2,
         "--from must be earlier than --to"},
        {{"1", "--output", in_folder("a.png"), "--from", "2030-01-01"},
         1,
         "session 1 ends at 2024-01-31 13:23:19+00:00, before --from"},
        {{"1", "--output", in_folder("journal.png")},
         1,
         "cannot write " + in_folder("journal.png") + ": it is the journal " + journal_path},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plot(c.arguments), c.status) << c.line;
        EXPECT_EQ(err_text, "halvenmark: " + c.line + "\n");
    }
    EXPECT_EQ(file_bytes(journal_path), journal_before);
    // The cases that name a.png in the folder all fail, so it must never have been created.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.png"));
    // With the journal deleted, an otherwise valid command ends with 1 and names the missing path.
    std::filesystem::remove(journal_path);
    EXPECT_EQ(plot({"1", "--output", in_folder("a.png")}), 1);
    EXPECT_EQ(err_text, "halvenmark: no journal at " + journal_path + "\n");
}

// As a scheduled job runs it: no display, no toolkit settings, nothing but the picture.
TEST_F(plot_command, the_program_draws_without_a_display) {
    record_spike();
    std::filesystem::create_directories(folder / "Data");
    // The program run from the folder looks for its journal at the relative path
    // Data/journal.sqlite, as the replay tests' messages also show.
    std::filesystem::rename(journal_path, folder / "Data" / "journal.sqlite");
    // env -i clears the whole environment, so no DISPLAY or QT_QPA_PLATFORM reaches the program.
    // Both output streams go to out.txt, which must stay empty.
    const std::string command = "cd '" + folder.string() + "' && env -i '" + std::string(HALVENMARK_PROGRAM) +
                                "' plot 1 --size 300x200 --output chart.png > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << file_bytes(folder / "out.txt");
    EXPECT_EQ(file_bytes(folder / "out.txt"), "");
    // in_folder names the same chart.png that the program wrote relative to the folder.
    EXPECT_EQ(QImage(QString::fromStdString(in_folder("chart.png"))).size(), QSize(300, 200));
}

}  // namespace
}  // namespace halvenmark
