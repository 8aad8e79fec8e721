#pragma once

#include "platform/desktop/modal_select_option.h"

#include <QList>
#include <QString>
#include <QStringList>

class TavviStrings;
struct TavviSession;

// One choice of the project's visual style: the style id, its label and the address of its
// cover picture (empty for none; TavviStyleCover shows it).
struct TavviStyleOption
{
    QString value;
    QString label;
    QString coverUrl;

    // The entry of the style select field, of a text value, with the loaded cover (see
    // TavviStyleCover::icon) as its leading picture.
    ModalSelectOption selectOption(const QIcon &cover = {}) const;
};

// The labels of the four built-in styles, in their fixed order.
QStringList tavviStyleLabels(const TavviStrings &strings);

// The style choices: the session's entries in list order ("category · label", the label in
// the table's language, else the id), or the four built-in styles when it lists none; a current
// id that no option has comes first, labelled by itself. Empty ids are never offered.
QList<TavviStyleOption>
tavviStyleOptions(const TavviSession &session, const TavviStrings &strings, const QString &current);
