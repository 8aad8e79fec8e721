#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// The content of the workspace's "More actions" sheet. Each entry closes the sheet with its
// name ("workflow", "settings", "delivery", "next"); the close button closes it with none.
class TavviMoreActions : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // Shown in the script stage only.
        bool workflowShown = false;
        bool workflowEnabled = false;
        bool deliveryEnabled = false;
        // The next stage's label; none in the last stage.
        std::optional<QString> next;
        bool nextEnabled = false;
    };

    explicit TavviMoreActions(const Options &options, QWidget *parent = nullptr);

    // Where the episode version picker goes, under the title row.
    QWidget *versionPickerSlot() const { return m_versionSlot; }

private:
    QWidget *m_versionSlot = nullptr;
};
