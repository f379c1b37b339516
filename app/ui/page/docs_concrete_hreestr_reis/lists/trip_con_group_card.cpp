/*
 * Builds the card of one container group as plain data: a title, sections of labelled values and
 * error lines for a view to draw. start() has to run first; it reads the group and the errors of
 * its pending records, and the other methods work from that snapshot. Field, lot, variety, crop
 * and package details are looked up in the session's lists whenever sections() is called, and a
 * failed lookup becomes the unknown text with the missing flag. The only stored data it changes is
 * a pending deletion, which adminClearModDel() takes back.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_card.h"

#include "utils/date_format.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/widget/session_lists.h"
#include "vorn_widgets/utils/tr.h"

#include <QLocale>

namespace vm {

namespace {

QString conCardUnknown() { return vw::tr(QStringLiteral("Unknown"), QStringLiteral("Неизвестно")); }

// An absent id becomes the unknown text; whether it is also flagged missing is decided by the
// caller.
QString conCardId(std::optional<qint64> id) { return id ? QString::number(*id) : conCardUnknown(); }

QString conCardRealOr(std::optional<double> value) { return value ? conGroupCardReal(*value) : conCardUnknown(); }

ConGroupCardValue conCardValue(const QString &label, const QString &value, bool missing)
{
    return {label, value, missing};
}

QString conCardLabelId() { return QStringLiteral("ID: "); }
QString conCardLabelNumber() { return vw::tr(QStringLiteral("Number: "), QStringLiteral("Номер: ")); }
QString conCardLabelName() { return vw::tr(QStringLiteral("Name: "), QStringLiteral("Название: ")); }

} // namespace

// Fixed notation avoids an exponent, and QString::number() writes a point whatever the locale,
// which the search for '.' relies on. So 12 gives "12" and then "12.0", while 0.25 stays "0.25".
QString conGroupCardReal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

OpenConGroupDialog::OpenConGroupDialog(TripConGroupLinks links, qint64 conGroupId, bool fromChLog)
    : m_links(links), m_conGroupId(conGroupId), m_fromChLog(fromChLog)
{
}

void OpenConGroupDialog::start()
{
    WpCollectionsRepository &repository = m_links.docs.repository();
    // May find no group; the title then has no weigh-in part, sections() is empty, and history and
    // withdrawal do nothing.
    m_group = repository.getDocHreestrConGroup(m_conGroupId);
    isModDeleteCleared.set(false);
    m_docError = m_group ? m_group->error : std::nullopt;
    // The pending records are looked up by the id alone, so their errors can show even when the
    // group itself was not found.
    if (const auto update = repository.getModDocUpdateFromDoc(m_conGroupId, IDocumentType::hreestrConGroup))
        m_modUpdateError = update->error;
    if (const auto deletion = repository.getModDocDeleteFromDoc(m_conGroupId, IDocumentType::hreestrConGroup))
        m_modDeleteError = deletion->error;
}

// Asked anew on each call, so the answer follows the current user; with nobody signed in it is
// false.
bool OpenConGroupDialog::isAdmin() const
{
    const std::optional<PersonModel> user = m_links.session.currentUser.value();
    return user && user->signAdmin;
}

QString OpenConGroupDialog::title() const
{
    QString title = vw::tr(QStringLiteral("Container group"), QStringLiteral("Группа контейнеров"));
    if (m_group) {
        // The presence of a field id alone decides the wording: with one it is the first weigh-in,
        // without one the second.
        const QString list = m_group->fieldId ? vw::tr(QStringLiteral("First weigh-in"), QStringLiteral("Первое взвешивание"))
                                              : vw::tr(QStringLiteral("Second weigh-in"), QStringLiteral("Второе взвешивание"));
        title += u"\r\n(" + list + u')';
    }
    return title;
}

std::optional<QString> OpenConGroupDialog::idsText() const
{
    if (!m_group || !isAdmin())
        return std::nullopt;
    QString text;
    // The server part is left out for a group that has no server id, giving just "Local: 3".
    if (m_group->serverId)
        text = u"Srv: " + QString::number(*m_group->serverId) + u' ';
    return text + u"Local: " + QString::number(m_group->id);
}

// The ids are there only for an administrator and an existing group, so their presence serves as
// the test. A card opened from the change log does not offer the log again.
bool OpenConGroupDialog::showsHistory() const { return idsText().has_value() && !m_fromChLog; }

// Returns the sections in display order: party, field, fragment and variety for a group with a
// field, then package, count, weights and creation time for every group.
std::vector<ConGroupCardSection> OpenConGroupDialog::sections() const
{
    std::vector<ConGroupCardSection> out;
    if (!m_group)
        return out;
    const HreestrConGroupModel &g = *m_group;
    WpStore &session = m_links.session;
    // Without a field id, or with a negative one, the four sections on origin are skipped and the
    // card begins with the package.
    if (g.fieldId && *g.fieldId >= 0) {
        out.push_back({{vw::tr(QStringLiteral("Party: "), QStringLiteral("Партия: ")),
                        {conCardValue({}, conCardId(g.purtNumber), false)}}});

        // Plans are matched by their field id, not their own id, and the first match supplies the
        // number and department.
        const auto plan = findFirst(session.harvPlanList.value(), [&](const HarvPlanModel &p) { return p.fieldId == *g.fieldId; });
        // The id is shown even when no plan matches: field 70 without a plan gives "70", flagged
        // missing, beside an unknown number and department. A plan that merely lacks a department
        // flags that one value.
        out.push_back({{vw::tr(QStringLiteral("Field: "), QStringLiteral("Поле: ")),
                        {conCardValue(conCardLabelId(), QString::number(*g.fieldId), !plan),
                         conCardValue(conCardLabelNumber(), plan ? plan->fieldNum : conCardUnknown(), !plan),
                         conCardValue(vw::tr(QStringLiteral("Department: "), QStringLiteral("Департамент: ")),
                                      plan && plan->deptName ? *plan->deptName : conCardUnknown(),
                                      !plan || !plan->deptName)}}});

        const auto lot = findById(session.harvLotList.value(), g.harvLotId);
        ConGroupCardLine fragment{vw::tr(QStringLiteral("Field fragment: "), QStringLiteral("Фрагмент поля: ")),
                                  {conCardValue(conCardLabelId(), conCardId(g.harvLotId), !lot),
                                   conCardValue(conCardLabelNumber(), lot ? QString::number(lot->number) : conCardUnknown(), !lot)}};
        // The description is added only when the lot has one, so its absence leaves no unknown
        // value on the line.
        if (lot && lot->description)
            fragment.values.push_back(
                conCardValue(vw::tr(QStringLiteral("Description: "), QStringLiteral("Описание: ")), *lot->description, false));
        out.push_back({fragment});

        const auto sort = findById(session.materialSortList.value(), g.sortId);
        ConGroupCardSection variety{{vw::tr(QStringLiteral("Variety: "), QStringLiteral("Сорт: ")),
                                     {conCardValue(conCardLabelId(), conCardId(g.sortId), !sort),
                                      conCardValue(conCardLabelName(), sort ? sort->name : conCardUnknown(), !sort)}}};
        // The crop is reached through the variety, so this line needs a found variety with a crop
        // id. It joins the variety's section and stands above the same divider.
        if (sort && sort->cropId) {
            const auto crop = findById(session.cropList.value(), sort->cropId);
            variety.push_back({vw::tr(QStringLiteral("Culture: "), QStringLiteral("Культура: ")),
                               {conCardValue(conCardLabelId(), QString::number(*sort->cropId), !crop),
                                conCardValue(conCardLabelName(), crop ? crop->name : conCardUnknown(), !crop)}});
        }
        out.push_back(std::move(variety));
    }

    const auto type = findById(session.packageTypeList.value(), g.typeId);
    // Takes a pointer to member so the four measures share one fallback: the unknown text when the
    // package type was not found.
    const auto dimension = [&](double PackageTypeModel::*member) {
        return type ? conGroupCardReal((*type).*member) : conCardUnknown();
    };
    out.push_back({{vw::tr(QStringLiteral("Package: "), QStringLiteral("Упаковка: ")),
                    {conCardValue(conCardLabelId(), QString::number(g.typeId), !type),
                     conCardValue(vw::tr(QStringLiteral("Code: "), QStringLiteral("Код: ")),
                                  type ? type->shortName : conCardUnknown(), !type),
                     conCardValue(vw::tr(QStringLiteral("Width: "), QStringLiteral("Ширина: ")),
                                  dimension(&PackageTypeModel::width), !type),
                     conCardValue(vw::tr(QStringLiteral("Height: "), QStringLiteral("Высота: ")),
                                  dimension(&PackageTypeModel::height), !type),
                     conCardValue(vw::tr(QStringLiteral("Length: "), QStringLiteral("Длина: ")),
                                  dimension(&PackageTypeModel::length), !type),
                     conCardValue(vw::tr(QStringLiteral("Weight: "), QStringLiteral("Вес: ")),
                                  dimension(&PackageTypeModel::weight), !type)}}});
    out.push_back({{vw::tr(QStringLiteral("Number of elements in group: "), QStringLiteral("Число элементов в группе: ")),
                    {conCardValue({}, QString::number(g.count), false)}}});
    // An absent weight is shown as unknown and flagged; a weight of 0 is present and reads "0.0",
    // since the test is on the optional and not on the number.
    out.push_back({{vw::tr(QStringLiteral("Gross weight: "), QStringLiteral("Вес БРУТТО: ")),
                    {conCardValue({}, conCardRealOr(g.brutto), !g.brutto)}}});
    out.push_back({{vw::tr(QStringLiteral("Net weight: "), QStringLiteral("Вес НЕТТО: ")),
                    {conCardValue({}, conCardRealOr(g.netto), !g.netto)}}});
    // An absent time reads as unknown but is not flagged, unlike the weights above.
    out.push_back({{vw::tr(QStringLiteral("Creation time: "), QStringLiteral("Время создания: ")),
                    {conCardValue({}, g.createTimestamp ? kDateFullTimeFormatter.format(*g.createTimestamp) : conCardUnknown(),
                                  false)}}});
    return out;
}

std::vector<ConGroupErrorLine> OpenConGroupDialog::errorLines() const
{
    std::vector<ConGroupErrorLine> lines;
    if (m_docError)
        lines.push_back({vw::tr(QStringLiteral("Document Error"), QStringLiteral("Ошибка документа")) + u": " + *m_docError});
    // Only a deletion error can offer the withdraw button, and it depends on who is signed in when
    // the lines are built.
    if (m_modDeleteError)
        lines.push_back({vw::tr(QStringLiteral("Document deletion error"), QStringLiteral("Ошибка удаления документа")) + u": "
                             + *m_modDeleteError,
                         isAdmin()});
    if (m_modUpdateError)
        lines.push_back(
            {vw::tr(QStringLiteral("Document correction error"), QStringLiteral("Ошибка корректировки документа")) + u": "
             + *m_modUpdateError});
    return lines;
}

void OpenConGroupDialog::adminClearModDel()
{
    // After one successful withdrawal further presses do nothing.
    if (!m_group || isModDeleteCleared())
        return;
    WpCollectionsRepository &repository = m_links.docs.repository();
    // Read again rather than remembered from start(), so a record that has gone since then ends
    // the call without touching the group.
    const std::optional<ModDocDeleteModel> record = repository.getModDocDeleteFromDoc(m_group->id, IDocumentType::hreestrConGroup);
    if (!record)
        return;
    repository.removeModDocDeleteList(QList<qint64>{record->id});
    // The flag is cleared on a copy that goes to the store; group() keeps the state read by
    // start().
    HreestrConGroupModel restored = *m_group;
    restored.signDel = false;
    const std::optional<PersonModel> user = m_links.session.currentUser.value();
    // Both a missing user and a user without an id are passed on as -1.
    const qint64 userId = user ? user->userId.value_or(-1) : -1;
    m_links.docs.updateDocHreestrConGroup(restored, false, userId,
                                          QStringLiteral("open_con_group_dialog (0), _adminClearModDel"));
    // Set last, so an exception from either call above leaves the withdrawal open to another try.
    isModDeleteCleared.set(true);
}

void OpenConGroupDialog::onHistoryTap()
{
    if (m_group && openChangeLog)
        openChangeLog(IDocumentType::hreestrConGroup, m_group->serverId, m_group->id);
}

void OpenConGroupDialog::cancel()
{
    if (m_closed)
        return;
    // Set before the callback, so a cancel() triggered by the closing view returns at once and
    // onClosed runs no more than once.
    m_closed = true;
    if (onClosed)
        onClosed();
}

} // namespace vm
