/*
 * Gathers what the card of one moved box shows and turns it into text lines, without touching
 * widgets. load reads the box record, then the constructor finds the stock box and follows its ids
 * through the session's lists, so sections and errorLines only format what is already held. A
 * reference that was not found stays empty, and the formatting either leaves its line out or
 * prints the unknown text. withdrawDeletion is the one path that writes, and it tells observers
 * through deletionWithdrawn.
 */
#include "ui/widget/dialogs/inmove_box_card.h"

#include "domain/enums/i_document_type.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "utils/date_format.h"
#include "utils/number_text.h"

#include <algorithm>

namespace vm {

namespace {

const QString kUnknown = QStringLiteral("Неизвестно");

// Field is a pointer to member such as &FondModel::fndName, so one template serves materials,
// funds and agents. With the label "Фонд: " and no record the line reads "Фонд: Неизвестно" and is
// flagged as unknown.
template <typename Model, typename Field>
BoxCardLine namedLine(const QString &label, const std::optional<Model> &record, Field field)
{
    if (!record)
        return {label + kUnknown, true};
    return {label + (*record).*field, false};
}

} // namespace

std::unique_ptr<InmoveBoxCard> InmoveBoxCard::load(qint64 boxLocalId, SessionLists session,
                                                   std::shared_ptr<WpDocsStore> docs)
{
    std::optional<InmoveBoxModel> box = docs->repository().getDocInmoveBox(boxLocalId);
    if (!box)
        return nullptr;
    // The constructor is private and std::make_unique could not reach it, hence the plain new.
    return std::unique_ptr<InmoveBoxCard>(new InmoveBoxCard(std::move(*box), session, std::move(docs)));
}

// m_docError is read from the member m_box, since the parameter has been moved from by then. This
// holds because the class declares m_box before m_docError; swapping the two declarations would
// read an unconstructed record.
InmoveBoxCard::InmoveBoxCard(InmoveBoxModel box, SessionLists session, std::shared_ptr<WpDocsStore> docs)
    : m_session(session), m_docs(std::move(docs)), m_box(std::move(box)), m_docError(m_box.error)
{
    WpCollectionsRepository &repo = m_docs->repository();
    if (const auto update = repo.getModDocUpdateFromDoc(m_box.id, IDocumentType::inmoveBox))
        updateError.set(update->error);
    if (const auto deletion = repo.getModDocDeleteFromDoc(m_box.id, IDocumentType::inmoveBox))
        deleteError.set(deletion->error);
    if (m_session.currentUser && m_session.currentUser->value())
        m_isAdmin = m_session.currentUser->value()->signAdmin;

    // The box record and the stock box are matched by box number, not by id. The session's boxList
    // is searched first and fullBoxList only when that gives nothing, so a box in both is taken
    // from boxList.
    const auto sameNumber = [this](const BoxModel &b) { return b.number == m_box.boxNumber; };
    m_stockBox = findFirst(itemsOf(m_session.boxList), sameNumber);
    if (!m_stockBox)
        m_stockBox = findFirst(itemsOf(m_session.fullBoxList), sameNumber);
    // Without a stock box there are no ids to follow: the references below stay empty and sections
    // gives nothing.
    if (!m_stockBox)
        return;
    m_fond = findById(itemsOf(m_session.fondList), m_stockBox->fondId);
    m_material = findById(itemsOf(m_session.materialList), m_stockBox->materialId);
    m_agn = findById(itemsOf(m_session.agnList), m_stockBox->agnId);
    m_lot = findById(itemsOf(m_session.harvLotList), m_stockBox->harvLotId);
    m_packageType = findById(itemsOf(m_session.packageTypeList), m_stockBox->typeId);
    // The crop is reached in steps: the lot's field leads to the plan, and the plan's cropZsk to
    // the crop. A missing step leaves the later ones empty, and the first plan in list order wins
    // when several share the field.
    if (m_lot)
        m_plan = findFirst(itemsOf(m_session.harvPlanList), [this](const HarvPlanModel &p) { return p.fieldId == m_lot->fieldId; });
    if (m_plan)
        m_crop = findById(itemsOf(m_session.cropList), m_plan->cropZsk);
}

QString InmoveBoxCard::title()
{
    return QStringLiteral("Внутреннее перемещение ящика");
}

QString InmoveBoxCard::notFoundText()
{
    return QStringLiteral("Дополнительная информация не найдена");
}

QString InmoveBoxCard::recordIds() const
{
    QString out;
    // With server id 12 and local id 3 this gives "Srv: 12 Local: 3"; a box without a server id
    // gives just "Local: 3".
    if (m_box.serverId)
        out = QStringLiteral("Srv: ") + QString::number(*m_box.serverId) + u' ';
    return out + QStringLiteral("Local: ") + QString::number(m_box.id);
}

QString InmoveBoxCard::boxCaption() const
{
    return QStringLiteral("Ящик №") + QString::number(m_box.boxNumber);
}

std::optional<QString> InmoveBoxCard::stockBoxId() const
{
    if (!m_stockBox)
        return std::nullopt;
    return QStringLiteral("Srv: ") + QString::number(m_stockBox->id) + u' ';
}

// The pending errors are read from their observables on each call, so a caller that asks again
// after a change gets the current text. Only the deletion line can carry the withdrawal button,
// and only for an administrator.
std::vector<BoxCardError> InmoveBoxCard::errorLines() const
{
    std::vector<BoxCardError> lines;
    if (m_docError)
        lines.push_back({QStringLiteral("Ошибка документа: ") + *m_docError});
    if (deleteError.value())
        lines.push_back({QStringLiteral("Ошибка удаления документа: ") + *deleteError.value(), m_isAdmin});
    if (updateError.value())
        lines.push_back({QStringLiteral("Ошибка корректировки документа: ") + *updateError.value()});
    return lines;
}

std::vector<BoxCardSection> InmoveBoxCard::sections() const
{
    std::vector<BoxCardSection> out;
    if (!m_stockBox)
        return out;
    // The weight is printed with two decimals, so 12.5 reads "12.50 кг". Material, fund and agent
    // keep their lines even when not found, unlike the lot and package type below, which are left
    // out.
    out.push_back({QStringLiteral("Содержимое: "),
                   {{QString::number(m_stockBox->weight, 'f', 2) + QStringLiteral(" кг")},
                    {QStringLiteral("Время взвешивания: ") + kDateTimeFormatter.format(m_stockBox->bruttoDate)},
                    namedLine(QStringLiteral("Номенклатура: "), m_material, &MaterialModel::matname),
                    namedLine(QStringLiteral("Фонд: "), m_fond, &FondModel::fndName),
                    namedLine(QStringLiteral("Принадлежность: "), m_agn, &AgnlistModel::agnName)}});
    if (m_lot) {
        BoxCardSection lot{QStringLiteral("Лот: "), {}};
        QString number = QString::number(m_lot->number);
        // A lot numbered 7 with the description "A" reads "7 (A)"; without a description just "7".
        if (m_lot->description)
            number += QStringLiteral(" (") + *m_lot->description + u')';
        lot.lines.push_back({number});
        lot.lines.push_back({QStringLiteral("Дата уборки: ") + kDateFormatter.format(m_lot->harvDate)});
        if (m_plan) {
            QString field = QStringLiteral("Поле: ") + m_plan->fieldNum;
            if (m_plan->deptName)
                field += QStringLiteral(" (") + *m_plan->deptName + u')';
            lot.lines.push_back({field});
        }
        if (m_crop)
            lot.lines.push_back({QStringLiteral("Культура: ") + m_crop->name});
        out.push_back(std::move(lot));
    }
    if (m_packageType) {
        const PackageTypeModel &t = *m_packageType;
        out.push_back({QStringLiteral("Тип ящика: "),
                       {{t.shortName},
                        {QStringLiteral("Ширина: ") + realToText(t.width) + QStringLiteral(" м")},
                        {QStringLiteral("Высота: ") + realToText(t.height) + QStringLiteral(" м")},
                        {QStringLiteral("Длина: ") + realToText(t.length) + QStringLiteral(" м")},
                        {QStringLiteral("Вес: ") + realToText(t.weight) + QStringLiteral(" кг")}}});
    }
    return out;
}

bool InmoveBoxCard::withdrawDeletion()
{
    WpCollectionsRepository &repo = m_docs->repository();
    bool withdrawn = false;
    // Removing the deletion record and clearing the mark go together: a box
    // left marked deleted without its record would never reach the server,
    // and a record without its mark would delete a box shown as moved.
    repo.runInTransaction([&] {
        const auto deletion = repo.getModDocDeleteFromDoc(m_box.id, IDocumentType::inmoveBox);
        // The deletion record is looked up again inside the transaction, as it may have gone since
        // the card was opened. Returning here writes nothing and leaves withdrawn false.
        if (!deletion)
            return;
        repo.removeModDocDeleteList({deletion->id});
        // The mark is cleared on a copy, so m_box goes on showing the record as it was read at
        // opening.
        InmoveBoxModel cleared = m_box;
        cleared.signDel = false;
        // -1 is passed when there is no current user or the user has no id.
        qint64 userId = -1;
        if (m_session.currentUser && m_session.currentUser->value())
            userId = m_session.currentUser->value()->userId.value_or(-1);
        m_docs->updateDocInmoveBox(cleared, userId);
        withdrawn = true;
    });
    // Observers are told only after runInTransaction has returned, so they do not run inside the
    // transaction, and an exception leaving it skips the notice.
    if (withdrawn)
        deletionWithdrawn.set(true);
    return withdrawn;
}

} // namespace vm
