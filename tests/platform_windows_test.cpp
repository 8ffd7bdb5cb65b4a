#include <gtest/gtest.h>
TEST(PlatformWindows, Placeholder) {}
