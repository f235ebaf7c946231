// Placeholder until the numbers tests land.
#include <gtest/gtest.h>
