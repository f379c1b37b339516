#pragma once

#include "device_connection/options/options.h"
#include "utils/ubyte.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vm {

enum class DeviceTypes { weigher };
QString toString(DeviceTypes type);   // "DeviceTypes.weigher"

// Request–answer (0): the controller asks and reads the answer after the
// response time. Stream (1): the indicator sends by itself and the read timer reads.
class DevSubTypes final {
public:
    constexpr explicit DevSubTypes(int index) : m_index(index) {}
    constexpr int index() const { return m_index; }
    constexpr bool operator==(const DevSubTypes &) const = default;
    static const DevSubTypes requestAnswer;
    static const DevSubTypes stream;

private:
    int m_index;
};

struct Info {
    DeviceTypes deviceType = DeviceTypes::weigher;
    DevSubTypes subType = DevSubTypes::requestAnswer;
    int version = 0;
    int id = 0;
    // "<device type position>_<sub-type index>_<version>"; the id is not part of it.
    QString toString() const;
};

struct ProtocolInfo {
    bool needsAdr = false;
    bool needsMainAdr = false;
    bool hasInitRequest = false;
    QStringList crcNames;   // Options::srcIndex is a position in this list
    QString name;
    AdvancedOptions advancedOptions;
};

struct TextValues {
    QString nameEn, nameRu, descriptionEn, descriptionRu;
    std::optional<QStringList> models;
    std::optional<QStringList> optionCaptionsEn, optionCaptionsRu;
    std::optional<QList<QStringList>> choiceCaptionsRu;
};

// A frame pattern: an absent byte matches any byte.
using DataMask = QList<std::optional<UByte>>;

// Where a protocol's own search found the frame: a byte position, or -1 with
// a description of what was searched for.
struct MaskSearch {
    qsizetype position = 0;
    std::optional<QString> description;
};

// One indicator protocol: a stateless constant object from options to byte
// rows and from bytes read to a weight. It does no input or output.
// Failures: DConnectionError for a missing address, FormatException for a
// field that is not a number, DeviceError for a frame too short to read.
class WeigherRDeviceProtocol {
public:
    virtual ~WeigherRDeviceProtocol() = default;
    WeigherRDeviceProtocol(const WeigherRDeviceProtocol &) = delete;
    WeigherRDeviceProtocol &operator=(const WeigherRDeviceProtocol &) = delete;

    const Info &info() const;
    const ProtocolInfo &protocolInfo() const;
    const TextValues &textValues() const;

    // Written once after the settings are applied; none when the protocol has none.
    virtual std::optional<QByteArray> initRequestRow(const Options &) const { return std::nullopt; }
    // Written to ask for a weight; none for the stream protocols.
    virtual std::optional<QByteArray> weightRequestRow(const Options &) const { return std::nullopt; }
    // The fixed frame pattern; none (or empty) makes the controller call
    // indexOfCustomDataMask instead.
    virtual std::optional<DataMask> weightDataMask(const Options &) const { return std::nullopt; }
    virtual MaskSearch indexOfCustomDataMask(const Options &, bool, const QByteArray &) const { return {}; }
    // `bytes` start at the frame and run to the end of what was read. None
    // when the frame holds no weight, also when what it holds is no finite
    // number (NaN, infinity): such a frame is a parse failure.
    std::optional<double> parseWeight(const QByteArray &bytes, const Options &options) const;
    // True when the indicator answers the init row (the answer is read away).
    virtual bool hasInitAnswer() const { return false; }

    // Options from the values of the older settings layout.
    Options fromOldOptions(std::optional<int> adr, std::optional<bool> flagA, std::optional<bool> flagB,
                           std::optional<int> mainAdr, std::optional<int> responseTimeMs) const;
    // Options of another protocol carried over: the addresses this protocol
    // uses and both times; no checksum choice, no advanced options.
    Options fromOtherOptions(const Options &other) const;

    QString toString() const;

    // The ten protocols in registry order.
    static QList<const WeigherRDeviceProtocol *> implements();
    static const WeigherRDeviceProtocol *fromId(int id, std::optional<int> version = std::nullopt);
    static const WeigherRDeviceProtocol *fromOldIndex(int oldIndex);

protected:
    explicit WeigherRDeviceProtocol(int id);
    // The protocol's own reading of a frame, for parseWeight.
    virtual std::optional<double> parseFrame(const QByteArray &bytes, const Options &options) const = 0;
    // The checksum choice of the older settings layout's two flags.
    virtual std::optional<int> oldSrcIndex(std::optional<bool>, std::optional<bool>) const { return std::nullopt; }

private:
    int m_index;   // position of the protocol's row in the table
};

} // namespace vm
