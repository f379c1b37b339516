/*
 * Shared base of the weigher protocols: each object holds only an index into a common table, and
 * its descriptions are read from that row. Lookups by id or by old position search the list that
 * implements() builds. Weight reading wraps the subclass's parseFrame with a check for finite
 * numbers, and the two option conversions use the row's address flags to decide which addresses to
 * keep.
 */
#include "device_connection/protocol/weigher_protocol.h"

#include "device_connection/protocol/protocol_table.h"

#include <cmath>

namespace vm {

// The constexpr constructor makes these constants ready before any dynamic initialisation, so
// static objects that take Info's default subtype can read them.
const DevSubTypes DevSubTypes::requestAnswer{0};
const DevSubTypes DevSubTypes::stream{1};

QString toString(DeviceTypes) { return QStringLiteral("DeviceTypes.weigher"); }

QString Info::toString() const
{
    // A weigher stream protocol of version 2 gives "0_1_2".
    return QString::number(static_cast<int>(deviceType)) + u'_' + QString::number(subType.index()) + u'_'
        + QString::number(version);
}

WeigherRDeviceProtocol::WeigherRDeviceProtocol(int id) : m_index(protocol_table::indexOfId(id))
{
    // The accessors below index the table without a check, so the id must have a row; Q_ASSERT
    // tests this in debug builds only.
    Q_ASSERT(m_index >= 0);
}

const Info &WeigherRDeviceProtocol::info() const { return protocol_table::records()[m_index].info; }
const ProtocolInfo &WeigherRDeviceProtocol::protocolInfo() const
{
    return protocol_table::records()[m_index].protocolInfo;
}
const TextValues &WeigherRDeviceProtocol::textValues() const { return protocol_table::records()[m_index].textValues; }

Options WeigherRDeviceProtocol::fromOldOptions(std::optional<int> adr, std::optional<bool> flagA,
                                               std::optional<bool> flagB, std::optional<int> mainAdr,
                                               std::optional<int> responseTimeMs) const
{
    Options o;
    o.responseTime = std::chrono::milliseconds(responseTimeMs.value_or(100));
    o.readTimerTime = std::chrono::milliseconds(500);
    // An address the protocol doesn't use is dropped, and a needed one that is absent stays unset.
    if (protocolInfo().needsAdr && adr)
        o.adr = UByte(*adr);
    if (protocolInfo().needsMainAdr && mainAdr)
        o.mainAdr = UByte(*mainAdr);
    o.srcIndex = oldSrcIndex(flagA, flagB);
    return o;
}

Options WeigherRDeviceProtocol::fromOtherOptions(const Options &other) const
{
    // srcIndex is a position in one protocol's own crcNames and could select a different checksum
    // here, so it keeps its default.
    Options o;
    o.adr = protocolInfo().needsAdr ? other.adr : std::nullopt;
    o.mainAdr = protocolInfo().needsMainAdr ? other.mainAdr : std::nullopt;
    o.responseTime = other.responseTime;
    o.readTimerTime = other.readTimerTime;
    return o;
}

std::optional<double> WeigherRDeviceProtocol::parseWeight(const QByteArray &bytes, const Options &options) const
{
    const std::optional<double> weight = parseFrame(bytes, options);
    if (weight && !std::isfinite(*weight))
        return std::nullopt;
    return weight;
}

QString WeigherRDeviceProtocol::toString() const
{
    return QStringLiteral("{\"protocol\": \"WeigherRDeviceProtocol\": {\"info\": \"") + info().toString()
        + QStringLiteral("\"}}");
}

QList<const WeigherRDeviceProtocol *> WeigherRDeviceProtocol::implements()
{
    using namespace protocol_table;
    return {&tensoM(), &asciiStreamingMode0(), &metrabus(), &cas(),  &p6_43(),
            &asciiStreamingMode1(), &vad(), &ci200a(), &nais(), &asciiStreamingMode2()};
}

const WeigherRDeviceProtocol *WeigherRDeviceProtocol::fromId(int id, std::optional<int> version)
{
    // Without a version, the first entry with the id wins, so the order of implements() matters.
    for (const auto *p : implements())
        if (p->info().id == id && (!version || p->info().version == *version))
            return p;
    return nullptr;
}

const WeigherRDeviceProtocol *WeigherRDeviceProtocol::fromOldIndex(int oldIndex)
{
    // The position is the old index: 3 gives id 9, while -1 and 8 give null. Reordering the
    // entries would make old settings select another protocol.
    static constexpr int kIds[] = {1, 5, 3, 9, 2, 6, 4, 7};
    if (oldIndex < 0 || oldIndex >= int(std::size(kIds)))
        return nullptr;
    return fromId(kIds[oldIndex]);
}

} // namespace vm
