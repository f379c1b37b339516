#pragma once

#include "domain/model/reference/person_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/reference/work_shift_model.h"
#include "domain/model/reference/zsk_model.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

namespace vm {

class SettingsStore;
class WpDocsStore;
class WpStore;

struct ShiftRegistryPageLinks {
    WpStore &session;
    WpDocsStore &docs;
    SettingsStore &settings;
    PageSeams seams;
    Navigator &navigator;

    static ShiftRegistryPageLinks of(const RouteContext &context);
};

// "Реестр N смены за dd.MM.yyyy от «name» уже существует!" (an empty number when none).
QString shiftRegistryDuplicateText(std::optional<qint64> shiftNumb, const DateTime &date, const QString &name);

// What the two shift registry pages share: the shift (the first one the
// current time fits), the weigher (the signed-in user), the date (that of the
// shift running now, 35 days back to tomorrow), the duplicate check by calendar date, shift and weigher,
// and the save that stores, starts the short send and closes the page with
// the new local id. A save needs a shift.
class ShiftRegistryPageController : public PageController {
public:
    static inline const QString kDuplicateTitle = QStringLiteral("Ошибка");

    ~ShiftRegistryPageController() override;

    ObsList<WorkShiftModel> &workShiftList;
    Obs<std::optional<WorkShiftModel>> workShift;
    ObsList<PersonModel> weigherList;
    Obs<std::optional<PersonModel>> weigher;
    Obs<QString> docDateText;
    Obs<bool> saveEnabled{false};

    const DateTime &date() const { return m_date.date(); }

    void onWorkShiftSelected(std::optional<WorkShiftModel> shift);
    void onWeigherSelected(std::optional<PersonModel> person);
    QCoro::Task<> onDocDatePressed();
    void onDocDateTap() { m_life.spawn(onDocDatePressed()); }
    // The duplicate message when a stored registry has the same day, shift
    // and weigher (and site, for a harvest registry); none otherwise.
    std::optional<QString> duplicateMessage() const { return duplicateOf(); }
    // Refused with the duplicate message; otherwise stored, sent and closed.
    QCoro::Task<> onSavePressed();

    void close() override;

protected:
    explicit ShiftRegistryPageController(ShiftRegistryPageLinks links);
    // The end of construction (the subclass's fields are set by then).
    void ready();
    virtual bool canSave() const;
    // The name the duplicate message ends with, when a stored registry is a duplicate.
    virtual std::optional<QString> duplicateOf() const = 0;
    virtual qint64 add() = 0;
    qint64 userId() const;
    bool sameDay(const DateTime &a) const;

    ShiftRegistryPageLinks m_links;
    PageLife m_life;
    ShiftDateChoice m_date;
    bool m_saving = false;
};

// A new harvest registry ("/docs_concrete_hreestr"): the site of this
// computer and the income store operation 2129 as well.
class DocsConcreteHreestrPageController final : public ShiftRegistryPageController {
public:
    static constexpr qint64 kStoper = 2129;
    explicit DocsConcreteHreestrPageController(ShiftRegistryPageLinks links);

    ObsList<ZskModel> zskList;
    Obs<std::optional<ZskModel>> zsk;
    ObsList<StoreoperModel> stoperList;
    Obs<std::optional<StoreoperModel>> stoper;

    void onZskSelected(std::optional<ZskModel> site);
    void onStoperSelected(std::optional<StoreoperModel> operation);

private:
    bool canSave() const override;
    std::optional<QString> duplicateOf() const override;
    qint64 add() override;
};

// A new internal-movement registry, the shift journal ("/docs_ireestr").
class DocsIreestrPageController final : public ShiftRegistryPageController {
public:
    explicit DocsIreestrPageController(ShiftRegistryPageLinks links);

private:
    std::optional<QString> duplicateOf() const override;
    qint64 add() override;
};

} // namespace vm
