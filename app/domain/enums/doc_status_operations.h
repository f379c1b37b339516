#pragma once

#include "domain/enums/doc_statuses.h"

#include <QList>
#include <QString>

#include <optional>

namespace vm {

// A transition a user may apply to a document's status, with what a status
// panel needs to show it as a button.
class DocStatusOperations final {
public:
    static const DocStatusOperations draftToWork;    // 0
    static const DocStatusOperations workToDraft;    // 1, backward
    static const DocStatusOperations workToLab;      // 2
    static const DocStatusOperations labToWork;      // 3, backward
    static const DocStatusOperations labToClosed;    // 4
    static const DocStatusOperations closedToLab;    // 5, backward
    static const DocStatusOperations workToClosed;   // 6
    static const DocStatusOperations workToRVsd;     // 8, amber button
    static const DocStatusOperations rVsdToClosed;   // 9

    // All nine, in panel order (ids 0..6, 8, 9). Callers copy and narrow it.
    static const QList<DocStatusOperations> &values();

    // The operations a panel starts from for a document whose permitted
    // statuses are `permitted`: with laboratory, without the certificate
    // ones; else with receiving VSD, without the laboratory ones; else neither.
    static QList<DocStatusOperations> operationSet(const QList<DocStatuses> &permitted);
    // The operations offered to a document now in `current`: those of the set
    // that start from it and whose both ends are permitted. `closingOnly`
    // narrows to the closing operations (4, 6, 9), as locked registry lists do.
    static QList<DocStatusOperations> offered(DocStatuses current, const QList<DocStatuses> &permitted,
                                              bool closingOnly = false);

    constexpr int id() const { return m_id; }
    constexpr bool isBackward() const { return m_backward; }
    constexpr DocStatuses from() const { return m_from; }
    constexpr DocStatuses to() const { return m_to; }
    // ARGB of the button background; empty for the default button colour.
    constexpr std::optional<quint32> color() const { return m_color; }
    // "browserPage_sto_<id>"
    QString labelKey() const;

    // `to` when `status` is `from`, otherwise `status` unchanged.
    constexpr DocStatuses run(DocStatuses status) const { return status == m_from ? m_to : status; }

    constexpr bool operator==(const DocStatusOperations &o) const { return m_id == o.m_id; }

private:
    constexpr DocStatusOperations(int id, bool backward, DocStatuses from, DocStatuses to,
                                  std::optional<quint32> color = std::nullopt)
        : m_id(id), m_backward(backward), m_from(from), m_to(to), m_color(color) {}

    int m_id;
    bool m_backward;
    DocStatuses m_from;
    DocStatuses m_to;
    std::optional<quint32> m_color;
};

// Amber, shade 800, of the standard palette.
inline constexpr quint32 kAmber800 = 0xFFFF8F00u;

inline constexpr DocStatusOperations DocStatusOperations::draftToWork{0, false, DocStatuses::draft, DocStatuses::inWork};
inline constexpr DocStatusOperations DocStatusOperations::workToDraft{1, true, DocStatuses::inWork, DocStatuses::draft};
inline constexpr DocStatusOperations DocStatusOperations::workToLab{2, false, DocStatuses::inWork, DocStatuses::laboratory};
inline constexpr DocStatusOperations DocStatusOperations::labToWork{3, true, DocStatuses::laboratory, DocStatuses::inWork};
inline constexpr DocStatusOperations DocStatusOperations::labToClosed{4, false, DocStatuses::laboratory, DocStatuses::closed};
inline constexpr DocStatusOperations DocStatusOperations::closedToLab{5, true, DocStatuses::closed, DocStatuses::laboratory};
inline constexpr DocStatusOperations DocStatusOperations::workToClosed{6, false, DocStatuses::inWork, DocStatuses::closed};
inline constexpr DocStatusOperations DocStatusOperations::workToRVsd{8, false, DocStatuses::inWork,
                                                                     DocStatuses::receivingVSD, kAmber800};
inline constexpr DocStatusOperations DocStatusOperations::rVsdToClosed{9, false, DocStatuses::receivingVSD,
                                                                       DocStatuses::closed};

inline size_t qHash(const DocStatusOperations &op, size_t seed = 0) noexcept { return ::qHash(op.id(), seed); }

} // namespace vm
