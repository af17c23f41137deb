#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "UIElements.h"

namespace halvenmark::UIElements {
namespace {

void fill(scroll_list& list, int rows, const std::string& prefix) {
    list.clear();
    for (int i = 0; i < rows; ++i) list.insert(prefix + std::to_string(i), {"SN" + std::to_string(i), " "});
}

TEST(scroll_list, empty_list_has_no_choice) {
    QWidget host;
    scroll_list list(&host);
    EXPECT_EQ(list.get_value(), std::nullopt);
    EXPECT_EQ(list.get_identifier_of_selected(), std::nullopt);
    EXPECT_EQ(list.get_quantity_selected(), 0);
}

TEST(scroll_list, untouched_list_answers_with_its_first_row) {
    QWidget host;
    scroll_list list(&host);
    fill(list, 3, "row ");
    EXPECT_EQ(list.get_value(), "row 0");
    EXPECT_EQ(list.get_identifier_of_selected(), (row_identifier{"SN0", " "}));
    EXPECT_EQ(list.get_quantity_selected(), 0);
}

TEST(scroll_list, remembered_selection_survives_a_rebuild) {
    QWidget host;
    scroll_list list(&host);
    fill(list, 5, "old ");
    testing::internal::CaptureStdout();
    list.widget->setCurrentRow(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Changing to 3\n");
    EXPECT_EQ(list.get_quantity_selected(), 1);
    EXPECT_EQ(list.get_value(), "old 3");

    fill(list, 5, "new ");
    EXPECT_EQ(list.get_quantity_selected(), 0);
    EXPECT_EQ(list.most_recent_selection, 3);
    EXPECT_EQ(list.get_value(), "new 3");
    EXPECT_EQ(list.get_identifier_of_selected(), (row_identifier{"SN3", " "}));

    fill(list, 2, "short ");
    EXPECT_EQ(list.get_value(), std::nullopt);
    EXPECT_EQ(list.get_identifier_of_selected(), std::nullopt);
}

TEST(scroll_list, live_selection_wins_over_the_remembered_one) {
    QWidget host;
    scroll_list list(&host);
    fill(list, 4, "row ");
    list.widget->setCurrentRow(1);
    list.widget->clearSelection();  // a cleared selection stores nothing
    EXPECT_EQ(list.most_recent_selection, 1);
    list.widget->setCurrentRow(2);
    EXPECT_EQ(list.get_value(), "row 2");
}

TEST(serial_display, insert_drops_code_zero_and_clear_leaves_only_the_new_text) {
    QWidget host;
    serial_display log(&host, {.width = 22, .height = 2});
    log.insert(std::string("Teach\0 Com\0plete!", 17));
    EXPECT_EQ(log.text(), "Teach Complete!");
    log.insert("\nsecond line");
    EXPECT_EQ(log.text(), "Teach Complete!\nsecond line");
    EXPECT_TRUE(log.clear());
    log.insert("History Cleared");
    EXPECT_EQ(log.text(), "History Cleared");
    EXPECT_TRUE(log.widget->isReadOnly());
    log.see(serial_display::end);
}

TEST(triple_scroll_list, shares_the_width_five_three_two) {
    EXPECT_EQ(triple_scroll_list::share_width(20).first, 10);
    EXPECT_EQ(triple_scroll_list::share_width(20).second, 6);
    EXPECT_EQ(triple_scroll_list::share_width(20).third, 4);
    EXPECT_EQ(triple_scroll_list::share_width(15).first, 7);
    EXPECT_EQ(triple_scroll_list::share_width(15).second, 4);
    EXPECT_EQ(triple_scroll_list::share_width(15).third, 3);
}

TEST(triple_scroll_list, answers_the_record_selected_in_the_first_column) {
    QWidget host;
    triple_scroll_list list(&host, {.width = 20});
    list.insert(scroll_list_item(std::string("a"), "first"));
    list.insert(scroll_list_item(std::string("b"), "second", "two", "2"));
    EXPECT_EQ(list.get_value(), std::nullopt);
    EXPECT_FALSE(list.widget2->isEnabled());
    EXPECT_EQ(list.widget2->item(0)->text(), "NONE");
    list.widget->setCurrentRow(1);
    testing::internal::CaptureStdout();
    const auto chosen = list.get_value();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(std::any_cast<std::string>(chosen->data), "b");
    EXPECT_EQ(chosen->name3, "2");
    list.clear();
    EXPECT_TRUE(list.data.empty());
    EXPECT_EQ(list.widget3->count(), 0);
}

}  // namespace
}  // namespace halvenmark::UIElements
