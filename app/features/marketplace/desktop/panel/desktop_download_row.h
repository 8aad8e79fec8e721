#pragma once

#include "features/marketplace/desktop/desktop_download.h"

#include <QWidget>

class DesktopAppsPanelState;
class QToolButton;

// One saved installer of the download manager: its app and version, its size and date, and
// a delete button (no question asked).
class DesktopDownloadRow : public QWidget
{
    Q_OBJECT

public:
    DesktopDownloadRow(DesktopAppsPanelState &state,
                       const DesktopDownload &download,
                       QWidget *parent = nullptr);

    // The app's name: the installer's own, else that of the listed app offering the same
    // installer id, else "Unknown app"; with the date found there when the installer has none.
    static std::pair<QString, std::optional<QDateTime>>
    nameAndDate(const DesktopAppsPanelState &state, const DesktopInstaller &installer);

    QToolButton *deleteButton() const { return m_delete; }

private:
    QToolButton *m_delete = nullptr;
};
