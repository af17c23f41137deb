// The kit's part in keyboard and screen-reader access: wrappers that assistive technology
// passes over, the reading Tab order of a grid, clickable pictures and labels, and Enter
// handlers.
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

// The logo and the link labels open their address by every means a button offers: Tab
// reaches them, Enter, Return and Space press them, and assistive technology sees a named
// link with a Press action.
TEST(make_clickable, tab_keys_mouse_and_the_press_action_all_run_the_handler) {
    QWidget master;
    label link(&master, {.text = "For Drivers: https://example.com/drivers"});
    int runs = 0;
    make_clickable(link.widget, [&runs] { ++runs; });
    EXPECT_EQ(link.widget->focusPolicy(), Qt::StrongFocus);

    const struct {
        Qt::Key key;
        int runs_after;
    } keys[] = {
        {Qt::Key_Return, 1}, {Qt::Key_Enter, 2}, {Qt::Key_Space, 3}, {Qt::Key_A, 3}, {Qt::Key_Tab, 3}};
    for (const auto& k : keys) {
        QTest::keyClick(link.widget, k.key);
        EXPECT_EQ(runs, k.runs_after) << k.key;
    }
    QTest::mouseClick(link.widget, Qt::RightButton);
    EXPECT_EQ(runs, 3);
    QTest::mouseClick(link.widget, Qt::LeftButton);
    EXPECT_EQ(runs, 4);

    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(link.widget);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Link);
    EXPECT_EQ(access->text(QAccessible::Name), "For Drivers: https://example.com/drivers");
    EXPECT_TRUE(access->state().focusable);
    ASSERT_NE(access->actionInterface(), nullptr);
    ASSERT_TRUE(access->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs, 5);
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
