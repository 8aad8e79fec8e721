#pragma once

#include <QList>
#include <QString>

// The fixed catalogues of the scenario controls: each option's key (sent to the server) and
// the path of its preview picture on the service host.
namespace ImageStudio::ImageOptionCatalog {

struct VisualOption
{
    QString key;
    QString previewPath;

    bool operator==(const VisualOption &) const = default;
};

const QList<VisualOption> &reshootScenes();
const QList<VisualOption> &variationTypes();
// The styles of one asset type, in catalogue order.
QList<VisualOption> iconStyles(const QString &assetType);
const QList<VisualOption> &brandStyles();
const QList<VisualOption> &merchProducts();
const QList<VisualOption> &stylingModels();
const QList<VisualOption> &stylingScenes();
const QList<VisualOption> &stylingLightings();
// Every catalogue's preview path, for the development service.
QStringList allPreviewPaths();

} // namespace ImageStudio::ImageOptionCatalog
