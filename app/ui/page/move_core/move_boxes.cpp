#include "ui/page/move_core/move_boxes.h"

#include "utils/ascii_digit.h"

#include <algorithm>
#include <utility>

namespace vm {

namespace {

const QString kNoSuchBox = QStringLiteral("Ящик с данным номером НЕ СУЩЕСТВУЕТ!");

} // namespace

std::optional<qint64> boxNumberOf(const QString &text)
{
    // More digits than a scan holds name no box, whatever the first 32 read as.
    if (text.size() > kBarcodeMaxDigits)
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

BarcodeVerdict barcodeVerdict(const QString &text, const BarcodeForm &form)
{
    if (text.isEmpty())
        return {};
    // A scan of more digits than a box number holds (a number too large, or
    // more than 32 digits) names no box: refused, never read as box 0 nor cut
    // to a number that happens to exist.
    const std::optional<qint64> read = boxNumberOf(text);
    if (!read)
        return {kNoSuchBox, false, true};
    const qint64 number = *read;
    if (std::ranges::find(form.listed, number) != form.listed.end())
        return {QStringLiteral("Ящик с данным номером уже присутствует в списке!"), false, true};
    const auto it = std::ranges::find(form.stock, number, &BoxModel::number);
    if (it == form.stock.end())
        return {kNoSuchBox, true, true};
    const BoxModel &box = *it;
    // The lot is not forced: a box of another lot never joins by barcode.
    const bool otherPlace = std::optional(box.storageId) != form.storeId ||
                            std::optional(box.agnId) != form.agnId || std::optional(box.fondId) != form.fondId;
    if (std::optional(box.harvLotId) != form.lotId)
        return {QStringLiteral("Ящик принадлежит другому лоту!"), otherPlace, true};
    if (std::optional(box.storageId) != form.storeId)
        return {QStringLiteral("Ящик расположен на другом складе!"), true, true};
    if (std::optional(box.agnId) != form.agnId)
        return {QStringLiteral("Принадлежность ящика не совпадает с выбранной!"), true, true};
    if (std::optional(box.fondId) != form.fondId)
        return {QStringLiteral("Фонд ящика не совпадает с выбранным!"), true, true};
    return {};
}

BoxBarcodeEntry::BoxBarcodeEntry(Setup setup) : m_setup(std::move(setup))
{
    m_timer = m_setup.timers.create(true, [this] { due(); });
}

bool BoxBarcodeEntry::reading() const { return m_timer->isActive(); }

void BoxBarcodeEntry::type(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (isAsciiDigit(c))
            digits += c;
    }
    if (digits.isEmpty())
        return;
    changedTo(reading() ? m_text + digits : digits);
}

void BoxBarcodeEntry::setText(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits += c;
    }
    changedTo(digits);
}

void BoxBarcodeEntry::clear() { changedTo(QString()); }

void BoxBarcodeEntry::changedTo(QString text)
{
    // Kept whole: a scan cut to the field's 32 digits would read as another box.
    m_text = std::move(text);
    m_verdict = barcodeVerdict(m_text, m_setup.form());
    m_timer->stop();
    m_timer->start(m_setup.delayMs);
    if (m_setup.changed)
        m_setup.changed();
}

void BoxBarcodeEntry::due()
{
    const std::optional<qint64> number = boxNumberOf(m_text);
    if (m_verdict.rejected || !number)
        return;
    m_setup.add(*number);
}

bool BoxBarcodeEntry::forceAdd()
{
    const std::optional<qint64> number = boxNumberOf(m_text);
    if (!m_verdict.forceAdd || !number)
        return false;
    m_timer->stop();
    m_setup.add(*number);
    return true;
}

void BoxBarcodeEntry::stop() { m_timer->stop(); }

QCoro::Task<> ReloadGate::request()
{
    if (m_running || m_held) {
        m_pending = true;
        auto waiter = std::make_shared<vw::Completion<bool>>();
        m_waiters.push_back(waiter);
        co_await *waiter;
        co_return;
    }
    m_running = true;
    const auto finish = [this] {
        m_running = false;
        if (m_pending)
            return;   // held: the waiters wait for the run after the release
        for (const auto &waiter : std::exchange(m_waiters, {}))
            waiter->complete(true);
    };
    try {
        do {
            m_pending = false;
            co_await m_reload();
        } while (m_pending && !m_held);
    } catch (...) {
        m_pending = false;
        finish();
        throw;
    }
    finish();
}

QCoro::Task<> ReloadGate::release()
{
    m_held = false;
    if (m_pending && !m_running)
        co_await request();
}

QCoro::Task<bool> StorePartyLookup::load()
{
    const std::optional<qint64> store = m_setup.chosenStore();
    if (!store)
        co_return false;
    std::optional<QList<qint64>> ids;
    try {
        ids = co_await m_setup.fetch(*store);
    } catch (const std::exception &) {
        ids.reset();   // no connection: every party is offered
    }
    // Answers may overtake each other: keep only the one for the store chosen now.
    if (m_setup.chosenStore() != store)
        co_return false;
    m_setup.apply(std::move(ids));
    co_return true;
}

} // namespace vm
