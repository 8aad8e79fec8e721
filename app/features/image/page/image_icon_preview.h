#pragma once

#include "platform/scope_follower.h"

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class ChoiceChip;
class ImageCreationPageState;
class ImageSurface;
class QLabel;
class QPushButton;

// The icon maker's preview of its first visible result: a background chooser, the icon large
// (260 px high, 28 px inset, radius 16) and at 16, 32 and 64 px, and "Export icon" for a stored
// result. A change of background fades over 180 ms.
class ImageIconPreview : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLargeHeight = 260;
    static constexpr int kLargeInset = 28;
    static constexpr int kRadius = 16;
    static constexpr int kFadeMs = 180;
    static inline const QList<int> kSmallSizes{16, 32, 64};

    explicit ImageIconPreview(ImageCreationPageState &state, QWidget *parent = nullptr);

    // The colour of a background choice: brand takes the first custom colour, else primary.
    static QColor backgroundColor(const QString &background,
                                  const QStringList &iconColors,
                                  const QColor &primary);
    QColor shownBackground() const { return m_shown; }
    ImageSurface *largeSurface() const { return m_large; }
    QList<ImageSurface *> smallSurfaces() const { return m_small; }
    QPushButton *exportButton() const { return m_export; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void refreshTexts();
    void place();

    QPointer<ImageCreationPageState> m_state;
    QLabel *m_title = nullptr;
    QLabel *m_backgroundTitle = nullptr;
    QList<ChoiceChip *> m_chips;
    ImageSurface *m_large = nullptr;
    QList<ImageSurface *> m_small;
    QPushButton *m_export = nullptr;
    QString m_storageKey;
    QColor m_shown;
    QColor m_target;
    QVariantAnimation m_fade;
    QRect m_largeBox;
    QList<QRect> m_smallBoxes;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
