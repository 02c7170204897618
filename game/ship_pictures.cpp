/*
 * Draws each ship in passes over one set of picture numbers: a filled cyan outline, blue edges on
 * top, then light blue details. Later passes overwrite earlier pixels, so their order matters. The
 * two form functions turn the numbers into a Frame and pick a routine by class. A placed ship's
 * orientation picks its form, while the legend always uses the along-row form. A fleet redraw
 * first orders the classes by drawing key square, so that overlapping ships cover each other
 * correctly.
 */
#include "game/ship_pictures.h"

#include "display/palette.h"

namespace vesk {
namespace {

// The island and tower thresholds lie between whole pixels on purpose: an x1 of exactly one of
// them matches neither side and draws no island or tower.
constexpr float kRightHalfStart = 125.7F;
// Only the submarine's tower uses this limit; together with the one above it gives three tower
// positions, against two for the carrier's island.
constexpr float kLeftEdgeEnd = 100.7F;

// The picture numbers and the three derived sizes, all single precision; points are rounded
// only when they are drawn.
struct Frame {
  // The legend entry {4, 45, 59, 59, 0} gives w = 55, h = 14 and m = 31.5; m keeps its half pixel
  // until a point is drawn.
  explicit Frame(const PictureNumbers& numbers)
      : x1(numbers.x1),
        y1(numbers.y1),
        x2(numbers.x2),
        y2(numbers.y2),
        s(numbers.s),
        w(numbers.x2 - numbers.x1),
        h(numbers.y2 - numbers.y1),
        m(numbers.x1 + (numbers.x2 - numbers.x1) / 2.0F) {}
  float x1;
  float y1;
  float x2;
  float y2;
  // How far the near end at y2 lies to the left of the far end at y1; a negative value leans
  // right. The along-row routines do not read it.
  float s;
  float w;
  float h;
  float m;
};

void draw_carrier_or_submarine_down_column(Screen& screen, int ship_class, const Frame& f) {
  const bool carrier = ship_class == kCarrier;
  screen.set_colour(kCyan);
  screen.draw_line(f.x1 + 1, f.y1, f.x1 - f.s, f.y2);
  screen.draw_line(f.x1 - f.s, f.y2, f.x2 - f.s, f.y2);
  screen.draw_line(f.x2 - f.s, f.y2, f.x2 - 1, f.y1);
  screen.draw_line(f.x2 - 1, f.y1, f.x1 + 1, f.y1);
  // Five rows close the hull below y2, each one pixel shorter at both ends than the row above. The
  // generator keeps y2 at 174 or less for these classes, so the last row is at most y = 179, just
  // inside the panel's edge.
  for (float k = 1; k <= 5; k += 1) {
    screen.draw_line(f.x1 - f.s + k, f.y2 + k, f.x2 - f.s - k, f.y2 + k);
  }
  screen.paint_area(f.x1 + 4, f.y1 + 1);

  screen.set_colour(kBlue);
  if (carrier) {
    screen.draw_line(f.x1 + 1, f.y1, f.x1 - f.s, f.y2);
    screen.draw_line(f.x1 - f.s, f.y2 + 1, f.x2 - f.s, f.y2 + 1);
    screen.draw_line(f.x2 - f.s, f.y2, f.x2 - 1, f.y1);
    screen.draw_line(f.x2 - 1, f.y1, f.x1 + 1, f.y1);
  } else {
    // The tip carries the slant past y2 by a further quarter of s: m = 110 and s = 8 put it at x =
    // 100, while the middle of the near edge is at 102.
    const float bow = f.m - f.s - f.s / 4.0F;
    screen.draw_line(f.x1 + 1, f.y1, f.x1 - f.s, f.y2);
    screen.draw_line(f.x1 - f.s, f.y2, bow, f.y2 + 5);
    screen.draw_line(bow, f.y2 + 5, f.x2 - f.s, f.y2);
    screen.draw_line(f.x2 - f.s, f.y2, f.x2 - 1, f.y1);
    screen.draw_line(f.x2 - 1, f.y1, f.x1 + 1, f.y1);
    screen.draw_line(bow, f.y2 + 3, f.m, f.y1);
  }

  screen.set_colour(kLightBlue);
  if (carrier) {
    // The pen starts halfway down the left side. The strokes close an outline reaching from 0 to 4
    // across and from -4 to 2 down, and the seeds at (1, -3) and (3, 0) lie inside it, so pen and
    // seeds must move together.
    screen.draw_shape(f.x1 - f.s / 2.0F, f.y1 + f.h / 2.0F, "D2 R2 E2 U2 H2 L2 D6");
    screen.paint_area(f.x1 + 1 - f.s / 2.0F, f.y1 - 3 + f.h / 2.0F);
    screen.paint_area(f.x1 + 3 - f.s / 2.0F, f.y1 + f.h / 2.0F);
    screen.set_colour(kYellow);
    screen.draw_line(f.m, f.y1 + 2, f.m - f.s, f.y2 - 2);
  } else {
    screen.draw_shape(f.m - f.s + f.s / 3.0F, f.y1 + f.h / 2.0F,
                      "D3 U7 D1 G1 D1 L1 R1 D4 R2 U4 R1 L1 U1 H1");
  }
}

void draw_small_ship_down_column(Screen& screen, int ship_class, const Frame& f) {
  screen.set_colour(kCyan);
  // The cyan deck runs two rows past y2 and the band five more, so y2 = 172 puts the last row at y
  // = 179.
  screen.draw_line(f.x1, f.y1, f.x1 - f.s, f.y2 + 2);
  screen.draw_line(f.x1 - f.s, f.y2 + 2, f.x2 - f.s, f.y2 + 2);
  screen.draw_line(f.x2 - f.s, f.y2 + 2, f.x2, f.y1);
  screen.draw_line(f.x2, f.y1, f.x1, f.y1);
  for (float k = 1; k <= 5; k += 1) {
    screen.draw_line(f.x1 - f.s + k, f.y2 + 2 + k, f.x2 - f.s - k, f.y2 + 2 + k);
  }
  if (ship_class == kVeskaron || ship_class == kDestroyer) {
    screen.paint_area(f.x1 + 4, f.y1 + 1);
  } else {
    // With y1 = y2 - 4 the right edge has moved 5/6 of s to the left by this row, so a seed six
    // pixels in from x2 stays inside only while s is below about 7.
    screen.paint_area(f.x2 - 6, f.y2 + 1);
  }

  screen.set_colour(kBlue);
  // With s = 0 this is exactly m, so the stem below starts where the two blue bow lines meet.
  const float bow = f.m - f.s - f.s / 4.0F;
  screen.draw_line(f.x1, f.y1, f.x1 - f.s, f.y2);
  screen.draw_line(f.x1 - f.s, f.y2, bow, f.y2 + 4);
  if (f.s == 0) {
    // A ship in a column that does not slant points straight at the viewer: its stem shows.
    screen.draw_line(f.m, f.y2 + 4, f.m, f.y2 + 7);
  }
  screen.draw_line(bow, f.y2 + 4, f.x2 - f.s, f.y2);
  screen.draw_line(f.x2 - f.s, f.y2, f.x2, f.y1);
  screen.draw_line(f.x2, f.y1, f.x1, f.y1);

  screen.set_colour(kLightBlue);
  const float pen_x = f.m - f.s / 2.0F;
  const float pen_y = f.y1 + f.h / 2.0F;
  if (ship_class == kVeskaron) {
    screen.draw_shape(pen_x, pen_y, "D2 R2 U6 H2 G2 D6 R2");
    // The opening D2 leaves a line inside the shape below the pen, so the seed sits three rows
    // above the pen. The destroyer's roof peaks at three rows up, so its seed is only two above.
    screen.paint_area(f.m - f.s / 2.0F, f.y1 - 3 + f.h / 2.0F);
  } else if (ship_class == kDestroyer) {
    screen.draw_shape(pen_x, pen_y, "D2 R2 U3 H2 G2 D3 R2");
    screen.paint_area(f.m - f.s / 2.0F, f.y1 - 2 + f.h / 2.0F);
  } else {
    // These strokes fill adjacent rows without a gap, which leaves nothing to paint.
    screen.draw_shape(pen_x, pen_y, "D2 R2 L4 U1 R4 L1 U1 L2 R1 U1");
  }
}

void draw_carrier_along_row(Screen& screen, const Frame& f) {
  // Sharing the outline puts the blue edges on the same pixels as the cyan ones. For the legend's
  // carrier (x1 = 1, x2 = 66, y1 = 20, h = 12) the deck rises to y = 14 between x = 7 and 60, and
  // the hull drops to y = 24 between x = 9 and 58.
  const auto outline = [&] {
    screen.draw_line(f.x1, f.y1, f.x2, f.y1);
    screen.draw_line(f.x1, f.y1, f.x1 + f.h / 2.0F, f.y1 - f.h / 2.0F);
    screen.draw_line(f.x2, f.y1, f.x2 - f.h / 2.0F, f.y1 - f.h / 2.0F);
    screen.draw_line(f.x1 + f.h / 2.0F, f.y1 - f.h / 2.0F, f.x2 - f.h / 2.0F, f.y1 - f.h / 2.0F);
    screen.draw_line(f.x1 + 4, f.y1, f.x1 + 4 + f.h / 3.0F, f.y1 + f.h / 3.0F);
    screen.draw_line(f.x2 - 4, f.y1, f.x2 - 4 - f.h / 3.0F, f.y1 + f.h / 3.0F);
    screen.draw_line(f.x1 + 4 + f.h / 3.0F, f.y1 + f.h / 3.0F, f.x2 - 4 - f.h / 3.0F,
                     f.y1 + f.h / 3.0F);
  };
  screen.set_colour(kCyan);
  outline();
  // The base line at y1 splits the outline into hull and deck, so each part needs its own seed.
  screen.paint_area(f.m, f.y1 + 1);
  screen.paint_area(f.m, f.y1 - 1);
  screen.set_colour(kBlue);
  outline();
  screen.set_colour(kYellow);
  screen.draw_line(f.x1 + f.h / 2.0F, f.y1 - f.h / 4.0F, f.x2 - f.h / 2.0F, f.y1 - f.h / 4.0F);

  screen.set_colour(kLightBlue);
  if (f.x1 < kRightHalfStart) {
    // The island spans m - 10 to m - 2 here and m + 1 to m + 9 in the mirrored branch, each with
    // its own seed inside.
    screen.draw_shape(f.m - 2, f.y1 - f.h / 2.0F, "D1 L8 U2 E2 R4 F2 D2 L1");
    screen.paint_area(f.m - 4, f.y1 - 2 - f.h / 2.0F);
  } else if (f.x1 > kRightHalfStart) {
    screen.draw_shape(f.m + 1, f.y1 - f.h / 2.0F, "D1 R8 U2 H2 L4 G2 D2 R1");
    screen.paint_area(f.m + 4, f.y1 - 2 - f.h / 2.0F);
  }
}

void draw_submarine_along_row(Screen& screen, const Frame& f) {
  // The heights are fixed and h is not read, so y2 has no effect on this picture. Only lengths
  // scale: each sloping shoulder takes a third of w.
  const auto outline = [&] {
    screen.draw_line(f.x1, f.y1, f.x2, f.y1);
    screen.draw_line(f.x1, f.y1, f.x1, f.y1 - 2);
    screen.draw_line(f.x1, f.y1 - 2, f.x1 + f.w / 3.0F, f.y1 - 6);
    screen.draw_line(f.x2, f.y1, f.x2, f.y1 - 2);
    screen.draw_line(f.x2, f.y1 - 2, f.x2 - f.w / 3.0F, f.y1 - 6);
    screen.draw_line(f.x2 - f.w / 3.0F, f.y1 - 6, f.x1 + f.w / 3.0F, f.y1 - 6);
  };
  screen.set_colour(kCyan);
  outline();
  screen.paint_area(f.m, f.y1 - 2);
  screen.set_colour(kBlue);
  outline();
  screen.set_colour(kYellow);
  for (float offset = -12; offset <= 8; offset += 4) {
    screen.plot_point(f.m + offset, f.y1 - 3);
  }

  screen.set_colour(kLightBlue);
  if (f.x1 < kLeftEdgeEnd) {
    // The next branch uses the same strokes and seeds four pixels further left. In all three
    // towers U2 D2 goes up and straight back, leaving a mast that tops out at y1 - 11.
    screen.draw_shape(f.m - 4, f.y1 - 6, "L2 D1 U2 E2 R1 U2 D2 R3 D4 L5");
    screen.paint_area(f.m - 2, f.y1 - 7);
    screen.paint_area(f.m - 2, f.y1 - 8);
  } else if (f.x1 > kLeftEdgeEnd && f.x1 < kRightHalfStart) {
    screen.draw_shape(f.m - 8, f.y1 - 6, "L2 D1 U2 E2 R1 U2 D2 R3 D4 L5");
    screen.paint_area(f.m - 6, f.y1 - 7);
    screen.paint_area(f.m - 6, f.y1 - 8);
  } else if (f.x1 > kRightHalfStart) {
    screen.draw_shape(f.m, f.y1 - 6, "L2 D1 U4 R3 U2 D2 F2 D2 L5");
    screen.paint_area(f.m, f.y1 - 7);
  }
}

void draw_small_ship_along_row(Screen& screen, int ship_class, const Frame& f) {
  // Sets how long the bow tapers before the deck reaches full width: k + h / 3, so 14 pixels for h
  // = 12 with the larger value and 9 with the smaller.
  const float k = ship_class == kVeskaron || ship_class == kDestroyer ? 10.0F : 5.0F;
  const auto outline = [&] {
    screen.draw_line(f.x1, f.y1, f.x1 + f.h / 3.0F, f.y1 + f.h / 3.0F);
    screen.draw_line(f.x2, f.y1 + f.h / 8.0F, f.x2 - f.h / 4.0F, f.y1 + f.h / 3.0F);
    screen.draw_line(f.x1 + f.h / 3.0F, f.y1 + f.h / 3.0F, f.x2 - f.h / 5.0F, f.y1 + f.h / 3.0F);
    screen.draw_line(f.x1, f.y1, f.x1 + k + f.h / 3.0F, f.y1 + f.h / 8.0F);
    screen.draw_line(f.x2, f.y1 + f.h / 8.0F, f.x1 + k + f.h / 3.0F, f.y1 + f.h / 8.0F);
    screen.draw_line(f.x1, f.y1, f.x1 + k + f.h / 3.0F, f.y1 - f.h / 8.0F);
    screen.draw_line(f.x1 + k + f.h / 3.0F, f.y1 - f.h / 8.0F, f.x2 - f.w / 24.0F,
                     f.y1 - f.h / 8.0F);
    screen.draw_line(f.x2 - f.w / 24.0F, f.y1 - f.h / 8.0F, f.x2, f.y1 + f.h / 8.0F);
  };
  screen.set_colour(kCyan);
  outline();
  screen.paint_area(f.m, f.y1 + 3);
  // The hull's bottom line must not lie above this seed. At h = 11 it rounds to y1 + 4, but at h =
  // 10 it would round to y1 + 3 and leave the seed outside the hull.
  screen.paint_area(f.m, f.y1 + 4);
  screen.paint_area(f.m, f.y1);
  screen.set_colour(kBlue);
  outline();

  screen.set_colour(kLightBlue);
  if (ship_class == kVeskaron) {
    screen.draw_shape(f.m, f.y1, "L5 E5 R2 F5 L7");
    screen.paint_area(f.m, f.y1 - 1);
    screen.paint_area(f.m, f.y1 - 4);
  } else if (ship_class == kDestroyer) {
    screen.draw_shape(f.m, f.y1, "L3 E4 R2 F4 L9");
    screen.paint_area(f.m, f.y1 - 1);
    screen.paint_area(f.m, f.y1 - 3);
  } else {
    screen.draw_shape(f.m, f.y1, "L1 R4 L1 U1 L2 R1 U1");
  }
}

// The legend's fixed numbers, one picture over each class name.
constexpr PictureNumbers kLegendNumbers[5] = {
    {1, 20, 66, 32, 0},   {4, 45, 59, 59, 0},    {11, 75, 51, 90, 0},
    {14, 95, 44, 110, 0}, {18, 118, 38, 133, 0},
};

}  // namespace

void draw_along_row_picture(Screen& screen, int ship_class, const PictureNumbers& numbers) {
  const Frame frame(numbers);
  if (ship_class == kCarrier) {
    draw_carrier_along_row(screen, frame);
  } else if (ship_class == kSubmarine) {
    draw_submarine_along_row(screen, frame);
  } else {
    draw_small_ship_along_row(screen, ship_class, frame);
  }
}

void draw_down_column_picture(Screen& screen, int ship_class, const PictureNumbers& numbers) {
  const Frame frame(numbers);
  if (ship_class == kCarrier || ship_class == kSubmarine) {
    draw_carrier_or_submarine_down_column(screen, ship_class, frame);
  } else {
    draw_small_ship_down_column(screen, ship_class, frame);
  }
}

void draw_ship_picture(Screen& screen, const GameState& state, int ship_class) {
  const PlacedShip& ship = state.ships[ship_class];
  if (ship.orientation == ShipOrientation::along_a_row) {
    draw_along_row_picture(screen, ship_class, ship.numbers);
  } else {
    draw_down_column_picture(screen, ship_class, ship.numbers);
  }
}

std::vector<int> fleet_drawing_order(const GameState& state) {
  std::vector<int> order;
  for (int square = 0; square < 100; ++square) {
    for (int ship_class = 0; ship_class < static_cast<int>(kShipClasses.size()); ++ship_class) {
      // Drawing keys of 34 for class 0, 12 for class 2 and 34 for class 4 give the order 2, 0, 4.
      // A class whose key is outside 0..99 is left out and so is not redrawn.
      if (state.ships[ship_class].drawing_key_square == square) {
        order.push_back(ship_class);
      }
    }
  }
  return order;
}

void redraw_player_fleet(Screen& screen, const GameState& state) {
  for (int ship_class : fleet_drawing_order(state)) {
    draw_ship_picture(screen, state, ship_class);
  }
}

void draw_legend_pictures(Screen& screen) {
  for (int ship_class = 0; ship_class < static_cast<int>(kShipClasses.size()); ++ship_class) {
    // Every legend x1 is below both thresholds, so the carrier and submarine show their leftmost
    // island and tower.
    draw_along_row_picture(screen, ship_class, kLegendNumbers[ship_class]);
  }
}

}  // namespace vesk
