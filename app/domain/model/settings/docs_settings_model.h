#pragma once

#include "domain/model/settings/field_change.h"

#include <chrono>

namespace vm {

// Tables, mouse and barcode input, change log, taring limits and the options
// of single document kinds.
#define VM_DOCS_SETTINGS_FIELDS(F, O)                                                            \
    F(bool, isPpuTaskFieldCropCombine, true)                                                     \
    F(bool, isMainDriverTtn, false)                                                              \
    F(bool, isOutcomeOverload, false)                                                            \
    F(bool, isOutcomeMercury, false)                                                             \
    F(bool, isOutcomePFReestrSenderSelectionEnabled, false)                                      \
    F(int, maxRowsPerPage, 0)                                                                    \
    F(bool, autoMaxRowsPerPage, true)                                                            \
    F(bool, hRLTablePerPageDisabled, true)                                                       \
    F(bool, iLTablePerPageDisabled, true)                                                        \
    F(bool, pILTablePerPageDisabled, true)                                                       \
    F(bool, oLTablePerPageDisabled, true)                                                        \
    F(bool, mouseScrollingPage, true)                                                            \
    F(bool, mouseBackButtonEnabled, true)                                                        \
    F(std::chrono::microseconds, barCodeKeyboardReadingDelay, std::chrono::milliseconds(300))    \
    F(int, mouseScrollingMinLengthFromTable, 1)                                                  \
    F(int, mouseScrollingMinDurationFromTable, 350)                                              \
    F(int, maxChangeLoggingAge, 30)                                                              \
    F(bool, baseDocChangeLogging, true)                                                          \
    F(bool, hreestrPrintByDept, false)                                                           \
    F(std::chrono::microseconds, taraWarningAge, std::chrono::hours(10))                         \
    F(std::chrono::microseconds, taraMaxAge, std::chrono::hours(12))                             \
    F(bool, ppuBoxRecalculate, true)                                                             \
    F(bool, ppuConGroupRecalculate, true)                                                        \
    F(bool, ppuAutomatTara, false)                                                               \
    F(bool, ppuTara, false)                                                                      \
    F(bool, prodIncomeBoxRecalculate, true)

// Default construction gives the defaults of a new configuration.
struct DocsSettingsModel {
    VM_DOCS_SETTINGS_FIELDS(VM_SETTINGS_DECLARE_REQUIRED, VM_SETTINGS_DECLARE_OPTIONAL)

    struct Changes {
        VM_DOCS_SETTINGS_FIELDS(VM_SETTINGS_CHANGE_REQUIRED, VM_SETTINGS_CHANGE_OPTIONAL)
    };
    DocsSettingsModel copyWith(const Changes &changes) const;
    DocsSettingsModel copyWith() const { return *this; }

    static const DocsSettingsModel &defaultValue();

    bool operator==(const DocsSettingsModel &) const = default;
};

} // namespace vm
