/*
 * Holds the state and rules shared by the box dialogs. The constructor fills the fields from the
 * stored box or the first lot, and each later choice goes through a handler that ends in
 * validate(), which alone decides whether saving is enabled. A new number is first only
 * remembered; the derived dialog applies it with edited() and calls commitNewNumber() once the box
 * is stored. The dialog ends through finish(), which counts once.
 */
#include "ui/page/boxes/box_dialog_state.h"

#include "utils/ascii_digit.h"

#include "domain/store/wp_sys_store.h"
#include "ui/page/boxes/box_rules.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/router/page_life.h"

namespace vm {

namespace {

// Drops whatever is not an ASCII digit, then keeps the first three: "1a234" gives "123".
QString boxDialogDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits += c;
    }
    return digits.left(3);
}

} // namespace

BoxDialogState::BoxDialogState(Links links, Facts facts) : m_links(std::move(links)), m_facts(std::move(facts))
{
    const SessionLists &lists = m_links.session;
    if (m_facts.box) {
        const DialogBox &b = *m_facts.box;
        lot.set(findById(itemsOf(lists.harvLotList), b.harvLotId));
        packageType.set(findById(itemsOf(lists.packageTypeList), b.typeId));
        percentText.set(b.percent ? QString::number(*b.percent) : QString());
        numberText.set(QString::number(b.number));
    } else {
        lot.set(m_facts.firstLot);
    }
    // A new box has no package type yet, so it starts with saving disabled.
    validate();
}

BoxDialogState::~BoxDialogState() = default;

QString BoxDialogState::title() const
{
    if (!m_facts.box)
        return QStringLiteral("Добавление ящика");
    const QString number = QString::number(m_facts.box->number);
    // A box that is read-only or marked deleted gets the plain title, without the word for
    // editing.
    if (m_facts.readOnly || m_facts.box->signDel)
        return u"Ящик №" + number;
    return u"Редактирование ящика №" + number;
}

std::optional<QString> BoxDialogState::idsText() const
{
    if (!m_facts.box || !m_facts.isAdmin)
        return std::nullopt;
    QString text;
    if (m_facts.box->serverId)
        text = u"Srv: " + QString::number(*m_facts.box->serverId) + u' ';
    return text + u"Local: " + QString::number(m_facts.box->id);
}

bool BoxDialogState::showsHistory() const { return idsText().has_value() && !m_facts.fromChLog; }

bool BoxDialogState::showsNumberField() const
{
    if (!m_facts.box || !m_facts.isAdmin || m_facts.readOnly)
        return false;
    // An administrator gets the field when the box carries an error, or, where the page allows it,
    // when an update error is set.
    return m_facts.box->error.has_value() || (m_facts.numberOnUpdateError && updateError().has_value());
}

std::vector<BoxErrorLine> BoxDialogState::errorLines() const
{
    std::vector<BoxErrorLine> lines;
    if (m_facts.box && m_facts.box->error)
        lines.push_back({u"Ошибка документа: " + *m_facts.box->error, false});
    if (deleteError())
        lines.push_back({u"Ошибка удаления документа: " + *deleteError(), m_facts.isAdmin});
    if (updateError())
        lines.push_back({u"Ошибка корректировки документа: " + *updateError(), false});
    return lines;
}

std::optional<qint64> BoxDialogState::percent() const { return percentFromText(percentText()); }

void BoxDialogState::validate()
{
    // The percentage may be left empty, but lot and package type are required.
    saveEnabled.set(lot().has_value() && packageType().has_value() && percentAccepted(percent()));
}

void BoxDialogState::onLotChosen(std::optional<HarvLotModel> chosen)
{
    lot.set(std::move(chosen));
    validate();
}

void BoxDialogState::onPackageTypeChosen(std::optional<PackageTypeModel> chosen)
{
    packageType.set(std::move(chosen));
    validate();
}

void BoxDialogState::onPercentTyped(const QString &text)
{
    // Stores the filtered text, not the typed one. "250" passes the filter, and validate() then
    // disables saving.
    percentText.set(boxDialogDigits(text));
    validate();
}

void BoxDialogState::onQuickPercent(int value) { onPercentTyped(QString::number(value)); }

QCoro::Task<> BoxDialogState::onNumberTap()
{
    // Keeps the dialog state alive across the awaits below, even if the view lets go of it
    // meanwhile.
    const std::shared_ptr<BoxDialogState> keep = shared_from_this();
    PageLife &life = m_links.life;
    PageMessage question{QStringLiteral("Редактирование"), QStringLiteral("Сгенерировать новый номер коробки?"),
                         std::nullopt, PageMessage::Tone::none};
    if (!co_await life.guard(m_links.dialogs.confirm(std::move(question))))
        co_return;
    // A catch block cannot contain co_await, so the exception is stored here and shown after the
    // block.
    std::exception_ptr failure;
    try {
        m_newNumber = m_links.sys.getCheckedNextGlobalNum();
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await life.guard(m_links.dialogs.failure(failure, QStringLiteral("Номер ящика")));
        co_return;
    }
    // The number is only shown and remembered; cancelling the dialog leaves the global cursor
    // where it was.
    numberText.set(QString::number(*m_newNumber));
}

void BoxDialogState::commitNewNumber()
{
    // Without a newly taken number the box keeps its own, and the cursor must not move.
    if (m_newNumber)
        m_links.sys.toNextGlobalNum(*m_newNumber);
}

void BoxDialogState::spawn(QCoro::Task<> task) { m_links.life.spawn(std::move(task)); }

void BoxDialogState::finish(bool saved)
{
    // The first result stands. It is set before onClosed runs, so a cancel() coming from the
    // closing view returns here.
    if (m_result)
        return;
    m_result = saved;
    if (onClosed)
        onClosed(saved);
}

} // namespace vm
