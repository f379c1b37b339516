#pragma once

#include "domain/repository/sys_settings_repository.h"

#include <memory>
#include <stdexcept>

namespace vm {

// The early settings for the rest of the run: the theme number while the
// settings store does not exist yet, and the application modes (sign-in page
// background, container-group number reserves).
class SysSettingsStore final {
public:
    explicit SysSettingsStore(std::shared_ptr<SysSettingsRepository> repository) : m_repository(std::move(repository))
    {
        if (!m_repository)
            throw std::invalid_argument("SysSettingsStore needs its repository");
    }

    SysSettingsRepository &repository() const { return *m_repository; }

private:
    std::shared_ptr<SysSettingsRepository> m_repository;
};

} // namespace vm
