/*
 * Reads the last RFID data from the repository, resolves its ids against the reference lists and
 * hands the result to the caller and the listeners. Only one read runs at a time: m_isReading
 * marks it, and callers arriving meanwhile wait in NextData for its broadcast. checkConnection
 * does such a read and turns its outcome into a status, keeping the exception for
 * lastExceptionText.
 */
#include "domain/store/rfid/rfid_store.h"

#include <QLoggingCategory>
#include <QTimer>

#include <coroutine>

namespace vm {

Q_LOGGING_CATEGORY(lcRfidStore, "vellmora.rfid.store")

// Suspends a caller until the running read broadcasts its result. The caller
// resumes from the event loop, after the read has finished its own steps.
class RfidStore::NextData final {
public:
    explicit NextData(RfidStore &store) : m_store(store) {}

    // Always suspends; getLastData creates this object only while a read is running.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_subscription = m_store.m_data.add([this, handle](const std::optional<RfidDataModel> &data) {
            // Copied, because the caller resumes later, when the emitted reference may no longer
            // be valid.
            m_result = data;
            m_subscription.reset();
            QTimer::singleShot(0, [handle] { handle.resume(); });
        });
    }
    std::optional<RfidDataModel> await_resume() { return std::move(m_result); }

private:
    RfidStore &m_store;
    Subscription m_subscription;
    std::optional<RfidDataModel> m_result;
};

RfidStore::RfidStore(std::shared_ptr<RfidReferenceLists> lists, std::shared_ptr<RfidRepository> repository)
    : m_lists(std::move(lists)), m_repository(std::move(repository))
{
}

RfidStore::~RfidStore() = default;

Subscription RfidStore::subscribeData(DataListener listener)
{
    return m_data.add(std::move(listener));
}

void RfidStore::broadcast(const std::optional<RfidDataModel> &data)
{
    // Cleared before the emit, so that a listener asking for data again starts a new read instead
    // of waiting for one that has ended.
    m_isReading = false;
    m_data.emit(data);
}

// Parts are looked up independently: an id that is absent or not in its list leaves just that part
// empty. Dismissed drivers are passed over.
RfidDataModel RfidStore::resolve(const RfidLastData &ids) const
{
    RfidDataModel model;
    if (ids.driverTabnumb) {
        for (const DriverModel &d : m_lists->drivers()) {
            if (!d.dismissed && d.drvTabnumb && *d.drvTabnumb == *ids.driverTabnumb) {
                model.driver = d;
                break;
            }
        }
    }
    // Returns a copy, since the lists passed in are temporaries.
    auto byId = [](const std::vector<TechModel> &list, qint64 id) -> std::optional<TechModel> {
        for (const TechModel &t : list) {
            if (t.id == id)
                return t;
        }
        return std::nullopt;
    };
    if (ids.transportId)
        model.transport = byId(m_lists->transports(), *ids.transportId);
    if (ids.trailerId)
        model.trailer = byId(m_lists->trailers(), *ids.trailerId);
    return model;
}

// Every way out of a started read must broadcast, or waiting callers would never resume and
// m_isReading would stay set.
QCoro::Task<std::optional<RfidDataModel>> RfidStore::getLastData()
{
    if (m_isReading)
        co_return co_await NextData(*this);

    m_isReading = true;
    std::optional<RfidLastData> ids;
    try {
        ids = co_await m_repository->getLastData();
    } catch (...) {
        // Waiting callers get an empty result; the exception itself reaches only the caller that
        // started the read.
        broadcast(std::nullopt);
        throw;
    }
    if (!ids) {
        broadcast(std::nullopt);
        co_return std::nullopt;
    }
    RfidDataModel model = resolve(*ids);
    qCDebug(lcRfidStore).noquote() << "read" << model.toString();
    broadcast(model);
    co_return model;
}

QCoro::Task<> RfidStore::checkConnection()
{
    m_lastException = nullptr;
    try {
        const std::optional<RfidDataModel> model = co_await getLastData();
        // Any data counts as connected, even when no part was resolved and the text shows three
        // NULLs.
        if (model)
            m_status.setForced(RfidStatus{model->toString(), ConnectionStatus::connected});
        else
            m_status.setForced(RfidStatus{std::nullopt, ConnectionStatus::error});
    } catch (...) {
        m_lastException = std::current_exception();
        m_status.setForced(RfidStatus{std::nullopt, ConnectionStatus::error});
    }
}

QString RfidStore::lastExceptionText() const
{
    // Empty after a check that succeeded or merely got no data, including one that waited on
    // another caller's failed read.
    if (!m_lastException)
        return {};
    try {
        std::rethrow_exception(m_lastException);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

} // namespace vm
