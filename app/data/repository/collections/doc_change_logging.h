#pragma once
// Change logging of the facade's single-document saves. Each of the 26 adds
// and updates passes its save through DocChangeLogger, which records who
// changed which document, when, and how it looked before and after, while
// the document setting `baseDocChangeLogging` is on. Logging never makes a
// save fail: any failure of it is dropped.
//
//   qint64 WpCollectionsRepositorySqliteImpl::addDocOutcome(const OutcomeModel &m)
//   {
//       return _changeLogger.add(loggedSave::addDocOutcome, m, [&] { return dao().addDocOutcome(m); });
//   }
//   void WpCollectionsRepositorySqliteImpl::updateDocInmove(const InmoveModel &m, bool send)
//   {
//       _changeLogger.update(loggedSave::updateDocInmove, m, [&](qint64 id) { return getDocInmove(id); },
//                             [&] { dao().updateDocInmove(m, send); });
//   }
//
// The file that defines those saves includes "utils/json.h": the models' JSON
// forms are made there.

#include "domain/enums/i_document_type.h"
#include "domain/model/docs/doc_model.h"
#include "domain/model/sys/doc_change_model.h"
#include "utils/json_fwd.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace vm {

class Clock;
class SettingsRepository;

// One logged save: the kind its entries carry and the operation named in
// their description.
struct LoggedSave {
    IDocumentType kind;
    const char *operation;
};

// The adds' labels are those the log readers know, some older than the
// operations' names.
namespace loggedSave {
inline constexpr LoggedSave addDocOutcome{IDocumentType::outcome, "addNewOutcome"};
inline constexpr LoggedSave addDocOutcomeTask{IDocumentType::outcomeTask, "addDocOutcomeTask"};
inline constexpr LoggedSave addDocInmove{IDocumentType::inmove, "addNewInmove"};
inline constexpr LoggedSave addDocInmoveBox{IDocumentType::inmoveBox, "addDocInmoveBox"};
inline constexpr LoggedSave addDocProdIncome{IDocumentType::prodIncome, "addNewProdIncome"};
inline constexpr LoggedSave addDocProdincomeBox{IDocumentType::prodincomeBox, "addDocProdincomeBox"};
inline constexpr LoggedSave addDocHreestr{IDocumentType::hreestr, "addNewHreestr"};
inline constexpr LoggedSave addDocHreestrReis{IDocumentType::hreestrReis, "addNewHreestrReis"};
inline constexpr LoggedSave addOldDocHreestrTicket{IDocumentType::hreestrTicket, "addOldNewHreestrTicket"};
inline constexpr LoggedSave addDocHreestrConGroup{IDocumentType::hreestrConGroup, "addDocHreestrConGroup"};
inline constexpr LoggedSave addDocHreestrBox{IDocumentType::hreestrBox, "addDocHreestrBox"};
inline constexpr LoggedSave addDocDreestr{IDocumentType::dreestr, "addNewDreestr"};
inline constexpr LoggedSave addDocIreestr{IDocumentType::ireestr, "addDocIreestr"};

inline constexpr LoggedSave updateDocOutcome{IDocumentType::outcome, "updateDocOutcome"};
inline constexpr LoggedSave updateDocOutcomeTask{IDocumentType::outcomeTask, "updateDocOutcomeTask"};
inline constexpr LoggedSave updateDocInmove{IDocumentType::inmove, "updateDocInmove"};
inline constexpr LoggedSave updateDocInmoveBox{IDocumentType::inmoveBox, "updateDocInmoveBox"};
inline constexpr LoggedSave updateDocProdIncome{IDocumentType::prodIncome, "updateDocProdIncome"};
inline constexpr LoggedSave updateDocProdincomeBox{IDocumentType::prodincomeBox, "updateDocProdincomeBox"};
inline constexpr LoggedSave updateDocHreestr{IDocumentType::hreestr, "updateDocHreestr"};
inline constexpr LoggedSave updateDocHreestrReis{IDocumentType::hreestrReis, "updateDocHreestrReis"};
inline constexpr LoggedSave updateDocHreestrTicket{IDocumentType::hreestrTicket, "updateDocHreestrTicket"};
inline constexpr LoggedSave updateDocHreestrConGroup{IDocumentType::hreestrConGroup, "updateDocHreestrConGroup"};
inline constexpr LoggedSave updateDocHreestrBox{IDocumentType::hreestrBox, "updateDocHreestrBox"};
inline constexpr LoggedSave updateDocDreestr{IDocumentType::dreestr, "updateDocDreestr"};
inline constexpr LoggedSave updateDocIreestr{IDocumentType::ireestr, "updateDocIreestr"};
} // namespace loggedSave

class DocChangeLogger final {
public:
    // Stores one entry (the query object's addDocChange).
    using StoreEntry = std::function<qint64(const DocChangeModel &)>;

    // All three must outlive the logger.
    DocChangeLogger(const SettingsRepository &settings, const Clock &clock, StoreEntry store);

    // "BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: " and the operation.
    static QString description(const LoggedSave &save);

    // Runs the add, then, when logging is on, records the new document (the
    // model as the caller passed it) under the id the add returned. A failed
    // add reaches the caller and is not logged.
    template <DocumentModel Model, typename Add>
    qint64 add(const LoggedSave &save, const Model &model, Add &&addDocument) const
    {
        const qint64 id = addDocument();
        if (enabled()) {
            try {
                storeEntry(save, id, std::nullopt, QStringLiteral("{}"), jsonToText(model.toJson()));
            } catch (const std::exception &) {
                // Dropped: logging never fails a save.
            }
        }
        return id;
    }

    // When logging is on, records the stored document (read by its id) and
    // the model before the update runs, so the entry stays even when the
    // update then fails. A document that is not stored gets no entry. The
    // update runs in every case and its failure reaches the caller.
    template <DocumentModel Model, typename ReadStored, typename Update>
    void update(const LoggedSave &save, const Model &model, ReadStored &&readStored, Update &&updateDocument) const
    {
        if (enabled()) {
            try {
                const std::optional<Model> before = readStored(model.id);
                if (before)
                    storeEntry(save, model.id, model.serverId, jsonToText(before->toJson()),
                               jsonToText(model.toJson()));
            } catch (const std::exception &) {
                // Dropped: logging never fails a save.
            }
        }
        updateDocument();
    }

private:
    bool enabled() const;
    void storeEntry(const LoggedSave &save, qint64 docId, std::optional<qint64> docServerId, const QString &prevJson,
                    const QString &newJson) const;

    const SettingsRepository &m_settings;
    const Clock &m_clock;
    StoreEntry m_store;
};

} // namespace vm
