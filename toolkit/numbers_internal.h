// The toolkit's slow, exact number-to-text conversion, for tests that hold the short ways to it.
#pragma once

#include <string>

namespace toolkit {

// NumberToText without its short way for whole numbers: every value goes through
// the exact decimal digits of the double.
std::string ExactNumberToText(double number);

}  // namespace toolkit
