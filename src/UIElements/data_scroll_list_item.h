#pragma once

#include <any>
#include <string>

namespace halvenmark::UIElements {

// One row of a triple_scroll_list: the caller's value and the three column texts.
struct scroll_list_item {
    scroll_list_item(std::any data, std::string name, std::string name2 = "NONE", std::string name3 = "NONE")
        : data(std::move(data)), name(std::move(name)), name2(std::move(name2)), name3(std::move(name3)) {}

    std::any data;
    std::string name;
    std::string name2;
    std::string name3;
};

}  // namespace halvenmark::UIElements
