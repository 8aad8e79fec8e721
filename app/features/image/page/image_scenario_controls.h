#pragma once

#include "features/image/page/image_option_catalog.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class ImageCreationPageState;
class ModalSelectField;
class QVBoxLayout;

// The creative controls of the current scenario, under the prompt: catalogue grids, chips,
// dropdowns, text fields, colour rows, output ratios and the styling model reference. Every
// change goes through the page state; the controls are remade when what they show changes
// shape (another scenario, asset type, product list, ...), otherwise they only show the state.
class ImageScenarioControls : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSectionGap = 16;

    explicit ImageScenarioControls(ImageCreationPageState &state, QWidget *parent = nullptr);

    // The catalogue tile key: "image-creation-" + section id + "-" + option key.
    static QString visualOptionKey(const QString &sectionId, const QString &key);

private:
    using Select = std::function<void(const QString &key)>;

    void refresh();
    void rebuild();
    QString shapeKey() const;
    bool enabledNow() const;

    void addSection(const QString &title, QWidget *child);
    void addVisualSection(const QString &sectionId,
                          const QString &title,
                          const QList<ImageStudio::ImageOptionCatalog::VisualOption> &options,
                          std::function<QStringList()> selected,
                          Select onSelect,
                          bool multiple = false,
                          bool showLabels = true);
    QWidget *chipWrap(const QString &title,
                      const QStringList &items,
                      std::function<QStringList()> selected,
                      Select onSelect,
                      bool rawLabels = false);
    void addChipSection(const QString &title,
                        const QStringList &items,
                        std::function<QStringList()> selected,
                        Select onSelect,
                        bool rawLabels = false);
    ModalSelectField *enumDropdown(const QString &label,
                                   std::function<QString()> value,
                                   const QStringList &options,
                                   Select onChanged);
    void addTextField(const QString &label,
                      int maxLength,
                      std::function<QString()> value,
                      std::function<void(const QString &)> onEdited);
    void addColorRow(const QString &title,
                     const QStringList &presets,
                     std::function<QStringList()> chosen,
                     std::function<void(const QStringList &)> store);
    void addProductColorControl(const QString &product);
    void addAspectRatioPicker();
    void addStylingModelReference();

    void buildIconMakerControls();
    void buildBrandMerchControls();
    void buildVirtualStylingControls();

    QPointer<ImageCreationPageState> m_state;
    QVBoxLayout *m_layout = nullptr;
    QString m_shape;
    // Each brings one control in line with the state.
    QList<std::function<void()>> m_refreshers;
    ScopeFollower m_scopes{
        this, ScopeFollower::texts([this] { rebuild(); }), {.onlyOnChange = true}};
};
