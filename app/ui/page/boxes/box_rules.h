#pragma once

// The rules of the box lists and dialogs that the harvest trip and the two
// move pages share: the alerts about boxes, the fill percentage of a box, and
// the texts of a box row (numbers as the journals show them, a lot).

#include "utils/date_time.h"

#include <QString>

#include <optional>

namespace vm {

inline constexpr const char16_t *kNoBoxesText = u"Существование документа БЕЗ ящиков ЗАПРЕЩЕНО!";
inline constexpr const char16_t *kShortWeightText = u"Не достаточно веса для распределения по ящикам!";
inline constexpr const char16_t *kEmptyBoxText = u"У вас создан пустой ящик. Рекомендуется удалить!";

// The fill percentage of a box: empty (full) or 1..100.
std::optional<qint64> percentFromText(const QString &text);
QString percentMessage(std::optional<qint64> percent);
bool percentAccepted(std::optional<qint64> percent);

// A real number as the journals show it: a whole number keeps ".0".
QString reisNumberText(double value);

// "12 (F7 «Dept») от 01.09.2024, Пшеница": the lot's number, its plan's field
// and department when a plan of its field is known, its harvest date and
// its material when known.
struct HarvLotTextParts {
    qint64 number = 0;
    std::optional<QString> fieldNum;   // none: no plan of the lot's field
    std::optional<QString> deptName;
    DateTime harvDate;
    std::optional<QString> matname;
};
QString reisHarvLotText(const HarvLotTextParts &lot);

} // namespace vm
