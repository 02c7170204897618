/*
 * Holds the shapes of the digits 0 to 9 and the letters A to J for both boards, and finds the
 * shape for a given board and key. Each shape is an array of points and lines in absolute screen
 * coordinates, so it carries its own place and cannot be reused elsewhere. kLabelGlyphs ties the
 * arrays to their board and key, and label_parts searches it and hands back a view of the array
 * found. All the data is constant, so lookups need no setup and may come in any order.
 */
#include "game/board_label_glyphs.h"

namespace vesk {
namespace {

// Both ends get the same coordinates, so a point fills the same fields as a line and the two kinds
// can share one array.
constexpr LabelPart point(int x, int y) {
  return {LabelMark::point, {x, y}, {x, y}};
}
constexpr LabelPart line(int x1, int y1, int x2, int y2) {
  return {LabelMark::line, {x1, y1}, {x2, y2}};
}

// Board and key together identify a shape, since each key occurs once for either board. The span
// only refers to its array, which must therefore outlive the table; the arrays here last as long
// as the program.
struct LabelGlyph {
  Board board;
  char key;
  std::span<const LabelPart> parts;
};

// Where a point is listed twice it is plotted twice; nothing here is tidied.
constexpr LabelPart kTarget0[] = {point(107, 7),  point(108, 7),  point(109, 8),  point(109, 9),
                                  point(109, 10), point(109, 11), point(109, 12), point(108, 13),
                                  point(107, 13), point(106, 12), point(106, 11), point(106, 10),
                                  point(106, 9),  point(106, 8)};
// The target digits keep to rows 7 to 13, above the grid's first horizontal line at y = 15. Their
// columns avoid the vertical lines, which stand 11 apart from x = 102: this digit uses 117 and
// 118, between the lines at 113 and 124.
constexpr LabelPart kTarget1[] = {line(117, 8, 118, 7), line(118, 7, 118, 13)};
constexpr LabelPart kTarget2[] = {point(128, 8),  point(129, 7),  point(130, 7),  point(131, 8),
                                  point(131, 9),  point(130, 10), point(129, 11), point(128, 12),
                                  point(128, 13), point(129, 13), point(130, 13), point(131, 13)};
constexpr LabelPart kTarget3[] = {point(139, 8),  point(140, 7),  point(141, 7),  point(142, 7),
                                  point(143, 8),  point(143, 9),  point(142, 10), point(141, 10),
                                  point(143, 11), point(143, 12), point(142, 13), point(141, 13),
                                  point(140, 13), point(139, 12)};
// The three lines form one path: up from (153, 13) to (153, 7), down to (149, 11), then right to
// (155, 11). Moving one joint means changing the end of one line and the start of the next.
constexpr LabelPart kTarget4[] = {line(153, 13, 153, 7), line(153, 7, 149, 11),
                                  line(149, 11, 155, 11)};
constexpr LabelPart kTarget5[] = {line(165, 7, 161, 7), line(161, 7, 161, 10), point(162, 10),
                                  point(163, 10),       point(164, 10),        point(165, 11),
                                  point(165, 12),       point(164, 13),        point(163, 13),
                                  point(162, 13),       point(161, 12)};
// The points (172, 8) and (174, 10) are the ones listed twice, so 19 entries cover 17 pixels.
constexpr LabelPart kTarget6[] = {point(172, 8),  point(173, 7),  point(174, 7),  point(175, 7),
                                  point(176, 8),  point(172, 8),  point(172, 9),  point(172, 10),
                                  point(172, 11), point(176, 12), point(175, 13), point(174, 13),
                                  point(173, 13), point(172, 12), point(176, 11), point(175, 10),
                                  point(174, 10), point(174, 10), point(173, 10)};
constexpr LabelPart kTarget7[] = {line(183, 7, 187, 7), line(187, 7, 184, 13)};
constexpr LabelPart kTarget8[] = {
    point(194, 8),  point(195, 7),  point(196, 7),  point(197, 7),  point(198, 8),  point(198, 9),
    point(197, 10), point(196, 10), point(198, 11), point(198, 12), point(197, 13), point(196, 13),
    point(195, 13), point(194, 12), point(194, 9),  point(195, 10), point(194, 11)};
constexpr LabelPart kTarget9[] = {
    point(205, 8),  point(206, 7),  point(207, 7),  point(208, 7),  point(209, 8),  point(209, 9),
    point(208, 10), point(207, 10), point(209, 11), point(209, 12), point(208, 13), point(207, 13),
    point(206, 13), point(205, 12), point(205, 9),  point(206, 10), point(209, 10)};
// The target letters stay within columns 94 to 100, left of the vertical line at x = 102. This one
// fills rows 16 to 22, between the horizontal lines at 15 and 24.
constexpr LabelPart kTargetA[] = {line(94, 22, 94, 19), line(100, 22, 100, 19),
                                  line(95, 20, 99, 20), line(95, 18, 97, 16), line(99, 18, 97, 16)};
// From here to J the letters are six rows high and start 9 rows apart, at 26, 35, 44 and so on to
// 98, in step with the grid's rows. The line covers column 94, so the points begin at 95.
constexpr LabelPart kTargetB[] = {
    line(94, 26, 94, 31), point(95, 26),  point(96, 26),  point(97, 26),  point(98, 26),
    point(99, 26),        point(100, 27), point(99, 28),  point(98, 28),  point(97, 28),
    point(96, 28),        point(95, 28),  point(100, 29), point(100, 30), point(99, 31),
    point(98, 31),        point(97, 31),  point(96, 31),  point(95, 31)};
// The stem stops at rows 36 and 39, while the top and bottom strokes lie on rows 35 and 40 from
// column 95, which leaves the corners open and the letter rounded.
constexpr LabelPart kTargetC[] = {
    line(94, 36, 94, 39), point(95, 35),  point(96, 35), point(97, 35), point(98, 35),
    point(99, 35),        point(100, 36), point(95, 40), point(96, 40), point(97, 40),
    point(98, 40),        point(99, 40),  point(100, 39)};
constexpr LabelPart kTargetD[] = {
    line(94, 49, 94, 44), point(95, 49),  point(96, 49),  point(97, 49),  point(98, 49),
    point(99, 49),        point(100, 48), point(100, 47), point(100, 46), point(100, 45),
    point(99, 44),        point(98, 44),  point(97, 44),  point(96, 44),  point(95, 44)};
constexpr LabelPart kTargetE[] = {line(94, 58, 94, 53), line(94, 53, 100, 53), line(94, 55, 98, 55),
                                  line(94, 58, 100, 58)};
constexpr LabelPart kTargetF[] = {line(94, 67, 94, 62), line(94, 62, 100, 62),
                                  line(94, 64, 98, 64)};
constexpr LabelPart kTargetG[] = {
    line(94, 75, 94, 72), point(95, 76),  point(96, 76),  point(97, 76),
    point(98, 76),        point(99, 76),  point(100, 75), point(95, 71),
    point(96, 71),        point(97, 71),  point(98, 71),  point(99, 71),
    point(100, 72),       point(100, 74), point(99, 74),  point(98, 74)};
constexpr LabelPart kTargetH[] = {line(94, 80, 94, 85), line(94, 82, 100, 82),
                                  line(100, 80, 100, 85)};
constexpr LabelPart kTargetI[] = {line(95, 89, 99, 89), line(97, 89, 97, 94), line(95, 94, 99, 94)};
// The corner (100, 103) is left out on purpose of the shape: the stem ends at row 102 and the foot
// begins at column 99.
constexpr LabelPart kTargetJ[] = {line(100, 98, 100, 102), line(99, 103, 95, 103), point(94, 102)};
constexpr LabelPart kFleet0[] = {point(107, 106), point(108, 106), point(109, 107), point(108, 108),
                                 point(107, 109), point(105, 109), point(104, 109), point(103, 108),
                                 point(104, 107), point(105, 106)};
// The fleet digits have only four rows, 106 to 109, because the fleet board's first cross line is
// at y = 110.
constexpr LabelPart kFleet1[] = {point(118, 106), line(119, 106, 117, 109)};
constexpr LabelPart kFleet2[] = {point(128, 107), point(129, 106), point(130, 106), point(131, 107),
                                 point(130, 108), point(129, 108), point(128, 109), point(129, 109),
                                 point(130, 109), point(131, 109), point(127, 109)};
constexpr LabelPart kFleet3[] = {point(138, 106), point(139, 106), point(140, 106), point(141, 106),
                                 point(142, 106), point(141, 107), point(140, 107), point(139, 107),
                                 point(142, 108), point(141, 109), point(140, 109), point(139, 109),
                                 point(138, 109)};
// This is the target board's 4 pressed flat: the columns 153, 149 and 155 are the same, but the
// height shrinks from seven rows to four.
constexpr LabelPart kFleet4[] = {line(153, 109, 153, 106), line(153, 106, 149, 108),
                                 line(149, 108, 155, 108)};
constexpr LabelPart kFleet5[] = {line(165, 106, 161, 106), line(161, 107, 164, 107),
                                 point(165, 108), line(164, 109, 161, 109)};
constexpr LabelPart kFleet6[] = {point(172, 106), point(172, 107), point(173, 106), point(174, 106),
                                 point(175, 106), point(172, 108), point(173, 109), point(174, 109),
                                 point(175, 109), point(176, 109), point(177, 108), point(176, 107),
                                 point(175, 107), point(174, 107), point(173, 107)};
constexpr LabelPart kFleet7[] = {line(183, 106, 187, 106), line(187, 106, 185, 109)};
constexpr LabelPart kFleet8[] = {
    point(195, 107), point(195, 106), point(196, 106), point(197, 106),
    point(196, 107), point(197, 107), point(198, 107), point(195, 108),
    point(196, 109), point(197, 109), point(194, 106), point(198, 109),
    point(199, 109), point(200, 108), point(199, 107), point(198, 106)};
constexpr LabelPart kFleet9[] = {point(205, 107), point(206, 106), point(207, 106), point(208, 106),
                                 point(209, 106), point(210, 107), point(211, 108), point(210, 109),
                                 point(209, 109), point(208, 109), point(207, 109), point(206, 108),
                                 point(207, 108), point(208, 108), point(209, 108)};
// The fleet letters fit between the unevenly spaced cross lines, so their height grows towards the
// viewer: five rows for A to E, six for F and G, seven for H and I, eight for J. This one uses
// rows 111 to 115, between the lines at 110 and 116.
constexpr LabelPart kFleetA[] = {line(93, 111, 85, 115), line(93, 111, 93, 115),
                                 line(89, 113, 92, 113)};
constexpr LabelPart kFleetB[] = {line(83, 117, 79, 121), line(83, 117, 89, 117),
                                 point(90, 118),         line(88, 119, 82, 119),
                                 point(88, 120),         line(86, 121, 80, 121)};
constexpr LabelPart kFleetC[] = {line(77, 124, 74, 126), line(79, 123, 83, 123), point(84, 124),
                                 line(75, 127, 80, 127), point(82, 126)};
constexpr LabelPart kFleetD[] = {line(71, 129, 67, 133), line(71, 129, 78, 129),
                                 line(79, 130, 77, 132), line(75, 133, 67, 133)};
// The stem leans one column left per row, and each bar starts one column to its right. On row 137
// the stem is at x = 63 and the middle bar begins at 64.
constexpr LabelPart kFleetE[] = {line(65, 135, 61, 139), line(66, 135, 74, 135),
                                 line(64, 137, 69, 137), line(62, 139, 70, 139)};
constexpr LabelPart kFleetF[] = {line(59, 141, 54, 146), line(59, 141, 69, 141),
                                 line(58, 143, 65, 143)};
constexpr LabelPart kFleetG[] = {line(52, 149, 48, 152), line(54, 148, 61, 148), point(62, 149),
                                 line(49, 153, 57, 153), point(59, 152),         point(60, 151),
                                 point(59, 151),         point(58, 151),         point(57, 151),
                                 point(56, 151)};
// Both stems move 6 columns left over 6 rows and stay 11 columns apart. On row 158 they stand at
// 42 and 53, so the bar from 42 to 52 joins them.
constexpr LabelPart kFleetH[] = {line(45, 155, 39, 161), line(56, 155, 50, 161),
                                 line(42, 158, 52, 158)};
constexpr LabelPart kFleetI[] = {line(44, 163, 38, 169), line(40, 163, 47, 163),
                                 line(35, 169, 42, 169)};
constexpr LabelPart kFleetJ[] = {line(43, 171, 37, 177), line(35, 178, 23, 178), point(23, 177)};

// A shape is found only through its entry here. Pairing a key with the other board's array would
// put the label on the wrong board, as the coordinates come from the array alone.
constexpr LabelGlyph kLabelGlyphs[] = {
    {Board::target, '0', kTarget0}, {Board::target, '1', kTarget1}, {Board::target, '2', kTarget2},
    {Board::target, '3', kTarget3}, {Board::target, '4', kTarget4}, {Board::target, '5', kTarget5},
    {Board::target, '6', kTarget6}, {Board::target, '7', kTarget7}, {Board::target, '8', kTarget8},
    {Board::target, '9', kTarget9}, {Board::target, 'A', kTargetA}, {Board::target, 'B', kTargetB},
    {Board::target, 'C', kTargetC}, {Board::target, 'D', kTargetD}, {Board::target, 'E', kTargetE},
    {Board::target, 'F', kTargetF}, {Board::target, 'G', kTargetG}, {Board::target, 'H', kTargetH},
    {Board::target, 'I', kTargetI}, {Board::target, 'J', kTargetJ}, {Board::fleet, '0', kFleet0},
    {Board::fleet, '1', kFleet1},   {Board::fleet, '2', kFleet2},   {Board::fleet, '3', kFleet3},
    {Board::fleet, '4', kFleet4},   {Board::fleet, '5', kFleet5},   {Board::fleet, '6', kFleet6},
    {Board::fleet, '7', kFleet7},   {Board::fleet, '8', kFleet8},   {Board::fleet, '9', kFleet9},
    {Board::fleet, 'A', kFleetA},   {Board::fleet, 'B', kFleetB},   {Board::fleet, 'C', kFleetC},
    {Board::fleet, 'D', kFleetD},   {Board::fleet, 'E', kFleetE},   {Board::fleet, 'F', kFleetF},
    {Board::fleet, 'G', kFleetG},   {Board::fleet, 'H', kFleetH},   {Board::fleet, 'I', kFleetI},
    {Board::fleet, 'J', kFleetJ},
};

}  // namespace

// Compares the entries in table order and returns the first that matches both board and key. For
// the fleet board's 'J', the last of the 40 entries, that yields three parts. The result is a view
// that the caller neither owns nor frees.
std::span<const LabelPart> label_parts(Board board, char key) {
  for (const LabelGlyph& glyph : kLabelGlyphs) {
    if (glyph.board == board && glyph.key == key) {
      return glyph.parts;
    }
  }
  // A key outside the table, such as 'K' or a lower-case 'a', gives an empty span, so a loop over
  // the parts simply runs zero times.
  return {};
}

}  // namespace vesk
