/*
 * Builds three fixed-size list columns and one outer vertical scroll bar in a row, with the
 * columns' own bars turned off. It keeps a vector of records whose indices follow the rows. insert
 * adds one record and one text to each column, clear empties all four together, and get_value maps
 * the first column's selected row back to its record. The outer bar mirrors the first column's
 * hidden bar.
 */
#include "element_triple_scroll_list.h"

#include <QHBoxLayout>
#include <iostream>

#include "element_placement.h"

namespace halvenmark::UIElements {

namespace {

QListWidget* column_list(QWidget* parent, int characters, int rows) {
    auto* list = new QListWidget(parent);
    list->setStyleSheet("QListWidget { color: black; background-color: white; }");
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width is the characters plus the frame on both sides; the height is exactly `rows`
    // lines, so with 10 rows a list shows 10 lines before it needs scrolling.
    list->setFixedSize(character_width(list->font(), characters) + 2 * list->frameWidth(),
                       rows * QFontMetrics(list->font()).lineSpacing() + 2 * list->frameWidth());
    return list;
}

}  // namespace

triple_scroll_list::column_widths triple_scroll_list::share_width(int width) {
    // Integer division rounds each share down, so a width of 15 gives 7, 4 and 3, one character
    // short of the total.
    return {width * 5 / 10, width * 3 / 10, width * 2 / 10};
}

triple_scroll_list::triple_scroll_list(QWidget* master, const triple_scroll_list_options& o)
    : QFrame(master), row(o.row), column(o.column), widths(share_width(o.width)) {
    widget = column_list(this, widths.first, o.height);
    widget2 = column_list(this, widths.second, o.height);
    widget3 = column_list(this, widths.third, o.height);
    widget->setSelectionMode(QAbstractItemView::SingleSelection);
    widget2->setEnabled(false);
    widget3->setSelectionMode(QAbstractItemView::SingleSelection);
    scrollbar = new QScrollBar(Qt::Vertical, this);
    // The bar follows and moves the first column only.
    QScrollBar* own = widget->verticalScrollBar();
    QObject::connect(own, &QScrollBar::rangeChanged, scrollbar, &QScrollBar::setRange);
    QObject::connect(own, &QScrollBar::valueChanged, scrollbar, &QScrollBar::setValue);
    // These links point both ways without looping, because a scroll bar emits valueChanged only
    // when its value actually changes.
    QObject::connect(scrollbar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* part : {static_cast<QWidget*>(widget), static_cast<QWidget*>(widget2),
                          static_cast<QWidget*>(widget3), static_cast<QWidget*>(scrollbar)})
        layout->addWidget(part);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, "", 0, 0});
}

void triple_scroll_list::insert(const scroll_list_item& item) {
    data.push_back(item);
    widget->addItem(QString::fromStdString(item.name));
    widget2->addItem(QString::fromStdString(item.name2));
    widget3->addItem(QString::fromStdString(item.name3));
}

void triple_scroll_list::clear() {
    data.clear();
    widget->clear();
    widget2->clear();
    widget3->clear();
}

std::optional<scroll_list_item> triple_scroll_list::get_value() const {
    const auto selected = widget->selectionModel()->selectedRows();
    if (selected.isEmpty()) return std::nullopt;
    const int position = selected.front().row();
    std::cout << position << std::endl;
    return data[position];
}

}  // namespace halvenmark::UIElements
