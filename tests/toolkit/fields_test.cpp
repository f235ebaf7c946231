// Placeholder until the fields tests land.
#include <gtest/gtest.h>
