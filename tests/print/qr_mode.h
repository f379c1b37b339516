#pragma once
// Reads the encoding mode of a QR symbol's first segment from its modules,
// as a decoder does before it reads any data: the format information gives
// the error-correction level and the mask; the first four data bits, in the
// bottom right corner, are the mode indicator (numeric 1, alphanumeric 2,
// byte 4, ECI 7).

#include <qrencode.h>

#include <memory>
#include <optional>
#include <vector>

namespace vm::test {

using QrModules = std::vector<std::vector<bool>>;   // [row][column], true: dark

struct QrHead {
    int level = -1;   // format bits: L 1, M 0, Q 3, H 2
    int mask = -1;
    int mode = -1;
};

inline std::optional<QrHead> qrHead(const QrModules &m)
{
    const int n = int(m.size());
    if (n < 25 || (n - 17) % 4 != 0)
        return std::nullopt;
    const auto at = [&](int x, int y) { return bool(m[size_t(y)][size_t(x)]); };
    // The copy of the format information beside the top left finder.
    int format = 0;
    const auto put = [&](int bit, bool dark) { format |= int(dark) << bit; };
    for (int i = 0; i <= 5; ++i)
        put(i, at(8, i));
    put(6, at(8, 7));
    put(7, at(8, 8));
    put(8, at(7, 8));
    for (int i = 9; i < 15; ++i)
        put(i, at(14 - i, 8));
    format ^= 0x5412;
    QrHead head;
    head.level = format >> 13;
    head.mask = (format >> 10) & 7;
    const auto masked = [&](int x, int y) {
        switch (head.mask) {
        case 0: return (x + y) % 2 == 0;
        case 1: return y % 2 == 0;
        case 2: return x % 3 == 0;
        case 3: return (x + y) % 3 == 0;
        case 4: return (x / 3 + y / 2) % 2 == 0;
        case 5: return x * y % 2 + x * y % 3 == 0;
        case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
        default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
        }
    };
    // The data bits start upwards in the two rightmost columns, right
    // column first; up to version 6 no function module stands there.
    const int order[4][2] = {{n - 1, n - 1}, {n - 2, n - 1}, {n - 1, n - 2}, {n - 2, n - 2}};
    head.mode = 0;
    for (const auto &[x, y] : order)
        head.mode = head.mode << 1 | int(at(x, y) != masked(x, y));
    return head;
}

// The modules of a symbol libqrencode makes of `text` with its own choice of
// modes (as compact as it can), for a contrast with a byte-mode symbol.
inline QrModules qrAutoModeModules(const char *text, int version)
{
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text, version, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    QrModules m;
    if (!code)
        return m;
    for (int y = 0; y < code->width; ++y) {
        m.emplace_back();
        for (int x = 0; x < code->width; ++x)
            m.back().push_back((code->data[y * code->width + x] & 1) != 0);
    }
    return m;
}

} // namespace vm::test
