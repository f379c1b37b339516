/*
 * Turns the state of an order into tooltip rows and carries an order's fields into one of its
 * child shipments. The two row builders take plain flags and return rows in the interface
 * language, each text given to vw::tr in English and Russian. The child function takes the child
 * by value and hands back the changed copy, so the caller has to use the result. Nothing here
 * keeps state between calls.
 */
#include "ui/page/docs_concrete_outcome_task/outcome_task_rules.h"

#include "vorn_widgets/utils/tr.h"

namespace vm {

namespace {

using OutcomeTaskTooltipRow = StatusButtonTooltip;

// Each pair is a text and its type number, kept in the given order: 0 marks plain words, 1 the
// warning and 2 the note on technical support.
OutcomeTaskTooltipRow outcomeTaskRow(std::initializer_list<std::pair<QString, int>> parts)
{
    OutcomeTaskTooltipRow row;
    for (const auto &[text, type] : parts)
        row.row.push_back({text, type});
    return row;
}

// A plain name and a red verdict.
OutcomeTaskTooltipRow outcomeTaskMissing(const QString &nameEn, const QString &nameRu, bool feminine)
{
    // The Russian verdict must agree in gender with the noun before it; the English text is the
    // same in both branches.
    const QString verdict = feminine ? vw::tr(QStringLiteral("NOT FILLED!"), QStringLiteral("НЕ ЗАПОЛНЕНА!"))
                                     : vw::tr(QStringLiteral("NOT FILLED!"), QStringLiteral("НЕ ЗАПОЛНЕН!"));
    return outcomeTaskRow({{vw::tr(nameEn, nameRu), 0}, {verdict, 1}});
}

} // namespace

StatusTooltips outcomeTaskBarRows(const OutcomeTaskBars &bars)
{
    using vw::tr;
    StatusTooltips rows;
    const QString support = tr(QStringLiteral("(Permitted for technical support)"), QStringLiteral("(Разрешено для техподдержки)"));
    // At most one headline is added, and posted or «Prod Income» children win over active VSDs.
    // The detail rows below are tested independently: posted children plus an active VSD give
    // three rows, namely this headline, the external movements row and the VSD row.
    if (bars.hasPostedChildren || bars.hasProdIncomeChildren)
        rows.push_back(outcomeTaskRow({{tr(QStringLiteral("The order "), QStringLiteral("Для распоряжения ")), 0},
                                       {tr(QStringLiteral("DOCUMENTS ALREADY CREATED AND POSTED!"),
                                           QStringLiteral("УЖЕ СОЗДАНЫ И ПРОВЕДЕНЫ ДОКУМЕНТЫ! ")),
                                        1},
                                       {support, 2}}));
    else if (bars.hasActiveVsd)
        rows.push_back(outcomeTaskRow({{tr(QStringLiteral("Editing "), QStringLiteral("Редактирование ")), 0},
                                       {tr(QStringLiteral("is PROHIBITED!"), QStringLiteral("ЗАПРЕЩЕНО! ")), 1},
                                       {support, 2}}));
    if (bars.hasPostedChildren)
        rows.push_back(outcomeTaskRow(
            {{tr(QStringLiteral("(All subsidiary documents of \"External movements\" must be removed from warehouse records!)"),
                 QStringLiteral("(Все дочерние документы «Внешних перемещений» должны быть сняты с проведения!)")),
              1}}));
    if (bars.hasActiveVsd)
        rows.push_back(outcomeTaskRow(
            {{tr(QStringLiteral("(Uncancelled VSDs found!)"), QStringLiteral("(Найдены не отменённые ВСД!)")), 1}}));
    if (bars.hasProdIncomeChildren)
        rows.push_back(outcomeTaskRow({{tr(QStringLiteral("(Found child documents of «Prod Income»!)"),
                                           QStringLiteral("(Найдены дочерние документы «Прихода с подработки»!)")),
                                        1}}));
    return rows;
}

StatusTooltips outcomeTaskMissingRows(const OutcomeTaskChoices &c)
{
    StatusTooltips rows;
    // Adds a row only for an absent choice, so the order of the calls is the order of the rows.
    // The texts must end in a null character, because fromUtf16 is given no length.
    const auto need = [&rows](bool chosen, const char16_t *en, const char16_t *ru, bool feminine) {
        if (!chosen)
            rows.push_back(outcomeTaskMissing(QString::fromUtf16(en), QString::fromUtf16(ru), feminine));
    };
    need(c.material, u"The nomenclature is ", u"Номенклатура ", true);
    need(c.partyFond, u"The party fund is ", u"Фонд партии ", false);
    need(c.partyAgn, u"Party affiliation is ", u"Принадлежность партии ", true);
    need(c.agnTo, u"The recipient counterparty is ", u"Контрагент получатель ", false);
    need(c.faceacc, u"The personal account is ", u"Лицевой счёт ", false);
    need(c.cargoPointFrom, u"Shipper is ", u"Грузоотправитель ", false);
    need(c.cargoPointTo, u"Consignee is ", u"Грузополучатель ", false);
    // Does not depend on prodOrder: with both signs set and no production order chosen, this row
    // is followed by the one for the missing order.
    if (c.signIncome && c.signProdOrder)
        rows.push_back(outcomeTaskRow(
            {{vw::tr(QStringLiteral("It is not possible to select external receipt with shipment from production!"),
                     QStringLiteral("Невозможно выбрать внешний приход с отгрузкой с производства!")),
              1}}));
    if (c.signProdOrder)
        need(c.prodOrder, u"The production order ", u"Производственный заказ ", false);
    if (c.signFromZskRecipient)
        need(c.zskRecipient, u"The recipient's ZSK ", u"ЗСК получатель ", false);
    return rows;
}

OutcomeModel outcomeTaskChild(const OutcomeTaskModel &order, OutcomeModel child, const OutcomeTaskChildContext &context)
{
    namespace op = outcome_task_stoper;
    const bool overloadPart = child.parentId.has_value();
    // A child with a parent never counts as a receipt here, even when the order has no sender site
    // and its recipient is this site.
    const bool receiptHere = !overloadPart && !order.zskFromId && order.zskToId == context.thisZskId;
    std::optional<qint64> stoper;
    if (context.storeopers) {
        for (const StoreoperModel &o : *context.storeopers) {
            const bool candidate = overloadPart ? o.signInc : (!o.signInc || receiptHere);
            if (!candidate)
                continue;
            // The first match in list order wins. For a child without a parent, whose order has a
            // sender site and whose context has a recipient site, the search accepts only 9688
            // among operations without signInc; without a recipient site it accepts only 2140.
            const bool wanted = (overloadPart || receiptHere) ? (o.id == op::kIncome || o.id == op::kIncomeOld)
                                                              : o.id == (context.hasRecipientSite ? op::kShipmentToSite
                                                                                                  : op::kShipment);
            if (wanted) {
                stoper = o.id;
                break;
            }
        }
    }
    // These fields are copied without a test, so the child's own values are lost even where the
    // order's field is empty.
    child.materialId = order.materialId;
    child.prodOrderId = order.prodOrderId;
    child.agnToId = order.agnToId;
    child.zskFromId = order.zskFromId;
    child.zskToId = order.zskToId;
    child.cargoPointFromId = order.cargoPointFromId;
    child.cargoPointToId = order.cargoPointToId;
    child.partyAgnId = order.partyAgnId;
    child.partyFondId = order.partyFondId;
    child.faceaccId = order.faceaccId;
    child.payerId = order.payerId;
    child.declarationNumb = order.declarationNumb;
    if (order.zskFromId && context.agnFromId)
        child.agnFromId = context.agnFromId;
    // With no list or no matching operation, the child keeps the store operation it came with.
    if (stoper)
        child.stoperId = stoper;
    return child;
}

} // namespace vm
