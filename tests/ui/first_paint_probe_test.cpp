#include "ui/window/first_paint_probe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace vm {
namespace {

// A widget that counts its own paints.
class CountingWidget final : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

struct Report {
    QSize window;
    int childPaintsThen = -1;
};

// Which widget of a window is watched and what happens to the window: the
// report comes once, only for the widget of that name, only after its paint
// is finished (its child painted too), with the window's size.
TEST(FirstPaintProbe, reportsOnceAfterTheNamedWidgetsFirstPaintWithItsWindowSize)
{
    struct Case {
        const char *name;
        QString watched;
        bool show;
        int repaints;
        bool reported;
    };
    const Case cases[] = {
        {"named page shown", QStringLiteral("Page"), true, 0, true},
        {"painted again later: still one report", QStringLiteral("Page"), true, 2, true},
        {"another widget's name", QStringLiteral("SomethingElse"), true, 0, false},
        {"never shown", QStringLiteral("Page"), false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>();
        window->resize(700, 500);
        auto *page = new CountingWidget(window.get());
        page->setObjectName(QStringLiteral("Page"));
        page->setGeometry(0, 0, 300, 200);
        auto *child = new CountingWidget(page);
        child->setGeometry(10, 10, 50, 50);

        std::vector<Report> reports;
        const QPointer<CountingWidget> childSeen = child;
        watchFirstPaint(c.watched, [&reports, childSeen](const QSize &size) {
            reports.push_back({size, childSeen ? childSeen->paints : -1});
        });
        if (c.show) {
            window->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->paints > 0 && child->paints > 0; }, 5000));
            for (int r = 0; r < c.repaints; ++r) {
                const int before = page->paints;
                page->update();
                ASSERT_TRUE(QTest::qWaitFor([&] { return page->paints > before; }, 5000));
            }
        }
        // Whatever was queued behind the paints has run.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        if (c.reported) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].window, QSize(700, 500));
            EXPECT_GT(reports[0].childPaintsThen, 0) << "reported before the page's children were painted";
        } else {
            EXPECT_TRUE(reports.empty());
        }
        window.reset();
        // A watch that saw nothing yet goes on waiting for a widget of its name.
        if (!c.reported) {
            QWidget other;
            other.setObjectName(c.watched);
            other.resize(100, 100);
            other.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 5000));
            EXPECT_EQ(reports[0].window, QSize(100, 100));
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        }
    }
}

} // namespace
} // namespace vm
