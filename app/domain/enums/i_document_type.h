#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace vm {

// Kind of a document or of a modification record. The member list is also the
// set of valid kind codes (9, 10, 12 and 14 are none).
class IDocumentType final {
public:
    static const IDocumentType newDriver;                // 0
    static const IDocumentType newParty;                 // 1
    static const IDocumentType tara;                     // 2
    static const IDocumentType prodIncome;               // 3
    static const IDocumentType inmove;                   // 4
    static const IDocumentType hreestr;                  // 5
    static const IDocumentType dreestr;                  // 6
    static const IDocumentType hreestrReis;              // 7
    static const IDocumentType hreestrTicket;            // 8
    static const IDocumentType hreestrReisModDreestr;    // 11
    static const IDocumentType outcome;                  // 13
    static const IDocumentType modIntroduce;             // 15
    static const IDocumentType modDocDelete;             // 16
    static const IDocumentType modDocUpdate;             // 17
    static const IDocumentType modProdIncomeSetDreestr;  // 18
    static const IDocumentType modInmoveSetDreestr;      // 19
    static const IDocumentType outcomeTask;              // 20
    static const IDocumentType ireestr;                  // 21
    static const IDocumentType modRepaidVsd;             // 22
    static const IDocumentType hreestrBox;               // 23
    static const IDocumentType inmoveBox;                // 24
    static const IDocumentType prodincomeBox;            // 25
    static const IDocumentType hreestrConGroup;          // 26

    constexpr IDocumentType() = default;   // newDriver

    // Throws RangeError for a code that is no kind.
    static IDocumentType fromIndex(qint64 code);
    static bool isMember(qint64 code);
    // 0, 1, 2, 3, 4, 24, 5, 6, 7, 8, 23, 26, 25, 11, 13, 15 .. 22
    static const QList<IDocumentType> &values();

    constexpr int value() const { return m_value; }
    // "browserPage_type_<code>"
    QString labelKey() const;

    constexpr bool operator==(const IDocumentType &) const = default;

private:
    constexpr explicit IDocumentType(int value) : m_value(value) {}
    int m_value = 0;
};

inline constexpr IDocumentType IDocumentType::newDriver{0};
inline constexpr IDocumentType IDocumentType::newParty{1};
inline constexpr IDocumentType IDocumentType::tara{2};
inline constexpr IDocumentType IDocumentType::prodIncome{3};
inline constexpr IDocumentType IDocumentType::inmove{4};
inline constexpr IDocumentType IDocumentType::hreestr{5};
inline constexpr IDocumentType IDocumentType::dreestr{6};
inline constexpr IDocumentType IDocumentType::hreestrReis{7};
inline constexpr IDocumentType IDocumentType::hreestrTicket{8};
inline constexpr IDocumentType IDocumentType::hreestrReisModDreestr{11};
inline constexpr IDocumentType IDocumentType::outcome{13};
inline constexpr IDocumentType IDocumentType::modIntroduce{15};
inline constexpr IDocumentType IDocumentType::modDocDelete{16};
inline constexpr IDocumentType IDocumentType::modDocUpdate{17};
inline constexpr IDocumentType IDocumentType::modProdIncomeSetDreestr{18};
inline constexpr IDocumentType IDocumentType::modInmoveSetDreestr{19};
inline constexpr IDocumentType IDocumentType::outcomeTask{20};
inline constexpr IDocumentType IDocumentType::ireestr{21};
inline constexpr IDocumentType IDocumentType::modRepaidVsd{22};
inline constexpr IDocumentType IDocumentType::hreestrBox{23};
inline constexpr IDocumentType IDocumentType::inmoveBox{24};
inline constexpr IDocumentType IDocumentType::prodincomeBox{25};
inline constexpr IDocumentType IDocumentType::hreestrConGroup{26};

inline size_t qHash(IDocumentType t, size_t seed = 0) noexcept { return ::qHash(t.value(), seed); }

} // namespace vm
