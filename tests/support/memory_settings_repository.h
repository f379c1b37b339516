#pragma once
// Header-only: the support library stays below the domain layer, and only
// the test areas that see the domain include this file.

#include "domain/repository/settings_repository.h"
#include "domain/repository/sys_settings_repository.h"

namespace vm::test {

// The settings sections in memory; no file behind them.
class MemorySettingsRepository final : public SettingsRepository {
public:
    int preset() const override { return m_preset; }
    const GlobalSettingsModel &global() const override { return m_global; }
    const DocsSettingsModel &docs() const override { return m_docs; }
    const ConnectionSettingsModel &connection() const override { return m_connection; }
    const WeighingSettingsModel &weighing() const override { return m_weighing; }
    const RfidSettingsModel &rfid() const override { return m_rfid; }
    void reload() override {}
    void setGlobal(const GlobalSettingsModel &value) override { m_global = value; }
    void setDocs(const DocsSettingsModel &value) override { m_docs = value; }
    void setConnection(const ConnectionSettingsModel &value) override { m_connection = value; }
    void setWeighing(const WeighingSettingsModel &value) override { m_weighing = value; }
    void setRfid(const RfidSettingsModel &value) override { m_rfid = value; }
    bool fileCreated() const override { return false; }
    std::optional<bool> databaseMissing() const override { return std::nullopt; }
    void clearDatabaseMissing() override {}

    int m_preset = 1;
    GlobalSettingsModel m_global = GlobalSettingsModel::defaultValue();
    DocsSettingsModel m_docs = DocsSettingsModel::defaultValue();
    ConnectionSettingsModel m_connection{};
    WeighingSettingsModel m_weighing{};
    RfidSettingsModel m_rfid{};
};

// The early settings (theme, application modes, language) in memory.
class MemorySysSettings final : public SysSettingsRepository {
public:
    int themeNumber() const override { return 0; }
    const AppMode &appMode() const override { return mode; }
    void setAppMode(const AppMode &m) override { mode = m; }
    std::optional<Languages> language() const override { return std::nullopt; }
    AppMode mode;
};

} // namespace vm::test
