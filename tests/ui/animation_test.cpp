/*
 * Checks how values and switches move to a target over a given duration. The store remembers each
 * id between calls, and the time is passed in by hand, so a test steps through a sweep without
 * waiting.
 */
#include <gtest/gtest.h>

#include "ui/animation.hpp"

namespace fernlark {
namespace {

TEST(AnimatedValue, StartsAtTheTargetThenSweepsLinearly) {
    AnimationStore store;
    EXPECT_FLOAT_EQ(store.animate_value(1, 1.0f, 0.25f, 10.0), 1.0f);
    EXPECT_FALSE(store.in_flight(10.0));
    // A reset jumps the target from 0.2 to 1 → sweep over 0.25 s.
    store.animate_value(2, 0.2f, 0.25f, 10.0);
    // The call that brings a new target still returns the old value and starts the sweep. Halfway,
    // at 11.125, it stands at 0.2 + 0.8 / 2 = 0.6.
    EXPECT_FLOAT_EQ(store.animate_value(2, 1.0f, 0.25f, 11.0), 0.2f);
    EXPECT_TRUE(store.in_flight(11.0));
    EXPECT_NEAR(store.animate_value(2, 1.0f, 0.25f, 11.125), 0.6f, 1e-5);
    EXPECT_FLOAT_EQ(store.animate_value(2, 1.0f, 0.25f, 11.25), 1.0f);
    EXPECT_FALSE(store.in_flight(11.25));
}

TEST(AnimatedValue, NewTargetMidwayStartsFromWhereTheValueStands) {
    AnimationStore store;
    store.animate_value(1, 0.0f, 0.25f, 0.0);
    store.animate_value(1, 1.0f, 0.25f, 1.0);
    EXPECT_NEAR(store.animate_value(1, 0.0f, 0.25f, 1.125), 0.5f, 1e-5);  // turns back from 0.5
    // The way back takes the full 0.25 s from 1.125, so it is half done here and ends at 1.375.
    EXPECT_NEAR(store.animate_value(1, 0.0f, 0.25f, 1.25), 0.25f, 1e-5);
    EXPECT_NEAR(store.animate_value(1, 0.0f, 0.25f, 1.375), 0.0f, 1e-5);
}

TEST(AnimatedValue, ACreepingCountdownIsNotAnAnimation) {
    AnimationStore store;
    store.animate_value(1, 0.5f, 0.25f, 0.0, 0.001f);
    // A step of 0.0001 is below the 0.001 passed last, so it is taken at once.
    EXPECT_FLOAT_EQ(store.animate_value(1, 0.4999f, 0.25f, 0.25, 0.001f), 0.4999f);
    EXPECT_FALSE(store.in_flight(0.25));
    // A small step during a sweep moves its end, it does not restart it.
    store.animate_value(1, 1.0f, 0.25f, 1.0, 0.001f);
    EXPECT_NEAR(store.animate_value(1, 0.9999f, 0.25f, 1.125, 0.001f), 0.74995f, 1e-4);
    EXPECT_NEAR(store.animate_value(1, 0.9999f, 0.25f, 1.25, 0.001f), 0.9999f, 1e-5);
}

TEST(AnimatedBool, MovesAtOnePerDurationAndReportsFlight) {
    AnimationStore store;
    const float twelfth = 1.0f / 12.0f;
    EXPECT_FLOAT_EQ(store.animate_bool(7, false, twelfth, 0.0), 0.0f);
    EXPECT_FLOAT_EQ(store.animate_bool(7, true, twelfth, 0.0), 0.0f);  // flipped this frame
    EXPECT_TRUE(store.in_flight(0.0));
    EXPECT_NEAR(store.animate_bool(7, true, twelfth, 1.0 / 24.0), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(store.animate_bool(7, true, twelfth, 1.0), 1.0f);
    EXPECT_FALSE(store.in_flight(1.0));
    // 1/48 s is a quarter of the duration, so the value falls from 1 to 0.75.
    EXPECT_NEAR(store.animate_bool(7, false, twelfth, 1.0 + 1.0 / 48.0), 0.75f, 1e-5);
}

}  // namespace
}  // namespace fernlark
