// From process start to the first paint: the program up to its sign-in page
// beside a bare QApplication painting an empty window of the same size, both
// offscreen, in one run. The runs of the two alternate, so that a machine
// busy with something else slows both alike; the medians and their ratio are
// printed.
//
//   vellmora_startup_bench [--runs N] [--program FILE] [--benchmark_filter=REGEX]
//   vellmora_startup_bench --bare-window WIDTHxHEIGHT      (one bare run)
//
// Other --benchmark_* arguments (scripts/bench passes its own to every
// benchmark) are accepted and ignored; a filter that does not match
// "StartupToFirstPaint" skips the measure. Exits 1 when a run does not paint.

#include "ui/window/first_paint_probe.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char *kName = "StartupToFirstPaint";
constexpr int kDefaultRuns = 7;
constexpr int kRunTimeoutMs = 60000;

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child's side: one empty window, reported as the program reports its page.
int bareWindow(int argc, char **argv, const QString &size)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = shape.match(size);
    if (!m.hasMatch())
        return 2;
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("BareWindow"));
    window.resize(m.captured(1).toInt(), m.captured(2).toInt());
    vm::watchFirstPaint(window.objectName(), [](const QSize &painted) {
        std::printf("first paint %lld %dx%d\n", static_cast<long long>(steadyNowNs()), painted.width(),
                    painted.height());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    window.show();
    return app.exec();
}

struct Painted {
    double ms = 0;
    QString windowSize;
};

// Starts the process in a fresh folder of its own (its working folder, home
// and temporary folder, so that no run sees another's files) and waits for its
// report. The time runs from just before the start to the child's paint.
Painted runOnce(const QString &program, const QStringList &arguments, const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/tmp"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("VELLMORA_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    // The program's settings key, as a deployment would give it.
    env.insert(QStringLiteral("VELLMORA_SETTINGS_KEY"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    env.insert(QStringLiteral("VELLMORA_SETTINGS_IV"), QStringLiteral("000102030405060708090a0b0c0d0e0f"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 start = steadyNowNs();
    process.start();
    const bool ended = process.waitForFinished(kRunTimeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    static const QRegularExpression line(QStringLiteral("^first paint (\\d+) (\\d+x\\d+)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!m.hasMatch())
        throw std::runtime_error(QStringLiteral("%1 did not report its first paint (%2): %3")
                                     .arg(program, ended ? QStringLiteral("ended") : QStringLiteral("timed out"),
                                          QString::fromUtf8(process.readAllStandardError()).right(2000))
                                     .toStdString());
    return {double(m.captured(1).toLongLong() - start) / 1e6, m.captured(2)};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool filterSelects(const QString &filter)
{
    if (filter.isEmpty())
        return true;
    const bool negative = filter.startsWith(QLatin1Char('-'));
    const QRegularExpression re(negative ? filter.mid(1) : filter);
    return re.match(QLatin1String(kName)).hasMatch() != negative;
}

} // namespace

int main(int argc, char **argv)
{
    std::optional<QString> bareSize;
    QString program = QStringLiteral(VELLMORA_PROGRAM);
    QString filter;
    int runs = kDefaultRuns;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--bare-window") && hasValue)
            bareSize = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--program") && hasValue)
            program = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--runs") && hasValue)
            runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (arg.startsWith(QLatin1String("--benchmark_filter=")))
            filter = arg.section(QLatin1Char('='), 1);
        else if (!arg.startsWith(QLatin1String("--benchmark_"))) {
            std::fprintf(stderr, "usage: vellmora_startup_bench [--runs N] [--program FILE] [--benchmark_filter=REGEX]\n");
            return 2;
        }
    }
    if (bareSize)
        return bareWindow(argc, argv, *bareSize);
    if (!filterSelects(filter))
        return 0;

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    int folderNumber = 0;
    const auto folder = [&] { return dir.filePath(QStringLiteral("run%1").arg(++folderNumber)); };
    try {
        // One start of each first, unmeasured: the file caches and the font
        // cache are warm for every measured run. The program's window size
        // gives the bare window its size.
        const QString size = runOnce(program, {}, folder()).windowSize;
        runOnce(self, {QStringLiteral("--bare-window"), size}, folder());
        std::vector<double> bare;
        std::vector<double> signIn;
        for (int r = 0; r < runs; ++r) {
            bare.push_back(runOnce(self, {QStringLiteral("--bare-window"), size}, folder()).ms);
            signIn.push_back(runOnce(program, {}, folder()).ms);
        }
        const double b = median(bare);
        const double s = median(signIn);
        QTextStream out(stdout);
        out << kName << ": process start to first paint, offscreen, median of " << runs << " runs, window " << size
            << Qt::endl
            << QStringLiteral("  bare QApplication, empty window  %1 ms (%2..%3)")
                   .arg(b, 0, 'f', 1)
                   .arg(*std::min_element(bare.begin(), bare.end()), 0, 'f', 1)
                   .arg(*std::max_element(bare.begin(), bare.end()), 0, 'f', 1)
            << Qt::endl
            << QStringLiteral("  the program, sign-in page        %1 ms (%2..%3)")
                   .arg(s, 0, 'f', 1)
                   .arg(*std::min_element(signIn.begin(), signIn.end()), 0, 'f', 1)
                   .arg(*std::max_element(signIn.begin(), signIn.end()), 0, 'f', 1)
            << Qt::endl
            << QStringLiteral("  ratio %1x").arg(s / b, 0, 'f', 2) << Qt::endl;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
