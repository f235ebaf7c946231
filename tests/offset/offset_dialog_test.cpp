// The offset dialog's rules over a fake dialog layer: what a box shows, when it is read, what comes back.
#include "offset/offset_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "fake_dialog_layer.h"
#include "offset/polar.h"

namespace offset {
namespace {

using fake::Dialog;

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class OffsetDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    state = OffsetState{};
  }

  // Opens the dialog on (x, y) and lets `user` work it; returns what ShowOffsetDialog returns.
  static int32_t Run(double x, double y, std::function<void(Dialog&)> user) {
    state.X = x;
    state.Y = y;
    fake::SetUser(std::move(user));
    return ShowOffsetDialog(nullptr, 10, 20);
  }

  // Tabs from the box that has the focus to `id`.
  static void TabTo(Dialog& dialog, int32_t id) {
    for (int i = 0; i < 4 && dialog.focus != id; ++i) fake::Tab(dialog);
  }

  static void TabRound(Dialog& dialog) {
    for (int i = 0; i < 4; ++i) fake::Tab(dialog);
  }
};

TEST_F(OffsetDialogTest, OpensWithBothFormsAndTheKeys) {
  Dialog* shown = nullptr;
  EXPECT_EQ(0, Run(3, 4, [&](Dialog& dialog) {
              shown = &dialog;
              EXPECT_EQ("3.00", dialog.Box(IDC_X).text);
              EXPECT_EQ("4.00", dialog.Box(IDC_Y).text);
              EXPECT_EQ("53.13", dialog.Box(IDC_ANGLE).text);
              EXPECT_EQ("5.00", dialog.Box(IDC_DISTANCE).text);
              fake::Command(dialog, IDM_ACCEPT);
            }));
  ASSERT_NE(nullptr, shown);
  EXPECT_TRUE(shown->ended);
  // The boxes come first, so Tab moves through them alone, in this order.
  const int32_t ids[] = {IDC_X, IDC_Y, IDC_ANGLE, IDC_DISTANCE, IDC_ANGLE_LABEL, IDC_DISTANCE_LABEL};
  ASSERT_EQ(std::size(ids), shown->controls.size());
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(ids[i], shown->controls[i].id);
  EXPECT_TRUE(shown->Box(IDC_ANGLE_LABEL).colors_set);
  EXPECT_EQ(0xFFFFFF, shown->Box(IDC_DISTANCE_LABEL).background_color);
  EXPECT_EQ(0xFFFFFF, shown->background_color);
  // Enter and Esc without modifiers, caught before the dialog navigation sees them.
  ASSERT_EQ(2u, shown->accelerators.size());
  EXPECT_EQ(ui::kVirtualKey, shown->accelerators[0].flags);
  EXPECT_EQ(ui::kKeyReturn, shown->accelerators[0].key);
  EXPECT_EQ(IDM_ACCEPT, shown->accelerators[0].command);
  EXPECT_EQ(ui::kVirtualKey, shown->accelerators[1].flags);
  EXPECT_EQ(ui::kKeyEscape, shown->accelerators[1].key);
  EXPECT_EQ(IDM_CLEAR, shown->accelerators[1].command);
}

TEST_F(OffsetDialogTest, AFocusedBoxShowsSixDecimalsAllSelected) {
  Run(1.23456789, 0.1234567, [](Dialog& dialog) {
    fake::Focus(dialog, IDC_X);
    EXPECT_EQ("1.234568", dialog.Box(IDC_X).text);
    EXPECT_EQ(0u, dialog.Box(IDC_X).selection_start);
    EXPECT_EQ(8u, dialog.Box(IDC_X).selection_end);
    fake::Tab(dialog);
    EXPECT_EQ("1.23", dialog.Box(IDC_X).text);
    EXPECT_EQ("0.123457", dialog.Box(IDC_Y).text);
    fake::Command(dialog, IDM_ACCEPT);
  });
}

TEST_F(OffsetDialogTest, LeavingAnEditedBoxTakesItAndRecomputesTheOtherForm) {
  Run(3, 4, [](Dialog& dialog) {
    fake::Focus(dialog, IDC_X);
    fake::Type(dialog, "6");
    fake::Tab(dialog);
    EXPECT_EQ(6.0, state.X);
    EXPECT_EQ("6.00", dialog.Box(IDC_X).text);
    EXPECT_EQ("33.69", dialog.Box(IDC_ANGLE).text);
    EXPECT_EQ("7.21", dialog.Box(IDC_DISTANCE).text);
    fake::Type(dialog, "8");
    fake::Tab(dialog);
    EXPECT_EQ("53.130102", dialog.Box(IDC_ANGLE).text);
    EXPECT_EQ("10.00", dialog.Box(IDC_DISTANCE).text);
    fake::Type(dialog, "90");
    fake::Tab(dialog);
    fake::Type(dialog, "2");
    fake::Tab(dialog);
    EXPECT_EQ("2.00", dialog.Box(IDC_DISTANCE).text);
    EXPECT_EQ("2.00", dialog.Box(IDC_Y).text);
    // The rounded radians-per-degree constant leaves a tiny negative X.
    EXPECT_EQ("-0.00", dialog.Box(IDC_X).text);
    fake::Command(dialog, IDM_ACCEPT);
  });
  EXPECT_LT(state.X, 0);
  EXPECT_GT(state.X, -1e-15);
  EXPECT_EQ(2.0, state.Y);
}

// Boxes only looked at keep every value bit for bit: no rounding to the six decimals they showed.
TEST_F(OffsetDialogTest, UntouchedBoxesGiveEveryValueBackBitForBit) {
  Run(1.23456789, 4, [](Dialog& dialog) {
    fake::Focus(dialog, IDC_X);
    TabRound(dialog);
    TabRound(dialog);
    EXPECT_EQ("1.234568", dialog.Box(IDC_X).text);  // focused again
    EXPECT_EQ("4.00", dialog.Box(IDC_Y).text);
    fake::Command(dialog, IDM_ACCEPT);
  });
  EXPECT_EQ(Bits(1.23456789), Bits(state.X));
  EXPECT_EQ(Bits(4), Bits(state.Y));

  // An angle and a distance typed once, then a Tab round: X and Y stay as they were computed.
  state = OffsetState{0, 0, 30, 10};
  CartesianFromPolar();
  const uint64_t x = Bits(state.X);
  const uint64_t y = Bits(state.Y);
  Run(0, 0, [](Dialog& dialog) {
    fake::Focus(dialog, IDC_ANGLE);
    fake::Type(dialog, "30");
    fake::Tab(dialog);
    fake::Type(dialog, "10");
    fake::Tab(dialog);
    TabRound(dialog);
    fake::Command(dialog, IDM_ACCEPT);
  });
  EXPECT_EQ(x, Bits(state.X));
  EXPECT_EQ(y, Bits(state.Y));
}

// From (3, 4): a distance of 0 leaves the direction; a new distance goes that way again.
TEST_F(OffsetDialogTest, ADirectionOutlivesAZeroDistance) {
  Run(3, 4, [](Dialog& dialog) {
    fake::Focus(dialog, IDC_X);
    TabTo(dialog, IDC_DISTANCE);
    fake::Type(dialog, "0");
    TabRound(dialog);
    EXPECT_EQ("53.13", dialog.Box(IDC_ANGLE).text);
    fake::Type(dialog, "10");
    fake::Tab(dialog);
    EXPECT_EQ("6.00", dialog.Box(IDC_X).text);
    EXPECT_EQ("8.00", dialog.Box(IDC_Y).text);
    fake::Command(dialog, IDM_ACCEPT);
  });
  EXPECT_NEAR(6, state.X, 1e-9);
  EXPECT_NEAR(8, state.Y, 1e-9);
}

TEST_F(OffsetDialogTest, TextReadsWithACommaAsThePoint) {
  const struct {
    const char* typed;
    double value;
    const char* shown;
  } cases[] = {
      {"1,5", 1.5, "1.50"}, {"-0,25", -0.25, "-0.25"}, {"1.5", 1.5, "1.50"},   {"1,5,3", 1.5, "1.50"},
      {"abc", 0, "0.00"},   {"", 0, "0.00"},           {"2,5e1", 25, "25.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Run(3, 4, [&](Dialog& dialog) {
      fake::Focus(dialog, IDC_X);
      fake::Type(dialog, c.typed);
      fake::Tab(dialog);
      EXPECT_EQ(c.shown, dialog.Box(IDC_X).text);
      fake::Command(dialog, IDM_ACCEPT);
    });
    EXPECT_EQ(c.value, state.X);
  }
}

// 1e400 reads as infinity: the box goes back to the value it had, leaving the box or on Enter.
TEST_F(OffsetDialogTest, AnInfiniteReadingIsNotTaken) {
  for (const char* typed : {"1e400", "-1e400"}) {
    SCOPED_TRACE(typed);
    Run(3, 4, [&](Dialog& dialog) {
      fake::Focus(dialog, IDC_X);
      fake::Type(dialog, typed);
      fake::Tab(dialog);
      EXPECT_EQ("3.00", dialog.Box(IDC_X).text);
      EXPECT_EQ("53.13", dialog.Box(IDC_ANGLE).text);
      EXPECT_EQ("5.00", dialog.Box(IDC_DISTANCE).text);
      fake::Type(dialog, typed);
      fake::Command(dialog, IDM_ACCEPT);
    });
    EXPECT_EQ(3.0, state.X);
    EXPECT_EQ(4.0, state.Y);
  }
  // 1e5000 is held at 2^127, a finite value, and is taken.
  Run(3, 4, [](Dialog& dialog) {
    fake::Focus(dialog, IDC_X);
    fake::Type(dialog, "1e5000");
    fake::Command(dialog, IDM_ACCEPT);
  });
  EXPECT_EQ(0x1p127, state.X);
}

// Values whose text is longer than a hundred characters are selected whole too, so typing replaces them.
TEST_F(OffsetDialogTest, TypingReplacesALongValueWhole) {
  for (double y : {1e120, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(y);
    Run(3, y, [](Dialog& dialog) {
      fake::Focus(dialog, IDC_X);
      fake::Tab(dialog);
      const fake::Control& box = dialog.Box(IDC_Y);
      EXPECT_GT(box.text.size(), 100u);
      EXPECT_EQ(box.text.size(), box.selection_end);
      fake::Type(dialog, "5");
      fake::Command(dialog, IDM_ACCEPT);
    });
    EXPECT_EQ(5.0, state.Y);
  }
}

TEST_F(OffsetDialogTest, EachWayOfEndingKeepsOrClearsTheOffset) {
  const struct {
    const char* name;
    std::function<void(Dialog&)> end;
    double x, y, distance;  // Esc leaves the polar form as it was
  } cases[] = {
      {"Enter", [](Dialog& d) { fake::Command(d, IDM_ACCEPT); }, 7, 4, std::hypot(7, 4)},
      {"Esc", [](Dialog& d) { fake::Command(d, IDM_CLEAR); }, 0, 0, 5},
      {"deactivation", fake::Deactivate, 7, 4, std::hypot(7, 4)},
      {"system close", fake::SystemClose, 7, 4, std::hypot(7, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog* shown = nullptr;
    // The box edited last still has the focus: ending takes it, except Esc.
    const int32_t result = Run(3, 4, [&](Dialog& dialog) {
      shown = &dialog;
      fake::Focus(dialog, IDC_X);
      fake::Type(dialog, "7");
      c.end(dialog);
    });
    EXPECT_EQ(0, result);
    ASSERT_NE(nullptr, shown);
    EXPECT_TRUE(shown->ended);
    EXPECT_EQ(c.x, state.X);
    EXPECT_EQ(c.y, state.Y);
    EXPECT_DOUBLE_EQ(c.distance, state.Distance);
  }
}

TEST_F(OffsetDialogTest, ADialogNotMadeOrDestroyedFromOutside) {
  fake::FailNextCreate();
  bool ran = false;
  EXPECT_EQ(0, Run(3, 4, [&](Dialog&) { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(3.0, state.X);
  EXPECT_EQ(4.0, state.Y);
  EXPECT_EQ(5.0, state.Distance);  // the initialisation call still ran

  // A run that no key ends stands for the window destroyed with its owner; a dialog whose
  // accelerator table could not be made counts as ended only when it is ended.
  for (const bool accelerators_fail : {false, true}) {
    SCOPED_TRACE(accelerators_fail ? "without accelerators" : "with accelerators");
    if (accelerators_fail) fake::FailNextAccelerators();
    EXPECT_NE(0, Run(3, 4, [](Dialog& dialog) {
                fake::Focus(dialog, IDC_X);
                fake::Type(dialog, "9");
              }));
    if (accelerators_fail) fake::FailNextAccelerators();
    EXPECT_EQ(0, Run(3, 4, [](Dialog& dialog) { fake::Deactivate(dialog); }));
  }
}

TEST(IsNonZeroOffset, EachComponentCountsOnItsOwn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x, y;
    bool nonzero;
  } cases[] = {
      {3, -3, true},    {0, 2, true},     {-1e-300, 0, true}, {inf, -inf, true}, {0, 0, false},
      {-0.0, 0, false}, {0, -0.0, false}, {1, nan, false},    {nan, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    state.X = c.x;
    state.Y = c.y;
    EXPECT_EQ(c.nonzero, IsNonZeroOffset());
  }
}

}  // namespace
}  // namespace offset
