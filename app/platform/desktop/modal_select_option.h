#pragma once

#include <QIcon>
#include <QString>
#include <QVariant>

#include <utility>

// One entry of a ModalSelectField. The value is held as a QVariant so that one field serves
// texts, booleans, numbers and enumerations; of<T>() and ModalSelectField's typed helpers keep
// callers typed.
struct ModalSelectOption
{
    QVariant value;
    QString label;
    // Shown before the label in the menu.
    QIcon leading;
    // A second line under the label in the menu; empty for none.
    QString description;
    // A disabled option is shown but cannot be chosen.
    bool enabled = true;

    template <class T>
    static ModalSelectOption
    of(const T &value, QString label, QString description = {}, bool enabled = true)
    {
        ModalSelectOption option;
        option.value = QVariant::fromValue(value);
        option.label = std::move(label);
        option.description = std::move(description);
        option.enabled = enabled;
        return option;
    }
};
