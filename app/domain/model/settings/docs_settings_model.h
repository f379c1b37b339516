/*
 * Describes the document section of the settings as one table, from which the section macro makes
 * the members and copyWith. All rows are F rows, so each field always holds a value, and passing
 * std::nullopt for one to copyWith does not compile. Keys and export numbers are distinct within
 * the table, and export numbers do not follow the row order: `baseDocChangeLogging` carries 24
 * between rows with 17 and 18. A new row therefore needs an unused key and an unused export
 * number, not the number its position suggests.
 */
#pragma once

#include "domain/model/settings/settings_fields.h"

#include <chrono>

namespace vm {

// Tables, mouse and barcode input, change log, taring limits and the options
// of single document kinds. The columns: settings_fields.h.
// clang-format off
#define VM_DOCS_SETTINGS(F, O)                                                                                                                 \
    /* type                      name                                     default                          key  form    read                since export store range page */ \
    F(bool,                      isPpuTaskFieldCropCombine,               true,                             39, Bool,   missing("false"),       0,  1, set, unbounded, value) \
    F(bool,                      isMainDriverTtn,                         false,                            89, Bool,   missing(asDefault),     0,  2, set, unbounded, value) \
    F(bool,                      isOutcomeOverload,                       false,                            37, Bool,   missing(asDefault),     0,  3, set, unbounded, value) \
    F(bool,                      isOutcomeMercury,                        false,                            38, Bool,   missing(asDefault),     0,  4, set, unbounded, value) \
    F(bool,                      isOutcomePFReestrSenderSelectionEnabled, false,                            45, Bool,   missing(asDefault),     0,  5, set, unbounded, value) \
    F(int,                       maxRowsPerPage,                          0,                                69, Int,    notParsed(asDefault),   0,  6, paging, typed( 0, 9999), digits) \
    F(bool,                      autoMaxRowsPerPage,                      true,                             70, Bool,   missing(asDefault),     0,  7, paging, unbounded, value) \
    F(bool,                      hRLTablePerPageDisabled,                 true,                             73, Bool,   missing(asDefault),     0,  8, paging, unbounded, none) \
    F(bool,                      iLTablePerPageDisabled,                  true,                             74, Bool,   missing(asDefault),     0,  9, paging, unbounded, none) \
    F(bool,                      pILTablePerPageDisabled,                 true,                             75, Bool,   missing(asDefault),     0, 10, paging, unbounded, none) \
    F(bool,                      oLTablePerPageDisabled,                  true,                             76, Bool,   missing(asDefault),     0, 11, paging, unbounded, none) \
    F(bool,                      mouseScrollingPage,                      true,                             71, Bool,   missing(asDefault),     0, 12, paging, unbounded, value) \
    F(bool,                      mouseBackButtonEnabled,                  true,                             72, Bool,   missing(asDefault),     0, 13, set, unbounded, value) \
    F(std::chrono::microseconds, barCodeKeyboardReadingDelay,             std::chrono::milliseconds(300),   93, Millis, strict(asDefault),      0, 14, set, typed( 0, 99999), within) \
    F(int,                       mouseScrollingMinLengthFromTable,        1,                                82, Int,    notParsed(asDefault),   0, 15, set, typed( 1, 99), digits) \
    F(int,                       mouseScrollingMinDurationFromTable,      350,                              83, Int,    notParsed(asDefault),   0, 16, set, typed( 0, 5000), within) \
    F(int,                       maxChangeLoggingAge,                     30,                               79, Int,    strict(asDefault),      0, 17, set, typed( 0, 99), digits) \
    F(bool,                      baseDocChangeLogging,                    true,                            112, Option, missing(asDefault),     0, 24, set, unbounded, value) \
    F(bool,                      hreestrPrintByDept,                      false,                            94, Bool,   missing(asDefault),     0, 18, set, unbounded, value) \
    F(std::chrono::microseconds, taraWarningAge,                          std::chrono::hours(10),          101, Millis, strict(asDefault),      0, 19, set, typed( 3600000, 86400000), within) \
    F(std::chrono::microseconds, taraMaxAge,                              std::chrono::hours(12),          102, Millis, strict(asDefault),      0, 20, set, typed( 3600000, 86400000), within) \
    F(bool,                      ppuBoxRecalculate,                       true,                            109, Bool,   missing(asDefault),     0, 21, set, unbounded, value) \
    F(bool,                      ppuConGroupRecalculate,                  true,                            110, Bool,   missing(asDefault),     0, 22, set, unbounded, value) \
    F(bool,                      ppuAutomatTara,                          false,                           118, Option, missing(asDefault),     0, 25, set, unbounded, value) \
    F(bool,                      ppuTara,                                 false,                           119, Option, missing(asDefault),     0, 26, set, unbounded, value) \
    F(bool,                      prodIncomeBoxRecalculate,                true,                            111, Bool,   missing(asDefault),     0, 23, set, unbounded, value)
// clang-format on

// Default construction gives the defaults of a new configuration.
struct DocsSettingsModel {
    // Durations are held in microseconds, but the ranges of the Millis rows are in milliseconds.
    // `barCodeKeyboardReadingDelay` starts at 300 ms, held as 300000 microseconds, against a range
    // of 0 to 99999. `taraWarningAge` starts at 10 h, or 36000000 ms, and `taraMaxAge` at 12 h, or
    // 43200000 ms; both ranges run from one hour to one day. `isPpuTaskFieldCropCombine` is true
    // in a new configuration, yet its read column gives "false" for a missing entry, so changing
    // the default alone leaves that reading as it is.
    VM_SETTINGS_SECTION(DocsSettingsModel, VM_DOCS_SETTINGS)

    static const DocsSettingsModel &defaultValue();
};

} // namespace vm
