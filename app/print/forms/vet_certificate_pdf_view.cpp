/*
 * Turns one stored certificate record and its shipment into a one-page sheet with a QR link. The
 * prepare function checks the required data, looks up names in the reference lists and fills a
 * model of mostly finished strings; the view then only lays that model out, in a compact block or
 * in a table with details. Both layouts draw the same QR picture from the model's link. The length
 * of the link is checked during preparation, so a model should come from there before it reaches
 * the view.
 */
#include "print/forms/vet_certificate_pdf_view.h"

#include "print/forms/form_parts.h"
#include "print/layout/barcode.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"
#include "utils/date_format.h"

#include <QUrl>

#include <cmath>

namespace vm {

using namespace pdf;
using namespace form;

namespace {

// Used both for the length check and for drawing; with two different values a link could pass the
// check and still not fit the picture.
constexpr int kQrVersion = 6;

// Gives code and address as "12 (Address)". A point that was not found gives " ()", brackets
// included.
QString pointText(const std::optional<CargoPointModel> &point)
{
    return (point ? point->code : QString()) + QStringLiteral(" (") + (point ? point->address : QString()) + u')';
}

} // namespace

// Dashes are removed first, so the grouping does not depend on where they stood: ab12-cd34ef
// becomes AB12-CD34-EF. A usual UUID of 32 digits gives eight groups, and an empty string stays
// empty.
QString vsdCodeOf(const QString &uuid)
{
    const QString plain = QString(uuid).remove(u'-').toUpper();
    QStringList groups;
    for (qsizetype i = 0; i < plain.size(); i += 4)
        groups.append(plain.mid(i, 4));
    return groups.join(u'-');
}

// Everything the sheet cannot do without is checked before the reference lists are read. Later
// lookups that find nothing do not stop the print; they leave empty text in the model.
OutcomeVsdPdfModel prepareOutcomeVsdModel(PrintDataSource &data, bool extended, qint64 recordId,
                                          const QString &urlPrefix)
{
    PrintDocuments &docs = *data.documents;
    PrintReferences &refs = *data.references;
    const auto record = docs.getDocFgisMercury(recordId);
    if (!record)
        throw PrintError(QStringLiteral("Запись ВСД не найдена: ") + QString::number(recordId));
    if (!record->vsdUuid)
        throw PrintError(QStringLiteral("У записи ВСД нет UUID"));
    const QString uuid = *record->vsdUuid;
    const auto outcome = docs.getDocOutcome(record->outcomeId);
    if (!outcome)
        throw PrintError(QStringLiteral("Отгрузка ВСД не найдена: ") + QString::number(record->outcomeId));
    if (!record->vsdDocDate)
        throw PrintError(QStringLiteral("У ВСД нет даты оформления"));
    // The UUID comes from outside: percent-encoded, whatever it holds stays
    // the value of the link's last parameter (a usual UUID is unchanged).
    const QString url = urlPrefix + QString::fromLatin1(QUrl::toPercentEncoding(uuid));
    // Measured in UTF-8 bytes, the form in which qrCode() encodes the link; a prefix with
    // non-Latin letters takes more bytes than characters.
    if (url.toUtf8().size() > qrByteCapacityL(kQrVersion))
        throw PrintError(QStringLiteral("Ссылка на ВСД длиннее %1 байт").arg(qrByteCapacityL(kQrVersion)));

    const QList<AgnlistModel> agents = refs.agnList();
    // Serves two lookups: the unloading point of the shipment and the production point of the
    // certificate record.
    const QList<CargoPointModel> points = refs.cargoPointList();
    const auto sender = firstById(agents, outcome->agnFromId);
    const auto receiver = firstById(agents, outcome->agnToId);
    const auto unloading = firstById(points, outcome->cargoPointToId);
    const auto material = firstById(refs.materialList(), outcome->materialId);
    const auto unit = firstById(refs.dicmountList(), outcome->dicmountId);
    const auto production = firstById(points, record->prodactionCargoPointId);

    OutcomeVsdPdfModel m;
    m.extended = extended;
    // A record without a status counts as not completed and is printed as issued.
    m.isCompleted = record->vsdStatus && *record->vsdStatus == FgisMercVsdStatuses::completed;
    m.vsdCode = vsdCodeOf(uuid);
    m.vsdUrl = url;
    m.vsdDate = *record->vsdDocDate;
    m.senderName = sender ? sender->agnFullname.toUpper() : QString();
    m.senderInn = sender ? sender->inn.value_or(QString()) : QString();
    m.ttnNumber = outcome->ttnNumber.value_or(QString());
    m.ttnDate = outcome->docDate;
    m.receiverName = receiver ? receiver->agnFullname.toUpper() : QString();
    m.receiverInn = receiver ? receiver->inn.value_or(QString()) : QString();
    m.receiverPlant = pointText(unloading);
    // Without an article number the brackets remain, as in "Name ()".
    m.productName = (material ? material->matname : QString()) + QStringLiteral(" (")
                    + record->materialArticulNumber.value_or(QString()) + u')';
    m.unitCode = unit ? unit->dmcode : QString();
    // Stays optional and unrounded here; the extended layout decides how to print it.
    m.netto = outcome->netto;
    m.producedDate = record->prodactionDate;
    m.producedAt = pointText(production);
    // Built last because it reuses the sender's name and number set above. Its date is the
    // shipment's, while the heading of the extended sheet prints the certificate's own date and
    // time.
    m.footerText = QStringLiteral("Сгенерировано системой Кестрова на основе данных системы Меркурий ")
                   + kDateFormatter.format(outcome->docDate) + QStringLiteral(" МСК ") + m.senderName
                   + QStringLiteral(", ИНН: ") + m.senderInn;
    return m;
}

OutcomeVsdPdfView::OutcomeVsdPdfView(std::shared_ptr<const AssetStore> assets, OutcomeVsdPdfModel model)
    : PdfView(std::move(assets)), m_model(std::move(model))
{
}

// Both layouts give exactly one page, so the details are never split over several sheets.
std::vector<PdfPage> OutcomeVsdPdfView::build() const
{
    const NodePtr item = m_model.extended ? buildViewFromCompressedAndExtended() : buildViewFromCompressed();
    return {PdfPage{kA4Portrait, Insets::all(28), stacked({item}, CrossAlign::center)}};
}

NodePtr OutcomeVsdPdfView::qrCode() const { return picture(qrPicture(m_model.vsdUrl.toUtf8(), kQrVersion), 95); }

NodePtr OutcomeVsdPdfView::buildViewFromCompressed() const
{
    TextStyle grey = textLargeStyle();
    grey.colour = QColor(97, 97, 97);
    TextStyle code = textLargeStyle();
    code.size = 11;
    code.hasBold = true;
    // The QR picture and the source line share the width 2 to 3: of the block's 261 about 104 go
    // to the picture, which is 95 in size.
    const NodePtr middle = form::line(
        {form::part(2, padded({6, 0, 0, 0}, aligned(HAlign::center, VAlign::middle, qrCode()))),
         form::part(3, padded({8, 0, 0, 0},
                              textBuildFromStyle(m_model.footerText, grey,
                                                 {.height = 11, .softWrap = true, .textAlign = HAlign::left})))});
    // The middle part takes the height left by the gap and the code line, so it depends on the
    // fixed height of 140 set on the block below.
    const NodePtr content =
        column({.children = {form::vgap(14), expanded(1, middle),
                             textBuildFromStyle(m_model.vsdCode, code, {.bold = true, .textAlign = HAlign::left})},
                .cross = CrossAlign::stretch});
    const NodePtr block = box({.child = content, .width = 261, .height = 140, .border = {0, 0, 1, 1}});
    return row({.children = {block}});
}

NodePtr OutcomeVsdPdfView::buildViewFromCompressedAndExtended() const
{
    const OutcomeVsdPdfModel &m = m_model;
    TextStyle sheet = textLargeStyle();
    sheet.hasBold = true;
    TextStyle grey = textLargeStyle();
    grey.colour = QColor(97, 97, 97);
    // No fixed height and wrapping on, so long names and addresses grow downwards instead of being
    // cut.
    const auto text = [&](const QString &t, const TextStyle &style, bool bold = false, HAlign a = HAlign::left) {
        return textBuildFromStyle(
            t, style, {.bold = bold, .height = std::nullopt, .padding = false, .softWrap = true, .textAlign = a});
    };
    // The finite check has to come first, since llround gives no defined number for NaN or
    // infinity. Halves round away from zero: 1234.5 prints as 1235. An empty weight still leaves
    // the unit in the line.
    const QString netto = m.netto && std::isfinite(*m.netto) ? QString::number(std::llround(*m.netto)) : QString();
    // The comma belongs to the date, so without a date the production point follows the caption
    // directly.
    const QString produced =
        m.producedDate ? u' ' + kDateFormatter.format(*m.producedDate) + QStringLiteral(", ") : QString();
    const Nodes lines{
        text(QStringLiteral("Ветеринарная справка формы 4:") + QStringLiteral(" от ")
                 + kDateTimeFormatter.format(m.vsdDate) + QStringLiteral(" МСК (")
                 + (m.isCompleted ? QStringLiteral("погашен") : QStringLiteral("оформлен")) + u')',
             sheet, true, HAlign::center),
        text(QStringLiteral("Фирма-отправитель: ") + m.senderName + QStringLiteral(", ИНН: ") + m.senderInn.trimmed()
                 + QStringLiteral(", ТТН: № ") + m.ttnNumber + QStringLiteral(" от ") + kDateFormatter.format(m.ttnDate)
                 + QStringLiteral(" г"),
             sheet),
        text(QStringLiteral("Фирма-получатель: ") + m.receiverName + QStringLiteral(", ИНН: ")
                 + m.receiverInn.trimmed(),
             sheet),
        text(QStringLiteral("Предприятие-получатель: ") + m.receiverPlant, sheet),
        text(QStringLiteral("Продукция: ") + m.productName + QStringLiteral(", ") + netto + u' ' + m.unitCode.toLower(),
             sheet),
        text(QStringLiteral("Выработана: ") + produced + m.producedAt, sheet),
        row({.children =
                 {textBuildFromStyle(QStringLiteral("Код: "), sheet, {.padding = false, .textAlign = HAlign::left}),
                  textBuildFromStyle(m.vsdCode, sheet, {.bold = true, .padding = false, .textAlign = HAlign::left})}}),
        text(m.footerText, grey),
    };
    const NodePtr details = padded({3, 1, 0, 1}, column({.children = lines, .cross = CrossAlign::start}));
    // The QR cell and the details share the width 7 to 25 and are centred vertically, since the
    // wrapped details can be taller than the picture.
    return table(
        {.columns = {ColumnWidth::weight(7), ColumnWidth::weight(25)},
         .rows = {{{padded({0, 9, 0, 9}, aligned(HAlign::center, VAlign::middle, qrCode())), details}, VAlign::middle}},
         .border = {.bottom = 1}});
}

} // namespace vm
