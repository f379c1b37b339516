#pragma once

#include <QHashFunctions>
#include <QList>

namespace vm {

// Direction of a material line of a production order, from the server's
// in/out sign. Lines of direction 1 give the materials that the order's
// production receipts and shipment orders may carry.
class ProdOrderMaterialDirectionals final {
public:
    static const ProdOrderMaterialDirectionals direction0;
    static const ProdOrderMaterialDirectionals direction1;

    constexpr ProdOrderMaterialDirectionals() = default;   // direction0

    // Throws RangeError for a code other than 0 and 1.
    static ProdOrderMaterialDirectionals fromInt(qint64 code);
    static const QList<ProdOrderMaterialDirectionals> &values();

    constexpr int value() const { return m_value; }
    constexpr bool operator==(const ProdOrderMaterialDirectionals &) const = default;

private:
    constexpr explicit ProdOrderMaterialDirectionals(int value) : m_value(value) {}
    int m_value = 0;
};

inline constexpr ProdOrderMaterialDirectionals ProdOrderMaterialDirectionals::direction0{0};
inline constexpr ProdOrderMaterialDirectionals ProdOrderMaterialDirectionals::direction1{1};

inline size_t qHash(ProdOrderMaterialDirectionals d, size_t seed = 0) noexcept { return ::qHash(d.value(), seed); }

} // namespace vm
