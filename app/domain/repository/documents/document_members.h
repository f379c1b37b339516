#pragma once
/*
How the document operations of the repository are declared
===========================================================

Each document family (shipments, internal movements, trips, ...) lists its
operations once, in its own header of this folder, as an X-macro:

  #define VM_OUTCOME_MEMBERS(X)                                                          \
      X(qint64, addDocOutcome, (const OutcomeModel &model), (model), loggedAdd)          \
      X(std::optional<OutcomeModel>, getDocOutcome, (qint64 id), (id), byId)             \
      X(void, removeDocOutcomeList,                                                      \
        (const std::optional<QList<qint64>> &ids, RemoveOptions options VM_DEFAULT_ARG({})), \
        (ids, options), plain)

  X(result, name, (parameters), (arguments), forwarding)

These are the rows of the other operation families (repository_operations.h)
with one more item, the forwarding. The one list gives the pure virtual operation of the repository interface,
its override in the SQLite facade (which forwards to the query object's
member of the same name and signature) and the query object's declaration.
The parameter list is written once: VM_DEFAULT_ARG(value) stands for a
default argument and is emptied where the operation is defined. The first
parameter of an add or update is always named `model`.

forwarding, what the facade does around the query object's member:
  plain         nothing: the member's result or failure unchanged
  byId          as plain; the member is the read by local id, which the
                change logging of the family's update uses
  loggedAdd     the add, then a change-log entry of the new document
  loggedUpdate  a change-log entry of the stored and the new document, then
                the update (doc_change_logging.h)

Named flags of the operations are small option structs below, given by name
at the call: `repo.updateDocOutcome(m, false, {.updateOnly = true})`.
*/

#include "domain/repository/repository_operations.h"

#include <QString>

#include <stdexcept>
#include <string_view>
#include <utility>

// Expansions for the interface and for the query object's declarations.
#define VM_DOC_PURE_VIRTUAL(R, name, PARAMS, ARGS, how) virtual R name PARAMS = 0;
#define VM_DOC_CONST_DECL(R, name, PARAMS, ARGS, how) R name PARAMS const;

namespace vm {

// A write needs a value that the model leaves empty (the site of a driver
// registry, the trip of a ticket being spread again). Nothing was written by
// the step that found it.
class NullValueError final : public std::runtime_error {
public:
    explicit NullValueError(const QString &what)
        : std::runtime_error(QStringLiteral("Null check operator used on a null value: %1").arg(what).toStdString())
    {
    }
    // A field of the record that a row cannot be without, named by the words
    // a person reads (a server record may come without it).
    static NullValueError ofField(const char *field)
    {
        for (const auto &[name, words] : kFieldWords) {
            if (std::string_view(field) == name)
                return NullValueError(Worded{QString::fromUtf16(words)});
        }
        return NullValueError(QString::fromLatin1(field));
    }

private:
    // The model fields a row cannot be without that a record may leave empty.
    static constexpr std::pair<std::string_view, const char16_t *> kFieldWords[] = {
        {"jurpersonId", u"юридическое лицо"},
        {"zskId", u"ЗСК"},
        {"changeTimestamp", u"время изменения"},
        {"createTimestamp", u"время создания"},
    };
    struct Worded {
        QString words;
    };
    explicit NullValueError(const Worded &field)
        : std::runtime_error(QStringLiteral("не заполнено поле «%1»").arg(field.words).toStdString())
    {
    }
};

// A save of a document whose row is no longer here: a download removed it
// (the server no longer holds it) after the saving page or list read it.
// Nothing was written; the caller still holds what it meant to save.
class DocumentGoneError final : public std::runtime_error {
public:
    DocumentGoneError(qint64 kind, qint64 localId)
        : std::runtime_error(QStringLiteral("Документа нет на этом компьютере (вид документа %1, №%2): изменения не "
                                            "записаны")
                                 .arg(kind)
                                 .arg(localId)
                                 .toStdString()),
          m_kind(kind),
          m_localId(localId)
    {
    }
    qint64 kind() const { return m_kind; }
    qint64 localId() const { return m_localId; }

private:
    qint64 m_kind;
    qint64 m_localId;
};

// Single update of a shipment. fromChangeTimestamp: store the model's change
// time (the sender's write-back) instead of now. updateOnly: write the row
// and nothing else (no queue entry, no update record, no re-spread).
struct OutcomeSaveOptions {
    bool fromChangeTimestamp = false;
    bool updateOnly = false;
};

// Single update of a shipment order or a registry: see OutcomeSaveOptions.
struct StampOptions {
    bool fromChangeTimestamp = false;
};

struct UpdateOnlyOptions {
    bool updateOnly = false;
};

// Single update of a part of a load (a box, a ticket, a container group):
// recalculate spreads the parent's weight over its parts again.
struct PartSaveOptions {
    bool recalculate = false;
    bool updateOnly = false;
};

// fromBase: the removal comes from the server's side (download, confirmed
// delete, clean-up): documents the server knows go at once instead of being
// marked deleted with a delete record.
struct RemoveOptions {
    bool fromBase = false;
};

// fromBaseBox: fromBase for the boxes of the documents deleted outright.
struct RemoveWithBoxesOptions {
    bool fromBase = false;
    bool fromBaseBox = false;
};

// fromBaseChildren: fromBase for the boxes and container groups of the trips
// deleted outright.
struct RemoveTripOptions {
    bool fromBase = false;
    bool fromBaseChildren = false;
};

} // namespace vm
