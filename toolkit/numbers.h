// Numbers read from and written as text, in x87 extended precision and never the user's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

double TextToNumber(std::string_view text);
std::string NumberToText(double number);
std::string HexText(double number, int32_t digits);
std::string FormatNumber(double number, std::string_view mask);
int32_t RoundToInteger(double number);
double MinOf(double a, double b);

}  // namespace toolkit
