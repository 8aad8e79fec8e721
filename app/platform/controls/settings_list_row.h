#pragma once

#include "platform/controls/settings_glyphs.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <optional>

// One row of a settings list: a leading icon, a title, an optional subtitle and an optional
// trailing icon or progress indicator, painted from the theme's list-row style. A row that
// cannot be tapped is disabled; it still reads in full colour, as a list entry does.
class SettingsListRow : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Trailing { none, glyph, progress };

    static constexpr int kIconSize = 24;
    // The circular progress indicator in the trailing place.
    static constexpr int kProgressSize = 24;
    static constexpr qreal kProgressStroke = 2;

    SettingsListRow(SettingsGlyphs::Glyph leading, const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return text(); }
    void setSubtitle(const QString &subtitle);
    const QString &subtitle() const { return m_subtitle; }
    void setTrailingGlyph(std::optional<SettingsGlyphs::Glyph> glyph);
    // The progress indicator replaces the trailing glyph and is announced by label.
    void setProgress(bool shown, const QString &label = {});
    Trailing trailing() const;
    const QString &progressLabel() const { return m_progressLabel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refreshAnimation();

    SettingsGlyphs::Glyph m_leading;
    QString m_subtitle;
    std::optional<SettingsGlyphs::Glyph> m_trailingGlyph;
    bool m_progress = false;
    QString m_progressLabel;
    bool m_hovered = false;
    QVariantAnimation m_spin;
};
