#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <type_traits>

namespace tidybook {

// The log threshold: a record is written only when its level is at most this value.
extern int gLogging;
// How interactive the run is (8 fully interactive, lower for the scheduled run).
extern int gVerbosity;

namespace logdetail {

// One value for a format directive. Built implicitly from the types the program logs,
// so a call with an unsupported type fails to compile instead of misbehaving at run time.
class LogArg final
{
public:
    enum class Kind { Integer, Unsigned, Real, Text, List };

    template<typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    LogArg(T value) : m_kind(Kind::Integer), m_integer(value) {}
    template<typename T,
             std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T> && !std::is_same_v<T, bool>, int> = 0>
    LogArg(T value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    LogArg(bool value) : m_kind(Kind::Integer), m_integer(value ? 1 : 0) {}
    LogArg(double value) : m_kind(Kind::Real), m_real(value) {}
    LogArg(float value) : m_kind(Kind::Real), m_real(value) {}
    LogArg(const char *value) : m_kind(Kind::Text), m_text(QString::fromUtf8(value)) {}
    LogArg(const QString &value) : m_kind(Kind::Text), m_text(value) {}
    LogArg(QStringView value) : m_kind(Kind::Text), m_text(value.toString()) {}
    LogArg(const QStringList &value) : m_kind(Kind::List), m_list(value) {}

    Kind kind() const { return m_kind; }
    long long integer() const;
    unsigned long long unsignedValue() const;
    double real() const;
    QString description() const;

private:
    Kind m_kind;
    long long m_integer = 0;
    unsigned long long m_unsigned = 0;
    double m_real = 0.0;
    QString m_text;
    QStringList m_list;
};

void writeRecord(const char *format, std::initializer_list<LogArg> args);

} // namespace logdetail

// Formats the arguments with the printf-style format ("%i", "%d", "%u", "%x", "%f", "%g", "%s",
// "%c", "%%" and "%@", which inserts a string, a string list or a number) and writes one record
// to standard error, prefixed with the date, the time with milliseconds, the program name and
// the process id, and ended with a line feed unless the text already ends with one.
// Does nothing when level > gLogging.
template<typename... Args>
void GVLog(int level, const char *format, const Args &...args)
{
    if (level > gLogging)
        return;
    logdetail::writeRecord(format, {logdetail::LogArg(args)...});
}

// Formats exactly as GVLog does, without prefix or line end (also used for user-visible texts).
QString formatLogText(const char *format, std::initializer_list<logdetail::LogArg> args);

// Where records go. The default writes to standard error; tests capture records here.
using LogSink = std::function<void(const QByteArray &record)>;
void setLogSink(LogSink sink);

} // namespace tidybook
