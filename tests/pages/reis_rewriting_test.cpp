// The harvest trip page while a hard download rewrites every document with
// the server's version.

#include "hreestr_reis_fixture.h"

#include "domain/store/wp_store/wp_docs_loader.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/widget/rewriting_gate.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// An administrator's "Редактировать документ", the trip's other edit buttons
// and its "Отработать" are greyed with the reason while the hard download
// runs, and come back when it ends: what they would write now would be
// written under it.
TEST_F(HreestrReisViewTest, duringAHardDownload_theEditAndPostingButtonsAreGreyedWithTheReason)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    admin.signDocs = true;
    store->currentUser.set(admin);
    auto page = openStored(repo->addDocHreestrReis(trip(DocStatuses::closed)));
    show(*page);
    const auto post = [this] {
        return view->findChild<vw::AppButton *>(u"vm.introduce.button.%1"_s.arg(int(IntroduceAction::post)));
    };
    const auto state = [](const vw::AppButton *b) { return std::pair(b && b->isActive(), b ? b->toolTip() : QString()); };
    const QStringList edits = {u"vm.reisEditTickets"_s, u"vm.reisEditDocument"_s};
    for (const QString &name : edits)
        ASSERT_EQ(state(button(name)), std::pair(true, QString())) << qPrintable(name);
    ASSERT_EQ(state(post()), std::pair(true, QString()));

    store->docsLoader().rewriting.set(true);
    settle();
    for (const QString &name : edits)
        EXPECT_EQ(state(button(name)), std::pair(false, rewritingReason())) << qPrintable(name);
    EXPECT_EQ(state(post()), std::pair(false, rewritingReason()));

    store->docsLoader().rewriting.set(false);
    settle();
    for (const QString &name : edits)
        EXPECT_EQ(state(button(name)), std::pair(true, QString())) << qPrintable(name);
    EXPECT_EQ(state(post()), std::pair(true, QString()));
    view.reset();
    settle();
}

} // namespace
} // namespace vm::test
