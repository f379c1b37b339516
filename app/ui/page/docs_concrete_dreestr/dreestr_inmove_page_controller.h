#pragma once

#include "domain/model/docs/inmove_view_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "ui/page/docs_concrete_dreestr/dreestr_core.h"

#include <functional>
#include <vector>

namespace vm {

// One crop of a registry's print: its id and the name on its button.
struct DreestrCropChoice {
    qint64 cropId = 0;
    QString name;
    bool operator==(const DreestrCropChoice &) const = default;
};

// The driver registry of internal movements ("/docs_concrete_dreestr_inmove"):
// the movements and production receipts attached to a stored registry,
// pending attachments included. Rows open their documents, headers sort, the
// print gives the registry form once per crop, and an administrator gives
// the registry a new number. The page changes neither the registry's
// documents nor, but for that number, the registry.
class DocsConcreteDreestrInmovePageController final : public DreestrPageCore {
public:
    static inline const QString kAdminSaveReason =
        QStringLiteral("docs_concrete_dreestr_inmove_page_controller (0), onAdminSave");
    static inline const QString kUnclosedTitle = QStringLiteral("Внимание!");
    static inline const QString kUnclosedText =
        QStringLiteral("Для печати необходимо закончить заполнение всех документов!");
    static inline const QString kCropDialogTitle = QStringLiteral("Печать реестра водителя");
    static inline const QString kNoRegistry = QStringLiteral("Реестр водителя не найден: открыть его нельзя.");
    static inline const QString kNoMaterial = QStringLiteral("Материал документа не найден в справочнике: печать невозможна.");
    static inline const QString kInmoveKind = QStringLiteral("Внутреннее перемещение");
    static inline const QString kProdIncomeKind = QStringLiteral("Приход из подработки");

    DocsConcreteDreestrInmovePageController(DreestrPageLinks links, const RouteArgs &args);

    // The sort key: its value names the column (1..6), a positive one sorts
    // descending, a negative one ascending, 0 none. The browser's when there
    // is one, so that it outlives the page.
    Obs<int> &sortColumn;
    ObsList<InmoveViewModel> docList;
    Obs<std::optional<IreestrModel>> ireestr;

    void start() override;

    // The lock of the registry's shift journal: locked without one, and while
    // its date is not later than the site's lock date.
    bool locked() const;
    QStringList row(const InmoveViewModel &doc) const;
    std::vector<vw::TableRow> tableRows();
    // The column of each sort key, as positions among the 11 texts.
    static int sortedPosition(int key);

    void onSortTap(int column);
    QCoro::Task<> onRowPressed(InmoveViewModel doc);
    // Refused while a document is not closed; one crop prints at once,
    // several go to the crop choice.
    QCoro::Task<> onPrintPressed();
    void onPrintTap() { m_life.spawn(onPrintPressed()); }
    // Prints the registry form for one crop; a failure goes to the exception dialog.
    QCoro::Task<> printCrop(qint64 cropId);

    // Shows the crop choice: one button per crop, each printing, the dialog
    // staying open until closed. Set by the view; tests set their own.
    std::function<void(QString title, std::vector<DreestrCropChoice> crops)> showCropChoice;

private:
    void examineLinks();
    void loadDocList();
    void sort();
    QString kindText(const InmoveViewModel &doc) const;

    Obs<int> m_ownSortColumn{0};
};

} // namespace vm
