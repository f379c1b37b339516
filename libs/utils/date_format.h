#pragma once

#include "utils/date_time.h"

#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>
#include <string_view>

namespace vm {

// A day-first date pattern as the users of this system read and type dates.
// Letters: yyyy year, MM month, dd day, HH hour 00-23, mm minute, ss second,
// S.. fraction of the second (SSS milliseconds); any other character is a
// literal. Numbers are written with at least as many digits as letters.
//
// Both directions use local time: a UTC value is shown in the local zone.
// Reading accepts one or two digits for the two-letter fields, exactly four
// for the year and one to as many digits as letters for the fraction ("5" in
// an SSS field is 500 ms); surrounding blanks are ignored, everything else must
// match, and a date that does not exist (31.02.2024, 24:00:00) is no date.
class DateFormat final {
public:
    constexpr explicit DateFormat(std::u16string_view pattern) : m_pattern(pattern) {}

    QString pattern() const;
    QString format(const DateTime &value) const;
    std::optional<DateTime> tryParse(QStringView text) const;

private:
    std::u16string_view m_pattern;
};

inline constexpr DateFormat kDateFormatter{u"dd.MM.yyyy"};
inline constexpr DateFormat kDateTimeFormatter{u"dd.MM.yyyy HH:mm:ss"};
inline constexpr DateFormat kDateFullTimeFormatter{u"dd.MM.yyyy HH:mm:ss.SSS"};
inline constexpr DateFormat kTimeDateFormatter{u"HH:mm:ss dd.MM.yyyy"};
inline constexpr DateFormat kDateToTimeStringFormatter{u"HH:mm:ss.SSS"};
inline constexpr DateFormat kDateMonthStringFormatter{u"MM"};
inline constexpr DateFormat kDateDayStringFormatter{u"dd"};

// The smallest date where a date is required: the epoch instant, held in local
// time (01.01.1970 03:00 in Moscow). Code recognises it by equality.
inline constexpr DateTime kMinDateTime{};

// Reads a date the way people and older files of this system wrote it, trying
// in turn ISO 8601 (as the models' JSON writes it; a zone gives a UTC value),
// then kDateFullTimeFormatter, kDateTimeFormatter, kDateFormatter and
// kTimeDateFormatter. Nothing when no form fits.
std::optional<DateTime> tryParseDateTimeFromFormatters(QStringView text);
std::optional<DateTime> tryParseDateTimeFromFormat(const DateFormat &format, QStringView text);

using Duration = std::chrono::microseconds;

namespace DateTimeOperations {
// The time of day of the value in its own zone, whole seconds only.
Duration toDurationTime(const DateTime &value);
} // namespace DateTimeOperations

} // namespace vm
