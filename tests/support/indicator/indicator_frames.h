#pragma once

#include <QByteArray>

#include <optional>

// What a weight indicator of each of the ten protocols writes and expects,
// written from the indicators' side and independently of the library's
// protocol classes, so that the two check each other.
namespace vm::test {

struct IndicatorSetup {
    int protocolId = 1;
    double weight = 0;
    int adr = 1;
    int mainAdr = 0;
    std::optional<int> srcIndex;   // Tenso-M: 0 adds its CRC; Metrabus: 0 Maxim, 1 XOR
    int ci200aFormat = 0;          // 0: 22 bytes, 1: 10 bytes, 2: 18 bytes
    bool unstable = false;         // ASCII mode 2 marks the reading with "?"
};

namespace indicator_frames {

bool isStream(int protocolId);
// The row the indicator answers; empty for the stream protocols.
QByteArray requestRow(const IndicatorSetup &setup);
// The init row it may receive on connection (Tenso-M, Cas); empty otherwise.
QByteArray initRow(const IndicatorSetup &setup);
// Its answer to the init row (Tenso-M only); empty otherwise.
QByteArray initAnswer(const IndicatorSetup &setup);
// One answer frame (request–answer) or one streamed frame for the current weight.
QByteArray weightFrame(const IndicatorSetup &setup);
// Bytes that hold no frame of the protocol, sent before a frame in garbage mode.
QByteArray garbage(const IndicatorSetup &setup);

} // namespace indicator_frames
} // namespace vm::test
