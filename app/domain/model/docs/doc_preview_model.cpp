/*
 * Builds rows of the all-documents list from a document of any kind and decides whether a row may
 * be removed. fromDoc accepts four kinds and copies their lock, deletion mark and barcode into the
 * row; removable() then reads those copies, not the document.
 */
#include "domain/model/docs/doc_preview_model.h"

#include <array>
#include <stdexcept>

namespace vm {

namespace {

// In the order of the AnyDocModel alternatives.
constexpr std::array<const char *, 17> kClassNames = {
    "OutcomeModel",   "ProdIncomeModel",      "ProdincomeBoxModel", "InmoveModel",      "InmoveBoxModel",
    "HreestrModel",   "HreestrReisModel",     "HreestrTicketModel", "HreestrConGroupModel",
    "HreestrBoxModel", "DreestrModel",        "IreestrModel",       "OutcomeTaskModel", "TaraModel",
    "NewDriverModel", "NewPartyModel",        "WeightCorrectionModel",
};
// Checks the count only: two names swapped would still compile and give wrong class names, because
// the variant's index picks the name.
static_assert(kClassNames.size() == std::variant_size_v<AnyDocModel>);

struct Shown {
    IDocumentType type;
    bool locked = false;
    bool signDel = false;
    QString barcode;
};

// Takes just models that have both lockDate and signDel; a kind without them does not compile
// here.
template <class M>
Shown shown(IDocumentType type, const M &doc, QString barcode = {})
{
    return Shown{.type = type, .locked = doc.lockDate.has_value(), .signDel = doc.signDel, .barcode = std::move(barcode)};
}

} // namespace

QString docModelClassName(const AnyDocModel &doc)
{
    return QString::fromLatin1(kClassNames[doc.index()]);
}

DocPreviewModel DocPreviewModel::fromDoc(const AnyDocModel &doc, std::optional<ModIntroduceModel> introduce,
                                         bool parentClosed, RemovabilityPredicate removeabilityPredicate)
{
    Shown s;
    if (const auto *trip = std::get_if<HreestrReisModel>(&doc))
        s = shown(IDocumentType::hreestrReis, *trip, trip->barcode);
    else if (const auto *movement = std::get_if<InmoveModel>(&doc))
        s = shown(IDocumentType::inmove, *movement);
    else if (const auto *receipt = std::get_if<ProdIncomeModel>(&doc))
        s = shown(IDocumentType::prodIncome, *receipt);
    else if (const auto *shipment = std::get_if<OutcomeModel>(&doc))
        s = shown(IDocumentType::outcome, *shipment, shipment->barcode);
    else
        throw std::invalid_argument(
            QString(QStringLiteral("Документ не поддерживается: ") + docModelClassName(doc)).toStdString());

    // The row keeps its own copy of the document, and the flags are taken once: replacing doc
    // afterwards leaves locked, signDel and barcode as they were.
    return DocPreviewModel{.docType = s.type,
                           .introduce = std::move(introduce),
                           .doc = doc,
                           .locked = s.locked,
                           .signDel = s.signDel,
                           .parentClosed = parentClosed,
                           .removeabilityPredicate = std::move(removeabilityPredicate),
                           .barcode = std::move(s.barcode)};
}

bool DocPreviewModel::registryClosed(const std::optional<IreestrModel> &registry)
{
    return !registry || registry->status == DocStatuses::closed;
}

qint64 DocPreviewModel::id() const
{
    return std::visit([](const auto &d) { return d.id; }, doc);
}

std::optional<QString> DocPreviewModel::error() const
{
    // The return type is spelled out because std::visit needs the same one for every alternative,
    // with or without an error field.
    return std::visit(
        [](const auto &d) -> std::optional<QString> {
            if constexpr (requires { d.error; })
                return d.error;
            else
                return std::nullopt;
        },
        doc);
}

bool DocPreviewModel::removable() const
{
    // These flags come first, so the list's own rule can forbid more but never allow a deleted,
    // locked or closed-parent row.
    if (signDel.value_or(false) || locked || parentClosed)
        return false;
    // Calling an empty std::function throws, hence the test. The rule gets this row and must not
    // call removable() on it, or the calls would never end.
    return removeabilityPredicate ? removeabilityPredicate(*this) : true;
}

} // namespace vm
