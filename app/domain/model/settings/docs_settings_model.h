#pragma once

#include "domain/model/settings/settings_fields.h"

#include <chrono>

namespace vm {

// Tables, mouse and barcode input, change log, taring limits and the options
// of single document kinds. The columns: settings_fields.h.
// clang-format off
#define VM_DOCS_SETTINGS(F, O)                                                                                                                 \
    /* type                      name                                     default                          key  form    read                since export store */ \
    F(bool,                      isPpuTaskFieldCropCombine,               true,                             39, Bool,   missing("false"),       0,  1, set)    \
    F(bool,                      isMainDriverTtn,                         false,                            89, Bool,   missing(asDefault),     0,  2, set)    \
    F(bool,                      isOutcomeOverload,                       false,                            37, Bool,   missing(asDefault),     0,  3, set)    \
    F(bool,                      isOutcomeMercury,                        false,                            38, Bool,   missing(asDefault),     0,  4, set)    \
    F(bool,                      isOutcomePFReestrSenderSelectionEnabled, false,                            45, Bool,   missing(asDefault),     0,  5, set)    \
    F(int,                       maxRowsPerPage,                          0,                                69, Int,    notParsed(asDefault),   0,  6, paging) \
    F(bool,                      autoMaxRowsPerPage,                      true,                             70, Bool,   missing(asDefault),     0,  7, paging) \
    F(bool,                      hRLTablePerPageDisabled,                 true,                             73, Bool,   missing(asDefault),     0,  8, paging) \
    F(bool,                      iLTablePerPageDisabled,                  true,                             74, Bool,   missing(asDefault),     0,  9, paging) \
    F(bool,                      pILTablePerPageDisabled,                 true,                             75, Bool,   missing(asDefault),     0, 10, paging) \
    F(bool,                      oLTablePerPageDisabled,                  true,                             76, Bool,   missing(asDefault),     0, 11, paging) \
    F(bool,                      mouseScrollingPage,                      true,                             71, Bool,   missing(asDefault),     0, 12, paging) \
    F(bool,                      mouseBackButtonEnabled,                  true,                             72, Bool,   missing(asDefault),     0, 13, set)    \
    F(std::chrono::microseconds, barCodeKeyboardReadingDelay,             std::chrono::milliseconds(300),   93, Millis, strict(asDefault),      0, 14, set)    \
    F(int,                       mouseScrollingMinLengthFromTable,        1,                                82, Int,    notParsed(asDefault),   0, 15, set)    \
    F(int,                       mouseScrollingMinDurationFromTable,      350,                              83, Int,    notParsed(asDefault),   0, 16, set)    \
    F(int,                       maxChangeLoggingAge,                     30,                               79, Int,    strict(asDefault),      0, 17, set)    \
    F(bool,                      baseDocChangeLogging,                    true,                            112, Option, missing(asDefault),     0, 24, set)    \
    F(bool,                      hreestrPrintByDept,                      false,                            94, Bool,   missing(asDefault),     0, 18, set)    \
    F(std::chrono::microseconds, taraWarningAge,                          std::chrono::hours(10),          101, Millis, strict(asDefault),      0, 19, set)    \
    F(std::chrono::microseconds, taraMaxAge,                              std::chrono::hours(12),          102, Millis, strict(asDefault),      0, 20, set)    \
    F(bool,                      ppuBoxRecalculate,                       true,                            109, Bool,   missing(asDefault),     0, 21, set)    \
    F(bool,                      ppuConGroupRecalculate,                  true,                            110, Bool,   missing(asDefault),     0, 22, set)    \
    F(bool,                      ppuAutomatTara,                          false,                           118, Option, missing(asDefault),     0, 25, set)    \
    F(bool,                      ppuTara,                                 false,                           119, Option, missing(asDefault),     0, 26, set)    \
    F(bool,                      prodIncomeBoxRecalculate,                true,                            111, Bool,   missing(asDefault),     0, 23, set)
// clang-format on

// Default construction gives the defaults of a new configuration.
struct DocsSettingsModel {
    VM_SETTINGS_SECTION(DocsSettingsModel, VM_DOCS_SETTINGS)

    static const DocsSettingsModel &defaultValue();
};

} // namespace vm
