#pragma once

#include "domain/model/sys/info_file_item.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

namespace vm {

class AssetStore;

// The help topic tree, read once at start-up from "assets/help/tree.yaml".
// A tree that is missing or not a list of topics is logged and leaves the
// tree empty: the help still opens and the start goes on.
class HelpStore final {
public:
    explicit HelpStore(std::shared_ptr<const AssetStore> assets);

    QCoro::Task<> init();
    const QList<InfoFileItem> &data() const { return m_data; }
    const AssetStore &assets() const { return *m_assets; }

    // The topics of a tree text; throws std::invalid_argument for a text that
    // is no YAML list of topics.
    static QList<InfoFileItem> parseTree(const QString &yaml);

private:
    std::shared_ptr<const AssetStore> m_assets;
    QList<InfoFileItem> m_data;
    bool m_initialized = false;
};

// The change history newest entry first: blocks between blank lines (CR LF or
// LF line ends alike), reversed, joined by "\r\n<br/>\r\n".
QString changelogReverse(const QString &text);
// The blocks of a change history, in file order, whatever its line ends; each
// block's lines joined by "\r\n".
QStringList changelogBlocks(const QString &text);
// The Markdown as the text view reads it: LF line ends, and each "<br/>"
// line set apart by blank lines (an HTML line otherwise takes the following
// lines in as raw text).
QString markdownForDisplay(const QString &markdown);

} // namespace vm
