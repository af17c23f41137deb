/*
 * A monospaced, single-selection list frame that keeps its row texts and the caller's identifiers
 * in two vectors that run parallel to the widget's items, so insert and clear keep row n of data,
 * ids and the widget together. Every selection change stores the selected row in
 * most_recent_selection, and the lookups fall back to that position when nothing is selected.
 */
#include "element_scroll_list.h"

#include <QHBoxLayout>
#include <iostream>

#include "element_placement.h"

namespace halvenmark::UIElements {

scroll_list::scroll_list(QWidget* master, const scroll_list_options& o)
    : QFrame(master), widget(new QListWidget(this)), row(o.row), column(o.column) {
    widget->setFont(kit_font("Courier New", 14, "normal"));
    widget->setStyleSheet("QListWidget { color: black; background-color: white; }");
    widget->setSelectionMode(QAbstractItemView::SingleSelection);
    widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    widget->setTextElideMode(Qt::ElideNone);
    scrollbar = widget->verticalScrollBar();
    const QFontMetrics metrics(widget->font());
    // The width is the given count of "0" characters plus the always-shown scroll bar, both frame
    // edges, twice the item spacing and four pixels. The height is the visible rows times the line
    // spacing plus both frame edges, so 10 rows at 17 px with a 1 px frame give 172 px.
    widget->setMinimumSize(character_width(widget->font(), o.width) + scrollbar->sizeHint().width() +
                               2 * widget->frameWidth() + 2 * widget->spacing() + 4,
                           o.height * metrics.lineSpacing() + 2 * widget->frameWidth());
    QObject::connect(widget, &QListWidget::itemSelectionChanged, widget, [this] { on_change(); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    place_on_grid(master, this, {o.row, o.column, o.rowspan, o.columnspan, "NSEW", 0, 0});
}

void scroll_list::insert(const std::string& value, const row_identifier& identifier) {
    data.push_back(value);
    ids.push_back(identifier);
    widget->addItem(QString::fromStdString(value));
}

void scroll_list::clear() {
    data.clear();
    ids.clear();
    widget->clear();
}

void scroll_list::on_change() {
    if (auto position = selected_position()) {
        std::cout << "Changing to " << *position << std::endl;
        most_recent_selection = *position;
    }
}

std::optional<int> scroll_list::selected_position() const {
    const auto selected = widget->selectionModel()->selectedRows();
    if (selected.isEmpty()) return std::nullopt;
    return selected.front().row();
}

// The remembered position is used only while it indexes a row, so after clear() it yields nothing
// until enough rows are inserted again. Because it starts at 0, a filled list with no selection
// answers with its first row.
std::optional<int> scroll_list::chosen_position() const {
    if (auto position = selected_position()) return position;
    if (most_recent_selection >= 0 && most_recent_selection < static_cast<int>(data.size()))
        return most_recent_selection;
    return std::nullopt;
}

std::optional<std::string> scroll_list::get_value() const {
    if (auto position = chosen_position()) return data[*position];
    return std::nullopt;
}

std::optional<row_identifier> scroll_list::get_identifier_of_selected() const {
    if (auto position = selected_position()) std::cout << *position << std::endl;
    if (auto position = chosen_position()) return ids[*position];
    return std::nullopt;
}

int scroll_list::get_quantity_selected() const { return selected_position() ? 1 : 0; }

}  // namespace halvenmark::UIElements
