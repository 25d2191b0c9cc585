// Numbers given on the command line, checked by the program itself.
//
// An integer is [+-]digits within 32 bits and then keeps its low 16 bits, as a
// number typed into the dialogs does (70000 becomes 4464). A real is a finite
// decimal number with an optional exponent, read in the C locale and rounded
// to float. Anything else is a usage error (thrown as UsageError, so that it
// ends the program with the usage status).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel::cli {

// Thrown by a value check: the program ends with the usage status and the
// message, which names the option.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::int16_t parseInt16(const std::string& text, const std::string& option);
std::int32_t parseInt32(const std::string& text, const std::string& option);
float parseReal(const std::string& text, const std::string& option);
// "5,4,3": each item an integer as above.
std::vector<std::int16_t> parseInt16List(const std::string& text, const std::string& option);

}  // namespace quarvel::cli
