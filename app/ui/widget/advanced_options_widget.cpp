/*
 * Builds a column of editors from the controller's options: rows to tap for a choice, a filtered
 * text field with a format message for the other kinds. A tap on a choice goes to the controller
 * and then rebuilds the whole column from its new state. Typing goes to the controller without a
 * rebuild, so the field being edited stays in place. Titles and captions are matched to options by
 * index and may be shorter than the option list.
 */
#include "ui/widget/advanced_options_widget.h"

#include "ui/theme/app_themes.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/tap_area.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace vm {

namespace {

// Typing by the option's kind.
class OptionInput final : public vw::TextInputFormatter {
public:
    explicit OptionInput(AdvancedOptionTypes type) : m_type(type) {}
    vw::EditingValue formatEditUpdate(const vw::EditingValue &, const vw::EditingValue &newValue) override
    {
        // If the filter leaves the text alone, the new value is returned whole, with its caret
        // where the user has it. If it drops something, say 12a becomes 12, the old caret position
        // may no longer fit, so the caret goes to the end.
        const QString kept = AdvancedOptionsController::filterInput(m_type, newValue.text);
        return kept == newValue.text ? newValue : vw::EditingValue::caretAtEnd(kept);
    }

private:
    AdvancedOptionTypes m_type;
};

// A stripe beside choice rows, red while a required choice is empty.
class Stripe final : public QWidget {
public:
    // The mark is fixed for the life of the stripe; after a choice is tapped, rebuild creates a
    // new stripe with the current state. The colours are read from the theme at each paint.
    explicit Stripe(bool marked) : m_marked(marked) { setFixedWidth(4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_marked ? vw::theme().badColor() : vw::theme().outlineColor());
    }

private:
    bool m_marked;
};

} // namespace

AdvancedOptionsWidget::AdvancedOptionsWidget(AdvancedOptionsController &controller, QStringList titles,
                                             QList<QStringList> captionTexts, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_titles(std::move(titles)), m_captionTexts(std::move(captionTexts))
{
    // The layout has to be installed before rebuild runs, because rebuild fetches it through
    // layout() and casts it to QVBoxLayout.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    rebuild();
}

void AdvancedOptionsWidget::rebuild()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        // A rebuild can start inside the tap handler of a row that is being removed here.
        // deleteLater keeps that row alive until control is back in the event loop; a plain delete
        // would destroy it while its handler is still running.
        if (QWidget *w = item->widget())
            w->deleteLater();
        // takeAt passes ownership of the layout item to the caller, and deleting the item does not
        // delete its widget.
        delete item;
    }
    const vw::AppThemeI &t = vw::theme();
    for (int i = 0; i < m_controller.count(); ++i) {
        auto *title = new QLabel(i < m_titles.size() ? m_titles[i] : QString());
        title->setFont(t.getCaptionTextStyle().font());
        column->addWidget(title);
        column->addWidget(vw::makeDivider());
        const AdvancedOption &option = m_controller.values()[i];
        const AdvancedOptionTypes type = option.type();
        if (type == AdvancedOptionTypes::Choice) {
            auto *rows = new QWidget;
            auto *rowsLayout = new QHBoxLayout(rows);
            rowsLayout->setContentsMargins(0, 0, 0, 0);
            rowsLayout->addWidget(new Stripe(m_controller.isMissing(i)));
            auto *choices = new QVBoxLayout;
            const QStringList captions = i < m_captionTexts.size() ? m_captionTexts[i] : QStringList{};
            // The longer of the two caption lists decides the number of rows. With 2 captions
            // passed in and 3 in the descriptions there are 3 rows, the last with an empty label.
            // When the descriptions have captions, they need an entry for each option index.
            const int positions = std::max<int>(captions.size(),
                                                m_controller.descriptions().captions ? m_controller.descriptions().captions->at(i).size() : 0);
            // A single position is shown as a check box, several as radio buttons.
            const bool checkBox = positions == 1;
            for (int j = 0; j < positions; ++j) {
                const bool chosen = option.choiceValue() == j;
                auto *row = new vw::TapArea([this, i, j] {
                    m_controller.tapChoice(i, j);
                    rebuild();
                });
                // Both numbers count from zero: vm.optionChoice.0.2 is the third row of the first
                // option.
                row->setObjectName(QStringLiteral("vm.optionChoice.%1.%2").arg(i).arg(j));
                auto *rl = new QHBoxLayout(row);
                rl->setContentsMargins(4, 2, 4, 2);
                auto *icon = new QLabel;
                const vw::Icon glyph = checkBox ? (chosen ? vw::Icon::CheckBoxOn : vw::Icon::CheckBoxOff)
                                                : (chosen ? vw::Icon::RadioOn : vw::Icon::RadioOff);
                icon->setPixmap(vw::iconPixmap(glyph, chosen ? t.primaryColor() : t.greyTextColor(), 20,
                                               devicePixelRatioF()));
                rl->addWidget(icon);
                rl->addWidget(new QLabel(j < captions.size() ? captions[j] : QString()), 1);
                choices->addWidget(row);
            }
            rowsLayout->addLayout(choices, 1);
            column->addWidget(rows);
            continue;
        }
        // The message is created for every text option, but it is shown only for Blob; for the
        // other kinds it stays hidden.
        auto *message = new QLabel(blobFormatMessage());
        message->setObjectName(QStringLiteral("vm.optionBlobMessage.%1").arg(i));
        QPalette pal = message->palette();
        pal.setColor(QPalette::WindowText, t.badColor());
        message->setPalette(pal);
        const QString initial = AdvancedOptionsController::initialText(option);
        // The change handler holds plain pointers to this widget and to the message. Field and
        // message are removed by the same rebuild, so neither should be kept beyond it.
        auto *field = new vw::AppTextField(vw::TextFieldSetup{
            .initialValue = initial,
            .inputFormatters = {std::make_shared<OptionInput>(type)},
            .onChanged = [this, i, message, type](const QString &text) {
                if (type == AdvancedOptionTypes::Blob)
                    message->setVisible(!m_controller.setBlobText(i, text));
                else
                    m_controller.setText(i, text);
            },
            .required = m_controller.isMissing(i)});
        field->setObjectName(QStringLiteral("vm.optionField.%1").arg(i));
        column->addWidget(field);
        // Adding the message to the column gives it a parent before setVisible is called. A widget
        // shown without a parent would open as a window of its own.
        column->addWidget(message);
        // The blob text is checked when first shown as well.
        message->setVisible(type == AdvancedOptionTypes::Blob && !AdvancedOptionsController::isValidBlobText(initial));
    }
}

} // namespace vm
