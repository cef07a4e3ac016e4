/*
 * Implements a printf-like formatter and the record writer behind GVLog. formatLogText scans the
 * format and parses each directive into a Directive. It takes the next LogArg and formats it with
 * formatInteger, formatReal, the character case or description, then pads it to the width.
 * writeRecord formats the text, adds a line end and a prefix of time, program name and process id.
 * It then passes the UTF-8 bytes to the sink, or writes them to standard error.
 */
#include "platform/Log.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace tidybook {

// Starts at 0, so only records of level 0 or below are written until the threshold is raised.
int gLogging = 0;
int gVerbosity = 8;

namespace {

LogSink &logSink()
{
    // Empty until setLogSink installs one; while empty, writeRecord writes to standard error.
    static LogSink sink;
    return sink;
}

// The program name of every record.
constexpr char16_t kProgramName[] = u"Tidybook";

// A string is written bare when it is a plain word, otherwise quoted, as a property list's
// description would show it.
QString describeListItem(const QString &item)
{
    // An empty item is never plain, so it shows as "".
    bool plain = !item.isEmpty();
    for (const QChar c : item) {
        // E.g. "Menu/Bar.1" stays bare, while "a b" has a space and becomes "a b" in quotes.
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'/')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return item;
    QString quoted = item;
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    quoted.replace(u'\n', QStringLiteral("\\n"));
    return u'"' + quoted + u'"';
}

struct Directive
{
    QString flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

QString pad(QString text, const Directive &d)
{
    // Width -1 means none was given. Text already as long as the width is returned unchanged,
    // never cut.
    if (d.width < 0 || text.size() >= d.width)
        return text;
    const qsizetype fill = d.width - text.size();
    if (d.flags.contains(u'-'))
        return text + QString(fill, u' ');
    // Zero fill applies only to numeric conversions and goes after any sign: "-42" under %05d gets
    // fill 2 and becomes "-0042".
    if (d.flags.contains(u'0') && d.conversion != 's' && d.conversion != '@' && d.conversion != 'c') {
        const bool sign = text.startsWith(u'-') || text.startsWith(u'+');
        return (sign ? text.left(1) : QString()) + QString(fill, u'0') + text.mid(sign ? 1 : 0);
    }
    return QString(fill, u' ') + text;
}

QString formatInteger(const logdetail::LogArg &arg, const Directive &d)
{
    using K = logdetail::LogArg::Kind;
    QString text;
    const bool isUnsignedConv = d.conversion == 'u' || d.conversion == 'x' || d.conversion == 'X' || d.conversion == 'o';
    // A text or list under an integer conversion prints its description, with no precision or sign
    // applied.
    if (arg.kind() == K::Text || arg.kind() == K::List)
        return arg.description();
    if (isUnsignedConv) {
        const unsigned long long v = arg.kind() == K::Unsigned ? arg.unsignedValue()
                                                                : static_cast<unsigned long long>(arg.integer());
        const int base = d.conversion == 'u' ? 10 : d.conversion == 'o' ? 8 : 16;
        text = QString::number(v, base);
        if (d.conversion == 'X')
            text = text.toUpper();
    } else if (arg.kind() == K::Unsigned) {
        text = QString::number(arg.unsignedValue());
    } else {
        // A real under %d or %i is truncated toward zero: 2.9 gives 2.
        const long long v = arg.kind() == K::Real ? static_cast<long long>(arg.real()) : arg.integer();
        text = QString::number(v);
        if (d.flags.contains(u'+') && v >= 0)
            text.prepend(u'+');
    }
    // Precision is a minimum count of characters, filled with leading zeros: 7 with %.3d gives
    // "007".
    if (d.precision >= 0 && text.size() < d.precision)
        text = QString(d.precision - text.size(), u'0') + text;
    return text;
}

QString formatReal(const logdetail::LogArg &arg, const Directive &d)
{
    using K = logdetail::LogArg::Kind;
    if (arg.kind() == K::Text || arg.kind() == K::List)
        return arg.description();
    const double v = arg.kind() == K::Real       ? arg.real()
                     : arg.kind() == K::Unsigned ? static_cast<double>(arg.unsignedValue())
                                                 : static_cast<double>(arg.integer());
    char format = d.conversion;
    // 'F' is formatted as 'f'.
    if (format == 'F')
        format = 'f';
    // Not-a-number and infinities are spelled out before QString::number; the caller still pads
    // them.
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Without a precision, six digits are used, as printf does.
    QString text = QString::number(v, format, d.precision >= 0 ? d.precision : 6);
    if (d.flags.contains(u'+') && v >= 0)
        text.prepend(u'+');
    return text;
}

} // namespace

namespace logdetail {

long long LogArg::integer() const { return m_integer; }
unsigned long long LogArg::unsignedValue() const { return m_unsigned; }
double LogArg::real() const { return m_real; }

QString LogArg::description() const
{
    switch (m_kind) {
    case Kind::Integer:
        return QString::number(m_integer);
    case Kind::Unsigned:
        return QString::number(m_unsigned);
    case Kind::Real:
        // 17 significant digits are enough to read the same double back.
        return QString::number(m_real, 'g', 17);
    case Kind::Text:
        return m_text;
    case Kind::List: {
        if (m_list.isEmpty())
            return QStringLiteral("(\n)");
        QString out = QStringLiteral("(\n");
        // E.g. {"a", "b c"} gives "(\n    a,\n    \"b c\"\n)": a comma after every item but the
        // last.
        for (qsizetype i = 0; i < m_list.size(); ++i) {
            out += QStringLiteral("    ") + describeListItem(m_list.at(i));
            out += i + 1 < m_list.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        return out + u')';
    }
    }
    // Reached only for a Kind value the switch does not name.
    return QString();
}

void writeRecord(const char *format, std::initializer_list<LogArg> args)
{
    QString text = formatLogText(format, args);
    if (!text.endsWith(u'\n'))
        text += u'\n';
    // The stamp uses local time with milliseconds.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QByteArray record = (stamp + u' ' + QStringView(kProgramName) + u'[' + QString::number(::getpid()) + QStringLiteral("] ")
                               + text)
                                  .toUtf8();
    // A sink gets the whole record, prefix and line end included, and nothing goes to standard
    // error.
    if (logSink()) {
        logSink()(record);
        return;
    }
    // One write per record, so that records from several processes do not interleave.
    const char *data = record.constData();
    qsizetype left = record.size();
    // Partial writes are continued from where they stopped. Any error or zero result drops the
    // rest of the record.
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        if (n <= 0)
            return; // A failed diagnostic write is not the caller's concern.
        data += n;
        left -= n;
    }
}

} // namespace logdetail

QString formatLogText(const char *format, std::initializer_list<logdetail::LogArg> args)
{
    // A null format is treated as empty text.
    const QString fmt = QString::fromUtf8(format ? format : "");
    QString out;
    out.reserve(fmt.size() + 32);
    auto next = args.begin();
    qsizetype i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt.at(i);
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        Directive d;
        // Flags are gathered in the order met.
        while (j < fmt.size() && QStringLiteral("-+ 0#").contains(fmt.at(j)))
            d.flags += fmt.at(j++);
        // E.g. "%-08.3f" gives flags "-0", width 8, precision 3 and conversion 'f'.
        if (j < fmt.size() && fmt.at(j).isDigit()) {
            d.width = 0;
            while (j < fmt.size() && fmt.at(j).isDigit())
                d.width = d.width * 10 + fmt.at(j++).digitValue();
        }
        if (j < fmt.size() && fmt.at(j) == u'.') {
            ++j;
            d.precision = 0;
            while (j < fmt.size() && fmt.at(j).isDigit())
                d.precision = d.precision * 10 + fmt.at(j++).digitValue();
        }
        // Length modifiers are skipped, since each argument carries its own type: %lld and %d
        // format alike.
        while (j < fmt.size() && QStringLiteral("hlqLjzt").contains(fmt.at(j)))
            ++j;
        // A directive cut off by the end of the format is copied literally: "50%" ends with a bare
        // "%".
        if (j >= fmt.size()) {
            out += fmt.mid(i);
            break;
        }
        d.conversion = static_cast<char>(fmt.at(j).toLatin1());
        i = j + 1;
        // "%%" uses no argument.
        if (d.conversion == '%') {
            out += u'%';
            continue;
        }
        // When arguments run out, each remaining directive prints "(missing)" unpadded. Extra
        // arguments are ignored.
        if (next == args.end()) {
            out += QStringLiteral("(missing)");
            continue;
        }
        const logdetail::LogArg &arg = *next++;
        QString piece;
        switch (d.conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            piece = formatInteger(arg, d);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            piece = formatReal(arg, d);
            break;
        case 'c':
            // For text, the first UTF-16 unit is used. For a number, its low 16 bits give the
            // character: 65 gives "A".
            piece = arg.kind() == logdetail::LogArg::Kind::Text ? arg.description().left(1)
                                                     : QString(QChar(static_cast<char16_t>(arg.integer())));
            break;
        case 's':
        case '@':
        // An unknown conversion prints the description, as %@ does.
        default:
            piece = arg.description();
            // Only %s truncates to the precision: "abcdef" with %.3s gives "abc".
            if (d.conversion == 's' && d.precision >= 0)
                piece.truncate(d.precision);
            break;
        }
        out += pad(piece, d);
    }
    return out;
}

// An empty function restores writing to standard error.
void setLogSink(LogSink sink) { logSink() = std::move(sink); }


} // namespace tidybook
