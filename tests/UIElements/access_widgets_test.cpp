// The kit's part in keyboard and screen-reader access: wrappers that assistive technology
// passes over, the reading Tab order of a grid, and Enter handlers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QWidget>
#include <vector>

#include "UIElements.h"

namespace halvenmark::UIElements {
namespace {

TEST(accessible_role, a_wrapper_is_an_unnamed_filler_around_its_named_control) {
    QWidget master;
    button b(&master, {.text = "Clear History"});
    QAccessibleInterface* wrapper = QAccessible::queryAccessibleInterface(&b);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->role(), QAccessible::Client);
    EXPECT_EQ(wrapper->text(QAccessible::Name), "");
    ASSERT_EQ(wrapper->childCount(), 1);
    EXPECT_EQ(wrapper->child(0)->object(), b.widget);
    EXPECT_EQ(wrapper->child(0)->role(), QAccessible::Button);
    EXPECT_EQ(wrapper->child(0)->text(QAccessible::Name), "Clear History");
}

// Shared cells, spans and a frame with its own grid: the order is column by column, top to
// bottom, and the inner frame is read whole where it sits.
TEST(reading_tab_order, goes_column_by_column_and_reads_an_inner_grid_in_place) {
    QWidget master;
    text_entry late_in_column_0(&master, {.row = 3, .column = 0});
    button top_of_column_1(&master, {.row = 0, .column = 1});
    button early_in_column_0(&master, {.row = 1, .column = 0});
    label not_focusable(&master, {.row = 0, .column = 0});
    auto* inner = new QFrame(&master);
    grid_of(&master)->addWidget(inner, 2, 0);
    checkbox inner_right(inner, {.row = 0, .column = 1});
    checkbox inner_left(inner, {.row = 0, .column = 0});
    set_reading_tab_order(&master);

    const std::vector<QWidget*> expected = {early_in_column_0.widget, inner_left.widget, inner_right.widget,
                                            late_in_column_0.widget, top_of_column_1.widget};
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i + 1]) << "after " << i;
    }
}

TEST(on_enter_key, runs_on_return_and_keypad_enter_only) {
    QWidget master;
    scroll_list list(&master);
    int runs = 0;
    on_enter_key(list.widget, [&runs] { ++runs; });
    QTest::keyClick(list.widget, Qt::Key_Return);
    QTest::keyClick(list.widget, Qt::Key_Enter);
    QTest::keyClick(list.widget, Qt::Key_Space);
    QTest::keyClick(list.widget, Qt::Key_Down);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace halvenmark::UIElements
