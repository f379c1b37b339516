/*
 * Writes both halves of a split shipment in one repository transaction and returns them with their
 * local ids. The next number and the document info complete the source, from which the difference
 * document is made before the main one is added or updated. The difference is then linked to the
 * main one and stored with a posting. An exception skips the remaining steps, reloads the
 * numbering and goes on to the caller.
 */
#include "ui/page/docs_concrete_outcome/overload_split.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/store_error.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"

namespace vm::outcome {

SplitWritten writeOverloadSplit(WpDocsStore &docs, WpSysStore &numbering, OutcomeModel mainAtMaximum,
                                DifferenceSource source, qint64 userId, const QString &reason,
                                const DateTime &now)
{
    const QString kind = numbering_kind::outcome();
    SplitWritten written;
    try {
        docs.repository().runInTransaction([&] {
            const qint64 number = numbering.getCheckedNextNum(kind);
            const collections::DocModel info = numbering.getInfo(kind);
            source.docNum = number;
            source.docType = info.doctype;
            source.docPref = info.docpref;
            // Checked before anything is written: a split never stops half-way.
            DifferenceDoc made = differenceDoc(source);
            if (!made.doc)
                throw StoreError(made.lacks);
            // A negative id marks a main document not stored yet. The id from the insert is
            // written back because the difference's link and the returned pair need it.
            if (mainAtMaximum.id < 0)
                mainAtMaximum.id = docs.repository().addDocOutcome(mainAtMaximum);
            else
                docs.updateDocOutcome(mainAtMaximum, true, userId, reason);
            OutcomeModel difference = *made.doc;
            difference.overloadLocalId = mainAtMaximum.id;
            difference.id = docs.repository().addDocOutcome(difference);
            // The difference document is posted like any new shipment.
            ModIntroduceModel posting;
            posting.id = -1;
            posting.docType = IDocumentType::outcome;
            posting.docLocalId = difference.id;
            posting.introduceDirection = true;
            posting.createTimestamp = now;
            docs.repository().addModIntroduce(posting);
            // Comes after the document writes and passes the same number the difference document
            // took.
            numbering.toNextNum(kind, number);
            written = {mainAtMaximum, difference};
        });
    } catch (...) {
        // The numbering lists may have moved inside the rolled-back transaction.
        numbering.reload();
        throw;
    }
    return written;
}

} // namespace vm::outcome
