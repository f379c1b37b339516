#pragma once

#include "domain/enums/languages.h"
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "domain/service/app_data_migrator/app_migration_document_store.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace vm {

class Clock;
class Services;
class SettingsStore;
class WpCollectionsRepository;

// The document store: pages and lists add, update and remove documents of
// every kind here. Reads of documents, modification records, queues and the
// change log add nothing to the repository's and are made through
// `repository()`; what this store adds is
//   - the change-log entry of an update made by a user (who, why: the reason
//     tag), written here while the document setting `baseDocChangeLogging` is
//     off; with it on the repository writes its own entry;
//   - the tare journal entry of a production receipt or an internal movement
//     closed on a shift journal, linked or made with the generated comment;
//   - the tare age limit of the settings on tare reads and adds.
// Every operation is synchronous, like the repository under it; failures of
// the database reach the caller.
class WpDocsStore final : public AppMigrationDocumentStore {
public:
    WpDocsStore(std::shared_ptr<SettingsStore> settings, std::shared_ptr<WpCollectionsRepository> repository,
                std::shared_ptr<const Clock> clock = nullptr);
    static std::shared_ptr<WpDocsStore> fromServices(const Services &services);
    WpDocsStore(const WpDocsStore &) = delete;
    WpDocsStore &operator=(const WpDocsStore &) = delete;

    WpCollectionsRepository &repository() const { return *m_repository; }

    // Updates made by a user: `userId` and `reason` go into the change log.
    void updateDocOutcome(const OutcomeModel &model, bool send, qint64 userId, const QString &reason);
    void updateDocOutcomeTask(const OutcomeTaskModel &model, qint64 userId, const QString &reason);
    void updateDocProdIncome(const ProdIncomeModel &model, bool send, qint64 userId, const QString &reason);
    void updateDocInmove(const InmoveModel &model, bool send, qint64 userId, const QString &reason);
    void updateDocProdincomeBox(const ProdincomeBoxModel &model, bool send, qint64 userId, const QString &reason,
                                bool recalculate = false);
    // An administrator's correction of a box; never queued.
    void updateDocInmoveBox(const InmoveBoxModel &model, qint64 userId);
    // A trip being closed on its registry gets its tare journal entry: the
    // matching one when the settings `ppuAutomatTara` and `ppuTara` are both
    // on, a new one otherwise. A trip without a driver registry keeps the
    // stored one.
    void updateDocHreestrReis(const HreestrReisModel &model, bool send, qint64 userId, const QString &reason);
    void updateDocHreestrTicket(const HreestrTicketModel &model, bool send, qint64 userId, const QString &reason,
                                bool recalculate = false);
    void updateDocHreestrBox(const HreestrBoxModel &model, bool send, qint64 userId, const QString &reason,
                             bool recalculate = false);
    void updateDocHreestrConGroup(const HreestrConGroupModel &model, bool send, qint64 userId, const QString &reason);
    // Saved with sending on.
    void updateDocHreestr(const HreestrModel &model, qint64 userId, const QString &reason);
    void updateDocIreestr(const IreestrModel &model, qint64 userId);
    // Queued only when this save closes a registry the server does not know yet.
    void updateDocDreestr(const DreestrModel &model, qint64 userId, const QString &reason);
    // The weigher's deletion of driver registries, in one batch. Refused, with
    // nothing deleted, while the create of one of them may have reached the
    // server without its answer arriving: the server may hold it, and a
    // registry has no deletion mark to wait under, so deleted here it would
    // come back with the next download and its deletion never reach the
    // server. Once a download has found it (it has its server id) or the
    // create has gone again, it is deleted as any other.
    void removeDocDreestrList(const QList<qint64> &ids);
    static const QString kUnconfirmedDeletionText;

    // The tare journal under the settings' age limit.
    qint64 addDocTare(const TaraModel &model);
    QList<TaraModel> getDocTaraList(std::chrono::microseconds maxAge);
    // A weight saved by hand over the scale's reading, for the server's records.
    void addWeightCorrection(const WeightCorrectionModel &model);
    // A driver or party made at this weighing point; a closed one is queued
    // at once for the short send. The local id.
    qint64 addNewDriver(const NewDriverModel &model);
    qint64 addNewParty(const NewPartyModel &model);

    // The certificate record of a shipment: the stored one is updated with
    // `record` (keeping its local id) when the shipment has one, else it is
    // added; never a second record for one shipment. The record as stored.
    FgisMercuryModel recordCertificate(FgisMercuryModel record);
    // A shipment closed without its certificate: its records still waiting
    // for one (no UUID) go; an issued certificate stays.
    void closeCertificates(qint64 outcomeLocalId);

    // AppMigrationDocumentStore
    QCoro::Task<QList<OutcomeModel>> outcomeDocuments() override;
    QCoro::Task<std::optional<ModIntroduceModel>> modIntroduce(qint64 docLocalId, IDocumentType docType) override;
    QCoro::Task<> addModIntroduce(ModIntroduceModel record) override;

    static constexpr const char *kInmoveBoxReason = "InmoveBoxDialog (0), show, adminClearBoxModDel";
    static constexpr const char *kIreestrReason = "docs_ireestr_component_controller (0), onSaveStatusTap";
    // "Autogenerated object", "Автогенерация" in the Russian interface.
    static QString autogeneratedTareComment(const Languages &language);

    // What a closed document gives the tare journal entry made for it.
    struct TareSource {
        qint64 zskId = 0;
        qint64 wshiftId = 0;
        std::optional<DateTime> shiftDate;
        qint64 userId = 0;
        std::optional<qint64> transportId;
        std::optional<InputType> transportInputType;
        std::optional<qint64> trailerId;
        std::optional<InputType> trailerInputType;
        std::optional<qint64> driverId;
        std::optional<InputType> driverInputType;
        std::optional<qint64> driverLocalId;
        std::optional<DateTime> taraDate;
        std::optional<double> tara;
        std::optional<InputType> taraInputType;
    };
    // The entry of the journal with the same vehicle, trailer, driver and tare
    // within the age limit when `lookForExisting`, else a new closed entry;
    // its local id, or none when the document has no vehicle or tare to give.
    std::optional<qint64> linkTare(const TareSource &source, bool lookForExisting);

private:
    // The tare link of a receipt or movement closed now on a shift journal.
    template <typename Model>
    Model withTareOfJournal(Model model, const std::optional<Model> &stored, qint64 userId);
    template <typename Model>
    TareSource tareSourceOf(const Model &model, qint64 userId) const;
    template <typename Model, typename Read>
    void logChange(const Model &model, IDocumentType kind, qint64 userId, const QString &reason, Read readStored);
    bool storeLogsChanges() const;

    std::shared_ptr<SettingsStore> m_settings;
    std::shared_ptr<WpCollectionsRepository> m_repository;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace vm
