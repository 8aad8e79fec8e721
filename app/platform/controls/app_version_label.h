#pragma once

#include "core/app_version_info.h"
#include "core/shared_task.h"
#include "core/theme/vantle_text_style.h"

#include <QWidget>

#include <functional>

struct VantleAppTheme;

// The version line of the settings panel and the sign-in page: "1.2.0 (7)". It stays hidden
// until the version information arrives, and for good when it could not be read.
class AppVersionLabel : public QWidget
{
    Q_OBJECT

public:
    // The text style in the theme in force; the muted small body text by default.
    using TextStyleFor = std::function<VantleTextStyle(const VantleAppTheme &theme)>;

    explicit AppVersionLabel(SharedTask<AppVersionInfo> versionInfo, QWidget *parent = nullptr);

    // Empty until the information arrived.
    QString text() const { return m_text; }
    bool hasValue() const { return !m_text.isEmpty(); }

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    void setTextStyle(TextStyleFor style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load(SharedTask<AppVersionInfo> versionInfo);
    VantleTextStyle textStyle() const;

    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    TextStyleFor m_style;
};
