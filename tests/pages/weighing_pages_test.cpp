// What every weighing page holds to alike: a typed weight within the scale's
// range, the shift date of what is made in a night's hours after midnight,
// and the scale's refusal whole in the window where the weigher looks.

#include "weighing_pages.h"

#include <QLineEdit>

namespace vm::test {
namespace {

using Page = WeighingPagesTest::Page;

const char *pageName(Page page)
{
    switch (page) {
    case Page::shipment: return "shipment";
    case Page::trip: return "trip";
    case Page::receipt: return "receipt";
    case Page::movement: return "movement";
    case Page::tare: return "tare entry";
    }
    return "?";
}

// A mechanical platform: every weight field is typed into.
class TypedWeightPagesTest : public WeighingPagesTest {
protected:
    void SetUp() override
    {
        WeighingPagesTest::SetUp();
        settings.m_weighing.platform = WeighingPlatform::mechanical;
        runVoid(settingsStore->realoadSettings({.all = true}));
        // A tare entry is saved within a shift.
        using namespace std::chrono;
        store->workShiftList.assign({WorkShiftModel{.id = 1, .zskId = 3, .shiftNumb = 1, .timefrom = hours(0),
                                                    .timeto = hours(23) + minutes(59)}});
    }

    // The weight the page holds, which its save writes.
    static std::optional<double> held(Page page, PageController &controller, bool gross)
    {
        switch (page) {
        case Page::shipment: {
            auto &c = dynamic_cast<DocsConcreteOutcomePageController &>(controller);
            return (gross ? c.brutto : c.tara).value();
        }
        case Page::trip: {
            auto &c = dynamic_cast<DocsConcreteHreestrReisPageController &>(controller);
            return (gross ? c.brutto : c.tara).value();
        }
        case Page::receipt:
        case Page::movement: {
            auto &c = dynamic_cast<MovePageBase &>(controller);
            return (gross ? c.brutto : c.tara).value();
        }
        case Page::tare: return dynamic_cast<DocsConcreteTaraPageController &>(controller).tara.value();
        }
        return std::nullopt;
    }
    // The weight of the page's one document (or of its new tare entry) in the database.
    std::optional<double> stored(Page page, bool gross)
    {
        switch (page) {
        case Page::shipment: {
            const OutcomeModel m = repo->getDocOutcomeList().back();
            return gross ? m.brutto : m.tara;
        }
        case Page::trip: {
            const HreestrReisModel m = repo->getDocHreestrReisList().back();
            return gross ? m.brutto : m.tara;
        }
        case Page::receipt: {
            const ProdIncomeModel m = repo->getDocProdIncomeList().back();
            return gross ? m.brutto : m.tara;
        }
        case Page::movement: {
            const InmoveModel m = repo->getDocInmoveList().back();
            return gross ? m.brutto : m.tara;
        }
        case Page::tare: {
            const QList<TaraModel> all = repo->getDocTaraAllList();
            return all.isEmpty() ? std::nullopt : std::optional(all.back().wVal);
        }
        }
        return std::nullopt;
    }

    // A trip in work is stored a second after its last weight change; a
    // tare entry by its save button, once its vehicle and driver are chosen.
    void storeWeight(Page page, Shown &shown)
    {
        if (page == Page::trip) {
            timers->advanceMs(DocPageLifecycle::kWeightSaveDelayMs);
            settle();
            return;
        }
        ASSERT_EQ(page, Page::tare);
        auto &tare = dynamic_cast<DocsConcreteTaraPageController &>(*shown.controller);
        tare.onTransportSelected(store->transportList.value().front());
        tare.onDriverSelected(store->driverList.value().front());
        auto *save = dynamic_cast<vw::AppButton *>(shown.view->findChild<QWidget *>(u"vm.tareSave"_s));
        ASSERT_TRUE(save);
        ASSERT_TRUE(save->isActive());
        save->press();
        settle();
    }
};

// The weigher's keys go into the weight field one by one, as typed: the key
// that would carry the weight beyond the scale's range (1 000 000 kg) is
// refused with its reason under that weight, the field keeps the weight it
// held, and that is what the page stores. The next key taken takes the reason away.
TEST_F(TypedWeightPagesTest, aKeyCarryingATypedWeightBeyondTheScalesRangeIsRefusedWithItsReason_andNothingBeyondIsStored)
{
    struct Case {
        Page page;
        bool gross;
        // The fixture's shipment, receipt and movement lack their materials,
        // stores and parties: they may not be applied, and the weight their
        // page holds stands for what it would store.
        bool applied;
    };
    const Case cases[] = {
        {Page::shipment, true, false}, {Page::shipment, false, false}, {Page::trip, true, true},
        {Page::receipt, true, false},  {Page::receipt, false, false},  {Page::movement, true, false},
        {Page::movement, false, false}, {Page::tare, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(pageName(c.page)) + (c.gross ? ", gross" : ", tare"));
        Shown shown = show(c.page, S::inWork, false);
        QWidget *view = shown.view.get();
        vw::AppTextField *field = textField(view, c.gross ? u"vm.bruttoField"_s : u"vm.taraField"_s);
        ASSERT_TRUE(field);
        QLineEdit *edit = field->lineEdit();
        ASSERT_FALSE(edit->isReadOnly());
        edit->setFocus();
        edit->selectAll();

        // The bound itself is a weight.
        QTest::keyClicks(edit, u"1000000"_s);
        EXPECT_EQ(edit->text(), u"1000000"_s);
        EXPECT_EQ(failureShown(view), QString());
        QTest::keyClicks(edit, u"0"_s);
        EXPECT_EQ(edit->text(), u"1000000"_s);
        EXPECT_EQ(failureShown(view),
                  u"Введённый вес не принят: 10000000 вне диапазона весов (от −1000000 до 1000000)."_s);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), u"100000"_s);
        EXPECT_EQ(failureShown(view), QString()) << "a weight taken again";

        // The eleven nines of a slip: six go in.
        edit->selectAll();
        QTest::keyClicks(edit, u"99999999999"_s);
        EXPECT_EQ(edit->text(), u"999999"_s);
        EXPECT_EQ(failureShown(view),
                  u"Введённый вес не принят: 9999999 вне диапазона весов (от −1000000 до 1000000)."_s);
        EXPECT_EQ(held(c.page, *shown.controller, c.gross), 999999.0);
        if (c.applied) {
            ASSERT_NO_FATAL_FAILURE(storeWeight(c.page, shown));
            EXPECT_EQ(stored(c.page, c.gross), 999999.0);
        }

        shown.view.reset();
        shown.controller->close();
        settle();
    }
}

// A night shift 20:00 to 08:00 and a day shift 08:00 to 20:00, and the
// night's shift journal "Смена № 2 за 28.12.2026".
class ShiftDatePagesTest : public WeighingPagesTest {
protected:
    void SetUp() override
    {
        WeighingPagesTest::SetUp();
        store->workShiftList.assign({day, night});
        IreestrModel nightJournal;
        nightJournal.zskId = 3;
        nightJournal.wshiftId = night.id;
        nightJournal.docDate = DateTime::fromParts(2026, 12, 28, 20, 5);
        journalId = repo->addDocIreestr(nightJournal);
    }

    // The shift date the page shows.
    static QString dateShown(Page page, QWidget *view)
    {
        return fieldText(view, page == Page::tare ? u"vm.tareDate"_s : u"vm.moveDocDate"_s);
    }
    static std::optional<WorkShiftModel> shiftChosen(Page page, PageController &controller)
    {
        if (page == Page::tare)
            return dynamic_cast<DocsConcreteTaraPageController &>(controller).selectedWorkShift.value();
        return dynamic_cast<MovePageBase &>(controller).selectedWorkShift.value();
    }

    // Stores the page's new document or entry and gives its stored shift and shift date.
    std::pair<qint64, DateTime> save(Page page, PageController &controller)
    {
        switch (page) {
        case Page::receipt:
        case Page::movement: {
            auto &move = dynamic_cast<MovePageBase &>(controller);
            EXPECT_TRUE(valueOf(run(move.onApplyTap(u"AppButton.apply"_s))));
            if (page == Page::receipt) {
                const ProdIncomeModel m = repo->getDocProdIncomeList().back();
                EXPECT_EQ(m.ireestrLocalId, journalId);
                return {m.wshiftId, m.docDate};
            }
            const InmoveModel m = repo->getDocInmoveList().back();
            EXPECT_EQ(m.ireestrLocalId, journalId);
            return {m.wshiftId, m.docDate};
        }
        case Page::tare: {
            auto &tare = dynamic_cast<DocsConcreteTaraPageController &>(controller);
            tare.onTransportSelected(store->transportList.value().front());
            tare.onDriverSelected(store->driverList.value().front());
            tare.tara.set(10000);
            tare.onWeightChanged();
            runVoid(tare.onSaveTap());
            const TaraModel m = repo->getDocTaraAllList().back();
            return {m.wshiftId, m.whiftDate.value_or(DateTime())};
        }
        default: ADD_FAILURE() << "no new document of this page"; return {};
        }
    }

    const WorkShiftModel day{.id = 1, .zskId = 3, .shiftNumb = 1, .timefrom = std::chrono::hours(8),
                             .timeto = std::chrono::hours(20)};
    const WorkShiftModel night{.id = 2, .zskId = 3, .shiftNumb = 2, .timefrom = std::chrono::hours(20),
                               .timeto = std::chrono::hours(8), .signNight = true};
};

// What is made in a night shift is dated the evening the night began, also
// in its hours after midnight, by the rule the shift registries keep: a
// receipt, a movement and a tare entry made at 07:40 on 29.12 belong to the
// night of 28.12 (its journal's); one made at 20:30 on 28.12 too, and the day
// shift's noon is its own day. A shift chosen by hand brings its own date.
TEST_F(ShiftDatePagesTest, aDocumentOrEntryMadeInANightsHoursAfterMidnightIsDatedTheEveningTheNightBegan)
{
    struct Case {
        Page page;
        DateTime now;
        qint64 shift;
        QString shown;
        // The stored shift date: a receipt's is the day, the others keep the time of day.
        DateTime stored;
    };
    const DateTime morning = DateTime::fromParts(2026, 12, 29, 7, 40);
    const DateTime evening = DateTime::fromParts(2026, 12, 28, 20, 30);
    const DateTime noon = DateTime::fromParts(2026, 12, 29, 12, 0);
    const Case cases[] = {
        {Page::receipt, morning, 2, u"28.12.2026"_s, DateTime::fromParts(2026, 12, 28)},
        {Page::receipt, evening, 2, u"28.12.2026"_s, DateTime::fromParts(2026, 12, 28)},
        {Page::receipt, noon, 1, u"29.12.2026"_s, DateTime::fromParts(2026, 12, 29)},
        {Page::movement, morning, 2, u"28.12.2026"_s, DateTime::fromParts(2026, 12, 28, 7, 40)},
        {Page::movement, evening, 2, u"28.12.2026"_s, evening},
        {Page::movement, noon, 1, u"29.12.2026"_s, noon},
        {Page::tare, morning, 2, u"28.12.2026"_s, DateTime::fromParts(2026, 12, 28, 7, 40)},
        {Page::tare, evening, 2, u"28.12.2026"_s, evening},
        {Page::tare, noon, 1, u"29.12.2026"_s, noon},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(pageName(c.page)) + " at " + c.now.toQDateTime().toString(u"dd.MM HH:mm"_s).toStdString());
        clock.set(c.now);
        Shown shown = showNew(c.page);
        ASSERT_TRUE(shiftChosen(c.page, *shown.controller));
        EXPECT_EQ(shiftChosen(c.page, *shown.controller)->id, c.shift);
        EXPECT_EQ(dateShown(c.page, shown.view.get()), c.shown);
        if (c.now == morning) {
            // The day shift chosen by hand is this morning's day; the night again the evening before.
            auto choose = [&](const WorkShiftModel &shift) {
                if (c.page == Page::tare)
                    dynamic_cast<DocsConcreteTaraPageController &>(*shown.controller).onWorkShiftSelected(shift);
                else
                    dynamic_cast<MovePageBase &>(*shown.controller).onWorkShiftSelected(shift);
                settle();
            };
            choose(day);
            EXPECT_EQ(dateShown(c.page, shown.view.get()), u"29.12.2026"_s);
            choose(night);
            EXPECT_EQ(dateShown(c.page, shown.view.get()), u"28.12.2026"_s);
        }
        const auto [shift, date] = save(c.page, *shown.controller);
        EXPECT_EQ(shift, c.shift);
        EXPECT_EQ(date, c.stored);
        shown.view.reset();
        shown.controller->close();
        settle();
    }
}

// A picked date stays, whatever shift is chosen after it.
TEST_F(ShiftDatePagesTest, aPickedShiftDateStaysWhenAnotherShiftIsChosen)
{
    clock.set(DateTime::fromParts(2026, 12, 29, 7, 40));
    for (const Page page : {Page::receipt, Page::movement, Page::tare}) {
        SCOPED_TRACE(pageName(page));
        Shown shown = showNew(page);
        dialogs->dateAnswers.push_back(DateTime::fromParts(2026, 12, 27));
        if (page == Page::tare) {
            auto &tare = dynamic_cast<DocsConcreteTaraPageController &>(*shown.controller);
            runVoid(tare.onDatePressed());
            tare.onWorkShiftSelected(day);
        } else {
            auto &move = dynamic_cast<MovePageBase &>(*shown.controller);
            runVoid(move.onDocDateTap());
            move.onWorkShiftSelected(day);
        }
        settle();
        EXPECT_EQ(dateShown(page, shown.view.get()), u"27.12.2026"_s);
        shown.view.reset();
        shown.controller->close();
        settle();
    }
}

// Whether the widget lies whole inside each widget it is drawn in, up to the
// window: inside a scroll area's viewport, a part scrolled away is not seen.
::testing::AssertionResult wholeInView(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        const QRect shown(up == window ? QPoint(0, 0) : up->mapTo(window, QPoint(0, 0)), up->size());
        if (!shown.contains(rect))
            return ::testing::AssertionFailure()
                   << "drawn at (" << rect.x() << ", " << rect.y() << ") " << rect.width() << "×" << rect.height()
                   << ", outside " << up->metaObject()->className() << " (" << shown.x() << ", " << shown.y() << ") "
                   << shown.width() << "×" << shown.height();
    }
    return ::testing::AssertionSuccess();
}

// The scale's refusal of a garbled reading, whole in the window beside the
// weight asked for, on every weighing page, at 1280×800 and at the smallest
// window (640×480): not below the window's edge, not cut short.
class ScaleRefusalPagesTest : public ScaleLinePagesTest {};

TEST_F(ScaleRefusalPagesTest, theScalesRefusalIsWholeInTheWindowBesideTheWeightAskedFor)
{
    struct Case {
        Page page;
        bool gross;
    };
    const Case cases[] = {
        {Page::shipment, true}, {Page::shipment, false}, {Page::trip, true},     {Page::receipt, true},
        {Page::receipt, false}, {Page::movement, true},  {Page::movement, false}, {Page::tare, false},
    };
    indicator->setWeight(99999999999.0);
    for (const QSize size : {QSize(1280, 800), QSize(640, 480)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(pageName(c.page)) + (c.gross ? ", gross, " : ", tare, ")
                         + std::to_string(size.width()));
            Shown shown = show(c.page, S::inWork, false, size);
            ASSERT_NO_FATAL_FAILURE(weigh(shown.view.get(), c.gross, u"99999999999"_s));
            settle();
            const auto *label = shown.view->findChild<QLabel *>(u"vm.scaleFailure"_s);
            ASSERT_TRUE(label);
            EXPECT_TRUE(label->text().endsWith(u"Проверьте индикатор и линию связи."_s))
                << failureShown(shown.view.get()).toStdString();
            EXPECT_TRUE(label->isVisible());
            EXPECT_TRUE(wholeInView(label));
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line of the text drawn";
            shown.view.reset();
            shown.controller->close();
            settle();
        }
    }
}

} // namespace
} // namespace vm::test
