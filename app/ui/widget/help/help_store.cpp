/*
 * Reads the help's topic tree from YAML and prepares change history text for display. init loads
 * the tree through parseTree, which turns the YAML nodes into variants and these into topics. The
 * text functions pass blocks with CR LF line ends between them, and markdownForDisplay brings the
 * result back to LF.
 */
#include "ui/widget/help/help_store.h"

#include "ui/widget/help/assets.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QVariantMap>

#include <yaml-cpp/yaml.h>

namespace vm {

namespace {

Q_LOGGING_CATEGORY(lcHelp, "vellmora.ui.help")

QVariant toVariant(const YAML::Node &node)
{
    switch (node.Type()) {
    case YAML::NodeType::Sequence: {
        QVariantList list;
        for (const YAML::Node &child : node)
            list.append(toVariant(child));
        return list;
    }
    case YAML::NodeType::Map: {
        QVariantMap map;
        for (const auto &entry : node)
            map.insert(QString::fromStdString(entry.first.as<std::string>()), toVariant(entry.second));
        return map;
    }
    // Scalars stay text, so a number or a boolean in the file arrives as a string. An empty node
    // falls to the default and becomes an invalid variant.
    case YAML::NodeType::Scalar:
        return QString::fromStdString(node.as<std::string>());
    default:
        return {};
    }
}

} // namespace

HelpStore::HelpStore(std::shared_ptr<const AssetStore> assets) : m_assets(std::move(assets)) {}

QList<InfoFileItem> HelpStore::parseTree(const QString &yaml)
{
    YAML::Node root;
    try {
        root = YAML::Load(yaml.toStdString());
    } catch (const YAML::Exception &e) {
        throw std::invalid_argument(std::string("the help tree is no YAML: ") + e.what());
    }
    // An empty text loads as a null node without an error, so it is turned down here.
    if (!root.IsSequence())
        throw std::invalid_argument("the help tree is no list of topics");
    QList<InfoFileItem> items;
    for (const QVariant &v : toVariant(root).toList()) {
        if (v.typeId() != QMetaType::QVariantMap)
            throw std::invalid_argument("a help topic that is no map");
        items.append(InfoFileItem::fromMap(v.toMap()));
    }
    return items;
}

QCoro::Task<> HelpStore::init()
{
    if (m_initialized)
        throw std::logic_error("HelpStore::init runs once");
    // Set before the load, so a failed attempt also counts as the one run.
    m_initialized = true;
    const std::optional<QString> text = m_assets->loadText(QStringLiteral("assets/help/tree.yaml"));
    if (!text) {
        qCWarning(lcHelp) << "the help tree assets/help/tree.yaml is missing; the help shows no topics";
        co_return;
    }
    try {
        // Assigned only after the whole tree is parsed; one bad topic leaves the list empty, not
        // half filled.
        m_data = parseTree(*text);
    } catch (const std::exception &e) {
        qCWarning(lcHelp) << "the help tree cannot be read; the help shows no topics:" << e.what();
    }
}

QStringList changelogBlocks(const QString &text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Needs the line ends made uniform above. In "a\n\n\nb" the match takes two breaks and the
    // third is trimmed off "b"; longer gaps can leave empty pieces, which are skipped.
    static const QRegularExpression blank(QStringLiteral("\\n[ \\t]*\\n"));
    QStringList blocks;
    for (QString block : normal.split(blank)) {
        block = block.trimmed();
        if (block.isEmpty())
            continue;
        blocks.append(block.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")));
    }
    return blocks;
}

QString changelogReverse(const QString &text)
{
    QStringList blocks = changelogBlocks(text);
    std::reverse(blocks.begin(), blocks.end());
    return blocks.join(QStringLiteral("\r\n<br/>\r\n"));
}

QString markdownForDisplay(const QString &markdown)
{
    QString text = markdown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Takes in the breaks next to the tag, so "a\n<br/>\nb" becomes "a\n\n<br/>\n\nb" with exactly
    // one blank line on each side.
    static const QRegularExpression br(QStringLiteral("\n?<br/>\n?"));
    text.replace(br, QStringLiteral("\n\n<br/>\n\n"));
    return text;
}

} // namespace vm
