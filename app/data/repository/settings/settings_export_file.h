#pragma once

#include "data/repository/settings/encrypted_settings_file.h"
#include "domain/store/settings/settings_exchange_file.h"

#include <memory>

namespace vm {

// The plain YAML export of the settings page: sections global, docs,
// weighing, rfid and connection, each a mapping of field names to values.
class SettingsExportFileYaml final : public SettingsExchangeFile {
public:
    explicit SettingsExportFileYaml(std::shared_ptr<const FileWriter> writer = std::make_shared<AtomicFileWriter>());

    bool save(const QString &path, const SettingsModel &model) const override;
    SettingsModel load(const QString &path, const GlobalSettingsModel &current) const override;

    static QString text(const SettingsModel &model);

private:
    std::shared_ptr<const FileWriter> m_writer;
};

} // namespace vm
