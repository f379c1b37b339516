/*
 * Expands a compact table with one row per protocol into the registry of records: capabilities,
 * checksum names, texts and advanced options. The first call of records() runs buildRecords(),
 * which copies each row and then lets addTexts() fill the columns that only some ids have;
 * indexOfId() searches the same list. List positions carry meaning here, because the protocol
 * classes pick a checksum or an option by its index. Reordering checksum names or choice captions
 * therefore changes what a stored index does.
 */
#include "device_connection/protocol/protocol_table.h"

namespace vm::protocol_table {
namespace {

// The literals hold Cyrillic text, so they must be decoded as UTF-8.
QString u8(const char *text) { return QString::fromUtf8(text); }
QStringList u8List(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out.append(u8(t));
    return out;
}
// Joins with CR LF and adds none after the last line.
QString lines(std::initializer_list<const char *> texts) { return u8List(texts).join(QStringLiteral("\r\n")); }

// Plain literals only; buildRecords() turns them into Qt strings. The fields are filled by
// position, so their order must match the braces in kRows, where three neighbouring flags are
// easily swapped unnoticed.
struct Row {
    int id;
    int subType;
    bool needsAdr, needsMainAdr, hasInitRequest;
    // The position of a name is the srcIndex that selects it: for Metrabus 0 computes the Maxim
    // CRC and 1 the exclusive-or, for Tenso-M 0 is the only checksum. An empty list goes with
    // protocols that use none.
    std::initializer_list<const char *> crcNames;
    const char *nameEn, *nameRu;
};

// id, sub-type, needsAdr, needsMainAdr, hasInitRequest, checksum names, names
const Row kRows[] = {
    {1, 0, true, false, true, {"SRC8"}, "Tenso-M", "Тензо-М"},
    {2, 1, false, false, false, {}, "ASCII streaming mode: [0.000=..]", "Потоковый ASCII режим: [0.000=..]"},
    {3, 0, true, true, false, {"CRC-8-Dallas/Maxim", "CRC XOR"}, "Metrabus", "Metrabus"},
    {4, 1, true, false, true, {}, "Cas", "Cas"},
    {5, 0, false, false, false, {}, "6.43", "6.43"},
    {6, 1, false, false, false, {}, "ASCII streaming mode: [ww000.000kg..]", "Потоковый ASCII режим: [ww000.000kg..]"},
    {7, 0, false, false, false, {}, "VAD", "ВАД"},
    {8, 0, true, false, false, {}, "CI-200A", "CI-200A"},
    {9, 0, true, false, false, {}, "Nais", "Nais"},
    {10, 1, true, false, false, {}, "ASCII streaming mode: МИКРОСИМ", "Потоковый ASCII режим: МИКРОСИМ"},
};

// Builds options that are all of kind Choice. Both arguments need one entry per option, in the
// same order; nothing here checks that the lengths agree.
AdvancedOptions choices(QList<QStringList> captions, QList<bool> required)
{
    AdvancedOptions a;
    // Must come before the captions are moved away, as it takes its length from them.
    a.types = QList<AdvancedOptionTypes>(captions.size(), AdvancedOptionTypes::Choice);
    a.captions = std::move(captions);
    a.required = std::move(required);
    return a;
}

// Descriptions, models and option texts: the columns that only some rows have.
void addTexts(Record &r)
{
    TextValues &t = r.textValues;
    // Works on the id, so r.info has to be filled before the call.
    switch (r.info.id) {
    case 2:
        t.models = u8List({"Keli D2008F", "Keli D2002E", "..."});
        t.descriptionRu = lines({"Поддерживает все варианты потоковой передачи данных типа: [0.0...=]",
                                 "* Для весов «Keli D2008F» трубется коммуникационный протокол «TF=2» или «TF=3»;",
                                 "* Для весов «Keli D2002E» трубется коммуникационный протокол «Mode 1»;"});
        break;
    case 3:
        // Sets a list that is present but empty, where id 1 leaves the member at its default.
        t.models = QStringList();
        break;
    case 4:
        t.models = u8List({"CAS CI-5010A", "..."});
        t.descriptionRu = u8("Протокол сообщений потокового режима весов «CAS CI-5010A» и др.");
        break;
    case 5:
        t.descriptionRu = lines({"Тензо-М протокол 6.43.", "Для использования, весовое устройство должно иметь номер 0"});
        break;
    case 6:
        t.models = u8List({"МИ ВДА/А-12Я", "..."});
        t.descriptionRu = lines({"Протокол сообщений потокового режима весов «МИ ВДА/А-12Я».",
                                 "С автоматической конвертацией фунтов в килограммы."});
        break;
    case 7:
        t.models = u8List({"ТЕНЗО-М АИП-012РД", "..."});
        t.descriptionRu = u8("Протокол сообщения с весами ВАД, к примеру «Авион (ТЕНЗО-М АИП-012РД)»");
        break;
    case 8:
        t.models = u8List({"CI-200", "..."});
        t.descriptionRu = u8("Протокол сообщения с весами модели CI-200 от «КАС КОРПОРЭЙШН»");
        // The order is fixed by Ci200a, which uses position 0, 1 or 2 to choose both the mask and
        // the place of the weight field. The option is required because without a choice its
        // parseFrame() gives no reading.
        r.protocolInfo.advancedOptions = choices({u8List({"22 byte", "10 byte", "18 byte"})}, {true});
        t.optionCaptionsEn = u8List({"Server response format"});
        t.optionCaptionsRu = u8List({"Формат ответа сервера"});
        t.choiceCaptionsRu = QList<QStringList>{u8List({"22 байта", "10 байт", "18 байт"})};
        break;
    case 9:
        t.models = u8List({"Nais BT-008", "Nais BT-009", "..."});
        t.descriptionRu = u8("Для весов Nais BT-008, BT-009,...");
        t.descriptionEn = u8("For scales Nais BT-008, BT-009,...");
        // Nais reads rounding as option 0 and correction as option 1; the position within the
        // second list indexes its kCorrection. Neither is required: an option without a choice
        // leaves the weight as it was sent.
        r.protocolInfo.advancedOptions = choices({u8List({"Rounding"}), u8List({"*1000", "*100", "*10"})}, {false, false});
        t.optionCaptionsEn = u8List({"Result", "Correction"});
        t.optionCaptionsRu = u8List({"Результат", "Коррекция"});
        // Needs the same shape and order as the captions above, since a choice is known by its
        // position alone.
        t.choiceCaptionsRu = QList<QStringList>{u8List({"Округлить"}), u8List({"*1000", "*100", "*10"})};
        break;
    case 10:
        t.models = u8List({"МИКРОСИМ М0601-БМ-2.1", "..."});
        t.descriptionRu = lines(
            {"Протокол сообщений потокового режима весов «М0601-БМ-2.1».",
             "1. ASCII-протокол используется для периодической передачи копии индикатора прибора через последовательный "
             "интерфейс (разъемы “X3” и “Х4”), а также приема управляющих кодов имитации нажатия кнопок (разъем “Х3”).",
             "2. Для установки режима передачи ASCII-копии индикатора по последовательному интерфейсу разъема “Х3” "
             "необходимо задать значение параметра “Pu.6” от 1 до 4 (см. таблицу Д.5). Значением параметра "
             "регулируется частота выдачи копии индикатора. Передача данных происходит по всем интерфейсам: RS232, "
             "RS485 и USB. Скорость обмена задается параметром “PE.0” (таблица Д.5 руководства).",
             "3. Для установки режима передачи ASCII-копии индикатора по последовательному интерфейсу разъема “Х4” "
             "значение программного параметра “PE.3” должно быть равно “2”. Передача данных происходит по обоим "
             "интерфейсам: RS232 и RS485. Скорость обмена задается параметром “PE.2” (таблица Д.5 руководства)."});
        // With one caption the choice works as a switch: Mode2 only asks whether option 0 has a
        // choice, not which.
        r.protocolInfo.advancedOptions = choices({u8List({"Unstable readings"})}, {false});
        t.optionCaptionsEn = u8List({"Stability"});
        t.optionCaptionsRu = u8List({"Стабильность"});
        t.choiceCaptionsRu = QList<QStringList>{u8List({"Нестабильные показания"})};
        break;
    // Reached by id 1, which has neither extra texts nor advanced options.
    default:
        break;
    }
}

QList<Record> buildRecords()
{
    QList<Record> out;
    // The records come out in the order of kRows, so a position found by indexOfId() fits that
    // table too.
    for (const Row &row : kRows) {
        Record r;
        r.info = Info{DeviceTypes::weigher, DevSubTypes(row.subType), 0, row.id};
        r.protocolInfo.needsAdr = row.needsAdr;
        r.protocolInfo.needsMainAdr = row.needsMainAdr;
        r.protocolInfo.hasInitRequest = row.hasInitRequest;
        r.protocolInfo.crcNames = u8List(row.crcNames);
        r.protocolInfo.name = u8(row.nameEn);
        r.textValues.nameEn = u8(row.nameEn);
        r.textValues.nameRu = u8(row.nameRu);
        // Comes after the row's own columns: it switches on info.id and adds the advanced options
        // to protocolInfo.
        addTexts(r);
        out.append(std::move(r));
    }
    return out;
}

} // namespace

// Built once on first use and constant afterwards, so references to its records stay valid while
// the program runs.
const QList<Record> &records()
{
    static const QList<Record> all = buildRecords();
    return all;
}

// Gives a position in records(), not an id: id 7 is found at 6. A plain scan is enough for a list
// this short.
int indexOfId(int id)
{
    const auto &all = records();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].info.id == id)
            return i;
    return -1;
}

} // namespace vm::protocol_table
