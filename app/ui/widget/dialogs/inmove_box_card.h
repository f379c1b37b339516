#pragma once

#include "domain/model/docs/inmove_model.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/box_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "ui/widget/session_lists.h"
#include "utils/obs.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vm {

class WpDocsStore;

// One line of the card: a label and its value; a value not found reads
// "Неизвестно" and is shown in red.
struct BoxCardLine {
    QString text;
    bool unknown = false;
    bool operator==(const BoxCardLine &) const = default;
};
struct BoxCardSection {
    QString caption;
    std::vector<BoxCardLine> lines;
    bool operator==(const BoxCardSection &) const = default;
};
// A line of the error panel; the deletion error carries the administrator's
// withdrawal button.
struct BoxCardError {
    QString text;
    bool withdrawButton = false;
    bool operator==(const BoxCardError &) const = default;
};

// What the card of one moved box shows, read once when it opens: the box
// record, the stock box of the same number and what that box refers to, and
// the errors the server reported for the box or its pending correction and
// deletion. Its one action is an administrator's withdrawal of the pending
// deletion.
class InmoveBoxCard final {
public:
    // None when there is no box record with that local id.
    static std::unique_ptr<InmoveBoxCard> load(qint64 boxLocalId, SessionLists session,
                                               std::shared_ptr<WpDocsStore> docs);
    InmoveBoxCard(const InmoveBoxCard &) = delete;
    InmoveBoxCard &operator=(const InmoveBoxCard &) = delete;

    static QString title();   // "Внутреннее перемещение ящика"
    const InmoveBoxModel &box() const { return m_box; }
    bool isAdmin() const { return m_isAdmin; }
    // "Srv: 12 Local: 3" beside the title, for an administrator.
    QString recordIds() const;
    // "Ящик №15", and "Srv: 901 " of the stock box when it was found.
    QString boxCaption() const;
    std::optional<QString> stockBoxId() const;
    bool stockBoxFound() const { return m_stockBox.has_value(); }

    Obs<std::optional<QString>> updateError;
    Obs<std::optional<QString>> deleteError;
    Obs<bool> deletionWithdrawn{false};
    // The panel's lines in their order; empty: no panel.
    std::vector<BoxCardError> errorLines() const;

    // Contents, lot and package type, each only when found.
    std::vector<BoxCardSection> sections() const;
    static QString notFoundText();   // "Дополнительная информация не найдена"

    // Removes the pending deletion record and clears the box's deletion mark,
    // both or neither. False when the deletion record had already gone.
    bool withdrawDeletion();

private:
    InmoveBoxCard(InmoveBoxModel box, SessionLists session, std::shared_ptr<WpDocsStore> docs);

    SessionLists m_session;
    std::shared_ptr<WpDocsStore> m_docs;
    InmoveBoxModel m_box;
    std::optional<QString> m_docError;
    bool m_isAdmin = false;
    std::optional<BoxModel> m_stockBox;
    std::optional<FondModel> m_fond;
    std::optional<MaterialModel> m_material;
    std::optional<AgnlistModel> m_agn;
    std::optional<HarvLotModel> m_lot;
    std::optional<HarvPlanModel> m_plan;
    std::optional<CropModel> m_crop;
    std::optional<PackageTypeModel> m_packageType;
};

} // namespace vm
