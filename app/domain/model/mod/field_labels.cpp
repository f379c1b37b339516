/*
 * Maps a document kind and a field name to the Russian label shown to the weigher. All the data
 * sits in one constant table, and a lookup scans it at most twice: once for rows of the kind
 * itself, then for the rows shared by all kinds. Nothing here changes at run time, so lookups need
 * no setup and no particular order of calls.
 */
#include "domain/model/mod/field_labels.h"

#include <iterator>

namespace vm {

namespace {

// The kind's own (kind >= 0) before the common ones (kind -1).
struct KeyLabel {
    // The number is compared with the `kind` a caller passes in, so it has to stay equal to that
    // document type's value; -1 marks a row that serves as the fallback for every kind.
    int kind;
    // The model's field name, spelled exactly as there: the match is case-sensitive.
    const char *key;
    // UTF-16 text ending in a zero, which is how the lookup finds its length.
    const char16_t *label;
};

// The same key may stand under several kinds with different labels: "techId" is "Комбайн" for kind
// 8 and "Оборудование" for kind 3. A pair of kind and key should occur once, because the scan
// stops at the first match and a second row would never be reached. The order of the kinds among
// themselves does not matter.
constexpr KeyLabel kLabels[] = {
    {5, "weightUserId", u"Весовщик"},
    {5, "stoperId", u"Складская операция"},
    {7, "parentId", u"Реестр весовщика"},
    {7, "parentLocalId", u"Реестр весовщика (локал)"},
    {7, "storageId", u"Склад"},
    {7, "cellToId", u"Складская ячейка"},
    {8, "parentId", u"ППУ"},
    {8, "parentLocalId", u"ППУ (локал)"},
    {8, "fieldId", u"Поле"},
    {8, "techId", u"Комбайн"},
    {8, "bunkerFill", u"Число бункеров"},
    {8, "culcWeight", u"Расчетный вес"},
    {8, "talonNumb", u"Номер талона"},
    {8, "bDriverId", u"Бункерист"},
    {8, "bDriverLocalId", u"Бункерист (локал)"},
    {8, "unloadDate", u"Дата и время выгрузки бункера"},
    {8, "snote", u"Заметка"},
    {23, "parentLocalId", u"ППУ (локал)"},
    {23, "number", u"Номер"},
    {23, "harvLotId", u"Лот"},
    {23, "typeId", u"Вид упаковки"},
    {23, "weight", u"Вес содержимого"},
    {23, "percent", u"Процент заполненности"},
    {4, "userId", u"Весовщик"},
    {4, "stFromId", u"Склад отправитель"},
    {4, "cellFrom", u"Складская ячейка отправитель"},
    {4, "stoperFromId", u"Операция отправления"},
    {4, "stToId", u"Склад получатель"},
    {4, "cellTo", u"Складская ячейка получатель"},
    {4, "stoperToId", u"Операция получения"},
    {4, "zskFromId", u"ЗСК отправитель"},
    {4, "zskToId", u"ЗСК получатель"},
    {21, "weightUserId", u"Весовщик"},
    {3, "userId", u"Весовщик"},
    {3, "techId", u"Оборудование"},
    {3, "techoperId", u"Технологическая операция"},
    {3, "pStoreId", u"Склад производства"},
    {3, "hStoreId", u"Склад размещения"},
    {3, "hCellId", u"Складская ячейка размещения"},
    {3, "pStoperInId", u"pStoperInId (Не используется)"},
    {3, "pStoperOutId", u"pStoperOutId (Не используется)"},
    {3, "hStoperInId", u"Складская операция размещения"},
    {3, "prodOrderId", u"Производственный заказ"},
    {20, "zskFromId", u"ЗСК отправитель"},
    {20, "agnToId", u"Контрагент получатель"},
    {20, "zskToId", u"ЗСК получатель"},
    {20, "cargoPointFromId", u"Точка погрузки"},
    {20, "cargoPointToId", u"Точка разгрузки"},
    {20, "faceaccId", u"Лицевой счёт получателя"},
    {20, "payerId", u"Контрагент плательщик"},
    {20, "declarationNumb", u"Номер декларации"},
    {20, "prodOrderId", u"Производственный заказ"},
    {13, "weightUserId", u"Весовщик"},
    {13, "ttnNumber", u"Номер ТТН"},
    {13, "stFromId", u"Склад"},
    {13, "cellFromId", u"Ячейка"},
    {13, "stoperId", u"Складская операция"},
    {13, "agnFromId", u"Контрагент отправитель"},
    {13, "agnToId", u"Контрагент получатель"},
    {13, "jurpersonFromId", u"Юр. персона отправитель"},
    {13, "zskFromId", u"ЗСК отправитель"},
    {13, "zskToId", u"ЗСК получатель"},
    {13, "cargoPointFromId", u"Точка погрузки"},
    {13, "cargoPointToId", u"Точка разгрузки"},
    {13, "faceaccId", u"Лицевой счёт получателя"},
    {13, "payerId", u"Контрагент плательщик"},
    {13, "parentId", u"Родительская отгрузка"},
    {13, "taskId", u"Распоряжение на перемещение"},
    {13, "taskLocalId", u"Распоряжение на перемещение (локал)"},
    {13, "declarationNumb", u"Номер декларации"},
    {13, "prodIncomeLocalId", u"Дочерний приход с подработки (локал)"},
    {13, "overloadLocalId", u"Родительская перегрузка (локал)"},
    {-1, "id", u"ID документа"},
    {-1, "serverId", u"Серверный ID документа"},
    {-1, "sendingTimestamp", u"Дата и время отправки документа"},
    {-1, "status", u"Статус документа"},
    {-1, "zskId", u"ЗСК"},
    {-1, "jurpersonId", u"Юр. персона"},
    {-1, "wshiftId", u"Смена"},
    {-1, "whiftDate", u"Дата смены"},
    {-1, "docType", u"Тип документа"},
    {-1, "docPref", u"Префикс документа"},
    {-1, "docNum", u"Номер документа"},
    {-1, "docDate", u"Дата документа"},
    {-1, "locked", u"Блокировка"},
    {-1, "error", u"Ошибка"},
    {-1, "createTimestamp", u"Дата и время создания"},
    {-1, "changeTimestamp", u"Дата и время изменения"},
    {-1, "partyId", u"Партия"},
    {-1, "partyLocalId", u"Партия (локал)"},
    {-1, "partyFondId", u"Фонд партии"},
    {-1, "partyAgnId", u"Принадлежность партии"},
    {-1, "transportId", u"Транспорт"},
    {-1, "trailerId", u"Прицеп"},
    {-1, "driverId", u"Водитель"},
    {-1, "driverLocalId", u"Водитель (локал)"},
    {-1, "brutto", u"Брутто"},
    {-1, "bruttoDate", u"Дата и время брутто"},
    {-1, "tara", u"Тара"},
    {-1, "taraDate", u"Дата и время тары"},
    {-1, "netto", u"Нетто"},
    {-1, "materialId", u"Номенклатура"},
    {-1, "dicmountId", u"Единица измерения"},
    {-1, "introduceStatus", u"Статус проведения"},
    {-1, "introduceTimestamp", u"Дата и время проведения"},
    {-1, "lockDate", u"Дата и время блокировки"},
    {-1, "signDel", u"Помечен на удаление"},
    {-1, "signNight", u"Ночная смена"},
    {-1, "dreestrId", u"Реестр водителя"},
    {-1, "dreestrLocalId", u"Реестр водителя (локал)"},
    {-1, "ireestrLocalId", u"Журнал внутренних перемещений (локал)"},
    {-1, "taraId", u"Тарирование"},
    {-1, "taraLocalId", u"Тарирование (локал)"},
    {-1, "weightComment", u"Комментарий ручного ввода веса"},
    {-1, "chUserWeightCommentId", u"Пользователь изменивший комментарий ручного ввода веса"},
};

} // namespace

// For kind 13, "parentId" is found in the first pass as "Родительская отгрузка", while "zskId" has
// no row of that kind and gets the common "ЗСК" in the second. For kind 4, "parentId" gives none,
// since neither kind 4 nor the common rows have it; labels of other kinds are never borrowed.
std::optional<QString> fieldLabel(int kind, QStringView key)
{
    // The kind has to be the outer loop: it lets a kind's own label win over a common one wherever
    // the two rows stand in the table. With kind -1 both passes look at the same common rows.
    for (const int wanted : {kind, -1}) {
        for (const KeyLabel &l : kLabels) {
            if (l.kind == wanted && key == QLatin1String(l.key))
                return QString::fromUtf16(l.label);
        }
    }
    // An unknown key is an ordinary result, left to the caller to handle, and not an error.
    return std::nullopt;
}

// Counts rows, not distinct keys: "weightUserId" stands under kinds 5, 21 and 13 and so adds
// three.
int fieldLabelCount()
{
    return int(std::size(kLabels));
}

} // namespace vm
