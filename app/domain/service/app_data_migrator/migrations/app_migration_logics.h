#pragma once

#include "domain/service/app_data_migrator/app_migration_logic.h"

namespace vm {

class AppMigrationDocumentStore;
class Clock;
class SettingsStore;

// Build 50: unsent posting records of other sites' open outcomes are marked
// as sent at the step's time.
class AppMigrationLogic50 final : public AppMigrationLogic {
public:
    AppMigrationLogic50(SettingsStore &settings, AppMigrationDocumentStore &documents, const Clock &clock)
        : m_settings(settings), m_documents(documents), m_clock(clock) {}
    int version() const override { return 50; }
    QCoro::Task<> execute() override;

private:
    SettingsStore &m_settings;
    AppMigrationDocumentStore &m_documents;
    const Clock &m_clock;
};

// Build 56: the application log's size limit becomes 500.
class AppMigrationLogic56 final : public AppMigrationLogic {
public:
    explicit AppMigrationLogic56(SettingsStore &settings) : m_settings(settings) {}
    int version() const override { return 56; }
    QCoro::Task<> execute() override;

private:
    SettingsStore &m_settings;
};

// Build 61: both log files get the preset's own name in their folder.
class AppMigrationLogic61 final : public AppMigrationLogic {
public:
    explicit AppMigrationLogic61(SettingsStore &settings) : m_settings(settings) {}
    int version() const override { return 61; }
    QCoro::Task<> execute() override;

    // `path` with its last component replaced by `name`, the separator kept.
    static QString replaceFileName(const QString &path, const QString &name);

private:
    SettingsStore &m_settings;
};

} // namespace vm
