#pragma once

#include "features/image/page/image_icon_export_selection.h"

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class ModalSelectField;
class QLabel;
class QPushButton;

// The export sheet: a format and a size ("Original" or 16 to 1024 px), and "Export icon",
// which closes the sheet with the choice. Starts at PNG, original size.
class ImageIconExportSheet : public QWidget
{
    Q_OBJECT

public:
    explicit ImageIconExportSheet(QWidget *parent = nullptr);

    // Opens the sheet as a scrolling application modal over context.
    static QCoro::Task<std::optional<ImageStudio::IconExportSelection>> choose(QWidget *context);

    const ImageStudio::IconExportSelection &selection() const { return m_selection; }
    ModalSelectField *formatField() const { return m_format; }
    ModalSelectField *sizeField() const { return m_size; }
    QPushButton *exportButton() const { return m_export; }

private:
    void refreshTexts();

    ImageStudio::IconExportSelection m_selection;
    QLabel *m_title = nullptr;
    ModalSelectField *m_format = nullptr;
    ModalSelectField *m_size = nullptr;
    QPushButton *m_export = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
