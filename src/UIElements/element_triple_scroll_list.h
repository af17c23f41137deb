#pragma once

#include <QFrame>
#include <QListWidget>
#include <QScrollBar>
#include <optional>
#include <vector>

#include "data_scroll_list_item.h"

namespace halvenmark::UIElements {

struct triple_scroll_list_options {
    int width = 15;   // characters, shared out 5 : 3 : 2 among the columns
    int height = 10;  // visible rows
    int row = 0;
    int column = 0;
    int rowspan = 10;
    int columnspan = 1;
};

// Three side-by-side list columns; only the first takes selections and scrolls, the middle
// one is disabled (its texts show greyed).
class triple_scroll_list : public QFrame {
public:
    explicit triple_scroll_list(QWidget* master, const triple_scroll_list_options& options = {});

    void insert(const scroll_list_item& item);
    void clear();
    // The record of the row selected in the first column; nothing without a selection.
    std::optional<scroll_list_item> get_value() const;

    // Column widths in characters for a total width: 5/10, 3/10 and 2/10, rounded down.
    struct column_widths {
        int first, second, third;
    };
    static column_widths share_width(int width);

    std::vector<scroll_list_item> data;
    QListWidget* widget;
    QListWidget* widget2;
    QListWidget* widget3;
    QScrollBar* scrollbar;
    const int row;
    const int column;
    const column_widths widths;
};

}  // namespace halvenmark::UIElements
