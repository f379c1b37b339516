// The editor of a trip's container groups in its dialog, as a weigher fills
// its rows in.

#include "indicator/coro_outcome.h"
#include "pages/trip_con_groups_fixture.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_con_group_views.h"
#include "ui/theme/app_themes.h"
#include "ui/ui_test_support.h"
#include "ui/widget/model_variant.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class TripConGroupEditorTest : public TripConGroupsTest {
protected:
    FakeTimerFactory timers;
};

// A row of the first weighing's editor is drawn anew when its «Подразделение»
// is chosen: «Поле» then offers that subdivision's fields and shows the one
// taken (its only one), and «Клетка» is filled (the field's only lot) and enabled.
TEST_F(TripConGroupEditorTest, theFirstEditorsRowIsDrawnAnewWhenItsSubdivisionIsChosen)
{
    vw::setAnimationsEnabled(false);
    vw::NorvTheme::instance().reset();
    initAppThemes([] { return std::optional<int>(2); });
    vw::setTimerFactory(&timers);
    auto window = std::make_unique<QWidget>();
    window->resize(1280, 768);
    window->show();
    vw::setMainWindow(window.get());
    const auto named = [&](const QString &name) -> QWidget * {
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    };
    // The drop-down of row 0 under that caption, as the row is drawn now.
    const auto field = [&](const QString &caption) -> vw::AppDropdown * {
        QWidget *row = named(u"vm.conGroup.row0"_s);
        if (!row)
            return nullptr;
        for (QWidget *w : row->findChildren<QWidget *>()) {
            auto *content = dynamic_cast<vw::AppDropdownContent *>(w);
            const QLabel *title = content ? content->findChild<QLabel *>(u"vw.caption"_s) : nullptr;
            if (title && title->text() == caption)
                return content->dropdown();
        }
        return nullptr;
    };
    const auto offered = [](vw::AppDropdown *d) {
        QStringList labels;
        for (const QVariant &item : d->logic().defaultFind(QString()))
            labels << d->logic().labelOf(item);
        return labels;
    };
    // Opened by a click and the item of that label taken, as a weigher does.
    const auto choose = [&](vw::AppDropdown *d, const QString &label) {
        ASSERT_TRUE(d);
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(10, d->height() / 2));
        ASSERT_TRUE(waitFor([&] { return d->logic().isOpen() && d->logic().results(); }));
        const std::vector<QVariant> &results = *d->logic().results();
        const auto at = std::ranges::find_if(results, [&](const QVariant &v) { return d->logic().labelOf(v) == label; });
        ASSERT_NE(at, results.end()) << label.toStdString();
        d->logic().choose(int(at - results.begin()));
        settle();
    };
    WidgetConGroupDialogs shown(*store, window.get());
    auto edit = std::make_shared<TripConGroupEdit>(TripConGroupLinks{*store, *docs, *sys}, TripConGroupEdit::Kind::first, tripId);
    edit->start();
    auto result = start(shown.editDialog(edit));
    ASSERT_TRUE(waitFor([&] { return named(u"vm.conGroup.add"_s) != nullptr; }));
    QTest::mouseClick(named(u"vm.conGroup.add"_s), Qt::LeftButton);
    settle();
    const QString subdivision = u"Подразделение"_s, plot = u"Поле"_s, cell = u"Клетка"_s;
    ASSERT_TRUE(field(subdivision));
    EXPECT_EQ(offered(field(plot)), (QStringList{u"F7 (Отд 1)"_s, u"F8 (Отд 2)"_s, u"F9 (Отд 2)"_s}));
    EXPECT_FALSE(field(cell)->isEnabled()) << "no field yet";

    struct Case {
        QString subdivision;
        QStringList fields;
        std::optional<qint64> field, lot;   // shown, none: empty
    };
    const Case cases[] = {
        {u"Отд 1"_s, {u"F7 (Отд 1)"_s}, 70, 8},
        {u"Отд 2"_s, {u"F8 (Отд 2)"_s, u"F9 (Отд 2)"_s}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subdivision.toStdString());
        choose(field(subdivision), c.subdivision);
        ASSERT_TRUE(field(plot));
        EXPECT_EQ(offered(field(plot)), c.fields);
        const auto plan = modelOf<HarvPlanModel>(field(plot)->logic().value());
        EXPECT_EQ(plan ? std::optional(plan->fieldId) : std::nullopt, c.field);
        const auto lot = modelOf<HarvLotModel>(field(cell)->logic().value());
        EXPECT_EQ(lot ? std::optional(lot->id) : std::nullopt, c.lot);
        EXPECT_EQ(field(cell)->isEnabled(), c.field.has_value());
        EXPECT_EQ(edit->rows()[0].fieldId, c.field);
        EXPECT_EQ(edit->rows()[0].harvLotId, c.lot);
    }
    QTest::mouseClick(named(u"vm.conGroup.cancel"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result->done; }));
    window.reset();
    settle();
    vw::setMainWindow(nullptr);
    vw::setTimerFactory(nullptr);
}

} // namespace
} // namespace vm::test
