#pragma once

#include "device_connection/options/advanced_options_controller.h"

#include <QWidget>

namespace vm {

// The editor of a protocol's advanced options on the settings page: one
// titled control per option by its kind. Changes go straight into the
// option objects through the controller.
class AdvancedOptionsWidget final : public QWidget {
public:
    AdvancedOptionsWidget(AdvancedOptionsController &controller, QStringList titles, QList<QStringList> captionTexts,
                          QWidget *parent = nullptr);

    static QString blobFormatMessage() { return QStringLiteral("Не верный формат (пример: xFFxD1 )"); }

private:
    void rebuild();

    AdvancedOptionsController &m_controller;
    QStringList m_titles;
    QList<QStringList> m_captionTexts;
};

} // namespace vm
