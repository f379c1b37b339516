#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A vehicle, trailer or machine.
struct TechModel {
    qint64 id = 0;
    QString classname{};
    QString regnumb{};
    QString techModelName{};
    QString prodName{};
    std::optional<QString> rfid{};
    std::optional<QString> invNumb{};
    std::optional<QString> sdeptName{};
    bool formUnit = false;
    bool isFieldWork = false;
    bool isTransport = false;
    std::optional<double> harvbunkVol{};
    std::optional<qint64> axesCount{};
    std::optional<qint64> agnId{};

    bool operator==(const TechModel &) const = default;
};

// Equipment fitted to a vehicle.
struct EquipmentModel {
    qint64 id = 0;
    qint64 techId = 0;
    std::optional<QString> equipNote{};

    bool operator==(const EquipmentModel &) const = default;
};

// The maximum permitted weight of a vehicle by its axles and trailer.
struct MaxVehileWeightModel {
    qint64 id = -1;   // -1 when the server gives none
    qint64 axesCount = 0;
    bool signTrailer = false;
    double value = 0;

    bool operator==(const MaxVehileWeightModel &) const = default;
};

} // namespace vm
