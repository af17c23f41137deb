/*
 * Checks the widget kit's basic wrappers one behaviour at a time. It covers how a sticky string
 * becomes a grid alignment, and how each wrapper takes and keeps its cell, text, font and margins
 * in its master's grid, even through hiding and showing. It also checks how buttons and check
 * boxes run their commands, the input rules of drop-downs, images and text entries, and that a
 * status indicator given its present colour is not restyled.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <stdexcept>

#include "UIElements.h"

namespace halvenmark::UIElements {
namespace {

// A grid position with its spans, compared member by member so one assertion checks all four.
struct cell {
    int row, column, rowspan, columnspan;
    bool operator==(const cell&) const = default;
};

// Asks the master's grid where it holds the given widget; the tests pass the wrapper itself, since
// the wrapper, not its inner control, is what sits in the master's grid.
cell cell_of(QWidget* master, QWidget* frame) {
    cell c{};
    auto* grid = grid_of(master);
    grid->getItemPosition(grid->indexOf(frame), &c.row, &c.column, &c.rowspan, &c.columnspan);
    return c;
}

TEST(sticky_alignment, maps_sides_to_alignment_and_stretch) {
    // Upper and lower case name the same side. A lone E or W aligns that side and centres
    // vertically; E with W drops the horizontal alignment and N with S the vertical one, so "NSEW"
    // leaves none and the widget fills its cell.
    const struct {
        const char* sticky;
        Qt::Alignment expected;
    } cases[] = {
        {"", Qt::AlignCenter},
        {"W", Qt::AlignLeft | Qt::AlignVCenter},
        {"E", Qt::AlignRight | Qt::AlignVCenter},
        {"nw", Qt::AlignLeft | Qt::AlignTop},
        {"sw", Qt::AlignLeft | Qt::AlignBottom},
        {"SEW", Qt::AlignBottom},
        {"NSE", Qt::AlignRight},
        {"NSEW", Qt::Alignment{}},
    };
    for (const auto& c : cases) EXPECT_EQ(sticky_alignment(c.sticky), c.expected) << c.sticky;
}

TEST(label, places_itself_with_its_text_and_margins) {
    QWidget host;
    auto* range =
        new label(&host, {.text = "Range", .width = 5, .row = 0, .column = 2, .fontsize = 11, .sticky = "E"});
    EXPECT_EQ(range->text(), "Range");
    EXPECT_EQ(range->widget->accessibleName(), "Range");
    EXPECT_EQ(range->widget->font().pointSize(), 11);
    EXPECT_TRUE(range->widget->font().bold());
    EXPECT_EQ((cell{0, 2, 1, 1}), cell_of(&host, range));
    // Ten pixels left and right, though the options name no padding.
    EXPECT_EQ(range->layout()->contentsMargins(), QMargins(10, 0, 10, 0));
    range->set_text("Searching for Sensors...");
    range->set_color("#AAAAAA");
    EXPECT_EQ(range->text(), "Searching for Sensors...");
    EXPECT_EQ(range->widget->accessibleName(), "Searching for Sensors...");
    // The style sheet holds the colour in lower case, so the check looks for "#aaaaaa".
    EXPECT_TRUE(range->widget->styleSheet().contains("#aaaaaa"));
}

TEST(wrapper, hidden_then_shown_returns_to_the_same_cell) {
    QWidget host;
    host.resize(600, 300);
    auto* first = new label(&host, {.text = "History Controls", .row = 0, .column = 0, .columnspan = 2});
    auto* moving = new button(&host, {.text = "Teach", .row = 4, .column = 0, .sticky = "E", .padx = {0, 7}});
    (void)first;
    host.show();
    // Lets the layout run so the recorded geometry is the placed one, not the size before layout.
    QApplication::processEvents();
    const cell placed = cell_of(&host, moving);
    const Qt::Alignment sides = grid_of(&host)->itemAtPosition(4, 0)->alignment();
    const QRect geometry = moving->geometry();

    moving->hide();
    QApplication::processEvents();
    EXPECT_FALSE(moving->isVisible());
    moving->show();
    QApplication::processEvents();

    EXPECT_EQ(placed, cell_of(&host, moving));
    EXPECT_EQ(sides, grid_of(&host)->itemAtPosition(4, 0)->alignment());
    // padx {0, 7} becomes 0 on the left and 7 on the right.
    EXPECT_EQ(moving->layout()->contentsMargins(), QMargins(0, 0, 7, 0));
    EXPECT_EQ(geometry, moving->geometry());
}

TEST(button, grey_button_still_runs_its_command) {
    QWidget host;
    int clicks = 0;
    auto* teach = new button(&host, {.text = "Teach", .command = [&] { ++clicks; }});
    host.show();
    // The click below shows that a grey colour alone does not disable the button.
    teach->set_color("#AAAAAA");
    QTest::mouseClick(teach->widget, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(teach->color(), "#AAAAAA");
    EXPECT_TRUE(teach->widget->styleSheet().contains("color: white"));
    EXPECT_EQ(teach->widget->cursor().shape(), Qt::PointingHandCursor);
}

TEST(button, default_command_writes_do_nothing) {
    QWidget host;
    auto* plain = new button(&host);
    // The default command writes "Do nothing" and a newline to standard output, which the capture
    // collects.
    testing::internal::CaptureStdout();
    plain->widget->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Do nothing\n");
}

// A check box whose command notes the state it finds.
struct noting_checkbox {
    QWidget host;
    std::vector<bool> seen_by_command;
    // Members start in declaration order, so host exists before the box is made; the command
    // reaches box through this only when it runs, after box is set.
    checkbox* box = new checkbox(
        &host, {.text = "Basic Mode", .command = [this] { seen_by_command.push_back(box->get_value()); }});
};

TEST(checkbox, writing_state_ticks_without_running_command) {
    noting_checkbox noting;
    checkbox* box = noting.box;
    const std::vector<bool>& seen_by_command = noting.seen_by_command;
    EXPECT_FALSE(box->get_value());
    box->set_state(true);
    EXPECT_TRUE(box->get_value());
    EXPECT_EQ(box->state(), 1);
    // Writing the state runs no command.
    EXPECT_TRUE(seen_by_command.empty());
    // The operator's click runs the command once the state has changed.
    box->widget->click();
    // The box was ticked, so the click unticks it and the command, running after the change,
    // records false.
    EXPECT_EQ(seen_by_command, std::vector<bool>{false});
}

// Assistive technology toggles a box without a click; the box must still do what a click
// does, or box and window disagree.
TEST(checkbox, an_accessible_toggle_runs_the_command_as_a_click_does) {
    noting_checkbox noting;
    checkbox* box = noting.box;
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(box->widget);
    ASSERT_NE(access, nullptr);
    ASSERT_NE(access->actionInterface(), nullptr);
    ASSERT_TRUE(
        access->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(box->get_value());
    access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(box->get_value());
    EXPECT_EQ(noting.seen_by_command, (std::vector<bool>{true, false}));
}

TEST(dropdown, answers_empty_before_a_choice_and_rejects_no_options) {
    QWidget host;
    testing::internal::CaptureStdout();
    auto* menu = new dropdown(&host, {.options = {"9600", "115200"}});
    // The constructor prints each option on its own line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "9600\n115200\n");
    // No option is chosen at first: the value is empty, not the first option.
    EXPECT_EQ(menu->get_value(), "");
    menu->choose("115200");
    EXPECT_EQ(menu->get_value(), "115200");
    EXPECT_EQ(menu->widget->text(), "115200");
    EXPECT_THROW(dropdown(&host, {}), std::invalid_argument);
}

TEST(image, stretches_any_picture_to_exactly_the_given_size) {
    QTemporaryDir folder;
    const QString tall = folder.filePath("tall.png");
    // A 40 by 300 picture, far taller than wide, becomes 250 by 54: the aspect ratio is not kept.
    QImage(40, 300, QImage::Format_RGB32).save(tall);
    QWidget host;
    auto* logo = new image(&host, {.width = 250, .height = 54, .img_path = tall.toStdString()});
    EXPECT_EQ(logo->img.size(), QSize(250, 54));
    EXPECT_EQ(logo->widget->size(), QSize(250, 54));
}

TEST(image, missing_or_undecodable_file_is_an_error) {
    QTemporaryDir folder;
    const QString garbage = folder.filePath("garbage.png");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QWidget host;
    // A missing file and bytes that decode to no picture both throw std::runtime_error.
    EXPECT_THROW(image(&host, {.img_path = folder.filePath("absent.png").toStdString()}), std::runtime_error);
    EXPECT_THROW(image(&host, {.img_path = garbage.toStdString()}), std::runtime_error);
}

TEST(text_entry, set_works_in_every_state_and_only_editable_takes_typing) {
    QWidget host;
    auto* entry = new text_entry(&host, {.width = 10});
    host.show();
    entry->set("Loading");
    EXPECT_EQ(entry->get(), "Loading");

    entry->disable();
    // set still writes while the entry is disabled; the typed 9 is ignored.
    entry->set(number_value{int64_t{3000}});
    QTest::keyClicks(entry->widget, "9");
    EXPECT_EQ(entry->get(), "3000");
    EXPECT_FALSE(entry->widget->isEnabled());

    entry->set_readonly();
    // A double keeps its decimal point: 123.0 shows as "123.0", where the integer 3000 showed as
    // "3000".
    entry->set(number_value{123.0});
    QTest::keyClicks(entry->widget, "9");
    EXPECT_EQ(entry->get(), "123.0");
    EXPECT_TRUE(entry->widget->isEnabled());  // normal colours, not greyed
    EXPECT_TRUE(entry->widget->isReadOnly());

    entry->enable();
    // Position 5 is the end of "123.0", so the typed 4 makes "123.04".
    entry->widget->setCursorPosition(5);
    QTest::keyClicks(entry->widget, "4");
    EXPECT_EQ(entry->get(), "123.04");
}

// Counts style changes on the watched widget and returns false, so each event still reaches the
// widget.
class style_change_counter : public QObject {
public:
    int changes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange) ++changes;
        return false;
    }
};

TEST(status_indicator, same_colour_leaves_the_widget_untouched) {
    QWidget host;
    auto* status = new status_indicator(&host);
    host.show();
    EXPECT_EQ(status->text(), "INITIALIZING");
    style_change_counter counter;
    status->widget->installEventFilter(&counter);
    // Purple is taken as the indicator's present colour, so setting it again must cause no style
    // change.
    status->set_color("purple");
    EXPECT_EQ(counter.changes, 0);
    status->set_color("#559656");
    EXPECT_GT(counter.changes, 0);
    EXPECT_EQ(status->color(), "#559656");
    EXPECT_TRUE(status->widget->styleSheet().contains("#559656"));
}

}  // namespace
}  // namespace halvenmark::UIElements
