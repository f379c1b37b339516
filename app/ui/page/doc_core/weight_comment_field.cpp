/*
 * Builds the comment field and ties it to the page's value: edits leave through the callback, and
 * changes come back through a subscription.
 */
#include "ui/page/doc_core/weight_comment_field.h"

#include "vorn_widgets/utils/input_formatters.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QPointer>

#include <memory>

namespace vm::doc_view {

using namespace vw;

AppTextFieldContent *weightCommentField(const std::optional<QString> &comment,
                                        std::function<void(const QString &)> onChanged)
{
    return new AppTextFieldContent(
        QStringLiteral("Комментировать ручной ввод веса"),
        TextFieldSetup{.initialValue = comment,
                       .inputFormatters = {std::make_shared<SingleBlankTextInputFormatter>(kWeightCommentMaxLength)},
                       .onChanged = std::move(onChanged),
                       .required = true});
}

Subscription followWeightComment(AppTextField *field, Obs<std::optional<QString>> &comment)
{
    // The subscription does not own the field; the QPointer turns null when the field is deleted,
    // and later changes are then ignored.
    return comment.subscribe([field = QPointer<AppTextField>(field)](const std::optional<QString> &value) {
        if (!field)
            return;
        const QString shown = value.value_or(QString());
        // With "груз " typed and "груз" held, the trimmed texts agree, so the field is not
        // rewritten and the blank survives.
        if (field->text().trimmed() != shown)
            field->setText(shown);
    });
}

} // namespace vm::doc_view
