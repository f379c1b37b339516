#include "utils/app_start/app_args.h"

#include "utils/app_start/app_instance_repository.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTextStream>

namespace vm {

namespace {

const QString kPreset = QStringLiteral("preset");
const QString kPresetShort = QStringLiteral("p");
const QString kHelp = QStringLiteral("help");
const QString kHelpShort = QStringLiteral("h");
const QString kNoHelp = QStringLiteral("no-help");

// The parser is built fresh each time: QCommandLineParser keeps the state of its last parse.
void defineOptions(QCommandLineParser &parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // QCommandLineParser does not print defaults, so the preset's is part of its text.
    QCommandLineOption preset({kPresetShort, kPreset},
                              QString::fromUtf8("Номер пресета настроек. (Для каждого пресета свои настройки и "
                                                "база данных) (по умолчанию: \"0\")"),
                              kPreset, QStringLiteral("0"));
    QCommandLineOption help({kHelpShort, kHelp}, QString::fromUtf8("Показать справочную информацию."));
    // The negation exists only to be accepted; the usage lists the flag once.
    QCommandLineOption noHelp(kNoHelp);
    noHelp.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(preset);
    parser.addOption(help);
    parser.addOption(noHelp);
}

} // namespace

CommandLine parseCommandLine(const QStringList &words)
{
    QCommandLineParser parser;
    defineOptions(parser);
    // The parser expects the program name first.
    if (!parser.parse(QStringList{QStringLiteral("vellmora")} + words))
        throw CommandLineError(parser.errorText());

    CommandLine result;
    for (const QString &name : parser.optionNames()) {
        if (name == kHelp || name == kHelpShort)
            result.help = true;
        else if (name == kNoHelp)
            result.help = false;
    }
    bool ok = false;
    const int preset = parser.value(kPreset).toInt(&ok);
    result.preset = ok ? preset : 0;
    return result;
}

QString commandLineUsage()
{
    QCommandLineParser parser;
    defineOptions(parser);
    return parser.helpText();
}

void writeHelp(QTextStream &out)
{
    out << "** HELP **\r\n" << commandLineUsage();
    out.flush();
}

std::optional<AppArgsOptions> ArgsRunner::run(const QStringList &words, QTextStream &out)
{
    const CommandLine line = parseCommandLine(words);
    if (line.help) {
        writeHelp(out);
        return std::nullopt;
    }
    AppArgsOptions options;
    options.preset = line.preset;
    const InstanceCheck check = m_instances.checkAndRun(line.preset);
    options.isFirstInstance = check.isFirst;
    options.unverifiedHeartbeat = check.unverifiedHeartbeat;
    return options;
}

} // namespace vm
