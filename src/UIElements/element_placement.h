#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>
#include <string>
#include <string_view>

// The kit's constructor convention: every wrapper is a frame that puts itself on its
// master's grid when it is built. These helpers turn the kit's terms (cells, compass sides,
// margins, characters, colour names) into Qt's.
namespace halvenmark::UIElements {

// An outer margin in pixels: one number for both sides, or a (before, after) pair.
struct padding {
    int before = 0;
    int after = 0;
    padding(int both) : before(both), after(both) {}
    padding(int first, int second) : before(first), after(second) {}
};

// The mouse cursor over a wrapper: the parent's, or the pointing hand of clickable items.
enum class cursor_kind { inherit, pointing_hand };

struct grid_placement {
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    std::string sticky = "";
    padding padx = 0;
    padding pady = 0;
};

// The sides of a cell a wrapper clings to, as alignment in the cell: one letter of an axis
// aligns to that side, both letters stretch across the axis, none centres. Either case.
Qt::Alignment sticky_alignment(std::string_view sticky);
// Where content sits inside a widget larger than it: "center" or a compass point.
Qt::Alignment anchor_alignment(std::string_view anchor);

// The master's grid, made on first use.
QGridLayout* grid_of(QWidget* master);
// Puts the frame on the master's grid. Qt keeps a hidden widget's grid item, so hide() and
// show() of the frame return it to exactly this cell, spans, sides and margins.
void place_on_grid(QWidget* master, QFrame* frame, const grid_placement& place);

// The frame's own layout; its margins stand for the grid padding around the wrapper (the
// frame paints no background, so the margins look like the space between cells).
QVBoxLayout* frame_layout(QFrame* frame, padding padx, padding pady);

QFont kit_font(const std::string& family, int points, std::string_view weight);
// Colour names ("white", "White", "blue") and "#RRGGBB".
QColor kit_color(const std::string& name);
// A style sheet colour value for a kit colour.
QString css_color(const std::string& name);
void set_cursor(QWidget* widget, cursor_kind cursor);

// Widths in characters and heights in text lines of the widget's font.
int character_width(const QFont& font, int characters);
int line_height(const QFont& font, int lines);

}  // namespace halvenmark::UIElements
