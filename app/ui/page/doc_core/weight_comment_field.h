#pragma once
// The weight comment field, as every weighing page shows it.

#include "utils/obs.h"

#include <QString>

#include <functional>
#include <optional>

namespace vw {
class AppTextField;
class AppTextFieldContent;
} // namespace vw

namespace vm::doc_view {

inline constexpr int kWeightCommentMaxLength = 200;

// "Комментировать ручной ввод веса": required, a run of blanks typed or
// pasted becomes one, at most 200 characters; `comment` is the page's
// comment as it is now (none: the field starts empty and marked).
vw::AppTextFieldContent *weightCommentField(const std::optional<QString> &comment,
                                            std::function<void(const QString &)> onChanged);

// The field shows the page's comment whenever it differs from what the field
// holds (blanks around it aside): a reweighing that drops the comment
// empties the field, a re-read comment is shown.
[[nodiscard]] Subscription followWeightComment(vw::AppTextField *field, Obs<std::optional<QString>> &comment);

} // namespace vm::doc_view
