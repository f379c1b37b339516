// The screens step: renders the kit gallery and every page offscreen to PNG
// files, in the light and the dark theme, and fails when a picture is blank,
// misses the state it is named for or differs from its stored picture.
// Usage: vellmora_screens <output folder> [<stored pictures folder> [<stored texts folder>]]
// Beside each picture the texts of its widgets (widget_texts.h) are compared
// with a stored text, and every text it draws must ask for a weight one of
// its family's faces has. A screen whose table is wider than its window is also
// pictured scrolled sideways, step by step to the end.
// With VELLMORA_WRITE_PICTURES=1 (scripts/pictures) the pictures and texts
// that differ are written into the stored folders instead, and stored ones no
// screen makes any more are removed. VELLMORA_SCREENS_ONLY=<pattern> makes
// only the screens whose names match it (and leaves the others' stored files).
#include "fake_time.h"
#include "main/drawing_environment.h"
#include "pictures/font_faces.h"
#include "pictures/stored_pictures.h"
#include "stored_files.h"
#include "screens.h"
#include "widget_texts.h"
#include "domain/enums/languages.h"
#include "ui/app_frame.h"
#include "ui/theme/app_themes.h"
#include "vorn_widgets/core/kit_env.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextStream>

namespace {

// The kit's timers run on this clock; the pictures wait for delayed redraws.
vm::test::FakeTimerFactory &timers()
{
    static vm::test::FakeTimerFactory factory;
    return factory;
}

void settle()
{
    // Layout, then the delayed redraws it started, then their layout.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        timers().advanceMs(1000);
    }
}

// The screens are drawn the same to the byte on every run (fixed data, fixed
// moment, the build's fonts): held closer than the journeys' pictures, so that
// one number in a small window is seen, and a colour of the theme moved to a
// near shade over a button or a bar (a level of the stored 16 or more).
constexpr vm::test::PictureTolerance kTolerance{.channel = 24, .pixels = 4, .shade = 8, .shadedPixels = 400};

// A blank picture has (almost) one colour.
bool isBlank(const QImage &image)
{
    QSet<QRgb> colours;
    const QImage small = image.scaled(200, 150, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x)
            colours.insert(small.pixel(x, y));
        if (colours.size() > 8)
            return false;
    }
    return true;
}

// The areas of the window that scroll sideways and have more than they show.
std::vector<QScrollBar *> sidewaysScrolled(QWidget *window)
{
    std::vector<QScrollBar *> bars;
    for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>()) {
        QScrollBar *bar = area->horizontalScrollBar();
        if (area->isVisibleTo(window) && bar && bar->maximum() > bar->minimum())
            bars.push_back(bar);
    }
    return bars;
}

// The texts of a screen in both themes: once when they agree, else each under its theme's name.
QString bothThemes(const QMap<QString, QString> &byTheme)
{
    const QString light = byTheme.value(QStringLiteral("light"));
    const QString dark = byTheme.value(QStringLiteral("dark"));
    if (light == dark)
        return light;
    return QStringLiteral("[light]\n") + light + QStringLiteral("[dark]\n") + dark;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vm::test::useDrawingEnvironment();
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QTextStream out(stdout);
    // Absolute: a scene may work in a folder of its own.
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens")).absolutePath();
    const QString stored = argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : QString();
    const QString storedTexts = argc > 3 ? QDir(QString::fromLocal8Bit(argv[3])).absolutePath() : QString();
    const QString onlyPattern = qEnvironmentVariable("VELLMORA_SCREENS_ONLY");
    const QRegularExpression only(onlyPattern);
    // The texts of each screen by theme, compared when both themes were drawn.
    QMap<QString, QMap<QString, QString>> texts;
    QDir().mkpath(folder);
    QDir(QDir(folder).filePath(QStringLiteral("differences"))).removeRecursively();
    QSet<QString> made;
    vw::setAnimationsEnabled(false);
    vw::setTimerFactory(&timers());

    int theme = 2;
    vm::initAppThemes([&theme] { return std::optional<int>(theme); });
    int failures = 0;
    int written = 0;
    for (const auto &[themeNumber, themeName] : {std::pair{2, QStringLiteral("light")}, std::pair{1, QStringLiteral("dark")}}) {
        theme = themeNumber;
        vw::NorvTheme::instance().refresh();
        std::vector<vm::screens::Screen> all = vm::screens::kitScreens();
        for (auto &s : vm::screens::tableScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::controlScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::loginScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::storeControlScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::settingsScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::tareScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::receiptScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::journalScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::viewerScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::browserScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::newRecordScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::outcomeScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::reisScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::dreestrScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::harvestScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::tripListScreens())
            all.push_back(std::move(s));
        for (auto &s : vm::screens::movementScreens())
            all.push_back(std::move(s));
        for (const vm::screens::Screen &screen : all) {
            if (!onlyPattern.isEmpty() && !only.match(screen.name).hasMatch())
                continue;
            // Each screen starts as the program does, whatever the screens
            // before it left: its gallery's data made anew, the interface in
            // Russian with Qt's own texts (its dialogs' captions) translated.
            ++vm::screens::screenSerial();
            vm::applyInterfaceLanguage(vm::Languages::ru.code());
            auto window = std::make_unique<QWidget>();
            window->setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(screen.make());
            window->resize(screen.size);
            window->show();
            vw::setMainWindow(window.get());
            settle();
            // The pictures show controls at rest, not the one that took the focus first.
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            if (screen.settle) {
                screen.settle(window.get());
                settle();
            }
            const auto picture = [&](const QString &name) {
                const QImage image = window->grab().toImage();
                const QString file = QDir(folder).filePath(name + QLatin1Char('-') + themeName + QStringLiteral(".png"));
                if (!image.save(file)) {
                    out << "cannot write " << file << '\n';
                    ++failures;
                } else if (isBlank(image)) {
                    out << "blank: " << file << '\n';
                    ++failures;
                } else {
                    ++written;
                }
                if (!stored.isEmpty()) {
                    const QString fileName = QFileInfo(file).fileName();
                    made.insert(fileName);
                    const QString differs =
                        vm::test::checkStoredPicture(QDir(stored).filePath(fileName), vm::test::storedCompact(image), {},
                                                     QDir(folder).filePath(QStringLiteral("differences")), kTolerance);
                    if (!differs.isEmpty()) {
                        out << "differs: " << differs << '\n';
                        ++failures;
                    }
                }
                return file;
            };
            const QString file = picture(screen.name);
            const QString missed = screen.check ? screen.check(window.get()) : QString();
            if (!missed.isEmpty()) {
                out << "not as named: " << file << ": " << missed << '\n';
                ++failures;
            }
            // Sideways to the end, three quarters of the width shown at a
            // time, so that every column is whole in some picture.
            std::vector<QScrollBar *> bars = sidewaysScrolled(window.get());
            for (int step = 1; !bars.empty(); ++step) {
                bool moved = false;
                for (QScrollBar *bar : bars) {
                    const int stride = std::max(1, bar->pageStep() * 3 / 4);
                    const int next = std::min(bar->maximum(), bar->minimum() + step * stride);
                    moved = moved || next != bar->value();
                    bar->setValue(next);
                }
                if (!moved)
                    break;
                settle();
                picture(screen.name + QStringLiteral("-sideways-") + QString::number(step));
            }
            texts[screen.name][themeName] = vm::screens::widgetTexts(window.get(), settle);
            // A text asked in a weight between two faces is drawn with whichever
            // face the machine's font list names first.
            const QStringList between = vm::test::weightsBetweenFaces(
                vm::test::fontsDrawnBy(window->size(), [&](QPaintDevice &device) { window->render(&device); }));
            if (!between.isEmpty()) {
                out << "a weight no face has: " << screen.name << '-' << themeName << ": "
                    << between.join(QStringLiteral("; ")) << '\n';
                ++failures;
            }
            vw::setMainWindow(nullptr);
            window.reset();
            settle();
        }
    }
    if (!storedTexts.isEmpty()) {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const QString differs =
                vm::test::checkStoredText(QDir(storedTexts).filePath(it.key() + QStringLiteral(".txt")), bothThemes(it.value()));
            if (!differs.isEmpty()) {
                out << "differs: " << differs << '\n';
                ++failures;
            }
        }
        if (onlyPattern.isEmpty()) {
            for (const QString &name : QDir(storedTexts).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
                if (texts.contains(QFileInfo(name).completeBaseName()))
                    continue;
                if (vm::test::writingStoredFiles()) {
                    QFile::remove(QDir(storedTexts).filePath(name));
                } else {
                    out << "no screen makes the stored text " << QDir(storedTexts).filePath(name) << vm::test::rewriteHint()
                        << '\n';
                    ++failures;
                }
            }
        }
    }
    if (!stored.isEmpty() && onlyPattern.isEmpty()) {
        for (const QString &name : QDir(stored).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
            if (made.contains(name))
                continue;
            if (vm::test::writingStoredFiles()) {
                QFile::remove(QDir(stored).filePath(name));
            } else {
                out << "no screen makes the stored picture " << QDir(stored).filePath(name) << vm::test::rewriteHint()
                    << '\n';
                ++failures;
            }
        }
    }
    out << written << " screens written to " << QDir(folder).absolutePath() << ", " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
