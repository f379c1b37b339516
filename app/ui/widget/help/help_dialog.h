#pragma once

#include "domain/model/sys/info_file_item.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace vm {

class AssetStore;
class HelpStore;

// The help: the topic tree on the left, one topic's Markdown on the right.
// The topic shown and its text stay between openings.
namespace HelpDialog {

QCoro::Task<> show(QString path, const HelpStore &store, QWidget *over = nullptr);

Obs<std::optional<QString>> &cursor();
Obs<std::optional<QString>> &content();

// The text for a path: the change history newest first under its heading,
// a topic's Markdown, or "### Файл не найден!" for a missing one.
QString infoData(const QString &path, const AssetStore &assets);
// Whether a tree node starts open for the topic being shown.
bool startsExpanded(const std::optional<QString> &cursor, const QString &itemPath);

} // namespace HelpDialog

// After an update, once: the change history's entries newer than the build
// that ran before, under a title with the new version.
namespace AppMigrationInfoDialog {

// The Markdown shown: the heading row and the counted entries of builds after
// `previousBuild`, the file's last entry first. Blocks that are not entries,
// or whose version cannot be read, are skipped.
QString markdownFor(const QString &changelog, int previousBuild);
// Nothing without an update in this start or without a change history.
QCoro::Task<> show(std::optional<int> previousBuild, const AssetStore &assets, QWidget *over = nullptr);

} // namespace AppMigrationInfoDialog

} // namespace vm
