#pragma once

#include "device_connection/protocol/weigher_protocol.h"

// The registry, declared once as data: identity, capabilities and texts of
// the ten protocols in registry order, and the constant protocol objects.
namespace vm::protocol_table {

struct Record {
    Info info;
    ProtocolInfo protocolInfo;
    TextValues textValues;
};

const QList<Record> &records();
int indexOfId(int id);   // -1 when no protocol has the id

// The constant objects, one per protocol source.
const WeigherRDeviceProtocol &tensoM();
const WeigherRDeviceProtocol &asciiStreamingMode0();
const WeigherRDeviceProtocol &metrabus();
const WeigherRDeviceProtocol &cas();
const WeigherRDeviceProtocol &p6_43();
const WeigherRDeviceProtocol &asciiStreamingMode1();
const WeigherRDeviceProtocol &vad();
const WeigherRDeviceProtocol &ci200a();
const WeigherRDeviceProtocol &nais();
const WeigherRDeviceProtocol &asciiStreamingMode2();

} // namespace vm::protocol_table
