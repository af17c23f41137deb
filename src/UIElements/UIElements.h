#pragma once

// The whole widget kit under one include.
#include "data_scroll_list_item.h"
#include "element_button.h"
#include "element_checkbox.h"
#include "element_click.h"
#include "element_dropdown.h"
#include "element_image.h"
#include "element_label.h"
#include "element_line_graph.h"
#include "element_scroll_list.h"
#include "element_serial_display.h"
#include "element_status_indicator.h"
#include "element_text_entry.h"
#include "element_triple_scroll_list.h"
#include "element_vertical_level_indicator.h"
