#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class QTextStream;

namespace vm {

class AppInstanceRepository;

// What the command line decided for this process; registered in the service
// container by the start-up and read by the sign-in page.
struct AppArgsOptions {
    int preset = 0;
    // False when another live instance already holds the preset.
    bool isFirstInstance = true;
    // The heartbeat file a refusal rests on when its process cannot be checked.
    QString unverifiedHeartbeat;
};

// The words on the command line, as understood.
struct CommandLine {
    bool help = false;
    int preset = 0;
};

// A command line the parser rejects (an unknown option, an option without its value).
class CommandLineError final : public std::runtime_error {
public:
    explicit CommandLineError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Parses the words that follow the program name. Throws CommandLineError.
// "help"/"h" is a negatable flag ("--no-help" turns it off, the last word wins);
// "preset"/"p" takes one value, and a value that is no integer gives preset 0.
CommandLine parseCommandLine(const QStringList &words);

// The usage text: both options with their short forms, help texts and the preset's default.
QString commandLineUsage();

// The answer to "--help": "** HELP **" and the usage.
void writeHelp(QTextStream &out);

// The command-line step of start-up: parse, answer help, test the preset's
// single-instance rule (which starts the heartbeat of a first instance).
class ArgsRunner final {
public:
    explicit ArgsRunner(AppInstanceRepository &instances) : m_instances(instances) {}

    // The options to start with, or none when help was asked for: then
    // "** HELP **" and the usage have been written to `out` and the process is to
    // end with status 0 before any heartbeat file is touched.
    // Throws CommandLineError, and whatever the instance check throws.
    std::optional<AppArgsOptions> run(const QStringList &words, QTextStream &out);

private:
    AppInstanceRepository &m_instances;
};

} // namespace vm
