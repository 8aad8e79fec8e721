#pragma once

#include "platform/controls/settings_row_glyphs.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <optional>

// A row of the signed-in settings and the account page: an optional leading icon, a title, a
// subtitle that wraps (long e-mail addresses break where the text allows it) and a chevron or
// a progress indicator at the end. The danger tone draws title and icon in the error colour.
class SettingsActionRow : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Trailing { none, chevron, progress };
    enum class Tone { normal, danger };
    static constexpr int kIconSize = 24;
    static constexpr int kProgressSize = 24;

    SettingsActionRow(std::optional<SettingsRowGlyphs::Glyph> leading,
                      const QString &title,
                      QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return text(); }
    // spokenSubtitle is what assistive technology reads, when it differs from the text shown.
    void setSubtitle(const QString &subtitle, const QString &spokenSubtitle = {});
    const QString &subtitle() const { return m_subtitle; }
    void setTrailing(Trailing trailing, const QString &progressLabel = {});
    Trailing trailing() const { return m_trailing; }
    const QString &progressLabel() const { return m_progressLabel; }
    void setTone(Tone tone);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF textBox(qreal width) const;
    void refreshDescription();

    std::optional<SettingsRowGlyphs::Glyph> m_leading;
    QString m_subtitle;
    QString m_spokenSubtitle;
    Trailing m_trailing = Trailing::none;
    QString m_progressLabel;
    Tone m_tone = Tone::normal;
    bool m_hovered = false;
    QVariantAnimation m_spin;
};
