#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tidybook::plist {

// An integer as a property list holds it: a signed 64-bit value, or an unsigned one above the
// signed range.
struct Integer
{
    bool isUnsignedLarge = false; // true when value is above INT64_MAX
    std::int64_t value = 0;
    std::uint64_t unsignedValue = 0;
};

// Decimal or 0x-prefixed hexadecimal, optional sign, surrounding white space allowed.
std::optional<Integer> parseInteger(std::string_view text);
std::string formatInteger(const Integer &value);

// A real: decimal or exponent notation, or nan / [+-]inf / [+-]infinity (any case).
std::optional<double> parseReal(std::string_view text);
// The shortest text that reads back as the same double; "nan", "+infinity", "-infinity".
std::string formatReal(double value);

// Dates as "YYYY-MM-DDTHH:MM:SS[.fraction]Z", in seconds since 1 January 2001 00:00:00 GMT.
std::optional<double> parseDate(std::string_view text);
// Whole seconds print without a fraction; other values with the digits needed to read back the
// exact same double. Only dates of the years 1 to 9999 have this form (see isDateInRange).
std::string formatDate(double secsSince2001);
bool isDateInRange(double secsSince2001);

// Base64 as property lists hold it: characters outside the alphabet are skipped, '=' ends.
std::string decodeBase64(std::string_view text);
std::string encodeBase64(std::string_view bytes);

std::string_view trimmed(std::string_view text);

} // namespace tidybook::plist
