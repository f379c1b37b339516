/*
 * Supplies a set of dialog callbacks that show nothing: each appends one line, a prefix and its
 * texts joined by bars, to a shared list and finishes at once. A test presets the two answers,
 * runs a journal and compares the list.
 */
#pragma once
// The dialogs of a document journal answered by a test: what the journal
// asked the user, in order; confirm answers `accept`.

#include "ui/page/journals/journal/journal_core.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vm::test {

struct JournalDialogLog {
    QStringList shown;
    bool accept = true;
    bool followLink = false;   // a warning's link is taken

    // The callbacks capture this log by address, so it must outlive the returned dialogs and stay
    // in place. Answers are read at call time, so a test may change `accept` between calls.
    journal::JournalDialogs dialogs()
    {
        journal::JournalDialogs d;
        d.warn = [this](QString title, QString text) -> QCoro::Task<> {
            shown << QStringLiteral("warn:") + title + QStringLiteral("|") + text;
            co_return;
        };
        d.warnWithLink = [this](QString title, QString text, QString link) -> QCoro::Task<bool> {
            shown << QStringLiteral("warn:") + title + QStringLiteral("|") + text + QStringLiteral("|") + link;
            co_return followLink;
        };
        d.attention = [this](QString text) -> QCoro::Task<> {
            shown << QStringLiteral("attention:") + text;
            co_return;
        };
        d.confirm = [this](QString title, QString text, std::optional<QString>) -> QCoro::Task<bool> {
            shown << QStringLiteral("confirm:") + title + QStringLiteral("|") + text;
            co_return accept;
        };
        d.error = [this](QString title, std::optional<QString> description) -> QCoro::Task<> {
            shown << QStringLiteral("error:") + title + QStringLiteral("|") + description.value_or(QString());
            co_return;
        };
        return d;
    }
};

} // namespace vm::test
