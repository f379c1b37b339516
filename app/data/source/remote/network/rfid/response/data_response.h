#pragma once

#include "utils/json_fwd.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// The reader service's latest tag read, in the order of its JSON keys. "id"
// and "dtime" must be there; every other key may be absent or null.
#define VM_RFID_DATA_RESPONSE_FIELDS(REQ, OPT)                                   \
    REQ(qint64, id, "id")                                                        \
    REQ(QString, dtime, "dtime")                                                 \
    OPT(qint64, weight, "weight")                                                \
    OPT(QString, driverCode, "driver_code")                                      \
    OPT(QString, driverFio, "driver_fio")                                        \
    OPT(qint64, carExtId, "car_ext_id")                                          \
    OPT(QString, carRegNo, "car_reg_no")                                         \
    OPT(qint64, trailerExtId, "trailer_ext_id")                                  \
    OPT(QString, trailerRegNo, "trailer_reg_no")

struct DataResponse {
#define VM_DR_REQ(type, name, key) type name{};
#define VM_DR_OPT(type, name, key) std::optional<type> name{};
    VM_RFID_DATA_RESPONSE_FIELDS(VM_DR_REQ, VM_DR_OPT)
#undef VM_DR_REQ
#undef VM_DR_OPT

    // Throws FormatException naming the key when a value is missing or of
    // another type; the reader's answers are outside input.
    static DataResponse fromJson(const Json &object);
    // All nine keys in order, an absent value as null.
    Json toJson() const;

    bool operator==(const DataResponse &) const = default;
};

// Dart-like map text for the debug record: {key: value, ...}, texts unquoted.
QString plainMapText(const Json &value);

// The stages of one answer, kept for the debug record whether or not they succeed.
struct RfidAnswerTrail {
    std::optional<qsizetype> length;
    std::optional<QString> text;
    std::optional<Json> json;
    std::optional<Json> object;
};

// Arrays and objects nest no deeper than this in an answer; the answer is one
// flat object, and a deeper one is refused before it is read.
inline constexpr int kMaxRfidAnswerDepth = 32;

// The reader's answer: UTF-8 text of one JSON object. Throws FormatException
// when it is not UTF-8, not JSON (nested deeper than kMaxRfidAnswerDepth
// counts as not JSON) or not the answer's shape; `trail` keeps what was read.
DataResponse readRfidAnswer(const QByteArray &bytes, RfidAnswerTrail &trail);
// The debug record of one answer.
QString rfidDebugRecordText(const RfidAnswerTrail &trail);

} // namespace vm
