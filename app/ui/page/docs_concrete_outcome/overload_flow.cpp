/*
 * Checks a shipment's weight against the limits for its vehicle, asks the user about a split and
 * writes the two documents. verdict() collects the page's current values for the overload rules,
 * ask() turns that verdict into dialogs and an Answer, and split() expects the maximum that such
 * an Answer carries. correctionAllowed() is a separate path with its own limit lookup. Page values
 * are read through references at the time of each call, so the page's fields must outlive this
 * object.
 */
#include "ui/page/docs_concrete_outcome/overload_flow.h"

#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/vehicle_set.h"
#include "ui/router/page_life.h"
#include "utils/clock.h"
#include "utils/obs.h"

#include <QUuid>

#include <algorithm>

namespace vm {

OverloadFlow::OverloadFlow(PageLife &life, Links links, Page page)
    : m_life(life), m_links(links), m_page(std::move(page))
{
}

outcome::OverloadVerdict OverloadFlow::verdict(DocStatuses target) const
{
    const VehicleSet &vehicles = m_page.vehicles;
    outcome::OverloadInput in;
    in.target = target;
    in.overloadOn = m_page.on();
    in.incoming = m_page.incoming;
    in.mercury = m_page.mercury();
    // A vehicle without an axle count reaches the check as nullopt, unlike in correctionAllowed(),
    // which counts it as 0.
    in.vehicleAxes = vehicles.transport.value() ? vehicles.transport.value()->axesCount : std::nullopt;
    in.hasTrailer = vehicles.trailer.value().has_value();
    in.trailerAxes = vehicles.trailer.value() ? vehicles.trailer.value()->axesCount : std::nullopt;
    const auto &limits = m_links.session.maxVehileWeightList.value();
    in.limits = QList<MaxVehileWeightModel>(limits.begin(), limits.end());
    in.brutto = m_page.brutto.value();
    in.tara = m_page.tara.value();
    return outcome::overloadVerdict(in);
}

QCoro::Task<OverloadFlow::Answer> OverloadFlow::ask(DocStatuses target)
{
    const outcome::OverloadVerdict checked = verdict(target);
    if (checked.kind == outcome::OverloadVerdict::Kind::refused) {
        // The verdict is const, so its message is copied before being moved into the dialog.
        PageMessage refusal = checked.message;
        co_await m_life.guard(m_links.dialogs.message(std::move(refusal)));
        co_return Answer{.refused = true};
    }
    if (checked.kind == outcome::OverloadVerdict::Kind::ask) {
        PageMessage question = checked.message;
        if (co_await m_life.guard(m_links.dialogs.confirm(std::move(question))))
            co_return Answer{.maximum = checked.maximum};
        co_return Answer{.refused = true};
    }
    // Neither a refusal nor a question: the empty Answer lets the change go on without a split.
    co_return Answer{};
}

QCoro::Task<bool> OverloadFlow::correctionAllowed()
{
    if (!m_page.on())
        co_return true;
    const VehicleSet &vehicles = m_page.vehicles;
    const bool hasTrailer = vehicles.trailer.value().has_value();
    // A missing count adds 0. A vehicle with 3 axles and a trailer with 2 look for a limit for 5
    // axles with a trailer; if the trailer's count is unset, they look for 3 with a trailer.
    const qint64 axes = (vehicles.transport.value() ? vehicles.transport.value()->axesCount.value_or(0) : 0)
                        + (hasTrailer ? vehicles.trailer.value()->axesCount.value_or(0) : 0);
    std::optional<double> limit;
    // Both the axle sum and the trailer sign must match exactly, and the first match wins.
    for (const MaxVehileWeightModel &m : m_links.session.maxVehileWeightList.value()) {
        if (m.axesCount == axes && m.signTrailer == hasTrailer) {
            limit = m.value;
            break;
        }
    }
    if (!limit) {
        co_await m_life.guard(
            m_links.dialogs.error(QStringLiteral("Нет значений максимальной загрузки для указанного количества осей!")));
        co_return false;
    }
    const std::optional<double> brutto = m_page.brutto.value();
    // A gross equal to the limit passes, and so does one not entered yet.
    if (brutto && *brutto > *limit) {
        co_await m_life.guard(m_links.dialogs.error(
            QStringLiteral("Вес брутто должен быть в пределах разрешённого для выбранного транспорта!"),
            QStringLiteral("Для продолжения укажите брутто не более ") + outcome::realText(*limit)
                + QStringLiteral("!")));
        co_return false;
    }
    co_return true;
}

// Shows no dialog and does not check the weight again. The document comes from `page`, while the
// automatic gross, the certificate flag and the driver are read from m_page.
outcome::SplitWritten OverloadFlow::split(const OutcomeModel &page, double maximum, std::optional<qint64> zskFromId,
                                          std::optional<qint64> userId, const QString &reason)
{
    outcome::DifferenceSource source;
    source.page = page;
    source.mainLocalId = page.id;
    source.maximum = maximum;
    source.bruttoAuto = m_page.bruttoAuto.value();
    source.barcode = QUuid::createUuid().toString(QUuid::WithoutBraces);
    source.mercury = m_page.mercury();
    source.zskFromId = zskFromId;
    // The difference document is dated three hours on, and so is its shift.
    const DateTime later = m_links.clock.now().addSeconds(outcome::kSplitShiftSeconds);
    // Takes the first shift that fits the later time: at 22:30 that is the shift covering 01:30 of
    // the next day. If none fits, wshiftId keeps its default.
    for (const WorkShiftModel &shift : m_links.session.workShiftList.value()) {
        if (shift.isTimeFits(later)) {
            source.wshiftId = shift.id;
            break;
        }
    }
    source.userId = userId;
    const auto &driver = m_page.vehicles.driver.value();
    const auto &known = m_links.session.driverList.value();
    // A shipment without a driver counts as known; otherwise the driver must equal an entry of the
    // session's list.
    source.driverKnownToServer = !driver || std::find(known.begin(), known.end(), *driver) != known.end();
    return outcome::writeOverloadSplit(m_links.docs, m_links.numbering, outcome::splitMain(page, maximum), source,
                                       userId.value_or(-1), reason, m_links.clock.now());
}

} // namespace vm
