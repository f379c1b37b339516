// From process start to the first paint: the program up to its sign-in page
// beside a bare QApplication painting an empty window of the same size, both
// offscreen, in one run. The runs of the two alternate, so that a machine
// busy with something else slows both alike; the medians and their ratio are
// printed; beside them a bare window that shows one line of text, since the
// empty window never reads the font list before its paint and any page with
// a word on it must. Then, from process start to a usable sign-in card (every start-up
// step done, the card in front): the whole time, what the start-up waited
// for its own sake (the steps' pauses, the check mark, the card's fade, as
// the program reports them) and the rest, what the program itself spent.
//
//   vellmora_startup_bench [--runs N] [--program FILE] [--benchmark_filter=REGEX]
//   vellmora_startup_bench --bare-window WIDTHxHEIGHT      (one bare run)
//   vellmora_startup_bench --bare-text-window WIDTHxHEIGHT (one bare run with a text)
//
// Other --benchmark_* arguments (scripts/bench passes its own to every
// benchmark) are accepted and ignored; a filter that does not match
// "StartupToFirstPaint" skips the measure. Exits 1 when a run does not paint.

#include "ui/window/first_paint_probe.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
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
constexpr const char *kUsableName = "StartupToUsableSignIn";
constexpr int kDefaultRuns = 7;
constexpr int kRunTimeoutMs = 60000;

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child's side: one empty window (or one with a line of text), reported
// as the program reports its page.
int bareWindow(int argc, char **argv, const QString &size, bool withText)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = shape.match(size);
    if (!m.hasMatch())
        return 2;
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("BareWindow"));
    window.resize(m.captured(1).toInt(), m.captured(2).toInt());
    if (withText)
        (new QLabel(QStringLiteral("Проверка базы данных"), &window))->move(40, 40);
    vm::watchFirstPaint(window.objectName(), [](const QSize &painted) {
        std::printf("first paint %lld %dx%d\n", static_cast<long long>(steadyNowNs()), painted.width(),
                    painted.height());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    window.show();
    return app.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Painted {
    double ms = 0;
    QString windowSize;
    double waitedMs = 0;   // the usable-card run: what the start-up waited for its own sake
};

enum class Until { firstPaint, usableSignIn };

// Starts the process in a folder of its own (its working folder, home and
// temporary folder, a fresh one unless the caller reuses it) and waits for its
// report. The time runs from just before the start to the child's paint (or
// its usable sign-in card).
Painted runOnce(const QString &program, const QStringList &arguments, const QString &folder,
                Until until = Until::firstPaint)
{
    QDir(folder + QStringLiteral("/tmp")).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/tmp"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("/tmp"));
    env.insert(until == Until::firstPaint ? QStringLiteral("VELLMORA_EXIT_AFTER_FIRST_PAINT")
                                          : QStringLiteral("VELLMORA_EXIT_WHEN_SIGN_IN_USABLE"),
               QStringLiteral("1"));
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
    static const QRegularExpression paintLine(QStringLiteral("^first paint (\\d+) (\\d+x\\d+)$"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression usableLine(QStringLiteral("^sign-in usable (\\d+) (\\d+)$"),
                                               QRegularExpression::MultilineOption);
    const QRegularExpression &line = until == Until::firstPaint ? paintLine : usableLine;
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!m.hasMatch())
        throw std::runtime_error(QStringLiteral("%1 did not report its %2 (%3): %4")
                                     .arg(program,
                                          until == Until::firstPaint ? QStringLiteral("first paint")
                                                                     : QStringLiteral("usable sign-in card"),
                                          ended ? QStringLiteral("ended") : QStringLiteral("timed out"),
                                          QString::fromUtf8(process.readAllStandardError()).right(2000))
                                     .toStdString());
    const double ms = double(m.captured(1).toLongLong() - start) / 1e6;
    if (until == Until::firstPaint)
        return {ms, m.captured(2)};
    return {ms, QString(), m.captured(2).toDouble()};
}

QString spread(const std::vector<double> &values)
{
    return QStringLiteral("%1 ms (%2..%3)")
        .arg(median(values), 0, 'f', 1)
        .arg(*std::min_element(values.begin(), values.end()), 0, 'f', 1)
        .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 1);
}

bool filterSelects(const QString &filter, const char *name)
{
    if (filter.isEmpty())
        return true;
    const bool negative = filter.startsWith(QLatin1Char('-'));
    const QRegularExpression re(negative ? filter.mid(1) : filter);
    return re.match(QLatin1String(name)).hasMatch() != negative;
}

} // namespace

int main(int argc, char **argv)
{
    std::optional<QString> bareSize;
    bool bareText = false;
    QString program = QStringLiteral(VELLMORA_PROGRAM);
    QString filter;
    int runs = kDefaultRuns;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if ((arg == QLatin1String("--bare-window") || arg == QLatin1String("--bare-text-window")) && hasValue) {
            bareText = arg == QLatin1String("--bare-text-window");
            bareSize = QString::fromLocal8Bit(argv[++i]);
        }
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
        return bareWindow(argc, argv, *bareSize, bareText);
    const bool firstPaint = filterSelects(filter, kName);
    const bool usable = filterSelects(filter, kUsableName);
    if (!firstPaint && !usable)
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
    QTextStream out(stdout);
    try {
        // One start of each first, unmeasured: the file caches and the font
        // cache are warm for every measured run. The program's window size
        // gives the bare window its size.
        const QString size = runOnce(program, {}, folder()).windowSize;
        runOnce(self, {QStringLiteral("--bare-window"), size}, folder());
        runOnce(self, {QStringLiteral("--bare-text-window"), size}, folder());
        std::vector<double> bare;
        std::vector<double> bareText;
        std::vector<double> signIn;
        for (int r = 0; r < runs && firstPaint; ++r) {
            bare.push_back(runOnce(self, {QStringLiteral("--bare-window"), size}, folder()).ms);
            bareText.push_back(runOnce(self, {QStringLiteral("--bare-text-window"), size}, folder()).ms);
            signIn.push_back(runOnce(program, {}, folder()).ms);
        }
        if (firstPaint) {
            out << kName << ": process start to first paint, offscreen, median of " << runs << " runs, window "
                << size << Qt::endl
                << QStringLiteral("  bare QApplication, empty window  ") << spread(bare) << Qt::endl
                << QStringLiteral("  bare QApplication, one text line ") << spread(bareText) << Qt::endl
                << QStringLiteral("  the program, sign-in page        ") << spread(signIn) << Qt::endl
                << QStringLiteral("  ratio %1x (to the window with a text line %2x)")
                       .arg(median(signIn) / median(bare), 0, 'f', 2)
                       .arg(median(signIn) / median(bareText), 0, 'f', 2)
                << Qt::endl;
        }
        if (usable) {
            // Starts of a set-up program: one folder, its first start (which
            // makes the settings and the database) unmeasured.
            const QString home = folder();
            runOnce(program, {}, home, Until::usableSignIn);
            std::vector<double> whole;
            std::vector<double> waited;
            std::vector<double> own;
            for (int r = 0; r < runs; ++r) {
                const Painted p = runOnce(program, {}, home, Until::usableSignIn);
                whole.push_back(p.ms);
                waited.push_back(p.waitedMs);
                own.push_back(p.ms - p.waitedMs);
            }
            out << kUsableName << ": process start to a usable sign-in card (every start-up step done), offscreen, "
                << "median of " << runs << " runs" << Qt::endl
                << QStringLiteral("  the whole start                  ") << spread(whole) << Qt::endl
                << QStringLiteral("  waited for its own sake          ") << spread(waited)
                << QStringLiteral("  (the steps' pauses, the check mark, the card's fade)") << Qt::endl
                << QStringLiteral("  the program's own work           ") << spread(own) << Qt::endl;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
