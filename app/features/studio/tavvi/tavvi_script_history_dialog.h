#pragma once

#include "core/json.h"

#include <QWidget>

// The content of the script history dialog: per recorded script its time, its text and a
// restore button that pops the dialog with the entry's position; Cancel pops without one.
class TavviScriptHistoryDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 480;

    // entries: the episode's "scriptVersions" entries, newest first.
    // Texts and theme come from context, the widget that opens it.
    TavviScriptHistoryDialog(const QWidget *context,
                             const Json &entries,
                             bool readOnly,
                             QWidget *parent = nullptr);
};
