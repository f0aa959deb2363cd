// The scoped flag that the renderer's painting and the window's cycles hold.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/scoped_flag.h"

namespace {

// The one scoped-flag helper: a plain flag and a flag behind accessors,
// both given back when the scope is left by an exception.
TEST(ScopedFlagTest, GivesTheOldValueBackOnEveryWayOut) {
  bool flag = false;
  try {
    TScopedFlag held(flag);
    EXPECT_TRUE(flag);
    throw std::runtime_error("leave");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(flag);
  {
    flag = true;
    TScopedFlag cleared(flag, false);
    EXPECT_FALSE(flag);
  }
  EXPECT_TRUE(flag);

  // Behind accessors: the setter sees each change once, nothing else.
  bool state = false;
  int sets = 0;
  auto get = [&] { return state; };
  auto set = [&](bool v) {
    state = v;
    ++sets;
  };
  {
    TScopedFlag on(get, set);
    TScopedFlag nested(get, set);  // already on: nothing to give back
  }
  EXPECT_FALSE(state);
  EXPECT_EQ(sets, 3);  // on, nested's on, the outer's off
  sets = 0;
  {
    TScopedFlag watch(get, set, std::nullopt);  // sets nothing now
    EXPECT_EQ(sets, 0);
    state = true;  // left on inside the scope
  }
  EXPECT_FALSE(state);
  EXPECT_EQ(sets, 1);
  TScopedFlag none(nullptr, nullptr);  // no object: holds nothing
}

}  // namespace
