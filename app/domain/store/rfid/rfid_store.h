#pragma once

#include "domain/enums/connection_status.h"
#include "domain/repository/rfid_repository.h"
#include "domain/store/rfid/rfid_data_model.h"
#include "domain/store/rfid/rfid_reference_lists.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace vm {

// The result of the last connection check, for the settings page.
struct RfidStatus {
    std::optional<QString> data;
    ConnectionStatus status = ConnectionStatus::error;

    bool operator==(const RfidStatus &) const = default;
};

// The latest RFID read as a driver, a vehicle and a trailer. Document pages
// listen to dataStream; the settings page runs checkConnection.
class RfidStore final {
public:
    using DataListener = std::function<void(const std::optional<RfidDataModel> &)>;

    RfidStore(std::shared_ptr<RfidReferenceLists> lists, std::shared_ptr<RfidRepository> repository);
    RfidStore(const RfidStore &) = delete;
    RfidStore &operator=(const RfidStore &) = delete;
    ~RfidStore();

    // One resolved read. A call while a read runs shares that read's result
    // (none if it failed) instead of opening a second connection.
    QCoro::Task<std::optional<RfidDataModel>> getLastData();
    // Never fails: a failure becomes (none, error) and lastException.
    QCoro::Task<> checkConnection();

    // One event per finished read, none for a failed or empty one.
    [[nodiscard]] Subscription subscribeData(DataListener listener);
    bool isReading() const { return m_isReading; }
    Obs<RfidStatus> &statusStream() { return m_status; }
    const std::exception_ptr &lastException() const { return m_lastException; }
    // The failure's text, empty when there is none.
    QString lastExceptionText() const;

private:
    class NextData;
    RfidDataModel resolve(const RfidLastData &ids) const;
    void broadcast(const std::optional<RfidDataModel> &data);

    std::shared_ptr<RfidReferenceLists> m_lists;
    std::shared_ptr<RfidRepository> m_repository;
    detail::Listeners<const std::optional<RfidDataModel> &> m_data;
    bool m_isReading = false;
    Obs<RfidStatus> m_status;
    std::exception_ptr m_lastException;
};

} // namespace vm
