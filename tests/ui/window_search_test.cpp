// The search screen at work: the list, its refresh, the nickname panel, the choice, and
// the main screen's basic mode.
#include <QGridLayout>

#include "window_fixture.h"

namespace halvenmark {
namespace {

using strings = std::vector<std::string>;

// The second sensor's nickname is a single space, which is how a sensor with no nickname appears
// in the list.
const std::vector<device_record> two_sensors = {
    {0, "QL8801 Quillaro ultrasonic", "AB12CD34", "Tank north"},
    {1, "KD0214 Glimmeron lidar", "EF56GH78", " "},
};

class search_test : public window_test {
protected:
    void prompt(const std::vector<device_record>& devices) {
        // prompt_for_sensor_selection opens the search screen with the list, while
        // list_of_quillaros only refreshes the list.
        deliver(data_message("prompt_for_sensor_selection", devices));
    }
    void list(const std::vector<device_record>& devices) {
        deliver(data_message("list_of_quillaros", devices));
    }
    // Selects the row in the list widget itself, the way the operator's click would.
    void select_row(int row) { window->search_results->widget->setCurrentRow(row); }
    // The list requests posted since the last call; the tank's own updates are not counted.
    int list_requests() {
        int requests = 0;
        // Reading posted_cmds drains every post, so other commands are discarded here and not
        // counted.
        for (const auto& cmd : posted_cmds()) requests += cmd == "request_list_of_quillaros" ? 1 : 0;
        return requests;
    }
};

// Fields are padded to widths 4, 33, 11 and 25 and never cut: the 5-digit id and the 40-character
// description run past their columns, and the later fields just follow.
TEST_F(search_test, a_row_lines_up_its_four_fields_and_keeps_serial_and_nickname_apart) {
    prompt(two_sensors);
    ASSERT_EQ(window->search_results->data.size(), 2u);
    EXPECT_EQ(window->search_results->data[0],
              "0   QL8801 Quillaro ultrasonic       AB12CD34   Tank north               ");
    EXPECT_EQ(window->search_results->data[1].substr(0, 48),
              "1   KD0214 Glimmeron lidar           EF56GH78   ");
    // Besides the row text, ids keeps the serial and the nickname as a separate pair.
    EXPECT_EQ(window->search_results->ids[1], (UIElements::row_identifier{"EF56GH78", " "}));
    const device_record long_desc{12345, std::string(40, 'x'), "SN", "n"};
    list({long_desc});
    EXPECT_EQ(window->search_results->data[0],
              "12345" + std::string(40, 'x') + "SN         n" + std::string(24, ' '));
}

TEST_F(search_test, the_prompt_shows_the_search_screen_centred_in_a_full_size_window) {
    // The window is shrunk first so the prompt is seen to enlarge it to 1250 × 950.
    window->resize(400, 300);
    prompt({});
    EXPECT_TRUE(window->search.is_search_frame_visible);
    EXPECT_TRUE(window->sensor_search_frame->isVisibleTo(window.get()));
    EXPECT_FALSE(window->main_ui_Frame->isVisibleTo(window.get()));
    EXPECT_EQ(window->size(), QSize(1250, 950));
    auto* grid = qobject_cast<QGridLayout*>(window->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->itemAt(grid->indexOf(window->sensor_search_frame))->alignment(), Qt::AlignCenter);
    EXPECT_EQ(grid->itemAt(grid->indexOf(window->main_ui_Frame))->alignment(), Qt::Alignment());
}

// Identical records leave the widget untouched, so the selection survives; changed records rebuild
// the rows, which clears the selection but keeps the current row.
TEST_F(search_test, an_unchanged_list_is_left_alone_and_a_changed_one_rebuilt) {
    prompt(two_sensors);
    select_row(1);
    list(two_sensors);
    EXPECT_EQ(window->search_results->get_quantity_selected(), 1)
        << "the same records keep the live selection";

    auto renamed = two_sensors;
    renamed[1].nickname = "Silo";
    list(renamed);
    EXPECT_EQ(window->search_results->get_quantity_selected(), 0);
    EXPECT_EQ(window->search_results->get_value(), window->search_results->data[1]) << "the position is kept";
    EXPECT_EQ(window->search.search_results_history, renamed);

    // The list shrinks to one row while the kept current row is 1, so no row is current.
    list({two_sensors[0]});
    EXPECT_EQ(window->search_results->data.size(), 1u);
    EXPECT_EQ(window->search_results->get_value(), std::nullopt) << "the kept position is past the end";
}

TEST_F(search_test, the_list_is_asked_for_once_a_second_while_the_screen_is_shown) {
    // Five seconds pass first so the refresh interval has certainly elapsed; the check then shows
    // it is held back only by the main screen being shown.
    time.advance(5);
    poll();
    EXPECT_EQ(list_requests(), 0) << "not on the main screen";
    prompt(two_sensors);
    EXPECT_EQ(list_requests(), 0) << "the refresh comes before the message in a poll";
    poll();
    EXPECT_EQ(list_requests(), 1);
    time.advance(1);
    poll();
    // Exactly one second after the last request is not enough; the refresh needs more than a
    // second.
    EXPECT_EQ(list_requests(), 0) << "only after more than a second";
    time.advance(0.01);
    poll();
    EXPECT_EQ(list_requests(), 1);
}

TEST_F(search_test, a_selection_reveals_the_nickname_panel_and_brings_its_nickname) {
    prompt(two_sensors);
    EXPECT_FALSE(window->search.is_sensor_settings_frame_visible);
    select_row(0);
    // The poll picks up the new selection, reveals the nickname panel and copies the row's
    // nickname into the entry.
    poll();
    EXPECT_TRUE(window->search.is_sensor_settings_frame_visible);
    EXPECT_TRUE(window->sensor_settings_frame->isVisibleTo(window->sensor_search_frame));
    EXPECT_EQ(window->sensor_nickname_entry->get(), "Tank north");

    window->sensor_nickname_entry->set("typing");
    poll();
    // The entry is refilled only when the selected row changes, so the operator's typing survives
    // polls on the same row.
    EXPECT_EQ(window->sensor_nickname_entry->get(), "typing") << "the same row leaves the entry alone";

    select_row(1);
    poll();
    EXPECT_EQ(window->sensor_nickname_entry->get(), " ") << "a sensor without a nickname brings one blank";
}

// Each poll after more than half a second adds a dot, and after three dots the count wraps back to
// none.
TEST_F(search_test, the_searching_text_counts_dots_every_half_second) {
    const strings expected = {"Searching for Sensors.", "Searching for Sensors..", "Searching for Sensors...",
                              "Searching for Sensors", "Searching for Sensors."};
    for (const auto& text : expected) {
        time.advance(0.51);
        poll();
        EXPECT_EQ(window->sensor_search_label->text(), text);
    }
    // With only 0.2 s since the last step the text stays the same.
    time.advance(0.2);
    poll();
    EXPECT_EQ(window->sensor_search_label->text(), expected.back());
}

TEST_F(search_test, select_sends_the_row_or_the_first_row_and_returns_to_the_main_screen) {
    const struct {
        const char* name;
        int selected;
        std::size_t sent_row;
    } cases[] = {{"never clicked", -1, 0}, {"second row", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        search_test::prompt(two_sensors);
        if (c.selected >= 0) select_row(c.selected);
        take_posted();
        window->sensor_select_button->widget->click();
        const auto posted = take_posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].cmd, "sensor_selection_result");
        EXPECT_EQ(posted[0].get<std::string>("data"), window->search_results->data[c.sent_row]);
        EXPECT_FALSE(window->search.is_search_frame_visible);
        EXPECT_TRUE(window->main_ui_Frame->isVisibleTo(window.get()));
    }
}

// With no rows, neither button posts anything and the search screen stays up.
TEST_F(search_test, select_and_assign_on_an_empty_list_do_nothing) {
    prompt({});
    take_posted();
    window->sensor_select_button->widget->click();
    window->assign_name_button->widget->click();
    EXPECT_EQ(posted_cmds(), strings{});
    EXPECT_TRUE(window->search.is_search_frame_visible);
    EXPECT_TRUE(window->sensor_search_frame->isVisibleTo(window.get()));
}

TEST_F(search_test, assign_name_sends_the_serial_number_and_the_entry_as_it_stands) {
    // The entry's text is sent as it stands, including an empty name.
    const struct { std::string name; } cases[] = {{"Silo 3"}, {""}};
    prompt(two_sensors);
    select_row(1);
    poll();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        take_posted();
        window->sensor_nickname_entry->set(c.name);
        window->assign_name_button->widget->click();
        const auto posted = take_posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].cmd, "assign_sensor_nickname");
        EXPECT_EQ(posted[0].get<std::string>("sn"), "EF56GH78");
        EXPECT_EQ(posted[0].get<std::string>("name"), c.name);
        EXPECT_TRUE(window->search.is_search_frame_visible) << "the screen stays";
    }
}

// Basic mode by click, Space and assistive technology: accessibility_test.cpp.

TEST_F(search_test, basic_mode_survives_the_search_screen_at_full_size) {
    // Basic mode hides the central pane; the test checks it stays hidden after the search screen
    // comes and goes, and that the window keeps its full size.
    window->basic_mode_checkbox->widget->click();
    prompt(two_sensors);
    EXPECT_EQ(window->size(), QSize(1250, 950));
    window->sensor_select_button->widget->click();
    EXPECT_EQ(window->size(), QSize(1250, 950));
    EXPECT_FALSE(window->central_pane_frame->isVisibleTo(window->main_ui_Frame));
}

}  // namespace
}  // namespace halvenmark
