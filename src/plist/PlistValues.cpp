/*
 * Converts property-list scalar text to values and back: integers (decimal or hex, signed or above
 * the signed 64-bit range), reals, dates counted in seconds from 2001-01-01T00:00:00Z, and base64
 * data. The parse functions trim white space and return an empty optional for any text they cannot
 * read to its end. The format functions give text that the matching parse function accepts. Dates
 * go through a day count on the proleptic Gregorian calendar, measured from 1970 and then shifted
 * to 2001. The only shared state is the two date bounds that isDateInRange computes once.
 */
#include "plist/PlistValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tidybook::plist {

namespace {

// Only the four XML white-space characters count, so trimmed keeps other control characters and
// non-ASCII spaces.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Case folding covers ASCII A to Z only, which is enough for the fixed lowercase words parseReal
// compares against; other bytes compare as they are.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the last months of the previous year, so the leap day falls at
    // the end of the shifted year and the day-of-year step needs no leap test.
    y -= m <= 2;
    // Eras are 400-year Gregorian cycles of 146097 days; subtracting 399 first makes the division
    // round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the shifted year with March as month 0; (153 * mp + 2) / 5 gives the days before each
    // month, e.g. April (mp = 1) gives 155 / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d)
{
    // The inverse of the last subtraction in daysFromCivil, so that the era arithmetic below works
    // on the same shifted count.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Moves January and February back into their calendar year, undoing the shift.
    y += m <= 2;
}

// 1970 to 2001 spans 31 years of 365 days plus the 8 leap days from 1972 to 2000: 11315 + 8.
constexpr std::int64_t kDaysFrom1970To2001 = 11323;

// Reads exactly count digits and leaves pos after them. Fewer digits or a non-digit fail, so a
// year must have four digits.
bool readDigits(std::string_view text, size_t &pos, size_t count, unsigned &out)
{
    out = 0;
    for (size_t i = 0; i < count; ++i, ++pos) {
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9')
            return false;
        out = out * 10 + static_cast<unsigned>(text[pos] - '0');
    }
    return true;
}

} // namespace

// The result is a narrowed view into the caller's buffer and is valid only while that storage
// lives.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<Integer> parseInteger(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The length test needs a character after the prefix. "0x" alone stays base 10, where
    // from_chars stops after the 0 and the end check refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    // from_chars takes no sign or white space here, so "--5" and "- 5" fail. Magnitudes above 2^64
    // - 1 report out of range and fail too.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    Integer result;
    if (negative) {
        // A magnitude of 2^63 is allowed only with a minus. 0 - magnitude wraps in unsigned
        // arithmetic and converts to INT64_MIN.
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
            return std::nullopt;
        result.value = static_cast<std::int64_t>(0 - magnitude);
        // unsignedValue holds the same two's-complement bits, e.g. -1 gives 0xFFFFFFFFFFFFFFFF.
        result.unsignedValue = static_cast<std::uint64_t>(result.value);
    } else if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        // value stays 0 here, so readers must look at unsignedValue whenever this flag is set.
        result.isUnsignedLarge = true;
        result.unsignedValue = magnitude;
    } else {
        result.value = static_cast<std::int64_t>(magnitude);
        result.unsignedValue = magnitude;
    }
    return result;
}

std::string formatInteger(const Integer &value)
{
    // Both branches print plain decimal, so "0x1F" comes back as "31" and "+5" as "5".
    return value.isUnsignedLarge ? std::to_string(value.unsignedValue) : std::to_string(value.value);
}

std::optional<double> parseReal(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    std::string_view body = text;
    bool negative = false;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // The sign has already been taken off and is ignored for NaN, so "-nan" gives the same quiet
    // NaN.
    if (equalsIgnoringCase(body, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // Refuses text such as "+-1", whose second sign from_chars would read as a minus.
    if (body.empty() || !(body.front() == '.' || (body.front() >= '0' && body.front() <= '9')))
        return std::nullopt;
    double value = 0;
    // The end check refuses trailing text such as "1.5x". A value out of the double range, such as
    // "1e999", sets ec and fails.
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != body.data() + body.size())
        return std::nullopt;
    // Negating after parsing keeps "-0" as negative zero.
    return negative ? -value : value;
}

std::string formatReal(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-infinity" : "+infinity";
    char buffer[64];
    // With no format argument, to_chars writes the shortest text that reads back to the same
    // double, e.g. 0.1 as "0.1".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::optional<double> parseDate(std::string_view text)
{
    text = trimmed(text);
    size_t pos = 0;
    bool negativeYear = false;
    // A leading '-' gives a year before year 0 on the proleptic calendar; the year still needs
    // four digits.
    if (!text.empty() && text[0] == '-') {
        negativeYear = true;
        ++pos;
    }
    unsigned year, month, day, hour, minute, second;
    if (!readDigits(text, pos, 4, year) || pos >= text.size() || text[pos++] != '-' || !readDigits(text, pos, 2, month)
        || pos >= text.size() || text[pos++] != '-' || !readDigits(text, pos, 2, day) || pos >= text.size()
        || text[pos++] != 'T' || !readDigits(text, pos, 2, hour) || pos >= text.size() || text[pos++] != ':'
        || !readDigits(text, pos, 2, minute) || pos >= text.size() || text[pos++] != ':'
        || !readDigits(text, pos, 2, second))
        return std::nullopt;
    // Second 60 is accepted and counts as 60 seconds, the same instant as second 0 of the next
    // minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    double fraction = 0.0;
    if (pos < text.size() && text[pos] == '.') {
        const size_t start = pos;
        ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        if (pos == start + 1)
            return std::nullopt;
        // The point and its digits are read as one number, e.g. ".25" becomes "0.25" and adds a
        // quarter second.
        const std::string digits = "0" + std::string(text.substr(start, pos - start));
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fraction);
        if (ec != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
    }
    // The text must end in exactly one 'Z'; zone offsets such as "+01:00" are refused.
    if (pos + 1 != text.size() || text[pos] != 'Z')
        return std::nullopt;
    const std::int64_t y = negativeYear ? -static_cast<std::int64_t>(year) : static_cast<std::int64_t>(year);
    // The shift makes 2001-01-01 day 0, so that midnight gives 0 and 2001-01-02T00:00:01.5Z gives
    // 86401.5.
    const std::int64_t days = daysFromCivil(y, month, day) - kDaysFrom1970To2001;
    const double whole = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
    return whole + fraction;
}

bool isDateInRange(double secsSince2001)
{
    // The bounds are computed once. The upper one is one second past the last four-digit-year
    // instant, so the half-open test also refuses NaN and infinities.
    static const double first = *parseDate("0001-01-01T00:00:00Z");
    static const double last = *parseDate("9999-12-31T23:59:59Z") + 1;
    return std::isfinite(secsSince2001) && secsSince2001 >= first && secsSince2001 < last;
}

std::string formatDate(double secsSince2001)
{
    if (!isDateInRange(secsSince2001))
        secsSince2001 = 0; // callers check the range first; this only keeps the arithmetic defined
    // floor, not truncation, keeps the fraction non-negative: -0.5 gives whole -1 and fraction
    // 0.5, printed as 2000-12-31T23:59:59.5Z.
    const double wholeSeconds = std::floor(secsSince2001);
    const double fraction = secsSince2001 - wholeSeconds; // exact: both lie within one binade's reach
    const auto whole = static_cast<std::int64_t>(wholeSeconds);
    std::int64_t days = whole / 86400;
    std::int64_t rest = whole % 86400;
    // Integer division truncates toward zero, so a negative remainder borrows a day: whole -1
    // gives days -1 and rest 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days + kDaysFrom1970To2001, y, m, d);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s%04lld-%02u-%02uT%02lld:%02lld:%02lld", y < 0 ? "-" : "",
                  static_cast<long long>(y < 0 ? -y : y), m, d, static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    std::string out = buffer;
    if (fraction > 0) {
        // Twenty decimals pin the fraction to the exact double, which then adds back exactly.
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.20f", fraction);
        std::string f = digits + 1; // drop the leading "0"
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        // If all twenty places are zeros, only "." is left, and it is dropped so the text shows
        // whole seconds.
        if (f.size() > 1)
            out += f;
    }
    return out + 'Z';
}

std::string decodeBase64(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t accumulator = 0;
    int bits = 0;
    // Characters outside the alphabet, such as the line breaks and tabs of an indented data
    // element, are skipped. The first '=' ends decoding, and leftover bits under eight are
    // dropped.
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=')
            break;
        else
            continue;
        // Each character adds six bits, and a byte is taken from the top eight pending bits. Bits
        // shifted out of the 32-bit accumulator have already been emitted. E.g. "TWE=" gives 19,
        // 22 and 4, which yield "M" and then "a".
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    }
    return out;
}

std::string encodeBase64(std::string_view bytes)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    // Each full 3-byte group becomes four characters; i + 2 < size stops before a short tail.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // A one-byte tail gives two characters and "==", a two-byte tail gives three and "=". An empty
    // input gives an empty string.
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = p[i] << 16;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

} // namespace tidybook::plist
