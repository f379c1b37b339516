#pragma once
// What the trip lists' sections and dialogs build alike: the head of a
// section with its actions, the deleted row's colour, the character filter of
// their fields and the holder that keeps a dialog's state as long as its body.

#include "utils/obs.h"
#include "vorn_widgets/utils/input_formatters.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace vw {
class AppButton;
class AppDialog;
struct DialogSetup;
} // namespace vw

namespace vm {

// Grey 350 of the standard palette: the background of a deleted row.
inline const QColor kTripListDeletedRowColor = QColor(0xD6, 0xD6, 0xD6);

// Keeps the characters `allowed` takes and refuses an edit beyond `maxLength`.
vw::TextInputFormatters tripListChars(std::function<bool(QChar)> allowed, int maxLength);
bool tripListAsciiDigit(QChar c);

// Empty room of a dialog's column.
QWidget *tripListGap(int height);

// Owns what a dialog's widgets point at, and drops their subscriptions first.
template <typename T>
class TripListHolder final : public QObject {
public:
    TripListHolder(std::shared_ptr<T> value, QObject *parent) : QObject(parent), value(std::move(value)) {}
    ~TripListHolder() override { subscriptions.clear(); }
    std::shared_ptr<T> value;
    std::vector<Subscription> subscriptions;
};

// The head of a section: its count title on the left, its actions after a stretch.
struct TripSectionHead {
    QWidget *widget = nullptr;
    QHBoxLayout *row = nullptr;
    QLabel *title = nullptr;
};
TripSectionHead tripSectionHead();

// A section's text button with a plus sign.
vw::AppButton *tripSectionAddButton(const QString &text, std::function<void()> onPressed);

// The grey card of a record's ids beside a dialog's title ("Srv: 12 Local: 3"),
// selectable, with the history button when `onHistory` is given.
QWidget *tripIdCard(const QString &text, std::function<void()> onHistory, const QString &historyText,
                    const QString &historyName);

// A dialog its state closes: the state's `onClosed(saved)` closes it, while it
// is still there, with whether it saved.
vw::AppDialog *tripClosingDialog(vw::DialogSetup setup, std::function<void(bool saved)> &onClosed);

// An action of a section closed for changes keeps its place, unseen; a
// read-only page has none.
void showTripSectionAction(vw::AppButton *button, bool readonly, bool editable);

} // namespace vm
