#pragma once

#include "ui/page/settings/settings_page_context.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace vm {

class WpCollectionsRepository;

// The saves of the settings page: each group's form stored through its
// setter, the page's accept running the five in order, and the questions
// asked on the way. A failed save shows its failure and gives false.
class SettingsSaves final {
public:
    // `repository` none: a new database path is taken without the unsent-documents question.
    SettingsSaves(SettingsPageContext page, WpCollectionsRepository *repository);
    SettingsSaves(const SettingsSaves &) = delete;
    SettingsSaves &operator=(const SettingsSaves &) = delete;

    // The five saves in order, stopping at the first that fails: whether all
    // were stored; none while a run is already going (a second tap).
    QCoro::Task<std::optional<bool>> all();
    bool running() const { return m_running; }

    QCoro::Task<bool> global();
    QCoro::Task<bool> docs();
    QCoro::Task<bool> weighing();
    QCoro::Task<bool> rfid();
    QCoro::Task<bool> connection();

private:
    // Runs one save's steps; a failure is shown and gives false.
    QCoro::Task<bool> attempt(QCoro::Task<bool> steps);
    QCoro::Task<bool> storeGlobal();
    QCoro::Task<bool> storeDocs();
    QCoro::Task<bool> storeWeighing();
    QCoro::Task<bool> storeRfid();
    QCoro::Task<bool> storeConnection();
    std::optional<QString> unsentDocumentsNotice(const QString &newPath) const;

    SettingsPageContext m_page;
    WpCollectionsRepository *m_repository;
    bool m_running = false;
};

} // namespace vm
