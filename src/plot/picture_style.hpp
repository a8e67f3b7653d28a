// The sizes of the orbit picture's marks and text, which its layout measures
// and its writer draws with, and the passes' colours.
#pragma once

namespace plot::style {

// Marks [px].
constexpr double start_radius = 7;
constexpr double perigee_radius = 5;
constexpr double return_radius = 3.5;
constexpr double moon_ring_radius = 9;
constexpr double end_half_side = 4;
constexpr double arrow_length = 11;
constexpr double arrow_half_width = 4.5;
constexpr double day_tick_half = 4;  // across the path, either side
constexpr double labelled_tick_half = 7;

// Text [px].
constexpr double title_size = 26;
constexpr double subtitle_size = 16;
// Read at about 800 px, the picture is shown at some 0.8 of its size.
constexpr double tick_size = 14;
constexpr double label_size = 15;
constexpr double label_line = 19;  // baseline to baseline
constexpr double label_pad = 5;
constexpr double note_size = 14;
constexpr double note_line = 19;
constexpr double day_label_size = 14.5;
constexpr double day_label_pad = 2;

// The passes in the enlargement, each its own colour and width: a later
// pass along an earlier one's track is drawn narrower on top of it.
constexpr const char* pass_colours[] = {"#1f4e9c", "#e66101", "#1b9e77", "#7b3294"};
constexpr double widest_pass = 5.5;  // [px]
constexpr double narrowest_pass = 1.8;
constexpr double pass_narrowing = 1.85;

}  // namespace plot::style
