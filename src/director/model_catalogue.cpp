/*
 * Builds the sensor catalogue from grouped profiles. Each profile's shared fields are stamped onto
 * every one of its part numbers, and the rows are then sorted by part-number text. The sorted
 * table is built on the first call to part_number_list and kept from then on. find_model scans it
 * in that order and returns the first row whose part number appears inside a connection name.
 */
#include "model_catalogue.h"

#include <algorithm>

namespace halvenmark {

namespace {

// Rows of one profile share every field but the part number.
struct profile {
    model_row fields;
    std::vector<int> part_numbers;  // the digits after "KD"
};

// Leaves the part number empty, since build_catalogue fills it in for each row; the arguments
// follow model_row's field order after the part number.
model_row fields(number_value ratio, int64_t baud, bool commandable, int64_t max_range, bool toggle,
                 int64_t constant, int64_t offset, int64_t minimum, int64_t digits) {
    return model_row{"", ratio, baud, commandable, max_range, toggle, constant, offset, minimum, digits};
}

// Millimetres per output unit: the inch ratio is a fractional double, while centimetres and
// millimetres stay whole int64_t values inside the number_value.
const number_value inches = 25.4;
const number_value centimetres = int64_t{10};
const number_value millimetres = int64_t{1};

// Each entry pairs the shared fields with the numbers after "KD" that take them. Only
// build_catalogue calls this, so the list is built only once.
std::vector<profile> profiles() {
    return {
        {fields(inches, 9600, false, 255, false, 0, 0, 0, 3),
         {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 125, 126, 127, 128, 129, 130, 131}},
        {fields(centimetres, 9600, false, 765, false, 0, 0, 0, 3),
         {111, 112, 113, 114, 115, 118, 119, 120, 121, 122}},
        {fields(centimetres, 9600, false, 1068, false, 0, 0, 0, 4), {116, 117, 123, 124}},
        {fields(millimetres, 9600, false, 5000, false, 0, 0, 0, 4),
         {132, 133, 134, 135, 136, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 171}},
        {fields(millimetres, 57600, false, 5000, false, 0, 0, 0, 4), {137, 138, 139, 140, 141}},
        {fields(inches, 57600, false, 255, false, 0, 0, 0, 3), {142, 143, 144}},
        {fields(inches, 57600, false, 255, false, 0, 0, 0, 4), {155}},
        {fields(centimetres, 9600, false, 1650, false, 0, 0, 0, 4), {156, 157}},
        {fields(millimetres, 9600, true, 6500, false, 56, 0, 750, 4), {158, 160}},
        {fields(centimetres, 9600, true, 650, false, 58, 696, 75, 3), {159}},
        {fields(millimetres, 9600, true, 16500, true, 112, 0, 750, 5), {161, 162}},
        {fields(millimetres, 9600, false, 5000, false, 0, 0, 750, 4),
         {163, 167, 168, 187, 188, 189, 190, 191, 192, 193, 194, 196, 200, 203, 204, 205, 206, 207, 208}},
        {fields(millimetres, 9600, false, 9999, false, 0, 0, 750, 4),
         {164, 165, 166, 169, 172, 174, 195, 197, 198, 199, 201, 202}},
        {fields(millimetres, 9600, false, 1525, false, 0, 0, 750, 4), {170, 173}},
        {fields(centimetres, 9600, false, 765, false, 0, 0, 750, 3),
         {175, 176, 177, 178, 180, 181, 182, 186}},
        {fields(centimetres, 9600, false, 1068, false, 0, 0, 750, 4), {179, 185}},
        {fields(centimetres, 9600, false, 1041, false, 0, 0, 750, 4), {183, 184}},
        {fields(centimetres, 9600, false, 350, false, 0, 0, 750, 3), {209, 210}},
        {fields(centimetres, 57600, false, 500, false, 0, 0, 750, 3), {211}},
        {fields(centimetres, 9600, false, 500, false, 0, 0, 750, 3), {212, 213}},
        {fields(centimetres, 115200, false, 500, false, 0, 0, 750, 3), {214}},
        {fields(centimetres, 38400, false, 500, false, 0, 0, 750, 3), {215}},
    };
}

std::vector<model_row> build_catalogue() {
    std::vector<model_row> rows;
    for (const profile& p : profiles()) {
        for (int number : p.part_numbers) {
            model_row row = p.fields;
            // Every listed number has three digits, so 101 gives "KD0101"; with all names the same
            // length, sorting them as text also sorts them by number.
            row.part_number = "KD0" + std::to_string(number);
            rows.push_back(std::move(row));
        }
    }
    // The lookup takes the first match, so the table order is part of its meaning.
    std::sort(rows.begin(), rows.end(),
              [](const model_row& a, const model_row& b) { return a.part_number < b.part_number; });
    return rows;
}

}  // namespace

const std::vector<model_row>& part_number_list() {
    // A function-local static, initialised once even when first calls race, as the language
    // guarantees; it lives for the whole program, so the reference and the pointers find_model
    // returns stay valid.
    static const std::vector<model_row> rows = build_catalogue();
    return rows;
}

const model_row* find_model(std::string_view connection_name) {
    for (const model_row& row : part_number_list())
        if (connection_name.find(row.part_number) != std::string_view::npos) return &row;
    return nullptr;
}

}  // namespace halvenmark
